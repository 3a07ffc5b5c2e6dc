#pragma once

#include "app/MainWindow.h"
#include "framework/ZelProperty.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/kit/CScrollableToolboxItem.h"
#include "gui/properties/CPropertyBar.h"

#include <QString>

#include <functional>

// The main window's property bar row of the property, scrolled into view with its widgets built;
// null when the bar shows no such row.
inline CScrollableToolboxItem* PropertyBarRow(MainWindow& window, const QString& strKey)
{
    CScrollableToolbox* pToolbox = window.GetPropertyBar()->GetToolbox();
    // Laid out first, so that the scroll reaches the row's place.
    pToolbox->SetOption(false);
    pToolbox->grab();
    CScrollableToolboxItem* pFound = nullptr;
    std::function<void(CScrollableToolboxItem*)> walk = [&](CScrollableToolboxItem* pItem) {
        if (pFound == nullptr && pItem->GetProperty() != nullptr && pItem->GetProperty()->GetName() == strKey)
            pFound = pItem;
        for (CScrollableToolboxItem* pChild : pItem->GetChildren())
            walk(pChild);
    };
    for (CScrollableToolboxItem* pItem : pToolbox->GetItems())
        walk(pItem);
    if (pFound != nullptr)
    {
        pToolbox->ScrollToItem(pFound, true);
        pToolbox->grab();
    }
    return pFound;
}
