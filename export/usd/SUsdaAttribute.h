#pragma once

#include "export/usd/SUsdaValue.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// One attribute of a usda prim: a default value, time samples and connections, each optional.
struct SUsdaAttribute
{
    std::string m_strName;
    // The type as the file spells it, "[]" included for arrays.
    std::string m_strType;
    bool m_bUniform = false;
    // Empty, or the primvar interpolation written as metadata.
    std::string m_strInterpolation;
    std::unique_ptr<SUsdaValue> m_pDefault;
    std::map<double, SUsdaValue> m_mapSamples;
    // Property paths, each once.
    std::vector<std::string> m_astrConnections;

    void Set(SUsdaValue value) { m_pDefault = std::make_unique<SUsdaValue>(std::move(value)); }
    // Uniform attributes take no samples: the value then replaces the default.
    void SetAt(double dTime, SUsdaValue value)
    {
        if (m_bUniform)
            Set(std::move(value));
        else
            m_mapSamples[dTime] = std::move(value);
    }
    void Connect(const std::string& strPropertyPath);
};
