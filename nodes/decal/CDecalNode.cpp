/*
 * Supplies a node that lays one mesh against its parent's surface. Two tables feed the property
 * records: kaDecalShared maps the base class's common settings to this class's indices, and
 * kaDecalRows adds the settings special to decals. OrientPlacement keeps the unturned start frame
 * in m_matSavedFrame and then turns m_matStartFrame to suit the mesh's flat axis. FinishMesh later
 * calls ProjectOntoSurface, which takes its ray direction from that saved frame, so placement has
 * to come before finishing.
 */
#include "nodes/decal/CDecalNode.h"

#include "assets/CAssets.h"
#include "assets/ObjMeshReader.h"
#include "assets/SMeshLod.h"
#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTextScanner.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/NodeToolbarGroups.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SPropertyTemplate.h"

#include <QString>

#include <iterator>
#include <memory>

namespace
{
// Being a namespace-scope object, this registers the class name and its factory during static
// initialization. The factory returns a raw pointer and keeps no hold on it.
const SNodeTypeRegistration s_decalNodeRegistration("CDecalNode", []() -> CNode* { return new CDecalNode; });

// The largest finite float. As a range bound it means no limit, and OrientPlacement also compares
// extents against it to spot a box still at its empty marks.
constexpr float kfDecalBig = 3.4028235e38f;
constexpr int knDecalPresetMax = 1;
constexpr int knDecalPresetSCurve = 12;

using DN = CDecalNode;
using SM = CSurfaceMeshNode;

// clang-format off
const SM::STemplateRow kaDecalRows[] = {
    {DN::R_DECAL_ORIENTATION, "Decal:Orientation", "Decal:Rotation", 'R', nullptr, 0, 0, -kfDecalBig, kfDecalBig, SM::RK_SPLINE, 0, 0, SM::RR_REPLACE, false},
    {DN::R_DECAL_OFFSET, "Decal:Offset", nullptr, 'R', nullptr, 0.1f, 0, -kfDecalBig, kfDecalBig, SM::RK_SPLINE, 0, 0, SM::RR_REPLACE, false},
    {DN::R_DECAL_HEIGHT_AMOUNT, "Decal:Height:Amount", nullptr, 'R', nullptr, 0, 0, 0, kfDecalBig, SM::RK_SPLINE, 0, 0, SM::RR_REPLACE, false},
    {DN::R_DECAL_HEIGHT_ZERO, "Decal:Height:Zero", nullptr, 'R', nullptr, 0, 0, 0, 1, SM::RK_SPLINE, 0, 0, SM::RR_REPLACE, false},
    {DN::R_DECAL_FAILURES, "Decal:Failures", "Decal:Failures:Style", 'I', "Keep|Discard", 0, 0, 0, 1, SM::RK_PLAIN, 0, -1, SM::RR_REPLACE, false},
    {DN::R_DECAL_FAILURES_STRETCH_LIMIT, "Decal:Failures:Stretch limit", nullptr, 'R', nullptr, 1, 0, 0, kfDecalBig, SM::RK_SPLINE, 0, 0, SM::RR_REPLACE, false},
};
// clang-format on

constexpr SM::SharedRecordMap kaDecalShared = {
    DN::R_MESH_USE_ACTUAL_SIZE,    DN::R_MESH_SCALE_ABSOLUTE,     DN::R_MESH_SCALE_PERCENT_OF_PARENT,
    DN::R_MESH_MESH_LOD_OFFSET,    DN::R_MESH_RESOLUTION,         DN::R_MESH_MATERIAL,
    DN::R_DYNAMIC_LOD_WEIGHT,      DN::R_DYNAMIC_LOD_MESH_INDEX,  DN::R_GROWTH_SPEED_SCALE,
    DN::R_GROWTH_TIMING_START_PCT, DN::R_GROWTH_TIMING_STYLE,     DN::R_GROWTH_TIMING_OFFSET,
    DN::R_GROWTH_TRANSITIONS_SIZE, DN::R_GROWTH_TRANSITIONS_HEIGHT, DN::R_COLLISION_STYLE,
    DN::R_COLLISION_WEIGHT,        DN::R_COLLISION_PIVOT_THRESHOLD, DN::R_COLLISION_SPHERE_THRESHOLD,
    DN::R_SHADE_PRUNING_STYLE,     DN::R_SHADE_PRUNING_THRESHOLD, DN::R_SEASON_START_OFFSET,
    DN::R_SEASON_TIME_SCALE,       DN::R_SEASON_DROP_TIME,
};

// The order the property bar lists the records in.
const int kanDecalOrder[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  13, 12, 9,  26, 27, 28,
                             14, 18, 19, 16, 15, 17, 10, 11, 20, 21, 22, 23, 24, 25};

// A record added to the enum stops the build here until the order has grown as well.
static_assert(std::size(kanDecalOrder) == CDecalNode::RECORD_COUNT, "every record listed once");
} // namespace

// ---- Class template ----

std::vector<QString> CDecalNode::ClassSeedNames()
{
    return SharedSeedNames();
}

void CDecalNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    // Of the 29 records, 23 are shared ones placed by kaDecalShared and six come from kaDecalRows.
    // Between them the two tables must cover the whole enum without overlapping.
    FillTypeRecords(aRecords, kaDecalShared, std::begin(kaDecalRows), std::end(kaDecalRows));
}

std::vector<int> CDecalNode::ClassPropertyOrder()
{
    return std::vector<int>(std::begin(kanDecalOrder), std::end(kanDecalOrder));
}

const CSurfaceMeshNode::SharedRecordMap& CDecalNode::SharedRecords() const
{
    return kaDecalShared;
}

// ---- Construction ----

CDecalNode::CDecalNode()
{
    // The parameter array is a member of this class, so the base can only be pointed at it here,
    // once it exists.
    BindParameters(m_aParameters.data(), m_aParameters.size());
    m_nBatchKind = 9;
}

CDecalNode::~CDecalNode() = default;

// ---- Property bar ----

void CDecalNode::BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                                    const std::vector<ZelProperty*>* /*pGeneratorProperties*/)
{
    BuildNodeToolbarGroups(aGroups, NodeToolbarShowsGeneration(true),
                           {
                               {"Mesh", "Mesh:|Decal:"},
                               {"Decal", "Decal:"},
                               {"Material", "Material:"},
                               {"Animation", "Growth:"},
                               {"LOD", "Dynamic LOD:"},
                               {"Post", "Post:"},
                           });
}

bool CDecalNode::IsPropertyEnabled(const ZelProperty* pProperty) const
{
    // A null property counts as enabled. The name is compared in full, so keys that merely begin
    // the same way are unaffected.
    return pProperty == nullptr || pProperty->GetName() != QStringLiteral("Common:Position");
}

float CDecalNode::GetSurfaceArea() const
{
    // Counts the decal as a disc whose diameter is the scale: a scale of 2 gives a radius of 1 and
    // an area of about 3.14. The mesh's real outline plays no part.
    const float fHalf = m_fScale * 0.5f;
    return 3.1415927f * fHalf * fHalf;
}

// ---- Growth wizard ----

void CDecalNode::ApplyGrowthWizard(PropertyList& aGeneratorProperties, bool bReveal, int /*nLevel*/)
{
    // Marks a row whose value and variance stay as they are. The exact comparisons below work
    // because the rows copy this very constant.
    constexpr float kfKeep = -1.0e30f;
    struct SGrowthRow
    {
        int m_nRecord;
        float m_fValue;
        float m_fVariance;
        bool m_bSCurve;
    };
    const SGrowthRow aRows[] = {
        {R_GROWTH_SPEED_SCALE, 0.25f, 0.05f, true},
        {R_GROWTH_TIMING_START_PCT, 0.1f, 0.05f, false},
        {R_GROWTH_TIMING_OFFSET, 10.0f, 10.0f, false},
        {R_GROWTH_TRANSITIONS_SIZE, kfKeep, kfKeep, true},
        {R_GROWTH_TRANSITIONS_HEIGHT, kfKeep, kfKeep, true},
    };
    for (const SGrowthRow& row : aRows)
    {
        // A list too short for the record, or an entry that is null or no spline property, skips
        // that row and leaves the others to be applied.
        if (std::size_t(row.m_nRecord) >= aGeneratorProperties.size())
            continue;
        auto* pProperty = dynamic_cast<CSplineProperty*>(aGeneratorProperties[std::size_t(row.m_nRecord)]);
        if (pProperty == nullptr)
            continue;
        // Clearing first drops whatever parent curves were set before; asking for one afterwards
        // gives front() an element to refer to.
        pProperty->GetParentCurves().clear();
        pProperty->EnsureParentCurve();
        pProperty->GetParentCurves().front().SetPreset(knDecalPresetMax);
        if (row.m_fValue != kfKeep)
            pProperty->SetValue(row.m_fValue);
        if (row.m_fVariance != kfKeep)
            pProperty->SetVariance(row.m_fVariance);
        if (row.m_bSCurve)
        {
            pProperty->EnsureProfileCurve();
            if (ZelBezierSpline* pProfile = pProperty->GetProfileCurve())
                pProfile->SetPreset(knDecalPresetSCurve);
        }
        // Comes last in the row, so the change is announced with the value, variance and curves
        // already in place.
        pProperty->ValueChanged();
    }
    if (std::size_t(R_GROWTH_TIMING_STYLE) < aGeneratorProperties.size() &&
        aGeneratorProperties[R_GROWTH_TIMING_STYLE] != nullptr)
        aGeneratorProperties[R_GROWTH_TIMING_STYLE]->SetInt(bReveal ? knTimingInPlace : knTimingParent);
}

// ---- Placement ----

bool CDecalNode::OrientPlacement()
{
    // Must be taken before the turns below. ProjectOntoSurface reads the surface's outward axis
    // from row 1 of this copy, and tipping the mesh would change that row.
    m_matSavedFrame = m_matStartFrame;
    const SMeshInfo* pMesh = FindMeshAsset(m_nMeshId);
    if (pMesh == nullptr)
        pMesh = FallbackMesh();
    if (pMesh == nullptr)
        return false;
    const int nMeshLod = PickMeshLod(pMesh, SharedCurve(0.0f, SR_LOD_MESH_INDEX));
    // A knocked-out mesh has no level to orient by, and is not placed.
    if (nMeshLod < 0 || std::size_t(nMeshLod) >= pMesh->m_vLods.size())
        return false;
    const std::array<float, 6>& e = pMesh->m_vLods[std::size_t(nMeshLod)].Extents;
    bool bValid = true;
    for (int k = 0; k < 3; ++k)
    {
        // Extents hold three minima followed by three maxima. An axis still at its empty marks, or
        // with its maximum below its minimum, makes the whole box unusable.
        if (e[std::size_t(k)] == kfDecalBig || e[std::size_t(k + 3)] == -kfDecalBig ||
            e[std::size_t(k + 3)] < e[std::size_t(k)])
            bValid = false;
    }
    // The property counts full turns, so 0.25 becomes 90 degrees.
    const float A = ParamFloat(R_DECAL_ORIENTATION) * 360.0f;
    const float fX = e[3] - e[0];
    const float fY = e[4] - e[1];
    const float fZ = e[5] - e[2];
    // An unusable box is handled like a mesh without depth in Z, such as one reaching from 0, 0, 0
    // to 1, 1, 0. Validity is tested first because the sizes of such a box mean nothing.
    if (!bValid || fZ == 0.0f)
    {
        // Lying in the XY plane: tipped onto the surface first.
        m_matStartFrame.RotateX(-90.0f);
        m_matStartFrame.RotateZ(A);
    }
    else if (fY == 0.0f || fX != 0.0f)
    {
        // Taken by a mesh flat in Y, say 2 by 0 by 2, and by one with size on all three axes.
        // Neither needs tipping, only the turn about Y.
        m_matStartFrame.RotateY(A);
    }
    else
    {
        // Only X is flat here, so the mesh stands in the YZ plane. It is tipped about Z first, and
        // the turn then goes about X, the axis it is thin along.
        m_matStartFrame.RotateZ(90.0f);
        m_matStartFrame.RotateX(A);
    }
    return true;
}

const SMeshInfo* CDecalNode::FallbackMesh() const
{
    ZelSysApp* pApp = ZelSysApp::Get();
    CTreeModel* pModel = GetGenerator() != nullptr ? GetGenerator()->GetModel() : nullptr;
    // The mesh is kept in the model's cache, so a node without a generator or model has no
    // fallback and OrientPlacement refuses it.
    if (pApp == nullptr || pModel == nullptr)
        return nullptr;
    return pModel->GetMeshFileCache().Find(pApp->GetAppDirectory() + QStringLiteral("/../app_data/grid.obj"),
                                           &CDecalNode::ReadGridMesh);
}

std::unique_ptr<SMeshInfo> CDecalNode::ReadGridMesh(const QString& strPath)
{
    ZelTextScanner scanner;
    scanner.SetNumbersAsReal(true);
    scanner.SetSpaceSeparates(true);
    scanner.SetQuotedStrings(true);
    if (!scanner.Open(strPath.toLocal8Bit().constData()))
        return nullptr;
    auto pGrid = std::make_unique<SMeshInfo>();
    // Three levels are made but only the first is filled; the other two stay as constructed.
    pGrid->m_vLods.resize(3);
    ReadObjMesh(scanner, pGrid->m_vLods[0]);
    scanner.Close();
    // OrientPlacement chooses its turn by the extents, so they are measured from the vertices just
    // read.
    SBox box;
    for (const SMeshLodVertex& vertex : pGrid->m_vLods[0].Vertices)
        box.AddPoint(vertex.Position);
    if (box.IsValid())
        pGrid->m_vLods[0].Extents = {box.m_vecMin.x, box.m_vecMin.y, box.m_vecMin.z,
                                     box.m_vecMax.x, box.m_vecMax.y, box.m_vecMax.z};
    // A file that opens but yields no vertices is treated like one that cannot be opened.
    if (pGrid->m_vLods[0].Vertices.empty())
        return nullptr;
    return pGrid;
}

bool CDecalNode::FinishMesh(SLodGeometry& record, const SMeshInfo& /*mesh*/, int /*nMeshLod*/, float fScale,
                            const SVector3& /*vecPivot*/)
{
    // The projection writes into the mesh as it goes, so a failed one is already partly moved.
    // Under "Keep" that result is accepted and the node stays.
    const bool bFailed = ProjectOntoSurface(record.m_mesh, fScale);
    if (bFailed && ParamInt(R_DECAL_FAILURES) == knFailuresDiscard)
    {
        // Discarding takes both steps: the node loses its valid position and the half-projected
        // geometry is emptied.
        SetState(NS_VALID_POSITION, false);
        EmptyMeshes(record);
        return false;
    }
    return true;
}
