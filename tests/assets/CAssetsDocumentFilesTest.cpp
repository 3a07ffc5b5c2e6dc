/*
 * Checks how file names move between an asset section and the disk when a document is saved as a
 * package or read back. Most tests build an SPackage, write source files under its temporary
 * folder and call ExportAssetPath, which returns the name to store and, where needed, copies the
 * file. The copy map carried from call to call is what makes several exports behave as one save,
 * so the order of the calls decides which file gets the plain name. Results are read in three
 * places: the returned name, the bytes on disk and the text the application object collected. The
 * last test goes the other way, from a stored name to a full path.
 */
#include "assets/CAssets.h"

#include "assets/SMeshLod.h"
#include "assets/SSaveOptions.h"
#include "tests/assets/AssetDocumentTestApp.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <string>

#include <gtest/gtest.h>

namespace
{

// Creates the missing parent folders first, since QFile opens files but makes no folders. The
// ASSERT ends only this helper, not the test that called it. The file is closed when the QFile
// goes out of scope, so the bytes are on disk when the call returns.
void WriteFile(const QString& strPath, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A small PNG of one colour: a package save copies only images that decode.
QByteArray Png(Qt::GlobalColor eColor)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(eColor);
    QByteArray bytes;
    // The buffer writes straight into bytes, which therefore has to be declared first and outlive
    // it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
// Four pictures with different bytes, so comparing a copy with one of them tells which source it
// came from.
const QByteArray kRed = Png(Qt::red);
const QByteArray kGreen = Png(Qt::green);
const QByteArray kBlue = Png(Qt::blue);
const QByteArray kYellow = Png(Qt::yellow);
// One triangle with texture coordinates: the smallest content these tests export as a mesh.
const QByteArray kTriangleObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n";

bool HasProblem(const std::string& strPrinted)
{
    return strPrinted.find("<warning>") != std::string::npos || strPrinted.find("<error>") != std::string::npos;
}

QByteArray ReadFile(const QString& strPath)
{
    QFile file(strPath);
    // A file that cannot be opened gives a marker instead of an empty array, so a missing copy is
    // not mistaken for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A package save into <temp>/target from sources in <temp>/src and <temp>/other.
struct SPackage
{
    QTemporaryDir m_dir;
    CAssetDocumentApp m_app;
    SSaveOptions m_options;
    CAssets::SCopyMap m_mCopies;

    SPackage()
    {
        // The document folder and the package target are the same folder here, so a stored name
        // can be read as relative to either.
        m_app.m_strFolder = Path("target");
        QDir().mkpath(m_app.m_strFolder);
        m_options.m_bCopyAssets = true;
        m_options.m_strTargetFolder = m_app.m_strFolder;
    }
    QString Path(const char* pRelative) const { return m_dir.path() + "/" + pRelative; }
    std::string Export(const char* pRelative, CAssets::EAssetFileKind eKind = CAssets::EAssetFileKind::Image)
    {
        // Passes the same map every time. It remembers which source went to which name; a fresh
        // map per call would make each export look like the first one of a save.
        return CAssets::ExportAssetPath(Path(pRelative).toStdString(), true, m_mCopies, m_options, eKind);
    }
};

} // namespace

TEST(CAssetsDocumentFiles, OneFileReferencedTwiceIsCopiedOnce)
{
    SPackage p;
    WriteFile(p.Path("src/leaf.png"), kRed);
    EXPECT_EQ(p.Export("src/leaf.png"), "Assets/leaf.png");
    // Removing the copy shows that the second reference does not copy again.
    QFile::remove(p.Path("target/Assets/leaf.png"));
    EXPECT_EQ(p.Export("src/leaf.png"), "Assets/leaf.png");
    EXPECT_FALSE(QFile::exists(p.Path("target/Assets/leaf.png")));
    // The copy is listed once.
    EXPECT_EQ(p.m_app.TakeText(),
              "<note>Copied [" + p.Path("src/leaf.png").toStdString() + "] into the package as [Assets/leaf.png].\n");
}

// The number goes before the extension and starts at 2: the second leaf.png becomes leaf_2.png,
// and a name without an extension simply gets it at the end, as in bark_2. Whichever source is
// exported first keeps the plain name, which is why other/bark wins over src/bark.
TEST(CAssetsDocumentFiles, AnotherFileOfTheSameNameGetsANumberedName)
{
    SPackage p;
    WriteFile(p.Path("src/leaf.png"), kRed);
    WriteFile(p.Path("other/leaf.png"), kGreen);
    WriteFile(p.Path("other/bark"), kBlue);
    WriteFile(p.Path("src/bark"), kYellow);
    EXPECT_EQ(p.Export("src/leaf.png"), "Assets/leaf.png");
    EXPECT_EQ(p.Export("other/leaf.png"), "Assets/leaf_2.png");
    EXPECT_EQ(p.Export("other/bark"), "Assets/bark");
    EXPECT_EQ(p.Export("src/bark"), "Assets/bark_2");
    EXPECT_EQ(ReadFile(p.Path("target/Assets/leaf.png")), kRed);
    EXPECT_EQ(ReadFile(p.Path("target/Assets/leaf_2.png")), kGreen);
    EXPECT_EQ(ReadFile(p.Path("target/Assets/bark_2")), kYellow);
}

TEST(CAssetsDocumentFiles, ADifferentFileAlreadyBesideTheTargetIsNeverReplaced)
{
    struct SCase
    {
        QByteArray m_existing;
        const char* m_pName;
    };
    // The file already in place decides the name. With the same bytes as the source it serves as
    // the copy and the name stays leaf.png; with other bytes the copy moves on to leaf_2.png. The
    // existing file is left as it was in both cases.
    const SCase aCases[] = {{kRed, "Assets/leaf.png"}, {"Z", "Assets/leaf_2.png"}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        SPackage p;
        WriteFile(p.Path("src/leaf.png"), kRed);
        WriteFile(p.Path("target/Assets/leaf.png"), c.m_existing);
        EXPECT_EQ(p.Export("src/leaf.png"), c.m_pName);
        EXPECT_EQ(ReadFile(p.Path("target/Assets/leaf.png")), c.m_existing);
        EXPECT_EQ(ReadFile(p.Path(("target/" + std::string(c.m_pName)).c_str())), kRed);
        EXPECT_FALSE(HasProblem(p.m_app.TakeText()));
    }
}

// A file below the target is already part of the package, so its own relative path is stored and
// no second copy goes to Assets.
TEST(CAssetsDocumentFiles, FilesInsideTheTargetKeepTheirPlace)
{
    SPackage p;
    WriteFile(p.Path("target/tex/bark.png"), kGreen);
    EXPECT_EQ(p.Export("target/tex/bark.png"), "tex/bark.png");
    EXPECT_EQ(ReadFile(p.Path("target/tex/bark.png")), kGreen);
    EXPECT_FALSE(HasProblem(p.m_app.TakeText()));
}

TEST(CAssetsDocumentFiles, WithoutTheAssetsFolderCopiesLandBesideTheTarget)
{
    SPackage p;
    p.m_options.m_bUseAssetsFolder = false;
    WriteFile(p.Path("src/leaf.png"), kRed);
    EXPECT_EQ(p.Export("src/leaf.png"), "leaf.png");
    EXPECT_EQ(ReadFile(p.Path("target/leaf.png")), kRed);
}

TEST(CAssetsDocumentFiles, NoCopyGivesThePathRelativeToTheDocument)
{
    SPackage p;
    CAssets::SCopyMap mCopies;
    SSaveOptions plain;
    // An empty name means no file and stays empty even when copying is on; it must not turn into
    // the path of the document folder.
    EXPECT_EQ(CAssets::ExportAssetPath("", true, mCopies, p.m_options, CAssets::EAssetFileKind::Image), "");
    // The source is never written to disk in this test, so the result comes from the paths alone:
    // from target, one step up and into src.
    EXPECT_EQ(CAssets::ExportAssetPath(p.Path("src/leaf.png").toStdString(), false, mCopies, plain,
                                       CAssets::EAssetFileKind::Image),
              "../src/leaf.png");
    // Baked files stay where they are when asked to.
    p.m_options.m_bKeepBakedFiles = true;
    WriteFile(p.Path("target/Baked/ao.png"), "A");
    EXPECT_EQ(p.Export("target/Baked/ao.png"), "Baked/ao.png");
    // This is the local map handed to the two direct calls; Export above used the one in SPackage.
    EXPECT_TRUE(mCopies.empty());
}

// The two causes are reported differently: a source that is not there is a warning, a target that
// cannot take the copy is an error. Either way the stored name leads back to the source, so the
// saved document does not point at a copy that was never made.
TEST(CAssetsDocumentFiles, FailedCopiesAreReportedAndKeepTheOriginal)
{
    struct SCase
    {
        const char* m_pSource;
        bool m_bBlockAssetsFolder;
        const char* m_pReport;
    };
    const SCase aCases[] = {
        {"src/missing.png", false, "<warning>The file ["},
        {"src/leaf.png", true, "<error>Could not copy the asset file ["},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pSource);
        SPackage p;
        WriteFile(p.Path("src/leaf.png"), kRed);
        // A file where the folder should go: the target cannot take the copy.
        if (c.m_bBlockAssetsFolder)
            WriteFile(p.Path("target/Assets"), "not a folder");
        EXPECT_EQ(p.Export(c.m_pSource), std::string("../") + c.m_pSource);
        const std::string strPrinted = p.m_app.TakeText();
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the output begins with the report.
        EXPECT_EQ(strPrinted.rfind(c.m_pReport + p.Path(c.m_pSource).toStdString() + "]", 0), 0u) << strPrinted;
    }
}

// The content decides, not the extension: a text file named .png is refused as an image.
// ImageOrMesh takes a file that loads as either kind and has a refusal text of its own.
TEST(CAssetsDocumentFiles, OnlyFilesThatLoadAsTheirKindGoIntoThePackage)
{
    struct SCase
    {
        const char* m_pFile;
        CAssets::EAssetFileKind m_eKind;
        const char* m_pReason;   // null: copied
    };
    const SCase aCases[] = {
        {"small_leaf.png", CAssets::EAssetFileKind::Image, nullptr},
        {"small_leaf.png", CAssets::EAssetFileKind::ImageOrMesh, nullptr},
        {"two_triangles.avm", CAssets::EAssetFileKind::Mesh, nullptr},
        {"two_triangles.avm", CAssets::EAssetFileKind::ImageOrMesh, nullptr},
        {"text_posing_as_texture.png", CAssets::EAssetFileKind::Image, "it is not an image that can be read"},
        {"text_posing_as_texture.png", CAssets::EAssetFileKind::ImageOrMesh,
         "it is neither an image nor a mesh that can be read"},
        {"small_leaf.png", CAssets::EAssetFileKind::Mesh, "it is not a mesh that can be read"},
        {"two_triangles.avm", CAssets::EAssetFileKind::Image, "it is not an image that can be read"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::string(c.m_pFile) + " as kind " + std::to_string(int(c.m_eKind)));
        SPackage p;
        // The macro is a string literal, so the compiler joins it with the folder name before the
        // file name is added.
        const QString strSource = QStringLiteral(AV_TEST_DATA_DIR "/assets/") + c.m_pFile;
        const std::string strStored =
            CAssets::ExportAssetPath(strSource.toStdString(), true, p.m_mCopies, p.m_options, c.m_eKind);
        const std::string strPrinted = p.m_app.TakeText();
        const QString strCopy = p.Path("target/Assets/") + c.m_pFile;
        if (c.m_pReason == nullptr)
        {
            EXPECT_EQ(strStored, std::string("Assets/") + c.m_pFile);
            EXPECT_EQ(ReadFile(strCopy), ReadFile(strSource));
            EXPECT_EQ(strPrinted, "<note>Copied [" + strSource.toStdString() + "] into the package as [Assets/" +
                                      c.m_pFile + "].\n");
        }
        else
        {
            // The document keeps naming the original, and nothing of it lands in the package.
            EXPECT_EQ(CAssets::ImportAssetPath(strStored), strSource.toStdString());
            EXPECT_FALSE(QFileInfo::exists(strCopy));
            // A reader may say what it found first; the refusal names the file and why.
            EXPECT_NE(strPrinted.find("<warning>The file [" + strSource.toStdString() +
                                      "] was not copied into the package: " + c.m_pReason +
                                      ". The document refers to it where it is.\n"),
                      std::string::npos)
                << strPrinted;
            EXPECT_EQ(strPrinted.find("<note>"), std::string::npos);
        }
    }
}

TEST(CAssetsDocumentFiles, FoldersAndMissingFilesAreNeverCopied)
{
    SPackage p;
    // A folder with a picture's name: the check has to look at what is on disk, since the name
    // alone would pass.
    QDir().mkpath(p.Path("src/folder.png"));
    EXPECT_EQ(CAssets::CheckPackageFile(p.Path("src/folder.png"), CAssets::EAssetFileKind::Image),
              "it is not a regular file");
    EXPECT_EQ(CAssets::CheckPackageFile(p.Path("src/none.png"), CAssets::EAssetFileKind::Image), "it does not exist");
    EXPECT_EQ(p.Export("src/folder.png"), "../src/folder.png");
    EXPECT_FALSE(QFileInfo::exists(p.Path("target/Assets/folder.png")));
}

// The text after # names a group inside the file. It is cut off to find and copy the file and put
// back on the stored name, so both parts share one blade.obj and the second gets no numbered copy.
TEST(CAssetsDocumentFiles, AMeshPartIsCopiedAsItsFileAndKeepsItsName)
{
    SPackage p;
    const QByteArray parts = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\ng Stem\nf 1 2 3\ng Tip\nf 2 4 3\n";
    WriteFile(p.Path("src/blade.obj"), parts);
    EXPECT_EQ(p.Export("src/blade.obj#Stem", CAssets::EAssetFileKind::Mesh), "Assets/blade.obj#Stem");
    EXPECT_EQ(p.Export("src/blade.obj#Tip", CAssets::EAssetFileKind::Mesh), "Assets/blade.obj#Tip");
    EXPECT_EQ(ReadFile(p.Path("target/Assets/blade.obj")), parts);
    EXPECT_FALSE(HasProblem(p.m_app.TakeText()));
    // A part the file does not have names no mesh.
    EXPECT_EQ(p.Export("src/blade.obj#Root", CAssets::EAssetFileKind::Mesh), "../src/blade.obj#Root");
    EXPECT_NE(p.m_app.TakeText().find("it is not a mesh that can be read"), std::string::npos);
}

TEST(CAssetsDocumentFiles, ConvertedAndResizedCopiesUseTheFormatsExtension)
{
    SPackage p;
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    // QImage::save does not create folders, so src has to exist first.
    QDir().mkpath(p.Path("src"));
    ASSERT_TRUE(image.save(p.Path("src/leaf.bmp"), "BMP"));
    p.m_options.m_bConvertTextures = true;
    p.m_options.m_bResizeTextures = 1;
    p.m_options.m_nMaxTextureSize = 4;
    // The stored name takes the format's own spelling, PNG in capitals, in place of bmp. The test
    // loads that exact spelling, since file names can be case sensitive.
    EXPECT_EQ(p.Export("src/leaf.bmp"), "Assets/leaf.PNG");
    QImage copy;
    ASSERT_TRUE(copy.load(p.Path("target/Assets/leaf.PNG")));
    // The longer side is brought down to the limit and the other follows in proportion: 8 x 4 with
    // a limit of 4 becomes 4 x 2.
    EXPECT_EQ(copy.width(), 4);
    EXPECT_EQ(copy.height(), 2);
    EXPECT_FALSE(HasProblem(p.m_app.TakeText()));
}

// Runs a whole section through one save. The colour map, the opacity map and the mask name the
// same source and share leaf.png; the normal map names a different file of that name and gets
// leaf_2.png, which shows that materials and the rest of the section use one copy map.
TEST(CAssetsDocumentFiles, PackageSaveRewritesTheSectionsFileNames)
{
    SPackage p;
    WriteFile(p.Path("src/leaf.png"), kRed);
    WriteFile(p.Path("other/leaf.png"), kGreen);
    WriteFile(p.Path("src/blade.obj"), kTriangleObj);
    CAssets assets(nullptr);
    CAssets::SMaterial& m = assets.GetMaterials()[assets.AddMaterial("Leaf", 1)];
    m.Maps[CAssets::SLOT_COLOR].TexFilename = p.Path("src/leaf.png").toStdString();
    m.Maps[CAssets::SLOT_OPACITY].TexFilename = p.Path("src/leaf.png").toStdString();
    m.Maps[CAssets::SLOT_NORMAL].TexFilename = p.Path("other/leaf.png").toStdString();
    // A new CAssets already holds one mask, so none is added here.
    assets.GetMasks()[0].Filename = p.Path("src/leaf.png").toStdString();
    CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh("Blade", 1)];
    mesh.m_vLods[0].Filename = p.Path("src/blade.obj").toStdString();
    const std::string strText = WriteAssetSection(assets, p.m_options);
    EXPECT_NE(strText.find("<TexFilename>Assets/leaf.png</TexFilename>"), std::string::npos);
    EXPECT_NE(strText.find("<TexFilename>Assets/leaf_2.png</TexFilename>"), std::string::npos);
    EXPECT_NE(strText.find("<Filename>Assets/blade.obj</Filename>"), std::string::npos);
    EXPECT_EQ(ReadFile(p.Path("target/Assets/blade.obj")), kTriangleObj);
    EXPECT_EQ(ReadFile(p.Path("target/Assets/leaf_2.png")), kGreen);
}

TEST(CAssetsDocumentFiles, StoredNamesAreResolvedAgainstTheDocumentFolder)
{
    struct SCase
    {
        const char* m_pStored;
        const char* m_pResolved;
    };
    // Relative names are joined to the document folder and tidied: ../shared/./leaf.png from
    // /models/oak gives /models/shared/leaf.png. A leading star means the rest is taken as it
    // stands, with no folder put in front. Drive letters and server paths count as absolute.
    const SCase aCases[] = {
        {"", ""},
        {"tex/leaf.png", "/models/oak/tex/leaf.png"},
        {"../shared/./leaf.png", "/models/shared/leaf.png"},
        {"*tex/leaf.png", "tex/leaf.png"},
        {"C:/textures/leaf.png", "C:/textures/leaf.png"},
        {"//server/share/leaf.png", "//server/share/leaf.png"},
        {"/abs/leaf.png", "/abs/leaf.png"},
    };
    // Not used by name below, but it supplies the document folder /models/oak and has to live as
    // long as the calls.
    CAssetDocumentApp app;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pStored);
        EXPECT_EQ(CAssets::ImportAssetPath(c.m_pStored), c.m_pResolved);
    }
}
