/*
 * Sets the Fusion style, then changes only the family of the application's current font.
 */
#include "gui/kit/ProgramLook.h"

#include <QApplication>
#include <QFont>
#include <QString>

void ApplyProgramLook()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("Inter"));
    QApplication::setFont(font);
}
