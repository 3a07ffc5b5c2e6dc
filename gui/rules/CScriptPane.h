#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <map>

class CCodeEdit;
class CRuleScript;
class CScrollableToolbox;
class CScrollableToolboxItem;
class CTreeModel;
class QLabel;
class QPushButton;
class QSplitter;
class ZelProperty;

// The Rules dock: the rule script of one tree in an editor, the switch that holds the rules back,
// a reset of every rule to its default, and a sheet with a row per rule the script declares. The
// script, its messages and the rules belong to the tree's rule-script host; the pane only edits them.
class CScriptPane : public QWidget
{
    Q_OBJECT

public:
    explicit CScriptPane(QWidget* pParent = nullptr);
    ~CScriptPane() override;

    // The tree whose script the pane edits; none detaches it.
    void SetModel(CTreeModel* pModel);
    CTreeModel* GetModel() const { return m_pModel; }
    // The main window's idle step: rows and messages follow what the last run left.
    void IdleRefresh();

    // The editor holds text the tree's host has not been given.
    bool HasUnappliedText() const;

    CCodeEdit* GetEditor() const { return m_pScript; }
    CScrollableToolbox* GetToolbox() const { return m_pToolbox; }
    QLabel* GetErrors() const { return m_pErrors; }
    CScrollableToolboxItem* FindRuleItem(const QByteArray& key) const;

    // Characters above U+00FF become blanks outside quoted literals, which keep theirs: the host
    // reads Latin-1 names and messages only.
    static QString CleanScript(const QString& strText);

public slots:
    void Compile();
    void Help();
    void ScriptChanged();
    void Enabled();
    void ResetRules();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    CRuleScript* Host() const;
    void RebuildRuleSheet();
    // The rows' host has created or deleted rules since they were made: some rows may be bound
    // to deleted properties.
    bool RowsOutdated() const;
    void UpdateMessages();
    CScrollableToolboxItem* GetRuleItem(const QByteArray& key, const QString& strText, ZelProperty* pProperty);

    QPushButton* m_pEnabled = nullptr;
    QPushButton* m_pDisabled = nullptr;
    QPushButton* m_pReset = nullptr;
    QPushButton* m_pHelp = nullptr;
    QLabel* m_pErrors = nullptr;
    QSplitter* m_pSplitter = nullptr;
    CCodeEdit* m_pScript = nullptr;
    CScrollableToolbox* m_pToolbox = nullptr;
    CTreeModel* m_pModel = nullptr; // not owned; the main window detaches it before the tree goes
    bool m_bScriptChanged = true;
    // Whose rules the rows show, and whether a rebuild waits for the user's press to end.
    const CRuleScript* m_pRowsHost = nullptr;
    std::uint32_t m_uRowsRevision = 0; // the host's rule-set revision the rows were made from
    bool m_bRebuildPending = false;
    std::map<QByteArray, CScrollableToolboxItem*> m_mapItems; // items owned by the toolbox
};
