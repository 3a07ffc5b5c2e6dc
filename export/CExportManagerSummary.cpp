/*
 * Reports on finished exports in two ways: a nested text for the user and one usage event per
 * tree. BuildSummaryText writes each tree as a block with its geometry, its written textures
 * grouped by material, and its bone and collision totals; ShowSummary passes that text to the
 * interface. CountPolygonsByKind sorts LOD 0 polygons into kinds, and SendUsageEvents reads such
 * counts from m_mapPolygonCounts by geometry pointer. EPolygonKind ties the two together, as its
 * values are the indices into the counts.
 */
#include "export/CExportManager.h"

#include "export/IExportUserInterface.h"
#include "framework/CAnalytics.h"
#include "framework/ZelStringUtils.h"
#include "mesh/SSkinMesh.h"
#include "nodes/SExportOptions.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

namespace
{
// The values index PolygonCounts, so a new kind needs a place in that array. KindNone marks
// batches that are not counted and must never be used as an index.
enum EPolygonKind
{
    KindBranches,
    KindFronds,
    KindLeaves,
    KindZones,
    KindNone,
};

// Folds the batch types into the reported kinds: subdivided branches and caps count as branches,
// camera-facing leaves as leaves, and meshes as zones. Any other type is left out of the counts.
EPolygonKind PolygonKindOf(int eGeometryType)
{
    switch (eGeometryType)
    {
    case SGeometryBatch::Branches:
    case SGeometryBatch::SubDivBranches:
    case SGeometryBatch::Caps: return KindBranches;
    case SGeometryBatch::Fronds: return KindFronds;
    case SGeometryBatch::Leaves:
    case SGeometryBatch::CameraFacingLeaves: return KindLeaves;
    case SGeometryBatch::Meshes: return KindZones;
    default: return KindNone;
    }
}
} // namespace

// nDepth is the indent of the next line. An opening brace is written before the depth rises and a
// closing one after it falls, so both stand at the same indent: a tree's braces at 0, those of its
// Geometry block at 1, the contents of that block at 2. Every block must restore the depth, or the
// following trees drift to the right.
QString CExportManager::BuildSummaryText(const std::vector<CTreeGeometry*>& apGeometries,
                                         const std::vector<QString>& astrNames, const QString& strFolder,
                                         const QString& strSuffix)
{
    std::string strText;
    int nDepth = 0;
    // With lists of different lengths, only trees that have both a geometry and a name are listed.
    const std::size_t nTrees = std::min(apGeometries.size(), astrNames.size());
    for (std::size_t i = 0; i < nTrees; ++i)
    {
        const CTreeGeometry& geometry = *apGeometries[i];
        AppendSummaryLine(strText, (strFolder + QStringLiteral("/") + astrNames[i] + strSuffix).toStdString(), nDepth);
        AppendSummaryLine(strText, "{", nDepth++);

        AppendSummaryLine(strText, "Geometry", nDepth);
        AppendSummaryLine(strText, "{", nDepth++);
        // The exporters write the root itself: the whole object named after the file, with its
        // levels or groups below it.
        geometry.m_sRoot.WriteSummary(strText, nDepth);
        AppendSummaryLine(strText, "}\n", --nDepth);

        AppendSummaryLine(strText, "Materials", nDepth);
        AppendSummaryLine(strText, "{", nDepth++);
        // A copy: the summary neither reorders the export's records nor adds to its materials.
        std::vector<STextureExportRecord> aRecords = geometry.m_aWrittenTextures;
        // Brings the records of one material together, smallest image first; images of equal area
        // keep their written order. Material 2 at 512x512, material 1 at 1024x1024 and material 1
        // at 256x256 come out as 1 at 256, 1 at 1024, 2 at 512.
        std::stable_sort(aRecords.begin(), aRecords.end(), [](const STextureExportRecord& a, const STextureExportRecord& b) {
            if (a.m_nMaterialId != b.m_nMaterialId)
                return a.m_nMaterialId < b.m_nMaterialId;
            // Widened before multiplying, as 65536x65536 does not fit in 32 bits.
            return std::int64_t(a.m_nWidth) * a.m_nHeight < std::int64_t(b.m_nWidth) * b.m_nHeight;
        });
        bool bGroupOpen = false;
        for (std::size_t r = 0; r < aRecords.size(); ++r)
        {
            const STextureExportRecord& record = aRecords[r];
            // A change of id starts a new group, which works only because the records are sorted
            // by id.
            if (r == 0 || record.m_nMaterialId != aRecords[r - 1].m_nMaterialId)
            {
                if (bGroupOpen)
                    AppendSummaryLine(strText, "}\n", --nDepth);
                // An id without a material still gets its group, with an empty name.
                const auto itMaterial = geometry.m_mapMaterials.find(record.m_nMaterialId);
                const std::string strName = itMaterial != geometry.m_mapMaterials.end() ? itMaterial->second.Name : std::string();
                AppendSummaryLine(strText, FormatString("ID %d - %s", record.m_nMaterialId, strName.c_str()), nDepth);
                AppendSummaryLine(strText, "{", nDepth++);
                bGroupOpen = true;
            }
            // Qt gives an empty canonical path for a file that does not exist, so the files must
            // be at their recorded paths by now. Size and format follow one level deeper.
            AppendSummaryLine(strText, QFileInfo(QString::fromStdString(record.m_strFile)).canonicalFilePath().toStdString(),
                              nDepth++);
            AppendSummaryLine(strText, FormatString("%dx%d", record.m_nWidth, record.m_nHeight), nDepth);
            AppendSummaryLine(strText, record.m_strFormat, nDepth--);
        }
        // The loop closes a group only when the next one starts, so the last is closed here;
        // without records none is open.
        if (bGroupOpen)
            AppendSummaryLine(strText, "}\n", --nDepth);
        AppendSummaryLine(strText, "}\n", --nDepth);

        AppendSummaryLine(strText, "Other", nDepth);
        AppendSummaryLine(strText, "{", nDepth++);
        AppendSummaryLine(strText, "Bones: " + FormatWithCommas(std::int64_t(geometry.m_mapBones.size())), nDepth);
        AppendSummaryLine(strText,
                          "Collision objects: " + FormatWithCommas(std::int64_t(geometry.m_aCollisionObjects.size())),
                          nDepth);
        AppendSummaryLine(strText, "}\n", --nDepth);
        AppendSummaryLine(strText, "}\n", --nDepth);
    }
    return QString::fromStdString(strText);
}

void CExportManager::ShowSummary(const std::vector<CTreeGeometry*>& apGeometries, const std::vector<QString>& astrNames,
                                 const QString& strFolder, const QString& strSuffix)
{
    // The first tree's options decide for the whole export. The headless test comes before any use
    // of m_pInterface.
    if (IsHeadless() || apGeometries.empty() || !apGeometries.front()->GetOptions().m_bShowSummary)
        return;
    m_pInterface->ShowSummary(BuildSummaryText(apGeometries, astrNames, strFolder, strSuffix));
}

CExportManager::PolygonCounts CExportManager::CountPolygonsByKind(const CTreeGeometry& geometry)
{
    // A tree's leaves are a batch each: counted on all threads, the sums are the same in any order.
    std::uint64_t anCounts[std::tuple_size_v<PolygonCounts>] = {};
    const std::ptrdiff_t nBatches = std::ptrdiff_t(geometry.m_aBatches.size());
#pragma omp parallel for schedule(static) reduction(+ : anCounts[:std::tuple_size_v<PolygonCounts>]) if (nBatches >= 8192)
    for (std::ptrdiff_t i = 0; i < nBatches; ++i)
    {
        const SGeometryBatch& batch = geometry.m_aBatches[std::size_t(i)];
        const EPolygonKind eKind = PolygonKindOf(batch.m_eGeometryType);
        int nBegin = 0;
        int nEnd = 0;
        // Only the most detailed level is counted, so a tree with several levels is not counted
        // once for each.
        if (batch.m_nLod != 0 || eKind == KindNone || !CTreeGeometry::GetBatchIndexRange(batch, nBegin, nEnd))
            continue;
        // Three indices make a triangle and four a quad. A triangle range of 0 to 36 gives 12, and
        // a quad range of 36 to 60 adds 6, so the batch counts 18 polygons. A reversed triangle
        // range counts as 0, and a negative first quad index adds no quads.
        std::uint64_t nPolygons = std::uint64_t(std::max(nEnd - nBegin, 0) / 3);
        if (batch.m_nFirstQuadIndex >= 0 && batch.m_nEndQuadIndex > batch.m_nFirstQuadIndex)
            nPolygons += std::uint64_t((batch.m_nEndQuadIndex - batch.m_nFirstQuadIndex) / 4);
        anCounts[std::size_t(eKind)] += nPolygons;
    }
    PolygonCounts anResult = {};
    std::copy(std::begin(anCounts), std::end(anCounts), anResult.begin());
    return anResult;
}

// The caller's map is reused for every tree: its other properties go out with each event, while
// the keys set here are overwritten, so all of them must be set for each tree. Afterwards the map
// holds the last tree's values.
void CExportManager::SendUsageEvents(const std::vector<CTreeGeometry*>& apGeometries, UsageProperties& mapUsage)
{
    for (const CTreeGeometry* pGeometry : apGeometries)
    {
        const auto itCounts = m_mapPolygonCounts.find(pGeometry);
        // A tree without stored counts is still reported, with zeros.
        const PolygonCounts anCounts = itCounts != m_mapPolygonCounts.end() ? itCounts->second : PolygonCounts{};
        mapUsage["TreeID"] = "Not available";
        mapUsage["BoneCount"] = FormatString("%d", int(pGeometry->m_mapBones.size()));
        mapUsage["PolyCountBranches"] = FormatString("%llu", static_cast<unsigned long long>(anCounts[KindBranches]));
        mapUsage["PolyCountFronds"] = FormatString("%llu", static_cast<unsigned long long>(anCounts[KindFronds]));
        mapUsage["PolyCountLeaves"] = FormatString("%llu", static_cast<unsigned long long>(anCounts[KindLeaves]));
        mapUsage["PolyCountZones"] = FormatString("%llu", static_cast<unsigned long long>(anCounts[KindZones]));
        CAnalytics::Instance().SendEvent(kpszUsageEvent, mapUsage);
    }
}
