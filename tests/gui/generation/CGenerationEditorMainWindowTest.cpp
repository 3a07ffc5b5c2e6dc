#include "gui/generation/CGenerationEditor.h"

#include "app/CConsoleDock.h"
#include "app/CIdleScheduler.h"
#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/ZelProperty.h"
#include "gui/generation/CAddTemplateDialog.h"
#include "gui/generation/CGenerationEditorDockWidget.h"
#include "gui/generation/CTemplateButton.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "model/generators/CLink.h"
#include "nodes/CNode.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/NextModal.h"
#include "tests/support/WidgetTestApp.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// The generators the model holds now that it did not hold before.
std::vector<CGenerator*> GenMainNewGenerators(const CTreeModel& model, const std::vector<CGenerator*>& apBefore)
{
    std::vector<CGenerator*> apNew;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        if (std::find(apBefore.begin(), apBefore.end(), pGenerator) == apBefore.end())
            apNew.push_back(pGenerator);
    }
    return apNew;
}

// Added generators are the selection, and those that are not below another added one hang
// below the root.
void GenMainExpectAddedBelowRoot(const CTreeModel& model, const std::vector<CGenerator*>& apNew)
{
    const std::set<CGenerator*> setNew(apNew.begin(), apNew.end());
    for (CGenerator* pGenerator : model.GetGenerators())
        EXPECT_EQ(pGenerator->IsSelected(), setNew.count(pGenerator) == 1) << pGenerator->GetName().toStdString();
    int nTops = 0;
    for (CGenerator* pGenerator : apNew)
    {
        CGenerator* pParent = model.GetParentGenerator(pGenerator);
        if (setNew.count(pParent) == 0)
        {
            ++nTops;
            EXPECT_EQ(pParent, model.GetTreeGenerator()) << pGenerator->GetName().toStdString();
        }
    }
    EXPECT_GE(nTops, 1);
}

int GenMainUndoSteps(CTreeDocument& document)
{
    document.FinalizeUndoStep();
    return int(document.GetUndoSteps().size());
}

void GenMainUndo(MainWindow& window)
{
    // As the idle step does after every command.
    window.UpdateUndoMenu();
    for (QAction* pMenu : window.menuBar()->actions())
    {
        if (pMenu->text() == QLatin1String("&Edit") && pMenu->menu() != nullptr)
        {
            QAction* pUndo = pMenu->menu()->actions().front();
            ASSERT_TRUE(pUndo->isEnabled());
            pUndo->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no Edit menu";
}

// Clicks a button that opens a menu or dialog modally and runs the step on it. Whatever the step
// leaves open is closed, so that a failing step cannot hold the test; the timer dies with the
// call, so it never fires into a later test.
void GenMainClickIntoModal(QWidget* pButton, const std::function<void(QWidget*)>& step)
{
    bool bRan = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        bRan = true;
        QPointer<QWidget> pModal = QApplication::activePopupWidget();
        if (pModal == nullptr)
            pModal = QApplication::activeModalWidget();
        ASSERT_NE(pModal, nullptr) << "nothing opened";
        step(pModal);
        if (pModal != nullptr && pModal->isVisible())
        {
            ADD_FAILURE() << "left open: " << pModal->windowTitle().toStdString();
            pModal->close();
        }
    });
    timer.start(0);
    QTest::mouseClick(pButton, Qt::LeftButton);
    EXPECT_TRUE(bRan);
}

// Add > Default generator > the type, as the ribbon's menu offers it.
void GenMainAddDefault(QWidget* pAdd, const QString& strType)
{
    GenMainClickIntoModal(pAdd, [&](QWidget* pPopup) {
        auto* pMenu = qobject_cast<QMenu*>(pPopup);
        ASSERT_NE(pMenu, nullptr);
        QAction* pType = nullptr;
        for (QAction* pAction : pMenu->actions())
            if (pAction->text() == QLatin1String("Default generator") && pAction->menu() != nullptr)
                for (QAction* pDefault : pAction->menu()->actions())
                    if (pDefault->text() == strType)
                        pType = pDefault;
        pMenu->close();
        ASSERT_NE(pType, nullptr) << strType.toStdString();
        pType->trigger();
    });
}

// The first entry of the Edit menu (Undo) or the second (Redo), as the idle step labels it.
QAction* GenMainEditAction(MainWindow& window, int nIndex)
{
    window.UpdateUndoMenu();
    for (QAction* pMenu : window.menuBar()->actions())
    {
        if (pMenu->text() == QLatin1String("&Edit") && pMenu->menu() != nullptr &&
            pMenu->menu()->actions().size() > nIndex)
            return pMenu->menu()->actions()[nIndex];
    }
    return nullptr;
}

QString GenMainTypeOf(const CGenerator* pGenerator)
{
    return pGenerator->GetTemplateNode() != nullptr ? pGenerator->GetTemplateNode()->GetTypeKey() : QString();
}

// A tree of legacy generators written by the program's own writer: a spine trunk that asks for
// a cap and a frond, carrying legacy leaves.
void GenMainWriteLegacyTree(const QString& strPath)
{
    CTreeWindow tree;
    CTreeModel& model = tree.GetModel();
    CGenerator* pTrunk =
        AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Spine")).Named(QStringLiteral("Old trunk")));
    ASSERT_NE(pTrunk, nullptr);
    pTrunk->SetLevel(1);
    for (const char16_t* szKey : {u"Geometry Types:Cap", u"Geometry Types:Frond"})
    {
        ZelProperty* pProperty = pTrunk->FindProperty(szKey);
        ASSERT_NE(pProperty, nullptr);
        pProperty->SetBool(true);
    }
    CGenerator* pLeaves =
        AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Leaf"), pTrunk).Named(QStringLiteral("Old leaves")));
    ASSERT_NE(pLeaves, nullptr);
    pLeaves->SetLevel(2);
    ASSERT_TRUE(tree.SaveModel(strPath, nullptr));
}

const QStringList kastrGenMainInstalledTemplates = {"Broadleaf tree", "Conifer", "Grass", "Palm", "Shrub"};

// The running main window with one tree of the test's own open in it.
class CGenerationEditorMainWindow : public ::testing::Test
{
protected:
    // The tree at the path, opened as File > Open does; the console flushed so that its text is complete.
    CTreeSubWindow* Open(const QString& strPath)
    {
        EXPECT_TRUE(m_window.OpenTree(strPath));
        m_window.GetConsole()->Flush();
        return m_window.GetActiveTreeWindow();
    }
    // A copy of the installed Hazel, opened.
    CTreeSubWindow* OpenHazelCopy()
    {
        const QString strPath = m_folder.filePath("Hazel.avp");
        EXPECT_TRUE(QFile::copy(InstalledSamplePath("Learning/Hazel.avp"), strPath));
        return Open(strPath);
    }

    // Before the window, which needs the application and reads the settings.
    bool m_bSettingsCleared = (ClearTestSettings(), true);
    // Not shown: the offscreen platform cannot flush the tree's OpenGL view when a menu or dialog
    // runs its own event loop over it.
    MainWindow m_window;
    QTemporaryDir m_folder;
};

} // namespace

TEST_F(CGenerationEditorMainWindow, TheAddButtonOffersTheInstalledTemplatesAndWithShiftThePicker)
{
    const QString strPath = m_folder.filePath("Tree.avp");
    {
        CTreeWindow empty;
        ASSERT_TRUE(empty.SaveModel(strPath, nullptr));
    }
    CTreeSubWindow* pTreeWindow = Open(strPath);
    ASSERT_NE(pTreeWindow, nullptr);
    EXPECT_FALSE(m_window.GetConsole()->PlainText().contains("legacy generators"));
    CTreeDocument& document = pTreeWindow->GetDocument();
    CTreeModel& model = document.GetModel();
    QPushButton* pAdd = pTreeWindow->GetTreeWindow().GetRibbonButton(CTreeWindow::RB_ADD);
    ASSERT_NE(pAdd, nullptr);
    ASSERT_TRUE(pAdd->isEnabled());

    // Shift + add: the picker lists the installed templates; a click adds one in one undo step.
    model.SetAllSelected(false, false);
    std::vector<CGenerator*> apBefore = model.GetGenerators();
    int nSteps = GenMainUndoSteps(document);
    QTest::mouseClick(pAdd, Qt::LeftButton, Qt::ShiftModifier);
    auto* pPicker = m_window.findChild<CAddTemplateDialog*>();
    ASSERT_NE(pPicker, nullptr);
    EXPECT_TRUE(pPicker->isVisible());
    EXPECT_EQ(pPicker->windowTitle(), QStringLiteral("Add Geometry"));
    QStringList astrPicked;
    QToolButton* pConifer = nullptr;
    // The buttons have no meta-object of their own: found by name, then cast.
    for (QWidget* pWidget : pPicker->findChildren<QWidget*>("NewTemplateButton"))
    {
        auto* pButton = dynamic_cast<CTemplateButton*>(pWidget);
        ASSERT_NE(pButton, nullptr);
        astrPicked << pButton->GetLabel()->text();
        if (pButton->GetLabel()->text() == QLatin1String("Conifer"))
            pConifer = pButton->GetToolButton();
    }
    astrPicked.sort();
    EXPECT_EQ(astrPicked, kastrGenMainInstalledTemplates);
    ASSERT_NE(pConifer, nullptr);
    QTest::mouseClick(pConifer, Qt::LeftButton);
    const std::vector<CGenerator*> apConifer = GenMainNewGenerators(model, apBefore);
    ASSERT_FALSE(apConifer.empty());
    GenMainExpectAddedBelowRoot(model, apConifer);
    EXPECT_EQ(GenMainUndoSteps(document), nSteps + 1);
    pPicker->hide();
    GenMainUndo(m_window);
    EXPECT_EQ(model.GetGenerators().size(), apBefore.size());

    // Without Shift the add menu lists the same templates; choosing one adds it.
    model.SetAllSelected(false, false);
    apBefore = model.GetGenerators();
    nSteps = GenMainUndoSteps(document);
    QStringList astrMenu;
    GenMainClickIntoModal(pAdd, [&](QWidget* pPopup) {
        auto* pMenu = qobject_cast<QMenu*>(pPopup);
        ASSERT_NE(pMenu, nullptr);
        QAction* pShrub = nullptr;
        for (QAction* pAction : pMenu->actions())
        {
            if (pAction->data().toString().endsWith(".avt"))
                astrMenu << pAction->text();
            if (pAction->text() == QLatin1String("Shrub"))
                pShrub = pAction;
        }
        ASSERT_NE(pShrub, nullptr);
        QTest::mouseClick(pMenu, Qt::LeftButton, Qt::NoModifier, pMenu->actionGeometry(pShrub).center());
    });
    astrMenu.sort();
    EXPECT_EQ(astrMenu, kastrGenMainInstalledTemplates);
    EXPECT_FALSE(pPicker->isVisible());
    const std::vector<CGenerator*> apShrub = GenMainNewGenerators(model, apBefore);
    ASSERT_FALSE(apShrub.empty());
    GenMainExpectAddedBelowRoot(model, apShrub);
    EXPECT_EQ(GenMainUndoSteps(document), nSteps + 1);
}

TEST_F(CGenerationEditorMainWindow, ALegacyTreeWarnsAndTheDocksUpgradeReplacesItsGenerators)
{
    const QString strPath = m_folder.filePath("Legacy.avp");
    GenMainWriteLegacyTree(strPath);
    CTreeSubWindow* pTreeWindow = Open(strPath);
    ASSERT_NE(pTreeWindow, nullptr);
    EXPECT_EQ(m_window.GetConsole()->PlainText().count("This model uses legacy generators."), 1);
    CTreeDocument& document = pTreeWindow->GetDocument();
    CTreeModel& model = document.GetModel();
    CGenerationEditorDockWidget* pDock = m_window.GetGenerationDock();
    QPushButton* pUpgrade = nullptr;
    for (QPushButton* pButton : pDock->findChildren<QPushButton*>("RibbonButton"))
    {
        if (pButton->text() == QLatin1String("Upgrade"))
            pUpgrade = pButton;
    }
    ASSERT_NE(pUpgrade, nullptr);
    EXPECT_FALSE(pUpgrade->isHidden());

    // The upgrade works on the selected legacy generators.
    model.SetAllSelected(false, false);
    m_window.SelectionChanged(false);
    EXPECT_FALSE(pUpgrade->isEnabled());
    int nLegacy = 0;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        const QString strType = GenMainTypeOf(pGenerator);
        if (strType == QLatin1String("Spine") || strType == QLatin1String("Leaf"))
        {
            pGenerator->SetSelected(true);
            ++nLegacy;
        }
    }
    ASSERT_EQ(nLegacy, 2);
    m_window.SelectionChanged(false);
    ASSERT_TRUE(pUpgrade->isEnabled());

    const int nSteps = GenMainUndoSteps(document);
    bool bBothGroups = false;
    GenMainClickIntoModal(pUpgrade, [&](QWidget* pDialog) {
        ASSERT_EQ(pDialog->windowTitle(), QStringLiteral("Upgrade"));
        bBothGroups = pDialog->findChild<QWidget*>("m_pwSpinesGroup")->isVisible() &&
                      pDialog->findChild<QWidget*>("m_pwLeavesGroup")->isVisible();
        QTest::mouseClick(pDialog->findChild<QPushButton*>("m_pwUpgradeNow"), Qt::LeftButton);
    });
    EXPECT_TRUE(bBothGroups);

    // With the dialog's defaults: the trunk becomes a branch with cap and frond, the leaves leaf meshes.
    QStringList astrTypes;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        const QString strType = GenMainTypeOf(pGenerator);
        astrTypes << strType;
        if (pGenerator->GetName() == QLatin1String("Old trunk"))
        {
            EXPECT_EQ(strType, QStringLiteral("Branch"));
        }
        if (pGenerator->GetName() == QLatin1String("Old leaves"))
        {
            EXPECT_EQ(strType, QStringLiteral("Leaf Mesh"));
        }
    }
    EXPECT_FALSE(astrTypes.contains("Spine"));
    EXPECT_FALSE(astrTypes.contains("Leaf"));
    EXPECT_TRUE(astrTypes.contains("Cap"));
    EXPECT_TRUE(astrTypes.contains("Frond"));
    EXPECT_EQ(GenMainUndoSteps(document), nSteps + 1);
    EXPECT_EQ(document.GetUndoSteps().back().m_strDescription, QStringLiteral("Upgrade generator"));
    // The main loop's idle step after the change.
    emit m_window.GetScheduler().Idle();
    EXPECT_TRUE(pUpgrade->isHidden()) << "no legacy generator is left to upgrade";

    // One undo brings the legacy generators back, and with them the button.
    GenMainUndo(m_window);
    emit m_window.GetScheduler().Idle();
    astrTypes.clear();
    for (CGenerator* pGenerator : model.GetGenerators())
        astrTypes << GenMainTypeOf(pGenerator);
    EXPECT_TRUE(astrTypes.contains("Spine"));
    EXPECT_TRUE(astrTypes.contains("Leaf"));
    EXPECT_FALSE(astrTypes.contains("Cap"));
    EXPECT_FALSE(pUpgrade->isHidden());
}

// Caps, knots, fins and blanks carry nothing: with one selected, the Add menu's default
// generators and the geometry templates have nowhere to go. A batch of leaves takes children.
TEST_F(CGenerationEditorMainWindow, GeneratorsThatCarryNothingTakeNoChildGenerators)
{
    CTreeSubWindow* pTreeWindow = OpenHazelCopy();
    ASSERT_NE(pTreeWindow, nullptr);
    CTreeModel& model = pTreeWindow->GetDocument().GetModel();
    CGenerationEditor* pEditor = m_window.GetGenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    QPushButton* pAdd = pTreeWindow->GetTreeWindow().GetRibbonButton(CTreeWindow::RB_ADD);
    ASSERT_NE(pAdd, nullptr);
    const auto find = [&](const QString& strName) -> CGenerator* {
        for (CGenerator* pGenerator : model.GetGenerators())
            if (pGenerator->GetName() == strName)
                return pGenerator;
        return nullptr;
    };
    const auto selectOnly = [&](CGenerator* pGenerator) {
        model.SetAllSelected(false, false);
        pGenerator->SetSelected(true);
        m_window.SelectionChanged(false);
    };
    const auto addDefault = [&](const QString& strType) { GenMainAddDefault(pAdd, strType); };
    const auto offersGeometry = [&] {
        QMenu menu;
        pEditor->BuildGeneratorMenu(&menu, false);
        for (QAction* pAction : menu.actions())
            if (pAction->text() == QLatin1String("Add geometry to selected"))
                return true;
        return false;
    };
    CGenerator* pTwigs = find(QStringLiteral("Twigs"));
    ASSERT_NE(pTwigs, nullptr);
    selectOnly(pTwigs);
    EXPECT_TRUE(offersGeometry());

    for (const char* szType : {"Cap", "Knot", "Fin", "Blank"})
    {
        SCOPED_TRACE(szType);
        selectOnly(pTwigs);
        std::vector<CGenerator*> apBefore = model.GetGenerators();
        addDefault(QString::fromLatin1(szType));
        const std::vector<CGenerator*> apNew = GenMainNewGenerators(model, apBefore);
        ASSERT_EQ(apNew.size(), 1u);
        CGenerator* pCarrier = apNew.front();
        EXPECT_EQ(GenMainTypeOf(pCarrier), QString::fromLatin1(szType));
        EXPECT_EQ(model.GetParentGenerator(pCarrier), pTwigs);
        ASSERT_TRUE(pCarrier->IsSelected());
        EXPECT_FALSE(offersGeometry());
        apBefore = model.GetGenerators();
        addDefault(QStringLiteral("Branch"));
        EXPECT_TRUE(GenMainNewGenerators(model, apBefore).empty()) << "nothing is added below it";
    }

    // The leaves as a batch: a branch added with the batch selected grows below it.
    CGenerator* pLeaves = find(QStringLiteral("Leaves"));
    ASSERT_NE(pLeaves, nullptr);
    selectOnly(pLeaves);
    pEditor->SlotConvertToBatchedLeaf();
    CGenerator* pBatch = nullptr;
    for (CGenerator* pGenerator : model.GetGenerators())
        if (GenMainTypeOf(pGenerator) == QLatin1String("BatchedLeaf"))
            pBatch = pGenerator;
    ASSERT_NE(pBatch, nullptr);
    selectOnly(pBatch);
    EXPECT_TRUE(offersGeometry());
    const std::vector<CGenerator*> apBefore = model.GetGenerators();
    addDefault(QStringLiteral("Branch"));
    const std::vector<CGenerator*> apNew = GenMainNewGenerators(model, apBefore);
    ASSERT_EQ(apNew.size(), 1u);
    EXPECT_EQ(GenMainTypeOf(apNew.front()), QStringLiteral("Branch"));
    EXPECT_EQ(model.GetParentGenerator(apNew.front()), pBatch);
}

// The number on a link is what its target made: for a batch of leaves, the leaves it holds.
TEST_F(CGenerationEditorMainWindow, ALinkIntoABatchOfLeavesShowsHowManyLeavesItHolds)
{
    CTreeSubWindow* pTreeWindow = OpenHazelCopy();
    ASSERT_NE(pTreeWindow, nullptr);
    CTreeModel& model = pTreeWindow->GetDocument().GetModel();
    CGenerationEditor* pEditor = m_window.GetGenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    model.SetAllSelected(false, false);
    for (CGenerator* pGenerator : model.GetGenerators())
        pGenerator->SetSelected(pGenerator->GetName() == QLatin1String("Leaves"));
    pEditor->SlotConvertToBatchedLeaf();
    ASSERT_TRUE(model.ComputeHeadless(0));

    int nLinks = 0;
    for (CLink* pLink : model.GetLinks())
    {
        CGenerator* pTarget = pLink->GetTarget();
        SCOPED_TRACE(pTarget->GetName().toStdString());
        const QString strLabel = CGenerationEditor::LinkLabel(pTarget);
        if (GenMainTypeOf(pTarget) == QLatin1String("BatchedLeaf"))
        {
            ASSERT_NE(pTarget->GetBatchNode(), nullptr);
            const int nLeaves = pTarget->GetBatchNode()->GetBatchLeafCount();
            EXPECT_GT(nLeaves, 1000);
            EXPECT_EQ(QString(strLabel).remove(QLatin1Char(',')).toInt(), nLeaves) << strLabel.toStdString();
            EXPECT_EQ(strLabel, pTarget->GetNodeCountText());
        }
        else
        {
            EXPECT_EQ(strLabel, pTarget->GetNodeCountText());
            EXPECT_NE(strLabel, QStringLiteral("0"));
        }
        ++nLinks;
    }
    EXPECT_EQ(nLinks, 3);
}

// "Save selected as template..." writes the file as a tree is written: readable under the user's
// usual permissions, and a template written over keeps the permissions it had.
TEST_F(CGenerationEditorMainWindow, ASavedTemplateTakesTheUsersFilePermissions)
{
    CTreeSubWindow* pTreeWindow = OpenHazelCopy();
    ASSERT_NE(pTreeWindow, nullptr);
    CTreeModel& model = pTreeWindow->GetDocument().GetModel();
    CGenerationEditor* pEditor = m_window.GetGenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    const QString strModel = m_folder.filePath("Saved.avp");
    ASSERT_TRUE(m_window.SaveActiveTree(strModel));
    model.SetAllSelected(false, false);
    for (CGenerator* pGenerator : model.GetGenerators())
        pGenerator->SetSelected(pGenerator->GetName() == QLatin1String("Twigs"));

    const QString strTemplate = m_folder.filePath("Twigs.avt");
    const auto saveTemplate = [&] {
        QMenu menu;
        pEditor->BuildGeneratorMenu(&menu, false);
        QAction* pSave = nullptr;
        for (QAction* pAction : menu.actions())
            if (pAction->text() == QLatin1String("Save selected as template..."))
                pSave = pAction;
        ASSERT_NE(pSave, nullptr);
        ASSERT_TRUE(pSave->isEnabled());
        const bool bExists = QFile::exists(strTemplate);
        ActOnNextModal<QFileDialog>(
            [&](QFileDialog* pDialog) {
                EXPECT_EQ(pDialog->windowTitle(), QStringLiteral("Save Template"));
                SelectFileInDialog(*pDialog, strTemplate);
                // Replacing a file is confirmed first.
                if (bExists)
                    ActOnNextModal<QMessageBox>([](QMessageBox* pBox) {
                        if (pBox->button(QMessageBox::Yes) != nullptr)
                            pBox->button(QMessageBox::Yes)->click();
                    });
                QMetaObject::invokeMethod(pDialog, "accept", Qt::QueuedConnection);
            },
            20000);
        pSave->trigger();
    };
    saveTemplate();
    ASSERT_TRUE(QFile::exists(strTemplate));
    EXPECT_EQ(QFile::permissions(strTemplate), QFile::permissions(strModel));
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files).size(), 3) << "no temporary file is left behind";

    // Kept from other users on purpose: saved again, it stays so.
    const QFile::Permissions ePrivate = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    ASSERT_TRUE(QFile::setPermissions(strTemplate, ePrivate | QFile::ReadGroup));
    const qint64 nOldSize = QFileInfo(strTemplate).size();
    ASSERT_TRUE(QFile::resize(strTemplate, 0));
    saveTemplate();
    EXPECT_EQ(QFileInfo(strTemplate).size(), nOldSize) << "the template was written again";
    EXPECT_EQ(QFile::permissions(strTemplate), ePrivate | QFile::ReadGroup);
}

// The growth wizard turns a batch of leaves into leaf meshes as one step of its own, "generator
// conversion". Taking it back brings the batch back where it stood in the graph, below its
// branches, and taking it forward again puts the leaf meshes there: the generator set changed
// while the number of generators stayed, and the graph was left with the returned generator drawn
// over the tree's root until something else laid it out.
TEST_F(CGenerationEditorMainWindow, UndoingTheGrowthWizardsConversionLaysTheGraphOutAgain)
{
    const QString strPath = m_folder.filePath("Bare_tree.avp");
    ASSERT_TRUE(QFile::copy(InstalledSamplePath("Learning/Bare_tree.avp"), strPath));
    CTreeSubWindow* pTreeWindow = Open(strPath);
    ASSERT_NE(pTreeWindow, nullptr);
    CTreeModel& model = pTreeWindow->GetDocument().GetModel();
    CGenerator* pBranches = FindGeneratorByName(model, QStringLiteral("Branches"));
    ASSERT_NE(pBranches, nullptr);
    model.SetAllSelected(false, false);
    pBranches->SetSelected(true);
    m_window.SelectionChanged(false);
    GenMainAddDefault(pTreeWindow->GetTreeWindow().GetRibbonButton(CTreeWindow::RB_ADD), QStringLiteral("Batched leaf"));
    emit m_window.GetScheduler().Idle();

    const auto findType = [&](const char* szType) -> CGenerator* {
        for (CGenerator* pGenerator : model.GetGenerators())
            if (GenMainTypeOf(pGenerator) == QLatin1String(szType))
                return pGenerator;
        return nullptr;
    };
    // Where each generator's icon is going, by name and type.
    const auto places = [&] {
        std::map<std::string, std::array<float, 2>> mapPlaces;
        for (CGenerator* pGenerator : model.GetGenerators())
            mapPlaces[(pGenerator->GetName() + QLatin1Char('/') + GenMainTypeOf(pGenerator)).toStdString()] =
                pGenerator->GetEditorTarget();
        return mapPlaces;
    };
    CGenerator* pBatch = findType("BatchedLeaf");
    ASSERT_NE(pBatch, nullptr);
    EXPECT_EQ(model.GetParentGenerator(pBatch), pBranches);
    const auto mapBatch = places();
    const std::array<float, 2> afRoot = model.GetTreeGenerator()->GetEditorTarget();
    ASSERT_NE(pBatch->GetEditorTarget(), afRoot);

    // Timeline > Wizard... > OK.
    QPushButton* pWizard = nullptr;
    for (QPushButton* pButton : m_window.findChildren<QPushButton*>())
        if (pButton->text() == QLatin1String("Wizard..."))
            pWizard = pButton;
    ASSERT_NE(pWizard, nullptr);
    bool bAccepted = false;
    ActOnNextModal<QDialog>([&](QDialog* pDialog) {
        bAccepted = pDialog->windowTitle() == QLatin1String("Growth Wizard");
        pDialog->accept();
    });
    pWizard->click();
    ASSERT_TRUE(bAccepted);
    emit m_window.GetScheduler().Idle();
    ASSERT_EQ(findType("BatchedLeaf"), nullptr);
    CGenerator* pLeafMesh = findType("Leaf Mesh");
    ASSERT_NE(pLeafMesh, nullptr);
    EXPECT_EQ(model.GetParentGenerator(pLeafMesh), pBranches);
    const auto mapLeafMesh = places();
    ASSERT_NE(pLeafMesh->GetEditorTarget(), afRoot);

    QAction* pUndo = GenMainEditAction(m_window, 0);
    ASSERT_NE(pUndo, nullptr);
    EXPECT_EQ(pUndo->text().toStdString(), "Undo Growth wizard");
    pUndo->trigger();
    emit m_window.GetScheduler().Idle();
    pUndo = GenMainEditAction(m_window, 0);
    ASSERT_NE(pUndo, nullptr);
    EXPECT_EQ(pUndo->text().toStdString(), "Undo generator conversion");
    pUndo->trigger();
    emit m_window.GetScheduler().Idle();
    ASSERT_NE(findType("BatchedLeaf"), nullptr);
    EXPECT_EQ(findType("Leaf Mesh"), nullptr);
    EXPECT_EQ(places(), mapBatch);

    QAction* pRedo = GenMainEditAction(m_window, 1);
    ASSERT_NE(pRedo, nullptr);
    EXPECT_EQ(pRedo->text().toStdString(), "Redo generator conversion");
    pRedo->trigger();
    emit m_window.GetScheduler().Idle();
    ASSERT_NE(findType("Leaf Mesh"), nullptr);
    EXPECT_EQ(places(), mapLeafMesh);
}
