/*
 * Drives the add/remove dialog through its real widgets: buttons and list are found by object
 * name, clicked or selected, and the outcome is read back from the dialog's entry vector and from
 * the list's selection. A helper struct builds the dialog, fills its entries and shows it, so each
 * test starts from a known set of rows. An entry is written as name, record ID and source ID, with
 * -1 where there is no such record. The tests cover naming and copying, moving, removing and
 * renaming, and which record a chosen row shows.
 */
#include "gui/assets/CAssetAddRemoveDialog.h"
#include "tests/support/PropertySheetTestApp.h"
#include "tests/support/WidgetTestApp.h"

#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace
{

// The dialog as a pane hands it over, shown without its modal loop.
struct SDialog
{
    explicit SDialog(std::vector<SAssetEntry> vEntries)
    {
        m_dialog.SetAssetKind(4, QStringLiteral("Mask"), QStringLiteral("Masks"));
        // Assigning the vector notifies nothing, so the entries have to be in place before show()
        // for the list to have its rows.
        m_dialog.m_vEntries = std::move(vEntries);
        m_dialog.show();
    }
    QListWidget& List() { return *m_dialog.findChild<QListWidget*>(QStringLiteral("m_pwList")); }
    void Click(const char* pszButton)
    {
        // Looked up as QAbstractButton because the dialog mixes QPushButton and QToolButton.
        auto* pButton = m_dialog.findChild<QAbstractButton*>(QString::fromLatin1(pszButton));
        // A failed ASSERT leaves only this function; the calling test carries on.
        ASSERT_NE(pButton, nullptr) << pszButton;
        pButton->click();
    }
    void Select(std::initializer_list<int> anRows)
    {
        // The Select flag below adds to the selection, so rows left from an earlier call must be
        // cleared first.
        List().clearSelection();
        for (int nRow : anRows)
        {
            List().setCurrentRow(nRow, QItemSelectionModel::Select);
        }
    }
    // Reads the entries rather than the list's texts, so a widget change that never reached the
    // data shows up as a failure.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> vNames;
        for (const SAssetEntry& entry : m_dialog.m_vEntries)
            vNames.push_back(entry.Name);
        return vNames;
    }
    std::vector<int> SelectedRows()
    {
        std::vector<int> vRows;
        for (int i = 0; i < List().count(); ++i)
            if (List().item(i)->isSelected())
                vRows.push_back(i);
        return vRows;
    }

    // The application comes before the dialog.
    bool m_bApplication = (ClearTestSettings(), true);
    CAssetAddRemoveDialog m_dialog;
};

} // namespace

TEST(CAssetAddRemoveDialog, AddAndDuplicateMakeUniqueNamesAndDuplicatesCopyTheirSource)
{
    SDialog dialog({{"Mask", 7, -1}, {"Bark 9", 8, -1}});
    dialog.Click("m_pwAdd");
    dialog.Click("m_pwAdd");
    EXPECT_EQ(dialog.Names(), (std::vector<std::string>{"Mask", "Bark 9", "Mask 2", "Mask 3"}));

    // Twice from the same record: " Copy", then " Copy 2"; both copy record 8.
    dialog.Select({1});
    dialog.Click("m_pwDuplicate");
    // The first copy went in at row 2, directly below its source, so "Bark 9" is still row 1. The
    // second copy also lands at row 2 and pushes the first to row 3.
    dialog.Select({1});
    dialog.Click("m_pwDuplicate");
    ASSERT_EQ(dialog.m_dialog.m_vEntries.size(), 6u);
    EXPECT_EQ(dialog.Names()[2], "Bark 9 Copy 2");
    EXPECT_EQ(dialog.Names()[3], "Bark 9 Copy");
    EXPECT_EQ(dialog.m_dialog.m_vEntries[2].SourceID, 8);
    EXPECT_EQ(dialog.m_dialog.m_vEntries[2].ID, -1);
    // A copy of a copy takes the same record; a copy of a new row becomes a plain new record.
    dialog.Select({3});
    dialog.Click("m_pwDuplicate");
    EXPECT_EQ(dialog.m_dialog.m_vEntries[4].SourceID, 8);
    // Three copies inserted above it have moved "Mask 2" from row 2 to row 5.
    dialog.Select({5});
    dialog.Click("m_pwDuplicate");
    EXPECT_EQ(dialog.Names()[6], "Mask 2 Copy");
    EXPECT_EQ(dialog.m_dialog.m_vEntries[6].SourceID, -1);
    // A trailing number is counted up instead of getting a second one: 9 is taken, so 10.
    EXPECT_EQ(dialog.m_dialog.MakeUniqueName("Bark 9"), "Bark 10");
}

TEST(CAssetAddRemoveDialog, MovesKeepTheEndsAndTheMovedSelection)
{
    struct SCase
    {
        const char* m_pszButton;
        std::initializer_list<int> m_anSelected;
        std::vector<std::string> m_vNames;
        std::vector<int> m_vSelected;
    };
    // A selected row already at the end stays put and drops out of the selection. With rows 0 and
    // 1 moved up, B passes A and only B, now row 0, stays selected.
    const SCase aCases[] = {
        {"m_pwMoveUp", {0}, {"A", "B", "C", "D"}, {}},
        {"m_pwMoveUp", {0, 1}, {"B", "A", "C", "D"}, {0}},
        {"m_pwMoveUp", {2, 3}, {"A", "C", "D", "B"}, {1, 2}},
        {"m_pwMoveDown", {3}, {"A", "B", "C", "D"}, {}},
        {"m_pwMoveDown", {2, 3}, {"A", "B", "D", "C"}, {3}},
        {"m_pwMoveDown", {0}, {"B", "A", "C", "D"}, {1}},
    };
    for (const SCase& test : aCases)
    {
        SDialog dialog({{"A", 1, -1}, {"B", 2, -1}, {"C", 3, -1}, {"D", 4, -1}});
        dialog.Select(test.m_anSelected);
        dialog.Click(test.m_pszButton);
        EXPECT_EQ(dialog.Names(), test.m_vNames) << test.m_pszButton;
        EXPECT_EQ(dialog.SelectedRows(), test.m_vSelected) << test.m_pszButton;
    }
}

TEST(CAssetAddRemoveDialog, RemoveRenameAndButtonStates)
{
    SDialog dialog({{"A", 1, -1}, {"B", 2, -1}, {"C", 3, -1}});
    // Nothing selected when shown: only adding and duplicating are offered.
    EXPECT_FALSE(dialog.m_dialog.findChild<QPushButton*>(QStringLiteral("m_pwRemove"))->isEnabled());
    EXPECT_FALSE(dialog.m_dialog.findChild<QToolButton*>(QStringLiteral("m_pwMoveUp"))->isEnabled());
    EXPECT_TRUE(dialog.m_dialog.findChild<QPushButton*>(QStringLiteral("m_pwAdd"))->isEnabled());
    // With no row selected the click must leave the three entries as they are.
    dialog.Click("m_pwDuplicate");
    EXPECT_EQ(dialog.Names().size(), 3u);

    // An edited name is taken as typed, even when another row has it.
    dialog.List().item(2)->setText(QStringLiteral("A"));
    EXPECT_EQ(dialog.Names(), (std::vector<std::string>{"A", "B", "A"}));
    dialog.Select({0, 2});
    EXPECT_TRUE(dialog.m_dialog.findChild<QPushButton*>(QStringLiteral("m_pwRemove"))->isEnabled());
    dialog.Click("m_pwRemove");
    ASSERT_EQ(dialog.m_dialog.m_vEntries.size(), 1u);
    // The ID tells which entry survived: rows 0 and 2 went, leaving record 2.
    EXPECT_EQ(dialog.m_dialog.m_vEntries[0].ID, 2);
}

TEST(CAssetAddRemoveDialog, ChoosingARowShowsItsRecordAndANewRowShowsNothing)
{
    SDialog dialog({{"A", 5, -1}, {"B", 6, -1}});
    CPropertySheetTestApp app;
    dialog.Select({1});
    dialog.Click("m_pwDuplicate");
    dialog.Click("m_pwAdd");
    // Drops whatever the selecting, duplicating and adding above reported, so only the three
    // choices below count.
    app.m_aShownAssets.clear();
    for (int nRow : {0, 2, 3})
        dialog.Select({nRow});
    // Row 2 duplicates record 6 and shows it; the added row 3 has no record.
    EXPECT_EQ(app.m_aShownAssets, (std::vector<std::pair<int, int>>{{4, 5}, {4, 6}}));
}
