#include "render/CTexturePackRenderer.h"

#include "assets/CAssets.h"
#include "export/TexturePackerFiles.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/textures/SPackedTexture.h"
#include "model/CTreeModel.h"
#include "render/COffscreenGLContext.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/GLTestApplication.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    CPackingApp app;
    app.SetHeadless(true);
    QTemporaryDir dir;
    app.m_strFolder = dir.path();
    WriteFile(dir.path() + "/Test.xml", "<ArborvaneTexturePacker Shader=\"Flat.glsl\">"
                                        "<Texture0 Suffix=\"_Color\"/>"
                                        "<Texture2 Suffix=\"_Flat\"/>"
                                        "<Texture3 Suffix=\"_Index\" Type=\"FullTexture\"/>"
                                        "</ArborvaneTexturePacker>");
    WriteFile(dir.path() + "/Flat.glsl",
              "vec4 PackTexture(int nOutput, vec4 vColorOpacity, vec4 vNormalGloss, vec4 vSpecularMetal,\n"
              "                 vec4 vSubsurface, vec4 vCustomAO, vec4 vCustom2Height)\n"
              "{\n"
              "    if (nOutput == 0) return vec4(vColorOpacity.rgb * 0.5, 1.0);\n"
              "    if (nOutput == 2) return vec4(0.2, 0.4, 0.6, 1.0);\n"
              "    return vec4(g_fPackOutputIndex / 10.0, 0.0, 0.0, 1.0);\n"
              "}\n");
    std::vector<SPackedTexture> aOutputs;
    ASSERT_TRUE(PackWhiteMaterial(dir.path(), "Test", aOutputs));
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
    EXPECT_EQ(aOutputs[3].m_strFile, "Bark_Index.png");
    EXPECT_FALSE(aOutputs[1].m_bUsed);
}

TEST(CTexturePackRenderer, PacksThroughAPackerTheWriterMade)
{
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    CPackingApp app;
    app.SetHeadless(true);
    QTemporaryDir dir;
    app.m_strFolder = dir.path();
    TexturePackerFiles::STexture first;
    first.m_strSuffix = "_Mixed";
    first.m_bSrgb = false;
    // White red, black green, rough (1 - gloss) blue, opacity alpha.
    first.m_anSource = {1, 0, 9, 3};
    TexturePackerFiles::STexture second;
    second.m_strSuffix = "_Gray";
    second.m_anSource = {2, 5, 17, 1};
    second.m_anComponent = {3, 1, 0, 2};
    QString strError;
    ASSERT_TRUE(TexturePackerFiles::Write(dir.path(), "Written", {first, second}, strError)) << strError.toStdString();
    std::vector<SPackedTexture> aOutputs;
    ASSERT_TRUE(PackWhiteMaterial(dir.path(), "Written", aOutputs)) << app.TakeText();
    ASSERT_GE(aOutputs.size(), 2u);
    ASSERT_TRUE(aOutputs[0].m_bUsed);
    EXPECT_NEAR(aOutputs[0].m_afColor[0], 1.0f, 0.01f);
    EXPECT_NEAR(aOutputs[0].m_afColor[1], 0.0f, 0.01f);
    EXPECT_NEAR(aOutputs[0].m_afColor[3], 1.0f, 0.01f);
    ASSERT_TRUE(aOutputs[1].m_bUsed);
    // The luminance of white stays white; the flat normal's green 0.5 goes through the sRGB curve.
    EXPECT_NEAR(aOutputs[1].m_afColor[0], 1.0f, 0.01f);
    EXPECT_NEAR(aOutputs[1].m_afColor[1], 0.7354f, 0.01f);
    EXPECT_NEAR(aOutputs[1].m_afColor[3], 1.0f, 0.01f);
}
