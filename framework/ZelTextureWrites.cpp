/*
 * Stamps texture names from one process-wide write counter behind a mutex, so a reader can compare
 * a remembered stamp with the current one and see whether the texture was filled again.
 */
#include "framework/ZelTextureWrites.h"

#include <mutex>
#include <unordered_map>

namespace
{

// Texture names are the share group's: one table serves every context of the process.
struct STextureWrites
{
    std::mutex m_mutex;
    std::uint64_t m_uWrites = 0;
    std::unordered_map<std::uint32_t, std::uint64_t> m_mapLast;
};

STextureWrites& Writes()
{
    static STextureWrites s_writes;
    return s_writes;
}

} // namespace

void ZelNoteTextureWrite(std::uint32_t uiTexture)
{
    if (uiTexture == 0)
        return;
    STextureWrites& writes = Writes();
    const std::lock_guard<std::mutex> lock(writes.m_mutex);
    // The first stamp is 1, which keeps 0 free for textures never noted.
    writes.m_mapLast[uiTexture] = ++writes.m_uWrites;
}

std::uint64_t ZelGetTextureWrite(std::uint32_t uiTexture)
{
    STextureWrites& writes = Writes();
    const std::lock_guard<std::mutex> lock(writes.m_mutex);
    const auto it = writes.m_mapLast.find(uiTexture);
    return it != writes.m_mapLast.end() ? it->second : 0;
}
