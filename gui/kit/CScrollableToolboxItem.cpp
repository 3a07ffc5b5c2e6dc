/*
 * Implements one node of a collapsible property sheet: it lays itself out, draws its label and, as
 * a top-level group, puts a button on its header. The sheet drives it in order: MeasureLabels
 * finds label widths, Place turns a moving cursor into rectangles, BuildWidgets puts buttons on
 * them, and the paint methods draw the rest. MeasureLabels and Place recurse into the children,
 * while painting and BuildWidgets handle just the item they are called on. Sizes and visible
 * bounds come from m_pToolbox, so SetToolbox must run first.
 */
#include "gui/kit/CScrollableToolboxItem.h"

#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/CScrollableToolbox.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>

CScrollableToolboxItem::CScrollableToolboxItem() = default;

// Only drops pointers: neither this nor Release deletes children or widgets, which the item does
// not own.
CScrollableToolboxItem::~CScrollableToolboxItem()
{
    m_pPrimaryWidget = nullptr;
    m_nLabelWidth = 0;
    m_apChildren.clear();
    m_bCollapsed = false;
}

ZelProperty* CScrollableToolboxItem::GetProperty()
{
    return nullptr;
}

void CScrollableToolboxItem::Release()
{
    m_pPrimaryWidget = nullptr;
    m_pMenuButton = nullptr;
    m_nLabelWidth = 0;
    m_apChildren.clear();
    m_bCollapsed = false;
    m_pParent = nullptr;
    m_pNext = nullptr;
    m_pPrevious = nullptr;
    m_bRefreshPending = false;
}

void CScrollableToolboxItem::AddChild(CScrollableToolboxItem* pChild)
{
    pChild->m_pParent = this;
    // Children added before this item has a toolbox get it later, because SetToolbox recurses
    // through the whole branch.
    pChild->SetToolbox(m_pToolbox);
    m_apChildren.append(pChild);
}

void CScrollableToolboxItem::SetToolbox(CScrollableToolbox* pToolbox)
{
    m_pToolbox = pToolbox;
    for (CScrollableToolboxItem* pChild : m_apChildren)
        pChild->SetToolbox(pToolbox);
}

bool CScrollableToolboxItem::IsHeaderVisible() const
{
    return m_pToolbox != nullptr && m_header.bottom() > m_pToolbox->GetVisibleTop() &&
           m_header.top() < m_pToolbox->GetVisibleBottom();
}

void CScrollableToolboxItem::MeasureLabels(const QFontMetrics& metrics, int nDepth)
{
    // The measured width is kept until Release zeroes it, so later layouts skip the font work. An
    // item that has children is not measured.
    if (m_apChildren.isEmpty() && m_nLabelWidth == 0)
        m_nLabelWidth = metrics.tightBoundingRect(m_strName).width() + 5;
    m_pToolbox->RaiseLabelColumn(m_nLabelWidth);
    for (CScrollableToolboxItem* pChild : m_apChildren)
        pChild->MeasureLabels(metrics, nDepth + 1);
}

// The cursor is the next free row, and each call moves it past what the item used, so siblings
// must be placed in order. Example with 20 px rows and Scaled(2) equal to 2: an expanded top-level
// group starting at 0 with two plain rows gets its header at 2, its rows at 32 and 52 and the end
// of m_whole at 86, and leaves the cursor at 92.
void CScrollableToolboxItem::Place(QRect& cursor, int nRowHeight, int nDepth)
{
    const int nIndent = m_pToolbox->GetIndent();
    if (m_apChildren.isEmpty() && !inherits("CAviMultiGroup"))
    {
        m_header = m_whole = cursor.adjusted(nIndent, 0, 0, 0);
        cursor.translate(0, nRowHeight);
        return;
    }
    const int nSmall = CScrollableToolbox::Scaled(2);
    cursor.translate(0, nDepth == 0 ? nSmall : nRowHeight);
    m_header = m_whole = cursor.adjusted(nDepth * nIndent, 0, 0, 0);
    if (nDepth == 0 && !m_apChildren.isEmpty() && m_apChildren.front()->m_apChildren.isEmpty())
        cursor.translate(0, nRowHeight / 2);
    // Stacking ignores the collapsed state, since ScrollPress then scrolls instead of folding.
    if (!m_bCollapsed || m_pToolbox->IsGroupStacking())
    {
        cursor.translate(0, nRowHeight);
        for (CScrollableToolboxItem* pChild : m_apChildren)
            pChild->Place(cursor, nRowHeight, nDepth + 1);
        if (nDepth == 0 || (m_pParent != nullptr && m_pParent->inherits("CAviMultiGroup")))
            cursor.translate(0, nRowHeight);
        m_whole.setBottom(cursor.top() - nRowHeight / 3);
        return;
    }
    // Collapsed: the children are laid out far outside the view, so nothing of theirs shows.
    QRect scratch(-10000, -10000, 100, 10);
    for (CScrollableToolboxItem* pChild : m_apChildren)
        pChild->Place(scratch, nRowHeight, nDepth + 1);
    cursor.translate(0, nSmall + nRowHeight);
    // A group whose first child is a plain row got this half row before the branch. Adding it here
    // for a nested first child gives both kinds of collapsed group the same height.
    if (nDepth == 0 && !m_apChildren.isEmpty() && !m_apChildren.front()->m_apChildren.isEmpty())
        cursor.translate(0, nRowHeight / 2);
    m_whole.setBottom(cursor.top() - nSmall);
}

void CScrollableToolboxItem::PaintBackground(QPainter* pPainter, int nDepth)
{
    if (!m_apChildren.isEmpty())
    {
        // The title of a top-level group is on the button made by BuildWidgets.
        if (nDepth == 0)
            return;
        pPainter->drawLine(m_whole.topLeft(), m_whole.topRight());
        pPainter->drawText(m_header.adjusted(m_pToolbox->GetIndent(), 0, 0, 0),
                           Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_strName);
        return;
    }
    if (IsHeaderVisible())
    {
        PaintForeground(pPainter);
        PaintOverlay(pPainter);
    }
}

void CScrollableToolboxItem::PaintForeground(QPainter* pPainter)
{
    if (!IsHeaderVisible())
        return;
    QRect label = m_header;
    label.setRight(m_pToolbox->GetLabelTextWidth());
    pPainter->drawText(label, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                       pPainter->fontMetrics().elidedText(m_strName, Qt::ElideRight, label.width()));
}

void CScrollableToolboxItem::BuildWidgets(int nDepth, bool /*bRefresh*/)
{
    if (m_apChildren.isEmpty() || nDepth != 0)
        return;
    // Widgets are fetched and connected only while the item holds none. Connecting again on each
    // layout would make one click toggle the group several times.
    if (m_pPrimaryWidget == nullptr)
    {
        auto* pButton = m_pToolbox->GetWidget<QPushButton>(QStringLiteral("PropertyGroupButton"));
        pButton->setText(m_strName);
        pButton->setToolTip(m_strName);
        pButton->show();
        connect(pButton, &QPushButton::clicked, this, &CScrollableToolboxItem::ScrollPress);
        m_pPrimaryWidget = pButton;
        auto* pMenu = m_pToolbox->GetWidget<QPushButton>(QStringLiteral("PropertyHelpButton"));
        pMenu->setText(QStringLiteral(" "));
        pMenu->show();
        if (m_pToolbox->HasMenuButtons())
        {
            pMenu->setIcon(CSVGIconEngine::Icon(QStringLiteral("dots-three-vertical")));
            pMenu->setToolTip(tr("Show menu"));
            connect(pMenu, &QPushButton::clicked, this, &CScrollableToolboxItem::ShowHelp);
        }
        m_pMenuButton = pMenu;
    }
    const int nMenuWidth = m_pMenuButton != nullptr ? CScrollableToolbox::Scaled(14) : 0;
    m_pPrimaryWidget->setGeometry(m_header.adjusted(0, 0, -nMenuWidth, 0));
    m_pPrimaryWidget->raise();
    bool bRight = m_bCollapsed;
    // When stacking, the caret points right if the rows are out of view: the pinned header then
    // reaches below the group's end or lies above its start. PinHeaders must have moved m_header
    // before this.
    if (m_pToolbox->IsGroupStacking())
        bRight = m_whole.bottom() < m_header.bottom() || m_whole.top() > m_header.top();
    static_cast<QPushButton*>(m_pPrimaryWidget)
        ->setIcon(CSVGIconEngine::Icon(bRight ? QStringLiteral("caret-right") : QStringLiteral("caret-down")));
    if (m_pMenuButton != nullptr)
    {
        // The two buttons overlap by one pixel: with a header from 0 to 199 and a menu width of
        // 14, the title covers 0 to 185 and the menu 185 to 199.
        m_pMenuButton->setGeometry(m_header.right() - nMenuWidth, m_header.top(), nMenuWidth + 1, m_header.height());
        m_pMenuButton->raise();
    }
}

void CScrollableToolboxItem::CopyTo(std::vector<SCopiedProperty>& aRecords)
{
    for (CScrollableToolboxItem* pChild : m_apChildren)
        pChild->CopyTo(aRecords);
}

QWidget* CScrollableToolboxItem::GetFocusWidget()
{
    return nullptr;
}

CScrollableToolboxItem* CScrollableToolboxItem::FindByPath(const QString& strPath)
{
    // For "Light:Colour" the head is "Light" and the rest "Colour", which the children then match
    // in the same way.
    const qsizetype nColon = strPath.indexOf(u':');
    const QString strHead = nColon < 0 ? strPath : strPath.left(nColon);
    const QString strRest = nColon < 0 ? QString() : strPath.mid(nColon + 1);
    // An unnamed group only carries its parent's rows on: a path looks through it.
    if (m_strName.isEmpty() && !m_apChildren.isEmpty() && !strHead.isEmpty())
    {
        for (CScrollableToolboxItem* pChild : m_apChildren)
        {
            if (CScrollableToolboxItem* pFound = pChild->FindByPath(strPath))
                return pFound;
        }
        return nullptr;
    }
    if (m_strName != strHead)
        return nullptr;
    if (strRest.isEmpty())
        return this;
    // Siblings may share a name, so a child that matches the head but lacks the rest does not end
    // the search.
    for (CScrollableToolboxItem* pChild : m_apChildren)
    {
        if (CScrollableToolboxItem* pFound = pChild->FindByPath(strRest))
            return pFound;
    }
    return nullptr;
}

void CScrollableToolboxItem::ScrollPress()
{
    if (m_pToolbox->IsGroupStacking())
    {
        m_pToolbox->ScrollToItem(this, false);
        return;
    }
    m_bCollapsed = !m_bCollapsed;
    m_pToolbox->Refresh();
}

void CScrollableToolboxItem::ContextMenu()
{
    m_pToolbox->ContextMenu(this);
}

void CScrollableToolboxItem::ShowHelp()
{
    m_pToolbox->ContextMenu(this);
}
