#pragma once

#include "export/ArborvaneDataBuffer/CTableWriter.h"

namespace ArborvaneDataBuffer::ArborvaneSDK
{

// Gust and response values of the runtime wind.
class CWindConfigCommonWriter : public CTableWriter
{
public:
    void Write() override;

    float m_fStrengthResponseTime = 0.0f;
    float m_fDirectionResponseTime = 0.0f;
    float m_fGustFrequency = 0.0f;
    float m_fGustStrengthMin = 0.0f;
    float m_fGustStrengthMax = 0.0f;
    float m_fGustDurationMin = 0.0f;
    float m_fGustDurationMax = 0.0f;
    float m_fGustRise = 0.0f;
    float m_fGustFall = 0.0f;
};

} // namespace ArborvaneDataBuffer::ArborvaneSDK
