/*
 * Paints the manipulator's gizmos, brushes and strokes over a 3D view with immediate-mode OpenGL
 * in window pixels. Draw sets up a projection that matches the viewport, refreshes the handles and
 * the world size of a pixel at each gizmo, and then calls the shape methods from back to front.
 * Most shape methods build points in world space facing the viewer, project them, and leave the
 * outline in the handle's screen record, where the hover test finds it. Visibility and placement
 * of the bend gizmo come from UpdateGizmoLayout, so a layout has to exist before the bend shapes
 * appear.
 */
#include "render/CNodeManipulator.h"

#include "framework/FrameAlignment.h"
#include "framework/SCameraView.h"
#include "framework/SSpinePoint.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/SNodeVertexEdits.h"
#include "nodes/branch/CBranchNode.h"
#include "render/views/ViewUnprojection.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kfOverlayTwoPi = 6.2831855f;
constexpr float kafOverlayHover[3] = {1.0f, 1.0f, 0.0f};
constexpr float kafOverlayGrey[3] = {0.831f, 0.867f, 0.827f};
constexpr float kafOverlayOrange[3] = {1.0f, 0.714f, 0.122f};
constexpr float kafOverlayBlue[3] = {0.447f, 0.733f, 1.0f};
constexpr float kafOverlayPaleBlue[3] = {0.8f, 0.9f, 1.0f};

// With no application object the key counts as released.
bool OverlaySpaceDown()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsSpaceDown();
}

bool OverlayShiftDown()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsShiftDown();
}

// Projects every point; false when one fails or leaves the depth range, which marks the shape
// off screen.
bool OverlayProject(const SCameraView& view, const std::vector<SVector3>& aWorld, std::vector<SVector3>& aScreen)
{
    // The output is sized first because the loop writes by index. A failure empties it again, so a
    // caller that projects straight into a screen record leaves no half-built outline there. An
    // empty input succeeds with an empty output.
    aScreen.resize(aWorld.size());
    for (std::size_t i = 0; i < aWorld.size(); ++i)
    {
        double adWindow[3];
        // The depth is read only after the projection succeeded, since adWindow is unset before
        // that. Window depths run from 0 at the near plane to 1 at the far plane, so a single
        // point beyond either plane rejects the whole shape.
        if (!ProjectToWindow(view, aWorld[i], adWindow) || adWindow[2] < 0.0 || adWindow[2] > 1.0)
        {
            aScreen.clear();
            return false;
        }
        aScreen[i] = SVector3(float(adWindow[0]), float(adWindow[1]), 0.0f);
    }
    return true;
}

void OverlayColor(const float afColor[3], float fAlpha)
{
    glColor4f(afColor[0], afColor[1], afColor[2], fAlpha);
}

void OverlayVertices(GLenum eMode, const std::vector<SVector3>& aPoints)
{
    glBegin(eMode);
    for (const SVector3& p : aPoints)
        glVertex2f(p.x, p.y);
    glEnd();
}

// The point size is set before glBegin, because GL does not accept that change inside a begin/end
// pair. It stays changed afterwards, so later point drawing has to set its own size.
void OverlayDot(const SVector3& p, float fSize, const float afColor[3])
{
    glPointSize(fSize);
    OverlayColor(afColor, 1.0f);
    glBegin(GL_POINTS);
    glVertex2f(p.x, p.y);
    glEnd();
}

// Band between an inner and an outer list as a strip, in the order the hover test reads.
void OverlayBandOutline(const std::vector<SVector3>& aInner, const std::vector<SVector3>& aOuter,
                        std::vector<SVector3>& aStrip)
{
    aStrip.clear();
    // The shorter list sets the length. Inner points a, b and outer points A, B become a, A, b, B,
    // which GL_QUAD_STRIP draws as one quad.
    for (std::size_t i = 0; i < aInner.size() && i < aOuter.size(); ++i)
    {
        aStrip.push_back(aInner[i]);
        aStrip.push_back(aOuter[i]);
    }
}
} // namespace

// Gives the world length that covers one pixel at the point, found by projecting the point and a
// second one a step of m_vRight away. If that unit step covers 50 pixels the result is 0.02, and a
// 12 pixel radius becomes 0.24 world units. Zero means the size could not be measured, and shapes
// scaled by it shrink to a point.
float CNodeManipulator::GetPixelSize(const SVector3& vecPoint, const SCameraView& view)
{
    double adA[3];
    double adB[3];
    if (!ProjectToWindow(view, vecPoint, adA) || !ProjectToWindow(view, vecPoint + view.m_vRight, adB))
        return 0.0f;
    const double dPixels = std::hypot(adB[0] - adA[0], adB[1] - adA[1]);
    return dPixels != 0.0 ? float(1.0 / dPixels) : 0.0f;
}

void CNodeManipulator::DrawInView(const SCameraView& view, bool bActive, bool bGizmoDragging)
{
    if (bActive)
        Draw(view, bGizmoDragging);
}

void CNodeManipulator::SetHandleColor(const SManipulatorHandle& handle)
{
    // Line width and point size are set here too, so a caller that wants other values must set
    // them after this call, as the outline passes do.
    glLineWidth(3.0f);
    glPointSize(6.0f);
    const float fAlpha = m_fHandleAlpha;
    // Hover is decided by address, so callers must pass the stored handle itself and not a copy.
    // The hover colour ignores the handle alpha, the mode and the dimming.
    if (&handle == m_pHoveredHandle)
    {
        OverlayColor(kafOverlayHover, 1.0f);
        return;
    }
    const float* pColor = handle.m_nBuiltInBit == knBitTwist
                              ? kafOverlayBlue
                              : (m_nMode == knModeNode ? kafOverlayOrange : kafOverlayGrey);
    // Dimming scales the colour and leaves the alpha alone: orange (1, 0.714, 0.122) becomes about
    // (0.4, 0.286, 0.049).
    const float fDim = handle.m_uDimmed != 0 ? 0.4f : 1.0f;
    glColor4f(pColor[0] * fDim, pColor[1] * fDim, pColor[2] * fDim, fAlpha);
}

void CNodeManipulator::Draw(const SCameraView& view, bool /*bGizmoDragging*/)
{
    // This exit has to stay ahead of the matrix and attribute pushes, which are undone only at the
    // end of the method.
    if (!view.m_bActiveView)
        return;
    const int nViewport[4] = {view.m_anViewport[0], view.m_anViewport[1], view.m_anViewport[2], view.m_anViewport[3]};
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit equals one pixel, with the viewport's own offset kept. A viewport of {100, 50, 800,
    // 600} spans x 100 to 900 and y 50 to 650, so window coordinates from ProjectToWindow can be
    // drawn unchanged.
    glOrtho(nViewport[0], nViewport[0] + nViewport[2], nViewport[1], nViewport[1] + nViewport[3], -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The saved groups cover what the overlay changes: enables, fill mode, line and point
    // settings, colour and blending. The matrix mode is not among them, which is why it is set by
    // hand at the end.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    // User clip planes would cut the overlay as well. Six is the number GL guarantees.
    for (int i = 0; i < 6; ++i)
        glDisable(GLenum(GL_CLIP_PLANE0 + i));
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    // Without a depth test the drawing order alone decides what lies on top.
    glDisable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glEnable(GL_LINE_SMOOTH);

    // Drawn ahead of the node check, so a trim stroke shows even when no node is being edited.
    DrawTrimStroke(view);
    SyncVertexEditLod();
    CNode* pNode = GetEditedNode();
    if (pNode != nullptr)
    {
        // Passing true as the drag step keeps the layout from moving m_fSlideEnd to the spine
        // point near the press ray. The slide range then comes from the node's current bend, if it
        // has one.
        if (m_bHandlesDirty)
            UpdateGizmoLayout(view, true);
        // Kept because DrawPaintMapPreview takes its corner from m_view and not from its
        // parameter.
        m_view = view;
        if (m_nNodeHandlesHidden == 0 && !m_nodeHandles.m_aHandles.empty())
        {
            m_bHandlesNeedUpdate = true;
            // Each owner refreshes its own run of the list, once.
            CNode* pPrevious = nullptr;
            // Only the previous owner is remembered, so handles of one node must sit next to each
            // other. An order of A, A, B, A would update A twice.
            for (const SManipulatorHandle& handle : m_nodeHandles.m_aHandles)
            {
                if (handle.m_pNode != nullptr && handle.m_pNode != pPrevious)
                    handle.m_pNode->UpdateManipulators();
                pPrevious = handle.m_pNode;
            }
        }
        // There are 11 records beyond those for the node handles. The resize follows the owners'
        // refresh and comes before the shape methods take references to records, because growing
        // the list can move its elements.
        m_aScreenRecords.resize(11 + m_nodeHandles.m_aHandles.size());

        // World length of 40 pixels at the node's start. Arc and arrow handles of the node
        // multiply their own sizes by it, so they keep their screen size while the camera zooms.
        m_fHandleScale = 40.0f * GetPixelSize(pNode->GetStartPosition(), view);
        const SManipulatorHandle& bend = BuiltIn(knBitBend);
        m_bBendGizmoShown = m_nMode != knModeNone && m_nTool == knToolBend && GetScreenRecord(bend).m_bLaidOut;
        if (m_bBendGizmoShown)
        {
            // Measured again on each draw because zooming changes the world size of a pixel. The
            // rings get their own value since they sit at the slide start, at another depth than
            // the bend handle at the slide end.
            m_fPixelAtBend = GetPixelSize(bend.m_vecPosition, view);
            m_fPixelAtRings = GetPixelSize(BuiltIn(knBitBendX).m_vecPosition, view);
        }
        const SManipulatorHandle& move = BuiltIn(knBitMoveRotate);
        if (IsHandleVisible(move))
            m_fPixelAtMove = GetPixelSize(move.m_vecPosition, view);

        if (m_bBendGizmoShown)
        {
            DrawSlideBrush(view);
            const SManipulatorHandle& ringX = BuiltIn(knBitBendX);
            // The X ring can stand for its two neighbours here: UpdateGizmoLayout gives the three
            // rings the same position, frame and visibility.
            if (IsHandleVisible(ringX) && IsRotateGizmoOn())
            {
                DrawAxisGizmo(ringX, view);
                const int anRings[3] = {knBitBendX, knBitBendY, knBitBendZ};
                // Pass 0 computes the outlines and draws the wide black borders, pass 1 draws the
                // thin coloured lines from the stored outlines. Finishing the borders of the three
                // rings first keeps one ring's border from covering another ring's colour.
                for (int nPass = 0; nPass < 2; ++nPass)
                    for (int nAxis = 0; nAxis < 3; ++nAxis)
                        if (IsHandleVisible(BuiltIn(anRings[nAxis])))
                            DrawAxisRing(BuiltIn(anRings[nAxis]), nAxis, view, nPass);
            }
        }
        DrawPaintBrush(view);
        if (m_nMode == knModeFreehand && m_nTool == knToolVertexEdit)
        {
            if (SNodeVertexEdits* pEdits = pNode->GetVertexEdits(m_nSkinIndex, m_nLodIndex, false))
            {
                // The selection is drawn in the world, the brush on the screen.
                glMatrixMode(GL_PROJECTION);
                glPushMatrix();
                glLoadMatrixf(view.m_matProjection.m_afData);
                glMatrixMode(GL_MODELVIEW);
                glPushMatrix();
                glLoadMatrixf(view.m_matView.m_afData);
                pEdits->DrawSelection();
                // The pops bring back the pixel projection, which DrawSelectBrush and the later
                // shapes depend on.
                glPopMatrix();
                glMatrixMode(GL_PROJECTION);
                glPopMatrix();
                glMatrixMode(GL_MODELVIEW);
                DrawSelectBrush(view);
            }
        }
        m_fHandleAlpha = 1.0f;
        DrawPaintMapPreview(view);

        if (m_nNodeHandlesHidden == 0)
        {
            for (const SManipulatorHandle& handle : m_nodeHandles.m_aHandles)
            {
                if (!IsHandleVisible(handle))
                    continue;
                // Handles that belong to another node, or that carry a built-in bit, are not drawn
                // from this list. Their outlines are emptied so that no shape from an earlier
                // frame is left in the record.
                if (handle.m_pNode != pNode || handle.m_nBuiltInBit != 0)
                {
                    GetScreenRecord(handle).m_aScreenOutline.clear();
                    GetScreenRecord(handle).m_aWorldOutline.clear();
                    continue;
                }
                if (handle.m_nKind == 4)
                    DrawArcHandle(handle, view);
                else if (handle.m_nKind == 5)
                    DrawArrowHandle(handle, view);
                else if (handle.m_nKind == 6)
                    DrawDotHandle(handle, view);
            }
        }
        if (IsHandleVisible(move))
            DrawDiscHandle(move, view);
        if (m_bBendGizmoShown)
        {
            if (m_bShowBrushGizmos)
            {
                // Both helpers use the view direction, so the twist arc and the size disc are
                // placed anew in each frame that shows them. The size disc may fail to find a
                // place, for instance when the slide end is the first spine sample and has no
                // sample before it.
                PlaceTwistHandle(view);
                DrawArcHandle(BuiltIn(knBitTwist), view);
                PlaceSizeHandle(view);
                if (GetScreenRecord(BuiltIn(knBitBrush)).m_bLaidOut)
                    DrawDiscHandle(BuiltIn(knBitBrush), view);
            }
            // The bend disc comes last and so covers the arc and the size disc where they overlap.
            DrawDiscHandle(bend, view);
        }
    }

    // The mode is named before each pop because a pop works on the current matrix stack. The
    // method ends in modelview mode.
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void CNodeManipulator::DrawDiscHandle(const SManipulatorHandle& handle, const SCameraView& view)
{
    if ((handle.m_nBuiltInBit != 0 && (m_nVisibleGizmoMask & handle.m_nBuiltInBit) == 0) || GetEditedNode() == nullptr)
        return;
    SHandleScreenRecord& record = GetScreenRecord(handle);
    record.m_bOffScreen = false;
    const bool bMove = handle.m_nBuiltInBit == knBitMoveRotate;
    // The size disc borrows the bend handle's pixel size, as PlaceSizeHandle puts it only 20
    // pixels from that handle.
    const float fPixel = bMove ? m_fPixelAtMove : m_fPixelAtBend;
    // The disc has a radius of 12 pixels, and 6 for the size handle.
    float fRadius = 12.0f * fPixel;
    if (handle.m_nBuiltInBit == knBitBrush)
        fRadius *= 0.5f;
    // Index 0 is the centre and 1 to 48 are the rim, starting at the view's up direction and
    // turning towards its right. Dividing by 47 makes the last rim point repeat the first, which
    // closes the filled disc.
    std::vector<SVector3> aWorld(49);
    aWorld[0] = handle.m_vecPosition;
    for (int i = 0; i < 48; ++i)
    {
        const float a = float(i) / 47.0f * kfOverlayTwoPi;
        aWorld[std::size_t(i + 1)] =
            handle.m_vecPosition + (view.m_vUp * std::cos(a) + view.m_vRight * std::sin(a)) * fRadius;
    }
    std::vector<SVector3> aScreen;
    if (!OverlayProject(view, aWorld, aScreen))
    {
        record.m_bOffScreen = true;
        record.m_aScreenOutline.clear();
        return;
    }
    std::vector<SVector3>& aStrip = record.m_aScreenOutline;
    aStrip.clear();
    // Pairs of centre and rim point give 96 entries in the same inner and outer order as a band,
    // with the inner edge shrunk to one point.
    for (int i = 1; i <= 48; ++i)
    {
        aStrip.push_back(aScreen[0]);
        aStrip.push_back(aScreen[std::size_t(i)]);
    }
    // One zero vector per rim point, matching the 48 pairs of the strip. The world positions
    // themselves are not kept for discs.
    record.m_aWorldOutline.assign(48, SVector3());
    // Point 25 lies 24/47 of a turn from the top, about 184 degrees, so the default drag reference
    // runs from nearly the bottom of the disc to its centre. The move and size handles replace it
    // below when the parent can be sampled.
    record.m_avecReference[0] = aScreen[25];
    record.m_avecReference[1] = aScreen[0];

    SetHandleColor(handle);
    // A hovered disc keeps the hover colour; otherwise this replaces the colour that
    // SetHandleColor chose.
    if (&handle != m_pHoveredHandle)
        OverlayColor(bMove && m_nMode == knModeNode ? kafOverlayOrange : kafOverlayBlue, m_fHandleAlpha);
    OverlayVertices(GL_QUAD_STRIP, aStrip);
    glLineWidth(2.0f);
    glColor4f(0.1f, 0.1f, 0.1f, m_fHandleAlpha);
    OverlayVertices(GL_LINE_LOOP, std::vector<SVector3>(aScreen.begin() + 1, aScreen.end()));

    if (bMove || handle.m_nBuiltInBit == knBitBrush)
    {
        SVector3 vecBefore;
        SVector3 vecAfter;
        if (!SampleParentAround(handle, view, vecBefore, vecAfter))
        {
            // A move handle without a direction along the parent loses its layout. The size handle
            // keeps its layout and the default reference.
            if (bMove)
                record.m_bLaidOut = false;
            return;
        }
        // Dragging along the parent moves the node along it.
        record.m_avecReference[0] = vecAfter;
        record.m_avecReference[1] = vecBefore;
        if (bMove)
        {
            // The second drag direction runs across the handle, perpendicular to the parent.
            const SVector3 vecAlong = (vecAfter - vecBefore) * 0.5f;
            // A quarter turn on the screen. If the parent runs 20 pixels to the right, vecAlong is
            // (10, 0) and vecAcross is (0, 10), so a handle at (200, 100) gets the reference (200,
            // 90) to (200, 110).
            const SVector3 vecAcross(-vecAlong.y, vecAlong.x, 0.0f);
            record.m_avecSecondDirection[0] = aScreen[0] - vecAcross;
            record.m_avecSecondDirection[1] = aScreen[0] + vecAcross;
            // Both samples on the same pixel, as when looking straight along the parent, leave no
            // direction to turn, so the second one is switched off.
            record.m_bHasSecondDirection = vecAlong.LengthSquared() > 0.0f;
        }
    }
}

// Finds two window points on the parent, one on either side of the handle's node, which give the
// direction of a drag along the parent. False means that there is no owner, no parent, or that a
// sample cannot be shown on the screen.
bool CNodeManipulator::SampleParentAround(const SManipulatorHandle& handle, const SCameraView& view,
                                          SVector3& vecBefore, SVector3& vecAfter)
{
    CNode* pOwner = handle.m_pNode;
    if (pOwner == nullptr)
        return false;
    const float fPosition = pOwner->GetPositionAlong();
    SVector3 avecWorld[2];
    // The samples are clamped to the parent's range, so near an end they are not centred: a node
    // at 0.95 is sampled at 0.85 and 1.0.
    const float afAt[2] = {std::max(fPosition - 0.1f, 0.0f), std::min(fPosition + 0.1f, 1.0f)};
    bool bSampled = true;
    for (int i = 0; i < 2 && bSampled; ++i)
    {
        SMatrix3x3 matFrame;
        bSampled = GetFrameOnParent(*pOwner, afAt[i], avecWorld[i], matFrame);
    }
    if (!bSampled)
    {
        // The parent answers only for the node's own spot: the drag runs across the node's start.
        SVector3 vecAt;
        SMatrix3x3 matFrame;
        // At the node's own position GetFrameOnParent falls back to the node's start, so it fails
        // only when there is no parent. That is why the parent can be used below without another
        // check.
        if (!GetFrameOnParent(*pOwner, fPosition, vecAt, matFrame))
            return false;
        // A tenth of the parent's length to each side, 0.5 for a parent of length 5. The lower
        // bound of 0.01 keeps the two points apart on a parent without length.
        const float fReach = 0.1f * std::max(pOwner->GetParentNode()->GetLength(), 0.01f);
        avecWorld[0] = vecAt - matFrame.GetRow(0) * fReach;
        avecWorld[1] = vecAt + matFrame.GetRow(0) * fReach;
    }
    std::vector<SVector3> aScreen;
    if (!OverlayProject(view, {avecWorld[0], avecWorld[1]}, aScreen))
        return false;
    vecBefore = aScreen[0];
    vecAfter = aScreen[1];
    return true;
}

// Pass 0 rebuilds the record's outlines and pass 1 only reads them, so pass 0 must come first in
// the same frame.
void CNodeManipulator::DrawAxisRing(const SManipulatorHandle& handle, int nAxis, const SCameraView& view, int nPass)
{
    if ((m_nVisibleGizmoMask & handle.m_nBuiltInBit) == 0 || GetEditedNode() == nullptr)
        return;
    SHandleScreenRecord& record = GetScreenRecord(handle);
    if (nPass == 0)
    {
        const float fRadius = 40.0f * m_fPixelAtRings;
        const SVector3 avecAxes[3] = {handle.m_matFrame.GetRow(0), handle.m_matFrame.GetRow(1),
                                      handle.m_matFrame.GetRow(2)};
        record.m_aWorldOutline.resize(64);
        record.m_aScreenOutline.clear();
        bool bProjected = true;
        for (int i = 0; i < 64; ++i)
        {
            const float a = float(i) / 63.0f * kfOverlayTwoPi;
            const float c = std::cos(a);
            const float s = std::sin(a);
            // Each row leaves out the axis that the ring turns around, and the cyclic order gives
            // the three rings the same turning sense. For axis 2 the ring starts on axis 0 and
            // reaches axis 1 after a quarter turn.
            const float afCoefficients[3][3] = {{0.0f, c, s}, {s, 0.0f, c}, {c, s, 0.0f}};
            const float* k = afCoefficients[nAxis];
            const SVector3 vecWorld =
                handle.m_vecPosition + (avecAxes[0] * k[0] + avecAxes[1] * k[1] + avecAxes[2] * k[2]) * fRadius;
            record.m_aWorldOutline[std::size_t(i)] = vecWorld;
            double adWindow[3];
            // After the first point that fails, the rest are skipped too. The screen outline is
            // then shorter but has no gaps, so its index k still matches world point k, which the
            // facing test below relies on.
            bProjected = bProjected && ProjectToWindow(view, vecWorld, adWindow);
            if (bProjected)
                record.m_aScreenOutline.emplace_back(float(adWindow[0]), float(adWindow[1]), 0.0f);
        }
    }
    const bool bHover = m_pHoveredHandle == &handle;
    glLineWidth(nPass == 0 ? 6.0f : 2.0f);
    constexpr float kafBlack[3] = {0.0f, 0.0f, 0.0f};
    OverlayColor(bHover ? kafOverlayHover : (nPass == 0 ? kafBlack : kafOverlayBlue), 1.0f);
    // Only the half of the ring on the viewer's side shows, as only that half can be grabbed.
    glBegin(GL_LINES);
    // Writing k + 1 < size handles an empty outline, where size - 1 would wrap around to a huge
    // unsigned number.
    for (std::size_t k = 0; k + 1 < record.m_aScreenOutline.size(); ++k)
    {
        // A positive product puts the point farther along the view direction than the ring's
        // centre. The first end of a segment decides for the whole segment.
        if ((record.m_aWorldOutline[k] - handle.m_vecPosition).Dot(view.m_vDirection) > 0.0f)
            continue;
        glVertex2f(record.m_aScreenOutline[k].x, record.m_aScreenOutline[k].y);
        glVertex2f(record.m_aScreenOutline[k + 1].x, record.m_aScreenOutline[k + 1].y);
    }
    glEnd();
}

// Draws the black circle behind the three rings, facing the viewer and with their 40 pixel radius.
// It has to come before the rings, and it writes no screen record.
void CNodeManipulator::DrawAxisGizmo(const SManipulatorHandle& handle, const SCameraView& view)
{
    if ((m_nVisibleGizmoMask & (knBitBendX | knBitBendY | knBitBendZ)) == 0)
        return;
    const float fRadius = 40.0f * m_fPixelAtRings;
    std::vector<SVector3> aWorld(64);
    for (int i = 0; i < 64; ++i)
    {
        const float a = float(i) / 63.0f * kfOverlayTwoPi;
        aWorld[std::size_t(i)] = handle.m_vecPosition + (view.m_vUp * std::cos(a) + view.m_vRight * std::sin(a)) * fRadius;
    }
    std::vector<SVector3> aScreen;
    if (!OverlayProject(view, aWorld, aScreen))
        return;
    glLineWidth(6.0f);
    glPointSize(6.0f);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    OverlayVertices(GL_LINE_STRIP, aScreen);
    // Points as large as the line is wide fill the notches between the straight segments.
    OverlayVertices(GL_POINTS, aScreen);
}

void CNodeManipulator::DrawArcHandle(const SManipulatorHandle& handle, const SCameraView& view)
{
    if (handle.m_nBuiltInBit != 0 && (m_nVisibleGizmoMask & handle.m_nBuiltInBit) == 0)
        return;
    SHandleScreenRecord& record = GetScreenRecord(handle);
    const bool bTwist = handle.m_nBuiltInBit == knBitTwist;
    const float fScale = bTwist ? m_fPixelAtBend : m_fHandleScale;
    // The twist arc is sized in pixels, from 40 to 55. Other arcs use their own radii, in units of
    // m_fHandleScale.
    const float fInner = bTwist ? 40.0f : handle.m_afArcRadii[0];
    const float fOuter = bTwist ? 55.0f : handle.m_afArcRadii[1];
    // m_nArcSegments counts points, not gaps, and at least two are needed because the angle step
    // divides by n - 1.
    const int n = std::max(handle.m_nArcSegments, 2);
    const SVector3 vecSecond = handle.m_matFrame.GetRow(1);
    const SVector3 vecThird = handle.m_matFrame.GetRow(2);
    std::vector<SVector3> aInnerWorld(static_cast<std::size_t>(n));
    std::vector<SVector3> aOuterWorld(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        // With the twist angles of about -0.393 to 0.393 and n = 5 the step is about 0.196, so
        // point 2 has angle 0 and lies exactly along the frame's second row, the sideways
        // direction set by PlaceTwistHandle.
        const float a = handle.m_afArcAngles[0] +
                        (handle.m_afArcAngles[1] - handle.m_afArcAngles[0]) * float(i) / float(n - 1);
        const SVector3 vecDirection = vecSecond * std::cos(a) + vecThird * std::sin(a);
        aInnerWorld[std::size_t(i)] = handle.m_vecPosition + vecDirection * (fInner * fScale);
        aOuterWorld[std::size_t(i)] = handle.m_vecPosition + vecDirection * (fOuter * fScale);
    }
    std::vector<SVector3> aInner;
    std::vector<SVector3> aOuter;
    record.m_bOffScreen = !OverlayProject(view, aInnerWorld, aInner) || !OverlayProject(view, aOuterWorld, aOuter);
    if (record.m_bOffScreen)
    {
        record.m_aScreenOutline.clear();
        return;
    }
    OverlayBandOutline(aInner, aOuter, record.m_aScreenOutline);
    record.m_aWorldOutline.assign(std::size_t(n), SVector3());
    // The drag reference points outwards through the middle of the arc, at index 2 when n is 5.
    record.m_avecReference[0] = aInner[std::size_t(n / 2)];
    record.m_avecReference[1] = aOuter[std::size_t(n / 2)];
    SetHandleColor(handle);
    OverlayVertices(GL_QUAD_STRIP, record.m_aScreenOutline);
    std::vector<SVector3> aLoop = aInner;
    // The outer edge is added backwards so that the loop runs around the band instead of crossing
    // it.
    aLoop.insert(aLoop.end(), aOuter.rbegin(), aOuter.rend());
    glLineWidth(2.0f);
    glColor4f(0.1f, 0.1f, 0.1f, m_fHandleAlpha);
    OverlayVertices(GL_LINE_LOOP, aLoop);
}

void CNodeManipulator::DrawArrowHandle(const SManipulatorHandle& handle, const SCameraView& view)
{
    SHandleScreenRecord& record = GetScreenRecord(handle);
    const SVector3 d = (handle.m_vecSecondPoint - handle.m_vecPosition).Normalized();
    const float c = handle.m_fSize * 0.65f * m_fHandleScale;
    // Crossing with the view direction turns the flat arrow towards the viewer.
    const SVector3 s = view.m_vDirection.Cross(d).Normalized() * c;
    const SVector3 p = handle.m_vecPosition;
    const SVector3 tip = p + d * (8.0f * c);
    // A long hexagon: with c = 1 it starts at 0, is 2 wide between 1 and 7, and ends in a point at
    // 8. The points zigzag from side to side because they are drawn as a triangle strip.
    const std::vector<SVector3> aWorld = {p, p - s + d * c, p + s + d * c, tip - s - d * c, tip + s - d * c, tip};
    // On failure OverlayProject empties the record's outline, so nothing else needs clearing
    // before the return.
    record.m_bOffScreen = !OverlayProject(view, aWorld, record.m_aScreenOutline);
    if (record.m_bOffScreen)
        return;
    SetHandleColor(handle);
    glPointSize(9.0f);
    OverlayVertices(GL_TRIANGLE_STRIP, record.m_aScreenOutline);
    const std::vector<SVector3>& q = record.m_aScreenOutline;
    glColor4f(0.1f, 0.1f, 0.1f, m_fHandleAlpha);
    // The strip order would cross the shape, so the border visits the same six points around the
    // edge.
    OverlayVertices(GL_LINE_LOOP, {q[0], q[1], q[3], q[5], q[4], q[2]});
}

void CNodeManipulator::DrawDotHandle(const SManipulatorHandle& handle, const SCameraView& view)
{
    SHandleScreenRecord& record = GetScreenRecord(handle);
    const int n = std::max(handle.m_nArcSegments, 3);
    ZelSysApp* pApp = ZelSysApp::Get();
    // A held dot swells a little under the pointer.
    const float fSize = &handle == m_pHoveredHandle && pApp != nullptr && pApp->GetInteractionState(0)
                            ? handle.m_fSize * 1.25f
                            : handle.m_fSize;
    // Centre first, then the rim, as a triangle fan needs. The last rim point repeats the first
    // and closes the fan. The radius is a plain world length, so unlike the arcs and arrows a dot
    // grows on the screen when the camera comes closer.
    std::vector<SVector3> aWorld(static_cast<std::size_t>(n + 1));
    aWorld[0] = handle.m_vecPosition;
    for (int i = 0; i < n; ++i)
    {
        const float a = float(i) / float(n - 1) * kfOverlayTwoPi;
        aWorld[std::size_t(i + 1)] =
            handle.m_vecPosition + (view.m_vUp * std::cos(a) + view.m_vRight * std::sin(a)) * fSize;
    }
    record.m_bOffScreen = !OverlayProject(view, aWorld, record.m_aScreenOutline);
    if (record.m_bOffScreen)
        return;
    SetHandleColor(handle);
    OverlayVertices(GL_TRIANGLE_FAN, record.m_aScreenOutline);
}

// m_aSlideLine already holds window pixels from UpdateGizmoLayout, which is why no view is needed
// here. Fewer than two projected samples draw nothing.
void CNodeManipulator::DrawSlideBrush(const SCameraView& /*view*/)
{
    if ((m_nVisibleGizmoMask & knBitSlide) == 0 || m_aSlideLine.size() < 2)
        return;
    const bool bHovered = m_pHoveredHandle == &BuiltIn(knBitSlide);
    glLineWidth(2.0f);
    glPointSize(15.0f);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    OverlayVertices(GL_LINE_STRIP, m_aSlideLine);
    OverlayVertices(GL_POINTS, m_aSlideLine);
    glLineWidth(1.0f);
    // Points of 12 pixels over black ones of 15 leave a dark border of 1.5 pixels. The line
    // between them stays black unless the brush is hovered.
    glPointSize(12.0f);
    OverlayColor(bHovered ? kafOverlayHover : kafOverlayPaleBlue, 1.0f);
    if (bHovered)
        OverlayVertices(GL_LINE_STRIP, m_aSlideLine);
    OverlayVertices(GL_POINTS, m_aSlideLine);
    constexpr float kafBlack[3] = {0.0f, 0.0f, 0.0f};
    constexpr float kafWhite[3] = {1.0f, 1.0f, 1.0f};
    // The front is the first projected sample at the slide start, so the larger dot tells the two
    // ends of the range apart.
    OverlayDot(m_aSlideLine.front(), 18.0f, kafBlack);
    OverlayDot(m_aSlideLine.front(), 10.0f, kafWhite);
}

void CNodeManipulator::DrawPaintBrush(const SCameraView& view)
{
    CNode* pNode = GetEditedNode();
    if (m_nMode == knModeNone || m_nTool != knToolPaint || pNode == nullptr || !m_bBrushHitValid)
        return;
    const bool bAccepts = AcceptsPaintLayer(*pNode);
    if (!bAccepts)
        return;
    SMatrix3x3 matFrame;
    AlignFrameToDirection(m_vecBrushNormal, SVector3(0.0f, 0.0f, 1.0f), matFrame);
    const SVector3 u = matFrame.GetRow(0);
    const SVector3 v = matFrame.GetRow(1);
    // The factor comes to a quarter of two pi, about 1.571, so a brush scale of 1 and a size of 2
    // give a radius of about 3.14.
    const float R = m_fBrushScale * m_fPaintBrushSize * kfOverlayTwoPi * 0.25f;
    // The inner ring shrinks as the falloff grows: with R = 10 it is 9.5 at falloff 0, 4.75 at 0.5
    // and 0 at 1. The factor 0.95 keeps it visibly inside the outer ring when there is no falloff.
    const float Rf = (1.0f - m_fPaintBrushFalloff) * R * 0.95f;
    // Ten pixels in world units at the brush centre. Each ring's outline reaches this far to both
    // sides, so its band is about 20 pixels wide although the drawn line is only 2.
    const float w = 10.0f * GetPixelSize(m_vecBrushHit, view);
    const bool bSpace = OverlaySpaceDown();
    glEnable(GL_LINE_STIPPLE);
    auto ring = [&](float fRadius, const SManipulatorHandle& handle, const float afFirst[3], const float afSecond[3]) {
        std::vector<SVector3> aWorld(64);
        std::vector<SVector3> aInnerWorld(64);
        std::vector<SVector3> aOuterWorld(64);
        for (int i = 0; i < 64; ++i)
        {
            const float a = float(i) / 62.0f * kfOverlayTwoPi;
            const SVector3 vecDirection = u * std::cos(a) + v * std::sin(a);
            aWorld[std::size_t(i)] = m_vecBrushHit + vecDirection * fRadius;
            aInnerWorld[std::size_t(i)] = m_vecBrushHit + vecDirection * (fRadius - w);
            aOuterWorld[std::size_t(i)] = m_vecBrushHit + vecDirection * (fRadius + w);
        }
        SHandleScreenRecord& record = GetScreenRecord(handle);
        std::vector<SVector3> aScreen;
        std::vector<SVector3> aInner;
        std::vector<SVector3> aOuter;
        // The line and both edges of the band must project, otherwise the ring is not drawn and
        // its outline is emptied.
        record.m_bOffScreen = !OverlayProject(view, aWorld, aScreen) || !OverlayProject(view, aInnerWorld, aInner) ||
                              !OverlayProject(view, aOuterWorld, aOuter);
        if (record.m_bOffScreen)
        {
            record.m_aScreenOutline.clear();
            return;
        }
        OverlayBandOutline(aInner, aOuter, record.m_aScreenOutline);
        record.m_aWorldOutline = aWorld;
        const bool bHover = m_pHoveredHandle == &handle && !bSpace;
        glLineWidth(2.0f);
        // The two stipple patterns are complements, 8 pixels on and 8 off, so drawing the same
        // strip twice gives dashes that alternate between the two colours and show on light and
        // dark surfaces.
        glLineStipple(1, 0xFF00);
        OverlayColor(bHover ? kafOverlayHover : afFirst, 1.0f);
        OverlayVertices(GL_LINE_STRIP, aScreen);
        glLineStipple(1, 0x00FF);
        OverlayColor(afSecond, 1.0f);
        OverlayVertices(GL_LINE_STRIP, aScreen);
    };
    constexpr float kafWhite[3] = {1.0f, 1.0f, 1.0f};
    constexpr float kafBlack[3] = {0.0f, 0.0f, 0.0f};
    ring(R, BuiltIn(knBitPaintSize), kafWhite, kafBlack);
    ring(Rf, BuiltIn(knBitPaintFalloff), kafBlack, kafOverlayBlue);
    glDisable(GL_LINE_STIPPLE);

    SHandleScreenRecord& strength = GetScreenRecord(BuiltIn(knBitPaintStrength));
    // During a drag, or while Space is held, only the rings are shown and the strength slider is
    // left out.
    if (m_bDragging || bSpace)
        return;
    const SVector3 vecDiagonal = (u + v).Normalized();
    // With u and v perpendicular and of unit length, the slider starts about 1.41 R from the
    // centre, outside the outer ring, and is R long. For R = 10 and strength 0.25 it runs from
    // 14.1 to 24.1 with its knob at 16.6.
    const SVector3 S0 = m_vecBrushHit + (u + v) * R;
    const SVector3 S1 = S0 + vecDiagonal * R;
    const SVector3 Sp = S0 + vecDiagonal * (m_fPaintBrushStrength * R);
    // The corners enclose only the part of the slider from its start to the knob, widened by w.
    const std::vector<SVector3> aCorners = {S0 - (u + v) * w, S0 + (v - u) * w, Sp - (v - u) * w, Sp + (u + v) * w};
    std::vector<SVector3> aLine;
    strength.m_bOffScreen =
        !OverlayProject(view, aCorners, strength.m_aScreenOutline) || !OverlayProject(view, {S0, S1, Sp}, aLine);
    // The line points are projected only if the corners were, so aLine must not be read before
    // this return.
    if (strength.m_bOffScreen)
        return;
    strength.m_aWorldOutline = aCorners;
    // The strip starts at its second point, so the first corner leads twice.
    strength.m_aScreenOutline.insert(strength.m_aScreenOutline.begin(), strength.m_aScreenOutline.front());
    const bool bHover = m_pHoveredHandle == &BuiltIn(knBitPaintStrength);
    glLineWidth(2.0f);
    OverlayColor(bHover ? kafOverlayHover : kafBlack, 1.0f);
    OverlayVertices(GL_LINES, {aLine[0], aLine[1]});
    OverlayDot(aLine[0], 9.0f, kafBlack);
    OverlayDot(aLine[1], 9.0f, kafBlack);
    OverlayDot(aLine[0], 6.0f, kafOverlayBlue);
    OverlayDot(aLine[1], 6.0f, kafOverlayBlue);
    OverlayDot(aLine[2], 15.0f, bHover ? kafOverlayHover : kafBlack);
    OverlayDot(aLine[2], 11.0f, kafOverlayBlue);
}

void CNodeManipulator::DrawSelectBrush(const SCameraView& /*view*/)
{
    if (!OverlaySpaceDown())
        return;
    // The radius is in pixels and the circle is centred on the mouse, so it needs no projection
    // and keeps its size at any zoom.
    const float fRadius = GetSelectBrushPixels();
    std::vector<SVector3> aCircle(64);
    for (int i = 0; i < 64; ++i)
    {
        // Divided by 64 and not 63: GL_LINE_LOOP joins the last point to the first, so no point
        // needs repeating.
        const float a = float(i) / 64.0f * kfOverlayTwoPi;
        aCircle[std::size_t(i)] =
            SVector3(float(m_nMouseX) + fRadius * std::cos(a), float(m_nMouseY) + fRadius * std::sin(a), 0.0f);
    }
    glLineWidth(2.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    OverlayVertices(GL_LINE_LOOP, aCircle);
}

void CNodeManipulator::DrawTrimStroke(const SCameraView& /*view*/)
{
    if (m_aStrokePoints.size() < 2)
        return;
    static constexpr float kaafColors[6][2][3] = {
        {{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}}, {{1.0f, 1.0f, 0.5f}, {0.0f, 0.0f, 0.0f}},
        {{1.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.0f}}, {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{0.0f, 0.5f, 1.0f}, {0.0f, 0.0f, 0.0f}}, {{0.8f, 0.8f, 0.8f}, {0.2f, 0.2f, 0.2f}},
    };
    // Shift picks the last colour pair whatever the trim mode is. The clamp keeps the table index
    // valid, so -3 becomes 0 and 9 becomes 5.
    const int nMode = OverlayShiftDown() ? 5 : std::clamp(m_nTrimMode, 0, 5);
    std::vector<SVector3> aPoints;
    for (const std::array<float, 2>& point : m_aStrokePoints)
        aPoints.emplace_back(point[0], point[1], 0.0f);
    glLineWidth(4.0f);
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(1, 0x00FF);
    OverlayColor(kaafColors[nMode][0], 1.0f);
    OverlayVertices(GL_LINE_STRIP, aPoints);
    glLineStipple(1, 0xFF00);
    OverlayColor(kaafColors[nMode][1], 1.0f);
    OverlayVertices(GL_LINE_STRIP, aPoints);
    // Turned off here because the attribute pop comes only at the end of Draw, and lines drawn
    // before that would be dashed too.
    glDisable(GL_LINE_STIPPLE);
}

// Shows the painted layer as one pixel per cell, starting 30 pixels in from the viewport's lower
// left corner, with row 0 at the bottom.
void CNodeManipulator::DrawPaintMapPreview(const SCameraView& /*view*/)
{
    CNode* pNode = GetEditedNode();
    const SNodeFreehandData* pData = pNode != nullptr ? pNode->GetFreehandData() : nullptr;
    if (!m_bPaintMapPreview || m_nTool != knToolPaint || m_nMode == knModeNone || pData == nullptr)
        return;
    using ELayer = SNodeFreehandData::ELayer;
    const SRamChunk& first = pData->m_aLayers[m_nPaintLayer == 0   ? ELayer::LAYER_DISPLACEMENT
                                              : m_nPaintLayer == 1 ? ELayer::LAYER_FEATURE_VERTICES
                                                                   : ELayer::LAYER_RED_PAINT];
    if (!first.HasData())
        return;
    const bool bColors = m_nPaintLayer == 2;
    const SRamChunk& green = pData->m_aLayers[ELayer::LAYER_GREEN_PAINT];
    const SRamChunk& blue = pData->m_aLayers[ELayer::LAYER_BLUE_PAINT];
    // Green and blue cells are read with an index built from the first layer's width, so a layer
    // of another size cannot be used. Such a layer, or one without data, counts as 0 in the
    // colour.
    const auto matches = [&first](const SRamChunk& layer) {
        return layer.HasData() && layer.m_nWidth == first.m_nWidth && layer.m_nHeight == first.m_nHeight;
    };
    const bool bGreen = matches(green);
    const bool bBlue = matches(blue);
    const float fX0 = float(m_view.m_anViewport[0]) + 30.0f;
    const float fY0 = float(m_view.m_anViewport[1]) + 30.0f;
    glPointSize(1.0f);
    glBegin(GL_POINTS);
    for (int nRow = 0; nRow < first.m_nHeight; ++nRow)
    {
        for (int nColumn = 0; nColumn < first.m_nWidth; ++nColumn)
        {
            // Cells are stored row by row: with a width of 64, row 2 and column 5 is cell 133.
            const std::size_t nCell = std::size_t(nRow) * std::size_t(first.m_nWidth) + std::size_t(nColumn);
            const float fValue = first.m_pData[nCell];
            if (bColors)
                glColor4f(fValue, bGreen ? green.m_pData[nCell] : 0.0f, bBlue ? blue.m_pData[nCell] : 0.0f, 1.0f);
            else
            {
                // Bright values saturate.
                const float fGrey = (fValue - 0.5f) * 0.5f + 1.0f;
                // Values of 0, 0.25 and 0.5 give greys of 0.75, 0.875 and 1, and from 0.5 upwards
                // GL clamps the result to white.
                glColor4f(fGrey, fGrey, fGrey, 1.0f);
            }
            glVertex2f(fX0 + float(nColumn), fY0 + float(nRow));
        }
    }
    glEnd();
}
