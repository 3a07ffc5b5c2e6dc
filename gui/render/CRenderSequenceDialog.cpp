/*
 * Fills the dialog from its generated form, registers the dialog's pointer type with Qt's
 * meta-type system, and frees the form by hand because no parent owns it.
 */
#include "gui/render/CRenderSequenceDialog.h"

#include "gui/render/Ui_RenderSequenceDialog.h"

#include <QMetaType>

namespace
{
const int knRenderSequenceDialogType = qRegisterMetaType<CRenderSequenceDialog*>();
} // namespace

CRenderSequenceDialog::CRenderSequenceDialog(QWidget* pParent) : QDialog(pParent), m_pUi(new Ui_RenderSequenceDialog)
{
    m_pUi->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
}

CRenderSequenceDialog::~CRenderSequenceDialog()
{
    delete m_pUi;
}
