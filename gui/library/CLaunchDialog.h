#pragma once

#include "gui/kit/CClickAwayDialog.h"

#include <QString>

class CDescriptionButton;
class CDirectoryView;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;

// The start screen: new trees from the installed templates, the recent files, the samples and the
// links to the store, the tutorials and the manual, each shown as thumbnails. It opens nothing
// itself: when it closes, its owner reads what the user picked.
class CLaunchDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    explicit CLaunchDialog(QWidget* pParent);

    void OpenNewTab();
    void OpenSamplesTab();
    bool ShowOnStartup() const;

    // What the user picked, once the dialog has closed: a model or template to load, or the file
    // dialog instead.
    const QString& GetChosenPath() const { return m_strChosenPath; }
    bool IsChosenTemplate() const { return m_bChosenTemplate; }
    bool IsOpenOtherRequested() const { return m_bOpenOther; }

    CDirectoryView* GetDirectoryView() const { return m_pDirectoryView; }

    // The settings that hold the store's and the tutorials' addresses; their buttons are disabled
    // while empty.
    static const char* StoreUrlKey() { return "Links/TreeStore"; }
    static const char* TutorialsUrlKey() { return "Links/VideoTutorials"; }

public slots:
    void OpenOther();
    void OpenTree(const QString& strPath);
    void ChangeTab();
    void URLButton();
    void ForceNewGames();
    void ForceNewVFX();
    void ForceSamplesGames();
    void ForceSamplesVFX();
    void ForceRecent();

private:
    void CheckTab(QPushButton* pTab);
    void CheckKind(QPushButton* pKind);

    QPushButton* m_pOpen = nullptr;
    QPushButton* m_pNewButton = nullptr;
    QPushButton* m_pRecentButton = nullptr;
    QPushButton* m_pSamplesButton = nullptr;
    QPushButton* m_pLibraryButton = nullptr;
    QPushButton* m_pTutorialsButton = nullptr;
    QPushButton* m_pDocumentationButton = nullptr;
    QCheckBox* m_pStartup = nullptr;
    QLabel* m_pArborvane = nullptr;
    QStackedWidget* m_pStack = nullptr;
    CDescriptionButton* m_pNewGameFile = nullptr;
    CDescriptionButton* m_pNewVFXFile = nullptr;
    QPushButton* m_pTypeGames = nullptr;
    QPushButton* m_pTypeVFX = nullptr;
    QPushButton* m_pTypeLearning = nullptr;
    QLabel* m_pTypeLabel = nullptr;
    CDirectoryView* m_pDirectoryView = nullptr;

    QString m_strChosenPath;
    bool m_bChosenTemplate = false;
    bool m_bOpenOther = false;
};
