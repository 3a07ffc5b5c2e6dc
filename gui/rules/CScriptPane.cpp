/*
 * Ties a script editor, an on/off switch and a sheet of rule rows to the rule script of one tree.
 * SetModel loads the text, Compile carries it back on Ctrl+Return, on loss of focus and from the
 * switch, and both bring rows and messages up to date. Rows point at properties the host may
 * delete in a run, so m_pRowsHost and m_uRowsRevision record what they were made from, and
 * RowsOutdated compares. A rebuild that comes at a bad moment sets m_bRebuildPending, and
 * IdleRefresh makes up for it.
 */
#include "gui/rules/CScriptPane.h"

#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CAviProperty.h"
#include "gui/kit/CPropertyRowFactory.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/kit/CScrollableToolboxItem.h"
#include "gui/kit/PaneMinimumWidth.h"
#include "gui/rules/CCodeEdit.h"
#include "model/CTreeModel.h"
#include "model/rules/CRuleScript.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

#include <set>
#include <vector>

namespace
{

// QIcon takes ownership of the engine.
QIcon Icon(const char* szName)
{
    return QIcon(new CSVGIconEngine(QString::fromLatin1(szName), Qt::transparent));
}

} // namespace

CScriptPane::CScriptPane(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("CScriptPane"));
    resize(586, 424);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setObjectName(QStringLiteral("verticalLayout"));
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    auto* pRibbon = new QWidget(this);
    pRibbon->setObjectName(QStringLiteral("Ribbon"));
    auto* pRibbonLayout = new QHBoxLayout(pRibbon);
    pRibbonLayout->setObjectName(QStringLiteral("horizontalLayout"));
    pRibbonLayout->setSpacing(0);
    pRibbonLayout->setContentsMargins(0, 0, 0, 0);
    const auto button = [pRibbon, pRibbonLayout](const char* szName, const QString& strText) {
        auto* pButton = new QPushButton(strText, pRibbon);
        pButton->setObjectName(QString::fromLatin1(szName));
        pRibbonLayout->addWidget(pButton);
        return pButton;
    };
    m_pEnabled = button("m_pEnabled", tr("Enabled"));
    m_pDisabled = button("m_pDisabled", tr("Disabled"));
    for (QPushButton* pSwitch : {m_pEnabled, m_pDisabled})
    {
        pSwitch->setCheckable(true);
        pSwitch->setAutoExclusive(true);
    }
    m_pEnabled->setChecked(true);
    pRibbonLayout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pReset = button("m_pReset", tr("Reset to defaults"));
    m_pHelp = button("m_pHelp", tr("Help"));
    pLayout->addWidget(pRibbon);
    m_pErrors = new QLabel(this);
    m_pErrors->setObjectName(QStringLiteral("m_pErrors"));
    m_pErrors->setWordWrap(true);
    m_pErrors->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pLayout->addWidget(m_pErrors);
    m_pSplitter = new QSplitter(Qt::Vertical, this);
    m_pSplitter->setObjectName(QStringLiteral("m_pSplitter"));
    m_pSplitter->setHandleWidth(5);
    m_pSplitter->setChildrenCollapsible(false);
    m_pScript = new CCodeEdit(m_pSplitter);
    m_pScript->setObjectName(QStringLiteral("m_pScript"));
    m_pScript->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_pToolbox = new CScrollableToolbox(m_pSplitter);
    m_pToolbox->setObjectName(QStringLiteral("m_pToolbox"));
    m_pSplitter->addWidget(m_pScript);
    m_pSplitter->addWidget(m_pToolbox);
    pLayout->addWidget(m_pSplitter, 1);

    setObjectName(QStringLiteral("Rules"));
    // The names every two-button switch of the program carries, for its style.
    m_pEnabled->setObjectName(QStringLiteral("LeftRibbon"));
    m_pDisabled->setObjectName(QStringLiteral("RightRibbon"));
    m_pHelp->setIcon(Icon("lifebuoy"));
    m_pReset->setIcon(Icon("clock-counter-clockwise"));
    setMinimumHeight(300);
    SetPaneMinimumWidth(this, pRibbon, 275);
    RebuildRuleSheet();
    UpdateMessages();
    m_pToolbox->SetHoverEnabled(true);
    m_pToolbox->SetMenuButtons(false);
    m_pToolbox->SetOption(false);
    m_pToolbox->SetTwoColumns(false);
    m_pSplitter->setSizes({300, 200});
    m_pScript->installEventFilter(this);
    m_pToolbox->viewport()->installEventFilter(this);
    m_pScript->setTabStopDistance(2 * m_pScript->fontMetrics().averageCharWidth());

    // Connected after the setup above, so filling the widgets calls none of these slots. The two
    // sides of the switch differ: Disabled goes straight to Compile, while Enabled first marks the
    // script changed and so forces a rerun.
    connect(m_pHelp, &QPushButton::clicked, this, &CScriptPane::Help);
    connect(m_pScript, &CCodeEdit::Apply, this, &CScriptPane::Compile);
    connect(m_pDisabled, &QPushButton::clicked, this, &CScriptPane::Compile);
    connect(m_pEnabled, &QPushButton::clicked, this, &CScriptPane::Enabled);
    connect(m_pScript, &QPlainTextEdit::textChanged, this, &CScriptPane::ScriptChanged);
    connect(m_pReset, &QPushButton::clicked, this, &CScriptPane::ResetRules);
    setEnabled(false);
}

CScriptPane::~CScriptPane() = default;

CRuleScript* CScriptPane::Host() const
{
    return m_pModel != nullptr ? m_pModel->GetRuleScript() : nullptr;
}

// One code unit replaces one, so offsets matched in strText fit strClean and the quoted parts can
// be copied back in place. Of two long dashes, one bare and one between quotes, the bare one
// becomes a blank and the quoted one returns.
QString CScriptPane::CleanScript(const QString& strText)
{
    QString strClean = strText;
    for (QChar& ch : strClean)
        if (ch.unicode() > 0xff)
            ch = u' ';
    static const QRegularExpression kQuoted(QStringLiteral(R"((["'])(?:(?!\1)[^\\]|\\.)*?\1)"));
    for (auto it = kQuoted.globalMatch(strText); it.hasNext();)
    {
        const QRegularExpressionMatch match = it.next();
        strClean.replace(match.capturedStart(), match.capturedLength(), match.captured());
    }
    return strClean;
}

// Hands the editor's text and the state of the switch to the host, then refreshes rows and
// messages. If the script is not marked changed, it stops after the switch.
void CScriptPane::Compile()
{
    // Only the tree the pane shows: a click into another tree window that takes the focus from
    // the editor must not carry this text over to that tree.
    CRuleScript* pHost = Host();
    if (pHost == nullptr)
        return;
    const QString strText = m_pScript->toPlainText();
    const QString strClean = CleanScript(strText);
    if (strClean != strText)
    {
        // setPlainText throws away the editor's undo history and caret position, so it runs only
        // when cleaning changed something.
        m_pScript->setPlainText(strClean);
        m_bScriptChanged = true;
    }
    // A new script is an edit of the tree: it can be taken back, and closing asks to save it.
    if (m_bScriptChanged && pHost->GetScript() != strClean.toStdString())
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->AddUndo(pHost, QStringLiteral("script change"), false);
    pHost->SetEnabled(m_pEnabled->isChecked());
    if (!m_bScriptChanged)
        return;
    // The flag can be set with the text unchanged, by Enabled, by ResetRules or by SetModel
    // loading its text. The host is then given the same script again, and the comparison above
    // keeps that out of the undo list.
    pHost->SetScript(strClean.toStdString());
    RebuildRuleSheet();
    UpdateMessages();
    m_pModel->OnRuleScriptChanged();
    // The run may have replaced rules the declaration made (a combo without items, a kind that
    // depends on another rule).
    if (RowsOutdated())
        RebuildRuleSheet();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
    m_bScriptChanged = false;
}

// Compares the cleaned text, the form Compile would hand over, instead of asking m_bScriptChanged,
// which can be set while the two agree.
bool CScriptPane::HasUnappliedText() const
{
    CRuleScript* pHost = Host();
    return pHost != nullptr && CleanScript(m_pScript->toPlainText()).toStdString() != pHost->GetScript();
}

void CScriptPane::Help()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->ShowHelpPage(QStringLiteral("rules.html"));
}

void CScriptPane::ScriptChanged()
{
    m_bScriptChanged = true;
}

void CScriptPane::Enabled()
{
    m_bScriptChanged = true;
    Compile();
}

// Drops the host's rule properties, then forces Compile to hand the script over again, so that the
// rules are declared anew.
void CScriptPane::ResetRules()
{
    CRuleScript* pHost = Host();
    if (pHost == nullptr)
        return;
    // One undo step brings the forgotten values back.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(pHost, QStringLiteral("reset rules"), false);
    // The pointers are gathered before the first deletion, so the loop does not walk a list that
    // is being changed.
    std::vector<ZelProperty*> apRules;
    pHost->GetProperties(apRules, false);
    for (ZelProperty* pRule : apRules)
        pHost->DeleteProperty(pRule);
    // The rows were bound to the properties just deleted, and the map points at the rows, so both
    // go before anything can paint.
    m_mapItems.clear();
    m_pToolbox->RecycleWidgets();
    m_bScriptChanged = true;
    RebuildRuleSheet();
    Compile();
    m_pModel->RequestFullRecompute();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

// Both cases act before the watched widget sees the event, which is then passed on to it.
bool CScriptPane::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pScript && pEvent->type() == QEvent::FocusOut)
        Compile();
    // A rule edited in its row reruns the script at once, and the run may replace other rules:
    // their rows must not be painted from the deleted properties before the next idle step.
    if (pWatched == m_pToolbox->viewport() && pEvent->type() == QEvent::Paint && RowsOutdated())
        RebuildRuleSheet();
    return QWidget::eventFilter(pWatched, pEvent);
}

void CScriptPane::SetModel(CTreeModel* pModel)
{
    // Another tree's rules, or this tree's brought back by an undo, are rows made anew.
    m_pRowsHost = nullptr;
    // Set first: if disabling the pane below takes the focus from the editor, the resulting
    // Compile finds no host and leaves the old tree alone.
    m_pModel = pModel;
    CRuleScript* pHost = Host();
    if (pHost != nullptr)
    {
        setEnabled(true);
        // setPlainText returns the view to the top, so the scroll position is saved and put back,
        // which matters when the same tree is loaded again after an undo.
        const int nScroll = m_pScript->verticalScrollBar()->value();
        m_pScript->setPlainText(QString::fromStdString(pHost->GetScript()));
        m_pScript->verticalScrollBar()->setValue(nScroll);
        (pHost->IsEnabled() ? m_pDisabled : m_pEnabled)->setChecked(false);
        (pHost->IsEnabled() ? m_pEnabled : m_pDisabled)->setChecked(true);
    }
    else
    {
        setEnabled(false);
        m_pScript->clear();
    }
    RebuildRuleSheet();
    UpdateMessages();
}

// Empties the sheet, postpones the work or builds the rows anew. Rows of the shown tree wait while
// its script runs or the user holds a press; rows of another tree go at once.
void CScriptPane::RebuildRuleSheet()
{
    CRuleScript* pHost = Host();
    ZelSysApp* pApp = ZelSysApp::Get();
    // Rows bound to another tree's rules (a click on its tab is a press too) never wait: that tree
    // may close and take its rules with it.
    const bool bOtherTreesRows = m_pRowsHost != pHost;
    if (pHost == nullptr || (bOtherTreesRows && pHost->IsRunning()))
    {
        m_mapItems.clear();
        m_pToolbox->RecycleWidgets();
        m_pRowsHost = nullptr;
        // With a host, its run is what stands in the way, and IdleRefresh builds the rows later;
        // without one there is nothing to build.
        m_bRebuildPending = pHost != nullptr;
        return;
    }
    if (pHost->IsRunning() || (!bOtherTreesRows && pApp != nullptr && pApp->GetInteractionState(0)))
    {
        // Rows of replaced rules cannot wait for the press to end: their properties are gone.
        if (!pHost->IsRunning() && RowsOutdated())
        {
            m_mapItems.clear();
            m_pToolbox->RecycleWidgets();
            // RowsOutdated now returns false for the emptied sheet, so in IdleRefresh the pending
            // flag alone brings the rows back.
            m_pRowsHost = nullptr;
        }
        m_bRebuildPending = true;
        return;
    }
    m_bRebuildPending = false;
    m_pRowsHost = pHost;
    m_uRowsRevision = pHost->GetRuleSetRevision();
    m_mapItems.clear();
    m_pToolbox->RecycleWidgets();
    for (int i = 0; i < pHost->GetPropertyCount(); ++i)
    {
        ZelProperty* pRule = pHost->GetProperty(i);
        GetRuleItem(pRule->GetEditorName().toUtf8(), QString(), pRule);
    }
    m_pToolbox->Refresh();
}

// The revisions are compared for inequality, and m_pRowsHost serves as an address that is not
// followed.
bool CScriptPane::RowsOutdated() const
{
    // Rows of another tree are never read through here: that host may be gone.
    const CRuleScript* pHost = Host();
    return pHost != nullptr && m_pRowsHost == pHost && pHost->GetRuleSetRevision() != m_uRowsRevision;
}

CScrollableToolboxItem* CScriptPane::FindRuleItem(const QByteArray& key) const
{
    const auto it = m_mapItems.find(key);
    return it != m_mapItems.end() ? it->second : nullptr;
}

// Colons in a key form a path: "a:b:c" asks for "a:b", which asks for "a", and the row labelled
// "c" hangs under "b". Missing parents are made as plain rows without a property, and a key
// already in the map returns its row.
CScrollableToolboxItem* CScriptPane::GetRuleItem(const QByteArray& key, const QString& strText, ZelProperty* pProperty)
{
    if (CScrollableToolboxItem* pKnown = FindRuleItem(key))
        return pKnown;
    CScrollableToolboxItem* pParent = nullptr;
    QByteArray label = key;
    const int nColon = int(key.lastIndexOf(':'));
    if (nColon >= 0)
    {
        pParent = GetRuleItem(key.left(nColon), strText, nullptr);
        label = key.mid(nColon + 1);
    }
    CScrollableToolboxItem* pItem = nullptr;
    if (pProperty != nullptr)
    {
        pItem = CPropertyRowFactory::CreateRow(*m_pToolbox, QString::fromUtf8(label), {pProperty});
    }
    else
    {
        pItem = m_pToolbox->GetItem<CAviProperty>();
        pItem->SetName(QString::fromUtf8(label));
    }
    pItem->SetSecondaryText(strText);
    m_mapItems[key] = pItem;
    if (pParent != nullptr)
        pParent->AddChild(pItem);
    else
        m_pToolbox->AddItem(pItem);
    return pItem;
}

// The set is a copy, so the hint added for an empty sheet does not reach the host's messages. The
// hint appears when the rules are switched on, the host has no messages and the sheet has no rows,
// so the sheet must be rebuilt before this is called.
void CScriptPane::UpdateMessages()
{
    CRuleScript* pHost = Host();
    std::set<std::string> setMessages = pHost != nullptr ? pHost->GetMessages() : std::set<std::string>();
    const bool bEnabled = pHost != nullptr && pHost->IsEnabled();
    if (setMessages.empty() && isEnabled() && m_pToolbox->GetItems().isEmpty() && bEnabled)
        setMessages.insert(tr("No rules configured").toStdString());
    QStringList astrLines;
    for (const std::string& strMessage : setMessages)
        astrLines.push_back(QString::fromStdString(strMessage));
    m_pErrors->setText(astrLines.join(u'\n'));
    m_pErrors->setVisible(!astrLines.isEmpty());
}

// While the script runs nothing is touched. Outdated rows are dealt with first because they may
// point at deleted properties; a plain pending rebuild waits until the press has ended.
void CScriptPane::IdleRefresh()
{
    CRuleScript* pHost = Host();
    if (pHost == nullptr || pHost->IsRunning())
        return;
    // A rerun from a rule's row may have replaced rules: their rows go even while a view is held.
    if (RowsOutdated())
        RebuildRuleSheet();
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr && pApp->GetInteractionState(0))
        return;
    if (m_bRebuildPending)
        RebuildRuleSheet();
    m_pToolbox->Refresh();
    UpdateMessages();
}
