#pragma once

#include "app/MainWindow.h"
#include "gui/generation/CGenerationEditor.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"

#include <QAction>
#include <QLatin1String>
#include <QMenu>

// The generation editor's "Add geometry to selected > Default generator > <type>" with only the
// named generator selected, as a right-click on it offers; the new generator, selected, or null.
inline CGenerator* AddDefaultGeneratorFromMenu(MainWindow& window, CTreeModel& model, const char* szParent,
                                               const char* szType)
{
    for (CGenerator* pGenerator : model.GetGenerators())
        pGenerator->SetSelected(pGenerator->GetName() == QLatin1String(szParent));
    QMenu menu;
    window.GetGenerationEditor()->BuildGeneratorMenu(&menu, false);
    QAction* pType = nullptr;
    for (QAction* pAdd : menu.actions())
        if (pAdd->text() == QLatin1String("Add geometry to selected") && pAdd->menu() != nullptr)
            for (QAction* pDefaults : pAdd->menu()->actions())
                if (pDefaults->text() == QLatin1String("Default generator") && pDefaults->menu() != nullptr)
                    for (QAction* pAction : pDefaults->menu()->actions())
                        if (pAction->text() == QLatin1String(szType))
                            pType = pAction;
    if (pType == nullptr)
        return nullptr;
    pType->trigger();
    CGenerator* pNew = nullptr;
    for (CGenerator* pGenerator : model.GetGenerators())
        if (pGenerator->IsSelected())
            pNew = pGenerator;
    return pNew;
}
