/*
 * Drives a freely navigable perspective camera: mouse events, automatic motion and focus moves all
 * end in calls on m_pCamera or its navigation object. Camera placements are kept as a matrix
 * together with a pivot in three places, namely the shared clipboard, the document view and the
 * saved camera, and PlaceCamera puts any of them back. StepAnimation has to be called repeatedly
 * for a move begun by FocusOn to progress. The XML methods store the camera after the base state,
 * except while an undo is being applied.
 */
#include "render/views/CPerspective.h"

#include "framework/FrameAlignment.h"
#include "framework/SCameraView.h"
#include "framework/SMatrix3x3.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelMouseState.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "render/views/C3dCamera.h"
#include "render/views/CNavigation.h"
#include "scene/helpers/CSceneCamera.h"

#include <algorithm>
#include <cmath>

namespace
{

// The one view clipboard of every perspective view.
struct SViewClipboard
{
    SMatrix4x4 m_matCamera;
    SVector3 m_vecPivot;
    bool m_bFilled = false;
};

SViewClipboard& Clipboard()
{
    // Built on the first call and shared from then on, so a view copied in one perspective view
    // can be pasted into another.
    static SViewClipboard s_clipboard;
    return s_clipboard;
}

// A single NaN or infinity rejects the whole matrix. ReadXml uses this before it accepts a saved
// camera matrix.
bool IsFinite(const SMatrix4x4& mat)
{
    return std::all_of(std::begin(mat.m_afData), std::end(mat.m_afData), [](float f) { return std::isfinite(f); });
}

} // namespace

CPerspective::CPerspective(ZelGrid* pGrid, SCameraView* pView)
    : CProjection(pGrid, pView), m_pCamera(std::make_unique<C3dCamera>())
{
    m_pCamera->SetName(QStringLiteral("Perspective Camera"));
}

CPerspective::~CPerspective() = default;

Zel3dCamera* CPerspective::GetCamera() const
{
    return m_pCamera.get();
}

// The pivot belongs to the navigation object and is not part of the matrix, so both must be set
// before UpdateCameraToPivot brings the two into agreement.
void CPerspective::PlaceCamera(const SMatrix4x4& matCamera, const SVector3& vecPivot)
{
    m_pCamera->SetMatrix(matCamera);
    m_pCamera->GetNavigation()->SetPivot(vecPivot);
    m_pCamera->GetNavigation()->UpdateCameraToPivot();
}

void CPerspective::CopyView()
{
    SViewClipboard& clipboard = Clipboard();
    m_pCamera->GetMatrix(clipboard.m_matCamera);
    clipboard.m_vecPivot = m_pCamera->GetNavigation()->GetPivot();
    clipboard.m_bFilled = true;
}

void CPerspective::PasteView()
{
    const SViewClipboard& clipboard = Clipboard();
    // Until some view has been copied, the clipboard holds no usable placement, so pasting changes
    // nothing and asks for no redraw.
    if (!clipboard.m_bFilled)
        return;
    PlaceCamera(clipboard.m_matCamera, clipboard.m_vecPivot);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void CPerspective::RestoreDocumentView()
{
    PlaceCamera(m_matDocumentCamera, m_vecDocumentPivot);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

bool CPerspective::HasCopiedView() const
{
    return Clipboard().m_bFilled;
}

void CPerspective::SaveCamera()
{
    m_bHasSavedCamera = true;
    m_pCamera->GetMatrix(m_matSavedCamera);
    m_vecSavedPivot = m_pCamera->GetNavigation()->GetPivot();
}

void CPerspective::RestoreSavedCamera()
{
    if (m_bHasSavedCamera)
        PlaceCamera(m_matSavedCamera, m_vecSavedPivot);
}

// The box is the scene box last given to SetSceneBox or read from XML, so it must be current
// before this call.
void CPerspective::FrameScene(const SVector3& vecRight, const SVector3& vecUp, float fBias)
{
    m_pCamera->FrameBox(m_boxExtents, vecRight, vecUp, fBias);
}

void CPerspective::FrameSelection(const SBox& box, const SVector3& vecRight, const SVector3& vecUp, float fBias)
{
    m_pCamera->FrameBox(box, vecRight, vecUp, fBias);
}

// The base step runs first, so automatic motion and a focus move can act in the same step. A
// negative m_dFocusStart means that no focus move is running, and the base answer is then passed
// on.
bool CPerspective::StepAnimation()
{
    const bool bMoving = CProjection::StepAnimation();
    if (m_dFocusStart < 0.0)
        return bMoving;
    const double dTime = GetClock();
    const double dSpan = m_dFocusEnd - m_dFocusStart;
    // The clamp holds late steps at the end, and an empty span counts as finished instead of
    // dividing by zero. With a start of 10.0 and an end of 10.5, a clock of 10.25 gives u = 0.5,
    // the exponent 0 and e = 0.5, which is half way.
    const double u = dSpan > 0.0 ? std::clamp((dTime - m_dFocusStart) / dSpan, 0.0, 1.0) : 1.0;
    // A logistic ease that lands exactly on the target at the end.
    const double e = u >= 1.0 ? 1.0 : 1.0 / (1.0 + std::exp(-(12.0 * u - 6.0)));
    m_pCamera->GetNavigation()->SetPivotAndApply(m_vecFocusFrom + (m_vecFocusTo - m_vecFocusFrom) * float(e));
    if (u >= 1.0)
        m_dFocusStart = m_dFocusEnd = -1.0;
    // The finishing step also answers true, since it has just moved the pivot. The next call falls
    // back to the base answer.
    return true;
}

void CPerspective::FocusOn(const SVector3& vecPoint)
{
    const double dTime = GetClock();
    m_dFocusStart = dTime;
    m_dFocusEnd = dTime + kdFocusDuration;
    // Starting from the current pivot lets a new focus request replace a running one without a
    // jump.
    m_vecFocusFrom = m_pCamera->GetNavigation()->GetPivot();
    m_vecFocusTo = vecPoint;
}

// Builds two artificial mouse states so that the camera handles the amounts like real drags, first
// the rotation and then the pan. Unlike OnMouseMove, it does not multiply by m_fDragSpeed.
void CPerspective::MoveBy(float fA, float fB, float fC, float fD)
{
    ZelMouseState rotate;
    rotate.SetForceRotate(true);
    m_pCamera->OnMove(rotate, fA, fB);
    ZelMouseState pan;
    pan.SetForcePan(true);
    m_pCamera->OnMove(pan, fC, fD);
}

void CPerspective::SetScale(float fFactor)
{
    m_pCamera->Scale(fFactor);
}

void CPerspective::DropCamera(CSceneCamera* pCamera, const SBox& /*boxScene*/)
{
    if (pCamera == nullptr)
        return;
    // Placement and lens values come from the view record, not from m_pCamera, so the dropped
    // camera matches the view as last captured.
    const SCameraView& view = *m_pView;
    pCamera->SetName(QStringLiteral("Dropped perspective camera"));
    pCamera->GetCameraProperty(CSceneCamera::CP_TYPE)->SetInt(CSceneCamera::kPerspective);
    pCamera->GetCameraProperty(CSceneCamera::CP_FOV)->SetReal(view.m_fFieldOfView);
    pCamera->GetCameraProperty(CSceneCamera::CP_NEAR)->SetReal(view.m_fNear);
    pCamera->GetCameraProperty(CSceneCamera::CP_FAR)->SetReal(view.m_fFar);
    pCamera->SetTranslation(view.m_vPosition);
    // A scene camera looks along its local +Y with +Z up.
    SMatrix3x3 matFrame;
    // Both calls work on the same matFrame: the viewing direction is aligned first, then the up
    // vector, and the finished frame is turned into one axis and angle.
    AlignFrameToDirection(view.m_vDirection, SVector3(0.0f, 1.0f, 0.0f), matFrame);
    AlignFrameToDirection(view.m_vUp, SVector3(0.0f, 0.0f, 1.0f), matFrame);
    SAxisAngle rotation;
    matFrame.GetAxisAngle(rotation);
    pCamera->SetRotation(rotation.m_vecAxis, rotation.m_fAngle);
    pCamera->SetSelected(true);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

// The base class records the press position and button flags before the camera sees the press. Its
// answer is replaced by true, and the other button handlers here do the same.
bool CPerspective::OnLeftDown(int nX, int nY, const ZelMouseState& mouse, bool bInteractive, int nModifier)
{
    CProjection::OnLeftDown(nX, nY, mouse, bInteractive, nModifier);
    m_pCamera->OnPress(mouse);
    return true;
}

bool CPerspective::OnLeftUp(int nX, int nY, const ZelMouseState& mouse, bool bInteractive)
{
    CProjection::OnLeftUp(nX, nY, mouse, bInteractive);
    m_pCamera->OnRelease(mouse);
    return true;
}

bool CPerspective::OnMiddleDown(int nX, int nY, const ZelMouseState& mouse, bool bInteractive)
{
    CProjection::OnMiddleDown(nX, nY, mouse, bInteractive);
    m_pCamera->OnPress(mouse);
    return true;
}

bool CPerspective::OnMiddleUp(int nX, int nY, const ZelMouseState& mouse, bool bInteractive)
{
    CProjection::OnMiddleUp(nX, nY, mouse, bInteractive);
    m_pCamera->OnRelease(mouse);
    return true;
}

bool CPerspective::OnMouseMove(int nX, int nY, int nDeltaX, int nDeltaY, const ZelMouseState& mouse, bool bInteractive,
                               bool& bChanged)
{
    CProjection::OnMouseMove(nX, nY, nDeltaX, nDeltaY, mouse, bInteractive, bChanged);
    // bChanged is only ever raised here, so a change already reported by the caller's earlier work
    // is not lost.
    if (m_pCamera->OnMove(mouse, float(nDeltaX) * m_fDragSpeed, float(nDeltaY) * m_fDragSpeed))
        bChanged = true;
    return true;
}

bool CPerspective::OnMouseWheel(int /*nX*/, int /*nY*/, int nDelta, const ZelMouseState& mouse, bool /*bInteractive*/)
{
    // The amount is narrowed to 16 bits, so nDelta has to stay within -32768 to 32767 to keep its
    // value.
    m_pCamera->OnWheel(mouse, std::int16_t(nDelta));
    return true;
}

void CPerspective::WriteXml(ZelMasterXMLInterface& xml)
{
    CProjection::WriteXml(xml);
    ZelSysApp* pApp = ZelSysApp::Get();
    // Undo data carries the base state but no camera. ReadXml leaves at the same point, so undoing
    // an edit does not move the user's viewpoint.
    if (pApp != nullptr && pApp->IsApplyingUndo())
        return;
    xml.BeginChild("Camera");
    m_pCamera->WriteExtraXml(xml);
    m_pCamera->WriteCameraXml(xml);
    xml.ExitChild();
    if (m_bHasSavedCamera)
    {
        xml.BeginChild("SavedCamera");
        // Matrix and pivot are written as raw memory, so their size and layout are part of the
        // stored format and must stay in step with ReadXml.
        xml.SetChildBinary("m_matSavedCamera", m_matSavedCamera.m_afData, sizeof(m_matSavedCamera.m_afData));
        xml.SetChildBinary("m_vecSavedPivot", &m_vecSavedPivot, sizeof(m_vecSavedPivot));
        xml.ExitChild();
    }
}

bool CPerspective::ReadXml(ZelMasterXMLInterface& xml)
{
    const bool bResult = CProjection::ReadXml(xml);
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr && pApp->IsApplyingUndo())
        return bResult;
    if (xml.EnterChild("Camera"))
    {
        m_pCamera->ReadExtraXml(xml);
        m_pCamera->ReadCameraXml(xml);
        // The placement is read back from the camera after loading, so RestoreDocumentView returns
        // to what the camera took over from the document.
        m_pCamera->GetMatrix(m_matDocumentCamera);
        m_vecDocumentPivot = m_pCamera->GetNavigation()->GetPivot();
        m_bHasDocumentView = true;
        xml.ExitChild();
    }
    else
    {
        // A missing camera node is only reported: the camera and the document view stay as they
        // were, and the result is still that of the base class.
        ZelSysApp::PrintMessage(pApp, "<error>Scene Graph Renderer:  Failed to find child node 'Camera'\n");
    }
    if (xml.EnterChild("SavedCamera"))
    {
        m_bHasSavedCamera = true;
        SMatrix4x4 matSaved;
        // Reading into a local first means that a missing or non-finite matrix leaves
        // m_matSavedCamera untouched. The pivot below is checked on its own in the same way.
        if (xml.GetChildBinary("m_matSavedCamera", matSaved.m_afData, sizeof(matSaved.m_afData)) && IsFinite(matSaved))
            m_matSavedCamera = matSaved;
        SVector3 vecPivot;
        if (xml.GetChildBinary("m_vecSavedPivot", &vecPivot, sizeof(vecPivot)) && std::isfinite(vecPivot.x) &&
            std::isfinite(vecPivot.y) && std::isfinite(vecPivot.z))
            m_vecSavedPivot = vecPivot;
        xml.ExitChild();
    }
    return bResult;
}
