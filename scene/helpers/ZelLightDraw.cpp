/*
 * Shows the light in the viewport in two ways: as a small picture in the corner and as lighting
 * values, either for fixed-function OpenGL or for shader programs. Draw runs the first path,
 * painting the picture and then switching on an OpenGL light that stays on for later drawing.
 * PrepareAmbientMap and GetShadingColors serve the second path and depend on neither the picture
 * nor that light. All of it needs a current OpenGL context except GetShadingColors, which only
 * computes from properties and the cached colours.
 */
#include "scene/helpers/ZelLight.h"

#include "framework/SCameraView.h"
#include "framework/SMatrix4x4.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTexture.h"
#include "framework/ZelTextureText.h"
#include "scene/SceneDrawing.h"

#include <GL/glew.h>

#include <cstdio>

namespace
{

// Colour properties hold red in the low byte.
void LightColorOf(ZelProperty* pProperty, float afColor[4])
{
    // A null property reads as white. Otherwise each byte becomes one channel: 0x000080FF gives
    // red 1.0, green 128 / 255 = 0.502 and blue 0.
    const quint32 uPacked = pProperty != nullptr ? quint32(pProperty->GetRawValue()) : 0xffffffffu;
    for (int i = 0; i < 3; ++i)
        afColor[i] = float((uPacked >> (8 * i)) & 0xffu) / 255.0f;
    afColor[3] = 1.0f;
}

// Sets every material term at once, so no part of the widget inherits a colour or glow from the
// part drawn before it.
void SetLightMaterial(const float afAmbient[4], const float afDiffuse[4], const float afSpecular[4],
                      const float afEmission[4])
{
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, afAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, afDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, afSpecular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, afEmission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 60.0f);
}

} // namespace

void ZelLight::CreateDisplayResources()
{
    if (!m_bLightMapTried)
    {
        // Set before loading, so a missing picture is not looked for again on each frame.
        m_bLightMapTried = true;
        m_pLightMap = std::make_unique<ZelTexture>();
        m_pLightMap->Load(SceneDataPath(QStringLiteral("Scene Objects/LightMap.dds")), true);
    }
    // The order must match the part numbers in DrawWidget: 0 is the body, then diffuse, ambient
    // and specular.
    const char* const apNames[4] = {"Light.avm", "LightDiffuse.avm", "LightAmbient.avm", "LightSpecular.avm"};
    for (std::size_t i = 0; i < m_aWidgetModels.size(); ++i)
        m_aWidgetModels[i].Load(SceneDataPath(QStringLiteral("Scene Objects/") + QString::fromLatin1(apNames[i])));
}

bool ZelLight::Supports3DRendering() const
{
    return true;
}

void ZelLight::Draw(int /*nLevel*/, bool /*bSkip*/, const SCameraView& view, bool bOverlayPass)
{
    // These passes get no OpenGL light either, since the return also skips SetupGLLight.
    if (bOverlayPass || view.m_bOffscreen || AreSceneHelpersSuppressed(view))
        return;
    // The widget and the light rely on the matrix stack and fixed-function lighting, which a bound
    // program would bypass. No program is bound again here.
    glUseProgram(0);
    if (SCornerInset::BeginPicture(view, IsSelected()))
    {
        DrawWidget(view);
        // DrawWidget pops its own attributes, so this pop belongs to a push made before it.
        glPopAttrib();
    }
    SetupGLLight();
}

void ZelLight::DrawWidget(const SCameraView& view)
{
    CreateDisplayResources();
    const int s = SCornerInset::PictureSize();
    const int* v = view.m_anViewport;
    // OpenGL counts rows from the bottom, so the top-right corner is origin plus size minus s. A
    // 1920 x 1080 viewport at 0, 0 with s = 150 puts the square at 1770, 930.
    const SCornerInset inset = SCornerInset::Make(view, v[0] + v[2] - s, v[1] + v[3] - s, s, 45.0f);
    inset.Begin();
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LIGHTING_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
    SetCornerLighting();
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_BLEND);
    // Colour blends as usual, but alpha is added, so the widget never lowers the alpha already in
    // the target.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_DEPTH_TEST);
    // In front of whatever the scene drew into the corner.
    glDepthRange(0.0, 0.01);

    glPushMatrix();
    SMatrix4x4 matRotation;
    // OpenGL applies the last matrix to the vertices first: the model is turned 90 degrees about
    // X, taking its -Y to -Z, and only then by the light's rotation.
    matRotation.RotateAxisAngle(GetRotation());
    glMultMatrixf(matRotation.m_afData);
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);

    const float afNone[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float afBodyAmbient[4] = {0.194118f, 0.227451f, 0.258824f, 1.0f};
    const float afBodyDiffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const float afBodySpecular[4] = {0.388235f, 0.454902f, 0.517647f, 1.0f};
    SetLightMaterial(afBodyAmbient, afBodyDiffuse, afBodySpecular, afNone);
    glEnable(GL_TEXTURE_2D);
    // Without a usable picture the body is still drawn, in plain material colours.
    if (m_pLightMap == nullptr || !m_pLightMap->Bind())
        glDisable(GL_TEXTURE_2D);
    m_aWidgetModels[0].Draw(0.25f);
    glDisable(GL_TEXTURE_2D);

    // The diffuse and ambient parts glow in their colours; the specular part shines.
    float c[4];
    for (int nPart = 1; nPart <= 3; ++nPart)
    {
        LightColorOf(GetLightProperty(nPart == 1 ? LP_DIRECTIONAL_COLOR
                                      : nPart == 2 ? LP_COLOR_AMBIENT
                                                   : LP_COLOR_SPECULAR),
                     c);
        const float f = nPart == 3 ? 0.25f : 0.35f;
        const float afLow[4] = {c[0] * f, c[1] * f, c[2] * f, 1.0f};
        const float afHalf[4] = {c[0] * 0.5f, c[1] * 0.5f, c[2] * 0.5f, 1.0f};
        // With c = (1, 0.5, 0), the diffuse and ambient parts emit (0.35, 0.175, 0) even where
        // unlit. The specular part emits nothing and depends on the corner lighting.
        if (nPart == 3)
            SetLightMaterial(afLow, afHalf, afHalf, afNone);
        else
            SetLightMaterial(afLow, afLow, c, afLow);
        m_aWidgetModels[std::size_t(nPart)].Draw(0.1f);
    }
    glPopMatrix();

    // The intensity, facing the viewer below the widget.
    if (ZelTextureText::IsInitialized())
    {
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        // A tenth of the widget's depth range puts the text in front: a depth of 0.9 lands at
        // 0.0009 here but at 0.009 for the widget.
        glDepthRange(0.0, 0.001);
        char acText[32];
        std::snprintf(acText, sizeof(acText), "%.2f", double(GetIntensity()));
        glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
        glPushMatrix();
        const SVector3 p = view.m_vUp * -0.7f;
        glTranslatef(p.x, p.y, p.z);
        // The view's own axes as columns cancel its rotation, so the text stays upright and
        // readable from any camera angle.
        SMatrix4x4 matFacing;
        matFacing.SetAxis(0, view.m_vRight);
        matFacing.SetAxis(1, view.m_vUp);
        matFacing.SetAxis(2, view.m_vDirection * -1.0f);
        glMultMatrixf(matFacing.m_afData);
        glScalef(0.4f, 0.4f, 0.4f);
        ZelTextureText text;
        text.SetSize(1.0f);
        text.SetAlignment(4);
        ZelTextureText::BeginDraw(true);
        text.Draw(acText, 0.0f);
        glPopMatrix();
    }
    glPopAttrib();
    SCornerInset::End(view);
}

bool ZelLight::SetupGLLight()
{
    // Zero can mean "none found" because GL_LIGHT0 and its successors are nonzero. Eight is the
    // number of lights every fixed-function OpenGL offers.
    GLenum eLight = 0;
    for (int i = 0; i < 8 && eLight == 0; ++i)
    {
        if (!glIsEnabled(GLenum(GL_LIGHT0 + i)))
            eLight = GLenum(GL_LIGHT0 + i);
    }
    if (eLight == 0)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>No free OpenGL light for [%s].\n",
                                qPrintable(GetName()));
        return false;
    }
    glEnable(eLight);
    glLightfv(eLight, GL_AMBIENT, m_afAmbient.data());
    glLightfv(eLight, GL_DIFFUSE, m_afDiffuse.data());
    glLightfv(eLight, GL_SPECULAR, m_afSpecular.data());
    glLightf(eLight, GL_CONSTANT_ATTENUATION, GetLightProperty(LP_ATTENUATION_CONSTANT)->GetFloat());
    glLightf(eLight, GL_LINEAR_ATTENUATION, GetLightProperty(LP_ATTENUATION_LINEAR)->GetFloat());
    glLightf(eLight, GL_QUADRATIC_ATTENUATION, GetLightProperty(LP_ATTENUATION_QUADRATIC)->GetFloat());
    const int nType = GetLightProperty(LP_TYPE)->GetInt();
    const float afPoint[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (nType == 1)
    {
        // A fourth component of 0 makes this a direction towards the light, so it shines along -Z
        // and OpenGL ignores the attenuation. Positions and directions are transformed by the
        // modelview matrix current at this call.
        const float afDirection[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        // 180 turns the cone off. It is set explicitly because the slot may still hold the cutoff
        // of an earlier spot light.
        glLightf(eLight, GL_SPOT_CUTOFF, 180.0f);
        glLightfv(eLight, GL_POSITION, afDirection);
    }
    else if (nType == 2)
    {
        const float afSpot[3] = {0.0f, 0.0f, -1.0f};
        glLightf(eLight, GL_SPOT_CUTOFF, GetLightProperty(LP_SPOT_ANGLE)->GetFloat());
        // OpenGL accepts exponents from 0 to 128, so focus runs from 0 to 1; 0.25 gives 32.
        glLightf(eLight, GL_SPOT_EXPONENT, GetLightProperty(LP_SPOT_FOCUS)->GetFloat() * 128.0f);
        glLightfv(eLight, GL_SPOT_DIRECTION, afSpot);
        glLightfv(eLight, GL_POSITION, afPoint);
    }
    else
    {
        glLightf(eLight, GL_SPOT_CUTOFF, 180.0f);
        glLightfv(eLight, GL_POSITION, afPoint);
    }
    return true;
}

ZelLight::SAmbientMapValues ZelLight::PrepareAmbientMap()
{
    SAmbientMapValues values;
    values.m_afScales[0] = GetLightProperty(LP_AMBIENT_DIRECTIONAL_TINT)->GetFloat();
    values.m_afScales[1] = GetLightProperty(LP_AMBIENT_SPECULAR_SCALE)->GetFloat();
    values.m_afScales[2] = GetLightProperty(LP_AMBIENT_SUBSURFACE_SCALE)->GetFloat();
    GLuint uTexture = 0;
    // An image type whose map has not been built falls through to the three-colour map instead of
    // leaving the unit empty.
    if (GetLightProperty(LP_AMBIENT_TYPE)->GetInt() != 0 && m_uEnvironmentTexture != 0)
    {
        uTexture = m_uEnvironmentTexture;
        values.m_fHdriFactor = 1.0f;
    }
    else
    {
        // Tried once: a missing map is reported by the texture's own warning, not every frame.
        if (!m_bAmbientMapTried)
        {
            m_bAmbientMapTried = true;
            m_pAmbientMap = std::make_unique<ZelTexture>();
            m_pAmbientMap->Load(SceneDataPath(QStringLiteral("ambient3color.exr")), true);
        }
        // Unit 8 must be active before Bind, or the query below would read another unit's binding.
        // If Bind fails, uTexture stays 0.
        glActiveTexture(GL_TEXTURE8);
        if (m_pAmbientMap != nullptr && m_pAmbientMap->Bind())
            glGetIntegerv(GL_TEXTURE_BINDING_2D, reinterpret_cast<GLint*>(&uTexture));
        values.m_fHdriFactor = 0.0f;
    }
    glActiveTexture(GL_TEXTURE8);
    glBindTexture(GL_TEXTURE_2D, uTexture);
    if (uTexture != 0)
    {
        // These settings belong to the bound texture, so they are skipped for 0, the default
        // texture. Linear minification needs no mipmaps; the map wraps sideways but not from top
        // to bottom.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glActiveTexture(GL_TEXTURE0);
    return values;
}

void ZelLight::GetShadingColors(float afAmbient[4], float afDiffuse[4], float afSpecular[4])
{
    // Scaled so that the default light (intensities 0.4 and 2) shades as the programs' own plain
    // light does when no light is set: ambient 0.4 grey, diffuse 0.75.
    const float fAmbient = 1.25f * GetLightProperty(LP_AMBIENT_INTENSITY)->GetFloat();
    // Intensity 2 gives 0.375 * 2 = 0.75, the value for a white light. Ambient intensity 0.4 gives
    // a factor of 0.5, which turns a grey of 0.8 into 0.4. Nothing is clamped, so strong lights
    // exceed 1.
    const float fDiffuse = 0.375f * GetLightProperty(LP_DIRECTIONAL_INTENSITY)->GetFloat();
    for (std::size_t i = 0; i < 3; ++i)
    {
        afAmbient[i] = m_afAmbient[i] * fAmbient;
        afDiffuse[i] = m_afDiffuse[i] * fDiffuse;
        // Neither intensity affects the specular colour.
        afSpecular[i] = m_afSpecular[i];
    }
    afAmbient[3] = afDiffuse[3] = afSpecular[3] = 1.0f;
}
