#include "export/CAtlasMakerExport.h"

#include "assets/SMeshLod.h"
#include "assets/UvAreaFile.h"
#include "export/CAtlasItemEditor.h"
#include "geometry/CTreeGeometry.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>

namespace
{
std::string AtlasBlanksAsUnderscores(std::string strText)
{
    for (char& c : strText)
        if (c == ' ')
            c = '_';
    return strText;
}

std::size_t AtlasLastSeparator(const std::string& strPath)
{
    return strPath.find_last_of("/\\");
}

void AppendObjLine(QByteArray& text, const char* pFormat, double a, double b, double c)
{
    char acLine[160];
    std::snprintf(acLine, sizeof(acLine), pFormat, a, b, c);
    text.append(acLine);
}
} // namespace

CAtlasMakerExport::SNames CAtlasMakerExport::MakeNames(const std::string& strPath)
{
    SNames names;
    const std::size_t uSeparator = AtlasLastSeparator(strPath);
    const std::size_t uDot = strPath.find_last_of('.');
    names.m_strStem = uDot != std::string::npos && (uSeparator == std::string::npos || uDot > uSeparator)
                          ? strPath.substr(0, uDot)
                          : strPath;
    names.m_strFolder = uSeparator == std::string::npos ? std::string() : strPath.substr(0, uSeparator + 1);
    const std::size_t uStemSeparator = AtlasLastSeparator(names.m_strStem);
    const std::string strFile =
        uStemSeparator == std::string::npos ? names.m_strStem : names.m_strStem.substr(uStemSeparator + 1);
    names.m_strAtlasName = CTreeGeometry::MakeSafeFileStem(AtlasBlanksAsUnderscores(strFile));
    names.m_strUvAreasFile = names.m_strStem + "_UvAreas.xml";
    names.m_strModelFile = names.m_strStem + ".avp";
    return names;
}

std::string CAtlasMakerExport::CutoutBase(const std::string& strFolder, const std::string& strMaterial)
{
    return strFolder + CTreeGeometry::MakeSafeFileStem(AtlasBlanksAsUnderscores(strMaterial)) + "_Cutout";
}

std::string CAtlasMakerExport::CutoutObjPath(const std::string& strName, int nLevel)
{
    return strName + (nLevel > 0 ? "_lod" + std::to_string(nLevel + 1) : std::string()) + ".obj";
}

const SUnwrapChart* CAtlasMakerExport::FindItem(const CTreeGeometry& geometry, int nMaterialId)
{
    for (const auto& [key, item] : geometry.m_mapBakedMaterials)
        if (key.m_nMaterialId == nMaterialId)
            return &item;
    return nullptr;
}

CAssets::SUvArea CAtlasMakerExport::MakeUvArea(const std::string& strName, const SUnwrapChart& item)
{
    const float x0 = item.m_vAtlasOffset[0];
    const float y0 = item.m_vAtlasOffset[1];
    const float x1 = x0 + item.m_vAtlasExtent[0];
    const float y1 = y0 + item.m_vAtlasExtent[1];
    CAssets::SUvArea area;
    area.Name = strName;
    area.Corner0X = x0;
    area.Corner0Y = y0;
    area.Corner1X = x1;
    area.Corner1Y = y0;
    area.Corner2X = x1;
    area.Corner2Y = y1;
    area.Corner3X = x0;
    area.Corner3Y = y1;
    return area;
}

bool CAtlasMakerExport::WriteCutoutObj(const std::string& strPath, const CAssets::SMeshLod& lod, float fScale,
                                       const SUnwrapChart& item)
{
    QByteArray text;
    for (const SMeshLodVertex& v : lod.Vertices)
    {
        AppendObjLine(text, "v %g %g %g\n", v.Position.x * fScale, v.Position.y * fScale, v.Position.z * fScale);
        AppendObjLine(text, "vn %g %g %g\n", v.Normal.x, v.Normal.y, v.Normal.z);
        float u = 0.0f;
        float w = 0.0f;
        CAtlasItemEditor::TransformToAtlas(item, v.TexCoord[0], v.TexCoord[1], u, w);
        char acLine[96];
        std::snprintf(acLine, sizeof(acLine), "vt %g %g\n", double(u), double(w));
        text.append(acLine);
    }
    for (std::size_t i = 0; i + 2 < lod.Indices.size(); i += 3)
    {
        const int a = lod.Indices[i] + 1;
        const int b = lod.Indices[i + 1] + 1;
        const int c = lod.Indices[i + 2] + 1;
        char acLine[128];
        std::snprintf(acLine, sizeof(acLine), "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, c, c, c);
        text.append(acLine);
    }
    QFile file(QString::fromStdString(strPath));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool bWritten = file.write(text) == text.size();
    file.close();
    return bWritten && file.error() == QFile::NoError;
}

int CAtlasMakerExport::ExportCutoutMesh(const CAssets& source, int nSourceId, const SUnwrapChart& item,
                                        const std::string& strName, CAssets& target, bool bSeparate,
                                        const WritePath& fnWritePath, std::vector<std::string>& aFailed)
{
    if (nSourceId == -1)
        return 0;
    const int nSourceIndex = source.FindMeshIndex(nSourceId);
    if (nSourceIndex < 0)
        return 0;
    const CAssets::SMesh& mesh = source.GetMeshes()[std::size_t(nSourceIndex)];
    const std::size_t uSeparator = AtlasLastSeparator(strName);
    const std::string strMeshName = uSeparator == std::string::npos ? strName : strName.substr(uSeparator + 1);
    const unsigned uIndex = target.AddMesh(strMeshName, -1);
    CAssets::SMesh& copy = target.GetMeshes()[uIndex];
    copy.Embedded = true;
    copy.Unitized = mesh.Unitized;
    copy.m_vLods = mesh.m_vLods;
    copy.MaterialID = target.GetMaterials().empty() ? -1 : target.GetMaterials().front().ID;
    for (std::size_t i = 0; i < mesh.m_vLods.size() && i < copy.m_vLods.size(); ++i)
    {
        const CAssets::SMeshLod& lod = mesh.m_vLods[i];
        if (lod.Indices.empty())
            continue;
        if (bSeparate)
        {
            const float fScale = mesh.Unitized && i > 0 ? lod.OrigScale : mesh.m_vLods.front().OrigScale;
            const std::string strPath = CutoutObjPath(strName, int(i));
            if (!WriteCutoutObj(fnWritePath(strPath), lod, fScale, item))
                aFailed.push_back(strPath);
            continue;
        }
        CAssets::SMeshLod& moved = copy.m_vLods[i];
        for (SMeshLodVertex& v : moved.Vertices)
            CAtlasItemEditor::TransformToAtlas(item, v.TexCoord[0], v.TexCoord[1], v.TexCoord[0], v.TexCoord[1]);
        for (std::size_t k = 0; k + 1 < moved.Straighten.size(); k += 2)
            CAtlasItemEditor::TransformToAtlas(item, moved.Straighten[k], moved.Straighten[k + 1], moved.Straighten[k],
                                               moved.Straighten[k + 1]);
    }
    return copy.ID;
}

void CAtlasMakerExport::ExportRows(const std::vector<SRow>& aRows, const CTreeGeometry& geometry, const CAssets& source,
                                   CAssets& target, bool bSeparate, const SNames& names, const WritePath& fnWritePath,
                                   std::vector<std::string>& aFailed)
{
    if (target.GetMaterials().empty())
        return;
    const auto atlas = [&target]() -> CAssets::SMaterial& { return target.GetMaterials().front(); };
    std::vector<CAssets::SUvArea> aFileAreas;
    bool bAnyFileArea = false;
    for (const SRow& row : aRows)
    {
        const SUnwrapChart* pItem = row.m_pMaterial != nullptr ? FindItem(geometry, row.m_pMaterial->ID) : nullptr;
        if (pItem == nullptr || !row.m_bMakeUvArea)
            continue;
        const CAssets::SUvArea area = MakeUvArea(row.m_pMaterial->Name, *pItem);
        if (bSeparate)
        {
            aFileAreas.push_back(area);
            bAnyFileArea = true;
        }
        else
            atlas().UVAreas.push_back(area);
    }
    if (bAnyFileArea && !UvAreaFile::Write(fnWritePath(names.m_strUvAreasFile), aFileAreas))
        aFailed.push_back(names.m_strUvAreasFile);

    // Every row's cutouts are kept: the first main cutout is the atlas material's, later ones join
    // its supplementary cutouts.
    atlas().CutoutMeshID = -1;
    atlas().SupplementalCutoutMeshIDs.clear();
    for (const SRow& row : aRows)
    {
        const SUnwrapChart* pItem = row.m_pMaterial != nullptr ? FindItem(geometry, row.m_pMaterial->ID) : nullptr;
        if (pItem == nullptr || !row.m_bUpdateCutouts)
            continue;
        const std::string strBase = CutoutBase(names.m_strFolder, row.m_pMaterial->Name);
        const int nMain = ExportCutoutMesh(source, row.m_pMaterial->CutoutMeshID, *pItem, strBase + "1", target,
                                           bSeparate, fnWritePath, aFailed);
        if (nMain != 0)
        {
            if (atlas().CutoutMeshID <= 0)
                atlas().CutoutMeshID = nMain;
            else
                atlas().SupplementalCutoutMeshIDs.push_back(nMain);
        }
        const std::vector<std::int32_t> anSupplemental = row.m_pMaterial->SupplementalCutoutMeshIDs;
        for (std::size_t k = 0; k < anSupplemental.size(); ++k)
        {
            const int nId = ExportCutoutMesh(source, anSupplemental[k], *pItem, strBase + std::to_string(k + 2), target,
                                             bSeparate, fnWritePath, aFailed);
            if (nId != 0)
                atlas().SupplementalCutoutMeshIDs.push_back(nId);
        }
    }
}
