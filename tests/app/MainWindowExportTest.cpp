#include "app/MainWindow.h"

#include "app/CTreeSubWindow.h"
#include "export/CExportManager.h"
#include "framework/CAnalytics.h"
#include "geometry/CTreeGeometryExporter.h"
#include "geometry/GeometryExporterRegistry.h"
#include "gui/export/CCombinedExportDialog.h"
#include "gui/export/CExportProgressDialog.h"
#include "gui/kit/CNoWheelComboBox.h"
#include "model/CTreeModel.h"
#include "scene/wind/CFan.h"
#include "model/document/CTreeDocument.h"
#include "tests/support/ExportDialogSession.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/WidgetTestApp.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{
QByteArray ReadExported(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Entries(const QString& strFolder)
{
    return QDir(strFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class MainWindowExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearTestSettings();
        CAnalytics::Instance().SetFolder(m_usage.path());
    }
    void TearDown() override { CAnalytics::Instance().SetFolder(QString()); }

    QTemporaryDir m_usage;
};
} // namespace

// File > Export goes through the export manager with its "Exporting" window and writes the files
// the command line writes for the same tree and options.
TEST_F(MainWindowExportTest, FileExportShowsProgressAndWritesWhatTheCommandLineWrites)
{
    WidgetTestApp();
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath("window") && QDir(folder.path()).mkpath("again") &&
                QDir(folder.path()).mkpath("command"));
    const QString strSample = InstalledSamplePath("Learning/Bare_tree.avp");
    {
        MainWindow window;
        ASSERT_TRUE(window.OpenTree(strSample));
        SExportSession session;
        session.Run(window, folder.filePath("window/Bare_tree.obj"), false);
        EXPECT_TRUE(session.m_bProgressSeen);
        EXPECT_EQ(session.m_strProgressTitle, QStringLiteral("Exporting"));
        EXPECT_TRUE(session.m_astrMessageBoxes.isEmpty()) << qPrintable(session.m_astrMessageBoxes.join('\n'));
        EXPECT_FALSE(window.IsExporting());
        EXPECT_EQ(CExportManager::Get().GetCurrentGeometry(), nullptr);
        EXPECT_EQ(window.findChild<CExportProgressDialog*>(), nullptr);
        // The window keeps drawing its model: an export releases none of its meshes, and the
        // next export writes the same tree again.
        SExportSession again;
        again.Run(window, folder.filePath("again/Bare_tree.obj"), false);
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(AV_APP_PATH, {strSample, "-export", folder.filePath("command/Bare_tree.obj")});
    ASSERT_TRUE(process.waitForFinished(300000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAll().constData();

    const QStringList astrWritten = Entries(folder.filePath("window"));
    EXPECT_EQ(astrWritten, Entries(folder.filePath("command")));
    EXPECT_EQ(astrWritten, Entries(folder.filePath("again")));
    EXPECT_TRUE(astrWritten.contains("Bare_tree.obj")) << qPrintable(astrWritten.join(' '));
    for (const QString& strFile : astrWritten)
    {
        SCOPED_TRACE(qPrintable(strFile));
        const QByteArray written = ReadExported(folder.filePath("window/" + strFile));
        EXPECT_EQ(written, ReadExported(folder.filePath("command/" + strFile)));
        EXPECT_EQ(written, ReadExported(folder.filePath("again/" + strFile)));
    }
}

// Cancel in the "Exporting" window stops the export: no error, the earlier files intact, nothing
// left behind, and the window goes on. A failure shows the error message and the program goes on.
TEST_F(MainWindowExportTest, CancelKeepsEarlierFilesAndAFailureIsReported)
{
    WidgetTestApp();
    QTemporaryDir folder;
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Bare_tree.avp")));
    const QString strPath = folder.filePath("Bare_tree.obj");
    {
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }
    SExportSession cancelled;
    cancelled.Run(window, strPath, true);
    EXPECT_TRUE(cancelled.m_bProgressSeen);
    EXPECT_TRUE(cancelled.m_astrMessageBoxes.isEmpty()) << qPrintable(cancelled.m_astrMessageBoxes.join('\n'));
    EXPECT_EQ(ReadExported(strPath), QByteArray("earlier"));
    EXPECT_EQ(Entries(folder.path()), QStringList({"Bare_tree.obj"}));
    EXPECT_FALSE(window.IsExporting());
    EXPECT_FALSE(CExportManager::Get().WasLastExportWritten());

    // An exporter that fails after writing part of its file.
    class CFailingExporter : public CTreeGeometryExporter
    {
    public:
        CFailingExporter() { RegisterGeometryExporter("emfail", this); }
        ~CFailingExporter() override { UnregisterGeometryExporter("emfail", this); }
        bool IsGameExporter() const override { return false; }
        std::string GetExtension() const override { return "emfail"; }
        std::string GetMenuName() const override { return "Failing"; }
        bool Export(CTreeGeometry&, const std::string& strTarget) override
        {
            QFile file(QString::fromStdString(strTarget));
            return file.open(QIODevice::WriteOnly) && file.write("half") > 0 && false;
        }
    } failing;
    SExportSession failed;
    failed.Run(window, folder.filePath("Bare_tree.emfail"), false);
    EXPECT_EQ(Entries(folder.path()), QStringList({"Bare_tree.obj"}));
    ASSERT_EQ(failed.m_astrMessageBoxes.size(), 1);
    EXPECT_TRUE(failed.m_astrMessageBoxes[0].startsWith("Something went wrong when exporting\n\n"))
        << qPrintable(failed.m_astrMessageBoxes[0]);
    EXPECT_FALSE(window.IsExporting());

    // The program goes on: the next export writes the file.
    SExportSession again;
    again.Run(window, strPath, false);
    EXPECT_NE(ReadExported(strPath), QByteArray("earlier"));
    EXPECT_FALSE(QFile(m_usage.filePath("usage.log")).size() == 0);
}

// A new tree has no geometry: File > Export says so and writes nothing, as the command line does.
TEST_F(MainWindowExportTest, ATreeWithoutGeometryIsNotExported)
{
    WidgetTestApp();
    QTemporaryDir folder;
    const QString strTree = folder.filePath("Empty.avp");
    {
        CTreeDocument document;
        ASSERT_TRUE(document.SaveModel(strTree, nullptr));
    }
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(strTree));
    SExportSession session;
    session.Run(window, folder.filePath("Empty.obj"), false);
    ASSERT_EQ(session.m_astrMessageBoxes.size(), 1);
    EXPECT_TRUE(session.m_astrMessageBoxes.front().contains("no geometry")) << qPrintable(session.m_astrMessageBoxes.front());
    EXPECT_FALSE(session.m_bProgressSeen);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("Empty.obj")));
}

// A wind animation with gusts is the same file however the viewport's wind has blown before: the
// same tree and options exported twice, with a gust in the viewport between, give the same bytes.
TEST_F(MainWindowExportTest, GustingWindAnimationIsTheSameEveryTime)
{
    WidgetTestApp();
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath("first") && QDir(folder.path()).mkpath("second"));
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Stump_shoots.avp")));
    CTreeModel& model = window.GetActiveTreeWindow()->GetDocument().GetModel();
    SExportSession session;
    session.m_fnConfigure = [](CCombinedExportDialog& dialog) {
        ChooseFileType(dialog, false, "abc");
        QListWidget* pPresets = dialog.GetPresetList();
        const QList<QListWidgetItem*> aFound = pPresets->findItems(QStringLiteral("Point cache Alembic"), Qt::MatchExactly);
        ASSERT_EQ(aFound.size(), 1);
        pPresets->setCurrentItem(aFound.front());
        dialog.GetOption(46)->SetReal(2.0);
        dialog.Refresh();
        ASSERT_TRUE(dialog.GetOptionBool(40) && dialog.GetOptionBool(42));
    };
    session.Run(window, folder.filePath("first/Stump_shoots.abc"), false);
    // The viewport's wind goes on between the exports: the clock moves on and the wind object
    // refreshes the state, as redraws do, which draws from the gust generator.
    model.UpdateViewportWind();
    model.GetFan()->Refresh();
    SExportSession again = session;
    again.Run(window, folder.filePath("second/Stump_shoots.abc"), false);
    EXPECT_TRUE(session.m_astrMessageBoxes.isEmpty()) << qPrintable(session.m_astrMessageBoxes.join('\n'));
    EXPECT_TRUE(again.m_astrMessageBoxes.isEmpty()) << qPrintable(again.m_astrMessageBoxes.join('\n'));
    const QByteArray first = ReadExported(folder.filePath("first/Stump_shoots.abc"));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first == ReadExported(folder.filePath("second/Stump_shoots.abc")));
}

// Every export writes its lightmap coordinates into the skins' companion records; the next one
// must still find where each vertex sits along its branch to hand it the bone it moves with.
TEST_F(MainWindowExportTest, AGameExportRepeatedGivesEveryVertexTheSameBone)
{
    WidgetTestApp();
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath("first") && QDir(folder.path()).mkpath("second"));
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Stump_shoots.avp")));
    SExportSession session;
    session.m_fnConfigure = [](CCombinedExportDialog& dialog) { ChooseFileType(dialog, true, "xml"); };
    session.Run(window, folder.filePath("first/Stump_shoots.xml"), false);
    SExportSession again = session;
    again.Run(window, folder.filePath("second/Stump_shoots.xml"), false);
    EXPECT_TRUE(session.m_astrMessageBoxes.isEmpty()) << qPrintable(session.m_astrMessageBoxes.join('\n'));
    const QByteArray first = ReadExported(folder.filePath("first/Stump_shoots.xml"));
    ASSERT_TRUE(first.contains("<BoneID>"));
    EXPECT_TRUE(first == ReadExported(folder.filePath("second/Stump_shoots.xml")));
}
