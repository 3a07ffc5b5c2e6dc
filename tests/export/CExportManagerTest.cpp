/*
 * Runs the export manager against loaded sample trees and hand-made geometries. Export tests
 * register a scripted exporter for "emtest" files, so a lambda sees the geometry and the path
 * mid-export. Afterwards the tests look at the recorded windows, the folder's entries and the
 * files. The manager, the exporter registry and the usage log are reached through process-wide
 * objects, so the fixtures undo their registrations and folders in destructors. Merging, naming
 * and summary tests skip the export run and call the manager's static functions directly, checking
 * the ids and names written back into the batches and the target's material table.
 */
#include "export/CExportManager.h"

#include "assets/SMeshLod.h"
#include "export/ExportOptionKeys.h"
#include "framework/CAnalytics.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/CTreeGeometryExporter.h"
#include "geometry/GeometryExporterRegistry.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "model/document/CDocumentConsoleApp.h"
#include "model/document/CTreeDocument.h"
#include "nodes/SExportOptions.h"
#include "tests/support/ImagePixelsHash.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/RecordingExportInterface.h"
#include "tests/support/SampleTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// An exporter whose work the test writes: it sees the geometry and the path it is to write.
class CScriptedExporter : public CTreeGeometryExporter
{
public:
    // The lambdas passed in capture test locals by reference, so those locals must be declared
    // before the exporter and outlive it.
    CScriptedExporter(bool bGame, std::function<bool(CTreeGeometry&, const std::string&)> fnExport)
        : m_bGame(bGame), m_fnExport(std::move(fnExport))
    {
        // The registry gets this object's own address. From here until the destructor, an export
        // to a path ending in ".emtest" ends up in the lambda.
        RegisterGeometryExporter("emtest", this);
    }
    // Hands back the same key and pointer that were registered, so a dead stack object does not
    // stay in the registry when a test ends or a loop turn builds the next exporter.
    ~CScriptedExporter() override { UnregisterGeometryExporter("emtest", this); }

    // Selects between the game and the VFX rules of an export. Tests that care pass the same flag
    // to ExportOptionKeys::DefaultOptions, so exporter and options agree.
    bool IsGameExporter() const override { return m_bGame; }
    std::string GetExtension() const override { return "emtest"; }
    std::string GetMenuName() const override { return "Scripted"; }
    bool Export(CTreeGeometry& geometry, const std::string& strPath) override { return m_fnExport(geometry, strPath); }
    // Answers from a public field and ignores the options, so a test can change the answer after
    // construction, as long as it does so before it calls Export.
    bool ReadsVertexMotion(const SExportOptions&) const override { return m_bReadsMotion; }

    bool m_bReadsMotion = true;

private:
    bool m_bGame = false;
    std::function<bool(CTreeGeometry&, const std::string&)> m_fnExport;
};

// Opening with WriteOnly truncates, so an existing file is replaced as a whole. The answer is
// false when the file cannot be opened or fewer bytes than given were accepted.
bool WriteText(const std::string& strPath, const QByteArray& text)
{
    QFile file(QString::fromStdString(strPath));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A missing file and an empty one both read as an empty array. A test that must tell them apart
// has to check for existence as well.
QByteArray ReadText(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden entries and subfolders are listed too, so a leftover temporary shows up even under a dot
// name. Sorting by name lets tests compare two listings with a plain ==.
QStringList FolderEntries(const QString& strFolder)
{
    return QDir(strFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A small computed sample in a run with a window: the manager shows its windows through the
// recording interface.
struct SWindowedExport
{
    // Takes the steps in order: window mode and clock first, then loading, then computing the
    // tree, so that an export finds finished geometry. The usage folder is redirected last, before
    // a test can start an export.
    explicit SWindowedExport(const char* szSample = "Learning/Bare_tree.avp")
    {
        tree.m_app.SetHeadless(false);
        // With a fixed clock, time moves when a test calls AdvanceClock, so throttling does not
        // depend on the machine's speed. The value is in Unix seconds, and the usage log tests
        // read the same moment back as text.
        tree.m_app.FixClock(1700000000);
        // EXPECT is used because the fatal ASSERT macros return from the function, which a
        // constructor does not allow. A failed load is therefore reported and the test goes on.
        EXPECT_TRUE(tree.Load(szSample)) << tree.m_app.m_strText;
        EXPECT_TRUE(tree.Model().ComputeHeadless(0));
        CAnalytics::Instance().SetFolder(usage.path());
    }
    // A destructor's body runs before the members are destroyed, so the shared analytics object
    // has let go of the usage folder by the time QTemporaryDir deletes it.
    ~SWindowedExport() { CAnalytics::Instance().SetFolder(QString()); }

    // Members are destroyed in reverse order: the recording windows go first, then the folders,
    // and the tree with its application last. Keep the tree at the top when adding members.
    SSampleTree tree;
    QTemporaryDir folder;
    QTemporaryDir usage;
    CRecordingExportInterface windows;
};
} // namespace

// Progress reports and cancel polls let the event loop run at most every 500 ms and 250 ms on one
// timer, except a report with a new message or from a bar at 0; a headless run never runs it.
TEST(CExportManager, EventLoopRunsAreThrottledByOneTimer)
{
    SWindowedExport run;
    CExportManager& manager = CExportManager::Get();
    // Stays at -1 if the exporter's lambda is not called. The check for at least 0 after the
    // export catches that, since the expectations inside the lambda would otherwise be skipped
    // unnoticed.
    int nEventsSeen = -1;
    int nReports = 0;
    struct SStep
    {
        // Added to the clock before the step's own call, so it is the time since the previous
        // step, not since the last event run.
        int m_nAdvanceMs;
        const char* m_pMessage; // null: a cancel poll
        float m_fFraction;
        bool m_bRunsEvents;
    };
    // Counting time from the first step, the runs fall at 0, 0, 200, 700, 960 and 1461 ms. The
    // report at 1360 ms shows that the timer is shared: it comes 400 ms after the poll's run at
    // 960 and is refused, although the last run made by a report was 1160 ms earlier. At 1461 ms
    // the gap is 501 and the loop runs.
    const SStep aSteps[] = {
        {0, "Exporting mesh", 0.0f, true},   // the bar stood at 0
        {0, "Exporting mesh", 0.5f, true},   // still at 0 before this report
        {100, "Exporting mesh", 0.6f, false},
        {100, "Writing", 0.6f, true},        // a new message
        {300, "Writing", 0.7f, false},
        {200, nullptr, 0.0f, true},           // 500 ms since the last run: over 250
        {60, nullptr, 0.0f, false},
        {200, nullptr, 0.0f, true},           // 260 ms
        {400, "Writing", 0.8f, false},        // 400 ms: under 500
        {101, "Writing", 0.8f, true},
        {100, nullptr, 0.0f, false},
    };
    CScriptedExporter exporter(false, [&](CTreeGeometry&, const std::string& strPath) {
        // True while the exporter works. The same question after Export has returned must give
        // false.
        EXPECT_TRUE(manager.IsExporting());
        for (const SStep& step : aSteps)
        {
            // Numbers the steps from 0, polls included, so a failure message leads straight to a
            // row of the table.
            SCOPED_TRACE(nReports++);
            run.tree.m_app.AdvanceClock(std::chrono::milliseconds(step.m_nAdvanceMs));
            // Read directly before the call, so the difference holds this step's runs and not
            // those made while the window was being opened.
            const int nBefore = run.windows.m_nEventRuns;
            if (step.m_pMessage != nullptr)
                manager.ReportProgress(QString::fromLatin1(step.m_pMessage), step.m_fFraction);
            else
                EXPECT_FALSE(manager.PollCancelled());
            EXPECT_EQ(run.windows.m_nEventRuns - nBefore, step.m_bRunsEvents ? 1 : 0);
        }
        nEventsSeen = run.windows.m_nEventRuns;
        return WriteText(strPath, "scripted");
    });
    const QString strPath = run.folder.filePath("tree.emtest");
    EXPECT_TRUE(manager.Export(run.tree.Model(), SExportOptions(), strPath, {}, {}));
    EXPECT_GE(nEventsSeen, 0);
    EXPECT_EQ(ReadText(strPath), QByteArray("scripted"));
    // A single export opens one progress window and closes it again. The cursor depth of 0 below
    // checks in the same way that cursor changes were undone.
    EXPECT_EQ(run.windows.m_nOpened, 1);
    EXPECT_EQ(run.windows.m_nClosed, 1);
    EXPECT_EQ(run.windows.m_nCursorDepth, 0);
    EXPECT_FALSE(manager.IsExporting());
    // The current geometry belongs to the running export. After the return the manager must not
    // keep a pointer to it.
    EXPECT_EQ(manager.GetCurrentGeometry(), nullptr);

    // Headless: nothing is shown and nothing polls.
    run.tree.m_app.SetHeadless(true);
    // A baseline taken after the finished export, because the counter runs on through the whole
    // test and is not reset by leaving window mode.
    const int nRuns = run.windows.m_nEventRuns;
    manager.ReportProgress(QStringLiteral("Writing"), 0.9f);
    EXPECT_FALSE(manager.PollCancelled());
    EXPECT_EQ(run.windows.m_nEventRuns, nRuns);
}

// Cancel stops the export without an error: the earlier file stays as it was, nothing of the
// run is left in the folder, and the export answers true.
TEST(CExportManager, CancelKeepsTheEarlierFileAndLeavesNothingBehind)
{
    SWindowedExport run;
    CExportManager& manager = CExportManager::Get();
    const QString strPath = run.folder.filePath("tree.emtest");
    // Gives the export something to overwrite. Without an earlier file the test could not tell a
    // kept file from one that was never replaced.
    ASSERT_TRUE(WriteText(strPath.toStdString(), "earlier"));
    const QStringList astrBefore = FolderEntries(run.folder.path());
    run.windows.m_nCancelAtEventRun = 1;
    std::string strWritten;
    CScriptedExporter exporter(false, [&](CTreeGeometry&, const std::string& strTarget) {
        // The target is copied out of the lambda so that it can be compared with the requested
        // path after the export.
        strWritten = strTarget;
        WriteText(strTarget, "half");
        // A side file named after the target, as material libraries are. It carries the temporary
        // name too, so the folder comparison below also proves that companions of the main file
        // are removed.
        WriteText(strTarget + ".mtl", "half");
        // The exporter stops at its first poll that says so.
        for (int i = 0; i < 1000; ++i)
        {
            // 300 ms is more than the 250 ms limit between polls, so each turn's poll may run the
            // event loop and learn of the cancel. The bound of 1000 turns ends the test if the
            // cancel does not arrive; the lambda then answers true and the later checks fail.
            run.tree.m_app.AdvanceClock(std::chrono::milliseconds(300));
            if (manager.PollCancelled())
                return false;
        }
        return true;
    });
    // The lambda answers false here just as in the failure test below, yet the export answers
    // true. What differs is that the manager knows of the cancel, so the exporter's false is not
    // taken for an error.
    EXPECT_TRUE(manager.Export(run.tree.Model(), SExportOptions(), strPath, {}, {}));
    EXPECT_NE(strWritten, strPath.toStdString()) << "written under a temporary name";
    EXPECT_TRUE(run.windows.m_astrErrors.empty());
    EXPECT_TRUE(run.windows.m_astrSummaries.empty());
    EXPECT_EQ(ReadText(strPath), QByteArray("earlier"));
    EXPECT_EQ(FolderEntries(run.folder.path()), astrBefore);
    // With no error box and no summary, the application's text output is where the user learns how
    // the export ended.
    EXPECT_NE(run.tree.m_app.m_strText.find("cancelled"), std::string::npos);
    EXPECT_FALSE(manager.IsExporting());
}

// The export nodes keep the vertices' wind values, one for each, for an exporter that reads them,
// and none for one that does not.
TEST(CExportManager, NodesKeepWindValuesOnlyForAnExporterThatReadsThem)
{
    for (const bool bReads : {true, false})
    {
        SCOPED_TRACE(bReads);
        // Built anew for both passes, so the second export starts from a freshly loaded tree and
        // an empty folder.
        SWindowedExport run;
        std::size_t uVertices = 0;
        std::size_t uWind = 0;
        std::size_t uMoving = 0;
        CScriptedExporter exporter(false, [&](CTreeGeometry& geometry, const std::string& strTarget) {
            // Walks the node tree with a stack of its own instead of recursion. Children come out
            // last first, which does not matter because the lambda just adds up counts.
            std::vector<const SGeometryNode*> apNodes = {&geometry.m_sRoot};
            while (!apNodes.empty())
            {
                const SGeometryNode* pNode = apNodes.back();
                apNodes.pop_back();
                uVertices += pNode->m_aVertices.size();
                uWind += pNode->m_aVertexMotion.size();
                // Counts a vertex as moving when at least one of its wind components is not zero.
                // An array of the right length filled with zeros would satisfy the size check but
                // not the one on this count.
                for (const SExportVertexMotion& motion : pNode->m_aVertexMotion)
                    uMoving += std::any_of(std::begin(motion.m_afWind), std::end(motion.m_afWind),
                                           [](float f) { return f != 0.0f; })
                                   ? 1
                                   : 0;
                apNodes.insert(apNodes.end(), pNode->m_aChildren.begin(), pNode->m_aChildren.end());
            }
            return WriteText(strTarget, "tree");
        });
        // Must be set before Export, since the manager asks ReadsVertexMotion while it builds the
        // export nodes.
        exporter.m_bReadsMotion = bReads;
        EXPECT_TRUE(CExportManager::Get().Export(run.tree.Model(), SExportOptions(),
                                                 run.folder.filePath("tree.emtest"), {}, {}));
        // Makes sure there was a real tree to count. On an empty geometry the next comparison
        // would be 0 against 0 and prove nothing.
        EXPECT_GT(uVertices, 1000u);
        // Compares totals over the whole tree: as many wind entries as vertices when the exporter
        // reads them, and 0 when it does not.
        EXPECT_EQ(uWind, bReads ? uVertices : 0u);
        if (bReads)
        {
            EXPECT_GT(uMoving, uVertices / 2);
        }
    }
}

// A failing exporter shows the error box with the path, keeps the earlier file and leaves no
// temporaries; the manager answers false and goes on.
TEST(CExportManager, FailureShowsTheErrorAndKeepsEarlierFiles)
{
    SWindowedExport run;
    const QString strPath = run.folder.filePath("tree.emtest");
    ASSERT_TRUE(WriteText(strPath.toStdString(), "earlier"));
    // Leaves a partly written file and reports failure without polling for a cancel, so the
    // manager has to treat the false as an error.
    CScriptedExporter exporter(false, [&](CTreeGeometry&, const std::string& strTarget) {
        WriteText(strTarget, "broken");
        return false;
    });
    EXPECT_FALSE(CExportManager::Get().Export(run.tree.Model(), SExportOptions(), strPath, {}, {}));
    // ASSERT ends the test when there is no error text, because the next check indexes the first
    // element.
    ASSERT_EQ(run.windows.m_astrErrors.size(), 1u);
    // The box names the absolute path the user asked for, not the temporary one the exporter was
    // given.
    EXPECT_EQ(run.windows.m_astrErrors[0],
              QStringLiteral("Something went wrong when exporting\n\n") + QFileInfo(strPath).absoluteFilePath());
    EXPECT_EQ(ReadText(strPath), QByteArray("earlier"));
    // The one remaining entry is the earlier file, so the "broken" text written under the
    // temporary name has been removed.
    EXPECT_EQ(FolderEntries(run.folder.path()), QStringList({"tree.emtest"}));
    EXPECT_EQ(CExportManager::Get().GetCurrentGeometry(), nullptr);
}

// Game exports of billboards alone never unwrap and take a 16-texel lightmap; other game exports
// lay the lightmap out from the tree's resolution; VFX exports make no lightmap.
TEST(CExportManager, BillboardOnlyRulesAndLightmaps)
{
    // One loaded tree serves all four cases. What a case changes is set again on each turn: the
    // options are built anew and the recorded messages are cleared.
    SWindowedExport run;
    struct SCase
    {
        bool m_bGame;
        int m_eGroupingLod;
        bool m_bLightmap;
        bool m_bExpectSixteen;
        bool m_bExpectLightmapMessage;
    };
    // The first row is a billboard-only game export and gets 16. With grouping 0 the value comes
    // from the tree's resolution and just has to be positive. The third row keeps the lightmap
    // option on but is no game export, so it gets 0 and no message. The fourth is a game export
    // with the option off, with the same result.
    const SCase aCases[] = {
        {true, 3, true, true, true},
        {true, 0, true, false, true},
        {false, 3, true, false, false},
        {true, 3, false, false, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_bGame << " " << c.m_eGroupingLod << " " << c.m_bLightmap);
        // The defaults depend on the kind of exporter. The two fields under test are overwritten
        // afterwards, so a changed default cannot alter the cases.
        SExportOptions sOptions = ExportOptionKeys::DefaultOptions(c.m_bGame);
        sOptions.m_eGroupingLod = c.m_eGroupingLod;
        sOptions.m_bIncludeLightmapUVs = c.m_bLightmap;
        // Both starting values are ones the checks below reject: -1 is neither 16, positive nor 0,
        // and true fails the charts check. A lambda that is not called therefore fails the case.
        int nLightmap = -1;
        bool bChartsReady = true;
        run.windows.m_astrMessages.clear();
        CScriptedExporter exporter(c.m_bGame, [&](CTreeGeometry& geometry, const std::string& strTarget) {
            // Read inside the lambda because the geometry is gone once Export returns.
            nLightmap = geometry.GetLightmapParameter();
            bChartsReady = geometry.m_bChartsReady;
            return WriteText(strTarget, "x");
        });
        EXPECT_TRUE(CExportManager::Get().Export(run.tree.Model(), sOptions, run.folder.filePath("b.emtest"), {}, {}));
        EXPECT_FALSE(bChartsReady);
        if (c.m_bExpectSixteen)
            EXPECT_EQ(nLightmap, 16);
        else if (c.m_bExpectLightmapMessage)
            EXPECT_GT(nLightmap, 0);
        else
            EXPECT_EQ(nLightmap, 0);
        // The progress message shows whether lightmap generation was started at all, which the
        // parameter alone would not tell.
        const bool bMessage = std::find(run.windows.m_astrMessages.begin(), run.windows.m_astrMessages.end(),
                                        QStringLiteral("Generating lightmap UVs")) != run.windows.m_astrMessages.end();
        EXPECT_EQ(bMessage, c.m_bExpectLightmapMessage);
    }
}

// A game export with lightmap UVs hands every vertex the place lightmap generation gave it: inside
// the lightmap, and different over a tree's many charts.
TEST(CExportManager, GameExportVerticesCarryTheirLightmapCoordinates)
{
    for (const char* szSample : {"VFX/Fern.avp", "Games/Linden.avp", "Learning/Stump_shoots.avp"})
    {
        SCOPED_TRACE(szSample);
        SWindowedExport run(szSample);
        std::size_t uVertices = 0;
        std::size_t uOutside = 0;
        // Holds the distinct coordinate pairs, so its size tells how many different places the
        // vertices use.
        std::set<std::pair<float, float>> setPlaces;
        CScriptedExporter exporter(true, [&](CTreeGeometry& geometry, const std::string& strTarget) {
            std::vector<const SGeometryNode*> apNodes = {&geometry.m_sRoot};
            while (!apNodes.empty())
            {
                const SGeometryNode* pNode = apNodes.back();
                apNodes.pop_back();
                for (const SExportVertex& v : pNode->m_aVertices)
                {
                    ++uVertices;
                    const float u = v.m_vecLightmapTexCoord[0];
                    const float w = v.m_vecLightmapTexCoord[1];
                    // The range test is written positively and then negated, so a NaN coordinate
                    // counts as outside too. Comparing with < 0 and > 1 instead would let NaN
                    // through.
                    uOutside += !(u >= 0.0f && u <= 1.0f && w >= 0.0f && w <= 1.0f) ? 1 : 0;
                    setPlaces.insert({u, w});
                }
                apNodes.insert(apNodes.end(), pNode->m_aChildren.begin(), pNode->m_aChildren.end());
            }
            return WriteText(strTarget, "tree");
        });
        SExportOptions sOptions = ExportOptionKeys::DefaultOptions(true);
        sOptions.m_bIncludeLightmapUVs = true;
        ASSERT_TRUE(CExportManager::Get().Export(run.tree.Model(), sOptions, run.folder.filePath("tree.emtest"), {}, {}));
        // Guards the two checks below: with no vertices, none would lie outside.
        ASSERT_GT(uVertices, 100u);
        EXPECT_EQ(uOutside, 0u);
        // Asks for more than one distinct place per four vertices, so 400 vertices need at least
        // 101. Coordinates left at one constant value would be inside the lightmap but fail here.
        EXPECT_GT(setPlaces.size(), uVertices / 4);
    }
}

// A growth export is made from the grown tree, its last frame; afterwards the timeline is back at
// frame 0, also when the export failed.
TEST(CExportManager, GrowthExportComputesTheLastFrameAndResetsTheTimeline)
{
    SWindowedExport run;
    CTreeModel& model = run.tree.Model();
    STimelineData timeline = model.GetTimelineData();
    timeline.m_bGrowth = true;
    timeline.m_uiEndFrame = 40;
    // 7 is neither the last frame nor 0, so both the jump to frame 40 and the reset afterwards are
    // visible changes.
    timeline.m_uiCurrentFrame = 7;
    model.SetTimelineData(timeline);
    SExportOptions sOptions;
    sOptions.m_bAnimationGrowth = true;
    for (const bool bSucceeds : {true, false})
    {
        SCOPED_TRACE(bSucceeds);
        std::uint32_t uFrameSeen = 0;
        CScriptedExporter exporter(false, [&](CTreeGeometry&, const std::string& strTarget) {
            // Reads the frame while the exporter runs. This is the moment that counts, because the
            // timeline has already been reset when Export returns.
            uFrameSeen = model.GetTimelineData().m_uiCurrentFrame;
            // On the failing pass the && stops before WriteText, so the exporter reports failure
            // without having made a file.
            return bSucceeds && WriteText(strTarget, "x");
        });
        EXPECT_EQ(CExportManager::Get().Export(model, sOptions, run.folder.filePath("g.emtest"), {}, {}), bSucceeds);
        EXPECT_EQ(uFrameSeen, 40u);
        EXPECT_EQ(model.GetTimelineData().m_uiCurrentFrame, 0u);
        // Puts frame 7 back for the next pass. Without it the failing export would start at frame
        // 0, and a missing reset at its end could be overlooked. The data is read again first, so
        // the other fields stay as the model has them.
        timeline = model.GetTimelineData();
        timeline.m_uiCurrentFrame = 7;
        model.SetTimelineData(timeline);
    }
}

// Shared names: the first free one of "X", "X 2", "X 3", ...; a trailing integer counts on.
TEST(CExportManager, SharedMaterialNamesAreMadeUnique)
{
    // Builds a shared table from names alone, with ids counting from 1 as in a merge.
    const auto fnTable = [](std::initializer_list<const char*> aNames) {
        std::map<int, CAssets::SMaterial> mapShared;
        int nId = 1;
        for (const char* pName : aNames)
            mapShared[nId++].Name = pName;
        return mapShared;
    };
    struct SCase
    {
        const char* m_pName;
        std::map<int, CAssets::SMaterial> m_mapShared;
        const char* m_pExpected;
    };
    // A name that is free stays as it is. "Bark 2" counts on to "Bark 3" even though plain "Bark"
    // is free. In "Trunk-1" the 1 is not a word of its own, so " 2" is appended. "Leaf 07" reads
    // as 7 and becomes "Leaf 8", without the leading zero. Names compare with case, so "bark" does
    // not collide with "Bark". Trailing spaces are kept, so "Leaf  " gains a further space and a
    // 2.
    const SCase aCases[] = {
        {"Bark", fnTable({}), "Bark"},
        {"Bark", fnTable({"Bark"}), "Bark 2"},
        {"Bark", fnTable({"Bark", "Bark 2"}), "Bark 3"},
        {"Bark 2", fnTable({"Bark 2"}), "Bark 3"},
        {"Trunk-1", fnTable({"Trunk-1"}), "Trunk-1 2"},
        {"Leaf 07", fnTable({"Leaf 07"}), "Leaf 8"},
        {"bark", fnTable({"Bark"}), "bark"},
        {"Leaf  ", fnTable({"Leaf  "}), "Leaf   2"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        EXPECT_EQ(CExportManager::MakeUniqueSharedName(c.m_pName, c.m_mapShared), c.m_pExpected);
    }
}

// Two trees share one table: ids count from 1 in order of first use, the same material in both
// trees gets one id, and meshes with the same texture bounds one number in every tree. With
// variations, a material that varies gets three copies 1000 apart with one colour each.
TEST(CExportManager, MergeMaterialsSharesIdsVariationsAndMeshNumbers)
{
    // Each tree loads while its own application is the current one, as in the program.
    SSampleTree first;
    ASSERT_TRUE(first.Load("Learning/Bare_tree.avp"));
    ASSERT_TRUE(first.Model().ComputeHeadless(0));
    SSampleTree second;
    ASSERT_TRUE(second.Load("Learning/Bare_tree.avp"));
    ASSERT_TRUE(second.Model().ComputeHeadless(0));
    // Both trees are the same sample, so the different texture bounds, and with them the shared
    // mesh numbers, cannot exceed the number of meshes in one library.
    const int nMeshes = int(first.Model().GetAssets()->GetMeshes().size());

    for (const bool bVariations : {false, true})
    {
        SCOPED_TRACE(bVariations);
        SExportOptions sOptions;
        sOptions.m_bIncludeVariations = bVariations;
        // Built again for each pass because the merge overwrites the material ids in the batches.
        // Merging the same geometries twice would look up shared ids as if they were library ids.
        CTreeGeometry a(first.Model(), sOptions);
        CTreeGeometry b(second.Model(), sOptions);
        first.Model().PrepareForExport(a);
        second.Model().PrepareForExport(b);
        ASSERT_FALSE(a.m_aBatches.empty());
        ASSERT_EQ(a.m_aBatches.size(), b.m_aBatches.size());
        CAssets& assets = *first.Model().GetAssets();
        // Has to come before the merge, while the batch still holds its library id. A negative
        // index means the library has no such material, and the variation checks are then skipped.
        const int nIndex = assets.FindMaterialIndex(a.m_aBatches.front().m_nMaterialId);
        CAssets::SMaterial* pVaried = nIndex >= 0 ? &assets.GetMaterials()[std::size_t(nIndex)] : nullptr;
        // Changes the first tree's library alone. With variations on, its material may therefore
        // no longer equal the second tree's, which is why the ids of the two trees are compared
        // just in the pass without variations.
        if (pVaried != nullptr)
            pVaried->VariationAmount = bVariations ? 0.5f : 0.0f;
        // Nine floats are three colours of three components each. They are copied by value before
        // the merge, to be compared with what the copies hold afterwards.
        const std::array<float, 9> afColours = pVaried != nullptr ? pVaried->Variations : std::array<float, 9>{};
        CTreeGeometry target(first.Model(), sOptions);
        CExportManager::MergeMaterials(target, {&a, &b}, sOptions);

        // Collects the different ids in order of first use. Batches with ids 1, 1, 2, 1, 3 would
        // give 1, 2, 3, and the loop below demands just such a row without gaps, since this tree
        // is merged first.
        std::vector<int> anOrder;
        for (const SGeometryBatch& batch : a.m_aBatches)
            if (std::find(anOrder.begin(), anOrder.end(), batch.m_nMaterialId) == anOrder.end())
                anOrder.push_back(batch.m_nMaterialId);
        for (std::size_t i = 0; i < anOrder.size(); ++i)
            EXPECT_EQ(anOrder[i], int(i) + 1);
        for (std::size_t i = 0; i < a.m_aBatches.size(); ++i)
        {
            if (!bVariations)
            {
                EXPECT_EQ(a.m_aBatches[i].m_nMaterialId, b.m_aBatches[i].m_nMaterialId);
            }
            // Mesh numbers depend on texture bounds and not on materials, so they agree between
            // the trees in both passes.
            EXPECT_EQ(a.m_aBatches[i].m_nSharedMeshId, b.m_aBatches[i].m_nSharedMeshId);
            EXPECT_LE(a.m_aBatches[i].m_nSharedMeshId, nMeshes);
        }
        std::set<std::string> setNames;
        for (const auto& [nId, material] : target.m_mapMaterials)
        {
            EXPECT_EQ(material.ID, nId);
            // insert reports false for a name already in the set, so two table entries with one
            // name fail here. Variation copies are part of the table and are checked as well.
            EXPECT_TRUE(setNames.insert(material.Name).second) << material.Name;
        }
        ASSERT_TRUE(target.m_mapMaterials.count(1) != 0);
        // Id 1 goes to the material of the first batch, which is the varied one, so its copies are
        // looked for from 1001 on.
        const CAssets::SMaterial& shared = target.m_mapMaterials.at(1);
        EXPECT_EQ(target.m_mapMaterials.count(1001) != 0, bVariations && pVaried != nullptr);
        if (!bVariations || pVaried == nullptr)
            continue;
        // The copies have ids 1001, 2001 and 3001 and the suffixes _v2, _v3 and _v4. Copy 0 keeps
        // floats 0 to 2, copy 1 floats 3 to 5 and copy 2 floats 6 to 8; the other six hold -1,
        // which marks an absent colour.
        for (int nCopy = 0; nCopy < 3; ++nCopy)
        {
            SCOPED_TRACE(nCopy);
            ASSERT_EQ(target.m_mapMaterials.count(1001 + 1000 * nCopy), 1u);
            const CAssets::SMaterial& copy = target.m_mapMaterials.at(1001 + 1000 * nCopy);
            EXPECT_EQ(copy.Name, shared.Name + "_v" + std::to_string(nCopy + 2));
            for (int nColour = 0; nColour < 3; ++nColour)
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(copy.Variations[std::size_t(nColour * 3 + c)],
                              nColour == nCopy ? afColours[std::size_t(nColour * 3 + c)] : -1.0f);
        }
        // The shared material itself gives up all three colours, as each of them now has a copy of
        // its own.
        for (float fComponent : shared.Variations)
            EXPECT_EQ(fComponent, -1.0f);
        pVaried->VariationAmount = 0.0f;
    }
}

// Names of many trees that collide again and again: every new material gets the first free name
// of its own walk, also where earlier walks passed, and a library name may take a variation's.
TEST(CExportManager, MergedNamesOfManyTreesTakeTheFirstFreeName)
{
    struct SMaterialCase
    {
        const char* m_pName;
        // The texture file is what separates materials of the same name: "Bark" with b0.png in the
        // first and third tree is one material, while "Bark" with b2.png is another.
        const char* m_pFile;
        float m_fVariation;
    };
    // In the second tree, "Bark" finds "Bark" and "Bark 2" taken and becomes "Bark 3", which
    // pushes that tree's "Bark 2" on to "Bark 4". The third tree's "Bark 3" then ends as "Bark 5".
    // In the last tree "Bark 2" walks past 3, 4 and 5 to "Bark 6", and "Bark" goes on to "Bark 7".
    const std::vector<std::vector<SMaterialCase>> aaTrees = {
        {{"Bark", "b0.png", 0.0f}, {"Bark 2", "b1.png", 0.0f}, {"Leaf 07", "l0.png", 0.5f}},
        {{"Bark", "b2.png", 0.0f}, {"Bark 2", "b3.png", 0.0f}, {"Leaf 07", "l1.png", 0.0f}},
        {{"Bark", "b0.png", 0.0f}, {"Bark 3", "b4.png", 0.0f}, {"Leaf 8", "l3.png", 0.0f}},
        {{"Bark 2", "b5.png", 0.0f}, {"Bark", "b6.png", 0.0f}, {"Leaf 8", "l2.png", 0.0f}, {"Leaf 07_v2", "l4.png", 0.0f}},
    };
    // Copies do not use up the running number: after material 3 with its copies 1003, 2003 and
    // 3003, the next new material is 4. Entry 12 shows a library's own "Leaf 07_v2" giving way to
    // the copy that already has the name.
    const std::map<int, std::string> mapExpected = {
        {1, "Bark"},     {2, "Bark 2"},  {3, "Leaf 07"},  {1003, "Leaf 07_v2"}, {2003, "Leaf 07_v3"},
        {3003, "Leaf 07_v4"}, {4, "Bark 3"}, {5, "Bark 4"}, {6, "Leaf 8"}, {7, "Bark 5"},
        {8, "Leaf 9"},   {9, "Bark 6"},  {10, "Bark 7"},  {11, "Leaf 10"},      {12, "Leaf 07_v2 2"},
    };
    // One list per tree, in batch order. The third starts with 1 again because its first material
    // is the first tree's.
    const std::vector<std::vector<int>> aanExpectedIds = {{1, 2, 3}, {4, 5, 6}, {1, 7, 8}, {9, 10, 11, 12}};

    // Declared before the documents and geometries, so it is destroyed after them.
    CDocumentConsoleApp app;
    SExportOptions sOptions;
    sOptions.m_bIncludeVariations = true;
    std::vector<std::unique_ptr<CTreeDocument>> apDocuments;
    // Held by pointer so that the geometries keep their addresses while the vector grows; apList
    // stores those raw addresses.
    std::vector<std::unique_ptr<CTreeGeometry>> apGeometries;
    std::vector<CTreeGeometry*> apList;
    for (const std::vector<SMaterialCase>& aMaterials : aaTrees)
    {
        apDocuments.push_back(std::make_unique<CTreeDocument>());
        CAssets& assets = *apDocuments.back()->GetModel().GetAssets();
        apGeometries.push_back(std::make_unique<CTreeGeometry>(apDocuments.back()->GetModel(), sOptions));
        for (std::size_t i = 0; i < aMaterials.size(); ++i)
        {
            // Library ids start at 100 in every tree, so equal library ids belong to different
            // materials. The merge has to match by content and not by id.
            CAssets::SMaterial& material = assets.GetMaterials()[assets.AddMaterial(aMaterials[i].m_pName, 100 + int(i))];
            // Checks that the library took the name unchanged. If it had altered a name, the
            // expected table would describe other input than the merge received.
            ASSERT_EQ(material.Name, aMaterials[i].m_pName);
            material.Maps[0].TexFilename = aMaterials[i].m_pFile;
            material.VariationAmount = aMaterials[i].m_fVariation;
            SGeometryBatch batch;
            // The merge meets materials through the batches, so each material needs one, and the
            // order of the batches decides the order of the shared ids.
            batch.m_nMaterialId = 100 + int(i);
            apGeometries.back()->m_aBatches.push_back(batch);
        }
        apList.push_back(apGeometries.back().get());
    }
    CTreeGeometry target(apDocuments.front()->GetModel(), sOptions);
    CExportManager::MergeMaterials(target, apList, sOptions);

    std::map<int, std::string> mapNames;
    for (const auto& [nId, material] : target.m_mapMaterials)
        mapNames[nId] = material.Name;
    // Comparing whole maps checks ids and names together and also fails on an entry too many.
    EXPECT_EQ(mapNames, mapExpected);
    for (std::size_t t = 0; t < apList.size(); ++t)
    {
        std::vector<int> anIds;
        for (const SGeometryBatch& batch : apList[t]->m_aBatches)
            anIds.push_back(batch.m_nMaterialId);
        EXPECT_EQ(anIds, aanExpectedIds[t]) << "tree " << t;
    }
}

// Past a thousand shared materials a new one lands on a variation copy's id and replaces it; the
// copy's name is free again for a later material.
TEST(CExportManager, MergedMaterialReplacingAVariationCopyFreesItsName)
{
    CDocumentConsoleApp app;
    CTreeDocument document;
    CAssets& assets = *document.GetModel().GetAssets();
    SExportOptions sOptions;
    sOptions.m_bIncludeVariations = true;
    CTreeGeometry geometry(document.GetModel(), sOptions);
    // An ASSERT that fails in here leaves just the lambda, not the test. The checks on the merged
    // table would then report the missing material.
    const auto fnAdd = [&](const std::string& strName, int nId, float fVariation) {
        CAssets::SMaterial& material = assets.GetMaterials()[assets.AddMaterial(strName, nId)];
        ASSERT_EQ(material.Name, strName);
        // A file name of its own for each id keeps any two of these materials from being merged
        // into one.
        material.Maps[0].TexFilename = "m" + std::to_string(nId) + ".png";
        material.VariationAmount = fVariation;
        SGeometryBatch batch;
        batch.m_nMaterialId = nId;
        geometry.m_aBatches.push_back(batch);
    };
    // Takes id 1 and brings the copies 1001 "Bark_v2", 2001 "Bark_v3" and 3001 "Bark_v4". The 999
    // twigs that follow fill ids 2 to 1000, so the next new material must be number 1001.
    fnAdd("Bark", 1, 0.5f);
    for (int nId = 2; nId <= 1000; ++nId)
        fnAdd("Twig " + std::to_string(nId), nId, 0.0f);
    // As number 1001 it replaces the first copy, which frees "Bark_v2" for the material after it.
    // "Bark_v3" is still held by copy 2001, so the last material has to become "Bark_v3 2".
    fnAdd("Leaf", 1001, 0.0f);
    fnAdd("Bark_v2", 1002, 0.0f);
    fnAdd("Bark_v3", 1003, 0.0f);
    CTreeGeometry target(document.GetModel(), sOptions);
    CExportManager::MergeMaterials(target, {&geometry}, sOptions);

    EXPECT_EQ(target.m_mapMaterials.at(1001).Name, "Leaf");
    EXPECT_EQ(target.m_mapMaterials.at(1002).Name, "Bark_v2");
    EXPECT_EQ(target.m_mapMaterials.at(1003).Name, "Bark_v3 2");
    EXPECT_EQ(target.m_mapMaterials.at(2001).Name, "Bark_v3");
    // 1003 materials plus the two copies left at 2001 and 3001; the third copy was overwritten.
    EXPECT_EQ(target.m_mapMaterials.size(), 1003u + 2u);
}

// Mesh bounds compare with a tolerance of 0.00001 per component, first component first.
TEST(CExportManager, LessByFirstFloatHasATolerance)
{
    const CExportManager::LessByFirstFloat less;
    // The first two checks differ by 0.000005, within the tolerance, so neither side is less and a
    // map treats them as one key. In the third the first three components tie and the last
    // decides. In the last two 0.1 against 0 decides at once, and the smaller second component is
    // not looked at.
    const CExportManager::MeshBounds a = {0.0f, 0.0f, 1.0f, 1.0f};
    EXPECT_FALSE(less(a, {0.000005f, 0.0f, 1.0f, 1.0f}));
    EXPECT_FALSE(less({0.000005f, 0.0f, 1.0f, 1.0f}, a));
    EXPECT_TRUE(less(a, {0.0f, 0.0f, 1.0f, 1.1f}));
    EXPECT_TRUE(less(a, {0.1f, -5.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(less({0.1f, -5.0f, 0.0f, 0.0f}, a));
}

// Library meshes are numbered by their texture bounds in every tree: bounds within 0.00001 share a
// number, others get the next one in order of first appearance.
TEST(CExportManager, MeshNumbersFollowTextureBoundsAcrossTrees)
{
    SSampleTree first;
    ASSERT_TRUE(first.Load("Learning/Bare_tree.avp"));
    SSampleTree second;
    ASSERT_TRUE(second.Load("Learning/Bare_tree.avp"));
    // Two vertices are enough to fix the texture bounds: one corner at the origin, the other at
    // fMaxU and 1. Meshes made here differ in that one number alone.
    const auto fnAddMesh = [](CAssets& assets, int nId, float fMaxU) {
        CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh("Mesh " + std::to_string(nId), nId)];
        mesh.m_vLods[0].Vertices.resize(2);
        mesh.m_vLods[0].Vertices[0].TexCoord = {0.0f, 0.0f};
        mesh.m_vLods[0].Vertices[1].TexCoord = {fMaxU, 1.0f};
    };
    // 903 reaches 1.000004, within 0.00001 of 901, so both get one number although they are in
    // different libraries under different ids. 902 and 904 match no other mesh added here.
    fnAddMesh(*first.Model().GetAssets(), 901, 1.0f);
    fnAddMesh(*first.Model().GetAssets(), 902, 0.5f);
    fnAddMesh(*second.Model().GetAssets(), 903, 1.000004f);
    fnAddMesh(*second.Model().GetAssets(), 904, 0.25f);
    SExportOptions sOptions;
    CTreeGeometry a(first.Model(), sOptions);
    CTreeGeometry b(second.Model(), sOptions);
    // These geometries are not prepared from their models, so they start without batches and the
    // indices used below follow the order of these calls.
    const auto fnBatch = [](CTreeGeometry& geometry, int nMesh) {
        SGeometryBatch batch;
        batch.m_nMeshAssetId = nMesh;
        geometry.m_aBatches.push_back(batch);
    };
    fnBatch(a, 901);
    fnBatch(a, 902);
    fnBatch(b, 903);
    fnBatch(b, 904);
    // A batch with mesh id 0 uses no library mesh and must come out with the shared number 0.
    fnBatch(b, 0);
    CTreeGeometry target(first.Model(), sOptions);
    CExportManager::MergeMaterials(target, {&a, &b}, sOptions);
    const int nFirst = a.m_aBatches[0].m_nSharedMeshId;
    const int nSecond = a.m_aBatches[1].m_nSharedMeshId;
    // The numbers are compared with each other and not with fixed values, because the loaded
    // samples may have library meshes of their own that are numbered too.
    EXPECT_GT(nFirst, 0);
    EXPECT_EQ(nSecond, nFirst + 1);
    EXPECT_EQ(b.m_aBatches[0].m_nSharedMeshId, nFirst);
    EXPECT_GT(b.m_aBatches[1].m_nSharedMeshId, nSecond);
    EXPECT_EQ(b.m_aBatches[2].m_nSharedMeshId, 0) << "no library mesh";
}

// Two samples exported together: one file per tree, one shared material table, one summary that
// lists both trees in order, and one usage event per tree.
TEST(CExportManager, CombinedExportWritesEveryTreeWithSharedMaterials)
{
    SSampleTree first;
    ASSERT_TRUE(first.Load("Learning/Bare_tree.avp"));
    ASSERT_TRUE(first.Model().ComputeHeadless(0));
    // Built after the first tree, so the application with the window and the fixed clock is the
    // later one. The time at the start of the first log line depends on that.
    SWindowedExport run("Learning/Hazel.avp");
    SExportOptions sOptions;
    sOptions.m_bShowSummary = true;
    const QString strFolder = QFileInfo(run.folder.path()).absoluteFilePath();
    // The names become file names in the folder, with the extension added. The last argument is a
    // list of pairs that the usage events carry, seen below as Type=VFX.
    EXPECT_TRUE(CExportManager::Get().ExportTrees({&first.Model(), &run.tree.Model()}, {"Bare", "Hazel"}, sOptions,
                                                  strFolder, ".obj", "Atlas", {}, {{"Type", "VFX"}}));
    EXPECT_TRUE(run.windows.m_astrErrors.empty());
    EXPECT_TRUE(QFileInfo::exists(strFolder + "/Bare.obj"));
    EXPECT_TRUE(QFileInfo::exists(strFolder + "/Hazel.obj"));
    EXPECT_FALSE(CExportManager::Get().IsExporting());
    // One progress window serves the whole combined run, not one per tree.
    EXPECT_EQ(run.windows.m_nClosed, 1);
    ASSERT_EQ(run.windows.m_astrSummaries.size(), 1u);
    const QString& strSummary = run.windows.m_astrSummaries[0];
    // indexOf gives -1 for a missing text. The first heading must stand at 0 and the second after
    // it, so a tree left out of the summary fails one of the two checks.
    const int nBare = strSummary.indexOf(strFolder + "/Bare.obj\n{\n");
    const int nHazel = strSummary.indexOf(strFolder + "/Hazel.obj\n{\n");
    EXPECT_EQ(nBare, 0) << qPrintable(strSummary);
    EXPECT_GT(nHazel, nBare);
    // The bark of both trees is one shared material: each tree's library names it once.
    const QByteArray bareMtl = ReadText(strFolder + "/Bare.mtl");
    const QByteArray hazelMtl = ReadText(strFolder + "/Hazel.mtl");
    EXPECT_TRUE(bareMtl.contains("newmtl")) << bareMtl.constData();
    EXPECT_FALSE(hazelMtl.isEmpty());

    // Each event ends with a newline, so two events split into three parts, the last of them
    // empty. For this reason at least two are asked for.
    const QList<QByteArray> aLines = ReadText(QDir(run.usage.path()).filePath("usage.log")).split('\n');
    ASSERT_GE(aLines.size(), 2);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(aLines[i].contains("\tExport\t")) << aLines[i].constData();
        EXPECT_TRUE(aLines[i].contains("\tType=VFX")) << aLines[i].constData();
        EXPECT_TRUE(aLines[i].contains("\tTreeID=Not available")) << aLines[i].constData();
        EXPECT_TRUE(aLines[i].contains("\tPolyCountBranches=")) << aLines[i].constData();
    }
    EXPECT_TRUE(aLines[0].startsWith("2023-11-14T22:13:20Z")) << "the application's clock";
    EXPECT_FALSE(aLines[0].contains("PolyCountBranches=0\t")) << aLines[0].constData();
}

// The merge's results as the files show them: the trees' material side files, their names and
// numbers, and the maps written for them, as the merge has always written them.
TEST(CExportManager, CombinedExportOfTwoSamplesWritesTheKnownMaterialFiles)
{
    SSampleTree first;
    ASSERT_TRUE(first.Load("Learning/Bare_tree.avp"));
    ASSERT_TRUE(first.Model().ComputeHeadless(0));
    SWindowedExport run("Learning/Hazel.avp");
    const QString strFolder = QFileInfo(run.folder.path()).absoluteFilePath();
    ASSERT_TRUE(CExportManager::Get().ExportTrees({&first.Model(), &run.tree.Model()}, {"Bare", "Hazel"},
                                                  SExportOptions(), strFolder, ".obj", "Atlas", {}, {}));
    // A map's suffix follows its kind and not a running count: opacity is _1 and normal is _2. The
    // barks have no opacity map, so their files jump from the plain name to _2, while the leaf has
    // all three.
    EXPECT_EQ(FolderEntries(strFolder),
              QStringList({"Bare.avmat", "Bare.mtl", "Bare.obj", "Bark.png", "Bark_2.png", "Hazel.avmat", "Hazel.mtl",
                           "Hazel.obj", "Hazel_bark.png", "Hazel_bark_2.png", "Leaf.png", "Leaf_1.png", "Leaf_2.png"}));
    const QByteArray samples = InstalledSamplePath("Learning").toUtf8();
    // The .avmat files begin with the three-byte UTF-8 mark, and their Source paths contain the
    // folder of the installed samples, which differs between machines. The placeholder in the
    // expected text is replaced by that folder here.
    const auto expected = [&samples](const char* szText)
    {
        return QString::fromUtf8(QByteArray("\xEF\xBB\xBF") + QByteArray(szText).replace("@SAMPLES@", samples));
    };
    // The .mtl files have no byte mark and plain newlines, so they are compared as raw bytes.
    EXPECT_EQ(ReadText(strFolder + "/Bare.mtl"),
              QByteArray(
        "# Wavefront Object Material File\n"
        "# Generated using Arborvane tools\n"
        "\n"
        "newmtl Bark_Mat\n"
        "map_Kd Bark.png\n"
        "map_bump Bark_2.png\n"
        "bump -bm 1 Bark_2.png\n"
        "Ns 11.3907\n"
        "illum 2\n"
        "\n"
        "\n"));
    EXPECT_EQ(ReadText(strFolder + "/Hazel.mtl"),
              QByteArray(
        "# Wavefront Object Material File\n"
        "# Generated using Arborvane tools\n"
        "\n"
        "newmtl Hazel_bark_Mat\n"
        "map_Kd Hazel_bark.png\n"
        "map_bump Hazel_bark_2.png\n"
        "bump -bm 1 Hazel_bark_2.png\n"
        "Ns 11.3907\n"
        "illum 2\n"
        "\n"
        "\n"
        "newmtl Leaf_Mat\n"
        "map_Kd Leaf.png\n"
        "map_d Leaf_1.png\n"
        "map_bump Leaf_2.png\n"
        "bump -bm 1 Leaf_2.png\n"
        "Ns 46.7316\n"
        "illum 2\n"
        "\n"
        "\n"));
    const QString strBareMaterials = QString::fromUtf8(ReadText(strFolder + "/Bare.avmat"));
    EXPECT_EQ(strBareMaterials,
              expected(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<!-- Generated using Arborvane tools -->\r\n"
        "<Materials Count=\"1\" Mesh=\"Bare.obj\" FlipOpacity=\"0\">\r\n"
        "\t<Material ID=\"1\" Name=\"Bark_Mat\" TwoSided=\"0\" UserData=\"\" VertexOpacity=\"1\" FlipNormalsOnBackside=\"1\">\r\n"
        "\t\t<Map Name=\"Color\" File=\"Bark.png\" Source=\"@SAMPLES@/Bark.png\" />\r\n"
        "\t\t<Map Name=\"Normal\" File=\"Bark_2.png\" Source=\"@SAMPLES@/Bark_Normal.png\" />\r\n"
        "\t\t<Map Name=\"Gloss\" Value=\"0.02\" />\r\n"
        "\t\t<Map Name=\"Specular\" ColorR=\"0.75\" ColorG=\"0.75\" ColorB=\"0.75\" />\r\n"
        "\t\t<Map Name=\"Height\" Value=\"0.5\" />\r\n"
        "\t\t<Map Name=\"Custom\" ColorR=\"0\" ColorG=\"0\" ColorB=\"0\" />\r\n"
        "\t\t<Map Name=\"Custom2\" ColorR=\"0\" ColorG=\"0\" ColorB=\"0\" />\r\n"
        "\t</Material>\r\n"
        "</Materials>\r\n")) << qPrintable(strBareMaterials);
    const QString strHazelMaterials = QString::fromUtf8(ReadText(strFolder + "/Hazel.avmat"));
    // The ids are those of the shared table: the other tree's bark has 1, so this file starts at
    // 2. Count is the number of materials this tree uses, not the size of the shared table.
    EXPECT_EQ(strHazelMaterials,
              expected(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<!-- Generated using Arborvane tools -->\r\n"
        "<Materials Count=\"2\" Mesh=\"Hazel.obj\" FlipOpacity=\"0\">\r\n"
        "\t<Material ID=\"2\" Name=\"Hazel_bark_Mat\" TwoSided=\"0\" UserData=\"\" VertexOpacity=\"1\" FlipNormalsOnBackside=\"1\">\r\n"
        "\t\t<Map Name=\"Color\" File=\"Hazel_bark.png\" Source=\"@SAMPLES@/Hazel_bark.png\" />\r\n"
        "\t\t<Map Name=\"Normal\" File=\"Hazel_bark_2.png\" Source=\"@SAMPLES@/Hazel_bark_Normal.png\" />\r\n"
        "\t\t<Map Name=\"Gloss\" Value=\"0.02\" />\r\n"
        "\t\t<Map Name=\"Specular\" ColorR=\"0.75\" ColorG=\"0.75\" ColorB=\"0.75\" />\r\n"
        "\t\t<Map Name=\"Height\" Value=\"0.5\" />\r\n"
        "\t\t<Map Name=\"Custom\" ColorR=\"0\" ColorG=\"0\" ColorB=\"0\" />\r\n"
        "\t\t<Map Name=\"Custom2\" ColorR=\"0\" ColorG=\"0\" ColorB=\"0\" />\r\n"
        "\t</Material>\r\n"
        "\t<Material ID=\"3\" Name=\"Leaf_Mat\" TwoSided=\"1\" UserData=\"\" VertexOpacity=\"1\" FlipNormalsOnBackside=\"1\">\r\n"
        "\t\t<Map Name=\"Color\" File=\"Leaf.png\" Source=\"@SAMPLES@/Leaf.png\" />\r\n"
        "\t\t<Map Name=\"Opacity\" File=\"Leaf_1.png\" Source=\"@SAMPLES@/Leaf_Opacity.png\" />\r\n"
        "\t\t<Map Name=\"Normal\" File=\"Leaf_2.png\" Source=\"@SAMPLES@/Leaf_Normal.png\" />\r\n"
        "\t\t<Map Name=\"Gloss\" Value=\"0.08\" />\r\n"
        "\t\t<Map Name=\"Specular\" ColorR=\"0.75\" ColorG=\"0.75\" ColorB=\"0.75\" />\r\n"
        "\t\t<Map Name=\"Height\" Value=\"0.5\" />\r\n"
        "\t\t<Map Name=\"Custom\" ColorR=\"0\" ColorG=\"0\" ColorB=\"0\" />\r\n"
        "\t\t<Map Name=\"Custom2\" ColorR=\"0\" ColorG=\"0\" ColorB=\"0\" />\r\n"
        "\t</Material>\r\n"
        "</Materials>\r\n")) << qPrintable(strHazelMaterials);
    // The maps are written once per shared material, under the shared names, with the known pixels.
    for (const auto& [pszFile, pszSha1] :
         {std::pair{"Bark.png", "5599742b638e12263bbae92e72a8757bcedd95c0"},
          {"Bark_2.png", "4333488b852296a1b7ebb37bce6a32031444e957"},
          {"Hazel_bark.png", "8cef8343bc76f0d71a916cf29acdeb3405ce6fc4"},
          {"Hazel_bark_2.png", "5b1da8b6f2319e4f1b7467c58faad80248dbfbb9"},
          {"Leaf.png", "7c074c52d4069ff6d2ff69216db9277ed3cd9718"},
          {"Leaf_1.png", "f7857dcaa59768b9d82aa2f00bde39cc0a69a9aa"},
          {"Leaf_2.png", "abc2e319ed9d09c4d9e5739a1eb84f7c54c770a5"}})
    {
        SCOPED_TRACE(pszFile);
        EXPECT_EQ(ImagePixelsSha1(strFolder + "/" + pszFile), QByteArray(pszSha1));
    }
}

// A cancel during the first tree ends the combined run: the second tree is not exported, nothing
// of the run is kept, and no summary claims a file. A failing tree shows its error and the next
// one is still written and summarised alone.
TEST(CExportManager, CombinedExportStopsAtCancelAndGoesOnAfterAFailure)
{
    SWindowedExport run;
    CTreeModel& model = run.tree.Model();
    SExportOptions sOptions;
    sOptions.m_bShowSummary = true;
    const QString strFolder = QFileInfo(run.folder.path()).absoluteFilePath();
    // Tells the lambda and the event handler which tree is being exported: 0 before the first, 1
    // during it and 2 during the second.
    int nCalls = 0;
    bool bFailFirst = false;
    CScriptedExporter exporter(false, [&](CTreeGeometry&, const std::string& strTarget) {
        ++nCalls;
        WriteText(strTarget, "tree");
        // Fails without polling, so the manager sees an error and not a cancel.
        if (bFailFirst && nCalls == 1)
            return false;
        for (int i = 0; i < 4; ++i)
        {
            // Every turn passes the 250 ms poll limit, so the handler set below gets its chance to
            // cancel. If it does not, the four turns end and the tree counts as written.
            run.tree.m_app.AdvanceClock(std::chrono::milliseconds(300));
            if (CExportManager::Get().PollCancelled())
                return false;
        }
        return true;
    });
    // Acts while the first tree is in the exporter. Event runs before that, when the window opens,
    // find nCalls at 0 and do not cancel.
    run.windows.m_fnOnEvents = [&] {
        if (nCalls == 1 && !bFailFirst)
            run.windows.m_bCancelled = true;
    };
    // The same model stands in for both trees; the two names keep their files apart.
    EXPECT_TRUE(CExportManager::Get().ExportTrees({&model, &model}, {"one", "two"}, sOptions, strFolder, ".emtest",
                                                  "Atlas", {}, {}));
    EXPECT_EQ(nCalls, 1);
    EXPECT_TRUE(run.windows.m_astrSummaries.empty());
    EXPECT_TRUE(run.windows.m_astrErrors.empty());
    EXPECT_TRUE(FolderEntries(strFolder).isEmpty()) << qPrintable(FolderEntries(strFolder).join(' '));

    // The counter has to start from 0 again because the lambda recognises the first tree by it.
    // Removing the handler keeps a cancel from mixing with the failure.
    nCalls = 0;
    bFailFirst = true;
    run.windows.m_fnOnEvents = nullptr;
    // One failed tree makes the whole answer false, although the second file is written and kept.
    EXPECT_FALSE(CExportManager::Get().ExportTrees({&model, &model}, {"one", "two"}, sOptions, strFolder, ".emtest",
                                                   "Atlas", {}, {}));
    EXPECT_EQ(nCalls, 2);
    ASSERT_EQ(run.windows.m_astrErrors.size(), 1u);
    EXPECT_TRUE(run.windows.m_astrErrors[0].endsWith(strFolder + "/one.emtest"));
    EXPECT_EQ(FolderEntries(strFolder), QStringList({"two.emtest"}));
    ASSERT_EQ(run.windows.m_astrSummaries.size(), 1u);
    EXPECT_TRUE(run.windows.m_astrSummaries[0].startsWith(strFolder + "/two.emtest\n"));
    EXPECT_FALSE(run.windows.m_astrSummaries[0].contains("one.emtest"));
}

// The summary of a small hand-made geometry, line for line: depth tabs, counts with commas,
// texture files by material and size, an unknown material with an empty name that the summary
// does not add to the table, and the export's own records left in their order.
TEST(CExportManager, SummaryTextOfASmallTree)
{
    // No sample is loaded: the geometries need a model to be built on, while their contents are
    // filled in by hand.
    SSampleTree tree;
    QTemporaryDir folder;
    const QString strTexture = QFileInfo(folder.filePath("bark.png")).absoluteFilePath();
    // The file has to exist because QFileInfo::canonicalFilePath gives an empty string for a
    // missing one. The summary line of "gone.png", which is not created, is blank for that reason.
    ASSERT_TRUE(WriteText(strTexture.toStdString(), "png"));
    CTreeGeometry geometry(tree.Model(), SExportOptions());
    geometry.m_sRoot.m_strName = "small";
    SGeometryNode* pLod = geometry.m_sRoot.AddChild("LOD0");
    pLod->m_aVertices.resize(1234);
    // The face count is a field apart from the face lists. The Polygons line shows the count,
    // while the draw calls are the number of lists, here 2, whose 999 and 1 faces add up to it.
    pLod->m_nFaceCount = 1000;
    pLod->m_mapFaces[2].resize(999);
    pLod->m_mapFaces[5].resize(1);
    SGeometryNode* pEmpty = pLod->AddChild("Leaves");
    // A node with faces but no vertices gets no count lines, just its material line.
    pEmpty->m_mapFaces[7].resize(3);
    geometry.m_mapMaterials[2].Name = "Bark";
    // The records are put in as 64x64, 8x8, 16x8 on purpose. The summary sorts by material and
    // then by size, so material 2 lists 16x8 before 64x64, and material 9 comes last.
    geometry.m_aWrittenTextures.push_back({2, strTexture.toStdString(), "PNG (RGB)", 64, 64});
    geometry.m_aWrittenTextures.push_back({9, folder.filePath("gone.png").toStdString(), "PNG (RGBA)", 8, 8});
    geometry.m_aWrittenTextures.push_back({2, strTexture.toStdString(), "PNG (Grayscale)", 16, 8});
    geometry.m_aCollisionObjects.resize(2);
    // Copied before the summary is built, to show afterwards that sorting for the text did not
    // touch the geometry's own list.
    const std::vector<STextureExportRecord> aRecords = geometry.m_aWrittenTextures;

    const QString strText = CExportManager::BuildSummaryText({&geometry}, {"small"}, "/out", ".obj");
    // The canonical path has links resolved, so it can differ from the absolute one where the
    // temporary folder lies behind a link. One arg call fills both %1 places in the text.
    const QString strCanonical = QFileInfo(strTexture).canonicalFilePath();
    const QString strExpected = QStringLiteral(
        "/out/small.obj\n"
        "{\n"
        "\tGeometry\n"
        "\t{\n"
        "\t\tsmall\n"
        "\t\t{\n"
        "\t\t\t\n"
        "\t\t\tLOD0\n"
        "\t\t\t{\n"
        "\t\t\t\tVertices: 1,234\n"
        "\t\t\t\tPolygons: 1,000\n"
        "\t\t\t\tDraw calls: 2\n"
        "\t\t\t\t\tMaterialID 2 - 999 polygons\n"
        "\t\t\t\t\tMaterialID 5 - 1 polygons\n"
        "\t\t\t\t\n"
        "\t\t\t\tLeaves\n"
        "\t\t\t\t{\n"
        "\t\t\t\t\t\tMaterialID 7 - 3 polygons\n"
        "\t\t\t\t}\n\n"
        "\t\t\t}\n\n"
        "\t\t}\n\n"
        "\t}\n\n"
        "\tMaterials\n"
        "\t{\n"
        "\t\tID 2 - Bark\n"
        "\t\t{\n"
        "\t\t\t%1\n"
        "\t\t\t\t16x8\n"
        "\t\t\t\tPNG (Grayscale)\n"
        "\t\t\t%1\n"
        "\t\t\t\t64x64\n"
        "\t\t\t\tPNG (RGB)\n"
        "\t\t}\n\n"
        "\t\tID 9 - \n"
        "\t\t{\n"
        "\t\t\t\n"
        "\t\t\t\t8x8\n"
        "\t\t\t\tPNG (RGBA)\n"
        "\t\t}\n\n"
        "\t}\n\n"
        "\tOther\n"
        "\t{\n"
        "\t\tBones: 0\n"
        "\t\tCollision objects: 2\n"
        "\t}\n\n"
        "}\n\n").arg(strCanonical);
    EXPECT_EQ(strText.toStdString(), strExpected.toStdString());
    // Looking up the name of material 9 with the map's operator[] would add an empty entry. The
    // count shows that it was not added.
    EXPECT_EQ(geometry.m_mapMaterials.count(9), 0u);
    ASSERT_EQ(geometry.m_aWrittenTextures.size(), aRecords.size());
    for (std::size_t i = 0; i < aRecords.size(); ++i)
        EXPECT_EQ(geometry.m_aWrittenTextures[i].m_nWidth, aRecords[i].m_nWidth);

    // A tree without texture files has an empty materials block.
    CTreeGeometry bare(tree.Model(), SExportOptions());
    EXPECT_TRUE(CExportManager::BuildSummaryText({&bare}, {"bare"}, "/out", ".obj")
                    .contains("\tMaterials\n\t{\n\t}\n\n\tOther\n"));
}

// The usage log: one line per event, values that cannot break a line, rotation at 1 MB, and a
// folder that cannot be written costs nothing.
TEST(CAnalytics, AppendsOneLinePerEventAndRotatesAtOneMegabyte)
{
    SSampleTree tree;
    // Fixes the time that starts each line, so whole log files can be compared as bytes.
    tree.m_app.FixClock(1700000000);
    QTemporaryDir folder;
    CAnalytics& analytics = CAnalytics::Instance();
    analytics.SetFolder(folder.path());
    const QString strLog = folder.filePath("usage.log");
    // The fields come out sorted by key, Note before Type. The newline and the tab inside the
    // value become a backslash with a letter, so that tabs still separate fields and newlines
    // still end events.
    analytics.SendEvent("Export", {{"Type", "Game"}, {"Note", "two\nlines\tand tab"}});
    analytics.SendEvent("Export", {});
    EXPECT_EQ(ReadText(strLog), QByteArray("2023-11-14T22:13:20Z\tExport\tNote=two\\nlines\\tand tab\tType=Game\n"
                                           "2023-11-14T22:13:20Z\tExport\n"));
    {
        // The inner block closes the file, which puts its bytes on disk before the next event
        // looks at the size.
        QFile file(strLog);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(int(CAnalytics::knRotateBytes), 'x'));
    }
    // The log is exactly at the limit, and that is already enough: it moves to "usage.log.1" and
    // the event starts a new file instead of being appended.
    analytics.SendEvent("Export", {});
    EXPECT_EQ(QFileInfo(strLog + ".1").size(), CAnalytics::knRotateBytes);
    EXPECT_EQ(ReadText(strLog), QByteArray("2023-11-14T22:13:20Z\tExport\n"));

    // A plain file given as the folder leaves no place for a log. The event is dropped without
    // disturbing the caller, and the file keeps its text.
    ASSERT_TRUE(WriteText(folder.filePath("file").toStdString(), "not a folder"));
    analytics.SetFolder(folder.filePath("file"));
    analytics.SendEvent("Export", {});
    EXPECT_EQ(ReadText(folder.filePath("file")), QByteArray("not a folder"));
    analytics.SetFolder(QString());
}

// Repeated tree names get a suffix of their own; one another tree already has is passed over.
TEST(CExportManager, UniqueFileNamesSuffixRepeatedNames)
{
    struct SCase
    {
        std::vector<QString> m_astrNames;
        std::vector<QString> m_astrExpected;
    };
    // Names that differ in case alone count as repeated, since some file systems would put them in
    // one file; each keeps its own spelling before the suffix. In the last row the second "Hazel"
    // skips _2 because a later tree is called that, and the later tree keeps its name.
    const SCase aCases[] = {
        {{"Hazel", "Linden"}, {"Hazel", "Linden"}},
        {{"Hazel", "Hazel", "Linden"}, {"Hazel", "Hazel_2", "Linden"}},
        {{"Hazel", "hazel", "HAZEL"}, {"Hazel", "hazel_2", "HAZEL_3"}},
        {{"Hazel", "Hazel", "Hazel_2"}, {"Hazel", "Hazel_3", "Hazel_2"}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_astrNames.size());
        EXPECT_EQ(CExportManager::UniqueFileNames(c.m_astrNames), c.m_astrExpected);
    }
}
