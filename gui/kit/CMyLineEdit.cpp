/*
 * Runs the normal focus handling first, then notifies the buddy if one is set.
 */
#include "gui/kit/CMyLineEdit.h"

void CMyLineEdit::focusInEvent(QFocusEvent* pEvent)
{
    QLineEdit::focusInEvent(pEvent);
    if (m_pBuddy != nullptr)
        m_pBuddy->LineEditFocused(this);
}
