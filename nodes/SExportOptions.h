#pragma once

#include <array>
#include <cstdint>
#include <string>

// The settings of one export run. Plain value record: the export geometry keeps its own copy.
struct SExportOptions
{
    SExportOptions() = default;

    bool m_bCombinedExport = false;
    std::string m_strCombinedAtlasFilename = "Atlas";
    int m_eCombinedTreeFilenames = 0;
    bool m_bGroupingOnlySelected = false;
    // 0 hierarchy, 1 material, 2 geometry type, 3 generator, 4 wind groups.
    int m_eGrouping = 0;
    // 0 highest only, 1 all LODs, 2 LODs + billboard, 3 billboard only.
    int m_eGroupingLod = 1;
    int m_nGroupingHierarchyLevel = 0;
    bool m_bInclude3dGeometry = true;
    bool m_bIncludeBones = false;
    bool m_bIncludeLeafReferences = false;
    bool m_bIncludeBranchSpines = false;
    bool m_bIncludeLightmapUVs = true;
    // 0 dropped, 1 kept with their batch, 2 separate "_Blend" objects.
    int m_eIncludeVertexBlends = 1;
    bool m_bIncludeVertexColor = false;
    std::string m_strSceneUnit = "Foot";
    int m_eConvertToUnit = 0;
    float m_fScale = 1.0f;
    bool m_bSwapYZ = false;
    bool m_bFlipX = false;
    bool m_bFlipY = false;
    bool m_bFlipZ = false;
    bool m_bFlipV = false;
    std::string m_strTexturePacking;
    std::string m_strTextureFormat = "PNG";
    int m_nTextureMaxResolution = -1;
    int m_nAtlasResolution = 2048;
    int m_nBillboardAtlasResolution = 2048;
    bool m_bUnwrapUVs = false;
    bool m_bIncludeVariations = true;
    bool m_bFlipOpacity = false;
    bool m_bFlipNormalG = false;
    int m_eAtlasInclude = 1;
    bool m_bAtlasAllowSeparate = true;
    bool m_bAtlasAllowVWrapping = false;
    bool m_bAtlasSeparateMaterials = false;
    bool m_bAtlasIgnoreSmoothLod = false;
    int m_nBillboardCount = 8;
    bool m_bBillboardTopDown = true;
    float m_fBillboardTopDownHeight = 0.5f;
    bool m_bAnimationGrowth = false;
    bool m_bAnimationWind = false;
    bool m_bAnimationWindLoop = false;
    bool m_bAnimationWindGusting = true;
    int m_eAnimationWindStrengthFrom = 0;
    float m_fAnimationWindStrength = 0.25f;
    float m_fAnimationFps = 30.0f;
    float m_fAnimationLength = 5.0f;
    std::string m_strAnimationTotalFrames = "0";
    bool m_bCacheExtraAttributes = false;
    bool m_bCacheVelocities = false;
    int m_eCacheAlembicLeafRefs = 0;
    int m_eFbxAxis = 0;
    int m_eFbxCacheFormat = 0;
    bool m_bFbxCacheCompatible = false;
    bool m_bFbxCacheFilePerFrame = false;
    bool m_bFbxBonesSmooth = true;
    // 0 none, 1 transform, 2 LOD group; also picks the LOD node names.
    int m_eFbxRootObject = 2;
    std::string m_strSdkVertexPacking;
    std::string m_strSdkBillboardVertexPacking;
    std::string m_strMeshPacking = "Default";
    bool m_bShowSummary = false;
    bool m_bTextureSkipWriting = false;
    bool m_bGameExport = false;
    // The LOD whose batches the node types are submitting now.
    int m_nCurrentLod = 0;
    bool m_bAtlasMaterials = false;
    // Channel sources: 0 zero, 1 one, 2-4 colour, 5 blend, 6 occlusion, 7-9 colour x occlusion.
    int m_eVertexColorRed = 2;
    int m_eVertexColorGreen = 3;
    int m_eVertexColorBlue = 4;
    int m_eVertexColorAlpha = 1;
    std::array<float, 12> m_afSceneFrame = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1};
    float m_fAnimationWindPad = 0.0f;
    std::int64_t m_nReserved64 = 0;
    std::int32_t m_nReserved32 = 0;
    bool m_bReservedFlag = false;
    bool m_bAnimationWindAdvance = true;
    bool m_bAnimationWindExtra = false;
    std::string m_strReserved;

    // Whether the export bakes its textures into charts: atlases for games, unwrapping otherwise.
    bool BakesCharts() const { return m_bGameExport ? m_eAtlasInclude != 0 : m_bUnwrapUVs; }
    // "." and the texture format in lower case: "PNG" gives ".png".
    std::string GetTextureExtension() const
    {
        std::string strExtension = "." + m_strTextureFormat;
        for (char& c : strExtension)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return strExtension;
    }
};
