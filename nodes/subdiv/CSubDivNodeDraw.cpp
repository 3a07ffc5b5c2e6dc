/*
 * Turns a limb's finished branch and cap skins into render batches, viewport overlays, export
 * batches and XML. The skins, rings, bones and cage quads are shared state that these methods
 * mostly read; export also writes bone ids into the skins, and loading can replace the skins
 * outright. Deleted or culled nodes leave the drawing methods early, while export and the extra
 * XML depend on the node being active in the hierarchy. The cage quads matter only where the
 * intersection failed, and then serve both as a coloured wireframe and as a filled shape for depth
 * picking.
 */
#include "nodes/subdiv/CSubDivNode.h"

#include "framework/SMeshVertexExtra.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/IExportGeometrySink.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/SpineBrushDrawing.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>

namespace
{
// The viewport's switches in the model's draw flags.
constexpr std::uint32_t kuSubDivDrawBones = 0x20;
constexpr std::uint32_t kuSubDivDrawHints = 0x80;
constexpr std::uint32_t kuSubDivDrawNormals = 0x100;
constexpr std::uint32_t kuSubDivDrawCages = 0x100000;
// Shader classes of the branch and cap batches.
constexpr std::int32_t knSubDivBranchBatch = 3;
constexpr std::int32_t knSubDivCapBatch = 5;

// Without a generator or model the result is 0, so every viewport switch reads as off and callers
// need no null checks.
std::uint32_t SubDivDrawFlags(const CGenerator* pGenerator)
{
    const CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetModel() : nullptr;
    return pModel != nullptr ? pModel->GetDrawFlags() : 0u;
}

// Probes for a child and steps straight back out, leaving the reader where it was. The skin reader
// can then be started from the parent element.
bool SubDivHasChild(ZelMasterXMLInterface& xml, const char* szName)
{
    if (!xml.EnterChild(szName))
        return false;
    xml.ExitChild();
    return true;
}
} // namespace

void CSubDivNode::SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce)
{
    // bForce bypasses only this flag; every check below still applies. The flag is set at the very
    // end, so a call that leaves early, for a dirty node or another bucket, does not block a later
    // submission.
    if (TestState(NS_BATCHES_SUBMITTED) && !bForce)
        return;
    if (TestState(NS_DELETED) || TestState(NS_CULLED) || TestState(NS_STRUCTURE_DIRTY) ||
        TestState(NS_GEOMETRY_DIRTY) || !TestState(NS_VISIBLE) || IsHidden() || TestState(NS_REMOVED))
        return;
    if (m_pGenerator == nullptr || m_pGenerator->IsHidden())
        return;
    // Each node belongs to one bucket: a random value of 7 with 4 buckets lands in bucket 3, and
    // calls for the others do nothing. Raising the count to at least 1 avoids a modulo by zero and
    // puts every non-negative value in bucket 0 or, with one bucket, the same place.
    if (nBucket != m_nRandomBucket % std::max(nBucketCount, 1))
        return;
    SBox box;
    GetBoundingBox(box);
    // Bounds are set before the skin's address is handed to the generator. Both skins get the box
    // of the whole node rather than one of their own.
    m_sBranchSkin.SetBounds(box);
    m_pGenerator->AddRenderBatch(knSubDivBranchBatch, nKey, R_MATERIALS_BRANCH, nRow, nBucket,
                                 std::uint32_t(m_nBranchMaterial), &m_sBranchSkin, 0, 0, 0);
    m_sCapSkin.SetBounds(box);
    m_pGenerator->AddRenderBatch(knSubDivCapBatch, nKey, R_MATERIALS_CAP, nRow, nBucket, std::uint32_t(m_nCapMaterial),
                                 &m_sCapSkin, 0, 0, 0);
    SetState(NS_BATCHES_SUBMITTED, true);
}

void CSubDivNode::CollectRenderParts(std::vector<SSkinMesh*>& apParts)
{
    if (TestState(NS_DELETED) || TestState(NS_CULLED) || TestState(NS_REMOVED))
        return;
    SBox box;
    GetBoundingBox(box);
    m_sBranchSkin.SetBounds(box);
    // With cages shown the viewport draws the quads instead.
    if ((SubDivDrawFlags(m_pGenerator) & kuSubDivDrawCages) != 0)
        return;
    apParts.push_back(&m_sBranchSkin);
    apParts.push_back(&m_sCapSkin);
}

void CSubDivNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    if (TestState(NS_DELETED) || TestState(NS_CULLED))
        return;
    const std::uint32_t uFlags = SubDivDrawFlags(m_pGenerator);
    const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
    ZelSysApp* pApp = ZelSysApp::Get();
    // Editing means an active manipulator mode or the space bar held down; either shows failed
    // cages on unselected nodes too.
    const bool bEditing = pApp != nullptr && (pApp->GetManipulatorMode() >= 1 || pApp->IsKeyDown(' '));
    // The cage switch alone shows nothing here: the intersection must have failed as well. Red
    // marks faulty quads, orange a failure without them.
    if (m_bIntersectionFailed && (uFlags & kuSubDivDrawCages) != 0 && (bSelected || bEditing))
    {
        glLineWidth(1.0f);
        if (m_bFaultyQuads)
            glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
        else
            glColor4f(1.0f, 0.5f, 0.0f, 1.0f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glDisable(GL_LINE_SMOOTH); // smoothed polygon-mode lines come out in stray colours on software OpenGL
        glBegin(GL_QUADS);
        for (const SCageFace& quad : m_vecQuads)
            for (const SCageFace::SCorner& corner : quad.m_aCorners)
                glVertex3fv(corner.m_afPosition);
        glEnd();
        // Polygon mode is global GL state, so it goes back to filled before anything else is
        // drawn.
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    const bool bHidden = IsHidden() || (m_pGenerator != nullptr && m_pGenerator->IsHidden());
    // Bones need only their switch and a visible node, whereas normals and hints below also need a
    // selection. Selection merely changes the bone colour.
    if (!bHidden && (uFlags & kuSubDivDrawBones) != 0 && !m_vecBones.empty())
        DrawBones(bDrawChildren, bSelected);
    if (!bHidden && bSelected)
    {
        if ((uFlags & kuSubDivDrawNormals) != 0)
        {
            SBox box;
            GetBoundingBox(box);
            const SVector3 vecExtent = box.IsValid() ? box.m_vecMax - box.m_vecMin : SVector3();
            const float fLength = 0.05f * std::max({vecExtent.x, vecExtent.y, vecExtent.z});
            m_sBranchSkin.DrawLines(false, nullptr, false, fLength);
            m_sCapSkin.DrawLines(false, nullptr, false, fLength);
        }
        if ((uFlags & kuSubDivDrawHints) != 0)
        {
            glColor4f(1.0f, 0.5f, 0.0f, 1.0f);
            // With the depth test off, the spine line and ring vertices show through the skin that
            // surrounds them. It is switched on again straight after, so later drawing is depth
            // sorted.
            glDisable(GL_DEPTH_TEST);
            glBegin(GL_LINE_STRIP);
            for (const SSpinePoint& ring : m_vecRings)
                glVertex3f(ring.m_vecPosition.x, ring.m_vecPosition.y, ring.m_vecPosition.z);
            glEnd();
            glBegin(GL_POINTS);
            for (const SCageVertex& vertex : m_vecRingVertices)
                glVertex3f(vertex.m_vecPosition.x, vertex.m_vecPosition.y, vertex.m_vecPosition.z);
            glEnd();
            glEnable(GL_DEPTH_TEST);
        }
    }
    if (bDrawChildren)
        CNode::Draw(bDrawChildren, nLevel, nMode, view);
}

// Emits the cage quads without setting a colour, filled so that their interiors cover pixels and
// not just their edges. Nodes whose intersection succeeded emit nothing here.
void CSubDivNode::DrawForDepthPick()
{
    if (TestState(NS_DELETED) || TestState(NS_CULLED) || !m_bIntersectionFailed)
        return;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBegin(GL_QUADS);
    for (const SCageFace& quad : m_vecQuads)
        for (const SCageFace::SCorner& corner : quad.m_aCorners)
            glVertex3fv(corner.m_afPosition);
    glEnd();
}

void CSubDivNode::DrawSpineBrush(bool bSpheres, float fFrom, float fTo, float fCentre, float fWidth, float fHardness,
                                 const CNode* pEndNode, std::uint32_t uiSphereList, bool bHighlight) const
{
    if (TestState(NS_DELETED) || TestState(NS_CULLED) || IsHidden() || m_pGenerator == nullptr ||
        m_pGenerator->IsHidden() || fFrom == fTo)
        return;
    SetSpineBrushStyle(bHighlight);
    if (bSpheres)
    {
        const float fHalfSize = 0.5f * m_fRadius;
        // The step is a fraction of the spine length. Radius 1 on a spine of 10 gives a half size
        // of 0.5 and a step of 0.105, or 1.05 units, just over one full size, so neighbours barely
        // clear each other. A zero length would divide by zero, so a fixed fraction of 0.1 stands
        // in.
        const float fStep = 2.1f * (m_fRingSpineLength > 0.0f ? fHalfSize / m_fRingSpineLength : 0.1f);
        DrawSpineBrushSpheres(m_vecRings, fFrom, fTo, fCentre, fWidth, fHardness, fHalfSize, fStep, uiSphereList);
        return;
    }
    // Maps the centre from the brush's own range to the limb: from 0.2 to 0.8 with centre 0.5
    // gives 0.5.
    const float fCentreAlong = fFrom + (fTo - fFrom) * fCentre;
    glBegin(GL_LINE_STRIP);
    glVertex3f(m_vecStartPosition.x, m_vecStartPosition.y, m_vecStartPosition.z);
    for (const SSpinePoint& ring : m_vecRings)
    {
        // The walk stops at the first ring at or past the centre, and that ring is not drawn. The
        // line ends at the end node's start position instead, or at the previous ring when there
        // is no end node. This relies on rings being ordered by rising fraction. If no ring
        // reaches the centre, the end node is never joined.
        if (ring.m_fPositionFraction >= fCentreAlong)
        {
            if (pEndNode != nullptr)
            {
                const SVector3 vecEnd = pEndNode->GetStartPosition();
                glVertex3f(vecEnd.x, vecEnd.y, vecEnd.z);
            }
            break;
        }
        glVertex3f(ring.m_vecPosition.x, ring.m_vecPosition.y, ring.m_vecPosition.z);
    }
    glEnd();
}

void CSubDivNode::DrawBones(bool bLit, bool bSelected) const
{
    // One side vector, taken from the first ring, orients the squares of all bones; a limb without
    // rings uses the x axis.
    const SVector3 vecSide = m_vecRings.empty() ? SVector3(1.0f, 0.0f, 0.0f) : m_vecRings.front().m_mFrame.GetRow(0);
    // Saves the enables, lighting, polygon and current colour state changed below; the matching
    // pop at the end restores them for the caller.
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT);
    if (bLit)
    {
        const float afAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
        const float afDiffuse[4] = {bSelected ? 1.0f : 0.5f, bSelected ? 1.0f : 0.5f, bSelected ? 0.0f : 0.5f, 1.0f};
        const float afSpecular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        const float afEmission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glEnable(GL_LIGHTING);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the filled faces slightly back in depth so the black edges drawn over them are
        // not hidden by their own faces.
        glPolygonOffset(1.0f, 2.0f);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, afAmbient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, afDiffuse);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, afSpecular);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, afEmission);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 35.0f);
        glColor4fv(afDiffuse);
    }
    for (const SBoneRecord& bone : m_vecBones)
    {
        // A double pyramid from start to end with its square a fifth of the way along.
        const SVector3 vecAlong = bone.m_vecEnd - bone.m_vecStart;
        const float L = vecAlong.Length();
        // A bone of zero length keeps its zero vector, which avoids a division by zero.
        const SVector3 d = L > 0.0f ? vecAlong / L : vecAlong;
        const SVector3 a = d.Cross(vecSide).Normalized();
        const SVector3 b = a.Cross(d).Normalized();
        const SVector3 vecSquare = bone.m_vecStart + d * (0.2f * L);
        // Offsets of 0.707 r along both a and b put each corner at about r from the axis, so the
        // bone's radius is the half diagonal of the square, not half its side.
        const float r = 0.707f * bone.m_fRadius;
        const SVector3 aCorners[4] = {vecSquare - a * r - b * r, vecSquare + a * r - b * r, vecSquare + a * r + b * r,
                                      vecSquare - a * r + b * r};
        const SVector3 aTips[2] = {bone.m_vecStart, bone.m_vecStart + d * L};
        glBegin(GL_TRIANGLES);
        for (int t = 0; t < 2; ++t)
        {
            for (int c = 0; c < 4; ++c)
            {
                const SVector3& p = aCorners[c];
                const SVector3& q = aCorners[(c + 1) % 4];
                const SVector3 n = (t == 0 ? (q - aTips[t]).Cross(p - aTips[t]) : (p - aTips[t]).Cross(q - aTips[t]))
                                       .Normalized();
                glNormal3f(n.x, n.y, n.z);
                glVertex3f(aTips[t].x, aTips[t].y, aTips[t].z);
                glVertex3f(p.x, p.y, p.z);
                glVertex3f(q.x, q.y, q.z);
            }
        }
        glEnd();
        if (bLit)
        {
            // Edges are drawn flat black, without lighting or offset. Both are enabled again
            // afterwards because the next bone's faces in this loop need them.
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDisable(GL_LIGHTING);
            glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
            glBegin(GL_LINES);
            for (int c = 0; c < 4; ++c)
            {
                // Each corner links to the next corner and to both tips, so the four corners give
                // all 12 edges exactly once.
                for (const SVector3& vecTo : {aCorners[(c + 1) % 4], aTips[0], aTips[1]})
                {
                    glVertex3f(aCorners[c].x, aCorners[c].y, aCorners[c].z);
                    glVertex3f(vecTo.x, vecTo.y, vecTo.z);
                }
            }
            glEnd();
            glEnable(GL_LIGHTING);
            glEnable(GL_POLYGON_OFFSET_FILL);
        }
    }
    glPopAttrib();
}

void CSubDivNode::ExpandBounds(SBox& box) const
{
    CNode::ExpandBounds(box);
    // An inactive node adds neither skin to the box, though the base class has already made its
    // contribution.
    if (IsActiveInHierarchy(false))
    {
        m_sBranchSkin.ExpandBounds(box);
        m_sCapSkin.ExpandBounds(box);
    }
}

// Writes bone ids into the skins first, then hands over up to two batches and finally the bones. A
// batch carries pointers to this node's skins, rings and lightmap parameter, not copies of them.
void CSubDivNode::AddGeometryBatches(IExportGeometrySink& geometry)
{
    const SExportOptions& options = geometry.GetExportOptions();
    CGenerator* pGenerator = GetGenerator();
    const bool bSelected = IsSelected() || (pGenerator != nullptr && pGenerator->IsSelected());
    if ((options.m_bGroupingOnlySelected && !bSelected) || !IsActiveInHierarchy(false))
        return;
    SGeometryBatch batch;
    batch.m_nLod = options.m_nCurrentLod;
    batch.m_pNode = this;
    batch.m_pGenerator = pGenerator;
    batch.m_fLightmapScale = ParamFloat(R_LIGHTMAP_WEIGHT);
    batch.m_pLightmapParameter = &m_aParameters[R_LIGHTMAP_WEIGHT];
    batch.m_pLightmapCurve = pGenerator != nullptr ? pGenerator->GetPropertyCurve(R_LIGHTMAP_WEIGHT) : nullptr;

    CNode* pParent = GetParentNode();
    // The parent is asked which of its bones lies where this limb is attached. That id covers
    // whatever has no bone of its own; without a parent it is 0.
    const std::uint32_t uiParentBone = pParent != nullptr ? pParent->GetChildBoneId(GetPositionAlong(), m_uiSeedId) : 0u;
    if (m_vecBones.empty())
    {
        m_sBranchSkin.SetVertexId(std::int32_t(uiParentBone));
        m_sCapSkin.SetVertexId(std::int32_t(uiParentBone));
    }
    else
    {
        for (std::uint32_t v = 0; v < m_sBranchSkin.m_uiNumVertices; ++v)
        {
            // The cage carried each corner's position along the limb in the companion record.
            float t = 0.0f;
            // The record stores the raw bytes of one float from this element on, so they are
            // copied as bytes rather than read as the array's element type.
            std::memcpy(&t, &m_sBranchSkin.m_pVertexExtras[v].m_afValues16[0], sizeof(float));
            std::uint32_t uiBone = uiParentBone;
            if (t > 0.0f)
            {
                for (const SBoneRecord& bone : m_vecBones)
                {
                    // The last match wins, so bones must be ordered by rising position. With bones
                    // at 0, 0.3 and 0.6, a vertex at 0.5 takes the second. A vertex at exactly 0
                    // skips the search and stays on the parent's bone, tying the limb's base to
                    // its parent.
                    if (bone.m_fPosition <= t)
                        uiBone = bone.m_uiID;
                }
            }
            m_sBranchSkin.m_pVertexExtras[v].m_nBoneId = std::int32_t(uiBone);
        }
        // Caps follow the last bone as a whole, with no search per vertex.
        m_sCapSkin.SetVertexId(std::int32_t(m_vecBones.back().m_uiID));
    }
    if (m_sBranchSkin.m_uiNumIndices > 0)
    {
        batch.m_eGeometryType = SGeometryBatch::SubDivBranches;
        batch.m_nMaterialId = m_nBranchMaterial;
        batch.m_pMesh = &m_sBranchSkin;
        batch.m_pSpineData = &m_vecRings;
        batch.m_nPartIndex = 0;
        geometry.AddBatch(batch);
    }
    if (m_sCapSkin.m_uiNumIndices > 0)
    {
        batch.m_eGeometryType = SGeometryBatch::Caps;
        batch.m_nMaterialId = m_nCapMaterial;
        batch.m_pMesh = &m_sCapSkin;
        // The batch object is reused, so the spine pointer left by the branch block must be
        // cleared. The cap's part index stays 1 even when an empty branch skin was skipped.
        batch.m_pSpineData = nullptr;
        batch.m_nPartIndex = 1;
        geometry.AddBatch(batch);
    }
    for (const SBoneRecord& bone : m_vecBones)
        geometry.AddBone(bone, this);
}

// ---- File data ----

void CSubDivNode::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    CNode::WriteExtraXml(xml);
    ZelSysApp* pApp = ZelSysApp::Get();
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    // The base data is already written at this point; only the occlusion block is left out, for an
    // inactive node, during undo or auto-save, or when the model is absent or has its option off.
    if (!IsActiveInHierarchy(false) || (pApp != nullptr && (pApp->IsApplyingUndo() || pApp->IsAutoSaving())) ||
        pModel == nullptr || !pModel->GetTreeBoolOption())
        return;
    if (!xml.BeginChild("AmbientOcclusion"))
        return;
    xml.SetChildFloat("Offset", ParamFloat(R_AMBIENT_OCCLUSION_OFFSET));
    xml.SetChildFloat("Contrast", ParamFloat(R_AMBIENT_OCCLUSION_CONTRAST));
    xml.SetChildFloat("Min", ParamFloat(R_AMBIENT_OCCLUSION_MIN));
    xml.SetChildFloat("Max", ParamFloat(R_AMBIENT_OCCLUSION_MAX));
    xml.ExitChild();
}

void CSubDivNode::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    if (xml.EnterChild("LODs"))
    {
        if (xml.EnterFirstChild())
        {
            do
            {
                // Entering the child comes last in the test, so a skipped element leaves the
                // reader at sibling level and needs no matching exit. In this loop, continue still
                // runs NextSibling. A missing Level counts as 0, and other levels are ignored.
                if (xml.GetName() != "LOD" || xml.GetAttributeInt("Level", 0) != 0 || !xml.EnterFirstChild())
                    continue;
                // Only the first child of the LOD element is examined, so a Part placed after
                // another element is not read.
                if (xml.GetName() == "Part")
                {
                    // A skin replaces the node's only once it has been read whole.
                    if (SubDivHasChild(xml, "BranchSkin"))
                    {
                        SSkinMesh skin;
                        // Reading goes into a local skin, so a failed read leaves the present one
                        // untouched; after a swap the old data is destroyed with the local.
                        if (skin.ReadXml(xml, "Branch", "", true))
                            std::swap(m_sBranchSkin, skin);
                    }
                    if (SubDivHasChild(xml, "CapSkin"))
                    {
                        SSkinMesh skin;
                        if (skin.ReadXml(xml, "Cap", "", true))
                            std::swap(m_sCapSkin, skin);
                    }
                }
                xml.ExitChild();
            } while (xml.NextSibling());
            xml.ExitChild();
        }
        xml.ExitChild();
    }
    // Every entered element has been left again by now, so the base class starts reading from the
    // same position as this method did.
    CNode::ReadExtraXml(xml);
    Invalidate();
}
