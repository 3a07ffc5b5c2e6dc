#include "gui/library/CLaunchDialog.h"

#include "framework/ZelSysApp.h"
#include "gui/kit/CDescriptionButton.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/library/CDirectoryView.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace
{

const char* const kszModelFilter = "Arborvane Model Files (*.avp)";

QString InstalledFolder(const char* pszSuffix)
{
    return QCoreApplication::applicationDirPath() + QLatin1String(pszSuffix);
}

QPushButton* MakeButton(QWidget* pParent, const char* pszName, const QString& strText, const char* pszIcon,
                        bool bCheckable)
{
    auto* pButton = new QPushButton(strText, pParent);
    pButton->setObjectName(QLatin1String(pszName));
    if (pszIcon != nullptr)
        pButton->setIcon(CSVGIconEngine::Icon(QLatin1String(pszIcon)));
    pButton->setCheckable(bCheckable);
    pButton->setAutoExclusive(bCheckable);
    pButton->setAutoDefault(false);
    pButton->setDefault(false);
    return pButton;
}

QFrame* MakeLine(QWidget* pParent)
{
    auto* pLine = new QFrame(pParent);
    pLine->setFrameShape(QFrame::HLine);
    pLine->setFrameShadow(QFrame::Sunken);
    return pLine;
}

int Unscaled(int nPixels)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return int(float(nPixels) * (pApp != nullptr ? pApp->GetDevicePixelRatio(false) : 1.0f));
}

} // namespace

CLaunchDialog::CLaunchDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setObjectName(QStringLiteral("LaunchDialog"));
    resize(953, 568);
    setMinimumSize(600, 400);
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(0, 0, 0, 0);

    auto* pSidebar = new QWidget(this);
    pSidebar->setObjectName(QStringLiteral("m_pSidebar"));
    auto* pSideLayout = new QVBoxLayout(pSidebar);
    pSideLayout->setSpacing(0);
    pSideLayout->setContentsMargins(0, 0, 0, 0);
    const auto group = [pSideLayout](int nLeft, int nTop, int nRight, int nBottom) {
        auto* pGroup = new QVBoxLayout;
        pGroup->setSpacing(5);
        pGroup->setContentsMargins(nLeft, nTop, nRight, nBottom);
        pSideLayout->addLayout(pGroup);
        return pGroup;
    };
    m_pOpen = MakeButton(pSidebar, "m_pOpen", tr("Open..."), "folder-open", false);
    group(20, 20, 20, 10)->addWidget(m_pOpen);
    pSideLayout->addWidget(MakeLine(pSidebar));
    m_pNewButton = MakeButton(pSidebar, "m_pNewButton", tr("New tree"), "file-plus", true);
    m_pRecentButton = MakeButton(pSidebar, "m_pRecentButton", tr("Recent"), "clock", true);
    m_pSamplesButton = MakeButton(pSidebar, "m_pSamplesButton", tr("Samples"), "tree-evergreen", true);
    m_pRecentButton->setChecked(true);
    QVBoxLayout* pTabs = group(20, 10, 20, 10);
    pTabs->addWidget(m_pNewButton);
    pTabs->addWidget(m_pRecentButton);
    pTabs->addWidget(m_pSamplesButton);
    pSideLayout->addWidget(MakeLine(pSidebar));
    m_pLibraryButton = MakeButton(pSidebar, "m_pLibraryButton", tr("Tree library"), "arrow-square-out", false);
    m_pTutorialsButton = MakeButton(pSidebar, "m_pTutorialsButton", tr("Video tutorials"), "arrow-square-out", false);
    m_pDocumentationButton =
        MakeButton(pSidebar, "m_pDocumentationButton", tr("Documentation"), "arrow-square-out", false);
    m_pStartup = new QCheckBox(tr("Show this dialog on startup"), pSidebar);
    m_pStartup->setObjectName(QStringLiteral("m_pStartup"));
    m_pStartup->setChecked(true);
    QVBoxLayout* pLinks = group(20, 10, 20, 20);
    pLinks->addWidget(m_pLibraryButton);
    pLinks->addWidget(m_pTutorialsButton);
    pLinks->addWidget(m_pDocumentationButton);
    pLinks->addStretch(1);
    pLinks->addWidget(m_pStartup);
    pLayout->addWidget(pSidebar);

    auto* pMainView = new QWidget(this);
    pMainView->setObjectName(QStringLiteral("m_pMainView"));
    auto* pMainLayout = new QVBoxLayout(pMainView);
    pMainLayout->setSpacing(10);
    pMainLayout->setContentsMargins(0, 0, 0, 0);
    m_pArborvane = new QLabel(tr("Recently opened files"), pMainView);
    m_pArborvane->setObjectName(QStringLiteral("m_pArborvane"));
    QFont titleFont = m_pArborvane->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    m_pArborvane->setFont(titleFont);
    auto* pTitleRow = new QHBoxLayout;
    pTitleRow->setContentsMargins(20, 20, 20, 0);
    pTitleRow->addWidget(m_pArborvane);
    pTitleRow->addStretch(1);
    pMainLayout->addLayout(pTitleRow);

    m_pStack = new QStackedWidget(pMainView);
    m_pStack->setObjectName(QStringLiteral("m_pStack"));
    auto* pRecentPage = new QWidget(m_pStack);
    pRecentPage->setObjectName(QStringLiteral("RecentPage"));
    auto* pRecentRow = new QHBoxLayout(pRecentPage);
    pRecentRow->setSpacing(5);
    pRecentRow->setContentsMargins(20, 0, 20, 0);
    m_pNewGameFile = new CDescriptionButton(pRecentPage);
    m_pNewGameFile->setObjectName(QStringLiteral("m_pNewGameFile"));
    m_pNewGameFile->setText(tr("New Games file"));
    m_pNewGameFile->setIcon(CSVGIconEngine::Icon(QStringLiteral("game-controller")));
    m_pNewGameFile->SetDescription(tr("Start with a file optimized for games"));
    m_pNewVFXFile = new CDescriptionButton(pRecentPage);
    m_pNewVFXFile->setObjectName(QStringLiteral("m_pNewVFXFile"));
    m_pNewVFXFile->setText(tr("New VFX file"));
    m_pNewVFXFile->setIcon(CSVGIconEngine::Icon(QStringLiteral("film-slate")));
    m_pNewVFXFile->SetDescription(tr("Start with a file optimized for VFX"));
    for (CDescriptionButton* pButton : {m_pNewGameFile, m_pNewVFXFile})
    {
        pButton->setAutoDefault(false);
        pRecentRow->addWidget(pButton);
    }
    m_pStack->addWidget(pRecentPage);
    auto* pTypePage = new QWidget(m_pStack);
    pTypePage->setObjectName(QStringLiteral("TypePage"));
    auto* pTypeLayout = new QVBoxLayout(pTypePage);
    auto* pToggles = new QHBoxLayout;
    pToggles->setSpacing(10);
    pToggles->setContentsMargins(20, 0, 20, 0);
    m_pTypeGames = MakeButton(pTypePage, "m_pTypeGames", tr("Games"), nullptr, true);
    m_pTypeVFX = MakeButton(pTypePage, "m_pTypeVFX", tr("VFX"), nullptr, true);
    m_pTypeLearning = MakeButton(pTypePage, "m_pTypeLearning", tr("Learning"), nullptr, true);
    m_pTypeGames->setChecked(true);
    pToggles->addWidget(m_pTypeGames);
    pToggles->addWidget(m_pTypeVFX);
    pToggles->addWidget(m_pTypeLearning);
    pToggles->addStretch(1);
    pTypeLayout->addLayout(pToggles);
    m_pTypeLabel = new QLabel(pTypePage);
    m_pTypeLabel->setObjectName(QStringLiteral("m_pTypeLabel"));
    m_pTypeLabel->setWordWrap(true);
    m_pTypeLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_pTypeLabel->setContentsMargins(20, 20, 20, 0);
    pTypeLayout->addWidget(m_pTypeLabel, 1);
    m_pStack->addWidget(pTypePage);
    m_pStack->setCurrentIndex(0);
    pMainLayout->addWidget(m_pStack);

    auto* pScroll = new QScrollArea(pMainView);
    pScroll->setObjectName(QStringLiteral("scrollArea"));
    pScroll->setWidgetResizable(true);
    pScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pDirectoryView = new CDirectoryView(pScroll);
    m_pDirectoryView->setObjectName(QStringLiteral("m_pDirectoryView"));
    pScroll->setWidget(m_pDirectoryView);
    pMainLayout->addWidget(pScroll, 1);
    pLayout->addWidget(pMainView, 1);

    setWindowTitle(QString());
    AddCloseButton();
    SetFrameWidth(1);

    // A single click opens: the press selects, the release opens.
    m_pDirectoryView->SetMultiSelect(false);
    m_pDirectoryView->m_bOpenOnDoubleClick = false;

    QSettings settings;
    m_pStartup->setChecked(settings.value(QStringLiteral("ShowNewOnStart"), true).toBool());
    m_pLibraryButton->setEnabled(!settings.value(QLatin1String(StoreUrlKey())).toString().isEmpty());
    m_pTutorialsButton->setEnabled(!settings.value(QLatin1String(TutorialsUrlKey())).toString().isEmpty());

    connect(m_pOpen, &QPushButton::clicked, this, &CLaunchDialog::OpenOther);
    connect(m_pDirectoryView, &CDirectoryView::SetPath, this, &CLaunchDialog::OpenTree);
    for (QPushButton* pButton : {m_pNewButton, m_pRecentButton, m_pSamplesButton, m_pTypeGames, m_pTypeVFX, m_pTypeLearning})
        connect(pButton, &QPushButton::clicked, this, &CLaunchDialog::ChangeTab);
    for (QPushButton* pButton : {m_pLibraryButton, m_pTutorialsButton, m_pDocumentationButton})
        connect(pButton, &QPushButton::clicked, this, &CLaunchDialog::URLButton);
    connect(m_pNewGameFile, &QPushButton::clicked, this, &CLaunchDialog::ForceNewGames);
    connect(m_pNewVFXFile, &QPushButton::clicked, this, &CLaunchDialog::ForceNewVFX);

    ChangeTab();
}

bool CLaunchDialog::ShowOnStartup() const
{
    return m_pStartup->isChecked();
}

// Auto-exclusive buttons cannot be unchecked one by one: checking another does it.
void CLaunchDialog::CheckTab(QPushButton* pTab)
{
    pTab->setChecked(true);
}

void CLaunchDialog::CheckKind(QPushButton* pKind)
{
    pKind->setChecked(true);
}

void CLaunchDialog::OpenNewTab()
{
    CheckTab(m_pNewButton);
    const bool bVFX = QSettings().value(QStringLiteral("NewType")).toString() == QLatin1String("VFX");
    CheckKind(bVFX ? m_pTypeVFX : m_pTypeGames);
    ChangeTab();
}

void CLaunchDialog::OpenSamplesTab()
{
    CheckTab(m_pSamplesButton);
    const bool bVFX = QSettings().value(QStringLiteral("NewType")).toString() == QLatin1String("VFX");
    CheckKind(bVFX ? m_pTypeVFX : m_pTypeGames);
    ChangeTab();
}

void CLaunchDialog::ForceRecent()
{
    CheckTab(m_pRecentButton);
    ChangeTab();
}

void CLaunchDialog::ForceNewGames()
{
    CheckTab(m_pNewButton);
    CheckKind(m_pTypeGames);
    ChangeTab();
}

void CLaunchDialog::ForceNewVFX()
{
    CheckTab(m_pNewButton);
    CheckKind(m_pTypeVFX);
    ChangeTab();
}

void CLaunchDialog::ForceSamplesGames()
{
    CheckTab(m_pSamplesButton);
    CheckKind(m_pTypeGames);
    ChangeTab();
}

void CLaunchDialog::ForceSamplesVFX()
{
    CheckTab(m_pSamplesButton);
    CheckKind(m_pTypeVFX);
    ChangeTab();
}

void CLaunchDialog::ChangeTab()
{
    m_pDirectoryView->SetIconSize(Unscaled(110));
    QString strFolder;
    QStringList astrRecent;
    if (m_pNewButton->isChecked())
    {
        m_pDirectoryView->m_strExclude.clear();
        m_pStack->setCurrentIndex(1);
        if (m_pTypeLearning->isChecked())
            CheckKind(m_pTypeGames);
        m_pTypeLearning->hide();
        m_pArborvane->setText(tr("Create a new tree"));
        const bool bGames = m_pTypeGames->isChecked();
        strFolder = InstalledFolder("/../tree_templates/") + (bGames ? QStringLiteral("Games/") : QStringLiteral("VFX/"));
        m_pTypeLabel->setText(bGames ? tr("Start a new tree using a Games template, which will set up polygon count, "
                                          "lod, and wind effects for use in a real-time environment.")
                                     : tr("Start a new tree using a VFX template, which will set up polygon count, "
                                          "resolution, and wind effects for use in an offline rendering environment."));
        m_pDirectoryView->SetViewMode(CDirectoryView::Thumbnails);
    }
    else if (m_pSamplesButton->isChecked())
    {
        m_pDirectoryView->m_strExclude = QStringLiteral("cluster");
        m_pStack->setCurrentIndex(1);
        m_pTypeLearning->show();
        m_pArborvane->setText(tr("Samples"));
        strFolder = InstalledFolder("/../samples/");
        if (m_pTypeGames->isChecked())
        {
            strFolder += QStringLiteral("Games/");
            m_pTypeLabel->setText(tr("Explore an example Games tree, which has been created for use in a real-time "
                                     "environment."));
        }
        else if (m_pTypeLearning->isChecked())
        {
            strFolder += QStringLiteral("Learning/");
            m_pTypeLabel->setText(tr("Learn a particular technique for creating trees in the Arborvane Rudedov."));
        }
        else
        {
            strFolder += QStringLiteral("VFX/");
            m_pTypeLabel->setText(tr("Explore an example VFX tree, which has been created for use in an offline "
                                     "rendering environment."));
        }
        m_pDirectoryView->SetViewMode(CDirectoryView::Tiles);
        m_pDirectoryView->SetIconSize(Unscaled(80));
    }
    else
    {
        m_pDirectoryView->m_strExclude.clear();
        m_pStack->setCurrentIndex(0);
        m_pArborvane->setText(tr("Recent files"));
        const QStringList astrStored = QSettings().value(QStringLiteral("recentFileList")).toStringList();
        for (const QString& strFile : astrStored)
            if (QFileInfo(strFile).isFile())
                astrRecent.append(strFile);
        if (astrRecent.isEmpty())
            strFolder = InstalledFolder("/../samples/Learning/");
        m_pDirectoryView->SetViewMode(CDirectoryView::Thumbnails);
    }
    if (!astrRecent.isEmpty())
        m_pDirectoryView->SetFileList(astrRecent);
    else
        m_pDirectoryView->SetDirectory(strFolder, QLatin1String(kszModelFilter));
}

void CLaunchDialog::OpenOther()
{
    m_bOpenOther = true;
    m_strChosenPath.clear();
    accept();
}

void CLaunchDialog::OpenTree(const QString& strPath)
{
    // A folder among the items is entered, not opened as a tree.
    if (QFileInfo(strPath).isDir())
    {
        m_pDirectoryView->SetDirectory(strPath, QLatin1String(kszModelFilter));
        return;
    }
    if (m_pNewButton->isChecked() || m_pSamplesButton->isChecked())
    {
        QSettings settings;
        if (m_pTypeGames->isChecked())
            settings.setValue(QStringLiteral("NewType"), QStringLiteral("Games"));
        else if (m_pTypeVFX->isChecked())
            settings.setValue(QStringLiteral("NewType"), QStringLiteral("VFX"));
    }
    m_bChosenTemplate = m_pNewButton->isChecked();
    m_strChosenPath = strPath;
    m_bOpenOther = false;
    accept();
}

void CLaunchDialog::URLButton()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr)
        return;
    QObject* pSender = sender();
    if (pSender == m_pLibraryButton || pSender == m_pTutorialsButton)
    {
        const char* pszKey = pSender == m_pLibraryButton ? StoreUrlKey() : TutorialsUrlKey();
        const QString strUrl = QSettings().value(QLatin1String(pszKey)).toString();
        if (!strUrl.isEmpty())
            pApp->OpenUrl(strUrl);
    }
    else if (pSender == m_pDocumentationButton)
        pApp->ShowHelpPage(QString());
}
