#include "tests/model/ModelTestAssets.h"

#include "model/CTreeModel.h"

namespace
{
void SetModelAssetsMember(CTreeModel& model, CAssets* pAssets);

// An explicit instantiation may name a private member: the friend it defines writes the member.
template <CAssets* CTreeModel::*pMember>
struct SModelAssetsAccess
{
    friend void SetModelAssetsMember(CTreeModel& model, CAssets* pAssets) { model.*pMember = pAssets; }
};
template struct SModelAssetsAccess<&CTreeModel::m_pAssets>;
} // namespace

void SetModelAssets(CTreeModel& model, CAssets* pAssets)
{
    SetModelAssetsMember(model, pAssets);
}
