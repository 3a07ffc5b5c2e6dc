/*
 * Grows a small tree, two trunks with three limbs on each, and checks the branch skins that a
 * headless compute leaves at level zero. The fixture hands the material library to the model and
 * makes the document active, then BuildTree adds the two generators, sets their numbers and gives
 * both the bark material. Only after that does the test compute, because it reads the finished
 * nodes back from the generators. It first checks each branch by itself, then measures each limb's
 * start against the spine of its parent trunk.
 */
#include "model/CTreeModel.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "model/CGenerator.h"
#include "model/CTreeDocument.h"
#include "nodes/CBranchNode.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/model/ModelTestAssets.h"
#include "tests/support/GeneratorSetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

// Trunks on the tree and limbs on the trunks, skinned with one bark material.
class CTreeModelBranchSkinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The 7 is the same value that GiveBark writes into the generators' material property, so
        // the two must change together.
        m_assets.AddMaterial("Bark", 7);
        SetModelAssets(m_document.GetModel(), &m_assets);
        m_app.SetActiveDocument(&m_document);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, so that neither the app nor the model still points
        // at a fixture member when the members are destroyed.
        m_app.SetActiveDocument(nullptr);
        SetModelAssets(m_document.GetModel(), nullptr);
    }

    // Returns void because the ASSERT macros need it. A failure here only leaves this helper,
    // which is why BuildTree wraps the calls in ASSERT_NO_FATAL_FAILURE.
    static void GiveBark(CGenerator* pGenerator)
    {
        auto* pRows = dynamic_cast<ZelMultiProperty*>(pGenerator->FindProperty(u"Materials:Branch"));
        ASSERT_NE(pRows, nullptr);
        // The path below names row 0, so a generator without rows gets one first; existing rows
        // are left as they are.
        if (pRows->GetRowCount() == 0)
            ASSERT_TRUE(pRows->SetRowCount(1));
        ZelProperty* pMaterial = pGenerator->FindProperty(u"Materials:Branch:0:Material");
        ASSERT_NE(pMaterial, nullptr);
        pMaterial->SetInt(7);
    }

    void BuildTree()
    {
        CTreeModel& model = m_document.GetModel();
        CGenerator* pTree = model.GetTreeGenerator();
        ASSERT_NE(pTree, nullptr);
        // Fixed seeds keep the grown shapes the same from run to run.
        SetFixedSeeds(pTree, 10);
        m_pTrunks = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pTree, 3, 20));
        ASSERT_NE(m_pTrunks, nullptr);
        m_pLimbs = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), m_pTrunks, 3, 30));
        ASSERT_NE(m_pLimbs, nullptr);
        // Two trunks with three limbs each give the 2 and 2 * 3 = 6 nodes the test asserts.
        static_cast<CSplineProperty*>(m_pTrunks->FindProperty(u"Generation:Absolute:Number"))->SetValue(2.0f);
        static_cast<CSplineProperty*>(m_pLimbs->FindProperty(u"Generation:Absolute:Number"))->SetValue(3.0f);
        ASSERT_NO_FATAL_FAILURE(GiveBark(m_pTrunks));
        ASSERT_NO_FATAL_FAILURE(GiveBark(m_pLimbs));
    }

    CDocumentTestApp m_app;
    // Declared before the document, so it is destroyed after the model that points to it.
    CAssets m_assets{nullptr};
    CTreeDocument m_document;
    // Set by BuildTree and not owned here.
    CGenerator* m_pTrunks = nullptr;
    CGenerator* m_pLimbs = nullptr;
};

// An empty skin passes, so the caller checks the vertex count separately.
bool SkinIsFinite(const SSkinMesh& skin)
{
    for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        const SMeshVertex& vertex = skin.m_pVertices[i];
        for (float f : {vertex.m_vecPosition.x, vertex.m_vecPosition.y, vertex.m_vecPosition.z, vertex.m_vecNormal.x,
                        vertex.m_afTexCoords[0], vertex.m_afTexCoords[1]})
            if (!std::isfinite(f))
                return false;
    }
    return true;
}

} // namespace

TEST_F(CTreeModelBranchSkinTest, ComputeSkinsEveryBranchAndLimbsSitOnTheirTrunks)
{
    ASSERT_NO_FATAL_FAILURE(BuildTree());
    // Drops what was printed while building, so that the text taken after the compute holds only
    // the compute's own messages.
    m_app.TakeText();
    m_document.GetModel().ComputeHeadless(0);
    const std::string strText = m_app.TakeText();
    EXPECT_EQ(strText.find("not built yet"), std::string::npos) << strText;

    ASSERT_EQ(m_pTrunks->GetNodes().size(), 2u);
    for (CGenerator* pGenerator : {m_pTrunks, m_pLimbs})
    {
        for (CNode* pNode : pGenerator->GetNodes())
        {
            auto* pBranch = dynamic_cast<CBranchNode*>(pNode);
            ASSERT_NE(pBranch, nullptr);
            const SBranchLodGeometry& level = pBranch->GetLevelZero();
            // Guards the front and back reads below; a spine also needs two points to have a
            // segment.
            ASSERT_GE(level.m_vSpinePoints.size(), 2u);
            EXPECT_GT(level.m_sMainSkin.m_uiNumVertices, 0u);
            EXPECT_GT(level.m_sMainSkin.GetTriangleCount(), 0u);
            EXPECT_TRUE(pBranch->TestState(CNode::NS_HAS_SKIN));
            EXPECT_TRUE(SkinIsFinite(level.m_sMainSkin));
            // Points run from 0 to the full length.
            EXPECT_FLOAT_EQ(level.m_vSpinePoints.front().m_fPositionFraction, 0.0f);
            EXPECT_FLOAT_EQ(level.m_vSpinePoints.back().m_fPositionFraction, 1.0f);
            EXPECT_GT(level.m_vSpinePoints.front().m_fRadius, 0.0f);
        }
    }

    // Limbs found spine points on grown trunks: each starts on its trunk's spine, within its radius.
    ASSERT_EQ(m_pLimbs->GetNodes().size(), 6u);
    for (CNode* pNode : m_pLimbs->GetNodes())
    {
        const auto* pLimb = static_cast<CBranchNode*>(pNode);
        const auto* pTrunk = dynamic_cast<const CBranchNode*>(pLimb->GetParentNode());
        ASSERT_NE(pTrunk, nullptr);
        const SVector3& vecStart = pLimb->GetLevelZero().m_vSpinePoints.front().m_vecPosition;
        // Starts above any real distance, so the first segment replaces it.
        float fNearest = 1e30f;
        const std::vector<SSpinePoint>& aTrunk = pTrunk->GetLevelZero().m_vSpinePoints;
        // Written as i + 1 < size because size() - 1 would wrap round for an empty spine.
        for (std::size_t i = 0; i + 1 < aTrunk.size(); ++i)
        {
            const SVector3 a = aTrunk[i].m_vecPosition;
            const SVector3 d = aTrunk[i + 1].m_vecPosition - a;
            const float fLength2 = d.Dot(d);
            // Projects the limb's start onto the segment and keeps it between the ends. With a
            // segment from z 0 to z 2 and a start at z 3, t is 6 / 4 = 1.5 and becomes 1, so the
            // distance is taken to the end point. A segment of no length uses its first point and
            // avoids a division by zero.
            const float t = fLength2 > 0.0f ? std::clamp((vecStart - a).Dot(d) / fLength2, 0.0f, 1.0f) : 0.0f;
            fNearest = std::min(fNearest, (a + d * t - vecStart).Length());
        }
        // The trunk's radius at its base is the bound, wherever on the trunk the limb sits; 1e-3
        // absorbs rounding.
        EXPECT_LE(fNearest, pTrunk->GetLevelZero().m_vSpinePoints.front().m_fRadius + 1e-3f);
    }
}
