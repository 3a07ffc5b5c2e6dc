#pragma once

#include "assets/CAssets.h"

#include <QString>

#include <map>
#include <string>

struct FIBITMAP;

// One thumbnail request of the library view and, once loaded, its answer. Copies share the two
// pointers: ownership moves with the record from the loader to the view, which frees the mesh after
// drawing it and keeps or releases the image (FreeImage_Unload). At most one of them is set.
struct SIconRecord
{
    // The only member a request sets.
    QString m_strPath;
    // The tree information of a model document (UTF-8 key to value); empty for other files.
    std::map<std::string, std::string> m_mapTreeInfo;
    // 32 bits per pixel, 512 pixels on the longer side, first scan line the top row.
    FIBITMAP* m_pImage = nullptr;
    // A mesh file as read, for the view to draw into a picture.
    CAssets::SMeshLod* m_pMesh = nullptr;

    // Frees the image and the mesh and clears both pointers.
    void Release();
};
