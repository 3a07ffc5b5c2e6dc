/*
 * Drives the mask and displacement panes inside a real main window and checks what their edits
 * leave behind. A test opens a new tree, fetches the pane from the window, acts through file
 * drops, menu entries, the add/remove dialog or widgets found by object name, and then looks at
 * the records in CAssets, the undo label and count, and the model's rebuild request. Baselines
 * matter: EndAction is called before an undo count is noted, and ContinueCompute clears the
 * rebuild request so that a later one must come from the edit under test. Records changed directly
 * reach the widgets only after UpdateGUI.
 */
#include "app/CConsoleDock.h"
#include "assets/CAssets.h"
#include "gui/assets/CAssetAddRemoveDialog.h"
#include "gui/assets/CAssetDisplacementPane.h"
#include "gui/assets/CAssetMaskPane.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CMenuToolButton.h"
#include "tests/support/AssetPaneWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Looks the pane up by its C++ type, so the window must hold one of that type. The reference
// belongs to the window and stays usable while the test opens further trees.
template <class TPane>
TPane& PaneOf(MainWindow& window)
{
    auto* pPane = window.findChild<TPane*>();
    EXPECT_NE(pPane, nullptr);
    return *pPane;
}

// Compares the exact menu text. False means either that the entry is disabled or that no entry has
// this text.
bool IsMenuEnabled(QWidget& pane, const QString& strAction)
{
    for (QAction* pAction : pane.findChild<CMenuToolButton*>(QStringLiteral("m_pwCopyPaste"))->menu()->actions())
        if (pAction->text() == strAction)
            return pAction->isEnabled();
    return false;
}

std::vector<std::string> MaskNames(const CAssets& assets)
{
    std::vector<std::string> vNames;
    for (const CAssets::SMask& mask : assets.GetMasks())
        vNames.push_back(mask.Name);
    return vNames;
}

} // namespace

TEST(CAssetPanes, DragPayloadIsKindIndexAndIdLittleEndian)
{
    // Three 32-bit integers, low byte first: 0x01020304 becomes 04 03 02 01, and -1 becomes four
    // ff bytes. The length 12 is passed explicitly because the literal contains zero bytes, at
    // which a plain C string would end.
    EXPECT_EQ(CAssetPane::DragPayload(4, 2, 0x01020304),
              QByteArray("\x04\x00\x00\x00\x02\x00\x00\x00\x04\x03\x02\x01", 12));
    EXPECT_EQ(CAssetPane::DragPayload(3, 0, -1), QByteArray("\x03\x00\x00\x00\x00\x00\x00\x00\xff\xff\xff\xff", 12));

    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Drag.avp"));
    auto& pane = PaneOf<CAssetMaskPane>(app.m_window);
    // The caller owns the returned data, hence the unique_ptr. No real drag is started.
    std::unique_ptr<QMimeData> pData(pane.MakeDragData());
    ASSERT_TRUE(pData->hasFormat(QStringLiteral("AV_Mask")));
    // A new tree already has one mask, and it is current, so the payload carries index 0 and that
    // mask's own id.
    EXPECT_EQ(pData->data(QStringLiteral("AV_Mask")), CAssetPane::DragPayload(4, 0, app.Assets().GetMasks()[0].ID));
    std::unique_ptr<QMimeData> pDisplacement(PaneOf<CAssetDisplacementPane>(app.m_window).MakeDragData());
    EXPECT_TRUE(pDisplacement->hasFormat(QStringLiteral("AV_Roughness")));
}

TEST(CAssetPanes, DroppedFilesCountOnlyWithAnExtensionOfTheFilter)
{
    const QString& strFilter = CAssetDisplacementPane::ImageFilter();
    // Letter case is ignored and only the last extension counts, so bark.png.txt fails. The
    // extension must match whole (.pn is not .png), and a dot in a folder name, as in
    // trees.old/bark, does not start one.
    const std::pair<const char*, bool> aCases[] = {
        {"/maps/bark.png", true},    {"/maps/BARK.TGA", true},  {"C:\\maps\\bark.tiff", true},
        {"/maps/bark.dds", true},    {"/maps/x.b", false},      {"/maps/noextension", false},
        {"C:/trees.old/bark", false}, {"/maps/bark.", false},   {"/maps/bark.pn", false},
        {"/maps/bark.png.txt", false},
    };
    for (const auto& [pszPath, bAccepted] : aCases)
        EXPECT_EQ(CAssetPane::IsFileAccepted(QString::fromLatin1(pszPath), strFilter), bAccepted) << pszPath;

    // The name starts after the last slash of either kind and ends before the last dot:
    // a\b\c.d.png gives c.d, while /x/.png leaves an empty name.
    const std::pair<const char*, const char*> aNames[] = {
        {"C:/trees.old/bark", "bark"}, {"D:/maps/bark_disp.tga", "bark_disp"}, {"a\\b\\c.d.png", "c.d"},
        {"plain", "plain"},           {"/x/.png", ""},
    };
    for (const auto& [pszPath, pszName] : aNames)
        EXPECT_EQ(CAssetPane::RecordNameFromPath(pszPath), pszName) << pszPath;
    // The folder keeps its trailing separator, so a file name can be appended directly. A bare
    // file name has no folder and gives an empty string.
    EXPECT_EQ(CAssetPane::FolderOfPath("C:\\maps\\a.png").toStdString(), "C:\\maps\\");
    EXPECT_TRUE(CAssetPane::FolderOfPath("a.png").isEmpty());
}

TEST(CAssetPanes, DroppedImagesBecomeMasksThatOneUndoRemoves)
{
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Drops.avp"));
    auto& pane = PaneOf<CAssetMaskPane>(app.m_window);
    app.EndAction();
    const int nSteps = app.UndoCount();
    // Takes the name the first dropped file would get, which forces the numbering: bark.png has to
    // become "bark 2".
    app.Assets().GetMasks()[0].Name = "bark";
    pane.UpdateGUI();

    const QStringList astrFiles = {app.WriteImage("bark.png"), app.WriteImage("moss.png"), app.WriteImage("rock.png")};
    // One file outside the filter refuses the whole drop, including the valid bark.png beside it.
    // Had that image been added here, the list checked below would hold one more mask.
    EXPECT_FALSE(DropFilesOn(pane, {astrFiles[0], app.m_folder.filePath("notes.b")}));
    ASSERT_TRUE(DropFilesOn(pane, astrFiles));
    EXPECT_EQ(MaskNames(app.Assets()), (std::vector<std::string>{"bark", "bark 2", "moss", "rock"}));
    // Index 0 is the mask the tree came with, so mask i belongs to file i - 1.
    for (int i = 1; i < 4; ++i)
    {
        const CAssets::SMask& mask = app.Assets().GetMasks()[std::size_t(i)];
        EXPECT_EQ(mask.Type, 2);
        // 8 is the width WriteImage gives an image when no size is passed.
        EXPECT_EQ(mask.m_nWidth, 8u);
        EXPECT_EQ(QString::fromStdString(mask.Filename), astrFiles[i - 1]);
    }
    // The last file added becomes the current record: three drops behind the first mask give index
    // 3.
    EXPECT_EQ(pane.GetCurrent(), 3);
    EXPECT_EQ(pane.findChild<QComboBox*>(QStringLiteral("m_pwNameCombo"))->currentText(), QStringLiteral("rock"));

    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo add mask"));
    // Three masks came from one drop, so they share one undo step and a single Undo takes them all
    // back.
    EXPECT_EQ(app.UndoCount(), nSteps + 1);
    app.Undo();
    // The name "bark", written straight into the record before the drop, survives the undo because
    // the restored state is the one from just before the drop.
    EXPECT_EQ(MaskNames(app.Assets()), (std::vector<std::string>{"bark"}));
    // The pane was handed the restored list: its index never outlives the records.
    EXPECT_EQ(pane.GetCurrent(), 0);
}

TEST(CAssetPanes, ASliderDragIsOneUndoStepAndEveryStepReachesTheTree)
{
    SAssetPaneWindow app;
    CTreeModel& model = app.OpenNewTree(QStringLiteral("Sliders.avp"));
    auto& pane = PaneOf<CAssetDisplacementPane>(app.m_window);
    // With no displacement record there is nothing to edit, so the slider cannot be used. It does
    // not matter whether the pane or the slider itself is disabled.
    EXPECT_FALSE(pane.isEnabled() && pane.findChild<QSlider*>(QStringLiteral("m_pBrightness"))->isEnabled());
    ASSERT_TRUE(pane.AddFiles({app.WriteImage("bark_disp.png", 16)}));
    ASSERT_EQ(app.Assets().GetRoughnesses().size(), 1u);
    EXPECT_EQ(app.Assets().GetRoughnesses()[0].Name, "bark_disp");
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo add displacement"));
    const int nSteps = app.UndoCount();

    // Adding the file may have asked for a rebuild. That request is used up here so that the drag
    // starts from a cleared flag.
    model.ContinueCompute(nullptr);
    ASSERT_FALSE(model.IsRebuildAllRequested());
    // A mouse drag along the slider, with idle steps between its moves: one undo step.
    auto* pBrightness = pane.findChild<QSlider*>(QStringLiteral("m_pBrightness"));
    // A fixed width gives the x positions below a meaning: 100 is the middle of the slider and 0
    // its left end, the minimum.
    pBrightness->resize(200, 20);
    const auto mouse = [pBrightness](QEvent::Type eType, int nX) {
        // Qt reports the buttons still held after the event. A move must show the left button down
        // to count as part of a drag, and a release must show none.
        const Qt::MouseButtons eButtons = eType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(eType, QPointF(nX, 10), pBrightness->mapToGlobal(QPointF(nX, 10)), Qt::LeftButton,
                          eButtons, Qt::NoModifier);
        // sendEvent delivers before it returns, so the record can be checked right after the call.
        QCoreApplication::sendEvent(pBrightness, &event);
    };
    mouse(QEvent::MouseButtonPress, 100);
    // EndAction between the moves must not split the drag into several undo steps. Clearing the
    // request at the end of each pass proves that every single move tells the tree, not just the
    // first.
    for (int nX : {80, 40, 0})
    {
        mouse(QEvent::MouseMove, nX);
        app.EndAction();
        EXPECT_TRUE(model.IsRebuildAllRequested());
        model.ContinueCompute(nullptr);
    }
    mouse(QEvent::MouseButtonRelease, 0);
    const CAssets::SRoughness& record = app.Assets().GetRoughnesses()[0];
    // The tolerance allows for the conversion from pixels to slider steps. Setting the value
    // directly further down is checked without it.
    EXPECT_NEAR(record.Brightness, -1.0f, 1e-3f);
    // Changing a setting must leave the loaded image in place.
    EXPECT_NE(record.m_pSamples, nullptr);
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo displacement change"));
    EXPECT_EQ(app.UndoCount(), nSteps + 1);
    // A change outside a drag is a step of its own.
    pane.findChild<QSlider*>(QStringLiteral("m_pSmoothing"))->setValue(10000);
    // The drag has already taken brightness to its left end, so this call has little or nothing to
    // change. The undo count below grows by one for the two setValue calls together.
    pBrightness->setValue(-10000);
    // The scales differ: position 10000 stands for 10.0 in smoothing, while -10000 stands for -1.0
    // in brightness.
    EXPECT_FLOAT_EQ(record.Smooth, 10.0f);
    EXPECT_FLOAT_EQ(record.Brightness, -1.0f);
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo displacement change"));
    EXPECT_EQ(app.UndoCount(), nSteps + 2);
    // Refilling from the record has to invert that conversion, so 10.0 must come back as position
    // 10000.
    pane.UpdateGUI();
    EXPECT_EQ(pane.findChild<QSlider*>(QStringLiteral("m_pSmoothing"))->value(), 10000);

    // The first undo takes back the smoothing change and the second the whole drag, which leaves
    // the record as it was when added.
    app.Undo();
    app.Undo();
    // Fetched anew instead of through the earlier reference, since an undo restores the list and
    // may replace its elements.
    EXPECT_FLOAT_EQ(app.Assets().GetRoughnesses()[0].Brightness, 0.0f);
    EXPECT_EQ(pBrightness->value(), 0);
}

TEST(CAssetPanes, MaskEditsRecordTheirLabelsAndASpinDragIsOneStep)
{
    SAssetPaneWindow app;
    CTreeModel& model = app.OpenNewTree(QStringLiteral("Labels.avp"));
    auto& pane = PaneOf<CAssetMaskPane>(app.m_window);
    app.EndAction();
    CAssets::SMask& terrain = app.Assets().GetMasks()[0];
    auto* pFuzziness = pane.findChild<CDoubleSpinBox*>(QStringLiteral("m_pwFuzziness"));

    // A drag: one undo call at its start, every value on the way stored and told to the tree.
    const int nSteps = app.UndoCount();
    model.ContinueCompute(nullptr);
    // The signals are emitted by hand in place of a mouse drag on the box. StartSpin opens the
    // undo step, and the values that follow, 0.25 and 0.5, must not add another.
    emit pFuzziness->StartSpin();
    pFuzziness->setValue(0.25);
    EXPECT_FLOAT_EQ(app.Assets().GetMasks()[0].Fuzziness, 0.25f);
    EXPECT_TRUE(model.IsRebuildAllRequested());
    pFuzziness->setValue(0.5);
    emit pFuzziness->EndSpin();
    EXPECT_FLOAT_EQ(terrain.Fuzziness, 0.5f);
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo fuzziness change"));
    EXPECT_EQ(app.UndoCount(), nSteps + 1);
    // Typed outside a drag: nothing until the edit is done, then its own step.
    auto* pMax = pane.findChild<CDoubleSpinBox*>(QStringLiteral("m_pwMax1"));
    pMax->setValue(0.75);
    // The record still has its old 1.0 although the box already shows 0.75. Qt emits
    // editingFinished on Enter or loss of focus, and setValue does not, so the test sends it.
    EXPECT_FLOAT_EQ(terrain.MaxSlope, 1.0f);
    emit pMax->editingFinished();
    EXPECT_FLOAT_EQ(terrain.MaxSlope, 0.75f);
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo max slope change"));

    // Each edit runs with the rebuild request cleared beforehand, so a control that records its
    // label but fails to tell the tree is caught.
    const std::pair<std::function<void()>, const char*> aEdits[] = {
        {[&] { pane.findChild<QRadioButton*>(QStringLiteral("m_pwAbsolute"))->click(); }, "Undo elevation change"},
        {[&] { pane.findChild<QComboBox*>(QStringLiteral("m_pwBehavior"))->setCurrentIndex(1); }, "Undo behavior change"},
    };
    for (const auto& [edit, pszLabel] : aEdits)
    {
        model.ContinueCompute(nullptr);
        edit();
        EXPECT_EQ(app.UndoText().toStdString(), pszLabel);
        EXPECT_TRUE(model.IsRebuildAllRequested()) << pszLabel;
    }
    // Choosing a type only shows its page: no undo step, and the tree is not told.
    model.ContinueCompute(nullptr);
    const int nBeforeType = app.UndoCount();
    pane.findChild<QComboBox*>(QStringLiteral("m_pwType"))->setCurrentIndex(1);
    EXPECT_EQ(app.UndoCount(), nBeforeType);
    EXPECT_EQ(app.UndoText().toStdString(), "Undo behavior change");
    EXPECT_FALSE(model.IsRebuildAllRequested());
    const CAssets::SMask& mask = app.Assets().GetMasks()[0];
    EXPECT_FALSE(mask.UseRelative);
    EXPECT_TRUE(mask.Exclusive);
    // The type does reach the record, even though it adds no undo step and requests no rebuild.
    EXPECT_EQ(mask.Type, 1);
    auto* pStack = pane.findChild<QStackedWidget*>(QStringLiteral("m_pwStack"));
    // Page numbers are not type numbers: type 1 shows page 2 and type 0 shows page 1.
    EXPECT_EQ(pStack->currentIndex(), 2);
    // A type no page stands for, as a file may hold, shows the texture coordinates.
    app.Assets().GetMasks()[0].Type = 7;
    pane.UpdateGUI();
    EXPECT_EQ(pStack->currentIndex(), 2);
    // Type 7 left the stack on the page it already showed. Moving to type 0 confirms that
    // UpdateGUI really switches pages.
    app.Assets().GetMasks()[0].Type = 0;
    pane.UpdateGUI();
    EXPECT_EQ(pStack->currentIndex(), 1);
}

TEST(CAssetPanes, CopiedMasksPasteIntoAnotherTreeAndNeverShareAnImage)
{
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("First.avp"));
    auto& pane = PaneOf<CAssetMaskPane>(app.m_window);
    ASSERT_TRUE(pane.AddFiles({app.WriteImage("leafy.png")}));
    app.EndAction();
    CAssets& first = app.Assets();
    // Values unlike a new mask's, written directly, so that the copies can be recognised by them.
    first.GetMasks()[1].Fuzziness = 0.7f;
    first.GetMasks()[1].Layer = 3;
    EXPECT_FALSE(IsMenuEnabled(pane, QStringLiteral("Paste new")));
    // Copy comes before Duplicate, so the clipboard holds "leafy" and the later pastes must not
    // pick up "leafy 2".
    TriggerPaneMenu(pane, QStringLiteral("Copy"));
    // A duplicate loads an image of its own.
    TriggerPaneMenu(pane, QStringLiteral("Duplicate"));
    ASSERT_EQ(first.GetMasks().size(), 3u);
    EXPECT_EQ(first.GetMasks()[2].Name, "leafy 2");
    EXPECT_EQ(first.GetMasks()[2].Layer, 3);
    EXPECT_NE(first.GetMasks()[2].m_pSamples, nullptr);
    // Equal settings but separate sample buffers, so removing or reloading one mask cannot disturb
    // the image of the other.
    EXPECT_NE(first.GetMasks()[2].m_pSamples, first.GetMasks()[1].m_pSamples);
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo duplicate mask"));

    CTreeModel& second = app.OpenNewTree(QStringLiteral("Second.avp"));
    // The same pane object now works on the second tree's assets. Its clipboard must survive that
    // switch.
    EXPECT_EQ(pane.GetAssets(), second.GetAssets());
    app.EndAction();
    TriggerPaneMenu(pane, QStringLiteral("Paste new"));
    // Refers to the vector itself and indexes it afresh at each check, so it keeps working while
    // pastes and removals move the elements.
    const std::vector<CAssets::SMask>& vMasks = second.GetAssets()->GetMasks();
    ASSERT_EQ(vMasks.size(), 2u);
    EXPECT_EQ(vMasks[1].Name, "leafy");
    EXPECT_FLOAT_EQ(vMasks[1].Fuzziness, 0.7f);
    EXPECT_EQ(vMasks[1].m_nWidth, 8u);
    EXPECT_NE(vMasks[1].ID, vMasks[0].ID);
    EXPECT_EQ(pane.GetCurrent(), 1);
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo paste mask"));
    // Paste keeps the target's name and id.
    pane.SelectRecord(0);
    app.EndAction();
    // Noted first because Paste overwrites the record's settings and type but must leave its
    // identity alone. Type 2 below shows that the clipboard's content did arrive.
    const int nTerrainId = vMasks[0].ID;
    TriggerPaneMenu(pane, QStringLiteral("Paste"));
    EXPECT_EQ(vMasks[0].Name, "Terrain");
    EXPECT_EQ(vMasks[0].ID, nTerrainId);
    EXPECT_EQ(vMasks[0].Type, 2);
    EXPECT_NE(vMasks[0].m_pSamples, vMasks[1].m_pSamples);

    // Into an empty list: the clipboard's mask, with its name, is the first one.
    second.GetAssets()->RemoveMask(1);
    // Removal runs from the back, as removing index 0 first would shift the other mask down to 0.
    second.GetAssets()->RemoveMask(0);
    pane.UpdateGUI();
    // Paste needs a current record to overwrite, and an empty list has none. Paste new needs only
    // a filled clipboard.
    EXPECT_FALSE(IsMenuEnabled(pane, QStringLiteral("Paste")));
    TriggerPaneMenu(pane, QStringLiteral("Paste new"));
    ASSERT_EQ(vMasks.size(), 1u);
    EXPECT_EQ(vMasks[0].Name, "leafy");
    EXPECT_EQ(pane.GetCurrent(), 0);
}

TEST(CAssetPanes, AnAcceptedDialogIsOneUndoStepAndDuplicatesOutliveTheirSource)
{
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Dialog.avp"));
    auto& pane = PaneOf<CAssetMaskPane>(app.m_window);
    ASSERT_TRUE(pane.AddFiles({app.WriteImage("a.png"), app.WriteImage("b.png")}));
    app.Assets().GetMasks()[1].Fuzziness = 0.4f;
    app.EndAction();
    const int nSteps = app.UndoCount();
    const int nTerrainId = app.Assets().GetMasks()[0].ID;

    // Cancelled: nothing changes.
    RunAddRemoveDialog(pane, [](CAssetAddRemoveDialog& dialog) { ClickIn(dialog, "m_pwAdd"); }, false);
    // The mask added inside the dialog leaves no trace, neither in the records nor as an undo
    // step.
    EXPECT_EQ(MaskNames(app.Assets()), (std::vector<std::string>{"Terrain", "a", "b"}));
    EXPECT_EQ(app.UndoCount(), nSteps);

    // Duplicate "a", remove "a" itself, add a mask, move "b" first and rename it.
    RunAddRemoveDialog(pane, [](CAssetAddRemoveDialog& dialog) {
        // The rows go Terrain, a, b; then Terrain, a, a Copy, b after duplicating; Terrain, a
        // Copy, b after removing; and Mask is added at the end. Row 2 is then "b", and two moves
        // up bring it to row 0, where it is renamed.
        SelectRows(dialog, {1});
        ClickIn(dialog, "m_pwDuplicate");
        SelectRows(dialog, {1});
        ClickIn(dialog, "m_pwRemove");
        ClickIn(dialog, "m_pwAdd");
        SelectRows(dialog, {2});
        ClickIn(dialog, "m_pwMoveUp");
        ClickIn(dialog, "m_pwMoveUp");
        dialog.findChild<QListWidget*>(QStringLiteral("m_pwList"))->item(0)->setText(QStringLiteral("Terrain"));
    });
    const std::vector<CAssets::SMask>& vMasks = app.Assets().GetMasks();
    EXPECT_EQ(MaskNames(app.Assets()), (std::vector<std::string>{"Terrain", "Terrain", "a Copy", "Mask"}));
    ASSERT_EQ(vMasks.size(), 4u);
    // Two masks are now called Terrain, so the id tells them apart: the original has moved to
    // index 1 and kept its id.
    EXPECT_EQ(vMasks[1].ID, nTerrainId);
    // The copy has the fuzziness, type and image of "a", although "a" was removed in the same
    // dialog session.
    EXPECT_FLOAT_EQ(vMasks[2].Fuzziness, 0.4f);
    EXPECT_EQ(vMasks[2].Type, 2);
    EXPECT_EQ(vMasks[2].m_nWidth, 8u);
    // The first new record is current.
    EXPECT_EQ(pane.GetCurrent(), 2);
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo masks change"));
    EXPECT_EQ(app.UndoCount(), nSteps + 1);
    app.Undo();
    EXPECT_EQ(MaskNames(app.Assets()), (std::vector<std::string>{"Terrain", "a", "b"}));
    // The list shrinks from four masks to three, so an index of 3 would point past its end.
    EXPECT_LT(pane.GetCurrent(), 3);

    // Everything removed: an empty list where only adding and pasting are left.
    RunAddRemoveDialog(pane, [](CAssetAddRemoveDialog& dialog) {
        SelectRows(dialog, {0, 1, 2});
        ClickIn(dialog, "m_pwRemove");
    });
    EXPECT_TRUE(app.Assets().GetMasks().empty());
    // -1 is the index for "no record". The name box then shows a placeholder text instead of a
    // mask name.
    EXPECT_EQ(pane.GetCurrent(), -1);
    EXPECT_EQ(pane.findChild<QComboBox*>(QStringLiteral("m_pwNameCombo"))->currentText(), QStringLiteral("No masks"));
    EXPECT_FALSE(pane.findChild<QPushButton*>(QStringLiteral("m_pwDrag"))->isEnabled());
    EXPECT_TRUE(pane.findChild<QPushButton*>(QStringLiteral("m_pwAddRemove"))->isEnabled());
    EXPECT_FALSE(IsMenuEnabled(pane, QStringLiteral("Copy")));
}

TEST(CAssetPanes, AnImageThatDoesNotLoadKeepsTheSettingsAndSaysSo)
{
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Missing.avp"));
    auto& pane = PaneOf<CAssetMaskPane>(app.m_window);
    ASSERT_TRUE(pane.AddFiles({app.WriteImage("good.png")}));
    app.EndAction();
    app.Assets().GetMasks()[1].Fuzziness = 0.3f;
    auto* pFile = pane.findChild<QLineEdit*>(QStringLiteral("m_pwFilename"));
    const QString strMissing = app.m_folder.filePath("gone.png");
    // setText does not emit editingFinished, so the signal is sent separately to make the pane
    // take the new name.
    pFile->setText(strMissing);
    emit pFile->editingFinished();
    const CAssets::SMask& mask = app.Assets().GetMasks()[1];
    // The failed name is stored anyway and the old image is dropped, while the other settings
    // stay. That lets the user supply the file later.
    EXPECT_EQ(QString::fromStdString(mask.Filename), strMissing);
    EXPECT_FLOAT_EQ(mask.Fuzziness, 0.3f);
    EXPECT_EQ(mask.m_pSamples, nullptr);
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo load mask"));
    // Flushed first so that pending messages are part of the text being searched.
    app.m_window.GetConsole()->Flush();
    EXPECT_TRUE(app.m_window.GetConsole()->PlainText().contains(strMissing));
    // The style sheet marks the field while its image is not loaded. It must be empty again after
    // the successful reload.
    EXPECT_FALSE(pFile->styleSheet().isEmpty());

    // The same name again reloads without an undo step; now the file is there.
    app.WriteImage("gone.png");
    const int nSteps = app.UndoCount();
    emit pFile->editingFinished();
    EXPECT_EQ(app.UndoCount(), nSteps);
    EXPECT_NE(app.Assets().GetMasks()[1].m_pSamples, nullptr);
    EXPECT_TRUE(pFile->styleSheet().isEmpty());
}

TEST(CAssetPanes, AStaleIndexRefillsThePaneInsteadOfEditing)
{
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Stale.avp"));
    auto& pane = PaneOf<CAssetMaskPane>(app.m_window);
    ASSERT_TRUE(pane.AddFiles({app.WriteImage("a.png"), app.WriteImage("b.png")}));
    // Index 2 is the last of three masks. The pane is not refreshed after the removals, so it
    // still holds 2 when only index 0 exists.
    ASSERT_EQ(pane.GetCurrent(), 2);
    // The records went behind the pane's back, as a purge of unused assets does.
    app.Assets().RemoveMask(2);
    app.Assets().RemoveMask(1);
    app.EndAction();
    const int nSteps = app.UndoCount();
    // The edit meets an index beyond the list. The pane must notice this before it records an undo
    // step or writes, and fall back to mask 0 without applying the change there.
    pane.findChild<QComboBox*>(QStringLiteral("m_pwBehavior"))->setCurrentIndex(1);
    EXPECT_EQ(app.UndoCount(), nSteps);
    EXPECT_EQ(pane.GetCurrent(), 0);
    EXPECT_FALSE(app.Assets().GetMasks()[0].Exclusive);
}
