#pragma once

#include <cstddef>

class CNode;
struct SBoneRecord;
struct SExportCollisionObject;
struct SExportOptions;
struct SGeometryBatch;

// What node types and the model hand their export geometry to; the export geometry implements it.
class IExportGeometrySink
{
public:
    virtual ~IExportGeometrySink() = default;

    // Its m_nCurrentLod names the LOD being submitted.
    virtual const SExportOptions& GetExportOptions() const = 0;
    // The model steps it while it gathers.
    virtual void SetCurrentLod(int nLod) = 0;
    virtual void AddBatch(const SGeometryBatch& sBatch) = 0;
    // Room for about this many more batches, asked by a node about to add a great many.
    virtual void ReserveBatches(std::size_t /*uMore*/) {}
    virtual void AddBone(const SBoneRecord& sBone, CNode* pNode) = 0;
    virtual void AddCollisionObject(const SExportCollisionObject& sObject) = 0;
};
