#include "render/CTransformManipulator.h"

#include "framework/SAxisAngle.h"
#include "framework/SCameraView.h"
#include "framework/SMatrix3x3.h"
#include "framework/SMatrix4x4.h"
#include "framework/ZelDisplayObject.h"
#include "framework/ZelMouseState.h"
#include "framework/ZelProperty.h"
#include "nodes/CControlPoint.h"
#include "scene/helpers/CAnchor.h"
#include "scene/helpers/IAnchorSubject.h"
#include "scene/helpers/ZelLight.h"
#include "tests/support/NavigationApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// An object with the whole transform, as scene helpers have it.
struct SGizmoTestObject : ZelDisplayObject
{
    SGizmoTestObject() { CreateTransformProperties(true, true, true); }
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("GizmoTestObject"); }
};

// Looking down the z axis at the origin, 20 world units across 800 pixels: 40 pixels a unit.
SCameraView GizmoTopView()
{
    SCameraView view;
    view.m_matView.LookAt(SVector3(0.0f, 0.0f, 50.0f), SVector3(0.0f, 0.0f, 0.0f), SVector3(0.0f, 1.0f, 0.0f));
    view.m_matProjection.Ortho(-10.0f, 10.0f, -7.5f, 7.5f, 1.0f, 100.0f);
    view.m_anViewport[2] = 800;
    view.m_anViewport[3] = 600;
    view.m_fNear = 1.0f;
    view.m_fFar = 100.0f;
    view.UpdateFromMatrices();
    return view;
}

// Looking along +y at the origin with z up: the world's XZ plane faces the viewer, x to the right.
SCameraView GizmoFrontView()
{
    SCameraView view = GizmoTopView();
    view.m_matView.LookAt(SVector3(0.0f, -50.0f, 0.0f), SVector3(0.0f, 0.0f, 0.0f), SVector3(0.0f, 0.0f, 1.0f));
    view.UpdateFromMatrices();
    return view;
}

// A curve point at (0, 0, 0) with its tangent handles one unit to either side along x.
struct SGizmoCurvePoint
{
    SGizmoCurvePoint()
    {
        m_in.SetKind(CControlPoint::knInHandle);
        m_out.SetKind(CControlPoint::knOutHandle);
        m_point.SetEntry(3);
        m_point.SetLinks(&m_in, &m_out);
        m_in.SetLinks(nullptr, &m_point);
        m_out.SetLinks(&m_point, nullptr);
        m_in.SetTranslation(SVector3(-1.0f, 0.0f, 0.0f));
        m_out.SetTranslation(SVector3(1.0f, 0.0f, 0.0f));
    }
    CControlPoint m_point;
    CControlPoint m_in;
    CControlPoint m_out;
};

// A node whose anchor values the gizmo's anchor writes; it stands at (2, 3, 4).
struct SGizmoAnchoredNode : ZelDisplayObject, IAnchorSubject
{
    SGizmoAnchoredNode()
    {
        for (const char* pKey : {"Common:Anchor:X", "Common:Anchor:Y", "Common:Anchor:Z", "Common:Anchor:Axis X",
                                 "Common:Anchor:Axis Y", "Common:Anchor:Axis Z", "Common:Anchor:Angle"})
            CreateProperty(QLatin1String(pKey), PT_REAL, 1);
    }
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("GizmoAnchoredNode"); }
    SVector3 GetAnchorPosition() const override { return SVector3(2.0f, 3.0f, 4.0f); }
    SMatrix3x3 GetAnchorPlacementFrame() const override { return SMatrix3x3(); }
    SMatrix3x3 GetAnchorOrientation() const override { return SMatrix3x3(); }
    ZelPropertyContainer* GetAnchorProperties() override { return this; }
    void InvalidateForAnchor() override {}
    bool IsAnchorStitch() const override { return false; }
    bool TurnsAnchorQuarter() const override { return false; }
    void GetAnchorParentMatrix(SMatrix4x4& matOut) const override { matOut.SetIdentity(); }
    void ApplyAnchorToNode(const SVector3&, const SVector3&) override {}
};

ZelMouseState GizmoMouseAt(float fX, float fY)
{
    ZelMouseState mouse;
    mouse.SetButton(ZelMouseState::kLeft);
    mouse.SetButtonDown(ZelMouseState::kLeft, true);
    mouse.SetPosition(fX, fY);
    return mouse;
}
} // namespace

TEST(CTransformManipulator, SnapRoundsToTheNearestStep)
{
    struct SCase
    {
        float m_fValue;
        float m_fStep;
        float m_fSnapped;
    };
    const SCase aCases[] = {{1.2f, 0.5f, 1.0f}, {1.3f, 0.5f, 1.5f}, {-1.3f, 0.5f, -1.5f}, {-1.2f, 0.5f, -1.0f},
                            {0.25f, 0.5f, 0.5f}, {22.0f, 15.0f, 15.0f}, {23.0f, 15.0f, 30.0f}, {-23.0f, 15.0f, -30.0f},
                            {0.7f, 0.0f, 0.7f}};
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_fValue);
        EXPECT_FLOAT_EQ(CTransformManipulator::Snap(sCase.m_fValue, sCase.m_fStep), sCase.m_fSnapped);
    }
}

TEST(CTransformManipulator, TranslateDragMovesAlongTheHandleWithSnap)
{
    SGizmoTestObject object;
    const SCameraView view = GizmoTopView();
    CTransformManipulator gizmo;
    gizmo.UpdatePlacement(view, {&object});
    ASSERT_TRUE(gizmo.HasTargets());
    // 100 pixels on screen at 40 pixels a unit.
    EXPECT_NEAR(gizmo.GetWorldSize(), 2.5f, 0.01f);

    // The X shaft runs right from the centre at (400, 300).
    const float fShaftX = 400.0f + 0.6f * gizmo.GetWorldSize() * 40.0f;
    EXPECT_EQ(gizmo.HoverTest(view, int(fShaftX), 300), 1);
    EXPECT_EQ(gizmo.HoverTest(view, int(fShaftX), 340), 0);
    ASSERT_TRUE(gizmo.MousePress(view, GizmoMouseAt(fShaftX, 300.0f), int(fShaftX), 300));
    // 52 pixels right and 30 up: 1.3 units along x only, snapped to 1.5.
    gizmo.UpdateHover(view, GizmoMouseAt(fShaftX + 52.0f, 330.0f), 52.0f, 30.0f, true, 0.5f);
    EXPECT_NEAR(object.GetTranslation().x, 1.5f, 1e-4f);
    EXPECT_NEAR(object.GetTranslation().y, 0.0f, 1e-4f);
    // Each step starts from the press: no drift.
    gizmo.UpdateHover(view, GizmoMouseAt(fShaftX + 48.0f, 300.0f), -4.0f, -30.0f, false, 0.5f);
    EXPECT_NEAR(object.GetTranslation().x, 1.2f, 1e-4f);
    gizmo.ResetDrag();
    EXPECT_FALSE(gizmo.IsDragging());
}

TEST(CTransformManipulator, ScaleNeverReachesZero)
{
    SGizmoTestObject object;
    object.SetScale(SVector3(2.0f, 1.0f, 1.0f));
    const SCameraView view = GizmoTopView();
    CTransformManipulator gizmo;
    gizmo.SetHandleMask(CTransformManipulator::knScaleHandles);
    gizmo.UpdatePlacement(view, {&object});
    const float fShaftX = 400.0f + 0.6f * gizmo.GetWorldSize() * 40.0f;
    ASSERT_TRUE(gizmo.MousePress(view, GizmoMouseAt(fShaftX, 300.0f), int(fShaftX), 300));
    EXPECT_EQ(gizmo.GetActiveHandle(), 11);
    // 40 pixels up: 2 + 0.25 * 2 * 4 = 4.
    gizmo.UpdateHover(view, GizmoMouseAt(fShaftX, 340.0f), 0.0f, 40.0f, false, 0.0f);
    EXPECT_NEAR(object.GetScale().x, 4.0f, 1e-4f);
    EXPECT_NEAR(object.GetScale().y, 1.0f, 1e-4f);
    // Far down: the floor holds the scale above zero.
    gizmo.UpdateHover(view, GizmoMouseAt(fShaftX, -300.0f), 0.0f, -640.0f, false, 0.0f);
    EXPECT_GT(object.GetScale().x, 0.0f);
    EXPECT_NEAR(object.GetScale().x, CTransformManipulator::kfMinimumScale, 1e-6f);
}

TEST(CTransformManipulator, RingDragTurnsByThePointerAlongTheRingWithSnap)
{
    SGizmoTestObject object;
    const SCameraView view = GizmoTopView();
    CTransformManipulator gizmo;
    gizmo.SetHandleMask(CTransformManipulator::knRotateHandles);
    gizmo.SetSnapSteps(15.0f, 0.0f);
    gizmo.UpdatePlacement(view, {&object});
    // The z ring lies in the view's plane; halfway up its right side the x and y rings, seen edge
    // on, are far away. The pointer moves 23 pixels along the ring there.
    const float fRadius = gizmo.GetWorldSize() * 40.0f;
    const float fX = 400.0f + fRadius * 0.70710678f;
    const float fY = 300.0f + fRadius * 0.70710678f;
    ASSERT_TRUE(gizmo.MousePress(view, GizmoMouseAt(fX, fY), int(fX + 0.5f), int(fY + 0.5f)));
    EXPECT_EQ(gizmo.GetActiveHandle(), 9);
    gizmo.UpdateHover(view, GizmoMouseAt(fX - 16.26f, fY + 16.26f), -16.26f, 16.26f, false, 0.0f);
    const SAxisAngle rotation = object.GetRotation();
    EXPECT_NEAR(std::abs(rotation.m_vecAxis.z), 1.0f, 1e-4f);
    EXPECT_NEAR(std::abs(rotation.m_fAngle), 30.0f, 0.01f);
    // Inside the rings, away from them, the free turn is picked.
    EXPECT_EQ(gizmo.HoverTest(view, 420, 310), 10);
}

TEST(CTransformManipulator, OrientingTwiceGivesTheSameRotation)
{
    SGizmoTestObject object;
    const SCameraView view = GizmoTopView();
    CTransformManipulator gizmo;
    gizmo.UpdatePlacement(view, {&object});
    const SVector3 vecToViewer = SVector3(1.0f, 0.0f, 1.0f).Normalized();
    gizmo.OrientToDirection(2, vecToViewer);
    const SAxisAngle first = object.GetRotation();
    gizmo.OrientToDirection(2, vecToViewer);
    const SAxisAngle second = object.GetRotation();
    EXPECT_NEAR(first.m_fAngle, 45.0f, 1e-3f);
    EXPECT_NEAR(second.m_fAngle, first.m_fAngle, 1e-4f);
    EXPECT_NEAR(second.m_vecAxis.y, first.m_vecAxis.y, 1e-5f);
    // The object's z axis now points along the direction.
    SMatrix4x4 matWorld;
    object.GetMatrix(matWorld);
    EXPECT_NEAR(matWorld.GetAxis(2).Normalized().Dot(vecToViewer), 1.0f, 1e-4f);
}

TEST(CTransformManipulator, ReadoutsNameTheHandleThenShowTheDragValues)
{
    SGizmoTestObject object;
    const SCameraView view = GizmoTopView();
    CTransformManipulator gizmo;
    gizmo.UpdatePlacement(view, {&object});
    const float fShaftX = 400.0f + 0.6f * gizmo.GetWorldSize() * 40.0f;
    std::vector<SOverlayLabel> aLabels;
    gizmo.HoverTest(view, int(fShaftX), 300);
    gizmo.CollectReadouts(view, aLabels);
    ASSERT_EQ(aLabels.size(), 1u);
    EXPECT_EQ(aLabels[0].m_strText, QStringLiteral("global: translate [x]"));
    EXPECT_FLOAT_EQ(aLabels[0].m_fY, 350.0f);

    ASSERT_TRUE(gizmo.MousePress(view, GizmoMouseAt(fShaftX, 300.0f), int(fShaftX), 300));
    gizmo.UpdateHover(view, GizmoMouseAt(fShaftX + 40.0f, 300.0f), 40.0f, 0.0f, false, 0.0f);
    aLabels.clear();
    gizmo.CollectReadouts(view, aLabels);
    ASSERT_EQ(aLabels.size(), 2u);
    EXPECT_EQ(aLabels[0].m_strText, QStringLiteral("r[1.00, 0.00, 0.00]"));
    EXPECT_FLOAT_EQ(aLabels[0].m_fY, 325.0f);
    EXPECT_EQ(aLabels[1].m_strText, QStringLiteral("a[1.00, 0.00, 0.00]"));
    EXPECT_FLOAT_EQ(aLabels[1].m_fY, 275.0f);

    // Scale edits the object's own values, and the hover text says so; the text can be switched off.
    gizmo.ResetDrag();
    gizmo.SetHandleMask(CTransformManipulator::knScaleHandles);
    gizmo.UpdatePlacement(view, {&object});
    gizmo.HoverTest(view, int(fShaftX) + 40, 300);
    aLabels.clear();
    gizmo.CollectReadouts(view, aLabels);
    ASSERT_EQ(aLabels.size(), 1u);
    EXPECT_EQ(aLabels[0].m_strText, QStringLiteral("global (using local for scale): scale [x]"));
    gizmo.SetShowText(false);
    aLabels.clear();
    gizmo.CollectReadouts(view, aLabels);
    EXPECT_TRUE(aLabels.empty());
}

TEST(CTransformManipulator, RingTurnsAboutTheObjectsOwnAxisInLocalAndTheParentsInParentSpace)
{
    // The object lies on its side: its own z runs along the world's -y.
    struct SCase
    {
        int m_nCoordinates;
        bool m_bFront;
    };
    for (const SCase& sCase : {SCase{2, true}, SCase{1, false}})
    {
        SCOPED_TRACE(sCase.m_nCoordinates);
        SGizmoTestObject object;
        object.SetRotation(SVector3(1.0f, 0.0f, 0.0f), 90.0f);
        // As the display system's pass stores it.
        SMatrix4x4 matPlaced;
        object.ComputeWorldMatrix(matPlaced);
        object.SetWorldMatrix(matPlaced);
        // The z ring faces the viewer in either case: the object's own in the front view, the world's from the top.
        const SCameraView view = sCase.m_bFront ? GizmoFrontView() : GizmoTopView();
        CTransformManipulator gizmo;
        gizmo.SetHandleMask(CTransformManipulator::knRotateHandles);
        gizmo.SetCoordinateSystem(sCase.m_nCoordinates);
        gizmo.SetSnapSteps(15.0f, 0.0f);
        gizmo.UpdatePlacement(view, {&object});
        const float fRadius = gizmo.GetWorldSize() * 40.0f;
        const float fX = 400.0f + fRadius * 0.70710678f;
        const float fY = 300.0f + fRadius * 0.70710678f;
        ASSERT_TRUE(gizmo.MousePress(view, GizmoMouseAt(fX, fY), int(fX + 0.5f), int(fY + 0.5f)));
        ASSERT_EQ(gizmo.GetActiveHandle(), 9);
        gizmo.UpdateHover(view, GizmoMouseAt(fX - 16.26f, fY + 16.26f), -16.26f, 16.26f, false, 0.0f);
        SMatrix4x4 matWorld;
        object.GetMatrix(matWorld);
        const SVector3 vecOwnZ = matWorld.GetAxis(2).Normalized();
        if (sCase.m_nCoordinates == 2)
        {
            // About its own z: that axis stays, its x turns by 30 degrees.
            EXPECT_NEAR(vecOwnZ.y, -1.0f, 1e-4f);
            EXPECT_NEAR(std::abs(matWorld.GetAxis(0).Normalized().x), std::cos(30.0f * 3.14159265f / 180.0f), 1e-4f);
        }
        else
        {
            // About the parent's (the world's) z: the object's own z swings within the ground plane.
            EXPECT_NEAR(vecOwnZ.z, 0.0f, 1e-4f);
            EXPECT_NEAR(std::abs(vecOwnZ.x), 0.5f, 1e-4f);
        }
        // The turn's size and its axis in the frame it turns in.
        const std::string& strRelative = gizmo.GetRelativeReadout();
        EXPECT_NE(strRelative.find("30 deg (0.00, 0.00, 1.00)]"), std::string::npos) << strRelative;
        EXPECT_EQ(gizmo.GetAbsoluteReadout().rfind("a[", 0), 0u);
    }
}

TEST(CTransformManipulator, TheLightAloneGetsAHalfSizeGizmoInTheViewsCorner)
{
    ZelLight light(nullptr);
    light.SetTranslation(SVector3(-5.0f, -5.0f, 0.0f));
    const SCameraView view = GizmoTopView();
    CTransformManipulator gizmo;
    gizmo.SetHandleMask(CTransformManipulator::knRotateHandles);
    gizmo.UpdatePlacement(view, {&light});
    ASSERT_TRUE(gizmo.HasTargets());
    EXPECT_TRUE(gizmo.IsCornerOverlay());
    float fX = 0.0f;
    float fY = 0.0f;
    float fDepth = 0.0f;
    ASSERT_TRUE(view.Project(gizmo.GetCentre(), fX, fY, fDepth));
    EXPECT_NEAR(fX, 768.0f, 0.5f);
    EXPECT_NEAR(fY, 568.0f, 0.5f);
    // 100 pixels, 0.7 for the rings, half for the corner: 35 pixels at 40 pixels a unit.
    EXPECT_NEAR(gizmo.GetWorldSize(), 35.0f / 40.0f, 0.01f);
}

TEST(CTransformManipulator, HoldingTMovesTheHeldObjectsToTheClickedPointOfAnother)
{
    SGizmoTestObject held;
    SGizmoTestObject other;
    held.SetSelected(true);
    CTransformManipulator gizmo;
    gizmo.UpdatePlacement(GizmoTopView(), {&held});
    const float afRay[6] = {0.0f, 0.0f, 50.0f, 0.0f, 0.0f, -50.0f};
    ITransformManipulator& base = gizmo;
    // A click on the held object itself moves nothing.
    base.BeginDrag(SVector3(1.0f, 2.0f, 3.0f), nullptr, &held, afRay);
    EXPECT_NEAR(held.GetTranslation().x, 0.0f, 1e-6f);
    base.BeginDrag(SVector3(1.0f, 2.0f, 3.0f), nullptr, &other, afRay);
    EXPECT_NEAR(held.GetTranslation().x, 1.0f, 1e-6f);
    EXPECT_NEAR(held.GetTranslation().y, 2.0f, 1e-6f);
    EXPECT_NEAR(held.GetTranslation().z, 3.0f, 1e-6f);
}

TEST(CTransformManipulator, ASelectedParentCarriesItsSelectedChild)
{
    SGizmoTestObject parent;
    SGizmoTestObject child;
    parent.AddChild(&child, true);
    parent.SetSelected(true);
    child.SetSelected(true);
    const SCameraView view = GizmoTopView();
    CTransformManipulator gizmo;
    gizmo.UpdatePlacement(view, {&parent, &child});
    const float fShaftX = 400.0f + 0.6f * gizmo.GetWorldSize() * 40.0f;
    ASSERT_TRUE(gizmo.MousePress(view, GizmoMouseAt(fShaftX, 300.0f), int(fShaftX), 300));
    gizmo.UpdateHover(view, GizmoMouseAt(fShaftX + 40.0f, 300.0f), 40.0f, 0.0f, false, 0.0f);
    EXPECT_NEAR(parent.GetTranslation().x, 1.0f, 1e-4f);
    EXPECT_NEAR(child.GetTranslation().x, 0.0f, 1e-6f);
}

TEST(CTransformManipulator, AGlobalTurnUnderATurnedParentIsAboutTheWorldsAxis)
{
    SGizmoTestObject parent;
    SGizmoTestObject child;
    parent.AddChild(&child, true);
    parent.SetRotation(SVector3(1.0f, 0.0f, 0.0f), 90.0f);
    for (SGizmoTestObject* pObject : {&parent, &child})
    {
        SMatrix4x4 matPlaced;
        pObject->ComputeWorldMatrix(matPlaced);
        pObject->SetWorldMatrix(matPlaced);
    }
    const SCameraView view = GizmoTopView();
    CTransformManipulator gizmo;
    gizmo.SetHandleMask(CTransformManipulator::knRotateHandles);
    gizmo.SetSnapSteps(15.0f, 0.0f);
    gizmo.UpdatePlacement(view, {&child});
    const float fRadius = gizmo.GetWorldSize() * 40.0f;
    const float fX = 400.0f + fRadius * 0.70710678f;
    const float fY = 300.0f + fRadius * 0.70710678f;
    ASSERT_TRUE(gizmo.MousePress(view, GizmoMouseAt(fX, fY), int(fX + 0.5f), int(fY + 0.5f)));
    ASSERT_EQ(gizmo.GetActiveHandle(), 9);
    gizmo.UpdateHover(view, GizmoMouseAt(fX - 16.26f, fY + 16.26f), -16.26f, 16.26f, false, 0.0f);
    // The child's x axis swings 30 degrees within the ground plane.
    SMatrix4x4 matWorld;
    child.ComputeWorldMatrix(matWorld);
    const SVector3 vecOwnX = matWorld.GetAxis(0).Normalized();
    EXPECT_NEAR(vecOwnX.z, 0.0f, 1e-4f);
    EXPECT_NEAR(std::abs(vecOwnX.y), 0.5f, 1e-4f);
}

TEST(CTransformManipulator, CurvePointsHoldTheGizmoAndTheirTangentsFollowEveryDrag)
{
    CNavigationApp app;
    SGizmoCurvePoint curve;
    CControlPoint later;
    later.SetEntry(5);
    later.SetTranslation(SVector3(6.0f, 0.0f, 0.0f));
    SGizmoTestObject object;
    object.SetTranslation(SVector3(-4.0f, 0.0f, 0.0f));
    const SCameraView view = GizmoTopView();
    CTransformManipulator gizmo;

    // The gizmo sits on the curve point of the lowest entry, not at the average.
    gizmo.UpdatePlacement(view, {&later, &object, &curve.m_point});
    ASSERT_EQ(gizmo.GetTargets().size(), 3u);
    EXPECT_NEAR(gizmo.GetCentre().x, 0.0f, 1e-6f);
    // A tangent handle alone has no turn: no rotate gizmo, but it moves.
    gizmo.SetHandleMask(CTransformManipulator::knRotateHandles);
    gizmo.UpdatePlacement(view, {&curve.m_out});
    EXPECT_FALSE(gizmo.HasTargets());
    gizmo.SetHandleMask(CTransformManipulator::knTranslateHandles);
    gizmo.UpdatePlacement(view, {&curve.m_out});
    EXPECT_TRUE(gizmo.HasTargets());

    // Moving the point one unit along x carries both tangents; the undo step is recorded at the press.
    gizmo.UpdatePlacement(view, {&curve.m_point});
    const float fShaftX = 400.0f + 0.6f * gizmo.GetWorldSize() * 40.0f;
    ASSERT_TRUE(gizmo.MousePress(view, GizmoMouseAt(fShaftX, 300.0f), int(fShaftX), 300));
    EXPECT_EQ(app.m_astrUndo, std::vector<std::string>{"manipulation"});
    gizmo.UpdateHover(view, GizmoMouseAt(fShaftX + 40.0f, 300.0f), 40.0f, 0.0f, false, 0.0f);
    EXPECT_NEAR(curve.m_point.GetTranslation().x, 1.0f, 1e-4f);
    EXPECT_NEAR(curve.m_in.GetTranslation().x, 0.0f, 1e-4f);
    EXPECT_NEAR(curve.m_out.GetTranslation().x, 2.0f, 1e-4f);
    gizmo.ResetDrag();

    // Turning the point with an ordinary object held turns only the point: its tangents swing
    // round it, the object keeps its rotation.
    gizmo.SetHandleMask(CTransformManipulator::knRotateHandles);
    gizmo.UpdatePlacement(view, {&curve.m_point, &object});
    ASSERT_TRUE(gizmo.HasTargets());
    // The z ring at 45 degrees, clear of the other rings' lines through the centre.
    const float fReach = gizmo.GetWorldSize() * 40.0f * 0.7071f;
    const float fRingX = 440.0f + fReach;
    const float fRingY = 300.0f + fReach;
    ASSERT_TRUE(gizmo.MousePress(view, GizmoMouseAt(fRingX, fRingY), int(fRingX), int(fRingY)));
    ASSERT_EQ(gizmo.GetActiveHandle(), 9);
    // 90 pixels along the ring: a quarter turn about z.
    gizmo.UpdateHover(view, GizmoMouseAt(fRingX - 63.64f, fRingY + 63.64f), -63.64f, 63.64f, false, 0.0f);
    EXPECT_NEAR(object.GetRotation().m_fAngle, 0.0f, 1e-4f);
    EXPECT_GT(std::abs(curve.m_point.GetRotation().m_fAngle), 45.0f);
    EXPECT_NEAR(curve.m_out.GetTranslation().x, 1.0f, 0.05f);
    EXPECT_NEAR(std::abs(curve.m_out.GetTranslation().y), 1.0f, 0.05f);
    EXPECT_NEAR(curve.m_in.GetTranslation().y, -curve.m_out.GetTranslation().y, 1e-3f);
    gizmo.ResetDrag();

    // Scaling a curve point stretches its tangents step by step: 10 pixels up, 1 + 0.1 x 1.
    gizmo.SetHandleMask(CTransformManipulator::knScaleHandles);
    curve.m_point.SetRotation(SVector3(0.0f, 0.0f, 1.0f), 0.0f);
    gizmo.UpdatePlacement(view, {&curve.m_point});
    const SVector3 vecOutBefore = curve.m_out.GetTranslation() - curve.m_point.GetTranslation();
    const float fScaleX = 400.0f + 40.0f + 0.6f * gizmo.GetWorldSize() * 40.0f;
    ASSERT_TRUE(gizmo.MousePress(view, GizmoMouseAt(fScaleX, 300.0f), int(fScaleX), 300));
    gizmo.UpdateHover(view, GizmoMouseAt(fScaleX, 310.0f), 0.0f, 10.0f, false, 0.0f);
    const SVector3 vecOutAfter = curve.m_out.GetTranslation() - curve.m_point.GetTranslation();
    EXPECT_NEAR(vecOutAfter.Length(), 1.1f * vecOutBefore.Length(), 1e-3f);
    EXPECT_NEAR(curve.m_point.GetScale().x, 1.0f, 1e-6f);
}

TEST(CTransformManipulator, HoldingTReattachesAnAnchorToTheClickedPoint)
{
    CNavigationApp app;
    SGizmoAnchoredNode node;
    CAnchor anchor(nullptr);
    anchor.Attach(&node);
    SGizmoTestObject hit;
    CTransformManipulator gizmo;
    gizmo.UpdatePlacement(GizmoTopView(), {&anchor});
    ASSERT_TRUE(gizmo.HasTargets());
    const float afRay[6] = {5.0f, 3.0f, 50.0f, 5.0f, 3.0f, -50.0f};
    ITransformManipulator& base = gizmo;
    base.BeginDrag(SVector3(5.0f, 3.0f, 4.0f), nullptr, &hit, afRay);
    // The node's anchor offset moves it onto the point; the undo step is the node's.
    EXPECT_NEAR(node.FindProperty(u"Common:Anchor:X")->GetFloat(), 3.0f, 1e-5f);
    EXPECT_NEAR(node.FindProperty(u"Common:Anchor:Y")->GetFloat(), 0.0f, 1e-5f);
    EXPECT_EQ(app.m_astrUndo, std::vector<std::string>{"manipulation"});
}
