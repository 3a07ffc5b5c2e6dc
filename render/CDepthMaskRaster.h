#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The front-most depth of a set of triangles, filled on the processor's cores the way the software
// driver fills a depth-only pass (vertices snapped to 1/256 pixel, pixels sampled at their
// centres, shared edges filled once, clipped at the near plane, an optional polygon offset, depths
// in 24 bits), and widened into an outline image as the driver's widening pass makes it. The
// driver's mask of a big selection costs its per-triangle work in every pass; here a triangle costs
// a few dozen nanoseconds on every core.
class CDepthMaskRaster
{
public:
    // Vertex positions of one buffer (three floats each) and its triangles (or quads), as its
    // draw reads them.
    struct SSource
    {
        const float* m_pfPositions = nullptr;
        std::size_t m_nVertices = 0;
        const std::uint32_t* m_pIndices = nullptr;
        std::size_t m_nIndices = 0;
        bool m_bQuads = false;
        // glPolygonOffset(1, 2) while drawn.
        bool m_bOffset = false;
    };

    // Viewports wider or taller than this go to the driver: the snapped coordinates must stay exact.
    static constexpr int knMaxSize = 8192;
    static constexpr int knMaxRadius = 16;

    // afViewProjection as the constant block keeps it (clip = p * M, row vectors), afTurntable its
    // three rows (p' = p * R).
    void Begin(int nWidth, int nHeight, const float afViewProjection[16], const float afTurntable[12]);
    void Add(const SSource& source);
    // Fills the depth image and widens it into an outline of nRadius pixels: each empty pixel the
    // nearest depth within the radius (1 where there is none), each drawn pixel 2, bottom row first.
    const std::vector<float>& Draw(int nRadius);
    // The depth image of the last Draw as the bits of floats, bottom row first; 1 where nothing
    // was drawn.
    const std::vector<std::uint32_t>& GetDepthImage() const { return m_auDepth; }
    // The pixels of the last Draw's outline that may differ from 1, inclusive: x0, y0, x1, y1;
    // false where there are none.
    bool GetOutlineRect(int anRect[4]) const;
    std::uint64_t GetTriangleCount() const { return m_uTriangles; }

private:
    struct SScreenVertex
    {
        std::int32_t m_nX = 0;
        std::int32_t m_nY = 0;
        float m_fZ = 0.0f;
        // Behind the near plane or beyond the guard band: its triangles are clipped first.
        std::uint32_t m_uClip = 0;
    };
    struct SClipVertex
    {
        double x, y, z, w;
    };
    // Pixels inclusive; empty while x1 < x0.
    struct SRect
    {
        int m_nX0 = 1 << 30;
        int m_nY0 = 1 << 30;
        int m_nX1 = -1;
        int m_nY1 = -1;
        bool IsEmpty() const { return m_nX1 < m_nX0 || m_nY1 < m_nY0; }
        void Include(const SRect& other);
    };
    struct SJob
    {
        std::size_t m_nSource = 0;
        std::size_t m_nFirst = 0;
        std::size_t m_nEnd = 0;
    };

    void PlanJobs();
    SClipVertex ToClip(const float* pfPosition) const;
    SScreenVertex ToScreen(const SClipVertex& clip) const;
    void TransformJob(const SJob& job);
    // The pixels whose centres the triangle's box holds, within the image; false for none or a
    // triangle without area.
    bool PixelBox(const SScreenVertex& a, const SScreenVertex& b, const SScreenVertex& c, SRect& box) const;
    void TriangleJob(const SJob& job, SRect& drawn);
    void FillClipped(const SClipVertex (&aCorners)[3], bool bOffset, SRect& drawn);
    void Fill(const SScreenVertex& a, const SScreenVertex& b, const SScreenVertex& c, bool bOffset, SRect& drawn);
    void WidenRow(int y, float* __restrict pfNearest);

    int m_nWidth = 0;
    int m_nHeight = 0;
    float m_afMatrix[16] = {};
    float m_afTurntable[12] = {};
    std::vector<SSource> m_aSources;
    std::uint64_t m_uTriangles = 0;
    // Per source, where its vertices start in m_aScreen.
    std::vector<std::size_t> m_anVertexStarts;
    std::vector<SJob> m_aVertexJobs;
    std::vector<SJob> m_aTriangleJobs;
    std::vector<SScreenVertex> m_aScreen;
    // Depths as the bits of floats, which order as unsigned integers do for depths from 0 to 1.
    std::vector<std::uint32_t> m_auDepth;
    int m_nRadius = 0;
    std::vector<int> m_anHalfWidths;
    std::vector<float> m_afOutline;
    SRect m_drawn;
    SRect m_outline;
};
