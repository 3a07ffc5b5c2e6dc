#include "nodes/stitch/CStitchNode.h"

#include "framework/SCameraView.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTexture.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"

#include <QString>

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace
{
// The geometry class whose programs draw a stitch's blend over its parent.
constexpr int knStitchBlendProgram = 21;
// "Band Region:Texture Blend:Show": background and blends, blends only, background only, nothing.
constexpr int knStitchShowBlendsOnly = 1;
constexpr int knStitchShowBackgroundOnly = 2;
constexpr int knStitchShowNothing = 3;

void StitchDrawVertex(const SVector3& v)
{
    glVertex3f(v.x, v.y, v.z);
}

// The status icons, good and bad, for generator editing and for node editing. Loaded on first use
// from the drawing thread and kept: the texture cache holds them for the whole run.
// The blend pass through one mask: a stitch's layers read the same mask as top and bottom.
void BindStitchBlendMask(CTreeModel& model, int nMask)
{
    model.SetBakeShaderValue(0, 1.0f);
    model.BindBuiltinTexture(nMask, 0);
    model.BindBuiltinTexture(nMask, 1);
}

ZelTexture& StitchStatusIcon(bool bValid, bool bNodeEditing)
{
    static std::array<ZelTexture, 4> s_aIcons;
    static const char* const s_aszNames[4] = {"generator_stitch_node_good.tga", "generator_stitch_node_bad.tga",
                                              "generator_stitch_node_good_node.tga",
                                              "generator_stitch_node_bad_node.tga"};
    const std::size_t nIcon = (bNodeEditing ? 2u : 0u) + (bValid ? 0u : 1u);
    ZelTexture& icon = s_aIcons[nIcon];
    ZelSysApp* pApp = ZelSysApp::Get();
    if (!icon.IsLoaded() && pApp != nullptr)
    {
        const QString strPath =
            pApp->GetAppDirectory() + QStringLiteral("/../app_data/") + QString::fromLatin1(s_aszNames[nIcon]);
        icon.Load(strPath.toStdString(), true);
    }
    return icon;
}
} // namespace

void CStitchNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    if (TestState(NS_DELETED) || TestState(NS_REMOVED) || IsHiddenOrIsolated() ||
        (m_pGenerator != nullptr && (m_pGenerator->IsFullyHidden() || m_pGenerator->IsHiddenOrIsolated())))
        return;
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const CNode* pParent = GetParentNode();
    // A Bake region not yet baked into the parent shows the child's surface over the parent.
    if (m_eStyle == STYLE_BAKE && m_sBandMesh.m_uiNumIndices > 0 && pModel != nullptr && pParent != nullptr &&
        pParent->NeedsStitchBake())
    {
        glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
        glDisable(GL_ALPHA_TEST);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        glUseProgram(0);
        float afColor[4];
        pModel->BindMaterial(m_nChildMaterial, afColor);
        BindStitchBlendMask(*pModel, ParamInt(R_BAKE_BLEND_MASK));
        pModel->UseGeometryProgram(knStitchBlendProgram, false, false, false);
        m_sBandMesh.DrawTriangles();
        glUseProgram(0);
        pModel->SetBakeShaderValue(0, 0.0f);
        glPopAttrib();
    }
    // The placing aids show while nodes are edited, or while the stitch or its generator is selected.
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
    const bool bNodeEditing = pApp != nullptr && pApp->GetManipulatorMode() == 1;
    if (bNodeEditing || bSelected)
    {
        glPushAttrib(GL_CURRENT_BIT | GL_POLYGON_BIT | GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT |
                     GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glUseProgram(0);
        if (TestState(NS_VALID_POSITION) && bSelected)
        {
            DrawClearanceBands();
            DrawStatusIcon(view);
            // Where a band ray found nothing: a point at its start and the ray, in red.
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
            glLineWidth(1.0f);
            glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
            glPointSize(10.0f);
            glBegin(GL_POINTS);
            for (std::size_t i = 0; i + 1 < m_vProblemSegments.size(); i += 2)
                StitchDrawVertex(m_vProblemSegments[i]);
            glEnd();
            glBegin(GL_LINES);
            for (std::size_t i = 0; i + 1 < m_vProblemSegments.size(); i += 2)
            {
                StitchDrawVertex(m_vProblemSegments[i]);
                StitchDrawVertex(m_vProblemSegments[i + 1]);
            }
            glEnd();
        }
        else
        {
            DrawProbeSpokes(view);
            DrawStatusIcon(view);
        }
        glPopAttrib();
    }
    // Until the band has a material, the texture its bake would make shows at the window's foot.
    if (m_nBandMaterial <= 0 && m_eStyle == STYLE_BAND && ParamInt(R_BAND_SHOW) < knStitchShowNothing && bSelected &&
        pModel != nullptr)
    {
        glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT);
        DrawTextureBlendPreview(*pModel, view);
        glPopAttrib();
    }
    if (bDrawChildren)
        CNode::Draw(bDrawChildren, nLevel, nMode, view);
}

void CStitchNode::DrawClearanceBands() const
{
    const SVector3& P = m_vecPosition;
    const SVector3 Z = m_matOrientation.GetRow(2);
    const float r = ParamFloat(R_CLEARANCE) * m_fScale;
    const float s = ParamFloat(R_CLEARANCE_SPREAD) / 10.0f;
    const float H = m_eStyle == STYLE_BAKE ? ParamFloat(R_BAKE_FALLOFF) * m_fScale
                    : m_eStyle == STYLE_CUT ? 2.0f * m_fScale
                                            : ParamFloat(R_HEIGHT) * m_fScale;
    // The clearance cone at height t along the axis, through each probe record's direction.
    const auto cone = [&](const SProbeRecord& record, float t) {
        const SVector3 d = (record.m_vecPoint - P).Normalized();
        return P + d * r + d * (r * t * s) + Z * t;
    };
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    glBegin(GL_TRIANGLE_STRIP);
    for (const SProbeRecord& record : m_vProbeRing)
    {
        StitchDrawVertex(cone(record, 0.0f));
        StitchDrawVertex(cone(record, H));
    }
    glEnd();
    // A fade above the band.
    const float a = m_eStyle == STYLE_CUT ? H : H + 0.02f * m_fScale;
    const float b = std::max(5.0f * H, 5.0f * m_fScale);
    glBegin(GL_TRIANGLE_STRIP);
    for (const SProbeRecord& record : m_vProbeRing)
    {
        glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
        StitchDrawVertex(cone(record, a));
        glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
        StitchDrawVertex(cone(record, b));
    }
    glEnd();
    if (m_eStyle != STYLE_CUT)
    {
        // A dark rim at the top of the band.
        glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
        glBegin(GL_TRIANGLE_STRIP);
        for (const SProbeRecord& record : m_vProbeRing)
        {
            StitchDrawVertex(cone(record, H));
            StitchDrawVertex(cone(record, H + 0.02f * m_fScale));
        }
        glEnd();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
}

void CStitchNode::DrawProbeSpokes(const SCameraView& /*view*/) const
{
    const SVector3& P = m_vecPosition;
    const CNode* pParent = GetParentNode();
    float fInner = 0.005f * (pParent != nullptr ? pParent->GetSizeMeasure() : 0.0f);
    const int n = int(m_vProbeRing.size());
    const int m = m_nProbeMisses;
    float fMiss = 5.0f * fInner;
    if (m > 0 && m < n)
    {
        float D = 0.0f;
        for (const SProbeRecord& record : m_vProbeRing)
        {
            if (record.m_bHit)
                D = std::max(D, (record.m_vecPoint - P).Length());
        }
        if (D > 0.0f)
        {
            fInner = 0.1f * D;
            fMiss = D;
        }
    }
    // Every ray missed: three red spokes are enough to say so.
    const int nStep = m >= n && n >= 3 ? n / 3 : 1;
    glLineWidth(2.0f);
    for (const bool bHits : {true, false})
    {
        if (bHits)
            glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
        else
            glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
        glBegin(GL_LINES);
        for (int i = nStep == 1 ? 0 : nStep; i < n; i += nStep)
        {
            const SProbeRecord& record = m_vProbeRing[std::size_t(i)];
            if (record.m_bHit != bHits)
                continue;
            const SVector3 d = (record.m_vecPoint - P).Normalized();
            StitchDrawVertex(P + d * fInner);
            StitchDrawVertex(bHits ? record.m_vecPoint : P + d * (1.1f * fMiss));
        }
        glEnd();
    }
}

void CStitchNode::DrawStatusIcon(const SCameraView& view) const
{
    const SVector3& P = m_vecPosition;
    // Twenty pixels at the stitch's depth, whatever the view's distance.
    float fPixel = view.m_fUnitsPerPixel;
    double adA[3] = {};
    double adB[3] = {};
    const SVector3 Q = P + view.m_vRight;
    if (gluProject(P.x, P.y, P.z, view.m_adModelView, view.m_adProjection, view.m_anViewport, &adA[0], &adA[1],
                   &adA[2]) == GL_TRUE &&
        gluProject(Q.x, Q.y, Q.z, view.m_adModelView, view.m_adProjection, view.m_anViewport, &adB[0], &adB[1],
                   &adB[2]) == GL_TRUE)
    {
        const double d = std::hypot(adB[0] - adA[0], adB[1] - adA[1]);
        if (d > 0.0 && std::isfinite(d))
            fPixel = float(1.0 / d);
    }
    const float h = 20.0f * fPixel;
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bNodeEditing = pApp != nullptr && pApp->GetManipulatorMode() >= 1;
    ZelTexture& icon = StitchStatusIcon(TestState(NS_VALID_POSITION), bNodeEditing);

    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT |
                 GL_TEXTURE_BIT | GL_VIEWPORT_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    if (GLEW_ARB_multisample)
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    icon.Bind();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (IsSelected())
        glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
    else
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Over the scene: the icon says whether the stitch found its place even inside the limb.
    glDepthRange(0.0, 0.001);
    const SVector3 R = view.m_vRight * h;
    const SVector3 U = view.m_vUp * h;
    glBegin(GL_QUADS);
    glTexCoord2f(1.0f, 1.0f);
    StitchDrawVertex(P + R + U);
    glTexCoord2f(0.0f, 1.0f);
    StitchDrawVertex(P - R + U);
    glTexCoord2f(0.0f, 0.0f);
    StitchDrawVertex(P - R - U);
    glTexCoord2f(1.0f, 0.0f);
    StitchDrawVertex(P + R - U);
    glEnd();
    glDepthRange(0.0, 1.0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopAttrib();
}

void CStitchNode::DrawTextureBlendPreview(CTreeModel& model, const SCameraView& view) const
{
    if (m_fChildURange == 0.0f || m_fChildVRange == 0.0f || !TestState(NS_VALID_POSITION))
        return;
    const float w = float(view.m_anViewport[2]);
    const float h = float(view.m_anViewport[3]);
    const float fDenominator = std::numbers::pi_v<float> * (m_fMinRadius + m_fScale);
    if (!(w > 100.0f && h > 0.0f && fDenominator > 0.0f))
        return;
    // The panel has the band's proportions: its length over its mean circumference.
    const float s = (m_vecParentPoint - m_vecChildPoint).Length() / fDenominator;
    const float W = w - 100.0f;
    const float H = W * s;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthRange(0.0, 0.001);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, double(w), 0.0, double(h), -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glUseProgram(0);

    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(w / 2.0f, H / 2.0f + 50.0f);
    glVertex2f(45.0f, 45.0f);
    glVertex2f(w - 45.0f, 45.0f);
    glVertex2f(w - 45.0f, H + 55.0f);
    glVertex2f(45.0f, H + 55.0f);
    glVertex2f(45.0f, 45.0f);
    glEnd();
    glEnable(GL_SCISSOR_TEST);
    glScissor(50, 50, GLsizei(W), GLsizei(H));

    const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const std::int32_t nShow = ParamInt(R_BAND_SHOW);
    float afColor[4];
    if (nShow != knStitchShowBlendsOnly)
    {
        // The child's cut base in the band's texture space.
        model.BindMaterial(m_nChildMaterial, afColor);
        model.UseTexturePreviewProgram();
        model.SetColor(afWhite);
        m_sChildCutMesh.DrawTrianglesFlat(50.0f, 50.0f, W, W * s);
    }
    if (nShow != knStitchShowBackgroundOnly)
    {
        // The parent's surface over it where the blend reaches.
        glDisable(GL_ALPHA_TEST);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        model.BindMaterial(m_nParentBlendMaterial, afColor);
        BindStitchBlendMask(model, ParamInt(R_BAND_MASK));
        model.UseTexturePreviewProgram();
        model.SetColor(afWhite);
        m_sBlendTextureMesh.DrawTrianglesFlat(50.0f, 50.0f, W, W * s);
        model.SetBakeShaderValue(0, 0.0f);
    }

    glUseProgram(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // The programs took the panel's projection: they take the scene's back from the restored matrices.
    if (nShow != knStitchShowNothing)
    {
        model.UseTexturePreviewProgram();
        glUseProgram(0);
    }
    glDepthMask(GL_TRUE);
    glDepthRange(0.0, 1.0);
}
