#pragma once

#include "framework/CArborvaneBaseObject.h"
#include "framework/SCameraView.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "framework/SPlane.h"
#include "mesh/SRayHit.h"
#include "nodes/SManipulatorHandle.h"
#include "nodes/SManipulatorHandleList.h"
#include "render/INodeManipulator.h"
#include "render/SHandleScreenRecord.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

class CBranchNode;
class CEditHelper;
class CNode;
class CTreeModel;
class ZelBase;
class ZelDisplayObject;
class ZelProperty;
struct SNodeVertexEdits;

// Turns mouse input in a view into edits of the tree model's edited node: the edit mode, the
// freehand tool of the panel, the node's handles and the built-in gizmo handles, and the settings
// of the bend, paint and selection brushes. One lives in each 3D display system.
class CNodeManipulator : public CArborvaneBaseObject, public INodeManipulator
{
public:
    // Edit modes
    static constexpr int knModeNone = 0;
    static constexpr int knModeNode = 1;
    static constexpr int knModeFreehand = 2;

    // Freehand tools, as the panel's pages set them
    static constexpr int knToolBend = 0;
    static constexpr int knToolPaint = 1;
    static constexpr int knToolVertexEdit = 2;
    static constexpr int knToolHandDraw = 3;
    static constexpr int knToolClickPlacement = 4;
    static constexpr int knToolTrim = 5;

    // Identity bits of the built-in handles; node handles carry 0.
    static constexpr int knBitBend = 1;
    static constexpr int knBitBendX = 2;
    static constexpr int knBitBendY = 4;
    static constexpr int knBitBendZ = 8;
    static constexpr int knBitSlide = 16;
    static constexpr int knBitBrush = 32;
    static constexpr int knBitTwist = 64;
    static constexpr int knBitMoveRotate = 128;
    static constexpr int knBitPaintSize = 256;
    static constexpr int knBitPaintFalloff = 512;
    static constexpr int knBitPaintStrength = 1024;

    // Pick modes of the vertex-edit panel's rigging buttons
    static constexpr int knPickNone = 0;
    static constexpr int knPickSpine = 1;
    static constexpr int knPickVertices = 2;

    // Settings-store keys, read when a manipulator is built and written when it goes.
    static constexpr const char* kszHandlesHiddenKey = "preferences/ad_gizmo";
    static constexpr const char* kszRotateGizmoKey = "preferences/bend_gizmo";

    CNodeManipulator();
    ~CNodeManipulator() override;
    CNodeManipulator(const CNodeManipulator&) = delete;
    CNodeManipulator& operator=(const CNodeManipulator&) = delete;

    void SetTreeModel(CTreeModel* pModel) { m_pModel = pModel; }
    CTreeModel* GetTreeModel() const { return m_pModel; }
    void SetGizmoObject(CEditHelper* pGizmo) { m_pVertexGizmo = pGizmo; }
    CEditHelper* GetGizmoObject() const { return m_pVertexGizmo; }

    // Modes; each ends with a redraw request, changed or not.
    void EnterNodeEditMode(bool bKeepSelection);
    // The display system's form: a non-zero mode keeps the selection.
    void EnterNodeEditMode(int nKeepSelection) override { EnterNodeEditMode(nKeepSelection != 0); }
    void EnterFreehandMode() override;
    void LeaveEditMode();
    int GetMode() const override { return m_nMode; }
    int GetTool() const override { return m_nTool; }
    bool GetRangeOverlayLevels(int& nFirst, int& nLast) const override;
    // The freehand panel's page switch; the vertex gizmo lets go of its target.
    void SetTool(int nTool);

    // Drag state
    void ResetDragState();
    // Whether a drag was active; the gizmo mask and hover are reset either way.
    bool EndDrag() override;
    bool IsDragging() const override { return m_bDragging; }
    const SManipulatorHandle* GetHoveredHandle() const { return m_pHoveredHandle; }
    // A handle is under the pointer, no drag runs and Space is not held.
    bool IsEngaged() const;
    void SetHoveredHandle(const SManipulatorHandle* pHandle) { m_pHoveredHandle = pHandle; }
    std::vector<SManipulatorHandle>& GetNodeHandles() { return m_nodeHandles.m_aHandles; }
    bool GetFocusPoint(SVector3& vecPoint) const;
    CNode* GetEditedNode() const;
    bool IsFreehandBrushActive() const;

    // Small operations of the keys and the panels
    void ToggleOption();
    int GetNodeHandlesHidden() const { return m_nNodeHandlesHidden; }
    void AdjustBrushValue(float fSteps) override;
    float GetBendBrushSize() const { return m_fBendBrushSize; }
    void SetBendBrushSize(float fSize) { m_fBendBrushSize = std::clamp(fSize, 0.0f, 1.0f); }
    void ToggleBrushGizmos() { m_bShowBrushGizmos = !m_bShowBrushGizmos; }
    bool AreBrushGizmosShown() const { return m_bShowBrushGizmos; }
    int GetVisibleGizmoMask() const { return m_nVisibleGizmoMask; }
    float GetSelectBrushRadius() const { return m_fSelectBrushRadius; }
    // 190 x radius + 10 pixels.
    float GetSelectBrushPixels() const { return 190.0f * m_fSelectBrushRadius + 10.0f; }
    float GetPaintBrushSize() const { return m_fPaintBrushSize; }
    float GetPaintBrushFalloff() const { return m_fPaintBrushFalloff; }
    float GetPaintBrushStrength() const { return m_fPaintBrushStrength; }
    int GetTrimMinimumLevel() const { return m_nTrimMinimumLevel; }
    int GetTrimMaximumLevel() const { return m_nTrimMaximumLevel; }
    int GetPickMode() const { return m_nPickMode; }
    void SetPickMode(int nMode) { m_nPickMode = nMode; }
    // The paint action of a layer (0 displacement, 1 feature vertices, 2 vertex colours); 0 otherwise.
    int GetPaintValue(int nLayer) const;

    // Built-in handles, by identity bit; null for a bit no handle has.
    const SManipulatorHandle* GetBuiltInHandle(int nBit) const;

    // Status line and panel texts
    QString GetStatusText(bool& bFlag) const;
    QString GetBendStatusText() const;
    void StepCurrentBend(int nStep);
    void ClearBends();
    int GetSkinCount() const;
    QString GetSkinName(int nIndex) const;
    QString GetVertexColorHint() const;
    int GetFalloffStyle();
    float GetFalloffDistance();
    QString GetSelectionSummary();
    QString GetInspectorText();
    bool GetSoftSelection();
    bool GetIgnoreBackfaces();
    bool GetFlow();
    void UpdateGizmoTarget(ZelDisplayObject* pNode) override;
    void EnsureVertexEditData();

    // Picks for the rigging buttons
    QString GetPickPrompt(int nKind) override;
    void OnNodePicked(CNode* pNode) override;

    // The view's size in pixels, handed over by the window's resize.
    void SetViewSize(int nWidth, int nHeight);

    // The "Rotate gizmo" option of the bend panel, shared by every manipulator.
    static bool IsRotateGizmoOn();
    static void SetRotateGizmoOn(bool bOn);

    // ---- Rays and drag geometry (CNodeManipulatorRays.cpp) ----
    // Two world points; the pointer rays and the handles' drag lines.
    struct SLine
    {
        SVector3 m_vecFirst;
        SVector3 m_vecSecond;
    };
    // Closest points of the two infinite lines; exactly parallel lines give their first points.
    static void ClosestPointsBetweenLines(const SLine& a, const SLine& b, SVector3& vecOnA, SVector3& vecOnB);
    // The near and far points under the last pointer position; a fixed vertical line on failure.
    SLine GetPressRay(const SCameraView& view) const;
    static bool GetMouseRay(const SCameraView& view, float fX, float fY, SVector3& vecOrigin, SVector3& vecDirection);
    // Where the ray under the last pointer position meets the plane; the origin without a hit.
    SVector3 IntersectDragPlane(const SPlane& plane, const SCameraView& view) const;
    // The point of the handle line closest to the ray through (x, y); the origin on failure.
    static SVector3 ComputeHandleDragPoint(const SCameraView& view, const SLine& handleLine, float fX, float fY);
    int GetMouseX() const { return m_nMouseX; }
    int GetMouseY() const { return m_nMouseY; }
    const SPlane& GetDragPlane() const { return m_dragPlane; }

    // ---- Hover and picking (CNodeManipulatorPicking.cpp) ----
    bool HitTest(int nX, int nY, const SCameraView& view) override;
    const SManipulatorHandle* HitTestBendGizmo(SVector3& vecSegmentEnd, SVector3& vecSegmentStart,
                                               const SCameraView& view);
    bool HitTestHandleShape(const SVector3& vecMouse, const SCameraView& view, const SManipulatorHandle& handle,
                            SVector3& vecSegmentEnd, SVector3& vecSegmentStart);
    bool UpdateBrushCursor(int nX, int nY, const SCameraView& view);
    // Drops the handles of an object that leaves the scene; its drag ends with it.
    void ForgetNode(ZelDisplayObject* pObject) override;
    bool CanManipulate() const override;
    bool IsDrawingTool() const override;
    bool IsFreehandDrawing() const override { return IsVertexEditActive(); }
    bool GetFreehandTarget() const override { return IsFreehandBrushActive(); }
    bool HasSelectedNode() const override { return GetEditedNode() != nullptr; }
    bool IsVertexEditActive() const;
    int GetSelectedVertexCount() const;
    bool IsHandleVisible(const SManipulatorHandle& handle) const;
    // What drawing and layout recorded for a built-in or listed handle.
    SHandleScreenRecord& GetScreenRecord(const SManipulatorHandle& handle);
    const SLine& GetPrimaryDragLine() const { return m_primaryDragLine; }
    const SLine& GetSecondaryDragLine() const { return m_secondaryDragLine; }
    bool IsBrushHitValid() const { return m_bBrushHitValid; }
    const SVector3& GetBrushHitPoint() const { return m_vecBrushHit; }

    // ---- Gizmo layout (CNodeManipulatorGizmo.cpp) ----
    void UpdateGizmoLayout(const SCameraView& view, bool bDragStep);
    void PlaceSizeHandle(const SCameraView& view);
    void PlaceTwistHandle(const SCameraView& view);
    float GetSlideRangeStart() const { return m_fSlideStart; }
    float GetSlideRangeEnd() const { return m_fSlideEnd; }
    float GetBendBrushCurvature() const { return m_fBendBrushCurvature; }
    // Marks the handles dirty so that the next layout reads the node's current bend.
    void MarkHandlesDirty() { m_bHandlesDirty = true; }

    // ---- Press and drags (CNodeManipulatorDrags.cpp) ----
    bool MousePress(const SCameraView& view, int nX, int nY) override;
    bool HandleGizmoMouse(const SCameraView& view, int nX, int nY, float fDeltaX, float fDeltaY) override;
    bool PaintStep(const SCameraView& view, int nX, int nY);
    void DragPropertyHandle(const SManipulatorHandle& handle, float fWorldAmount, float fScreenAmount);
    // The editor text of the property behind the handle goes to the property bar's help area.
    void ShowHandleHelp(const SManipulatorHandle& handle) const;
    void ArmNodePick();
    ZelProperty* GetHandleProperty(const SManipulatorHandle& handle) const;
    bool TrimAtStroke(CNode* pNode, const std::vector<SVector3>& aProjected, const std::vector<float>& afParameters);
    bool Attach(const std::vector<ZelDisplayObject*>& apObjects, int nX, int nY, const SCameraView& view) override;
    // The mode changes' form: no object list and no view.
    void Attach();

    // ---- Strokes and vertex-edit commands (CNodeManipulatorStrokes.cpp) ----
    void BeginPaintStroke() override;
    void MouseRelease(const SCameraView& view) override;
    void CommitNodeEdit() override;
    void Wheel(int nDelta, bool bReapply) override;
    void AdjustSelectBrushRadius(int nDelta);
    // The display system's name for the select brush radius wheel.
    void AdjustBrushFalloff(int nDelta) override { AdjustSelectBrushRadius(nDelta); }
    bool DeleteSelectedVertices() override;
    // The painted layer of the current kind is emptied, or filled with the value or colour.
    void ClearPaintLayer();
    void FillPaintLayer(const float afColor[3], float fValue);
    bool IsPaintStrokeActive() const { return m_bPaintStrokeActive; }
    int GetPaintLayer() const { return m_nPaintLayer; }
    void SetPaintLayer(int nLayer) { m_nPaintLayer = std::clamp(nLayer, 0, 2); }
    void SetPaintMapPreview(bool bOn) { m_bPaintMapPreview = bOn; }

    // ---- Trim strokes and click placement (CNodeManipulatorTrim.cpp) ----
    void StartStroke(int nX, int nY) override;
    void TrimStroke(const SCameraView& view);
    int GetClickPlacementId(CNode* pClicked);
    int GetClickPlaceGroup(ZelDisplayObject* pNode) override;
    bool IsStrokeActive() const { return m_bStrokeActive; }
    const std::vector<std::array<float, 2>>& GetStrokePoints() const { return m_aStrokePoints; }
    void SetTrimMode(int nMode) { m_nTrimMode = std::clamp(nMode, 0, 5); }
    void SetNextClickId(int nId) { m_nNextClickId = nId; }

    // ---- Vertex selection and vertex edits (CNodeManipulatorVertices.cpp) ----
    bool ClickPickVertices(int nX, int nY, const SCameraView& view);
    // The display system's click pick in the vertex-edit tool; the picked node is the edited one.
    bool BeginDrag(int nX, int nY, const SCameraView& view) override { return ClickPickVertices(nX, nY, view); }
    ZelDisplayObject* GetToolNode() const override;
    void UpdateVertexGizmo() override { SyncVertexEditLod(); }
    // The vertex gizmo while it shows a selection the transform gizmo may move.
    ZelDisplayObject* GetVertexGizmoObject() const override;
    void BeginBrushSelect(const SCameraView& view, int nX, int nY) override;
    bool BrushSelectStep(const SCameraView& view, int nX, int nY);
    // Alt or the right button removes, unless Ctrl or Shift adds.
    bool IsBrushDeselect() const;
    void SyncVertexEditLod();
    SNodeVertexEdits* GetCurrentVertexEdits() const;
    void RemoveEditsForAll();
    void RemoveEditsForSelected();
    void ClearVertexSelection();
    void SelectAllVertices();
    void SelectByColor();
    void MakeStationary();
    void ForgetSpine();
    // Set the pick mode for the rigging buttons; true when the caller should arm the node pick
    // of the tree window (a record exists to receive it).
    // Both arm a node pick in the active window; the picked node comes to OnNodePicked.
    bool PickSpine();
    bool SelectForSpine();
    void SetSelectBrushRadius(float fRadius);
    void SetVertexFalloffStyle(int nStyle);
    void SetVertexFalloffDistance(float fDistance);
    void SetVertexSoftSelection(bool bOn);
    void SetVertexIgnoreBackfaces(bool bOn);
    void SetVertexFlow(bool bOn);
    void SetSkinIndex(int nIndex);
    int GetSkinIndex() const { return m_nSkinIndex; }
    bool ComputesVertexColors() const;

    // ---- Wind-rigging transfer (CNodeManipulatorRigging.cpp) ----
    // Copies the current level's rig records to the same skin at every other level of detail.
    void TransferRigging();

    // ---- Overlay drawing (CNodeManipulatorOverlay.cpp) ----
    void DrawInView(const SCameraView& view, bool bActive, bool bGizmoDragging) override;
    void Draw(const SCameraView& view, bool bGizmoDragging);
    // World length of one pixel at the point; 0 when it cannot be measured.
    static float GetPixelSize(const SVector3& vecPoint, const SCameraView& view);

    // ---- Freehand panel settings ----
    // Every value from a panel is clamped to its range before it is stored.
    void SetBendSize(float fValue);
    void SetBendCurvature(float fValue);
    // Sets the shared "Rotate gizmo" option and asks for a redraw.
    void SetBendGizmoRings(bool bOn);
    void SetBrushSize(float fValue);
    void SetBrushFalloff(float fValue);
    void SetBrushStrength(float fValue);
    // The action (0 adjust, 1 smooth, 2 set, 3 erase) of layer kind 0, 1 or 2; other kinds are ignored.
    void SetPaintValue(int nLayer, int nAction);
    // Flips the brush gizmos shown with the bend handle; the new state.
    bool ToggleExtendedGizmo();
    // What the set action writes: a value in -100..100, a colour in 0..1 and channel bits 1, 2, 4.
    float GetSetValue() const { return m_fSetValue; }
    void SetSetValue(float fValue);
    const std::array<float, 3>& GetSetColor() const { return m_afSetColor; }
    void SetSetColor(float fRed, float fGreen, float fBlue);
    int GetChannelMask() const { return m_nChannelMask; }
    void SetChannelMask(int nMask);
    // Cut 0, stop 1, shrink 2, prune 3, expand 4, untrim 5.
    int GetTrimMode() const { return m_nTrimMode; }
    // Levels 0..99; the maximum is raised to the minimum when below it.
    void SetTrimLevels(int nMinimum, int nMaximum);
    bool GetShowLevelRange() const { return m_bShowLevelRange; }
    void SetShowLevelRange(bool bShow) { m_bShowLevelRange = bShow; }

private:
    // The edited node's vertex-edit record for the current skin and level of detail, made on demand.
    SNodeVertexEdits* GetEditedVertexRecord() const;
    void InitBuiltInHandles();

    // Drag and hover helpers shared by picking, layout and drags
    CBranchNode* GetEditedBranch() const;
    // Where the node sits on its parent, whatever the parent's type: the parent's frame at
    // fPosition along it; false when the parent does not answer.
    static bool GetFrameOnParent(CNode& node, float fPosition, SVector3& vecPosition, SMatrix3x3& matFrame);
    // The node can be painted on the current layer kind.
    bool AcceptsPaintLayer(const CNode& node) const;
    bool IsBuiltIn(const SManipulatorHandle& handle) const;
    SManipulatorHandle& BuiltIn(int nBit);
    // The spine parameter nearest the ray under the last pointer position.
    float SpineParameterNearPressRay(const CBranchNode& branch, const SCameraView& view) const;
    // Drag lines from the hover segment of a handle.
    void SetDragLines(const SManipulatorHandle& handle, const SVector3& vecEnd, const SVector3& vecStart,
                      const SCameraView& view);
    void SetHandleColor(const SManipulatorHandle& handle);
    void DrawArcHandle(const SManipulatorHandle& handle, const SCameraView& view);
    void DrawArrowHandle(const SManipulatorHandle& handle, const SCameraView& view);
    void DrawDotHandle(const SManipulatorHandle& handle, const SCameraView& view);
    void DrawDiscHandle(const SManipulatorHandle& handle, const SCameraView& view);
    void DrawSlideBrush(const SCameraView& view);
    void DrawAxisRing(const SManipulatorHandle& handle, int nAxis, const SCameraView& view, int nPass);
    void DrawAxisGizmo(const SManipulatorHandle& handle, const SCameraView& view);
    // Screen points of the parent's surface a little before and after the move/rotate handle.
    bool SampleParentAround(const SManipulatorHandle& handle, const SCameraView& view, SVector3& vecBefore,
                            SVector3& vecAfter);
    void DrawPaintBrush(const SCameraView& view);
    void DrawSelectBrush(const SCameraView& view);
    void DrawTrimStroke(const SCameraView& view);
    void DrawPaintMapPreview(const SCameraView& view);

    int m_nNodeHandlesHidden = 0;
    SManipulatorHandleList m_nodeHandles;
    const SManipulatorHandle* m_pHoveredHandle = nullptr; // not owned
    bool m_bDragging = false;
    bool m_bHandlesNeedUpdate = false;
    std::uint64_t m_uDragToken = 0;
    float m_fHandleAlpha = 1.0f;
    SCameraView m_view;
    CTreeModel* m_pModel = nullptr; // not owned
    bool m_bDragMoved = false;
    QString m_strStatusLabel;
    float m_fStatusValue = 0.0f;
    bool m_bStatusValueSet = false;
    int m_nMouseX = 0;
    int m_nMouseY = 0;
    int m_nViewWidth = 0;
    int m_nViewHeight = 0;
    int m_nMode = knModeNone;

    // Bend family, twist and move/rotate, then the three paint handles.
    std::array<SManipulatorHandle, 8> m_aBuiltIn;
    std::array<SManipulatorHandle, 3> m_aPaintHandles;
    float m_fBendBrushSize = 0.25f;
    float m_fBendBrushCurvature = 0.25f;
    float m_fSlideStart = 0.4f;
    float m_fSlideEnd = 0.6f;
    bool m_bShowBrushGizmos = true;
    SMatrix3x3 m_matBendFrame;
    SMatrix3x3 m_matGizmoFrame;
    bool m_bHandlesDirty = false;
    int m_nVisibleGizmoMask = 255;
    int m_nTool = knToolBend;

    // Paint brush
    float m_fPaintBrushSize = 0.275f;
    float m_fPaintBrushFalloff = 0.5f;
    float m_fPaintBrushStrength = 0.5f;
    std::array<int, 3> m_anPaintAction{0, 0, 2};
    int m_nPaintLayer = 0;
    float m_fSetValue = 0.0f;
    std::array<float, 3> m_afSetColor{1.0f, 0.0f, 0.0f};
    int m_nChannelMask = 7;

    // Vertex editing
    CEditHelper* m_pVertexGizmo = nullptr; // not owned
    int m_nSkinIndex = 0;
    int m_nLodIndex = 0;
    float m_fSelectBrushRadius = 0.2f;
    float m_fSelectCentreDepth = -1.0f;

    // Trim and click placement
    int m_nNextClickId = 0;
    bool m_bStrokeActive = false;
    std::vector<std::array<float, 2>> m_aStrokePoints;
    int m_nTrimMode = 0;
    int m_nTrimMinimumLevel = 0;
    int m_nTrimMaximumLevel = 99;
    bool m_bShowLevelRange = true;
    int m_nPickMode = knPickNone;

    // Hover and drag scratch
    SPlane m_dragPlane{SVector3(0.0f, 0.0f, 1.0f), 0.0f};
    std::vector<SHandleScreenRecord> m_aScreenRecords;
    SHandleScreenRecord m_unlistedRecord;
    SVector3 m_avecHoverSegment[2];
    SLine m_primaryDragLine;
    SLine m_secondaryDragLine;
    std::vector<SVector3> m_aSlideLine;
    bool m_bBendGizmoShown = false;
    bool m_bRotateGizmoChanged = false;
    bool m_bFirstStep = false;
    bool m_bFreshPress = false;
    SVector3 m_vecPreviousDragPoint;
    SVector3 m_vecPreviousSecondPoint;
    SVector3 m_vecPressDragPoint;
    SVector3 m_vecPressPoint;
    SVector3 m_vecSlideStartPoint;
    SVector3 m_vecDragAnchor;
    SVector3 m_vecPressAnchor;
    SMatrix3x3 m_matPressFrame;
    SMatrix3x3 m_matPressFrameInverse;
    float m_fPressSpineParameter = 0.0f;
    float m_fPressSlideStart = 0.0f;
    float m_fPressSlideEnd = 0.0f;
    float m_fPressPositionEdit = 0.0f;
    float m_fHandleScale = 0.0f;
    float m_fPixelAtBend = 0.0f;
    float m_fPixelAtMove = 0.0f;
    float m_fPixelAtRings = 0.0f;

    // Paint stroke and brush
    bool m_bPaintStrokeActive = false;
    bool m_bFirstPaintStep = false;
    SVector3 m_vecPreviousPaintPoint;
    bool m_bBrushHitValid = false;
    SVector3 m_vecBrushHit;
    SVector3 m_vecBrushNormal{0.0f, 0.0f, 1.0f};
    float m_fBrushScale = 0.0f;
    int m_nStrokeAction = 0;
    CNode* m_pLastPaintedNode = nullptr; // not owned; compared only
    bool m_bInspectorRefresh = false;
    bool m_bPaintMapPreview = false;
    SVector3 m_vecLastBrushPoint;
    std::array<float, 4> m_afStrokeBounds{0.0f, 0.0f, 0.0f, 0.0f};
};
