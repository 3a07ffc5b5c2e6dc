#include "render/CModelRenderer.h"
#include <GL/glew.h>

#include "framework/SBox.h"
#include "mesh/CTreeBuffer.h"
#include "model/generators/CGenerator.h"
#include "assets/CAssets.h"
#include "render/COffscreenGLContext.h"
#include "render/COffscreenModelView.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/SampleTree.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

constexpr int knSize = 256;
const float kafBackground[4] = {0.0f, 0.0f, 1.0f, 1.0f};

struct SPixel
{
    int r, g, b;
    bool IsBackground() const { return r == 0 && g == 0 && b == 255; }
};

SPixel At(const std::vector<std::uint8_t>& aRgba, int x, int y)
{
    const std::uint8_t* p = &aRgba[(std::size_t(y) * knSize + std::size_t(x)) * 4];
    return {p[0], p[1], p[2]};
}

QImage ToImage(const std::vector<std::uint8_t>& aRgba)
{
    QImage image(aRgba.data(), knSize, knSize, knSize * 4, QImage::Format_RGBA8888);
    return image.mirrored();
}

class CModelRendererSample : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(EnsureGuiApplication());
        ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    }

    void Load(const char* szPath)
    {
        ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent());
        m_tree.m_app.SetOpenGLAllowed(true);
        ASSERT_TRUE(m_tree.Load(szPath));
        m_pRenderer = std::make_unique<CModelRenderer>(m_tree.Model());
        ASSERT_TRUE(m_tree.Model().ComputeHeadless(0));
        m_tree.Model().GetBoundingBox(m_box);
        ASSERT_TRUE(m_box.IsValid());
    }

    std::vector<std::uint8_t> Render()
    {
        std::vector<std::uint8_t> aRgba;
        const SCameraView view = COffscreenModelView::FrameFront(m_box, knSize, knSize);
        EXPECT_TRUE(COffscreenModelView::Render(m_tree.Model(), view, kafBackground, aRgba));
        return aRgba;
    }

    SSampleTree m_tree;
    std::unique_ptr<CModelRenderer> m_pRenderer;
    SBox m_box;
};

TEST_F(CModelRendererSample, DrawsTheTreeWhereItProjects)
{
    Load(getenv("AV_SAMPLE") ? getenv("AV_SAMPLE") : "Games/Linden.avp");
    printf("box %f %f %f - %f %f %f\n", m_box.m_vecMin.x, m_box.m_vecMin.y, m_box.m_vecMin.z, m_box.m_vecMax.x, m_box.m_vecMax.y, m_box.m_vecMax.z);
    for (CGenerator* g : m_tree.Model().GetComputeOrder())
    {
        printf("gen %s rows %zu batchnode %p\n", qPrintable(g->GetName()), g->GetRenderRows().size(), (void*)g->GetBatchNode());
        for (auto& row : g->GetRenderRows())
            for (auto& bucket : row)
                for (auto& [key, b] : bucket)
                {
                    const SBox& bb = b->GetBounds();
                    for (int k = 0; k < 4 && k < (int)b->GetVertexCount(); ++k) { auto& v = b->GetVertices()[k]; printf("   v %f %f %f n %f %f %f uv %f %f %f %f lod %f %f %f %f anc %f %f %f %f\n", v.m_vecPosition.x, v.m_vecPosition.y, v.m_vecPosition.z, v.m_vecNormal.x, v.m_vecNormal.y, v.m_vecNormal.z, v.m_afTexCoords[0], v.m_afTexCoords[1], v.m_afTexCoords[2], v.m_afTexCoords[3], v.m_afLodData[0], v.m_afLodData[1], v.m_afLodData[2], v.m_afLodData[3], v.m_afAnchor[0], v.m_afAnchor[1], v.m_afAnchor[2], v.m_afAnchor[3]); }
                    printf("   idx %u %u %u prim %d lines %d\n", b->GetIndices()[0], b->GetIndices()[1], b->GetIndices()[2], (int)b->GetPrimitive(), (int)b->m_bLines);
                    printf("  class %d mat %u verts %u idx %u  %f %f %f - %f %f %f\n", key.first, key.second, b->GetVertexCount(), b->GetIndexCount(), bb.m_vecMin.x, bb.m_vecMin.y, bb.m_vecMin.z, bb.m_vecMax.x, bb.m_vecMax.y, bb.m_vecMax.z);
                }
    }
    const std::vector<std::uint8_t> aRgba = Render();
    ToImage(aRgba).save(QDir::tempPath() + "/Linden.png");
    for (auto& m : m_tree.Model().GetAssets()->GetMaterials()) printf("mat %d %s tex0 '%s' comb %u tint %f %f %f\n", m.ID, m.Name.c_str(), m.Maps[0].TexFilename.c_str(), m.m_aCombinedTextures[0], m.Maps[0].ColorX, m.Maps[0].ColorY, m.Maps[0].ColorZ);
    for (int y = 0; y < knSize; y += 8) { SPixel p = At(aRgba, 128, y); printf("row %d: %d %d %d\n", y, p.r, p.g, p.b); }
    { GLint vp[4]; glGetIntegerv(GL_VIEWPORT, vp); GLint sc[4]; glGetIntegerv(GL_SCISSOR_BOX, sc);
    printf("vp %d %d %d %d scissor %d %d %d %d enabled %d\n", vp[0],vp[1],vp[2],vp[3],sc[0],sc[1],sc[2],sc[3], glIsEnabled(GL_SCISSOR_TEST)); }
    EXPECT_TRUE(At(aRgba, 0, 0).IsBackground());
    EXPECT_TRUE(At(aRgba, knSize - 1, knSize - 1).IsBackground());
    int nTree = 0;
    for (int y = 0; y < knSize; ++y)
        for (int x = 0; x < knSize; ++x)
            nTree += At(aRgba, x, y).IsBackground() ? 0 : 1;
    EXPECT_GT(nTree, knSize * knSize / 20);
}

} // namespace
