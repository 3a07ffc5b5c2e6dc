/*
 * Shows a shader message above the source it refers to and selects the offending line when the
 * message names one. The constructor fills both fields, gets the line from FindLineNumber and sets
 * the selection; showEvent then scrolls to it, once the editor has its size. Without source text
 * the lower box is hidden and no line is looked for.
 */
#include "gui/properties/CShaderErrorDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

CShaderErrorDialog::CShaderErrorDialog(const QString& strMessage, const QString& strSource, QWidget* pParent)
    : CClickAwayDialog(pParent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CShaderErrorDialog"));
    setWindowModality(Qt::ApplicationModal);
    resize(878, 438);
    setWindowTitle(tr("Shader Error"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setObjectName(QStringLiteral("verticalLayout"));
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);

    auto* pErrorBox = new QGroupBox(tr("Error"), this);
    pErrorBox->setObjectName(QStringLiteral("groupBox_2"));
    auto* pErrorLayout = new QVBoxLayout(pErrorBox);
    pErrorLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    pErrorLayout->setSpacing(6);
    pErrorLayout->setContentsMargins(6, 0, 6, 6);
    m_pError = new QLabel(QStringLiteral("TextLabel"), pErrorBox);
    m_pError->setObjectName(QStringLiteral("m_pError"));
    pErrorLayout->addWidget(m_pError);
    pLayout->addWidget(pErrorBox);

    m_pDetailsBox = new QGroupBox(tr("Shader Source"), this);
    m_pDetailsBox->setObjectName(QStringLiteral("m_pDetailsBox"));
    auto* pDetailsLayout = new QVBoxLayout(m_pDetailsBox);
    pDetailsLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    pDetailsLayout->setSpacing(4);
    pDetailsLayout->setContentsMargins(4, 0, 4, 4);
    m_pDetails = new QPlainTextEdit(m_pDetailsBox);
    m_pDetails->setObjectName(QStringLiteral("m_pDetails"));
    m_pDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pDetails->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pDetails->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_pDetails->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pDetails->setReadOnly(true);
    pDetailsLayout->addWidget(m_pDetails);
    pLayout->addWidget(m_pDetailsBox, 1);

    // Retry has the accept role and Abort the reject role, so the dialog's result tells the caller
    // which was chosen.
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Retry | QDialogButtonBox::Abort, Qt::Horizontal, this);
    pButtons->setObjectName(QStringLiteral("buttonBox"));
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
    // This finds children by object name, so it has to follow their creation and naming.
    QMetaObject::connectSlotsByName(this);

    m_pError->setText(strMessage);
    m_pDetails->setPlainText(strSource);
    if (strSource.isEmpty())
    {
        m_pDetailsBox->hide();
        return;
    }
    const int nLine = FindLineNumber(strMessage);
    if (nLine < 1)
        return;
    // Line 0 of a message names no line of the source: nothing is selected then.
    const QTextBlock block = m_pDetails->document()->findBlockByNumber(nLine - 1);
    if (!block.isValid())
        return;
    m_pDetails->setFocus();
    QTextCursor cursor(block);
    // Keeping the anchor at the block's start selects the whole line. The cursor is a separate
    // object, so the editor shows the selection only after setTextCursor.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    m_pDetails->setTextCursor(cursor);
}

// Returns the second number of the message, or a single number if it is the last word; otherwise
// -1. "0(12) : error" gives 0, then 12, and stops with 12. "error at 7" gives 7, but "7 errors"
// gives -1, because a word resets the candidate. The count is not reset, so "3 errors, 12 shown"
// gives 12.
int CShaderErrorDialog::FindLineNumber(const QString& strMessage)
{
    static const QRegularExpression s_separators(QStringLiteral("\\W+"));
    int nCandidate = -1;
    int nNumbers = 0;
    for (const QString& strPart : strMessage.split(s_separators, Qt::SkipEmptyParts))
    {
        bool bNumber = false;
        // Words such as "C1008" and numbers too large for an int fail here and count as words.
        const int nValue = strPart.toInt(&bNumber, 10);
        if (!bNumber)
        {
            nCandidate = -1;
            continue;
        }
        nCandidate = nValue;
        if (++nNumbers == 2)
            break;
    }
    return nCandidate;
}

void CShaderErrorDialog::showEvent(QShowEvent* pEvent)
{
    CClickAwayDialog::showEvent(pEvent);
    // Centring depends on the height of the viewport, which is not settled in the constructor. The
    // cursor sits at the end of the selected line, so a long line could leave the view scrolled
    // right; the next step brings its start back.
    m_pDetails->centerCursor();
    m_pDetails->horizontalScrollBar()->setValue(0);
}
