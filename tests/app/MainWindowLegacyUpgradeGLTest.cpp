/*
 * Opens a copy of the Hazel sample, rewritten to the older generator types, in a real main window
 * and checks that the property bar drops generators once they are upgraded or deleted. The fixture
 * prepares the file and the window before each test, and the tests then drive them through
 * selection, the Upgrade dialog and the docks. Curves are compared as pointers gathered from the
 * curve buttons before and after the change. Events are pumped between steps, except where a test
 * needs to see the state straight after the change.
 */
#include "app/CIdleScheduler.h"
#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/ZelMasterXMLInterface.h"
#include "gui/generation/CGenerationEditorDockWidget.h"
#include "gui/kit/CSplineButton.h"
#include "gui/properties/CPropertyBar.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/TreeSettled.h"
#include "tests/support/WidgetTestApp.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{

// Hazel with its generators and nodes of the legacy types, its pictures beside it.
QString WriteLegacyHazel(const QTemporaryDir& folder)
{
    const QString strSample = InstalledSamplePath("Learning/Hazel.avp");
    ZelMasterXMLInterface xml;
    if (!xml.Load(strSample.toStdString()))
        return QString();
    QString strText = QString::fromStdString(xml.SaveToString());
    // The replacement runs over the whole saved text, so generators and nodes change type
    // together. The closing quote is part of the match, so a type that merely starts with "Branch"
    // is left alone.
    strText.replace(QStringLiteral("Type=\"Branch\""), QStringLiteral("Type=\"Spine\""));
    strText.replace(QStringLiteral("Type=\"Leaf Mesh\""), QStringLiteral("Type=\"Leaf\""));
    const QString strPath = folder.filePath("legacy_hazel.avp");
    QFile file(strPath);
    // The size is compared in UTF-8 bytes, which can exceed the string's length when a name is not
    // plain ASCII. An empty path tells SetUp that the copy failed.
    if (!file.open(QIODevice::WriteOnly) || file.write(strText.toUtf8()) != strText.toUtf8().size())
        return QString();
    const QDir samples = QFileInfo(strSample).absoluteDir();
    for (const QString& strPicture : samples.entryList({"Hazel*.png", "Leaf*.png"}))
        QFile::copy(samples.filePath(strPicture), folder.filePath(strPicture));
    return strPath;
}

void Settle()
{
    // Handling one event may post others, so the queue is pumped several times. This does not wait
    // for timers or threads that are still busy.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

std::set<const CSplineProperty*> HeldCurves(const MainWindow& window)
{
    // The pointers serve only as identities and are never followed, so a set taken earlier can
    // still be compared after its curves are deleted.
    std::set<const CSplineProperty*> setHeld;
    for (const CSplineButton* pButton : window.GetPropertyBar()->findChildren<CSplineButton*>())
        setHeld.insert(pButton->GetSplineProperties().begin(), pButton->GetSplineProperties().end());
    return setHeld;
}

class MainWindowLegacyUpgrade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application must exist before any widget, and the settings are cleared before the
        // window is built. A fatal failure in SetUp keeps the test body from running.
        GLWidgetTestApp();
        ClearTestSettings();
        m_pWindow = std::make_unique<MainWindow>();
        m_pWindow->resize(1400, 1000);
        m_pWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow.get()));
        const QString strPath = WriteLegacyHazel(m_folder);
        ASSERT_FALSE(strPath.isEmpty());
        ASSERT_TRUE(m_pWindow->OpenTree(strPath));
        ASSERT_NE(m_pWindow->GetActiveTreeWindow(), nullptr);
        ASSERT_TRUE(WaitTreeSettled(m_pWindow->GetActiveTreeWindow()->GetTreeWindow()));
        Settle();
    }

    CTreeModel& Model() { return m_pWindow->GetActiveTreeWindow()->GetDocument().GetModel(); }

    // Stems, Twigs and Leaves selected, as clicks in the generation panel leave them.
    void SelectLegacyGenerators()
    {
        Model().SetAllSelected(false, false);
        int nSelected = 0;
        for (CGenerator* pGenerator : Model().GetGenerators())
        {
            const QString strName = pGenerator->GetName();
            if (strName == QLatin1String("Stems") || strName == QLatin1String("Twigs") ||
                strName == QLatin1String("Leaves"))
            {
                pGenerator->SetSelected(true);
                ++nSelected;
            }
        }
        // A missing name or a duplicate one both break the count, so the tests always start from
        // exactly these three.
        ASSERT_EQ(nSelected, 3);
        m_pWindow->SelectionChanged(true);
        Settle();
    }

    // The generation dock's Upgrade button, its dialog's defaults, "Upgrade now".
    void ClickUpgrade()
    {
        QPushButton* pUpgrade = nullptr;
        for (QPushButton* pButton : m_pWindow->GetGenerationDock()->findChildren<QPushButton*>("RibbonButton"))
        {
            if (pButton->text() == QLatin1String("Upgrade"))
                pUpgrade = pButton;
        }
        ASSERT_NE(pUpgrade, nullptr);
        ASSERT_TRUE(pUpgrade->isEnabled());
        bool bAnswered = false;
        // The click below blocks while the modal dialog runs its own event loop, so the answer is
        // queued first and fires inside that loop.
        QTimer::singleShot(0, [&bAnswered] {
            QWidget* pDialog = QApplication::activeModalWidget();
            ASSERT_NE(pDialog, nullptr);
            auto* pNow = pDialog->findChild<QPushButton*>("m_pwUpgradeNow");
            ASSERT_NE(pNow, nullptr);
            bAnswered = true;
            QTest::mouseClick(pNow, Qt::LeftButton);
        });
        QTest::mouseClick(pUpgrade, Qt::LeftButton);
        // Stays false when no dialog opened or it had no such button.
        EXPECT_TRUE(bAnswered);
    }

    // The bar shows the upgraded generators once the main loop's step has run, and draws them.
    void ExpectUpgradedRows()
    {
        emit m_pWindow->GetScheduler().Idle();
        Settle();
        const std::vector<CGenerator*>& apGenerators = Model().GetGenerators();
        for (ZelPropertyContainer* pObject : m_pWindow->GetPropertyBar()->GetObjects())
        {
            auto* pGenerator = dynamic_cast<CGenerator*>(pObject);
            if (pGenerator == nullptr)
                continue;
            // Membership is tested by address, so a row kept for a generator that has left the
            // model fails here.
            EXPECT_NE(std::find(apGenerators.begin(), apGenerators.end(), pGenerator), apGenerators.end());
            EXPECT_FALSE(GenTypeIs(pGenerator, "Spine") || GenTypeIs(pGenerator, "Leaf"))
                << pGenerator->GetName().toStdString();
        }
        for (CGenerator* pGenerator : apGenerators)
            EXPECT_FALSE(GenTypeIs(pGenerator, "Spine") || GenTypeIs(pGenerator, "Leaf"));
        // Grabbing paints the bar at once, so the rows' drawing code runs even if no repaint was
        // pending.
        EXPECT_FALSE(m_pWindow->GetPropertyBar()->grab().isNull());
    }

    static bool GenTypeIs(const CGenerator* pGenerator, const char* szType)
    {
        return pGenerator->GetTemplateNode() != nullptr &&
               pGenerator->GetTemplateNode()->GetTypeKey() == QLatin1String(szType);
    }

    // Members are destroyed in reverse order, so the window closes before its folder is removed.
    QTemporaryDir m_folder;
    std::unique_ptr<MainWindow> m_pWindow;
};

} // namespace

// The curve buttons of the shown rows let go of the legacy generators' curves as those go, before
// anything repaints them.
TEST_F(MainWindowLegacyUpgrade, TheShownRowsLetGoOfTheUpgradedGeneratorsCurves)
{
    SelectLegacyGenerators();
    ASSERT_TRUE(m_pWindow->GetPropertyBar()->isVisible());
    const std::set<const CSplineProperty*> setLegacy = HeldCurves(*m_pWindow);
    // With no curves held at the start, the comparison below would pass without proving anything.
    ASSERT_FALSE(setLegacy.empty()) << "the rows show the generators' curves";

    ClickUpgrade();
    for (const CSplineProperty* pHeld : HeldCurves(*m_pWindow))
        EXPECT_EQ(setLegacy.count(pHeld), 0u) << "a curve button still holds a deleted generator's curve";
    // The repaint that read the freed curves.
    Settle();
    ExpectUpgradedRows();
}

// A hidden bar is rebuilt without laying out its rows; it must not lay out the legacy generators'
// rows when it shows again.
TEST_F(MainWindowLegacyUpgrade, AHiddenBarShowsTheUpgradedGeneratorsWhenItComesBack)
{
    m_pWindow->GetPropertyDock()->hide();
    Settle();
    ASSERT_FALSE(m_pWindow->GetPropertyBar()->isVisible());
    SelectLegacyGenerators();
    ClickUpgrade();
    m_pWindow->GetPropertyDock()->show();
    Settle();
    ASSERT_TRUE(m_pWindow->GetPropertyBar()->isVisible());
    ExpectUpgradedRows();
}

// Deleting the shown generators empties the rows at once, not at the next step.
TEST_F(MainWindowLegacyUpgrade, DeletedGeneratorsLeaveNoCurveButtonOnTheirCurves)
{
    SelectLegacyGenerators();
    const std::set<const CSplineProperty*> setShown = HeldCurves(*m_pWindow);
    ASSERT_FALSE(setShown.empty());
    Model().DeleteSelectedObjects();
    // No events are pumped after the deletion, so the buttons must have let go within that call.
    for (const CSplineProperty* pHeld : HeldCurves(*m_pWindow))
        EXPECT_EQ(setShown.count(pHeld), 0u);
    Settle();
    emit m_pWindow->GetScheduler().Idle();
    Settle();
    EXPECT_TRUE(m_pWindow->GetPropertyBar()->GetObjects().size() <= 1u);
}
