/*
 * Looks meshes up by path under one lock, held during the read as well, so parallel callers wait
 * instead of reading twice.
 */
#include "model/CMeshFileCache.h"

#include "assets/CAssets.h"

CMeshFileCache::CMeshFileCache() = default;

CMeshFileCache::~CMeshFileCache() = default;

const SMeshInfo* CMeshFileCache::Find(const QString& strPath, const FRead& read)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_mapMeshes.find(strPath);
    if (it == m_mapMeshes.end())
        it = m_mapMeshes.emplace(strPath, read ? read(strPath) : nullptr).first;
    return it->second.get();
}
