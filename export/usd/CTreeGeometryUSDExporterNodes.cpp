/*
 * Turns the tree's node hierarchy into nested USD prims, one frame per pass. WriteNode visits a
 * node, defines its Mesh or Scope, writes materials at the root, then mesh data, spines and leaf
 * references, and recurses into the children. WriteMeshData splits the mesh into points, which may
 * change with wind or growth, and topology, which is repeated only for growth. Prims are
 * remembered by path in m_mapPrims, so later frames add time samples to the same mesh. When
 * PackedData returns a block, the packed writers replace WritePoints and WritePlainStreams, while
 * topology and subsets stay shared.
 */
#include "export/usd/CTreeGeometryUSDExporter.h"

#include "export/usd/CUsdaStage.h"
#include "export/usd/UsdPrimNames.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "model/CTreeModel.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kafSceneFrame[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1};

SVector3 ToExport(const SVector3& p, const SMatrix3x3& M)
{
    return M.Transform(p);
}

// Writes at slot i and does not grow the vector, so afOut must already hold 3 * (i + 1) floats; i
// = 2 fills elements 6 to 8. Fixed slots are what let the parallel loops call this without
// locking.
void AppendVector(std::vector<float>& afOut, std::size_t i, const SVector3& v)
{
    afOut[i * 3] = v.x;
    afOut[i * 3 + 1] = v.y;
    afOut[i * 3 + 2] = v.z;
}
} // namespace

// An empty time writes the attribute's single default value, and a set time adds a sample at that
// frame. Callers can thus share one path for still and animated exports.
void CTreeGeometryUSDExporter::SetAt(SUsdaAttribute& attribute, STime time, SUsdaValue value)
{
    if (time.has_value())
        attribute.SetAt(*time, std::move(value));
    else
        attribute.Set(std::move(value));
}

// Writes one node for the current frame and then its subtree. A false StartNode or a user cancel
// sets m_bCancelled, which stops the recursion at every level; an empty prim path drops just this
// node and its children.
void CTreeGeometryUSDExporter::WriteNode(SGeometryNode& node, const std::string& strParentPath)
{
    node.m_strName = UsdPrimNames::SanitizePrimName(node.m_strName);
    if (!StartNode(node))
    {
        m_bCancelled = true;
        return;
    }
    // Later frames are not cut short: every frame in the file is whole.
    if (m_nFrame == 0 && ZelSysApp::Get() != nullptr && ZelSysApp::Get()->IsExportCancelled())
    {
        m_bCancelled = true;
        return;
    }
    const std::string strPath = PrimPath(strParentPath + "/" + node.m_strName);
    if (strPath.empty())
        return;

    const SExportOptions& o = m_pGeometry->m_sOptions;
    // Three cases follow. Growth samples points and topology at each frame. Wind samples points
    // alone and writes topology once, untimed, at frame 0. A still export leaves both times empty,
    // so everything becomes a default value.
    STime geometryTime;
    STime topologyTime;
    bool bTopology = m_nFrame == 0;
    if (o.m_bAnimationGrowth)
    {
        geometryTime = topologyTime = double(m_nFrame);
        bTopology = true;
    }
    else if (o.m_bAnimationWind)
    {
        geometryTime = double(m_nFrame);
    }

    // The record outlives the frame, so a mesh defined at frame 0 is found here at frame 1 and
    // merely receives more samples.
    SUsdNodeRecord& record = m_mapPrims[strPath];
    const bool bMesh = o.m_bInclude3dGeometry && !node.m_aVertices.empty();
    if (record.m_pMesh == nullptr)
    {
        if (bMesh)
        {
            CUsdaPrim& mesh = *m_pStage->DefinePrim(strPath, "Mesh");
            // The pointer is kept while further prims are defined, so the stage must not move its
            // prims in memory.
            record.m_pMesh = &mesh;
            bool bTwoSided = false;
            // The flag belongs to the whole mesh, so one two-sided material among its faces is
            // enough to set it.
            for (const auto& [uMaterial, aFaces] : node.m_mapFaces)
                bTwoSided = bTwoSided || m_pGeometry->m_mapMaterials[int(uMaterial)].TwoSided;
            mesh.CreateAttribute("doubleSided", "bool", true).Set(SUsdaValue::MakeBool(bTwoSided));
            SUsdaAttribute& translate = mesh.CreateAttribute("xformOp:translate", "float3");
            mesh.CreateAttribute("xformOpOrder", "token[]", true).Set(SUsdaValue::MakeTokenArray({"xformOp:translate"}));
            // A prim that appears in a later growth frame is empty before it.
            for (int k = 0; k < m_nFrame; ++k)
            {
                translate.SetAt(double(k), SUsdaValue::MakeFloats({0.0f, 0.0f, 0.0f}, 3));
                mesh.CreateAttribute("points", "point3f[]").SetAt(double(k), SUsdaValue::MakeFloatArray({}, 3));
                mesh.CreateAttribute("faceVertexCounts", "int[]").SetAt(double(k), SUsdaValue::MakeIntArray({}));
                mesh.CreateAttribute("faceVertexIndices", "int[]").SetAt(double(k), SUsdaValue::MakeIntArray({}));
            }
        }
        else
        {
            m_pStage->DefinePrim(strPath, "Scope");
        }
    }

    // Materials come before any mesh data because WriteSubsets reads the cleaned material names
    // and the paths in m_mapMaterials.
    if (&node == &m_pGeometry->m_sRoot)
    {
        WriteMaterials(strPath);
        if (o.m_bIncludeLeafReferences)
            WriteLeafPrototypes(strPath);
    }
    if (bMesh && record.m_pMesh != nullptr)
        WriteMeshData(node, strPath, *record.m_pMesh, geometryTime, topologyTime, bTopology);
    if (!IsGameExporter() && o.m_bIncludeBranchSpines && !node.m_aSpinePoints.empty())
        WriteSpine(node, strPath, record, geometryTime);
    if (o.m_bIncludeLeafReferences)
        WriteLeafReferences(node, strPath);

    // Children are nested below this prim and so inherit its translation, which is why
    // WriteMeshData writes the pivot relative to the parent.
    for (SGeometryNode* pChild : node.m_aChildren)
    {
        if (m_bCancelled)
            return;
        WriteNode(*pChild, strPath);
    }
}

// Writes the node's offset, its points and, when bTopology is set, its faces and their data.
// Outside growth the pivot goes into the translate op and the point writers subtract it; the two
// must change together or the mesh shifts. In growth mode WritePoints leaves the pivot in the
// points, and no translate is written here.
void CTreeGeometryUSDExporter::WriteMeshData(SGeometryNode& node, const std::string& strPath, CUsdaPrim& mesh,
                                             STime geometryTime, STime topologyTime, bool bTopology)
{
    const SExportOptions& o = m_pGeometry->m_sOptions;
    const SMatrix3x3& M = m_pGeometry->m_matTransform;
    if (!o.m_bAnimationGrowth)
    {
        const SVector3 t = ToExport(node.m_vecPivotRelative, M);
        // In this branch topologyTime is empty, so the offset is a plain default value even in a
        // wind export.
        SetAt(mesh.CreateAttribute("xformOp:translate", "float3"), topologyTime, SUsdaValue::MakeFloats({t.x, t.y, t.z}, 3));
    }

    const SPackedData* pPacked = PackedData();
    if (pPacked != nullptr)
        WritePackedPoints(node, *pPacked, mesh);
    else
        WritePoints(node, mesh, geometryTime);
    // Later wind frames end here: their faces, normals and texture coordinates are those of frame
    // 0.
    if (!bTopology)
        return;
    WriteTopology(node, strPath, mesh, topologyTime, pPacked);
}

// Writes one position per welded point, in export axes, and optionally a velocity.
// m_aPositionIndices maps a point to a vertex that stands for it, so there can be fewer points
// than vertices.
void CTreeGeometryUSDExporter::WritePoints(SGeometryNode& node, CUsdaPrim& mesh, STime geometryTime)
{
    const SExportOptions& o = m_pGeometry->m_sOptions;
    const SMatrix3x3& M = m_pGeometry->m_matTransform;
    // Points, and velocities from the frame before.
    int nCount = -1;
    const bool bVelocity = o.m_bCacheVelocities;
    m_pGeometry->EvaluateVertexAnimation(1, node, -1, nCount, kafSceneFrame, m_vPositions, nullptr,
                                         bVelocity ? &m_vPreviousPositions : nullptr);
    // The smaller count guards both arrays, as the loop reads evaluated positions and position
    // indices with the same i.
    const int nPoints = int(std::min(m_vPositions.size(), node.m_aPositionIndices.size()));
    std::vector<float> afPoints(std::size_t(nPoints) * 3);
    std::vector<float> afVelocities(bVelocity ? afPoints.size() : 0);
    // If the evaluation gave too few previous positions, the velocities keep their initial zeros,
    // so the attribute still matches the points in length.
    const bool bPrevious = bVelocity && m_vPreviousPositions.size() >= std::size_t(nPoints);
    const float fFps = o.m_fAnimationFps;
#pragma omp parallel for schedule(static) if (nPoints >= 4096)
    // An iteration writes only its own slots, so the order does not matter; below 4096 points the
    // loop stays on one thread.
    for (int i = 0; i < nPoints; ++i)
    {
        SVector3 p = m_vPositions[std::size_t(i)];
        if (!o.m_bAnimationGrowth)
            p = p - node.m_vecPivot;
        p = ToExport(p, M);
        AppendVector(afPoints, std::size_t(i), p);
        if (bPrevious)
        {
            SVector3 q = m_vPreviousPositions[std::size_t(i)];
            // The previous position needs the same pivot removed as the current one, or the pivot
            // itself would appear as motion.
            if (!o.m_bAnimationGrowth)
                q = q - node.m_vecPivot;
            SVector3 v = p - ToExport(q, M);
            // Growth adds the vertex's auxiliary vector, turned into export axes like the
            // positions, on top of the plain difference.
            if (o.m_bAnimationGrowth)
                v = v + ToExport(node.m_aVertices[node.m_aPositionIndices[std::size_t(i)]].m_vecAuxiliary, M);
            // Per-frame movement becomes units per second: 0.02 units in one frame at 30 fps gives
            // 0.6.
            AppendVector(afVelocities, std::size_t(i), v * fFps);
        }
    }
    SetAt(mesh.CreateAttribute("points", "point3f[]"), geometryTime, SUsdaValue::MakeFloatArray(std::move(afPoints), 3));
    if (bVelocity)
        SetAt(mesh.CreateAttribute("velocities", "vector3f[]"), geometryTime,
              SUsdaValue::MakeFloatArray(std::move(afVelocities), 3));
}

// Writes the face lists, then the streams that depend on them. Each face has two sets of corner
// indices: into the welded points for the shape, and into the vertices for texture coordinates, so
// a seam can split the coordinates without splitting the surface.
void CTreeGeometryUSDExporter::WriteTopology(SGeometryNode& node, const std::string& strPath, CUsdaPrim& mesh,
                                             STime topologyTime, const SPackedData* pPacked)
{
    // Topology and per-face data, faces by ascending material id.
    std::vector<std::int32_t> anCounts;
    std::vector<std::int32_t> anIndices;
    std::vector<std::int32_t> anStIndices;
    std::vector<std::int32_t> anTypes;
    std::vector<std::int32_t> anHierarchy;
    std::vector<std::int32_t> anLevels;
    // Used for reserving space: 2 triangles and 3 quads give 6 + 12 = 18 corners.
    const std::size_t uCorners = std::size_t(node.m_nTriangleCount) * 3 + std::size_t(node.m_nQuadCount) * 4;
    anCounts.reserve(node.m_nFaceCount);
    anIndices.reserve(uCorners);
    anStIndices.reserve(uCorners);
    const std::int32_t nVertices = std::int32_t(node.m_aVertices.size());
    const std::int32_t nPointCount = std::int32_t(node.m_aPositionIndices.size());
    // This order defines the face numbers. WriteSubsets counts through m_mapFaces the same way, so
    // both loops have to keep the same order.
    for (const auto& [uMaterial, aFaces] : node.m_mapFaces)
        for (const SExportFace& face : aFaces)
        {
            const int nCorners = face.IsTriangle() ? 3 : 4;
            anCounts.push_back(nCorners);
            for (int c = 0; c < nCorners; ++c)
            {
                // An index past the end is pulled to the last element: 12 among 10 points becomes
                // 9. With no elements at all the upper bound is held at 0, since std::clamp needs
                // a range that is not reversed.
                anIndices.push_back(std::clamp(std::int32_t(face.m_aiPositions[c]), 0, std::max(nPointCount - 1, 0)));
                anStIndices.push_back(std::clamp(std::int32_t(face.m_aiVertices[c]), 0, std::max(nVertices - 1, 0)));
            }
            if (m_bHierarchy)
            {
                // The first corner speaks for the whole face, giving one type, hierarchy index and
                // level per face.
                const SExportVertex& first = node.m_aVertices[std::min<std::size_t>(face.m_aiVertices[0], node.m_aVertices.size() - 1)];
                anTypes.push_back(std::min<std::int32_t>(first.m_eGeometryType, CExportHierarchyTables::knGeometryTypeCount - 1));
                // FindOrAdd can extend the tables, which is why WriteHierarchyPrimvars runs after
                // this loop.
                const SExportHierarchyEntry& entry = m_hierarchy.FindOrAdd(node.ObjectKeyOf(first));
                anHierarchy.push_back(entry.m_nIndex);
                anLevels.push_back(entry.m_nLevel);
            }
        }
    SetAt(mesh.CreateAttribute("faceVertexIndices", "int[]"), topologyTime, SUsdaValue::MakeIntArray(std::move(anIndices)));
    SetAt(mesh.CreateAttribute("faceVertexCounts", "int[]"), topologyTime, SUsdaValue::MakeIntArray(std::move(anCounts)));

    if (pPacked != nullptr)
        WritePackedStreams(node, *pPacked, mesh, anStIndices);
    else
        WritePlainStreams(node, mesh, topologyTime, std::move(anStIndices));
    if (m_bHierarchy)
        WriteHierarchyPrimvars(mesh, topologyTime, std::move(anTypes), std::move(anHierarchy), std::move(anLevels));
    WriteSubsets(node, strPath, mesh, topologyTime);
}

// Writes the unpacked normals, texture coordinates, blend and occlusion pair, and colours. Arrays
// marked "vertex" have one value per welded point, taken from the point's standing vertex; texture
// coordinates have one value per vertex and are reached through anStIndices.
void CTreeGeometryUSDExporter::WritePlainStreams(SGeometryNode& node, CUsdaPrim& mesh, STime topologyTime,
                                                 std::vector<std::int32_t> anStIndices)
{
    const SMatrix3x3& M = m_pGeometry->m_matTransform;
    const std::int32_t nVertices = std::int32_t(node.m_aVertices.size());
    const std::int32_t nPointCount = std::int32_t(node.m_aPositionIndices.size());
    // Per point and per vertex values.
    std::vector<float> afNormals(std::size_t(nPointCount) * 3);
    std::vector<float> afBlendAo(afNormals.size());
    std::vector<float> afColors(afNormals.size());
    std::vector<float> afSt(std::size_t(nVertices) * 2);
#pragma omp parallel for schedule(static) if (nPointCount >= 4096)
    for (int i = 0; i < nPointCount; ++i)
    {
        const SExportVertex& v = node.m_aVertices[node.m_aPositionIndices[std::size_t(i)]];
        SVector3 n = ToExport(v.m_vecNormal, M);
        const float fLengthSquared = n.x * n.x + n.y * n.y + n.z * n.z;
        // The transform may change the length, so the normal is rescaled: (0, 0, 2) has squared
        // length 4 and is multiplied by 0.5. A zero normal stays zero, avoiding a division by
        // zero.
        if (fLengthSquared != 0.0f)
            n = n * (1.0f / std::sqrt(fLengthSquared));
        AppendVector(afNormals, std::size_t(i), n);
        // Blend goes in the first component and ambient occlusion in the second; the third is
        // unused and stays 0.
        AppendVector(afBlendAo, std::size_t(i), SVector3(v.m_fBlend, v.m_fAmbientOcclusion, 0.0f));
        AppendVector(afColors, std::size_t(i), SVector3(v.m_vecColor[0], v.m_vecColor[1], v.m_vecColor[2]));
    }
#pragma omp parallel for schedule(static) if (nVertices >= 4096)
    for (int i = 0; i < nVertices; ++i)
    {
        afSt[std::size_t(i) * 2] = node.m_aVertices[std::size_t(i)].m_vecTexCoord[0];
        afSt[std::size_t(i) * 2 + 1] = node.m_aVertices[std::size_t(i)].m_vecTexCoord[1];
    }
    SUsdaAttribute& normals = mesh.CreateAttribute("normals", "normal3f[]");
    normals.m_strInterpolation = "vertex";
    SetAt(normals, topologyTime, SUsdaValue::MakeFloatArray(std::move(afNormals), 3));
    // The name after "primvars:" must match the "st" that DefineMaterialPrims gives the reader, or
    // textures find no coordinates.
    SUsdaAttribute& st = mesh.CreateAttribute("primvars:st", "texCoord2f[]");
    st.m_strInterpolation = "faceVarying";
    SetAt(st, topologyTime, SUsdaValue::MakeFloatArray(std::move(afSt), 2));
    SetAt(mesh.CreateAttribute("primvars:st:indices", "int[]"), topologyTime,
          SUsdaValue::MakeIntArray(std::move(anStIndices)));
    SUsdaAttribute& blendAo = mesh.CreateAttribute("primvars:blend_ao", "color3f[]");
    blendAo.m_strInterpolation = "vertex";
    SetAt(blendAo, topologyTime, SUsdaValue::MakeFloatArray(std::move(afBlendAo), 3));
    // The colours are gathered in any case but written only if the model computes them.
    if (m_pGeometry->m_pTreeModel != nullptr && m_pGeometry->m_pTreeModel->IsComputingVertexColors())
    {
        SUsdaAttribute& color = mesh.CreateAttribute("primvars:color", "color3f[]");
        color.m_strInterpolation = "vertex";
        SetAt(color, topologyTime, SUsdaValue::MakeFloatArray(std::move(afColors), 3));
    }
}

// Writes per-face hierarchy data as shared tables plus one index per face. Tables are untimed and
// set again at each topology frame, while indices are sampled per frame. Older samples therefore
// read the newest table, so an entry must keep its index once given.
void CTreeGeometryUSDExporter::WriteHierarchyPrimvars(CUsdaPrim& mesh, STime topologyTime,
                                                      std::vector<std::int32_t> anTypes,
                                                      std::vector<std::int32_t> anHierarchy,
                                                      std::vector<std::int32_t> anLevels)
{
    // The tables go in after the lookups, so every index written lies inside them.
    auto Table = [&](const char* szName, const char* szType) -> SUsdaAttribute&
    {
        SUsdaAttribute& attribute = mesh.CreateAttribute(std::string("primvars:") + szName, szType);
        attribute.m_strInterpolation = "uniform";
        return attribute;
    };
    const auto& aTypeNames = CExportHierarchyTables::GetGeometryTypeNames();
    Table("geom_type", "string[]").Set(SUsdaValue::MakeStringArray({aTypeNames.begin(), aTypeNames.end()}));
    Table("hierarchy", "string[]").Set(SUsdaValue::MakeStringArray(m_hierarchy.GetNames()));
    // The level has no index array: its values are one number per face, filled in below. It is
    // created here to get its interpolation.
    Table("hierarchy_level", "int[]");
    std::vector<double> adAnchors;
    adAnchors.reserve(m_hierarchy.GetAnchorMatrices().size() * 16);
    // Matrices are laid end to end, 16 doubles apiece, so 3 entries give 48 values.
    for (const auto& afAnchor : m_hierarchy.GetAnchorMatrices())
        adAnchors.insert(adAnchors.end(), afAnchor.begin(), afAnchor.end());
    Table("anchor", "matrix4d[]").Set(SUsdaValue::MakeDoubleArray(std::move(adAnchors), 16));
    Table("spine", "string[]").Set(SUsdaValue::MakeStringArray(m_hierarchy.GetSpineTexts()));
    SetAt(mesh.CreateAttribute("primvars:geom_type:indices", "int[]"), topologyTime, SUsdaValue::MakeIntArray(std::move(anTypes)));
    SetAt(mesh.CreateAttribute("primvars:hierarchy:indices", "int[]"), topologyTime, SUsdaValue::MakeIntArray(anHierarchy));
    SetAt(*mesh.GetAttribute("primvars:hierarchy_level"), topologyTime, SUsdaValue::MakeIntArray(std::move(anLevels)));
    SetAt(mesh.CreateAttribute("primvars:anchor:indices", "int[]"), topologyTime, SUsdaValue::MakeIntArray(anHierarchy));
    // The name, anchor and spine tables share one index list. The first two uses copy it and only
    // this last one may move it.
    SetAt(mesh.CreateAttribute("primvars:spine:indices", "int[]"), topologyTime, SUsdaValue::MakeIntArray(std::move(anHierarchy)));
}

// Makes one face subset per material and binds it. Since faces are written material by material, a
// subset is a consecutive run: groups of 10 and 4 faces become 0 to 9 and 10 to 13.
void CTreeGeometryUSDExporter::WriteSubsets(SGeometryNode& node, const std::string& strPath, CUsdaPrim& mesh,
                                            STime topologyTime)
{
    std::int32_t nFirst = 0;
    bool bFirstGroup = true;
    for (const auto& [uMaterial, aFaces] : node.m_mapFaces)
    {
        const int nMaterial = int(uMaterial);
        const std::int32_t nFaces = std::int32_t(aFaces.size());
        const std::string strName = m_pGeometry->m_mapMaterials[nMaterial].Name + "SG";
        const std::string strSubset = PrimPath(strPath + "/" + strName);
        const auto itMaterial = m_mapMaterials.find(nMaterial);
        const std::string strMaterial = itMaterial != m_mapMaterials.end() ? itMaterial->second : std::string();
        if (!strSubset.empty())
        {
            // Has to be asked before DefinePrim, after which the prim exists and a new subset
            // could not be told apart.
            const bool bNew = m_pStage->GetPrim(strSubset) == nullptr;
            CUsdaPrim& subset = *m_pStage->DefinePrim(strSubset, "GeomSubset");
            SUsdaAttribute& indices = subset.CreateAttribute("indices", "int[]");
            if (bNew)
            {
                subset.CreateAttribute("familyName", "token", true).Set(SUsdaValue::MakeToken("materialBind"));
                // A material that first appears in a later growth frame gets empty lists for the
                // earlier ones, for the same reason as a late mesh.
                for (int k = 0; k < m_nFrame; ++k)
                    indices.SetAt(double(k), SUsdaValue::MakeIntArray({}));
            }
            std::vector<std::int32_t> anFaces(static_cast<std::size_t>(nFaces));
            for (std::int32_t i = 0; i < nFaces; ++i)
                anFaces[std::size_t(i)] = nFirst + i;
            SetAt(indices, topologyTime, SUsdaValue::MakeIntArray(std::move(anFaces)));
            subset.BindMaterial(strMaterial);
        }
        // Advances even when the subset had no valid path, otherwise the following groups would
        // claim the wrong faces.
        nFirst += nFaces;
        // The mesh itself takes the first group's material, which applies wherever no subset
        // binding does.
        if (bFirstGroup)
            mesh.BindMaterial(strMaterial);
        bFirstGroup = false;
    }
}
