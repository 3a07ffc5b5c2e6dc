/*
 * Builds caps on the end of a straight skinned branch and checks their meshes, level-of-detail
 * targets and manipulator handles. CCapFixture computes the branch first and attaches the cap
 * afterwards, because the cap takes its rim from the finished skin. A test then sets parameters,
 * calls Build and looks at the disc and lip of level 0. Expected positions are derived from the
 * branch's last spine point and from the skin vertices that start at its m_nFirstVertex. Whether a
 * cap closes the end is decided by counting the triangles at each edge.
 */
#include "nodes/cap/CCapNode.h"

#include "framework/SMeshVertex.h"
#include "nodes/SManipulatorHandleList.h"
#include "nodes/branch/CBranchNode.h"
#include "tests/support/BranchSkinSetup.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace
{

// A skinned straight branch of length 8 and radius 1 along +Z with a cap on its end.
class CCapFixture
{
public:
    // Uses the caller's branch if there is one and makes its own otherwise. A branch passed in has
    // to outlive the fixture, whose destructor still detaches the cap from it. m_pOwned is
    // declared before m_branch, so it is set by the time the reference is bound to it.
    explicit CCapFixture(int nRadial, CBranchNode* pBranch = nullptr)
        : m_pOwned(pBranch == nullptr ? std::make_unique<CBranchNode>() : nullptr),
          m_branch(pBranch != nullptr ? *pBranch : *m_pOwned)
    {
        PrepareSkinnedBranch(m_branch, StraightSpine(4, 8.0f, 1.0f, 1.0f), nRadial, 1.0f);
        // Level zero starts without spine points. ComputeFullGeometry fills them, and End reads
        // the last one.
        m_branch.GetLevelZero().m_vSpinePoints.clear();
        m_branch.SetState(CNode::NS_VALID_POSITION, true);
        SetSetting(m_branch, CBranchNode::R_SKIN_VISIBILITY, 1.0f);
        m_branch.ComputeFullGeometry();
        m_branch.AddChild(&m_cap, true);
    }
    // Runs before the members are destroyed, so the cap is detached while both it and the branch
    // still exist.
    ~CCapFixture() { m_branch.RemoveChild(&m_cap, true); }
    CCapFixture(const CCapFixture&) = delete;
    CCapFixture& operator=(const CCapFixture&) = delete;

    void Set(int nRecord, float fValue) { m_cap.GetParameters()[nRecord].m_base.SetFloat(fValue); }
    void SetInt(int nRecord, int nValue) { m_cap.GetParameters()[nRecord].m_base.SetInt(nValue); }
    // Parameters have to be set before this call to show in the meshes. The spine step comes
    // first, then the geometry of level 0.
    void Build()
    {
        m_cap.ComputeSpine();
        m_cap.BuildGeometry(0);
    }
    // Refers into the branch's vector, so it is valid until the branch's spine is computed again.
    const SSpinePoint& End() const { return m_branch.GetLevelZero().m_vSpinePoints.back(); }

    // Null when the caller supplied the branch.
    std::unique_ptr<CBranchNode> m_pOwned;
    CBranchNode& m_branch;
    CCapNode m_cap;
};

// Edges of the meshes' triangles after merging vertices at equal positions; triangles that
// collapse to a line are left out. Each edge maps to its number of uses.
std::map<std::pair<int, int>, int> CountEdgeUses(const std::vector<const SSkinMesh*>& apMeshes)
{
    std::map<std::array<float, 3>, int> mapIds;
    const auto id = [&mapIds](const SVector3& p) {
        // emplace keeps an entry that exists, so a known position returns its old number and a new
        // one gets the next free number. Vertices of the disc and the lip thus share numbers where
        // they coincide.
        return mapIds.emplace(std::array<float, 3>{p.x, p.y, p.z}, int(mapIds.size())).first->second;
    };
    std::map<std::pair<int, int>, int> mapEdges;
    for (const SSkinMesh* pMesh : apMeshes)
    {
        for (std::uint32_t t = 0; t + 2 < pMesh->m_uiNumIndices; t += 3)
        {
            const int a[3] = {id(pMesh->m_pVertices[pMesh->m_pIndices[t]].m_vecPosition),
                              id(pMesh->m_pVertices[pMesh->m_pIndices[t + 1]].m_vecPosition),
                              id(pMesh->m_pVertices[pMesh->m_pIndices[t + 2]].m_vecPosition)};
            // A triangle with the numbers 3, 3, 5 would count the edge 3-5 twice and make an open
            // border look closed.
            if (a[0] == a[1] || a[1] == a[2] || a[0] == a[2])
                continue;
            for (int e = 0; e < 3; ++e)
                ++mapEdges[std::minmax(a[e], a[(e + 1) % 3])];
        }
    }
    return mapEdges;
}

// Counts the edges with exactly nUses uses: 1 finds the open border, 2 the joined edges.
int CountEdgesUsed(const std::map<std::pair<int, int>, int>& mapEdges, int nUses)
{
    int nCount = 0;
    for (const auto& [edge, nEdgeUses] : mapEdges)
        nCount += nEdgeUses == nUses ? 1 : 0;
    return nCount;
}

} // namespace

TEST(CCapNodeGeometry, CapsCloseTheBranchEndWithTheExpectedTriangles)
{
    struct SCase
    {
        const char* m_szName;
        int m_nRadial;        // rim vertices n
        int m_nRings;         // "Segments:Rings"
        int m_nLip;           // "Segments:Lip"
        float m_fThickness;   // "Cap:Lip:Thickness"
        float m_fSlope;       // "Cap:Slope"
        float m_fSpread;      // "Cap:Spread", with "Cap:Offset" 0.3 when not 0
        std::uint32_t m_uiDiscVertices;
        std::uint32_t m_uiDiscTriangles;
        std::uint32_t m_uiLipTriangles;
    };
    // With n rim vertices and r rings above zero, the disc has r * n + 1 vertices and n + 2n(r -
    // 1) triangles: 8 and 3 give 25 and 40. Without rings a fan of n - 2 triangles spans the rim,
    // 6 for a rim of 8. The lip has 2n triangles per segment, so 8 and 3 give 48.
    const SCase aCases[] = {
        {"defaults", 8, 1, 1, 0.0f, 0.5f, 0.0f, 9, 8, 16},
        {"four rings", 8, 3, 1, 0.0f, 0.5f, 0.0f, 25, 40, 16},
        {"no rings: a fan over the rim", 8, 0, 1, 0.0f, 0.5f, 0.0f, 9, 6, 16},
        {"three lip segments", 8, 1, 3, 0.2f, 0.5f, 0.0f, 9, 8, 48},
        {"an odd rim", 7, 2, 2, 0.3f, -0.5f, 0.0f, 15, 21, 28},
        {"a thick lip", 12, 2, 1, 0.5f, 0.0f, 0.0f, 25, 36, 24},
        {"a raised, spread cap", 10, 2, 2, 0.2f, 0.5f, 0.8f, 21, 30, 40},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CCapFixture fixture(c.m_nRadial);
        fixture.SetInt(CCapNode::R_SEGMENTS_RINGS, c.m_nRings);
        fixture.SetInt(CCapNode::R_SEGMENTS_LIP, c.m_nLip);
        fixture.Set(CCapNode::R_CAP_LIP_THICKNESS, c.m_fThickness);
        fixture.Set(CCapNode::R_CAP_SLOPE, c.m_fSlope);
        fixture.Set(CCapNode::R_CAP_SPREAD, c.m_fSpread);
        fixture.Set(CCapNode::R_CAP_OFFSET, c.m_fSpread != 0.0f ? 0.3f : 0.0f);
        fixture.Build();
        ASSERT_TRUE(fixture.m_cap.IsGeometryBuilt());
        const SCapNodeGeometry& level = *fixture.m_cap.GetLevel(0);
        EXPECT_FALSE(level.m_bRemoved);
        EXPECT_EQ(level.m_sDisc.m_uiNumVertices, c.m_uiDiscVertices);
        EXPECT_EQ(level.m_sDisc.GetTriangleCount(), c.m_uiDiscTriangles);
        EXPECT_EQ(level.m_sLip.GetTriangleCount(), c.m_uiLipTriangles);
        // Each ring of the lip repeats its first vertex to close the texture, which makes n + 1
        // vertices per ring: a rim of 8 with one segment has 2 * 9 = 18.
        EXPECT_EQ(level.m_sLip.m_uiNumVertices, std::uint32_t((c.m_nLip + 1) * (c.m_nRadial + 1)));

        // Watertight: only the branch's own last ring is open, every other edge joins two triangles.
        const auto mapEdges = CountEdgeUses({&level.m_sDisc, &level.m_sLip});
        EXPECT_EQ(CountEdgesUsed(mapEdges, 1), c.m_nRadial);
        // The two counts add up to the whole map only if no edge has three or more uses.
        EXPECT_EQ(CountEdgesUsed(mapEdges, 1) + CountEdgesUsed(mapEdges, 2), int(mapEdges.size()));
        // The lip's first ring is the branch's last ring, vertex for vertex.
        const SSpinePoint& end = fixture.End();
        const SSkinMesh& skin = fixture.m_branch.GetLevelZero().m_sMainSkin;
        // Runs up to and including m_nRadial, to cover the repeated vertex that closes the ring.
        // The comparison is exact, since even a tiny gap would show as a crack.
        for (int i = 0; i <= c.m_nRadial; ++i)
            EXPECT_EQ(level.m_sLip.m_pVertices[i].m_vecPosition,
                      skin.m_pVertices[end.m_nFirstVertex + i].m_vecPosition);
    }
}

TEST(CCapNodeGeometry, DefaultDiscIsASlantedPlaneOverTheEnd)
{
    CCapFixture fixture(8);
    fixture.Build();
    const SSkinMesh& disc = fixture.m_cap.GetLevel(0)->m_sDisc;
    const SSpinePoint& end = fixture.End();
    const SSkinMesh& skin = fixture.m_branch.GetLevelZero().m_sMainSkin;
    const float r = end.m_fRadius;
    for (int k = 0; k < 8; ++k)
    {
        // The default slope of 0.5 tilts the plane across the end. With 8 rim vertices the rise is
        // half a radius at k = 0, a quarter at k = 2 and k = 6, and nothing at k = 4.
        const float fRise = 0.5f * r * (1.0f + std::cos(2.0f * std::numbers::pi_v<float> * float(k) / 8.0f)) * 0.5f;
        const SVector3 vecRim = skin.m_pVertices[end.m_nFirstVertex + k].m_vecPosition;
        EXPECT_NEAR(disc.m_pVertices[k].m_vecPosition.z, vecRim.z + fRise, 1e-5f) << k;
        EXPECT_NEAR(disc.m_pVertices[k].m_vecPosition.x, vecRim.x, 1e-5f) << k;
    }
    // Index 8 is the centre, stored after the eight rim vertices. It lies halfway up the slope, at
    // a quarter of the radius.
    EXPECT_NEAR(disc.m_pVertices[8].m_vecPosition.z, end.m_vecPosition.z + 0.25f * r, 1e-5f);
    EXPECT_FLOAT_EQ(disc.m_pVertices[8].m_afTexCoords[0], 0.5f);
    EXPECT_FLOAT_EQ(fixture.m_cap.GetHandleSize(), 0.25f * r);
    // The lip takes the branch's material; without tiles it has no UV area.
    EXPECT_EQ(fixture.m_cap.GetLipUvArea(), -10);
}

TEST(CCapNodeGeometry, InsideOutCapsFaceTheOtherWay)
{
    class CInsideOutBranch : public CBranchNode
    {
    public:
        bool IsInsideOut() const override { return true; }
    };
    CCapFixture normal(8);
    normal.Build();
    // Declared before the fixture that borrows it, so it is still alive when the fixture's
    // destructor removes the cap.
    CInsideOutBranch inverted;
    CCapFixture flipped(8, &inverted);
    flipped.Build();
    ASSERT_TRUE(flipped.m_cap.IsInsideOut());
    const SSkinMesh& a = normal.m_cap.GetLevel(0)->m_sDisc;
    const SSkinMesh& b = flipped.m_cap.GetLevel(0)->m_sDisc;
    ASSERT_EQ(a.m_uiNumIndices, b.m_uiNumIndices);
    for (std::uint32_t t = 0; t < a.m_uiNumIndices; t += 3)
    {
        // The first index stays and the other two trade places: 0, 1, 2 against 0, 2, 1. That
        // reverses the winding, and the normals have to be negated to match.
        EXPECT_EQ(a.m_pIndices[t], b.m_pIndices[t]);
        EXPECT_EQ(a.m_pIndices[t + 1], b.m_pIndices[t + 2]);
    }
    for (std::uint32_t v = 0; v < a.m_uiNumVertices; ++v)
        EXPECT_EQ(a.m_pVertices[v].m_vecNormal, -b.m_pVertices[v].m_vecNormal);
    // The lip's first ring keeps the branch's rim normals, which already face the branch's way.
    const SSkinMesh& skin = inverted.GetLevelZero().m_sMainSkin;
    // Looks up the rim in the inverted branch's own skin, since its normals were already turned
    // when that skin was built.
    const SSpinePoint& end = flipped.End();
    EXPECT_EQ(flipped.m_cap.GetLevel(0)->m_sLip.m_pVertices[0].m_vecNormal,
              skin.m_pVertices[end.m_nFirstVertex].m_vecNormal);
}

TEST(CCapNodeGeometry, ParentsWithoutSkinGiveNoGeometry)
{
    CCapFixture fixture(8);
    CCapNode orphan;
    // Without a parent the cap has no rim to read. Level 0 still exists afterwards, but is marked
    // as removed and has no geometry.
    orphan.ComputeSpine();
    orphan.BuildGeometry(0);
    EXPECT_FALSE(orphan.IsGeometryBuilt());
    EXPECT_FALSE(orphan.TestState(CNode::NS_HAS_SKIN));
    EXPECT_TRUE(orphan.GetLevel(0)->m_bRemoved);
    // Without an end to sit on there is nothing to place handles around.
    SManipulatorHandleList handles;
    orphan.CreateManipulators(handles);
    // Holds for an empty list as well as for one whose entries have been left untouched.
    for (const SManipulatorHandle& handle : handles.m_aHandles)
        EXPECT_EQ(handle.m_pNode, nullptr);

    // A cap offers no skin of its own.
    CCapNode onCap;
    fixture.m_cap.AddChild(&onCap, true);
    onCap.ComputeSpine();
    onCap.BuildGeometry(0);
    EXPECT_FALSE(onCap.IsGeometryBuilt());
    EXPECT_TRUE(onCap.GetLevel(0)->m_bRemoved);
    EXPECT_EQ(onCap.GetLevel(0)->m_sDisc.m_uiNumVertices, 0u);
    // onCap is declared after the fixture and is destroyed before it, so it has to leave its
    // parent here.
    fixture.m_cap.RemoveChild(&onCap, true);
}

TEST(CCapNodeGeometry, LevelsFollowTheBranchAndCollapseIntoItsTip)
{
    CCapFixture fixture(8);
    fixture.SetInt(CCapNode::R_SEGMENTS_RINGS, 3);
    fixture.Build();
    // Adding levels after Build keeps level 0, whose vertices are read again at the end of the
    // test.
    fixture.m_cap.SetLodCount(3);
    ASSERT_EQ(fixture.m_cap.GetLevelCount(), 3);
    // At the halfway point three rings decay to 1.5, of which one remains. That gives the 8 * 1 +
    // 1 = 9 disc vertices expected below.
    fixture.m_cap.BuildLodGeometry(1, 0.5f, false);
    fixture.m_cap.BuildLodGeometry(2, 1.0f, true);
    const SCapNodeGeometry& middle = *fixture.m_cap.GetLevel(1);
    const SCapNodeGeometry& last = *fixture.m_cap.GetLevel(2);
    EXPECT_FALSE(middle.m_bRemoved);
    // "Dynamic LOD:Ring segments" decays linearly: half the rings at the middle level.
    EXPECT_EQ(middle.m_sDisc.m_uiNumVertices, 8u * 1u + 1u);
    EXPECT_TRUE(last.m_bRemoved);
    const SVector3 vecTip = fixture.End().m_vecPosition;
    // m_afLodData holds the position a vertex morphs towards. In the middle level that is the
    // branch's tip for every disc vertex, so the cap shrinks to a point before the last level
    // removes it.
    for (std::uint32_t v = 0; v < middle.m_sDisc.m_uiNumVertices; ++v)
    {
        const SMeshVertex& vertex = middle.m_sDisc.m_pVertices[v];
        EXPECT_EQ(SVector3(vertex.m_afLodData[0], vertex.m_afLodData[1], vertex.m_afLodData[2]), vecTip);
    }
    // Level 0 morphs onto itself.
    const SMeshVertex& first = fixture.m_cap.GetLevel(0)->m_sDisc.m_pVertices[0];
    EXPECT_EQ(SVector3(first.m_afLodData[0], first.m_afLodData[1], first.m_afLodData[2]), first.m_vecPosition);
}

TEST(CCapNodeGeometry, SpreadWidensTheRaisedPartOnly)
{
    CCapFixture flat(8);
    // Both caps get the same offset, because spread acts on the raised part and would have nothing
    // to widen on a cap without one.
    flat.Set(CCapNode::R_CAP_OFFSET, 0.5f);
    flat.Build();
    CCapFixture spread(8);
    spread.Set(CCapNode::R_CAP_OFFSET, 0.5f);
    spread.Set(CCapNode::R_CAP_SPREAD, 1.0f);
    spread.Build();
    const SSkinMesh& a = flat.m_cap.GetLevel(0)->m_sDisc;
    const SSkinMesh& b = spread.m_cap.GetLevel(0)->m_sDisc;
    const SVector3 vecTip = flat.End().m_vecPosition;
    // The rim moves away from the axis, the centre on the axis stays.
    for (int k = 0; k < 8; ++k)
    {
        const SVector3 p = a.m_pVertices[k].m_vecPosition - vecTip;
        const SVector3 q = b.m_pVertices[k].m_vecPosition - vecTip;
        // Compares squared distances from the branch's axis, which runs along z through the tip.
        // Heights must stay equal, so the spread is purely sideways.
        EXPECT_GT(q.x * q.x + q.y * q.y, p.x * p.x + p.y * p.y) << k;
        EXPECT_FLOAT_EQ(q.z, p.z) << k;
    }
    EXPECT_EQ(a.m_pVertices[8].m_vecPosition, b.m_pVertices[8].m_vecPosition);
}

// A built cap counts as drawn, and offers seven arcs around its disc's centre, turned with the
// cap's angle, each driving one of its values; a list cut short takes the handles that fit.
TEST(CCapNodeGeometry, BuiltCapsAreDrawnAndPlaceSevenArcsAroundTheDiscCentre)
{
    CCapFixture fixture(8);
    fixture.Set(CCapNode::R_CAP_OFFSET, 0.5f);
    fixture.Set(CCapNode::R_CAP_ANGLE, 0.25f);
    fixture.Build();
    ASSERT_TRUE(fixture.m_cap.IsGeometryBuilt());
    EXPECT_TRUE(fixture.m_cap.TestState(CNode::NS_HAS_SKIN));

    SManipulatorHandleList handles;
    // Two entries exist beforehand, to show that the seven handles are appended after them: 2 + 7
    // = 9, with the first entry unchanged.
    handles.m_aHandles.resize(2);
    fixture.m_cap.CreateManipulators(handles);
    ASSERT_EQ(handles.GetCount(), 9);
    EXPECT_EQ(handles.m_aHandles[0].m_pNode, nullptr);
    const SSpinePoint& end = fixture.End();
    // An offset of 0.5 lifts the handles by half a radius along the end's axis, row 2 of its
    // frame. The lift that the slope gives the disc's centre is not included.
    const SVector3 vecCentre = end.m_vecPosition + end.m_mFrame.GetRow(2) * (0.5f * end.m_fRadius);
    // Slope appears twice because two arcs drive the same value, so a target does not identify a
    // handle.
    const std::pair<const char*, int> aExpected[] = {
        {"Angle", CCapNode::R_CAP_ANGLE},
        {"Slope", CCapNode::R_CAP_SLOPE},
        {"Slope", CCapNode::R_CAP_SLOPE},
        {"Displacement", CCapNode::R_DISPLACEMENT_AMOUNT},
        {"Offset", CCapNode::R_CAP_OFFSET},
        {"Lip thickness", CCapNode::R_CAP_LIP_THICKNESS},
        {"Lip height", CCapNode::R_CAP_LIP_HEIGHT},
    };
    for (int k = 0; k < 7; ++k)
    {
        // The first two entries belong to the caller, so the cap's handles start at index 2.
        const SManipulatorHandle& handle = handles.m_aHandles[std::size_t(2 + k)];
        SCOPED_TRACE(k);
        EXPECT_EQ(handle.m_pNode, &fixture.m_cap);
        EXPECT_EQ(handle.m_nKind, SManipulatorHandle::knKindNode);
        EXPECT_EQ(handle.m_strName, QString::fromLatin1(aExpected[k].first));
        EXPECT_EQ(handle.m_nTarget, aExpected[k].second);
        EXPECT_NEAR((handle.m_vecPosition - vecCentre).Length(), 0.0f, 1e-5f);
        EXPECT_FLOAT_EQ(handle.m_fSize, 1.8f);
        EXPECT_LT(handle.m_afArcRadii[0], handle.m_afArcRadii[1]);
    }
    // The angle arc spans a quarter turn in radians; with the cap turned a quarter, the slope
    // arcs keep the end's own frame.
    EXPECT_NEAR(handles.m_aHandles[2].m_afArcAngles[0], -0.7853982f, 1e-6f);
    EXPECT_NEAR(handles.m_aHandles[2].m_afArcAngles[1], 0.7853982f, 1e-6f);
    EXPECT_FLOAT_EQ(handles.m_aHandles[2].m_afDragFactors[0], 500.0f);
    EXPECT_FLOAT_EQ(handles.m_aHandles[3].m_afDragFactors[0], -250.0f);
    // Compared row by row with the frame of the branch's end, which the cap's angle of 0.25 would
    // have turned.
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR((handles.m_aHandles[3].m_matFrame.GetRow(r) - end.m_mFrame.GetRow(r)).Length(), 0.0f, 1e-5f)
            << r;

    // The offset followed on the next refresh.
    fixture.Set(CCapNode::R_CAP_OFFSET, 0.0f);
    // Cuts off the last of the seven handles, leaving room for six. UpdateManipulators takes no
    // list: it refreshes the one given to CreateManipulators and must keep to its new length.
    handles.m_aHandles.resize(8);
    fixture.m_cap.UpdateManipulators();
    ASSERT_EQ(handles.GetCount(), 8);
    // With the offset back at 0 the centre drops to the end of the spine, so the six handles that
    // are left have to sit there.
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR((handles.m_aHandles[std::size_t(2 + k)].m_vecPosition - end.m_vecPosition).Length(), 0.0f, 1e-5f)
            << k;
}
