#pragma once

#include "gui/library/SDirectoryItem.h"
#include "gui/library/SSearchOptions.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <map>
#include <string>
#include <vector>

class CDriveScanner;
class CIconLoader;
class QOpenGLFramebufferObject;
struct FIBITMAP;
struct SIconRecord;

// The model library's thumbnail view: the contents of a folder (or a given list of files) as a grid
// of thumbnails, as tiles with descriptions or as a details list, searched by file name and tree
// information. A scanner thread lists the folder and a loader thread reads the pictures of what is
// on screen; the view only lays out, paints and reports what the user opens through SetPath. Its
// owner puts it in a scroll area: the view sets only its minimum height.
class CDirectoryView : public QWidget
{
    Q_OBJECT

public:
    enum EViewMode
    {
        Thumbnails = 0,
        Icons = 1,
        Details = 2,
        Tiles = 3
    };

    explicit CDirectoryView(QWidget* pParent = nullptr);
    // Stops both threads and waits for them.
    ~CDirectoryView() override;

    // Lists the folder with a file-dialog filter; view mode, sort order and exclusion text take
    // effect here.
    void SetDirectory(const QString& strPath, const QString& strFileFilter);
    // Shows exactly these files, in this order, without scanning.
    void SetFileList(const QStringList& astrFiles);
    void SetViewMode(int nMode) { m_nViewMode = nMode; }
    void SetSortOrder(int nOrder) { m_nSortOrder = nOrder; }
    void SetMultiSelect(bool bMultiSelect) { m_bMultiSelect = bMultiSelect; }
    void SetIconSize(int nPixels);
    void SetSearch(const SSearchOptions& search);
    // The selected items that the search shows, in shown order.
    QStringList GetSelectedFiles() const;
    // With true, the thumbnail cache goes too.
    void ClearItems(bool bFreeThumbnails);

    const QString& GetDirectory() const { return m_strDirectory; }
    int GetRows() const { return m_nRows; }
    // Shown items, in order, with their laid-out rectangles.
    std::vector<const SDirectoryItem*> GetShownItems() const;

    // "1024.0B", "1.0kB", ...: divided by 1024 while above 1024, up to GB.
    static QString FormatFileSize(float fBytes);

    // True: a double click opens. False: a click on a selected item opens and double clicks do
    // nothing.
    bool m_bOpenOnDoubleClick = true;
    // Files whose path contains it (any case) are not listed.
    QString m_strExclude;

signals:
    void SetPath(const QString& strPath);
    void SelectionChanged();

public slots:
    void IconLoaded();
    void DataReady();
    void RecomputeTimer();

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;

private:
    struct SThumbnail
    {
        FIBITMAP* m_pBitmap = nullptr;
        std::map<std::string, std::string> m_mapTreeInfo;
    };

    void StartRecomputeTimer();
    void Search();
    void Layout();
    // Queues the selected item and then the items in the exposed rectangle with the loader.
    void RequestThumbnails(const QRect& exposed);
    void ScaleThumbnails(const QRect& exposed);
    // Draws the mesh of the record into a 512-pixel picture, top row first; frees the mesh.
    FIBITMAP* RenderMeshPreview(SIconRecord& record);
    // The description text of an item's tree information, laid out as the tiles show it.
    static std::unique_ptr<QTextLayout> MakeDescriptionLayout(const std::map<std::string, std::string>& mapTreeInfo);
    QString ToolTipOf(const SDirectoryItem& item) const;
    void PressAt(const QPoint& position, bool bControl);
    static float DevicePixelRatio(bool bApply);

    std::vector<SDirectoryItem> m_vecItems;
    std::vector<SDirectoryItem*> m_vecShown;
    int m_nViewMode = Icons;
    int m_nSortOrder = 1;
    QString m_strDirectory;
    int m_nIconSize = 32;
    int m_nSizeWidth = 0;
    int m_nDateWidth = 0;
    int m_nNameWidth = 0;
    int m_nRows = 0;
    bool m_bMultiSelect = false;
    // Chosen files kept through a re-listing of the same folder, and whether the dialog must hear of them.
    QStringList m_astrKeptSelection;
    bool m_bSelectionRestored = false;
    // With single-click opening, a double click's last release opens nothing again.
    bool m_bEndingDoubleClick = false;
    SSearchOptions m_search;
    std::map<QString, SThumbnail> m_mapThumbnails;
    CIconLoader* m_pIconLoader = nullptr;
    QOpenGLFramebufferObject* m_pThumbnailTarget = nullptr;
    CDriveScanner* m_pScanner = nullptr;
    // Indexed by item type 0 to 3 and 5; 4 shows the thumbnail.
    std::array<QImage, 6> m_aTypeIcons;
    std::array<QImage, 6> m_aScaledTypeIcons;
};
