/*
 * Runs tree-wide commands of the File and Tools menus on the installed Hazel sample and checks
 * what they leave in a written file, the settings, the console, the assets or the tree's size
 * scalar. Each test builds its own window and finds its command by menu and entry text. Where a
 * command opens a dialog, the answer is set up first and the command triggered afterwards, because
 * the dialog opens and closes before the trigger returns. The answers hand captions and messages
 * back through local variables of the test, which therefore have to outlive the trigger. Edits of
 * the tree or its assets are also checked by the text of their undo entry.
 */
#include "app/CTreeSubWindow.h"
#include "app/CPreferencesDialog.h"
#include "app/CWorldExportDialog.h"
#include "app/MainWindow.h"
#include "assets/CAssets.h"
#include "framework/CAppPreferences.h"
#include "framework/CSplineProperty.h"
#include "model/generators/CGenerator.h"
#include "tests/support/AssetPaneWindow.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/NextModal.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace
{
// Both texts have to match exactly, with the mnemonic's ampersand and the trailing dots. Only
// entries directly in a menu of the menu bar are looked at, not those of its submenus. The result
// is null when nothing matches, so callers assert on it before they trigger it.
QAction* MenuEntry(MainWindow& window, const QString& strMenu, const QString& strText)
{
    for (QAction* pMenu : window.menuBar()->actions())
        if (pMenu->text() == strMenu && pMenu->menu() != nullptr)
            for (QAction* pAction : pMenu->menu()->actions())
                if (pAction->text() == strText)
                    return pAction;
    return nullptr;
}

// Answers the next save dialog with the path.
void SaveNextAs(const QString& strPath, QString* pCaption = nullptr)
{
    ActOnNextModal<QFileDialog>(
        [strPath, pCaption](QFileDialog* pDialog) {
            // The title is read here because the dialog is at hand only while it is open.
            if (pCaption != nullptr)
                *pCaption = pDialog->windowTitle();
            SelectFileInDialog(*pDialog, strPath);
            // Queued, so the dialog closes from its own event loop after this answer has returned.
            // The call goes by name because accept is a protected slot of QFileDialog.
            QMetaObject::invokeMethod(pDialog, "accept", Qt::QueuedConnection);
        },
        20000);
}

float SizeScalar(CTreeModel& model)
{
    // The cast gives null both for a missing property and for one of another type, so either case
    // ends in -1, a value the tests' check for a scalar above zero turns down.
    auto* pSize = dynamic_cast<CSplineProperty*>(model.GetTreeGenerator()->FindProperty(QStringLiteral("Generation:Size scalar")));
    return pSize != nullptr ? pSize->GetBaseValue() : -1.0f;
}

// The names are fetched anew on each call, so the answer holds for the assets as they are now,
// after a command or an undo.
bool HasMaterial(CAssets& assets, const std::string& strName)
{
    CAssets::SNameList aNames;
    assets.GetMaterialNames(aNames);
    for (const auto& [strEach, nId] : aNames)
        if (strEach == strName)
            return true;
    return false;
}
} // namespace

// File > "Export Test Data..." writes each generator's node and polygon counts of the open tree.
TEST(MainWindowWorldData, TestDataListsEveryGeneratorsCounts)
{
    SAssetPaneWindow app;
    ASSERT_TRUE(app.m_window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    QAction* pEntry = MenuEntry(app.m_window, QStringLiteral("&File"), QStringLiteral("Export Test Data..."));
    ASSERT_NE(pEntry, nullptr);
    const QString strPath = app.m_folder.filePath(QStringLiteral("hazel.txt"));
    SaveNextAs(strPath);
    pEntry->trigger();
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string strText = file.readAll().toStdString();
    // The stem count is pinned to the sample's 7 nodes, while for the leaves only the presence of
    // their line is checked.
    EXPECT_NE(strText.find("Stems: 7 nodes, "), std::string::npos) << strText;
    EXPECT_NE(strText.find("Leaves: "), std::string::npos) << strText;
}

// File > "Export World Building Data..." asks for its choices, keeps them for the next time, and
// asks for the file with the chosen format's filter; a tree without placeholders says it has none.
TEST(MainWindowWorldData, WorldBuildingExportAsksKeepsItsChoicesAndReports)
{
    SAssetPaneWindow app;
    ASSERT_TRUE(app.m_window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    QAction* pEntry = MenuEntry(app.m_window, QStringLiteral("&File"), QStringLiteral("Export World Building Data..."));
    ASSERT_NE(pEntry, nullptr);
    // Two dialogs open one after the other inside the single trigger below, so the answers to both
    // are set up before it.
    ActOnNextModal<CWorldExportDialog>([](CWorldExportDialog* pDialog) {
        EXPECT_EQ(pDialog->GetFormat(), 1);
        EXPECT_EQ(pDialog->GetTileCount(), 1);
        // Name source 3 and tile count 2 can't be mistaken for settings that were never written,
        // since a missing key reads as 0.
        pDialog->SetNameSource(3);
        pDialog->SetTileCount(2);
        pDialog->SetFormat(0);
        // The save dialog comes next, once this one has closed.
        QMetaObject::invokeMethod(pDialog, "accept", Qt::QueuedConnection);
    });
    QString strCaption;
    const QString strPath = app.m_folder.filePath(QStringLiteral("hazel.avwa"));
    SaveNextAs(strPath, &strCaption);
    pEntry->trigger();
    EXPECT_EQ(strCaption, QStringLiteral("Export World Building Data"));
    QSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("WorldExport_NameSource")).toInt(), 3);
    EXPECT_EQ(settings.value(QStringLiteral("WorldExport_Tile")).toInt(), 2);
    EXPECT_EQ(settings.value(QStringLiteral("WorldExport_Format")).toInt(), 0);
    const std::string strConsole = app.m_window.GetConsole()->PlainText().toStdString();
    EXPECT_NE(strConsole.find("No world building data available."), std::string::npos) << strConsole;
    // A path was chosen and accepted, yet an export with nothing to write must not leave an empty
    // file behind.
    EXPECT_FALSE(QFile::exists(strPath));
}

// Tools > "Remove Unused Assets" takes away what nothing refers to, keeps what the tree uses, and
// is undone as one step.
TEST(MainWindowWorldData, RemoveUnusedAssetsKeepsTheUsedOnesAndIsUndone)
{
    SAssetPaneWindow app;
    ASSERT_TRUE(app.m_window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    CAssets& assets = app.Assets();
    assets.AddMaterial("Nobody's", -1);
    assets.RebuildIndexMaps();
    // The added material is finished as an action of its own before the command runs, so that
    // undoing the removal leads back to a state that still has it.
    app.EndAction();
    ASSERT_TRUE(HasMaterial(assets, "Nobody's"));
    ASSERT_TRUE(HasMaterial(assets, "Hazel bark"));
    QAction* pEntry = MenuEntry(app.m_window, QStringLiteral("&Tools"), QStringLiteral("Remove Unused Assets"));
    ASSERT_NE(pEntry, nullptr);
    pEntry->trigger();
    // The assets are asked for again instead of going through the earlier reference, so the check
    // doesn't rely on that reference outlasting the command or the undo.
    EXPECT_FALSE(HasMaterial(app.Assets(), "Nobody's"));
    EXPECT_TRUE(HasMaterial(app.Assets(), "Hazel bark"));
    const std::string strConsole = app.m_window.GetConsole()->PlainText().toStdString();
    EXPECT_NE(strConsole.find("Removed "), std::string::npos) << strConsole;
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo remove unused assets"));
    app.Undo();
    EXPECT_TRUE(HasMaterial(app.Assets(), "Nobody's"));
}

// Tools > "Scale Scene..." scales the tree by the factor typed, as one undo step.
TEST(MainWindowWorldData, ScaleSceneScalesTheTreeAsOneUndoStep)
{
    SAssetPaneWindow app;
    ASSERT_TRUE(app.m_window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    const float fBefore = SizeScalar(app.Model());
    ASSERT_GT(fBefore, 0.0f);
    QAction* pEntry = MenuEntry(app.m_window, QStringLiteral("&Tools"), QStringLiteral("Scale Scene..."));
    ASSERT_NE(pEntry, nullptr);
    ActOnNextModal<QDialog>([](QDialog* pDialog) {
        // The box is found by its object name, so renaming it in the dialog fails the assertion
        // here. That assertion leaves only the lambda, not the test.
        auto* pFactor = pDialog->findChild<QDoubleSpinBox*>(QStringLiteral("m_pFactor"));
        ASSERT_NE(pFactor, nullptr);
        pFactor->setValue(2.0);
        pDialog->accept();
    });
    pEntry->trigger();
    // The factor multiplies the scalar the tree already has: 1.5 would become 3.0, not 2.0.
    EXPECT_FLOAT_EQ(SizeScalar(app.Model()), 2.0f * fBefore);
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo Arbitrary scene scale"));
    app.Undo();
    EXPECT_FLOAT_EQ(SizeScalar(app.Model()), fBefore);
}

// A scene unit chosen in the preferences converts the open trees, once the user agrees, so that
// they keep their size: from feet to metres by 0.3048.
TEST(MainWindowWorldData, ANewSceneUnitConvertsTheOpenTrees)
{
    SAssetPaneWindow app;
    ASSERT_TRUE(app.m_window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    const float fBefore = SizeScalar(app.Model());
    QString strQuestion;
    ActOnNextModal<CPreferencesDialog>([&strQuestion](CPreferencesDialog* pDialog) {
        auto* pUnits = pDialog->findChild<QComboBox*>(QStringLiteral("m_pSceneUnit"));
        ASSERT_NE(pUnits, nullptr);
        // The factor expected below holds only when the starting unit is the foot.
        ASSERT_EQ(pUnits->currentText(), QStringLiteral("Foot"));
        pUnits->setCurrentText(QStringLiteral("Meter"));
        // The question comes up as a result of accepting the preferences, so its answer is set up
        // from inside this one, just before the accept.
        ActOnNextModal<QMessageBox>([&strQuestion](QMessageBox* pBox) {
            strQuestion = pBox->text();
            pBox->button(QMessageBox::Yes)->click();
        });
        pDialog->accept();
    });
    QAction* pEntry = MenuEntry(app.m_window, QStringLiteral("&Tools"), QStringLiteral("&Preferences..."));
    ASSERT_NE(pEntry, nullptr);
    pEntry->trigger();
    EXPECT_NE(strQuestion.indexOf(QStringLiteral("0.3048")), -1) << strQuestion.toStdString();
    // A foot is 0.3048 metres, so a scalar of 2.0 feet becomes 0.6096 metres. The tolerance leaves
    // room for float rounding.
    EXPECT_NEAR(SizeScalar(app.Model()), 0.3048f * fBefore, 1e-5f);
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo Scene unit conversion"));
}

// A tree saved in feet opened with the scene unit Meter: the warning points at Tools > "Scene unit
// conversion", which rescales the tree from feet to metres as one undo step and then has nothing
// left to convert.
TEST(MainWindowWorldData, SceneUnitConversionRescalesTheTreeFromItsFilesUnit)
{
    SAssetPaneWindow app;
    CAppPreferences preferences = app.m_window.GetPreferences();
    // The unit is changed before any tree is open, so there is nothing to convert yet and the
    // mismatch first shows when the sample is opened.
    preferences.m_fSceneUnitScale = CAppPreferences::SceneUnitMetres(CAppPreferences::UNIT_METER);
    app.m_window.SetPreferences(preferences);
    QString strWarning;
    ActOnNextModal<QMessageBox>([&strWarning](QMessageBox* pBox) {
        strWarning = pBox->text();
        pBox->accept();
    });
    ASSERT_TRUE(app.m_window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    EXPECT_NE(strWarning.indexOf(QStringLiteral("\"Scene unit conversion\" in the Tools menu")), -1)
        << strWarning.toStdString();
    // Read after the warning has been closed, so the comparison below measures the menu command
    // alone.
    const float fBefore = SizeScalar(app.Model());
    ASSERT_GT(fBefore, 0.0f);

    QAction* pEntry = MenuEntry(app.m_window, QStringLiteral("&Tools"), QStringLiteral("Scene unit conversion"));
    ASSERT_NE(pEntry, nullptr);
    QMenu* pTools = qobject_cast<QMenu*>(pEntry->parent());
    ASSERT_NE(pTools, nullptr);
    // The menu is never really opened here, so its signal is sent by hand to bring the entry's
    // enabled state up to date. Triggering a disabled action does nothing.
    emit pTools->aboutToShow();
    ASSERT_TRUE(pEntry->isEnabled());
    pEntry->trigger();
    EXPECT_NEAR(SizeScalar(app.Model()), 0.3048f * fBefore, 1e-5f);
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo Scene unit conversion"));
    // Sent again because the state to check is the one the user would see on opening the menu
    // after the conversion.
    emit pTools->aboutToShow();
    EXPECT_FALSE(pEntry->isEnabled());
    app.Undo();
    EXPECT_FLOAT_EQ(SizeScalar(app.Model()), fBefore);
}
