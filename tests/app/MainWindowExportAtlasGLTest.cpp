#include "app/MainWindow.h"

#include "framework/ZelProperty.h"
#include "geometry/textures/CUnwrapSettings.h"
#include "tests/support/ExportDialogSession.h"
#include "tests/support/FileBytes.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/WidgetTestApp.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A game export lays out its atlas from the unwrapped-mesh settings that File > Export and the
// command line both make from the options: the same options give the same files.
TEST(MainWindowExportAtlas, FileExportAndTheCommandLineWriteTheSameFiles)
{
    WidgetTestApp();
    const QString strSample = InstalledSamplePath("Learning/Hazel.avp");
    QTemporaryDir folder;
    const QString strOptions = folder.filePath("Options.ini");
    ASSERT_TRUE(QDir(folder.path()).mkpath("window") && QDir(folder.path()).mkpath("command"));
    {
        MainWindow window;
        ASSERT_TRUE(window.OpenTree(strSample));
        SExportSession session;
        session.m_fnConfigure = [&](CCombinedExportDialog& dialog) {
            ChooseFileType(dialog, true, "obj");
            dialog.SetOptionText(5, QStringLiteral("Highest only"));
            dialog.SetOptionText(25, QStringLiteral("256"));
            dialog.SetOptionText(31, QStringLiteral("Everything"));
            dialog.Refresh();
            QString strError;
            EXPECT_TRUE(dialog.SaveOptionsFile(strOptions, strError)) << qPrintable(strError);
        };
        session.Run(window, folder.filePath("window/hazel.obj"), false);
        EXPECT_TRUE(session.m_astrMessageBoxes.isEmpty()) << qPrintable(session.m_astrMessageBoxes.join('\n'));
        // The settings the export used: atlas layout by material at the atlas resolution.
        const CUnwrapSettings& settings = CUnwrapSettings::Instance();
        EXPECT_EQ(settings.GetBakeSize(), 256);
        EXPECT_FALSE(settings.UsesUdimLayout());
        EXPECT_EQ(settings.GetControlMode(), CUnwrapSettings::CONTROL_MATERIAL);
        EXPECT_EQ(settings.GetFavorArea(), 50);
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(AV_APP_PATH, {strSample, "-export_game", folder.filePath("command/hazel.obj"), "-export_options", strOptions});
    ASSERT_TRUE(process.waitForFinished(300000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAll().constData();

    // Both atlases come out at the resolution the settings took from the options.
    const QImage window(folder.filePath("window/hazel_Color.png"));
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(window.size(), QSize(256, 256));
    const QByteArray library = ReadBytes(folder.filePath("window/hazel.mtl"));
    EXPECT_TRUE(library.contains("map_Kd hazel_Color.png")) << library.constData();
    // The window's export runs right after the tree opened, while its maps may still be streaming
    // into the viewport: the charts, sized by those maps, and every file must come out the same.
    const QStringList astrWindow = QDir(folder.filePath("window")).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(astrWindow, QDir(folder.filePath("command")).entryList(QDir::Files, QDir::Name));
    EXPECT_TRUE(astrWindow.contains("hazel.obj"));
    for (const QString& strFile : astrWindow)
        EXPECT_TRUE(ReadBytes(folder.filePath("window/" + strFile)) == ReadBytes(folder.filePath("command/" + strFile)))
            << qPrintable(strFile) << " differs";
}
