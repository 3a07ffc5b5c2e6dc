#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/properties/CPropertyBar.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/WidgetTestApp.h"

#include <QDockWidget>
#include <QLineEdit>

#include <gtest/gtest.h>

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
    QDockWidget* pDock = nullptr;
    for (QWidget* pUp = pBar; pUp != nullptr && pDock == nullptr; pUp = pUp->parentWidget())
        pDock = qobject_cast<QDockWidget*>(pUp);
    ASSERT_NE(pDock, nullptr);
    window.resizeDocks({pDock}, {pDock->minimumSizeHint().width()}, Qt::Horizontal);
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
