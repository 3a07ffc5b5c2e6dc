#pragma once

#include <string>

// One texture file an export wrote, as the export summary lists it.
struct STextureExportRecord
{
    int m_nMaterialId = 0;
    // The path written, after any extension change.
    std::string m_strFile;
    // The image library's format name with " (Grayscale)", " (RGBA)" or " (RGB)"; "DDS (DXT1)" or "DDS (DXT5)".
    std::string m_strFormat;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
