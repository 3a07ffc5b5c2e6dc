#pragma once

#include "assets/CAssets.h"
#include "model/document/CTreeDocument.h"
#include "tests/model/DocumentTestApp.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A document to build and save and a second one to read the file back into, in a temporary folder;
// the application starts on the first document. Each model's own asset library is named for short.
template <class TApp = CDocumentTestApp>
class TDocumentPairTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_app.SetActiveDocument(&m_document);
    }
    void TearDown() override
    {
        m_app.SetActiveDocument(nullptr);
    }

    QString Path(const char* pName) const { return m_dir.filePath(QString::fromLatin1(pName)); }

    // Reads the file into the second document, which becomes the active one.
    bool LoadInto(const QString& strPath)
    {
        m_app.SetActiveDocument(&m_loaded);
        return m_loaded.LoadModel(strPath, false);
    }

    QTemporaryDir m_dir;
    TApp m_app;
    CTreeDocument m_document;
    CTreeDocument m_loaded;
    CAssets& m_assets = *m_document.GetModel().GetAssets();
    CAssets& m_loadedAssets = *m_loaded.GetModel().GetAssets();
};
