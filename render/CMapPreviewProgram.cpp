// GLEW must come before every other OpenGL header.
#include <GL/glew.h>
#include "render/CMapPreviewProgram.h"

#include "framework/ZelSysApp.h"

#include <QOpenGLShaderProgram>

namespace
{
// The map's adjustments as the asset library packs them for the shaders (row-major 4 x 4).
const char* const c_pMapVertex = R"(
#version 120
varying vec2 v_vTexCoord;
void main()
{
    v_vTexCoord = gl_MultiTexCoord0.xy;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
)";
// Adjusts one texel and tints it. A normal map skips the adjustments and the range. The switches
// share one number: 5 inverts red and blue, since mod(5, 2) is 1, mod(2, 2) is 0 and mod(1, 2) is
// 1, while 8 and above turns a colour map linear. Levels squeeze the result between low and high:
// with 0.2 and 0.8, an input of 0 gives 0.2, 0.5 gives 0.5 and 1 gives 0.8.
const char* const c_pMapFragment = R"(
#version 120
uniform sampler2D u_samMap;
uniform mat4 u_mAdjust;
uniform vec3 u_vTint;
uniform vec4 u_vRange;
uniform float u_fAlpha;
uniform float u_fNormal;
uniform vec4 u_vVariation;
uniform float u_fEncode;
varying vec2 v_vTexCoord;
vec3 RgbToHsv(vec3 c)
{
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, K.wz), vec4(c.gb, K.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + 1e-10)), d / (q.x + 1e-10), q.x);
}
vec3 HsvToRgb(vec3 c)
{
    vec3 p = abs(fract(c.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}
void main()
{
    vec4 vTexel = texture2D(u_samMap, v_vTexCoord);
    vec3 v = u_fAlpha > 0.5 ? vec3(vTexel.a) : vTexel.rgb;
    if (u_fNormal < 0.5)
    {
        // The bake's and the viewport's steps in their order. Row 0: normalisation scale, red;
        // row 1: offset, contrast, green; row 2: brightness, saturation, blue; row 3: invert bits,
        // levels.
        v = (v + u_mAdjust[1][0]) * u_mAdjust[0][0];
        float fBits = u_mAdjust[3][0];
        vec3 vInvert = vec3(mod(fBits, 2.0), mod(floor(fBits / 2.0), 2.0), mod(floor(fBits / 4.0), 2.0));
        if (u_fAlpha > 0.5)
            vInvert = vec3(vInvert.r);
        v = mix(v, 1.0 - v, step(0.5, vInvert));
        v = (v - 0.5 + u_mAdjust[2][1]) * u_mAdjust[1][1] + 0.5;
        // Saturation and the channel shifts belong to colour maps; a shift moves the other two
        // channels the opposite way by half, so full red turns a colour red, not orange.
        if (u_fAlpha < 0.5)
        {
            float fGrey = dot(v, vec3(0.299, 0.587, 0.114));
            v = mix(vec3(fGrey), v, u_mAdjust[2][2]);
            vec3 vShift = vec3(u_mAdjust[0][3], u_mAdjust[1][3], u_mAdjust[2][3]);
            v += 1.5 * vShift - 0.5 * (vShift.r + vShift.g + vShift.b);
        }
        v = clamp(v, 0.0, 1.0);
        v = clamp(v * (u_mAdjust[3][3] - u_mAdjust[3][2]) + u_mAdjust[3][2], 0.0, 1.0);
        // Converted after the adjustments, as the bake does; only colour maps offer the switch.
        bool bLinear = u_fAlpha < 0.5 && floor(fBits / 8.0) >= 1.0;
        if (bLinear)
            v = mix(v / 12.92, pow((v + 0.055) / 1.055, vec3(2.4)), step(0.04045, v));
        v = clamp(v, u_vRange.x, u_vRange.y);
        if (u_vVariation.w > 0.0)
        {
            // The blend's hue, the saturation and value moved by the amount.
            vec3 vOwn = RgbToHsv(v);
            vec3 vBlend = RgbToHsv(mix(v, u_vVariation.rgb, u_vVariation.w));
            v = HsvToRgb(vec3(vBlend.x, mix(vOwn.yz, vBlend.yz, u_vVariation.w)));
        }
        // Shown in linear light; encoded back where the view shows the colours as stored.
        if (bLinear && u_fEncode > 0.5)
            v = mix(v * 12.92, 1.055 * pow(max(v, 0.0), vec3(1.0 / 2.4)) - 0.055, step(0.0031308, v));
    }
    gl_FragColor = vec4(v * u_vTint, 1.0);
}
)";
} // namespace

// Keeps the Qt shader types out of the header, so that the class can also be linked in a build
// without them.
class CMapPreviewProgramDef
{
public:
    std::unique_ptr<QOpenGLShaderProgram> m_pMapProgram;
    // Remembers a failed build, so that the sources are compiled and the warning printed once and
    // not on each Use.
    bool m_bMapProgramFailed = false;
};

CMapPreviewProgram::CMapPreviewProgram() : m_pDef(std::make_unique<CMapPreviewProgramDef>())
{
}

CMapPreviewProgram::~CMapPreviewProgram() = default;

// Deletes the GL program, which needs its context current. The next Use builds it again; a
// remembered failure is not cleared here.
void CMapPreviewProgram::Release()
{
    m_pDef->m_pMapProgram.reset();
}

// Builds the program if needed, binds it and sets its uniforms. It binds no texture itself: the
// sampler reads unit 0, where the caller's map has to be. The program stays bound for the caller's
// drawing.
bool CMapPreviewProgram::Use(const CAssets::STextureSlot& slot, bool bAlpha, bool bNormal, const float afTint[3])
{
    std::unique_ptr<QOpenGLShaderProgram>& pProgram = m_pDef->m_pMapProgram;
    bool& bFailed = m_pDef->m_bMapProgramFailed;
    if (!pProgram && !bFailed)
    {
        pProgram = std::make_unique<QOpenGLShaderProgram>();
        // The chain stops at the first step that fails, so the log read below belongs to that
        // step.
        if (!pProgram->addShaderFromSourceCode(QOpenGLShader::Vertex, c_pMapVertex) ||
            !pProgram->addShaderFromSourceCode(QOpenGLShader::Fragment, c_pMapFragment) ||
            !pProgram->link())
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>The map preview's program did not build: %s\n",
                                    qPrintable(pProgram->log()));
            // Dropped after its log has been printed. An empty pointer with the failed mark set
            // makes later calls return false at once.
            pProgram.reset();
            bFailed = true;
        }
    }
    // The uniforms below go to the bound program, so binding has to come first.
    if (!pProgram || !pProgram->bind())
        return false;
    // Sixteen floats in four rows, the size that the upload of one 4 x 4 matrix reads.
    float afMatrix[16];
    slot.GetColorMatrix(afMatrix, bAlpha, bAlpha);
    // The library's matrix is row-major; GLSL indexes columns first, so row r is u_mAdjust[r][...]
    // when uploaded without transposing.
    glUniformMatrix4fv(pProgram->uniformLocation("u_mAdjust"), 1, GL_FALSE, afMatrix);
    pProgram->setUniformValue("u_samMap", 0);
    pProgram->setUniformValue("u_vTint", afTint[0], afTint[1], afTint[2]);
    // The shader reads x as the lower bound and y as the upper one, so 0 and 1 keep the full
    // range.
    pProgram->setUniformValue("u_vRange", 0.0f, 1.0f, 0.0f, 1.0f);
    pProgram->setUniformValue("u_fAlpha", bAlpha ? 1.0f : 0.0f);
    pProgram->setUniformValue("u_fNormal", bNormal ? 1.0f : 0.0f);
    // Uniforms keep their values between draws. Resetting the variation and the encoding here
    // stops those of an earlier map from reaching this one, and is why SetVariation and
    // SetEncodedAsStored have to follow Use.
    pProgram->setUniformValue("u_vVariation", 0.0f, 0.0f, 0.0f, 0.0f);
    pProgram->setUniformValue("u_fEncode", 0.0f);
    return true;
}

// Needs the program still bound by Use. The amount travels as the fourth component: at 0 the
// shader skips the step, at 1 it takes hue, saturation and value from afColor. Without a built
// program the call does nothing.
void CMapPreviewProgram::SetVariation(const float afColor[3], float fAmount)
{
    if (m_pDef->m_pMapProgram)
        m_pDef->m_pMapProgram->setUniformValue("u_vVariation", afColor[0], afColor[1], afColor[2], fAmount);
}

// Has an effect on a colour map whose switch for linear light is set; the shader tests both before
// it encodes. Like SetVariation it needs the program bound, and it does nothing when none was
// built.
void CMapPreviewProgram::SetEncodedAsStored(bool bEncode)
{
    if (m_pDef->m_pMapProgram)
        m_pDef->m_pMapProgram->setUniformValue("u_fEncode", bEncode ? 1.0f : 0.0f);
}
