#pragma once

#include "export/ArborvaneDataBuffer/ArborvaneSDK/CMaterialMapWriter.h"
#include "export/ArborvaneDataBuffer/CTableWriter.h"

#include <string>
#include <vector>

namespace ArborvaneDataBuffer::GameEngine9
{

// One exported material with its shading flags and packed maps.
class CMaterialWriter : public CTableWriter
{
public:
    void Write() override;

    std::string m_strName;
    bool m_bTwoSided = false;
    bool m_bFlipNormalsOnBackside = false;
    bool m_bBillboard = false;
    std::vector<ArborvaneSDK::CMaterialMapWriter> m_aMaps;
};

} // namespace ArborvaneDataBuffer::GameEngine9
