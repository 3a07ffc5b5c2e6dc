/*
 * A thin child widget that hands the questions of its width and its painting back to the editor
 * that owns it.
 */
#include "gui/rules/CLineNumberArea.h"

#include "gui/rules/CCodeEdit.h"

CLineNumberArea::CLineNumberArea(CCodeEdit* pEditor) : QWidget(pEditor), m_pEditor(pEditor)
{
    setObjectName(QStringLiteral("LineNumberArea"));
}

QSize CLineNumberArea::sizeHint() const
{
    return QSize(m_pEditor->LineNumberAreaWidth(), 0);
}

void CLineNumberArea::paintEvent(QPaintEvent* pEvent)
{
    m_pEditor->LineNumberAreaPaintEvent(pEvent);
}
