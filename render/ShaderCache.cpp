#include "render/SShaderCacheEntry.h"

#include "render/SCachedShader.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <GL/glew.h>

void SShaderCacheEntry::ReleaseProgram()
{
    if (m_uiProgram != 0)
    {
        GLuint auiShaders[10] = {};
        GLsizei nShaders = 0;
        glGetAttachedShaders(m_uiProgram, 10, &nShaders, auiShaders);
        glDeleteProgram(m_uiProgram);
        for (GLsizei i = 0; i < nShaders; ++i)
            glDeleteShader(auiShaders[i]);
    }
    m_uiProgram = 0;
    m_nCBLocation = 0;
}

void SShaderCacheEntry::Reset()
{
    ReleaseProgram();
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
    const std::vector<std::uint8_t> aBytes = WriteShaderCacheBytes(GetShaderCache());
    // Written beside the file and renamed over it, so a failed write never leaves half a cache.
    QSaveFile file(QString::fromStdString(GetShaderCachePath()));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(reinterpret_cast<const char*>(aBytes.data()), qint64(aBytes.size())) != qint64(aBytes.size()))
    {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void ReleaseShaderCache(bool bSave)
{
    if (bSave)
        SaveShaderCache();
    else
        QFile::remove(QString::fromStdString(GetShaderCachePath()));
    for (auto& [strKey, entry] : GetShaderCache())
        entry.ReleaseProgram();
    GetShaderCache().clear();
}
