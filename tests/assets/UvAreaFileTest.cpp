/*
 * Checks that UV areas survive a round trip through their XML file and that new areas get unused
 * names. Each file test works in its own temporary folder, which is removed when the test ends.
 * Write and Read report failure through their return value, and the raw text is inspected
 * separately, so an error shared by both cannot hide in the round trip.
 */
#include "assets/CAssets.h"
#include "assets/UvAreaFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

CAssets::SUvArea Area(const char* pszName, float fX0, float fY0)
{
    // The unit square with corner 0 moved.
    CAssets::SUvArea area = UvAreaFile::NewArea({});
    area.Name = pszName;
    area.Corner0X = fX0;
    area.Corner0Y = fY0;
    return area;
}

// The test's own file text; FileBytes.h would clash with helpers of other tests in a unity batch.
bool PutText(const QString& strPath, const QByteArray& text)
{
    // Opening for writing truncates, so one path can be reused for several inputs. The file closes
    // on return, which flushes the text before Read opens it.
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QByteArray TextOf(const QString& strPath)
{
    // A file that cannot be opened gives an empty array, so the text checks of the caller fail.
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(UvAreaFile, WritesTheAreasEscapedAndReadsThemBack)
{
    QTemporaryDir folder;
    const QString strPath = folder.filePath(QStringLiteral("areas.xml"));
    const std::vector<CAssets::SUvArea> vAreas = {Area("Area", 0.0f, 0.0f), Area("A&B", 0.5f, 0.25f)};
    ASSERT_TRUE(UvAreaFile::Write(strPath.toStdString(), vAreas));
    const QByteArray text = TextOf(strPath);
    EXPECT_TRUE(text.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // A missing text has index -1. Each position must exceed the one before it and the first must
    // exceed 0, so the chain of comparisons proves presence as well as order.
    const qsizetype nComment = text.indexOf("<!-- Arborvane UV Areas -->");
    const qsizetype nFirst = text.indexOf("\t<UVArea Name=\"Area\" X0=\"0\" Y0=\"0\" X1=\"1\" Y1=\"0\" X2=\"1\" Y2=\"1\" X3=\"0\" Y3=\"1\" />");
    const qsizetype nSecond = text.indexOf("\t<UVArea Name=\"A&amp;B\" X0=\"0.5\" Y0=\"0.25\" X1=\"1\"");
    EXPECT_GT(nComment, 0);
    EXPECT_GT(text.indexOf("<UVAreas>"), nComment);
    EXPECT_GT(nFirst, text.indexOf("<UVAreas>"));
    EXPECT_GT(nSecond, nFirst);
    EXPECT_GT(text.indexOf("</UVAreas>"), nSecond);

    std::vector<CAssets::SUvArea> vRead;
    ASSERT_TRUE(UvAreaFile::Read(strPath.toStdString(), vRead));
    ASSERT_EQ(vRead.size(), 2u);
    EXPECT_EQ(vRead[1].Name, "A&B");
    // Exact comparison works because 0.5 and 0.25 have exact float and short decimal forms.
    EXPECT_EQ(vRead[1].Corner0X, 0.5f);
    EXPECT_EQ(vRead[1].Corner0Y, 0.25f);
    EXPECT_EQ(vRead[1].Corner2Y, 1.0f);
    EXPECT_EQ(vRead[0].Corner3Y, 1.0f);

    // No areas: one empty element.
    ASSERT_TRUE(UvAreaFile::Write(strPath.toStdString(), {}));
    EXPECT_TRUE(TextOf(strPath).contains("<UVAreas />"));
    // vRead still holds the two earlier areas, so an empty result shows that Read replaces the
    // list instead of appending.
    ASSERT_TRUE(UvAreaFile::Read(strPath.toStdString(), vRead));
    EXPECT_TRUE(vRead.empty());
}

TEST(UvAreaFile, RefusesOtherFilesAndReadsMissingValuesAsZero)
{
    QTemporaryDir folder;
    const QString strPath = folder.filePath(QStringLiteral("in.xml"));
    std::vector<CAssets::SUvArea> vRead;
    // The root element name is case-sensitive: well-formed XML with a lower-case root is refused.
    ASSERT_TRUE(PutText(strPath, "<uvareas><UVArea Name=\"x\" /></uvareas>"));
    EXPECT_FALSE(UvAreaFile::Read(strPath.toStdString(), vRead));
    ASSERT_TRUE(PutText(strPath, "not xml at all"));
    EXPECT_FALSE(UvAreaFile::Read(strPath.toStdString(), vRead));
    EXPECT_FALSE(UvAreaFile::Read(folder.filePath(QStringLiteral("absent.xml")).toStdString(), vRead));

    // Unknown elements are skipped without failing the read. A missing name becomes "Area" and
    // missing coordinates become 0, not the unit square that NewArea gives.
    ASSERT_TRUE(PutText(strPath, "<UVAreas><Other Name=\"skip\" /><UVArea Name=\"only\" /><UVArea X1=\"0.5\" /></UVAreas>"));
    ASSERT_TRUE(UvAreaFile::Read(strPath.toStdString(), vRead));
    ASSERT_EQ(vRead.size(), 2u);
    EXPECT_EQ(vRead[0].Name, "only");
    for (float fValue : {vRead[0].Corner0X, vRead[0].Corner1X, vRead[0].Corner2X, vRead[0].Corner2Y, vRead[0].Corner3Y})
        EXPECT_EQ(fValue, 0.0f);
    EXPECT_EQ(vRead[1].Name, "Area");
    EXPECT_EQ(vRead[1].Corner1X, 0.5f);
}

TEST(UvAreaFile, AMissingFolderFailsTheWrite)
{
    QTemporaryDir folder;
    const QString strPath = folder.filePath(QStringLiteral("missing/areas.xml"));
    // Write does not create the missing parent folder; it returns false.
    EXPECT_FALSE(UvAreaFile::Write(strPath.toStdString(), {Area("Area", 0.0f, 0.0f)}));
    EXPECT_FALSE(QFile::exists(strPath));
}

TEST(UvAreaFile, NewAreasTakeTheFirstFreeName)
{
    // The plain "Area" counts as the first name and numbering starts at 2. The gap at 3 is filled
    // first; once that area is in the list, 4 is taken too and the next name is "Area_5".
    std::vector<CAssets::SUvArea> vAreas = {Area("Area", 0, 0), Area("Area_2", 0, 0), Area("Area_4", 0, 0)};
    CAssets::SUvArea added = UvAreaFile::NewArea(vAreas);
    EXPECT_EQ(added.Name, "Area_3");
    EXPECT_EQ(added.Corner0X, 0.0f);
    EXPECT_EQ(added.Corner1X, 1.0f);
    EXPECT_EQ(added.Corner2Y, 1.0f);
    EXPECT_EQ(added.Corner3X, 0.0f);
    vAreas.push_back(added);
    EXPECT_EQ(UvAreaFile::NextAreaName(vAreas), "Area_5");
    EXPECT_EQ(UvAreaFile::NextAreaName({}), "Area");
}
