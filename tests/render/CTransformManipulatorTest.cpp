#include "render/CTransformManipulator.h"

#include "framework/SAxisAngle.h"
#include "framework/SCameraView.h"
#include "framework/ZelDisplayObject.h"
#include "framework/ZelMouseState.h"

#include <gtest/gtest.h>

#include <cmath>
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
