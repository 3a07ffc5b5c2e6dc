/*
 * Holds one leaf's settings and level of detail meshes, and decides how its properties behave in
 * the editor. Reads go through the leaf's own edits and, for curves, combine them with the
 * generator's curve. A changed property invalidates the node or just its geometry, depending on
 * the flags in its template record. The document code stores the collision data for each leaf, but
 * the meshes and the override only for active leaves outside undo.
 */
#include "nodes/leaf/CLeafNode.h"

#include "framework/ZelBezierSpline.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/GlobalWindSelection.h"
#include "nodes/LeafMeshLookup.h"
#include "nodes/LeafParameters.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SNodeEdit.h"
#include "nodes/SPropertyTemplate.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace
{
// Constructing this object during static initialisation hands over the type name together with the
// function that creates the node.
const SNodeTypeRegistration s_legacyLeafNodeRegistration("CLeafNode", []() -> CNode* { return new CLeafNode; });

const QLatin1String kstrEditLeafCollision("Placement:Edit leaf collision...");
const QLatin1String kstrEditGlobalWind("Wind:Edit global wind");

// A document's "LOD" children for one leaf: one entry each; anything past them has no data.
int CountLegacyLeafLodElements(ZelMasterXMLInterface& xml)
{
    int nCount = 0;
    // The walk steps back out to the element it started from, so the caller can enter the same
    // children again to read them. An element without children counts as zero.
    if (xml.EnterFirstChild())
    {
        do
        {
            if (xml.IsName("LOD"))
                ++nCount;
        } while (xml.NextSibling());
        xml.ExitChild();
    }
    return nCount;
}

bool KeyIsOneOf(const QString& strKey, std::initializer_list<const char*> aszKeys)
{
    // Matches the whole key, case included, unlike the substring test below.
    return std::any_of(aszKeys.begin(), aszKeys.end(), [&strKey](const char* szKey) { return strKey == QLatin1String(szKey); });
}

bool IsSeasonGrowthOrLodKey(const QString& strKey)
{
    return strKey.contains(QLatin1String("Season:")) || strKey.contains(QLatin1String("Growth:")) ||
           strKey.contains(QLatin1String("Level of Detail:"));
}
} // namespace

CLeafNode::CLeafNode()
{
    // The defaults are filled in before the base class pointer is set to the array. That pointer
    // refers to this node's own storage, so the array must stay in place for as long as the node
    // lives.
    ResetParametersToDefaults(m_aLeafParameters.data(), m_aLeafParameters.size(), GetPropertyTemplates());
    m_pParameters = m_aLeafParameters.data();
}

CLeafNode::~CLeafNode() = default;

// ---- Parameter reads ----

float CLeafNode::ParamEdit(int nRecord) const
{
    // Without an edit the result is 0, so a caller cannot tell a missing edit from one that holds
    // zero.
    const SNodeEdit* pEdit = m_aLeafParameters[std::size_t(nRecord)].FindEdit(m_vecEdits);
    return pEdit != nullptr ? pEdit->m_value.GetFloat() : 0.0f;
}

std::int32_t CLeafNode::ParamEditCode(int nRecord) const
{
    std::int32_t nCode = 0;
    m_aLeafParameters[std::size_t(nRecord)].GetOverride(m_vecEdits, nCode);
    return nCode;
}

float CLeafNode::ParamCurve(int nRecord, float fX, float fMissing) const
{
    // Combines up to two curves. With both, the leaf's curve is evaluated on top of the
    // generator's; with one, that one is used; with neither, the fallback is returned. A lone leaf
    // curve is added to the fallback: a fallback of 1 and a curve value of 0.2 give 1.2.
    const ZelBezierSpline* pCurve = m_pGenerator != nullptr ? m_pGenerator->GetPropertyCurve(nRecord) : nullptr;
    const SNodeEdit* pEdit = m_aLeafParameters[std::size_t(nRecord)].FindEdit(m_vecEdits);
    const ZelBezierSpline* pOwn = pEdit != nullptr ? pEdit->m_pCurve.get() : nullptr;
    const float x = std::clamp(fX, 0.0f, 1.0f);
    if (pCurve == nullptr)
        return pOwn != nullptr ? fMissing + pOwn->Evaluate(x, nullptr) : fMissing;
    return pOwn != nullptr ? pOwn->Evaluate(x, pCurve) : pCurve->Evaluate(x, nullptr);
}

CTreeModel* CLeafNode::LeafModel() const
{
    return m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
}

const SMeshInfo* CLeafNode::ResolveLeafMesh(std::int32_t nGeometry) const
{
    // The lookup receives this node's mesh ids unchanged, so the built build-in mesh id must be
    // equal on both sides; the build stops if they drift apart.
    static_assert(knBuiltInMesh == knBuiltInLeafMesh);
    return LeafMeshOfId(LeafModel(), nGeometry);
}

// ---- Geometry id and material ----

std::int32_t CLeafNode::GetGeometryId() const
{
    return ResolveOverrideValue(m_nGeometryId, m_nGeometryOverride);
}

std::int32_t CLeafNode::GetMaterialChoice() const
{
    return m_aLeafParameters[R_LEAVES_TYPE].GetChoice(m_vecEdits);
}

void CLeafNode::SetCustomValue(int nId, std::int32_t nValue)
{
    // Id 0 is the one custom value a leaf has; other ids are ignored here and read back as zero.
    if (nId == 0)
        m_nGeometryId = nValue;
}

void CLeafNode::SetCustomFloat(int nId, float fValue)
{
    // The float carries an integer override and is cut toward zero, so 2.9 becomes 2. Zero stands
    // for no override, as IsEditExempt and WriteExtraXml treat it.
    if (nId == 0)
        m_nGeometryOverride = std::int32_t(fValue);
}

std::int32_t CLeafNode::GetCustomValue(int nId) const
{
    return nId == 0 ? m_nGeometryId : 0;
}

float CLeafNode::GetCustomFloat(int nId) const
{
    return nId == 0 ? float(m_nGeometryOverride) : 0.0f;
}

bool CLeafNode::IsEditExempt(int nId) const
{
    // Negative ids are exempt in any case, the others as long as the leaf has no geometry
    // override.
    return nId < 0 || m_nGeometryOverride == 0;
}

// ---- Frames for children ----

bool CLeafNode::GetAttachmentFrame(float /*fPosition*/, float /*fAngle*/, int /*nAnchorIndex*/,
                                   SVector3& /*vecPosition*/, SMatrix3x3& /*matFrame*/,
                                   SMatrix3x3& /*matParentFrame*/, float& /*fAttachValue*/,
                                   float& /*fAttachRadius*/, void* /*pDetails*/, std::uint32_t /*uiSeedId*/,
                                   CGenerator* /*pGenerator*/, bool /*bFlag*/)
{
    // A leaf offers no place to attach children. The output references are left untouched, so a
    // caller must not read them after this false.
    return false;
}

// ---- Property reactions ----

void CLeafNode::Update()
{
    if (TestState(NS_SUSPEND_UPDATE))
        return;
    CNode::Update();
    if (!TestState(NS_OWN_PROPERTIES))
        return;
    bool bRefresh = false;
    const std::vector<SPropertyTemplate>& aRecords = GetPropertyTemplates();
    // The loop is bounded by both the template list and the record count, so a list longer than
    // the leaf's records is cut off.
    for (std::size_t i = 0; i < aRecords.size() && i < std::size_t(RECORD_COUNT); ++i)
    {
        const SPropertyTemplate& record = aRecords[i];
        const ZelProperty* pProperty = FindProperty(record.m_strKey);
        if (pProperty == nullptr || !pProperty->IsChanged())
            continue;
        // A record with both flags invalidates the whole node; the geometry flag counts only when
        // the first is absent.
        if (record.HasA(SPropertyTemplate::kA6InvalidateNode))
            Invalidate();
        else if (record.HasA(SPropertyTemplate::kA7InvalidateGeometry))
            InvalidateGeometry();
        bRefresh = bRefresh || record.HasB(SPropertyTemplate::kB6RefreshPropertyBar);
    }
    ZelSysApp* pApp = ZelSysApp::Get();
    // The request is gathered over the loop and sent once, and only for a selected node.
    if (bRefresh && IsSelected() && pApp != nullptr)
        pApp->RequestPropertyBarRefresh(true, false);
}

bool CLeafNode::IsActionProperty(ZelProperty* pProperty)
{
    if (pProperty != nullptr && (pProperty->GetName() == kstrEditLeafCollision ||
                                 pProperty->GetName() == kstrEditGlobalWind))
        return true;
    return CNode::IsActionProperty(pProperty);
}

void CLeafNode::OnPropertyAction(ZelProperty* pProperty)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // While a document loads or an undo is applied, property changes are not user actions, so even
    // the base class handler is skipped.
    if (pApp != nullptr && (pApp->IsLoading() || pApp->IsApplyingUndo()))
        return;
    if (pApp != nullptr && pProperty != nullptr && pProperty->GetName() == kstrEditGlobalWind)
    {
        SelectGlobalWind(LeafModel());
    }
    CNode::OnPropertyAction(pProperty);
}

bool CLeafNode::IsPropertyShown(ZelProperty* pProperty)
{
    if (pProperty == nullptr)
        return true;
    const QString strKey = pProperty->GetName();
    // These keys stay hidden whether or not the leaf has its own properties, which is why the test
    // comes before that check.
    if (KeyIsOneOf(strKey, {"Placement:Max distance", "Placement:Min distance", "Placement:Exponent",
                            "Cards:Leaf card offset A", "Cards:Leaf card offset B", "Cards:Leaf card offset C",
                            "Cards:Leaf card offset D", "Meshes:Face camera", "Growth:Start Scalars:Rotation",
                            "Placement:Edit leaf collision...", "Common:Number of children"}))
        return false;
    // Without its own properties the leaf has no settings of its own to filter by, so the
    // remaining keys are shown.
    if (!TestState(NS_OWN_PROPERTIES))
        return true;
    const std::int32_t nOrientation = ParamEnum(R_MESHES_ORIENTATION);
    if (KeyIsOneOf(strKey, {"Meshes:Hang", "Meshes:Alignment"}))
        return nOrientation == ORIENT_DEFAULT;
    if (strKey.startsWith(QLatin1String("Meshes:Sensitivity:")))
        return nOrientation == ORIENT_SKY_SENSITIVE;
    const std::int32_t nGlobalStyle = ParamEnum(R_LIGHTING_GLOBAL_STYLE);
    if (strKey == QLatin1String("Lighting:Global reference"))
        return nGlobalStyle == 0;
    if (strKey == QLatin1String("Lighting:Global anchor"))
        return nGlobalStyle == 1;
    return !IsSeasonGrowthOrLodKey(strKey);
}

// The counterpart of IsPropertyShown that judges by the generator's property values instead of the
// leaf's. Although const, it also changes the given property, enabling or disabling it.
bool CLeafNode::IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties,
                                  bool /*bHandDrawn*/, bool /*bDisplayFlag*/) const
{
    if (pProperty == nullptr)
        return true;
    const QString strKey = pProperty->GetName();
    if (KeyIsOneOf(strKey, {"Placement:Distance", "Placement:Ignore spread", "Cards:Leaf card offset A",
                            "Cards:Leaf card offset B", "Cards:Leaf card offset C", "Cards:Leaf card offset D",
                            "Meshes:Face camera", "Growth:Start Scalars:Rotation", "Level of Detail:Keep override"}))
        return false;

    // A missing list or an index past its end gives null, and each use below then falls back to a
    // default: no weld, default orientation, global style 0.
    auto generatorValue = [pGeneratorProperties](int nRecord) -> ZelProperty* {
        if (pGeneratorProperties == nullptr || std::size_t(nRecord) >= pGeneratorProperties->size())
            return nullptr;
        return (*pGeneratorProperties)[std::size_t(nRecord)];
    };
    ZelProperty* pWeld = generatorValue(R_PLACEMENT_WELD);
    const bool bWeld = pWeld != nullptr && pWeld->GetBool();
    // Welding decides which placement settings can be edited: with weld on, the distances and
    // exponent are disabled and surface adhesion is enabled, and with weld off it is the other way
    // round.
    if (KeyIsOneOf(strKey, {"Placement:Max distance", "Placement:Min distance", "Placement:Exponent"}))
        pProperty->SetEnabled(!bWeld);
    else if (strKey == QLatin1String("Placement:Surface adhesion"))
        pProperty->SetEnabled(bWeld);
    else if (strKey == QLatin1String("Leaves:Size"))
    {
        ZelProperty* pActual = generatorValue(R_LEAVES_USE_ACTUAL_SIZE);
        pProperty->SetEnabled(!(pActual != nullptr && pActual->GetBool()));
    }

    ZelProperty* pOrientation = generatorValue(R_MESHES_ORIENTATION);
    const std::int32_t nOrientation = pOrientation != nullptr ? pOrientation->GetInt() : ORIENT_DEFAULT;
    if (KeyIsOneOf(strKey, {"Meshes:Hang", "Meshes:Alignment"}))
        return nOrientation == ORIENT_DEFAULT;
    if (strKey.startsWith(QLatin1String("Meshes:Sensitivity:")))
        return nOrientation == ORIENT_SKY_SENSITIVE;
    ZelProperty* pStyle = generatorValue(R_LIGHTING_GLOBAL_STYLE);
    const std::int32_t nGlobalStyle = pStyle != nullptr ? pStyle->GetInt() : 0;
    if (strKey == QLatin1String("Lighting:Global reference"))
        return nGlobalStyle == 0;
    if (strKey == QLatin1String("Lighting:Global anchor"))
        return nGlobalStyle == 1;
    return !IsSeasonGrowthOrLodKey(strKey);
}

// ---- Document data ----

void CLeafNode::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    CNode::WriteExtraXml(xml);

    xml.BeginChild("Collision");
    const float afOffset[3] = {m_vecCollisionOffset.x, m_vecCollisionOffset.y, m_vecCollisionOffset.z};
    xml.SetChildBinary("CollisionOffset", afOffset, sizeof(afOffset));
    xml.SetChildBool("Culled", TestState(NS_CULLED));
    xml.ExitChild();

    // Undo snapshots and inactive leaves keep only what the next compute cannot make again.
    ZelSysApp* pApp = ZelSysApp::Get();
    if (!IsActiveInHierarchy(false) || (pApp != nullptr && pApp->IsApplyingUndo()))
        return;

    xml.SetChildInt("WindGroup", ParamEnum(R_WIND_GROUP) + 1);
    xml.SetChildBool("Facing", (m_uLeafState & LS_CAMERA_FACING) != 0);
    // An override of zero is left out; reading supplies zero for the missing entry.
    if (m_nGeometryOverride != 0)
        xml.SetChildInt("AltOffset", m_nGeometryOverride);

    xml.BeginChild("LODs");
    xml.SetAttributeInt("Count", int(m_aLodMeshes.size()));
    const int nMaterial = GetMaterialChoice();
    for (std::size_t i = 0; i < m_aLodMeshes.size(); ++i)
    {
        // An element is written for a level without a mesh too, so the number of elements equals
        // Count and each Level stays the index in the list.
        xml.BeginChild("LOD");
        xml.SetAttributeInt("Level", int(i));
        if (m_aLodMeshes[i].m_pMesh)
            m_aLodMeshes[i].m_pMesh->WriteXml(true, xml, "LeafMesh", nMaterial, false);
        xml.ExitChild();
    }
    xml.ExitChild();
}

void CLeafNode::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    CNode::ReadExtraXml(xml);

    if (xml.EnterChild("Collision"))
    {
        float afOffset[3];
        // An offset that cannot be read leaves the present one in place, whereas a missing Culled
        // entry clears the state.
        if (xml.GetChildBinary("CollisionOffset", afOffset, sizeof(afOffset)))
            m_vecCollisionOffset = SVector3(afOffset[0], afOffset[1], afOffset[2]);
        SetState(NS_CULLED, xml.GetChildBool("Culled", false));
        xml.ExitChild();
    }

    m_nGeometryOverride = xml.GetChildInt("AltOffset", 0);

    if (xml.EnterChild("LODs"))
    {
        // The count sizes a list, so it may not ask for more entries than the element holds.
        const int nCount = std::clamp(xml.GetAttributeInt("Count", 0), 0, CountLegacyLeafLodElements(xml));
        // A Count of 1000 over three LOD elements gives three entries. Levels are checked against
        // this reduced count, not against the one in the document.
        m_aLodMeshes.resize(std::size_t(nCount));
        if (xml.EnterFirstChild())
        {
            do
            {
                // In a do-while loop, continue jumps to the condition, so NextSibling still runs
                // and the walk moves on past the skipped element.
                if (!xml.IsName("LOD"))
                    continue;
                const int nLevel = xml.GetAttributeInt("Level", -1);
                if (nLevel < 0 || nLevel >= nCount)
                    continue;
                SLeafLodRecord& record = m_aLodMeshes[std::size_t(nLevel)];
                // A mesh that survived the resize is reused; two elements with the same level read
                // into the same mesh.
                if (!record.m_pMesh)
                    record.m_pMesh = std::make_unique<SSkinMesh>();
                record.m_pMesh->ReadXml(xml, "LeafMesh", std::string(), true);
            } while (xml.NextSibling());
            xml.ExitChild();
        }
        xml.ExitChild();
    }

    // Comes last, so whatever is computed next starts from the values just read.
    Invalidate();
}
