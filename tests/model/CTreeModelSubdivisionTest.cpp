/*
 * Computes a tree whose trunk and limbs are skinned as one subdivision surface, then checks the
 * refined result through export, the cage nodes and the update step. A test sets the skin type and
 * level first, computes, and only then reads the surface, since the property setters compute
 * nothing themselves. Exported meshes are merged by position into one indexed quad list, so that
 * open boundaries can be counted and two runs compared directly. Several tests keep one model
 * through a series of computes, so later cases build on the state the earlier ones left.
 */
#include "model/CTreeModel.h"

#include "framework/SMeshVertex.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "model/document/CTreeDocument.h"
#include "nodes/branch/CBranchNode.h"
#include "nodes/cage/CCageNode.h"
#include "nodes/cage/SSubdivisionParticipant.h"
#include "nodes/SCageFace.h"
#include "nodes/SGeometryBatch.h"
#include "tests/model/BranchModelSetup.h"
#include "tests/support/CageRefinedQuads.h"
#include "tests/support/OpenQuadLoops.h"
#include "tests/support/RecordingExportSink.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <array>
#include <map>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int knSubdivisionRectangular = 1;
constexpr int knSubdivisionArbitrary = 2;

// A failed ASSERT returns from this helper only. Callers wrap the call in ASSERT_NO_FATAL_FAILURE
// so that the test stops as well.
void SetSkinType(CGenerator* pGenerator, int nType)
{
    ZelProperty* pType = pGenerator->FindProperty(u"Skin:Type");
    ASSERT_NE(pType, nullptr);
    pType->SetInt(nType);
}

// The refined surface the tree exports: every participant's smoothed skin, joined by position.
struct SExportedSurface
{
    int m_nBatches = 0;
    // Three floats for each distinct position: index i in m_auQuads refers to elements 3i to 3i +
    // 2.
    std::vector<float> m_afPositions;
    // Four joined indices for each quad, so size() / 4 is the number of quads.
    std::vector<std::uint32_t> m_auQuads;
    bool m_bNaN = false;
    int m_nBadNormals = 0;
    // The range starts inverted, so the first vertex sets both ends. If no vertex is read, the
    // minimum stays above the maximum and a check that min < max fails.
    float m_fMinV = 1e30f;
    float m_fMaxV = -1e30f;
};

// Positions are numbered in the order they are first met while walking batches and vertices. Two
// exports therefore compare equal only if batch order, vertex order and coordinates all agree,
// which is what the thread and clean-compute tests rely on.
SExportedSurface ExportSurface(CTreeModel& model)
{
    SExportedSurface surface;
    CRecordingExportSink sink;
    model.PrepareForExport(sink);
    std::map<std::array<float, 3>, std::uint32_t> mapPositions;
    for (const SGeometryBatch& batch : sink.m_aBatches)
    {
        // Batches of other geometry types, and those without a mesh, add neither to the batch
        // count nor to the surface.
        if (batch.m_eGeometryType != SGeometryBatch::SubDivBranches || batch.m_pMesh == nullptr)
            continue;
        ++surface.m_nBatches;
        const SSkinMesh& mesh = *batch.m_pMesh;
        // Quad indices are local to their mesh, so each batch needs its own table from mesh vertex
        // to joined index.
        std::vector<std::uint32_t> auJoined(mesh.m_uiNumVertices);
        for (std::uint32_t i = 0; i < mesh.m_uiNumVertices; ++i)
        {
            const SMeshVertex& vertex = mesh.m_pVertices[i];
            const SVector3& p = vertex.m_vecPosition;
            surface.m_bNaN = surface.m_bNaN || std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z);
            // A normal counts as bad when its length is more than 0.001 away from 1.
            surface.m_nBadNormals += std::fabs(vertex.m_vecNormal.Length() - 1.0f) > 1e-3f ? 1 : 0;
            surface.m_fMinV = std::min(surface.m_fMinV, vertex.m_afTexCoords[1]);
            surface.m_fMaxV = std::max(surface.m_fMaxV, vertex.m_afTexCoords[1]);
            // The join needs equal coordinates, with no tolerance: a tiny gap between a limb and
            // its hole keeps two indices and shows up as an open loop. The size is read before the
            // insertion, so a new position gets the next free index; positions A, B, A give 0, 1,
            // 0. Vertices that differ only in normal or texture coordinates become one.
            const auto [it, bNew] = mapPositions.emplace(std::array<float, 3>{p.x, p.y, p.z}, std::uint32_t(mapPositions.size()));
            if (bNew)
                surface.m_afPositions.insert(surface.m_afPositions.end(), {p.x, p.y, p.z});
            auJoined[i] = it->second;
        }
        // m_uiNumQuadIndices counts indices and not quads: 8 of them describe two quads.
        for (std::uint32_t q = 0; q < mesh.m_uiNumQuadIndices; ++q)
            surface.m_auQuads.push_back(auJoined[mesh.m_pQuadIndices[q]]);
    }
    return surface;
}

// A trunk with limbs, both skinned as one subdivision surface.
class CTreeModelSubdivisionTest : public CTrunkAndBranchesTest
{
protected:
    // Prepares the trunk and limb generators only and does not compute. A generator that a test
    // adds itself keeps its own skin type unless SetSkinType is called for it too. The level goes
    // to the tree generator, so it applies to the tree's cage and not to that of a separate cage
    // generator.
    void UseSkinType(int nType, int nLevel = 1)
    {
        ZelProperty* pLevel = m_document.GetModel().GetTreeGenerator()->FindProperty(u"Subdivision:Level");
        ASSERT_NE(pLevel, nullptr);
        pLevel->SetInt(nLevel);
        // ExportSurface reads quad indices, so the model is asked for quads.
        m_document.GetModel().SetSubdivisionGeometryQuads(true);
        ASSERT_NO_FATAL_FAILURE(SetSkinType(m_pTrunks, nType));
        ASSERT_NO_FATAL_FAILURE(SetSkinType(m_pBranches, nType));
    }
    // Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. A node
    // of another type is reported and left out, so callers never get a null pointer in the list.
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

// Runs both skin types on the same document and expects a single surface whose one open boundary
// is the trunk's base.
TEST_F(CTreeModelSubdivisionTest, TrunkAndLimbsComputeIntoOneClosedRefinedSurface)
{
    for (const int nType : {knSubdivisionRectangular, knSubdivisionArbitrary})
    {
        SCOPED_TRACE(testing::Message() << "Skin:Type " << nType);
        ASSERT_NO_FATAL_FAILURE(UseSkinType(nType));
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Generation:Absolute:Number", 4.0f));
        ASSERT_TRUE(RecomputeBoth());
        const std::string strOutput = m_app.TakeText();
        // The compute's success is not enough here: its printed text must be free of both error
        // markers too.
        EXPECT_EQ(strOutput.find("<error>"), std::string::npos) << strOutput;
        EXPECT_EQ(strOutput.find("INTERNAL"), std::string::npos) << strOutput;

        int nAttached = 0;
        for (const CGenerator* pGenerator : {m_pTrunks, m_pBranches})
            for (const CBranchNode* pBranch : Branches(pGenerator))
            {
                // Trunk and limbs alike must be flagged as cage participants and must not be
                // flagged as welded.
                EXPECT_NE(pBranch->GetBranchFlags() & CBranchNode::kuSubdivisionParticipant, 0);
                EXPECT_EQ(pBranch->GetBranchFlags() & CBranchNode::kuWelded, 0);
                // A limb may fail to find a place in the trunk's cage, so the batch count is
                // checked against the limbs that did attach. If 3 of 4 attach, 1 + 3 = 4 batches
                // are expected, the extra one being the trunk's.
                if (pGenerator == m_pBranches && pBranch->HasValidPosition() && !pBranch->HasFailedAttachment())
                    ++nAttached;
            }
        // Without this, a lone trunk would satisfy the checks below and the joins would go
        // untested.
        EXPECT_GT(nAttached, 0);

        const SExportedSurface surface = ExportSurface(m_document.GetModel());
        // Each branch exports its own share of the surface.
        EXPECT_EQ(surface.m_nBatches, 1 + nAttached);
        ASSERT_FALSE(surface.m_auQuads.empty());
        EXPECT_FALSE(surface.m_bNaN);
        EXPECT_EQ(surface.m_nBadNormals, 0);
        // The V coordinate has to vary over the surface; a skin written with one constant V fails
        // here.
        EXPECT_LT(surface.m_fMinV, surface.m_fMaxV);
        int nOverused = 0;
        // Refined, the tips close where their last rings meet in a point; every limb's base is
        // joined to its hole. Only the trunk's base stays open.
        EXPECT_EQ(CountOpenLoops(surface.m_auQuads, nOverused), 1);
        EXPECT_EQ(nOverused, 0);
    }
}

// Asks for exact equality of indices and floats, so neither the order of the limbs nor any
// rounding may depend on the number of threads.
TEST_F(CTreeModelSubdivisionTest, TheRefinedSurfaceIsTheSameOnOneAndEightThreads)
{
    ASSERT_NO_FATAL_FAILURE(UseSkinType(knSubdivisionArbitrary));
    // Enough limbs that the generator attaches them in a parallel region.
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Generation:Absolute:Number", 12.0f));
    // The OpenMP thread count is kept here because the loop changes it for code that runs
    // afterwards as well. It is put back before the surfaces are compared.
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

// A compute that leaves every participant clean keeps the surface the cage wrote, and the cage
// outline it came from; a participant that computes again, or a new level, makes the cage refine
// and write the surface again.
TEST_F(CTreeModelSubdivisionTest, AComputeThatLeavesTheBranchesCleanKeepsTheSurface)
{
    CTreeModel& model = m_document.GetModel();
    ASSERT_NO_FATAL_FAILURE(UseSkinType(knSubdivisionArbitrary));
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Generation:Absolute:Number", 4.0f));
    ASSERT_TRUE(model.ComputeHeadless(0));
    const SExportedSurface before = ExportSurface(model);
    ASSERT_FALSE(before.m_auQuads.empty());
    const auto* pCage = dynamic_cast<const CCageNode*>(model.GetStartNode()->GetCage());
    ASSERT_NE(pCage, nullptr);
    const int nCageSize = pCage->GetCageSize();
    // A copy, so the comparison after each compute is against the first outline and not against
    // the cage's current one.
    const std::vector<SVector3> aCage = pCage->GetCagePositions();
    ASSERT_GT(nCageSize, 0);
    ASSERT_EQ(m_pTrunks->GetNodes().size(), 1u);
    // This pointer is used across all the computes below, so the trunk's node and its skin have to
    // survive them. The vertices are reached through it each time, which allows for a replaced
    // vertex array.
    SSkinMesh* pSkin = m_pTrunks->GetNodes().front()->GetSubdivisionSkin(0);
    ASSERT_TRUE(pSkin != nullptr && pSkin->m_uiNumVertices > 0);
    // Kept to undo the mark in the cases where the cage leaves the skin alone.
    const float fWrittenU = pSkin->m_pVertices[0].m_afTexCoords[0];
    // A mark on the written skin shows whether the cage writes it again.
    const auto Mark = [&] { pSkin->m_pVertices[0].m_afTexCoords[0] = -100.0f; };
    // Exact comparison works because -100 has an exact float representation. The mark touches only
    // a texture coordinate, so positions and quads stay comparable.
    const auto IsMarked = [&] { return pSkin->m_pVertices[0].m_afTexCoords[0] == -100.0f; };

    struct SCase
    {
        const char* m_szName;
        // Runs after the mark is set and before the compute, so only that compute can remove the
        // mark.
        std::function<void()> m_fnChange;
        bool m_bWrittenAgain;
    };
    const SCase aCases[] = {
        {"nothing changed", [] {}, false},
        {"the limbs compute again",
         [&] {
             // Only the limbs are made to compute, while the mark sits on the trunk's skin. Its
             // removal shows that one changed participant makes the cage write the others again
             // too.
             m_pBranches->MarkPropertiesChanged(false);
             m_pBranches->RequestCompute();
         },
         true},
        {"nothing changed again", [] {}, false},
    };
    // The rows run in order on one model. The last one shows that the surface is kept again once
    // the limbs' compute is done.
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        Mark();
        test.m_fnChange();
        ASSERT_TRUE(model.ComputeHeadless(0));
        EXPECT_EQ(IsMarked(), !test.m_bWrittenAgain);
        // Where the skin was kept the mark is still on it, so the written value goes back before
        // the export.
        pSkin->m_pVertices[0].m_afTexCoords[0] = fWrittenU;
        const SExportedSurface after = ExportSurface(model);
        EXPECT_EQ(after.m_auQuads, before.m_auQuads);
        EXPECT_EQ(after.m_afPositions, before.m_afPositions);
        // The outline and the surface must match the first compute even in the row that writes
        // again, since the limbs' settings did not change.
        EXPECT_EQ(pCage->GetCageSize(), nCageSize);
        EXPECT_EQ(pCage->GetCagePositions(), aCage);
    }

    // Another level refines the same cage again.
    Mark();
    ZelProperty* pLevel = model.GetTreeGenerator()->FindProperty(u"Subdivision:Level");
    ASSERT_NE(pLevel, nullptr);
    pLevel->SetInt(2);
    ASSERT_TRUE(model.ComputeHeadless(0));
    EXPECT_FALSE(IsMarked());
    // One more level splits each quad into four: 100 quads at level 1 become 400 at level 2. Both
    // sizes count indices, so the ratio is the same.
    EXPECT_EQ(ExportSurface(model).m_auQuads.size(), 4 * before.m_auQuads.size());
}

// Adds twigs as a third generation inside the cage and checks that a limb's failure to attach
// stops its twigs from being built.
TEST_F(CTreeModelSubdivisionTest, ChildrenOfALimbThatCouldNotAttachAreNotBuilt)
{
    CGenerator* pTwigs =
        AddTestGenerator(m_document.GetModel(), SGeneratorSetup(QStringLiteral("Branch"), m_pBranches, 3, 40));
    ASSERT_NE(pTwigs, nullptr);
    ASSERT_NO_FATAL_FAILURE(SetBarkRow(pTwigs));
    ASSERT_NO_FATAL_FAILURE(UseSkinType(knSubdivisionArbitrary));
    // UseSkinType covers the trunk and limbs only, so the twigs join the cage through this call.
    ASSERT_NO_FATAL_FAILURE(SetSkinType(pTwigs, knSubdivisionArbitrary));
    // Crowded limbs with wide holes: some find their quads taken by a sibling.
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Generation:Absolute:Number", 30.0f));
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Skin:Subdivision:Upper spread", 4.0f));
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Skin:Subdivision:Lower spread", 4.0f));
    ASSERT_TRUE(m_document.GetModel().ComputeHeadless(0));

    // Both counters must end above zero; otherwise the loop could pass without having met one of
    // the two situations.
    int nOnFailed = 0;
    int nBuiltOnAttached = 0;
    for (const CBranchNode* pTwig : Branches(pTwigs))
    {
        const CNode* pParent = pTwig->GetParentNode();
        ASSERT_NE(pParent, nullptr);
        if (pParent->HasFailedAttachment())
        {
            ++nOnFailed;
            // The twig is left without position or spine but is not marked as failed itself: the
            // failure belongs to the limb.
            EXPECT_FALSE(pTwig->HasValidPosition());
            EXPECT_TRUE(pTwig->GetSpine().empty());
            EXPECT_FALSE(pTwig->HasFailedAttachment());
        }
        else if (pTwig->HasValidPosition() && !pTwig->GetSpine().empty())
        {
            // A twig on an attached limb may still fail for its own reasons, so it is counted and
            // not required to succeed.
            ++nBuiltOnAttached;
        }
    }
    EXPECT_GT(nOnFailed, 0);
    EXPECT_GT(nBuiltOnAttached, 0);
    // The limbs that could not attach say why.
    const std::vector<int> anMessages = GenerationMessages(m_pBranches);
    // Either message number is enough, as crowding may stop limbs in more than one way.
    EXPECT_TRUE(std::find(anMessages.begin(), anMessages.end(), 13) != anMessages.end() ||
                std::find(anMessages.begin(), anMessages.end(), 15) != anMessages.end());
}

// Twigs and leaves that take no part in the cage grow on the smoothed limbs and trunk they sit on,
// at every level.
TEST_F(CTreeModelSubdivisionTest, ChildrenOutsideTheCageGrowOnItsParticipants)
{
    // These twigs get no subdivision skin type from the test, which is what keeps them outside the
    // cage.
    CGenerator* pTwigs =
        AddTestGenerator(m_document.GetModel(), SGeneratorSetup(QStringLiteral("Branch"), m_pBranches, 3, 40));
    ASSERT_NE(pTwigs, nullptr);
    ASSERT_NO_FATAL_FAILURE(SetBarkRow(pTwigs));
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(pTwigs, u"Generation:Absolute:Number", 3.0f));
    CGenerator* pLeaves = AddLeaves(QStringLiteral("Leaf Mesh"), 6.0f, 70);
    ASSERT_NE(pLeaves, nullptr);
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Generation:Absolute:Number", 4.0f));
    // The generators are added once; each pass changes only the level and computes everything
    // again.
    for (const int nLevel : {0, 1, 2})
    {
        SCOPED_TRACE(testing::Message() << "level " << nLevel);
        ASSERT_NO_FATAL_FAILURE(UseSkinType(knSubdivisionArbitrary, nLevel));
        ASSERT_TRUE(RecomputeAll());
        int nTwigs = 0;
        for (const CBranchNode* pTwig : Branches(pTwigs))
        {
            const CNode* pLimb = pTwig->GetParentNode();
            ASSERT_NE(pLimb, nullptr);
            // Twigs on limbs that did not attach are skipped, and the count after the loop makes
            // sure that some were checked.
            if (!pLimb->HasValidPosition() || pLimb->HasFailedAttachment())
                continue;
            ++nTwigs;
            EXPECT_TRUE(pTwig->HasValidPosition());
            EXPECT_FALSE(pTwig->GetSpine().empty());
        }
        EXPECT_GT(nTwigs, 0);
        ASSERT_EQ(pLeaves->GetNodes().size(), 6u);
        for (const CNode* pLeaf : pLeaves->GetNodes())
            EXPECT_TRUE(pLeaf->HasValidPosition());
    }
}

// Puts a second cage in the tree and checks that each cage gathers its own branches and refines
// them at its own level.
TEST_F(CTreeModelSubdivisionTest, ACageGeneratorSmoothsItsOwnSubTree)
{
    CTreeModel& model = m_document.GetModel();
    // The trunk is the tree's surface; a cage beside it gathers trunks of its own.
    ASSERT_NO_FATAL_FAILURE(UseSkinType(knSubdivisionArbitrary, 2));
    // With no limbs, the trunk is alone in the tree's cage, so the cage's size can be compared
    // with the trunk's records directly.
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Generation:Absolute:Number", 0.0f));
    CGenerator* pCage =
        AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Cage"), model.GetTreeGenerator(), 3, 50));
    ASSERT_NE(pCage, nullptr);
    ZelProperty* pLevel = pCage->FindProperty(u"Subdivision:Level");
    ZelProperty* pRelax = pCage->FindProperty(u"Subdivision:Relax");
    ASSERT_NE(pLevel, nullptr);
    ASSERT_NE(pRelax, nullptr);
    // The defaults are checked before the level is changed below.
    EXPECT_EQ(pLevel->GetInt(), 0);
    // This check is what makes the static_cast on the next line valid.
    ASSERT_TRUE(pRelax->IsSplineProperty());
    EXPECT_FLOAT_EQ(static_cast<CSplineProperty*>(pRelax)->GetBaseValue(), 0.25f);
    pLevel->SetInt(1);
    CGenerator* pLimbs = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pCage, 3, 60));
    ASSERT_NE(pLimbs, nullptr);
    ASSERT_NO_FATAL_FAILURE(SetBarkRow(pLimbs));
    ASSERT_NO_FATAL_FAILURE(SetSkinType(pLimbs, knSubdivisionArbitrary));
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(pLimbs, u"Generation:Absolute:Number", 3.0f));
    ASSERT_TRUE(model.ComputeHeadless(0));
    const std::string strOutput = m_app.TakeText();
    EXPECT_EQ(strOutput.find("<error>"), std::string::npos) << strOutput;

    ASSERT_EQ(pCage->GetNodes().size(), 1u);
    auto* pCageNode = dynamic_cast<CCageNode*>(pCage->GetNodes().front());
    ASSERT_NE(pCageNode, nullptr);
    EXPECT_TRUE(pCageNode->HasValidPosition());
    EXPECT_EQ(pCageNode->GetSubdivisionLevel(), 1);
    // The tree's cage holds the trunk, the cage node its limbs.
    const auto* pTreeCage = dynamic_cast<const CCageNode*>(model.GetStartNode()->GetCage());
    ASSERT_NE(pTreeCage, nullptr);
    ASSERT_EQ(m_pTrunks->GetNodes().size(), 1u);
    // There is one record for each cage quad, which is why record counts and cage sizes can be
    // compared.
    const std::size_t uiTrunkQuads = m_pTrunks->GetNodes().front()->GetCageRecords()->size();
    EXPECT_EQ(std::size_t(pTreeCage->GetCageSize()), uiTrunkQuads);
    std::size_t uiLimbQuads = 0;
    std::size_t uiRefinedLimbQuads = 0;
    int nLimbs = 0;
    for (const CBranchNode* pLimb : Branches(pLimbs))
    {
        if (!pLimb->HasValidPosition())
            continue;
        ++nLimbs;
        EXPECT_EQ(pLimb->FindOwningCage(), pCageNode);
        uiLimbQuads += pLimb->GetCageRecords()->size();
        // The expected count is worked out from the cage records at level 1, apart from what the
        // cage itself produced.
        uiRefinedLimbQuads += SubdivisionRefinedQuads(*pLimb->GetCageRecords(), 1);
    }
    ASSERT_GT(nLimbs, 0);
    EXPECT_EQ(std::size_t(pCageNode->GetCageSize()), uiLimbQuads);

    // Each cage refines at its own level: the trunk twice, the limbs once.
    CRecordingExportSink sink;
    model.PrepareForExport(sink);
    // Slot 1 takes the quads of the cage's limbs, slot 0 those of all other subdivision batches,
    // here the trunk. As the levels are 2 and 1, a cage that used the other's level would give a
    // wrong count.
    std::size_t auExported[2] = {0, 0};
    for (const SGeometryBatch& batch : sink.m_aBatches)
    {
        if (batch.m_pMesh != nullptr && batch.m_eGeometryType == SGeometryBatch::SubDivBranches)
            auExported[batch.m_pGenerator == pLimbs ? 1 : 0] += batch.m_pMesh->m_uiNumQuadIndices / 4;
    }
    EXPECT_EQ(auExported[0], SubdivisionRefinedQuads(*m_pTrunks->GetNodes().front()->GetCageRecords(), 2));
    EXPECT_EQ(auExported[1], uiRefinedLimbQuads);
    const SExportedSurface surface = ExportSurface(model);
    EXPECT_EQ(surface.m_nBatches, 1 + nLimbs);
    EXPECT_EQ(surface.m_nBadNormals, 0);
    // These limbs have no trunk in their cage to join, so three placed limbs give 1 + 3 = 4 open
    // loops.
    int nOverused = 0;
    // The trunk's base and each limb's base stay open.
    EXPECT_EQ(CountOpenLoops(surface.m_auQuads, nOverused), 1 + nLimbs);
    EXPECT_EQ(nOverused, 0);

    // Without a drag no compute is degraded, so the level is the one the property holds.
    EXPECT_FALSE(model.IsDegradedCompute());
    pLevel->SetInt(2);
    ASSERT_TRUE(model.ComputeHeadless(0));
    EXPECT_FALSE(model.IsDegradedCompute());
    ASSERT_EQ(pCage->GetNodes().size(), 1u);
    // The node is fetched again after the compute, so the test does not depend on pCageNode
    // outliving it.
    const auto* pRecomputed = dynamic_cast<const CCageNode*>(pCage->GetNodes().front());
    ASSERT_NE(pRecomputed, nullptr);
    EXPECT_EQ(pRecomputed->GetSubdivisionLevel(), 2);
    // Counted from the cage's own refined output. The earlier figure was for level 1, so level 2
    // must give four times as many: 60 quads become 240.
    std::size_t uiLimbOutput = 0;
    for (const SSubdivisionParticipant& participant : pRecomputed->GetRefinedParticipants())
        for (const std::vector<std::uint32_t>& auQuads : participant.m_aQuadIndices)
            uiLimbOutput += auQuads.size() / 4;
    EXPECT_EQ(uiLimbOutput, 4 * uiRefinedLimbQuads);
}

// Drags never degrade a compute, whatever the degradation switches say; holding the space bar
// while dragging shows the cage bare, and it refines again once the drag is over.
TEST_F(CTreeModelSubdivisionTest, DragsWithTheSpaceBarShowTheBareCageAndRefineAfter)
{
    ASSERT_NO_FATAL_FAILURE(UseSkinType(knSubdivisionRectangular, 1));
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Generation:Absolute:Number", 2.0f));
    ASSERT_TRUE(RecomputeBoth());
    CTreeModel& model = m_document.GetModel();
    const auto* pCage = dynamic_cast<const CCageNode*>(model.GetStartNode()->GetCage());
    ASSERT_NE(pCage, nullptr);
    // Reads the cage's present output on every call, so the same lambda serves before, during and
    // after a drag.
    const auto outputQuads = [pCage] {
        std::size_t uiQuads = 0;
        for (const SSubdivisionParticipant& participant : pCage->GetRefinedParticipants())
            for (const std::vector<std::uint32_t>& auQuads : participant.m_aQuadIndices)
                uiQuads += auQuads.size() / 4;
        return uiQuads;
    };
    const std::size_t uiRefined = outputQuads();
    const std::size_t uiBare = std::size_t(pCage->GetCageSize());
    ASSERT_GT(uiBare, 0u);
    // Keeps the bare and refined counts far enough apart to tell which one is shown: 100 cage
    // quads must refine to more than 200.
    ASSERT_GT(uiRefined, 2 * uiBare) << "level 1 makes three or four quads of each";
    ZelProperty* pLowDetail = model.GetTreeGenerator()->FindProperty(u"Interactive Degradation:Low detail navigation");
    ASSERT_NE(pLowDetail, nullptr);

    struct SCase
    {
        const char* m_szName;
        bool m_bLowDetail;
        bool m_bDragging; // a value control or the view, as the main window reports it
        const char* m_szKeys;
        bool m_bDegraded;
        // Whether the drag must show exactly the cage's own quads instead of the refined ones.
        bool m_bBare;
    };
    const SCase aCases[] = {
        {"low-detail navigation while dragging", true, true, "", false, false},
        {"space bar held while dragging", false, true, " ", false, true},
        {"a plain drag", false, true, "", false, false},
    };
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        // The switch reaches the model through the tree node with the next compute.
        if (pLowDetail->GetBool() != test.m_bLowDetail)
        {
            pLowDetail->SetBool(test.m_bLowDetail);
            ASSERT_TRUE(model.ComputeHeadless(0));
        }
        // Each row has to begin from the refined surface, or the count during the drag would prove
        // nothing.
        ASSERT_EQ(outputQuads(), uiRefined);

        // A drag changes the trunks: the update step computes them and the cage as the drag shows it.
        m_app.m_input.m_bLeft = true;
        m_app.m_bInteracting = test.m_bDragging;
        m_app.m_strKeys = test.m_szKeys;
        // Only the trunk is marked; the limbs get no request of their own.
        m_pTrunks->MarkPropertiesChanged(false);
        m_pTrunks->RequestCompute();
        model.SetNeedsCompute();
        model.ContinueCompute(nullptr);
        EXPECT_EQ(model.IsDegradedCompute(), test.m_bDegraded);
        EXPECT_EQ(outputQuads(), test.m_bBare ? uiBare : uiRefined);

        // The drag ends: the next update step refines the cage again, with nothing else changed.
        m_app.m_input.m_bLeft = false;
        m_app.m_bInteracting = false;
        m_app.m_strKeys.clear();
        // No generator is marked here, so after the space bar row the refinement has to come from
        // the cage having been held back.
        model.ContinueCompute(nullptr);
        EXPECT_FALSE(model.IsDegradedCompute());
        EXPECT_FALSE(model.IsCageHeldBack());
        EXPECT_EQ(outputQuads(), uiRefined);
    }
}
