/*
 * Four entry points that differ in icon and title feed one helper, which builds a modal box, runs
 * it and converts button bits both ways.
 */
#include "gui/kit/CMessageBox.h"

#include <QMessageBox>

namespace
{

int Show(QMessageBox::Icon eIcon, const QString& strTitle, QWidget* pParent, const QString& strText, int nButtons,
         int nDefaultButton)
{
    // Qt's Ok is 0x400, so the caller's 0x1 shifted left by 10 selects it.
    QMessageBox box(eIcon, strTitle, strText, QMessageBox::StandardButtons(nButtons << 10), pParent);
    // Without any standard button the box gets an Ok, and pressing it returns 0x1.
    if (box.buttons().isEmpty())
        box.addButton(QMessageBox::Ok);
    // Zero leaves the choice of default button to Qt.
    if (nDefaultButton != 0)
        box.setDefaultButton(QMessageBox::StandardButton(nDefaultButton << 10));
    box.exec();
    // With no clicked button Qt reports NoButton, which is 0 and stays 0 after the shift.
    return int(box.standardButton(box.clickedButton())) >> 10;
}

} // namespace

int CMessageBox::Information(QWidget* pParent, const QString& strText, int nButtons, int nDefaultButton)
{
    return Show(QMessageBox::Information, QObject::tr("Information"), pParent, strText, nButtons, nDefaultButton);
}

int CMessageBox::Question(QWidget* pParent, const QString& strText, int nButtons, int nDefaultButton)
{
    return Show(QMessageBox::Question, QObject::tr("Question"), pParent, strText, nButtons, nDefaultButton);
}

int CMessageBox::Warning(QWidget* pParent, const QString& strText, int nButtons, int nDefaultButton)
{
    return Show(QMessageBox::Warning, QObject::tr("Warning"), pParent, strText, nButtons, nDefaultButton);
}

int CMessageBox::Error(QWidget* pParent, const QString& strText, int nButtons, int nDefaultButton)
{
    return Show(QMessageBox::Critical, QObject::tr("Error"), pParent, strText, nButtons, nDefaultButton);
}
