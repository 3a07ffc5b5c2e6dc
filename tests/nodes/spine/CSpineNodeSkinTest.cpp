/*
 * Tests the geometry that spine nodes build: rings and caps, forks, blade and mesh fronds, wind
 * values, welds and manipulator handles. The fixture fixes the segment counts, so that the tests
 * can work out vertex and index numbers and compare them exactly. Tests change generator settings,
 * compute, and then walk from a generator's spines to a LOD record, its arms and their meshes.
 * Helpers collect those meshes, look for non-finite words and bad indices, find open edges and
 * flatten the geometry for comparison. Some tests also send a node through a recording sink to see
 * which part numbers it exports.
 */
#include "nodes/spine/CSpineNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/SCapGeometry.h"
#include "nodes/SManipulatorHandleList.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/nodes/spine/SpineFixtureModel.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelMultiProperty.h"
#include "tests/support/LeafLevelMesh.h"
#include "tests/support/RecordingExportSink.h"
#include "tests/support/ThreadCountRuns.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace SpineFixture;

namespace
{
// The program under a chosen wind layout (9: none, 5: flat, 6: layered).
class CSpineSkinTestApp : public CGeneratorRowsTestApp
{
public:
    // The layout can change between computes without any property being edited, so a test that
    // sets it must also invalidate the nodes.
    int GetVertexAttributeLayout() override { return m_nLayout; }
    int m_nLayout = 9;
};

// The app is declared before the document and so outlives it; TearDown clears the active document
// before either is destroyed.
class CSpineSkinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app.SetActiveDocument(&m_document);
        m_fixture = BuildSpineFixture(Model());
        ASSERT_NE(m_fixture.m_pLimbs, nullptr);
        // Exact ring counts: seven segments around, twenty along.
        for (CGenerator* pGenerator : {m_fixture.m_pTrunk, m_fixture.m_pLimbs, m_fixture.m_pTwigs})
        {
            // Style 3 takes the counts both along and around as whole numbers. Seven segments
            // around then give rings of 8 vertices, the last one repeating the first to close the
            // seam.
            SetSpineValue(pGenerator, u"Segments:Style", 3.0f);
            SetSpineValue(pGenerator, u"Segments:Radial", 7.0f);
            SetSpineValue(pGenerator, u"Segments:Length", 20.0f);
        }
    }
    void TearDown() override { m_app.SetActiveDocument(nullptr); }

    CTreeModel& Model() { return m_document.GetModel(); }
    void Compute() { Model().ComputeHeadless(0); }

    CSpineSkinTestApp m_app;
    CTreeDocument m_document;
    SSpineFixture m_fixture;
};

// Makes the next compute rebuild the nodes when nothing in their properties has changed, as after
// a switch of wind layout or between two runs on different thread counts.
void SpineInvalidateAll(CTreeModel& model)
{
    for (CGenerator* pGenerator : model.GetGenerators())
        pGenerator->InvalidateNodes();
}

// Reads the vertices as plain float words and stops at the first bad one, adding a failure that
// names its place. An empty mesh passes, so callers that need geometry must check for it
// themselves.
bool SpineMeshIsFinite(const SSkinMesh& mesh)
{
    for (std::uint32_t v = 0; v < mesh.m_uiNumVertices; ++v)
    {
        const SMeshVertex& vertex = mesh.m_pVertices[v];
        const float* pfWords = reinterpret_cast<const float*>(&vertex);
        for (int w = 0; w < SMeshVertex::knWords; ++w)
        {
            // These two words are left out of the float test, so a non-finite pattern in them is
            // not reported.
            if (w == 39 || w == 40)
                continue;
            if (!std::isfinite(pfWords[w]))
            {
                ADD_FAILURE() << "vertex " << v << " of " << mesh.m_uiNumVertices << " word " << w;
                return false;
            }
        }
    }
    for (std::uint32_t i = 0; i < mesh.m_uiNumIndices; ++i)
    {
        // The last valid index is one below the vertex count; an index equal to the count already
        // points past the buffer.
        if (mesh.m_pIndices[i] >= mesh.m_uiNumVertices)
        {
            ADD_FAILURE() << "index " << i << " of " << mesh.m_uiNumIndices << " is " << mesh.m_pIndices[i] << " of "
                          << mesh.m_uiNumVertices;
            return false;
        }
    }
    return true;
}

// Every mesh of every arm of every spine of the model.
std::vector<const SSkinMesh*> SpineMeshesOf(CTreeModel& model)
{
    // The order is fixed: generator, spine, LOD, arm, then skin, cap and blade fronds.
    // SpineGeometryWords depends on it to compare two builds. The pointers are borrowed from the
    // nodes and hold only until the geometry is rebuilt. Mesh fronds are not gathered; the test
    // that builds them checks them directly.
    std::vector<const SSkinMesh*> apMeshes;
    for (CGenerator* pGenerator : model.GetGenerators())
        for (CSpineNode* pSpine : SpinesOf(pGenerator))
            for (const SSpineLodRecord& record : pSpine->GetLodRecords())
                for (const auto& pArm : record.m_apArms)
                {
                    if (!pArm)
                        continue;
                    if (pArm->m_pSkin)
                        apMeshes.push_back(pArm->m_pSkin.get());
                    if (pArm->m_pCap)
                        apMeshes.push_back(&pArm->m_pCap->m_cMesh);
                    if (pArm->m_pBladeFronds)
                        apMeshes.push_back(pArm->m_pBladeFronds.get());
                }
    return apMeshes;
}

// Triangles of the arm's skin and cap: vertex count, triangle count, and the edges that only one
// triangle uses once equal positions are merged.
struct SSpineSurface
{
    std::size_t m_uTriangles = 0;
    std::vector<std::array<SVector3, 2>> m_aOpenEdges;
};

// Gives equal positions one id, so the repeated seam vertices and the rim shared by skin and cap
// count as the same points. It then counts how many triangles use each edge: two for an edge
// inside a closed surface, one on a border.
SSpineSurface SpineSurfaceOf(const SSpineArmGeometry& arm)
{
    SSpineSurface surface;
    std::map<std::array<float, 3>, int> mapIds;
    std::vector<SVector3> aPoints;
    auto idOf = [&](const SVector3& p) {
        const std::array<float, 3> key{p.x, p.y, p.z};
        // The new id is the current number of points; a position seen before keeps its old id and
        // adds no point.
        const auto [it, bNew] = mapIds.emplace(key, int(aPoints.size()));
        if (bNew)
            aPoints.push_back(p);
        return it->second;
    };
    std::map<std::pair<int, int>, int> mapEdges;
    for (const SSkinMesh* pMesh : {arm.m_pSkin.get(), arm.m_pCap ? &arm.m_pCap->m_cMesh : nullptr})
    {
        if (pMesh == nullptr)
            continue;
        // The bound stops before an incomplete last triple.
        for (std::uint32_t i = 0; i + 2 < pMesh->m_uiNumIndices; i += 3)
        {
            std::array<int, 3> an{};
            for (int c = 0; c < 3; ++c)
                an[std::size_t(c)] = idOf(pMesh->m_pVertices[pMesh->m_pIndices[i + std::uint32_t(c)]].m_vecPosition);
            // Triangles that collapse once their points are merged have no area, and their edges
            // would distort the use counts.
            if (an[0] == an[1] || an[1] == an[2] || an[0] == an[2])
                continue;
            ++surface.m_uTriangles;
            for (int c = 0; c < 3; ++c)
            {
                const int a = an[std::size_t(c)];
                const int b = an[std::size_t((c + 1) % 3)];
                // The smaller id goes first, so two neighbours running along an edge in opposite
                // directions count for the same one.
                ++mapEdges[{std::min(a, b), std::max(a, b)}];
            }
        }
    }
    for (const auto& [edge, nUses] : mapEdges)
    {
        // An edge used three or more times is not reported either; only single use marks an
        // opening.
        if (nUses == 1)
            surface.m_aOpenEdges.push_back({aPoints[std::size_t(edge.first)], aPoints[std::size_t(edge.second)]});
    }
    return surface;
}

// Indices the skin builder writes for the arm's rings: a strip of 2 max(n, m) per ring pair.
std::uint32_t SpineExpectedSkinIndices(const SSpineArmGeometry& arm)
{
    // A ring pair takes two triangles per segment of the finer ring. Two rings of 8 vertices have
    // 7 segments and need 6 * 7 = 42 indices; 21 such rings form 20 pairs and need 840.
    std::uint32_t uiIndices = 0;
    for (std::size_t i = 0; i + 1 < arm.m_vSamples.size(); ++i)
        uiIndices += 6u * std::uint32_t(std::max(arm.m_vSamples[i].m_nVertexCount, arm.m_vSamples[i + 1].m_nVertexCount) - 1);
    // A cap border adds one more band to the skin, as wide as the last ring: with 11 vertices, 6 *
    // 10 = 60 further indices.
    if (arm.m_pCap && arm.m_pCap->m_fBorder != 0.0f)
        uiIndices += 6u * std::uint32_t(arm.m_vSamples.back().m_nVertexCount - 1);
    return uiIndices;
}

std::vector<float> SpineGeometryWords(CTreeModel& model)
{
    // Puts the raw vertex words and then the indices of each mesh into one list. A NaN is unequal
    // to itself, so one anywhere would make two identical builds compare as different.
    std::vector<float> afWords;
    for (const SSkinMesh* pMesh : SpineMeshesOf(model))
    {
        const float* pfBegin = reinterpret_cast<const float*>(pMesh->m_pVertices);
        afWords.insert(afWords.end(), pfBegin, pfBegin + std::size_t(pMesh->m_uiNumVertices) * SMeshVertex::knWords);
        for (std::uint32_t i = 0; i < pMesh->m_uiNumIndices; ++i)
            afWords.push_back(float(pMesh->m_pIndices[i]));
    }
    return afWords;
}
} // namespace

TEST_F(CSpineSkinTest, RingsFollowTheSegmentSettingsAndCloseTheirSeams)
{
    struct SCase
    {
        float m_fStyle;
        float m_fRadial;
        bool m_bCap;
        float m_fBorder;
        int m_nRingVertices;
    };
    // A ring has one vertex more than its radial count: 7 gives 8, 10 gives 11 and 4 gives 5. The
    // cases cover an end without a cap, a cap without a border and caps with one.
    const SCase aCases[] = {
        {3.0f, 7.0f, true, 0.0f, 8},
        {3.0f, 7.0f, false, 0.0f, 8},
        {1.0f, 10.0f, true, 0.25f, 11},
        {3.0f, 4.0f, true, 0.5f, 5},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "style " << c.m_fStyle << " radial " << c.m_fRadial << " border " << c.m_fBorder);
        // A broken twig ends at full radius, so its end gets a cap.
        SetSpineValue(m_fixture.m_pTwigs, u"Segments:Style", c.m_fStyle);
        SetSpineValue(m_fixture.m_pTwigs, u"Segments:Radial", c.m_fRadial);
        SetSpineValue(m_fixture.m_pTwigs, u"Geometry Types:Cap", c.m_bCap ? 1.0f : 0.0f);
        SetSpineValue(m_fixture.m_pTwigs, u"Branch:Cap:Border", c.m_fBorder);
        Compute();
        const std::vector<CSpineNode*> apTwigs = SpinesOf(m_fixture.m_pTwigs);
        ASSERT_FALSE(apTwigs.empty());
        const SSpineArmGeometry& arm = *apTwigs[0]->GetLodRecords().at(0).m_apArms[CSpineNode::ARM_MAIN];
        ASSERT_GE(arm.m_vSamples.size(), 2u);
        ASSERT_TRUE(arm.m_pSkin);
        for (const SSpinePoint& sample : arm.m_vSamples)
        {
            ASSERT_EQ(sample.m_nVertexCount, c.m_nRingVertices);
            const SMeshVertex* pRing = arm.m_pSkin->m_pVertices + sample.m_nFirstVertex;
            // The seam must match exactly, not nearly: SpineSurfaceOf merges only equal positions,
            // and a small gap would show up as open edges along the twig.
            EXPECT_EQ(pRing[c.m_nRingVertices - 1].m_vecPosition, pRing[0].m_vecPosition);
        }
        EXPECT_EQ(arm.m_pSkin->m_uiNumIndices, SpineExpectedSkinIndices(arm));
        // The arm holds a cap object exactly when the setting asks for one.
        EXPECT_EQ(bool(arm.m_pCap), c.m_bCap);
        for (const SSkinMesh* pMesh : SpineMeshesOf(Model()))
            EXPECT_TRUE(SpineMeshIsFinite(*pMesh));

        // Skin and cap close the twig everywhere but at its base ring.
        const SSpineSurface surface = SpineSurfaceOf(arm);
        EXPECT_GT(surface.m_uTriangles, 0u);
        // A ring of 8 vertices has 7 edges, as the last vertex lies on the first.
        const std::size_t uBaseEdges = std::size_t(c.m_nRingVertices - 1);
        if (c.m_bCap)
        {
            // The number alone could hide a hole elsewhere, so the ends of the open edges are also
            // looked up among the base ring's positions.
            EXPECT_EQ(surface.m_aOpenEdges.size(), uBaseEdges);
            const SSpinePoint& base = arm.m_vSamples.front();
            std::set<std::array<float, 3>> setBase;
            for (int k = 0; k < base.m_nVertexCount; ++k)
            {
                const SVector3& p = arm.m_pSkin->m_pVertices[base.m_nFirstVertex + k].m_vecPosition;
                setBase.insert({p.x, p.y, p.z});
            }
            for (const auto& edge : surface.m_aOpenEdges)
                for (const SVector3& p : edge)
                    EXPECT_EQ(setBase.count({p.x, p.y, p.z}), 1u);
        }
        else
        {
            // Without a cap the end ring is open as well: 14 edges for rings of 8 vertices.
            EXPECT_EQ(surface.m_aOpenEdges.size(), 2 * uBaseEdges);
        }
    }
}

TEST_F(CSpineSkinTest, ForkedLimbsShareTheForkRingAndExportTheirParts)
{
    // Broken arms end at full radius, so both get caps.
    SetSpineValue(m_fixture.m_pLimbs, u"Spine:Break chance", 1.0f);
    SetSpineVariance(m_fixture.m_pLimbs, u"Spine:Break spot", 0.0f);
    SetSpineValue(m_fixture.m_pLimbs, u"Spine:Break spot", 0.8f);
    Compute();
    const std::vector<CSpineNode*> apLimbs = SpinesOf(m_fixture.m_pLimbs);
    ASSERT_FALSE(apLimbs.empty());
    int nForked = 0;
    int nArmCaps = 0;
    for (CSpineNode* pLimb : apLimbs)
    {
        if (!pLimb->IsForked())
            continue;
        ++nForked;
        const SSpineLodRecord& record = pLimb->GetLodRecords().at(0);
        const SSpineArmGeometry& main = *record.m_apArms[CSpineNode::ARM_MAIN];
        const SSpineArmGeometry& left = *record.m_apArms[CSpineNode::ARM_LEFT];
        const SSpineArmGeometry& right = *record.m_apArms[CSpineNode::ARM_RIGHT];
        // The main arm runs into the fork, so it has no open end to cap.
        EXPECT_FALSE(main.m_pCap);
        nArmCaps += (left.m_pCap ? 1 : 0) + (right.m_pCap ? 1 : 0);
        const SSpinePoint& fork = main.m_vSamples.back();
        const int n = fork.m_nVertexCount;
        // An odd count gives the ring a middle vertex h that belongs to both halves. With n = 9, h
        // is 4: the left arm takes vertices 4 to 8 and the right arm 0 to 4.
        ASSERT_EQ(n % 2, 1);
        ASSERT_EQ(left.m_vSamples.front().m_nVertexCount, n);
        ASSERT_EQ(right.m_vSamples.front().m_nVertexCount, n);
        const SMeshVertex* pFork = main.m_pSkin->m_pVertices + fork.m_nFirstVertex;
        const SMeshVertex* pLeft = left.m_pSkin->m_pVertices + left.m_vSamples.front().m_nFirstVertex;
        const SMeshVertex* pRight = right.m_pSkin->m_pVertices + right.m_vSamples.front().m_nFirstVertex;
        const int h = n / 2;
        // The left arm takes the fork ring's second half, the right arm its first; the web between
        // them is shared.
        for (int k = h; k < n; ++k)
            EXPECT_EQ(pLeft[k].m_vecPosition, pFork[k].m_vecPosition);
        for (int k = 0; k <= h; ++k)
            EXPECT_EQ(pRight[k].m_vecPosition, pFork[k].m_vecPosition);
        // The web runs in opposite directions on the two arms. With n = 9, left vertices 1, 2 and
        // 3 meet right vertices 7, 6 and 5.
        for (int c = 1; c < h; ++c)
            EXPECT_EQ(pLeft[c].m_vecPosition, pRight[n - c - 1].m_vecPosition);
    }
    // Unforked limbs are skipped above, so without this check a model that has no fork would pass
    // untested.
    EXPECT_GT(nForked, 0);
    // At least one cap over all forked limbs is enough; the test does not ask for one on every
    // arm.
    EXPECT_GT(nArmCaps, 0);

    // Skins are parts 0, 5 and 10 of the three arms; a cap is its arm's skin part + 3.
    std::set<int> setAllParts;
    for (CSpineNode* pLimb : apLimbs)
    {
        if (!pLimb->IsForked())
            continue;
        // A fresh sink for each limb keeps its parts apart from those of the others, while
        // setAllParts gathers them for the checks after the loop.
        CRecordingExportSink sink;
        pLimb->AddGeometryBatches(sink);
        std::set<int> setParts;
        for (const SGeometryBatch& batch : sink.m_aBatches)
            setParts.insert(batch.m_nPartIndex);
        EXPECT_EQ(setParts.count(0) + setParts.count(5) + setParts.count(10), 3u);
        // Part 3 would be the cap of the main arm, which a forked limb does not have.
        EXPECT_EQ(setParts.count(3), 0u);
        setAllParts.insert(setParts.begin(), setParts.end());
    }
    EXPECT_TRUE(setAllParts.count(8) + setAllParts.count(13) > 0);
    for (const int nPart : setAllParts)
        EXPECT_TRUE(nPart == 0 || nPart == 5 || nPart == 8 || nPart == 10 || nPart == 13) << nPart;
}

TEST_F(CSpineSkinTest, BladeFrondsRepeatAroundTheSpine)
{
    SetSpineValue(m_fixture.m_pTwigs, u"Geometry Types:Frond", 1.0f);
    SetSpineValue(m_fixture.m_pTwigs, u"Frond:Count", 3.0f);
    SetSpineValue(m_fixture.m_pTwigs, u"Segments:Frond shape", 4.0f);
    Compute();
    int nWithFronds = 0;
    for (CSpineNode* pTwig : SpinesOf(m_fixture.m_pTwigs))
    {
        const SSpineArmGeometry& arm = *pTwig->GetLodRecords().at(0).m_apArms[CSpineNode::ARM_MAIN];
        // Twigs without blade vertices are passed over; the count after the loop makes sure that
        // some had them.
        if (!arm.m_pBladeFronds || arm.m_pBladeFronds->m_uiNumVertices == 0)
            continue;
        ++nWithFronds;
        EXPECT_EQ(arm.m_nFrondCount, 3);
        const std::uint32_t H = std::uint32_t(arm.m_nFrondGuideCount);
        // Fewer than two guides leave no guide pair, and for 0 the unsigned H - 1 below would
        // wrap.
        ASSERT_GE(H, 2u);
        std::uint32_t uiRings = 0;
        // Both end samples belong to the frond, and samples flagged as skipped add no ring.
        for (int n = arm.m_nFrondStart; n <= arm.m_nFrondEnd; ++n)
            uiRings += (arm.m_vSamples[std::size_t(n)].m_ucFlags & CSpineNode::kuFrondRingSkipped) ? 0u : 1u;
        // Each frond: one ring of H guides per sample, two triangles per guide pair.
        EXPECT_EQ(arm.m_pBladeFronds->m_uiNumVertices, H * uiRings * 3u);
        EXPECT_EQ(arm.m_pBladeFronds->m_uiNumIndices, 6u * (H - 1u) * (uiRings - 1u) * 3u);
        EXPECT_TRUE(SpineMeshIsFinite(*arm.m_pBladeFronds));

        CRecordingExportSink sink;
        pTwig->AddGeometryBatches(sink);
        std::set<int> setParts;
        for (const SGeometryBatch& batch : sink.m_aBatches)
            setParts.insert(batch.m_nPartIndex);
        // Blade fronds of the main arm are exported as part 2.
        EXPECT_EQ(setParts.count(2), 1u);
    }
    EXPECT_GT(nWithFronds, 0);
}

TEST_F(CSpineSkinTest, WindValuesFillBothLayouts)
{
    for (const int nLayout : {5, 6})
    {
        SCOPED_TRACE(nLayout);
        m_app.m_nLayout = nLayout;
        for (CGenerator* pGenerator : {m_fixture.m_pTrunk, m_fixture.m_pLimbs})
            SetSpineValue(pGenerator, u"Wind:Apply", 1.0f);
        // The layout is the app's and not a property of the nodes, so they have to be marked for
        // rebuilding before the compute.
        SpineInvalidateAll(Model());
        Compute();
        CSpineNode* pTrunk = SpinesOf(m_fixture.m_pTrunk).at(0);
        CSpineNode* pLimb = SpinesOf(m_fixture.m_pLimbs).at(0);
        // Levels count from 1 at the trunk; the limbs growing on it are at 2.
        EXPECT_EQ(pTrunk->GetWindLevel(), 1);
        EXPECT_EQ(pLimb->GetWindLevel(), 2);
        const SSpineArmGeometry& trunk = *pTrunk->GetLodRecords().at(0).m_apArms[CSpineNode::ARM_MAIN];
        const SSpinePoint& top = trunk.m_vSamples.back();
        if (nLayout == 5)
        {
            // Weight in thousandths, the packed wind direction, nothing in the other slots.
            EXPECT_GT(top.m_sAttributes.m_afValues[0], 0.0f);
            EXPECT_GT(top.m_sAttributes.m_afValues[1], 0.0f);
            // The flat layout leaves slots 4 and up at zero. Slots 2 and 3 are not checked.
            for (int i = 4; i < SVertexAttributes::knCount; ++i)
                EXPECT_EQ(top.m_sAttributes.m_afValues[i], 0.0f);
        }
        else
        {
            // The packed direction of the trunk: up along z.
            EXPECT_NEAR(top.m_sAttributes.m_afValues[1], 50.5099f, 0.02f);
            const SSpinePoint& limbTip = pLimb->GetLodRecords().at(0).m_apArms[CSpineNode::ARM_MAIN]->m_vSamples.back();
            // Slot 4, which is zero under the flat layout, holds a value on a limb under the
            // layered one.
            EXPECT_NE(limbTip.m_sAttributes.m_afValues[4], 0.0f);
        }
        // Skin vertices carry their ring's values.
        const SMeshVertex& vertex = trunk.m_pSkin->m_pVertices[top.m_nFirstVertex];
        // Compares one slot on the first vertex of the top ring, which is enough to show that the
        // ring's values reach the mesh.
        EXPECT_EQ(vertex.m_sAttributes.m_afValues[1], top.m_sAttributes.m_afValues[1]);
    }
}

TEST_F(CSpineSkinTest, DegenerateSettingsGiveFiniteGeometry)
{
    struct SCase
    {
        const char16_t* m_szKey;
        float m_fValue;
    };
    const SCase aCases[] = {
        {u"Bifurcation:Radius scale", 0.0f},
        {u"Bifurcation:Left radius scale", 0.0f},
        {u"Spine:Length", 0.0f},
        {u"Branch:Radius", 0.0f},
    };
    // Fronds are switched on so that their geometry goes through the zero settings too.
    SetSpineValue(m_fixture.m_pLimbs, u"Geometry Types:Frond", 1.0f);
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(QString::fromUtf16(c.m_szKey).toStdString());
        // The settings are not put back between cases, so they add up: the first case has one
        // zero, the last has radius scales, length and radius all at zero.
        SetSpineValue(m_fixture.m_pLimbs, c.m_szKey, c.m_fValue);
        Compute();
        for (const SSkinMesh* pMesh : SpineMeshesOf(Model()))
            EXPECT_TRUE(SpineMeshIsFinite(*pMesh));
    }
}

TEST_F(CSpineSkinTest, OneAndEightThreadsBuildTheSameGeometry)
{
    SetSpineValue(m_fixture.m_pLimbs, u"Geometry Types:Frond", 1.0f);
    const auto [one, eight] = BuildOnOneAndEightThreads([this] {
        // Both runs use the same model. Without this the second could find the nodes up to date
        // and return the geometry of the first, and the comparison would prove nothing.
        SpineInvalidateAll(Model());
        Model().ComputeHeadless(0);
        return SpineGeometryWords(Model());
    });
    // Two empty lists would be equal as well.
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one, eight);
}

TEST_F(CSpineSkinTest, HandlesOfferTheSpineArcsAndTheCommonEdits)
{
    Compute();
    CSpineNode* pTrunk = SpinesOf(m_fixture.m_pTrunk).at(0);
    SManipulatorHandleList handles;
    pTrunk->CreateManipulators(handles);
    // Six handles come first in a fixed order; the rest are one for each force parameter and are
    // not examined here.
    ASSERT_EQ(handles.GetCount(), 6 + int(pTrunk->GetForceParameters().size()));
    struct SExpected
    {
        const char* m_szLabel;
        std::int32_t m_nKind;
        std::int32_t m_nTarget;
        float m_fDivisor;
        int m_nPoints;
    };
    // The target is the property that a drag edits, with -1 for Position and Rotation, which name
    // none. The divisor is compared with the first drag factor and the points with the number of
    // arc segments. A negative divisor reverses the drag, and the one for Position grows with the
    // length of the parent.
    const SExpected aExpected[6] = {
        {"Start angle", 4, CSpineNode::R_SPINE_START_ANGLE, 500.0f, 39},
        {"Start angle", 4, CSpineNode::R_SPINE_START_ANGLE, 500.0f, 39},
        {"Roll", 4, CSpineNode::R_SPINE_ROLL, -500.0f, 79},
        {"Length (absolute)", 4, CSpineNode::R_SPINE_LENGTH, 100.0f, 9},
        {"Position", 5, -1, 30.0f * pTrunk->GetParentNode()->GetLength(), 0},
        {"Rotation", 4, -1, -500.0f, 90},
    };
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        const SManipulatorHandle& handle = handles.m_aHandles[std::size_t(i)];
        EXPECT_EQ(handle.m_strName.toStdString(), aExpected[i].m_szLabel);
        EXPECT_EQ(handle.m_nKind, aExpected[i].m_nKind);
        EXPECT_EQ(handle.m_nTarget, aExpected[i].m_nTarget);
        EXPECT_EQ(handle.m_pNode, pTrunk);
        EXPECT_EQ(handle.m_nArcSegments, aExpected[i].m_nPoints);
        EXPECT_FLOAT_EQ(handle.m_afDragFactors[0], aExpected[i].m_fDivisor);
    }
    // The fifth handle, Position, sits where the spine starts.
    EXPECT_EQ(handles.m_aHandles[4].m_vecPosition, pTrunk->GetStartPosition());

    // Drawn strokes are fitted with the node's own settings.
    EXPECT_FLOAT_EQ(pTrunk->GetNewCurveFit(), pTrunk->GetFloatSetting(CSpineNode::R_HAND_DRAWN_NEW_CURVE_FIT));
    EXPECT_GE(pTrunk->GetResampleCurveFitScalar(), 0.0f);

    // Without samples there are no handles.
    CSpineNode bare;
    SManipulatorHandleList none;
    bare.CreateManipulators(none);
    EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(CSpineSkinTest, WeldedTwigsLayTheirFirstRingOnTheTrunk)
{
    SetSpineValue(m_fixture.m_pTwigs, u"Branch:Welding:Enabled", 1.0f);
    // With the variance at 0, the start angle is the same setting for all twigs.
    SetSpineValue(m_fixture.m_pTwigs, u"Spine:Start angle", 0.5f);
    SetSpineVariance(m_fixture.m_pTwigs, u"Spine:Start angle", 0.0f);
    Compute();
    const CSpineNode* pTrunk = SpinesOf(m_fixture.m_pTrunk).at(0);
    const SSpineArmGeometry& trunk = *pTrunk->GetLodRecords().at(0).m_apArms[CSpineNode::ARM_MAIN];
    int nWelded = 0;
    for (CSpineNode* pTwig : SpinesOf(m_fixture.m_pTwigs))
    {
        const SSpineLodRecord& record = pTwig->GetLodRecords().at(0);
        // Only some twigs may be welded, so the others are skipped and the count at the end asks
        // for at least one.
        if (!(pTwig->GetSpineFlags() & CSpineNode::kuWeldActive))
            continue;
        ++nWelded;
        // The weld is noted in two places, on the spine and on its LOD record, and they have to
        // agree.
        EXPECT_TRUE(record.m_uFlags & SSpineLodRecord::kuWelded);
        const SSpineArmGeometry& arm = *record.m_apArms[CSpineNode::ARM_MAIN];
        const SSpinePoint& base = arm.m_vSamples.front();
        for (int k = 0; k < base.m_nVertexCount; ++k)
        {
            // Every welded vertex lies on a triangle of the trunk's skin.
            const SVector3 p = arm.m_pSkin->m_pVertices[base.m_nFirstVertex + k].m_vecPosition;
            SVector3 vecClosest;
            // Starts at 1, far above the limit, so a distance that was never written would fail
            // the check below.
            float fDistance = 1.0f;
            ASSERT_TRUE(trunk.m_pSkin->ClosestPoint(p, vecClosest, fDistance));
            EXPECT_LT(fDistance, 1e-3f);
        }
        for (const SSkinMesh* pMesh : SpineMeshesOf(Model()))
            EXPECT_TRUE(SpineMeshIsFinite(*pMesh));
    }
    EXPECT_GT(nWelded, 0);
}

TEST_F(CSpineSkinTest, AFrondMaterialWithAMeshBendsTheMeshOntoTheBlade)
{
    CAssets& assets = *Model().GetAssets();
    const unsigned uMesh = assets.AddMesh("Frond mesh", 7);
    // The assignment goes through SMeshInfo and replaces only that part; members the asset type
    // adds to it keep what AddMesh gave them.
    static_cast<SMeshInfo&>(assets.GetMeshes()[uMesh]) = MakeLeafLevelMesh(1);
    // Taken after the assignment, which may replace the LOD list and would leave an earlier
    // reference dangling. It is used again below to compare counts.
    CAssets::SMeshLod& lod = assets.GetMeshes()[uMesh].m_vLods[0];
    // The mesh is fitted by its original extents, so they need real values here; the next test
    // makes them flat and gets a warning instead of a mesh.
    lod.OrigExtents = lod.Extents;
    ASSERT_FALSE(lod.Vertices.empty());

    // The frond material and the mesh share their id.
    CAssets::SMaterial material;
    material.ID = 7;
    material.Name = "Frond";
    assets.GetMaterials().push_back(material);
    // Tells the generator about the new material as a pair of name and id, before a row selects
    // that id.
    m_fixture.m_pTwigs->OnMaterialListChanged({{QStringLiteral("Frond"), 7}});
    ZelProperty* pRows = m_fixture.m_pTwigs->FindProperty(u"Materials:Frond");
    ASSERT_NE(pRows, nullptr);
    // Makes the static_cast below valid.
    ASSERT_TRUE(pRows->IsMultiProperty());
    auto* pMulti = static_cast<ZelMultiProperty*>(pRows);
    pMulti->AddRow();
    // Columns: geometry, material, weight.
    const int nRow = pMulti->GetRowCount() - 1;
    pMulti->GetChild(nRow, 1)->SetInt(7);
    // The row gets a weight of 1 so that it takes part in the choice of a material.
    if (auto* pWeight = dynamic_cast<CSplineProperty*>(pMulti->GetChild(nRow, 2)))
        pWeight->SetValue(1.0f);
    SetSpineValue(m_fixture.m_pTwigs, u"Geometry Types:Frond", 1.0f);
    Compute();

    int nMeshFronds = 0;
    for (CSpineNode* pTwig : SpinesOf(m_fixture.m_pTwigs))
    {
        const SSpineArmGeometry& arm = *pTwig->GetLodRecords().at(0).m_apArms[CSpineNode::ARM_MAIN];
        if (!arm.m_pMeshFronds || arm.m_pMeshFronds->m_uiNumVertices == 0)
            continue;
        ++nMeshFronds;
        // The counts equal those of the source mesh, so a twig carries one bent copy of it with
        // nothing added or dropped.
        EXPECT_EQ(arm.m_pMeshFronds->m_uiNumVertices, std::uint32_t(lod.Vertices.size()));
        EXPECT_EQ(arm.m_pMeshFronds->m_uiNumIndices, std::uint32_t(lod.Indices.size()));
        EXPECT_TRUE(SpineMeshIsFinite(*arm.m_pMeshFronds));
        // The blade only guided the mesh.
        ASSERT_TRUE(arm.m_pBladeFronds);
        // The blade object still exists but holds no vertices, so the frond is not drawn twice.
        EXPECT_EQ(arm.m_pBladeFronds->m_uiNumVertices, 0u);

        CRecordingExportSink sink;
        pTwig->AddGeometryBatches(sink);
        std::set<int> setParts;
        for (const SGeometryBatch& batch : sink.m_aBatches)
            setParts.insert(batch.m_nPartIndex);
        // Mesh fronds are part 1, and part 2, the blade, must not be exported beside them.
        EXPECT_EQ(setParts.count(1), 1u);
        EXPECT_EQ(setParts.count(2), 0u);
    }
    EXPECT_GT(nMeshFronds, 0);
}

TEST_F(CSpineSkinTest, AFrondMeshWithoutHeightLeavesTheBladeWithAWarning)
{
    CAssets& assets = *Model().GetAssets();
    const unsigned uMesh = assets.AddMesh("Flat frond mesh", 7);
    static_cast<SMeshInfo&>(assets.GetMeshes()[uMesh]) = MakeLeafLevelMesh(1);
    CAssets::SMeshLod& lod = assets.GetMeshes()[uMesh].m_vLods[0];
    lod.OrigExtents = lod.Extents;
    // Elements 1 and 4 are the lower and upper bound of one axis. Making them equal gives the mesh
    // no height, so it cannot be scaled to the blade.
    lod.OrigExtents[4] = lod.OrigExtents[1];
    CAssets::SMaterial material;
    material.ID = 7;
    material.Name = "Frond";
    assets.GetMaterials().push_back(material);
    m_fixture.m_pTwigs->OnMaterialListChanged({{QStringLiteral("Frond"), 7}});
    auto* pMulti = static_cast<ZelMultiProperty*>(m_fixture.m_pTwigs->FindProperty(u"Materials:Frond"));
    ASSERT_NE(pMulti, nullptr);
    pMulti->AddRow();
    pMulti->GetChild(pMulti->GetRowCount() - 1, 1)->SetInt(7);
    if (auto* pWeight = dynamic_cast<CSplineProperty*>(pMulti->GetChild(pMulti->GetRowCount() - 1, 2)))
        pWeight->SetValue(1.0f);
    SetSpineValue(m_fixture.m_pTwigs, u"Geometry Types:Frond", 1.0f);
    // Discards the text collected so far, so the warning found below must come from this compute.
    m_app.TakeText();
    Compute();
    EXPECT_NE(m_app.TakeText().find("has no width or height"), std::string::npos);
    for (CSpineNode* pTwig : SpinesOf(m_fixture.m_pTwigs))
    {
        const SSpineArmGeometry& arm = *pTwig->GetLodRecords().at(0).m_apArms[CSpineNode::ARM_MAIN];
        // Passes when there is no mesh object as well as when it is empty.
        EXPECT_FALSE(arm.m_pMeshFronds && arm.m_pMeshFronds->m_uiNumVertices > 0);
        ASSERT_TRUE(arm.m_pBladeFronds);
        // The blade, which stays empty when a mesh takes its place, keeps its vertices here, so
        // the twig still has a frond.
        EXPECT_GT(arm.m_pBladeFronds->m_uiNumVertices, 0u);
        EXPECT_TRUE(SpineMeshIsFinite(*arm.m_pBladeFronds));
    }
}
