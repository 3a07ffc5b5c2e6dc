#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

// One program of the shader cache: the driver's binary kept between runs and the program of
// this run.
struct SShaderCacheEntry
{
    // Milliseconds since the epoch of the newest source file when the program was compiled.
    static constexpr std::int64_t knNoTime = std::numeric_limits<std::int64_t>::min();

    std::int64_t m_tSourceTime = knNoTime;
    std::vector<std::uint8_t> m_vProgramBinary;
    std::uint32_t m_uiBinaryFormat = 0;
    // Owned by the cache; 0 = none.
    std::uint32_t m_uiProgram = 0;
    std::int32_t m_nCBLocation = 0;

    // Deletes the program (its shaders go with it).
    void ReleaseProgram();
    // Gives the program up while handles copied from it (another view's) may still draw with it:
    // it is deleted with the rest by ReleaseShaderPrograms.
    void RetireProgram();
    // Back to a new entry: no program (retired), no time, no binary.
    void Reset();
};

// Every program of the run by key: a render mode's file name and its defines, or a packer's name.
using ShaderCacheMap = std::map<std::string, SShaderCacheEntry>;
ShaderCacheMap& GetShaderCache();

// The key of a render mode compiled with defines; a separator keeps "x" with "yz" apart from "xy"
// with "z".
std::string MakeRenderModeKey(const std::string& strMode, const std::string& strDefines);

// The per-user cache file of this installation folder.
std::string GetShaderCachePath();
// Fills the map from the file; nothing without program binaries or without a readable file.
void LoadShaderCache();
// Writes every entry; false when the file could not be written.
bool SaveShaderCache();
// At shutdown with the context current: saves (or deletes the file), then releases every program.
void ReleaseShaderCache(bool bSave);
// Deletes every program, retired ones too, and empties the map, leaving the file alone.
void ReleaseShaderPrograms();
// The file's bytes to entries, every count and offset bounded by the bytes; false for a foreign or
// damaged file. Entries without a binary are skipped; damaged entries add nothing.
bool ReadShaderCacheBytes(const std::vector<std::uint8_t>& aBytes, ShaderCacheMap& entries);
// Every entry to the file at strPath (UTF-8), written whole or not at all.
bool WriteShaderCacheFile(const std::string& strPath, const ShaderCacheMap& entries);
