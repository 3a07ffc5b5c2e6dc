/*
 * Checks the string helpers: printf-style formatting into a std::string, splitting of file names,
 * and grouping of digits. The name helpers take their separators from the caller and work on the
 * text alone, so no file has to exist.
 */
#include "framework/ZelStringUtils.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

TEST(ZelStringUtils, FormatStringFormatsLikePrintf)
{
    EXPECT_EQ(FormatString("%s_%03d.%s", "leaf", 7, "png"), "leaf_007.png");
    EXPECT_EQ(FormatString("%.2f%%", 12.5), "12.50%");
    EXPECT_EQ(FormatString("x"), "x");
}

TEST(ZelStringUtils, FormatStringOfEmptyFormatIsEmpty)
{
    const char* pEmpty = ""; // a literal would draw the compiler's empty-format warning
    EXPECT_EQ(FormatString(pEmpty), "");
    // A null format is accepted and treated like an empty one.
    EXPECT_EQ(FormatString(nullptr), "");
}

TEST(ZelStringUtils, FormatStringGrowsForLongTexts)
{
    // Much longer than a typical fixed buffer, so the result must be sized from the formatted
    // length.
    const std::string strLong(10000, 'a');
    EXPECT_EQ(FormatString("[%s]", strLong.c_str()), "[" + strLong + "]");
}

TEST(ZelStringUtils, FormatStringEndsAtTheFirstNul)
{
    // "%c" with 0 writes a zero byte in the middle of "ab?ef"; the result stops there instead of
    // keeping all five characters.
    EXPECT_EQ(FormatString("ab%cef", 0), "ab");
}

TEST(ZelStringUtils, FileNameParts)
{
    struct SCase
    {
        const char* m_pText;
        const char* m_pExtension;
        const char* m_pWithoutExtension;
        const char* m_pFileName;
    };
    // The split is at the last dot, which is dropped from both halves. Path separators play no
    // part in it: "folder.d/" has the extension "d/". Without a dot the extension is empty and the
    // whole text remains. The file name starts after the last of either slash, so a trailing slash
    // leaves it empty.
    const SCase aCases[] = {
        {"archive.tar.gz", "gz", "archive.tar", "archive.tar.gz"},
        {"ends in a dot.", "", "ends in a dot", "ends in a dot."},
        {"no_extension", "", "no_extension", "no_extension"},
        {".hidden", "hidden", "", ".hidden"},
        {"C:\\trees/oak\\bark.png", "png", "C:\\trees/oak\\bark", "bark.png"},
        {"/data/meshes/frond.avm", "avm", "/data/meshes/frond", "frond.avm"},
        {"folder.d/", "d/", "folder", ""},
        {"", "", "", ""},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pText);
        EXPECT_EQ(GetFileExtension(c.m_pText, '.'), c.m_pExtension);
        EXPECT_EQ(RemoveFileExtension(c.m_pText, '.'), c.m_pWithoutExtension);
        EXPECT_EQ(GetFileNameFromPath(c.m_pText, "/\\"), c.m_pFileName);
    }
}

TEST(ZelStringUtils, FormatWithCommasGroupsThreeDigits)
{
    struct SCase
    {
        int64_t m_nCount;
        const char* m_pExpected;
    };
    // Inner groups must keep their zeros, as in 1002003 giving "1,002,003". The smallest int64_t
    // has no positive counterpart in that type, so simply negating it before grouping would
    // overflow.
    const SCase aCases[] = {
        {0, "0"},
        {12, "12"},
        {999, "999"},
        {1000, "1,000"},
        {1234, "1,234"},
        {100005, "100,005"},
        {999999, "999,999"},
        {1000000, "1,000,000"},
        {1002003, "1,002,003"},
        {999999999, "999,999,999"},
        {1000000000, "1,000,000,000"},
        {-1234, "-1,234"},
        {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nCount);
        EXPECT_EQ(FormatWithCommas(c.m_nCount), c.m_pExpected);
    }
}
