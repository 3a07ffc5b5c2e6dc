/*
 * Builds trees with a trunk and knots on it through the model's own compute, then looks at what
 * the knots ended up with: part skins, messages, export batches, detail levels, tiles, handles and
 * growth. SKnotTree sets up the app, the document and two generators; a test typically changes
 * properties with KnotTreeSet, calls Compute, and then collects the built nodes with
 * KnotTreeNodes. That order matters, because a property change shows in the skins after the next
 * compute. The fixture fixes the seeds, so repeated builds can be compared value by value.
 */
#include "nodes/knot/CKnotNode.h"

#include "framework/CSplineProperty.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/SGenerationMessageQueue.h"
#include "model/STimelineData.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/SAmbientOcclusionStats.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/SManipulatorHandleList.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/RecordingExportSink.h"
#include "tests/support/SampleTree.h"
#include "tests/support/ThreadCountRuns.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

namespace
{
// Writes a float to a spline property and an integer to any other, which cuts off a fraction.
// ASSERT_NE leaves just this helper when the key is unknown, so the test is marked as failed but
// the caller runs on.
void KnotTreeSet(CGenerator* pGenerator, const char16_t* szKey, float fValue)
{
    ZelProperty* pProperty = pGenerator->FindProperty(szKey);
    ASSERT_NE(pProperty, nullptr);
    if (pProperty->IsSplineProperty())
        static_cast<CSplineProperty*>(pProperty)->SetValue(fValue);
    else
        pProperty->SetInt(int(fValue));
}

// Seeds of the node type that would otherwise come from the clock.
void KnotTreeFixTypeSeeds(CGenerator* pGenerator, int nFirstSeed)
{
    // The number moves on just for a seed whose property is found, so the seeds present get
    // consecutive values, 200, 201 and so on for the knots.
    for (const QString& strSeed : pGenerator->GetTemplateNode()->GetSeedNames())
    {
        if (ZelProperty* pProperty = pGenerator->FindProperty(strSeed))
            pProperty->SetInt(nFirstSeed++);
    }
}

std::vector<CKnotNode*> KnotTreeNodes(const CGenerator* pGenerator)
{
    std::vector<CKnotNode*> apNodes;
    for (CNode* pNode : pGenerator->GetNodes())
    {
        if (auto* pKnot = dynamic_cast<CKnotNode*>(pNode))
            apNodes.push_back(pKnot);
    }
    return apNodes;
}

std::set<int> KnotTreeMessages(CGenerator* pGenerator)
{
    std::set<int> setMessages;
    for (const SGenerationMessageEntry& entry : pGenerator->GetMessageQueue()->m_merged.m_aEntries)
        setMessages.insert(entry.m_nMessage);
    return setMessages;
}

bool KnotTreeHasNaN(const SSkinMesh& skin)
{
    // An empty skin returns false without its vertex array being read. The test is for finite
    // values, so infinities are caught along with NaN.
    for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        const SMeshVertex& v = skin.m_pVertices[i];
        for (const SVector3& w : {v.m_vecPosition, v.m_vecNormal, v.m_vecBinormal, v.m_vecTangent})
        {
            if (!std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.z))
                return true;
        }
    }
    return false;
}

// The largest distance between vertex k of row a of one skin and vertex k of row b of another.
float KnotTreeRowGap(const SSkinMesh& first, std::uint32_t uRowA, const SSkinMesh& second, std::uint32_t uRowB,
                     std::uint32_t S)
{
    // Row r begins at vertex r * S, so with S = 19 row 4 covers vertices 76 to 94. Both skins must
    // have the same S and hold the rows asked for.
    float fGap = 0.0f;
    for (std::uint32_t k = 0; k < S; ++k)
        fGap = std::max(fGap, (first.m_pVertices[uRowA * S + k].m_vecPosition -
                               second.m_pVertices[uRowB * S + k].m_vecPosition)
                                  .Length());
    return fGap;
}

// A trunk with knots on it, built by the model as the program builds it.
struct SKnotTree
{
    explicit SKnotTree(int nKnots = 1)
    {
        app.SetDocument(&document);
        CTreeModel& model = document.GetModel();
        CGenerator* pRoot = model.GetTreeGenerator();
        SetFixedSeeds(pRoot, 10);
        pTrunk = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pRoot, 3, 20).Named("Trunk"));
        pKnots = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Knot"), pTrunk, 3, 30).Named("Knots"));
        // A constructor cannot return a failure, so it stops here and the tests check pKnots
        // before using the tree.
        if (pTrunk == nullptr || pKnots == nullptr)
            return;
        // The knots' level is derived from the trunk's, so the trunk must get its level first:
        // root + 1, then root + 2.
        pTrunk->SetLevel(pRoot->GetLevel() + 1);
        pKnots->SetLevel(pTrunk->GetLevel() + 1);
        // With a single trunk, the number set for the knots is the number in the whole tree; the
        // tests rely on finding 1 or 3.
        KnotTreeSet(pTrunk, u"Generation:Absolute:Number", 1.0f);
        KnotTreeSet(pKnots, u"Generation:Absolute:Number", float(nKnots));
        KnotTreeFixTypeSeeds(pTrunk, 100);
        KnotTreeFixTypeSeeds(pKnots, 200);
    }
    bool Compute() { return document.GetModel().ComputeHeadless(0); }
    CTreeModel& Model() { return document.GetModel(); }

    // Declared before the document, so it is built first and destroyed last, and the document's
    // whole life falls within the app's.
    CSampleTreeApp app;
    CTreeDocument document;
    CGenerator* pTrunk = nullptr;
    CGenerator* pKnots = nullptr;
};
} // namespace

TEST(CKnotNodeTree, PartsHaveTheirCountsAndMeetEdgeToEdge)
{
    struct SCase
    {
        const char* m_szName;
        int m_nSlices;
        int m_anRings[3];
        float m_fLip;
        int m_nUvStyle;
        float m_fNoise;
        int m_nSlicesBuilt;
        int m_anRowsBuilt[3]; // lip rows count the closing row
    };
    // A row of n slices has n + 1 vertices because the seam is doubled, 18 becoming 19, held
    // between 4 and 1024. Rings become rows in the same way, 3 rings giving 4 rows, and the outer
    // part gains one more when the lip is above 0. Asking for 0 core rings still gives 2 rows, and
    // the inner part stops at 256.
    const SCase aCases[] = {
        {"defaults", 18, {3, 3, 3}, 0.1f, 1, 0.25f, 19, {5, 4, 4}},
        {"no lip: no closing row", 18, {3, 3, 3}, 0.0f, 1, 0.25f, 19, {4, 4, 4}},
        {"few slices are raised to four", 2, {1, 1, 0}, 0.1f, 0, 0.0f, 4, {3, 2, 2}},
        {"dense, match trunk, no noise", 30, {6, 2, 5}, 0.5f, 0, 0.0f, 31, {8, 3, 6}},
        // A crafted file cannot ask for a grid that fills the memory.
        {"huge slice counts are capped", 2000000000, {1, 1, 1}, 0.1f, 1, 0.25f, 1024, {3, 2, 2}},
        {"huge ring counts are capped", 2, {1, 2000000000, 1}, 0.1f, 1, 0.25f, 4, {3, 256, 2}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SKnotTree tree;
        ASSERT_NE(tree.pKnots, nullptr);
        KnotTreeSet(tree.pKnots, u"Segments:Slices", float(c.m_nSlices));
        KnotTreeSet(tree.pKnots, u"Segments:Rings:Outer", float(c.m_anRings[0]));
        KnotTreeSet(tree.pKnots, u"Segments:Rings:Inner", float(c.m_anRings[1]));
        KnotTreeSet(tree.pKnots, u"Segments:Rings:Core", float(c.m_anRings[2]));
        KnotTreeSet(tree.pKnots, u"Outer:Lip", c.m_fLip);
        KnotTreeSet(tree.pKnots, u"Inner:UV:Style", float(c.m_nUvStyle));
        KnotTreeSet(tree.pKnots, u"Core:UV:Style", float(c.m_nUvStyle));
        KnotTreeSet(tree.pKnots, u"Outer:Noise:Shape:Amount", c.m_fNoise);
        ASSERT_TRUE(tree.Compute());
        const std::vector<CKnotNode*> apKnots = KnotTreeNodes(tree.pKnots);
        ASSERT_EQ(apKnots.size(), 1u);
        const CKnotNode& knot = *apKnots[0];
        EXPECT_TRUE(knot.TestState(CNode::NS_VALID_POSITION));
        // Raising or capping a count happens without a message, so this holds for the extreme
        // cases as well.
        EXPECT_TRUE(KnotTreeMessages(tree.pKnots).empty());
        const SKnotGeometry& level = *knot.GetLevel(0);
        const std::uint32_t S = std::uint32_t(c.m_nSlicesBuilt);
        for (int nPart = 0; nPart < 3; ++nPart)
        {
            SCOPED_TRACE(nPart);
            const SSkinMesh& skin = level.m_aSkins[std::size_t(nPart)];
            const std::uint32_t uRows = std::uint32_t(c.m_anRowsBuilt[nPart]);
            EXPECT_EQ(skin.m_uiNumVertices, uRows * S);
            // Each pair of neighbouring rows has S - 1 quads of six indices: the first case's
            // outer part has 5 rows of 19, so 95 vertices and 6 * 18 * 4 = 432 indices.
            EXPECT_EQ(skin.m_uiNumIndices, 6 * (S - 1) * (uRows - 1));
            EXPECT_FALSE(KnotTreeHasNaN(skin));
        }
        // The lip's last row is the wall's first, the wall's last the core's rim.
        const SSkinMesh& lip = level.m_aSkins[CKnotNode::PART_OUTER];
        const SSkinMesh& inner = level.m_aSkins[CKnotNode::PART_INNER];
        const SSkinMesh& core = level.m_aSkins[CKnotNode::PART_CORE];
        if (c.m_fLip > 0.0f)
        {
            EXPECT_LT(KnotTreeRowGap(lip, std::uint32_t(c.m_anRowsBuilt[0] - 1), inner, 0, S), 1e-5f);
        }
        EXPECT_LT(KnotTreeRowGap(inner, std::uint32_t(c.m_anRowsBuilt[1] - 1), core, 0, S), 1e-5f);
        // The core closes on one point whose frame is whole.
        const std::uint32_t uCentre = std::uint32_t(c.m_anRowsBuilt[2] - 1) * S;
        // The last row keeps its S vertices although they coincide; in the first case they run
        // from 3 * 19 = 57 to 75.
        for (std::uint32_t k = 0; k < S; ++k)
        {
            EXPECT_LT((core.m_pVertices[uCentre + k].m_vecPosition - core.m_pVertices[uCentre].m_vecPosition).Length(),
                      1e-5f);
            EXPECT_NEAR(core.m_pVertices[uCentre + k].m_vecNormal.Length(), 1.0f, 1e-4f);
        }
        EXPECT_GT(knot.GetHandleRadius(), 0.0f);
        EXPECT_FLOAT_EQ(knot.GetLength(), knot.GetHandleRadius());
        EXPECT_GT(knot.GetSurfaceArea(), 0.0f);
    }
}

TEST(CKnotNodeTree, ExportsItsPartsAndCollapsesAtCoarserLevels)
{
    SKnotTree tree;
    ASSERT_NE(tree.pKnots, nullptr);
    ASSERT_TRUE(tree.Compute());
    std::vector<CKnotNode*> apKnots = KnotTreeNodes(tree.pKnots);
    ASSERT_EQ(apKnots.size(), 1u);
    CKnotNode& knot = *apKnots[0];

    CRecordingExportSink sink;
    knot.AddGeometryBatches(sink);
    ASSERT_EQ(sink.m_aBatches.size(), 3u);
    const int anTypes[3] = {SGeometryBatch::Branches, SGeometryBatch::Branches, SGeometryBatch::Caps};
    for (int nPart = 0; nPart < 3; ++nPart)
    {
        EXPECT_EQ(sink.m_aBatches[std::size_t(nPart)].m_eGeometryType, anTypes[nPart]);
        EXPECT_EQ(sink.m_aBatches[std::size_t(nPart)].m_nPartIndex, nPart);
        EXPECT_EQ(sink.m_aBatches[std::size_t(nPart)].m_pMesh, &knot.GetLevel(0)->m_aSkins[std::size_t(nPart)]);
    }
    EXPECT_FLOAT_EQ(sink.m_aBatches[2].m_fLightmapScale, 0.25f);

    // Decorations kept by a falling curve: all at full detail, none at the last level.
    std::array<ZelBezierSpline, 5> aCurves;
    for (ZelBezierSpline& curve : aCurves)
        curve.SetPreset(1);
    // Curve 1 decides whether the knot is kept: preset 5 collapses it at the last of the three
    // levels, while preset 1, set further down, keeps it there.
    aCurves[1].SetPreset(5);
    tree.Model().SetLodSettings(true, 3, aCurves, 1.0f, 7, 0.0f);
    tree.Model().GenerateLods();
    ASSERT_EQ(knot.GetLevelCount(), 3);
    EXPECT_FALSE(knot.GetLevel(0)->m_bCollapsed);
    EXPECT_TRUE(knot.GetLevel(2)->m_bCollapsed);
    // Its last shown level sinks into the top point.
    const int nLastShown = knot.GetLevel(1)->m_bCollapsed ? 0 : 1;
    // Level 1 may be shown or collapsed under this curve, so the test takes the coarsest level
    // still shown, 1 or 0.
    const SSkinMesh& sinking = knot.GetLevel(nLastShown)->m_aSkins[CKnotNode::PART_INNER];
    ASSERT_GT(sinking.m_uiNumVertices, 0u);
    for (std::uint32_t i = 0; i < sinking.m_uiNumVertices; ++i)
    {
        // The first three floats of the LOD data are the position the vertex moves to as its level
        // gives way; here it must equal the top point exactly.
        const float* pfTarget = sinking.m_pVertices[i].m_afLodData;
        EXPECT_EQ(SVector3(pfTarget[0], pfTarget[1], pfTarget[2]), knot.GetTopPoint());
    }
    std::vector<SSkinMesh*> apParts;
    knot.CollectLodParts(2, apParts);
    EXPECT_TRUE(apParts.empty());
    sink.m_aBatches.clear();
    // The sink's level picks which skins AddGeometryBatches sends. It stays at 2, so the last
    // export in this test reads the same level once it is no longer collapsed.
    sink.SetCurrentLod(2);
    knot.AddGeometryBatches(sink);
    EXPECT_TRUE(sink.m_aBatches.empty());

    // Kept at every level, the coarsest is built from the falling segment curves.
    aCurves[1].SetPreset(1);
    tree.Model().SetLodSettings(true, 3, aCurves, 1.0f, 7, 0.0f);
    tree.Model().GenerateLods();
    ASSERT_FALSE(knot.GetLevel(2)->m_bCollapsed);
    // Two rows of 4 vertices is the smallest core the limits allow: one ring, and the lower bound
    // for slices.
    EXPECT_EQ(knot.GetLevel(2)->m_aSkins[CKnotNode::PART_CORE].m_uiNumVertices, 2u * 4u);
    sink.m_aBatches.clear();
    knot.AddGeometryBatches(sink);
    EXPECT_EQ(sink.m_aBatches.size(), 3u);
}

TEST(CKnotNodeTree, KnotsThatCannotBeSampledBuildNothing)
{
    // Outlines far larger than the trunk reach past its ends.
    SKnotTree tree(3);
    ASSERT_NE(tree.pKnots, nullptr);
    KnotTreeSet(tree.pKnots, u"Outer:Size", 400.0f);
    ASSERT_TRUE(tree.Compute());
    const std::vector<CKnotNode*> apKnots = KnotTreeNodes(tree.pKnots);
    // Knots that fail stay in the node list, with an invalid position and empty skins, so the
    // count is still 3.
    ASSERT_EQ(apKnots.size(), 3u);
    const std::set<int> setMessages = KnotTreeMessages(tree.pKnots);
    EXPECT_FALSE(setMessages.empty());
    // Any mix of these three numbers is accepted, but at least one message must have been raised.
    for (int nMessage : setMessages)
        EXPECT_TRUE(nMessage == 64 || nMessage == 65 || nMessage == 66) << nMessage;
    for (const CKnotNode* pKnot : apKnots)
    {
        EXPECT_FALSE(pKnot->TestState(CNode::NS_VALID_POSITION));
        for (const SSkinMesh& skin : pKnot->GetLevel(0)->m_aSkins)
        {
            EXPECT_EQ(skin.m_uiNumVertices, 0u);
            EXPECT_FALSE(KnotTreeHasNaN(skin));
        }
    }
}

TEST(CKnotNodeTree, SameKnotsOnOneAndEightThreads)
{
    const auto [one, eight] = BuildOnOneAndEightThreads([] {
        SKnotTree tree(40);
        std::vector<float> afAll;
        // A failed build returns an empty list. Two empty lists would compare equal, which is why
        // the result is checked for content before the comparison.
        if (tree.pKnots == nullptr || !tree.Compute())
            return afAll;
        for (const CKnotNode* pKnot : KnotTreeNodes(tree.pKnots))
        {
            for (const SSkinMesh& skin : pKnot->GetLevel(0)->m_aSkins)
            {
                for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
                    afAll.insert(afAll.end(), {skin.m_pVertices[i].m_vecPosition.x, skin.m_pVertices[i].m_vecPosition.y,
                                               skin.m_pVertices[i].m_vecPosition.z});
            }
        }
        return afAll;
    });
    ASSERT_FALSE(one.empty());
    // Equality is exact, so neither the order of the knots nor the rounding of a coordinate may
    // depend on the thread count.
    EXPECT_EQ(one, eight);
}

TEST(CKnotNodeTree, OverridesSurviveTheDocumentAndUndoRestoresEdits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SKnotTree tree;
    ASSERT_NE(tree.pKnots, nullptr);
    ASSERT_TRUE(tree.Compute());
    std::vector<CKnotNode*> apKnots = KnotTreeNodes(tree.pKnots);
    ASSERT_EQ(apKnots.size(), 1u);
    // These edits belong to a single knot, not to its generator. They are read back after the
    // loaded model has built its knots, so they must find their way from the file to the matching
    // knot.
    apKnots[0]->SetCustomFloat(0, 3.0f);
    apKnots[0]->SetCustomFloat(1, -1.0f);
    const QString strPath = dir.filePath(QStringLiteral("knots.avp"));
    ASSERT_TRUE(tree.document.SaveModel(strPath, nullptr));

    CSampleTreeApp loadedApp;
    CTreeDocument loaded;
    loadedApp.SetDocument(&loaded);
    ASSERT_TRUE(loaded.LoadModel(strPath, false));
    CGenerator* pKnots = nullptr;
    // Pointers into the saved tree mean nothing in the loaded document, so the generator is looked
    // up by its name.
    for (CGenerator* pGenerator : loaded.GetModel().GetGenerators())
    {
        if (pGenerator->GetName() == QStringLiteral("Knots"))
            pKnots = pGenerator;
    }
    ASSERT_NE(pKnots, nullptr);
    ASSERT_TRUE(loaded.GetModel().ComputeHeadless(0));
    apKnots = KnotTreeNodes(pKnots);
    ASSERT_EQ(apKnots.size(), 1u);
    EXPECT_EQ(apKnots[0]->GetUvAreaOverride(0), 3);
    EXPECT_EQ(apKnots[0]->GetUvAreaOverride(1), -1);
    // The override is what the part was built with: -1 chooses no area.
    EXPECT_EQ(apKnots[0]->GetBuiltUvArea(0), 3);
    EXPECT_EQ(apKnots[0]->GetBuiltUvArea(1), 0);
    const std::uint32_t uVertices = apKnots[0]->GetLevel(0)->m_aSkins[0].m_uiNumVertices;

    // An undone change of the slices gives the knot back as it was.
    loaded.AddUndo(pKnots, QStringLiteral("property change"), false);
    KnotTreeSet(pKnots, u"Segments:Slices", 30.0f);
    loaded.FinalizeUndoStep();
    ASSERT_TRUE(loaded.GetModel().ComputeHeadless(0));
    // Rows go from 19 to 31 vertices while the number of rows stays the same, so the count must
    // differ.
    EXPECT_NE(KnotTreeNodes(pKnots)[0]->GetLevel(0)->m_aSkins[0].m_uiNumVertices, uVertices);
    ASSERT_TRUE(loaded.ApplyUndoStep(loaded.GetUndoSteps(), &loaded.GetRedoSteps()));
    // The old pointer is not carried across the undo; the generator is looked up again in the
    // restored model.
    pKnots = nullptr;
    for (CGenerator* pGenerator : loaded.GetModel().GetGenerators())
    {
        if (pGenerator->GetName() == QStringLiteral("Knots"))
            pKnots = pGenerator;
    }
    ASSERT_NE(pKnots, nullptr);
    // Undo brings back the setting; the skins match again once this compute has rebuilt them.
    ASSERT_TRUE(loaded.GetModel().ComputeHeadless(0));
    ASSERT_EQ(KnotTreeNodes(pKnots).size(), 1u);
    EXPECT_EQ(KnotTreeNodes(pKnots)[0]->GetLevel(0)->m_aSkins[0].m_uiNumVertices, uVertices);
}

TEST(CKnotNodeTree, ToolbarGroupsFollowTheManipulatorMode)
{
    SKnotTree tree;
    ASSERT_NE(tree.pKnots, nullptr);
    CNode* pTemplate = tree.pKnots->GetTemplateNode();
    ASSERT_NE(pTemplate, nullptr);
    std::vector<CArborvaneBaseObject::SToolbarGroup> aGroups;
    pTemplate->BuildToolbarGroups(aGroups, nullptr);
    ASSERT_EQ(aGroups.size(), 8u);
    EXPECT_EQ(aGroups[0].m_strLabel.toStdString(), "Gen");
    // The pattern takes keys holding Material: unless Core follows, or keys holding Inner:.
    // Material:Core is left out and Inner:UV:Style is taken.
    EXPECT_EQ(aGroups[3].m_strPattern.toStdString(), "(Material:)(?!Core)|Inner:");
    tree.app.m_nManipulatorMode = 1;
    // The same vector is passed in again: a size of 7 rather than 15 shows that the call replaces
    // the old groups. The new mode takes effect at this call, with no compute in between.
    pTemplate->BuildToolbarGroups(aGroups, nullptr);
    ASSERT_EQ(aGroups.size(), 7u);
    EXPECT_EQ(aGroups[0].m_strLabel.toStdString(), "Geometry");
}

TEST(CKnotNodeTree, TiledBarkCutsEveryPartIntoTiles)
{
    SKnotTree tree;
    ASSERT_NE(tree.pKnots, nullptr);
    // Patches of all assigned materials, three around the trunk.
    KnotTreeSet(tree.pTrunk, u"UV Mapping:Tiling:Style", 2.0f);
    KnotTreeSet(tree.pTrunk, u"UV Mapping:U:Absolute", 3.0f);
    ASSERT_TRUE(tree.Compute());
    std::vector<CKnotNode*> apKnots = KnotTreeNodes(tree.pKnots);
    ASSERT_EQ(apKnots.size(), 1u);
    CKnotNode& knot = *apKnots[0];
    const SKnotGeometry& level = *knot.GetLevel(0);
    ASSERT_TRUE(level.HasLipTiles());
    ASSERT_TRUE(level.HasInnerTiles());
    ASSERT_TRUE(level.HasCoreTiles());

    CRecordingExportSink sink;
    knot.AddGeometryBatches(sink);
    const std::size_t uTiles = level.m_pLipTiles->size() + level.m_pInnerTiles->size() + level.m_pCoreTiles->size();
    // Three is one batch for each part; the upper bound leaves room for tiles that send none.
    ASSERT_GE(sink.m_aBatches.size(), 3u);
    ASSERT_LE(sink.m_aBatches.size(), uTiles);
    // Each tile batch names its own part; no whole skin goes out beside its tiles.
    std::uint32_t auIndices[3] = {0, 0, 0};
    for (const SGeometryBatch& batch : sink.m_aBatches)
    {
        ASSERT_GE(batch.m_nPartIndex, 0);
        ASSERT_LT(batch.m_nPartIndex, 3);
        EXPECT_EQ(batch.m_eGeometryType, batch.m_nPartIndex == 2 ? SGeometryBatch::Caps : SGeometryBatch::Branches);
        EXPECT_NE(batch.m_pMesh, &level.m_aSkins[std::size_t(batch.m_nPartIndex)]);
        auIndices[batch.m_nPartIndex] += batch.m_pMesh->m_uiNumIndices;
    }
    // Cutting at tile lines only adds triangles.
    for (int nPart = 0; nPart < 3; ++nPart)
        EXPECT_GE(auIndices[nPart], level.m_aSkins[std::size_t(nPart)].m_uiNumIndices) << nPart;
}

TEST(CKnotNodeTree, HandlesSitOnTheKnotAndToleratePartLists)
{
    SKnotTree tree;
    ASSERT_NE(tree.pKnots, nullptr);
    ASSERT_TRUE(tree.Compute());
    CKnotNode& knot = *KnotTreeNodes(tree.pKnots).at(0);
    // Without handles of its own (index -1) the knot writes none.
    SManipulatorHandleList handles;
    handles.m_aHandles.resize(2);
    knot.SetManipulators(handles);
    EXPECT_EQ(handles.m_aHandles[0].m_pNode, nullptr);

    handles.Clear();
    // Two places are already taken when the knot adds its handles, so its own start at index 2 and
    // the total is 2 + 7 = 9.
    handles.m_aHandles.resize(2);
    knot.CreateManipulators(handles);
    ASSERT_EQ(handles.GetCount(), 9);
    const char* const aszLabels[] = {"Outer size", "Outer rotation", "Outer offset", "Inner size %",
                                     "Core size %", "Position", "Rotation"};
    for (int i = 0; i < 7; ++i)
    {
        const SManipulatorHandle& handle = handles.m_aHandles[std::size_t(2 + i)];
        EXPECT_EQ(handle.m_strName.toStdString(), aszLabels[i]);
        EXPECT_EQ(handle.m_pNode, &knot);
        EXPECT_EQ(handle.m_vecPosition, knot.GetTopPoint());
        EXPECT_FLOAT_EQ(handle.m_fWidth, 0.015f);
    }
    EXPECT_FLOAT_EQ(handles.m_aHandles[2].m_afArcRadii[0], knot.GetHandleRadius());
    EXPECT_NEAR(handles.m_aHandles[2].m_afArcAngles[1], 0.27925268f, 1e-6f);
    EXPECT_EQ(handles.m_aHandles[7].m_nKind, SManipulatorHandle::knKindForceMarker);

    // A list cut short is filled to its end.
    handles.m_aHandles.resize(5);
    // Five places leave room for the first three of the knot's seven handles, at 2, 3 and 4; the
    // rest must be skipped rather than written past the end. UpdateManipulators takes no list, so
    // it works on the one passed to CreateManipulators.
    knot.UpdateManipulators();
    EXPECT_EQ(handles.m_aHandles[4].m_strName.toStdString(), "Outer offset");
}

TEST(CKnotNodeTree, KnotsOnAnUngrownTrunkStayEmpty)
{
    SKnotTree tree;
    ASSERT_NE(tree.pKnots, nullptr);
    STimelineData data = tree.Model().GetTimelineData();
    // The data is a copy: the changes reach the model through SetTimelineData, which must come
    // before Compute for the knots to be built at frame 0.
    data.m_bGrowth = true;
    data.m_fBranchRateGUI = 1.0f;
    data.m_fGrowthFrame = 0.0f;
    tree.Model().SetTimelineData(data);
    ASSERT_TRUE(tree.Compute());
    const std::vector<CKnotNode*> apKnots = KnotTreeNodes(tree.pKnots);
    ASSERT_EQ(apKnots.size(), 1u);
    // The knot rides the trunk's growth: nothing of it shows before the trunk has grown.
    const SKnotGrowthState* pGrowth = apKnots[0]->GetGrowthState();
    ASSERT_NE(pGrowth, nullptr);
    EXPECT_EQ(pGrowth->m_fGrowthScale, 0.0f);
    for (const SSkinMesh& skin : apKnots[0]->GetLevel(0)->m_aSkins)
        EXPECT_EQ(skin.m_uiNumVertices, 0u);
}
