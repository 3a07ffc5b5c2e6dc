#pragma once

#include <QString>

class QWidget;

// Modal message boxes that speak the application interface's button bits (the standard button
// value shifted right by 10: Ok 0x1, Yes 0x10, No 0x40, Cancel 0x1000). Each returns the pressed
// button's bit, 0 when the box was closed without one.
class CMessageBox
{
public:
    static int Information(QWidget* pParent, const QString& strText, int nButtons, int nDefaultButton);
    static int Question(QWidget* pParent, const QString& strText, int nButtons, int nDefaultButton);
    static int Warning(QWidget* pParent, const QString& strText, int nButtons, int nDefaultButton);
    static int Error(QWidget* pParent, const QString& strText, int nButtons, int nDefaultButton);
};
