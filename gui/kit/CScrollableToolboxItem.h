#pragma once

#include "framework/SCopiedProperty.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include <vector>

class CScrollableToolbox;
class QFontMetrics;
class QPainter;
class QWidget;
class ZelProperty;

// A node of a property sheet: a group with children or a row without. Items come from the sheet's
// pools and go back there on every rebuild; they are never deleted while the sheet lives.
class CScrollableToolboxItem : public QObject
{
    Q_OBJECT

public:
    CScrollableToolboxItem();
    ~CScrollableToolboxItem() override;

    virtual ZelProperty* GetProperty();
    // Back to the pool: forgets the widgets, children and collapsed state; name and rectangles stay.
    virtual void Release();
    virtual void PaintBackground(QPainter* pPainter, int nDepth);
    virtual void PaintForeground(QPainter* pPainter);
    virtual void PaintOverlay(QPainter* pPainter) {}
    virtual void BuildWidgets(int nDepth, bool bRefresh);
    // Appends the records of the item's properties (the children's, for a group).
    virtual void CopyTo(std::vector<SCopiedProperty>& aRecords);
    virtual QWidget* GetFocusWidget();

    void AddChild(CScrollableToolboxItem* pChild);
    void SetToolbox(CScrollableToolbox* pToolbox);
    // The item's part of the sheet's layout: the widest row label, then the rectangles.
    void MeasureLabels(const QFontMetrics& metrics, int nDepth);
    void Place(QRect& cursor, int nRowHeight, int nDepth);
    // A colon path of item names starting with this item's own.
    CScrollableToolboxItem* FindByPath(const QString& strPath);

    CScrollableToolbox* GetToolbox() const { return m_pToolbox; }
    CScrollableToolboxItem* GetParent() const { return m_pParent; }
    const QList<CScrollableToolboxItem*>& GetChildren() const { return m_apChildren; }
    const QString& GetName() const { return m_strName; }
    void SetName(const QString& strName) { m_strName = strName; }
    const QString& GetSecondaryText() const { return m_strSecondaryText; }
    void SetSecondaryText(const QString& strText) { m_strSecondaryText = strText; }
    const QRect& GetHeader() const { return m_header; }
    const QRect& GetWhole() const { return m_whole; }
    CScrollableToolboxItem* GetNext() const { return m_pNext; }
    CScrollableToolboxItem* GetPrevious() const { return m_pPrevious; }
    QWidget* GetPrimaryWidget() const { return m_pPrimaryWidget; }
    QWidget* GetMenuButton() const { return m_pMenuButton; }
    bool IsCollapsed() const { return m_bCollapsed; }
    void SetCollapsed(bool bCollapsed) { m_bCollapsed = bCollapsed; }
    // The header lies inside the sheet's free area (between the pinned headers).
    bool IsHeaderVisible() const;

public slots:
    void ScrollPress();
    void ContextMenu();
    void ShowHelp();

protected:
    // The sheet moves pinned headers and links the focus chain.
    friend class CScrollableToolbox;

    CScrollableToolbox* m_pToolbox = nullptr;
    CScrollableToolboxItem* m_pParent = nullptr;
    QString m_strName;
    QString m_strSecondaryText;
    QRect m_header;
    QRect m_whole;
    QList<CScrollableToolboxItem*> m_apChildren;
    CScrollableToolboxItem* m_pNext = nullptr;
    CScrollableToolboxItem* m_pPrevious = nullptr;
    QWidget* m_pPrimaryWidget = nullptr;
    QWidget* m_pMenuButton = nullptr;
    // A build skipped out of view owes a reload of the values.
    bool m_bRefreshPending = false;
    bool m_bCollapsed = false;
    int m_nLabelWidth = 0;
};
