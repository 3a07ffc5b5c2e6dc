#include "nodes/leafmesh/CLeafMeshNode.h"

#include "assets/SMeshLod.h"
#include "framework/SMeshVertex.h"
#include "tests/nodes/LeafMeshTestNodes.h"
#include "tests/support/MatrixExpect.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <memory>

using LeafMeshTests::CLeafTestParent;
using LeafMeshTests::CTestLeafMesh;
using LeafMeshTests::SLeafMeshRig;
using LM = CLeafMeshNode;

namespace
{
// A leaf built from a one-square test mesh (id 5) that carries one point anchor: at the square's
// first corner, pointing at its third.
class CAnchoredLeaf : public CTestLeafMesh
{
public:
    using CLeafMeshNode::m_aLod0;
    using CLeafMeshNode::m_nMesh;

    CAnchoredLeaf()
    {
        const CAssets::SMeshLod& square = CLeafMeshNode::BuiltInLeafMesh().m_vLods[0];
        m_mesh.m_vLods.resize(1);
        CAssets::SMeshLod& lod = m_mesh.m_vLods[0];
        lod.Vertices = square.Vertices;
        lod.m_vVertexDistances = square.m_vVertexDistances;
        lod.Indices = square.Indices;
        lod.Extents = square.Extents;
        SMeshAnchor anchor;
        anchor.FirstIndex = 0;
        anchor.BasePoint = SVector3(1.0f, 0.0f, 0.0f);
        anchor.DirectionPoint = SVector3(0.0f, 0.0f, 1.0f);
        m_mesh.m_vLods[0].Anchors.push_back(anchor);
    }
    const SMeshInfo* ResolveLeafMesh(std::int32_t nMesh) const override
    {
        return nMesh == 5 ? &m_mesh : CTestLeafMesh::ResolveLeafMesh(nMesh);
    }
    // Placed on the parent, then rebuilt from the test mesh.
    void Build()
    {
        ComputeSpine();
        BuildGeometry(0xff);
        m_nMesh = 5;
        BuildLeafMesh(5, m_aLod0, 0.0f, GetLeafFrame(), 0.0f, SVector3(0, 0, 1), SVector3());
    }
    bool Attach(int nAnchor, SVector3& vecPosition, SMatrix3x3& matFrame, float& fRadius)
    {
        SMatrix3x3 matCopy;
        float fValue = 0.0f;
        return GetAttachmentFrame(0.5f, 0.0f, nAnchor, vecPosition, matFrame, matCopy, fValue, fRadius, nullptr, 0,
                                  nullptr, false);
    }

    SMeshInfo m_mesh;
};

// The anchored leaf built halfway up a placed parent.
struct SAnchoredRig
{
    SAnchoredRig() : pLeaf(std::make_unique<CAnchoredLeaf>())
    {
        rig.parent.SetState(CNode::NS_VALID_POSITION, true);
        pLeaf->SetPlain();
        pLeaf->PlaceAt(0.5f, 0.0f);
        rig.parent.AddChild(pLeaf.get(), true);
        pLeaf->Build();
    }
    ~SAnchoredRig() { rig.parent.RemoveChild(pLeaf.get(), true); }
    SAnchoredRig(const SAnchoredRig&) = delete;
    SAnchoredRig& operator=(const SAnchoredRig&) = delete;

    SLeafMeshRig rig{0};
    std::unique_ptr<CAnchoredLeaf> pLeaf;
};

// A square of four vertices facing +Z with the given normals.
SSkinMesh MakeLightingSquare()
{
    SSkinMesh skin;
    skin.ResizeVertices(4);
    const float afCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        SMeshVertex& vertex = skin.m_pVertices[i];
        vertex.m_vecPosition = SVector3(afCorners[i][0], afCorners[i][1], 0.0f);
        vertex.m_vecNormal = SVector3(0.6f, 0.0f, 0.8f);
        vertex.m_vecBinormal = SVector3(0.0f, 1.0f, 0.0f);
        vertex.m_vecTangent = SVector3(0.8f, 0.0f, -0.6f);
    }
    return skin;
}
} // namespace

TEST(CLeafMeshNodeSurface, ChildrenSitOnTheAnchorsOfTheBuiltLeaf)
{
    SAnchoredRig rig;
    CAnchoredLeaf* pLeaf = rig.pLeaf.get();

    SVector3 vecPosition;
    SMatrix3x3 matFrame;
    float fRadius = 0.0f;
    ASSERT_TRUE(pLeaf->Attach(0, vecPosition, matFrame, fRadius));
    const SSkinMesh& skin = pLeaf->m_aLod0.m_main;
    ExpectVectorNear(vecPosition, skin.m_pVertices[skin.m_pIndices[0]].m_vecPosition);
    EXPECT_FLOAT_EQ(fRadius, 1.0f);
    // The frame stays a rotation.
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(matFrame.GetRow(r).Length(), 1.0f, 1e-5f);

    // An index equal to the anchor count places nothing.
    EXPECT_FALSE(pLeaf->Attach(1, vecPosition, matFrame, fRadius));

    // Anchor -1 is the parent's own answer.
    SMatrix3x3 matParent;
    ASSERT_TRUE(pLeaf->Attach(-1, vecPosition, matParent, fRadius));
    ExpectVectorNear(vecPosition, SVector3(0, 0, 5));
    EXPECT_EQ(matParent, CLeafTestParent::FrameAt(0.0f));
}

TEST(CLeafMeshNodeSurface, TheBuiltInMeshHasNoAnchors)
{
    SLeafMeshRig rig(1);
    CTestLeafMesh& leaf = *rig.apLeaves[0];
    leaf.ComputeSpine();
    leaf.BuildGeometry(0xff);
    ASSERT_EQ(leaf.GetMesh(), LM::knBuiltInMesh);
    SVector3 vecPosition;
    SMatrix3x3 matFrame;
    SMatrix3x3 matCopy;
    float fValue = 0.0f;
    float fRadius = 0.0f;
    EXPECT_FALSE(leaf.GetAttachmentFrame(0.5f, 0.0f, 0, vecPosition, matFrame, matCopy, fValue, fRadius, nullptr, 0,
                                         nullptr, false));
}

TEST(CLeafMeshNodeSurface, GlobalLightingReaimsNormals)
{
    struct SCase
    {
        float m_fUp;
        float m_fTiny;
        SVector3 m_vecCorner0; // expected normal of the first corner
    };
    const float k = 1.0f / std::sqrt(2.0f);
    const SCase aCases[] = {
        {0.0f, 0.0f, SVector3(0.6f, 0.0f, 0.8f)}, // nothing to do: unchanged
        {1.0f, 0.0f, SVector3(0.0f, 0.0f, 1.0f)}, // 0 x N + 0.5 x up
        {0.0f, 1.0f, SVector3(-k, -k, 0.0f)},     // straight out from the centre
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_fUp << " " << c.m_fTiny);
        CTestLeafMesh leaf;
        leaf.SetFloat(LM::R_LIGHTING_GLOBAL_ADJUSTMENTS_WORLD_UP, c.m_fUp);
        leaf.SetFloat(LM::R_LIGHTING_GLOBAL_ADJUSTMENTS_TINY, c.m_fTiny);
        SSkinMesh skin = MakeLightingSquare();
        leaf.ApplyGlobalLightingAdjustments(skin);
        const SMeshVertex& vertex = skin.m_pVertices[0];
        ExpectVectorNear(vertex.m_vecNormal, c.m_vecCorner0, 1e-5f);
        // The frame turns with the normal.
        EXPECT_NEAR(vertex.m_vecNormal.Dot(vertex.m_vecTangent), 0.0f, 1e-5f);
        EXPECT_NEAR(vertex.m_vecNormal.Dot(vertex.m_vecBinormal), 0.0f, 1e-5f);
    }
}

TEST(CLeafMeshNodeSurface, WithoutGeometryForcesNoLeafIsCut)
{
    SLeafMeshRig rig(1);
    CTestLeafMesh& leaf = *rig.apLeaves[0];
    leaf.SetInt(LM::R_FORCES_GEOMETRY_KILL_ACTION, LM::knKillAccurate);
    leaf.ComputeSpine();
    leaf.BuildGeometry(0xff);
    EXPECT_FALSE(leaf.IsLeafCutByGeometry());
    EXPECT_TRUE(leaf.HasValidPosition());
}

TEST(CLeafMeshNodeSurface, LegacyAnchorFramesComeOnlyFromFramedAnchors)
{
    SAnchoredRig rig;
    CAnchoredLeaf* pLeaf = rig.pLeaf.get();

    // The point anchor carries no orientation: the frame stays.
    SMatrix3x3 matGiven;
    matGiven.RotateZ(30.0f);
    SMatrix3x3 mat = matGiven;
    pLeaf->MatchAnchorFrame(mat, 0);
    EXPECT_EQ(mat, matGiven);

    // A framed anchor of no turn of its own gives the leaf's start frame laid a quarter turn back.
    SMeshInstance framed;
    framed.m_nFirstIndex = 0;
    pLeaf->m_mesh.m_vLods[0].m_vInstances.push_back(framed);
    pLeaf->MatchAnchorFrame(mat, 0);
    SMatrix3x3 matExpected = pLeaf->GetStartFrame();
    matExpected.RotateY(-90.0f);
    ExpectMatrixNear(mat, matExpected);

    // Past the end of the list, or before the leaf is placed, nothing changes.
    mat = matGiven;
    pLeaf->MatchAnchorFrame(mat, 1);
    EXPECT_EQ(mat, matGiven);
    pLeaf->SetState(CNode::NS_VALID_POSITION, false);
    pLeaf->MatchAnchorFrame(mat, 0);
    EXPECT_EQ(mat, matGiven);
}
