/*
 * Builds the USD preview materials: a Materials scope holding, per material, a primvar reader, a
 * preview surface and texture shaders for maps that name a file. WriteUsdMaterials walks the
 * geometry's materials, has DefineMaterialPrims create the fixed part of the network, then hands
 * the four map slots to WriteUsdTextureInput. WriteUsdPackedTexture does the same job for packed
 * textures and hangs on the same reader and surface. Material paths are kept in m_mapMaterials,
 * from which the mesh code binds faces, so materials have to be written before meshes.
 */
#include "export/usd/CTreeGeometryUSDExporter.h"

#include "assets/CAssets.h"
#include "export/usd/CUsdaStage.h"
#include "export/usd/UsdPrimNames.h"
#include "geometry/CTreeGeometry.h"

void CTreeGeometryUSDExporter::WriteUsdMaterials(const std::string& strRootPath)
{
    m_pStage->DefinePrim(PrimPath(strRootPath + "/Materials"), "Scope");
    static const char* const kapInputs[] = {"diffuseColor", "opacity", "normal", "roughness"};
    for (auto& [nId, material] : m_pGeometry->m_mapMaterials)
    {
        // The cleaned name is stored back in the geometry because WriteSubsets later builds its
        // subset names from it.
        material.Name = UsdPrimNames::SanitizePrimName(material.Name);
        const std::string strMaterial = PrimPath(strRootPath + "/Materials/" + material.Name);
        // Stored even when the path is empty, so a lookup by id finds this pass's result and not
        // an older one.
        m_mapMaterials[nId] = strMaterial;
        if (strMaterial.empty())
            continue;
        const std::string strReader = strMaterial + "/stReader";
        const std::string strSurface = strMaterial + "/" + material.Name + "Shader";
        CUsdaPrim* pSurface = DefineMaterialPrims(strMaterial, material, strReader, strSurface);
        if (pSurface == nullptr)
            continue;
        for (int nSlot = 0; nSlot < 4; ++nSlot)
        {
            // The slot number indexes both Maps and kapInputs, so their orders must agree;
            // WriteUsdTextureInput also tests slots 0, 2 and 3 by number.
            const CAssets::STextureSlot& map = material.Maps[nSlot];
            const float afColor[3] = {map.ColorX, map.ColorY, map.ColorZ};
            WriteUsdTextureInput(map.TexFilename, afColor, nSlot, strMaterial, kapInputs[nSlot], strReader, *pSurface);
        }
        pSurface->CreateAttribute("outputs:surface", "token");
        m_pStage->GetPrim(strMaterial)->CreateAttribute("outputs:surface", "token").Connect(strSurface + ".outputs:surface");
    }
}

CUsdaPrim* CTreeGeometryUSDExporter::DefineMaterialPrims(const std::string& strMaterial,
                                                        const CAssets::SMaterial& material,
                                                        const std::string& strReader, const std::string& strSurface)
{
    m_pStage->DefinePrim(strMaterial, "Material");
    CUsdaPrim& reader = *m_pStage->DefinePrim(strReader, "Shader");
    reader.CreateAttribute("info:id", "token", true).Set(SUsdaValue::MakeToken("UsdPrimvarReader_float2"));
    // Without the primvar's name a reader reads nothing and every texture shows one texel.
    reader.CreateAttribute("inputs:varname", "string").Set(SUsdaValue::MakeString("st"));
    CUsdaPrim* pSurface = m_pStage->DefinePrim(strSurface, "Shader");
    if (pSurface == nullptr)
        return nullptr;
    pSurface->CreateAttribute("info:id", "token", true).Set(SUsdaValue::MakeToken("UsdPreviewSurface"));
    // Zero selects the metallic workflow of the preview surface.
    pSurface->CreateAttribute("inputs:useSpecularWorkflow", "int").Set(SUsdaValue::MakeInt(0));
    // A threshold above zero turns opacity into a cut-out: at 0.1, a texel with opacity 0.05
    // vanishes and one with 0.4 is drawn solid.
    if (material.TwoSided)
        pSurface->CreateAttribute("inputs:opacityThreshold", "float").Set(SUsdaValue::MakeFloat(0.1f));
    return pSurface;
}

void CTreeGeometryUSDExporter::WriteUsdTextureInput(const std::string& strTexture, const float afColor[3], int nSlot,
                                                    const std::string& strMaterialPath, const char* szInput,
                                                    const std::string& strReaderPath, CUsdaPrim& surface)
{
    // Slots 0 and 2 carry three channels; slots 1 and 3 carry one, read from red.
    const bool bColor = nSlot == 0 || nSlot == 2;
    // The preview surface's normal input is a normal, not a colour.
    const char* szType = nSlot == 2 ? "normal3f" : bColor ? "color3f" : "float";
    SUsdaAttribute& input = surface.CreateAttribute(std::string("inputs:") + szInput, szType);
    CUsdaPrim* pTexture =
        strTexture.empty() ? nullptr : m_pStage->DefinePrim(strMaterialPath + "/" + szInput + "Texture", "Shader");
    // With no file name, or no prim for the shader, the input takes the slot's constant colour
    // instead of a connection. A scalar slot uses just the first component.
    if (pTexture == nullptr)
    {
        input.Set(bColor ? SUsdaValue::MakeFloats({afColor[0], afColor[1], afColor[2]}, 3)
                         : SUsdaValue::MakeFloat(afColor[0]));
        return;
    }
    pTexture->CreateAttribute("info:id", "token", true).Set(SUsdaValue::MakeToken("UsdUVTexture"));
    pTexture->CreateAttribute("inputs:file", "asset").Set(SUsdaValue::MakeAsset(strTexture));
    pTexture->CreateAttribute("inputs:st", "float2").Connect(strReaderPath + ".outputs:result");
    m_pStage->GetPrim(strReaderPath)->CreateAttribute("outputs:result", "float2");
    if (nSlot == 3)
    {
        // UsdUVTexture yields texel * scale + bias, so this inverts the map: a stored 0.25 comes
        // out as a roughness of 0.75. Alpha passes unchanged.
        pTexture->CreateAttribute("inputs:scale", "float4").Set(SUsdaValue::MakeFloats({-1, -1, -1, 1}, 4));
        pTexture->CreateAttribute("inputs:bias", "float4").Set(SUsdaValue::MakeFloats({1, 1, 1, 0}, 4));
    }
    else if (nSlot == 2)
    {
        // Expands stored 0..1 values to the -1..1 range of a normal: 0.5 becomes 0 and 1 stays 1.
        pTexture->CreateAttribute("inputs:scale", "float4").Set(SUsdaValue::MakeFloats({2, 2, 2, 1}, 4));
        pTexture->CreateAttribute("inputs:bias", "float4").Set(SUsdaValue::MakeFloats({-1, -1, -1, 0}, 4));
    }
    const char* szOutput = bColor ? "outputs:rgb" : "outputs:r";
    pTexture->CreateAttribute(szOutput, bColor ? "float3" : "float");
    input.Connect(pTexture->GetPath() + "." + szOutput);
}

void CTreeGeometryUSDExporter::WriteUsdPackedTexture(const std::string& strMaterialPath, const std::string& strName,
                                                     const std::string& strSuffix, const std::string& strFile,
                                                     const std::string& strReaderPath, CUsdaPrim& surface)
{
    // The suffix names the surface input, so it must be a valid name itself.
    const std::string strInput = UsdPrimNames::SanitizePrimName(strSuffix);
    CUsdaPrim* pTexture = m_pStage->DefinePrim(PrimPath(strMaterialPath + "/" + strName + strInput), "Shader");
    if (pTexture == nullptr)
        return;
    pTexture->CreateAttribute("info:id", "token", true).Set(SUsdaValue::MakeToken("UsdUVTexture"));
    pTexture->CreateAttribute("inputs:file", "asset").Set(SUsdaValue::MakeAsset(strFile));
    pTexture->CreateAttribute("inputs:st", "float2").Connect(strReaderPath + ".outputs:result");
    m_pStage->GetPrim(strReaderPath)->CreateAttribute("outputs:result", "float2");
    // The four channels stay together in one output, since a packed map need not hold a colour
    // that could be split by slot.
    pTexture->CreateAttribute("outputs:rgba", "float4");
    surface.CreateAttribute("inputs:" + strInput, "color4f").Connect(pTexture->GetPath() + ".outputs:rgba");
}
