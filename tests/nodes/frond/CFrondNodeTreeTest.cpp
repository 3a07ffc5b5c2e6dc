/*
 * Checks the frond node from its property table to finished geometry, mostly by computing a small
 * tree and reading the vertices back. SFrondTree sets up a trunk with three fronds under fixed
 * seeds; a test changes properties with FrondTreeSet, calls Compute and then looks at the nodes,
 * because paths, skins and messages describe the last compute. The fronds are plain blades until
 * FrondTreeUseGridMesh gives them a mesh, and SFrondChildTree hangs leaves on that mesh's anchors.
 * The wind kind lives in the tree's application object and must be chosen before the compute that
 * should use it. Comparisons between trees rely on the seeds, so two trees with equal settings
 * grow equal fronds.
 */
#include "nodes/frond/CFrondNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"

#include "framework/CSplineProperty.h"
#include "framework/DirectionPacking.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/SGenerationMessageQueue.h"
#include "model/STimelineData.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SLeafCluster.h"
#include "nodes/SManipulatorHandleList.h"
#include "nodes/SNodeVertexEdits.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/SBoneRecord.h"
#include "nodes/SPropertyTemplate.h"
#include "scene/forces/CForceObject.h"
#include "tests/scene/ForceTestScene.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/RecordingExportSink.h"
#include "tests/support/SampleTree.h"
#include "tests/support/ThreadCountRuns.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// One float serves three sorts of property. A spline takes it as its value, a boolean becomes true
// for anything but 0, and the rest are cut to an integer, so 2.9 would store 2. The spline test
// comes first because only then is the cast valid. ASSERT_NE leaves this helper alone: after an
// unknown key the calling test is marked failed but carries on with the old value.
void FrondTreeSet(CGenerator* pGenerator, const char16_t* szKey, float fValue)
{
    ZelProperty* pProperty = pGenerator->FindProperty(szKey);
    ASSERT_NE(pProperty, nullptr);
    if (pProperty->IsSplineProperty())
        static_cast<CSplineProperty*>(pProperty)->SetValue(fValue);
    else if (pProperty->GetType() == PT_BOOLEAN)
        pProperty->SetBool(fValue != 0.0f);
    else
        pProperty->SetInt(int(fValue));
}

// The result keeps the generator's own node order, which lets tests pair fronds of two trees by
// position. The pointers are borrowed from the generator. Tests usually collect them again after
// another compute and do not hold on to the earlier list.
std::vector<CFrondNode*> FrondTreeNodes(const CGenerator* pGenerator)
{
    std::vector<CFrondNode*> apNodes;
    for (CNode* pNode : pGenerator->GetNodes())
    {
        if (auto* pFrond = dynamic_cast<CFrondNode*>(pNode))
            apNodes.push_back(pFrond);
    }
    return apNodes;
}

// Only the merged part of the queue is read, so a message raised outside a compute needs a Merge
// first, as the anchor attribute test does. The set folds repeats together: a count of 1 means the
// message was raised at least once, not exactly once.
std::set<int> FrondTreeMessages(CGenerator* pGenerator)
{
    std::set<int> setMessages;
    for (const SGenerationMessageEntry& entry : pGenerator->GetMessageQueue()->m_merged.m_aEntries)
        setMessages.insert(entry.m_nMessage);
    return setMessages;
}

// Every vertex position and index of a generator's fronds at one level, in node order.
std::vector<float> FrondTreeGeometry(const CGenerator* pGenerator, int nLod = 0)
{
    // Each vertex adds six floats, position then normal, and the skin's indices follow as floats,
    // which are exact up to 2^24. A frond without the asked level adds nothing. Tangents, colours,
    // texture coordinates and the back skin are left out, so equal lists do not prove those equal.
    std::vector<float> afAll;
    for (CFrondNode* pFrond : FrondTreeNodes(pGenerator))
    {
        const SLodSkinPair* pLevel = pFrond->GetLodLevel(nLod);
        if (pLevel == nullptr)
            continue;
        const SSkinMesh& skin = pLevel->m_main;
        for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        {
            const SMeshVertex& v = skin.m_pVertices[i];
            afAll.insert(afAll.end(), {v.m_vecPosition.x, v.m_vecPosition.y, v.m_vecPosition.z, v.m_vecNormal.x,
                                       v.m_vecNormal.y, v.m_vecNormal.z});
        }
        for (std::uint32_t i = 0; i < skin.m_uiNumIndices; ++i)
            afAll.push_back(float(skin.m_pIndices[i]));
    }
    return afAll;
}

// The sample trees' application in a chosen wind kind.
class CFrondTreeApp : public CSampleTreeApp
{
public:
    int GetVertexAttributeLayout() override { return m_nWindKind; }
    // Tests write this through tree.app. Geometry takes a new kind at the next compute, while the
    // property filter follows it at once.
    int m_nWindKind = 9;
};

// A trunk with fronds along its length, in a document as the program makes it.
struct SFrondTree
{
    // The document is attached to the application before its model is touched, and the seeds are
    // fixed before any generator is added, so every instance starts alike. If either generator
    // cannot be made the constructor stops and leaves the null pointer for the test to assert on.
    // One trunk with three fronds gives the count of 3 that many tests expect.
    SFrondTree()
    {
        app.SetDocument(&document);
        CTreeModel& model = document.GetModel();
        CGenerator* pRoot = model.GetTreeGenerator();
        SetFixedSeeds(pRoot, 10);
        pTrunk = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pRoot, 3, 20).Named("Trunk"));
        pFronds = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Frond"), pTrunk, 3, 30).Named("Fronds"));
        if (pTrunk == nullptr || pFronds == nullptr)
            return;
        // Levels are set by hand from the root downward, each one deeper than its parent. The
        // trunk must come first because the fronds' level is derived from it.
        pTrunk->SetLevel(pRoot->GetLevel() + 1);
        pFronds->SetLevel(pTrunk->GetLevel() + 1);
        FrondTreeSet(pTrunk, u"Generation:Absolute:Number", 1.0f);
        FrondTreeSet(pTrunk, u"Physics:Bones", 4.0f);
        FrondTreeSet(pFronds, u"Generation:Absolute:Number", 3.0f);
        FrondTreeSet(pFronds, u"Segments:Accuracy", 6.0f);
    }
    bool Compute() { return document.GetModel().ComputeHeadless(0); }
    CTreeModel& Model() { return document.GetModel(); }

    // Being declared before the document, the application is constructed first and destroyed last,
    // so it exists for the document's whole life.
    CFrondTreeApp app;
    CTreeDocument document;
    CGenerator* pTrunk = nullptr;
    CGenerator* pFronds = nullptr;
};

// A flat grid of nColumns x nRows cells over x in [-0.5, 0.5], y in [0, 1], gently raised in z,
// with one weight mask growing toward the edges.
CAssets::SMeshLod FrondTreeGridLevel(int nColumns, int nRows)
{
    // Vertices run row by row, nColumns + 1 to a row, so 2 x 3 cells give 3 x 4 = 12 of them. The
    // distances and the mask in Layers[0] are filled in the same loop and must stay parallel to
    // the vertices. Both cell counts have to be at least 1, as they are divided by.
    CAssets::SMeshLod lod;
    lod.Layers.resize(1);
    for (int r = 0; r <= nRows; ++r)
    {
        for (int c = 0; c <= nColumns; ++c)
        {
            SMeshLodVertex vertex;
            const float fX = float(c) / float(nColumns) - 0.5f;
            const float fY = float(r) / float(nRows);
            vertex.Position = SVector3(fX, fY, 0.05f * std::sin(3.0f * fY));
            vertex.Normal = SVector3(0.0f, 0.0f, 1.0f);
            vertex.Binormal = SVector3(0.0f, 1.0f, 0.0f);
            vertex.Tangent = SVector3(1.0f, 0.0f, 0.0f);
            vertex.TexCoord = {fX + 0.5f, fY};
            lod.Vertices.push_back(vertex);
            lod.m_vVertexDistances.push_back(vertex.Position.Length());
            // The mask is 0 on the middle line and 1 at both edges, since x reaches 0.5 on either
            // side.
            lod.Layers[0].push_back(2.0f * std::fabs(fX));
        }
    }
    for (int r = 0; r < nRows; ++r)
    {
        for (int c = 0; c < nColumns; ++c)
        {
            // q is the cell's lower left corner and n the vertex straight above it. With 2
            // columns, the first cell of row 1 has q = 3 and n = 6, which gives triangles 3 4 7
            // and 3 7 6 and the quad 3 4 7 6. They run counter-clockwise seen from +z, in keeping
            // with the normals.
            const std::int32_t q = r * (nColumns + 1) + c;
            const std::int32_t n = q + nColumns + 1;
            lod.Indices.insert(lod.Indices.end(), {q, q + 1, n + 1, q, n + 1, n});
            lod.QuadIndices.insert(lod.QuadIndices.end(), {q, q + 1, n + 1, n});
        }
    }
    // The box holds for any row count: 3y ends at 3, below pi, so the sine never turns negative
    // and the height stays between 0 and 0.05.
    lod.Extents = {-0.5f, 0.0f, 0.0f, 0.5f, 1.0f, 0.05f};
    lod.OrigExtents = lod.Extents;
    return lod;
}

// Mesh 7, the cutout of material 5, which the fronds then use: nLods grid levels, level k one
// cell narrower and shorter than the one before, and one anchor on level 0's first triangle.
void FrondTreeUseGridMesh(SFrondTree& tree, int nColumns, int nRows, int nLods = 1)
{
    CAssets& assets = *tree.Model().GetAssets();
    assets.AddMaterial("Frond leaf", 5);
    assets.AddMesh("Frond grid", 7);
    // The material is looked up by its ID, because 5 is an ID and not a place in the list.
    for (CAssets::SMaterial& material : assets.GetMaterials())
    {
        if (material.ID == 5)
            material.CutoutMeshID = 7;
    }
    SMeshInfo* pMesh = assets.GetMesh(7);
    ASSERT_NE(pMesh, nullptr);
    pMesh->m_vLods.clear();
    // A 4 x 4 grid with three levels becomes 4 x 4, 3 x 3 and 2 x 2 cells, that is 25, 16 and 9
    // vertices. The lower limit of 1 keeps a cell in each level and prevents a division by zero in
    // the grid builder.
    for (int k = 0; k < nLods; ++k)
        pMesh->m_vLods.push_back(FrondTreeGridLevel(std::max(nColumns - k, 1), std::max(nRows - k, 1)));
    CAssets::SMeshLod& lod = pMesh->m_vLods[0];
    SMeshAnchor anchor;
    // FirstIndex is a position in the level's index list, not a triangle number, so 0 picks the
    // triangle made of the first three indices. BasePoint holds the weights of its three corners;
    // equal thirds put the anchor at the triangle's centre.
    anchor.FirstIndex = 0;
    anchor.BasePoint = SVector3(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
    anchor.DirectionPoint = SVector3(0.0f, 0.0f, 1.0f);
    lod.Anchors.push_back(anchor);
    auto* pRows = static_cast<ZelMultiProperty*>(tree.pFronds->FindProperty(u"Material:Frond"));
    ASSERT_NE(pRows, nullptr);
    // A row is added only when there is none, so an existing first row is reused and the fronds do
    // not get a second material to choose from. In that row child 0 is the material and child 1
    // the mesh.
    if (pRows->GetRowCount() == 0)
        pRows->AddRow();
    pRows->GetChild(0, 0)->SetInt(5);
    pRows->GetChild(0, 1)->SetInt(7);
}

// An empty skin passes, so callers that need geometry check the vertex count themselves. The
// assertions end only this helper; a test that must stop on a failure wraps the call in
// ASSERT_NO_FATAL_FAILURE. Indices are checked against the vertex count, which catches a back side
// whose offset is wrong.
void FrondTreeExpectFinite(const SSkinMesh& skin)
{
    for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        const SMeshVertex& v = skin.m_pVertices[i];
        for (const float f : {v.m_vecPosition.x, v.m_vecPosition.y, v.m_vecPosition.z, v.m_vecNormal.x,
                              v.m_vecNormal.y, v.m_vecNormal.z, v.m_vecTangent.x, v.m_vecTangent.y, v.m_vecTangent.z})
            ASSERT_TRUE(std::isfinite(f)) << "vertex " << i;
        ASSERT_NEAR(v.m_vecNormal.Length(), 1.0f, 1e-3f);
    }
    for (std::uint32_t i = 0; i < skin.m_uiNumIndices; ++i)
        ASSERT_LT(skin.m_pIndices[i], skin.m_uiNumVertices);
}

// Three levels of detail with "Dynamic LOD:Mesh" falling linearly, computed and built.
bool FrondTreeBuildThreeLevels(SFrondTree& tree)
{
    // The curve and the level settings must be in place before the compute, and the levels are
    // built only from a computed tree. When the compute fails nothing is built and the caller gets
    // false. The falling curve asks for 1 at level 0, 0.5 at level 1 and 0 at level 2, the numbers
    // behind the expected column counts.
    tree.pFronds->GetPropertyCurve(CFrondNode::R_DYNAMIC_LOD_MESH)->SetPreset(5); // "Linear decay"
    std::array<ZelBezierSpline, 5> aCurves;
    for (ZelBezierSpline& curve : aCurves)
        curve.SetPreset(1);
    tree.Model().SetLodSettings(true, 3, aCurves, 1.0f, 1, 0.0f);
    if (!tree.Compute())
        return false;
    tree.Model().BuildLodGeometry(true);
    return true;
}
} // namespace

// Works on nodes alone, without a model or a document. The node comes from the type registry, so
// its registration is covered too, and the template has to be built before the records, their
// order and the seed names are read.
TEST(CFrondNode, TemplateIdentityAndFreshNodes)
{
    std::unique_ptr<CNode> pNode(CreateNodeOfType(QStringLiteral("CFrondNode")));
    auto* pFrond = dynamic_cast<CFrondNode*>(pNode.get());
    ASSERT_NE(pFrond, nullptr);
    EXPECT_EQ(pFrond->GetTypeKey().toStdString(), "Frond");
    EXPECT_EQ(pFrond->GetDisplayName().toStdString(), "Frond");
    EXPECT_EQ(pFrond->GetGeneratorClassId(), GetNodeTypeIdentity(NODE_TYPE_FIN).m_generatorClassId);
    pFrond->BuildPropertyTemplate();
    const std::vector<SPropertyTemplate>& aRecords = pFrond->GetPropertyTemplates();
    ASSERT_EQ(aRecords.size(), 100u);
    ASSERT_EQ(pFrond->GetPropertyOrder().size(), 100u);
    EXPECT_EQ(pFrond->GetPropertyOrder().front(), 49);
    EXPECT_EQ(pFrond->GetPropertyOrder().back(), 38);
    ASSERT_EQ(pFrond->GetSeedNames().size(), 3u);
    EXPECT_EQ(pFrond->GetSeedNames()[2].toStdString(), "Random Seeds:Vertex colors");
    std::set<QString> setKeys;
    for (const SPropertyTemplate& record : aRecords)
        setKeys.insert(record.m_strKey);
    // As with the fin's order, the set size equals the record count only if no two records share a
    // key. Properties are found by key, so a duplicate would hide one of them.
    EXPECT_EQ(setKeys.size(), 100u);
    EXPECT_EQ(aRecords[CFrondNode::R_SEGMENTS_WIDTH_RELATIVE].m_strKey.toStdString(), "Segments:Width: + Relative");
    EXPECT_EQ(aRecords[CFrondNode::R_COLLISION_ALSO_REMOVE_DESCENDANTS].m_strEditorName.toStdString(),
              "Post:Take descendants");
    EXPECT_EQ(aRecords[CFrondNode::R_MATERIAL_FROND].m_uFlagsB, 0x13);
    EXPECT_EQ(aRecords[CFrondNode::R_MATERIAL_MESH_INDEX].m_fMaximum, 2.9f);
    EXPECT_EQ(aRecords[CFrondNode::R_SHADE_PRUNING_STYLE].m_astrEnumNames.size(), 3);
    EXPECT_EQ(pFrond->GetGeometryPartName(0).toStdString(), "Front");
    EXPECT_EQ(pFrond->GetGeometryPartName(1).toStdString(), "Back");
    EXPECT_EQ(pFrond->LodKind(), 3);
    std::vector<CArborvaneBaseObject::SToolbarGroup> aGroups;
    pFrond->BuildToolbarGroups(aGroups, nullptr);
    std::vector<std::string> astrTitles;
    for (const CArborvaneBaseObject::SToolbarGroup& group : aGroups)
        astrTitles.push_back(group.m_strLabel.toStdString());
    // Fronds list no "Gen" group, whatever the tree window's mode.
    EXPECT_EQ(astrTitles, (std::vector<std::string>{"Geometry", "Forces", "Segments", "Lighting", "Material", "Post",
                                                    "Animation", "LOD"}));
    EXPECT_EQ(aGroups[4].m_strPattern.toStdString(), "Season:|Vertex Color:|Material:|Lightmap");

    std::unique_ptr<CNode> pClone(pFrond->Clone());
    auto* pFresh = static_cast<CFrondNode*>(pClone.get());
    EXPECT_TRUE(pFresh->GetPath().empty());
    EXPECT_EQ(pFresh->GetMaterial(), -1);
    EXPECT_EQ(pFresh->GetBackMaterial(), -1);
    EXPECT_EQ(pFresh->GetMesh(), -1);
    EXPECT_EQ(pFresh->GetAltOffset(), 0);
    // With no coarser level built, level 1 is null, and a negative index is answered the same way.
    // Callers can therefore ask for a level and test the pointer.
    EXPECT_EQ(pFresh->GetLodLevel(1), nullptr);
    EXPECT_EQ(pFresh->GetLodLevel(-1), nullptr);

    // "AltOffset" is written only when set, and reading always takes it back (0 when absent).
    for (const int nOffset : {0, -1, 3})
    {
        SCOPED_TRACE(nOffset);
        CFrondNode written;
        written.SetAltOffset(nOffset);
        ZelMasterXMLInterface xml;
        xml.NewDocument("Node", "");
        written.WriteExtraXml(xml);
        // 12345 is the fallback returned for an absent element, so seeing it for offset 0 proves
        // that nothing was written, while a stored 0 would have come back as 0.
        EXPECT_EQ(xml.GetChildInt("AltOffset", 12345), nOffset == 0 ? 12345 : nOffset);
        CFrondNode read;
        // Starting from 7 makes the absent case visible: if reading left the member alone when the
        // element is missing, 7 would remain in place of 0.
        read.SetAltOffset(7);
        read.ReadExtraXml(xml);
        EXPECT_EQ(read.GetAltOffset(), nOffset);
    }
}

// Blades are a grid of path points by columns. The column count is the absolute width setting plus
// one, never below 2, so settings 4, 0, 2 and 3 give 5, 2, 3 and 4. With n path points and b
// columns a side has n x b vertices and 6(b - 1)(n - 1) indices: 10 points and 5 columns would
// make 50 and 216. A second side doubles both.
TEST(CFrondNodeTree, BladesHaveTheirVertexAndIndexCountsAndOrders)
{
    struct SCase
    {
        int m_nAccuracy;    // "Segments:Accuracy"
        int m_nAbsolute;    // "Segments:Width:Absolute"
        bool m_bTwoSided;
        bool m_bFlip;       // "Material:Flip": the parent's draw decides
        int m_nColumns;     // expected columns b
    };
    const SCase aCases[] = {
        {6, 4, false, false, 5},
        {0, 0, false, false, 2},  // minimum rib points and columns
        {12, 2, true, false, 3},
        {5, 3, true, true, 4},
    };
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_nAccuracy * 100 + test.m_nAbsolute);
        SFrondTree tree;
        ASSERT_NE(tree.pFronds, nullptr);
        FrondTreeSet(tree.pFronds, u"Segments:Accuracy", float(test.m_nAccuracy));
        FrondTreeSet(tree.pFronds, u"Segments:Width:Absolute", float(test.m_nAbsolute));
        // The relative part would add columns on top of the absolute ones, so it is switched off
        // to keep the expected count exact.
        FrondTreeSet(tree.pFronds, u"Segments:Width: + Relative", 0.0f);
        FrondTreeSet(tree.pFronds, u"Material:Two sided", test.m_bTwoSided ? 1.0f : 0.0f);
        FrondTreeSet(tree.pFronds, u"Material:Flip", test.m_bFlip ? 1.0f : 0.0f);
        FrondTreeSet(tree.pFronds, u"Shape:Curl", 0.5f);
        FrondTreeSet(tree.pFronds, u"Shape:Gravity", 0.3f);
        ASSERT_TRUE(tree.Compute());
        const std::vector<CFrondNode*> apFronds = FrondTreeNodes(tree.pFronds);
        ASSERT_EQ(apFronds.size(), 3u);
        for (const CFrondNode* pFrond : apFronds)
        {
            const std::uint32_t n = std::uint32_t(pFrond->GetPath().size());
            ASSERT_GE(n, 2u);
            for (const SFrondPathPoint& point : pFrond->GetPath())
            {
                // Accuracy sets the points of each rib on both sides, with a lower limit of 2, so
                // the case with accuracy 0 still has a rib to measure along.
                EXPECT_EQ(point.m_aSide0.size(), std::size_t(std::max(test.m_nAccuracy, 2)));
                EXPECT_EQ(point.m_aSide1.size(), point.m_aSide0.size());
            }
            // The path starts on the trunk's first spine point.
            const std::vector<SSpinePoint>* pSpine = nullptr;
            const SSkinMesh* pSkin = nullptr;
            const SSkinMesh* pWeld = nullptr;
            bool bSkinny = false;
            bool bBreak = false;
            // The trunk's spine is fetched through the parent node and compared with the path: one
            // path point for each spine point, starting at the same place. The skins and flags are
            // required outputs that this test does not use.
            pFrond->GetParentNode()->GetSegment(-1, 0, pSpine, pSkin, pWeld, bSkinny, bBreak, true);
            ASSERT_TRUE(pSpine != nullptr && !pSpine->empty());
            EXPECT_EQ(pFrond->GetPath().front().m_point.m_vecPosition, pSpine->front().m_vecPosition);
            EXPECT_EQ(pFrond->GetPath().size(), pSpine->size());
            const std::uint32_t b = std::uint32_t(test.m_nColumns);
            const std::uint32_t uiSides = test.m_bTwoSided ? 2u : 1u;
            const SSkinMesh& skin = pFrond->GetFullDetail().m_main;
            ASSERT_EQ(skin.m_uiNumVertices, n * b * uiSides);
            ASSERT_EQ(skin.m_uiNumIndices, 6u * (b - 1u) * (n - 1u) * uiSides);
            EXPECT_EQ(skin.m_uiNumQuadIndices, 0u);
            // "Material:Flip" only allows mirroring; whether it happens is a random draw. The test
            // therefore reads the outcome from the flag and picks the matching index order, and
            // insists on a value only when flipping is off.
            const bool bFlipped = (pFrond->GetFrondFlags() & CFrondNode::FF_MIRROR) != 0;
            if (!test.m_bFlip)
            {
                EXPECT_FALSE(bFlipped);
            }
            // With 5 columns the first cell is 5 0 1 and 6 5 1. Mirroring swaps the last two
            // indices of each triangle, giving 5 1 0 and 6 1 5, which reverses the winding and
            // leaves the vertices where they are.
            const std::uint32_t* p = skin.m_pIndices;
            const std::vector<std::uint32_t> aFirst(p, p + 6);
            if (!bFlipped)
            {
                EXPECT_EQ(aFirst, (std::vector<std::uint32_t>{b, 0, 1, b + 1, b, 1}));
            }
            else
            {
                EXPECT_EQ(aFirst, (std::vector<std::uint32_t>{b, 1, 0, b + 1, 1, b}));
            }
            if (test.m_bTwoSided)
            {
                const std::uint32_t s = n * b;
                // The back side fills the second half of both buffers. Its indices are the front's
                // raised by s = n x b, and its winding is the opposite of whatever the front has,
                // so the two sides face apart in the mirrored case as well.
                const std::vector<std::uint32_t> aBack(p + skin.m_uiNumIndices / 2, p + skin.m_uiNumIndices / 2 + 6);
                if (!bFlipped)
                {
                    EXPECT_EQ(aBack, (std::vector<std::uint32_t>{s + b, s + 1, s, s + b + 1, s + 1, s + b}));
                }
                else
                {
                    EXPECT_EQ(aBack, (std::vector<std::uint32_t>{s + b, s, s + 1, s + b + 1, s + b, s + 1}));
                }
                // The back repeats the front with the normal turned over.
                const SVector3 vecSum = skin.m_pVertices[0].m_vecNormal + skin.m_pVertices[s].m_vecNormal;
                EXPECT_LT(vecSum.Length(), 1e-5f);
                EXPECT_EQ(skin.m_pVertices[0].m_vecPosition, skin.m_pVertices[s].m_vecPosition);
            }
            for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
            {
                const SMeshVertex& v = skin.m_pVertices[i];
                for (const float f : {v.m_vecPosition.x, v.m_vecPosition.y, v.m_vecPosition.z, v.m_vecNormal.x,
                                      v.m_vecNormal.y, v.m_vecNormal.z, v.m_vecTangent.x, v.m_afTexCoords[1]})
                    ASSERT_TRUE(std::isfinite(f)) << i;
                EXPECT_NEAR(v.m_vecNormal.Length(), 1.0f, 1e-3f);
            }
            // u runs with the column whatever the flip; v along the path.
            EXPECT_EQ(skin.m_pVertices[b - 1].m_afTexCoords[0], 1.0f);
            EXPECT_EQ(skin.m_pVertices[(n - 1) * b].m_afTexCoords[1], 1.0f);
        }
        // Fronds of one parent share the flip draw.
        EXPECT_EQ(apFronds[0]->GetFrondFlags() & CFrondNode::FF_MIRROR,
                  apFronds[2]->GetFrondFlags() & CFrondNode::FF_MIRROR);
    }
}

// An absolute width of 2 gives three columns, so vertex i lies in path row i / 3, and i % 3 = 1 is
// the column on the path itself. The expectations below depend on that layout, which is why the
// vertex count is first tested to be a multiple of 3.
TEST(CFrondNodeTree, WindAndColourData)
{
    struct SCase
    {
        int m_nWindKind;
        bool m_bColors;
    };
    for (const SCase& test : {SCase{6, true}, SCase{7, true}, SCase{8, false}})
    {
        SCOPED_TRACE(test.m_nWindKind);
        SFrondTree tree;
        ASSERT_NE(tree.pFronds, nullptr);
        tree.app.m_nWindKind = test.m_nWindKind;
        tree.Model().SetComputeVertexColors(test.m_bColors);
        FrondTreeSet(tree.pFronds, u"Segments:Width:Absolute", 2.0f);
        FrondTreeSet(tree.pFronds, u"Segments:Width: + Relative", 0.0f);
        FrondTreeSet(tree.pFronds, u"Vertex Color:Red:Style", 0.0f);
        // Red at twice the full value would be 510 as a byte, and 510 & 0xff is 254. Only clamping
        // gives the 255 asserted below, so this value tells the two apart.
        FrondTreeSet(tree.pFronds, u"Vertex Color:Red:Value", 2.0f);
        ASSERT_TRUE(tree.Compute());
        const CFrondNode* pFrond = FrondTreeNodes(tree.pFronds).front();
        const SSkinMesh& skin = pFrond->GetFullDetail().m_main;
        ASSERT_EQ(skin.m_uiNumVertices % 3u, 0u);
        for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        {
            const SMeshVertex& v = skin.m_pVertices[i];
            const SMeshVertexExtra& extra = skin.m_pVertexExtras[i];
            const bool bCentre = i % 3u == 1u;
            EXPECT_EQ(v.m_uiColor >> 24, 255u);
            if (test.m_bColors)
            {
                EXPECT_EQ(v.m_uiColor & 0xffu, 255u); // clamped, not wrapped
            }
            const CFrondNode* pOwner = nullptr;
            // The owning node's address is stored as raw bytes inside the vertex's extra data.
            // Copying them out avoids reading the array through a pointer of another type.
            std::memcpy(&pOwner, extra.m_auiCarried, sizeof(pOwner));
            EXPECT_EQ(pOwner, pFrond);
            if (test.m_nWindKind == 6)
            {
                // Cross grows from the path to the edges; the boost is off by default.
                EXPECT_FLOAT_EQ(v.m_afTexCoords[2], bCentre ? 0.0f : 1.0f);
                EXPECT_EQ(v.m_afAnchor[3], 0.0f);
            }
            else
            {
                const std::uint32_t uiRow = i / 3u;
                // In these two kinds the same slot holds no cross value but the packed direction
                // of the path at the vertex's row, taken from the third row of the path point's
                // frame. All three columns of a row therefore share one number.
                const SVector3 vecAlong = pFrond->GetPath()[uiRow].m_point.m_mFrame.GetRow(2).Normalized();
                EXPECT_FLOAT_EQ(v.m_afTexCoords[2], PackDirection(vecAlong));
                EXPECT_FLOAT_EQ(v.m_afAnchor[3], 1.0f);
            }
        }
    }
}

TEST(CFrondNodeTree, SeasonsBendAndDropFronds)
{
    struct SCase
    {
        float m_fSeason;
        float m_fDropTime;
        bool m_bBuilt;
    };
    std::vector<float> afSpring;
    // The order matters: the season 0 run stores the shape that the next run is compared with. In
    // the last case the season of 0.6 has passed the drop time of 0.5, so nothing is built, while
    // a drop time of 1 is not passed and the frond remains.
    for (const SCase& test : {SCase{0.0f, 1.0f, true}, SCase{0.6f, 1.0f, true}, SCase{0.6f, 0.5f, false}})
    {
        SCOPED_TRACE(test.m_fSeason);
        SFrondTree tree;
        ASSERT_NE(tree.pFronds, nullptr);
        FrondTreeSet(tree.pFronds, u"Season:Gravity", 2.0f);
        FrondTreeSet(tree.pFronds, u"Season:Drop time", test.m_fDropTime);
        // Without the random spread of offset and time scale every frond's progress is the season itself.
        for (const char16_t* szKey : {u"Season:Start offset", u"Season:Time scale"})
        {
            auto* pSeason = dynamic_cast<CSplineProperty*>(tree.pFronds->FindProperty(szKey));
            ASSERT_NE(pSeason, nullptr);
            pSeason->SetVariance(0.0f);
        }
        // The timeline is copied out, changed and set back, so its other values stay as the model
        // had them.
        STimelineData timeline = tree.Model().GetTimelineData();
        timeline.m_fSeason = test.m_fSeason;
        tree.Model().SetTimelineData(timeline);
        ASSERT_TRUE(tree.Compute());
        for (const CFrondNode* pFrond : FrondTreeNodes(tree.pFronds))
        {
            EXPECT_NEAR(pFrond->GetSeasonProgress(), test.m_fSeason, 1e-4f);
            EXPECT_EQ(pFrond->GetFullDetail().m_main.m_uiNumVertices > 0, test.m_bBuilt);
        }
        const std::vector<float> afGeometry = FrondTreeGeometry(tree.pFronds);
        if (test.m_fSeason == 0.0f)
        {
            afSpring = afGeometry;
        }
        else if (test.m_bBuilt)
        {
            EXPECT_NE(afGeometry, afSpring); // the season's gravity bends the ribs
        }
    }
}

// The fern's fronds carry one material whose season curve rises from 0 to 1: each frond weighs it
// at its own season progress, and a frond the season drops is reported blown away, as a leaf is.
TEST(CFrondNodeTree, FernFrondsWeighTheirMaterialAtTheirSeason)
{
    struct SCase
    {
        const char* m_szName;
        float m_fSeason;
        float m_fDropTime;
        bool m_bBuilt;
    };
    // The winter case puts season and drop time both at 1 and still expects every frond built. The
    // dropped case differs from it only in the drop time, so the loss can come from nothing else.
    const SCase aCases[] = {{"summer", 0.333f, 1.0f, true}, {"winter", 1.0f, 1.0f, true}, {"dropped", 1.0f, 0.5f, false}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SSampleTree tree;
        ASSERT_TRUE(tree.Load("VFX/Fern.avp"));
        std::vector<CAssets::SMaterial>& aMaterials = tree.Model().GetAssets()->GetMaterials();
        const auto itRachis = std::find_if(aMaterials.begin(), aMaterials.end(),
                                           [](const CAssets::SMaterial& m) { return m.Name == "Fern rachis"; });
        ASSERT_NE(itRachis, aMaterials.end());
        // The curve is replaced before the compute, and the ID is copied out so that the later
        // comparison does not depend on the iterator.
        itRachis->SeasonCurve = ZelBezierSpline(0.0f, 0.0f, 1.0f, 0.0f);
        const std::int32_t nRachis = itRachis->ID;
        CGenerator* pFronds = nullptr;
        for (CGenerator* pGenerator : tree.Model().GetGenerators())
            if (pGenerator->GetName() == QStringLiteral("Fronds"))
                pFronds = pGenerator;
        ASSERT_NE(pFronds, nullptr);
        FrondTreeSet(pFronds, u"Season:Drop time", c.m_fDropTime);
        STimelineData timeline = tree.Model().GetTimelineData();
        timeline.m_fSeason = c.m_fSeason;
        tree.Model().SetTimelineData(timeline);
        ASSERT_TRUE(tree.Model().ComputeHeadless(0));

        const std::vector<CFrondNode*> apFronds = FrondTreeNodes(pFronds);
        ASSERT_FALSE(apFronds.empty());
        for (const CFrondNode* pFrond : apFronds)
        {
            // A dropped frond reports material -9, distinct from the -1 of a node that was never
            // given one. Message 68 must be absent even then: the frond fell, it did not fail to
            // find a material.
            EXPECT_EQ(pFrond->GetMaterial(), c.m_bBuilt ? nRachis : -9);
            EXPECT_EQ(pFrond->GetFullDetail().m_main.m_uiNumVertices > 0, c.m_bBuilt);
        }
        const std::set<int> setMessages = FrondTreeMessages(pFronds);
        EXPECT_EQ(setMessages.count(68), 0u); // "No material passed the season test"
        EXPECT_EQ(setMessages.count(97), c.m_bBuilt ? 0u : 1u); // "Leaf removed because it was 'blown away'"
    }
}

// Covers two ways to end up without a path. Start and end of the boundary at the same 0.3 leave no
// stretch to grow on; the nodes still exist, but they have no valid position and raise no message.
// Fronds placed directly on the root do raise message 57, since their parent offers nothing to
// follow.
TEST(CFrondNodeTree, FailedPathsBuildNothing)
{
    SFrondTree tree;
    ASSERT_NE(tree.pFronds, nullptr);
    FrondTreeSet(tree.pFronds, u"Shape:Boundary:Start", 0.3f);
    FrondTreeSet(tree.pFronds, u"Shape:Boundary:End", 0.3f);
    ASSERT_TRUE(tree.Compute());
    const std::vector<CFrondNode*> apFronds = FrondTreeNodes(tree.pFronds);
    ASSERT_FALSE(apFronds.empty());
    for (const CFrondNode* pFrond : apFronds)
    {
        EXPECT_FALSE(pFrond->HasValidPosition());
        EXPECT_EQ(pFrond->GetFullDetail().m_main.m_uiNumVertices, 0u);
    }
    EXPECT_TRUE(FrondTreeMessages(tree.pFronds).empty());

    // Fronds on the tree's root have no spine to follow.
    CGenerator* pLost =
        AddTestGenerator(tree.Model(), SGeneratorSetup(QStringLiteral("Frond"), tree.Model().GetTreeGenerator(), 3, 40));
    ASSERT_NE(pLost, nullptr);
    // These fronds hang from the root like the trunk does, so they take the trunk's level and not
    // that of the other fronds.
    pLost->SetLevel(tree.pTrunk->GetLevel());
    FrondTreeSet(pLost, u"Generation:Absolute:Number", 1.0f);
    ASSERT_TRUE(tree.Compute());
    for (const CFrondNode* pFrond : FrondTreeNodes(pLost))
        EXPECT_EQ(pFrond->GetFullDetail().m_main.m_uiNumVertices, 0u);
    EXPECT_EQ(FrondTreeMessages(pLost).count(57), 1u);
}

// Runs the stages after the compute in the order a model goes through them: levels of detail,
// bones, export, collision clusters and finally the clearing of the mesh attributes. That last
// stage destroys data which the earlier ones read, so it has to stay at the end.
TEST(CFrondNodeTree, KnockOutLevelsOfDetailAndExport)
{
    SFrondTree tree;
    ASSERT_NE(tree.pFronds, nullptr);
    FrondTreeSet(tree.pFronds, u"Segments:Width:Absolute", 8.0f);
    FrondTreeSet(tree.pFronds, u"Segments:Width: + Relative", 0.0f);
    CTreeModel& model = tree.Model();
    ASSERT_TRUE(FrondTreeBuildThreeLevels(tree));
    const std::vector<CFrondNode*> apFronds = FrondTreeNodes(tree.pFronds);
    ASSERT_EQ(apFronds.size(), 3u);
    for (const CFrondNode* pFrond : apFronds)
    {
        ASSERT_EQ(pFrond->GetLodLevelCount(), 3);
        const std::uint32_t n = std::uint32_t(pFrond->GetPath().size());
        // 9 columns at full detail, trunc(0.5 x 9) = 4 halfway, the minimum 2 at the last level.
        EXPECT_EQ(pFrond->GetLodLevel(0)->m_main.m_uiNumVertices, 9u * n);
        // Coarser levels may also drop path rows, so the exact count is not known from n.
        // Divisibility by the column count is what still must hold: 4 columns at level 1 and 2 at
        // level 2.
        EXPECT_EQ(pFrond->GetLodLevel(1)->m_main.m_uiNumVertices % 4u, 0u);
        EXPECT_EQ(pFrond->GetLodLevel(2)->m_main.m_uiNumVertices % 2u, 0u);
        EXPECT_LT(pFrond->GetLodLevel(2)->m_main.m_uiNumVertices, pFrond->GetLodLevel(1)->m_main.m_uiNumVertices);
        EXPECT_FALSE(pFrond->GetLodLevel(2)->IsEmpty());
        EXPECT_EQ(pFrond->GetLodLevel(3), nullptr);
    }

    // Export: a "Front" batch per frond on the trunk's bone at the frond.
    model.BuildBones();
    CRecordingExportSink sink;
    // Bones are built before this call, because the exported vertices are compared with the bone
    // that the trunk reports at the frond's position.
    model.PrepareForExport(sink);
    int nBatches = 0;
    for (const SGeometryBatch& batch : sink.m_aBatches)
    {
        auto* pFrond = dynamic_cast<CFrondNode*>(batch.m_pNode);
        // The trunk exports batches of its own through the same sink, and they are passed over
        // here. The counter afterwards makes sure the loop really met one batch for each of the
        // three fronds.
        if (pFrond == nullptr)
            continue;
        ++nBatches;
        EXPECT_EQ(batch.m_eGeometryType, SGeometryBatch::Fronds);
        EXPECT_EQ(batch.m_nPartIndex, 0);
        ASSERT_NE(batch.m_pMesh, nullptr);
        ASSERT_GT(batch.m_pMesh->m_uiNumVertices, 0u);
        EXPECT_EQ(std::uint32_t(batch.m_pMesh->m_pVertexExtras[0].m_nBoneId),
                  pFrond->GetParentNode()->GetBoneIdAt(pFrond->GetPositionAlong()));
    }
    EXPECT_EQ(nBatches, 3);

    // The fronds of the trunk meet in one collision cluster, under the tree's start.
    std::map<std::array<float, 3>, SLeafCluster> clusters;
    // All three fronds add to the same map, whose key is a position. One cluster with three
    // entries shows that they are grouped by a shared place and not by where each frond sits.
    for (CFrondNode* pEach : apFronds)
        pEach->AddToLeafCluster(clusters, false);
    ASSERT_EQ(clusters.size(), 1u);
    ASSERT_EQ(clusters.begin()->second.m_aFirstEntries.size(), 3u);
    // Removed frond polygons count in the model's frond-and-fin total.
    EXPECT_EQ(clusters.begin()->second.m_aFirstEntries[0].m_uSecondTotal, 1u);
    EXPECT_FLOAT_EQ(clusters.begin()->second.m_aFirstEntries[0].m_fSphereScale, 0.1f);
    EXPECT_EQ(clusters.begin()->first, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));

    // The collision pass takes both skins; the levels then count as not built.
    CFrondNode* pFrond = apFronds[0];
    pFrond->ClearMeshVertexAttributes();
    EXPECT_EQ(pFrond->GetLodLevel(0)->m_main.m_pVertices[0].m_vecNormal, SVector3());
    // Level 1 had geometry from the earlier build. Asking for it again after the attributes were
    // cleared has to leave it empty, and must not keep the old mesh or bend one out of zeroed
    // normals.
    pFrond->BuildFrondLod(1, 0.5f, false);
    EXPECT_TRUE(pFrond->GetLodLevel(1)->IsEmpty());
    EXPECT_EQ(pFrond->GetLodLevel(1)->m_main.m_uiNumVertices, 0u);
}

// Equality is exact, with no tolerance, so a random draw that depended on which thread reached a
// node first would show up. Twelve fronds give eight threads something to share, and the variance
// settings make sure that random numbers enter the shape.
TEST(CFrondNodeTree, OneAndEightThreadsBuildTheSameFronds)
{
    // Blades, then mesh fronds with their mask ribs.
    const auto [one, eight] = BuildOnOneAndEightThreads([] {
        std::vector<float> afAll;
        for (const bool bMesh : {false, true})
        {
            SFrondTree tree;
            if (bMesh)
                FrondTreeUseGridMesh(tree, 4, 5);
            FrondTreeSet(tree.pFronds, u"Generation:Absolute:Number", 12.0f);
            FrondTreeSet(tree.pFronds, u"Shape:Left-Right Variance:Amount", 0.4f);
            FrondTreeSet(tree.pFronds, u"Shape:Fold", 0.3f);
            FrondTreeSet(tree.pFronds, u"Shape:Roll", 0.2f);
            FrondTreeSet(tree.pFronds, u"Shape:Section Variance:Roll:Amount", 0.5f);
            FrondTreeSet(tree.pFronds, u"Lighting:Spread", 0.5f);
            // The lambda returns a value, and the fatal assertions can only be used in functions
            // returning void, so the checks inside are EXPECT ones.
            EXPECT_TRUE(tree.Compute());
            const std::vector<float> afGeometry = FrondTreeGeometry(tree.pFronds);
            EXPECT_FALSE(afGeometry.empty());
            afAll.insert(afAll.end(), afGeometry.begin(), afGeometry.end());
        }
        return afAll;
    });
    // Two empty lists would compare equal, so the comparison counts only after this.
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one, eight);
}

// Takes one shape through saving, loading, a change and an undo, and compares the geometry exactly
// each time. A width scale of 0.5 is set first so that the file has to carry a changed value; with
// the default, a lost property could go unnoticed.
TEST(CFrondNodeTree, DocumentRoundTripAndUndo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SFrondTree tree;
    ASSERT_NE(tree.pFronds, nullptr);
    FrondTreeSet(tree.pFronds, u"Shape:Scale:Width", 0.5f);
    ASSERT_TRUE(tree.Compute());
    const std::vector<float> afBefore = FrondTreeGeometry(tree.pFronds);
    ASSERT_FALSE(afBefore.empty());
    const QString strPath = dir.filePath(QStringLiteral("fronds.avp"));
    ASSERT_TRUE(tree.document.SaveModel(strPath, nullptr));

    CSampleTreeApp loadedApp;
    CTreeDocument loaded;
    loadedApp.SetDocument(&loaded);
    ASSERT_TRUE(loaded.LoadModel(strPath, false));
    // The generator is searched by name each time and no pointer is kept across the undo, because
    // restoring a step may replace the model's generators.
    const auto findFronds = [&loaded]() -> CGenerator* {
        for (CGenerator* pGenerator : loaded.GetModel().GetGenerators())
        {
            if (pGenerator->GetName() == QStringLiteral("Fronds"))
                return pGenerator;
        }
        return nullptr;
    };
    CGenerator* pFronds = findFronds();
    ASSERT_NE(pFronds, nullptr);
    ASSERT_NE(dynamic_cast<CFrondNode*>(pFronds->GetTemplateNode()), nullptr);
    ASSERT_TRUE(loaded.GetModel().ComputeHeadless(0));
    EXPECT_EQ(FrondTreeGeometry(pFronds), afBefore);

    // The state is recorded before the change and the step closed after it, so applying the step
    // brings back width 0.5. With the two calls the other way round, the step would hold the new
    // value.
    loaded.AddUndo(pFronds, QStringLiteral("property change"), false);
    FrondTreeSet(pFronds, u"Shape:Scale:Width", 2.0f);
    loaded.FinalizeUndoStep();
    ASSERT_TRUE(loaded.GetModel().ComputeHeadless(0));
    EXPECT_NE(FrondTreeGeometry(pFronds), afBefore);
    ASSERT_TRUE(loaded.ApplyUndoStep(loaded.GetUndoSteps(), &loaded.GetRedoSteps()));
    pFronds = findFronds();
    ASSERT_NE(pFronds, nullptr);
    ASSERT_TRUE(loaded.GetModel().ComputeHeadless(0));
    EXPECT_EQ(FrondTreeGeometry(pFronds), afBefore);
}

// A legacy spine generator that carried fronds as a geometry type is upgraded, and the resulting
// frond generator must then grow in two stages: nodes without geometry while it has no material
// row, and real fronds once a row is added.
TEST(CFrondNodeTree, LegacySpineUpgradeCreatesGrowingFronds)
{
    CSampleTreeApp app;
    CTreeDocument document;
    app.SetDocument(&document);
    CTreeModel& model = document.GetModel();
    CGenerator* pRoot = model.GetTreeGenerator();
    SetFixedSeeds(pRoot, 10);
    CGenerator* pSpines = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Spine"), pRoot, 3, 20));
    ASSERT_NE(pSpines, nullptr);
    pSpines->SetLevel(pRoot->GetLevel() + 1);
    FrondTreeSet(pSpines, u"Generation:Absolute:Number", 1.0f);
    FrondTreeSet(pSpines, u"Geometry Types:Frond", 1.0f);
    pSpines->SetSelected(true);
    model.UpgradeLegacyGenerators(false, true, false, true);
    document.FinalizeUndoStep();

    CGenerator* pFronds = nullptr;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        // The new generator is recognised by the type of its template node, so the test does not
        // depend on the name the upgrade gives it.
        if (dynamic_cast<CFrondNode*>(pGenerator->GetTemplateNode()) != nullptr)
            pFronds = pGenerator;
    }
    ASSERT_NE(pFronds, nullptr);
    EXPECT_EQ(pFronds->GetTypeKey(), QStringLiteral("Frond"));
    FrondTreeSet(pFronds, u"Generation:Absolute:Number", 1.0f);
    ASSERT_TRUE(model.ComputeHeadless(0));
    std::vector<CFrondNode*> apFronds = FrondTreeNodes(pFronds);
    ASSERT_EQ(apFronds.size(), 1u);
    // The legacy spine had no frond materials: no material passes the season test.
    EXPECT_EQ(FrondTreeMessages(pFronds).count(68), 1u);
    EXPECT_FALSE(apFronds[0]->HasValidPosition());
    EXPECT_EQ(apFronds[0]->GetFullDetail().m_main.m_uiNumIndices, 0u);

    auto* pRows = static_cast<ZelMultiProperty*>(pFronds->FindProperty(u"Material:Frond"));
    ASSERT_NE(pRows, nullptr);
    ASSERT_EQ(pRows->GetRowCount(), 0);
    // An empty new row is enough. It names no particular material, yet the frond then has a
    // candidate to use and becomes valid at the next compute.
    pRows->AddRow();
    ASSERT_TRUE(model.ComputeHeadless(0));
    apFronds = FrondTreeNodes(pFronds);
    ASSERT_EQ(apFronds.size(), 1u);
    EXPECT_TRUE(apFronds[0]->HasValidPosition());
    EXPECT_GT(apFronds[0]->GetFullDetail().m_main.m_uiNumIndices, 0u);
}

TEST(CFrondNodeTree, MeshFrondsBendTheirMeshAlongThePath)
{
    struct SCase
    {
        int m_nColumns;
        int m_nRows;
        bool m_bTwoSided;
        bool m_bFlip;
        float m_fSectionVariance; // "Shape:Section Variance:Gravity:Amount"
    };
    const SCase aCases[] = {
        {2, 3, false, false, 0.0f},
        {4, 6, true, false, 0.0f},
        {3, 5, false, true, 0.0f},
        {3, 5, true, true, 0.8f},
    };
    for (const SCase& test : aCases)
    {
        // The digits spell the case: 4 columns, 6 rows, two-sided and not flipped is traced as
        // 4610.
        SCOPED_TRACE(test.m_nColumns * 1000 + test.m_nRows * 100 + int(test.m_bTwoSided) * 10 + int(test.m_bFlip));
        SFrondTree tree;
        ASSERT_NE(tree.pFronds, nullptr);
        ASSERT_NO_FATAL_FAILURE(FrondTreeUseGridMesh(tree, test.m_nColumns, test.m_nRows));
        FrondTreeSet(tree.pFronds, u"Material:Two sided", test.m_bTwoSided ? 1.0f : 0.0f);
        FrondTreeSet(tree.pFronds, u"Material:Flip", test.m_bFlip ? 1.0f : 0.0f);
        FrondTreeSet(tree.pFronds, u"Shape:Curl", 0.4f);
        FrondTreeSet(tree.pFronds, u"Shape:Section Variance:Gravity:Amount", test.m_fSectionVariance);
        ASSERT_TRUE(tree.Compute());
        // A mesh frond keeps its mesh's own topology. The 4 x 6 grid has 5 x 7 = 35 vertices and 6
        // x 24 = 144 indices, which two sides double to 70 and 288. Neither rib accuracy nor
        // column settings enter these numbers, unlike for blades.
        const std::uint32_t uiV = std::uint32_t((test.m_nColumns + 1) * (test.m_nRows + 1));
        const std::uint32_t uiI = std::uint32_t(6 * test.m_nColumns * test.m_nRows);
        const std::uint32_t uiSides = test.m_bTwoSided ? 2u : 1u;
        const std::vector<CFrondNode*> apFronds = FrondTreeNodes(tree.pFronds);
        ASSERT_EQ(apFronds.size(), 3u);
        for (CFrondNode* pFrond : apFronds)
        {
            EXPECT_EQ(pFrond->GetMesh(), 7);
            ASSERT_TRUE(pFrond->HasValidPosition());
            const SSkinMesh& skin = pFrond->GetFullDetail().m_main;
            ASSERT_EQ(skin.m_uiNumVertices, uiV * uiSides);
            ASSERT_EQ(skin.m_uiNumIndices, uiI * uiSides);
            ASSERT_NO_FATAL_FAILURE(FrondTreeExpectFinite(skin));
            // One mask rib per side for the mesh's one mask.
            for (const SFrondPathPoint& point : pFrond->GetPath())
            {
                ASSERT_EQ(point.m_aSide0Masks.size(), 1u);
                ASSERT_EQ(point.m_aSide1Masks.size(), 1u);
            }
            // The middle of the mesh's row y = 0 sits on the path's first point.
            if (test.m_nColumns % 2 == 0)
            {
                const SVector3 vecStart = pFrond->GetPath().front().m_point.m_vecPosition;
                const std::uint32_t uiMiddle = std::uint32_t(test.m_nColumns / 2);
                EXPECT_LT((skin.m_pVertices[uiMiddle].m_vecPosition - vecStart).Length(), 1e-3f);
            }
            // Back copies keep the front's places with the other winding.
            if (test.m_bTwoSided)
            {
                EXPECT_EQ(skin.m_pVertices[uiV].m_vecPosition, skin.m_pVertices[0].m_vecPosition);
                // The first back index is the front's first raised by the vertex count, and the
                // second is the front's third. Exchanging the last two corners is what turns the
                // triangle over.
                EXPECT_EQ(skin.m_pIndices[uiI], skin.m_pIndices[0] + uiV);
                EXPECT_EQ(skin.m_pIndices[uiI + 1], skin.m_pIndices[2] + uiV);
            }
            // Children attach at the mesh's anchor; an index past the anchors is refused.
            SVector3 vecAt;
            SMatrix3x3 matAt;
            SMatrix3x3 matParentAt;
            float fValue = 0.0f;
            float fRadius = 0.0f;
            // The third argument is the anchor index. The helper put a single anchor on the mesh,
            // so 0 succeeds and 1, just past the end, has to return false.
            ASSERT_TRUE(pFrond->GetAttachmentFrame(0.0f, 0.0f, 0, vecAt, matAt, matParentAt, fValue, fRadius, nullptr,
                                                   0, nullptr, false));
            EXPECT_TRUE(std::isfinite(vecAt.x) && std::isfinite(fValue));
            EXPECT_NEAR(matAt.GetRow(1).Length(), 1.0f, 1e-3f);
            EXPECT_FALSE(pFrond->GetAttachmentFrame(0.0f, 0.0f, 1, vecAt, matAt, matParentAt, fValue, fRadius,
                                                    nullptr, 0, nullptr, false));
        }
    }
}

TEST(CFrondNodeTree, MeshFrondMasksAndSectionVarianceMoveTheMesh)
{
    // Each call builds a new tree from the same seeds, so the variance amount is the only
    // difference between the two results. The vertex counts must agree and the values must not:
    // the variation moves the mesh but does not change its topology.
    const auto build = [](float fVariance) {
        SFrondTree tree;
        FrondTreeUseGridMesh(tree, 3, 4);
        FrondTreeSet(tree.pFronds, u"Shape:Section Variance:Curl:Amount", fVariance);
        FrondTreeSet(tree.pFronds, u"Shape:Section Variance:Favor outliers", 1.0f);
        EXPECT_TRUE(tree.Compute());
        return FrondTreeGeometry(tree.pFronds);
    };
    const std::vector<float> afPlain = build(0.0f);
    const std::vector<float> afVaried = build(0.9f);
    ASSERT_FALSE(afPlain.empty());
    ASSERT_EQ(afPlain.size(), afVaried.size());
    EXPECT_NE(afPlain, afVaried);
}

// The mesh has 25, 16 and 9 vertices on its three levels. The loop only asks that no level is
// larger than the one before and that the last is smaller than the first, so the choice of mesh
// level may change without breaking the test.
TEST(CFrondNodeTree, MeshFrondLevelsOfDetailUseCoarserMeshLevels)
{
    SFrondTree tree;
    ASSERT_NE(tree.pFronds, nullptr);
    ASSERT_NO_FATAL_FAILURE(FrondTreeUseGridMesh(tree, 4, 4, 3));
    ASSERT_TRUE(FrondTreeBuildThreeLevels(tree));
    const std::vector<CFrondNode*> apFronds = FrondTreeNodes(tree.pFronds);
    ASSERT_EQ(apFronds.size(), 3u);
    for (CFrondNode* pFrond : apFronds)
    {
        ASSERT_EQ(pFrond->GetLodLevelCount(), 3);
        // Full detail bends mesh level 0 (5 x 5 vertices); coarser levels bend coarser mesh levels.
        EXPECT_EQ(pFrond->GetLodLevel(0)->m_main.m_uiNumVertices, 25u);
        std::uint32_t uiFiner = 25u;
        for (int nLod = 1; nLod < 3; ++nLod)
        {
            const SSkinMesh& skin = pFrond->GetLodLevel(nLod)->m_main;
            ASSERT_NO_FATAL_FAILURE(FrondTreeExpectFinite(skin));
            EXPECT_GT(skin.m_uiNumVertices, 0u);
            EXPECT_LE(skin.m_uiNumVertices, uiFiner);
            uiFiner = skin.m_uiNumVertices;
        }
        EXPECT_LT(uiFiner, 25u);
    }
}

// Follows the handles through their life: created from the tip of the computed path, tied to
// properties once the node has its own, and refreshed in a list that has become too short. The
// tree must be computed first, because the places come from the last path point and the widest rib
// span.
TEST(CFrondNodeTree, HandlesSitAroundTheTipAndDriveTheShape)
{
    SFrondTree tree;
    ASSERT_NE(tree.pFronds, nullptr);
    ASSERT_TRUE(tree.Compute());
    const std::vector<CFrondNode*> apFronds = FrondTreeNodes(tree.pFronds);
    ASSERT_FALSE(apFronds.empty());
    CFrondNode& frond = *apFronds.front();
    ASSERT_FALSE(frond.GetPath().empty());
    ASSERT_GT(frond.GetLargestWidth(), 0.0f);

    // Handles of other objects come first; the frond appends its four.
    SManipulatorHandleList handles;
    // Two handles already in the list push the frond's own to places 2 to 5. This shows that the
    // frond remembers where its handles start and does not assume the front of the list.
    handles.m_aHandles.resize(2);
    frond.CreateManipulators(handles);
    ASSERT_EQ(handles.GetCount(), 6);
    const SSpinePoint& tip = frond.GetPath().back().m_point;
    const SVector3 r1 = tip.m_mFrame.GetRow(1);
    const SVector3 r2 = tip.m_mFrame.GetRow(2);
    // A and B lie 0.75 to either side of the tip along the third row of its frame. Three handles
    // are arcs centred on these points, with radii based on t. The fourth is a straight marker
    // running through A, from 0.75 below to 0.75 above along the second row.
    const SVector3 A = tip.m_vecPosition + r2 * 0.75f;
    const SVector3 B = tip.m_vecPosition - r2 * 0.75f;
    const float t = 0.3f * frond.GetLargestWidth();
    struct SFrondHandleCase
    {
        const char* m_szName;
        int m_nRecord;
        std::int32_t m_nKind;
        SVector3 m_vecPosition;
        float m_fInner;
    };
    const SFrondHandleCase aCases[] = {
        {"Roll", CFrondNode::R_SHAPE_ROLL, SManipulatorHandle::knKindNode, A, t},
        {"Width scale", CFrondNode::R_SHAPE_SCALE_WIDTH, SManipulatorHandle::knKindForceMarker, A - r1 * 0.75f, 0.0f},
        {"Fold", CFrondNode::R_SHAPE_FOLD, SManipulatorHandle::knKindNode, B, t},
        {"Curl", CFrondNode::R_SHAPE_CURL, SManipulatorHandle::knKindNode, B, t + 0.9f},
    };
    for (int k = 0; k < 4; ++k)
    {
        const SFrondHandleCase& c = aCases[k];
        SCOPED_TRACE(c.m_szName);
        const SManipulatorHandle& handle = handles.m_aHandles[std::size_t(2 + k)];
        EXPECT_EQ(handle.m_strName.toStdString(), c.m_szName);
        EXPECT_EQ(handle.m_pNode, &frond);
        EXPECT_EQ(handle.m_nKind, c.m_nKind);
        EXPECT_EQ(handle.m_nTarget, c.m_nRecord);
        EXPECT_LT((handle.m_vecPosition - c.m_vecPosition).Length(), 1e-5f);
        // No per-node properties yet: the handle knows its record but has nothing to edit.
        EXPECT_EQ(handle.m_pProperty, nullptr);
        if (c.m_nKind == SManipulatorHandle::knKindNode)
        {
            EXPECT_FLOAT_EQ(handle.m_afArcRadii[0], c.m_fInner);
            EXPECT_FLOAT_EQ(handle.m_afArcRadii[1], c.m_fInner + 0.5625f);
            // The arc opens evenly to both sides of its zero direction, so only the first angle is
            // free.
            EXPECT_FLOAT_EQ(handle.m_afArcAngles[1], -handle.m_afArcAngles[0]);
        }
    }
    EXPECT_EQ(handles.m_aHandles[2].m_nArcSegments, 149);
    EXPECT_EQ(handles.m_aHandles[4].m_nArcSegments, 69);
    EXPECT_LT((handles.m_aHandles[3].m_vecSecondPoint - (A + r1 * 0.75f)).Length(), 1e-5f);
    EXPECT_FLOAT_EQ(handles.m_aHandles[3].m_afDragFactors[0], 30.0f * frond.GetParentNode()->GetLength());

    // Once the node has its own properties, the handles edit them.
    frond.PrepareForEditing(-1);
    // No list is passed here, yet the handles change: the frond works on the list it was given at
    // creation. That list therefore has to stay alive for as long as the frond updates its
    // handles.
    frond.UpdateManipulators();
    EXPECT_NE(handles.m_aHandles[2].m_pProperty, nullptr);
    EXPECT_EQ(handles.m_aHandles[2].m_pProperty, frond.GetOwnEditProperty(CFrondNode::R_SHAPE_ROLL));

    // A list cut short keeps the handles that fit and warns about the rest.
    handles.m_aHandles.resize(4);
    handles.m_aHandles[3] = SManipulatorHandle();
    // Earlier log text is removed so that the warning found below must come from this update.
    tree.app.m_strText.clear();
    frond.UpdateManipulators();
    EXPECT_EQ(handles.m_aHandles[3].m_strName.toStdString(), "Width scale");
    EXPECT_NE(tree.app.m_strText.find("Node manipulator out of bounds [4 of 4]"), std::string::npos);
}

TEST(CFrondNodeTree, PropertySheetShowsTheWindModeAndLightingStyleInUse)
{
    SFrondTree tree;
    ASSERT_NE(tree.pFronds, nullptr);
    ASSERT_TRUE(tree.Compute());
    struct SFrondSheetCase
    {
        int m_nWindKind;
        int m_nLightingStyle;
        const char16_t* m_szKey;
        bool m_bShown;
    };
    // Cases come in contrasting pairs: the group of the active wind kind is shown while that of
    // another kind is hidden, and style 0 shows the global lighting settings where style 1 shows
    // parent puffiness. The last case is a property that neither choice touches.
    const SFrondSheetCase aCases[] = {
        {9, 0, u"Wind:Amount", false},
        {6, 0, u"Wind:Ribs:Amount", false},
        {6, 0, u"Wind:Games:Ribs:Weight", true},
        {6, 0, u"Wind:VFX:Weight", false},
        {7, 0, u"Wind:VFX:Boost", true},
        {7, 0, u"Wind:Lumberyard:Cross", false},
        {8, 0, u"Wind:Lumberyard:Weight", true},
        {8, 0, u"Wind:Legacy UE4/Quorvel:Weight", false},
        {9, 0, u"Wind:Legacy UE4/Quorvel:Cross", true},
        {9, 0, u"Wind:Games:Cross", false},
        {9, 0, u"Lighting:Parent Puffiness:Amount", false},
        {9, 0, u"Lighting:Global Adjustments:Huge", true},
        {9, 1, u"Lighting:Parent Puffiness:Amount", true},
        {9, 1, u"Lighting:Global Adjustments:Edit global settings...", false},
        {9, 1, u"Shape:Curl", true},
    };
    for (const SFrondSheetCase& c : aCases)
    {
        SCOPED_TRACE(QString::fromUtf16(c.m_szKey).toStdString() + " in wind kind " + std::to_string(c.m_nWindKind));
        // Neither the kind nor the style is followed by a compute in this loop, so the filter has
        // to answer from the current settings each time.
        tree.app.m_nWindKind = c.m_nWindKind;
        FrondTreeSet(tree.pFronds, u"Lighting:Style", float(c.m_nLightingStyle));
        ZelProperty* pProperty = tree.pFronds->FindProperty(c.m_szKey);
        ASSERT_NE(pProperty, nullptr);
        EXPECT_EQ(tree.pFronds->FilterProperty(pProperty), c.m_bShown);
    }

    // The node's own edits follow the node's style.
    tree.app.m_nWindKind = 9;
    CFrondNode& frond = *FrondTreeNodes(tree.pFronds).front();
    frond.PrepareForEditing(-1);
    ZelProperty* pOwnPuffiness = frond.GetOwnEditProperty(CFrondNode::R_LIGHTING_PARENT_PUFFINESS_AMOUNT);
    ASSERT_NE(pOwnPuffiness, nullptr);
    // The loop left the generator's style at 1, but the node was computed before that. The
    // expectation is therefore taken from the style the node itself holds, not from the
    // generator's latest value.
    EXPECT_EQ(frond.IsPropertyShown(pOwnPuffiness), frond.ParamEnum(CFrondNode::R_LIGHTING_STYLE) != 0);
    EXPECT_FALSE(frond.IsPropertyShown(frond.GetOwnEditProperty(CFrondNode::R_WIND_AMOUNT)));
}

TEST(CFrondNodeTree, LightingTurnsNormalsByStyle)
{
    // Normals of the first frond after one setting, from a fresh tree each time.
    const auto normals = [](bool bMesh, std::vector<std::pair<const char16_t*, float>> aSettings,
                            std::vector<SVector3>* pPositions) {
        SFrondTree tree;
        std::vector<SVector3> aNormals;
        if (tree.pFronds == nullptr)
            return aNormals;
        if (bMesh)
            FrondTreeUseGridMesh(tree, 3, 4);
        for (const auto& [szKey, fValue] : aSettings)
            FrondTreeSet(tree.pFronds, szKey, fValue);
        if (!tree.Compute() || FrondTreeNodes(tree.pFronds).empty())
            return aNormals;
        const SSkinMesh& skin = FrondTreeNodes(tree.pFronds).front()->GetFullDetail().m_main;
        for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        {
            aNormals.push_back(skin.m_pVertices[i].m_vecNormal);
            if (pPositions != nullptr)
                pPositions->push_back(skin.m_pVertices[i].m_vecPosition);
        }
        return aNormals;
    };

    // Local: "Up" 1 is a half turn about X, on both sides of a two-sided blade.
    const std::vector<SVector3> aLocal0 = normals(false, {{u"Lighting:Style", 1}, {u"Material:Two sided", 1}}, nullptr);
    const std::vector<SVector3> aLocalUp =
        normals(false, {{u"Lighting:Style", 1}, {u"Material:Two sided", 1}, {u"Lighting:Adjustments:Up", 1}}, nullptr);
    ASSERT_FALSE(aLocal0.empty());
    ASSERT_EQ(aLocal0.size(), aLocalUp.size());
    for (std::size_t i = 0; i < aLocal0.size(); ++i)
    {
        // Turning half way about X keeps x and negates the other two, so a normal of (0, 0.6, 0.8)
        // becomes (0, -0.6, -0.8). The list includes the back side's vertices, so they have to
        // turn by the same rule.
        const SVector3 vecExpected(aLocal0[i].x, -aLocal0[i].y, -aLocal0[i].z);
        ASSERT_LT((aLocalUp[i] - vecExpected).Length(), 1e-4f) << i;
    }

    // Global: the world-up offset alone aims every normal at the sky, or away from it.
    for (const float fUp : {1.0f, -1.0f})
    {
        SCOPED_TRACE(fUp);
        const std::vector<SVector3> aGlobal =
            normals(false, {{u"Lighting:Style", 0}, {u"Lighting:Global Adjustments:World:Up", fUp}}, nullptr);
        ASSERT_FALSE(aGlobal.empty());
        for (const SVector3& n : aGlobal)
            ASSERT_LT((n - SVector3(0.0f, 0.0f, fUp)).Length(), 1e-4f);
    }

    // Mesh fronds lean away from the trunk's base with parent puffiness, toward it when negative.
    std::vector<SVector3> aPositions;
    // The positions are taken from the run without puffiness and reused for the other two, which
    // works because the setting turns normals and does not move vertices.
    const std::vector<SVector3> aFlat = normals(true, {{u"Lighting:Style", 1}}, &aPositions);
    ASSERT_FALSE(aFlat.empty());
    // A separate tree supplies the trunk's start. Its seeds are the same, so the trunk stands
    // where it stood in the trees that the lambda has already destroyed.
    SFrondTree origin;
    ASSERT_TRUE(origin.Compute());
    const SVector3 vecAnchor = origin.pTrunk->GetNodes().front()->GetStartPosition();
    for (const float fAmount : {1.0f, -1.0f})
    {
        SCOPED_TRACE(fAmount);
        const std::vector<SVector3> aPuffed = normals(
            true,
            {{u"Lighting:Style", 1}, {u"Lighting:Parent Puffiness:Amount", fAmount},
             {u"Lighting:Parent Puffiness:Anchor", 5}},
            nullptr);
        ASSERT_EQ(aPuffed.size(), aFlat.size());
        int nCloser = 0;
        for (std::size_t i = 0; i < aFlat.size(); ++i)
        {
            // D points from the trunk's start to the vertex, and the sign of the amount reverses
            // it for -1. One inequality then serves both directions: the normal may not end up
            // further from D than it was.
            const SVector3 D = (aPositions[i] - vecAnchor).Normalized() * fAmount;
            EXPECT_GE(aPuffed[i].Dot(D), aFlat[i].Dot(D) - 1e-4f) << i;
            EXPECT_NEAR(aPuffed[i].Length(), 1.0f, 1e-3f);
            // The inequality alone would also hold if puffiness did nothing. Counting the vertices
            // that gained more than 0.05 demands a visible effect somewhere.
            nCloser += aPuffed[i].Dot(D) > aFlat[i].Dot(D) + 0.05f ? 1 : 0;
        }
        EXPECT_GT(nCloser, 0);
    }
}

// The presets edit the generator's record properties directly, so nothing here is computed. Each
// block first puts a property to a value that the preset does not use, then calls the preset on
// the template node and reads the properties back.
TEST(CFrondNodeTree, WindGrowthAndLightmapPresets)
{
    SFrondTree tree;
    ASSERT_NE(tree.pFronds, nullptr);
    CNode* pTemplate = tree.pFronds->GetTemplateNode();
    ASSERT_NE(pTemplate, nullptr);
    std::vector<ZelProperty*>& aRecords = tree.pFronds->GetRecordProperties();
    // The cast is unchecked, so this may only be called with records that are splines; the
    // switches are read through aRecords instead.
    const auto spline = [&](int nRecord) { return static_cast<CSplineProperty*>(aRecords[std::size_t(nRecord)]); };
    const auto preset = [](int nPreset) {
        ZelBezierSpline curve;
        curve.SetPreset(nPreset);
        return curve;
    };

    struct SFrondWindPresetCase
    {
        int m_nWindKind;
        bool m_bParentHasSkin;
        int m_nWeight;
        int m_nBoost;
        int m_nRibSwitch; // -1: the mode has none of its own
        int m_nRibWeight;
        float m_fRibWeight;
    };
    using FR = CFrondNode;
    const SFrondWindPresetCase aCases[] = {
        {6, true, FR::R_WIND_GAMES_WEIGHT, FR::R_WIND_GAMES_BOOST, FR::R_WIND_GAMES_RIBS_APPLY_BRANCH_WIND,
         FR::R_WIND_GAMES_RIBS_WEIGHT, 1.0f},
        {7, false, FR::R_WIND_VFX_WEIGHT, FR::R_WIND_VFX_BOOST, FR::R_WIND_VFX_RIBS_APPLY_BRANCH_WIND,
         FR::R_WIND_VFX_RIBS_WEIGHT, 0.5f},
        {9, true, FR::R_WIND_AMOUNT, FR::R_WIND_BOOST, FR::R_WIND_RIBS_APPLY_BRANCH_WIND, FR::R_WIND_RIBS_AMOUNT, 1.0f},
        {3, false, FR::R_WIND_LEGACY_WEIGHT, FR::R_WIND_LEGACY_BOOST, FR::R_WIND_RIBS_APPLY_BRANCH_WIND,
         FR::R_WIND_RIBS_AMOUNT, 1.0f},
    };
    for (const SFrondWindPresetCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nWindKind);
        tree.app.m_nWindKind = c.m_nWindKind;
        // A weight of 0.2 and a switch that is off are both different from the expected result, so
        // neither check can pass on a value left by the case before.
        spline(c.m_nWeight)->SetValue(0.2f);
        aRecords[std::size_t(c.m_nRibSwitch)]->SetBool(false);
        pTemplate->ApplyFrondWindSettings(aRecords, c.m_bParentHasSkin, true);
        EXPECT_EQ(spline(c.m_nWeight)->GetBaseValue(), 1.0f);
        ASSERT_NE(spline(c.m_nWeight)->GetProfileCurve(), nullptr);
        EXPECT_TRUE(*spline(c.m_nWeight)->GetProfileCurve() == preset(4));
        ASSERT_NE(spline(c.m_nBoost)->GetProfileCurve(), nullptr);
        // Only the boost's profile depends on the parent having a skin: preset 2 with one, 6
        // without. The weight's profile is preset 4 in either case.
        EXPECT_TRUE(*spline(c.m_nBoost)->GetProfileCurve() == preset(c.m_bParentHasSkin ? 2 : 6));
        EXPECT_TRUE(aRecords[std::size_t(c.m_nRibSwitch)]->GetBool());
        EXPECT_EQ(spline(c.m_nRibWeight)->GetBaseValue(), c.m_fRibWeight);
    }

    // Rib branch wind: on sets the rib amount to its full linear growth; off only switches.
    spline(FR::R_WIND_RIBS_AMOUNT)->SetValue(0.3f);
    pTemplate->SetRibBranchWind(false, aRecords);
    EXPECT_FALSE(aRecords[FR::R_WIND_RIBS_APPLY_BRANCH_WIND]->GetBool());
    EXPECT_EQ(spline(FR::R_WIND_RIBS_AMOUNT)->GetBaseValue(), 0.3f);
    pTemplate->SetRibBranchWind(true, aRecords);
    EXPECT_TRUE(aRecords[FR::R_WIND_RIBS_APPLY_BRANCH_WIND]->GetBool());
    EXPECT_EQ(spline(FR::R_WIND_RIBS_AMOUNT)->GetBaseValue(), 1.0f);

    // Growth: one parent curve at its maximum, then the table's values.
    spline(FR::R_GROWTH_TRANSITIONS_CURL)->SetParentCurveCount(3);
    pTemplate->ApplyGrowthWizard(aRecords, false, 0);
    const CSplineProperty* pCurl = spline(FR::R_GROWTH_TRANSITIONS_CURL);
    ASSERT_EQ(pCurl->GetParentCurves().size(), 1u);
    EXPECT_TRUE(pCurl->GetParentCurves().front() == preset(1));
    EXPECT_FLOAT_EQ(pCurl->GetBaseValue(), -0.8f);
    EXPECT_FLOAT_EQ(pCurl->GetVariance(), 0.2f);
    EXPECT_FLOAT_EQ(spline(FR::R_GROWTH_SPEED_SCALE)->GetVariance(), 0.25f);
    ASSERT_NE(spline(FR::R_GROWTH_SPEED_SCALE)->GetProfileCurve(), nullptr);
    EXPECT_TRUE(*spline(FR::R_GROWTH_SPEED_SCALE)->GetProfileCurve() == preset(12));

    // Lightmap weight back to 1 under a parent curve at its maximum.
    spline(FR::R_LIGHTMAP_WEIGHT)->SetValue(0.4f);
    pTemplate->ResetLightmapWeights(aRecords);
    EXPECT_EQ(spline(FR::R_LIGHTMAP_WEIGHT)->GetBaseValue(), 1.0f);
    ASSERT_FALSE(spline(FR::R_LIGHTMAP_WEIGHT)->GetParentCurves().empty());
    EXPECT_TRUE(spline(FR::R_LIGHTMAP_WEIGHT)->GetParentCurves().front() == preset(1));
}

// With branch wind applied, each rib gets a wind level of its own, one after those of the trunk.
// Its direction and weight go to slots that depend on the wind kind and the level, and the blade's
// vertices must then pick up what the ribs carry.
TEST(CFrondNodeTree, RibsCarryTheirOwnWindLevel)
{
    struct SFrondRibWindCase
    {
        int m_nWindKind;
        const char16_t* m_szApply;
        const char16_t* m_szWeight;
    };
    const SFrondRibWindCase aCases[] = {
        {6, u"Wind:Games:Ribs:Apply branch wind", u"Wind:Games:Ribs:Weight"},
        {7, u"Wind:VFX:Ribs:Apply branch wind", u"Wind:VFX:Ribs:Weight"},
    };
    for (const SFrondRibWindCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nWindKind);
        SFrondTree tree;
        ASSERT_NE(tree.pFronds, nullptr);
        tree.app.m_nWindKind = c.m_nWindKind;
        FrondTreeSet(tree.pFronds, c.m_szApply, 1.0f);
        FrondTreeSet(tree.pFronds, c.m_szWeight, 0.8f);
        ASSERT_TRUE(tree.Compute());
        const std::vector<CFrondNode*> apFronds = FrondTreeNodes(tree.pFronds);
        ASSERT_FALSE(apFronds.empty());
        SVertexAttributes parent;
        int nParentLevels = 0;
        // The trunk is asked how many levels it already uses, so the expected slot follows from
        // the answer. The block has room for two levels, which the assertion below guards before
        // the slots are worked out.
        apFronds.front()->GetParentNode()->GetVertexAttributesAt(parent, 0.5f, -1, 0, nParentLevels, false);
        const int nLevel = nParentLevels + 1;
        ASSERT_LE(nLevel, 2);
        // Where the level's direction key and weight sit in the block.
        const int nKey = c.m_nWindKind == 6 ? (nLevel == 1 ? 8 : 9) : 3 * (nLevel - 1) + 1;
        const int nValue = c.m_nWindKind == 6 ? (nLevel == 1 ? 3 : 7) : 3 * (nLevel - 1) + 2;
        for (const CFrondNode* pFrond : apFronds)
        {
            for (const SFrondPathPoint& point : pFrond->GetPath())
            {
                for (const std::vector<SSpinePoint>* pRib : {&point.m_aSide0, &point.m_aSide1})
                {
                    ASSERT_GE(pRib->size(), 2u);
                    // The direction runs from the rib's first point to its last, and both ends
                    // must hold the same packed value: it is one direction for the whole rib, not
                    // a tangent at each point.
                    const SVector3 vecAcross = (pRib->back().m_vecPosition - pRib->front().m_vecPosition).Normalized();
                    EXPECT_FLOAT_EQ(pRib->front().m_sAttributes.m_afValues[nKey], PackDirection(vecAcross));
                    EXPECT_FLOAT_EQ(pRib->back().m_sAttributes.m_afValues[nKey], PackDirection(vecAcross));
                    EXPECT_GT(pRib->back().m_sAttributes.m_afValues[nValue], 0.0f);
                }
            }
            // The blade's vertices take the ribs' data.
            const SSkinMesh& skin = pFrond->GetFullDetail().m_main;
            ASSERT_GT(skin.m_uiNumVertices, 0u);
            EXPECT_NE(skin.m_pVertices[skin.m_uiNumVertices - 1].m_sAttributes.m_afValues[nKey], 0.0f);
        }
    }
}

TEST(CFrondNodeTree, VertexEditsMoveTheBuiltBlade)
{
    SFrondTree tree;
    ASSERT_NE(tree.pFronds, nullptr);
    ASSERT_TRUE(tree.Compute());
    CFrondNode& frond = *FrondTreeNodes(tree.pFronds).front();
    const SSkinMesh& skin = frond.GetFullDetail().m_main;
    std::vector<SVector3> aBefore;
    for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        aBefore.push_back(skin.m_pVertices[i].m_vecPosition);
    ASSERT_FALSE(aBefore.empty());

    // Every vertex lifted by one along z, as the vertex editor records a gizmo drag.
    frond.CreateFreehandData();
    frond.EnsureVertexEditTable();
    SNodeVertexEdits* pEdits = frond.GetVertexEdits(0, 0, true);
    ASSERT_NE(pEdits, nullptr);
    frond.Invalidate();
    ASSERT_TRUE(tree.Compute());
    ASSERT_EQ(pEdits->m_aSelection.size(), aBefore.size());
    pEdits->SelectAll();
    pEdits->UpdateInspectorText(true);
    // The transform is only pending until it is baked; the next compute then applies the baked
    // offsets to the freshly built blade. The skin reference taken at the start still reads the
    // new vertices.
    pEdits->SetPendingTransform(SVector3(0.0f, 0.0f, 1.0f), SVector3(0.0f, 0.0f, 1.0f), 0.0f);
    pEdits->BakePendingTransform();
    frond.Invalidate();
    ASSERT_TRUE(tree.Compute());
    ASSERT_EQ(skin.m_uiNumVertices, aBefore.size());
    for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        ASSERT_LT((skin.m_pVertices[i].m_vecPosition - (aBefore[i] + SVector3(0.0f, 0.0f, 1.0f))).Length(), 1e-4f)
            << i;
}

TEST(CFrondNodeTree, GrowthTimelineHidesFrondsUntilTheirTrunkHasGrown)
{
    SFrondTree plain;
    ASSERT_TRUE(plain.Compute());
    // The vertex counts of a tree without growth are the yardstick for the late frame, matched
    // frond by frond in generator order.
    std::vector<std::uint32_t> auGrownCounts;
    for (const CFrondNode* pFrond : FrondTreeNodes(plain.pFronds))
        auGrownCounts.push_back(pFrond->GetFullDetail().m_main.m_uiNumVertices);

    for (const std::uint32_t uiFrame : {0u, 300u})
    {
        SCOPED_TRACE(uiFrame);
        SFrondTree tree;
        STimelineData timeline = tree.Model().GetTimelineData();
        timeline.m_bGrowth = true;
        timeline.m_fBranchRateGUI = 1.0f;
        // The frame is kept both as an integer and as a float, and the two are set to the same
        // value so that no reader sees a different moment.
        timeline.m_uiCurrentFrame = uiFrame;
        timeline.m_fGrowthFrame = float(uiFrame);
        tree.Model().SetTimelineData(timeline);
        ASSERT_TRUE(tree.Compute());
        const std::vector<CFrondNode*> apFronds = FrondTreeNodes(tree.pFronds);
        // Growth hides fronds but does not remove them: at frame 0 all three nodes exist, marked
        // as not grown and without vertices.
        ASSERT_EQ(apFronds.size(), auGrownCounts.size());
        for (std::size_t i = 0; i < apFronds.size(); ++i)
        {
            const CFrondNode* pFrond = apFronds[i];
            EXPECT_EQ(pFrond->GetFrondFlags() & CFrondNode::FF_GROWING, 0);
            if (uiFrame == 0u)
            {
                // Nothing of a frond shows before its trunk has grown.
                EXPECT_TRUE(pFrond->IsNotGrown());
                EXPECT_EQ(pFrond->GetFullDetail().m_main.m_uiNumVertices, 0u);
            }
            else
            {
                EXPECT_FALSE(pFrond->IsNotGrown());
                EXPECT_TRUE(pFrond->HasValidPosition());
                EXPECT_EQ(pFrond->GetFullDetail().m_main.m_uiNumVertices, auGrownCounts[i]);
                FrondTreeExpectFinite(pFrond->GetFullDetail().m_main);
            }
        }
    }
}

TEST(CFrondNodeTree, AFrondHiddenByGrowthDropsItsBackSkinToo)
{
    for (const bool bGrowth : {false, true})
    {
        SCOPED_TRACE(bGrowth);
        SFrondTree tree;
        // Material 5, its own back material.
        CAssets& assets = *tree.Model().GetAssets();
        // AddMaterial's result is used as the place in the material list, while 5 is the ID by
        // which the material refers to itself as its own back. That reference is what gives the
        // frond a second skin, m_back, apart from the two-sided copy inside m_main.
        assets.GetMaterials()[assets.AddMaterial("Frond leaf", 5)].BackMaterialID = 5;
        auto* pRows = static_cast<ZelMultiProperty*>(tree.pFronds->FindProperty(u"Material:Frond"));
        ASSERT_NE(pRows, nullptr);
        if (pRows->GetRowCount() == 0)
            pRows->AddRow();
        pRows->GetChild(0, 0)->SetInt(5);
        STimelineData timeline = tree.Model().GetTimelineData();
        // No frame is chosen, so the growing case is computed at the timeline's starting frame,
        // where the fronds are still hidden. Both skins are checked because clearing only the main
        // one would leave the backs drawn.
        timeline.m_bGrowth = bGrowth;
        timeline.m_fBranchRateGUI = 1.0f;
        tree.Model().SetTimelineData(timeline);
        ASSERT_TRUE(tree.Compute());
        for (const CFrondNode* pFrond : FrondTreeNodes(tree.pFronds))
        {
            // Built, a frond has a back skin; hidden by growth, it draws neither side.
            EXPECT_EQ(pFrond->GetFullDetail().m_back.m_uiNumVertices > 0, !bGrowth);
            EXPECT_EQ(pFrond->GetFullDetail().m_main.m_uiNumVertices > 0, !bGrowth);
        }
    }
}

TEST(CFrondNodeTree, BoneStepWindGatherAndGenericWindCopy)
{
    SFrondTree tree;
    tree.app.m_nWindKind = 7;
    FrondTreeSet(tree.pFronds, u"Wind:VFX:Ribs:Apply branch wind", 1.0f);
    ASSERT_TRUE(tree.Compute());
    const std::vector<CFrondNode*> apFronds = FrondTreeNodes(tree.pFronds);
    ASSERT_FALSE(apFronds.empty());
    CFrondNode* pFrond = apFronds[0];
    const SSkinMesh& skin = pFrond->GetFullDetail().m_main;
    ASSERT_GT(skin.m_uiNumVertices, 0u);
    // Gathers the first two attribute values of each vertex. The skin is held by reference, so
    // every call reads the values as they are at that moment, and the copies can be compared
    // before and after.
    const auto firstTwo = [&skin]() {
        std::vector<float> afValues;
        for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
            afValues.insert(afValues.end(), skin.m_pVertices[i].m_sAttributes.m_afValues,
                            skin.m_pVertices[i].m_sAttributes.m_afValues + 2);
        return afValues;
    };
    const std::vector<float> afBefore = firstTwo();
    // Dividing 0 by 4 gives 0 again, so at least the first value must differ from 0 for the
    // division to be visible.
    ASSERT_NE(afBefore[0], 0.0f);

    // The flag asks for the division; without it, or with a scale of 0, nothing changes.
    SBoneRecord bone;
    std::uint32_t uiNextId = 1;
    pFrond->BuildBones(bone, uiNextId, 4.0f, false);
    // A scale of 0 with the flag set is the case that would divide by zero; it has to leave the
    // values untouched. Only the third call, with scale 4 and the flag, may change them.
    pFrond->BuildBones(bone, uiNextId, 0.0f, true);
    EXPECT_EQ(firstTwo(), afBefore);
    pFrond->BuildBones(bone, uiNextId, 4.0f, true);
    const std::vector<float> afAfter = firstTwo();
    for (std::size_t i = 0; i < afBefore.size(); ++i)
        EXPECT_FLOAT_EQ(afAfter[i], afBefore[i] / 4.0f);

    // The wind gather: half the widest rib span, and nothing from a frond without a path.
    SVector3 vecSum;
    int nCount = 0;
    std::array<float, 4> afScales = {0.0f, 0.0f, 0.0f, 0.0f};
    float fFrondScale = 0.0f;
    pFrond->GatherWindScales(vecSum, nCount, afScales, fFrondScale);
    EXPECT_GT(pFrond->GetLargestWidth(), 0.0f);
    EXPECT_FLOAT_EQ(fFrondScale, 0.5f * pFrond->GetLargestWidth());
    // Equal start and end leave the fronds without a path, as in the test for failed paths. The
    // output was set to 0 and must still be 0, so a frond that was not built does not add to the
    // wind scale.
    FrondTreeSet(tree.pFronds, u"Shape:Boundary:Start", 0.5f);
    FrondTreeSet(tree.pFronds, u"Shape:Boundary:End", 0.5f);
    ASSERT_TRUE(tree.Compute());
    float fNoFrond = 0.0f;
    FrondTreeNodes(tree.pFronds)[0]->GatherWindScales(vecSum, nCount, afScales, fNoFrond);
    EXPECT_EQ(fNoFrond, 0.0f);

    // The generic wind curves reach every wind mode's own.
    auto* pAmount = dynamic_cast<CSplineProperty*>(tree.pFronds->FindProperty(u"Wind:Amount"));
    auto* pCross = dynamic_cast<CSplineProperty*>(tree.pFronds->FindProperty(u"Wind:Cross"));
    ASSERT_NE(pAmount, nullptr);
    ASSERT_NE(pCross, nullptr);
    pAmount->SetValue(0.7f);
    pCross->SetValue(0.3f);
    // The function works on the generator's records, so the result can be read back without a
    // compute. 0.7 and 0.3 differ, which would reveal an amount and a cross that were swapped on
    // the way.
    CFrondNode::CopyGenericWindProperties(tree.pFronds->GetRecordProperties());
    for (const char16_t* szKey : {u"Wind:VFX:Weight", u"Wind:Games:Weight", u"Wind:Legacy UE4/Quorvel:Weight",
                                  u"Wind:Lumberyard:Weight"})
        EXPECT_FLOAT_EQ(dynamic_cast<CSplineProperty*>(tree.pFronds->FindProperty(szKey))->GetBaseValue(), 0.7f);
    for (const char16_t* szKey : {u"Wind:VFX:Cross", u"Wind:Games:Cross", u"Wind:Legacy UE4/Quorvel:Cross",
                                  u"Wind:Lumberyard:Cross"})
        EXPECT_FLOAT_EQ(dynamic_cast<CSplineProperty*>(tree.pFronds->FindProperty(szKey))->GetBaseValue(), 0.3f);
}

TEST(CFrondNodeTree, GeometryForcesRemoveTheFrondsTheyTouch)
{
    // Where the fronds stand without the force.
    SFrondTree plain;
    // The same tree without a force tells where to put the cube. Equal seeds make the fronds in
    // the later trees start from these very places, so the cube is known to meet the first one.
    ASSERT_TRUE(plain.Compute());
    const std::vector<CFrondNode*> apPlain = FrondTreeNodes(plain.pFronds);
    ASSERT_FALSE(apPlain.empty());
    const CFrondNode* pFirst = apPlain[0];
    // The cube sits on a rib of the middle path point, away from the path, so ribs run into it.
    const std::vector<SSpinePoint>& aMiddleRib = pFirst->GetPath()[pFirst->GetPath().size() / 2].Rib(0);
    ASSERT_GE(aMiddleRib.size(), 3u);
    // With a rib of 6 points this is point 4, well away from the path. The cube reaches a quarter
    // of the largest width to each side of it.
    const SVector3 vecMiddle = aMiddleRib[aMiddleRib.size() * 2 / 3].m_vecPosition;
    const float fHalfSize = 0.25f * pFirst->GetLargestWidth();
    ASSERT_GT(fHalfSize, 0.0f);

    // Inside the cube, with a margin for points that slide along its faces.
    const auto insideCube = [&](const SVector3& p) {
        const SVector3 d = p - vecMiddle;
        const float h = fHalfSize * 0.999f;
        return std::fabs(d.x) < h && std::fabs(d.y) < h && std::fabs(d.z) < h;
    };
    // Rib steps that start outside the cube and end inside it.
    const auto stepsIntoCube = [&](const std::vector<CFrondNode*>& apFronds) {
        // Only a step from outside to inside is counted, over both sides of each path point.
        // Points already inside do not count again, so the number tells how often ribs enter the
        // cube and not how many points lie in it.
        int nSteps = 0;
        for (const CFrondNode* pFrond : apFronds)
            for (const SFrondPathPoint& pathPoint : pFrond->GetPath())
                for (const int nSide : {0, 1})
                {
                    const std::vector<SSpinePoint>& aRib = pathPoint.Rib(nSide);
                    for (std::size_t i = 0; i + 1 < aRib.size(); ++i)
                        nSteps += !insideCube(aRib[i].m_vecPosition) && insideCube(aRib[i + 1].m_vecPosition);
                }
        return nSteps;
    };
    // If no rib entered the cube even without the force, finding none later would prove nothing.
    ASSERT_GT(stepsIntoCube(apPlain), 0);

    // A cube whose faces cut the first frond's ribs: pruning, obstruction, then no collide action.
    for (const int nCollideAction : {2, 1, 0})
    {
        SCOPED_TRACE(nCollideAction);
        SFrondTree tree;
        SForceTestScene scene;
        scene.AddCubeMesh(3, fHalfSize);
        auto* pForce = new CForceObject(nullptr);
        // The host receives addresses of the scene's members, so it sees later changes to them and
        // depends on the scene object staying in place.
        pForce->SetHost(std::make_unique<CForceTestHost>(&scene.m_assets, &scene.m_apForces, &scene.m_bGrowth,
                                                         &scene.m_nFrame));
        pForce->SetForceType(CForceObject::knTypeGeometry);
        scene.m_apForces.push_back(pForce);
        tree.Model().AddForce(pForce, QStringLiteral("Cutter")); // the model owns it
        pForce->FindProperty(u"Mesh:Mesh")->SetInt(3);
        pForce->GetBehaviorTable()->GetChild(0, 3)->SetInt(nCollideAction);
        pForce->SetTranslation(vecMiddle);
        // Type, mesh, collide action and position are all set before the scene is prepared, so it
        // prepares the force in its final form.
        scene.Prepare();
        // The fronds' generator takes the force (links start switched off).
        ASSERT_EQ(tree.pFronds->GetForceEntries().size(), 1u);
        // Until this link is enabled the generator ignores the force, and all three cases would
        // behave like the tree without one.
        tree.pFronds->GetForceProperty(0)->SetOption(CSplineProperty::kEnableState, true);
        ASSERT_TRUE(tree.Compute());
        int nRemoved = 0;
        for (const CFrondNode* pFrond : FrondTreeNodes(tree.pFronds))
        {
            const SSkinMesh& skin = pFrond->GetFullDetail().m_main;
            FrondTreeExpectFinite(skin);
            if (skin.m_uiNumVertices == 0)
            {
                EXPECT_FALSE(pFrond->HasValidPosition());
                ++nRemoved;
            }
        }
        if (nCollideAction == 2)
        {
            EXPECT_GE(nRemoved, 1);
        }
        else
        {
            EXPECT_EQ(nRemoved, 0);
            // Obstructed ribs turn along the faces they meet instead of entering.
            EXPECT_EQ(stepsIntoCube(FrondTreeNodes(tree.pFronds)) == 0, nCollideAction == 1);
        }
    }
}

namespace
{
// Leaf meshes on the fronds' anchors: the grid mesh gets a second anchor, of id 3 on the right side.
struct SFrondChildTree : SFrondTree
{
    // The base constructor has already made trunk and fronds when this runs. The anchors are
    // finished before any compute, and their distances of 0.3 and 0.6 differ so that a leaf's
    // position tells which anchor it grew on. A missing mesh leaves pLeaves null for the test to
    // notice.
    SFrondChildTree()
    {
        FrondTreeUseGridMesh(*this, 3, 4);
        SMeshInfo* pMesh = Model().GetAssets()->GetMesh(7);
        if (pMesh == nullptr)
            return;
        std::vector<SMeshAnchor>& aAnchors = pMesh->m_vLods[0].Anchors;
        aAnchors[0].Distance = 0.3f;
        SMeshAnchor second;
        second.FirstIndex = 6 * 5; // the first triangle of the second row's middle cell
        second.Distance = 0.6f;
        second.BasePoint = SVector3(0.2f, 0.3f, 0.5f);
        second.DirectionPoint = SVector3(0.0f, 1.0f, 0.0f);
        second.Id = 3;
        second.RightSide = 1;
        aAnchors.push_back(second);
        pLeaves = AddTestGenerator(Model(), SGeneratorSetup(QStringLiteral("Leaf Mesh"), pFronds, 3, 40).Named("Leaves"));
        if (pLeaves != nullptr)
            pLeaves->SetLevel(pFronds->GetLevel() + 1);
    }
    // Every leaf's start position, leaf after leaf.
    std::vector<float> LeafStarts() const
    {
        // Three floats per leaf, in the generator's node order, so a comparison also notices
        // leaves that have the same places but a different order.
        std::vector<float> afStarts;
        for (CNode* pLeaf : pLeaves->GetNodes())
            afStarts.insert(afStarts.end(), {pLeaf->GetStartPosition().x, pLeaf->GetStartPosition().y,
                                             pLeaf->GetStartPosition().z});
        return afStarts;
    }
    CGenerator* pLeaves = nullptr;
};
} // namespace

TEST(CFrondNodeTree, ChildrenGrowOnTheMeshFrondsAnchors)
{
    struct SCase
    {
        int m_nAnchors; // the leaves' "Generation:Anchors"
        bool m_bFlip;
        std::size_t m_nPerFrond;
    };
    // A filter of 0 accepts both anchors, 3 only the one with that Id, and 5 matches neither. With
    // three fronds this makes 6, 3, 6 and 0 leaves; the last case ends with the count, as there is
    // no leaf left to examine.
    for (const SCase& test : {SCase{0, false, 2}, SCase{3, false, 1}, SCase{0, true, 2}, SCase{5, false, 0}})
    {
        SCOPED_TRACE(test.m_nAnchors * 10 + int(test.m_bFlip));
        SFrondChildTree tree;
        ASSERT_NE(tree.pLeaves, nullptr);
        FrondTreeSet(tree.pLeaves, u"Generation:Anchors", float(test.m_nAnchors));
        FrondTreeSet(tree.pFronds, u"Material:Flip", test.m_bFlip ? 1.0f : 0.0f);
        ASSERT_TRUE(tree.Compute());
        const std::vector<CFrondNode*> apFronds = FrondTreeNodes(tree.pFronds);
        ASSERT_EQ(apFronds.size(), 3u);
        ASSERT_EQ(tree.pLeaves->GetNodes().size(), 3u * test.m_nPerFrond);
        for (CNode* pLeaf : tree.pLeaves->GetNodes())
        {
            auto* pFrond = dynamic_cast<CFrondNode*>(pLeaf->GetParentNode());
            ASSERT_NE(pFrond, nullptr);
            EXPECT_TRUE(pFrond->ProvidesChildPlacements());
            // The leaf starts on one of its frond's anchors, the right one for the filtered id.
            bool bOnAnchor = false;
            for (int nAnchor = 0; nAnchor < 2; ++nAnchor)
            {
                SVector3 vecAt;
                SMatrix3x3 matAt;
                SMatrix3x3 matParentAt;
                float fValue = 0.0f;
                float fRadius = 0.0f;
                ASSERT_TRUE(pFrond->GetAttachmentFrame(0.0f, 0.0f, nAnchor, vecAt, matAt, matParentAt, fValue,
                                                       fRadius, nullptr, 0, nullptr, false));
                // The anchor index follows the list, so index 1 is the anchor with Id 3. When the
                // filter is on, a leaf sitting on anchor 0 is not accepted even though its place
                // is a valid anchor.
                if ((vecAt - pLeaf->GetStartPosition()).Length() < 1e-4f)
                    bOnAnchor = test.m_nAnchors == 0 || nAnchor == 1;
            }
            EXPECT_TRUE(bOnAnchor) << pLeaf->GetPositionAlong();
            // Its position is the anchor's place along the frond.
            EXPECT_TRUE(pLeaf->GetPositionAlong() == 0.3f || pLeaf->GetPositionAlong() == 0.6f);
        }
    }
}

// Once the anchors are gone, the fronds stop offering places and the leaves' own number applies
// again: 4 on each of 3 fronds makes 12. With anchors present, the places decide the count
// instead.
TEST(CFrondNodeTree, AMeshWithoutAnchorsLeavesItsChildrenToTheGenerator)
{
    SFrondChildTree tree;
    ASSERT_NE(tree.pLeaves, nullptr);
    tree.Model().GetAssets()->GetMesh(7)->m_vLods[0].Anchors.clear();
    FrondTreeSet(tree.pLeaves, u"Generation:Absolute:Number", 4.0f);
    ASSERT_TRUE(tree.Compute());
    for (const CFrondNode* pFrond : FrondTreeNodes(tree.pFronds))
        EXPECT_FALSE(pFrond->ProvidesChildPlacements());
    EXPECT_EQ(tree.pLeaves->GetNodes().size(), 3u * 4u);
}

TEST(CFrondNodeTree, AnchorsLendTheirAttributesColourAndWindLevel)
{
    SFrondChildTree tree;
    ASSERT_NE(tree.pLeaves, nullptr);
    tree.app.m_nWindKind = 6;
    FrondTreeSet(tree.pFronds, u"Wind:Games:Ribs:Apply branch wind", 1.0f);
    ASSERT_TRUE(tree.Compute());
    CFrondNode& frond = *FrondTreeNodes(tree.pFronds).front();
    const SSkinMesh& skin = frond.GetFullDetail().m_main;
    // The second anchor's triangle uses indices 30 to 32, so the skin must have more than that
    // many before they are read.
    ASSERT_GT(skin.m_uiNumIndices, 36u);

    // Anchor -1: vertex 0's block, the level left as it was.
    SVertexAttributes attributes;
    // 77 is no real level; finding it again shows that the call did not write to the output.
    int nLevel = 77;
    frond.GetVertexAttributesAt(attributes, 0.5f, -1, 0, nLevel, false);
    EXPECT_EQ(nLevel, 77);
    EXPECT_EQ(std::memcmp(&attributes, &skin.m_pVertices[0].m_sAttributes, sizeof(attributes)), 0);
    // Anchor 1: its triangle's corners blended by its weights; the level is the trunk's, at least 0.
    frond.GetVertexAttributesAt(attributes, 0.5f, 1, 0, nLevel, false);
    const CNode* pTrunk = frond.GetParentNode();
    EXPECT_EQ(nLevel, std::max(pTrunk->GetWindLevel(), 0));
    // These are the BasePoint weights given to the second anchor, in the order of its triangle's
    // corners. The blended block is compared byte for byte, so the node has to blend with the same
    // weights in the same order.
    const float afWeights[3] = {0.2f, 0.3f, 0.5f};
    const SVertexAttributes blended =
        SVertexAttributes::Blend3(skin.m_pVertices[skin.m_pIndices[30]], skin.m_pVertices[skin.m_pIndices[31]],
                                  skin.m_pVertices[skin.m_pIndices[32]], afWeights, 6);
    EXPECT_EQ(std::memcmp(&attributes, &blended, sizeof(attributes)), 0);
    // An anchor past the mesh level's: neutral attributes and message 62.
    frond.GetVertexAttributesAt(attributes, 0.5f, 2, 0, nLevel, false);
    EXPECT_EQ(frond.GetColorAt(0.5f, 2, false, SVector3()), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
    // The message was raised by direct calls after the compute, so it is still waiting in the
    // queue and has to be merged before it can be read.
    tree.pFronds->GetMessageQueue()->Merge();
    EXPECT_EQ(FrondTreeMessages(tree.pFronds).count(62), 1u);
    // The colour at an anchor is its corners' colours blended alike.
    std::array<float, 3> afExpected{0.0f, 0.0f, 0.0f};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k)
            afExpected[std::size_t(k)] +=
                afWeights[c] * float((skin.m_pVertices[skin.m_pIndices[30 + c]].m_uiColor >> (8 * k)) & 0xffu) / 255.0f;
    const std::array<float, 3> afColor = frond.GetColorAt(0.5f, 1, false, SVector3());
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(afColor[std::size_t(k)], afExpected[std::size_t(k)], 1e-6f);

    // Rib wind on in the Games kind: the level after the trunk's, never past 2; off: none.
    EXPECT_EQ(frond.GetWindLevel(), std::min(pTrunk->GetWindLevel() + 1, 2));
    EXPECT_EQ(frond.GetAttachmentLevel(), pTrunk->GetWindLevel());
    FrondTreeSet(tree.pFronds, u"Wind:Games:Ribs:Apply branch wind", 0.0f);
    ASSERT_TRUE(tree.Compute());
    // Without rib wind the frond has no level of its own and reports -1, not the trunk's level.
    EXPECT_EQ(FrondTreeNodes(tree.pFronds).front()->GetWindLevel(), -1);
    EXPECT_NEAR(FrondTreeNodes(tree.pFronds).front()->GetSurfaceArea(),
                FrondTreeNodes(tree.pFronds).front()->GetFullDetail().m_main.ComputeSurfaceArea(), 1e-6f);
    EXPECT_GT(FrondTreeNodes(tree.pFronds).front()->GetSurfaceArea(), 0.0f);
}

TEST(CFrondNodeTree, OneAndEightThreadsPlaceTheSameChildrenOnFronds)
{
    const auto [one, eight] = BuildOnOneAndEightThreads([] {
        SFrondChildTree tree;
        FrondTreeSet(tree.pFronds, u"Generation:Absolute:Number", 10.0f);
        EXPECT_TRUE(tree.Compute());
        return tree.LeafStarts();
    });
    // Ten fronds with two anchors each carry 20 leaves, and each leaf gives three coordinates, so
    // 60 floats are expected.
    ASSERT_EQ(one.size(), 3u * 20u);
    EXPECT_EQ(one, eight);
}

TEST(CFrondNodeTree, LumberyardRedCarriesTheWindWeightOfFrondsWithoutVisibleChildren)
{
    // The red byte of every vertex, frond after frond.
    const auto reds = [](bool bChild, float fWeight) {
        SFrondChildTree tree;
        tree.app.m_nWindKind = 8;
        // Computed vertex colours are switched off so that the red byte can only come from the
        // wind weight.
        tree.Model().SetComputeVertexColors(false);
        FrondTreeSet(tree.pFronds, u"Wind:Lumberyard:Weight", fWeight);
        // The leaf generator exists in both runs and is merely hidden in one, so what counts is
        // whether it can be seen.
        tree.pLeaves->SetHidden(!bChild);
        EXPECT_TRUE(tree.Compute());
        std::vector<std::uint32_t> auReds;
        for (const CFrondNode* pFrond : FrondTreeNodes(tree.pFronds))
        {
            const SSkinMesh& skin = pFrond->GetFullDetail().m_main;
            for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
                auReds.push_back(skin.m_pVertices[i].m_uiColor & 0xffu);
        }
        return auReds;
    };
    // A visible child generator keeps red at 0.
    const std::vector<std::uint32_t> auWithChild = reds(true, 0.5f);
    // all_of is true for an empty list, so the next check means something only when there are
    // vertices.
    ASSERT_FALSE(auWithChild.empty());
    EXPECT_TRUE(std::all_of(auWithChild.begin(), auWithChild.end(), [](std::uint32_t u) { return u == 0u; }));
    // Without one red is the weight times its curves: half the weight, half the red.
    const std::vector<std::uint32_t> auHalf = reds(false, 0.5f);
    const std::vector<std::uint32_t> auFull = reds(false, 1.0f);
    ASSERT_EQ(auHalf.size(), auFull.size());
    EXPECT_TRUE(std::any_of(auFull.begin(), auFull.end(), [](std::uint32_t u) { return u > 100u; }));
    // Each red value is rounded to a whole byte by itself. A full red of 255 has its half at
    // 127.5, which can only be stored as 127 or 128, hence the tolerance of 1.
    for (std::size_t i = 0; i < auHalf.size(); ++i)
        EXPECT_NEAR(double(auHalf[i]), 0.5 * double(auFull[i]), 1.0) << i;
}
