/*
 * Exercises the generation editor on small trees whose generators are addressed by name, and
 * checks layout, glide, selection, undo steps and printed messages. Most tests build a graph with
 * the GenEd helpers, attach the editor, finish the glide so that icons rest on their targets, then
 * send clicks, drags, keys or direct calls. Positions are in editor units, with rows 4 units
 * apart, and are read from the generators' targets. Time, modifier keys, menu choices and printed
 * text go through the test application object. Style and orientation live in settings shared by
 * every editor, so tests clear those settings and put changed switches back.
 */
#include "gui/generation/CGenerationEditor.h"

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "assets/CAssets.h"
#include "framework/SGenerationMessageInfo.h"
#include "framework/SMessageReporterObject.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/properties/CPropertyBar.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/SAssetDrop.h"
#include "model/SGenerationMessageQueue.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "model/generators/CLink.h"
#include "nodes/SPropertyTemplate.h"
#include "scene/wind/CFan.h"
#include "tests/support/GenerationEditorTestApp.h"
#include "tests/support/GeneratorSetup.h"

#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QOpenGLWidget>
#include <QSettings>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace
{

using GenEdNames = std::map<QString, CGenerator*>;

// A generator of the node type linked below its parent, one row further out.
CGenerator* GenEdAdd(CTreeModel& model, GenEdNames& names, const QString& strName, const QString& strParent,
                     const QString& strType = QStringLiteral("Branch"))
{
    // at() throws on a name that is not in the map, so a graph has to be listed with parents
    // before their children.
    CGenerator* pParent = names.at(strParent);
    CGenerator* pGenerator = AddTestGenerator(model, SGeneratorSetup(strType, pParent).Named(strName));
    // The level is taken from the parent as it stands now; changing the parent's level later does
    // not move this generator along.
    pGenerator->SetLevel(pParent->GetLevel() + 1);
    // Registering the generator lets later calls name it as a parent. A repeated name would
    // replace the map entry while both generators stay in the model.
    names[strName] = pGenerator;
    return pGenerator;
}

// "R" is a key of the map and is not given to the tree generator as its name, so look the root up
// here or through GetTreeGenerator(), not with GenEdFind.
GenEdNames GenEdRootNames(CTreeModel& model)
{
    return {{QStringLiteral("R"), model.GetTreeGenerator()}};
}

// Returns the first generator with the name, or null when there is none. Checks made after a
// deletion or an undo use it to ask the model again instead of relying on the pointers in a name
// map.
CGenerator* GenEdFind(CTreeModel& model, const QString& strName)
{
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        if (pGenerator->GetName() == strName)
            return pGenerator;
    }
    return nullptr;
}

// Calls the editor's handler directly, without Qt's event queue. The event carries no modifiers;
// Ctrl and Shift are set as flags on the test application instead.
void GenEdKey(CGenerationEditor& editor, int nKey)
{
    QKeyEvent event(QEvent::KeyPress, nKey, Qt::NoModifier);
    editor.KeyPressEvent(&event);
}

// Clears first and then selects, so exactly the listed generators end up selected; an empty list
// leaves no generator selected.
void GenEdSelectOnly(CTreeModel& model, std::initializer_list<CGenerator*> apSelected)
{
    model.SetAllSelected(false, false);
    for (CGenerator* pGenerator : apSelected)
        pGenerator->SetSelected(true);
}

// Closes the step still being recorded before reading the stack, so the latest operation is
// counted too. An empty stack gives a null string, which compares equal to QString(). Because of
// this side effect, tests call it before they compare the number of steps.
QString GenEdLastUndo(CTreeDocument& document)
{
    document.FinalizeUndoStep();
    return document.GetUndoSteps().empty() ? QString() : document.GetUndoSteps().back().m_strDescription;
}

// Closes the open step, then applies the newest one and hands over the redo stack to receive its
// counterpart. A failed ASSERT leaves this helper but not the calling test, which goes on with its
// next line.
void GenEdUndo(CTreeDocument& document)
{
    document.FinalizeUndoStep();
    ASSERT_FALSE(document.GetUndoSteps().empty());
    ASSERT_TRUE(document.ApplyUndoStep(document.GetUndoSteps(), &document.GetRedoSteps()));
}

// One row of the layout table: a graph to build below the root, the style to use, and the
// positions and extent expected from it.
struct SGenEdLayoutCase
{
    // Shown through SCOPED_TRACE, so a failure names its row of the table.
    const char* m_pName;
    bool m_bCompact;
    // Each entry: name, parent, level (-1: parent's + 1).
    std::vector<std::tuple<const char*, const char*, int>> m_aGenerators;
    // Expected x and y by generator name; y is 4 times the level, so level 2 lies at 8.
    std::map<QString, std::array<float, 2>> m_mapTargets;
    // Smallest x, smallest y, largest x, largest y. With three children in standard style the
    // icons span x from -4 to 4 and the bounds -5.5 to 5.5, a margin of 1.5. The root claims 3.23
    // to each side, which is why the bridged case ends at 3.23 on the right although X at 0 would
    // need just 1.5.
    std::array<float, 4> m_afBounds;
};

} // namespace

// Builds a fresh tree for each row of the table, sets the style, attaches the editor and compares
// targets and bounds once the glide is over.
TEST(CGenerationEditor, LaysOutTablesOfGraphsInBothStyles)
{
    // The standard cases place children by their branch: a1 and a2 at -8 and -4 belong to A at -4,
    // b1 and b2 at 0 and 4 to B at 4. The compact case centres every row by itself: three icons at
    // -4, 0 and 4, then two at -2 and 2, although both of those hang on A at -4. Compact bounds
    // are also wider, reaching 3 units past the outermost icon instead of 1.5.
    const std::vector<SGenEdLayoutCase> aCases = {
        {"root alone, standard", false, {}, {{"R", {0, 0}}}, {-3.23f, -3.23f, 3.23f, 3.23f}},
        {"root alone, compact", true, {}, {{"R", {0, 0}}}, {-3.23f, -4.15f, 3.23f, 4.3f}},
        {"two pairs under two children",
         false,
         {{"A", "R", -1}, {"B", "R", -1}, {"a1", "A", -1}, {"a2", "A", -1}, {"b1", "B", -1}, {"b2", "B", -1}},
         {{"R", {0, 0}}, {"A", {-4, 4}}, {"B", {4, 4}}, {"a1", {-8, 8}}, {"a2", {-4, 8}}, {"b1", {0, 8}}, {"b2", {4, 8}}},
         {-9.5f, -3.23f, 5.5f, 10.15f}},
        {"three children", false, {{"A", "R", -1}, {"B", "R", -1}, {"C", "R", -1}},
         {{"R", {0, 0}}, {"A", {-4, 4}}, {"B", {0, 4}}, {"C", {4, 4}}}, {-5.5f, -3.23f, 5.5f, 6.15f}},
        {"a skipped level is bridged", false, {{"A", "R", -1}, {"X", "R", 2}},
         {{"R", {0, 0}}, {"A", {-4, 4}}, {"X", {0, 8}}}, {-5.5f, -3.23f, 3.23f, 10.15f}},
        {"compact rows of 1, 3 and 2",
         true,
         {{"A", "R", -1}, {"B", "R", -1}, {"C", "R", -1}, {"a1", "A", -1}, {"a2", "A", -1}},
         {{"R", {0, 0}}, {"A", {-4, 4}}, {"B", {0, 4}}, {"C", {4, 4}}, {"a1", {-2, 8}}, {"a2", {2, 8}}},
         {-7.0f, -4.15f, 7.0f, 12.3f}},
    };
    for (const SGenEdLayoutCase& layoutCase : aCases)
    {
        SCOPED_TRACE(layoutCase.m_pName);
        // The style is a stored setting, so a compact case would otherwise carry over into the
        // next one.
        ClearTestSettings();
        SGenerationEditorTree tree;
        GenEdNames names = GenEdRootNames(tree.Model());
        for (const auto& [pName, pParent, nLevel] : layoutCase.m_aGenerators)
        {
            CGenerator* pGenerator = GenEdAdd(tree.Model(), names, QString::fromLatin1(pName), QString::fromLatin1(pParent));
            // A level given in the table overrides parent + 1. X has the root as its parent but
            // level 2, which leaves row 1 empty on its way.
            if (nLevel >= 0)
                pGenerator->SetLevel(nLevel);
        }
        tree.Editor().SetCompact(layoutCase.m_bCompact);
        tree.Attach();
        tree.FinishGlide();
        for (const auto& [strName, afTarget] : layoutCase.m_mapTargets)
        {
            SCOPED_TRACE(strName.toStdString());
            EXPECT_FLOAT_EQ(names.at(strName)->GetEditorTarget()[0], afTarget[0]);
            EXPECT_FLOAT_EQ(names.at(strName)->GetEditorTarget()[1], afTarget[1]);
        }
        // The index printed on failure tells which side is off: 0 and 1 are the lower x and y, 2
        // and 3 the upper ones.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(tree.Editor().GetLayoutBounds()[i], layoutCase.m_afBounds[i], 1e-4f) << i;
    }
    ClearTestSettings();
}

// Steps the application's clock by hand to follow one glide from start to rest, then builds a
// second editor to see which stored choices it picks up.
TEST(CGenerationEditor, LayoutChoicesGlideAndSurviveARestart)
{
    ClearTestSettings();
    {
        // The inner scope destroys this tree and its editor before the second one is built, so the
        // second has to get the choices from what they share.
        SGenerationEditorTree tree;
        GenEdNames names = GenEdRootNames(tree.Model());
        GenEdAdd(tree.Model(), names, "A", "R");
        GenEdAdd(tree.Model(), names, "B", "R");
        tree.Attach();
        tree.FinishGlide();
        tree.Editor().SetCompact(true);
        tree.Editor().SetOrientation(CGenerationEditor::EOrientation::Landscape);
        // The glide has started: halfway through, an icon lies between where it was and its target.
        EXPECT_EQ(tree.Editor().GetAnimationT(), 0.0f);
        // No real time passes. After 0.1 the step returns true because the glide still runs; after
        // a further 0.2, 0.3 in all, it returns false and the progress is exactly 1.
        tree.m_app.m_dTime += 0.1;
        EXPECT_TRUE(tree.Editor().AnimationStep());
        EXPECT_GT(tree.Editor().GetAnimationT(), 0.0f);
        EXPECT_LT(tree.Editor().GetAnimationT(), 1.0f);
        tree.m_app.m_dTime += 0.2;
        EXPECT_FALSE(tree.Editor().AnimationStep());
        EXPECT_EQ(tree.Editor().GetAnimationT(), 1.0f);
        // Once at rest, a further step must not ask for a redraw, or an idle editor would keep
        // repainting.
        const int nRefreshes = tree.m_app.m_nEditorRefreshes;
        EXPECT_FALSE(tree.Editor().AnimationStep());
        EXPECT_EQ(tree.m_app.m_nEditorRefreshes, nRefreshes);
    }
    // The switches are shared by every editor: a new one reads the stored choice, the newer keys
    // over the older ones.
    QSettings().setValue("preferences/generation_editor_landscape", false);
    SGenerationEditorTree again(false);
    EXPECT_TRUE(CGenerationEditor::IsCompact());
    // The older key was just set to false, so a true result shows that the orientation chosen
    // above took precedence.
    EXPECT_TRUE(CGenerationEditor::IsLandscape());
    EXPECT_FALSE(CGenerationEditor::IsAutomaticOrientation());
    // Puts both shared switches back, so that later tests start with the standard style and
    // automatic orientation.
    again.Editor().SetCompact(false);
    again.Editor().SetOrientation(CGenerationEditor::EOrientation::Automatic);
    ClearTestSettings();
}

// Gives the arranger a generator with two parents, a loop cut off from the root and wrong levels,
// then checks that it finishes, keeps the list complete and derives levels from the links.
TEST(CGenerationEditor, ArrangesOddGraphsWithEveryGeneratorOnce)
{
    ClearTestSettings();
    SGenerationEditorTree tree;
    CTreeModel& model = tree.Model();
    GenEdNames names = GenEdRootNames(model);
    GenEdAdd(model, names, "A", "R");
    GenEdAdd(model, names, "B", "R");
    GenEdAdd(model, names, "X", "A");
    GenEdAdd(model, names, "Y", "X");
    GenEdAdd(model, names, "P", "R");
    GenEdAdd(model, names, "Q", "P");
    // As a hand-edited file may hold them: X grows on B as well, and P and Q form a loop.
    CLink* pSecond = model.CreateLink(nullptr, nullptr);
    // X now has two incoming links, from A and from B. An arranger that walks the links meets it
    // twice and must still list it once.
    pSecond->SetSource(names["B"]);
    pSecond->SetTarget(names["X"]);
    std::vector<CLink*> apIntoP;
    model.GetLinksTo(names["P"], apIntoP);
    // P had a single link, from the root. Moving its source to Q leaves P and Q linked to each
    // other with no path from the root, so a walk from the root alone would drop them.
    apIntoP.front()->SetSource(names["Q"]);
    // Levels out of step with the links.
    names["Y"]->SetLevel(7);
    // B really sits one link from the root and Y three, so the levels 3 and 7 set here must come
    // back as 1 and 3.
    names["B"]->SetLevel(3);
    tree.Attach();

    tree.Editor().ArrangeLayout();
    const std::vector<CGenerator*>& apList = model.GetGenerators();
    EXPECT_EQ(apList.size(), names.size());
    // Equal list size rules out a change in number, and equal set size rules out duplicates: a
    // lost generator made up for by a doubled one would pass the first check but fail this one.
    EXPECT_EQ(std::set<CGenerator*>(apList.begin(), apList.end()).size(), names.size());
    EXPECT_EQ(names["A"]->GetLevel(), 1);
    EXPECT_EQ(names["B"]->GetLevel(), 1);
    EXPECT_EQ(names["X"]->GetLevel(), 2);
    // Y follows from its chain of links, R to A to X to Y, whatever level it held before.
    EXPECT_EQ(names["Y"]->GetLevel(), 3);
    // The level-1 generators come first, grouped by parent.
    EXPECT_EQ(apList[0]->GetLevel(), 1);
    // Level 1 fills the first two places, so the tree generator, which is at level 0, does not
    // lead the list.
    EXPECT_EQ(apList[1]->GetLevel(), 1);
    // Zero progress means that arranging has started a new glide towards the new targets.
    EXPECT_EQ(tree.Editor().GetAnimationT(), 0.0f);
}

// Runs its cases in order on one shared tree, so a case may depend on what the ones before it left
// behind.
TEST(CGenerationEditor, KeysActOnTheSelection)
{
    ClearTestSettings();
    SGenerationEditorTree tree;
    CTreeModel& model = tree.Model();
    GenEdNames names = GenEdRootNames(model);
    GenEdAdd(model, names, "A", "R");
    GenEdAdd(model, names, "B", "R");
    GenEdAdd(model, names, "a1", "A");
    tree.Attach();

    // A key press with its modifiers, a step that prepares the selection and a check of the
    // result.
    struct SKeyCase
    {
        const char* m_pName;
        int m_nKey;
        bool m_bCtrl;
        bool m_bShift;
        std::function<void()> m_setUp;
        std::function<void()> m_check;
    };
    // The order matters. The second H case has an empty set-up because it needs B still selected
    // and hidden from the first. The tree starts with four generators, R, A, B and a1; duplicating
    // B makes five and deleting B brings it back to four.
    const std::vector<SKeyCase> aCases = {
        {"H hides the selection", Qt::Key_H, false, false, [&] { GenEdSelectOnly(model, {names["B"]}); },
         [&] { EXPECT_TRUE(names["B"]->IsHidden()); }},
        {"H again shows it", Qt::Key_H, false, false, [] {}, [&] { EXPECT_FALSE(names["B"]->IsHidden()); }},
        {"Shift+D selects the descendants", Qt::Key_D, false, true, [&] { GenEdSelectOnly(model, {names["A"]}); },
         [&] { EXPECT_TRUE(names["a1"]->IsSelected()); }},
        {"Up walks to the first child", Qt::Key_Up, false, false, [&] { GenEdSelectOnly(model, {names["A"]}); },
         [&] { EXPECT_TRUE(names["a1"]->IsSelected()); }},
        {"Down walks to the parent", Qt::Key_Down, false, false, [&] { GenEdSelectOnly(model, {names["a1"]}); },
         [&] { EXPECT_TRUE(names["A"]->IsSelected()); }},
        {"plain V does nothing", Qt::Key_V, false, false, [&] { GenEdSelectOnly(model, {names["A"]}); },
         [&] { EXPECT_EQ(model.GetGenerators().size(), 4u); }},
        {"Ctrl+D duplicates", Qt::Key_D, true, false, [&] { GenEdSelectOnly(model, {names["B"]}); },
         [&] { EXPECT_EQ(model.GetGenerators().size(), 5u); }},
        {"Delete removes the selection", Qt::Key_Delete, false, false,
         [&] { GenEdSelectOnly(model, {names["B"]}); }, [&] {
             // The copy made by Ctrl+D stays, so the count is 5 - 1 = 4. Its name differs from B,
             // otherwise the search below would still find one.
             EXPECT_EQ(model.GetGenerators().size(), 4u);
             EXPECT_EQ(GenEdFind(model, "B"), nullptr);
         }},
        {"Delete with nothing selected still refreshes", Qt::Key_Delete, false, false,
         [&] { model.SetAllSelected(false, false); }, [&] { EXPECT_EQ(model.GetGenerators().size(), 4u); }},
    };
    for (const SKeyCase& keyCase : aCases)
    {
        SCOPED_TRACE(keyCase.m_pName);
        keyCase.m_setUp();
        // The key event itself carries no modifiers, so Ctrl and Shift have to be in place here
        // before the key is sent.
        tree.m_app.m_bCtrl = keyCase.m_bCtrl;
        tree.m_app.m_bShift = keyCase.m_bShift;
        // Read after the set-up, so that refreshes caused by preparing the selection are not
        // credited to the key.
        const int nRefreshes = tree.m_app.m_nEditorRefreshes;
        GenEdKey(tree.Editor(), keyCase.m_nKey);
        tree.m_app.m_bCtrl = false;
        tree.m_app.m_bShift = false;
        keyCase.m_check();
        // Holds for every case, including plain V, which changes nothing, and Delete without a
        // selection.
        EXPECT_GT(tree.m_app.m_nEditorRefreshes, nRefreshes);
    }
}

// Clicks and drags at positions worked out from the icons' targets. With three children the root
// is at (0, 0) and A, B and C are at (-4, 4), (0, 4) and (4, 4).
TEST(CGenerationEditor, ClicksAndRubberBandsSelectByHitTests)
{
    ClearTestSettings();
    SGenerationEditorTree tree;
    CTreeModel& model = tree.Model();
    GenEdNames names = GenEdRootNames(model);
    GenEdAdd(model, names, "A", "R");
    GenEdAdd(model, names, "B", "R");
    GenEdAdd(model, names, "C", "R");
    tree.Attach();
    tree.FinishGlide();
    const std::array<float, 2> afA = names["A"]->GetEditorTarget();

    // Within one unit of an icon a click selects it alone.
    tree.ClickAt({afA[0] + 0.5f, afA[1] + 0.5f});
    // The click was half a unit off on both axes, about 0.71 away in a straight line and so within
    // the one unit.
    EXPECT_TRUE(names["A"]->IsSelected());
    EXPECT_FALSE(names["B"]->IsSelected());
    // Beyond it, over empty space, the click clears the selection.
    tree.ClickAt({afA[0], afA[1] + 2.0f});
    EXPECT_FALSE(names["A"]->IsSelected());
    // Ctrl toggles.
    tree.m_app.m_bCtrl = true;
    // B is clicked twice and C once, so toggling leaves B off and C on.
    tree.ClickAt(names["B"]->GetEditorTarget());
    tree.ClickAt(names["C"]->GetEditorTarget());
    tree.ClickAt(names["B"]->GetEditorTarget());
    tree.m_app.m_bCtrl = false;
    EXPECT_FALSE(names["B"]->IsSelected());
    EXPECT_TRUE(names["C"]->IsSelected());

    // A box around A and B from empty space selects those two.
    tree.DragTo({afA[0] - 1.5f, afA[1] + 1.5f}, {names["B"]->GetEditorTarget()[0] + 0.5f, afA[1] - 1.0f});
    // The box ran from (-5.5, 5.5) to (0.5, 3). It holds A and B, while C at x = 4 lies to its
    // right and the root at y = 0 below it. Its start is about 2.1 units from A; starting on the
    // icon would have dragged A instead.
    EXPECT_TRUE(names["A"]->IsSelected());
    EXPECT_TRUE(names["B"]->IsSelected());
    EXPECT_FALSE(names["C"]->IsSelected());
    EXPECT_FALSE(names["R"]->IsSelected());

    // The midpoint of a link picks the link.
    model.SetAllSelected(false, false);
    const std::array<float, 2> afR = names["R"]->GetEditorTarget();
    const std::array<float, 2> afC = names["C"]->GetEditorTarget();
    // Halfway between (0, 0) and (4, 4) is (2, 2), about 2.8 units from both icons, so no
    // generator is hit ahead of the link.
    tree.ClickAt({(afR[0] + afC[0]) / 2.0f, (afR[1] + afC[1]) / 2.0f});
    std::vector<CLink*> apIntoC;
    model.GetLinksTo(names["C"], apIntoC);
    // Has to stop the test on a mismatch, since front() on an empty vector is undefined.
    ASSERT_EQ(apIntoC.size(), 1u);
    EXPECT_TRUE(apIntoC.front()->IsSelected());
}

// Drops one generator on another that accepts children, then on five that do not, comparing the
// parent, the targets and the number of undo steps each time.
TEST(CGenerationEditor, DraggingOntoAGeneratorRelinksItAsOneUndoStep)
{
    ClearTestSettings();
    SGenerationEditorTree tree;
    CTreeModel& model = tree.Model();
    GenEdNames names = GenEdRootNames(model);
    GenEdAdd(model, names, "A", "R");
    GenEdAdd(model, names, "B", "R");
    GenEdAdd(model, names, "L", "R", QStringLiteral("Leaf"));
    // The type doubles as the generator's name, so the refusal loop below can look it up by the
    // same string.
    for (const char* szType : {"Cap", "Knot", "Fin", "Blank"})
        GenEdAdd(model, names, QString::fromLatin1(szType), "R", QString::fromLatin1(szType));
    tree.Attach();
    tree.FinishGlide();
    // Empties the stacks so that the sizes checked below count the drags alone and not the set-up.
    tree.m_document.ClearUndoStacks(true, true);

    tree.DragTo(names["B"]->GetEditorTarget(), names["A"]->GetEditorTarget());
    EXPECT_EQ(model.GetParentGenerator(names["B"]), names["A"]);
    // B went from level 1 to 2, since its level follows the new parent A at level 1.
    EXPECT_EQ(names["B"]->GetLevel(), 2);
    EXPECT_EQ(GenEdLastUndo(tree.m_document), QStringLiteral("link creation"));
    // Replacing the link and changing the level are recorded together, so one undo puts both back.
    EXPECT_EQ(tree.m_document.GetUndoSteps().size(), 1u);
    // The relink moved icons to new targets. The next drag starts from such a target, so the icons
    // have to arrive first.
    tree.FinishGlide();

    // Leaves, caps, knots, fins and blanks take no children: the icon springs back and nothing is linked.
    const std::array<float, 2> afA = names["A"]->GetEditorTarget();
    for (const char* szTarget : {"L", "Cap", "Knot", "Fin", "Blank"})
    {
        SCOPED_TRACE(szTarget);
        tree.DragTo(afA, names[szTarget]->GetEditorTarget());
        EXPECT_EQ(model.GetParentGenerator(names["A"]), names["R"]);
        // The target never changed; the progress of 0 checked next shows that the dragged icon is
        // gliding back to it.
        EXPECT_EQ(names["A"]->GetEditorTarget(), afA);
        EXPECT_EQ(tree.Editor().GetAnimationT(), 0.0f);
        // Still the one step from the successful drag: a refused drop records nothing.
        EXPECT_EQ(tree.m_document.GetUndoSteps().size(), 1u);
        tree.FinishGlide();
    }

    GenEdUndo(tree.m_document);
    // Fetched by name after the undo instead of reusing the pointer in the map.
    CGenerator* pB = GenEdFind(model, "B");
    ASSERT_NE(pB, nullptr);
    EXPECT_EQ(model.GetParentGenerator(pB), model.GetTreeGenerator());
}

// Drops an icon into a gap of its own row and checks both its new place and the order value behind
// it.
TEST(CGenerationEditor, DraggingAlongARowReordersItAsOneUndoStep)
{
    ClearTestSettings();
    SGenerationEditorTree tree;
    CTreeModel& model = tree.Model();
    GenEdNames names = GenEdRootNames(model);
    GenEdAdd(model, names, "A", "R");
    GenEdAdd(model, names, "B", "R");
    GenEdAdd(model, names, "C", "R");
    tree.Editor().SetCompact(true);
    tree.Attach();
    tree.FinishGlide();
    tree.m_document.ClearUndoStacks(true, true);

    // C to the gap before A.
    const std::array<float, 2> afA = names["A"]->GetEditorTarget();
    // A is at x = -4, so the drop lands at -6.5 on the same row. That is left of A and clear of
    // its icon, so C is reordered and not linked below A.
    tree.DragTo(names["C"]->GetEditorTarget(), {afA[0] - 2.5f, afA[1]});
    tree.FinishGlide();
    EXPECT_LT(names["C"]->GetEditorTarget()[0], names["A"]->GetEditorTarget()[0]);
    // The order value must change along with the position, because it is what the model keeps for
    // the order within a row.
    EXPECT_LT(names["C"]->GetOrderValue(), names["A"]->GetOrderValue());
    EXPECT_EQ(GenEdLastUndo(tree.m_document), QStringLiteral("generator move"));
    EXPECT_EQ(tree.m_document.GetUndoSteps().size(), 1u);
    // The style is shared by all editors, so it goes back to standard for the tests that follow.
    tree.Editor().SetCompact(false);
}

// Runs each operation, checks its label and effect, undoes it and checks that the effect is gone,
// so each case starts from the same tree.
TEST(CGenerationEditor, OperationsRecordTheirUndoSteps)
{
    ClearTestSettings();
    SGenerationEditorTree tree;
    CTreeModel& model = tree.Model();
    GenEdNames names = GenEdRootNames(model);
    GenEdAdd(model, names, "A", "R");
    GenEdAdd(model, names, "B", "R");
    GenEdAdd(model, names, "a1", "A");
    // Gives a1 a child, so the conversion case can show that links below the converted generator
    // are carried over.
    GenEdAdd(model, names, "Leaves", "a1", QStringLiteral("BatchedLeaf"));
    tree.Attach();
    CGenerationEditor& editor = tree.Editor();

    // An operation with the undo label it should leave, plus one check for after it ran and one
    // for after it was undone.
    struct SOperationCase
    {
        const char* m_pName;
        std::function<void()> m_run;
        const char* m_pLabel;
        std::function<void()> m_checkDone;
        std::function<void()> m_checkUndone;
    };
    // The lambdas look generators up by name on each call. Deletion, conversion and undo change
    // which objects the model holds, so pointers from the name map would not do here.
    const std::vector<SOperationCase> aCases = {
        {"move right", [&] { GenEdSelectOnly(model, {GenEdFind(model, "A")}); editor.MoveSelectionRight(); },
         "generator move",
         [&] { EXPECT_GT(GenEdFind(model, "A")->GetOrderValue(), GenEdFind(model, "B")->GetOrderValue()); },
         [&] { EXPECT_LT(GenEdFind(model, "A")->GetOrderValue(), GenEdFind(model, "B")->GetOrderValue()); }},
        {"move left", [&] { GenEdSelectOnly(model, {GenEdFind(model, "B")}); editor.MoveSelectionLeft(); },
         "generator move",
         [&] { EXPECT_LT(GenEdFind(model, "B")->GetOrderValue(), GenEdFind(model, "A")->GetOrderValue()); },
         [&] { EXPECT_GT(GenEdFind(model, "B")->GetOrderValue(), GenEdFind(model, "A")->GetOrderValue()); }},
        {"move up", [&] { GenEdSelectOnly(model, {GenEdFind(model, "B")}); editor.MoveSelectionUp(); },
         "generator move", [&] { EXPECT_EQ(GenEdFind(model, "B")->GetLevel(), 2); },
         [&] { EXPECT_EQ(GenEdFind(model, "B")->GetLevel(), 1); }},
        {"icon colour", [&] {
             GenEdSelectOnly(model, {GenEdFind(model, "B")});
             // The colour is pure red, so the green component drops to 0, and the undo check
             // expects 1 again. Checking green is what tells the two states apart.
             editor.ForegroundColorChanged(QColor(255, 0, 0));
         },
         "icon colour", [&] { EXPECT_EQ(GenEdFind(model, "B")->GetForegroundIconColor()[1], 0.0f); },
         [&] { EXPECT_EQ(GenEdFind(model, "B")->GetForegroundIconColor()[1], 1.0f); }},
        {"delete", [&] { GenEdSelectOnly(model, {GenEdFind(model, "B")}); editor.DeleteSelection(); },
         "object deletion", [&] { EXPECT_EQ(GenEdFind(model, "B"), nullptr); },
         [&] { EXPECT_NE(GenEdFind(model, "B"), nullptr); }},
        {"convert keeps the children on the replacement", [&] {
             model.SetAllSelected(false, false);
             // The generator to convert is passed in, so the conversion has to work with nothing
             // selected.
             editor.ConvertGenerator(GenEdFind(model, "a1"), QStringLiteral("Leaf Mesh"));
         },
         "generator conversion", [&] {
             std::vector<CGenerator*> apA;
             model.GetChildGenerators(GenEdFind(model, "A"), apA);
             // Inside a lambda a failed ASSERT returns from the lambda alone, which is enough to
             // keep front() off an empty vector.
             ASSERT_EQ(apA.size(), 1u);
             EXPECT_EQ(apA.front()->GetTemplateNode()->GetTypeKey(), QStringLiteral("Leaf Mesh"));
             EXPECT_EQ(apA.front()->GetName(), QStringLiteral("a1"));
             EXPECT_EQ(model.GetParentGenerator(GenEdFind(model, "Leaves")), apA.front());
             // R, A, B, Leaves and the replacement make five: the old generator is gone and not
             // left beside the new one.
             EXPECT_EQ(model.GetGenerators().size(), 5u);
         },
         [&] {
             CGenerator* pOld = GenEdFind(model, "a1");
             ASSERT_NE(pOld, nullptr);
             EXPECT_EQ(pOld->GetTemplateNode()->GetTypeKey(), QStringLiteral("Branch"));
             EXPECT_EQ(model.GetParentGenerator(GenEdFind(model, "Leaves")), pOld);
             EXPECT_EQ(model.GetGenerators().size(), 5u);
         }},
    };
    for (const SOperationCase& operation : aCases)
    {
        SCOPED_TRACE(operation.m_pName);
        // Closes anything left open by the previous case first, otherwise it would be counted as
        // part of this operation.
        tree.m_document.FinalizeUndoStep();
        const size_t nSteps = tree.m_document.GetUndoSteps().size();
        operation.m_run();
        EXPECT_EQ(GenEdLastUndo(tree.m_document), QString::fromLatin1(operation.m_pLabel));
        // Relies on the label check above having closed the step. Exactly one more step means that
        // the operation was not split into several.
        EXPECT_EQ(tree.m_document.GetUndoSteps().size(), nSteps + 1);
        operation.m_checkDone();
        GenEdUndo(tree.m_document);
        // After an undo the application arranges the editor again.
        editor.ArrangeLayout();
        // Levels and order values are compared after the layout was arranged again, so the undone
        // state also has to survive that.
        operation.m_checkUndone();
    }

    // Converting needs exactly one parent: the tree generator has none and stays as it is.
    tree.m_app.m_strText.clear();
    // The message is checked along with the generator count, so the refusal is neither silent nor
    // half done.
    editor.ConvertGenerator(model.GetTreeGenerator(), QStringLiteral("Leaf Mesh"));
    EXPECT_NE(tree.m_app.m_strText.find("is not converted"), std::string::npos);
    EXPECT_EQ(model.GetGenerators().size(), 5u);
    // Moves the links forbid print why.
    GenEdSelectOnly(model, {GenEdFind(model, "a1")});
    // a1 is at level 2 and its parent A at level 1. One level down would put both on the same row,
    // so the link forbids it and the message names A.
    editor.MoveSelectionDown();
    EXPECT_NE(tree.m_app.m_strText.find("cannot move down a level due to its link from 'A'"), std::string::npos);
    EXPECT_EQ(GenEdFind(model, "a1")->GetLevel(), 2);
}

// Feeds the editor hand-made drop records over one icon: two malformed ones, one with an unknown
// id and one valid, and checks that the valid one alone records a step.
TEST(CGenerationEditor, DroppedAssetsReachTheirCandidatesAndUnknownIdsAreRefused)
{
    ClearTestSettings();
    SGenerationEditorTree tree;
    ASSERT_TRUE(tree.Load("Learning/Hazel.avp"));
    CTreeModel& model = tree.Model();
    tree.Attach();
    tree.FinishGlide();
    ASSERT_NE(model.GetAssets(), nullptr);
    ASSERT_FALSE(model.GetAssets()->GetMaterials().empty());
    const std::int32_t nMaterial = model.GetAssets()->GetMaterials().back().ID;
    CGenerator* pTarget = nullptr;
    // Takes the first generator that has an enabled property flagged kB1Multi. Once one is found,
    // the condition on pTarget keeps the inner loop from running for the rest.
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        const std::vector<SPropertyTemplate>& aTemplates = pGenerator->GetPropertyTemplates();
        for (int i = 0; i < int(aTemplates.size()) && pTarget == nullptr; ++i)
        {
            if (aTemplates[size_t(i)].HasB(SPropertyTemplate::kB1Multi) && pGenerator->IsPropertyEnabledAt(i))
                pTarget = pGenerator;
        }
    }
    ASSERT_NE(pTarget, nullptr);
    // The pixel's y is counted from the opposite edge to the one DropAsset uses, so the calls
    // below pass 600 - y.
    const std::array<float, 2> afPixel = tree.PixelOf(pTarget->GetEditorTarget());
    // Builds a drop from the first nBytes of a record, so a smaller number gives a truncated one;
    // it must not exceed the size of SAssetDrop. QByteArray copies the bytes, so the local record
    // may go away. The returned owner is a temporary that lives until the DropAsset call it
    // appears in has ended.
    const auto dropOf = [](const char* pFormat, std::uint32_t uKind, std::int32_t nId, int nBytes) {
        auto* pData = new QMimeData;
        SAssetDrop drop;
        drop.m_uKind = uKind;
        drop.m_uAssetId = std::uint32_t(nId);
        pData->setData(QLatin1String(pFormat), QByteArray(reinterpret_cast<const char*>(&drop), nBytes));
        return std::unique_ptr<QMimeData>(pData);
    };
    tree.m_document.ClearUndoStacks(true, true);
    // Short records and kinds that are not their format's are ignored.
    tree.Editor().DropAsset(*dropOf("AV_Material", SAssetDrop::AD_MATERIAL, nMaterial, 8), afPixel[0], 600 - afPixel[1]);
    // The full length this time, but the kind does not match the material format.
    tree.Editor().DropAsset(*dropOf("AV_Material", 5, nMaterial, 12), afPixel[0], 600 - afPixel[1]);
    // The stacks were cleared just before, so a null label means that neither drop recorded
    // anything.
    EXPECT_EQ(GenEdLastUndo(tree.m_document), QString());
    // An id the library does not hold is refused with a message.
    tree.Editor().DropAsset(*dropOf("AV_Material", SAssetDrop::AD_MATERIAL, 987654, 12), afPixel[0], 600 - afPixel[1]);
    EXPECT_NE(tree.m_app.m_strText.find("not in this tree's asset library"), std::string::npos);
    // The refusal is printed and still leaves the undo stack empty.
    EXPECT_EQ(GenEdLastUndo(tree.m_document), QString());
    // A real material lands on the generator under the pointer; with several candidates the menu
    // offers them and the first one is taken.
    tree.m_app.m_nMenuChoice = 0;
    tree.Editor().DropAsset(*dropOf("AV_Material", SAssetDrop::AD_MATERIAL, nMaterial, 12), afPixel[0], 600 - afPixel[1]);
    EXPECT_EQ(GenEdLastUndo(tree.m_document), QStringLiteral("dropped material"));
    // With a single candidate no menu is needed; the list may then be empty and the loop checks
    // nothing.
    for (const QString& strEntry : tree.m_app.m_astrMenu)
    {
        EXPECT_TRUE(strEntry.startsWith(QLatin1String("Replace "))) << strEntry.toStdString();
        EXPECT_TRUE(strEntry.endsWith(QLatin1String(" material"))) << strEntry.toStdString();
    }
}

// Uses the real main window, without the test application, to check that the editor switches to
// the tree opened last and that its clicks reach the property bar.
TEST(CGenerationEditor, TheGenerationDockFollowsTheActiveTreeWindow)
{
    ClearTestSettings();
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    auto* pDock = window.findChild<QDockWidget*>(QStringLiteral("GenerationDockWidget"));
    ASSERT_NE(pDock, nullptr);
    EXPECT_EQ(pDock->windowTitle(), QStringLiteral("Generation"));
    CGenerationEditor* pEditor = window.GetGenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    // The dock and its editor exist before any tree is open, so a null model is a normal state for
    // the editor.
    EXPECT_EQ(pEditor->GetModel(), nullptr);

    // The samples are found relative to the application binary; cleanPath resolves the ".." before
    // the path is opened.
    const QString strSamples = QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + "/../samples/Learning/";
    ASSERT_TRUE(window.OpenTree(QDir::cleanPath(strSamples + "Hazel.avp")));
    CTreeModel* pFirst = &window.GetActiveTreeWindow()->GetDocument().GetModel();
    EXPECT_EQ(pEditor->GetModel(), pFirst);
    ASSERT_TRUE(window.OpenTree(QDir::cleanPath(strSamples + "Bare_tree.avp")));
    CTreeModel* pSecond = &window.GetActiveTreeWindow()->GetDocument().GetModel();
    EXPECT_NE(pSecond, pFirst);
    // Opening the second tree makes its window the active one, and the editor follows without a
    // further call.
    EXPECT_EQ(pEditor->GetModel(), pSecond);
    // Its generators are laid out: the root at the origin, the others on their rows.
    for (CGenerator* pGenerator : pSecond->GetGenerators())
        EXPECT_FLOAT_EQ(pGenerator->GetEditorTarget()[1], 4.0f * float(pGenerator->GetLevel()));

    // A click on an icon selects its generator alone and shows it in the property bar, also after
    // the wind object was picked as the wind menu's "Edit wind properties..." picks it.
    pEditor->SetWindowSize(400, 600);
    pEditor->Zoom(0);
    CFan* pFan = pSecond->GetFan();
    ASSERT_NE(pFan, nullptr);
    window.GetActiveTreeWindow()->GetTreeWindow().SelectionChanged(false);
    pFan->SetSelected(true);
    window.SelectionChanged(true);
    // Confirms the starting point: the bar shows the wind object, so the later change can come
    // from the click alone.
    ASSERT_EQ(window.GetPropertyBar()->GetObjects(), std::vector<ZelPropertyContainer*>{pFan});
    CGenerator* pClicked = pSecond->GetGenerators().back();
    ClickEditorAt(*pEditor, pClicked->GetEditorTarget());
    EXPECT_TRUE(pClicked->IsSelected());
    // The wind object was selected outside the editor, yet a click on an icon has to clear it as
    // well, or two unrelated objects would be selected.
    EXPECT_FALSE(pFan->IsSelected());
    EXPECT_EQ(window.GetPropertyBar()->GetObjects(), std::vector<ZelPropertyContainer*>{pClicked});
    // Checks that the bar has built its entries for the generator and not merely taken note of the
    // object.
    EXPECT_FALSE(window.GetPropertyBar()->GetToolbox()->GetItems().empty());
    // The root's icon shows the tree's own settings.
    CGenerator* pRoot = pSecond->GetTreeGenerator();
    ClickEditorAt(*pEditor, pRoot->GetEditorTarget());
    EXPECT_EQ(window.GetPropertyBar()->GetObjects(), std::vector<ZelPropertyContainer*>{pRoot});
    EXPECT_FALSE(window.GetPropertyBar()->GetToolbox()->GetItems().empty());
    ClearTestSettings();
}

// Adds the same node type twice, first without a selection and then with one, to show what decides
// the level, the parent and the undo label.
TEST(CGenerationEditor, DefaultGeneratorsLandOnThePointerRowOrUnderTheSelection)
{
    ClearTestSettings();
    SGenerationEditorTree tree;
    CTreeModel& model = tree.Model();
    GenEdNames names = GenEdRootNames(model);
    GenEdAdd(model, names, "A", "R");
    GenEdAdd(model, names, "a1", "A");
    GenEdAdd(model, names, "a2", "a1");
    tree.Attach();
    tree.FinishGlide();
    // Stays -1 when no template matches, which the ASSERT below catches before it is used as an
    // index. Empty template slots are skipped.
    int nBranch = -1;
    for (std::uint32_t i = 0; i < model.GetNodeTemplateCount(); ++i)
    {
        if (model.GetNodeTemplate(i) != nullptr && model.GetNodeTemplate(i)->GetTypeKey() == QLatin1String("Branch"))
            nBranch = int(i);
    }
    ASSERT_GE(nBranch, 0);
    tree.m_document.ClearUndoStacks(true, true);

    // Nothing selected: a generator of its own on the row under the pointer.
    model.SetAllSelected(false, false);
    tree.MoveTo({1.5f, 12.0f});
    // Rows are 4 units apart, so y = 12 is row 12 / 4 = 3.
    EXPECT_EQ(tree.Editor().GetPointerRow(), 3);
    tree.Editor().AddDefaultGenerator(nBranch);
    // A new generator is appended to the model's list, so the last entry is the one just made.
    CGenerator* pLoose = model.GetGenerators().back();
    EXPECT_EQ(pLoose->GetLevel(), 3);
    EXPECT_EQ(model.GetParentGenerator(pLoose), nullptr);
    EXPECT_TRUE(pLoose->IsSelected());
    EXPECT_EQ(GenEdLastUndo(tree.m_document), QStringLiteral("generator creation"));

    // With A selected: linked under it, one row further out, as one step of two actions.
    GenEdSelectOnly(model, {names["A"]});
    tree.Editor().AddDefaultGenerator(nBranch);
    CGenerator* pChild = model.GetGenerators().back();
    // The pointer still rests on row 3, but the selection takes precedence: the new generator goes
    // below A, on level 1 + 1 = 2.
    EXPECT_EQ(model.GetParentGenerator(pChild), names["A"]);
    EXPECT_EQ(pChild->GetLevel(), 2);
    EXPECT_TRUE(pChild->IsSelected());
    // The selection moves on to the new generator, so another addition would go below that one and
    // not beside it.
    EXPECT_FALSE(names["A"]->IsSelected());
    EXPECT_NE(pChild->GetName(), pLoose->GetName());
    // Creating the generator and linking it are two actions merged into one step, hence this label
    // instead of "generator creation".
    EXPECT_EQ(GenEdLastUndo(tree.m_document), QStringLiteral("multiple actions"));
}

// Resting the pointer on a generator's message badge shows the titles of its messages; elsewhere
// the editor shows no tooltip.
TEST(CGenerationEditor, AMessageBadgeShowsItsMessagesAsATooltip)
{
    ClearTestSettings();
    SGenerationEditorTree tree;
    CTreeModel& model = tree.Model();
    GenEdNames names = GenEdRootNames(model);
    CGenerator* pA = GenEdAdd(model, names, "A", "R");
    tree.Attach();
    tree.FinishGlide();
    QOpenGLWidget widget;
    widget.resize(600, 600);
    // The widget is local to the test, so it is detached again at the end, before it is destroyed.
    tree.Editor().SetWidget(&widget);

    // Two of the branch's nodes failed their weld, one was removed by its length.
    SGenerationMessageQueue& queue = *pA->GetMessageQueue();
    SMessageReporterObject first;
    SMessageReporterObject second;
    // The same message from two different reporters; Merge below combines them, and the tooltip
    // gives the count as "(2 nodes)".
    PostGenerationMessage(queue, 28, &first);
    PostGenerationMessage(queue, 28, &second);
    PostGenerationMessage(queue, 19, &first);
    queue.Merge();
    // Sends the help event straight to the widget and returns the tooltip's text, or a null string
    // when none is visible. The event position stays the same on every call, so it is the
    // preceding MoveTo that decides what is under the pointer.
    const auto toolTip = [&] {
        QHelpEvent help(QEvent::ToolTip, QPoint(300, 300), widget.mapToGlobal(QPoint(300, 300)));
        QCoreApplication::sendEvent(&widget, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // Over the icon itself there is no badge.
    tree.MoveTo(pA->GetEditorTarget());
    EXPECT_TRUE(toolTip().isEmpty());

    const float fAngle = 160.0f * 3.14159265f / 180.0f;
    const std::array<float, 2> afIcon = pA->GetEditorTarget();
    // The badge is looked for 1.1 units from the icon's centre at 160 degrees, which is about 1.03
    // to the left and 0.38 up the y axis.
    tree.MoveTo({afIcon[0] + 1.1f * std::cos(fAngle), afIcon[1] + 1.1f * std::sin(fAngle)});
    const QString strTip = toolTip();
    EXPECT_TRUE(strTip.contains(QString::fromUtf8(GetGenerationMessage(28)->m_szTitle) + QStringLiteral(" (2 nodes)")))
        << strTip.toStdString();
    EXPECT_TRUE(strTip.contains(QString::fromUtf8(GetGenerationMessage(19)->m_szTitle))) << strTip.toStdString();
    // Three messages were posted but two kinds remain after merging, so the text has two lines and
    // one line break.
    EXPECT_EQ(strTip.count(u'\n'), 1);
    tree.Editor().SetWidget(nullptr);
}
