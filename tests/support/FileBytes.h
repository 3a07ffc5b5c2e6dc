#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

// The whole file as bytes; empty when it cannot be read.
inline std::vector<std::uint8_t> ReadFileBytes(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray aBytes = file.readAll();
    return std::vector<std::uint8_t>(aBytes.begin(), aBytes.end());
}

// The whole file as a byte array; empty when it cannot be read.
inline QByteArray ReadBytes(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the file with the bytes; false when any of them could not be written.
inline bool WriteBytes(const QString& strPath, const QByteArray& abBytes)
{
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(abBytes) == abBytes.size();
}
