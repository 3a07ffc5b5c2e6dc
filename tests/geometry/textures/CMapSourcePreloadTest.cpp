#include "geometry/textures/CMapSourcePreload.h"

#include "assets/CAssets.h"
#include "framework/ImageFileLoading.h"
#include "model/CTreeModel.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <QTemporaryDir>

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

namespace
{
// A PNG of nBpp bits whose bytes vary with the pixel, so that a widened or reordered copy shows.
std::string WritePreloadTestImage(const QTemporaryDir& dir, const char* pName, int nBpp)
{
    constexpr int c_nSize = 37;
    FIBITMAP* pBitmap = FreeImage_Allocate(c_nSize, c_nSize, nBpp);
    for (int y = 0; y < c_nSize; ++y)
    {
        BYTE* pLine = FreeImage_GetScanLine(pBitmap, y);
        for (int x = 0; x < c_nSize * nBpp / 8; ++x)
            pLine[x] = BYTE(x * 7 + y * 13);
    }
    const std::string strPath = (dir.path() + "/" + pName).toStdString();
    EXPECT_TRUE(FreeImage_Save(FIF_PNG, pBitmap, strPath.c_str(), 0));
    FreeImage_Unload(pBitmap);
    return strPath;
}

// Whether a bitmap handed out is the one the loader itself gives for the same request.
void ExpectAsLoaded(FIBITMAP* pTaken, bool bTakenTransparent, const std::string& strPath, bool bKeepOpaqueRgb)
{
    bool bTransparent = false;
    FIBITMAP* pLoaded = LoadImageBitmap(strPath, &bTransparent, bKeepOpaqueRgb);
    ASSERT_NE(pTaken, nullptr);
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(bTakenTransparent, bTransparent);
    ASSERT_EQ(FreeImage_GetBPP(pTaken), FreeImage_GetBPP(pLoaded));
    ASSERT_EQ(FreeImage_GetWidth(pTaken), FreeImage_GetWidth(pLoaded));
    ASSERT_EQ(FreeImage_GetHeight(pTaken), FreeImage_GetHeight(pLoaded));
    const std::size_t uRowBytes = std::size_t(FreeImage_GetWidth(pLoaded)) * FreeImage_GetBPP(pLoaded) / 8;
    for (unsigned y = 0; y < FreeImage_GetHeight(pLoaded); ++y)
        EXPECT_EQ(std::memcmp(FreeImage_GetScanLine(pTaken, int(y)), FreeImage_GetScanLine(pLoaded, int(y)), uRowBytes), 0)
            << strPath << " row " << y;
    FreeImage_Unload(pLoaded);
    FreeImage_Unload(pTaken);
}

// A material "Bark" whose first slots read the files given, added to the model's assets.
void AddMaterialReading(CTreeModel& model, std::initializer_list<std::pair<int, std::string>> aSlotFiles)
{
    CAssets::SMaterial material;
    material.ID = 7;
    material.Name = "Bark";
    for (const auto& [nSlot, strPath] : aSlotFiles)
        material.Maps[nSlot].TexFilename = strPath;
    model.GetAssets()->GetMaterials().push_back(material);
}
} // namespace

TEST(CMapSourcePreload, HandsOutEachFileOnceAsTheLoaderReadsIt)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string strRgb = WritePreloadTestImage(dir, "Bark.png", 24);
    const std::string strRgba = WritePreloadTestImage(dir, "Leaf.png", 32);
    const std::string strGrey = WritePreloadTestImage(dir, "Leaf_Opacity.png", 8);
    CTreeModel model;
    AddMaterialReading(model, {{0, strRgb}, {1, strGrey}, {2, strRgba}});
    const CAssets& assets = *model.GetAssets();

    CMapSourcePreload preload;
    preload.Start(assets);
    bool bTransparent = false;
    // Kept at 24 bits for the direct way, widened for any other.
    for (const auto& [strPath, bKeep] : {std::pair{strRgb, false}, std::pair{strRgba, true}, std::pair{strGrey, true}})
    {
        FIBITMAP* pTaken = preload.Take(strPath, &bTransparent, bKeep);
        ExpectAsLoaded(pTaken, bTransparent, strPath, bKeep);
    }
    // Each once: the next map to ask reads the file itself.
    EXPECT_EQ(preload.Take(strRgb, &bTransparent, true), nullptr);
    EXPECT_EQ(preload.Take((dir.path() + "/Other.png").toStdString(), &bTransparent, true), nullptr);
}

// A read ahead beside the compute is started only for files that are few pixels in all; refused,
// it reads nothing and can still be started without the bound.
TEST(CMapSourcePreload, StartsOnlyWithinItsPixelBound)
{
    constexpr std::uint64_t c_uBothFiles = 2 * 37 * 37;
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CTreeModel model;
    const std::string strBark = WritePreloadTestImage(dir, "Bark.png", 24);
    const std::string strLeaf = WritePreloadTestImage(dir, "Leaf.png", 32);
    AddMaterialReading(model, {{0, strBark}, {2, strLeaf}});
    const CAssets& assets = *model.GetAssets();

    CMapSourcePreload preload;
    EXPECT_FALSE(preload.Start(assets, c_uBothFiles - 1));
    EXPECT_FALSE(preload.IsStarted());
    bool bTransparent = false;
    EXPECT_EQ(preload.Take(strBark, &bTransparent, true), nullptr);

    EXPECT_TRUE(preload.Start(assets, c_uBothFiles));
    EXPECT_TRUE(preload.IsStarted());
    // Once started, a later start changes nothing.
    EXPECT_FALSE(preload.Start(assets));
    FIBITMAP* pTaken = preload.Take(strLeaf, &bTransparent, true);
    ExpectAsLoaded(pTaken, bTransparent, strLeaf, true);
}
