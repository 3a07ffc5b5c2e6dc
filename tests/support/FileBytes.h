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
