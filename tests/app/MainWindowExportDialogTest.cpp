/*
 * Drives File > Export through the real main window and compares what the export dialog shows with
 * the files, console lines and settings that come out of it. The dialog is modal, so a test first
 * arms an action for the next modal window and then triggers the menu entry; LookAtExportDialog
 * does this for tests that just inspect, and SExportSession for tests that export. Options are
 * addressed by number, and sheet rows by a "Group:Name" key. The fixture clears the stored
 * settings and the user's presets before each test, because the dialog restores its last export.
 * Analytics and unwrap settings live in singletons that outlast one window.
 */
#include "app/MainWindow.h"

#include "app/CConsoleDock.h"
#include "app/CTreeSubWindow.h"

#include "framework/CAnalytics.h"
#include "framework/ZelProperty.h"
#include "geometry/GeometryExporterRegistry.h"
#include "geometry/textures/CUnwrapSettings.h"
#include "gui/export/CTexturePackingDialog.h"
#include "gui/export/CTexturePackingTexture.h"
#include "gui/export/CUnwrappedMeshDialog.h"
#include "gui/export/CVertexColorPacking.h"
#include "gui/kit/CNewPresetDialog.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/kit/CScrollableToolboxItem.h"
#include "model/document/CTreeDocument.h"
#include "scene/wind/CFan.h"
#include "tests/support/ExportDialogSession.h"
#include "tests/support/ExportProgramRun.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/NextMenu.h"
#include "tests/support/NextModal.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/support/TestPicturePath.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace
{
// A file that cannot be opened reads as an empty array, the same as a file of no bytes. Two
// missing files would therefore compare equal, so a caller that compares contents has to check
// that one side is not empty.
QByteArray ReadFile(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The coordinates of the first vertex of an OBJ file.
std::array<float, 3> FirstVertex(const QString& strPath)
{
    for (const QByteArray& line : ReadFile(strPath).split('\n'))
    {
        // The blank after "v" keeps out the "vt" and "vn" lines of texture coordinates and
        // normals, which start with the same letter.
        if (!line.startsWith("v "))
            continue;
        const QList<QByteArray> aParts = line.simplified().split(' ');
        // A vertex line splits into at least four words, "v" and three coordinates: "v 1 2 3"
        // gives {1, 2, 3}. A shorter line is passed over and the search goes on.
        if (aParts.size() >= 4)
            return {aParts[1].toFloat(), aParts[2].toFloat(), aParts[3].toFloat()};
    }
    // A file that is missing or holds no vertex also ends here, and the caller cannot tell this
    // result from a real vertex at the origin.
    return {0.0f, 0.0f, 0.0f};
}

// The texts come in row order with the "-" separators included, so an index into this list is also
// the row number to give to setCurrentRow().
QStringList PresetTexts(const CCombinedExportDialog& dialog)
{
    QStringList astrTexts;
    for (int i = 0; i < dialog.GetPresetList()->count(); ++i)
        astrTexts.append(dialog.GetPresetList()->item(i)->text());
    return astrTexts;
}

// The exporters' filter is one string in Qt's file dialog form, its entries joined by ";;". Split
// up, the entries can be compared one by one, and in order, with the items of the dialog's file
// type box.
QStringList FilterEntries(bool bGame)
{
    return QString::fromStdString(BuildExporterFileFilter(bGame)).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
}

// Opens File > Export, runs fnLook on the dialog and closes it with Cancel.
void LookAtExportDialog(MainWindow& window, const std::function<void(CCombinedExportDialog&)>& fnLook)
{
    // Set by the modal action, which runs while trigger() is still inside the dialog. Without the
    // check at the end, a dialog that did not open would let the test pass, since none of the
    // expectations in fnLook would have run.
    bool bSeen = false;
    ActOnNextModal<CCombinedExportDialog>([&](CCombinedExportDialog* pDialog) {
        bSeen = true;
        // A failing ASSERT inside fnLook returns from fnLook alone. The reject() after it still
        // runs, so the dialog closes and trigger() can return.
        fnLook(*pDialog);
        pDialog->reject();
    });
    ExportAction(window)->trigger();
    EXPECT_TRUE(bSeen);
}

// The folder File > Export's file prompt opens in for an OBJ export; both prompts are cancelled.
QString ExportPromptFolder(MainWindow& window)
{
    // Two modal windows follow each other here, the export dialog and the file prompt over it, so
    // a repeating timer looks at whichever is active on each turn. It picks the file type and
    // clicks Export, then notes the prompt's folder and rejects it, and rejects the export dialog
    // once that is on top again. If no prompt appears the result stays empty.
    QString strFolder;
    bool bPrompted = false;
    bool bSawPrompt = false;
    int nWaits = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (auto* pExport = qobject_cast<CCombinedExportDialog*>(pModal))
        {
            // The queued click may not have been taken yet: the dialog goes once the prompt came, or
            // when the click plainly opened none.
            if (bPrompted)
            {
                // Counts just the turns on which the export dialog is still the active modal after
                // the click and no prompt has been seen. The limit ends the test run with an empty
                // folder instead of leaving it hanging in the dialog.
                if (bSawPrompt || ++nWaits > 100000)
                    pExport->reject();
                return;
            }
            ChooseFileType(*pExport, false, QStringLiteral("obj"));
            bPrompted = true;
            // Queued, so that the timer's handler returns before the click is handled. A direct
            // click would open the file prompt from inside this handler, and the handler is what
            // has to find and close that prompt.
            QMetaObject::invokeMethod(pExport->GetButtonBox()->button(QDialogButtonBox::Ok), "click",
                                      Qt::QueuedConnection);
        }
        else if (auto* pPrompt = qobject_cast<QFileDialog*>(pModal))
        {
            // The folder is read while the prompt is still open; the rejection is queued and takes
            // effect after this handler has returned.
            strFolder = pPrompt->directory().absolutePath();
            bSawPrompt = true;
            QMetaObject::invokeMethod(pPrompt, "reject", Qt::QueuedConnection);
        }
    });
    timer.start(0);
    ExportAction(window)->trigger();
    timer.stop();
    return strFolder;
}

// GoogleTest builds a new fixture for each test, so both temporary folders start empty and are
// deleted with it. The stored settings and the user's preset folder lie outside them and are
// cleared by hand.
class MainWindowExportDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearTestSettings();
        // Usage records of the run go into a temporary folder of the test's own.
        CAnalytics::Instance().SetFolder(m_usage.path());
        // The user's own presets start empty.
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/export_presets").removeRecursively();
    }
    void TearDown() override
    {
        // The singleton outlives the fixture. Its folder is changed here because TearDown() runs
        // before the destructor of m_usage deletes the directory.
        CAnalytics::Instance().SetFolder(QString());
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/export_presets").removeRecursively();
    }

    // Holds what CAnalytics writes during the test; kept apart from m_folder so that it does not
    // turn up among the exported files.
    QTemporaryDir m_usage;
    // Receives the exports, options files and tree copies of one test.
    QTemporaryDir m_folder;
};
} // namespace

// File > Export opens "Export Mesh" with both targets' file types and installed presets; a choice
// by hand moves the list to "Custom".
TEST_F(MainWindowExportDialogTest, DialogOffersTargetsFileTypesAndPresets)
{
    WidgetTestApp();
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Bare_tree.avp")));
    LookAtExportDialog(window, [](CCombinedExportDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export Mesh"));
        EXPECT_EQ(dialog.GetButtonBox()->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Export"));
        EXPECT_TRUE(dialog.GetVfxButton()->isChecked());
        QStringList astrTypes;
        for (int i = 0; i < dialog.GetFileTypeBox()->count(); ++i)
            astrTypes.append(dialog.GetFileTypeBox()->itemText(i));
        EXPECT_EQ(astrTypes, FilterEntries(false));
        // Row numbers used further down count from this list: 0 is "Custom", 1 the separator, 2
        // "Default", 3 "FBX centimeters" and 4 "OBJ Z-up". With the settings cleared, the dialog
        // opens on row 0.
        EXPECT_EQ(PresetTexts(dialog),
                  QStringList({"Custom", "-", "Default", "FBX centimeters", "OBJ Z-up", "Point cache Alembic",
                               "USD meters"}));
        EXPECT_EQ(dialog.GetPresetList()->currentRow(), 0);

        ChooseFileType(dialog, false, "obj");
        dialog.RefillProperties();
        // FindRow() gives null for a row the sheet does not have. The rows depend on the file
        // type, so the sheet is refilled after the type is chosen and before it is searched.
        EXPECT_NE(dialog.FindRow("Transform:+Scale"), nullptr);
        EXPECT_NE(dialog.FindRow("Grouping:Hierarchy level"), nullptr);
        EXPECT_EQ(dialog.FindRow("Grouping:Only selected"), nullptr);
        EXPECT_EQ(dialog.FindRow("Animation:Wind"), nullptr);

        // Choosing a preset applies it; a hand edit shows "Custom".
        dialog.GetPresetList()->setCurrentRow(4);
        EXPECT_EQ(dialog.GetFileType(), QStringLiteral("Wavefront OBJ (*.obj)"));
        // Both values come from the "OBJ Z-up" preset just chosen; the test has not set either
        // option itself.
        EXPECT_TRUE(dialog.GetOptionBool(17));
        EXPECT_EQ(dialog.GetOptionText(4), QStringLiteral("Material"));
        // One option that departs from the preset is enough to move the list back to row 0.
        // Refresh() follows the change so that the dialog takes it up.
        dialog.SetOptionBool(18, true);
        dialog.Refresh();
        EXPECT_EQ(dialog.GetPresetList()->currentRow(), 0);

        // Games list their own file types and presets and apply the first preset.
        dialog.GetGameButton()->click();
        astrTypes.clear();
        for (int i = 0; i < dialog.GetFileTypeBox()->count(); ++i)
            astrTypes.append(dialog.GetFileTypeBox()->itemText(i));
        EXPECT_EQ(astrTypes, FilterEntries(true));
        EXPECT_EQ(PresetTexts(dialog), QStringList({"Custom", "-", "Default", "Engine 9 desktop", "Engine 9 mobile",
                                                    "Real-time FBX", "Runtime SDK"}));
        // The first, "Default", leaves every option at the program's own value.
        EXPECT_EQ(dialog.GetPresetList()->currentRow(), 2);
        // Serves as the reference for the next choice: row 3, "Engine 9 desktop", raises the same
        // option from 2048 to 4096 and also changes the file type.
        EXPECT_EQ(dialog.GetOptionText(25), QStringLiteral("2048"));
        dialog.GetPresetList()->setCurrentRow(3);
        EXPECT_EQ(dialog.GetFileType(), QStringLiteral("Quorvel / UnrealEngine (*.av9)"));
        EXPECT_EQ(dialog.GetOptionText(25), QStringLiteral("4096"));
        dialog.RefillProperties();
        // One tree: nothing to combine; option 32 is filed under "Atlas".
        EXPECT_EQ(dialog.FindRow("Combine:Combine all open trees"), nullptr);
        EXPECT_NE(dialog.FindRow("Atlas:Allow separate atlases"), nullptr);
    });
}

// The chosen options reach the file: a scale shows in the coordinates, a name typed without an
// extension gets the file type's, and the next opening restores the last export.
TEST_F(MainWindowExportDialogTest, OptionsReachTheFileAndTheNextOpeningRestoresThem)
{
    WidgetTestApp();
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Bare_tree.avp")));
    // Run without a configure step, this export supplies the coordinates that the scaled one is
    // measured against.
    SExportSession plain;
    plain.Run(window, m_folder.filePath("Plain.obj"), false);
    ASSERT_TRUE(plain.m_astrMessageBoxes.isEmpty()) << qPrintable(plain.m_astrMessageBoxes.join('\n'));

    SExportSession scaled;
    scaled.m_fnConfigure = [](CCombinedExportDialog& dialog) {
        ChooseFileType(dialog, false, "obj");
        dialog.GetOption(16)->SetReal(2.0);
        dialog.SetOptionBool(18, true);
        dialog.Refresh();
    };
    scaled.Run(window, m_folder.filePath("Scaled"), false);
    ASSERT_TRUE(scaled.m_astrMessageBoxes.isEmpty()) << qPrintable(scaled.m_astrMessageBoxes.join('\n'));
    ASSERT_TRUE(QFileInfo::exists(m_folder.filePath("Scaled.obj")));
    const std::array<float, 3> afPlain = FirstVertex(m_folder.filePath("Plain.obj"));
    const std::array<float, 3> afScaled = FirstVertex(m_folder.filePath("Scaled.obj"));
    // Option 16 doubles the coordinates and option 18 goes with the changed sign of x, while y
    // keeps its sign. The tolerance grows with the coordinate: for a plain x of 10 the scaled file
    // must hold -20 to within 0.001 + 0.001 = 0.002.
    EXPECT_NEAR(afScaled[0], -2.0f * afPlain[0], 1e-3f + 1e-4f * std::abs(afPlain[0]));
    EXPECT_NEAR(afScaled[1], 2.0f * afPlain[1], 1e-3f + 1e-4f * std::abs(afPlain[1]));

    // Nothing is configured on this opening, so the values seen here were carried over from the
    // scaled export. The list shows "Custom" because they were set by hand and not by a preset.
    LookAtExportDialog(window, [](CCombinedExportDialog& dialog) {
        EXPECT_TRUE(dialog.GetVfxButton()->isChecked());
        EXPECT_EQ(dialog.GetFileType(), QStringLiteral("Wavefront OBJ (*.obj)"));
        EXPECT_FLOAT_EQ(dialog.GetOption(16)->GetFloat(), 2.0f);
        EXPECT_TRUE(dialog.GetOptionBool(18));
        EXPECT_EQ(dialog.GetPresetList()->currentRow(), 0);
    });

    // USD text is accepted by its own extension and written as the exporter writes it.
    SExportSession usd;
    usd.m_fnConfigure = [](CCombinedExportDialog& dialog) { ChooseFileType(dialog, false, "usd"); };
    usd.Run(window, m_folder.filePath("Text.usda"), false);
    EXPECT_TRUE(usd.m_astrMessageBoxes.isEmpty()) << qPrintable(usd.m_astrMessageBoxes.join('\n'));
    // The name was given as "Text.usda", but the file to look for carries the extension of the
    // chosen file type, "usd".
    EXPECT_TRUE(QFileInfo::exists(m_folder.filePath("Text.usd")));
}

// The file prompt of File > Export opens in the tree's own folder, then in the folder of the last
// export; a tree that came with the installation never sends it there.
TEST_F(MainWindowExportDialogTest, FilePromptOpensInTheTreesFolderThenInTheLastExportFolder)
{
    WidgetTestApp();
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Bare_tree.avp")));
    const QString strInstalled = QFileInfo(InstalledSamplePath("Learning/Bare_tree.avp")).absolutePath();
    const QString strFirst = ExportPromptFolder(window);
    ASSERT_FALSE(strFirst.isEmpty());
    // IsInstalledFile() judges a file, not a folder, so a made-up file name is placed in the
    // folder to ask about it.
    EXPECT_FALSE(MainWindow::IsInstalledFile(QDir(strFirst).filePath(QStringLiteral("x")))) << qPrintable(strFirst);

    const QString strTrees = m_folder.filePath(QStringLiteral("trees"));
    ASSERT_TRUE(QDir().mkpath(strTrees));
    // The copy gives the same tree a folder outside the installation, one that the prompt is
    // expected to open in.
    ASSERT_TRUE(QFile::copy(InstalledSamplePath("Learning/Bare_tree.avp"), strTrees + QStringLiteral("/Mine.avp")));
    ASSERT_TRUE(window.OpenTree(strTrees + QStringLiteral("/Mine.avp")));
    // A temporary path may lead through a symbolic link, and canonicalPath() resolves it. It
    // answers an empty path for a folder that does not exist, which is why the folder is made
    // first. As standard strings, both paths are printed readably when they differ.
    EXPECT_EQ(ExportPromptFolder(window).toStdString(), QDir(strTrees).canonicalPath().toStdString());

    const QString strExports = m_folder.filePath(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(strExports));
    SExportSession session;
    // Completing this export is what moves the prompt. The earlier calls of ExportPromptFolder()
    // were cancelled, and the tree's own folder has not changed since the last one.
    session.Run(window, strExports + QStringLiteral("/Mine.obj"), false);
    ASSERT_TRUE(QFileInfo::exists(strExports + QStringLiteral("/Mine.obj")));
    EXPECT_EQ(ExportPromptFolder(window).toStdString(), QDir(strExports).canonicalPath().toStdString());
    EXPECT_NE(QDir(strInstalled).canonicalPath(), QDir(strExports).canonicalPath());
}

// All open trees in one export, named in sequence or by their trees.
TEST_F(MainWindowExportDialogTest, CombinedExportNamesEveryTree)
{
    WidgetTestApp();
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Bare_tree.avp")));
    struct SCase
    {
        const char* m_pNaming;
        const char* m_pFolder;
        QStringList m_astrFiles;
    };
    // The chosen name is Tree.obj in both cases. Numbered in sequence, the first tree keeps it and
    // the second becomes Tree_2.obj; named by their trees, the files are Bare_tree.obj and
    // Hazel.obj, and the chosen name supplies just the folder.
    const SCase aCases[] = {{"Sequential", "sequential", {"Tree.obj", "Tree_2.obj"}},
                            {"Tree name", "named", {"Bare_tree.obj", "Hazel.obj"}}};
    for (const SCase& c : aCases)
    {
        // Each naming writes into a folder of its own, so files left by the first case cannot
        // satisfy the checks of the second.
        ASSERT_TRUE(QDir(m_folder.path()).mkpath(c.m_pFolder));
        SExportSession session;
        session.m_fnConfigure = [&](CCombinedExportDialog& dialog) {
            ChooseFileType(dialog, true, "obj");
            dialog.RefillProperties();
            EXPECT_NE(dialog.FindRow("Combine:Combine all open trees"), nullptr);
            dialog.SetOptionBool(0, true);
            dialog.SetOptionText(2, QString::fromLatin1(c.m_pNaming));
            dialog.SetOptionText(5, QStringLiteral("Highest only"));
            dialog.SetOptionText(31, QStringLiteral("Nothing"));
            dialog.Refresh();
        };
        session.Run(window, m_folder.filePath(QStringLiteral("%1/Tree.obj").arg(c.m_pFolder)), false);
        EXPECT_TRUE(session.m_bProgressSeen);
        // Both cases write to the same console, which is flushed before its text is read. The
        // lines of the first case are still there in the second, so the checks search for paths
        // that include the case's folder.
        window.GetConsole()->Flush();
        const QString strConsole = window.GetConsole()->PlainText();
        for (const QString& strFile : c.m_astrFiles)
        {
            const QString strPath = m_folder.filePath(QString::fromLatin1(c.m_pFolder) + "/" + strFile);
            EXPECT_TRUE(QFileInfo::exists(strPath))
                << c.m_pNaming << " " << qPrintable(strFile) << ": "
                << qPrintable(QDir(m_folder.filePath(c.m_pFolder)).entryList().join(' '));
            // The console names the files written, not the path chosen.
            EXPECT_TRUE(strConsole.contains(QStringLiteral("Exported [%1].").arg(strPath))) << qPrintable(strConsole);
        }
        // Applies to the "Tree name" case, where no file has the chosen name. The search text
        // "named/Tree.obj]" matches neither "sequential/Tree.obj]" from the case before nor
        // "named/Bare_tree.obj]".
        if (!c.m_astrFiles.contains(QStringLiteral("Tree.obj")))
            EXPECT_FALSE(strConsole.contains(QStringLiteral("%1/Tree.obj]").arg(c.m_pFolder))) << qPrintable(strConsole);
    }
}

// Trees of one name, exported by their names, each get files of their own.
TEST_F(MainWindowExportDialogTest, CombinedExportByTreeNameKeepsTreesOfOneNameApart)
{
    WidgetTestApp();
    MainWindow window;
    QDir folder(m_folder.path());
    ASSERT_TRUE(folder.mkpath("first") && folder.mkpath("second") && folder.mkpath("out"));
    ASSERT_TRUE(QFile::copy(InstalledSamplePath("Games/Linden.avp"), m_folder.filePath("first/Linden.avp")));
    ASSERT_TRUE(QFile::copy(InstalledSamplePath("Learning/Hazel.avp"), m_folder.filePath("first/Hazel.avp")));
    ASSERT_TRUE(QFile::copy(InstalledSamplePath("Learning/Hazel.avp"), m_folder.filePath("second/Hazel.avp")));
    // The order counts: the tree opened last is the active one. Opening second/Hazel.avp last
    // makes it the tree that keeps "Hazel", and the copy from the first folder becomes "Hazel_2".
    for (const char* pTree : {"first/Linden.avp", "first/Hazel.avp", "second/Hazel.avp"})
        ASSERT_TRUE(window.OpenTree(m_folder.filePath(QString::fromLatin1(pTree)))) << pTree;
    SExportSession session;
    session.m_fnConfigure = [&](CCombinedExportDialog& dialog) {
        ChooseFileType(dialog, true, "obj");
        dialog.RefillProperties();
        dialog.SetOptionBool(0, true);
        dialog.SetOptionText(2, QStringLiteral("Tree name"));
        dialog.SetOptionText(5, QStringLiteral("Highest only"));
        dialog.SetOptionText(31, QStringLiteral("Nothing"));
        dialog.Refresh();
    };
    session.Run(window, m_folder.filePath("out/X.obj"), false);
    EXPECT_TRUE(session.m_astrMessageBoxes.isEmpty()) << qPrintable(session.m_astrMessageBoxes.join('\n'));
    window.GetConsole()->Flush();
    const QString strConsole = window.GetConsole()->PlainText();
    // The active tree, the second Hazel, comes first and keeps the name.
    for (const char* pName : {"Hazel", "Hazel_2", "Linden"})
    {
        const QString strObj = m_folder.filePath(QStringLiteral("out/%1.obj").arg(pName));
        // The material library named inside the OBJ has to carry the same suffix as the OBJ
        // itself. If Hazel_2.obj named Hazel.mtl, the two trees would share one library although
        // both files exist.
        EXPECT_TRUE(ReadFile(strObj).contains(QStringLiteral("mtllib %1.mtl").arg(pName).toUtf8()))
            << pName << ": " << qPrintable(QDir(m_folder.filePath("out")).entryList().join(' '));
        EXPECT_TRUE(QFileInfo::exists(m_folder.filePath(QStringLiteral("out/%1.mtl").arg(pName)))) << pName;
        EXPECT_TRUE(strConsole.contains(QStringLiteral("Exported [%1].").arg(strObj))) << qPrintable(strConsole);
    }
    // When trees are named by their own names, the chosen file name X is not used for a file.
    EXPECT_FALSE(QFileInfo::exists(m_folder.filePath("out/X.obj")));
}

// An options file saved from the dialog gives the command line's game export the same file as the
// dialog's own export.
TEST_F(MainWindowExportDialogTest, GameExportMatchesTheCommandLineWithTheSavedOptions)
{
    WidgetTestApp();
    const QString strSample = InstalledSamplePath("Learning/Bare_tree.avp");
    const QString strOptions = m_folder.filePath("Options.ini");
    ASSERT_TRUE(QDir(m_folder.path()).mkpath("window") && QDir(m_folder.path()).mkpath("command"));
    {
        // The window lives in this block, so it is destroyed before the command line program
        // starts on the same sample.
        MainWindow window;
        ASSERT_TRUE(window.OpenTree(strSample));
        SExportSession session;
        session.m_fnConfigure = [&](CCombinedExportDialog& dialog) {
            ChooseFileType(dialog, true, "obj");
            dialog.GetOption(16)->SetReal(3.0);
            dialog.SetOptionText(5, QStringLiteral("Highest only"));
            dialog.SetOptionText(31, QStringLiteral("Nothing"));
            dialog.Refresh();
            QString strError;
            // Saved from inside the configure step, after the last change, so the file holds the
            // very options the dialog's own export then uses.
            EXPECT_TRUE(dialog.SaveOptionsFile(strOptions, strError)) << qPrintable(strError);
        };
        session.Run(window, m_folder.filePath("window/Tree.obj"), false);
        EXPECT_TRUE(session.m_astrMessageBoxes.isEmpty()) << qPrintable(session.m_astrMessageBoxes.join('\n'));
    }
    const SExportRun run =
        RunExportProgram({strSample, "-export_game", m_folder.filePath("command/Tree.obj"), "-export_options", strOptions});
    ASSERT_EQ(run.m_nExitCode, 0) << qPrintable(run.m_strOutput);
    // An option that the command line turned down would be reported with these words, and the two
    // exports would then not have run with the same options.
    EXPECT_FALSE(run.m_strOutput.contains("does not take")) << qPrintable(run.m_strOutput);
    const QByteArray window = ReadFile(m_folder.filePath("window/Tree.obj"));
    // Guards the comparison: ReadFile() gives an empty array for a missing file, so two failed
    // exports would otherwise count as equal.
    ASSERT_FALSE(window.isEmpty());
    EXPECT_EQ(window, ReadFile(m_folder.filePath("command/Tree.obj")));
}

// A negative scale saved in an options file reads back; a value no export can use is named when
// the file is loaded.
TEST_F(MainWindowExportDialogTest, OptionsFilesKeepANegativeScaleAndNameWhatTheyLeaveOut)
{
    WidgetTestApp();
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    const QString strOptions = m_folder.filePath("Options.ini");
    LookAtExportDialog(window, [&](CCombinedExportDialog& dialog) {
        ChooseFileType(dialog, true, "obj");
        dialog.GetOption(16)->SetReal(-3.0);
        dialog.Refresh();
        QString strError;
        ASSERT_TRUE(dialog.SaveOptionsFile(strOptions, strError)) << qPrintable(strError);
        // Reads the file with QSettings and not through the dialog, so the minus sign is checked
        // as stored, apart from the dialog's own loading.
        EXPECT_EQ(QSettings(strOptions, QSettings::IniFormat).value("Options/TransformScale").toFloat(), -3.0f);
        // Moves the option away from -3, so that finding -3 again after the load shows that it
        // came from the file.
        dialog.GetOption(16)->SetReal(1.0);
        dialog.Refresh();
        QString strWarning;
        ASSERT_TRUE(dialog.LoadOptionsFile(strOptions, strError, strWarning)) << qPrintable(strError);
        EXPECT_FLOAT_EQ(dialog.GetOption(16)->GetFloat(), -3.0f);
        EXPECT_TRUE(strWarning.isEmpty()) << qPrintable(strWarning);

        {
            // QSettings writes its changes to disk at the latest when it is destroyed. The block
            // ends its life before LoadOptionsFile() reads the same file.
            QSettings settings(strOptions, QSettings::IniFormat);
            settings.setValue("Options/TransformScale", "0");
            settings.setValue("Options/AnimationFPS", "5000");
        }
        ASSERT_TRUE(dialog.LoadOptionsFile(strOptions, strError, strWarning)) << qPrintable(strError);
        // A stored scale of 0 is taken as it stands and brings no warning. The warning concerns
        // AnimationFPS, an option that the chosen file type does not show.
        EXPECT_FLOAT_EQ(dialog.GetOption(16)->GetFloat(), 0.0f);
        EXPECT_FALSE(strWarning.contains("TransformScale")) << qPrintable(strWarning);
        // The Games OBJ export shows no animation options.
        EXPECT_TRUE(strWarning.contains("[AnimationFPS]")) << qPrintable(strWarning);
    });
}

// Presets of the user's own: saved, edited and deleted from the preset menu.
TEST_F(MainWindowExportDialogTest, UserPresetsAreSavedEditedAndDeleted)
{
    WidgetTestApp();
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Bare_tree.avp")));
    // The menu choice is armed before the click, since the click opens the menu and the answer has
    // to be waiting by then.
    auto chooseMenu = [](CCombinedExportDialog& dialog, const QString& strEntry) {
        ChooseFromNextMenu(strEntry);
        dialog.GetPresetMenuButton()->click();
    };
    LookAtExportDialog(window, [&](CCombinedExportDialog& dialog) {
        ChooseFileType(dialog, false, "obj");
        dialog.SetOptionText(4, QStringLiteral("Generator"));
        dialog.Refresh();
        // Two steps are armed in turn: this one answers the name dialog, and chooseMenu() picks
        // the entry that opens it. Were the entry chosen first, nothing would be waiting to answer
        // the dialog.
        ActOnNextModal<CNewPresetDialog>([](CNewPresetDialog* pPopup) {
            EXPECT_EQ(pPopup->GetName()->text(), QStringLiteral("New preset"));
            pPopup->GetName()->setText(QStringLiteral("By generator"));
            pPopup->GetDescription()->setPlainText(QStringLiteral("Mine"));
            pPopup->GetOk()->click();
        });
        chooseMenu(dialog, "Save new preset...");
        QCoreApplication::processEvents();
        QStringList astrRows = PresetTexts(dialog);
        // Seven rows come with the installation, numbered 0 to 6. The first preset of the user's
        // own adds a separator as row 7 and itself as row 8, which makes nine.
        ASSERT_EQ(astrRows.size(), 9) << qPrintable(astrRows.join('|'));
        EXPECT_EQ(astrRows.mid(7), QStringList({"-", "By generator"}));
        dialog.GetPresetList()->setCurrentRow(8);
        EXPECT_EQ(dialog.GetOptionText(4), QStringLiteral("Generator"));
        EXPECT_EQ(dialog.GetPresetList()->item(8)->toolTip(), QStringLiteral("<font>Mine</font>"));

        ActOnNextModal<CNewPresetDialog>([](CNewPresetDialog* pPopup) {
            EXPECT_EQ(pPopup->GetName()->text(), QStringLiteral("By generator"));
            EXPECT_EQ(pPopup->GetDescription()->toPlainText(), QStringLiteral("Mine"));
            pPopup->GetName()->setText(QStringLiteral("Renamed"));
            pPopup->GetOk()->click();
        });
        chooseMenu(dialog, "Edit preset name/description...");
        QCoreApplication::processEvents();
        EXPECT_EQ(PresetTexts(dialog).mid(7), QStringList({"-", "Renamed"}));

        // The menu works on the current preset, so the renamed one is selected again before it is
        // deleted.
        dialog.GetPresetList()->setCurrentRow(8);
        ActOnNextModal<QMessageBox>([](QMessageBox* pBox) {
            EXPECT_EQ(pBox->text(), QStringLiteral("Are you sure you wish to delete the current preset?"));
            pBox->button(QMessageBox::Yes)->click();
        });
        chooseMenu(dialog, "Delete preset");
        QCoreApplication::processEvents();
        // Back to the seven installed rows: the separator goes along with the last preset of the
        // user's own.
        EXPECT_EQ(PresetTexts(dialog).size(), 7);
    });
}

// Warnings over the sheet: a tree whose wind mode is not the one the file type expects.
TEST_F(MainWindowExportDialogTest, WarningsShowAboveTheSheet)
{
    WidgetTestApp();
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Bare_tree.avp")));
    CTreeModel& model = window.GetActiveTreeWindow()->GetDocument().GetModel();
    ASSERT_NE(model.GetFan(), nullptr);
    // Changes the wind mode of the open tree before the dialog is opened. The same tree then gives
    // a warning for the "av" file type and none for "av9", so the warning depends on the mode and
    // the file type together.
    model.GetFan()->FindProperty(QStringLiteral("Settings:Mode"))->SetInt(CFan::knModeGames);
    model.GetFan()->Refresh();
    LookAtExportDialog(window, [](CCombinedExportDialog& dialog) {
        ChooseFileType(dialog, true, "av");
        EXPECT_EQ(dialog.GetFileType(), QStringLiteral("Quorvel / UnrealEngine (*.av)"));
        // isHidden() tells whether the box itself was hidden, while isVisible() would also depend
        // on its parents being on screen.
        EXPECT_FALSE(dialog.GetWarningBox()->isHidden()) << qPrintable(dialog.BuildWarnings());
        EXPECT_TRUE(dialog.GetWarningText()->text().contains("'Legacy UE4/Quorvel' wind algorithm"))
            << qPrintable(dialog.GetWarningText()->text());
        ChooseFileType(dialog, true, "av9");
        EXPECT_TRUE(dialog.GetWarningBox()->isHidden());
    });
}

// Choices made in the sheet change the options, and the tree records no undo step for them.
TEST_F(MainWindowExportDialogTest, SheetEditsAreNoUndoStepsOfTheTree)
{
    WidgetTestApp();
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Bare_tree.avp")));
    CTreeDocument& document = window.GetActiveTreeWindow()->GetDocument();
    // Counted after the tree is open, so that steps recorded by opening it do not matter; the
    // count is compared again once the dialog has closed.
    const std::size_t nSteps = document.GetUndoSteps().size();
    LookAtExportDialog(window, [](CCombinedExportDialog& dialog) {
        ChooseFileType(dialog, false, "obj");
        dialog.RefillProperties();
        dialog.GetToolbox()->resize(400, 600);
        dialog.GetToolbox()->Refresh();
        // "Grouping:By" names its last radio row, "Generator".
        CScrollableToolboxItem* pRow = dialog.FindRow("Grouping:By");
        ASSERT_NE(pRow, nullptr);
        auto* pButton = qobject_cast<QAbstractButton*>(pRow->GetFocusWidget());
        ASSERT_NE(pButton, nullptr);
        pButton->click();
        EXPECT_EQ(dialog.GetOptionText(4), QStringLiteral("Generator"));
        EXPECT_EQ(dialog.GetPresetList()->currentRow(), 0);
    });
    EXPECT_EQ(document.GetUndoSteps().size(), nSteps);
}

// "+ New texture packing..." opens the packer editor: accepting writes both files into the user's
// texture_packing folder and selects the packer; cancelling, or a name that cannot be a file,
// keeps the previous choice.
TEST_F(MainWindowExportDialogTest, NewTexturePackingWritesThePackerAndSelectsIt)
{
    WidgetTestApp();
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Bare_tree.avp")));
    const QString strFolder = window.GetAppDataFolder() + "texture_packing";
    // The folder lies in the application's data folder and not in the fixture's temporary one. It
    // is emptied first, so that the files found at the end come from this test, and removed again
    // afterwards.
    QDir(strFolder).removeRecursively();
    LookAtExportDialog(window, [&](CCombinedExportDialog& dialog) {
        ChooseFileType(dialog, true, "av9");
        dialog.RefillProperties();
        const QString strPrevious = dialog.GetOptionText(22);
        QStringList astrBoxes;
        // Armed just before a packer is accepted, and not for the cancelled case: an answer left
        // waiting there would act on some later message box.
        auto answer = [&astrBoxes] {
            ActOnNextModal<QMessageBox>([&astrBoxes](QMessageBox* pBox) {
                astrBoxes.append(pBox->text());
                pBox->accept();
            });
        };
        struct SCase
        {
            const char* m_szName;
            bool m_bAccept;
            QString m_strSelected;
        };
        // The first case cancels and the second gives a name that leads out of the folder; both
        // must keep strPrevious. The third reuses the name "Mine", which is still free because the
        // cancelled case wrote nothing.
        const SCase aCases[] = {{"Mine", false, strPrevious}, {"../Mine", true, strPrevious}, {"Mine", true, "Mine"}};
        for (const SCase& c : aCases)
        {
            ActOnNextModal<CTexturePackingDialog>([&](CTexturePackingDialog* pPacking) {
                // Each row's delete button shows the "x" icon, not a letter.
                for (CTexturePackingTexture* pRow : pPacking->Rows())
                {
                    EXPECT_FALSE(pRow->m_pDelete->icon().isNull());
                    EXPECT_TRUE(pRow->m_pDelete->text().isEmpty());
                }
                pPacking->m_pName->setText(c.m_szName);
                if (c.m_bAccept)
                {
                    answer();
                    pPacking->accept();
                }
                else
                    pPacking->reject();
            });
            dialog.SetOptionText(22, QStringLiteral("+ New texture packing..."));
            dialog.Refresh();
            EXPECT_EQ(dialog.GetOptionText(22), c.m_strSelected) << c.m_szName;
        }
        // Three cases but two boxes: cancelling shows none, "../Mine" brings the refusal at index
        // 0, and "Mine" brings the confirmation at index 1.
        ASSERT_EQ(astrBoxes.size(), 2);
        EXPECT_TRUE(astrBoxes[0].contains("cannot name a file")) << qPrintable(astrBoxes[0]);
        EXPECT_EQ(astrBoxes[1], "New texture packer \"Mine\" written to\n\n"
                                    + QDir::toNativeSeparators(strFolder + "/Mine.xml"));
        // The dialog is kept: its one row and name are there for the next opening.
        ASSERT_NE(dialog.GetTexturePackingDialog(), nullptr);
        // Three openings still leave a single row, so reopening the kept dialog does not add rows
        // to it.
        EXPECT_EQ(dialog.GetTexturePackingDialog()->Rows().size(), 1u);
        SExportOptions sOptions;
        dialog.GatherOptions(sOptions);
        EXPECT_EQ(sOptions.m_strTexturePacking, "Mine");
    });
    EXPECT_TRUE(QFileInfo::exists(strFolder + "/Mine.xml"));
    EXPECT_TRUE(QFileInfo::exists(strFolder + "/Mine.fx"));
    // This is where "../Mine" would have ended up, one level above texture_packing, had the
    // refused name been written after all.
    EXPECT_FALSE(QFileInfo::exists(window.GetAppDataFolder() + "Mine.xml"));
    QDir(strFolder).removeRecursively();
}

// The vertex colour row opens its pop-up on the stored channels; every choice reaches the export's
// options at once, and a second opening only updates the selectors.
TEST_F(MainWindowExportDialogTest, VertexColorPopupChoicesReachTheExport)
{
    WidgetTestApp();
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Bare_tree.avp")));
    LookAtExportDialog(window, [](CCombinedExportDialog& dialog) {
        ChooseFileType(dialog, true, "av9");
        dialog.RefillProperties();
        ASSERT_NE(dialog.FindRow("Include:Vertex color"), nullptr);
        dialog.SetChannels({7, 8, 9, 1});
        ZelProperty* pColor = dialog.GetOption(13);
        // Changing the value of the row is what opens the pop-up. Which of the two values it gets
        // does not matter, so the test simply flips it, and does so again for the second opening.
        pColor->SetBool(!pColor->GetBool());
        CVertexColorPacking* pPopup = dialog.GetVertexColorPopup();
        ASSERT_NE(pPopup, nullptr);
        EXPECT_TRUE(pPopup->isVisible());
        EXPECT_EQ(pPopup->windowTitle(), "Edit Vertex Color");
        QStringList astrShown;
        for (QComboBox* pBox : pPopup->Selectors())
            astrShown.append(pBox->currentText());
        EXPECT_EQ(astrShown, QStringList({"Red * AO", "Green * AO", "Blue * AO", "1.0"}));

        struct SChoice
        {
            int m_nChannel;
            int m_nIndex;
            std::array<int, 4> m_anPacking;
        };
        // The choices build on each other. From {7, 8, 9, 1}, setting channel 0 to entry 4 gives
        // {4, 8, 9, 1}; channel 2 to entry 2 then gives {4, 8, 2, 1}, and so on to {4, 5, 2, 6}.
        // The index of an entry is also the number stored for the channel.
        const SChoice aChoices[] = {{0, 4, {4, 8, 9, 1}}, {2, 2, {4, 8, 2, 1}}, {3, 6, {4, 8, 2, 6}}, {1, 5, {4, 5, 2, 6}}};
        for (const SChoice& choice : aChoices)
        {
            pPopup->Selectors()[std::size_t(choice.m_nChannel)]->setCurrentIndex(choice.m_nIndex);
            SExportOptions sOptions;
            dialog.GatherOptions(sOptions);
            // The extra parentheses are needed because the preprocessor would otherwise split the
            // macro's arguments at the commas inside the braces.
            EXPECT_EQ((std::array<int, 4>{sOptions.m_eVertexColorRed, sOptions.m_eVertexColorGreen,
                                          sOptions.m_eVertexColorBlue, sOptions.m_eVertexColorAlpha}),
                      choice.m_anPacking);
        }
        // The row sums up the final packing {4, 5, 2, 6} in the order red, green, blue, alpha: 4
        // reads as "B", 5 as "Blend", 2 as "R" and 6 as "AO".
        EXPECT_EQ(dialog.GetOptionText(13), "B,Blend,R,AO");
        const QPoint shown = pPopup->pos();
        // New channels are stored while the pop-up is still open. The next flip must show them in
        // the same window at the same place: channel 0 now holds 2, which reads "Red".
        dialog.SetChannels({2, 3, 4, 1});
        pColor->SetBool(!pColor->GetBool());
        EXPECT_EQ(pPopup->pos(), shown);
        EXPECT_EQ(pPopup->Selectors()[0]->currentText(), "Red");
        EXPECT_EQ(dialog.GetChannels(), (std::array<int, 4>{2, 3, 4, 1}));
        pPopup->close();
    });
}

// A plain export with "Unwrap UVs" asks for the unwrapped-mesh settings first: Cancel exports
// nothing, OK exports with the rows as chosen.
TEST_F(MainWindowExportDialogTest, UnwrapUVsShowsTheUnwrappedMeshDialog)
{
    WidgetTestApp();
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Bare_tree.avp")));
    // Cancelling comes first on purpose. The second pass expects the starting values again, 2048
    // and an atlas, so the changes made before the cancel must not have been kept.
    for (const bool bAccept : {false, true})
    {
        const QString strPath = m_folder.filePath(bAccept ? "Kept.obj" : "Cancelled.obj");
        bool bSeen = false;
        SExportSession session;
        session.m_fnConfigure = [&](CCombinedExportDialog& dialog) {
            ChooseFileType(dialog, false, "obj");
            dialog.GetOption(27)->SetBool(true);
            dialog.Refresh();
            // Armed while the export dialog is still open, because the unwrap dialog appears
            // during the export that follows, when the test has no other chance to step in.
            ActOnNextModal<CUnwrappedMeshDialog>(
                [&](CUnwrappedMeshDialog* pUnwrap) {
                    bSeen = true;
                    EXPECT_EQ(pUnwrap->windowTitle(), "Export Unwrapped Mesh");
                    EXPECT_EQ(pUnwrap->m_pSize->value(), 2048);
                    EXPECT_TRUE(pUnwrap->m_pControlGeometryType->isChecked());
                    EXPECT_TRUE(pUnwrap->m_pTypeAtlas->isChecked());
                    EXPECT_EQ(pUnwrap->m_pAtlasFavorSlider->value(), 25);
                    auto* pBranches = pUnwrap->m_pControls->findChild<QComboBox*>("Action0");
                    ASSERT_NE(pBranches, nullptr);
                    pBranches->setCurrentIndex(1);
                    pUnwrap->m_pTypeUDIM->click();
                    EXPECT_EQ(pUnwrap->m_pSizeLabel->text(), "Tile Size");
                    // The size goes with the layout: 2048 for the atlas, 512 after the switch to
                    // UDIM tiles. The control mode stays as it was through the switch.
                    EXPECT_EQ(pUnwrap->m_pSize->value(), 512);
                    EXPECT_TRUE(pUnwrap->m_pControlGeometryType->isChecked());
                    pUnwrap->grab().save(TestPicturePath(QStringLiteral("unwrapped_mesh_dialog.png")));
                    if (bAccept)
                        pUnwrap->accept();
                    else
                        pUnwrap->reject();
                },
                20000);
        };
        session.Run(window, strPath, false);
        EXPECT_TRUE(bSeen);
        EXPECT_EQ(QFileInfo::exists(strPath), bAccept) << qPrintable(session.m_astrMessageBoxes.join('\n'));
    }
    // The singleton holds what the accepted pass left: entry 1 of "Action0" shows up as row 0
    // being unwrapped, and the click on UDIM as the tile layout with its size of 512.
    const CUnwrapSettings& settings = CUnwrapSettings::Instance();
    EXPECT_TRUE(settings.IsRowUnwrapped(0));
    EXPECT_TRUE(settings.UsesUdimLayout());
    EXPECT_EQ(settings.GetBakeSize(), 512);
}

// Ticking a box in the dialog asks the main window to rebuild its property bar, which waits until
// the dialog closes: the dialog's own options keep their names and panels meanwhile.
TEST_F(MainWindowExportDialogTest, TickingAnOptionKeepsTheOptionsDrawn)
{
    WidgetTestApp();
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Bare_tree.avp")));
    // A second tree is needed because the "Combine all open trees" row is absent when a single
    // tree is open.
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    LookAtExportDialog(window, [&window](CCombinedExportDialog& dialog) {
        ChooseFileType(dialog, true, "obj");
        dialog.RefillProperties();
        dialog.resize(800, 600);
        QWidget* pViewport = dialog.GetToolbox()->viewport();
        const QImage before = pViewport->grab().toImage();
        CScrollableToolboxItem* pRow = dialog.FindRow("Combine:Combine all open trees");
        ASSERT_NE(pRow, nullptr);
        auto* pBox = qobject_cast<QCheckBox*>(pRow->GetPrimaryWidget());
        ASSERT_NE(pBox, nullptr);
        // A real mouse click in the middle of the box takes the same path as a user's tick, unlike
        // setting the option directly.
        QTest::mouseClick(pBox, Qt::LeftButton, {}, QPoint(pBox->width() / 2, pBox->height() / 2));
        EXPECT_TRUE(pBox->isChecked());
        EXPECT_TRUE(window.IsPropertyBarRebuildPending());
        const QImage after = pViewport->grab().toImage();
        ASSERT_EQ(after.size(), before.size());
        int nDiffering = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                nDiffering += after.pixel(x, y) != before.pixel(x, y) ? 1 : 0;
        // The tick itself alters some pixels, so a few differences are allowed, less than a
        // fiftieth of the area. For a viewport of 500 by 400 that is fewer than 4000 of 200000
        // pixels; options losing their names and panels would change far more.
        EXPECT_LT(nDiffering, after.width() * after.height() / 50);
    });
}

// Right after the tree opens, "Wind strength from: Current" shows the strength the tree's wind is
// set to, not how far the viewport's wind has come towards it yet.
TEST_F(MainWindowExportDialogTest, CurrentWindStrengthIsTheTreesOwnStrengthAtOnce)
{
    WidgetTestApp();
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Stump_shoots.avp")));
    CTreeModel& model = window.GetActiveTreeWindow()->GetDocument().GetModel();
    ASSERT_NE(model.GetFan(), nullptr);
    const float fOwn = model.GetFan()->FindProperty(QStringLiteral("Settings:Strength"))->GetFloat();
    // The strength has to stand clear of zero, or a wind that is still rising could not be told
    // apart from the tree's own value.
    ASSERT_GT(fOwn, 0.1f);
    LookAtExportDialog(window, [&](CCombinedExportDialog& dialog) {
        ChooseFileType(dialog, false, "abc");
        // The row is looked up by name, and indexOf() gives -1 when the preset is missing. The
        // check after it stops the test there, before setCurrentRow() would clear the selection.
        const int nRow = PresetTexts(dialog).indexOf(QStringLiteral("Point cache Alembic"));
        ASSERT_GE(nRow, 0) << qPrintable(PresetTexts(dialog).join(' '));
        dialog.GetPresetList()->setCurrentRow(nRow);
        dialog.Refresh();
        ASSERT_TRUE(dialog.GetOptionBool(40));
        EXPECT_EQ(dialog.GetOptionText(43), QStringLiteral("Current"));
        // No waiting happens between opening the tree and this check, so a value taken from a wind
        // still on its way would differ from fOwn, which was read from the tree's own property.
        EXPECT_FLOAT_EQ(dialog.GetOption(44)->GetFloat(), fOwn);
    });
}
