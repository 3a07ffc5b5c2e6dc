/*
 * Builds and runs the pane for material sets, which are records in the same library list as plain
 * materials, marked by IsGroup and holding weighted members that name plain materials by ID. For a
 * signal from a member's row, SenderRow turns the sending widget into a member index, and the slot
 * then works on that member. m_vChildren runs parallel to the shown set's Members, so a change to
 * one needs the same change to the other. Curves take a different path: the editor changes a
 * property of the pane, and Update copies it into the set or into the member's own material.
 */
#include "gui/assets/CAssetMaterialSetPane.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelSysApp.h"
#include "gui/assets/CMaterialGroupChildWidget.h"
#include "gui/assets/MaterialRows.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CNoWheelComboBox.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/CSplineButton.h"
#include "gui/kit/CWidgetKitHost.h"
#include "model/CTreeModel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{

// Filled by position, so the entries must keep the order of SAssetPaneKind's fields.
const SAssetPaneKind kMaterialSetKind{
    1,
    "AV_Material",
    "Material Sets",
    QSize(275, 250),
    "No material sets",
    "Material Set",
    "paste material set",
    "duplicate material set",
    "material sets change",
    "",
    "",
    "Drag this material and drop it on the model or a generator to use it",
    "Select a material to edit.\nMaterials are applied to geometry by dragging/dropping\nor selecting them from material "
    "properties.",
    "Manage the materials.",
    "",
};

} // namespace

CAssetMaterialSetPane::CAssetMaterialSetPane(QWidget* pParent) : CAssetPane(kMaterialSetKind, pParent)
{
    SetName(QStringLiteral("Material Set"));
    setAcceptDrops(false);
    // Sets are made from materials, never from files.
    disconnect(m_pwAddSpecial, nullptr, this, nullptr);
    m_pwAddSpecial->setEnabled(false);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);
    pLayout->addLayout(m_pTopRow);
    m_pGroupMaterial = new QWidget(this);
    m_pGroupMaterial->setObjectName(QStringLiteral("m_pGroupMaterial"));
    auto* pGroupLayout = new QVBoxLayout(m_pGroupMaterial);
    pGroupLayout->setSpacing(4);
    pGroupLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pGroupMaterial, 1);

    auto* pSettings = new QGroupBox(tr("Settings"), m_pGroupMaterial);
    pSettings->setObjectName(QStringLiteral("groupBox_2"));
    auto* pSettingsRow = new QHBoxLayout(pSettings);
    pSettingsRow->setContentsMargins(5, 5, 5, 5);
    auto* pOverrideLabel = new QLabel(tr("Override season"), pSettings);
    pOverrideLabel->setObjectName(QStringLiteral("label_3"));
    m_pOverrideSeason = new QCheckBox(pSettings);
    m_pOverrideSeason->setObjectName(QStringLiteral("m_pOverrideSeason"));
    m_pwSeason = new CSplineButton(pSettings);
    m_pwSeason->setObjectName(QStringLiteral("CurveButton"));
    pSettingsRow->addWidget(pOverrideLabel);
    pSettingsRow->addWidget(m_pOverrideSeason);
    pSettingsRow->addWidget(m_pwSeason);
    pSettingsRow->addStretch(1);
    pGroupLayout->addWidget(pSettings);

    auto* pMembers = new QGroupBox(tr("Members"), m_pGroupMaterial);
    pMembers->setObjectName(QStringLiteral("m_pChildren"));
    auto* pMembersLayout = new QVBoxLayout(pMembers);
    pMembersLayout->setSpacing(4);
    pMembersLayout->setContentsMargins(2, 2, 2, 2);
    auto* pAddRow = new QHBoxLayout;
    m_pAddChild = new QPushButton(tr("Add"), pMembers);
    m_pAddChild->setObjectName(QStringLiteral("m_pAddChild"));
    m_pAddChild->setIcon(CSVGIconEngine::Icon(QStringLiteral("plus-square")));
    pAddRow->addWidget(m_pAddChild);
    pAddRow->addStretch(1);
    pMembersLayout->addLayout(pAddRow);
    m_pChildrenScroll = new QScrollArea(pMembers);
    m_pChildrenScroll->setObjectName(QStringLiteral("m_pChildrenScroll"));
    m_pChildrenScroll->setWidgetResizable(true);
    auto* pContent = new QWidget;
    pContent->setObjectName(QStringLiteral("scrollAreaWidgetContents_2"));
    auto* pRows = new QVBoxLayout(pContent);
    pRows->setSpacing(4);
    pRows->setContentsMargins(0, 0, 0, 0);
    // The layout ends in a stretching spacer that keeps the rows at the top. AddChildRow relies on
    // this when it takes the last item away.
    pRows->addItem(new QSpacerItem(0, 231, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_pChildrenScroll->setWidget(pContent);
    pMembersLayout->addWidget(m_pChildrenScroll, 1);
    pGroupLayout->addWidget(pMembers, 1);

    connect(m_pAddChild, &QPushButton::clicked, this, &CAssetMaterialSetPane::AddChild);
    connect(m_pOverrideSeason, &QCheckBox::toggled, this, &CAssetMaterialSetPane::OverrideChanged);
    connect(m_pwSeason, &QPushButton::clicked, this, &CAssetMaterialSetPane::SlotSeasonCurve);

    // Made before UpdateGUI below, because showing a set writes its curve into this property.
    m_pSeasonCurve = new CSplineProperty(QStringLiteral("SeasonCurve"), this);
    m_pSeasonCurve->SetEnableFlags(false, true);
    AddProperty(m_pSeasonCurve);
    UpdateGUI();
}

CAssetMaterialSetPane::~CAssetMaterialSetPane()
{
    // Each row takes its curve out of the container part, which must still be there.
    for (CMaterialGroupChildWidget* pRow : m_vChildren)
        delete pRow;
    m_vChildren.clear();
    // These rows were handed to deleteLater earlier. A pointer whose row is gone already reads
    // null, and deleting null does nothing.
    for (const QPointer<CMaterialGroupChildWidget>& pRow : m_vGoingRows)
        delete pRow.data();
    m_vGoingRows.clear();
}

SGUID CAssetMaterialSetPane::GetClassId() const
{
    // The pane's own, never stored: no object of a document may share it.
    static const std::uint8_t s_auBytes[16] = {0x63, 0x7b, 0x1f, 0xe3, 0x9a, 0xe7, 0x05, 0x41,
                                               0x9a, 0xee, 0xee, 0x9f, 0x8e, 0xd4, 0x22, 0x0e};
    SGUID guid;
    // The copy reads sizeof(SGUID) bytes, so the type must not be larger than the 16-byte table.
    std::memcpy(&guid, s_auBytes, sizeof(guid));
    return guid;
}

QString CAssetMaterialSetPane::GetTypeKey() const
{
    return QStringLiteral("MaterialSetPane");
}

// The true selects sets, so rows here count sets only and skip the plain materials between them.
int CAssetMaterialSetPane::LibraryIndex(int nRow) const
{
    return MaterialRows::LibraryIndex(m_pAssets, nRow, true);
}

int CAssetMaterialSetPane::FindRecord(int nId) const
{
    return MaterialRows::RowOfId(m_pAssets, nId, true);
}

int CAssetMaterialSetPane::RecordCount() const
{
    return MaterialRows::RowCount(*m_pAssets, true);
}

std::string CAssetMaterialSetPane::RecordName(int nIndex) const
{
    return Set(nIndex).Name;
}

int CAssetMaterialSetPane::RecordId(int nIndex) const
{
    return Set(nIndex).ID;
}

void CAssetMaterialSetPane::SetRecordName(int nIndex, const std::string& strName)
{
    Set(nIndex).Name = strName;
}

// AddMaterial returns a library index, while callers expect a pane row. The flag has to be set
// before FindRecord, which looks among sets only.
int CAssetMaterialSetPane::AddRecord(const std::string& strName)
{
    CAssets::SMaterial& set = m_pAssets->GetMaterials()[m_pAssets->AddMaterial(strName, -1)];
    set.IsGroup = true;
    return FindRecord(set.ID);
}

void CAssetMaterialSetPane::RemoveRecord(int nIndex)
{
    m_pAssets->RemoveMaterial(unsigned(LibraryIndex(nIndex)));
}

void CAssetMaterialSetPane::SwapRecords(int nFirst, int nSecond)
{
    // Whole records trade places; plain materials between them keep theirs.
    std::swap(Set(nFirst), Set(nSecond));
}

void CAssetMaterialSetPane::CopySettings(int nSource, int nTarget)
{
    const CAssets::SMaterial source = Set(nSource);
    MaterialRows::AssignKeepingIdentity(Set(nTarget), source);
}

void CAssetMaterialSetPane::CopyToClipboard(int nIndex)
{
    m_sClipboard = Set(nIndex);
}

// Member IDs are not checked against this library. One that names no plain material here stays in
// the set, and ShowRecord marks its row as invalid.
void CAssetMaterialSetPane::PasteClipboard(int nTarget)
{
    MaterialRows::AssignKeepingIdentity(Set(nTarget), m_sClipboard);
}

int CAssetMaterialSetPane::AddFromClipboard()
{
    const int nNew = AddRecord(m_sClipboard.Name);
    PasteClipboard(nNew);
    return nNew;
}

// No set is made from a file: -1 stands for no new row, and the empty filter below goes with it.
int CAssetMaterialSetPane::AddFromFile(const std::string& /*strPath*/)
{
    return -1;
}

QString CAssetMaterialSetPane::FileFilter() const
{
    return QString();
}

void CAssetMaterialSetPane::NotifyModel()
{
    if (m_pModel != nullptr)
        m_pModel->OnMaterialListChanged(true, true, true);
}

// A set's ID gives null just like an unknown one, so a set cannot count as a member's material.
// Negative IDs stand for no material and skip the search. The pointer leads into the library list
// and should not be kept across an add or remove.
const CAssets::SMaterial* CAssetMaterialSetPane::PlainMaterial(int nId) const
{
    if (m_pAssets == nullptr || nId < 0)
        return nullptr;
    for (const CAssets::SMaterial& material : m_pAssets->GetMaterials())
        if (!material.IsGroup && material.ID == nId)
            return &material;
    return nullptr;
}

// Each entry carries the material's ID as its data, which ChildMaterialChanged reads back. The
// caller must have checked m_pAssets.
void CAssetMaterialSetPane::FillMaterials(CMaterialGroupChildWidget& row, int nId) const
{
    row.m_pMaterial->clear();
    for (const CAssets::SMaterial& material : m_pAssets->GetMaterials())
        if (!material.IsGroup)
        {
            row.m_pMaterial->addItem(QString::fromStdString(material.Name), material.ID);
            if (material.ID == nId)
                row.m_pMaterial->setCurrentIndex(row.m_pMaterial->count() - 1);
        }
    // A combo selects its first entry by itself when filled from empty. Without this reset an
    // unknown ID would look like the library's first plain material.
    if (PlainMaterial(nId) == nullptr)
        row.m_pMaterial->setCurrentIndex(-1);
}

void CAssetMaterialSetPane::ShowThumbnail(CMaterialGroupChildWidget& row, const CAssets::SMaterial* pMaterial, float fScale)
{
    if (pMaterial == nullptr || pMaterial->Preview.empty())
    {
        row.m_pPreview->setIcon(QIcon());
        return;
    }
    QImage image;
    // A thumbnail that does not decode leaves the icon as it was.
    if (!image.loadFromData(pMaterial->Preview.data(), int(pMaterial->Preview.size()), "PNG"))
        return;
    // Adding 0.5 rounds the width to the nearest pixel: a scale of 1.25 gives 62.5 + 0.5 = 63, a
    // scale of 1.0 gives 50. The height follows in proportion.
    row.m_pPreview->setIcon(QIcon(QPixmap::fromImage(image.scaledToWidth(int(50.0f * fScale + 0.5f), Qt::SmoothTransformation))));
}

// ShowRecord passes -1 to get a blank row, which it fills right away. The row joins m_vChildren at
// the very end, so until then RowIndexOf does not know its widgets.
void CAssetMaterialSetPane::AddChildRow(int nMaterialId)
{
    auto* pRow = new CMaterialGroupChildWidget(*this);
    FillMaterials(*pRow, nMaterialId);
    const CAssets::SMaterial* pMaterial = PlainMaterial(nMaterialId);
    // The fallback to the first plain material is for the picture alone; the combo stays without a
    // selection and the row's curve stays at its default.
    const CAssets::SMaterial* pShown = pMaterial;
    if (pShown == nullptr)
        for (const CAssets::SMaterial& material : m_pAssets->GetMaterials())
            if (!material.IsGroup)
            {
                pShown = &material;
                break;
            }
    ShowThumbnail(*pRow, pShown, 1.0f);
    pRow->m_pPreview->show();
    // The row's curve is its material's from the start: the container's next update would
    // otherwise write the fresh default over the material's own.
    if (pMaterial != nullptr)
        pRow->m_pSeasonCurve->SetProfileCurve(pMaterial->SeasonCurve);
    pRow->m_pSeason->SetSplineProperties({pRow->m_pSeasonCurve}, true, false);
    pRow->m_pSeason->setEnabled(!m_pOverrideSeason->isChecked());

    // Connected only after the combo is filled, so the filling above does not run
    // ChildMaterialChanged.
    connect(pRow->m_pMaterial, &QComboBox::currentIndexChanged, this, &CAssetMaterialSetPane::ChildMaterialChanged);
    connect(pRow->m_pDelete, &QToolButton::clicked, this, &CAssetMaterialSetPane::ChildMaterialDelete);
    connect(pRow->m_pSeason, &QPushButton::clicked, this, &CAssetMaterialSetPane::ChildMaterialSeasonCurve);
    connect(pRow->m_pWeight, &QDoubleSpinBox::valueChanged, this, &CAssetMaterialSetPane::ChildMaterialWeightChanged);
    connect(pRow->m_pWeight, &QDoubleSpinBox::editingFinished, this, &CAssetMaterialSetPane::ChildMaterialWeightDone);
    connect(pRow->m_pWeight, &CDoubleSpinBox::StartSpin, this, &CAssetMaterialSetPane::ChildMaterialWeightStartScroll);
    connect(pRow->m_pWeight, &CDoubleSpinBox::EndSpin, this, &CAssetMaterialSetPane::EndScroll);
    connect(pRow->m_pPreview, &QPushButton::clicked, this, &CAssetMaterialSetPane::ChildMaterialPreviewClicked);

    auto* pRows = qobject_cast<QVBoxLayout*>(m_pChildrenScroll->widget()->layout());
    if (pRows->count() > 0)
    {
        // The closing spacer makes way for the new row and a fresh one goes in behind it. Only the
        // spacer is given stretch, so it takes the spare height. takeAt hands the item to the
        // caller, which must delete it.
        pRows->setStretch(pRows->count() - 1, 0);
        delete pRows->takeAt(pRows->count() - 1);
    }
    pRows->addWidget(pRow);
    pRows->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    pRows->setStretch(pRows->count() - 1, 10);
    m_vChildren.push_back(pRow);
}

int CAssetMaterialSetPane::RowIndexOf(const QObject* pWidget) const
{
    if (pWidget == nullptr || !pWidget->isWidgetType())
        return -1;
    for (std::size_t k = 0; k < m_vChildren.size(); ++k)
        if (pWidget->parent() == m_vChildren[k])
            return int(k);
    return -1;
}

void CAssetMaterialSetPane::ShowRecord(int nIndex)
{
    const CAssets::SMaterial& set = Set(nIndex);
    m_nCurrent = nIndex;
    // Rows are reused: their number is matched to Members at the back, and the loop below refills
    // them all. Going from four members to two deletes the last two rows. Deletion is immediate,
    // so ChildMaterialDelete must not leave its sending row to this loop.
    while (m_vChildren.size() > set.Members.size())
    {
        delete m_vChildren.back();
        m_vChildren.pop_back();
    }
    while (m_vChildren.size() < set.Members.size())
        AddChildRow(-1);
    ZelSysApp* pApp = ZelSysApp::Get();
    const float fScale = pApp != nullptr ? pApp->GetDevicePixelRatio(true) : 1.0f;
    for (std::size_t k = 0; k < m_vChildren.size(); ++k)
    {
        CMaterialGroupChildWidget& row = *m_vChildren[k];
        const CAssets::SMaterial::SMember& member = set.Members[k];
        row.m_pWeight->setValue(double(member.Weight));
        row.m_pSeason->SetSplineProperties({row.m_pSeasonCurve}, true, false);
        FillMaterials(row, member.ID);
        if (const CAssets::SMaterial* pMaterial = PlainMaterial(member.ID))
        {
            ShowThumbnail(row, pMaterial, fScale);
            row.m_pSeasonCurve->SetProfileCurve(pMaterial->SeasonCurve);
            row.m_pSeason->setEnabled(!set.OverrideSeason);
        }
        else
        {
            // FillMaterials has left no selection, so an extra entry with ID -1 is added and
            // selected to show that the member's material is missing. The member's own ID is not
            // written here.
            row.m_pMaterial->addItem(tr("<INVALID>"), -1);
            row.m_pMaterial->setCurrentIndex(row.m_pMaterial->count() - 1);
            row.m_pPreview->setIcon(QIcon());
            row.m_pSeason->setEnabled(false);
        }
    }
    m_pSeasonCurve->SetProfileCurve(set.SeasonCurve);
    m_pwSeason->SetSplineProperties({m_pSeasonCurve}, true, false);
    m_pwSeason->setEnabled(set.OverrideSeason);
    m_pOverrideSeason->setChecked(set.OverrideSeason);
    const auto& vMaterials = m_pAssets->GetMaterials();
    // AddChild takes the first plain material for the new member, so there must be one.
    m_pAddChild->setEnabled(
        std::any_of(vMaterials.begin(), vMaterials.end(), [](const CAssets::SMaterial& m) { return !m.IsGroup; }));
    m_pwAddSpecial->setEnabled(false);
}

void CAssetMaterialSetPane::ShowNoRecord()
{
    m_pwAddSpecial->setEnabled(false);
}

// Relies on sender(), so it works only inside a slot that a signal has called directly. The
// m_bUpdating test keeps changes made while the widgets are being filled from being taken for user
// edits, and the last test drops a row that has no member.
int CAssetMaterialSetPane::SenderRow() const
{
    if (m_bUpdating || m_pAssets == nullptr || CurrentIndex() < 0)
        return -1;
    const int nRow = RowIndexOf(sender());
    return nRow >= 0 && std::size_t(nRow) < Set(m_nCurrent).Members.size() ? nRow : -1;
}

void CAssetMaterialSetPane::RecomputeAndRedraw()
{
    if (m_pModel != nullptr)
        m_pModel->RequestFullRecompute();
    RequestRedraw();
}

void CAssetMaterialSetPane::AddChild()
{
    if (!CanEditCurrent())
        return;
    // Recorded before the set is touched, so that undo goes back to the state without the member.
    RecordUndo(tr("child material change"));
    if (m_pModel != nullptr)
    {
        m_pModel->OnMaterialListChanged(true, true, true);
        m_pModel->RequestFullRecompute();
    }
    // The member starts with no material and weight 1, then takes the ID of the library's first
    // plain material. Its row is added in the same step, which keeps m_vChildren and Members
    // equally long.
    Current().Members.push_back({-1, 1.0f});
    for (const CAssets::SMaterial& material : m_pAssets->GetMaterials())
        if (!material.IsGroup)
        {
            Current().Members.back().ID = material.ID;
            AddChildRow(material.ID);
            break;
        }
    RecomputeAndRedraw();
}

// The refresh at the end switches which curve buttons are enabled: the set's own while overriding,
// the members' otherwise.
void CAssetMaterialSetPane::OverrideChanged(bool bChecked)
{
    if (!CanEditCurrent())
        return;
    RecordUndo(tr("override season change"));
    Current().OverrideSeason = bChecked;
    if (m_pModel != nullptr)
        m_pModel->RequestFullRecompute();
    UpdateGUI();
}

void CAssetMaterialSetPane::SlotSeasonCurve()
{
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (m_bUpdating || m_pAssets == nullptr || pHost == nullptr)
        return;
    // The curve editor records its own steps; the edit reaches the set through Update.
    pHost->EditSpline({m_pSeasonCurve}, 2, m_pwSeason->mapToGlobal(m_pwSeason->rect().topRight()), 0.0f, 1.0f, -1);
}

void CAssetMaterialSetPane::ChildMaterialChanged(int /*nRow*/)
{
    const int k = SenderRow();
    if (k < 0)
        return;
    CMaterialGroupChildWidget& row = *m_vChildren[std::size_t(k)];
    // Clearing a combo sets its index to -1; that is no choice and must not reach the set.
    if (row.m_pMaterial->currentIndex() < 0)
        return;
    RecordUndo(tr("child material change"));
    // The choice is read from the entry's data, not from its position, because positions skip sets
    // and shift as materials come and go.
    const int nId = row.m_pMaterial->currentData().toInt();
    Current().Members[std::size_t(k)].ID = nId;
    ShowThumbnail(row, PlainMaterial(nId), 1.0f);
    UpdateGUI();
    RecomputeAndRedraw();
}

void CAssetMaterialSetPane::ChildMaterialDelete()
{
    const int k = SenderRow();
    if (k < 0)
        return;
    RecordUndo(tr("child material change"));
    // The row's own button is still sending: the row goes once the signal has returned.
    CMaterialGroupChildWidget* pRow = m_vChildren[std::size_t(k)];
    // The row and the member leave at the same index k, so those behind them still match: deleting
    // 1 out of 0, 1 and 2 makes the old row 2 and the old member 2 both number 1.
    m_vChildren.erase(m_vChildren.begin() + k);
    pRow->hide();
    m_pChildrenScroll->widget()->layout()->removeWidget(pRow);
    pRow->deleteLater();
    // Drops pointers to rows Qt has deleted by now, so the list does not grow with each deletion.
    // The new row is then kept in it for the destructor, in case the pane ends before the event
    // loop deletes the row.
    std::erase_if(m_vGoingRows, [](const QPointer<CMaterialGroupChildWidget>& pGone) { return pGone.isNull(); });
    m_vGoingRows.emplace_back(pRow);
    Current().Members.erase(Current().Members.begin() + k);
    RecomputeAndRedraw();
}

void CAssetMaterialSetPane::ChildMaterialPreviewClicked()
{
    const int k = SenderRow();
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (k < 0 || pHost == nullptr)
        return;
    const int nId = Current().Members[std::size_t(k)].ID;
    if (PlainMaterial(nId) != nullptr)
        pHost->ShowAssetInPane(1, nId);
}

// The edited curve belongs to the member's plain material, not to the set, so other sets with the
// same material share the change. Update does the writing.
void CAssetMaterialSetPane::ChildMaterialSeasonCurve()
{
    const int k = SenderRow();
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (k < 0 || pHost == nullptr)
        return;
    RecordUndo(tr("child material change"));
    const CMaterialGroupChildWidget& row = *m_vChildren[std::size_t(k)];
    pHost->EditSpline({row.m_pSeasonCurve}, 2, row.m_pSeason->mapToGlobal(row.m_pSeason->rect().topRight()), 0.0f, 1.0f,
                      -1);
}

// One undo step covers the whole drag. m_bSpinning then lets ChildMaterialWeightChanged write each
// value and keeps ChildMaterialWeightDone from recording a second step.
void CAssetMaterialSetPane::ChildMaterialWeightStartScroll()
{
    if (SenderRow() < 0)
        return;
    RecordUndo(tr("child material change"));
    m_bSpinning = true;
}

// Outside a drag the value is ignored here: typing 2.5 can pass through 2 on the way, and
// editingFinished stores the final number.
void CAssetMaterialSetPane::ChildMaterialWeightChanged(double /*fValue*/)
{
    const int k = SenderRow();
    if (k < 0 || !m_bSpinning)
        return;
    Current().Members[std::size_t(k)].Weight = float(m_vChildren[std::size_t(k)]->m_pWeight->value());
    RecomputeAndRedraw();
}

// The weight is written either way; the undo step is recorded only when no drag has done so
// already.
void CAssetMaterialSetPane::ChildMaterialWeightDone()
{
    const int k = SenderRow();
    if (k < 0)
        return;
    if (!m_bSpinning)
        RecordUndo(tr("child material change"));
    Current().Members[std::size_t(k)].Weight = float(m_vChildren[std::size_t(k)]->m_pWeight->value());
    RecomputeAndRedraw();
}

// Here the curves flow back from the editor's properties into the library. Nothing runs while the
// pane is being filled, when the properties may still hold the previous record's curves.
void CAssetMaterialSetPane::Update()
{
    if (m_pAssets == nullptr || m_bUpdating || CurrentIndex() < 0)
        return;
    // Only a curve that differs from the record's changes the leaves that use the set.
    m_pSeasonCurve->EnsureProfileCurve();
    // Compared before the assignment on the next line, after which the two would no longer differ.
    bool bChanged = !(Current().SeasonCurve == *m_pSeasonCurve->GetProfileCurve());
    Current().SeasonCurve = *m_pSeasonCurve->GetProfileCurve();
    m_pwSeason->SetSplineProperties({m_pSeasonCurve}, true, false);
    for (std::size_t k = 0; k < m_vChildren.size() && k < Current().Members.size(); ++k)
    {
        CMaterialGroupChildWidget& row = *m_vChildren[k];
        const int nIndex = m_pAssets->FindMaterialIndex(Current().Members[k].ID);
        CAssets::SMaterial* pMaterial = nIndex >= 0 ? &m_pAssets->GetMaterials()[std::size_t(nIndex)] : nullptr;
        // The flag decides the direction. A changed row writes its curve to the material; an
        // unchanged one reads the material's, so edits made elsewhere show up. If rows 0 and 1 use
        // the same material and only row 0 changed, row 0 writes and row 1 picks up the new curve
        // in the same pass.
        if (row.m_pSeasonCurve->IsChanged())
        {
            row.m_pSeason->SetSplineProperties({row.m_pSeasonCurve}, true, false);
            if (pMaterial != nullptr)
            {
                row.m_pSeasonCurve->EnsureProfileCurve();
                // Keeps an earlier true: one differing curve is enough for the recompute at the
                // end.
                bChanged = bChanged || !(pMaterial->SeasonCurve == *row.m_pSeasonCurve->GetProfileCurve());
                pMaterial->SeasonCurve = *row.m_pSeasonCurve->GetProfileCurve();
            }
        }
        else if (pMaterial != nullptr)
        {
            row.m_pSeasonCurve->SetProfileCurve(pMaterial->SeasonCurve);
            row.m_pSeason->SetSplineProperties({row.m_pSeasonCurve}, true, false);
        }
    }
    if (bChanged && m_pModel != nullptr)
        m_pModel->RequestFullRecompute();
}
