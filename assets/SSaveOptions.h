#pragma once

#include <QString>

#include <cstdint>

// Options of one save: the document fills them, the asset library's writer reads them, and they are reset after
// every save. Field order is that of the stored record.
struct SSaveOptions
{
    bool m_bWriteTextureFormat = false;   // write the texture-save-format block
    bool m_bCopyAssets = false;           // package save: referenced files are copied beside the target
    bool m_bEngineExport = false;         // written for the engine file: every mesh embedded, every image copied
    bool m_bKeepBakedFiles = false;       // files under "Baked/" are referenced, not copied
    bool m_bUseAssetsFolder = true;       // copies of files outside the target folder go into "Assets/"
    QString m_strTargetFolder;            // folder the copies are made relative to
    int32_t m_bResizeTextures = 0;        // a 32-bit field in the record; non-zero scales copied images down
    int32_t m_nMaxTextureSize = 1024;     // longest side of scaled copies
    bool m_bConvertTextures = false;      // copied images are saved in m_strTextureFormat
    QString m_strTextureFormat = QStringLiteral("PNG");

    void Reset() { *this = SSaveOptions(); }
};

// The asset library's name for the same record.
using SAssetSaveOptions = SSaveOptions;
