/*
 * Fetches the generator's children from the model and looks for one that is not hidden; without a
 * model the answer is false, and null entries are skipped.
 */
#include "nodes/GeneratorChildren.h"

#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"

#include <algorithm>
#include <vector>

bool HasVisibleChildGenerator(const CTreeModel* pModel, const CGenerator* pGenerator)
{
    if (pModel == nullptr)
        return false;
    std::vector<CGenerator*> apChildren;
    pModel->GetChildGenerators(pGenerator, apChildren);
    return std::any_of(apChildren.begin(), apChildren.end(),
                       [](const CGenerator* pChild) { return pChild != nullptr && !pChild->IsHidden(); });
}
