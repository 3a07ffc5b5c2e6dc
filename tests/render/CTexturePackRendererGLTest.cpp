/*
 * Runs CTexturePackRenderer on a live OpenGL context with packers written to a temporary folder.
 * CPackingApp points the folder lookup there, so an SPackingFolder has to exist before a packer is
 * loaded. Two tests go through CTreeGeometry::PackTextures to the colours and file names in
 * SPackedTexture, one with a handwritten packer and one with a packer from
 * TexturePackerFiles::Write. The last test drives the renderer directly, in the order begin,
 * reserve, set input, render, end, and compares the bytes drawn.
 */
#include "render/CTexturePackRenderer.h"

#include "assets/CAssets.h"
#include "export/TexturePackerFiles.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/textures/SFloatImage.h"
#include "geometry/textures/SPackedTexture.h"
#include "model/CTreeModel.h"
#include "render/COffscreenGLContext.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/GLTestApplication.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

class CPackingApp : public CCaptureConsoleApp
{
public:
    QString GetTexturePackingFolder() override { return m_strFolder; }
    QString m_strFolder;
};

// A headless application whose packers are read from a temporary folder.
struct SPackingFolder
{
    // Both members are built before this body runs, so the temporary folder already exists when
    // its path is handed to the application.
    SPackingFolder()
    {
        m_app.SetHeadless(true);
        m_app.m_strFolder = m_dir.path();
    }
    CPackingApp m_app;
    QTemporaryDir m_dir;
};

// A packing function of the six inputs with this body.
std::string PackingFunction(const char* pBody)
{
    // Only the signature and braces are added, so the body must bring whole statements and return
    // on every path, as Flat.glsl does with a plain return after its two tests.
    return std::string("vec4 PackTexture(int nOutput, vec4 vColorOpacity, vec4 vNormalGloss, vec4 vSpecularMetal,\n"
                       "                 vec4 vSubsurface, vec4 vCustomAO, vec4 vCustom2Height)\n"
                       "{\n") +
           pBody + "}\n";
}

// ASSERT_TRUE needs a function that returns void, and on failure it leaves only this function: the
// calling test is marked failed but runs on.
void WriteFile(const QString& strPath, const char* pText)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pText);
}

// Packs a material of flat white maps with the packer of that name from the folder.
bool PackWhiteMaterial(const QString& strFolder, const char* szPacker, std::vector<SPackedTexture>& aOutputs)
{
    QDir().mkpath(strFolder + "/out");
    CTreeModel model;
    CTreeGeometry geometry(model, SExportOptions());
    // The packer goes by its bare name: "Test" here stands for Test.xml in the packing folder.
    geometry.m_sOptions.m_strTexturePacking = szPacker;
    CTexturePackRenderer renderer;
    geometry.m_pTexturePackRenderer = &renderer;
    CAssets::SMaterial material;
    material.Name = "Bark_Mat";
    material.ID = 4;
    for (CAssets::STextureSlot& slot : material.Maps)
    {
        slot.TexFilename.clear();
        slot.Generate.Edit().Type = 0;
        slot.ColorX = slot.ColorY = slot.ColorZ = 1.0f;
    }
    return geometry.PackTextures(material, (strFolder + "/out/tree.fbx").toStdString(), aOutputs, false, nullptr);
}

} // namespace

TEST(CTexturePackRenderer, PacksOutputsThroughThePackersFunction)
{
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    SPackingFolder folder;
    WriteFile(folder.m_dir.path() + "/Test.xml", "<ArborvaneTexturePacker Shader=\"Flat.glsl\">"
                                        "<Texture0 Suffix=\"_Color\"/>"
                                        "<Texture2 Suffix=\"_Flat\"/>"
                                        "<Texture3 Suffix=\"_Index\" Type=\"FullTexture\"/>"
                                        "</ArborvaneTexturePacker>");
    WriteFile(folder.m_dir.path() + "/Flat.glsl",
              PackingFunction("    if (nOutput == 0) return vec4(vColorOpacity.rgb * 0.5, 1.0);\n"
                              "    if (nOutput == 2) return vec4(0.2, 0.4, 0.6, 1.0);\n"
                              "    return vec4(g_fPackOutputIndex / 10.0, 0.0, 0.0, 1.0);\n")
                  .c_str());
    std::vector<SPackedTexture> aOutputs;
    ASSERT_TRUE(PackWhiteMaterial(folder.m_dir.path(), "Test", aOutputs));
    // The list is indexed by output number, not by count of elements: Texture3 is the highest,
    // which gives 4 entries, and the missing Texture1 stays in place as an unused one.
    ASSERT_EQ(aOutputs.size(), 4u);
    // Flat outputs become colours, read back from the graphics card.
    ASSERT_TRUE(aOutputs[0].m_bUsed);
    EXPECT_NEAR(aOutputs[0].m_afColor[0], 0.5f, 0.01f);
    ASSERT_TRUE(aOutputs[2].m_bUsed);
    EXPECT_NEAR(aOutputs[2].m_afColor[0], 0.2f, 0.01f);
    EXPECT_NEAR(aOutputs[2].m_afColor[1], 0.4f, 0.01f);
    EXPECT_NEAR(aOutputs[2].m_afColor[2], 0.6f, 0.01f);
    // The pass's output index reaches the function.
    ASSERT_TRUE(aOutputs[3].m_bUsed);
    // This output is one flat value too, but its FullTexture type makes it a file instead of a
    // colour. The name drops the material's "_Mat" ending: "Bark_Mat" with "_Index" gives
    // "Bark_Index.png".
    EXPECT_EQ(aOutputs[3].m_strFile, "Bark_Index.png");
    EXPECT_FALSE(aOutputs[1].m_bUsed);
}

TEST(CTexturePackRenderer, PacksThroughAPackerTheWriterMade)
{
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    SPackingFolder folder;
    TexturePackerFiles::STexture first;
    first.m_strSuffix = "_Mixed";
    first.m_bSrgb = false;
    // White red, black green, rough (1 - gloss) blue, opacity alpha.
    first.m_anSource = {1, 0, 9, 3};
    TexturePackerFiles::STexture second;
    second.m_strSuffix = "_Gray";
    second.m_anSource = {2, 5, 17, 1};
    // Runs parallel to m_anSource: red takes the luminance (3) of its source, green takes the
    // green channel (1) of the normal.
    second.m_anComponent = {3, 1, 0, 2};
    QString strError;
    ASSERT_TRUE(TexturePackerFiles::Write(folder.m_dir.path(), "Written", {first, second}, strError)) << strError.toStdString();
    std::vector<SPackedTexture> aOutputs;
    ASSERT_TRUE(PackWhiteMaterial(folder.m_dir.path(), "Written", aOutputs)) << folder.m_app.TakeText();
    ASSERT_GE(aOutputs.size(), 2u);
    ASSERT_TRUE(aOutputs[0].m_bUsed);
    EXPECT_NEAR(aOutputs[0].m_afColor[0], 1.0f, 0.01f);
    EXPECT_NEAR(aOutputs[0].m_afColor[1], 0.0f, 0.01f);
    EXPECT_NEAR(aOutputs[0].m_afColor[3], 1.0f, 0.01f);
    ASSERT_TRUE(aOutputs[1].m_bUsed);
    // The luminance of white stays white; the flat normal's green 0.5 goes through the sRGB curve.
    EXPECT_NEAR(aOutputs[1].m_afColor[0], 1.0f, 0.01f);
    // 1.055 * 0.5^(1/2.4) - 0.055 = 0.7354. The second texture leaves m_bSrgb at its default,
    // while the first switches it off.
    EXPECT_NEAR(aOutputs[1].m_afColor[1], 0.7354f, 0.01f);
    EXPECT_NEAR(aOutputs[1].m_afColor[3], 1.0f, 0.01f);
}

TEST(CTexturePackRenderer, InputsTakenIntoStorageMadeAheadDrawAsInputsTakenDirectly)
{
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    SPackingFolder folder;
    // The pass values are read, as every packing function's must be.
    WriteFile(folder.m_dir.path() + "/Color.glsl",
              PackingFunction("    return g_fPackOutputIndex > 0.5 ? vec4(0.0) : vColorOpacity;\n").c_str());
    const auto makeInput = []() {
        SFloatImage image;
        image.m_nWidth = image.m_nHeight = 4;
        image.m_nChannels = 4;
        // Red climbs and blue falls from texel to texel, so no two texels are equal and a shifted
        // or stretched input shows: texel 5 is (0.33, 0.25, 0.67, 1).
        for (int n = 0; n < 16; ++n)
            image.m_aData.insert(image.m_aData.end(), {float(n) / 15.0f, 0.25f, 1.0f - float(n) / 15.0f, 1.0f});
        return image;
    };
    // Storage of no input, of the input's size, of another size; an input of no pixels after storage.
    struct SCase
    {
        const char* pName;
        // Side of the square storage made ahead; 0 makes none.
        int nReserved;
        bool bPixels;
    };
    // An input of no pixels is expected to read as opaque white, even though storage was reserved
    // for it.
    const std::vector<std::uint8_t> aWhite(4 * 4 * 4, 255);
    // Filled by the "direct" case, which therefore has to stay first in the list: the later cases
    // compare against it.
    std::vector<std::uint8_t> aDirect;
    for (const SCase& c : {SCase{"direct", 0, true}, SCase{"same size", 4, true}, SCase{"other size", 8, true},
                           SCase{"no pixels", 4, false}})
    {
        SCOPED_TRACE(c.pName);
        // A new renderer for each case keeps one case's input storage from reaching the next.
        CTexturePackRenderer renderer;
        ASSERT_TRUE(renderer.BeginPacking("Color.glsl")) << folder.m_app.TakeText();
        if (c.nReserved > 0)
            renderer.ReservePackingInput(0, c.nReserved, c.nReserved);
        SFloatImage input = c.bPixels ? makeInput() : SFloatImage();
        ASSERT_TRUE(renderer.SetPackingInput(0, input));
        std::vector<std::uint8_t> aPixels(4 * 4 * 4, 0);
        // The default pass values must leave the output index at 0.5 or below; above that the
        // shader returns zeros and the white comparison fails.
        ASSERT_TRUE(renderer.RenderPackedOutput(STexturePackPassValues(), 4, 4, aPixels.data()));
        renderer.EndPacking();
        if (!c.bPixels)
            EXPECT_EQ(aPixels, aWhite);
        else if (c.nReserved == 0)
            aDirect = aPixels;
        else
            EXPECT_EQ(aPixels, aDirect);
    }
    // The direct draw is not all one colour, so that the others compare pixel by pixel.
    ASSERT_EQ(aDirect.size(), 64u);
    // Compares the first and last pixels, opposite corners of the gradient. They differ whichever
    // way up the rows are read: texels 0 and 15, or 12 and 3 with red 0.8 against 0.2.
    EXPECT_NE(std::vector<std::uint8_t>(aDirect.begin(), aDirect.begin() + 4),
              std::vector<std::uint8_t>(aDirect.end() - 4, aDirect.end()));
}
