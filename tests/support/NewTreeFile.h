#pragma once

#include "model/document/CTreeDocument.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A new, empty tree saved into the folder, so that it opens like any tree file. The caller's
// application must exist, since the document reports through it.
inline QString WriteNewTreeFile(const QTemporaryDir& folder, const QString& strName)
{
    const QString strPath = folder.filePath(strName);
    CTreeDocument document;
    EXPECT_TRUE(document.SaveModel(strPath, nullptr));
    return strPath;
}
