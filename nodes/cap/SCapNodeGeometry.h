#pragma once

#include "mesh/SSkinMesh.h"

#include <memory>
#include <vector>

// A cap's geometry at one level of detail: the disc that closes the branch end ("Cap") and the lip
// that joins the branch's last skin ring to the disc's rim ("Branch").
struct SCapNodeGeometry
{
    SSkinMesh m_sDisc;
    SSkinMesh m_sLip;
    // No disc was built, or the level collapsed: nothing here is drawn or exported.
    bool m_bRemoved = false;
    // The lip cut along whole texture coordinates, one mesh per UV tile; made on first need.
    std::unique_ptr<std::vector<std::unique_ptr<SSkinMesh>>> m_pLipTiles;

    bool HasLipTiles() const { return m_pLipTiles && !m_pLipTiles->empty(); }
};
