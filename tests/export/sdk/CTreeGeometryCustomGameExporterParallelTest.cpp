#include "export/sdk/CTreeGeometryCustomGameExporter.h"

#include "export/ExportOptionKeys.h"
#include "geometry/CTreeGeometry.h"
#include "model/CTreeModel.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ComputedSampleSuite.h"
#include "tests/support/ThreadCountRuns.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace
{
// What one export of the sample with a packer program left: its answer, the file and what it printed.
struct SPackedTree
{
    bool m_bExported = false;
    QByteArray m_aFile;
    std::string m_strOutput;

    bool operator==(const SPackedTree& other) const
    {
        return m_bExported == other.m_bExported && m_aFile == other.m_aFile && m_strOutput == other.m_strOutput;
    }
};

// The Linden's main levels hold enough vertices to be packed by several interpreters at once.
class CParallelPackerTest : public CComputedSampleSuite
{
protected:
    static void SetUpTestSuite() { LoadSample("Games/Linden.avp"); }

    // The sample exported with a packer of one float3 stream whose program is strProgram, once on
    // one thread and once on eight.
    static std::pair<SPackedTree, SPackedTree> ExportOnOneAndEight(const std::string& strProgram)
    {
        QTemporaryDir packers;
        const QString strFolder = packers.path() + "/vertex_packing/";
        QDir().mkpath(strFolder);
        WriteBytes(strFolder + "P.xml", "<ArborvaneVertexPacker Program=\"p.lua\"><Stream Name=\"S\">"
                                        "<Attribute Type=\"float\" Count=\"3\"/></Stream></ArborvaneVertexPacker>");
        WriteBytes(strFolder + "p.lua", QByteArray::fromStdString(strProgram));
        s_pSample->m_app.m_strVertexPacking = strFolder;
        auto result = BuildOnOneAndEightThreads(
            [&]
            {
                SExportOptions o = ExportOptionKeys::DefaultOptions(true);
                o.m_strSdkVertexPacking = "P";
                o.m_bTextureSkipWriting = true;
                CTreeGeometry geometry(s_pSample->Model(), o);
                s_pSample->Model().PrepareForExport(geometry);
                EXPECT_TRUE(geometry.BuildMaterials(nullptr));
                QTemporaryDir dir;
                SPackedTree tree;
                s_pSample->m_app.m_strText.clear();
                tree.m_bExported = geometry.Export((dir.path() + "/tree.avsdk").toStdString());
                tree.m_aFile = ReadBytes(dir.path() + "/tree.avsdk");
                tree.m_strOutput = s_pSample->m_app.m_strText;
                return tree;
            });
        s_pSample->m_app.m_strVertexPacking.clear();
        return result;
    }

};
} // namespace

// Programs whose calls keep nothing, and programs that keep something from one vertex to the next
// in every way a program can: all pack and print on eight threads what they do on one.
TEST_F(CParallelPackerTest, ProgramsPackAndPrintAlikeOnOneAndEightThreads)
{
    struct SCase
    {
        const char* m_szName;
        const char* m_szProgram;
        bool m_bExports;
    };
    const SCase aCases[] = {
        {"pure", "local x = in_anchor[1] + in_offset[1]\nset_attribute(1, 1, x)\n"
                 "set_attribute(1, 2, #('ab'):rep(in_bone_id % 3))\nset_attribute(1, 3, in_normal[3])\n"
                 "set_batch_type(in_geometry_type)",
         true},
        {"global counter", "count = (count or 0) + 1\nset_attribute(1, 1, count)", true},
        {"counter in an argument table", "in_anchor.n = (in_anchor.n or 0) + 1\nset_attribute(1, 1, in_anchor.n)", true},
        {"replaced function", "set_attribute_integer(1, 3, 2.5)\nset_attribute_integer = set_attribute", true},
        {"environment of its own", "set_attribute(1, 1, kill and 1 or 0)\n_ENV = {set_attribute = set_attribute}", true},
        {"memory count", "set_attribute(1, 1, in_anchor[1])\nset_attribute(1, 2, collectgarbage('count'))", true},
        {"prints", "set_attribute(1, 1, in_anchor[2])\nif HIGH then print('high', in_anchor[2]) end", true},
        {"fails late", "set_attribute(1, 1, in_anchor[2])\nif HIGH then\nset_attribute(17, 1, 0)\nend", false},
        {"error value late", "set_attribute(1, 1, in_anchor[2])\nif HIGH then\nlocal t = nil\nt.x = 1\nend", false},
        // Pure on the main level, whose calls leave only garbage; the memory count the later levels
        // read is what packing the main level in order left.
        {"memory count past the main level",
         "local t = {in_anchor[1], in_offset[1]}\nset_attribute(1, 1, t[1] + t[2])\nif SHADED then\n"
         "seen = (seen or 0) + 1\nset_attribute(1, 2, collectgarbage('count'))\n"
         "if seen == 1 then print('shaded', collectgarbage('count')) end\nend",
         true},
    };
    // The upper half of the tree, far from its first vertices.
    const std::string strHigh = "in_anchor[2] + in_offset[2] > (in_tree_extents[2] + in_tree_extents[5]) / 2";
    // Only the Linden's lower levels hold a card corner this far out: their cards grow as their
    // neighbours drop out, and the main level's farthest corner is 1.25 from its card's centre.
    const std::string strShaded = "in_original_geometry_type == 5 and "
                                  "in_offset[1] ^ 2 + in_offset[2] ^ 2 + in_offset[3] ^ 2 > 1.96";
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        std::string strProgram = c.m_szProgram;
        if (const std::size_t uAt = strProgram.find("HIGH"); uAt != std::string::npos)
            strProgram.replace(uAt, 4, strHigh);
        if (const std::size_t uAt = strProgram.find("SHADED"); uAt != std::string::npos)
            strProgram.replace(uAt, 6, strShaded);
        const auto [one, eight] = ExportOnOneAndEight(strProgram);
        EXPECT_EQ(one.m_bExported, c.m_bExports) << one.m_strOutput.substr(0, 400);
        if (c.m_bExports)
        {
            EXPECT_GT(one.m_aFile.size(), 100000);
        }
        EXPECT_EQ(eight.m_bExported, one.m_bExported);
        EXPECT_EQ(eight.m_strOutput, one.m_strOutput);
        // Compared whole: a failure would otherwise print both files.
        EXPECT_TRUE(eight.m_aFile == one.m_aFile);
        if (std::string(c.m_szName) == "prints")
        {
            EXPECT_NE(one.m_strOutput.find("[lua] high\n"), std::string::npos);
        }
        if (std::string(c.m_szName) == "memory count past the main level")
        {
            EXPECT_NE(one.m_strOutput.find("[lua] shaded\n[lua] "), std::string::npos) << one.m_strOutput.substr(0, 400);
        }
        if (std::string(c.m_szName) == "fails late")
        {
            EXPECT_NE(one.m_strOutput.find("line 3: Attribute index out of bounds"), std::string::npos)
                << one.m_strOutput.substr(0, 400);
        }
    }
}
