/*
 * Turns table rows into property templates for mesh-carrying nodes, and feeds their geometry to
 * rendering, export, child placement and leaf collisions. Templates must be filled before
 * BindParameters, which copies their defaults into the parameters; the Shared readers then find a
 * value through the type's own record map. Geometry lives in one record per level of detail, level
 * 0 inside the node and the others in m_apLods. A collapsed record is passed over wherever
 * geometry is handed out for rendering, export or collisions.
 */
#include "nodes/CSurfaceMeshNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/IExportGeometrySink.h"
#include "nodes/LeafClusterRegistration.h"
#include "nodes/MeshAnchorPlacements.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/SNodeParameter.h"
#include "nodes/SPropertyTemplate.h"

#include <QStringList>

#include <algorithm>

namespace
{
// The largest finite float, used as an open end of a range: a scale may run from minus this value
// to this value, a weight from 0 up to it.
constexpr float kfSurfaceMeshBig = 3.4028235e38f;
// This preset goes to SetCurvePresets as the second argument; those below reach it as the first,
// through a row's profile column.
constexpr int knSurfaceMeshPresetMax = 1;
constexpr int knSurfaceMeshPresetLinearGrowth = 4;
constexpr int knSurfaceMeshPresetLinearDecay = 5;
constexpr int knSurfaceMeshPresetSCurve = 12;
constexpr int knSurfaceMeshPresetResolution = 22;
// Draw-flag bit: the vertex frames of the selected nodes' meshes.
constexpr std::uint32_t kuSurfaceMeshDrawEdges = 0x100;

using SM = CSurfaceMeshNode;

// clang-format off
const SM::STemplateRow kaSurfaceMeshSharedRows[] = {
    {SM::SR_USE_ACTUAL_SIZE, "Mesh:Use actual size", nullptr, 'B', nullptr, 1, 0, 0, 1, SM::RK_PLAIN, 0, -1, SM::RR_REPLACE, false},
    {SM::SR_SCALE_ABSOLUTE, "Mesh:Scale:Absolute", nullptr, 'R', nullptr, 1, 0, -kfSurfaceMeshBig, kfSurfaceMeshBig, SM::RK_SPLINE, 0, 0, SM::RR_REPLACE, false},
    {SM::SR_SCALE_PERCENT, "Mesh:Scale:+ % of parent", nullptr, 'R', nullptr, 0, 0, -kfSurfaceMeshBig, kfSurfaceMeshBig, SM::RK_SPLINE, 0, 0, SM::RR_REPLACE, false},
    {SM::SR_MESH_LOD_OFFSET, "Mesh:Mesh LOD offset", nullptr, 'I', nullptr, 0, 0, -2.4f, 2.4f, SM::RK_VALUE_PARENT, 0, -1, SM::RR_GEOMETRY, false},
    {SM::SR_RESOLUTION, "Mesh:Resolution", nullptr, 'R', nullptr, 1, 0, 0, 1, SM::RK_PROFILE, knSurfaceMeshPresetResolution, -1, SM::RR_REPLACE, false},
    {SM::SR_MATERIAL, "Mesh:Material", "Material:Material", 'I', nullptr, 0, 0, 0, 1, SM::RK_MATERIAL_ROWS, 0, 0, SM::RR_REPLACE, false},
    {SM::SR_LOD_WEIGHT, "Dynamic LOD:Weight", nullptr, 'R', nullptr, 1, 0, 0, kfSurfaceMeshBig, SM::RK_SPLINE, 0, 1, SM::RR_REPLACE, false},
    {SM::SR_LOD_MESH_INDEX, "Dynamic LOD:Mesh index", nullptr, 'R', nullptr, 1, 0, 0, 1, SM::RK_PROFILE, knSurfaceMeshPresetLinearDecay, -1, SM::RR_NONE, false},
    {SM::SR_GROWTH_SPEED, "Growth:Speed scale", nullptr, 'R', nullptr, 1, 0, 0, kfSurfaceMeshBig, SM::RK_SPLINE_PROFILE, knSurfaceMeshPresetLinearGrowth, 0, SM::RR_REPLACE_FULL, true},
    {SM::SR_GROWTH_START, "Growth:Timing:Start %", nullptr, 'R', nullptr, 1, 0, 0, 1, SM::RK_SPLINE, 0, 0, SM::RR_REPLACE_FULL, false},
    {SM::SR_GROWTH_STYLE, "Growth:Timing:Style", nullptr, 'I', "In place|Parent|Parent's start and end", 0, 0, 0, 2, SM::RK_PLAIN, 0, -1, SM::RR_REPLACE_FULL, false},
    {SM::SR_GROWTH_OFFSET, "Growth:Timing:Offset", nullptr, 'I', nullptr, 0, 0, 0, kfSurfaceMeshBig, SM::RK_SPLINE, 0, 0, SM::RR_REPLACE_FULL, false},
    {SM::SR_GROWTH_SIZE, "Growth:Transitions:Size", nullptr, 'R', nullptr, 1, 0, 0, 1, SM::RK_PROFILE, knSurfaceMeshPresetSCurve, -1, SM::RR_REPLACE_FULL, true},
    {SM::SR_GROWTH_HEIGHT, "Growth:Transitions:Height", nullptr, 'R', nullptr, 0, 0, -kfSurfaceMeshBig, kfSurfaceMeshBig, SM::RK_PROFILE, knSurfaceMeshPresetSCurve, -1, SM::RR_REPLACE_FULL, false},
    {SM::SR_COLLISION_STYLE, "Collision:Style", "Post:Collision:Style", 'I', "Everything|Ignore siblings|Knock out others only|Nothing", 3, 0, 0, 3, SM::RK_PLAIN, 0, -1, SM::RR_REPLACE, false},
    {SM::SR_COLLISION_WEIGHT, "Collision:Weight", "Post:Collision:Weight", 'R', nullptr, 1, 0, 0, kfSurfaceMeshBig, SM::RK_SPLINE, 0, 0, SM::RR_NONE, false},
    {SM::SR_COLLISION_PIVOT, "Collision:Pivot threshold", "Post:Collision:Pivot threshold", 'R', nullptr, 0.2f, 0, 0, 2, SM::RK_PLAIN, 0, -1, SM::RR_NONE, false},
    {SM::SR_COLLISION_SPHERE, "Collision:Sphere threshold", "Post:Collision:Sphere threshold", 'R', nullptr, 0.2f, 0, 0, 1, SM::RK_SPLINE, 0, 0, SM::RR_NONE, false},
    {SM::SR_SHADE_STYLE, "Shade Pruning:Style", "Post:Shade Pruning:Style", 'I', "None|Interior|Exterior", 0, 0, 0, 2, SM::RK_PLAIN, 0, -1, SM::RR_REPLACE, false},
    {SM::SR_SHADE_THRESHOLD, "Shade Pruning:Threshold", "Post:Shade Pruning:Threshold", 'R', nullptr, 0.2f, 0, 0, 1, SM::RK_SPLINE, 0, 0, SM::RR_NONE, false},
    {SM::SR_SEASON_START, "Season:Start offset", nullptr, 'R', nullptr, 0, 0.05f, -0.25f, 0.25f, SM::RK_SPLINE, 0, 0, SM::RR_REPLACE, false},
    {SM::SR_SEASON_SCALE, "Season:Time scale", nullptr, 'R', nullptr, 1, 0.05f, 0, 2, SM::RK_SPLINE, 0, 0, SM::RR_REPLACE, false},
    {SM::SR_SEASON_DROP, "Season:Drop time", nullptr, 'R', nullptr, 1, 0, 0, 1, SM::RK_SPLINE, 0, 0, SM::RR_GEOMETRY, false},
};
// clang-format on

static_assert(std::size(kaSurfaceMeshSharedRows) == SM::SR_COUNT, "one row per shared record");
} // namespace

// ---- Template ----

void CSurfaceMeshNode::FillTemplateRow(const STemplateRow& row, SPropertyTemplate& record)
{
    record.m_strKey = QString::fromLatin1(row.m_szKey);
    if (row.m_szEditorName != nullptr)
        record.m_strEditorName = QString::fromLatin1(row.m_szEditorName);
    record.SetTypedDefault(row.m_cType, row.m_fDefault, row.m_fVariance);
    record.m_fMinimum = row.m_fMinimum;
    record.m_fMaximum = row.m_fMaximum;
    // One string carries all the choices: "None|Interior|Exterior" splits into three names,
    // numbered from 0, so the row's maximum has to be 2. Adding a name means raising the maximum
    // with it.
    if (row.m_szItems != nullptr)
        record.m_astrEnumNames = QString::fromLatin1(row.m_szItems).split(QLatin1Char('|'));
    // The bits for flag byte A gather here, including those SetCurvePresets returns, and reach the
    // record only at the end.
    std::uint8_t uA = SPropertyTemplate::kA5ValueRow;
    switch (row.m_eKind)
    {
    case RK_PLAIN:
        // Just the boolean rows of this kind get the flag; plain integers and floats pass with the
        // value-row bit alone.
        if (row.m_cType == 'B')
            record.m_uFlagsD |= SPropertyTemplate::kD3PlainBoolean;
        break;
    case RK_VALUE_PARENT:
        uA |= record.SetCurvePresets(0, knSurfaceMeshPresetMax);
        break;
    case RK_SPLINE:
        uA |= record.SetCurvePresets(0, knSurfaceMeshPresetMax) | SPropertyTemplate::kA4VarianceButton;
        break;
    case RK_PROFILE:
        uA |= record.SetCurvePresets(row.m_nProfilePreset, 0);
        break;
    case RK_VALUE_PROFILE:
        uA |= record.SetCurvePresets(row.m_nProfilePreset, 0) | SPropertyTemplate::kA4VarianceButton;
        break;
    case RK_SPLINE_PROFILE:
        // The growth speed row is of this kind: its profile preset 4 goes in first and preset 1
        // second, and the variance button comes on top.
        uA |= record.SetCurvePresets(row.m_nProfilePreset, knSurfaceMeshPresetMax) |
              SPropertyTemplate::kA4VarianceButton;
        break;
    case RK_MATERIAL_ROWS:
        record.m_uFlagsB |= SPropertyTemplate::kB0MaterialList | SPropertyTemplate::kB1Multi;
        // Rows of (material, mesh choice, weight); the node's own mesh edit is its override.
        record.m_uFlagsE |= SPropertyTemplate::kE2MeshColumn;
        // The same id under which SetCustomValue, SetCustomFloat and GetCustomValue reach
        // m_nMeshOverride, so the numbers have to change together.
        record.m_nCustomId = 1;
        break;
    }
    // RR_REPLACE_FULL passes this test and the next one, so it sets both invalidation bits and the
    // full recompute. RR_GEOMETRY leaves the node bit out, and RR_NONE, as for the collision
    // weight, sets neither.
    if (row.m_eReaction == RR_REPLACE || row.m_eReaction == RR_REPLACE_FULL)
        uA |= SPropertyTemplate::kA6InvalidateNode | SPropertyTemplate::kA7InvalidateGeometry;
    else if (row.m_eReaction == RR_GEOMETRY)
        uA |= SPropertyTemplate::kA7InvalidateGeometry;
    if (row.m_eReaction == RR_REPLACE_FULL)
        record.m_uFlagsD |= SPropertyTemplate::kD7FullRecompute;
    if (row.m_bProfileClamp)
        record.m_uFlagsC |= SPropertyTemplate::kC6ProfileClamp;
    // Assigned, not merged: bits that byte A held before the call are gone, while bytes B to E are
    // only added to. A new bit for byte A must therefore be in uA by this point.
    record.m_uFlagsA = uA;
    record.m_nSeedSlot = row.m_nSeed;
}

void CSurfaceMeshNode::FillSharedRecords(std::vector<SPropertyTemplate>& aRecords, const SharedRecordMap& map)
{
    for (const STemplateRow& row : kaSurfaceMeshSharedRows)
    {
        // A negative entry means the type has no such record, and an entry past the end of the
        // list is skipped as well.
        const int nRecord = map[std::size_t(row.m_nRecord)];
        if (nRecord >= 0 && std::size_t(nRecord) < aRecords.size())
            FillTemplateRow(row, aRecords[std::size_t(nRecord)]);
    }
}

void CSurfaceMeshNode::FillTypeRecords(std::vector<SPropertyTemplate>& aRecords, const SharedRecordMap& map,
                                       const STemplateRow* pFirst, const STemplateRow* pEnd)
{
    // Type rows come second, so one that names a record already filled here has the last word on
    // key, default and range. Flag bits in bytes B to E, and an editor name or item list the type
    // row leaves null, stay from the shared row.
    FillSharedRecords(aRecords, map);
    for (const STemplateRow* pRow = pFirst; pRow != pEnd; ++pRow)
    {
        // Type rows hold the record number itself and do not go through the map. A negative number
        // becomes a huge unsigned one in the cast and fails the test.
        if (std::size_t(pRow->m_nRecord) < aRecords.size())
            FillTemplateRow(*pRow, aRecords[std::size_t(pRow->m_nRecord)]);
    }
}

std::vector<QString> CSurfaceMeshNode::SharedSeedNames()
{
    // The order counts: a row's seed column is a place in this list, so the LOD weight row with 1
    // uses the second name, rows with 0 the first, and -1 stands for no seed.
    return {QStringLiteral("Random Seeds:Geometry"), QStringLiteral("Random Seeds:LOD")};
}

// ---- Construction ----

CSurfaceMeshNode::CSurfaceMeshNode() = default;

// Resets each parameter, then gives it the default of the template at the same index; parameters
// beyond the last template stay as Reset left them. The node keeps the pointer and copies nothing,
// so the array has to outlive its use here.
void CSurfaceMeshNode::BindParameters(SNodeParameter* pParameters, std::size_t nCount)
{
    const std::vector<SPropertyTemplate>& aRecords = GetPropertyTemplates();
    for (std::size_t i = 0; i < nCount; ++i)
    {
        pParameters[i].Reset();
        if (i < aRecords.size())
            pParameters[i].m_base = aRecords[i].m_defaultValue;
    }
    m_pParameters = pParameters;
}

CSurfaceMeshNode::~CSurfaceMeshNode()
{
    m_apLods.clear();
    m_cLod0.m_strip.Clear();
    m_cLod0.m_mesh.Clear();
}

CTreeModel* CSurfaceMeshNode::SurfaceModel() const
{
    return m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
}

// A missing generator, model or asset store ends in null just as the id -3 does, so callers need a
// single test.
const SMeshInfo* CSurfaceMeshNode::FindMeshAsset(std::int32_t nMeshId) const
{
    if (nMeshId == -3)
        return nullptr;
    const CTreeModel* pModel = SurfaceModel();
    CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    return pAssets != nullptr ? pAssets->GetMesh(nMeshId) : nullptr;
}

float CSurfaceMeshNode::SharedFloat(ESharedRecord eRecord) const
{
    // The shared name is first turned into the type's own record number, so one call reads the
    // right parameter wherever a type has placed it. SharedInt and SharedCurve work the same way.
    return ParamFloat(SharedRecords()[eRecord]);
}

std::int32_t CSurfaceMeshNode::SharedInt(ESharedRecord eRecord) const
{
    return ParamInt(SharedRecords()[eRecord]);
}

float CSurfaceMeshNode::SharedCurve(float fX, ESharedRecord eRecord) const
{
    return ParamCurve(fX, SharedRecords()[eRecord]);
}

CNode* CSurfaceMeshNode::GetSurfaceHost() const
{
    return GetParentNode();
}

CNode* CSurfaceMeshNode::GetSurfaceNode() const
{
    CNode* pParent = GetParentNode();
    if (pParent == nullptr)
        return nullptr;
    // The parent may show a skin that another node owns, and then that owner is the surface.
    // GetSurfaceHost differs in that it stays with the parent.
    CNode* pOwner = pParent->GetSkinOwner();
    return pOwner != nullptr ? pOwner : pParent;
}

std::array<float, 3> CSurfaceMeshNode::HitWeights(float fU, float fV)
{
    // Weights for the triangle's corners in order, with a sum of 1: U 0.25 and V 0.5 give 0.25,
    // 0.25 and 0.5.
    return {1.0f - fU - fV, fU, fV};
}

// ---- Override slots ----

void CSurfaceMeshNode::SetCustomValue(int nId, std::int32_t nValue)
{
    // Id 0 is the row choice and id 1 the mesh override; other ids are ignored here and read back
    // as 0 from GetCustomValue.
    if (nId == 0)
        m_nRowChoice = nValue;
    else if (nId == 1)
        m_nMeshOverride = nValue;
}

void CSurfaceMeshNode::SetCustomFloat(int nId, float fValue)
{
    // The cast drops the fraction, so 2.9 is stored as 2. The row choice, id 0, cannot be set
    // through this method.
    if (nId == 1)
        m_nMeshOverride = std::int32_t(fValue);
}

std::int32_t CSurfaceMeshNode::GetCustomValue(int nId) const
{
    if (nId == 0)
        return m_nRowChoice;
    if (nId == 1)
        return m_nMeshOverride;
    return 0;
}

// ---- Display-object interface ----

void CSurfaceMeshNode::Update()
{
    // Suspension holds back the base update too, not just the property flags applied after it.
    if (TestState(NS_SUSPEND_UPDATE))
        return;
    CNode::Update();
    ApplyOwnPropertyFlags();
}

void CSurfaceMeshNode::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    CNode::ReadExtraXml(xml);
    // Comes after the read, because geometry built from the earlier values no longer fits.
    Invalidate();
}

bool CSurfaceMeshNode::IsCollisionDependent() const
{
    const std::int32_t nStyle = SharedInt(SR_COLLISION_STYLE);
    // True for the styles in which other geometry can knock this node out; "Knock out others only"
    // and "Nothing" give false.
    return nStyle == 0 || nStyle == knCollisionIgnoreSiblings;
}

// ---- Levels of detail ----

CSurfaceMeshNode::SLodGeometry* CSurfaceMeshNode::GetLodRecord(int nLod)
{
    if (nLod == 0)
        return &m_cLod0;
    // Level n sits at index n - 1, so a level equal to the size is still valid: with two entries,
    // level 2 is the last and level 3 gives null.
    if (nLod < 0 || std::size_t(nLod) > m_apLods.size())
        return nullptr;
    return m_apLods[std::size_t(nLod - 1)].get();
}

const CSurfaceMeshNode::SLodGeometry* CSurfaceMeshNode::GetLodRecord(int nLod) const
{
    // The lookup writes nothing, so casting const away to share it leaves the node untouched, and
    // the result is const again on return.
    return const_cast<CSurfaceMeshNode*>(this)->GetLodRecord(nLod);
}

void CSurfaceMeshNode::SetLodCount(int nCount)
{
    // The count includes level 0: 3 makes two further records, 1 or 0 none. Old records are
    // destroyed with their meshes, so pointers taken earlier to levels above 0 dangle after this
    // call. Level 0 keeps its mesh and loses only its collapsed mark.
    m_apLods.clear();
    for (int i = 1; i < nCount; ++i)
        m_apLods.push_back(std::make_unique<SLodGeometry>());
    m_cLod0.m_bCollapsed = false;
}

float CSurfaceMeshNode::GetLodWeight() const
{
    return SharedFloat(SR_LOD_WEIGHT);
}

void CSurfaceMeshNode::CollectLodParts(int nLod, std::vector<SSkinMesh*>& apParts)
{
    SLodGeometry* pRecord = GetLodRecord(nLod);
    if (pRecord == nullptr || pRecord->m_bCollapsed || IsRemoved() || TestState(NS_DELETED) || IsCulled())
        return;
    // The list is added to, not cleared, and gets pointers into this node's own records, so they
    // last no longer than the records do.
    if (pRecord->m_mesh.m_uiNumVertices > 0 && pRecord->m_mesh.m_uiNumIndices > 0)
        apParts.push_back(&pRecord->m_mesh);
}

// ---- Geometry parts ----

QString CSurfaceMeshNode::GetGeometryPartName(int nPart) const
{
    return nPart == 0 ? QStringLiteral("Main") : QStringLiteral("Error");
}

SSkinMesh* CSurfaceMeshNode::GetGeometryPartBuffer(int nPart, int nLod)
{
    SLodGeometry* pRecord = nPart == 0 ? GetLodRecord(nLod) : nullptr;
    return pRecord != nullptr ? &pRecord->m_mesh : nullptr;
}

void CSurfaceMeshNode::CollectRenderParts(std::vector<SSkinMesh*>& apParts)
{
    // Hiding is tested here and not in CollectLodParts, so a direct call to that method still
    // yields a hidden node's mesh.
    if (IsHidden() || (m_pGenerator != nullptr && m_pGenerator->IsHidden()))
        return;
    CollectLodParts(0, apParts);
}

// ---- Render batches, drawing, export ----

void CSurfaceMeshNode::SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce)
{
    // Forcing only repeats a submission; the state, bucket and hidden tests below still apply.
    if (TestState(NS_BATCHES_SUBMITTED) && !bForce)
        return;
    if (TestState(NS_DELETED) || IsRemoved() || TestState(NS_STRUCTURE_DIRTY) || TestState(NS_GEOMETRY_DIRTY) ||
        !TestState(NS_VISIBLE))
        return;
    // With 4 buckets, a node whose random bucket is 7 goes out only when nBucket is 3. The lower
    // limit of 1 keeps a count of 0 from dividing by zero.
    if (nBucket != m_nRandomBucket % std::max(nBucketCount, 1))
        return;
    if (IsHidden() || m_pGenerator == nullptr || m_pGenerator->IsHidden())
        return;
    SLodGeometry* pRecord = GetLodRecord(nRow);
    if (pRecord == nullptr || pRecord->m_bCollapsed)
        return;
    // The box is the node's own, whichever level is submitted, and is set on each mesh before that
    // mesh is handed over.
    SBox box;
    GetBoundingBox(box);
    pRecord->m_mesh.SetBounds(box);
    const std::uint32_t uMaterial = std::uint32_t(m_nMaterialId);
    m_pGenerator->AddRenderBatch(m_nMeshRenderKey, nKey, m_nBatchKind, nRow, nBucket, uMaterial, &pRecord->m_mesh, 0,
                                 0, 0);
    // Kind 9 sends the mesh alone; the others add the strip under a key of its own.
    if (m_nBatchKind != 9)
    {
        pRecord->m_strip.SetBounds(box);
        m_pGenerator->AddRenderBatch(m_nStripRenderKey, nKey, m_nBatchKind, nRow, nBucket, uMaterial,
                                     &pRecord->m_strip, 0, 0, 0);
    }
    // Set only after the batches are in, so a call that returned early can be tried again. The
    // flag covers all rows and buckets together: while it is set, a further row needs bForce.
    SetState(NS_BATCHES_SUBMITTED, true);
}

void CSurfaceMeshNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    // These states end the call for the children as well, whereas a hidden node only leaves out
    // its own lines and still passes the draw on.
    if (TestState(NS_DELETED) || IsRemoved() || IsCulled())
        return;
    const bool bHidden = IsHidden() || (m_pGenerator != nullptr && m_pGenerator->IsHidden());
    const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
    const CTreeModel* pModel = SurfaceModel();
    if (!bHidden && bSelected && pModel != nullptr && (pModel->GetDrawFlags() & kuSurfaceMeshDrawEdges) != 0)
    {
        if (const SLodGeometry* pRecord = GetLodRecord(nLevel))
            pRecord->m_mesh.DrawLines(false, nullptr, false, 1.0f);
    }
    if (bDrawChildren)
        CNode::Draw(bDrawChildren, nLevel, nMode, view);
}

void CSurfaceMeshNode::AddGeometryBatches(IExportGeometrySink& geometry)
{
    const SExportOptions& options = geometry.GetExportOptions();
    const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
    // A selected generator counts as a selection of each of its nodes, so choosing either one
    // exports the node.
    if ((options.m_bGroupingOnlySelected && !bSelected) || !IsActiveInHierarchy(false))
        return;
    SLodGeometry* pRecord = GetLodRecord(options.m_nCurrentLod);
    if (pRecord == nullptr || pRecord->m_bCollapsed || pRecord->m_mesh.m_uiNumVertices == 0)
        return;
    CNode* pParent = GetParentNode();
    const std::int32_t nBone =
        pParent != nullptr ? std::int32_t(pParent->GetChildBoneId(GetPositionAlong(), m_uiSeedId)) : 0;
    // Written into the node's own mesh, not a copy; without a parent the bone is 0.
    pRecord->m_mesh.SetVertexId(nBone);
    SGeometryBatch batch;
    batch.m_eGeometryType = SGeometryBatch::Branches;
    batch.m_pNode = this;
    batch.m_pGenerator = m_pGenerator;
    batch.m_nLod = options.m_nCurrentLod;
    batch.m_nMaterialId = m_nMaterialId;
    batch.m_nMeshAssetId = m_nMeshId;
    batch.m_nMeshLod = pRecord->m_nMeshLod;
    batch.m_pMesh = &pRecord->m_mesh;
    batch.m_fLightmapScale = 1.0f;
    // Fewer than 3 indices make no triangle. The test comes last, so the bone id has been written
    // even when no batch goes out.
    if (pRecord->m_mesh.m_uiNumIndices >= 3)
        geometry.AddBatch(batch);
}

// ---- Anchor sites for children ----

void CSurfaceMeshNode::GenerateOwnChildPlacements(PlacementList& aPlacements, CGenerator* pChildGenerator,
                                                  int nSeedOffset, float fFirst, float fLast, int nGroup)
{
    const SMeshInfo* pMesh = FindMeshAsset(m_nMeshId);
    if (pChildGenerator == nullptr || pMesh == nullptr || !TestState(NS_VALID_POSITION) ||
        m_cLod0.m_mesh.m_uiNumVertices == 0)
        return;
    // The sites come from the asset level that level 0 was built from, not from the built mesh. A
    // number outside the asset's levels yields no placements.
    const int nMeshLod = m_cLod0.m_nMeshLod;
    if (nMeshLod < 0 || std::size_t(nMeshLod) >= pMesh->m_vLods.size())
        return;
    const CAssets::SMeshLod& lod = pMesh->m_vLods[std::size_t(nMeshLod)];
    const std::vector<SMeshAnchorSite> aSites = MeshLevelAnchorSites(lod);
    AppendMeshAnchorPlacements(*this, aSites, aPlacements, pChildGenerator, nSeedOffset, fFirst, fLast, nGroup);
}

// ---- Collisions ----

void CSurfaceMeshNode::AddToLeafCluster(std::map<std::array<float, 3>, SLeafCluster>& clusters, bool bRestore)
{
    if (!IsShownForLeafClusters(*this))
        return;
    const CTreeModel* pModel = SurfaceModel();
    SSingleLeafCollision settings;
    settings.m_nStyle = ParamEnum(SharedRecords()[SR_COLLISION_STYLE]);
    settings.m_nShadeStyle = ParamEnum(SharedRecords()[SR_SHADE_STYLE]);
    // The threshold is read only when a pruning style is chosen; otherwise it keeps the default of
    // the settings struct.
    if (settings.m_nShadeStyle != 0)
        settings.m_fShadeThreshold = SharedFloat(SR_SHADE_THRESHOLD);
    settings.m_fWeight = SharedFloat(SR_COLLISION_WEIGHT);
    settings.m_fSphereThreshold = SharedFloat(SR_COLLISION_SPHERE);
    if (!TakesPartInLeafClusters(settings, pModel != nullptr && pModel->IsShadePruning()) || m_cLod0.m_bCollapsed)
        return;
    // Done only after the tests above, so a node that takes no part keeps its strip as it is. The
    // mesh goes into MakeSingleLeafMember together with bRestore.
    if (bRestore && m_cLod0.m_strip.m_uiNumVertices > 0)
        m_cLod0.m_strip.RestoreSavedPositions();
    SLeafClusterMember member;
    if (!MakeSingleLeafMember(*this, m_cLod0.m_mesh, settings, bRestore, member))
        return;
    FitLeafClusterBox(member);
    // The pivot threshold is a share of the member's size: 0.2 with a largest edge of 10 gives 2.
    // The box must be fitted first, since the edge is measured on it.
    member.m_fEdgeThreshold = SharedFloat(SR_COLLISION_PIVOT) * LargestBoxEdge(member);
    // The key comes from the parent, so nodes whose keys are equal gather in one cluster, which
    // the first of them creates.
    clusters[LeafClusterKey(GetParentNode())].AddMember(member, settings.m_nStyle, 0);
}

void CSurfaceMeshNode::RemoveCollisionMember(int /*nCount*/, int /*nIndex*/, bool /*bFlag*/)
{
    // The node enters a cluster as one member, so the arguments that would pick a part of it are
    // not needed.
    MarkCollided();
    ClearMeshVertexAttributes();
}

void CSurfaceMeshNode::ClearMeshVertexAttributes()
{
    // Only level 0 is cleared here; this method does not touch the records in m_apLods.
    m_cLod0.m_mesh.ClearVertexAttributes();
    m_cLod0.m_strip.ClearVertexAttributes();
    CNode::ClearMeshVertexAttributes();
}
