#include "app/MainWindow.h"

#include "framework/ZelProperty.h"
#include "geometry/textures/CUnwrapSettings.h"
#include "gui/export/CTexturePackingDialog.h"
#include "tests/support/ExportDialogSession.h"
#include "tests/support/ExportProgramRun.h"
#include "tests/support/FileBytes.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/NextModal.h"
#include "tests/support/WidgetTestApp.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
// Every name written into the OBJ file and the library it names is one word without "#", each
// material used is defined, and the library and the maps are files beside the OBJ. Answers the
// materials the library defines.
QSet<QByteArray> ExpectObjNamesAreWordsOfFilesOnDisk(const QString& strObj)
{
    const QString strFolder = QFileInfo(strObj).absolutePath();
    const QString strFiles = QDir(strFolder).entryList(QDir::Files).join(' ');
    const QByteArray obj = ReadBytes(strObj);
    EXPECT_FALSE(obj.isEmpty()) << qPrintable(strFiles);
    QByteArray mtl;
    QSet<QByteArray> setUsed;
    int nGroups = 0;
    for (const QByteArray& line : obj.split('\n'))
    {
        const QList<QByteArray> aWords = line.simplified().split(' ');
        if (!line.startsWith("mtllib ") && !line.startsWith("g ") && !line.startsWith("usemtl "))
            continue;
        EXPECT_EQ(aWords.size(), 2) << line.toStdString();
        EXPECT_FALSE(line.contains('#')) << line.toStdString();
        if (line.startsWith("mtllib "))
            mtl = ReadBytes(strFolder + "/" + QString::fromUtf8(aWords.back()));
        nGroups += line.startsWith("g ") ? 1 : 0;
        if (line.startsWith("usemtl "))
            setUsed.insert(aWords.back());
    }
    EXPECT_GT(nGroups, 0);
    EXPECT_FALSE(mtl.isEmpty()) << qPrintable(strFiles);
    QSet<QByteArray> setDefined;
    int nMaps = 0;
    for (const QByteArray& line : mtl.split('\n'))
    {
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        const QList<QByteArray> aWords = line.simplified().split(' ');
        EXPECT_FALSE(line.contains('#')) << line.toStdString();
        if (line.startsWith("newmtl "))
        {
            EXPECT_EQ(aWords.size(), 2) << line.toStdString();
            setDefined.insert(aWords.back());
        }
        if (line.startsWith("map_"))
        {
            EXPECT_EQ(aWords.size(), 2) << line.toStdString();
            EXPECT_TRUE(QFileInfo::exists(strFolder + "/" + QString::fromUtf8(aWords.back())))
                << line.toStdString() << " in " << qPrintable(strFiles);
            ++nMaps;
        }
    }
    EXPECT_GT(nMaps, 0) << qPrintable(strFiles);
    EXPECT_TRUE(setDefined.contains(setUsed)) << qPrintable(strFiles);
    return setDefined;
}
} // namespace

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

// An output named with blanks and "#": the names inside its OBJ and MTL files read as one word
// each, and name the library and maps on disk; File > Export with billboards, and the command
// line's unwrapped plain export.
TEST(MainWindowExportAtlas, ObjNamesOfAnOutputWithBlanksAndHashesAreWordsOfFilesOnDisk)
{
    WidgetTestApp();
    const QString strSample = InstalledSamplePath("Games/Linden.avp");
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath("window") && QDir(folder.path()).mkpath("command"));
    {
        MainWindow window;
        ASSERT_TRUE(window.OpenTree(strSample));
        SExportSession session;
        session.m_fnConfigure = [&](CCombinedExportDialog& dialog) {
            ChooseFileType(dialog, true, "obj");
            dialog.SetOptionText(5, QStringLiteral("LODs + billboard"));
            dialog.Refresh();
        };
        session.Run(window, folder.filePath("window/My tree #1 ().obj"), false);
        EXPECT_TRUE(session.m_astrMessageBoxes.isEmpty()) << qPrintable(session.m_astrMessageBoxes.join('\n'));
        const QSet<QByteArray> setMaterials = ExpectObjNamesAreWordsOfFilesOnDisk(folder.filePath("window/My tree #1 ().obj"));
        EXPECT_TRUE(std::any_of(setMaterials.begin(), setMaterials.end(),
                                [](const QByteArray& name) { return name.contains("_Billboard_Mat"); }));
    }
    const QString strOptions = folder.filePath("Unwrap.ini");
    {
        QFile options(strOptions);
        ASSERT_TRUE(options.open(QIODevice::WriteOnly));
        options.write("[Options]\nTextureUnwrapUVs=true\n");
    }
    const SExportRun run =
        RunExportProgram({strSample, "-export", folder.filePath("command/My tree #1 ().obj"), "-export_options", strOptions});
    ASSERT_EQ(run.m_nExitCode, 0) << qPrintable(run.m_strOutput);
    ExpectObjNamesAreWordsOfFilesOnDisk(folder.filePath("command/My tree #1 ().obj"));
}

// A packer made in the texture packing dialog with its first row as it comes (colour with opacity,
// sRGB on) stores the atlas's colour as the installed packer does: the same pixels.
TEST(MainWindowExportAtlas, DialogMadePackerStoresColourAsTheInstalledPacker)
{
    WidgetTestApp();
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath("mine") && QDir(folder.path()).mkpath("default"));
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Games/Linden.avp")));
    const QString strPackers = window.GetAppDataFolder() + "texture_packing";
    QDir(strPackers).removeRecursively();
    const auto exportWith = [&](const QString& strPath, bool bNewPacker) {
        SExportSession session;
        session.m_fnConfigure = [&](CCombinedExportDialog& dialog) {
            ChooseFileType(dialog, true, "obj");
            dialog.SetOptionText(25, QStringLiteral("256"));
            dialog.SetOptionText(31, QStringLiteral("Everything"));
            dialog.Refresh();
            if (!bNewPacker)
            {
                dialog.SetOptionText(22, QStringLiteral("Default"));
                dialog.Refresh();
                return;
            }
            ActOnNextModal<CTexturePackingDialog>([](CTexturePackingDialog* pPacking) {
                pPacking->m_pName->setText(QStringLiteral("MyPacker"));
                ActOnNextModal<QMessageBox>([](QMessageBox* pBox) { pBox->accept(); });
                pPacking->accept();
            });
            dialog.SetOptionText(22, QStringLiteral("+ New texture packing..."));
            dialog.Refresh();
            EXPECT_EQ(dialog.GetOptionText(22), QStringLiteral("MyPacker"));
        };
        session.Run(window, strPath, false);
        EXPECT_TRUE(session.m_astrMessageBoxes.isEmpty()) << qPrintable(session.m_astrMessageBoxes.join('\n'));
    };
    exportWith(folder.filePath("mine/Linden.obj"), true);
    exportWith(folder.filePath("default/Linden.obj"), false);
    QDir(strPackers).removeRecursively();

    EXPECT_TRUE(ReadBytes(folder.filePath("mine/Linden.obj")) == ReadBytes(folder.filePath("default/Linden.obj")));
    const QStringList astrMine = QDir(folder.filePath("mine")).entryList({"*.png"}, QDir::Files, QDir::Name);
    const QStringList astrDefault = QDir(folder.filePath("default")).entryList({"*_Color.png"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(astrDefault.isEmpty()) << qPrintable(astrMine.join(' '));
    for (const QString& strColor : astrDefault)
    {
        SCOPED_TRACE(strColor.toStdString());
        // The dialog's first row has no suffix.
        const QString strOwn = QString(strColor).replace(QStringLiteral("_Color.png"), QStringLiteral(".png"));
        ASSERT_TRUE(astrMine.contains(strOwn)) << qPrintable(astrMine.join(' '));
        const QImage mine = QImage(folder.filePath("mine/" + strOwn)).convertToFormat(QImage::Format_ARGB32);
        const QImage installed = QImage(folder.filePath("default/" + strColor)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(mine.size(), installed.size());
        int nLargest = 0;
        for (int y = 0; y < mine.height(); ++y)
            for (int x = 0; x < mine.width(); ++x)
            {
                const QRgb a = mine.pixel(x, y);
                const QRgb b = installed.pixel(x, y);
                nLargest = std::max({nLargest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        EXPECT_EQ(nLargest, 0);
    }
}
