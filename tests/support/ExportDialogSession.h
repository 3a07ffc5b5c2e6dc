#pragma once

#include "app/MainWindow.h"
#include "gui/export/CCombinedExportDialog.h"
#include "gui/export/CExportProgressDialog.h"
#include "gui/kit/CNoWheelComboBox.h"
#include "tests/support/FileDialogAnswer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// The export target and the file type whose pattern ends in the extension, as the user picks them.
inline void ChooseFileType(CCombinedExportDialog& dialog, bool bGame, const QString& strExtension)
{
    QPushButton* pTarget = bGame ? dialog.GetGameButton() : dialog.GetVfxButton();
    if (!pTarget->isChecked())
        pTarget->click();
    const int nType = dialog.GetFileTypeBox()->findText(QStringLiteral("(*.%1)").arg(strExtension), Qt::MatchEndsWith);
    if (nType >= 0)
        dialog.GetFileTypeBox()->setCurrentIndex(nType);
}

// File > Export as the user reaches it.
inline QAction* ExportAction(MainWindow& window)
{
    for (QAction* pAction : window.menuBar()->actions())
        if (pAction->menu() != nullptr)
            for (QAction* pItem : pAction->menu()->actions())
                if (pItem->text() == QStringLiteral("&Export..."))
                    return pItem;
    return nullptr;
}

// What the user sees during and after one File > Export: the save prompt is answered with the
// path, every event run inside the export looks at the "Exporting" window (and presses its Cancel
// when asked), and message boxes are read and closed.
struct SExportSession
{
    // Sets the dialog up before Export is pressed; by default the VFX target and the file type of
    // the path's extension.
    std::function<void(CCombinedExportDialog&)> m_fnConfigure;
    bool m_bProgressSeen = false;
    QString m_strProgressTitle;
    QString m_strFileType;
    QStringList m_astrMessageBoxes;
    // Answers No to the question whether the tree's stored atlas adjustments are used again, after
    // letting every timer the dialog has started run out, as a user who takes a moment would.
    bool m_bDeclineAdjustments = false;

    void Run(MainWindow& window, const QString& strPath, bool bCancel)
    {
        QTimer timer;
        bool bAnswered = false;
        int nWaits = 0;
        bool bConfigured = false;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* pModal = QApplication::activeModalWidget();
            // "Export Mesh": the VFX target and the file type of the path's extension, then Export.
            if (auto* pExport = qobject_cast<CCombinedExportDialog*>(pModal); pExport != nullptr && !bConfigured)
            {
                bConfigured = true;
                if (m_fnConfigure)
                    m_fnConfigure(*pExport);
                else
                    ChooseFileType(*pExport, false, QFileInfo(strPath).suffix());
                m_strFileType = pExport->GetFileTypeBox()->currentText();
                QMetaObject::invokeMethod(pExport->GetButtonBox()->button(QDialogButtonBox::Ok), "click",
                                          Qt::QueuedConnection);
                return;
            }
            if (auto* pDialog = qobject_cast<QFileDialog*>(pModal))
            {
                // The answer is taken on a later turn of the prompt's loop; one the prompt
                // refused is not given again.
                if (bAnswered)
                {
                    if (++nWaits > 10000)
                        pDialog->reject();
                    return;
                }
                bAnswered = true;
                SelectFileInDialog(*pDialog, strPath);
                // Queued: the prompt's own questions run loops of their own.
                QMetaObject::invokeMethod(pDialog, "accept", Qt::QueuedConnection);
                return;
            }
            if (auto* pBox = qobject_cast<QMessageBox*>(pModal))
            {
                if (m_bDeclineAdjustments && pBox->text().startsWith(QStringLiteral("Manual atlas adjustments")))
                {
                    if (auto* pExport = qobject_cast<CCombinedExportDialog*>(pBox->parentWidget()))
                        for (QTimer* pWaiting : pExport->findChildren<QTimer*>())
                            QTest::qWaitFor([&] { return !pWaiting->isActive(); }, 2000);
                    QMetaObject::invokeMethod(pBox->button(QMessageBox::No), "click", Qt::QueuedConnection);
                    return;
                }
                // The prompt's question whether to replace the earlier file is answered yes.
                if (QAbstractButton* pYes = pBox->button(QMessageBox::Yes))
                {
                    QMetaObject::invokeMethod(pYes, "click", Qt::QueuedConnection);
                    return;
                }
                m_astrMessageBoxes.push_back(pBox->text());
                QMetaObject::invokeMethod(pBox, "accept", Qt::QueuedConnection);
                return;
            }
            auto* pProgress = window.findChild<CExportProgressDialog*>();
            if (pProgress != nullptr && pProgress->isVisible())
            {
                m_bProgressSeen = true;
                m_strProgressTitle = pProgress->windowTitle();
                if (bCancel)
                    pProgress->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
            }
        });
        timer.start(0);
        ExportAction(window)->trigger();
        timer.stop();
    }
};

