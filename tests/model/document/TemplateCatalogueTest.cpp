/*
 * Checks how template files on disk become named categories of entries for display. One test
 * covers turning a file name into a display name; the others build a folder tree in a temporary
 * directory and scan it. The scan is given the application folder and finds the templates in a
 * sibling folder, so the tests lay out both side by side. Text and image files that share a
 * template's base name supply its description and icon.
 */
#include "model/document/TemplateCatalogue.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// The folder must already exist, since QFile does not create one. The file is closed when the
// local object goes out of scope, so its content is on disk before a scan. A failed ASSERT leaves
// only this helper, not the calling test.
void WriteFile(const QString& strPath, const QByteArray& abContent)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << strPath.toStdString();
    file.write(abContent);
}

// Entries by path, so that the folder listing's order does not matter.
std::map<std::string, STemplateEntry> ByPath(const STemplateCategory& category)
{
    // Two entries with the same path would collapse into one here, so the size of the map counts
    // distinct paths.
    std::map<std::string, STemplateEntry> mapEntries;
    for (const STemplateEntry& entry : category.m_aEntries)
        mapEntries[entry.m_strPath.toStdString()] = entry;
    return mapEntries;
}
} // namespace

TEST(TemplateCatalogue, DisplayNameDropsLeadingUnderscoresAndExtension)
{
    struct SCase
    {
        const char* m_szFile;
        const char* m_szName;
    };
    // Underscores at the front vanish, while each later one becomes a space: "a__b_.avt" keeps two
    // spaces in the middle and one at the end. A name made only of an underscore ends up empty.
    const SCase aCases[] = {
        {"__Oak_twigs.avt", "Oak twigs"},
        {"Pine.avt", "Pine"},
        {"a__b_.avt", "a  b "},
        {"_.avt", ""},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szFile);
        EXPECT_EQ(TemplateDisplayName(QString::fromLatin1(sCase.m_szFile)), QString::fromLatin1(sCase.m_szName));
    }
}

TEST(TemplateCatalogue, ListsTemplatesWithDescriptionsAndIcons)
{
    QTemporaryDir tempDir;
    ASSERT_TRUE(tempDir.isValid());
    const QString strApp = tempDir.path() + QStringLiteral("/bin");
    const QString strRoot = tempDir.path() + QStringLiteral("/templates");
    ASSERT_TRUE(QDir().mkpath(strApp));
    ASSERT_TRUE(QDir().mkpath(strRoot + QStringLiteral("/Leaves/Deeper")));
    ASSERT_TRUE(QDir().mkpath(strRoot + QStringLiteral("/Empty")));
    WriteFile(strRoot + QStringLiteral("/_Oak_branch.avt"), "x");
    WriteFile(strRoot + QStringLiteral("/_Oak_branch.txt"), "Two levels of\noak branches.");
    WriteFile(strRoot + QStringLiteral("/_Oak_branch.png"), "png");
    WriteFile(strRoot + QStringLiteral("/Bare.avt"), "x");
    // No template shares this base name, so the file must neither become an entry nor lend its
    // text to one.
    WriteFile(strRoot + QStringLiteral("/notes.txt"), "not a template");
    WriteFile(strRoot + QStringLiteral("/Leaves/Maple_leaves.avt"), "x");
    WriteFile(strRoot + QStringLiteral("/Leaves/Maple_leaves.png"), "png");
    WriteFile(strRoot + QStringLiteral("/Leaves/Deeper/Hidden.avt"), "x");

    const std::vector<STemplateCategory> aCategories = ScanTemplateFolders(strApp);

    // Entry and icon paths are expected in absolute form, whereas the fallback icon keeps its
    // "/../" as written, because paths are compared as plain strings.
    const QString strCanonicalRoot = QDir(strRoot).absolutePath();
    const QString strFallback = strApp + QStringLiteral("/../app_data/arborvane.png");
    // The root, "Empty" and "Leaves" make three: a folder without templates still counts, and
    // "Deeper" gets no category of its own.
    ASSERT_EQ(aCategories.size(), 3u);
    EXPECT_EQ(aCategories[0].m_strName, QString());
    // The root category is expected first, but the order of the subfolders is left open, so their
    // names are sorted before comparing.
    std::vector<QString> astrFolders{aCategories[1].m_strName, aCategories[2].m_strName};
    std::sort(astrFolders.begin(), astrFolders.end());
    EXPECT_EQ(astrFolders, (std::vector<QString>{QStringLiteral("Empty"), QStringLiteral("Leaves")}));

    const std::map<std::string, STemplateEntry> mapTop = ByPath(aCategories[0]);
    ASSERT_EQ(mapTop.size(), 2u);
    const STemplateEntry& oak = mapTop.at((strCanonicalRoot + QStringLiteral("/_Oak_branch.avt")).toStdString());
    EXPECT_EQ(oak.m_strName, QStringLiteral("Oak branch"));
    EXPECT_EQ(oak.m_strDescription, QStringLiteral("Two levels of\noak branches."));
    EXPECT_EQ(oak.m_strIconPath, strCanonicalRoot + QStringLiteral("/_Oak_branch.png"));
    const STemplateEntry& bare = mapTop.at((strCanonicalRoot + QStringLiteral("/Bare.avt")).toStdString());
    EXPECT_EQ(bare.m_strName, QStringLiteral("Bare"));
    EXPECT_EQ(bare.m_strDescription, QString());
    // The fallback image is never created here; the path is expected whether or not the file
    // exists.
    EXPECT_EQ(bare.m_strIconPath, strFallback);

    // Only direct subfolders are scanned.
    const STemplateCategory& leaves = aCategories[1].m_strName == QStringLiteral("Leaves") ? aCategories[1]
                                                                                           : aCategories[2];
    // A count of one also shows that the template in "Deeper" was not folded into its parent's
    // category.
    ASSERT_EQ(leaves.m_aEntries.size(), 1u);
    EXPECT_EQ(leaves.m_aEntries[0].m_strName, QStringLiteral("Maple leaves"));
    EXPECT_EQ(leaves.m_aEntries[0].m_strIconPath, strCanonicalRoot + QStringLiteral("/Leaves/Maple_leaves.png"));
}

TEST(TemplateCatalogue, MissingFolderGivesOneEmptyCategory)
{
    QTemporaryDir tempDir;
    ASSERT_TRUE(tempDir.isValid());
    // Neither "bin" nor "templates" is created in this test, yet the unnamed root category must
    // still come back, so a caller can read the first element even then.
    const std::vector<STemplateCategory> aCategories = ScanTemplateFolders(tempDir.path() + QStringLiteral("/bin"));
    ASSERT_EQ(aCategories.size(), 1u);
    EXPECT_TRUE(aCategories[0].m_strName.isEmpty());
    EXPECT_TRUE(aCategories[0].m_aEntries.empty());
}
