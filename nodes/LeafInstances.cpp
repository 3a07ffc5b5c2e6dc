/*
 * Groups leaf placements by name, so that leaves sharing a generator or a material end up in one
 * list.
 */
#include "nodes/LeafInstances.h"

#include "assets/CAssets.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"

void CollectLeafInstance(const CNode& node, const SVector3& vecCentre, float fRadius, std::int32_t nMaterial,
                         LeafInstanceMap& mapInstances)
{
    const CGenerator* pGenerator = node.GetGenerator();
    // Without a generator there is no model to ask either, so the material cannot supply a name
    // and the default-constructed one stays.
    QString strName = pGenerator != nullptr ? pGenerator->GetName() : QString();
    const CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetModel() : nullptr;
    if (nMaterial != 0 && pModel != nullptr && pModel->GetAssets() != nullptr)
        strName = QString::fromStdString(pModel->GetAssets()->GetMaterialName(nMaterial));
    mapInstances[strName].push_back(SLeafInstanceRecord{vecCentre, node.GetStartFrame(), fRadius});
}
