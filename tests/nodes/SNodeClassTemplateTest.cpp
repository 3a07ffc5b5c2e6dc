/*
 * Checks that a node class's property template is filled once and then reused.
 * BuildPropertyTemplate creates the requested number of default records, lets the Fill callback
 * edit them, and stores them with the seed names and display order. It returns true when it built
 * the template, and false both for one that already exists and for a refused order.
 */
#include "nodes/SNodeClassTemplate.h"

#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

TEST(SNodeClassTemplate, BuildsFreshRecordsOnceWithSeedsAndOrder)
{
    SNodeClassTemplate classTemplate;
    int nFills = 0;
    auto Fill = [&nFills](std::vector<SPropertyTemplate>& aRecords) {
        ++nFills;
        // The records exist before Fill runs, so the callback edits them in place instead of
        // adding them. A failed ASSERT leaves just this lambda, and the test goes on after the
        // build.
        ASSERT_EQ(aRecords.size(), 2u);
        // Fresh records carry the defaults of a new record.
        EXPECT_EQ(aRecords[0].m_nType, 4);
        EXPECT_EQ(aRecords[0].m_nSeedSlot, -1);
        EXPECT_EQ(aRecords[0].m_nRedirectIndex, -1);
        EXPECT_FLOAT_EQ(aRecords[0].m_fMaximum, 1.0f);
        EXPECT_EQ(aRecords[0].m_nParentCurvePreset, 1);
        EXPECT_EQ(aRecords[0].m_nProfileCurvePreset, 4);
        EXPECT_EQ(aRecords[0].m_uFlagsA, 0x30);
        EXPECT_EQ(aRecords[0].m_uFlagsD, 0x01);
        aRecords[0].m_strKey = QStringLiteral("Cap:Material");
        aRecords[1].m_strKey = QStringLiteral("Segments:Rings");
    };
    const std::vector<QString> astrSeeds = {QStringLiteral("Random Seeds:Geometry"),
                                            QStringLiteral("Random Seeds:Displacement"),
                                            QStringLiteral("Random Seeds:LOD")};
    EXPECT_TRUE(BuildPropertyTemplate(classTemplate, QStringLiteral("Cap"), QStringLiteral("CapNode template"),
                                      astrSeeds, 2, Fill, {1, 0}));
    EXPECT_EQ(nFills, 1);
    EXPECT_EQ(classTemplate.m_uRecordCount, 2u);
    // The order holds one entry per record: the record at index 1 comes first.
    EXPECT_EQ(classTemplate.m_anOrder, (std::vector<int>{1, 0}));
    EXPECT_EQ(classTemplate.m_astrSeedNames, astrSeeds);
    EXPECT_EQ(classTemplate.m_aRecords[1].m_strKey, QStringLiteral("Segments:Rings"));

    // A second build changes nothing: the template exists once per run.
    EXPECT_FALSE(BuildPropertyTemplate(classTemplate, QStringLiteral("Cap"), QStringLiteral("CapNode template"), {},
                                       5, Fill, {}));
    EXPECT_EQ(nFills, 1);
    // Still 2 although the second call asked for 5 records with an empty order, so the existing
    // template is noticed before those arguments matter.
    EXPECT_EQ(classTemplate.m_aRecords.size(), 2u);
}

TEST(SNodeClassTemplate, MismatchedOrderIsReportedAndRefused)
{
    // Created ahead of the build so that the alert is captured.
    CCaptureConsoleApp app;
    SNodeClassTemplate classTemplate;
    // Three records against an order of two entries. The first name goes into the alert's bracket
    // and the second opens its message.
    EXPECT_FALSE(BuildPropertyTemplate(classTemplate, QStringLiteral("Blank"), QStringLiteral("BlankNode template"),
                                       {QStringLiteral("Random Seeds:Base")}, 3, nullptr, {0, 1}));
    EXPECT_EQ(app.TakeText(), "<alert>[INTERNAL ERROR - Blank]BlankNode template does not have matching property "
                              "order and property record vectors.\n");
    // Nothing of the refused template is kept for generators to read.
    EXPECT_TRUE(classTemplate.m_aRecords.empty());
    EXPECT_TRUE(classTemplate.m_anOrder.empty());
    EXPECT_TRUE(classTemplate.m_astrSeedNames.empty());
}
