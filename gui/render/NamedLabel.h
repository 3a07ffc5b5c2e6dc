#pragma once

#include <QLabel>
#include <QString>

// A label with the object name its form gives it, so that tests and style sheets find it.
inline QLabel* NamedLabel(QWidget* pParent, const char* szName, const QString& strText, bool bWordWrap = false)
{
    auto* pLabel = new QLabel(strText, pParent);
    pLabel->setObjectName(QLatin1String(szName));
    pLabel->setWordWrap(bWordWrap);
    return pLabel;
}
