/*
 * Lists the generation messages of a model's selection and explains the current row.
 * FillMessageList takes a snapshot of the messages, and ShowRows turns it into rows through the
 * filter, so changing the filter gathers nothing anew. Selecting a row looks its message up again
 * by number to show the explanation. The filter is kept in the settings and also decides whether
 * GetBannerMessage has something to report.
 */
#include "gui/kit/CErrorDialog.h"

#include "framework/SGenerationMessageInfo.h"
#include "framework/ZelSysApp.h"
#include "model/SelectionMessages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace
{

const QString kstrFilterKey = QStringLiteral("preferences/WindowMessageStyle");

} // namespace

CErrorDialog::CErrorDialog(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("MessagesDialog"));
    setWindowTitle(tr("Messages"));
    auto* pLayout = new QVBoxLayout(this);
    m_pHeading = new QLabel(this);
    pLayout->addWidget(m_pHeading);
    m_pRows = new QListWidget(this);
    pLayout->addWidget(m_pRows, 1);
    m_pExplanation = new QTextBrowser(this);
    m_pExplanation->setOpenExternalLinks(false);
    pLayout->addWidget(m_pExplanation, 1);
    auto* pFilterRow = new QHBoxLayout;
    pFilterRow->addWidget(new QLabel(QStringLiteral("Show me:"), this));
    m_pFilter = new QComboBox(this);
    // The index of an entry is used directly as the filter value, so the order must match the
    // range from GENERATION_MESSAGES_ALL to GENERATION_MESSAGES_NOTHING.
    m_pFilter->addItems({QStringLiteral("Errors, warnings, and notes"), QStringLiteral("Errors and warnings"),
                         QStringLiteral("Errors only"), QStringLiteral("Nothing")});
    pFilterRow->addWidget(m_pFilter, 1);
    pLayout->addLayout(pFilterRow);
    resize(460, 420);

    const int nStored = QSettings().value(kstrFilterKey, 0).toInt();
    // A stored number outside the known range falls back to 0.
    m_nFilter = nStored >= GENERATION_MESSAGES_ALL && nStored <= GENERATION_MESSAGES_NOTHING ? nStored : 0;
    m_pFilter->setCurrentIndex(m_nFilter);
    // Connected only after the stored filter is in place, so restoring it neither writes the
    // settings nor asks for a redraw.
    connect(m_pFilter, &QComboBox::currentIndexChanged, this, &CErrorDialog::SetFilter);
    connect(m_pRows, &QListWidget::currentRowChanged, this, &CErrorDialog::ShowExplanation);
}

void CErrorDialog::SetFilter(int nFilter)
{
    if (nFilter < GENERATION_MESSAGES_ALL || nFilter > GENERATION_MESSAGES_NOTHING)
        return;
    m_nFilter = nFilter;
    // When called from code, this makes the combo box call SetFilter again with the same number.
    // The index then matches, so the nesting ends after one level. A choice by the user arrives
    // with the index already matching.
    if (m_pFilter->currentIndex() != nFilter)
        m_pFilter->setCurrentIndex(nFilter);
    QSettings().setValue(kstrFilterKey, nFilter);
    ShowRows();
    // The view's banner follows the same filter.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void CErrorDialog::FillMessageList()
{
    // Cleared first, so that without a model neither an old name nor old messages remain.
    m_strSelectionName.clear();
    m_list = m_pModel != nullptr ? GatherSelectionMessages(*m_pModel, m_strSelectionName) : SGenerationMessageList();
    ShowRows();
}

void CErrorDialog::ShowRows()
{
    m_pHeading->setText(Heading());
    m_pRows->clear();
    const QString strIcons = ZelSysApp::Get() != nullptr
                                 ? ZelSysApp::Get()->GetAppDirectory() + QStringLiteral("/../app_data/Property Bar/")
                                 : QString();
    for (const SGenerationMessageEntry& entry : m_list.m_aEntries)
    {
        // Messages whose number has no catalogue entry are left out, as are those the filter
        // hides.
        const SGenerationMessageInfo* pInfo = GetGenerationMessage(entry.m_nMessage);
        if (pInfo == nullptr || !IsGenerationMessageLevelShown(pInfo->m_nLevel, m_nFilter))
            continue;
        QString strText = QString::fromUtf8(pInfo->m_szTitle);
        // An entry with 3 objects reads as its title followed by "(3 nodes)"; with one object the
        // title stands alone.
        if (entry.m_setObjects.size() > 1)
            strText += QStringLiteral(" (%1 nodes)").arg(entry.m_setObjects.size());
        auto* pItem = new QListWidgetItem(QIcon(strIcons + QLatin1String(GetGenerationMessageIcon(pInfo->m_nLevel))), strText);
        // Hidden messages make row numbers differ from positions in m_list, so the row carries its
        // message number.
        pItem->setData(Qt::UserRole, entry.m_nMessage);
        m_pRows->addItem(pItem);
    }
    // Selecting the first row fills the explanation through currentRowChanged. With no rows
    // nothing would replace the old text, so it is cleared by hand.
    if (m_pRows->count() > 0)
        m_pRows->setCurrentRow(0);
    else
        m_pExplanation->clear();
}

void CErrorDialog::ShowExplanation(int nRow)
{
    // Qt reports row -1 when there is no current row, which clears the explanation.
    QListWidgetItem* pItem = nRow >= 0 ? m_pRows->item(nRow) : nullptr;
    const SGenerationMessageInfo* pInfo = pItem != nullptr ? GetGenerationMessage(pItem->data(Qt::UserRole).toInt()) : nullptr;
    if (pInfo == nullptr)
        m_pExplanation->clear();
    else
        m_pExplanation->setHtml(QString::fromUtf8(pInfo->m_szExplanation));
}

int CErrorDialog::GetBannerMessage(int& nFirstCount, int& nMessageCount) const
{
    // Written in every case, and counts messages the filter hides too. nFirstCount is set only
    // when a message number is returned, so test the result before using it.
    nMessageCount = int(m_list.m_aEntries.size());
    if (m_list.m_aEntries.empty())
        return -2;
    const SGenerationMessageEntry& first = m_list.m_aEntries.front();
    const SGenerationMessageInfo* pInfo = GetGenerationMessage(first.m_nMessage);
    if (pInfo == nullptr || !IsGenerationMessageLevelShown(pInfo->m_nLevel, m_nFilter))
        return -2;
    nFirstCount = int(first.m_setObjects.size());
    return first.m_nMessage;
}

QString CErrorDialog::Heading() const
{
    return QStringLiteral("Messages for: ") + m_strSelectionName;
}

// Read from the widget, so the texts include the object counts and leave out filtered messages.
QStringList CErrorDialog::RowTexts() const
{
    QStringList astrRows;
    for (int i = 0; i < m_pRows->count(); ++i)
        astrRows.append(m_pRows->item(i)->text());
    return astrRows;
}

QString CErrorDialog::Explanation() const
{
    // This is the document as Qt writes it out, not the exact string given to setHtml.
    return m_pExplanation->toHtml();
}
