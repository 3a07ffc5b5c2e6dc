// The fragment stage of texture packing: the packer's function turns the six input pairs into
// the output numbered by the pass.
#include "variables.h"
#include "math.h"

uniform sampler2D g_samColorOpacity;
uniform sampler2D g_samNormalGloss;
uniform sampler2D g_samSpecularMetal;
uniform sampler2D g_samSubsurface;
uniform sampler2D g_samCustomAO;
uniform sampler2D g_samCustom2Height;

varying vec2 v_vTexCoord;

[[TEXTURE_PACKING]]

void main()
{
    vec4 vColorOpacity = texture2D(g_samColorOpacity, v_vTexCoord);
    vec4 vNormalGloss = texture2D(g_samNormalGloss, v_vTexCoord);
    vec4 vSpecularMetal = texture2D(g_samSpecularMetal, v_vTexCoord);
    vec4 vSubsurface = texture2D(g_samSubsurface, v_vTexCoord);
    vec4 vCustomAO = texture2D(g_samCustomAO, v_vTexCoord);
    vec4 vCustom2Height = texture2D(g_samCustom2Height, v_vTexCoord);
    gl_FragColor = PackTexture(int(g_fPackOutputIndex + 0.5), vColorOpacity, vNormalGloss, vSpecularMetal,
                               vSubsurface, vCustomAO, vCustom2Height);
}
