#pragma once

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QString>

// Puts the path into a file dialog as a user would type it. QFileDialog::selectFile changes the
// folder but leaves the name field alone while that has the keyboard focus, which it has once the
// dialog is the active window: the dialog then accepted its folder, not the file.
// A path whose folder the dialog could not enter (one that does not exist) stays whole.
inline void SelectFileInDialog(QFileDialog& dialog, const QString& strPath)
{
    dialog.selectFile(strPath);
    const QFileInfo info(strPath);
    const bool bInFolder = info.isAbsolute() && QFileInfo(dialog.directory().absolutePath()) == QFileInfo(info.absolutePath());
    if (auto* pName = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        pName->setText(bInFolder ? info.fileName() : strPath);
}
