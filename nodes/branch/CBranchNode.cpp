/*
 * Runs a branch node's upkeep between compute passes: reading settings, reaching its detail
 * levels, resetting computed data and reacting to property edits. Level 0 lives in the node itself
 * and further levels in a list, while the subdivision skin is made only on demand. Update turns
 * changed properties into invalidation, and the action handlers turn button-like properties into
 * commands. Those commands are held back while the document is being serialized or an undo
 * applied.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/GlobalWindSelection.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/branch/SBranchGrowthRecord.h"
#include "nodes/branch/SHandDrawnPath.h"
#include "nodes/SPropertyTemplate.h"
#include "nodes/branch/SSubdivisionSkin.h"
#include "nodes/branch/SWeldBand.h"
#include "nodes/branch/SUvTileState.h"

#include <cstddef>

namespace
{
// Registers the type during static initialization, so no explicit call is needed. The name is the
// key that the factory is filed under.
const SNodeTypeRegistration s_branchRegistration("CBranchNode", []() -> CNode* { return new CBranchNode; });

CTreeModel* BranchModelOf(const CGenerator* pGenerator)
{
    return pGenerator != nullptr ? pGenerator->GetModel() : nullptr;
}

bool IsBranchDocumentBusy()
{
    // Without an application object nothing can be in progress, so the answer is false.
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && (pApp->IsDocumentSerializing() || pApp->IsApplyingUndo());
}
} // namespace

CBranchNode::CBranchNode()
{
    for (SNodeParameter& parameter : m_aParameters)
        parameter.Reset();
    // Points at this node's own array, so the pointer is valid only as long as the node.
    m_pParameters = m_aParameters.data();
}

CBranchNode::~CBranchNode()
{
    ForgetControlPoints();
}

// ---- Parameters ----

float CBranchNode::GetFloatSetting(int nRecord) const
{
    // The record number is used as an index without a range check here, so callers must pass a
    // valid one. The same goes for the two getters below.
    return m_aParameters[std::size_t(nRecord)].GetFloat(m_vecEdits);
}

std::int32_t CBranchNode::GetIntSetting(int nRecord) const
{
    return m_aParameters[std::size_t(nRecord)].GetInt(m_vecEdits);
}

bool CBranchNode::GetBoolSetting(int nRecord) const
{
    return m_aParameters[std::size_t(nRecord)].GetBool(m_vecEdits);
}

bool CBranchNode::IsSpineOnly() const
{
    return GetIntSetting(R_SKIN_TYPE) == 3;
}

// ---- Levels ----

SBranchLodGeometry* CBranchNode::GetLevel(int nLevel)
{
    // Level n above 0 sits at n - 1 in the list. With two entries, levels 0 to 2 exist and level 3
    // gives null. Pointers to those entries go stale when a reset clears the list.
    if (nLevel == 0)
        return &m_sLod0;
    if (nLevel < 0 || std::size_t(nLevel) > m_vLods.size())
        return nullptr;
    return &m_vLods[std::size_t(nLevel - 1)];
}

const SBranchLodGeometry* CBranchNode::GetLevel(int nLevel) const
{
    // Casting const away is harmless here, as the other overload changes nothing, and the result
    // is const again.
    return const_cast<CBranchNode*>(this)->GetLevel(nLevel);
}

int CBranchNode::GetLevelCount() const
{
    return 1 + int(m_vLods.size());
}

SSubdivisionSkin& CBranchNode::EnsureSubdivisionSkin()
{
    // Made on first use; the reset methods test the pointer, so they never create one.
    if (!m_pSubdivision)
        m_pSubdivision = std::make_unique<SSubdivisionSkin>();
    return *m_pSubdivision;
}

// ---- Reset operations of the compute passes ----

void CBranchNode::FreeSkinBuffers()
{
    m_vLods.clear();
    // Clearing alone keeps the vector's capacity, so this asks for the memory back too.
    m_vLods.shrink_to_fit();
    m_sLod0.m_vSpinePoints.clear();
    m_sLod0.m_sMainSkin.ResetCounts();
    m_sLod0.m_sWeldSkin.ResetCounts();
    if (m_pSubdivision)
        m_pSubdivision->m_sSkin.ResetCounts();
}

void CBranchNode::ResetComputedData()
{
    m_vSpine.clear();
    m_vLods.clear();
    m_vLods.shrink_to_fit();
    if (m_pSubdivision)
        m_pSubdivision->m_sSkin.ResetCounts();
    SetBoundingBox(SBox());
    // The complement is computed as an int, hence the cast back to 8 bits; the other branch flags
    // survive.
    m_uiBranchFlags &= std::uint8_t(~kuWelded);
    SetState(NS_VALID_POSITION, false);
    m_fLength = 0.0f;
}

// ---- Vertex attributes ----

void CBranchNode::ClearMeshVertexAttributes()
{
    // This flag is what VertexAttributesCleared reports.
    m_uiBranchFlags2 |= kuCollisionRefreshPending;
    m_sLod0.m_sMainSkin.ClearVertexAttributes();
    m_sLod0.m_sWeldSkin.ClearVertexAttributes();
    CNode::ClearMeshVertexAttributes();
}

bool CBranchNode::VertexAttributesCleared() const
{
    return (m_uiBranchFlags2 & kuCollisionRefreshPending) != 0;
}

// ---- Reactions to properties ----

void CBranchNode::Update()
{
    CNode::Update();
    // The base update has already run at this point; only the branch's own reactions are skipped.
    if (TestState(NS_SUSPEND_UPDATE) || !TestState(NS_OWN_PROPERTIES))
        return;

    ZelSysApp* pApp = ZelSysApp::Get();
    bool bRefreshBar = false;
    const std::vector<SPropertyTemplate>& aRecords = GetPropertyTemplates();
    for (std::size_t i = 0; i < aRecords.size() && i < std::size_t(RECORD_COUNT); ++i)
    {
        const SPropertyTemplate& record = aRecords[i];
        const ZelProperty* pProperty = FindProperty(record.m_strKey);
        if (pProperty == nullptr || !pProperty->IsChanged())
            continue;
        // Invalidating the node takes precedence: a record with both flags doesn't also call
        // InvalidateGeometry.
        if (record.HasA(SPropertyTemplate::kA6InvalidateNode))
            Invalidate();
        else if (record.HasA(SPropertyTemplate::kA7InvalidateGeometry))
            InvalidateGeometry();
        // Control points aren't rebuilt while a document is being serialized. Otherwise the old
        // ones are removed before new ones are created, so the two sets never mix.
        if (record.HasD(SPropertyTemplate::kD1ResetControlPoints) && !(pApp != nullptr && pApp->IsDocumentSerializing()))
        {
            if (CTreeModel* pModel = BranchModelOf(m_pGenerator))
                pModel->RemoveControlPoints(this, true);
            CreateControlPoints();
        }
        // Only noted here, so that several changed properties lead to one refresh after the loop.
        bRefreshBar = bRefreshBar || record.HasB(SPropertyTemplate::kB6RefreshPropertyBar);
    }
    if (bRefreshBar && IsSelected() && pApp != nullptr)
        pApp->RequestPropertyBarRefresh(true, false);
}

bool CBranchNode::IsGeneratorActionProperty(const ZelProperty* pProperty) const
{
    if (pProperty == nullptr)
        return false;
    const QString strKey = pProperty->GetName();
    // The names must match the property keys exactly, and both action handlers compare against the
    // same texts.
    return strKey == QLatin1String("Wind:Edit global wind") ||
           strKey == QLatin1String("Hand Drawn:Convert to hand drawn") ||
           strKey == QLatin1String("Hand Drawn:Fit to mesh");
}

bool CBranchNode::IsActionProperty(ZelProperty* pProperty)
{
    return IsGeneratorActionProperty(pProperty) || CNode::IsActionProperty(pProperty);
}

void CBranchNode::OnGeneratorPropertyAction(ZelProperty* pProperty, CGenerator* pGenerator)
{
    if (IsBranchDocumentBusy() || pGenerator == nullptr || !IsGeneratorActionProperty(pProperty))
        return;
    const QString strKey = pProperty->GetName();
    if (strKey == QLatin1String("Wind:Edit global wind"))
    {
        SelectGlobalWind(pGenerator->GetModel());
    }
    else if (strKey == QLatin1String("Hand Drawn:Convert to hand drawn"))
    {
        if (CTreeModel* pModel = pGenerator->GetModel())
            pModel->ToggleHandDrawn(pGenerator);
    }
    else
    {
        // Only 'Fit to mesh' can get here, because the test at the top lets just three names
        // through.
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>'Fit to mesh' should be done on a node by node basis.\n");
    }
}

void CBranchNode::OnPropertyAction(ZelProperty* pProperty)
{
    // Returns before the base class too, so no action runs at all in this state.
    if (IsBranchDocumentBusy())
        return;
    if (pProperty != nullptr && TestState(NS_OWN_PROPERTIES))
    {
        const QString strKey = pProperty->GetName();
        ZelSysApp* pApp = ZelSysApp::Get();
        if (strKey == QLatin1String("Hand Drawn:Convert to hand drawn"))
        {
            if (CTreeModel* pModel = BranchModelOf(m_pGenerator))
                pModel->ConvertToHandDrawn(this, true, true, false);
            if (pApp != nullptr)
            {
                pApp->RequestRedraw();
                pApp->RequestPropertyBarRefresh(true, false);
            }
        }
        else if (strKey == QLatin1String("Hand Drawn:Fit to mesh"))
        {
            FitToMesh();
        }
        else if (strKey == QLatin1String("Wind:Edit global wind"))
        {
            SelectGlobalWind(BranchModelOf(m_pGenerator));
        }
    }
    // The base class is told even about actions handled above.
    CNode::OnPropertyAction(pProperty);
}

bool CBranchNode::ClearHandDrawn()
{
    // The base result is returned whether or not the properties are cleared as well.
    const bool bResult = CNode::ClearHandDrawn();
    if (!IsBranchDocumentBusy())
        ClearHandDrawnProperties();
    return bResult;
}

void CBranchNode::UpdateLengthRange()
{
    if (m_pGenerator == nullptr)
        return;
    auto* pProperty =
        dynamic_cast<CSplineProperty*>(m_pGenerator->FindProperty(QStringLiteral("Spine:Length:Absolute")));
    if (pProperty == nullptr)
        return;
    // With several nodes the length can only grow, so the longest wins whatever the order of
    // calls. From a base of 10, a reported 12 raises it to 12 and 8 is ignored; a generator's
    // single node may also lower it to 8.
    if (!(m_fReportedLength > pProperty->GetBaseValue()) && m_pGenerator->GetNodes().size() != 1)
        return;
    constexpr int knPresetMax = 1;
    if (pProperty->GetBaseValue() != m_fReportedLength)
        pProperty->SetValue(m_fReportedLength);
    if (pProperty->GetVariance() != 0.0f)
        pProperty->SetVariance(0.0f);
    // Must come before front(), which is undefined on an empty list. The profile curve likewise
    // has to exist before its pointer is used.
    pProperty->EnsureParentCurve();
    pProperty->GetParentCurves().front().SetPreset(knPresetMax);
    pProperty->EnsureProfileCurve();
    pProperty->GetProfileCurve()->SetPreset(knPresetMax);
    // Called last, once value, variance and both curves agree.
    pProperty->ValueChanged();
}
