#pragma once

#include "framework/SVector3.h"
#include "mesh/SOverlayVertex.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CTreeBuffer;
struct SSkinMesh;

// The overlay lines and points that many nodes add during one overlay pass, drawn together at its
// end: a selected generator of ten thousand leaves costs a few draws a frame instead of a few per
// leaf. Each layer keeps what it last uploaded and uploads again only when the nodes add something
// else, so an unchanged overlay is drawn from its buffer object as it is; the skins' frames are not
// even written again while the same skins, unchanged, ask for them.
class COverlayLineBatch
{
public:
    enum ELayer
    {
        // Vertex frames: lines one device pixel wide.
        FrameLines,
        // Markers kept in front of everything: points of 8 pixels and lines of 2.
        MarkerPoints,
        MarkerLines,
        knLayers,
    };

    COverlayLineBatch() = default;
    ~COverlayLineBatch();
    COverlayLineBatch(const COverlayLineBatch&) = delete;
    COverlayLineBatch& operator=(const COverlayLineBatch&) = delete;

    // Starts a pass: nothing added yet.
    void Begin();
    // RGBA8, red in the low byte.
    void Add(ELayer eLayer, const SVector3& vecPoint, std::uint32_t uColor);
    void AddLine(ELayer eLayer, const SVector3& vecFrom, const SVector3& vecTo, std::uint32_t uColor);
    // A skin's vertex frames as frame lines (SSkinMesh::DrawLines without a transform).
    void AddSkinFrames(const SSkinMesh& mesh, bool bUseAnchor, bool bIgnorePivots, float fScale);
    // Draws every layer added since Begin, under the caller's other state; restores what it changes.
    // uTreeState changes whenever a skin may have moved (the owner's compute count and its render
    // batches' revisions); bSettled: nothing is computing between passes.
    void Flush(float fDevicePixelRatio, std::uint64_t uTreeState, bool bSettled);

    static constexpr std::uint32_t PackColor(float fR, float fG, float fB, float fA)
    {
        return ColorByte(fR) | ColorByte(fG) << 8 | ColorByte(fB) << 16 | ColorByte(fA) << 24;
    }

private:
    static constexpr std::uint32_t ColorByte(float f)
    {
        return std::uint32_t((f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f) * 255.0f + 0.5f);
    }

    struct SLayer
    {
        std::vector<SOverlayVertex> m_aPending;
        // What the buffer object holds; drawn from here when buffer objects are off.
        std::vector<SOverlayVertex> m_aUploaded;
        unsigned m_uiBuffer = 0;
        bool m_bInBuffer = false;
        // This pass draws the last upload as it is.
        bool m_bKeep = false;
    };
    // What a skin's frames depend on, beside the tree's state.
    struct SSkinFrames
    {
        const SSkinMesh* m_pMesh = nullptr;
        const void* m_pVertices = nullptr;
        std::uint32_t m_uiIndexCount = 0;
        // The render batch holding the skin, compared only.
        const CTreeBuffer* m_pSource = nullptr;
        float m_fScale = 0.0f;
        bool m_bUseAnchor = false;
        bool m_bIgnorePivots = false;
        bool operator==(const SSkinFrames&) const = default;
    };

    // Uploads the pending vertices when they differ from the last upload; true to draw from the buffer.
    bool Upload(SLayer& layer);
    // Writes the frame lines of the skins asked for this pass unless the last written ones still hold.
    void WriteSkinFrames(std::uint64_t uTreeState, bool bSettled);

    SLayer m_aLayers[knLayers];
    std::vector<SSkinFrames> m_aSkins;
    std::vector<SSkinFrames> m_aWrittenSkins;
    std::uint64_t m_uWrittenTreeState = 0;
    bool m_bWrittenHold = false;
};
