/*
 * Fills parts of a property record from table values: one method sets the type with its default
 * and variance, the other stores curve presets and returns their flag bits without touching
 * m_uFlagsA.
 */
#include "nodes/SPropertyTemplate.h"

#include "framework/ZelProperty.h"

void SPropertyTemplate::SetTypedDefault(char cType, float fDefault, float fVariance)
{
    if (cType == 'A' || cType == 'B')
    {
        m_nType = PT_BOOLEAN;
        m_defaultValue.SetBool(fDefault != 0.0f);
    }
    else if (cType == 'I')
    {
        m_nType = PT_INTEGER;
        // The conversion cuts toward zero: 2.9 is stored as 2.
        m_defaultValue.SetInt(std::int32_t(fDefault));
        m_defaultVariance.SetInt(std::int32_t(fVariance));
    }
    else
    {
        m_nType = PT_REAL;
        m_defaultValue.SetFloat(fDefault);
        m_defaultVariance.SetFloat(fVariance);
    }
}

std::uint8_t SPropertyTemplate::SetCurvePresets(std::int32_t nProfilePreset, std::int32_t nParentPreset)
{
    std::uint8_t uA = 0;
    // A zero preset keeps the stored one, 4 in a fresh record.
    if (nProfilePreset != 0)
    {
        uA |= kA0ProfileCurve;
        m_nProfileCurvePreset = nProfilePreset;
    }
    if (nParentPreset != 0)
    {
        uA |= kA1ParentCurve;
        m_nParentCurvePreset = nParentPreset;
    }
    return uA;
}
