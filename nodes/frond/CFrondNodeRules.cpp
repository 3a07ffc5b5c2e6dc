#include "nodes/frond/CFrondNode.h"

#include "framework/SVertexAttributes.h"
#include "framework/ZelProperty.h"
#include "nodes/SPropertyTemplate.h"

#include <QString>

#include <algorithm>
#include <initializer_list>

namespace
{
using FR = CFrondNode;

bool FrondRuleIn(std::initializer_list<int> anRecords, int nRecord)
{
    return std::find(anRecords.begin(), anRecords.end(), nRecord) != anRecords.end();
}

// The wind settings of the modes not in use, and the generic ones the modes replace.
bool FrondRuleWindHidden(int nRecord, int nWindKind)
{
    const std::initializer_list<int> anGeneric = {FR::R_WIND_AMOUNT, FR::R_WIND_CROSS, FR::R_WIND_RIBS_APPLY_BRANCH_WIND,
                                                  FR::R_WIND_RIBS_AMOUNT, FR::R_WIND_BOOST};
    const std::initializer_list<int> anVfx = {FR::R_WIND_VFX_WEIGHT, FR::R_WIND_VFX_CROSS,
                                              FR::R_WIND_VFX_RIBS_APPLY_BRANCH_WIND, FR::R_WIND_VFX_RIBS_WEIGHT,
                                              FR::R_WIND_VFX_BOOST};
    const std::initializer_list<int> anGames = {FR::R_WIND_GAMES_WEIGHT, FR::R_WIND_GAMES_CROSS,
                                                FR::R_WIND_GAMES_RIBS_APPLY_BRANCH_WIND, FR::R_WIND_GAMES_RIBS_WEIGHT,
                                                FR::R_WIND_GAMES_BOOST};
    const std::initializer_list<int> anLegacy = {FR::R_WIND_LEGACY_WEIGHT, FR::R_WIND_LEGACY_CROSS,
                                                 FR::R_WIND_LEGACY_BOOST};
    const std::initializer_list<int> anLumberyard = {FR::R_WIND_LUMBERYARD_WEIGHT, FR::R_WIND_LUMBERYARD_CROSS};
    if (FrondRuleIn(anGeneric, nRecord))
        return true;
    const bool bVfx = FrondRuleIn(anVfx, nRecord);
    const bool bGames = FrondRuleIn(anGames, nRecord);
    const bool bLegacy = FrondRuleIn(anLegacy, nRecord);
    const bool bLumberyard = FrondRuleIn(anLumberyard, nRecord);
    switch (nWindKind)
    {
    case 6: return bVfx || bLegacy || bLumberyard;
    case 7: return bGames || bLegacy || bLumberyard;
    case 8: return bVfx || bGames || bLegacy;
    default: return bVfx || bGames || bLumberyard;
    }
}

// Global lighting has no use for the local settings, and local lighting none for the global ones.
bool FrondRuleLightingHidden(int nRecord, int nStyle)
{
    if (nStyle == 0)
        return FrondRuleIn({FR::R_LIGHTING_SMOOTH, FR::R_LIGHTING_PARENT_PUFFINESS_AMOUNT,
                            FR::R_LIGHTING_PARENT_PUFFINESS_ANCHOR, FR::R_LIGHTING_ADJUSTMENTS_UP,
                            FR::R_LIGHTING_ADJUSTMENTS_RIGHT, FR::R_LIGHTING_ADJUSTMENTS_OUT,
                            FR::R_LIGHTING_ALIGNMENT, FR::R_LIGHTING_SPREAD},
                           nRecord);
    if (nStyle == 1)
        return FrondRuleIn({FR::R_LIGHTING_GLOBAL_ADJUSTMENTS_TINY, FR::R_LIGHTING_GLOBAL_ADJUSTMENTS_SMALL,
                            FR::R_LIGHTING_GLOBAL_ADJUSTMENTS_MEDIUM, FR::R_LIGHTING_GLOBAL_ADJUSTMENTS_LARGE,
                            FR::R_LIGHTING_GLOBAL_ADJUSTMENTS_HUGE, FR::R_LIGHTING_GLOBAL_ADJUSTMENTS_WORLD_UP,
                            FR::R_LIGHTING_GLOBAL_ADJUSTMENTS_WORLD_PROJECTORS,
                            FR::R_LIGHTING_GLOBAL_ADJUSTMENTS_EDIT_GLOBAL_SETTINGS},
                           nRecord);
    return false;
}
} // namespace

int CFrondNode::RecordOfProperty(const ZelProperty* pProperty) const
{
    if (pProperty == nullptr)
        return -1;
    const QString strKey = pProperty->GetName();
    const std::vector<SPropertyTemplate>& aRecords = GetPropertyTemplates();
    for (int i = 0; i < int(aRecords.size()); ++i)
    {
        if (aRecords[std::size_t(i)].m_strKey == strKey)
            return i;
    }
    return -1;
}

bool CFrondNode::IsRecordShown(int nRecord, int nLightingStyle) const
{
    if (nRecord < 0)
        return true;
    return !FrondRuleWindHidden(nRecord, SVertexAttributes::CurrentMode()) &&
           !FrondRuleLightingHidden(nRecord, nLightingStyle);
}

bool CFrondNode::IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties,
                                   bool /*bHandDrawn*/, bool bShowVertexColors) const
{
    if (pProperty == nullptr)
        return true;
    if (!bShowVertexColors && pProperty->GetName().contains(QLatin1String("Vertex Color:")))
        return false;
    // The style being edited on the generator decides, not the one this node computed with.
    std::int32_t nStyle = ParamEnum(R_LIGHTING_STYLE);
    if (pGeneratorProperties != nullptr && std::size_t(R_LIGHTING_STYLE) < pGeneratorProperties->size() &&
        (*pGeneratorProperties)[std::size_t(R_LIGHTING_STYLE)] != nullptr)
        nStyle = (*pGeneratorProperties)[std::size_t(R_LIGHTING_STYLE)]->GetInt();
    return IsRecordShown(RecordOfProperty(pProperty), nStyle);
}

bool CFrondNode::IsPropertyShown(ZelProperty* pProperty)
{
    if (pProperty == nullptr)
        return true;
    return IsRecordShown(RecordOfProperty(pProperty), ParamEnum(R_LIGHTING_STYLE));
}
