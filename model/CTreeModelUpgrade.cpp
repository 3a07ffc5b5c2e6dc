/*
 * Replaces selected generators of the spine, leaf and subdivision types with new ones built on
 * current node types. UpgradeLegacyGenerators goes through the levels from the top, puts each
 * replacement in the old one's list slot, moves the links over, and lets the converter functions
 * carry the shape across while both generators are alive. The old generator is then deleted. Extra
 * generators and links made by the converters collect in one SLegacyUpgradeRun shared by the whole
 * run.
 */
#include "model/CTreeModel.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/generators/LegacyGeneratorUpgrade.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "model/generators/CLink.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace
{
const QString kstrUpgradeUndo = QStringLiteral("Upgrade generator");

QString TypeKeyOf(ENodeType eType)
{
    return QString::fromLatin1(GetNodeTypeIdentity(eType).m_szTypeKey);
}

// Compares type key strings, since the template reports its type as text. NODE_TYPE_COUNT stands
// for "nothing to upgrade" and covers a null generator, a missing template and any type outside
// the three listed.
ENodeType LegacyKindOf(const CGenerator* pGenerator)
{
    const CNode* pTemplate = pGenerator != nullptr ? pGenerator->GetTemplateNode() : nullptr;
    if (pTemplate == nullptr)
        return NODE_TYPE_COUNT;
    const QString strKey = pTemplate->GetTypeKey();
    for (ENodeType eType : {NODE_TYPE_SPINE, NODE_TYPE_LEAF, NODE_TYPE_SUBDIV})
    {
        if (strKey == TypeKeyOf(eType))
            return eType;
    }
    return NODE_TYPE_COUNT;
}

// Values-only spline copies for the run's duration, also when a converter returns early.
class CValuesOnlyCopyScope
{
public:
    CValuesOnlyCopyScope() { CSplineProperty::SetValuesOnlyCopy(true); }
    // The switch is static and is set to false rather than back to its former value, so these
    // scopes must not be nested: the inner one would end the mode for the outer one.
    ~CValuesOnlyCopyScope() { CSplineProperty::SetValuesOnlyCopy(false); }
    // A copy would switch the mode off when it is destroyed, while the original scope is still
    // running.
    CValuesOnlyCopyScope(const CValuesOnlyCopyScope&) = delete;
    CValuesOnlyCopyScope& operator=(const CValuesOnlyCopyScope&) = delete;
};
} // namespace

void CTreeModel::UpgradeLegacyGenerators(bool bCreateCaps, bool bCreateFronds, bool bEnableExtensions,
                                         bool bIndividualLeaves)
{
    // Templates are looked up once for the whole run. A missing one does not stop it here: a
    // missing leaf template, for instance, still lets spines become branches.
    ZelSysApp* pApp = ZelSysApp::Get();
    CNode* pBranchTemplate = FindNodeTemplate(TypeKeyOf(NODE_TYPE_BRANCH));
    CNode* pCapTemplate = FindNodeTemplate(TypeKeyOf(NODE_TYPE_CAP));
    CNode* pBatchedLeafTemplate = FindNodeTemplate(TypeKeyOf(NODE_TYPE_BATCHED_LEAF));
    CNode* pFrondTemplate = FindNodeTemplate(TypeKeyOf(NODE_TYPE_FROND));
    CNode* pLeafMeshTemplate = FindNodeTemplate(TypeKeyOf(NODE_TYPE_LEAF_MESH));
    std::int32_t nDeepest = 0;
    for (const CGenerator* pGenerator : m_aGenerators)
        nDeepest = std::max(nDeepest, pGenerator->GetLevel());

    SLegacyUpgradeRun run;
    {
        CValuesOnlyCopyScope valuesOnly;
        if (pApp != nullptr)
        {
            pApp->AddUndo(this, kstrUpgradeUndo, false);
            if (m_pStartNode != nullptr)
                pApp->AddUndo(m_pStartNode, kstrUpgradeUndo, false);
        }

        // Starts at 1, so generators at level 0 are passed over. Going down level by level means
        // that when level 2 is handled, links from upgraded level 1 generators already start at
        // their replacements.
        for (std::int32_t nLevel = 1; nLevel <= nDeepest; ++nLevel)
        {
            for (std::size_t i = 0; i < m_aGenerators.size(); ++i)
            {
                CGenerator* pLegacy = m_aGenerators[i];
                if (pLegacy->GetLevel() != nLevel || !pLegacy->IsSelected())
                    continue;
                // Generators of current types are not touched at all: clearing their node edits
                // would lose work the upgrade has no reason to lose.
                const ENodeType eKind = LegacyKindOf(pLegacy);
                if (eKind == NODE_TYPE_COUNT)
                    continue;
                // Leaves become leaf meshes or batched leaves depending on bIndividualLeaves;
                // spines and subdivision generators both become branches.
                CNode* pNewTemplate = eKind == NODE_TYPE_LEAF
                                          ? (bIndividualLeaves ? pLeafMeshTemplate : pBatchedLeafTemplate)
                                          : pBranchTemplate;
                // Tested before any link or list entry is touched, so a generator that cannot be
                // converted stays as it was and the run goes on with the next.
                if (pNewTemplate == nullptr)
                {
                    ZelSysApp::PrintMessage(pApp, "<error>[%s] cannot be upgraded: its new node type is missing.\n",
                                            qPrintable(pLegacy->GetName()));
                    continue;
                }

                if (pApp != nullptr)
                    pApp->AddUndo(pLegacy, kstrUpgradeUndo, false);
                auto* pNew = new CGenerator(this, pNewTemplate);
                pNew->SetForces(m_aForces);
                if (pApp != nullptr)
                    pApp->AddUndo(pNew, kstrUpgradeUndo, true);
                pNew->SetLevel(pLegacy->GetLevel());

                // Becomes true when at least one incoming link starts at a root-like generator.
                // The spine and subdivision converters need it, and it has to be found while the
                // links are being moved.
                bool bGrowsFromRoot = false;
                for (CLink* pLink : m_aLinks)
                {
                    if (pLink->GetTarget() == pLegacy)
                    {
                        // The link is recorded before its end is changed, so that the undo entry
                        // holds the old target; the source end below follows the same order.
                        if (pApp != nullptr)
                            pApp->AddUndo(pLink, kstrUpgradeUndo, false);
                        const CGenerator* pSource = pLink->GetSource();
                        if (pSource != nullptr && pSource->GetTemplateNode() != nullptr &&
                            pSource->GetTemplateNode()->IsRootLike())
                            bGrowsFromRoot = true;
                        pLink->SetTarget(pNew);
                    }
                    if (pLink->GetSource() == pLegacy)
                    {
                        if (pApp != nullptr)
                            pApp->AddUndo(pLink, kstrUpgradeUndo, false);
                        pLink->SetSource(pNew);
                    }
                }

                // Reusing the slot keeps the list's order and length, so index i stays valid. From
                // here on the model no longer lists pLegacy, which remains alive as the source for
                // the converters.
                m_aGenerators[i] = pNew;
                pLegacy->CopyStateTo(pNew);
                CopyGenerationProperties(*pLegacy, *pNew);
                // Set after the property copy, which could otherwise overwrite it with the legacy
                // value. The property may be boolean or numeric, hence the two setters.
                if (eKind != NODE_TYPE_LEAF && bEnableExtensions)
                {
                    if (ZelProperty* pExtend = pNew->FindProperty(u"Generation:Shared:Extend parent"))
                    {
                        if (pExtend->GetType() == PT_BOOLEAN)
                            pExtend->SetBool(true);
                        else
                            pExtend->SetInt(1);
                    }
                }

                // The run's link list keeps growing over all generators, so this index marks where
                // the current one's share begins. If it holds 3 links and the converters add 2,
                // entries 3 and 4 go to m_aLinks. An index also survives the vector reallocating.
                const std::size_t uFirstNewLink = run.m_apNewLinks.size();
                if (eKind == NODE_TYPE_SPINE)
                {
                    UpgradeSpineShape(*this, *pLegacy, *pNew, bGrowsFromRoot);
                    UpgradeBranchSkin(*this, *pLegacy, *pNew, bGrowsFromRoot);
                    if (bCreateCaps)
                        CreateCapFromSpine(*this, *pLegacy, *pNew, pCapTemplate, run);
                    if (bCreateFronds)
                        CreateFrondFromSpine(*this, *pLegacy, *pNew, pFrondTemplate, run);
                }
                else if (eKind == NODE_TYPE_LEAF)
                {
                    UpgradeLeafGenerator(*this, *pLegacy, *pNew, run);
                }
                else
                {
                    // Caps are the one optional part here; bCreateFronds has no effect on this
                    // type.
                    UpgradeSubDivToBranch(*this, *pLegacy, *pNew, bGrowsFromRoot);
                    if (bCreateCaps)
                        CreateCapFromSubDiv(*this, *pLegacy, *pNew, pCapTemplate, run);
                }
                m_aLinks.insert(m_aLinks.end(), run.m_apNewLinks.begin() + std::ptrdiff_t(uFirstNewLink),
                                run.m_apNewLinks.end());

                // The legacy generator lives on only in the undo snapshot taken above.
                ForgetDeletedObject(pLegacy);
                // The compute order must drop the pointer before the delete, or the next pass over
                // it would reach a destroyed generator.
                std::erase(m_aComputeOrder, pLegacy);
                pLegacy->Disconnect();
                delete pLegacy;
            }
        }
    }
    // Added after the loops, so the level scans never visit generators that the converters made.
    // Their links are already in m_aLinks by now.
    m_aGenerators.insert(m_aGenerators.end(), run.m_apNewGenerators.begin(), run.m_apNewGenerators.end());

    // From here on everything runs even if no generator was converted. The application may be
    // absent, so each use of it is guarded.
    if (m_pStartNode != nullptr)
        m_pStartNode->Invalidate();
    SetNeedsCompute();
    if (pApp != nullptr)
    {
        pApp->RequestGenerationEditorRefresh(true, false);
        pApp->RequestRedraw();
    }
    OnMaterialListChanged(true, true);
    OnMeshAssetsChanged(true, true);
    OnDisplacementAssetsChanged(true, true);
    if (pApp != nullptr)
        pApp->RefreshAssetPanes();
}
