/*
 * Declares the projection that owns a navigable camera and answers the base class's optional
 * camera calls, such as copying, saving and focusing. Its state falls into groups of a placement
 * plus a marker that tells whether the placement means anything.
 */
#pragma once

#include "framework/SMatrix4x4.h"
#include "render/views/CProjection.h"

#include <memory>

// A forward declaration is enough for the unique_ptr member as long as the constructor and
// destructor are defined where C3dCamera is complete.
class C3dCamera;

// The free 3D view with its own navigable camera, a view clipboard shared by every such view, the
// view read with the document, a saved camera and a smooth move of the orbit centre.
class CPerspective : public CProjection
{
public:
    // Seconds a focus move takes.
    static constexpr double kdFocusDuration = 0.5;

    CPerspective(ZelGrid* pGrid, SCameraView* pView);
    ~CPerspective() override;

    int GetType() const override { return kPerspective; }
    QString GetName() override { return QStringLiteral("perspective"); }
    void SetupView(bool bPick) override;
    void DrawGrid() override;
    Zel3dCamera* GetCamera() const override;
    // The view keeps ownership, so the pointer must not be deleted or used after the view is gone.
    C3dCamera* GetNavigableCamera() const { return m_pCamera.get(); }
    bool IsPerspective() const override { return true; }

    void CopyView() override;
    void PasteView() override;
    void RestoreDocumentView() override;
    bool HasCopiedView() const override;
    bool HasDocumentView() const override { return m_bHasDocumentView; }
    void SaveCamera() override;
    void RestoreSavedCamera() override;
    bool HasSavedCamera() const override { return m_bHasSavedCamera; }

    void FrameScene(const SVector3& vecRight, const SVector3& vecUp, float fBias) override;
    void FrameSelection(const SBox& box, const SVector3& vecRight, const SVector3& vecUp, float fBias) override;
    bool StepAnimation() override;
    void FocusOn(const SVector3& vecPoint) override;
    void MoveBy(float fA, float fB, float fC, float fD) override;
    void SetScale(float fFactor) override;
    void DropCamera(CSceneCamera* pCamera, const SBox& boxScene) override;

    bool OnLeftDown(int nX, int nY, const ZelMouseState& mouse, bool bInteractive, int nModifier) override;
    bool OnLeftUp(int nX, int nY, const ZelMouseState& mouse, bool bInteractive) override;
    bool OnMiddleDown(int nX, int nY, const ZelMouseState& mouse, bool bInteractive) override;
    bool OnMiddleUp(int nX, int nY, const ZelMouseState& mouse, bool bInteractive) override;
    bool OnMouseMove(int nX, int nY, int nDeltaX, int nDeltaY, const ZelMouseState& mouse, bool bInteractive,
                     bool& bChanged) override;
    bool OnMouseWheel(int nX, int nY, int nDelta, const ZelMouseState& mouse, bool bInteractive) override;

    void WriteXml(ZelMasterXMLInterface& xml) override;
    bool ReadXml(ZelMasterXMLInterface& xml) override;

private:
    // Camera matrix and pivot go back together, without turning the camera.
    void PlaceCamera(const SMatrix4x4& matCamera, const SVector3& vecPivot);

    std::unique_ptr<C3dCamera> m_pCamera;
    // Matrix and pivot of the document view are filled by ReadXml alone, and m_bHasDocumentView
    // tells whether that has happened.
    SMatrix4x4 m_matDocumentCamera;
    SVector3 m_vecDocumentPivot;
    bool m_bHasDocumentView = false;
    // The two ends of a focus move, meaningful only while m_dFocusStart is not negative.
    SVector3 m_vecFocusFrom;
    SVector3 m_vecFocusTo;
    // Clock times in seconds. Both return to -1 when the move ends, which is how StepAnimation
    // knows that it is idle.
    double m_dFocusStart = -1.0;
    double m_dFocusEnd = -1.0;
    SMatrix4x4 m_matSavedCamera;
    SVector3 m_vecSavedPivot;
    // Also decides whether WriteXml adds a SavedCamera node. On reading, the presence of that node
    // sets it again.
    bool m_bHasSavedCamera = false;
};
