#pragma once

#include "framework/SVector3.h"

#include <array>
#include <cstdint>
#include <vector>

// The straighten strip of a cutout: a curved centre line with a width laid over the texture, and
// the mapping from the straightened rectangle (u across, v along, both 0..1) back to texture
// coordinates, so a straight saved mesh keeps the curved leaf's texture.
class CCutoutStrip
{
public:
    static constexpr int knPolylinePoints = 32;

    CCutoutStrip();

    // P0..P3 on the centre line, then the width handle, in texture coordinates.
    std::array<SVector3, 5>& GetHandles() { return m_aHandles; }
    const std::array<SVector3, 5>& GetHandles() const { return m_aHandles; }
    void SetHandles(const std::array<float, 10>& afHandles);
    std::array<float, 10> GetHandlePairs() const;
    // Texture width over height; 1 without a material.
    void SetMaterialAspect(float fAspect) { m_fMaterialAspect = fAspect > 0.0f ? fAspect : 1.0f; }
    float GetMaterialAspect() const { return m_fMaterialAspect; }

    // A drag of handle nHandle (0..4) to a texture position. P0 carries the curve with it unless
    // bAlone; P3 turns and scales the curve about P0 unless bAlone; the others move alone. The
    // width handle always follows P0.
    void DragHandle(int nHandle, const SVector3& to, bool bAlone);
    // The centre line straight from P0 to P3 with the width kept, and the default strip.
    void MakeLinear();
    void Reset();

    // Rebuilds the polylines and aspect, and puts the width handle on the start's perpendicular.
    void UpdateStraighten();
    SVector3 MapStraightenedToTexture(float u, float v) const;
    bool IsStraightenIdentity() const;
    float GetStripAspect() const { return m_fStripAspect; }
    const std::vector<SVector3>& GetCentre() const { return m_aCentre; }
    const std::vector<SVector3>& GetLeft() const { return m_aLeft; }
    const std::vector<SVector3>& GetRight() const { return m_aRight; }

    // The cubic through four points (ends, and t = 1/4 and 3/4) as 32 points evenly spaced by arc length.
    // Pixels of the straightened texture, width x height, row 0 at v = 1 (top first), 0xAARRGGBB;
    // the texture is given the same way. Outside the texture reads uiBorder.
    void StraightenPixels(const std::uint32_t* puiTexture, int nTextureWidth, int nTextureHeight,
                          std::uint32_t* puiOut, int nWidth, int nHeight, std::uint32_t uiBorder) const;

    static std::vector<SVector3> SampleStraightenCurve(const SVector3& Q0, const SVector3& Q1, const SVector3& Q2,
                                                       const SVector3& Q3, float& fLength);

    // Triangles of a mesh in straightened space whose texture mapping the mesh represents poorly,
    // three indices each; nLevel 0 "Off", 1 "Low", 2 "High", 3 "Always". True when any is marked.
    bool FindUVWarningTriangles(const std::vector<SVector3>& aPoints, const std::vector<std::int32_t>& anIndices,
                                const std::vector<SVector3>& aAnchors, int nLevel,
                                std::vector<std::int32_t>& anMarked) const;

private:
    std::array<SVector3, 5> m_aHandles;
    float m_fMaterialAspect = 1.0f;
    float m_fStripAspect = 1.0f;
    std::vector<SVector3> m_aCentre;
    std::vector<SVector3> m_aLeft;
    std::vector<SVector3> m_aRight;
};
