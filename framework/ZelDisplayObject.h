#pragma once

#include "framework/ZelNode.h"

#include <QString>

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

struct SBox;
struct SCameraView;
struct SMatrix4x4;
struct SVector3;
class ZelProperty;

// Everything that has a place in a tree window's scene: a parent, an ordered list of children, a
// world matrix that the display system stores once per frame, and the drawing and editing hooks.
// The child list does not own the children: destroying an object turns its children into roots.
class ZelDisplayObject : public ZelNode
{
public:
    using ChildList = std::list<ZelDisplayObject*>;

    ZelDisplayObject();
    ZelDisplayObject(const ZelDisplayObject&) = delete;
    ZelDisplayObject& operator=(const ZelDisplayObject&) = delete;
    ~ZelDisplayObject() override;

    // Lighter while hidden or isolated.
    const float* GetColor() const override;
    QString GetPropertyDescription(ZelProperty* pProperty) override;
    // Passes the news on to every child, so a whole subtree hears of a move.
    void InvalidateTransform(bool bFromAncestor) override;

    // Objects that the 3D renderer keeps in its object list and draws itself.
    virtual bool Supports3DRendering() const;
    // The level is passed through to subclasses; the display system calls this twice per object,
    // with the overlay pass false and then true.
    virtual void Draw(int nLevel, bool bSkip, const SCameraView& view, bool bOverlayPass);
    virtual void DrawBoundingBox(int nLevel, bool bSkip, const SCameraView& view);
    // Bounds over a subtree and the world-matrix pass do not descend below such an object.
    virtual bool IsTraversalLeaf() const;
    virtual void DrawOverlay(const SCameraView& view);
    // Called around an interactive edit.
    virtual void CaptureEditState();
    virtual void Draw2D();
    // Makes pNewParent the parent; with bUpdateLists the child lists follow, otherwise only the
    // pointer changes. Refuses, with a warning, a link that would make the object its own ancestor.
    virtual void LinkTo(ZelDisplayObject* pNewParent, bool bUpdateLists);
    // Such objects go to the front of a child list.
    virtual bool IsPlacedFirst() const;
    // After the child list or the parent changed.
    virtual void OnChildrenChanged();
    virtual bool IsCollectedWhenSelected() const;
    // Whether the transform gizmo's pivot applies to the object when it has no parent.
    virtual bool AppliesGizmoPivot() const;
    // The stored world matrix, or the identity when none was stored.
    virtual void GetWorldMatrix(SMatrix4x4& matOut) const;
    virtual void GetParentWorldMatrix(SMatrix4x4& matOut) const;
    virtual void SelectInBox(const SBox& boxWorld, bool bFlag);
    // 4; 2 for generators, links and every ZelInput.
    virtual int GetObjectKind() const;
    virtual bool IsNode() const;
    // The manipulator hooks, in the order the editing tools call them for a dragged object:
    // AcceptsManipulation, BeforeManipulation, the new translation, then OnManipulated.
    virtual void OnManipulated(const SVector3& vecPoint, const SVector3& vecViewDirection, bool bAim,
                               ZelDisplayObject* pUnderCursor, const SVector3& vecRayStart, const SVector3& vecRayEnd);
    virtual bool AcceptsManipulation() const;
    virtual void BeforeManipulation();

    // Scene graph. With bLink the child's parent becomes this object too.
    void AddChild(ZelDisplayObject* pChild, bool bLink);
    // Before the element at nIndex; an index outside the list appends. No front placement.
    void InsertChild(ZelDisplayObject* pChild, int nIndex, bool bLink);
    // A child not in the list is ignored.
    void RemoveChild(ZelDisplayObject* pChild, bool bUnlink);
    ZelDisplayObject* GetParent() const { return m_pParent; }
    // Null for an index outside the list.
    ZelDisplayObject* GetChild(int nIndex) const;
    int GetChildCount() const { return int(m_lstChildren.size()); }
    const ChildList& GetChildList() const { return m_lstChildren; }
    // For code that places children itself and links them afterwards; list changes made here
    // notify nobody.
    ChildList& GetChildList() { return m_lstChildren; }
    // Root first, the object itself excluded.
    void GetAncestors(std::vector<ZelDisplayObject*>& apAncestors) const;

    // M_self·M_parent·…·M_root from the transform matrices, walking the parent chain.
    void ComputeWorldMatrix(SMatrix4x4& matOut);
    // Stores a copy; an object that keeps no transform stores nothing.
    void SetWorldMatrix(const SMatrix4x4& matWorld);
    bool HasWorldMatrix() const { return (m_uDisplayFlags & kWorldMatrixStored) != 0; }

    // The object's own box in world coordinates; an invalid box comes back unchanged.
    void GetWorldBounds(SBox& boxOut, bool bIncludeOrigin);
    // Grows boxOut by the world boxes of this object and its descendants under matAccumulated.
    // bIncludeOrigin applies to this object only: every descendant's box includes its own origin.
    void GetSubtreeBounds(SBox& boxOut, const SMatrix4x4& matAccumulated, bool bIncludeOrigin);

    void SetSelectedRecursive(bool bSelected);

    // Set by bulk deletion that clears the parent's list itself: the destructor then leaves the
    // parent's list alone.
    void SetDetachedDeletion(bool bDetached);
    bool IsDetachedDeletion() const { return (m_uDisplayFlags & kDetachedDeletion) != 0; }

private:
    static constexpr std::uint8_t kWorldMatrixStored = 0x01;
    static constexpr std::uint8_t kDetachedDeletion = 0x04;

    bool IsAncestorOrSelf(const ZelDisplayObject* pObject) const;
    // Steps 1 to 3 of adding; false when the child must not be placed.
    bool PrepareAdd(ZelDisplayObject* pChild);
    bool EraseChild(ZelDisplayObject* pChild);

    ZelDisplayObject* m_pParent = nullptr;
    ChildList m_lstChildren;
    std::unique_ptr<SMatrix4x4> m_pWorldMatrix;
    std::uint8_t m_uDisplayFlags = 0;
};

// Depth-first, pre-order. With bVisibleOnly a hidden or isolated object is left out, and so is its
// subtree when it is also inactive.
void CollectDisplayObjects(ZelDisplayObject* pObject, std::vector<ZelDisplayObject*>& apObjects, bool bVisibleOnly);
// Depth-first, pre-order; always descends.
void CollectSelectedDisplayObjects(ZelDisplayObject* pObject, std::vector<ZelDisplayObject*>& apObjects);
