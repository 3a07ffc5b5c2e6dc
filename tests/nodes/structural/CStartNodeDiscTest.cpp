/*
 * Checks the start node's disc and everything measured from it. ShapeRoot sets radius, sink and
 * roll and runs ComputeSpine, which rebuilds the outline and face meshes; attachment frames,
 * projection, ray hits, the ground plane, length and manipulators are then compared with values
 * worked out by hand. Plain tests use a root without a model, while the fixture supplies a model
 * and a tree generator where colours, projection, properties or rendering need them. The last
 * tests run the path from generator properties through node parameters to the mesh, and on to
 * child nodes placed on the disc.
 */
#include "nodes/structural/CStartNode.h"

#include "framework/CSplineProperty.h"
#include "framework/SMeshVertex.h"
#include "framework/SVertexAttributes.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/structural/CBaseNode.h"
#include "nodes/structural/CBlankNode.h"
#include "nodes/cage/CCageNode.h"
#include "nodes/SManipulatorHandleList.h"
#include "mesh/SRayHit.h"
#include "tests/nodes/structural/StartNodeTestModel.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace StartNodeTests;

namespace
{
// An absolute tolerance. Coordinates here reach about 10, where neighbouring floats lie roughly
// 1e-6 apart, so it leaves room for trigonometric rounding but not for a wrong ring step.
constexpr float kfDiscTolerance = 1e-4f;

// Each row of a frame is one local axis in the parent's space: row 0 is x, row 1 is y and row 2 is
// z.
void ExpectRows(const SMatrix3x3& matActual, const SVector3& vecX, const SVector3& vecY, const SVector3& vecZ)
{
    ExpectVectorNear(matActual.GetRow(0), vecX, kfDiscTolerance);
    ExpectVectorNear(matActual.GetRow(1), vecY, kfDiscTolerance);
    ExpectVectorNear(matActual.GetRow(2), vecZ, kfDiscTolerance);
}

// A root with radius, sink and roll set and its disc computed.
void ShapeRoot(CStartNode& root, float fRadius, float fSink, float fRoll)
{
    root.SetParameter(CStartNode::R_RADIUS, FloatParameter(fRadius));
    root.SetParameter(CStartNode::R_SINK, FloatParameter(fSink));
    root.SetParameter(CStartNode::R_ROLL, FloatParameter(fRoll));
    // The meshes and the radius are results of this call, so it has to follow the parameters.
    // Calling ShapeRoot again on the same root recomputes them, which several tests rely on.
    root.ComputeSpine();
}

class CStartNodeDiscTest : public ::testing::Test
{
protected:
    CStartNode* Root() { return m_model.GetRoot(); }

    CGenerator* TreeGenerator()
    {
        CGenerator* pGenerator = Root()->GetGenerator();
        // Properties are created on first use only. A later call finds them present and returns
        // the same generator, so values a test has set survive repeated calls. A root without a
        // generator gives null.
        if (pGenerator != nullptr && pGenerator->GetRecordProperties().empty())
            pGenerator->CreateProperties();
        return pGenerator;
    }

    // The model comes after the registration of its start node's type and is destroyed before that
    // registration ends.
    CRedrawCountingApp m_app;
    CScopedNodeRegistration m_startType{"CStartNode", &MakeNode<CStartNode>};
    CRecordingTreeModel m_model;
};
} // namespace

TEST(CStartNode, RingSegmentsGrowOnlyBeyondARadiusOf99)
{
    struct SCase
    {
        float m_fRadius;
        float m_fSizeScalar;
        std::uint32_t m_uiSegments;
    };
    // The segment count depends on radius times size scalar: 50 x 3 gives 1532, just as a plain
    // 150 does. It stays at 1024 up to 99.2, reaches 1025 at 99.3 and is capped at 65536. The
    // 3.4e38 case lies close to the float limit, where an uncapped count would not fit 32 bits.
    const SCase aCases[] = {
        {10.0f, 1.0f, 1024}, {150.0f, 1.0f, 1532}, {0.0f, 1.0f, 1024},       {99.2f, 1.0f, 1024},
        {99.3f, 1.0f, 1025}, {50.0f, 3.0f, 1532},  {1.0e9f, 1.0f, 65536}, {3.4e38f, 1.0f, 65536},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_fRadius);
        CStartNode root;
        root.SetLocalSizeScalar(sCase.m_fSizeScalar);
        ShapeRoot(root, sCase.m_fRadius, 0.0f, 0.0f);
        const std::uint32_t n = sCase.m_uiSegments;
        EXPECT_EQ(root.GetRadius(), sCase.m_fRadius * sCase.m_fSizeScalar);
        // The outline holds n + 1 ring vertices, the last repeating the first, plus the centre.
        // Its indices are n line pairs and one more pair from the centre. The face has the ring
        // alone and n - 1 triangles. For n = 1024 this gives 1026 vertices and 2050 indices, then
        // 1025 and 3069.
        EXPECT_EQ(root.GetOutlineMesh().m_uiNumVertices, n + 2);
        EXPECT_EQ(root.GetOutlineMesh().m_uiNumIndices, 2 * n + 2);
        EXPECT_EQ(root.GetFaceMesh().m_uiNumVertices, n + 1);
        EXPECT_EQ(root.GetFaceMesh().m_uiNumIndices, 3 * (n - 1));
        EXPECT_TRUE(root.TestState(CNode::NS_VALID_POSITION));
    }
}

TEST(CStartNode, DiscRingStartsAtTheRollAndSitsAtMinusSink)
{
    CStartNode root;
    ShapeRoot(root, 10.0f, 2.0f, 0.5f);
    const SSkinMesh& outline = root.GetOutlineMesh();
    const SSkinMesh& face = root.GetFaceMesh();
    const std::uint32_t n = 1024;
    // A roll of 0.5 starts the ring a quarter turn round.
    ExpectVectorNear(outline.m_pVertices[0].m_vecPosition, {0.0f, 10.0f, -2.0f}, kfDiscTolerance);
    // A quarter of the ring further on, from 90 to 180 degrees, so the vertices run
    // counter-clockwise seen from above.
    ExpectVectorNear(outline.m_pVertices[n / 4].m_vecPosition, {-10.0f, 0.0f, -2.0f}, kfDiscTolerance);
    ExpectVectorNear(outline.m_pVertices[n / 2].m_vecPosition, {0.0f, -10.0f, -2.0f}, kfDiscTolerance);
    ExpectVectorNear(outline.m_pVertices[n].m_vecPosition, outline.m_pVertices[0].m_vecPosition, kfDiscTolerance);
    // The centre closes the outline with the line that shows the roll.
    ExpectVectorNear(outline.m_pVertices[n + 1].m_vecPosition, {0.0f, 0.0f, -2.0f}, kfDiscTolerance);
    // Samples the start, its neighbour, an inner vertex and the closing one. It stops at n because
    // the face has no centre vertex.
    for (std::uint32_t j : {0u, 1u, n / 3, n})
    {
        SCOPED_TRACE(j);
        ExpectVectorNear(face.m_pVertices[j].m_vecPosition, outline.m_pVertices[j].m_vecPosition, kfDiscTolerance);
    }

    // The outline is a list of separate lines (j, j + 1). The last ring pair ends on the repeated
    // vertex n, and the extra pair joins the centre, n + 1, to vertex 0.
    EXPECT_EQ(outline.m_pIndices[0], 0u);
    EXPECT_EQ(outline.m_pIndices[1], 1u);
    EXPECT_EQ(outline.m_pIndices[2 * n - 2], n - 1);
    EXPECT_EQ(outline.m_pIndices[2 * n - 1], n);
    EXPECT_EQ(outline.m_pIndices[2 * n], n + 1);
    EXPECT_EQ(outline.m_pIndices[2 * n + 1], 0u);

    // The face is a fan about vertex n, from (n, 0, 1) to (n, n - 2, n - 1). Vertex n lies on
    // vertex 0, so the first triangle has no area and the other n - 2 cover the polygon.
    EXPECT_EQ(face.m_pIndices[0], n);
    EXPECT_EQ(face.m_pIndices[1], 0u);
    EXPECT_EQ(face.m_pIndices[2], 1u);
    EXPECT_EQ(face.m_pIndices[3 * (n - 1) - 3], n);
    EXPECT_EQ(face.m_pIndices[3 * (n - 1) - 2], n - 2);
    EXPECT_EQ(face.m_pIndices[3 * (n - 1) - 1], n - 1);
}

TEST(CStartNode, DiscVerticesStartFromTheUnitFrame)
{
    CStartNode root;
    ShapeRoot(root, 5.0f, 0.0f, 0.0f);
    SVertexAttributes defaultAttributes;
    root.GetDefaultVertexAttributes(defaultAttributes);
    // With 1024 segments, 1025 is the centre vertex, so the defaults are checked on the ring and
    // off it.
    for (std::uint32_t j : {0u, 700u, 1025u})
    {
        SCOPED_TRACE(j);
        const SMeshVertex& vertex = root.GetOutlineMesh().m_pVertices[j];
        EXPECT_EQ(vertex.m_fPositionW, 1.0f);
        // The three directions are the same at all sampled vertices: they do not turn with the
        // position on the ring.
        EXPECT_EQ(vertex.m_vecNormal, SVector3(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(vertex.m_vecBinormal, SVector3(0.0f, 1.0f, 0.0f));
        EXPECT_EQ(vertex.m_vecTangent, SVector3(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(vertex.m_afTexCoords[0], 0.0f);
        EXPECT_EQ(vertex.m_afTexCoords[1], 0.0f);
        EXPECT_EQ(vertex.m_sAttributes, defaultAttributes);
        EXPECT_EQ(vertex.m_afAnchor[0], 0.0f);
        EXPECT_EQ(vertex.m_afAnchor[3], 1.0f);
        // Without a model no vertex colours are computed: opaque black.
        EXPECT_EQ(vertex.m_uiColor, 0xFF000000u);
    }
    EXPECT_EQ(root.GetVertexColor(), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
}

TEST_F(CStartNodeDiscTest, ComputedVertexColoursTintTheDisc)
{
    // The model's own setter, not the recording one.
    m_model.CTreeModel::SetComputeVertexColors(true);
    Root()->SetParameter(CStartNode::R_VERTEX_COLOR_RED, FloatParameter(1.0f));
    Root()->SetParameter(CStartNode::R_VERTEX_COLOR_GREEN, FloatParameter(0.5f));
    Root()->SetParameter(CStartNode::R_VERTEX_COLOR_BLUE, FloatParameter(0.1f));
    ShapeRoot(*Root(), 3.0f, 0.0f, 0.0f);
    // Red in the low byte; each byte trunc(255 v + 0.5).
    EXPECT_EQ(Root()->GetOutlineMesh().m_pVertices[0].m_uiColor, 0xFF1A80FFu);
    EXPECT_EQ(Root()->GetFaceMesh().m_pVertices[10].m_uiColor, 0xFF1A80FFu);
    // The node keeps the unrounded parameters; only the mesh colours are cut to bytes.
    EXPECT_EQ(Root()->GetVertexColor(), (std::array<float, 3>{1.0f, 0.5f, 0.1f}));
}

TEST(CStartNode, WithoutComputedVertexColoursTheDiscIsBlack)
{
    CRedrawCountingApp app;
    // Must precede the model, whose start node is of this registered type.
    CScopedNodeRegistration startType("CStartNode", &MakeNode<CStartNode>);
    CTreeModel model;
    auto* pRoot = dynamic_cast<CStartNode*>(model.GetStartNode());
    ASSERT_NE(pRoot, nullptr);
    model.SetComputeVertexColors(false);
    pRoot->SetParameter(CStartNode::R_VERTEX_COLOR_RED, FloatParameter(1.0f));
    ShapeRoot(*pRoot, 3.0f, 0.0f, 0.0f);
    EXPECT_EQ(pRoot->GetOutlineMesh().m_pVertices[0].m_uiColor, 0xFF000000u);
    // Red was set to 1, yet the query gives 0: with the option off, the stored colour ignores the
    // parameters as well.
    EXPECT_EQ(pRoot->GetVertexColor(), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
}

TEST(CStartNode, FramesOnTheDiscRunAlongTheCircleAndPointInwards)
{
    struct SCase
    {
        const char* m_szName;
        float m_fU;
        float m_fV;
        float m_fRoll;
        SVector3 m_vecPosition;
        SVector3 m_vecX;
        SVector3 m_vecY;
    };
    // u is the fraction of the radius and v the fraction of a full turn, while a roll of 1 is half
    // a turn, so the angle is 360 v + 180 roll degrees. For u 0.5 and v 0.25 on radius 10 that is
    // 90 degrees and (0, 5). There x points along the circle, (-1, 0, 0), and y to the centre, (0,
    // -1, 0).
    const SCase aCases[] = {
        {"quarter turn", 0.5f, 0.25f, 0.0f, {0.0f, 5.0f, -1.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
        {"start of the rim", 1.0f, 0.0f, 0.0f, {10.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
        // A roll of 1 turns everything half a turn.
        {"rolled once", 1.0f, 0.0f, 1.0f, {-10.0f, 0.0f, -1.0f}, {0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        // The centre still turns with v.
        {"centre", 0.0f, 0.25f, 0.0f, {0.0f, 0.0f, -1.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
        {"centre at v 0", 0.0f, 0.0f, 0.0f, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        CStartNode root;
        ShapeRoot(root, 10.0f, 1.0f, sCase.m_fRoll);
        SVector3 vecPosition;
        SMatrix3x3 matFrame;
        SMatrix3x3 matSecond;
        // Both start at 5 so that the checks for 0 and -1 prove the call wrote them.
        float fValue = 5.0f;
        float fRadius = 5.0f;
        ASSERT_TRUE(root.GetAttachmentFrame(sCase.m_fU, sCase.m_fV, -1, vecPosition, matFrame, matSecond, fValue,
                                            fRadius, nullptr, 0, nullptr, true));
        ExpectVectorNear(vecPosition, sCase.m_vecPosition, kfDiscTolerance);
        ExpectRows(matFrame, sCase.m_vecX, sCase.m_vecY, {0.0f, 0.0f, 1.0f});
        EXPECT_EQ(matSecond, matFrame);
        EXPECT_EQ(fValue, 0.0f);
        EXPECT_EQ(fRadius, -1.0f);
        // GetPositionAt has to agree with the full frame query, since callers may use either for
        // the same place.
        ExpectVectorNear(root.GetPositionAt(sCase.m_fU, sCase.m_fV), sCase.m_vecPosition, kfDiscTolerance);
    }
}

TEST_F(CStartNodeDiscTest, PointsInsideTheDiscProjectBackToTheirFractions)
{
    ShapeRoot(*Root(), 10.0f, 2.0f, 0.5f);
    // v is signed and lies around 0. With the roll's 90 degrees, v 0.49 stands at 176.4 + 90 =
    // 266.4 degrees, which an arc tangent reports as -93.6. Taking off the roll leaves -183.6, so
    // the result must be wrapped to 176.4 to give 0.49 again.
    const float afFractions[][2] = {{0.5f, 0.25f}, {0.1f, -0.4f}, {0.99f, 0.0f}, {0.3f, 0.49f}};
    for (const auto& afFraction : afFractions)
    {
        SCOPED_TRACE(afFraction[1]);
        float fU = 0.0f;
        float fV = 0.0f;
        float fAngle = 0.0f;
        ASSERT_TRUE(Root()->ProjectToDisc(Root()->GetPositionAt(afFraction[0], afFraction[1]), fU, fV, fAngle));
        EXPECT_NEAR(fU, afFraction[0], kfDiscTolerance);
        EXPECT_NEAR(fV, afFraction[1], kfDiscTolerance);
        // The angle is 90 degrees for every point on the disc, wherever it lies.
        EXPECT_EQ(fAngle, 90.0f);
    }
}

TEST_F(CStartNodeDiscTest, PointsOnOrBeyondTheRimDoNotProject)
{
    ShapeRoot(*Root(), 10.0f, 0.0f, 0.0f);
    // The rim itself is excluded, as a distance of 10 is not below the radius. The last point lies
    // straight above the centre and still fails, so height counts towards the distance and not
    // just x and y.
    for (const SVector3& vecPoint : {SVector3(10.0f, 0.0f, 0.0f), SVector3(0.0f, -12.0f, 0.0f),
                                     SVector3(0.0f, 0.0f, 10.0f)})
    {
        SCOPED_TRACE(vecPoint.y);
        float fU = 5.0f;
        float fV = 5.0f;
        float fAngle = 5.0f;
        EXPECT_FALSE(Root()->ProjectToDisc(vecPoint, fU, fV, fAngle));
        // On failure the outputs are overwritten with -1 and 0, so a caller never sees its old
        // values; a u of -1 cannot be a fraction of the radius.
        EXPECT_EQ(fU, -1.0f);
        EXPECT_EQ(fV, 0.0f);
    }
}

TEST(CStartNode, WithoutAModelNothingProjects)
{
    CStartNode root;
    ShapeRoot(root, 10.0f, 0.0f, 0.0f);
    float fU = 0.0f;
    float fV = 1.0f;
    float fAngle = 0.0f;
    // The point is well inside the radius of 10, so the refusal comes from the missing model and
    // not from the distance.
    EXPECT_FALSE(root.ProjectToDisc({1.0f, 0.0f, 0.0f}, fU, fV, fAngle));
    EXPECT_EQ(fU, -1.0f);
    EXPECT_EQ(fV, 0.0f);
}

TEST(CStartNode, GroundPlaneLiesAtMinusSink)
{
    CStartNode root;
    ShapeRoot(root, 10.0f, 3.0f, 0.0f);
    // The plane is a normal and an offset whose sum is 0 on the plane: at z = -3, 1 x -3 + 3 = 0.
    // The offset is therefore plus the sink.
    EXPECT_EQ(root.GetGroundPlane(), SPlane(SVector3(0.0f, 0.0f, 1.0f), 3.0f));
}

TEST(CStartNode, RaysMeetTheGroundPlane)
{
    struct SCase
    {
        const char* m_szName;
        SVector3 m_vecDirection;
        bool m_bAhead;
        bool m_bEitherWay;
    };
    // From height 5 the plane at -3 is 8 below. IntersectRay accepts it only ahead of the origin;
    // IntersectRayFrame also takes it behind, which is why "up" differs between the two. A
    // parallel ray meets it in neither.
    const SCase aCases[] = {
        {"down", {0.0f, 0.0f, -1.0f}, true, true},
        {"slanted down", {1.0f, 0.0f, -1.0f}, true, true},
        {"up", {0.0f, 0.0f, 1.0f}, false, true},
        {"parallel", {1.0f, 0.0f, 0.0f}, false, false},
    };
    CStartNode root;
    ShapeRoot(root, 10.0f, 3.0f, 0.0f);
    const SVector3 vecOrigin(1.0f, 2.0f, 5.0f);
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        SRayHit hit;
        EXPECT_EQ(root.IntersectRay(vecOrigin, sCase.m_vecDirection, hit), sCase.m_bAhead);
        if (sCase.m_bAhead)
        {
            EXPECT_NEAR(hit.m_vPoint.z, -3.0f, kfDiscTolerance);
            EXPECT_EQ(hit.m_vNormal, SVector3(0.0f, 0.0f, 1.0f));
        }
        SVector3 vecPosition;
        SMatrix3x3 matFrame;
        // Turned beforehand so that the comparison with a default matrix shows the frame is
        // replaced and not merely left alone.
        matFrame.RotateZ(30.0f);
        EXPECT_EQ(root.IntersectRayFrame(vecOrigin, sCase.m_vecDirection, vecPosition, matFrame), sCase.m_bEitherWay);
        if (sCase.m_bEitherWay)
        {
            EXPECT_NEAR(vecPosition.z, -3.0f, kfDiscTolerance);
            EXPECT_EQ(matFrame, SMatrix3x3());
        }
    }
    SRayHit hit;
    // The direction is not normalised: 8 steps of (1, 0, -1) lead from (1, 2, 5) to (9, 2, -3).
    ASSERT_TRUE(root.IntersectRay(vecOrigin, {1.0f, 0.0f, -1.0f}, hit));
    ExpectVectorNear(hit.m_vPoint, {9.0f, 2.0f, -3.0f}, kfDiscTolerance);
    // Behind the origin first, so a point below the ground finds the plane above it.
    SVector3 vecPosition;
    SMatrix3x3 matFrame;
    // The plane is 4 above the origin and the ray goes down, so the hit lies at -4 times the
    // direction: y = 4 and z = -7 + 4 = -3.
    ASSERT_TRUE(root.IntersectRayFrame({0.0f, 0.0f, -7.0f}, {0.0f, -1.0f, -1.0f}, vecPosition, matFrame));
    ExpectVectorNear(vecPosition, {0.0f, 4.0f, -3.0f}, kfDiscTolerance);
}

TEST(CStartNode, SizeQueriesOfTheRoot)
{
    CStartNode root;
    ShapeRoot(root, 0.0f, 0.0f, 0.0f);
    // The length is the radius plus 0.001, which keeps it above zero even for a radius of 0.
    EXPECT_FLOAT_EQ(root.GetLength(), 0.001f);
    ShapeRoot(root, 6.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(root.GetLength(), 6.001f);
    EXPECT_EQ(root.GetStrokeSpacingBase(), 0.5f);
    // Without the generator's "Shape:Radius", the node base's answer.
    EXPECT_EQ(root.GetParentLengthFactor(nullptr, {}), 1.0f);
}

TEST_F(CStartNodeDiscTest, ParentLengthFactorIsTheGeneratorsRadius)
{
    ZelProperty* pRadius = TreeGenerator()->FindProperty(QStringLiteral("Shape:Radius"));
    ASSERT_NE(pRadius, nullptr);
    pRadius->SetReal(12.5);
    // The root is not recomputed after the edit, so 12.5 comes from the generator's property and
    // not from the node's own radius.
    EXPECT_EQ(Root()->GetParentLengthFactor(TreeGenerator(), TreeGenerator()->GetRecordProperties()), 12.5f);
}

TEST_F(CStartNodeDiscTest, RenderBatchesFollowTheirGates)
{
    CStartNode* pRoot = Root();
    const int nBuckets = 4;
    // A node is submitted only in the pass for its own bucket, here its random bucket modulo 4.
    const int nOwnBucket = pRoot->GetRandomBucket() % nBuckets;
    struct SCase
    {
        const char* m_szName;
        float m_fRadius;
        int m_nBucket;
        bool m_bHidden;
        bool m_bGeneratorHidden;
        bool m_bRemoved;
        bool m_bSubmitted;
    };
    // Each later case changes one condition of the first, so a failure points to a single gate.
    const SCase aCases[] = {
        {"own bucket", 10.0f, nOwnBucket, false, false, false, true},
        {"radius 0", 0.0f, nOwnBucket, false, false, false, false},
        {"other bucket", 10.0f, (nOwnBucket + 1) % nBuckets, false, false, false, false},
        {"hidden", 10.0f, nOwnBucket, true, false, false, false},
        {"generator hidden", 10.0f, nOwnBucket, false, true, false, false},
        {"removed", 10.0f, nOwnBucket, false, false, true, false},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        ShapeRoot(*pRoot, sCase.m_fRadius, 0.0f, 0.0f);
        // The qualified calls run ZelNode's own setter and pass by any override in the derived
        // classes.
        pRoot->ZelNode::SetHidden(sCase.m_bHidden);
        pRoot->GetGenerator()->ZelNode::SetHidden(sCase.m_bGeneratorHidden);
        pRoot->SetRemoved(sCase.m_bRemoved);
        // The cases share one root. Without this reset the mark from the first case would make the
        // later ones look submitted.
        pRoot->SetState(CNode::NS_BATCHES_SUBMITTED, false);
        pRoot->SubmitRenderBatches(0, 0, sCase.m_nBucket, nBuckets, false);
        EXPECT_EQ(pRoot->TestState(CNode::NS_BATCHES_SUBMITTED), sCase.m_bSubmitted);
        pRoot->ZelNode::SetHidden(false);
        pRoot->GetGenerator()->ZelNode::SetHidden(false);
        pRoot->SetRemoved(false);
    }
}

TEST(CStartNode, ManipulatorsAreRadiusRollAndSink)
{
    CCaptureConsoleApp app;
    CStartNode root;
    ShapeRoot(root, 10.0f, 2.0f, 0.5f);
    SManipulatorHandleList handles;
    // Two entries are already there, so the root's three handles must be appended at positions 2
    // to 4 without replacing them.
    handles.m_aHandles.resize(2);
    root.CreateManipulators(handles);
    ASSERT_EQ(handles.GetCount(), 5);
    const char* aszNames[] = {"Radius", "Roll", "Sink"};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(aszNames[i]);
        const SManipulatorHandle& handle = handles.m_aHandles[size_t(2 + i)];
        EXPECT_EQ(handle.m_strName.toStdString(), aszNames[i]);
        EXPECT_EQ(handle.m_nKind, 4);
        EXPECT_EQ(handle.m_pNode, &root);
        ExpectVectorNear(handle.m_vecPosition, {0.0f, 0.0f, -2.0f}, kfDiscTolerance);
        // Turned by 180 x roll degrees about z; radius and roll lie down a further 90 degrees about y.
        if (i < 2)
            ExpectRows(handle.m_matFrame, {0.0f, 0.0f, -1.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        else
            ExpectRows(handle.m_matFrame, {0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    }
    EXPECT_EQ(app.TakeText(), "");
}

TEST(CStartNode, ManipulatorsOutsideTheListAreReported)
{
    CCaptureConsoleApp app;
    CStartNode root;
    SManipulatorHandleList handles;
    // The root remembers this list: UpdateManipulators takes no argument and writes to it again,
    // so the list has to exist for as long as updates may come.
    root.CreateManipulators(handles);
    handles.m_aHandles.resize(1);
    // Blanked, so that the name found at the end must come from the update and not from the
    // creation.
    handles.m_aHandles[0] = SManipulatorHandle();
    root.UpdateManipulators();
    // Positions 1 and 2 are both gone, but just position 1 is reported: the update stops at the
    // first gap.
    EXPECT_EQ(app.TakeText(), "<warning>[INTERNAL WARNING]Node manipulator out of bounds [Tree, 1].\n");
    // The handles before the gap were still filled.
    EXPECT_EQ(handles.m_aHandles[0].m_strName.toStdString(), "Radius");
}

TEST_F(CStartNodeDiscTest, RescalingScalesSizeSinkAndDistancesButNotTheRadius)
{
    CGenerator* pGenerator = TreeGenerator();
    auto* pSize = dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(QStringLiteral("Generation:Size scalar")));
    ASSERT_NE(pSize, nullptr);
    pSize->SetValue(1.5f);
    pSize->ValueChanged();
    struct SCase
    {
        const char* m_szKey;
        double m_dValue;
        double m_dScaled;
    };
    // The factor is 2. Sink and the four distances double, while radius and transition range are
    // listed with equal values, so the loop also checks that they stay put.
    const SCase aCases[] = {
        {"Shape:Radius", 10.0, 10.0},
        {"Shape:Sink", 1.5, 3.0},
        {"Level of Detail:Near", 100.0, 200.0},
        {"Level of Detail:Far", 300.0, 600.0},
        {"Level of Detail:Billboard start", 400.0, 800.0},
        {"Level of Detail:Billboard end", 500.0, 1000.0},
        {"Level of Detail:Transition range", 0.5, 0.5},
    };
    for (const SCase& sCase : aCases)
        pGenerator->FindProperty(QString::fromLatin1(sCase.m_szKey))->SetReal(sCase.m_dValue);
    // Everything is set before this single call; a property set afterwards would miss the scaling.
    Root()->SetCommonEdits(2.0f, QStringLiteral("scale"));
    EXPECT_EQ(pSize->GetBaseValue(), 3.0f);
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szKey);
        EXPECT_EQ(pGenerator->FindProperty(QString::fromLatin1(sCase.m_szKey))->GetReal(), sCase.m_dScaled);
    }
}

TEST(CStartNode, TheRootOwnsTheWholeTreeCage)
{
    CStartNode root;
    EXPECT_TRUE(root.OwnsCage());
    ASSERT_NE(dynamic_cast<CCageNode*>(root.GetCage()), nullptr);
    // Compares addresses: subdivision uses the very same cage object and not a copy of it.
    EXPECT_EQ(root.GetSubdivisionCage(), root.GetCage());
}

TEST_F(CStartNodeDiscTest, ModelComputesTheDiscFromTheTreeGeneratorsSettings)
{
    CGenerator* pGenerator = TreeGenerator();
    // Defaults are set on the generator first and then carried to the root by InitNodeSeeds, which
    // is where its radius of 10 comes from.
    pGenerator->SetUpPropertyDefaults();
    pGenerator->InitNodeSeeds(Root(), false, true);
    EXPECT_EQ(Root()->GetParameters()[CStartNode::R_RADIUS].GetBaseFloat(), 10.0f);
    pGenerator->FindProperty(QStringLiteral("Shape:Sink"))->SetReal(0.5);
    // Refresh brings the edited property into the node's parameters; the mesh follows only with
    // the model's Compute below.
    pGenerator->Refresh();
    EXPECT_EQ(Root()->GetParameters()[CStartNode::R_SINK].GetBaseFloat(), 0.5f);

    m_model.Compute();
    EXPECT_EQ(Root()->GetRadius(), 10.0f);
    EXPECT_EQ(Root()->GetOutlineMesh().m_uiNumVertices, 1026u);
    EXPECT_EQ(Root()->GetFaceMesh().m_uiNumIndices, 3u * 1023u);
    // Index 1025 is the centre vertex of a 1024-segment outline, so it lies at minus the sink of
    // 0.5.
    ExpectVectorNear(Root()->GetOutlineMesh().m_pVertices[1025].m_vecPosition, {0.0f, 0.0f, -0.5f}, kfDiscTolerance);
    EXPECT_FLOAT_EQ(Root()->GetLength(), 10.001f);
}

TEST_F(CStartNodeDiscTest, BaseAndBlankNodesOfTheModelStartOnTheDisc)
{
    ShapeRoot(*Root(), 10.0f, 1.0f, 0.0f);
    // Templates come before the generators that point to them, and the nodes come last, so
    // destruction in reverse order never leaves a node with a dead generator.
    CBaseNode baseTemplate;
    CBlankNode blankTemplate;
    CGenerator baseGenerator(&m_model, &baseTemplate);
    CGenerator blankGenerator(&m_model, &blankTemplate);
    CBaseNode base;
    CBlankNode blank;
    base.SetGenerator(&baseGenerator);
    blank.SetGenerator(&blankGenerator);
    Root()->AddChild(&base, true);
    Root()->AddChild(&blank, true);
    base.SetAbsoluteStartPercent(0.5f);
    base.SetAngleStartPercent(0.25f);
    blank.SetAbsoluteStartPercent(1.0f);

    base.Compute(-2);
    blank.Compute(-2);
    // The frames the root gives at (0.5, 0.25) and (1, 0).
    ExpectVectorNear(base.GetStartPosition(), {0.0f, 5.0f, -1.0f}, kfDiscTolerance);
    ExpectRows(base.GetStartFrame(), {-1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    ExpectVectorNear(blank.GetStartPosition(), {10.0f, 0.0f, -1.0f}, kfDiscTolerance);
    ExpectRows(blank.GetStartFrame(), {0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    // The generator has no anchors for the base node, and a blank node is never a valid parent.
    EXPECT_FALSE(base.HasValidPosition());
    EXPECT_FALSE(blank.HasValidPosition());
    // Geometry is marked as built even though neither node has a valid position, so this mark says
    // nothing about placement.
    EXPECT_TRUE(base.TestState(CNode::NS_HAS_SKIN));
    EXPECT_TRUE(blank.TestState(CNode::NS_HAS_SKIN));

    // On a valid anchor without its own orientation the base node's frame turns by Point and Align.
    base.SetParameter(CBaseNode::R_POINT_AXIS, IntParameter(2));
    base.SetParameter(CBaseNode::R_POINT_TOWARDS, IntParameter(CBaseNode::REF_WORLD_Z));
    base.SetParameter(CBaseNode::R_ALIGN_AXIS, IntParameter(0));
    base.SetParameter(CBaseNode::R_ALIGN_WITH, IntParameter(CBaseNode::REF_WORLD_X));
    CBaseNode::SAnchor anchor;
    anchor.m_uValid = 1;
    base.ApplyAnchor(anchor);
    // The anchor alone makes the position valid here; no new Compute is run.
    ASSERT_TRUE(base.HasValidPosition());
    ExpectRows(base.GetStartFrame(), {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
}
