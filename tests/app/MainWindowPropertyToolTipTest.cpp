#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/ZelProperty.h"
#include "framework/ZelPropertyContainer.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/kit/CScrollableToolboxItem.h"
#include "gui/properties/CPropertyBar.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/WidgetTestApp.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

// Asks the widget for its tooltip at the point, as a resting pointer does, and answers what shows
// (nothing when the widget declines the request).
QString ToolTipAt(QWidget* pWidget, const QPoint& point)
{
    QHelpEvent help(QEvent::ToolTip, point, pWidget->mapToGlobal(point));
    QCoreApplication::sendEvent(pWidget, &help);
    return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
}

std::vector<CScrollableToolboxItem*> LeafRows(const CScrollableToolbox& toolbox)
{
    std::vector<CScrollableToolboxItem*> apRows;
    std::function<void(CScrollableToolboxItem*)> walk = [&](CScrollableToolboxItem* pItem) {
        if (pItem->GetChildren().isEmpty() && pItem->GetProperty() != nullptr)
            apRows.push_back(pItem);
        for (CScrollableToolboxItem* pChild : pItem->GetChildren())
            walk(pChild);
    };
    for (CScrollableToolboxItem* pItem : toolbox.GetItems())
        walk(pItem);
    return apRows;
}

} // namespace

// Resting the pointer on a row of the Oak's branch generator shows that property's help text,
// over the row's label and over its value field alike.
TEST(MainWindowPropertyToolTip, RowsOfTheOaksBranchesShowTheirPropertiesDescriptions)
{
    ClearTestSettings();
    MainWindow window;
    window.resize(1400, 1000);
    window.show();
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("VFX/Oak.avp")));
    CTreeModel& model = window.GetActiveTreeWindow()->GetTreeWindow().GetModel();
    CGenerator* pBranches = nullptr;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        if (pGenerator->GetTemplateNode() != nullptr && pGenerator->GetTemplateNode()->GetTypeKey() == "Branch")
        {
            pBranches = pGenerator;
            break;
        }
    }
    ASSERT_NE(pBranches, nullptr);
    model.SetAllSelected(false, true);
    pBranches->SetSelected(true);
    window.SelectionChanged(true);
    window.RebuildPropertyBar();

    CScrollableToolbox& toolbox = *window.GetPropertyBar()->GetToolbox();
    toolbox.SetOption(false);
    toolbox.grab();
    const std::vector<CScrollableToolboxItem*> apRows = LeafRows(toolbox);
    ASSERT_GT(apRows.size(), 100u);
    int nShown = 0;
    int nFields = 0;
    for (CScrollableToolboxItem* pRow : apRows)
    {
        if (!pRow->IsHeaderVisible() && pRow->GetParent() != nullptr && pRow->GetParent()->IsCollapsed())
            continue;
        toolbox.ScrollToItem(pRow, true);
        toolbox.grab();
        if (!pRow->IsHeaderVisible())
            continue;
        ZelProperty* pProperty = pRow->GetProperty();
        const QString strExpected = pProperty->GetContainer()->GetPropertyDescription(pProperty);
        EXPECT_FALSE(strExpected.isEmpty()) << pProperty->GetName().toStdString();
        const QPoint label(pRow->GetHeader().left() + 8, pRow->GetHeader().center().y());
        EXPECT_EQ(ToolTipAt(toolbox.viewport(), label).toStdString(), strExpected.toStdString()) << pProperty->GetName().toStdString();
        ++nShown;
        // Whatever sits over the value (a number field's text, a combo box), when neither it nor the
        // widget holding it has a tooltip of its own, shows the row's.
        for (const int nX : {pRow->GetHeader().right() - 40, toolbox.GetLabelColumn() + 40})
        {
            QWidget* pField = toolbox.viewport()->childAt(nX, pRow->GetHeader().center().y());
            bool bOwnTip = false;
            for (QWidget* pUp = pField; pUp != nullptr && pUp != toolbox.viewport(); pUp = pUp->parentWidget())
                bOwnTip = bOwnTip || !pUp->toolTip().isEmpty();
            if (pField == nullptr || bOwnTip)
                continue;
            EXPECT_EQ(ToolTipAt(pField, pField->mapFrom(toolbox.viewport(), QPoint(nX, pRow->GetHeader().center().y())))
                          .toStdString(),
                      strExpected.toStdString())
                << pProperty->GetName().toStdString() << " " << pField->metaObject()->className();
            ++nFields;
        }
    }
    EXPECT_GT(nShown, 50);
    EXPECT_GT(nFields, 10);

    // Empty space below the last row shows nothing.
    toolbox.ScrollToItem(apRows.back(), true);
    toolbox.grab();
    const QRect last = apRows.back()->GetWhole();
    if (last.bottom() + 10 < toolbox.viewport()->height())
        EXPECT_TRUE(ToolTipAt(toolbox.viewport(), QPoint(last.left() + 8, last.bottom() + 8)).isEmpty());
}
