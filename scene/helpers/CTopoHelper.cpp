/*
 * Links a draggable dot to one region end of its owner, in both directions. A move reaches
 * InvalidateTransform, which passes the new place to the owner and then lets the owner refresh the
 * dot. m_bUpdating and m_vecReported keep that answer from counting as another move. Placements
 * that must not be reported go through SetTranslationQuietly. Undo steps are taken before a change
 * and recorded on the owner's data where it offers a record.
 */
#include "scene/helpers/CTopoHelper.h"

#include "framework/SMatrix3x3.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "scene/helpers/IRegionEndOwner.h"
#include "scene/helpers/SPlacementClipboard.h"

#include <cstdint>
#include <cstring>

CTopoHelper::CTopoHelper(IRegionEndOwner* pOwner, int nIndex, float fSizeScale, const float afColor[3])
    : m_pOwner(pOwner), m_fSizeScale(fSizeScale), m_nIndex(nIndex)
{
    // afColor must point to at least three floats, since the size comes from the member.
    std::memcpy(m_afColor, afColor, sizeof(m_afColor));
    SetName(QStringLiteral("Conversion Tools Helper"));
    // The minimum lies above the maximum, so the box starts out inverted and encloses nothing.
    SetBoundingBox(SBox(SVector3(1.0f, 1.0f, 1.0f), SVector3(-1.0f, -1.0f, -1.0f)));
    m_pCenter = CreateProperty(QStringLiteral("Actions:Center"), PT_BOOLEAN, 0);
    m_pCopyPlacement = CreateProperty(QStringLiteral("Actions:Copy placement"), PT_BOOLEAN, 0);
    m_pPastePlacement = CreateProperty(QStringLiteral("Actions:Paste placement"), PT_BOOLEAN, 0);
    // The owner places the new dot itself; the properties' first values are not a move.
    m_bUpdating = true;
    CreateTransformProperties(true, true, false);
    m_bUpdating = false;
}

CTopoHelper::~CTopoHelper()
{
    // The owner is told through a plain pointer, so one that was given must outlive its dots.
    if (m_pOwner != nullptr)
        m_pOwner->ReleaseRegionEndHelper(m_nIndex);
}

void CTopoHelper::SetSelected(bool bSelected)
{
    // The owner turns the dot to the spine frame at its end when it becomes selected.
    if (bSelected && !IsSelected() && m_pOwner != nullptr)
        m_pOwner->RefreshRegionEndHelper(m_nIndex);
    // Comes after the refresh, so the owner still sees the dot as unselected while it turns it.
    // Selecting a dot that is already selected does not refresh it again.
    ZelDisplayObject::SetSelected(bSelected);
}

SGUID CTopoHelper::GetClassId() const
{
    static const std::uint64_t s_auWords[2] = {0x4b95f6ad73c44e79ull, 0xa60884d17856c8beull};
    SGUID guid;
    std::memcpy(&guid, s_auWords, sizeof(guid));
    return guid;
}

QString CTopoHelper::GetTypeKey() const
{
    return QStringLiteral("Edit Helper");
}

void CTopoHelper::OnPropertyAction(ZelProperty* pProperty)
{
    SPlacementClipboard& clipboard = SPlacementClipboard::Get();
    if (pProperty != nullptr && pProperty == m_pCenter)
    {
        SVector3 vecSnapped;
        // When the owner finds no place to snap to, the dot stays and no undo step is added.
        if (m_pOwner != nullptr && m_pOwner->SnapRegionEnd(m_nIndex, vecSnapped))
        {
            // Recorded before the move, so that the step holds the old place; the paste below
            // keeps the same order.
            RecordMoveUndo(QStringLiteral("center"));
            SetTranslation(vecSnapped);
        }
    }
    else if (pProperty != nullptr && pProperty == m_pCopyPlacement)
    {
        clipboard.m_vecPosition = GetTranslation();
        // RotateAxis turns the matrix it is called on, so the shared clipboard has to start from
        // identity or an earlier copy would be mixed in.
        clipboard.m_matOrientation.SetIdentity();
        clipboard.m_matOrientation.RotateAxis(GetRotation());
        clipboard.m_bFilled = true;
    }
    else if (pProperty != nullptr && pProperty == m_pPastePlacement)
    {
        if (!clipboard.m_bFilled)
            return;
        RecordMoveUndo(QStringLiteral("paste placement"));
        // Not the quiet variant: the owner has to hear of a pasted place and move its end.
        SetTranslation(clipboard.m_vecPosition);
        SAxisAngle sRotation;
        clipboard.m_matOrientation.GetAxisAngle(sRotation);
        SetRotation(sRotation.m_vecAxis, sRotation.m_fAngle);
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->RequestPropertyBarRefresh(false, false);
    }
    else
    {
        ZelDisplayObject::OnPropertyAction(pProperty);
    }
}

bool CTopoHelper::IsActionProperty(ZelProperty* pProperty)
{
    if (pProperty != nullptr && (pProperty == m_pCenter || pProperty == m_pCopyPlacement || pProperty == m_pPastePlacement))
        return true;
    return ZelDisplayObject::IsActionProperty(pProperty);
}

void CTopoHelper::InvalidateTransform(bool /*bFromAncestor*/)
{
    if (m_bUpdating || m_pOwner == nullptr)
        return;
    // The matrix is rebuilt later, at a draw, and reports again: only a new place is a move. The
    // owner's point read back into the world differs in the last bits, so a placement by the owner
    // taken for a move would recompute it for ever.
    const SVector3 vecTranslation = GetTranslation();
    if (vecTranslation == m_vecReported)
        return;
    // Stored before the owner is called, so a report of the same place that arrives during the
    // call stops at the comparison above.
    m_vecReported = vecTranslation;
    m_pOwner->SetRegionEnd(m_nIndex, vecTranslation);
    // The owner's refresh moves this dot again; that move must not come back to it.
    m_bUpdating = true;
    m_pOwner->RefreshRegionEndHelper(m_nIndex);
    m_bUpdating = false;
}

void CTopoHelper::SetTranslationQuietly(const SVector3& vecTranslation)
{
    // The old value is put back, not false: during the owner's refresh in InvalidateTransform the
    // flag is already set and must stay set until that refresh ends.
    const bool bWasUpdating = m_bUpdating;
    m_bUpdating = true;
    SetTranslation(vecTranslation);
    // Reads the place back instead of keeping the argument, so that later reports compare with
    // exactly what GetTranslation returns.
    m_vecReported = GetTranslation();
    m_bUpdating = bWasUpdating;
}

bool CTopoHelper::RecordsManipulationUndo() const
{
    // BeforeManipulation adds the step for a drag itself.
    return false;
}

void CTopoHelper::BeforeManipulation()
{
    RecordMoveUndo(QStringLiteral("manipulation"));
}

ZelPropertyContainer* CTopoHelper::GetUndoSubject()
{
    ZelPropertyContainer* pRecord = m_pOwner != nullptr ? m_pOwner->GetRegionEndRecord() : nullptr;
    // Without an owner, or with one that has no record, the dot's own properties are the undo
    // subject.
    return pRecord != nullptr ? pRecord : this;
}

void CTopoHelper::RecordMoveUndo(const QString& strLabel)
{
    // Without an application object no step is kept, but the callers still make their move.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(this, strLabel, false);
}

bool CTopoHelper::CountsForBounds() const
{
    return false;
}

bool CTopoHelper::Supports3DRendering() const
{
    return true;
}

bool CTopoHelper::IsCollectedWhenSelected() const
{
    return true;
}

void CTopoHelper::OnManipulated(const SVector3& /*vecPoint*/, const SVector3& /*vecViewDirection*/, bool /*bAim*/,
                                ZelDisplayObject* pUnderCursor, const SVector3& vecRayStart,
                                const SVector3& vecRayEnd)
{
    PlaceAtSurfacePoint(pUnderCursor, vecRayStart, vecRayEnd);
}

void CTopoHelper::PlaceAtSurfacePoint(ZelDisplayObject* pUnderCursor, const SVector3& vecRayStart,
                                      const SVector3& vecRayEnd)
{
    // Only surfaces the owner accepts attract the dot; over anything else it keeps its place.
    if (m_pOwner == nullptr || pUnderCursor == nullptr || !m_pOwner->IsRegionSurface(pUnderCursor))
        return;
    SVector3 vecDirection = vecRayEnd - vecRayStart;
    vecDirection.Normalize();
    SVector3 vecHit;
    // A ray that misses the parent mesh leaves the dot where it was.
    if (m_pOwner->ProjectOntoParentMesh(vecRayStart, vecDirection, vecHit))
        SetTranslationQuietly(vecHit);
}
