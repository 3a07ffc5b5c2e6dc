/*
 * Writes a model with two materials, reads it back into a second document, saves that again and
 * compares the asset text of the two files. The files are gzip-compressed, so ReadGzip unpacks
 * each one and AssetSection cuts out the part to compare, which keeps differences elsewhere in the
 * files from mattering. Each document lives in its own block and is attached to the one shared app
 * before its model is touched.
 */
#include "model/document/CTreeDocument.h"

#include "assets/CAssets.h"
#include "model/document/CDocumentConsoleApp.h"
#include "model/CTreeModel.h"

#include <QTemporaryDir>

#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

namespace
{

// The text of a gzip-compressed model file.
std::string ReadGzip(const QString& strPath)
{
    std::string strText;
    gzFile pFile = gzopen(strPath.toUtf8().constData(), "rb");
    // A file that can't be opened gives an empty text, which AssetSection turns into an empty
    // section.
    if (pFile == nullptr)
        return strText;
    char acBuffer[65536];
    int nRead = 0;
    // gzread returns 0 at the end of the data and a negative number on an error, and either ends
    // the loop with what was read so far.
    while ((nRead = gzread(pFile, acBuffer, sizeof(acBuffer))) > 0)
        strText.append(acBuffer, size_t(nRead));
    gzclose(pFile);
    return strText;
}

// The asset section of a model file's text.
std::string AssetSection(const std::string& strText)
{
    // The opening tag is matched without its closing bracket, so attributes on it do no harm. The
    // cut stops just before the end tag.
    const size_t nStart = strText.find("<Assets");
    const size_t nEnd = strText.find("</Assets>");
    return nStart == std::string::npos || nEnd == std::string::npos ? std::string()
                                                                     : strText.substr(nStart, nEnd - nStart);
}

} // namespace

// A document opened the way the program opens one keeps its asset library through load and save.
TEST(CTreeDocumentAssets, ModelsOwnTheirLibraryAndRoundTripIt)
{
    CDocumentConsoleApp app;
    QTemporaryDir dir;
    const QString strFirst = dir.filePath(QStringLiteral("first.avp"));
    const QString strSecond = dir.filePath(QStringLiteral("second.avp"));
    {
        CTreeDocument document;
        app.SetDocument(&document);
        CAssets* pAssets = document.GetModel().GetAssets();
        ASSERT_NE(pAssets, nullptr);
        pAssets->AddMaterial("Bark", 7);
        pAssets->AddMaterial("Leaf", 9);
        ASSERT_TRUE(document.SaveModel(strFirst, nullptr));
        // The app outlives the document, which is destroyed at the end of this block, so it has to
        // let go of the pointer first.
        app.SetDocument(nullptr);
    }
    {
        CTreeDocument document;
        app.SetDocument(&document);
        ASSERT_TRUE(document.LoadModel(strFirst, false));
        const CAssets* pAssets = document.GetModel().GetAssets();
        ASSERT_NE(pAssets, nullptr);
        ASSERT_EQ(pAssets->GetMaterials().size(), 2u);
        EXPECT_EQ(pAssets->GetMaterials()[0].Name, "Bark");
        EXPECT_EQ(pAssets->GetMaterials()[1].ID, 9);
        ASSERT_TRUE(document.SaveModel(strSecond, nullptr));
        app.SetDocument(nullptr);
    }
    const std::string strAssets = AssetSection(ReadGzip(strFirst));
    // Without this check two empty sections would compare equal below and the test would pass on
    // nothing.
    ASSERT_NE(strAssets.find("Bark"), std::string::npos);
    EXPECT_EQ(strAssets, AssetSection(ReadGzip(strSecond)));
}
