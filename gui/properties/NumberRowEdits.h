#pragma once

#include <QString>

#include <vector>

class QEvent;
class QObject;
class QRect;
class ZelProperty;

// What the number and curve rows share: undo steps, the active tree's compute, their geometry and
// the highlight of a value that a node changes.

// One undo step for each property's object, under the label.
void RecordRowUndo(const std::vector<ZelProperty*>& apProperties, const QString& strLabel);
// The active tree abandons an unfinished compute, so that the edit shows at once.
void CancelActiveCompute();
void RequestRowRedraw();
void RequestRowRefresh(bool bFull, bool bNow);
// A wheel turned over a slider is left to the sheet, which scrolls.
bool IsWheelOverSlider(QObject* pWatched, QEvent* pEvent);
// " selector { background:rgb(r,g,b); } ", or empty when off.
QString RowHighlightStyle(bool bOn, int nRed, int nGreen, int nBlue, const QString& strSelector);
// The whole-number value the spin box shows; halves away from zero.
double RoundedRowValue(double dValue);

// The places of the value widgets in the value area R: the spin box, and the slider or wheel
// left of it, which is hidden when it does not fit.
struct SNumberRowLayout
{
    int m_nTail = 0;      // the column at the right end kept for a button
    int m_nBoxWidth = 0;  // the spin box column
    bool m_bSliderFits = true;
};
SNumberRowLayout NumberRowLayout(const QRect& area);
