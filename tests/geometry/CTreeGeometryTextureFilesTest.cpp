/*
 * Checks that WriteAdjustedChannel, which writes an adjusted map straight to a file, gives the
 * same pixels as the longer route through LoadAdjustedChannel and WriteFloatImage. A table of
 * cases sets up one texture slot at a time; the map is written both ways into a temporary folder,
 * and both files are loaded back and compared row by row. A last part checks what the direct route
 * reports for a map that does not exist.
 */
#include "geometry/CTreeGeometry.h"

#include "geometry/textures/SFloatImage.h"
#include "geometry/textures/STextureExportRecord.h"
#include "model/CTreeModel.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/InstalledSamplePath.h"

#include <QTemporaryDir>

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
struct SLoadedFree
{
    // unique_ptr does not call its deleter on a null pointer, so a failed load needs no check
    // here.
    void operator()(FIBITMAP* p) const { FreeImage_Unload(p); }
};
using CLoadedBitmap = std::unique_ptr<FIBITMAP, SLoadedFree>;

// FreeImage finds the format from the file itself, so the .png, .tga and .tif cases share this
// loader. A file that cannot be loaded gives a null pointer, which DifferentRows turns into -1.
CLoadedBitmap LoadWritten(const std::string& strPath)
{
    return CLoadedBitmap(FreeImage_Load(FreeImage_GetFileType(strPath.c_str()), strPath.c_str(), 0));
}

// The number of rows whose bytes differ; -1 when the layouts differ.
int DifferentRows(FIBITMAP* pA, FIBITMAP* pB)
{
    // Null counts as a mismatch, so two missing files cannot pass as equal.
    if (pA == nullptr || pB == nullptr || FreeImage_GetWidth(pA) != FreeImage_GetWidth(pB)
        || FreeImage_GetHeight(pA) != FreeImage_GetHeight(pB) || FreeImage_GetBPP(pA) != FreeImage_GetBPP(pB))
        return -1;
    // Leaves out the padding that FreeImage adds to align rows to four bytes: a 24-bit row of 5
    // pixels is 5 * 24 / 8 = 15 bytes in a stride of 16.
    const std::size_t uRowBytes = std::size_t(FreeImage_GetWidth(pA)) * FreeImage_GetBPP(pA) / 8;
    int nRows = 0;
    for (unsigned y = 0; y < FreeImage_GetHeight(pA); ++y)
        nRows += std::memcmp(FreeImage_GetScanLine(pA, int(y)), FreeImage_GetScanLine(pB, int(y)), uRowBytes) != 0;
    return nRows;
}
} // namespace

// A map written straight from its adjusted pixels holds the very bytes of the float image's file,
// whatever the slot does to the sample's own maps.
TEST(CTreeGeometryTextureFiles, AdjustedChannelFilesHoldTheFloatImagesPixels)
{
    const std::string strColor = InstalledSamplePath("Games/Grass_blade.png").toStdString();
    const std::string strNormal = InstalledSamplePath("Games/Grass_blade_Normal.png").toStdString();
    const std::string strLeaves = InstalledSamplePath("Games/Linden_leaves_Opacity.png").toStdString();
    const std::string strLeafColor = InstalledSamplePath("Games/Linden_leaves.png").toStdString();
    struct SCase
    {
        const char* m_pName;
        int m_nSlot;
        const std::string* m_pFile;
        const char* m_pExtension;
        // Takes the material as well as the slot because VariationAmount sits on the material. The
        // lambdas capture nothing, which lets them convert to a plain function pointer.
        void (*m_pAdjust)(CAssets::SMaterial& material, CAssets::STextureSlot& slot);
        bool m_bPackingInSrgb;
    };
    const SCase aCases[] = {
        {"colour as the sample has it", 0, &strColor, ".png", [](CAssets::SMaterial&, CAssets::STextureSlot&) {}, false},
        {"colour adjusted", 0, &strColor, ".tga",
         [](CAssets::SMaterial& material, CAssets::STextureSlot& slot) {
             slot.TexBrightness = 0.55f;
             slot.TexContrast = 0.2f;
             slot.TexSaturation = -0.3f;
             slot.TexRed = 0.05f;
             slot.TexInvertGreen = true;
             slot.ColorX = 0.8f;
             material.VariationAmount = 0.4f;
         },
         true},
        {"normal", 2, &strNormal, ".png",
         [](CAssets::SMaterial&, CAssets::STextureSlot& slot) {
             slot.TexContrast = 0.3f;
             slot.ColorX = 0.7f;
         },
         false},
        {"grey from alpha", 1, &strLeaves, ".png",
         [](CAssets::SMaterial&, CAssets::STextureSlot& slot) { slot.TexSource = 4; }, false},
        {"colour with alpha", 0, &strLeafColor, ".png", [](CAssets::SMaterial&, CAssets::STextureSlot&) {}, false},
        {"alpha of a colour map", 1, &strLeafColor, ".tif",
         [](CAssets::SMaterial&, CAssets::STextureSlot& slot) { slot.TexSource = 4; }, false},
        {"grey remapped", 3, &strColor, ".png",
         [](CAssets::SMaterial&, CAssets::STextureSlot& slot) {
             slot.TexSource = 5;
             slot.Generate.Edit().File.Remap = 0.7f;
             slot.Generate.Edit().File.ColorLow = 0xFF204060u;
         },
         false},
        {"normalised, which needs the float image", 3, &strColor, ".png",
         [](CAssets::SMaterial&, CAssets::STextureSlot& slot) {
             slot.TexSource = 2;
             slot.Normalize = true;
         },
         false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        // App, model, geometry and material are built anew for each case, so no setting carries
        // over to the next.
        CCaptureConsoleApp app;
        CTreeModel model;
        CTreeGeometry geometry(model, SExportOptions());
        geometry.m_bPackingInSrgb = c.m_bPackingInSrgb;
        CAssets::SMaterial material;
        material.Name = "Grass_Mat";
        material.ID = 4;
        CAssets::STextureSlot& slot = material.Maps[c.m_nSlot];
        slot.TexFilename = *c.m_pFile;
        slot.TexEnabled = true;
        slot.TexToLinear = c.m_nSlot == 0;
        slot.Generate.Edit().Type = 0;
        // Runs after the defaults above so that a case can override them, and before both writes
        // because both read this slot.
        c.m_pAdjust(material, slot);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // Both names take the case's extension, so the two routes write the same file format.
        const std::string strDirect = (dir.path() + "/direct").toStdString() + c.m_pExtension;
        const std::string strFloat = (dir.path() + "/float").toStdString() + c.m_pExtension;
        const bool bSrgb = c.m_nSlot == 0;
        STextureExportRecord direct, floats;
        // Starts false so that the check below proves the call set it; the unreadable map at the
        // end starts from true for the same reason.
        bool bRead = false;
        ASSERT_TRUE(geometry.WriteAdjustedChannel(material, c.m_nSlot, strDirect, bSrgb, direct, bRead));
        EXPECT_TRUE(bRead);
        SFloatImage image;
        ASSERT_TRUE(geometry.LoadAdjustedChannel(material, c.m_nSlot, false, image));
        // A non-zero TexSource asks for a grey file, hence the 8 bits per pixel expected below
        // instead of 24.
        ASSERT_TRUE(CTreeGeometry::WriteFloatImage(strFloat, slot.TexSource != 0, image, bSrgb, floats, 0, nullptr));
        EXPECT_EQ(direct.m_strFormat, floats.m_strFormat);
        EXPECT_EQ(direct.m_nWidth, floats.m_nWidth);
        const CLoadedBitmap pDirect = LoadWritten(strDirect);
        const CLoadedBitmap pFloat = LoadWritten(strFloat);
        // Only this bitmap is asserted, since its depth is read next; a null pDirect shows up as
        // -1 from DifferentRows.
        ASSERT_NE(pFloat, nullptr);
        EXPECT_EQ(FreeImage_GetBPP(pFloat.get()), slot.TexSource != 0 ? 8u : 24u);
        EXPECT_EQ(DifferentRows(pDirect.get(), pFloat.get()), 0);
    }
    // A map that cannot be read writes nothing and says so.
    CCaptureConsoleApp app;
    CTreeModel model;
    CTreeGeometry geometry(model, SExportOptions());
    CAssets::SMaterial material;
    material.Maps[0].TexFilename = "/nonexistent/map.png";
    material.Maps[0].Generate.Edit().Type = 0;
    STextureExportRecord record;
    bool bRead = true;
    QTemporaryDir dir;
    // The folder exists, so the failure comes from the source map and not from the destination.
    EXPECT_FALSE(geometry.WriteAdjustedChannel(material, 0, (dir.path() + "/none.png").toStdString(), true, record,
                                               bRead));
    EXPECT_FALSE(bRead);
    EXPECT_TRUE(record.m_strFile.empty());
}
