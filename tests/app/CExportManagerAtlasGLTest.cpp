/*
 * Exports sample trees to .obj with the program's renderers and judges the baked atlas by what
 * lands on disk. Each sample is loaded, given its occlusion renderer and computed before anything
 * is exported. One test then takes two trees through CExportManager; the other drives
 * CTreeGeometry itself, unwrapping first and exporting after, so that the state between the two
 * steps can be looked at. Both read the map names back from the written material library and open
 * the images those names lead to.
 */
#include "app/ExportRenderers.h"
#include "export/CExportManager.h"
#include "export/ExportOptionKeys.h"
#include "framework/CAnalytics.h"
#include "geometry/CTreeGeometry.h"
#include "model/CTreeModel.h"
#include "nodes/SExportOptions.h"
#include "render/COcclusionDepthRenderer.h"
#include "tests/support/RenderedExportGeometry.h"
#include "tests/support/SampleTree.h"
#include "tests/support/WidgetTestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{
// The colour maps a material library names.
std::set<QString> DiffuseMaps(const QString& strMaterialLibrary)
{
    // A library that cannot be opened gives an empty set rather than a failure here, so callers
    // assert that the set is not empty. A map named by several materials counts once.
    QFile file(strMaterialLibrary);
    std::set<QString> setMaps;
    if (!file.open(QIODevice::ReadOnly))
        return setMaps;
    const QString strText = QString::fromUtf8(file.readAll());
    // The capture runs to the end of the line, so a name with spaces stays whole: "map_Kd a b.png"
    // followed by a carriage return yields "a b.png".
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("map_Kd ([^\\r\\n]+)")).globalMatch(strText);
    while (it.hasNext())
        setMaps.insert(it.next().captured(1).trimmed());
    return setMaps;
}
} // namespace

// Two samples exported together for a game with the renderers of the program: one atlas covers
// both trees, and each tree's materials name that atlas.
TEST(CExportManagerAtlas, TwoSamplesExportedTogetherShareOneAtlas)
{
    // The test program's one application: window tests in it need widgets.
    GLWidgetTestApp();
    QTemporaryDir usage;
    // The analytics instance serves the whole process and outlives this temporary folder, so the
    // setting is taken back once the export has run.
    CAnalytics::Instance().SetFolder(usage.path());
    // Both trees stay alive side by side because the export takes pointers to the two models at
    // once.
    std::unique_ptr<SSampleTree> apTrees[2];
    const char* apSamples[2] = {"Games/Linden.avp", "Games/Spruce.avp"};
    for (int i = 0; i < 2; ++i)
    {
        apTrees[i] = std::make_unique<SSampleTree>();
        ASSERT_TRUE(apTrees[i]->Load(apSamples[i])) << apTrees[i]->m_app.m_strText;
        COcclusionDepthRenderer::AttachTo(apTrees[i]->Model());
        ASSERT_TRUE(apTrees[i]->Model().ComputeHeadless(0));
    }
    ExportRenderers::Install();
    SExportOptions sOptions = ExportOptionKeys::DefaultOptions(true);
    sOptions.m_eGroupingLod = 0;
    // Without an atlas in the options there would be nothing to share, and the checks below would
    // test something else.
    ASSERT_NE(sOptions.m_eAtlasInclude, 0);
    QTemporaryDir folder;
    const QString strFolder = QFileInfo(folder.path()).absoluteFilePath();
    // Models and names pair up by position. A failure is only recorded, not returned on, so the
    // analytics folder is still reset on the next statement.
    EXPECT_TRUE(CExportManager::Get().ExportTrees({&apTrees[0]->Model(), &apTrees[1]->Model()}, {"Linden", "Spruce"},
                                                  sOptions, strFolder, ".obj", "Forest", {}, {}))
        << apTrees[1]->m_app.m_strText;
    CAnalytics::Instance().SetFolder(QString());

    const std::set<QString> setLinden = DiffuseMaps(strFolder + "/Linden.mtl");
    const std::set<QString> setSpruce = DiffuseMaps(strFolder + "/Spruce.mtl");
    ASSERT_FALSE(setLinden.empty()) << qPrintable(QDir(strFolder).entryList().join(' '));
    ASSERT_FALSE(setSpruce.empty());
    // Only the overlap matters, as a tree may name maps of its own besides: {A, B} and {B, C}
    // leave {B}.
    std::set<QString> setShared;
    for (const QString& strMap : setLinden)
        if (setSpruce.count(strMap) != 0)
            setShared.insert(strMap);
    ASSERT_FALSE(setShared.empty()) << "both trees name one atlas";
    for (const QString& strMap : setShared)
    {
        SCOPED_TRACE(qPrintable(strMap));
        EXPECT_TRUE(strMap.startsWith("Forest"));
        // A null image covers both a file that was not written and one that does not decode.
        EXPECT_FALSE(QImage(strFolder + "/" + strMap).isNull());
    }
    // Names with a leading dot are listed only when Hidden is asked for; without it this check
    // would pass whatever was left behind.
    EXPECT_TRUE(QDir(strFolder).entryList({".export-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

// A game export bakes its atlas for the texture packing alone: the channels go to it in memory,
// none is written to the export's temporary folder, and each is let go once packed.
TEST(CExportManagerAtlas, GameExportHandsItsBakesToThePackingInMemory)
{
    GLWidgetTestApp();
    SSampleTree tree;
    ASSERT_TRUE(tree.Load("Games/Linden.avp")) << tree.m_app.m_strText;
    COcclusionDepthRenderer::AttachTo(tree.Model());
    ASSERT_TRUE(tree.Model().ComputeHeadless(0));
    SExportOptions sOptions = ExportOptionKeys::DefaultOptions(true);
    ASSERT_NE(sOptions.m_eAtlasInclude, 0);
    ExportRenderers::ConfigureUnwrapSettings(tree.Model(), sOptions);
    SRenderedExportGeometry rendered(tree.Model(), sOptions);
    ASSERT_TRUE(rendered.IsReady());
    CTreeGeometry& geometry = rendered.m_geometry;
    QTemporaryDir folder;
    const std::string strPath = (folder.path() + "/linden.obj").toStdString();
    geometry.m_bChartsReady = true;
    // Baking is called apart from Export so that the held bitmaps can be examined before the
    // packing takes them.
    ASSERT_TRUE(geometry.UnwrapGeometry(strPath, nullptr, false, false, nullptr));

    const QString strTemporary = QString::fromStdString(geometry.GetTemporaryFolder());
    EXPECT_TRUE(QDir(strTemporary).entryList(QDir::Files).isEmpty())
        << qPrintable(QDir(strTemporary).entryList(QDir::Files).join(' '));
    // Slots are counted, not distinct bitmaps: one bake used by two materials adds two.
    std::size_t uHeld = 0;
    for (const auto& [nId, material] : geometry.m_mapMaterials)
        for (const CAssets::STextureSlot& slot : material.Maps)
            if (geometry.FindHeldBake(slot.TexFilename).m_pBitmap != nullptr)
            {
                ++uHeld;
                // The slot's file name is here the key under which the bitmap is held, so no file
                // of that name may exist yet.
                EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(slot.TexFilename))) << slot.TexFilename;
            }
    // At least colour, opacity and normal of the atlas.
    EXPECT_GE(uHeld, 3u);

    ASSERT_TRUE(geometry.Export(strPath)) << tree.m_app.m_strText;
    EXPECT_TRUE(geometry.m_mapHeldBakes.empty());
    const std::set<QString> setMaps = DiffuseMaps(folder.path() + "/linden.mtl");
    ASSERT_FALSE(setMaps.empty());
    for (const QString& strMap : setMaps)
    {
        SCOPED_TRACE(qPrintable(strMap));
        const QImage image(folder.path() + "/" + strMap);
        ASSERT_FALSE(image.isNull());
        // The baked leaves, not one colour.
        std::set<QRgb> setColors;
        // Every seventh pixel both ways is enough: a 1024 by 1024 map costs at most 147 * 147 =
        // 21609 reads. The count is tested between rows only, so a row is always finished and the
        // set may end above 16. A flat image stays at one colour and fails.
        for (int y = 0; y < image.height() && setColors.size() < 16; y += 7)
            for (int x = 0; x < image.width(); x += 7)
                setColors.insert(image.pixel(x, y));
        EXPECT_GE(setColors.size(), 16u);
    }
}
