/*
 * Defines the special members where SSkinMesh and SCapGeometry are complete types: the header only
 * forward-declares them, and a unique_ptr needs the full type to delete what it owns.
 */
#include "nodes/spine/SSpineLodRecord.h"

#include "mesh/SSkinMesh.h"
#include "nodes/SCapGeometry.h"

SSpineArmGeometry::SSpineArmGeometry() = default;

SSpineArmGeometry::~SSpineArmGeometry()
{
    // Meshes first, then the records that refer to samples.
    m_pSkin.reset();
    m_pBladeFronds.reset();
    m_pMeshFronds.reset();
    m_afMeshFrondPositions.clear();
    m_pCap.reset();
}

SSpineLodRecord::SSpineLodRecord() = default;
SSpineLodRecord::~SSpineLodRecord() = default;
SSpineLodRecord::SSpineLodRecord(SSpineLodRecord&&) noexcept = default;
SSpineLodRecord& SSpineLodRecord::operator=(SSpineLodRecord&&) noexcept = default;
