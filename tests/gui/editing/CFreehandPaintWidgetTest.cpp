#include "gui/editing/CFreehandPaintWidget.h"

#include "gui/kit/CColorButton.h"
#include "render/CNodeManipulator.h"
#include "tests/support/PropertySheetTestApp.h"
#include "tests/support/WidgetTestApp.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColor>
#include <QSlider>

#include <gtest/gtest.h>

#include <array>

namespace
{
// A host whose active tree window's manipulator is the test's own.
class CPaintPanelHostApp : public CPropertySheetTestApp
{
public:
    CNodeManipulator* GetActiveNodeManipulator() override { return m_pManipulator; }
    CNodeManipulator* m_pManipulator = nullptr;
};
} // namespace

TEST(CFreehandPaintWidget, ColourPageSavesChannelsAndPickedColourAndLoadsWithoutWritingBack)
{
    WidgetTestApp();
    CPaintPanelHostApp app;
    CNodeManipulator manipulator;
    manipulator.SetBrushSize(0.275f);
    app.m_pManipulator = &manipulator;
    CFreehandPaintWidget panel;
    panel.SetColorMode(true);
    panel.SetPaintLayer(2);
    panel.UpdateGUI();

    // Loading shows 0.275 as 27 of 99 and the layer's set action, and writes nothing back.
    EXPECT_EQ(panel.findChild<QSlider*>("m_pwBrushSize")->value(), 27);
    EXPECT_TRUE(panel.findChild<QAbstractButton*>("m_pwSetCheck")->isChecked());
    EXPECT_FLOAT_EQ(manipulator.GetPaintBrushSize(), 0.275f);
    EXPECT_FALSE(panel.IsUpdating());

    // Clearing the three channels gives an empty mask; any save also stores the slider's 27 / 99.
    for (const char* pszChannel : {"m_pwR", "m_pwG", "m_pwB"})
        panel.findChild<QCheckBox*>(pszChannel)->setChecked(false);
    EXPECT_EQ(manipulator.GetChannelMask(), 0);
    EXPECT_FLOAT_EQ(manipulator.GetPaintBrushSize(), 27.0f / 99.0f);

    // The colour button opens the shared picker for this panel and selects painting at once.
    panel.findChild<QAbstractButton*>("m_pwSmoothCheck")->click();
    EXPECT_EQ(manipulator.GetPaintValue(2), 1);
    panel.findChild<CColorButton*>("m_pwSetColor")->click();
    EXPECT_EQ(app.m_pColorReceiver, &panel);
    EXPECT_EQ(manipulator.GetPaintValue(2), 2);
    panel.SetColorChanged(QColor(0, 255, 0));
    EXPECT_EQ(manipulator.GetSetColor(), (std::array<float, 3>{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(manipulator.GetPaintValue(0), 0);
}
