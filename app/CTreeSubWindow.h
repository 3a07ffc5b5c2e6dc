#pragma once

#include <QSurfaceFormat>
#include <QWidget>

class CDisplaySystemGroupWidget;
class CTreeDocument;
class CTreeWindow;

// The widget of one tree in the main window's document area: the tree's window framed by its
// viewport, which owns it.
class CTreeSubWindow : public QWidget
{
    Q_OBJECT

public:
    explicit CTreeSubWindow(QWidget* pParent = nullptr);
    ~CTreeSubWindow() override;

    // The format of every OpenGL view of the main window.
    static QSurfaceFormat ViewportFormat();
    // Samples per pixel of the tree views made afterwards: 0 (off), 2, 4 or 8.
    static void SetViewportSamples(int nSamples);

    CTreeDocument& GetDocument();
    CTreeWindow& GetTreeWindow();
    // The title of the document area's frame: the file's name, "*" while changes are unsaved.
    QString Title() const;
    // The backup file this tree's autosave wrote last; empty before the first.
    const QString& GetBackupPath() const { return m_strBackupPath; }
    void SetBackupPath(const QString& strPath) { m_strBackupPath = strPath; }
    // A recovered backup or a new tree from a template: saving asks for a file name first.
    bool IsUntitled() const { return m_bUntitled; }
    void SetUntitled(bool bUntitled) { m_bUntitled = bUntitled; }
    void UpdateTitle();
    CDisplaySystemGroupWidget* GetFrame() const { return m_pFrame; }

private:
    CTreeWindow* m_pWindow = nullptr;                // owned by the viewport
    CDisplaySystemGroupWidget* m_pFrame = nullptr; // a child widget
    QString m_strBackupPath;
    bool m_bUntitled = false;
};
