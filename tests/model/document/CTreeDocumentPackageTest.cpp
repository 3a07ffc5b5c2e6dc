/*
 * Saves a document as a package and checks which referenced files end up beside the model. One
 * generator refers to a loadable image and another to text with an image's extension; the save
 * must copy the first, warn about the second and leave the process's working folder empty. The
 * saved model is then loaded into a second document to see where each reference points. Messages
 * gather in the application object, which must know the active document before anything is built,
 * saved or loaded.
 */
#include "model/document/CTreeDocument.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/model/document/FileTestNode.h"
#include "tests/model/TestNodeTypes.h"
#include "tests/model/UndoTestModel.h"
#include "tests/support/FileBytes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UndoTest;

namespace
{

const char* const kpFile = kpFileTestProperty;

QString Fixture(const char* pName)
{
    return QStringLiteral(AV_TEST_DATA_DIR "/assets/") + QString::fromLatin1(pName);
}

} // namespace

// A received document can name any file; its package must not gather what is not an asset.
TEST(CTreeDocumentPackage, PackageSaveCopiesOnlyFilesThatLoadAndReportsTheRest)
{
    // Declared first and so destroyed last, after both documents and the application object.
    CScopedNodeType branchType{"CBranchNode", &MakeTestNode<CFileTestNode>};
    CDocumentTestApp app;
    CTreeDocument document;
    app.SetActiveDocument(&document);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CTreeModel& model = document.GetModel();
    CGenerator* pLeaves =
        AddGeneratorBelow(model, model.GetTreeGenerator(), QStringLiteral("Branch"), QStringLiteral("Leaves"));
    CGenerator* pSecret =
        AddGeneratorBelow(model, model.GetTreeGenerator(), QStringLiteral("Branch"), QStringLiteral("Secret"));
    ASSERT_NE(pLeaves, nullptr);
    ASSERT_NE(pSecret, nullptr);
    const QString strImage = Fixture("small_leaf.png");
    const QString strText = Fixture("text_posing_as_texture.png");
    pLeaves->FindProperty(QString::fromLatin1(kpFile))->SetString(strImage);
    pSecret->FindProperty(QString::fromLatin1(kpFile))->SetString(strText);
    // Discards what building the model printed, so that strPrinted further down holds the messages
    // of the save.
    app.TakeText();

    // The save runs in an empty working folder, to see that nothing lands there.
    QTemporaryDir working;
    ASSERT_TRUE(working.isValid());
    // The destructor also runs when a failed ASSERT returns early. As restore is declared after
    // working, the process leaves the temporary folder before that folder is deleted.
    struct SWorkingFolder
    {
        QString m_strBefore = QDir::currentPath();
        ~SWorkingFolder() { QDir::setCurrent(m_strBefore); }
    } restore;
    ASSERT_TRUE(QDir::setCurrent(working.path()));

    SSaveOptions options;
    options.m_bCopyAssets = true;
    options.m_strTargetFolder = dir.path();
    const QString strModel = dir.filePath(QStringLiteral("package.avp"));
    ASSERT_TRUE(document.SaveModel(strModel, &options));
    const std::string strPrinted = app.TakeText();

    EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("small_leaf.png"))), ReadBytes(strImage));
    // Only the package gets the copy: the snapshots taken after saving copy nothing anywhere else.
    EXPECT_TRUE(QDir(working.path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("text_posing_as_texture.png"))));
    EXPECT_NE(strPrinted.find("<note>Copied [" + strImage.toStdString() + "] into the package as [small_leaf.png].\n"),
              std::string::npos)
        << strPrinted;
    EXPECT_NE(strPrinted.find("<warning>The file [" + strText.toStdString() +
                              "] was not copied into the package: it is neither an image nor a mesh that can be "
                              "read. The document refers to it where it is.\n"),
              std::string::npos)
        << strPrinted;

    // Read back, the copy is named beside the model and the refused file where it was.
    CTreeDocument loaded;
    app.SetActiveDocument(&loaded);
    ASSERT_TRUE(loaded.LoadModel(strModel, true));
    CGenerator* pLoadedLeaves = FindGeneratorByName(loaded.GetModel(), QStringLiteral("Leaves"));
    CGenerator* pLoadedSecret = FindGeneratorByName(loaded.GetModel(), QStringLiteral("Secret"));
    ASSERT_NE(pLoadedLeaves, nullptr);
    ASSERT_NE(pLoadedSecret, nullptr);
    // Canonical paths are compared, so a different spelling of the same file, such as a relative
    // one, still counts as equal.
    EXPECT_EQ(QFileInfo(pLoadedLeaves->FindProperty(QString::fromLatin1(kpFile))->GetString()).canonicalFilePath(),
              QFileInfo(dir.filePath(QStringLiteral("small_leaf.png"))).canonicalFilePath());
    EXPECT_EQ(QFileInfo(pLoadedSecret->FindProperty(QString::fromLatin1(kpFile))->GetString()).canonicalFilePath(),
              QFileInfo(strText).canonicalFilePath());
    // Both documents are locals declared after app, so they die before it; clearing the pointer
    // first keeps app from holding a destroyed document.
    app.SetActiveDocument(nullptr);
}
