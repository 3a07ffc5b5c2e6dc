/*
 * Checks the export of placed trees to text files in two layouts, with tiling and failures, and a
 * few small queries of the model. A proxy node under the start node adds its list of placements to
 * the world building data. ExportForestFile writes that data to a file and reports to the console,
 * so the tests compare both the file read back and the text captured by the app. The last argument
 * selects the layout.
 */
#include "model/CTreeModel.h"

#include "scene/helpers/CSceneCamera.h"
#include "nodes/SWorldBuildingData.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/model/TestNodeTypes.h"
#include "tests/support/VectorExpect.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace
{
// A named array, because a string literal cannot be a template argument.
inline constexpr char g_szForestProxyKey[] = "Proxy";

// Stands in for a proxy: reports the placements a test gives it.
class CForestPlacementNode : public TModelTestNode<g_szForestProxyKey>
{
public:
    // Placements with the same name gather in one list, which is why a name may repeat in
    // m_aPlacements. The box grows by positions alone, so the size of a tree does not enter the
    // extents.
    void CollectWorldBuildingData(SWorldBuildingData& data, std::int32_t /*nNameSource*/,
                                  const QString& /*strFolder*/) override
    {
        for (const auto& [strName, instance] : m_aPlacements)
        {
            data.m_mapInstances[strName].push_back(instance);
            const SVector3 vecAt(instance[0], instance[1], instance[2]);
            data.m_box.AddPoint(vecAt);
        }
    }
    std::vector<std::pair<std::string, SWorldBuildingData::Instance>> m_aPlacements;
};

// Fills the 13 values of an instance: the position at 0 to 2, o0 and o1 at 3 and 4, and the scale
// at 12. The fixed values between them differ from each other, so the expected text shows which
// ones a layout writes and in what order.
SWorldBuildingData::Instance ForestInstance(float x, float y, float z, float o0, float o1, float fScale)
{
    return {x, y, z, o0, o1, 0.5f, 0.25f, 0.125f, 0.75f, 0.1f, 0.2f, 0.3f, fScale};
}

class CTreeModelForestExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_model.SetStartNode(&m_start);
        m_start.AddChild(&m_proxy, true);
    }
    void TearDown() override
    {
        // The proxy and the start node are destroyed before the model, so both are detached here.
        // Otherwise the start node and the model would be left holding pointers to destroyed
        // members.
        m_start.RemoveChild(&m_proxy, true);
        m_model.SetStartNode(nullptr);
    }
    QString Path(const char* pName) const { return m_dir.filePath(QString::fromLatin1(pName)); }
    // Returns a marker when the file cannot be opened, so that a missing file is not mistaken for
    // an empty one.
    static std::string Read(const QString& strPath)
    {
        QFile file(strPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<missing>");
    }

    CCaptureConsoleApp m_app;
    QTemporaryDir m_dir;
    CTreeModel m_model;
    CTestStartNode m_start;
    CForestPlacementNode m_proxy;
};
} // namespace

TEST_F(CTreeModelForestExportTest, ForestAndWorldBuildingLayouts)
{
    m_proxy.m_aPlacements = {{"C:/trees/oak.avp", ForestInstance(1, 2, 3, 0, 1, 2)},
                             {"birch.avp", ForestInstance(5, 6, 0, 1, 0, 1)}};

    // Layout 1 drops the folder from the name and writes the position, an angle and the scale. The
    // pair (0, 1) becomes -1.5708, minus a quarter turn, and (1, 0) becomes a negative zero,
    // printed as -0. Sorting uses the full name, so "C:/trees/oak.avp" precedes "birch.avp"
    // although "oak.avp" alone would not.
    m_model.ExportForestFile(Path("one.avf"), 0, 1, 1);
    // Names in byte order: upper case before lower case.
    EXPECT_EQ(Read(Path("one.avf")), "oak.avp\n1\n1 2 3 -1.5708 2\n\n"
                                     "birch.avp\n1\n5 6 0 -0 1\n\n");
    const std::string strReport = m_app.TakeText();
    // The tile is the extent of the positions: 5 - 1 = 4 by 6 - 2 = 4.
    EXPECT_NE(strReport.find("tile: 4 4\n"), std::string::npos) << strReport;
    EXPECT_NE(strReport.find("extents: { min:(X:1, Y:2, Z:0)\n  max:(X:5, Y:6, Z:3) }\n"), std::string::npos)
        << strReport;
    EXPECT_NE(strReport.find("1\toak.avp\n"), std::string::npos);
    EXPECT_NE(strReport.find("done [exported 2 trees]."), std::string::npos);

    // Layout 0 keeps the full name in quotes and writes the position, values 9 to 11, values 3 to
    // 5 and the scale. Values 6 to 8 appear in neither layout.
    m_model.ExportForestFile(Path("one.avwa"), 0, 1, 0);
    EXPECT_EQ(Read(Path("one.avwa")), "\"C:/trees/oak.avp\"\n1\n1 2 3 0.1 0.2 0.3 0 1 0.5 2\n\n"
                                      "\"birch.avp\"\n1\n5 6 0 0.1 0.2 0.3 1 0 0.5 1\n\n");
}

TEST_F(CTreeModelForestExportTest, TilesRepeatEachInstanceCentredOnTheTree)
{
    m_proxy.m_aPlacements = {{"a.avp", ForestInstance(0, 0, 0, 1, 0, 1)}, {"a.avp", ForestInstance(2, 1, 0, 1, 0, 1)}};
    m_model.ExportForestFile(Path("tiles.avf"), 0, 2, 1);
    const std::string strText = Read(Path("tiles.avf"));
    // Two instances, 3 x 3 tiles of 2 x 1, the middle tile at the tree.
    ASSERT_EQ(strText.rfind("a.avp\n18\n", 0), 0u) << strText;
    // The newlines on both sides make the search match a whole line. This is the instance at (0,
    // 0) moved back by one tile of 2 x 1.
    EXPECT_NE(strText.find("\n-2 -1 0 -0 1\n"), std::string::npos);
    EXPECT_NE(strText.find("\n0 0 0 -0 1\n"), std::string::npos);
    // The instance at (2, 1) moved forward by one tile: 2 + 2 = 4 and 1 + 1 = 2.
    EXPECT_NE(strText.find("\n4 2 0 -0 1\n"), std::string::npos);
    EXPECT_NE(m_app.TakeText().find("done [exported 18 trees]."), std::string::npos);
}

TEST_F(CTreeModelForestExportTest, NothingToWriteAndUnwritablePathsKeepEarlierFiles)
{
    m_model.ExportForestFile(Path("empty.avf"), 0, 1, 1);
    EXPECT_FALSE(QFile::exists(Path("empty.avf")));
    std::string strReport = m_app.TakeText();
    EXPECT_NE(strReport.find("<warning> No world building data available.\n"), std::string::npos);
    EXPECT_NE(strReport.find("done [exported 0 trees]."), std::string::npos);

    // With something to export, the missing folder is what makes the next call fail.
    m_proxy.m_aPlacements = {{"a.avp", ForestInstance(0, 0, 0, 1, 0, 1)}};
    const QString strMissing = Path("no such folder/out.avf");
    m_model.ExportForestFile(strMissing, 0, 1, 1);
    strReport = m_app.TakeText();
    EXPECT_NE(strReport.find("<error> Could not open [" + strMissing.toStdString() + "] for writing.\n"),
              std::string::npos);
    EXPECT_NE(strReport.find("done [exported 0 trees]."), std::string::npos);

    // An unknown format writes nothing, not even over an earlier file.
    {
        // The file is closed at the end of this block, so its text is on disk before the export
        // runs.
        QFile earlier(Path("kept.avf"));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    m_model.ExportForestFile(Path("kept.avf"), 0, 1, 7);
    EXPECT_EQ(Read(Path("kept.avf")), "earlier");
    EXPECT_NE(m_app.TakeText().find("done [exported 0 trees]."), std::string::npos);
}

TEST_F(CTreeModelForestExportTest, UniqueCameraNamesAndReports)
{
    struct SCase
    {
        std::vector<QString> m_astrExisting;
        QString m_strWanted;
        QString m_strExpected;
    };
    // A free name is kept and a taken one gets the number 2. A name that already ends in a number
    // counts on from there: with "Camera 2" and "Camera 3" taken, "Camera 2" becomes "Camera 4".
    const SCase aCases[] = {
        {{}, "Camera", "Camera"},
        {{"Camera"}, "Camera", "Camera 2"},
        {{"Camera 2", "Camera 3"}, "Camera 2", "Camera 4"},
        {{"Side view"}, "Side view", "Side view 2"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_strWanted.toStdString());
        // A new model for each case, so that cameras of earlier cases do not take up names.
        CTreeModel model;
        for (const QString& strName : c.m_astrExisting)
            model.CreateSceneCamera()->SetName(strName);
        EXPECT_EQ(model.MakeUniqueCameraName(c.m_strWanted), c.m_strExpected);
    }

    // Starts with a recognizable value to show that a failed query leaves the output untouched.
    SVector3 vecOut(7, 7, 7);
    EXPECT_FALSE(m_model.ClosestPointOnProjectionForces(SVector3(), vecOut));
    ExpectVectorNear(vecOut, SVector3(7, 7, 7));
    EXPECT_EQ(m_model.GetTriangleCount(), 0u);
    EXPECT_EQ(m_model.GetUserData(), QString());
    EXPECT_EQ(m_model.WriteStatistics(), QStringLiteral("Tree: 1 nodes, 0 polygons\n"));
}
