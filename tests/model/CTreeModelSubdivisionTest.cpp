#include "model/CTreeModel.h"

#include "framework/SMeshVertex.h"
#include "framework/ZelProperty.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "model/document/CTreeDocument.h"
#include "nodes/branch/CBranchNode.h"
#include "nodes/cage/CCageNode.h"
#include "nodes/SCageFace.h"
#include "nodes/SGeometryBatch.h"
#include "tests/model/BranchModelSetup.h"
#include "tests/support/OpenQuadLoops.h"
#include "tests/support/RecordingExportSink.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
constexpr int knSubdivisionRectangular = 1;
constexpr int knSubdivisionArbitrary = 2;

void SetSkinType(CGenerator* pGenerator, int nType)
{
    ZelProperty* pType = pGenerator->FindProperty(u"Skin:Type");
    ASSERT_NE(pType, nullptr);
    pType->SetInt(nType);
}

// The refined surface the tree exports: positions and quads of its one subdivided batch.
struct SExportedSurface
{
    int m_nBatches = 0;
    std::vector<float> m_afPositions;
    std::vector<std::uint32_t> m_auQuads;
    bool m_bNaN = false;
};

SExportedSurface ExportSurface(CTreeModel& model)
{
    SExportedSurface surface;
    CRecordingExportSink sink;
    sink.SetCurrentLod(0);
    model.GetStartNode()->AddGeometryBatches(sink);
    for (const SGeometryBatch& batch : sink.m_aBatches)
    {
        if (batch.m_eGeometryType != SGeometryBatch::SubDivBranches || batch.m_pMesh == nullptr)
            continue;
        ++surface.m_nBatches;
        const SSkinMesh& mesh = *batch.m_pMesh;
        for (std::uint32_t i = 0; i < mesh.m_uiNumVertices; ++i)
        {
            const SVector3& p = mesh.m_pVertices[i].m_vecPosition;
            surface.m_bNaN = surface.m_bNaN || std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z);
            surface.m_afPositions.insert(surface.m_afPositions.end(), {p.x, p.y, p.z});
        }
        surface.m_auQuads.assign(mesh.m_pQuadIndices, mesh.m_pQuadIndices + mesh.m_uiNumQuadIndices);
    }
    return surface;
}

// A trunk with limbs, both skinned as one subdivision surface.
class CTreeModelSubdivisionTest : public CTrunkAndBranchesTest
{
protected:
    void UseSkinType(int nType)
    {
        ASSERT_NO_FATAL_FAILURE(SetSkinType(m_pTrunks, nType));
        ASSERT_NO_FATAL_FAILURE(SetSkinType(m_pBranches, nType));
    }
    std::vector<const CBranchNode*> Branches(const CGenerator* pGenerator) const
    {
        std::vector<const CBranchNode*> apBranches;
        for (CNode* pNode : pGenerator->GetNodes())
        {
            const auto* pBranch = dynamic_cast<const CBranchNode*>(pNode);
            EXPECT_NE(pBranch, nullptr);
            if (pBranch != nullptr)
                apBranches.push_back(pBranch);
        }
        return apBranches;
    }
};
} // namespace

TEST_F(CTreeModelSubdivisionTest, TrunkAndLimbsComputeIntoOneClosedRefinedSurface)
{
    for (const int nType : {knSubdivisionRectangular, knSubdivisionArbitrary})
    {
        SCOPED_TRACE(testing::Message() << "Skin:Type " << nType);
        ASSERT_NO_FATAL_FAILURE(UseSkinType(nType));
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Generation:Absolute:Number", 4.0f));
        ASSERT_TRUE(RecomputeBoth());
        const std::string strOutput = m_app.TakeText();
        EXPECT_EQ(strOutput.find("<error>"), std::string::npos) << strOutput;
        EXPECT_EQ(strOutput.find("INTERNAL"), std::string::npos) << strOutput;

        int nAttached = 0;
        for (const CGenerator* pGenerator : {m_pTrunks, m_pBranches})
            for (const CBranchNode* pBranch : Branches(pGenerator))
            {
                EXPECT_NE(pBranch->GetBranchFlags() & CBranchNode::kuSubdivisionParticipant, 0);
                EXPECT_EQ(pBranch->GetBranchFlags() & CBranchNode::kuWelded, 0);
                if (pGenerator == m_pBranches && pBranch->HasValidPosition() && !pBranch->HasFailedAttachment())
                    ++nAttached;
            }
        EXPECT_GT(nAttached, 0);

        const SExportedSurface surface = ExportSurface(m_document.GetModel());
        ASSERT_EQ(surface.m_nBatches, 1);
        ASSERT_FALSE(surface.m_auQuads.empty());
        EXPECT_FALSE(surface.m_bNaN);
        int nOverused = 0;
        // Open are the trunk's base and tip and each attached limb's tip; no limb's base.
        EXPECT_EQ(CountOpenLoops(surface.m_auQuads, nOverused), 2 + nAttached);
        EXPECT_EQ(nOverused, 0);
    }
}

TEST_F(CTreeModelSubdivisionTest, TheRefinedSurfaceIsTheSameOnOneAndEightThreads)
{
    ASSERT_NO_FATAL_FAILURE(UseSkinType(knSubdivisionArbitrary));
    // Enough limbs that the generator attaches them in a parallel region.
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Generation:Absolute:Number", 12.0f));
    const int nSaved = omp_get_max_threads();
    SExportedSurface aRuns[2];
    const int anThreads[2] = {1, 8};
    for (int i = 0; i < 2; ++i)
    {
        omp_set_num_threads(anThreads[i]);
        ASSERT_TRUE(RecomputeBoth());
        aRuns[i] = ExportSurface(m_document.GetModel());
    }
    omp_set_num_threads(nSaved);
    ASSERT_FALSE(aRuns[0].m_auQuads.empty());
    EXPECT_EQ(aRuns[1].m_auQuads, aRuns[0].m_auQuads);
    EXPECT_EQ(aRuns[1].m_afPositions, aRuns[0].m_afPositions);
}

TEST_F(CTreeModelSubdivisionTest, AComputeThatLeavesTheBranchesCleanKeepsTheSurface)
{
    ASSERT_NO_FATAL_FAILURE(UseSkinType(knSubdivisionArbitrary));
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Generation:Absolute:Number", 4.0f));
    ASSERT_TRUE(m_document.GetModel().ComputeHeadless(0));
    const SExportedSurface before = ExportSurface(m_document.GetModel());
    ASSERT_FALSE(before.m_auQuads.empty());
    // The cage is rebuilt on every compute, also when none of its branches changed.
    ASSERT_TRUE(m_document.GetModel().ComputeHeadless(0));
    const SExportedSurface after = ExportSurface(m_document.GetModel());
    EXPECT_EQ(after.m_auQuads, before.m_auQuads);
    EXPECT_EQ(after.m_afPositions, before.m_afPositions);
}

TEST_F(CTreeModelSubdivisionTest, ChildrenOfALimbThatCouldNotAttachAreNotBuilt)
{
    CGenerator* pTwigs =
        AddTestGenerator(m_document.GetModel(), SGeneratorSetup(QStringLiteral("Branch"), m_pBranches, 3, 40));
    ASSERT_NE(pTwigs, nullptr);
    ASSERT_NO_FATAL_FAILURE(SetBarkRow(pTwigs));
    ASSERT_NO_FATAL_FAILURE(UseSkinType(knSubdivisionArbitrary));
    ASSERT_NO_FATAL_FAILURE(SetSkinType(pTwigs, knSubdivisionArbitrary));
    // Crowded limbs with wide holes: some find their quads taken by a sibling.
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Generation:Absolute:Number", 30.0f));
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Skin:Subdivision:Upper spread", 4.0f));
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Skin:Subdivision:Lower spread", 4.0f));
    ASSERT_TRUE(m_document.GetModel().ComputeHeadless(0));

    int nOnFailed = 0;
    int nBuiltOnAttached = 0;
    for (const CBranchNode* pTwig : Branches(pTwigs))
    {
        const CNode* pParent = pTwig->GetParentNode();
        ASSERT_NE(pParent, nullptr);
        if (pParent->HasFailedAttachment())
        {
            ++nOnFailed;
            EXPECT_FALSE(pTwig->HasValidPosition());
            EXPECT_TRUE(pTwig->GetSpine().empty());
            EXPECT_FALSE(pTwig->HasFailedAttachment());
        }
        else if (pTwig->HasValidPosition() && !pTwig->GetSpine().empty())
        {
            ++nBuiltOnAttached;
        }
    }
    EXPECT_GT(nOnFailed, 0);
    EXPECT_GT(nBuiltOnAttached, 0);
    // The limbs that could not attach say why.
    const std::vector<int> anMessages = GenerationMessages(m_pBranches);
    EXPECT_TRUE(std::find(anMessages.begin(), anMessages.end(), 13) != anMessages.end() ||
                std::find(anMessages.begin(), anMessages.end(), 15) != anMessages.end());
}
