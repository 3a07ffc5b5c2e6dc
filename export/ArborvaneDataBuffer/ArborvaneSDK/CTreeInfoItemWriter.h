#pragma once

#include "export/ArborvaneDataBuffer/CTableWriter.h"

#include <string>

namespace ArborvaneDataBuffer::ArborvaneSDK
{

// One key and value of the tree's information entries.
class CTreeInfoItemWriter : public CTableWriter
{
public:
    void Write() override;

    std::string m_strKey;
    std::string m_strValue;
};

} // namespace ArborvaneDataBuffer::ArborvaneSDK
