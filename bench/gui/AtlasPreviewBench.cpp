// The atlas preview repainted with 200 textured items (and none), one of them selected, and its pick pass
// read back, as after every move of the mouse over it. Aim: under 30 ms. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/release/bin/gui_bench --benchmark_filter=AtlasPreview
#include "gui/export/CAtlasPreview.h"

#include "bench/gui/OakTreeWindowBench.h"
#include "export/CAtlasMakerLayout.h"
#include "model/document/CTreeDocument.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWindow>
#include <QOpenGLContext>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{
// One frame through the event loop, as the window system asks for it; false if none was painted.
bool Paint(CAtlasPreview& preview)
{
    const qint64 nBefore = preview.GetPickImage().cacheKey();
    preview.update();
    for (int i = 0; i < 1000 && preview.GetPickImage().cacheKey() == nBefore; ++i)
        QCoreApplication::processEvents();
    // The pick pass reads its picture back; finish the rest of the frame too.
    preview.makeCurrent();
    glFinish();
    return preview.GetPickImage().cacheKey() != nBefore;
}

void BM_AtlasPreviewPaint(benchmark::State& state)
{
    MakeTreeWindowBenchApplication();
    CTreeDocument document;
    CDocumentConsoleApp app(&document);
    app.SetOpenGLAllowed(true);
    CAssets& assets = *document.GetModel().GetAssets();
    const int knItems = int(state.range(0));
    for (int m = 0; m < knItems; ++m)
    {
        CAssets::SMaterial& material = assets.GetMaterials()[assets.AddMaterial("Material " + std::to_string(m), 100 + m)];
        const float fWidth = float(128 << (m % 3));
        const float fHeight = float(128 << ((m + 1) % 3));
        material.Maps[0].TexSizeX = fWidth;
        material.Maps[0].TexSizeY = fHeight;
        material.m_aCombinedTextureSizes[0] = {fWidth, fHeight};
    }
    std::vector<SAtlasMakerLayout::SRow> aRows;
    for (const CAssets::SMaterial& material : assets.GetMaterials())
        if (material.ID >= 100)
            aRows.push_back({&material, true, 500, false});
    SAtlasMakerLayout layout = SAtlasMakerLayout::Compute(document.GetModel(), aRows, 4096, std::string(), {}, nullptr);

    CAtlasPreview preview;
    preview.resize(600, 600);
    preview.show();
    for (int i = 0; i < 100000 && (preview.windowHandle() == nullptr || !preview.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    preview.makeCurrent();
    if (!preview.isValid() || QOpenGLContext::currentContext() == nullptr)
    {
        state.SkipWithError("no OpenGL context for the preview");
        return;
    }
    // Each item shows a texture of its own, as streamed colour maps would give it.
    std::vector<GLuint> aTextures(std::size_t(knItems), 0u);
    if (!aTextures.empty())
        glGenTextures(GLsizei(aTextures.size()), aTextures.data());
    std::vector<std::uint8_t> aPixels(128 * 128 * 4);
    int t = 0;
    for (CAssets::SMaterial& material : assets.GetMaterials())
    {
        if (material.ID < 100 || t >= knItems)
            continue;
        for (std::size_t i = 0; i < aPixels.size(); ++i)
            aPixels[i] = std::uint8_t((i * 7 + std::size_t(t) * 31) & 0xff);
        glBindTexture(GL_TEXTURE_2D, aTextures[std::size_t(t)]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 128, 128, 0, GL_RGBA, GL_UNSIGNED_BYTE, aPixels.data());
        material.m_aCombinedTextures[0] = aTextures[std::size_t(t)];
        for (CAssets::STextureSlot& slot : material.Maps)
            slot.m_bReload = false;
        ++t;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    preview.SetLayout(&document.GetModel(), layout.m_pGeometry.get());
    Paint(preview);
    // A click selects the item under the middle, so the outline pass runs too.
    const QPointF ptMiddle(300.0, 300.0);
    QMouseEvent press(QEvent::MouseButtonPress, ptMiddle, preview.mapToGlobal(ptMiddle), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, ptMiddle, preview.mapToGlobal(ptMiddle), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&preview, &press);
    QCoreApplication::sendEvent(&preview, &release);

    std::int64_t nPainted = 0;
    for (auto _ : state)
        nPainted += Paint(preview) ? 1 : 0;
    state.counters["painted"] = double(nPainted);
    state.counters["items"] = double(layout.m_pGeometry->m_mapBakedMaterials.size());
    state.counters["selected"] = double(preview.CountSelected());
    state.counters["pick_width"] = double(preview.GetPickImage().width());
    preview.makeCurrent();
    if (!aTextures.empty())
        glDeleteTextures(GLsizei(aTextures.size()), aTextures.data());
    preview.SetLayout(nullptr, nullptr);
}
// Without items: what the frame itself costs around them.
BENCHMARK(BM_AtlasPreviewPaint)->Arg(200)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0);
} // namespace
