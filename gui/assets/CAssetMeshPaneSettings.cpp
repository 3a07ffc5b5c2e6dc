/*
 * Writes the form's settings into the current mesh. The usual order in a slot is to ask
 * CanEditCurrent, take the undo step, write the value and tell the model. Changes of orientation,
 * flip, normals and winding also reload every level through ReloadAndRefresh. A drag of the scale
 * box differs: its step is taken once at the start, and the changes that follow write without a
 * new one.
 */
#include "gui/assets/CAssetMeshPane.h"

#include "framework/ZelSysApp.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CNoWheelComboBox.h"
#include "model/CTreeModel.h"

void CAssetMeshPane::ReloadAndRefresh()
{
    // The geometry is read first, so that the preview, the form and the model all meet the new
    // one.
    CAssets::LoadMesh(Current(), -1);
    ResetPreview();
    UpdateGUI();
    NotifyModel();
}

void CAssetMeshPane::OrientChange(int nRow)
{
    // A combo box reports row -1 when it has no selection, which is no choice to store.
    if (!CanEditCurrent() || nRow < 0)
        return;
    RecordUndo(tr("orient change"));
    // The rows are not in code order: the code is the row's data.
    Current().Orient = m_pwOrient->itemData(nRow).toInt();
    ReloadAndRefresh();
}

void CAssetMeshPane::FlipChange(int nRow)
{
    if (!CanEditCurrent() || nRow < 0)
        return;
    RecordUndo(tr("flip change"));
    // Here the row number itself is the code, so the order of the rows must not change.
    Current().Flip = nRow;
    ReloadAndRefresh();
}

void CAssetMeshPane::FlipNormals(bool bOn)
{
    if (!CanEditCurrent())
        return;
    RecordUndo(tr("flip normals change"));
    Current().FlipNormals = bOn;
    ReloadAndRefresh();
}

void CAssetMeshPane::FixWinding(bool bOn)
{
    if (!CanEditCurrent())
        return;
    RecordUndo(tr("winding fix change"));
    Current().FixWinding = bOn;
    ReloadAndRefresh();
}

void CAssetMeshPane::DraftIsSimple(bool bOn)
{
    if (!CanEditCurrent())
        return;
    RecordUndo(tr("draft mesh change"));
    Current().DraftIsSimple = bOn;
    UpdateGUI();
    NotifyModel();
}

void CAssetMeshPane::WindChange(int nRow)
{
    if (!CanEditCurrent() || nRow < 0)
        return;
    RecordUndo(tr("wind direction change"));
    float afAxis[3] = {0.0f, 0.0f, 0.0f};
    // Rows 0 to 2 are the positive axes and rows 3 to 5 the negative ones: row 4 gives index 4 % 3
    // = 1 and the value -1, so the axis is (0, -1, 0).
    afAxis[nRow % 3] = nRow < 3 ? 1.0f : -1.0f;
    Current().WindX = afAxis[0];
    Current().WindY = afAxis[1];
    Current().WindZ = afAxis[2];
    NotifyModel();
}

void CAssetMeshPane::RippleChange(int nRow)
{
    if (!CanEditCurrent() || nRow < 0)
        return;
    RecordUndo(tr("ripple direction change"));
    // Row 0 means the normal and stores (0, 0, 1) beside the flag. The other rows pick an axis:
    // row 2 clears Z and sets index (2 - 1) % 3 = 1, giving (0, 1, 0), while row 3 sets Z again.
    float afAxis[3] = {0.0f, 0.0f, 1.0f};
    Current().RippleDirectionIsNormal = nRow == 0;
    if (nRow > 0)
    {
        afAxis[2] = 0.0f;
        afAxis[(nRow - 1) % 3] = 1.0f;
    }
    Current().RippleDirX = afAxis[0];
    Current().RippleDirY = afAxis[1];
    Current().RippleDirZ = afAxis[2];
    NotifyModel();
}

void CAssetMeshPane::MoreChanged(int nRow)
{
    if (!CanEditCurrent() || nRow < 0)
        return;
    RecordUndo(tr("mesh lod change"));
    // The other mesh is stored by the id in the row's data, since rows shift when meshes are
    // added, removed or reordered.
    Current().MoreLodsMeshID = m_pMoreLods->currentData().toInt();
    NotifyModel();
}

void CAssetMeshPane::ScaleStartScroll()
{
    if (m_bUpdating)
        return;
    RecordUndo(tr("scale change"));
    m_bSpinning = true;
}

void CAssetMeshPane::ScaleChanged(double /*fValue*/)
{
    // Outside a drag the value is left for ScaleDone, which writes it together with its undo step.
    if (!m_bSpinning || !CanEditCurrent())
        return;
    Current().Scale = float(m_pwScale->value());
    NotifyModel();
}

void CAssetMeshPane::ScaleDone()
{
    if (!CanEditCurrent())
        return;
    // A drag already has its step from ScaleStartScroll; a value that was typed gets one here,
    // before the write.
    if (!m_bSpinning)
        RecordUndo(tr("scale change"));
    Current().Scale = float(m_pwScale->value());
    NotifyModel();
}

void CAssetMeshPane::SlotCollection(bool bOn)
{
    if (!CanEditCurrent())
        return;
    RecordUndo(tr("toggle collection"));
    CAssets::SetMeshCollection(Current(), bOn);
    UpdateGUI();
    NotifyModel();
    // UpdateGUI refills only this pane, so the property bar is asked for separately.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestPropertyBarRefresh(true, false);
}

void CAssetMeshPane::SlotSpineStyle(int nValue)
{
    if (!CanEditCurrent())
        return;
    RecordUndo(tr("spine collection change"));
    Current().SpineStyle = nValue;
    NotifyModel();
}

void CAssetMeshPane::SlotPivotStyle(int nValue)
{
    if (!CanEditCurrent())
        return;
    RecordUndo(tr("pivot style change"));
    Current().PivotStyle = nValue;
    NotifyModel();
}

// The form has no weight or collision-scale boxes: these slots only open a drag's undo step and
// tell the model, writing nothing.
void CAssetMeshPane::CollisionScaleStartScroll()
{
    if (m_bUpdating)
        return;
    RecordUndo(tr("collision scale change"));
    m_bSpinning = true;
}

void CAssetMeshPane::WeightStartScroll()
{
    if (m_bUpdating)
        return;
    RecordUndo(tr("weight change"));
    m_bSpinning = true;
}

void CAssetMeshPane::CollisionScaleChanged(double fValue)
{
    WeightChanged(fValue);
}

void CAssetMeshPane::WeightChanged(double /*fValue*/)
{
    // The flag is shared with the scale box; the base class's EndScroll lowers it.
    if (m_bUpdating || !m_bSpinning)
        return;
    NotifyModel();
}

void CAssetMeshPane::CollisionScaleDone()
{
    WeightDone();
}

void CAssetMeshPane::WeightDone()
{
    if (m_bUpdating)
        return;
    NotifyModel();
}
