/*
 * Converts a grown twig to hand-drawn mode and checks that its shape, side axis and control points
 * survive the conversion, later edits and new computes. SetUp grows the tree and keeps the first
 * twig; DrawTwig converts that twig and computes again, after which the record holds the control
 * points and the fit holds the curve sampled from them. Changes to the record or the control
 * points reach the arm path with the next compute. Two further tests cover the view query on the
 * trunk and the generator's buttons.
 */
#include "nodes/spine/CSpineNode.h"

#include "nodes/CControlPoint.h"

#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/SHandDrawnRecord.h"
#include "framework/ZelProperty.h"
#include "scene/wind/CFan.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/nodes/spine/SpineFixtureModel.h"

#include <gtest/gtest.h>

#include <vector>

using namespace SpineFixture;

namespace
{
// The tests keep using m_pTwig across several computes, so they rely on the twig node staying the
// same object.
class CSpineHandDrawnTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app.SetActiveDocument(&m_document);
        m_fixture = BuildSpineFixture(Model());
        ASSERT_NE(m_fixture.m_pTwigs, nullptr);
        // The tree is grown before the twigs are looked up, because the tests start from a twig
        // that already has a path.
        Model().ComputeHeadless(0);
        const std::vector<CSpineNode*> apTwigs = SpinesOf(m_fixture.m_pTwigs);
        ASSERT_FALSE(apTwigs.empty());
        m_pTwig = apTwigs.front();
    }
    void TearDown() override { m_app.SetActiveDocument(nullptr); }

    CTreeModel& Model() { return m_document.GetModel(); }
    // Converts the twig the way the tree window's command does, and grows it again.
    void DrawTwig()
    {
        // A fatal assertion leaves only this helper, not the test that called it. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(m_pTwig->GetArmPath(CSpineNode::ARM_MAIN) != nullptr);
        Model().ConvertToHandDrawn(m_pTwig, true, true, false);
        ASSERT_NE(m_pTwig->GetHandDrawnRecord(), nullptr);
        Model().ComputeHeadless(0);
    }

    CDocumentTestApp m_app;
    CTreeDocument m_document;
    SSpineFixture m_fixture;
    CSpineNode* m_pTwig = nullptr;
};
} // namespace

TEST_F(CSpineHandDrawnTest, ADrawnTwigKeepsTheShapeItWasDrawnWith)
{
    // Perturbance is removed before the reference shape is taken, so that the grown and drawn arms
    // can be compared without it.
    SetSpineValue(m_fixture.m_pTwigs, u"Spine:Perturbance", 0.0f);
    Model().ComputeHeadless(0);
    // A copy, not a reference: DrawTwig grows the twig again, and the earlier shape has to outlast
    // that.
    const std::vector<SSpinePoint> aGrown = *m_pTwig->GetArmPath(CSpineNode::ARM_MAIN);
    ASSERT_FALSE(aGrown.empty());
    ASSERT_NO_FATAL_FAILURE(DrawTwig());

    const SHandDrawnFit* pFit = m_pTwig->GetHandDrawnFit();
    ASSERT_NE(pFit, nullptr);
    EXPECT_TRUE(m_pTwig->GetHandDrawnRecord()->m_bBuilt);
    const std::vector<SSpinePoint>& aDrawn = *m_pTwig->GetArmPath(CSpineNode::ARM_MAIN);
    // Arm points and curve samples are compared by index below, so there must be one sample per
    // point.
    ASSERT_EQ(aDrawn.size(), pFit->m_vecSamples.size());
    ASSERT_EQ(aDrawn.size(), 24u);
    EXPECT_FALSE(m_pTwig->IsForked());
    // Without perturbance or forces the arm follows the evenly resampled curve.
    for (std::size_t i = 0; i < aDrawn.size(); ++i)
    {
        // Both sides are measured from their own first point, so the test compares shape and not
        // placement. An arm from (1, 0, 5) to (1, 0, 6) and samples from (0, 0, 0) to (0, 0, 1)
        // both give (0, 0, 1).
        const SVector3 vecArm = aDrawn[i].m_vecPosition - aDrawn[0].m_vecPosition;
        const SVector3 vecCurve = pFit->m_vecSamples[i] - pFit->m_vecSamples[0];
        EXPECT_LT((vecArm - vecCurve).Length(), 1e-2f) << i;
    }
    // The curve was fitted to the grown spine: both end near the same tip.
    EXPECT_LT((aDrawn.back().m_vecPosition - aGrown.back().m_vecPosition).Length(), 0.05f * m_pTwig->GetLength());
    EXPECT_NEAR(m_pTwig->GetLength(), m_pTwig->GetTotalLength(), 1e-4f);
}

TEST_F(CSpineHandDrawnTest, ShortControlListsAreReadAsStraightPolylines)
{
    ASSERT_NO_FATAL_FAILURE(DrawTwig());
    struct SCase
    {
        const char* m_szName;
        std::vector<SVector3> m_aPoints;
    };
    const SCase aCases[] = {
        {"two points", {SVector3(0, 0, 0), SVector3(0, 0, 4)}},
        {"three points", {SVector3(0, 0, 0), SVector3(0, 0, 2), SVector3(0, 1, 4)}},
    };
    // Takes effect with the compute inside the loop.
    SetSpineValue(m_fixture.m_pTwigs, u"Spine:Perturbance", 0.0f);
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        // A control list cut short while it is edited; files never hold one.
        SHandDrawnRecord* pRecord = m_pTwig->GetHandDrawnRecord();
        ASSERT_NE(pRecord, nullptr);
        pRecord->m_vTransformedControlPoints = sCase.m_aPoints;
        // Emptied together with the replaced list, so that no offsets from the drawn curve remain
        // beside the new points.
        pRecord->m_vControlPointOffsets.clear();
        // The record was written directly, so the node has to be told that its growth is out of
        // date before the compute.
        m_pTwig->Invalidate();
        Model().ComputeHeadless(0);
        // Fetched after the compute, so that the fit read here belongs to the new points.
        const SHandDrawnFit* pFit = m_pTwig->GetHandDrawnFit();
        ASSERT_NE(pFit, nullptr);
        const std::vector<SVector3>& aWorld = pFit->m_vecWorldControlPoints;
        ASSERT_EQ(aWorld.size(), sCase.m_aPoints.size());
        // Every resampled point lies on the polyline through the control points (even spacing
        // cuts the corner by a little).
        for (const SVector3& vecSample : pFit->m_vecSamples)
        {
            float fNearest = 1e30f;
            for (std::size_t i = 1; i < aWorld.size(); ++i)
            {
                const SVector3 ab = aWorld[i] - aWorld[i - 1];
                // For the control points (0, 0, 2) and (0, 1, 4), ab is (0, 1, 2) with squared
                // length 5. A sample at (0, 0.5, 3) gives a dot product of 2.5 and u = 0.5, which
                // lands on the sample itself, a distance of 0.
                const float u = std::clamp((vecSample - aWorld[i - 1]).Dot(ab) / ab.LengthSquared(), 0.0f, 1.0f);
                fNearest = std::min(fNearest, (aWorld[i - 1] + ab * u - vecSample).Length());
            }
            EXPECT_LT(fNearest, 0.03f);
        }
        // Samples bunched near the start would also lie on the polyline, so the last one must
        // reach the last control point.
        EXPECT_LT((pFit->m_vecSamples.back() - aWorld.back()).Length(), 1e-3f);
    }
}

// A view hands its up and right axes and its direction, as the display system does for a stroke or
// a click placement: a spine seen from the front answers where on it the point lies.
TEST_F(CSpineHandDrawnTest, ASpineSeenFromAViewAnswersItsSurfaceCoordinates)
{
    const std::vector<CSpineNode*> apTrunks = SpinesOf(m_fixture.m_pTrunk);
    ASSERT_FALSE(apTrunks.empty());
    std::vector<SVector3> aPoints;
    apTrunks.front()->GetSpinePolyline(aPoints);
    // With three points the middle index is 1, an inner point. With two it would be the tip, and
    // the position could not be expected to stay below 1.
    ASSERT_GE(aPoints.size(), 3u);
    const SVector3 vecUp(0.0f, 0.0f, 1.0f);
    const SVector3 vecRight(-1.0f, 0.0f, 0.0f);
    const SVector3 vecDirection(0.0f, -1.0f, 0.0f);
    // Confirms the handedness of the axes: (0, 0, 1) x (-1, 0, 0) = (0, -1, 0), so up cross right
    // gives the view direction.
    ASSERT_LT((vecUp.Cross(vecRight) - vecDirection).Length(), 1e-6f);
    // The outputs start at -1, outside the values expected below, so an output left unwritten
    // fails its check.
    float fPosition = -1.0f;
    float fAngle = -1.0f;
    int nKind = -1;
    EXPECT_TRUE(apTrunks.front()->GetSurfaceCoordinates(aPoints[aPoints.size() / 2], fPosition, fAngle, nKind, vecUp,
                                                        vecRight, vecDirection));
    EXPECT_GT(fPosition, 0.0f);
    EXPECT_LT(fPosition, 1.0f);
    EXPECT_EQ(nKind, int(CSpineNode::ARM_MAIN));
}

TEST_F(CSpineHandDrawnTest, AConvertedTwigKeepsItsSideAxisAndDoesNotRoll)
{
    SetSpineValue(m_fixture.m_pTwigs, u"Spine:Perturbance", 0.0f);
    Model().ComputeHeadless(0);
    const std::vector<SSpinePoint> aGrown = *m_pTwig->GetArmPath(CSpineNode::ARM_MAIN);
    ASSERT_FALSE(aGrown.empty());
    SVector3 vecPosition;
    float fValue = -1.0f;
    SVector3 vecSide;
    m_pTwig->GetSpineStartHint(vecPosition, fValue, vecSide);
    // The side hint is row 0 of the first point's frame, the same axis that is compared after the
    // conversion.
    EXPECT_LT((vecSide - aGrown.front().m_mFrame.GetRow(0)).Length(), 1e-6f);
    EXPECT_GE(fValue, 0.0f);
    ASSERT_NO_FATAL_FAILURE(DrawTwig());
    // The conversion must have stored the hint in the record, since the regrown spine is expected
    // to start from that axis.
    ASSERT_TRUE(m_pTwig->GetHandDrawnRecord()->m_bStartHintSet);
    const std::vector<SSpinePoint>& aDrawn = *m_pTwig->GetArmPath(CSpineNode::ARM_MAIN);
    ASSERT_FALSE(aDrawn.empty());
    // The drawn spine starts with the grown spine's side axis.
    EXPECT_GT(aDrawn.front().m_mFrame.GetRow(0).Dot(aGrown.front().m_mFrame.GetRow(0)), 0.99f);
}

TEST_F(CSpineHandDrawnTest, EditingADrawnTwigListsItsControlPointsAndDragsThem)
{
    ASSERT_NO_FATAL_FAILURE(DrawTwig());
    const SHandDrawnRecord& record = *m_pTwig->GetHandDrawnRecord();
    // Editing has to be prepared before the fit's control point objects are read.
    m_pTwig->PrepareForEditing(-1);
    const SHandDrawnFit* pFit = m_pTwig->GetHandDrawnFit();
    ASSERT_NE(pFit, nullptr);
    // A copy of the list, so that it can be compared with the fit's list after the next compute.
    const std::vector<CControlPoint*> apPoints = pFit->m_apControlPoints;
    ASSERT_EQ(apPoints.size(), record.m_vTransformedControlPoints.size());
    ASSERT_GE(apPoints.size(), 4u);
    EXPECT_EQ(Model().GetControlPoints(), apPoints);
    // Points repeat in threes: index 0 is an anchor, 1 its out handle, 2 the in handle of the next
    // anchor, and 3 that anchor.
    const std::int32_t anKinds[] = {CControlPoint::knControlPoint, CControlPoint::knOutHandle,
                                    CControlPoint::knInHandle};
    for (std::size_t i = 0; i < apPoints.size(); ++i)
    {
        EXPECT_EQ(apPoints[i]->GetName(), QString::asprintf("cp.%d", int(i)));
        EXPECT_EQ(apPoints[i]->GetKind(), anKinds[i % 3]);
        EXPECT_EQ(apPoints[i]->GetNode(), m_pTwig);
        EXPECT_LT((apPoints[i]->GetPosition() - pFit->m_vecWorldControlPoints[i]).Length(), 1e-4f);
    }
    // The next point of an anchor is the next anchor, past the two handles between them.
    EXPECT_EQ(apPoints[0]->GetNext(), apPoints[3]);

    // Dragging the last anchor moves the twig's tip with it; the next compute keeps the objects.
    const SVector3 vecTip = m_pTwig->GetArmPath(CSpineNode::ARM_MAIN)->back().m_vecPosition;
    // The target is fixed before the first move. From a height of 4 the drag goes to 4.25 and then
    // to 4.5; the moves do not add up to more than 0.5.
    const SVector3 vecMoved = apPoints.back()->GetPosition() + SVector3(0.0f, 0.0f, 0.5f);
    // A drag arrives as a run of moves.
    apPoints.back()->MoveTo((apPoints.back()->GetPosition() + vecMoved) * 0.5f);
    apPoints.back()->MoveTo(vecMoved);
    Model().ComputeHeadless(0);
    ASSERT_NE(m_pTwig->GetHandDrawnFit(), nullptr);
    // The same pointers in the same order, so a view holding a control point can go on dragging it
    // after a compute.
    EXPECT_EQ(m_pTwig->GetHandDrawnFit()->m_apControlPoints, apPoints);
    EXPECT_LT((apPoints.back()->GetPosition() - vecMoved).Length(), 1e-3f);
    const SVector3 vecNewTip = m_pTwig->GetArmPath(CSpineNode::ARM_MAIN)->back().m_vecPosition;
    // The dot product picks out the rise along z. The tip has to follow by more than half of the
    // 0.5 drag, as the curve is resampled and need not match it exactly.
    EXPECT_GT((vecNewTip - vecTip).Dot(SVector3(0.0f, 0.0f, 1.0f)), 0.25f);

    // Leaving hand-drawn mode takes the objects off the model's list.
    m_pTwig->ClearHandDrawn();
    EXPECT_EQ(m_pTwig->GetHandDrawnFit(), nullptr);
    EXPECT_TRUE(Model().GetControlPoints().empty());
}

// The spine generator's two buttons, pressed as the property bar presses them.
TEST_F(CSpineHandDrawnTest, GeneratorButtonsSelectTheWindAndMakeEveryTwigHandDrawn)
{
    CGenerator* pTwigs = m_fixture.m_pTwigs;
    // The assertions return from the lambda alone, which is why each press is wrapped in
    // ASSERT_NO_FATAL_FAILURE.
    const auto Press = [pTwigs](const char16_t* szKey) {
        ZelProperty* pButton = pTwigs->FindProperty(szKey);
        ASSERT_NE(pButton, nullptr);
        ASSERT_TRUE(pTwigs->IsActionProperty(pButton));
        pTwigs->OnPropertyAction(pButton);
    };
    ASSERT_NE(Model().GetFan(), nullptr);
    // Deselected first, so that the selection checked below must come from the button.
    Model().GetFan()->SetSelected(false);
    ASSERT_NO_FATAL_FAILURE(Press(u"Wind:Edit global wind"));
    EXPECT_TRUE(Model().GetFan()->IsSelected());
    Model().GetFan()->SetSelected(false);

    // The button toggles, so the starting state has to be known: pressed while already on, it
    // would not be expected to end up on.
    ASSERT_FALSE(pTwigs->IsHandDrawn());
    ASSERT_NO_FATAL_FAILURE(Press(u"Hand Drawn:Toggle hand drawn"));
    EXPECT_TRUE(pTwigs->IsHandDrawn());
    const std::vector<CSpineNode*> apTwigs = SpinesOf(pTwigs);
    ASSERT_FALSE(apTwigs.empty());
    for (const CSpineNode* pTwig : apTwigs)
        EXPECT_NE(pTwig->GetHandDrawnRecord(), nullptr);
    ASSERT_TRUE(Model().ComputeHeadless(0));
    // The twigs are looked up again after the compute instead of reusing the list from before it.
    for (const CSpineNode* pTwig : SpinesOf(pTwigs))
        EXPECT_TRUE(pTwig->HasValidPosition());

    // Another generator's buttons stay its own.
    EXPECT_FALSE(m_fixture.m_pLimbs->IsHandDrawn());
}
