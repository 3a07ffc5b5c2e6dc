#include "export/alembic/CTreeGeometryAlembicExporter.h"

#include "geometry/CTreeGeometry.h"
#include "geometry/GeometryExporterRegistry.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/STimelineData.h"
#include "tests/export/ExportTestGeometry.h"
#include "tests/export/alembic/CAbcTestReader.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
QString AlembicSamplesFolder()
{
    return QDir::cleanPath(QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + "/../samples");
}

// A sample computed and gathered as the command line does, then written through the registry.
struct SAlembicSampleExport
{
    bool Run(const QString& strSample, const SExportOptions& sOptions, const std::string& strOut,
             const std::function<void(CTreeModel&)>& fnPrepare = nullptr)
    {
        if (!m_document.LoadModel(strSample, false))
            return false;
        CTreeModel& model = m_document.GetModel();
        if (fnPrepare)
            fnPrepare(model);
        if (!model.ComputeHeadless(0))
            return false;
        m_pGeometry = std::make_unique<CTreeGeometry>(model, sOptions);
        model.PrepareForExport(*m_pGeometry);
        return m_pGeometry->BuildMaterials(nullptr) && m_pGeometry->Export(strOut);
    }

    CTreeDocument m_document;
    std::unique_ptr<CTreeGeometry> m_pGeometry;
};

struct SAlembicTotals
{
    std::size_t m_uPoints = 0;
    std::size_t m_uFaces = 0;
    std::size_t m_uFaceSets = 0;
    std::size_t m_uMeshes = 0;
};

void AddAlembicTotals(const SAbcReadObject& object, SAlembicTotals& totals)
{
    if (object.GetSchema() == "PolyMesh" && object.m_strFullName.rfind("/LeafMeshes", 0) != 0)
    {
        const SAbcReadProperty* pSchema = object.GetSchemaProperties();
        const std::size_t uLast = pSchema->Find("P")->m_uSamples - 1;
        totals.m_uPoints += pSchema->Find("P")->m_aaSamples[uLast].size() / 12;
        totals.m_uFaces += pSchema->Find(".faceCounts")->m_aaSamples[uLast].size() / 4;
        ++totals.m_uMeshes;
        for (const SAbcReadObject& child : object.m_aChildren)
            totals.m_uFaceSets += child.GetSchema() == "FaceSet" ? 1 : 0;
    }
    for (const SAbcReadObject& child : object.m_aChildren)
        AddAlembicTotals(child, totals);
}

// Every geometry node is an Xform of its name under its parent's Xform.
void ExpectNodeObjects(const SGeometryNode& node, const SAbcReadObject& object)
{
    EXPECT_EQ(object.m_strName, node.m_strName);
    EXPECT_EQ(object.GetSchema(), "Xform");
    std::size_t uChild = 0;
    for (const SAbcReadObject& child : object.m_aChildren)
        if (uChild < node.m_aChildren.size() && child.m_strName == node.m_aChildren[uChild]->m_strName)
            ExpectNodeObjects(*node.m_aChildren[uChild++], child);
    EXPECT_EQ(uChild, node.m_aChildren.size()) << object.m_strFullName;
}

std::size_t CountMeshes(const SGeometryNode& node)
{
    std::size_t uCount = node.m_aVertices.empty() ? 0 : 1;
    for (const SGeometryNode* pChild : node.m_aChildren)
        uCount += CountMeshes(*pChild);
    return uCount;
}

// Every object of one schema below an object.
void CollectObjects(const SAbcReadObject& object, const std::string& strSchema,
                    std::vector<const SAbcReadObject*>& apOut)
{
    if (object.GetSchema() == strSchema)
        apOut.push_back(&object);
    for (const SAbcReadObject& child : object.m_aChildren)
        CollectObjects(child, strSchema, apOut);
}
} // namespace

TEST(CTreeGeometryAlembicExporter, EveryInstalledSampleReadsBackWithItsGeometry)
{
    QDirIterator it(AlembicSamplesFolder(), {QStringLiteral("*.avp")}, QDir::Files, QDirIterator::Subdirectories);
    QTemporaryDir dir;
    int nSamples = 0;
    while (it.hasNext())
    {
        const QString strSample = it.next();
        SCOPED_TRACE(qPrintable(strSample));
        CCaptureConsoleApp app;
        SExportOptions sOptions;
        sOptions.m_eGroupingLod = 0;
        const std::string strOut = dir.filePath(QFileInfo(strSample).baseName() + ".abc").toStdString();
        SAlembicSampleExport run;
        ASSERT_TRUE(run.Run(strSample, sOptions, strOut)) << app.TakeText();
        ++nSamples;

        CAbcTestReader reader;
        ASSERT_TRUE(reader.Read(strOut)) << reader.m_strError;
        const CTreeGeometry& geometry = *run.m_pGeometry;
        SExportNodeTotals expected;
        expected.Add(geometry.m_sRoot);
        SAlembicTotals totals;
        AddAlembicTotals(reader.m_top, totals);
        EXPECT_EQ(totals.m_uPoints, expected.m_uPositions);
        EXPECT_EQ(totals.m_uFaces, expected.m_uFaces);
        EXPECT_EQ(totals.m_uMeshes, CountMeshes(geometry.m_sRoot));
        EXPECT_EQ(totals.m_uFaceSets, totals.m_uMeshes * geometry.m_mapMaterials.size());
        const SAbcReadObject* pRoot = reader.m_top.Find(geometry.m_sRoot.m_strName);
        ASSERT_NE(pRoot, nullptr);
        ExpectNodeObjects(geometry.m_sRoot, *pRoot);
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QFileInfo(strSample).baseName() + ".avmat")));
    }
    EXPECT_GE(nSamples, 5);
}
