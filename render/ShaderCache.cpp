#include "render/SShaderCacheEntry.h"

#include "render/CCacheReader.h"
#include "render/CCacheWriter.h"
#include "render/SCachedShader.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <GL/glew.h>

namespace
{
// Programs replaced by an edited source while the run goes on; views may still hold them.
std::vector<std::uint32_t>& RetiredPrograms()
{
    static std::vector<std::uint32_t>* s_pRetired = new std::vector<std::uint32_t>;
    return *s_pRetired;
}
} // namespace

void SShaderCacheEntry::ReleaseProgram()
{
    // Its shaders were flagged for deletion once linked: they go with the program, and naming
    // them again after it would raise an error wherever the program was current nowhere.
    if (m_uiProgram != 0)
        glDeleteProgram(m_uiProgram);
    m_uiProgram = 0;
    m_nCBLocation = 0;
}

void SShaderCacheEntry::RetireProgram()
{
    if (m_uiProgram != 0)
        RetiredPrograms().push_back(m_uiProgram);
    m_uiProgram = 0;
    m_nCBLocation = 0;
}

void SShaderCacheEntry::Reset()
{
    RetireProgram();
    m_tSourceTime = knNoTime;
    m_vProgramBinary.clear();
    m_uiBinaryFormat = 0;
}

ShaderCacheMap& GetShaderCache()
{
    // Released explicitly at shutdown with a context current; never destroyed by the runtime.
    static ShaderCacheMap* s_pCache = new ShaderCacheMap;
    return *s_pCache;
}

std::string MakeRenderModeKey(const std::string& strMode, const std::string& strDefines)
{
    return strMode + "\n" + strDefines;
}

std::string GetShaderCachePath()
{
    const QString strFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(strFolder);
    // Hex, so the name is one path component whatever the digest holds.
    const QByteArray digest =
        QCryptographicHash::hash(QCoreApplication::applicationDirPath().toUtf8(), QCryptographicHash::Md5).toHex();
    return (strFolder + "/" + QString::fromLatin1(digest) + ".bin").toStdString();
}

void LoadShaderCache()
{
    if (!SupportsProgramBinaries())
        return;
    QFile file(QString::fromStdString(GetShaderCachePath()));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    const std::vector<std::uint8_t> aBytes(bytes.begin(), bytes.end());
    ReadShaderCacheBytes(aBytes, GetShaderCache());
}

bool SaveShaderCache()
{
    if (!SupportsProgramBinaries())
        return false;
    return WriteShaderCacheFile(GetShaderCachePath(), GetShaderCache());
}

bool WriteShaderCacheFile(const std::string& strPath, const ShaderCacheMap& entries)
{
    CCacheWriter writer;
    writer.m_aEntries.reserve(entries.size());
    for (const auto& [strKey, entry] : entries)
        writer.m_aEntries.emplace_back(strKey, entry);
    // The writer saves to a temporary name and renames it over the file.
    return writer.Save(strPath.c_str());
}

bool ReadShaderCacheBytes(const std::vector<std::uint8_t>& aBytes, ShaderCacheMap& entries)
{
    CCacheReader reader;
    if (!reader.Attach(aBytes.data(), aBytes.size(), false))
        return false;
    const ArborvaneDataBuffer::CTable list = reader.GetTable(0);
    if (list.IsEmpty())
        return false;
    for (std::uint32_t i = 0; i < list.GetCount(); ++i)
    {
        const ArborvaneDataBuffer::CTable table = list.GetTable(i);
        std::string strKey;
        std::int64_t tTime = 0;
        std::vector<std::uint8_t> aBinary;
        std::uint32_t uiFormat = 0;
        // Every read is bounded by the block; an entry that does not read whole adds nothing.
        if (table.IsEmpty() || !table.GetString(0, strKey) || !table.GetValue(1, tTime) ||
            !table.GetArray(2, aBinary) || !table.GetValue(3, uiFormat) || aBinary.empty())
            continue;
        SShaderCacheEntry& entry = entries[strKey];
        entry.m_tSourceTime = tTime;
        entry.m_vProgramBinary = std::move(aBinary);
        entry.m_uiBinaryFormat = uiFormat;
    }
    return true;
}

void ReleaseShaderCache(bool bSave)
{
    if (bSave)
        SaveShaderCache();
    else
        QFile::remove(QString::fromStdString(GetShaderCachePath()));
    ReleaseShaderPrograms();
}

void ReleaseShaderPrograms()
{
    for (auto& [strKey, entry] : GetShaderCache())
        entry.ReleaseProgram();
    GetShaderCache().clear();
    for (const std::uint32_t uiProgram : RetiredPrograms())
        glDeleteProgram(uiProgram);
    RetiredPrograms().clear();
}
