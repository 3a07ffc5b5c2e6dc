// The fragment stage of the unwrapped-texture bake: one channel of the material's source pair,
// its colour part or its alpha part; a normal map turned with its chart. Alpha is the layer's
// opacity, through the top or the bottom blend mask for a masked blend layer.
uniform sampler2D g_samBakeSource;
uniform sampler2D g_samBlendMaskBottom;
uniform sampler2D g_samBlendMaskTop;
uniform float g_fBakeAlphaPart;
uniform float g_fBakeNormal;
uniform vec2 g_vBakeNormalTurn;
uniform float g_fBakeBlendMask;

varying vec2 v_vTexCoord;
varying float v_fOpacity;
varying vec3 v_vMask;

void main()
{
    vec4 vSource = texture2D(g_samBakeSource, v_vTexCoord);
    vec3 vOut = vSource.rgb;
    if (g_fBakeAlphaPart > 0.5)
        vOut = vec3(vSource.a);
    else if (g_fBakeNormal > 0.5)
    {
        vec3 n = vSource.rgb * 2.0 - 1.0;
        n.xy = vec2(g_vBakeNormalTurn.x * n.x - g_vBakeNormalTurn.y * n.y,
                    g_vBakeNormalTurn.y * n.x + g_vBakeNormalTurn.x * n.y);
        vOut = n * 0.5 + 0.5;
    }
    float fOpacity = v_fOpacity;
    if (g_fBakeBlendMask > 0.5)
        fOpacity *= v_vMask.z > 0.5 ? texture2D(g_samBlendMaskTop, v_vMask.xy).r : texture2D(g_samBlendMaskBottom, v_vMask.xy).r;
    gl_FragColor = vec4(vOut, fOpacity);
}
