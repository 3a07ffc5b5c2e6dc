/*
 * Checks how a material finds its other maps from the file names beside its Color map. The folder
 * tests write one-byte files, fill channel 0 through TrySiblingMap, let DetectSiblingMaps look for
 * the rest, and compare each channel's TexFilename with a full path. The last argument of
 * DetectSiblingMaps parts looking (false) from storing (true); both report whether something was
 * found. Since the files hold no image, the results rest on name, extension and kind of file
 * alone.
 */
#include "assets/CAssets.h"
#include "assets/MaterialSiblingMaps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Owns the folder the lookups search. QTemporaryDir deletes it on destruction, so it has to
// outlive every lookup on a material made from it.
struct SSiblingFolder
{
    // Creates or truncates a one-byte file and returns its full path. The QFile closes when it
    // leaves scope, so the file is complete before a lookup sees it.
    QString Touch(const QString& strName)
    {
        QFile file(m_folder.filePath(strName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return file.fileName();
    }
    std::string Path(const QString& strName) const { return m_folder.filePath(strName).toStdString(); }
    // A material whose Color map is the file, as a material made from it starts.
    CAssets::SMaterial MaterialFor(const QString& strColor)
    {
        CAssets::SMaterial material;
        // A failed call is reported here but the material is still returned, so the calling test
        // runs on.
        EXPECT_TRUE(MaterialSiblingMaps::TrySiblingMap(Path(strColor), "", material, 0, true));
        return material;
    }
    QTemporaryDir m_folder;
};

} // namespace

TEST(MaterialSiblingMaps, LaterSuffixesWinAndARoughnessMapEntersGlossInverted)
{
    SSiblingFolder folder;
    // bark_NRM.png and bark_Normal.png compete for channel 2, and the second must win. The two jpg
    // files are decoys beside a png Color map.
    for (const char* pszName : {"bark_Color.png", "bark_NRM.png", "bark_Normal.png", "bark_AO.png", "bark_Roughness.png",
                                "bark_Normal.jpg", "bark_Height.jpg"})
        folder.Touch(QString::fromLatin1(pszName));
    CAssets::SMaterial material = folder.MaterialFor(QStringLiteral("bark_Color.png"));
    EXPECT_TRUE(MaterialSiblingMaps::DetectSiblingMaps(material, false));
    // Looking changes nothing.
    EXPECT_TRUE(material.Maps[2].TexFilename.empty());

    ASSERT_TRUE(MaterialSiblingMaps::DetectSiblingMaps(material, true));
    EXPECT_EQ(material.Maps[0].TexFilename, folder.Path("bark_Color.png"));
    EXPECT_EQ(material.Maps[2].TexFilename, folder.Path("bark_Normal.png"));
    EXPECT_EQ(material.Maps[8].TexFilename, folder.Path("bark_AO.png"));
    EXPECT_EQ(material.Maps[3].TexFilename, folder.Path("bark_Roughness.png"));
    // Channel 3 holds gloss, the opposite of roughness, so the map comes in with its inversion
    // flag set and the channel's color at 1, 0, 0.
    EXPECT_TRUE(material.Maps[3].TexInvert);
    EXPECT_EQ(material.Maps[3].ColorX, 1.0f);
    EXPECT_EQ(material.Maps[3].ColorY, 0.0f);
    EXPECT_EQ(material.Maps[3].ColorZ, 0.0f);
    EXPECT_EQ(material.Maps[2].ColorX, 1.0f);
    // Only the Color map's extension counts.
    EXPECT_TRUE(material.Maps[9].TexFilename.empty());
    // Together with channels 0, 2, 3, 8 and 9 checked above, this covers 0 to 11: a channel
    // without a matching file stays empty.
    for (int nChannel : {1, 4, 5, 6, 7, 10, 11})
        EXPECT_TRUE(material.Maps[std::size_t(nChannel)].TexFilename.empty()) << nChannel;

    // "_Gloss" after "_Roughness": the Gloss map stays uninverted.
    folder.Touch(QStringLiteral("bark_Gloss.png"));
    // The second pass runs on the filled material. It has to replace the stored Roughness path,
    // though that file still exists, and also clear the inversion flag the first pass set.
    ASSERT_TRUE(MaterialSiblingMaps::DetectSiblingMaps(material, true));
    EXPECT_EQ(material.Maps[3].TexFilename, folder.Path("bark_Gloss.png"));
    EXPECT_FALSE(material.Maps[3].TexInvert);
}

TEST(MaterialSiblingMaps, TheColorSuffixGoesOnlyAtTheEndOfTheStem)
{
    SSiblingFolder folder;
    folder.Touch(QStringLiteral("leaf_Albedo_Color.tga"));
    folder.Touch(QStringLiteral("leaf_Opacity.tga"));
    folder.Touch(QStringLiteral("bark_Color_2k.png"));
    folder.Touch(QStringLiteral("bark_Normal.png"));
    folder.Touch(QStringLiteral("bark_Color_2k_Normal.png"));

    // Both endings go, one after the other: "leaf_Albedo_Color" becomes "leaf", which leads to
    // leaf_Opacity.tga for channel 1.
    CAssets::SMaterial leaf = folder.MaterialFor(QStringLiteral("leaf_Albedo_Color.tga"));
    ASSERT_TRUE(MaterialSiblingMaps::DetectSiblingMaps(leaf, true));
    EXPECT_EQ(leaf.Maps[1].TexFilename, folder.Path("leaf_Opacity.tga"));

    // Here "_Color" is not at the end, so the stem stays "bark_Color_2k" and bark_Normal.png must
    // not be taken.
    CAssets::SMaterial bark = folder.MaterialFor(QStringLiteral("bark_Color_2k.png"));
    ASSERT_TRUE(MaterialSiblingMaps::DetectSiblingMaps(bark, true));
    EXPECT_EQ(bark.Maps[2].TexFilename, folder.Path("bark_Color_2k_Normal.png"));

    struct SCase
    {
        const char* m_pszPath;
        const char* m_pszNameSource;
    };
    // Unlike the lookup, NameSourceOfImage also drops "_Color" from the middle of a name:
    // bark_Color_2k gives bark_2k. A folder called a_Color stays as it is, and moss comes back
    // unchanged. The test creates none of these paths.
    for (const SCase& test : {SCase{"/tex/leaf_Albedo_Color.tga", "/tex/leaf.tga"},
                              SCase{"/tex/bark_Color_2k.png", "/tex/bark_2k.png"},
                              SCase{"/tex/bark_Color.png", "/tex/bark.png"}, SCase{"/tex/moss.png", "/tex/moss.png"},
                              SCase{"/a_Color/b_Color.png", "/a_Color/b.png"}})
        EXPECT_EQ(MaterialSiblingMaps::NameSourceOfImage(test.m_pszPath), test.m_pszNameSource) << test.m_pszPath;
}

TEST(MaterialSiblingMaps, OnlyPlainFilesCountAndHighDynamicRangeStaysLinear)
{
    SSiblingFolder folder;
    folder.Touch(QStringLiteral("rock_Color.png"));
    const QString strTarget = folder.Touch(QStringLiteral("elsewhere.png"));
    // The link's name fits channel 2 and its target is a plain file, so only the check for links
    // can reject it.
    ASSERT_TRUE(QFile::link(strTarget, folder.m_folder.filePath(QStringLiteral("rock_Normal.png"))));
    ASSERT_TRUE(QDir(folder.m_folder.path()).mkdir(QStringLiteral("rock_AO.png")));
    CAssets::SMaterial rock = folder.MaterialFor(QStringLiteral("rock_Color.png"));
    EXPECT_FALSE(MaterialSiblingMaps::DetectSiblingMaps(rock, true));
    EXPECT_TRUE(rock.Maps[2].TexFilename.empty());
    EXPECT_TRUE(rock.Maps[8].TexFilename.empty());
    // A missing file gives false and leaves the channel's earlier path in place.
    EXPECT_FALSE(MaterialSiblingMaps::TrySiblingMap(folder.Path("missing.png"), "", rock, 0, true));
    EXPECT_EQ(rock.Maps[0].TexFilename, folder.Path("rock_Color.png"));

    for (const char* pszName : {"sky.exr", "sky.EXR", "sky.hdr"})
    {
        folder.Touch(QString::fromLatin1(pszName));
        CAssets::SMaterial sky;
        // Both flags start opposite to the expected result, so the checks below pass only if the
        // call itself changed them.
        sky.Maps[0].TexToLinear = true;
        sky.Maps[0].m_bReload = false;
        ASSERT_TRUE(MaterialSiblingMaps::TrySiblingMap(folder.Path(pszName), "", sky, 0, true));
        EXPECT_FALSE(sky.Maps[0].TexToLinear) << pszName;
        EXPECT_TRUE(sky.Maps[0].m_bReload);
        EXPECT_EQ(sky.Maps[0].ColorX, 1.0f);
    }
    // The counterpart to the loop above: for a png the linear flag stays as it was set.
    CAssets::SMaterial plain;
    plain.Maps[0].TexToLinear = true;
    ASSERT_TRUE(MaterialSiblingMaps::TrySiblingMap(folder.Path("rock_Color.png"), "", plain, 0, true));
    EXPECT_TRUE(plain.Maps[0].TexToLinear);
}
