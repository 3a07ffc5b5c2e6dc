#pragma once

#include "export/ArborvaneDataBuffer/ArborvaneSDK/CWindConfigCommonWriter.h"

namespace ArborvaneDataBuffer::GameEngine9
{

// The runtime SDK's gust and response values, then the wind's strength at the export.
class CWindConfigCommonWriter : public ArborvaneSDK::CWindConfigCommonWriter
{
public:
    void Write() override;

    float m_fStrength = 0.0f;
};

} // namespace ArborvaneDataBuffer::GameEngine9
