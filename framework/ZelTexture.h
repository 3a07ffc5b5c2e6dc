#pragma once

#include <cstdint>
#include <memory>
#include <string>

class ZelTextureDef;

// A handle to an OpenGL texture loaded from a file. Every handle goes through one process-wide
// cache keyed by the path, so a texture used by many objects is uploaded once. The cache has no
// lock: handles are loaded, bound and released only on the thread that owns the OpenGL context.
class ZelTexture
{
public:
    ZelTexture();
    ZelTexture(const ZelTexture&) = delete;
    ZelTexture& operator=(const ZelTexture&) = delete;
    virtual ~ZelTexture(); // releases its name; defined where ZelTextureDef is complete

    // DDS files go to the card compressed, every other format through ZelImage with mipmaps
    // built on the processor. With bWarn a failure prints a warning. False for an empty path and
    // when the application allows no OpenGL work or no context is current.
    bool Load(const std::string& strPath, bool bWarn);
    // Binds as a 2D texture (a cube map as a cube map); the name 0 unbinds. Whether one is loaded.
    bool Bind();
    bool IsLoaded() const;
    uint16_t GetWidth() const;
    // Gives the name back to the cache and empties the handle.
    void Release();

    // Lowers the cache count of a cached name and answers the count left; a name the cache does
    // not hold waits for deletion at the next purge. 0 does nothing.
    static int ReleaseId(uint32_t nName);
    // Deletes the cached textures nobody holds (every one with bForce) and the names waiting for
    // deletion. Needs the context the textures belong to; does nothing while OpenGL is not allowed.
    static void PurgeCache(bool bForce);
    // Whether OpenGL work may run now: the application allows it and a context is current here.
    static bool CanUseOpenGL();

private:
    std::unique_ptr<ZelTextureDef> m_pDef;
};
