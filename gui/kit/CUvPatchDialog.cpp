/*
 * Lets the user pick a UV area and a placement for one property, and writes each choice at once.
 * The constructor leaves the area list empty; Refresh fills it from the material and selects the
 * current entry. Each user choice runs through BeginChange, the write, EndChange and then Refresh,
 * so the boxes show what the property now holds. m_bUpdating keeps changes made by Refresh itself
 * from coming back as user choices. The property is held by plain pointer and must outlive the
 * dialog's use of it.
 */
#include "gui/kit/CUvPatchDialog.h"

#include "assets/CAssets.h"
#include "framework/CUvPatchProperty.h"
#include "framework/ZelPropertyContainer.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <vector>

namespace
{

QLabel* UvPatchFormLabel(const QString& strText, QWidget* pParent)
{
    auto* pLabel = new QLabel(strText, pParent);
    pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    return pLabel;
}

} // namespace

CUvPatchDialog::CUvPatchDialog(CUvPatchProperty* pProperty, QWidget* pParent)
    : CClickAwayDialog(pParent), m_pProperty(pProperty)
{
    setObjectName(QStringLiteral("UvPatchDialog"));
    setWindowTitle(tr("Patch Options"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pGrid = new QGridLayout();
    m_pwMapArea = new QComboBox(this);
    m_pwMapArea->setObjectName(QStringLiteral("m_pwMapArea"));
    m_pwVSettingsCombo = new QComboBox(this);
    m_pwVSettingsCombo->setObjectName(QStringLiteral("m_pwVSettingsCombo"));
    m_pwVSettingsCombo->addItem(tr("Anywhere"));
    m_pwVSettingsCombo->addItem(tr("First"));
    pGrid->addWidget(UvPatchFormLabel(tr("UV Area"), this), 0, 0);
    pGrid->addWidget(m_pwMapArea, 0, 1);
    pGrid->addWidget(UvPatchFormLabel(tr("Placement"), this), 1, 0);
    pGrid->addWidget(m_pwVSettingsCombo, 1, 1);
    pGrid->setColumnStretch(1, 1);
    pLayout->addLayout(pGrid);
    pLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    resize(200, 102);
    // Connected after the placement entries are added, since adding the first entry to an empty
    // combo box changes its index and would call the slot.
    connect(m_pwVSettingsCombo, &QComboBox::currentIndexChanged, this, &CUvPatchDialog::VSettingsChanged);
    connect(m_pwMapArea, &QComboBox::currentIndexChanged, this, &CUvPatchDialog::AreaOptionChanged);
}

void CUvPatchDialog::Refresh()
{
    // Clearing, filling and selecting all emit currentIndexChanged; without this flag those
    // signals would write to the property and start another Refresh.
    m_bUpdating = true;
    m_pwVSettingsCombo->setCurrentIndex(m_pProperty->GetVSetting());
    // Any missing link from container to assets leaves just "Whole map" in the list, and the
    // stored area index is not touched.
    auto* pGenerator = dynamic_cast<CGenerator*>(m_pProperty->GetContainer());
    CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetModel() : nullptr;
    const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    m_pwMapArea->clear();
    m_pwMapArea->addItem(tr("Whole map"));
    m_bAnyEntry = false;
    std::vector<CAssets::SGroupMemberEntry> aMembers;
    if (pAssets != nullptr)
        pAssets->GetMaterialGroupMembers(m_pProperty->GetMaterialId(), aMembers);
    // A group of several materials has no one set of areas to offer.
    if (aMembers.size() == 1)
    {
        std::vector<CAssets::SUvArea> aAreas;
        pAssets->GetMaterialUvAreas(aMembers.front().ID, aAreas);
        // "Any" is offered only when there are at least two areas to choose between.
        if (aAreas.size() > 1)
        {
            m_bAnyEntry = true;
            m_pwMapArea->addItem(tr("Any"));
        }
        for (const CAssets::SUvArea& area : aAreas)
            m_pwMapArea->addItem(QString::fromStdString(area.Name));
        const int nAreaIndex = m_pProperty->GetAreaIndex();
        // Real areas follow the fixed entries: area 0 is entry 2 when "Any" is present and entry 1
        // when it is not.
        const int nOffset = m_bAnyEntry ? 2 : 1;
        if (nAreaIndex < int(aAreas.size()))
        {
            // Entry 0, "Whole map", remains selected unless one of the cases below applies.
            int nEntry = 0;
            if (nAreaIndex == CUvPatchProperty::kSpecialArea && m_bAnyEntry)
                nEntry = 1;
            else if (nAreaIndex >= 0)
                nEntry = nAreaIndex + nOffset;
            m_pwMapArea->setCurrentIndex(nEntry);
        }
        else
        {
            // The material lost the area the property named.
            BeginChange();
            m_pProperty->SetAreaIndex(CUvPatchProperty::kWholeMap);
            m_pProperty->MarkChanged();
            EndChange();
            m_pwMapArea->setCurrentIndex(0);
        }
    }
    m_bUpdating = false;
}

void CUvPatchDialog::VSettingsChanged(int nIndex)
{
    if (m_bUpdating)
        return;
    BeginChange();
    m_pProperty->SetVSetting(nIndex);
    EndChange();
    Refresh();
}

// Reverses the mapping used by Refresh: entry 3 means area 1 when "Any" is in the list and area 2
// when it is not. m_bAnyEntry must therefore match the list now shown.
void CUvPatchDialog::AreaOptionChanged(int nIndex)
{
    if (m_bUpdating)
        return;
    int nAreaIndex = nIndex - 1;
    if (nIndex == 0)
        nAreaIndex = CUvPatchProperty::kWholeMap;
    else if (m_bAnyEntry)
        nAreaIndex = nIndex == 1 ? CUvPatchProperty::kSpecialArea : nIndex - 2;
    BeginChange();
    m_pProperty->SetAreaIndex(nAreaIndex);
    m_pProperty->MarkChanged();
    EndChange();
    Refresh();
}

// Must run before the property is written, so that undo holds the old state. Without an
// application object the change still goes ahead, but no undo is recorded.
void CUvPatchDialog::BeginChange()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(m_pProperty->GetContainer(), QStringLiteral("property change"), false);
}

void CUvPatchDialog::EndChange()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestRedraw();
        // The row's title shows the choice.
        pApp->RequestPropertyBarRefresh(true, false);
    }
}
