/*
 * Builds a spine node's toolbar groups, each pairing a caption with a "|"-separated pattern of
 * property names. The Branch and Frond patterns depend on two switches in the generator's property
 * list, so the result varies with the generator, while the other groups are fixed. Without a list
 * both switches count as on.
 */
#include "nodes/spine/CSpineNode.h"

#include "framework/ZelProperty.h"
#include "nodes/NodeToolbarGroups.h"

namespace
{
// A generator's switch in record order; on when there is no list to read it from.
bool SpineToolbarSwitch(const std::vector<ZelProperty*>* pProperties, int nRecord)
{
    if (pProperties == nullptr)
        return true;
    // An index past the end of the list reads as off, unlike a missing list, which reads as on.
    ZelProperty* pProperty =
        nRecord < int(pProperties->size()) ? (*pProperties)[std::size_t(nRecord)] : nullptr;
    return pProperty != nullptr && pProperty->GetInt() != 0;
}
} // namespace

void CSpineNode::BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                                    const std::vector<ZelProperty*>* pGeneratorProperties)
{
    // The lookahead keeps "Branch:" names that continue with "Cap" out of this pattern; the Cap
    // group below names them.
    QString strBranch = QStringLiteral("Geometry Types:Branch|(Branch:)(?!Cap)|Segments:Radial|Segments:Optimization|"
                                       "Segments:Weld|Materials:Branch|Texture Coordinates:");
    if (SpineToolbarSwitch(pGeneratorProperties, R_GEOMETRY_TYPES_BRANCH))
        strBranch += QStringLiteral("|Segments:Radial|Segments:Length|Segments:Optimization");
    QString strFrond = QStringLiteral("Geometry Types:Frond|Geometry Types:Leaf|Frond:|Materials:Frond");
    // Length and optimization can end up in both patterns, because each switch adds them
    // independently.
    if (SpineToolbarSwitch(pGeneratorProperties, R_GEOMETRY_TYPES_FROND))
        strFrond += QStringLiteral("|Segments:Frond|Segments:Length|Segments:Optimization");
    BuildNodeToolbarGroups(aGroups, true, {{"Spine", "Spine:|Bifurcation:|Segments:Accuracy|Forces:"}});
    aGroups.push_back({QStringLiteral("Branch"), strBranch, QString(), QString()});
    aGroups.push_back({QStringLiteral("Frond"), strFrond, QString(), QString()});
    aGroups.push_back({QStringLiteral("Cap"), QStringLiteral("Cap"), QString(), QString()});
    aGroups.push_back({QStringLiteral("Material"), QStringLiteral("Texture|Material|Normal|Ambient|Light"), QString(),
                       QString()});
    aGroups.push_back({QStringLiteral("Animation"), QStringLiteral("Wind:|Growth:"), QString(), QString()});
    aGroups.push_back({QStringLiteral("LOD"), QStringLiteral("Segments:|Level of Detail:"), QString(), QString()});
    aGroups.push_back({QStringLiteral("Physics"), QStringLiteral("Physics:"), QString(),
                       QStringLiteral("Skeleton setup for exported models")});
}
