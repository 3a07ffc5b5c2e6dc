/*
 * Drives the material pane inside a whole application window and checks both the material library
 * and the undo history after each action. A test opens a new tree, writes small images to the
 * window's scratch folder, feeds them in by drop, by call or by menu, and then reads the records
 * back through the library. Materials and material sets share one record vector, told apart by
 * IsGroup, so several tests mix the two to show that the pane handles plain materials alone.
 * Actions that open a modal box block until it closes, so its answer has to be queued before the
 * action starts. Step counts are compared with a count read just before the edit.
 */
#include "app/CPreferencesDialog.h"
#include "assets/CAssets.h"
#include "framework/ZelSysApp.h"
#include "framework/CAppPreferences.h"
#include "gui/assets/CAssetMaterialPane.h"
#include "gui/kit/COpenGLPushButton.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CMenuToolButton.h"
#include "tests/support/AssetPaneWindow.h"
#include "tests/support/FileDialogAnswer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QGroupBox>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Finds the pane by type among the window's children, so the window owns it. The tests hold the
// reference for their whole run, even across a second OpenNewTree.
CAssetMaterialPane& MaterialPane(MainWindow& window)
{
    auto* pPane = window.findChild<CAssetMaterialPane*>();
    EXPECT_NE(pPane, nullptr);
    return *pPane;
}

// Changes one field of a copy of the current preferences and hands the whole copy back, so the
// other settings keep their values. In these tests 0 asks, 1 loads no sibling maps and 2 loads
// them without a question.
void SetLoadOtherMaps(SAssetPaneWindow& app, int nMode)
{
    CAppPreferences preferences = app.m_window.GetPreferences();
    preferences.m_eMaterialLoadOtherMaps = nMode;
    app.m_window.SetPreferences(preferences);
}

// Answers the next modal box or file dialog, once the event loop runs inside it.
void AnswerNextModal(const std::function<void(QWidget*)>& answer, bool& bSeen)
{
    // The answer is copied into the timer's callback, so a temporary function may be passed, but
    // bSeen is held by reference and has to outlive the callback. The timer fires once: if no
    // modal widget is up at that moment, nothing is answered and bSeen keeps its value, and a
    // second box needs a second call.
    QTimer::singleShot(0, qApp, [answer, &bSeen] {
        if (QWidget* pModal = QApplication::activeModalWidget())
        {
            bSeen = true;
            answer(pModal);
        }
    });
}

// Returns the tile for a map channel by its position among the direct children of m_pMaps. The
// tests use the same number for SMaterial::Maps, so tile 3 edits Maps[3]. The index is not
// checked, so it has to be below the number of tiles.
QGroupBox* MapGroup(CAssetMaterialPane& pane, int nChannel)
{
    return pane.findChild<QWidget*>(QStringLiteral("m_pMaps"))->findChildren<QGroupBox*>(QStringLiteral("MapGroup"),
                                                                                           Qt::FindDirectChildrenOnly)[nChannel];
}

// Lists the names in library order with the sets left out, so positions here differ from record
// indices as soon as a set stands before a plain material.
std::vector<std::string> PlainMaterialNames(const CAssets& assets)
{
    std::vector<std::string> vNames;
    for (const CAssets::SMaterial& material : assets.GetMaterials())
        if (!material.IsGroup)
            vNames.push_back(material.Name);
    return vNames;
}

} // namespace

// Drops two images while five lie in the folder; the other three have to be found beside them by
// name. Two materials come out, not five.
TEST(CAssetMaterialPane, DroppedImagesBecomeMaterialsWithTheirSiblingMaps)
{
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Siblings.avp"));
    CAssetMaterialPane& pane = MaterialPane(app.m_window);
    // A material set ahead of the new materials: the pane neither lists nor moves it.
    app.Assets().AddMaterial("leaves", -1);
    // AddMaterial appended the record, so back() is the one just made; setting IsGroup turns it
    // into a set.
    app.Assets().GetMaterials().back().IsGroup = true;
    // Counted with the set included, so the first material made by the drop sits at index nBefore
    // and the second at nBefore + 1.
    const std::size_t nBefore = app.Assets().GetMaterials().size();
    pane.UpdateGUI();
    app.EndAction();
    const int nSteps = app.UndoCount();

    const QString strBark = app.WriteImage(QStringLiteral("bark_Color.png"));
    app.WriteImage(QStringLiteral("bark_Normal.png"));
    app.WriteImage(QStringLiteral("bark_Roughness.png"));
    const QString strMoss = app.WriteImage(QStringLiteral("moss_Albedo.png"));
    app.WriteImage(QStringLiteral("moss_AO.png"));
    // The mode is set and all sibling files are written before the drop. Under mode 2 no box
    // opens, which is why no answer is queued here.
    SetLoadOtherMaps(app, 2);
    ASSERT_TRUE(DropFilesOn(pane, {strBark, strMoss}));

    const std::vector<CAssets::SMaterial>& vMaterials = app.Assets().GetMaterials();
    ASSERT_EQ(vMaterials.size(), nBefore + 2);
    const CAssets::SMaterial& bark = vMaterials[nBefore];
    EXPECT_EQ(bark.Name, "bark");
    EXPECT_EQ(QString::fromStdString(bark.Maps[0].TexFilename), strBark);
    EXPECT_EQ(QString::fromStdString(bark.Maps[2].TexFilename), app.m_folder.filePath(QStringLiteral("bark_Normal.png")));
    // Channel 3 holds gloss, the opposite of roughness, so a roughness image is loaded there with
    // its values inverted.
    EXPECT_TRUE(bark.Maps[3].TexInvert);
    EXPECT_EQ(vMaterials[nBefore + 1].Name, "moss");
    EXPECT_EQ(QString::fromStdString(vMaterials[nBefore + 1].Maps[8].TexFilename),
              app.m_folder.filePath(QStringLiteral("moss_AO.png")));
    // The last one made is shown; the combo lists plain materials only.
    auto* pCombo = pane.findChild<QComboBox*>(QStringLiteral("m_pwNameCombo"));
    EXPECT_EQ(pCombo->currentText(), QStringLiteral("moss"));
    // CurrentIndex counts library records, sets included, whereas the combo's rows leave the sets
    // out.
    EXPECT_EQ(pane.CurrentIndex(), int(nBefore + 1));
    EXPECT_EQ(pCombo->findText(QStringLiteral("leaves")), -1);
    EXPECT_EQ(MapGroup(pane, 8)->findChild<COpenGLPushButton*>()->toolTip(), app.m_folder.filePath(QStringLiteral("moss_AO.png")));

    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo add material"));
    // Both materials belong to one step, so the single Undo below removes the two together and
    // leaves the set as the last record again.
    EXPECT_EQ(app.UndoCount(), nSteps + 1);
    app.Undo();
    EXPECT_EQ(app.Assets().GetMaterials().size(), nBefore);
    EXPECT_TRUE(app.Assets().GetMaterials().back().IsGroup);
}

// Drops one file with a sibling and one without under mode 0, then repeats the drop with the
// question turned off through the preferences dialog.
TEST(CAssetMaterialPane, UnderAskTheQuestionComesOncePerFileWithSiblings)
{
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Ask.avp"));
    CAssetMaterialPane& pane = MaterialPane(app.m_window);
    SetLoadOtherMaps(app, 0);
    const QString strBark = app.WriteImage(QStringLiteral("bark_Color.png"));
    app.WriteImage(QStringLiteral("bark_Normal.png"));
    // No other file shares the name rock, so this one gives no reason to ask.
    const QString strRock = app.WriteImage(QStringLiteral("rock.png"));

    int nQuestions = 0;
    bool bSeen = false;
    // The assertion inside returns from this lambda only, so the test itself goes on after a wrong
    // box. Clicking No closes the box and lets the blocked drop continue.
    const std::function<void(QWidget*)> answerNo = [&](QWidget* pModal) {
        auto* pBox = qobject_cast<QMessageBox*>(pModal);
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->text(), QStringLiteral("Files for other maps were detected.\n\nLoad those as well?"));
        ++nQuestions;
        pBox->button(QMessageBox::No)->click();
    };
    AnswerNextModal(answerNo, bSeen);
    ASSERT_TRUE(DropFilesOn(pane, {strBark, strRock}));
    EXPECT_EQ(nQuestions, 1);
    // The drop appended bark and then rock, so bark is the last record but one.
    const CAssets::SMaterial& bark = app.Assets().GetMaterials()[app.Assets().GetMaterials().size() - 2];
    EXPECT_EQ(bark.Name, "bark");
    EXPECT_TRUE(bark.Maps[2].TexFilename.empty());

    // "Always no", as the preferences dialog sets it, asks nothing and loads nothing.
    CPreferencesDialog dialog(app.m_window.GetPreferences(), &app.m_window);
    auto* pLoadOtherMaps = dialog.findChild<QComboBox*>(QStringLiteral("m_eMaterialLoadOtherMaps"));
    ASSERT_NE(pLoadOtherMaps, nullptr);
    EXPECT_EQ(pLoadOtherMaps->itemText(0), QStringLiteral("Ask"));
    pLoadOtherMaps->setCurrentIndex(1);
    // The dialog works on the preferences it was given; the choice reaches the window only when
    // they are read back and set here.
    app.m_window.SetPreferences(dialog.Preferences());
    ASSERT_TRUE(DropFilesOn(pane, {strBark}));
    // The first bark is still in the library, so the second one gets a numbered name.
    EXPECT_EQ(app.Assets().GetMaterials().back().Name, "bark 2");
    EXPECT_TRUE(app.Assets().GetMaterials().back().Maps[2].TexFilename.empty());
    // The count still stands at 1 from the first drop. No answer was queued for the second one,
    // which ran through without a box.
    EXPECT_EQ(nQuestions, 1);
}

// Runs a table of edits in sequence on one material and checks the value, the undo label and the
// step count after each. Then it undoes them all.
TEST(CAssetMaterialPane, EditsAreOneUndoStepEachWithTheirLabels)
{
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Edits.avp"));
    CAssetMaterialPane& pane = MaterialPane(app.m_window);
    ASSERT_TRUE(pane.AddFiles({app.WriteImage(QStringLiteral("bark.png"))}));
    app.EndAction();
    // Looks the record up anew at each call. Adding a set grows the vector and may move its
    // elements, so a reference kept from before an edit could dangle.
    const auto Current = [&]() -> CAssets::SMaterial& { return app.Assets().GetMaterials()[std::size_t(pane.CurrentIndex())]; };
    auto* pGloss = qobject_cast<CDoubleSpinBox*>(MapGroup(pane, 3)->findChild<CDoubleSpinBox*>(QStringLiteral("MapNumber")));
    ASSERT_NE(pGloss, nullptr);
    const float fGloss = Current().Maps[3].ColorX;
    // Guards the first edit: if gloss already were 0.75, setting it would change nothing and the
    // check would prove nothing.
    ASSERT_NE(fGloss, 0.75f);

    // One row of the table: the undo label without its leading "Undo ", the action on the widgets,
    // and a test of the resulting record.
    struct SEdit
    {
        const char* m_pszLabel;
        std::function<void()> m_edit;
        std::function<bool()> m_check;
    };
    const QString strDropped = app.WriteImage(QStringLiteral("bark_AO_new.png"));
    const std::vector<SEdit> vEdits = {
        {"gloss change",
         [&] {
             pGloss->setValue(0.75);
             // Qt's setValue does not emit editingFinished, so the signal that ends typing is sent
             // by hand.
             emit pGloss->editingFinished();
         },
         [&] { return Current().Maps[3].ColorX == 0.75f; }},
        {"material change", [&] { pane.findChild<QCheckBox*>(QStringLiteral("m_pwTwoSided"))->setChecked(true); },
         [&] { return Current().TwoSided; }},
        {"material change", [&] { pane.findChild<QComboBox*>(QStringLiteral("m_pwResolutionCombo"))->setCurrentIndex(4); },
         [&] { return Current().Resolution == 4 && !Current().Maps[0].m_bLoadImmediately; }},
        {"material change",
         [&] {
             // A drag through several values is one step.
             auto* pSlider = pane.findChild<QSlider*>(QStringLiteral("m_pVariationAmount"));
             // setValue alone gives no press or release, so both are emitted by hand to mark where
             // the drag begins and ends.
             emit pSlider->sliderPressed();
             for (int nValue : {100, 900, 2500})
             {
                 pSlider->setValue(nValue);
                 // Ending the action between values puts the grouping to the test: the three
                 // values must still add one step, not three. The last value, 2500, has to read
                 // back as a variation amount of 0.5.
                 app.EndAction();
             }
             emit pSlider->sliderReleased();
         },
         [&] { return std::fabs(Current().VariationAmount - 0.5f) < 1e-6f; }},
        {"unwrap scale change",
         [&] {
             // Typed digit by digit: one step when the box is left.
             auto* pScale = pane.findChild<QDoubleSpinBox*>(QStringLiteral("m_pwUnwrapScale"));
             pScale->setValue(2.0);
             // Only the last value may count: 2.0 and 2.5 together have to leave one step and a
             // scale of 2.5.
             pScale->setValue(2.5);
             emit pScale->editingFinished();
         },
         [&] { return Current().UnwrapScale == 2.5f; }},
        {"ao change", [&] { MapGroup(pane, 8)->findChild<QToolButton*>(QStringLiteral("MapEnabled"))->click(); },
         [&] { return !Current().Maps[8].TexEnabled; }},
        {"map change", [&] { ASSERT_TRUE(DropFilesOn(*MapGroup(pane, 0)->findChild<COpenGLPushButton*>(), {strDropped})); },
         [&] { return QString::fromStdString(Current().Maps[0].TexFilename) == strDropped; }},
        {"material change", [&] { pane.findChild<QPushButton*>(QStringLiteral("m_pAddUVButton"))->click(); },
         [&] { return Current().UVAreas.size() == 1 && Current().UVAreas[0].Name == "Area"; }},
        {"material change", [&] { pane.findChild<QPushButton*>(QStringLiteral("m_pAddMeshButton"))->click(); },
         [&] { return Current().SupplementalCutoutMeshIDs == std::vector<std::int32_t>{-1}; }},
        {"add material set", [&] { pane.findChild<QPushButton*>(QStringLiteral("m_pMakeNewGroup"))->click(); },
         [&] {
             const CAssets::SMaterial& set = app.Assets().GetMaterials().back();
             return set.IsGroup && set.Name == "bark Set" && set.Members.size() == 1 && set.Members[0].ID == Current().ID &&
                    set.Members[0].Weight == 1.0f;
         }},
    };
    // The edits build on each other, since nothing is undone between rows. The order matters for
    // the last row, which expects the set to be the last record and to hold the current material
    // with weight 1.
    for (const SEdit& edit : vEdits)
    {
        // Read again for each row, so the check is about this edit alone and not about the sum so
        // far.
        const int nSteps = app.UndoCount();
        edit.m_edit();
        EXPECT_TRUE(edit.m_check()) << edit.m_pszLabel;
        EXPECT_EQ(app.UndoText(), QStringLiteral("Undo ") + QString::fromLatin1(edit.m_pszLabel));
        EXPECT_EQ(app.UndoCount(), nSteps + 1) << edit.m_pszLabel;
    }
    // The set is the material-set pane's: this pane still shows bark alone.
    EXPECT_EQ(pane.findChild<QComboBox*>(QStringLiteral("m_pwNameCombo"))->count(), 1);
    EXPECT_EQ(pane.findChild<QVBoxLayout*>()->parentWidget(), &pane);
    // One undo per row is enough because each row added exactly one step. The first edit is thus
    // the last one reverted, which brings gloss back to the value saved in fGloss.
    for (std::size_t i = 0; i < vEdits.size(); ++i)
        app.Undo();
    EXPECT_EQ(Current().Maps[3].ColorX, fGloss);
    EXPECT_FALSE(Current().TwoSided);
    EXPECT_TRUE(Current().UVAreas.empty());
    EXPECT_EQ(PlainMaterialNames(app.Assets()), std::vector<std::string>{"bark"});
}

// Saves two areas to a file and loads them into the same material, which has to add them to those
// already there instead of replacing them.
TEST(CAssetMaterialPane, UvAreasExportAndImportBackAsOneStep)
{
    SAssetPaneWindow app;
    // The answers below handle the file dialog as a Qt widget, selecting a file in it and
    // accepting it, which a native platform dialog does not allow.
    app.UseStandardFileDialogs();
    app.OpenNewTree(QStringLiteral("Uvs.avp"));
    CAssetMaterialPane& pane = MaterialPane(app.m_window);
    ASSERT_TRUE(pane.AddFiles({app.WriteImage(QStringLiteral("leaf.png"))}));
    auto* pAdd = pane.findChild<QPushButton*>(QStringLiteral("m_pAddUVButton"));
    pAdd->click();
    pAdd->click();
    // Reads the current material's areas afresh at each call, because the import and the undo
    // below change them.
    const auto Areas = [&]() -> std::vector<CAssets::SUvArea>& {
        return app.Assets().GetMaterials()[std::size_t(pane.CurrentIndex())].UVAreas;
    };
    ASSERT_EQ(Areas().size(), 2u);
    EXPECT_EQ(Areas()[1].Name, "Area_2");
    app.EndAction();

    const QString strFile = app.m_folder.filePath(QStringLiteral("areas.xml"));
    bool bSeen = false;
    // Serves both the export and the import, as each needs the same file chosen and the dialog
    // accepted.
    const auto choose = [&](QWidget* pModal) {
        auto* pDialog = qobject_cast<QFileDialog*>(pModal);
        ASSERT_NE(pDialog, nullptr);
        SelectFileInDialog(*pDialog, strFile);
        // QFileDialog declares accept as protected, while QDialog has it public. The call through
        // the base class is virtual and still runs the file dialog's own version.
        static_cast<QDialog*>(pDialog)->accept();
    };
    // Queued before the click, since the click does not return until the dialog has closed.
    AnswerNextModal(choose, bSeen);
    pane.findChild<QPushButton*>(QStringLiteral("m_pSaveUVs"))->click();
    ASSERT_TRUE(bSeen);
    ASSERT_TRUE(QFile::exists(strFile));

    const int nSteps = app.UndoCount();
    // Cleared so that the check after the import cannot pass on the export's dialog.
    bSeen = false;
    AnswerNextModal(choose, bSeen);
    pane.findChild<QPushButton*>(QStringLiteral("m_pLoadUVs"))->click();
    ASSERT_TRUE(bSeen);
    // The two loaded areas follow the two present ones: 2 + 2 = 4. They keep their names even
    // though these are taken, so index 3 is a second Area_2.
    ASSERT_EQ(Areas().size(), 4u);
    EXPECT_EQ(Areas()[3].Name, "Area_2");
    EXPECT_EQ(Areas()[2].Corner2Y, 1.0f);
    // The scroll area's layout has one item for each area, so the rows were rebuilt along with the
    // data.
    EXPECT_EQ(pane.findChild<QWidget*>(QStringLiteral("m_pUVScrollContents"))->layout()->count(), 4);
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo uv area change"));
    EXPECT_EQ(app.UndoCount(), nSteps + 1);
    app.Undo();
    EXPECT_EQ(Areas().size(), 2u);
}

// Copies a material that points to a mesh and to another material, then pastes it in three ways
// into a tree that has neither.
TEST(CAssetMaterialPane, PasteNewIntoAnotherTreeDropsReferencesItLacks)
{
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Source.avp"));
    CAssetMaterialPane& pane = MaterialPane(app.m_window);
    ASSERT_TRUE(pane.AddFiles({app.WriteImage(QStringLiteral("back.png")), app.WriteImage(QStringLiteral("front.png"))}));
    CAssets& source = app.Assets();
    // AddMesh gives an index, whereas materials refer to a mesh by ID, so the ID is looked up
    // first.
    const int nMesh = source.GetMeshes()[source.AddMesh("cutout", -1)].ID;
    CAssets::SMaterial& front = source.GetMaterials().back();
    front.CutoutMeshID = nMesh;
    // One real reference and one empty slot, to see that both slots survive the paste.
    front.SupplementalCutoutMeshIDs = {nMesh, -1};
    // The two files were added in order, so the record before the last is the one named back.
    front.BackMaterialID = source.GetMaterials()[source.GetMaterials().size() - 2].ID;
    // Adjustments on one map plus a flag on the material as a whole tell the two later kinds of
    // paste apart: the first carries only the map's values, the second carries the flag too.
    front.Maps[2].TexBrightness = 0.4f;
    front.Maps[2].TexInvertGreen = true;
    front.TwoSided = true;
    // The fields above were written straight to the library, so the pane is updated before its
    // menu copies the material.
    pane.UpdateGUI();
    TriggerPaneMenu(pane, QStringLiteral("Copy"));

    app.OpenNewTree(QStringLiteral("Target.avp"));
    ASSERT_TRUE(pane.AddFiles({app.WriteImage(QStringLiteral("other.png"))}));
    app.EndAction();
    TriggerPaneMenu(pane, QStringLiteral("Paste new"));
    const CAssets::SMaterial& pasted = app.Assets().GetMaterials().back();
    EXPECT_EQ(pasted.Name, "front");
    EXPECT_TRUE(pasted.TwoSided);
    EXPECT_EQ(pasted.CutoutMeshID, -1);
    // The list keeps its length: the foreign ID becomes -1 and the slot that was -1 stays, giving
    // {-1, -1}.
    EXPECT_EQ(pasted.SupplementalCutoutMeshIDs, (std::vector<std::int32_t>{-1, -1}));
    EXPECT_EQ(pasted.BackMaterialID, -1);
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo paste material"));

    // Map adjustments only: the file, the value and the on/off state stay the target's.
    CAssets::SMaterial& other = app.Assets().GetMaterials().front();
    const std::string strOwnFile = other.Maps[0].TexFilename;
    // The pasted material was appended after other, so record 0 is chosen to make other the target
    // of the next two pastes.
    pane.SelectRecord(0);
    app.EndAction();
    TriggerPaneMenu(pane, QStringLiteral("Paste map adjustments"));
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo paste map adjustments"));
    EXPECT_EQ(other.Maps[2].TexBrightness, 0.4f);
    EXPECT_TRUE(other.Maps[2].TexInvertGreen);
    EXPECT_EQ(other.Maps[0].TexFilename, strOwnFile);
    // TwoSided belongs to the material and not to a map, so it stays off here and is taken over
    // only by the full paste below.
    EXPECT_FALSE(other.TwoSided);

    // A plain paste keeps the target's name and id and drops the same foreign references.
    const int nOtherId = other.ID;
    app.EndAction();
    TriggerPaneMenu(pane, QStringLiteral("Paste"));
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo paste material"));
    EXPECT_EQ(other.ID, nOtherId);
    EXPECT_EQ(other.Name, "other");
    EXPECT_TRUE(other.TwoSided);
    EXPECT_EQ(other.CutoutMeshID, -1);
    EXPECT_EQ(other.BackMaterialID, -1);
}

// Follows a curve from the pane's property into the material's record and back again by undo.
TEST(CAssetMaterialPane, AnEditedSeasonCurveReachesTheCurrentMaterial)
{
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Season.avp"));
    CAssetMaterialPane& pane = MaterialPane(app.m_window);
    ASSERT_TRUE(pane.AddFiles({app.WriteImage(QStringLiteral("bark.png")), app.WriteImage(QStringLiteral("moss.png"))}));
    EXPECT_EQ(pane.GetTypeKey(), QStringLiteral("MaterialPane"));
    EXPECT_EQ(pane.GetName(), QStringLiteral("Material"));
    EXPECT_EQ(pane.FindProperty(u"SeasonCurve"), pane.GetSeasonCurve());

    // What the curve editor does: its undo step for the curve's container, a new profile curve,
    // committed, then read.
    ZelBezierSpline curve;
    // The preset has to differ from the material's present curve, as the assertion below makes
    // sure; otherwise the later comparisons could not tell an edit from no edit.
    curve.SetPreset(3);
    const ZelBezierSpline before = app.Assets().GetMaterials()[std::size_t(pane.CurrentIndex())].SeasonCurve;
    ASSERT_FALSE(curve == before);
    app.EndAction();
    // The step is added before the curve changes, so it holds the state to return to.
    ZelSysApp::Get()->AddUndo(pane.GetSeasonCurve()->GetContainer(), QStringLiteral("curve edit"), false);
    pane.GetSeasonCurve()->SetProfileCurve(curve);
    // Setting the property does not by itself show up in the checks; the record is compared after
    // Refresh, which brings the new curve into the material.
    pane.Refresh();
    EXPECT_TRUE(curve == app.Assets().GetMaterials()[std::size_t(pane.CurrentIndex())].SeasonCurve);
    // Edit > Undo brings the material's curve back, and the button shows it.
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo curve edit"));
    app.Undo();
    EXPECT_TRUE(before == app.Assets().GetMaterials()[std::size_t(pane.CurrentIndex())].SeasonCurve);
    EXPECT_TRUE(before == *pane.GetSeasonCurve()->GetProfileCurve());
    // The other material keeps its own, and choosing it shows that one.
    pane.SelectRecord(0);
    EXPECT_FALSE(curve == *pane.GetSeasonCurve()->GetProfileCurve());
}

// Opens the dialog on one material, selects another and then sends colours, which must still land
// in the first.
TEST(CAssetMaterialPane, AnOpenColourDialogKeepsEditingTheMaterialItWasOpenedFor)
{
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Colours.avp"));
    CAssetMaterialPane& pane = MaterialPane(app.m_window);
    ASSERT_TRUE(pane.AddFiles({app.WriteImage(QStringLiteral("bark.png")), app.WriteImage(QStringLiteral("moss.png"))}));
    pane.SelectRecord(0);
    const std::vector<CAssets::SMaterial>& vMaterials = app.Assets().GetMaterials();
    // A copy, not a reference, so that it keeps moss's values from before the colours arrive.
    const CAssets::SMaterial moss = vMaterials[1];
    // The Specular tile's colour button opens the dialog on bark; then moss becomes current.
    MapGroup(pane, 4)->findChild<QPushButton*>(QStringLiteral("MapColor"))->click();
    pane.SelectRecord(1);
    app.EndAction();
    const int nSteps = app.UndoCount();
    // Sends two colours to the pane's slot by name. Red sets X to 1 and Z to 0, then blue sets X
    // to 0 and Z to 1, so the values checked below show that the second one arrived.
    for (const QColor& colour : {QColor(255, 0, 0), QColor(0, 0, 255)})
        QMetaObject::invokeMethod(&pane, "ColorChanged", Q_ARG(QColor, colour));
    EXPECT_EQ(vMaterials[0].Maps[4].ColorX, 0.0f);
    EXPECT_EQ(vMaterials[0].Maps[4].ColorZ, 1.0f);
    EXPECT_EQ(vMaterials[1].Maps[4].ColorZ, moss.Maps[4].ColorZ);
    // One step for the dialog's whole stay, labelled after its channel.
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo specular change"));
    // Two colours arrived but the count rises by one.
    EXPECT_EQ(app.UndoCount(), nSteps + 1);
}

// Places a set between plain materials, then reorders and removes through the dialog, whose list
// shows the plain ones only.
TEST(CAssetMaterialPane, TheAddRemoveDialogNeverMovesOrRemovesMaterialSets)
{
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Sets.avp"));
    CAssetMaterialPane& pane = MaterialPane(app.m_window);
    ASSERT_TRUE(pane.AddFiles({app.WriteImage(QStringLiteral("a.png"))}));
    app.Assets().AddMaterial("set", -1);
    app.Assets().GetMaterials().back().IsGroup = true;
    ASSERT_TRUE(pane.AddFiles({app.WriteImage(QStringLiteral("b.png")), app.WriteImage(QStringLiteral("c.png"))}));
    // The last three records are the set, b and c, so size - 3 is the set's index. In a library
    // that started empty the order is a, set, b, c and nSet is 1.
    const std::size_t nSet = app.Assets().GetMaterials().size() - 3;
    ASSERT_EQ(PlainMaterialNames(app.Assets()).size(), nSet + 2);
    app.EndAction();

    // c moves to the top and a goes: the set keeps its place among all records but a's.
    RunAddRemoveDialog(pane, [&](CAssetAddRemoveDialog& dialog) {
        const auto* pList = dialog.findChild<QListWidget*>(QStringLiteral("m_pwList"));
        ASSERT_EQ(pList->count(), int(nSet + 2));
        // The list skips the set, so c's row is one less than its record index: with a, b, c
        // listed and nSet = 1, it is row 2.
        const int nC = int(nSet) + 1;
        SelectRows(dialog, {nC});
        // Each click moves the row up by one, so nC clicks bring it to row 0. This pushes a from
        // row nSet - 1 to row nSet, where it is selected next.
        for (int i = 0; i < nC; ++i)
            ClickIn(dialog, "m_pwMoveUp");
        SelectRows(dialog, {int(nSet)});
        ClickIn(dialog, "m_pwRemove");
    });
    const std::vector<CAssets::SMaterial>& vMaterials = app.Assets().GetMaterials();
    EXPECT_EQ(PlainMaterialNames(app.Assets()).front(), "c");
    EXPECT_EQ(PlainMaterialNames(app.Assets()).back(), "b");
    // Only the removal of a, ahead of it, moved the set down.
    ASSERT_EQ(vMaterials.size(), nSet + 2);
    // From a, set, b, c the result is set, c, b: without a the set slides from 1 to 0, and the
    // reordered materials fill the places around it.
    EXPECT_TRUE(vMaterials[nSet - 1].IsGroup);
    EXPECT_EQ(vMaterials[nSet - 1].Name, "set");
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo materials change"));
}

// Goes through the import with two modal windows in a row, the second opened as a result of the
// first.
TEST(CAssetMaterialPane, ImportMaterialAssetFromTheFileMenuAsksAboutSiblingsFirst)
{
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Import.avp"));
    CAssetMaterialPane& pane = MaterialPane(app.m_window);
    app.UseStandardFileDialogs();
    const QString strColor = app.WriteImage(QStringLiteral("oak_Color.png"));
    const QString strNormal = app.WriteImage(QStringLiteral("oak_Normal.png"));
    QAction* pImport = nullptr;
    // The action is found by its menu text, so a change to that text makes the assertion below
    // fail.
    for (QAction* pAction : app.m_window.findChildren<QAction*>())
        if (pAction->text() == QStringLiteral("Import material asset..."))
            pImport = pAction;
    ASSERT_NE(pImport, nullptr);

    // The file dialog, then the question, each answered once the event loop runs inside it.
    bool bChosen = false;
    bool bAsked = false;
    AnswerNextModal(
        [&](QWidget* pModal) {
            auto* pDialog = qobject_cast<QFileDialog*>(pModal);
            ASSERT_NE(pDialog, nullptr);
            SelectFileInDialog(*pDialog, strColor);
            // The second answer is queued from inside the first, before the file dialog is
            // accepted. Queued any earlier, its timer could fire while the file dialog was still
            // the active modal widget.
            AnswerNextModal(
                [](QWidget* pBox) {
                    ASSERT_NE(qobject_cast<QMessageBox*>(pBox), nullptr);
                    qobject_cast<QMessageBox*>(pBox)->button(QMessageBox::Yes)->click();
                },
                bAsked);
            static_cast<QDialog*>(pDialog)->accept();
        },
        bChosen);
    // Returns only after both windows have closed, so the flags and the library can be read at
    // once.
    pImport->trigger();
    EXPECT_TRUE(bChosen);
    EXPECT_TRUE(bAsked);
    const CAssets::SMaterial& oak = app.Assets().GetMaterials().back();
    EXPECT_EQ(oak.Name, "oak");
    EXPECT_EQ(QString::fromStdString(oak.Maps[2].TexFilename), strNormal);
    EXPECT_EQ(pane.findChild<QComboBox*>(QStringLiteral("m_pwNameCombo"))->currentText(), QStringLiteral("oak"));
    // The main window is not shown in this test, so isVisible would be false in any case. isHidden
    // tells whether the dock itself is hidden.
    EXPECT_FALSE(qobject_cast<QDockWidget*>(pane.parentWidget())->isHidden());
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo add material"));
}
