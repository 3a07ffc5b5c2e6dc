#pragma once

#include "export/ArborvaneDataBuffer/CTableWriter.h"

#include <array>
#include <string>

namespace ArborvaneDataBuffer::ArborvaneSDK
{

// A collision sphere (end equal to the centre) or capsule.
class CCollisionObjectWriter : public CTableWriter
{
public:
    void Write() override;

    std::array<float, 3> m_vCenter = {0.0f, 0.0f, 0.0f};
    std::array<float, 3> m_vEnd = {0.0f, 0.0f, 0.0f};
    float m_fRadius = 0.0f;
    std::string m_strUserData;
};

} // namespace ArborvaneDataBuffer::ArborvaneSDK
