/*
 * Shows a modal file picker: bookmarks, recent folders and a folder tree on the left, the contents
 * of the current folder on the right. A static call goes through Run, which builds the dialog,
 * restores its layout, executes it and saves the layout and the recent folders. Clicks, typed
 * paths and the history buttons end in ChangeDir, which lists a folder, while picked files go into
 * m_astrResult and close the dialog. The tree's selection is the current folder, and the two
 * history lists are filled by the callers of ChangeDir, not by ChangeDir itself. The constructor
 * reads the remaining settings and the destructor writes them back.
 */
#include "gui/library/COpenDialog.h"

#include "framework/ZelSysApp.h"
#include "gui/kit/CClickSlider.h"
#include "gui/kit/CMenuButton.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/library/CDirectoryView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace
{

// Joins a bookmark's name and path into one settings string, as in "Oaks@@@/trees/oaks". The
// constructor skips an entry that does not split into exactly two parts.
const QString kstrSeparator = QStringLiteral("@@@");
// Marks the built-in bookmark. It is not translated, because the constructor compares saved names
// with it.
const QString kstrSamples = QStringLiteral("Samples");

// Holds the one replaceable function behind the native button. It returns a reference so that
// SetNativeDialog can assign to it, and the static is built on first use.
COpenDialog::TNativeDialog& NativeDialog()
{
    // Both branches answer with a list, and a cancelled dialog gives an empty one, so Native can
    // test for emptiness in either mode.
    static COpenDialog::TNativeDialog s_native = [](QWidget* pParent, const QString& strTitle, const QString& strFolder,
                                                    const QString& strFilter, bool bMultiple) {
        if (bMultiple)
            return QFileDialog::getOpenFileNames(pParent, strTitle, strFolder, strFilter);
        const QString strFile = QFileDialog::getOpenFileName(pParent, strTitle, strFolder, strFilter);
        return strFile.isEmpty() ? QStringList() : QStringList{strFile};
    };
    return s_native;
}

// Factor between the slider's value and the icon size given to the view; 1.0 when there is no
// application object.
float UnscaledRatio()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->GetDevicePixelRatio(false) : 1.0f;
}

// Hands the new box's layout back through pLayout, so the constructor can reuse one pointer for
// its three panes. The box belongs to pParent.
QGroupBox* MakePane(QWidget* pParent, const char* pszName, const QString& strTitle, QVBoxLayout*& pLayout)
{
    auto* pBox = new QGroupBox(strTitle, pParent);
    pBox->setObjectName(QLatin1String(pszName));
    pLayout = new QVBoxLayout(pBox);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 0, 5, 5);
    return pBox;
}

QToolButton* MakeToolButton(QWidget* pParent, const char* pszName, const QString& strText, const QString& strTip,
                            const char* pszIcon)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setObjectName(QLatin1String(pszName));
    pButton->setText(strText);
    pButton->setToolTip(strTip);
    pButton->setStatusTip(strTip);
    pButton->setIcon(CSVGIconEngine::Icon(QLatin1String(pszIcon)));
    return pButton;
}

// The path travels in UserRole, apart from the visible text, and CurrentClicked reads it from
// there. Renaming a bookmark therefore leaves its target alone. The item has no owner until a list
// takes it.
QListWidgetItem* MakeFolderItem(const QString& strText, const QString& strPath)
{
    auto* pItem = new QListWidgetItem(strText);
    pItem->setData(Qt::UserRole, strPath);
    pItem->setToolTip(strPath);
    return pItem;
}

} // namespace

// The replacement holds for every dialog in the process from then on, not just for one instance.
void COpenDialog::SetNativeDialog(TNativeDialog native)
{
    NativeDialog() = std::move(native);
}

// Returns the first picked file, or an empty string when the user cancels; the list Run fills is
// not needed here.
QString COpenDialog::GetOpenFileName(QWidget* pParent, const QString& strTitle, const QString& strFilter,
                                     const QString& strFolder)
{
    QStringList astrResult;
    return Run(pParent, strTitle, strFilter, strFolder, false, astrResult);
}

QStringList COpenDialog::GetOpenFileNames(QWidget* pParent, const QString& strTitle, const QString& strFilter,
                                          const QString& strFolder)
{
    QStringList astrResult;
    Run(pParent, strTitle, strFilter, strFolder, true, astrResult);
    return astrResult;
}

// Shared by both static calls. The list is cleared first, so a cancelled dialog leaves it empty
// and the returned string is empty too. The layout is saved whatever the outcome, the recent
// folders only after a pick.
QString COpenDialog::Run(QWidget* pParent, const QString& strTitle, const QString& strFilter, const QString& strFolder,
                         bool bMultiple, QStringList& astrResult)
{
    astrResult.clear();
    COpenDialog dialog(strTitle, strFilter, strFolder, pParent);
    if (bMultiple)
        dialog.SetMultiple(true);
    QSettings settings;
    // Without a saved geometry the size set in the constructor stands.
    if (settings.contains(QStringLiteral("OpenDialog/Geometry")))
        dialog.restoreGeometry(settings.value(QStringLiteral("OpenDialog/Geometry")).toByteArray());
    // Only the left splitter is restored here; the main one waits for showEvent, where the
    // dialog's width is needed.
    dialog.m_pLeftSplitter->setSizes({settings.value(QStringLiteral("OpenDialog/LeftSplitter1"), 200).toInt(),
                                      settings.value(QStringLiteral("OpenDialog/LeftSplitter2"), 200).toInt(),
                                      settings.value(QStringLiteral("OpenDialog/LeftSplitter3"), 600).toInt()});
    if (dialog.exec() == QDialog::Accepted && !dialog.m_astrResult.isEmpty())
    {
        // In single mode the list is cut to its first file, even if the dialog collected more.
        astrResult = bMultiple ? dialog.m_astrResult : QStringList{dialog.m_astrResult.front()};
        const QString strFolderUsed = QFileInfo(dialog.m_astrResult.front()).absolutePath();
        QStringList astrRecents = settings.value(QStringLiteral("OpenDialog/Recents")).toStringList();
        // Removing before prepending moves a known folder to the front instead of listing it
        // twice: with A, B, C stored and B used, the list becomes B, A, C.
        astrRecents.removeAll(strFolderUsed);
        astrRecents.prepend(strFolderUsed);
        // The oldest folders are at the end, so they are the ones dropped.
        while (astrRecents.size() > knMaxRecents)
            astrRecents.removeLast();
        settings.setValue(QStringLiteral("OpenDialog/Recents"), astrRecents);
    }
    settings.setValue(QStringLiteral("OpenDialog/Geometry"), dialog.saveGeometry());
    const QList<int> anMain = dialog.m_pMainSplitter->sizes();
    const QList<int> anLeft = dialog.m_pLeftSplitter->sizes();
    // QList::value gives 0 for a missing index, and showEvent takes a right width of 0 to mean
    // that nothing was saved.
    settings.setValue(QStringLiteral("OpenDialog/MainSplitter1"), anMain.value(0));
    settings.setValue(QStringLiteral("OpenDialog/MainSplitter2"), anMain.value(1));
    for (int i = 0; i < 3; ++i)
        settings.setValue(QStringLiteral("OpenDialog/LeftSplitter%1").arg(i + 1), anLeft.value(i));
    return astrResult.isEmpty() ? QString() : astrResult.front();
}

// The order matters: widgets first, then the folder model, the saved settings, the connections,
// and last the first listing. Settings applied before the connections do not set off the slots, so
// the calls near the end apply them by hand.
COpenDialog::COpenDialog(const QString& strTitle, const QString& strFilter, const QString& strFolder, QWidget* pParent)
    : CClickAwayDialog(pParent), m_strFilter(strFilter)
{
    setObjectName(QStringLiteral("OpenDialog"));
    setWindowTitle(strTitle);
    setWindowModality(Qt::ApplicationModal);
    resize(1000, 750);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setObjectName(QStringLiteral("verticalLayout_6"));
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);

    m_pMainSplitter = new QSplitter(Qt::Horizontal, this);
    m_pMainSplitter->setObjectName(QStringLiteral("m_pMainSplitter"));
    // Neither side can be dragged down to nothing, so no pane gets lost.
    m_pMainSplitter->setChildrenCollapsible(false);
    m_pLeftSplitter = new QSplitter(Qt::Vertical, m_pMainSplitter);
    m_pLeftSplitter->setObjectName(QStringLiteral("m_pLeftSplitter"));
    m_pLeftSplitter->setChildrenCollapsible(false);

    QVBoxLayout* pPane = nullptr;
    QGroupBox* pBookmarksBox = MakePane(m_pLeftSplitter, "groupBox", tr("Bookmarks"), pPane);
    auto* pBookmarkRow = new QHBoxLayout;
    pBookmarkRow->setSpacing(2);
    m_pAddBookmark = MakeToolButton(pBookmarksBox, "m_pAddBookmark", QStringLiteral("+"),
                                    tr("Add new bookmark for the current directory"), "plus-square");
    m_pRemoveBookmark =
        MakeToolButton(pBookmarksBox, "m_pRemoveBookmark", QString(), tr("Remove selected bookmark"), "x-square");
    pBookmarkRow->addWidget(m_pAddBookmark);
    pBookmarkRow->addStretch(1);
    pBookmarkRow->addWidget(m_pRemoveBookmark);
    pPane->addLayout(pBookmarkRow);
    m_pBookmarks = new QListWidget(pBookmarksBox);
    m_pBookmarks->setObjectName(QStringLiteral("m_pBookmarks"));
    m_pBookmarks->setDropIndicatorShown(false);
    m_pBookmarks->setDragEnabled(true);
    // The list is both source and target, and with the move action below, dragging a bookmark
    // inside it reorders it. Folders dragged in from the tree are handled by eventFilter.
    m_pBookmarks->setDragDropMode(QAbstractItemView::DragDrop);
    m_pBookmarks->setDefaultDropAction(Qt::MoveAction);
    m_pBookmarks->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pBookmarks->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    pPane->addWidget(m_pBookmarks);

    QGroupBox* pRecentBox = MakePane(m_pLeftSplitter, "groupBox_2", tr("Recent"), pPane);
    m_pRecent = new QListWidget(pRecentBox);
    m_pRecent->setObjectName(QStringLiteral("m_pRecent"));
    m_pRecent->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pRecent->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pRecent->setDropIndicatorShown(false);
    m_pRecent->setDragEnabled(true);
    m_pRecent->setDragDropMode(QAbstractItemView::DragOnly);
    // Long paths lose their beginning, so the folder's own name at the end stays readable.
    m_pRecent->setTextElideMode(Qt::ElideLeft);
    m_pRecent->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    pPane->addWidget(m_pRecent);

    QGroupBox* pCurrentBox = MakePane(m_pLeftSplitter, "groupBox_3", tr("Current"), pPane);
    m_pCustomPath = new QLineEdit(pCurrentBox);
    m_pCustomPath->setObjectName(QStringLiteral("m_pCustomPath"));
    pPane->addWidget(m_pCustomPath);
    m_pCurrent = new QTreeView(pCurrentBox);
    m_pCurrent->setObjectName(QStringLiteral("m_pCurrent"));
    m_pCurrent->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pCurrent->setDropIndicatorShown(false);
    m_pCurrent->setDragEnabled(true);
    // The tree only gives folders away. With the copy action below, a drag to the bookmarks does
    // not stand for moving the folder on disk.
    m_pCurrent->setDragDropMode(QAbstractItemView::DragOnly);
    m_pCurrent->setDefaultDropAction(Qt::CopyAction);
    m_pCurrent->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pCurrent->setAnimated(true);
    m_pCurrent->setAllColumnsShowFocus(true);
    m_pCurrent->setHeaderHidden(true);
    pPane->addWidget(m_pCurrent);

    auto* pRibbon = new QGroupBox(m_pMainSplitter);
    pRibbon->setObjectName(QStringLiteral("Ribbon"));
    auto* pRibbonLayout = new QVBoxLayout(pRibbon);
    pRibbonLayout->setSpacing(4);
    pRibbonLayout->setContentsMargins(4, 4, 4, 4);
    auto* pInner = new QVBoxLayout;
    pInner->setSpacing(5);
    auto* pGrid = new QGridLayout;
    pGrid->setObjectName(QStringLiteral("gridLayout_2"));
    pGrid->setHorizontalSpacing(0);
    pGrid->setVerticalSpacing(2);
    m_pBack = MakeToolButton(pRibbon, "m_pBack", tr("Back"), tr("Back"), "arrow-left");
    m_pForward = MakeToolButton(pRibbon, "m_pForward", tr("Forward"), tr("Forward"), "arrow-right");
    m_pUp = MakeToolButton(pRibbon, "m_pUp", tr("Up"), tr("Up"), "arrow-up");
    m_pViewIcons = MakeToolButton(pRibbon, "m_pViewIcons", tr("Icons"), tr("View as icons"), "squares-four");
    m_pViewDetailed =
        MakeToolButton(pRibbon, "m_pViewDetailed", tr("Detailed"), tr("View detailed information"), "list-bullets");
    m_pViewBrowser = MakeToolButton(pRibbon, "m_pViewBrowser", tr("Browser"), tr("View as browser"), "slideshow");
    // Auto-exclusive buttons under one parent act like radio buttons, so one view mode is checked
    // at a time. ChangeView and the destructor rely on this when they turn the buttons into a mode
    // number.
    for (QToolButton* pView : {m_pViewIcons, m_pViewDetailed, m_pViewBrowser})
    {
        pView->setCheckable(true);
        pView->setAutoExclusive(true);
        pView->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    m_pViewBrowser->setChecked(true);
    m_pAllFiles = new QCheckBox(tr("All files"), pRibbon);
    m_pAllFiles->setObjectName(QStringLiteral("m_pAllFiles"));
    auto* pSmall = MakeToolButton(pRibbon, "m_pSmall", QString(), QString(), "grid-four");
    m_pIconSize = new CClickSlider(Qt::Horizontal, pRibbon);
    m_pIconSize->setObjectName(QStringLiteral("m_pIconSize"));
    // The slider clamps to this range, so a saved icon size of 1000 would be taken as 512.
    m_pIconSize->setRange(64, 512);
    m_pIconSize->setPageStep(100);
    m_pIconSize->setValue(100);
    m_pIconSize->setMinimumWidth(50);
    m_pIconSize->setToolTip(tr("Adjust icon size"));
    m_pIconSize->setStatusTip(tr("Adjust icon size"));
    auto* pLarge = MakeToolButton(pRibbon, "m_pLarge", QString(), QString(), "square");
    m_pSort = new QComboBox(pRibbon);
    m_pSort->setObjectName(QStringLiteral("m_pSort"));
    m_pSort->setMinimumWidth(90);
    m_pSort->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    m_pSort->setToolTip(tr("Sorting"));
    m_pSort->setStatusTip(tr("Sorting"));
    m_pSearch = new CMenuButton(pRibbon);
    m_pSearch->setObjectName(QStringLiteral("m_pSearch"));
    m_pSearch->setIcon(CSVGIconEngine::Icon(QStringLiteral("magnifying-glass")));
    m_pwUserFilter = new QLineEdit(pRibbon);
    m_pwUserFilter->setObjectName(QStringLiteral("m_pwUserFilter"));
    m_pwUserFilter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pwUserFilter->setMinimumWidth(100);
    m_pwUserFilter->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pGrid->addWidget(m_pBack, 0, 0);
    pGrid->addWidget(m_pForward, 0, 1);
    pGrid->addWidget(m_pUp, 0, 2);
    pGrid->addItem(new QSpacerItem(13, 13, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 3);
    // The icons button spans columns 4 to 6 so that the search button and the filter field in the
    // row below can start inside that span.
    pGrid->addWidget(m_pViewIcons, 0, 4, 1, 3);
    pGrid->addWidget(m_pViewDetailed, 0, 7);
    pGrid->addWidget(m_pViewBrowser, 0, 8);
    pGrid->addItem(new QSpacerItem(13, 13, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 9);
    pGrid->addWidget(m_pAllFiles, 0, 10);
    pGrid->addItem(new QSpacerItem(13, 13, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 11);
    pGrid->addWidget(pSmall, 0, 12);
    pGrid->addWidget(m_pIconSize, 0, 13);
    pGrid->addWidget(pLarge, 0, 14);
    pGrid->addWidget(m_pSort, 1, 0, 1, 4);
    pGrid->addWidget(m_pSearch, 1, 5);
    pGrid->addWidget(m_pwUserFilter, 1, 6, 1, 9);
    // Spare width goes to the two expanding gaps and the slider in equal parts; the other columns
    // stay as wide as their contents need.
    for (const int nColumn : {9, 11, 13})
        pGrid->setColumnStretch(nColumn, 1);
    pInner->addLayout(pGrid);
    m_pViewScroll = new QScrollArea(pRibbon);
    m_pViewScroll->setObjectName(QStringLiteral("m_pViewScroll"));
    // A scroll bar that is permanently there keeps the width for the view the same for short and
    // long folders.
    m_pViewScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pViewScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pViewScroll->setWidgetResizable(true);
    auto* pContents = new QWidget;
    pContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto* pContentsLayout = new QVBoxLayout(pContents);
    pContentsLayout->setObjectName(QStringLiteral("verticalLayout_7"));
    pContentsLayout->setSpacing(0);
    pContentsLayout->setContentsMargins(5, 5, 5, 5);
    m_pDirectoryView = new CDirectoryView(pContents);
    m_pDirectoryView->setObjectName(QStringLiteral("m_pDirectoryView"));
    pContentsLayout->addWidget(m_pDirectoryView);
    // The scroll area takes ownership of the contents, and their layout has to be in place before
    // this call.
    m_pViewScroll->setWidget(pContents);
    pInner->addWidget(m_pViewScroll, 1);
    pRibbonLayout->addLayout(pInner);
    pLayout->addWidget(m_pMainSplitter, 1);

    auto* pBottom = new QHBoxLayout;
    pBottom->setSpacing(5);
    m_pUseNative = new QPushButton(tr("Use Native Dialog"), this);
    m_pUseNative->setObjectName(QStringLiteral("m_pUseNative"));
    // A dialog can press an auto-default button on Enter; switched off, Enter in a text field does
    // not open the native dialog.
    m_pUseNative->setAutoDefault(false);
    pBottom->addWidget(m_pUseNative);
    pBottom->addStretch(1);
    m_pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pButtonBox->setObjectName(QStringLiteral("buttonBox"));
    pBottom->addWidget(m_pButtonBox);
    pLayout->addLayout(pBottom);

    m_pReloadTimer = new QTimer(this);
    // Together with the check in ReloadViewAgain this merges a burst of loaded folders into one
    // reload: signals at 0, 100 and 400 ms lead to a single listing at 500 ms.
    m_pReloadTimer->setSingleShot(true);
    m_pReloadTimer->setInterval(500);

    m_pFolders = new QFileSystemModel(m_pCurrent);
    // The tree shows folders and drives but no files, and leaves out the "." and ".." entries.
    m_pFolders->setFilter(QDir::Dirs | QDir::Drives | QDir::NoDotAndDotDot);
    m_pFolders->setOption(QFileSystemModel::DontUseCustomDirectoryIcons);
    // An empty root path makes the model cover the whole file system, with all drives on Windows.
    m_pFolders->setRootPath(QString());
    m_pCurrent->setModel(m_pFolders);
    // Column 0 holds the name; the model's other columns are hidden.
    for (int nColumn = 1; nColumn < m_pFolders->columnCount(); ++nColumn)
        m_pCurrent->hideColumn(nColumn);
    // The name column follows its contents instead of the pane's width, so deep folders can be
    // reached by scrolling sideways.
    m_pCurrent->header()->setStretchLastSection(false);
    m_pCurrent->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    // The index of an entry is what SetSortOrder receives and what is saved, so reordering this
    // list changes the meaning of saved settings too.
    m_pSort->addItems({tr("Name Desc"), tr("Name Asc"), tr("Size Desc"), tr("Size Asc"), tr("Modified Desc"),
                       tr("Modified Asc")});
    // These replace the object names given on creation; a lookup by name has to use the new ones.
    m_pViewIcons->setObjectName(QStringLiteral("LeftRibbon"));
    m_pViewDetailed->setObjectName(QStringLiteral("MiddleRibbon"));
    m_pViewBrowser->setObjectName(QStringLiteral("RightRibbon"));

    QSettings settings;
    for (const QString& strRecent : settings.value(QStringLiteral("OpenDialog/Recents")).toStringList())
    {
        // Recent folders are stored without a closing slash; it is added to both the text and the
        // path, so "/trees" is listed as "/trees/".
        const QString strShown = strRecent + QLatin1Char('/');
        m_pRecent->addItem(MakeFolderItem(strShown, strShown));
    }
    for (const QString& strEntry : settings.value(QStringLiteral("OpenDialog/Bookmarks")).toStringList())
    {
        const QStringList astrParts = strEntry.split(kstrSeparator);
        // The destructor saves the samples entry along with the others. It is skipped here because
        // a fresh one is put in below, whose path follows the running program's folder.
        if (astrParts.size() == 2 && astrParts[0] != kstrSamples)
            m_pBookmarks->addItem(MakeFolderItem(astrParts[0], astrParts[1]));
    }
    m_pBookmarks->insertItem(0, MakeFolderItem(kstrSamples, QCoreApplication::applicationDirPath() +
                                                                QStringLiteral("/../samples")));

    auto* pDelete = new QShortcut(QKeySequence(Qt::Key_Delete), m_pBookmarks);
    // The key counts only while the bookmark list or a child of it has the focus; a wider context
    // would remove bookmarks while the user works elsewhere in the dialog.
    pDelete->setContext(Qt::WidgetWithChildrenShortcut);
    connect(pDelete, &QShortcut::activated, this, &COpenDialog::DeleteSelectedBookmark);
    auto* pBackspace = new QShortcut(QKeySequence(Qt::Key_Backspace), m_pBookmarks);
    pBackspace->setContext(Qt::WidgetWithChildrenShortcut);
    connect(pBackspace, &QShortcut::activated, this, &COpenDialog::DeleteSelectedBookmark);
    auto* pBackKey = new QShortcut(QKeySequence(Qt::Key_Back), m_pBack);
    // The keyboard's Back and Forward keys, in contrast, work from anywhere in the window.
    pBackKey->setContext(Qt::WindowShortcut);
    connect(pBackKey, &QShortcut::activated, this, &COpenDialog::Back);
    auto* pForwardKey = new QShortcut(QKeySequence(Qt::Key_Forward), m_pForward);
    pForwardKey->setContext(Qt::WindowShortcut);
    connect(pForwardKey, &QShortcut::activated, this, &COpenDialog::Forward);
    m_pBookmarks->installEventFilter(this);
    // A list widget receives drag and drop through its viewport, so a filter on the list alone
    // would miss those events.
    m_pBookmarks->viewport()->installEventFilter(this);
    m_pDirectoryView->installEventFilter(this);
    m_pwUserFilter->setPlaceholderText(tr("Search / filter results"));

    // 0 is the browser, 2 the detailed list, and any other value the icons. Checking a button in
    // code does not emit clicked, so the mode has to be passed to the view separately on the next
    // line.
    const int nType = settings.value(QStringLiteral("OpenDialog/Type"), 1).toInt();
    (nType == 0 ? m_pViewBrowser : nType == 2 ? m_pViewDetailed : m_pViewIcons)->setChecked(true);
    m_pDirectoryView->SetViewMode(nType == 0 || nType == 2 ? nType : 1);
    m_pIconSize->setValue(settings.value(QStringLiteral("OpenDialog/IconSize"), m_pIconSize->value()).toInt());

    connect(m_pButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // OK goes through Open rather than straight to accept, because a selected folder is entered
    // and must not close the dialog.
    connect(m_pButtonBox, &QDialogButtonBox::accepted, this, &COpenDialog::Open);
    for (QAbstractButton* pButton : std::initializer_list<QAbstractButton*>{m_pViewBrowser, m_pViewIcons, m_pViewDetailed, m_pAllFiles})
        connect(pButton, &QAbstractButton::clicked, this, &COpenDialog::ChangeView);
    // The slot has overloads for an index, a string and a list, so qOverload has to name the one
    // meant.
    connect(m_pCurrent, &QTreeView::clicked, this, qOverload<const QModelIndex&>(&COpenDialog::CurrentClicked));
    connect(m_pRecent, &QListWidget::clicked, this, qOverload<const QModelIndex&>(&COpenDialog::CurrentClicked));
    connect(m_pBookmarks, &QListWidget::clicked, this, qOverload<const QModelIndex&>(&COpenDialog::CurrentClicked));
    connect(m_pDirectoryView, &CDirectoryView::SetPath, this, qOverload<QString>(&COpenDialog::CurrentClicked));
    connect(m_pDirectoryView, &CDirectoryView::SelectionChanged, this, &COpenDialog::UpdateGUI);
    connect(m_pIconSize, &QSlider::valueChanged, this, &COpenDialog::IconSizeChanged);
    connect(m_pUp, &QToolButton::clicked, this, &COpenDialog::ChangeDirUp);
    connect(m_pBookmarks, &QListWidget::itemPressed, this, &COpenDialog::EnsureItemEditable);
    connect(m_pRemoveBookmark, &QToolButton::clicked, this, &COpenDialog::DeleteSelectedBookmark);
    connect(m_pAddBookmark, &QToolButton::clicked, this, &COpenDialog::AddBookmark);
    connect(m_pBack, &QToolButton::clicked, this, &COpenDialog::Back);
    connect(m_pForward, &QToolButton::clicked, this, &COpenDialog::Forward);
    connect(m_pUseNative, &QPushButton::clicked, this, &COpenDialog::Native);
    connect(m_pCustomPath, &QLineEdit::returnPressed, this, &COpenDialog::CustomPathChanged);
    connect(m_pFolders, &QFileSystemModel::directoryLoaded, this, &COpenDialog::ReloadViewAgain);
    connect(m_pSearch, &QPushButton::clicked, this, &COpenDialog::SearchOptions);
    // textEdited fires with each change the user types, so the results narrow while typing.
    connect(m_pwUserFilter, &QLineEdit::textEdited, this, &COpenDialog::UserFilterEditingFinished);
    connect(m_pReloadTimer, &QTimer::timeout, this, &COpenDialog::ReloadViewAgainTimer);

    // The slider was set before its signal was connected, so the size is applied here, ahead of
    // the first listing.
    IconSizeChanged();
    ChangeDir(strFolder);
    raise();
    // Setting a blank sheet makes Qt style the dialog and its children again; clearing it leaves
    // no sheet of its own behind.
    setStyleSheet(QStringLiteral(" "));
    setStyleSheet(QString());
    // The sort order the user chose last time, name ascending at first.
    const int nSort = settings.value(QStringLiteral("OpenDialog/Sort"), 1).toInt();
    // A saved index outside the list falls back to 1. The signal is connected after this, and the
    // explicit call below applies the order once.
    m_pSort->setCurrentIndex(nSort >= 0 && nSort < m_pSort->count() ? nSort : 1);
    connect(m_pSort, &QComboBox::currentIndexChanged, this, &COpenDialog::ChangeSort);
    ChangeSort(m_pSort->currentIndex());
}

// Runs after cancelled dialogs as well, so changes to bookmarks, view, sort order and icon size
// are kept either way.
COpenDialog::~COpenDialog()
{
    QSettings settings;
    QStringList astrBookmarks;
    for (int i = 0; i < m_pBookmarks->count(); ++i)
    {
        const QListWidgetItem* pItem = m_pBookmarks->item(i);
        // The text is the name as the user last edited it, and the list's order is the order
        // saved.
        astrBookmarks.append(pItem->text() + kstrSeparator + pItem->data(Qt::UserRole).toString());
    }
    settings.setValue(QStringLiteral("OpenDialog/Bookmarks"), astrBookmarks);
    // The same numbers as in ChangeView; the constructor has to read them back the same way.
    settings.setValue(QStringLiteral("OpenDialog/Type"),
                      m_pViewBrowser->isChecked() ? 0 : m_pViewDetailed->isChecked() ? 2 : 1);
    settings.setValue(QStringLiteral("OpenDialog/Sort"), m_pSort->currentIndex());
    settings.setValue(QStringLiteral("OpenDialog/IconSize"), m_pIconSize->value());
}

// Taken from the tree's selection, not from the text field or the view. It is empty when nothing
// is selected, and callers have to allow for that.
QString COpenDialog::CurrentPath() const
{
    const QModelIndexList aSelected = m_pCurrent->selectionModel()->selectedRows();
    return aSelected.isEmpty() ? QString() : aSelected.front().data(QFileSystemModel::FilePathRole).toString();
}

// With "All files" checked the view gets an empty filter in place of the caller's.
QString COpenDialog::ViewFilter() const
{
    return m_pAllFiles->isChecked() ? QString() : m_strFilter;
}

// The flag is kept as well as passed on, because Native needs it to choose the kind of native
// dialog.
void COpenDialog::SetMultiple(bool bAllow)
{
    m_bMultiple = bAllow;
    m_pDirectoryView->SetMultiSelect(bAllow);
}

// Also serves the "All files" box: ChangeDir asks ViewFilter again, so listing the same folder
// picks up the new filter. The history stays as it is.
void COpenDialog::ChangeView()
{
    const int nMode = m_pViewBrowser->isChecked() ? 0 : m_pViewDetailed->isChecked() ? 2 : 1;
    m_pDirectoryView->SetViewMode(nMode);
    ChangeDir(CurrentPath());
}

// Depends on sender() to know where the path is stored: the tree keeps it in the model's file path
// role, both lists in UserRole. It is therefore meant to be run by a signal. An empty path, one
// that no longer exists or the folder already shown is ignored.
void COpenDialog::CurrentClicked(const QModelIndex& cIndex)
{
    const QString strPath = sender() == m_pCurrent ? cIndex.data(QFileSystemModel::FilePathRole).toString()
                                                   : cIndex.data(Qt::UserRole).toString();
    if (strPath.isEmpty() || !QFileInfo::exists(strPath) || strPath == m_pDirectoryView->GetDirectory())
        return;
    // The view is asked for the old folder because a click in the tree has already moved the
    // selection, so CurrentPath would return the new one.
    m_astrBack.append(m_pDirectoryView->GetDirectory());
    ChangeDir(strPath);
}

// Wraps the view's single path so that one function decides between folder and file.
void COpenDialog::CurrentClicked(QString strPaths)
{
    CurrentClicked(QStringList{strPaths});
}

// The first folder in the list wins: it is entered, the other paths are dropped and the dialog
// stays open. Given a file, then /trees/old, then another file, it shows /trees/old and picks
// nothing. With no folder among them, all paths become the result and the dialog closes.
void COpenDialog::CurrentClicked(QStringList aPaths)
{
    for (const QString& strPath : aPaths)
        if (QFileInfo(strPath).isDir())
        {
            m_astrBack.append(m_pDirectoryView->GetDirectory());
            ChangeDir(strPath);
            return;
        }
    m_astrResult = aPaths;
    accept();
}

// Selects the folder in the tree, shows its path, lists it and resets the scroll bar. It leaves
// the history alone, so a caller that wants a way back has to add the old folder first.
void COpenDialog::ChangeDir(QString strPath)
{
    // After a click in the tree, or on a reload, the selection is already right and the tree is
    // left where it is.
    if (strPath != CurrentPath())
    {
        const QModelIndex index = m_pFolders->index(strPath);
        // The model loads folders in the background, so the scroll below may come too early and
        // ScrollToCurrent repeats it. The unique connection keeps several quick changes from
        // connecting the slot more than once.
        connect(m_pFolders, &QFileSystemModel::directoryLoaded, this, &COpenDialog::ScrollToCurrent,
                Qt::UniqueConnection);
        m_pCurrent->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Opens each ancestor up to the top, since a row inside a closed branch cannot be seen.
        for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
            m_pCurrent->expand(parent);
        m_pCurrent->scrollTo(index, QAbstractItemView::PositionAtTop);
    }
    m_pCustomPath->setText(strPath);
    m_pDirectoryView->SetDirectory(strPath, ViewFilter());
    QScrollBar* pBar = m_pViewScroll->verticalScrollBar();
    pBar->setValue(0);
    // The range and steps are set by hand from the view's height, and eventFilter uses them for
    // the wheel and the keys.
    pBar->setMaximum(m_pDirectoryView->height());
    // A page is 10 pixels less than the scroll area's height, so a little of the old page stays in
    // sight: 600 gives 590.
    pBar->setPageStep(std::max(10, m_pViewScroll->height() - 10));
    const int k = m_pViewDetailed->isChecked() ? 1 : 10;
    // A step is two rows in the detailed list and a fifth of a row otherwise. Detailed, 20 rows in
    // 400 pixels: 400 / (20 / 2) = 40. Icons, 4 rows in 800 pixels: 800 / (10 * 4 / 2) = 40. The
    // inner max prevents a division by zero when there are no rows, the outer one a step of 0.
    pBar->setSingleStep(std::max(1, m_pDirectoryView->height() / std::max(1, k * m_pDirectoryView->GetRows() / 2)));
    UpdateGUI();
}

void COpenDialog::ScrollToCurrent(QString strLoaded)
{
    // Lets pending events run first, so the tree can take in the rows just loaded before it is
    // scrolled.
    QCoreApplication::processEvents();
    // The folders above the selection load one by one: its row exists once its parent has loaded.
    const QString strCurrent = CurrentPath();
    // With /a/b/c selected, the signal for /a is passed over and the one for /a/b or for /a/b/c
    // itself is acted on. With no selection there is nothing to wait for.
    if (!strCurrent.isEmpty() && strLoaded != strCurrent && strLoaded != QFileInfo(strCurrent).absolutePath())
        return;
    // Works once per folder change; if it stayed connected, branches loaded later could pull the
    // tree back to the selection.
    disconnect(m_pFolders, &QFileSystemModel::directoryLoaded, this, &COpenDialog::ScrollToCurrent);
    m_pCurrent->scrollTo(m_pFolders->index(strCurrent), QAbstractItemView::PositionAtTop);
}

// A running timer is not restarted, so steady loading cannot put the reload off again and again.
void COpenDialog::ReloadViewAgain(QString)
{
    if (!m_pReloadTimer->isActive())
        m_pReloadTimer->start();
}

void COpenDialog::ReloadViewAgainTimer()
{
    // The same folder listed again: the user's place in it stays.
    QScrollBar* pBar = m_pViewScroll->verticalScrollBar();
    // Read before ChangeView, because ChangeDir sets the bar to 0. If the folder has become
    // shorter, the bar clamps the old value.
    const int nScroll = pBar->value();
    ChangeView();
    pBar->setValue(nScroll);
}

// cdUp fails at a root, and then nothing changes, the history included.
void COpenDialog::ChangeDirUp()
{
    QDir folder(CurrentPath());
    if (CurrentPath().isEmpty() || !folder.cdUp())
        return;
    m_astrBack.append(m_pDirectoryView->GetDirectory());
    ChangeDir(folder.absolutePath());
}

// Moves one step between the two lists. With A, B behind and C shown, it shows B, leaves A behind
// and puts C in front. The lists are changed before or within the call to ChangeDir, whose
// UpdateGUI then sets the buttons from them.
void COpenDialog::Back()
{
    if (m_astrBack.isEmpty())
        return;
    m_astrForward.append(CurrentPath());
    ChangeDir(m_astrBack.takeLast());
}

// The mirror of Back: the folder being left goes onto the back list, and the newest forward entry
// is shown.
void COpenDialog::Forward()
{
    if (m_astrForward.isEmpty())
        return;
    m_astrBack.append(CurrentPath());
    ChangeDir(m_astrForward.takeLast());
}

void COpenDialog::CustomPathChanged()
{
    // Typed text is cleaned and must name something that exists.
    const QString strTyped = m_pCustomPath->text().trimmed();
    if (strTyped.isEmpty())
        return;
    // Native separators are converted before cleaning, so on Windows C:\trees\..\oaks becomes
    // C:/oaks.
    const QFileInfo info(QDir::cleanPath(QDir::fromNativeSeparators(strTyped)));
    if (!info.exists())
        return;
    // A typed folder is entered and a typed file is picked at once. A relative path is resolved
    // against the process's working directory.
    CurrentClicked(QStringList{info.absoluteFilePath()});
}

// An empty selection is stopped here, since CurrentClicked would otherwise accept the dialog with
// no result.
void COpenDialog::Open()
{
    const QStringList astrSelected = m_pDirectoryView->GetSelectedFiles();
    if (!astrSelected.isEmpty())
        CurrentClicked(astrSelected);
}

// Runs after each folder or selection change, so the buttons match what Open, Back, Forward and
// ChangeDirUp can do at that moment.
void COpenDialog::UpdateGUI()
{
    if (QPushButton* pOk = m_pButtonBox->button(QDialogButtonBox::Ok))
        pOk->setEnabled(!m_pDirectoryView->GetSelectedFiles().isEmpty());
    m_pBack->setEnabled(!m_astrBack.isEmpty());
    m_pForward->setEnabled(!m_astrForward.isEmpty());
    // cdUp changes just this local QDir; it is used as a test for a parent folder.
    QDir folder(m_pDirectoryView->GetDirectory());
    m_pUp->setEnabled(!m_pDirectoryView->GetDirectory().isEmpty() && folder.cdUp());
}

// Lists the folder again directly instead of through ChangeDir, which would also reset the scroll
// bar. The argument is unused, as the box holds the same index.
void COpenDialog::ChangeSort(int)
{
    m_pDirectoryView->SetSortOrder(m_pSort->currentIndex());
    m_pDirectoryView->SetDirectory(CurrentPath(), ViewFilter());
}

void COpenDialog::IconSizeChanged(int)
{
    // The fraction is cut off: a value of 125 at a ratio of 1.25 is 156.25 and gives 156.
    m_pDirectoryView->SetIconSize(int(float(m_pIconSize->value()) * UnscaledRatio()));
}

// List items are not editable by default. Adding the flag on the press makes it count by the time
// a double click starts the editing.
void COpenDialog::EnsureItemEditable(QListWidgetItem* pItem)
{
    if (pItem != nullptr)
        pItem->setFlags(pItem->flags() | Qt::ItemIsEditable);
}

// Stores the absolute path beside the visible name. Existing entries are not checked, so a folder
// can be listed twice.
void COpenDialog::AddBookmarkFor(const QString& strPath)
{
    const QFileInfo info(strPath);
    m_pBookmarks->addItem(MakeFolderItem(info.completeBaseName(), info.absoluteFilePath()));
}

void COpenDialog::AddBookmark()
{
    if (!CurrentPath().isEmpty())
        AddBookmarkFor(CurrentPath());
}

void COpenDialog::DeleteSelectedBookmark()
{
    // Deleting a list item also takes it out of its list, and selectedItems returns a separate
    // list, so the loop is not disturbed. The samples entry can be removed too, but the next
    // dialog adds it again.
    qDeleteAll(m_pBookmarks->selectedItems());
}

// Hands the choice over to the native dialog and then closes this one in either case: accepted
// with files, rejected without. It passes the caller's own filter, whatever the "All files" box
// says.
void COpenDialog::Native()
{
    const QStringList astrChosen =
        NativeDialog()(this, windowTitle(), m_pDirectoryView->GetDirectory(), m_strFilter, m_bMultiple);
    if (m_bMultiple)
        m_astrResult = astrChosen;
    else if (!astrChosen.isEmpty() && !astrChosen.front().isEmpty())
        m_astrResult.append(astrChosen.front());
    if (m_astrResult.isEmpty())
        reject();
    else
        accept();
}

// Only the text changes here; the switches set in SearchOptions stay in m_search and are sent
// along with it.
void COpenDialog::UserFilterEditingFinished(QString)
{
    m_search.m_strText = m_pwUserFilter->text();
    m_pDirectoryView->SetSearch(m_search);
}

// Pointers into m_search, in the same order as the menu texts in SearchOptions. The two are
// matched by index, so a new switch needs an entry at the same place in both.
std::array<bool*, 10> COpenDialog::SearchSwitches()
{
    return {&m_search.m_bFilename,         &m_search.m_bNames,  &m_search.m_bScientificNames,
            &m_search.m_bSpeciesCategories, &m_search.m_bModelCategories, &m_search.m_bBiome,
            &m_search.m_bHeight,           &m_search.m_bTags,   &m_search.m_bAuthor,
            &m_search.m_bDescription};
}

void COpenDialog::SearchOptions()
{
    static const char* const kapEntries[] = {"Filename", "Names", "Scientific names", "Species categories",
                                             "Model categories", "Biome", "Height", "Tags", "Author", "Description"};
    const std::array<bool*, 10> apSwitches = SearchSwitches();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("SearchMenu"));
    QAction* pAll = menu.addAction(tr("All"));
    QAction* pNone = menu.addAction(tr("None"));
    menu.addSeparator();
    std::array<QAction*, 10> apActions{};
    for (int i = 0; i < 10; ++i)
    {
        // Sets the file name apart from the nine entries after it.
        if (i == 1)
            menu.addSeparator();
        apActions[i] = menu.addAction(tr(kapEntries[i]));
        apActions[i]->setCheckable(true);
        apActions[i]->setChecked(*apSwitches[i]);
    }
    // An open menu takes the activation away from the dialog, which would count as a click
    // elsewhere and close it. The setting goes back on as soon as the menu is gone.
    SetCloseOnDeactivate(false);
    QAction* pChosen = menu.exec(QCursor::pos());
    SetCloseOnDeactivate(true);
    // "All" and "None" write every switch, while a single entry flips its own and leaves the rest.
    // A dismissed menu returns null, which matches no action, so nothing changes.
    for (int i = 0; i < 10; ++i)
    {
        if (pChosen == pAll || pChosen == pNone)
            *apSwitches[i] = pChosen == pAll;
        else if (pChosen == apActions[i])
            *apSwitches[i] = !*apSwitches[i];
    }
    m_search.m_strText = m_pwUserFilter->text();
    m_pDirectoryView->SetSearch(m_search);
}

// Does two jobs: it turns folders dragged from the tree into bookmarks, and it lets the wheel and
// the paging keys over the view move the outer scroll bar. Returning true keeps the event from the
// watched widget; the rest goes to the base class.
bool COpenDialog::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pBookmarks || pWatched == m_pBookmarks->viewport())
    {
        switch (pEvent->type())
        {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
            auto* pDrag = static_cast<QDragMoveEvent*>(pEvent);
            // Only drags from the tree are taken over. The list's own drags fall through, so that
            // reordering keeps working.
            if (pDrag->source() == m_pCurrent)
            {
                pDrag->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Drop:
        {
            auto* pDrop = static_cast<QDropEvent*>(pEvent);
            if (pDrop->source() == m_pCurrent)
            {
                pDrop->acceptProposedAction();
                const QList<QUrl> aUrls = pDrop->mimeData()->urls();
                // One drop adds one bookmark, from the first URL, and only if it names a local
                // file.
                if (!aUrls.isEmpty() && aUrls.front().isLocalFile())
                    AddBookmarkFor(aUrls.front().toLocalFile());
                return true;
            }
            break;
        }
        default:
            break;
        }
        return CClickAwayDialog::eventFilter(pWatched, pEvent);
    }
    if (pWatched == m_pDirectoryView && m_pViewScroll->verticalScrollBar() != nullptr)
    {
        QScrollBar* pBar = m_pViewScroll->verticalScrollBar();
        if (pEvent->type() == QEvent::Wheel)
        {
            const auto* pWheel = static_cast<QWheelEvent*>(pEvent);
            // A wheel notch is 120 units, so with a step of 40 one notch moves 40 pixels and a
            // touchpad's 30 units move 10. Multiplying before dividing keeps such small movements
            // from being rounded to zero. Turning away from the user is positive and scrolls up.
            pBar->setValue(pBar->value() - pWheel->angleDelta().y() * pBar->singleStep() / 120);
            return true;
        }
        if (pEvent->type() == QEvent::KeyPress)
        {
            switch (static_cast<QKeyEvent*>(pEvent)->key())
            {
            // The bar clamps values beyond its ends, so the paging keys need no check of their
            // own.
            case Qt::Key_Home: pBar->setValue(0); return true;
            case Qt::Key_End: pBar->setValue(pBar->maximum()); return true;
            case Qt::Key_PageUp: pBar->setValue(pBar->value() - pBar->pageStep()); return true;
            case Qt::Key_PageDown: pBar->setValue(pBar->value() + pBar->pageStep()); return true;
            default: break;
            }
        }
    }
    return CClickAwayDialog::eventFilter(pWatched, pEvent);
}

// The main splitter is set here because the default for its right side needs the dialog's width
// after the geometry has been restored.
void COpenDialog::showEvent(QShowEvent* pEvent)
{
    CClickAwayDialog::showEvent(pEvent);
    // The widths the user left last time, a 200-pixel left side at first.
    QSettings settings;
    const int nLeft = settings.value(QStringLiteral("OpenDialog/MainSplitter1"), 200).toInt();
    const int nRight = settings.value(QStringLiteral("OpenDialog/MainSplitter2"), 0).toInt();
    // With nothing saved and a width of 1000 the sides get 200 and 800.
    m_pMainSplitter->setSizes(nRight > 0 ? QList<int>{nLeft, nRight} : QList<int>{nLeft, width() - nLeft});
    // These factors share out later resizing: the right side gets three parts to the left's one,
    // and the folder tree three to one each for bookmarks and recent folders.
    m_pMainSplitter->setStretchFactor(0, 1);
    m_pMainSplitter->setStretchFactor(1, 3);
    m_pLeftSplitter->setStretchFactor(0, 1);
    m_pLeftSplitter->setStretchFactor(1, 1);
    m_pLeftSplitter->setStretchFactor(2, 3);
}

// Sends the icon size to the view again, although the slider has not moved. The resize in the
// constructor does not arrive here before the slider exists, because Qt holds the event back while
// the dialog is hidden.
void COpenDialog::resizeEvent(QResizeEvent* pEvent)
{
    CClickAwayDialog::resizeEvent(pEvent);
    IconSizeChanged();
}
