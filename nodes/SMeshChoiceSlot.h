#pragma once

#include "nodes/SNodeParameter.h"

#include <cstdint>

// Override slot 0 of the node types that place one mesh asset per node (zone, proxy): the mesh the
// generator chose for the node comes in as the slot's value, the node's own override of it as the
// slot's float. Other slots do not exist and read as 0.
struct SMeshChoiceSlot
{
    std::int32_t m_nChoice = 0;
    std::int32_t m_nOverride = 0;

    void SetValue(int nId, std::int32_t nValue)
    {
        if (nId == 0)
            m_nChoice = nValue;
    }
    void SetFloat(int nId, float fValue)
    {
        if (nId == 0)
            m_nOverride = std::int32_t(fValue);
    }
    std::int32_t GetValue(int nId) const { return nId == 0 ? m_nChoice : 0; }
    float GetFloat(int nId) const { return nId == 0 ? float(m_nOverride) : 0.0f; }
    // The mesh in use: the override laid over the choice.
    std::int32_t Resolve() const { return ResolveOverrideValue(m_nChoice, m_nOverride); }
};
