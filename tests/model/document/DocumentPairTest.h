#pragma once

#include "assets/CAssets.h"
#include "model/document/CTreeDocument.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/model/ModelTestAssets.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A document to build and save and a second one to read the file back into, each with its own
// asset library, in a temporary folder; the application starts on the first document.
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
        SetModelAssets(m_document.GetModel(), nullptr);
        SetModelAssets(m_loaded.GetModel(), nullptr);
    }

    // Both documents take their asset libraries before anything is built.
    void AttachAssets()
    {
        SetModelAssets(m_document.GetModel(), &m_assets);
        SetModelAssets(m_loaded.GetModel(), &m_loadedAssets);
    }

    QString Path(const char* pName) const { return m_dir.filePath(QString::fromLatin1(pName)); }

    // Reads the file into the second document, which becomes the active one.
    bool LoadInto(const QString& strPath)
    {
        SetModelAssets(m_loaded.GetModel(), &m_loadedAssets);
        m_app.SetActiveDocument(&m_loaded);
        return m_loaded.LoadModel(strPath, false);
    }

    QTemporaryDir m_dir;
    TApp m_app;
    CAssets m_assets{nullptr};
    CAssets m_loadedAssets{nullptr};
    CTreeDocument m_document;
    CTreeDocument m_loaded;
};
