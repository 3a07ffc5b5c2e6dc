/*
 * Runs the pooling, scrolling, searching and delayed toggling of a property sheet. TakeItem and
 * TakeWidget create rows and widgets in batches and hand them out in order; RecycleWidgets resets
 * them and rewinds the counters, so a row pointer kept across it may soon stand for another row.
 * Changes to the tree or the layout options here go through MarkDirty, which just sets a flag and
 * asks for a repaint. ScrollToItem leaves a target for ScrollTimer and QueueButtonToggle a queue
 * for ButtonTimer, both run later by single-shot timers.
 */
#include "gui/kit/CScrollableToolbox.h"

#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CScrollableToolboxItem.h"
#include "gui/kit/CSplineButton.h"
#include "gui/kit/CThumbWheel.h"
#include "gui/kit/QGroupShadow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

// Starting values, which ScrollToItem uses if it is called before a layout has run.
int g_nRowHeight = 20;
int g_nGroupShadowHeight = 20;
int g_nValueMargin = 50;

CScrollableToolbox::CScrollableToolbox(QWidget* pParent) : QAbstractScrollArea(pParent)
{
    m_pTopShadow = new QGroupShadow(this, 0);
    m_pBottomShadow = new QGroupShadow(this, 1);
    m_nIndent = Scaled(10);
    m_nColumnWidth = Scaled(330);
    // Without tracking, moves would arrive only while a button is held, too late for hovering.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setViewportMargins(0, 0, 4, 0);
    // A bar that is always there keeps the viewport's width the same whether or not the rows fit.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Rows and widgets are deleted from their pools, not through m_apItems, which holds just the
// top-level rows in use. Recycling comes first, while the viewport and the widgets it touches
// still exist. Deleting a widget here also takes it out of the viewport's children, so the base
// destructor does not delete it again.
CScrollableToolbox::~CScrollableToolbox()
{
    RecycleWidgets();
    for (auto& [strKey, pool] : m_mapItemPools)
    {
        for (CScrollableToolboxItem* pItem : pool.m_apItems)
            delete pItem;
    }
    for (auto& [strKey, pool] : m_mapWidgetPools)
    {
        for (QWidget* pWidget : pool.m_apWidgets)
            delete pWidget;
    }
    m_mapItemPools.clear();
    m_mapWidgetPools.clear();
}

int CScrollableToolbox::Scaled(int nPixels)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const float fScale = pApp != nullptr ? pApp->GetDevicePixelRatio(false) : 1.0f;
    // Adding a half before the cut rounds to the nearest pixel: 10 at a scale of 1.25 is 12.5 and
    // gives 13.
    return int(float(nPixels) * fScale + 0.5f);
}

// ---- Pools ----

QWidget* CScrollableToolbox::TakeWidget(const QString& strKey, const QString& strObjectName,
                                        const std::function<QWidget*()>& create)
{
    // Entries below m_nInUse are handed out and the rest are free. The key holds both class and
    // object name, which is what makes the cast in GetWidget valid.
    SWidgetPool& pool = m_mapWidgetPools[strKey];
    const std::size_t nSize = pool.m_apWidgets.size();
    if (pool.m_nInUse >= nSize)
    {
        // Room for the old size plus the new batch, so the pool goes from 0 to 8, 24 and 56
        // widgets.
        pool.m_apWidgets.reserve(nSize + nSize + 8);
        for (std::size_t i = 0; i < nSize + 8; ++i)
        {
            QWidget* pWidget = create();
            pWidget->setObjectName(strObjectName);
            // One blank: the widget takes part in the application's style sheet like a styled one.
            pWidget->setStyleSheet(QStringLiteral(" "));
            // Neither a click nor Tab focuses the widget through Qt; an explicit setFocus still
            // does.
            pWidget->setFocusPolicy(Qt::NoFocus);
            pWidget->hide();
            pool.m_apWidgets.push_back(pWidget);
        }
    }
    QWidget* pWidget = pool.m_apWidgets[pool.m_nInUse++];
    // Installed at each hand-out because RecycleWidgets removes it; idle widgets send the sheet no
    // events.
    pWidget->installEventFilter(this);
    return pWidget;
}

CScrollableToolboxItem* CScrollableToolbox::TakeItem(const char* pszKey,
                                                     const std::function<CScrollableToolboxItem*()>& create)
{
    SItemPool& pool = m_mapItemPools[QString::fromLatin1(pszKey)];
    const std::size_t nSize = pool.m_apItems.size();
    if (pool.m_nInUse >= nSize)
    {
        pool.m_apItems.reserve(nSize + nSize + 8);
        for (std::size_t i = 0; i < nSize + 8; ++i)
            pool.m_apItems.push_back(create());
    }
    CScrollableToolboxItem* pItem = pool.m_apItems[pool.m_nInUse++];
    pItem->m_pToolbox = this;
    return pItem;
}

// Counts the widgets created, in use or free. Looking up with find keeps a question about an
// unknown key from adding an empty pool.
int CScrollableToolbox::GetWidgetPoolSize(const QString& strKey) const
{
    auto it = m_mapWidgetPools.find(strKey);
    return it != m_mapWidgetPools.end() ? int(it->second.m_apWidgets.size()) : 0;
}

int CScrollableToolbox::GetCreatedItemCount() const
{
    int nCount = 0;
    for (const auto& [strKey, pool] : m_mapItemPools)
        nCount += int(pool.m_apItems.size());
    return nCount;
}

void CScrollableToolbox::RecycleWidgets()
{
    for (auto& [strKey, pool] : m_mapItemPools)
    {
        pool.m_nInUse = 0;
        // Releases every item ever created, beyond those in use since the last recycling.
        for (CScrollableToolboxItem* pItem : pool.m_apItems)
            pItem->Release();
    }
    for (auto& [strKey, pool] : m_mapWidgetPools)
    {
        for (std::uint32_t i = 0; i < pool.m_nInUse; ++i)
        {
            QWidget* pWidget = pool.m_apWidgets[i];
            // Focus moves to the sheet while the widget's connections still stand, so an edit
            // being typed can still finish into its property. DiscardWidgets exists for the case
            // where that must not happen.
            if (pWidget->hasFocus())
            {
                clearFocus();
                setFocus();
            }
            // Cut before the resets below, so that clearing a text or a check mark is not taken
            // for an edit by whoever was connected.
            pWidget->disconnect();
            pWidget->hide();
            pWidget->setEnabled(true);
            pWidget->setToolTip(QString());
            pWidget->unsetCursor();
            pWidget->removeEventFilter(this);
            if (pWidget->objectName().isEmpty())
                pWidget->setStyleSheet(QString());
            if (auto* pButton = qobject_cast<QPushButton*>(pWidget))
            {
                pButton->setText(QString());
                pButton->setIcon(QIcon());
                pButton->setFlat(false);
                pButton->setChecked(false);
                // A pooled curve button draws nothing until a row gives it curves again.
                if (auto* pCurve = qobject_cast<CSplineButton*>(pButton))
                    pCurve->SetSplineProperties({}, pCurve->IsProfileMode(), false);
            }
            else if (auto* pTool = qobject_cast<QToolButton*>(pWidget))
            {
                pTool->setText(QString());
                pTool->setIcon(QIcon());
                pTool->setChecked(false);
            }
            else if (auto* pSpin = qobject_cast<CDoubleSpinBox*>(pWidget))
            {
                pSpin->clear();
            }
            else if (auto* pLine = qobject_cast<QLineEdit*>(pWidget))
            {
                pLine->clear();
            }
            else if (auto* pWheel = qobject_cast<CThumbWheel*>(pWidget))
            {
                pWheel->ResetState();
            }
        }
        pool.m_nInUse = 0;
    }
    // The rows themselves stay in their pools. These pointers have to go with the list, since the
    // next rebuild hands the same objects out as different rows.
    m_apItems.clear();
    m_pHighlighted = nullptr;
    m_pHovered = nullptr;
    m_mapFocus.clear();
    MarkDirty();
    m_pTopShadow->hide();
    m_pBottomShadow->hide();
}

// Needs a pass of its own over all widgets: RecycleWidgets disconnects one only after moving the
// focus off it.
void CScrollableToolbox::DiscardWidgets()
{
    // Before the focus moves, which would end a typed edit into the going object.
    for (auto& [strKey, pool] : m_mapWidgetPools)
    {
        for (std::uint32_t i = 0; i < pool.m_nInUse; ++i)
            pool.m_apWidgets[i]->disconnect();
    }
    RecycleWidgets();
}

// Takes top-level rows only; nested rows hang from their parents. Nothing checks for duplicates,
// so a row added twice is visited twice.
void CScrollableToolbox::AddItem(CScrollableToolboxItem* pItem)
{
    pItem->SetToolbox(this);
    m_apItems.append(pItem);
    MarkDirty();
}

// ---- Options ----

void CScrollableToolbox::MarkDirty()
{
    // Qt merges repeated updates into one paint, so filling a sheet row by row does not repaint it
    // for each row.
    m_uFlags |= kLayoutDirty;
    viewport()->update();
}

void CScrollableToolbox::SetOption(bool bStacking)
{
    m_uFlags = bStacking ? (m_uFlags | kGroupStacking) : (m_uFlags & ~kGroupStacking);
    MarkDirty();
}

void CScrollableToolbox::SetTwoColumns(bool bAllowed)
{
    m_bTwoColumns = bAllowed;
    MarkDirty();
}

void CScrollableToolbox::SetColumnWidth(int nWidth)
{
    m_nColumnWidth = Scaled(nWidth);
    MarkDirty();
}

// ---- Scrolling ----

void CScrollableToolbox::ScrollToItem(CScrollableToolboxItem* pItem, bool bImmediate)
{
    QScrollBar* pBar = verticalScrollBar();
    const int nPosition = pBar->value();
    int nTarget = 0;
    if (pItem != nullptr)
    {
        // Item rectangles are relative to the current scroll position, so adding nPosition turns
        // them into scroll values.
        const QRect& whole = pItem->GetWhole();
        const qsizetype nIndex = m_apItems.indexOf(pItem);
        if (IsGroupStacking())
        {
            // Pinned headers take one row each, those before the item at the top and those after
            // it at the bottom. A nested row is not in m_apItems, so its index is -1 and room for
            // every header is kept at both ends.
            const int nBefore = int(nIndex < 0 ? m_apItems.size() : nIndex);
            const int nAfter = int(nIndex < 0 ? m_apItems.size() : m_apItems.size() - nIndex - 1);
            const int nLimit = height() + 7 - g_nRowHeight * nAfter;
            nTarget = nPosition - g_nRowHeight * nBefore + whole.top();
            // With more than half of the item below the limit, scrolling stops once its bottom
            // reaches the limit, unless its top gets to its place sooner. From position 0, with a
            // limit of 280, two headers of 20 before it and an item from 250 to 349, the target is
            // 69 instead of 210.
            if (whole.bottom() - nLimit > whole.height() / 2)
                nTarget = std::min(nTarget, nPosition + whole.bottom() - nLimit);
        }
        else
        {
            nTarget = nPosition + whole.top();
            if (whole.bottom() - height() > whole.height() / 2)
                nTarget = std::min(nTarget, nPosition + g_nRowHeight + whole.bottom() - height());
        }
    }
    if (bImmediate)
    {
        pBar->setValue(nTarget);
        MarkDirty();
        return;
    }
    // ScrollTimer takes its direction from the start and the target, not from the position at each
    // tick.
    m_nScrollStart = nPosition;
    m_nScrollTarget = std::min(nTarget, pBar->maximum());
    QTimer::singleShot(0, this, &CScrollableToolbox::ScrollTimer);
}

void CScrollableToolbox::ScrollTimer()
{
    QScrollBar* pBar = verticalScrollBar();
    const int nPosition = pBar->value();
    int nDistance = std::abs(m_nScrollTarget - nPosition);
    if (m_bSmoothScrolling)
        nDistance = nDistance * 7 / 12;
    // Each tick covers 7/12 of what is left but at least 5 pixels, and the clamp below prevents
    // overshooting. From 0 to 120 the positions are 70, 99, 111, 116 and 120. Without smooth
    // scrolling the first tick covers the whole distance.
    int nStep = std::max(nDistance, 5);
    if (m_nScrollTarget < m_nScrollStart)
        nStep = -nStep;
    const int nNew = m_nScrollStart < m_nScrollTarget ? std::min(nPosition + std::max(nStep, 1), m_nScrollTarget)
                                                      : std::max(nPosition + std::min(nStep, -1), m_nScrollTarget);
    pBar->setValue(nNew);
    MarkDirty();
    if (nNew != m_nScrollTarget)
        QTimer::singleShot(50, this, &CScrollableToolbox::ScrollTimer);
}

// ---- Search ----

void CScrollableToolbox::ForEachItem(const std::function<void(CScrollableToolboxItem*, int)>& visit) const
{
    // A std::function because a lambda cannot call itself by name. The walk has no early exit, and
    // a visitor must not add or remove rows while it runs.
    std::function<void(CScrollableToolboxItem*, int)> walk = [&](CScrollableToolboxItem* pItem, int nDepth) {
        visit(pItem, nDepth);
        for (CScrollableToolboxItem* pChild : pItem->GetChildren())
            walk(pChild, nDepth + 1);
    };
    for (CScrollableToolboxItem* pItem : m_apItems)
        walk(pItem, 0);
}

CScrollableToolboxItem* CScrollableToolbox::ShowPath(const QString& strPath)
{
    // "Light:Color" has the head "Light" and the rest "Color"; "Light" and "Light:" both mean the
    // top-level item itself.
    const qsizetype nColon = strPath.indexOf(u':');
    const QString strHead = nColon < 0 ? strPath : strPath.left(nColon);
    const QString strRest = nColon < 0 ? QString() : strPath.mid(nColon + 1);
    for (CScrollableToolboxItem* pItem : m_apItems)
    {
        if (pItem->GetName() != strHead)
            continue;
        CScrollableToolboxItem* pFound = strRest.isEmpty() ? pItem : pItem->FindByPath(strPath);
        if (pFound != nullptr)
        {
            ScrollToItem(pFound, true);
            m_pHighlighted = pFound;
        }
        // The first top-level item with the right name decides, even with null: a later one of the
        // same name is not tried.
        return pFound;
    }
    return nullptr;
}

void CScrollableToolbox::SelectPendingKey()
{
    if (!m_strPendingKey.isEmpty())
    {
        CScrollableToolboxItem* pFound = nullptr;
        ForEachItem([&](CScrollableToolboxItem* pItem, int) {
            // The walk goes on after a match, so this test makes the first match in display order
            // of the tree the one that counts.
            ZelProperty* pProperty = pFound == nullptr ? pItem->GetProperty() : nullptr;
            if (pProperty != nullptr && pProperty->GetName() == m_strPendingKey)
                pFound = pItem;
        });
        if (pFound != nullptr)
            m_pHighlighted = pFound;
    }
    // Cleared whether or not a row matched, so a key is tried once and cannot highlight something
    // in a later rebuild.
    m_strPendingKey.clear();
}

// Returns the deepest item under the point, or pItem itself when no child is there. A child is
// reached only inside its parent's rectangle, and where children overlap the last one wins.
CScrollableToolboxItem* CScrollableToolbox::HitTest(CScrollableToolboxItem* pItem, const QPoint& point)
{
    if (!pItem->GetWhole().contains(point))
        return nullptr;
    CScrollableToolboxItem* pHit = pItem;
    for (CScrollableToolboxItem* pChild : pItem->GetChildren())
    {
        if (CScrollableToolboxItem* pChildHit = HitTest(pChild, point))
            pHit = pChildHit;
    }
    return pHit;
}

// Among top-level items the first hit wins, unlike among children in HitTest.
CScrollableToolboxItem* CScrollableToolbox::HitAnyItem(const QPoint& point)
{
    for (CScrollableToolboxItem* pItem : m_apItems)
    {
        if (CScrollableToolboxItem* pHit = HitTest(pItem, point))
            return pHit;
    }
    return nullptr;
}

// ---- Actions ----

void CScrollableToolbox::QueueButtonToggle(ZelProperty* pProperty)
{
    // A property queued twice before the timer fires is flipped twice and ends at its old value.
    m_apQueuedToggles.push_back(pProperty);
    QTimer::singleShot(10, this, &CScrollableToolbox::ButtonTimer);
}

void CScrollableToolbox::ButtonTimer()
{
    // A second click's timer finds the queue already done.
    if (m_apQueuedToggles.empty())
        return;
    for (ZelProperty* pProperty : m_apQueuedToggles)
    {
        pProperty->Update();
        pProperty->SetBool(!pProperty->GetBool());
        pProperty->Update();
    }
    m_apQueuedToggles.clear();
    // Once after the whole queue, so several toggles cost one redraw request and one refresh
    // request.
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestRedraw();
        pApp->RequestPropertyBarRefresh(false, false);
    }
}
