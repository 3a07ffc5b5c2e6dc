/*
 * Checks the start dialog: which folder or file list each tab and kind shows, what a choice
 * reports back, and which settings it reads and writes. The dialog takes its start state from
 * QSettings, so a test stores its values before constructing it. It is never shown or run modally
 * here; the tests press its buttons or call its methods and read the result straight away. Only
 * the contents of the directory view arrive later and need a wait.
 */
#include "gui/library/CLaunchDialog.h"

#include "gui/library/CDirectoryView.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/WidgetTestApp.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

class CLaunchDialogTest : public ::testing::Test
{
protected:
    // Recent files, the last kind and the startup flag all live in the settings, so one test's
    // values would otherwise change the start state of the next.
    void SetUp() override { ClearTestSettings(); }

    // Both this and Shown clean their paths, because the folders are built with "/.." in them and
    // would not compare equal as plain text. The suffix must begin with a slash.
    static QString Installed(const char* pszSuffix)
    {
        return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1String(pszSuffix));
    }
    static QString Shown(CLaunchDialog& dialog)
    {
        return QDir::cleanPath(dialog.GetDirectoryView()->GetDirectory());
    }
    // Finds a button by its object name, which makes those names something the dialog has to keep:
    // a renamed button comes back as a null pointer.
    static QPushButton* Button(CLaunchDialog& dialog, const char* pszName)
    {
        return dialog.findChild<QPushButton*>(QLatin1String(pszName));
    }
    static QString Title(CLaunchDialog& dialog) { return dialog.findChild<QLabel*>("m_pArborvane")->text(); }
    static bool WaitForItems(CLaunchDialog& dialog)
    {
        // True as soon as one item is shown, which need not mean that the listing is complete.
        return QTest::qWaitFor([&] { return !dialog.GetDirectoryView()->GetShownItems().empty(); }, 5000);
    }
};

// With no recent files stored, the Recent tab falls back to the learning samples instead of
// staying empty.
TEST_F(CLaunchDialogTest, AFirstStartShowsTheLearningSamplesOnTheRecentTab)
{
    CLaunchDialog dialog(nullptr);
    EXPECT_TRUE(dialog.ShowOnStartup());
    EXPECT_TRUE(Button(dialog, "m_pRecentButton")->isChecked());
    EXPECT_EQ(Title(dialog), "Recent files");
    EXPECT_EQ(dialog.findChild<QStackedWidget*>("m_pStack")->currentIndex(), 0);
    EXPECT_EQ(Shown(dialog), Installed("/../samples/Learning"));
    ASSERT_TRUE(WaitForItems(dialog));
    for (const SDirectoryItem* pItem : dialog.GetDirectoryView()->GetShownItems())
        EXPECT_TRUE(pItem->m_strPath.endsWith(".avp")) << qPrintable(pItem->m_strPath);
    // No address configured: the two web links are off; the manual always has one.
    EXPECT_FALSE(Button(dialog, "m_pLibraryButton")->isEnabled());
    EXPECT_FALSE(Button(dialog, "m_pTutorialsButton")->isEnabled());
    EXPECT_TRUE(Button(dialog, "m_pDocumentationButton")->isEnabled());
}

TEST_F(CLaunchDialogTest, RecentTabListsTheRecentFilesThatStillExist)
{
    const QString strLinden = InstalledSamplePath("Games/Linden.avp");
    // Two entries go in, one of them without a file behind it. The view must leave that one out,
    // while the stored list keeps both.
    QSettings().setValue("recentFileList", QStringList{"/no/such/tree.avp", strLinden});
    CLaunchDialog dialog(nullptr);
    ASSERT_TRUE(WaitForItems(dialog));
    const auto apItems = dialog.GetDirectoryView()->GetShownItems();
    ASSERT_EQ(apItems.size(), 1u);
    EXPECT_EQ(QDir::cleanPath(apItems[0]->m_strPath), strLinden);
    EXPECT_EQ(QSettings().value("recentFileList").toStringList().size(), 2) << "the setting is left as it was";
}

TEST_F(CLaunchDialogTest, TabsAndKindsListTemplatesAndSamplesAndRememberTheKind)
{
    // A kind stored earlier has to be picked up when the New tree tab opens.
    QSettings().setValue("NewType", "VFX");
    CLaunchDialog dialog(nullptr);
    dialog.OpenNewTab();
    EXPECT_TRUE(Button(dialog, "m_pTypeVFX")->isChecked());
    EXPECT_EQ(Title(dialog), "Create a new tree");
    EXPECT_EQ(Shown(dialog), Installed("/../tree_templates/VFX"));

    // Learning on the samples, then New tree: Games templates, Learning hidden.
    Button(dialog, "m_pSamplesButton")->click();
    // Learning exists only for samples and is the one kind here that sets an exclusion. Going to
    // the New tree tab must therefore choose another kind, Games, and also clear the exclusion, or
    // templates would be filtered by it.
    Button(dialog, "m_pTypeLearning")->click();
    EXPECT_EQ(Shown(dialog), Installed("/../samples/Learning"));
    EXPECT_EQ(dialog.GetDirectoryView()->m_strExclude, "cluster");
    Button(dialog, "m_pNewButton")->click();
    EXPECT_TRUE(Button(dialog, "m_pTypeGames")->isChecked());
    EXPECT_TRUE(Button(dialog, "m_pTypeLearning")->isHidden());
    EXPECT_EQ(Shown(dialog), Installed("/../tree_templates/Games"));
    EXPECT_TRUE(dialog.GetDirectoryView()->m_strExclude.isEmpty());

    // A template picked from the New tree tab: "Games" is stored and the pick is a template.
    const QString strTemplate = Installed("/../tree_templates/Games/x.avp");
    dialog.OpenTree(strTemplate);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetChosenPath(), strTemplate);
    EXPECT_TRUE(dialog.IsChosenTemplate());
    EXPECT_EQ(QSettings().value("NewType").toString(), "Games");
}

TEST_F(CLaunchDialogTest, OpeningALearningSampleOrARecentFileStoresNoKind)
{
    struct SCase
    {
        bool m_bSamples;
        const char* m_pszKind;
        const char* m_pszStored;
    };
    // The kind is stored only when it helped to find the file: on the samples tab with VFX, but
    // not with Learning, nor on the Recent tab whatever button is checked. All rows open the same
    // file, so the outcome depends on the tab and button, not on the path.
    const SCase aCases[] = {{true, "m_pTypeLearning", ""}, {true, "m_pTypeVFX", "VFX"}, {false, "m_pTypeGames", ""}};
    for (const SCase& sCase : aCases)
    {
        // Without this the "VFX" stored by the second row would still be there for the third,
        // which expects nothing. A key that is absent reads as an empty string.
        QSettings().remove("NewType");
        CLaunchDialog dialog(nullptr);
        if (sCase.m_bSamples)
            dialog.OpenSamplesTab();
        Button(dialog, sCase.m_pszKind)->setChecked(true);
        dialog.OpenTree(InstalledSamplePath("Learning/Hazel.avp"));
        EXPECT_FALSE(dialog.IsChosenTemplate());
        EXPECT_EQ(QSettings().value("NewType").toString(), QLatin1String(sCase.m_pszStored)) << sCase.m_pszKind;
    }
}

TEST_F(CLaunchDialogTest, TheStartupBoxShowsTheSettingAndOpenAsksForTheFileDialog)
{
    QSettings().setValue("ShowNewOnStart", false);
    CLaunchDialog dialog(nullptr);
    EXPECT_FALSE(dialog.ShowOnStartup());
    // Open also ends the dialog as accepted, but with an empty path. A caller must ask
    // IsOpenOtherRequested before it uses the chosen path.
    Button(dialog, "m_pOpen")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.IsOpenOtherRequested());
    EXPECT_TRUE(dialog.GetChosenPath().isEmpty());
}

} // namespace
