#include "assets/CAssets.h"

#include "assets/MeshFileReaders.h"
#include "assets/SMeshLod.h"
#include "assets/SSaveOptions.h"
#include "framework/ImageFileLoading.h"
#include "framework/ZelGuiImages.h"
#include "framework/ZelSysApp.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <FreeImage.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace
{
QString RelativeToDocument(const QString& strPath)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp ? pApp->MakeRelativePath(strPath) : ZelSysApp::MakeRelativePathTo(QDir::currentPath(), strPath);
}

QString AbsoluteInDocument(const QString& strPath)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp ? pApp->MakeAbsolutePath(strPath) : ZelSysApp::MakeAbsolutePathIn(QDir::currentPath(), strPath);
}

// The text after the last "/" or "\".
QString FileNameOf(const QString& strPath)
{
    const qsizetype nSlash = std::max(strPath.lastIndexOf(QLatin1Char('/')), strPath.lastIndexOf(QLatin1Char('\\')));
    return strPath.mid(nSlash + 1);
}

// "dir/leaf.png" -> "dir/leaf_3.png"; a name without extension gets the number at its end.
QString NumberedName(const QString& strName, int nNumber)
{
    const qsizetype nSlash = std::max(strName.lastIndexOf(QLatin1Char('/')), strName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype nDot = strName.lastIndexOf(QLatin1Char('.'));
    const QString strSuffix = QLatin1Char('_') + QString::number(nNumber);
    if (nDot <= nSlash + 1)
        return strName + strSuffix;
    return strName.left(nDot) + strSuffix + strName.mid(nDot);
}

QString WithoutExtension(const QString& strName)
{
    const qsizetype nSlash = std::max(strName.lastIndexOf(QLatin1Char('/')), strName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype nDot = strName.lastIndexOf(QLatin1Char('.'));
    return nDot > nSlash + 1 ? strName.left(nDot) : strName;
}

bool ReadWholeFile(const QString& strPath, QByteArray& bytes)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return true;
}

bool WriteWholeFile(const QString& strPath, const QByteArray& bytes)
{
    QFile file(strPath);
    // NewOnly: a file that appeared meanwhile is never replaced.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool bWritten = file.write(bytes) == bytes.size();
    file.close();
    if (!bWritten)
        file.remove();
    return bWritten;
}

// The resized or converted image in the type the name's extension gives; empty when the source is
// no image or the type cannot be written.
QByteArray EncodeCopy(const QString& strSource, const SSaveOptions& options, QString& strName)
{
    QString strConverted = strName;
    if (options.m_bConvertTextures)
        strConverted = WithoutExtension(strName) + QLatin1Char('.') + options.m_strTextureFormat;
    const QString strType = QFileInfo(strConverted).suffix().toLower();
    QByteArray bytes = EncodeImageCopy(strSource, options.m_bResizeTextures, options.m_nMaxTextureSize, strType);
    if (!bytes.isEmpty())
        strName = strConverted;
    return bytes;
}
} // namespace

QString CAssets::CheckPackageFile(const QString& strPath, EAssetFileKind eKind)
{
    QString strFile = strPath;
    if (eKind == EAssetFileKind::Mesh)
    {
        // "leaf.obj#Stem" names a part of leaf.obj.
        const qsizetype nHash = strFile.lastIndexOf(QLatin1Char('#'));
        if (nHash >= 0)
            strFile.truncate(nHash);
    }
    // Devices, pipes and folders are never assets, whatever their name says.
    const QFileInfo info(strFile);
    if (!info.exists())
        return QStringLiteral("it does not exist");
    if (!info.isFile())
        return QStringLiteral("it is not a regular file");

    const auto IsImage = [&strFile] {
        FIBITMAP* pBitmap = LoadImageBitmap(strFile.toStdString());
        if (pBitmap == nullptr)
            return false;
        FreeImage_Unload(pBitmap);
        return true;
    };
    const auto IsMesh = [&strPath] {
        SMeshLod lod;
        lod.Filename = strPath.toStdString();
        return lod.LoadFile();
    };
    switch (eKind)
    {
    case EAssetFileKind::Image:
        return IsImage() ? QString() : QStringLiteral("it is not an image that can be read");
    case EAssetFileKind::Mesh:
        return IsMesh() ? QString() : QStringLiteral("it is not a mesh that can be read");
    case EAssetFileKind::ImageOrMesh:
        break;
    }
    // Only a mesh's own extensions are tried as one: any other name would go to the scene loader.
    const std::string strExtension = GetMeshFileExtension(strFile.toStdString());
    const bool bMeshName = strExtension == "AVM" || strExtension == "OBJ" || strExtension == "XML" ||
                           strExtension == "FBX";
    return IsImage() || (bMeshName && IsMesh()) ? QString()
                                                : QStringLiteral("it is neither an image nor a mesh that can be read");
}

std::string CAssets::ImportAssetPath(const std::string& strName)
{
    if (strName.empty())
        return strName;
    return AbsoluteInDocument(QString::fromStdString(strName)).toStdString();
}

std::string CAssets::ExportAssetPath(const std::string& strPath, bool bCopy, SCopyMap& mCopies,
                                     const SSaveOptions& options, EAssetFileKind eKind)
{
    if (strPath.empty())
        return std::string();
    const QString strSource = QString::fromStdString(strPath);
    const QString strRelative = RelativeToDocument(strSource);
    if (bCopy && options.m_bKeepBakedFiles && strRelative.startsWith(QLatin1String("Baked/")))
        bCopy = false;
    if (!bCopy)
        return strRelative.toStdString();
    if (const auto it = mCopies.find(strPath); it != mCopies.end())
        return it->second;

    // A document may name any file; the package only takes what is really the asset it claims to be.
    if (const QString strRefusal = CheckPackageFile(strSource, eKind); !strRefusal.isEmpty())
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning>The file [%s] was not copied into the package: %s. The document refers "
                                "to it where it is.\n",
                                strPath.c_str(), qPrintable(strRefusal));
        mCopies[strPath] = strRelative.toStdString();
        return mCopies[strPath];
    }

    // A mesh part ("leaf.obj#Stem") is copied as its file and keeps its part name.
    QString strFile = strSource;
    QString strPart;
    if (const qsizetype nHash = strSource.lastIndexOf(QLatin1Char('#')); eKind == EAssetFileKind::Mesh && nHash >= 0)
    {
        strPart = strSource.mid(nHash);
        strFile.truncate(nHash);
    }

    QString strName;
    if (options.m_bUseAssetsFolder)
    {
        const QString strInTarget = ZelSysApp::MakeRelativePathTo(options.m_strTargetFolder, strFile);
        if (strInTarget.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(strInTarget))
            strName = QLatin1String("Assets/") + FileNameOf(strFile);
        else
            strName = strInTarget;
    }
    else
    {
        strName = FileNameOf(strFile);
    }

    QByteArray content;
    bool bEncoded = false;
    if (options.m_bResizeTextures || options.m_bConvertTextures)
    {
        content = EncodeCopy(strFile, options, strName);
        bEncoded = !content.isEmpty();
    }

    // A name already given to another file of this save, or a different file already at the
    // destination, moves the copy to the next free numbered name: nothing is overwritten, and no
    // reference ends up on someone else's file.
    bool bSourceRead = bEncoded;
    const auto IsTaken = [&](const QString& strCandidate) {
        const std::string strCandidateText = strCandidate.toStdString();
        for (const auto& [strOtherSource, strOtherName] : mCopies)
            if (strOtherName == strCandidateText)
                return true;
        const QString strDestination = AbsoluteInDocument(strCandidate);
        const QFileInfo destination(strDestination);
        if (!destination.exists())
            return false;
        if (!bEncoded && destination.canonicalFilePath() == QFileInfo(strFile).canonicalFilePath())
            return false;
        if (!bSourceRead)
            bSourceRead = ReadWholeFile(strFile, content);
        QByteArray existing;
        return !bSourceRead || !ReadWholeFile(strDestination, existing) || existing != content;
    };
    const QString strFirstName = strName;
    for (int nNumber = 2; IsTaken(strName); ++nNumber)
        strName = NumberedName(strFirstName, nNumber);

    const QString strDestination = AbsoluteInDocument(strName);
    bool bPlaced = QFileInfo::exists(strDestination);
    if (!bPlaced && QDir().mkpath(QFileInfo(strDestination).absolutePath()))
    {
        if (bEncoded)
        {
            bPlaced = WriteWholeFile(strDestination, content);
        }
        else
        {
            ZelSysApp* pApp = ZelSysApp::Get();
            bPlaced = pApp ? pApp->CopyFile(strFile, strDestination) : QFile::copy(strFile, strDestination);
        }
    }
    if (!bPlaced)
    {
        // The document keeps pointing at the original rather than at a file that is not there.
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<error>Could not copy the asset file [%s] to [%s]; the document refers to the "
                                "original.\n",
                                strPath.c_str(), qPrintable(strDestination));
        mCopies[strPath] = strRelative.toStdString();
        return mCopies[strPath];
    }
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<note>Copied [%s] into the package as [%s].\n", strPath.c_str(),
                            qPrintable(strName));
    mCopies[strPath] = (strName + strPart).toStdString();
    return mCopies[strPath];
}
