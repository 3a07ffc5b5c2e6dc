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
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/WidgetTestApp.h"

#include <QDockWidget>
#include <QLineEdit>
#include <QPushButton>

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
    CGenerator* pStems = nullptr;
    for (CGenerator* pGenerator : model.GetGenerators())
        if (pGenerator->GetName() == QStringLiteral("Stems"))
            pStems = pGenerator;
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
