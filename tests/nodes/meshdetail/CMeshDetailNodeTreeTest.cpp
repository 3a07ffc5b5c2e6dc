/*
 * Builds small test trees whose details are domes, computes them and compares the resulting
 * vertices, alpha values, warnings and export batches with worked-out expectations. SDetailTree
 * sets the attach and blend values before Compute runs, and the tests then read the geometry from
 * each node's LOD record 0. DetailTreePositions flattens that geometry so that two runs can be
 * compared float for float. Expected positions come from the node's own frame and scale or from
 * rays cast at the trunk. Settings changed after a Compute need another Compute, with Invalidate
 * first for vertex edits.
 */
#include "nodes/meshdetail/CMeshDetailNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SRayHit.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/SNodeVertexEdits.h"
#include "tests/support/RecordingExportSink.h"
#include "tests/support/SurfaceMeshTree.h"
#include "tests/support/ThreadCountRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using namespace SurfaceMeshTree;

// This comes to 49 vertices. The tests rely on their order: indexes 0 to 11 are the rim, and the
// last one, 48, is the top of the dome.
constexpr std::uint32_t knDetailDomeVertices = 12 * 4 + 1;

// A trunk with dome details, at a tenth of their size, with the given attach and blend settings.
struct SDetailTree : STree
{
    // The default count of 3 is what the attach test expects when it asserts three detail nodes.
    // Compute is left to the caller, so a test can change further values first.
    SDetailTree(int nStyle, int nBlend, int nEdges, float fOffset, int nCount = 3)
        : STree(QStringLiteral("MeshDetail"), nCount)
    {
        // A constructor cannot use the ASSERT macros, so a missing generator leaves pSurface null
        // and the calling test has to check it.
        if (pSurface == nullptr)
            return;
        SetRow(pSurface, knDomeMaterial, knCutout);
        SetValue(pSurface, u"Mesh:Scale:Absolute", 1.0f);
        SetValue(pSurface, u"Placement:Attach:Style", float(nStyle));
        SetValue(pSurface, u"Blend:Vertex:Style", float(nBlend));
        SetValue(pSurface, u"Blend:Vertex:Distance", 0.2f);
        SetValue(pSurface, u"Placement:Attach:Edges source", float(nEdges));
        SetValue(pSurface, u"Placement:Attach:Offset", fOffset);
    }
};

// Gives four floats per vertex: x, y, z and the alpha held in m_afLodData[3]. Three domes of 49
// vertices make 3 * 49 * 4 = 588 floats. Since alpha is included, comparing two results also
// catches a change in blending. With bStrips the blend strips are read instead of the dome meshes.
std::vector<float> DetailTreePositions(const CGenerator* pGenerator, bool bStrips)
{
    std::vector<float> afPositions;
    for (const CMeshDetailNode* pNode : Nodes<CMeshDetailNode>(pGenerator))
    {
        const CSurfaceMeshNode::SLodGeometry& record = *pNode->GetLodRecord(0);
        const SSkinMesh& mesh = bStrips ? record.m_strip : record.m_mesh;
        for (std::uint32_t i = 0; i < mesh.m_uiNumVertices; ++i)
            afPositions.insert(afPositions.end(), {mesh.m_pVertices[i].m_vecPosition.x,
                                                   mesh.m_pVertices[i].m_vecPosition.y,
                                                   mesh.m_pVertices[i].m_vecPosition.z,
                                                   mesh.m_pVertices[i].m_afLodData[3]});
    }
    return afPositions;
}
} // namespace

// Runs one tree per table row and checks each detail by the rule of its attach style. The order of
// rows matters: "left in place" fills afInPlace, which "no edges" compares against later.
TEST(CMeshDetailNodeTree, AttachStylesSinkBlendAndWrap)
{
    using MD = CMeshDetailNode;
    struct SCase
    {
        const char* m_szName;
        int m_nStyle;
        int m_nBlend;
        int m_nEdges;
        float m_fOffset;
        // Compared with GetBlendedAlpha, and also decides whether the lowest vertex alpha must
        // fall below one half.
        std::int32_t m_nBlendedAlpha;
        bool m_bStrips;
    };
    const SCase aCases[] = {
        {"left in place", MD::ATTACH_NONE, MD::BLEND_NONE, 0, 0.0f, 0, false},
        {"raised in place", MD::ATTACH_NONE, MD::BLEND_NONE, 0, 0.5f, 0, false},
        {"sunk by its open rim", MD::ATTACH_SINK_DISCARD, MD::BLEND_NONE, 0, 0.0f, 0, false},
        {"sunk by its green rim, alpha", MD::ATTACH_SINK_KEEP, MD::BLEND_VERTEX_ALPHA, 2, 0.0f, 1, false},
        {"sunk with strips", MD::ATTACH_SINK_DISCARD, MD::BLEND_VERTEX_ALPHA_STRIPS, 0, 0.0f, 1, true},
        // No blue vertex: no sink depth, a zero sink vector that is never cast.
        {"no edges", MD::ATTACH_SINK_DISCARD, MD::BLEND_NONE, 3, 0.0f, 0, false},
        {"wrapped", MD::ATTACH_WRAP, MD::BLEND_NONE, 0, 0.0f, 0, false},
    };
    // Lives outside the loop because it carries the positions of the first case over to the "no
    // edges" case.
    std::vector<float> afInPlace;
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        SDetailTree tree(test.m_nStyle, test.m_nBlend, test.m_nEdges, test.m_fOffset);
        ASSERT_NE(tree.pSurface, nullptr);
        ASSERT_TRUE(tree.Compute());
        CNode* pTrunk = tree.pTrunk->GetNodes().at(0);
        const std::vector<CMeshDetailNode*> apDetails = Nodes<CMeshDetailNode>(tree.pSurface);
        ASSERT_EQ(apDetails.size(), 3u);
        for (const CMeshDetailNode* pDetail : apDetails)
        {
            ASSERT_TRUE(pDetail->HasValidPosition());
            const CSurfaceMeshNode::SLodGeometry& record = *pDetail->GetLodRecord(0);
            const SSkinMesh& mesh = record.m_mesh;
            ASSERT_EQ(mesh.m_uiNumVertices, knDetailDomeVertices);
            EXPECT_EQ(pDetail->GetBlendedAlpha(), test.m_nBlendedAlpha);
            // Strips must be present in the strips case and absent in every other one, including
            // the case that blends by alpha alone.
            EXPECT_EQ(record.m_strip.m_uiNumIndices > 0, test.m_bStrips);
            const SVector3 vecUp = pDetail->GetMeshFrame().GetRow(1);
            const float s = pDetail->GetScale();
            // Edge source 3 finds nothing to sink by, so such a detail must stand exactly like an
            // unattached one. With offset 0 the top is 0.5 * s above the start; with offset 0.5 it
            // is 1.0 * s.
            if (test.m_nStyle == MD::ATTACH_NONE || test.m_nEdges == 3)
            {
                // The dome's top stands half its size (plus the offset) above the placed start.
                const SVector3 vecTop = mesh.m_pVertices[knDetailDomeVertices - 1].m_vecPosition;
                EXPECT_NEAR((vecTop - pDetail->GetStartPosition()).Dot(vecUp), s * (0.5f + test.m_fOffset), 1e-4f);
            }
            if (test.m_nStyle == MD::ATTACH_SINK_DISCARD || test.m_nStyle == MD::ATTACH_SINK_KEEP)
            {
                // An unsunk dome has its rim where it was placed, so the hidden-rim and alpha
                // checks below do not apply.
                if (test.m_nEdges == 3)
                    continue;
                // Every rim vertex is hidden: a ray from it outward meets the trunk's skin, or the
                // vertex that set the depth lies on the skin.
                for (std::uint32_t i = 0; i < 12; ++i)
                {
                    const SVector3& v = mesh.m_pVertices[i].m_vecPosition;
                    SRayHit hit;
                    const bool bInside = pTrunk->CastRay(v, vecUp, hit);
                    // The ray starts a thousandth of the scale above the vertex and looks back
                    // down, so a vertex lying on the skin still gives a hit. The hit must be
                    // within two thousandths, and it is read only once the cast has succeeded.
                    const bool bOnSkin = pTrunk->CastRay(v + vecUp * (1e-3f * s), -vecUp, hit) &&
                                         (hit.m_vPoint - v).Length() < 2e-3f * s;
                    EXPECT_TRUE(bInside || bOnSkin) << i;
                }
                // Both start values lie outside the range 0 to 1, so the first vertex replaces
                // them.
                float fMinAlpha = 2.0f;
                float fMaxAlpha = -1.0f;
                for (std::uint32_t i = 0; i < mesh.m_uiNumVertices; ++i)
                {
                    fMinAlpha = std::min(fMinAlpha, mesh.m_pVertices[i].m_afLodData[3]);
                    fMaxAlpha = std::max(fMaxAlpha, mesh.m_pVertices[i].m_afLodData[3]);
                }
                // Hidden vertices fade out, exposed ones far from the skin stay opaque.
                EXPECT_EQ(fMinAlpha < 0.5f, test.m_nBlendedAlpha == 1);
                // At least one vertex must keep full alpha, so a blend that fades the whole dome
                // fails here.
                EXPECT_FLOAT_EQ(fMaxAlpha, 1.0f);
                // Runs zero times when the case has no strip vertices.
                for (std::uint32_t i = 0; i < record.m_strip.m_uiNumVertices; ++i)
                    EXPECT_FLOAT_EQ(record.m_strip.m_pVertices[i].m_afLodData[3], 1.0f);
            }
            if (test.m_nStyle == MD::ATTACH_WRAP)
            {
                // The top, on the line from the spine through the start, lies half the dome's size
                // out from the skin along that line.
                const SVector3 vecTop = mesh.m_pVertices[knDetailDomeVertices - 1].m_vecPosition;
                // Row 1 of the saved start frame serves as the outward direction; casting against
                // it from the top leads back to the trunk's skin.
                const SVector3 vecOut = pDetail->GetSavedStartFrame().GetRow(1);
                SRayHit hit;
                ASSERT_TRUE(pTrunk->CastRay(vecTop, -vecOut, hit));
                EXPECT_NEAR((hit.m_vPoint - vecTop).Length(), 0.5f * s, 1e-3f * s);
            }
        }
        // Only the first row passes: "raised in place" has an offset of 0.5, and "no edges" has a
        // sinking style, so neither overwrites the reference.
        if (test.m_nStyle == MD::ATTACH_NONE && test.m_fOffset == 0.0f)
            afInPlace = DetailTreePositions(tree.pSurface, false);
        if (test.m_nEdges == 3)
        {
            // Compared exactly, without a tolerance: a zero sink must leave each position and
            // alpha as it was.
            EXPECT_EQ(DetailTreePositions(tree.pSurface, false), afInPlace);
        }
    }
}

// The tree is put together by hand because the details hang on the root instead of a trunk.
// Wrapping then finds nothing to wrap onto, which must cost a warning but neither the node nor its
// mesh.
TEST(CMeshDetailNodeTree, WrapWithoutSurfaceKeepsTheMeshAndWarns)
{
    // Details on the tree's root: there is no skin to find below them.
    STree tree{QString()};
    AddMeshes(*tree.Model().GetAssets());
    CGenerator* pRoot = tree.Model().GetTreeGenerator();
    tree.pSurface = AddTestGenerator(tree.Model(), SGeneratorSetup(QStringLiteral("MeshDetail"), pRoot, 3, 30));
    ASSERT_NE(tree.pSurface, nullptr);
    // The level is set by hand to one below the parent's.
    tree.pSurface->SetLevel(pRoot->GetLevel() + 1);
    FixAllSeeds(tree.pSurface, 30);
    SetValue(tree.pSurface, u"Generation:Absolute:Number", 1.0f);
    SetRow(tree.pSurface, knDomeMaterial, knCutout);
    SetValue(tree.pSurface, u"Placement:Attach:Style", float(CMeshDetailNode::ATTACH_WRAP));
    ASSERT_TRUE(tree.Compute());
    const std::vector<CMeshDetailNode*> apDetails = Nodes<CMeshDetailNode>(tree.pSurface);
    ASSERT_FALSE(apDetails.empty());
    // The full vertex count shows that the failed wrap did not drop or cut the mesh.
    EXPECT_EQ(apDetails[0]->GetLodRecord(0)->m_mesh.m_uiNumVertices, knDetailDomeVertices);
    EXPECT_NE(tree.app.m_strText.find("<warning>"), std::string::npos);
}

// The weight x belongs to the first color, and the third gets what x and y leave over: with both
// at 0 the result is the third color whole. In the last row half of 0xff is 127.5, which must
// round up to 0x80, with nothing spilling into the neighboring channels.
TEST(CMeshDetailNodeTree, InterpolateColorBlendsEachChannel)
{
    struct SCase
    {
        std::uint32_t a, b, c;
        float x, y;
        std::uint32_t uExpected;
    };
    const SCase aCases[] = {
        {0x11223344u, 0x55667788u, 0x99aabbccu, 1.0f, 0.0f, 0x11223344u},
        {0x11223344u, 0x55667788u, 0x99aabbccu, 0.0f, 0.0f, 0x99aabbccu},
        {0xff000000u, 0x00000000u, 0x00000000u, 0.5f, 0.0f, 0x80000000u},
    };
    for (const SCase& test : aCases)
        EXPECT_EQ(CMeshDetailNode::InterpolateColor(test.a, test.b, test.c, test.x, test.y), test.uExpected);
}

// Checks first that the thread count does not change a single float, then that a tree with two
// details exports one batch for each.
TEST(CMeshDetailNodeTree, ExportsOneBatchAndMatchesOnEightThreads)
{
    const auto build = [] {
        SDetailTree tree(CMeshDetailNode::ATTACH_SINK_KEEP, CMeshDetailNode::BLEND_VERTEX_ALPHA_STRIPS, 0, 0.0f, 10);
        // EXPECT is needed here, since a failing ASSERT returns without a value and this lambda
        // returns a vector.
        EXPECT_TRUE(tree.Compute());
        std::vector<float> afAll = DetailTreePositions(tree.pSurface, false);
        const std::vector<float> afStrips = DetailTreePositions(tree.pSurface, true);
        afAll.insert(afAll.end(), afStrips.begin(), afStrips.end());
        return afAll;
    };
    const auto [afOne, afEight] = BuildOnOneAndEightThreads(build);
    // Two empty results would compare equal, so the comparison means something only when there are
    // vertices.
    ASSERT_FALSE(afOne.empty());
    EXPECT_EQ(afOne, afEight);

    SDetailTree tree(CMeshDetailNode::ATTACH_SINK_KEEP, CMeshDetailNode::BLEND_VERTEX_ALPHA_STRIPS, 0, 0.0f, 2);
    ASSERT_TRUE(tree.Compute());
    CRecordingExportSink sink;
    tree.Model().PrepareForExport(sink);
    int nBatches = 0;
    for (const SGeometryBatch& batch : sink.m_aBatches)
    {
        // The sink also records batches of other generators, such as the trunk; these are not
        // counted.
        if (batch.m_pGenerator != tree.pSurface)
            continue;
        ++nBatches;
        EXPECT_EQ(batch.m_eGeometryType, SGeometryBatch::Branches);
        // Exactly one dome per batch, so strip vertices have not been appended to the mesh either.
        EXPECT_EQ(batch.m_pMesh->m_uiNumVertices, knDetailDomeVertices);
    }
    // The strips are drawn, never exported.
    EXPECT_EQ(nBatches, 2);
}

TEST(CMeshDetailNodeTree, TemplatesOrdersAndToolbarsOfBothTypes)
{
    STree tree(QStringLiteral("MeshDetail"), 1);
    ASSERT_NE(tree.pSurface, nullptr);
    CNode* pDecal = tree.Model().FindNodeTemplate(QStringLiteral("Decal"));
    CNode* pDetail = tree.Model().FindNodeTemplate(QStringLiteral("MeshDetail"));
    ASSERT_NE(pDecal, nullptr);
    ASSERT_NE(pDetail, nullptr);
    // The list holds each index from 0 to 28 once, and the one for MeshDetail below holds 0 to 34
    // once. Adding, removing or renumbering a property therefore means updating these lists.
    EXPECT_EQ(pDecal->GetPropertyOrder(),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 12, 9, 26, 27, 28, 14, 18, 19, 16, 15, 17, 10, 11, 20,
                                21, 22, 23, 24, 25}));
    EXPECT_EQ(pDetail->GetPropertyOrder(),
              (std::vector<int>{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 14, 17, 18, 15, 16, 19, 11,
                                32, 33, 34, 20, 24, 25, 22, 21, 23, 12, 13, 26, 27, 28, 29, 30, 31}));
    // The post records keep their keys and show under "Post".
    EXPECT_EQ(pDecal->GetPropertyTemplates()[20].m_strKey, QStringLiteral("Collision:Style"));
    EXPECT_EQ(pDecal->GetPropertyTemplates()[20].m_strEditorName, QStringLiteral("Post:Collision:Style"));
    // The editor name reads "Edge source", one letter short of the "Edges source" that SDetailTree
    // uses to set a value.
    EXPECT_EQ(pDetail->GetPropertyTemplates()[9].m_strEditorName, QStringLiteral("Placement:Attach:Edge source"));
    // This tree is a plain STree with no attach style set, so the value read is the default.
    EXPECT_EQ(tree.pSurface->FindProperty(u"Placement:Attach:Style")->GetInt(), CMeshDetailNode::ATTACH_SINK_DISCARD);
    struct SCase
    {
        int m_nMode;
        std::size_t m_uDecalGroups;
        std::size_t m_uDetailGroups;
    };
    // Mode 1 has one group fewer than mode 0 for both types, and a detail has one more than a
    // decal in either mode.
    for (const SCase& test : {SCase{0, 7, 8}, SCase{1, 6, 7}})
    {
        // Must be set before the groups are built, as their number depends on it.
        tree.app.m_nManipulatorMode = test.m_nMode;
        std::vector<CArborvaneBaseObject::SToolbarGroup> aDecalGroups;
        std::vector<CArborvaneBaseObject::SToolbarGroup> aDetailGroups;
        pDecal->BuildToolbarGroups(aDecalGroups, nullptr);
        pDetail->BuildToolbarGroups(aDetailGroups, nullptr);
        EXPECT_EQ(aDecalGroups.size(), test.m_uDecalGroups);
        EXPECT_EQ(aDetailGroups.size(), test.m_uDetailGroups);
    }
}

TEST(CMeshDetailNodeTree, VertexEditsMoveAlongTheDetailsOwnFrameAndKeepItsNormals)
{
    // A turned detail: its own frame is not its start frame.
    SDetailTree tree(CMeshDetailNode::ATTACH_NONE, CMeshDetailNode::BLEND_NONE, 0, 0.0f, 1);
    SetValue(tree.pSurface, u"Placement:Rotation:X", 0.125f);
    SetValue(tree.pSurface, u"Placement:Rotation:Z", 0.2f);
    ASSERT_TRUE(tree.Compute());
    const std::vector<CMeshDetailNode*> apNodes = Nodes<CMeshDetailNode>(tree.pSurface);
    ASSERT_EQ(apNodes.size(), 1u);
    CMeshDetailNode& node = *apNodes[0];
    const SSkinMesh& mesh = node.GetLodRecord(0)->m_mesh;
    ASSERT_EQ(mesh.m_uiNumVertices, knDetailDomeVertices);
    // A copy, because mesh refers to the node's own record and shows the rebuilt vertices after
    // each later Compute.
    std::vector<SMeshVertex> aBuilt(mesh.m_pVertices, mesh.m_pVertices + mesh.m_uiNumVertices);

    node.CreateFreehandData();
    node.EnsureVertexEditTable();
    // Asked for with true here, then looked up with false after the Compute, when it must hold one
    // move per vertex.
    ASSERT_NE(node.GetVertexEdits(0, 0, true), nullptr);
    node.Invalidate();
    ASSERT_TRUE(tree.Compute());
    SNodeVertexEdits* pEdits = node.GetVertexEdits(0, 0, false);
    ASSERT_NE(pEdits, nullptr);
    ASSERT_EQ(pEdits->VertexMoves.size(), std::size_t(knDetailDomeVertices));
    constexpr std::uint32_t knMoved = 20;
    // The move is given in the detail's own frame, so 0.25 along y becomes 0.25 along row 1 of the
    // mesh frame. It is not multiplied by the detail's scale.
    pEdits->VertexMoves[knMoved] = SVector3(0.0f, 0.25f, 0.0f);
    node.Invalidate();
    ASSERT_TRUE(tree.Compute());

    const SVector3 vecUp = node.GetMeshFrame().GetRow(1);
    // If both frames had the same up axis, the test could not tell which one the move follows.
    EXPECT_GT((node.GetMeshFrame().GetRow(1) - node.GetStartFrame().GetRow(1)).Length(), 0.1f);
    for (std::uint32_t i = 0; i < mesh.m_uiNumVertices; ++i)
    {
        SCOPED_TRACE(i);
        // Only vertex 20 is expected to shift; the other 48 must stay at their built positions.
        const SVector3 vecExpected = aBuilt[i].m_vecPosition + (i == knMoved ? vecUp * 0.25f : SVector3());
        EXPECT_LT((mesh.m_pVertices[i].m_vecPosition - vecExpected).Length(), 1e-4f);
        // Without turns every normal stays as built, not the frame's axis.
        EXPECT_LT((mesh.m_pVertices[i].m_vecNormal - aBuilt[i].m_vecNormal).Length(), 1e-4f);
    }
}
