#pragma once

#include "gui/kit/CClickAwayDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QShowEvent>

// A pop-up dialog built from a form class: the form's widgets are members of the dialog. Showing
// it gives the keyboard focus back to the widget that had it, with a line edit's text selected.
template <class TForm>
class InputDialog : public CClickAwayDialog, public TForm
{
public:
    explicit InputDialog(QWidget* pParent) : CClickAwayDialog(pParent) { TForm::setupUi(this); }

protected:
    void showEvent(QShowEvent* pEvent) override
    {
        const QPointer<QWidget> pFocus = QApplication::focusWidget();
        CClickAwayDialog::showEvent(pEvent);
        if (pFocus == nullptr)
            return;
        pFocus->setFocus();
        if (auto* pEdit = qobject_cast<QLineEdit*>(pFocus.data()))
            pEdit->selectAll();
    }
};
