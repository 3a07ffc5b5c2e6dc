/*
 * Turns the movement of an edit handle into a move of its target, given as the total change since
 * the drag began. BeginManipulation closes the previous move and stores the placement;
 * InvalidateTransform compares the current placement with the stored one and passes the difference
 * to BeginMove. BeginManipulation therefore has to run before the transform changes of a drag.
 */
#include "scene/helpers/CEditHelper.h"

#include "framework/SMatrix3x3.h"
#include "framework/ZelSysApp.h"
#include "scene/helpers/IVertexEditTarget.h"

#include <cstdint>
#include <cstring>

CEditHelper::CEditHelper() : m_sStartRotation(0.0f, 0.0f, 0.0f, 0.0f)
{
    SetName(QStringLiteral("Edit Helper"));
    SetBoundingBox(SBox(SVector3(1.0f, 1.0f, 1.0f), SVector3(-1.0f, -1.0f, -1.0f)));
    CreateTransformProperties(true, true, false);
}

CEditHelper::~CEditHelper() = default;

SGUID CEditHelper::GetClassId() const
{
    static const std::uint64_t s_auWords[2] = {0x4f7ccfcbe807b35full, 0xa9dc5cabedd382a0ull};
    SGUID guid;
    std::memcpy(&guid, s_auWords, sizeof(guid));
    return guid;
}

QString CEditHelper::GetTypeKey() const
{
    return QStringLiteral("Edit Helper");
}

void CEditHelper::BeforeManipulation()
{
    BeginManipulation();
}

void CEditHelper::BeginManipulation()
{
    // Committed before the stored start is replaced, since the pending move was measured from the
    // old one.
    if (m_pTarget != nullptr)
        m_pTarget->CommitMove();
    m_vecStartTranslation = GetTranslation();
    m_sStartRotation = GetRotation();
}

void CEditHelper::InvalidateTransform(bool /*bFromAncestor*/)
{
    if (m_pTarget == nullptr)
        return;
    // Measured from the start of the drag, not from the last call: going from x = 2 to 3 and then
    // to 5 gives 1, then 3.
    const SVector3 vecDelta = GetTranslation() - m_vecStartTranslation;
    SMatrix3x3 matStart;
    matStart.RotateAxis(m_sStartRotation);
    matStart.Invert();
    SMatrix3x3 matCurrent;
    matCurrent.RotateAxis(GetRotation());
    // Undo the start rotation, then apply the current one.
    SMatrix3x3 matDelta;
    // A start of 30 degrees and a current 50 degrees about the same axis leave a turn of 20
    // degrees about it.
    for (int nRow = 0; nRow < 3; ++nRow)
        matDelta.SetRow(nRow, matCurrent.Transform(matStart.GetRow(nRow)));
    SAxisAngle sDelta;
    matDelta.GetAxisAngle(sDelta);
    m_pTarget->BeginMove(vecDelta, sDelta.m_vecAxis, sDelta.m_fAngle);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestPropertyBarRefresh(false, false);
}

bool CEditHelper::RecordsManipulationUndo() const
{
    return false;
}

bool CEditHelper::CountsForBounds() const
{
    return false;
}

bool CEditHelper::Supports3DRendering() const
{
    return true;
}
