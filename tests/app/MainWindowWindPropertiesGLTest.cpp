#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CScrollableToolboxItem.h"
#include "gui/properties/CAviValueRow.h"
#include "gui/properties/CPropertyBar.h"
#include "gui/render/CWindWizardDialog.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "scene/wind/CFan.h"
#include "scene/wind/SWindWizardChoices.h"
#include "tests/support/MainMenuAction.h"
#include "tests/support/MainWindowEditAction.h"
#include "tests/support/ModalDialogDriver.h"
#include "tests/support/PropertyBarRow.h"
#include "tests/support/ShownSampleWindow.h"
#include "tests/support/TreeSettled.h"
#include "tests/support/WindMenuAction.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QKeySequence>
#include <QPoint>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// The real main window shown with a Learning sample open and drawn, its wind object in the
// property bar as the wind menu's "Edit wind properties..." puts it there.
class MainWindowWindProperties : public testing::Test
{
protected:
    void Open(const char* pSample)
    {
        CTreeSubWindow* pSubWindow = ShowSampleWindow(m_pWindow, pSample, QSize(1400, 900));
        ASSERT_NE(pSubWindow, nullptr) << pSample;
        m_pTree = &pSubWindow->GetTreeWindow();
        m_pView = pSubWindow->GetFrame()->GetDisplayWidget();
        ASSERT_TRUE(WaitTreeDrawnAndSettled(*m_pTree, *m_pView, 120000));
        m_pDocument = &pSubWindow->GetDocument();
        m_pFan = m_pTree->GetModel().GetFan();
        ASSERT_NE(m_pFan, nullptr);
        EditWindProperties();
    }

    void EditWindProperties()
    {
        TriggerWindMenu(*m_pWindow, QStringLiteral("Edit wind properties..."));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_pWindow->IsPropertyBarRebuildPending(); }, 5000));
        ASSERT_EQ(m_pWindow->GetPropertyBar()->GetObjects(), std::vector<ZelPropertyContainer*>{m_pFan});
    }

    // The bar's row of the property, scrolled into view with its widgets built; null when the bar
    // shows no such row.
    CScrollableToolboxItem* Row(const QString& strKey) { return PropertyBarRow(*m_pWindow, strKey); }

    // A value typed into a number or curve row's box and confirmed, as the user does.
    void Type(const char* pKey, double dValue)
    {
        auto* pRow = qobject_cast<CAviValueRow*>(Row(QLatin1String(pKey)));
        ASSERT_NE(pRow, nullptr) << pKey;
        CDoubleSpinBox* pSpin = pRow->GetSpinBox();
        ASSERT_NE(pSpin, nullptr) << pKey;
        pSpin->setValue(dValue);
        emit pSpin->editingFinished();
    }

    float Value(const char* pKey)
    {
        ZelProperty* pProperty = m_pFan->FindProperty(QLatin1String(pKey));
        EXPECT_NE(pProperty, nullptr) << pKey;
        if (const auto* pCurve = dynamic_cast<const CSplineProperty*>(pProperty))
            return pCurve->GetBaseValue();
        return pProperty != nullptr ? float(pProperty->GetReal()) : 0.0f;
    }

    // The program's own idle step, served by the event loop, has closed the newest undo step.
    bool StepClosedByIdle()
    {
        return QTest::qWaitFor(
            [this] {
                return !m_pDocument->GetUndoSteps().empty() && m_pDocument->GetUndoSteps().back().m_pSnapshot == nullptr;
            },
            5000);
    }

    // Edit > Undo, as the user picks it.
    void Undo()
    {
        QAction* pUndo = MainWindowEditAction(*m_pWindow, QKeySequence::Undo);
        ASSERT_NE(pUndo, nullptr);
        pUndo->trigger();
    }

    // Tools > Wind Wizard..., answered "Stately shade tree", "Set them for me" and "Stormy", then OK.
    void RunStormyWindWizard()
    {
        QAction* pWizard = MainMenuAction(*m_pWindow, QStringLiteral("&Tools"), QStringLiteral("Wind Wizard..."));
        ASSERT_NE(pWizard, nullptr);
        bool bAsked = false;
        WhenModal<CWindWizardDialog>([&bAsked](CWindWizardDialog& dialog) {
            bAsked = true;
            dialog.GetModelCombo()->setCurrentIndex(SWindWizardChoices::ModelShadeTree);
            dialog.GetWeightsCombo()->setCurrentIndex(0);
            dialog.GetConditionsCombo()->setCurrentIndex(dialog.GetConditionsCombo()->findText(QStringLiteral("Stormy")));
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        pWizard->trigger();
        ASSERT_TRUE(bAsked);
    }

    // Whether the next frame drawn shows the wind's strength control.
    bool StrengthControlShown()
    {
        m_pView->grabFramebuffer();
        return m_pTree->GetWindOverlay().m_bShown;
    }

    std::unique_ptr<MainWindow> m_pWindow;
    CTreeWindow* m_pTree = nullptr;
    CDisplaySystemWidget* m_pView = nullptr;
    CTreeDocument* m_pDocument = nullptr;
    CFan* m_pFan = nullptr;
};

// Pixels of the two frames that differ clearly inside the box, given in the view's bottom-up pixels.
int DifferingPixels(const QImage& first, const QImage& second, int nLeft, int nBottom, int nRight, int nTop)
{
    int nDiffering = 0;
    for (int y = nBottom; y <= nTop; ++y)
    {
        for (int x = nLeft; x <= nRight; ++x)
        {
            const QRgb a = first.pixel(x, first.height() - 1 - y);
            const QRgb b = second.pixel(x, second.height() - 1 - y);
            nDiffering += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                                      std::abs(qBlue(a) - qBlue(b)) > 30
                              ? 1
                              : 0;
        }
    }
    return nDiffering;
}
} // namespace

TEST_F(MainWindowWindProperties, EachTypedWindValueAndEachPasteUndoesOnItsOwn)
{
    Open("Learning/Hazel.avp");
    m_pFan->FindProperty(u"Settings:Mode")->SetInt(CFan::knModeLegacy);
    m_pFan->FindProperty(u"Presets:Style")->SetInt(CFan::knStyleBest);
    m_pFan->Refresh();
    // The new kind's recompute done, no compute's end asks for an idle step on the edits' behalf.
    ASSERT_TRUE(WaitTreeDrawnAndSettled(*m_pTree, *m_pView, 120000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_pWindow->IsPropertyBarRebuildPending(); }, 5000));
    const char* const pKey = "Branch Motion:Level 1:Distance";
    const float fBefore = Value(pKey);
    ASSERT_NE(fBefore, 0.7f);

    // Two values typed one after the other, each closed by the idle step that follows it.
    Type(pKey, 0.7);
    EXPECT_FLOAT_EQ(Value(pKey), 0.7f);
    EXPECT_TRUE(StepClosedByIdle());
    Type(pKey, 0.9);
    EXPECT_FLOAT_EQ(Value(pKey), 0.9f);
    EXPECT_TRUE(StepClosedByIdle());
    Undo();
    EXPECT_FLOAT_EQ(Value(pKey), 0.7f);
    Undo();
    EXPECT_FLOAT_EQ(Value(pKey), fBefore);

    // Wind menu Copy, a typed value, Wind menu Paste: the paste's undo keeps the value typed.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_pWindow->IsPropertyBarRebuildPending(); }, 5000));
    TriggerWindMenu(*m_pWindow, QStringLiteral("Copy"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_pWindow->IsPropertyBarRebuildPending(); }, 5000));
    Type(pKey, 0.5);
    EXPECT_TRUE(StepClosedByIdle());
    TriggerWindMenu(*m_pWindow, QStringLiteral("Paste"));
    EXPECT_FLOAT_EQ(Value(pKey), fBefore);
    EXPECT_TRUE(StepClosedByIdle());
    EXPECT_EQ(m_pDocument->GetUndoSteps().back().m_strDescription, QStringLiteral("wind object paste"));
    Undo();
    EXPECT_FLOAT_EQ(Value(pKey), 0.5f);
}

// The wizard switches the wind on; its undo switches it off again as it was, and its redo on.
TEST_F(MainWindowWindProperties, UndoingTheWindWizardStopsTheWindItStarted)
{
    for (const auto& [pSample, nMode] : {std::pair{"Learning/Hazel.avp", CFan::knModeVfx},
                                         std::pair{"Games/Linden.avp", CFan::knModeGames}})
    {
        SCOPED_TRACE(pSample);
        Open(pSample);
        ASSERT_EQ(m_pFan->GetMode(), nMode);
        ASSERT_FALSE(m_pFan->IsEnabled());
        ASSERT_FALSE(StrengthControlShown());
        const float fGustStrength = Value("Gusting:Strength");

        RunStormyWindWizard();
        EXPECT_TRUE(m_pFan->IsEnabled());
        EXPECT_TRUE(StrengthControlShown());
        ASSERT_NE(Value("Gusting:Strength"), fGustStrength);

        QAction* pUndo = MainWindowEditAction(*m_pWindow, QKeySequence::Undo);
        ASSERT_NE(pUndo, nullptr);
        EXPECT_EQ(pUndo->text(), QStringLiteral("Undo Wind wizard"));
        pUndo->trigger();
        EXPECT_EQ(Value("Gusting:Strength"), fGustStrength);
        EXPECT_FALSE(m_pFan->IsEnabled());
        EXPECT_FALSE(m_pTree->GetModel().IsWindEnabled());
        EXPECT_FALSE(StrengthControlShown());

        QAction* pRedo = MainWindowEditAction(*m_pWindow, QKeySequence::Redo);
        ASSERT_NE(pRedo, nullptr);
        EXPECT_EQ(pRedo->text(), QStringLiteral("Redo Wind wizard"));
        pRedo->trigger();
        EXPECT_NE(Value("Gusting:Strength"), fGustStrength);
        EXPECT_TRUE(m_pFan->IsEnabled());
        EXPECT_TRUE(StrengthControlShown());
    }
}

TEST_F(MainWindowWindProperties, GustRowsAreGreyedExactlyWhileGustingIsOff)
{
    const char* const apszGustRows[] = {"Gusting:Frequency", "Gusting:Strength", "Gusting:Duration",
                                        "Gusting:Response Scalars:Rise", "Gusting:Response Scalars:Fall"};
    const auto expectRows = [&](bool bEnabled) {
        for (const char* pKey : apszGustRows)
        {
            SCOPED_TRACE(pKey);
            auto* pRow = qobject_cast<CAviValueRow*>(Row(QLatin1String(pKey)));
            ASSERT_NE(pRow, nullptr) << "greyed rows are still shown";
            EXPECT_EQ(pRow->GetProperty()->IsEnabled(), bEnabled);
            ASSERT_NE(pRow->GetFocusWidget(), nullptr);
            EXPECT_EQ(pRow->GetFocusWidget()->isEnabled(), bEnabled);
        }
    };

    // Both samples are saved with gusting on.
    for (const char* pSample : {"Learning/Bare_tree.avp", "Learning/Hazel.avp"})
    {
        SCOPED_TRACE(pSample);
        Open(pSample);
        ASSERT_TRUE(m_pFan->IsGustingEnabled());
        expectRows(true);
    }

    // A click on the switch greys them; Edit > Undo of the click brings them back.
    auto* pSwitch = qobject_cast<QCheckBox*>(Row(QStringLiteral("Gusting:Enabled"))->GetFocusWidget());
    ASSERT_NE(pSwitch, nullptr);
    ASSERT_TRUE(pSwitch->isChecked());
    pSwitch->click();
    EXPECT_FALSE(m_pFan->IsGustingEnabled());
    EXPECT_TRUE(StepClosedByIdle());
    expectRows(false);
    Undo();
    ASSERT_TRUE(m_pFan->IsGustingEnabled());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_pWindow->IsPropertyBarRebuildPending(); }, 5000));
    expectRows(true);
}

TEST_F(MainWindowWindProperties, AModeChosenInTheBarShowsThatModesRowsAtOnce)
{
    Open("Learning/Hazel.avp");
    m_pFan->FindProperty(u"Settings:Mode")->SetInt(CFan::knModeGames);
    m_pFan->FindProperty(u"Presets:Style")->SetInt(CFan::knStyleNoWind);
    m_pFan->Refresh();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_pWindow->IsPropertyBarRebuildPending(); }, 5000));
    ASSERT_NE(Row(QStringLiteral("SDK Shared Motion:Bend")), nullptr);

    // Legacy chosen in the Mode row's list, as the user picks it; the idle step serves the bar.
    CScrollableToolboxItem* pModeRow = Row(QStringLiteral("Settings:Mode"));
    ASSERT_NE(pModeRow, nullptr);
    auto* pCombo = qobject_cast<QComboBox*>(pModeRow->GetFocusWidget());
    ASSERT_NE(pCombo, nullptr);
    const int nLegacy = pCombo->findText(QStringLiteral("Legacy Quorvel / UnrealEngine"));
    ASSERT_GE(nLegacy, 0);
    pCombo->setCurrentIndex(nLegacy);
    ASSERT_EQ(m_pFan->GetMode(), CFan::knModeLegacy);
    EXPECT_TRUE(StepClosedByIdle());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_pWindow->IsPropertyBarRebuildPending(); }, 5000));
    // "No wind" shows the mode, the docs, the preset and the wizard, nothing else.
    EXPECT_EQ(Row(QStringLiteral("SDK Shared Motion:Bend")), nullptr);
    EXPECT_EQ(Row(QStringLiteral("Gusting:Enabled")), nullptr);
    EXPECT_EQ(Row(QStringLiteral("Settings:Strength")), nullptr);
    EXPECT_NE(Row(QStringLiteral("Presets:Style")), nullptr);
    EXPECT_NE(Row(QStringLiteral("Settings:Actions:Wind wizard...")), nullptr);
}

TEST_F(MainWindowWindProperties, TheHoveredStrengthHandlesNameRunsUpwardsInsideTheView)
{
    Open("Learning/Hazel.avp");
    // Wind on shows the sliders; without gusts only the strength handle is left, and at full
    // strength it stands at the top, clear of its name.
    TriggerWindMenu(*m_pWindow, QStringLiteral("Enabled\t8"));
    if (m_pFan->IsGustingEnabled())
        TriggerWindMenu(*m_pWindow, QStringLiteral("Gusting"));
    m_pFan->FindProperty(u"Settings:Strength")->SetReal(1.0);
    m_pFan->Refresh();
    m_pWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pWindow.get()));
    m_pView->grabFramebuffer();
    const CTreeWindow::SWindOverlay& wind = m_pTree->GetWindOverlay();
    ASSERT_TRUE(wind.m_bShown);
    ASSERT_FALSE(wind.m_bGusting);

    // The pointer first beside the sliders, then over the strength handle.
    const double dRatio = m_pView->devicePixelRatioF();
    const auto toWidget = [&](float fX, float fY) {
        return QPoint(int(fX / dRatio), m_pView->height() - 1 - int(fY / dRatio));
    };
    QTest::mouseMove(m_pView, toWidget(wind.m_fAxis - 200.0f, 0.5f * (wind.m_fBottom + wind.m_fTop)));
    const QImage plain = m_pView->grabFramebuffer();
    ASSERT_FALSE(wind.m_abHovered[CTreeWindow::WH_STRENGTH]);
    const COverlayPainter::SRect& handle = wind.m_aRects[CTreeWindow::WH_STRENGTH];
    // At full strength the handle's middle is the overlay's top edge: the pointer goes a little lower.
    QTest::mouseMove(m_pView, toWidget(0.5f * (handle[0] + handle[2]), 0.5f * (handle[1] + handle[3]) - 3.0f));
    // The move reaches the view through the display server.
    ASSERT_TRUE(QTest::qWaitFor([&wind] { return wind.m_abHovered[CTreeWindow::WH_STRENGTH]; }, 5000));
    const QImage hovered = m_pView->grabFramebuffer();
    ASSERT_EQ(plain.size(), hovered.size());

    const int a = int(wind.m_fAxis);
    const int B = int(wind.m_fBottom);
    const int w = plain.width();
    // The name hangs from the slider's foot beside the axis and runs up along it, in the few
    // pixels between the axis and the view's edge; nothing of it lies below the foot, where a
    // line of text running right would be cut off by the edge.
    ASSERT_GT(w - a, 16);
    EXPECT_GT(DifferingPixels(plain, hovered, a + 2, B + 20, a + 16, B + 60), 10);
    EXPECT_EQ(DifferingPixels(plain, hovered, a + 3, B - 14, w - 1, B - 2), 0);
}
