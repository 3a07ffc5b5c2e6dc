/*
 * Maps the current vertex mode to the generator properties that hold the wind weight and the apply
 * switch, and tells whether the branch type carries a skin. Modes 0 to 5 share the legacy records.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SVertexAttributes.h"
#include "framework/ZelProperty.h"

namespace
{
constexpr std::int32_t knSkinSpineOnly = 3;

ZelProperty* RecordProperty(const CNode::PropertyList& aProperties, int nRecord)
{
    // A negative or too large record yields null, which the callers test for.
    return nRecord >= 0 && std::size_t(nRecord) < aProperties.size() ? aProperties[std::size_t(nRecord)] : nullptr;
}
} // namespace

int CBranchNode::GetWindWeightPropertyIndex() const
{
    const int nMode = SVertexAttributes::CurrentMode();
    if (nMode >= 0 && nMode <= 5)
        return R_WIND_LEGACY_UE4_QUORVEL_WEIGHT;
    return nMode == 6 ? R_WIND_GAMES_WEIGHT_VALUE : R_WIND_VFX_WEIGHT;
}

int CBranchNode::GetWindCurveIndex() const
{
    return GetWindWeightPropertyIndex();
}

void CBranchNode::SetWindApply(bool bApply, PropertyList& aGeneratorProperties)
{
    const int nMode = SVertexAttributes::CurrentMode();
    const int nRecord = nMode >= 0 && nMode <= 5 ? R_WIND_LEGACY_UE4_QUORVEL_APPLY
                        : nMode == 6             ? R_WIND_GAMES_APPLY
                        : nMode == 7             ? R_WIND_VFX_APPLY
                                                 : -1;
    // In a mode without an apply record nRecord is -1 and nothing is set. An equal value is not
    // written again.
    if (ZelProperty* pApply = RecordProperty(aGeneratorProperties, nRecord); pApply != nullptr && pApply->GetBool() != bApply)
        pApply->SetBool(bApply);
}

bool CBranchNode::HasSkin(const PropertyList& aGeneratorProperties) const
{
    ZelProperty* pType = RecordProperty(aGeneratorProperties, R_SKIN_TYPE);
    // A missing type property counts as having a skin.
    return pType == nullptr || pType->GetInt() != knSkinSpineOnly;
}
