#pragma once

#include "framework/CArborvaneBaseObject.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "framework/ZelDisplayObject.h"

#include <QString>

#include <array>
#include <cstdint>

class CNode;
class ZelProperty;

// The viewport object for one entry of a hand-drawn node's control polygon: a control point or
// one of its two handles. Dragging it, styling it and its actions edit the node's hand-drawn
// record. The node type that creates the objects owns them; the tree model only lists them.
class CControlPoint : public ZelDisplayObject, public CArborvaneBaseObject
{
public:
    // Kinds, as stored in m_nKind.
    static constexpr std::int32_t knInHandle = 0;
    static constexpr std::int32_t knControlPoint = 1;
    static constexpr std::int32_t knOutHandle = 2;
    // Handle styles, as stored in "Settings:Style" and the record's style list.
    static constexpr std::int32_t knCorner = 0;
    static constexpr std::int32_t knLinear = 1;
    static constexpr std::int32_t knSmooth = 2;

    CControlPoint();
    ~CControlPoint() override;

    void SetSelected(bool bSelected) override;
    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    void Update() override;
    void OnPropertyAction(ZelProperty* pProperty) override;
    bool IsActionProperty(ZelProperty* pProperty) override;
    bool IsPropertyShown(ZelProperty* pProperty) override;
    bool IsTransformEditable() const override;
    void InvalidateTransform(bool bFromAncestor) override;
    bool Supports3DRendering() const override;
    // A camera-facing icon of constant screen size, with a line to its handle.
    void Draw(int nLevel, bool bSkip, const SCameraView& view, bool bOverlayPass) override;
    void DrawBoundingBox(int nLevel, bool bSkip, const SCameraView& view) override;
    // Handles never widen the tree's bounds.
    bool CountsForBounds() const override;
    bool AcceptsManipulation() const override;
    void BeforeManipulation() override;

    // Which properties the property bar shows.
    bool FilterProperty(ZelProperty* pProperty);
    // The drag response: moves the record's entry (or the stroke's start for entry 0).
    void OnTransformChanged();
    bool CanBeDragged() const { return AcceptsManipulation(); }
    void BeginDrag() { BeforeManipulation(); }
    // At the end of a drag over a node: moves halfway to the node's surface under the ray.
    void DropOnObject(const SVector3& vecRayStart, const SVector3& vecRayEnd, ZelDisplayObject* pTarget);

    void SetFrame(const SMatrix3x3& matStart, const SMatrix3x3& matPlacement);
    void Attach(const SVector3& vecEntry, const SVector3& vecPlaced, const SVector3& vecOrigin);
    void SetStyle(int nStyle);
    int GetStyle();
    bool IsOwnerSelected();
    void MirrorHandle();
    void ScaleHandles(float fAmount);
    void AlignHandles();
    void SmoothHandles();
    void SelectForward(bool bDeselectCurrent, bool bExtend);
    void SelectBackward(bool bDeselectCurrent, bool bExtend);
    void EnableActions();

    // World position: the object's translation (control points have no display parent).
    SVector3 GetPosition();
    // Moves the object; its transform callback runs as for a drag.
    void MoveTo(const SVector3& vecPosition);

    // Links and identity, set by the node type that creates the objects.
    std::int32_t GetKind() const { return m_nKind; }
    void SetKind(std::int32_t nKind) { m_nKind = nKind; }
    std::int32_t GetEntry() const { return m_nEntry; }
    void SetEntry(std::int32_t nEntry) { m_nEntry = nEntry; }
    CNode* GetNode() const { return m_pNode; }
    void SetNode(CNode* pNode) { m_pNode = pNode; }
    // Control point: its in-handle; out-handle: its control point.
    CControlPoint* GetFirstLink() const { return m_pFirstLink; }
    // Control point: its out-handle; in-handle: its control point.
    CControlPoint* GetSecondLink() const { return m_pSecondLink; }
    void SetLinks(CControlPoint* pFirst, CControlPoint* pSecond)
    {
        m_pFirstLink = pFirst;
        m_pSecondLink = pSecond;
    }
    CControlPoint* GetPrevious() const { return m_pPrevious; }
    CControlPoint* GetNext() const { return m_pNext; }
    void SetNeighbours(CControlPoint* pPrevious, CControlPoint* pNext)
    {
        m_pPrevious = pPrevious;
        m_pNext = pNext;
    }
    // The owning control point of a handle; the object itself for a control point.
    CControlPoint* GetOwner() const;
    CControlPoint* GetInHandle() const { return m_nKind == knControlPoint ? m_pFirstLink : nullptr; }
    CControlPoint* GetOutHandle() const { return m_nKind == knControlPoint ? m_pSecondLink : nullptr; }
    bool IsNewlyListed() const { return m_bNewlyListed; }
    void SetNewlyListed(bool bNewlyListed) { m_bNewlyListed = bNewlyListed; }
    const SVector3& GetOrigin() const { return m_vecOrigin; }
    const SVector3& GetDrawOffset() const { return m_vecDrawOffset; }
    void SetDrawOffset(const SVector3& vecOffset) { m_vecDrawOffset = vecOffset; }

private:
    enum EAction
    {
        A_SELECT_NEXT,
        A_SELECT_PREVIOUS,
        A_SELECT_TO_END,
        A_ADD_AFTER,
        A_ADD_BEFORE,
        A_GROW,
        A_SHRINK,
        A_EDIT_GLOBAL,
        A_FIT_TO_MESH,
        A_SMOOTH,
        A_ALIGN,
        A_SELECT_ALL,
        A_COUNT
    };

    int FindAction(const ZelProperty* pProperty) const;
    // Exactly one control point of the model is selected.
    bool IsOnlySelectedControlPoint() const;
    void QueueInsertion(int nAfterEntry);
    void FitToMesh();

    ZelProperty* m_pStyleProperty = nullptr;
    std::array<ZelProperty*, A_COUNT> m_apActions = {};
    std::int32_t m_nKind = knControlPoint;
    std::int32_t m_nEntry = -1;
    CControlPoint* m_pFirstLink = nullptr;  // not owned
    CControlPoint* m_pSecondLink = nullptr; // not owned
    CNode* m_pNode = nullptr;               // not owned
    CControlPoint* m_pPrevious = nullptr;   // not owned
    CControlPoint* m_pNext = nullptr;       // not owned
    SMatrix3x3 m_matStart;
    SMatrix3x3 m_matPlacement;
    SMatrix3x3 m_matPlacementInverse;
    SVector3 m_vecEntryPosition;
    SVector3 m_vecPlacedPosition;
    SVector3 m_vecLastPosition;
    SVector3 m_vecOrigin;
    SVector3 m_vecDrawOffset;
    bool m_bMirrorSuppressed = false;
    bool m_bTransformSuppressed = false;
    bool m_bNewlyListed = false;
    SVector3 m_vecDragStart;
};
