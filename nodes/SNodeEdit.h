#pragma once

#include "framework/ZelBezierSpline.h"
#include "framework/ZelPropertyValue.h"

#include <cstdint>
#include <memory>

// One per-node change of a generator property, a force or a common edit: an offset (or a code for
// integer, choice and boolean values), an optional offset curve and an on/off override.
struct SNodeEdit
{
    static constexpr std::int16_t knOverrideNone = 0;
    static constexpr std::int16_t knOverrideOn = 1;
    static constexpr std::int16_t knOverrideOff = 2;

    SNodeEdit() = default;
    SNodeEdit(const SNodeEdit& other) : m_value(other.m_value), m_nOverride(other.m_nOverride)
    {
        if (other.m_pCurve)
            m_pCurve = std::make_unique<ZelBezierSpline>(*other.m_pCurve);
    }
    SNodeEdit& operator=(const SNodeEdit& other)
    {
        if (this != &other)
        {
            m_value = other.m_value;
            m_pCurve = other.m_pCurve ? std::make_unique<ZelBezierSpline>(*other.m_pCurve) : nullptr;
            m_nOverride = other.m_nOverride;
        }
        return *this;
    }
    SNodeEdit(SNodeEdit&&) noexcept = default;
    SNodeEdit& operator=(SNodeEdit&&) noexcept = default;

    ZelPropertyValue m_value;
    // Added to the generator's curve; the constant-zero curve changes nothing.
    std::unique_ptr<ZelBezierSpline> m_pCurve;
    std::int16_t m_nOverride = knOverrideNone;
};
