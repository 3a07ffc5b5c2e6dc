/*
 * Checks how a Lua script fills the vertex streams of a packed mesh and what the console shows
 * when a script cannot be read or run. SPackerRun holds a capturing console app, a temporary
 * script folder, a finished tree and a packer; its Pack writes the script, opens the packer, packs
 * one node and takes the console text. The script and the options must be in place before Open,
 * and PackVertices needs an Open that succeeded. Tests that change the options or the folder call
 * Open and PackVertices themselves.
 */
#include "export/runtime/CMeshPacker.h"

#include "export/runtime/SPackedData.h"
#include "geometry/CTreeGeometry.h"
#include "tests/export/ExportTestGeometry.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{
class CMeshPackingApp : public CCaptureConsoleApp
{
public:
    QString GetMeshPackingFolder() override { return m_strFolder; }
    // File names are appended to this as they are, so it must end in a slash.
    QString m_strFolder;
};

// A packer over the export test tree, with scripts written into a folder of the test's own.
struct SPackerRun
{
    SPackerRun() : m_geometry(Options(), 1)
    {
        m_app.m_strFolder = m_dir.path() + "/mesh_packing/";
        QDir(m_dir.path()).mkpath("mesh_packing");
        // Nothing in these tests runs a full export, so the level and hierarchy steps are done
        // here by hand, before MeshNode walks the tree.
        CTreeGeometry& geometry = *m_geometry.m_pGeometry;
        geometry.BuildLods();
        geometry.FinishHierarchy(geometry.m_sRoot, SVector3());
    }

    static SExportOptions Options()
    {
        SExportOptions o;
        o.m_bGameExport = true;
        o.m_strMeshPacking = "Test";
        return o;
    }

    // ASSERT_TRUE returns from this function alone, so after a failed open the caller still goes
    // on. The QFile closes as it leaves scope, which puts the text on disk before the packer reads
    // it.
    void Script(const std::string& strText, const char* szName = "Test")
    {
        QFile file(m_app.m_strFolder + szName + ".lua");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(strText.data(), qint64(strText.size()));
    }

    // The first node with at least ten vertices.
    const SGeometryNode& MeshNode() const
    {
        // Depth first with an explicit stack; the last child is taken before its siblings.
        // Repeated calls on an unchanged tree return the same node, and ten vertices cover the
        // fixed indices used below, up to 7.
        std::vector<const SGeometryNode*> apStack = {&m_geometry.m_pGeometry->m_sRoot};
        while (!apStack.empty())
        {
            const SGeometryNode* p = apStack.back();
            apStack.pop_back();
            if (p->m_aVertices.size() >= 10)
                return *p;
            apStack.insert(apStack.end(), p->m_aChildren.begin(), p->m_aChildren.end());
        }
        ADD_FAILURE() << "the test tree has no node with ten vertices";
        return m_geometry.m_pGeometry->m_sRoot;
    }

    // Opens the packer for the script and packs the mesh node.
    bool Pack(const std::string& strScript)
    {
        Script(strScript);
        m_bOpened = m_packer.Open(m_geometry.m_pGeometry.get());
        // A failed Open skips PackVertices, and m_strOutput then holds only what Open printed.
        const bool bPacked = m_bOpened && m_packer.PackVertices(MeshNode(), m_data);
        m_strOutput = m_app.TakeText();
        return bPacked;
    }

    CMeshPackingApp m_app;
    QTemporaryDir m_dir;
    SExportTestGeometry m_geometry;
    CMeshPacker m_packer;
    SPackedData m_data;
    bool m_bOpened = false;
    std::string m_strOutput;
};

using Vec4 = std::array<float, 4>;
} // namespace

TEST(CMeshPacker, EmptyScriptGivesZeroPositionsAndNothingElse)
{
    SPackerRun run;
    ASSERT_TRUE(run.Pack("")) << run.m_strOutput;
    // A position is stored for each vertex even when the script sets none; the other streams stay
    // empty until a setter is called.
    EXPECT_EQ(run.m_data.m_aPositions.size(), run.MeshNode().m_aVertices.size());
    for (const Vec4& p : run.m_data.m_aPositions)
        EXPECT_EQ(p, (Vec4{0, 0, 0, 0}));
    EXPECT_TRUE(run.m_data.m_aNormals.empty());
    EXPECT_TRUE(run.m_data.m_aTangents.empty());
    EXPECT_TRUE(run.m_data.m_aColorSetNames.empty());
    EXPECT_TRUE(run.m_data.m_mapUvSets.empty());
}

TEST(CMeshPacker, SettersFillTheirStreamsAtTheCurrentVertex)
{
    SPackerRun run;
    // The script runs once per vertex and its globals survive between runs, so counter is nil at
    // vertex 0 and from then on equals the vertex index. The conditions pick the vertices that
    // call a setter.
    ASSERT_TRUE(run.Pack("set_position(1, 2)\n"
                         "if counter == nil then counter = 0 end\n"
                         "if counter == 5 then set_normal(0, 0, 1, 1) end\n"
                         "if counter >= 3 then set_uv('wet', counter, 1) end\n"
                         "set_uv('dry', 0.5, 0.25)\n"
                         "if counter == 0 then set_color('c', 1, 0.5, 0) end\n"
                         "if counter == 1 then set_color('over', 1.2, 0, 0) end\n"
                         "if counter == 2 then set_color('alpha', 0, 0, 0, 0.5) end\n"
                         "counter = counter + 1\n"))
        << run.m_strOutput;
    const SPackedData& d = run.m_data;
    const std::size_t n = d.m_aPositions.size();
    EXPECT_EQ(d.m_aPositions[0], (Vec4{1, 2, 0, 0}));
    ASSERT_EQ(d.m_aNormals.size(), n);
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_EQ(d.m_aNormals[i], i == 5 ? (Vec4{0, 0, 1, 1}) : (Vec4{0, 0, 0, 0})) << i;
    // First use decides the order, and a set first used late holds zeros before.
    EXPECT_EQ(d.m_aUvSetNames, (std::vector<std::string>{"dry", "wet"}));
    // At vertex 3 the script calls 'wet' before 'dry', but 'dry' was already named at vertex 0 and
    // stays first.
    const auto& aWet = d.m_mapUvSets.at("wet");
    ASSERT_EQ(aWet.size(), n);
    EXPECT_EQ(aWet[2], (std::array<float, 2>{0, 0}));
    EXPECT_EQ(aWet[3], (std::array<float, 2>{3, 1}));
    EXPECT_EQ(d.m_aColorSetNames, (std::vector<std::string>{"c", "over", "alpha"}));
    const SPackedColorSet& c = d.m_mapColorSets.at("c");
    // The range includes its ends, as r = 1 shows, and an alpha left out is stored as 1 without
    // setting m_bHasAlpha. The 1.2 in 'over' is what clears its flag.
    EXPECT_TRUE(c.m_bInRange);
    EXPECT_FALSE(c.m_bHasAlpha);
    EXPECT_EQ(c.m_aValues[0], (Vec4{1, 0.5f, 0, 1}));
    EXPECT_FALSE(d.m_mapColorSets.at("over").m_bInRange);
    EXPECT_TRUE(d.m_mapColorSets.at("alpha").m_bHasAlpha);
    EXPECT_TRUE(d.m_mapColorSets.at("alpha").m_bInRange);
    // A vertex without a set_color call keeps four zeros, alpha included; the default of 1 belongs
    // to calls that omit alpha.
    EXPECT_EQ(d.m_mapColorSets.at("alpha").m_aValues[1], (Vec4{0, 0, 0, 0}));
}

TEST(CMeshPacker, InstalledDefaultScriptPassesTheVertexThrough)
{
    SPackerRun run;
    run.m_app.m_strFolder = QStringLiteral(AV_TEST_DATA_DIR "/../../data/mesh_packing/");
    run.m_geometry.m_pGeometry->m_sOptions.m_strMeshPacking = "Default";
    SMatrix3x3& m = run.m_geometry.m_pGeometry->m_matTransform;
    // Row 0 takes 2y and row 1 takes 2x, so (1, 2, 3) becomes (4, 2, 3).
    m = SMatrix3x3();
    m(0, 0) = 0.0f;
    m(0, 1) = 2.0f;
    m(1, 1) = 0.0f;
    m(1, 0) = 2.0f;
    ASSERT_TRUE(run.m_packer.Open(run.m_geometry.m_pGeometry.get())) << run.m_app.TakeText();
    const SGeometryNode& node = run.MeshNode();
    ASSERT_TRUE(run.m_packer.PackVertices(node, run.m_data)) << run.m_app.TakeText();
    const SExportVertex& v = node.m_aVertices[7];
    const SVector3 p = m.Transform(v.m_vecAnchor + v.m_vecOffset);
    EXPECT_EQ(run.m_data.m_aPositions[7], (Vec4{p.x, p.y, p.z, 1.0f}));
    EXPECT_EQ(run.m_data.m_aUvSetNames, (std::vector<std::string>{"uv0"}));
    EXPECT_EQ(run.m_data.m_mapUvSets.at("uv0")[7], (std::array<float, 2>{v.m_vecTexCoord[0], v.m_vecTexCoord[1]}));
    EXPECT_EQ(run.m_data.m_aNormals.size(), node.m_aVertices.size());
    EXPECT_EQ(run.m_data.m_aBinormals.size(), node.m_aVertices.size());
    EXPECT_EQ(run.m_data.m_aTangents.size(), node.m_aVertices.size());
    EXPECT_EQ(run.m_data.m_aColorSetNames, (std::vector<std::string>{"color"}));
    // The extents are the tree's box in export axes: x and y swapped and doubled.
    const SBox& box = run.m_packer.GetExtents();
    ASSERT_TRUE(box.IsValid());
    EXPECT_GE(p.x, box.m_vecMin.x);
    EXPECT_LE(p.y, box.m_vecMax.y);
}

TEST(CMeshPacker, FailuresAreReportedAndStopThePacking)
{
    struct SCase
    {
        const char* m_szName;
        const char* m_szScript;
        bool m_bOpens;
        // Null for the syntax error, where only the start of the line is checked.
        const char* m_szMessage;
    };
    // The script goes to Test.lua whatever m_szName says. A case that opens fails inside
    // PackVertices, and since the full text is compared, an error repeated for a second vertex
    // would break the test. The name '../mesh_packing/Test' leads to a script that exists, so it
    // must be turned down for its form and not for a missing file.
    const SCase aCases[] = {
        {"Test", "set_position(1)", true,
         "<error> Lua error: \"[]:1: set_position usage: set_position(x<value>, y<value>[, z<value>][, w<value>])\"\n"},
        {"Test", "\nset_position(1, 2, 3, 4, 5)", true,
         "<error> Lua error: \"[]:2: set_position usage: set_position(x<value>, y<value>[, z<value>][, w<value>])\"\n"},
        {"Test", "set_color({}, 1, 2, 3)", true,
         "<error> Lua error: \"[]:1: set_color usage: set_color(name<string>, r<value>, g<value>, b<value>[, "
         "a<value>])\"\n"},
        {"Test", "set_uv('a', 1)", true, "<error> Lua error: \"[]:1: set_uv usage: set_uv(name<string>, u<value>, v<value>)\"\n"},
        {"Test", "set_binormal('x', 1)", true,
         "<error> Lua error: \"[]:1: set_binormal usage: set_binormal(x<value>, y<value>[, z<value>][, w<value>])\"\n"},
        {"Test", "os.exit(1)", true, "<error> Lua error: \"[]:1: attempt to index a nil value (global 'os')\"\n"},
        {"Test", "if then", false, nullptr},
        {"Missing", "", false, "<error> Could not open mesh packer \"Missing\"\n"},
        {"../mesh_packing/Test", "", false, "<error> Could not open mesh packer \"../mesh_packing/Test\"\n"},
        {"/etc/passwd", "", false, "<error> Could not open mesh packer \"/etc/passwd\"\n"},
        {"Test", "while true do end", true, "<error> Lua error: \"line 1: the script ran past its budget of 100000 instructions (an endless loop?)\"\n"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szScript);
        SPackerRun run;
        // Ends the endless loop of the last case; the same number returns in its message.
        run.m_packer.SetInstructionBudget(100000);
        run.m_geometry.m_pGeometry->m_sOptions.m_strMeshPacking = c.m_szName;
        run.Script(c.m_szScript);
        const bool bOpened = run.m_packer.Open(run.m_geometry.m_pGeometry.get());
        EXPECT_EQ(bOpened, c.m_bOpens);
        EXPECT_FALSE(run.m_packer.PackVertices(run.MeshNode(), run.m_data));
        const std::string strOutput = run.m_app.TakeText();
        if (c.m_szMessage != nullptr)
        {
            EXPECT_EQ(strOutput, c.m_szMessage);
        }
        else
        {
            EXPECT_EQ(strOutput.rfind("<error> Lua error: \"[]:1:", 0), 0u) << strOutput;
        }
    }
}

TEST(CMeshPacker, PrintWritesOneConsoleLine)
{
    SPackerRun run;
    // The global done keeps the print to the first vertex; without it there would be a line per
    // vertex. A space follows each value, so the line ends in one.
    ASSERT_TRUE(run.Pack("if done == nil then print('a', 3, 2.5, true, {}) done = true end")) << run.m_strOutput;
    EXPECT_EQ(run.m_strOutput, "[lua] a 3 2.5 true <unknown> \n");
}

TEST(CMeshPacker, WithoutAnOpenItPacksNothing)
{
    SPackerRun run;
    // A null geometry is refused without a message, and the packer stays unopened, so packing then
    // fails silently too.
    EXPECT_FALSE(run.m_packer.Open(nullptr));
    EXPECT_FALSE(run.m_packer.PackVertices(run.MeshNode(), run.m_data));
    EXPECT_EQ(run.m_app.TakeText(), "");
}
