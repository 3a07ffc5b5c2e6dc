#pragma once

#include <vector>

class ZelDisplayObject;
struct SCameraView;

// The node-editing tools as the display system routes input to them. The base consumes nothing and
// draws nothing: it stands in until the editing tools are attached.
class INodeManipulator
{
public:
    virtual ~INodeManipulator() = default;

    // 0 none, 1 node editing, 2 freehand.
    virtual int GetMode() const { return 0; }
    virtual int GetTool() const { return 0; }
    virtual bool HitTest(int nX, int nY, const SCameraView& view) { return false; }
    virtual bool CanManipulate() const { return false; }
    virtual bool IsDrawingTool() const { return false; }
    // Tool 2 in freehand mode.
    virtual bool IsFreehandDrawing() const { return false; }
    // Freehand mode with a selected node and a tool below 2.
    virtual bool GetFreehandTarget() const { return false; }
    virtual bool HasSelectedNode() const { return false; }
    // The hierarchy levels whose generators the model outlines while Space is held (the trim
    // tool's range); false when no range is shown.
    virtual bool GetRangeOverlayLevels(int& nFirst, int& nLast) const { return false; }
    virtual bool IsDragging() const { return false; }

    virtual bool HandleGizmoMouse(const SCameraView& view, int nX, int nY, float fDeltaX, float fDeltaY)
    {
        return false;
    }
    virtual bool MousePress(const SCameraView& view, int nX, int nY) { return false; }
    virtual void MouseRelease(const SCameraView& view) {}
    virtual bool BeginDrag(int nX, int nY, const SCameraView& view) { return false; }
    // True when a drag ended.
    virtual bool EndDrag() { return false; }
    virtual void Wheel(int nDelta, bool bHandleActive) {}
    virtual void AdjustBrushFalloff(int nDelta) {}
    virtual void AdjustBrushValue(float fDelta) {}

    virtual void CommitNodeEdit() {}
    virtual void BeginPaintStroke() {}
    virtual void StartStroke(int nX, int nY) {}
    virtual void BeginBrushSelect(const SCameraView& view, int nX, int nY) {}
    virtual bool DeleteSelectedVertices() { return false; }
    virtual void ForgetNode(ZelDisplayObject* pObject) {}
    virtual bool Attach(const std::vector<ZelDisplayObject*>& apObjects, int nX, int nY, const SCameraView& view)
    {
        return false;
    }
    virtual void EnterNodeEditMode(int nMode) {}
    virtual void EnterFreehandMode() {}
    virtual void UpdateGizmoTarget(ZelDisplayObject* pNode) {}
    // Brings the vertex-edit gizmo up to date with the model.
    virtual void UpdateVertexGizmo() {}
    // The object the transform gizmo moves in freehand drawing; null when there is none or it holds
    // no target of its own.
    virtual ZelDisplayObject* GetVertexGizmoObject() const { return nullptr; }
    virtual void DrawInView(const SCameraView& view, bool bActive, bool bGizmoDragging) {}
    // The node under the current tool once a drag started.
    virtual ZelDisplayObject* GetToolNode() const { return nullptr; }
    // The group a click placement on the node uses.
    virtual int GetClickPlaceGroup(ZelDisplayObject* pNode) { return 0; }
};
