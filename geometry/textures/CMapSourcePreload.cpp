#include "geometry/textures/CMapSourcePreload.h"

#include "assets/CAssets.h"
#include "framework/ImageFileLoading.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>

namespace
{
// Enough readers for a small tree's maps; more would take cores from its conversion.
constexpr std::size_t c_uMaxReaders = 4;
constexpr std::uint64_t c_uSmallMapPixels = std::uint64_t(1024) * 1024;

// The pixels of a small map file; 0 for any other file.
std::uint64_t SmallMapFilePixels(const std::string& strPath)
{
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    if (!ReadPngDeclaredSize(strPath, nWidth, nHeight))
        return 0;
    const std::uint64_t uPixels = std::uint64_t(nWidth) * nHeight;
    return uPixels <= c_uSmallMapPixels ? uPixels : 0;
}
} // namespace

CMapSourcePreload::~CMapSourcePreload()
{
    {
        // Files not yet begun are left unread.
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (SFile& file : m_aFiles)
            if (file.m_eState == EState::Waiting)
                file.m_eState = EState::Taken;
    }
    for (std::thread& reader : m_aReaders)
        reader.join();
    for (SFile& file : m_aFiles)
        if (file.m_pBitmap != nullptr)
            FreeImage_Unload(file.m_pBitmap);
}

bool CMapSourcePreload::IsSmallMapFile(const std::string& strPath)
{
    return SmallMapFilePixels(strPath) > 0;
}

void CMapSourcePreload::Plan(const CAssets& assets)
{
    std::vector<const CAssets::SMaterial*> apMaterials;
    for (const CAssets::SMaterial& material : assets.GetMaterials())
        apMaterials.push_back(&material);
    apMaterials.push_back(&assets.GetDefaultMaterial());
    std::vector<std::string> astrPaths;
    for (const CAssets::SMaterial* pMaterial : apMaterials)
    {
        if (pMaterial->IsGroup)
            continue;
        for (int nSlot = 0; nSlot < CAssets::c_nTextureSlots; ++nSlot)
        {
            const CAssets::STextureSlot& slot = pMaterial->Maps[nSlot];
            // The subsurface slots are written only with an amount.
            if (!slot.TexEnabled || slot.TexFilename.empty() || slot.Generate->Type != 0
                || ((nSlot == 6 || nSlot == 7) && pMaterial->Maps[7].ColorX < 0.00001f))
                continue;
            if (std::find(astrPaths.begin(), astrPaths.end(), slot.TexFilename) == astrPaths.end())
                astrPaths.push_back(slot.TexFilename);
        }
    }
    for (const std::string& strPath : astrPaths)
    {
        if (const std::uint64_t uFilePixels = SmallMapFilePixels(strPath); uFilePixels > 0)
        {
            m_aPlanned.push_back({strPath});
            m_uPlannedPixels += uFilePixels;
        }
    }
    m_bPlanned = true;
}

bool CMapSourcePreload::Start(const CAssets& assets, std::uint64_t uMaxPixels)
{
    if (IsStarted())
        return false;
    // A start refused for its bound leaves the headers read for the next one.
    if (!m_bPlanned)
        Plan(assets);
    if (m_aPlanned.empty() || m_uPlannedPixels > uMaxPixels)
        return false;
    m_aFiles = std::move(m_aPlanned);
    const std::size_t uReaders = std::min(m_aFiles.size(), c_uMaxReaders);
    try
    {
        for (std::size_t i = 0; i < uReaders; ++i)
            m_aReaders.emplace_back([this] { ReadFiles(); });
    }
    catch (const std::system_error&)
    {
        // Fewer readers: what they leave waiting the maps read themselves.
    }
    return true;
}

void CMapSourcePreload::ReadFiles()
{
    for (;;)
    {
        SFile* pFile = nullptr;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            for (SFile& file : m_aFiles)
            {
                if (file.m_eState == EState::Waiting)
                {
                    file.m_eState = EState::Reading;
                    pFile = &file;
                    break;
                }
            }
        }
        if (pFile == nullptr)
            return;
        // Kept at 24 bits, as the direct way to a map's file bytes takes it; Take widens it otherwise.
        bool bTransparent = false;
        FIBITMAP* pBitmap = LoadImageBitmap(pFile->m_strPath, &bTransparent, true);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            pFile->m_pBitmap = pBitmap;
            pFile->m_bTransparent = bTransparent;
            pFile->m_eState = EState::Read;
        }
        m_read.notify_all();
    }
}

FIBITMAP* CMapSourcePreload::Take(const std::string& strPath, bool* pbTransparent, bool bKeepOpaqueRgb)
{
    FIBITMAP* pBitmap = nullptr;
    bool bTransparent = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto it = std::find_if(m_aFiles.begin(), m_aFiles.end(),
                                     [&](const SFile& file) { return file.m_strPath == strPath; });
        if (it == m_aFiles.end())
            return nullptr;
        SFile& file = *it;
        // Without a reader nothing would begin it: the caller reads it itself.
        if (file.m_eState == EState::Waiting && m_aReaders.empty())
            file.m_eState = EState::Taken;
        m_read.wait(lock, [&] { return file.m_eState == EState::Read || file.m_eState == EState::Taken; });
        if (file.m_eState != EState::Read)
            return nullptr;
        file.m_eState = EState::Taken;
        pBitmap = std::exchange(file.m_pBitmap, nullptr);
        bTransparent = file.m_bTransparent;
    }
    if (pBitmap == nullptr)
        return nullptr;
    if (pbTransparent != nullptr)
        *pbTransparent = bTransparent;
    // As LoadImageBitmap widens every bitmap it does not keep.
    if (!bKeepOpaqueRgb && FreeImage_GetImageType(pBitmap) == FIT_BITMAP && FreeImage_GetBPP(pBitmap) != 32)
    {
        FIBITMAP* pConverted = FreeImage_ConvertTo32Bits(pBitmap);
        FreeImage_Unload(pBitmap);
        pBitmap = pConverted;
    }
    return pBitmap;
}
