#pragma once

#include "nodes/SGeometryBatch.h"

#include <cstddef>
#include <functional>

class CNode;
struct SBoneRecord;
struct SExportCollisionObject;
struct SExportOptions;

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
    // False when nothing reads the extras of the batches' meshes before they are dropped: work that
    // only fills them for this export may be left out.
    virtual bool ReadsMeshVertexExtras() const { return true; }
    // Room for about this many more batches, asked by a node about to add a great many.
    virtual void ReserveBatches(std::size_t /*uMore*/) {}
    // Makes the batches of one of a node's many like items (a leaf: its own, then its back's) into
    // pBatches and returns how many it made, at most knMostItemBatches.
    static constexpr int knMostItemBatches = 2;
    using ItemBatchMaker = std::function<int(std::size_t uItem, SGeometryBatch* pBatches)>;
    // The batches of items [0, uItems), in item order, each added as AddBatch adds it. A sink may
    // call make for several items at once on different threads, and more than once for an item:
    // make only reads, and makes the same batches each time.
    virtual void AddItemBatches(std::size_t uItems, const ItemBatchMaker& make)
    {
        SGeometryBatch aBatches[knMostItemBatches];
        for (std::size_t i = 0; i < uItems; ++i)
        {
            const int nMade = make(i, aBatches);
            for (int k = 0; k < nMade; ++k)
                AddBatch(aBatches[k]);
        }
    }
    virtual void AddBone(const SBoneRecord& sBone, CNode* pNode) = 0;
    virtual void AddCollisionObject(const SExportCollisionObject& sObject) = 0;
};
