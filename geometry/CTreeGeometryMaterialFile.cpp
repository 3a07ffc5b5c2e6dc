#include "geometry/CTreeGeometry.h"

#include "framework/CXmlStreamWriter.h"
#include "framework/ZelFileReplace.h"
#include "framework/ZelSysApp.h"
#include "geometry/textures/CMapSourcePreload.h"
#include "geometry/textures/SFloatImage.h"
#include "model/CTreeModel.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <new>
#include <set>
#include <utility>
#include <vector>

namespace
{
const char* const c_apMaterialFileChannelNames[CAssets::c_nTextureSlots] = {
    "Color", "Opacity", "Normal", "Gloss", "Specular", "Metallic", "SubsurfaceColor", "SubsurfaceAmount", "AO",
    "Height", "Custom", "Custom2"};

std::string MaterialFileBaseName(const std::string& strPath)
{
    const std::size_t uSlash = strPath.find_last_of("/\\");
    return uSlash == std::string::npos ? strPath : strPath.substr(uSlash + 1);
}

std::string MaterialFileWithoutExtension(const std::string& strName)
{
    const std::size_t uDot = strName.rfind('.');
    return uDot == std::string::npos ? strName : strName.substr(0, uDot);
}

// Export names end in "_Mat"; the maps are named after what precedes it.
std::string MaterialFileStem(const std::string& strName)
{
    return strName.size() >= 4 ? strName.substr(0, strName.size() - 4) : strName;
}

// A map read from its file without a recolouring curve: SameAdjustments compares such slots
// exactly, so an equal one gives the same bytes.
bool IsPlainFileMap(const CAssets::STextureSlot& slot)
{
    return slot.TexEnabled && slot.Generate->Type == 0 && slot.Generate->File.Remap == 0.0f && !slot.TexFilename.empty();
}

bool SlotHasMaterialFileTexture(const CAssets::STextureSlot& slot)
{
    return slot.TexEnabled && (!slot.TexFilename.empty() || slot.Generate->Type != 0);
}

void AddMaterialFileCopy(std::map<int, CAssets::SMaterial>& mapMaterials, const CAssets::SMaterial& source)
{
    const int nId = source.ID;
    CAssets::SMaterial& copy = mapMaterials[nId];
    copy = source;
    CAssets::SMaterial::CopyTextureHandles(copy, source);
    if (copy.VariationAmount <= 0.0f)
        return;
    for (int j = 0; j < 3; ++j)
    {
        const int nVariation = nId + 1000 * (j + 1);
        CAssets::SMaterial& variation = mapMaterials[nVariation];
        variation = copy;
        CAssets::SMaterial::CopyTextureHandles(variation, copy);
        variation.Name += "_v" + std::to_string(j + 2);
        variation.ID = nVariation;
        for (int k = 0; k < 3; ++k)
            if (k != j)
                for (int ch = 0; ch < 3; ++ch)
                    variation.Variations[std::size_t(k) * 3 + ch] = -1.0f;
    }
    copy.Variations.fill(-1.0f);
}

// A variation copy differs from its base only in colour: its other slots name the base's maps.
bool NamesBaseMap(const SExportOptions& options, const CAssets::SMaterial& material, int nSlot)
{
    return options.m_bIncludeVariations && material.VariationAmount != 0.0f && nSlot != 0 && nSlot != 6
        && (material.Variations[0] >= 0.0f || material.Variations[3] >= 0.0f || material.Variations[6] >= 0.0f);
}

// Colour maps are stored in sRGB.
bool IsSrgbMapSlot(int nSlot)
{
    return nSlot == 0 || nSlot == 4 || nSlot == 6 || nSlot == 10;
}

// Where a plain (unbaked) material's map is written: named after the material, "_<slot>" after
// every slot but the colour.
std::string PlainMapPath(const std::string& strFolder, const CAssets::SMaterial& material, int nSlot,
                         const std::string& strExtension)
{
    const std::string strSlotSuffix = nSlot > 0 ? "_" + std::to_string(nSlot) : std::string();
    return strFolder + "/" + MaterialFileStem(material.Name) + strSlotSuffix + strExtension;
}

void ReportMaterialFileProgress(float fFraction)
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->ReportExportProgress(QStringLiteral("Exporting materials"), fFraction);
}
} // namespace

bool CTreeGeometry::ExportMaterialMap(CAssets::SMaterial& material, int nSlot, const std::string& strFolder,
                                      STextureExportRecord& record)
{
    if (nSlot < 0 || nSlot >= CAssets::c_nTextureSlots)
        return false;
    CAssets::STextureSlot& slot = material.Maps[nSlot];
    const bool bBaked = IsBakedMaterial(material.ID);
    const std::string strSlotSuffix = nSlot > 0 ? "_" + std::to_string(nSlot) : std::string();
    if (!bBaked && NamesBaseMap(m_sOptions, material, nSlot))
    {
        // A variation copy differs from its base only in colour: the other maps are the base's.
        std::string strStem = MaterialFileStem(material.Name);
        const std::size_t uUnderscore = strStem.rfind('_');
        if (uUnderscore != std::string::npos)
            strStem.resize(uUnderscore);
        slot.TexFilename = MaterialFileBaseName(strFolder + "/" + strStem + strSlotSuffix);
        return true;
    }
    const bool bSkip = m_sOptions.m_bTextureSkipWriting;
    std::string strPath;
    std::string strName;
    if (bBaked)
        strPath = strFolder + "/" + MaterialFileWithoutExtension(MaterialFileBaseName(slot.TexFilename))
                + m_sOptions.GetTextureExtension();
    else
    {
        strPath = PlainMapPath(strFolder, material, nSlot, m_sOptions.GetTextureExtension());
        strName = MaterialFileBaseName(PlainMapPath(strFolder, material, nSlot, std::string()));
    }
    if (bSkip)
    {
        if (!bBaked)
            slot.TexFilename = strName;
        return true;
    }
    const auto itPrepared = bBaked ? m_mapPreparedMaps.end() : m_mapPreparedMaps.find({&material, nSlot});
    const bool bCopiedAhead =
        itPrepared != m_mapPreparedMaps.end() && itPrepared->second.m_bCopy && itPrepared->second.m_bLoaded;
    // Materials that share a map with the same adjustments would write the same file again: the
    // first file is copied instead of loading, adjusting and encoding the image once more.
    const SWrittenMap* pEarlier = bBaked || bCopiedAhead ? nullptr : FindWrittenMap(m_aWrittenMaps, material, nSlot);
    if (pEarlier != nullptr && CopyWrittenMap(*pEarlier, strPath, record))
    {
        slot.TexFilename = strName;
        return true;
    }
    // A map that could not be read ahead is tried again here, where its warning comes in order.
    if (itPrepared != m_mapPreparedMaps.end() && itPrepared->second.m_bLoaded)
    {
        const SPreparedMap prepared = std::move(itPrepared->second);
        // Taken once: a material met again under another name is written as the pass alone would.
        m_mapPreparedMaps.erase(itPrepared);
        if (!prepared.m_bWritten)
            return false;
        record.m_strFile = prepared.m_record.m_strFile;
        record.m_strFormat = prepared.m_record.m_strFormat;
        record.m_nWidth = prepared.m_record.m_nWidth;
        record.m_nHeight = prepared.m_record.m_nHeight;
        // A copy made ahead is not remembered, as one made here is not.
        if (prepared.m_bCopy)
        {
            slot.TexFilename = strName;
            return true;
        }
    }
    else
    {
        bool bRead = false;
        const bool bWritten = WriteAdjustedChannel(material, nSlot, strPath, IsSrgbMapSlot(nSlot), record, bRead);
        if (!bRead)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>The %s map of material '%s' could not be read ('%s').\n",
                                    c_apMaterialFileChannelNames[nSlot], material.Name.c_str(), slot.TexFilename.c_str());
            return false;
        }
        if (!bWritten)
            return false;
    }
    if (!bBaked)
        RememberWrittenMap(material, nSlot, record);
    // Repointed only once the file exists, so the side file never names a map that is not there.
    if (!bBaked)
        slot.TexFilename = strName;
    return true;
}

const CTreeGeometry::SWrittenMap* CTreeGeometry::FindWrittenMap(const std::vector<SWrittenMap>& aMaps,
                                                                 const CAssets::SMaterial& material, int nSlot) const
{
    const CAssets::STextureSlot& slot = material.Maps[nSlot];
    if (!IsPlainFileMap(slot))
        return nullptr;
    for (const SWrittenMap& written : aMaps)
        if (written.m_nSlot == nSlot && written.m_slot.SameAdjustments(slot, nSlot)
            && written.m_fVariationAmount == material.VariationAmount && written.m_afVariations == material.Variations
            && written.m_bBillboardOrAtlas == IsBillboardOrAtlasMaterial(material)
            && written.m_bPackingInSrgb == m_bPackingInSrgb)
            return &written;
    return nullptr;
}

void CTreeGeometry::RememberWrittenMap(const CAssets::SMaterial& material, int nSlot, const STextureExportRecord& record)
{
    const CAssets::STextureSlot& slot = material.Maps[nSlot];
    if (!IsPlainFileMap(slot) || record.m_strFile.empty())
        return;
    m_aWrittenMaps.push_back({nSlot, slot, material.VariationAmount, material.Variations,
                              IsBillboardOrAtlasMaterial(material), m_bPackingInSrgb, record});
}

bool CTreeGeometry::CopyWrittenMap(const SWrittenMap& written, const std::string& strPath, STextureExportRecord& record)
{
    const QByteArray bytes = ReadWrittenMap(written);
    return !bytes.isEmpty() && WriteMapCopy(written, bytes, strPath, record);
}

QByteArray CTreeGeometry::ReadWrittenMap(const SWrittenMap& written)
{
    QFile source(QString::fromStdString(written.m_record.m_strFile));
    if (!source.open(QIODevice::ReadOnly))
        return QByteArray();
    return source.readAll();
}

bool CTreeGeometry::WriteMapCopy(const SWrittenMap& written, const QByteArray& bytes, const std::string& strPath,
                                 STextureExportRecord& record)
{
    // The writer may have changed the extension; the copy takes the same one.
    const std::size_t uDot = strPath.rfind('.');
    const std::size_t uWrittenDot = written.m_record.m_strFile.rfind('.');
    std::string strFile = strPath;
    if (uDot != std::string::npos && uWrittenDot != std::string::npos)
        strFile = strPath.substr(0, uDot) + written.m_record.m_strFile.substr(uWrittenDot);
    if (!ZelWriteFileReplacing(strFile, bytes.toStdString()))
        return false;
    record.m_strFile = strFile;
    record.m_strFormat = written.m_record.m_strFormat;
    record.m_nWidth = written.m_record.m_nWidth;
    record.m_nHeight = written.m_record.m_nHeight;
    return true;
}

void CTreeGeometry::PrepareMaterialMaps(const std::string& strFolder)
{
    m_mapPreparedMaps.clear();
    if (m_sOptions.m_bTextureSkipWriting)
        return;
    struct SJob
    {
        const CAssets::SMaterial* m_pMaterial = nullptr;
        int m_nSlot = 0;
        std::string m_strPath;
        SPreparedMap m_result;
    };
    std::vector<SJob> aJobs;
    // The maps ExportMaterials will have written when it comes to each slot, so that a slot it
    // will copy is not written here; with each, the job that writes it, or -1.
    std::vector<SWrittenMap> aPlanned;
    std::vector<int> anPlannedJobs;
    // Slots that copy a map a job writes, with that job.
    std::vector<std::pair<SJob, int>> aCopies;
    std::set<const CAssets::SMaterial*> setSeen;
    const std::string strExtension = m_sOptions.GetTextureExtension();
    // As ExportMaterials visits them, with the slots it writes from files of their own.
    for (const auto& [strName, pMaterial] : m_mapMaterialsByName)
    {
        if (pMaterial == nullptr || !setSeen.insert(pMaterial).second || IsBakedMaterial(pMaterial->ID))
            continue;
        const CAssets::SMaterial& material = *pMaterial;
        for (int nSlot = 0; nSlot < CAssets::c_nTextureSlots; ++nSlot)
        {
            const CAssets::STextureSlot& slot = material.Maps[nSlot];
            if (!SlotHasMaterialFileTexture(slot) || ((nSlot == 6 || nSlot == 7) && material.Maps[7].ColorX < 0.00001f)
                || NamesBaseMap(m_sOptions, material, nSlot))
                continue;
            if (const SWrittenMap* pEarlier = FindWrittenMap(aPlanned, material, nSlot))
            {
                const int nSource = anPlannedJobs[std::size_t(pEarlier - aPlanned.data())];
                if (nSource >= 0)
                    aCopies.push_back({{&material, nSlot, PlainMapPath(strFolder, material, nSlot, strExtension), {}}, nSource});
                continue;
            }
            // Generated maps and large files are left to the pass itself, one at a time.
            const bool bJob = slot.Generate->Type == 0 && CMapSourcePreload::IsSmallMapFile(slot.TexFilename);
            if (IsPlainFileMap(slot))
            {
                aPlanned.push_back({nSlot, slot, material.VariationAmount, material.Variations,
                                    IsBillboardOrAtlasMaterial(material), m_bPackingInSrgb, {}});
                anPlannedJobs.push_back(bJob ? int(aJobs.size()) : -1);
            }
            if (bJob)
                aJobs.push_back({&material, nSlot, PlainMapPath(strFolder, material, nSlot, strExtension), {}});
        }
    }
    const int nJobs = int(aJobs.size());
    // Each map reads only its own slot and writes only its own file.
#pragma omp parallel for schedule(dynamic, 1) if (nJobs > 1)
    for (int j = 0; j < nJobs; ++j)
    {
        SJob& job = aJobs[std::size_t(j)];
        try
        {
            job.m_result.m_bWritten = WriteAdjustedChannel(*job.m_pMaterial, job.m_nSlot, job.m_strPath,
                                                           IsSrgbMapSlot(job.m_nSlot), job.m_result.m_record,
                                                           job.m_result.m_bLoaded);
        }
        catch (const std::bad_alloc&)
        {
            // Left to the serial pass, which reports it.
            job.m_result = SPreparedMap();
        }
    }
    // Each copy writes only its own file, with its own sync, from a file written above.
    const int nCopies = int(aCopies.size());
#pragma omp parallel for schedule(dynamic, 1) if (nCopies > 1)
    for (int c = 0; c < nCopies; ++c)
    {
        auto& [copy, nSource] = aCopies[std::size_t(c)];
        const SPreparedMap& source = aJobs[std::size_t(nSource)].m_result;
        copy.m_result.m_bCopy = true;
        if (!source.m_bLoaded || !source.m_bWritten || source.m_record.m_strFile.empty())
            continue;
        try
        {
            SWrittenMap written;
            written.m_record = source.m_record;
            const QByteArray bytes = ReadWrittenMap(written);
            copy.m_result.m_bLoaded = !bytes.isEmpty();
            if (copy.m_result.m_bLoaded)
                copy.m_result.m_bWritten = WriteMapCopy(written, bytes, copy.m_strPath, copy.m_result.m_record);
        }
        catch (const std::bad_alloc&)
        {
            // Left to the serial pass.
            copy.m_result = SPreparedMap();
            copy.m_result.m_bCopy = true;
        }
    }
    for (SJob& job : aJobs)
        m_mapPreparedMaps[{job.m_pMaterial, job.m_nSlot}] = std::move(job.m_result);
    for (auto& [copy, nSource] : aCopies)
        m_mapPreparedMaps[{copy.m_pMaterial, copy.m_nSlot}] = std::move(copy.m_result);
}

bool CTreeGeometry::ExportMaterials(const std::string& strXmlPath, const std::string& strExportPath,
                                    CXmlStreamWriter* pGivenWriter, bool bRebuild, bool bReportProgress)
{
    if (bRebuild)
    {
        m_mapMaterialsByName.clear();
        m_mapMaterials.clear();
        CAssets* pAssets = m_pTreeModel != nullptr ? m_pTreeModel->GetAssets() : nullptr;
        if (pAssets != nullptr)
        {
            for (const CAssets::SMaterial& material : pAssets->GetMaterials())
                if (!material.IsGroup)
                    AddMaterialFileCopy(m_mapMaterials, material);
            if (!pAssets->GetDefaultMaterial().IsGroup)
                AddMaterialFileCopy(m_mapMaterials, pAssets->GetDefaultMaterial());
        }
        MakeMaterialNamesSafe();
    }

    bool bResult = true;
    std::unique_ptr<CXmlStreamWriter> pOwnWriter;
    CXmlStreamWriter* pWriter = pGivenWriter;
    if (pWriter == nullptr)
    {
        pOwnWriter = std::make_unique<CXmlStreamWriter>();
        pWriter = pOwnWriter.get();
        bResult = pWriter->Open(strXmlPath.c_str(), "Generated using Arborvane tools", false);
        if (!bResult)
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Could not write the material file '%s'.\n",
                                    strXmlPath.c_str());
    }
    CXmlStreamWriter& writer = *pWriter;
    writer.BeginElement("Materials");
    writer.WriteAttributeInt("Count", int(m_mapMaterials.size()));
    if (pOwnWriter != nullptr)
        writer.WriteAttribute("Mesh", MaterialFileBaseName(strExportPath));
    writer.WriteAttributeInt("FlipOpacity", m_sOptions.m_bFlipOpacity ? 1 : 0);

    const std::string strFolder = ExportFolderOf(strExportPath);
    const std::string strExtension = m_sOptions.GetTextureExtension();
    m_aWrittenMaps.clear();
    PrepareMaterialMaps(strFolder);
    const bool bFlipBackside = m_pTreeModel != nullptr && m_pTreeModel->GetFlipBacksideNormals();
    std::set<std::string> setHandled;
    const std::size_t uCount = m_mapMaterialsByName.size();
    std::size_t uIndex = 0;
    for (auto& [strName, pMaterial] : m_mapMaterialsByName)
    {
        if (bReportProgress)
            ReportMaterialFileProgress(uCount > 0 ? float(uIndex) / float(uCount) : 0.0f);
        ++uIndex;
        CAssets::SMaterial& material = *pMaterial;
        writer.BeginElement("Material");
        writer.WriteAttributeInt("ID", material.ID > 0 ? material.ID : 0);
        writer.WriteAttribute("Name", material.Name);
        writer.WriteAttributeInt("TwoSided", material.TwoSided ? 1 : 0);
        writer.WriteAttribute("UserData", material.UserData);
        writer.WriteAttributeInt("VertexOpacity", m_sOptions.m_eIncludeVertexBlends != 0 ? 1 : 0);
        writer.WriteAttributeInt("FlipNormalsOnBackside", bFlipBackside ? 1 : 0);
        const bool bBaked = IsBakedMaterial(material.ID);
        for (int nSlot = 0; nSlot < CAssets::c_nTextureSlots; ++nSlot)
        {
            CAssets::STextureSlot& slot = material.Maps[nSlot];
            STextureExportRecord record;
            record.m_nMaterialId = material.ID;
            if (bBaked)
            {
                // A baked slot without a file holds one colour; there is nothing to write.
                if (!slot.TexFilename.empty() && setHandled.insert(slot.TexFilename).second)
                {
                    const std::string strTemplate = slot.TexFilename;
                    const std::size_t uUdim = strTemplate.find("<UDIM>");
                    bool bWritten = true;
                    if (uUdim != std::string::npos)
                    {
                        bWritten = m_nMaxUdimTiles > 0;
                        for (int j = 0; j < m_nMaxUdimTiles && bWritten; ++j)
                        {
                            slot.TexFilename = strTemplate;
                            slot.TexFilename.replace(uUdim, 6, std::to_string(1001 + j));
                            STextureExportRecord tile;
                            tile.m_nMaterialId = material.ID;
                            bWritten = ExportMaterialMap(material, nSlot, strFolder, tile);
                            if (bWritten && !tile.m_strFile.empty())
                                m_aWrittenTextures.push_back(tile);
                        }
                        slot.TexFilename = strTemplate;
                    }
                    else
                    {
                        bWritten = ExportMaterialMap(material, nSlot, strFolder, record);
                    }
                    if (!bWritten && !m_sOptions.m_bTextureSkipWriting)
                        slot.TexFilename.clear();
                }
            }
            else
            {
                const bool bTexture = SlotHasMaterialFileTexture(slot);
                if ((nSlot == 6 || nSlot == 7) && material.Maps[7].ColorX < 0.00001f)
                    continue;
                if ((nSlot == 1 || nSlot == 2) && !bTexture)
                    continue;
                if (nSlot == 5 && !bTexture && slot.ColorX < 0.00001f)
                    continue;
                if (nSlot == 8 && !bTexture && slot.ColorX > 0.999f)
                    continue;
                if (bTexture && !ExportMaterialMap(material, nSlot, strFolder, record)
                    && !m_sOptions.m_bTextureSkipWriting)
                    slot.TexFilename.clear();
            }

            writer.BeginElement("Map");
            writer.WriteAttribute("Name", c_apMaterialFileChannelNames[nSlot]);
            if (slot.TexEnabled && !slot.TexFilename.empty())
            {
                slot.ColorX = slot.ColorY = slot.ColorZ = 1.0f;
                slot.TexFilename = MaterialFileWithoutExtension(MaterialFileBaseName(slot.TexFilename)) + strExtension;
                writer.WriteAttribute("File", slot.TexFilename);
                writer.WriteAttribute("Source", slot.m_strSourceFilename);
            }
            else
            {
                slot.TexEnabled = false;
                slot.TexFilename.clear();
                if (slot.TexSource == 0)
                {
                    writer.WriteAttributeFloat("ColorR", slot.ColorX);
                    writer.WriteAttributeFloat("ColorG", slot.ColorY);
                    writer.WriteAttributeFloat("ColorB", slot.ColorZ);
                }
                else
                {
                    writer.WriteAttributeFloat("Value", slot.ColorX);
                }
            }
            writer.EndElement();
            if (!record.m_strFile.empty())
                m_aWrittenTextures.push_back(record);
        }
        writer.EndElement();
    }
    m_mapPreparedMaps.clear();
    if (bReportProgress)
        ReportMaterialFileProgress(1.0f);
    writer.EndElement();
    if (pOwnWriter != nullptr && pOwnWriter->IsOpen())
        bResult = pOwnWriter->Close() && bResult;
    return bResult;
}
