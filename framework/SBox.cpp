/*
 * Grows, tests and transforms axis-aligned boxes, with AddPoint doing all the growing: a merge
 * adds the other box's two extreme corners, and a transform empties the box and adds its eight
 * moved corners.
 */
#include "framework/SBox.h"

#include "framework/SMatrix3x3.h"
#include "framework/SMatrix4x4.h"

#include <algorithm>

namespace
{

// The eight corners with x varying fastest, then y, then z.
template <typename TTransform>
void TransformCorners(SBox& box, TTransform transform)
{
    // Copied before Reset, which wipes the bounds the corners are built from.
    const SVector3 avecBounds[2] = {box.m_vecMin, box.m_vecMax};
    box.Reset();
    for (int nCorner = 0; nCorner < 8; ++nCorner)
    {
        // Each bit picks minimum or maximum for one axis: corner 5 (binary 101) takes maximum x,
        // minimum y, maximum z.
        const SVector3 vecCorner(avecBounds[nCorner & 1].x, avecBounds[(nCorner >> 1) & 1].y,
                                 avecBounds[(nCorner >> 2) & 1].z);
        box.AddPoint(transform(vecCorner));
    }
}

} // namespace

void SBox::Reset()
{
    *this = SBox();
}

void SBox::AddPoint(const SVector3& vecPoint)
{
    for (int i = 0; i < 3; ++i)
    {
        m_vecMin[i] = std::min(m_vecMin[i], vecPoint[i]);
        m_vecMax[i] = std::max(m_vecMax[i], vecPoint[i]);
    }
}

void SBox::AddBox(const SBox& box)
{
    // An empty box's corners would stretch this one across the whole float range.
    if (!box.IsValid())
        return;
    AddPoint(box.m_vecMin);
    AddPoint(box.m_vecMax);
}

bool SBox::IsValid() const
{
    for (int i = 0; i < 3; ++i)
    {
        // The negated comparison also rejects NaN bounds.
        if (m_vecMin[i] == kfEmpty || m_vecMax[i] == -kfEmpty || !(m_vecMin[i] <= m_vecMax[i]))
            return false;
    }
    return true;
}

void SBox::Transform3x3(const SMatrix3x3& matTransform)
{
    TransformCorners(*this, [&](const SVector3& p) { return matTransform.Transform(p); });
}

void SBox::Transform4x4(const SMatrix4x4& matTransform)
{
    TransformCorners(*this, [&](const SVector3& p) { return matTransform.TransformPoint(p); });
}
