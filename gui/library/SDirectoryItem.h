#pragma once

#include <QRect>
#include <QString>
#include <QTextLayout>

#include <map>
#include <memory>
#include <string>

struct FIBITMAP;

// One entry of the library view: a file or folder with its laid-out texts and, once loaded, its
// thumbnail and tree information. The item owns its layouts and its scaled thumbnail; the full
// thumbnail belongs to the view's cache.
struct SDirectoryItem
{
    enum EType
    {
        OtherFile = 0,
        ModelDocument = 1,
        Image = 2,
        Mesh = 3,
        ThumbnailPresent = 4,
        Folder = 5
    };

    SDirectoryItem() = default;
    SDirectoryItem(SDirectoryItem&& other) noexcept;
    SDirectoryItem& operator=(SDirectoryItem&& other) noexcept;
    SDirectoryItem(const SDirectoryItem&) = delete;
    SDirectoryItem& operator=(const SDirectoryItem&) = delete;
    ~SDirectoryItem();

    // Frees the scaled thumbnail, so that the next paint scales it again.
    void ReleaseScaledThumbnail();
    // The type of a path by its suffix; folders are folders whatever their name.
    static int TypeOfPath(const QString& strPath, bool bFolder);

    QString m_strPath;
    int m_eType = OtherFile;
    FIBITMAP* m_pThumbnail = nullptr;
    FIBITMAP* m_pScaledThumbnail = nullptr;
    QRect m_rect;
    bool m_bNeedsThumbnail = true;
    std::unique_ptr<QTextLayout> m_pNameLayout;
    std::unique_ptr<QTextLayout> m_pDescriptionLayout;
    bool m_bSelected = false;
    std::map<std::string, std::string> m_mapTreeInfo;
};
