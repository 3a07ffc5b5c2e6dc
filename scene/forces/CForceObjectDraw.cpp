/*
 * Draws a force with fixed-function OpenGL: a flat arrow, a lit body or the mesh of a Geometry
 * force, the attenuation range and the marks of a selection. Draw sends its overlay pass to
 * DrawTranslucentMesh; its normal pass first brings stale scenes, models and mesh LODs up to date,
 * then draws from them. Fills and lines both read m_apMeshLods, and the attenuation hairs of a
 * Geometry force are kept in a display list. ReleaseDisplayResources drops the cached GL objects
 * and raises the flags that make a later Draw build them again. The drawing methods need a current
 * GL context.
 */
#include "scene/forces/CForceObject.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/SCameraView.h"
#include "framework/SMatrix4x4.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"
#include "scene/SceneDrawing.h"
#include "scene/forces/IForceHost.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace
{

// The force model drawn lit and the indicator arrow drawn flat, per "Force:Type".
struct SForceModelFiles
{
    // May be null: Draw does not read it for a Geometry force, whose body is its own mesh.
    const char* m_pModel;
    const char* m_pArrow;
};

// Draw indexes this table with m_nType, so the rows must stay in the order of the force type
// constants.
constexpr SForceModelFiles kaForceModelFiles[CForceObject::knTypeCount] = {
    {"DirectionForce.avm", "DirectionForceIndicator.avm"},
    {"MagnetForce.avm", "MagnetForceIndicator.avm"},
    {"GnarlForce.avm", "GnarlForceIndicator.avm"},
    {"TwistForce.avm", "TwistForceIndicator.avm"},
    {"CurlForce.avm", "CurlForceIndicator.avm"},
    {"PlanarForce.avm", "PlanarForceIndicator.avm"},
    {nullptr, "MagnetForceIndicator.avm"},
    {"ReturnForce.avm", "MagnetForceIndicator.avm"},
    {"SeasonLightForce.avm", "MagnetForceIndicator.avm"},
    {"DirectionForce.avm", "DirectionForceIndicator.avm"},
    {"knockout_force.avm", "MagnetForceIndicator.avm"},
};

// Half the side of the indicator models in model units.
constexpr float kfIndicatorBound = 18.0f;

} // namespace

// A level out of range falls back to 0, not to the nearest one: with three LODs, level 5 gives 0.
// It also gives 0 when there are no LODs at all, so callers must still compare the result with the
// size of m_apMeshLods.
int CForceObject::ClampedDisplayLod() const
{
    const int nLod = m_pHost != nullptr ? int(m_pHost->GetDisplayLod()) : 0;
    return nLod >= 0 && nLod < int(m_apMeshLods.size()) ? nLod : 0;
}

// True for a Geometry force that is marked as part of the model. With bNeedMaterial it must also
// have a material chosen, that is an id above 0, as 0 stands for "None".
bool CForceObject::HasIncludedMesh(bool bNeedMaterial) const
{
    return m_nType == knTypeGeometry && m_pIncludeInModel->GetBool() &&
           (!bNeedMaterial || m_pMaterial->GetInt() > 0);
}

// Sets the colour for the model drawn next. The flat arrow takes a plain glColor; the lit body
// takes ambient and diffuse material values, since lighting ignores glColor unless colour material
// is enabled.
void CForceObject::SetIndicatorColor(bool bLit)
{
    if (!bLit)
    {
        if (IsSelected())
        {
            glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
            return;
        }
        // Red sits in the lowest byte and alpha in the highest: 0x80FF0000 gives red 0, green 0,
        // blue 1.0 and alpha of about 0.5.
        const quint32 uPacked = quint32(m_pColor->GetRawValue());
        glColor4f(float(uPacked & 0xffu) / 255.0f, float((uPacked >> 8) & 0xffu) / 255.0f,
                  float((uPacked >> 16) & 0xffu) / 255.0f, float((uPacked >> 24) & 0xffu) / 255.0f);
        return;
    }
    float c[4] = {0.416f, 0.5333f, 0.631f, 1.0f};
    bool bSendColor = true;
    // Disabled is tested before selected, so a disabled force stays grey even while it is
    // selected.
    if (!m_bEnabled)
        c[0] = c[1] = c[2] = 0.6f;
    else if (IsSelected())
        c[0] = c[1] = 1.0f, c[2] = 0.0f;
    else
        bSendColor = false;
    // Under a white light the two parts add up: a channel of 1.0 gives 0.5 on the side turned away
    // and up to 1.1, clipped to 1.0, on the side facing the light.
    const float afAmbient[4] = {c[0] * 0.5f, c[1] * 0.5f, c[2] * 0.5f, c[3] * 0.5f};
    const float afDiffuse[4] = {c[0] * 0.6f, c[1] * 0.6f, c[2] * 0.6f, c[3] * 0.6f};
    const float afNone[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, afAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, afDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, afNone);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, afNone);
    if (bSendColor)
        glColor4fv(c);
}

// Leaves early for hidden forces and suppressed helpers, refreshes whatever is stale, then draws
// arrow, body, attenuation range and selection point in that order. A Geometry force included in
// the model is still drawn when helpers are suppressed, because its mesh belongs to the result.
void CForceObject::Draw(int /*nLevel*/, bool /*bSkip*/, const SCameraView& view, bool bOverlayPass)
{
    const bool bIncluded = HasIncludedMesh(false);
    if (view.m_bOffscreen && m_nType != knTypeGeometry)
        return;
    if (AreSceneHelpersSuppressed(view) && !bIncluded)
        return;
    if (IsHiddenOrIsolated())
        return;
    // This pass returns before the refresh steps below, so it draws the mesh LODs as the last
    // normal pass left them.
    if (bOverlayPass)
    {
        DrawTranslucentMesh(view);
        return;
    }
    glUseProgram(0);
    if (m_bScenesStale)
    {
        UpdateMeshMatrices();
        RefreshScenes();
    }
    // Must come before the test of m_bRebuildMeshDisplay, because a Geometry force raises that
    // flag here and its mesh is then rebuilt in the same call.
    if (m_bReloadIndicatorModels)
    {
        m_forceModel.Release();
        m_arrowModel.Release();
        if (IsKnownType(m_nType))
        {
            const SForceModelFiles& files = kaForceModelFiles[m_nType];
            if (m_nType == knTypeGeometry)
                m_bRebuildMeshDisplay = true;
            else
                m_forceModel.Load(SceneDataPath(QStringLiteral("Force Models/") + QString::fromLatin1(files.m_pModel)));
            m_arrowModel.Load(SceneDataPath(QStringLiteral("Force Models/") + QString::fromLatin1(files.m_pArrow)));
        }
        // Cleared for an unknown type too, so the release and load are not repeated on every
        // frame.
        m_bReloadIndicatorModels = false;
    }
    if (m_bRebuildMeshDisplay)
        BuildMeshLods();

    // Saves the state changed below, including the light and material values. There must be no
    // return between here and the matching glPopAttrib, or the attribute and matrix stacks would
    // be left unbalanced.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LIGHTING_BIT | GL_COLOR_BUFFER_BIT | GL_POLYGON_BIT |
                 GL_LINE_BIT | GL_POINT_BIT | GL_DEPTH_BUFFER_BIT | GL_TEXTURE_BIT);
    glPushMatrix();
    glEnable(GL_LINE_SMOOTH);
    if (m_pQuadric == nullptr)
        m_pQuadric = gluNewQuadric();
    const float s = m_pIndicatorScale->GetFloat();
    // Icon size and the force's own indicator scale set the size together: an icon size of 100 and
    // a scale of 2 give 100 * 0.015 * 2 = 3.
    const float k = view.m_fIconSize * 0.015f * s;
    if (m_nType != knTypeGeometry)
    {
        glScalef(k, k, k);
        // The box is not passed through glScalef, so k is worked into it by hand; with k = 3 it
        // reaches 54 units to each side.
        const float b = kfIndicatorBound * k;
        SetBoundingBox(SBox(SVector3(-b, -b, -b), SVector3(b, b, b)));
        glEnable(GL_CULL_FACE);
    }
    glDisable(GL_LIGHTING);
    if (IsSelected())
        glDisable(GL_TEXTURE_2D);

    // The arrow, flat in the force's colour.
    if (!view.m_bOffscreen)
    {
        if (m_nType == knTypeGeometry)
        {
            // The arrow stands in for a mesh that is not part of the model. With generators as the
            // source it is left out as well.
            if (!HasIncludedMesh(false) && m_nSource != knSourceGenerators)
            {
                glPushMatrix();
                // The arrow keeps its size whatever the force's own scale.
                const SVector3 vecScale = GetScale();
                // Dividing by the force's scale cancels it: with k = 3 and a scale of 2 the factor
                // is 1.5, which the force's scale brings back to 3. A zero component uses k as it
                // is to avoid dividing by zero.
                glScalef(vecScale.x != 0.0f ? k / vecScale.x : k, vecScale.y != 0.0f ? k / vecScale.y : k,
                         vecScale.z != 0.0f ? k / vecScale.z : k);
                SetIndicatorColor(false);
                m_arrowModel.Draw(kfIndicatorBound);
                glPopMatrix();
            }
        }
        else
        {
            glPushMatrix();
            // Turns the model's Y axis onto Z; the lit body below gets the same turn, so arrow and
            // body stay lined up.
            glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
            SetIndicatorColor(false);
            glDisable(GL_TEXTURE_2D);
            m_arrowModel.Draw(kfIndicatorBound);
            glPopMatrix();
        }
        glDepthRange(0.0, 1.0);
    }

    // The body: the mesh of a Geometry force, the lit model of the others.
    if (m_nType == knTypeGeometry)
    {
        if (m_nSource == knSourceMeshAsset)
            DrawMeshAsset(view);
    }
    else
    {
        const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        // The body is lit by GL_LIGHT1 alone, in white, so that lights left on by other drawing do
        // not tint it. The final glPopAttrib brings back the old light values and switches.
        glLightfv(GL_LIGHT1, GL_DIFFUSE, afWhite);
        glLightfv(GL_LIGHT1, GL_AMBIENT, afWhite);
        glLightfv(GL_LIGHT1, GL_SPECULAR, afWhite);
        glDisable(GL_ALPHA_TEST);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        glPushMatrix();
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        SetIndicatorColor(true);
        glDisable(GL_BLEND);
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_LIGHTING);
        for (int i = 0; i < 8; ++i)
            glDisable(GLenum(GL_LIGHT0 + i));
        glEnable(GL_LIGHT1);
        glEnable(GL_CULL_FACE);
        m_forceModel.Draw(kfIndicatorBound * 0.5f);
        glPopMatrix();
    }

    if (!view.m_bOffscreen &&
        (m_pAttenuationType->GetInt() != knAttenuationNone || m_pAlignType->GetInt() != knAttenuationNone))
    {
        // 0 shows the range only while the force is selected, 1 shows it regardless of selection
        // and 2 hides it. Other values are reported and draw nothing.
        const int nIndicator = m_pIndicator->GetInt();
        if (nIndicator == 1 || (nIndicator == 0 && IsSelected()))
            DrawAttenuationIndicator(view);
        else if (nIndicator != 0 && nIndicator != 2)
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Unknown force indicator type [%d].\n", nIndicator);
    }
    glPopMatrix();

    if (IsSelected())
    {
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
        glPointSize(3.0f);
        // The point marks the force's position dropped onto the plane z = 0: a force at (4, 5, 7)
        // gets it at (4, 5, 0). The view matrix is loaded alone because the vertex is already in
        // world coordinates.
        SMatrix4x4 matWorld;
        GetWorldMatrix(matWorld);
        const SVector3 p = matWorld.GetTranslation();
        glPushMatrix();
        glLoadMatrixf(view.m_matView.m_afData);
        glBegin(GL_POINTS);
        glVertex3f(p.x, p.y, 0.0f);
        glEnd();
        glPopMatrix();
    }
    // The depth range belongs to GL_VIEWPORT_BIT, which was not pushed, so glPopAttrib would not
    // restore it.
    glDepthRange(0.0, 1.0);
    glPopAttrib();
    glUseProgram(0);
}

// The order is attenuation end, attenuation start, align end, align start; 0 means no circle. Hard
// attenuation has no start circle. Linear attenuation from 5 to 20 without alignment gives 20, 5,
// 0, 0.
std::array<float, 4> CForceObject::GetAttenuationCircleRadii() const
{
    std::array<float, 4> afRadii = {0.0f, 0.0f, 0.0f, 0.0f};
    const std::int32_t nType = m_pAttenuationType->GetInt();
    if (nType != knAttenuationNone)
    {
        afRadii[0] = m_fDistance;
        if (nType != knAttenuationHard)
            afRadii[1] = m_fStart;
    }
    const std::int32_t nAlign = m_pAlignType->GetInt();
    if (nAlign != knAttenuationNone)
    {
        afRadii[2] = m_fAlignDistance;
        if (nAlign != knAttenuationHard)
            afRadii[3] = m_fAlignStart;
    }
    return afRadii;
}

// Draws nothing in a beauty render. Circles depend on the camera and are drawn afresh each time;
// the hairs of a Geometry force depend only on the mesh and the ranges, so they are compiled once
// and replayed until m_bIndicatorStale is raised.
void CForceObject::DrawAttenuationIndicator(const SCameraView& view)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr && pApp->IsBeautyRender())
        return;
    if (m_nType != knTypeGeometry)
    {
        DrawAttenuationCircles(view);
        return;
    }
    if (m_bIndicatorStale || m_uiHairList == 0)
    {
        if (m_uiHairList != 0)
            glDeleteLists(m_uiHairList, 1);
        // glGenLists returns 0 on failure. The stale flag is cleared all the same, but the zero
        // handle makes the next call try again.
        m_uiHairList = glGenLists(1);
        if (m_uiHairList != 0)
        {
            // GL_COMPILE records without drawing, so the glCallList below is needed on the first
            // frame too. The enables and disables in BuildAttenuationHairs are recorded with the
            // lines and take effect on each replay.
            glNewList(m_uiHairList, GL_COMPILE);
            BuildAttenuationHairs();
            glEndList();
        }
        m_bIndicatorStale = false;
    }
    if (m_uiHairList != 0)
        glCallList(m_uiHairList);
}

void CForceObject::DrawAttenuationCircles(const SCameraView& view)
{
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(1.5f);
    // The circles face the camera from the force's position, whatever the indicator's scale.
    SMatrix4x4 matWorld;
    GetWorldMatrix(matWorld);
    // The camera's right and up vectors become the X and Y axes, so circles drawn in the XY plane
    // lie parallel to the screen.
    SMatrix4x4 matFacing;
    matFacing.SetAxis(0, view.m_vRight);
    matFacing.SetAxis(1, view.m_vUp);
    matFacing.SetAxis(2, view.m_vDirection);
    matFacing.SetTranslation(matWorld.GetTranslation());
    SMatrix4x4 matCircles;
    view.m_matView.Multiply(matCircles, matFacing);
    glPushMatrix();
    // Loaded, not multiplied onto the stack, so the scale that Draw applied for the icon does not
    // change the radii.
    glLoadMatrixf(matCircles.m_afData);
    const std::array<float, 4> afRadii = GetAttenuationCircleRadii();
    for (int i = 0; i < 4; ++i)
    {
        // Unused radii are 0 and are skipped. The first two circles belong to attenuation and are
        // white, the last two to alignment and are orange.
        if (afRadii[std::size_t(i)] <= 0.0f)
            continue;
        if (i < 2)
            glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
        else
            glColor4f(1.0f, 0.5f, 0.0f, 0.5f);
        DrawCircleXY(afRadii[std::size_t(i)], AttenuationCircleSegments(afRadii[std::size_t(i)]));
    }
    glPopMatrix();
    glPopAttrib();
}

// Emits hairs along each triangle's normal: solid from the surface to the start distance, then
// fading to transparent at the end distance. White stands for attenuation and orange for
// alignment. The ranges are written into the vertices, so a change of range only shows once the
// list is rebuilt. State is set before glBegin because GL does not allow it to change inside the
// pair.
void CForceObject::BuildAttenuationHairs()
{
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glEnable(GL_BLEND);
    const bool bAttenuation = m_pAttenuationType->GetInt() != knAttenuationNone;
    const bool bAlign = m_pAlignType->GetInt() != knAttenuationNone;
    auto Hairs = [&](const SVector3& A, const SVector3& B, const SVector3& C) {
        SVector3 n = (B - A).Cross(C - A);
        const float fLength = n.Length();
        // A triangle without area has no normal to follow. Written as a negated test, it also
        // turns away a NaN length.
        if (!(fLength > 0.0f))
            return;
        n = n * (1.0f / fLength);
        auto Line = [](const SVector3& p, const SVector3& q, const float afFrom[4], const float afTo[4]) {
            glColor4fv(afFrom);
            glVertex3f(p.x, p.y, p.z);
            glColor4fv(afTo);
            glVertex3f(q.x, q.y, q.z);
        };
        if (bAttenuation)
        {
            const SVector3 c = (A + B + C) * 0.33333f;
            const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            const float afClear[4] = {1.0f, 1.0f, 1.0f, 0.0f};
            Line(c, c + n * m_fStart, afWhite, afWhite);
            Line(c + n * m_fStart, c + n * m_fDistance, afWhite, afClear);
        }
        if (bAlign)
        {
            // Weights of 0.3, 0.3 and 0.4 move this root slightly off the centroid, so the orange
            // hairs do not cover the white ones.
            const SVector3 c = A * 0.3f + B * 0.3f + C * 0.4f;
            const float afOrange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
            const float afClear[4] = {1.0f, 0.5f, 0.0f, 0.0f};
            Line(c, c + n * m_fAlignStart, afOrange, afOrange);
            Line(c + n * m_fAlignStart, c + n * m_fAlignDistance, afOrange, afClear);
        }
    };
    glBegin(GL_LINES);
    if (m_nSource == knSourceGenerators)
    {
        for (const auto& [uId, source] : m_mapSourceGeometry)
        {
            const SSkinMesh* pPart = source.m_pPart;
            if (pPart == nullptr || pPart->m_pVertices == nullptr)
                continue;
            // The i + 2 test drops an incomplete last triangle: 7 indices give triangles at 0 and
            // 3, and 6 is refused.
            for (std::uint32_t i = 0; i + 2 < pPart->m_uiNumIndices; i += 3)
            {
                const std::uint32_t a = pPart->m_pIndices[i], b = pPart->m_pIndices[i + 1], c = pPart->m_pIndices[i + 2];
                if (a < pPart->m_uiNumVertices && b < pPart->m_uiNumVertices && c < pPart->m_uiNumVertices)
                    Hairs(pPart->m_pVertices[a].m_vecPosition, pPart->m_pVertices[b].m_vecPosition,
                          pPart->m_pVertices[c].m_vecPosition);
            }
        }
    }
    else if (m_pMesh != nullptr && !m_pMesh->m_vLods.empty())
    {
        // The hairs come from the first LOD whatever level is displayed, with both scale factors
        // applied, as these positions are stored unscaled.
        const auto& lod = m_pMesh->m_vLods[0];
        const float fScale = lod.OrigScale * m_pMesh->Scale;
        for (std::size_t i = 0; i + 2 < lod.Indices.size(); i += 3)
        {
            const std::size_t a = std::size_t(lod.Indices[i]), b = std::size_t(lod.Indices[i + 1]),
                              c = std::size_t(lod.Indices[i + 2]);
            if (a < lod.Vertices.size() && b < lod.Vertices.size() && c < lod.Vertices.size())
                Hairs(lod.Vertices[a].Position * fScale, lod.Vertices[b].Position * fScale,
                      lod.Vertices[c].Position * fScale);
        }
    }
    glEnd();
}

void CForceObject::DrawMeshLodFill(int nLevel, const float afColor[4])
{
    if (nLevel < 0 || nLevel >= int(m_apMeshLods.size()))
        return;
    const SSkinMesh* pSkin = m_apMeshLods[std::size_t(nLevel)]->m_pSkin;
    glPushAttrib(GL_POLYGON_BIT | GL_CURRENT_BIT);
    // The offset pushes the faces slightly back in depth, so lines drawn later along the same
    // edges are not broken up by them.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 2.0f);
    glColor4fv(afColor);
    glBegin(GL_TRIANGLES);
    for (std::uint32_t i = 0; i + 2 < pSkin->m_uiNumIndices; i += 3)
    {
        for (int c = 0; c < 3; ++c)
        {
            const std::uint32_t n = pSkin->m_pIndices[i + std::uint32_t(c)];
            if (n >= pSkin->m_uiNumVertices)
                continue;
            const SMeshVertex& v = pSkin->m_pVertices[n];
            glNormal3f(v.m_vecNormal.x, v.m_vecNormal.y, v.m_vecNormal.z);
            glVertex3f(v.m_vecPosition.x, v.m_vecPosition.y, v.m_vecPosition.z);
        }
    }
    glEnd();
    glPopAttrib();
}

// Draws the edges 0-1, 1-2 and 2-0 of each triangle, so an edge shared by two triangles is drawn
// twice. The colour and line state stay as set; the caller's attribute push has to restore them.
void CForceObject::DrawMeshLodLines(int nLevel, const float afColor[4])
{
    if (nLevel < 0 || nLevel >= int(m_apMeshLods.size()))
        return;
    const SSkinMesh* pSkin = m_apMeshLods[std::size_t(nLevel)]->m_pSkin;
    glColor4fv(afColor);
    glBegin(GL_LINES);
    for (std::uint32_t i = 0; i + 2 < pSkin->m_uiNumIndices; i += 3)
    {
        for (int e = 0; e < 3; ++e)
        {
            const std::uint32_t a = pSkin->m_pIndices[i + std::uint32_t(e)];
            const std::uint32_t b = pSkin->m_pIndices[i + std::uint32_t((e + 1) % 3)];
            if (a >= pSkin->m_uiNumVertices || b >= pSkin->m_uiNumVertices)
                continue;
            const SVector3& p = pSkin->m_pVertices[a].m_vecPosition;
            const SVector3& q = pSkin->m_pVertices[b].m_vecPosition;
            glVertex3f(p.x, p.y, p.z);
            glVertex3f(q.x, q.y, q.z);
        }
    }
    glEnd();
}

// Has up to two layers: faces when there is a material or in pick mode, then edges. An offscreen
// view stops after the faces, so no outlines or helper lines get into it.
void CForceObject::DrawMeshAsset(const SCameraView& view)
{
    const int nLod = ClampedDisplayLod();
    if (nLod >= int(m_apMeshLods.size()))
        return;
    const bool bWireframe = m_pHost != nullptr && m_pHost->IsWireframeDisplay();
    const bool bMaterial = HasIncludedMesh(true);
    if (bMaterial)
    {
        glEnable(GL_LIGHTING);
        // The scene light sets up its own light when it draws; without it, a head light.
        bool bLit = false;
        // Looks for a light that is already on and adds GL_LIGHT0 only if there is none, so an
        // existing scene light is not doubled.
        for (int i = 0; i < 8 && !bLit; ++i)
            bLit = glIsEnabled(GLenum(GL_LIGHT0 + i)) == GL_TRUE;
        if (!bLit)
            glEnable(GL_LIGHT0);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        if (bWireframe)
        {
            const float afGrey[4] = {0.65f, 0.65f, 0.65f, 1.0f};
            const float afBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            DrawMeshLodFill(nLod, afGrey);
            glDisable(GL_LIGHTING);
            glLineWidth(1.5f);
            // The edges have the depth of the surface they lie on, so equal depth must pass as
            // well.
            glDepthFunc(GL_LEQUAL);
            DrawMeshLodLines(nLod, afBlack);
        }
        else
        {
            float afColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            m_pHost->GetMaterialColor(m_pMaterial->GetInt(), afColor);
            // Without this, lighting would ignore the glColor that DrawMeshLodFill sends, and the
            // material colour would not show.
            glEnable(GL_COLOR_MATERIAL);
            glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
            DrawMeshLodFill(nLod, afColor);
            glDisable(GL_COLOR_MATERIAL);
        }
    }
    else if (view.m_bPickMode && !view.m_bOffscreen)
    {
        // Without a material the mesh is otherwise just lines in this pass; pick mode fills the
        // faces so that their inside is drawn too.
        const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glDisable(GL_LIGHTING);
        glDisable(GL_ALPHA_TEST);
        glEnable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        DrawMeshLodFill(nLod, afWhite);
    }
    if (view.m_bOffscreen)
        return;
    const bool bCurrent = m_pHost != nullptr && m_pHost->IsCurrentObject(this);
    if (bCurrent || IsSelected())
    {
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_ALPHA_TEST);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        glDepthFunc(GL_LEQUAL);
        glLineWidth(2.0f);
        // The current object is outlined in white and other selected ones in yellow; for an object
        // that is both, white wins.
        const float afOutline[4] = {1.0f, 1.0f, bCurrent ? 1.0f : 0.0f, 1.0f};
        DrawMeshLodLines(nLod, afOutline);
        return;
    }
    if (bWireframe)
        return;
    if (!bMaterial)
    {
        const quint32 uPacked = quint32(m_pMeshColor->GetRawValue());
        float afColor[4];
        // Brightens each channel by a quarter and caps it at 1.0: a byte of 128 gives about 0.63,
        // while 220 would give 1.08 and becomes 1.0.
        for (int i = 0; i < 4; ++i)
            afColor[i] = std::min(1.0f, float((uPacked >> (8 * i)) & 0xffu) / 255.0f * 1.25f);
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_CULL_FACE);
        DrawMeshLodLines(nLod, afColor);
    }
}

// Draws the see-through faces of a mesh without a material; with one, DrawMeshAsset has already
// filled them in the normal pass. The visibility tests are repeated here, so the method does not
// depend on those in Draw.
void CForceObject::DrawTranslucentMesh(const SCameraView& view)
{
    if (m_nType != knTypeGeometry || m_nSource != knSourceMeshAsset || IsHiddenOrIsolated())
        return;
    if (HasIncludedMesh(true))
        return;
    if (AreSceneHelpersSuppressed(view) && !HasIncludedMesh(false))
        return;
    const int nLod = ClampedDisplayLod();
    if (nLod >= int(m_apMeshLods.size()))
        return;
    const quint32 uPacked = quint32(m_pMeshColor->GetRawValue());
    // Alpha is fixed at 0.25; the alpha byte of the property is not used.
    const float afColor[4] = {float(uPacked & 0xffu) / 255.0f, float((uPacked >> 8) & 0xffu) / 255.0f,
                              float((uPacked >> 16) & 0xffu) / 255.0f, 0.25f};
    glUseProgram(0);
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    // Faces still test against depth but do not write it, so they cannot hide one another or
    // things drawn after them. The attribute pop turns writing back on.
    glDepthMask(GL_FALSE);
    DrawMeshLodFill(nLod, afColor);
    glPopAttrib();
}

// Draws line markers on a selected Geometry mesh, and only if the caller sets bit 0x100 in
// uDrawFlags.
void CForceObject::DrawMesh(int nLevel, std::uint32_t uDrawFlags)
{
    if (m_nType != knTypeGeometry || IsHiddenOrIsolated() || !IsSelected() || (uDrawFlags & 0x100u) == 0 ||
        nLevel < 0 || nLevel >= int(m_apMeshLods.size()))
        return;
    float fExtent = 0.0f;
    if (m_boxMesh.IsValid())
    {
        const SVector3 e = m_boxMesh.m_vecMax - m_boxMesh.m_vecMin;
        fExtent = std::max({e.x, e.y, e.z});
    }
    // The markers keep their length in the scene whatever the force's own scale.
    const SVector3 vecScale = GetScale();
    // The smallest component of the scale decides, with zero replaced by 1 to avoid a division by
    // zero. An extent of 40 and a scale of 2 give 0.075 * 40 / 2 = 1.5, which the scale turns into
    // 3 in the scene.
    float m = std::min({vecScale.x, vecScale.y, vecScale.z});
    if (m == 0.0f)
        m = 1.0f;
    SMatrix4x4 matWorld;
    ComputeWorldMatrix(matWorld);
    m_apMeshLods[std::size_t(nLevel)]->m_pSkin->DrawLines(false, &matWorld, true, 0.075f * fExtent / m);
}

// The GL context that owns the display list must be current here. The flags and the zero handle
// make the next Draw load the models and compile the hairs again instead of using freed ones.
void CForceObject::ReleaseDisplayResources()
{
    m_forceModel.Release();
    m_arrowModel.Release();
    m_bReloadIndicatorModels = true;
    if (m_uiHairList != 0)
        glDeleteLists(m_uiHairList, 1);
    m_uiHairList = 0;
    m_bIndicatorStale = true;
    FreeQuadric();
    ZelDisplayObject::ReleaseDisplayResources();
}

// Resetting the pointer makes a second call harmless and lets Draw create a new quadric when it
// needs one.
void CForceObject::FreeQuadric()
{
    // Plain memory of the GL utility library: freed with or without a current context.
    if (m_pQuadric != nullptr)
        gluDeleteQuadric(m_pQuadric);
    m_pQuadric = nullptr;
}
