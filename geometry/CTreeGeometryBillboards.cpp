/*
 * Turns the tree into flat billboards: it fits a view to the geometry from several sides and
 * optionally from above, packs the views into one atlas, renders the material channels and adds a
 * node of textured cards to the export. ExportBillboards drives the work and GenerateBillboards
 * makes the images. The list of views carries the state between the steps: the layout fills in
 * directions, sizes and atlas cells, the opacity image then gives each view its cutout, and the
 * cards are built from both. An empty list tells ExportBillboards that there is nothing to add.
 */
#include "geometry/CTreeGeometry.h"

#include "framework/ZelSysApp.h"
#include "geometry/SBillboardView.h"
#include "geometry/textures/AtlasPacker.h"
#include "geometry/textures/EdgeStreaking.h"
#include "geometry/textures/IBillboardRenderer.h"
#include "geometry/textures/SAtlasRect.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <FreeImage.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <deque>

namespace
{

// Serves as key both in m_mapMaterials and in the node's face map, so a material already stored
// under this ID is replaced.
constexpr int c_nBillboardMaterialId = 9999;
constexpr int c_nOpacityChannel = 1;
// Cutouts are traced on a mask of this size whatever the atlas resolution, so one tracing step is
// a hundredth of the cell.
constexpr int c_nCutoutMaskSize = 100;

struct SBillboardChannel
{
    const char* m_pRenderMode;
    float m_afClear[3];
};

// The row number is the channel number: it also selects the material's texture slot and goes into
// the image's file name, so the order of the rows must not change.
const SBillboardChannel c_aBillboardChannels[12] = {
    {"_Material/____Color.fx", {0.0f, 0.0f, 0.0f}},
    {"_Material/____Opacity.fx", {0.0f, 0.0f, 0.0f}},
    {"_Material/___Normal.fx", {0.5f, 0.5f, 1.0f}},
    {"_Material/___Gloss.fx", {0.2f, 0.2f, 0.2f}},
    {"_Material/___Specular.fx", {0.0f, 0.0f, 0.0f}},
    {"_Material/__Metallic.fx", {0.0f, 0.0f, 0.0f}},
    {"_Material/__Subsurface.fx", {0.0f, 0.0f, 0.0f}},
    {"Other/Billboard_Subsurface_Amount.fx", {1.0f, 1.0f, 1.0f}},
    {"___AO.fx", {0.0f, 0.0f, 0.0f}},
    {"Other/Depth.fx", {1.0f, 1.0f, 1.0f}},
    {"_Material/Custom.fx", {1.0f, 1.0f, 1.0f}},
    {"_Material/Custom2.fx", {0.0f, 0.0f, 0.0f}},
};

// Weights of the three lightmap reference coordinates at the corners (0, 0), (1, 0), (1, 1) and
// (0, 1) of each view's quad.
const float c_aafBillboardLightmapWeights[12][4][3] = {
    {{0.989583f, 0.005208f, 0.005208f}, {0.752083f, 0.242708f, 0.005208f}, {0.672917f, 0.163542f, 0.163542f}, {0.752083f, 0.005208f, 0.242708f}},
    {{0.742708f, 0.252083f, 0.005208f}, {0.505208f, 0.489583f, 0.005208f}, {0.505208f, 0.252083f, 0.242708f}, {0.663542f, 0.172917f, 0.163542f}},
    {{0.742708f, 0.005208f, 0.252083f}, {0.663542f, 0.163542f, 0.172917f}, {0.505208f, 0.242708f, 0.252083f}, {0.505208f, 0.005208f, 0.489583f}},
    {{0.489583f, 0.505208f, 0.005208f}, {0.252083f, 0.742708f, 0.005208f}, {0.172917f, 0.663542f, 0.163542f}, {0.252083f, 0.505208f, 0.242708f}},
    {{0.242708f, 0.752083f, 0.005208f}, {0.005208f, 0.989583f, 0.005208f}, {0.005208f, 0.752083f, 0.242708f}, {0.163542f, 0.672917f, 0.163542f}},
    {{0.242708f, 0.505208f, 0.252083f}, {0.163542f, 0.663542f, 0.172917f}, {0.005208f, 0.742708f, 0.252083f}, {0.005208f, 0.505208f, 0.489583f}},
    {{0.489583f, 0.005208f, 0.505208f}, {0.252083f, 0.242708f, 0.505208f}, {0.172917f, 0.163542f, 0.663542f}, {0.252083f, 0.005208f, 0.742708f}},
    {{0.242708f, 0.252083f, 0.505208f}, {0.005208f, 0.489583f, 0.505208f}, {0.005208f, 0.252083f, 0.742708f}, {0.163542f, 0.172917f, 0.663542f}},
    {{0.242708f, 0.005208f, 0.752083f}, {0.163542f, 0.163542f, 0.672917f}, {0.005208f, 0.242708f, 0.752083f}, {0.005208f, 0.005208f, 0.989583f}},
    {{0.494792f, 0.494792f, 0.010417f}, {0.257292f, 0.494792f, 0.247917f}, {0.336458f, 0.336458f, 0.327083f}, {0.494792f, 0.257292f, 0.247917f}},
    {{0.247917f, 0.494792f, 0.257292f}, {0.010417f, 0.494792f, 0.494792f}, {0.247917f, 0.257292f, 0.494792f}, {0.327083f, 0.336458f, 0.336458f}},
    {{0.494792f, 0.247917f, 0.257292f}, {0.336458f, 0.327083f, 0.336458f}, {0.257292f, 0.247917f, 0.494792f}, {0.494792f, 0.010417f, 0.494792f}},
};

// Without an application object nothing can cancel, so the export runs through.
bool BillboardExportCancelled()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsExportCancelled();
}

void BillboardProgress(float fFraction)
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->ReportExportProgress(QStringLiteral("Generating billboards"), fFraction);
}

// Starts inverted, so the first Add sets both ends. A range that got no value has a negative
// width, which the layout uses to detect a tree without vertices.
struct SBillboardRange
{
    float m_fMin = FLT_MAX;
    float m_fMax = -FLT_MAX;
    void Add(float fMin, float fMax)
    {
        m_fMin = std::min(m_fMin, fMin);
        m_fMax = std::max(m_fMax, fMax);
    }
};

// A mask of one byte per pixel, so parallel rows never share a word.
bool CutoutMaskAt(const std::vector<std::uint8_t>& aMask, int nWidth, int nHeight, int x, int y)
{
    // Pixels outside the mask count as clear. Coordinate 1.0 rounds to one past the last pixel, so
    // callers may pass the full range 0 to 1.
    return x >= 0 && y >= 0 && x < nWidth && y < nHeight && aMask[std::size_t(y) * nWidth + x] != 0;
}

// Walks from the moved point towards its neighbour, the neighbour's own pixel excluded: a
// neighbour resting on a set pixel must not pin the point.
bool CutoutSegmentIsClear(const std::vector<std::uint8_t>& aMask, int nWidth, int nHeight, float x0, float y0,
                          float x1, float y1)
{
    int ax = int(float(nWidth) * x0 + 0.5f);
    int ay = int(float(nHeight) * y0 + 0.5f);
    const int bx = int(float(nWidth) * x1 + 0.5f);
    const int by = int(float(nHeight) * y1 + 0.5f);
    const int dx = std::abs(bx - ax);
    const int dy = std::abs(by - ay);
    const int sx = bx >= ax ? 1 : -1;
    const int sy = by >= ay ? 1 : -1;
    // Tests one pixel per step along the longer axis, the start included. Two points on the same
    // pixel give zero steps and count as clear.
    const int nSteps = std::max(dx, dy);
    // Carries the fraction of a step owed on the shorter axis. From (0, 0) to (4, 2) the tested
    // pixels are (0, 0), (1, 1), (2, 1) and (3, 2); the end (4, 2) is not tested.
    int nError = 0;
    for (int i = 0; i < nSteps; ++i)
    {
        if (CutoutMaskAt(aMask, nWidth, nHeight, ax, ay))
            return false;
        if (dx >= dy)
        {
            ax += sx;
            nError += dy;
            if (2 * nError >= dx)
            {
                ay += sy;
                nError -= dx;
            }
        }
        else
        {
            ay += sy;
            nError += dx;
            if (2 * nError >= dy)
            {
                ax += sx;
                nError -= dy;
            }
        }
    }
    return true;
}

} // namespace

std::string CTreeGeometry::GetTemporaryFolder()
{
    // The folder is made on the first call and reused afterwards. A failure returns an empty
    // string and stores nothing, so the next call tries again.
    if (m_strTemporaryFolder.empty())
    {
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/arborvane-export-XXXXXX"));
        if (!folder.isValid())
            return {};
        // Removed with the geometry, together with the files listed in it.
        folder.setAutoRemove(false);
        m_strTemporaryFolder = folder.path().toStdString();
    }
    return m_strTemporaryFolder;
}

// Shrinks the mask's bounding box to a strip with nPoints points on its left and as many on its
// right edge, in coordinates from 0 to 1. An empty mask or unusable input gives no points and
// leaves aIndices as it was, so the caller must check aPoints first.
void CTreeGeometry::ComputeBillboardCutout(const std::vector<std::uint8_t>& aMask, int nWidth, int nHeight,
                                           int nPoints, std::vector<SVector3>& aPoints, std::vector<int>& aIndices)
{
    aPoints.clear();
    // Two points per edge are the least that work, because the heights are spaced by a division by
    // nPoints - 1.
    if (nWidth <= 0 || nHeight <= 0 || nPoints < 2 || aMask.size() < std::size_t(nWidth) * std::size_t(nHeight))
        return;
    // One pixel of the longer side, so a step skips no row or column.
    const float e = 1.0f / float(std::max(nWidth, nHeight));
    const auto RowSet = [&](float y) {
        const int nRow = int(float(nHeight) * y + 0.5f);
        for (int x = 0; x < nWidth; ++x)
            if (CutoutMaskAt(aMask, nWidth, nHeight, x, nRow))
                return true;
        return false;
    };
    const auto ColumnSet = [&](float x) {
        const int nColumn = int(float(nWidth) * x + 0.5f);
        for (int y = 0; y < nHeight; ++y)
            if (CutoutMaskAt(aMask, nWidth, nHeight, nColumn, y))
                return true;
        return false;
    };
    // The four scans walk inwards from the borders to the first row or column with a set pixel.
    float t = 1.0f;
    while (t > 0.0f && !RowSet(t))
        t -= e;
    float b = 0.0f;
    while (b < 1.0f && !RowSet(b))
        b += e;
    float r = 1.0f;
    while (r > 0.0f && !ColumnSet(r))
        r -= e;
    float l = 0.0f;
    while (l < 1.0f && !ColumnSet(l))
        l += e;
    // In an empty mask the scans run through to the opposite borders and cross, which ends the
    // trace here.
    if (t < b || r < l)
        return;

    const int n = nPoints;
    aPoints.resize(std::size_t(2 * n));
    for (int i = 0; i < n; ++i)
    {
        // With set rows from 20 to 80 of 100 and three points, the heights are 0.2, 0.5 and 0.8.
        // Left and right points share them, so every band has a level top and bottom.
        const float y = b + float(i) * (t - b) / float(n - 1);
        aPoints[std::size_t(i)] = SVector3(l, y, 0.0f);
        aPoints[std::size_t(n + i)] = SVector3(r, y, 0.0f);
    }
    // Each edge moves inwards while its segments stay clear of the mask; never past the other edge,
    // so an edge beside empty rows cannot walk off for ever.
    for (int nEdge = 0; nEdge < 2; ++nEdge)
    {
        // The left edge moves right and the right edge moves left, one pixel per sweep and point.
        const float fStep = nEdge == 0 ? e : -e;
        SVector3* pEdge = &aPoints[std::size_t(nEdge * n)];
        bool bMoved = true;
        // Sweeps repeat until no point has moved, because a point blocked now may come free once
        // its neighbour has advanced.
        while (bMoved)
        {
            bMoved = false;
            for (int i = 0; i < n; ++i)
            {
                const float x = pEdge[i].x + fStep;
                if (nEdge == 0 ? x > r : x < l)
                    continue;
                const float y = pEdge[i].y;
                if (CutoutMaskAt(aMask, nWidth, nHeight, int(float(nWidth) * x + 0.5f), int(float(nHeight) * y + 0.5f)))
                    continue;
                // Both segments that end at the point are tested with its new position, since a
                // clear pixel alone would let the edge between two points cut through the mask.
                // The end points have only one neighbour.
                if (i > 0 && !CutoutSegmentIsClear(aMask, nWidth, nHeight, x, y, pEdge[i - 1].x, pEdge[i - 1].y))
                    continue;
                if (i + 1 < n && !CutoutSegmentIsClear(aMask, nWidth, nHeight, x, y, pEdge[i + 1].x, pEdge[i + 1].y))
                    continue;
                pEdge[i].x = x;
                bMoved = true;
            }
        }
    }
    aIndices.clear();
    // Two triangles per band, counter-clockwise seen with right as x and up as y. Three points per
    // edge give {0, 3, 1}, {1, 3, 4}, {1, 4, 2} and {2, 4, 5}.
    for (int i = 0; i + 1 < n; ++i)
        aIndices.insert(aIndices.end(), {i, n + i, i + 1, i + 1, n + i, n + i + 1});
}

// Fits each view tightly around the geometry and assigns its atlas cell. On failure the list is
// left empty, which the callers rely on.
bool CTreeGeometry::LayOutBillboardViews(std::vector<SBillboardView>& aViews) const
{
    aViews.clear();
    const int nSides = std::max(m_sOptions.m_nBillboardCount, 0);
    for (int i = 0; i < nSides; ++i)
    {
        // The view at angle theta looks back at the axis. With four sides, view 1 stands at 90
        // degrees and looks along (0, -1, 0) with (-1, 0, 0) to its right.
        const float fTheta = 6.2831855f * float(i) / float(nSides);
        constexpr float kfPi = 3.14159265f;
        SBillboardView view;
        view.m_vDirection = SVector3(std::cos(fTheta + kfPi), std::sin(fTheta + kfPi), 0.0f);
        view.m_vRight = SVector3(std::cos(fTheta + 0.5f * kfPi), std::sin(fTheta + 0.5f * kfPi), 0.0f);
        view.m_vUp = SVector3(0.0f, 0.0f, 1.0f);
        aViews.push_back(view);
    }
    if (m_sOptions.m_bBillboardTopDown)
    {
        // Right and up are chosen so that their cross product points against the view direction,
        // as in the side views. The cutout's winding therefore faces the viewer here too.
        SBillboardView view;
        view.m_vDirection = SVector3(0.0f, 0.0f, -1.0f);
        view.m_vRight = SVector3(0.0f, 1.0f, 0.0f);
        view.m_vUp = SVector3(-1.0f, 0.0f, 0.0f);
        view.m_bTopDown = true;
        aViews.push_back(view);
    }

    // Right, up and direction ranges per view; the direction range always holds the origin.
    std::vector<std::array<SBillboardRange, 3>> aRanges(aViews.size());
    for (auto& aRange : aRanges)
        aRange[2].Add(0.0f, 0.0f);
    float fRadiusSquared = 0.0f;
    std::deque<const SGeometryNode*> queue{&m_sRoot};
    while (!queue.empty())
    {
        const SGeometryNode* pNode = queue.front();
        queue.pop_front();
        // Visits the whole node tree level by level, so vertices at any depth count towards the
        // ranges.
        queue.insert(queue.end(), pNode->m_aChildren.begin(), pNode->m_aChildren.end());
        for (const SExportVertex& vertex : pNode->m_aVertices)
        {
            // Camera-facing leaves turn with the camera: their offset is a sphere around the anchor.
            const bool bFacing = vertex.m_eGeometryType == 5;
            const SVector3 p = bFacing ? vertex.m_vecAnchor : vertex.m_vecAnchor + vertex.m_vecOffset;
            // An anchor 3 units along an axis with an offset of length 1 covers 2 to 4 on it,
            // however the leaf is turned.
            const float s = bFacing ? vertex.m_vecOffset.Length() : 0.0f;
            fRadiusSquared = std::max(fRadiusSquared, (p.Length() + s) * (p.Length() + s));
            for (std::size_t v = 0; v < aViews.size(); ++v)
            {
                const SVector3* apAxes[3] = {&aViews[v].m_vRight, &aViews[v].m_vUp, &aViews[v].m_vDirection};
                for (int a = 0; a < 3; ++a)
                {
                    const float d = p.Dot(*apAxes[a]);
                    aRanges[v][std::size_t(a)].Add(d - s, d + s);
                }
            }
        }
    }
    // Radius of the sphere around the origin that encloses all the vertices. The root is taken
    // once here, as the loop compares squares.
    const float R = std::sqrt(fRadiusSquared);
    for (std::size_t v = 0; v < aViews.size(); ++v)
    {
        SBillboardView& view = aViews[v];
        const auto& aRange = aRanges[v];
        view.m_fWidth = aRange[0].m_fMax - aRange[0].m_fMin;
        view.m_fHeight = aRange[1].m_fMax - aRange[1].m_fMin;
        // Written as a negated test so that a NaN fails as well as the negative width of a tree
        // without vertices.
        if (!(view.m_fWidth >= 0.0f && view.m_fHeight >= 0.0f))
        {
            aViews.clear();
            return false;
        }
        // The centre lies midway between the extremes across the view and has no part along the
        // direction, so the side cards all cross the vertical axis.
        view.m_vCenter = view.m_vRight * (0.5f * (aRange[0].m_fMin + aRange[0].m_fMax)) +
                         view.m_vUp * (0.5f * (aRange[1].m_fMin + aRange[1].m_fMax));
        // The top-down card is lifted along the height: 0 puts it at the lowest point, or at the
        // origin if that is lower, and 1 at the highest. A tree from 0 to 10 with a setting of
        // 0.25 gets it at 2.5.
        if (view.m_bTopDown)
            view.m_vCenter += view.m_vDirection *
                              (aRange[2].m_fMax + (aRange[2].m_fMin - aRange[2].m_fMax) * m_sOptions.m_fBillboardTopDownHeight);
        view.m_fDepth = 2.0f * R;
    }
    if (aViews.empty())
        return false;

    // At least one pixel, because the margin below divides by it.
    const int nResolution = std::max(m_sOptions.m_nBillboardAtlasResolution, 1);
    std::vector<SAtlasRect> aRects(aViews.size());
    for (std::size_t v = 0; v < aViews.size(); ++v)
    {
        // The packer gets sizes in tree units, so all the views keep a common proportion in the
        // atlas.
        aRects[v].m_vSize[0] = aViews[v].m_fWidth;
        aRects[v].m_vSize[1] = aViews[v].m_fHeight;
    }
    PackAtlasRects(aRects);
    // A margin of five pixels inside every side of each packed cell.
    const float fMargin = 5.0f / float(nResolution);
    for (std::size_t v = 0; v < aViews.size(); ++v)
        for (int k = 0; k < 2; ++k)
        {
            // At 1000 pixels the margin is 0.005: a cell at 0.25 with extent 0.5 becomes offset
            // 0.255 and scale 0.49.
            aViews[v].m_vAtlasOffset[std::size_t(k)] = aRects[v].m_vAtlasOffset[k] + fMargin;
            aViews[v].m_vAtlasScale[std::size_t(k)] = aRects[v].m_vAtlasExtent[k] - 2.0f * fMargin;
        }
    return true;
}

// Cuts each view's cell out of the opacity image, reduces it to a small mask and traces that. The
// image holds four bytes per pixel with the bottom row first. A view that is skipped or has no
// covered pixels ends with an empty cutout and so adds no card.
void CTreeGeometry::TraceBillboardCutouts(const std::vector<std::uint8_t>& aOpacity, int nResolution,
                                          std::vector<SBillboardView>& aViews)
{
    const auto Bound = [nResolution](float f) { return int(float(nResolution) * std::clamp(f, 0.0f, 1.0f)); };
    for (SBillboardView& view : aViews)
    {
        const int x0 = Bound(view.m_vAtlasOffset[0]);
        const int x1 = Bound(view.m_vAtlasOffset[0] + view.m_vAtlasScale[0]);
        // Rows counted from the top, as the picture is seen.
        const int nTop0 = Bound(1.0f - view.m_vAtlasOffset[1] - view.m_vAtlasScale[1]);
        const int nTop1 = Bound(1.0f - view.m_vAtlasOffset[1]);
        const int W = x1 - x0;
        const int H = nTop1 - nTop0;
        view.m_aCutout.clear();
        if (W <= 0 || H <= 0)
            continue;
        FIBITMAP* pCell = FreeImage_Allocate(W, H, 24);
        if (pCell == nullptr)
            continue;
        for (int y = 0; y < H; ++y)
        {
            // Bitmap row y (bottom first) is picture row nTop1 - 1 - y from the top.
            const int nSourceRow = nResolution - 1 - (nTop1 - 1 - y);
            // At resolution 1000 with nTop1 at 745, row 0 reads source row 255, the bottom of a
            // cell with offset 0.255.
            BYTE* pLine = FreeImage_GetScanLine(pCell, y);
            const std::uint8_t* pSource = &aOpacity[(std::size_t(nSourceRow) * nResolution + x0) * 4];
            for (int x = 0; x < W; ++x)
                std::memcpy(pLine + x * 3, pSource + x * 4, 3);
        }
        // The cell is stretched to a square whatever its shape, so the traced points are fractions
        // of the cell's own width and height, which ExportBillboards scales back.
        FIBITMAP* pSmall = FreeImage_Rescale(pCell, c_nCutoutMaskSize, c_nCutoutMaskSize, FILTER_CATMULLROM);
        FreeImage_Unload(pCell);
        if (pSmall == nullptr)
            continue;
        std::vector<std::uint8_t> aMask(std::size_t(c_nCutoutMaskSize) * c_nCutoutMaskSize, 0);
#pragma omp parallel for schedule(static)
        for (int y = 0; y < c_nCutoutMaskSize; ++y)
        {
            const BYTE* pLine = FreeImage_GetScanLine(pSmall, y);
            // Coverage up to 3 of 255 counts as empty, so a faint fringe does not hold the outline
            // out.
            for (int x = 0; x < c_nCutoutMaskSize; ++x)
                aMask[std::size_t(y) * c_nCutoutMaskSize + x] = pLine[x * 3] > 3 ? 1 : 0;
        }
        FreeImage_Unload(pSmall);
        std::vector<SVector3> aPoints;
        // Three points per edge make at most six vertices and four triangles per view.
        ComputeBillboardCutout(aMask, c_nCutoutMaskSize, c_nCutoutMaskSize, 3, aPoints, view.m_aCutoutIndices);
        for (const SVector3& p : aPoints)
            view.m_aCutout.push_back({p.x, p.y});
        // The trace does not touch the indices when it finds nothing, so old ones would point at
        // missing points.
        if (aPoints.empty())
            view.m_aCutoutIndices.clear();
    }
}

// Passes keep the order of the channels, but numbers outside the table are dropped.
// GenerateBillboards indexes both lists with the same k, so it has to filter its channels before
// the call.
std::vector<SBillboardPass> CTreeGeometry::MakeBillboardPasses(const std::vector<int>& anChannels) const
{
    std::vector<SBillboardPass> aPasses;
    for (const int w : anChannels)
    {
        if (w < 0 || w > 11)
            continue;
        SBillboardPass& pass = aPasses.emplace_back();
        pass.m_strRenderMode = c_aBillboardChannels[w].m_pRenderMode;
        std::copy(std::begin(c_aBillboardChannels[w].m_afClear), std::end(c_aBillboardChannels[w].m_afClear),
                  pass.m_afClearColor);
        pass.m_bOpacityPass = w == c_nOpacityChannel;
        pass.m_fTopDownHeight = m_sOptions.m_fBillboardTopDownHeight;
    }
    return aPasses;
}

// Renders the atlas images, saves them and fills in the material and the cutouts. Returns false if
// nothing could be started. A cancellation during the loop still returns true with the views
// filled, so the caller has to ask for it again.
bool CTreeGeometry::GenerateBillboards(const std::string& strBaseName, std::vector<int> anChannels,
                                       CAssets::SMaterial& material, std::vector<SBillboardView>& aViews)
{
    if (BillboardExportCancelled())
        return false;
    BillboardProgress(0.0f);
    material = CAssets::SMaterial();
    material.ID = c_nBillboardMaterialId;
    material.Name = strBaseName + "_Billboard_Mat";
    if (!LayOutBillboardViews(aViews))
        return false;
    if (m_pBillboardRenderer == nullptr)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>Billboards need OpenGL: none were rendered.\n");
        aViews.clear();
        return false;
    }
    const int nResolution = std::max(m_sOptions.m_nBillboardAtlasResolution, 1);
    if (!m_pBillboardRenderer->BeginBillboards(nResolution))
    {
        // The end call is made even though the begin failed, so both outcomes leave the renderer
        // through the same call.
        m_pBillboardRenderer->EndBillboards();
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>Billboards could not be drawn: no OpenGL canvas.\n");
        aViews.clear();
        return false;
    }
    // Opacity first and once: the other channels are divided by its coverage and padded from it.
    std::erase_if(anChannels, [](int w) { return w == c_nOpacityChannel || w < 0 || w > 11; });
    // Removing the opacity channel before inserting it keeps it from being drawn twice if the
    // caller listed it too.
    anChannels.insert(anChannels.begin(), c_nOpacityChannel);

    const std::string strFolder = GetTemporaryFolder();
    const std::size_t uPixels = std::size_t(nResolution) * std::size_t(nResolution);
    std::vector<std::uint8_t> aOpacity;
    std::vector<std::int32_t> aNearest;
    const std::vector<SBillboardPass> aPasses = MakeBillboardPasses(anChannels);
    // The channels the renderer drew together, from channel uDrawnFrom on.
    std::vector<std::vector<std::uint8_t>> aaDrawn;
    std::size_t uDrawnFrom = 0;
    std::vector<std::uint8_t> aPixels;
    FIBITMAP* pImage = FreeImage_Allocate(nResolution, nResolution, 24);
    // If the bitmap could not be allocated no channel is drawn, but the renderer is still ended
    // below.
    for (std::size_t k = 0; k < anChannels.size() && pImage != nullptr; ++k)
    {
        if (BillboardExportCancelled())
            break;
        BillboardProgress(float(k) / float(anChannels.size()));
        const int w = anChannels[k];
        const SBillboardPass& pass = aPasses[k];
        // The renderer may draw fewer channels than asked. If it returns two of five, new batches
        // start at k = 0, 2 and 4, and k - uDrawnFrom finds the channel within its batch.
        if (k >= uDrawnFrom + aaDrawn.size())
        {
            uDrawnFrom = k;
            const std::vector<SBillboardPass> aRest(aPasses.begin() + std::ptrdiff_t(k), aPasses.end());
            // After a failed draw a single empty image stands in, so this channel turns black and
            // the loop moves on to try the next one instead of asking for the same again.
            if (m_pBillboardRenderer->RenderBillboardChannels(aRest, aViews, aaDrawn) == 0 || aaDrawn.empty())
                aaDrawn.assign(1, std::vector<std::uint8_t>());
        }
        // Each drawn image is used once, so its buffer is moved out and not copied.
        aPixels = std::move(aaDrawn[k - uDrawnFrom]);
        if (aPixels.size() < uPixels * 4)
            aPixels.assign(uPixels * 4, 0);
        if (pass.m_bOpacityPass)
        {
            // Copied, not moved: the later channels read the coverage, and aPixels is still
            // written to the file below.
            aOpacity = aPixels;
            ComputeNearestOpaqueTexels(aOpacity.data(), nResolution, nResolution, aNearest);
            TraceBillboardCutouts(aOpacity, nResolution, aViews);
        }
        else
        {
            // Colours are divided by their coverage, then every pixel takes its nearest covered one.
            const std::int64_t nCount = std::int64_t(uPixels);
#pragma omp parallel for schedule(static)
            for (std::int64_t i = 0; i < nCount; ++i)
            {
                const float c = float(aOpacity[std::size_t(i) * 4 + 1]) / 255.0f;
                // Uncovered pixels would divide by zero. They are left alone here and get their
                // colour from the streaking.
                if (c <= 0.0f)
                    continue;
                for (int j = 0; j < 3; ++j)
                {
                    std::uint8_t& byte = aPixels[std::size_t(i) * 4 + std::size_t(j)];
                    // A byte of 64 under a coverage of 128 becomes 127. The clamp keeps a colour
                    // brighter than its coverage from wrapping round.
                    byte = std::uint8_t(std::clamp(int(float(byte) / c), 0, 255));
                }
            }
            // Has to follow the division, or the padding would spread the darkened colours of
            // half-covered edges.
            StreakImage(aPixels.data(), nResolution, nResolution, aNearest);
        }
        // Rows by the bitmap's own pitch, so any resolution works.
        for (int y = 0; y < nResolution; ++y)
        {
            BYTE* pLine = FreeImage_GetScanLine(pImage, y);
            const std::uint8_t* pSource = &aPixels[std::size_t(y) * nResolution * 4];
            for (int x = 0; x < nResolution; ++x)
                std::memcpy(pLine + x * 3, pSource + x * 4, 3);
        }
        // The name depends only on the channel, so a second run with the same geometry overwrites
        // the file, and the list of files to remove gets no double entry.
        const std::string strPath = strFolder + "/Billboard_" + std::to_string(w) + ".tif";
        if (strFolder.empty() || !FreeImage_Save(FIF_TIFF, pImage, strPath.c_str(), TIFF_NONE))
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>The billboard image [%s] could not be written.\n",
                                    strPath.c_str());
            // The slot keeps its default state, so the material never refers to an image that was
            // not written.
            continue;
        }
        if (std::find(m_aTemporaryFiles.begin(), m_aTemporaryFiles.end(), strPath) == m_aTemporaryFiles.end())
            m_aTemporaryFiles.push_back(strPath);
        CAssets::STextureSlot& slot = material.Maps[std::size_t(w)];
        slot.SetFile(w, strPath);
        slot.TexEnabled = true;
        slot.ColorX = slot.ColorY = slot.ColorZ = 1.0f;
    }
    if (pImage != nullptr)
        FreeImage_Unload(pImage);
    // Reached after a cancellation too, since the loop is left with break and not with return.
    m_pBillboardRenderer->EndBillboards();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
    BillboardProgress(1.0f);
    return true;
}

// Registers the billboard material and adds one node below the root that holds the cards of all
// the views.
void CTreeGeometry::ExportBillboards(const std::string& strBaseName, const std::vector<int>& anChannels)
{
    CAssets::SMaterial material;
    std::vector<SBillboardView> aViews;
    // The result is not looked at: failures in the layout or the renderer leave the views empty,
    // which the next test catches.
    GenerateBillboards(strBaseName, anChannels, material, aViews);
    if (aViews.empty())
        return;
    m_mapMaterials[material.ID] = material;
    // The map by name holds pointers to the entries of m_mapMaterials. It is rebuilt as a whole so
    // that the name of a replaced entry does not linger.
    m_mapMaterialsByName.clear();
    for (auto& [nId, entry] : m_mapMaterials)
        m_mapMaterialsByName[entry.Name] = &entry;
    if (BillboardExportCancelled())
        return;

    // Taken before the child is added, so with three children under the root the new node's name
    // ends in _LOD3.
    const std::size_t uIndex = m_sRoot.m_aChildren.size();
    char szName[512];
    std::snprintf(szName, sizeof(szName), "%s_Billboard_LOD%d", m_sRoot.m_strName.c_str(), int(uIndex));
    SGeometryNode* pNode = m_sRoot.AddChild(szName);
    pNode->m_eWindGroup = 4;
    SGeometryNode::FaceList& aFaces = pNode->m_mapFaces[std::uint32_t(material.ID)];
    // Mirroring along one or three axes turns the triangles inside out; along two the effects
    // cancel, so the order then stays.
    const bool bFlipWinding = (int(m_sOptions.m_bFlipX) + int(m_sOptions.m_bFlipY) + int(m_sOptions.m_bFlipZ)) % 2 == 1;
    const bool bFlipV = m_sOptions.m_bFlipV;
    const bool bLightmapIsAtlas = m_sOptions.m_eGroupingLod == 3;
    for (std::size_t i = 0; i < aViews.size(); ++i)
    {
        SBillboardView& view = aViews[i];
        view.m_vDirection.Normalize();
        // The cutout indices count from zero in each view, so they are shifted by the vertices
        // already in the node.
        const std::uint32_t uBase = std::uint32_t(pNode->m_aVertices.size());
        for (const auto& [u, v] : view.m_aCutout)
        {
            SExportVertex vertex{};
            vertex.m_fBlend = 0.0f;
            // The cell's middle, (0.5, 0.5), falls on the view's centre. On a card 8 wide, u =
            // 0.25 lies 2 units to its left.
            vertex.m_vecOffset = view.m_vCenter + view.m_vRight * ((u - 0.5f) * view.m_fWidth) +
                                 view.m_vUp * ((v - 0.5f) * view.m_fHeight);
            vertex.m_vecNormal = -view.m_vDirection;
            vertex.m_vecTangent = view.m_vRight;
            vertex.m_vecBinormal = view.m_vUp;
            vertex.m_fAmbientOcclusion = 1.0f;
            std::fill(std::begin(vertex.m_vecColor), std::end(vertex.m_vecColor), 1.0f);
            vertex.m_vecTexCoord[0] = view.m_vAtlasOffset[0] + u * view.m_vAtlasScale[0];
            vertex.m_vecTexCoord[1] = view.m_vAtlasOffset[1] + v * view.m_vAtlasScale[1];
            if (bFlipV)
                vertex.m_vecTexCoord[1] = 1.0f - vertex.m_vecTexCoord[1];
            // Copied after the V flip, so both coordinate sets agree.
            if (bLightmapIsAtlas)
            {
                vertex.m_vecLightmapTexCoord[0] = vertex.m_vecTexCoord[0];
                vertex.m_vecLightmapTexCoord[1] = vertex.m_vecTexCoord[1];
            }
            else if (i < 12)
            {
                // Interpolates the corner weights over the card and applies them to the three
                // reference points. In view 0 the first weight at u = 0.5, v = 0 is halfway
                // between 0.989583 and 0.752083, that is 0.870833. The weights of a corner add up
                // to about one, so the result stays within the references' triangle. Views beyond
                // the twelfth keep zero coordinates.
                const auto& aaCorners = c_aafBillboardLightmapWeights[i];
                float afLightmap[2] = {0.0f, 0.0f};
                for (int r = 0; r < 3; ++r)
                {
                    const float fBottom = aaCorners[0][r] + (aaCorners[1][r] - aaCorners[0][r]) * u;
                    const float fTop = aaCorners[3][r] + (aaCorners[2][r] - aaCorners[3][r]) * u;
                    const float fWeight = fBottom + (fTop - fBottom) * v;
                    afLightmap[0] += fWeight * m_avLightmapReferenceUVs[r][0];
                    afLightmap[1] += fWeight * m_avLightmapReferenceUVs[r][1];
                }
                vertex.m_vecLightmapTexCoord[0] = afLightmap[0];
                // The flip is applied to the finished sum, because the coordinates here do not
                // come from the already flipped atlas ones.
                vertex.m_vecLightmapTexCoord[1] = bFlipV ? 1.0f - afLightmap[1] : afLightmap[1];
            }
            pNode->m_boxBounds.AddPoint(vertex.m_vecOffset);
            pNode->m_boxBoundsAll.AddPoint(vertex.m_vecOffset);
            pNode->m_aVertices.push_back(vertex);
        }
        for (std::size_t t = 0; t + 2 < view.m_aCutoutIndices.size(); t += 3)
        {
            std::uint32_t a = uBase + std::uint32_t(view.m_aCutoutIndices[t]);
            std::uint32_t b = uBase + std::uint32_t(view.m_aCutoutIndices[t + 1]);
            const std::uint32_t c = uBase + std::uint32_t(view.m_aCutoutIndices[t + 2]);
            // Swapping two corners reverses the winding and leaves the vertices themselves
            // untouched.
            if (bFlipWinding)
                std::swap(a, b);
            SExportFace face;
            face.m_aiPositions[0] = face.m_aiVertices[0] = a;
            face.m_aiPositions[1] = face.m_aiVertices[1] = b;
            face.m_aiPositions[2] = face.m_aiVertices[2] = c;
            aFaces.push_back(face);
            ++pNode->m_nTriangleCount;
            ++pNode->m_nFaceCount;
        }
    }
    // No vertices are shared between cards, so each one is its own position, matching the equal
    // position and vertex indices in the faces.
    pNode->m_aPositionIndices.resize(pNode->m_aVertices.size());
    for (std::size_t i = 0; i < pNode->m_aPositionIndices.size(); ++i)
        pNode->m_aPositionIndices[i] = std::uint32_t(i);
}
