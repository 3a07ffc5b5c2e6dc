#pragma once

#include "geometry/textures/IUnwrapBakeRenderer.h"

#include <cstdint>
#include <map>
#include <vector>

// Draws charts with the installed bake shader (UnwrapBake_vs.fx and UnwrapBake_fs.fx of the
// standard shaders) into the shared offscreen context's framebuffer, sized to the canvas: each
// material's source pairs as repeating textures.
class CUnwrapBakeRenderer : public IUnwrapBakeRenderer
{
public:
    ~CUnwrapBakeRenderer() override;

    bool BeginUnwrapBake(int nWidth, int nHeight) override;
    bool SetBakeSources(int nMaterial, const std::vector<const SFloatImage*>& apPairs) override;
    void ClearBakeRect(int nWidth, int nHeight, const float afColor[4]) override;
    bool DrawBakeTriangles(int nMaterial, int nPair, bool bAlphaPart, bool bNormal, float fNormalAngle,
                           const std::vector<SUnwrapBakeVertex>& aCorners) override;
    bool ReadBakeRect(int nWidth, int nHeight, std::vector<std::uint8_t>& aPixels) override;
    void SetBakeBlendMask(bool bMasked) override { m_bBlendMask = bMasked; }
    void EndUnwrapBake() override;

private:
    bool CompileBakeProgram();
    void DrawBakeCorners(const std::vector<SUnwrapBakeVertex>& aCorners);

    std::uint32_t m_uiProgram = 0;
    int m_nSamplerLocation = -1;
    int m_nAlphaPartLocation = -1;
    int m_nNormalLocation = -1;
    int m_nNormalTurnLocation = -1;
    int m_nBlendMaskLocation = -1;
    bool m_bBlendMask = false;
    int m_nWidth = 0;
    int m_nHeight = 0;
    // Six textures per material id.
    std::map<int, std::vector<std::uint32_t>> m_mapSources;
};
