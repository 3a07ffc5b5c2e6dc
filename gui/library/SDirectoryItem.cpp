/*
 * Carries library entries through moves, frees their bitmaps and sorts paths into entry types by
 * suffix. Construction by move runs through the assignment, so the handover of ownership is
 * written once. The assignment and the destructor both free the scaled bitmap through
 * ReleaseScaledThumbnail.
 */
#include "gui/library/SDirectoryItem.h"

#include <QFileInfo>

#include <FreeImage.h>

#include <utility>

SDirectoryItem::SDirectoryItem(SDirectoryItem&& other) noexcept
{
    *this = std::move(other);
}

SDirectoryItem& SDirectoryItem::operator=(SDirectoryItem&& other) noexcept
{
    if (this == &other)
        return *this;
    ReleaseScaledThumbnail();
    m_strPath = std::move(other.m_strPath);
    m_eType = other.m_eType;
    m_pThumbnail = other.m_pThumbnail;
    // The source is left with null; otherwise both destructors would unload the same bitmap.
    m_pScaledThumbnail = std::exchange(other.m_pScaledThumbnail, nullptr);
    m_rect = other.m_rect;
    m_bNeedsThumbnail = other.m_bNeedsThumbnail;
    m_pNameLayout = std::move(other.m_pNameLayout);
    m_pDescriptionLayout = std::move(other.m_pDescriptionLayout);
    m_bSelected = other.m_bSelected;
    m_mapTreeInfo = std::move(other.m_mapTreeInfo);
    return *this;
}

SDirectoryItem::~SDirectoryItem()
{
    ReleaseScaledThumbnail();
}

void SDirectoryItem::ReleaseScaledThumbnail()
{
    if (m_pScaledThumbnail != nullptr)
        FreeImage_Unload(m_pScaledThumbnail);
    m_pScaledThumbnail = nullptr;
}

int SDirectoryItem::TypeOfPath(const QString& strPath, bool bFolder)
{
    if (bFolder)
        return Folder;
    // The last suffix alone counts, in lower case: "Oak.v2.PNG" gives "png" and so Image.
    const QString strSuffix = QFileInfo(strPath).suffix().toLower();
    static const QStringList s_astrModels = {"avp", "avl"};
    static const QStringList s_astrImages = {"tga", "png", "tif", "tiff", "bmp", "jpg",
                                             "jpeg", "gif", "dds", "exr", "hdr"};
    static const QStringList s_astrMeshes = {"avm", "obj", "fbx", "xml"};
    if (s_astrModels.contains(strSuffix))
        return ModelDocument;
    if (s_astrImages.contains(strSuffix))
        return Image;
    if (s_astrMeshes.contains(strSuffix))
        return Mesh;
    return OtherFile;
}
