/*
 * Draws the traced region over the scene and, for a selected node, the unwrapped tile in a panel
 * at the lower left. Draw saves the OpenGL attributes, runs DrawRegionOverlay and
 * DrawTexturePreview, and restores them, so both helpers may change state freely within the saved
 * groups. The matrices and the shader program are not part of those groups and are put back by
 * hand. The panel stacks copies of one tile, each drawn from the region and blend skins by their U
 * and V, with the model's bake values choosing between plain material and masked blend.
 */
#include "nodes/meshconverter/CConversionToolsNode.h"

#include "framework/SCameraView.h"
#include "framework/SMatrix4x4.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelSysApp.h"
#include "mesh/SkinVertexDrawing.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/RegionSpineDrawing.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <numbers>

namespace
{
const float kafConverterRegionColor[4] = {1.0f, 0.6f, 0.8f, 1.0f};
const float kafConverterBlendWireColor[4] = {1.0f, 0.75f, 0.25f, 1.0f};
const float kafConverterBlendAxisColor[4] = {0.5f, 0.25f, 0.0f, 1.0f};
const float kafConverterWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The skin's triangles laid out in the tile: (x + width U, y + height V) at the depth of its
// normalised height, the geometry attributes from each vertex.
void DrawConverterSkinInTile(const SSkinMesh& skin, int x, int y, int nWidth, int nHeight)
{
    // U, V and the height live in the extras, so a skin without them has no place in the tile.
    if (skin.m_pVertexExtras == nullptr)
        return;
    glBegin(GL_TRIANGLES);
    for (std::uint32_t i = 0; i < skin.m_uiNumIndices; ++i)
    {
        const std::uint32_t uVertex = skin.m_pIndices[i];
        if (uVertex >= skin.m_uiNumVertices)
            continue;
        const SMeshVertexExtra& extra = skin.m_pVertexExtras[uVertex];
        // With x = 50 and a width of 400, U 0.25 lands at 150. U or V outside 0..1 falls beyond
        // the tile, where the caller's scissor box cuts it off.
        const float afPosition[4] = {float(x) + float(nWidth) * extra.m_afValues0[0],
                                     float(y) + float(nHeight) * extra.m_afValues0[1], extra.m_afValues7[2], 1.0f};
        SendSkinVertexAttributes(skin.m_pVertices[uVertex], afPosition);
    }
    glEnd();
}
} // namespace

void CConversionToolsNode::ComputePreviewLayout(int nViewWidth, int nViewHeight, float fPreviewSize, float fLength,
                                                float fMeanRadius, bool bShowTiles, int& nTileWidth, int& nTileHeight,
                                                int& nTiles)
{
    // A fifth of the view's width at preview size 1: a view of 1500 pixels gives a tile of 300.
    nTileWidth = int(float(nViewWidth) / 5.0f * fPreviewSize);
    // A region without a radius has no circumference to scale the tile by.
    nTileHeight = fMeanRadius > 0.0f
                      ? int(fLength / (2.0f * std::numbers::pi_v<float> * fMeanRadius) * float(nTileWidth))
                      : 0;
    nTiles = 1;
    if (bShowTiles && nTileHeight > 0)
    {
        const int k = (nViewHeight - 100) / nTileHeight;
        // One repeat more than fits, so the column runs on to the top: a view 1000 high and a tile
        // of 150 give k = 6 and 7 repeats. The limit is 11. A tile taller than the space gives k =
        // 0 and still 2 repeats, so that one seam exists to look at.
        nTiles = k > 0 ? std::min(k, 10) + 1 : 2;
    }
}

void CConversionToolsNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    // Returning here also skips the children, as they are drawn by CNode::Draw at the end.
    if (TestState(NS_CULLED) || TestState(NS_REMOVED) || TestState(NS_DELETED))
        return;
    const bool bHighlighted = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected()) ||
                              IsAncestorSelectedForDraw();
    if (bHighlighted || IsRegionEndShown(-1))
    {
        glPushAttrib(GL_CURRENT_BIT | GL_POLYGON_BIT | GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT |
                     GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_SCISSOR_BIT | GL_VIEWPORT_BIT);
        // The fixed-function drawing below needs no program bound. The attribute stack does not
        // save the program, which is why it is reset again after glPopAttrib.
        glUseProgram(0);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_CULL_FACE);
        DrawRegionOverlay();
        DrawTexturePreview(view);
        glPopAttrib();
        glUseProgram(0);
    }
    if (bDrawChildren)
        CNode::Draw(bDrawChildren, nLevel, nMode, view);
}

void CConversionToolsNode::DrawRegionOverlay() const
{
    if (!m_bRegionValid)
        return;
    const float fClearance = ParamFloat(R_REGION_CLEARANCE);
    const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
    // Without the depth test the spine shows through the mesh that surrounds it.
    glDisable(GL_DEPTH_TEST);
    DrawRegionSpine(m_aRegionSpine, kafConverterRegionColor, m_bRegionFailed, fClearance, bSelected, true, false,
                    false);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-4.0f, -8.0f);
    if (m_cBlendSkin.m_uiNumVertices > 0)
    {
        ZelSysApp* pApp = ZelSysApp::Get();
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        // The width is scaled by the device pixel ratio, so the wires look equally thick on
        // high-density screens.
        glLineWidth(pApp != nullptr ? pApp->GetDevicePixelRatio(false) : 1.0f);
        // Clipping would cut the wires open. The planes' enable state returns with glPopAttrib in
        // Draw.
        glDisable(GL_CLIP_PLANE0);
        glDisable(GL_CLIP_PLANE1);
        glColor4fv(kafConverterBlendWireColor);
        glBegin(GL_TRIANGLES);
        for (std::uint32_t i = 0; i < m_cBlendSkin.m_uiNumIndices; ++i)
        {
            const std::uint32_t uVertex = m_cBlendSkin.m_pIndices[i];
            if (uVertex < m_cBlendSkin.m_uiNumVertices)
            {
                const SVector3& p = m_cBlendSkin.m_pVertices[uVertex].m_vecPosition;
                glVertex3f(p.x, p.y, p.z);
            }
        }
        glEnd();
        // Entries 0 and 1 of the three blends are drawn, each with its own failure flag.
        for (int i = 0; i < 2; ++i)
        {
            const SRegionBlend& blend = m_aBlends[std::size_t(i)];
            DrawRegionSpine(blend.m_aSpine, kafConverterBlendAxisColor, blend.m_bCaptureFailed, fClearance, false,
                            false, false, true);
        }
    }
    // The preview is drawn next under the same saved attributes. Left in line mode, its panel and
    // bars would come out as outlines.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
}

void CConversionToolsNode::DrawTexturePreview(const SCameraView& view) const
{
    const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
    if (!m_bRegionValid || m_bRegionFailed || !bSelected || !IsRegionEndShown(-1))
        return;
    const int w = view.m_nViewWidth;
    const int h = view.m_nViewHeight;
    if (w <= 0 || h <= 0)
        return;
    const float fLength = m_aRegionSpine.empty() ? 0.0f : m_aRegionSpine.back().m_fLength;
    int nTileWidth = 0;
    int nTileHeight = 0;
    int nTiles = 1;
    ComputePreviewLayout(w, h, ParamFloat(R_PREVIEW_SIZE), fLength, m_fMeanRadius, ParamBool(R_PREVIEW_SHOW_TILES),
                         nTileWidth, nTileHeight, nTiles);
    if (nTileWidth <= 0 || nTileHeight <= 0)
        return;

    // The attribute stack does not cover the matrices, so both are pushed here and popped at the
    // end. A return between the two would leave the scene with the panel's projection.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel with the origin at the lower left. In this projection a larger z lies
    // nearer to the viewer, which orders the bars at 0.002, the marker faces at 0.001 and the
    // panel at 0.
    glOrtho(0.0, double(w), 0.0, double(h), -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glLineWidth(2.0f);

    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_QUADS);
    // The black ground reaches 5 pixels beyond the tiles on each side: they start at 50, so a tile
    // 300 wide ends at 350 and the ground at 355.
    glVertex3f(45.0f, 45.0f, 0.0f);
    glVertex3f(float(nTileWidth + 55), 45.0f, 0.0f);
    glVertex3f(float(nTileWidth + 55), float(nTiles * nTileHeight + 55), 0.0f);
    glVertex3f(45.0f, float(nTiles * nTileHeight + 55), 0.0f);
    glEnd();
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(1.0f);

    int y = 50;
    const float fBarLeft = float(nTileWidth + 55);
    const float fBarRight = float(nTileWidth + 60);
    for (int i = 0; i < nTiles; ++i)
    {
        // The tile turns the depth test off while it draws and on again afterwards, which the bar
        // and markers below depend on.
        DrawPreviewTile(50, y, nTileWidth, nTileHeight);
        glColor4fv(kafConverterRegionColor);
        glBegin(GL_QUADS);
        glVertex3f(fBarLeft, float(y), 0.002f);
        glVertex3f(fBarRight, float(y), 0.002f);
        glVertex3f(fBarRight, float(y + nTileHeight), 0.002f);
        glVertex3f(fBarLeft, float(y + nTileHeight), 0.002f);
        glEnd();
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        // Markers at both ends of the bar show where a repeat starts and stops, and so where to
        // look for a seam.
        DrawPreviewMarker(fBarLeft, float(y), 12.0f, 5.0f);
        DrawPreviewMarker(fBarLeft, float(y + nTileHeight), 12.0f, 5.0f);
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        glBegin(GL_LINES);
        glVertex3f(fBarRight, float(y), 0.0f);
        glVertex3f(fBarRight, float(y + nTileHeight), 0.0f);
        glEnd();
        y += nTileHeight;
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // The modelview matrix is popped last, so it is also the mode that stays current for the
    // scene.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glDepthMask(GL_TRUE);
    glDepthRange(0.0, 1.0);
    glUseProgram(0);
}

void CConversionToolsNode::DrawPreviewTile(int x, int y, int nWidth, int nHeight) const
{
    const CNode* pMesh = GetMeshSource();
    CTreeModel* pModel = GetModel();
    // Without a mesh parent or a model the tile is left out, and the black ground of the panel
    // shows instead. Nothing has been changed yet at this point.
    if (pMesh == nullptr || pModel == nullptr)
        return;
    const std::int32_t nMaterial = GetParentMaterialId();
    const std::int32_t nOption = ParamInt(R_PREVIEW_OPTIONS);
    glEnable(GL_SCISSOR_TEST);
    // The scissor box counts in window pixels. It matches the tile as long as the viewport starts
    // at the window's lower left corner.
    glScissor(x, y, nWidth, nHeight);
    // With the depth test off the drawing order decides, so the blends have to follow the
    // background.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    const SMatrix4x4 matIdentity;
    // The tile shows the material flat, as the bake renders it; the blends through their masks.
    const std::array<float, 2> afSavedBake = pModel->GetBakeShaderValues();
    // Options: 0 background and blends, 1 blends only, 2 background only.
    if (nOption == 0 || nOption == 2)
    {
        // The bake values are set before UseMeshProgram in both passes, so that the program is set
        // up with them.
        pModel->SetBakeShaderValue(0, 0.0f);
        pModel->SetBakeShaderValue(1, 1.0f);
        pModel->UseMeshProgram(nMaterial, matIdentity, false, kafConverterWhite);
        DrawConverterSkinInTile(m_cRegionSkin, x, y, nWidth, nHeight);
    }
    if ((nOption == 0 || nOption == 1) && m_cBlendSkin.m_uiNumIndices > 0)
    {
        pModel->SetBakeShaderValue(0, 1.0f);
        pModel->SetBakeShaderValue(1, 1.0f);
        pModel->BindBuiltinTexture(ParamInt(R_BOTTOM_MASK), 0);
        pModel->BindBuiltinTexture(ParamInt(R_TOP_MASK), 1);
        pModel->UseMeshProgram(nMaterial, matIdentity, false, kafConverterWhite);
        // An alpha test would drop the faint edge of a blend and alpha to coverage would turn it
        // into a pattern; the preview needs a smooth fade.
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glEnable(GL_BLEND);
        // Colour is mixed by the mask's alpha, while the alpha channel adds up and stops at 1.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        DrawConverterSkinInTile(m_cBlendSkin, x, y, nWidth, nHeight);
        glDisable(GL_BLEND);
    }
    // The first value never stays on: the scene's programs would draw through the masks.
    pModel->SetBakeShaderValue(0, 0.0f);
    pModel->SetBakeShaderValue(1, afSavedBake[1]);
    glUseProgram(0);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
}

void CConversionToolsNode::DrawPreviewMarker(float x, float y, float fLength, float fHalfWidth)
{
    // The tip points left at (x, y). A length of 12 and a half width of 5 make an arrow 12 pixels
    // long and 10 high.
    glBegin(GL_TRIANGLES);
    glVertex3f(x, y, 0.001f);
    glVertex3f(x + fLength, y - fHalfWidth, 0.001f);
    glVertex3f(x + fLength, y + fHalfWidth, 0.001f);
    glEnd();
    glBegin(GL_LINE_LOOP);
    glVertex3f(x, y, 0.0f);
    glVertex3f(x + fLength, y - fHalfWidth, 0.0f);
    glVertex3f(x + fLength, y + fHalfWidth, 0.0f);
    glEnd();
}
