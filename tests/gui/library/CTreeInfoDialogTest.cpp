/*
 * Checks how the tree info dialog turns a map of text entries into fields and back, and how its
 * menus and copy and paste change those fields. Most tests build a dialog from a map, act on its
 * widgets and compare GetInfo with an expected map. The dialogs share one clipboard, reached
 * through a static call, so SetUp empties it before each test. Tests that open a menu must
 * schedule their choice before the click that pops it up.
 */
#include "gui/library/CTreeInfoDialog.h"

#include "gui/kit/CMenuToolButton.h"
#include "tests/support/WidgetTestApp.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

using TInfo = CTreeInfoDialog::TInfo;

class CTreeInfoDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WidgetTestApp();
        CTreeInfoDialog::Clipboard().clear();
    }

    static QLineEdit* Edit(CTreeInfoDialog& dialog, const char* pszName)
    {
        // The ASSERT macros can't be used in a function that returns a value, so a missing field
        // is recorded as a failure and null is returned.
        auto* pEdit = dialog.findChild<QLineEdit*>(QLatin1String(pszName));
        EXPECT_NE(pEdit, nullptr) << pszName;
        return pEdit;
    }

    // Picks the menu entry with the text once the menu pops up.
    static void ChooseFromNextMenu(const QString& strEntry)
    {
        // The text is captured by value because this function has returned by the time the timer
        // fires. The callback runs from the event loop while the menu is the active popup.
        QTimer::singleShot(20, [strEntry] {
            auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(pMenu, nullptr);
            for (QAction* pAction : pMenu->actions())
                if (pAction->text() == strEntry)
                {
                    // As the user picks it, so that the menu reports the choice.
                    pMenu->setActiveAction(pAction);
                    QTest::keyClick(pMenu, Qt::Key_Return);
                    return;
                }
            // An unmatched menu must be closed here, or it would stay open and hold up the test.
            pMenu->close();
            ADD_FAILURE() << "no menu entry " << qPrintable(strEntry);
        });
    }
};

TEST_F(CTreeInfoDialogTest, ShowsStandardAndCustomEntriesAndKeepsThoseWithoutARow)
{
    // Names and Description have fields of their own, which leaves seven free keys: Age and B to E
    // fill the five rows, F and G are left over.
    const TInfo mapInfo = {{"Names", "Linden"},  {"Description", "Two\nlines"}, {"Age", "40"},  {"B", "2"},
                           {"C", "3"},           {"D", "4"},                     {"E", "5"},   {"F", "6"},
                           {"G", "7"}};
    CTreeInfoDialog dialog(nullptr, mapInfo);
    EXPECT_EQ(Edit(dialog, "m_pNames")->text(), "Linden");
    EXPECT_EQ(dialog.findChild<QPlainTextEdit*>("m_pDescription")->toPlainText(), "Two\nlines");
    // Free keys fill the five rows in key order.
    EXPECT_EQ(Edit(dialog, "m_pCustom1")->text(), "Age");
    EXPECT_EQ(Edit(dialog, "m_pCustom5")->text(), "E");
    EXPECT_EQ(Edit(dialog, "m_pCustom5Value")->text(), "5");
    // The sixth and seventh have no row, yet OK gives them back.
    EXPECT_EQ(dialog.GetInfo(), mapInfo);
}

TEST_F(CTreeInfoDialogTest, CollectsFieldsAsTypedAndLaterRowsWin)
{
    CTreeInfoDialog dialog(nullptr, TInfo());
    EXPECT_TRUE(dialog.GetInfo().empty()) << "all fields empty give an empty map";
    Edit(dialog, "m_pBiome")->setText("Desert");
    // Blanks count as content: the value comes back untrimmed, whereas an empty field gives no
    // entry.
    Edit(dialog, "m_pAuthor")->setText("  ");
    // This row names a key that also has its own field, and the row's Tundra replaces the field's
    // Desert.
    Edit(dialog, "m_pCustom1")->setText("Biome");
    Edit(dialog, "m_pCustom1Value")->setText("Tundra");
    Edit(dialog, "m_pCustom2")->setText("Age");
    Edit(dialog, "m_pCustom2Value")->setText("10");
    Edit(dialog, "m_pCustom3")->setText("Age");
    Edit(dialog, "m_pCustom3Value")->setText("20");
    // A key without a value yields no entry.
    Edit(dialog, "m_pCustom4")->setText("Skipped");
    const TInfo mapInfo = dialog.GetInfo();
    const TInfo mapExpected = {{"Biome", "Tundra"}, {"Author", "  "}, {"Age", "20"}};
    EXPECT_EQ(mapInfo, mapExpected);
    // Shown again, the custom Biome sits in its own field.
    CTreeInfoDialog again(nullptr, mapInfo);
    EXPECT_EQ(Edit(again, "m_pBiome")->text(), "Tundra");
    EXPECT_EQ(Edit(again, "m_pCustom1")->text(), "Age");
    // Biome and Author go to their own fields, so Age is the only custom entry and the second row
    // stays empty.
    EXPECT_TRUE(Edit(again, "m_pCustom2")->text().isEmpty());
}

TEST_F(CTreeInfoDialogTest, ChoiceMenusOfferTheInstalledListsAndAppendTheChoice)
{
    const QStringList astrSpecies = CTreeInfoDialog::ReadChoices("SpeciesChoices");
    ASSERT_TRUE(astrSpecies.contains("Conifer")) << "the installed choice file is read";
    EXPECT_TRUE(CTreeInfoDialog::ReadChoices("TagChoices").contains("Leaves, detailed")) << "quoted entries keep commas";
    EXPECT_TRUE(CTreeInfoDialog::ReadChoices("NoSuchList").isEmpty());

    CTreeInfoDialog dialog(nullptr, {{"SpeciesCategories", "Pine"}});
    ChooseFromNextMenu("Conifer");
    dialog.findChild<CMenuToolButton*>("m_pSpeciesChoice")->click();
    // The choice is added after a comma and a blank; the empty biome field below takes its choice
    // without a separator.
    EXPECT_EQ(Edit(dialog, "m_pSpecies")->text(), "Pine, Conifer");
    ChooseFromNextMenu("Desert");
    dialog.findChild<CMenuToolButton*>("m_pBiomeChoice")->click();
    EXPECT_EQ(Edit(dialog, "m_pBiome")->text(), "Desert");
}

TEST_F(CTreeInfoDialogTest, CopyWritesLinesAndReplacesTheClipboardPasteAndClearRefill)
{
    {
        CTreeInfoDialog first(nullptr, {{"Names", "Oak"}, {"Age", "40"}, {"Author", "Ann"}});
        first.Copy();
        // Standard fields come before custom rows: Author precedes Age here, although Age sorts
        // first by key.
        EXPECT_EQ(QApplication::clipboard()->text(), "Names:Oak\nAuthor:Ann\nAge:40\n");
    }
    {
        CTreeInfoDialog second(nullptr, {{"Names", "Elm"}});
        second.Copy();
        EXPECT_EQ(QApplication::clipboard()->text(), "Names:Elm\n") << "a copy replaces the one before";
    }
    CTreeInfoDialog target(nullptr, {{"Height", "Tall"}, {"Zone", "7"}});
    target.Paste();
    // Paste replaces the whole content instead of merging: Height and Zone are both gone.
    EXPECT_EQ(target.GetInfo(), (TInfo{{"Names", "Elm"}})) << "fields the clipboard lacks are left empty";
    target.Clear();
    EXPECT_TRUE(target.GetInfo().empty());

    // Through the menu: Paste is disabled while nothing was copied.
    CTreeInfoDialog::Clipboard().clear();
    // Starts as true so that the test fails if the menu has no Paste entry or never opens.
    bool bPasteEnabled = true;
    QTimer::singleShot(20, [&bPasteEnabled] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(pMenu, nullptr);
        for (QAction* pAction : pMenu->actions())
            if (pAction->text() == "Paste")
                bPasteEnabled = pAction->isEnabled();
        pMenu->close();
    });
    target.findChild<CMenuToolButton*>("m_pCopyPaste")->click();
    EXPECT_FALSE(bPasteEnabled);
}

} // namespace
