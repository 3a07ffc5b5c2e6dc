#include "app/CHeadlessApp.h"
#include "export/usd/CTreeGeometryUSDExporter.h"
#include "geometry/CTreeGeometry.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "nodes/SExportOptions.h"
#include "tests/support/UsdaChecker.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace
{
// Points and faces the geometry's nodes hold, and those the file's node meshes hold.
void CountGeometry(const SGeometryNode& node, std::size_t& uPoints, std::size_t& uFaces)
{
    uPoints += node.m_aPositionIndices.size();
    for (const auto& [uMaterial, aFaces] : node.m_mapFaces)
        uFaces += aFaces.size();
    for (const SGeometryNode* pChild : node.m_aChildren)
        CountGeometry(*pChild, uPoints, uFaces);
}
} // namespace

// Every installed sample exports through the document and the export geometry as a program run
// would, with everything the format carries switched on, and reads back whole. The big sample's
// half a million triangles would take the checker longer than the rest together; the export
// benchmark writes it.
TEST(SampleUsdExport, EverySampleExportsAFileTheCheckerReadsWithItsCounts)
{
    const QString strSamples = QDir::cleanPath(QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + "/../samples");
    QDirIterator it(strSamples, {QStringLiteral("*.avp")}, QDir::Files, QDirIterator::Subdirectories);
    QTemporaryDir dir;
    int nSamples = 0;
    while (it.hasNext())
    {
        const QString strSample = it.next();
        if (QFileInfo(strSample).completeBaseName() == QLatin1String("Oak"))
            continue;
        SCOPED_TRACE(qPrintable(strSample));
        ++nSamples;
        CTreeDocument document;
        CHeadlessApp app;
        app.SetDocument(&document);
        ASSERT_TRUE(document.LoadModel(strSample, false));
        CTreeModel& model = document.GetModel();
        ASSERT_TRUE(model.ComputeHeadless(0));
        SExportOptions o;
        o.m_bCacheExtraAttributes = true;
        o.m_bIncludeLeafReferences = true;
        o.m_bIncludeBranchSpines = true;
        o.m_nGroupingHierarchyLevel = 2;
        CTreeGeometry geometry(model, o);
        model.PrepareForExport(geometry);
        ASSERT_TRUE(geometry.BuildMaterials(nullptr));
        const std::string strPath = dir.filePath(QFileInfo(strSample).completeBaseName() + ".usd").toStdString();
        ASSERT_TRUE(geometry.Export(strPath));

        QFile file(QString::fromStdString(strPath));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const UsdaCheck::SResult result = UsdaCheck::Check(file.readAll().toStdString());
        ASSERT_TRUE(result.IsValid()) << result.Errors();
        std::size_t uPoints = 0;
        std::size_t uFaces = 0;
        CountGeometry(geometry.m_sRoot, uPoints, uFaces);
        std::size_t uFilePoints = 0;
        std::size_t uFileFaces = 0;
        for (const auto& [strPrim, prim] : result.m_mapPrims)
        {
            if (prim.m_strType != "Mesh" || strPrim.find("/LeafMeshes/") != std::string::npos)
                continue;
            uFilePoints += prim.m_mapAttributes.at("points").m_default->m_uElements;
            uFileFaces += prim.m_mapAttributes.at("faceVertexCounts").m_default->m_uElements;
        }
        EXPECT_GT(uFaces, 0u);
        EXPECT_EQ(uFilePoints, uPoints);
        EXPECT_EQ(uFileFaces, uFaces);
    }
    EXPECT_GE(nSamples, 7);
}
