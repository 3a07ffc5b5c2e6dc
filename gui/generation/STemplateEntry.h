#pragma once

#include <QIcon>
#include <QString>

// One generator template file of the template picker's catalogue.
struct STemplateEntry
{
    QString m_strName;
    // Absolute path of the ".avt" file.
    QString m_strPath;
    // The whole text of the ".txt" beside it, or empty.
    QString m_strDescription;
    QIcon m_icon;
};
