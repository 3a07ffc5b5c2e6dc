#pragma once

#include "export/ArborvaneDataBuffer/ArborvaneSDK/CWindConfigSDKWriter.h"
#include "export/ArborvaneDataBuffer/GameEngine9/CWindConfigCommonWriter.h"

namespace ArborvaneDataBuffer::GameEngine9
{

// The runtime SDK's wind table whose common table also carries the strength.
class CWindConfigSDKWriter : public ArborvaneSDK::CWindConfigSDKWriter
{
public:
    float m_fStrength = 0.0f;

protected:
    void AddCommonTable() override;
};

} // namespace ArborvaneDataBuffer::GameEngine9
