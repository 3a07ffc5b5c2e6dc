/*
 * Connects the start node's settings with the tree model that its generator belongs to.
 * SetParameter stores a value through CNode, then ReactToParameter forwards it to the model, while
 * OnButtonProperty runs the one-off commands. The set and toggle methods near the end take the
 * opposite route: they change a property of the generator and refresh it, and the value comes back
 * into this node from there. Without a generator GetModel returns null and nothing is forwarded.
 * The remaining methods decide which sheet entries are shown or enabled, and translate raw
 * settings for callers.
 */
#include "nodes/structural/CStartNode.h"

#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"

#include <algorithm>
#include <initializer_list>

namespace
{
// Leaf modes that cull, and leaf modes that spread.
bool Culls(std::int32_t nMode)
{
    return nMode == CStartNode::LEAF_CULL || nMode == CStartNode::LEAF_SPREAD_THEN_CULL ||
           nMode == CStartNode::LEAF_CULL_THEN_SPREAD;
}

// The two combined modes pass this test and Culls alike, so in them a change of either the
// tolerance or the spread factor runs a model step.
bool Spreads(std::int32_t nMode)
{
    return nMode == CStartNode::LEAF_SPREAD || nMode == CStartNode::LEAF_SPREAD_THEN_CULL ||
           nMode == CStartNode::LEAF_CULL_THEN_SPREAD;
}

// The range test relies on the order of the record enum: a record inserted between the two bounds
// becomes a dynamic LOD record too. Jumble and seed are named singly.
bool IsDynamicLodRecord(int nIndex)
{
    return (nIndex >= CStartNode::R_DYNAMIC_LOD_NUMBER && nIndex <= CStartNode::R_DYNAMIC_LOD_DECORATIONS) ||
           nIndex == CStartNode::R_DYNAMIC_LOD_JUMBLE || nIndex == CStartNode::R_DYNAMIC_LOD_SEED;
}

// A record number doubles as the index into the property list. Null entries and numbers past the
// end are skipped, and a negative number turns into a huge size_t that fails the same bound.
void SetEnabled(const CNode::PropertyList& aProperties, std::initializer_list<int> anRecords, bool bEnabled)
{
    for (const int nRecord : anRecords)
    {
        if (size_t(nRecord) < aProperties.size() && aProperties[size_t(nRecord)] != nullptr)
            aProperties[size_t(nRecord)]->SetEnabled(bEnabled);
    }
}

bool ReadBool(const CNode::PropertyList& aProperties, int nRecord)
{
    ZelProperty* pProperty = size_t(nRecord) < aProperties.size() ? aProperties[size_t(nRecord)] : nullptr;
    return pProperty != nullptr && pProperty->GetBool();
}
} // namespace

// ---- Parameters ----

float CStartNode::GetFloatSetting(int nRecord) const
{
    // The index is used unchecked here and in the two getters below; callers pass a record
    // constant or, as ReactToParameter does, test the range first.
    return m_aParameters[size_t(nRecord)].GetFloat(m_vecEdits);
}

std::int32_t CStartNode::GetIntSetting(int nRecord) const
{
    return m_aParameters[size_t(nRecord)].GetInt(m_vecEdits);
}

bool CStartNode::GetBoolSetting(int nRecord) const
{
    return m_aParameters[size_t(nRecord)].GetBool(m_vecEdits);
}

CTreeModel* CStartNode::GetModel() const
{
    return m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
}

void CStartNode::SetParameter(int nIndex, const SNodeParameter& parameter)
{
    // The base call comes first: ReactToParameter reads the value back through the setting getters
    // and would otherwise forward the old one.
    CNode::SetParameter(nIndex, parameter);
    ReactToParameter(nIndex);
}

// Only dynamic LOD records reach the model on this path; ReactToParameter is not called.
void CStartNode::SetParameterValue(int nIndex, float fValue)
{
    CNode::SetParameterValue(nIndex, fValue);
    CTreeModel* pModel = GetModel();
    if (pModel != nullptr && IsDynamicLodRecord(nIndex))
        pModel->OnLodSettingsChanged();
}

void CStartNode::ReactToParameter(int nIndex)
{
    CTreeModel* pModel = GetModel();
    if (pModel == nullptr || nIndex < 0 || nIndex >= RECORD_COUNT)
        return;
    const std::int32_t nLeafMode = GetIntSetting(R_LEAF_AUTOMATIC);
    const bool bProxyAutomatic = GetBoolSetting(R_PROXY_AUTOMATIC);

    switch (nIndex)
    {
    case R_LEAF_CULL_TOLERANCE:
        // The new tolerance is set before the step so that the step works with it. In LEAF_SPREAD
        // mode the value is handed over but no step runs.
        pModel->SetLeafCullTolerance(GetFloatSetting(nIndex));
        if (Culls(nLeafMode))
            pModel->IdleStep(true);
        break;
    case R_LEAF_SPREAD_FACTOR:
        pModel->SetLeafSpreadFactor(GetFloatSetting(nIndex));
        if (Spreads(nLeafMode))
            pModel->IdleStep(true);
        break;
    case R_LEAF_AUTOMATIC:
        pModel->SetLeafCollisionAutomatic(nLeafMode);
        break;
    case R_LEAF_ENABLED:
        pModel->SetLeafCollisionEnabled(GetBoolSetting(nIndex));
        break;
    case R_DEGRADATION_ENABLED:
    case R_LOW_DETAIL_NAVIGATION:
    {
        // Either switch sends both values, since the model takes them as one struct.
        CTreeModel::SDegradationSettings sSettings;
        sSettings.m_bEnabled = GetBoolSetting(R_DEGRADATION_ENABLED);
        sSettings.m_bLowDetailNavigation = GetBoolSetting(R_LOW_DETAIL_NAVIGATION);
        pModel->SetDegradationMode(sSettings, false);
        break;
    }
    case R_PROXY_AUTOMATIC:
        pModel->SetProxyCulling(bProxyAutomatic);
        break;
    case R_PROXY_SCALE:
        // With automatic culling on, the idle step culls again with the new scale.
        pModel->SetProxyCollisionScale(GetFloatSetting(nIndex), !bProxyAutomatic);
        if (bProxyAutomatic)
            pModel->IdleStep(true);
        break;
    case R_QUADS_BRANCHES:
        pModel->SetBranchGeometryQuads(GetIntSetting(nIndex) != 0);
        break;
    case R_QUADS_LEAVES:
        pModel->SetLeafGeometryQuads(GetIntSetting(nIndex) != 0);
        break;
    case R_QUADS_SUBDIVISION:
        pModel->SetSubdivisionGeometryQuads(GetIntSetting(nIndex) != 0);
        break;
    case R_LEAF_STYLE:
        pModel->SetLeafCollisionStyle(GetIntSetting(nIndex));
        break;
    case R_LEAF_VIEW_BASED:
    case R_LEAF_COLLISION_TEST:
    case R_LEAF_CULL_SIBLINGS:
        // Switching off and on again restores the leaves and keeps the collision on.
        if (GetBoolSetting(R_LEAF_ENABLED))
        {
            pModel->SetLeafCollisionEnabled(false);
            pModel->SetLeafCollisionEnabled(true);
        }
        break;
    case R_LIGHTMAP_RESOLUTION:
    case R_LIGHTMAP_MULTIPLIER:
        Invalidate();
        break;
    case R_RANDOMIZE_WITH_SEED:
    {
        // A command of the user's: the seeds a file or an undo step brings are kept as they are,
        // and a reseed there would also ask for undo records in the middle of the read.
        ZelSysApp* pApp = ZelSysApp::Get();
        const bool bReading = pApp != nullptr && (pApp->IsLoading() || pApp->IsApplyingUndo());
        if (const std::int32_t nSeed = GetIntSetting(nIndex); nSeed != 0 && !bReading)
            pModel->ReseedGenerators(nSeed);
        break;
    }
    case R_VERTEX_COLORS:
        pModel->SetComputeVertexColors(GetBoolSetting(nIndex));
        break;
    default:
        // The dynamic LOD records have no case of their own and are recognised here; other records
        // without a case cause no reaction.
        if (IsDynamicLodRecord(nIndex))
            pModel->OnLodSettingsChanged();
        break;
    }
}

// ---- Buttons ----

bool CStartNode::IsButtonProperty(ZelProperty* pProperty) const
{
    switch (FindRecord(pProperty))
    {
    case R_LEAF_CULL:
    case R_LEAF_SPREAD_OUT:
    case R_LEAF_RESTORE_CULLED:
    case R_LEAF_RESTORE_SPREAD:
    case R_PROXY_CULL:
    case R_EDIT_SCRIPT:
        return true;
    default:
        return false;
    }
}

bool CStartNode::IsActionProperty(ZelProperty* pProperty)
{
    return CNode::IsActionProperty(pProperty) || IsButtonProperty(pProperty);
}

void CStartNode::OnPropertyAction(ZelProperty* pProperty)
{
    OnButtonProperty(pProperty);
    CNode::OnPropertyAction(pProperty);
}

void CStartNode::OnButtonProperty(ZelProperty* pProperty)
{
    // The script belongs to the tree, not to this node: the window shows it.
    if (FindRecord(pProperty) == R_EDIT_SCRIPT)
    {
        // This branch returns before GetModel is asked, so the script can be opened even for a
        // node without a generator.
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->EditRuleScript();
        return;
    }
    CTreeModel* pModel = GetModel();
    if (pModel == nullptr)
        return;
    const std::int32_t nLeafMode = GetIntSetting(R_LEAF_AUTOMATIC);
    switch (FindRecord(pProperty))
    {
    case R_LEAF_SPREAD_OUT:
        // The button obeys the current leaf mode: in LEAF_CULL, for example, spread does nothing,
        // and in LEAF_SPREAD cull does nothing.
        if (Spreads(nLeafMode))
            pModel->IdleStep(true);
        break;
    case R_LEAF_CULL:
        if (Culls(nLeafMode))
            pModel->IdleStep(true);
        break;
    case R_LEAF_RESTORE_CULLED:
        pModel->RestoreCulledLeaves(nLeafMode);
        break;
    case R_LEAF_RESTORE_SPREAD:
        pModel->RestoreLeafPositions();
        break;
    case R_PROXY_CULL:
        pModel->CullProxies();
        break;
    case R_PROXY_RESTORE_CULLED:
        pModel->RestoreProxies();
        break;
    default:
        break;
    }
}

// ---- The generator's sheet ----

bool CStartNode::IsPropertyVisible(ZelProperty* pProperty, const PropertyList* /*pGeneratorProperties*/,
                                   bool /*bHandDrawn*/, bool /*bDisplayFlag*/) const
{
    switch (FindRecord(pProperty))
    {
    case R_LIGHTMAP_WORLD_SCALE:
    case R_FILE_AO_ON_LOAD:
    case R_LOD_TRANSITION_RANGE:
    case R_MAKE_BILLBOARDS:
    case R_HORIZONTAL_BILLBOARD:
    case R_ATLAS_SIZE:
    case R_EDIT_SCRIPT:
    case R_RANDOMIZE_WITH_SEED:
        return false;
    default:
        break;
    }
    if (pProperty == nullptr)
        return true;
    // A match anywhere in the name hides the property, so "Degradation" also catches "Interactive
    // Degradation:Enabled". A new property whose name contains one of these texts disappears from
    // the sheet as well.
    const QString strKey = pProperty->GetName();
    for (const char* szGroup :
         {"Level of Detail:", "Masks", "Degradation", "Leaf Collision:", "File:", "Compile:", "APEX"})
    {
        if (strKey.contains(QLatin1String(szGroup)))
            return false;
    }
    return true;
}

void CStartNode::UpdatePropertyStates(const PropertyList& aGeneratorProperties) const
{
    // R_LOD_ENABLED is not in the list it controls, so this method does not lock the user out of
    // switching it on again; the same holds for R_LEAF_ENABLED further down.
    const bool bLodEnabled = ReadBool(aGeneratorProperties, R_LOD_ENABLED);
    SetEnabled(aGeneratorProperties,
               {R_LOD_PREVIEW_STYLE, R_LOD_COUNT, R_LOD_NEAR, R_LOD_FAR, R_LOD_TRANSITION_RANGE,
                R_LOD_BILLBOARD_START, R_LOD_BILLBOARD_END, R_LOD_SCREEN_AREA_SCALE, R_MAKE_BILLBOARDS},
               bLodEnabled);
    SetEnabled(aGeneratorProperties, {R_HORIZONTAL_BILLBOARD, R_ATLAS_SIZE},
               bLodEnabled && ReadBool(aGeneratorProperties, R_MAKE_BILLBOARDS));
    SetEnabled(aGeneratorProperties, {R_LOW_DETAIL_NAVIGATION}, true);
    SetEnabled(aGeneratorProperties,
               {R_LEAF_CULL_TOLERANCE, R_LEAF_CULL, R_LEAF_SPREAD_OUT, R_LEAF_RESTORE_CULLED, R_LEAF_SPREAD_FACTOR,
                R_LEAF_AUTOMATIC, R_LEAF_RESTORE_SPREAD, R_LEAF_STYLE, R_LEAF_COLLISION_TEST, R_LEAF_VIEW_BASED},
               ReadBool(aGeneratorProperties, R_LEAF_ENABLED));
    // The test is inverted: this entry is enabled only while geometry embedding is off.
    SetEnabled(aGeneratorProperties, {R_FILE_AO_ON_LOAD}, !ReadBool(aGeneratorProperties, R_FILE_EMBED_GEOMETRY));
}

// ---- Settings read by the rest of the program ----

int CStartNode::GetLightmapResolution() const
{
    // Each choice doubles the size, 16 << index, so 2 gives 64. Index 3 has no case: it takes the
    // default of 128, which also answers for values outside 0 to 8.
    switch (GetIntSetting(R_LIGHTMAP_RESOLUTION))
    {
    case 0: return 16;
    case 1: return 32;
    case 2: return 64;
    case 4: return 256;
    case 5: return 512;
    case 6: return 1024;
    case 7: return 2048;
    case 8: return 4096;
    default: return 128;
    }
}

// The setting is an exponent: 0 gives 1, 3 gives 8, and a negative value is clamped to 0 and gives
// 1.
int CStartNode::GetLightmapDisplayMultiplier() const
{
    // The choice offers x1 to x8; a wider shift would leave the integer.
    return 1 << std::clamp(GetIntSetting(R_LIGHTMAP_MULTIPLIER), 0, 30);
}

// Both outputs are filled even when the result is false, which means that LOD or the making of
// billboards is switched off.
bool CStartNode::GetCompileSettings(bool& bHorizontalBillboard, int& nAtlasSize) const
{
    bHorizontalBillboard = GetBoolSetting(R_HORIZONTAL_BILLBOARD);
    nAtlasSize = GetIntSetting(R_ATLAS_SIZE);
    return GetBoolSetting(R_LOD_ENABLED) && GetBoolSetting(R_MAKE_BILLBOARDS);
}

ZelProperty* CStartNode::FindGeneratorProperty(const char* szKey) const
{
    return m_pGenerator != nullptr ? m_pGenerator->FindProperty(QLatin1String(szKey)) : nullptr;
}

// Without the generator or the property the result is a null QString, which also counts as empty.
QString CStartNode::GetUserData() const
{
    ZelProperty* pProperty = FindGeneratorProperty("Arborvane SDK:User data");
    return pProperty != nullptr ? pProperty->GetString() : QString();
}

// With bToggle set, bValue is ignored. False means that the property was not found and nothing was
// changed or refreshed.
bool CStartNode::SetGeneratorBool(const char* szKey, bool bValue, bool bToggle)
{
    ZelProperty* pProperty = FindGeneratorProperty(szKey);
    if (pProperty == nullptr)
        return false;
    // m_pGenerator cannot be null from here on, because the property was found through it.
    pProperty->SetBool(bToggle ? !pProperty->GetBool() : bValue);
    // The refresh runs the generator's update, which pushes the value into this node.
    m_pGenerator->Refresh();
    return true;
}

void CStartNode::SetDegradation(bool bOn)
{
    SetGeneratorBool("Interactive Degradation:Enabled", bOn, false);
}

void CStartNode::SetLowDetailNavigation(bool bOn)
{
    SetGeneratorBool("Interactive Degradation:Low detail navigation", bOn, false);
}

void CStartNode::ToggleDegradation()
{
    SetGeneratorBool("Interactive Degradation:Enabled", false, true);
}

void CStartNode::ToggleLowDetailNavigation()
{
    SetGeneratorBool("Interactive Degradation:Low detail navigation", false, true);
}

// The result tells whether the property exists, not whether dynamic LOD is now on.
bool CStartNode::ToggleDynamicLod()
{
    return SetGeneratorBool("Dynamic LOD:Enabled", false, true);
}

void CStartNode::ClearLeafCollision()
{
    // Unlike SetGeneratorBool, this sets the property without calling Refresh.
    if (ZelProperty* pProperty = FindGeneratorProperty("Leaf Collision:Enabled"))
        pProperty->SetBool(false);
}

bool CStartNode::UnifiesChildOrientations() const
{
    return GetBoolSetting(R_UNIFY_CHILD_ORIENTATIONS);
}

bool CStartNode::IsRootFrameShared() const
{
    return UnifiesChildOrientations();
}
