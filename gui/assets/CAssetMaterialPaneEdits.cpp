/*
 * Turns the edits made in the pane's widgets into changes of the current material. A typical slot
 * first checks CanEditCurrent, works out from sender() which map channel or row is meant, records
 * an undo step, and only then writes the value and tells the model and views. The undo step comes
 * before the write so that it holds the old state. Map slots pass the channel through
 * m_nCurrentMap, which FindChannel must set before Current().Maps is indexed. Drags and the colour
 * dialog send many changes for one user action, so m_bSpinning and m_bUndoPending decide which of
 * them records a step.
 */
#include "gui/assets/CAssetMaterialPane.h"

#include "assets/UvAreaFile.h"
#include "framework/CSplineProperty.h"
#include "gui/kit/CSplineButton.h"
#include "gui/assets/CAssetPreview.h"
#include "gui/assets/CMapDialog.h"
#include "gui/assets/CUVMeshDialog.h"
#include "gui/kit/COpenGLPushButton.h"
#include "gui/kit/CClickSlider.h"
#include "gui/kit/CColorButton.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CMessageBox.h"
#include "gui/kit/CNoWheelComboBox.h"
#include "gui/kit/CWidgetKitHost.h"
#include "model/CTreeModel.h"

#include <QBuffer>
#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

QString CAssetMaterialPane::MapUndoLabel(int nChannel)
{
    return QString::fromLatin1(CAssets::GetTextureSlotName(nChannel)).toLower() + QStringLiteral(" change");
}

// Compares the sender with the value, enable and texture widgets of each channel. The null test
// matters because these arrays start out filled with null: a null sender would otherwise match a
// channel lacking one of its widgets. An unknown sender leaves m_nCurrentMap as it was.
void CAssetMaterialPane::FindChannel(QObject* pSender)
{
    for (int k = 0; k < kMapCount; ++k)
    {
        const auto nIndex = std::size_t(k);
        if (pSender != nullptr && (pSender == m_apMapValues[nIndex] || pSender == m_apMapEnabled[nIndex] ||
                                   pSender == m_apMapTextures[nIndex]))
            m_nCurrentMap = k;
    }
}

// The thumbnail stored in the material is renewed along with the views. RenderPreviewImage may
// give up, for instance while the preview is hidden; the redraw is requested all the same.
void CAssetMaterialPane::FinishMapEdit()
{
    m_pwPreview->repaint();
    RenderPreviewImage();
    RequestRedraw();
}

void CAssetMaterialPane::RenderPreviewImage()
{
    // A hidden preview draws no thumbnail, so the material keeps the one it has.
    if (m_pAssets == nullptr || CurrentIndex() < 0 || !m_pwPreview->isVisible())
        return;
    CAssets::SMaterial& material = Current();
    // Until the colour texture exists the preview would show the placeholder, not the material.
    if (material.m_aCombinedTextures[0] == 0)
        return;
    const QPixmap thumbnail = m_pwPreview->RenderToPixmap();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The PNG is encoded into a local buffer first. If drawing or encoding fails, Preview still
    // holds its former bytes, never half an image.
    if (thumbnail.isNull() || !buffer.open(QIODevice::WriteOnly) || !thumbnail.save(&buffer, "PNG", 100))
        return;
    material.Preview.assign(bytes.begin(), bytes.end());
    if (CWidgetKitHost* pHost = CWidgetKitHost::Get())
        pHost->RefreshMaterialSetPane();
}

// Acts on the channel in m_nCurrentMap, so FindChannel has to run first; for a channel other than
// kHeight it does nothing. With bTellModel false only the material's refresh flag is set and the
// model is not called from here.
void CAssetMaterialPane::MarkHeightChanged(bool bTellModel)
{
    if (m_nCurrentMap != kHeight)
        return;
    Current().m_bRefreshHeightMap = true;
    if (bTellModel && m_pModel != nullptr)
        m_pModel->OnDisplacementAssetsChanged(true, true);
}

// Looks the material up by id for each colour that arrives. The list may be reordered or shortened
// while the dialog is open, so a stored index or pointer could end up naming another material or
// none.
CAssets::SMaterial* CAssetMaterialPane::ColorTarget()
{
    // Only while the pane still shows the library the dialog was opened in.
    const int nIndex = m_pAssets != nullptr && m_pAssets == m_pColorAssets ? m_pAssets->FindMaterialIndex(m_nColorMaterialId) : -1;
    return nIndex >= 0 ? &m_pAssets->GetMaterials()[std::size_t(nIndex)] : nullptr;
}

void CAssetMaterialPane::MapColorButton()
{
    auto* pButton = qobject_cast<CColorButton*>(sender());
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (!CanEditCurrent() || pButton == nullptr || pHost == nullptr)
        return;
    // The channel must be found before m_nColorChannel copies it below. That copy keeps the dialog
    // on this map even when another map is touched meanwhile.
    FindChannel(pButton);
    m_nColorMaterialId = Current().ID;
    m_pColorAssets = m_pAssets;
    m_nColorChannel = m_nCurrentMap;
    pHost->EditColor(tr("Map Color"), pButton->GetColor(), this, SLOT(ColorChanged(QColor)),
                     pButton->mapToGlobal(pButton->rect().bottomLeft()));
    // Arms a single undo step for the colours the dialog will send: the first ColorChanged to find
    // the flag set records the step and clears it, and the colours after it overwrite the slot
    // without steps of their own.
    m_bUndoPending = true;
}

void CAssetMaterialPane::ColorChanged(const QColor& colour)
{
    if (!CanEditCurrent())
        return;
    // A colour pasted onto a button is for the current material; the dialog's for its own target.
    auto* pPasted = qobject_cast<CColorButton*>(sender());
    // When the dialog is the sender the cast gives null, and FindChannel then leaves the current
    // channel alone.
    FindChannel(pPasted);
    CAssets::SMaterial* pMaterial = pPasted != nullptr ? &Current() : ColorTarget();
    const int nChannel = pPasted != nullptr ? m_nCurrentMap : m_nColorChannel;
    // Scalar channels keep their number in ColorX, so a colour must not be written to a slot that
    // is not a colour slot.
    if (pMaterial == nullptr || !CAssets::STextureSlot::IsColorSlot(nChannel))
        return;
    // The buttons show the current material. If the dialog still edits an earlier one, its data
    // changes but the button must not take on its colour.
    if (pMaterial == &Current())
        if (auto* pButton = qobject_cast<CColorButton*>(m_apMapValues[std::size_t(nChannel)]))
            pButton->SetColor(colour);
    if (m_bUndoPending)
    {
        RecordUndo(MapUndoLabel(nChannel));
        m_bUndoPending = false;
    }
    CAssets::STextureSlot& slot = pMaterial->Maps[std::size_t(nChannel)];
    // The components are stored as fractions from 0 to 1: a red of 255 becomes 1.0 and a red of 51
    // becomes 0.2.
    slot.ColorX = float(colour.redF());
    slot.ColorY = float(colour.greenF());
    slot.ColorZ = float(colour.blueF());
    FinishMapEdit();
}

// Says whether this change needs an undo step, and uses up the pending flag. In a drag that sends
// three changes the answers are true, false, false, because the start of the drag set both flags.
// Outside a drag the answer is true each time. Call it once per change, as asking again gives a
// different answer.
bool CAssetMaterialPane::TakeSpinUndo()
{
    const bool bRecord = !m_bSpinning || m_bUndoPending;
    m_bUndoPending = false;
    return bRecord;
}

// Opens a drag: until EndTypedValue clears the flags, value changes apply at once and share one
// undo step. The back spacing and unwrap scale boxes use it too, so the flags are common to all
// these boxes.
void CAssetMaterialPane::MapValueStartScroll()
{
    m_bSpinning = true;
    m_bUndoPending = true;
}

void CAssetMaterialPane::MapValueDone()
{
    // Ends the drag before any return below, so that the flags are cleared even when there is
    // nothing to store.
    EndTypedValue();
    auto* pBox = qobject_cast<CDoubleSpinBox*>(sender());
    if (!CanEditCurrent() || pBox == nullptr)
        return;
    FindChannel(pBox);
    float& fStored = Current().Maps[std::size_t(m_nCurrentMap)].ColorX;
    // After a drag the value is already stored, so no second step is recorded. The box's double is
    // narrowed first because the stored value is a float: 0.1 as a double differs from 0.1f, and
    // without the cast an untouched box would look edited.
    if (float(pBox->value()) == fStored)
        return;
    RecordUndo(MapUndoLabel(m_nCurrentMap));
    fStored = float(pBox->value());
    FinishMapEdit();
    MarkHeightChanged(true);
}

void CAssetMaterialPane::EndTypedValue()
{
    m_bSpinning = false;
    m_bUndoPending = false;
}

void CAssetMaterialPane::MapValueChanged(double fValue)
{
    // Typed digits and arrow keys take effect when the box is left: one step, not one a keystroke.
    if (!CanEditCurrent() || !m_bSpinning)
        return;
    FindChannel(qobject_cast<CDoubleSpinBox*>(sender()));
    if (TakeSpinUndo())
        RecordUndo(MapUndoLabel(m_nCurrentMap));
    // A scalar map uses only ColorX of its slot; ColorY and ColorZ stay untouched.
    Current().Maps[std::size_t(m_nCurrentMap)].ColorX = float(fValue);
    FinishMapEdit();
    MarkHeightChanged(true);
}

void CAssetMaterialPane::MapEnabledButton()
{
    auto* pToggle = qobject_cast<QToolButton*>(sender());
    if (!CanEditCurrent() || pToggle == nullptr)
        return;
    FindChannel(pToggle);
    RecordUndo(MapUndoLabel(m_nCurrentMap));
    CAssets::STextureSlot& slot = Current().Maps[std::size_t(m_nCurrentMap)];
    // Asks for the reload to happen at once, where ResolutionComboChanged clears the same flag to
    // leave the work to the background streamer.
    slot.m_bLoadImmediately = true;
    slot.TexEnabled = pToggle->isChecked();
    slot.m_bReload = true;
    ShowMapButton(m_nCurrentMap, &Current());
    // The model hears of the height once the texture has been reloaded.
    MarkHeightChanged(false);
    FinishMapEdit();
}

void CAssetMaterialPane::MapImageButton()
{
    auto* pButton = qobject_cast<QPushButton*>(sender());
    if (!CanEditCurrent() || pButton == nullptr)
        return;
    FindChannel(pButton);
    if (m_pMapDialog == nullptr)
        m_pMapDialog = new CMapDialog(this);
    // Remembers the file of map 0, whichever map is opened, as the value that MapEdited compares
    // with to notice a new colour file.
    m_strColorMapFile = Current().Maps[0].TexFilename;
    m_pMapDialog->EditMap(Current(), m_nCurrentMap, this, SLOT(MapEdited(bool, bool)),
                          pButton->mapToGlobal(pButton->rect().topRight()));
}

void CAssetMaterialPane::MapEdited(bool bSaveForUndo, bool bForceReload)
{
    if (!CanEditCurrent() || m_pMapDialog == nullptr)
        return;
    // Must come before StoreMap, which writes the dialog's values into the slot.
    if (bSaveForUndo)
        RecordUndo(tr("map change"));
    CAssets::STextureSlot& slot = Current().Maps[std::size_t(m_nCurrentMap)];
    m_pMapDialog->StoreMap(slot);
    // A new colour file may have its normal, opacity and other maps beside it.
    if (Current().Maps[0].TexFilename != m_strColorMapFile)
    {
        // The remembered name is renewed before the siblings are offered, so that further edits
        // with the same colour file do not offer them again.
        m_strColorMapFile = Current().Maps[0].TexFilename;
        OfferSiblingMaps(Current());
        // Only maps already marked for reload are hurried; the others keep their textures and
        // flags.
        for (CAssets::STextureSlot& sibling : Current().Maps)
            if (sibling.m_bReload)
                sibling.m_bLoadImmediately = true;
        slot.m_bLoadImmediately = true;
        TellModelMaterials();
    }
    // Adjustments are shader inputs; only a new file or fill needs the texture rebuilt.
    if (bForceReload)
    {
        slot.m_bReload = true;
        slot.m_bLoadImmediately = true;
        MarkHeightChanged(true);
    }
    ShowMapButton(m_nCurrentMap, &Current());
    FinishMapEdit();
}

void CAssetMaterialPane::TextureFileDropped(const QString& strPath)
{
    if (!CanEditCurrent() || qobject_cast<QPushButton*>(sender()) == nullptr)
        return;
    FindChannel(sender());
    // A new file is an edit the user can take back.
    RecordUndo(tr("map change"));
    CAssets::STextureSlot& slot = Current().Maps[std::size_t(m_nCurrentMap)];
    slot.TexFilename = strPath.toStdString();
    slot.m_bReload = true;
    slot.m_bLoadImmediately = true;
    MarkHeightChanged(true);
    // The same work as FinishMapEdit, with UpdateGUI added before the redraw because the file name
    // was changed here directly and the pane's widgets have yet to show it.
    m_pwPreview->repaint();
    RenderPreviewImage();
    UpdateGUI();
    RequestRedraw();
}

void CAssetMaterialPane::ReloadAllMaps()
{
    if (!CanEditCurrent())
        return;
    // Only reload flags change, no setting of the material, so no undo step is recorded.
    for (CAssets::STextureSlot& slot : Current().Maps)
        slot.m_bReload = true;
    if (m_pModel != nullptr)
        m_pModel->OnMaterialListChanged(true, true, true);
    FinishMapEdit();
}

void CAssetMaterialPane::Update()
{
    if (m_pAssets == nullptr || m_bUpdating || CurrentIndex() < 0)
        return;
    // Has to precede the next line, which dereferences the profile curve.
    m_pSeasonCurve->EnsureProfileCurve();
    Current().SeasonCurve = *m_pSeasonCurve->GetProfileCurve();
    m_pwSeason->SetSplineProperties({m_pSeasonCurve}, true, false);
    // The full recompute is requested only when the property reports a change; the material set
    // pane is refreshed in either case.
    if (m_pSeasonCurve->IsChanged() && m_pModel != nullptr)
        m_pModel->RequestFullRecompute();
    if (CWidgetKitHost* pHost = CWidgetKitHost::Get())
        pHost->RefreshMaterialSetPane();
}

void CAssetMaterialPane::SlotSeasonCurve()
{
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (m_bUpdating || m_pAssets == nullptr || pHost == nullptr)
        return;
    // The curve editor records its own steps; the edit reaches the material through Update.
    pHost->EditSpline({m_pSeasonCurve}, 2, m_pwSeason->mapToGlobal(m_pwSeason->rect().topRight()), 0.0f, 1.0f, -1);
}

void CAssetMaterialPane::ResolutionComboChanged(int nRow)
{
    // The row itself is stored as the Resolution value, so the order of the combo box entries is
    // part of the data's meaning. Choosing the same row again neither records a step nor reloads
    // textures.
    if (!CanEditCurrent() || nRow == Current().Resolution)
        return;
    RecordUndo(tr("material change"));
    CAssets::SMaterial& material = Current();
    material.Resolution = nRow;
    // The new sizes load through the background streamer.
    for (CAssets::STextureSlot& slot : material.Maps)
    {
        slot.m_bLoadImmediately = false;
        slot.m_bReload = true;
    }
    material.m_bRefreshHeightMap = true;
    if (m_pModel != nullptr)
        m_pModel->OnDisplacementAssetsChanged(true, true);
    UpdateGUI();
    FinishMapEdit();
}

void CAssetMaterialPane::TwoSidedToggled(bool bOn)
{
    if (!CanEditCurrent())
        return;
    RecordUndo(tr("material change"));
    Current().TwoSided = bOn;
    UpdateGUI();
    FinishMapEdit();
}

void CAssetMaterialPane::VariationAmountChange(int nValue)
{
    if (!CanEditCurrent())
        return;
    if (TakeSpinUndo())
        RecordUndo(tr("material change"));
    // The slider's 0 to 10000 maps to 0 to 1 through a square root: 2500 gives 0.25 and is stored
    // as 0.5, while 10000 is stored as 1. The clamp keeps a negative number away from the root.
    // Code that sets the slider from the stored amount must square it.
    Current().VariationAmount = std::sqrt(std::clamp(float(nValue) / 10000.0f, 0.0f, 1.0f));
    RequestRedraw();
}

void CAssetMaterialPane::VariationColorClicked()
{
    auto* pButton = qobject_cast<CColorButton*>(sender());
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (!CanEditCurrent() || pButton == nullptr || pHost == nullptr)
        return;
    // The dialog's signal does not come from a swatch, so the one clicked is kept here for
    // VariationColorChanged to fall back on.
    m_pVariationButton = pButton;
    m_nColorMaterialId = Current().ID;
    m_pColorAssets = m_pAssets;
    m_nColorChannel = -1;
    pHost->EditColor(tr("Variation Color"), pButton->GetColor(), this, SLOT(VariationColorChanged(QColor)),
                     pButton->mapToGlobal(pButton->rect().bottomLeft()));
    m_bUndoPending = true;
}

void CAssetMaterialPane::VariationColorChanged(const QColor& colour)
{
    if (!CanEditCurrent())
        return;
    auto* pTarget = qobject_cast<CColorButton*>(sender());
    CAssets::SMaterial* pMaterial = pTarget != nullptr ? &Current() : ColorTarget();
    if (pTarget == nullptr)
        pTarget = m_pVariationButton;
    // The position in the array tells which colour is meant. A button that is not one of the three
    // swatches, or still null, ends the edit before anything is recorded.
    const auto it = std::find(m_apVariations.begin(), m_apVariations.end(), pTarget);
    if (it == m_apVariations.end() || pMaterial == nullptr)
        return;
    if (pMaterial == &Current())
        pTarget->SetColor(colour);
    if (m_bUndoPending)
    {
        RecordUndo(tr("variation change"));
        m_bUndoPending = false;
    }
    // Variations is a flat run of red, green and blue: swatch 0 owns entries 0 to 2, swatch 1 owns
    // 3 to 5 and swatch 2 owns 6 to 8.
    const auto nFirst = std::size_t(3 * (it - m_apVariations.begin()));
    pMaterial->Variations[nFirst] = float(colour.redF());
    pMaterial->Variations[nFirst + 1] = float(colour.greenF());
    pMaterial->Variations[nFirst + 2] = float(colour.blueF());
    RequestRedraw();
}

void CAssetMaterialPane::BackMaterialChanged(int /*nRow*/)
{
    if (!CanEditCurrent())
        return;
    RecordUndo(tr("material change"));
    // The id comes from the entry's data, since a row number says nothing about material ids. An
    // entry without data stores -1, meaning no back material.
    Current().BackMaterialID = m_pBackMaterial->currentData().isValid() ? m_pBackMaterial->currentData().toInt() : -1;
    if (m_pModel != nullptr)
        m_pModel->OnMaterialAssetsChanged(true, true, true);
    RequestRedraw();
}

void CAssetMaterialPane::BackSpacingStartScroll()
{
    MapValueStartScroll();
}

void CAssetMaterialPane::BackSpacingDone()
{
    EndTypedValue();
    // A finished drag has already stored this value, so only a typed or stepped one gets past this
    // test.
    if (!CanEditCurrent() || float(m_pBackSpacing->value()) == Current().BackSpacing)
        return;
    RecordUndo(tr("material change"));
    Current().BackSpacing = float(m_pBackSpacing->value());
    if (m_pModel != nullptr)
        m_pModel->OnMaterialAssetsChanged(true, true, true);
    RequestRedraw();
}

void CAssetMaterialPane::BackSpacingChanged(double fValue)
{
    if (!CanEditCurrent() || !m_bSpinning)
        return;
    if (TakeSpinUndo())
        RecordUndo(tr("material change"));
    Current().BackSpacing = float(fValue);
    if (m_pModel != nullptr)
        m_pModel->OnMaterialAssetsChanged(true, true, true);
    RequestRedraw();
}

void CAssetMaterialPane::UnwrapScaleStartScroll()
{
    MapValueStartScroll();
}

void CAssetMaterialPane::UnwrapScaleDone()
{
    EndTypedValue();
    if (!CanEditCurrent() || float(m_pwUnwrapScale->value()) == Current().UnwrapScale)
        return;
    RecordUndo(tr("unwrap scale change"));
    Current().UnwrapScale = float(m_pwUnwrapScale->value());
    // A change of unwrap scale invalidates the render buffers, where back spacing goes through
    // OnMaterialAssetsChanged instead.
    if (m_pModel != nullptr)
        m_pModel->InvalidateRenderBuffers();
    RequestRedraw();
}

void CAssetMaterialPane::UnwrapScaleChanged(double fValue)
{
    if (!CanEditCurrent() || !m_bSpinning)
        return;
    if (TakeSpinUndo())
        RecordUndo(tr("unwrap scale change"));
    Current().UnwrapScale = float(fValue);
    if (m_pModel != nullptr)
        m_pModel->InvalidateRenderBuffers();
    RequestRedraw();
}

void CAssetMaterialPane::AtlasChanged(int nRow)
{
    if (!CanEditCurrent())
        return;
    RecordUndo(tr("material change"));
    Current().Atlas = nRow;
}

void CAssetMaterialPane::AtlasNameChanged()
{
    // Leaving the field without changing its text must not add an empty undo step.
    if (!CanEditCurrent() || m_pAtlasName->text().toStdString() == Current().AtlasName)
        return;
    RecordUndo(tr("material change"));
    Current().AtlasName = m_pAtlasName->text().toStdString();
}

void CAssetMaterialPane::UnwrapActionChanged(int nRow)
{
    if (!CanEditCurrent())
        return;
    RecordUndo(tr("material change"));
    Current().UnwrapAction = nRow;
}

void CAssetMaterialPane::UserData()
{
    if (!CanEditCurrent() || m_pwUserData->text().toStdString() == Current().UserData)
        return;
    RecordUndo(tr("user data change"));
    Current().UserData = m_pwUserData->text().toStdString();
}

void CAssetMaterialPane::MakeGroup()
{
    if (!CanEditCurrent())
        return;
    RecordUndo(tr("add material set"));
    // Name and id are taken as values before AddMaterial, because the list grows there and a
    // reference from Current() might not survive it.
    const std::string strName = Current().Name + " Set";
    const int nId = Current().ID;
    const unsigned nNew = m_pAssets->AddMaterial(strName, -1);
    CAssets::SMaterial& set = m_pAssets->GetMaterials()[nNew];
    // The record is made a set with its one member before the index maps and the pane are
    // refreshed, so that they meet it as a set and not as another plain material.
    set.IsGroup = true;
    set.Members = {{nId, 1.0f}};
    m_pAssets->RebuildIndexMaps();
    UpdateGUI();
    AttachPanes();
    TellModelMaterials();
    // The new set is worked on in its own pane.
    if (CWidgetKitHost* pHost = CWidgetKitHost::Get())
        pHost->ShowAssetInPane(1, m_pAssets->GetMaterials()[nNew].ID);
}

void CAssetMaterialPane::PasteMapAdjustments()
{
    if (!CanEditCurrent() || !m_bClipboardFull)
        return;
    RecordUndo(tr("paste map adjustments"));
    // Copies channel by channel only how a map is adjusted. File names, enabled states and colours
    // of the target stay, so one look can be carried over to a material with other textures. No
    // reload flag is set here.
    for (int k = 0; k < kMapCount; ++k)
    {
        const CAssets::STextureSlot& source = m_sClipboard.Maps[std::size_t(k)];
        CAssets::STextureSlot& target = Current().Maps[std::size_t(k)];
        target.TexSource = source.TexSource;
        target.TexBrightness = source.TexBrightness;
        target.TexContrast = source.TexContrast;
        target.TexSaturation = source.TexSaturation;
        target.TexRed = source.TexRed;
        target.TexGreen = source.TexGreen;
        target.TexBlue = source.TexBlue;
        target.TexMin = source.TexMin;
        target.TexMax = source.TexMax;
        target.TexToLinear = source.TexToLinear;
        target.Normalize = source.Normalize;
        target.TexInvert = source.TexInvert;
        target.TexInvertRed = source.TexInvertRed;
        target.TexInvertGreen = source.TexInvertGreen;
        target.TexInvertBlue = source.TexInvertBlue;
    }
    NotifyMaterialChange();
}

void CAssetMaterialPane::AddMesh()
{
    if (!CanEditCurrent())
        return;
    RecordUndo(tr("material change"));
    // The id -1 stands for "None"; the new row waits for a mesh to be chosen or cut.
    Current().SupplementalCutoutMeshIDs.push_back(-1);
    UpdateGUI();
    RequestRedraw();
}

void CAssetMaterialPane::CutoutMeshChanged(int /*nRow*/)
{
    if (!CanEditCurrent())
        return;
    auto* pCombo = qobject_cast<QComboBox*>(sender());
    const int nRow = RowOf(m_pMeshRows, 0, pCombo);
    // The upper bound is inclusive because row 0 is the main mesh: with two supplemental ids the
    // valid rows are 0, 1 and 2. RowOf gives -1 for a combo box it does not find.
    if (nRow >= 0 && nRow <= int(Current().SupplementalCutoutMeshIDs.size()))
    {
        RecordUndo(tr("material change"));
        CutoutId(Current(), nRow) = pCombo->currentData().toInt();
    }
    if (m_pModel != nullptr)
        m_pModel->OnMaterialAssetsChanged(true, true, true);
}

void CAssetMaterialPane::GoToMesh()
{
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (!CanEditCurrent() || pHost == nullptr)
        return;
    const int nRow = RowOf(m_pMeshRows, 2, sender());
    if (nRow < 0 || nRow > int(Current().SupplementalCutoutMeshIDs.size()))
        return;
    // An id that names no mesh acts as "None".
    const int nId = CutoutId(Current(), nRow);
    if (nId >= 0 && m_pAssets->FindMeshIndex(nId) >= 0)
        pHost->ShowAssetInPane(2, nId);
}

void CAssetMaterialPane::EditCutoutMesh()
{
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (!CanEditCurrent() || pHost == nullptr)
        return;
    const int nRow = RowOf(m_pMeshRows, 1, sender());
    if (nRow < 0 || nRow > int(Current().SupplementalCutoutMeshIDs.size()))
        return;
    // Releases the button's pressed look by hand before the editor is opened.
    if (auto* pButton = qobject_cast<QPushButton*>(sender()))
        pButton->setDown(false);
    int nId = CutoutId(Current(), nRow);
    // A row without a mesh, or whose mesh is gone, gets a new embedded mesh cut from this
    // material; making it is part of the editor's first save, not an undo step of its own.
    if (nId < 0 || m_pAssets->FindMeshIndex(nId) < 0)
    {
        const unsigned uIndex = m_pAssets->AddMesh(Current().Name + " Cutout", -1);
        CAssets::SMesh& mesh = m_pAssets->GetMeshes()[uIndex];
        mesh.Embedded = true;
        mesh.MaterialID = Current().ID;
        // The mesh was added with -1, so its real id is read back from the record; the row and the
        // editor both need it.
        nId = mesh.ID;
        CutoutId(Current(), nRow) = nId;
        AttachPanes();
        if (m_pModel != nullptr)
            m_pModel->OnMaterialAssetsChanged(true, true, true);
        UpdateGUI();
    }
    pHost->EditCutoutOfMaterial(nId, Current().ID);
}

void CAssetMaterialPane::DeleteSupplementalMesh()
{
    if (!CanEditCurrent())
        return;
    const int nRow = RowOf(m_pMeshRows, 3, sender());
    std::vector<std::int32_t>& vIds = Current().SupplementalCutoutMeshIDs;
    // Row 0, the main mesh, cannot be deleted. Row n stands for entry n - 1, so deleting row 2
    // erases the second supplemental id.
    if (nRow < 1 || nRow > int(vIds.size()))
        return;
    RecordUndo(tr("material change"));
    vIds.erase(vIds.begin() + (nRow - 1));
    AttachPanes();
    if (m_pModel != nullptr)
        m_pModel->OnMaterialAssetsChanged(true, true, true);
    UpdateGUI();
}

void CAssetMaterialPane::AddUV()
{
    if (!CanEditCurrent())
        return;
    RecordUndo(tr("material change"));
    Current().UVAreas.push_back(UvAreaFile::NewArea(Current().UVAreas));
    UpdateGUI();
    RequestRedraw();
    // A new area is there to be placed: its editor opens on it.
    OpenUvEditor(int(Current().UVAreas.size()) - 1);
}

void CAssetMaterialPane::DeleteUV()
{
    if (!CanEditCurrent())
        return;
    const int nRow = RowOf(m_pUvRows, 1, sender());
    std::vector<CAssets::SUvArea>& vAreas = Current().UVAreas;
    // Unlike the mesh rows, UV rows match their areas directly: row 0 is area 0, and the row equal
    // to the size is already out of range.
    if (nRow < 0 || nRow >= int(vAreas.size()))
        return;
    RecordUndo(tr("material change"));
    vAreas.erase(vAreas.begin() + nRow);
    AttachPanes();
    if (m_pModel != nullptr)
        m_pModel->OnMaterialAssetsChanged(true, true, true);
    UpdateGUI();
}

void CAssetMaterialPane::EditUV()
{
    if (!CanEditCurrent())
        return;
    // A sender that is not found gives -1, which OpenUvEditor turns away.
    OpenUvEditor(RowOf(m_pUvRows, 0, sender()));
}

void CAssetMaterialPane::OpenUvEditor(int nRow)
{
    if (nRow < 0 || nRow >= int(Current().UVAreas.size()))
        return;
    // The editor is created and connected once, then reused. Connecting on every call would make
    // UVEdited run several times for one change.
    if (m_pUVEditor == nullptr)
    {
        m_pUVEditor = new CUVMeshDialog(window());
        connect(m_pUVEditor, &CUVMeshDialog::UVAreaChanged, this, &CAssetMaterialPane::UVEdited);
    }
    // The editor gets the material's id and the area's row, not a reference to the area, which
    // could dangle once areas are added or erased.
    m_pUVEditor->EditArea(m_pAssets, Current().ID, nRow);
}

void CAssetMaterialPane::UVEdited(bool bSaveForUndo)
{
    // The signal carries no area data, so nothing is written to the material here: this slot
    // records the step when asked and brings the pane, view and model up to date.
    if (bSaveForUndo)
        RecordUndo(tr("uv area change"));
    UpdateGUI();
    RequestRedraw();
    if (m_pModel != nullptr)
        m_pModel->OnMaterialAssetsChanged(true, true, true);
}

void CAssetMaterialPane::SaveUVs()
{
    SaveLoadUVs(true);
}

void CAssetMaterialPane::LoadUVs()
{
    SaveLoadUVs(false);
}

void CAssetMaterialPane::SaveLoadUVs(bool bSave)
{
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (!CanEditCurrent() || pHost == nullptr)
        return;
    // Exporting leaves the material as it is, so this branch records no undo step. An empty path
    // ends it without a warning.
    if (bSave)
    {
        const QString strPath = pHost->GetSaveFileName(this, tr("Export UV Areas"), tr("XML Files (*.xml)"), QString());
        // The writer keeps the old file when the new one cannot be written whole.
        if (!strPath.isEmpty() && !UvAreaFile::Write(strPath.toStdString(), Current().UVAreas))
            CMessageBox::Warning(this, tr("The UV areas could not be exported to %1.").arg(strPath), 0x1, 0x1);
        return;
    }
    const QString strPath =
        pHost->GetOpenFileName(this, tr("Import UV Areas"), tr("XML Files (*.xml);;All Files (*.*)"), QString());
    // The file is read into a separate list first. A cancelled dialog, a failed read or a file
    // without areas therefore changes nothing and leaves no undo step.
    std::vector<CAssets::SUvArea> vRead;
    if (strPath.isEmpty() || !UvAreaFile::Read(strPath.toStdString(), vRead) || vRead.empty())
        return;
    RecordUndo(tr("uv area change"));
    // Imported areas are appended, not merged: two areas plus three from the file make five, even
    // if some are identical.
    Current().UVAreas.insert(Current().UVAreas.end(), vRead.begin(), vRead.end());
    UpdateGUI();
    RequestRedraw();
    if (m_pModel != nullptr)
        m_pModel->OnMaterialAssetsChanged(true, true, true);
}
