/*
 * Exports a tree through the USD game exporter with a Lua packing script that the test writes
 * itself. The script's set_position, set_uv and set_color calls decide which points and primvars
 * the meshes get, and UsdaCheck reads them back. A broken line is then added to the same script
 * and the export repeated, to show that a failure is reported and leaves the earlier file as it
 * was.
 */
#include "export/usd/CTreeGeometryUSDGameExporter.h"

#include "geometry/GeometryExporterRegistry.h"
#include "tests/export/ExportTestGeometry.h"
#include "tests/support/UsdaChecker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace
{
// Points the export at a folder of the test's choice for packing scripts. m_strFolder has to be
// set before Export runs.
class CUsdGameApp : public CCaptureConsoleApp
{
public:
    QString GetMeshPackingFolder() override { return m_strFolder; }
    QString m_strFolder;
};

SExportOptions UsdGameOptions()
{
    SExportOptions o;
    o.m_bGameExport = true;
    o.m_bTextureSkipWriting = true;
    // Names the script without its extension: the test writes it as "Streams.lua" in the app's
    // folder.
    o.m_strMeshPacking = "Streams";
    return o;
}
} // namespace

TEST(CTreeGeometryUSDGameExporter, ScriptStreamsBecomePrimvarsAndAFailingScriptWritesNothing)
{
    CUsdGameApp app;
    QTemporaryDir dir;
    app.m_strFolder = dir.path() + "/";
    QFile script(dir.filePath("Streams.lua"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // No normal: the meshes have none; "st" and "uv2" are face-varying, "wind" has an alpha.
    script.write("set_position(in_anchor[1] + in_offset[1], in_anchor[2] + in_offset[2], in_anchor[3] + in_offset[3])\n"
                 "set_uv('st', in_texcoord[1], in_texcoord[2])\n"
                 "set_uv('uv2', in_lightmap_texcoord[1], in_lightmap_texcoord[2])\n"
                 "set_color('wind', 1, 0, 0, 0.5)\n");
    // Closing flushes the script to disk, so the export below can read all of it.
    script.close();
    const std::string strPath = dir.filePath("game.usd").toStdString();
    {
        SExportTestGeometry test(UsdGameOptions());
        // Shows that the game registry gives this very exporter for a .usd path, as the export is
        // started through the geometry and not through the class.
        ASSERT_TRUE(dynamic_cast<CTreeGeometryUSDGameExporter*>(FindGameGeometryExporter(strPath)) != nullptr);
        ASSERT_TRUE(test.m_pGeometry->Export(strPath)) << app.TakeText();
        SExportNodeTotals totals;
        totals.Add(test.m_pGeometry->m_sRoot);
        const UsdaCheck::SResult result = UsdaCheck::Check(ReadExportFile(dir.filePath("game.usd")));
        ASSERT_TRUE(result.IsValid()) << result.Errors();
        std::size_t uPoints = 0;
        for (const auto& [strPrim, prim] : result.m_mapPrims)
        {
            if (prim.m_strType != "Mesh")
                continue;
            uPoints += prim.m_mapAttributes.at("points").m_default->m_uElements;
            EXPECT_EQ(prim.m_mapAttributes.count("normals"), 0u) << strPrim;
            EXPECT_EQ(prim.m_mapAttributes.at("primvars:st").m_strType, "texCoord2f[]");
            // The presence of an index array shows that uv2 is indexed apart from the points.
            EXPECT_EQ(prim.m_mapAttributes.count("primvars:uv2:indices"), 1u);
            // The fourth argument after the name, the alpha, makes this color4f.
            EXPECT_EQ(prim.m_mapAttributes.at("primvars:wind").m_strType, "color4f[]");
        }
        EXPECT_EQ(uPoints, totals.m_uPositions);
        EXPECT_TRUE(QFile::exists(dir.filePath("game.avgmat")));
    }

    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Append));
    script.write("set_uv('broken', 1)\n");
    script.close();
    // Read before the second export, which targets the same path, so the last check can prove that
    // the failed run did not change a byte.
    const std::string strBefore = ReadExportFile(dir.filePath("game.usd"));
    SExportTestGeometry test(UsdGameOptions());
    EXPECT_FALSE(test.m_pGeometry->Export(strPath));
    const std::string strOutput = app.TakeText();
    EXPECT_NE(strOutput.find("<error> Lua error: \"[]:5: set_uv usage:"), std::string::npos) << strOutput;
    EXPECT_NE(strOutput.find("was not written: the mesh packer failed"), std::string::npos) << strOutput;
    EXPECT_EQ(ReadExportFile(dir.filePath("game.usd")), strBefore);
}
