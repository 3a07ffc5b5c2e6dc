/*
 * Bakes small grid meshes with known solid colours on the graphics card, then reads the written
 * images back and compares pixels. Each test makes the GL context current, fills a geometry's
 * material map, adds batches that point at the test's own meshes, and then calls UnwrapGeometry or
 * RenderObjectImage. The geometry reaches the renderer and, for unwrapping, the settings through
 * plain pointers, so those objects and the meshes have to live through the call. A bake shows its
 * outcome in three places the tests read: the file names now in the materials, the map of baked
 * charts, and the captured console text.
 */
#include "render/CUnwrapBakeRenderer.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/textures/IUnwrapSettings.h"
#include "model/CTreeModel.h"
#include "render/COffscreenGLContext.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/geometry/ExportTestTree.h"
#include "tests/support/GLTestApplication.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Fixed answers to the unwrap's questions, with four public fields that a test sets before it
// calls UnwrapGeometry. With the defaults it describes an atlas of size 64 in mode 1 with no row
// unwrapped.
class CBakeGLSettings : public IUnwrapSettings
{
public:
    int GetControlMode() const override { return m_nMode; }
    int GetFavorArea() const override { return 0; }
    // No generator has a row of its own, so the per-row answers below never depend on a particular
    // generator.
    int GetGeneratorRow(const CGenerator*) const override { return -1; }
    // In geometry-type mode: branch skins (row 0) when asked.
    bool IsRowUnwrapped(int nRow) const override { return m_bUnwrapBranches && nRow == 0; }
    float GetRowScale(int) const override { return 1.0f; }
    bool UsesUdimLayout() const override { return m_bUdim; }
    int GetBakeSize() const override { return m_nSize; }

    bool m_bUdim = false;
    int m_nSize = 64;
    int m_nMode = 1;
    bool m_bUnwrapBranches = false;
};

// Writes an 8 by 8 PNG of a single colour and returns its path, ready for SetFile. As all texels
// are equal, texture filtering, repeats and the exact texture coordinates cannot change the
// sampled colour; only blending or a wrong source can. A failed save is recorded as a test
// failure, but the path is still returned.
std::string WriteBakeGLSolidImage(const QString& strPath, const std::array<int, 3>& anRgb)
{
    FIBITMAP* pImage = FreeImage_Allocate(8, 8, 24);
    for (int y = 0; y < 8; ++y)
    {
        BYTE* pLine = FreeImage_GetScanLine(pImage, y);
        for (int x = 0; x < 8; ++x)
        {
            // The FI_RGBA constants give each channel's place within the pixel, because
            // FreeImage's byte order differs between platforms.
            pLine[x * 3 + FI_RGBA_RED] = BYTE(anRgb[0]);
            pLine[x * 3 + FI_RGBA_GREEN] = BYTE(anRgb[1]);
            pLine[x * 3 + FI_RGBA_BLUE] = BYTE(anRgb[2]);
        }
    }
    const std::string strFile = strPath.toStdString();
    EXPECT_TRUE(FreeImage_Save(FIF_PNG, pImage, strFile.c_str(), 0));
    FreeImage_Unload(pImage);
    return strFile;
}

// Reads one pixel as red, green, blue. The step of three bytes requires a 24-bit image, and x and
// y have to be in range. FreeImage stores the bottom row first, so y = 0 is the bottom of the
// picture, which matches V growing upwards in the checks below.
std::array<int, 3> BakeGLPixel(FIBITMAP* pImage, int x, int y)
{
    const BYTE* p = FreeImage_GetScanLine(pImage, y) + x * 3;
    return {p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE]};
}

bool BakeGLColorNear(const std::array<int, 3>& a, const std::array<int, 3>& b)
{
    // A tolerance of 3 per channel absorbs rounding in the bake: a depth of 0.25 is 63.75 of 255
    // and may be stored as 63 or 64, and both pass against 64.
    return std::abs(a[0] - b[0]) <= 3 && std::abs(a[1] - b[1]) <= 3 && std::abs(a[2] - b[2]) <= 3;
}

// A headless run with an empty tree's export geometry that bakes on the graphics card.
struct SObjectImageRun
{
    // The body runs after all members are built, so the model and the geometry already exist when
    // the application is made headless.
    SObjectImageRun() { m_app.SetHeadless(true); }

    CCaptureConsoleApp m_app;
    QTemporaryDir m_dir;
    CTreeModel m_model;
    CUnwrapBakeRenderer m_renderer;
    // Built from m_model, so it has to stay declared after it. Being last, it is also destroyed
    // first, while the renderer it is pointed at still exists.
    CTreeGeometry m_geometry{m_model, UnwrapOptions()};

    // Static, because it is called from a member initialiser and needs nothing from the object
    // under construction.
    static SExportOptions UnwrapOptions()
    {
        SExportOptions o;
        o.m_bUnwrapUVs = true;
        return o;
    }
};

// The layering tests' materials 3 and 4: solid red below, solid green laid over it.
const std::array<int, 3> kanBakeGLBelow = {200, 40, 40};
// The two colours differ by 170, 120 and 50 in their channels, far beyond the comparison's
// tolerance, so a pixel can match only one of them.
const std::array<int, 3> kanBakeGLOver = {30, 160, 90};
// Puts red under material 3 and green under material 4. The images are written into dir, which
// therefore has to outlive the bake that reads them.
void AddBakeGLLayerMaterials(CTreeGeometry& geometry, const QTemporaryDir& dir)
{
    for (int i = 0; i < 2; ++i)
    {
        CAssets::SMaterial& material = geometry.m_mapMaterials[3 + i];
        // The ID repeats the map's key, since batches name their material by this number.
        material.ID = 3 + i;
        material.Maps[0].SetFile(
            0, WriteBakeGLSolidImage(dir.filePath(QString("layer%1.png").arg(i)), i == 0 ? kanBakeGLBelow : kanBakeGLOver));
    }
}

// One branch chart of 32 pixels, unwrapped by geometry type.
void SetBakeGLBranchChart(CBakeGLSettings& settings, bool bUdim)
{
    settings.m_bUdim = bUdim;
    settings.m_nSize = 32;
    settings.m_nMode = 0;
    // Together with mode 0 this makes IsRowUnwrapped(0) true, so batches of type Branches get an
    // unwrapped chart. Either setting alone would not describe that case.
    settings.m_bUnwrapBranches = true;
}

} // namespace

// Materials' charts baked into atlases of odd width and into UDIM tiles: inside a chart the colour
// map carries its source's colour and the opacity is full; outside every chart the opacity stays
// background. Every slot names a file that exists or none.
TEST(CUnwrapBakeRenderer, FillsTheChartsWithTheirSourceMaps)
{
    ASSERT_TRUE(EnsureGuiApplication());
    // The context has to be current before any renderer does its work. An ASSERT ends the test
    // here, so a machine without OpenGL reports this one reason and not a series of bake errors.
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    struct SCase
    {
        const char* m_pName;
        bool m_bUdim;
        int m_nSize;
        int m_nCharts;
        // The export's temporary folder is gone before the bake, so nothing can be written.
        bool m_bFolderGone = false;
    };
    const std::array<int, 3> aanColors[2] = {{200, 40, 40}, {30, 160, 90}};
    // A row of 90 pixels at 24 bits takes 270 bytes, which is not a multiple of four. Rows padded
    // to four bytes take 272, so code that ignores the padding would shear the image, and the
    // pixel checks would show it.
    const SCase aCases[] = {{"atlas of odd width", false, 90, 2}, {"atlas of one chart", false, 90, 1},
                            {"UDIM tiles", true, 48, 2}, {"unwritable", false, 90, 2, true}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        CCaptureConsoleApp app;
        app.SetHeadless(true);
        QTemporaryDir dir;
        CTreeModel model;
        SExportOptions o;
        o.m_bUnwrapUVs = true;
        CTreeGeometry geometry(model, o);
        CBakeGLSettings settings;
        settings.m_bUdim = c.m_bUdim;
        settings.m_nSize = c.m_nSize;
        geometry.m_pUnwrapSettings = &settings;
        CUnwrapBakeRenderer renderer;
        geometry.m_pUnwrapBakeRenderer = &renderer;
        // Owns the meshes for the whole case. The batches keep bare pointers, and these stay valid
        // when the vector grows, because only the owning pointers move and not the meshes.
        std::vector<std::unique_ptr<SSkinMesh>> apMeshes;
        for (int i = 0; i < c.m_nCharts; ++i)
        {
            apMeshes.push_back(MakeExportGridMesh(2, 1));
            // The second chart repeats its map twice along U.
            for (std::uint32_t k = 0; k < apMeshes.back()->m_uiNumVertices; ++k)
                apMeshes.back()->m_pVertices[k].m_afTexCoords[0] *= float(i + 1);
            CAssets::SMaterial& material = geometry.m_mapMaterials[3 + i];
            material.ID = 3 + i;
            material.Name = "Bake" + std::to_string(i);
            material.Maps[0].SetFile(0, WriteBakeGLSolidImage(dir.filePath(QString("source%1.png").arg(i)), aanColors[i]));
            SGeometryBatch batch;
            batch.m_pMesh = apMeshes.back().get();
            batch.m_eGeometryType = SGeometryBatch::Caps;
            batch.m_nMaterialId = 3 + i;
            geometry.AddBatch(batch);
        }
        // Copied before the unwrap, because a successful bake replaces these names in the
        // materials. The unwritable case compares against them afterwards.
        std::string astrSources[2];
        for (int i = 0; i < c.m_nCharts; ++i)
            astrSources[i] = geometry.m_mapMaterials[3 + i].Maps[0].TexFilename;
        if (c.m_bFolderGone)
        {
            // Only the geometry's output folder goes. The source images are in dir and can still
            // be read, so the failure comes from writing alone.
            ASSERT_TRUE(QDir(QString::fromStdString(geometry.GetTemporaryFolder())).removeRecursively());
        }
        // Returns true even in the unwritable case. The failure shows in the empty chart map and
        // in the console text, not in the return value.
        ASSERT_TRUE(geometry.UnwrapGeometry("tree.obj", nullptr, false, false, nullptr));
        // Nothing written leaves no charts to place texture coordinates in.
        ASSERT_EQ(geometry.m_mapBakedMaterials.size(), std::size_t(c.m_bFolderGone ? 0 : c.m_nCharts));
        const std::string strText = app.TakeText();
        if (c.m_bFolderGone)
        {
            // Reported, and no material names a map that is not there: they keep their own.
            EXPECT_NE(strText.find("could not be written"), std::string::npos) << strText;
            for (int i = 0; i < c.m_nCharts; ++i)
                EXPECT_EQ(geometry.m_mapMaterials[3 + i].Maps[0].TexFilename, astrSources[i]);
            continue;
        }
        EXPECT_EQ(strText.find("warning"), std::string::npos) << strText;

        std::vector<std::array<int, 4>> aRects;
        for (const auto& [key, chart] : geometry.m_mapBakedMaterials)
        {
            // Looked up after the bake, so slot 0 now names the baked colour map and slot 1 the
            // baked opacity map.
            const CAssets::SMaterial& material = geometry.m_mapMaterials[key.m_nMaterialId];
            std::string strColor = material.Maps[0].TexFilename;
            std::string strOpacity = material.Maps[1].TexFilename;
            if (c.m_bUdim)
            {
                ASSERT_NE(strColor.find(".<UDIM>."), std::string::npos) << strColor;
                // The material keeps one name for all tiles with a placeholder in it. Swapping its
                // six characters for the chart's tile number gives the real file: with tile 1001,
                // "a.<UDIM>.tif" becomes "a.1001.tif".
                strColor.replace(strColor.find("<UDIM>"), 6, std::to_string(chart.m_nTile));
                strOpacity.replace(strOpacity.find("<UDIM>"), 6, std::to_string(chart.m_nTile));
            }
            FIBITMAP* pColor = FreeImage_Load(FIF_TIFF, strColor.c_str(), 0);
            FIBITMAP* pOpacity = FreeImage_Load(FIF_TIFF, strOpacity.c_str(), 0);
            ASSERT_NE(pColor, nullptr) << strColor;
            ASSERT_NE(pOpacity, nullptr) << strOpacity;
            const int W = int(FreeImage_GetWidth(pColor));
            const int H = int(FreeImage_GetHeight(pColor));
            if (c.m_bUdim)
            {
                EXPECT_EQ(W, int(chart.m_vSize[0]));
                EXPECT_EQ(H, int(chart.m_vSize[1]));
                // A tile holds a single chart that fills it, so the rectangle is the whole image.
                aRects.push_back({0, 0, W, H});
            }
            else
            {
                // Only the width is compared with the requested size; the height is taken as the
                // bake chose it.
                EXPECT_EQ(W, c.m_nSize);
                // Offset and extent are fractions of the atlas, and the rectangle is left, bottom,
                // right, top, cut down to whole pixels. With a width of 90, an offset of 0.5 and
                // an extent of 0.25 run from 45 to 67 (67.5 cut).
                aRects.push_back({int(chart.m_vAtlasOffset[0] * float(W)), int(chart.m_vAtlasOffset[1] * float(H)),
                                  int((chart.m_vAtlasOffset[0] + chart.m_vAtlasExtent[0]) * float(W)),
                                  int((chart.m_vAtlasOffset[1] + chart.m_vAtlasExtent[1]) * float(H))});
            }
            const std::array<int, 4>& r = aRects.back();
            // Material ids start at 3, so id 3 picks the first colour and id 4 the second.
            const std::array<int, 3>& expected = aanColors[key.m_nMaterialId - 3];
            // One pixel is left out along each side, where the cut to whole pixels may be off or
            // the chart's edge may blend. For a rectangle from 45 to 67 the columns checked are 46
            // to 65.
            for (int y = r[1] + 1; y < r[3] - 1; ++y)
                for (int x = r[0] + 1; x < r[2] - 1; ++x)
                {
                    // ASSERT stops at the first bad pixel; EXPECT would print a line for each of
                    // thousands.
                    ASSERT_TRUE(BakeGLColorNear(BakeGLPixel(pColor, x, y), expected)) << x << ", " << y;
                    ASSERT_EQ(BakeGLPixel(pOpacity, x, y)[0], 255) << x << ", " << y;
                }
            if (!c.m_bUdim)
            {
                // Outside every chart placed so far the opacity is background.
                int nOutside = 0;
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x)
                    {
                        bool bNear = false;
                        for (const auto& q : aRects)
                            bNear = bNear || (x >= q[0] - 1 && x <= q[2] && y >= q[1] - 1 && y <= q[3]);
                        // While only the first rectangle is known, the second chart's pixels would
                        // look like background although their opacity is 255, so nothing is
                        // checked until both are in the list. With a single chart this check never
                        // runs.
                        if (bNear || aRects.size() < 2)
                            continue;
                        ++nOutside;
                        ASSERT_EQ(BakeGLPixel(pOpacity, x, y)[0], 0) << x << ", " << y;
                    }
                if (aRects.size() == 2)
                {
                    // Shows that the loop did meet background pixels; had the charts covered the
                    // whole atlas, it would have passed without testing anything.
                    EXPECT_GT(nOutside, 0);
                }
            }
            FreeImage_Unload(pColor);
            FreeImage_Unload(pOpacity);

            for (int nSlot = 0; nSlot < CAssets::c_nTextureSlots; ++nSlot)
            {
                std::string strFile = material.Maps[std::size_t(nSlot)].TexFilename;
                if (c.m_bUdim && strFile.find("<UDIM>") != std::string::npos)
                    strFile.replace(strFile.find("<UDIM>"), 6, "1001");
                EXPECT_TRUE(strFile.empty() || QFileInfo::exists(QString::fromStdString(strFile))) << nSlot;
            }
            // An atlas's normal map, flat in every chart and padded out from them, needs no file;
            // UDIM tiles are all written.
            EXPECT_EQ(material.Maps[2].TexFilename.empty(), !c.m_bUdim);
        }
        // The baked files live in the export's own temporary folder, gone with the geometry.
        const std::string strBaked = geometry.m_mapMaterials[3].Maps[0].TexFilename;
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // that the name begins with the folder.
        EXPECT_EQ(strBaked.rfind(geometry.GetTemporaryFolder(), 0), 0u) << strBaked;
    }
}

// An unwrapped branch chart whose weld blends half in the parent's material: the colour map mixes
// the two by the blend mesh's opacity, and the displacement map holds the vertices' depth.
TEST(CUnwrapBakeRenderer, LayersBlendMeshesAndWritesTheDisplacement)
{
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    // The same scene is baked in both layouts; the pixels expected are equal and only the file
    // names differ.
    for (const bool bUdim : {false, true})
    {
        SCOPED_TRACE(bUdim ? "UDIM" : "atlas");
        CCaptureConsoleApp app;
        app.SetHeadless(true);
        QTemporaryDir dir;
        CTreeModel model;
        SExportOptions o;
        o.m_bUnwrapUVs = true;
        CTreeGeometry geometry(model, o);
        CBakeGLSettings settings;
        SetBakeGLBranchChart(settings, bUdim);
        geometry.m_pUnwrapSettings = &settings;
        CUnwrapBakeRenderer renderer;
        geometry.m_pUnwrapBakeRenderer = &renderer;
        AddBakeGLLayerMaterials(geometry, dir);
        std::unique_ptr<SSkinMesh> pSkin = MakeExportGridMesh(2, 2);
        std::unique_ptr<SSkinMesh> pWeld = MakeExportGridMesh(2, 2);
        ASSERT_NE(pSkin->m_pVertexExtras, nullptr);
        // Both grids are made with the same arguments, so one count serves both. Depth goes into
        // the skin's extras as 0.25 and opacity into the weld's vertices as 0.5. Each is the same
        // at all vertices, so interpolation leaves it unchanged across the chart.
        for (std::uint32_t k = 0; k < pSkin->m_uiNumVertices; ++k)
        {
            pSkin->m_pVertexExtras[k].m_afValues7[2] = 0.25f;
            pWeld->m_pVertices[k].m_afLodData[3] = 0.5f;
        }
        SGeometryBatch batch;
        batch.m_pMesh = pSkin.get();
        batch.m_eGeometryType = SGeometryBatch::Branches;
        batch.m_nMaterialId = 3;
        batch.m_nPartIndex = 1;
        // The weld is not a batch of its own: it travels with the skin's batch and brings material
        // 4 to be laid over material 3. That is why one baked material is expected below.
        batch.m_pBlendMesh = pWeld.get();
        batch.m_nBlendMaterialId = 4;
        geometry.AddBatch(batch);
        ASSERT_TRUE(geometry.UnwrapGeometry("tree.obj", nullptr, true, false, nullptr));
        ASSERT_EQ(geometry.m_mapBakedMaterials.size(), 1u);
        ASSERT_TRUE(geometry.m_mapBakedMaterials.begin()->second.m_bUnwrapped);
        EXPECT_EQ(app.TakeText().find("warning"), std::string::npos);

        const std::string strBase = geometry.m_strBakeBaseName;
        const std::string strColor = strBase + (bUdim ? ".1001.tif" : ".tif");
        // The displacement file is marked with a number in the UDIM layout and with a word in the
        // atlas layout, so both spellings have to be kept in step with the bake.
        const std::string strDepth = strBase + (bUdim ? "_12.1001.tif" : "_VertexDisplacement.tif");
        // In the UDIM layout the material holds the placeholder name, while strColor is the tile's
        // file that can be opened.
        EXPECT_EQ(geometry.m_mapMaterials[3].Maps[0].TexFilename, bUdim ? strBase + ".<UDIM>.tif" : strColor);
        for (const auto& [strFile, expected] :
             {std::make_pair(strColor, std::array<int, 3>{115, 100, 65}), std::make_pair(strDepth, std::array<int, 3>{64, 64, 64})})
        {
            FIBITMAP* pImage = FreeImage_Load(FIF_TIFF, strFile.c_str(), 0);
            ASSERT_NE(pImage, nullptr) << strFile;
            const int W = int(FreeImage_GetWidth(pImage));
            const int H = int(FreeImage_GetHeight(pImage));
            // The centre is the point farthest from the chart's edges, where padding or blending
            // could change the value.
            EXPECT_TRUE(BakeGLColorNear(BakeGLPixel(pImage, W / 2, H / 2), expected)) << strFile << ": "
                << BakeGLPixel(pImage, W / 2, H / 2)[0] << ", " << BakeGLPixel(pImage, W / 2, H / 2)[1] << ", "
                << BakeGLPixel(pImage, W / 2, H / 2)[2];
            FreeImage_Unload(pImage);
        }
    }
}

// An object image of several objects keeps every batch in its own texture space: each is drawn
// where its texture coordinates put it (not unwrapped, not where its vertices' image places are),
// the colour map at the asked path and the other channels beside it.
TEST(CUnwrapBakeRenderer, ObjectImageDrawsEveryBatchAtItsOwnTextureCoordinates)
{
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    SObjectImageRun run;
    CCaptureConsoleApp& app = run.m_app;
    QTemporaryDir& dir = run.m_dir;
    CTreeGeometry& geometry = run.m_geometry;
    // No unwrap settings are assigned in this test: the object image is drawn without them.
    geometry.m_pUnwrapBakeRenderer = &run.m_renderer;
    geometry.m_bObjectImageMode = true;
    geometry.m_bMultiObjectImage = true;
    geometry.m_vObjectImageSize[0] = geometry.m_vObjectImageSize[1] = 32.0f;
    const std::array<int, 3> aanColors[2] = {{200, 40, 40}, {30, 160, 90}};
    std::unique_ptr<SSkinMesh> apMeshes[2];
    for (int i = 0; i < 2; ++i)
    {
        CAssets::SMaterial& material = geometry.m_mapMaterials[3 + i];
        material.ID = 3 + i;
        material.Maps[0].SetFile(0, WriteBakeGLSolidImage(dir.filePath(QString("object%1.png").arg(i)), aanColors[i]));
        // The first object in the lower left quarter of texture space, the second in the upper right.
        apMeshes[i] = MakeExportGridMesh(1, 1);
        ASSERT_NE(apMeshes[i]->m_pVertexExtras, nullptr);
        for (std::uint32_t k = 0; k < apMeshes[i]->m_uiNumVertices; ++k)
        {
            float* t = apMeshes[i]->m_pVertices[k].m_afTexCoords;
            // Halves the coordinates and shifts them by half for the second object. A corner at
            // (1, 1) lands at (0.5, 0.5) for the first object and stays at (1, 1) for the second.
            t[0] = 0.5f * t[0] + 0.5f * float(i);
            t[1] = 0.5f * t[1] + 0.5f * float(i);
            // A decoy: all vertices get the same image place, (0.95, 0.95). If the renderer drew
            // by these values, each mesh would shrink to one point near pixel 30 and the checks at
            // pixels 8 and 24 would fail.
            apMeshes[i]->m_pVertexExtras[k].m_afValues0[0] = apMeshes[i]->m_pVertexExtras[k].m_afValues0[1] = 0.95f;
        }
        SGeometryBatch batch;
        batch.m_pMesh = apMeshes[i].get();
        batch.m_eGeometryType = SGeometryBatch::Meshes;
        batch.m_nMaterialId = 3 + i;
        geometry.AddBatch(batch);
    }
    const QString strPath = dir.filePath("objects.png");
    ASSERT_TRUE(geometry.RenderObjectImage(strPath.toStdString())) << app.TakeText();
    FIBITMAP* pColor = FreeImage_Load(FIF_PNG, strPath.toUtf8().constData(), 0);
    // The opacity file's name is the asked name with "_Opacity" put before the extension.
    FIBITMAP* pOpacity = FreeImage_Load(FIF_PNG, dir.filePath("objects_Opacity.png").toUtf8().constData(), 0);
    ASSERT_NE(pColor, nullptr);
    ASSERT_NE(pOpacity, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(pColor), 32u);
    // In a 32 pixel image the quarters span pixels 0 to 15 and 16 to 31, so 8 and 24 are near
    // their middles. Rows count from the bottom, so (8, 8) is in the lower left, where the first
    // object lies.
    EXPECT_TRUE(BakeGLColorNear(BakeGLPixel(pColor, 8, 8), aanColors[0]));
    EXPECT_TRUE(BakeGLColorNear(BakeGLPixel(pColor, 24, 24), aanColors[1]));
    // Wide limits are enough here, above 200 for covered and below 50 for empty, because the
    // question is only whether something was drawn.
    EXPECT_GT(BakeGLPixel(pOpacity, 8, 8)[1], 200);
    EXPECT_GT(BakeGLPixel(pOpacity, 24, 24)[1], 200);
    // Lower right, then upper left: the two quarters that neither object's coordinates reach.
    EXPECT_LT(BakeGLPixel(pOpacity, 24, 8)[1], 50) << "nothing lies there in texture space";
    EXPECT_LT(BakeGLPixel(pOpacity, 8, 24)[1], 50);
    FreeImage_Unload(pColor);
    FreeImage_Unload(pOpacity);
    // The files are the caller's: the geometry keeps no list of them to remove.
    EXPECT_TRUE(geometry.m_aTemporaryFiles.empty());
}

// A masked blend mesh fades through the installed mask it names: at the mask's seam row it covers
// its batch as its opacity says, near its far edge the soft gradient hides it. An unmasked layer,
// and one whose mask is not installed, cover by their opacity alone.
TEST(CUnwrapBakeRenderer, MaskedBlendMeshesFadeThroughTheirMask)
{
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    struct SCase
    {
        const char* m_pName;
        bool m_bMasked;
        bool m_bInstalled;
        float m_fMaskV;
        std::array<int, 3> m_anExpected;
    };
    // The two middle cases differ only in the height at which the mask is read, 0 or 0.95, so the
    // change from green to red comes from the mask alone. The first and last case read at 0.95 as
    // well and still expect green, which shows that without a usable mask the height has no
    // effect.
    const SCase aCases[] = {{"unmasked", false, true, 0.95f, kanBakeGLOver},
                            {"masked at the seam", true, true, 0.0f, kanBakeGLOver},
                            {"masked far from the seam", true, true, 0.95f, kanBakeGLBelow},
                            {"mask not installed", true, false, 0.95f, kanBakeGLOver}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        CCaptureConsoleApp app;
        app.SetHeadless(true);
        app.SetOpenGLAllowed(true);
        QTemporaryDir dir;
        CTreeModel model;
        // Batches name a mask by its place in this list, so the index is looked up by name. A
        // missing mask gives -1, which the next line turns into a clear message.
        const int nGradient = int(model.GetBlendMaskNames().indexOf(QStringLiteral("Soft gradient")));
        ASSERT_GE(nGradient, 0) << "the standard blend masks are not installed";
        SExportOptions o;
        o.m_bUnwrapUVs = true;
        CTreeGeometry geometry(model, o);
        CBakeGLSettings settings;
        SetBakeGLBranchChart(settings, false);
        geometry.m_pUnwrapSettings = &settings;
        CUnwrapBakeRenderer renderer;
        geometry.m_pUnwrapBakeRenderer = &renderer;
        AddBakeGLLayerMaterials(geometry, dir);
        std::unique_ptr<SSkinMesh> pSkin = MakeExportGridMesh(2, 2);
        std::unique_ptr<SSkinMesh> pBlend = MakeExportGridMesh(2, 2);
        for (std::uint32_t k = 0; k < pBlend->m_uiNumVertices; ++k)
        {
            SMeshVertex& vertex = pBlend->m_pVertices[k];
            // Full opacity, so the layer hides the red completely unless the mask reduces it.
            vertex.m_afLodData[3] = 1.0f;
            // Around the mask in U, at one height of it, reading the bottom mask.
            vertex.m_sAttributes.m_afValues[0] = vertex.m_afTexCoords[0];
            vertex.m_sAttributes.m_afValues[1] = c.m_fMaskV;
            vertex.m_sAttributes.m_afValues[2] = 0.0f;
        }
        SGeometryBatch batch;
        batch.m_pMesh = pSkin.get();
        batch.m_eGeometryType = SGeometryBatch::Branches;
        batch.m_nMaterialId = 3;
        batch.m_nPartIndex = 1;
        batch.m_pBlendMesh = pBlend.get();
        batch.m_nBlendMaterialId = 4;
        batch.m_bBlendMask = c.m_bMasked;
        // Both mask slots get the same index, so the outcome does not hang on which of them is
        // read. The index 1000 plays the mask that is not installed.
        batch.m_nBlendTexture0 = batch.m_nBlendTexture1 = c.m_bInstalled ? nGradient : 1000;
        geometry.AddBatch(batch);
        ASSERT_TRUE(geometry.UnwrapGeometry("tree.obj", nullptr, true, false, nullptr));
        // These cases use the atlas layout, so the name has no tile number.
        const std::string strColor = geometry.m_strBakeBaseName + ".tif";
        FIBITMAP* pImage = FreeImage_Load(FIF_TIFF, strColor.c_str(), 0);
        ASSERT_NE(pImage, nullptr) << strColor;
        const int W = int(FreeImage_GetWidth(pImage));
        const int H = int(FreeImage_GetHeight(pImage));
        const std::array<int, 3> anPixel = BakeGLPixel(pImage, W / 2, H / 2);
        EXPECT_TRUE(BakeGLColorNear(anPixel, c.m_anExpected)) << anPixel[0] << ", " << anPixel[1] << ", " << anPixel[2];
        FreeImage_Unload(pImage);
    }
}
