#include "nodes/subdiv/CSubDivNode.h"

#include "framework/CSplineProperty.h"
#include "framework/GeometryQueries.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/SGenerationMessageQueue.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/CControlPoint.h"
#include "nodes/MatrixProduct.h"
#include "nodes/SHandDrawnRecord.h"
#include "nodes/SpineWalkSteps.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/RecordingExportSink.h"
#include "tests/support/SampleTree.h"
#include "tests/support/ThreadCountRuns.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
// The stored legacy model: a cage generator carrying one subdivision limb with two twigs cut into it.
struct SSubDivFixtureTree
{
    explicit SSubDivFixtureTree(const QString& strPath = QStringLiteral(AV_TEST_DATA_DIR "/nodes/subdiv_limbs.avp"))
    {
        app.SetDocument(&document);
        bLoaded = document.LoadModel(strPath, false);
        for (CGenerator* pGenerator : document.GetModel().GetGenerators())
        {
            for (CNode* pNode : pGenerator->GetNodes())
            {
                if (auto* pLimb = dynamic_cast<CSubDivNode*>(pNode))
                    (pGenerator->GetName() == QStringLiteral("Limb") ? apLimbs : apTwigs).push_back(pLimb);
            }
            if (pGenerator->GetName() == QStringLiteral("Twig"))
                pTwigs = pGenerator;
            if (pGenerator->GetName() == QStringLiteral("Cage"))
                pCage = pGenerator;
        }
    }
    bool Compute() { return document.GetModel().ComputeHeadless(0); }
    // Every refined vertex position of every limb, in node order.
    std::vector<float> SurfaceWords() const
    {
        std::vector<float> afWords;
        for (const auto* apList : {&apLimbs, &apTwigs})
            for (const CSubDivNode* pLimb : *apList)
                for (const SSkinMesh* pSkin : {&pLimb->GetBranchSkin(), &pLimb->GetCapSkin()})
                    for (std::uint32_t v = 0; v < pSkin->m_uiNumVertices; ++v)
                        for (int k = 0; k < 3; ++k)
                            afWords.push_back(pSkin->m_pVertices[v].m_vecPosition[k]);
        return afWords;
    }

    CSampleTreeApp app;
    CTreeDocument document;
    bool bLoaded = false;
    std::vector<CSubDivNode*> apLimbs;
    std::vector<CSubDivNode*> apTwigs;
    CGenerator* pTwigs = nullptr;
    CGenerator* pCage = nullptr;
};

int SubDivDisabledQuads(const CSubDivNode& limb)
{
    const std::vector<SCageFace>& aQuads = *limb.GetCageRecords();
    return int(std::count_if(aQuads.begin(), aQuads.end(), [](const SCageFace& q) { return q.m_ucFlagA == 0; }));
}
} // namespace

TEST(CSubDivNodeTree, LegacyFixtureLoadsComputesExportsAndRoundTrips)
{
    SSubDivFixtureTree tree;
    ASSERT_TRUE(tree.bLoaded);
    ASSERT_TRUE(tree.Compute());
    ASSERT_EQ(tree.apLimbs.size(), 1u);
    ASSERT_EQ(tree.apTwigs.size(), 2u);
    const CSubDivNode& limb = *tree.apLimbs.front();
    ASSERT_TRUE(limb.HasValidPosition());
    // The limbs compute before the generator loop, and the tree's box holds them all.
    SBox boxTree;
    tree.document.GetModel().GetBoundingBox(boxTree);
    ASSERT_TRUE(boxTree.IsValid());
    for (const CSubDivNode* pLimb : {tree.apLimbs.front(), tree.apTwigs.front(), tree.apTwigs.back()})
    {
        SBox boxLimb;
        pLimb->GetBoundingBox(boxLimb);
        ASSERT_TRUE(boxLimb.IsValid());
        SBox boxBoth = boxTree;
        boxBoth.AddBox(boxLimb);
        EXPECT_EQ(boxBoth, boxTree);
    }
    // Six segments of eight vertices, each row closing its seam one tile on.
    const std::size_t R = limb.GetRings().size();
    ASSERT_EQ(R, 7u);
    ASSERT_EQ(limb.GetRingVertices().size() % 8u, 0u);
    EXPECT_EQ(limb.GetLastRowFirstQuad(), 5 * 8);
    const SCageFace& seamQuad = (*limb.GetCageRecords())[7];
    EXPECT_FLOAT_EQ(seamQuad.m_aCorners[3].m_afTexCoords[0] - limb.GetRingVertices()[0].m_afTexCoords[0],
                    limb.GetUTiles());
    EXPECT_EQ(limb.GetFlares().size(), 3u);
    EXPECT_FALSE(limb.HasFaultyQuads());
    // The cage refined once: four faces per control quad of each channel, the surface written back.
    EXPECT_GT(limb.GetBranchSkin().m_uiNumVertices, 0u);
    EXPECT_GT(limb.GetCapSkin().m_uiNumVertices, 0u);
    EXPECT_EQ(limb.GetBranchSkin().m_uiNumIndices % 6u, 0u);

    // Each twig cut its hole into the limb's body quads and took the hole's rim as its first ring.
    int nHoles = 0;
    for (const CSubDivNode* pTwig : tree.apTwigs)
    {
        ASSERT_TRUE(pTwig->HasValidPosition()) << "a twig failed to join its parent";
        EXPECT_FALSE(pTwig->HasFailedAttachment());
        EXPECT_GE(pTwig->GetIntersectionRing().size(), 4u);
        EXPECT_EQ(pTwig->GetRingVertices().size(),
                  pTwig->GetRings().size() * pTwig->GetIntersectionRing().size() + pTwig->GetIntersectionRing().size());
        for (std::int32_t q : pTwig->GetCoveredParentQuads())
            EXPECT_EQ((*limb.GetCageRecords())[std::size_t(q)].m_ucFlagA, 0);
        nHoles += int(pTwig->GetCoveredParentQuads().size());
        EXPECT_GT(pTwig->GetBranchSkin().m_uiNumVertices, 0u);
    }
    EXPECT_EQ(SubDivDisabledQuads(limb), nHoles);
    int nDeprecated = 0;
    for (const SGenerationMessageEntry& entry : tree.pTwigs->GetMessageQueue()->m_merged.m_aEntries)
        nDeprecated += entry.m_nMessage == 105 ? 1 : 0;
    EXPECT_GT(nDeprecated, 0);
    // The band and the parent's hole weld into one manifold cage: no check failed.
    ASSERT_NE(tree.pCage, nullptr);
    for (const SGenerationMessageEntry& entry : tree.pCage->GetMessageQueue()->m_merged.m_aEntries)
        EXPECT_FALSE(entry.m_nMessage >= 88 && entry.m_nMessage <= 93) << entry.m_nMessage;

    // Export: a subdivided branch and a cap batch per limb, with the limb's bones.
    CRecordingExportSink sink;
    tree.document.GetModel().PrepareForExport(sink);
    int nBranches = 0;
    int nCaps = 0;
    for (const SGeometryBatch& batch : sink.m_aBatches)
    {
        if (dynamic_cast<CSubDivNode*>(batch.m_pNode) == nullptr)
            continue;
        ASSERT_NE(batch.m_pMesh, nullptr);
        EXPECT_GT(batch.m_pMesh->m_uiNumIndices, 0u);
        nBranches += batch.m_eGeometryType == SGeometryBatch::SubDivBranches ? 1 : 0;
        nCaps += batch.m_eGeometryType == SGeometryBatch::Caps ? 1 : 0;
    }
    EXPECT_EQ(nBranches, 3);
    EXPECT_EQ(nCaps, 3);

    // Saved and read back, the same surface comes out; and on one thread as on eight.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strPath = dir.filePath(QStringLiteral("subdiv.avp"));
    ASSERT_TRUE(tree.document.SaveModel(strPath, nullptr));
    const std::vector<float> afFirst = tree.SurfaceWords();
    auto [afOne, afEight] = BuildOnOneAndEightThreads([&]() {
        SSubDivFixtureTree again(strPath);
        EXPECT_TRUE(again.bLoaded);
        EXPECT_TRUE(again.Compute());
        return again.SurfaceWords();
    });
    EXPECT_EQ(afOne, afFirst);
    EXPECT_EQ(afEight, afFirst);
}

TEST(CSubDivNodeTree, AChildsEarlierHoleComesBackAndRaysMissBehindTheirStart)
{
    SSubDivFixtureTree tree;
    ASSERT_TRUE(tree.bLoaded);
    ASSERT_TRUE(tree.Compute());
    ASSERT_FALSE(tree.apLimbs.empty());
    CSubDivNode& limb = *tree.apLimbs.front();
    const int nBefore = SubDivDisabledQuads(limb);
    // Halfway between two rings and two ring vertices: inside one quad, far from its edges.
    const SSpinePoint& ring = limb.GetRings()[3];
    const SSpinePoint& next = limb.GetRings()[4];
    SMatrix3x3 frame = ring.m_mFrame;
    frame.RotateZ(22.5f);
    const SVector3 vecAxis = (ring.m_vecPosition + next.m_vecPosition) * 0.5f;

    // Out of the limb's axis: a hole of its own, cut again in place of the first.
    SVector3 vecStart = vecAxis;
    float fRoll = 0.0f;
    float fTiles = 0.0f;
    std::vector<SCageVertex> aRing;
    std::vector<std::int32_t> aHole;
    ASSERT_EQ(limb.AttachSubdivisionChild(vecStart, fRoll, fTiles, frame, 0.5f, 0.0f, 0.0f, aRing, aHole, false), 0);
    ASSERT_FALSE(aHole.empty());
    EXPECT_EQ(aRing.size(), 4u);
    EXPECT_FLOAT_EQ(fTiles, limb.GetUTiles());
    // On the flat quad, inside the ring's circle.
    EXPECT_NEAR((vecStart - vecAxis).Length(), ring.m_fRadius * std::cos(0.3926991f), 0.1f * ring.m_fRadius);
    EXPECT_EQ(SubDivDisabledQuads(limb), nBefore + int(aHole.size()));
    SVector3 vecAgain = vecAxis;
    ASSERT_EQ(limb.AttachSubdivisionChild(vecAgain, fRoll, fTiles, frame, 0.5f, 0.0f, 0.0f, aRing, aHole, false), 0);
    EXPECT_EQ(SubDivDisabledQuads(limb), nBefore + int(aHole.size()));

    // From outside the limb, facing away: the wall behind the start is no hit.
    limb.ReleaseSubdivisionChild(aHole);
    EXPECT_EQ(SubDivDisabledQuads(limb), nBefore);
    aHole.clear();
    SVector3 vecOutside = vecAxis + frame.GetRow(1) * (3.0f * ring.m_fRadius);
    EXPECT_EQ(limb.AttachSubdivisionChild(vecOutside, fRoll, fTiles, frame, 0.5f, 0.0f, 0.0f, aRing, aHole, false), 1);
    EXPECT_TRUE(aHole.empty());
    EXPECT_EQ(SubDivDisabledQuads(limb), nBefore);
}

TEST(CSubDivNodeTree, ADrawnLimbFollowsItsStrokeAndStaysInTheCage)
{
    SSubDivFixtureTree tree;
    ASSERT_TRUE(tree.bLoaded);
    ASSERT_TRUE(tree.Compute());
    ASSERT_FALSE(tree.apLimbs.empty());
    CSubDivNode& limb = *tree.apLimbs.front();
    SetTestGeneratorNumber(limb.GetGenerator(), u"Spine:Perturbance:Enabled", 0.0f);
    // A stroke that leans over: up, then out along +X.
    const SVector3 vecStart = limb.GetStartPosition();
    std::vector<SVector3> aStroke;
    for (int i = 0; i <= 20; ++i)
    {
        const float a = float(i) / 20.0f * 1.5707964f;
        aStroke.push_back(vecStart + SVector3(30.0f * (1.0f - std::cos(a)), 0.0f, 30.0f * std::sin(a)));
    }
    limb.SetHandDrawn(true, vecStart, SMatrix3x3(), 0.75f, true);
    limb.SetHandDrawnPoints(aStroke, 0.75f, 0);
    ASSERT_NE(limb.GetHandDrawnRecord(), nullptr);
    ASSERT_TRUE(tree.Compute());

    ASSERT_TRUE(limb.HasValidPosition());
    const std::vector<SSpinePoint>& aSpine = limb.GetSpine();
    ASSERT_GE(aSpine.size(), 2u);
    // The stroke as the limb reads its control points: in its own start frame, turned by its start angle.
    const SHandDrawnRecord& record = *limb.GetHandDrawnRecord();
    const SMatrix3x3 matMap = Multiply(record.m_matStartInverse, Multiply(limb.GetStartRotation(), limb.GetStartFrame()));
    std::vector<SVector3> aExpected;
    for (const SVector3& p : aStroke)
        aExpected.push_back(matMap.Transform(p - record.m_vecStartPos) + vecStart);
    // A quarter circle of radius 30, within the fit's tolerance.
    EXPECT_NEAR(limb.GetLength(), 30.0f * 1.5707964f, 3.0f);
    for (const SSpinePoint& point : aSpine)
    {
        float fNearest = 1e30f;
        for (std::size_t i = 0; i + 1 < aExpected.size(); ++i)
        {
            SVector3 Q;
            fNearest = std::min(fNearest, DistancePointToSegment(point.m_vecPosition, aExpected[i], aExpected[i + 1], Q));
        }
        EXPECT_LT(fNearest, 1.0f);
    }
    EXPECT_LT((aSpine.back().m_vecPosition - aExpected.back()).Length(), 1.5f);
    // Frames follow the path and the cage still smooths the limb.
    const std::size_t h = aSpine.size() / 2;
    EXPECT_GT(aSpine[h].m_mFrame.GetRow(2).Dot((aSpine[h + 1].m_vecPosition - aSpine[h].m_vecPosition).Normalized()),
              0.99f);
    EXPECT_GT(limb.GetBranchSkin().m_uiNumVertices, 0u);

    // Editing the limb lists its drawn chain as linked "cp.%d" objects where the walk read them.
    limb.PrepareForEditing(-1);
    ASSERT_NE(limb.GetHandDrawnCurve(), nullptr);
    const std::vector<CControlPoint*> apPoints = limb.GetHandDrawnCurve()->m_apControlPoints;
    ASSERT_EQ(apPoints.size(), record.m_vTransformedControlPoints.size());
    ASSERT_GE(apPoints.size(), 4u);
    ASSERT_EQ(apPoints.size() % 3, 1u);
    EXPECT_EQ(tree.document.GetModel().GetControlPoints(), apPoints);
    const std::int32_t anSubDivKinds[] = {CControlPoint::knControlPoint, CControlPoint::knOutHandle,
                                          CControlPoint::knInHandle};
    for (std::size_t i = 0; i < apPoints.size(); ++i)
    {
        EXPECT_EQ(apPoints[i]->GetName(), QString::asprintf("cp.%d", int(i)));
        EXPECT_EQ(apPoints[i]->GetKind(), anSubDivKinds[i % 3]);
        EXPECT_EQ(apPoints[i]->GetNode(), &limb);
    }
    EXPECT_EQ(apPoints[0]->GetOutHandle(), apPoints[1]);
    EXPECT_EQ(apPoints[0]->GetNext(), apPoints[3]);
    EXPECT_EQ(apPoints[2]->GetOwner(), apPoints[3]);
    EXPECT_EQ(apPoints[3]->GetPrevious(), apPoints[0]);
    EXPECT_LT((apPoints.back()->GetPosition() - aSpine.back().m_vecPosition).Length(), 0.05f);

    // Dragging an anchor bends the limb along the dragged chain; the next compute moves the same objects.
    const std::vector<SSpinePoint> aBefore = limb.GetSpine();
    const SVector3 vecMoved = apPoints[3]->GetPosition() + SVector3(0.0f, 4.0f, 0.0f);
    // A drag arrives as a run of moves.
    apPoints[3]->MoveTo((apPoints[3]->GetPosition() + vecMoved) * 0.5f);
    apPoints[3]->MoveTo(vecMoved);
    ASSERT_TRUE(tree.Compute());
    ASSERT_TRUE(limb.HasValidPosition());
    EXPECT_EQ(limb.GetHandDrawnCurve()->m_apControlPoints, apPoints);
    EXPECT_LT((apPoints[3]->GetPosition() - vecMoved).Length(), 1e-3f);
    std::vector<SVector3> aChain;
    for (int i = 0; i <= 200; ++i)
        aChain.push_back(DrawnChainPoint(limb.GetHandDrawnCurve()->m_vecSampledPoints, float(i) / 200.0f));
    float fMoved = 0.0f;
    for (std::size_t j = 0; j < limb.GetSpine().size(); ++j)
    {
        const SVector3& p = limb.GetSpine()[j].m_vecPosition;
        float fNearest = 1e30f;
        for (std::size_t i = 0; i + 1 < aChain.size(); ++i)
        {
            SVector3 Q;
            fNearest = std::min(fNearest, DistancePointToSegment(p, aChain[i], aChain[i + 1], Q));
        }
        EXPECT_LT(fNearest, 1.0f);
        if (j < aBefore.size())
            fMoved = std::max(fMoved, (p - aBefore[j].m_vecPosition).Length());
    }
    EXPECT_GT(fMoved, 1.0f);

    // Leaving hand-drawn mode takes the objects off the model's list.
    limb.ClearHandDrawn();
    EXPECT_EQ(limb.GetHandDrawnCurve(), nullptr);
    EXPECT_TRUE(tree.document.GetModel().GetControlPoints().empty());

    // Drawing it again without keeping its forces switches them off.
    ZelProperty* pAllowForces = limb.FindProperty(u"Forces:Allow forces");
    ASSERT_NE(pAllowForces, nullptr);
    EXPECT_TRUE(pAllowForces->GetBool());
    limb.SetHandDrawn(true, vecStart, SMatrix3x3(), 0.75f, false);
    EXPECT_FALSE(pAllowForces->GetBool());
}

// The subdivision generator's "Hand Drawn:Toggle hand drawn", pressed as the property bar presses
// it, turns every twig hand-drawn; a limb's own edit converts that limb alone.
TEST(CSubDivNodeTree, TheToggleButtonMakesTwigsHandDrawn)
{
    SSubDivFixtureTree tree;
    ASSERT_TRUE(tree.bLoaded);
    ASSERT_TRUE(tree.Compute());
    ASSERT_NE(tree.pTwigs, nullptr);
    ZelProperty* pButton = tree.pTwigs->FindProperty(u"Hand Drawn:Toggle hand drawn");
    ASSERT_NE(pButton, nullptr);
    ASSERT_TRUE(tree.pTwigs->IsActionProperty(pButton));
    ASSERT_FALSE(tree.pTwigs->IsHandDrawn());
    tree.pTwigs->OnPropertyAction(pButton);
    EXPECT_TRUE(tree.pTwigs->IsHandDrawn());
    for (const CSubDivNode* pTwig : tree.apTwigs)
        EXPECT_NE(pTwig->GetHandDrawnRecord(), nullptr);
    ASSERT_TRUE(tree.Compute());
    for (const CSubDivNode* pTwig : tree.apTwigs)
        EXPECT_TRUE(pTwig->HasValidPosition());
    // The limb's own edit of the toggle acts on the limb alone.
    CSubDivNode* pLimb = tree.apLimbs.front();
    // Clicks edit nodes rather than their generators; a selected node has its own edits.
    tree.app.m_nManipulatorMode = 1;
    pLimb->SetSelected(true);
    ZelProperty* pOwn = pLimb->GetOwnEditProperty(CSubDivNode::R_HAND_DRAWN_TOGGLE_HAND_DRAWN);
    ASSERT_NE(pOwn, nullptr);
    ASSERT_TRUE(pLimb->IsActionProperty(pOwn));
    pLimb->OnPropertyAction(pOwn);
    EXPECT_NE(pLimb->GetHandDrawnRecord(), nullptr);
    EXPECT_FALSE(tree.apLimbs.front()->GetGenerator()->IsHandDrawn());
}

// Proportional children measure a limb against the length its generator nominally gives limbs, so
// a limb as long as its "Spine:Length" carries the Number of children whatever that length is.
TEST(CSubDivNodeTree, ProportionalChildrenMeasureALimbAgainstItsNominalLength)
{
    struct SCase
    {
        const char* m_szName;
        float m_fLength;
    };
    const SCase aCases[] = {{"short limbs", 8.0f}, {"long limbs", 30.0f}};
    std::vector<std::size_t> anCounts;
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        SSubDivFixtureTree tree;
        ASSERT_TRUE(tree.bLoaded);
        ASSERT_FALSE(tree.apLimbs.empty());
        CGenerator* pLimbs = tree.apLimbs.front()->GetGenerator();
        ASSERT_NE(pLimbs, nullptr);
        pLimbs->FindProperty(u"Spine:Length style")->SetInt(0);
        auto* pLength = dynamic_cast<CSplineProperty*>(pLimbs->FindProperty(u"Spine:Length"));
        ASSERT_NE(pLength, nullptr);
        pLength->SetValue(test.m_fLength);
        pLength->SetVariance(0.0f);
        CGenerator* pLeaves = AddTestGenerator(tree.document.GetModel(),
                                               SGeneratorSetup(QStringLiteral("Leaf Mesh"), pLimbs, 1, 70));
        ASSERT_NE(pLeaves, nullptr);
        auto* pNumber = dynamic_cast<CSplineProperty*>(pLeaves->FindProperty(u"Generation:Proportional:Number"));
        ASSERT_NE(pNumber, nullptr);
        pNumber->SetValue(4.0f);
        pNumber->SetVariance(0.0f);
        ASSERT_TRUE(tree.Compute());

        const CNode* pTemplate = pLimbs->GetTemplateNode();
        const float fNominal = pTemplate->GetParentLengthFactor(pLimbs, pLimbs->GetRecordProperties());
        EXPECT_FLOAT_EQ(fNominal, test.m_fLength);
        const CSubDivNode* pLimb = tree.apLimbs.front();
        ASSERT_TRUE(pLimb->HasValidPosition());
        // The limb grows about as long as it is nominally given.
        EXPECT_NEAR(pLimb->GetLength() / fNominal, 1.0f, 0.1f);
        EXPECT_GE(pLeaves->GetNodes().size(), 4u);
        EXPECT_LE(pLeaves->GetNodes().size(), 6u);
        anCounts.push_back(pLeaves->GetNodes().size());

        // In the relative style the nominal length is a share of the one parent generator's.
        pLimbs->FindProperty(u"Spine:Length style")->SetInt(1);
        auto* pShare = dynamic_cast<CSplineProperty*>(pLimbs->FindProperty(u"Spine:Length %"));
        ASSERT_NE(pShare, nullptr);
        pShare->SetValue(0.25f);
        CGenerator* pParent = tree.document.GetModel().GetParentGenerator(pLimbs);
        ASSERT_NE(pParent, nullptr);
        const float fParent =
            pParent->GetTemplateNode()->GetParentLengthFactor(pParent, pParent->GetRecordProperties());
        EXPECT_FLOAT_EQ(pTemplate->GetParentLengthFactor(pLimbs, pLimbs->GetRecordProperties()), 0.25f * fParent);
    }
    EXPECT_EQ(anCounts.front(), anCounts.back());
}

namespace
{
// The limb's bone count and bone start points, with its generator's bones in the given style.
struct SSubDivBones
{
    int m_nCount = 0;
    int m_nExpected = -1;
    bool m_bWhole = true;
    std::vector<float> m_afStarts;
    bool operator==(const SSubDivBones&) const = default;
};

SSubDivBones SubDivBonesOf(SSubDivFixtureTree& tree, int nStyle, float fBones)
{
    SSubDivBones result;
    if (tree.apLimbs.empty())
        return result;
    CGenerator* pLimbs = tree.apLimbs.front()->GetGenerator();
    pLimbs->FindProperty(u"Physics:Bone style")->SetInt(nStyle);
    auto* pBones = dynamic_cast<CSplineProperty*>(pLimbs->FindProperty(u"Physics:Bones"));
    if (pBones == nullptr)
        return result;
    pBones->SetValue(fBones);
    pBones->SetVariance(0.0f);
    EXPECT_TRUE(tree.Compute());
    const CSubDivNode& limb = *tree.apLimbs.front();
    result.m_bWhole = pBones->HasOption(CSplineProperty::kWholeNumber);
    result.m_nCount = int(limb.GetBones().size());
    const float fScalar = limb.GetSizeScalar();
    const float L = fScalar != 0.0f ? limb.GetLength() / fScalar : 0.0f;
    result.m_nExpected = nStyle == 1 ? int(fBones * L * 0.04f + 0.5f) : int(fBones + 0.5f);
    for (const SBoneRecord& bone : limb.GetBones())
        result.m_afStarts.insert(result.m_afStarts.end(), {bone.m_vecStart.x, bone.m_vecStart.y, bone.m_vecStart.z});
    return result;
}
} // namespace

// "Physics:Bones" counts whole bones in the absolute style and bones per 25 units, fractional, in
// the relative one; the form follows the style on the generator, on a node's own edits and in a
// document read back.
TEST(CSubDivNodeTree, TheBoneCountFollowsTheBoneStyle)
{
    struct SCase
    {
        const char* m_szName;
        int m_nStyle;
        float m_fBones;
        bool m_bWhole;
    };
    const SCase aCases[] = {{"absolute", 0, 2.6f, true}, {"relative", 1, 3.3f, false}, {"absolute again", 0, 1.0f, true}};
    SSubDivFixtureTree tree;
    ASSERT_TRUE(tree.bLoaded);
    ASSERT_FALSE(tree.apLimbs.empty());
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        const SSubDivBones bones = SubDivBonesOf(tree, c.m_nStyle, c.m_fBones);
        EXPECT_EQ(bones.m_bWhole, c.m_bWhole);
        EXPECT_GT(bones.m_nCount, 0);
        EXPECT_EQ(bones.m_nCount, bones.m_nExpected);
    }
    auto [one, eight] = BuildOnOneAndEightThreads([]() {
        SSubDivFixtureTree again;
        return SubDivBonesOf(again, 1, 3.3f);
    });
    EXPECT_EQ(one, eight);
    // 3.3 bones per 25 units: one more bone than a count rounded to 3 gives.
    EXPECT_EQ(one.m_nCount, 5);

    // Read back, a relative count keeps its fraction and its bones.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strPath = dir.filePath(QStringLiteral("bones.avp"));
    const SSubDivBones saved = SubDivBonesOf(tree, 1, 3.3f);
    ASSERT_TRUE(tree.document.SaveModel(strPath, nullptr));
    SSubDivFixtureTree loaded(strPath);
    ASSERT_TRUE(loaded.bLoaded);
    ASSERT_TRUE(loaded.Compute());
    auto* pLoadedBones =
        dynamic_cast<CSplineProperty*>(loaded.apLimbs.front()->GetGenerator()->FindProperty(u"Physics:Bones"));
    ASSERT_NE(pLoadedBones, nullptr);
    EXPECT_FALSE(pLoadedBones->HasOption(CSplineProperty::kWholeNumber));
    EXPECT_FLOAT_EQ(pLoadedBones->GetBaseValue(), 3.3f);
    EXPECT_EQ(int(loaded.apLimbs.front()->GetBones().size()), saved.m_nCount);

    // A node's own bone style sets the form of its own bone count; its choices list "Generated" first.
    CSubDivNode* pLimb = loaded.apLimbs.front();
    loaded.app.m_nManipulatorMode = 1;
    pLimb->SetSelected(true);
    auto* pOwnBones = dynamic_cast<CSplineProperty*>(pLimb->GetOwnEditProperty(CSubDivNode::R_PHYSICS_BONES));
    ASSERT_NE(pOwnBones, nullptr);
    pLimb->GetOwnEditProperty(CSubDivNode::R_PHYSICS_BONE_STYLE)->SetInt(1);
    pLimb->Refresh();
    EXPECT_TRUE(pOwnBones->HasOption(CSplineProperty::kWholeNumber));
    pLimb->GetOwnEditProperty(CSubDivNode::R_PHYSICS_BONE_STYLE)->SetInt(2);
    pLimb->Refresh();
    EXPECT_FALSE(pOwnBones->HasOption(CSplineProperty::kWholeNumber));
    pLimb->SetSelected(false);
}

// The tree window's "Set automatic wind weights" and the wind object's "Reset wind weights".
TEST(CSubDivNodeTree, AutomaticWindWeightsAndTheirReload)
{
    SSubDivFixtureTree tree;
    ASSERT_TRUE(tree.bLoaded);
    ASSERT_TRUE(tree.Compute());
    ASSERT_NE(tree.pTwigs, nullptr);
    auto* pWeight = dynamic_cast<CSplineProperty*>(tree.pTwigs->FindProperty(u"Wind:Weight"));
    auto* pRotation = dynamic_cast<CSplineProperty*>(tree.pTwigs->FindProperty(u"Wind:Rotation"));
    auto* pLength = dynamic_cast<CSplineProperty*>(tree.pTwigs->FindProperty(u"Spine:Length"));
    ASSERT_TRUE(pWeight != nullptr && pRotation != nullptr && pLength != nullptr);
    pWeight->SetValue(3.0f);
    pWeight->SetVariance(0.5f);
    pRotation->SetValue(2.0f);
    pRotation->SetVariance(0.0f);
    pLength->EnsureParentCurve();
    pLength->GetParentCurves().front().SetPreset(9);
    ASSERT_TRUE(tree.Compute());
    CSubDivNode* pTwig = tree.apTwigs.front();
    tree.app.m_nManipulatorMode = 1;
    pTwig->SetSelected(true);
    auto* pOwnWeight = dynamic_cast<CSplineProperty*>(pTwig->GetOwnEditProperty(CSubDivNode::R_WIND_WEIGHT));
    ASSERT_NE(pOwnWeight, nullptr);
    pOwnWeight->SetValue(0.25f);
    pTwig->Refresh();
    ASSERT_TRUE(pTwig->IsParameterOverridden(CSubDivNode::R_WIND_WEIGHT));

    for (int nRun = 0; nRun < 2; ++nRun)
    {
        SCOPED_TRACE(nRun);
        std::array<float, 4> afLengths{};
        tree.document.GetModel().ApplyWindPreset(0, afLengths);
        EXPECT_FLOAT_EQ(pWeight->GetBaseValue(), 1.0f);
        EXPECT_FLOAT_EQ(pWeight->GetVariance(), 0.0f);
        ASSERT_NE(pWeight->GetProfileCurve(), nullptr);
        EXPECT_NEAR(pWeight->GetProfileCurve()->Evaluate(0.0f), 0.0f, 1e-4f);
        EXPECT_NEAR(pWeight->GetProfileCurve()->Evaluate(1.0f), 1.0f, 1e-4f);
        EXPECT_TRUE(pWeight->GetParentCurves().front() == pLength->GetParentCurves().front());
        EXPECT_FLOAT_EQ(pRotation->GetBaseValue(), 0.0f);
        EXPECT_FLOAT_EQ(pRotation->GetVariance(), 1.0f);
    }
    // Only the node's own edits are dropped: the generator keeps its weights.
    tree.document.GetModel().RefreshWind();
    EXPECT_FALSE(pTwig->IsParameterOverridden(CSubDivNode::R_WIND_WEIGHT));
    EXPECT_FLOAT_EQ(pOwnWeight->GetBaseValue(), 0.0f);
    EXPECT_FLOAT_EQ(pWeight->GetBaseValue(), 1.0f);
    pTwig->SetSelected(false);
    ASSERT_TRUE(tree.Compute());
    EXPECT_TRUE(pTwig->HasValidPosition());
}
