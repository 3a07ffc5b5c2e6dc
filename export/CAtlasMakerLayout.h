#pragma once

#include "assets/CAssets.h"
#include "geometry/CTreeGeometry.h"
#include "mesh/SSkinMesh.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CTreeModel;
class IUnwrapBakeRenderer;

// One layout of the atlas maker: the export geometry fed one textured quad per included material,
// laid out (and, given a file and a renderer, rendered) with the manual adjustments applied. The
// geometry's batches point at the quads, so both live and go together; a moved layout keeps them.
struct SAtlasMakerLayout
{
    // A row of the atlas maker as the layout reads it.
    struct SRow
    {
        const CAssets::SMaterial* m_pMaterial = nullptr;
        bool m_bIncluded = true;
        // The weight slider, 0 to 1000.
        int m_nWeight = 500;
        bool m_bFullHeight = false;
    };

    using Adjustments = std::map<std::string, CTreeGeometry::SAtlasAdjustment>;

    // Lays the rows out at nResolution; with a file the atlas is rendered there by pRenderer (the
    // image format is the file's extension). The unwrap settings are configured for the model.
    static SAtlasMakerLayout Compute(CTreeModel& model, const std::vector<SRow>& aRows, int nResolution,
                                     const std::string& strFile, const Adjustments& mapAdjustments,
                                     IUnwrapBakeRenderer* pRenderer);
    // The quad of a material: its texture's size in pixels, v up to 2 for a full-height row.
    static void BuildQuad(const CAssets& assets, const CAssets::SMaterial& material, bool bFullHeight, SSkinMesh& quad);

    // First, so that the geometry goes before the quads it points at.
    std::vector<SSkinMesh> m_aQuads;
    std::unique_ptr<CTreeGeometry> m_pGeometry;
};
