/*
 * Checks the observable state of CNodeManipulator without drawing anything: the values it starts
 * with, brush stepping, stored preferences, mode changes and pick prompts. Each test first sets up
 * a CTreeWindowTestApp, which stands in for the tree window by holding the settings in a map and
 * counting redraws and control point removals. The manipulator under test then acts on that app,
 * and the test reads the result from its getters or from the app's counters. The rotate gizmo
 * switch is static and so outlives a single manipulator.
 */
#include "render/CNodeManipulator.h"

#include "tests/support/TreeWindowTestApp.h"

#include <QString>

#include <gtest/gtest.h>

TEST(CNodeManipulator, StartsWithTheDefaultsAndElevenBuiltInHandles)
{
    // Declared before the manipulator so that it is destroyed after it: the manipulator's settings
    // live in this object.
    CTreeWindowTestApp app;
    const CNodeManipulator manipulator;
    EXPECT_EQ(manipulator.GetMode(), CNodeManipulator::knModeNone);
    EXPECT_EQ(manipulator.GetTool(), CNodeManipulator::knToolBend);
    // 255 is the sum of the bits 1 to 128, so the handles for 256, 512 and 1024 below are outside
    // the starting mask.
    EXPECT_EQ(manipulator.GetVisibleGizmoMask(), 255);
    EXPECT_FLOAT_EQ(manipulator.GetSelectBrushPixels(), 48.0f);
    EXPECT_FLOAT_EQ(manipulator.GetPaintBrushSize(), 0.275f);
    EXPECT_FLOAT_EQ(manipulator.GetBendBrushSize(), 0.25f);
    EXPECT_EQ(manipulator.GetTrimMinimumLevel(), 0);
    EXPECT_EQ(manipulator.GetTrimMaximumLevel(), 99);
    EXPECT_EQ(manipulator.GetNodeHandlesHidden(), 0);
    EXPECT_EQ(manipulator.GetPaintValue(2), 2);
    EXPECT_EQ(manipulator.GetPaintValue(3), 0);

    struct SCase
    {
        int m_nBit;
        const char* m_pHelp;
    };
    const SCase aCases[] = {
        {1, "Drag to bend, Space+Drag to stretch"},         {2, "Bend around X (Q toggles coord space)"},
        {4, "Bend around Y (Q toggles coord space)"},       {8, "Bend around Z (Q toggles coord space)"},
        {16, "Slide brush"},                                {32, "Drag = brush size, Space+Drag = curvature"},
        {64, "Drag to twist"},                              {128, "Drag to move/rotate"},
        {256, "Drag to change size"},                       {512, "Drag to change falloff"},
        {1024, "Drag to change strength"},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_nBit);
        const SManipulatorHandle* pHandle = manipulator.GetBuiltInHandle(sCase.m_nBit);
        // Stops the test on a missing handle, since the next lines dereference it.
        ASSERT_NE(pHandle, nullptr);
        EXPECT_EQ(pHandle->m_nKind, 4);
        EXPECT_EQ(pHandle->m_strName.toStdString(), sCase.m_pHelp);
    }
    const SManipulatorHandle* pTwist = manipulator.GetBuiltInHandle(CNodeManipulator::knBitTwist);
    EXPECT_EQ(pTwist->m_nArcSegments, 24);
    EXPECT_FLOAT_EQ(pTwist->m_afArcAngles[0], -0.3926991f);
    EXPECT_FLOAT_EQ(pTwist->m_afArcAngles[1], 0.3926991f);
    EXPECT_FLOAT_EQ(manipulator.GetBuiltInHandle(CNodeManipulator::knBitMoveRotate)->m_fDragScale, 2.5f);
    EXPECT_TRUE(manipulator.GetBuiltInHandle(CNodeManipulator::knBitPaintSize)->m_bHasDirection);
    EXPECT_FALSE(manipulator.GetBuiltInHandle(CNodeManipulator::knBitPaintStrength)->m_bHasDirection);
}

TEST(CNodeManipulator, BrushValueStaysWithinZeroAndOne)
{
    CTreeWindowTestApp app;
    struct SCase
    {
        float m_fStart;
        float m_fSteps;
        float m_fExpected;
    };
    // One step is 0.01: 0.25 plus two steps gives 0.27, while 1.0 plus one step is held at 1 and
    // 0.005 minus one step at 0.
    const SCase aCases[] = {{1.0f, 1.0f, 1.0f}, {0.005f, -1.0f, 0.0f}, {0.25f, 2.0f, 0.27f}};
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_fStart);
        CNodeManipulator manipulator;
        manipulator.SetBendBrushSize(sCase.m_fStart);
        manipulator.AdjustBrushValue(sCase.m_fSteps);
        EXPECT_FLOAT_EQ(manipulator.GetBendBrushSize(), sCase.m_fExpected);
    }
}

TEST(CNodeManipulator, PreferencesWrittenByOneAreReadByTheNext)
{
    CTreeWindowTestApp app;
    {
        CNodeManipulator first;
        first.ToggleOption();
        CNodeManipulator::SetRotateGizmoOn(true);
    }
    EXPECT_EQ(app.m_mapSettings.value("preferences/ad_gizmo").toInt(), 1);
    EXPECT_TRUE(app.m_mapSettings.value("preferences/bend_gizmo").toBool());

    // Clears the static switch, so that the true value expected below can only come from the
    // stored preference read by the second manipulator.
    CNodeManipulator::SetRotateGizmoOn(false);
    const CNodeManipulator second;
    EXPECT_EQ(second.GetNodeHandlesHidden(), 1);
    EXPECT_TRUE(CNodeManipulator::IsRotateGizmoOn());
    // Puts the static switch back to off for the tests that run later in the same process.
    CNodeManipulator::SetRotateGizmoOn(false);
}

TEST(CNodeManipulator, ModesRedrawEvenWhenUnchangedAndLeavingDropsControlPoints)
{
    CTreeWindowTestApp app;
    CNodeManipulator manipulator;
    manipulator.EnterNodeEditMode(false);
    manipulator.EnterNodeEditMode(false);
    EXPECT_EQ(manipulator.GetMode(), CNodeManipulator::knModeNode);
    // The second call changes no mode, yet it still counts as a redraw.
    EXPECT_EQ(app.m_nRedraws, 2);

    manipulator.EnterFreehandMode();
    EXPECT_EQ(manipulator.GetMode(), CNodeManipulator::knModeFreehand);
    EXPECT_EQ(app.m_nControlPointRemovals, 0);
    manipulator.LeaveEditMode();
    manipulator.LeaveEditMode();
    EXPECT_EQ(manipulator.GetMode(), CNodeManipulator::knModeNone);
    // Two leaves give one removal: leaving again with no mode active drops nothing.
    EXPECT_EQ(app.m_nControlPointRemovals, 1);
    // Two node entries, one freehand entry and two leaves make five redraws.
    EXPECT_EQ(app.m_nRedraws, 5);
}

TEST(CNodeManipulator, PickPromptFollowsThePickModeForKindOneOnly)
{
    CTreeWindowTestApp app;
    CNodeManipulator manipulator;
    EXPECT_TRUE(manipulator.GetPickPrompt(1).isEmpty());
    manipulator.SetPickMode(CNodeManipulator::knPickSpine);
    EXPECT_EQ(manipulator.GetPickPrompt(1).toStdString(), "Pick a branch node to assign wind values");
    manipulator.SetPickMode(CNodeManipulator::knPickVertices);
    EXPECT_EQ(manipulator.GetPickPrompt(1).toStdString(), "Pick a branch node to reveal associated vertices");
    // The vertices mode is still set here, so the empty text is due to the kind alone.
    EXPECT_TRUE(manipulator.GetPickPrompt(2).isEmpty());
}
