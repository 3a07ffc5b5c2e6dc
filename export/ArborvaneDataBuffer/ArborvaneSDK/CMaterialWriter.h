#pragma once

#include "export/ArborvaneDataBuffer/CTableWriter.h"
#include "export/ArborvaneDataBuffer/ArborvaneSDK/CMaterialMapWriter.h"

#include <string>
#include <vector>

namespace ArborvaneDataBuffer::ArborvaneSDK
{

// One packed material of the runtime file.
class CMaterialWriter : public CTableWriter
{
public:
    void Write() override;

    std::string m_strName;
    bool m_bBillboard = false;
    std::vector<CMaterialMapWriter> m_aMaps;
};

} // namespace ArborvaneDataBuffer::ArborvaneSDK
