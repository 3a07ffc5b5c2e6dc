#pragma once

#include "gui/kit/CClickAwayDialog.h"
#include "gui/library/SSearchOptions.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class CClickSlider;
class CDirectoryView;
class CMenuButton;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFileSystemModel;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QModelIndex;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTimer;
class QToolButton;
class QTreeView;

// The program's own browser for opening files: bookmarks, recently used folders and a folder tree
// on the left, the thumbnail view of the current folder on the right, with history, view modes,
// sorting and search. Its bookmarks, recent folders and view settings live in the "OpenDialog/"
// settings.
class COpenDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    // Empty when cancelled.
    static QString GetOpenFileName(QWidget* pParent, const QString& strTitle, const QString& strFilter,
                                   const QString& strFolder);
    static QStringList GetOpenFileNames(QWidget* pParent, const QString& strTitle, const QString& strFilter,
                                        const QString& strFolder);

    COpenDialog(const QString& strTitle, const QString& strFilter, const QString& strFolder, QWidget* pParent);
    ~COpenDialog() override;

    // The folder selected in the folder tree; empty when none is.
    QString CurrentPath() const;
    const QStringList& GetResultPaths() const { return m_astrResult; }
    CDirectoryView* GetDirectoryView() const { return m_pDirectoryView; }

    // The platform dialog behind "Use Native Dialog"; tests put a stand-in here. Arguments: parent,
    // title, folder, filter, several files.
    using TNativeDialog = std::function<QStringList(QWidget*, const QString&, const QString&, const QString&, bool)>;
    static void SetNativeDialog(TNativeDialog native);

    static constexpr int knMaxRecents = 16;

public slots:
    void SetMultiple(bool bAllow);
    void ChangeView();
    void CurrentClicked(const QModelIndex& cIndex);
    void CurrentClicked(QString strPaths);
    void CurrentClicked(QStringList aPaths);
    void ChangeDir(QString strPath);
    void ChangeDirUp();
    void IconSizeChanged(int iSize = 0);
    void EnsureItemEditable(QListWidgetItem* pItem);
    void AddBookmark();
    void DeleteSelectedBookmark();
    void Back();
    void Forward();
    void Open();
    void UpdateGUI();
    void ChangeSort(int);
    void Native();
    void ScrollToCurrent(QString strLoaded);
    void CustomPathChanged();
    void UserFilterEditingFinished(QString);
    void ReloadViewAgain(QString);
    void ReloadViewAgainTimer();
    void SearchOptions();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    static QString Run(QWidget* pParent, const QString& strTitle, const QString& strFilter, const QString& strFolder,
                       bool bMultiple, QStringList& astrResult);
    QString ViewFilter() const;
    void AddBookmarkFor(const QString& strPath);
    // The menu's switches, in the order of the search record.
    std::array<bool*, 10> SearchSwitches();

    QSplitter* m_pMainSplitter = nullptr;
    QSplitter* m_pLeftSplitter = nullptr;
    QToolButton* m_pAddBookmark = nullptr;
    QToolButton* m_pRemoveBookmark = nullptr;
    QListWidget* m_pBookmarks = nullptr;
    QListWidget* m_pRecent = nullptr;
    QLineEdit* m_pCustomPath = nullptr;
    QTreeView* m_pCurrent = nullptr;
    QToolButton* m_pBack = nullptr;
    QToolButton* m_pForward = nullptr;
    QToolButton* m_pUp = nullptr;
    QToolButton* m_pViewIcons = nullptr;
    QToolButton* m_pViewDetailed = nullptr;
    QToolButton* m_pViewBrowser = nullptr;
    QCheckBox* m_pAllFiles = nullptr;
    CClickSlider* m_pIconSize = nullptr;
    QComboBox* m_pSort = nullptr;
    CMenuButton* m_pSearch = nullptr;
    QLineEdit* m_pwUserFilter = nullptr;
    QScrollArea* m_pViewScroll = nullptr;
    CDirectoryView* m_pDirectoryView = nullptr;
    QPushButton* m_pUseNative = nullptr;
    QDialogButtonBox* m_pButtonBox = nullptr;
    QFileSystemModel* m_pFolders = nullptr;

    QString m_strFilter;
    QStringList m_astrResult;
    bool m_bMultiple = false;
    SSearchOptions m_search;
    QStringList m_astrBack;
    QStringList m_astrForward;
    QTimer* m_pReloadTimer = nullptr;
};
