#pragma once

#include <QString>

class QColor;
class QObject;
class QPoint;
class QWidget;
class ZelPropertyContainer;

// What the property rows ask of the window around them: the one shared colour picker, the file
// dialog and the help pages. The main window implements it and registers itself.
class CWidgetKitHost
{
public:
    virtual ~CWidgetKitHost();

    // Null when no host is registered; the rows then do without.
    static CWidgetKitHost* Get();
    static void Set(CWidgetKitHost* pHost);

    // Opens the shared colour picker for one receiver; pszSlot is a SLOT() signature taking a QColor.
    virtual void EditColor(const QString& strTitle, const QColor& colour, QObject* pReceiver, const char* pszSlot,
                           const QPoint& position) = 0;
    // Empty when cancelled.
    virtual QString GetOpenFileName(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                                    const QString& strPath) = 0;
    // The help page of an object, opened at a group of its properties.
    virtual void ShowContextHelp(ZelPropertyContainer* pSubject, const QString& strGroup) = 0;
};
