#include "framework/ZelDisplayObject.h"

#include "framework/SBox.h"
#include "framework/SMatrix4x4.h"
#include "framework/SVector3.h"

#include <vector>

void ZelDisplayObject::ComputeWorldMatrix(SMatrix4x4& matOut)
{
    std::vector<ZelDisplayObject*> apChain;
    GetAncestors(apChain);
    apChain.push_back(this);
    matOut.SetIdentity();
    for (ZelDisplayObject* pObject : apChain)
    {
        SMatrix4x4 matLocal; // stays the identity for an object without a matrix
        pObject->GetMatrix(matLocal);
        matOut.Multiply(matOut, matLocal);
    }
}

void ZelDisplayObject::SetWorldMatrix(const SMatrix4x4& matWorld)
{
    if (!m_pWorldMatrix)
    {
        // Nodes and generators keep no matrix; thousands of them pass here every frame.
        if (!HasTransform())
            return;
        m_pWorldMatrix = std::make_unique<SMatrix4x4>();
    }
    *m_pWorldMatrix = matWorld;
    m_uDisplayFlags |= kWorldMatrixStored;
}

void ZelDisplayObject::GetWorldMatrix(SMatrix4x4& matOut) const
{
    if (m_pWorldMatrix)
        matOut = *m_pWorldMatrix;
    else
        matOut.SetIdentity();
}

void ZelDisplayObject::GetParentWorldMatrix(SMatrix4x4& matOut) const
{
    if (m_pParent != nullptr)
        m_pParent->GetWorldMatrix(matOut);
    else
        matOut.SetIdentity();
}

void ZelDisplayObject::GetWorldBounds(SBox& boxOut, bool bIncludeOrigin)
{
    GetBoundingBox(boxOut);
    // Widening comes first: an empty box with the origin becomes the object's world origin.
    if (bIncludeOrigin)
        boxOut.AddPoint(SVector3());
    if (!boxOut.IsValid())
        return;
    SMatrix4x4 matWorld;
    ComputeWorldMatrix(matWorld);
    boxOut.Transform4x4(matWorld);
}

void ZelDisplayObject::GetSubtreeBounds(SBox& boxOut, const SMatrix4x4& matAccumulated, bool bIncludeOrigin)
{
    SMatrix4x4 matLocal;
    GetMatrix(matLocal);
    SMatrix4x4 matWorld;
    matAccumulated.Multiply(matWorld, matLocal);

    SBox box;
    GetBoundingBox(box);
    // Here the validity test comes first: an empty box is skipped even with the origin asked for.
    if (!IsHiddenOrIsolated() && CountsForBounds() && box.IsValid())
    {
        if (bIncludeOrigin)
            box.AddPoint(SVector3());
        box.Transform4x4(matWorld);
        if (box.IsValid())
        {
            boxOut.AddPoint(box.m_vecMin);
            boxOut.AddPoint(box.m_vecMax);
        }
    }
    if (IsTraversalLeaf())
        return;
    for (ZelDisplayObject* pChild : m_lstChildren)
        pChild->GetSubtreeBounds(boxOut, matWorld, true);
}
