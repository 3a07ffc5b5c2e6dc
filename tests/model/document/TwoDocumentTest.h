#pragma once

#include "model/document/CTreeDocument.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/model/LegacyUpgradeTestTypes.h"
#include "tests/support/FileBytes.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

// The document application with row columns and the application folder the test chooses (none by default).
class CTwoDocumentTestApp : public CGeneratorRowsTestApp
{
public:
    QString GetAppDirectory() override { return m_strAppFolder; }

    QString m_strAppFolder;
};

// A source and a target document over the legacy test types, with a temporary folder; the
// application starts on the source.
class CTwoDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tempDir.isValid());
        m_pSource = std::make_unique<CTreeDocument>();
        m_pTarget = std::make_unique<CTreeDocument>();
        m_app.SetActiveDocument(m_pSource.get());
    }
    void TearDown() override { m_app.SetActiveDocument(nullptr); }

    QString Path(const char* szName) const { return m_tempDir.path() + u'/' + QString::fromLatin1(szName); }
    CTreeModel& Source() { return m_pSource->GetModel(); }
    CTreeModel& Target() { return m_pTarget->GetModel(); }

    LegacyUpgradeTest::CScopedUpgradeTypes m_types;
    CTwoDocumentTestApp m_app;
    QTemporaryDir m_tempDir;
    std::unique_ptr<CTreeDocument> m_pSource;
    std::unique_ptr<CTreeDocument> m_pTarget;
};
