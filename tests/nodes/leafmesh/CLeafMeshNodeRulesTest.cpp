/*
 * Checks the rules that decide how a leaf mesh generator's properties are shown, preset, migrated
 * from older data and exported. Most tests build a template node and a CGenerator on it, then work
 * on the generator's property list, which is indexed by the node's record constants. They set a
 * few records, call one node method and read the same records back, so a value left by an earlier
 * step can be part of what a later step expects. The wind tests also create a CWindModeApp first,
 * because the mode is not passed to the node as an argument. The export tests use placed leaves
 * with a recording sink, or an XML text that is written and read again.
 */
#include "nodes/leafmesh/CLeafMeshNode.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/SGeometryBatch.h"
#include "tests/framework/WindModeApp.h"
#include "tests/nodes/LeafMeshTestNodes.h"
#include "tests/support/RecordingExportSink.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using LeafMeshTests::CTestLeafMesh;
using LeafMeshTests::SLeafMeshRig;
using LM = CLeafMeshNode;

namespace
{
// The cast is unchecked, so nRecord must name a record held as a spline property. Where the kind
// of a record can vary, as with the growth timing offset, the test asks IsSplineProperty() first.
CSplineProperty* LeafSpline(CNode::PropertyList& aProperties, int nRecord)
{
    return static_cast<CSplineProperty*>(aProperties[std::size_t(nRecord)]);
}

// Returns a fresh curve to serve as the expected side of an equality test, so a profile or parent
// curve is compared as a whole rather than at a few sampled points.
ZelBezierSpline LeafPresetCurve(int nPreset)
{
    ZelBezierSpline curve;
    curve.SetPreset(nPreset);
    return curve;
}

// The records of the generator that the property bar shows.
std::vector<int> VisibleLeafRecords(const CLeafMeshNode& node, CNode::PropertyList& aProperties, bool bColors)
{
    // Records are tested in index order, so the result is ascending. The wind mode test depends on
    // that when it compares whole lists.
    std::vector<int> anShown;
    for (int i = 0; i < LM::RECORD_COUNT; ++i)
        if (node.IsPropertyVisible(aProperties[std::size_t(i)], &aProperties, false, bColors))
            anShown.push_back(i);
    return anShown;
}

bool LeafShows(const std::vector<int>& anShown, int nRecord)
{
    return std::find(anShown.begin(), anShown.end(), nRecord) != anShown.end();
}

} // namespace

TEST(CLeafMeshNodeRules, WindModeShowsOnlyItsFamily)
{
    CLeafMeshNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    CNode::PropertyList& aProperties = generator.GetRecordProperties();
    // The visibility helper indexes the list up to RECORD_COUNT - 1 without a check, so a shorter
    // list has to stop the test here.
    ASSERT_EQ(aProperties.size(), std::size_t(LM::RECORD_COUNT));
    struct SCase
    {
        int m_nMode;
        std::vector<int> m_anWind;
    };
    // The families differ in size: mode 7 is the one here with a group record, and mode 8 has
    // neither a group nor a lock to parent.
    const SCase aCases[] = {
        {3, {LM::R_WIND_LEGACY_UE4_QUORVEL_WEIGHT, LM::R_WIND_LEGACY_UE4_QUORVEL_CROSS,
             LM::R_WIND_LEGACY_UE4_QUORVEL_LOCK_TO_PARENT}},
        {6, {LM::R_WIND_GAMES_WEIGHT, LM::R_WIND_GAMES_CROSS, LM::R_WIND_GAMES_LOCK_TO_PARENT}},
        {7, {LM::R_WIND_VFX_WEIGHT, LM::R_WIND_VFX_CROSS, LM::R_WIND_VFX_GROUP, LM::R_WIND_VFX_LOCK_TO_PARENT}},
        {8, {LM::R_WIND_LUMBERYARD_WEIGHT, LM::R_WIND_LUMBERYARD_CROSS}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nMode);
        // Built anew in each pass and before the query, so the node answers for this case's mode;
        // it goes out of scope before the next mode is set up.
        CWindModeApp app(c.m_nMode);
        const std::vector<int> anShown = VisibleLeafRecords(templateNode, aProperties, true);
        std::vector<int> anWindShown;
        // Filtering by the key prefix instead of by the expected records means that a wind record
        // leaking in from another family makes the lists differ, just as a missing one does.
        for (const int nRecord : anShown)
            if (QString::fromLatin1(LM::RecordKeys()[nRecord]).startsWith(QLatin1String("Wind:")))
                anWindShown.push_back(nRecord);
        std::vector<int> anExpected = c.m_anWind;
        // The shown records are already ascending, so sorting the expected ones lets the table
        // list them in any order.
        std::sort(anExpected.begin(), anExpected.end());
        EXPECT_EQ(anWindShown, anExpected);
    }
}

TEST(CLeafMeshNodeRules, LightingStyleSwapsTheLightingGroups)
{
    CWindModeApp app(6);
    CLeafMeshNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    CNode::PropertyList& aProperties = generator.GetRecordProperties();
    for (const int nStyle : {0, 1})
    {
        SCOPED_TRACE(nStyle);
        // Both passes use the same property list, so the second one also shows that changing the
        // style on an existing generator swaps the groups.
        aProperties[LM::R_LIGHTING_STYLE]->SetInt(nStyle);
        const std::vector<int> anShown = VisibleLeafRecords(templateNode, aProperties, true);
        const bool bLocal = nStyle == 1;
        EXPECT_EQ(LeafShows(anShown, LM::R_LIGHTING_SMOOTH), bLocal);
        EXPECT_EQ(LeafShows(anShown, LM::R_LIGHTING_PUFFINESS), bLocal);
        EXPECT_EQ(LeafShows(anShown, LM::R_LIGHTING_ADJUSTMENTS_UP), bLocal);
        EXPECT_EQ(LeafShows(anShown, LM::R_LIGHTING_GLOBAL_ADJUSTMENTS_TINY), !bLocal);
        EXPECT_EQ(LeafShows(anShown, LM::R_LIGHTING_GLOBAL_ADJUSTMENTS_EDIT_GLOBAL_SETTINGS), !bLocal);
        // This growth record must stay hidden under both lighting styles.
        EXPECT_FALSE(LeafShows(anShown, LM::R_GROWTH_TRANSITIONS_ORIENTATION_STYLE));
    }
    // Vertex colour rows only when asked for.
    EXPECT_TRUE(LeafShows(VisibleLeafRecords(templateNode, aProperties, true), LM::R_VERTEX_COLOR_RED_VALUE));
    EXPECT_FALSE(LeafShows(VisibleLeafRecords(templateNode, aProperties, false), LM::R_VERTEX_COLOR_RED_VALUE));
    // The action button is one.
    EXPECT_TRUE(templateNode.IsActionProperty(aProperties[LM::R_LIGHTING_GLOBAL_ADJUSTMENTS_EDIT_GLOBAL_SETTINGS]));
    EXPECT_FALSE(templateNode.IsActionProperty(aProperties[LM::R_LIGHTING_STYLE]));
}

// Runs the presets one after another on a single property list. Each row therefore starts from the
// weight and group the row before it left behind.
TEST(CLeafMeshNodeRules, WindPresetsFollowTheirTable)
{
    CLeafMeshNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    CNode::PropertyList& aProperties = generator.GetRecordProperties();
    struct SCase
    {
        int m_nMode;
        float m_fPreset;
        float m_fWeight;
        int m_nGroup;
        int m_nProfilePreset; // 0: the profile is not looked at
    };
    // The group column shows the carry-over: the first row gives 0, the second sets 1, and the
    // last two expect that 1 to be still there. Reordering the rows would change what they have to
    // expect.
    const SCase aCases[] = {
        {7, 0.0f, 1.0f, 0, 4},
        {7, 1.0f, 1.0f, 1, 1},
        {7, 2.0f, 0.0f, 1, 0}, // silences the weight, keeps the group
        {6, 0.0f, 0.5f, 1, 0}, // not visual-effects wind: nothing changes
    };
    LeafSpline(aProperties, LM::R_WIND_VFX_WEIGHT)->SetValue(1.0f);
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_nMode << " " << c.m_fPreset);
        CWindModeApp app(c.m_nMode);
        // Mode 6 must not touch this weight. It is set to 0.5, a value none of the mode 7 rows
        // produces, so a preset applied by mistake would show up as 1 or 0.
        if (c.m_nMode != 7)
            LeafSpline(aProperties, LM::R_WIND_VFX_WEIGHT)->SetValue(0.5f);
        templateNode.ApplyWindSettings(aProperties, c.m_fPreset, 0.0f);
        CSplineProperty* pWeight = LeafSpline(aProperties, LM::R_WIND_VFX_WEIGHT);
        EXPECT_FLOAT_EQ(pWeight->GetBaseValue(), c.m_fWeight);
        EXPECT_EQ(aProperties[LM::R_WIND_VFX_GROUP]->GetInt(), c.m_nGroup);
        if (c.m_nProfilePreset != 0)
        {
            // The profile is held by pointer and may be null, so this must stop the test before
            // the next line dereferences it.
            ASSERT_NE(pWeight->GetProfileCurve(), nullptr);
            EXPECT_TRUE(*pWeight->GetProfileCurve() == LeafPresetCurve(c.m_nProfilePreset));
        }
    }
}

TEST(CLeafMeshNodeRules, AutomaticWindWeightsSetTheActiveModesWeight)
{
    CWindModeApp app(6);
    CLeafMeshNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    CNode::PropertyList& aProperties = generator.GetRecordProperties();
    CSplineProperty* pWeight = LeafSpline(aProperties, LM::R_WIND_GAMES_WEIGHT);
    // Both weights start at 3, which is not the value automatic weighting writes. The active
    // mode's weight must drop to 1 while the visual-effects weight stays at 3.
    pWeight->SetValue(3.0f);
    LeafSpline(aProperties, LM::R_WIND_VFX_WEIGHT)->SetValue(3.0f);
    // A variance other than zero is set first, so the check for 0 below proves that the call
    // clears it.
    pWeight->SetVariance(0.5f);
    templateNode.SetWindApply(true, aProperties);
    EXPECT_FLOAT_EQ(pWeight->GetBaseValue(), 1.0f);
    EXPECT_FLOAT_EQ(pWeight->GetVariance(), 0.0f);
    ASSERT_NE(pWeight->GetProfileCurve(), nullptr);
    // The weight profile is checked by its end values, 0 at the start and 1 at the end, with a
    // small tolerance because Evaluate works in floating point.
    EXPECT_NEAR(pWeight->GetProfileCurve()->Evaluate(0.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(pWeight->GetProfileCurve()->Evaluate(1.0f), 1.0f, 1e-4f);
    CSplineProperty* pCross = LeafSpline(aProperties, LM::R_WIND_GAMES_CROSS);
    ASSERT_NE(pCross->GetProfileCurve(), nullptr);
    EXPECT_TRUE(*pCross->GetProfileCurve() == LeafPresetCurve(2));
    // Another mode's weight is left alone.
    EXPECT_FLOAT_EQ(LeafSpline(aProperties, LM::R_WIND_VFX_WEIGHT)->GetBaseValue(), 3.0f);
}

// Applies the wizard twice to one property list, first for growth in place and then for the other
// choice, and compares the records with one table both times. A last pair of runs checks that
// repeating a choice marks no record as changed.
TEST(CLeafMeshNodeRules, GrowthWizardFollowsItsTableAndSettles)
{
    CLeafMeshNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    CNode::PropertyList& aProperties = generator.GetRecordProperties();
    struct SRow
    {
        int m_nRecord;
        float m_fValue;
        float m_fVariance;
        int m_nPreset; // 0: no preset to compare
    };
    // These values do not depend on bInPlace. Of the records checked here, only the timing style
    // differs between the two choices.
    const SRow aRows[] = {
        {LM::R_GROWTH_SPEED_SCALE, 0.75f, 0.25f, 12},
        {LM::R_GROWTH_SMOOTHING, 0.2f, 0.0f, 0},
        {LM::R_GROWTH_TIMING_START_PCT, 0.1f, 0.05f, 0},
        {LM::R_GROWTH_TRANSITIONS_ORIENTATION, 1.0f, 0.0f, 12},
        {LM::R_GROWTH_TRANSITIONS_CURL, -0.5f, 0.0f, 0},
        {LM::R_GROWTH_TRANSITIONS_FOLD, -0.25f, 0.0f, 0},
        {LM::R_GROWTH_NOISE_WOBBLE_AMOUNT, 0.1f, 0.05f, 7},
        {LM::R_GROWTH_NOISE_WOBBLE_FREQUENCY, 2.0f, 0.0f, 0},
        {LM::R_GROWTH_NOISE_SPEED_AMOUNT, 0.5f, 0.1f, 7},
        {LM::R_GROWTH_NOISE_SPEED_FREQUENCY, 5.0f, 0.0f, 0},
    };
    for (const bool bInPlace : {true, false})
    {
        SCOPED_TRACE(bInPlace);
        templateNode.ApplyGrowthWizard(aProperties, bInPlace, 1);
        for (const SRow& row : aRows)
        {
            SCOPED_TRACE(LM::RecordKeys()[row.m_nRecord]);
            CSplineProperty* pProperty = LeafSpline(aProperties, row.m_nRecord);
            EXPECT_FLOAT_EQ(pProperty->GetBaseValue(), row.m_fValue);
            EXPECT_FLOAT_EQ(pProperty->GetVariance(), row.m_fVariance);
            // Exactly one parent curve must remain even in the second pass, so the wizard has to
            // replace the curve: adding one per run would give 2. The assertion also guards the
            // call to front() below.
            ASSERT_EQ(pProperty->GetParentCurves().size(), 1u);
            EXPECT_TRUE(pProperty->GetParentCurves().front() == LeafPresetCurve(1));
            if (row.m_nPreset != 0)
            {
                ASSERT_NE(pProperty->GetProfileCurve(), nullptr);
                EXPECT_TRUE(*pProperty->GetProfileCurve() == LeafPresetCurve(row.m_nPreset));
            }
        }
        // Curl and fold fade from 1 to 0.
        const ZelBezierSpline* pCurl = LeafSpline(aProperties, LM::R_GROWTH_TRANSITIONS_CURL)->GetProfileCurve();
        ASSERT_NE(pCurl, nullptr);
        EXPECT_NEAR(pCurl->Evaluate(0.0f), 1.0f, 1e-4f);
        EXPECT_NEAR(pCurl->Evaluate(1.0f), 0.0f, 1e-4f);
        EXPECT_EQ(aProperties[LM::R_GROWTH_TIMING_STYLE]->GetInt(), bInPlace ? 0 : 1);
        ZelProperty* pOffset = aProperties[LM::R_GROWTH_TIMING_OFFSET];
        // The offset is accepted either as a spline, with value 10 and variance 10, or as a plain
        // integer of 10. The test asks for the kind first because the cast itself would not notice
        // a mismatch.
        if (pOffset->IsSplineProperty())
        {
            EXPECT_FLOAT_EQ(static_cast<CSplineProperty*>(pOffset)->GetBaseValue(), 10.0f);
            EXPECT_FLOAT_EQ(static_cast<CSplineProperty*>(pOffset)->GetVariance(), 10.0f);
        }
        else
        {
            EXPECT_EQ(pOffset->GetInt(), 10);
        }
    }

    // A second run with the same choice changes nothing.
    templateNode.ApplyGrowthWizard(aProperties, false, 1);
    // The flags must be cleared after the first run and before the second. Otherwise changes
    // marked by earlier runs would still be set and would be blamed on the repeat.
    for (ZelProperty* pProperty : aProperties)
        pProperty->SetChanged(false);
    templateNode.ApplyGrowthWizard(aProperties, false, 1);
    for (int i = 0; i < LM::RECORD_COUNT; ++i)
        EXPECT_FALSE(aProperties[std::size_t(i)]->IsChanged()) << LM::RecordKeys()[i];
}

// Sets the single wind settings, calls the load hook and checks whether they reached the per-mode
// records. The first pass leaves every per-mode record untouched; the second changes one of them
// beforehand.
TEST(CLeafMeshNodeRules, LoadingCopiesSingleWindSettingsOnlyIntoUntouchedOnes)
{
    CLeafMeshNode templateNode;
    for (const bool bFileHasPerMode : {false, true})
    {
        SCOPED_TRACE(bFileHasPerMode);
        // A new generator for each pass gives untouched per-mode records again; values copied in
        // the first pass would otherwise look like the user's own in the second.
        CGenerator generator(nullptr, &templateNode);
        CNode::PropertyList& aProperties = generator.GetRecordProperties();
        // The single settings differ from the per-mode values that the second pass expects to
        // survive: weight 0.4 against 1, and group 1 against 0. A copy can therefore be told from
        // no copy.
        LeafSpline(aProperties, LM::R_WIND_SCALAR)->SetValue(0.4f);
        LeafSpline(aProperties, LM::R_WIND_CROSS)->SetValue(0.3f);
        aProperties[LM::R_WIND_GROUP]->SetInt(1);
        aProperties[LM::R_WIND_LOCK_TO_PARENT]->SetBool(false);
        // One changed record is enough to hold back the whole copy. With the games weight at 2.5,
        // the visual-effects weight must stay at 1 instead of becoming 0.4, and its group at 0
        // instead of 1.
        if (bFileHasPerMode)
            LeafSpline(aProperties, LM::R_WIND_GAMES_WEIGHT)->SetValue(2.5f);

        templateNode.OnGeneratorLoaded(&generator);

        if (bFileHasPerMode)
        {
            // The user's per-mode settings stand; nothing is overwritten.
            EXPECT_FLOAT_EQ(LeafSpline(aProperties, LM::R_WIND_GAMES_WEIGHT)->GetBaseValue(), 2.5f);
            EXPECT_FLOAT_EQ(LeafSpline(aProperties, LM::R_WIND_VFX_WEIGHT)->GetBaseValue(), 1.0f);
            EXPECT_EQ(aProperties[LM::R_WIND_VFX_GROUP]->GetInt(), 0);
            continue;
        }
        for (const int nWeight : {LM::R_WIND_VFX_WEIGHT, LM::R_WIND_GAMES_WEIGHT, LM::R_WIND_LEGACY_UE4_QUORVEL_WEIGHT,
                                  LM::R_WIND_LUMBERYARD_WEIGHT})
            EXPECT_FLOAT_EQ(LeafSpline(aProperties, nWeight)->GetBaseValue(), 0.4f) << LM::RecordKeys()[nWeight];
        for (const int nCross : {LM::R_WIND_VFX_CROSS, LM::R_WIND_GAMES_CROSS, LM::R_WIND_LEGACY_UE4_QUORVEL_CROSS,
                                 LM::R_WIND_LUMBERYARD_CROSS})
            EXPECT_FLOAT_EQ(LeafSpline(aProperties, nCross)->GetBaseValue(), 0.3f) << LM::RecordKeys()[nCross];
        EXPECT_EQ(aProperties[LM::R_WIND_VFX_GROUP]->GetInt(), 1);
        // Three families have a lock record, so this list is one shorter than the weight and cross
        // lists above.
        for (const int nLock : {LM::R_WIND_VFX_LOCK_TO_PARENT, LM::R_WIND_GAMES_LOCK_TO_PARENT,
                                LM::R_WIND_LEGACY_UE4_QUORVEL_LOCK_TO_PARENT})
            EXPECT_FALSE(aProperties[std::size_t(nLock)]->GetBool()) << LM::RecordKeys()[nLock];
    }
}

TEST(CLeafMeshNodeRules, LightmapWeightsResetToZeroAtMax)
{
    CLeafMeshNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    CNode::PropertyList& aProperties = generator.GetRecordProperties();
    CSplineProperty* pWeight = LeafSpline(aProperties, LM::R_LIGHTMAP_WEIGHT);
    // Starts away from zero so that the reset is visible.
    pWeight->SetValue(0.7f);
    templateNode.ResetLightmapWeights(aProperties);
    EXPECT_FLOAT_EQ(pWeight->GetBaseValue(), 0.0f);
    ASSERT_FALSE(pWeight->GetParentCurves().empty());
    EXPECT_TRUE(pWeight->GetParentCurves().front() == LeafPresetCurve(1));
}

TEST(CLeafMeshNodeRules, LegacyTemplateIndicesMapAroundRemovedRecords)
{
    CLeafMeshNode node;
    // Old indices 9, 10, 24 and 25 have no counterpart and give -1. Later ones move down by the
    // number removed before them: 11 becomes 9 and 23 becomes 21, two lower, while 26 becomes 22
    // and 40 becomes 36, four lower.
    const int anCases[][2] = {{0, 0}, {8, 8}, {9, -1}, {10, -1}, {11, 9}, {23, 21}, {24, -1},
                              {25, -1}, {26, 22}, {40, 36}};
    for (const auto& anCase : anCases)
        EXPECT_EQ(node.MapLegacyTemplateIndex(anCase[0]), anCase[1]) << anCase[0];
}

TEST(CLeafMeshNodeExport, OneBatchPerLeafAndOneMorePerBackSide)
{
    SLeafMeshRig rig(3);
    // The parent needs a valid position before the leaves compute their spines on it.
    rig.parent.SetState(CNode::NS_VALID_POSITION, true);
    for (auto& pLeaf : rig.apLeaves)
    {
        pLeaf->ComputeSpine();
        pLeaf->BuildGeometry(0xff);
    }
    // The third leaf was removed by the collision pass.
    rig.apLeaves[2]->ClearMeshVertexAttributes();
    // The second has a back side.
    SLodSkinPair& back = const_cast<SLodSkinPair&>(rig.apLeaves[1]->GetLod0());
    // GetLod0() is read-only, so the test casts the const away to fill the back skin by hand from
    // the front one.
    back.m_back.CopyAndRecomputeNormals(back.m_main, 0.01f);

    CRecordingExportSink sink;
    for (auto& pLeaf : rig.apLeaves)
        pLeaf->AddGeometryBatches(sink);
    // The first leaf gives one batch, the second gives two and the cleared third gives none. The
    // order is fixed as well: leaves in call order, and the front before the back.
    ASSERT_EQ(sink.m_aBatches.size(), 3u);
    EXPECT_EQ(sink.m_aBatches[0].m_pNode, rig.apLeaves[0].get());
    EXPECT_EQ(sink.m_aBatches[1].m_pMesh, &rig.apLeaves[1]->GetLod0().m_main);
    EXPECT_EQ(sink.m_aBatches[2].m_pMesh, &rig.apLeaves[1]->GetLod0().m_back);
    for (const SGeometryBatch& batch : sink.m_aBatches)
    {
        EXPECT_EQ(batch.m_eGeometryType, SGeometryBatch::Leaves);
        EXPECT_FLOAT_EQ(batch.m_fScale, rig.apLeaves[0]->GetLeafSize());
    }
}

TEST(CLeafMeshNodeExport, AltOffsetRoundTripsAndIsOmittedWhenZero)
{
    for (const std::int32_t nOffset : {0, 3})
    {
        SCOPED_TRACE(nOffset);
        CTestLeafMesh leaf;
        leaf.SetAltOffset(nOffset);
        ZelMasterXMLInterface xml;
        xml.NewDocument("Extra", "");
        leaf.WriteExtraXml(xml);
        const std::string strText = xml.SaveToString();
        // Presence in the text must match a non-zero offset exactly, so a zero that gets written
        // fails as much as a 3 that is missing.
        EXPECT_EQ(strText.find("AltOffset") != std::string::npos, nOffset != 0);
        ZelMasterXMLInterface reader;
        ASSERT_TRUE(reader.LoadFromString(strText));
        CTestLeafMesh loaded;
        // Starts from 5 so that reading does real work in both passes. With offset 0 the text has
        // no entry, and the reader must set 0 rather than keep the 5.
        loaded.SetAltOffset(5);
        loaded.ReadExtraXml(reader);
        EXPECT_EQ(loaded.GetAltOffset(), nOffset);
    }
}
