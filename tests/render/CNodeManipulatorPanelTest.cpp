/*
 * Checks the manipulator's panel setters without drawing: a table pairs each setter with its
 * getter, an input and the value that must be stored. All cases run in order on one manipulator,
 * so the checks after the loop start from what the table left behind. These cover an ignored layer
 * kind, the redraw request and the gizmo toggle.
 */
#include "render/CNodeManipulator.h"

#include "tests/support/TreeWindowTestApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

TEST(CNodeManipulatorPanel, SettersClampEveryValueToItsRange)
{
    // Declared before the manipulator and so destroyed after it; redraw requests are counted here.
    CTreeWindowTestApp app;
    CNodeManipulator manipulator;
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    struct SCase
    {
        const char* m_pName;
        // std::function takes member function pointers and lambdas alike, so setters with several
        // or integer arguments fit the same table.
        std::function<void(CNodeManipulator&, float)> m_set;
        std::function<float(const CNodeManipulator&)> m_get;
        float m_fIn;
        float m_fStored;
    };
    // Some rows need working out. "set colour" passes 3 and -3 for red and blue; they are stored
    // as 1 and 0, and 1 + 10 * 0 = 1, while the factor 10 makes a wrong blue stand out. "channels"
    // turns 13 (binary 1101) into 5 (0101), dropping the highest bit. "trim levels" passes 10 and
    // 5, and the maximum read back is 10.
    const SCase aCases[] = {
        {"bend size high", &CNodeManipulator::SetBendSize, &CNodeManipulator::GetBendBrushSize, 1.5f, 1.0f},
        {"bend size low", &CNodeManipulator::SetBendSize, &CNodeManipulator::GetBendBrushSize, -0.2f, 0.0f},
        {"bend size NaN", &CNodeManipulator::SetBendSize, &CNodeManipulator::GetBendBrushSize, fNaN, 0.0f},
        {"curvature", &CNodeManipulator::SetBendCurvature, &CNodeManipulator::GetBendBrushCurvature, 2.0f, 1.0f},
        {"paint size", &CNodeManipulator::SetBrushSize, &CNodeManipulator::GetPaintBrushSize, 0.4f, 0.4f},
        {"falloff", &CNodeManipulator::SetBrushFalloff, &CNodeManipulator::GetPaintBrushFalloff, -1.0f, 0.0f},
        {"strength", &CNodeManipulator::SetBrushStrength, &CNodeManipulator::GetPaintBrushStrength, 7.0f, 1.0f},
        {"select radius", &CNodeManipulator::SetSelectBrushRadius, &CNodeManipulator::GetSelectBrushRadius, 3.0f,
         1.0f},
        {"set value", &CNodeManipulator::SetSetValue, &CNodeManipulator::GetSetValue, 250.0f, 100.0f},
        {"set colour", [](CNodeManipulator& m, float f) { m.SetSetColor(f, 0.5f, -f); },
         [](const CNodeManipulator& m) { return m.GetSetColor()[0] + 10.0f * m.GetSetColor()[2]; }, 3.0f, 1.0f},
        {"channels", [](CNodeManipulator& m, float f) { m.SetChannelMask(int(f)); },
         [](const CNodeManipulator& m) { return float(m.GetChannelMask()); }, 13.0f, 5.0f},
        {"paint layer", [](CNodeManipulator& m, float f) { m.SetPaintLayer(int(f)); },
         [](const CNodeManipulator& m) { return float(m.GetPaintLayer()); }, -3.0f, 0.0f},
        {"trim levels", [](CNodeManipulator& m, float f) { m.SetTrimLevels(int(f), 5); },
         [](const CNodeManipulator& m) { return float(m.GetTrimMaximumLevel()); }, 10.0f, 10.0f},
        {"action", [](CNodeManipulator& m, float f) { m.SetPaintValue(1, int(f)); },
         [](const CNodeManipulator& m) { return float(m.GetPaintValue(1)); }, 9.0f, 3.0f},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pName);
        sCase.m_set(manipulator, sCase.m_fIn);
        // NaN equals nothing, so the NaN row fails if the value is stored as it came.
        EXPECT_FLOAT_EQ(sCase.m_get(manipulator), sCase.m_fStored);
    }

    // A layer kind past the three is ignored; the rotate option asks for a redraw and is shared.
    manipulator.SetPaintValue(3, 1);
    // The table wrote kind 1 only, so kinds 0 and 2 must still hold their starting values.
    EXPECT_EQ(manipulator.GetPaintValue(0), 0);
    EXPECT_EQ(manipulator.GetPaintValue(2), 2);
    // Compared as a difference, because the setters above may have asked for redraws too.
    const int nRedraws = app.m_nRedraws;
    manipulator.SetBendGizmoRings(true);
    EXPECT_TRUE(CNodeManipulator::IsRotateGizmoOn());
    EXPECT_EQ(app.m_nRedraws, nRedraws + 1);
    // Switched off again because the option is shared by all manipulators.
    manipulator.SetBendGizmoRings(false);
    // The starting state is read, not assumed. Each toggle returns the new state, so two of them
    // restore it.
    const bool bShown = manipulator.AreBrushGizmosShown();
    EXPECT_EQ(manipulator.ToggleExtendedGizmo(), !bShown);
    EXPECT_EQ(manipulator.ToggleExtendedGizmo(), bShown);
}
