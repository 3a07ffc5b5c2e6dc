#include "framework/ZelMasterXMLInterface.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "tests/model/BranchModelSetup.h"
#include "tests/model/DocumentTestModel.h"
#include "tests/robustness/CMutationDriver.h"
#include "tests/support/FileBytes.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace
{

// A small real tree (trunk, branches, leaf meshes, two materials) saved by the document, and the
// same document reading damaged copies of its file back.
class CTreeFileMutationTest : public CTrunkAndBranchesTest
{
protected:
    void SetUp() override
    {
        // The same file on every run, so that an input's index names the same bytes.
        m_app.m_bNumberedGUIDs = true;
        m_app.SeedRandomValues(1);
        CTrunkAndBranchesTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_NE(AddLeaves(QStringLiteral("Leaf Mesh"), 4.0f, 40), nullptr);
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Generation:Absolute:Number", 3.0f));
        ASSERT_TRUE(RecomputeAll());
        m_strSource = TreeMutationPath("source.avp");
        ASSERT_TRUE(m_document.SaveModel(m_strSource, nullptr));
        m_compressed = ReadBytes(m_strSource);
        ZelMasterXMLInterface xml;
        ASSERT_TRUE(xml.Load(m_strSource.toStdString()));
        const std::string strPlain = xml.SaveToString();
        m_plain = QByteArray(strPlain.data(), qsizetype(strPlain.size()));
        ASSERT_TRUE(m_document.LoadModel(m_strSource, false));
        m_app.TakeText();
    }

    QString TreeMutationPath(const char* szName) const { return m_dir.filePath(QString::fromLatin1(szName)); }

    // The records of the model as they are now; kept until a load changes the model.
    const std::string& TreeRecordsBefore()
    {
        if (m_strRecords.empty())
            m_strRecords = ModelRecords(m_document);
        return m_strRecords;
    }

    // A refused file leaves the model exactly as it was and says why; a loaded one computes.
    bool LoadTreeBytes(const QByteArray& bytes)
    {
        const QString strPath = TreeMutationPath("damaged.avp");
        EXPECT_TRUE(WriteBytes(strPath, bytes));
        // Kept by reference: it is only read when the load was refused, which leaves it alone.
        const std::string& strBefore = TreeRecordsBefore();
        const bool bLoaded = m_document.LoadModel(strPath, false);
        const std::string strText = m_app.TakeText();
        EXPECT_FALSE(m_document.IsSerializing());
        if (bLoaded)
        {
            m_strRecords.clear();
            EXPECT_TRUE(m_document.GetModel().ComputeHeadless(0));
            m_app.TakeText();
            return true;
        }
        EXPECT_FALSE(strText.empty()) << "A refused file gave no message";
        EXPECT_EQ(ModelRecords(m_document), strBefore);
        return false;
    }

    QTemporaryDir m_dir;
    QString m_strSource;
    QByteArray m_compressed;
    QByteArray m_plain;
    std::string m_strRecords;
};

} // namespace

TEST_F(CTreeFileMutationTest, DamagedTreeFilesLoadOrLeaveTheModelAsItWas)
{
    const CMutationDriver plain("tree file", m_plain, CMutationDriver::eXml);
    const CMutationDriver::STally plainTally =
        plain.Run(400, [this](const QByteArray& bytes) { return LoadTreeBytes(bytes); });
    EXPECT_GT(plainTally.m_uRefused, 0u);
    EXPECT_GT(plainTally.m_uLoaded, 0u);

    const CMutationDriver compressed("compressed tree file", m_compressed, CMutationDriver::eBinary);
    const CMutationDriver::STally compressedTally =
        compressed.Run(200, [this](const QByteArray& bytes) { return LoadTreeBytes(bytes); });
    EXPECT_GT(compressedTally.m_uRefused, 0u);
}

TEST_F(CTreeFileMutationTest, DamagedAssetSectionsLoadOrLeaveTheLibraryAsItWas)
{
    const qsizetype nStart = m_plain.indexOf("<Assets");
    const qsizetype nEnd = m_plain.indexOf("</Assets>");
    ASSERT_GE(nStart, 0);
    ASSERT_GT(nEnd, nStart);
    CMutationDriver assets("asset section", m_plain, CMutationDriver::eXml);
    assets.SetWindow(nStart, nEnd);
    assets.Run(300, [this](const QByteArray& bytes) { return LoadTreeBytes(bytes); });
}

TEST_F(CTreeFileMutationTest, DamagedTemplatesAddGeneratorsOrNothing)
{
    // The generators read back from the file: all but the tree's own go into the template.
    for (CGenerator* pGenerator : m_document.GetModel().GetGenerators())
        if (pGenerator != nullptr)
            pGenerator->SetSelected(true);
    const QString strTemplate = TreeMutationPath("source.avt");
    ASSERT_TRUE(m_document.SaveAsTemplate(strTemplate));
    const QByteArray compressed = ReadBytes(strTemplate);
    ASSERT_FALSE(compressed.isEmpty());
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.Load(strTemplate.toStdString()));
    const std::string strPlain = xml.SaveToString();
    const QByteArray original(strPlain.data(), qsizetype(strPlain.size()));

    const auto LoadTemplateBytes = [this](const QByteArray& bytes) {
        const QString strPath = TreeMutationPath("damaged.avt");
        EXPECT_TRUE(WriteBytes(strPath, bytes));
        const std::string& strBefore = TreeRecordsBefore();
        std::vector<CGenerator*> apLoaded;
        const bool bLoaded = m_document.LoadTemplate(strPath, false, false, &apLoaded);
        const std::string strText = m_app.TakeText();
        EXPECT_FALSE(m_document.IsSerializing());
        if (!bLoaded)
        {
            EXPECT_FALSE(strText.empty()) << "A refused template gave no message";
            EXPECT_EQ(ModelRecords(m_document), strBefore);
            return false;
        }
        EXPECT_TRUE(m_document.GetModel().ComputeHeadless(0));
        // Back to the tree alone for the next template.
        EXPECT_TRUE(m_document.LoadModel(m_strSource, false));
        m_strRecords.clear();
        m_app.TakeText();
        return true;
    };
    ASSERT_TRUE(LoadTemplateBytes(original));
    const CMutationDriver templates("tree template", original, CMutationDriver::eXml);
    const CMutationDriver::STally tally = templates.Run(300, LoadTemplateBytes);
    EXPECT_TRUE(tally.m_uTried == 0 || tally.m_uLoaded > 0);
    const CMutationDriver compressedTemplates("compressed tree template", compressed, CMutationDriver::eBinary);
    compressedTemplates.Run(100, LoadTemplateBytes);
}
