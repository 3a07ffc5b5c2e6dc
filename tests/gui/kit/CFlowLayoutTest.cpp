/*
 * Checks the wrapping layout by giving it three fixed-size items and comparing the height it asks
 * for, and the place of the last item, at three widths.
 */
#include "gui/kit/CFlowLayout.h"

#include "tests/support/WidgetTestApp.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(CFlowLayout, WrapsItemsOntoRowsAtTheAvailableWidth)
{
    WidgetTestApp();
    QWidget ribbon;
    // Items are 2 apart in a row and rows 4 apart; the margins set next replace the 0.
    auto* pLayout = new CFlowLayout(&ribbon, 0, 2, 4);
    pLayout->setContentsMargins(4, 4, 4, 4);
    QWidget* apButtons[3] = {};
    for (QWidget*& pButton : apButtons)
    {
        pButton = new QWidget(&ribbon);
        pButton->setFixedSize(30, 20);
        pLayout->addWidget(pButton);
    }

    struct SCase
    {
        int m_nWidth;
        int m_nHeight;
        int m_nLastX;
        int m_nLastY;
    };
    // At 80, two items need 4 + 30 + 2 + 30 + 4 = 70, three would need 102.
    const SCase aCases[] = {
        {200, 28, 68, 4},   // one row: 4 + 30 + 2 + 30 + 2
        {80, 52, 4, 28},    // two fit, the third wraps below: 4 + 20 + 4
        {20, 76, 4, 52},    // each on its own row, however narrow
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nWidth);
        EXPECT_EQ(pLayout->heightForWidth(c.m_nWidth), c.m_nHeight);
        pLayout->setGeometry(QRect(0, 0, c.m_nWidth, c.m_nHeight));
        EXPECT_EQ(apButtons[2]->geometry().topLeft(), QPoint(c.m_nLastX, c.m_nLastY));
    }
}
