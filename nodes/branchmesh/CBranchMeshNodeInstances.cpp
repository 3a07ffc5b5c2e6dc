/*
 * Builds the vertices of a placed mesh for one level of detail, either rigidly from one
 * orientation, scale and start position, or bent along the spine of a host branch. Both builders
 * run BeginInstance, CopyMeshLevel, a loop over the source vertices and FinishInstance in that
 * order, because the loop writes into buffers that CopyMeshLevel sizes and FinishInstance works on
 * the filled mesh. They leave m_fMeshScale behind, and the hosted builder also m_matOrientation
 * and m_fStartOffset. The anchor lookup combines these with the built LOD 0 mesh, so it fails
 * until that mesh has vertices.
 */
#include "nodes/branchmesh/CBranchMeshNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SSpinePoint.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/SNodeVertexEdits.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
// Catalogue entry for an anchor index past the mesh's anchors.
constexpr int knBranchMeshAnchorOutOfRange = 69;

// Red goes into the lowest byte and alpha is fixed at 255. Clamping first keeps a channel from
// spilling into its neighbour, and adding 0.5 rounds to nearest: (1, 0.5, 0) gives the bytes 255,
// 128, 0 and packs to 0xff0080ff.
std::uint32_t BranchMeshPackColor(float fRed, float fGreen, float fBlue)
{
    auto toByte = [](float f) { return std::uint32_t(int(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f)); };
    return toByte(fRed) | toByte(fGreen) << 8 | toByte(fBlue) << 16 | 0xffu << 24;
}

// Reads the byte order BranchMeshPackColor writes and drops alpha, so packing the result again
// gives the same red, green and blue bytes.
std::array<float, 3> BranchMeshUnpackColor(std::uint32_t uColor)
{
    return {float(uColor & 0xffu) / 255.0f, float((uColor >> 8) & 0xffu) / 255.0f,
            float((uColor >> 16) & 0xffu) / 255.0f};
}

// The spine frame turned so that its second row runs along the spine.
SMatrix3x3 BranchMeshTurnedFrame(const SMatrix3x3& matFrame)
{
    SMatrix3x3 mat = matFrame;
    mat.RotateX(90.0f);
    return mat;
}

// What both builders write alike into a fresh vertex: the source's frame turned by matFrame, its
// texture coordinates, the attribute block, the pivot and the companion's fixed fields.
void BranchMeshFillVertex(const SMeshLodVertex& source, const SMatrix3x3& matFrame, const SVertexAttributes& attributes,
                          const SVector3& vecPivot, std::uint64_t uiKey, SMeshVertex& vertex, SMeshVertexExtra& extra)
{
    // Init runs on both records here, so the builders write position, colour, m_afLodData and
    // m_afValues16[0] after this call and not before it.
    vertex.Init();
    // The normal goes through the same matrix as the tangents, with no inverse transpose. That
    // holds as long as matFrame is a rotation without uneven scale.
    vertex.m_vecNormal = matFrame.Transform(source.Normal);
    vertex.m_vecBinormal = matFrame.Transform(source.Binormal);
    vertex.m_vecTangent = matFrame.Transform(source.Tangent);
    vertex.m_fBinormalW = 0.0f;
    vertex.m_afTexCoords[0] = source.TexCoord[0];
    vertex.m_afTexCoords[1] = source.TexCoord[1];
    vertex.m_sAttributes = attributes;
    vertex.m_afAnchor[0] = vecPivot.x;
    vertex.m_afAnchor[1] = vecPivot.y;
    vertex.m_afAnchor[2] = vecPivot.z;
    vertex.m_afAnchor[3] = 0.0f;
    extra.Init();
    extra.m_vAmbientOcclusion[0] = 0.0f;
    extra.m_vAmbientOcclusion[1] = 0.0f;
    extra.m_vAmbientOcclusion[2] = 0.0f;
    extra.m_vAmbientOcclusion[3] = 1.0f;
    extra.m_afValues7[5] = source.LoadedTexCoord[0];
    extra.m_afValues7[6] = source.LoadedTexCoord[1];
    // The byte count comes from the destination while the source is an 8-byte key, so m_auiCarried
    // must not grow beyond eight bytes.
    std::memcpy(extra.m_auiCarried, &uiKey, sizeof(extra.m_auiCarried));
}
} // namespace

// A channel whose style is 1 starts from the parent's surface colour at this node's position; the
// others start from 0. The builders add this base to curve times value before clamping, so a
// parent red of 0.5 and a product of 0.25 give 0.75.
std::array<float, 3> CBranchMeshNode::GetColorBase() const
{
    const std::array<bool, 3> abOffset = {ParamInt(R_VERTEX_COLOR_RED_STYLE) == 1,
                                          ParamInt(R_VERTEX_COLOR_GREEN_STYLE) == 1,
                                          ParamInt(R_VERTEX_COLOR_BLUE_STYLE) == 1};
    const CNode* pParent = GetParentNode();
    // The parent's surface is sampled only when at least one channel will use the result.
    if (pParent == nullptr || !(abOffset[0] || abOffset[1] || abOffset[2]))
        return {0.0f, 0.0f, 0.0f};
    const SVector3 c = pParent->GetSurfaceColor(GetPositionAlong(), m_nAnchorIndex, false, m_vecStartPosition);
    return {abOffset[0] ? c.x : 0.0f, abOffset[1] ? c.y : 0.0f, abOffset[2] ? c.z : 0.0f};
}

// ---- Shared start and end of the instance builders ----

const SMeshInfo* CBranchMeshNode::BeginInstance(SLodGeometry& record, float fValue, int& nMeshLod)
{
    // The box and the removed-triangle count are reset ahead of the early exit, so a build that
    // fails keeps neither from the build before. A null return means the record has already been
    // cleared and the caller just has to leave.
    SetBoundingBox(SBox());
    m_nRemovedTriangles = 0;
    const SMeshInfo* pMesh = FindMeshAsset(m_nMeshId);
    // The -2 stands in when there is no mesh to choose from; every negative level is refused
    // below, before the cast to an unsigned index could turn it into a huge one.
    nMeshLod = pMesh != nullptr ? ChooseMeshLod(pMesh, ParamCurve(fValue, R_DYNAMIC_LOD_MESH_INDEX)) : -2;
    // No mesh, or no level to place ("no mesh", or a mesh without levels): nothing is built.
    if (pMesh == nullptr || nMeshLod < 0 || std::size_t(nMeshLod) >= pMesh->m_vLods.size() ||
        pMesh->m_vLods[std::size_t(nMeshLod)].Vertices.empty())
    {
        ClearGeometry(record);
        return nullptr;
    }
    const CAssets::SMeshLod& level = pMesh->m_vLods[std::size_t(nMeshLod)];
    // Either list is enough for the flag, since FindPlacedSite can resolve a site from both kinds
    // and takes m_vInstances first when it is filled.
    if (!level.Anchors.empty() || !level.m_vInstances.empty())
        m_uDrawState |= DS_HAS_ANCHOR_SITES;
    return pMesh;
}

// Sizes the vertex buffers to match the source level but fills in only the indices. The builders
// then write vertex j from source vertex j, so source indices stay valid for the built mesh.
void CBranchMeshNode::CopyMeshLevel(const CAssets::SMeshLod& lod, SSkinMesh& main) const
{
    const CTreeModel* pModel = MeshModel();
    main.ResizeVertices(std::uint32_t(lod.Vertices.size()));
    main.ResizeIndices(std::uint32_t(lod.Indices.size()));
    // A negative index becomes 0, since a plain cast would turn -1 into 4294967295. GetAnchorFrame
    // applies the same clamp when it reads the source triangle, so both refer to the same vertex.
    for (std::size_t i = 0; i < lod.Indices.size(); ++i)
        main.m_pIndices[i] = std::uint32_t(std::max(lod.Indices[i], 0));
    if (pModel != nullptr && pModel->IsLeafGeometryQuads() && !lod.QuadIndices.empty())
    {
        main.ResizeQuadIndices(std::uint32_t(lod.QuadIndices.size()));
        for (std::size_t i = 0; i < lod.QuadIndices.size(); ++i)
            main.m_pQuadIndices[i] = std::uint32_t(std::max(lod.QuadIndices[i], 0));
    }
    else
    {
        // Clearing matters when the record is built again after quads were switched off or the new
        // level has none; otherwise the old quad list would stay beside new vertices.
        main.ClearQuadIndices(true);
    }
}

// Order matters here: vertex edits are applied to the finished mesh first, and the sampling copy
// is taken after them. The box comes from the builder's loop and so describes the vertices as they
// were before the edits.
void CBranchMeshNode::FinishInstance(SLodGeometry& record, int nLod, const SMeshInfo* pMesh, int nMeshLod,
                                     const SBox& box)
{
    SetBoundingBox(box);
    if (SNodeVertexEdits* pEdits =
            PrepareNodeEdits(*this, &record.m_main, 0, nLod, false, &pMesh->m_vLods, nMeshLod))
    {
        pEdits->BeginApply();
        pEdits->EndApply();
    }
    // The sampling mesh stays the full-detail one, so the surface table always fits it.
    if (nLod == 0)
        m_cMeshCopy.CopyFrom(record.m_main);
}

// ---- Rigid instance ----

void CBranchMeshNode::BuildRigidInstance(SLodGeometry& record, int nLod, float fValue)
{
    // The whole mesh shares one transform: each source position is scaled by s, turned by
    // m_matOrientation and moved to m_vecStartPosition. Frames, attributes and pivot are therefore
    // also the same for all vertices.
    int nMeshLod = 0;
    const SMeshInfo* pMesh = BeginInstance(record, fValue, nMeshLod);
    if (pMesh == nullptr)
        return;
    const CAssets::SMeshLod& lod = pMesh->m_vLods[std::size_t(nMeshLod)];
    CTreeModel* pModel = MeshModel();
    SSkinMesh& main = record.m_main;
    CopyMeshLevel(lod, main);

    const bool bColors = pModel != nullptr && pModel->IsComputingVertexColors();
    const std::array<float, 3> afValue = {ParamFloat(R_VERTEX_COLOR_RED_VALUE), ParamFloat(R_VERTEX_COLOR_GREEN_VALUE),
                                          ParamFloat(R_VERTEX_COLOR_BLUE_VALUE)};
    const std::array<float, 3> afBase = bColors ? GetColorBase() : std::array<float, 3>{};
    const float fContribution = ParamFloat(R_VERTEX_COLOR_MESH_ASSET_CONTRIBUTION);
    const bool bAdd = ParamInt(R_VERTEX_COLOR_MESH_ASSET_STYLE) == 1;
    // Applies only when vertex colours are not being computed. One parent colour is then read for
    // the whole instance; without a parent afSite stays zero, which packs to opaque black.
    const bool bSiteColor = !bColors && SVertexAttributes::CurrentMode() == 8;
    std::array<float, 3> afSite{};
    if (bSiteColor)
    {
        if (const CNode* pParent = GetParentNode())
        {
            const SVector3 c = pParent->GetSurfaceColor(GetPositionAlong(), m_nAnchorIndex, false, m_vecStartPosition);
            afSite = {c.x, c.y, c.z};
        }
    }

    // Scale.
    float fActual = ParamFloat(R_MESH_SCALE) * GetSizeScalar();
    // The original scale multiplies only the absolute part of the size, not the share taken from
    // the parent.
    if (ParamBool(R_MESH_USE_ACTUAL_SIZE))
        fActual *= lod.OrigScale;
    const CNode* pParent = GetParentNode();
    // With a parent measure of 10, a share of 0.1, an absolute size of 3 and a group scale of 2, s
    // is (0.1 * 10 + 3) * 2 = 8. Without a parent only the absolute part remains.
    const float s = (ParamFloat(R_MESH_PERCENT_OF_PARENT) * (pParent != nullptr ? pParent->GetSizeMeasure() : 0.0f) +
                     fActual) *
                    m_fGroupScale;
    m_fMeshScale = s;

    const SNodeFreehandData* pFreehand = GetFreehandData();
    const bool bDisplacement =
        pFreehand != nullptr && pFreehand->m_aLayers[SNodeFreehandData::LAYER_DISPLACEMENT].HasData();
    const SVertexAttributes defaults(SVertexAttributes::CurrentMode());
    // The key is this node's address widened to 64 bits. It is the same in all vertices of the
    // instance and means nothing outside the running process.
    const std::uint64_t uiKey = reinterpret_cast<std::uintptr_t>(this);

    SBox box;
    // Starting from the largest float values lets the first vertex set both limits. There is at
    // least one, because BeginInstance refuses an empty level.
    m_fMinLocalZ = 3.4028235e38f;
    m_fMaxLocalZ = -3.4028235e38f;
    for (std::size_t j = 0; j < lod.Vertices.size(); ++j)
    {
        const SMeshLodVertex& source = lod.Vertices[j];
        // Measured in the mesh's own space, after scaling but before turning, moving or
        // displacement.
        m_fMinLocalZ = std::min(m_fMinLocalZ, source.Position.z * s);
        m_fMaxLocalZ = std::max(m_fMaxLocalZ, source.Position.z * s);

        SMeshVertex& vertex = main.m_pVertices[j];
        SMeshVertexExtra& extra = main.m_pVertexExtras[j];
        BranchMeshFillVertex(source, m_matOrientation, defaults, m_vecStartPosition, uiKey, vertex, extra);
        SVector3 vecPosition = m_matOrientation.Transform(source.Position * s) + m_vecStartPosition;
        // Stored before the nudge and the displacement below, so it can differ from m_vecPosition.
        vertex.m_afLodData[0] = vecPosition.x;
        vertex.m_afLodData[1] = vecPosition.y;
        vertex.m_afLodData[2] = vecPosition.z;
        // A vertex at the world origin would read as an unset one.
        if (vecPosition.Length() < 0.001f * s)
            vecPosition.z += 0.001f * s;
        if (bDisplacement)
        {
            // The painted value moves the vertex along its already turned normal by a tenth of the
            // mesh scale per unit: a sample of 1 at s = 2 moves it 0.2. The saved position and the
            // box below include this shift.
            const float d = pFreehand->m_aLayers[SNodeFreehandData::LAYER_DISPLACEMENT].Sample(source.TexCoord[0],
                                                                                             source.TexCoord[1]);
            vecPosition = vecPosition + vertex.m_vecNormal * (d * s * 0.1f);
        }
        vertex.m_vecPosition = vecPosition;
        extra.m_afValues0[0] = source.TexCoord[0];
        extra.m_afValues0[1] = source.TexCoord[1];
        extra.m_afValues16[0] = 1.0f;
        extra.m_vSavedPosition = vecPosition;
        extra.m_vLodSource = m_vecStartPosition;
        box.AddPoint(vecPosition);

        if (bColors)
        {
            // The colour curves are read at the vertex's stored distance, or at 0 when the level
            // holds fewer distances than vertices.
            const float x = j < lod.m_vVertexDistances.size() ? lod.m_vVertexDistances[j] : 0.0f;
            const std::array<int, 3> anCurves = {R_VERTEX_COLOR_RED_VALUE, R_VERTEX_COLOR_GREEN_VALUE,
                                                 R_VERTEX_COLOR_BLUE_VALUE};
            const std::array<float, 3> afMesh = {source.Color.x, source.Color.y, source.Color.z};
            float afColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            for (int c = 0; c < 3; ++c)
            {
                float f = std::clamp(ParamCurve(x, anCurves[std::size_t(c)]) * afValue[std::size_t(c)] +
                                         afBase[std::size_t(c)],
                                     0.0f, 1.0f);
                if (fContribution > 0.0f)
                {
                    const float h = ParamCurve(x, R_VERTEX_COLOR_MESH_ASSET_CONTRIBUTION) * fContribution;
                    // The contribution either adds the mesh's own colour or blends towards it.
                    // With f = 0.4, a mesh channel of 0.8 and h = 0.5, adding gives 0.8 and
                    // blending gives 0.6. Adding can pass 1, hence the second clamp.
                    f = bAdd ? f + h * afMesh[std::size_t(c)] : f + (afMesh[std::size_t(c)] - f) * h;
                    f = std::clamp(f, 0.0f, 1.0f);
                }
                afColor[c] = f;
            }
            // Paint is applied last, on top of the mixed colour. Values it pushes out of range are
            // clamped when packed, and the fourth element is not packed at all.
            if (pFreehand != nullptr)
                pFreehand->ApplyPaintedColor(afColor, source.TexCoord[0], source.TexCoord[1]);
            vertex.m_uiColor = BranchMeshPackColor(afColor[0], afColor[1], afColor[2]);
        }
        else if (bSiteColor)
        {
            vertex.m_uiColor = BranchMeshPackColor(afSite[0], afSite[1], afSite[2]);
        }
        else
        {
            vertex.m_uiColor = 0xffffffffu;
        }
    }
    FinishInstance(record, nLod, pMesh, nMeshLod, box);
}

// ---- Hosted instance ----

const std::vector<SSpinePoint>* CBranchMeshNode::GetHostSamples() const
{
    // Returns null without a host, and also if GetSegment leaves pSamples unset. The other
    // arguments are there only to complete the call; callers must test for both null and an empty
    // list.
    if (m_pBranchHost == nullptr)
        return nullptr;
    const std::vector<SSpinePoint>* pSamples = nullptr;
    const SSkinMesh* pSkin = nullptr;
    const SSkinMesh* pWeldSkin = nullptr;
    bool bSkinny = false;
    bool bBreak = false;
    m_pBranchHost->GetSegment(-1, 0, pSamples, pSkin, pWeldSkin, bSkinny, bBreak, true);
    return pSamples;
}

// Turns a distance along the host's spine into a frame and a point, by interpolating between
// samples or by running straight on from one. It returns false only when there are no samples, and
// then leaves every output untouched. The last three pointers may be null.
bool CBranchMeshNode::SampleHostSpine(float fDistance, SMatrix3x3& matFrame, SVector3& vecPoint,
                                      SVertexAttributes* pAttributes, float* pRelative,
                                      std::array<float, 3>* pafColor) const
{
    const std::vector<SSpinePoint>* pSamples = GetHostSamples();
    if (pSamples == nullptr || pSamples->empty())
        return false;
    const std::vector<SSpinePoint>& aSamples = *pSamples;
    const std::size_t n = aSamples.size();
    // On the straight extension of a sample: behind the first, or past the last.
    auto extend = [&](const SSpinePoint& sample, float fAlong, float fRelative) {
        matFrame = BranchMeshTurnedFrame(sample.m_mFrame);
        // A negative fAlong runs backwards, so a distance of -0.5 lands half a unit behind the
        // first sample with a relative position of 0.
        vecPoint = sample.m_vecPosition + matFrame.GetRow(1) * fAlong;
        if (pAttributes != nullptr)
            *pAttributes = sample.m_sAttributes;
        if (pRelative != nullptr)
            *pRelative = fRelative;
        if (pafColor != nullptr)
            *pafColor = BranchMeshUnpackColor(sample.m_uiColor);
        return true;
    };
    if (fDistance < 0.0f)
        return extend(aSamples[0], fDistance, 0.0f);
    std::size_t k = 1;
    // Finds the first sample strictly beyond the distance, which steps over samples of equal
    // length. Starting at 1 guarantees a sample before it. With lengths 0, 1, 2 and 3, a distance
    // of 1.5 stops at k = 2 and lies halfway between samples 1 and 2.
    while (k < n && !(aSamples[k].m_fLength > fDistance))
        ++k;
    if (k < n && k < n - 1)
    {
        const SSpinePoint& a = aSamples[k - 1];
        const SSpinePoint& b = aSamples[k];
        const float fSpan = b.m_fLength - a.m_fLength;
        const float f = fSpan != 0.0f ? (fDistance - a.m_fLength) / fSpan : 0.0f;
        SMatrix3x3 mat;
        for (int i = 0; i < 9; ++i)
            mat.m_afData[i] = a.m_mFrame.m_afData[i] + (b.m_mFrame.m_afData[i] - a.m_mFrame.m_afData[i]) * f;
        // Blending two rotations element by element leaves rows that are neither of unit length
        // nor at right angles, so the frame is repaired before it is turned.
        mat.Orthonormalize();
        matFrame = BranchMeshTurnedFrame(mat);
        vecPoint = a.m_vecPosition + (b.m_vecPosition - a.m_vecPosition) * f;
        if (pAttributes != nullptr)
            *pAttributes = SVertexAttributes::Lerp(a.m_sAttributes, b.m_sAttributes, f, SVertexAttributes::CurrentMode());
        if (pRelative != nullptr)
            *pRelative = std::clamp(a.m_fPositionFraction + (b.m_fPositionFraction - a.m_fPositionFraction) * f, 0.0f,
                                    1.0f);
        if (pafColor != nullptr)
        {
            // Channels are blended after unpacking, as blending the packed integers would carry
            // from one byte into the next.
            const std::array<float, 3> afA = BranchMeshUnpackColor(a.m_uiColor);
            const std::array<float, 3> afB = BranchMeshUnpackColor(b.m_uiColor);
            for (std::size_t c = 0; c < 3; ++c)
                (*pafColor)[c] = afA[c] + (afB[c] - afA[c]) * f;
        }
        return true;
    }
    const SSpinePoint& q = k < n ? aSamples[k - 1] : aSamples[n - 1];
    return extend(q, fDistance - q.m_fLength, 1.0f);
}

// Bends the mesh along the host: a source vertex's y picks a distance on the spine, and its x and
// z are laid out across the frame found there. Frames, attributes and colours therefore vary from
// vertex to vertex, unlike in the rigid builder.
void CBranchMeshNode::BuildHostedInstance(SLodGeometry& record, int nLod, float fValue)
{
    record.m_main.m_bVertexPivots = true;
    int nMeshLod = 0;
    const SMeshInfo* pMesh = BeginInstance(record, fValue, nMeshLod);
    if (pMesh == nullptr)
        return;
    const CAssets::SMeshLod& lod = pMesh->m_vLods[std::size_t(nMeshLod)];
    const float h = lod.Extents[4] - lod.Extents[1];
    const std::vector<SSpinePoint>* pSamples = GetHostSamples();
    // The loop divides by h, so a mesh flat in y cannot be placed along a spine. Writing the test
    // as a negated comparison also refuses a NaN height.
    if (!(h > 0.0f) || pSamples == nullptr || pSamples->empty())
    {
        ClearGeometry(record);
        return;
    }
    // The node takes its orientation from the start of the spine. GetAnchorFrame falls back on it
    // for anchors that lie before that start.
    m_matStartFrame = BranchMeshTurnedFrame(pSamples->front().m_mFrame);
    m_matOrientation = m_matStartFrame;

    CTreeModel* pModel = MeshModel();
    SSkinMesh& main = record.m_main;
    CopyMeshLevel(lod, main);

    const CNode* pParent = GetParentNode();
    float e = 0.0f;
    // When locked, the length is the parent's size measure alone and the scale parameters have no
    // effect; otherwise the size is worked out as in the rigid builder.
    if (ParamBool(R_DEFORMATION_LOCK_TO_PARENT))
    {
        e = pParent != nullptr ? pParent->GetSizeMeasure() : 0.0f;
    }
    else
    {
        float fActual = ParamFloat(R_MESH_SCALE) * GetSizeScalar();
        if (ParamBool(R_MESH_USE_ACTUAL_SIZE))
            fActual *= lod.OrigScale;
        e = fActual + ParamFloat(R_MESH_PERCENT_OF_PARENT) * (pParent != nullptr ? pParent->GetSizeMeasure() : 0.0f);
    }
    e *= m_fGroupScale;
    m_fMeshScale = e;
    // The percentage refers to the host's size, not the parent's: 1 plus 0.25 of a host measuring
    // 8 starts the mesh at distance 3. The host cannot be null here, since GetHostSamples returned
    // samples.
    m_fStartOffset = ParamFloat(R_DEFORMATION_START_ABSOLUTE) +
                     ParamFloat(R_DEFORMATION_START_PERCENT_OF_PARENT) * m_pBranchHost->GetSizeMeasure();
    const float r = ParamFloat(R_DEFORMATION_RADIAL_SCALE);

    const bool bColors = pModel != nullptr && pModel->IsComputingVertexColors();
    const std::array<float, 3> afValue = {ParamFloat(R_VERTEX_COLOR_RED_VALUE), ParamFloat(R_VERTEX_COLOR_GREEN_VALUE),
                                          ParamFloat(R_VERTEX_COLOR_BLUE_VALUE)};
    const std::array<float, 3> afBase = bColors ? GetColorBase() : std::array<float, 3>{};
    const bool bSpineColor = !bColors && SVertexAttributes::CurrentMode() == 8;
    const std::uint64_t uiKey = reinterpret_cast<std::uintptr_t>(this);
    // The height band of the placed mesh along the node's own Z axis, for relative terrain masks.
    const SVector3 vecUp = m_matOrientation.GetRow(2).Normalized();

    SBox box;
    m_fMinLocalZ = 3.4028235e38f;
    m_fMaxLocalZ = -3.4028235e38f;
    for (std::size_t j = 0; j < lod.Vertices.size(); ++j)
    {
        const SMeshLodVertex& source = lod.Vertices[j];
        // Height is normalised by h and then stretched to e: with h = 2, e = 6 and an offset of 1,
        // a source y of 0.5 lands at distance 2.5.
        const float J = source.Position.y / h * e + m_fStartOffset;
        SMatrix3x3 F;
        SVector3 S;
        SVertexAttributes attributes;
        float g = 0.0f;
        std::array<float, 3> afSpine{};
        // The result needs no test, because an empty or missing sample list has already ended the
        // build.
        SampleHostSpine(J, F, S, &attributes, &g, &afSpine);

        SMeshVertex& vertex = main.m_pVertices[j];
        SMeshVertexExtra& extra = main.m_pVertexExtras[j];
        BranchMeshFillVertex(source, F, attributes, m_vecStartPosition, uiKey, vertex, extra);
        // Source y is absent here because it was used up in choosing S. The radial scale r widens
        // the mesh across the spine without changing its length.
        SVector3 vecPosition = S + F.GetRow(0) * (source.Position.x * e * r) + F.GetRow(2) * (source.Position.z * e * r);
        vertex.m_afLodData[0] = vecPosition.x;
        vertex.m_afLodData[1] = vecPosition.y;
        vertex.m_afLodData[2] = vecPosition.z;
        if (vecPosition.Length() < 0.001f * e)
            vecPosition.z += 0.001f * e;
        vertex.m_vecPosition = vecPosition;
        // Keeps the relative position on the spine with the vertex; AddGeometryBatches later uses
        // it to ask the host for a bone.
        extra.m_afValues16[0] = g;
        extra.m_vSavedPosition = vecPosition;
        extra.m_vLodSource = S;

        const float fLocalZ = (vecPosition - m_vecStartPosition).Dot(vecUp);
        m_fMinLocalZ = std::min(m_fMinLocalZ, fLocalZ);
        m_fMaxLocalZ = std::max(m_fMaxLocalZ, fLocalZ);

        if (bColors)
        {
            // The curves are read at the source y limited to 0..1, not at the stored vertex
            // distances the rigid builder uses, and neither mesh colour nor paint is mixed in.
            const float x = std::clamp(source.Position.y, 0.0f, 1.0f);
            vertex.m_uiColor = BranchMeshPackColor(
                std::clamp(ParamCurve(x, R_VERTEX_COLOR_RED_VALUE) * afValue[0] + afBase[0], 0.0f, 1.0f),
                std::clamp(ParamCurve(x, R_VERTEX_COLOR_GREEN_VALUE) * afValue[1] + afBase[1], 0.0f,
                           1.0f),
                std::clamp(ParamCurve(x, R_VERTEX_COLOR_BLUE_VALUE) * afValue[2] + afBase[2], 0.0f,
                           1.0f));
        }
        else if (bSpineColor)
        {
            vertex.m_uiColor = BranchMeshPackColor(afSpine[0], afSpine[1], afSpine[2]);
        }
        else
        {
            vertex.m_uiColor = 0xffffffffu;
        }
        box.AddPoint(vecPosition);
    }
    FinishInstance(record, nLod, pMesh, nMeshLod, box);
}

// ---- Anchor frames ----

bool CBranchMeshNode::FindPlacedSite(int nAnchorIndex, SPlacedSite& site, bool bReport) const
{
    // Resolves an anchor index to a triangle of the built LOD 0 mesh plus its weights. The
    // contents of site count only when the result is true, as a late check can fail after part of
    // it has been filled.
    const SMeshInfo* pMesh = FindMeshAsset(m_nMeshId);
    if (!TestState(NS_VALID_POSITION) || m_cLod0.m_main.m_uiNumVertices == 0 || pMesh == nullptr || nAnchorIndex < 0)
        return false;
    const int nMeshLod = ChooseMeshLod(pMesh, ParamCurve(0.0f, R_DYNAMIC_LOD_MESH_INDEX));
    if (nMeshLod < 0 || std::size_t(nMeshLod) >= pMesh->m_vLods.size())
        return false;
    const CAssets::SMeshLod& lod = pMesh->m_vLods[std::size_t(nMeshLod)];
    const bool bFrames = !lod.m_vInstances.empty();
    // Frame anchors take precedence: when the level has any, the index counts in that list and
    // point anchors are ignored. Only an index past the end is reported; the other failures are
    // silent.
    if (std::size_t(nAnchorIndex) >= (bFrames ? lod.m_vInstances.size() : lod.Anchors.size()))
    {
        if (bReport)
            const_cast<CBranchMeshNode*>(this)->ReportMessage(knBranchMeshAnchorOutOfRange);
        return false;
    }
    // The reset clears both anchor pointers, so exactly one is set afterwards. GetAnchorFrame
    // tells the two kinds apart by testing m_pFrame.
    site = SPlacedSite();
    site.m_pLevel = &lod;
    std::int64_t nFirst = 0;
    if (bFrames)
    {
        site.m_pFrame = &lod.m_vInstances[std::size_t(nAnchorIndex)];
        nFirst = site.m_pFrame->m_nFirstIndex;
        site.m_vecWeights = site.m_pFrame->m_vPoint;
    }
    else
    {
        site.m_pPoint = &lod.Anchors[std::size_t(nAnchorIndex)];
        nFirst = site.m_pPoint->FirstIndex;
        site.m_vecWeights = site.m_pPoint->BasePoint;
    }
    // The anchor's triangle must lie in the built mesh: the file may name any index, and an
    // anchor node that found no surface has none.
    const SSkinMesh& main = m_cLod0.m_main;
    // All three corners must fit both lists, since the caller reads the same offsets in the built
    // and the source indices. With 6 indices, a first index of 3 passes (3 + 2 = 5) and 4 does
    // not. The 64-bit type keeps the addition from overflowing.
    if (nFirst < 0 || std::uint64_t(nFirst) + 2 >= main.m_uiNumIndices ||
        std::uint64_t(nFirst) + 2 >= lod.Indices.size())
        return false;
    for (int k = 0; k < 3; ++k)
    {
        if (main.m_pIndices[std::size_t(nFirst) + std::size_t(k)] >= main.m_uiNumVertices)
            return false;
    }
    site.m_nFirst = std::size_t(nFirst);
    return true;
}

// The position comes from the built triangle, so it follows bending and displacement. The axes
// come from the source triangle or the anchor itself and are then turned into the placed mesh's
// frame.
bool CBranchMeshNode::GetAnchorFrame(int nAnchorIndex, SVector3& vecPosition, SMatrix3x3& matFrame)
{
    SPlacedSite site;
    if (!FindPlacedSite(nAnchorIndex, site, true))
        return false;
    const CAssets::SMeshLod& lod = *site.m_pLevel;
    const SSkinMesh& main = m_cLod0.m_main;
    const std::size_t nFirst = site.m_nFirst;
    const SVector3& w = site.m_vecWeights;
    const SVector3 p0 = main.m_pVertices[main.m_pIndices[nFirst]].m_vecPosition;
    const SVector3 p1 = main.m_pVertices[main.m_pIndices[nFirst + 1]].m_vecPosition;
    const SVector3 p2 = main.m_pVertices[main.m_pIndices[nFirst + 2]].m_vecPosition;
    // The weights blend the corners: (1, 0, 0) is the first corner and (0.5, 0.5, 0) the middle of
    // the first edge.
    vecPosition = p0 * w.x + p1 * w.y + p2 * w.z;

    const auto sourceOf = [&](std::size_t k) -> const SMeshLodVertex& {
        return lod.Vertices[std::size_t(std::max(lod.Indices[nFirst + k], 0))];
    };
    const SMeshLodVertex& s0 = sourceOf(0);
    const SMeshLodVertex& s1 = sourceOf(1);
    const SMeshLodVertex& s2 = sourceOf(2);
    SMatrix3x3 matAxes;
    if (site.m_pFrame != nullptr)
    {
        // A frame anchor carries its own axes in the mesh's space.
        matAxes = site.m_pFrame->m_mOrientation;
    }
    else
    {
        // A point anchor's axes: along the triangle towards the direction point, the triangle's
        // normal, and the third axis across them.
        const SVector3 a = s0.Position * w.x + s1.Position * w.y + s2.Position * w.z;
        const SVector3& d = site.m_pPoint->DirectionPoint;
        const SVector3 b = s0.Position * d.x + s1.Position * d.y + s2.Position * d.z;
        SVector3 vecNormal = (s1.Position - s0.Position).Cross(s2.Position - s0.Position);
        SVector3 vecAlong = b - a;
        // When the direction point coincides with the anchor there is no direction to normalise,
        // so the triangle's first edge takes its place.
        if (vecAlong.LengthSquared() == 0.0f)
            vecAlong = s1.Position - s0.Position;
        matAxes.SetRow(2, vecNormal.Normalized());
        matAxes.SetRow(1, vecAlong.Normalized());
        // Has to come after rows 1 and 2 are set, because it is their cross product.
        matAxes.SetRow(0, matAxes.GetRow(1).Cross(matAxes.GetRow(2)).Normalized());
    }

    SMatrix3x3 G = m_matOrientation;
    bool bResult = true;
    if (m_pBranchHost != nullptr)
    {
        const float fHeight = lod.Extents[4] - lod.Extents[1];
        const float fY = s0.Position.y * w.x + s1.Position.y * w.y + s2.Position.y * w.z;
        const float D =
            fHeight > 0.0f ? (fY - lod.Extents[1]) / fHeight * m_fMeshScale + m_fStartOffset : m_fStartOffset;
        SVector3 vecPoint;
        SMatrix3x3 matSpine;
        // An anchor before the spine's start is still sampled at 0 so that a missing spine is
        // noticed, but it keeps m_matOrientation. On failure the outputs are still written with
        // that orientation and only the result is false.
        if (!SampleHostSpine(std::max(D, 0.0f), matSpine, vecPoint, nullptr, nullptr, nullptr))
            bResult = false;
        else if (D >= 0.0f)
            G = matSpine;
    }
    for (int k = 0; k < 3; ++k)
    {
        const SVector3 vecAxis = matAxes.GetRow(k);
        // Each anchor axis is a mix of G's rows, which carries it from mesh space into the frame
        // of the placed mesh at that point.
        matFrame.SetRow(k, G.GetRow(0) * vecAxis.x + G.GetRow(1) * vecAxis.y + G.GetRow(2) * vecAxis.z);
    }
    matFrame.Orthonormalize();
    return bResult;
}
