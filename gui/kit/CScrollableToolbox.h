#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <typeinfo>
#include <vector>

class CScrollableToolboxItem;
class QGroupShadow;
class QMenu;
class ZelProperty;

// Row metrics shared by every property sheet, recomputed by each layout and resize.
extern int g_nRowHeight;
extern int g_nGroupShadowHeight;
extern int g_nValueMargin;

// The scroll area every property sheet is drawn in. It paints group backgrounds and labels itself
// and places the few real widgets rows need over its viewport, taking those widgets and the rows
// from pools reused on every rebuild, so that rebuilding a sheet creates nothing once they are full.
// One or two columns, headers pinned while their group scrolls ("group stacking"), smooth
// scrolling to a group, a Tab chain through the rows and the row menu.
class CScrollableToolbox : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // The entries of the row menu, kept in each action's data.
    enum EMenuAction
    {
        MA_COPY_ONE,
        MA_COPY_ALL,
        MA_PASTE,
        MA_ADD_FAVORITE,
        MA_REMOVE_FAVORITE,
        MA_CLEAR_FAVORITES,
        MA_COPY_NAME,
        MA_COPY_EDIT_LINE,
        MA_COPY_SIMPLE_BLOCK,
        MA_HELP,
    };

    explicit CScrollableToolbox(QWidget* pParent = nullptr);
    ~CScrollableToolbox() override;

    // Logical pixels at the display scale.
    static int Scaled(int nPixels);

    // ---- Filling ----
    void AddItem(CScrollableToolboxItem* pItem);
    // The next free item of class T; an exhausted pool grows by its size + 8.
    template <class T>
    T* GetItem()
    {
        return static_cast<T*>(TakeItem(typeid(T).name(), [] { return new T(); }));
    }
    // The next free widget of class T with that object name, a hidden child of the viewport with
    // this sheet as its event filter; the row shows and places it.
    template <class T>
    T* GetWidget(const QString& strObjectName)
    {
        return static_cast<T*>(TakeWidget(QString::fromLatin1(typeid(T).name()) + u'_' + strObjectName, strObjectName,
                                          [this] { return new T(viewport()); }));
    }
    // Everything back to the pools; the tree is emptied.
    void RecycleWidgets();
    // The same for rows whose objects are going: no field's edit reaches them on its way out.
    void DiscardWidgets();
    const QList<CScrollableToolboxItem*>& GetItems() const { return m_apItems; }

    // ---- Options ----
    void SetOption(bool bStacking);
    bool IsGroupStacking() const { return (m_uFlags & kGroupStacking) != 0; }
    void SetSmoothScrolling(bool bSmooth) { m_bSmoothScrolling = bSmooth; }
    void SetCompact(bool bCompact) { m_bCompact = bCompact; }
    void SetMenuButtons(bool bShow) { m_bMenuButtons = bShow; }
    bool HasMenuButtons() const { return m_bMenuButtons; }
    void SetHoverEnabled(bool bEnabled) { m_bHoverEnabled = bEnabled; }
    void SetTwoColumns(bool bAllowed);
    void SetColumnWidth(int nWidth);
    void SetExtraLabelWidth(int nWidth) { m_nExtraLabelWidth = nWidth; }
    void SetEditModeColors(bool bOn) { m_bEditModeColors = bOn; }
    // On for the main window's property bar, whose rows a pending rebuild is about to replace: it
    // paints nothing until then. Other toolboxes paint whatever the property bar waits for.
    void SetRebuiltWithPropertyBar(bool bOn) { m_bRebuiltWithPropertyBar = bOn; }
    bool UsesEditModeColors() const { return m_bEditModeColors; }
    void SetPendingKey(const QString& strKey) { m_strPendingKey = strKey; }

    // ---- Layout ----
    void Refresh();
    // With a painter the labels are measured; without, the last measurement stays.
    void Layout(bool bRefresh, QPainter* pPainter);
    int GetColumnCount() const { return m_nColumns; }
    int GetLabelColumn() const { return m_nLabelColumn; }
    int GetLabelTextWidth() const { return m_nLabelTextWidth; }
    int GetIndent() const { return m_nIndent; }
    int GetRightMargin() const { return m_nRightMargin; }
    int GetVisibleTop() const { return m_nVisibleTop; }
    int GetVisibleBottom() const { return m_nVisibleBottom; }
    // Row labels may widen the label column up to a third of a column.
    void RaiseLabelColumn(int nWidth);

    // ---- Navigation ----
    void ScrollToItem(CScrollableToolboxItem* pItem, bool bImmediate);
    // A colon path of item names; the item found is scrolled to and highlighted.
    CScrollableToolboxItem* ShowPath(const QString& strPath);
    void SelectPendingKey();
    CScrollableToolboxItem* HitTest(CScrollableToolboxItem* pItem, const QPoint& point);
    CScrollableToolboxItem* GetHighlightedItem() const { return m_pHighlighted; }
    CScrollableToolboxItem* GetHoveredItem() const { return m_pHovered; }
    // What a row's tooltip says: its property's description from the object that owns it.
    static QString RowToolTip(CScrollableToolboxItem* pItem);

    // ---- Actions ----
    // Flips the boolean 10 ms later, outside the button's own signal handling.
    void QueueButtonToggle(ZelProperty* pProperty);
    void ContextMenu(CScrollableToolboxItem* pItem);
    // The row menu for the item, built afresh; each action carries its EMenuAction. Caller owns it.
    QMenu* CreateContextMenu(CScrollableToolboxItem* pItem);
    void RunMenuAction(CScrollableToolboxItem* pItem, EMenuAction eAction);
    void Paste(CScrollableToolboxItem* pItem);

    // Pool sizes, for the owners' checks of recycling.
    int GetWidgetPoolSize(const QString& strKey) const;
    template <class T>
    int GetWidgetPoolSize(const QString& strObjectName) const
    {
        return GetWidgetPoolSize(QString::fromLatin1(typeid(T).name()) + u'_' + strObjectName);
    }
    int GetCreatedItemCount() const;

public slots:
    void ScrollTimer();
    void ButtonTimer();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    bool viewportEvent(QEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void scrollContentsBy(int nDx, int nDy) override;

private:
    struct SWidgetPool
    {
        std::uint32_t m_nInUse = 0;
        std::vector<QWidget*> m_apWidgets;
    };
    struct SItemPool
    {
        std::uint32_t m_nInUse = 0;
        std::vector<CScrollableToolboxItem*> m_apItems;
    };

    static constexpr std::uint32_t kLayoutDirty = 0x1;
    static constexpr std::uint32_t kGroupStacking = 0x2;

    QWidget* TakeWidget(const QString& strKey, const QString& strObjectName, const std::function<QWidget*()>& create);
    CScrollableToolboxItem* TakeItem(const char* pszKey, const std::function<CScrollableToolboxItem*()>& create);
    void MarkDirty();
    void PinHeaders(const QRect& viewportRect);
    // Every item, each before its children, with its depth.
    void ForEachItem(const std::function<void(CScrollableToolboxItem*, int)>& visit) const;
    CScrollableToolboxItem* HitAnyItem(const QPoint& point);
    bool WalkFocus(QWidget* pWidget, bool bForward);
    // Shows the tooltip of the row under the viewport point; false when it has none.
    bool ShowRowToolTip(const QPoint& point, const QPoint& globalPoint);
    // The rows of the sheet, each once, in display order.
    std::vector<CScrollableToolboxItem*> SheetRows() const;

    QGroupShadow* m_pTopShadow = nullptr;
    QGroupShadow* m_pBottomShadow = nullptr;
    QList<CScrollableToolboxItem*> m_apItems;
    int m_nScrollStart = 0;
    int m_nScrollTarget = 0;
    std::uint32_t m_uFlags = kLayoutDirty | kGroupStacking;
    int m_nVisibleTop = 0;
    int m_nVisibleBottom = 0;
    std::map<QString, SWidgetPool> m_mapWidgetPools;
    std::map<QString, SItemPool> m_mapItemPools;
    CScrollableToolboxItem* m_pHighlighted = nullptr;
    CScrollableToolboxItem* m_pHovered = nullptr;
    std::map<QWidget*, CScrollableToolboxItem*> m_mapFocus;
    bool m_bCompact = false;
    bool m_bMenuButtons = true;
    QString m_strPendingKey;
    std::vector<ZelProperty*> m_apQueuedToggles;
    int m_nLabelColumn = 0;
    int m_nLabelTextWidth = 0;
    int m_nSecondaryWidth = 0;
    int m_nIndent = 10;
    int m_nRightMargin = 0;
    bool m_bEditModeColors = false;
    bool m_bRebuiltWithPropertyBar = false;
    bool m_bHoverEnabled = true;
    int m_nExtraLabelWidth = 0;
    int m_nColumnWidth = 330;
    bool m_bTwoColumns = true;
    int m_nColumns = 1;
    bool m_bSmoothScrolling = true;
};
