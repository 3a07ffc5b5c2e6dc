#pragma once

#include "app/MainWindow.h"
#include "gui/generation/CGenerationEditor.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"

#include <QAction>
#include <QLatin1String>
#include <QList>
#include <QMenu>
#include <QString>

// The entries of the generation editor's "Add geometry to selected > Default generator", built into
// the menu given, for the generators selected now.
inline QList<QAction*> DefaultGeneratorActions(MainWindow& window, QMenu& menu)
{
    window.GetGenerationEditor()->BuildGeneratorMenu(&menu, false);
    for (QAction* pAdd : menu.actions())
        if (pAdd->text() == QLatin1String("Add geometry to selected") && pAdd->menu() != nullptr)
            for (QAction* pDefaults : pAdd->menu()->actions())
                if (pDefaults->text() == QLatin1String("Default generator") && pDefaults->menu() != nullptr)
                    return pDefaults->menu()->actions();
    return {};
}

// That menu's entry for the type with only the named generator selected, as a right-click on it
// offers; the new generator, selected, or null.
inline CGenerator* AddDefaultGeneratorFromMenu(MainWindow& window, CTreeModel& model, const char* szParent,
                                               const QString& strType)
{
    for (CGenerator* pGenerator : model.GetGenerators())
        pGenerator->SetSelected(pGenerator->GetName() == QLatin1String(szParent));
    QMenu menu;
    QAction* pType = nullptr;
    for (QAction* pAction : DefaultGeneratorActions(window, menu))
        if (pAction->text() == strType)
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
