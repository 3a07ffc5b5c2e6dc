#pragma once

#include "assets/CAssets.h"
#include "geometry/textures/SUnwrapChart.h"

#include <functional>
#include <string>
#include <vector>

class CTreeGeometry;

// What the atlas maker writes besides the atlas image: the names it derives from the chosen path,
// the UV areas of its rows, and their cutout meshes remapped into the atlas, either as meshes of
// the new model's library or as OBJ files. Every file goes to the path a caller's function gives
// (a private folder while the run lasts); a file that cannot be written is listed, not fatal.
class CAtlasMakerExport
{
public:
    // The names made from the chosen atlas path.
    struct SNames
    {
        // The path without its extension.
        std::string m_strStem;
        // Up to and including the last separator; empty without one.
        std::string m_strFolder;
        // The stem's file part, blanks as "_", safe as a file name.
        std::string m_strAtlasName;
        std::string m_strUvAreasFile;
        std::string m_strModelFile;
    };

    // One row of the atlas maker as the export reads it.
    struct SRow
    {
        const CAssets::SMaterial* m_pMaterial = nullptr;
        bool m_bUpdateCutouts = true;
        bool m_bMakeUvArea = false;
    };

    // Where a file is written while the run lasts.
    using WritePath = std::function<std::string(const std::string&)>;

    static SNames MakeNames(const std::string& strPath);
    // folder + the material's name (blanks as "_", safe as a file name) + "_Cutout".
    static std::string CutoutBase(const std::string& strFolder, const std::string& strMaterial);
    // The OBJ file of a level: the name, "_lod2" or "_lod3" past the first level, ".obj".
    static std::string CutoutObjPath(const std::string& strName, int nLevel);
    // The first item of the geometry's atlas for the material; null when it was not laid out.
    static const SUnwrapChart* FindItem(const CTreeGeometry& geometry, int nMaterialId);
    // The item's corners as laid out, from its lower left counter-clockwise; the manual
    // adjustment is not applied.
    static CAssets::SUvArea MakeUvArea(const std::string& strName, const SUnwrapChart& item);

    // One level as OBJ text: positions times fScale, normals, texture coordinates in the atlas.
    static bool WriteCutoutObj(const std::string& strPath, const CAssets::SMeshLod& lod, float fScale,
                               const SUnwrapChart& item);
    // A copy of the source library's mesh in the target library, its material the target's first;
    // its levels' texture coordinates and straighten points moved into the atlas, or (bSeparate)
    // kept while each level is written as an OBJ file. 0 when the source has no such mesh.
    static int ExportCutoutMesh(const CAssets& source, int nSourceId, const SUnwrapChart& item,
                                const std::string& strName, CAssets& target, bool bSeparate,
                                const WritePath& fnWritePath, std::vector<std::string>& aFailed);

    // The rows' UV areas and cutouts into the atlas material (the target's first material) and,
    // with bSeparate, the UV-areas file and the OBJ files. Files that cannot be written are listed
    // in aFailed by their target paths.
    static void ExportRows(const std::vector<SRow>& aRows, const CTreeGeometry& geometry, const CAssets& source,
                           CAssets& target, bool bSeparate, const SNames& names, const WritePath& fnWritePath,
                           std::vector<std::string>& aFailed);
};
