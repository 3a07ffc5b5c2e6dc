#pragma once

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/CAppPreferences.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "gui/assets/CAssetAddRemoveDialog.h"
#include "gui/kit/CMenuToolButton.h"
#include "tests/support/MainWindowEditAction.h"
#include "tests/support/WidgetTestApp.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QColor>
#include <QImage>
#include <QKeySequence>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

// Triggers the pane's copy/paste menu action of that text, which must be enabled.
inline void TriggerPaneMenu(QWidget& pane, const QString& strAction)
{
    auto* pButton = pane.findChild<CMenuToolButton*>(QStringLiteral("m_pwCopyPaste"));
    ASSERT_NE(pButton, nullptr);
    for (QAction* pAction : pButton->menu()->actions())
        if (pAction->text() == strAction)
        {
            ASSERT_TRUE(pAction->isEnabled()) << strAction.toStdString();
            pAction->trigger();
            return;
        }
    FAIL() << "no action " << strAction.toStdString();
}

// Drags files over the widget and drops them when it takes the drag; whether it took it.
inline bool DropFilesOn(QWidget& target, const QStringList& astrPaths)
{
    QMimeData data;
    QList<QUrl> aUrls;
    for (const QString& strPath : astrPaths)
        aUrls.append(QUrl::fromLocalFile(strPath));
    data.setUrls(aUrls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &drop);
    return true;
}

// Runs the pane's add/remove dialog, changed by the edit before OK is pressed.
inline void RunAddRemoveDialog(QWidget& pane, const std::function<void(CAssetAddRemoveDialog&)>& edit, bool bAccept = true)
{
    bool bSeen = false;
    QTimer::singleShot(0, &pane, [&] {
        auto* pDialog = qobject_cast<CAssetAddRemoveDialog*>(QApplication::activeModalWidget());
        if (pDialog == nullptr)
            return;
        bSeen = true;
        edit(*pDialog);
        pDialog->findChild<QPushButton*>(bAccept ? QStringLiteral("okButton") : QStringLiteral("cancelButton"))->click();
    });
    pane.findChild<QPushButton*>(QStringLiteral("m_pwAddRemove"))->click();
    EXPECT_TRUE(bSeen);
}

inline void SelectRows(CAssetAddRemoveDialog& dialog, std::initializer_list<int> anRows)
{
    auto* pList = dialog.findChild<QListWidget*>(QStringLiteral("m_pwList"));
    pList->clearSelection();
    for (int nRow : anRows)
        pList->setCurrentRow(nRow, QItemSelectionModel::Select);
}

inline void ClickIn(QWidget& widget, const char* pszName)
{
    widget.findChild<QAbstractButton*>(QString::fromLatin1(pszName))->click();
}

// The real main window with new trees saved into a temporary folder and opened, for the asset
// panes: their docks, undo through the Edit menu and image files to add.
struct SAssetPaneWindow
{
    SAssetPaneWindow() { m_window.resize(1280, 860); }

    // Open dialogs are the platform's file dialog (the preference) rather than the program's browser.
    void UseStandardFileDialogs()
    {
        CAppPreferences preferences = m_window.GetPreferences();
        preferences.m_bAlwaysUseNativeFileDialog = true;
        m_window.SetPreferences(preferences);
    }

    // Opens a new tree of that file name; the active one afterwards.
    CTreeModel& OpenNewTree(const QString& strName)
    {
        const QString strPath = m_folder.filePath(strName);
        {
            CTreeDocument document;
            EXPECT_TRUE(document.SaveModel(strPath, nullptr));
        }
        EXPECT_TRUE(m_window.OpenTree(strPath));
        return Model();
    }
    CTreeDocument& Document() { return m_window.GetActiveTreeWindow()->GetDocument(); }
    CTreeModel& Model() { return Document().GetModel(); }
    CAssets& Assets() { return *Model().GetAssets(); }

    // A grey PNG of the size in the folder; its path.
    QString WriteImage(const QString& strName, int nSize = 8, int nGrey = 128)
    {
        QImage image(nSize, nSize, QImage::Format_RGB32);
        image.fill(QColor(nGrey, nGrey, nGrey));
        const QString strPath = m_folder.filePath(strName);
        EXPECT_TRUE(image.save(strPath, "PNG"));
        return strPath;
    }

    // What the idle step does after a user action: the pending undo step closes.
    void EndAction()
    {
        Document().FinalizeUndoStep();
        m_window.UpdateUndoMenu();
    }
    QAction* EditAction(QKeySequence::StandardKey eKey) { return MainWindowEditAction(m_window, eKey); }
    // The Edit menu's text for the next undo: "Undo" and the step's label.
    QString UndoText()
    {
        EndAction();
        QAction* pUndo = EditAction(QKeySequence::Undo);
        return pUndo != nullptr ? pUndo->text() : QString();
    }
    void Undo()
    {
        EndAction();
        QAction* pUndo = EditAction(QKeySequence::Undo);
        ASSERT_NE(pUndo, nullptr);
        pUndo->trigger();
    }
    int UndoCount() { return int(Document().GetUndoSteps().size()); }

    // The application and empty settings come before the window.
    bool m_bApplication = (ClearTestSettings(), true);
    QTemporaryDir m_folder;
    MainWindow m_window;
};
