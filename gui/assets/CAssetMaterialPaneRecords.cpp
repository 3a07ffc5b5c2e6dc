/*
 * Carries the record side of the plain-material pane: it turns pane rows into entries of the
 * library's material list, which plain materials share with material sets, and copies one record's
 * values into the widgets. Callers pass row numbers among plain materials, and Material() converts
 * them to library indices on each call. Adding, pasting and swapping write the library; telling
 * the model is a separate step through NotifyModel. Showing goes the other way, from the record to
 * the widgets, and brings the cutout and UV lists to the number of rows the record needs.
 */
#include "gui/assets/CAssetMaterialPane.h"

#include "assets/MaterialSiblingMaps.h"
#include "gui/assets/CAssetPreview.h"
#include "gui/assets/MaterialRows.h"
#include "gui/kit/COpenGLPushButton.h"
#include "gui/kit/CClickSlider.h"
#include "gui/kit/CColorButton.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CMessageBox.h"
#include "gui/kit/CNoWheelComboBox.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/CSplineButton.h"
#include "framework/CSplineProperty.h"
#include "gui/kit/CWidgetKitHost.h"
#include "model/CTreeModel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace
{

// The clamp is for display only: a stored 1.5 shows as 1.0 while the slot keeps 1.5.
QColor SlotColor(const CAssets::STextureSlot& slot)
{
    return QColor::fromRgbF(std::clamp(slot.ColorX, 0.0f, 1.0f), std::clamp(slot.ColorY, 0.0f, 1.0f),
                            std::clamp(slot.ColorZ, 0.0f, 1.0f), 1.0f);
}

// The combo's rows: "None" (-1) and then each entry; the row of the value current, else "None".
void FillIdCombo(QComboBox& combo, const std::vector<std::pair<std::string, int>>& vEntries, int nValue)
{
    combo.clear();
    combo.addItem(QObject::tr("None"), -1);
    // Row 0 is "None", so an ID found nowhere ends there. With entries of IDs 4 and 9, the value 9
    // gives row 2 and the value 7 gives row 0.
    int nCurrent = 0;
    for (const auto& [strName, nId] : vEntries)
    {
        combo.addItem(QString::fromStdString(strName), nId);
        if (nId == nValue)
            nCurrent = combo.count() - 1;
    }
    combo.setCurrentIndex(nCurrent);
}

// A list row: a plain widget whose items stand in one line.
QHBoxLayout* MakeRowLayout(QWidget* pRow)
{
    pRow->setContentsMargins(0, 0, 0, 0);
    auto* pLayout = new QHBoxLayout(pRow);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(0, 0, 0, 0);
    return pLayout;
}

} // namespace

// Rows count plain materials only; the false asks for those, where the set pane passes true to the
// same helper.
int CAssetMaterialPane::LibraryIndex(int nRow) const
{
    return MaterialRows::LibraryIndex(m_pAssets, nRow, false);
}

// There is no range check: the cast would turn a negative index into a huge one, so the row must
// exist. Take the reference again after adding or removing a record, since the list may have
// moved.
CAssets::SMaterial& CAssetMaterialPane::Material(int nRow)
{
    return m_pAssets->GetMaterials()[std::size_t(LibraryIndex(nRow))];
}

const CAssets::SMaterial& CAssetMaterialPane::Material(int nRow) const
{
    return m_pAssets->GetMaterials()[std::size_t(LibraryIndex(nRow))];
}

int CAssetMaterialPane::CurrentIndex() const
{
    return LibraryIndex(m_nCurrent);
}

int CAssetMaterialPane::FindRecord(int nId) const
{
    return MaterialRows::RowOfId(m_pAssets, nId, false);
}

int CAssetMaterialPane::RecordCount() const
{
    return MaterialRows::RowCount(*m_pAssets, false);
}

std::string CAssetMaterialPane::RecordName(int nIndex) const
{
    return Material(nIndex).Name;
}

int CAssetMaterialPane::RecordId(int nIndex) const
{
    return Material(nIndex).ID;
}

void CAssetMaterialPane::SetRecordName(int nIndex, const std::string& strName)
{
    Material(nIndex).Name = strName;
}

// The result is a pane row, not a library index. With three plain materials before the call the
// count is then four and the new row is 3, however many sets lie between.
int CAssetMaterialPane::AddRecord(const std::string& strName)
{
    m_pAssets->AddMaterial(strName, -1);
    // Appended: the last plain material.
    return RecordCount() - 1;
}

void CAssetMaterialPane::RemoveRecord(int nIndex)
{
    m_pAssets->RemoveMaterial(unsigned(LibraryIndex(nIndex)));
}

void CAssetMaterialPane::SwapRecords(int nFirst, int nSecond)
{
    // Whole records trade places; material sets between them keep theirs.
    std::swap(Material(nFirst), Material(nSecond));
}

void CAssetMaterialPane::CopySettings(int nSource, int nTarget)
{
    const CAssets::SMaterial source = Material(nSource);
    MaterialRows::AssignKeepingIdentity(Material(nTarget), source);
}

void CAssetMaterialPane::CopyToClipboard(int nIndex)
{
    m_sClipboard = Material(nIndex);
}

// References are dropped in the target, not in the clipboard, so the same clipboard can still be
// pasted with its references whole into a library that has them.
void CAssetMaterialPane::PasteClipboard(int nTarget)
{
    MaterialRows::AssignKeepingIdentity(Material(nTarget), m_sClipboard);
    DropForeignReferences(Material(nTarget));
}

int CAssetMaterialPane::AddFromClipboard()
{
    const int nNew = AddRecord(m_sClipboard.Name);
    MaterialRows::AssignKeepingIdentity(Material(nNew), m_sClipboard);
    DropForeignReferences(Material(nNew));
    return nNew;
}

// A reference counts as present when its ID is found here. Missing cutout entries become -1 but
// are not removed, so the supplemental list keeps its length and its rows. An ID of -1 comes out
// as -1 either way. The back material must also be no set and not the material itself: a material
// of ID 7 pasted with BackMaterialID 7 ends with -1.
void CAssetMaterialPane::DropForeignReferences(CAssets::SMaterial& material) const
{
    // References into the library the material came from hold only where this one has them too.
    const auto DropMissingMesh = [this](std::int32_t& nId) {
        if (m_pAssets->FindMeshIndex(nId) < 0)
            nId = -1;
    };
    DropMissingMesh(material.CutoutMeshID);
    for (std::int32_t& nId : material.SupplementalCutoutMeshIDs)
        DropMissingMesh(nId);
    // A back material is another plain material of this library.
    if (const int nBack = m_pAssets->FindMaterialIndex(material.BackMaterialID);
        nBack < 0 || m_pAssets->GetMaterials()[std::size_t(nBack)].IsGroup || material.BackMaterialID == material.ID)
        material.BackMaterialID = -1;
}

int CAssetMaterialPane::AddFromFile(const std::string& strPath)
{
    const std::string strName = RecordNameFromPath(MaterialSiblingMaps::NameSourceOfImage(strPath));
    const int nNew = AddRecord(strName);
    CAssets::SMaterial& material = Material(nNew);
    // The chosen file is the Color map whatever its name says.
    MaterialSiblingMaps::TrySiblingMap(strPath, "", material, 0, true);
    // Comes after the Color map is set: the search receives only the material, so it has nothing
    // else to start from.
    OfferSiblingMaps(material);
    return nNew;
}

// The value 2 loads the other maps without asking, 0 asks first, and any other value adds nothing.
// Detection runs with false to learn whether there is anything to ask about, and with true to
// load.
void CAssetMaterialPane::OfferSiblingMaps(CAssets::SMaterial& material)
{
    if (m_nLoadOtherMaps == 2)
        MaterialSiblingMaps::DetectSiblingMaps(material, true);
    else if (m_nLoadOtherMaps == 0 && MaterialSiblingMaps::DetectSiblingMaps(material, false))
    {
        constexpr int kYes = 0x10;
        constexpr int kNo = 0x40;
        if (CMessageBox::Question(nullptr, tr("Files for other maps were detected.\n\nLoad those as well?"), kYes | kNo,
                                  kYes) == kYes)
            MaterialSiblingMaps::DetectSiblingMaps(material, true);
    }
}

void CAssetMaterialPane::AddSpecial()
{
    m_pwAddSpecial->setDown(false);
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (pHost == nullptr || m_pAssets == nullptr)
        return;
    const QStringList astrPaths = pHost->GetOpenFileNames(this, tr("Open Map"), FileFilter(), QString());
    if (!AddFiles(astrPaths))
        return;
    show();
    raise();
    // The host is given the record's ID, while m_nCurrent is a row; it is read only after AddFiles
    // has reported success.
    pHost->ShowAssetInPane(1, RecordId(m_nCurrent));
}

QString CAssetMaterialPane::FileFilter() const
{
    return QStringLiteral("Images (*.bmp *.exr *.gif *.hdr *.jpg *.jpeg *.png *.tga *.tif *.tiff);;Bitmap (*.bmp);;"
                          "Direct Draw Surface (*.dds);;OpenEXR (*.exr);;Compuserve GIF (*.gif);;Radiance RGBE (*.hdr);;"
                          "JPEG (*.jpg *.jpeg);;PNG (*.png);;Targa (*.tga);;TIFF (*.tif *.tiff);;All (*.*);;");
}

void CAssetMaterialPane::TellModelMaterials()
{
    if (m_pModel == nullptr)
        return;
    m_pModel->OnMaterialAssetsChanged(true, true, true);
    m_pModel->OnMaterialListChanged(true, true, true);
}

// Displacement is announced before the materials. Without a model this does nothing, while
// NotifyMaterialChange still goes on to attach the panes.
void CAssetMaterialPane::NotifyModel()
{
    if (m_pModel == nullptr)
        return;
    m_pModel->OnDisplacementAssetsChanged(true, true);
    TellModelMaterials();
}

void CAssetMaterialPane::NotifyMaterialChange()
{
    NotifyModel();
    AttachPanes();
}

void CAssetMaterialPane::ShowRecord(int nIndex)
{
    const CAssets::SMaterial& material = Material(nIndex);
    m_pPasteAdjustments->setEnabled(m_bClipboardFull);
    ShowMaps(material);
    m_pwTwoSided->setChecked(material.TwoSided);
    // The box shows the square of the stored amount in ten-thousandths: 0.5 gives 0.25 * 10000 =
    // 2500, and 1.0 gives 10000. Going back therefore takes a square root, sqrt(2500 / 10000) =
    // 0.5. The cast cuts off the fraction.
    m_pVariationAmount->setValue(int(material.VariationAmount * material.VariationAmount * 10000.0f));
    // Variations is one flat array with three channels per colour, so button 2 reads elements 6, 7
    // and 8.
    for (int i = 0; i < 3; ++i)
        m_apVariations[std::size_t(i)]->SetColor(QColor::fromRgbF(
            std::clamp(material.Variations[std::size_t(3 * i)], 0.0f, 1.0f),
            std::clamp(material.Variations[std::size_t(3 * i + 1)], 0.0f, 1.0f),
            std::clamp(material.Variations[std::size_t(3 * i + 2)], 0.0f, 1.0f), 1.0f));
    m_pwUnwrapScale->setValue(material.UnwrapScale);
    m_pwUserData->setText(QString::fromStdString(material.UserData));
    // The stored number is the combo row itself, so reordering the combo's rows would change what
    // existing records mean. The unwrap action and the atlas below work the same way.
    m_pwResolutionCombo->setCurrentIndex(material.Resolution);

    // Same rule as in DropForeignReferences: sets and the material itself are no back materials.
    // An ID outside this list shows as "None".
    std::vector<std::pair<std::string, int>> vBack;
    for (const CAssets::SMaterial& other : m_pAssets->GetMaterials())
        if (!other.IsGroup && other.ID != material.ID)
            vBack.emplace_back(other.Name, other.ID);
    FillIdCombo(*m_pBackMaterial, vBack, material.BackMaterialID);
    m_pBackSpacing->setValue(material.BackSpacing);

    ShowCutoutRows(material);
    ShowUvRows(material);
    // The commit marks the container changed: its next read writes the same curve back.
    m_pSeasonCurve->SetProfileCurve(material.SeasonCurve);
    m_pwSeason->SetSplineProperties({m_pSeasonCurve}, true, false);
    m_pwSeason->setEnabled(true);
    m_pUnwrapAction->setCurrentIndex(material.UnwrapAction);
    m_pAtlas->setCurrentIndex(material.Atlas);
    m_pAtlasName->setText(QString::fromStdString(material.AtlasName));
    LayoutMaps();
}

// The null material disables the map buttons and clears their tooltips. The other fields are not
// touched and keep what they last showed.
void CAssetMaterialPane::ShowNoRecord()
{
    m_pPasteAdjustments->setEnabled(false);
    m_pwPreview->SetMaterial(nullptr);
    for (int k = 0; k < kMapCount; ++k)
        ShowMapButton(k, nullptr);
}

void CAssetMaterialPane::ShowMaps(const CAssets::SMaterial& material)
{
    m_pwPreview->SetMaterial(&material);
    for (int k = 0; k < kMapCount; ++k)
    {
        const auto nIndex = std::size_t(k);
        const CAssets::STextureSlot& slot = material.Maps[nIndex];
        // The widget's type decides what is shown: a colour button takes all three channels, a
        // spin box ColorX alone, unclamped. A map with neither widget falls through both casts.
        if (auto* pColor = qobject_cast<CColorButton*>(m_apMapValues[nIndex]))
            pColor->SetColor(SlotColor(slot));
        else if (auto* pSpin = qobject_cast<CDoubleSpinBox*>(m_apMapValues[nIndex]))
            pSpin->setValue(slot.ColorX);
        ShowMapButton(k, &material);
        m_apMapEnabled[nIndex]->setChecked(slot.TexEnabled);
    }
}

// Row 0 is the main mesh and the rest follow shifted by one: row 2 is
// SupplementalCutoutMeshIDs[1]. The result is a reference for writing in place, good until that
// list changes size.
std::int32_t& CAssetMaterialPane::CutoutId(CAssets::SMaterial& material, int nRow)
{
    return nRow == 0 ? material.CutoutMeshID : material.SupplementalCutoutMeshIDs[std::size_t(nRow - 1)];
}

void CAssetMaterialPane::ResizeRows(QVBoxLayout* pLayout, int nCount, QWidget* (CAssetMaterialPane::*pMakeRow)())
{
    // Which rows go does not matter, because the callers refill those that remain. Deleting a
    // layout item leaves its widget alive, hence two deletes. They act at once, so a row must not
    // be removed here while its own signal is being handled.
    while (pLayout->count() > nCount)
    {
        QLayoutItem* pItem = pLayout->takeAt(0);
        delete pItem->widget();
        delete pItem;
    }
    while (pLayout->count() < nCount)
        pLayout->addWidget((this->*pMakeRow)());
}

// nItem is the widget's place in the row, such as 0 for the combo and 3 for the delete button of a
// cutout row. Returns -1 when no row holds the widget there.
int CAssetMaterialPane::RowOf(QVBoxLayout* pLayout, int nItem, const QObject* pWidget)
{
    for (int nRow = 0; nRow < pLayout->count(); ++nRow)
    {
        QWidget* pRow = pLayout->itemAt(nRow)->widget();
        if (pRow == nullptr || pRow->layout() == nullptr)
            continue;
        if (QLayoutItem* pItem = pRow->layout()->itemAt(nItem); pItem != nullptr && pItem->widget() == pWidget)
            return nRow;
    }
    return -1;
}

// The order of the items is a contract: ShowCutoutRows reaches the combo as item 0, the edit
// button as 1 and the delete button as 3. The delete button gets its icon there, because it
// depends on the row.
QWidget* CAssetMaterialPane::MakeCutoutRow()
{
    auto* pRow = new QWidget;
    QHBoxLayout* pLayout = MakeRowLayout(pRow);
    auto* pCombo = new CNoAdjustComboBox(pRow);
    pLayout->addWidget(pCombo, 1);
    auto* pEdit = new QPushButton(tr("Edit..."), pRow);
    pEdit->setObjectName(QStringLiteral("m_pEditMeshButton"));
    pLayout->addWidget(pEdit);
    auto* pGoTo = new QToolButton(pRow);
    pGoTo->setObjectName(QStringLiteral("m_pGoToMesh"));
    pGoTo->setIcon(CSVGIconEngine::Icon(QStringLiteral("arrow-fat-right")));
    pGoTo->setToolTip(tr("Go to mesh"));
    pLayout->addWidget(pGoTo);
    auto* pDelete = new QToolButton(pRow);
    pDelete->setObjectName(QStringLiteral("m_pDeleteMesh"));
    pDelete->setToolTip(tr("Delete this mesh"));
    pLayout->addWidget(pDelete);
    connect(pCombo, &QComboBox::currentIndexChanged, this, &CAssetMaterialPane::CutoutMeshChanged);
    connect(pGoTo, &QToolButton::clicked, this, &CAssetMaterialPane::GoToMesh);
    connect(pEdit, &QPushButton::clicked, this, &CAssetMaterialPane::EditCutoutMesh);
    connect(pDelete, &QToolButton::clicked, this, &CAssetMaterialPane::DeleteSupplementalMesh);
    return pRow;
}

// The edit button must stay item 0, where ShowUvRows looks for it; its text comes from there too.
QWidget* CAssetMaterialPane::MakeUvRow()
{
    auto* pRow = new QWidget;
    QHBoxLayout* pLayout = MakeRowLayout(pRow);
    auto* pEdit = new QPushButton(pRow);
    pEdit->setObjectName(QStringLiteral("m_pEditUVButton"));
    pLayout->addWidget(pEdit, 1);
    connect(pEdit, &QPushButton::clicked, this, &CAssetMaterialPane::EditUV);
    auto* pDelete = new QToolButton(pRow);
    pDelete->setObjectName(QStringLiteral("m_pDeleteMesh"));
    pDelete->setIcon(CSVGIconEngine::Icon(QStringLiteral("x")));
    pLayout->addWidget(pDelete);
    connect(pDelete, &QToolButton::clicked, this, &CAssetMaterialPane::DeleteUV);
    return pRow;
}

void CAssetMaterialPane::ShowCutoutRows(const CAssets::SMaterial& material)
{
    // The main mesh has its row even when it is unset, so two supplemental meshes make three rows
    // and none makes one.
    ResizeRows(m_pMeshRows, 1 + int(material.SupplementalCutoutMeshIDs.size()), &CAssetMaterialPane::MakeCutoutRow);
    std::vector<std::pair<std::string, int>> vMeshes;
    for (const CAssets::SMesh& mesh : m_pAssets->GetMeshes())
        vMeshes.emplace_back(mesh.Name, mesh.ID);
    for (int nRow = 0; nRow < m_pMeshRows->count(); ++nRow)
    {
        QLayout* pRow = m_pMeshRows->itemAt(nRow)->widget()->layout();
        const int nId = nRow == 0 ? material.CutoutMeshID : material.SupplementalCutoutMeshIDs[std::size_t(nRow - 1)];
        FillIdCombo(*qobject_cast<QComboBox*>(pRow->itemAt(0)->widget()), vMeshes, nId);
        // "None" too: the button makes the mesh it edits.
        pRow->itemAt(1)->widget()->setEnabled(true);
        auto* pDelete = qobject_cast<QToolButton*>(pRow->itemAt(3)->widget());
        pDelete->setEnabled(nRow > 0);
        pDelete->setIcon(nRow > 0 ? CSVGIconEngine::Icon(QStringLiteral("x")) : QIcon());
        // Row 0's button only keeps the columns aligned.
        pDelete->setStyleSheet(nRow > 0 ? QString() : QStringLiteral("background:transparent; border:0px;"));
    }
}

void CAssetMaterialPane::ShowUvRows(const CAssets::SMaterial& material)
{
    ResizeRows(m_pUvRows, int(material.UVAreas.size()), &CAssetMaterialPane::MakeUvRow);
    for (int nRow = 0; nRow < m_pUvRows->count(); ++nRow)
    {
        auto* pEdit = qobject_cast<QPushButton*>(m_pUvRows->itemAt(nRow)->widget()->layout()->itemAt(0)->widget());
        // A button takes "&" for its shortcut mark: the name shows it doubled.
        pEdit->setText(QString::fromStdString(material.UVAreas[std::size_t(nRow)].Name).replace(u'&', QStringLiteral("&&")));
        pEdit->setEnabled(true);
        pEdit->setToolTip(tr("Edit this UV area"));
    }
}

// A null material and a switched-off texture both give a disabled button without a tooltip, but in
// the second case the material is still passed on to ShowMaterial.
void CAssetMaterialPane::ShowMapButton(int k, const CAssets::SMaterial* pMaterial)
{
    COpenGLPushButton* pButton = m_apMapTextures[std::size_t(k)];
    const CAssets::STextureSlot* pSlot = pMaterial != nullptr ? &pMaterial->Maps[std::size_t(k)] : nullptr;
    pButton->setEnabled(pSlot != nullptr && pSlot->TexEnabled);
    pButton->setToolTip(pSlot != nullptr && pSlot->TexEnabled ? QString::fromStdString(pSlot->TexFilename) : QString());
    pButton->ShowMaterial(pMaterial, k);
}
