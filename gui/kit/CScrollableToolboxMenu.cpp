/*
 * Builds and runs the sheet's context menu: copying, pasting, favourites, script text and help.
 * ContextMenu shows the menu from CreateContextMenu and hands the number of the chosen action to
 * RunMenuAction, which does the work. Copying and pasting share one clipboard object, whose label
 * tells Paste whether it holds one item's records or those of the whole sheet. Favourites need an
 * application and pasting an active document; without them the command does nothing.
 */
#include "gui/kit/CScrollableToolbox.h"

#include "framework/SCopiedProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelPropertyClipboard.h"
#include "framework/ZelPropertyContainer.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CAviProperty.h"
#include "gui/kit/CScrollableToolboxItem.h"
#include "gui/kit/CWidgetKitHost.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>

#include <set>

namespace
{

constexpr const char* kszFavorites = "Favorites";
constexpr const char* kszCopiedAll = "All";

CTreeModel* ActiveModel()
{
    // The result is null without an application or an active document, so callers must check it.
    ZelSysApp* pApp = ZelSysApp::Get();
    CTreeDocument* pDocument = pApp != nullptr ? pApp->GetActiveDocument() : nullptr;
    return pDocument != nullptr ? &pDocument->GetModel() : nullptr;
}

void AddAction(QMenu* pMenu, const QString& strText, CScrollableToolbox::EMenuAction eAction, bool bEnabled = true)
{
    QAction* pAction = pMenu->addAction(strText);
    // No action is connected to a slot: the number travels in the action's data and ContextMenu
    // reads it back.
    pAction->setData(int(eAction));
    pAction->setEnabled(bEnabled);
}

// The items below pItem and pItem itself, in the order a stack visits them.
std::vector<CScrollableToolboxItem*> StackWalk(CScrollableToolboxItem* pItem)
{
    // Later children come first: a group G with rows A and B gives G, B, A.
    std::vector<CScrollableToolboxItem*> apVisited;
    std::vector<CScrollableToolboxItem*> apStack{pItem};
    while (!apStack.empty())
    {
        CScrollableToolboxItem* pTop = apStack.back();
        apStack.pop_back();
        apVisited.push_back(pTop);
        for (CScrollableToolboxItem* pChild : pTop->GetChildren())
            apStack.push_back(pChild);
    }
    return apVisited;
}

QString ContainerName(ZelProperty* pProperty)
{
    ZelPropertyContainer* pContainer = pProperty->GetContainer();
    return pContainer != nullptr ? pContainer->GetName() : QString();
}

} // namespace

std::vector<CScrollableToolboxItem*> CScrollableToolbox::SheetRows() const
{
    // Each row returned has a property that is not null, which callers use unchecked. When several
    // items share a property, only the first in sheet order is kept.
    std::vector<CScrollableToolboxItem*> apRows;
    std::set<ZelProperty*> setSeen;
    ForEachItem([&](CScrollableToolboxItem* pItem, int) {
        ZelProperty* pProperty = pItem->GetProperty();
        if (pProperty != nullptr && setSeen.insert(pProperty).second)
            apRows.push_back(pItem);
    });
    return apRows;
}

QMenu* CScrollableToolbox::CreateContextMenu(CScrollableToolboxItem* pItem)
{
    // The caller deletes the menu. The sheet is its parent, but that alone would keep each menu
    // alive until the sheet goes.
    auto* pMenu = new QMenu(this);
    AddAction(pMenu, QStringLiteral("Copy '") + pItem->GetName() + u'\'', MA_COPY_ONE);
    AddAction(pMenu, tr("Copy all visible"), MA_COPY_ALL);
    CTreeModel* pModel = ActiveModel();
    const SPropertyClipboard& clipboard = ZelPropertyClipboard();
    // The result of this call, with true as last argument, only enables the entry; Paste passes
    // false when the user picks it.
    const bool bCanPaste = pModel != nullptr &&
                           pModel->PasteProperties(clipboard.m_aValues, pItem->GetName(), pItem->GetProperty(), true);
    AddAction(pMenu, tr("Paste"), MA_PASTE, bCanPaste);
    pMenu->addSeparator();
    ZelSysApp* pApp = ZelSysApp::Get();
    // Removing and clearing are offered only while the favourites filter is on, adding only while
    // it is not.
    if (pApp != nullptr && pApp->GetPropertyFilterName() == QLatin1String(kszFavorites))
    {
        AddAction(pMenu, tr("Remove from 'Favorites'"), MA_REMOVE_FAVORITE);
        AddAction(pMenu, tr("Clear 'Favorites'"), MA_CLEAR_FAVORITES);
    }
    else
    {
        AddAction(pMenu, tr("Add to 'Favorites'"), MA_ADD_FAVORITE);
    }
    auto* pRow = qobject_cast<CAviProperty*>(pItem);
    if (pRow != nullptr && pItem->GetChildren().isEmpty())
    {
        pMenu->addSeparator();
        AddAction(pMenu, tr("Copy name for script"), MA_COPY_NAME);
        AddAction(pMenu, tr("Copy edit line for script"), MA_COPY_EDIT_LINE);
        ZelProperty* pProperty = pRow->GetProperty();
        // A spline property counts as PT_SPLINE whatever its GetType returns. A missing property
        // gives PT_UNINITIALIZED, so the test below does not reach HasEnumNames with a null
        // pointer.
        const int nType = pProperty != nullptr ? (pProperty->IsSplineProperty() ? int(PT_SPLINE) : pProperty->GetType())
                                               : int(PT_UNINITIALIZED);
        // The block does arithmetic on the value, so integers with enum names are left out.
        if (nType == PT_REAL || nType == PT_SPLINE || (nType == PT_INTEGER && !pProperty->HasEnumNames()))
            AddAction(pMenu, tr("Copy simple block for script"), MA_COPY_SIMPLE_BLOCK);
    }
    pMenu->addSeparator();
    AddAction(pMenu, tr("Help"), MA_HELP);
    return pMenu;
}

void CScrollableToolbox::ContextMenu(CScrollableToolboxItem* pItem)
{
    QMenu* pMenu = CreateContextMenu(pItem);
    QAction* pChosen = pMenu->exec(QCursor::pos());
    // Read before the menu is deleted, because the menu owns its actions. -1 means it was closed
    // without a choice.
    const int nAction = pChosen != nullptr ? pChosen->data().toInt() : -1;
    delete pMenu;
    if (nAction >= 0)
        RunMenuAction(pItem, EMenuAction(nAction));
}

void CScrollableToolbox::RunMenuAction(CScrollableToolboxItem* pItem, EMenuAction eAction)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    SPropertyClipboard& clipboard = ZelPropertyClipboard();
    ZelProperty* pProperty = pItem->GetProperty();
    switch (eAction)
    {
    case MA_COPY_ONE:
        clipboard.m_strLabel = pItem->GetName();
        // CopyTo appends, so the records of the last copy must be cleared first.
        clipboard.m_aValues.clear();
        pItem->CopyTo(clipboard.m_aValues);
        break;
    case MA_COPY_ALL:
        // The rows the sheet shows, each property once, so that a paste finds every key once.
        clipboard.m_strLabel = QLatin1String(kszCopiedAll);
        clipboard.m_aValues.clear();
        for (CScrollableToolboxItem* pRow : SheetRows())
            CAviProperty::CaptureRecord(pRow->GetProperty(), clipboard.m_aValues);
        break;
    case MA_PASTE:
        Paste(pItem);
        break;
    case MA_ADD_FAVORITE:
    case MA_REMOVE_FAVORITE:
    case MA_CLEAR_FAVORITES:
        if (pApp == nullptr)
            break;
        // On a group the command covers the properties of the items below it; items without a
        // property or container are skipped. Clearing goes by container type, so rows of the same
        // type repeat the same call.
        for (CScrollableToolboxItem* pVisited : StackWalk(pItem))
        {
            ZelProperty* pVisitedProperty = pVisited->GetProperty();
            ZelPropertyContainer* pContainer = pVisitedProperty != nullptr ? pVisitedProperty->GetContainer() : nullptr;
            if (pContainer == nullptr)
                continue;
            if (eAction == MA_ADD_FAVORITE)
                pApp->AddFavoriteProperty(pContainer->GetTypeKey(), pVisitedProperty->GetEditorName());
            else if (eAction == MA_REMOVE_FAVORITE)
                pApp->RemoveFavoriteProperty(pContainer->GetTypeKey(), pVisitedProperty->GetEditorName());
            else
                pApp->ClearFavoriteProperties(pContainer->GetTypeKey());
        }
        break;
    case MA_COPY_NAME:
        if (pProperty != nullptr)
            QGuiApplication::clipboard()->setText(u'"' + pProperty->GetEditorName() + u'"');
        break;
    case MA_COPY_EDIT_LINE:
        // For a container Box and a property Width this gives set_property_value("=Box", "Width",
        // VALUE), where VALUE is literal text for the user to replace.
        if (pProperty != nullptr)
            QGuiApplication::clipboard()->setText(QStringLiteral("set_property_value(\"=") + ContainerName(pProperty) +
                                                  QStringLiteral("\", \"") + pProperty->GetEditorName() +
                                                  QStringLiteral("\", VALUE)"));
        break;
    case MA_COPY_SIMPLE_BLOCK:
    {
        if (pProperty == nullptr)
            break;
        // A whole number writes the same block around its value as a real does.
        const double dValue = pProperty->GetReal();
        QString strText = QStringLiteral("RuleName = rule(\"Rule name\", 0.5, 0.0, 1.0)\n");
        strText += QStringLiteral("do\n");
        // For a value of 10, Range is 5 and the result runs from 5 to 15, with 10 at the middle of
        // the rule. A value of 0 gives a Range of 0, so the result stays at 0.
        strText += QString::asprintf("\tlocal Range = %g\n", dValue * 0.5);
        strText += QString::asprintf("\tlocal FinalValue = math.lerp(%4.2f - Range, %4.2f + Range, RuleName)\n", dValue,
                                     dValue);
        strText += QStringLiteral("\tset_property_value(\"=") + ContainerName(pProperty) + QStringLiteral("\", \"") +
                   pProperty->GetEditorName() + QStringLiteral("\", FinalValue)\n");
        strText += QStringLiteral("end\n");
        QGuiApplication::clipboard()->setText(strText);
        break;
    }
    case MA_HELP:
    {
        if (qobject_cast<CAviProperty*>(pItem) == nullptr)
            break;
        // The first row found below a group supplies the container for the help. The group's own
        // name goes with it, or the parent's name when a row itself was chosen.
        CScrollableToolboxItem* pLeaf = pItem;
        while (!pLeaf->GetChildren().isEmpty())
            pLeaf = pLeaf->GetChildren().front();
        QString strGroup = pItem->GetName();
        if (pLeaf == pItem && pItem->GetParent() != nullptr)
            strGroup = pItem->GetParent()->GetName();
        ZelProperty* pLeafProperty = pLeaf->GetProperty();
        CWidgetKitHost* pHost = CWidgetKitHost::Get();
        if (pLeafProperty != nullptr && pHost != nullptr)
            pHost->ShowContextHelp(pLeafProperty->GetContainer(), strGroup);
        break;
    }
    }
}

void CScrollableToolbox::Paste(CScrollableToolboxItem* pItem)
{
    CTreeModel* pModel = ActiveModel();
    if (pModel == nullptr)
        return;
    const SPropertyClipboard& clipboard = ZelPropertyClipboard();
    // The records of a single copied item go to the model in one call, with the target's name and
    // property.
    if (clipboard.m_strLabel != QLatin1String(kszCopiedAll))
    {
        pModel->PasteProperties(clipboard.m_aValues, pItem->GetName(), pItem->GetProperty(), false);
        return;
    }
    // Only rows whose key was copied take a value, each from its own record.
    for (CScrollableToolboxItem* pRow : SheetRows())
    {
        const QString strName = pRow->GetProperty()->GetEditorName();
        for (const SCopiedProperty& record : clipboard.m_aValues)
        {
            if (record.m_strName == strName)
            {
                // The row's property picks the target here, so the name is left empty, and the
                // search stops at the first record that matches.
                pModel->PasteProperties({record}, QString(), pRow->GetProperty(), false);
                break;
            }
        }
    }
}
