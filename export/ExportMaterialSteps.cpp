/*
 * Writes the material descriptions of an export and decides which materials a game export takes.
 * WriteMaterialsElement nests Material and Map elements in the caller's writer, while
 * WriteSideFile leaves the writing to the geometry. IsGameMaterialExported looks for the same
 * "_Billboard_Mat" marker as ExportLodSelection::HasBillboards, so the two have to change
 * together.
 */
#include "export/ExportMaterialSteps.h"

#include "assets/CAssets.h"
#include "export/ExportPaths.h"
#include "framework/CXmlStreamWriter.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"

namespace
{
// Indexed by the position of a slot in a material's Maps, so the order has to follow that list.
// The slot loop stops at 12, the number of names here.
const char* const kapMaterialStepSlotNames[] = {"Color", "Opacity", "Normal", "Gloss", "Specular", "Metallic",
                                                "SubsurfaceColor", "SubsurfaceAmount", "AO", "Height", "Custom",
                                                "Custom2"};
} // namespace

void ExportMaterialSteps::WriteSideFile(CTreeGeometry& geometry, const std::string& strSidePath,
                                        const std::string& strExportPath, bool bReportProgress)
{
    if (!geometry.ExportMaterials(strSidePath, strExportPath, nullptr, false, bReportProgress))
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>The material file [%s] was not written.\n",
                                strSidePath.c_str());
}

void ExportMaterialSteps::WriteMaterialsElement(CTreeGeometry& geometry, CXmlStreamWriter& writer,
                                                const std::string& strExportPath)
{
    writer.BeginElement("Materials");
    writer.WriteAttributeInt("Count", int(geometry.m_mapMaterialsByName.size()));
    writer.WriteAttribute("Mesh", ExportPaths::FileName(strExportPath));
    writer.WriteAttributeInt("FlipOpacity", geometry.m_sOptions.m_bFlipOpacity ? 1 : 0);
    for (const auto& [strName, pMaterial] : geometry.m_mapMaterialsByName)
    {
        if (pMaterial == nullptr)
            continue;
        writer.BeginElement("Material");
        writer.WriteAttributeInt("ID", pMaterial->ID);
        writer.WriteAttribute("Name", strName);
        writer.WriteAttributeInt("TwoSided", pMaterial->TwoSided ? 1 : 0);
        writer.WriteAttribute("UserData", pMaterial->UserData);
        // Any setting but "Exclude" is written as 1, so "Include" and "Separate" look the same in
        // the file.
        writer.WriteAttributeInt("VertexOpacity", geometry.m_sOptions.m_eIncludeVertexBlends != 0 ? 1 : 0);
        writer.WriteAttributeInt("FlipNormalsOnBackside", 0);
        for (int nSlot = 0; nSlot < int(pMaterial->Maps.size()) && nSlot < 12; ++nSlot)
        {
            const CAssets::STextureSlot& slot = pMaterial->Maps[nSlot];
            writer.BeginElement("Map");
            writer.WriteAttribute("Name", kapMaterialStepSlotNames[nSlot]);
            // A texture counts only when it is both enabled and named. Otherwise the slot's colour
            // is written, so a Map element has either File and Source or three colour values.
            if (slot.TexEnabled && !slot.TexFilename.empty())
            {
                // File is the name without its folder and Source the path as stored:
                // "trees/bark.png" gives the File "bark.png".
                writer.WriteAttribute("File", TextureFileName(slot.TexFilename));
                writer.WriteAttribute("Source", slot.TexFilename);
            }
            else
            {
                writer.WriteAttributeFloat("ColorR", slot.ColorX);
                writer.WriteAttributeFloat("ColorG", slot.ColorY);
                writer.WriteAttributeFloat("ColorB", slot.ColorZ);
            }
            writer.EndElement();
        }
        writer.EndElement();
    }
    writer.EndElement();
}

bool ExportMaterialSteps::IsGameMaterialExported(const std::string& strMaterialName, int nLodMode)
{
    const bool bBillboard = strMaterialName.find("_Billboard_Mat") != std::string::npos;
    // Modes 0 and 1 take ordinary materials only, 2 takes both kinds and 3 billboard materials
    // only. A mode from MaterialLodMode is 2 or 3 only when the geometry has billboards.
    return bBillboard ? (nLodMode == 2 || nLodMode == 3) : nLodMode != 3;
}

std::string ExportMaterialSteps::TextureFileName(const std::string& strPath)
{
    return ExportPaths::FileName(strPath);
}
