#pragma once

#include <array>

// The material section of the viewport's shader constants, as the asset library fills it when it
// makes a material current. The fields keep the order they have in the constant block; the
// drawing code copies them into the block before it binds a program.
struct SMaterialShaderConstants
{
    using SVector2 = std::array<float, 2>;
    using SVector3 = std::array<float, 3>;
    using SVector4 = std::array<float, 4>;
    using SColorMatrix = std::array<float, 16>;

    float m_fTwoSided = 0.0f;
    SVector3 m_vColorTint = {1.0f, 1.0f, 1.0f};
    float m_fOpacity = 1.0f;
    float m_fInvNormalStrength = 1.0f;
    float m_fGloss = 1.0f;
    SVector3 m_vSpecularTint = {1.0f, 1.0f, 1.0f};
    float m_fMetallic = 0.0f;
    SVector3 m_vSubsurfaceTint = {1.0f, 1.0f, 1.0f};
    float m_fSubsurfaceAmount = 0.0f;
    SVector3 m_vCustomTint = {1.0f, 1.0f, 1.0f};
    float m_fAmbientOcclusion = 1.0f;
    SVector3 m_vCustom2Tint = {1.0f, 1.0f, 1.0f};
    float m_fHeight = 0.0f;
    float m_fVariationAmount = 0.0f;
    SVector3 m_vVariation1 = {};
    SVector3 m_vVariation2 = {};
    SVector3 m_vVariation3 = {};
    SVector2 m_vTexCoordScale = {1.0f, 1.0f};
    SVector2 m_vColorTextureSize = {};
    // Slots in texture-pair order: 0, 1, 2, 3, 4, 5, 6, 7, 10, 8, 11, 9.
    std::array<SColorMatrix, 12> m_aColorMatrices = {};

    // Further on in the block.
    float m_fModelDrawSwitch = 0.0f;
    SVector4 m_vAmbientOcclusionSettings = {};
    SVector4 m_vGroundEffect = {};
    float m_fFlipBacksideNormals = 0.0f;
    SVector4 m_vMaterialExtra1 = {};
    SVector4 m_vMaterialExtra2 = {};

    // Registers outside the material section that only the tinted default material writes: the
    // current colour (otherwise the model's colour setting owns it) and the view option (otherwise
    // the tree window's). The drawing code copies them only while the flag is set.
    bool m_bWritesColorRegisters = false;
    SVector4 m_vCurrentColor = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_fViewOption = 0.0f;
};
