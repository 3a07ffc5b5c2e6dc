#pragma once

#include "model/document/CTreeDocument.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A new tree saved into the folder: a real model file that loads fast. The caller's application
// must exist, since the document reports through it.
inline QString WriteNewTree(const QTemporaryDir& folder, const QString& strName)
{
    const QString strPath = folder.filePath(strName);
    CTreeDocument document;
    EXPECT_TRUE(document.SaveModel(strPath, nullptr));
    return strPath;
}
