#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "gui/properties/NumberRowEdits.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/SGenerationMessageQueue.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "scene/wind/CFan.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/support/WindMenuAction.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace
{

// "Current wind mode unsupported": a cap in a cage under any wind but visual effects.
constexpr int knWindModeUnsupported = 100;

// The window's compute to its end, through the step each of its frames takes.
void ComputeAsFramesDo(CTreeWindow& window)
{
    CTreeModel& model = window.GetModel();
    model.ContinueCompute(&window);
    for (int i = 0; i < 1000 && (model.NeedsCompute() || model.IsComputePending()); ++i)
        model.ContinueCompute(&window);
}

int CountWindModeUnsupported(CTreeModel& model)
{
    int nNodes = 0;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        for (const SGenerationMessageEntry& entry : pGenerator->GetMessageQueue()->m_merged.m_aEntries)
        {
            if (entry.m_nMessage == knWindModeUnsupported)
                nNodes += int(entry.m_setObjects.size());
        }
    }
    return nNodes;
}

// The main window's command with the standard shortcut, as the user picks it.
QAction* FindCommand(MainWindow& window, QKeySequence::StandardKey eKey)
{
    for (QAction* pAction : window.findChildren<QAction*>())
    {
        if (pAction->shortcut() == QKeySequence(eKey))
            return pAction;
    }
    return nullptr;
}

// The text of a tree file, compressed or not.
std::string TreeFileText(const QString& strPath)
{
    ZelMasterXMLInterface xml;
    EXPECT_TRUE(xml.Load(strPath.toStdString())) << qPrintable(strPath);
    return xml.SaveToString();
}

} // namespace

TEST(MainWindowWindMode, TheAnswerIsTheActiveTreeWindowsCodeAndNineWithoutOne)
{
    ClearTestSettings();
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    EXPECT_EQ(window.GetVertexAttributeLayout(), 9) << "no tree window";

    struct SCase
    {
        const char* m_szSample;
        int m_nMode;
    };
    const SCase aCases[] = {{"VFX/Coconut_palm.avp", 7}, {"Games/Linden.avp", 6}, {"Learning/Smooth_willow.avp", 7},
                            {"Games/Meadow_grass.avp", 6}};
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szSample);
        ASSERT_TRUE(window.OpenTree(InstalledSamplePath(test.m_szSample)));
        EXPECT_EQ(window.GetVertexAttributeLayout(), test.m_nMode);
        EXPECT_EQ(window.GetActiveWindKind(), test.m_nMode);
    }
    // Opening a tree that is open shows its window again: the answer follows the active window.
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szSample);
        ASSERT_TRUE(window.OpenTree(InstalledSamplePath(test.m_szSample)));
        EXPECT_EQ(QFileInfo(window.GetActiveTreeWindow()->GetDocument().GetFileName()).fileName(),
                  QFileInfo(InstalledSamplePath(test.m_szSample)).fileName());
        EXPECT_EQ(window.GetVertexAttributeLayout(), test.m_nMode);
    }

    // The caps of the willow's cage compute under its own visual-effects wind, whichever window
    // was active before.
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Games/Linden.avp")));
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Smooth_willow.avp")));
    CTreeWindow& willow = window.GetActiveTreeWindow()->GetTreeWindow();
    ComputeAsFramesDo(willow);
    ASSERT_TRUE(willow.GetModel().IsComputeFinished());
    EXPECT_EQ(CountWindModeUnsupported(willow.GetModel()), 0);

    // Each tab's close button, as the user clicks them all, leaves no window to answer for.
    for (int i = 0; i < 10 && !window.TreeWindows().isEmpty(); ++i)
    {
        window.TreeWindows().front()->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(window.TreeWindows().isEmpty());
    EXPECT_EQ(window.GetVertexAttributeLayout(), 9);
}

TEST(MainWindowWindMode, AModeEditChangesTheAnswerAndTheNextComputeOnce)
{
    ClearTestSettings();
    MainWindow window;
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Smooth_willow.avp")));
    CTreeWindow& tree = window.GetActiveTreeWindow()->GetTreeWindow();
    CTreeModel& model = tree.GetModel();
    ComputeAsFramesDo(tree);
    ASSERT_EQ(window.GetVertexAttributeLayout(), 7);
    ASSERT_EQ(CountWindModeUnsupported(model), 0);

    // The wind object's "Settings:Mode" edited along the path of the property bar's rows: an undo
    // snapshot, the value set and read back, the active compute abandoned; the idle step closes
    // the undo step.
    CFan* pFan = model.GetFan();
    ASSERT_NE(pFan, nullptr);

    struct SCase
    {
        const char* m_szKey;
        int m_nSetting;
        int m_nMode;
        bool m_bCapsUnsupported;
    };
    // The legacy mode starts without wind, until its style says which.
    const SCase aCases[] = {{"Settings:Mode", CFan::knModeGames, 6, true},
                            {"Settings:Mode", CFan::knModeLegacy, 9, true},
                            {"Presets:Style", CFan::knStyleBest, 1, true},
                            {"Settings:Mode", CFan::knModeLumberyard, 8, true},
                            {"Settings:Mode", CFan::knModeVfx, 7, false}};
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(testing::Message() << test.m_szKey << " " << test.m_nSetting);
        ZelProperty* pProperty = pFan->FindProperty(QString::fromLatin1(test.m_szKey));
        ASSERT_NE(pProperty, nullptr);
        RecordRowUndo({pProperty}, QStringLiteral("property change"));
        pProperty->SetInt(test.m_nSetting);
        pProperty->GetInt();
        CancelActiveCompute();
        window.GetActiveDocument()->FinalizeUndoStep();
        EXPECT_EQ(window.GetVertexAttributeLayout(), test.m_nMode);
        const std::uint32_t nComputes = model.GetComputeCount();
        ComputeAsFramesDo(tree);
        EXPECT_EQ(model.GetComputeCount(), nComputes + 1);
        EXPECT_EQ(CountWindModeUnsupported(model) > 0, test.m_bCapsUnsupported);
    }

    // Edit > Undo takes the last step back to Lumberyard wind, and the compute after it follows.
    QAction* pUndo = FindCommand(window, QKeySequence::Undo);
    ASSERT_NE(pUndo, nullptr);
    window.UpdateUndoMenu();
    pUndo->trigger();
    EXPECT_EQ(window.GetVertexAttributeLayout(), 8);
    ComputeAsFramesDo(tree);
    EXPECT_GT(CountWindModeUnsupported(model), 0);
}

TEST(MainWindowWindMode, AReopenedTreeStartsWithItsWindOff)
{
    ClearTestSettings();
    MainWindow window;
    window.resize(1400, 900);
    window.show();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    CTreeDocument* pDocument = window.GetActiveDocument();
    ASSERT_NE(pDocument, nullptr);
    CFan* pFan = pDocument->GetModel().GetFan();
    ASSERT_NE(pFan, nullptr);
    EXPECT_FALSE(pFan->IsEnabled());
    TriggerWindMenu(window, QStringLiteral("Enabled\t8"));
    ASSERT_TRUE(pFan->IsEnabled());
    pFan->FindProperty(u"Settings:Strength")->SetReal(0.625);
    const QString strSaved = folder.filePath(QStringLiteral("Windy.avp"));
    ASSERT_TRUE(pDocument->SaveModel(strSaved, nullptr));
    const std::string strText = TreeFileText(strSaved);
    const std::size_t nFan = strText.find("<Fan>");
    ASSERT_NE(nFan, std::string::npos);
    const std::string strFan = strText.substr(nFan, strText.find("</Fan>", nFan) - nFan);
    EXPECT_EQ(strFan.find("<Name>Settings:Enabled</Name>"), std::string::npos);

    // A file written before the switch was left out still carries it, even switched on; it opens
    // with the wind off all the same.
    std::string strOlder = strText;
    const std::size_t nProperties = strOlder.find("<Properties>", nFan);
    ASSERT_NE(nProperties, std::string::npos);
    strOlder.insert(nProperties + std::strlen("<Properties>"),
                    "<Property><Name>Settings:Enabled</Name><Value>true</Value></Property>");
    const QString strOlderPath = folder.filePath(QStringLiteral("Older.avp"));
    {
        QFile file(strOlderPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(strOlder.data(), qint64(strOlder.size()));
    }

    for (const QString& strPath : {strSaved, strOlderPath})
    {
        SCOPED_TRACE(qPrintable(strPath));
        const QString strCopy = folder.filePath(QStringLiteral("Reopened_") + QFileInfo(strPath).fileName());
        ASSERT_TRUE(QFile::copy(strPath, strCopy));
        ASSERT_TRUE(window.OpenTree(strCopy));
        CFan* pReopened = window.GetActiveDocument()->GetModel().GetFan();
        ASSERT_NE(pReopened, nullptr);
        ASSERT_NE(pReopened, pFan);
        EXPECT_FALSE(pReopened->IsEnabled());
        EXPECT_FALSE(window.GetActiveDocument()->GetModel().IsWindEnabled());
        EXPECT_FLOAT_EQ(float(pReopened->FindProperty(u"Settings:Strength")->GetReal()), 0.625f);
        EXPECT_TRUE(pReopened->IsGustingEnabled());
    }
}
