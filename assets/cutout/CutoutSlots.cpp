/*
 * Carries one mesh level's cutout between its stored form and the editor's working state, and
 * prepares the opacity data that cutouts are tested against. Loading turns stored fractions into
 * slider integers and packs the mask into words; saving builds a mesh from the state, writes
 * fields and geometry, then ties anchors to triangles of the mesh just built. The opacity path
 * runs texture samples through the slot's colour matrix and the strip's mapping into a packed grid
 * in straightened space. The functions work on their arguments alone and keep no state between
 * calls.
 */
#include "assets/cutout/CutoutSlots.h"

#include "assets/SMeshLod.h"
#include "assets/cutout/CCutoutLayers.h"
#include "assets/cutout/CCutoutStrip.h"
#include "assets/cutout/CutoutMeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace
{
// Weights of p on the triangle abc of the plane; zeros for one without area.
SVector3 CutoutBarycentric(const SVector3& p, const SVector3& a, const SVector3& b, const SVector3& c)
{
    // Twice the signed area of abc, so the winding cancels out in the divisions below. For a
    // (0,0), b (1,0), c (0,1) and p (0.25,0.25) it is 1 and the weights come out as 0.5, 0.25,
    // 0.25.
    const float det = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    if (det == 0.0f)
        return SVector3();
    const float w0 = ((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / det;
    const float w1 = ((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / det;
    return SVector3(w0, w1, 1.0f - w0 - w1);
}

// True when p lies inside abc or on its border, for either winding: the three edge cross products
// must not differ in sign, and zero fits both. A point on an edge shared by two triangles
// therefore matches both of them.
bool CutoutSameSide(const SVector3& p, const SVector3& a, const SVector3& b, const SVector3& c)
{
    auto side = [&p](const SVector3& u, const SVector3& v) { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
    const float s0 = side(a, b);
    const float s1 = side(b, c);
    const float s2 = side(c, a);
    return (s0 >= 0.0f && s1 >= 0.0f && s2 >= 0.0f) || (s0 <= 0.0f && s1 <= 0.0f && s2 <= 0.0f);
}
} // namespace

// The word count rounds up, so 33 flags take two words and flag 33 lands in word 1, bit 1. The
// unused high bits of the last word stay zero.
std::vector<std::uint32_t> PackCutoutMask(const std::vector<bool>& abMask)
{
    std::vector<std::uint32_t> aui((abMask.size() + 31) / 32, 0u);
    for (std::size_t i = 0; i < abMask.size(); ++i)
        if (abMask[i])
            aui[i / 32] |= 1u << (i % 32);
    return aui;
}

// The flag count has to come from the caller, because whole words no longer tell 33 flags from 64.
// Flags past the end of the words stay false.
std::vector<bool> UnpackCutoutMask(const std::vector<std::uint32_t>& auiMask, std::size_t nBits)
{
    std::vector<bool> ab(nBits, false);
    for (std::size_t i = 0; i < nBits && i / 32 < auiMask.size(); ++i)
        ab[i] = (auiMask[i / 32] >> (i % 32) & 1u) != 0;
    return ab;
}

void LoadCutoutSlot(const CAssets::SMeshLod& lod, SCutoutEditorState& state)
{
    state.m_nSnap = int(lod.SnapTolerance * 10000.0f);
    state.m_nTessellation = int(lod.Tessellation * 10000.0f);
    state.m_nRefineEdges = int(lod.EdgeTessellation * 10000.0f);
    // A stored style outside 0..2 is pulled to the nearest valid one before the cast, so the enum
    // holds one of its named values.
    state.m_eStyle = ECutoutStyle(std::clamp(lod.CutoutStyle, 0, 2));
    state.m_bTwoSided = lod.TwoSided;
    state.m_vecPivot = SVector3(lod.PivotX, lod.PivotY, 0.0f);
    state.m_auiMask = PackCutoutMask(lod.Mask);
    // Kept beside the packed words so that saving can restore the mask at its exact length.
    state.m_nMaskBits = lod.Mask.size();
    state.m_auiColor = lod.Color;
    state.m_aSections = lod.CutoutLayers;
    state.m_fAngle = lod.Angle;
    state.m_aOutline.clear();
    for (const auto& p : lod.Points)
        state.m_aOutline.push_back(SVector3(p[0], p[1], 0.0f));
    state.m_aAnchors.clear();
    for (const auto& p : lod.CutoutAnchors)
        state.m_aAnchors.push_back(SVector3(p[0], p[1], 0.0f));
    state.m_anAnchorIds = lod.AnchorIds;
    state.m_anAnchorSides = lod.AnchorSides;
    state.m_afStraighten = lod.Straighten;
}

// Outline, mask and opacity are copied into the input, so the build works apart from the editor
// state. The pivot and the anchors are not passed on; saving handles them itself.
SCutoutBuildInput MakeCutoutBuildInput(const SCutoutEditorState& state, const CCutoutStrip& strip,
                                       const std::vector<std::uint32_t>& auiOpacity, int nOpacityWidth,
                                       int nOpacityHeight)
{
    SCutoutBuildInput input;
    input.m_aOutline = state.m_aOutline;
    input.m_fAspect = strip.GetStripAspect();
    input.m_bMirror = state.m_bMirror;
    input.m_auiMask = state.m_auiMask;
    input.m_nMaskBits = state.m_nMaskBits;
    input.m_auiOpacity = auiOpacity;
    input.m_nOpacityWidth = nOpacityWidth;
    input.m_nOpacityHeight = nOpacityHeight;
    input.m_nSnap = state.m_nSnap;
    input.m_nTessellation = state.m_nTessellation;
    input.m_nRefineEdges = state.m_nRefineEdges;
    input.m_eStyle = state.m_eStyle;
    return input;
}

// Does nothing for a slot the mesh lacks. The order matters: the pivot is written before the
// distances measured from it, and the geometry is built before the anchors, which store index
// positions and weights of that geometry.
void SaveCutoutSlot(CAssets::SMesh& mesh, int nSlot, const SCutoutEditorState& state, const CCutoutStrip& strip,
                    const std::vector<std::uint32_t>& auiOpacity, int nOpacityWidth, int nOpacityHeight)
{
    if (nSlot < 0 || std::size_t(nSlot) >= mesh.m_vLods.size())
        return;
    SCutoutBuildResult built;
    BuildCutoutMesh(MakeCutoutBuildInput(state, strip, auiOpacity, nOpacityWidth, nOpacityHeight), built);

    // A reference into m_vLods that is used to the end of the function, so nothing called below
    // may resize that vector.
    CAssets::SMeshLod& lod = mesh.m_vLods[std::size_t(nSlot)];
    lod.m_bCutout = true;
    lod.PivotX = state.m_vecPivot.x;
    lod.PivotY = state.m_vecPivot.y;
    lod.Tessellation = float(state.m_nTessellation) / 10000.0f;
    lod.EdgeTessellation = float(state.m_nRefineEdges) / 10000.0f;
    lod.CutoutStyle = std::int32_t(state.m_eStyle);
    lod.Mask = UnpackCutoutMask(state.m_auiMask, state.m_nMaskBits);
    lod.Points.clear();
    // Distance from the pivot to the farthest outline point, the unit for the anchor distances
    // below.
    float fLargest = 0.0f;
    for (const SVector3& p : state.m_aOutline)
    {
        lod.Points.push_back({p.x, p.y});
        fLargest = std::max(fLargest, std::sqrt((p.x - lod.PivotX) * (p.x - lod.PivotX) +
                                                (p.y - lod.PivotY) * (p.y - lod.PivotY)));
    }
    lod.Straighten = state.m_afStraighten;
    lod.SnapTolerance = float(state.m_nSnap) / 10000.0f;
    lod.Color = state.m_auiColor;
    lod.CutoutLayers = state.m_aSections;
    lod.Angle = state.m_fAngle;
    lod.TwoSided = state.m_bTwoSided;
    // One weight list per section; the geometry fills them.
    lod.Layers.assign(lod.CutoutLayers.size(), {});

    WriteCutoutGeometry(mesh, nSlot, built.m_aPoints, built.m_anIndices, strip.GetStripAspect(), &strip);

    lod.CutoutAnchors.clear();
    for (const SVector3& p : state.m_aAnchors)
        lod.CutoutAnchors.push_back({p.x, p.y});
    lod.AnchorIds = state.m_anAnchorIds;
    lod.AnchorSides = state.m_anAnchorSides;
    // CutoutAnchors keeps the raw editor points for the next load; Anchors is derived from them
    // and rebuilt on each save. An anchor outside all triangles stays in the former but gets no
    // entry in the latter.
    lod.Anchors.clear();
    const std::vector<std::int32_t>& an = built.m_anIndices;
    const std::vector<SVector3>& aPoints = built.m_aPoints;
    // Anchor k owns points 2k and 2k + 1; a last point without a partner is passed over.
    for (std::size_t k = 0; 2 * k + 1 < state.m_aAnchors.size(); ++k)
    {
        const SVector3& base = state.m_aAnchors[2 * k];
        const SVector3& direction = state.m_aAnchors[2 * k + 1];
        for (std::size_t t = 0; t + 2 < an.size(); t += 3)
        {
            const SVector3& a = aPoints[std::size_t(an[t])];
            const SVector3& b = aPoints[std::size_t(an[t + 1])];
            const SVector3& c = aPoints[std::size_t(an[t + 2])];
            if (!CutoutSameSide(base, a, b, c))
                continue;
            SMeshAnchor anchor;
            // Position in the index list of the triangle's first corner, not a triangle number:
            // the third triangle gives 6. The break below makes the first match win.
            anchor.FirstIndex = std::int32_t(t);
            const float fDistance = std::sqrt((base.x - lod.PivotX) * (base.x - lod.PivotX) +
                                              (base.y - lod.PivotY) * (base.y - lod.PivotY));
            // With the pivot at (0.5, 0.25) and the farthest outline point at (0.5, 1.0), an
            // anchor at (0.5, 0.625) gets 0.375 / 0.75 = 0.5. The test avoids dividing by zero
            // when the outline is empty or sits on the pivot.
            anchor.Distance = fLargest > 0.0f ? fDistance / fLargest : 0.0f;
            anchor.BasePoint = CutoutBarycentric(base, a, b, c);
            // The direction point is weighed on the base point's triangle even when it lies
            // outside it; some weights are then negative, but they still sum to 1.
            anchor.DirectionPoint = CutoutBarycentric(direction, a, b, c);
            anchor.Id = k < state.m_anAnchorIds.size() ? state.m_anAnchorIds[k] : 0;
            const std::int32_t nSide = k < state.m_anAnchorSides.size() ? state.m_anAnchorSides[k] : 0;
            // Side 2 forces right and 1 forces left; 0 decides by the half of straightened space,
            // where exactly 0.5 counts as left.
            anchor.RightSide = std::uint8_t(nSide == 2 || (nSide == 0 && base.x > 0.5f) ? 1 : 0);
            lod.Anchors.push_back(anchor);
            break;
        }
    }
}

// Changes afValue in place. The steps do not commute: offset and scale, inversion, contrast about
// 0.5, saturation and shifts, output range, then linear conversion.
void AdjustCutoutColor(const CAssets::STextureSlot& slot, bool bGrey, float afValue[3])
{
    float m[16];
    slot.GetColorMatrix(m, true, true);
    // The matrix rows as the map preview program reads them; a grey value inverts by red's bit.
    const int nBits = int(m[12]);
    for (int i = 0; i < 3; ++i)
    {
        float& v = afValue[i];
        v = (v + m[4]) * m[0];
        // Bits 0 to 2 invert red, green and blue separately; a grey value tests bit 0 for all
        // three, which keeps equal channels equal.
        if ((nBits & (bGrey ? 1 : (1 << i))) != 0)
            v = 1.0f - v;
        // Contrast pivots on mid grey: with m[9] at 0 and m[5] at 2, 0.75 becomes 1.0 and 0.5
        // stays put.
        v = (v - 0.5f + m[9]) * m[5] + 0.5f;
    }
    // Saturation, the channel shifts and the conversion to linear belong to colour maps.
    if (!bGrey)
    {
        const float fGrey = 0.299f * afValue[0] + 0.587f * afValue[1] + 0.114f * afValue[2];
        const float afShift[3] = {m[3], m[7], m[11]};
        const float fShifts = afShift[0] + afShift[1] + afShift[2];
        // A shift moves its own channel up and the other two down by half as much: 0.2 on red
        // alone adds 0.2 to red and takes 0.1 from green and blue, so the channel sum is
        // unchanged.
        for (int i = 0; i < 3; ++i)
            afValue[i] = fGrey + (afValue[i] - fGrey) * m[10] + 1.5f * afShift[i] - 0.5f * fShifts;
    }
    const bool bLinear = !bGrey && (nBits & 8) != 0;
    for (int i = 0; i < 3; ++i)
    {
        float& v = afValue[i];
        // The inner clamp comes before the remap into m[14]..m[15]; the outer one keeps the result
        // in 0..1, so pow below never gets a negative base.
        v = std::clamp(std::clamp(v, 0.0f, 1.0f) * (m[15] - m[14]) + m[14], 0.0f, 1.0f);
        // The standard sRGB decoding curve; 0.5 becomes about 0.214.
        if (bLinear)
            v = v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    }
}

float AdjustCutoutOpacity(const CAssets::STextureSlot& slot, float fValue)
{
    // The blue channel is what the threshold reads.
    float afValue[3] = {fValue, fValue, fValue};
    AdjustCutoutColor(slot, true, afValue);
    return afValue[2];
}

bool CutoutCellReachesTexture(const CCutoutStrip& strip, const CCutoutLayers* pMask, const SCutoutGrid& grid, int x,
                              int y, SVector3* pTexture)
{
    // The cell's centre is tested, so in a grid 4 cells wide, column 0 stands for u = 0.125.
    const float u = (float(x) + 0.5f) / float(grid.m_nWidth);
    const float v = (float(y) + 0.5f) / float(grid.m_nHeight);
    // The mask is read as a square: 65536 bits give side 256, and u = 0.5 then reads column 128.
    // No mask, or one without bits, leaves the cell to the strip test.
    const int nSide = pMask != nullptr ? int(std::sqrt(double(pMask->GetMaskBits()))) : 0;
    if (nSide > 0 &&
        !pMask->MaskBit(std::min(int(u * float(nSide)), nSide - 1), std::min(int(v * float(nSide)), nSide - 1)))
        return false;
    // Stored through pTexture even when it falls outside the texture; a cell the mask rejects
    // leaves *pTexture untouched.
    const SVector3 t = strip.MapStraightenedToTexture(u, v);
    if (pTexture != nullptr)
        *pTexture = t;
    // Texture beyond the strip's reach is transparent, as the clamped border draws.
    return t.x >= 0.0f && t.x <= 1.0f && t.y >= 0.0f && t.y <= 1.0f;
}

SCutoutGrid MakeCutoutOpacityGrid(const float* pSamples, int nWidth, int nHeight, const CAssets::STextureSlot& slot,
                                  const CCutoutStrip& strip, int nResolution, const CCutoutLayers* pMask)
{
    SCutoutGrid grid;
    // Without usable samples the result is a 0 x 0 grid, for which Opaque answers false
    // everywhere.
    if (pSamples == nullptr || nWidth <= 0 || nHeight <= 0 || nResolution <= 0)
        return grid;
    grid.m_nHeight = nResolution;
    // Resolution 256 with aspect 0.5 gives 128 columns; a very narrow strip still gets one.
    grid.m_nWidth = std::max(1, int(float(nResolution) * strip.GetStripAspect()));
    grid.m_auiBits.assign((std::size_t(grid.m_nWidth) * std::size_t(grid.m_nHeight) + 31) / 32, 0u);
    // Adjustments are per value: 256 of them cover every 8-bit sample.
    float afAdjusted[256];
    for (int i = 0; i < 256; ++i)
        afAdjusted[i] = AdjustCutoutOpacity(slot, float(i) / 255.0f);
    // Each thread writes whole 32-cell words.
    const int nWords = int(grid.m_auiBits.size());
#pragma omp parallel for schedule(static)
    // Splitting by word rather than by row matters because a row can end in mid-word, and two
    // threads setting bits in one word would lose updates.
    for (int w = 0; w < nWords; ++w)
        for (int b = 0; b < 32; ++b)
        {
            const std::size_t i = std::size_t(w) * 32 + std::size_t(b);
            const int x = int(i % std::size_t(grid.m_nWidth));
            const int y = int(i / std::size_t(grid.m_nWidth));
            // Bits past the last cell are padding of the final word and stay clear.
            if (y >= grid.m_nHeight)
                break;
            SVector3 t;
            if (!CutoutCellReachesTexture(strip, pMask, grid, x, y, &t))
                continue;
            // A coordinate of exactly 1 would index one past the edge, so it takes the last texel.
            const int px = std::min(int(t.x * float(nWidth)), nWidth - 1);
            const int py = std::min(int(t.y * float(nHeight)), nHeight - 1);
            const float f = pSamples[std::size_t(py) * std::size_t(nWidth) + std::size_t(px)];
            // Rounds to the nearest table entry, and the clamp keeps samples outside 0..1 within
            // the table.
            const int n = std::clamp(int(f * 255.0f + 0.5f), 0, 255);
            if (afAdjusted[n] * 255.0f > 10.0f)
                grid.m_auiBits[std::size_t(w)] |= 1u << b;
        }
    return grid;
}

// The result holds plain coordinates, three per triangle, without a link to the mesh they came
// from. A negative material id matches nothing, and meshes that yield no triangle add no list.
std::vector<std::vector<SVector3>> CutoutMeshesOfMaterial(const CAssets& assets, int nMaterialId, int nExceptMeshId)
{
    std::vector<std::vector<SVector3>> aMeshes;
    if (nMaterialId < 0)
        return aMeshes;
    for (const CAssets::SMesh& mesh : assets.GetMeshes())
    {
        if (mesh.ID == nExceptMeshId || mesh.MaterialID != nMaterialId || mesh.m_vLods.empty())
            continue;
        const CAssets::SMeshLod& lod = mesh.m_vLods.front();
        std::vector<SVector3> aTriangles;
        // A double-sided card's back half repeats the front one texture width over.
        const std::size_t nIndices = lod.TwoSided ? lod.Indices.size() / 2 : lod.Indices.size();
        for (std::size_t t = 0; t + 2 < nIndices; t += 3)
        {
            // A triangle with any index outside the vertex list is dropped whole, which keeps the
            // output in groups of three.
            bool bValid = true;
            for (std::size_t k = 0; k < 3; ++k)
                bValid = bValid && lod.Indices[t + k] >= 0 && std::size_t(lod.Indices[t + k]) < lod.Vertices.size();
            if (!bValid)
                continue;
            for (std::size_t k = 0; k < 3; ++k)
            {
                const auto& uv = lod.Vertices[std::size_t(lod.Indices[t + k])].TexCoord;
                aTriangles.push_back(SVector3(uv[0], uv[1], 0.0f));
            }
        }
        if (!aTriangles.empty())
            aMeshes.push_back(std::move(aTriangles));
    }
    return aMeshes;
}
