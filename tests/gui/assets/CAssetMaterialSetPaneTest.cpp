/*
 * Checks the pane for material sets: its member rows, its season curves, its menu and its drag
 * data. Most tests build the same library through MakeSet, act on the widgets of a row, and read
 * the set back through CurrentSet. A set is a material record with IsGroup on and a list of
 * members, each an ID and a weight, so a row edits the set's list while its curve belongs to the
 * member's material. Rows can be replaced when the set changes, so the tests fetch them from the
 * pane again after an undo or a deletion.
 */
#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "gui/assets/CAssetMaterialPane.h"
#include "gui/assets/CAssetMaterialSetPane.h"
#include "gui/assets/CMaterialGroupChildWidget.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CNoWheelComboBox.h"
#include "gui/kit/CSplineButton.h"
#include "gui/kit/CWidgetKitHost.h"
#include "gui/properties/CSplineEditorDialog.h"
#include "tests/support/AssetPaneWindow.h"
#include "tests/support/WindowMenuAction.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace
{

// Finds the pane by type among the window's children. The window owns it, so the reference is good
// for as long as the window exists.
CAssetMaterialSetPane& SetPane(MainWindow& window)
{
    auto* pPane = window.findChild<CAssetMaterialSetPane*>();
    EXPECT_NE(pPane, nullptr);
    return *pPane;
}

// Encodes a plain green square as PNG in memory, in the byte form that a material's Preview takes.
// The buffer writes into bytes and has to be open before the image is saved to it.
std::vector<std::uint8_t> PngBytes(int nWidth)
{
    QImage image(nWidth, nWidth, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {bytes.begin(), bytes.end()};
}

// Two plain materials (the first with a thumbnail and a "Min" season curve) and a set of both
// plus one member whose material is gone; the panes attached afterwards.
CAssets::SMaterial& MakeSet(SAssetPaneWindow& app)
{
    CAssets& assets = app.Assets();
    // AddMaterial returns an index, and this reference holds only until the next AddMaterial,
    // which may move the vector's elements. That is why the ID is saved in nBark first.
    CAssets::SMaterial& bark = assets.GetMaterials()[assets.AddMaterial("Bark", -1)];
    bark.Preview = PngBytes(100);
    bark.SeasonCurve.SetPreset(2);
    const int nBark = bark.ID;
    const int nLeaf = assets.GetMaterials()[assets.AddMaterial("Leaf", -1)].ID;
    CAssets::SMaterial& set = assets.GetMaterials()[assets.AddMaterial("Mix", -1)];
    set.IsGroup = true;
    // Each pair is a material ID and a weight. The third ID matches neither material, which gives
    // the member without a material.
    set.Members = {{nBark, 2.0f}, {nLeaf, 0.5f}, {987654, 1.0f}};
    // The index maps are rebuilt after the records are in place, before the panes are attached and
    // before the set is looked up by its ID.
    assets.RebuildIndexMaps();
    app.m_window.AttachAssetPanes();
    return assets.GetMaterials()[std::size_t(assets.FindMaterialIndex(set.ID))];
}

// CurrentIndex is an index into the whole library, unlike GetCurrent, which counts the sets alone.
// The record is looked up at each call, so edits and undo are seen.
const CAssets::SMaterial& CurrentSet(SAssetPaneWindow& app)
{
    return app.Assets().GetMaterials()[std::size_t(SetPane(app.m_window).CurrentIndex())];
}

} // namespace

// Looks at the pane with no tree, with a tree that has no sets, and with the set from MakeSet.
TEST(CAssetMaterialSetPane, TheDockShowsEachMembersMaterialWeightThumbnailAndSeason)
{
    SAssetPaneWindow app;
    app.m_window.show();
    auto* pDock = app.m_window.findChild<QDockWidget*>(QStringLiteral("MaterialSetDockWidget"));
    ASSERT_NE(pDock, nullptr);
    EXPECT_EQ(pDock->windowTitle(), QStringLiteral("Material Sets"));
    ASSERT_NE(WindowMenuAction(app.m_window, QStringLiteral("Material Sets")), nullptr);
    CAssetMaterialSetPane& pane = SetPane(app.m_window);
    EXPECT_EQ(pane.objectName(), QStringLiteral("MaterialSet"));
    EXPECT_EQ(pane.GetTypeKey(), QStringLiteral("MaterialSetPane"));
    EXPECT_FALSE(pane.isEnabled());
    app.OpenNewTree(QStringLiteral("Sets.avp"));
    EXPECT_EQ(pane.findChild<QComboBox*>(QStringLiteral("m_pwNameCombo"))->currentText(), QStringLiteral("No material sets"));
    EXPECT_FALSE(pane.findChild<QPushButton*>(QStringLiteral("m_pwAddSpecial"))->isEnabled());

    MakeSet(app);
    EXPECT_EQ(pane.findChild<QComboBox*>(QStringLiteral("m_pwNameCombo"))->currentText(), QStringLiteral("Mix"));
    const std::vector<CMaterialGroupChildWidget*>& vRows = pane.GetChildren();
    ASSERT_EQ(vRows.size(), 3u);
    EXPECT_EQ(vRows[0]->m_pMaterial->currentText(), QStringLiteral("Bark"));
    EXPECT_EQ(vRows[0]->m_pWeight->value(), 2.0);
    // Only Bark was given a Preview, so its row has an icon and Leaf's has none.
    EXPECT_FALSE(vRows[0]->m_pPreview->icon().isNull());
    EXPECT_TRUE(vRows[1]->m_pPreview->icon().isNull());
    EXPECT_EQ(vRows[1]->m_pWeight->value(), 0.5);
    EXPECT_TRUE(*vRows[0]->m_pSeasonCurve->GetProfileCurve() == app.Assets().GetMaterials()[0].SeasonCurve);
    // A member whose material is gone.
    EXPECT_EQ(vRows[2]->m_pMaterial->currentText(), QStringLiteral("<INVALID>"));
    EXPECT_FALSE(vRows[2]->m_pSeason->isEnabled());
    EXPECT_TRUE(vRows[0]->m_pSeason->isEnabled());
    // Only the sets' own pane shows a set.
    EXPECT_EQ(app.m_window.findChild<CAssetMaterialPane*>()->findChild<QComboBox*>(QStringLiteral("m_pwNameCombo"))->count(), 2);
}

// Types, drags, chooses and deletes in the member rows, checking the set and the undo label along
// the way.
TEST(CAssetMaterialSetPane, EachMemberEditIsOneUndoStep)
{
    SAssetPaneWindow app;
    CTreeModel& model = app.OpenNewTree(QStringLiteral("Edits.avp"));
    MakeSet(app);
    CAssetMaterialSetPane& pane = SetPane(app.m_window);
    app.EndAction();

    // A typed weight.
    model.ContinueCompute(nullptr);
    CDoubleSpinBox* pWeight = pane.GetChildren()[1]->m_pWeight;
    // The new number stays in the box at first: the member still has 0.5 until editingFinished
    // commits 3.0.
    pWeight->setValue(3.0);
    EXPECT_EQ(CurrentSet(app).Members[1].Weight, 0.5f);
    emit pWeight->editingFinished();
    EXPECT_EQ(CurrentSet(app).Members[1].Weight, 3.0f);
    EXPECT_TRUE(model.IsRebuildAllRequested());
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo child material change"));
    app.Undo();
    EXPECT_EQ(CurrentSet(app).Members[1].Weight, 0.5f);

    // A drag: one step for the whole drag.
    const int nSteps = app.UndoCount();
    // Taken from the pane again, since the undo may have replaced the row and with it the old box.
    pWeight = pane.GetChildren()[1]->m_pWeight;
    // Between StartSpin and EndSpin the values count as one drag, so no editingFinished is needed.
    // Ending the action between 4.0 and 5.0 must not split the step.
    emit pWeight->StartSpin();
    pWeight->setValue(4.0);
    app.EndAction();
    pWeight->setValue(5.0);
    emit pWeight->EndSpin();
    app.EndAction();
    EXPECT_EQ(CurrentSet(app).Members[1].Weight, 5.0f);
    EXPECT_EQ(app.UndoCount(), nSteps + 1);

    // The repaired member takes the chosen material.
    pane.GetChildren()[2]->m_pMaterial->setCurrentIndex(1);
    EXPECT_EQ(CurrentSet(app).Members[2].ID, app.Assets().GetMaterials()[1].ID);
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo child material change"));

    // Delete the first member: the rows below move up, each showing its own member.
    pane.GetChildren()[0]->m_pDelete->click();
    ASSERT_EQ(CurrentSet(app).Members.size(), 2u);
    ASSERT_EQ(pane.GetChildren().size(), 2u);
    EXPECT_EQ(pane.GetChildren()[0]->m_pWeight->value(), 5.0);
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo child material change"));
    app.Undo();
    EXPECT_EQ(CurrentSet(app).Members.size(), 3u);
    EXPECT_EQ(pane.GetChildren().size(), 3u);
}

// Switches the set to its own season curve, which turns its button on and the members' buttons
// off, and then undoes it.
TEST(CAssetMaterialSetPane, OverrideSeasonSwapsWhichSeasonButtonsWorkAsOneStep)
{
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Override.avp"));
    MakeSet(app);
    CAssetMaterialSetPane& pane = SetPane(app.m_window);
    auto* pOverride = pane.findChild<QCheckBox*>(QStringLiteral("m_pOverrideSeason"));
    // This search is meant to find nothing: the set's button sits deeper than the pane's direct
    // children. It is then reached through the parent of the override box, which avoids a button
    // of the same name in a member row.
    auto* pSetSeason = pane.findChild<CSplineButton*>(QStringLiteral("CurveButton"), Qt::FindDirectChildrenOnly);
    EXPECT_EQ(pSetSeason, nullptr);
    pSetSeason = pOverride->parentWidget()->findChild<CSplineButton*>(QStringLiteral("CurveButton"));
    ASSERT_NE(pSetSeason, nullptr);
    EXPECT_FALSE(pSetSeason->isEnabled());
    pOverride->setChecked(true);
    EXPECT_TRUE(CurrentSet(app).OverrideSeason);
    EXPECT_TRUE(pSetSeason->isEnabled());
    EXPECT_FALSE(pane.GetChildren()[0]->m_pSeason->isEnabled());
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo override season change"));
    app.Undo();
    EXPECT_FALSE(CurrentSet(app).OverrideSeason);
}

// Places the button at the right edge of the screen and checks that the editor it opens is not cut
// off there.
TEST(CAssetMaterialSetPane, TheSetsSeasonCurveOpensWholeOnTheScreenAtTheScreensEdge)
{
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Edge.avp"));
    MakeSet(app);
    app.m_window.show();
    CAssetMaterialSetPane& pane = SetPane(app.m_window);
    auto* pOverride = pane.findChild<QCheckBox*>(QStringLiteral("m_pOverrideSeason"));
    // The set's season button is disabled until the override is on, and click does nothing on a
    // disabled button.
    pOverride->setChecked(true);
    auto* pSetSeason = pOverride->parentWidget()->findChild<CSplineButton*>(QStringLiteral("CurveButton"));
    ASSERT_NE(pSetSeason, nullptr);
    // The editor opens at the button's top right: put that at the screen's right edge.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint corner = pSetSeason->mapToGlobal(pSetSeason->rect().topRight());
    // Moves the window by the distance from the corner to its goal. With the screen's right edge
    // at 1919 and the corner at x = 700, it goes 1219 to the right; vertically the corner goes to
    // the middle.
    app.m_window.move(app.m_window.pos() + QPoint(room.right() - corner.x(), room.center().y() - corner.y()));
    // A window move may take effect only after some events have run, so the test waits until the
    // corner has arrived before it clicks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pSetSeason->mapToGlobal(pSetSeason->rect().topRight()).x() == room.right(); }));
    pSetSeason->click();
    CSplineEditorDialog* pEditor = app.m_window.GetSplineEditor();
    ASSERT_TRUE(pEditor->isVisible());
    EXPECT_EQ(pEditor->windowTitle(), QStringLiteral("Curve - Material Set.SeasonCurve.Profile"));
    // Its first size is narrower than its controls need; it still lies whole on the screen once shown.
    const QRect shown = pEditor->frameGeometry();
    EXPECT_GE(shown.width(), pEditor->minimumSizeHint().width());
    EXPECT_TRUE(room.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
}

// Adds a member and then edits another member's curve, watching what reaches the materials.
TEST(CAssetMaterialSetPane, AddAppendsTheFirstMaterialWithoutTouchingItsSeasonCurve)
{
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Add.avp"));
    MakeSet(app);
    CAssetMaterialSetPane& pane = SetPane(app.m_window);
    // A copy, since the check below has to compare with the curve as it was before the row was
    // added.
    const ZelBezierSpline barkCurve = app.Assets().GetMaterials()[0].SeasonCurve;
    pane.findChild<QPushButton*>(QStringLiteral("m_pAddChild"))->click();
    ASSERT_EQ(CurrentSet(app).Members.size(), 4u);
    EXPECT_EQ(CurrentSet(app).Members[3].ID, app.Assets().GetMaterials()[0].ID);
    EXPECT_EQ(CurrentSet(app).Members[3].Weight, 1.0f);
    ASSERT_EQ(pane.GetChildren().size(), 4u);
    EXPECT_FALSE(pane.GetChildren()[3]->m_pPreview->icon().isNull());
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo child material change"));
    // The container's update step runs at the next read of its properties.
    pane.Refresh();
    EXPECT_TRUE(app.Assets().GetMaterials()[0].SeasonCurve == barkCurve);

    // A member's edited curve is its material's.
    CSplineProperty* pCurve = pane.GetChildren()[1]->m_pSeasonCurve;
    ZelBezierSpline edited;
    edited.SetPreset(11);
    pCurve->SetProfileCurve(edited);
    pane.Refresh();
    EXPECT_TRUE(app.Assets().GetMaterials()[1].SeasonCurve == edited);
}

// Makes two more sets from the first, one by duplicating and one through copy and paste.
TEST(CAssetMaterialSetPane, DuplicateAndPasteNewMakeSetsOfTheirOwn)
{
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Dup.avp"));
    // Only the ID is kept, because the sets added below may move the records and leave a reference
    // dangling.
    const int nId = MakeSet(app).ID;
    CAssetMaterialSetPane& pane = SetPane(app.m_window);
    TriggerPaneMenu(pane, QStringLiteral("Duplicate"));
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo duplicate material set"));
    TriggerPaneMenu(pane, QStringLiteral("Copy"));
    TriggerPaneMenu(pane, QStringLiteral("Paste new"));
    std::vector<std::string> vSets;
    for (const CAssets::SMaterial& material : app.Assets().GetMaterials())
        if (material.IsGroup)
        {
            vSets.push_back(material.Name);
            // All three members are copied, including the one without a material.
            EXPECT_EQ(material.Members.size(), 3u);
        }
    EXPECT_EQ(vSets, (std::vector<std::string>{"Mix", "Mix 2", "Mix 3"}));
    EXPECT_NE(CurrentSet(app).ID, nId);
}

// Adds a second set and asks for it by ID from outside the pane.
TEST(CAssetMaterialSetPane, ShowAssetSelectsASetInItsOwnPane)
{
    SAssetPaneWindow app;
    app.m_window.show();
    app.OpenNewTree(QStringLiteral("ShowSet.avp"));
    MakeSet(app);
    CAssets& assets = app.Assets();
    CAssets::SMaterial& second = assets.GetMaterials()[assets.AddMaterial("Other", -1)];
    second.IsGroup = true;
    // The ID stays good whatever happens to the vector, and it is what ShowAssetInPane is given.
    const int nSecond = second.ID;
    assets.RebuildIndexMaps();
    app.m_window.AttachAssetPanes();
    CAssetMaterialSetPane& pane = SetPane(app.m_window);
    EXPECT_EQ(pane.GetCurrent(), 0);
    CWidgetKitHost::Get()->ShowAssetInPane(1, nSecond);
    // Other is the second set, so its position is 1 although the two plain materials come before
    // both sets in the library.
    EXPECT_EQ(pane.GetCurrent(), 1);
    EXPECT_EQ(pane.findChild<QComboBox*>(QStringLiteral("m_pwNameCombo"))->currentText(), QStringLiteral("Other"));
    EXPECT_TRUE(qobject_cast<QDockWidget*>(pane.parentWidget())->isVisible());
}

// Tells apart the two ways of counting a set: its place in the pane and its index in the library.
TEST(CAssetMaterialSetPane, ADragCarriesTheSetsLibraryIndexAndId)
{
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Drag.avp"));
    const int nId = MakeSet(app).ID;
    CAssetMaterialSetPane& pane = SetPane(app.m_window);
    const int nIndex = app.Assets().FindMaterialIndex(nId);
    // Bark and Leaf come first, so the library index is above 0 while the set's place in the pane
    // is 0. Were they equal, the payload check could not show which one was used.
    ASSERT_GT(nIndex, 0);
    EXPECT_EQ(pane.GetCurrent(), 0);
    // The test takes ownership of the drag data, as no drag is started that would take it over.
    std::unique_ptr<QMimeData> pData(pane.MakeDragData());
    EXPECT_EQ(pData->data(QStringLiteral("AV_Material")), CAssetPane::DragPayload(1, nIndex, nId));
}
