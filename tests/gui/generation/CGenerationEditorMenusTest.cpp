/*
 * Drives the generation editor's context menus, slots, template picker and dock through GoogleTest
 * and checks what they do to a tree model, its undo stack and the stored settings. Each test
 * clears the settings, then builds a small tree by hand or opens a sample in a main window, sets
 * the selection flags, and builds a menu or calls a slot. Menu entries are looked up by their text
 * and triggered as a user would do it. Two fake hosts answer the file and import dialogs from
 * plain members, so a test fills those members before the command that asks. Results are read back
 * from the model, the undo steps or the widgets.
 */
#include "gui/generation/CGenerationEditor.h"

#include "app/MainWindow.h"
#include "assets/SImportOptions.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "gui/generation/CAddTemplateDialog.h"
#include "gui/generation/CGenerationEditorDockWidget.h"
#include "gui/generation/CGenerationEditorHost.h"
#include "gui/generation/CTemplateButton.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CWidgetKitHost.h"
#include "model/CTreeModel.h"
#include "tests/support/InstalledSamplePath.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"
#include "tests/support/GenerationEditorTestApp.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/TestPicturePath.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{

// The host of the main window, standing in for the save dialog and the tree window's commands.
class CGenMenuHost : public CGenerationEditorHost
{
public:
    bool HasActiveTreeWindow() override { return true; }
    // The scene commands append a short word to m_astrCalls in place of doing anything, so a call
    // made by a menu leaves a trace in call order and the model stays untouched.
    void AddCollisionObject(bool bCapsule) override { m_astrCalls.push_back(bCapsule ? "capsule" : "sphere"); }
    void GenerateCollisionPrimitives() override { m_astrCalls.push_back("primitives"); }
    void AddForceFromGenerators() override { m_astrCalls.push_back("geometry force"); }
    void AddForceOfKind(int nKind) override { m_astrCalls.push_back("force " + std::to_string(nKind)); }
    void SetForceActionIcon(QAction*, int, std::uint32_t) override {}
    void ShowSceneObjectMenu(ESceneObjectMenu) override {}
    // Both arguments are ignored: the answer is whatever m_strSavePath holds at that moment, so it
    // has to be set before SlotSaveAsTemplate() runs. Until then the string is null, which is also
    // what a cancelled Qt file dialog returns.
    QString GetSaveFileName(const QString&, const QString&) override { return m_strSavePath; }
    void DeleteSelectedSceneObjects() override { m_astrCalls.push_back("delete scene objects"); }
    void ShowMessagesDialog() override { m_astrCalls.push_back("messages"); }

    QString m_strSavePath;
    std::vector<std::string> m_astrCalls;
};

// The file dialog of the widget kit, answering one path.
class CGenMenuKitHost : public CWidgetKitHost
{
public:
    void EditColor(const QString&, const QColor&, QObject*, const char*, const QPoint&) override {}
    // The path comes back whatever filter the caller passes, so the editor must tell a template
    // from a model by the chosen path itself.
    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return m_strPath; }
    void ShowContextHelp(ZelPropertyContainer*, const QString&) override {}
    void EditSpline(const std::vector<CSplineProperty*>&, int, const QPoint&, float, float, int) override {}
    void ImportMaterialAsset() override {}
    void ImportMeshAsset() override {}
    void ShowAssetInPane(int, int) override {}
    // The question is counted before the answer is given, so a declined import raises
    // m_nImportQuestions as well. The generator choice is written to the caller's options in both
    // cases; the return value tells whether the import may go on. By default the answer is no.
    bool AskImportChoices(SImportOptions& choices) override
    {
        ++m_nImportQuestions;
        choices.m_bImportGenerators = m_bImportGenerators;
        return m_bAcceptImport;
    }

    QString m_strPath;
    int m_nImportQuestions = 0;
    bool m_bAcceptImport = false;
    bool m_bImportGenerators = true;
};

// Creates the file or empties an existing one; without a second argument it stays at zero bytes,
// enough where just the name matters. ASSERT_TRUE needs a function returning void and leaves this
// helper alone, so after a failed open the calling test still continues, with the failure
// recorded.
void GenMenuWrite(const QString& strPath, const QByteArray& bytes = QByteArray())
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The texts of a menu's entries, "-" for a separator and submenus as "title>".
QStringList GenMenuTexts(const QMenu& menu)
{
    QStringList astrTexts;
    // Texts are taken as they stand, shortcut part included, so an entry can read "Zoom all\tA"
    // with a tab in it. A submenu entry "Default generator" is listed as "Default generator>",
    // which lets a test tell a submenu from a plain command of the same name.
    for (const QAction* pAction : menu.actions())
        astrTexts << (pAction->isSeparator() ? QStringLiteral("-")
                                             : pAction->text() + (pAction->menu() != nullptr ? ">" : ""));
    return astrTexts;
}

// Finds the first entry whose text matches exactly, without looking into submenus, and gives
// nullptr when there is none. The ">" of GenMenuTexts() is not part of the text: "MyTrees>" in
// that list is found here as "MyTrees".
QAction* GenMenuFind(const QMenu& menu, const QString& strText)
{
    for (QAction* pAction : menu.actions())
    {
        if (pAction->text() == strText)
            return pAction;
    }
    return nullptr;
}

// Adds a named generator and sets its level by hand to one more than its parent's: below a parent
// of level 1 it gets 2, and without a parent it gets 1. The parent's level must therefore be right
// before its children are added.
CGenerator* GenMenuAdd(CTreeModel& model, const QString& strName, CGenerator* pParent,
                       const QString& strType = QStringLiteral("Branch"))
{
    CGenerator* pGenerator = AddTestGenerator(model, SGeneratorSetup(strType, pParent).Named(strName));
    pGenerator->SetLevel((pParent != nullptr ? pParent->GetLevel() : 0) + 1);
    return pGenerator;
}

// Clears the old selection first, so that of the generators just the listed ones end up selected.
// Because these are flags on the generators, the order of the list leaves no trace; commands that
// need a reference generator have to find it through the model's own order.
void GenMenuSelect(CTreeModel& model, std::initializer_list<CGenerator*> apSelected)
{
    model.SetAllSelected(false, false);
    for (CGenerator* pGenerator : apSelected)
        pGenerator->SetSelected(true);
}

// Closes the step in progress before counting, so that a change still being gathered is included.
// Called before a command, it also keeps earlier work from running into the step of that command.
int GenMenuSteps(CTreeDocument& document)
{
    document.FinalizeUndoStep();
    return int(document.GetUndoSteps().size());
}

QString GenMenuLastLabel(CTreeDocument& document)
{
    document.FinalizeUndoStep();
    // An empty stack gives a null string, because back() on an empty container is undefined. A
    // test that expects a label then fails on the comparison and does not crash.
    return document.GetUndoSteps().empty() ? QString() : document.GetUndoSteps().back().m_strDescription;
}

} // namespace

TEST(CGenerationEditorMenus, TheAddMenuFollowsTheTemplateFolderAndAddsBelowTheRoot)
{
    ClearTestSettings();
    SGenerationEditorTree tree;
    CTreeModel& model = tree.Model();
    CGenerator* pA = GenMenuAdd(model, "A", model.GetTreeGenerator());
    tree.Attach();
    CGenerationEditor& editor = tree.Editor();
    CGenMenuHost host;
    editor.SetHost(&host);

    // A template saved through the editor leaves no temporary file, and none where it could not be written.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    GenMenuSelect(model, {pA});
    host.m_strSavePath = folder.filePath("_Broad_Leaf.avt");
    editor.SlotSaveAsTemplate();
    ASSERT_TRUE(QFile::exists(host.m_strSavePath));
    host.m_strSavePath = folder.filePath("missing/x.avt");
    editor.SlotSaveAsTemplate();
    EXPECT_FALSE(QFile::exists(host.m_strSavePath));
    QFile::copy(folder.filePath("_Broad_Leaf.avt"), folder.filePath("conifers.AVT"));
    // The .sep file stands for a separator and shows up as "-" in the menu, while notes.txt must
    // not show up at all. The copy named conifers.AVT checks that the extension is matched without
    // regard to case.
    GenMenuWrite(folder.filePath("01.sep"));
    GenMenuWrite(folder.filePath("notes.txt"));
    ASSERT_TRUE(QDir(folder.path()).mkpath("My_Trees"));
    QFile::copy(folder.filePath("_Broad_Leaf.avt"), folder.filePath("My_Trees/inner.avt"));
    // The four files are _Broad_Leaf.avt, conifers.AVT, 01.sep and notes.txt. The folder My_Trees
    // is not a file, and entryList() does not descend, so inner.avt is not counted; a fifth entry
    // would be a leftover of one of the two saves.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 4) << "no temporary file is left behind";

    QMenu menu;
    editor.BuildAddMenu(&menu, folder.path());
    QStringList astrTexts = GenMenuTexts(menu);
    std::sort(astrTexts.begin(), astrTexts.end());
    // Sorting puts capitals before small letters, so "conifers" comes last; the order within the
    // menu is not what is tested here. File names lose the leading underscore and turn the others
    // into spaces, "_Broad_Leaf" to "Broad Leaf", whereas the folder "My_Trees" drops its
    // underscore altogether and reads "MyTrees".
    EXPECT_EQ(astrTexts, QStringList({"-", "Broad Leaf", "MyTrees>", "conifers"}));
    QAction* pSubmenu = GenMenuFind(menu, "MyTrees");
    ASSERT_NE(pSubmenu, nullptr);
    EXPECT_EQ(GenMenuTexts(*pSubmenu->menu()), QStringList({"inner"}));

    // The root folder ends with the default generators by name, each name once, and "From file...".
    QMenu root;
    // An empty folder path asks for the root menu, the one that also carries the default
    // generators and the file entry. The size is asserted next because the last two entries are
    // then reached by index.
    editor.BuildAddMenu(&root, QString());
    ASSERT_GE(root.actions().size(), 3);
    EXPECT_EQ(root.actions().back()->text(), QStringLiteral("From file..."));
    QAction* pDefaults = root.actions()[root.actions().size() - 2];
    ASSERT_NE(pDefaults->menu(), nullptr);
    EXPECT_EQ(pDefaults->text(), QStringLiteral("Default generator"));
    const QStringList astrDefaults = GenMenuTexts(*pDefaults->menu());
    QStringList astrSorted = astrDefaults;
    std::sort(astrSorted.begin(), astrSorted.end(),
              [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    astrSorted.removeDuplicates();
    // The expected list is the shown list itself, sorted by UTF-8 bytes and stripped of repeats.
    // Equality therefore proves both rules at once: an entry out of order or one listed twice
    // would make the two lists differ.
    EXPECT_EQ(astrDefaults, astrSorted);
    EXPECT_FALSE(astrDefaults.contains("Spine")) << "the first five templates are not offered";

    // With nothing selected a template lands below the root generator.
    model.SetAllSelected(false, false);
    // Base for the counts that follow. The template was saved with the childless A selected, so it
    // adds one generator, the default "Branch" makes it plus two and the template from a file plus
    // three; the declined and the generator-free imports must leave it there.
    const size_t nBefore = model.GetGenerators().size();
    GenMenuFind(menu, "Broad Leaf")->trigger();
    ASSERT_EQ(model.GetGenerators().size(), nBefore + 1);
    EXPECT_EQ(model.GetParentGenerator(model.GetGenerators().back()), model.GetTreeGenerator());
    // A default generator entry carries its template index.
    QAction* pBranch = GenMenuFind(*pDefaults->menu(), "Branch");
    ASSERT_NE(pBranch, nullptr);
    pBranch->trigger();
    EXPECT_EQ(model.GetGenerators().size(), nBefore + 2);
    EXPECT_EQ(model.GetGenerators().back()->GetTemplateNode()->GetTypeKey(), QStringLiteral("Branch"));

    // "From file..." takes a capitalised extension as a template too, not as a model to import.
    CGenMenuKitHost kit;
    // The widget kit keeps its host in one place shared by the whole process, while this one lives
    // on the stack of the test. It is therefore taken out again with a null pointer after use, or
    // later code would reach a destroyed object.
    CWidgetKitHost::Set(&kit);
    kit.m_strPath = folder.filePath("conifers.AVT");
    // Emptied so that the text printed when the count below is wrong comes from this import and
    // not from an earlier command.
    tree.m_app.m_strText.clear();
    GenMenuFind(root, "From file...")->trigger();
    CWidgetKitHost::Set(nullptr);
    EXPECT_EQ(model.GetGenerators().size(), nBefore + 3) << tree.m_app.m_strText;
    EXPECT_EQ(kit.m_nImportQuestions, 0) << "a template needs no import choices";

    // Any other file is a model: imported only with the kinds the import question allows.
    CWidgetKitHost::Set(&kit);
    kit.m_strPath = InstalledSamplePath("Learning/Hazel.avp");
    GenMenuFind(root, "From file...")->trigger();
    EXPECT_EQ(kit.m_nImportQuestions, 1);
    EXPECT_EQ(model.GetGenerators().size(), nBefore + 3) << "declined";
    // Three runs over the same file separate the two answers. Declined, nothing is added; accepted
    // with generators switched off, still nothing; accepted with generators on, the tree grows.
    // How much it grows depends on the sample, hence the comparison with "greater than" in the
    // last step.
    kit.m_bAcceptImport = true;
    kit.m_bImportGenerators = false;
    GenMenuFind(root, "From file...")->trigger();
    EXPECT_EQ(model.GetGenerators().size(), nBefore + 3) << "without generators";
    kit.m_bImportGenerators = true;
    GenMenuFind(root, "From file...")->trigger();
    CWidgetKitHost::Set(nullptr);
    EXPECT_GT(model.GetGenerators().size(), nBefore + 3);
    // The host is declared after the tree and so is destroyed before it. Detaching it here keeps
    // the editor from holding a pointer to a dead object while the tree is torn down.
    editor.SetHost(nullptr);
}

TEST(CGenerationEditorMenus, MenusShowTheirEntriesByTheSelection)
{
    ClearTestSettings();
    SGenerationEditorTree tree;
    CTreeModel& model = tree.Model();
    CGenerator* pA = GenMenuAdd(model, "A", model.GetTreeGenerator());
    CGenerator* pLeaves = GenMenuAdd(model, "Leaves", pA, "BatchedLeaf");
    CGenerator* pCap = GenMenuAdd(model, "Cap", pA, "Cap");
    tree.Attach();
    CGenerationEditor& editor = tree.Editor();

    GenMenuSelect(model, {pCap});
    QMenu cap;
    editor.BuildGeneratorMenu(&cap, false);
    EXPECT_FALSE(GenMenuTexts(cap).contains("Add geometry to selected>")) << "caps take no children";

    GenMenuSelect(model, {pLeaves});
    QMenu one;
    // The second argument tells whether the menu is opened from the ribbon. With false the layout
    // entries such as "Zoom all" are present; the same call with true further down leaves them
    // out.
    editor.BuildGeneratorMenu(&one, false);
    const QStringList astrOne = GenMenuTexts(one);
    EXPECT_TRUE(astrOne.contains("Add geometry to selected>")) << "batched leaves take children";
    EXPECT_FALSE(astrOne.contains("Upgrade legacy generator(s)..."));
    EXPECT_TRUE(astrOne.contains("Convert to 'Leaf Mesh'"));
    EXPECT_TRUE(astrOne.contains("Zoom all\tA"));
    EXPECT_EQ(astrOne.back(), QStringLiteral("Revert to saved"));
    EXPECT_TRUE(GenMenuFind(one, "Select")->menu()->actions().front()->isEnabled());
    QAction* pForceActions = GenMenuFind(one, "Geometry force actions");
    ASSERT_NE(pForceActions, nullptr);
    // This test creates no force, so the entry stays in the menu but is greyed out and its submenu
    // is empty. Tests that look for the entry must check isEnabled(), not just that it exists.
    EXPECT_FALSE(pForceActions->isEnabled());
    EXPECT_TRUE(pForceActions->menu()->actions().isEmpty());

    // Two selected: the "Select" entries are off; from the ribbon there are no layout options.
    GenMenuSelect(model, {pA, pLeaves});
    QMenu two;
    editor.BuildGeneratorMenu(&two, true);
    for (const QAction* pAction : GenMenuFind(two, "Select")->menu()->actions())
        EXPECT_TRUE(pAction->isSeparator() || !pAction->isEnabled()) << pAction->text().toStdString();
    EXPECT_TRUE(GenMenuTexts(two).contains("Add geometry to selected>"));
    EXPECT_FALSE(GenMenuTexts(two).contains("Zoom all\tA"));
    EXPECT_FALSE(GenMenuTexts(two).contains("Convert to 'Leaf Mesh'"));

    QMenu background;
    // Here the ribbon flag does not remove "Zoom all", unlike in the generator menu: it is
    // expected as the very first entry although the flag is true. What is missing instead are "Add
    // geometry" and "Randomize".
    editor.BuildBackgroundMenu(&background, true);
    const QStringList astrBackground = GenMenuTexts(background);
    EXPECT_EQ(astrBackground.front(), QStringLiteral("Zoom all\tA"));
    EXPECT_FALSE(astrBackground.contains("Add geometry>"));
    EXPECT_FALSE(astrBackground.contains("Randomize"));
    EXPECT_EQ(astrBackground.back(), QStringLiteral("Revert all to saved"));

    // Checked entries carry their mode; choosing one stores it.
    GenMenuFind(background, "Polygon count")->trigger();
    // The entry's number is stored twice, in the editor and under the settings key, and both have
    // to agree: the mode 3 must be found in either place after the trigger.
    EXPECT_EQ(editor.GetStatisticsMode(), 3);
    EXPECT_EQ(QSettings().value("preferences/gen_ed_times").toInt(), 3);
    QMenu* pOrientation = GenMenuFind(background, "Orientation")->menu();
    GenMenuFind(*pOrientation, "Landscape")->trigger();
    EXPECT_TRUE(CGenerationEditor::IsLandscape());
    EXPECT_FALSE(CGenerationEditor::IsAutomaticOrientation());
    GenMenuFind(*pOrientation, "Automatic")->trigger();
    EXPECT_TRUE(CGenerationEditor::IsAutomaticOrientation());
    EXPECT_TRUE(QSettings().value("preferences/gen_ed_auto_orient").toBool());
    // The orientation is read through static functions, so it does not belong to this editor alone
    // and would carry over into later tests. It is put back to portrait, and the settings written
    // by the triggered entries are cleared after that, since setting the orientation may come with
    // a stored value.
    editor.SetOrientation(CGenerationEditor::EOrientation::Portrait);
    ClearTestSettings();
}

TEST(CGenerationEditorMenus, CommandsRecordOneUndoStepEach)
{
    ClearTestSettings();
    SGenerationEditorTree tree;
    CTreeModel& model = tree.Model();
    CGenerator* pA = GenMenuAdd(model, "Branch", model.GetTreeGenerator());
    CGenerator* pB = GenMenuAdd(model, "Branch", model.GetTreeGenerator());
    CGenerator* pC = GenMenuAdd(model, "Branch 2", pA);
    tree.Attach();
    CGenerationEditor& editor = tree.Editor();
    CTreeDocument& document = tree.m_document;
    // Collects the spline properties of a generator, leaving out the other property kinds by the
    // cast. The list is fetched anew at each use, so no check works on pointers kept from before a
    // command.
    const auto curvesOf = [](CGenerator* pGenerator) {
        std::vector<ZelProperty*> apProperties;
        pGenerator->GetProperties(apProperties, false);
        std::vector<CSplineProperty*> apCurves;
        for (ZelProperty* pProperty : apProperties)
            if (auto* pCurve = dynamic_cast<CSplineProperty*>(pProperty))
                apCurves.push_back(pCurve);
        return apCurves;
    };
    // Without curves the loops in the checks below would run zero times and pass without testing
    // anything.
    ASSERT_FALSE(curvesOf(pA).empty());
    for (CSplineProperty* pCurve : curvesOf(pA))
    {
        // Gives A's curves values the commands must visibly change: a variance of 0.25, or the
        // curve's maximum if that is lower, and a cohesion of 0.5, which differs from both the 1.0
        // and the 0.8 set later. Seed curves keep their 0.5, which shows that they are skipped.
        pCurve->SetVariance(std::min(0.25f, pCurve->GetVarianceMaximum()));
        pCurve->SetCohesion(0.5f);
    }

    struct SGenMenuCommand
    {
        const char* m_pName;
        std::function<void()> m_run;
        const char* m_pLabel;
        std::function<void()> m_check;
    };
    // The commands run in this order on one tree and lean on each other. The first selects A and
    // B, and the following ones work on that selection; the colour reset needs the colour picked
    // just before. Moving or removing an entry can therefore break a later one.
    const std::vector<SGenMenuCommand> aCommands = {
        {"clear variances", [&] { GenMenuSelect(model, {pA, pB}); editor.SlotClearVariances(); }, "Clear variances",
         [&] {
             for (CSplineProperty* pCurve : curvesOf(pA))
             {
                 const bool bSeed = pCurve->GetName().contains("Seed") || pCurve->GetName().contains("seed");
                 EXPECT_TRUE(bSeed || pCurve->GetVariance() == 0.0f) << pCurve->GetName().toStdString();
             }
         }},
        {"cohesive variances", [&] { editor.SlotCohesiveVariances(); }, "Cohesive variances",
         [&] {
             for (CSplineProperty* pCurve : curvesOf(pB))
             {
                 if (pCurve->GetName().contains("Seed") || pCurve->GetName().contains("seed"))
                     continue;
                 EXPECT_EQ(pCurve->GetCohesion(), 1.0f);
                 EXPECT_EQ(pCurve->GetDistribution(), CSplineProperty::kDistributionGaussian);
             }
         }},
        {"blended variances", [&] { editor.SlotBlendedVariances(); }, "Blended variances",
         [&] {
             for (CSplineProperty* pCurve : curvesOf(pA))
             {
                 const bool bSeed = pCurve->GetName().contains("Seed") || pCurve->GetName().contains("seed");
                 EXPECT_EQ(pCurve->GetCohesion(), bSeed ? 0.5f : 0.8f) << pCurve->GetName().toStdString();
             }
         }},
        {"unique names", [&] { editor.SlotUniqueNames(); }, "rename",
         [&] {
             // A and B both start as "Branch" and C as "Branch 2". One of the pair keeps its name,
             // here B, and A takes the next free number: 2 is already used by C, so it becomes
             // "Branch 3".
             EXPECT_EQ(pA->GetName(), QStringLiteral("Branch 3"));
             EXPECT_EQ(pB->GetName(), QStringLiteral("Branch"));
             EXPECT_EQ(pC->GetName(), QStringLiteral("Branch 2"));
         }},
        {"background colour picked", [&] {
             GenMenuSelect(model, {pA, pB});
             const std::array<float, 4> afBefore = pA->GetBackgroundIconColor();
             editor.SlotSetBackgroundColor();
             // Opening the picker changes nothing; only picked colours apply.
             EXPECT_EQ(pA->GetBackgroundIconColor(), afBefore);
             // Two colours are sent while the picker is open, yellow and then green, and together
             // they must make one undo step. The last one wins: red goes from 1.0 to 0.0 and green
             // stays at 1.0, which is what the check reads.
             editor.BackgroundColorChanged(QColor(255, 255, 0));
             editor.BackgroundColorChanged(QColor(0, 255, 0));
         },
         "icon colour",
         [&] {
             EXPECT_EQ(pA->GetBackgroundIconColor()[0], 0.0f);
             EXPECT_EQ(pB->GetBackgroundIconColor()[1], 1.0f);
         }},
        {"background colour reset", [&] { editor.SlotResetBackgroundColor(); }, "icon colour",
         [&] { EXPECT_EQ(pA->GetBackgroundIconColor(), pC->GetBackgroundIconColor()); }},
        {"revert", [&] { editor.RevertSelected(); }, "revert", [] {}},
    };
    // Empties both stacks so that building the tree leaves no steps behind and the first command
    // starts from a clean count.
    tree.m_document.ClearUndoStacks(true, true);
    for (const SGenMenuCommand& command : aCommands)
    {
        SCOPED_TRACE(command.m_pName);
        const int nSteps = GenMenuSteps(document);
        command.m_run();
        EXPECT_EQ(GenMenuSteps(document), nSteps + 1);
        EXPECT_EQ(GenMenuLastLabel(document), QString::fromLatin1(command.m_pLabel));
        command.m_check();
    }
    // The picker was left open by the colour command.
    QApplication::closeAllWindows();
}

TEST(CGenerationEditorMenus, SelectionCommandsPickByLikenessDescendantsAndListIndex)
{
    ClearTestSettings();
    SGenerationEditorTree tree;
    CTreeModel& model = tree.Model();
    CGenerator* pA = GenMenuAdd(model, "A", model.GetTreeGenerator());
    CGenerator* pB = GenMenuAdd(model, "B", model.GetTreeGenerator());
    CGenerator* pLeaves = GenMenuAdd(model, "Leaves", pA, "Leaf Mesh");
    CGenerator* pDeep = GenMenuAdd(model, "Deep", pLeaves, "Leaf Mesh");
    tree.Attach();
    CGenerationEditor& editor = tree.Editor();

    // The leaves are named first on purpose. In the model's order A comes before them, so the
    // leaves are the reference and the other "Leaf Mesh", Deep, is picked. Were the order of this
    // list to count, A would be the reference and the second branch, B, would be picked instead.
    GenMenuSelect(model, {pLeaves, pA});
    editor.SlotSelectAllLike();
    EXPECT_TRUE(pDeep->IsSelected()) << "the last selected in the model's order is the reference";
    EXPECT_FALSE(pB->IsSelected());
    GenMenuSelect(model, {pA});
    // A has no branch among its descendants, so nothing below it is added here. The next command
    // then starts from A again and takes the whole depth, the leaves and the generator below them,
    // but not the sibling B.
    editor.SlotSelectAllLikeDescendants();
    EXPECT_FALSE(pLeaves->IsSelected());
    editor.SlotSelectAllDescendants();
    EXPECT_TRUE(pLeaves->IsSelected());
    EXPECT_TRUE(pDeep->IsSelected());
    EXPECT_FALSE(pB->IsSelected());
    GenMenuSelect(model, {pLeaves});
    // Deep is of the same type as the selected leaves, so the changed colour is the one thing that
    // can keep it out of the result.
    pDeep->SetBackgroundIconColor({0.5f, 0.5f, 0.5f, 1.0f});
    editor.SlotSelectAllLikeSameColor();
    EXPECT_FALSE(pDeep->IsSelected());

    // Forces are named by their place in the model's list; an index past its end selects nothing.
    CForceObject* pFirst = model.CreateForce(CForceObject::knTypeCurl);
    CForceObject* pSecond = model.CreateForce(CForceObject::knTypeGeometry);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    QAction action;
    // The slot learns which force is meant from the data of the action that triggered it, so it
    // must be reached through a connected action. One action with changing data stands in for
    // several menu entries.
    QObject::connect(&action, &QAction::triggered, &editor, &CGenerationEditor::SlotSelectForce);
    action.setData(CGenerationEditor::knAllGeometryForcesData);
    action.trigger();
    EXPECT_TRUE(pSecond->IsSelected());
    EXPECT_FALSE(pFirst->IsSelected());
    action.setData(CGenerationEditor::knFirstForceIndexData);
    action.trigger();
    EXPECT_TRUE(pFirst->IsSelected());
    EXPECT_FALSE(pSecond->IsSelected());
    // With two forces in the list the valid indices are 0 and 1. Index 7 must leave the selection
    // as it was, not clear it, so the first force stays selected.
    action.setData(CGenerationEditor::knFirstForceIndexData + 7);
    action.trigger();
    EXPECT_TRUE(pFirst->IsSelected());
    // Called directly, without an action, it does nothing.
    editor.SlotSelectForce();
    EXPECT_TRUE(pFirst->IsSelected());

    // A geometry force made of generators is offered in the generator menu by its list index.
    ZelProperty* pSource = pSecond->FindProperty(QStringLiteral("Mesh:Source"));
    pSource->SetInt(CForceObject::knSourceGenerators);
    pSource->Update();
    GenMenuSelect(model, {pB});
    QMenu menu;
    editor.BuildGeneratorMenu(&menu, true);
    QMenu* pActions = GenMenuFind(menu, "Geometry force actions")->menu();
    ASSERT_TRUE(pActions->isEnabled());
    // value(0) yields a null pointer on an empty list, where an index operator would be out of
    // range, so a missing entry is caught by the assertion below.
    QAction* pAddTo = GenMenuFind(*pActions, "Add selected to")->menu()->actions().value(0);
    ASSERT_NE(pAddTo, nullptr);
    // The entry carries 1, the place of the second force in the model's whole list. Counted among
    // the offered forces alone it would be 0, which would lead the slot to the curl force.
    EXPECT_EQ(pAddTo->data().toInt(), 1);
    pAddTo->trigger();
    std::vector<CGenerator*> apForceGenerators;
    pSecond->GetGenerators(apForceGenerators);
    EXPECT_EQ(apForceGenerators, std::vector<CGenerator*>{pB});
}

TEST(CGenerationEditorMenus, LegacyGeneratorsAreUpgradedWithTheDialogsChoices)
{
    ClearTestSettings();
    SGenerationEditorTree tree;
    CTreeModel& model = tree.Model();
    CGenerator* pSpine = GenMenuAdd(model, "Old trunk", model.GetTreeGenerator(), "Spine");
    tree.Attach();
    CGenerationEditor& editor = tree.Editor();
    bool bSpines = false;
    bool bLeaves = false;
    model.SetAllSelected(false, false);
    // The return value speaks of the whole tree, the two flags of the selection. With nothing
    // selected the old trunk is still found, yet bSpines stays false, and the upgrade that follows
    // must leave the very same object in its place.
    EXPECT_TRUE(editor.FindLegacyGenerators(bSpines, bLeaves));
    EXPECT_FALSE(bSpines);
    editor.SlotUpgradeLegacyGenerators();
    EXPECT_EQ(model.GetGenerators()[1], pSpine) << "nothing selected: nothing upgraded";

    GenMenuSelect(model, {pSpine});
    QMenu menu;
    editor.BuildGeneratorMenu(&menu, false);
    ASSERT_NE(GenMenuFind(menu, "Upgrade legacy generator(s)..."), nullptr);
    tree.m_document.ClearUndoStacks(true, true);
    // The upgrade dialog blocks inside trigger() until it is closed, so the answer has to be
    // arranged beforehand. The zero timer fires once the dialog's event loop runs; it then finds
    // the visible window by its title, checks that just the spine choices are shown, and presses
    // the button.
    QTimer::singleShot(0, [] {
        for (QWidget* pWidget : QApplication::topLevelWidgets())
        {
            if (pWidget->windowTitle() == QLatin1String("Upgrade") && pWidget->isVisible())
            {
                EXPECT_TRUE(pWidget->findChild<QWidget*>("m_pwSpinesGroup")->isVisible());
                EXPECT_FALSE(pWidget->findChild<QWidget*>("m_pwLeavesGroup")->isVisible());
                pWidget->findChild<QPushButton*>("m_pwUpgradeNow")->click();
            }
        }
    });
    GenMenuFind(menu, "Upgrade legacy generator(s)...")->trigger();
    bool bSpine = false;
    bool bBranch = false;
    // The result is searched for in the model's list by type and name, not through pSpine, because
    // the upgrade may put a new object in the place of the old one. No spine may remain, and a
    // branch must have taken over the old name.
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        bSpine = bSpine || pGenerator->GetTemplateNode()->GetTypeKey() == QLatin1String("Spine");
        bBranch = bBranch || (pGenerator->GetTemplateNode()->GetTypeKey() == QLatin1String("Branch") &&
                              pGenerator->GetName() == QLatin1String("Old trunk"));
    }
    EXPECT_FALSE(bSpine);
    EXPECT_TRUE(bBranch);
    EXPECT_EQ(GenMenuLastLabel(tree.m_document), QStringLiteral("Upgrade generator"));
}

// The picker reads "templates" beside the application folder: here a folder of the test's own.
class CGenMenuPickerApp : public CGenerationEditorTestApp
{
public:
    // Points at the "bin" folder of the temporary directory, so that the sibling "templates" is
    // the one the test has filled. It must be set before the dialog is built, as the catalogue is
    // checked right after construction.
    QString GetAppDirectory() override { return m_strAppDirectory; }
    QString m_strAppDirectory;
};

TEST(CGenerationEditorMenus, ThePickerListsTemplatesByFolderAndAddsTheClickedOne)
{
    ClearTestSettings();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SGenerationEditorTree source;
    CTreeModel& sourceModel = source.Model();
    GenMenuSelect(sourceModel, {GenMenuAdd(sourceModel, "Twig", sourceModel.GetTreeGenerator())});
    ASSERT_TRUE(QDir(folder.path()).mkpath("bin"));
    ASSERT_TRUE(QDir(folder.path()).mkpath("templates/Conifers"));
    ASSERT_TRUE(QDir(folder.path()).mkpath("templates/Empty"));
    ASSERT_TRUE(source.m_document.SaveAsTemplate(folder.filePath("templates/__Oak_tree_01.avt")));
    // A text file with the same base name as the template supplies its description, which is
    // expected both in the catalogue and as the button's tool tip.
    GenMenuWrite(folder.filePath("templates/__Oak_tree_01.txt"), "A broad oak.");
    QFile::copy(folder.filePath("templates/__Oak_tree_01.avt"), folder.filePath("templates/Conifers/Pine.avt"));

    CGenMenuPickerApp app;
    app.m_strAppDirectory = folder.filePath("bin");
    // A second document receives the template. The "Twig" found at the end can thus only have come
    // out of the saved file, not from the source tree that was used to write it.
    CTreeDocument document;
    app.SetDocument(&document);
    CGenerationEditor editor;
    editor.SetModel(&document.GetModel());
    CAddTemplateDialog dialog(nullptr, &editor);
    const std::vector<STemplateCategory>& aCatalogue = dialog.GetCatalogue();
    // The three categories are the templates folder itself, which has an empty name and comes
    // first, then Conifers and Empty. A folder without templates still counts, and it gets its own
    // list widget further down.
    ASSERT_EQ(aCatalogue.size(), 3u);
    EXPECT_TRUE(aCatalogue.front().m_strName.isEmpty());
    ASSERT_EQ(aCatalogue.front().m_aEntries.size(), 1u);
    EXPECT_EQ(aCatalogue.front().m_aEntries.front().m_strName, QStringLiteral("Oak tree 01"));
    EXPECT_EQ(aCatalogue.front().m_aEntries.front().m_strDescription, QStringLiteral("A broad oak."));

    QStringList astrHeadings;
    QStringList astrNames;
    for (const QLabel* pLabel : dialog.findChildren<QLabel*>())
    {
        // A label inside a template button is a template's name, any other label a folder heading.
        // The unnamed top category has no heading, so two headings stand against three lists.
        if (dynamic_cast<CTemplateButton*>(pLabel->parentWidget()) != nullptr)
            astrNames << pLabel->text();
        else
            astrHeadings << pLabel->text();
    }
    astrHeadings.sort();
    astrNames.sort();
    EXPECT_EQ(astrHeadings, QStringList({"Conifers", "Empty"}));
    EXPECT_EQ(astrNames, QStringList({"Oak tree 01", "Pine"}));
    EXPECT_EQ(dialog.findChildren<QWidget*>("m_pTemplateList").size(), 3);

    dialog.resize(600, 600);
    dialog.show();
    const QString strShot = TestPicturePath(QStringLiteral("template_picker.png"));
    EXPECT_TRUE(dialog.grab().save(strShot));

    // A click adds the template below the root of the active tree.
    CTemplateButton* pOak = nullptr;
    // The buttons have no meta-object of their own: found by name, then cast.
    for (QWidget* pWidget : dialog.findChildren<QWidget*>("NewTemplateButton"))
    {
        auto* pButton = dynamic_cast<CTemplateButton*>(pWidget);
        if (pButton != nullptr && pButton->GetLabel()->text() == QLatin1String("Oak tree 01"))
            pOak = pButton;
    }
    ASSERT_NE(pOak, nullptr);
    EXPECT_EQ(pOak->GetToolButton()->toolTip(), QStringLiteral("A broad oak."));
    const size_t nBefore = document.GetModel().GetGenerators().size();
    pOak->GetToolButton()->click();
    ASSERT_EQ(document.GetModel().GetGenerators().size(), nBefore + 1);
    EXPECT_EQ(document.GetModel().GetGenerators().back()->GetName(), QStringLiteral("Twig"));
    dialog.hide();
}

TEST(CGenerationEditorMenus, TheDockEnablesItsButtonsAndCountsTheScene)
{
    ClearTestSettings();
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    CGenerationEditorDockWidget* pDock = window.GetGenerationDock();
    ASSERT_NE(pDock, nullptr);
    EXPECT_EQ(pDock->objectName(), QStringLiteral("Generation"));
    // Looks a ribbon button up by its text at each call, so the state read is that of the widget
    // now in the dock. Buttons without text cannot be told apart this way and are read by tool tip
    // below.
    const auto button = [&](const QString& strText) {
        for (QPushButton* pButton : pDock->findChildren<QPushButton*>("RibbonButton"))
        {
            if (pButton->text() == strText)
                return pButton;
        }
        // The cast is needed because the lambda's return type is deduced: a bare nullptr would
        // have a different type from the button pointer returned above, and the code would not
        // compile.
        return static_cast<QPushButton*>(nullptr);
    };
    for (const char* pText : {"Add", "Actions", "Randomize"})
    {
        ASSERT_NE(button(pText), nullptr) << pText;
        EXPECT_FALSE(button(pText)->isEnabled()) << pText;
    }
    EXPECT_TRUE(button("Upgrade")->isHidden());
    EXPECT_EQ(pDock->findChildren<QWidget*>("ToolbarSpacer").size(), 4);

    const QString strSamples = QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + "/../samples/Learning/";
    ASSERT_TRUE(window.OpenTree(QDir::cleanPath(strSamples + "Hazel.avp")));
    CTreeModel* pModel = pDock->GetEditor()->GetModel();
    ASSERT_NE(pModel, nullptr);
    EXPECT_TRUE(button("Add")->isEnabled());
    EXPECT_TRUE(button("Randomize")->isEnabled());
    EXPECT_TRUE(button("Upgrade")->isHidden());
    // The tool bar's buttons have no text of their own: the counts, in tool-bar order.
    QStringList astrCounts;
    for (QPushButton* pButton : pDock->GetFrame()->GetToolBar()->findChildren<QPushButton*>("RibbonButton"))
        astrCounts << pButton->toolTip() + "=" + pButton->text();
    // The labels must equal the model's own list sizes, so the test holds whatever the sample
    // contains. Mesh helpers are counted as half the geo captures: 6 captures would have to read
    // as 3.
    EXPECT_EQ(astrCounts,
              QStringList({"Forces=" + QString::number(pModel->GetForces().size()),
                           "Collision objects=" + QString::number(pModel->GetCollisionObjects().size()),
                           "Scene cameras=" + QString::number(pModel->GetSceneCameras().size()),
                           "Projectors=" + QString::number(pModel->GetProjectors().size()),
                           "Mesh helpers=" + QString::number(pModel->GetGeoCaptures().size() / 2)}));

    pModel->SetAllSelected(false, false);
    // Flags set straight on the model do not go through the window, so the change is announced by
    // hand before the buttons are read. The same is done after the generator is selected.
    window.SelectionChanged(false);
    EXPECT_FALSE(button("Actions")->isEnabled());
    pModel->GetGenerators().back()->SetSelected(true);
    window.SelectionChanged(false);
    EXPECT_TRUE(button("Actions")->isEnabled());
    const QString strShot = TestPicturePath(QStringLiteral("generation_dock.png"));
    EXPECT_TRUE(window.findChild<QDockWidget*>("GenerationDockWidget")->grab().save(strShot));
    ClearTestSettings();
}

TEST(CGenerationEditorMenus, TheDockFollowsTheEditModeAndTheLegacySelection)
{
    ClearTestSettings();
    SGenerationEditorTree tree;
    CTreeModel& model = tree.Model();
    CGenerator* pLegacy = GenMenuAdd(model, "Old leaves", model.GetTreeGenerator(), "Leaf");
    CGenerator* pBranch = GenMenuAdd(model, "Branch", model.GetTreeGenerator());
    CGenerationEditorDockWidget dock(nullptr);
    // The ribbon has to be built before the first button lookup, since there is no main window
    // here to do it. The model goes straight to the dock's editor for the same reason.
    dock.BuildRibbon(QSurfaceFormat());
    dock.GetEditor()->SetModel(&model);
    const auto button = [&](const QString& strText) {
        for (QPushButton* pButton : dock.findChildren<QPushButton*>("RibbonButton"))
        {
            if (pButton->text() == strText)
                return pButton;
        }
        return static_cast<QPushButton*>(nullptr);
    };
    struct SGenMenuDockCase
    {
        const char* m_pName;
        int m_nManipulatorMode;
        CGenerator* m_pSelected;
        bool m_bAdd;
        bool m_bActions;
        bool m_bUpgrade;
    };
    // "Add" and "Randomize" share one flag: they depend on the mode, not on the selection.
    // "Actions" needs a selection and stays on during node editing. "Upgrade" is shown in all four
    // cases because the legacy leaf is in the tree, but is enabled just when that leaf is
    // selected.
    const SGenMenuDockCase aCases[] = {
        {"legacy present, none selected", 0, nullptr, true, false, false},
        {"a current generator selected", 0, pBranch, true, true, false},
        {"node editing", 1, pBranch, false, true, false},
        {"the legacy generator selected", 0, pLegacy, true, true, true},
    };
    for (const SGenMenuDockCase& dockCase : aCases)
    {
        SCOPED_TRACE(dockCase.m_pName);
        tree.m_app.m_nManipulatorMode = dockCase.m_nManipulatorMode;
        model.SetAllSelected(false, false);
        if (dockCase.m_pSelected != nullptr)
            dockCase.m_pSelected->SetSelected(true);
        // Neither the mode set on the test application nor the selection flags are announced to
        // the dock, so each case asks for the refresh itself before reading the buttons.
        dock.UpdateToolbar();
        EXPECT_EQ(button("Add")->isEnabled(), dockCase.m_bAdd);
        EXPECT_EQ(button("Randomize")->isEnabled(), dockCase.m_bAdd);
        EXPECT_EQ(button("Actions")->isEnabled(), dockCase.m_bActions);
        // isHidden() asks about the button itself. The dock is not shown in this test, so
        // isVisible() would be false for the button in any case and prove nothing.
        EXPECT_FALSE(button("Upgrade")->isHidden());
        EXPECT_EQ(button("Upgrade")->isEnabled(), dockCase.m_bUpgrade);
    }
}
