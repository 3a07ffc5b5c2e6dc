/*
 * Drives the mesh pane through its real widgets, found by object name, and checks what reaches the
 * asset records, the undo list and the model's rebuild request. Most tests open a main window with
 * a new tree, add small square OBJ files written on the spot, change a control and look the record
 * up again. Dialogs run modally and block the call that opens them, so their answers are armed
 * beforehand and report through a flag that they ran. Preferences and the alignment switch live in
 * QSettings, outside any one window, and one test relies on that to carry a value to a second
 * pane.
 */
#include "app/CIdleScheduler.h"
#include "app/CPreferencesDialog.h"
#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/CAppPreferences.h"
#include "gui/assets/CAssetMeshPane.h"
#include "gui/assets/CMeshWizardDialog.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CWidgetKitHost.h"
#include "gui/kit/MeshAlignmentHelp.h"
#include "tests/support/AssetPaneWindow.h"
#include "tests/support/CutoutEditorCloser.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/NextModal.h"
#include "tests/support/WindowMenuAction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Looks the pane up by type among the window's descendants. The window owns it, so the reference
// must not be used once the window is gone.
CAssetMeshPane& MeshPane(MainWindow& window)
{
    auto* pPane = window.findChild<CAssetMeshPane*>();
    EXPECT_NE(pPane, nullptr);
    return *pPane;
}

// Matches on both the type and the object name, so a widget renamed in the pane, or asked for as
// the wrong class, shows up as a failed expectation at run time and not as a compile error.
template <typename T>
T* Find(QWidget& pane, const char* pszName)
{
    auto* pWidget = pane.findChild<T*>(QString::fromLatin1(pszName));
    EXPECT_NE(pWidget, nullptr) << pszName;
    return pWidget;
}

// A unit square of two triangles in the XY plane whose texture coordinates cover the unit square;
// fSize scales positions and fUv the texture coordinates.
QString WriteSquareObj(SAssetPaneWindow& app, const QString& strName, float fSize = 1.0f, float fUv = 1.0f)
{
    const QString strPath = app.m_folder.filePath(strName);
    QFile file(strPath);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    // The first arg() fills all the %1 marks and the second all the %2 marks, so the order of the
    // two calls matters. With fSize 0.5 the corners are (0,0), (0.5,0), (0.5,0.5) and (0,0.5).
    // Both faces use corners 1 and 3, which is why the tests expect 4 vertices and 2 triangles
    // after loading.
    file.write(QStringLiteral("v 0 0 0\nv %1 0 0\nv %1 %1 0\nv 0 %1 0\nvt 0 0\nvt %2 0\nvt %2 %2\nvt 0 %2\n"
                              "vn 0 0 1\nf 1/1/1 2/2/1 3/3/1\nf 1/1/1 3/3/1 4/4/1\n")
                   .arg(fSize)
                   .arg(fUv)
                   .toUtf8());
    // The QFile is closed and flushed by its destructor on return, so the caller can hand the path
    // to the loader at once.
    return strPath;
}

// Modes as the open test shows them: 0 asks about sibling level files, 1 leaves them out, 2 loads
// them without asking. The preferences are read, changed and set back whole so that the other
// settings stay as they were.
void SetLoadOtherLods(SAssetPaneWindow& app, int nMode)
{
    CAppPreferences preferences = app.m_window.GetPreferences();
    preferences.m_eMeshLoadOtherLods = nMode;
    app.m_window.SetPreferences(preferences);
}

// Chooses the path in the next file dialog.
void ChooseInNextFileDialog(const QString& strPath, bool& bSeen)
{
    // Must run before the action that opens the dialog, because that action does not return until
    // the dialog closes. The flag is captured by reference and has to outlive the dialog.
    ActOnNextModal<QFileDialog>([strPath, &bSeen](QFileDialog* pDialog) {
        bSeen = true;
        SelectFileInDialog(*pDialog, strPath);
        // QFileDialog declares accept() protected while QDialog has it public. The cast gets past
        // the access check, and the virtual call still runs the file dialog's own version.
        static_cast<QDialog*>(pDialog)->accept();
    });
}

void AnswerNextQuestion(QMessageBox::StandardButton eButton, bool& bSeen)
{
    ActOnNextModal<QMessageBox>([eButton, &bSeen](QMessageBox* pBox) {
        bSeen = true;
        // Clicking the button closes the box the way a user would, so the caller gets eButton as
        // the answer. The box must offer that button.
        pBox->button(eButton)->click();
    });
}

// Needs a current mesh, since the index is used as a subscript unchecked. The result refers into
// the asset list, so the tests call this again after an edit or undo and copy the record when they
// need the earlier state.
const CAssets::SMesh& CurrentMesh(SAssetPaneWindow& app)
{
    return app.Assets().GetMeshes()[std::size_t(MeshPane(app.m_window).GetCurrent())];
}

// For a pane that stands outside the main window and so has a current mesh of its own.
const CAssets::SMesh& CurrentMeshOf(SAssetPaneWindow& app, const CAssetMeshPane& pane)
{
    return app.Assets().GetMeshes()[std::size_t(pane.GetCurrent())];
}

} // namespace

TEST(CAssetMeshPane, TheWindowMenuShowsTheActiveTreesMeshesWithTheirCounts)
{
    // The pane shows an OpenGL preview: a windowing platform, not the offscreen one.
    GLWidgetTestApp();
    SAssetPaneWindow app;
    app.m_window.show();
    auto* pDock = app.m_window.findChild<QDockWidget*>(QStringLiteral("MeshDockWidget"));
    ASSERT_NE(pDock, nullptr);
    EXPECT_EQ(pDock->windowTitle(), QStringLiteral("Meshes"));
    CAssetMeshPane& pane = MeshPane(app.m_window);
    EXPECT_EQ(pane.objectName(), QStringLiteral("Mesh"));
    // Before a tree is opened there is nothing to edit: the pane is disabled and the name box
    // holds a placeholder.
    EXPECT_FALSE(pane.isEnabled());
    EXPECT_EQ(Find<QComboBox>(pane, "m_pwNameCombo")->currentText(), QStringLiteral("No meshes"));
    QAction* pToggle = WindowMenuAction(app.m_window, QStringLiteral("Meshes"));
    ASSERT_NE(pToggle, nullptr);
    pToggle->trigger();
    pToggle->trigger();
    EXPECT_TRUE(pDock->isVisible());

    ASSERT_TRUE(app.m_window.OpenTree(InstalledSamplePath("Games/Linden.avp")));
    const std::vector<CAssets::SMesh>& vMeshes = app.Assets().GetMeshes();
    ASSERT_FALSE(vMeshes.empty());
    auto* pCombo = Find<QComboBox>(pane, "m_pwNameCombo");
    ASSERT_EQ(pCombo->count(), int(vMeshes.size()));
    for (int i = 0; i < pCombo->count(); ++i)
    {
        // Changing the row is what selects the mesh, so the statistics label has to follow within
        // this call.
        pCombo->setCurrentIndex(i);
        const CAssets::SMeshLod& lod = vMeshes[std::size_t(i)].m_vLods[0];
        EXPECT_EQ(Find<QLabel>(pane, "m_pwStats")->text(),
                  CAssetMeshPane::StatisticsText(lod, app.Model().IsLeafGeometryQuads()));
        // The check above compares against the pane's own formatter and would miss a mistake
        // inside it. This one ties the text to the real vertex count of the level.
        EXPECT_TRUE(Find<QLabel>(pane, "m_pwStats")->text().startsWith(QStringLiteral("V:%1  F:").arg(lod.Vertices.size())));
    }
    EXPECT_EQ(Find<QComboBox>(pane, "m_pwLodCombo")->currentIndex(), 0);
    // The window offers the editor where OpenGL is available; otherwise the button says why not.
    const bool bEditor = CWidgetKitHost::Get()->HasCutoutEditor();
    EXPECT_EQ(Find<QPushButton>(pane, "m_pMakeCutout")->isEnabled(), bEditor);
    // The tooltip is empty exactly when the button is enabled, so a disabled button has to carry
    // its explanation.
    EXPECT_EQ(Find<QPushButton>(pane, "m_pMakeCutout")->toolTip().isEmpty(), bEditor);
}

TEST(CAssetMeshPane, TheCombosReadTheRecordsCodesBack)
{
    GLWidgetTestApp();
    // The rows do not follow the codes in order: in these samples 6 to 9 come first as rows 0 to
    // 3, and the low codes follow, shifted by four, so 0 is row 4 and 5 is row 9.
    const struct
    {
        int m_nCode;
        int m_nRow;
    } aOrient[] = {{6, 0}, {7, 1}, {8, 2}, {9, 3}, {0, 4}, {1, 5}, {5, 9}};
    for (const auto& c : aOrient)
        EXPECT_EQ(CAssetMeshPane::OrientRow(c.m_nCode), c.m_nRow) << c.m_nCode;
    // The vector need not be a unit axis to get a row. A mixed (0.5, 0.5, 0) lands on row 0 and
    // (0, 1, 1) on row 2, the zero vector has row 1, and a NaN component still yields a usable
    // row, 0. Row 5 for (0, 0, -1) is the inverse of the wind edit tested further down.
    const struct
    {
        float x, y, z;
        int m_nRow;
    } aWind[] = {{0, 0, 0, 1}, {0, 0, -1, 5}, {0.5f, 0.5f, 0, 0}, {-1, 0, 0, 3}, {0, -1, 0, 4}, {0, 1, 1, 2},
                 {std::nanf(""), 0, 0, 0}};
    for (const auto& c : aWind)
        EXPECT_EQ(CAssetMeshPane::WindRow(c.x, c.y, c.z), c.m_nRow) << c.x << " " << c.y << " " << c.z;
    SMeshInfo mesh;
    mesh.RippleDirectionIsNormal = true;
    EXPECT_EQ(CAssetMeshPane::RippleRow(mesh), 0);
    // With the normal flag off the direction components decide, and a record with its default
    // components lands on row 3.
    mesh.RippleDirectionIsNormal = false;
    EXPECT_EQ(CAssetMeshPane::RippleRow(mesh), 3);
    mesh.RippleDirX = 1.0f;
    EXPECT_EQ(CAssetMeshPane::RippleRow(mesh), 1);
    // X is still 1 from the step before, so row 2 also shows that Y takes precedence over X.
    mesh.RippleDirY = 1.0f;
    EXPECT_EQ(CAssetMeshPane::RippleRow(mesh), 2);
}

TEST(CAssetMeshPane, StatisticsCountTrianglesOrQuadsAndAnchors)
{
    GLWidgetTestApp();
    CAssets::SMeshLod lod;
    // Only the array sizes matter here. 12 indices are 12 / 3 = 4 triangles, and 8 quad indices
    // are 8 / 4 = 2 quads; the second argument picks which of the two is counted.
    lod.Vertices.resize(8);
    lod.Indices.resize(12);
    lod.QuadIndices.resize(8);
    EXPECT_EQ(CAssetMeshPane::StatisticsText(lod, false), QStringLiteral("V:8  F:4"));
    EXPECT_EQ(CAssetMeshPane::StatisticsText(lod, true), QStringLiteral("V:8  F:2"));
    // Anchors and instances are added together, 1 + 1 = 2, and the "A:" part is left out while the
    // sum is zero, as in the two texts above.
    lod.Anchors.resize(1);
    lod.m_vInstances.resize(1);
    EXPECT_EQ(CAssetMeshPane::StatisticsText(lod, false), QStringLiteral("V:8  F:4  A:2"));
}

TEST(CAssetMeshPane, EachSettingEditIsOneUndoStepAndTellsTheModel)
{
    GLWidgetTestApp();
    SAssetPaneWindow app;
    CTreeModel& model = app.OpenNewTree(QStringLiteral("Settings.avp"));
    CAssetMeshPane& pane = MeshPane(app.m_window);
    ASSERT_TRUE(pane.AddFiles({WriteSquareObj(app, QStringLiteral("square.obj"))}));
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo add mesh"));
    ASSERT_EQ(CurrentMesh(app).m_vLods[0].Vertices.size(), 4u);
    EXPECT_EQ(Find<QLabel>(pane, "m_pwStats")->text(), QStringLiteral("V:4  F:2"));

    // One row per edit: the undo label, the edit itself, and a test that the record took it. The
    // rows build on each other, since each edit is left in place for the next. QComboBox signals
    // only a real change of index, so two rows on the same control have to pick different entries.
    // Widgets are looked up inside the lambdas, at the time of the edit.
    const struct
    {
        const char* m_pszLabel;
        std::function<void()> m_fnEdit;
        std::function<bool(const CAssets::SMesh&)> m_fnApplied;
    } aEdits[] = {
        {"orient change", [&] { Find<QComboBox>(pane, "m_pwOrient")->setCurrentIndex(1); },
         [](const CAssets::SMesh& m) { return m.Orient == 7; }},
        {"orient change", [&] { Find<QComboBox>(pane, "m_pwOrient")->setCurrentIndex(4); },
         [](const CAssets::SMesh& m) { return m.Orient == 0; }},
        {"flip change", [&] { Find<QComboBox>(pane, "m_pwFlip")->setCurrentIndex(2); },
         [](const CAssets::SMesh& m) { return m.Flip == 2; }},
        {"flip normals change", [&] { Find<QCheckBox>(pane, "m_pwFlipNormals")->setChecked(true); },
         [](const CAssets::SMesh& m) { return m.FlipNormals; }},
        {"winding fix change", [&] { Find<QCheckBox>(pane, "m_pwFixWinding")->setChecked(true); },
         [](const CAssets::SMesh& m) { return m.FixWinding; }},
        {"wind direction change", [&] { Find<QComboBox>(pane, "m_pwWind")->setCurrentIndex(5); },
         [](const CAssets::SMesh& m) { return m.WindX == 0.0f && m.WindY == 0.0f && m.WindZ == -1.0f; }},
        {"wind direction change", [&] { Find<QComboBox>(pane, "m_pwWind")->setCurrentIndex(0); },
         [](const CAssets::SMesh& m) { return m.WindX == 1.0f && m.WindY == 0.0f && m.WindZ == 0.0f; }},
        {"ripple direction change", [&] { Find<QComboBox>(pane, "m_pwRipple")->setCurrentIndex(1); },
         [](const CAssets::SMesh& m) { return !m.RippleDirectionIsNormal && m.RippleDirX == 1.0f && m.RippleDirZ == 0.0f; }},
        {"ripple direction change", [&] { Find<QComboBox>(pane, "m_pwRipple")->setCurrentIndex(0); },
         [](const CAssets::SMesh& m) { return m.RippleDirectionIsNormal && m.RippleDirZ == 1.0f && m.RippleDirX == 0.0f; }},
        {"scale change",
         [&] {
             auto* pScale = Find<CDoubleSpinBox>(pane, "m_pwScale");
             // Outside a drag setValue() alone does not reach the record; editingFinished is what
             // commits it.
             pScale->setValue(2.0);
             emit pScale->editingFinished();
         },
         [](const CAssets::SMesh& m) { return m.Scale == 2.0f; }},
        {"scale change", [&] { Find<QPushButton>(pane, "m_pwComputeScale")->click(); },
         [](const CAssets::SMesh& m) { return m.Scale == 1.0f; }},
    };
    for (const auto& edit : aEdits)
    {
        SCOPED_TRACE(edit.m_pszLabel);
        // Taken by value, because the edit and the undo change the record in place.
        const CAssets::SMesh before = CurrentMesh(app);
        const int nSteps = app.UndoCount();
        // Clears the rebuild request left by the previous edit. Without it the check after the
        // edit would pass even if that edit told the model nothing.
        model.ContinueCompute(nullptr);
        ASSERT_FALSE(model.IsRebuildAllRequested());
        edit.m_fnEdit();
        EXPECT_TRUE(edit.m_fnApplied(CurrentMesh(app)));
        EXPECT_TRUE(model.IsRebuildAllRequested());
        EXPECT_EQ(app.UndoText(), QStringLiteral("Undo ") + QString::fromLatin1(edit.m_pszLabel));
        // Exactly one more step: an edit that recorded nothing, or that split into two, fails
        // here.
        EXPECT_EQ(app.UndoCount(), nSteps + 1);
        app.Undo();
        // Three fields stand for the whole record, covering the orientation, scale and wind rows
        // of the table.
        EXPECT_EQ(CurrentMesh(app).Orient, before.Orient);
        EXPECT_EQ(CurrentMesh(app).Scale, before.Scale);
        EXPECT_EQ(CurrentMesh(app).WindZ, before.WindZ);
        // Redo by doing it again, so the next edit starts from it.
        edit.m_fnEdit();
        // Ends the action, so the repeated edit is not merged with the next row's and nSteps is
        // counted from a settled state.
        app.EndAction();
    }
}

TEST(CAssetMeshPane, OrientationRereadsTheFilesUnderTheNewSetting)
{
    GLWidgetTestApp();
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Orient.avp"));
    CAssetMeshPane& pane = MeshPane(app.m_window);
    ASSERT_TRUE(pane.AddFiles({WriteSquareObj(app, QStringLiteral("flat.obj"))}));
    // The square lies flat in z, so reading it with y and z swapped has to move its extent to
    // another axis. Equal extents would mean that only the code was stored and the geometry kept.
    const auto extents = CurrentMesh(app).m_vLods[0].Extents;
    // "XZY" swaps the file's y and z.
    Find<QComboBox>(pane, "m_pwOrient")->setCurrentIndex(5);
    const auto swapped = CurrentMesh(app).m_vLods[0].Extents;
    EXPECT_NE(extents, swapped);
    EXPECT_EQ(Find<QComboBox>(pane, "m_pwOrient")->currentIndex(), 5);
}

TEST(CAssetMeshPane, OpenMeshOffersTheSiblingLevelsAsThePreferenceSays)
{
    GLWidgetTestApp();
    for (const int nMode : {0, 1, 2})
    {
        SCOPED_TRACE(nMode);
        SAssetPaneWindow app;
        app.OpenNewTree(QStringLiteral("Open.avp"));
        app.UseStandardFileDialogs();
        SetLoadOtherLods(app, nMode);
        // The three levels differ in size and name, so a sibling loaded into the wrong slot is
        // caught by the file names compared below.
        const QString strMain = WriteSquareObj(app, QStringLiteral("rock_lod0.obj"));
        const QString strLod1 = WriteSquareObj(app, QStringLiteral("rock_lod1.obj"), 0.5f);
        const QString strLod2 = WriteSquareObj(app, QStringLiteral("rock_lod2.obj"), 0.25f);
        // Shares the stem "rock" but has no level suffix: it must become neither one of the
        // checked levels nor a mesh of its own.
        WriteSquareObj(app, QStringLiteral("rock_bark.obj"));
        bool bChosen = false;
        bool bAsked = false;
        // The answers are armed in the order the dialogs appear, each for its own dialog class:
        // the file dialog, the question in mode 0 only, then the wizard.
        ChooseInNextFileDialog(strMain, bChosen);
        // The question comes after the file dialog has closed.
        if (nMode == 0)
            AnswerNextQuestion(QMessageBox::Yes, bAsked);
        // Once the mesh is in, the wizard is offered for it; closing it changes nothing.
        bool bWizard = false;
        ActOnNextModal<CMeshWizardDialog>(
            [&bWizard](CMeshWizardDialog* pWizard) {
                bWizard = true;
                pWizard->reject();
            },
            30000);
        QAction* pImport = nullptr;
        for (QAction* pAction : app.m_window.findChildren<QAction*>())
            if (pAction->text() == QStringLiteral("Import mesh asset..."))
                pImport = pAction;
        ASSERT_NE(pImport, nullptr);
        // Returns after the dialogs have closed, so the flags can be checked straight away.
        pImport->trigger();
        EXPECT_TRUE(bChosen);
        EXPECT_EQ(bAsked, nMode == 0);
        EXPECT_TRUE(bWizard);
        ASSERT_EQ(app.Assets().GetMeshes().size(), 1u);
        const CAssets::SMesh& mesh = CurrentMesh(app);
        // The name is the file name without folder and extension; the level suffix stays in it.
        EXPECT_EQ(mesh.Name, "rock_lod0");
        EXPECT_EQ(QString::fromStdString(mesh.m_vLods[0].Filename), strMain);
        // Mode 0 was answered with Yes and so ends like mode 2, with both siblings loaded. Mode 1
        // leaves the levels without a file and without vertices.
        EXPECT_EQ(QString::fromStdString(mesh.m_vLods[1].Filename), nMode == 1 ? QString() : strLod1);
        EXPECT_EQ(QString::fromStdString(mesh.m_vLods[2].Filename), nMode == 1 ? QString() : strLod2);
        EXPECT_EQ(mesh.m_vLods[1].Vertices.empty(), nMode == 1);
        EXPECT_EQ(app.UndoText(), QStringLiteral("Undo add mesh"));
    }
}

// The pane's menu offers the wizard again for the mesh shown.
TEST(CAssetMeshPane, TheMenuOffersTheMeshWizardForTheMeshShown)
{
    GLWidgetTestApp();
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Wizard.avp"));
    CAssetMeshPane& pane = MeshPane(app.m_window);
    ASSERT_TRUE(pane.AddFiles({WriteSquareObj(app, QStringLiteral("leaf.obj"))}));
    QAction* pWizard = nullptr;
    // Searches below the pane and not the whole window, so the action found is the pane's own.
    for (QAction* pAction : pane.findChildren<QAction*>())
        if (pAction->text() == QStringLiteral("Mesh Wizard..."))
            pWizard = pAction;
    ASSERT_NE(pWizard, nullptr);
    bool bShown = false;
    ActOnNextModal<CMeshWizardDialog>([&bShown](CMeshWizardDialog* pDialog) {
        bShown = true;
        pDialog->reject();
    });
    pWizard->trigger();
    EXPECT_TRUE(bShown);
}

TEST(CAssetMeshPane, TypingALevelFileLoadsItAndTheSameNameOnlyReloads)
{
    GLWidgetTestApp();
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Typed.avp"));
    CAssetMeshPane& pane = MeshPane(app.m_window);
    ASSERT_TRUE(pane.AddFiles({WriteSquareObj(app, QStringLiteral("leaf.obj"))}));
    app.EndAction();
    // Counted after the add is closed, so the load below is measured as a step of its own.
    const int nSteps = app.UndoCount();
    // A level 1 file never looks for siblings.
    const QString strLow = WriteSquareObj(app, QStringLiteral("leaf_lod1.obj"), 0.5f);
    auto* pField = Find<QLineEdit>(pane, "m_pwFilenameLevel1");
    // setText() does not emit editingFinished, so the signal is sent by hand to stand for leaving
    // the field.
    pField->setText(strLow);
    emit pField->editingFinished();
    EXPECT_EQ(QString::fromStdString(CurrentMesh(app).m_vLods[1].Filename), strLow);
    EXPECT_EQ(CurrentMesh(app).m_vLods[1].Vertices.size(), 4u);
    // The preview switches to the level just loaded.
    EXPECT_EQ(Find<QComboBox>(pane, "m_pwLodCombo")->currentIndex(), 1);
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo load mesh"));
    EXPECT_EQ(app.UndoCount(), nSteps + 1);
    // Unchanged text: a reload without a step.
    emit Find<QLineEdit>(pane, "m_pwFilenameLevel1")->editingFinished();
    app.EndAction();
    EXPECT_EQ(app.UndoCount(), nSteps + 1);
    app.Undo();
    EXPECT_TRUE(CurrentMesh(app).m_vLods[1].Filename.empty());
}

TEST(CAssetMeshPane, ExportWritesAFileThatReloadReadsBackAndAFailedOneChangesNothing)
{
    GLWidgetTestApp();
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Export.avp"));
    CAssetMeshPane& pane = MeshPane(app.m_window);
    const QString strSource = WriteSquareObj(app, QStringLiteral("source.obj"), 2.0f);
    ASSERT_TRUE(pane.AddFiles({strSource}));
    // Only the highest level was loaded, so there is nothing to export for level 1.
    EXPECT_FALSE(Find<QPushButton>(pane, "m_pwExportLevel1")->isEnabled());

    // A folder that does not exist: nothing written, the level keeps its file.
    bool bChosen = false;
    // Writing fails because the folder is missing. The level must go on naming its source, or a
    // later reload would look for a file that was never made.
    ChooseInNextFileDialog(app.m_folder.filePath(QStringLiteral("missing/out.obj")), bChosen);
    Find<QPushButton>(pane, "m_pwExport")->click();
    EXPECT_TRUE(bChosen);
    EXPECT_EQ(QString::fromStdString(CurrentMesh(app).m_vLods[0].Filename), strSource);

    const QString strOut = app.m_folder.filePath(QStringLiteral("written.obj"));
    bChosen = false;
    ChooseInNextFileDialog(strOut, bChosen);
    Find<QPushButton>(pane, "m_pwExport")->click();
    EXPECT_TRUE(bChosen);
    ASSERT_TRUE(QFile::exists(strOut));
    // After a successful export the level names the written file and no longer the source.
    EXPECT_EQ(QString::fromStdString(CurrentMesh(app).m_vLods[0].Filename), strOut);
    EXPECT_EQ(Find<QLineEdit>(pane, "m_pwFilename")->text(), strOut);
    const auto extents = CurrentMesh(app).m_vLods[0].OrigExtents;
    // Reload now reads written.obj. The square has side 2, not the default 1, so equal extents
    // mean that its size survived the writing and reading.
    Find<QPushButton>(pane, "m_pwReload")->click();
    EXPECT_EQ(CurrentMesh(app).m_vLods[0].Vertices.size(), 4u);
    EXPECT_EQ(CurrentMesh(app).m_vLods[0].OrigExtents, extents);
}

TEST(CAssetMeshPane, CopiesNeverShareALevelChain)
{
    GLWidgetTestApp();
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Chains.avp"));
    CAssetMeshPane& pane = MeshPane(app.m_window);
    ASSERT_TRUE(pane.AddFiles({WriteSquareObj(app, QStringLiteral("a.obj")), WriteSquareObj(app, QStringLiteral("b.obj"))}));
    // The level chain is set on the first mesh, "a", so that one has to be current before the box
    // is touched.
    pane.SelectRecord(0);
    app.EndAction();
    auto* pMore = Find<QComboBox>(pane, "m_pMoreLods");
    // "None" plus the other mesh in the tree; a mesh is not offered as its own continuation. Row 1
    // is therefore "b".
    ASSERT_EQ(pMore->count(), 2);
    EXPECT_EQ(pMore->itemText(0), QStringLiteral("None"));
    pMore->setCurrentIndex(1);
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo mesh lod change"));
    // The link is stored as the other mesh's ID, while the chain pointer beside it is the built
    // object whose sharing is checked below.
    EXPECT_EQ(app.Assets().GetMeshes()[0].MoreLodsMeshID, app.Assets().GetMeshes()[1].ID);
    ASSERT_NE(app.Assets().GetMeshes()[0].m_pLodChain, nullptr);

    TriggerPaneMenu(pane, QStringLiteral("Duplicate"));
    TriggerPaneMenu(pane, QStringLiteral("Copy"));
    TriggerPaneMenu(pane, QStringLiteral("Paste new"));
    const std::vector<CAssets::SMesh>& vMeshes = app.Assets().GetMeshes();
    // Two loaded, one from Duplicate and one from Paste new. The duplicate sits at index 2 under a
    // name made unique with a number.
    ASSERT_EQ(vMeshes.size(), 4u);
    EXPECT_EQ(vMeshes[2].Name, "a 2");
    // Compares each pair once. Meshes without a chain are skipped, since two null pointers would
    // count as equal.
    for (std::size_t i = 0; i < vMeshes.size(); ++i)
        for (std::size_t j = i + 1; j < vMeshes.size(); ++j)
            if (vMeshes[i].m_pLodChain != nullptr)
            {
                EXPECT_NE(vMeshes[i].m_pLodChain, vMeshes[j].m_pLodChain) << i << " " << j;
            }
    // Removing the source leaves its copies whole.
    app.Assets().RemoveMesh(0);
    // The indices move down after the removal, so 1 is now the copy that stood at 2.
    EXPECT_EQ(app.Assets().GetMeshes()[1].m_vLods[0].Vertices.size(), 4u);
}

TEST(CAssetMeshPane, EditMeshEmbedsTheMeshWithAStartingCutoutAsOneStep)
{
    GLWidgetTestApp();
    SAssetPaneWindow app;
    // Declared after the window and so destroyed before it.
    SCutoutEditorCloser closer;
    app.OpenNewTree(QStringLiteral("Embed.avp"));
    CAssetMeshPane& pane = MeshPane(app.m_window);
    ASSERT_TRUE(pane.AddFiles({WriteSquareObj(app, QStringLiteral("card.obj"))}));
    app.EndAction();
    bool bAsked = false;
    // Answering No must leave the mesh on its file, so the embedding waits for the answer.
    AnswerNextQuestion(QMessageBox::No, bAsked);
    pane.EditCutout(-1);
    EXPECT_TRUE(bAsked);
    EXPECT_FALSE(CurrentMesh(app).Embedded);

    bAsked = false;
    AnswerNextQuestion(QMessageBox::Yes, bAsked);
    pane.EditCutout(-1);
    EXPECT_TRUE(bAsked);
    EXPECT_TRUE(CurrentMesh(app).Embedded);
    // The starting cutout has four points, and the level is marked as a cutout along with the
    // embedding.
    EXPECT_EQ(CurrentMesh(app).m_vLods[0].Points.size(), 4u);
    EXPECT_TRUE(CurrentMesh(app).m_vLods[0].m_bCutout);
    // With the geometry held in the tree there is no file to name or to reread, so the name field
    // and the orientation are locked. Browse stays enabled as the way back to a file.
    EXPECT_EQ(Find<QLineEdit>(pane, "m_pwFilename")->text(), QStringLiteral("Embedded"));
    EXPECT_FALSE(Find<QLineEdit>(pane, "m_pwFilename")->isEnabled());
    EXPECT_FALSE(Find<QComboBox>(pane, "m_pwOrient")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(pane, "m_pwBrowse")->isEnabled());
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo embed mesh"));
    app.Undo();
    EXPECT_FALSE(CurrentMesh(app).Embedded);

    // An embedded mesh with a material id: nothing asked, no step.
    AnswerNextQuestion(QMessageBox::Yes, bAsked);
    // Embeds the mesh again, because the undo above has taken it away.
    pane.EditCutout(-1);
    app.EndAction();
    const int nSteps = app.UndoCount();
    // The id is written to the record although no undo step appears for it; -1 in the calls above
    // passed no material.
    pane.EditCutout(42);
    app.EndAction();
    EXPECT_EQ(app.UndoCount(), nSteps);
    EXPECT_EQ(CurrentMesh(app).MaterialID, 42);
}

TEST(CAssetMeshPane, TheAlignmentSwitchIsKeptAcrossRuns)
{
    GLWidgetTestApp();
    {
        // The inner scope destroys the window and its pane, so the pane made after it can only
        // know the switch from the stored setting.
        SAssetPaneWindow app;
        CAssetMeshPane& pane = MeshPane(app.m_window);
        auto* pBox = Find<QCheckBox>(pane, "m_pwShowAlignmentHelp");
        EXPECT_TRUE(pBox->isChecked());
        EXPECT_TRUE(g_bShowAlignmentHelp);
        app.OpenNewTree(QStringLiteral("Align.avp"));
        pBox->setChecked(false);
        // The box, the global flag and the stored setting change together, within the click and
        // not when the pane closes.
        EXPECT_FALSE(g_bShowAlignmentHelp);
        EXPECT_EQ(QSettings().value(QStringLiteral("preferences/meshpane/showalignmenthelp")).toBool(), false);
    }
    // Built with no window and no model: reading the switch back needs neither.
    CAssetMeshPane pane;
    EXPECT_FALSE(Find<QCheckBox>(pane, "m_pwShowAlignmentHelp")->isChecked());
    pane.resize(400, 900);
    pane.show();
    // Lets the show and layout events run before the preview's minimum height is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(pane.findChild<QWidget*>(QStringLiteral("m_pwPreview"))->minimumHeight(), 180);
}

TEST(CAssetMeshPane, TheMeshPreferenceIsStoredAndOfferedInTheDialog)
{
    GLWidgetTestApp();
    SAssetPaneWindow app;
    SetLoadOtherLods(app, 2);
    // The setting is written as soon as the preferences are set, and its key ends in the name that
    // the dialog's box carries.
    EXPECT_EQ(QSettings().value(QStringLiteral("preferences/m_eMeshLoadOtherLods")).toInt(), 2);
    CPreferencesDialog dialog(app.m_window.GetPreferences(), &app.m_window);
    auto* pCombo = dialog.findChild<QComboBox*>(QStringLiteral("m_eMeshLoadOtherLods"));
    ASSERT_NE(pCombo, nullptr);
    // The row equals the stored mode. Row 1, "Always no", matches mode 1, which loads no siblings.
    EXPECT_EQ(pCombo->currentIndex(), 2);
    EXPECT_EQ(pCombo->itemText(1), QStringLiteral("Always no"));
}

TEST(CAssetMeshPane, ShowAssetBringsTheMeshForwardInItsDock)
{
    GLWidgetTestApp();
    SAssetPaneWindow app;
    app.m_window.show();
    app.OpenNewTree(QStringLiteral("Show.avp"));
    CAssetMeshPane& pane = MeshPane(app.m_window);
    ASSERT_TRUE(pane.AddFiles({WriteSquareObj(app, QStringLiteral("one.obj")), WriteSquareObj(app, QStringLiteral("two.obj"))}));
    // Starts from the other mesh, so that ending on index 1 is the work of the request below. The
    // request carries the mesh's ID, which the pane has to turn into its place in the list.
    pane.SelectRecord(0);
    // The material pane's go-to button asks the kit host with the mesh's id.
    CWidgetKitHost::Get()->ShowAssetInPane(2, app.Assets().GetMeshes()[1].ID);
    EXPECT_EQ(pane.GetCurrent(), 1);
    // The cast works only if the dock is the pane's direct parent; a widget placed between them
    // would give null here.
    EXPECT_TRUE(qobject_cast<QDockWidget*>(pane.parentWidget())->isVisible());
    EXPECT_EQ(Find<QComboBox>(pane, "m_pwNameCombo")->currentText(), QStringLiteral("two"));
}

namespace
{

// Drags the files over the pane and drops them at the centre of one of its widgets; whether the
// pane took the drag.
bool DropFilesOnPaneAt(CAssetMeshPane& pane, QWidget* pTarget, const QStringList& astrPaths)
{
    // Both events only point to this object, so it has to live until the second one has been
    // handled. sendEvent() handles them before it returns.
    QMimeData data;
    QList<QUrl> aUrls;
    for (const QString& strPath : astrPaths)
        aUrls.append(QUrl::fromLocalFile(strPath));
    data.setUrls(aUrls);
    // The events carry pane coordinates, so the target must lie inside the pane. Without a target
    // the drop goes to (2, 2), near the corner, which stands for the background.
    const QPoint point = pTarget != nullptr ? pTarget->mapTo(&pane, pTarget->rect().center()) : QPoint(2, 2);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&pane, &enter);
    // Qt sends no drop after a refused drag, so none is sent here either. The result tells only
    // that the drag was taken, not what the drop did.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&pane, &drop);
    return true;
}

} // namespace

TEST(CAssetMeshPane, DroppedFilesBecomeMeshesOrTheLevelTheyAreDroppedOn)
{
    GLWidgetTestApp();
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Drops.avp"));
    // A pane of its own on the active tree, shown so that drops find the widget under them.
    CAssetMeshPane pane;
    pane.SetModel(&app.Model());
    pane.resize(330, 700);
    pane.show();
    // The layout has to be in place before a drop is aimed at the centre of a field.
    QCoreApplication::processEvents();
    const QString strText = app.m_folder.filePath(QStringLiteral("notes.txt"));
    const QString strMain = WriteSquareObj(app, QStringLiteral("pine_lod0.obj"));
    WriteSquareObj(app, QStringLiteral("pine_lod1.obj"));
    // The upper-case extension must count as a mesh file too.
    const QString strUpper = WriteSquareObj(app, QStringLiteral("OTHER.OBJ"), 0.5f);
    // One path that is no mesh file refuses the whole drag, and the valid file beside it is not
    // loaded. Nothing is written to notes.txt; only its path is used.
    EXPECT_FALSE(DropFilesOnPaneAt(pane, nullptr, {strMain, strText}));
    EXPECT_TRUE(app.Assets().GetMeshes().empty());

    // Onto the background: a mesh per file, no sibling question, the last one current.
    ASSERT_TRUE(DropFilesOnPaneAt(pane, nullptr, {strMain, strUpper}));
    ASSERT_EQ(app.Assets().GetMeshes().size(), 2u);
    EXPECT_EQ(pane.GetCurrent(), 1);
    // pine_lod1.obj lies next to the dropped file and is still not picked up.
    EXPECT_TRUE(app.Assets().GetMeshes()[0].m_vLods[1].Filename.empty());
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo add mesh"));

    // Onto the "Low" field: that level's file.
    ASSERT_TRUE(DropFilesOnPaneAt(pane, Find<QLineEdit>(pane, "m_pwFilenameLevel2"), {strMain}));
    ASSERT_EQ(app.Assets().GetMeshes().size(), 2u);
    EXPECT_EQ(QString::fromStdString(CurrentMeshOf(app, pane).m_vLods[2].Filename), strMain);
    EXPECT_EQ(CurrentMeshOf(app, pane).m_vLods[2].Vertices.size(), 4u);
    EXPECT_EQ(Find<QComboBox>(pane, "m_pwLodCombo")->currentIndex(), 2);

    // Focusing a field previews its level, when it names a file.
    pane.LineEditFocused(Find<CMyLineEdit>(pane, "m_pwFilename"));
    EXPECT_EQ(Find<QComboBox>(pane, "m_pwLodCombo")->currentIndex(), 0);
    // Level 1 has no file, so the preview stays at level 0.
    pane.LineEditFocused(Find<CMyLineEdit>(pane, "m_pwFilenameLevel1"));
    EXPECT_EQ(Find<QComboBox>(pane, "m_pwLodCombo")->currentIndex(), 0);
    // Another mesh is previewed at its highest level.
    pane.LineEditFocused(Find<CMyLineEdit>(pane, "m_pwFilenameLevel2"));
    Find<QComboBox>(pane, "m_pwNameCombo")->setCurrentIndex(0);
    EXPECT_EQ(Find<QComboBox>(pane, "m_pwLodCombo")->currentIndex(), 0);
}

TEST(CAssetMeshPane, AScaleDragIsOneUndoStepAndTypingWaitsForTheEnd)
{
    GLWidgetTestApp();
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Drag.avp"));
    CAssetMeshPane& pane = MeshPane(app.m_window);
    ASSERT_TRUE(pane.AddFiles({WriteSquareObj(app, QStringLiteral("s.obj"))}));
    app.EndAction();
    const int nSteps = app.UndoCount();
    auto* pScale = Find<CDoubleSpinBox>(pane, "m_pwScale");
    // The two spin signals bracket a drag. Between them each value goes straight to the record,
    // without waiting for editingFinished.
    emit pScale->StartSpin();
    for (const double f : {1.1, 1.3, 1.5})
    {
        pScale->setValue(f);
        // The record holds a float, so the expected value is narrowed the same way; 1.1 as a
        // double would not compare equal.
        EXPECT_EQ(CurrentMesh(app).Scale, float(f));
        // Ending the action in the middle of a drag must not split it: three values are set and
        // one step is counted below.
        app.EndAction();
    }
    emit pScale->EndSpin();
    EXPECT_EQ(app.UndoCount(), nSteps + 1);
    app.Undo();
    // Undo goes back to the scale before the drag, not to 1.3, the value before the last one.
    EXPECT_EQ(CurrentMesh(app).Scale, 1.0f);

    pScale = Find<CDoubleSpinBox>(pane, "m_pwScale");
    // With no drag running the value waits in the box, and the record keeps 1 until the editing
    // ends.
    pScale->setValue(2.0);
    EXPECT_EQ(CurrentMesh(app).Scale, 1.0f);
    emit pScale->editingFinished();
    EXPECT_EQ(CurrentMesh(app).Scale, 2.0f);
}

TEST(CAssetMeshPane, BrowsingOnAnEmbeddedMeshAsksAndACancelledDialogKeepsItEmbedded)
{
    GLWidgetTestApp();
    SAssetPaneWindow app;
    SCutoutEditorCloser closer;
    app.OpenNewTree(QStringLiteral("Browse.avp"));
    app.UseStandardFileDialogs();
    CAssetMeshPane& pane = MeshPane(app.m_window);
    ASSERT_TRUE(pane.AddFiles({WriteSquareObj(app, QStringLiteral("e.obj"))}));
    bool bAsked = false;
    AnswerNextQuestion(QMessageBox::Yes, bAsked);
    pane.EditCutout(-1);
    ASSERT_TRUE(CurrentMesh(app).Embedded);
    app.EndAction();

    bAsked = false;
    bool bDialog = false;
    // Two dialogs follow each other on one click: the question about giving up the embedded
    // geometry, then the file dialog.
    AnswerNextQuestion(QMessageBox::Yes, bAsked);
    ActOnNextModal<QFileDialog>([&](QFileDialog* pDialog) {
        bDialog = true;
        pDialog->reject();
    });
    Find<QPushButton>(pane, "m_pwBrowseLevel1")->click();
    EXPECT_TRUE(bAsked);
    EXPECT_TRUE(bDialog);
    // Yes alone does not give up the embedded geometry; that waits until a file has been chosen.
    // The preview has moved to the level whose button was pressed all the same.
    EXPECT_TRUE(CurrentMesh(app).Embedded);
    EXPECT_EQ(Find<QComboBox>(pane, "m_pwLodCombo")->currentIndex(), 1);

    // Answered with a file: the level loads it, and undo brings the embedded geometry back.
    const QString strFile = WriteSquareObj(app, QStringLiteral("f.obj"), 3.0f);
    bAsked = false;
    bDialog = false;
    AnswerNextQuestion(QMessageBox::Yes, bAsked);
    ChooseInNextFileDialog(strFile, bDialog);
    Find<QPushButton>(pane, "m_pwBrowse")->click();
    EXPECT_TRUE(bDialog);
    // Now a file was chosen, so the mesh leaves its embedded state and names that file, in a step
    // labelled as a load.
    EXPECT_FALSE(CurrentMesh(app).Embedded);
    EXPECT_EQ(QString::fromStdString(CurrentMesh(app).m_vLods[0].Filename), strFile);
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo load mesh"));
    app.Undo();
    EXPECT_TRUE(CurrentMesh(app).Embedded);
}

TEST(CAssetMeshPane, ARequestedRefreshIsServedOnceByTheIdleStep)
{
    GLWidgetTestApp();
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Idle.avp"));
    CAssetMeshPane& pane = MeshPane(app.m_window);
    ASSERT_TRUE(pane.AddFiles({WriteSquareObj(app, QStringLiteral("before.obj"))}));
    // What the cutout editor does after it saved into the mesh.
    app.Assets().GetMeshes()[0].Name = "after";
    CWidgetKitHost::Get()->RequestMeshPaneRefresh(true);
    // The request is only noted; the box still shows the old name until the idle step runs.
    EXPECT_EQ(Find<QComboBox>(pane, "m_pwNameCombo")->currentText(), QStringLiteral("before"));
    // Sends the scheduler's signal by hand, so the test need not wait for the event loop to fall
    // idle.
    emit app.m_window.GetScheduler().Idle();
    EXPECT_EQ(Find<QComboBox>(pane, "m_pwNameCombo")->currentText(), QStringLiteral("after"));
}

TEST(CAssetMeshPane, ACollectionMeshShowsItsLevelsAsEmbeddedAndTakesNoFiles)
{
    GLWidgetTestApp();
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Collection.avp"));
    CAssetMeshPane& pane = MeshPane(app.m_window);
    ASSERT_TRUE(pane.AddFiles({WriteSquareObj(app, QStringLiteral("c.obj"))}));
    // The record is changed directly and not through a control, so the pane has to be told to show
    // it again.
    app.Assets().GetMeshes()[0].Collection = true;
    app.Assets().GetMeshes()[0].Orient = 0;
    pane.UpdateGUI();
    EXPECT_EQ(Find<QLineEdit>(pane, "m_pwFilename")->text(), QStringLiteral("<Embedded>"));
    // Level 1 holds no geometry, so its field stays empty and its export button is disabled, while
    // the highest level can still be written out.
    EXPECT_EQ(Find<QLineEdit>(pane, "m_pwFilenameLevel1")->text(), QString());
    EXPECT_FALSE(Find<QPushButton>(pane, "m_pwBrowse")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(pane, "m_pwReload")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(pane, "m_pwExport")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(pane, "m_pwExportLevel1")->isEnabled());
    // For an ordinary mesh code 0 is row 4. Here the box shows row 0 and is disabled, so a
    // collection mesh does not go by that table.
    EXPECT_EQ(Find<QComboBox>(pane, "m_pwOrient")->currentIndex(), 0);
    EXPECT_FALSE(Find<QComboBox>(pane, "m_pwOrient")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(pane, "m_pMakeCutout")->isEnabled());
}
