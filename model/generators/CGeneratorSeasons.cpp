/*
 * Chooses the material, mesh and map area that a node takes from an asset property at its season
 * value. A drawing form picks one candidate and a listing form returns the candidates with their
 * total weight. Both read rows through the same column layout, expand each row's material into its
 * group members, and multiply row weight, member weight and season factor into a share. The
 * drawing form keeps running sums and takes the first one that reaches a random threshold. Its
 * result for the first multi property is remembered per thread, so that property has to be
 * resolved before the ones that follow it for the same node.
 */
#include "model/generators/CGenerator.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/CUvPatchProperty.h"
#include "framework/RandomTable.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"
#include "nodes/SNodeParameter.h"

#include <vector>

namespace
{
// Generation messages of the catalogue.
constexpr int knMessageNoMaterialPassed = 68;
constexpr int knMessageBlownAway = 97;

// Material and mesh of a node that gets no material.
constexpr std::int32_t knNoMaterial = -9;

// The column layout of an asset property's rows.
struct SRowLayout
{
    bool m_bGeometry = false; // Geometry, Material, Weight
    bool m_bMesh = false;     // Material, Mesh, Weight
    // A geometry column occupies column 0 and pushes the material to column 1.
    int m_nMaterialColumn = 0;
    // Column 2 when either extra column is present, column 1 for a plain row of material and
    // weight. Readers check that a row has more cells than this number before they index it.
    int m_nWeightColumn = 1;

    // Members are initialised in the order of their declaration, so the two flags have to stay
    // declared ahead of the column numbers that are computed from them.
    explicit SRowLayout(const SPropertyTemplate& record)
        : m_bGeometry(record.HasB(SPropertyTemplate::kB2GeometryColumn))
        , m_bMesh(record.HasE(SPropertyTemplate::kE2MeshColumn))
        , m_nMaterialColumn(m_bGeometry ? 1 : 0)
        , m_nWeightColumn(m_bGeometry || m_bMesh ? 2 : 1)
    {
    }
};

// A candidate of the drawing form with the running sum of the weights before it and its own.
struct SDrawCandidate
{
    std::int32_t m_nMaterial = 0;
    std::int32_t m_nMesh = 0;
    std::int32_t m_nArea = CUvPatchProperty::kWholeMap;
    // Shares of 2, 1 and 3 give sums of 2, 3 and 6. A candidate without a share repeats the sum
    // before it, so the search stops at the earlier one.
    float m_fCumulative = 0.0f;
};

// The candidate drawn for a node's primary asset property, kept per thread: a thread resolves the
// properties of one node before it turns to the next, and nodes of a generator resolve on several
// threads at once.
struct SPrimaryChoice
{
    // This pointer and the node's are only compared, not followed, so a record left over from
    // another node does no harm.
    const CGenerator* m_pGenerator = nullptr;
    const CNode* m_pNode = nullptr;
    // Position in the candidate list, -1 until this thread has made its first primary draw.
    int m_nIndex = -1;
};
thread_local SPrimaryChoice t_primaryChoice;

// The stored word: these run on compute threads, where a read that refreshes the container could
// run the generator's update.
std::int32_t StoredInt(const ZelProperty* pProperty)
{
    // A missing property reads as 0, so a record without a seed property draws with seed 0.
    return pProperty != nullptr ? pProperty->GetValue().GetInt() : 0;
}

// A spline weight is evaluated for the node, so two nodes can weigh the same row differently. No
// random cursor is passed with it. A missing weight counts as 0.
float EvaluateWeight(CGenerator& generator, CNode* pNode, ZelProperty* pWeight)
{
    if (pWeight == nullptr)
        return 0.0f;
    if (pWeight->IsSplineProperty())
        return generator.EvaluateForParent(pNode, static_cast<CSplineProperty*>(pWeight), nullptr, 0.0f);
    return pWeight->GetValue().GetFloat();
}

// A library without the id, or no library at all, makes the id its own single member.
void GetMembers(const CAssets* pAssets, std::int32_t nMaterial, std::vector<CAssets::SGroupMemberEntry>& aMembers)
{
    // Callers reuse one vector for all rows, so the members of the previous row have to go first.
    aMembers.clear();
    if (pAssets != nullptr)
        pAssets->GetMaterialGroupMembers(nMaterial, aMembers);
    else
        aMembers.push_back({nMaterial, 1.0f, nullptr});
}

// A curve without control points has no shape to weigh by: it counts as none.
float SeasonFactor(const CAssets::SGroupMemberEntry& member, float fSeason)
{
    if (member.SeasonCurve == nullptr || member.SeasonCurve->GetControlPoints().empty())
        return 1.0f;
    return member.SeasonCurve->Evaluate(fSeason);
}

// Only prints the message; both callers then skip the row and go on with the next.
void ReportBadRow(const CGenerator& generator, int nChildren)
{
    ZelSysApp::PrintMessage(ZelSysApp::Get(),
                            "<error>[INTERNAL ERROR - '%s']GetSeasonMaterialForNode( ) : Multi-material property "
                            "group has incorrect property count (%d)\n",
                            qPrintable(generator.GetName()), nChildren);
}

// The static cast checks nothing itself, so the kind is tested first. Null and properties of
// another kind both give null.
ZelMultiProperty* AsMulti(ZelProperty* pProperty)
{
    return pProperty != nullptr && pProperty->IsMultiProperty() ? static_cast<ZelMultiProperty*>(pProperty) : nullptr;
}
} // namespace

// Leaves material and mesh at 0 when there is nothing to choose from, sets both to knNoMaterial
// when the node is blown away or no weight is left, and otherwise returns the drawn candidate. The
// area is written only once a draw has been made, so a caller that passes pArea should give it a
// value beforehand.
void CGenerator::GetSeasonMaterialForNode(CNode* pNode, int nPropertyIndex, std::int32_t& nMaterial,
                                          std::int32_t& nMesh, bool bQuiet, std::int32_t* pArea)
{
    nMaterial = 0;
    nMesh = 0;
    if (pNode == nullptr)
        return;
    ZelProperty* pProperty = GetPropertyByIndex(nPropertyIndex);
    // The lookup has already turned negative indices into null; the second test covers the
    // template list, which is a separate container.
    if (pProperty == nullptr || nPropertyIndex >= int(m_aPropertyTemplates.size()))
        return;
    const SPropertyTemplate& record = m_aPropertyTemplates[size_t(nPropertyIndex)];
    const SRowLayout layout(record);
    ZelMultiProperty* pMulti = AsMulti(pProperty);
    const int nRows = pMulti != nullptr ? pMulti->GetRowCount() : 0;

    const bool bInherits = pNode->InheritsMaterial();
    // Both cases end without a message: an inheriting node with no rows, and a single row without
    // a geometry column whose material is 0. A row count of 1 also implies that pMulti is not
    // null, so the test order matters.
    if ((nRows == 0 && bInherits) ||
        (nRows == 1 && !layout.m_bGeometry && StoredInt(pMulti->GetChild(0, layout.m_nMaterialColumn)) == 0))
        return;

    bool bBlownAway = false;
    const float fSeason = pNode->GetSeasonValue(bBlownAway);
    // Being blown away outranks every weight. The quiet flag suppresses the message only; the
    // result is the same.
    if (bBlownAway)
    {
        if (!bQuiet)
            pNode->ReportMessage(knMessageBlownAway);
        nMaterial = knNoMaterial;
        nMesh = knNoMaterial;
        return;
    }

    const CAssets* pAssets = m_pModel != nullptr ? m_pModel->GetAssets() : nullptr;
    std::vector<SDrawCandidate> aCandidates;
    std::vector<CAssets::SGroupMemberEntry> aMembers;
    float fTotal = 0.0f;
    for (int nRow = 0; nRow < nRows; ++nRow)
    {
        const std::vector<ZelProperty*> apRow = pMulti->GetRow(nRow);
        if (int(apRow.size()) <= layout.m_nWeightColumn)
        {
            ReportBadRow(*this, int(apRow.size()));
            continue;
        }
        const float fWeight = EvaluateWeight(*this, pNode, apRow[size_t(layout.m_nWeightColumn)]);
        const std::int32_t nRowMaterial = StoredInt(apRow[size_t(layout.m_nMaterialColumn)]);
        // The patch is looked for in the last cell. When that cell holds another kind of property
        // the cast gives null and the whole map is used.
        const auto* pPatch = dynamic_cast<const CUvPatchProperty*>(apRow.back());
        const std::int32_t nArea = pPatch != nullptr ? pPatch->GetAreaIndex() : CUvPatchProperty::kWholeMap;

        GetMembers(pAssets, nRowMaterial, aMembers);
        if (aMembers.empty())
        {
            // An empty material set still takes its row's share, unclamped, with no material.
            SDrawCandidate candidate;
            candidate.m_nMesh = layout.m_bGeometry ? StoredInt(apRow[0]) : -1;
            candidate.m_nArea = nArea;
            fTotal += fWeight;
            candidate.m_fCumulative = fTotal;
            aCandidates.push_back(candidate);
            continue;
        }
        for (const CAssets::SGroupMemberEntry& member : aMembers)
        {
            SDrawCandidate candidate;
            candidate.m_nMaterial = member.ID;
            // A mesh column names the mesh directly. Otherwise it is resolved from the member's
            // cutout, and a negative answer becomes mesh 0.
            if (layout.m_bMesh)
            {
                candidate.m_nMesh = StoredInt(apRow[1]);
            }
            else if (pAssets != nullptr)
            {
                const int nCutout = pAssets->ResolveCutoutMesh(member.ID, CAssets::c_nCutoutAny, 0);
                candidate.m_nMesh = nCutout >= 0 ? nCutout : 0;
            }
            candidate.m_nArea = nArea;
            // A row weight of 2, a member weight of 0.5 and a season factor of 0.5 give a share of
            // 0.5.
            const float fShare = fWeight * member.Weight * SeasonFactor(member, fSeason);
            // A share that is negative or not a number adds nothing, so it cannot pull the running
            // sum below that of an earlier candidate.
            fTotal += fShare > 0.0f ? fShare : 0.0f;
            candidate.m_fCumulative = fTotal;
            aCandidates.push_back(candidate);
        }
    }

    // The negated comparison also catches a total that is not a number, which a plain test for
    // zero or less would let through.
    if (!(fTotal > 0.0f))
    {
        if (nRows == 0 && bInherits)
            return;
        if (!bQuiet)
            pNode->ReportMessage(knMessageNoMaterialPassed);
        nMaterial = knNoMaterial;
        nMesh = knNoMaterial;
        return;
    }

    // The node's counter for the record's seed is re-seeded for every draw, so the same node takes
    // the same candidate whatever was drawn before.
    const std::int32_t nSeedSlot = record.m_nSeedSlot;
    const ZelProperty* pSeed = nSeedSlot >= 0 && nSeedSlot < int(m_aSeedRecords.size())
                                   ? m_aSeedRecords[size_t(nSeedSlot)].m_pProperty
                                   : nullptr;
    // The unsigned product wraps, and the remainder plus one lies between 1 and 9999. Seed 3 with
    // key 5000 gives 15000, remainder 5001 and index 5002.
    const std::uint32_t uIndex = (std::uint32_t(StoredInt(pSeed)) * pNode->GetHierarchyKey()) % 9999u + 1u;
    // The draw below reads uIndex itself, so a node without a counter for this seed still gets its
    // candidate.
    if (std::uint32_t* pCounter = pNode->GetSeedCounter(nSeedSlot))
        *pCounter = uIndex;
    const float fThreshold = fTotal * g_afRandomTable[uIndex];
    int nChosen = -1;
    for (int i = 0; i < int(aCandidates.size()); ++i)
    {
        // The first sum to reach the threshold wins. With sums 2, 3 and 6 and a table value of 0.5
        // the threshold is 3, which takes the second candidate.
        if (aCandidates[size_t(i)].m_fCumulative >= fThreshold)
        {
            nChosen = i;
            break;
        }
    }
    if (nChosen < 0)
    {
        // Only weights that are not numbers get here.
        pNode->SetParameter(nPropertyIndex, SNodeParameter());
        if (layout.m_bGeometry)
            pNode->SetCustomValue(record.m_nCustomId, 0);
        if (pArea != nullptr)
            *pArea = CUvPatchProperty::kWholeMap;
        return;
    }

    // The primary property records its draw, and a following property takes over that position
    // instead of its own. If the thread's last primary draw was for another node or generator, the
    // follower keeps what it drew.
    if (nPropertyIndex == m_nFirstMultiPropertyIndex)
    {
        t_primaryChoice = {this, pNode, nChosen};
    }
    else if (m_pTemplateNode != nullptr && m_pTemplateNode->FollowsPrimaryRow(&m_apRecordProperties) &&
             t_primaryChoice.m_pGenerator == this && t_primaryChoice.m_pNode == pNode)
    {
        const int nRemembered = t_primaryChoice.m_nIndex;
        // The follower's list can be shorter than the primary one; a position that does not fit
        // leaves its own draw in place.
        if (nRemembered >= 0 && nRemembered < nRows && nRemembered < int(aCandidates.size()))
            nChosen = nRemembered;
    }

    const SDrawCandidate& chosen = aCandidates[size_t(nChosen)];
    nMaterial = chosen.m_nMaterial;
    nMesh = chosen.m_nMesh;
    if (pArea != nullptr)
        *pArea = chosen.m_nArea;
}

// Lists shares without drawing, so no seed or counter is touched. With bVSetting true only rows
// set to kVFirst are listed, with false only the others. Returns the total of the member shares,
// or 0 when the node or the property is unusable.
float CGenerator::GetSeasonMaterialForNode(int nPropertyIndex, CNode* pNode,
                                           std::vector<SSeasonCandidate>& aCandidates, bool bVSetting)
{
    aCandidates.clear();
    if (pNode == nullptr)
        return 0.0f;
    ZelMultiProperty* pMulti = AsMulti(GetPropertyByIndex(nPropertyIndex));
    if (pMulti == nullptr || nPropertyIndex >= int(m_aPropertyTemplates.size()))
        return 0.0f;
    const SRowLayout layout(m_aPropertyTemplates[size_t(nPropertyIndex)]);
    // The patch follows the weight: column 2 in a plain row, column 3 when a geometry or mesh
    // column is present.
    const int nPatchColumn = layout.m_nWeightColumn + 1;

    bool bBlownAway = false;
    const float fSeason = pNode->GetSeasonValue(bBlownAway);
    const CAssets* pAssets = m_pModel != nullptr ? m_pModel->GetAssets() : nullptr;
    std::vector<CAssets::SGroupMemberEntry> aMembers;
    std::vector<CAssets::SUvArea> aAreas;
    float fTotal = 0.0f;
    for (int nRow = 0; nRow < pMulti->GetRowCount(); ++nRow)
    {
        const std::vector<ZelProperty*> apRow = pMulti->GetRow(nRow);
        if (int(apRow.size()) <= layout.m_nWeightColumn)
        {
            ReportBadRow(*this, int(apRow.size()));
            continue;
        }
        const float fWeight = EvaluateWeight(*this, pNode, apRow[size_t(layout.m_nWeightColumn)]);
        // Rows without a positive weight are dropped before their material set is expanded.
        if (fWeight <= 0.0f)
            continue;
        const auto* pPatch =
            nPatchColumn < int(apRow.size()) ? dynamic_cast<const CUvPatchProperty*>(apRow[size_t(nPatchColumn)])
                                             : nullptr;
        const int nVSetting = pPatch != nullptr ? pPatch->GetVSetting() : CUvPatchProperty::kVAnywhere;
        const int nArea = pPatch != nullptr ? pPatch->GetAreaIndex() : CUvPatchProperty::kWholeMap;
        if ((nVSetting == CUvPatchProperty::kVFirst) != bVSetting)
            continue;

        GetMembers(pAssets, StoredInt(apRow[size_t(layout.m_nMaterialColumn)]), aMembers);
        for (const CAssets::SGroupMemberEntry& member : aMembers)
        {
            const float fShare = fWeight * member.Weight * SeasonFactor(member, fSeason);
            fTotal += fShare;
            if (nArea == CUvPatchProperty::kWholeMap)
            {
                aCandidates.push_back({member.ID, fShare, CUvPatchProperty::kWholeMap});
                continue;
            }
            aAreas.clear();
            if (pAssets != nullptr)
                pAssets->GetMaterialUvAreas(member.ID, aAreas);
            // A special-area row offers every area of the material with the full share, while the
            // total counts the member once. A share of 0.5 on three areas gives three entries of
            // 0.5 and adds 0.5 to the total.
            if (nArea == CUvPatchProperty::kSpecialArea)
            {
                for (int k = 0; k < int(aAreas.size()); ++k)
                    aCandidates.push_back({member.ID, fShare, k});
            }
            else
            {
                // An area number that the material does not have falls back to the whole map.
                const bool bHasArea = nArea >= 0 && nArea < int(aAreas.size());
                aCandidates.push_back({member.ID, fShare, bHasArea ? nArea : CUvPatchProperty::kWholeMap});
            }
        }
    }
    return fTotal;
}

// An index out of range is reported and gives null; an empty entry within range gives null
// silently, so callers have to test the result either way.
ZelProperty* CGenerator::GetPropertyByIndex(int nIndex) const
{
    if (nIndex < 0 || nIndex >= int(m_apRecordProperties.size()))
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<error>[INTERNAL ERROR]Property for index '%d' on generator '%s' not found.\n", nIndex,
                                qPrintable(GetName()));
        return nullptr;
    }
    return m_apRecordProperties[size_t(nIndex)];
}

ZelBezierSpline* CGenerator::GetPropertyCurve(int nIndex)
{
    ZelProperty* pProperty = GetPropertyByIndex(nIndex);
    if (pProperty == nullptr || !pProperty->IsSplineProperty())
        return nullptr;
    auto* pSpline = static_cast<CSplineProperty*>(pProperty);
    // Has to run before the getter below, so that the curve exists when it is fetched.
    pSpline->EnsureProfileCurve();
    return pSpline->GetProfileCurve();
}
