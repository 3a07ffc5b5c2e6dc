/*
 * Works the main window's asset panes as a user would, through docks, menus, dialogs, drags and
 * undo, and reads the outcome from the tree's assets and generators. Each test builds its own
 * window, so no state passes between them except what the process itself shares. Ending an action
 * closes an edit into its own undo step, which the undo checks depend on. The tests do not sit in
 * an event loop, so deferred deletions and layout requests are delivered by hand where a check
 * needs them.
 */
#include "app/CFileDialogFolders.h"
#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "assets/CAssets.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "gui/assets/CAssetDisplacementPane.h"
#include "gui/assets/CAssetMaskPane.h"
#include "gui/assets/CAssetMaterialPane.h"
#include "gui/assets/CAssetMeshPane.h"
#include "gui/generation/CGenerationEditor.h"
#include "gui/kit/CWidgetKitHost.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "tests/support/AssetPaneWindow.h"
#include "tests/support/GenerationEditorTestApp.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/NextModal.h"
#include "tests/support/WindowMenuAction.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

// Every choice the generators make from a list, by generator and property name: asset choices among them.
std::map<std::string, qint32> GeneratorChoices(CTreeModel& model)
{
    // The snapshot is held by value and stays as it was when the model changes later. The index in
    // the key keeps apart properties of one generator that share a name, as in "Leaves/3/Mesh" and
    // "Leaves/7/Mesh".
    std::map<std::string, qint32> mapChoices;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        std::vector<ZelProperty*> apProperties;
        pGenerator->GetProperties(apProperties, false);
        for (int i = 0; i < int(apProperties.size()); ++i)
        {
            if (apProperties[std::size_t(i)]->HasEnumNames())
                mapChoices[pGenerator->GetName().toStdString() + "/" + std::to_string(i) + "/" +
                           apProperties[std::size_t(i)]->GetName().toStdString()] = apProperties[std::size_t(i)]->GetInt();
        }
    }
    return mapChoices;
}

// Removes the named row in the pane's add/remove dialog and presses OK.
void RemoveInDialog(QWidget& pane, const QString& strName)
{
    RunAddRemoveDialog(pane, [&strName](CAssetAddRemoveDialog& dialog) {
        auto* pList = dialog.findChild<QListWidget*>(QStringLiteral("m_pwList"));
        // The row is looked up by name, so the order of the list does not matter. Exactly one
        // match is required: with none, the first element below would not exist. The assertion
        // leaves only this lambda, not the test that called it.
        const QList<QListWidgetItem*> apItems = pList->findItems(strName, Qt::MatchExactly);
        ASSERT_EQ(apItems.size(), 1);
        SelectRows(dialog, {pList->row(apItems[0])});
        ClickIn(dialog, "m_pwRemove");
    });
}

// A copy of the Hazel whose leaves wear the outline mesh rather than their material's own; its path.
QString HazelWithOutlinedLeaves(SAssetPaneWindow& app)
{
    // The copy is made in a document apart from the window and saved, so that the window later
    // opens it as an unchanged file.
    CTreeDocument document;
    EXPECT_TRUE(document.LoadModel(InstalledSamplePath("Learning/Hazel.avp"), true));
    CTreeModel& model = document.GetModel();
    for (const CAssets::SMesh& mesh : model.GetAssets()->GetMeshes())
        for (CGenerator* pGenerator : model.GetGenerators())
            if (mesh.Name == "Leaf outline" && pGenerator->GetName() == QStringLiteral("Leaves"))
                pGenerator->FindProperty(u"Leaves:Type:0:Mesh")->SetInt(mesh.ID);
    // The file lies in the window fixture's folder, so the path is good only as long as that
    // fixture lives.
    const QString strPath = app.m_folder.filePath(QStringLiteral("Hazel.avp"));
    EXPECT_TRUE(document.SaveModel(strPath, nullptr));
    return strPath;
}

} // namespace

// Follows one pair of panes through every state of the window: no tree, a first, a second, back to
// the first, undo, and closing both. The pane pointers are fetched once, since the same widgets
// are turned to another tree's records instead of being made anew.
TEST(MainWindowAssets, WindowMenuShowsBothDocksOnTheActiveTreesRecords)
{
    SAssetPaneWindow app;
    app.m_window.show();
    auto* pDisplacementDock = app.m_window.findChild<QDockWidget*>(QStringLiteral("DisplacementDockWidget"));
    auto* pMaskDock = app.m_window.findChild<QDockWidget*>(QStringLiteral("MaskDockWidget"));
    ASSERT_NE(pDisplacementDock, nullptr);
    ASSERT_NE(pMaskDock, nullptr);
    EXPECT_EQ(pDisplacementDock->windowTitle(), QStringLiteral("Displacements"));
    EXPECT_EQ(pMaskDock->windowTitle(), QStringLiteral("Masks"));
    EXPECT_FALSE(pMaskDock->isVisible());
    // The cast gives null when the dock holds some other widget, so the assertions below also
    // check which pane sits in which dock.
    auto* pMasks = qobject_cast<CAssetMaskPane*>(pMaskDock->widget());
    auto* pDisplacements = qobject_cast<CAssetDisplacementPane*>(pDisplacementDock->widget());
    ASSERT_NE(pMasks, nullptr);
    ASSERT_NE(pDisplacements, nullptr);
    EXPECT_EQ(pMasks->objectName(), QStringLiteral("Mask"));
    // No tree: nothing to edit.
    EXPECT_FALSE(pMasks->isEnabled());

    QAction* pToggle = WindowMenuAction(app.m_window, QStringLiteral("Masks"));
    ASSERT_NE(pToggle, nullptr);
    ASSERT_NE(WindowMenuAction(app.m_window, QStringLiteral("Displacements")), nullptr);
    pToggle->trigger();
    EXPECT_TRUE(pMaskDock->isVisible());
    // A dock tabbed behind another can call itself visible while none of it shows; a region that
    // is not empty proves it is in front.
    EXPECT_FALSE(pMaskDock->visibleRegion().isEmpty());

    CTreeModel& first = app.OpenNewTree(QStringLiteral("One.avp"));
    // Pointers are compared: the pane has to work on the tree's own asset library, not on a copy.
    EXPECT_EQ(pMasks->GetAssets(), first.GetAssets());
    EXPECT_EQ(pDisplacements->GetAssets(), first.GetAssets());
    EXPECT_TRUE(pMasks->isEnabled());
    EXPECT_EQ(pMasks->findChild<QComboBox*>(QStringLiteral("m_pwNameCombo"))->currentText(), QStringLiteral("Terrain"));
    // The first tree now holds two masks, its own and this one, while a newly opened tree starts
    // with one.
    ASSERT_TRUE(pMasks->AddFiles({app.WriteImage("one.png")}));

    // Switching, closing and undo leave no pane on another tree's records.
    CTreeModel& second = app.OpenNewTree(QStringLiteral("Two.avp"));
    EXPECT_EQ(pMasks->GetAssets(), second.GetAssets());
    // The selection returns to the first record on a switch. Index 1, valid in the first tree,
    // would lie past the end of the second tree's list.
    EXPECT_EQ(pMasks->GetCurrent(), 0);
    QMdiArea* pArea = app.m_window.findChild<QMdiArea*>(QStringLiteral("DocumentArea"));
    pArea->activatePreviousSubWindow();
    EXPECT_EQ(pMasks->GetAssets(), first.GetAssets());
    EXPECT_EQ(pMasks->GetCurrent(), 0);
    // Undo goes to the active tree, the first, and takes back the added mask: two records become
    // one, and the selected index must still be valid.
    app.Undo();
    EXPECT_EQ(first.GetAssets()->GetMasks().size(), 1u);
    EXPECT_EQ(pMasks->GetCurrent(), 0);
    // The closed window goes when the event loop deletes it.
    pArea->activeSubWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // One tree is left and becomes active by itself, and the panes have to follow without being
    // told.
    ASSERT_NE(app.m_window.GetActiveTreeWindow(), nullptr);
    EXPECT_EQ(pMasks->GetAssets(), app.Model().GetAssets());
    EXPECT_EQ(pDisplacements->GetAssets(), app.Model().GetAssets());
    pArea->activeSubWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With the last tree gone the panes must hold null, as the library they pointed to went with
    // its model.
    EXPECT_EQ(pMasks->GetAssets(), nullptr);
    EXPECT_FALSE(pDisplacements->isEnabled());
}

TEST(MainWindowAssets, TheMaskRowsShortcutShowsTheMaskInItsDock)
{
    SAssetPaneWindow app;
    app.m_window.show();
    app.OpenNewTree(QStringLiteral("Show.avp"));
    auto* pMasks = app.m_window.findChild<CAssetMaskPane*>();
    ASSERT_TRUE(pMasks->AddFiles({app.WriteImage("x.png"), app.WriteImage("y.png")}));
    // Starting from the first record makes the later move to index 1 the doing of the call alone.
    pMasks->SelectRecord(0);
    auto* pMaskDock = app.m_window.findChild<QDockWidget*>(QStringLiteral("MaskDockWidget"));
    EXPECT_FALSE(pMaskDock->isVisible());
    // The property bar's mask row asks the kit host with the mask's id.
    CWidgetKitHost::Get()->ShowAssetInPane(4, app.Assets().GetMasks()[1].ID);
    EXPECT_TRUE(pMaskDock->isVisible());
    // The request names an id while the pane counts by position. The mask at position 1 is the
    // first file added, named "x" after x.png without its extension.
    EXPECT_EQ(pMasks->GetCurrent(), 1);
    EXPECT_EQ(pMasks->findChild<QComboBox*>(QStringLiteral("m_pwNameCombo"))->currentText(), QStringLiteral("x"));
    // An id the library does not hold changes nothing.
    CWidgetKitHost::Get()->ShowAssetInPane(4, 987654);
    EXPECT_EQ(pMasks->GetCurrent(), 1);
}

// The material pane where a new window docks it, beside the properties: every label shows its
// whole text. In a font too large for the form "Handling" and "Max resolution" read "Handl" and
// "Max resol".
TEST(MainWindowAssets, TheMaterialPaneShowsEveryLabelWhole)
{
    SAssetPaneWindow app;
    app.m_window.show();
    ASSERT_TRUE(app.m_window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    auto* pDock = app.m_window.findChild<QDockWidget*>(QStringLiteral("MaterialDockWidget"));
    ASSERT_NE(pDock, nullptr);
    // Showing is not enough when docks share a tab bar; raising brings this one to the front,
    // where its labels become visible.
    pDock->show();
    pDock->raise();
    // The pending layout is delivered and the grab renders the dock, so the widths read below are
    // final and not those from before the form was arranged.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    pDock->grab();
    QStringList astrCut;
    int nLabels = 0;
    for (const QLabel* pLabel : pDock->findChildren<QLabel*>())
    {
        if (!pLabel->isVisible() || pLabel->text().isEmpty())
            continue;
        ++nLabels;
        // The size hint is the room the text needs: a label 50 wide with a hint of 70 is listed as
        // cut.
        if (pLabel->width() < pLabel->minimumSizeHint().width())
            astrCut << pLabel->text();
    }
    // Guards the check after it, which would pass just as well if no label had been looked at.
    EXPECT_GE(nLabels, 8);
    EXPECT_TRUE(astrCut.isEmpty()) << astrCut.join(u',').toStdString();
}

TEST(MainWindowAssets, AMaskDraggedOntoAGeneratorIsAssigned)
{
    SAssetPaneWindow app;
    app.m_window.show();
    ASSERT_TRUE(app.m_window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    auto* pMasks = app.m_window.findChild<CAssetMaskPane*>();
    ASSERT_TRUE(pMasks->AddFiles({app.WriteImage("drop.png")}));
    // Closes the adding of the mask as a step of its own, so the undo text read later belongs to
    // the drop.
    app.EndAction();
    CGenerationEditor* pEditor = app.m_window.GetGenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    // The fixed height of 600 is the one used to turn the pixel's row around for the drop.
    pEditor->SetWindowSize(400, 600);
    pEditor->Zoom(0);
    CGenerator* pTarget = app.Model().GetGenerators().back();
    const std::array<float, 2> afPixel = EditorPixelOf(*pEditor, pTarget->GetEditorTarget());
    // The caller owns the drag data, and the drop only borrows it.
    std::unique_ptr<QMimeData> pData(pMasks->MakeDragData());
    // The two calls count rows from opposite edges: a pixel at 150 is dropped at 600 - 150 = 450.
    pEditor->DropAsset(*pData, afPixel[0], 600.0f - afPixel[1]);
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo dropped mask"));
    auto* pMasksRows = dynamic_cast<ZelMultiProperty*>(pTarget->FindProperty("Generation:Masks"));
    ASSERT_NE(pMasksRows, nullptr);
    // The last row is read next, and with no rows its index would be -1.
    ASSERT_GT(pMasksRows->GetRowCount(), 0);
    // The drop appends a row whose first column holds the mask's id. The dropped mask is the last
    // in the library because it was added last.
    EXPECT_EQ(pMasksRows->GetChild(pMasksRows->GetRowCount() - 1, 0)->GetInt(), app.Assets().GetMasks().back().ID);
}

TEST(MainWindowAssets, OpenDialogsStartInTheStartPathsFolderOrTheFiltersLastOne)
{
    SAssetPaneWindow app;
    QSettings settings;
    const QString strFilter = CAssetDisplacementPane::ImageFilter();
    CFileDialogFolders::Remember(settings, strFilter, app.WriteImage("last.png"));
    // A start path with a folder wins over the remembered one and is cut after its last separator.
    // The folder need not exist.
    EXPECT_EQ(CFileDialogFolders::StartFolder(settings, strFilter, QStringLiteral("/maps/bark.png")),
              QStringLiteral("/maps/"));
    // Backslashes count as separators on every platform, since a tree may carry paths written on
    // Windows.
    EXPECT_EQ(CFileDialogFolders::StartFolder(settings, strFilter, QStringLiteral("C:\\maps\\bark.png")),
              QStringLiteral("C:\\maps\\"));
    // An empty path and a bare file name have no folder to offer, so the folder last used with
    // this filter steps in. It comes without a trailing separator, unlike the two above.
    EXPECT_EQ(CFileDialogFolders::StartFolder(settings, strFilter, QString()), app.m_folder.path());
    EXPECT_EQ(CFileDialogFolders::StartFolder(settings, strFilter, QStringLiteral("bark.png")), app.m_folder.path());
}

// With the platform's file dialogs, the Materials pane's add-from-file starts where the program's
// own browser would: in the installed samples until a folder was used with the filter.
TEST(MainWindowAssets, AddingAMaterialFromAFileStartsInTheSamplesFolder)
{
    SAssetPaneWindow app;
    app.UseStandardFileDialogs();
    app.OpenNewTree(QStringLiteral("Tree.avp"));
    auto* pPane = app.m_window.findChild<CAssetMaterialPane*>();
    ASSERT_NE(pPane, nullptr);
    QString strFolder;
    // Has to be set up before the click, which does not return until the modal dialog is closed.
    // Rejecting it adds nothing to the tree.
    ActOnNextModal<QFileDialog>([&strFolder](QFileDialog* pDialog) {
        strFolder = pDialog->directory().absolutePath();
        pDialog->reject();
    });
    pPane->findChild<QPushButton*>(QStringLiteral("m_pwAddSpecial"))->click();
    // Still empty means that no file dialog came up.
    ASSERT_FALSE(strFolder.isEmpty());
    // Canonical paths resolve links and relative parts, so two spellings of one folder compare
    // equal.
    EXPECT_EQ(QFileInfo(strFolder).canonicalFilePath().toStdString(),
              QFileInfo(InstalledSamplePath("")).canonicalFilePath().toStdString());
}

// An asset removed in its pane's dialog is taken off the generators that chose it; Undo gives them
// back their choices, Redo takes them off again, and the window is unchanged exactly when the tree is
// as its file has it.
TEST(MainWindowAssets, UndoingARemovalInTheDialogGivesTheGeneratorsBackTheirChoices)
{
    struct SCase
    {
        // A plain function pointer, so the lambdas stored here must capture nothing and return
        // exactly QWidget*.
        QWidget* (*m_pPaneOf)(MainWindow&);
        const char* m_pszAsset;
        // Set where the leaves have to choose the mesh first: removing an asset that no generator
        // uses would leave the choices as they are and prove nothing.
        bool m_bOutlinedLeaves = false;
    };
    const auto MaterialPane = [](MainWindow& window) -> QWidget* { return window.findChild<CAssetMaterialPane*>(); };
    const auto MeshPane = [](MainWindow& window) -> QWidget* { return window.findChild<CAssetMeshPane*>(); };
    for (const SCase& test :
         {SCase{MaterialPane, "Hazel bark"}, SCase{MaterialPane, "Leaf"}, SCase{MeshPane, "Leaf outline", true}})
    {
        SCOPED_TRACE(test.m_pszAsset);
        SAssetPaneWindow app;
        ASSERT_TRUE(app.m_window.OpenTree(test.m_bOutlinedLeaves ? HazelWithOutlinedLeaves(app)
                                                                  : InstalledSamplePath("Learning/Hazel.avp")));
        CTreeSubWindow* pWindow = app.m_window.GetActiveTreeWindow();
        QWidget* pPane = test.m_pPaneOf(app.m_window);
        ASSERT_NE(pPane, nullptr);
        const auto mapBefore = GeneratorChoices(app.Model());
        // The later checks on the changed state mean something only if the tree starts out equal
        // to its file.
        ASSERT_FALSE(app.Document().IsChanged());

        RemoveInDialog(*pPane, QString::fromLatin1(test.m_pszAsset));
        app.EndAction();
        // The removal and the generators' lost choices form one step, so a single Undo brings back
        // both.
        EXPECT_EQ(app.UndoCount(), 1);
        const auto mapRemoved = GeneratorChoices(app.Model());
        // Only the fact of a change is checked here; the snapshot itself serves as the measure for
        // Redo.
        EXPECT_NE(mapRemoved, mapBefore);
        EXPECT_TRUE(app.Document().IsChanged());
        EXPECT_TRUE(pWindow->Title().endsWith(QLatin1Char('*')));

        app.Undo();
        EXPECT_EQ(GeneratorChoices(app.Model()), mapBefore);
        // Unchanged means equal to the file, not untouched: one edit and its undo end where the
        // file stands, and the title loses its star.
        EXPECT_FALSE(app.Document().IsChanged());
        EXPECT_FALSE(pWindow->Title().endsWith(QLatin1Char('*')));

        app.EditAction(QKeySequence::Redo)->trigger();
        // Redo has to reach the very choices the removal left, not merely some that differ from
        // the file's.
        EXPECT_EQ(GeneratorChoices(app.Model()), mapRemoved);
        EXPECT_TRUE(app.Document().IsChanged());
        EXPECT_TRUE(pWindow->Title().endsWith(QLatin1Char('*')));
    }
}
