/*
 * Manages the view's threads, items and thumbnail cache. SetDirectory starts a scan whose
 * FilesReady signal leads to DataReady; SetFileList hands its list to the scanner and calls
 * DataReady directly. DataReady builds the items, then a short timer runs RecomputeTimer, which
 * filters and lays them out; a new icon size or search enters at that timer. The shown list holds
 * pointers into the item vector, so both are emptied together, while the cache outlives a
 * re-listing and saves loading pictures again.
 */
#include "gui/library/CDirectoryView.h"

#include "assets/library/CDriveScanner.h"
#include "assets/library/CIconLoader.h"
#include "framework/ZelDataFolders.h"
#include "framework/ZelSysApp.h"
#include "render/COffscreenGLContext.h"

#include <QFileInfo>
#include <QOpenGLFramebufferObject>
#include <QTextOption>
#include <QTimer>

#include <FreeImage.h>

namespace
{

// What the thumbnails and tiles show of a file: its name without extension, "_" as blanks.
QString ReadableName(const QString& strPath)
{
    // Only the last extension goes: "Big_Oak.v2.png" reads "Big Oak.v2".
    return QFileInfo(strPath).completeBaseName().replace(QLatin1Char('_'), QLatin1Char(' ')).trimmed();
}

std::unique_ptr<QTextLayout> MakeLayout(const QString& strText, Qt::Alignment eAlignment)
{
    auto pLayout = std::make_unique<QTextLayout>(strText);
    QTextOption option(eAlignment);
    // Names without blanks can be wider than a cell; this mode breaks inside a word when no word
    // boundary fits.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    pLayout->setTextOption(option);
    return pLayout;
}

} // namespace

CDirectoryView::CDirectoryView(QWidget* pParent)
    : QWidget(pParent), m_pIconLoader(new CIconLoader), m_pScanner(new CDriveScanner)
{
    const QString strFolder = ZelFindDataFolder(QStringLiteral("app_data")) + QStringLiteral("/FileDialog/");
    const std::pair<int, const char*> aIcons[] = {{SDirectoryItem::Folder, "folder.png"},
                                                  {SDirectoryItem::OtherFile, "file.png"},
                                                  {SDirectoryItem::ModelDocument, "tree_file.png"},
                                                  {SDirectoryItem::Image, "image_file.png"},
                                                  {SDirectoryItem::Mesh, "mesh_file.png"}};
    for (const auto& [nType, szName] : aIcons)
        m_aTypeIcons[size_t(nType)] = QImage(strFolder + QString::fromLatin1(szName));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_pIconLoader, SIGNAL(IconLoaded()), this, SLOT(IconLoaded()));
    connect(m_pScanner, SIGNAL(FilesReady()), this, SLOT(DataReady()));
}

CDirectoryView::~CDirectoryView()
{
    ClearItems(true);
    // Both threads wind down together.
    m_pScanner->RequestStop();
    m_pIconLoader->RequestStop();
    m_pScanner->StopAndWait();
    m_pIconLoader->StopAndWait();
    delete m_pScanner;
    delete m_pIconLoader;
    // An OpenGL framebuffer can be released only while a context that owns it is current.
    if (m_pThumbnailTarget != nullptr && COffscreenGLContext::Get().MakeCurrent())
        delete m_pThumbnailTarget;
}

void CDirectoryView::SetDirectory(const QString& strPath, const QString& strFileFilter)
{
    // The folder listed again (its contents changed on disk) keeps what the user had chosen in it.
    m_astrKeptSelection = strPath == m_strDirectory ? GetSelectedFiles() : QStringList();
    // Has to follow the reading of the selection, which walks the shown items emptied here. The
    // folder comparison likewise needs the old m_strDirectory, replaced just below.
    ClearItems(false);
    m_strDirectory = strPath;
    const bool bRecursive = m_nViewMode == Thumbnails || m_nViewMode == Tiles;
    m_pScanner->StartScan(strPath, strFileFilter, m_strExclude, bRecursive, m_nSortOrder);
}

void CDirectoryView::SetFileList(const QStringList& astrFiles)
{
    // DataReady selects whatever is in this list, so choices kept from an earlier folder must not
    // reach the new files.
    m_astrKeptSelection.clear();
    ClearItems(false);
    m_pScanner->ReplaceFiles(astrFiles);
    DataReady();
}

void CDirectoryView::SetIconSize(int nPixels)
{
    m_nIconSize = nPixels;
    StartRecomputeTimer();
}

void CDirectoryView::SetSearch(const SSearchOptions& search)
{
    m_search = search;
    StartRecomputeTimer();
}

QStringList CDirectoryView::GetSelectedFiles() const
{
    QStringList astrFiles;
    for (const SDirectoryItem* pItem : m_vecShown)
    {
        if (pItem->m_bSelected)
            astrFiles.append(pItem->m_strPath);
    }
    return astrFiles;
}

std::vector<const SDirectoryItem*> CDirectoryView::GetShownItems() const
{
    return std::vector<const SDirectoryItem*>(m_vecShown.begin(), m_vecShown.end());
}

// Items borrow their bitmap pointers from the cache, which is the owner here. They are therefore
// dropped before the bitmaps are unloaded, and the map is cleared last so that no entry keeps a
// freed pointer.
void CDirectoryView::ClearItems(bool bFreeThumbnails)
{
    m_vecShown.clear();
    m_vecItems.clear();
    if (!bFreeThumbnails)
        return;
    for (auto& [strPath, thumbnail] : m_mapThumbnails)
        FreeImage_Unload(thumbnail.m_pBitmap);
    m_mapThumbnails.clear();
}

void CDirectoryView::DataReady()
{
    const QStringList astrFiles = m_pScanner->GetFiles();
    // From here until the timer fires the shown list is empty, so GetSelectedFiles returns nothing
    // in between.
    ClearItems(false);
    m_vecItems.reserve(size_t(astrFiles.size()));
    const bool bReadable = m_nViewMode == Thumbnails || m_nViewMode == Tiles;
    for (const QString& strEntry : astrFiles)
    {
        const QFileInfo info(strEntry);
        SDirectoryItem item;
        item.m_strPath = info.absoluteFilePath();
        QString strName = bReadable ? ReadableName(item.m_strPath) : info.fileName();
        // A name such as ".png" or "___" leaves no readable text; the entry as listed stands in
        // for it.
        if (strName.isEmpty())
            strName = strEntry;
        item.m_pNameLayout = MakeLayout(strName, m_nViewMode == Tiles ? Qt::AlignLeft : Qt::AlignCenter);
        item.m_eType = SDirectoryItem::TypeOfPath(item.m_strPath, info.isDir());
        item.m_bSelected = m_astrKeptSelection.contains(item.m_strPath);
        // Once set, the flag stays set through the remaining items; RecomputeTimer reports it and
        // resets it.
        m_bSelectionRestored = m_bSelectionRestored || item.m_bSelected;
        const auto found = m_mapThumbnails.find(item.m_strPath);
        if (found != m_mapThumbnails.end())
        {
            item.m_pThumbnail = found->second.m_pBitmap;
            item.m_mapTreeInfo = found->second.m_mapTreeInfo;
            // Replaces the type found from the path, since a cached picture is shown instead of
            // the type's icon and need not be requested again.
            item.m_eType = SDirectoryItem::ThumbnailPresent;
            item.m_bNeedsThumbnail = false;
            if (m_nViewMode == Tiles)
                item.m_pDescriptionLayout = MakeDescriptionLayout(item.m_mapTreeInfo);
        }
        m_vecItems.push_back(std::move(item));
    }
    StartRecomputeTimer();
}

std::unique_ptr<QTextLayout> CDirectoryView::MakeDescriptionLayout(const std::map<std::string, std::string>& mapTreeInfo)
{
    // Without a description the result is an empty layout, not a null one.
    const auto found = mapTreeInfo.find("Description");
    return MakeLayout(found != mapTreeInfo.end() ? QString::fromStdString(found->second) : QString(), Qt::AlignLeft);
}

QString CDirectoryView::FormatFileSize(float fBytes)
{
    static const char* const s_aszUnits[] = {"B", "kB", "MB", "GB"};
    int nUnit = 0;
    // 1536 becomes "1.5kB". The unit test stops at GB, so five times 1024 GB reads "5120.0GB".
    while (fBytes > 1024.0f && nUnit < 3)
    {
        fBytes /= 1024.0f;
        ++nUnit;
    }
    return QString::number(fBytes, 'f', 1) + QLatin1String(s_aszUnits[nUnit]);
}

void CDirectoryView::StartRecomputeTimer()
{
    // Returns at once; calls in quick succession each queue their own recompute. Tying the shot to
    // this view cancels it if the view is destroyed first.
    QTimer::singleShot(10, this, &CDirectoryView::RecomputeTimer);
}

float CDirectoryView::DevicePixelRatio(bool bApply)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->GetDevicePixelRatio(bApply) : 1.0f;
}
