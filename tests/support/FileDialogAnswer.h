#pragma once

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QString>

// Puts the path into a file dialog as a user would type it. QFileDialog::selectFile changes the
// folder but leaves the name field alone while that has the keyboard focus, which it has once the
// dialog is the active window: the dialog then accepted its folder, not the file.
inline void SelectFileInDialog(QFileDialog& dialog, const QString& strPath)
{
    dialog.selectFile(strPath);
    const QFileInfo info(strPath);
    if (auto* pName = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        pName->setText(info.isAbsolute() ? info.fileName() : strPath);
}
