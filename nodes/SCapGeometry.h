#pragma once

#include "framework/SMatrix4x4.h"
#include "framework/SVector3.h"
#include "mesh/SSkinMesh.h"

#include <cstdint>
#include <vector>

class CCapBuildContext;
class CNode;
class ZelMasterXMLInterface;
struct SSpinePoint;

// The geometry that closes the end of a spine: rings shrinking from the spine's last ring to a
// tip, displaced by a map and shaped by a profile curve. The spine node type fills the settings
// before building.
struct SCapGeometry
{
    // One ring of the cap: a run of mesh vertices (the tip ring holds only the tip) and the heights
    // sampled for them during a build.
    struct SRing
    {
        std::uint32_t m_uiFirstVertex = 0;
        std::uint32_t m_uiVertexCount = 0;
        std::vector<float> m_afHeights;
    };

    // The spine node whose parameters and edits the cap reads.
    CNode* m_pOwner = nullptr;
    // The spine's last sample: frame, position, radius and skin ring of the spine's end.
    const SSpinePoint* m_pEndSample = nullptr;
    // Distance-along value (the skin's base texture v) at the spine's end.
    float m_fBaseDistance = 0.0f;
    // Scales the displacement added to the seam's distance-along value.
    float m_fDistanceScale = 0.0f;
    // The seam's distance-along value scales proportionally instead of additively.
    bool m_bRelativeDistance = false;
    float m_fAngle = 0.0f;                  // radians
    // Scale of the circular texture mapping about (0.5, 0.5).
    float m_fUvScale = 1.0f;
    // Template index of the node parameter that gives the displacement amount and profile.
    int m_nProfileParameter = -1;
    // Maps cap texture coordinates into the displacement map.
    SMatrix4x4 m_matDisplacement;
    float m_fAngleCopy = 0.0f;
    SVector3 m_vecReferenceDirection;
    int m_nRingCount = 0;                   // including the tip ring
    // How far rounding pulls ring vertices towards the tip; 0 is no rounding.
    float m_fPull = 0.0f;
    // How far rounding pushes the cap along the spine axis.
    float m_fPush = 0.0f;
    float m_fSlope = 0.0f;
    float m_fDistanceFactor = 1.0f;
    float m_fAmountScale = 1.0f;
    // The spine's own settings: the lip between the skin's last ring and the cap, as a fraction of
    // the end radius (0: no lip), and how far the cap stands off along the spine.
    float m_fBorder = 0.0f;
    float m_fOffset = 0.0f;
    SSkinMesh m_cMesh;
    std::vector<SRing> m_aRings;

    // Translation by the offsets, rotation about Z by the angle (radians), then the first two
    // rows scaled by the tile.
    void SetDisplacementTransform(float fUOffset, float fVOffset, float fTile, float fAngle);
    // Builds the cap mesh against the spine's skin and moves the skin's end ring onto the cap's
    // first ring. A ring count below 2 releases the mesh.
    void Build(SSkinMesh& cSpineSkin, const CCapBuildContext& context, int nSource, int nKind, float fLevelFactor);
    // Level-of-detail targets: the end sample's position for collapsing parts, else each vertex's
    // own position.
    void BuildLod(SSkinMesh& cSpineSkin, bool bCollapseCap, bool bCollapseEnd);
    // Only the vertex count and the ambient occlusion of "CapSkin" are read; Build makes the
    // geometry again.
    bool ReadXml(ZelMasterXMLInterface& xml);
    void WriteXml(bool bFull, ZelMasterXMLInterface& xml, int nMaterial) const;

    // The displacement map of that source and kind at cap texture coordinates (u, v).
    float SampleDisplacement(const CCapBuildContext& context, int nSource, int nKind, float fU, float fV) const;

private:
    void ReleaseMesh();
    // Ring 0 written into the spine's end ring and its seam duplicate.
    void WriteSeam(SSkinMesh& cSpineSkin, const std::vector<float>& afDisplacement) const;
    void RoundCap(SSkinMesh& cSpineSkin);
    void ComputeNormals();
    void BuildQuads();
};
