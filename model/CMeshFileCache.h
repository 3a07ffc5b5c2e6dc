#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

struct SMeshInfo;

// Mesh files of the installed data that nodes fall back to, read once per model and path: thousands
// of nodes of a parallel compute may ask for the same one. A file that cannot be read is remembered
// as null.
class CMeshFileCache
{
public:
    using FRead = std::function<std::unique_ptr<SMeshInfo>(const QString&)>;

    CMeshFileCache();
    ~CMeshFileCache();
    CMeshFileCache(const CMeshFileCache&) = delete;
    CMeshFileCache& operator=(const CMeshFileCache&) = delete;

    // The mesh of the path, read by read the first time it is asked for.
    const SMeshInfo* Find(const QString& strPath, const FRead& read);

private:
    std::mutex m_lock;
    std::map<QString, std::unique_ptr<SMeshInfo>> m_mapMeshes;
};
