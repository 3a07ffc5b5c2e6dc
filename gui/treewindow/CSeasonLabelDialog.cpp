/*
 * Lets the user edit the season labels of the active tree window as a list of rows. ShowLabels
 * rebuilds the rows from the model; from then on the edits live only in the row widgets.
 * ApplyLabels carries them back as a whole, sorted by position, and marks the document changed if
 * the list differs from the model's. Deleting a row, resetting and hiding the dialog all end in
 * it. Closed goes out after the labels are applied, so a listener can read the new ones from the
 * model.
 */
#include "gui/treewindow/CSeasonLabelDialog.h"

#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CMessageBox.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/KeepWidgetOnScreen.h"
#include "gui/treewindow/CSeasonSelector.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

CSeasonLabelDialog::CSeasonLabelDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setObjectName(QStringLiteral("CSeasonLabelDialog"));
    setWindowTitle(tr("Edit Season Labels"));
    resize(297, 325);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);
    auto* pGroup = new QGroupBox(this);
    auto* pGroupLayout = new QVBoxLayout(pGroup);
    pGroupLayout->setSpacing(4);
    pGroupLayout->setContentsMargins(4, 4, 4, 4);
    m_pScroll = new QScrollArea(pGroup);
    m_pScroll->setObjectName(QStringLiteral("m_pScroll"));
    m_pScroll->setWidgetResizable(true);
    m_pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent because setWidget hands it to the scroll area, which then owns it
    // and the rows inside.
    auto* pRowsWidget = new QWidget;
    m_pRows = new QVBoxLayout(pRowsWidget);
    m_pRows->setContentsMargins(0, 0, 0, 0);
    m_pRows->setSpacing(4);
    m_pScroll->setWidget(pRowsWidget);
    pGroupLayout->addWidget(m_pScroll);
    auto* pButtons = new QHBoxLayout;
    pButtons->setSpacing(0);
    auto* pReset = new QPushButton(tr("Reset to default"), pGroup);
    pReset->setObjectName(QStringLiteral("m_pReset"));
    auto* pAdd = new QPushButton(tr("Add"), pGroup);
    pAdd->setObjectName(QStringLiteral("m_pAdd"));
    pButtons->addWidget(pReset);
    pButtons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pButtons->addWidget(pAdd);
    pGroupLayout->addLayout(pButtons);
    pLayout->addWidget(pGroup);
    connect(pReset, &QPushButton::clicked, this, &CSeasonLabelDialog::Reset);
    connect(pAdd, &QPushButton::clicked, this, &CSeasonLabelDialog::Add);
}

CSeasonLabelDialog::~CSeasonLabelDialog() = default;

void CSeasonLabelDialog::ClearRows()
{
    // takeAt passes ownership to the caller and returns null once the layout is empty. Deleting a
    // row's widget takes its three controls with it; for the trailing spacer widget() is null, and
    // that delete does nothing.
    while (QLayoutItem* pItem = m_pRows->takeAt(0))
    {
        delete pItem->widget();
        delete pItem;
    }
    // The entries now point at deleted controls, so they must go too.
    m_aRows.clear();
}

void CSeasonLabelDialog::ShowLabels(const QPoint& point)
{
    ClearRows();
    if (CTreeWindow* pWindow = CSeasonSelector::ActiveTreeWindow())
        for (const SSeasonLabel& label : pWindow->GetModel().GetTimelineData().m_aSeasonLabels)
            AddRow(label.Name, label.Position, false);
    ShowPopupAt(this, point);
}

void CSeasonLabelDialog::AddRow(const QString& strName, float fPosition, bool bFocus)
{
    // The trailing spacer goes and comes back after the new row, keeping the rows at the top.
    if (m_pRows->count() > 0 && m_pRows->itemAt(m_pRows->count() - 1)->spacerItem() != nullptr)
        delete m_pRows->takeAt(m_pRows->count() - 1);
    auto* pRowWidget = new QWidget;
    auto* pRow = new QHBoxLayout(pRowWidget);
    pRow->setContentsMargins(0, 0, 0, 0);
    pRow->setSpacing(4);
    SRow row;
    row.m_pDelete = new QToolButton(pRowWidget);
    row.m_pDelete->setIcon(CSVGIconEngine::Icon(QStringLiteral("x")));
    connect(row.m_pDelete, &QToolButton::clicked, this, &CSeasonLabelDialog::DeleteLabel);
    row.m_pName = new QLineEdit(strName, pRowWidget);
    row.m_pPosition = new CDoubleSpinBox(pRowWidget);
    // Range and decimals come before the value: a Qt spin box at its default of two decimals would
    // round 0.333 to 0.33.
    row.m_pPosition->setRange(0.0, 1.0);
    row.m_pPosition->setSingleStep(0.001);
    row.m_pPosition->setDecimals(3);
    row.m_pPosition->setValue(double(fPosition));
    pRow->addWidget(row.m_pDelete, 0);
    pRow->addWidget(row.m_pName, 1);
    pRow->addWidget(row.m_pPosition, 0);
    // The layout gives the row widget its parent; m_aRows keeps plain pointers to controls which
    // that widget owns.
    m_pRows->addWidget(pRowWidget);
    m_aRows.push_back(row);
    if (bFocus)
    {
        row.m_pName->setFocus();
        row.m_pName->selectAll();
    }
    m_pRows->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding));
}

void CSeasonLabelDialog::Add()
{
    CTreeWindow* pWindow = CSeasonSelector::ActiveTreeWindow();
    // The new label starts at the current season, or at 0 without an active tree. It reaches the
    // model only with the next ApplyLabels.
    AddRow(QStringLiteral("New"), pWindow != nullptr ? pWindow->GetModel().GetTimelineData().m_fSeason : 0.0f, true);
}

void CSeasonLabelDialog::DeleteLabel()
{
    // All delete buttons share this slot, so the sender tells which row is meant. A direct call
    // has no sender, matches no row and changes nothing.
    const auto it = std::find_if(m_aRows.begin(), m_aRows.end(),
                                 [this](const SRow& row) { return row.m_pDelete == sender(); });
    if (it == m_aRows.end())
        return;
    QWidget* pRowWidget = it->m_pDelete->parentWidget();
    m_pRows->removeWidget(pRowWidget);
    delete pRowWidget;
    m_aRows.erase(it);
    // Must follow the erase, as ApplyLabels reads the controls of each row still listed.
    ApplyLabels();
}

void CSeasonLabelDialog::ResetToDefaults()
{
    ClearRows();
    AddRow(QStringLiteral("Spring"), 0.0f, false);
    AddRow(QStringLiteral("Summer"), 0.333f, false);
    AddRow(QStringLiteral("Autumn"), 0.666f, false);
    AddRow(QStringLiteral("Winter"), 1.0f, false);
    ApplyLabels();
}

void CSeasonLabelDialog::Reset()
{
    // The question takes activation away from the editor, which must not count as clicking away.
    // The setting is restored below whatever the answer.
    SetCloseOnDeactivate(false);
    constexpr int knYes = 0x10;
    constexpr int knNo = 0x40;
    // The editor and the selector stay open under the question, and No leaves the rows unapplied.
    const int nAnswer = RunOverPopups([this] {
        return CMessageBox::Question(this, tr("Are you sure you wish to reset the season labels to default?"),
                                     knYes | knNo, knYes);
    });
    if (nAnswer == knYes)
        ResetToDefaults();
    SetCloseOnDeactivate(true);
}

void CSeasonLabelDialog::ApplyLabels()
{
    if (CTreeWindow* pWindow = CSeasonSelector::ActiveTreeWindow())
    {
        CTreeModel& model = pWindow->GetModel();
        // Works on a copy of the whole timeline data, so the season and the other fields go back
        // as they were.
        STimelineData data = model.GetTimelineData();
        data.m_aSeasonLabels.clear();
        for (const SRow& row : m_aRows)
            data.m_aSeasonLabels.push_back({row.m_pName->text(), float(row.m_pPosition->value())});
        // CSeasonSelector steps through the labels in list order and relies on rising positions:
        // rows at 0.5 and 0.2 are stored as 0.2, 0.5. Labels at the same position keep their row
        // order.
        std::stable_sort(data.m_aSeasonLabels.begin(), data.m_aSeasonLabels.end(),
                         [](const SSeasonLabel& a, const SSeasonLabel& b) { return a.Position < b.Position; });
        // Has to run before SetTimelineData, while the model still holds the old list. It compares
        // sorted labels, so rows that merely stand in another order don't count as a change.
        const bool bChanged = [&] {
            const QList<SSeasonLabel>& aOld = model.GetTimelineData().m_aSeasonLabels;
            if (aOld.size() != data.m_aSeasonLabels.size())
                return true;
            for (qsizetype i = 0; i < aOld.size(); ++i)
                if (aOld[i].Name != data.m_aSeasonLabels[i].Name || aOld[i].Position != data.m_aSeasonLabels[i].Position)
                    return true;
            return false;
        }();
        model.SetTimelineData(data);
        // The labels are written with the model, so an edit leaves the document to be saved. It is
        // no undo step: the window's snapshot would also take back the season moved since.
        if (bChanged)
            pWindow->MarkChangedWithoutUndo();
    }
    if (QWidget* pParent = parentWidget())
        pParent->update();
}

void CSeasonLabelDialog::hideEvent(QHideEvent* pEvent)
{
    // This hide isn't the end of editing, so the labels stay unapplied and Closed isn't sent.
    if (IsChangingWindowKind())
    {
        CClickAwayDialog::hideEvent(pEvent);
        return;
    }
    ApplyLabels();
    CClickAwayDialog::hideEvent(pEvent);
    emit Closed();
}
