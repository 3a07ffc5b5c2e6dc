#pragma once

#include "framework/CArborvaneBaseObject.h"
#include "framework/SCameraView.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "nodes/SManipulatorHandle.h"
#include "render/INodeManipulator.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class CEditHelper;
class CNode;
class CTreeModel;
class ZelBase;
class ZelDisplayObject;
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
    std::vector<SManipulatorHandle>& GetNodeHandles() { return m_aNodeHandles; }
    bool GetFocusPoint(SVector3& vecPoint) const;
    CNode* GetEditedNode() const;
    bool IsFreehandBrushActive() const;

    // Small operations of the keys and the panels
    void ToggleOption();
    int GetNodeHandlesHidden() const { return m_nNodeHandlesHidden; }
    void AdjustBrushValue(float fSteps) override;
    float GetBendBrushSize() const { return m_fBendBrushSize; }
    void SetBendBrushSize(float fSize) { m_fBendBrushSize = fSize; }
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
    // 0 displacement, 1 feature vertices, 2 vertex colours.
    void SetPaintLayer(int nLayer);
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
    // The ID of the next click placement, 1..10; 0 picks one automatically.
    int GetNextClickId() const { return m_nNextClickId; }
    void SetNextClickId(int nId);
    int GetSkinIndex() const { return m_nSkinIndex; }
    int GetPaintLayer() const { return m_nPaintLayer; }
    void SetTrimMode(int nMode) { m_nTrimMode = nMode; }
    float GetBendBrushCurvature() const { return m_fBendBrushCurvature; }

    // ---- Vertex page and paint layer actions of the panels ----
    // Each works on the edited node's current vertex-edit record, made on demand, and does nothing
    // without an edited node.
    SNodeVertexEdits* GetCurrentVertexEdits();
    void RemoveEditsForAll();
    void RemoveEditsForSelected();
    void ClearVertexSelection();
    void SelectAllVertices();
    void SelectByColor();
    void MakeStationary();
    void ForgetSpine();
    void PickSpine();
    void SelectForSpine();
    void TransferRigging();
    void SetSelectBrushRadius(float fValue);
    void SetVertexFalloffStyle(int nStyle);
    void SetVertexFalloffDistance(float fValue);
    void SetVertexSoftSelection(bool bOn);
    void SetVertexIgnoreBackfaces(bool bOn);
    void SetVertexFlow(bool bOn);
    // An index outside the node's skins falls back to 0.
    void SetSkinIndex(int nIndex);
    // The layer or layers of the current paint layer kind.
    void ClearPaintLayer();
    void FillPaintLayer(float fRed, float fGreen, float fBlue, float fValue);

private:
    // The edited node's vertex-edit record for the current skin and level of detail, made on demand.
    SNodeVertexEdits* GetEditedVertexRecord() const;
    // Drops the node's handles so that the next draw asks the edited node for new ones.
    void DropNodeHandles();
    void InitBuiltInHandles();

    int m_nNodeHandlesHidden = 0;
    std::vector<SManipulatorHandle> m_aNodeHandles;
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
    SVector3 m_vecDragPlaneNormal{0.0f, 0.0f, 1.0f};
    float m_fDragPlaneDistance = 0.0f;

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
    bool m_bRotateGizmoChanged = false;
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
};
