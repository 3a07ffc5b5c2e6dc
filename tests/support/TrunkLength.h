#pragma once

#include "framework/CSplineProperty.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"

// The trunk's length as the property bar edits it, with its generator: an edit of it grows the
// whole tree again. Both are null when the tree has none.
struct STrunkLength
{
    CSplineProperty* m_pLength = nullptr;
    CGenerator* m_pTrunk = nullptr;
};

inline STrunkLength FindTrunkLength(CTreeModel& model)
{
    STrunkLength trunk;
    for (CGenerator* pGenerator : model.GetGenerators())
        if (trunk.m_pLength == nullptr)
        {
            trunk.m_pLength = dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(u"Spine:Length:Absolute"));
            trunk.m_pTrunk = pGenerator;
        }
    return trunk;
}
