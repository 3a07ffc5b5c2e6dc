/*
 * Pins down the contents of constant tables and the behaviour of two pieces of shared state, the
 * curve clipboard and the node random cursor. The tables are read by fixed index, so inserting or
 * reordering entries shows up here as a wrong label or text. The random test depends on the shared
 * cursor still being at its start, which makes it sensitive to other draws in the same process.
 */
#include "framework/ZelStaticTables.h"

#include "framework/RandomTable.h"
#include "framework/ZelBezierSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

TEST(ZelStaticTables, TexturePackingSourcesGiveTheirChannelTexts)
{
    struct SCase
    {
        int m_nSource;
        int m_nChannel;
        const char* m_szText;
    };
    // Channels 0 to 3 become the suffixes r, g, b and a, as in source 5 with channel 1 giving
    // ".g". Sources 7, 10 and 15 yield a whole expression with no suffix, whatever channel is
    // passed. Indices outside the table, here 20 and -1, yield an empty text.
    const SCase aCases[] = {
        {2, 0, "sInput.m_vColor.r"},
        {5, 1, "sInput.m_vNormal.g"},
        {6, 2, "vFlippedGreenNormal.b"},
        {15, 3, "Luminance(vCombinedSubsurface)"},
        {7, 2, "sInput.m_fGloss"},
        {10, 3, "1.0 - sInput.m_fGloss * sInput.m_fGloss"},
        {20, 0, ""},
        {-1, 0, ""},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_nSource);
        EXPECT_EQ(TexturePackingShaderText(sCase.m_nSource, sCase.m_nChannel).toStdString(), sCase.m_szText);
    }
    // "Normal" offers channels and starts without sRGB; "Gloss" offers none.
    EXPECT_STREQ(g_asTexturePackingSources[5].m_szLabel, "Normal");
    EXPECT_TRUE(g_asTexturePackingSources[5].m_bChannels);
    EXPECT_FALSE(g_asTexturePackingSources[5].m_bSrgb);
    EXPECT_FALSE(g_asTexturePackingSources[7].m_bChannels);
    EXPECT_STREQ(g_asTexturePackingSources[19].m_szLabel, "Custom2");
}

TEST(ZelStaticTables, PrologueLinesAreTabbedAndEnded)
{
    for (const char* szLine : g_aszTexturePackingPrologue)
    {
        SCOPED_TRACE(szLine);
        const size_t nLength = std::strlen(szLine);
        // Tab, line feed and at least one character between them. The assertion stops the test
        // before an empty line could make nLength - 1 wrap around.
        ASSERT_GT(nLength, 2u);
        EXPECT_EQ(szLine[0], '\t');
        EXPECT_EQ(szLine[nLength - 1], '\n');
    }
}

TEST(ZelStaticTables, DocumentGroupsPairWithTheirItems)
{
    // The two arrays are parallel: a group element and its item element share an index, so both
    // must be edited together.
    EXPECT_STREQ(g_aszDocumentGroupElements[0], "Forces");
    EXPECT_STREQ(g_aszDocumentItemElements[0], "Force");
    EXPECT_STREQ(g_aszDocumentGroupElements[7], "GeoCaptures");
    EXPECT_STREQ(g_aszDocumentItemElements[7], "GeoCapture");
    EXPECT_STREQ(g_aszMaterialChannelNames[6], "AO");
}

TEST(ZelStaticTables, CurveClipboardStartsEmpty)
{
    // "Paste" is offered only once something was copied.
    EXPECT_TRUE(ZelCurveClipboard().GetControlPoints().empty());
    // Both calls must return the same object, otherwise a copy made in one place could not be
    // pasted in another.
    EXPECT_EQ(&ZelCurveClipboard(), &ZelCurveClipboard());
}

TEST(ZelStaticTables, SharedNodeRandomFollowsTheTableFromSeedZero)
{
    // A private cursor seeded like the shared one predicts its draws, as long as no other test
    // in this program drew before: only this test draws.
    std::uint32_t uiIndex = 0;
    SeedRandomIndex(uiIndex, 0);
    for (int i = 0; i < 5; ++i)
    {
        // Scaling by 1024 and truncating turns a draw of 0.5 into 512; draws from 0 up to but not
        // including 1 land in 0 to 1023.
        const int nExpected = int(std::trunc(DrawRandom(uiIndex) * 1024.0f));
        const int nDrawn = DrawSharedNodeRandom();
        EXPECT_EQ(nDrawn, nExpected);
        EXPECT_GE(nDrawn, 0);
        EXPECT_LE(nDrawn, 1023);
    }
}
