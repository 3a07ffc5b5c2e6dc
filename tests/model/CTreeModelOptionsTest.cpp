/*
 * Exercises the option setters of CTreeModel and checks which ones only store a value and which
 * also restore leaves, request a rebuild or compute, refresh assets or redraw. Two recorders make
 * the side effects countable: an app object that logs the calls reaching it, and a model subclass
 * that counts restores instead of doing them. The app is constructed before the model in each
 * test, so it exists while the model is built and is destroyed after it. Redraw counts are cleared
 * after construction, so that the expected numbers belong to the setter alone.
 */
#include "model/CTreeModel.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/structural/CStartNode.h"
#include "nodes/SNodeParameter.h"
#include "tests/model/RecordingApp.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace
{

// The inherited ClearCounts does not touch the two members added here. A test has to empty the
// refresh list itself, and the menu count runs from the construction of the app.
class COptionsApp : public CRecordingApp
{
public:
    // Keeps the kinds in call order, so comparing the whole list catches missing, extra and
    // reordered requests alike.
    void RequestAssetRefresh(int nKind) override { m_anAssetRefreshes.push_back(nKind); }
    void UpdateUndoMenu() override { ++m_nMenuUpdates; }
    std::vector<int> m_anAssetRefreshes;
    int m_nMenuUpdates = 0;
};

// Counts the leaf and proxy restores that option changes start.
class CCountingModel : public CTreeModel
{
public:
    // None of these overrides calls the base, so nothing is really restored while a test runs.
    void RestoreCulledLeaves(std::int32_t /*nMode*/) override { ++m_nCulledRestores; }
    void RestoreLeafPositions() override { ++m_nPositionRestores; }
    void RestoreProxies() override { ++m_nProxyRestores; }
    int m_nCulledRestores = 0;
    int m_nPositionRestores = 0;
    int m_nProxyRestores = 0;
};

// Writes one number through whichever setter suits the property: 3.0f becomes the integer 3 and
// 0.0f becomes false. A null property fails the assertion, but that leaves only this helper, so
// callers check the pointer themselves.
void SetOptionNumber(ZelProperty* pProperty, float fValue)
{
    ASSERT_NE(pProperty, nullptr);
    // Must come before the cast, which is valid only for a spline property.
    if (pProperty->IsSplineProperty())
        static_cast<CSplineProperty*>(pProperty)->SetValue(fValue);
    else if (pProperty->GetType() == PT_BOOLEAN)
        pProperty->SetBool(fValue != 0.0f);
    else if (pProperty->GetType() == PT_REAL)
        pProperty->SetReal(fValue);
    else
        pProperty->SetInt(qint32(fValue));
}

} // namespace

TEST(CTreeModelOptions, LeafCollisionEnabledRestoresOnlyWhenSwitchedOff)
{
    COptionsApp app;
    CCountingModel model;
    struct SStep
    {
        bool m_bValue;
        // Running total after the step, not the number of restores the step adds.
        int m_nRestoresAfter;
    };
    // Off at first: the same value does nothing, switching on only stores, switching off restores.
    const SStep aSteps[] = {{false, 0}, {true, 0}, {true, 0}, {false, 1}, {false, 1}};
    int nStep = 0;
    for (const SStep& step : aSteps)
    {
        SCOPED_TRACE(nStep++);
        model.SetLeafCollisionEnabled(step.m_bValue);
        EXPECT_EQ(model.IsLeafCollisionEnabled(), step.m_bValue);
        EXPECT_EQ(model.m_nCulledRestores, step.m_nRestoresAfter);
        EXPECT_EQ(model.m_nPositionRestores, step.m_nRestoresAfter);
    }
}

TEST(CTreeModelOptions, LeafModeAndStyleRestoreBeforeStoring)
{
    COptionsApp app;
    CCountingModel model;
    // The start node handed its own settings over while the model was built.
    model.m_nCulledRestores = 0;
    model.m_nPositionRestores = 0;
    model.m_nProxyRestores = 0;
    model.SetLeafCollisionAutomatic(3);
    model.SetLeafCollisionStyle(1);
    EXPECT_EQ(model.GetLeafCollisionAutomatic(), 3);
    EXPECT_EQ(model.GetLeafCollisionStyle(), 1);
    // Each of the two setters restores once, which gives 2 for both counters.
    EXPECT_EQ(model.m_nCulledRestores, 2);
    EXPECT_EQ(model.m_nPositionRestores, 2);

    model.SetLeafCullTolerance(0.25f);
    model.SetLeafSpreadFactor(1.5f);
    EXPECT_EQ(model.GetLeafCullTolerance(), 0.25f);
    EXPECT_EQ(model.GetLeafSpreadFactor(), 1.5f);
    // Still 2, because tolerance and spread are stored without restoring culled leaves.
    EXPECT_EQ(model.m_nCulledRestores, 2);

    model.SetProxyCulling(false);
    EXPECT_EQ(model.m_nProxyRestores, 1);
    model.SetProxyCollisionScale(2.0f, false);
    EXPECT_EQ(model.GetProxyCollisionScale(), 2.0f);
}

TEST(CTreeModelOptions, GeometryTypeSwitchesRequestTheirRebuilds)
{
    struct SCase
    {
        const char* m_pName;
        // Lambdas without captures convert to plain function pointers, so setter and getter can
        // sit in the table.
        void (*m_pSet)(CTreeModel&);
        bool (*m_pRead)(const CTreeModel&);
        bool m_bRebuildAll;
        // Subdivision is the one case that asks for a compute in place of a full rebuild.
        bool m_bNeedsCompute;
        std::vector<int> m_anAssetRefreshes;
    };
    const SCase aCases[] = {
        {"branches", [](CTreeModel& m) { m.SetBranchGeometryQuads(true); },
         [](const CTreeModel& m) { return m.IsBranchGeometryQuads(); }, true, false, {1}},
        {"leaves", [](CTreeModel& m) { m.SetLeafGeometryQuads(true); },
         [](const CTreeModel& m) { return m.IsLeafGeometryQuads(); }, true, false, {1}},
        {"subdivision", [](CTreeModel& m) { m.SetSubdivisionGeometryQuads(true); },
         [](const CTreeModel& m) { return m.IsSubdivisionGeometryQuads(); }, false, true, {1}},
        // The start node's default has them off.
        {"vertex colours", [](CTreeModel& m) { m.SetComputeVertexColors(true); },
         [](const CTreeModel& m) { return m.IsComputingVertexColors(); }, true, false, {}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pName);
        // A fresh app and model for each case keep the request flags of one setter from leaking
        // into the next.
        COptionsApp app;
        CTreeModel model;
        // Works off what construction left pending. If a flag were still up, the checks after the
        // setter would prove nothing, hence the two assertions.
        model.ContinueCompute(nullptr);
        ASSERT_FALSE(model.IsRebuildAllRequested());
        ASSERT_FALSE(model.NeedsCompute());
        EXPECT_FALSE(sCase.m_pRead(model));
        app.ClearCounts();
        app.m_anAssetRefreshes.clear();
        sCase.m_pSet(model);
        EXPECT_TRUE(sCase.m_pRead(model));
        EXPECT_EQ(model.IsRebuildAllRequested(), sCase.m_bRebuildAll);
        EXPECT_EQ(model.NeedsCompute(), sCase.m_bNeedsCompute);
        EXPECT_EQ(app.m_anAssetRefreshes, sCase.m_anAssetRefreshes);
        EXPECT_EQ(app.m_nRedraws, 1);
    }
}

TEST(CTreeModelOptions, DynamicLodOffLeavesOneLevel)
{
    COptionsApp app;
    CTreeModel model;
    CGenerator* pTree = model.GetTreeGenerator();
    ASSERT_NE(pTree, nullptr);
    ZelProperty* pNumber = pTree->FindProperty(u"Dynamic LOD:Number");
    ZelProperty* pEnabled = pTree->FindProperty(u"Dynamic LOD:Enabled");
    ASSERT_NE(pNumber, nullptr);
    ASSERT_NE(pEnabled, nullptr);

    SetOptionNumber(pNumber, 3.0f);
    SetOptionNumber(pEnabled, 1.0f);
    // The properties are edited directly, so the model is told by hand before its LOD getters are
    // read.
    model.OnLodSettingsChanged();
    EXPECT_TRUE(model.IsLodEnabled());
    EXPECT_EQ(model.GetLodCount(), 3);
    EXPECT_TRUE(model.HaveLodSettingsChanged());

    app.ClearCounts();
    SetOptionNumber(pEnabled, 0.0f);
    model.OnLodSettingsChanged();
    EXPECT_FALSE(model.IsLodEnabled());
    // The number property still holds 3 here; the count drops to 1 because the enabled flag
    // overrules it.
    EXPECT_EQ(model.GetLodCount(), 1);
    EXPECT_GT(app.m_nRedraws, 0);
}

TEST(CTreeModelOptions, DisplayModeIsSharedAndChangesOnlyOnADifference)
{
    COptionsApp app;
    CTreeModel first;
    CTreeModel second;
    // The mode is static and outlives any model, so the test starts from whatever is set and adds
    // 1 to be sure of a difference.
    const std::int32_t nBefore = CTreeModel::GetGlobalDisplayMode();
    app.ClearCounts();
    first.SetGlobalDisplayMode(nBefore);
    EXPECT_EQ(app.m_nRedraws, 0);
    first.SetGlobalDisplayMode(nBefore + 1);
    EXPECT_EQ(app.m_nRedraws, 1);
    EXPECT_EQ(CTreeModel::GetGlobalDisplayMode(), nBefore + 1);
    // The other window's model already shows the mode.
    second.SetGlobalDisplayMode(nBefore + 1);
    EXPECT_EQ(app.m_nRedraws, 1);
    // Puts the shared mode back for tests that run later in the same process.
    first.SetGlobalDisplayMode(nBefore);
}

TEST(CTreeModelOptions, DrawFlagsRedrawAndUpdateMenus)
{
    COptionsApp app;
    CTreeModel model;
    EXPECT_EQ(model.GetDrawFlags(), 7711u);
    app.ClearCounts();
    model.SetDrawFlags(12u);
    EXPECT_EQ(model.GetDrawFlags(), 12u);
    EXPECT_EQ(app.m_nRedraws, 1);
    // Nothing resets this counter, so the 1 also requires that building the model asked for no
    // menu update.
    EXPECT_EQ(app.m_nMenuUpdates, 1);
}

TEST(CTreeModelOptions, EmbedGeometryFollowsTheStartNode)
{
    COptionsApp app;
    CTreeModel model;
    CStartNode* pStart = dynamic_cast<CStartNode*>(model.GetStartNode());
    ASSERT_NE(pStart, nullptr);
    // Switching on and then off again shows that both getters follow the node in either direction.
    for (const bool bEmbed : {true, false})
    {
        SCOPED_TRACE(bEmbed);
        SNodeParameter parameter;
        parameter.m_base.SetBool(bEmbed);
        pStart->SetParameter(CStartNode::R_FILE_EMBED_GEOMETRY, parameter);
        EXPECT_EQ(model.GetTreeBoolOption(), bEmbed);
        EXPECT_EQ(model.GetTreeBoolOptionInverse(), !bEmbed);
    }
}
