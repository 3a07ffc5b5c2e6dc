#pragma once

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/ZelTextScanner.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <string>

// A temporary folder for the mesh files a test writes, removed with it.
class CMeshTestFolder
{
public:
    // The full path of the written file.
    std::string Write(const std::string& strName, const std::string& strText)
    {
        const std::string strPath = Path(strName);
        QFile file(QString::fromStdString(strPath));
        if (file.open(QIODevice::WriteOnly))
            file.write(strText.data(), qint64(strText.size()));
        return strPath;
    }

    std::string Path(const std::string& strName) const { return m_dir.path().toStdString() + "/" + strName; }

private:
    QTemporaryDir m_dir;
};

inline std::string MeshFixturePath(const std::string& strName)
{
    return std::string(AV_TEST_DATA_DIR) + "/assets/" + strName;
}

inline std::string ReadWholeFile(const std::string& strPath)
{
    QFile file(QString::fromStdString(strPath));
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    const QByteArray abText = file.readAll();
    return std::string(abText.constData(), std::size_t(abText.size()));
}

// Runs a text-file reader on the file as mesh loading does: numbers as reals, blanks separating
// words, quoted strings.
template <typename TReader>
void ReadWithScanner(const std::string& strPath, CAssets::SMeshLod& lod, TReader reader)
{
    ZelTextScanner scanner;
    scanner.SetNumbersAsReal(true);
    scanner.SetSpaceSeparates(true);
    scanner.SetQuotedStrings(true);
    if (scanner.Open(strPath.c_str()))
    {
        reader(scanner, lod);
        scanner.Close();
    }
}
