#include "model/CGenerator.h"
#include "model/CTreeModel.h"

// What the start node calls of the model and its generator before those operations exist. They
// are weak: the real definitions replace them without any change here.
#define AV_STAND_IN [[gnu::weak]]

// ---- Generator ----

AV_STAND_IN void CGenerator::AddRenderBatch(std::int32_t /*nShaderClass*/, int /*nCopyMode*/, std::int32_t /*nValue*/,
                                            int /*nRow*/, int /*nBucket*/, std::uint32_t /*uMaterialId*/,
                                            SSkinMesh* /*pMesh*/, std::int32_t /*nCount2*/, std::int32_t /*nCount3*/,
                                            std::int32_t /*nCount1*/)
{
    // Render batches only feed the viewport; a compute without one has nothing to hand them to.
}

// ---- Leaf and proxy restoring of the model ----

AV_STAND_IN void CTreeModel::RestoreCulledLeaves(std::int32_t /*nMode*/)
{
}

AV_STAND_IN void CTreeModel::RestoreLeafPositions()
{
}

AV_STAND_IN void CTreeModel::RestoreProxies()
{
}
