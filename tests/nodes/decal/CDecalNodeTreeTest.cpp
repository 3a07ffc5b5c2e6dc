/*
 * Builds small trees with decals placed on a trunk and checks the finished geometry, anchors,
 * seasonal state, clusters, export and growth through the public calls of the nodes. The tests
 * share a pattern: make an STree, set properties on its surface generator, call Compute, then
 * fetch the decal nodes and read their level 0 mesh. Properties have to be set before Compute,
 * because the nodes and meshes read afterwards are its result. DecalTreeSurfaceDistance measures a
 * point against the trunk, and DecalTreePositions flattens a generator's decals into a list of
 * floats so that two builds can be compared as a whole.
 */
#include "nodes/decal/CDecalNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelBezierSpline.h"
#include "mesh/CRayCast.h"
#include "mesh/SRayHit.h"
#include "model/SGenerationMessageQueue.h"
#include "model/STimelineData.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/SLeafCluster.h"
#include "tests/support/RecordingExportSink.h"
#include "tests/support/SurfaceMeshTree.h"
#include "tests/support/ThreadCountRuns.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace
{
using namespace SurfaceMeshTree;

// Distance from a point to the trunk's skin.
float DecalTreeSurfaceDistance(CNode& trunk, const SVector3& vecPoint)
{
    // The query fills all three outputs, but just the closest point is used; the length is worked
    // out again from it.
    SVector3 vecClosest;
    float fDistance = -1.0f;
    int nTriangle = -1;
    // A failed query gives -1, which no length can equal, so a caller expecting a distance near 0
    // fails instead of passing by accident.
    if (!trunk.GetClosestSurfacePoint(vecPoint, vecClosest, fDistance, nTriangle))
        return -1.0f;
    return (vecClosest - vecPoint).Length();
}

// Level 0 vertex positions of a generator's decals as x, y, z triples, in node order and then
// vertex order. Equal lists therefore mean the same decals in the same order with identical
// floats. A decal without vertices adds nothing, so callers check for an empty list where that
// matters.
std::vector<float> DecalTreePositions(const CGenerator* pGenerator)
{
    std::vector<float> afPositions;
    for (const CDecalNode* pNode : Nodes<CDecalNode>(pGenerator))
    {
        const SSkinMesh& mesh = pNode->GetLodRecord(0)->m_mesh;
        for (std::uint32_t i = 0; i < mesh.m_uiNumVertices; ++i)
            afPositions.insert(afPositions.end(), {mesh.m_pVertices[i].m_vecPosition.x,
                                                   mesh.m_pVertices[i].m_vecPosition.y,
                                                   mesh.m_pVertices[i].m_vecPosition.z});
    }
    return afPositions;
}
} // namespace

TEST(CDecalNodeTree, ProjectsOntoTheTrunkByOffsetFailuresAndLevel)
{
    // One row of settings with the vertex count each of the four decals must end up with.
    struct SCase
    {
        const char* m_szName;
        float m_fOffset;
        int m_nFailures;
        float m_fStretchLimit;
        int m_nLodOffset;
        int m_nMesh;
        std::uint32_t m_uVertices; // per decal; 0: discarded
    };
    const SCase aCases[] = {
        {"default offset", 0.1f, CDecalNode::knFailuresKeep, 1.0f, 0, knCutout, 25},
        {"offset 1", 1.0f, CDecalNode::knFailuresKeep, 1.0f, 0, knCutout, 25},
        {"coarser level", 1.0f, CDecalNode::knFailuresKeep, 1.0f, 1, knCutout, 9},
        // A flat patch on a round trunk spreads its projection distances: no stretch passes.
        {"stretch kept", 0.1f, CDecalNode::knFailuresKeep, 0.0f, 0, knCutout, 25},
        {"stretch discarded", 0.1f, CDecalNode::knFailuresDiscard, 0.0f, 0, knCutout, 0},
        // A mesh the library lacks: the installed grid of 9 x 9 vertices stands in.
        {"grid", 0.1f, CDecalNode::knFailuresKeep, 1.0f, 0, 99, 81},
    };
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        // A new tree for each row, so that no setting carries over from the row before.
        STree tree(QStringLiteral("Decal"));
        ASSERT_NE(tree.pSurface, nullptr);
        SetValue(tree.pSurface, u"Decal:Offset", test.m_fOffset);
        SetValue(tree.pSurface, u"Decal:Failures", float(test.m_nFailures));
        SetValue(tree.pSurface, u"Decal:Failures:Stretch limit", test.m_fStretchLimit);
        SetValue(tree.pSurface, u"Mesh:Mesh LOD offset", float(test.m_nLodOffset));
        SetRow(tree.pSurface, knPatchMaterial, test.m_nMesh);
        ASSERT_TRUE(tree.Compute());
        // The nodes exist once Compute has run, so the trunk node and the decals are fetched after
        // it.
        CNode* pTrunk = tree.pTrunk->GetNodes().at(0);
        const std::vector<CDecalNode*> apDecals = Nodes<CDecalNode>(tree.pSurface);
        ASSERT_EQ(apDecals.size(), 4u);
        for (const CDecalNode* pDecal : apDecals)
        {
            const SSkinMesh& mesh = pDecal->GetLodRecord(0)->m_mesh;
            // Fatal on purpose: the checks below read vertices, and a wrong count would make them
            // meaningless.
            ASSERT_EQ(mesh.m_uiNumVertices, test.m_uVertices);
            EXPECT_EQ(pDecal->HasValidPosition(), test.m_uVertices > 0);
            if (test.m_uVertices == 0)
                continue;
            // The cutout row resolves to the patch mesh, while the missing mesh keeps its
            // requested id of 99 even though the grid supplies the vertices.
            EXPECT_EQ(pDecal->GetMeshId(), test.m_nMesh == knCutout ? knPatchMesh : test.m_nMesh);
            EXPECT_FLOAT_EQ(pDecal->GetScale(), 0.1f);
            // Every vertex lies on the trunk, lifted outward by offset x scale x 0.1.
            const float fLift = test.m_fOffset * 0.1f * 0.1f;
            // Row 1 of the saved start frame is the decal's outward axis. At scale 0.1 an offset
            // of 0.1 lifts by 0.001 and an offset of 1 by 0.01. Both exceed the 2e-4 tolerance
            // below, so a missing lift would show as a distance that is too large.
            const SVector3 vecOut = pDecal->GetSavedStartFrame().GetRow(1);
            for (std::uint32_t i = 0; i < mesh.m_uiNumVertices; ++i)
            {
                const SVector3& p = mesh.m_pVertices[i].m_vecPosition;
                EXPECT_NEAR(DecalTreeSurfaceDistance(*pTrunk, p - vecOut * fLift), 0.0f, 2e-4f);
                // The normals may lean away from the axis because the patch follows a round trunk;
                // above 0.5 means less than 60 degrees for unit vectors.
                EXPECT_GT(mesh.m_pVertices[i].m_vecNormal.Dot(vecOut), 0.5f);
                EXPECT_FLOAT_EQ(mesh.m_pVertices[i].m_afLodData[3], 1.0f);
            }
        }
    }
}

TEST(CDecalNodeTree, RayCasterHitWeightsBlendTheCornersItHit)
{
    // A known triangle: the weights must give back the hit point from the corners.
    STree tree(QStringLiteral("Decal"), 1);
    SSkinMesh triangle;
    std::vector<SMeshVertex> aVertices(3);
    aVertices[0].m_vecPosition = SVector3(0.0f, 0.0f, 0.0f);
    aVertices[1].m_vecPosition = SVector3(4.0f, 0.0f, 0.0f);
    aVertices[2].m_vecPosition = SVector3(0.0f, 2.0f, 0.0f);
    triangle.AppendVertices(aVertices, {0, 1, 2});
    CRayCast caster;
    caster.Build(&triangle, CRayCast::knClosestPoint);
    SRayHit hit;
    // The ray starts one unit above the triangle's plane and points straight down, so it meets it
    // at (1, 0.5, 0), well inside the length of 10.
    ASSERT_TRUE(caster.Intersect(SVector3(1.0f, 0.5f, 1.0f), SVector3(0.0f, 0.0f, -1.0f), hit, 10.0f));
    // For this hit the weights are 0.5, 0.25 and 0.25: x is 4 * 0.25 = 1 and y is 2 * 0.25 = 0.5,
    // with the rest on the corner at the origin.
    const std::array<float, 3> afWeights = CSurfaceMeshNode::HitWeights(hit.m_fU, hit.m_fV);
    const SVector3 vecBlend = aVertices[0].m_vecPosition * afWeights[0] + aVertices[1].m_vecPosition * afWeights[1] +
                              aVertices[2].m_vecPosition * afWeights[2];
    EXPECT_NEAR(vecBlend.x, 1.0f, 1e-5f);
    EXPECT_NEAR(vecBlend.y, 0.5f, 1e-5f);
    EXPECT_NEAR(afWeights[1], 0.25f, 1e-5f);
    caster.Release();
}

TEST(CDecalNodeTree, OrientsFlatMeshesAndHandsAnchorsToChildren)
{
    STree tree(QStringLiteral("Decal"), 2);
    ASSERT_NE(tree.pSurface, nullptr);
    // The twigs hang on the decal generator, so the decals act as parents and their anchors decide
    // where the twigs start.
    CGenerator* pTwigs =
        AddTestGenerator(tree.Model(), SGeneratorSetup(QStringLiteral("Branch"), tree.pSurface, 3, 40).Named("Twigs"));
    ASSERT_NE(pTwigs, nullptr);
    pTwigs->SetLevel(tree.pSurface->GetLevel() + 1);
    // Five is deliberately not the outcome: two decals with two anchors each give 4 twigs.
    SetValue(pTwigs, u"Generation:Absolute:Number", 5.0f);
    ASSERT_TRUE(tree.Compute());
    const std::vector<CDecalNode*> apDecals = Nodes<CDecalNode>(tree.pSurface);
    ASSERT_EQ(apDecals.size(), 2u);
    // The patch lies in the XZ plane: only spun about the outward axis, never tipped.
    for (CDecalNode* pDecal : apDecals)
        EXPECT_NEAR(pDecal->GetStartFrame().GetRow(1).Dot(pDecal->GetSavedStartFrame().GetRow(1)), 1.0f, 1e-5f);
    // One twig per anchor of each decal, whatever number the generator asks for.
    EXPECT_EQ(pTwigs->GetNodes().size(), 4u);
    CDecalNode& decal = *apDecals[0];
    SVector3 vecPosition;
    SMatrix3x3 matFrame;
    SMatrix3x3 matCopy;
    // Both outputs start at -1, a value the checks reject, so they prove that the call wrote them.
    float fValue = -1.0f;
    float fRadius = -1.0f;
    ASSERT_TRUE(decal.GetAttachmentFrame(0.5f, 0.0f, 1, vecPosition, matFrame, matCopy, fValue, fRadius, nullptr, 0,
                                         nullptr, false));
    EXPECT_GT(fValue, 0.0f);
    EXPECT_FLOAT_EQ(fRadius, 1.0f);
    // An anchor index past the list, and an anchor whose triangle lies past the mesh, give no frame.
    EXPECT_FALSE(decal.GetAttachmentFrame(0.5f, 0.0f, 2, vecPosition, matFrame, matCopy, fValue, fRadius, nullptr, 0,
                                          nullptr, false));
    // The mesh is changed without a new Compute, and the next call already fails: anchors are read
    // from the asset at the time of the query.
    tree.Model().GetAssets()->GetMesh(knPatchMesh)->m_vLods[0].Anchors[1].FirstIndex = 1 << 20;
    EXPECT_FALSE(decal.GetAttachmentFrame(0.5f, 0.0f, 1, vecPosition, matFrame, matCopy, fValue, fRadius, nullptr, 0,
                                          nullptr, false));
    // A level with frame anchors uses only those; they hand on the path distance and weight too.
    SMeshInstance instance;
    // Index 6 starts the third triangle of the index list, and the components of the point add up
    // to 1, as weights of three corners do.
    instance.m_nFirstIndex = 6;
    instance.m_vPoint = SVector3(0.2f, 0.3f, 0.5f);
    instance.m_vTriangleNormal = SVector3(0.0f, -1.0f, 0.0f);
    instance.m_vTriangleDirection = SVector3(-1.0f, 0.0f, 0.0f);
    tree.Model().GetAssets()->GetMesh(knPatchMesh)->m_vLods[0].m_vInstances.push_back(instance);
    // Reset, so that results left from the earlier successful call cannot satisfy the checks
    // below.
    fValue = -1.0f;
    fRadius = -1.0f;
    ASSERT_TRUE(decal.GetAttachmentFrame(0.5f, 0.0f, 0, vecPosition, matFrame, matCopy, fValue, fRadius, nullptr, 0,
                                         nullptr, false));
    // The value handed on is the straight distance from the decal's start to the anchor, plus the
    // distance offset the decal itself carries.
    EXPECT_NEAR(fValue, (vecPosition - decal.GetStartPosition()).Length() + decal.GetDistanceOffset(), 1e-5f);
    EXPECT_FLOAT_EQ(fRadius, 1.0f);
    EXPECT_NEAR(matFrame.GetRow(0).Length(), 1.0f, 1e-5f);
    // The level still has two plain anchors, so index 1 would be found if they counted; with a
    // single frame anchor only index 0 is valid.
    EXPECT_FALSE(decal.GetAttachmentFrame(0.5f, 0.0f, 1, vecPosition, matFrame, matCopy, fValue, fRadius, nullptr, 0,
                                          nullptr, false));

    // Anchor -1 is the trunk's own answer.
    SVector3 vecParent;
    SMatrix3x3 matParent;
    CNode* pTrunk = tree.pTrunk->GetNodes().at(0);
    // Both calls get the same position arguments, and the results must be equal exactly, since the
    // decal passes the question on to its parent.
    ASSERT_TRUE(pTrunk->GetAttachmentFrame(0.4f, 0.2f, -1, vecParent, matParent, matCopy, fValue, fRadius, nullptr,
                                           0, nullptr, false));
    ASSERT_TRUE(decal.GetAttachmentFrame(0.4f, 0.2f, -1, vecPosition, matFrame, matCopy, fValue, fRadius, nullptr, 0,
                                         nullptr, false));
    EXPECT_EQ(vecPosition, vecParent);
}

TEST(CDecalNodeTree, KnockedOutAndScaledMeshesBuildSafely)
{
    for (const bool bKnockedOut : {true, false})
    {
        SCOPED_TRACE(bKnockedOut);
        STree tree(QStringLiteral("Decal"), 2);
        ASSERT_NE(tree.pSurface, nullptr);
        // A mesh of two levels with a scale factor of its own; a resolution curve at 0 knocks it out.
        SMeshInfo* pPatch = tree.Model().GetAssets()->GetMesh(knPatchMesh);
        // The asset is altered before Compute, so the first build already sees both levels and the
        // factor.
        pPatch->m_vLods.resize(2);
        pPatch->Scale = 2.0f;
        auto* pResolution = static_cast<CSplineProperty*>(tree.pSurface->FindProperty(u"Mesh:Resolution"));
        // The cast keeps a null pointer null, so this catches a property name that is not found.
        ASSERT_NE(pResolution, nullptr);
        // The profile curve has to exist before its preset can be set on the next line.
        pResolution->EnsureProfileCurve();
        pResolution->GetProfileCurve()->SetPreset(bKnockedOut ? 5 : 1);
        tree.Model().SetResolution(1.0f);
        ASSERT_TRUE(tree.Compute());
        const std::vector<CDecalNode*> apDecals = Nodes<CDecalNode>(tree.pSurface);
        ASSERT_EQ(apDecals.size(), 2u);
        if (bKnockedOut)
        {
            for (CDecalNode* pDecal : apDecals)
            {
                EXPECT_FALSE(pDecal->HasValidPosition());
                EXPECT_EQ(pDecal->GetLodRecord(0)->m_mesh.m_uiNumVertices, 0u);
            }
            // A knocked out decal has no mesh to rebuild or compare, so the rest is for the other
            // run.
            continue;
        }
        // The mesh's factor is applied once, on every level and every rebuild.
        CDecalNode& decal = *apDecals[0];
        // The decal's own 0.1 times the mesh's 2 gives 0.2; a factor applied again on a rebuild
        // would give 0.4.
        EXPECT_FLOAT_EQ(decal.GetScale(), 0.2f);
        // Makes room for levels 1 and 2 before they are built and read.
        decal.SetLodCount(3);
        decal.BuildLodLevel(1, 0.0f, false);
        decal.BuildLodLevel(2, 0.0f, false);
        EXPECT_FLOAT_EQ(decal.GetScale(), 0.2f);
        const SSkinMesh& lod0 = decal.GetLodRecord(0)->m_mesh;
        const SSkinMesh& lod2 = decal.GetLodRecord(2)->m_mesh;
        // Equal counts come first because the loop indexes both meshes with one counter.
        ASSERT_EQ(lod0.m_uiNumVertices, lod2.m_uiNumVertices);
        for (std::uint32_t i = 0; i < lod0.m_uiNumVertices; ++i)
            EXPECT_NEAR((lod0.m_pVertices[i].m_vecPosition - lod2.m_pVertices[i].m_vecPosition).Length(), 0.0f, 1e-5f);
    }
}

TEST(CDecalNodeTree, SeasonWizardAndCollisionClusters)
{
    STree tree(QStringLiteral("Decal"), 2);
    ASSERT_NE(tree.pSurface, nullptr);
    // A season setting with the progress and drop state it must give. The start offset is added to
    // the season and the result stops at 0: 0.1 - 0.25 = -0.15 gives 0. A progress of 0.5 is past
    // a drop time of 0.4 but not past 1.
    struct SSeason
    {
        float m_fSeason;
        float m_fStart;
        float m_fDrop;
        float m_fProgress;
        bool m_bDropped;
    };
    const SSeason aSeasons[] = {{0.5f, 0.0f, 1.0f, 0.5f, false}, {0.5f, 0.0f, 0.4f, 0.5f, true},
                                {0.1f, -0.25f, 1.0f, 0.0f, false}};
    for (const SSeason& test : aSeasons)
    {
        SetValue(tree.pSurface, u"Season:Start offset", test.m_fStart);
        SetValue(tree.pSurface, u"Season:Time scale", 1.0f);
        SetValue(tree.pSurface, u"Season:Drop time", test.m_fDrop);
        ASSERT_TRUE(tree.Compute());
        CDecalNode& decal = *Nodes<CDecalNode>(tree.pSurface).at(0);
        STimelineData timeline = tree.Model().GetTimelineData();
        // The season is set after Compute, so GetSeasonValue has to take it from the model's
        // current timeline, not from the build.
        timeline.m_fSeason = test.m_fSeason;
        tree.Model().SetTimelineData(timeline);
        bool bDropped = false;
        EXPECT_NEAR(decal.GetSeasonValue(bDropped), test.m_fProgress, 1e-6f);
        EXPECT_EQ(bDropped, test.m_bDropped);
    }

    // The growth wizard: "Reveal" grows in place, "Grow" with the parent.
    CDecalNode& decal = *Nodes<CDecalNode>(tree.pSurface).at(0);
    CNode::PropertyList aProperties = tree.pSurface->GetRecordProperties();
    for (const bool bReveal : {true, false})
    {
        // The wizard writes through the property list, and the checks read the same settings back
        // from the generator.
        decal.ApplyGrowthWizard(aProperties, bReveal, 0);
        EXPECT_EQ(tree.pSurface->FindProperty(u"Growth:Timing:Style")->GetInt(), bReveal ? 0 : 1);
        EXPECT_FLOAT_EQ(static_cast<CSplineProperty*>(tree.pSurface->FindProperty(u"Growth:Speed scale"))->GetBaseValue(),
                        0.25f);
    }

    // Collision clusters: "Nothing" without shade pruning files nothing; "Exterior" hands a negative threshold.
    struct SCollision
    {
        int m_nStyle;
        int m_nShade;
        std::size_t m_uFirst;
        std::size_t m_uSecond;
        float m_fThreshold;
    };
    tree.Model().SetShadePruning(true);
    const SCollision aCollisions[] = {{3, 0, 0, 0, 0.0f}, {3, 2, 0, 2, -0.2f}, {0, 1, 2, 0, 0.2f}};
    for (const SCollision& test : aCollisions)
    {
        SetValue(tree.pSurface, u"Collision:Style", float(test.m_nStyle));
        SetValue(tree.pSurface, u"Shade Pruning:Style", float(test.m_nShade));
        ASSERT_TRUE(tree.Compute());
        // A new map for each row, so entries do not add up from row to row.
        std::map<std::array<float, 3>, SLeafCluster> clusters;
        for (CNode* pNode : tree.pSurface->GetNodes())
            pNode->AddToLeafCluster(clusters, false);
        std::size_t uFirst = 0;
        std::size_t uSecond = 0;
        for (const auto& [key, cluster] : clusters)
        {
            uFirst += cluster.m_aFirstEntries.size();
            uSecond += cluster.m_aSecondEntries.size();
            for (const SLeafClusterMember& member : cluster.m_aFirstEntries)
                EXPECT_FLOAT_EQ(member.m_fShadeThreshold, test.m_fThreshold);
            for (const SLeafClusterMember& member : cluster.m_aSecondEntries)
                EXPECT_FLOAT_EQ(member.m_fShadeThreshold, test.m_fThreshold);
        }
        EXPECT_EQ(uFirst, test.m_uFirst);
        EXPECT_EQ(uSecond, test.m_uSecond);
        // Both decals sit on one trunk: one cluster.
        EXPECT_LE(clusters.size(), 1u);
    }
}

TEST(CDecalNodeTree, ExportsDocumentsUndoesAndMatchesOnEightThreads)
{
    // Expects rather than asserts, because a fatal assertion returns without a value and would not
    // compile in a lambda that returns one.
    const auto build = [] {
        STree tree(QStringLiteral("Decal"), 12);
        EXPECT_TRUE(tree.Compute());
        return DecalTreePositions(tree.pSurface);
    };
    const auto [afOne, afEight] = BuildOnOneAndEightThreads(build);
    // Two empty lists would compare equal, so the comparison below needs this check first.
    ASSERT_FALSE(afOne.empty());
    EXPECT_EQ(afOne, afEight);

    STree tree(QStringLiteral("Decal"), 3);
    ASSERT_TRUE(tree.Compute());
    CRecordingExportSink sink;
    tree.Model().PrepareForExport(sink);
    int nDecalBatches = 0;
    for (const SGeometryBatch& batch : sink.m_aBatches)
    {
        // The export holds batches of other generators too; only those of the decals are counted.
        if (batch.m_pGenerator != tree.pSurface)
            continue;
        ++nDecalBatches;
        EXPECT_EQ(batch.m_eGeometryType, SGeometryBatch::Branches);
        EXPECT_EQ(batch.m_nMaterialId, knPatchMaterial);
        // Sixteen squares of two triangles each, 96 indices in all. With three batches for three
        // decals, each decal keeps a batch of its own.
        EXPECT_EQ(batch.m_pMesh->m_uiNumIndices, 16u * 6u);
    }
    EXPECT_EQ(nDecalBatches, 3);

    // A document round trip places and builds the decals again, alike.
    const std::vector<float> afBefore = DecalTreePositions(tree.pSurface);
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("decals.avp"));
    ASSERT_TRUE(tree.document.SaveModel(strPath, nullptr));
    STree loaded{QString()};
    ASSERT_TRUE(loaded.document.LoadModel(strPath, false));
    ASSERT_TRUE(loaded.Compute());
    // The loaded document has generators of its own, so the decal generator is found by name
    // instead of by the first tree's pointer.
    CGenerator* pLoaded = nullptr;
    for (CGenerator* pGenerator : loaded.Model().GetGenerators())
        if (pGenerator->GetName() == QStringLiteral("OnTrunk"))
            pLoaded = pGenerator;
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(DecalTreePositions(pLoaded), afBefore);

    // An undone change of the offset gives the decals back as they were.
    loaded.document.AddUndo(pLoaded, QStringLiteral("property change"), false);
    SetValue(pLoaded, u"Decal:Offset", 2.0f);
    loaded.document.FinalizeUndoStep();
    ASSERT_TRUE(loaded.Compute());
    // Shows that the new offset really moves the decals; otherwise the comparison after the undo
    // would prove nothing.
    EXPECT_NE(DecalTreePositions(pLoaded), afBefore);
    ASSERT_TRUE(loaded.document.ApplyUndoStep(loaded.document.GetUndoSteps(), &loaded.document.GetRedoSteps()));
    // The pointer from before the undo is dropped and looked up again, and clearing it first lets
    // the assertion notice a failed search.
    pLoaded = nullptr;
    for (CGenerator* pGenerator : loaded.Model().GetGenerators())
        if (pGenerator->GetName() == QStringLiteral("OnTrunk"))
            pLoaded = pGenerator;
    ASSERT_NE(pLoaded, nullptr);
    // The undo brings back settings; the geometry has to be computed from them again.
    ASSERT_TRUE(loaded.Compute());
    EXPECT_EQ(DecalTreePositions(pLoaded), afBefore);
}

TEST(CDecalNodeTree, GrowsInPlaceOnTheTimeline)
{
    struct SCase
    {
        std::uint32_t m_uFrame;
        bool m_bShown;
    };
    const SCase aCases[] = {{0, false}, {300, true}};
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_uFrame);
        STree tree(QStringLiteral("Decal"), 2);
        ASSERT_NE(tree.pSurface, nullptr);
        STimelineData timeline = tree.Model().GetTimelineData();
        timeline.m_bGrowth = true;
        timeline.m_uiCurrentFrame = test.m_uFrame;
        // The timeline is a copy until it is set back, and that has to happen before Compute,
        // which builds for the current frame.
        tree.Model().SetTimelineData(timeline);
        ASSERT_TRUE(tree.Compute());
        for (CDecalNode* pDecal : Nodes<CDecalNode>(tree.pSurface))
        {
            ASSERT_NE(pDecal->GetGrowthPlacement(), nullptr);
            // The full scale is 0.1 at frame 0 as well, although the decal is hidden then: it
            // records the grown size, not the current one.
            EXPECT_FLOAT_EQ(pDecal->GetGrowthPlacement()->m_fFullScale, 0.1f);
            EXPECT_EQ(pDecal->IsGrowthHidden(), !test.m_bShown);
            // A hidden decal must have an empty level 0 mesh, not just a flag.
            EXPECT_EQ(pDecal->GetLodRecord(0)->m_mesh.m_uiNumVertices > 0, test.m_bShown);
        }
    }
}
