#pragma once

#include "framework/SVector3.h"

struct SMatrix3x3;
struct SMatrix4x4;

// An axis-aligned box. The empty box runs from +3.4028235e38 to -3.4028235e38, so the first point
// added makes it a degenerate box at that point; test IsValid before using a box.
struct SBox
{
    static constexpr float kfEmpty = 3.4028235e38f;

    SVector3 m_vecMin{kfEmpty, kfEmpty, kfEmpty};
    SVector3 m_vecMax{-kfEmpty, -kfEmpty, -kfEmpty};

    constexpr SBox() = default;
    constexpr SBox(const SVector3& vecMin, const SVector3& vecMax) : m_vecMin(vecMin), m_vecMax(vecMax) {}

    constexpr bool operator==(const SBox& b) const = default;

    // Back to the empty box.
    void Reset();
    // Grows the box by per-axis minima and maxima.
    void AddPoint(const SVector3& vecPoint);
    // Grows the box around another; an invalid one adds nothing.
    void AddBox(const SBox& box);
    // Valid when no minimum is still +3.4028235e38, no maximum still -3.4028235e38 and the
    // minimum is at most the maximum on every axis.
    bool IsValid() const;

    // The smallest box around the eight corners transformed by the matrix (the 4x4 form adds the
    // translation). An empty box is not special-cased: callers skip the call for one.
    void Transform3x3(const SMatrix3x3& matTransform);
    void Transform4x4(const SMatrix4x4& matTransform);
};

static_assert(sizeof(SBox) == 6 * sizeof(float));
