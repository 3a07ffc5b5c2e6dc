#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/properties/CPropertyBar.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"
#include "tests/support/AssetPaneWindow.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/WidgetTestApp.h"

#include <QDockWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace
{

QDockWidget* NarrowestPropertyDock(MainWindow& window)
{
    QDockWidget* pDock = nullptr;
    for (QWidget* pUp = window.GetPropertyBar(); pUp != nullptr && pDock == nullptr; pUp = pUp->parentWidget())
        pDock = qobject_cast<QDockWidget*>(pUp);
    if (pDock != nullptr)
        window.resizeDocks({pDock}, {pDock->minimumSizeHint().width()}, Qt::Horizontal);
    return pDock;
}

} // namespace

// In the window's own layout, with the property dock at its narrowest, a number field is wide
// enough for the value it shows: "1.000" once showed as "1.00(".
TEST(MainWindowPropertyFields, NumberFieldsShowTheirWholeValueInANarrowDock)
{
    ClearTestSettings();
    MainWindow window;
    window.resize(1280, 860);
    window.show();
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("VFX/Oak.avp")));
    CTreeModel& model = window.GetActiveTreeWindow()->GetTreeWindow().GetModel();
    CGenerator* pTrunk = nullptr;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        if (pGenerator->GetTemplateNode() != nullptr && pGenerator->GetTemplateNode()->GetTypeKey() == "Branch")
        {
            pTrunk = pGenerator;
            break;
        }
    }
    ASSERT_NE(pTrunk, nullptr);
    model.SetAllSelected(false, true);
    pTrunk->SetSelected(true);
    window.SelectionChanged(true);
    window.RebuildPropertyBar();
    CPropertyBar* pBar = window.GetPropertyBar();
    ASSERT_NE(NarrowestPropertyDock(window), nullptr);
    CScrollableToolbox& toolbox = *pBar->GetToolbox();
    toolbox.grab();
    int nFields = 0;
    for (CDoubleSpinBox* pSpin : toolbox.viewport()->findChildren<CDoubleSpinBox*>())
    {
        if (!pSpin->isVisible())
            continue;
        const QLineEdit* pEdit = pSpin->findChild<QLineEdit*>();
        ASSERT_NE(pEdit, nullptr);
        // The edit's own frame and text margins take a few pixels.
        EXPECT_GE(pEdit->width() - 4, pEdit->fontMetrics().horizontalAdvance(pEdit->text()))
            << pEdit->text().toStdString() << " in " << pEdit->width() << " px";
        ++nFields;
    }
    EXPECT_GT(nFields, 3);
}

// A button row carries its name on the button: "Select generators (1)" of a Geometry force made
// from the Hazel's stems once showed as "elect generators (" in the narrow dock.
TEST(MainWindowPropertyFields, ButtonRowsShowTheirWholeName)
{
    ClearTestSettings();
    MainWindow window;
    window.resize(1280, 860);
    window.show();
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    CTreeWindow& treeWindow = window.GetActiveTreeWindow()->GetTreeWindow();
    CTreeModel& model = treeWindow.GetModel();
    CGenerator* pStems = FindGeneratorByName(model, QStringLiteral("Stems"));
    ASSERT_NE(pStems, nullptr);
    model.SetAllSelected(false, true);
    pStems->SetSelected(true);
    window.SelectionChanged(true);
    treeWindow.AddForceFromGenerators(false);
    ASSERT_EQ(model.GetForces().size(), 1u);
    model.GetForces().front()->ResolveContainerForces();
    window.SelectionChanged(true);
    window.RebuildPropertyBar();
    ASSERT_NE(NarrowestPropertyDock(window), nullptr);
    CScrollableToolbox& toolbox = *window.GetPropertyBar()->GetToolbox();
    toolbox.grab();
    QStringList astrShown;
    for (QPushButton* pButton : toolbox.viewport()->findChildren<QPushButton*>())
    {
        if (!pButton->isVisible() || pButton->objectName() != QStringLiteral("PropertyButton"))
            continue;
        astrShown << pButton->text();
        EXPECT_GE(pButton->width(), pButton->fontMetrics().horizontalAdvance(pButton->text()) + 6)
            << pButton->text().toStdString() << " in " << pButton->width() << " px";
    }
    EXPECT_TRUE(astrShown.contains(QStringLiteral("Select generators (1)"))) << astrShown.join(u',').toStdString();
}

// A number box whose value a step down changes: above its range's least value and above 0, as
// many properties take no value below 0 whatever the box allows.
static bool WheelCanLower(CDoubleSpinBox& box)
{
    float fMinimum = 0.0f;
    float fMaximum = 0.0f;
    box.GetRange(fMinimum, fMaximum);
    return box.value() > double(fMinimum) && box.value() > 0.0;
}

// The wheel turned over the property list scrolls it, whatever number box it passes: a box hands
// the wheel on to the list unless the user has clicked into it, and a focused box's step is undone
// like any other edit.
TEST(MainWindowPropertyFields, TheWheelPassesNumberBoxesAndStepsOnlyAFocusedOne)
{
    SAssetPaneWindow app;
    app.m_window.show();
    ASSERT_TRUE(app.m_window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    CTreeModel& model = app.Model();
    CGenerator* pStems = FindGeneratorByName(model, QStringLiteral("Stems"));
    ASSERT_NE(pStems, nullptr);
    model.SetAllSelected(false, true);
    pStems->SetSelected(true);
    app.m_window.SelectionChanged(true);
    app.m_window.RebuildPropertyBar();
    CScrollableToolbox& toolbox = *app.m_window.GetPropertyBar()->GetToolbox();
    toolbox.grab();
    CDoubleSpinBox* pSpin = nullptr;
    for (CDoubleSpinBox* pCandidate : toolbox.viewport()->findChildren<CDoubleSpinBox*>())
        if (pCandidate->isVisible() && pCandidate->isEnabled() && WheelCanLower(*pCandidate) &&
            pSpin == nullptr)
            pSpin = pCandidate;
    ASSERT_NE(pSpin, nullptr);
    // True when the box took the wheel for itself.
    const auto wheel = [pSpin] {
        const QPointF at(pSpin->width() / 2.0, pSpin->height() / 2.0);
        QWheelEvent event(at, pSpin->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(pSpin, &event);
        return event.isAccepted();
    };
    const double dBefore = pSpin->value();
    const int nUndoSteps = app.UndoCount();
    EXPECT_FALSE(wheel());
    EXPECT_EQ(pSpin->value(), dBefore);
    EXPECT_FALSE(pSpin->hasFocus());
    EXPECT_EQ(app.UndoCount(), nUndoSteps);

    QApplication::setActiveWindow(&app.m_window);
    pSpin->setFocus();
    ASSERT_TRUE(pSpin->hasFocus());
    EXPECT_TRUE(wheel());
    EXPECT_LT(pSpin->value(), dBefore);
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo property change"));
    app.Undo();
    app.m_window.RebuildPropertyBar();
    toolbox.grab();
    CDoubleSpinBox* pAgain = nullptr;
    for (CDoubleSpinBox* pCandidate : toolbox.viewport()->findChildren<CDoubleSpinBox*>())
        if (pCandidate->isVisible() && pCandidate->isEnabled() && WheelCanLower(*pCandidate) &&
            pAgain == nullptr)
            pAgain = pCandidate;
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(pAgain->value(), dBefore);
}

// The panes tabbed beside the properties show their whole names on their tabs ("Pr...", "Ma..."
// and "Mater..." told the user nothing); where the tabs don't fit, the bar scrolls.
TEST(MainWindowPropertyFields, DockTabsShowTheirWholeNames)
{
    ClearTestSettings();
    MainWindow window;
    window.resize(1280, 860);
    window.show();
    ASSERT_NE(NarrowestPropertyDock(window), nullptr);
    window.grab();
    int nTabs = 0;
    for (QTabBar* pTabs : window.findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
    {
        if (!pTabs->isVisible())
            continue;
        for (int i = 0; i < pTabs->count(); ++i)
        {
            // A tab draws its text inside the style's padding.
            const int nPadding = pTabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, pTabs);
            EXPECT_GE(pTabs->tabRect(i).width(), pTabs->fontMetrics().horizontalAdvance(pTabs->tabText(i)) + nPadding)
                << pTabs->tabText(i).toStdString();
            ++nTabs;
        }
        EXPECT_TRUE(pTabs->usesScrollButtons());
    }
    EXPECT_GT(nTabs, 3);
}
