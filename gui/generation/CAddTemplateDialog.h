#pragma once

#include "gui/kit/CClickAwayDialog.h"
#include "model/document/TemplateCatalogue.h"

#include <vector>

class CGenerationEditor;
class QVBoxLayout;

// The "Add Geometry" pop-up: one button per template file of the installed templates folder and
// its direct subfolders; a click adds that template to the active tree through the editor.
class CAddTemplateDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    CAddTemplateDialog(QWidget* pParent, CGenerationEditor* pEditor);

    // The templates the dialog offers, by folder.
    const std::vector<STemplateCategory>& GetCatalogue() const { return m_aCatalogue; }

public slots:
    void AddTemplate();

private:
    void BuildTemplateList();

    CGenerationEditor* m_pEditor = nullptr; // not owned
    QVBoxLayout* m_pList = nullptr;
    std::vector<STemplateCategory> m_aCatalogue;
};
