/*
 * Drives a real toolbox widget through five behaviours: pooling, column layout, pinned headers
 * with eased scrolling, Tab order, and path lookup with folding. The fixture shows one toolbox,
 * and the tests fill it with groups of string rows whose properties live on one shared object.
 * Painting lays the sheet out and builds its widgets, so a test adds groups, fixes the viewport
 * size and calls Paint before it reads geometry. Scroll ticks are called by hand, so the results
 * do not depend on real time.
 */
#include "gui/kit/CScrollableToolbox.h"

#include "framework/ZelProperty.h"
#include "gui/kit/CAviCheckbox.h"
#include "gui/kit/CAviProperty.h"
#include "gui/kit/CAviString.h"
#include "gui/kit/CScrollableToolboxItem.h"
#include "tests/support/PropertySheetTestApp.h"
#include "tests/support/WidgetTestApp.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A sheet on screen with groups of string rows over one object's properties.
class CScrollableToolboxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first because Qt needs an application object before the first widget is
        // constructed.
        WidgetTestApp();
        m_pToolbox = new CScrollableToolbox();
        m_pToolbox->show();
    }
    // Runs before the fixture's members are destroyed, so the rows go while the properties they
    // were given still exist.
    void TearDown() override { delete m_pToolbox; }

    // Viewport width as asked: the frame and the scroll bar around it are added.
    void SetViewportSize(int nWidth, int nHeight)
    {
        // The difference is measured before resizing: with a widget 316 wide around a viewport of
        // 300, asking for 660 resizes the widget to 676.
        const int nExtraWidth = m_pToolbox->width() - m_pToolbox->viewport()->width();
        const int nExtraHeight = m_pToolbox->height() - m_pToolbox->viewport()->height();
        m_pToolbox->resize(nWidth + nExtraWidth, nHeight + nExtraHeight);
    }

    // Names each property "group:row", such as "Spine:Row 1", the form that ShowPath is given
    // later. The returned group comes from the toolbox's pool, so use it only until the next
    // RecycleWidgets, after which the same object may be handed out again.
    CScrollableToolboxItem* AddGroup(const QString& strName, int nRows)
    {
        auto* pGroup = m_pToolbox->GetItem<CAviProperty>();
        pGroup->SetName(strName);
        for (int i = 0; i < nRows; ++i)
        {
            ZelProperty* pProperty =
                m_object.CreateProperty(strName + QStringLiteral(":Row %1").arg(i), PT_STRING, 1);
            auto* pRow = m_pToolbox->GetItem<CAviString>();
            pRow->SetName(QStringLiteral("Row %1").arg(i));
            pRow->SetProperties({pProperty});
            pGroup->AddChild(pRow);
        }
        m_pToolbox->AddItem(pGroup);
        return pGroup;
    }

    // Lays out and builds the widgets the way a paint does.
    void Paint() { m_pToolbox->grab(); }

    CPropertySheetTestApp m_app;
    CPropertySheetObject m_object;
    CScrollableToolbox* m_pToolbox = nullptr;
};

} // namespace

TEST_F(CScrollableToolboxTest, PoolsGrowByTheirSizePlusEightAndHandOutTheSameObjectsAfterRecycling)
{
    std::vector<QPushButton*> apFirst;
    for (int i = 0; i < 9; ++i)
        apFirst.push_back(m_pToolbox->GetWidget<QPushButton>(QStringLiteral("Probe")));
    // The first request grows the pool from 0 to 8, and the ninth adds 8 + 8 to reach 24.
    EXPECT_EQ(m_pToolbox->GetWidgetPoolSize<QPushButton>(QStringLiteral("Probe")), 24);
    EXPECT_EQ(apFirst[0]->parent(), m_pToolbox->viewport());
    EXPECT_EQ(apFirst[0]->objectName(), QStringLiteral("Probe"));
    EXPECT_EQ(apFirst[0]->focusPolicy(), Qt::NoFocus);

    apFirst[3]->setText(QStringLiteral("used"));
    apFirst[3]->show();
    m_pToolbox->RecycleWidgets();
    EXPECT_TRUE(apFirst[3]->isHidden());
    EXPECT_TRUE(apFirst[3]->text().isEmpty());
    // Recycling restarts the hand-out at the beginning of the pool, so the order matches and nine
    // requests fit into 24 without growth.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m_pToolbox->GetWidget<QPushButton>(QStringLiteral("Probe")), apFirst[size_t(i)]) << i;
    EXPECT_EQ(m_pToolbox->GetWidgetPoolSize<QPushButton>(QStringLiteral("Probe")), 24);

    // Rows: rebuilding the same sheet makes no new item or widget.
    m_pToolbox->RecycleWidgets();
    AddGroup(QStringLiteral("A"), 12);
    Paint();
    // Counted after painting, because the widgets are built there; an earlier count would make the
    // second build look like growth.
    const int nItems = m_pToolbox->GetCreatedItemCount();
    const int nLineEdits = m_pToolbox->GetWidgetPoolSize<QLineEdit>(QString());
    m_pToolbox->RecycleWidgets();
    AddGroup(QStringLiteral("A"), 12);
    Paint();
    EXPECT_EQ(m_pToolbox->GetCreatedItemCount(), nItems);
    EXPECT_EQ(m_pToolbox->GetWidgetPoolSize<QLineEdit>(QString()), nLineEdits);
}

TEST_F(CScrollableToolboxTest, WideSheetsShowTwoColumnsAndGroupsFillTheShorterColumn)
{
    struct SCase
    {
        int m_nWidth;
        bool m_bTwoColumnsAllowed;
        int m_nColumns;
    };
    // 660 is the first width with two columns: 659 stays at one, and so does 900 when two columns
    // are not allowed.
    const SCase aCases[] = {{659, true, 1}, {660, true, 2}, {900, false, 1}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nWidth);
        // Starts each case from an empty sheet, so groups of the case before do not add to the
        // column heights.
        m_pToolbox->RecycleWidgets();
        m_pToolbox->SetTwoColumns(c.m_bTwoColumnsAllowed);
        CScrollableToolboxItem* pTall = AddGroup(QStringLiteral("Tall"), 6);
        CScrollableToolboxItem* pShort = AddGroup(QStringLiteral("Short"), 1);
        CScrollableToolboxItem* pThird = AddGroup(QStringLiteral("Third"), 1);
        SetViewportSize(c.m_nWidth, 600);
        Paint();
        EXPECT_EQ(m_pToolbox->GetColumnCount(), c.m_nColumns);
        if (c.m_nColumns == 2)
        {
            EXPECT_GT(pShort->GetWhole().left(), pTall->GetWhole().right());
            // Tall takes the left column and Short the empty right one. With one row against six
            // the right column is still the shorter, so Third goes below Short.
            EXPECT_EQ(pThird->GetWhole().left(), pShort->GetWhole().left());
            EXPECT_GT(pThird->GetWhole().top(), pShort->GetWhole().bottom());
            EXPECT_LT(pThird->GetWhole().bottom(), pTall->GetWhole().bottom());
        }
        else
        {
            EXPECT_GT(pShort->GetWhole().top(), pTall->GetWhole().bottom());
        }
    }
}

TEST_F(CScrollableToolboxTest, StackedHeadersStayPinnedAndScrollingEasesToItsTarget)
{
    std::vector<CScrollableToolboxItem*> apGroups;
    for (int i = 0; i < 6; ++i)
        apGroups.push_back(AddGroup(QStringLiteral("Group %1").arg(i), 8));
    SetViewportSize(300, 200);
    Paint();
    QScrollBar* pBar = m_pToolbox->verticalScrollBar();
    // Makes sure that position 100 can be reached and leaves plenty of the sheet below the view.
    ASSERT_GT(pBar->maximum(), 300);

    // The first group scrolled half away keeps its header at the top; the last waits at the bottom.
    pBar->setValue(100);
    Paint();
    EXPECT_EQ(apGroups[0]->GetHeader().top(), 0);
    // The group's whole rectangle moves with the scroll position while its header rectangle is
    // held at 0, so the two cannot stand in for each other.
    EXPECT_LT(apGroups[0]->GetWhole().top(), 0);
    EXPECT_EQ(apGroups[5]->GetHeader().bottom(), m_pToolbox->viewport()->rect().bottom());
    EXPECT_EQ(apGroups[0]->GetPrimaryWidget()->geometry().top(), 0);

    // Smooth scrolling covers 7/12 of what is left per tick, at least 5 pixels.
    m_pToolbox->SetSmoothScrolling(true);
    // A null item scrolls to the top of the sheet, which is why the positions below end at 0.
    m_pToolbox->ScrollToItem(nullptr, false);
    std::vector<int> anPositions;
    for (int i = 0; i < 5; ++i)
    {
        m_pToolbox->ScrollTimer();
        anPositions.push_back(pBar->value());
    }
    // From 100, 58 off leaves 42, 24 off leaves 18 and 10 off leaves 8. Then 7/12 of 8 is only 4,
    // so the minimum of 5 applies and leaves 3, and the last step stops at 0 instead of running on
    // to -2.
    EXPECT_EQ(anPositions, (std::vector<int>{42, 18, 8, 3, 0}));

    m_pToolbox->SetSmoothScrolling(false);
    pBar->setValue(100);
    m_pToolbox->ScrollToItem(nullptr, false);
    m_pToolbox->ScrollTimer();
    EXPECT_EQ(pBar->value(), 0);
}

TEST_F(CScrollableToolboxTest, TabWalksTheRowsAndStopsAtTheEnds)
{
    AddGroup(QStringLiteral("Walk"), 3);
    SetViewportSize(400, 300);
    // A widget has the focus only while its window is active, so the activation must be processed
    // before keys are sent.
    m_pToolbox->activateWindow();
    QApplication::processEvents();
    Paint();
    std::vector<QLineEdit*> apEdits;
    for (CScrollableToolboxItem* pRow : m_pToolbox->GetItems().front()->GetChildren())
        apEdits.push_back(qobject_cast<QLineEdit*>(pRow->GetFocusWidget()));
    ASSERT_EQ(apEdits.size(), 3u);
    for (QLineEdit* pEdit : apEdits)
    {
        ASSERT_NE(pEdit, nullptr);
        EXPECT_EQ(pEdit->focusPolicy(), Qt::StrongFocus);
    }

    apEdits[0]->setFocus();
    QTest::keyClick(apEdits[0], Qt::Key_Tab);
    EXPECT_TRUE(apEdits[1]->hasFocus());
    QTest::keyClick(apEdits[1], Qt::Key_Tab);
    EXPECT_TRUE(apEdits[2]->hasFocus());
    // Tab on the last row is swallowed and keeps the focus.
    QTest::keyClick(apEdits[2], Qt::Key_Tab);
    EXPECT_TRUE(apEdits[2]->hasFocus());
    QTest::keyClick(apEdits[2], Qt::Key_Backtab);
    EXPECT_TRUE(apEdits[1]->hasFocus());
}

TEST_F(CScrollableToolboxTest, PathsFindItemsAndClickedHeadersFoldWithoutStacking)
{
    CScrollableToolboxItem* pGroup = AddGroup(QStringLiteral("Spine"), 2);
    AddGroup(QStringLiteral("Skin"), 2);
    SetViewportSize(400, 400);
    Paint();
    EXPECT_EQ(m_pToolbox->ShowPath(QStringLiteral("Spine:Row 1")), pGroup->GetChildren()[1]);
    EXPECT_EQ(m_pToolbox->GetHighlightedItem(), pGroup->GetChildren()[1]);
    // A path that ends at the colon names the group itself, while an unknown group gives null.
    EXPECT_EQ(m_pToolbox->ShowPath(QStringLiteral("Spine:")), pGroup);
    EXPECT_EQ(m_pToolbox->ShowPath(QStringLiteral("Bark:Row 1")), nullptr);

    // With stacking a header click scrolls; without it folds the group.
    auto* pHeader = qobject_cast<QPushButton*>(pGroup->GetPrimaryWidget());
    ASSERT_NE(pHeader, nullptr);
    pHeader->click();
    EXPECT_FALSE(pGroup->IsCollapsed());
    m_pToolbox->SetOption(false);
    pHeader->click();
    EXPECT_TRUE(pGroup->IsCollapsed());
    // Folded rows are moved far above the view and their widgets hidden. No Paint comes between
    // click and check, so the click itself lays the sheet out again.
    EXPECT_LT(pGroup->GetChildren()[0]->GetHeader().top(), -1000);
    EXPECT_TRUE(pGroup->GetChildren()[0]->GetPrimaryWidget()->isHidden());
    pHeader->click();
    EXPECT_FALSE(pGroup->IsCollapsed());
    EXPECT_TRUE(pGroup->GetChildren()[0]->GetPrimaryWidget()->isVisible());
}
