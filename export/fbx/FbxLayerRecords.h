#pragma once

#include <cstdint>
#include <vector>

class CFbxRecordWriter;

// Records every mesh geometry of the file writes: small named values, layer element heads and the
// layers that list the elements.
namespace FbxLayerRecords
{
void WriteInt(CFbxRecordWriter& w, const char* pName, std::int32_t nValue);
void WriteText(CFbxRecordWriter& w, const char* pName, const char* pValue);
// Opens a layer element record with its head; the caller adds its arrays and closes it.
void BeginLayerElement(CFbxRecordWriter& w, const char* pKind, int nIndex, const char* pName, const char* pMapping,
                       int nVersion = 101);
void WriteLayer(CFbxRecordWriter& w, int nLayer, const std::vector<const char*>& apszKinds, int nTypedIndex);
void WriteGeometryHead(CFbxRecordWriter& w);
} // namespace FbxLayerRecords
