/*
 * Shares OpenGL textures between handles through a map from path to record, with a reference count
 * in each entry. Load copies an existing entry into the handle or uploads the file and adds one.
 * Release and the destructor lower the count without deleting anything; PurgeCache does the
 * deleting, and no other method here calls it. A handle's record is a copy, so the count to go by
 * is the one in the map.
 */
#include "framework/ZelTexture.h"

#include <GL/glew.h>

#include "framework/DDSTexture.h"
#include "framework/ZelImage.h"
#include "framework/ZelStringUtils.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTextureDef.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{

struct STextureCache
{
    std::map<std::string, ZelTextureDef> m_entries; // byte-wise, case-sensitive keys
    std::vector<uint32_t> m_aPendingDeletion;
    // Set when a count or a keep-alive value has changed, so that a purge walks the map only when
    // something may have become free.
    bool m_bPurgePending = false;
};

STextureCache& Cache()
{
    // Never destroyed: handles in static objects release their names after every other static is
    // gone, and no OpenGL context exists by then to delete anything anyway.
    static STextureCache* s_pCache = new STextureCache;
    return *s_pCache;
}

bool IsDDSExtension(const std::string& strPath)
{
    const std::string strExtension = GetFileExtension(strPath, '.');
    if (strExtension.size() != 3)
        return false;
    const char* pDDS = "dds";
    for (size_t i = 0; i < 3; ++i)
    {
        // Lowers ASCII letters by hand, so the locale plays no part and "DDS" and "Dds" both
        // match.
        const char ch = strExtension[i];
        if ((ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch) != pDDS[i])
            return false;
    }
    return true;
}

} // namespace

ZelTexture::ZelTexture()
    : m_pDef(std::make_unique<ZelTextureDef>())
{
}

ZelTexture::~ZelTexture()
{
    // Touches no OpenGL function, so a handle may be destroyed without a context.
    ReleaseId(m_pDef->m_nName);
}

bool ZelTexture::CanUseOpenGL()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // The driver answers only while a context is current, whoever made it.
    return pApp != nullptr && pApp->IsOpenGLAllowed() && glGetString(GL_VERSION) != nullptr;
}

bool ZelTexture::Load(const std::string& strPath, bool bWarn)
{
    // Loading the same path again may bring its count to 0 here, but the entry stays in the map
    // until a purge, so the lookup below finds it and counts it up again without a new upload.
    ReleaseId(m_pDef->m_nName);
    *m_pDef = ZelTextureDef();
    if (strPath.empty())
        return false;

    STextureCache& cache = Cache();
    // Looked up before the context check, so a cached texture can be shared even while no context
    // is current.
    const auto it = cache.m_entries.find(strPath);
    if (it != cache.m_entries.end())
    {
        ++it->second.m_nReferences;
        *m_pDef = it->second;
        return m_pDef->m_nName != 0;
    }

    // Nothing can be uploaded without a context; that is no failure of the file.
    if (!CanUseOpenGL())
        return false;

    ZelTextureDef record;
    if (IsDDSExtension(strPath))
    {
        int nWidth = 0;
        int nHeight = 0;
        record.m_nName = LoadDDSTexture(strPath, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, nWidth, nHeight, true);
        if (record.m_nName != 0)
        {
            record.m_nWidth = uint16_t(nWidth);
            record.m_nHeight = uint16_t(nHeight);
            record.m_nFlags |= ZelTextureDef::kHasAlpha | ZelTextureDef::kFromDDS;
        }
    }
    // A DDS file that gave no name is also tried as an ordinary image.
    if (record.m_nName == 0)
    {
        ZelImage image;
        if (image.Load(strPath))
            UploadTextureWithMipmaps(record, image);
    }

    if (record.m_nName != 0)
    {
        // Each new upload ages the other entries by one step. Flags 0xA3 become 0xA2: the count in
        // the low five bits drops from 3 to 2 and the upper bits stay. An unreferenced entry at 3
        // can be purged after three further uploads.
        for (auto& entry : cache.m_entries)
        {
            ZelTextureDef& other = entry.second;
            const uint8_t nKeepAlive = other.m_nFlags & ZelTextureDef::kKeepAliveMask;
            if (nKeepAlive != 0)
                other.m_nFlags = uint8_t((other.m_nFlags & ~ZelTextureDef::kKeepAliveMask) | (nKeepAlive - 1));
        }
        record.m_nReferences = 1;
        record.m_nFlags &= uint8_t(~ZelTextureDef::kKeepAliveMask);
        cache.m_entries[strPath] = record;
        cache.m_bPurgePending = true;
        *m_pDef = record;
    }
    else if (bWarn)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning> Texture [%s] failed to load\n", strPath.c_str());
    }
    return m_pDef->m_nName != 0;
}

bool ZelTexture::Bind()
{
    if (CanUseOpenGL())
        glBindTexture((m_pDef->m_nFlags & ZelTextureDef::kCubeMap) != 0 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D,
                      m_pDef->m_nName);
    // Tells whether the handle has a texture, not whether it was bound: without a context nothing
    // is bound and the answer can still be true.
    return m_pDef->m_nName != 0;
}

bool ZelTexture::IsLoaded() const
{
    return m_pDef->m_nName != 0;
}

uint16_t ZelTexture::GetWidth() const
{
    return m_pDef->m_nWidth;
}

void ZelTexture::Release()
{
    ReleaseId(m_pDef->m_nName);
    *m_pDef = ZelTextureDef();
}

int ZelTexture::ReleaseId(uint32_t nName)
{
    if (nName == 0)
        return 0;
    STextureCache& cache = Cache();
    // The map is keyed by path, so finding a name means walking all entries until it turns up.
    for (auto& entry : cache.m_entries)
    {
        ZelTextureDef& record = entry.second;
        if (record.m_nName != nName)
            continue;
        if (record.m_nReferences > 0)
            --record.m_nReferences;
        cache.m_bPurgePending = true;
        return record.m_nReferences;
    }
    // A name is listed once, however often it is released before the purge.
    if (std::find(cache.m_aPendingDeletion.begin(), cache.m_aPendingDeletion.end(), nName) ==
        cache.m_aPendingDeletion.end())
        cache.m_aPendingDeletion.push_back(nName);
    return 0;
}

void ZelTexture::PurgeCache(bool bForce)
{
    // The names belong to a context; without one they stay listed for a later purge.
    if (!CanUseOpenGL())
        return;
    STextureCache& cache = Cache();
    if (cache.m_bPurgePending || bForce)
    {
        for (auto it = cache.m_entries.begin(); it != cache.m_entries.end();)
        {
            const ZelTextureDef& record = it->second;
            // With bForce an entry goes even while handles hold it, and those handles keep a name
            // that is no longer a texture.
            if (bForce || (record.m_nReferences == 0 && (record.m_nFlags & ZelTextureDef::kKeepAliveMask) == 0))
            {
                const GLuint nName = record.m_nName;
                glDeleteTextures(1, &nName);
                it = cache.m_entries.erase(it);
            }
            else
            {
                ++it;
            }
        }
        cache.m_bPurgePending = false;
    }
    // Done on every purge that has a context, since ReleaseId lists these names without setting
    // the pending flag.
    for (uint32_t nName : cache.m_aPendingDeletion)
    {
        const GLuint nGLName = nName;
        glDeleteTextures(1, &nGLName);
    }
    cache.m_aPendingDeletion.clear();
}
