/*
 * Finds the generators whose template node has one of three legacy type keys and, once a dialog is
 * accepted, hands the chosen options to the model. The two selection flags decide both whether the
 * dialog opens and which option groups it shows.
 */
#include "gui/generation/CGenerationEditor.h"

#include "gui/generation/UpgradeDialog.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"

// The flags are only raised, so the caller starts them at false. True with both flags still false
// means that legacy generators exist but none is selected.
bool CGenerationEditor::FindLegacyGenerators(bool& bSpinesSelected, bool& bLeavesSelected) const
{
    if (m_pModel == nullptr)
        return false;
    bool bAny = false;
    for (const CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        const CNode* pNode = pGenerator->GetTemplateNode();
        if (pNode == nullptr)
            continue;
        const QString strKey = pNode->GetTypeKey();
        if (strKey == QLatin1String("Spine") || strKey == QLatin1String("SubDiv"))
        {
            bAny = true;
            bSpinesSelected = bSpinesSelected || pGenerator->IsSelected();
        }
        else if (strKey == QLatin1String("Leaf"))
        {
            bAny = true;
            bLeavesSelected = bLeavesSelected || pGenerator->IsSelected();
        }
    }
    return bAny;
}

void CGenerationEditor::SlotUpgradeLegacyGenerators()
{
    bool bSpines = false;
    bool bLeaves = false;
    FindLegacyGenerators(bSpines, bLeaves);
    if (!bSpines && !bLeaves)
        return;
    UpgradeDialog dialog(nullptr);
    dialog.ShowGroups(bSpines, bLeaves);
    // exec() runs its own event loop, so the model is tested again afterwards.
    if (dialog.exec() != QDialog::Accepted || m_pModel == nullptr)
        return;
    m_pModel->UpgradeLegacyGenerators(dialog.IsCreateCapsChecked(), dialog.IsCreateFrondsChecked(),
                                      dialog.IsExtensionsChecked(), dialog.IsIndividualLeavesChosen());
}
