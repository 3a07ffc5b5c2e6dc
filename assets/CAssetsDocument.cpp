/*
 * Writes the asset library to XML and reads it back, for three uses that share one path: loading a
 * document, restoring an undo snapshot and importing into a library that already has content.
 * Writing walks the four lists and hands each record to its writer. Reading dispatches on element
 * names while a read state gathers the ids that were read, and a final fix-up pass drops leftovers
 * or remaps ids, rebuilds the indexes, requests height textures and notifies the tree model.
 */
#include "assets/CAssets.h"

#include "assets/CAssetsOwner.h"
#include "assets/CAssetsXmlReadState.h"
#include "assets/SAssetImportMaps.h"
#include "assets/SImportOptions.h"
#include "assets/SSaveOptions.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelSysApp.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace
{
std::string HexColor(std::uint32_t nColor)
{
    // Written without leading zeros, so 0x00FF0080 becomes "ff0080"; ParseHexColor reads it back
    // to the same value. Eight digits and the terminator are the longest case and fit the buffer.
    char achText[16];
    std::snprintf(achText, sizeof(achText), "%x", unsigned(nColor));
    return achText;
}

void WriteCurveChild(ZelMasterXMLInterface& xml, const char* pName, const ZelBezierSpline& curve)
{
    if (!xml.BeginChild(pName))
        return;
    WriteCurveXml(xml, curve);
    xml.ExitChild();
}

void ReadCurveChild(ZelMasterXMLInterface& xml, const char* pName, ZelBezierSpline& curve)
{
    // A missing child leaves the curve as it was, which lets a record updated in place keep its
    // current one.
    if (!xml.EnterChild(pName))
        return;
    ReadCurveXml(xml, curve);
    xml.ExitChild();
}

void WriteColorPair(ZelMasterXMLInterface& xml, std::uint32_t nLow, std::uint32_t nHigh)
{
    xml.SetAttributeString("ColorLow", HexColor(nLow));
    xml.SetAttributeString("ColorHigh", HexColor(nHigh));
}

void ReadColorPair(const ZelMasterXMLInterface& xml, std::uint32_t& nLow, std::uint32_t& nHigh)
{
    // An absent colour keeps the current one, which no text can stand for.
    const std::string strMissing = "\x01";
    const std::string strLow = xml.GetAttributeString("ColorLow", strMissing);
    if (strLow != strMissing)
        nLow = CAssets::ParseHexColor(strLow);
    const std::string strHigh = xml.GetAttributeString("ColorHigh", strMissing);
    if (strHigh != strMissing)
        nHigh = CAssets::ParseHexColor(strHigh);
}

bool IsWritingDocument()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Without an application object the answer is false, and a material is then written without
    // its preview and placeholder.
    return pApp != nullptr && pApp->IsDocumentSerializing();
}

// Ids of the file -> ids in this library; an id that names nothing here becomes -1.
void RemapId(std::int32_t& nId, const std::map<std::int32_t, std::int32_t>& mIds)
{
    // Negative values are markers rather than ids and stay as they are. With a map of 3 to 12, 3
    // becomes 12, 4 becomes -1 and -1 stays -1.
    if (nId < 0)
        return;
    const auto it = mIds.find(nId);
    nId = it != mIds.end() ? it->second : -1;
}

// Records updated in place keep their places; the section's order is the list's order. Plain
// records only: swapping moves each image with its record.
template <class TRecord>
void PutInReadOrder(std::vector<TRecord>& vList, const std::vector<std::int32_t>& vOrder)
{
    // nPlace is the boundary of the part already in order. For ids 5, 7, 9 and the order 9, 5, 7,
    // the first step swaps 9 to the front (9, 7, 5) and the second swaps 5 forward (9, 5, 7).
    std::size_t nPlace = 0;
    for (const std::int32_t nId : vOrder)
    {
        for (std::size_t j = nPlace; j < vList.size(); ++j)
        {
            // An id that is not in the list moves nothing and does not use up a place. With unique
            // ids, a repeated entry in the order is not found again, because the search starts
            // behind the records already placed. Records missing from the order end up at the
            // tail.
            if (vList[j].ID != nId)
                continue;
            std::swap(vList[nPlace], vList[j]);
            ++nPlace;
            break;
        }
    }
}

} // namespace

// Shared by the section's readers

bool CAssets::SXmlReadState::BinaryChildHolds(const ZelMasterXMLInterface& xml, const char* pName,
                                              std::int64_t nCount, std::size_t nRecordSize)
{
    // A stored count is checked against the text that should carry it before a caller allocates
    // memory for it. Zero records need no data, so a missing child is fine in that case.
    if (nCount < 0)
        return false;
    if (nCount == 0)
        return true;
    // Four text characters carry at most three bytes, the Base64 ratio, and a partial group is
    // rounded up: 10 characters give (10 + 3) / 4 * 3 = 9 bytes. This is an upper bound, so a true
    // result still leaves it to GetChildBinary to confirm the data.
    const std::size_t nTextLength = xml.GetChildString(pName, "").size();
    const std::uint64_t nCapacity = (std::uint64_t(nTextLength) + 3) / 4 * 3;
    // Dividing the capacity avoids the overflow that multiplying a huge count by the record size
    // could cause. The record size must not be zero.
    return std::uint64_t(nCount) <= nCapacity / nRecordSize;
}

// Only prints a message; the caller decides what to leave untouched and goes on with the rest of
// the record.
void CAssets::SXmlReadState::ReportDamaged(const char* pKind, const std::string& strName, const std::string& strWhat)
{
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>%s [%s] in the document is damaged: %s; that part was not read.\n",
                            pKind, strName.c_str(), strWhat.c_str());
}

// Writing

void CAssets::WriteXml(ZelMasterXMLInterface& xml, const SSaveOptions& options) const
{
    SCopyMap mCopies;
    for (const SMaterial& material : m_vMaterials)
        WriteMaterialXml(material, xml, options, mCopies);
    for (const SMesh& mesh : m_vMeshes)
        WriteMeshXml(mesh, xml, options, mCopies);
    for (const SRoughness& roughness : m_vRoughness)
        WriteRoughnessXml(roughness, xml, options, mCopies);
    for (const SMask& mask : m_vMasks)
        WriteMaskXml(mask, xml, options, mCopies);
}

void CAssets::WriteMaterialXml(const SMaterial& m, ZelMasterXMLInterface& xml, const SSaveOptions& options,
                               SCopyMap& mCopies)
{
    if (!xml.BeginChild("Material_v8"))
        return;
    xml.SetAttributeInt("ID", m.ID);
    xml.SetAttributeString("Name", m.Name);
    WriteCurveChild(xml, "SeasonCurve", m.SeasonCurve);

    // A group is a weighted list of other materials, so it ends early with its members and without
    // maps or cutouts. The reader takes the same exit, and the two have to stay in step.
    if (m.IsGroup)
    {
        xml.SetChildBool("IsGroup", true);
        xml.SetChildBool("OverrideSeason", m.OverrideSeason);
        if (xml.BeginChild("Members"))
        {
            for (const SMaterial::SMember& member : m.Members)
            {
                if (!xml.BeginChild("Member"))
                    continue;
                xml.SetChildInt("ID", member.ID);
                xml.SetChildFloat("Weight", member.Weight);
                xml.ExitChild();
            }
            xml.ExitChild();
        }
        xml.ExitChild();
        return;
    }

    xml.SetChildBool("TwoSided", m.TwoSided);
    xml.SetChildFloat("VariationAmount", m.VariationAmount);
    if (xml.BeginChild("Variations"))
    {
        static constexpr const char* kapNames[9] = {"R1", "G1", "B1", "R2", "G2", "B2", "R3", "G3", "B3"};
        for (int i = 0; i < 9; ++i)
            xml.SetAttributeFloat(kapNames[i], m.Variations[i]);
        xml.ExitChild();
    }
    xml.SetChildFloat("UnwrapScale", m.UnwrapScale);
    xml.SetChildString("UserData", m.UserData);
    xml.SetChildInt("Resolution", m.Resolution);
    xml.SetChildInt("CutoutMeshID", m.CutoutMeshID);
    // Only the first entry of the combined sizes is stored, as Width and Height; the reader puts
    // it back in the same entry.
    xml.SetChildFloat("Width", m.m_aCombinedTextureSizes[0][0]);
    xml.SetChildFloat("Height", m.m_aCombinedTextureSizes[0][1]);
    xml.SetChildInt("UnwrapAction", m.UnwrapAction);
    xml.SetChildInt("Atlas", m.Atlas);
    xml.SetChildString("AtlasName", m.AtlasName);
    xml.SetChildInt("BackMaterialID", m.BackMaterialID);
    xml.SetChildFloat("BackSpacing", m.BackSpacing);
    if (xml.BeginChild("SupplementalCutoutMeshIDs"))
    {
        xml.SetAttributeInt("Count", int(m.SupplementalCutoutMeshIDs.size()));
        for (std::int32_t nId : m.SupplementalCutoutMeshIDs)
        {
            if (!xml.BeginChild("CutoutMesh"))
                continue;
            xml.SetAttributeInt("ID", nId);
            xml.ExitChild();
        }
        xml.ExitChild();
    }
    if (xml.BeginChild("UVAreas"))
    {
        xml.SetAttributeInt("Count", int(m.UVAreas.size()));
        for (const SUvArea& area : m.UVAreas)
        {
            if (!xml.BeginChild("UVArea"))
                continue;
            xml.SetAttributeString("Name", area.Name);
            xml.SetAttributeFloat("Corner0X", area.Corner0X);
            xml.SetAttributeFloat("Corner0Y", area.Corner0Y);
            xml.SetAttributeFloat("Corner1X", area.Corner1X);
            xml.SetAttributeFloat("Corner1Y", area.Corner1Y);
            xml.SetAttributeFloat("Corner2X", area.Corner2X);
            xml.SetAttributeFloat("Corner2Y", area.Corner2Y);
            xml.SetAttributeFloat("Corner3X", area.Corner3X);
            xml.SetAttributeFloat("Corner3Y", area.Corner3Y);
            xml.ExitChild();
        }
        xml.ExitChild();
    }

    // The two large binary parts stay out of the snapshots taken while editing.
    const bool bWritingDocument = IsWritingDocument();
    // An undo read therefore finds no Preview or StreamPlaceholder child in such a snapshot and
    // leaves the record's current bytes in place.
    if (bWritingDocument && !m.Preview.empty() && xml.BeginChild("Preview"))
    {
        xml.SetAttributeInt("Size", int(m.Preview.size()));
        xml.SetChildBinary("Data", m.Preview.data(), m.Preview.size());
        xml.ExitChild();
    }
    if (bWritingDocument && !m.Placeholder.empty() && xml.BeginChild("StreamPlaceholder"))
    {
        xml.SetAttributeInt("SizeX", int(m.SizeX));
        xml.SetAttributeInt("SizeY", int(m.SizeY));
        xml.SetAttributeInt("NormalGloss", int(m.NormalGloss));
        xml.SetAttributeInt("SpecularMetal", int(m.SpecularMetal));
        xml.SetAttributeInt("Subsurface", int(m.Subsurface));
        xml.SetChildBinary("Data", m.Placeholder.data(), m.Placeholder.size());
        xml.ExitChild();
    }

    if (xml.BeginChild("AtlasMaker"))
    {
        xml.SetAttributeFloat("Weight", m.Weight);
        xml.SetAttributeBool("FullHeight", m.FullHeight);
        xml.SetAttributeBool("UpdateMeshes", m.UpdateMeshes);
        xml.SetAttributeBool("MakeUvArea", m.MakeUvArea);
        xml.SetAttributeFloat("TranslationX", m.TranslationX);
        xml.SetAttributeFloat("TranslationY", m.TranslationY);
        xml.SetAttributeFloat("ScaleX", m.ScaleX);
        xml.SetAttributeFloat("ScaleY", m.ScaleY);
        xml.SetAttributeFloat("Rotation", m.Rotation);
        xml.ExitChild();
    }

    // Every slot is written, used or not, and is identified by name instead of by number, so the
    // reader does not depend on the order of the Map elements.
    for (int nSlot = 0; nSlot < c_nTextureSlots; ++nSlot)
    {
        const STextureSlot& slot = m.Maps[nSlot];
        if (!xml.BeginChild("Map"))
            continue;
        xml.SetAttributeString("Name", GetTextureSlotName(nSlot));
        xml.SetChildFloat("ColorX", slot.ColorX);
        xml.SetChildFloat("ColorY", slot.ColorY);
        xml.SetChildFloat("ColorZ", slot.ColorZ);
        xml.SetChildString("TexFilename", ExportAssetPath(slot.TexFilename, options.m_bCopyAssets, mCopies, options,
                                                                          EAssetFileKind::Image));
        xml.SetChildInt("TexSource", slot.TexSource);
        xml.SetChildFloat("TexBrightness", slot.TexBrightness);
        xml.SetChildFloat("TexContrast", slot.TexContrast);
        xml.SetChildFloat("TexSaturation", slot.TexSaturation);
        xml.SetChildFloat("TexRed", slot.TexRed);
        xml.SetChildFloat("TexGreen", slot.TexGreen);
        xml.SetChildFloat("TexBlue", slot.TexBlue);
        xml.SetChildFloat("TexMin", slot.TexMin);
        xml.SetChildFloat("TexMax", slot.TexMax);
        xml.SetChildBool("TexEnabled", slot.TexEnabled);
        xml.SetChildBool("TexToLinear", slot.TexToLinear);
        xml.SetChildBool("TexInvert", slot.TexInvert);
        xml.SetChildBool("TexInvertRed", slot.TexInvertRed);
        xml.SetChildBool("TexInvertGreen", slot.TexInvertGreen);
        xml.SetChildBool("TexInvertBlue", slot.TexInvertBlue);
        xml.SetChildBool("Normalize", slot.Normalize);
        xml.SetChildFloat("TexSizeX", slot.TexSizeX);
        xml.SetChildFloat("TexSizeY", slot.TexSizeY);
        WriteGenerateXml(slot, xml);
        xml.ExitChild();
    }
    xml.ExitChild();
}

void CAssets::WriteGenerateXml(const STextureSlot& slot, ZelMasterXMLInterface& xml)
{
    // All four sources are written whatever Type selects, so the settings of the ones not in use
    // survive a save and load.
    const STextureChannelSettings& g = *slot.Generate;
    if (!xml.BeginChild("Generate"))
        return;
    xml.SetAttributeInt("Type", g.Type);
    if (xml.BeginChild("File"))
    {
        xml.SetAttributeFloat("Remap", g.File.Remap);
        WriteColorPair(xml, g.File.ColorLow, g.File.ColorHigh);
        WriteCurveChild(xml, "Spline", g.File.Spline);
        xml.ExitChild();
    }
    if (xml.BeginChild("Linear"))
    {
        xml.SetAttributeFloat("CenterX", g.Linear.CenterX);
        xml.SetAttributeFloat("CenterY", g.Linear.CenterY);
        xml.SetAttributeFloat("Distance", g.Linear.Distance);
        xml.SetAttributeFloat("Angle", g.Linear.Angle);
        WriteColorPair(xml, g.Linear.ColorLow, g.Linear.ColorHigh);
        WriteCurveChild(xml, "Spline", g.Linear.Spline);
        xml.ExitChild();
    }
    if (xml.BeginChild("Radial"))
    {
        xml.SetAttributeFloat("CenterX", g.Radial.CenterX);
        xml.SetAttributeFloat("CenterY", g.Radial.CenterY);
        xml.SetAttributeFloat("Distance", g.Radial.Distance);
        WriteColorPair(xml, g.Radial.ColorLow, g.Radial.ColorHigh);
        WriteCurveChild(xml, "Spline", g.Radial.Spline);
        xml.ExitChild();
    }
    if (xml.BeginChild("Noise"))
    {
        xml.SetAttributeFloat("CenterX", g.Noise.CenterX);
        xml.SetAttributeFloat("CenterY", g.Noise.CenterY);
        xml.SetAttributeFloat("Scale", g.Noise.Scale);
        xml.SetAttributeInt("Seed", g.Noise.Seed);
        WriteColorPair(xml, g.Noise.ColorLow, g.Noise.ColorHigh);
        WriteCurveChild(xml, "Spline", g.Noise.Spline);
        xml.ExitChild();
    }
    xml.ExitChild();
}

// Reading

void CAssets::ReadXml(ZelMasterXMLInterface& xml, SAssetImportMaps* pMaps, const SImportOptions* pOptions)
{
    SXmlReadState state;
    state.m_pMaps = pMaps;
    state.m_pOptions = pOptions;

    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bApplyingUndo = pApp != nullptr && pApp->IsApplyingUndo();
    // Three cases part here. A plain load starts from an empty library. An undo keeps the records
    // so that they can be updated in place and retain what the snapshot lacks. An import keeps
    // them because the new ones are added beside them.
    if (pMaps == nullptr && !bApplyingUndo)
        Clear();

    // Without options everything is read. Outside an import, a kind that is switched off is not
    // marked as read, so the fix-ups would remove its existing records.
    const bool bMaterials = pOptions == nullptr || pOptions->m_bImportMaterials;
    const bool bMeshes = pOptions == nullptr || pOptions->m_bImportMeshes;
    const bool bDisplacements = pOptions == nullptr || pOptions->m_bImportDisplacements;
    const bool bMasks = pOptions == nullptr || pOptions->m_bImportMasks;
    if (bMeshes)
        m_vMeshes.reserve(m_vMeshes.size() + size_t(xml.CountChildren("Mesh")));

    if (xml.EnterFirstChild())
    {
        // Each reader is called with the cursor on its element and has to bring it back there, or
        // NextSibling would go on from the wrong level. Elements with other names are passed over.
        do
        {
            if (xml.IsName("Material_v8"))
            {
                if (bMaterials)
                    ReadMaterialXml(xml, state);
            }
            else if (xml.IsName("Mesh"))
            {
                if (bMeshes)
                    ReadMeshXml(xml, state);
            }
            else if (xml.IsName("Roughness"))
            {
                if (bDisplacements)
                    ReadRoughnessXml(xml, state);
            }
            else if (xml.IsName("Mask"))
            {
                if (bMasks)
                    ReadMaskXml(xml, state);
            }
            else if (xml.IsName("Material"))
            {
                if (bMaterials)
                    ReadLegacyMaterialXml(xml, state);
            }
            else if (xml.IsName("ColorSet"))
            {
                if (bMaterials)
                    ReadLegacyColorSetXml(xml, state);
            }
        } while (xml.NextSibling());
        xml.ExitChild();
    }

    // Runs after the whole section, because a material can refer to a mesh that comes later;
    // WriteXml itself puts materials before meshes.
    ApplyReadFixUps(state);
}

void CAssets::ReadMaterialXml(ZelMasterXMLInterface& xml, SXmlReadState& state)
{
    const std::string strName = xml.GetAttributeString("Name", kUnknownAssetName);
    const int nFileId = xml.GetAttributeInt("ID", -1);
    // A record needs a name and an id of 0 or more. Without them it is skipped with no message and
    // is not marked as read, so an undo later removes the record it stood for.
    if (strName == kUnknownAssetName || nFileId < 0)
        return;
    // An import passes -1 instead of the id in the file, which may already be taken here; the map
    // then records the pair, say 3 to 12, for the references fixed later. Otherwise the id in the
    // file is passed on.
    const unsigned nIndex = AddMaterial(strName, state.IsImport() ? -1 : nFileId);
    // This reference is only good while m_vMaterials does not grow, so nothing below may add a
    // material.
    SMaterial& m = m_vMaterials[nIndex];
    state.m_setMaterials.insert(m.ID);
    if (state.IsImport())
        state.m_pMaps->m_mMaterials[nFileId] = m.ID;

    ReadCurveChild(xml, "SeasonCurve", m.SeasonCurve);

    if (xml.GetChildBool("IsGroup", false))
    {
        m.IsGroup = true;
        m.OverrideSeason = xml.GetChildBool("OverrideSeason", m.OverrideSeason);
        m.Members.clear();
        if (xml.EnterChild("Members"))
        {
            if (xml.EnterFirstChild())
            {
                do
                {
                    // In a do-while loop, continue jumps to the condition, so NextSibling still
                    // runs and a foreign element is just passed over. The loops below rely on this
                    // too.
                    if (!xml.IsName("Member"))
                        continue;
                    SMaterial::SMember member;
                    member.ID = xml.GetChildInt("ID", -1);
                    member.Weight = xml.GetChildFloat("Weight", 1.0f);
                    m.Members.push_back(member);
                } while (xml.NextSibling());
                xml.ExitChild();
            }
            xml.ExitChild();
        }
        return;
    }
    // A record updated in place may have been a group before.
    m.IsGroup = false;

    // The current value is the default for most of these fields, so a child missing from the
    // document leaves it unchanged: the initial value in a new record, the earlier one in a record
    // updated in place.
    m.TwoSided = xml.GetChildBool("TwoSided", m.TwoSided);
    m.VariationAmount = xml.GetChildFloat("VariationAmount", m.VariationAmount);
    if (xml.EnterChild("Variations"))
    {
        static constexpr const char* kapNames[9] = {"R1", "G1", "B1", "R2", "G2", "B2", "R3", "G3", "B3"};
        for (int i = 0; i < 9; ++i)
            m.Variations[i] = xml.GetAttributeFloat(kapNames[i], m.Variations[i]);
        xml.ExitChild();
    }
    m.UnwrapScale = xml.GetChildFloat("UnwrapScale", m.UnwrapScale);
    m.UserData = xml.GetChildString("UserData", m.UserData);
    m.Resolution = xml.GetChildInt("Resolution", m.Resolution);
    m.CutoutMeshID = xml.GetChildInt("CutoutMeshID", m.CutoutMeshID);
    m.UnwrapAction = xml.GetChildInt("UnwrapAction", m.UnwrapAction);
    m.Atlas = xml.GetChildInt("Atlas", m.Atlas);
    m.AtlasName = xml.GetChildString("AtlasName", "");
    m.BackMaterialID = xml.GetChildInt("BackMaterialID", m.BackMaterialID);
    m.BackSpacing = xml.GetChildFloat("BackSpacing", m.BackSpacing);
    m.m_bRefreshHeightMap = true;
    // The lists are rebuilt from the file, so they are emptied even when the element is absent.
    m.SupplementalCutoutMeshIDs.clear();
    if (xml.EnterChild("SupplementalCutoutMeshIDs"))
    {
        if (xml.EnterFirstChild())
        {
            do
            {
                if (xml.IsName("CutoutMesh"))
                    m.SupplementalCutoutMeshIDs.push_back(xml.GetAttributeInt("ID", -1));
            } while (xml.NextSibling());
            xml.ExitChild();
        }
        xml.ExitChild();
    }
    m.UVAreas.clear();
    if (xml.EnterChild("UVAreas"))
    {
        if (xml.EnterFirstChild())
        {
            do
            {
                if (!xml.IsName("UVArea"))
                    continue;
                SUvArea area;
                area.Name = xml.GetAttributeString("Name", "");
                area.Corner0X = xml.GetAttributeFloat("Corner0X", 0.0f);
                area.Corner0Y = xml.GetAttributeFloat("Corner0Y", 0.0f);
                area.Corner1X = xml.GetAttributeFloat("Corner1X", 0.0f);
                area.Corner1Y = xml.GetAttributeFloat("Corner1Y", 0.0f);
                area.Corner2X = xml.GetAttributeFloat("Corner2X", 0.0f);
                area.Corner2Y = xml.GetAttributeFloat("Corner2Y", 0.0f);
                area.Corner3X = xml.GetAttributeFloat("Corner3X", 0.0f);
                area.Corner3Y = xml.GetAttributeFloat("Corner3Y", 0.0f);
                m.UVAreas.push_back(area);
            } while (xml.NextSibling());
            xml.ExitChild();
        }
        xml.ExitChild();
    }
    m.m_aCombinedTextureSizes[0][0] = xml.GetChildFloat("Width", m.m_aCombinedTextureSizes[0][0]);
    m.m_aCombinedTextureSizes[0][1] = xml.GetChildFloat("Height", m.m_aCombinedTextureSizes[0][1]);

    // Cleared for every slot here; ApplyReadFixUps sets it again for the height slot alone.
    for (STextureSlot& slot : m.Maps)
        slot.m_bLoadImmediately = false;

    if (xml.EnterChild("Preview"))
    {
        const int nSize = xml.GetAttributeInt("Size", 0);
        if (nSize > 0)
        {
            // Checked before sizing anything by it.
            std::vector<std::uint8_t> vBytes;
            if (SXmlReadState::BinaryChildHolds(xml, "Data", nSize, 1))
                vBytes.resize(static_cast<std::size_t>(nSize));
            // The bytes go into a local buffer first, so a damaged preview leaves the record's
            // current one as it was. A failed size check leaves the buffer empty, which leads to
            // the same report.
            if (!vBytes.empty() && xml.GetChildBinary("Data", vBytes.data(), vBytes.size()))
                m.Preview = std::move(vBytes);
            else
                SXmlReadState::ReportDamaged("Material", m.Name, "the preview is shorter than its size");
        }
        xml.ExitChild();
    }
    if (xml.EnterChild("StreamPlaceholder"))
    {
        const int nSizeX = xml.GetAttributeInt("SizeX", int(m.SizeX));
        const int nSizeY = xml.GetAttributeInt("SizeY", int(m.SizeY));
        // Four bytes per pixel, so 64 x 32 needs 8192 bytes. A side of zero means no pixels and is
        // accepted; a negative side is reported as damage.
        const std::int64_t nBytes = nSizeX > 0 && nSizeY > 0 ? std::int64_t(nSizeX) * nSizeY * 4 : 0;
        std::vector<std::uint8_t> vPixels;
        bool bValid = nSizeX >= 0 && nSizeY >= 0;
        if (bValid && nBytes > 0)
        {
            bValid = SXmlReadState::BinaryChildHolds(xml, "Data", nBytes, 1);
            if (bValid)
            {
                vPixels.resize(size_t(nBytes));
                bValid = xml.GetChildBinary("Data", vPixels.data(), vPixels.size());
            }
        }
        // Size, pixels and the three values stored beside them change only once the data has been
        // read successfully; on failure the record keeps what it had.
        if (bValid)
        {
            m.SizeX = float(nSizeX);
            m.SizeY = float(nSizeY);
            if (nBytes > 0)
                m.Placeholder = std::move(vPixels);
            m.NormalGloss = std::uint32_t(xml.GetAttributeInt("NormalGloss", int(m.NormalGloss)));
            m.SpecularMetal = std::uint32_t(xml.GetAttributeInt("SpecularMetal", int(m.SpecularMetal)));
            m.Subsurface = std::uint32_t(xml.GetAttributeInt("Subsurface", int(m.Subsurface)));
        }
        else
        {
            SXmlReadState::ReportDamaged("Material", m.Name, "the placeholder picture does not match its size");
        }
        xml.ExitChild();
    }

    if (xml.EnterChild("AtlasMaker"))
    {
        m.Weight = xml.GetAttributeFloat("Weight", m.Weight);
        m.FullHeight = xml.GetAttributeBool("FullHeight", m.FullHeight);
        m.UpdateMeshes = xml.GetAttributeBool("UpdateMeshes", m.UpdateMeshes);
        m.MakeUvArea = xml.GetAttributeBool("MakeUvArea", m.MakeUvArea);
        m.TranslationX = xml.GetAttributeFloat("TranslationX", m.TranslationX);
        m.TranslationY = xml.GetAttributeFloat("TranslationY", m.TranslationY);
        m.ScaleX = xml.GetAttributeFloat("ScaleX", m.ScaleX);
        m.ScaleY = xml.GetAttributeFloat("ScaleY", m.ScaleY);
        m.Rotation = xml.GetAttributeFloat("Rotation", m.Rotation);
        xml.ExitChild();
    }

    // The Map elements are direct children of the material, so the cursor goes over its children
    // once more and skips those already read by name above.
    if (!xml.EnterFirstChild())
        return;
    do
    {
        if (!xml.IsName("Map"))
            continue;
        const std::string strSlot = xml.GetAttributeString("Name", "");
        int nSlot = -1;
        // The search ends at the first match; a name that belongs to no slot leaves -1 and the
        // element is ignored.
        for (int i = 0; i < c_nTextureSlots && nSlot < 0; ++i)
            if (strSlot == GetTextureSlotName(i))
                nSlot = i;
        if (nSlot < 0)
            continue;
        STextureSlot& slot = m.Maps[nSlot];
        const std::string strFile = ImportAssetPath(xml.GetChildString("TexFilename", slot.TexFilename));
        const std::int32_t nSource = xml.GetChildInt("TexSource", slot.TexSource);
        // Compared before the assignments below overwrite the old values. A new file or source
        // asks for a reload, whereas changed brightness or colour values alone do not set the
        // flag.
        if (strFile != slot.TexFilename || nSource != slot.TexSource)
            slot.m_bReload = true;
        slot.TexFilename = strFile;
        slot.TexSource = nSource;
        slot.ColorX = xml.GetChildFloat("ColorX", slot.ColorX);
        slot.ColorY = xml.GetChildFloat("ColorY", slot.ColorY);
        slot.ColorZ = xml.GetChildFloat("ColorZ", slot.ColorZ);
        slot.TexBrightness = xml.GetChildFloat("TexBrightness", slot.TexBrightness);
        slot.TexContrast = xml.GetChildFloat("TexContrast", slot.TexContrast);
        slot.TexSaturation = xml.GetChildFloat("TexSaturation", slot.TexSaturation);
        slot.TexRed = xml.GetChildFloat("TexRed", slot.TexRed);
        slot.TexGreen = xml.GetChildFloat("TexGreen", slot.TexGreen);
        slot.TexBlue = xml.GetChildFloat("TexBlue", slot.TexBlue);
        slot.TexMin = xml.GetChildFloat("TexMin", slot.TexMin);
        slot.TexMax = xml.GetChildFloat("TexMax", slot.TexMax);
        slot.TexEnabled = xml.GetChildBool("TexEnabled", slot.TexEnabled);
        slot.TexToLinear = xml.GetChildBool("TexToLinear", slot.TexToLinear);
        slot.TexInvert = xml.GetChildBool("TexInvert", slot.TexInvert);
        slot.TexInvertRed = xml.GetChildBool("TexInvertRed", slot.TexInvertRed);
        slot.TexInvertGreen = xml.GetChildBool("TexInvertGreen", slot.TexInvertGreen);
        slot.TexInvertBlue = xml.GetChildBool("TexInvertBlue", slot.TexInvertBlue);
        slot.Normalize = xml.GetChildBool("Normalize", slot.Normalize);
        slot.TexSizeX = xml.GetChildFloat("TexSizeX", slot.TexSizeX);
        slot.TexSizeY = xml.GetChildFloat("TexSizeY", slot.TexSizeY);
        // A generated map read back as a file (an undone source change) must show the file again.
        const std::int32_t nGeneratedBefore = slot.Generate->Type;
        ReadGenerateXml(slot, xml);
        // The flag stays as it was only when the type was 0 and still is. A change from 2 to 0
        // reloads to bring the file back, and a type other than 0 reloads each time, since its
        // settings may have changed without being compared.
        if (slot.Generate->Type != 0 || slot.Generate->Type != nGeneratedBefore)
            slot.m_bReload = true;
    } while (xml.NextSibling());
    xml.ExitChild();
}

void CAssets::ReadGenerateXml(STextureSlot& slot, ZelMasterXMLInterface& xml)
{
    STextureChannelSettings& g = slot.Generate.Edit();
    // Without this child the slot keeps its settings, type included. Inside it, a missing
    // attribute, colour or curve likewise keeps its current value.
    if (!xml.EnterChild("Generate"))
        return;
    g.Type = xml.GetAttributeInt("Type", g.Type);
    if (xml.EnterChild("File"))
    {
        g.File.Remap = xml.GetAttributeFloat("Remap", g.File.Remap);
        ReadColorPair(xml, g.File.ColorLow, g.File.ColorHigh);
        ReadCurveChild(xml, "Spline", g.File.Spline);
        xml.ExitChild();
    }
    if (xml.EnterChild("Linear"))
    {
        g.Linear.CenterX = xml.GetAttributeFloat("CenterX", g.Linear.CenterX);
        g.Linear.CenterY = xml.GetAttributeFloat("CenterY", g.Linear.CenterY);
        g.Linear.Distance = xml.GetAttributeFloat("Distance", g.Linear.Distance);
        g.Linear.Angle = xml.GetAttributeFloat("Angle", g.Linear.Angle);
        ReadColorPair(xml, g.Linear.ColorLow, g.Linear.ColorHigh);
        ReadCurveChild(xml, "Spline", g.Linear.Spline);
        xml.ExitChild();
    }
    if (xml.EnterChild("Radial"))
    {
        g.Radial.CenterX = xml.GetAttributeFloat("CenterX", g.Radial.CenterX);
        g.Radial.CenterY = xml.GetAttributeFloat("CenterY", g.Radial.CenterY);
        g.Radial.Distance = xml.GetAttributeFloat("Distance", g.Radial.Distance);
        ReadColorPair(xml, g.Radial.ColorLow, g.Radial.ColorHigh);
        ReadCurveChild(xml, "Spline", g.Radial.Spline);
        xml.ExitChild();
    }
    if (xml.EnterChild("Noise"))
    {
        g.Noise.CenterX = xml.GetAttributeFloat("CenterX", g.Noise.CenterX);
        g.Noise.CenterY = xml.GetAttributeFloat("CenterY", g.Noise.CenterY);
        g.Noise.Scale = xml.GetAttributeFloat("Scale", g.Noise.Scale);
        g.Noise.Seed = xml.GetAttributeInt("Seed", g.Noise.Seed);
        ReadColorPair(xml, g.Noise.ColorLow, g.Noise.ColorHigh);
        ReadCurveChild(xml, "Spline", g.Noise.Spline);
        xml.ExitChild();
    }
    xml.ExitChild();
}

// Builds the value digit by digit: "1a" gives 1, then 1 * 16 + 10 = 26. A character that is no hex
// digit counts as 0 but still takes up a place, so "#ff" gives 255. With more than eight
// characters the leading ones are shifted out; empty text gives 0.
std::uint32_t CAssets::ParseHexColor(const std::string& strText)
{
    std::uint32_t nValue = 0;
    for (const char ch : strText)
    {
        std::uint32_t nDigit = 0;
        if (ch >= '0' && ch <= '9')
            nDigit = std::uint32_t(ch - '0');
        else if (ch >= 'a' && ch <= 'f')
            nDigit = std::uint32_t(ch - 'a' + 10);
        else if (ch >= 'A' && ch <= 'F')
            nDigit = std::uint32_t(ch - 'A' + 10);
        nValue = (nValue << 4) + nDigit;
    }
    return nValue;
}

// The steps depend on their order: leftovers are removed or ids remapped first, then the index
// maps are rebuilt, then dangling cutout ids are cleared with their help. Textures and the tree
// model come last, when ids and positions are settled.
void CAssets::ApplyReadFixUps(SXmlReadState& state)
{
    if (!state.IsImport())
    {
        // Removes what the document does not name, such as a material created after the undo
        // snapshot was taken. The index moves on only when a record is kept; the loop relies on a
        // removal bringing the next record into the same place.
        for (unsigned i = 0; i < m_vMaterials.size();)
        {
            if (state.m_setMaterials.contains(m_vMaterials[i].ID))
                ++i;
            else
                RemoveMaterial(i);
        }
        for (unsigned i = 0; i < m_vMeshes.size();)
        {
            if (state.m_setMeshes.contains(m_vMeshes[i].ID))
                ++i;
            else
                RemoveMesh(i);
        }
        for (unsigned i = 0; i < m_vRoughness.size();)
        {
            if (state.m_setDisplacements.contains(m_vRoughness[i].ID))
                ++i;
            else
                RemoveRoughness(i);
        }
        for (unsigned i = 0; i < m_vMasks.size();)
        {
            if (state.m_setMasks.contains(m_vMasks[i].ID))
                ++i;
            else
                RemoveMask(i);
        }
        // Sorting waits for the removals, so that the lists hold just the records that were read.
        // Materials and meshes are left in their current order.
        PutInReadOrder(m_vRoughness, state.m_vDisplacementOrder);
        PutInReadOrder(m_vMasks, state.m_vMaskOrder);
        RebuildIndexMaps();
    }
    else
    {
        // Every reference between imported assets follows its target to the new id, the back
        // material included; a target that was not imported leaves no reference.
        const SAssetImportMaps& maps = *state.m_pMaps;
        for (SMaterial& material : m_vMaterials)
        {
            // Materials that were here before the import already use this library's ids. Remapping
            // them too would break them: with 3 mapped to 12, an old reference to mesh 3 would
            // jump to mesh 12.
            if (!state.m_setMaterials.contains(material.ID))
                continue;
            if (material.IsGroup)
            {
                for (SMaterial::SMember& member : material.Members)
                    RemapId(member.ID, maps.m_mMaterials);
                continue;
            }
            RemapId(material.CutoutMeshID, maps.m_mMeshes);
            for (std::int32_t& nId : material.SupplementalCutoutMeshIDs)
                RemapId(nId, maps.m_mMeshes);
            // 0 or less names no back material.
            if (material.BackMaterialID > 0)
                RemapId(material.BackMaterialID, maps.m_mMaterials);
        }
        for (SMesh& mesh : m_vMeshes)
        {
            if (!state.m_setMeshes.contains(mesh.ID))
                continue;
            // Both fields may name assets that were not imported, for instance with materials
            // switched off in the options; they then become -1.
            RemapId(mesh.MoreLodsMeshID, maps.m_mMeshes);
            RemapId(mesh.MaterialID, maps.m_mMaterials);
        }
    }

    // The checks below look ids up in m_mMeshIndex, so it has to match the final mesh list first.
    RebuildIndexMaps();

    bool bAnyPlain = false;
    for (SMaterial& material : m_vMaterials)
    {
        if (material.IsGroup)
            continue;
        bAnyPlain = true;
        // Applies to loads, undos and imports alike. A lost supplemental id is set to -1 instead
        // of being erased, so the other entries keep their positions. Negative values are left
        // alone.
        if (material.CutoutMeshID >= 0 && !m_mMeshIndex.contains(material.CutoutMeshID))
            material.CutoutMeshID = -1;
        for (std::int32_t& nId : material.SupplementalCutoutMeshIDs)
            if (nId >= 0 && !m_mMeshIndex.contains(nId))
                nId = -1;
    }

    // Geometry reads the height maps, so they load at once; the other textures follow when drawn.
    ZelSysApp* pApp = ZelSysApp::Get();
    // OpenGL calls need a current context, so it is set before the texture requests. With nothing
    // but groups, or no application object, this is skipped.
    if (bAnyPlain && pApp != nullptr)
        pApp->MakeOpenGLCurrent();
    for (SMaterial& material : m_vMaterials)
    {
        if (material.IsGroup)
            continue;
        // The flag has to be set before the request, so that the height map is loaded now and not
        // on first drawing.
        material.Maps[SLOT_HEIGHT].m_bLoadImmediately = true;
        RequestCombinedTexture(material, 5, SLOT_CUSTOM2, SLOT_HEIGHT);
        // These two slots have just been requested, and a reload left pending would ask for them
        // again. The other slots keep their flag and load later.
        material.Maps[SLOT_CUSTOM2].m_bReload = false;
        material.Maps[SLOT_HEIGHT].m_bReload = false;
        material.m_bRefreshHeightMap = true;
    }

    // Leaves room for at least 32 more materials before the vector has to move its records, which
    // would invalidate references and pointers to them.
    m_vMaterials.reserve(m_vMaterials.size() + 32);
    m_bContentLoaded = true;
    // The model is optional. It is told last, so that it sees the final lists and indexes.
    if (m_pTreeModel)
    {
        m_pTreeModel->OnMaterialListChanged(true, true, true);
        m_pTreeModel->OnMaterialAssetsChanged(true, true, true);
        m_pTreeModel->OnDisplacementAssetsChanged(true, true);
        m_pTreeModel->OnMaskAssetsChanged(true, true);
    }
}
