#include "geometry/CTreeGeometry.h"
#include "geometry/CTreeGeometryExporter.h"
#include "geometry/GeometryExporterRegistry.h"
#include "model/CTreeModel.h"
#include "tests/export/ExportTestGeometry.h"
#include "tests/support/FileBytes.h"
#include "tests/support/SampleTree.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

// The game exporters beside the OBJ that read only the export nodes: a headless export lets the
// model's meshes go as they are converted, unless it draws billboards from them, and writes the
// same file byte for byte either way.
TEST(GameMeshRelease, GameFormatsOfExportNodesReleaseMeshesUnlessTheyDrawBillboards)
{
    for (const char* szFile : {"tree.fbx", "tree.usd", "tree.av", "tree.av9", "tree.cgf"})
    {
        SCOPED_TRACE(szFile);
        const CTreeGeometryExporter* pExporter = FindGameGeometryExporter(szFile);
        ASSERT_NE(pExporter, nullptr);
        for (const int nLodMode : {0, 1, 2, 3})
        {
            SExportOptions o;
            o.m_bGameExport = true;
            o.m_eGroupingLod = nLodMode;
            EXPECT_EQ(pExporter->ReadsModelMeshes(o), nLodMode >= 2) << nLodMode;
        }
        // A sample of its own: the export that lets the meshes go leaves them gone.
        SSampleTree sample;
        sample.m_app.m_strMeshPacking = QStringLiteral(AV_TEST_DATA_DIR "/../../data/mesh_packing/");
        ASSERT_TRUE(sample.Load("Games/Linden.avp"));
        ASSERT_TRUE(sample.Model().ComputeHeadless(0));
        const auto [aKept, aReleased] =
            ExportGameKeptAndReleased(sample.Model(), szFile, [](const QString& strPath) { return ReadBytes(strPath); });
        EXPECT_GT(aKept.size(), 100000);
        // Compared whole: a failure would otherwise print both files.
        EXPECT_TRUE(aKept == aReleased);
    }
}
