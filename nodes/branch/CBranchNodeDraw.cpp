/*
 * Draws a branch's editor overlays with immediate-mode OpenGL: spine, cage, normals, bones, shape
 * control and weld failures. Draw chooses among them by draw flags, selection and node state, then
 * passes the call to the base class. When a participant's intersection has failed, its cage also
 * supplies the points for DrawVertexPoints and the surface for DrawForDepthPick. The local helpers
 * emit bare geometry, so colour, point size and polygon mode must be set before they are called.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SCameraView.h"
#include "framework/SMatrix3x3.h"
#include "framework/SSpinePoint.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/BoneOctahedron.h"
#include "nodes/SCageFace.h"
#include "nodes/SpineBrushDrawing.h"
#include "nodes/branch/SSubdivisionSkin.h"
#include "nodes/branch/SUvTileState.h"
#include "nodes/branch/SWeldBand.h"
#include "scene/SceneDrawing.h"

#include <GL/glew.h>

#include <array>
#include <cmath>

namespace
{

// Bits of the model's draw-flag word that branches read.
constexpr std::uint32_t kuDrawBones = 0x20;
constexpr std::uint32_t kuDrawHints = 0x80;
constexpr std::uint32_t kuDrawNormals = 0x100;
constexpr std::uint32_t kuDrawCages = 0x100000;

// A spine point sent as a skin vertex of the geometry programs' layout.
void SendBranchSpineVertex(const SSpinePoint& point)
{
    const SVector3& p = point.m_vecPosition;
    glVertexAttrib4f(1, 0.0f, 0.0f, 1.0f, 0.0f);
    glVertexAttrib4f(2, 0.0f, 1.0f, 0.0f, 0.0f);
    glVertexAttrib3f(3, 1.0f, 0.0f, 0.0f);
    glVertexAttrib4f(4, 0.0f, 0.0f, 0.0f, 0.0f);
    glVertexAttrib4f(5, p.x, p.y, p.z, 1.0f);
    // Twelve attribute floats go out as three vectors of four, hence the offsets 4 and 8.
    glVertexAttrib4fv(6, point.m_sAttributes.m_afValues);
    glVertexAttrib4fv(7, point.m_sAttributes.m_afValues + 4);
    glVertexAttrib4fv(8, point.m_sAttributes.m_afValues + 8);
    glVertexAttrib4f(9, 0.0f, 0.0f, 0.0f, 0.0f);
    glVertexAttrib1f(10, 0.0f);
    glVertexAttrib4Nub(11, 255, 255, 255, 255);
    // Writing attribute 0 between glBegin and glEnd emits the vertex with the current values of
    // the other attributes, so it must come last.
    glVertexAttrib3f(0, p.x, p.y, p.z);
}

// GL_QUADS takes vertices in fours, so each face has to supply four corners or the following quads
// would shift.
void DrawBranchCageQuads(const std::vector<SCageFace>& aFaces)
{
    glBegin(GL_QUADS);
    for (const SCageFace& face : aFaces)
    {
        for (const SCageFace::SCorner& corner : face.m_aCorners)
            glVertex3fv(corner.m_afPosition);
    }
    glEnd();
}


// Marks the failed origin with a point and draws a line from it along the stored direction, scaled
// by fRadius.
void DrawWeldFailure(const SWeldBand& weld, float fRadius)
{
    const SVector3& o = weld.m_vecFailedOrigin;
    const SVector3 e = o + weld.m_vecFailedDirection * fRadius;
    glBegin(GL_POINTS);
    glVertex3f(o.x, o.y, o.z);
    glEnd();
    glBegin(GL_LINES);
    glVertex3f(o.x, o.y, o.z);
    glVertex3f(e.x, e.y, e.z);
    glEnd();
}

} // namespace

// Selecting the generator counts as selecting the branch, except where IsSelected is asked
// directly. A branch that is neither selected nor a participant gets no overlay from this method.
void CBranchNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    // Hidden and isolated-away nodes leave no pixels, selected or not.
    const bool bHidden = IsHiddenOrIsolated() || (m_pGenerator != nullptr && m_pGenerator->IsHiddenOrIsolated());
    const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
    const bool bParticipant = IsSubdivisionParticipant();
    // A level whose arrays a sliced compute has not built yet is drawn as collapsed: not at all.
    const SBranchLodGeometry* pLevel = GetLevel(nLevel);
    if (pModel != nullptr && pLevel != nullptr && !bHidden && (bParticipant || bSelected))
    {
        ZelSysApp* pApp = ZelSysApp::Get();
        const bool bDrawable = IsDrawable(true);
        const std::uint32_t uFlags = pModel->GetDrawFlags();

        if (bDrawable && bSelected && IsSpineOnly() && !pLevel->m_vSpinePoints.empty())
        {
            const float afYellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
            // GL_VIEWPORT_BIT covers the depth range changed below.
            glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POINT_BIT | GL_VIEWPORT_BIT);
            pModel->SetColor(afYellow);
            pModel->UseGeometryProgram(0, false, false, true);
            // In front of the tree it belongs to.
            glDepthRange(0.0, 0.001);
            glPointSize(5.0f);
            for (GLenum ePrimitive : {GLenum(GL_POINTS), GLenum(GL_LINE_STRIP)})
            {
                glBegin(ePrimitive);
                for (const SSpinePoint& point : pLevel->m_vSpinePoints)
                    SendBranchSpineVertex(point);
                glEnd();
            }
            // The attribute stack does not hold the current program, so it is unbound by hand.
            glUseProgram(0);
            glDepthRange(0.0, 1.0);
            glPopAttrib();
        }

        // With cages switched on, a failed cage still needs a reason to show: a selection, a
        // manipulator mode of at least 1, or the space bar held down.
        if (bParticipant && m_pSubdivision && m_pSubdivision->m_bIntersectionFailed && (uFlags & kuDrawCages) != 0 &&
            (bSelected || (pApp != nullptr && (pApp->GetManipulatorMode() >= 1 || pApp->IsKeyDown(' ')))))
        {
            glLineWidth(1.0f);
            // Yellow needs the node itself selected; selection through the generator alone gives
            // orange.
            if (IsSelected())
                glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
            else
                glColor4f(1.0f, 0.5f, 0.0f, 1.0f);
            BeginPolygonOutlines();
            DrawBranchCageQuads(m_pSubdivision->m_vFaces);
            EndPolygonOutlines();
        }

        if ((uFlags & kuDrawNormals) != 0 && bSelected)
        {
            // With tiles, the lines come from the tile meshes instead of the level's skins. The
            // tile state has its own list of levels, so nLevel is checked against that size before
            // indexing.
            if (!m_pUvTileState)
            {
                pLevel->m_sMainSkin.DrawLines(false, nullptr, false, m_fRadius);
                pLevel->m_sWeldSkin.DrawLines(false, nullptr, false, 0.5f * m_fRadius);
            }
            else if (!pLevel->HasNoSkin() && nLevel >= 0 && std::size_t(nLevel) < m_pUvTileState->m_aLevels.size())
            {
                const SUvTileState::SLevel& tiles = m_pUvTileState->m_aLevels[std::size_t(nLevel)];
                for (const auto& pTile : tiles.m_apMainTiles)
                    pTile->DrawLines(false, nullptr, false, m_fRadius);
                for (const auto& pTile : tiles.m_apWeldTiles)
                    pTile->DrawLines(false, nullptr, false, 0.5f * m_fRadius);
            }
        }

        // The first spine point's frame supplies the overlay's reference row, so an empty spine
        // must be ruled out first.
        if ((uFlags & kuDrawBones) != 0 && bSelected && !pLevel->m_vSpinePoints.empty())
        {
            DrawBoneOverlay(pLevel->m_vBones, pLevel->m_vSpinePoints.front().m_mFrame.GetRow(0));
        }

        if ((uFlags & kuDrawHints) != 0)
        {
            // Uses the node's own m_vSpine, not the level's points. Being the edited node is
            // enough here, but the outer test still requires a participant or a selection.
            if ((IsSelected() || pModel->GetEditedNode() == this) && !m_vSpine.empty())
            {
                glDisable(GL_DEPTH_TEST);
                glPointSize(8.0f);
                glColor4f(0.5f, 1.0f, 1.0f, 1.0f);
                for (GLenum ePrimitive : {GLenum(GL_POINTS), GLenum(GL_LINE_STRIP)})
                {
                    glLineWidth(1.0f);
                    glBegin(ePrimitive);
                    for (const SSpinePoint& point : m_vSpine)
                        glVertex3f(point.m_vecPosition.x, point.m_vecPosition.y, point.m_vecPosition.z);
                    glEnd();
                }
                glEnable(GL_DEPTH_TEST);
            }
            // A weld record without the welded flag counts as a failed weld.
            const bool bWeldFailed = (m_uiBranchFlags & kuWelded) == 0 && m_pWeld;
            glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT | GL_VIEWPORT_BIT);
            // A range of 0 to 0 puts the following marks at the nearest depth, whatever their
            // distance from the camera.
            glDepthRange(0.0, 0.0);
            if ((nMode & 16) != 0 || bSelected)
            {
                if (m_bShapeControlActive && GetIntSetting(R_SHAPE_CONTROL_STYLE) == 1)
                {
                    const SVector3& c = m_vecShapeControlPos;
                    // Depth testing stays off until glPopAttrib, so the weld marks below are
                    // affected too when the shape control is drawn. It also lets the smaller green
                    // point cover the black one, leaving a dark rim.
                    glDisable(GL_DEPTH_TEST);
                    glPointSize(15.0f);
                    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
                    glBegin(GL_POINTS);
                    glVertex3f(c.x, c.y, c.z);
                    glEnd();
                    glPointSize(9.0f);
                    glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
                    glBegin(GL_POINTS);
                    glVertex3f(c.x, c.y, c.z);
                    glEnd();
                    glLineWidth(4.0f);
                    glColor4f(1.0f, 1.0f, 1.0f, 0.75f);
                    glBegin(GL_LINE_STRIP);
                    // Dividing by 63 puts the last of the 64 points back at the start, which
                    // closes the line strip. The view's right and up vectors keep the circle
                    // facing the camera.
                    for (int i = 0; i < 64; ++i)
                    {
                        const float fAngle = float(i) / 63.0f * 6.2831853f;
                        const SVector3 v = c + view.m_vRight * (m_fShapeControlSize * std::cos(fAngle)) +
                                           view.m_vUp * (m_fShapeControlSize * std::sin(fAngle));
                        glVertex3f(v.x, v.y, v.z);
                    }
                    glEnd();
                }
                if (bWeldFailed && GetBoolSetting(R_SKIN_WELDING_ENABLED))
                {
                    glPointSize(10.0f);
                    glColor4f(1.0f, 0.0f, 0.0f, 0.75f);
                    DrawWeldFailure(*m_pWeld, m_fRadius);
                }
            }
            // The second, opaque weld mark uses the normal depth range and needs neither the
            // welding setting nor a selection, so an unselected participant shows it as well.
            glDepthRange(0.0, 1.0);
            if (bWeldFailed)
            {
                glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
                DrawWeldFailure(*m_pWeld, m_fRadius);
            }
            glPopAttrib();
        }
    }
    // Kept outside the test above, so the call goes on even when this branch is hidden or has no
    // such level.
    if (bDrawChildren)
        CNode::Draw(bDrawChildren, nLevel, nMode, view);
}

// Shows the cage corners in place of the main skin's points after a failed intersection. A corner
// shared by several faces is sent once for each of them.
void CBranchNode::DrawVertexPoints(int nLevel)
{
    const SBranchLodGeometry* pLevel = GetLevel(nLevel);
    if (pLevel == nullptr || !IsDrawable(true))
        return;
    glPointSize(12.0f);
    if (IsSubdivisionParticipant() && m_pSubdivision && m_pSubdivision->m_bIntersectionFailed)
    {
        glBegin(GL_POINTS);
        for (const SCageFace& face : m_pSubdivision->m_vFaces)
        {
            for (const SCageFace::SCorner& corner : face.m_aCorners)
                glVertex3fv(corner.m_afPosition);
        }
        glEnd();
        return;
    }
    pLevel->m_sMainSkin.DrawPoints();
}

// Fills the cage faces so that their interiors write depth, not just their outlines. The polygon
// mode is left at fill on return.
void CBranchNode::DrawForDepthPick()
{
    if (TestState(NS_REMOVED) || TestState(NS_CULLED) || !IsSubdivisionParticipant() || !m_pSubdivision ||
        !m_pSubdivision->m_bIntersectionFailed)
        return;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    DrawBranchCageQuads(m_pSubdivision->m_vFaces);
}

// Draws spheres along the spine between fFrom and fTo; equal ends mean an empty range and return
// at once.
void CBranchNode::DrawMarkerPulse(int nLevel, bool bEnabled, float fFrom, float fTo, float fCentre, float fWidth,
                                  float fSharpness, int /*nIgnored*/, std::uint32_t uiDisplayList,
                                  bool bAlternateColor)
{
    if (TestState(NS_REMOVED) || TestState(NS_CULLED) || IsHiddenOrIsolated() ||
        (m_pGenerator != nullptr && m_pGenerator->IsHiddenOrIsolated()) || fFrom == fTo)
        return;
    // Set before the remaining checks, so the brush style changes even when the pulse is disabled
    // or the level has no spine.
    SetSpineBrushStyle(bAlternateColor);
    const SBranchLodGeometry* pLevel = GetLevel(nLevel);
    if (!bEnabled || pLevel == nullptr || pLevel->m_vSpinePoints.empty())
        return;
    const float fHalfSize = 0.5f * m_fRadius;
    // The step is a fraction of the spine's length, spacing spheres 2.1 half sizes apart. Radius
    // 0.5 gives half size 0.25, and over length 10 a step of 0.0525. A zero length falls back to
    // 0.21 instead of dividing by zero.
    const float fStep = 2.1f * (pLevel->m_fSampledLength > 0.0f ? fHalfSize / pLevel->m_fSampledLength : 0.1f);
    DrawSpineBrushSpheres(pLevel->m_vSpinePoints, fFrom, fTo, fCentre, fWidth, fSharpness, fHalfSize, fStep,
                          uiDisplayList);
}
