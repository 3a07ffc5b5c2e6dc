/*
 * Fills the levels of a GameEngine8 file from the geometry's node trees. AddLod opens a level,
 * AppendGeometryNode appends each node's vertices, triangles and draw calls before it descends to
 * the children, and ConvertVertex builds one vertex record. The geometry's transform is applied on
 * the way, so m_pGeometry must be set first, and so must m_mapMaterialIndex, which the draw calls
 * look up.
 */
#include "export/runtime/CTreeGeometryGameExporter.h"

#include "export/ArborvaneDataBuffer/GameEngine8/VertexWords.h"
#include "export/runtime/RuntimeExportSteps.h"
#include "framework/SMatrix3x3.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/SExportVertex.h"
#include "geometry/SGeometryNode.h"

#include <cmath>
#include <cstring>

namespace GE8 = ArborvaneDataBuffer::GameEngine8;

void CTreeGeometryGameExporter::ConvertVertex(const SExportVertex& v, const SExportVertexMotion& motion,
                                              const SMatrix3x3& m, GE8::SVertex& out)
{
    // FillSharedVertexWords yields 25 floats that are copied over the front of the record in one
    // piece; the members behind them are set one by one.
    static_assert(offsetof(GE8::SVertex, m_fWindScalar) == 25 * 4, "the shared words come first");
    float afWords[25];
    GE8::FillSharedVertexWords(v, motion, m, afWords);
    const float* w = motion.m_afWind;
    std::memcpy(static_cast<void*>(&out), afWords, sizeof(afWords));
    // Only the whole part of the value counts: 2.7 is stored as 0.002.
    out.m_fWindScalar = std::floor(w[0]) * 0.001f;
    // This direction arrives packed in one float, so it is unpacked, turned into export axes and
    // packed again.
    out.m_fWindDirection = GE8::PackDirection(GE8::ExportDirection(GE8::UnpackDirection(w[1]), m));
    // The three extra words mean something different per geometry type. Type 3 takes its values
    // from wind words 4 to 8, types 4 and 5 from 9 to 15, and other types get zeros so that the
    // record holds no leftovers.
    switch (v.m_eGeometryType)
    {
    case 3:
        out.m_afWindExtra[0] = GE8::PackDirection(GE8::ExportDirection(SVector3(w[4], w[5], w[6]), m));
        out.m_afWindExtra[1] = w[7];
        out.m_afWindExtra[2] = w[8];
        break;
    case 4:
    case 5:
        out.m_afWindExtra[0] = w[9];
        out.m_afWindExtra[1] = GE8::PackDirection(GE8::ExportDirection(SVector3(w[10], w[11], w[12]), m));
        out.m_afWindExtra[2] = GE8::PackDirection(GE8::ExportDirection(SVector3(w[13], w[14], w[15]), m));
        break;
    default:
        out.m_afWindExtra[0] = out.m_afWindExtra[1] = out.m_afWindExtra[2] = 0.0f;
        break;
    }
    out.m_fReserved = 0.0f;
    out.m_fAmbientOcclusion = v.m_fAmbientOcclusion;
    out.m_fAlpha = v.m_vecColor[3];
    out.m_nBoneId = v.m_nBoneId;
    out.m_nLeafWindGroup = v.m_bWindLeaf2 ? 1 : 0;
}

void CTreeGeometryGameExporter::AddLod(const SGeometryNode& lodRoot)
{
    // The walk appends inside this level and adds no other, so the reference from emplace_back
    // stays valid until it ends.
    AppendGeometryNode(lodRoot, m_cTreeWriter.m_aLods.emplace_back());
}

void CTreeGeometryGameExporter::AppendGeometryNode(const SGeometryNode& node, GE8::CLodWriter& lod)
{
    if (!node.m_aVertices.empty())
    {
        // The list grows once, so the threads never reallocate it; each writes only its own records.
        const std::size_t uBase = lod.m_aVertices.size();
        const int nVertices = int(node.m_aVertices.size());
        lod.m_aVertices.resize(uBase + std::size_t(nVertices));
        const SMatrix3x3 m = m_pGeometry->m_matTransform;
#pragma omp parallel for schedule(static) if (nVertices >= 1024)
        for (int i = 0; i < nVertices; ++i)
            ConvertVertex(node.m_aVertices[std::size_t(i)], node.VertexMotion(std::size_t(i)), m,
                          lod.m_aVertices[uBase + std::size_t(i)]);
        RuntimeExportSteps::AppendMaterialRuns(
            node, std::uint32_t(uBase), lod.m_aIndices,
            [&](std::uint32_t uMaterial, std::uint32_t uFirst, std::uint32_t uCount)
            {
                // The wind group belongs to the node, so each material run of the node repeats it.
                // The first index counts from the start of the level's list, not the node's.
                lod.m_aDrawCalls.push_back(
                    {RuntimeExportSteps::MaterialIndex(m_mapMaterialIndex, uMaterial, m_bWarnedMaterial, m_strPath),
                     std::uint32_t(node.m_eWindGroup), uFirst, uCount});
            });
    }
    for (const SGeometryNode* pChild : node.m_aChildren)
    {
        // A cancel seen here stays in m_bCancelled and ends the callers' loops too, leaving the
        // level partly filled.
        m_bCancelled = m_bCancelled || RuntimeExportSteps::IsCancelled();
        if (m_bCancelled)
            return;
        AppendGeometryNode(*pChild, lod);
    }
}
