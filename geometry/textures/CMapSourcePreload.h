#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CAssets;
struct FIBITMAP;

// The files a tree's plain maps are made from, read on threads of their own ahead of the export
// that writes the maps: they depend only on the materials, so they can be read while the tree is
// converted. Each file is handed out once; a map that finds none reads its file itself.
class CMapSourcePreload
{
public:
    CMapSourcePreload() = default;
    CMapSourcePreload(const CMapSourcePreload&) = delete;
    CMapSourcePreload& operator=(const CMapSourcePreload&) = delete;
    // Waits for the reads under way; frees what no map took.
    ~CMapSourcePreload();

    // Whether the maps pass reads this map file whole on its own threads: a PNG of at most 1024 x
    // 1024 pixels, read from its header alone (other formats count as large; asking the image
    // plugins would cost a small export more than it saves).
    static bool IsSmallMapFile(const std::string& strPath);

    // Starts reading every small file that an enabled slot of the materials reads from its file,
    // unless together they hold more than uMaxPixels pixels; whether it started. Once started,
    // later calls do nothing. The files are chosen at the first call: the materials must not change
    // between calls.
    bool Start(const CAssets& assets, std::uint64_t uMaxPixels = UINT64_MAX);
    bool IsStarted() const { return !m_aFiles.empty(); }
    // The file's image as LoadImageBitmap(strPath, pbTransparent, bKeepOpaqueRgb) gives it, owned
    // by the caller, once its read has ended; null when it is not read ahead, was taken before or
    // could not be read. Safe on any thread, but not beside Start.
    FIBITMAP* Take(const std::string& strPath, bool* pbTransparent, bool bKeepOpaqueRgb);

private:
    enum class EState
    {
        Waiting,
        Reading,
        Read,
        Taken
    };
    struct SFile
    {
        std::string m_strPath;
        EState m_eState = EState::Waiting;
        FIBITMAP* m_pBitmap = nullptr;
        bool m_bTransparent = false;
    };
    // The small files the materials read and their pixels, once.
    void Plan(const CAssets& assets);
    void ReadFiles();

    std::mutex m_mutex;
    std::condition_variable m_read;
    // Fixed once Start has returned; the states and bitmaps are guarded by m_mutex.
    std::vector<SFile> m_aFiles;
    std::vector<std::thread> m_aReaders;
    std::vector<SFile> m_aPlanned;
    std::uint64_t m_uPlannedPixels = 0;
    bool m_bPlanned = false;
};
