#pragma once

#include "export/sdk/SAttributeValue.h"
#include "export/sdk/SVertexBatchInfo.h"

#include <cstddef>
#include <string>

class CTreeGeometryCustomGameExporter;

// Where the packer's registered functions put what one interpreter's call of process_vertex gives
// them; the interpreter's owner.
struct SPackerCallTarget
{
    // Prints the script's lines; none for an interpreter that packs a share of a level beside others.
    CTreeGeometryCustomGameExporter* m_pExporter = nullptr;
    // The program file, for messages.
    const std::string* m_pProgramName = nullptr;
    // The values of the vertex being packed (four a definition's attribute), or none outside a call.
    SAttributeValue* m_pValues = nullptr;
    std::size_t m_uRowValues = 0;
    SVertexBatchInfo* m_pBatch = nullptr;

    // Where the program's value for slot uIndex goes; none for a slot past the definition's
    // attributes, which no stream stores.
    SAttributeValue* ValueSlot(std::size_t uIndex) const
    {
        return m_pValues != nullptr && uIndex < m_uRowValues ? m_pValues + uIndex : nullptr;
    }
};
