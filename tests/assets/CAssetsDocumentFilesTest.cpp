#include "assets/CAssets.h"

#include "assets/SMeshLod.h"
#include "assets/SSaveOptions.h"
#include "tests/assets/AssetDocumentTestApp.h"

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

void WriteFile(const QString& strPath, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray ReadFile(const QString& strPath)
{
    QFile file(strPath);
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
        m_app.m_strFolder = Path("target");
        QDir().mkpath(m_app.m_strFolder);
        m_options.m_bCopyAssets = true;
        m_options.m_strTargetFolder = m_app.m_strFolder;
    }
    QString Path(const char* pRelative) const { return m_dir.path() + "/" + pRelative; }
    std::string Export(const char* pRelative)
    {
        return CAssets::ExportAssetPath(Path(pRelative).toStdString(), true, m_mCopies, m_options);
    }
};

} // namespace

TEST(CAssetsDocumentFiles, OneFileReferencedTwiceIsCopiedOnce)
{
    SPackage p;
    WriteFile(p.Path("src/leaf.png"), "A");
    EXPECT_EQ(p.Export("src/leaf.png"), "Assets/leaf.png");
    // Removing the copy shows that the second reference does not copy again.
    QFile::remove(p.Path("target/Assets/leaf.png"));
    EXPECT_EQ(p.Export("src/leaf.png"), "Assets/leaf.png");
    EXPECT_FALSE(QFile::exists(p.Path("target/Assets/leaf.png")));
    EXPECT_EQ(p.m_app.TakeText(), "");
}

TEST(CAssetsDocumentFiles, AnotherFileOfTheSameNameGetsANumberedName)
{
    SPackage p;
    WriteFile(p.Path("src/leaf.png"), "A");
    WriteFile(p.Path("other/leaf.png"), "B");
    WriteFile(p.Path("other/bark"), "C");
    WriteFile(p.Path("src/bark"), "D");
    EXPECT_EQ(p.Export("src/leaf.png"), "Assets/leaf.png");
    EXPECT_EQ(p.Export("other/leaf.png"), "Assets/leaf_2.png");
    EXPECT_EQ(p.Export("other/bark"), "Assets/bark");
    EXPECT_EQ(p.Export("src/bark"), "Assets/bark_2");
    EXPECT_EQ(ReadFile(p.Path("target/Assets/leaf.png")), "A");
    EXPECT_EQ(ReadFile(p.Path("target/Assets/leaf_2.png")), "B");
    EXPECT_EQ(ReadFile(p.Path("target/Assets/bark_2")), "D");
}

TEST(CAssetsDocumentFiles, ADifferentFileAlreadyBesideTheTargetIsNeverReplaced)
{
    struct SCase
    {
        const char* m_pExisting;
        const char* m_pName;
    };
    const SCase aCases[] = {{"A", "Assets/leaf.png"}, {"Z", "Assets/leaf_2.png"}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pExisting);
        SPackage p;
        WriteFile(p.Path("src/leaf.png"), "A");
        WriteFile(p.Path("target/Assets/leaf.png"), c.m_pExisting);
        EXPECT_EQ(p.Export("src/leaf.png"), c.m_pName);
        EXPECT_EQ(ReadFile(p.Path("target/Assets/leaf.png")), c.m_pExisting);
        EXPECT_EQ(ReadFile(p.Path(("target/" + std::string(c.m_pName)).c_str())), "A");
        EXPECT_EQ(p.m_app.TakeText(), "");
    }
}

TEST(CAssetsDocumentFiles, FilesInsideTheTargetKeepTheirPlace)
{
    SPackage p;
    WriteFile(p.Path("target/tex/bark.png"), "B");
    EXPECT_EQ(p.Export("target/tex/bark.png"), "tex/bark.png");
    EXPECT_EQ(ReadFile(p.Path("target/tex/bark.png")), "B");
    EXPECT_EQ(p.m_app.TakeText(), "");
}

TEST(CAssetsDocumentFiles, WithoutTheAssetsFolderCopiesLandBesideTheTarget)
{
    SPackage p;
    p.m_options.m_bUseAssetsFolder = false;
    WriteFile(p.Path("src/leaf.png"), "A");
    EXPECT_EQ(p.Export("src/leaf.png"), "leaf.png");
    EXPECT_EQ(ReadFile(p.Path("target/leaf.png")), "A");
}

TEST(CAssetsDocumentFiles, NoCopyGivesThePathRelativeToTheDocument)
{
    SPackage p;
    CAssets::SCopyMap mCopies;
    SSaveOptions plain;
    EXPECT_EQ(CAssets::ExportAssetPath("", true, mCopies, p.m_options), "");
    EXPECT_EQ(CAssets::ExportAssetPath(p.Path("src/leaf.png").toStdString(), false, mCopies, plain),
              "../src/leaf.png");
    // Baked files stay where they are when asked to.
    p.m_options.m_bKeepBakedFiles = true;
    WriteFile(p.Path("target/Baked/ao.png"), "A");
    EXPECT_EQ(p.Export("target/Baked/ao.png"), "Baked/ao.png");
    EXPECT_TRUE(mCopies.empty());
}

TEST(CAssetsDocumentFiles, FailedCopiesAreReportedAndKeepTheOriginal)
{
    struct SCase
    {
        const char* m_pSource;
        bool m_bBlockAssetsFolder;
    };
    const SCase aCases[] = {{"src/missing.png", false}, {"src/leaf.png", true}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pSource);
        SPackage p;
        WriteFile(p.Path("src/leaf.png"), "A");
        // A file where the folder should go: the target cannot take the copy.
        if (c.m_bBlockAssetsFolder)
            WriteFile(p.Path("target/Assets"), "not a folder");
        EXPECT_EQ(p.Export(c.m_pSource), std::string("../") + c.m_pSource);
        const std::string strPrinted = p.m_app.TakeText();
        EXPECT_EQ(strPrinted.rfind("<error>Could not copy the asset file [" + p.Path(c.m_pSource).toStdString() + "]", 0),
                  0u)
            << strPrinted;
    }
}

TEST(CAssetsDocumentFiles, ConvertedAndResizedCopiesUseTheFormatsExtension)
{
    SPackage p;
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QDir().mkpath(p.Path("src"));
    ASSERT_TRUE(image.save(p.Path("src/leaf.bmp"), "BMP"));
    p.m_options.m_bConvertTextures = true;
    p.m_options.m_bResizeTextures = 1;
    p.m_options.m_nMaxTextureSize = 4;
    EXPECT_EQ(p.Export("src/leaf.bmp"), "Assets/leaf.PNG");
    QImage copy;
    ASSERT_TRUE(copy.load(p.Path("target/Assets/leaf.PNG")));
    EXPECT_EQ(copy.width(), 4);
    EXPECT_EQ(copy.height(), 2);
    EXPECT_EQ(p.m_app.TakeText(), "");
}

TEST(CAssetsDocumentFiles, PackageSaveRewritesTheSectionsFileNames)
{
    SPackage p;
    WriteFile(p.Path("src/leaf.png"), "A");
    WriteFile(p.Path("other/leaf.png"), "B");
    WriteFile(p.Path("src/blade.obj"), "o");
    CAssets assets(nullptr);
    CAssets::SMaterial& m = assets.GetMaterials()[assets.AddMaterial("Leaf", 1)];
    m.Maps[CAssets::SLOT_COLOR].TexFilename = p.Path("src/leaf.png").toStdString();
    m.Maps[CAssets::SLOT_OPACITY].TexFilename = p.Path("src/leaf.png").toStdString();
    m.Maps[CAssets::SLOT_NORMAL].TexFilename = p.Path("other/leaf.png").toStdString();
    assets.GetMasks()[0].Filename = p.Path("src/leaf.png").toStdString();
    CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh("Blade", 1)];
    mesh.m_vLods[0].Filename = p.Path("src/blade.obj").toStdString();
    const std::string strText = WriteAssetSection(assets, p.m_options);
    EXPECT_NE(strText.find("<TexFilename>Assets/leaf.png</TexFilename>"), std::string::npos);
    EXPECT_NE(strText.find("<TexFilename>Assets/leaf_2.png</TexFilename>"), std::string::npos);
    EXPECT_NE(strText.find("<Filename>Assets/blade.obj</Filename>"), std::string::npos);
    EXPECT_EQ(ReadFile(p.Path("target/Assets/blade.obj")), "o");
    EXPECT_EQ(ReadFile(p.Path("target/Assets/leaf_2.png")), "B");
}

TEST(CAssetsDocumentFiles, StoredNamesAreResolvedAgainstTheDocumentFolder)
{
    struct SCase
    {
        const char* m_pStored;
        const char* m_pResolved;
    };
    const SCase aCases[] = {
        {"", ""},
        {"tex/leaf.png", "/models/oak/tex/leaf.png"},
        {"../shared/./leaf.png", "/models/shared/leaf.png"},
        {"*tex/leaf.png", "tex/leaf.png"},
        {"C:/textures/leaf.png", "C:/textures/leaf.png"},
        {"//server/share/leaf.png", "//server/share/leaf.png"},
        {"/abs/leaf.png", "/abs/leaf.png"},
    };
    CAssetDocumentApp app;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pStored);
        EXPECT_EQ(CAssets::ImportAssetPath(c.m_pStored), c.m_pResolved);
    }
}
