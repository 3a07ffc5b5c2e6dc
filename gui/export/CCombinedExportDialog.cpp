/*
 * Shows the mesh export dialog and keeps its widgets in step with the option state inherited from
 * CCombinedExportOptions. User input arrives through the connections made in ConnectReactions, and
 * the Show and Request methods carry state back into the widgets, with sheet rebuilds deferred by
 * short timers. The atlas pane has its own path: AtlasNeedsRecompute starts a timer,
 * RecomputeAtlas builds a geometry and hands it to the preview, which is created when first
 * needed. Manual atlas edits travel in m_mapAdjustments from the caller into the first layout, and
 * from one layout to the next.
 */
#include "gui/export/CCombinedExportDialog.h"

#include "export/CExportManager.h"
#include "framework/ZelProperty.h"
#include "gui/export/CAtlasPreview.h"
#include "gui/export/CPresetListDelegate.h"
#include "gui/export/CTexturePackingDialog.h"
#include "gui/export/CVertexColorPacking.h"
#include "gui/export/SAtlasToolButtons.h"
#include "gui/kit/CAviButton.h"
#include "gui/kit/CAviRadio.h"
#include "gui/kit/CAviString.h"
#include "gui/kit/CMessageBox.h"
#include "gui/kit/CNoWheelComboBox.h"
#include "gui/kit/CPropertyRowFactory.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/CWidgetKitHost.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/kit/CScrollableToolboxItem.h"
#include "model/CTreeModel.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
// The buttons are auto-exclusive, which Qt applies among siblings, so two buttons form a pair only
// when they get the same parent. Game and VFX share one box, Hide and Show share the ribbon.
QPushButton* MakeTargetButton(const QString& strName, const QString& strText, const QString& strIcon, QWidget* pParent)
{
    auto* pButton = new QPushButton(strText, pParent);
    pButton->setObjectName(strName);
    pButton->setCheckable(true);
    pButton->setAutoExclusive(true);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter would then
    // press the focused one instead of Export.
    pButton->setAutoDefault(false);
    pButton->setIcon(CSVGIconEngine::Icon(strIcon));
    return pButton;
}
} // namespace

// Restores the last accepted export in dependency order: target, then preset or single options,
// then window geometry, then the atlas pane. The atlas and button connections are made after that,
// so restoring a state doesn't set off their handlers.
CCombinedExportDialog::CCombinedExportDialog(QWidget* pParent, const std::vector<CTreeModel*>& apTrees)
    : CClickAwayDialog(pParent), CCombinedExportOptions(apTrees)
{
    SetInteractive(true);
    BuildWidgets();
    m_pAtlas->hide();
    resize(400, 0);

    QSettings settings;
    settings.beginGroup(QLatin1String(kpszSettingsGroup));
    const bool bGame = settings.value(QStringLiteral("Game"), false).toBool();
    m_pGame->setChecked(bGame);
    // Qt refuses to uncheck the checked button of an exclusive group. With bGame false the line
    // above therefore changes nothing, and checking m_pVFX is what makes the switch. Neither call
    // emits clicked, so GameVFX is called by hand.
    m_pVFX->setChecked(!bGame);
    GameVFX();
    Refresh();

    // Row 0 is the custom entry. StoreLastExport writes a preset name just for rows above 0, so an
    // empty name means the options were set by hand and are read back one by one.
    m_pPresetList->setCurrentRow(0);
    const QString strPreset = settings.value(QStringLiteral("Preset")).toString();
    if (strPreset.isEmpty())
        ReadSettings(settings, true);
    else
    {
        const QList<QListWidgetItem*> apMatches = m_pPresetList->findItems(strPreset, Qt::MatchExactly);
        // A stored name that is no longer in the list leaves row 0 selected.
        if (!apMatches.isEmpty())
        {
            m_pPresetList->setCurrentItem(apMatches.front());
            PresetChosen(m_pPresetList->currentRow());
        }
    }
    VertexColorChanged();
    Refresh();
    // Without a stored geometry the dialog opens at 400 by 600.
    if (settings.contains(QStringLiteral("Geometry")))
        restoreGeometry(settings.value(QStringLiteral("Geometry")).toByteArray());
    else
        resize(400, 600);
    if (IsGame() && settings.contains(QStringLiteral("ShowAtlas")))
    {
        m_pShowAtlas->setChecked(settings.value(QStringLiteral("ShowAtlas"), false).toBool());
        m_pHideAtlas->setChecked(!m_pShowAtlas->isChecked());
        if (m_pShowAtlas->isChecked())
        {
            // The pane is opened directly and not through ShowAtlas, which would widen the dialog
            // although the restored geometry already includes the pane. m_nWidthWithoutAtlas is
            // not recorded on this path.
            EnsureAtlasPreview();
            m_pAtlas->show();
            AtlasNeedsRecompute();
        }
        m_pSplitter->restoreState(settings.value(QStringLiteral("SplitterGeometry")).toByteArray());
    }

    QPushButton* pExport = m_pButtonBox->button(QDialogButtonBox::Ok);
    pExport->setText(QStringLiteral("Export"));
    pExport->setDefault(true);
    // OnAccept stands between the button and QDialog::accept, so a failed check or a cancelled
    // file choice leaves the dialog open.
    connect(m_pButtonBox, &QDialogButtonBox::accepted, this, &CCombinedExportDialog::OnAccept);
    connect(m_pButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Both buttons lead to ShowAtlas, which compares the checked state with the pane's visibility.
    // Clicking the button that is already checked therefore does nothing.
    connect(m_pShowAtlas, &QPushButton::clicked, this, &CCombinedExportDialog::ShowAtlas);
    connect(m_pHideAtlas, &QPushButton::clicked, this, &CCombinedExportDialog::ShowAtlas);
    connect(m_pReset, &QToolButton::clicked, this, [this] {
        // There is no preview until the pane has been opened once.
        if (m_pAtlasPreview != nullptr)
            m_pAtlasPreview->ResetAtlasAdjustments();
    });
    // toggled fires for the button that goes off as well as for the one that goes on.
    // AtlasToolButton therefore ignores its argument and looks up which button is checked.
    for (QToolButton* pTool : {m_pTranslate, m_pRotate, m_pScale, m_pScaleUniform})
        connect(pTool, &QToolButton::toggled, this, &CCombinedExportDialog::AtlasToolButton);
    connect(m_pAtlasChoice, &QComboBox::currentIndexChanged, this, &CCombinedExportDialog::AtlasNameChanged);

    AdjustPosition(true, true);
    ResumeConnections();
    AtlasToolChanged();
    UpdateWarnings();
    pExport->setFocus();
}

CCombinedExportDialog::~CCombinedExportDialog()
{
    // The map holds plain pointers to rows of the toolbox, so it is emptied before the toolbox
    // takes the rows back.
    m_mapRows.clear();
    m_pToolbox->RecycleWidgets();
}

// Creates the widgets and layouts without connecting them. The members set here are used unchecked
// by most other methods, so this has to run before GameVFX or any restoring of settings.
void CCombinedExportDialog::BuildWidgets()
{
    setObjectName(QStringLiteral("CCombinedExportDialog"));
    setWindowTitle(QStringLiteral("Export Mesh"));
    auto* pMain = new QVBoxLayout(this);
    pMain->setObjectName(QStringLiteral("verticalLayout_5"));
    pMain->setSpacing(4);
    pMain->setContentsMargins(4, 4, 4, 4);

    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pSplitter->setObjectName(QStringLiteral("m_pSplitter"));
    m_pSplitter->setHandleWidth(4);
    // Neither pane can be dragged down to nothing, so the option sheet stays reachable while the
    // atlas is open.
    m_pSplitter->setChildrenCollapsible(false);
    pMain->addWidget(m_pSplitter, 1);

    auto* pLeft = new QWidget(m_pSplitter);
    pLeft->setObjectName(QStringLiteral("layoutWidget"));
    auto* pLeftLayout = new QHBoxLayout(pLeft);
    pLeftLayout->setSpacing(4);
    pLeftLayout->setContentsMargins(0, 0, 0, 0);

    auto* pPresetColumn = new QVBoxLayout();
    pPresetColumn->setSpacing(4);
    pLeftLayout->addLayout(pPresetColumn);
    auto* pPresetBox = new QGroupBox(QStringLiteral("Export type"), pLeft);
    pPresetBox->setObjectName(QStringLiteral("m_pPresetBox"));
    auto* pTargets = new QHBoxLayout(pPresetBox);
    pTargets->setSpacing(0);
    pTargets->setContentsMargins(4, 4, 4, 4);
    m_pGame = MakeTargetButton(QStringLiteral("m_pGame"), QStringLiteral("Games"), QStringLiteral("game-controller"), pPresetBox);
    // One button of the exclusive pair has to start checked. The constructor then applies the
    // stored target.
    m_pGame->setChecked(true);
    m_pVFX = MakeTargetButton(QStringLiteral("m_pVFX"), QStringLiteral("VFX"), QStringLiteral("film-slate"), pPresetBox);
    pTargets->addWidget(m_pGame, 1);
    pTargets->addWidget(m_pVFX, 1);
    pPresetColumn->addWidget(pPresetBox);

    auto* pPresetGroup = new QGroupBox(pLeft);
    pPresetGroup->setObjectName(QStringLiteral("m_pPresetGroup"));
    auto* pPresetLayout = new QVBoxLayout(pPresetGroup);
    pPresetLayout->setSpacing(4);
    pPresetLayout->setContentsMargins(4, 0, 4, 4);
    auto* pPresetHeader = new QHBoxLayout();
    pPresetHeader->setSpacing(4);
    auto* pPresetLabel = new QLabel(QStringLiteral("Presets"), pPresetGroup);
    pPresetLabel->setObjectName(QStringLiteral("m_pPresetLabel"));
    pPresetHeader->addWidget(pPresetLabel, 1);
    m_pSavePreset = new QToolButton(pPresetGroup);
    m_pSavePreset->setObjectName(QStringLiteral("m_pSavePreset"));
    m_pSavePreset->setIcon(CSVGIconEngine::Icon(QStringLiteral("dots-three-vertical")));
    pPresetHeader->addWidget(m_pSavePreset);
    pPresetLayout->addLayout(pPresetHeader);
    pPresetLayout->addSpacing(8);
    m_pPresetList = new QListWidget(pPresetGroup);
    m_pPresetList->setObjectName(QStringLiteral("m_pPresetList"));
    m_pPresetList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pPresetList->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_pPresetList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pPresetList->setDropIndicatorShown(false);
    // A view doesn't take ownership of its delegate, so the list is also passed as the delegate's
    // parent and deletes it.
    m_pPresetList->setItemDelegate(new CPresetListDelegate(m_pPresetList));
    pPresetLayout->addWidget(m_pPresetList, 1);
    pPresetColumn->addWidget(pPresetGroup, 1);

    auto* pOptionsBox = new QGroupBox(QStringLiteral("Options"), pLeft);
    pOptionsBox->setObjectName(QStringLiteral("m_pOptionsBox"));
    auto* pOptions = new QVBoxLayout(pOptionsBox);
    pOptions->setSpacing(0);
    pOptions->setContentsMargins(4, 4, 4, 4);
    pLeftLayout->addWidget(pOptionsBox, 1);

    auto* pTypeRow = new QWidget(pOptionsBox);
    pTypeRow->setObjectName(QStringLiteral("widget"));
    auto* pTypeLayout = new QHBoxLayout(pTypeRow);
    pTypeLayout->setSpacing(4);
    pTypeLayout->setContentsMargins(0, 0, 0, 8);
    auto* pTypeLabel = new QLabel(QStringLiteral("File type"), pTypeRow);
    pTypeLabel->setObjectName(QStringLiteral("m_pFileTypeLabel"));
    pTypeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pTypeLayout->addWidget(pTypeLabel);
    m_pFileType = new CNoWheelComboBox(pTypeRow);
    m_pFileType->setObjectName(QStringLiteral("m_pFileType"));
    m_pFileType->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Never narrower than its longest entry.
    m_pFileType->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    pTypeLayout->addWidget(m_pFileType);
    pTypeLayout->addStretch(1);
    m_pShowAtlasLabel = new QLabel(QStringLiteral("Atlas"), pTypeRow);
    m_pShowAtlasLabel->setObjectName(QStringLiteral("m_pShowAtlasLabel"));
    m_pShowAtlasLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pTypeLayout->addWidget(m_pShowAtlasLabel);
    m_pRibbon = new QWidget(pTypeRow);
    m_pRibbon->setObjectName(QStringLiteral("Ribbon"));
    auto* pRibbon = new QHBoxLayout(m_pRibbon);
    pRibbon->setSpacing(0);
    pRibbon->setContentsMargins(0, 0, 0, 0);
    m_pHideAtlas = MakeTargetButton(QStringLiteral("m_pHideAtlas"), QStringLiteral("Hide"), QString(), m_pRibbon);
    // The ribbon buttons show text alone, so the icon set by MakeTargetButton is replaced with an
    // empty one.
    m_pHideAtlas->setIcon(QIcon());
    m_pHideAtlas->setChecked(true);
    m_pShowAtlas = MakeTargetButton(QStringLiteral("m_pShowAtlas"), QStringLiteral("Show"), QString(), m_pRibbon);
    m_pShowAtlas->setIcon(QIcon());
    pRibbon->addWidget(m_pHideAtlas);
    pRibbon->addWidget(m_pShowAtlas);
    pTypeLayout->addWidget(m_pRibbon);
    pOptions->addWidget(pTypeRow);

    m_pWarningBox = new QWidget(pOptionsBox);
    m_pWarningBox->setObjectName(QStringLiteral("m_pWarningBox"));
    auto* pWarningRow = new QHBoxLayout(m_pWarningBox);
    pWarningRow->setSpacing(4);
    pWarningRow->setContentsMargins(0, 8, 0, 16);
    pWarningRow->addSpacing(20);
    auto* pWarning = new QWidget(m_pWarningBox);
    pWarning->setObjectName(QStringLiteral("m_pWarning"));
    pWarning->setMinimumHeight(20);
    auto* pWarningLayout = new QHBoxLayout(pWarning);
    pWarningLayout->setSpacing(4);
    pWarningLayout->setContentsMargins(4, 4, 4, 4);
    m_pWarningIcon = new QPushButton(pWarning);
    m_pWarningIcon->setObjectName(QStringLiteral("m_pWarningIcon"));
    m_pWarningIcon->setFlat(true);
    m_pWarningIcon->setIcon(CSVGIconEngine::Icon(QStringLiteral("warning-fill"), QColor(QStringLiteral("#da9747"))));
    pWarningLayout->addWidget(m_pWarningIcon);
    m_pWarningText = new QLabel(QStringLiteral("Warning"), pWarning);
    m_pWarningText->setObjectName(QStringLiteral("m_pWarningText"));
    m_pWarningText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pWarningText->setWordWrap(true);
    pWarningLayout->addWidget(m_pWarningText, 1);
    pWarningRow->addWidget(pWarning, 1);
    pWarningRow->addSpacing(20);
    pOptions->addWidget(m_pWarningBox);

    m_pToolbox = new CScrollableToolbox(pOptionsBox);
    m_pToolbox->setObjectName(QStringLiteral("m_pToolbox"));
    m_pToolbox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pToolbox->SetTwoColumns(true);
    m_pToolbox->SetColumnWidth(250);
    m_pToolbox->SetMenuButtons(false);
    pOptions->addWidget(m_pToolbox, 1);

    m_pAtlas = new QGroupBox(QStringLiteral("Atlas preview"), m_pSplitter);
    m_pAtlas->setObjectName(QStringLiteral("m_pAtlas"));
    auto* pAtlasLayout = new QVBoxLayout(m_pAtlas);
    pAtlasLayout->setSpacing(4);
    pAtlasLayout->setContentsMargins(4, 4, 4, 4);
    auto* pAtlasRow = new QHBoxLayout();
    pAtlasRow->setSpacing(4);
    m_pAtlasChoice = new CNoWheelComboBox(m_pAtlas);
    m_pAtlasChoice->setObjectName(QStringLiteral("m_pAtlasChoice"));
    pAtlasRow->addWidget(m_pAtlasChoice, 1);
    pAtlasRow->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* pTools = new QWidget(m_pAtlas);
    pTools->setObjectName(QStringLiteral("Ribbon_2"));
    pTools->setMinimumWidth(50);
    auto* pToolsLayout = new QHBoxLayout(pTools);
    pToolsLayout->setSpacing(0);
    pToolsLayout->setContentsMargins(0, 0, 0, 0);
    // The struct is a local used to create the buttons. The dialog keeps the five pointers and
    // rebuilds the struct from them when it has to map between tools and buttons.
    const SAtlasToolButtons tools = SAtlasToolButtons::Make(pTools, pToolsLayout, m_pAtlas);
    m_pTranslate = tools.m_pTranslate;
    m_pRotate = tools.m_pRotate;
    m_pScaleUniform = tools.m_pScaleUniform;
    m_pScale = tools.m_pScale;
    m_pReset = tools.m_pReset;
    pAtlasRow->addWidget(pTools);
    pAtlasRow->addSpacing(16);
    pAtlasRow->addWidget(m_pReset);
    pAtlasLayout->addLayout(pAtlasRow);
    // The preview's OpenGL widget is made when the pane first opens (EnsureAtlasPreview).

    m_pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pButtonBox->setObjectName(QStringLiteral("m_pButtonBox"));
    pMain->addWidget(m_pButtonBox);
}

// Both names feed the default file name that OnAccept proposes, so they have to be set before the
// user presses Export.
void CCombinedExportDialog::SetActiveTreeNames(const QString& strDocumentPath, const QString& strWindowName)
{
    m_strDocumentPath = strDocumentPath;
    m_strWindowName = strWindowName;
}

void CCombinedExportDialog::GetAtlasAdjustments(AtlasAdjustments& mapAdjustments) const
{
    // The caller's adjustments until a layout took them into the preview.
    if (!m_mapAdjustments.empty())
        mapAdjustments = m_mapAdjustments;
    else if (m_pAtlasPreview != nullptr)
        m_pAtlasPreview->GetAtlasAdjustments(mapAdjustments);
    else
        mapAdjustments.clear();
}

CAtlasPreview* CCombinedExportDialog::EnsureAtlasPreview()
{
    // An OpenGL widget turns the whole window into an OpenGL surface: only a dialog that shows
    // the atlas gets one.
    if (m_pAtlasPreview != nullptr)
        return m_pAtlasPreview;
    m_pAtlasPreview = new CAtlasPreview(m_pAtlas);
    m_pAtlasPreview->setObjectName(QStringLiteral("m_pAtlasPreview"));
    // The cast relies on BuildWidgets giving m_pAtlas a QVBoxLayout. It is needed because
    // QLayout's own addWidget takes no stretch factor.
    static_cast<QVBoxLayout*>(m_pAtlas->layout())->addWidget(m_pAtlasPreview, 1);
    connect(m_pAtlasPreview, &CAtlasPreview::ToolChanged, this, &CCombinedExportDialog::AtlasToolChanged);
    // AtlasToolButton and AtlasNameChanged return early while there is no preview. The tool and
    // atlas name already chosen are therefore pushed into the new preview here.
    AtlasToolButton(true);
    AtlasNameChanged(m_pAtlasChoice->currentIndex());
    return m_pAtlasPreview;
}

QToolButton* CCombinedExportDialog::GetAtlasToolButton(int nTool) const
{
    // The struct is filled by position, with uniform scale before free scale. Another order would
    // compile, as the members are all tool buttons, but would pair tools with the wrong buttons.
    return SAtlasToolButtons{m_pTranslate, m_pRotate, m_pScaleUniform, m_pScale, m_pReset}.ButtonFor(nTool);
}

// If the caller left manual adjustments from earlier, asks whether to use them before the dialog
// appears. Yes keeps them in m_mapAdjustments for the next RecomputeAtlas and opens the atlas
// pane; any other answer drops them.
void CCombinedExportDialog::showEvent(QShowEvent* pEvent)
{
    if (!m_mapAdjustments.empty())
    {
        // A layout restored with the atlas pane would take the adjustments before they are answered for.
        const bool bLayoutWaiting = m_pAtlasTimer != nullptr && m_pAtlasTimer->isActive();
        if (bLayoutWaiting)
            m_pAtlasTimer->stop();
        // The shifts give 16 for yes and 64 for no. These are separate bits, so they combine into
        // one button mask of 80 and the answer can still be compared with kYes.
        constexpr int kYes = 0x4000 >> 10;
        constexpr int kNo = 0x10000 >> 10;
        if (CMessageBox::Question(this,
                                  QStringLiteral("Manual atlas adjustments were made on this tree previously.\n\n"
                                                 "Do you wish to use these adjustments again?"),
                                  kYes | kNo, kYes) == kYes)
        {
            SuspendConnections();
            m_pShowAtlas->setChecked(true);
            m_pHideAtlas->setChecked(false);
            ResumeConnections();
            // Setting the checked state from code emits no clicked signal, so the pane has to be
            // opened by hand.
            ShowAtlas();
        }
        else
            m_mapAdjustments.clear();
        // When the pane was already restored as open, ShowAtlas has nothing to do and starts no
        // layout. The timer stopped above is therefore started again, whichever answer was given.
        if (bLayoutWaiting)
            AtlasNeedsRecompute();
    }
    CClickAwayDialog::showEvent(pEvent);
}

// Finds a row by its full name, colons included, or returns null. The map is cleared wherever the
// toolbox is recycled; a stale entry would hand out a row that no longer belongs to that name.
CScrollableToolboxItem* CCombinedExportDialog::FindRow(const QString& strName) const
{
    const auto it = m_mapRows.find(strName);
    return it != m_mapRows.end() ? it->second : nullptr;
}

// ---- Reactions ----

void CCombinedExportDialog::ConnectReactions(bool bConnect)
{
    // Old connections are dropped even when connecting, so repeated calls with true don't make a
    // handler run twice for one signal.
    for (const QMetaObject::Connection& connection : m_aReactions)
        disconnect(connection);
    m_aReactions.clear();
    if (!bConnect)
        return;
    m_aReactions.push_back(connect(m_pGame, &QPushButton::clicked, this, &CCombinedExportDialog::GameVFX));
    m_aReactions.push_back(connect(m_pVFX, &QPushButton::clicked, this, &CCombinedExportDialog::GameVFX));
    m_aReactions.push_back(
        connect(m_pFileType, &QComboBox::currentIndexChanged, this, qOverload<int>(&CCombinedExportDialog::FiletypeChange)));
    m_aReactions.push_back(connect(m_pSavePreset, &QToolButton::clicked, this, &CCombinedExportDialog::PresetMenu));
    m_aReactions.push_back(
        connect(m_pPresetList, &QListWidget::currentRowChanged, this, &CCombinedExportDialog::PresetChosen));
}

// Rebuilds everything that depends on the target: atlas controls, file types, option sheet and
// presets. It reads the target from m_pGame, so the button has to be set before the call.
void CCombinedExportDialog::GameVFX()
{
    m_mapRows.clear();
    m_pToolbox->RecycleWidgets();
    const bool bGame = m_pGame->isChecked();
    m_pShowAtlasLabel->setVisible(bGame);
    m_pRibbon->setVisible(bGame);
    if (!bGame)
    {
        const bool bOpen = m_pAtlas->isVisible();
        // Checking m_pHideAtlas is what unchecks m_pShowAtlas, because an exclusive group ignores
        // a plain uncheck. Both have to be settled before ShowAtlas, which closes the pane only
        // when m_pShowAtlas is off.
        m_pShowAtlas->setChecked(false);
        m_pHideAtlas->setChecked(true);
        if (bOpen)
            ShowAtlas();
    }
    // Clearing the combo box and adding its first entry both change the current index. With the
    // reactions connected, FiletypeChange would run for a half-filled list; it is called once by
    // hand afterwards.
    SuspendConnections();
    SetTarget(bGame);
    m_pFileType->clear();
    for (const QString& strEntry : GetFileTypes())
        m_pFileType->addItem(QIcon(), strEntry);
    m_pFileType->setCurrentIndex(0);
    ResumeConnections();
    FiletypeChange(0);
    FillPresetList();
}

// The index is ignored and the combo box's text decides. The rows have just been recycled, so when
// SetFileType returns false the base class's FiletypeChange is run directly.
void CCombinedExportDialog::FiletypeChange(int /*nIndex*/)
{
    m_mapRows.clear();
    m_pToolbox->RecycleWidgets();
    if (!SetFileType(m_pFileType->currentText()))
        CCombinedExportOptions::FiletypeChange();
}

void CCombinedExportDialog::ShowCustomPreset()
{
    if (m_pPresetList != nullptr && m_pPresetList->count() > 0)
        m_pPresetList->setCurrentRow(0);
}

// Shows a file type that was set elsewhere. The reactions are suspended because the index change
// would otherwise call FiletypeChange, which recycles the sheet. A type missing from the current
// list leaves the combo box as it was.
void CCombinedExportDialog::ShowFileType(const QString& strFileType)
{
    if (m_pFileType == nullptr || m_pFileType->currentText() == strFileType)
        return;
    const int nIndex = m_pFileType->findText(strFileType, Qt::MatchExactly);
    if (nIndex < 0)
        return;
    SuspendConnections();
    m_pFileType->setCurrentIndex(nIndex);
    ResumeConnections();
}

void CCombinedExportDialog::ShowWarnings(const QString& strText)
{
    if (m_pWarningBox == nullptr)
        return;
    m_pWarningBox->setVisible(!strText.isEmpty());
    if (!strText.isEmpty())
    {
        QString strRich = strText;
        // The text is shown as rich text, where a bare newline counts as a space, so line breaks
        // have to be written as markup.
        strRich.replace(u'\n', QStringLiteral("<br/>"));
        m_pWarningText->setText(QStringLiteral("<p style=\"line-height:20px;\">%1</p>").arg(strRich));
    }
}

// Refills the sheet 10 ms after the last request, since start() restarts a running timer. Requests
// at 0, 6 and 12 ms give one refill at about 22 ms. The delay also means that rows aren't recycled
// inside the call that asked for the refill.
void CCombinedExportDialog::RequestSheetRefill()
{
    if (m_pRefillTimer == nullptr)
    {
        m_pRefillTimer = new QTimer(this);
        m_pRefillTimer->setSingleShot(true);
        m_pRefillTimer->setInterval(10);
        connect(m_pRefillTimer, &QTimer::timeout, this, &CCombinedExportDialog::RefillProperties);
    }
    m_pRefillTimer->start();
}

// Unlike the refill, a running timer is left alone, so the layout follows 10 ms after the first
// request. Requests at 0 and 6 ms are both served at about 10 ms.
void CCombinedExportDialog::RequestSheetLayout()
{
    if (m_pLayoutTimer == nullptr)
    {
        m_pLayoutTimer = new QTimer(this);
        m_pLayoutTimer->setSingleShot(true);
        m_pLayoutTimer->setInterval(10);
        connect(m_pLayoutTimer, &QTimer::timeout, this, &CCombinedExportDialog::UpdateTimer);
    }
    if (!m_pLayoutTimer->isActive())
        m_pLayoutTimer->start();
}

void CCombinedExportDialog::UpdateTimer()
{
    m_pToolbox->Refresh();
}

void CCombinedExportDialog::OpenVertexColorChoice()
{
    if (m_pVertexColor == nullptr)
    {
        m_pVertexColor = new CVertexColorPacking(this);
        // Connected once, when the window is created, so that later openings don't stack handlers.
        // A change in one selector writes the whole set of channels back to the options.
        for (QComboBox* pBox : m_pVertexColor->Selectors())
            connect(pBox, &QComboBox::currentIndexChanged, this, [this] {
                SetChannels(m_pVertexColor->GetChoices());
                VertexColorChanged();
            });
    }
    // The window is kept between openings while the channels can change elsewhere, so its
    // selectors are set from the options each time.
    m_pVertexColor->SetChoices(GetChannels());
    if (!m_pVertexColor->isVisible())
        CVertexColorPacking::ShowAt(m_pVertexColor, QCursor::pos());
}

QString CCombinedExportDialog::CreateTexturePacking()
{
    // Kept for the dialog's lifetime, so that its rows and name survive between openings.
    if (m_pTexturePacking == nullptr)
        m_pTexturePacking = new CTexturePackingDialog(this);
    // Cancelling gives an empty string and saves nothing.
    if (m_pTexturePacking->exec() != QDialog::Accepted)
        return QString();
    return m_pTexturePacking->SavePacking();
}

void CCombinedExportDialog::OpenUserFolder(const QString& strUrl)
{
    QDesktopServices::openUrl(QUrl(strUrl));
}

// ---- Sheet ----

CScrollableToolboxItem* CCombinedExportDialog::GetToolboxRow(const QString& strName, ZelProperty* pProperty, bool bRadio)
{
    if (!bRadio)
        if (CScrollableToolboxItem* pKnown = FindRow(strName))
            return pKnown;
    CScrollableToolboxItem* pParent = nullptr;
    QString strLabel = strName;
    const qsizetype nColon = strName.lastIndexOf(u':');
    if (nColon >= 0)
    {
        pParent = GetToolboxRow(strName.left(nColon), nullptr, false);
        strLabel = strName.mid(nColon + 1);
    }
    CScrollableToolboxItem* pItem = nullptr;
    if (pProperty == nullptr)
    {
        pItem = m_pToolbox->GetItem<CAviProperty>();
        pItem->SetName(strLabel);
    }
    else if (bRadio && pProperty->HasEnumNames())
    {
        auto* pRadio = m_pToolbox->GetItem<CAviRadio>();
        pRadio->SetName(strLabel);
        pRadio->SetProperties({pProperty});
        pItem = pRadio;
    }
    else if (pProperty == GetOption(13))
    {
        // The vertex colour summary is a button that opens the channel choice.
        auto* pButton = m_pToolbox->GetItem<CAviButton>();
        pButton->SetName(strLabel);
        pButton->SetProperties({pProperty});
        pItem = pButton;
    }
    else
        pItem = CPropertyRowFactory::CreateRow(*m_pToolbox, strLabel, {pProperty});
    // The toolbox reuses recycled rows, so secondary text from an earlier use is cleared.
    pItem->SetSecondaryText(QString());
    // Stored under the full name and not the label, since equal labels can occur under different
    // parents. For radio rows the last one created stays in the map.
    m_mapRows[strName] = pItem;
    if (pParent != nullptr)
        pParent->AddChild(pItem);
    else
        m_pToolbox->AddItem(pItem);
    return pItem;
}

// Rebuilds the sheet from the options currently shown, in their order. The numbers it gets from
// GetShownOptions must resolve to a property, as the pointer is used unchecked.
void CCombinedExportDialog::RefillProperties()
{
    m_mapRows.clear();
    m_pToolbox->RecycleWidgets();
    for (int nNumber : GetShownOptions())
    {
        ZelProperty* pProperty = GetOption(nNumber);
        const QString strName = pProperty->GetEditorName();
        // These options show one radio row per enumeration entry instead of a single row.
        if (nNumber == 4 || nNumber == 5 || nNumber == 31)
        {
            QStringList astrNames;
            QList<qint32> anValues;
            pProperty->GetEnumeration(astrNames, anValues);
            for (int i = 0; i < astrNames.size(); ++i)
            {
                // The cast is valid because GetToolboxRow creates a CAviRadio when bRadio is set
                // and the property has enum names. A number added to the condition above must
                // belong to such a property.
                auto* pRadio = static_cast<CAviRadio*>(GetToolboxRow(strName, pProperty, true));
                // Without explicit values an entry's position is its value: three names give 0, 1
                // and 2. With values 2 and 4, the two rows stand for 2 and 4.
                pRadio->SetValue(anValues.isEmpty() ? i : anValues[i]);
                // The first row carries the option's label.
                if (i > 0)
                    pRadio->SetName(QString());
            }
            continue;
        }
        CScrollableToolboxItem* pRow = GetToolboxRow(strName, pProperty, false);
        if (nNumber == 14 || nNumber == 47)
            if (auto* pText = dynamic_cast<CAviString*>(pRow))
                pText->SetReadOnly(true);
    }
    m_pToolbox->Refresh();
}

// ---- Atlas ----

void CCombinedExportDialog::ShowAtlas()
{
    // Measured before the pane appears, because the splitter then shares out its width anew.
    const int nLeft = m_pSplitter->widget(0)->width();
    if (m_pShowAtlas->isChecked() && !m_pAtlas->isVisible())
    {
        EnsureAtlasPreview();
        m_nWidthWithoutAtlas = width();
        m_pAtlas->show();
        int nRight = std::max(nLeft, 400);
        // The pane widens the dialog only as far as the screen has room: past it, its buttons would be lost.
        QWidget* pMain = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
        if (QScreen* pScreen = pMain != nullptr ? pMain->screen() : screen())
        {
            const int nFrame = frameGeometry().width() - width();
            const int nAllowed = pScreen->availableGeometry().width() - 40 - nFrame;
            // With a left pane of 700, a screen 1280 wide and a frame of 2, nAllowed is 1238 and
            // the atlas gets 538 instead of 700. With a left pane of 1100 just 138 would remain,
            // so the minimum of 200 applies and the dialog exceeds the limit.
            nRight = std::max(std::min(nRight, nAllowed - nLeft), 200);
        }
        resize(nLeft + nRight, height());
        m_pSplitter->setSizes({nLeft, nRight});
        AdjustPosition(true, false);
        AtlasNeedsRecompute();
    }
    else if (!m_pShowAtlas->isChecked() && m_pAtlas->isVisible())
    {
        m_pAtlas->hide();
        // Back to the width it had: the left pane may have taken some of the atlas's share meanwhile.
        resize(m_nWidthWithoutAtlas > 0 ? m_nWidthWithoutAtlas : nLeft, height());
        AdjustPosition(true, false);
    }
}

void CCombinedExportDialog::RequestAtlasRecompute()
{
    AtlasNeedsRecompute();
}

// Schedules a layout if the atlas is wanted. It tests the buttons and not the pane's visibility,
// because the constructor calls it while the dialog is still hidden. A running timer isn't
// restarted, so a steady stream of changes still gets a layout after 500 ms.
void CCombinedExportDialog::AtlasNeedsRecompute()
{
    if (!m_pShowAtlas->isChecked() || !m_pGame->isChecked())
        return;
    if (m_pAtlasTimer == nullptr)
    {
        m_pAtlasTimer = new QTimer(this);
        m_pAtlasTimer->setSingleShot(true);
        m_pAtlasTimer->setInterval(500);
        connect(m_pAtlasTimer, &QTimer::timeout, this, &CCombinedExportDialog::RecomputeAtlas);
    }
    if (!m_pAtlasTimer->isActive())
        m_pAtlasTimer->start();
}

// Lays the atlas out anew for the current options and passes it to the preview. The first tree
// provides the base geometry. If the options rule a layout out, the preview gets a geometry that
// was not unwrapped.
void CCombinedExportDialog::RecomputeAtlas()
{
    CTreeModel* pFirst = GetTrees().empty() ? nullptr : GetTrees().front();
    if (pFirst == nullptr)
        return;
    SExportOptions sOptions;
    GatherOptions(sOptions);
    // Edits made in the preview since the last layout would be lost with its items: they go
    // into the new layout unless the caller's adjustments are still waiting to be applied.
    CAtlasPreview* pPreview = EnsureAtlasPreview();
    if (m_mapAdjustments.empty())
        pPreview->GetAtlasAdjustments(m_mapAdjustments);
    // The preview holds charts of the old geometry: it is handed the new one before the old goes.
    auto pGeometry = std::make_unique<CTreeGeometry>(*pFirst, sOptions);
    // Declared outside the branch because the trees' geometries have to outlive this call together
    // with the merged one; they are moved into a member at the end.
    std::vector<std::unique_ptr<CTreeGeometry>> apTreeGeometries;
    // Override cursors are stacked, so this needs the matching restore below. A return added in
    // between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (sOptions.m_eGroupingLod != 3 && sOptions.m_eAtlasInclude != 0)
    {
        // The export computes every tree it writes first; the preview shows what it will write.
        for (CTreeModel* pTree : GetTrees())
            if ((pTree == pFirst || sOptions.m_bCombinedExport) && (pTree->NeedsCompute() || !pTree->IsComputeFinished()))
                pTree->ComputeHeadless(0);
        // With three trees and m_bCombinedExport off, the first tree alone is computed and laid
        // out.
        if (GetTrees().size() >= 2 && sOptions.m_bCombinedExport)
        {
            // A combined export lays every tree's materials out on one atlas: the preview shows that one.
            std::vector<CTreeGeometry*> apTrees;
            for (CTreeModel* pTree : GetTrees())
            {
                apTreeGeometries.push_back(std::make_unique<CTreeGeometry>(*pTree, sOptions));
                // The raw pointers stay valid as the vector grows, since reallocation moves the
                // unique_ptrs and not the geometries they own.
                apTrees.push_back(apTreeGeometries.back().get());
                pTree->PrepareForExport(*apTrees.back());
            }
            CExportManager::MergeMaterials(*pGeometry, apTrees, sOptions);
            pGeometry->UnwrapGeometry(std::string(), &apTrees, false, true, &m_mapAdjustments);
        }
        else
        {
            pFirst->PrepareForExport(*pGeometry);
            pGeometry->BuildMaterials(nullptr);
            pGeometry->UnwrapGeometry(std::string(), nullptr, false, true, &m_mapAdjustments);
        }
    }
    QApplication::restoreOverrideCursor();
    // The layout has taken the adjustments over. With the map empty, GetAtlasAdjustments asks the
    // preview again, and the next layout collects the edits made there.
    m_mapAdjustments.clear();
    pPreview->SetLayout(pFirst, pGeometry.get());
    // Moving the pointer frees the previous geometry, so this has to follow SetLayout. The new
    // geometry keeps its address, and the pointer just given to the preview stays valid.
    m_pPreviewGeometry = std::move(pGeometry);
    m_apPreviewTreeGeometries = std::move(apTreeGeometries);
    {
        // Refilling the list changes its index several times; the blocker holds those signals back
        // and AtlasNameChanged is called once below. "Default" goes in first and becomes current,
        // so a new layout resets the choice.
        const QSignalBlocker blocker(m_pAtlasChoice);
        m_pAtlasChoice->clear();
        m_pAtlasChoice->addItem(QStringLiteral("Default"));
        // The set removes duplicates and sorts: materials on "leaf", "bark" and "leaf" give
        // Default, bark, leaf. Materials with an empty atlas name belong to Default and add no
        // entry.
        std::set<std::string> setNames;
        for (const auto& [nMaterial, strAtlas] : m_pPreviewGeometry->m_mapMaterialAtlasNames)
            if (!strAtlas.empty())
                setNames.insert(strAtlas);
        for (const std::string& strAtlas : setNames)
            m_pAtlasChoice->addItem(QString::fromStdString(strAtlas));
    }
    AtlasNameChanged(m_pAtlasChoice->currentIndex());
    pPreview->update();
}

// Passes the chosen atlas to the preview by text. The "Default" entry is a display name for the
// atlas without a name, so it is passed as an empty string.
void CCombinedExportDialog::AtlasNameChanged(int /*nIndex*/)
{
    if (m_pAtlasPreview == nullptr)
        return;
    const QString strText = m_pAtlasChoice->currentText();
    m_pAtlasPreview->SetAtlasName(strText == QLatin1String("Default") ? QString() : strText);
}

void CCombinedExportDialog::AtlasToolButton(bool /*bChecked*/)
{
    if (m_pAtlasPreview == nullptr)
        return;
    m_pAtlasPreview->SetTool(SAtlasToolButtons{m_pTranslate, m_pRotate, m_pScaleUniform, m_pScale, m_pReset}.CheckedTool());
}

void CCombinedExportDialog::AtlasToolChanged()
{
    if (m_pAtlasPreview == nullptr)
        return;
    // Checking one of the exclusive buttons unchecks the others.
    QToolButton* pButton = GetAtlasToolButton(m_pAtlasPreview->GetTool());
    // Blocks just the button being checked. The one it unchecks still emits toggled, and
    // AtlasToolButton then finds the new button already checked.
    const QSignalBlocker blocker(pButton);
    pButton->setChecked(true);
}

// Moves the visible dialog into the screen's available area less a margin of 20 on each side. The
// screen is that of the parent's window if there is one. Centring comes last and replaces the
// correction made on that axis.
void CCombinedExportDialog::AdjustPosition(bool bCentreHorizontally, bool bCentreVertically)
{
    if (!isVisible())
        return;
    QWidget* pMain = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    QScreen* pScreen = pMain != nullptr ? pMain->screen() : screen();
    if (pScreen == nullptr)
        return;
    const QRect area = pScreen->availableGeometry().adjusted(20, 20, -20, -20);
    const QRect frame = frameGeometry();
    QPoint position = pos();
    // On a screen 1920 wide the area ends at 1899, so a frame whose right edge is at 1950 moves 51
    // to the left.
    position.rx() -= std::max(0, frame.right() - area.right());
    position.ry() -= std::max(0, frame.bottom() - area.bottom());
    position.rx() += std::max(0, area.left() - frame.left());
    position.ry() += std::max(0, area.top() - frame.top());
    if (bCentreHorizontally)
        position.setX(area.left() + (area.width() - frame.width()) / 2);
    if (bCentreVertically)
        position.setY(area.top() + (area.height() - frame.height()) / 2);
    move(position);
}

// ---- Acceptance ----

void CCombinedExportDialog::OnAccept()
{
    if (GetTrees().empty() || GetTrees().front() == nullptr)
        return;
    if (FindFileTypeExporter() == nullptr)
    {
        CMessageBox::Error(this, QStringLiteral("No exporter writes the file type [%1].").arg(GetFileType()), 1, 1);
        return;
    }
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (pHost == nullptr)
        return;
    const QString strChosen = pHost->GetSaveFileName(this, QStringLiteral("Export Mesh"), GetFileType(),
                                                     DefaultFileName(m_strDocumentPath, m_strWindowName));
    if (strChosen.isEmpty())
        return;
    const QString strPath = CompleteOutputPath(strChosen);
    // The exporter is looked up for the path ExportTargetPath derives, while the completed path
    // itself is what gets stored for the export.
    const QString strTarget = QString::fromStdString(CExportManager::ExportTargetPath(strPath.toStdString()));
    if (FindPathExporter(strTarget) == nullptr)
    {
        CMessageBox::Error(this, QStringLiteral("No exporter can write [%1].").arg(strChosen), 1, 1);
        return;
    }
    SetOutputPath(strPath);
    // Stored before accept() hides the dialog, so geometry and splitter sizes are taken while it
    // is still open.
    StoreLastExport();
    accept();
}

// Saves the state that the constructor restores. It runs on acceptance, so cancelling keeps the
// previous settings.
void CCombinedExportDialog::StoreLastExport()
{
    QSettings settings;
    // The whole group is dropped first, so that keys from an earlier export which are not written
    // now don't linger.
    settings.remove(QLatin1String(kpszSettingsGroup));
    settings.beginGroup(QLatin1String(kpszSettingsGroup));
    settings.setValue(QStringLiteral("Game"), m_pGame->isChecked());
    const int nRow = m_pPresetList->currentRow();
    // Row 0 is stored as no preset at all, which makes the constructor read the single options.
    if (nRow > 0 && m_pPresetList->item(nRow) != nullptr)
        settings.setValue(QStringLiteral("Preset"), m_pPresetList->item(nRow)->text());
    else
        settings.remove(QStringLiteral("Preset"));
    WriteSettings(settings);
    // Stored as false for VFX, where the atlas pane isn't offered.
    settings.setValue(QStringLiteral("ShowAtlas"), m_pGame->isChecked() && m_pShowAtlas->isChecked());
    settings.setValue(QStringLiteral("Geometry"), saveGeometry());
    settings.setValue(QStringLiteral("SplitterGeometry"), m_pSplitter->saveState());
}
