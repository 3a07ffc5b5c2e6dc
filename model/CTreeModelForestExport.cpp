/*
 * Writes the tree's world building placements to a text file, repeated over a square grid of
 * tiles, and answers small queries about the model. The export collects instances from the start
 * node, takes the tile size from their box, builds the whole text in memory and then saves it in
 * one go. The queries draw on published totals, start node settings, cameras and forces.
 */
#include "model/CTreeModel.h"

#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/structural/CStartNode.h"
#include "nodes/SWorldBuildingData.h"
#include "scene/forces/CForceObject.h"

#include <QSaveFile>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>

namespace
{
QString FormatBoxText(const SBox& box)
{
    return QStringLiteral("{ min:") + FormatPointText(box.m_vecMin) + QStringLiteral("\n  max:") +
           FormatPointText(box.m_vecMax) + QStringLiteral(" }\n");
}

// The text after the last separator of either kind.
std::string ForestFileNamePart(const std::string& strName)
{
    const std::size_t uSlash = strName.find_last_of("/\\");
    return uSlash == std::string::npos ? strName : strName.substr(uSlash + 1);
}

template <typename... ARGS>
void AppendForestLine(std::string& strOut, const char* pFormat, ARGS... args)
{
    char szLine[512];
    // snprintf returns the length the full text needs, which can exceed the buffer, so the append
    // is capped at 511 characters. A negative result means an error and appends nothing.
    const int n = std::snprintf(szLine, sizeof(szLine), pFormat, args...);
    if (n > 0)
        strOut.append(szLine, std::size_t(std::min(n, int(sizeof(szLine)) - 1)));
}
} // namespace

// Formats 0 and 1 write a file; another value writes none and ends with a total of zero trees.
void CTreeModel::ExportForestFile(const QString& strPath, std::int32_t nNameSource, std::uint32_t nTiles,
                                  std::int32_t nFormat)
{
    if (m_pStartNode == nullptr)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    const QByteArray abPath = strPath.toUtf8();
    ZelSysApp::PrintMessage(pApp, "Exporting [%s]...\n\n", abPath.constData());

    SWorldBuildingData data;
    const qsizetype nSlash = std::max(strPath.lastIndexOf(u'/'), strPath.lastIndexOf(u'\\'));
    m_pStartNode->CollectWorldBuildingData(data, nNameSource, nSlash >= 0 ? strPath.left(nSlash + 1) : QString());

    const SBox& box = data.m_box;
    float fWidth = 0.0f;
    float fDepth = 0.0f;
    if (box.IsValid())
    {
        fWidth = box.m_vecMax.x - box.m_vecMin.x;
        fDepth = box.m_vecMax.y - box.m_vecMin.y;
    }
    // Tiles are centred on the tree's own placements.
    const int n = 2 * int(std::max<std::uint32_t>(nTiles, 1)) - 1;
    // The row length n is always odd, so one tile sits in the middle. With nTiles = 3, n is 5, and
    // a width of 10 gives fX0 = -20, placing tiles at -20, -10, 0, 10 and 20. Zero tiles count as
    // one, which has no shift.
    const float fX0 = -fWidth * float(n / 2);
    const float fY0 = -fDepth * float(n / 2);
    ZelSysApp::PrintMessage(pApp, "tile: %g %g\n\n", double(fWidth), double(fDepth));
    ZelSysApp::PrintMessage(pApp, "extents: %s\n\n", FormatBoxText(box).toUtf8().constData());

    long long nTotal = 0;
    if (data.m_mapInstances.empty())
    {
        ZelSysApp::PrintMessage(pApp, "<warning> No world building data available.\n");
    }
    else if (nFormat == 0 || nFormat == 1)
    {
        std::string strText;
        std::string strReport;
        long long nWritten = 0;
        for (const auto& [strName, aInstances] : data.m_mapInstances)
        {
            // Tiles in both directions times instances: n = 5 with 4 instances gives 100. The
            // count is worked out up front because it is written ahead of the placements.
            const long long c = (long long)n * (long long)aInstances.size() * n;
            const std::string strFilePart = ForestFileNamePart(strName);
            if (nFormat == 1)
                AppendForestLine(strText, "%s\n%lld\n", strFilePart.c_str(), c);
            else
                AppendForestLine(strText, "\"%s\"\n%lld\n", strName.c_str(), c);
            for (const SWorldBuildingData::Instance& a : aInstances)
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j)
                    {
                        const double x = double(a[0] + float(i) * fWidth + fX0);
                        const double y = double(a[1] + float(j) * fDepth + fY0);
                        // Format 1 turns the pair a[3], a[4] into one negated angle in radians:
                        // (0, 1) becomes about -1.5708. Format 0 writes both values as they are.
                        if (nFormat == 1)
                            AppendForestLine(strText, "%g %g %g %g %g\n", x, y, double(a[2]),
                                             double(-std::atan2(a[4], a[3])), double(a[12]));
                        else
                            AppendForestLine(strText, "%g %g %g %g %g %g %g %g %g %g\n", x, y, double(a[2]),
                                             double(a[9]), double(a[10]), double(a[11]), double(a[3]), double(a[4]),
                                             double(a[5]), double(a[12]));
                    }
            strText += "\n";
            nWritten += c;
            AppendForestLine(strReport, "%lld\t%s\n", c, strFilePart.c_str());
        }
        // Written whole under a temporary name, so a failure never leaves half a file in place
        // of an earlier one.
        QSaveFile file(strPath);
        // Commit runs only after a full write; a QSaveFile destroyed without it discards its
        // temporary file.
        const bool bWritten = file.open(QIODevice::WriteOnly | QIODevice::Text) &&
                              file.write(strText.data(), qint64(strText.size())) == qint64(strText.size()) &&
                              file.commit();
        if (!bWritten)
        {
            ZelSysApp::PrintMessage(pApp, "<error> Could not open [%s] for writing.\n", abPath.constData());
        }
        else
        {
            nTotal = nWritten;
            ZelSysApp::PrintMessage(pApp, "%s", strReport.c_str());
        }
    }
    ZelSysApp::PrintMessage(pApp, "\ndone [exported %lld trees].\n", nTotal);
}

QString CTreeModel::WriteStatistics()
{
    QString strText;
    for (CGenerator* pGenerator : m_aGenerators)
    {
        // Compaction comes before the counts are read, so asking for statistics can change the
        // generators.
        pGenerator->CompactNodes();
        strText += QStringLiteral("%1: %2 nodes, %3 polygons\n")
                       .arg(pGenerator->GetName())
                       .arg(pGenerator->GetNodeCount())
                       .arg(pGenerator->CountPolygons());
    }
    return strText;
}

std::uint32_t CTreeModel::GetTriangleCount() const
{
    if (m_bLodEnabled && m_nLodCount > 1 && m_bLodsBuilt)
        return 0;
    return m_auPublishedCollisionTotals[0];
}

std::uint32_t CTreeModel::GetFlaggedTriangleCount() const
{
    // The test differs from GetTriangleCount: the current level decides here, not whether the
    // levels are built, so level 0 still reports its total.
    if (m_bLodEnabled && m_nLodCount > 1 && m_nCurrentLod > 0)
        return 0;
    return m_auPublishedCollisionTotals[1];
}

int CTreeModel::GetLightmapResolution() const
{
    // dynamic_cast gives null for a missing start node as well as for one of another type, so both
    // fall back to 0.
    const auto* pStart = dynamic_cast<const CStartNode*>(m_pStartNode);
    return pStart != nullptr ? pStart->GetLightmapResolution() : 0;
}

QString CTreeModel::GetUserData() const
{
    const auto* pStart = dynamic_cast<const CStartNode*>(m_pStartNode);
    return pStart != nullptr ? pStart->GetUserData() : QString();
}

// Tries names until one is free: with "Camera" and "Camera 2" taken, "Camera" becomes "Camera 2"
// and then "Camera 3".
QString CTreeModel::MakeUniqueCameraName(const QString& strName) const
{
    auto taken = [this](const QString& strCandidate) {
        for (const ZelDisplayObject* pCamera : m_aSceneCameras)
            if (pCamera->GetName() == strCandidate)
                return true;
        return false;
    };
    QString strCandidate = strName;
    while (taken(strCandidate))
    {
        QStringList astrWords = strCandidate.split(u' ');
        bool bNumber = false;
        const qlonglong nLast = astrWords.back().toLongLong(&bNumber);
        // The digit test turns away signed words that toLongLong accepts: "Camera -5" becomes
        // "Camera -5 2", not "Camera -4". Leading zeros are lost, so 07 becomes 8.
        if (bNumber && !astrWords.back().isEmpty() && astrWords.back().front().isDigit())
            astrWords.back() = QString::number(nLast + 1);
        else
            astrWords.append(QStringLiteral("2"));
        strCandidate = astrWords.join(u' ');
    }
    return strCandidate;
}

// Considers forces whose projection property is 1. vecClosest stays untouched when the result is
// false.
bool CTreeModel::ClosestPointOnProjectionForces(const SVector3& vecPoint, SVector3& vecClosest) const
{
    bool bFound = false;
    float fBest = std::numeric_limits<float>::max();
    for (const CForceObject* pForce : m_aForces)
    {
        ZelProperty* pProjection = pForce->FindProperty(u"Force:Normals projection");
        if (pProjection == nullptr || pProjection->GetInt() != 1)
            continue;
        SVector3 vecOnMesh;
        if (!pForce->ClosestPointOnMesh(vecPoint, vecOnMesh))
            continue;
        const float fDistance = (vecOnMesh - vecPoint).LengthSquared();
        // Squared distances sort like real ones without the root. The comparison is strict, so on
        // a tie the earlier force wins.
        if (!bFound || fDistance < fBest)
        {
            fBest = fDistance;
            vecClosest = vecOnMesh;
            bFound = true;
        }
    }
    return bFound;
}
