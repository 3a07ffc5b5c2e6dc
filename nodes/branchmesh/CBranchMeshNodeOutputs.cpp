/*
 * Hands the built meshes on to rendering, export, drawing, the property bar and stitch baking.
 * Rendering and export pick a level's record, skip it when collapsed, and pass on its main and
 * weld meshes as separate batches. Baking goes through the same export method: BakeStitchMaps sets
 * DS_BAKING around the call that makes the maps, and while it is set AddGeometryBatches offers
 * just the LOD 0 main mesh. CreateStitchMaterial runs that bake first and builds a material from
 * the path it returns.
 */
#include "nodes/branchmesh/CBranchMeshNode.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/SCameraView.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/IExportGeometrySink.h"
#include "nodes/LeafParameters.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Draw-flag bits: vertex frames of the selected nodes' meshes, and the weld guides.
constexpr std::uint32_t kuBranchMeshDrawEdges = 0x100;
constexpr std::uint32_t kuBranchMeshDrawWeldGuides = 0x80;
constexpr int knBranchMeshCirclePoints = 64;

// "Wind:Apply" values.
constexpr std::int32_t knBranchMeshWindAuto = 0;
constexpr std::int32_t knBranchMeshWindYes = 1;

void BranchMeshVertex(const SVector3& v)
{
    glVertex3f(v.x, v.y, v.z);
}
} // namespace

// ---- Render batches ----

int CBranchMeshNode::GetShaderKey() const
{
    // Key 0 is returned for "yes" and for "auto" when any one of three things holds: there is a
    // host, triangles were removed, or spine weights are not disabled.
    const std::int32_t nApply = ParamInt(R_WIND_APPLY);
    if (nApply == knBranchMeshWindYes)
        return 0;
    // "Auto" keeps the wind on a hosted, cut or spine-driven mesh.
    if (nApply == knBranchMeshWindAuto &&
        !(m_pBranchHost == nullptr && m_nRemovedTriangles == 0 &&
          ParamInt(R_WIND_COMPUTE_WEIGHTS_FROM_SPINES) == SPINE_WIND_DISABLED))
        return 0;
    // Reached with any other apply value, or with "auto" on a mesh without a host, uncut and with
    // spine weights disabled. The kind of LOD then decides.
    return LodKind() == 0 ? 0 : 15;
}

// Submits the node's batches once and then ignores further calls until the state is cleared or
// bForce is given. The state is set only at the very end, so a call that leaves early, for
// instance for another bucket, does not use up the submission.
void CBranchMeshNode::SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce)
{
    if (TestState(NS_BATCHES_SUBMITTED) && !bForce)
        return;
    if (TestState(NS_DELETED) || IsRemoved() || IsCulled() || !IsDrawable(false) || IsHidden() ||
        m_pGenerator == nullptr || m_pGenerator->IsHidden())
        return;
    // Each node belongs to one bucket: with m_nRandomBucket 7 and 4 buckets it answers to bucket 3
    // only. The max keeps a count of 0 from dividing by zero.
    if (nBucket != m_nRandomBucket % std::max(nBucketCount, 1))
        return;
    SLodGeometry* pRecord = GetLodRecord(nRow);
    if (pRecord == nullptr || pRecord->m_bCollapsed)
        return;
    const std::int32_t nShader = GetShaderKey();
    // A render material id above 0 replaces the node's own material and also changes the batch
    // kind, so the two must be chosen together.
    const bool bRenderMaterial = m_nRenderMaterialId > 0;
    const std::int32_t nBatchKind = bRenderMaterial ? 36 : 0;
    const std::uint32_t uMaterial = std::uint32_t(bRenderMaterial ? m_nRenderMaterialId : m_nMaterialId);
    SBox box;
    GetBoundingBox(box);
    pRecord->m_main.SetBounds(box);
    // The removed-triangle count belongs to the main mesh, so the weld mesh is submitted with 0.
    // Both use the same shader, row, bucket and material.
    m_pGenerator->AddRenderBatch(nShader, nKey, nBatchKind, nRow, nBucket, uMaterial, &pRecord->m_main, 0, 0,
                                 m_nRemovedTriangles);
    if (pRecord->m_weld.m_uiNumIndices > 0)
        m_pGenerator->AddRenderBatch(nShader, nKey, nBatchKind, nRow, nBucket, uMaterial, &pRecord->m_weld, 0, 0, 0);
    SetState(NS_BATCHES_SUBMITTED, true);
}

// A node without a generator still delivers its LOD 0 parts here, whereas SubmitRenderBatches
// refuses one.
void CBranchMeshNode::CollectRenderParts(std::vector<SSkinMesh*>& apParts)
{
    if (TestState(NS_DELETED) || IsRemoved() || IsHidden() || (m_pGenerator != nullptr && m_pGenerator->IsHidden()))
        return;
    CollectLodParts(0, apParts);
}

// ---- Export ----

void CBranchMeshNode::AddGeometryBatches(IExportGeometrySink& geometry)
{
    SGeometryBatch batch;
    batch.m_pNode = this;
    batch.m_pGenerator = m_pGenerator;
    batch.m_eGeometryType = SGeometryBatch::Meshes;
    batch.m_nMeshAssetId = m_nMeshId;
    batch.m_fLightmapScale = ParamFloat(R_LIGHTMAP_WEIGHT);
    // The batch points at this node's own parameter, so the node must outlive any use of the
    // batch.
    batch.m_pLightmapParameter = &m_aParameters[R_LIGHTMAP_WEIGHT];
    batch.m_pLightmapCurve = m_pGenerator != nullptr ? m_pGenerator->GetPropertyCurve(R_LIGHTMAP_WEIGHT) : nullptr;
    // A bake skips the selection and activity filters below and uses the node's own material, not
    // the render material.
    if ((m_uDrawState & DS_BAKING) != 0)
    {
        batch.m_nMaterialId = m_nMaterialId;
        batch.m_pMesh = &m_cLod0.m_main;
        if (m_cLod0.m_main.m_uiNumIndices > 0)
            geometry.AddBatch(batch);
        return;
    }
    const SExportOptions& options = geometry.GetExportOptions();
    const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
    if ((options.m_bGroupingOnlySelected && !bSelected) || !IsActiveInHierarchy(false))
        return;
    SLodGeometry* pRecord = GetLodRecord(options.m_nCurrentLod);
    if (pRecord == nullptr || pRecord->m_bCollapsed)
        return;

    // Bone ids: a hosted mesh moves vertex by vertex with its host's bones, a rigid one as a whole.
    if (m_pBranchHost != nullptr)
    {
        for (SSkinMesh* pPart : {&pRecord->m_main, &pRecord->m_weld})
        {
            // Each vertex finds its bone through the relative spine position BuildHostedInstance
            // stored in m_afValues16[0].
            for (std::uint32_t i = 0; i < pPart->m_uiNumVertices; ++i)
                pPart->m_pVertexExtras[i].m_nBoneId =
                    std::int32_t(m_pBranchHost->GetBoneIdAt(pPart->m_pVertexExtras[i].m_afValues16[0]));
        }
    }
    else
    {
        CNode* pParent = GetParentNode();
        const std::int32_t nBone =
            pParent != nullptr
                ? std::int32_t(pParent->GetChildBoneId(GetPositionAlong() + GetCommonEditValue(CE_POSITION), m_uiSeedId))
                : 0;
        // Ids are written into the meshes before AddBatch is called, since the batch refers to a
        // mesh by pointer. Without a parent the bone is 0.
        pRecord->m_main.SetVertexId(nBone);
        pRecord->m_weld.SetVertexId(nBone);
    }
    batch.m_nLod = options.m_nCurrentLod;
    batch.m_nMaterialId = GetRenderMaterialId();
    // One batch object serves both parts, with just m_pMesh changed between the calls; a part
    // without indices is left out.
    for (SSkinMesh* pPart : {&pRecord->m_main, &pRecord->m_weld})
    {
        if (pPart->m_uiNumIndices == 0)
            continue;
        batch.m_pMesh = pPart;
        geometry.AddBatch(batch);
    }
}

// ---- Drawing ----

void CBranchMeshNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    // Leaving here also skips the children, while a hidden node falls through and still has its
    // children drawn.
    if (TestState(NS_DELETED) || TestState(NS_REMOVED))
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bModelOnly = pApp != nullptr && (pApp->IsRenderingImage() || pApp->IsBeautyRender());
    const bool bHidden = IsHiddenOrIsolated() || (m_pGenerator != nullptr && m_pGenerator->IsHiddenOrIsolated());
    const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
    const CTreeModel* pModel = MeshModel();
    if (!bModelOnly && !bHidden && bSelected && pModel != nullptr)
    {
        // Saves the line, point, colour and enable state that the overlays change. The matching
        // glPopAttrib closes this block, so nothing in between may return early.
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT);
        const std::uint32_t uFlags = pModel->GetDrawFlags();
        if (const SLodGeometry* pRecord = GetLodRecord(nLevel); pRecord != nullptr && (uFlags & kuBranchMeshDrawEdges) != 0)
        {
            pRecord->m_main.DrawLines(m_pBranchHost != nullptr, nullptr, false, 0.1f * m_fMeshScale);
            pRecord->m_weld.DrawLines(m_pBranchHost != nullptr, nullptr, false, 0.1f * m_fMeshScale);
        }
        const bool bFailed = (m_uDrawState & DS_WELD_FAILED) != 0;
        // A failed weld is drawn whatever the guide flag says, in red; a successful one is drawn
        // in cyan and only when the flag is set.
        if ((m_uDrawState & DS_WELD_COMPUTED) != 0 && (bFailed || (uFlags & kuBranchMeshDrawWeldGuides) != 0))
        {
            glLineWidth(2.0f);
            if (bFailed)
                glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
            else
                glColor4f(0.0f, 1.0f, 1.0f, 1.0f);
            const SVector3 vecX = m_matOrientation.GetRow(0);
            const SVector3 vecZ = m_matOrientation.GetRow(2);
            const float r = m_fWeldRadius;
            // Points lie in the plane of the orientation's rows 0 and 2, so the circles stand at
            // right angles to row 1.
            const auto circlePoint = [&](const SVector3& vecCentre, float fAngle) {
                return vecCentre + vecX * (r * std::cos(fAngle)) + vecZ * (r * std::sin(fAngle));
            };
            for (const SVector3& vecCentre : {m_vWeldStart, m_vWeldEnd})
            {
                glBegin(GL_LINE_LOOP);
                // Dividing by 63 makes the last of the 64 points fall on the first again, at a
                // full turn.
                for (int i = 0; i < knBranchMeshCirclePoints; ++i)
                    BranchMeshVertex(circlePoint(vecCentre, float(i) / float(knBranchMeshCirclePoints - 1) * 2.0f *
                                                                std::numbers::pi_v<float>));
                glEnd();
            }
            glBegin(GL_LINES);
            for (int k = 0; k < 4; ++k)
            {
                const float fAngle = float(k) * 0.5f * std::numbers::pi_v<float>;
                const SVector3 a = circlePoint(m_vWeldStart, fAngle);
                const SVector3 b = circlePoint(m_vWeldEnd, fAngle);
                const SVector3 d = (b - a).Normalized();
                // Crossing with the view direction keeps the arrowheads spread flat to the viewer.
                // With r = 2 each barb runs 0.2 back from the tip and 0.1 to the side.
                const SVector3 s = view.m_vDirection.Cross(d).Normalized();
                BranchMeshVertex(a);
                BranchMeshVertex(b);
                for (const float fSide : {1.0f, -1.0f})
                {
                    BranchMeshVertex(b);
                    BranchMeshVertex(b - d * (0.1f * r) + s * (fSide * 0.05f * r));
                }
            }
            glEnd();
            glLineWidth(1.0f);
        }
        // Shown only when the node itself is selected, not just its generator. The list holds
        // pairs, so the points mark every even entry and the lines join it to the next; the i + 1
        // test leaves out an unpaired last entry.
        if (IsSelected() && !m_aWeldMisses.empty())
        {
            glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
            glPointSize(10.0f);
            glBegin(GL_POINTS);
            for (std::size_t i = 0; i < m_aWeldMisses.size(); i += 2)
                BranchMeshVertex(m_aWeldMisses[i]);
            glEnd();
            glBegin(GL_LINES);
            for (std::size_t i = 0; i + 1 < m_aWeldMisses.size(); i += 2)
            {
                BranchMeshVertex(m_aWeldMisses[i]);
                BranchMeshVertex(m_aWeldMisses[i + 1]);
            }
            glEnd();
        }
        glPopAttrib();
    }
    if (bDrawChildren)
        CNode::Draw(bDrawChildren, nLevel, nMode, view);
}

// ---- Property bar ----

bool CBranchMeshNode::IsPropertyVisible(ZelProperty* pProperty, const PropertyList* /*pGeneratorProperties*/,
                                        bool /*bHandDrawn*/, bool bDisplayFlag) const
{
    if (pProperty == nullptr)
        return true;
    const QString strName = pProperty->GetName();
    for (const char* szHidden : {"Weld:Geometry:Spacing", "Weld:Geometry:Stretch", "Weld:Geometry:Shift",
                                 "Vertex Color:Hidden Green:Value"})
    {
        if (strName == QLatin1String(szHidden))
            return false;
    }
    if (!bDisplayFlag && strName.contains(QStringLiteral("Vertex Color:")))
        return false;
    if (strName.contains(QStringLiteral("Forces:")))
        return false;
    // The mesh's own scale means nothing while it follows a host's spine.
    if (strName == QStringLiteral("Mesh:Scale") || strName == QStringLiteral("Mesh:+ % of parent"))
        pProperty->SetEnabled(m_pBranchHost == nullptr);
    return true;
}

bool CBranchMeshNode::IsPropertyEnabled(const ZelProperty* pProperty) const
{
    if (pProperty == nullptr)
        return true;
    const QString strName = pProperty->GetName();
    if (strName == QStringLiteral("Common:Number of children"))
        return false;
    // These names are refused only for a node with its own properties; otherwise they pass on to
    // the vertex colour test.
    if (TestState(NS_OWN_PROPERTIES))
    {
        for (const char* szOff : {"Weld:Geometry:Spacing", "Weld:Geometry:Stretch", "Weld:Geometry:Shift",
                                  "Vertex Color:Hidden Green:Value"})
        {
            if (strName == QLatin1String(szOff))
                return false;
        }
    }
    const CTreeModel* pModel = MeshModel();
    // A missing model counts as one that computes no vertex colours, so the colour rows are
    // disabled then too.
    if ((pModel == nullptr || !pModel->IsComputingVertexColors()) && strName.contains(QStringLiteral("Vertex Color:")))
        return false;
    return true;
}

// ---- Lightmaps ----

void CBranchMeshNode::ResetLightmapScalars()
{
    ReloadLeafLightmapRecord(*this, R_LIGHTMAP_WEIGHT);
    CNode::ResetLightmapScalars();
}

void CBranchMeshNode::ResetLightmapWeights(PropertyList& aGeneratorProperties)
{
    ResetDroopingLightmapWeight(aGeneratorProperties, R_LIGHTMAP_WEIGHT);
}

// ---- Stitch bakes ----

void CBranchMeshNode::SetBaking(bool bBaking)
{
    // The bit operations widen to int, so the result is cast back to the 8-bit state.
    m_uDrawState = bBaking ? std::uint8_t(m_uDrawState | DS_BAKING) : std::uint8_t(m_uDrawState & ~DS_BAKING);
}

// Bakes this node together with its stitch children. strPath goes in as the path handed to the
// bake and comes back as the bake's result, empty if it was cancelled, failed or had no
// application object to run it.
bool CBranchMeshNode::BakeStitchMaps(QString& strPath)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    ZelSysApp::PrintMessage(pApp, "\nBaking stitches...\n");
    std::vector<CNode*> apNodes = {this};
    std::vector<CNode*> apBands;
    for (ZelDisplayObject* pChild : GetChildList())
    {
        if (CNode* pNode = CNode::AsNodeObject(pChild); pNode != nullptr && pNode->IsStitch())
        {
            apNodes.push_back(pNode);
            if (pNode->HasBandMesh())
                apBands.push_back(pNode);
        }
    }
    std::pair<float, float> size(0.0f, 0.0f);
    const CTreeModel* pModel = MeshModel();
    if (const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr)
        size = pAssets->GetMaterialTextureSize(m_nMaterialId);
    const float afScales[4] = {1.0f, 0.5f, 0.25f, 0.125f};
    // A resolution setting outside 0..3 is pulled to the nearest entry. Setting 1 halves a 2048 by
    // 1024 texture to 1024 by 512; without a model or assets the size stays 0 by 0.
    const float fScale = afScales[std::clamp(ParamInt(R_TOOLS_RESOLUTION), 0, 3)];
    const int nWidth = int(size.first * fScale);
    const int nHeight = int(size.second * fScale);

    // Both switches must be on before BakeNodeMaps gathers geometry. They are undone before the
    // empty-path test, so a cancelled bake also leaves the nodes in their normal state.
    SetBaking(true);
    for (CNode* pBand : apBands)
        pBand->SetUseBakeTangentMesh(true);
    strPath = pApp != nullptr ? pApp->BakeNodeMaps(std::vector<ZelBase*>(apNodes.begin(), apNodes.end()), nWidth,
                                                   nHeight, strPath, true)
                              : QString();
    for (CNode* pBand : apBands)
        pBand->SetUseBakeTangentMesh(false);
    SetBaking(false);
    // An empty path is a cancelled or failed bake, which is not done.
    if (strPath.isEmpty())
        return false;
    ZelSysApp::PrintMessage(pApp, "Done.\n\n");
    return true;
}

// Every failure ends in 0: a cancelled bake, missing assets, or a negative id from the texture
// assignment. The asset refresh is requested only once a material exists.
std::int32_t CBranchMeshNode::CreateStitchMaterial()
{
    QString strPath;
    if (!BakeStitchMaps(strPath))
        return 0;
    CTreeModel* pModel = MeshModel();
    CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    if (pAssets == nullptr)
        return 0;
    const std::int32_t nMaterial = pAssets->AssignTexturesBySuffix(strPath.toStdString(), false);
    if (nMaterial < 0)
        return 0;
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestAssetRefresh(1);
    return nMaterial;
}
