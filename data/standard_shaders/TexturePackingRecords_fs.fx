// The fragment stage of texture packing for packers that fill an output record: the packer's
// TexturePacking function reads the material's quantities and writes every output; the pass
// keeps the one it renders.
#include "variables.h"
#include "math.h"

uniform sampler2D g_samColorOpacity;
uniform sampler2D g_samNormalGloss;
uniform sampler2D g_samSpecularMetal;
uniform sampler2D g_samSubsurface;
uniform sampler2D g_samCustomAO;
uniform sampler2D g_samCustom2Height;

varying vec2 v_vTexCoord;

#define float2 vec2
#define float3 vec3
#define float4 vec4
#define saturate(x) clamp((x), 0.0, 1.0)

vec3 LinearTosRgb(vec3 vLinear)
{
    vec3 vLow = vLinear * 12.92;
    vec3 vHigh = 1.055 * pow(max(vLinear, vec3(0.0)), vec3(1.0 / 2.4)) - 0.055;
    return mix(vLow, vHigh, step(vec3(0.0031308), vLinear));
}

vec3 SrgbToLinear(vec3 vSrgb)
{
    vec3 vLow = vSrgb / 12.92;
    vec3 vHigh = pow(max((vSrgb + 0.055) / 1.055, vec3(0.0)), vec3(2.4));
    return mix(vLow, vHigh, step(vec3(0.04045), vSrgb));
}

struct STexturePackingInput
{
    vec3 m_vColor;
    float m_fOpacity;
    vec3 m_vNormal;
    float m_fGloss;
    vec3 m_vSpecularColor;
    float m_fMetallic;
    vec3 m_vSubsurfaceColor;
    float m_fSubsurfaceAmount;
    float m_fAmbientOcclusion;
    float m_fHeight;
    vec3 m_vCustom;
    vec3 m_vCustom2;
    float m_fNoise;
};

struct STexturePackingOutput
{
    vec4 m_vTexture0;
    vec4 m_vTexture1;
    vec4 m_vTexture2;
    vec4 m_vTexture3;
    vec4 m_vTexture4;
    vec4 m_vTexture5;
    vec4 m_vTexture6;
    vec4 m_vTexture7;
    vec4 m_vTexture8;
    vec4 m_vTexture9;
    vec4 m_vTexture10;
    vec4 m_vTexture11;
    vec4 m_vTexture12;
    vec4 m_vTexture13;
    vec4 m_vTexture14;
    vec4 m_vTexture15;
};

// The packer's constants are made from its inputs, which this language's const does not allow.
#define const
[[TEXTURE_PACKING]]
#undef const

float PackingNoise(vec2 vAt)
{
    return fract(sin(dot(vAt, vec2(12.9898, 78.233))) * 43758.5453);
}

void main()
{
    vec4 vColorOpacity = texture2D(g_samColorOpacity, v_vTexCoord);
    vec4 vNormalGloss = texture2D(g_samNormalGloss, v_vTexCoord);
    vec4 vSpecularMetal = texture2D(g_samSpecularMetal, v_vTexCoord);
    vec4 vSubsurface = texture2D(g_samSubsurface, v_vTexCoord);
    vec4 vCustomAO = texture2D(g_samCustomAO, v_vTexCoord);
    vec4 vCustom2Height = texture2D(g_samCustom2Height, v_vTexCoord);

    // The inputs hold colour as stored, in sRGB; a packer's function works in linear light and
    // encodes the outputs it stores in sRGB itself, so colour with the sRGB box on keeps its bytes.
    STexturePackingInput sInput;
    sInput.m_vColor = SrgbToLinear(vColorOpacity.rgb);
    sInput.m_fOpacity = vColorOpacity.a;
    sInput.m_vNormal = vNormalGloss.rgb;
    sInput.m_fGloss = vNormalGloss.a;
    sInput.m_vSpecularColor = SrgbToLinear(vSpecularMetal.rgb);
    sInput.m_fMetallic = vSpecularMetal.a;
    sInput.m_vSubsurfaceColor = SrgbToLinear(vSubsurface.rgb);
    sInput.m_fSubsurfaceAmount = vSubsurface.a;
    sInput.m_fAmbientOcclusion = vCustomAO.a;
    sInput.m_fHeight = vCustom2Height.a;
    sInput.m_vCustom = SrgbToLinear(vCustomAO.rgb);
    sInput.m_vCustom2 = SrgbToLinear(vCustom2Height.rgb);
    sInput.m_fNoise = PackingNoise(v_vTexCoord);

    STexturePackingOutput sOutput;
    sOutput.m_vTexture0 = sOutput.m_vTexture1 = sOutput.m_vTexture2 = sOutput.m_vTexture3 = vec4(0.0);
    sOutput.m_vTexture4 = sOutput.m_vTexture5 = sOutput.m_vTexture6 = sOutput.m_vTexture7 = vec4(0.0);
    sOutput.m_vTexture8 = sOutput.m_vTexture9 = sOutput.m_vTexture10 = sOutput.m_vTexture11 = vec4(0.0);
    sOutput.m_vTexture12 = sOutput.m_vTexture13 = sOutput.m_vTexture14 = sOutput.m_vTexture15 = vec4(0.0);
    TexturePacking(sInput, sOutput);

    int nOutput = int(g_fPackOutputIndex + 0.5);
    vec4 vOut = sOutput.m_vTexture0;
    if (nOutput == 1) vOut = sOutput.m_vTexture1;
    else if (nOutput == 2) vOut = sOutput.m_vTexture2;
    else if (nOutput == 3) vOut = sOutput.m_vTexture3;
    else if (nOutput == 4) vOut = sOutput.m_vTexture4;
    else if (nOutput == 5) vOut = sOutput.m_vTexture5;
    else if (nOutput == 6) vOut = sOutput.m_vTexture6;
    else if (nOutput == 7) vOut = sOutput.m_vTexture7;
    else if (nOutput == 8) vOut = sOutput.m_vTexture8;
    else if (nOutput == 9) vOut = sOutput.m_vTexture9;
    else if (nOutput == 10) vOut = sOutput.m_vTexture10;
    else if (nOutput == 11) vOut = sOutput.m_vTexture11;
    else if (nOutput == 12) vOut = sOutput.m_vTexture12;
    else if (nOutput == 13) vOut = sOutput.m_vTexture13;
    else if (nOutput == 14) vOut = sOutput.m_vTexture14;
    else if (nOutput == 15) vOut = sOutput.m_vTexture15;
    gl_FragColor = vOut;
}
