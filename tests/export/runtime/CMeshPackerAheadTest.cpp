#include "export/runtime/CMeshPacker.h"

#include "export/ExportOptionKeys.h"
#include "export/runtime/PackerScripts.h"
#include "export/runtime/SPackedData.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/SGeometryNode.h"
#include "model/CTreeModel.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ComputedSampleSuite.h"
#include "tests/support/ThreadCountRuns.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{
// What packing a tree's nodes one after another gave: each node's record up to the first failure,
// and what was printed.
struct SPackedNodes
{
    std::vector<SPackedData> m_aNodes;
    bool m_bPacked = true;
    std::string m_strOutput;
};

bool SameColorSets(const std::map<std::string, SPackedColorSet>& a, const std::map<std::string, SPackedColorSet>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y)
                      {
                          return x.first == y.first && x.second.m_aValues == y.second.m_aValues &&
                                 x.second.m_bInRange == y.second.m_bInRange &&
                                 x.second.m_bHasAlpha == y.second.m_bHasAlpha;
                      });
}

void ExpectSamePacking(const SPackedData& a, const SPackedData& b)
{
    EXPECT_TRUE(a.m_aPositions == b.m_aPositions);
    EXPECT_TRUE(a.m_aNormals == b.m_aNormals);
    EXPECT_TRUE(a.m_aBinormals == b.m_aBinormals);
    EXPECT_TRUE(a.m_aTangents == b.m_aTangents);
    EXPECT_EQ(a.m_aColorSetNames, b.m_aColorSetNames);
    EXPECT_TRUE(SameColorSets(a.m_mapColorSets, b.m_mapColorSets));
    EXPECT_EQ(a.m_aUvSetNames, b.m_aUvSetNames);
    EXPECT_TRUE(a.m_mapUvSets == b.m_mapUvSets);
    EXPECT_EQ(a.m_nCurrentVertex, b.m_nCurrentVertex);
}

// The Linden's game levels, whose nodes hold enough vertices for several interpreters at once,
// packed by scripts written into a folder of the test's own.
class CMeshPackerAheadTest : public CComputedSampleSuite
{
protected:
    static void SetUpTestSuite() { LoadSample("Games/Linden.avp"); }

    void SetUp() override
    {
        m_strFolder = m_dir.path() + "/mesh_packing/";
        QDir().mkpath(m_strFolder);
        s_pSample->m_app.m_strMeshPacking = m_strFolder;
    }
    void TearDown() override { s_pSample->m_app.m_strMeshPacking.clear(); }

    static SExportOptions Options()
    {
        SExportOptions o = ExportOptionKeys::DefaultOptions(true);
        o.m_strMeshPacking = "Test";
        o.m_bTextureSkipWriting = true;
        return o;
    }

    void Script(const std::string& strText)
    {
        WriteBytes(m_strFolder + "Test.lua", QByteArray::fromStdString(strText));
    }

    // Every node of the levels packed in the order an exporter reaches them, after packing them
    // ahead on eight threads or without; pbAhead answers whether they were packed ahead.
    static SPackedNodes PackNodes(bool bAhead, bool* pbAhead = nullptr)
    {
        CTreeGeometry geometry(s_pSample->Model(), Options());
        s_pSample->Model().PrepareForExport(geometry);
        geometry.BuildExportHierarchy();
        std::vector<const SGeometryNode*> apNodes;
        PackerScripts::CollectVertexNodes(geometry.m_sRoot, apNodes);
        EXPECT_FALSE(apNodes.empty());
        s_pSample->m_app.m_strText.clear();
        SPackedNodes packed;
        CMeshPacker packer;
        EXPECT_TRUE(packer.Open(&geometry));
        if (bAhead)
        {
            const int nSaved = omp_get_max_threads();
            omp_set_num_threads(8);
            packer.StartPackAhead(geometry.m_sRoot);
            omp_set_num_threads(nSaved);
            const bool bPackedAhead = packer.FinishPackAhead();
            if (pbAhead != nullptr)
                *pbAhead = bPackedAhead;
        }
        for (const SGeometryNode* pNode : apNodes)
        {
            packed.m_aNodes.emplace_back();
            if (!packer.PackVertices(*pNode, packed.m_aNodes.back()))
            {
                packed.m_bPacked = false;
                break;
            }
        }
        packed.m_strOutput = s_pSample->m_app.m_strText;
        return packed;
    }

    QTemporaryDir m_dir;
    QString m_strFolder;
};

// The upper half of the tree (the export's up axis is z), which the Linden's nodes reach only after
// their first vertices.
const char kszHigh[] = "in_anchor[3] + in_offset[3] > (in_tree_extents[3] + in_tree_extents[6]) / 2";

// The highest few of its vertices.
const char kszTop[] = "in_anchor[3] + in_offset[3] > in_tree_extents[6] - (in_tree_extents[6] - in_tree_extents[3]) / 20";

std::string WithHeights(std::string strScript)
{
    for (std::size_t uAt; (uAt = strScript.find("HIGH")) != std::string::npos;)
        strScript.replace(uAt, 4, kszHigh);
    for (std::size_t uAt; (uAt = strScript.find("TOP")) != std::string::npos;)
        strScript.replace(uAt, 3, kszTop);
    return strScript;
}
} // namespace

// Scripts whose calls keep nothing pack ahead; scripts that keep something from one vertex to the
// next, print, reach the libraries or fail pack in order. Either way every node's streams, their
// sets' order and flags, and what is printed are those of packing in order.
TEST_F(CMeshPackerAheadTest, PacksAheadOnlyWhatPacksAsInOrder)
{
    struct SCase
    {
        const char* m_szName;
        const char* m_szScript;
        bool m_bAhead;
        bool m_bPacks;
    };
    const SCase aCases[] = {
        {"sets first used late",
         "set_position(in_anchor[1] + in_offset[1], in_anchor[2], in_anchor[3], 1)\n"
         "if HIGH then\nset_uv('high', in_texcoord[1], 2)\nset_color('bright', 2, 0, 0, 0.5)\nset_tangent(1, 2, 3)\nend\n"
         "set_uv('uv0', in_texcoord[1], in_texcoord[2])\n"
         "set_color('c', in_vertex_color[1], in_vertex_color[2], HIGH and 1.5 or in_vertex_color[3], HIGH and 0.5 or 1)\n"
         "set_normal(in_normal[1], in_normal[2], in_normal[3])",
         true, true},
        {"installed default", nullptr, true, true},
        {"global counter", "n = (n or 0) + 1\nset_position(n, 0, 0)", false, true},
        {"library", "set_position(math.floor(in_anchor[1]), 0, 0)", false, true},
        {"prints", "set_position(in_anchor[2], 0)\nif TOP then print('top', in_offset[2]) end", false, true},
        {"fails late", "set_position(in_anchor[2], 0)\nif HIGH then set_uv('x', 1) end", false, false},
        // Each share names few sets; the nodes they join name more than one may hold.
        {"too many sets joined",
         "local band = (in_anchor[3] + in_offset[3] - in_tree_extents[3]) / (in_tree_extents[6] - in_tree_extents[3])"
         " * 200 // 1\n"
         "set_uv(('n'):rep(band + 1), 0, 0)",
         false, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        if (c.m_szScript != nullptr)
            Script(WithHeights(c.m_szScript));
        else
            Script(ReadBytes(InstalledSamplePath("../mesh_packing/Default.lua")).toStdString());
        const SPackedNodes inOrder = PackNodes(false);
        bool bAhead = false;
        const SPackedNodes ahead = PackNodes(true, &bAhead);
        EXPECT_EQ(bAhead, c.m_bAhead);
        EXPECT_EQ(inOrder.m_bPacked, c.m_bPacks) << inOrder.m_strOutput.substr(0, 400);
        EXPECT_EQ(ahead.m_bPacked, inOrder.m_bPacked);
        EXPECT_EQ(ahead.m_strOutput, inOrder.m_strOutput);
        ASSERT_EQ(ahead.m_aNodes.size(), inOrder.m_aNodes.size());
        std::size_t uVertices = 0;
        for (std::size_t n = 0; n < ahead.m_aNodes.size(); ++n)
        {
            ExpectSamePacking(ahead.m_aNodes[n], inOrder.m_aNodes[n]);
            uVertices += inOrder.m_aNodes[n].m_aPositions.size();
        }
        if (c.m_bPacks)
        {
            EXPECT_GT(uVertices, 20000u);
        }
        if (std::string(c.m_szName) == "prints")
        {
            EXPECT_NE(inOrder.m_strOutput.find("[lua] top "), std::string::npos);
        }
        if (std::string(c.m_szName) == "sets first used late")
        {
            // The first use of "high" comes in a later share than the node's first vertex.
            EXPECT_TRUE(std::all_of(inOrder.m_aNodes.begin(), inOrder.m_aNodes.end(), [](const SPackedData& d)
                                    { return d.m_aUvSetNames == std::vector<std::string>{"uv0", "high"}; }));
        }
    }
}

// The exporters that run a mesh packer write on eight threads what they write on one.
TEST_F(CMeshPackerAheadTest, GameFbxAndUsdAreTheSameOnOneAndEightThreads)
{
    Script(WithHeights("set_position(in_anchor[1] + in_offset[1], in_anchor[2], in_anchor[3], 1)\n"
                    "if HIGH then set_uv('high', in_texcoord[1], 2) end\n"
                    "set_uv('uv0', in_texcoord[1], in_texcoord[2])\n"
                    "set_color('c', in_vertex_color[1], in_vertex_color[2], 1.5)"));
    for (const char* szFile : {"tree.fbx", "tree.usd"})
    {
        SCOPED_TRACE(szFile);
        const auto [one, eight] = BuildOnOneAndEightThreads(
            [&]
            {
                CTreeGeometry geometry(s_pSample->Model(), Options());
                s_pSample->Model().PrepareForExport(geometry);
                EXPECT_TRUE(geometry.BuildMaterials(nullptr));
                QTemporaryDir dir;
                const QString strPath = dir.path() + "/" + szFile;
                s_pSample->m_app.m_strText.clear();
                EXPECT_TRUE(geometry.Export(strPath.toStdString())) << s_pSample->m_app.m_strText;
                return std::pair{ReadBytes(strPath),
                                 QString::fromStdString(s_pSample->m_app.m_strText).replace(dir.path(), "DIR")};
            });
        EXPECT_GT(one.first.size(), 1000000);
        // Compared whole: a failure would otherwise print both files.
        EXPECT_TRUE(one.first == eight.first);
        EXPECT_EQ(one.second, eight.second);
    }
}

// An export cancelled before it writes any node, while its nodes are packed ahead, waits for them
// before its geometry goes: nothing is written and the cancel is reported.
TEST_F(CMeshPackerAheadTest, ACancelledExportWaitsForTheNodesPackedAhead)
{
    Script("set_position(in_anchor[1], in_anchor[2], in_anchor[3], 1)\nset_uv('uv0', in_texcoord[1], in_texcoord[2])");
    const int nSaved = omp_get_max_threads();
    omp_set_num_threads(8);
    for (const auto& [szFile, szPhase] : {std::pair{"tree.fbx", "Packing textures"}, {"tree.usd", "Exporting geometry"}})
    {
        SCOPED_TRACE(szFile);
        s_pSample->m_app.m_strText.clear();
        s_pSample->m_app.m_fnOnExportProgress = [szPhase = szPhase](const QString& strText) { return strText == szPhase; };
        QTemporaryDir dir;
        const QString strPath = dir.path() + "/" + szFile;
        {
            CTreeGeometry geometry(s_pSample->Model(), Options());
            s_pSample->Model().PrepareForExport(geometry);
            ASSERT_TRUE(geometry.BuildMaterials(nullptr));
            EXPECT_FALSE(geometry.Export(strPath.toStdString()));
        }
        s_pSample->m_app.m_fnOnExportProgress = nullptr;
        s_pSample->m_app.m_bExportCancelled = false;
        EXPECT_FALSE(QFileInfo::exists(strPath));
        EXPECT_NE(s_pSample->m_app.m_strText.find("cancelled"), std::string::npos) << s_pSample->m_app.m_strText;
    }
    omp_set_num_threads(nSaved);
}
