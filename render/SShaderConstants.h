#pragma once

#include <cstddef>

// The one block of values every viewport and packing program reads as the uniform array "CB":
// 170 registers of four floats. Writers set floats in place; binding a program uploads the block.
struct SShaderConstants
{
    static constexpr int knRegisters = 170;
    static constexpr int knFloats = knRegisters * 4;

    // Float offsets of the values this program's shaders read; they match variables.h.
    static constexpr int knViewProjection = 0;    // registers 0-3, transposed on upload
    static constexpr int knObjectMatrix = 16;     // registers 4-7, as stored
    static constexpr int knViewMatrix = 32;       // registers 8-11, transposed on upload
    static constexpr int knLightSpace = 48;       // registers 12-15, transposed on upload
    static constexpr int knLightMatrix = 64;      // registers 16-19, as stored
    static constexpr int knBakeValues = 80;       // 20 x - 20 y: the tree model's two bake values
    static constexpr int knCameraPosition = 98;   // 24 z - 25 y
    static constexpr int knViewDirection = 102;   // 25 z - 26 y
    static constexpr int knLightDirection = 106;  // 26 z - 27 y
    static constexpr int knLightColors = 110;     // 27 z: three colours of four floats
    static constexpr int knLodValues = 123;       // 30 w - 31 z
    static constexpr int knCurrentColor = 127;    // 31 w - 32 z
    static constexpr int knRenderState = 131;     // 32 w - 33 z: pick mode, alpha-to-coverage, time, playback
    static constexpr int knHdriFactor = 135;      // 33 w: 1 for the prefiltered HDRI on unit 8, 0 for the three-colour map
    static constexpr int knAmbientScales = 136;   // 34 x - 34 z: directional tint, specular and subsurface scales
    static constexpr int knMaterial = 139;        // 34 w - 44 y: the asset library's material values
    static constexpr int knTexCoordScale = 172;   // 43 x - 43 y, inside the material values
    static constexpr int knColorMatrices = 178;   // 44 z: twelve 4x4 colour matrices
    static constexpr int knShadowValues = 372;    // 93: texel size, 0, shadows switch, bias
    static constexpr int knGroundShadow = 376;    // 94 x: how dark the ground's shadow is
    static constexpr int knShadowMatrix = 380;    // registers 95-98, as stored: world to light clip
    static constexpr int knAmbientSky = 396;      // registers 99-101: the light's sky, horizon and
    static constexpr int knAmbientHorizon = 400;  // ground colours, linear
    static constexpr int knAmbientGround = 404;
    static constexpr int knAmbientIntensity = 408; // 102 x: 0 while no window handed the colours over
    static constexpr int knFlipBacksideNormals = 409; // 102 y: 1 while back faces turn their normals
    static constexpr int knImageSwitches = 412;   // 103 x - 103 z: float output, clip below ground, photo term
    static constexpr int knTurntable = 416;       // registers 104-106: the turntable's rows
    static constexpr int knScreenshotAssist = 428; // registers 107-109: the tree model's three groups
    static constexpr int knOcclusionSettings = 440; // 110: brightness, contrast factor, minimum, maximum
    static constexpr int knDepthFade = 446;       // 111 z - 112 x: fade start distance, 1 / its range, amount
    static constexpr int knBackgroundColor = 450; // 112 z - 113 y: the view's clear colour
    static constexpr int knBackgroundValues = 454; // 113 z - 114 y: brightness, exposure, rotation (turns), plane view
    static constexpr int knGroundEffect = 460;    // 115: value, ground height, fade start, fade width
    static constexpr int knPackValues = 466;      // 116 z - 117 y: output index, two-sided, atlas, billboard
    static constexpr int knKernel = 478;          // 119 z: 25 kernel points, four floats apart
    static constexpr int knWindEntries = 578;     // 144 z: the model's 21 wind rows
    static constexpr int knWindSwitch = 662;      // 165 z: 1 while the vertex stage moves the tree

    SShaderConstants();

    float& operator[](std::size_t nIndex) { return m_afValues[nIndex]; }
    float operator[](std::size_t nIndex) const { return m_afValues[nIndex]; }
    float* Data() { return m_afValues; }
    const float* Data() const { return m_afValues; }

    // Writes four floats from nIndex on.
    void Set4(int nIndex, float f0, float f1, float f2, float f3);
    void Set4(int nIndex, const float afValues[4]);
    // Sixteen floats from nIndex on, as stored.
    void SetMatrix(int nIndex, const float afMatrix[16]);

    // Uploads all registers to the "CB" location of the program last bound; the three
    // transposed matrices are turned for the upload and turned back.
    void Upload();
    // While on, each upload also keeps a copy of the block as uploaded: the last one, for a draw
    // recorded instead of drawn. Null while off.
    static void KeepUploads(bool bOn);
    static const float* GetKeptUpload();

    float m_afValues[knFloats];
};

// The block goes to the shaders' array as it lies in memory.
static_assert(sizeof(SShaderConstants) == SShaderConstants::knFloats * sizeof(float));

extern SShaderConstants g_ShaderConstants;

// Binds a 2D texture on a unit; with bSetFiltering also sets linear filtering (without mipmaps
// when bNoMipmaps). Leaves unit 0 active.
void BindTexture2D(unsigned uiTexture, int nUnit, bool bSetFiltering, bool bNoMipmaps);
