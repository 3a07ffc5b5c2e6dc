/*
 * Runs whole sample trees through CTreeModel and checks what CBranchMeshNode builds in them:
 * placement, choice of mesh level, child sites, welds, export batches, wind and repeatable
 * results. SBranchMeshTree sets up a document with a small cylinder mesh and five linked
 * generators; a test changes properties through the helpers, calls Compute and reads the nodes
 * back. Settings show in the geometry after the next Compute, and bones and detail levels are
 * built by separate calls after it. Many expected counts follow from the cylinder's grid: 12 x 6
 * quads have 13 x 7 = 91 vertices, 4 x 2 quads have 15.
 */
#include "nodes/branchmesh/CBranchMeshNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/SGenerationMessageQueue.h"
#include "model/generators/CGenerator.h"
#include "nodes/SBoneRecord.h"
#include "nodes/branch/CBranchNode.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/RecordingExportSink.h"
#include "framework/SSpinePoint.h"
#include "model/document/CTreeDocument.h"
#include "tests/support/SampleTree.h"
#include "tests/support/ThreadCountRuns.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace
{
// These are ids, not list positions. Rows and CutoutMeshID name assets by id, while AddMesh and
// AddMaterial return the position of the new entry.
constexpr int knBranchMeshTreeMaterial = 7;
constexpr int knBranchMeshTreeMesh = 11;
constexpr int knBranchMeshTreeAnchors = 2;
// The row's choice of the material's own mesh.
constexpr int knBranchMeshTreeCutout = -9;

// A closed-sided cylinder of radius 0.15 and height 1 along +Y in nSides x nRings quads, with the
// mesh library's derived data filled in as loading would.
void BranchMeshTreeCylinder(CAssets::SMeshLod& lod, int nSides, int nRings)
{
    lod.Vertices.clear();
    lod.Indices.clear();
    // Both loops include their upper bound. A ring has nSides + 1 vertices because the seam is
    // stored twice, with texture coordinate 0 at its start and 1 at its end; 12 sides and 6 rings
    // make 13 x 7 = 91.
    for (int r = 0; r <= nRings; ++r)
    {
        for (int s = 0; s <= nSides; ++s)
        {
            const float fAngle = float(s) / float(nSides) * 2.0f * std::numbers::pi_v<float>;
            SMeshLodVertex vertex;
            vertex.Position = SVector3(0.15f * std::cos(fAngle), float(r) / float(nRings), 0.15f * std::sin(fAngle));
            vertex.Normal = SVector3(std::cos(fAngle), 0.0f, std::sin(fAngle));
            vertex.Binormal = SVector3(0.0f, 1.0f, 0.0f);
            vertex.Tangent = vertex.Binormal.Cross(vertex.Normal);
            vertex.TexCoord = {float(s) / float(nSides), float(r) / float(nRings)};
            vertex.Color = SVector3(0.2f, 0.4f, 0.6f);
            lod.Vertices.push_back(vertex);
        }
    }
    for (int r = 0; r < nRings; ++r)
    {
        for (int s = 0; s < nSides; ++s)
        {
            // The row stride is nSides + 1 because of the doubled seam vertex. Corner b lies one
            // ring above a: with 12 sides, ring 2 and side 0 give a = 26 and b = 39.
            const int a = r * (nSides + 1) + s;
            const int b = a + nSides + 1;
            // Counter-clockwise seen from outside.
            lod.Indices.insert(lod.Indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    // The order is the three minima, then the three maxima. The values have to match the radius
    // and height used above, as nothing here measures the vertices.
    lod.Extents = {-0.15f, 0.0f, -0.15f, 0.15f, 1.0f, 0.15f};
    lod.OrigExtents = lod.Extents;
    lod.OrigScale = 1.0f;
    CAssets::ComputeVertexDistances(lod);
}

// A fine level with two anchors, a coarse one and an empty third.
void BranchMeshTreeAddMesh(CAssets& assets)
{
    CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh("Stump", knBranchMeshTreeMesh)];
    // Made in the program, so documents carry its geometry.
    mesh.Embedded = true;
    // The third level stays empty after the resize. The tests on level choice and on detail levels
    // rely on this to see the choice step back to the second one.
    mesh.m_vLods.resize(3);
    BranchMeshTreeCylinder(mesh.m_vLods[0], 12, 6);
    BranchMeshTreeCylinder(mesh.m_vLods[1], 4, 2);
    for (int k = 0; k < knBranchMeshTreeAnchors; ++k)
    {
        SMeshAnchor anchor;
        // A quad takes six indices, so the quad at ring r and side s starts at 6 x (12 r + s). The
        // anchors use ring 2, side 0 and ring 4, side 3, which gives 144 and 306, both below the
        // level's 432 indices.
        anchor.FirstIndex = 6 * (12 * (2 + 2 * k) + 3 * k);
        anchor.Distance = 0.3f + 0.4f * float(k);
        anchor.BasePoint = SVector3(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
        anchor.DirectionPoint = SVector3(0.0f, 1.0f, 0.0f);
        anchor.Id = k + 1;
        mesh.m_vLods[0].Anchors.push_back(anchor);
    }
    // The mesh is the material's own: rows name it through the material.
    assets.GetMaterials()[assets.AddMaterial("Bark", knBranchMeshTreeMaterial)].CutoutMeshID = knBranchMeshTreeMesh;
}

void BranchMeshTreeSetRow(CGenerator* pGenerator, int nMaterial, int nMesh)
{
    // The cast is unchecked, so the key has to name a multi-row property. A failed ASSERT leaves
    // just this helper, which is why it returns void, and the calling test goes on.
    auto* pRows = static_cast<ZelMultiProperty*>(pGenerator->FindProperty(u"Mesh:Material"));
    ASSERT_NE(pRows, nullptr);
    if (pRows->GetRowCount() == 0)
        pRows->AddRow();
    // Column 0 holds the material and column 1 the mesh. Row 0 is reused when it exists, so a
    // second call replaces the earlier choice instead of adding a row.
    pRows->GetChild(0, 0)->SetInt(nMaterial);
    pRows->GetChild(0, 1)->SetInt(nMesh);
}

void BranchMeshTreeSetFloat(CGenerator* pGenerator, const char16_t* szKey, float fValue)
{
    ZelProperty* pProperty = pGenerator->FindProperty(szKey);
    ASSERT_NE(pProperty, nullptr);
    // Fractions survive on spline properties alone: 0.25 arrives there as it is, while the other
    // branch cuts it to int(0.25f) = 0. Boolean settings are made by the tests directly through
    // SetBool.
    if (pProperty->IsSplineProperty())
        static_cast<CSplineProperty*>(pProperty)->SetValue(fValue);
    else
        pProperty->SetInt(int(fValue));
}

std::vector<CBranchMeshNode*> BranchMeshTreeNodes(const CGenerator* pGenerator)
{
    // The returned pointers are borrowed and the nodes keep the generator's order. Tests fetch the
    // list after a Compute, when the nodes exist.
    std::vector<CBranchMeshNode*> apNodes;
    for (CNode* pNode : pGenerator->GetNodes())
    {
        if (auto* pMesh = dynamic_cast<CBranchMeshNode*>(pNode))
            apNodes.push_back(pMesh);
    }
    return apNodes;
}

std::set<int> BranchMeshTreeMessages(CGenerator* pGenerator)
{
    std::set<int> setMessages;
    // Repeated messages fold into one entry, so count() on the result says whether a message was
    // raised, not how often.
    for (const SGenerationMessageEntry& entry : pGenerator->GetMessageQueue()->m_merged.m_aEntries)
        setMessages.insert(entry.m_nMessage);
    return setMessages;
}

// Every vertex position of a generator's meshes at full detail, in node order.
std::vector<float> BranchMeshTreePositions(const CGenerator* pGenerator)
{
    std::vector<float> afPositions;
    for (CBranchMeshNode* pNode : BranchMeshTreeNodes(pGenerator))
    {
        // This reads the main part. Vertices moved into the weld part are missing from the result,
        // so a test that needs them has to add them itself.
        const SSkinMesh& main = pNode->GetLodRecord(0)->m_main;
        for (std::uint32_t i = 0; i < main.m_uiNumVertices; ++i)
            afPositions.insert(afPositions.end(), {main.m_pVertices[i].m_vecPosition.x,
                                                   main.m_pVertices[i].m_vecPosition.y,
                                                   main.m_pVertices[i].m_vecPosition.z});
    }
    return afPositions;
}

// The document application of the sample trees, in a wind mode whose attribute blocks carry values.
class CBranchMeshTreeApp : public CSampleTreeApp
{
public:
    // The number has to match the SVertexAttributes(7) blocks that the wind test builds for
    // comparison.
    int GetVertexAttributeLayout() override { return 7; }
};

// A trunk carrying two limbs bent along it, and a stump mesh on the tree's root with twigs on
// its anchors and a burl welded onto it; shoots grow anywhere on the limbs' surface.
struct SBranchMeshTree
{
    SBranchMeshTree()
    {
        // The application gets its document before any asset or generator is made. Burls aren't
        // part of this tree; the tests that want them add a generator below pLimbs.
        app.SetDocument(&document);
        CTreeModel& model = document.GetModel();
        BranchMeshTreeAddMesh(*model.GetAssets());
        CGenerator* pRoot = model.GetTreeGenerator();
        SetFixedSeeds(pRoot, 10);
        pTrunk = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pRoot, 3, 20).Named("Trunk"));
        pLimbs = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("BranchMesh"), pTrunk, 3, 30).Named("Limbs"));
        pShoots = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pLimbs, 3, 40).Named("Shoots"));
        pStump = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("BranchMesh"), pRoot, 3, 50).Named("Stump"));
        pTwigs = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pStump, 3, 60).Named("Twigs"));
        // ASSERT macros can't be used in a constructor because they return from it with a value. A
        // failed setup therefore ends here, and the null pointer is left for the test body to
        // notice.
        if (pTrunk == nullptr || pLimbs == nullptr || pShoots == nullptr || pStump == nullptr || pTwigs == nullptr)
            return;
        // Levels as the generation editor gives them when it links generators.
        pTrunk->SetLevel(pRoot->GetLevel() + 1);
        // Parents come before children because a level is read from the parent just set: trunk and
        // stump are one above the root, limbs and twigs two, shoots three.
        pLimbs->SetLevel(pTrunk->GetLevel() + 1);
        pShoots->SetLevel(pLimbs->GetLevel() + 1);
        pStump->SetLevel(pRoot->GetLevel() + 1);
        pTwigs->SetLevel(pStump->GetLevel() + 1);
        BranchMeshTreeSetFloat(pTrunk, u"Generation:Absolute:Number", 1.0f);
        BranchMeshTreeSetFloat(pLimbs, u"Generation:Absolute:Number", 2.0f);
        BranchMeshTreeSetFloat(pShoots, u"Generation:Absolute:Number", 5.0f);
        BranchMeshTreeSetFloat(pStump, u"Generation:Absolute:Number", 1.0f);
        // The twigs ask for four nodes, but the stump's mesh has two anchors and these decide the
        // number.
        BranchMeshTreeSetFloat(pTwigs, u"Generation:Absolute:Number", 4.0f);
        // Several bones along the trunk, for the limbs to bend with.
        BranchMeshTreeSetFloat(pTrunk, u"Physics:Bones", 4.0f);
        // With the cutout choice the row names no mesh itself. The material's CutoutMeshID leads
        // to it, so the nodes report mesh 11.
        BranchMeshTreeSetRow(pLimbs, knBranchMeshTreeMaterial, knBranchMeshTreeCutout);
        BranchMeshTreeSetRow(pStump, knBranchMeshTreeMaterial, knBranchMeshTreeCutout);
        // The stump at its authored size, a tenth of the trunk's length from its start.
        BranchMeshTreeSetFloat(pLimbs, u"Deformation:Start:Absolute", 2.0f);
        // At scale 4 the cylinder of height 1 and diameter 0.3 stands 4 high and 1.2 across, the
        // numbers the placement test expects.
        BranchMeshTreeSetFloat(pStump, u"Mesh:Scale", 4.0f);
    }
    bool Compute() { return document.GetModel().ComputeHeadless(0); }
    CTreeModel& Model() { return document.GetModel(); }

    // Members are destroyed in reverse order, so declaring the application before the document
    // keeps it alive until the document has gone.
    CBranchMeshTreeApp app;
    CTreeDocument document;
    CGenerator* pTrunk = nullptr;
    CGenerator* pLimbs = nullptr;
    CGenerator* pShoots = nullptr;
    CGenerator* pStump = nullptr;
    CGenerator* pTwigs = nullptr;
};
} // namespace

TEST(CBranchMeshNodeTree, PlacesRigidlyOnTheRootAndAlongTheHostSpine)
{
    struct SCase
    {
        float m_fTurns;
        int m_nHeightRow; // the start frame's row the rigid mesh's height runs along
    };
    // A quarter turn about X stands the rigid mesh's height on the frame's Z row; hosts ignore it.
    const SCase aCases[] = {{0.0f, 1}, {0.25f, 2}};
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_fTurns);
        SBranchMeshTree tree;
        ASSERT_NE(tree.pTwigs, nullptr);
        BranchMeshTreeSetFloat(tree.pStump, u"Orientation:Rotate:X", test.m_fTurns);
        // Limbs get the same turn as the stump, so that the frame check at the end of the loop can
        // show it has no effect on meshes that follow a host.
        BranchMeshTreeSetFloat(tree.pLimbs, u"Orientation:Rotate:X", test.m_fTurns);
        ASSERT_TRUE(tree.Compute());

        const std::vector<CBranchMeshNode*> apStumps = BranchMeshTreeNodes(tree.pStump);
        ASSERT_EQ(apStumps.size(), 1u);
        const CBranchMeshNode& stump = *apStumps[0];
        // A mesh whose parent is the root has no branch to bend along. It keeps the mesh's own
        // shape, with all 91 vertices of the fine level.
        EXPECT_EQ(stump.GetHost(), nullptr);
        EXPECT_EQ(stump.GetMeshId(), knBranchMeshTreeMesh);
        EXPECT_FLOAT_EQ(stump.GetMeshScale(), 4.0f);
        const SSkinMesh& rigid = stump.GetLodRecord(0)->m_main;
        ASSERT_EQ(rigid.m_uiNumVertices, 7u * 13u);
        // The centre of the top ring lies 4 units along the chosen row from the node.
        SVector3 vecTop;
        // The top ring is vertices 78 to 90. The last one repeats the first at the seam and is
        // left out; counted in, it would pull the average away from the centre. Twelve weights of
        // 1/12 then give the centre exactly.
        for (std::uint32_t i = 6 * 13; i < 7 * 13 - 1; ++i)
            vecTop = vecTop + rigid.m_pVertices[i].m_vecPosition * (1.0f / 12.0f);
        vecTop = vecTop - stump.GetStartPosition();
        // The absolute value accepts either direction along the row, as the check is about which
        // axis the height follows.
        EXPECT_NEAR(std::fabs(vecTop.Dot(stump.GetStartFrame().GetRow(test.m_nHeightRow))), 4.0f, 1e-3f);
        // This is the width, 0.3 x 4 = 1.2, in both cases. The local range is measured across the
        // mesh, so the turn doesn't change it.
        EXPECT_NEAR(stump.GetMaxLocalZ() - stump.GetMinLocalZ(), 1.2f, 1e-3f);

        const std::vector<CBranchMeshNode*> apLimbs = BranchMeshTreeNodes(tree.pLimbs);
        ASSERT_EQ(apLimbs.size(), 2u);
        for (const CBranchMeshNode* pLimb : apLimbs)
        {
            ASSERT_NE(pLimb->GetHost(), nullptr);
            EXPECT_FLOAT_EQ(pLimb->GetStartOffset(), 2.0f);
            const SSkinMesh& hosted = pLimb->GetLodRecord(0)->m_main;
            ASSERT_GT(hosted.m_uiNumVertices, 0u);
            // The starting values lie outside the range 0 to 1 on the wrong sides. If the loop
            // never changed them, the checks below would fail instead of passing unnoticed.
            float fLowest = 2.0f;
            float fHighest = -1.0f;
            for (std::uint32_t i = 0; i < hosted.m_uiNumVertices; ++i)
            {
                fLowest = std::min(fLowest, hosted.m_pVertexExtras[i].m_afValues16[0]);
                fHighest = std::max(fHighest, hosted.m_pVertexExtras[i].m_afValues16[0]);
            }
            // The mesh runs up the host from its start offset: host positions grow along it.
            EXPECT_GE(fLowest, 0.0f);
            EXPECT_LE(fHighest, 1.0f);
            EXPECT_LT(fLowest, fHighest);
            // The hosted band of heights is filled, so relative terrain masks see it.
            EXPECT_GT(pLimb->GetMaxLocalZ(), pLimb->GetMinLocalZ());
        }
        // Hosts ignore the turn: the limb's frame is its host's first spine frame turned onto the spine.
        const std::vector<SSpinePoint>* pSamples = nullptr;
        const SSkinMesh* pSkin = nullptr;
        const SSkinMesh* pWeldSkin = nullptr;
        bool bSkinny = false;
        bool bBreak = false;
        // The host lends its spine through these pointers and nothing is copied, so they are used
        // at once, before anything can rebuild the tree.
        apLimbs[0]->GetHost()->GetSegment(-1, 0, pSamples, pSkin, pWeldSkin, bSkinny, bBreak, true);
        ASSERT_TRUE(pSamples != nullptr && !pSamples->empty());
        SMatrix3x3 matExpected = pSamples->front().m_mFrame;
        // RotateX takes degrees, whereas the generator's setting counts turns: 90 here is the same
        // quarter as 0.25 there. The result is compared for exact equality.
        matExpected.RotateX(90.0f);
        EXPECT_EQ(apLimbs[0]->GetOrientation(), matExpected);

        // Only the switched-on collections of the limbs' generator reach the tree's collection set.
        tree.pLimbs->OnMaterialAssetsChanged({}, {}, {{QStringLiteral("Gnarled"), 4}, {QStringLiteral("Smooth"), 6}});
        // The property exists because the call above announced a collection of that name. Gnarled,
        // with id 4, stays off, so the set may hold nothing but Smooth's 6.
        tree.pLimbs->FindProperty(u"Generation:Collections:Smooth")->SetBool(true);
        std::set<std::int32_t> anCollections;
        tree.Model().GetTreeGenerator()->GetNodes().front()->CollectGeneratorIds(anCollections);
        EXPECT_EQ(anCollections, (std::set<std::int32_t>{6}));
    }
}

TEST(CBranchMeshNodeTree, PlaceholderSeasonAndLevelChoices)
{
    struct SCase
    {
        const char* m_szName;
        int m_nMaterial;
        int m_nMesh;
        int m_nLodOffset;
        std::uint32_t m_uVertices;
        int m_nMessage; // -1: none of 67 and 68
    };
    const SCase aCases[] = {
        {"no material: silent cube", 0, 0, 0, 24, -1},
        {"material without mesh: cube and message", knBranchMeshTreeMaterial, 0, 0, 24, 67},
        {"the fine level", knBranchMeshTreeMaterial, knBranchMeshTreeMesh, 0, 7 * 13, -1},
        {"one level coarser", knBranchMeshTreeMaterial, knBranchMeshTreeMesh, 1, 3 * 5, -1},
        // The third level is empty: the choice steps back to the second.
        {"two levels coarser", knBranchMeshTreeMaterial, knBranchMeshTreeMesh, 2, 3 * 5, -1},
        // A mesh without levels places nothing at all.
        {"no levels", knBranchMeshTreeMaterial, knBranchMeshTreeMesh, -1, 0, -1},
    };
    // Rows that name mesh 11 directly get the same mesh that the material's own choice leads to. A
    // new tree is built for each case, because one of them empties the asset's level list.
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        SBranchMeshTree tree;
        ASSERT_NE(tree.pStump, nullptr);
        BranchMeshTreeSetRow(tree.pStump, test.m_nMaterial, test.m_nMesh);
        // An offset of -1 is a mark of this table, not a setting: it stands for a mesh whose
        // levels have all been removed. The node still exists then, with 0 vertices.
        if (test.m_nLodOffset < 0)
            tree.Model().GetAssets()->GetMeshes().front().m_vLods.clear();
        else
            BranchMeshTreeSetFloat(tree.pStump, u"Mesh:Resolution:Mesh LOD offset", float(test.m_nLodOffset));
        ASSERT_TRUE(tree.Compute());
        const std::vector<CBranchMeshNode*> apStumps = BranchMeshTreeNodes(tree.pStump);
        ASSERT_EQ(apStumps.size(), 1u);
        const CBranchMeshNode& stump = *apStumps[0];
        EXPECT_EQ(stump.GetLodRecord(0)->m_main.m_uiNumVertices, test.m_uVertices);
        const std::set<int> setMessages = BranchMeshTreeMessages(tree.pStump);
        // Message 67 needs a material that leads to no mesh. With no material at all the same cube
        // appears, but without a message.
        EXPECT_EQ(setMessages.count(67), test.m_nMessage == 67 ? 1u : 0u);
        EXPECT_EQ(setMessages.count(68), 0u);
        if (test.m_uVertices == 24)
        {
            // The cube stands on the node position, its side the node's mesh scale.
            SBox box;
            stump.GetBoundingBox(box);
            const SVector3 vecSize = box.m_vecMax - box.m_vecMin;
            EXPECT_NEAR(std::max({vecSize.x, vecSize.y, vecSize.z}), stump.GetMeshScale(), 1e-4f);
            // The table has one entry per triangle, and six square faces make twelve. The 24
            // vertices above are four for each face, none of them shared.
            EXPECT_EQ(stump.GetSurfaceTable().size(), 12u);
        }
    }
}

TEST(CBranchMeshNodeTree, ChildrenGrowOnTheAnchorsAndTheSurface)
{
    SBranchMeshTree tree;
    ASSERT_NE(tree.pTwigs, nullptr);
    ASSERT_TRUE(tree.Compute());
    const std::vector<CBranchMeshNode*> apStumps = BranchMeshTreeNodes(tree.pStump);
    ASSERT_EQ(apStumps.size(), 1u);
    CBranchMeshNode& stump = *apStumps[0];
    // The mesh has anchors: the twigs take one each, whatever number the generator asks for.
    ASSERT_TRUE(stump.ProvidesChildPlacements());
    // Four twigs were asked for and two are made, one for each anchor.
    ASSERT_EQ(tree.pTwigs->GetNodes().size(), std::size_t(knBranchMeshTreeAnchors));
    const SSkinMesh& main = stump.GetLodRecord(0)->m_main;
    for (CNode* pTwig : tree.pTwigs->GetNodes())
    {
        SVector3 vecClosest;
        float fDistance = 1.0f;
        int nTriangle = -1;
        ASSERT_TRUE(stump.GetClosestSurfacePoint(pTwig->GetStartPosition(), vecClosest, fDistance, nTriangle));
        // The twig's start has to lie practically on the built surface. The starting distance of 1
        // is above the limit, so a value the call left untouched would fail.
        EXPECT_LT(fDistance, 0.05f);
    }
    // An anchor index equal to the anchor count finds no frame.
    SVector3 vecPosition;
    SMatrix3x3 matFrame;
    SMatrix3x3 matCopy;
    float fValue = 0.0f;
    float fRadius = 0.0f;
    // Valid anchor indices run from 0 to 1 here, so 2 is the first one out of range. The call has
    // to return false for it instead of falling back to some other site.
    EXPECT_FALSE(stump.GetAttachmentFrame(0.5f, 0.0f, knBranchMeshTreeAnchors, vecPosition, matFrame, matCopy, fValue,
                                          fRadius, nullptr, 0, nullptr, false));
    EXPECT_EQ(BranchMeshTreeMessages(tree.pStump).count(69), 0u);
    EXPECT_GT(main.m_uiNumIndices, 0u);
    // An anchor whose triangle lies past the built mesh's indices gives no frame either.
    CAssets::SMesh& mesh = tree.Model().GetAssets()->GetMeshes().front();
    // The edit is made after Compute and no new one follows, so the next call has to look at the
    // asset's anchor as it is now. An index of 1048576 lies far beyond the 432 indices of the
    // built mesh.
    mesh.m_vLods[0].Anchors[1].FirstIndex = 1 << 20;
    EXPECT_FALSE(stump.GetAttachmentFrame(0.5f, 0.0f, 1, vecPosition, matFrame, matCopy, fValue, fRadius, nullptr, 0,
                                          nullptr, false));
    // The first anchor wasn't touched and still answers, so one bad anchor doesn't disable the
    // others.
    EXPECT_TRUE(stump.GetAttachmentFrame(0.5f, 0.0f, 0, vecPosition, matFrame, matCopy, fValue, fRadius, nullptr, 0,
                                         nullptr, false));

    // The limbs' shoots sample the limb surface by area.
    ASSERT_FALSE(tree.pShoots->GetNodes().empty());
    for (CNode* pShoot : tree.pShoots->GetNodes())
    {
        // A shoot's parent is the particular limb it grows on, so the distance is measured to that
        // limb and not to its neighbour.
        auto* pLimb = dynamic_cast<CBranchMeshNode*>(pShoot->GetParentNode());
        ASSERT_NE(pLimb, nullptr);
        SVector3 vecClosest;
        float fDistance = 1.0f;
        int nTriangle = -1;
        ASSERT_TRUE(pLimb->GetClosestSurfacePoint(pShoot->GetStartPosition(), vecClosest, fDistance, nTriangle));
        // The limit grows with the limb's scale, because a deviation from the surface grows with
        // the size of the mesh.
        EXPECT_LT(fDistance, 0.05f * pLimb->GetMeshScale());
    }
}

TEST(CBranchMeshNodeTree, SurfaceSamplesFollowTriangleArea)
{
    SBranchMeshTree tree;
    ASSERT_NE(tree.pStump, nullptr);
    // Material 0 and mesh 0 give the placeholder cube, whose faces have simple equations and equal
    // areas.
    BranchMeshTreeSetRow(tree.pStump, 0, 0);
    ASSERT_TRUE(tree.Compute());
    CBranchMeshNode& cube = *BranchMeshTreeNodes(tree.pStump).at(0);
    // The cube's twelve triangles have equal areas: samples spread over all six faces, and each
    // lands on the cube's surface.
    std::set<int> setFaces;
    SBox box;
    cube.GetBoundingBox(box);
    // The first number steps evenly through 0 to 1. The second visits the same 400 values in
    // another order, as 7 and 400 share no factor, so the pairs spread over the whole square
    // without any random numbers.
    for (int i = 0; i < 400; ++i)
    {
        SVector3 vecPosition;
        SMatrix3x3 matFrame;
        ASSERT_TRUE(cube.SampleSurfaceFrame(float(i) / 400.0f, float((i * 7) % 400) / 400.0f, vecPosition, matFrame,
                                            std::uint32_t(i), nullptr, false));
        const SVector3 vecLocal = vecPosition - cube.GetStartPosition();
        const SMatrix3x3& M = cube.GetOrientation();
        const float afLocal[3] = {vecLocal.Dot(M.GetRow(0)), vecLocal.Dot(M.GetRow(1)), vecLocal.Dot(M.GetRow(2))};
        const float fHalf = cube.GetMeshScale() * 0.5f;
        // Each entry is the signed distance to one face and is 0 on it. X and Y are centred on the
        // node, while Z runs from 0 to the full side because the cube stands on its position.
        const float afFace[6] = {afLocal[0] - fHalf, -afLocal[0] - fHalf, afLocal[1] - fHalf, -afLocal[1] - fHalf,
                                 afLocal[2] - 2.0f * fHalf, -afLocal[2]};
        for (int f = 0; f < 6; ++f)
        {
            // A sample within a thousandth of the side length counts for that face, and one on an
            // edge counts for two. The set drops repeats, so its size is the number of faces
            // reached.
            if (std::fabs(afFace[f]) < 1e-3f * cube.GetMeshScale())
                setFaces.insert(f);
        }
        // The frame stands on the face it sampled.
        EXPECT_NEAR(matFrame.GetRow(2).Length(), 1.0f, 1e-4f);
    }
    EXPECT_EQ(setFaces.size(), 6u);
}

TEST(CBranchMeshNodeTree, WeldKeepsOrRemovesAndReports)
{
    struct SCase
    {
        const char* m_szName;
        float m_fClearance;
        bool m_bKeep;
        int m_nMessage;
        bool m_bPlaced;
    };
    // A clearance of 0 takes no triangle: the band is empty.
    const SCase aCases[] = {
        {"empty band, kept", 0.0f, true, 4, true},
        {"empty band, removed", 0.0f, false, 6, false},
    };
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        SBranchMeshTree tree;
        ASSERT_NE(tree.pStump, nullptr);
        ZelProperty* pWeld = tree.pStump->FindProperty(u"Weld:Enabled");
        ASSERT_NE(pWeld, nullptr);
        pWeld->SetBool(true);
        tree.pStump->FindProperty(u"Weld:Keep")->SetBool(test.m_bKeep);
        BranchMeshTreeSetFloat(tree.pStump, u"Weld:Clearance", test.m_fClearance);
        ASSERT_TRUE(tree.Compute());
        CBranchMeshNode& stump = *BranchMeshTreeNodes(tree.pStump).at(0);
        EXPECT_EQ(BranchMeshTreeMessages(tree.pStump).count(test.m_nMessage), 1u);
        // Both cases count as a failed weld. The Keep setting decides just what becomes of the
        // mesh afterwards, and so which message is raised.
        EXPECT_TRUE((stump.GetDrawState() & CBranchMeshNode::DS_WELD_FAILED) != 0);
        EXPECT_EQ(stump.HasValidPosition(), test.m_bPlaced);
        const SSkinMesh& main = stump.GetLodRecord(0)->m_main;
        if (test.m_bKeep)
        {
            // Nothing was cut out: every triangle is still there, no hole.
            EXPECT_EQ(stump.GetRemovedTriangleCount(), 0);
            // All 12 x 6 quads with six indices each are still there, 432 in total, and the weld
            // part is empty.
            EXPECT_EQ(main.m_uiNumIndices, 6u * 12u * 6u);
            EXPECT_EQ(stump.GetLodRecord(0)->m_weld.m_uiNumIndices, 0u);
        }
        else
        {
            // Without Keep the node stays in the generator's list but loses its valid position and
            // its geometry.
            EXPECT_EQ(main.m_uiNumVertices, 0u);
            EXPECT_TRUE(stump.GetWeldMisses().empty());
        }
    }
}

TEST(CBranchMeshNodeTree, LeafMeshesWeldToTheMeshsSurface)
{
    SBranchMeshTree tree;
    ASSERT_NE(tree.pStump, nullptr);
    CGenerator* pLeaves =
        AddTestGenerator(tree.Model(), SGeneratorSetup(QStringLiteral("Leaf Mesh"), tree.pStump, 3, 80).Named("Leaves"));
    ASSERT_NE(pLeaves, nullptr);
    pLeaves->SetLevel(tree.pStump->GetLevel() + 1);
    BranchMeshTreeSetFloat(pLeaves, u"Generation:Absolute:Number", 6.0f);
    ZelProperty* pWeld = pLeaves->FindProperty(u"Leaves:Weld");
    ZelProperty* pKeep = pLeaves->FindProperty(u"Leaves:Keep failed welds");
    ASSERT_NE(pWeld, nullptr);
    ASSERT_NE(pKeep, nullptr);
    pWeld->SetBool(true);
    // A leaf whose weld finds no surface is dropped, so every kept leaf found the mesh.
    pKeep->SetBool(false);
    ASSERT_TRUE(tree.Compute());
    const std::vector<CBranchMeshNode*> apStumps = BranchMeshTreeNodes(tree.pStump);
    ASSERT_EQ(apStumps.size(), 1u);
    // The loop below would pass without a single check if every leaf had been dropped, so an empty
    // list has to fail first.
    ASSERT_FALSE(pLeaves->GetNodes().empty());
    for (CNode* pLeaf : pLeaves->GetNodes())
    {
        EXPECT_TRUE(pLeaf->HasValidPosition());
        SVector3 vecClosest;
        float fDistance = 1.0f;
        int nTriangle = -1;
        ASSERT_TRUE(apStumps[0]->GetClosestSurfacePoint(pLeaf->GetStartPosition(), vecClosest, fDistance, nTriangle));
        // The limit is relative to the stump's scale of 4, so a leaf may be up to 0.2 units from
        // the surface.
        EXPECT_LT(fDistance, 0.05f * apStumps[0]->GetMeshScale());
    }
}

TEST(CBranchMeshNodeTree, WeldTakesTheBaseBandOntoTheParent)
{
    // A burl on the stump, stood up along the stump's surface normal and welded to it.
    SBranchMeshTree tree;
    ASSERT_NE(tree.pStump, nullptr);
    // The burls hang below pLimbs, so their parents are meshes bent along the trunk, and the
    // surface they weld to is the limb's.
    CGenerator* pBurls =
        AddTestGenerator(tree.Model(), SGeneratorSetup(QStringLiteral("BranchMesh"), tree.pLimbs, 3, 70));
    ASSERT_NE(pBurls, nullptr);
    BranchMeshTreeSetRow(pBurls, knBranchMeshTreeMaterial, knBranchMeshTreeCutout);
    BranchMeshTreeSetFloat(pBurls, u"Generation:Absolute:Number", 1.0f);
    pBurls->FindProperty(u"Weld:Enabled")->SetBool(true);
    BranchMeshTreeSetFloat(pBurls, u"Weld:Clearance", 10.0f);
    BranchMeshTreeSetFloat(pBurls, u"Weld:Geometry:Segments", 3.0f);
    // The mesh's height turned from along the surface onto its normal.
    BranchMeshTreeSetFloat(pBurls, u"Orientation:Rotate:X", 0.25f);
    ASSERT_TRUE(tree.Compute());
    const std::vector<CBranchMeshNode*> apBurls = BranchMeshTreeNodes(pBurls);
    ASSERT_FALSE(apBurls.empty());
    // Messages 4 and 6 tell of failed welds in the test with the empty band. An empty set here
    // says that no burl met such a case.
    EXPECT_TRUE(BranchMeshTreeMessages(pBurls).empty());
    for (CBranchMeshNode* pBurl : apBurls)
    {
        // Masking both flags and comparing with one of them asks two things at once: the weld was
        // computed, and it didn't fail.
        ASSERT_EQ(pBurl->GetDrawState() & (CBranchMeshNode::DS_WELD_COMPUTED | CBranchMeshNode::DS_WELD_FAILED),
                  CBranchMeshNode::DS_WELD_COMPUTED);
        EXPECT_TRUE(pBurl->GetWeldMisses().empty());
        // The lowest ring's band left the main part and became the weld part.
        EXPECT_EQ(pBurl->GetRemovedTriangleCount(), 24);
        // The 24 removed triangles are one ring of the fine cylinder: 12 quads of two triangles.
        const SSkinMesh& weld = pBurl->GetLodRecord(0)->m_weld;
        ASSERT_GT(weld.m_uiNumIndices, 0u);
        // The weld part has its own vertices, so its indices have to stay below its own count and
        // not that of the main part. ASSERT stops at the first bad one.
        for (std::uint32_t i = 0; i < weld.m_uiNumIndices; ++i)
            ASSERT_LT(weld.m_pIndices[i], weld.m_uiNumVertices);
        // Its vertices beyond the start disc were pulled onto the limb it grows on.
        auto* pLimb = dynamic_cast<CBranchMeshNode*>(pBurl->GetParentNode());
        ASSERT_NE(pLimb, nullptr);
        // Part of the weld's vertices belongs to the burl's side of the seam, so the test asks for
        // some vertices within 0.001 of the limb and not for all of them.
        int nOnLimb = 0;
        for (std::uint32_t i = 0; i < weld.m_uiNumVertices; ++i)
        {
            SVector3 vecClosest;
            float fDistance = 1.0f;
            int nTriangle = -1;
            if (pLimb->GetClosestSurfacePoint(weld.m_pVertices[i].m_vecPosition, vecClosest, fDistance, nTriangle) &&
                fDistance < 1e-3f)
                ++nOnLimb;
        }
        EXPECT_GT(nOnLimb, 0);
    }
}

TEST(CBranchMeshNodeTree, ExportBatchesCarryTheHostsBones)
{
    SBranchMeshTree tree;
    ASSERT_NE(tree.pLimbs, nullptr);
    ASSERT_TRUE(tree.Compute());
    // Bones are built from the computed nodes and their ids go into the batches, so the order is
    // Compute, BuildBones, PrepareForExport.
    tree.Model().BuildBones();
    CRecordingExportSink sink;
    tree.Model().PrepareForExport(sink);
    std::set<std::int32_t> setLimbBones;
    int nLimbBatches = 0;
    for (const SGeometryBatch& batch : sink.m_aBatches)
    {
        // The sink also records batches of other kinds of node, such as branches. The cast picks
        // out the meshes, limbs and stump alike.
        auto* pNode = dynamic_cast<CBranchMeshNode*>(batch.m_pNode);
        if (pNode == nullptr)
            continue;
        EXPECT_EQ(batch.m_eGeometryType, SGeometryBatch::Meshes);
        EXPECT_EQ(batch.m_nMaterialId, knBranchMeshTreeMaterial);
        ASSERT_NE(batch.m_pMesh, nullptr);
        // The stump follows no host, so there is no spine to ask for a bone. Its batch is checked
        // for type, material and mesh and then left.
        if (pNode->GetHost() == nullptr)
            continue;
        ++nLimbBatches;
        for (std::uint32_t i = 0; i < batch.m_pMesh->m_uiNumVertices; ++i)
        {
            const SMeshVertexExtra& extra = batch.m_pMesh->m_pVertexExtras[i];
            // The first extra value is the vertex's place along the host from 0 to 1. Asking the
            // host for the bone at that place has to give the id stored with the vertex.
            EXPECT_EQ(std::uint32_t(extra.m_nBoneId), pNode->GetHost()->GetBoneIdAt(extra.m_afValues16[0]));
            setLimbBones.insert(extra.m_nBoneId);
        }
    }
    // Each of the two limbs makes one batch. Without this count the checks above could be skipped
    // altogether and the test would still pass.
    EXPECT_EQ(nLimbBatches, 2);
    // A limb bends with several of the trunk's bones.
    EXPECT_GT(setLimbBones.size(), 1u);
}

TEST(CBranchMeshNodeTree, LevelsOfDetailPlaceCoarserMeshesAndKeepTheSamplingMesh)
{
    SBranchMeshTree tree;
    ASSERT_NE(tree.pStump, nullptr);
    CTreeModel& model = tree.Model();
    std::array<ZelBezierSpline, 5> aCurves;
    for (ZelBezierSpline& curve : aCurves)
        curve.SetPreset(1);
    // The settings come before Compute, and the reduced levels are built from its result by
    // BuildLodGeometry.
    model.SetLodSettings(true, 3, aCurves, 1.0f, 1, 0.0f);
    ASSERT_TRUE(tree.Compute());
    model.BuildLodGeometry(true);
    for (CGenerator* pGenerator : {tree.pStump, tree.pLimbs})
    {
        for (CBranchMeshNode* pNode : BranchMeshTreeNodes(pGenerator))
        {
            ASSERT_EQ(pNode->GetLodRecordCount(), 3);
            const std::uint32_t nFine = pNode->GetLodRecord(0)->m_main.m_uiNumVertices;
            const std::uint32_t nLast = pNode->GetLodRecord(2)->m_main.m_uiNumVertices;
            EXPECT_EQ(nFine, 7u * 13u);
            EXPECT_FALSE(pNode->GetLodRecord(2)->m_bCollapsed);
            // The last of three records uses the mesh's second level, 3 x 5 vertices: its third
            // level is empty, so the choice stops there.
            EXPECT_EQ(nLast, 3u * 5u);
            // Sampling still reads the full-detail mesh the table was built on.
            EXPECT_EQ(pNode->GetMeshCopy().m_uiNumVertices, nFine);
            // Entries and triangles have to match in number, or sampling would pick triangles the
            // copy doesn't have. The fine level has 432 / 3 = 144 of them.
            EXPECT_EQ(pNode->GetSurfaceTable().size(), pNode->GetMeshCopy().GetTriangleCount());
        }
    }
}

TEST(CBranchMeshNodeTree, OneAndEightThreadsBuildTheSameTree)
{
    // Limbs on the trunk with shoots on their surface and burls welded onto them, on the stump its
    // twigs. The limbs take their own size: the trunk's radius, which a locked limb would take,
    // varies with thread timing in a tree with two generators on its root.
    const auto [one, eight] = BuildOnOneAndEightThreads([] {
        // The lambda builds a new tree for each of the two runs, so nothing from the first can
        // reach the second.
        SBranchMeshTree tree;
        tree.pLimbs->FindProperty(u"Deformation:Lock to parent")->SetBool(false);
        BranchMeshTreeSetFloat(tree.pLimbs, u"Mesh:Scale", 6.0f);
        CGenerator* pBurls =
            AddTestGenerator(tree.Model(), SGeneratorSetup(QStringLiteral("BranchMesh"), tree.pLimbs, 3, 70));
        BranchMeshTreeSetRow(pBurls, knBranchMeshTreeMaterial, knBranchMeshTreeCutout);
        BranchMeshTreeSetFloat(pBurls, u"Generation:Absolute:Number", 3.0f);
        pBurls->FindProperty(u"Weld:Enabled")->SetBool(true);
        BranchMeshTreeSetFloat(pBurls, u"Weld:Clearance", 10.0f);
        BranchMeshTreeSetFloat(pBurls, u"Orientation:Rotate:X", 0.25f);
        // The lambda returns a value, so ASSERT, which returns nothing, can't be used in it. A
        // failure is recorded and the run goes on.
        EXPECT_TRUE(tree.Compute());
        std::vector<float> afAll = BranchMeshTreePositions(tree.pLimbs);
        for (CGenerator* pGenerator : {pBurls, tree.pStump})
        {
            const std::vector<float> afMore = BranchMeshTreePositions(pGenerator);
            afAll.insert(afAll.end(), afMore.begin(), afMore.end());
        }
        // BranchMeshTreePositions reads main parts alone. The weld vertices are added here, as
        // they depend on the limb's finished surface.
        for (CBranchMeshNode* pBurl : BranchMeshTreeNodes(pBurls))
        {
            const SSkinMesh& weld = pBurl->GetLodRecord(0)->m_weld;
            for (std::uint32_t i = 0; i < weld.m_uiNumVertices; ++i)
                afAll.insert(afAll.end(), {weld.m_pVertices[i].m_vecPosition.x, weld.m_pVertices[i].m_vecPosition.y,
                                           weld.m_pVertices[i].m_vecPosition.z});
        }
        for (CGenerator* pGenerator : {tree.pShoots, tree.pTwigs})
        {
            // A start position is enough for shoots and twigs, since it shows which site or
            // surface sample the node was given.
            for (CNode* pNode : pGenerator->GetNodes())
                afAll.insert(afAll.end(), {pNode->GetStartPosition().x, pNode->GetStartPosition().y,
                                           pNode->GetStartPosition().z});
        }
        return afAll;
    });
    // Two empty results would be equal, so that is ruled out first. The comparison has no
    // tolerance: a sum added up in another order or a changed node order already fails.
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one, eight);
}

TEST(CBranchMeshNodeTree, DocumentRoundTripAndUndo)
{
    // The folder is removed when this object goes. Being declared first, it outlives both
    // documents.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SBranchMeshTree tree;
    ASSERT_NE(tree.pStump, nullptr);
    BranchMeshTreeSetFloat(tree.pStump, u"Mesh:Scale", 3.0f);
    BranchMeshTreeSetFloat(tree.pLimbs, u"Deformation:Radial scale", 2.0f);
    ASSERT_TRUE(tree.Compute());
    const std::vector<float> afStump = BranchMeshTreePositions(tree.pStump);
    const std::vector<float> afLimbs = BranchMeshTreePositions(tree.pLimbs);
    const QString strPath = dir.filePath(QStringLiteral("meshes.avp"));
    // The mesh was marked as embedded, so its geometry travels in the document and the loaded copy
    // needs no separate mesh file.
    ASSERT_TRUE(tree.document.SaveModel(strPath, nullptr));

    CBranchMeshTreeApp loadedApp;
    CTreeDocument loadedDocument;
    loadedApp.SetDocument(&loadedDocument);
    ASSERT_TRUE(loadedDocument.LoadModel(strPath, false));
    CGenerator* pStump = nullptr;
    CGenerator* pLimbs = nullptr;
    // The pointers in tree belong to the first document. The loaded one has its own generators,
    // which are found by name.
    for (CGenerator* pGenerator : loadedDocument.GetModel().GetGenerators())
    {
        if (pGenerator->GetName() == QStringLiteral("Stump"))
            pStump = pGenerator;
        if (pGenerator->GetName() == QStringLiteral("Limbs"))
            pLimbs = pGenerator;
    }
    ASSERT_NE(pStump, nullptr);
    ASSERT_NE(pLimbs, nullptr);
    // The template node's type shows that the generator was restored as a mesh generator, which
    // its name alone wouldn't prove.
    ASSERT_NE(dynamic_cast<CBranchMeshNode*>(pStump->GetTemplateNode()), nullptr);
    ASSERT_TRUE(loadedDocument.GetModel().ComputeHeadless(0));
    // Exact equality holds both the geometry and the settings, scale 3 and radial scale 2, to
    // surviving the file without loss.
    EXPECT_EQ(BranchMeshTreePositions(pStump), afStump);
    EXPECT_EQ(BranchMeshTreePositions(pLimbs), afLimbs);

    // An undone scale change gives the mesh back as it was.
    CTreeDocument& document = loadedDocument;
    // The undo step is opened before the property changes, so that it keeps scale 3, and closed
    // after the change.
    document.AddUndo(pStump, QStringLiteral("property change"), false);
    BranchMeshTreeSetFloat(pStump, u"Mesh:Scale", 5.0f);
    document.FinalizeUndoStep();
    ASSERT_TRUE(loadedDocument.GetModel().ComputeHeadless(0));
    // This shows that the new scale of 5 reached the geometry. Without it, the equality after the
    // undo would say nothing.
    EXPECT_NE(BranchMeshTreePositions(pStump), afStump);
    ASSERT_TRUE(document.ApplyUndoStep(document.GetUndoSteps(), &document.GetRedoSteps()));
    // Undo can replace generators, so the old pointer is dropped and the stump looked up again
    // before use.
    pStump = nullptr;
    for (CGenerator* pGenerator : loadedDocument.GetModel().GetGenerators())
    {
        if (pGenerator->GetName() == QStringLiteral("Stump"))
            pStump = pGenerator;
    }
    ASSERT_NE(pStump, nullptr);
    ASSERT_TRUE(loadedDocument.GetModel().ComputeHeadless(0));
    EXPECT_EQ(BranchMeshTreePositions(pStump), afStump);
}

TEST(CBranchMeshNodeTree, WindComesFromTheNearestHiddenSpine)
{
    struct SCase
    {
        const char* m_szName;
        int m_nStyle;
    };
    const SCase aCases[] = {{"disabled", 0}, {"best guess", 1}, {"manual without rig records", 2}};
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        SBranchMeshTree tree;
        ASSERT_NE(tree.pTwigs, nullptr);
        tree.pTwigs->FindProperty(u"Skin:Type")->SetInt(3);
        tree.pTwigs->FindProperty(u"Wind:VFX:Apply")->SetBool(true);
        // The setting belongs to the stump, which receives the wind, while the twigs supply it.
        // Styles 0 and 2 have to leave the neutral block on every vertex.
        tree.pStump->FindProperty(u"Wind:Compute weights from spines")->SetInt(test.m_nStyle);
        ASSERT_TRUE(tree.Compute());
        const CBranchMeshNode& stump = *BranchMeshTreeNodes(tree.pStump).at(0);
        const SSkinMesh& main = stump.GetLodRecord(0)->m_main;
        ASSERT_GT(main.m_uiNumVertices, 0u);
        int nFromSpines = 0;
        for (std::uint32_t i = 0; i < main.m_uiNumVertices; ++i)
        {
            const SMeshVertex& vertex = main.m_pVertices[i];
            SVertexAttributes expected(7);
            // The search starts at the largest finite float, so the first spine that answers
            // always wins over it.
            float fBest = 3.4028235e38f;
            for (CNode* pTwig : tree.pTwigs->GetNodes())
            {
                SSpinePoint point;
                float fDistance = 0.0f;
                // The expected block is found again here in the simplest way, by trying all the
                // twigs. The strict comparison keeps the earlier twig when two are equally near,
                // so the order of the nodes settles a tie.
                if (test.m_nStyle == 1 && pTwig->SampleSpinePoint(0, vertex.m_vecPosition, point, fDistance) &&
                    fDistance < fBest)
                {
                    fBest = fDistance;
                    expected = point.m_sAttributes;
                }
            }
            ASSERT_EQ(vertex.m_sAttributes, expected) << i;
            // Vertices whose block differs from the neutral one are counted, as a best guess that
            // found just neutral values would pass the equality above.
            nFromSpines += expected == SVertexAttributes(7) ? 0 : 1;
        }
        // The spines carry wind values of their own, so the guess is seen.
        EXPECT_EQ(nFromSpines > 0, test.m_nStyle == 1);
    }
}

namespace
{
// A raw mesh file: a 2 x 2 square in z = 0 with two anchor nodes over it, of material groups 1.
std::string BranchMeshTreeRawSquare()
{
    // The two references stand at (0.5, 0.5) and (1.5, 1.5), on the diagonal that starts at the
    // corner (0, 0), and 0.2 above the square.
    return "<ArborvaneRaw><Objects><Object ID=\"1\">"
           "<Points Count=\"4\"><X>0 2 2 0</X><Y>0 0 2 2</Y><Z>0 0 0 0</Z></Points>"
           "<Vertices Count=\"4\"><NormalZ>1 1 1 1</NormalZ></Vertices>"
           "<Quads Count=\"1\"><PointIndices>0 1 2 3</PointIndices><VertexIndices>0 1 2 3</VertexIndices></Quads>"
           "<LeafReferences Count=\"2\" Material=\"2\"><X>0.5 1.5</X><Y>0.5 1.5</Y><Z>0.2 0.2</Z>"
           "<RotAxisZ>1 1</RotAxisZ><RotAngle>0 0</RotAngle></LeafReferences>"
           "</Object></Objects></ArborvaneRaw>";
}
} // namespace

TEST(CBranchMeshNodeTree, AMeshFilesAnchorNodesAreTheChildrensSites)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strFile = folder.filePath(QStringLiteral("stump.xml"));
    {
        // The block closes the file, which writes out what is still buffered. LoadMesh reads it
        // from disk later.
        QFile file(strFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(BranchMeshTreeRawSquare().c_str());
    }
    const auto build = [&strFile] {
        SBranchMeshTree tree;
        EXPECT_NE(tree.pTwigs, nullptr);
        // The stump's mesh comes from the file now: no cutout anchors, two anchor nodes.
        CAssets::SMesh& mesh = tree.Model().GetAssets()->GetMeshes().front();
        mesh.Embedded = false;
        mesh.m_vLods.resize(1);
        // A new level replaces the cylinder together with its two cutout anchors, so any sites
        // found later can come only from the file.
        mesh.m_vLods[0] = CAssets::SMeshLod();
        mesh.m_vLods[0].Extents = {0, 0, 0, 0, 0, 0};
        mesh.m_vLods[0].OrigExtents = {0, 0, 0, 0, 0, 0};
        mesh.m_vLods[0].Filename = strFile.toStdString();
        EXPECT_TRUE(CAssets::LoadMesh(mesh, 0));
        EXPECT_TRUE(mesh.m_vLods[0].Anchors.empty());
        EXPECT_EQ(mesh.m_vLods[0].m_vInstances.size(), 2u);
        EXPECT_TRUE(tree.Compute());
        std::vector<float> afStarts;
        const std::vector<CBranchMeshNode*> apStumps = BranchMeshTreeNodes(tree.pStump);
        EXPECT_EQ(apStumps.size(), 1u);
        // The caller checks for six values, so an empty return fails there instead of reading a
        // node that doesn't exist.
        if (apStumps.empty())
            return afStarts;
        CBranchMeshNode& stump = *apStumps.front();
        EXPECT_TRUE(stump.ProvidesChildPlacements());
        // One twig per anchor node, standing where its anchor lies on the built mesh.
        EXPECT_EQ(tree.pTwigs->GetNodes().size(), 2u);
        for (CNode* pTwig : tree.pTwigs->GetNodes())
        {
            bool bOnSite = false;
            // The twig is compared with both sites, so this check doesn't depend on which twig
            // took which anchor.
            for (int nSite = 0; nSite < 2; ++nSite)
            {
                SVector3 vecAt;
                SMatrix3x3 matAt;
                SMatrix3x3 matCopy;
                float fValue = 0.0f;
                float fRadius = 0.0f;
                EXPECT_TRUE(stump.GetAttachmentFrame(0.5f, 0.0f, nSite, vecAt, matAt, matCopy, fValue, fRadius, nullptr,
                                                     0, nullptr, false));
                bOnSite = bOnSite || (vecAt - pTwig->GetStartPosition()).Length() < 1e-4f;
            }
            EXPECT_TRUE(bOnSite);
            afStarts.insert(afStarts.end(),
                            {pTwig->GetStartPosition().x, pTwig->GetStartPosition().y, pTwig->GetStartPosition().z});
        }
        // The sites lie a quarter and three quarters across the square.
        if (afStarts.size() == 6u)
        {
            const SVector3 a(afStarts[0], afStarts[1], afStarts[2]);
            const SVector3 b(afStarts[3], afStarts[4], afStarts[5]);
            const SVector3 c = stump.GetStartPosition();
            // The sites have to be in the file's order, nearer one first, and in the square's
            // plane: their distances from its corner are then as 1 to 3. With the lift of 0.2 kept
            // they would be about 0.735 and 2.131, outside the tolerance of one part in a
            // thousand.
            EXPECT_NEAR((a - c).Length() * 3.0f, (b - c).Length(), 1e-3f * (b - c).Length());
        }
        return afStarts;
    };
    const auto [one, eight] = BuildOnOneAndEightThreads(build);
    // Two twigs with three coordinates each make six values. This also catches the early return of
    // an empty list.
    ASSERT_EQ(one.size(), 6u);
    EXPECT_EQ(one, eight);
}

TEST(CBranchMeshNodeTree, HostedMeshesHangEachChildFromTheHostsBoneThere)
{
    SBranchMeshTree tree;
    ASSERT_NE(tree.pShoots, nullptr);
    // The shoots need bones of their own, since the parent id is read from a shoot's first bone.
    BranchMeshTreeSetFloat(tree.pShoots, u"Physics:Bones", 2.0f);
    BranchMeshTreeSetFloat(tree.pShoots, u"Generation:Absolute:Number", 8.0f);
    ASSERT_TRUE(tree.Compute());
    tree.Model().BuildBones();
    auto* pTrunk = dynamic_cast<CBranchNode*>(tree.pTrunk->GetNodes().front());
    ASSERT_NE(pTrunk, nullptr);
    const std::vector<SBoneRecord>& aTrunkBones = pTrunk->GetLevelZero().m_vBones;
    // With fewer bones along the trunk the shoots could hardly hang from different ones, and the
    // last check would have nothing to show.
    ASSERT_GT(aTrunkBones.size(), 2u);
    std::set<std::int32_t> setParents;
    for (CNode* pNode : tree.pShoots->GetNodes())
    {
        auto* pShoot = dynamic_cast<CBranchNode*>(pNode);
        ASSERT_NE(pShoot, nullptr);
        const std::vector<SBoneRecord>& aBones = pShoot->GetLevelZero().m_vBones;
        if (aBones.empty())
            continue;
        // The trunk's bone whose start the shoot's place along the limb has passed.
        std::int32_t nExpected = -1;
        // The last bone that starts at or before the shoot's place wins, which relies on the bones
        // being in order along the trunk. For starts at 0, 0.25, 0.5 and 0.75, a shoot at 0.6
        // hangs from the third.
        for (const SBoneRecord& bone : aTrunkBones)
        {
            if (bone.m_fPosition > pShoot->GetPositionAlong())
                break;
            nExpected = std::int32_t(bone.m_uiID);
        }
        // The first bone has to start at or before every shoot, otherwise no bone was found and -1
        // would be taken for a real id.
        ASSERT_GE(nExpected, 0);
        EXPECT_EQ(aBones.front().m_nParentID, nExpected) << pShoot->GetPositionAlong();
        setParents.insert(aBones.front().m_nParentID);
    }
    // Not every shoot hangs from the limb's own base bone.
    EXPECT_GT(setParents.size(), 1u);
}

TEST(CBranchMeshNodeTree, SpineWindMarksTheGeneratorForTheNextCompute)
{
    SBranchMeshTree tree;
    ASSERT_NE(tree.pLimbs, nullptr);
    ASSERT_TRUE(tree.Compute());
    // This is the state to start from: an ordinary compute leaves no mark, so the mark seen later
    // comes from the changed setting.
    EXPECT_FALSE(tree.pLimbs->IsSpineWindMarked());
    tree.pLimbs->FindProperty(u"Wind:Compute weights from spines")->SetInt(CBranchMeshNode::SPINE_WIND_BEST_GUESS);
    ASSERT_TRUE(tree.Compute());
    // Set by the limbs' extra pass; the next compute of the generator takes it and steps through
    // its nodes again, which marks it once more.
    EXPECT_TRUE(tree.pLimbs->IsSpineWindMarked());
    // The stump kept its own setting, so the mark belongs to one generator and doesn't spread to
    // the others.
    EXPECT_FALSE(tree.pStump->IsSpineWindMarked());
    // One compute with the setting off has to clear the mark left by the previous one, otherwise
    // the generator would go on repeating the extra pass.
    tree.pLimbs->FindProperty(u"Wind:Compute weights from spines")->SetInt(CBranchMeshNode::SPINE_WIND_DISABLED);
    ASSERT_TRUE(tree.Compute());
    EXPECT_FALSE(tree.pLimbs->IsSpineWindMarked());
}
