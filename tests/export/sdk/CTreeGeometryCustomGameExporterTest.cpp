#include "export/sdk/CTreeGeometryCustomGameExporter.h"

#include "export/runtime/RuntimeExportSteps.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/GeometryExporterRegistry.h"
#include "nodes/SExportCollisionObject.h"
#include "scene/wind/SWindAnimationState.h"
#include "tests/export/ExportTestGeometry.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RuntimeSdkFileCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Packers and the texture packer come from folders the test fills; the export may be cancelled
// after a number of polls.
class CSdkExportApp : public CCaptureConsoleApp
{
public:
    QString GetVertexPackingFolder() override { return m_strVertexFolder; }
    QString GetTexturePackingFolder() override { return m_strTextureFolder; }
    bool IsExportCancelled() override { return m_nAllowedPolls >= 0 && m_nPolls++ >= m_nAllowedPolls; }

    QString m_strVertexFolder;
    QString m_strTextureFolder;
    int m_nAllowedPolls = -1;
    int m_nPolls = 0;
};

void WriteText(const QString& strPath, const std::string& strText)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(strText.data(), qint64(strText.size()));
}

const char* const kszOneFloatStream =
    "<ArborvaneVertexPacker Program=\"p.lua\"><Stream Name=\"S\"><Attribute Type=\"float\" Count=\"3\"/></Stream>"
    "</ArborvaneVertexPacker>";

struct SSdkExport
{
    SSdkExport()
    {
        m_app.m_strVertexFolder = m_dir.path() + "/vertex_packing/";
        m_app.m_strTextureFolder = m_dir.path() + "/texture_packing/";
        QDir(m_dir.path()).mkpath("vertex_packing");
        QDir(m_dir.path()).mkpath("texture_packing");
        WriteText(m_app.m_strTextureFolder + "__Tex.xml",
                  "<ArborvaneTexturePacker><Texture0 Suffix=\"_C\"/></ArborvaneTexturePacker>");
        m_options.m_bGameExport = true;
        m_options.m_eGrouping = 4;
        m_options.m_strTexturePacking = "__Tex";
        m_options.m_strSdkVertexPacking = "P";
        m_strPath = m_dir.path() + "/tree.avsdk";
    }

    void Packer(const std::string& strDefinition, const std::string& strProgram)
    {
        WriteText(m_app.m_strVertexFolder + "P.xml", strDefinition);
        WriteText(m_app.m_strVertexFolder + "p.lua", strProgram);
    }

    bool Run(const std::function<void(CTreeGeometry&)>& fnPrepare = nullptr)
    {
        SExportTestGeometry geometry(m_options);
        if (fnPrepare)
            fnPrepare(*geometry.m_pGeometry);
        const bool bResult = geometry.m_pGeometry->Export(m_strPath.toStdString());
        m_strOutput = m_app.TakeText();
        m_aFile = ReadFileBytes(m_strPath);
        return bResult;
    }

    CSdkExportApp m_app;
    QTemporaryDir m_dir;
    SExportOptions m_options;
    QString m_strPath;
    std::string m_strOutput;
    Bytes m_aFile;
};

// The installed packers of the program's data folder.
QString InstalledFolder(const char* szName)
{
    return QStringLiteral(AV_TEST_DATA_DIR "/../../data/") + szName + QLatin1Char('/');
}

// The first vertex's bytes of stream 0 of LOD 0.
Bytes FirstVertex(const Bytes& aFile)
{
    using namespace RuntimeSdkFileCheck;
    const STable top{&aFile, 16, aFile.size()};
    const STable stream = top.Sub(40).Sub(0).Sub(0).Sub(0);
    const std::size_t uBlock = stream.FieldStart(1);
    const std::uint32_t uStride = stream.Word(uBlock + 4);
    return Bytes(aFile.begin() + std::ptrdiff_t(uBlock + 8), aFile.begin() + std::ptrdiff_t(uBlock + 8 + uStride));
}

// The batches of LOD 0 as (material, type, first, count).
std::vector<std::array<std::uint32_t, 4>> Batches(const Bytes& aFile)
{
    using namespace RuntimeSdkFileCheck;
    const STable top{&aFile, 16, aFile.size()};
    const STable info = top.Sub(31).Sub(0);
    std::vector<std::array<std::uint32_t, 4>> aBatches;
    for (std::uint32_t b = 0; b < info.U32(1); ++b)
    {
        const std::size_t uAt = info.FieldStart(1) + 4 + 16 * std::size_t(b);
        aBatches.push_back({info.Word(uAt), info.Word(uAt + 4), info.Word(uAt + 8), info.Word(uAt + 12)});
    }
    return aBatches;
}
} // namespace

TEST(CTreeGeometryCustomGameExporter, InstalledPackersWriteASoundFileTwiceAlike)
{
    SSdkExport e;
    e.m_app.m_strVertexFolder = InstalledFolder("vertex_packing");
    e.m_app.m_strTextureFolder = InstalledFolder("texture_packing");
    e.m_options.m_strTexturePacking.clear();
    e.m_options.m_strSdkVertexPacking.clear();
    ASSERT_TRUE(e.Run()) << e.m_strOutput;
    RuntimeSdkFileCheck::SSummary sSummary;
    EXPECT_EQ(RuntimeSdkFileCheck::Check(e.m_aFile, &sSummary), "");
    EXPECT_EQ(sSummary.m_uLods, 2u);
    EXPECT_EQ(sSummary.m_uMaterials, 2u);
    EXPECT_GT(sSummary.m_uTriangles, 0u);
    const Bytes aFirst = e.m_aFile;
    ASSERT_TRUE(e.Run()) << e.m_strOutput;
    EXPECT_EQ(e.m_aFile, aFirst);
}

TEST(CTreeGeometryCustomGameExporter, ProgramThatSetsNothingPacksZerosInOneBatchPerMaterial)
{
    SSdkExport e;
    e.Packer(kszOneFloatStream, "");
    ASSERT_TRUE(e.Run()) << e.m_strOutput;
    ASSERT_EQ(RuntimeSdkFileCheck::Check(e.m_aFile), "");
    EXPECT_EQ(FirstVertex(e.m_aFile), Bytes(12, 0));
    const auto aBatches = Batches(e.m_aFile);
    ASSERT_EQ(aBatches.size(), 2u);
    EXPECT_EQ(aBatches[0][0], 0u);
    EXPECT_EQ(aBatches[0][1], 0u);
    EXPECT_EQ(aBatches[0][2], 0u);
    EXPECT_EQ(aBatches[1][0], 1u);
    // The packer name loses its leading underscores; the definition is kept whole.
    using namespace RuntimeSdkFileCheck;
    const STable top{&e.m_aFile, 16, e.m_aFile.size()};
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.m_aFile.data()) + top.FieldStart(26) + 4), "Tex");
}

TEST(CTreeGeometryCustomGameExporter, StoredValuesConvertToTheAttributeTypes)
{
    SSdkExport e;
    e.Packer("<ArborvaneVertexPacker Program=\"p.lua\"><Stream Name=\"S\">"
             "<Attribute Type=\"UByte\" Count=\"2\"/><Attribute Type=\"byte\" Count=\"2\"/>"
             "<Attribute Type=\"short\"/><Attribute Type=\"int\" Count=\"2\"/><Attribute Type=\"half\"/>"
             "<Attribute Type=\"double\"/><Attribute Type=\"ushort\" Count=\"9\"/></Stream></ArborvaneVertexPacker>",
             "set_attribute(1, 1, 0.5)\nset_attribute_integer(1, 2, 300)\nset_attribute(2, 1, 0.0)\n"
             "set_attribute(2, 2, 1.0)\nset_attribute_integer(3, 1, -70000)\nset_attribute_integer(4, 1, 2.999)\n"
             "set_attribute_integer(4, 2, -0.5)\nset_attribute(5, 1, -2.0)\nset_attribute_integer(6, 1, 7)\n"
             "set_attribute(7, 4, 1.0)");
    ASSERT_TRUE(e.Run()) << e.m_strOutput;
    ASSERT_EQ(RuntimeSdkFileCheck::Check(e.m_aFile), "");
    Bytes aExpected = {127, 255, 0x80, 0x7F, 0x00, 0x80, 3, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xC0};
    const double d = 7.0;
    aExpected.resize(aExpected.size() + 8);
    std::memcpy(aExpected.data() + aExpected.size() - 8, &d, 8);
    // "Count" 9 is clamped to 4 components.
    const Bytes aShorts = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    aExpected.insert(aExpected.end(), aShorts.begin(), aShorts.end());
    EXPECT_EQ(FirstVertex(e.m_aFile), aExpected);
}

TEST(CTreeGeometryCustomGameExporter, BatchTypesPrioritiesAndKills)
{
    struct SCase
    {
        const char* m_szProgram;
        std::vector<std::array<std::uint32_t, 2>> m_aKeys;
    };
    // Leaves lie at z = 5, branches at z = 0 with x from 0 to 4; both are in render group 0.
    const SCase aCases[] = {
        {"set_batch_type(in_geometry_type + 10)", {{0, 10}, {1, 10}}},
        {"set_batch_type(-1)", {{0, 0xFFFFFFFFu}, {1, 0xFFFFFFFFu}}},
        // The vertex of greater priority decides: the branch quads touching x = 1 take its type.
        {"local x = in_anchor[1] + in_offset[1]\nif x > 0.5 and x < 1.5 then set_batch_priority(3) set_batch_type(7) end",
         {{0, 0}, {0, 7}, {1, 0}}},
        {"if in_anchor[3] + in_offset[3] > 4 then kill() end", {{0, 0}}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szProgram);
        SSdkExport e;
        e.Packer(kszOneFloatStream, c.m_szProgram);
        ASSERT_TRUE(e.Run()) << e.m_strOutput;
        ASSERT_EQ(RuntimeSdkFileCheck::Check(e.m_aFile), "");
        std::vector<std::array<std::uint32_t, 2>> aKeys;
        for (const auto& batch : Batches(e.m_aFile))
            aKeys.push_back({batch[0], batch[1]});
        EXPECT_EQ(aKeys, c.m_aKeys);
    }
}

TEST(CTreeGeometryCustomGameExporter, FailingPackersEndWithTheirMessageAndNoFile)
{
    struct SCase
    {
        const char* m_szName;
        std::string m_strDefinition;
        std::string m_strProgram;
        const char* m_szMessage;
    };
    const std::string strStream = "<Stream Name=\"S\"><Attribute Type=\"float\"/></Stream>";
    std::string strSeventeen = "<ArborvaneVertexPacker Program=\"p.lua\"><Stream Name=\"S\">";
    for (int i = 0; i < 17; ++i)
        strSeventeen += "<Attribute Type=\"float\"/>";
    strSeventeen += "</Stream></ArborvaneVertexPacker>";
    const SCase aCases[] = {
        {"wrong root", "<VertexPacker Program=\"p.lua\"/>", "", "<error>Could not load vertex packer \"P\"\n"},
        {"no program", "<ArborvaneVertexPacker>" + strStream + "</ArborvaneVertexPacker>", "",
         "<error>Vertex packer \"P\" names no \"Program\".\n"},
        {"program outside the folder",
         "<ArborvaneVertexPacker Program=\"../p.lua\">" + strStream + "</ArborvaneVertexPacker>", "",
         "must be a file inside the vertex packing folder"},
        {"absolute program", "<ArborvaneVertexPacker Program=\"/etc/passwd\">" + strStream + "</ArborvaneVertexPacker>",
         "", "must be a file inside the vertex packing folder"},
        {"missing program", "<ArborvaneVertexPacker Program=\"q.lua\">" + strStream + "</ArborvaneVertexPacker>", "",
         "<error>Could not open lua file \"q.lua\"\n"},
        {"seventeen attributes", strSeventeen, "", "has 17 attributes; at most 16 are allowed"},
        {"stream without attributes",
         "<ArborvaneVertexPacker Program=\"p.lua\"><Stream Name=\"Empty\"/></ArborvaneVertexPacker>", "",
         "stream \"Empty\" has no attributes"},
        {"syntax error", kszOneFloatStream, "x = = 1", "<error> LUA: p.lua:1:"},
        {"runtime error", kszOneFloatStream, "\nlocal t = nil\nt.x = 1", "<error> LUA: p.lua:3: attempt to index"},
        {"io call", kszOneFloatStream, "io.open('x', 'w')", "<error> LUA: p.lua:1: attempt to index a nil value (global 'io')"},
        {"os call", kszOneFloatStream, "os.remove('x')", "global 'os'"},
        // Its instruction budget stops it, or on a busy machine the export's time limit first.
        {"endless loop", kszOneFloatStream, "while true do end", "<error> LUA: line 1: the script ran past its "},
        {"memory hog", kszOneFloatStream, "local t = {} while true do t[#t + 1] = {} end",
         "<error> LUA: line 1: the script needed more than 256 MB of memory"},
        {"attribute 17", kszOneFloatStream, "set_attribute(17, 1, 0)",
         "<error> LUA: line 1: Attribute index out of bounds\n"},
        {"integer attribute 11", kszOneFloatStream, "\nset_attribute_integer(11, 1, 0)",
         "<error> LUA: line 2: Attribute index out of bounds\n"},
        {"float attribute number", kszOneFloatStream, "set_attribute(2.0, 1, 0)",
         "line 1: Incorrect type of argument 1 to set_attribute (should be integer)\n"},
        {"last failing check wins", kszOneFloatStream, "set_attribute(1, 5)", "line 1: Swizzle index out of bounds\n"},
        {"batch type", kszOneFloatStream, "set_batch_type(1.5)",
         "line 1: Incorrect type of argument 1 to set_batch_type (should be integer)\n"},
        {"batch priority", kszOneFloatStream, "set_batch_priority({})",
         "line 1: Incorrect type of argument 1 to set_batch_priority (should be number or integer)\n"},
        {"kill", kszOneFloatStream, "kill(1)", "line 1: Incorrect number of arguments to kill (should be 0)\n"},
        {"nan attribute", kszOneFloatStream, "set_attribute(1, 1, 0/0)",
         "<error> LUA: line 1: set_attribute was given nan by the vertex packer program \"p.lua\": only finite numbers "
         "can be written\n"},
        {"infinite integer attribute", kszOneFloatStream, "\nset_attribute_integer(1, 1, -math.huge)",
         "line 2: set_attribute_integer was given -inf by the vertex packer program \"p.lua\""},
        {"infinite priority", kszOneFloatStream, "set_batch_priority(math.huge)",
         "line 1: set_batch_priority was given inf by the vertex packer program \"p.lua\""},
        {"backtracking pattern", kszOneFloatStream, "local s = string.rep('a', 3000)\nlocal n = s:find('.-.-.-.-.-.-b')",
         "<error> LUA: line 2: a string pattern ran past the script's budget"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SSdkExport e;
        e.Packer(c.m_strDefinition, c.m_strProgram);
        EXPECT_FALSE(e.Run());
        EXPECT_NE(e.m_strOutput.find(c.m_szMessage), std::string::npos) << e.m_strOutput;
        EXPECT_FALSE(QFile::exists(e.m_strPath));
    }
}

TEST(CTreeGeometryCustomGameExporter, MissingTexturePackerOrCancelWritesNothing)
{
    {
        SSdkExport e;
        e.Packer(kszOneFloatStream, "");
        e.m_options.m_strTexturePacking = "Missing";
        EXPECT_FALSE(e.Run());
        EXPECT_NE(e.m_strOutput.find("<error>Could not load texture packer Missing\n"), std::string::npos);
        EXPECT_FALSE(QFile::exists(e.m_strPath));
    }
    for (int nPolls = 0; nPolls < 12; ++nPolls)
    {
        SCOPED_TRACE(nPolls);
        SSdkExport e;
        e.Packer(kszOneFloatStream, "");
        e.m_app.m_nAllowedPolls = nPolls;
        const bool bResult = e.Run();
        // Whatever the moment of the cancel: a file only from a whole export.
        EXPECT_EQ(QFile::exists(e.m_strPath), bResult);
        if (bResult)
        {
            EXPECT_EQ(RuntimeSdkFileCheck::Check(e.m_aFile), "");
        }
    }
}

TEST(CTreeGeometryCustomGameExporter, PrintWritesStringsAndNumbers)
{
    SSdkExport e;
    e.Packer(kszOneFloatStream, "if in_anchor[3] + in_offset[3] > 4.9 and in_texcoord[1] == 0 and in_texcoord[2] == 0 then "
                                "print('leaf', 2, {}) end");
    ASSERT_TRUE(e.Run()) << e.m_strOutput;
    EXPECT_NE(e.m_strOutput.find("[lua] leaf\n[lua] 2\n"), std::string::npos) << e.m_strOutput;
}

// The levels are packed on a thread of their own; the script's lines still come out whole and in
// order, more of them too than the main thread holds back for while it packs the textures.
TEST(CTreeGeometryCustomGameExporter, PrintedLinesKeepTheScriptsOrder)
{
    SSdkExport e;
    e.Packer(kszOneFloatStream, "count = (count or 0) + 1\nprint(string.rep('x', 200000) .. count)");
    ASSERT_TRUE(e.Run()) << e.m_strOutput.substr(0, 300);
    const std::string strPad(200000, 'x');
    std::size_t uLines = 0;
    for (std::size_t u = e.m_strOutput.find("[lua] "); u != std::string::npos; u = e.m_strOutput.find("[lua] ", u + 1))
    {
        ++uLines;
        const std::string strLine = "[lua] " + strPad + std::to_string(uLines) + "\n";
        ASSERT_EQ(e.m_strOutput.compare(u, strLine.size(), strLine), 0) << "line " << uLines;
    }
    EXPECT_GT(uLines * strPad.size(), std::size_t(1) << 20);
}

TEST(CTreeGeometryCustomGameExporter, CollisionObjectsAndGeometryShareExportSpace)
{
    SSdkExport e;
    e.Packer(kszOneFloatStream, "set_attribute(1, 1, in_anchor[1] + in_offset[1])\n"
                                "set_attribute(1, 2, in_anchor[2] + in_offset[2])\n"
                                "set_attribute(1, 3, in_anchor[3] + in_offset[3])");
    e.m_options.m_bSwapYZ = true;
    e.m_options.m_fScale = 2.0f;
    SVector3 vecExpected;
    ASSERT_TRUE(e.Run([&](CTreeGeometry& geometry) {
        SExportCollisionObject object;
        object.m_vecCenter = SVector3(1.0f, 2.0f, 5.0f);
        object.m_vecEnd = object.m_vecCenter;
        object.m_fRadius = 0.5f;
        object.m_strUserData = "top";
        geometry.AddCollisionObject(object);
        vecExpected = geometry.m_matTransform.Transform(object.m_vecCenter);
    })) << e.m_strOutput;
    ASSERT_EQ(RuntimeSdkFileCheck::Check(e.m_aFile), "");
    using namespace RuntimeSdkFileCheck;
    const STable top{&e.m_aFile, 16, e.m_aFile.size()};
    const STable collision = top.Sub(15).Sub(0);
    float afCenter[3];
    std::memcpy(afCenter, e.m_aFile.data() + collision.FieldStart(0), 12);
    EXPECT_FLOAT_EQ(afCenter[0], vecExpected.x);
    EXPECT_FLOAT_EQ(afCenter[1], vecExpected.y);
    EXPECT_FLOAT_EQ(afCenter[2], vecExpected.z);
    float fRadius = 0.0f;
    std::memcpy(&fRadius, e.m_aFile.data() + collision.FieldStart(2), 4);
    EXPECT_FLOAT_EQ(fRadius, 1.0f);
    // The leaf cards at z = 5 become y = 10 after the swap and the scale, in the box and the vertices.
    float afBox[6];
    std::memcpy(afBox, e.m_aFile.data() + top.FieldStart(3), 24);
    EXPECT_FLOAT_EQ(afBox[4], 10.0f);
    EXPECT_FLOAT_EQ(afCenter[1], afBox[4]);
}

TEST(CTreeGeometryCustomGameExporter, WindValuesScaleAndStayFinite)
{
    SWindAnimationState state(WIND_KIND_GAMES);
    SWindGamesParams& p = state.m_sGames;
    p.m_sShared.m_afBend[19] = 1.5f;
    p.m_sShared.m_afTurbulence[0] = 0.25f;
    p.m_sShared.m_afFlexibility[0] = 0.1f;
    p.m_asLevel[0].m_fIndependence = std::numeric_limits<float>::infinity();
    p.m_sRipple.m_fShimmer = 0.5f;
    p.m_sRipple.m_afPlanar[3] = 2.0f;
    struct SCase
    {
        float m_fScale;
        float m_fBend;
        float m_fShimmer;
        float m_fPlanar;
        float m_fSharedIndependence;
    };
    const SCase aCases[] = {{1.0f, 1.5f, 0.5f, 2.0f, 1.0f}, {2.0f, 3.0f, 0.25f, 4.0f, 2.0f}, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_fScale);
        ArborvaneDataBuffer::ArborvaneSDK::CWindConfigSDKWriter wind;
        wind.m_aBranches[0].m_afBend.assign(25, 9.0f);
        CTreeGeometryCustomGameExporter::FillWindConfigSdk(state, wind, c.m_fScale);
        EXPECT_EQ(wind.m_aBranches[0].m_afBend.size(), 20u);
        EXPECT_EQ(wind.m_aBranches[0].m_afBend[19], c.m_fBend);
        EXPECT_EQ(wind.m_aBranches[0].m_afTurbulence[0], 0.25f);
        EXPECT_EQ(wind.m_aBranches[0].m_afFlexibility[0], 0.1f);
        EXPECT_EQ(wind.m_aBranches[0].m_fIndependence, c.m_fSharedIndependence);
        EXPECT_EQ(wind.m_aBranches[1].m_fIndependence, 0.0f);
        EXPECT_EQ(wind.m_cRipple.m_fShimmer, c.m_fShimmer);
        EXPECT_EQ(wind.m_cRipple.m_afPlanar[3], c.m_fPlanar);
        EXPECT_TRUE(std::isfinite(wind.m_cRipple.m_fIndependence));
    }
}

TEST(CTreeGeometryCustomGameExporter, NamesAndUnits)
{
    struct SBaseCase
    {
        const char* m_szPath;
        const char* m_szBase;
    };
    for (const SBaseCase& c : {SBaseCase{"/a/b/tree.v2.avsdk", "tree.v2"}, SBaseCase{"C:\\x\\y.avsdk", "y"},
                               SBaseCase{"bare", "bare"}, SBaseCase{"my.dir/tree", "tree"}})
        EXPECT_EQ(CTreeGeometryCustomGameExporter::BaseName(c.m_szPath), c.m_szBase) << c.m_szPath;
    EXPECT_FLOAT_EQ(RuntimeExportSteps::UnitFactor(7, 1.8288f), 0.0254f);
    EXPECT_FLOAT_EQ(RuntimeExportSteps::UnitFactor(0, 6.0f), 0.3048f);
    EXPECT_FLOAT_EQ(RuntimeExportSteps::UnitFactor(0, 1.8288f), 1.0f);
}

TEST(CTreeGeometryCustomGameExporter, IndicesNarrowBelow65535Vertices)
{
    struct SCase
    {
        std::uint32_t m_uVertices;
        const char* m_szForce;
        std::uint32_t m_uIndexSize;
    };
    const SCase aCases[] = {{65534, "false", 2}, {65535, "false", 4}, {10, "TRUE", 4}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_uVertices);
        SSdkExport e;
        e.Packer(std::string("<ArborvaneVertexPacker Program=\"p.lua\" Force32bitIndices=\"") + c.m_szForce +
                     "\"><Stream Name=\"S\"><Attribute Type=\"ubyte\"/></Stream></ArborvaneVertexPacker>",
                 "");
        SExportTestTree tree;
        CTreeGeometry geometry(tree.m_model, e.m_options);
        SGeometryNode* pNode = geometry.m_sRoot.AddChild("LOD0")->AddChild("Strip");
        pNode->m_aVertices.resize(c.m_uVertices);
        // A strip of triangles that uses every vertex.
        SGeometryNode::FaceList& aFaces = pNode->m_mapFaces[1];
        for (std::uint32_t i = 0; i + 2 < c.m_uVertices; ++i)
        {
            SExportFace& face = aFaces.emplace_back();
            face.m_aiVertices[0] = i;
            face.m_aiVertices[1] = i + 1;
            face.m_aiVertices[2] = i + 2;
        }
        CTreeGeometryExporter* pExporter = FindGameGeometryExporter("x.avsdk");
        ASSERT_NE(pExporter, nullptr);
        ASSERT_TRUE(pExporter->Export(geometry, e.m_strPath.toStdString())) << e.m_app.TakeText();
        const Bytes aFile = ReadFileBytes(e.m_strPath);
        using namespace RuntimeSdkFileCheck;
        const STable top{&aFile, 16, aFile.size()};
        const STable data = top.Sub(40).Sub(0);
        EXPECT_EQ(data.Word(data.FieldStart(1) + 4), c.m_uIndexSize);
        EXPECT_EQ(data.U32(1), 3 * (c.m_uVertices - 2));
    }
}
