/*
 * Writes one frame of a node and, by recursion, of everything below it: transform, mesh, leaf
 * references and spine. Archive objects are created when a node's key is first met and found again
 * through m_mapNodeObjects in later frames. Samples carry no frame number, so frames have to
 * arrive in ascending order from 0, and an object that appears late first gets placeholder samples
 * for the frames it missed. The mesh step evaluates positions into member arrays that are reused
 * from node to node, then either stops there or adds faces and attributes. The face sets come
 * last, because they number faces in the order in which the mesh wrote them.
 */
#include "export/alembic/CTreeGeometryAlembicExporter.h"

#include "export/alembic/CAbcCompoundWriter.h"
#include "export/alembic/CAbcFaceSetWriter.h"
#include "export/alembic/CAbcObjectWriter.h"
#include "export/alembic/CAbcPolyMeshWriter.h"
#include "export/alembic/CAbcPropertyWriter.h"
#include "export/alembic/CAbcXformWriter.h"
#include "geometry/CTreeGeometry.h"
#include "model/CTreeModel.h"

#include <omp.h>

#include <map>

static_assert(sizeof(SVector3) == 3 * sizeof(float), "positions are written straight from SVector3 arrays");

namespace
{
// Positions, spine points: the animation's identity frame.
const float kafAlembicSceneFrame[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1};

// Asked when a mesh object is created, to decide on its color parameter. Later steps test m_pColor
// instead, so the choice holds for the life of that object.
bool ComputesVertexColors(const CTreeGeometry& geometry)
{
    return geometry.m_pTreeModel != nullptr && geometry.m_pTreeModel->IsComputingVertexColors();
}
} // namespace

// The key is the path that identifies the node across frames, while the name only labels the
// archive object. A cancel returns before anything of this node is written.
void CTreeGeometryAlembicExporter::WriteNode(const SGeometryNode& node, CAbcObjectWriter& parent,
                                             const std::string& strKey, std::uint32_t uTimeSampling,
                                             bool bPositionsOnly, int nFrame)
{
    if (IsCancelled())
        return;
    const SExportOptions& o = m_pGeometry->m_sOptions;
    SAlembicNodeObjects& objects = m_mapNodeObjects[strKey];
    if (objects.m_pTransform == nullptr)
    {
        objects.m_pTransform = &CAbcXformWriter::Create(parent, FreeChildName(parent, node.m_strName), uTimeSampling);
        // A node first met in frame 3 gets zero translations for frames 0, 1 and 2, so that its
        // next sample lands on index 3.
        for (int i = 0; i < nFrame; ++i)
            objects.m_pTransform->SetTranslation(0.0, 0.0, 0.0);
    }
    CAbcObjectWriter& transform = objects.m_pTransform->GetObject();
    // This offset and the pivot subtraction in WriteMesh and WriteSpine belong together. Without
    // growth the points are relative to the pivot and the nested transforms put them back; with
    // growth the points keep their full position and the transform must not add to it.
    if (!o.m_bAnimationGrowth)
    {
        const SVector3 vecOffset = m_pGeometry->m_matTransform.Transform(node.m_vecPivotRelative);
        objects.m_pTransform->SetTranslation(vecOffset.x, vecOffset.y, vecOffset.z);
    }
    // The name handed on is that of the transform, not of the node, so a suffix given to the
    // second of two equal siblings also shows in its shape.
    if (o.m_bInclude3dGeometry && !node.m_aVertices.empty())
        WriteMesh(node, objects, transform.GetName(), uTimeSampling, bPositionsOnly, nFrame);
    // References are written in frame 0 only, so they do not follow later frames.
    if (nFrame == 0 && o.m_bIncludeLeafReferences && !node.m_mapLeafReferences.empty())
        WriteLeafReferences(node, transform, transform.GetName(), uTimeSampling);
    if (o.m_bIncludeBranchSpines && !node.m_aSpinePoints.empty())
        WriteSpine(node, objects, transform.GetName(), uTimeSampling, nFrame);

    // Children are told apart by name and by their place among siblings of that name.
    std::map<std::string, int> mapSeen;
    for (const SGeometryNode* pChild : node.m_aChildren)
    {
        if (IsCancelled())
            break;
        // Siblings A, B, A below key "T" get "T/A#0", "T/B#0" and "T/A#1". Equal names must
        // therefore keep their relative order from frame to frame, or their samples would change
        // places.
        const int nOccurrence = mapSeen[pChild->m_strName]++;
        WriteNode(*pChild, transform, strKey + "/" + pChild->m_strName + "#" + std::to_string(nOccurrence),
                  uTimeSampling, bPositionsOnly, nFrame);
    }
}

// Creates the mesh with its parameters on first use, then adds one sample. With bPositionsOnly the
// sample carries just points and optional velocities; otherwise faces, attributes and face sets
// follow.
void CTreeGeometryAlembicExporter::WriteMesh(const SGeometryNode& node, SAlembicNodeObjects& objects,
                                             const std::string& strName, std::uint32_t uTimeSampling,
                                             bool bPositionsOnly, int nFrame)
{
    CTreeGeometry& geometry = *m_pGeometry;
    const SExportOptions& o = geometry.m_sOptions;
    const bool bVelocities = o.m_bCacheVelocities;
    const bool bExtra = o.m_bCacheExtraAttributes;
    if (objects.m_pMesh == nullptr)
    {
        CAbcObjectWriter& transform = objects.m_pTransform->GetObject();
        objects.m_pMesh =
            &CAbcPolyMeshWriter::Create(transform, FreeChildName(transform, strName + "_Shape"), uTimeSampling);
        CAbcCompoundWriter& params = objects.m_pMesh->GetArbGeomParams();
        auto Make = [&](const char* pName, EAbcPod ePod, int nExtent, const char* pInterpretation,
                        const char* pScope, bool bIndexed)
        {
            return std::make_unique<CAbcGeomParamWriter>(params, pName, ePod, nExtent, pInterpretation, pScope,
                                                         bIndexed, uTimeSampling);
        };
        objects.m_pBlendAo = Make("blend_ao", EAbcPod::Float32, 3, "rgb", "fvr", true);
        // These five are created together or not at all, which lets BackFillMesh test one pointer
        // for the whole group.
        if (bExtra)
        {
            objects.m_pGeomType = Make("geom_type", EAbcPod::String, 1, "", "uni", true);
            objects.m_pHierarchy = Make("hierarchy", EAbcPod::String, 1, "", "uni", true);
            objects.m_pHierarchyLevel = Make("hierarchy_level", EAbcPod::UInt16, 1, "", "uni", false);
            objects.m_pAnchor = Make("anchor", EAbcPod::Float32, 16, "matrix", "uni", true);
            objects.m_pSpineText = Make("spine", EAbcPod::String, 1, "", "uni", true);
        }
        if (ComputesVertexColors(geometry))
            objects.m_pColor = Make("color", EAbcPod::Float32, 3, "rgb", "fvr", true);
        // This has to follow the creation of the parameters, since it writes placeholders to those
        // that exist by now.
        BackFillMesh(objects, nFrame);
    }

    // Positions of this frame in export coordinates, relative to the node unless growth moves it.
    int nStatus = -1;
    geometry.EvaluateVertexAnimation(1, node, -1, nStatus, kafAlembicSceneFrame, m_aPositions, nullptr,
                                     bVelocities ? &m_aPreviousPositions : nullptr);
    const int nPoints = int(m_aPositions.size());
    if (bVelocities)
    {
        m_aVelocities.assign(m_aPositions.size(), SVector3());
        // Makes both arrays equally long, so that the loop can read a previous position for every
        // point.
        m_aPreviousPositions.resize(m_aPositions.size());
    }
    const SMatrix3x3& M = geometry.m_matTransform;
    const bool bGrowth = o.m_bAnimationGrowth;
    const float fFps = o.m_fAnimationFps;
#pragma omp parallel for schedule(static) if (nPoints >= 4096)
    for (int j = 0; j < nPoints; ++j)
    {
        SVector3 p = m_aPositions[j];
        // The pivot is taken off before the matrix is applied, matching the transform's offset,
        // which went through the same matrix.
        if (!bGrowth)
            p -= node.m_vecPivot;
        p = M.Transform(p);
        if (bVelocities)
        {
            SVector3 q = m_aPreviousPositions[j];
            if (!bGrowth)
                q -= node.m_vecPivot;
            q = M.Transform(q);
            // Both positions took the same pivot and matrix, so only the motion between them is
            // left. Multiplied by the frame rate it becomes a speed per second: 0.5 units in one
            // frame at 24 frames per second gives 12.
            SVector3 v = p - q;
            // With growth, the auxiliary vector of the vertex listed for this point is added. It
            // counts as a displacement per frame, because it is added before the multiplication by
            // the frame rate. Both indices are checked, and a point without a valid vertex keeps
            // the plain difference.
            if (bGrowth && std::size_t(j) < node.m_aPositionIndices.size())
            {
                const std::uint32_t uVertex = node.m_aPositionIndices[j];
                if (uVertex < node.m_aVertices.size())
                    v += M.Transform(node.m_aVertices[uVertex].m_vecAuxiliary);
            }
            m_aVelocities[j] = v * fFps;
        }
        m_aPositions[j] = p;
    }

    CAbcPolyMeshWriter::SSample sample;
    sample.m_pPositions = &m_aPositions.data()->x;
    sample.m_uPoints = m_aPositions.size();
    sample.m_pVelocities = bVelocities ? &m_aVelocities.data()->x : nullptr;
    // Faces and attributes get no new sample on this path, and the face sets are not touched
    // either.
    if (bPositionsOnly)
    {
        objects.m_pMesh->SetSample(sample);
        return;
    }

    const int nVertices = int(node.m_aVertices.size());
    std::vector<SVector3> aNormals(node.m_aVertices.size());
    std::vector<float> afUVs(node.m_aVertices.size() * 2);
    std::vector<SVector3> aBlendAo(node.m_aVertices.size());
    // Left empty without a color parameter; the loop below takes that as the sign to skip colors.
    std::vector<SVector3> aColors(objects.m_pColor != nullptr ? node.m_aVertices.size() : 0);
#pragma omp parallel for schedule(static) if (nVertices >= 4096)
    for (int i = 0; i < nVertices; ++i)
    {
        const SExportVertex& v = node.m_aVertices[i];
        SVector3 n = M.Transform(v.m_vecNormal);
        // The matrix may change the length, so normals are brought back to unit length. A zero
        // normal stays zero, which avoids a division by zero.
        if (n.LengthSquared() != 0.0f)
            n.Normalize();
        aNormals[i] = n;
        afUVs[i * 2] = v.m_vecTexCoord[0];
        afUVs[i * 2 + 1] = v.m_vecTexCoord[1];
        // Two scalars share one color-like value: blend in the first channel, occlusion in the
        // second, and the third always 0.
        aBlendAo[i] = SVector3(v.m_fBlend, v.m_fAmbientOcclusion, 0.0f);
        if (!aColors.empty())
            aColors[i] = SVector3(v.m_vecColor[0], v.m_vecColor[1], v.m_vecColor[2]);
    }

    // Faces in material order, each with its corners reversed: our fronts are counter-clockwise.
    std::vector<std::int32_t> anFaceIndices;
    // Faces carry two index lists: anFaceIndices points into the positions, auCorners into the
    // vertices. Vertices that share a position can so keep different normals and texture
    // coordinates.
    std::vector<std::uint32_t> auCorners;
    std::vector<std::int32_t> anFaceCounts;
    std::vector<std::uint32_t> auTypes;
    std::vector<std::uint32_t> auEntries;
    std::vector<std::uint16_t> auLevels;
    // Only a reservation, widened before multiplying. Two quads and three triangles reserve 8 + 9
    // = 17 corners.
    const std::size_t uCorners = std::size_t(node.m_nQuadCount) * 4 + std::size_t(node.m_nTriangleCount) * 3;
    anFaceIndices.reserve(uCorners);
    auCorners.reserve(uCorners);
    anFaceCounts.reserve(node.m_nFaceCount);
    for (const auto& [uMaterial, aFaces] : node.m_mapFaces)
        for (const SExportFace& face : aFaces)
        {
            const int nCount = face.IsTriangle() ? 3 : 4;
            anFaceCounts.push_back(nCount);
            // A quad 0, 1, 2, 3 is written as 3, 2, 1, 0. Both lists grow in the same step, so
            // entry n of each describes the same corner.
            for (int k = nCount - 1; k >= 0; --k)
            {
                anFaceIndices.push_back(std::int32_t(face.m_aiPositions[k]));
                auCorners.push_back(face.m_aiVertices[k]);
            }
            if (bExtra)
            {
                // The first corner speaks for the whole face. If its vertex index is out of range,
                // the face falls back to type 0 and hierarchy key 0.
                const SExportVertex* pFirst =
                    face.m_aiVertices[0] < node.m_aVertices.size() ? &node.m_aVertices[face.m_aiVertices[0]] : nullptr;
                // Types above 6 share index 6, which bounds the index into the type names.
                auTypes.push_back(pFirst != nullptr ? std::min<std::uint32_t>(pFirst->m_eGeometryType, 6) : 0);
                const SExportHierarchyEntry& entry =
                    m_hierarchy.FindOrAdd(pFirst != nullptr ? node.ObjectKeyOf(*pFirst) : 0);
                auEntries.push_back(std::uint32_t(entry.m_nIndex));
                // A negative level is raised to 0 first, because -1 would turn into 65535 in the
                // unsigned 16-bit value.
                auLevels.push_back(static_cast<std::uint16_t>(std::max(entry.m_nLevel, 0)));
            }
        }

    sample.m_pFaceIndices = anFaceIndices.data();
    sample.m_uFaceIndices = anFaceIndices.size();
    sample.m_pFaceCounts = anFaceCounts.data();
    sample.m_uFaces = anFaceCounts.size();
    sample.m_normals = {&aNormals.data()->x, aNormals.size(), auCorners.data(), auCorners.size()};
    sample.m_uvs = {afUVs.data(), aNormals.size(), auCorners.data(), auCorners.size()};
    objects.m_pMesh->SetSample(sample);
    objects.m_pBlendAo->SetIndexed(aBlendAo.data(), aBlendAo.size(), auCorners.data(), auCorners.size());
    if (objects.m_pColor != nullptr)
        objects.m_pColor->SetIndexed(aColors.data(), aColors.size(), auCorners.data(), auCorners.size());
    // The hierarchy tables are read only after all faces are done, since FindOrAdd may have
    // extended them in the loop and the indices must fit the tables passed here.
    if (bExtra)
    {
        objects.m_pGeomType->SetStringsIndexed(m_aGeometryTypeNames, auTypes.data(), auTypes.size());
        objects.m_pHierarchy->SetStringsIndexed(m_hierarchy.GetNames(), auEntries.data(), auEntries.size());
        objects.m_pHierarchyLevel->Set(auLevels.data(), auLevels.size());
        const auto& aAnchors = m_hierarchy.GetAnchorMatrices();
        objects.m_pAnchor->SetIndexed(aAnchors.data(), aAnchors.size(), auEntries.data(), auEntries.size());
        objects.m_pSpineText->SetStringsIndexed(m_hierarchy.GetSpineTexts(), auEntries.data(), auEntries.size());
    }
    WriteFaceSets(node, objects, uTimeSampling, nFrame);
}

// Does nothing for a mesh that exists from frame 0. One first met in frame 5 gets five
// placeholders, so its real sample has index 5.
void CTreeGeometryAlembicExporter::BackFillMesh(SAlembicNodeObjects& objects, int nFrames)
{
    if (nFrames <= 0)
        return;
    // One degenerate triangle per earlier frame keeps every sample index in step with the frames.
    const float afZeros[9] = {};
    // The nine zero floats of afZeros serve as three points, velocities, normals or colors, and
    // their first six as three texture coordinates.
    const std::int32_t anIndices[3] = {0, 0, 0};
    const std::uint32_t auIndices[3] = {0, 0, 0};
    const std::int32_t nCount = 3;
    const std::uint32_t uZero = 0;
    const std::uint16_t uLevel = 0;
    // The back-filled faces name entry 0, which must exist even when no batch made the tables.
    if (objects.m_pHierarchy != nullptr && m_hierarchy.GetEntryCount() == 0)
        m_hierarchy.FindOrAdd(0);
    CAbcPolyMeshWriter::SSample sample;
    sample.m_pPositions = afZeros;
    sample.m_uPoints = 3;
    sample.m_pVelocities = m_pGeometry->m_sOptions.m_bCacheVelocities ? afZeros : nullptr;
    sample.m_pFaceIndices = anIndices;
    sample.m_uFaceIndices = 3;
    sample.m_pFaceCounts = &nCount;
    sample.m_uFaces = 1;
    sample.m_normals = {afZeros, 3, auIndices, 3};
    sample.m_uvs = {afZeros, 3, auIndices, 3};
    for (int i = 0; i < nFrames; ++i)
    {
        objects.m_pMesh->SetSample(sample);
        objects.m_pBlendAo->SetIndexed(afZeros, 3, auIndices, 3);
        // A placeholder has one face, so each per-face attribute gets exactly one value: entry 0,
        // level 0 and type 0.
        if (objects.m_pHierarchy != nullptr)
        {
            objects.m_pHierarchy->SetStringsIndexed(m_hierarchy.GetNames(), &uZero, 1);
            objects.m_pHierarchyLevel->Set(&uLevel, 1);
            objects.m_pGeomType->SetStringsIndexed(m_aGeometryTypeNames, &uZero, 1);
            const auto& aAnchors = m_hierarchy.GetAnchorMatrices();
            objects.m_pAnchor->SetIndexed(aAnchors.data(), aAnchors.size(), &uZero, 1);
            objects.m_pSpineText->SetStringsIndexed(m_hierarchy.GetSpineTexts(), &uZero, 1);
        }
        if (objects.m_pColor != nullptr)
            objects.m_pColor->SetIndexed(afZeros, 3, auIndices, 3);
    }
}

// Adds one sample to the face set of each material known to the export, including those this node
// does not use, so that all sets advance with the frames.
void CTreeGeometryAlembicExporter::WriteFaceSets(const SGeometryNode& node, SAlembicNodeObjects& objects,
                                                 std::uint32_t uTimeSampling, int nFrame)
{
    // Each material's faces are numbered where the mesh wrote them.
    std::map<std::uint32_t, std::int32_t> mapFirstFace;
    std::int32_t nRunning = 0;
    for (const auto& [uMaterial, aFaces] : node.m_mapFaces)
    {
        // With 3 faces in the first material and 4 in the second, the first faces are 0 and 3, and
        // the second owns faces 3 to 6. This holds only while WriteMesh walks m_mapFaces in the
        // same order.
        mapFirstFace[uMaterial] = nRunning;
        nRunning += std::int32_t(aFaces.size());
    }
    std::vector<std::int32_t> anFaces;
    for (const auto& [nId, material] : m_pGeometry->m_mapMaterials)
    {
        const std::string strName = material.Name + "SG";
        // A reference to the map's slot, so the writer created below is remembered for the next
        // frames.
        CAbcFaceSetWriter*& pFaceSet = objects.m_mapFaceSets[strName];
        if (pFaceSet == nullptr)
        {
            CAbcObjectWriter& mesh = objects.m_pMesh->GetObject();
            pFaceSet = &CAbcFaceSetWriter::Create(mesh, FreeChildName(mesh, strName), uTimeSampling);
            const std::string strAssign = "/Materials/" + material.Name;
            pFaceSet->GetObject()
                .GetProperties()
                .AddScalar(".material.assign", EAbcPod::String, 1, "", 0)
                .SetStrings(&strAssign, 1);
            // Each earlier frame names face 0, the single triangle that BackFillMesh wrote for
            // that frame.
            const std::int32_t nFirst = 0;
            for (int i = 0; i < nFrame; ++i)
                pFaceSet->SetFaces(&nFirst, 1);
        }
        anFaces.clear();
        const auto it = node.m_mapFaces.find(std::uint32_t(nId));
        if (it != node.m_mapFaces.end())
            for (std::size_t i = 0; i < it->second.size(); ++i)
                anFaces.push_back(mapFirstFace[it->first] + std::int32_t(i));
        // For a material without faces here the list is empty, and the call still records a
        // sample.
        pFaceSet->SetFaces(anFaces.data(), anFaces.size());
    }
}
