/*
 * Helpers for the layer records of an FBX geometry: elements hold the data, and layers refer to
 * them by kind and index. Records nest, so a begin needs its matching end.
 */
#include "export/fbx/FbxLayerRecords.h"

#include "export/fbx/CFbxRecordWriter.h"

void FbxLayerRecords::WriteInt(CFbxRecordWriter& w, const char* pName, std::int32_t nValue)
{
    w.BeginRecord(pName);
    w.AddInt32(nValue);
    w.EndRecord();
}

void FbxLayerRecords::WriteText(CFbxRecordWriter& w, const char* pName, const char* pValue)
{
    w.BeginRecord(pName);
    w.AddString(pValue);
    w.EndRecord();
}

void FbxLayerRecords::BeginLayerElement(CFbxRecordWriter& w, const char* pKind, int nIndex, const char* pName,
                                        const char* pMapping, int nVersion)
{
    // This record is left open for the caller to add its values and indices and then close with
    // EndRecord(true).
    w.BeginRecord(pKind);
    w.AddInt32(nIndex);
    WriteInt(w, "Version", nVersion);
    WriteText(w, "Name", pName);
    WriteText(w, "MappingInformationType", pMapping);
    WriteText(w, "ReferenceInformationType", "IndexToDirect");
}

void FbxLayerRecords::WriteLayer(CFbxRecordWriter& w, int nLayer, const std::vector<const char*>& apszKinds,
                                 int nTypedIndex)
{
    w.BeginRecord("Layer");
    w.AddInt32(nLayer);
    WriteInt(w, "Version", 100);
    for (const char* pKind : apszKinds)
    {
        w.BeginRecord("LayerElement");
        WriteText(w, "Type", pKind);
        // Must equal the nIndex given to BeginLayerElement for this kind, or the layer points at
        // another element.
        WriteInt(w, "TypedIndex", nTypedIndex);
        w.EndRecord(true);
    }
    w.EndRecord(true);
}

void FbxLayerRecords::WriteGeometryHead(CFbxRecordWriter& w)
{
    WriteInt(w, "GeometryVersion", 124);
}
