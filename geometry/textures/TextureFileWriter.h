#pragma once

#include <string>

struct FIBITMAP;
struct STextureExportRecord;

// Texture usage handed to the writers: how mip levels are reduced.
enum ETextureUsage
{
    TextureUsagePlain = 0,
    TextureUsageAlphaIsOpacity = 1,
    TextureUsageRgbIsNormal = 2,
};

// Saves a bitmap in the format its path names; DDS is written as DXT1 or DXT5 with a full mip chain.
// A ".gnf" path is written as ".dds" for the external converter. The record is filled only when the
// file was written; a failure is reported. The bitmap is never changed.
bool WriteTextureFile(FIBITMAP* pBitmap, const std::string& strPath, int nUsage, STextureExportRecord& record);

// DXT5 for a 32-bit bitmap, DXT1 otherwise; works on its own copy of the pixels.
bool WriteDdsFile(FIBITMAP* pBitmap, const std::string& strPath, int nUsage, STextureExportRecord& record);

// The one-line settings file beside 32-bit TIFF textures whose alpha is opacity.
inline constexpr const char* c_pTextureExportSettingsText =
    "/autooptimizefile=0 /M=40,50,55,65,75,80 /mc=1 /mipgenblur=0.330000 /mipgeneval=sum "
    "/mipgentype=kaiser-sinc /preset=AlbedoWithGenericAlpha /reduce=1";
