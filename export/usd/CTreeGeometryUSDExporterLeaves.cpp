/*
 * Writes the leaf meshes and branch spines of a USD export. WriteLeafPrototypes makes one mesh per
 * combination of material, mesh asset and level of detail and numbers them; WriteLeafReferences
 * then gives a node a point instancer that places those meshes by number, so the prototypes have
 * to be written first. Prototypes stay in their mesh's own space, and scale, rotation and the
 * export transform are applied through the instancer. WriteSpine makes a curve prim on a node's
 * first visit and afterwards only adds its points for the current time.
 */
#include "export/usd/CTreeGeometryUSDExporter.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "export/usd/CUsdaStage.h"
#include "export/usd/UsdPrimNames.h"
#include "geometry/CTreeGeometry.h"
#include "model/CTreeModel.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kafSpineFrame[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1};

// The nearest half-precision value, as a reader of "quath" stores it.
float RoundToHalf(float fValue)
{
    // The conversion rounds to nearest: 0.70710678 becomes 1448 / 2048 = 0.70703125.
    return float(static_cast<_Float16>(fValue));
}

// Unit quaternion (real, i, j, k) of a rotation whose rows are the images of the axes.
void RotationQuaternion(const double m[3][3], double adOut[4])
{
    // For a rotation the trace is 4w² - 1. The branches solve for a component that is not small,
    // and s is four times that component, so the divisions by s stay accurate.
    const double dTrace = m[0][0] + m[1][1] + m[2][2];
    double w, x, y, z;
    if (dTrace > 0.0)
    {
        // A positive trace means w is above one half and s above 2. A quarter turn about z has the
        // rows (0,1,0), (-1,0,0), (0,0,1): the trace is 1, s is 2.828, and w and z both come out
        // as 0.7071.
        const double s = std::sqrt(dTrace + 1.0) * 2.0;
        w = 0.25 * s;
        x = (m[1][2] - m[2][1]) / s;
        y = (m[2][0] - m[0][2]) / s;
        z = (m[0][1] - m[1][0]) / s;
    }
    else if (m[0][0] > m[1][1] && m[0][0] > m[2][2])
    {
        // Here x is the largest of the three imaginary parts. A half turn about x has the diagonal
        // 1, -1, -1, so s is 4, x is 1 and w is 0; dividing by w, as the first branch does, would
        // fail.
        const double s = std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2.0;
        w = (m[1][2] - m[2][1]) / s;
        x = 0.25 * s;
        y = (m[1][0] + m[0][1]) / s;
        z = (m[2][0] + m[0][2]) / s;
    }
    else if (m[1][1] > m[2][2])
    {
        const double s = std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2.0;
        w = (m[2][0] - m[0][2]) / s;
        x = (m[1][0] + m[0][1]) / s;
        y = 0.25 * s;
        z = (m[2][1] + m[1][2]) / s;
    }
    else
    {
        // Reached when z is largest and also on ties, since the comparisons above are strict: a
        // half turn about the axis midway between y and z has the diagonal -1, 0, 0 and gives y =
        // z = 0.7071.
        const double s = std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2.0;
        w = (m[0][1] - m[1][0]) / s;
        x = (m[2][0] + m[0][2]) / s;
        y = (m[2][1] + m[1][2]) / s;
        z = 0.25 * s;
    }
    // Rounding, or a matrix that is not a pure rotation, leaves the length off 1, so the result is
    // normalised. A length that cannot be divided by gives the scale 0, and the real part then
    // becomes 1.
    const double dLength = std::sqrt(w * w + x * x + y * y + z * z);
    const double dScale = dLength > 0.0 && std::isfinite(dLength) ? 1.0 / dLength : 0.0;
    adOut[0] = dScale > 0.0 ? std::clamp(w * dScale, -1.0, 1.0) : 1.0;
    adOut[1] = x * dScale;
    adOut[2] = y * dScale;
    adOut[3] = z * dScale;
}
} // namespace

// Goes through all batches but makes a mesh only for the first one of each key: three leaf batches
// of which two share material, mesh and level give two prototypes.
void CTreeGeometryUSDExporter::WriteLeafPrototypes(const std::string& strRootPath)
{
    const std::string strContainer = PrimPath(strRootPath + "/LeafMeshes");
    // Returning here leaves no prototypes; WriteLeafReferences then writes instancers without
    // targets or prototype indices.
    if (strContainer.empty() || m_pGeometry->m_pTreeModel == nullptr || m_pGeometry->m_pTreeModel->GetAssets() == nullptr)
        return;
    m_pStage->DefinePrim(strContainer);
    CAssets& assets = *m_pGeometry->m_pTreeModel->GetAssets();
    const bool bColors = m_pGeometry->m_pTreeModel->IsComputingVertexColors();
    m_mapPrototypes.clear();
    for (const SGeometryBatch& b : m_pGeometry->m_aBatches)
    {
        if (b.m_nMeshAssetId <= 0
            || (b.m_eGeometryType != SGeometryBatch::Leaves && b.m_eGeometryType != SGeometryBatch::CameraFacingLeaves))
            continue;
        const SUsdLeafKey key{b.m_nMaterialId, b.m_nMeshAssetId, b.m_nMeshLod};
        // A key is entered only once its prim exists, so a batch skipped below does not stop a
        // later one with the same key from trying again.
        if (m_mapPrototypes.count(key) != 0)
            continue;
        const SMeshInfo* pMesh = assets.GetMesh(b.m_nMeshAssetId);
        // The cast turns a negative level into a huge number, so this one comparison refuses
        // levels below zero as well as those past the end.
        if (pMesh == nullptr || std::size_t(b.m_nMeshLod) >= pMesh->m_vLods.size())
            continue;
        const CAssets::SMeshLod& lod = pMesh->m_vLods[std::size_t(b.m_nMeshLod)];
        const CAssets::SMaterial& material = m_pGeometry->m_mapMaterials[b.m_nMaterialId];
        // The level is part of the name, so the levels of one mesh do not collide: material "Leaf"
        // and mesh "Oak" at level 1 give "Leaf_Oak_lod1" if the names need no repair.
        const std::string strPath = PrimPath(strContainer + "/" + material.Name + "_"
                                             + UsdPrimNames::SanitizePrimName(pMesh->Name) + "_lod"
                                             + std::to_string(b.m_nMeshLod));
        if (strPath.empty())
            continue;
        CUsdaPrim& prototype = *m_pStage->DefinePrim(strPath, "Mesh");
        prototype.SetInstanceable(true);
        prototype.SetHidden(true);
        m_mapPrototypes[key] = strPath;

        // The atlas or unwrap place of the batch that makes the prototype, as the other exports
        // place their leaf meshes.
        const SUnwrapChart* pChart = m_pGeometry->FindBatchChart(b);

        const int nVertices = int(lod.Vertices.size());
        std::vector<float> afPoints(std::size_t(nVertices) * 3);
        std::vector<float> afNormals(afPoints.size());
        std::vector<float> afColors(afPoints.size());
        std::vector<float> afSt(std::size_t(nVertices) * 2);
#pragma omp parallel for schedule(static) if (nVertices >= 4096)
        // Pass i writes only the elements 3i to 3i + 2 and 2i to 2i + 1, so the threads never
        // write to the same place.
        for (int i = 0; i < nVertices; ++i)
        {
            const SMeshLodVertex& v = lod.Vertices[std::size_t(i)];
            const std::size_t k = std::size_t(i);
            // Copied without pivot, scale or export transform; the instancer supplies these for
            // each leaf, and applying them here would count them twice.
            afPoints[k * 3] = v.Position.x;
            afPoints[k * 3 + 1] = v.Position.y;
            afPoints[k * 3 + 2] = v.Position.z;
            afNormals[k * 3] = v.Normal.x;
            afNormals[k * 3 + 1] = v.Normal.y;
            afNormals[k * 3 + 2] = v.Normal.z;
            afColors[k * 3] = v.Color.x;
            afColors[k * 3 + 1] = v.Color.y;
            afColors[k * 3 + 2] = v.Color.z;
            // Local copies, so that the placement can change them without touching the shared mesh
            // asset. The second coordinate is called w because v is the vertex.
            float u = v.TexCoord[0];
            float w = v.TexCoord[1];
            CTreeGeometry::PlaceBatchTexCoord(pChart, b, u, w);
            afSt[k * 2] = u;
            afSt[k * 2 + 1] = w;
        }
        // The reference is used again further down, after more attributes have been created, so
        // the prim has to keep its attributes at fixed addresses.
        SUsdaAttribute& st = prototype.CreateAttribute("primvars:st", "texCoord2f[]");
        st.m_strInterpolation = "vertex";
        if (bColors)
            prototype.CreateAttribute("primvars:color", "color3f[]").m_strInterpolation = "vertex";
        prototype.CreateAttribute("points", "point3f[]").Set(SUsdaValue::MakeFloatArray(std::move(afPoints), 3));
        SUsdaAttribute& normals = prototype.CreateAttribute("normals", "normal3f[]");
        normals.m_strInterpolation = "vertex";
        normals.Set(SUsdaValue::MakeFloatArray(std::move(afNormals), 3));
        st.Set(SUsdaValue::MakeFloatArray(std::move(afSt), 2));
        if (bColors)
            prototype.GetAttribute("primvars:color")->Set(SUsdaValue::MakeFloatArray(std::move(afColors), 3));

        // Only whole triangles whose corners exist.
        const std::size_t uTriangles = lod.Indices.size() / 3;
        std::vector<std::int32_t> anIndices;
        anIndices.reserve(uTriangles * 3);
        for (std::size_t t = 0; t < uTriangles; ++t)
        {
            const std::int32_t* pCorner = &lod.Indices[t * 3];
            // One bad corner drops the whole triangle, because removing a single index would shift
            // the corners of all faces after it. With 4 vertices (0, 1, 4) goes and (0, 1, 3)
            // stays.
            if (std::all_of(pCorner, pCorner + 3, [&](std::int32_t n) { return n >= 0 && n < nVertices; }))
                anIndices.insert(anIndices.end(), pCorner, pCorner + 3);
        }
        // Counted before the indices are moved away in the next statement. One count of 3 for each
        // kept triangle makes the counts add up to the number of indices.
        const std::size_t uKept = anIndices.size() / 3;
        prototype.CreateAttribute("faceVertexIndices", "int[]").Set(SUsdaValue::MakeIntArray(std::move(anIndices)));
        prototype.CreateAttribute("faceVertexCounts", "int[]").Set(SUsdaValue::MakeIntArray(std::vector<std::int32_t>(uKept, 3)));

        const std::string strSubset = PrimPath(strPath + "/" + material.Name + "SG");
        CUsdaPrim* pSubset = strSubset.empty() ? nullptr : m_pStage->DefinePrim(strSubset, "GeomSubset");
        if (pSubset != nullptr)
        {
            // The subset lists all kept faces, 0 to uKept - 1, since a prototype has a single
            // material.
            std::vector<std::int32_t> anFaces(uKept);
            for (std::size_t t = 0; t < uKept; ++t)
                anFaces[t] = std::int32_t(t);
            pSubset->CreateAttribute("familyName", "token", true).Set(SUsdaValue::MakeToken("materialBind"));
            pSubset->CreateAttribute("indices", "int[]").Set(SUsdaValue::MakeIntArray(std::move(anFaces)));
            // The path is found only if the material was written before the prototypes; otherwise
            // the subset stays without a binding.
            const auto it = m_mapMaterials.find(b.m_nMaterialId);
            if (it != m_mapMaterials.end())
                pSubset->BindMaterial(it->second);
        }
    }
    // Numbered after the loop because a new key can land between older ones in the map and shift
    // their places. WriteLeafReferences adds its targets in the same map order, so number i means
    // the i-th target.
    int nIndex = 0;
    for (const auto& [key, strPath] : m_mapPrototypes)
        m_mapPrototypeIndices[key] = nIndex++;
}

void CTreeGeometryUSDExporter::WriteSpine(SGeometryNode& node, const std::string& strPath, SUsdNodeRecord& record,
                                          STime geometryTime)
{
    const SExportOptions& o = m_pGeometry->m_sOptions;
    const int nPoints = int(node.m_aSpinePoints.size());
    // The first visit makes the prim and what does not change over time: widths, vertex count and
    // hierarchy data. Later visits with the same record only add points. If no path can be made
    // the record stays empty and the next visit tries again.
    if (record.m_pSpine == nullptr)
    {
        const std::string strSpine = PrimPath(strPath + "/Spine");
        record.m_pSpine = strSpine.empty() ? nullptr : m_pStage->DefinePrim(strSpine, "BasisCurves");
        if (record.m_pSpine == nullptr)
            return;
        CUsdaPrim& curves = *record.m_pSpine;
        curves.CreateAttribute("type", "token", true).Set(SUsdaValue::MakeToken("linear"));
        curves.CreateAttribute("basis", "token", true).Set(SUsdaValue::MakeToken("bspline"));
        std::vector<float> afWidths(static_cast<std::size_t>(nPoints));
        // The widths need the export scale here because the transform applied to the points below
        // does not reach them.
        for (int i = 0; i < nPoints; ++i)
            afWidths[std::size_t(i)] = node.m_aSpinePoints[std::size_t(i)].m_fWidth * o.m_fScale;
        curves.CreateAttribute("widths", "float[]").Set(SUsdaValue::MakeFloatArray(std::move(afWidths), 1));
        curves.CreateAttribute("curveVertexCounts", "int[]").Set(SUsdaValue::MakeIntArray({nPoints}));
        if (m_bHierarchy)
        {
            // The entry has to be looked up before the names are fetched: the lookup may add a
            // name, and the index written below must exist in the list.
            const SExportHierarchyEntry entry =
                m_hierarchy.FindOrAdd(CExportHierarchyTables::MakeNodeKey(node.m_pSourceNode));
            SUsdaAttribute& hierarchy = curves.CreateAttribute("primvars:hierarchy", "string[]");
            hierarchy.m_strInterpolation = "constant";
            hierarchy.Set(SUsdaValue::MakeStringArray(m_hierarchy.GetNames()));
            curves.CreateAttribute("primvars:hierarchy:indices", "int[]").Set(SUsdaValue::MakeIntArray({entry.m_nIndex}));
            SUsdaAttribute& level = curves.CreateAttribute("primvars:hierarchy_level", "int[]");
            level.m_strInterpolation = "constant";
            level.Set(SUsdaValue::MakeIntArray({entry.m_nLevel}));
        }
        SUsdaAttribute& points = curves.CreateAttribute("points", "point3f[]");
        // A spine first seen in frame 3 gets empty points at times 0, 1 and 2. USD holds the first
        // sample backwards in time, so without these the branch would show before it has grown.
        for (int k = 0; k < m_nFrame; ++k)
            points.SetAt(double(k), SUsdaValue::MakeFloatArray({}, 3));
    }
    int nCount = -1;
    m_pGeometry->EvaluateVertexAnimation(2, node, -1, nCount, kafSpineFrame, m_vSpinePositions, nullptr, nullptr);
    // Limited by both sizes, so surplus positions are ignored and a shorter result is not read
    // past its end.
    const int nEvaluated = int(std::min(m_vSpinePositions.size(), std::size_t(nPoints)));
    std::vector<float> afPoints(std::size_t(nEvaluated) * 3);
    const SMatrix3x3& M = m_pGeometry->m_matTransform;
#pragma omp parallel for schedule(static) if (nEvaluated >= 4096)
    for (int i = 0; i < nEvaluated; ++i)
    {
        SVector3 p = m_vSpinePositions[std::size_t(i)];
        // Without growth the points are made relative to the node's pivot before the transform;
        // with growth they stay as evaluated.
        if (!o.m_bAnimationGrowth)
            p = p - node.m_vecPivot;
        p = M.Transform(p);
        afPoints[std::size_t(i) * 3] = p.x;
        afPoints[std::size_t(i) * 3 + 1] = p.y;
        afPoints[std::size_t(i) * 3 + 2] = p.z;
    }
    // The attribute was made together with the prim, so the lookup finds it. Without a time the
    // points become the default value instead of a sample.
    SetAt(*record.m_pSpine->GetAttribute("points"), geometryTime, SUsdaValue::MakeFloatArray(std::move(afPoints), 3));
}

void CTreeGeometryUSDExporter::WriteLeafReferences(SGeometryNode& node, const std::string& strPath)
{
    const SExportOptions& o = m_pGeometry->m_sOptions;
    const SMatrix3x3& M = m_pGeometry->m_matTransform;
    // These four arrays run in parallel, one entry per leaf: three floats of position, three of
    // scale, four of orientation and one prototype number. A leaf must add to all of them or to
    // none.
    std::vector<float> afPositions;
    std::vector<float> afScales;
    std::vector<float> afOrientations;
    std::vector<std::int32_t> anProtoIndices;
    for (const auto& [uMaterial, apBatches] : node.m_mapLeafReferences)
        for (const SGeometryBatch* pBatch : apBatches)
        {
            const SGeometryBatch& b = *pBatch;
            // The pivot is taken off first because both points are in the tree's space, before the
            // export transform.
            const SVector3 p = M.Transform(b.m_vecPosition - node.m_vecPivot);
            afPositions.insert(afPositions.end(), {p.x, p.y, p.z});
            // An export scale of 0.5 and a leaf scale of 3 give 1.5 on all three axes.
            const float s = o.m_fScale * b.m_fScale;
            afScales.insert(afScales.end(), {s, s, s});

            // The angle is in degrees, and the factor is pi / 180: 90 becomes 1.5708.
            const float a = b.m_fRotationAngle * 0.017453292f;
            const float c = std::cos(a), n = std::sin(a), t = 1.0f - c;
            const float x = b.m_vecRotationAxis.x, y = b.m_vecRotationAxis.y, z = b.m_vecRotationAxis.z;
            // Rotation about a unit axis with the images of the axes as rows, the layout
            // RotationQuaternion expects. For 90 degrees about z the first row is (0, 1, 0), so x
            // turns to y; columns in place of rows would turn the leaf the other way.
            const float R[3][3] = {{t * x * x + c, t * x * y + n * z, t * x * z - n * y},
                                   {t * x * y - n * z, t * y * y + c, t * y * z + n * x},
                                   {t * x * z + n * y, t * y * z - n * x, t * z * z + c}};
            double Q[3][3];
            // With axis images as rows, R times M applies the leaf's rotation first and the export
            // transform after it. M multiplied from the left would reverse that order.
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k)
                    Q[r][k] = double(R[r][0] * M(0, k) + R[r][1] * M(1, k) + R[r][2] * M(2, k));
            // Filled with the real part first and appended in that order, which is how USD text
            // lists a quaternion.
            double adQuaternion[4];
            RotationQuaternion(Q, adQuaternion);
            for (double d : adQuaternion)
                afOrientations.push_back(RoundToHalf(float(d)));

            // A leaf whose prototype was not made still needs a number to keep the arrays in step,
            // and gets 0.
            const auto it = m_mapPrototypeIndices.find(SUsdLeafKey{b.m_nMaterialId, b.m_nMeshAssetId, b.m_nMeshLod});
            anProtoIndices.push_back(it != m_mapPrototypeIndices.end() ? it->second : 0);
        }
    // A node without leaf references gets no instancer, and no path is tried that could cause a
    // warning.
    if (afPositions.empty())
        return;
    const std::string strInstancer = PrimPath(strPath + "/LeafReferences");
    if (strInstancer.empty())
        return;
    // Has to be asked before DefinePrim, after which the prim exists in either case. The answer
    // keeps a later visit from adding the targets a second time.
    const bool bNew = m_pStage->GetPrim(strInstancer) == nullptr;
    CUsdaPrim& instancer = *m_pStage->DefinePrim(strInstancer, "PointInstancer");
    // Without prototypes the instancer names none: an empty target list is no statement a reader takes.
    if (bNew && !m_mapPrototypes.empty())
    {
        SUsdaRelationship& prototypes = instancer.CreateRelationship("prototypes");
        prototypes.m_bPrepend = true;
        // Must run in the order of the map, since the prototype numbers were given out in it.
        for (const auto& [key, strPrototype] : m_mapPrototypes)
            prototypes.AddTarget(strPrototype);
    }
    instancer.CreateAttribute("positions", "point3f[]").Set(SUsdaValue::MakeFloatArray(std::move(afPositions), 3));
    instancer.CreateAttribute("scales", "float3[]").Set(SUsdaValue::MakeFloatArray(std::move(afScales), 3));
    instancer.CreateAttribute("orientations", "quath[]").Set(SUsdaValue::MakeFloatArray(std::move(afOrientations), 4));
    // Left out together with the targets, because a number without a target list would point at
    // nothing.
    if (!m_mapPrototypes.empty())
        instancer.CreateAttribute("protoIndices", "int[]").Set(SUsdaValue::MakeIntArray(std::move(anProtoIndices)));
}
