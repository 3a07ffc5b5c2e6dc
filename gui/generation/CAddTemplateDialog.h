#pragma once

#include "gui/generation/STemplateCategory.h"
#include "gui/kit/CClickAwayDialog.h"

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

    // Scanned by the first dialog of the process and fixed from then on.
    static const std::vector<STemplateCategory>& GetCatalogue();

public slots:
    void AddTemplate();

private:
    static void ScanTemplateFolders();
    void BuildTemplateList();

    CGenerationEditor* m_pEditor = nullptr; // not owned
    QVBoxLayout* m_pList = nullptr;
};
