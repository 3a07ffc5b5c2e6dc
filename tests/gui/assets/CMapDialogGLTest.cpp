/*
 * Exercises the map dialog without a user or any waiting: it opens on one texture slot of a
 * material, the tests move its controls, and every MapEdited signal is kept as a pair of undo and
 * reload flags. Changes to the controls are gathered behind a timer, so a test changes a control,
 * calls FireTimer and compares the pairs. StoreMap then shows what the controls would write into a
 * slot. Nothing here writes the dialog's state back into the material, which therefore keeps the
 * values a test gave it.
 */
#include "gui/assets/CMapDialog.h"

#include "assets/CAssets.h"
#include "gui/kit/CClickSlider.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "tests/support/WidgetTestApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

// Indices into the dialog's m_apSliders and m_apResets, so the order has to match those arrays. It
// is unscoped so that the names can be used as subscripts directly.
enum ESlider
{
    Brightness = 0,
    Contrast,
    Saturation,
    Red,
    Green,
    Blue,
    Minimum,
    Maximum,
};

// The dialog open on one map of a material whose maps all name a file; every MapEdited kept.
struct SOpenMapDialog
{
    explicit SOpenMapDialog(int nSlot)
    {
        for (CAssets::STextureSlot& slot : m_material.Maps)
            slot.TexFilename = "/maps/bark.png";
        Open(nSlot);
    }
    // Can be called repeatedly to move the dialog to another slot. The connection is made again
    // each time, after EditMap. Tests that open twice still count a single notice per change, so
    // the earlier connection is gone by then.
    void Open(int nSlot)
    {
        m_dialog.EditMap(m_material, nSlot, nullptr, nullptr, QPoint(900, 100));
        QObject::connect(&m_dialog, &CMapDialog::MapEdited, &m_dialog,
                         [this](bool bUndo, bool bReload) { m_aEmitted.emplace_back(bUndo, bReload); });
    }
    // Finds the timer by type among the dialog's children.
    QTimer* EmitTimer() const { return m_dialog.findChild<QTimer*>(); }
    // What the timer's timeout does, without waiting for it.
    void FireTimer() { QMetaObject::invokeMethod(&m_dialog, "EmitTimer"); }

    // Must stay ahead of m_dialog: members are initialised in declaration order, and a widget
    // cannot be built before the application exists. The comma expression runs the call and stores
    // true.
    bool m_bApplication = (GLWidgetTestApp(), true);
    CAssets::SMaterial m_material;
    CMapDialog m_dialog;
    std::vector<std::pair<bool, bool>> m_aEmitted;
};

} // namespace

TEST(CMapDialog, SignedSlidersRunOnASquareLaw)
{
    // The position is divided by 10000 and squared with its sign kept: 5000 gives 0.5 and then
    // 0.25. The way back takes the root, so 0.5 becomes 0.7071 and position 7071.
    EXPECT_FLOAT_EQ(CMapDialog::SignedSliderValue(5000), 0.25f);
    EXPECT_FLOAT_EQ(CMapDialog::SignedSliderValue(-10000), -1.0f);
    EXPECT_FLOAT_EQ(CMapDialog::SignedSliderValue(0), 0.0f);
    EXPECT_EQ(CMapDialog::SignedSliderPosition(0.25f), 5000);
    EXPECT_EQ(CMapDialog::SignedSliderPosition(0.5f), 7071);
    EXPECT_EQ(CMapDialog::SignedSliderPosition(-0.5f), -7071);
}

TEST(CMapDialog, TheMapFrameNamesTheSizesThatDiffer)
{
    // The original size comes first and the current size second. Equal sizes are written once, and
    // a 16 x 16 map gets no size at all.
    EXPECT_EQ(CMapDialog::MapFrameTitle(1024, 1024, 1024, 1024), QStringLiteral("Map  ( 1024 x 1024 )"));
    EXPECT_EQ(CMapDialog::MapFrameTitle(1024, 1024, 512, 512), QStringLiteral("Map  ( 512 x 512 ) (Orig: 1024 x 1024 )"));
    EXPECT_EQ(CMapDialog::MapFrameTitle(16, 16, 16, 16), QStringLiteral("Map"));
}

TEST(CMapDialog, ControlsFollowTheMapsClass)
{
    SOpenMapDialog open(0);
    CMapDialog& d = open.m_dialog;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit Map - Color"));
    struct SState
    {
        int m_nSlot;
        bool m_bChannel, m_bToLinear, m_bNormalize, m_bInvertRgb, m_bBrightness, m_bSaturation, m_bRecolour;
    };
    // Slot 0 is a colour map, slot 2 the normal map, and slots 1 and 9 are single-channel maps,
    // which must behave alike. Some flags cover several controls: the brightness flag also stands
    // for Minimum, and the saturation flag also for the Blue reset.
    for (const SState& s : {SState{0, false, true, false, true, true, true, true},
                            SState{1, true, false, true, false, true, false, true},
                            SState{2, false, false, false, true, false, false, false},
                            SState{9, true, false, true, false, true, false, true}})
    {
        SCOPED_TRACE(s.m_nSlot);
        open.Open(s.m_nSlot);
        EXPECT_EQ(d.m_pChannel->isEnabled(), s.m_bChannel);
        EXPECT_EQ(d.m_pToLinear->isEnabled(), s.m_bToLinear);
        EXPECT_EQ(d.m_pNormalize->isEnabled(), s.m_bNormalize);
        EXPECT_TRUE(d.m_pInvert->isEnabled());
        EXPECT_EQ(d.m_pInvertRed->isEnabled(), s.m_bInvertRgb);
        EXPECT_EQ(d.m_apSliders[Brightness]->isEnabled(), s.m_bBrightness);
        EXPECT_EQ(d.m_apSliders[Minimum]->isEnabled(), s.m_bBrightness);
        // Stays enabled even for the normal map, where the brightness slider itself is disabled.
        EXPECT_TRUE(d.m_apResets[Brightness]->isEnabled());
        EXPECT_TRUE(d.m_apSliders[Contrast]->isEnabled());
        EXPECT_EQ(d.m_apSliders[Saturation]->isEnabled(), s.m_bSaturation);
        EXPECT_EQ(d.m_apResets[Blue]->isEnabled(), s.m_bSaturation);
        // isVisibleTo asks whether the control would show if the dialog did, so the result does
        // not depend on the dialog being on screen.
        EXPECT_EQ(d.m_pRemap->isVisibleTo(&d), s.m_bRecolour);
    }
}

TEST(CMapDialog, ADragSendsAtMostOneNoticePerIntervalAndAsksForOneUndoStep)
{
    SOpenMapDialog open(0);
    CMapDialog& d = open.m_dialog;
    EXPECT_TRUE(open.m_aEmitted.empty()); // filling the controls is no edit
    // Marks the start of a drag, which setValue alone does not do.
    emit d.m_apSliders[Brightness]->sliderPressed();
    d.m_apSliders[Brightness]->setValue(1000);
    QTimer* pTimer = open.EmitTimer();
    ASSERT_NE(pTimer, nullptr);
    EXPECT_TRUE(pTimer->isSingleShot());
    EXPECT_EQ(pTimer->interval(), 100);
    ASSERT_TRUE(pTimer->isActive());
    const int nLeft = pTimer->remainingTime();
    // A second change must leave the running timer alone. If each move restarted it, a steady drag
    // would hold back its notice until the mouse stopped.
    d.m_apSliders[Brightness]->setValue(2000);
    EXPECT_LE(pTimer->remainingTime(), nLeft); // not restarted
    pTimer->stop();
    open.FireTimer();
    d.m_apSliders[Brightness]->setValue(5000);
    open.FireTimer();
    // The recolour slider rebuilds the image.
    d.m_pRemap->setValue(3000);
    open.FireTimer();
    // The first notice of the drag asks for the undo step and the later ones do not. No release is
    // sent, so the recolour change also comes without one, but with reload set.
    const std::vector<std::pair<bool, bool>> aExpected = {{true, false}, {false, false}, {false, true}};
    EXPECT_EQ(open.m_aEmitted, aExpected);

    CAssets::STextureSlot stored;
    d.StoreMap(stored);
    // Brightness follows the square law, so 5000 is stored as 0.25, while the recolour slider is
    // linear and 3000 is stored as 0.3.
    EXPECT_FLOAT_EQ(stored.TexBrightness, 0.25f);
    EXPECT_FLOAT_EQ(stored.Generate->File.Remap, 0.3f);
    EXPECT_EQ(stored.TexFilename, "/maps/bark.png");
}

TEST(CMapDialog, NumberBoxesAskForReloadAndAnUndoStepOncePerDrag)
{
    SOpenMapDialog open(0);
    CMapDialog& d = open.m_dialog;
    d.m_pMapType->setCurrentIndex(3);
    open.FireTimer();
    d.m_pNoiseScale->setValue(4.0);
    open.FireTimer();
    emit d.m_pNoiseScale->StartSpin();
    d.m_pNoiseScale->setValue(5.0);
    open.FireTimer();
    d.m_pNoiseScale->setValue(6.0);
    open.FireTimer();
    emit d.m_pNoiseScale->EndSpin();
    // Choosing the type and setting the scale to 4 are steps of their own. Within the drag, 5 asks
    // for a step and 6 does not, and EndSpin sends no notice itself.
    const std::vector<std::pair<bool, bool>> aExpected = {{true, true}, {true, true}, {true, true}, {false, true}};
    EXPECT_EQ(open.m_aEmitted, aExpected);
    // The seed box holds what the record can.
    EXPECT_EQ(d.m_pNoiseSeed->maximum(), 2147483647.0);
    d.GenNoiseRandom();
    // The seed is random, so only its range can be checked.
    EXPECT_GE(d.m_pNoiseSeed->value(), 0.0);
    EXPECT_LE(d.m_pNoiseSeed->value(), 9999.0);
    CAssets::STextureSlot stored;
    d.StoreMap(stored);
    EXPECT_EQ(stored.Generate->Type, 3);
    EXPECT_FLOAT_EQ(stored.Generate->Noise.Scale, 6.0f);
}

TEST(CMapDialog, ClosingRightAfterAChangeStillDeliversIt)
{
    SOpenMapDialog open(0);
    CMapDialog& d = open.m_dialog;
    d.m_pInvert->click();
    ASSERT_TRUE(open.EmitTimer()->isActive());
    // Losing activation closes the dialog. The pending notice has to go out during that event,
    // since FireTimer is not called before the check.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&d, &deactivate);
    ASSERT_EQ(open.m_aEmitted.size(), 1u);
    EXPECT_EQ(open.m_aEmitted[0], std::make_pair(true, false));
    EXPECT_FALSE(d.isVisible());
    // The receiver is let go: later changes reach nobody.
    d.m_pInvert->click();
    open.FireTimer();
    EXPECT_EQ(open.m_aEmitted.size(), 1u);
}

TEST(CMapDialog, ResetAndPasteTouchOnlyTheControlsOfTheMap)
{
    SOpenMapDialog open(0);
    CMapDialog& d = open.m_dialog;
    // A colour map with every adjustment moved.
    CAssets::STextureSlot& colour = open.m_material.Maps[0];
    colour.TexContrast = 0.25f;
    colour.TexBrightness = 0.5f;
    colour.TexSaturation = 0.5f;
    colour.TexInvert = true;
    colour.TexInvertRed = true;
    colour.TexToLinear = false;
    // Opened again because the controls are filled from the record only when a map is opened.
    open.Open(0);
    d.ResetAdjustments();
    // The reset moves many controls but sends one notice, at once and without the timer. Reload
    // stays false because the source channel did not change.
    ASSERT_EQ(open.m_aEmitted.size(), 1u);
    EXPECT_EQ(open.m_aEmitted[0], std::make_pair(true, false));
    EXPECT_FALSE(d.m_pInvert->isChecked());
    EXPECT_FALSE(d.m_pInvertRed->isChecked());
    EXPECT_TRUE(d.m_pToLinear->isChecked());
    EXPECT_EQ(d.m_apSliders[Brightness]->value(), 0);
    // The neutral position of Maximum is the top of its range, not 0.
    EXPECT_EQ(d.m_apSliders[Maximum]->value(), 10000);

    // Copied from the colour map, pasted on the normal map: contrast and the inverts only.
    d.CopyAdjustments();
    EXPECT_TRUE(d.HasCopiedAdjustments());
    // Fixed at 0 so that a pasted brightness of 0.5 would show up as a moved slider.
    open.m_material.Maps[2].TexBrightness = 0.0f;
    open.Open(2);
    open.m_aEmitted.clear();
    d.PasteAdjustments();
    // The value comes from the colour map's record, where contrast is still 0.25 and the inverts
    // are set, not from the controls that were just reset. The root of 0.25 is 0.5, hence position
    // 5000.
    EXPECT_EQ(d.m_apSliders[Contrast]->value(), 5000);
    EXPECT_EQ(d.m_apSliders[Brightness]->value(), 0);
    EXPECT_TRUE(d.m_pInvert->isChecked());
    EXPECT_TRUE(d.m_pInvertRed->isChecked());
    EXPECT_FALSE(d.m_pToLinear->isChecked()); // disabled for a normal map: left alone
    ASSERT_EQ(open.m_aEmitted.size(), 1u);
    EXPECT_EQ(open.m_aEmitted[0], std::make_pair(true, false));

    // Reset on a single-channel map showing Alpha goes back to Red and reloads.
    open.m_material.Maps[1].TexSource = 4;
    open.Open(1);
    open.m_aEmitted.clear();
    d.ResetAdjustments();
    EXPECT_EQ(d.m_pChannel->currentIndex(), 0);
    ASSERT_EQ(open.m_aEmitted.size(), 1u);
    // Going back to another channel changes which image data is used, so this reset asks for a
    // reload, unlike the one on the colour map.
    EXPECT_EQ(open.m_aEmitted[0], std::make_pair(true, true));
}
