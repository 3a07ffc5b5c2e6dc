/*
 * Registers the proxy type, fills its property templates from one table and answers for its
 * settings, visibility and forest export row. The same table drives Update, which chooses between
 * a full rebuild and a geometry rebuild by the structure mark that FillProxyRecord turns into
 * invalidation flags. Mesh lookups go through generator, model and asset store, each of which may
 * be absent. The export row is made from the start position and frame that the spine pass leaves
 * behind, so it depends on a valid position.
 */
#include "nodes/proxy/CProxyNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/NodeToolbarGroups.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SPropertyTemplate.h"
#include "nodes/SWorldBuildingData.h"

#include <QDir>
#include <QString>

#include <iterator>

namespace
{
// Runs during static initialisation, so the type can be created by name without a caller that
// knows the class.
const SNodeTypeRegistration s_proxyNodeRegistration("CProxyNode", []() -> CNode* { return new CProxyNode; });

// The largest finite float, which leaves real settings with no practical upper limit while their
// minimum stays 0.
constexpr float kfProxyBig = 3.4028235e38f;
constexpr int knProxyPresetMax = 1;

// m_nRecord is the index into the record array, so the rows may stand in an order other than that
// of the enum.
struct SProxyTemplateRow
{
    int m_nRecord;
    const char* m_szKey;
    char m_cType; // 'R' real, 'B' boolean, 'M' the mesh rows
    float m_fDefault;
    float m_fVariance;
    bool m_bCurve;
    bool m_bStructure; // else only the geometry is rebuilt
};

using PN = CProxyNode;

// The rotations need a structure rebuild because ComputeSpine works them into the start frame. The
// spike sizes and the mesh are read afresh by the geometry pass, so a geometry rebuild is enough
// for them.
const SProxyTemplateRow kaProxyRows[] = {
    {PN::R_SPIKE_HEIGHT, "Geometry:Spike height", 'R', 20.0f, 0.0f, false, false},
    {PN::R_SPIKE_RADIUS, "Geometry:Spike radius", 'R', 1.0f, 0.0f, false, false},
    {PN::R_MESH, "Geometry:Mesh", 'M', 0.0f, 0.0f, false, false},
    {PN::R_ROTATION_UP, "Rotation:Up", 'R', 0.0f, 0.5f, true, true},
    {PN::R_ROTATION_OUT, "Rotation:Out", 'R', 0.0f, 0.0f, true, true},
    {PN::R_ROTATION_RIGHT, "Rotation:Right", 'R', 0.0f, 0.0f, true, true},
    {PN::R_GLOBAL_SCALE, "Collision:Global scale", 'R', 1.0f, 0.0f, true, true},
    {PN::R_SELF_SCALE, "Collision:Self scale", 'R', 1.0f, 0.0f, true, true},
    {PN::R_WEIGHT_SCALE, "Collision:Weight scale", 'R', 1.0f, 0.0f, true, true},
    {PN::R_ALLOW, "Collision:Allow", 'B', 1.0f, 0.0f, false, true},
};

// A new ERecord entry stops the build here until the table has a row for it.
static_assert(std::size(kaProxyRows) == CProxyNode::RECORD_COUNT, "one row per record");

// Record numbers in property order: the three rotations, the geometry rows, then Allow ahead of
// the three collision scales.
const int kanProxyOrder[] = {3, 4, 5, 0, 1, 2, 9, 6, 7, 8};

static_assert(std::size(kanProxyOrder) == CProxyNode::RECORD_COUNT, "every record listed once");

void FillProxyRecord(const SProxyTemplateRow& row, SPropertyTemplate& record)
{
    record.m_strKey = QString::fromLatin1(row.m_szKey);
    // 'M' exists in this table alone; the record itself is an integer, since the parameter holds a
    // material number.
    record.SetTypedDefault(row.m_cType == 'M' ? 'I' : row.m_cType, row.m_fDefault, row.m_fVariance);
    record.m_fMinimum = 0.0f;
    record.m_fMaximum = row.m_cType == 'R' ? kfProxyBig : 1.0f;
    std::uint8_t uA = SPropertyTemplate::kA5ValueRow;
    // SetCurvePresets hands back flag bits of its own, which must be merged into uA to take
    // effect.
    if (row.m_bCurve)
        uA |= record.SetCurvePresets(0, knProxyPresetMax) | SPropertyTemplate::kA4VarianceButton;
    if (row.m_cType == 'B')
        record.m_uFlagsD |= SPropertyTemplate::kD3PlainBoolean;
    if (row.m_cType == 'M')
    {
        // Rows of (mesh, material, weight): the parameter holds the material, slot 0 the mesh.
        record.m_uFlagsB |= SPropertyTemplate::kB0MaterialList | SPropertyTemplate::kB1Multi |
                            SPropertyTemplate::kB2GeometryColumn;
        record.m_nCustomId = 0;
        record.m_nSeedSlot = 0;
    }
    // A structure change carries the geometry bit as well, because the mesh is built from the
    // start frame.
    uA |= row.m_bStructure ? SPropertyTemplate::kA6InvalidateNode | SPropertyTemplate::kA7InvalidateGeometry
                           : SPropertyTemplate::kA7InvalidateGeometry;
    // This assigns and does not add: A bits set on the record before this point are lost, so
    // further ones belong in uA.
    record.m_uFlagsA = uA;
}
} // namespace

// ---- Class template ----

std::vector<QString> CProxyNode::ClassSeedNames()
{
    return {QStringLiteral("Random Seeds:Skin")};
}

void CProxyNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    for (const SProxyTemplateRow& row : kaProxyRows)
    {
        // A record array shorter than the table is accepted; rows past its end are skipped.
        if (std::size_t(row.m_nRecord) < aRecords.size())
            FillProxyRecord(row, aRecords[std::size_t(row.m_nRecord)]);
    }
}

std::vector<int> CProxyNode::ClassPropertyOrder()
{
    return std::vector<int>(std::begin(kanProxyOrder), std::end(kanProxyOrder));
}

CProxyNode::CProxyNode()
{
    UseParameters(m_aParameters);
}

CProxyNode::~CProxyNode() = default;

const SMeshInfo* CProxyNode::FindMeshAsset(std::int32_t nMeshId) const
{
    // Ids of 0 and below never reach the asset store, and a missing generator, model or store also
    // gives null, so callers must be ready for it.
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    return pAssets != nullptr && nMeshId > 0 ? pAssets->GetMesh(nMeshId) : nullptr;
}

// ---- Display-object interface ----

void CProxyNode::Update()
{
    if (TestState(NS_SUSPEND_UPDATE))
        return;
    CNode::Update();
    if (!TestState(NS_OWN_PROPERTIES))
        return;
    // Every changed record counts, so a structure change never hides behind a geometry change.
    bool bAny = false;
    bool bStructure = false;
    for (const SProxyTemplateRow& row : kaProxyRows)
    {
        const ZelProperty* pProperty = GetOwnEditProperty(row.m_nRecord);
        if (pProperty == nullptr || !pProperty->IsChanged())
            continue;
        bAny = true;
        bStructure = bStructure || row.m_bStructure;
    }
    // Spike height changed together with Rotation:Up sets both flags and leads to Invalidate;
    // Spike height alone leads to InvalidateGeometry.
    if (bStructure)
        Invalidate();
    else if (bAny)
        InvalidateGeometry();
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    if (bAny && pModel != nullptr)
        pModel->SetNeedsCompute();
}

void CProxyNode::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    // Zero means no override and is not written. ReadExtraXml puts 0 back when the entry is
    // absent, so the two defaults must stay the same.
    if (m_meshChoice.m_nOverride != 0)
        xml.SetChildInt("AltOffset", m_meshChoice.m_nOverride);
    CNode::WriteExtraXml(xml);
}

void CProxyNode::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    CNode::ReadExtraXml(xml);
    m_meshChoice.m_nOverride = xml.GetChildInt("AltOffset", 0);
    Invalidate();
}

void CProxyNode::BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                                    const std::vector<ZelProperty*>* /*pGeneratorProperties*/)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const QString strIcons =
        pApp != nullptr ? pApp->GetAppDirectory() + QStringLiteral("/../app_data/Tree Window ToolBar/") : QString();
    BuildNodeToolbarGroups(aGroups, NodeToolbarShowsGeneration(false),
                           {{"Orientation", "Rotation:"}, {"Skin", "Geometry:"}, {"Collision", "Collision"}}, strIcons);
}

// ---- Visibility and culling ----

bool CProxyNode::IsDrawable(bool bWithAncestors) const
{
    if (!TestState(NS_VALID_POSITION) || TestState(NS_REMOVED) || TestState(NS_DELETED) || TestState(NS_CULLED) ||
        IsHidden())
        return false;
    if (m_pGenerator != nullptr && m_pGenerator->IsHidden())
        return false;
    return !bWithAncestors || AreAncestorsVisible();
}

void CProxyNode::SetCulled(bool bCulled)
{
    // With Allow off, a request to cull clears the flag, so a cull state from an earlier pass does
    // not survive either.
    SetState(NS_CULLED, bCulled && ParamBool(R_ALLOW));
}

// ---- Forest export ----

QString CProxyNode::GetInstanceName(std::int32_t nKind, const QString& strFolder) const
{
    // Fallback for whatever cannot be resolved below, and empty when there is no generator.
    const QString strGenerator = m_pGenerator != nullptr ? m_pGenerator->GetName() : QString();
    const std::int32_t nMesh = GetMeshId();
    const SMeshInfo* pMesh = FindMeshAsset(nMesh);
    // Both mesh kinds require a first level, although just kind 0 reads from it: a mesh without
    // levels goes out under the generator's name in either case.
    if ((nKind == 0 || nKind == 1) && pMesh != nullptr && !pMesh->m_vLods.empty())
    {
        if (nKind == 1)
            return QString::fromStdString(pMesh->Name);
        return QDir(strFolder).relativeFilePath(QString::fromStdString(pMesh->m_vLods.front().Filename));
    }
    if (nKind == 2)
    {
        CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
        const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
        // The material is taken from the R_MESH parameter, not from the mesh asset; -1 leads to
        // the generator's name.
        const int nIndex = pAssets != nullptr ? pAssets->FindMaterialIndex(m_aParameters[R_MESH].GetInt(m_vecEdits)) : -1;
        if (nIndex >= 0)
            return QString::fromStdString(pAssets->GetMaterials()[std::size_t(nIndex)].Name);
    }
    return strGenerator;
}

void CProxyNode::CollectWorldBuildingData(SWorldBuildingData& data, std::int32_t nNameSource, const QString& strFolder)
{
    const CNode* pParent = GetParentNode();
    if (!TestState(NS_CULLED) && !TestState(NS_REMOVED) && !TestState(NS_DELETED) && !IsHidden() &&
        (m_pGenerator == nullptr || !m_pGenerator->IsHidden()) && TestState(NS_VALID_POSITION) &&
        (pParent == nullptr || pParent->AreAncestorsVisible()))
    {
        const QString strName = GetInstanceName(nNameSource, strFolder);
        // Rows are grouped by name, so a proxy without one has nowhere to go.
        if (!strName.isEmpty())
        {
            // Slots 0 to 2 hold the position, 3 to 11 the nine frame values in storage order and
            // 12 the size scalar. The frame's middle value, i = 4, lands in slot 7.
            SWorldBuildingData::Instance instance{};
            instance[0] = m_vecStartPosition.x;
            instance[1] = m_vecStartPosition.y;
            instance[2] = m_vecStartPosition.z;
            for (int i = 0; i < 9; ++i)
                instance[std::size_t(3 + i)] = m_matStartFrame.m_afData[i];
            instance[12] = GetSizeScalar();
            data.m_mapInstances[strName.toStdString()].push_back(instance);
        }
    }
    // Stands outside the condition, so the base still does its part of the collecting for a culled
    // or hidden proxy.
    CNode::CollectWorldBuildingData(data, nNameSource, strFolder);
}
