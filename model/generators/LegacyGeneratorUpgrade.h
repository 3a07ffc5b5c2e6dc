#pragma once

#include <QString>

#include <cstdint>
#include <set>
#include <vector>

class CGenerator;
class CLink;
class CNode;
class CTreeModel;
class ZelPropertyContainer;

// What one upgrade run collects: the cap and frond generators and links it made, and the
// materials and meshes that already took part in a cutout pairing (each is paired only once).
struct SLegacyUpgradeRun
{
    std::vector<CGenerator*> m_apNewGenerators;
    std::vector<CLink*> m_apNewLinks;
    std::set<std::int32_t> m_setCutoutMaterials;
    std::set<std::int32_t> m_setCutoutMeshes;
};

// Converters from the legacy spine, leaf and subdivision generators to current generators. Each
// carries the legacy generator's settings over property by property; a key missing on either side
// skips that row. Spline copies honour the values-only switch the caller sets for the run.
// bGrowsFromRoot: a parent generator makes start or zone nodes.

// Every property whose key contains "Generation" is copied to the same key of the target.
void CopyGenerationProperties(ZelPropertyContainer& legacy, ZelPropertyContainer& target);
// Replaces the target's rows by copies of the source's rows, child by child.
void CopyMultiProperty(ZelPropertyContainer& source, const QString& strSourceKey, ZelPropertyContainer& target,
                       const QString& strTargetKey);

void UpgradeSpineShape(CTreeModel& model, CGenerator& legacy, CGenerator& branch, bool bGrowsFromRoot);
void UpgradeBranchSkin(CTreeModel& model, CGenerator& legacy, CGenerator& branch, bool bGrowsFromRoot);
void UpgradeSubDivToBranch(CTreeModel& model, CGenerator& legacy, CGenerator& branch, bool bGrowsFromRoot);
void UpgradeLeafGenerator(CTreeModel& model, CGenerator& legacy, CGenerator& leaf, SLegacyUpgradeRun& run);

// Each makes a generator of the template below the branch generator, linked to it, and adds both
// to the run's lists; null when the legacy generator has no such part or nothing could be made.
CGenerator* CreateCapFromSpine(CTreeModel& model, CGenerator& legacy, CGenerator& branch, CNode* pCapTemplate,
                               SLegacyUpgradeRun& run);
CGenerator* CreateFrondFromSpine(CTreeModel& model, CGenerator& legacy, CGenerator& branch, CNode* pFrondTemplate,
                                 SLegacyUpgradeRun& run);
CGenerator* CreateCapFromSubDiv(CTreeModel& model, CGenerator& legacy, CGenerator& branch, CNode* pCapTemplate,
                                SLegacyUpgradeRun& run);

// The first real material (neither 0 nor -2) of the caps or fronds that grow on the generator's
// ancestors; 0 when there is none.
std::int32_t FindFamilyCapMaterial(const CTreeModel& model, const CGenerator& generator);
std::int32_t FindFamilyFrondMaterial(const CTreeModel& model, const CGenerator& generator);
