#include "model/CTreeModel.h"

#include "framework/SMeshVertex.h"
#include "framework/ZelBezierSpline.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "model/document/CTreeDocument.h"
#include "nodes/SAmbientOcclusionStats.h"
#include "nodes/SBoneList.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/model/TestNodeTypes.h"
#include "tests/support/GeneratorSetup.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace
{

// A string literal cannot be a template argument, so the key is a named array with static storage.
inline constexpr char g_szLodNodeKey[] = "LodNode";

// A node of a chosen level-of-detail class with one vertex of geometry; it records every level
// it is asked to build.
class CLodTestNode : public TModelTestNode<g_szLodNodeKey>
{
public:
    // One entry per BuildLodGeometry call, in call order. With three levels a ranked node ends up
    // with three entries, so index 2 is the last level. Culled levels are logged too, with bCulled
    // set.
    struct SCall
    {
        int nLod;
        bool bCulled;
        float fScale;
        float fNextScale;
        bool bFirstPass;
    };

    CLodTestNode(int nKind, float fSize) : m_nKind(nKind), m_fSize(fSize)
    {
        m_mesh.ResizeVertices(1);
        m_mesh.m_pVertices[0] = SMeshVertex();
    }
    int LodKind() const override { return m_nKind; }
    float GetLodSize() const override { return m_fSize; }
    bool IsDrawable(bool /*bWithAncestors*/) const override { return true; }
    // Hands out the address of a member, so the list borrows the mesh and the node has to outlive
    // it. Clearing m_bHasGeometry makes the node look empty without touching the mesh.
    void CollectLodParts(int /*nLod*/, std::vector<SSkinMesh*>& apParts) override
    {
        if (m_bHasGeometry)
            apParts.push_back(&m_mesh);
    }
    void BuildLodGeometry(int nLod, float /*fFraction*/, bool bCulled, const SAmbientOcclusionStats& /*frame*/,
                          float fScale, float fNextScale, bool bFirstPass) override
    {
        m_aCalls.push_back(SCall{nLod, bCulled, fScale, fNextScale, bFirstPass});
    }
    // Counts rather than answering yes or no, so a level that was asked for twice shows up as 2
    // and fails a comparison with 1.
    int CountCulledAt(int nLod) const
    {
        int nCulled = 0;
        for (const SCall& call : m_aCalls)
            nCulled += call.nLod == nLod && call.bCulled ? 1 : 0;
        return nCulled;
    }

    int m_nKind;
    float m_fSize;
    bool m_bHasGeometry = true;
    SSkinMesh m_mesh;
    std::vector<SCall> m_aCalls;
};

std::array<ZelBezierSpline, 5> LodCurves(int nPreset)
{
    std::array<ZelBezierSpline, 5> aCurves;
    for (ZelBezierSpline& curve : aCurves)
        curve.SetPreset(nPreset);
    return aCurves;
}

// Arguments for SetPreset. The tests rely on the half preset being flat at 0.5, which the first
// test checks at 0.3.
constexpr int knPresetMax = 1;
constexpr int knPresetHalf = 3;
constexpr int knPresetLinearDecay = 5;

class CTreeModelLodsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app.SetActiveDocument(&m_document);
        m_pGenerator = AddTestGenerator(Model(), &m_template);
        m_pGenerator->SetLevel(1);
        // Comes last, once the generator has been added and has its level.
        Model().BuildComputeOrder();
    }
    // The document is destroyed before the app, because members go in reverse order of
    // declaration. Clearing the pointer here keeps the app from holding a dead document.
    void TearDown() override { m_app.SetActiveDocument(nullptr); }

    CTreeModel& Model() { return m_document.GetModel(); }
    // The nodes are handed to the generator and the tests do not delete them. The returned
    // pointers are for inspection and are stale after DeleteAllNodes.
    std::vector<CLodTestNode*> AddNodes(int nCount, int nKind)
    {
        std::vector<CLodTestNode*> apNodes;
        for (int i = 0; i < nCount; ++i)
        {
            // Sizes fall with the index, so the sorted order is the order of creation.
            apNodes.push_back(new CLodTestNode(nKind, float(nCount - i)));
            m_pGenerator->AddNode(apNodes.back());
        }
        return apNodes;
    }

    // Declared ahead of the document so that it is still alive while the document is torn down,
    // since its address was given to the generator.
    CLodTestNode m_template{4, 0.0f};
    CDocumentTestApp m_app;
    CTreeDocument m_document;
    CGenerator* m_pGenerator = nullptr;
};

} // namespace

TEST_F(CTreeModelLodsTest, EachLevelKeepsTheSquaredCurveShareOfItsList)
{
    struct SCase
    {
        int nPreset;
        int nKind;
        int nNodes;
        int nLods;
    };
    const SCase aCases[] = {
        {knPresetHalf, 0, 4, 2},        // branches: a value of 0.5 keeps a quarter
        {knPresetHalf, 1, 7, 3},        // decorations: 1.75 truncates to 1
        {knPresetLinearDecay, 3, 5, 3}, // fronds: all, then floor(0.25 x 5), then none
        {knPresetLinearDecay, 2, 9, 4}, // leaves
        {knPresetMax, 0, 3, 2},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.nPreset);
        SCOPED_TRACE(c.nKind);
        m_pGenerator->DeleteAllNodes();
        const std::array<ZelBezierSpline, 5> aCurves = LodCurves(c.nPreset);
        Model().SetLodSettings(true, c.nLods, aCurves, 1.0f, 7, 0.0f);
        const std::vector<CLodTestNode*> apNodes = AddNodes(c.nNodes, c.nKind);

        Model().GenerateLods();

        EXPECT_TRUE(Model().AreLodsReady());
        for (int j = 0; j < c.nLods; ++j)
        {
            SCOPED_TRACE(j);
            // Levels are spread evenly over the curve from 0 to 1, which needs at least two of
            // them or the division is by zero. With three levels the positions are 0, 0.5 and 1.
            const float fValue = aCurves[0].Evaluate(float(j) / float(c.nLods - 1));
            // Squaring makes the share fall faster than the curve. Linear decay with five fronds
            // gives values 1, 0.5 and 0, so 5, then floor(1.25) = 1, then 0 are kept.
            const int nKeep = int(std::floor(fValue * fValue * float(c.nNodes)));
            int nCulled = 0;
            for (int i = 0; i < c.nNodes; ++i)
            {
                // Nodes were created largest first, so the kept ones are the first nKeep and the
                // smaller ones are culled.
                EXPECT_EQ(apNodes[size_t(i)]->CountCulledAt(j), i >= nKeep ? 1 : 0) << i;
                nCulled += apNodes[size_t(i)]->CountCulledAt(j);
            }
            EXPECT_EQ(nCulled, c.nNodes - nKeep);
        }
    }
    EXPECT_EQ(LodCurves(knPresetHalf)[0].Evaluate(0.3f), 0.5f);
}

TEST_F(CTreeModelLodsTest, SurvivingLeavesGrowTowardTheLastLevel)
{
    // All leaves score alike, so the grow scale applies as it is.
    Model().SetLodSettings(true, 3, LodCurves(knPresetHalf), 2.0f, 7, 0.0f);
    // AddNodes would give falling sizes and so different scores. These leaves are made by hand
    // with one common size.
    std::vector<CLodTestNode*> apLeaves;
    for (int i = 0; i < 4; ++i)
    {
        apLeaves.push_back(new CLodTestNode(2, 1.0f));
        m_pGenerator->AddNode(apLeaves.back());
    }
    Model().GenerateLods();

    // A quarter of four survives everywhere; the others stay at scale 1.
    int nSurvivors = 0;
    for (const CLodTestNode* pLeaf : apLeaves)
    {
        ASSERT_EQ(pLeaf->m_aCalls.size(), 3u);
        // Culled leaves keep scale 1 at both ends, whereas a survivor ends at 2. That difference
        // is how the survivor is found, without assuming which of the equal leaves wins.
        if (pLeaf->m_aCalls[0].fScale == 1.0f && pLeaf->m_aCalls[2].fScale == 1.0f)
            continue;
        ++nSurvivors;
        // The scale runs linearly from 1 to the grow scale of 2 over the levels, giving 1, 1.5 and
        // 2. The next scale is that of the following level, and the last level repeats its own.
        EXPECT_FLOAT_EQ(pLeaf->m_aCalls[1].fScale, 1.5f);
        EXPECT_FLOAT_EQ(pLeaf->m_aCalls[1].fNextScale, 2.0f);
        EXPECT_FLOAT_EQ(pLeaf->m_aCalls[2].fScale, 2.0f);
        EXPECT_FLOAT_EQ(pLeaf->m_aCalls[2].fNextScale, 2.0f);
    }
    EXPECT_EQ(nSurvivors, 1);
}

// The geometry test applies to leaves but not to branches: the empty branch still gets a call for
// both levels.
TEST_F(CTreeModelLodsTest, LeavesWithoutGeometryAreNeitherRankedNorBuilt)
{
    Model().SetLodSettings(true, 2, LodCurves(knPresetHalf), 1.0f, 7, 0.0f);
    CLodTestNode* pEmpty = AddNodes(1, 2)[0];
    pEmpty->m_bHasGeometry = false;
    CLodTestNode* pBranch = AddNodes(1, 0)[0];
    pBranch->m_bHasGeometry = false;
    Model().GenerateLods();
    EXPECT_TRUE(pEmpty->m_aCalls.empty());
    EXPECT_EQ(pBranch->m_aCalls.size(), 2u);
}

TEST_F(CTreeModelLodsTest, OneLevelOrDisabledBuildsNothing)
{
    for (bool bEnabled : {false, true})
    {
        SCOPED_TRACE(bEnabled);
        m_pGenerator->DeleteAllNodes();
        Model().SetLodSettings(bEnabled, 1, LodCurves(knPresetHalf), 1.0f, 7, 0.0f);
        CLodTestNode* pNode = AddNodes(1, 0)[0];
        Model().GenerateLods();
        EXPECT_TRUE(pNode->m_aCalls.empty());
        // The dirty flag is cleared although nothing was built, so a clean flag alone does not
        // mean that levels exist. AreLodsReady tells the two apart.
        EXPECT_FALSE(Model().AreLodsDirty());
        EXPECT_FALSE(Model().AreLodsReady());
    }
}

TEST_F(CTreeModelLodsTest, LevelsAreBuiltOnlyWhenPreviewedOrForced)
{
    Model().SetLodSettings(true, 2, LodCurves(knPresetHalf), 1.0f, 7, 0.0f);
    CLodTestNode* pNode = AddNodes(1, 0)[0];
    Model().SetLodPreviewAmount(0.0f);
    Model().BuildLodGeometry(false);
    EXPECT_TRUE(pNode->m_aCalls.empty());
    // Skipping the build leaves the levels marked dirty, so the later forced call still has work
    // to do.
    EXPECT_TRUE(Model().AreLodsDirty());

    Model().BuildLodGeometry(true);
    EXPECT_EQ(pNode->m_aCalls.size(), 2u);
    EXPECT_FALSE(Model().AreLodsDirty());
}

TEST_F(CTreeModelLodsTest, LegacyGeneratorsAreReportedOnce)
{
    Model().SetLodSettings(true, 2, LodCurves(knPresetHalf), 1.0f, 7, 0.0f);
    const std::vector<CLodTestNode*> apLegacy = AddNodes(2, 5);
    // Empties the text gathered so far, so the search below sees just what GenerateLods reports.
    m_app.TakeText();
    Model().GenerateLods();
    const std::string strText = m_app.TakeText();
    const std::string strMessage = "legacy generators that do not support LOD generation.  Please consider";
    ASSERT_NE(strText.find(strMessage), std::string::npos);
    // Searches again from one character past the first match. The assertion above has to come
    // first, because npos + 1 wraps to 0.
    EXPECT_EQ(strText.find(strMessage, strText.find(strMessage) + 1), std::string::npos);
    EXPECT_TRUE(apLegacy[0]->m_aCalls.empty());
}

namespace
{

// A tree root whose children are bones: each child node appends one bone under the given parent.
class CBoneTestNode : public CTestStartNode
{
public:
    // Takes the next id, links its record under the parent and then passes that record down, so
    // child nodes hang from it. A node that makes no bone passes its own parent on unchanged. The
    // parent stores a pointer to m_bone, so nodes must outlive the bone list's use of it.
    void BuildBones(SBoneRecord& parent, std::uint32_t& uiNextId, float fTop, bool bFlag) override
    {
        SBoneRecord* pParent = &parent;
        if (m_bMakesBone)
        {
            // Resetting drops the children linked by an earlier run, which would otherwise pile up
            // on the second one.
            m_bone = SBoneRecord();
            m_bone.m_uiID = uiNextId++;
            m_bone.m_nParentID = std::int32_t(parent.m_uiID);
            m_bone.m_fMass = 1.0f;
            parent.m_apChildren.push_back(&m_bone);
            pParent = &m_bone;
        }
        CNode::BuildBones(*pParent, uiNextId, fTop, bFlag);
    }
    bool m_bMakesBone = true;
    SBoneRecord m_bone;
};

} // namespace

TEST_F(CTreeModelLodsTest, BonesHangFromTheRootWithFreshIds)
{
    CBoneTestNode root;
    // The model supplies bone 0 itself, so the start node must not add another.
    root.m_bMakesBone = false;
    CBoneTestNode trunk;
    CBoneTestNode branch;
    CBoneTestNode twig;
    root.AddChild(&trunk, true);
    trunk.AddChild(&branch, true);
    trunk.AddChild(&twig, true);
    CNode* pOriginalStart = Model().GetStartNode();
    Model().SetStartNode(&root);

    for (int nRun = 0; nRun < 2; ++nRun)
    {
        SCOPED_TRACE(nRun);
        Model().BuildBones();
        const SBoneList& bones = Model().GetBones();
        ASSERT_EQ(bones.m_aBones.size(), 1u);
        const SBoneRecord& rootBone = bones.m_aBones[0];
        EXPECT_EQ(rootBone.m_uiID, 0u);
        // Counts all descendants, not just the direct child: trunk, branch and twig make 3, and at
        // mass 1 each they also give the 3.0 below.
        EXPECT_EQ(rootBone.m_nNumChildren, 3);
        EXPECT_FLOAT_EQ(rootBone.m_fMassWithChildren, 3.0f);
        EXPECT_EQ(bones.m_uiNextId, 4u);
        EXPECT_EQ(trunk.m_bone.m_uiID, 1u);
        EXPECT_EQ(twig.m_bone.m_uiID, 3u);
        EXPECT_EQ(twig.m_bone.m_nParentID, 1);
        EXPECT_EQ(twig.m_bone.m_nDepth, 2);
    }

    // The nodes live on the stack, so they are unlinked from the leaves upwards and the old start
    // node is restored before they go out of scope.
    trunk.RemoveChild(&twig, true);
    trunk.RemoveChild(&branch, true);
    root.RemoveChild(&trunk, true);
    Model().SetStartNode(pOriginalStart);
}
