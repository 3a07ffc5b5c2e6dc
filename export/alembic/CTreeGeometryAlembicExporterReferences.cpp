/*
 * Writes a node's leaf references and its branch spine below the node's transform. References are
 * grouped by material and become either one point cloud per group or one transform per leaf, both
 * built from the same positions and linear parts. The spine is a single curve that gains one
 * sample per frame, with its object kept in the node's record. Both share the hierarchy tables for
 * their extra attributes. The point cloud can name its meshes only if the leaf mesh prototypes
 * were written before.
 */
#include "export/alembic/CTreeGeometryAlembicExporter.h"

#include "export/alembic/CAbcCompoundWriter.h"
#include "export/alembic/CAbcCurvesWriter.h"
#include "export/alembic/CAbcObjectWriter.h"
#include "export/alembic/CAbcPointsWriter.h"
#include "export/alembic/CAbcXformWriter.h"
#include "framework/ZelStringUtils.h"
#include "geometry/CTreeGeometry.h"
#include "nodes/SGeometryBatch.h"

#include <omp.h>

#include <cmath>

static_assert(sizeof(SMatrix3x3) == 9 * sizeof(float), "reference matrices are written straight from the array");

namespace
{
const float kafAlembicSpineFrame[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1};

// The rotation of a reference about its axis, rows as images of the axes.
SMatrix3x3 ReferenceRotation(const SGeometryBatch& batch)
{
    const float x = batch.m_vecRotationAxis.x;
    const float y = batch.m_vecRotationAxis.y;
    const float z = batch.m_vecRotationAxis.z;
    // The batch stores degrees, while sin and cos take radians. The formula below gives a pure
    // rotation only for an axis of unit length.
    const float fAngle = batch.m_fRotationAngle * 0.017453292f;
    const float s = std::sin(fAngle);
    const float c = std::cos(fAngle);
    const float t = 1.0f - c;
    SMatrix3x3 q;
    // For axis (0, 0, 1) and 90 degrees, c is 0 and both s and t are 1, so the rows are (0, 1, 0),
    // (-1, 0, 0) and (0, 0, 1): the x axis turns into the y axis.
    const float afRows[9] = {c + x * x * t,     x * y * t + z * s, x * z * t - y * s,
                             x * y * t - z * s, c + y * y * t,     y * z * t + x * s,
                             x * z * t + y * s, y * z * t - x * s, c + z * z * t};
    std::copy(afRows, afRows + 9, q.m_afData);
    return q;
}

// k·Q·M, row-vector convention.
SMatrix3x3 ReferenceLinearPart(const SGeometryBatch& batch, const SMatrix3x3& M)
{
    const SMatrix3x3 q = ReferenceRotation(batch);
    SMatrix3x3 l;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            float f = 0.0f;
            // With row vectors the left factor acts first, so the leaf is rotated about its own
            // axis and then taken into export coordinates. Swapping the factors would rotate about
            // an axis in the wrong space.
            for (int k = 0; k < 3; ++k)
                f += q(r, k) * M(k, c);
            l(r, c) = batch.m_fScale * f;
        }
    return l;
}
} // namespace

// Takes one key per item: a single key for scope con, one per point for var. Indices and levels
// are collected in key order, so value n of both parameters belongs to item n.
void CTreeGeometryAlembicExporter::WriteHierarchyParams(CAbcCompoundWriter& params,
                                                        const std::vector<std::uint64_t>& auKeys, const char* pScope,
                                                        std::uint32_t uTimeSampling)
{
    std::vector<std::uint32_t> auIndices;
    std::vector<std::uint16_t> auLevels;
    for (std::uint64_t uKey : auKeys)
    {
        const SExportHierarchyEntry& entry = m_hierarchy.FindOrAdd(uKey);
        auIndices.push_back(std::uint32_t(entry.m_nIndex));
        auLevels.push_back(static_cast<std::uint16_t>(std::max(entry.m_nLevel, 0)));
    }
    // Created after the loop, so that the names table already holds every entry the indices refer
    // to.
    CAbcGeomParamWriter(params, "hierarchy", EAbcPod::String, 1, "", pScope, true, uTimeSampling)
        .SetStringsIndexed(m_hierarchy.GetNames(), auIndices.data(), auIndices.size());
    CAbcGeomParamWriter(params, "hierarchy_level", EAbcPod::UInt16, 1, "", pScope, false, uTimeSampling)
        .Set(auLevels.data(), auLevels.size());
}

// Writes each material's references with a single sample. Positions, linear parts and keys are
// parallel arrays, where index i stands for the same leaf throughout.
void CTreeGeometryAlembicExporter::WriteLeafReferences(const SGeometryNode& node, CAbcObjectWriter& transform,
                                                       const std::string& strName, std::uint32_t uTimeSampling)
{
    CTreeGeometry& geometry = *m_pGeometry;
    const SExportOptions& o = geometry.m_sOptions;
    const SMatrix3x3& M = geometry.m_matTransform;
    const bool bExtra = o.m_bCacheExtraAttributes;
    for (const auto& [uMaterial, apBatches] : node.m_mapLeafReferences)
    {
        // Avoids an empty group and guarantees the one element that taking the address of the
        // first position needs.
        if (apBatches.empty())
            continue;
        const std::string strMaterial = geometry.m_mapMaterials[int(uMaterial)].Name;
        // Chosen once for both layouts. Transform "Branch" and material "Oak" give
        // "Branch_Oak_Group", with a suffix if that is taken.
        const std::string strGroup = FreeChildName(transform, strName + "_" + strMaterial + "_Group");
        std::vector<SVector3> aPositions;
        std::vector<SMatrix3x3> aLinear;
        std::vector<std::uint64_t> auKeys;
        for (const SGeometryBatch* pBatch : apBatches)
        {
            aPositions.push_back(M.Transform(pBatch->m_vecPosition - node.m_vecPivot));
            aLinear.push_back(ReferenceLinearPart(*pBatch, M));
            auKeys.push_back(CExportHierarchyTables::MakeBatchKey(*pBatch));
        }
        // The value 1 selects the point cloud; any other value gives one transform per leaf.
        if (o.m_eCacheAlembicLeafRefs == 1)
        {
            CAbcPointsWriter& points = CAbcPointsWriter::Create(transform, strGroup, 0);
            CAbcCompoundWriter& params = points.GetArbGeomParams();
            // Nine floats per point hold rotation, scale and export matrix together. The
            // translation is missing here because it is the point's own position.
            CAbcGeomParamWriter transformParam(params, "transform", EAbcPod::Float32, 9, "matrix", "var", false,
                                               uTimeSampling);
            // Ids are the positions in the batch list, from 0 to n - 1 within this group.
            std::vector<std::uint64_t> auIds(aPositions.size());
            for (std::size_t i = 0; i < auIds.size(); ++i)
                auIds[i] = i;
            points.SetSample(&aPositions.data()->x, auIds.data(), aPositions.size());
            transformParam.Set(aLinear.data(), aLinear.size());
            if (bExtra)
                WriteHierarchyParams(params, auKeys, "var", uTimeSampling);
            // Without prototypes there is no name an index could refer to, so the parameter is
            // left out.
            if (!m_aLeafMeshNames.empty())
            {
                std::vector<std::uint32_t> auMeshes;
                for (const SGeometryBatch* pBatch : apBatches)
                {
                    // The key must be built from the same three fields as in WriteLeafMeshes, or
                    // the lookup would miss.
                    const auto it = m_mapLeafMeshIndices.find(
                        SLeafMeshKey{pBatch->m_nMaterialId, pBatch->m_nMeshAssetId, pBatch->m_nMeshLod});
                    auMeshes.push_back(it != m_mapLeafMeshIndices.end() ? std::uint32_t(it->second) : 0u);
                }
                CAbcGeomParamWriter(params, "mesh", EAbcPod::String, 1, "", "var", true, uTimeSampling)
                    .SetStringsIndexed(m_aLeafMeshNames, auMeshes.data(), auMeshes.size());
            }
            continue;
        }
        CAbcXformWriter& group = CAbcXformWriter::Create(transform, strGroup, 0);
        for (std::size_t i = 0; i < aPositions.size(); ++i)
        {
            CAbcObjectWriter& groupObject = group.GetObject();
            CAbcXformWriter& instance = CAbcXformWriter::Create(
                groupObject,
                FreeChildName(groupObject, FormatString("%s_%s_Instance_%d", strName.c_str(), strMaterial.c_str(),
                                                        int(i))),
                0);
            // An instance is a single item, so it passes just its own key.
            if (bExtra)
                WriteHierarchyParams(instance.GetArbGeomParams(), {auKeys[i]}, "con", uTimeSampling);
            // The 4x4 matrix is stored row by row for row vectors: the linear part fills the first
            // three columns and the translation the last row. Element (1, 2) lands at index 6, and
            // the position at 12 to 14.
            double adMatrix[16] = {};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    adMatrix[r * 4 + c] = aLinear[i](r, c);
            adMatrix[12] = aPositions[i].x;
            adMatrix[13] = aPositions[i].y;
            adMatrix[14] = aPositions[i].z;
            adMatrix[15] = 1.0;
            instance.SetMatrix(adMatrix);
        }
    }
}

// Adds one sample of the spine, creating the curve object when the node first has spine points.
void CTreeGeometryAlembicExporter::WriteSpine(const SGeometryNode& node, SAlembicNodeObjects& objects,
                                              const std::string& strName, std::uint32_t uTimeSampling, int nFrame)
{
    CTreeGeometry& geometry = *m_pGeometry;
    const SExportOptions& o = geometry.m_sOptions;
    if (objects.m_pSpine == nullptr)
    {
        CAbcObjectWriter& transform = objects.m_pTransform->GetObject();
        objects.m_pSpine =
            &CAbcCurvesWriter::Create(transform, FreeChildName(transform, strName + "_Spine"), uTimeSampling);
        // Written once at creation, because the key comes from the source node and holds for the
        // whole curve.
        if (o.m_bCacheExtraAttributes)
            WriteHierarchyParams(objects.m_pSpine->GetArbGeomParams(),
                                 {CExportHierarchyTables::MakeNodeKey(node.m_pSourceNode)}, "con", uTimeSampling);
        // One point of width 0 for each earlier frame keeps the samples in step with the frames.
        const float afZero[3] = {};
        const std::int32_t nOne = 1;
        for (int i = 0; i < nFrame; ++i)
            objects.m_pSpine->SetSample({afZero, 1, &nOne, 1, afZero, 1});
    }
    int nStatus = -1;
    geometry.EvaluateVertexAnimation(2, node, -1, nStatus, kafAlembicSpineFrame, m_aSpinePositions, nullptr, nullptr);
    // Widths come from the node's spine points and positions from the evaluation, so the shorter
    // list decides: 10 positions and 8 spine points give 8.
    const int nPoints = int(std::min(m_aSpinePositions.size(), node.m_aSpinePoints.size()));
    m_aSpinePositions.resize(std::size_t(nPoints));
    std::vector<float> afWidths(m_aSpinePositions.size());
    const SMatrix3x3& M = geometry.m_matTransform;
    const bool bGrowth = o.m_bAnimationGrowth;
    const float fScale = o.m_fScale;
#pragma omp parallel for schedule(static) if (nPoints >= 4096)
    for (int i = 0; i < nPoints; ++i)
    {
        SVector3 p = m_aSpinePositions[i];
        // Follows the same pivot rule as the mesh, so that the spine stays inside its branch with
        // and without growth.
        if (!bGrowth)
            p -= node.m_vecPivot;
        m_aSpinePositions[i] = M.Transform(p);
        // A width has no direction, so it takes the export scale factor instead of the matrix.
        afWidths[i] = fScale * node.m_aSpinePoints[i].m_fWidth;
    }
    // All points form one curve, so the list of counts has a single entry.
    const std::int32_t nCount = nPoints;
    objects.m_pSpine->SetSample(
        {&m_aSpinePositions.data()->x, std::size_t(nPoints), &nCount, 1, afWidths.data(), afWidths.size()});
}
