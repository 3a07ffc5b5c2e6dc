/*
 * Raises a pane's minimum width to fit a row plus the pane's and its layout's margins.
 */
#include "gui/kit/PaneMinimumWidth.h"

#include <QLayout>
#include <QWidget>

#include <algorithm>

void SetPaneMinimumWidth(QWidget* pPane, const QWidget* pRow, int nWidth)
{
    int nMargins = pPane->contentsMargins().left() + pPane->contentsMargins().right();
    if (const QLayout* pLayout = pPane->layout())
        nMargins += pLayout->contentsMargins().left() + pLayout->contentsMargins().right();
    // A row of 200 with margins of 9 + 9 needs 218, which beats a requested 210.
    pPane->setMinimumWidth(std::max(nWidth, pRow->minimumSizeHint().width() + nMargins));
}
