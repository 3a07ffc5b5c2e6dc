/*
 * Checks how a leaf mesh is stamped into a skin's vertices and how later passes turn the normals
 * and frames of a vertex range in place. Most tests go through BuildSquare, which sizes a new skin
 * and stamps the built-in leaf with given parameters, then compare single vertices with values
 * worked out by hand. The lighting passes run after stamping because they read the positions or
 * frames already in the skin. They take a first vertex and a count.
 */
#include "nodes/LeafMeshVertexBuilder.h"

#include "assets/SMeshLod.h"
#include "framework/SMatrix3x3.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SSkinMesh.h"
#include "nodes/leafmesh/CLeafMeshNode.h"
#include "nodes/SLeafMeshBuildParams.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// The built-in square leaf stamped into a fresh skin.
SSkinMesh BuildSquare(const SMatrix3x3& matFrame, const SLeafMeshBuildParams& params, bool bColors = false,
                      int nWindMode = 9)
{
    const SMeshInfo& mesh = CLeafMeshNode::BuiltInLeafMesh();
    SSkinMesh skin;
    skin.ResizeVertices(std::uint32_t(mesh.m_vLods[0].Vertices.size()));
    BuildLeafMeshVertices(mesh, 0, skin, 0, matFrame, params, bColors, nWindMode, nullptr, -1);
    return skin;
}

// Rows X across, Y up, Z toward -Y: a leaf standing up.
SMatrix3x3 StandingFrame()
{
    // An asset point (x, y, z) lands at x × row 0 + y × row 1 + z × row 2, so the asset's Y
    // becomes world height and its face normal +Z becomes -Y.
    SMatrix3x3 mat;
    mat.SetRow(0, SVector3(1, 0, 0));
    mat.SetRow(1, SVector3(0, 0, 1));
    mat.SetRow(2, SVector3(0, -1, 0));
    return mat;
}
} // namespace

TEST(LeafMeshVertexBuilder, WithoutDeformationTheFrameAloneTurnsTheMesh)
{
    SLeafMeshBuildParams params;
    params.m_fScale = 2.0f;
    // The anchor is also where the leaf is placed: (0.5, 1, 0) at scale 2 becomes (1, 0, 2) in the
    // standing frame, and adding (1, 2, 3) gives (2, 2, 5).
    params.m_vecWindAnchor = SVector3(1, 2, 3);
    const SSkinMesh skin = BuildSquare(StandingFrame(), params);
    // Corner (0.5, 1, 0) of the asset: across by 1, up by 2.
    ExpectVectorNear(skin.m_pVertices[2].m_vecPosition, SVector3(2, 2, 5));
    // Normal, binormal and tangent come out as rows 2, 1 and 0 of the frame; scale 2 must not
    // lengthen them.
    ExpectVectorNear(skin.m_pVertices[2].m_vecNormal, SVector3(0, -1, 0));
    ExpectVectorNear(skin.m_pVertices[2].m_vecBinormal, SVector3(0, 0, 1));
    ExpectVectorNear(skin.m_pVertices[2].m_vecTangent, SVector3(1, 0, 0));
    // LOD position and pivot: the position and the wind anchor.
    ExpectVectorNear(SVector3(skin.m_pVertices[2].m_afLodData[0], skin.m_pVertices[2].m_afLodData[1],
                              skin.m_pVertices[2].m_afLodData[2]),
                     SVector3(2, 2, 5));
    ExpectVectorNear(SVector3(skin.m_pVertices[2].m_afAnchor[0], skin.m_pVertices[2].m_afAnchor[1],
                              skin.m_pVertices[2].m_afAnchor[2]),
                     SVector3(1, 2, 3));
    ExpectVectorNear(skin.m_pVertexExtras[2].m_vSavedPosition, SVector3(2, 2, 5));
    EXPECT_EQ(skin.m_pVertices[2].m_fPositionW, 0.0f);
    EXPECT_EQ(skin.m_pVertices[2].m_afLodData[3], 1.0f);
    EXPECT_EQ(skin.m_pVertexExtras[2].m_afValues16[0], 0.5f);
}

// Corner (0.5, 1, 0) becomes (-0.5, 1, 0) before the frame is applied, which gives (-0.5, 0, 1).
// The tangent flips with it while the normal stays at -Y, so a mirrored leaf still faces the same
// way.
TEST(LeafMeshVertexBuilder, MirroringNegatesLeafSpaceX)
{
    SLeafMeshBuildParams params;
    params.m_bMirrored = true;
    const SSkinMesh skin = BuildSquare(StandingFrame(), params);
    ExpectVectorNear(skin.m_pVertices[2].m_vecPosition, SVector3(-0.5f, 0, 1));
    ExpectVectorNear(skin.m_pVertices[2].m_vecTangent, SVector3(-1, 0, 0));
    ExpectVectorNear(skin.m_pVertices[2].m_vecNormal, SVector3(0, -1, 0));
}

TEST(LeafMeshVertexBuilder, VerticesOnTheAttachmentPointAreRaised)
{
    // The bottom midpoint of a square with its base centred on the origin.
    SMeshInfo mesh = CLeafMeshNode::BuiltInLeafMesh();
    // The mesh is a copy, so moving this vertex onto the origin doesn't change the built-in leaf
    // that other tests share.
    mesh.m_vLods[0].Vertices[0].Position = SVector3(0, 0, 0);
    SSkinMesh skin;
    skin.ResizeVertices(4);
    SLeafMeshBuildParams params;
    params.m_fScale = 3.0f;
    // The default frame has its face along +Z, so the lift shows up as height: 0.003 at scale 3.
    BuildLeafMeshVertices(mesh, 0, skin, 0, SMatrix3x3(), params, false, 9, nullptr, -1);
    ExpectVectorNear(skin.m_pVertices[0].m_vecPosition, SVector3(0, 0, 0.003f));
}

TEST(LeafMeshVertexBuilder, WindWeightIsClampedByMode)
{
    struct SCase
    {
        int m_nMode;
        float m_fWeight;
        float m_fExpected;
    };
    // Mode 6 limits the weight to 0..1, while the other modes tried here limit it to -10..10. So a
    // weight of 3 becomes 1 in mode 6 but stays 3 in mode 7.
    const SCase aCases[] = {{6, 3.0f, 1.0f}, {6, -1.0f, 0.0f}, {7, 3.0f, 3.0f}, {9, 12.0f, 10.0f}, {0, -12.0f, -10.0f}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nMode);
        SLeafMeshBuildParams params;
        params.m_fWindWeight = c.m_fWeight;
        const SSkinMesh skin = BuildSquare(SMatrix3x3(), params, false, c.m_nMode);
        EXPECT_FLOAT_EQ(skin.m_pVertices[1].m_afTexCoords[2], c.m_fExpected);
    }
}

TEST(LeafMeshVertexBuilder, DroppedLeavesCarryNoWind)
{
    SLeafMeshBuildParams params;
    // The wind inputs are nonzero on purpose: the zeros expected below can then only come from
    // m_bNoWind, not from empty input.
    params.m_afWindRows.fill(0.5f);
    params.m_fWindKey = 42.0f;
    params.m_bNoWind = true;
    const SSkinMesh skin = BuildSquare(SMatrix3x3(), params);
    for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        const SMeshVertex& vertex = skin.m_pVertices[i];
        for (const float f : vertex.m_sAttributes.m_afValues)
            EXPECT_EQ(f, 0.0f);
        EXPECT_EQ(vertex.m_afTexCoords[2], 0.0f);
        EXPECT_EQ(vertex.m_afTexCoords[3], 0.0f);
        EXPECT_EQ(vertex.m_afAnchor[3], 0.0f);
    }
}

TEST(LeafMeshVertexBuilder, ColoursFollowTheSwitchAndMode)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bColors;
        int m_nMode;
        std::uint32_t m_uiExpected;
    };
    // Base (0.2, 0.4, 0) plus amounts (1, 0, 0.5): red clamps to 1.
    const SCase aCases[] = {
        {"vertex colours", true, 9, 0xff8066ffu},
        {"colours off", false, 9, 0xffffffffu},
        {"colours off in wind mode 8", false, 8, 0xff006680u},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SLeafMeshBuildParams params;
        params.m_vecColorBase = SVector3(0.2f, 0.4f, 0.0f);
        params.m_vecColorAmount = SVector3(1.0f, 0.0f, 0.5f);
        params.m_fWindWeight = 0.5f;
        const SSkinMesh skin = BuildSquare(SMatrix3x3(), params, c.m_bColors, c.m_nMode);
        EXPECT_EQ(skin.m_pVertices[0].m_uiColor, c.m_uiExpected);
    }
}

TEST(LeafMeshVertexBuilder, CurlAndFoldBendTheLeafButKeepUnitFrames)
{
    SLeafMeshBuildParams params;
    params.m_fCurl = 0.25f;
    params.m_fFold = 0.5f;
    params.m_fTwist = 0.3f;
    const SSkinMesh flat = BuildSquare(StandingFrame(), SLeafMeshBuildParams());
    const SSkinMesh bent = BuildSquare(StandingFrame(), params);
    // Shows that the parameters really moved the corner at (0.5, 1, 0); otherwise the frame checks
    // below would also pass on an undeformed leaf.
    EXPECT_GT((bent.m_pVertices[2].m_vecPosition - flat.m_pVertices[2].m_vecPosition).Length(), 0.05f);
    for (std::uint32_t i = 0; i < bent.m_uiNumVertices; ++i)
    {
        EXPECT_NEAR(bent.m_pVertices[i].m_vecNormal.Length(), 1.0f, 1e-5f);
        // Bending has to turn normal and tangent together, or the two would stop being
        // perpendicular.
        EXPECT_NEAR(bent.m_pVertices[i].m_vecNormal.Dot(bent.m_pVertices[i].m_vecTangent), 0.0f, 1e-5f);
    }
}

TEST(LeafMeshVertexBuilder, ALevelThatDoesNotFitWritesNothing)
{
    SSkinMesh skin;
    skin.ResizeVertices(2);
    // A marker value: if either call wrote even part of the level from vertex 0, it would be
    // overwritten.
    skin.m_pVertices[0].m_vecPosition = SVector3(7, 7, 7);
    BuildLeafMeshVertices(CLeafMeshNode::BuiltInLeafMesh(), 0, skin, 0, SMatrix3x3(), SLeafMeshBuildParams(), false, 9,
                          nullptr, -1);
    // The first call starts inside the skin but needs more than its two vertices; this one starts
    // past the end. Both must be refused as a whole.
    BuildLeafMeshVertices(CLeafMeshNode::BuiltInLeafMesh(), 0, skin, 3, SMatrix3x3(), SLeafMeshBuildParams(), false, 9,
                          nullptr, -1);
    ExpectVectorNear(skin.m_pVertices[0].m_vecPosition, SVector3(7, 7, 7));
}

TEST(LeafMeshVertexBuilder, PuffAndUnifyTurnNormals)
{
    SSkinMesh skin = BuildSquare(SMatrix3x3(), SLeafMeshBuildParams());
    // Amount 1 turns each normal onto the direction from the anchor.
    PuffNormalsFromPoint(1.0f, SVector3(0, 0.5f, -1), 1.0f, skin, 0, skin.m_uiNumVertices);
    for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        const SVector3 vecExpected = (skin.m_pVertices[i].m_vecPosition - SVector3(0, 0.5f, -1)).Normalized();
        ExpectVectorNear(skin.m_pVertices[i].m_vecNormal, vecExpected, 1e-4f);
    }
    // Amount 1 gives every vertex the common direction.
    UnifyLeafNormals(1.0f, skin, 0, skin.m_uiNumVertices);
    for (std::uint32_t i = 1; i < skin.m_uiNumVertices; ++i)
        ExpectVectorNear(skin.m_pVertices[i].m_vecNormal, skin.m_pVertices[0].m_vecNormal, 1e-5f);
    // The fanned normals lean equally to all sides, so their sideways parts cancel and the common
    // direction is the original face normal +Z.
    ExpectVectorNear(skin.m_pVertices[0].m_vecNormal, SVector3(0, 0, 1), 1e-2f);
}

TEST(LeafMeshVertexBuilder, CentrePuffingTurnsFramesByTheirShareOfTheReach)
{
    // A flat 4 x 2 range about the origin: the reach is a quarter of 4, so a vertex at distance d
    // turns d x amount of the way (at most all of it) from +Z toward its outward direction.
    const SVector3 aPositions[] = {{2, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-2, 0, 0}, {0, -1, 0}, {0, 0, 0}};
    struct SCase
    {
        float m_fAmount;
        float m_afDegrees[6];
    };
    // The reach here is 1, so at amount 0.25 the vertex at distance 2 turns 0.5 of the 90 degrees,
    // or 45, and those at distance 1 turn 22.5. At amount 1 the share for distance 2 would be 2
    // and is held at 1, so it stops at 90. The vertex at the centre has no outward direction and
    // never turns.
    const SCase aCases[] = {
        {0.25f, {45.0f, 22.5f, 22.5f, 45.0f, 22.5f, 0.0f}},
        {1.0f, {90.0f, 90.0f, 90.0f, 90.0f, 90.0f, 0.0f}},
        {0.0f, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_fAmount);
        SSkinMesh skin;
        skin.ResizeVertices(8);
        for (std::uint32_t i = 0; i < 8; ++i)
        {
            SMeshVertex& vertex = skin.m_pVertices[i];
            // The two outer vertices are far away so that counting them by mistake would shift the
            // centre and stretch the reach, changing every expected angle.
            vertex.m_vecPosition = i < 6 ? aPositions[i] : SVector3(50.0f, 50.0f, 50.0f);
            vertex.m_vecNormal = SVector3(0, 0, 1);
            vertex.m_vecBinormal = SVector3(0, 1, 0);
            vertex.m_vecTangent = SVector3(1, 0, 0);
        }
        // Vertices 6 and 7 lie outside the range and keep their frames.
        PuffNormalsFromCentre(c.m_fAmount, skin, 0, 6);
        for (std::uint32_t i = 0; i < 8; ++i)
        {
            SCOPED_TRACE(i);
            const SMeshVertex& vertex = skin.m_pVertices[i];
            // The angle table has six entries, so vertices 6 and 7 must not index it; an angle of
            // 0 expects their normal to stay at +Z.
            const float fRadians = i < 6 ? c.m_afDegrees[i] * 0.017453292f : 0.0f;
            const SVector3 vecOut = i < 6 && i != 5 ? aPositions[i].Normalized() : SVector3();
            // A turn by angle t from +Z toward the outward direction gives Z × cos t + out × sin
            // t.
            ExpectVectorNear(vertex.m_vecNormal, SVector3(0, 0, 1) * std::cos(fRadians) + vecOut * std::sin(fRadians));
            // The whole frame turns: it stays orthonormal.
            EXPECT_NEAR(vertex.m_vecNormal.Dot(vertex.m_vecTangent), 0.0f, 1e-5f);
            EXPECT_NEAR(vertex.m_vecNormal.Dot(vertex.m_vecBinormal), 0.0f, 1e-5f);
            EXPECT_NEAR(vertex.m_vecTangent.Length(), 1.0f, 1e-5f);
        }
    }
}

// With every vertex at one point the range has no extent, so the reach is zero and there is no
// outward direction to turn toward. The normals must come back unchanged rather than as the result
// of a division by zero.
TEST(LeafMeshVertexBuilder, CentrePuffingOfAPointRangeChangesNothing)
{
    SSkinMesh skin;
    skin.ResizeVertices(3);
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        skin.m_pVertices[i].m_vecPosition = SVector3(1, 2, 3);
        skin.m_pVertices[i].m_vecNormal = SVector3(0, 0, 1);
    }
    PuffNormalsFromCentre(1.0f, skin, 0, 3);
    PuffNormalsFromCentre(1.0f, skin, 2, 5); // a range running past the end stops there
    // Vertex 7 is past the end of a three-vertex skin, so this range is empty.
    PuffNormalsFromCentre(1.0f, skin, 7, 1);
    for (std::uint32_t i = 0; i < 3; ++i)
        ExpectVectorNear(skin.m_pVertices[i].m_vecNormal, SVector3(0, 0, 1));
}

TEST(LeafMeshVertexBuilder, MirroredLeavesTurnTheirLightingBackAboutOutAndRight)
{
    struct SCase
    {
        const char* m_szName;
        float m_fUp, m_fOut, m_fRight;
        bool m_bMirroredUndoes;
    };
    const SCase aCases[] = {
        {"out", 0.0f, 0.3f, 0.0f, true},
        {"right", 0.0f, 0.0f, 0.3f, true},
        {"up", 0.3f, 0.0f, 0.0f, false},
    };
    const SSkinMesh original = BuildSquare(StandingFrame(), SLeafMeshBuildParams());
    // How far the frames of the skin's first vertex are from where they started.
    const auto Drift = [&original](const SSkinMesh& skin) {
        const SMeshVertex& was = original.m_pVertices[0];
        const SMeshVertex& now = skin.m_pVertices[0];
        return (now.m_vecNormal - was.m_vecNormal).Length() + (now.m_vecTangent - was.m_vecTangent).Length() +
               (now.m_vecBinormal - was.m_vecBinormal).Length();
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SSkinMesh skin = original;
        TurnLeafLightingFrames(c.m_fUp, c.m_fOut, c.m_fRight, false, skin, 0, skin.m_uiNumVertices);
        // Without this check, a function that did nothing would pass as having undone its own
        // turn.
        EXPECT_GT(Drift(skin), 0.1f);
        // The same amounts are applied again to the already turned skin, now as a mirrored leaf.
        // If mirroring reverses the turn, the second call cancels the first; the "up" turn isn't
        // reversed, so the frames stay away from their start.
        TurnLeafLightingFrames(c.m_fUp, c.m_fOut, c.m_fRight, true, skin, 0, skin.m_uiNumVertices);
        EXPECT_EQ(Drift(skin) < 1e-5f, c.m_bMirroredUndoes);
    }
}

TEST(LeafMeshVertexBuilder, NoLightingAdjustmentLeavesFramesUntouched)
{
    const SSkinMesh original = BuildSquare(StandingFrame(), SLeafMeshBuildParams());
    // The copy needs vertices of its own, or the comparison below would set the skin against
    // itself.
    SSkinMesh skin = original;
    TurnLeafLightingFrames(0.0f, 0.0f, 0.0f, true, skin, 0, skin.m_uiNumVertices);
    // A byte comparison allows no rounding at all, so zero amounts must leave the stored values
    // exactly as they were, even with the mirrored flag set.
    EXPECT_EQ(std::memcmp(skin.m_pVertices, original.m_pVertices, sizeof(SMeshVertex) * skin.m_uiNumVertices), 0);
}
