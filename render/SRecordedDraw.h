#pragma once

#include "render/SShaderConstants.h"

#include <array>
#include <cstdint>
#include <functional>

// One batch draw of a pass as the pass set it up, taken from the context instead of drawn: what
// another context sharing the buffers, textures and programs needs to draw it the same way. The
// pass is walked once with the recording on; the draws then run on any context of the share group.
struct SRecordedDraw
{
    static constexpr int knTextureUnits = 11;
    // Bytes a vertex in a capture buffer: the moved position and normal.
    static constexpr std::uint64_t kuCaughtBytes = 6 * sizeof(float);
    static constexpr int knAttributes = 12;

    // The batch's buffers and range, as its draw binds them.
    std::uint32_t m_uiVertexBuffer = 0;
    std::uint32_t m_uiIndexBuffer = 0;
    // The moved positions and normals the wind's capture left, or 0. Of a draw that catches
    // them (points, no indices), where it writes them: the vertex m_uCatchBase's record first.
    std::uint32_t m_uiCaptureBuffer = 0;
    bool m_bCatchesWind = false;
    std::uint64_t m_uCatchBase = 0;
    // The wind's per-vertex data beside the vertices, or 0.
    std::uint32_t m_uiWindBuffer = 0;
    std::uint32_t m_eMode = 0;
    std::uint64_t m_uFirstIndex = 0;
    std::uint64_t m_uIndexCount = 0;
    std::uint32_t m_uIndicesPerPrimitive = 3;

    // The program and its constant block as the draw's bind uploaded it (matrices turned); the
    // solid and zone programs read its current colour.
    std::uint32_t m_uiProgram = 0;
    bool m_bReadsCurrentColor = true;
    int m_nCBLocation = -1;
    std::array<float, SShaderConstants::knFloats> m_afConstants{};

    // The fixed states the draw meets.
    bool m_bDepthTest = false;
    bool m_bDepthMask = true;
    std::uint32_t m_eDepthFunc = 0;
    double m_adDepthRange[2] = {0.0, 1.0};
    bool m_bBlend = false;
    std::int32_t m_anBlend[4] = {0, 0, 0, 0};
    std::int32_t m_anBlendEquation[2] = {0, 0};
    bool m_bAlphaTest = false;
    std::uint32_t m_eAlphaFunc = 0;
    float m_fAlphaRef = 0.0f;
    bool m_bCullFace = false;
    std::uint32_t m_eCullFace = 0;
    std::uint32_t m_eFrontFace = 0;
    bool m_bPolygonOffsetFill = false;
    float m_fPolygonOffsetFactor = 0.0f;
    float m_fPolygonOffsetUnits = 0.0f;
    std::int32_t m_anPolygonMode[2] = {0, 0};
    bool m_bScissorTest = false;
    std::int32_t m_anScissor[4] = {0, 0, 0, 0};
    bool m_abColorMask[4] = {true, true, true, true};
    bool m_bStencilTest = false;
    bool m_bClipPlanes = false;
    bool m_bLineSmooth = false;
    float m_fLineWidth = 1.0f;
    bool m_bAlphaToCoverage = false;
    // The textures on the units the programs' samplers read: 2D and cube map.
    std::uint32_t m_auiTextures2D[knTextureUnits] = {};
    std::uint32_t m_auiTexturesCube[knTextureUnits] = {};
    // The values a vertex stage reads of the attributes the draw leaves off.
    float m_afCurrentAttributes[knAttributes][4] = {};

    bool operator==(const SRecordedDraw& other) const = default;
    // Whether the draws show the same: equal but for what the draw's program does not read of
    // the block, left over from whatever was drawn before: the background's values, and the
    // current colour but for the solid and zone programs.
    bool ShowsAs(const SRecordedDraw& other) const;

    // Reads the program, the fixed states and the textures from the current context.
    void CaptureState();
    // Whether the draw's pixels depend only on the draws of its own part: drawn on a cleared
    // target and composed nearest first, it leaves what drawing in sequence leaves.
    bool DrawsAlone() const;
    std::uint64_t GetPrimitiveCount() const { return m_uIndexCount / m_uIndicesPerPrimitive; }
    // Sets the captured states on the current context with the draw's program mapped to this
    // context's (0 skips the draw; the block's location goes in as recorded and comes out as this
    // context's), then draws the range [uFirst, uFirst + uCount) of its primitives.
    void Replay(const std::function<std::uint32_t(std::uint32_t, int&)>& programFor, std::uint64_t uFirst,
                std::uint64_t uCount) const;
};
