// The constant block every program reads, and names for the values the programs use.
// Positions match the writers of the block; matrices in registers 0-3, 8-11 and 12-15 arrive
// transposed and apply as vector * matrix, those in 4-7 and 16-19 as matrix * vector.
uniform vec4 CB[170];

#define g_mViewProjection mat4(CB[0], CB[1], CB[2], CB[3])
#define g_mObject mat4(CB[4], CB[5], CB[6], CB[7])
#define g_mView mat4(CB[8], CB[9], CB[10], CB[11])
#define g_mLightSpace mat4(CB[12], CB[13], CB[14], CB[15])
// The tree model's bake values: x draws a blend layer through its masks, y draws a flat texture
// tile unlit, as the material's maps are.
#define g_vBakeValues CB[20].xy

#define g_vCameraPosition vec4(CB[24].zw, CB[25].xy)
#define g_vViewDirection vec4(CB[25].zw, CB[26].xy)
#define g_vLightDirection vec4(CB[26].zw, CB[27].xy)
#define g_vLightAmbient vec4(CB[27].zw, CB[28].xy)
#define g_vLightDiffuse vec4(CB[28].zw, CB[29].xy)
#define g_vLightSpecular vec4(CB[29].zw, CB[30].xy)
#define g_vLod vec4(CB[30].w, CB[31].xyz)
#define g_vCurrentColor vec4(CB[31].w, CB[32].xyz)
#define g_fPickMode CB[32].w
#define g_fAlphaToCoverage CB[33].x
// The ambient environment on unit 8: 1 for a prefiltered image, 0 for the three-colour map.
#define g_fHdriFactor CB[33].w
#define g_vAmbientScales CB[34].xyz

#define g_fTwoSided CB[34].w
#define g_vColorTint CB[35].xyz
#define g_fOpacity CB[35].w
#define g_fGloss CB[36].y
#define g_vSpecularTint vec3(CB[36].zw, CB[37].x)
#define g_fMetallic CB[37].y
#define g_fSubsurfaceAmount CB[38].y
#define g_vTexCoordScale CB[43].xy
// The maps' colour matrices, sixteen floats each from float 178 (register 44 z) on, in texture-pair
// order: the n-th belongs to slot 0, 1, 2, 3, 4, 5, 6, 7, 10, 8, 11, 9.
#define COLOR_MATRIX_COLOR 0
#define COLOR_MATRIX_OPACITY 1
#define COLOR_MATRIX_GLOSS 3
#define COLOR_MATRIX_SPECULAR 4
#define COLOR_MATRIX_METALLIC 5
#define g_nColorMatrixRegister(n) (44 + 4 * (n))

// Shadow map texel size, 0, shadows switch and bias; how dark the ground's shadow is; world to
// the light's clip space.
#define g_vShadowValues CB[93]
#define g_fGroundShadow CB[94].x
#define g_mShadow mat4(CB[95], CB[96], CB[97], CB[98])
// The scene light's ambient colours (linear) and intensity; the intensity is 0 while no window
// handed them over.
#define g_vAmbientSky CB[99]
#define g_vAmbientHorizon CB[100]
#define g_vAmbientGround CB[101]
#define g_fAmbientIntensity CB[102].x
#define g_fFlipBacksideNormals CB[102].y
// The scene light's occlusion settings (brightness, contrast factor, minimum, maximum) and its
// ground effect (value, ground height, fade start, fade width).
#define g_vOcclusionSettings CB[110]
#define g_vGroundEffect CB[115]

// Image renders: 1 while drawing into a half-float framebuffer, 1 to clip the tree below the
// ground; the turntable's rotation of the tree, rows as axes (p' = p.x row0 + p.y row1 + p.z row2).
#define g_fFloatOutput CB[103].x
#define g_fClipBelowGround CB[103].y
// A photo's single view of the frame: 0 shades as usual, 1 as if the light were wholly shadowed,
// 2 writes each surface's world position instead of its colour.
#define g_fPhotoShadingTerm CB[103].z
#define g_mTurntable mat3(CB[104].xyz, CB[105].xyz, CB[106].xyz)

// Screenshot assist: (on, hue, saturation and value variations), (hue, saturation, value and
// normal boosts), (seed, chance of a variation).
#define g_vAssistVariations CB[107]
#define g_vAssistBoosts CB[108]
#define g_vAssistSeed CB[109]

// Depth fade: start distance, 1 / its range (0 for none) and amount; the colour it fades to.
#define g_vDepthFade vec3(CB[111].zw, CB[112].x)
#define g_vBackgroundColor vec4(CB[112].zw, CB[113].xy)
// The environment image: brightness, exposure, rotation in turns, 1 for a plane view.
#define g_vBackgroundValues vec4(CB[113].zw, CB[114].xy)

#define g_fPackOutputIndex CB[116].z
#define g_fPackTwoSided CB[116].w
#define g_fPackAtlas CB[117].x
#define g_fPackBillboard CB[117].y

// The wind object's frame: the model's wind rows, four floats each from 144 z on, as the exports'
// wind models read them; and 1 while the vertex stage moves the tree by them.
#define g_vWindRow(n) vec4(CB[144 + (n)].zw, CB[145 + (n)].xy)
#define g_fWindSwitch CB[165].z
