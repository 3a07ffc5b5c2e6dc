/*
 * Drives the message dialog with a real main window and a tree whose only added generator is sure
 * to raise a known message. The messages come from computing the model, and the dialog lists those
 * of the selected generators, so the order is compute, select, fill. The filter and the selection
 * are then changed in turn to see the rows and the banner follow.
 */
#include "gui/kit/CErrorDialog.h"

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/CSplineProperty.h"
#include "framework/SGenerationMessageInfo.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/WidgetTestApp.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// The catalogue's "No longer supported", which every legacy leaf raises.
constexpr int knNoLongerSupported = 105;


} // namespace

TEST(CErrorDialog, ListsTheSelectionsMessagesThroughTheFilter)
{
    // The dialog stores its filter in the settings, so a choice left by an earlier run could hide
    // the row expected below.
    ClearTestSettings();
    MainWindow window;
    // A new, empty tree saved once, so that it opens like any tree file.
    QTemporaryDir folder;
    {
        CTreeDocument empty;
        ASSERT_TRUE(empty.SaveModel(folder.filePath("Empty.avp"), nullptr));
    }
    ASSERT_TRUE(window.OpenTree(folder.filePath("Empty.avp")));
    CTreeModel& model = window.GetActiveTreeWindow()->GetDocument().GetModel();
    CGenerator* pLeaves = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Leaf"), nullptr, 3, 20).Named("Old leaves"));
    ASSERT_NE(pLeaves, nullptr);
    // The cast is unchecked and relies on this path naming a spline property; a failed lookup
    // stays null through it and is caught by the assertion.
    auto* pNumber = static_cast<CSplineProperty*>(pLeaves->FindProperty(u"Generation:Absolute:Number"));
    ASSERT_NE(pNumber, nullptr);
    // Four leaves raise the message four times, which gives the "(4 nodes)" in the row and the
    // first count of 4.
    pNumber->SetValue(4.0f);
    ASSERT_TRUE(model.ComputeHeadless(0));
    model.SetAllSelected(false, true);
    pLeaves->SetSelected(true);

    CErrorDialog dialog(&window);
    dialog.SetModel(&model);
    dialog.FillMessageList();
    EXPECT_EQ(dialog.Heading(), QStringLiteral("Messages for: Old leaves"));
    const QString strRow = QString::fromUtf8(GetGenerationMessage(knNoLongerSupported)->m_szTitle) + " (4 nodes)";
    EXPECT_TRUE(dialog.RowTexts().contains(strRow)) << qPrintable(dialog.RowTexts().join('|'));
    EXPECT_FALSE(dialog.Explanation().isEmpty());
    int nFirstCount = 0;
    int nMessages = 0;
    EXPECT_EQ(dialog.GetBannerMessage(nFirstCount, nMessages), knNoLongerSupported);
    EXPECT_EQ(nFirstCount, 4);
    // The tree may raise further messages, so only a lower bound is checked.
    EXPECT_GE(nMessages, 1);

    // The message is an error (level 1): every filter but "Nothing" shows it; the choice is kept.
    struct SCase
    {
        int m_nFilter;
        bool m_bShown;
    };
    for (const SCase& test : {SCase{GENERATION_MESSAGES_ERRORS_ONLY, true}, SCase{GENERATION_MESSAGES_NOTHING, false},
                              SCase{GENERATION_MESSAGES_ALL, true}})
    {
        SCOPED_TRACE(test.m_nFilter);
        // Refreshes the list by itself; no FillMessageList call follows. The last case shows
        // everything again, so the empty list at the end can only come from the selection.
        dialog.SetFilter(test.m_nFilter);
        EXPECT_EQ(dialog.RowTexts().contains(strRow), test.m_bShown);
        EXPECT_EQ(dialog.GetBannerMessage(nFirstCount, nMessages) == knNoLongerSupported, test.m_bShown);
        EXPECT_EQ(QSettings().value("preferences/WindowMessageStyle").toInt(), test.m_nFilter);
    }

    // Nothing selected, nothing listed.
    model.SetAllSelected(false, true);
    dialog.FillMessageList();
    EXPECT_TRUE(dialog.RowTexts().isEmpty());
    // With nothing selected the banner returns -2 in place of a message number.
    EXPECT_EQ(dialog.GetBannerMessage(nFirstCount, nMessages), -2);
}
