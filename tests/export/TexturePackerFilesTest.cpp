/*
 * Runs TexturePackerFiles::Write into temporary folders and compares the XML definition and the
 * .fx shader it produces with exact expected text. Lines() turns a written file into a list of
 * lines, and kConstants holds the shader opening that the rows' statements follow. The first tests
 * cover one default row, two customised rows and no rows, and the last two cover refused names and
 * a shader file that cannot be replaced. Each test has its own temporary folder, so no files carry
 * over between them.
 */
#include "export/TexturePackerFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
using TexturePackerFiles::STexture;

// Splits a file into lines whatever its line endings: "a\r\nb\r\n" becomes "a\nb\n", splits into
// "a", "b" and an empty entry, and returns two lines.
QStringList Lines(const QString& strPath)
{
    QFile file(strPath);
    // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value. After a failed open the result is an empty list, so the callers' size or
    // content checks fail too.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << strPath.toStdString();
    QByteArray bytes = file.readAll();
    // The byte order mark becomes the visible letters BOM, so the expected lines can require it in
    // the XML and, by not mentioning it, rule it out in the shader file.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = "BOM" + bytes.mid(3);
    QString strText = QString::fromUtf8(bytes);
    strText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList astrLines = strText.split(u'\n');
    // Drops one empty entry, the one made by the final newline; a blank line before it would still
    // show up as a difference.
    if (!astrLines.isEmpty() && astrLines.back().isEmpty())
        astrLines.removeLast();
    return astrLines;
}

// The eight lines that open a shader file, up to and including the blank line before the first
// row's statements.
const QStringList kConstants = {
    "void TexturePacking(STexturePackingInput sInput, inout STexturePackingOutput sOutput)",
    "{",
    "\tconst float3 vBlack = float3(0,0,0);",
    "\tconst float3 vWhite = float3(1,1,1);",
    "\tconst float3 vFlippedGreenNormal = float3(sInput.m_vNormal.r, 1.0 - sInput.m_vNormal.g, sInput.m_vNormal.b);",
    "\tconst float3 vCombinedSubsurface = sInput.m_vSubsurfaceColor * sInput.m_fSubsurfaceAmount;",
    "\tconst float fNoisyOpacity = sInput.m_fOpacity * (sInput.m_fNoise * 2.0 + 1.0) / 3.0;",
    ""};

// The target subfolder does not exist beforehand, so Write has to create it. For a default row,
// the sRGB conversion comes after saturate and touches rgb alone, leaving the opacity in alpha
// linear.
TEST(TexturePackerFilesTest, DefaultRowWritesBothFilesLineByLine)
{
    QTemporaryDir dir;
    QString strError;
    ASSERT_TRUE(TexturePackerFiles::Write(dir.path() + "/texture_packing", "Packer", {STexture()}, strError))
        << strError.toStdString();
    const QStringList astrXml = Lines(dir.path() + "/texture_packing/Packer.xml");
    ASSERT_EQ(astrXml.size(), 5);
    EXPECT_EQ(astrXml[0], "BOM<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_EQ(astrXml[1], "<!-- Arborvane Texture Packer -->");
    EXPECT_EQ(astrXml[2], "<ArborvaneTexturePacker Shader=\"Packer.fx\">");
    EXPECT_EQ(astrXml[3], "\t<Texture0 Suffix=\"\" Type=\"Auto\" MipGenerationFlag=\"AlphaIsOpacity\" />");
    EXPECT_EQ(astrXml[4], "</ArborvaneTexturePacker>");

    QStringList astrExpected = kConstants;
    astrExpected << "\tsOutput.m_vTexture0.r = sInput.m_vColor.r;"
                 << "\tsOutput.m_vTexture0.g = sInput.m_vColor.g;"
                 << "\tsOutput.m_vTexture0.b = sInput.m_vColor.b;"
                 << "\tsOutput.m_vTexture0.a = sInput.m_fOpacity;"
                 << "\tsOutput.m_vTexture0 = saturate(sOutput.m_vTexture0);"
                 << "\tsOutput.m_vTexture0.rgb = LinearTosRgb(sOutput.m_vTexture0.rgb);"
                 << ""
                 << "}";
    EXPECT_EQ(Lines(dir.path() + "/texture_packing/Packer.fx"), astrExpected);
}

// Each channel pairs a source with a component. Source 5 with component 0 gives m_vNormal.r, while
// source 7 with component 3 gives plain m_fGloss, since a scalar has no component to select. For
// the colour source 2, component 3 yields Luminance().
TEST(TexturePackerFilesTest, RowsAreNumberedByPositionAndAttributesEscaped)
{
    STexture normal;
    normal.m_strSuffix = "_n&\"q\"";
    normal.m_nType = 3;
    normal.m_bSrgb = false;
    normal.m_anSource = {5, 6, 7, 16};
    normal.m_anComponent = {0, 1, 3, 3};
    STexture gray;
    // The digit in the suffix differs from the row's position on purpose: the element must still
    // be Texture1, the second row counted from 0.
    gray.m_strSuffix = "_tex3";
    gray.m_nType = 1;
    gray.m_anSource = {2, 8, 0, 1};
    gray.m_anComponent = {3, 0, 2, 1};
    QTemporaryDir dir;
    QString strError;
    ASSERT_TRUE(TexturePackerFiles::Write(dir.path(), "Two", {normal, gray}, strError));
    const QStringList astrXml = Lines(dir.path() + "/Two.xml");
    ASSERT_EQ(astrXml.size(), 6);
    EXPECT_EQ(astrXml[3], "\t<Texture0 Suffix=\"_n&amp;&quot;q&quot;\" Type=\"FullTexture\" MipGenerationFlag=\"RgbIsNormal\" />");
    EXPECT_EQ(astrXml[4], "\t<Texture1 Suffix=\"_tex3\" Type=\"Color\" />");
    const QStringList astrFx = Lines(dir.path() + "/Two.fx");
    // Skips the shared opening; if the file were shorter than that, mid() would return an empty
    // list and the comparison would fail.
    QStringList astrBody = astrFx.mid(kConstants.size());
    // The extra parentheses keep the preprocessor from splitting the braced list into several
    // macro arguments at its commas.
    EXPECT_EQ(astrBody, (QStringList{"\tsOutput.m_vTexture0.r = sInput.m_vNormal.r;",
                                     "\tsOutput.m_vTexture0.g = vFlippedGreenNormal.g;",
                                     "\tsOutput.m_vTexture0.b = sInput.m_fGloss;",
                                     "\tsOutput.m_vTexture0.a = sInput.m_fAmbientOcclusion;",
                                     "\tsOutput.m_vTexture0 = saturate(sOutput.m_vTexture0);",
                                     "",
                                     "\tsOutput.m_vTexture1.r = Luminance(sInput.m_vColor);",
                                     "\tsOutput.m_vTexture1.g = sInput.m_fGloss * sInput.m_fGloss;",
                                     "\tsOutput.m_vTexture1.b = vBlack.b;",
                                     "\tsOutput.m_vTexture1.a = vWhite.g;",
                                     "\tsOutput.m_vTexture1 = saturate(sOutput.m_vTexture1);",
                                     "\tsOutput.m_vTexture1.rgb = LinearTosRgb(sOutput.m_vTexture1.rgb);",
                                     "",
                                     "}"}));
}

TEST(TexturePackerFilesTest, NoRowsWritesAnEmptyRootAndOnlyTheConstants)
{
    QTemporaryDir dir;
    QString strError;
    ASSERT_TRUE(TexturePackerFiles::Write(dir.path(), "None", {}, strError));
    const QStringList astrXml = Lines(dir.path() + "/None.xml");
    ASSERT_EQ(astrXml.size(), 3);
    // Without rows the root element closes itself, which gives three lines instead of an opening
    // and a closing tag.
    EXPECT_EQ(astrXml[2], "<ArborvaneTexturePacker Shader=\"None.fx\" />");
    EXPECT_EQ(Lines(dir.path() + "/None.fx"), kConstants + QStringList{"}"});
}

TEST(TexturePackerFilesTest, NamesThatLeaveTheFolderAreRefusedAndNothingIsWritten)
{
    QTemporaryDir dir;
    const char* aszNames[] = {"../up", "a/b", "a\\b", ".hidden", "tab\there", "", "  "};
    for (const char* szName : aszNames)
    {
        // Declared inside the loop so that a message left by an earlier name cannot satisfy the
        // check for the next one.
        QString strError;
        EXPECT_FALSE(TexturePackerFiles::Write(dir.path() + "/texture_packing", szName, {STexture()}, strError)) << szName;
        EXPECT_FALSE(strError.isEmpty()) << szName;
    }
    // A refused name must not even leave the target folder behind. The up.xml check covers
    // "../up", which from texture_packing would land one level higher.
    EXPECT_FALSE(QFile::exists(dir.path() + "/texture_packing"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/up.xml"));
    // CheckName reports a problem as text, so empty means accepted; inner spaces and dots are
    // allowed.
    EXPECT_TRUE(TexturePackerFiles::CheckName("Mine 2.0").isEmpty());
}

TEST(TexturePackerFilesTest, AFileThatCannotBeReplacedFailsAndKeepsTheOldDefinition)
{
    QTemporaryDir dir;
    QString strError;
    ASSERT_TRUE(TexturePackerFiles::Write(dir.path(), "Keep", {STexture()}, strError));
    const QStringList astrBefore = Lines(dir.path() + "/Keep.xml");
    // A folder where the shader file goes cannot be replaced by it.
    ASSERT_TRUE(QFile::remove(dir.path() + "/Keep.fx"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("Keep.fx"));
    // Passing no rows would shrink the XML from five lines to three, so the comparison below would
    // notice if the definition had been replaced before the shader file failed.
    EXPECT_FALSE(TexturePackerFiles::Write(dir.path(), "Keep", {}, strError));
    EXPECT_TRUE(strError.contains("could not be written")) << strError.toStdString();
    EXPECT_EQ(Lines(dir.path() + "/Keep.xml"), astrBefore);
}
} // namespace
