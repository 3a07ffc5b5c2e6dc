#include "scene/wind/CFan.h"

#include "framework/SAxisAngle.h"
#include "framework/SCameraView.h"
#include "framework/SMatrix4x4.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTexture.h"
#include "scene/SceneDrawing.h"
#include "scene/wind/IWindHost.h"

#include <GL/glew.h>

#include <cmath>

void CFan::CreateDisplayResources()
{
    m_bodyModel.Load(SceneDataPath(QStringLiteral("Scene Objects/Fan.avm")));
    m_bladeModel.Load(SceneDataPath(QStringLiteral("Scene Objects/FanBlades.avm")));
    if (!m_bFanTextureTried)
    {
        m_bFanTextureTried = true;
        m_pFanTexture = std::make_unique<ZelTexture>();
        m_pFanTexture->Load(SceneDataPath(QStringLiteral("Scene Objects/FanMap.dds")), true);
    }
    if (m_pHost != nullptr)
        UpdateWindState(m_pHost->GetWindState());
}

void CFan::ReleaseDisplayResources()
{
    m_bodyModel.Release();
    m_bladeModel.Release();
    m_pFanTexture.reset();
    m_bFanTextureTried = false;
    ZelDisplayObject::ReleaseDisplayResources();
}

bool CFan::Supports3DRendering() const
{
    return true;
}

bool CFan::CountsForBounds() const
{
    return false;
}

void CFan::Draw(int /*nLevel*/, bool /*bSkip*/, const SCameraView& view, bool bOverlayPass)
{
    if (bOverlayPass || view.m_bOffscreen || AreSceneHelpersSuppressed(view))
        return;
    if (m_bUpdateStateOnDraw && m_pHost != nullptr)
    {
        UpdateWindState(m_pHost->GetWindState());
        m_bUpdateStateOnDraw = false;
    }
    ZelSysApp* pApp = ZelSysApp::Get();
    if (!view.m_bPickMode && Bool("Settings:Enabled") && pApp != nullptr)
    {
        // The blades turn with the wind the frame is drawn at, which a frame drawn ahead holds.
        const float t = float(m_pHost != nullptr ? m_pHost->GetWindTime() : pApp->GetTime());
        bool bAnimated = false;
        const float fStrength = m_pHost != nullptr ? m_pHost->GetWindStrength(bAnimated) : 0.0f;
        // Kept within one turn: only the angle modulo 360 is ever seen, and a small float keeps
        // its precision over a long session.
        m_fBladeAngle = std::fmod(m_fBladeAngle - 900.0f * fStrength * (t - m_fLastBladeTime), 360.0f);
        m_fLastBladeTime = t;
    }
    glUseProgram(0);
    if (SCornerInset::BeginPicture(view, IsSelected()))
    {
        DrawFanModel(view);
        glPopAttrib();
    }
}

void CFan::DrawFanModel(const SCameraView& view)
{
    CreateDisplayResources();
    const int s = SCornerInset::PictureSize();
    const int* v = view.m_anViewport;
    const SCornerInset inset = SCornerInset::Make(view, v[0] + v[2] - s, v[1] + v[3] - 2 * s, s, 45.0f);
    inset.Begin();
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT | GL_LIGHTING_BIT);
    SetCornerLighting();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // In front of whatever the scene drew into the corner.
    glDepthRange(0.0, 0.01);

    glPushMatrix();
    SMatrix4x4 matRotation;
    matRotation.RotateAxisAngle(GetRotation());
    glMultMatrixf(matRotation.m_afData);

    const float afBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float afSpecular[4] = {0.352f, 0.352f, 0.352f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, afWhite);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, afWhite);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, afBlack);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, afSpecular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 64.0f);
    if (m_pFanTexture == nullptr || !m_pFanTexture->Bind())
        glDisable(GL_TEXTURE_2D);
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glScalef(1.7f, 1.7f, 1.7f);
    m_bodyModel.Draw(0.3f);
    const float afBlade[4] = {0.4f, 0.4f, 0.4f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, afBlade);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, afBlade);
    glRotatef(m_fBladeAngle, 1.0f, 0.0f, 0.0f);
    m_bladeModel.Draw(0.2f);
    glPopMatrix();
    glPopAttrib();
    SCornerInset::End(view);
}
