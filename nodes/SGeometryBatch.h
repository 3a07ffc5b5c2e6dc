#pragma once

#include "framework/SVector3.h"

#include <cstdint>
#include <type_traits>
#include <vector>

class CGenerator;
class CNode;
class ZelDisplayObject;
struct SSkinMesh;
struct SSpinePoint;

// One submitted piece of one node's geometry; stored by value in the export geometry.
struct SGeometryBatch
{
    // Geometry types used throughout the export.
    enum EGeometryType
    {
        Branches,
        SubDivBranches,
        Caps,
        Fronds,
        Leaves,
        CameraFacingLeaves,
        Meshes,
        None,
    };

    SGeometryBatch() = default;

    // A tree's leaves are a batch each, copied into the export geometry one by one: the members
    // are grouped by size so that none pads, and a batch copies as plain bytes.
    CNode* m_pNode = nullptr;
    // When set, the batch's hierarchy chain starts here instead of at the owner's parent.
    CNode* m_pHierarchyParent = nullptr;
    ZelDisplayObject* m_pNamedObject = nullptr;
    CGenerator* m_pGenerator = nullptr;
    SSkinMesh* m_pMesh = nullptr;
    SSkinMesh* m_pBlendMesh = nullptr;
    void* m_pLightmapParameter = nullptr;
    void* m_pLightmapCurve = nullptr;
    // The node's spine samples exported as branch spines.
    const std::vector<SSpinePoint>* m_pSpineData = nullptr;
    int m_nLod = 0;
    int m_eGeometryType = None;
    int m_nPartIndex = 0;
    int m_nInstance = 0;
    int m_nMeshLod = 0;
    // The mesh asset a leaf batch places (its level is m_nMeshLod); the export geometry keeps it
    // only when the asset library holds that mesh and level, else it is 0.
    int m_nMeshAssetId = 0;
    // The number a combined export of several trees gives the mesh asset: equal for meshes with
    // the same texture-space bounds in any tree; 0 for none.
    int m_nSharedMeshId = 0;
    int m_nBakeInstance = -1;
    int m_nMaterialId = -1;
    int m_nFirstIndex = -1;
    int m_nEndIndex = -1;
    int m_nFirstQuadIndex = -1;
    int m_nEndQuadIndex = -1;
    int m_nBlendMaterialId = -1;
    int m_nBlendTexture0 = -1;
    int m_nBlendTexture1 = -1;
    SVector3 m_vecPosition;
    SVector3 m_vecRotationAxis;
    SVector3 m_vecWindBranch1Origin;
    SVector3 m_vecWindBranch2Origin;
    float m_fRotationAngle = 0.0f;
    float m_fScale = 1.0f;
    float m_fLightmapScale = 0.0f;
    float m_vecTileShift[2] = {0.0f, 0.0f};
    bool m_bWindLeaf2 = false;
    bool m_bBlend = false;
    bool m_bBlendMask = false;
};
static_assert(sizeof(SGeometryBatch) == 208, "a new member belongs beside those of its size");
static_assert(std::is_trivially_copyable_v<SGeometryBatch>, "batches are copied by the hundred thousand");
