/*
 * Seeds a node's random counters and loads its parameters and forces from the generator's
 * properties. Counters come first, because the parameter loads that follow draw from them; forces
 * come last and use a cursor of their own. Each parameter is either a plain value or a row picked
 * by weight from an asset property, whose running sums are built per node. The row picked for the
 * first multi property is kept on the node, and properties that follow it reuse that row.
 * Parameters can also be reloaded singly for all visible nodes, which leaves the counters where
 * they stand.
 */
#include "model/generators/CGenerator.h"

#include "framework/CNoiseGenerator.h"
#include "framework/CSplineProperty.h"
#include "framework/CUvPatchProperty.h"
#include "framework/RandomTable.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CohesionNoiseOffsets.h"
#include "nodes/CNode.h"
#include "nodes/SNodeParameter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{

// Cohesion noise of per-node random parameters; every generator uses the same settings.
const CNoiseGenerator& GetParameterNoise()
{
    // A local static is constructed once, on the first call, even when several threads arrive
    // together; after that it is only read.
    static const CNoiseGenerator noise;
    return noise;
}

// The property's word as a read would see it, an enumerated value pulled inside its choices, but
// without storing anything: parameters are loaded on worker threads, which must not write the
// user's properties.
ZelPropertyValue ReadValue(const ZelProperty* pProperty)
{
    // Every thread reads the same properties: copies of their lists would fight over one count.
    ZelPropertyValue value = pProperty->GetValue();
    if (pProperty->GetType() == PT_INTEGER && pProperty->HasEnumNames())
        value.SetInt(pProperty->EnumeratedValue(value.GetInt()));
    return value;
}

// Seed settings reach 2^31, one past the signed range: such a value keeps the unsigned meaning
// that seeds are read with instead of overflowing the conversion.
std::int32_t WholeParameterValue(float fValue)
{
    // Clamping passes NaN through unchanged, and converting NaN to an integer is undefined, so it
    // is turned into 0 first.
    if (std::isnan(fValue))
        return 0;
    // A double holds both limits exactly, which a float cannot do for 4294967295, and the clamped
    // value fits the 64-bit conversion.
    const double dValue = std::clamp(double(fValue), -2147483648.0, 4294967295.0);
    // The fraction is cut toward zero, so -3.7 gives -3. A value of 2147483648 keeps its bit
    // pattern and is stored as -2147483648, which reads back as 2147483648 when taken as unsigned.
    return std::int32_t(std::uint32_t(std::int64_t(dValue)));
}

void SetIntegerParameter(CNode* pNode, int nRecord, std::int32_t nValue)
{
    SNodeParameter parameter;
    parameter.m_base.SetInt(nValue);
    pNode->SetParameter(nRecord, parameter);
}
} // namespace

std::int32_t CGenerator::GetNodeAnchorIndex(const CNode* pNode)
{
    return pNode != nullptr ? pNode->m_nAnchorIndex : -1;
}

// With bAll every seed, parameter and force is loaded. Otherwise only seeds marked as changed and
// the parameters that use them are, and forces only on bReloadForces. The change marks are just
// read here, so each node of a pass can see them. Hidden or isolated nodes keep their old state.
void CGenerator::InitNodeSeeds(CNode* pNode, bool bReloadForces, bool bAll)
{
    if (pNode == nullptr || pNode->IsHiddenOrIsolated())
        return;

    // Multiplied into each seed so that nodes sharing a seed can start at different places. Seed
    // -1 with key 2 wraps to 4294967294; a key of 0 would give 0 for any seed.
    const std::uint32_t uKey = pNode->GetHierarchyKey();
    for (size_t s = 0; s < m_aSeedRecords.size(); ++s)
    {
        const SSeedRecord& seed = m_aSeedRecords[s];
        if (!bAll && !seed.m_bChanged)
            continue;
        std::uint32_t* pCounter = pNode->GetSeedCounter(int(s));
        if (pCounter == nullptr || seed.m_pProperty == nullptr)
            continue;
        // A negative seed takes part as its unsigned pattern; the product wraps before the modulo.
        SeedRandomIndex(*pCounter, std::uint32_t(seed.m_pProperty->GetValue().GetInt()) * uKey);
    }

    // Done on every call that gets this far, whatever the two flags say.
    if (pNode->IsTreeRoot() && m_pSizeScalarProperty != nullptr)
        pNode->SetLocalSizeScalar(EvaluateForParent(pNode, m_pSizeScalarProperty, nullptr, kfSizeScalarOffset));

    for (int i = 0; i < int(m_aPropertyTemplates.size()); ++i)
    {
        // A record without a seed has slot -1 and is therefore loaded only when bAll is set.
        const std::int32_t nSeed = m_aPropertyTemplates[size_t(i)].m_nSeedSlot;
        const bool bSeedChanged =
            nSeed >= 0 && nSeed < int(m_aSeedRecords.size()) && m_aSeedRecords[size_t(nSeed)].m_bChanged;
        if (bAll || bSeedChanged)
            LoadNodeParameter(pNode, i);
    }

    if (!bReloadForces && !bAll)
        return;

    // A missing switch property counts as allowed. Forces stay off for a generator whose template
    // node is the tree root.
    const bool bAllowForces = (m_pAllowForcesProperty == nullptr || m_pAllowForcesProperty->GetValue().GetBool()) &&
                              !(m_pTemplateNode != nullptr && m_pTemplateNode->IsTreeRoot());
    // A reference into the node, so the evaluations below work on the node's own cursor and not on
    // a copy.
    std::uint32_t& uForceCursor = pNode->GetForceRandomCursor();
    const std::uint32_t uForcesSeed =
        m_pForcesSeedProperty != nullptr ? std::uint32_t(m_pForcesSeedProperty->GetValue().GetInt()) : 0u;
    // Forces have their own seed and cursor, so reloading them does not disturb the counters used
    // by the parameters. Without a seed property the product is 0.
    SeedRandomIndex(uForceCursor, uForcesSeed * uKey);
    for (size_t j = 0; j < m_aForceEntries.size(); ++j)
    {
        CSplineProperty* pProperty = m_aForceEntries[j].m_pProperty;
        if (pProperty == nullptr)
            continue;
        // Evaluated even for a force that is switched off. All entries share one cursor in list
        // order, so flipping one switch does not shift the random values of the forces after it.
        const float fValue = EvaluateForParent(pNode, pProperty, &uForceCursor, 0.0f);
        pProperty->EnsureProfileCurve();
        pNode->SetCurveParameter(int(j), m_aForceEntries[j].IsSwitchedOn() && bAllowForces, fValue,
                                 pProperty->GetProfileCurve());
    }
    pNode->Invalidate();
}

// Checks the index and the seed slot, then hands over to the loader for asset rows or for plain
// values. On a bad index or slot it reports and leaves the node's parameter as it was.
void CGenerator::LoadNodeParameter(CNode* pNode, int nRecord)
{
    if (nRecord < 0 || nRecord >= int(m_aPropertyTemplates.size()))
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<error>[INTERNAL ERROR - '%s'] property index out of range (%d not int [0, %d)) in "
                                "generator '%s'\n",
                                qPrintable(GetName()), nRecord, int(m_aPropertyTemplates.size()),
                                qPrintable(GetName()));
        return;
    }
    if (pNode == nullptr)
        return;
    const SPropertyTemplate& record = m_aPropertyTemplates[size_t(nRecord)];
    ZelProperty* pProperty = size_t(nRecord) < m_apRecordProperties.size() ? m_apRecordProperties[size_t(nRecord)]
                                                                           : nullptr;
    std::uint32_t* pSeedCounter = nullptr;
    // Slot -1 is the valid way to say that a record has no seed; any other number outside the seed
    // list is an error.
    if (record.m_nSeedSlot != -1)
    {
        if (record.m_nSeedSlot < 0 || record.m_nSeedSlot >= int(m_aSeedRecords.size()))
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<error>[INTERNAL ERROR] '%s' seed reference greater than the number of reported "
                                    "seeds.\n",
                                    qPrintable(pProperty != nullptr ? pProperty->GetName() : record.m_strKey));
            return;
        }
        // Can be null for a node that has no such counter; both loaders then use a local cursor.
        pSeedCounter = pNode->GetSeedCounter(record.m_nSeedSlot);
    }
    if (record.HasB(SPropertyTemplate::kB1Multi))
        LoadAssetRowParameter(pNode, nRecord, pSeedCounter);
    else
        LoadPlainParameter(pNode, nRecord, pSeedCounter);
}

// Reduces a spline to one number for this node and copies the value of any other property. A null
// property leaves the stored parameter untouched.
void CGenerator::LoadPlainParameter(CNode* pNode, int nRecord, std::uint32_t* pSeedCounter)
{
    const SPropertyTemplate& record = m_aPropertyTemplates[size_t(nRecord)];
    ZelProperty* pProperty = m_apRecordProperties[size_t(nRecord)];
    if (pProperty == nullptr)
        return;
    // A node type without a counter for the seed still draws, from a cursor of its own.
    std::uint32_t uLocalCounter = 0;
    std::uint32_t* pCounter = pSeedCounter != nullptr ? pSeedCounter : &uLocalCounter;

    if (pProperty->IsSplineProperty())
    {
        auto* pSpline = static_cast<CSplineProperty*>(pProperty);
        // The curve is evaluated at the node's place on its parent with the shared noise, then
        // scaled by one draw: a value of 10 and a draw of 0.25 store 2.5.
        if (record.HasC(SPropertyTemplate::kC1PerNodeRandom))
        {
            const float fValue = pSpline->Evaluate(1.0f, pNode->GetRelativeStartPercent(),
                                                   pNode->GetAngleStartPercent(), 0.0f, nullptr, GetParameterNoise());
            pNode->SetParameterValue(nRecord, fValue * DrawRandom(*pCounter));
        }
        else
        {
            const float fValue = EvaluateForParent(pNode, pSpline, pCounter, 0.0f);
            // Whole-number splines are stored as integers with the fraction cut off, so 7.9
            // becomes 7.
            if (pSpline->HasOption(CSplineProperty::kWholeNumber))
                SetIntegerParameter(pNode, nRecord, WholeParameterValue(fValue));
            else
                pNode->SetParameterValue(nRecord, fValue);
        }
        if (record.HasC(SPropertyTemplate::kC7CompanionVariance))
            pNode->SetCustomFloat(record.m_nCustomId, pSpline->GetVariance());
    }
    else
    {
        SNodeParameter parameter;
        parameter.m_base = ReadValue(pProperty);
        pNode->SetParameter(nRecord, parameter);
    }

    // A light update stores the new value but marks neither node nor geometry for rebuilding.
    if (!m_bLightUpdate)
    {
        if (record.HasA(SPropertyTemplate::kA6InvalidateNode))
            pNode->Invalidate();
        if (record.HasA(SPropertyTemplate::kA7InvalidateGeometry))
            pNode->InvalidateGeometry();
    }

    ZelSysApp* pApp = ZelSysApp::Get();
    // Hand-made edits are discarded only after a real change of the property. While a document is
    // being serialized they are kept, even if the property reports itself as changed. Without an
    // application object the document counts as not being serialized.
    if (record.HasD(SPropertyTemplate::kD1ResetControlPoints) && pProperty->IsChanged() &&
        !(pApp != nullptr && pApp->IsDocumentSerializing()))
    {
        // The model's control-point list is shared by every node.
#pragma omp critical(GeneratorControlPoints)
        {
            if (m_pModel != nullptr)
                m_pModel->RemoveControlPoints(pNode, false);
            pNode->ClearHandDrawn();
        }
    }
}

// Picks one row by weight and stores its material as the integer parameter. The row's geometry or
// map area goes into the custom slot named by the record, so both always come from the same row.
void CGenerator::LoadAssetRowParameter(CNode* pNode, int nRecord, std::uint32_t* pSeedCounter)
{
    const SPropertyTemplate& record = m_aPropertyTemplates[size_t(nRecord)];
    ZelProperty* pProperty = m_apRecordProperties[size_t(nRecord)];
    auto* pMulti = pProperty != nullptr && pProperty->IsMultiProperty() ? static_cast<ZelMultiProperty*>(pProperty)
                                                                        : nullptr;
    // Material 0 replaces the earlier choice, so the node does not go on using an asset from a
    // property that cannot be read.
    if (pMulti == nullptr || !pMulti->IsValid())
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<error>[INTERNAL ERROR - '%s']Property index %d should be a multiproperty but isn't.\n",
                                qPrintable(GetName()), nRecord);
        SetIntegerParameter(pNode, nRecord, 0);
        return;
    }

    float fTotal = 0.0f;
    std::vector<float> afSums;
    UpdateMaterialSumPerNode(pNode, record, pMulti, fTotal, afSums);
    std::uint32_t uLocalCounter = 0;
    std::uint32_t* pCounter = pSeedCounter != nullptr ? pSeedCounter : &uLocalCounter;
    // Weights 1, 0 and 3 give sums 1, 1 and 4; a draw of 0.5 makes the threshold 2 and picks the
    // third row. If all weights are 0 the threshold is 0 too and the first row is taken.
    const float fThreshold = fTotal * DrawRandom(*pCounter);
    int nRow = -1;
    for (int r = 0; r < int(afSums.size()); ++r)
    {
        if (afSums[size_t(r)] >= fThreshold)
        {
            nRow = r;
            break;
        }
    }

    const bool bGeometryColumn = record.HasB(SPropertyTemplate::kB2GeometryColumn);
    const bool bUvPatchColumn = record.HasE(SPropertyTemplate::kE4UvPatchColumn);
    // Reached, for example, when the property has no rows. The custom slot is reset along with the
    // material so that the two still match.
    if (nRow < 0)
    {
        SetIntegerParameter(pNode, nRecord, 0);
        if (bGeometryColumn)
            pNode->SetCustomValue(record.m_nCustomId, 0);
        else if (bUvPatchColumn)
            pNode->SetCustomValue(record.m_nCustomId, CUvPatchProperty::kWholeMap);
    }
    else
    {
        // Records are loaded in ascending order by InitNodeSeeds, so followers with a higher index
        // find the row already stored. Relaxed order is enough because the row number is the only
        // thing passed on through this atomic.
        if (nRecord == m_nFirstMultiPropertyIndex)
        {
            pNode->m_nRememberedRow.store(nRow, std::memory_order_relaxed);
        }
        else if (m_pTemplateNode != nullptr && m_pTemplateNode->FollowsPrimaryRow(&m_apRecordProperties))
        {
            const int nRemembered = pNode->m_nRememberedRow.load(std::memory_order_relaxed);
            // A follower can have fewer rows than the primary property; it then keeps the row it
            // drew itself.
            if (nRemembered >= 0 && nRemembered < pMulti->GetRowCount())
                nRow = nRemembered;
        }
        const ZelProperty* pMaterial = pMulti->GetChild(nRow, bGeometryColumn ? 1 : 0);
        SetIntegerParameter(pNode, nRecord, pMaterial != nullptr ? ReadValue(pMaterial).GetInt() : 0);
        if (bGeometryColumn)
        {
            const ZelProperty* pGeometry = pMulti->GetChild(nRow, 0);
            pNode->SetCustomValue(record.m_nCustomId, pGeometry != nullptr ? ReadValue(pGeometry).GetInt() : 0);
        }
        else if (bUvPatchColumn && pMulti->GetColumnCount() >= 3)
        {
            // The patch sits in the last column. The test for three columns keeps the weight of a
            // two-column property from being taken for it.
            const ZelProperty* pPatch = pMulti->GetChild(nRow, pMulti->GetColumnCount() - 1);
            const auto* pUvPatch = dynamic_cast<const CUvPatchProperty*>(pPatch);
            pNode->SetCustomValue(record.m_nCustomId,
                                  pUvPatch != nullptr ? pUvPatch->GetAreaIndex() : CUvPatchProperty::kWholeMap);
        }
    }

    // A new asset changes the node whatever the kind of update.
    if (record.HasA(SPropertyTemplate::kA6InvalidateNode))
        pNode->Invalidate();
    if (record.HasA(SPropertyTemplate::kA7InvalidateGeometry))
        pNode->InvalidateGeometry();
}

// Counters are not seeded again here, so a parameter that draws does so from the current state of
// its counter. Nodes outside the visible list are not reloaded.
void CGenerator::LoadParameterForAllNodes(int nRecord)
{
    for (CNode* pNode : m_apVisibleNodes)
    {
        if (pNode != nullptr)
            LoadNodeParameter(pNode, nRecord);
    }
}

// Fills afSums with one running sum per row and fTotal with the sum of all weights. Only the row
// weights count here: group members and season curves take no part.
void UpdateMaterialSumPerNode(CNode* pNode, const SPropertyTemplate& record, ZelMultiProperty* pProperty,
                              float& fTotal, std::vector<float>& afSums)
{
    fTotal = 0.0f;
    // Sized to the row count before anything else, so a position in the list is also a row number.
    // Without a node the entries stay 0, and without a property the list is empty.
    afSums.assign(pProperty != nullptr ? size_t(pProperty->GetRowCount()) : 0u, 0.0f);
    if (pProperty == nullptr || pNode == nullptr)
        return;
    CGenerator* pGenerator = pNode->GetGenerator();
    const bool bSecondColumn = record.HasB(SPropertyTemplate::kB2GeometryColumn) ||
                               record.HasE(SPropertyTemplate::kE2MeshColumn);
    // The same column rule as in the season code: weight in column 2 behind a geometry or mesh
    // column, otherwise in column 1. The two have to change together.
    const int nWeightColumn = bSecondColumn ? 2 : 1;
    for (int nRow = 0; nRow < pProperty->GetRowCount(); ++nRow)
    {
        const std::vector<ZelProperty*> apRow = pProperty->GetRow(nRow);
        if (int(apRow.size()) <= nWeightColumn)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<error>[INTERNAL ERROR - '%s']UpdateMaterialSumPerNode( ) : nCut (%d)\n",
                                    qPrintable(pGenerator != nullptr ? pGenerator->GetName() : QString()),
                                    int(apRow.size()));
            continue;
        }
        ZelProperty* pWeight = apRow[size_t(nWeightColumn)];
        float fWeight = 0.0f;
        // A spline needs the generator to be evaluated for this node; without one the weight is
        // read as a plain number.
        if (pWeight != nullptr && pWeight->IsSplineProperty() && pGenerator != nullptr)
            fWeight = pGenerator->EvaluateForParent(pNode, static_cast<CSplineProperty*>(pWeight), nullptr, 0.0f);
        else if (pWeight != nullptr)
            fWeight = ReadValue(pWeight).GetFloat();
        // A negative weight counts as none here; the user's value stays as it was entered.
        fTotal += std::max(fWeight, 0.0f);
        // Weights 2, -1 and 3 give sums 2, 2 and 5, so the negative row repeats the sum before it
        // and is passed over in the search.
        afSums[size_t(nRow)] = fTotal;
    }
}
