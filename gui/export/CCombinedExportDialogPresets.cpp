/*
 * Fills the preset list of the export window and runs the menu commands that save, edit and delete
 * presets or load and save option files. Each list row carries a string under Qt::UserRole: a file
 * path, with a leading '&' when the preset may be edited or deleted, or nothing for a row that
 * applies nothing. Choosing a row hands the bare path to the option base. A successful save or an
 * attempted delete rebuilds the list, which selects and applies a row again. Rebuilding destroys
 * the list items, so no item pointer may be used after it.
 */
#include "gui/export/CCombinedExportDialog.h"

#include "gui/kit/CMessageBox.h"
#include "gui/kit/CNewPresetDialog.h"
#include "gui/kit/CWidgetKitHost.h"
#include "gui/kit/KeepWidgetOnScreen.h"

#include <QCursor>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>

namespace
{
const QString kstrOptionsFilter = QStringLiteral("Arborvane options (*.ini)");
// The shifts give 16, 4096 and 1, three separate bits, so buttons can be joined with | and an
// answer compared with one of them.
constexpr int kYes = 0x4000 >> 10;
constexpr int kCancel = 0x400000 >> 10;
constexpr int kOk = 0x400 >> 10;
} // namespace

void CCombinedExportDialog::FillPresetList()
{
    // Reactions are off while the rows change, so that clearing and refilling apply no preset
    // midway; the explicit call at the end does it once.
    SuspendConnections();
    m_pPresetList->clear();
    for (const SPresetRow& row : ListPresets())
    {
        auto* pItem = new QListWidgetItem(row.m_strText, m_pPresetList);
        pItem->setData(Qt::UserRole, row.m_strData);
        if (!row.m_strDescription.isEmpty())
            pItem->setToolTip(QStringLiteral("<font>") + row.m_strDescription + QStringLiteral("</font>"));
    }
    // Rows count from 0, so a list of five selects its third row, while a list of two selects none
    // and PresetChosen() then returns at its null check.
    m_pPresetList->setCurrentRow(m_pPresetList->count() > 2 ? 2 : -1);
    ResumeConnections();
    PresetChosen(m_pPresetList->currentRow());
}

void CCombinedExportDialog::PresetChosen(int /*nRow*/)
{
    QListWidgetItem* pItem = m_pPresetList->currentItem();
    if (pItem == nullptr)
        return;
    QString strPath = pItem->data(Qt::UserRole).toString();
    if (strPath.isEmpty())
        return;
    // The mark is not part of the path: "&a.ini" is applied as "a.ini".
    if (strPath.startsWith(u'&'))
        strPath.remove(0, 1);
    ApplyPresetFile(strPath);
}

void CCombinedExportDialog::PresetMenu()
{
    QListWidgetItem* pCurrent = m_pPresetList->currentItem();
    const bool bUserPreset = pCurrent != nullptr && pCurrent->data(Qt::UserRole).toString().startsWith(u'&');
    QMenu menu(this);
    QAction* pNew = menu.addAction(QStringLiteral("Save new preset..."));
    QAction* pEdit = menu.addAction(QStringLiteral("Edit preset name/description..."));
    QAction* pDelete = menu.addAction(QStringLiteral("Delete preset"));
    menu.addSeparator();
    QAction* pLoad = menu.addAction(QStringLiteral("Load options..."));
    QAction* pSave = menu.addAction(QStringLiteral("Save options..."));
    pEdit->setEnabled(bUserPreset);
    pDelete->setEnabled(bUserPreset);
    QAction* pChosen = menu.exec(m_pSavePreset->mapToGlobal(m_pSavePreset->rect().bottomLeft()));
    // A dismissed menu returns null, which equals none of the actions, so nothing runs.
    if (pChosen == pNew)
        OpenPresetDialog(true);
    else if (pChosen == pEdit)
        OpenPresetDialog(false);
    else if (pChosen == pDelete)
        DeleteCurrentPreset();
    else if (pChosen == pLoad)
        LoadOptions();
    else if (pChosen == pSave)
        SaveOptions();
}

void CCombinedExportDialog::OpenPresetDialog(bool bNew)
{
    // The pop-up is made once and kept, so its OK button is connected once and a click saves once,
    // however often it is opened.
    if (m_pPresetDialog == nullptr)
    {
        m_pPresetDialog = new CNewPresetDialog(this);
        connect(m_pPresetDialog->GetOk(), &QPushButton::clicked, this, &CCombinedExportDialog::SavePreset);
    }
    m_bPresetDialogNew = bNew;
    QListWidgetItem* pCurrent = m_pPresetList->currentItem();
    if (bNew || pCurrent == nullptr)
    {
        m_pPresetDialog->GetName()->setText(QStringLiteral("New preset"));
        m_pPresetDialog->GetDescription()->setPlainText(QString());
    }
    else
    {
        m_pPresetDialog->GetName()->setText(pCurrent->text());
        m_pPresetDialog->GetDescription()->setPlainText(
            ReadPresetDescription(pCurrent->data(Qt::UserRole).toString().mid(1)));
    }
    m_pPresetDialog->move(QCursor::pos());
    m_pPresetDialog->adjustSize();
    KeepWidgetOnScreen(m_pPresetDialog);
    // exec() blocks here while a click on OK runs SavePreset(), which reads the mode and the texts
    // set above.
    m_pPresetDialog->exec();
}

void CCombinedExportDialog::SavePreset()
{
    QListWidgetItem* pCurrent = m_pPresetList->currentItem();
    if (pCurrent == nullptr || m_pPresetDialog == nullptr)
        return;
    const QString strName = m_pPresetDialog->GetName()->text();
    const QString strData = pCurrent->data(Qt::UserRole).toString();
    const bool bEdit = !m_bPresetDialogNew && strData.startsWith(u'&');
    QString strError;
    // The class name is needed because this class's own SavePreset() hides the base function. An
    // edit passes the old path, without its mark, and the old name; a new preset passes both
    // empty.
    const QString strWritten =
        CCombinedExportOptions::SavePreset(strName, m_pPresetDialog->GetDescription()->toPlainText(),
                                           bEdit ? strData.mid(1) : QString(), bEdit ? pCurrent->text() : QString(), strError);
    if (strWritten.isEmpty())
    {
        // The pop-up stays open with the name to mend.
        CMessageBox::Error(this, strError, kOk, kOk);
        return;
    }
    m_pPresetDialog->accept();
    FillPresetList();
}

void CCombinedExportDialog::DeleteCurrentPreset()
{
    QListWidgetItem* pCurrent = m_pPresetList->currentItem();
    if (pCurrent == nullptr || !pCurrent->data(Qt::UserRole).toString().startsWith(u'&'))
        return;
    if (CMessageBox::Question(this, QStringLiteral("Are you sure you wish to delete the current preset?"), kYes | kCancel,
                              kYes) != kYes)
        return;
    const QString strPath = pCurrent->data(Qt::UserRole).toString().mid(1);
    if (!QFile::remove(strPath))
        CMessageBox::Error(this, QStringLiteral("The preset [%1] could not be deleted.").arg(strPath), kOk, kOk);
    // Runs after a failed removal too, so the rows are read afresh from ListPresets() either way.
    FillPresetList();
}

void CCombinedExportDialog::LoadOptions()
{
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (pHost == nullptr)
        return;
    const QString strPath = pHost->GetOpenFileName(this, QStringLiteral("Load options"), kstrOptionsFilter, QString());
    if (strPath.isEmpty())
        return;
    QString strError;
    QString strWarning;
    if (!LoadOptionsFile(strPath, strError, strWarning))
        CMessageBox::Error(this, strError, kOk, kOk);
    // Runs after a failed load as well, and before any warning is shown.
    Refresh();
    if (!strWarning.isEmpty())
        CMessageBox::Warning(this, strWarning, kOk, kOk);
}

void CCombinedExportDialog::SaveOptions()
{
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (pHost == nullptr)
        return;
    const QString strPath =
        pHost->GetSaveFileName(this, QStringLiteral("Save options"), kstrOptionsFilter, QStringLiteral("Options.ini"));
    if (strPath.isEmpty())
        return;
    QString strError;
    if (!SaveOptionsFile(strPath, strError))
        CMessageBox::Error(this, strError, kOk, kOk);
}
