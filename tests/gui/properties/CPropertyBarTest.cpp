/*
 * Drives the property bar inside the real main window, from selecting an object to the undo step
 * or the saved text that an edit leaves behind. The fixtures open a new tree or an installed
 * sample; helpers flatten the toolbox into its rows, click a filter tab or scroll to a row so that
 * its widget exists. A test typically selects objects, tells the window, rebuilds the bar and then
 * looks its rows up again. Computing is run by hand in a bounded loop, since no frames drive it
 * here. Stored settings are cleared before each window is made, because the window reads them
 * while it is being constructed.
 */
#include "gui/properties/CPropertyBar.h"

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "assets/CAssets.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "gui/generation/CGenerationEditor.h"
#include "gui/kit/CAviButton.h"
#include "gui/kit/CAviCheckbox.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/kit/CScrollableToolboxItem.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/stitch/CStitchNode.h"
#include "scene/forces/CForceObject.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/DefaultGeneratorMenu.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/NewTreeFile.h"
#include "tests/support/PropertyBarTree.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/support/TestPicturePath.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

// The rows of the sheet in display order.
std::vector<CScrollableToolboxItem*> Rows(CScrollableToolbox* pToolbox)
{
    std::vector<CScrollableToolboxItem*> apRows;
    // A std::function and not auto, because the lambda calls itself and needs a name it can
    // capture.
    std::function<void(CScrollableToolboxItem*)> walk = [&](CScrollableToolboxItem* pItem) {
        // Headings carry no property and are left out, but their children are still visited. An
        // item comes before its children, which gives the order on the sheet.
        if (pItem->GetProperty() != nullptr)
            apRows.push_back(pItem);
        for (CScrollableToolboxItem* pChild : pItem->GetChildren())
            walk(pChild);
    };
    for (CScrollableToolboxItem* pItem : pToolbox->GetItems())
        walk(pItem);
    return apRows;
}

// Needs the full editor name, such as "Shape:Height:Offset", and gives the first match. Null means
// the sheet does not show that row at present, be it filtered out or absent from the object;
// several tests rely on that to prove a row is hidden.
CScrollableToolboxItem* FindRow(CScrollableToolbox* pToolbox, const QString& strEditorName)
{
    for (CScrollableToolboxItem* pRow : Rows(pToolbox))
    {
        if (pRow->GetProperty()->GetEditorName() == strEditorName)
            return pRow;
    }
    return nullptr;
}

// The first boolean row the sheet shows for the selection, by editor name.
QString FirstCheckboxName(CScrollableToolbox* pToolbox)
{
    for (CScrollableToolboxItem* pRow : Rows(pToolbox))
    {
        if (qobject_cast<CAviCheckbox*>(pRow) != nullptr)
            return pRow->GetProperty()->GetEditorName();
    }
    // An empty name stands for a sheet without check boxes; the caller asserts against it.
    return QString();
}

// The real main window shown with a new, empty tree open.
class CPropertyBarWindowTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can use the active tree
    // window without checking it.
    void SetUp() override
    {
        window.resize(1400, 900);
        window.show();
        ASSERT_TRUE(window.OpenTree(WriteNewTree(folder, QStringLiteral("Empty.avp"))));
    }

    // The window reads the settings as it is made: they are cleared before.
    bool m_bSettingsCleared = (ClearTestSettings(), true);
    // Members are constructed in the order they are declared, so the window has to stay below the
    // flag whose initialiser clears the settings.
    MainWindow window;
    QTemporaryDir folder;
};

// The real main window with the Bare_tree sample open, to add generators below its limbs.
class CPropertyBarSampleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(1400, 900);
        window.show();
        ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Bare_tree.avp")));
    }

    // Right-click Limbs > Add geometry to selected > Default generator > the type; the new
    // generator is selected and the property bar shows it.
    void AddBelowLimbs(const QString& strType)
    {
        CTreeModel& model = window.GetActiveTreeWindow()->GetDocument().GetModel();
        // Counted first, so that the check below proves exactly one generator was added and not
        // several.
        const std::size_t nBefore = model.GetGenerators().size();
        // An ASSERT in a helper leaves only the helper. A caller that goes on to use the new
        // generator in a loop has to ask HasFatalFailure itself.
        ASSERT_NE(AddDefaultGeneratorFromMenu(window, model, "Limbs", strType), nullptr) << strType.toStdString();
        ASSERT_EQ(model.GetGenerators().size(), nBefore + 1);
        // Rebuilds at once instead of waiting for a pending rebuild, so the caller can use the bar
        // straight away.
        window.RebuildPropertyBar();
        ASSERT_EQ(window.GetPropertyBar()->GetObjects().size(), 1u);
    }

    // The editor names of the rows the group's own button leaves in the sheet.
    QStringList ClickGroup(const QString& strLabel)
    {
        CPropertyBar* pBar = window.GetPropertyBar();
        QToolButton* pButton = pBar->FindFilterButton(strLabel);
        // EXPECT is used with a return of its own because ASSERT works only in functions that
        // return void. A missing tab thus gives a failure and an empty list.
        EXPECT_NE(pButton, nullptr) << strLabel.toStdString();
        if (pButton == nullptr)
            return {};
        pButton->click();
        EXPECT_EQ(pBar->GetFilterName(), strLabel);
        // Collected after the click, so the names are those of the rows the filter left.
        QStringList astrNames;
        for (CScrollableToolboxItem* pRow : Rows(pBar->GetToolbox()))
            astrNames.append(pRow->GetProperty()->GetEditorName());
        return astrNames;
    }

    // The comma operator runs the clearing call and then yields true. The member exists for that
    // call and must stay above the window.
    bool m_bSettingsCleared = (ClearTestSettings(), true);
    MainWindow window;
};

// The real main window with the Stump_shoots sample open: its Wrap and Band stitches.
class CPropertyBarStitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(1400, 900);
        window.show();
        ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Stump_shoots.avp")));
        // The stitches have nodes to look at only after the model has computed, so that is
        // finished before the test body starts.
        ComputeToTheEnd();
    }
    // The model's sliced compute run to its end, as the window's frames would.
    void ComputeToTheEnd()
    {
        CTreeModel& model = Model();
        // ContinueCompute does a slice of the work, so it is called until the model needs nothing
        // more. The limit of 200 calls keeps a model that never settles from hanging the test run;
        // the loop then ends with the work still open.
        for (int i = 0; i < 200 && (model.NeedsCompute() || model.IsComputePending() || model.IsComputing()); ++i)
            model.ContinueCompute(nullptr);
    }
    // Fetched through the window on each call, so it follows whichever tree is active.
    CTreeModel& Model() { return window.GetActiveTreeWindow()->GetDocument().GetModel(); }
    CGenerator* Generator(const char* szName)
    {
        for (CGenerator* pGenerator : Model().GetGenerators())
            if (pGenerator->GetName() == QLatin1String(szName))
                return pGenerator;
        // The sample may lack a generator of that name; the tests assert on null before using the
        // result.
        return nullptr;
    }
    // Only the object selected, and the bar rebuilt for it.
    void Show(ZelDisplayObject* pObject)
    {
        // Everything is deselected first, so that the bar shows this object alone and not what it
        // has in common with an earlier selection.
        Model().SetAllSelected(false, true);
        pObject->SetSelected(true);
        // The window is told after the flags are set, and the rebuild comes last because it reads
        // the new selection.
        window.SelectionChanged(true);
        window.RebuildPropertyBar();
    }

    bool m_bSettingsCleared = (ClearTestSettings(), true);
    MainWindow window;
};

// Each row's key group against the heading the sheet last showed above it, for every row whose
// group differs: a sub-heading ends where its key group ends.
QStringList RowsUnderAnotherHeading(CScrollableToolbox* pToolbox)
{
    QStringList astrWrong;
    // Shared by the whole walk and not put back when a group ends, just as a reader of the sheet
    // goes by the last heading seen. A row that follows a sub-heading's rows is therefore judged
    // against that sub-heading.
    QString strHeading;
    std::function<void(CScrollableToolboxItem*, const QString&)> walk = [&](CScrollableToolboxItem* pItem,
                                                                           const QString& strPath) {
        if (pItem->GetProperty() != nullptr)
        {
            const QString strKey = pItem->GetProperty()->GetEditorName();
            const qsizetype nColon = strKey.lastIndexOf(u':');
            // The group is what stands before the last colon: "Shape:Height:Offset" belongs to
            // "Shape:Height" and "Shape:Gravity" to "Shape". A key without a colon belongs to
            // "General".
            const QString strGroup = nColon < 0 ? QStringLiteral("General") : strKey.left(nColon);
            if (strGroup != strHeading)
                astrWrong.append(strKey + QStringLiteral(" under ") + strHeading);
            // An item with a property ends the walk here, so rows nested below it are not judged
            // on their own.
            return;
        }
        // An unnamed item continues its parent's path. After "Shape:Height" an unnamed child of
        // "Shape" sets the heading back to "Shape", so "Shape:Gravity" below it is in order;
        // without that child it would be reported as "Shape:Gravity under Shape:Height".
        const QString strGroup =
            pItem->GetName().isEmpty() ? strPath
                                       : (strPath.isEmpty() ? pItem->GetName() : strPath + u':' + pItem->GetName());
        strHeading = strGroup;
        for (CScrollableToolboxItem* pChild : pItem->GetChildren())
            walk(pChild, strGroup);
    };
    for (CScrollableToolboxItem* pItem : pToolbox->GetItems())
        walk(pItem, QString());
    // An empty list means that each row stands under its own group; otherwise an entry names the
    // row and the heading it was found under.
    return astrWrong;
}

// Whether some name starts with the text.
bool AnyStartsWith(const QStringList& astrNames, const char* szStart)
{
    // Case counts, and an empty list gives false, so a check for a hidden prefix also passes on a
    // sheet without rows.
    for (const QString& strName : astrNames)
        if (strName.startsWith(QLatin1String(szStart)))
            return true;
    return false;
}

} // namespace

// A node type's groups are regular expressions: anchors and look-aheads keep each of the knot's
// materials with its own part.
TEST_F(CPropertyBarSampleTest, AKnotsGroupsShowItsOwnSettings)
{
    AddBelowLimbs(QStringLiteral("Knot"));
    struct SCase
    {
        const char* m_szGroup;
        std::vector<const char*> m_aszShown;  // a row starts with each
        std::vector<const char*> m_aszHidden; // no row starts with any
    };
    // The parts' names also occur in their material keys, which a plain text filter would mix up.
    // The Inner tab has to show "Material:Inner" and "Inner:Size" but neither "Material:Core" nor
    // anything of the core itself.
    const SCase aCases[] = {
        {"Geometry", {"Outer:", "Inner:", "Core:", "Segments:"}, {"Material:", "Dynamic LOD:"}},
        {"Inner", {"Material:Inner", "Inner:Size"}, {"Material:Core", "Core:", "Outer:"}},
        {"Core", {"Material:Core", "Core:Size"}, {"Material:Inner", "Inner:", "Outer:"}},
        {"Outer", {"Outer:"}, {"Inner:", "Core:"}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szGroup);
        // The tabs are clicked one after another on the same sheet, so each case also shows that a
        // click replaces the filter before it.
        const QStringList astrNames = ClickGroup(QString::fromLatin1(c.m_szGroup));
        for (const char* szShown : c.m_aszShown)
            EXPECT_TRUE(AnyStartsWith(astrNames, szShown)) << szShown << " in " << astrNames.join(", ").toStdString();
        for (const char* szHidden : c.m_aszHidden)
            EXPECT_FALSE(AnyStartsWith(astrNames, szHidden)) << szHidden << " in " << astrNames.join(", ").toStdString();
    }
}

// A group whose filter names a list's rows ("Mesh:Material:") shows the list with its rows.
// A fronds generator lists Gravity, Fold, Curl and Roll after the Height rows of its Shape group:
// they are shown below an unnamed continuation of Shape, not under the "Height" sub-heading. Every
// node type's every tab keeps its rows under their own key group's heading.
TEST_F(CPropertyBarSampleTest, RowsAfterASubHeadingAreNotShownUnderIt)
{
    QStringList astrTypes;
    {
        // Only Limbs is left selected, since the menu's actions depend on what is selected.
        for (CGenerator* pGenerator : window.GetActiveTreeWindow()->GetDocument().GetModel().GetGenerators())
            pGenerator->SetSelected(pGenerator->GetName() == QLatin1String("Limbs"));
        // The menu lives only in this block; its entries' texts are copied out because the actions
        // do not outlast it.
        QMenu menu;
        for (QAction* pAction : DefaultGeneratorActions(window, menu))
            astrTypes.append(pAction->text());
    }
    // Makes sure the type the bug was seen with is in the list, so the loop below cannot pass by
    // leaving it out.
    ASSERT_TRUE(astrTypes.contains(QStringLiteral("Frond"))) << astrTypes.join(", ").toStdString();
    CPropertyBar* pBar = window.GetPropertyBar();
    for (const QString& strType : astrTypes)
    {
        SCOPED_TRACE(strType.toStdString());
        AddBelowLimbs(strType);
        // The asserts inside AddBelowLimbs return only from that helper. Without this check the
        // loop would go on with whatever generator the bar showed before.
        if (HasFatalFailure())
            return;
        for (const QString& strLabel : pBar->GetFilterLabels())
        {
            SCOPED_TRACE(strLabel.toStdString());
            // The returned names are not needed here: the click is made for its effect on the
            // sheet, which is then checked by its headings.
            ClickGroup(strLabel);
            const QStringList astrWrong = RowsUnderAnotherHeading(pBar->GetToolbox());
            EXPECT_TRUE(astrWrong.isEmpty()) << astrWrong.join(", ").toStdString();
        }
    }
    // The Fronds' Geometry tab, as the tester saw it; a path still finds a row past the unnamed group.
    AddBelowLimbs(QStringLiteral("Frond"));
    ClickGroup(QStringLiteral("Geometry"));
    // Both rows have to be on the sheet, one under the sub-heading and one after it, or the path
    // check that follows would prove nothing.
    ASSERT_NE(FindRow(pBar->GetToolbox(), QStringLiteral("Shape:Height:Offset")), nullptr);
    ASSERT_NE(FindRow(pBar->GetToolbox(), QStringLiteral("Shape:Gravity")), nullptr);
    // The path "Shape:Gravity" leads through the unnamed continuation, which has no part in the
    // path, so the search has to look inside it without using up a step.
    EXPECT_EQ(pBar->GetToolbox()->ShowPath(QStringLiteral("Shape:Gravity")),
              FindRow(pBar->GetToolbox(), QStringLiteral("Shape:Gravity")));
}

// Checks that the tab shows the material lists together with the rows inside them, and that
// settings of other groups stay out.
TEST_F(CPropertyBarSampleTest, ABranchMeshsMaterialGroupShowsItsMaterialLists)
{
    AddBelowLimbs(QStringLiteral("Mesh"));
    const QStringList astrNames = ClickGroup(QStringLiteral("Material"));
    const std::string strNames = astrNames.join(", ").toStdString();
    EXPECT_TRUE(astrNames.contains(QStringLiteral("Mesh:Material"))) << strNames;
    EXPECT_TRUE(astrNames.contains(QStringLiteral("Mesh:Render Material"))) << strNames;
    // The 0 is the index of the list's first row, so this prefix is found only when the rows come
    // along with the list's own entry.
    EXPECT_TRUE(AnyStartsWith(astrNames, "Mesh:Material:0:")) << "the list's rows with it: " << strNames;
    EXPECT_TRUE(AnyStartsWith(astrNames, "Bake Stitch Tools:")) << strNames;
    EXPECT_FALSE(AnyStartsWith(astrNames, "Weld:")) << strNames;
    EXPECT_FALSE(AnyStartsWith(astrNames, "Dynamic LOD:")) << strNames;
}

// Goes through the bar's main uses in one window: filling, filtering, editing two generators,
// favourites, and copy and paste. The steps share state, such as the check box flipped in the
// middle that the paste at the end relies on.
TEST_F(CPropertyBarWindowTest, SelectedGeneratorsFillTheBarAndRowsEditEveryOneWithAnUndoStep)
{
    CTreeDocument& document = window.GetActiveTreeWindow()->GetDocument();
    CTreeModel& model = document.GetModel();
    CGenerator* pFirst = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch")).Named("Trunk"));
    CGenerator* pSecond = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch")).Named("Limbs"));
    ASSERT_TRUE(pFirst != nullptr && pSecond != nullptr);
    CPropertyBar* pBar = window.GetPropertyBar();
    CScrollableToolbox* pToolbox = pBar->GetToolbox();
    ASSERT_TRUE(window.GetPropertyDock()->isVisible());

    // One generator: its groups with their filter tabs; the sheet is drawn with its widgets.
    pFirst->SetSelected(true);
    window.SelectionChanged(true);
    EXPECT_GE(pToolbox->GetItems().size(), 3);
    // Kept as the measure for an unfiltered sheet; the filtered one is later expected to be
    // shorter.
    const std::size_t nAllRows = Rows(pToolbox).size();
    EXPECT_GT(nAllRows, 30u);
    EXPECT_TRUE(pBar->GetFilterLabels().contains(QStringLiteral("Spine")));
    EXPECT_EQ(pBar->GetFilterLabels().front(), QStringLiteral("All"));
    EXPECT_EQ(pBar->GetFilterLabels().back(), QStringLiteral("Favorites"));
    // Telling the window of the selection has already rebuilt the bar, so the rows just counted
    // are current.
    EXPECT_FALSE(window.IsPropertyBarRebuildPending());
    pToolbox->grab();
    // For the developer to look at, beside the test program.
    window.GetPropertyDock()->grab().save(TestPicturePath(QStringLiteral("property_bar.png")));

    // Node types bring a group forward: the bar scrolls to it once laid out.
    window.ShowPropertyGroup(QStringLiteral("Spine:"));
    // ShowPropertyGroup only notes the group; the highlight is checked after the rebuild, when
    // there are rows to scroll to.
    window.RebuildPropertyBar();
    ASSERT_NE(pToolbox->GetHighlightedItem(), nullptr);
    EXPECT_EQ(pToolbox->GetHighlightedItem()->GetName(), QStringLiteral("Spine"));

    // Filter tabs and the search field narrow the sheet.
    pBar->FindFilterButton(QStringLiteral("Spine"))->click();
    for (CScrollableToolboxItem* pRow : Rows(pToolbox))
        EXPECT_TRUE(pRow->GetProperty()->GetEditorName().contains(QStringLiteral("Spine:")))
            << pRow->GetProperty()->GetEditorName().toStdString();
    // The loop above would also pass if the tab filtered nothing away and all rows were spine
    // rows, so the number has to drop as well.
    EXPECT_LT(Rows(pToolbox).size(), nAllRows);
    // Goes back to the All tab first, so that the search text alone decides what is shown.
    pBar->SelectFilter(QStringLiteral("All"));
    // The ampersand joins two conditions and the exclamation mark turns one round: rows with
    // "Spine:" in the name but without "Noise".
    pBar->SetFilterText(QStringLiteral("Spine: & !Noise"));
    // An empty sheet would pass the loop without a single check, so it is ruled out first.
    ASSERT_FALSE(Rows(pToolbox).empty());
    for (CScrollableToolboxItem* pRow : Rows(pToolbox))
    {
        const QString strName = pRow->GetProperty()->GetEditorName();
        EXPECT_TRUE(strName.contains(QStringLiteral("Spine:")) && !strName.contains(QStringLiteral("Noise"),
                                                                                       Qt::CaseInsensitive))
            << strName.toStdString();
    }
    pBar->SetFilterText(QString());

    // Two generators: a check box edits both, one undo snapshot each, in one step.
    pSecond->SetSelected(true);
    window.SelectionChanged(true);
    // With two generators selected the name comes from the sheet both share, so both lookups by
    // that name should find a property.
    const QString strCheck = FirstCheckboxName(pToolbox);
    ASSERT_FALSE(strCheck.isEmpty());
    ZelProperty* pFirstCheck = pFirst->FindPropertyByEditorName(strCheck);
    ZelProperty* pSecondCheck = pSecond->FindPropertyByEditorName(strCheck);
    ASSERT_TRUE(pFirstCheck != nullptr && pSecondCheck != nullptr);
    const bool bWas = pFirstCheck->GetBool();
    // Gives both generators the same value. The click then takes both to the opposite, and a
    // generator that was skipped keeps the old one and is noticed.
    pSecondCheck->SetBool(bWas);
    window.RebuildPropertyBar();
    // No rebuild may be open at this point, so the pending one seen after the click is known to
    // come from the click.
    ASSERT_FALSE(window.IsPropertyBarRebuildPending());
    CScrollableToolboxItem* pRow = FindRow(pToolbox, strCheck);
    ASSERT_NE(pRow, nullptr);
    // Without pinned headers the row scrolled to sits at the top.
    pBar->SetToolboxOption(false);
    pToolbox->grab();
    pToolbox->ScrollToItem(pRow, true);
    // Drawn once so that the rows are laid out, scrolled, and drawn again so that the row now in
    // view has its widget.
    pToolbox->grab();
    auto* pBox = qobject_cast<QCheckBox*>(pRow->GetPrimaryWidget());
    ASSERT_NE(pBox, nullptr);
    // Only the growth counts, since adding and preparing the generators may have left steps of
    // their own.
    const std::size_t nStepsBefore = document.GetUndoSteps().size();
    pBox->click();
    EXPECT_EQ(pFirstCheck->GetBool(), !bWas);
    EXPECT_EQ(pSecondCheck->GetBool(), !bWas);
    EXPECT_TRUE(window.IsPropertyBarRebuildPending());
    // Edits gather in an open step until it is closed; closing it here makes the two snapshots
    // appear as one entry in the history.
    document.FinalizeUndoStep();
    ASSERT_EQ(document.GetUndoSteps().size(), nStepsBefore + 1);
    EXPECT_EQ(document.GetUndoSteps().back().m_strDescription, QStringLiteral("property change"));

    // Favourites are kept per object type and shown in their own tab.
    window.RebuildPropertyBar();
    // The pointer from before the rebuild is not used again; the row is found anew by its name.
    pRow = FindRow(pToolbox, strCheck);
    pToolbox->RunMenuAction(pRow, CScrollableToolbox::MA_ADD_FAVORITE);
    pBar->SelectFilter(QStringLiteral("Favorites"));
    ASSERT_EQ(Rows(pToolbox).size(), 1u);
    // The favourite was added by its row, and the tab must show that very key and nothing else.
    EXPECT_EQ(Rows(pToolbox).front()->GetProperty()->GetEditorName(), strCheck);
    EXPECT_EQ(window.GetPropertyFilterName(), QStringLiteral("Favorites"));
    // Clearing concerns the whole list, so it does not matter which item the menu action is run
    // on; the first one serves.
    pToolbox->RunMenuAction(pToolbox->GetItems().front(), CScrollableToolbox::MA_CLEAR_FAVORITES);
    EXPECT_TRUE(Rows(pToolbox).empty());
    // The chosen tab is kept by the window, so it is set back before the following steps search
    // the full sheet.
    pBar->SelectFilter(QStringLiteral("All"));

    // Copy all visible, then paste onto another generator: only the copied keys change.
    pFirst->SetSelected(false);
    pSecond->SetSelected(false);
    pFirst->SetSelected(true);
    window.SelectionChanged(true);
    // The equals sign with a quoted name asks for an exact match, which leaves one row even when
    // other names contain the same text.
    pBar->SetFilterText(QStringLiteral("=\"") + strCheck + u'"');
    ASSERT_EQ(Rows(pToolbox).size(), 1u);
    // Copies what is visible, and the filter has narrowed that to one row, so the clipboard holds
    // a single key.
    pToolbox->RunMenuAction(Rows(pToolbox).front(), CScrollableToolbox::MA_COPY_ALL);
    pBar->SetFilterText(QString());
    pFirst->SetSelected(false);
    pSecond->SetSelected(true);
    // The copied value is the opposite, left by the click on the first generator. Putting the
    // second one back gives the paste something to change.
    pSecondCheck->SetBool(bWas);
    // Called on the spot. The bar still shows the first generator here, as the window has not yet
    // been told of the new selection.
    const QString strOtherCheck = [&] {
        for (CScrollableToolboxItem* pCandidate : Rows(pToolbox))
            if (qobject_cast<CAviCheckbox*>(pCandidate) != nullptr &&
                pCandidate->GetProperty()->GetEditorName() != strCheck)
                return pCandidate->GetProperty()->GetEditorName();
        return QString();
    }();
    ASSERT_FALSE(strOtherCheck.isEmpty());
    ZelProperty* pOther = pSecond->FindPropertyByEditorName(strOtherCheck);
    // Makes the two generators differ in a second key as well, so that a paste which wrote more
    // than the copied key could be told apart from one that did not.
    pFirst->FindPropertyByEditorName(strOtherCheck)->SetBool(!pOther->GetBool());
    const bool bOtherWas = pOther->GetBool();
    window.SelectionChanged(true);
    pToolbox->Paste(FindRow(pToolbox, strCheck));
    EXPECT_EQ(pSecondCheck->GetBool(), !bWas);
    EXPECT_EQ(pOther->GetBool(), bOtherWas) << "a key that was not copied keeps its value";
}

// The tree's root object is a generator too, but its sheet is expected to hold the tree's settings
// and to leave out those for placing copies.
TEST_F(CPropertyBarWindowTest, TheTreeGeneratorShowsTheTreesOwnSettings)
{
    CGenerator* pTree = window.GetActiveTreeWindow()->GetDocument().GetModel().GetTreeGenerator();
    ASSERT_NE(pTree, nullptr);
    CScrollableToolbox* pToolbox = window.GetPropertyBar()->GetToolbox();

    // Picked in the generation editor: the tree's output geometry, level of detail, shape and
    // lightmap, none of the placement settings its root has no use for.
    pTree->SetSelected(true);
    window.SelectionChanged(true);
    for (const char* szRow : {"Generation:Geometry:Branches/Caps", "Dynamic LOD:Enabled", "Shape:Radius",
                              "Lightmap:Target resolution"})
        EXPECT_NE(FindRow(pToolbox, QString::fromLatin1(szRow)), nullptr) << szRow;
    for (const char* szRow : {"Generation:Mode", "Generation:Size scalar", "Generation:Shared:Active"})
        EXPECT_EQ(FindRow(pToolbox, QString::fromLatin1(szRow)), nullptr) << szRow;
    window.GetPropertyBar()->SelectFilter(QStringLiteral("LOD"));
    ASSERT_FALSE(Rows(pToolbox).empty());
    // Compares the property's own name and not the editor name the other checks use.
    for (CScrollableToolboxItem* pRow : Rows(pToolbox))
        EXPECT_TRUE(pRow->GetProperty()->GetName().startsWith(QStringLiteral("Dynamic LOD:")));
}

// A Geometry force's behaviours show their names and settings, never the ids that nodes keep.
TEST_F(CPropertyBarWindowTest, AGeometryForcesBehavioursHideTheirIds)
{
    CTreeDocument& document = window.GetActiveTreeWindow()->GetDocument();
    CForceObject* pForce = document.AddForce(CForceObject::knTypeGeometry);
    ASSERT_NE(pForce, nullptr);
    pForce->SetSelected(true);
    window.SelectionChanged(true);
    const std::vector<CScrollableToolboxItem*> apRows = Rows(window.GetPropertyBar()->GetToolbox());
    // Counts the rows that end in ":Name". Without at least one, the sheet would hold no
    // behaviours and the check for hidden ids would pass for want of rows.
    int nNames = 0;
    for (CScrollableToolboxItem* pRow : apRows)
    {
        const QString strName = pRow->GetProperty()->GetName();
        EXPECT_FALSE(strName.contains(QStringLiteral("Hidden ID"))) << strName.toStdString();
        nNames += strName.endsWith(QStringLiteral(":Name")) ? 1 : 0;
    }
    EXPECT_GT(nNames, 0);
}

// Copies a whole group from the trunk and pastes it onto the limbs through the context menu, then
// undoes it.
TEST(CPropertyBar, CopiedGroupPastesOntoAnotherGeneratorAsOneUndoStep)
{
    SPropertyBarTree tree;
    tree.Select({tree.m_pTrunk});
    auto* pTrunkCheck = tree.FindRow<CAviCheckbox>([](CAviCheckbox*) { return true; });
    ASSERT_NE(pTrunkCheck, nullptr);
    // The group is reached from a check box, so it is certain to hold at least one, and the list
    // of flipped names below cannot stay empty.
    CScrollableToolboxItem* pTrunkGroup = pTrunkCheck->GetParent();
    ASSERT_NE(pTrunkGroup, nullptr);
    // Every check box of the group differs between the two generators before the paste.
    std::vector<QString> astrFlipped;
    for (CScrollableToolboxItem* pChild : pTrunkGroup->GetChildren())
    {
        if (qobject_cast<CAviCheckbox*>(pChild) == nullptr)
            continue;
        const QString strName = pChild->GetProperty()->GetEditorName();
        ZelProperty* pLimbsCheck = tree.m_pLimbs->FindPropertyByEditorName(strName);
        ASSERT_NE(pLimbsCheck, nullptr);
        // Sets the trunk to the opposite of the limbs: where the limbs have true, the trunk gets
        // false. Each box therefore has to change in the paste, and one that was left out is
        // caught.
        pChild->GetProperty()->SetBool(!pLimbsCheck->GetBool());
        astrFlipped.push_back(strName);
    }
    const QString strGroup = pTrunkGroup->GetName();
    // Run on the heading and not on a row, so it is the group with its rows that is copied.
    tree.Toolbox()->RunMenuAction(pTrunkGroup, CScrollableToolbox::MA_COPY_ONE);

    tree.Select({tree.m_pLimbs});
    // Looks for the row of the same key in the limbs' sheet; its parent is the matching group,
    // which the next check confirms by name.
    CScrollableToolboxItem* pLimbsGroup = tree.FindRow<CAviCheckbox>([&](CAviCheckbox* pRow) {
        return pRow->GetProperty()->GetEditorName() == astrFlipped.front();
    })->GetParent();
    ASSERT_EQ(pLimbsGroup->GetName(), strGroup);
    // The caller owns the menu, and the Paste action found below belongs to it, so the menu has to
    // live until that action's number has been read.
    std::unique_ptr<QMenu> pMenu(tree.Toolbox()->CreateContextMenu(pLimbsGroup));
    QAction* pPaste = nullptr;
    for (QAction* pAction : pMenu->actions())
    {
        if (pAction->text() == QStringLiteral("Paste"))
            pPaste = pAction;
    }
    ASSERT_NE(pPaste, nullptr);
    // The entry must be enabled, which shows that the clipboard suits this group before the paste
    // is tried.
    ASSERT_TRUE(pPaste->isEnabled());
    // Discards the steps recorded so far, so that the single step expected later is the paste.
    tree.NewUndoSteps();
    // The action carries its menu number as data. Running that number goes the way a chosen entry
    // would, without opening the menu on screen.
    tree.Toolbox()->RunMenuAction(pLimbsGroup, CScrollableToolbox::EMenuAction(pPaste->data().toInt()));
    for (const QString& strName : astrFlipped)
    {
        SCOPED_TRACE(strName.toStdString());
        EXPECT_EQ(tree.m_pLimbs->FindPropertyByEditorName(strName)->GetBool(),
                  tree.m_pTrunk->FindPropertyByEditorName(strName)->GetBool());
    }
    EXPECT_EQ(tree.NewUndoSteps(), 1u);
    EXPECT_EQ(tree.LastUndoLabel(), QStringLiteral("Paste"));

    tree.Undo();
    // Before the paste all these boxes differed, so after the undo they must differ again; the
    // trunk was not touched by either.
    for (const QString& strName : astrFlipped)
    {
        SCOPED_TRACE(strName.toStdString());
        EXPECT_NE(tree.m_pLimbs->FindPropertyByEditorName(strName)->GetBool(),
                  tree.m_pTrunk->FindPropertyByEditorName(strName)->GetBool());
    }
}

// A stitch's tools are buttons on its own sheet: pressing one runs it, and its value is no edit
// the file keeps.
TEST_F(CPropertyBarStitchTest, AStitchsToolsAreButtonsThatLeaveNoEditInTheFile)
{
    CGenerator* pWraps = Generator("Wrap stitches");
    ASSERT_NE(pWraps, nullptr);
    ASSERT_FALSE(pWraps->GetNodes().empty());
    CNode* pStitch = pWraps->GetNodes().front();
    // Nodes are edited in a mode of their own, so the window is put in it before a single stitch
    // is selected and shown.
    window.EditNodes();
    Show(pStitch);
    // Compares the whole list, so a generator left in the selection beside the stitch would fail
    // here.
    ASSERT_EQ(window.GetPropertyBar()->GetObjects(), (std::vector<ZelPropertyContainer*>{pStitch}));
    CScrollableToolbox* pToolbox = window.GetPropertyBar()->GetToolbox();
    pToolbox->grab();
    const char* const aszTools[] = {
        "Settings:Tools:Center",
        "Settings:Tools:Align with parent (short branch)",
        "Settings:Tools:Align with parent (medium branch)",
        "Settings:Tools:Align with parent (long branch)",
        "Settings:Tools:Orient to look vector",
        "Settings:Tools:Reset",
        "Settings:Tools:Copy placement",
        "Settings:Tools:Paste placement",
        "Band:Band Material:Generate textures...",
        "Band:Band Material:Create/Apply material...",
    };
    for (const char* szTool : aszTools)
    {
        SCOPED_TRACE(szTool);
        CScrollableToolboxItem* pRow = FindRow(pToolbox, QString::fromLatin1(szTool));
        ASSERT_NE(pRow, nullptr);
        EXPECT_NE(qobject_cast<CAviButton*>(pRow), nullptr) << pRow->metaObject()->className();
        // Behind each button is a boolean property: pressing sets it, and the row type alone makes
        // it look like a tool and not like a check box.
        EXPECT_EQ(pRow->GetProperty()->GetType(), PT_BOOLEAN);
    }

    // Its button runs the tool: Reset takes the stitch back to its gizmo offset on the mesh.
    auto* pReset = qobject_cast<CAviButton*>(FindRow(pToolbox, QStringLiteral("Settings:Tools:Reset")));
    ASSERT_NE(pReset, nullptr);
    const SVector3 vecPlaced = pStitch->GetStartPosition();
    // The push button is made only for a row that is in view, hence the scroll and the drawing
    // before it is asked for.
    pToolbox->ScrollToItem(pReset, true);
    pToolbox->grab();
    auto* pPush = qobject_cast<QPushButton*>(pReset->GetPrimaryWidget());
    ASSERT_NE(pPush, nullptr);
    pPush->click();
    // The tool does not run inside the click but on a timer; its function is called directly, so
    // the test need not wait.
    pToolbox->ButtonTimer();
    // The new position comes from computing the model again, so it is compared only after that has
    // ended.
    ComputeToTheEnd();
    EXPECT_GT((pStitch->GetStartPosition() - vecPlaced).Length(), 0.01f);
    CTreeDocument& document = window.GetActiveTreeWindow()->GetDocument();

    QTemporaryDir folder;
    const QString strPath = folder.filePath(QStringLiteral("Pressed.avp"));
    ASSERT_TRUE(document.SaveModel(strPath, nullptr));
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Looks for the name with its quotes, so that only a complete key counts. A tool stored as an
    // edit would turn up in the text like this.
    for (const char* szTool : aszTools)
        EXPECT_FALSE(text.contains(QByteArray("\"") + szTool + '"')) << szTool;
}

// A stitch generator's tabs are the groups its style uses; Gen only outside node editing.
TEST_F(CPropertyBarStitchTest, AStitchGeneratorsTabsFollowItsStyle)
{
    CGenerator* pBand = Generator("Band stitch");
    ASSERT_NE(pBand, nullptr);
    CPropertyBar* pBar = window.GetPropertyBar();
    ZelProperty* pStyle = pBand->FindProperty(u"Settings:Style");
    ASSERT_NE(pStyle, nullptr);
    struct SCase
    {
        int m_nStyle;
        QStringList m_astrTabs;
    };
    const QString strAll = QStringLiteral("All");
    const QString strFavorites = QStringLiteral("Favorites");
    // Band and Wrap have a Lightmap tab and the other three styles do not. The lists are compared
    // whole, so the order of the tabs counts too, with All first and Favorites last.
    const SCase aCases[] = {
        {CStitchNode::STYLE_BAND, {strAll, "Gen", "Settings", "Lightmap", strFavorites}},
        {CStitchNode::STYLE_WRAP, {strAll, "Gen", "Settings", "Lightmap", strFavorites}},
        {CStitchNode::STYLE_BAKE, {strAll, "Gen", "Settings", strFavorites}},
        {CStitchNode::STYLE_CUT, {strAll, "Gen", "Settings", strFavorites}},
        {CStitchNode::STYLE_DISABLED, {strAll, "Gen", "Settings", strFavorites}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nStyle);
        pStyle->SetInt(c.m_nStyle);
        // The style is written straight to the property, so the bar has to be rebuilt for it. No
        // computing is needed: the generator's tabs follow the property itself.
        Show(pBand);
        EXPECT_EQ(pBar->GetFilterLabels(), c.m_astrTabs);
        QToolButton* pSettings = pBar->FindFilterButton(QStringLiteral("Settings"));
        ASSERT_NE(pSettings, nullptr);
        pSettings->click();
        QStringList astrNames;
        for (CScrollableToolboxItem* pRow : Rows(pBar->GetToolbox()))
            astrNames.append(pRow->GetProperty()->GetEditorName());
        const std::string strNames = astrNames.join(", ").toStdString();
        EXPECT_TRUE(astrNames.contains(QStringLiteral("Settings:Style"))) << strNames;
        // Comparing with the style covers both directions in one line: the band rows have to be
        // there for the band style and have to be missing for the others.
        EXPECT_EQ(AnyStartsWith(astrNames, "Band:"), c.m_nStyle == CStitchNode::STYLE_BAND) << strNames;
        EXPECT_EQ(AnyStartsWith(astrNames, "Wrap:"), c.m_nStyle == CStitchNode::STYLE_WRAP) << strNames;
        EXPECT_EQ(AnyStartsWith(astrNames, "Bake:"), c.m_nStyle == CStitchNode::STYLE_BAKE) << strNames;
        EXPECT_FALSE(AnyStartsWith(astrNames, "Lightmap:")) << strNames;
        EXPECT_FALSE(AnyStartsWith(astrNames, "Generation:")) << strNames;
        if (c.m_astrTabs.contains(QStringLiteral("Lightmap")))
        {
            pBar->FindFilterButton(QStringLiteral("Lightmap"))->click();
            // Rules out an empty tab, for which the loop below would check nothing.
            ASSERT_FALSE(Rows(pBar->GetToolbox()).empty());
            for (CScrollableToolboxItem* pRow : Rows(pBar->GetToolbox()))
                EXPECT_TRUE(pRow->GetProperty()->GetEditorName().startsWith(QStringLiteral("Lightmap:")));
        }
    }

    // Editing nodes, the stitch's own sheet has no Gen tab; its tabs follow the style it computed with.
    pStyle->SetInt(CStitchNode::STYLE_BAND);
    // A node's tabs follow the style of the last computation and not the property, so the model is
    // brought up to date before the node is shown.
    ComputeToTheEnd();
    ASSERT_FALSE(pBand->GetNodes().empty());
    window.EditNodes();
    Show(pBand->GetNodes().front());
    EXPECT_EQ(pBar->GetFilterLabels(), (QStringList{strAll, "Settings", "Lightmap", strFavorites}));
}

// The bar's combo of the row, its widgets made by scrolling to it.
QComboBox* ShownCombo(CPropertyBar* pBar, const ZelProperty* pProperty)
{
    // Gives null when the sheet has no such row or when its main widget is not a combo box. The
    // first drawing lays the rows out, and the second, after the scroll, makes the widgets of the
    // row now in view.
    CScrollableToolbox* pToolbox = pBar->GetToolbox();
    pToolbox->grab();
    CScrollableToolboxItem* pRow = FindRow(pToolbox, pProperty->GetEditorName());
    if (pRow == nullptr)
        return nullptr;
    pToolbox->ScrollToItem(pRow, true);
    pToolbox->grab();
    return qobject_cast<QComboBox*>(pRow->GetPrimaryWidget());
}

// Games/Linden: a new Decal or Mesh detail under the trunk given the "Linden leaves" material in the
// bar lists that material's cutout meshes in its Mesh column at once, as a reopened file does.
TEST(CPropertyBar, ASurfaceMeshsMeshColumnFollowsTheRowsNewMaterial)
{
    for (const char* szType : {"Decal", "Mesh detail"})
    {
        SCOPED_TRACE(szType);
        // Cleared for each type, as a new window is made in each round and would otherwise start
        // with the settings the previous one left.
        ClearTestSettings();
        MainWindow window;
        window.resize(1400, 900);
        window.show();
        ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Games/Linden.avp")));
        CTreeModel& model = window.GetActiveTreeWindow()->GetDocument().GetModel();
        CGenerator* pNew = AddDefaultGeneratorFromMenu(window, model, "Trunk", szType);
        ASSERT_NE(pNew, nullptr);
        auto* pRows = dynamic_cast<ZelMultiProperty*>(pNew->FindProperty(u"Mesh:Material"));
        ASSERT_NE(pRows, nullptr);
        ASSERT_GE(pRows->GetRowCount(), 1);
        // The first number is the row and the second the column: here the material comes first and
        // the mesh beside it.
        ZelProperty* pMaterial = pRows->GetChild(0, 0);
        ZelProperty* pMesh = pRows->GetChild(0, 1);
        ASSERT_NE(pMaterial, nullptr);
        ASSERT_NE(pMesh, nullptr);
        // Stays at -1 when the sample lacks the material, which the check after the loop reports.
        int nLeaves = -1;
        for (const CAssets::SMaterial& material : model.GetAssets()->GetMaterials())
            if (material.Name == "Linden leaves")
                nLeaves = material.ID;
        ASSERT_GT(nLeaves, 0);
        std::vector<std::string> astrCutouts;
        std::vector<int> anCutouts;
        // Asked of the assets directly, so the expected list does not come from the property under
        // test.
        model.GetAssets()->GetCutoutMeshNames(nLeaves, astrCutouts, anCutouts);
        ASSERT_FALSE(astrCutouts.empty());

        // Material tab, the row's Material "Linden leaves".
        window.RebuildPropertyBar();
        CPropertyBar* pBar = window.GetPropertyBar();
        pBar->FindFilterButton(QStringLiteral("Material"))->click();
        QComboBox* pMaterialCombo = ShownCombo(pBar, pMaterial);
        ASSERT_NE(pMaterialCombo, nullptr);
        const int nEntry = pMaterialCombo->findText(QStringLiteral("Linden leaves"));
        // findText gives -1 for an unknown text, and setting that index would empty the combo box.
        ASSERT_GE(nEntry, 0);
        // Sends the change signal just as a choice by the user does, so the edit takes the bar's
        // normal way into the property.
        pMaterialCombo->setCurrentIndex(nEntry);
        ASSERT_EQ(pMaterial->GetValue().GetInt(), nLeaves);
        for (int i = 0; i < 200 && (model.NeedsCompute() || model.IsComputePending() || model.IsComputing()); ++i)
            model.ContinueCompute(nullptr);

        QStringList astrMeshes;
        QList<qint32> anMeshes;
        ASSERT_TRUE(pMesh->GetEnumeration(astrMeshes, anMeshes));
        // Three fixed choices come first and the material's cutout meshes follow in the order the
        // assets give them. With two cutouts the column would offer five entries.
        QStringList astrExpected = {QStringLiteral("Any"), QStringLiteral("Primary"),
                                    QStringLiteral("Not the primary")};
        for (const std::string& strCutout : astrCutouts)
            astrExpected.append(QString::fromStdString(strCutout));
        // Joined into one text, so that the order is compared too and a failure prints both lists
        // in readable form.
        EXPECT_EQ(astrMeshes.join(", ").toStdString(), astrExpected.join(", ").toStdString());
        // The rows may date from before the new material, so the combo box is read from a rebuilt
        // sheet.
        window.RebuildPropertyBar();
        QComboBox* pMeshCombo = ShownCombo(pBar, pMesh);
        ASSERT_NE(pMeshCombo, nullptr);
        EXPECT_GE(pMeshCombo->findText(QString::fromStdString(astrCutouts.front())), 0);
    }
}

// Learning/Ground_zones: with meshes on, a zone's row Material greys with "Apply wind" while the
// meshes are not included in the model.
TEST(CPropertyBar, AZonesRowMaterialFollowsIncludeInModel)
{
    ClearTestSettings();
    MainWindow window;
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Ground_zones.avp")));
    CTreeModel& model = window.GetActiveTreeWindow()->GetDocument().GetModel();
    CGenerator* pGround = nullptr;
    for (CGenerator* pGenerator : model.GetGenerators())
        if (pGenerator->GetName() == QLatin1String("Ground"))
            pGround = pGenerator;
    ASSERT_NE(pGround, nullptr);
    // Meshes are switched on first, so that "Include in model" is the only switch that changes
    // during the test.
    pGround->FindProperty(u"Meshes:Enable")->SetBool(true);
    auto* pRows = dynamic_cast<ZelMultiProperty*>(pGround->FindProperty(u"Meshes:Meshes"));
    ASSERT_NE(pRows, nullptr);
    ASSERT_GE(pRows->GetRowCount(), 1);
    // In this list the material is in the second column, not the first; the check on the name
    // guards against a change in the columns.
    ZelProperty* pMaterial = pRows->GetChild(0, 1);
    ASSERT_NE(pMaterial, nullptr);
    ASSERT_TRUE(pMaterial->GetName().endsWith(QStringLiteral(":Material")));
    // Goes back to false at the end, so that greying is tested after the row has been enabled and
    // not only from the start.
    for (const bool bIncluded : {false, true, false})
    {
        SCOPED_TRACE(bIncluded ? "included" : "not included");
        pGround->FindProperty(u"Meshes:Include in model")->SetBool(bIncluded);
        // The switch was written straight to the property, so the generator is selected anew and
        // the bar rebuilt to take it up.
        model.SetAllSelected(false, true);
        pGround->SetSelected(true);
        window.SelectionChanged(true);
        window.RebuildPropertyBar();
        CPropertyBar* pBar = window.GetPropertyBar();
        pBar->FindFilterButton(QStringLiteral("Skin"))->click();
        const ZelProperty* pWind = pGround->FindProperty(u"Meshes:Apply wind");
        ASSERT_NE(pWind, nullptr);
        EXPECT_EQ(pWind->IsEnabled(), bIncluded);
        QComboBox* pCombo = ShownCombo(pBar, pMaterial);
        ASSERT_NE(pCombo, nullptr);
        // The widget has to agree with the property: "Apply wind" is asked through the property,
        // the row's material through its combo box.
        EXPECT_EQ(pCombo->isEnabled(), bIncluded);
    }
}

// Games/Linden: the Mesh tab of a Decal or Mesh detail just added under the trunk shows its rows
// under the same headings as the tab of the same generator saved and opened again.
TEST(CPropertyBar, ANewSurfaceMeshsMeshTabShowsAsAReopenedOnes)
{
    // Each row with the heading path above it, unnamed continuations included.
    const auto Sheet = [](CScrollableToolbox* pToolbox) {
        QStringList astrRows;
        std::function<void(CScrollableToolboxItem*, const QString&)> walk = [&](CScrollableToolboxItem* pItem,
                                                                               const QString& strPath) {
            // Only an item without children counts as a row. One that has both a property and
            // children is treated as a heading, so its rows are listed as well.
            if (pItem->GetProperty() != nullptr && pItem->GetChildren().isEmpty())
            {
                astrRows.append(strPath + QStringLiteral(" > ") + pItem->GetProperty()->GetEditorName());
                return;
            }
            // Unnamed groups get a dash so that they can be seen in the text: the row "Mesh:Mesh
            // LOD offset" below an unnamed part of "Mesh" becomes "/Mesh/- > Mesh:Mesh LOD
            // offset".
            const QString strHere =
                strPath + u'/' + (pItem->GetName().isEmpty() ? QStringLiteral("-") : pItem->GetName());
            for (CScrollableToolboxItem* pChild : pItem->GetChildren())
                walk(pChild, strHere);
        };
        for (CScrollableToolboxItem* pItem : pToolbox->GetItems())
            walk(pItem, QString());
        return astrRows;
    };
    for (const char* szType : {"Decal", "Mesh detail"})
    {
        SCOPED_TRACE(szType);
        ClearTestSettings();
        // Declared before the window, so the folder is removed only after the window has been
        // destroyed.
        QTemporaryDir folder;
        MainWindow window;
        window.resize(1400, 900);
        window.show();
        ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Games/Linden.avp")));
        CTreeModel& model = window.GetActiveTreeWindow()->GetDocument().GetModel();
        CGenerator* pNew = AddDefaultGeneratorFromMenu(window, model, "Trunk", szType);
        ASSERT_NE(pNew, nullptr);
        // Copied as text, because the generator in the reopened tree is another object and can be
        // found only by its name.
        const QString strName = pNew->GetName();
        window.RebuildPropertyBar();
        CPropertyBar* pBar = window.GetPropertyBar();
        pBar->FindFilterButton(QStringLiteral("Mesh"))->click();
        // Taken before saving and kept as text, so it remains usable when the bar shows the
        // reopened tree.
        const QStringList astrNew = Sheet(pBar->GetToolbox());
        EXPECT_TRUE(RowsUnderAnotherHeading(pBar->GetToolbox()).isEmpty())
            << RowsUnderAnotherHeading(pBar->GetToolbox()).join(", ").toStdString();
        // Pins one row that stands below an unnamed continuation, so two sheets that are alike but
        // both lack it would not pass.
        EXPECT_TRUE(astrNew.contains(QStringLiteral("/Mesh/- > Mesh:Mesh LOD offset")))
            << astrNew.join("\n").toStdString();

        const QString strPath = folder.filePath(QStringLiteral("Linden.avp"));
        ASSERT_TRUE(window.SaveActiveTree(strPath));
        ASSERT_TRUE(window.OpenTree(strPath));
        // The reopened tree is the active one now, so the model is fetched again; the earlier
        // reference still means the first tree.
        CTreeModel& reopened = window.GetActiveTreeWindow()->GetDocument().GetModel();
        reopened.SetAllSelected(false, true);
        // Sets the flag for each generator by comparing names, which selects the one added before
        // and deselects the others.
        for (CGenerator* pGenerator : reopened.GetGenerators())
            pGenerator->SetSelected(pGenerator->GetName() == strName);
        window.SelectionChanged(true);
        window.RebuildPropertyBar();
        pBar->FindFilterButton(QStringLiteral("Mesh"))->click();
        // Compares headings, rows and their order at once, with one row to a line in the failure
        // message.
        EXPECT_EQ(Sheet(pBar->GetToolbox()).join("\n").toStdString(), astrNew.join("\n").toStdString());
    }
}
