/*
 * Gives scene objects their default behaviour: hooks that do nothing or return a fixed answer,
 * which subclasses override, and a destructor that takes the object out of the graph. The
 * destructor relies on LinkTo and EraseChild to keep parent pointers and child lists from naming a
 * dead object. A move is passed down through the child lists, so an object that is linked but not
 * listed does not hear of it.
 */
#include "framework/ZelDisplayObject.h"

#include "framework/PropertyKeyDescriptions.h"
#include "framework/SMatrix4x4.h"
#include "framework/ZelProperty.h"

#include <QString>

ZelDisplayObject::ZelDisplayObject() = default;

ZelDisplayObject::~ZelDisplayObject()
{
    m_pWorldMatrix.reset();
    // The parent is reached through m_pParent, so the pointer is cleared only at the end. With
    // detached deletion the parent's list still holds this object, and whoever set the flag must
    // empty that list.
    if (m_pParent != nullptr && !IsDetachedDeletion())
    {
        m_pParent->EraseChild(this);
        m_pParent->OnChildrenChanged();
    }
    // Children outlive their parent as roots. Taken out of the member first, so nothing a child
    // does while being unlinked can reach the list.
    ChildList lstChildren;
    lstChildren.swap(m_lstChildren);
    // False keeps each child from calling back into this half-destroyed object to erase itself and
    // notify.
    for (ZelDisplayObject* pChild : lstChildren)
        pChild->LinkTo(nullptr, false);
    m_pParent = nullptr;
}

const float* ZelDisplayObject::GetColor() const
{
    static const float s_afColor[4] = {0.5f, 0.75f, 1.0f, 1.0f};
    // Each channel lies about halfway between the normal colour and white: 0.5 becomes 0.75 and
    // 0.75 becomes 0.87.
    static const float s_afHiddenColor[4] = {0.75f, 0.87f, 1.0f, 1.0f};
    return IsHiddenOrIsolated() ? s_afHiddenColor : s_afColor;
}

QString ZelDisplayObject::GetPropertyDescription(ZelProperty* pProperty)
{
    static const SPropertyKeyText s_aTransform[] = {
        {"Transform:Rotation:Angle", "Angle the object is turned by about the rotation axis, in degrees"},
        {"Transform:Rotation:Axis X", "X of the axis the object is turned about"},
        {"Transform:Rotation:Axis Y", "Y of the axis the object is turned about"},
        {"Transform:Rotation:Axis Z", "Z of the axis the object is turned about"},
        {"Transform:Rotation:Reset rotation", "Turns the object back to no rotation"},
        {"Transform:Scale:Reset scaling", "Sets the object's scale back to 1"},
        {"Transform:Scale:Uniform", "Scales the object by the same factor along every axis"},
        {"Transform:Scale:X", "Scale of the object along X"},
        {"Transform:Scale:Y", "Scale of the object along Y"},
        {"Transform:Scale:Z", "Scale of the object along Z"},
        {"Transform:Translation:Reset translation", "Moves the object back to the origin"},
        {"Transform:Translation:X", "Position of the object along X"},
        {"Transform:Translation:Y", "Position of the object along Y"},
        {"Transform:Translation:Z", "Position of the object along Z"},
    };
    // The lookup goes by the property's name, so renaming a property means changing its row too. A
    // null property gives an empty text.
    return pProperty != nullptr ? FindPropertyKeyText(s_aTransform, pProperty->GetName()) : QString();
}

// Children are told true whatever this object was told, because for them the move did come from an
// ancestor. An override has to call this version, or the subtree below it hears nothing.
void ZelDisplayObject::InvalidateTransform(bool bFromAncestor)
{
    for (ZelDisplayObject* pChild : m_lstChildren)
        pChild->InvalidateTransform(true);
}

bool ZelDisplayObject::Supports3DRendering() const
{
    return false;
}

// The default drawing (a unit cube, yellow box corners, a coloured square) belongs to the OpenGL
// renderer and is not done here.
void ZelDisplayObject::Draw(int nLevel, bool bSkip, const SCameraView& view, bool bOverlayPass)
{
}

void ZelDisplayObject::DrawBoundingBox(int nLevel, bool bSkip, const SCameraView& view)
{
}

bool ZelDisplayObject::IsTraversalLeaf() const
{
    return false;
}

void ZelDisplayObject::DrawOverlay(const SCameraView& view)
{
}

void ZelDisplayObject::CaptureEditState()
{
}

void ZelDisplayObject::Draw2D()
{
}

bool ZelDisplayObject::IsPlacedFirst() const
{
    return false;
}

// An override must bear repeated calls for one change: adding a child with a link notifies the
// parent once from inside LinkTo and again at the end of AddChild.
void ZelDisplayObject::OnChildrenChanged()
{
}

bool ZelDisplayObject::IsCollectedWhenSelected() const
{
    return false;
}

bool ZelDisplayObject::AppliesGizmoPivot() const
{
    return false;
}

void ZelDisplayObject::SelectInBox(const SBox& boxWorld, bool bFlag)
{
}

int ZelDisplayObject::GetObjectKind() const
{
    return 4;
}

bool ZelDisplayObject::IsNode() const
{
    return false;
}

void ZelDisplayObject::OnManipulated(const SVector3& vecPoint, const SVector3& vecViewDirection, bool bAim,
                                     ZelDisplayObject* pUnderCursor, const SVector3& vecRayStart,
                                     const SVector3& vecRayEnd)
{
}

bool ZelDisplayObject::AcceptsManipulation() const
{
    return true;
}

void ZelDisplayObject::BeforeManipulation()
{
}

void ZelDisplayObject::SetDetachedDeletion(bool bDetached)
{
    // The bit operations yield int, hence the casts back. Only the one bit changes: 0x01 becomes
    // 0x05 when set and 0x01 again when cleared, so the stored-matrix bit survives.
    m_uDisplayFlags = bDetached ? std::uint8_t(m_uDisplayFlags | kDetachedDeletion)
                                : std::uint8_t(m_uDisplayFlags & ~kDetachedDeletion);
}
