#include "framework/ZelRunLock.h"
#include "tests/support/ExportProgramRun.h"
#include "tests/support/FileBytes.h"
#include "tests/support/InstalledSamplePath.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace
{
// Every file and folder under the folder, by relative path, with its bytes (folders empty).
std::map<QString, QByteArray> FolderContents(const QString& strFolder)
{
    std::map<QString, QByteArray> mapContents;
    QDirIterator it(strFolder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
    {
        const QString strPath = it.next();
        mapContents[QDir(strFolder).relativeFilePath(strPath)] =
            QFileInfo(strPath).isDir() ? QByteArray() : ReadBytes(strPath);
    }
    return mapContents;
}

// A good export, whose files are then made the user's own: each holds its own name, so a file
// replaced by a later export shows.
void ExportAndMarkEarlierFiles(const QString& strFolder, const QString& strFile,
                               const char* pSample = "Learning/Hazel.avp")
{
    const SExportRun sRun = RunExportProgram({InstalledSamplePath(pSample), "-export", strFolder + "/" + strFile});
    ASSERT_EQ(sRun.m_nExitCode, 0) << qPrintable(sRun.m_strOutput);
    for (const auto& [strName, abBytes] : FolderContents(strFolder))
        ASSERT_TRUE(WriteBytes(strFolder + "/" + strName, "earlier " + strName.toUtf8()));
}

const char* const kapFormats[] = {"tree.obj", "tree.fbx", "tree.usd", "tree.abc"};
} // namespace

// A disk that fills up during an export: the run fails, names the file and the reason, and every
// earlier file of the export (geometry, side file, texture maps) is as it was, with nothing new.
TEST(CCommandLineExportFileSafety, FailedWriteKeepsEveryEarlierFile)
{
    for (const char* pFile : kapFormats)
    {
        SCOPED_TRACE(pFile);
        QTemporaryDir dir;
        ASSERT_NO_FATAL_FAILURE(ExportAndMarkEarlierFiles(dir.path(), pFile));
        const std::map<QString, QByteArray> mapBefore = FolderContents(dir.path());
        ASSERT_GT(mapBefore.size(), 3u);
        const SExportRun sRun =
            RunExportProgram({InstalledSamplePath("Learning/Hazel.avp"), "-export", dir.path() + "/" + pFile}, 32 * 1024);
        EXPECT_EQ(sRun.m_nExitCode, 1) << qPrintable(sRun.m_strOutput);
        EXPECT_TRUE(sRun.m_strOutput.contains("could not be written: File too large"))
            << qPrintable(sRun.m_strOutput);
        EXPECT_TRUE(FolderContents(dir.path()) == mapBefore) << qPrintable(sRun.m_strOutput);
    }
}

// The OBJ's text fails midway while its maps, side file and library, written on a thread of their
// own meanwhile, are whole: the run fails and names the OBJ, and none of the new files is kept.
// The large tree fails past several steps of bytes already sent on to the disk.
TEST(CCommandLineExportFileSafety, ObjFailingMidwayKeepsEveryEarlierFile)
{
    struct SCase
    {
        const char* m_pSample;
        long m_nFileSizeLimit;
    };
    for (const SCase& c : {SCase{"Learning/Hazel.avp", 512 * 1024}, SCase{"VFX/Oak.avp", 40 * 1024 * 1024}})
    {
        SCOPED_TRACE(c.m_pSample);
        QTemporaryDir dir;
        ASSERT_NO_FATAL_FAILURE(ExportAndMarkEarlierFiles(dir.path(), "tree.obj", c.m_pSample));
        const std::map<QString, QByteArray> mapBefore = FolderContents(dir.path());
        const SExportRun sRun =
            RunExportProgram({InstalledSamplePath(c.m_pSample), "-export", dir.path() + "/tree.obj"}, c.m_nFileSizeLimit);
        EXPECT_EQ(sRun.m_nExitCode, 1) << qPrintable(sRun.m_strOutput);
        EXPECT_TRUE(sRun.m_strOutput.contains("tree.obj] could not be written: File too large"))
            << qPrintable(sRun.m_strOutput);
        // Only the OBJ was too large.
        EXPECT_EQ(sRun.m_strOutput.count("could not be written"), 1) << qPrintable(sRun.m_strOutput);
        EXPECT_TRUE(FolderContents(dir.path()) == mapBefore) << qPrintable(sRun.m_strOutput);
    }
}

// An export over earlier files replaces every one of them, and the replaced files, whose space
// may be freed only after the run, are gone with its private folder when the program ends: the
// folder holds the same names, each the new file, and nothing else. Every format, twice in turn.
TEST(CCommandLineExportFileSafety, ReplacedFilesAreGoneWhenTheRunEnds)
{
    for (const char* pFile : kapFormats)
    {
        SCOPED_TRACE(pFile);
        QTemporaryDir dir;
        ASSERT_NO_FATAL_FAILURE(ExportAndMarkEarlierFiles(dir.path(), pFile));
        const std::map<QString, QByteArray> mapMarked = FolderContents(dir.path());
        for (int nRun = 0; nRun < 2; ++nRun)
        {
            SCOPED_TRACE(nRun);
            for (const auto& [strName, abBytes] : mapMarked)
                ASSERT_TRUE(WriteBytes(dir.path() + "/" + strName, abBytes));
            const SExportRun sRun =
                RunExportProgram({InstalledSamplePath("Learning/Hazel.avp"), "-export", dir.path() + "/" + pFile});
            ASSERT_EQ(sRun.m_nExitCode, 0) << qPrintable(sRun.m_strOutput);
            const std::map<QString, QByteArray> mapAfter = FolderContents(dir.path());
            ASSERT_EQ(mapAfter.size(), mapMarked.size());
            for (const auto& [strName, abBytes] : mapAfter)
            {
                SCOPED_TRACE(qPrintable(strName));
                ASSERT_EQ(mapMarked.count(strName), 1u);
                EXPECT_NE(abBytes, mapMarked.at(strName));
            }
        }
    }
}

// A file that cannot take its place when the export commits (here a folder of a map's name):
// none of the export's files do, and the ones already moved go back.
TEST(CCommandLineExportFileSafety, CommitIsAllOrNothing)
{
    for (const char* pFile : kapFormats)
    {
        SCOPED_TRACE(pFile);
        QTemporaryDir dir;
        ASSERT_NO_FATAL_FAILURE(ExportAndMarkEarlierFiles(dir.path(), pFile));
        // The last file moved before the main file stands in the way.
        QString strLast;
        for (const auto& [strName, abBytes] : FolderContents(dir.path()))
            if (strName != pFile)
                strLast = strName;
        ASSERT_TRUE(QFile::remove(dir.path() + "/" + strLast));
        ASSERT_TRUE(QDir(dir.path()).mkpath(strLast + "/inside"));
        const std::map<QString, QByteArray> mapBefore = FolderContents(dir.path());
        const SExportRun sRun = RunExportProgram({InstalledSamplePath("Learning/Hazel.avp"), "-export", dir.path() + "/" + pFile});
        EXPECT_EQ(sRun.m_nExitCode, 1) << qPrintable(sRun.m_strOutput);
        EXPECT_TRUE(sRun.m_strOutput.contains(strLast + "] could not be written")) << qPrintable(sRun.m_strOutput);
        EXPECT_TRUE(FolderContents(dir.path()) == mapBefore) << qPrintable(sRun.m_strOutput);
    }
}

// A target that is a folder is refused before anything is written beside it.
TEST(CCommandLineExportFileSafety, FolderTargetIsRefusedFirst)
{
    for (const char* pFile : kapFormats)
    {
        SCOPED_TRACE(pFile);
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkdir(pFile));
        const SExportRun sRun = RunExportProgram({InstalledSamplePath("Learning/Hazel.avp"), "-export", dir.path() + "/" + pFile});
        EXPECT_EQ(sRun.m_nExitCode, 1) << qPrintable(sRun.m_strOutput);
        EXPECT_TRUE(sRun.m_strOutput.contains("] could not be written: it is a folder.")) << qPrintable(sRun.m_strOutput);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({pFile}));
    }
}

// What a killed export of the same target left behind goes with the next export; other files stay.
TEST(CCommandLineExportFileSafety, NextExportRemovesAKilledExportsTemporaries)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    ASSERT_TRUE(QDir(d).mkpath(".export-tree-Ab12Cd/textures"));
    ASSERT_TRUE(WriteBytes(d + "/.export-tree-Ab12Cd/tree.obj", "half"));
    ASSERT_TRUE(WriteBytes(d + "/tree.fbx.writing", "half"));
    ASSERT_TRUE(WriteBytes(d + "/tree.avmat.writing.old", "half"));
    ASSERT_TRUE(WriteBytes(d + "/.tree_Bark.Xy34Zw.png", "half"));
    ASSERT_TRUE(WriteBytes(d + "/other.fbx.writing", "not this target's"));
    const SExportRun sRun = RunExportProgram({InstalledSamplePath("Learning/Hazel.avp"), "-export", d + "/tree.fbx"});
    ASSERT_EQ(sRun.m_nExitCode, 0) << qPrintable(sRun.m_strOutput);
    for (const char* pLeft : {"/.export-tree-Ab12Cd", "/tree.fbx.writing", "/tree.avmat.writing.old", "/.tree_Bark.Xy34Zw.png"})
        EXPECT_FALSE(QFileInfo::exists(d + pLeft)) << pLeft;
    EXPECT_TRUE(QFileInfo::exists(d + "/other.fbx.writing"));
    EXPECT_TRUE(QFileInfo::exists(d + "/tree.fbx"));
}

// Another run of the same target that is still alive keeps its folder, whether it holds its lock as
// this build does or as a lock file of Qt's.
TEST(CCommandLineExportFileSafety, NextExportKeepsALiveExportsFolder)
{
    for (const bool bQtLock : {false, true})
    {
        SCOPED_TRACE(bQtLock ? "QLockFile" : "ZelRunLock");
        QTemporaryDir dir;
        const QString d = dir.path();
        ASSERT_TRUE(QDir(d).mkpath(".export-tree-Ab12Cd"));
        ASSERT_TRUE(WriteBytes(d + "/.export-tree-Ab12Cd/tree.obj", "half"));
        const QString strLock = d + "/.export-tree-Ab12Cd/.run.lock";
        ZelRunLock runLock;
        QLockFile qtLock(strLock);
        ASSERT_TRUE(bQtLock ? qtLock.tryLock(0) : runLock.Lock(strLock));
        const SExportRun sRun = RunExportProgram({InstalledSamplePath("Learning/Hazel.avp"), "-export", d + "/tree.fbx"});
        ASSERT_EQ(sRun.m_nExitCode, 0) << qPrintable(sRun.m_strOutput);
        EXPECT_EQ(ReadBytes(d + "/.export-tree-Ab12Cd/tree.obj"), QByteArray("half"));
        EXPECT_TRUE(QFileInfo::exists(d + "/tree.fbx"));
        // Once the other run has ended, its folder goes with the next export.
        runLock.Unlock();
        qtLock.unlock();
        const SExportRun sAfter = RunExportProgram({InstalledSamplePath("Learning/Hazel.avp"), "-export", d + "/tree.fbx"});
        ASSERT_EQ(sAfter.m_nExitCode, 0) << qPrintable(sAfter.m_strOutput);
        EXPECT_FALSE(QFileInfo::exists(d + "/.export-tree-Ab12Cd"));
    }
}
