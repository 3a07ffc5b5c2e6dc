/*
 * Tests the fixed catalogue of generation messages and the rules for showing them. A message
 * number leads to an entry with a level, a sort key, a title and an explanation. The level then
 * decides whether a filter shows the message and which icon it gets, while the sort key, followed
 * by the number, decides its place in a list. Lower levels are more severe: 0 and 1 count as
 * errors, 2 as a warning and 3 as a note.
 */
#include "framework/SGenerationMessageInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <numeric>
#include <string>
#include <vector>

namespace
{

// Explanation shared by several internal errors. The two spaces after the first sentence belong to
// the compared text; message 69 has one space there, so its case spells the text out.
const char* const c_szInternal =
    "This message should never be seen and indicates a serious error.  Please save your work and restart the "
    "application.";

} // namespace

// Walks the whole catalogue for gaps. A title must have text, but an explanation need only be
// non-null: message 84 has an empty one. Callers can thus build a string from either pointer
// without a null check.
TEST(SGenerationMessageInfo, CatalogueHoldsNumbersZeroTo111)
{
    for (int n = 0; n < c_nGenerationMessageCount; ++n)
    {
        SCOPED_TRACE(n);
        const SGenerationMessageInfo* pInfo = GetGenerationMessage(n);
        ASSERT_NE(pInfo, nullptr);
        EXPECT_GE(pInfo->m_nLevel, 0);
        EXPECT_LE(pInfo->m_nLevel, 3);
        ASSERT_NE(pInfo->m_szTitle, nullptr);
        EXPECT_NE(std::string(pInfo->m_szTitle), "");
        EXPECT_NE(pInfo->m_szExplanation, nullptr);
    }
    // Pins the count itself, since the loop above would pass with any smaller catalogue.
    EXPECT_EQ(c_nGenerationMessageCount, 112);
}

// -1 and 112 are the nearest numbers on either side of the valid range. The two extreme integers
// catch a range check that does arithmetic on the number and overflows.
TEST(SGenerationMessageInfo, NumbersOutsideTheCatalogueGiveNull)
{
    for (int n : {-1, 112, 113, INT_MIN, INT_MAX})
    {
        SCOPED_TRACE(n);
        EXPECT_EQ(GetGenerationMessage(n), nullptr);
    }
}

// Samples entries from across the catalogue and compares them character for character, including
// markup, double spaces and a trailing space. Any edit to one of these texts has to be repeated
// here.
TEST(SGenerationMessageInfo, EntriesHoldTheirExactTexts)
{
    struct SCase
    {
        int nMessage;
        int nLevel;
        int nSortKey;
        const char* szTitle;
        // A std::string, unlike the title, because case 46 joins its own sentence to the shared
        // text.
        std::string strExplanation;
    };
    const SCase aCases[] = {
        {0, 0, 0, "Error in the message system", c_szInternal},
        {3, 3, 3500, "Hold 'T' and click on the mesh for fast placement",
         "Look for the 'Center' button on the Property Bar to help position the dot once you get it close."},
        {21, 3, 3500, "Late noise disabled",
         "This branch has a \"Spine:Late noise\" value greater than zero and is colliding with a Geometry Force.  "
         "This type of noise is applied after mesh collision and can cause the branch to move off or through the "
         "mesh unintentionally.  Consider using \"Early noise\" instead. "},
        {35, 1, 1000, "[Internal erorr] Missed cut during UV patch creation", c_szInternal},
        {39, 2, 2500, "Mesh crawling error likely",
         "This branch could not find a valid path along a <b>Geometry Force</b>.  Your <b>\"Failed\"</b> setting is "
         "<b>\"Keep it\" so it remains, but it likely cuts through the geometry somewhere."},
        {46, 0, 900, "[Internal error] Tile material mismatch",
         std::string("Patch count and material count do not match. ") + c_szInternal},
        {69, 0, 500, "Anchor index out of bounds",
         "This message should never be seen and indicates a serious error. Please save your work and restart the "
         "application."},
        {84, 3, 3510, "Stitch might have problems", ""},
        {104, 2, 2500, "Vertex edits lost",
         "Changes in node vertex count forced the vertex editor to reset its values.  Undo the last action to get "
         "them back."},
        {111, 2, 2500, "Reference generators do not support growth",
         "Reference generators currently do not work with the animated growth system."},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.nMessage);
        const SGenerationMessageInfo* pInfo = GetGenerationMessage(c.nMessage);
        ASSERT_NE(pInfo, nullptr);
        EXPECT_EQ(pInfo->m_nLevel, c.nLevel);
        EXPECT_EQ(pInfo->m_nSortKey, c.nSortKey);
        // Converted to std::string so that the characters are compared and not the two pointers.
        EXPECT_EQ(std::string(pInfo->m_szTitle), c.szTitle);
        EXPECT_EQ(std::string(pInfo->m_szExplanation), c.strExplanation);
    }
}

// Uses the comparison as std::sort does, then checks each neighbouring pair. std::sort does not
// keep the order of equal elements, so messages with the same key stay in number order only if the
// comparison itself looks at the number. Messages 49 and 69 share key 500 and must come out in
// that order.
TEST(SGenerationMessageInfo, ListsOrderBySortKeyThenNumber)
{
    std::vector<int> anMessages(c_nGenerationMessageCount);
    // Filling through reverse iterators gives 111 down to 0, so ties start in the wrong order and
    // the sort has to correct them.
    std::iota(anMessages.rbegin(), anMessages.rend(), 0);
    std::sort(anMessages.begin(), anMessages.end(), IsGenerationMessageListedBefore);

    for (size_t i = 1; i < anMessages.size(); ++i)
    {
        const SGenerationMessageInfo* pPrevious = GetGenerationMessage(anMessages[i - 1]);
        const SGenerationMessageInfo* pThis = GetGenerationMessage(anMessages[i]);
        SCOPED_TRACE(anMessages[i]);
        ASSERT_LE(pPrevious->m_nSortKey, pThis->m_nSortKey);
        if (pPrevious->m_nSortKey == pThis->m_nSortKey)
        {
            EXPECT_LT(anMessages[i - 1], anMessages[i]);
        }
    }
    // Sort keys 0, 400, 500 (twice) and 900 come before the first message with 1000.
    EXPECT_EQ(std::vector<int>(anMessages.begin(), anMessages.begin() + 6), (std::vector<int>{0, 50, 49, 69, 46, 31}));

    EXPECT_TRUE(IsGenerationMessageListedBefore(50, 31));  // 400 before 1000
    EXPECT_TRUE(IsGenerationMessageListedBefore(4, 5));    // both 2500: by number
    EXPECT_FALSE(IsGenerationMessageListedBefore(5, 4));
    // An element must not come before itself, or std::sort has undefined behaviour.
    EXPECT_FALSE(IsGenerationMessageListedBefore(4, 4));
    EXPECT_TRUE(IsGenerationMessageListedBefore(84, 112)); // real messages before unknown numbers
    // Unknown numbers go last even when they are smaller: -1 comes after 84.
    EXPECT_FALSE(IsGenerationMessageListedBefore(-1, 84));
}

// Each stricter filter drops the least severe levels still shown. Levels 0 and 1 appear and vanish
// together, so no filter separates the two kinds of error.
TEST(SGenerationMessageInfo, FilterHidesLevelsItDoesNotShow)
{
    struct SCase
    {
        int nFilter;
        bool abShown[4]; // levels 0 to 3
    };
    const SCase aCases[] = {
        {GENERATION_MESSAGES_ALL, {true, true, true, true}},
        {GENERATION_MESSAGES_ERRORS_AND_WARNINGS, {true, true, true, false}},
        {GENERATION_MESSAGES_ERRORS_ONLY, {true, true, false, false}},
        {GENERATION_MESSAGES_NOTHING, {false, false, false, false}},
    };
    for (const SCase& c : aCases)
    {
        for (int nLevel = 0; nLevel < 4; ++nLevel)
        {
            // Names both loop values, since a failure inside the nested loops would otherwise not
            // say which pair was wrong.
            SCOPED_TRACE(testing::Message() << "filter " << c.nFilter << ", level " << nLevel);
            EXPECT_EQ(IsGenerationMessageLevelShown(nLevel, c.nFilter), c.abShown[nLevel]);
        }
    }

    // "Late noise disabled" is a note, "Weld failed" a warning.
    EXPECT_FALSE(
        IsGenerationMessageLevelShown(GetGenerationMessage(21)->m_nLevel, GENERATION_MESSAGES_ERRORS_AND_WARNINGS));
    EXPECT_TRUE(
        IsGenerationMessageLevelShown(GetGenerationMessage(51)->m_nLevel, GENERATION_MESSAGES_ERRORS_AND_WARNINGS));
}

// Levels 0 and 1 share the error icon. Level 7 does not occur in the catalogue and gets the note
// icon, so a level above the range still yields a usable name. The comparison is case-sensitive,
// capital N included.
TEST(SGenerationMessageInfo, IconFollowsLevel)
{
    EXPECT_STREQ(GetGenerationMessageIcon(0), "error.png");
    EXPECT_STREQ(GetGenerationMessageIcon(1), "error.png");
    EXPECT_STREQ(GetGenerationMessageIcon(2), "warning.png");
    EXPECT_STREQ(GetGenerationMessageIcon(3), "Note.png");
    EXPECT_STREQ(GetGenerationMessageIcon(7), "Note.png");
}
