/*
 * Gives the export manager its windows: a progress window opened and closed around a run, a wait
 * cursor, and error and summary boxes. The object registers itself on construction and withdraws
 * on destruction. Without a progress window, the progress setters do nothing and the getters
 * return empty values, except that the last cancel state is remembered. Clicks and repaints during
 * a run get through when ProcessEvents() is called.
 */
#include "gui/export/CExportWindows.h"

#include "export/CExportManager.h"
#include "gui/export/CExportProgressDialog.h"
#include "gui/export/InputDialog.h"
#include "gui/kit/CMessageBox.h"

#include "ui_ExportSummaryDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QPlainTextEdit>
#include <QWidget>

namespace
{
// The application interface's OK button bit.
constexpr int knOkButton = 1;
} // namespace

CExportWindows::CExportWindows(QWidget* pParent) : QObject(pParent), m_pParent(pParent)
{
    setObjectName(QStringLiteral("ExportWindows"));
    CExportManager::Get().SetUserInterface(this);
}

CExportWindows::~CExportWindows()
{
    // The guarded pointer is null if the parent has already destroyed the window, and deleting
    // null does nothing.
    delete m_pProgress;
    // Another object may have registered itself since, and its registration must stay.
    if (CExportManager::Get().GetUserInterface() == this)
        CExportManager::Get().SetUserInterface(nullptr);
}

void CExportWindows::OpenProgress()
{
    delete m_pProgress;
    m_pProgress = new CExportProgressDialog(m_pParent);
    // Only Cancel may reach the program while the export processes events: a closed tree or a
    // second export started meanwhile would pull the model from under it.
    m_pProgress->setWindowModality(Qt::ApplicationModal);
    // show() returns at once, where exec() would hold up the export.
    m_pProgress->show();
    m_pProgress->Begin();
    m_bCancelled = false;
}

void CExportWindows::CloseProgress()
{
    if (m_pProgress == nullptr)
        return;
    // Copied before the delete, because IsCancelPressed() falls back on this value once the
    // pointer is null.
    m_bCancelled = m_pProgress->IsCancelled();
    m_pProgress->Finish();
    delete m_pProgress;
}

bool CExportWindows::IsProgressVisible() const
{
    return m_pProgress != nullptr && m_pProgress->isVisible();
}

QString CExportWindows::GetProgressMessage() const
{
    return m_pProgress != nullptr ? m_pProgress->GetMessage() : QString();
}

float CExportWindows::GetProgressFraction() const
{
    return m_pProgress != nullptr ? m_pProgress->GetCurrent() : 0.0f;
}

void CExportWindows::SetProgressMessage(const QString& strMessage)
{
    if (m_pProgress != nullptr)
        m_pProgress->SetCurrentMessage(strMessage);
}

void CExportWindows::SetProgressFraction(float fFraction)
{
    if (m_pProgress != nullptr)
        m_pProgress->SetCurrent(fFraction);
}

void CExportWindows::RepaintProgress()
{
    // update() only queues a repaint, which is drawn when events are next processed.
    if (m_pProgress != nullptr)
        m_pProgress->update();
}

bool CExportWindows::IsCancelPressed() const
{
    return m_pProgress != nullptr ? m_pProgress->IsCancelled() : m_bCancelled;
}

void CExportWindows::ProcessEvents()
{
    QCoreApplication::processEvents();
}

void CExportWindows::BeginWaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CExportWindows::EndWaitCursor()
{
    // Override cursors form a stack and this pops one, so calls pair with BeginWaitCursor(); an
    // extra call on an empty stack is ignored.
    if (QApplication::overrideCursor() != nullptr)
        QApplication::restoreOverrideCursor();
}

void CExportWindows::ShowError(const QString& strText)
{
    CMessageBox::Error(m_pParent, strText, knOkButton, knOkButton);
}

void CExportWindows::ShowSummary(const QString& strText)
{
    auto* pDialog = new InputDialog<Ui_ExportSummaryDialog>(m_pParent);
    pDialog->m_pText->setTabStopDistance(25);
    pDialog->m_pText->setPlainText(strText);
    pDialog->exec();
    delete pDialog;
}
