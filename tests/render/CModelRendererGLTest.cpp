/*
 * Renders one shared sample tree off screen and judges the renderer by the pixels it leaves, by
 * what picking and statistics report and by the shader constants it fills. The tree is loaded and
 * computed once for the suite; before a test the context is made current again and the camera
 * framed, and afterwards the pass kind and the wireframe switch are put back. Other state, such as
 * shader constants, the hover object or the render modes folder, sits in globals or in the shared
 * tree and outlasts a test, so the test that changes it has to restore it.
 */
#include "render/CModelRenderer.h"

#include "assets/CAssets.h"
#include "framework/SBox.h"
#include "framework/SMatrix4x4.h"
#include "mesh/CTreeBuffer.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "render/COffscreenGLContext.h"
#include "render/COffscreenModelView.h"
#include "render/SCachedShader.h"
#include "render/SShaderConstants.h"
#include "render/SShaderCacheEntry.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/SampleTree.h"
#include "tests/support/TestPicturePath.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace
{

constexpr int knSize = 256;
const float kafBackground[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// Background is an exact match: a pixel blended with the blue at an edge is already part of the
// tree. Bark and leaf exclude each other through the comparison of red with green: (100, 100, 50)
// is bark, (60, 110, 40) is leaf, and black is neither.
struct SPixel
{
    int r = 0;
    int g = 0;
    int b = 0;
    bool IsBackground() const { return r == 0 && g == 0 && b == 255; }
    // Bark: warm, red above blue.
    bool IsBark() const { return !IsBackground() && r > b && r >= g; }
    // Leaves: green above red and blue.
    bool IsLeaf() const { return !IsBackground() && g > r && g > b; }
};

// Row 0 is the bottom of the picture, as OpenGL delivers it. Four bytes a pixel put x = 2, y = 1
// at byte (256 + 2) * 4 = 1032; alpha is dropped. x and y must lie in 0 to 255.
SPixel At(const std::vector<std::uint8_t>& aRgba, int x, int y)
{
    const std::uint8_t* p = &aRgba[(std::size_t(y) * knSize + std::size_t(x)) * 4];
    return {p[0], p[1], p[2]};
}

// pTest selects one of SPixel's tests. Rows below nFromY are skipped, so a caller can leave out
// the lower end of the picture; a start at or above knSize counts nothing.
int CountPixels(const std::vector<std::uint8_t>& aRgba, bool (SPixel::*pTest)() const, int nFromY = 0)
{
    int n = 0;
    for (int y = nFromY; y < knSize; ++y)
        for (int x = 0; x < knSize; ++x)
            n += (At(aRgba, x, y).*pTest)() ? 1 : 0;
    return n;
}

// One sample tree for the whole suite: loading and computing it is the slow part.
class CModelRendererSample : public ::testing::Test
{
protected:
    // If the application or the context cannot be had, s_pTree stays null, and the first check in
    // SetUp then fails the tests one by one instead of letting them read through a null pointer.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(EnsureGuiApplication());
        ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
        s_pTree = new SSampleTree;
        s_pTree->m_app.SetOpenGLAllowed(true);
        ASSERT_TRUE(s_pTree->Load("Games/Linden.avp"));
        s_pRenderer = new CModelRenderer(s_pTree->Model());
        ASSERT_TRUE(s_pTree->Model().ComputeHeadless(0));
    }

    // The renderer goes first, as it is built on the tree's model. Deleting a null pointer after a
    // failed setup does nothing.
    static void TearDownTestSuite()
    {
        delete s_pRenderer;
        delete s_pTree;
        s_pRenderer = nullptr;
        s_pTree = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(s_pTree, nullptr);
        ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent());
        SBox box;
        Model().GetBoundingBox(box);
        ASSERT_TRUE(box.IsValid());
        m_view = COffscreenModelView::FrameFront(box, knSize, knSize);
        // The trunk's foot and the crown's middle, as the view projects them.
        const SVector3 vecCentre = (box.m_vecMin + box.m_vecMax) * 0.5f;
        float fDepth = 0.0f;
        // The foot is taken on the z axis, 8 percent up the box: with z from 0 to 10 that is 0.8,
        // clear of the box's lower edge, and the crown point lies at 7.
        ASSERT_TRUE(m_view.Project(SVector3(0.0f, 0.0f, box.m_vecMin.z + 0.08f * (box.m_vecMax.z - box.m_vecMin.z)),
                                   m_fTrunkX, m_fTrunkY, fDepth));
        ASSERT_TRUE(m_view.Project(SVector3(vecCentre.x, vecCentre.y, box.m_vecMin.z + 0.7f * (box.m_vecMax.z - box.m_vecMin.z)),
                                   m_fCrownX, m_fCrownY, fDepth));
    }

    // GoogleTest runs this after a failed assertion too, so a test that stops early does not leave
    // its pass kind or the wireframe to the next one.
    void TearDown() override
    {
        const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        s_pRenderer->SetMainPassKind(CModelRenderer::DrawGeometry, afWhite);
        Model().SetWireframeOverlay(false);
    }

    static CTreeModel& Model() { return s_pTree->Model(); }

    std::vector<std::uint8_t> Render() const
    {
        std::vector<std::uint8_t> aRgba;
        EXPECT_TRUE(COffscreenModelView::Render(Model(), m_view, kafBackground, aRgba));
        return aRgba;
    }

    // The trunk pixel, found on the trunk's axis near the projected foot.
    SPixel Trunk(const std::vector<std::uint8_t>& aRgba) const { return At(aRgba, int(m_fTrunkX), int(m_fTrunkY)); }

    static SSampleTree* s_pTree;
    static CModelRenderer* s_pRenderer;
    SCameraView m_view;
    float m_fTrunkX = 0.0f;
    float m_fTrunkY = 0.0f;
    float m_fCrownX = 0.0f;
    float m_fCrownY = 0.0f;
};

SSampleTree* CModelRendererSample::s_pTree = nullptr;
CModelRenderer* CModelRendererSample::s_pRenderer = nullptr;

TEST_F(CModelRendererSample, DrawsBarkAndLeavesWhereTheTreeProjectsAndBackgroundElsewhere)
{
    const std::vector<std::uint8_t> aRgba = Render();
    // A picture to look at: the tree as this build draws it.
    const QString strPicture = TestPicturePath(QStringLiteral("linden.png"));
    EXPECT_TRUE(QImage(aRgba.data(), knSize, knSize, knSize * 4, QImage::Format_RGBA8888).mirrored().save(strPicture));
    std::printf("Picture of the drawn tree: %s\n", qPrintable(strPicture));

    EXPECT_TRUE(Trunk(aRgba).IsBark()) << Trunk(aRgba).r << " " << Trunk(aRgba).g << " " << Trunk(aRgba).b;
    EXPECT_GT(CountPixels(aRgba, &SPixel::IsLeaf, int(m_fTrunkY)), knSize * knSize / 50);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{knSize - 1, 0}, std::pair{0, knSize - 1},
                              std::pair{knSize - 1, knSize - 1}})
        EXPECT_TRUE(At(aRgba, x, y).IsBackground()) << x << ", " << y;
    // Nothing of the tree below its foot.
    EXPECT_TRUE(At(aRgba, int(m_fTrunkX), 1).IsBackground());
}

TEST_F(CModelRendererSample, SolidDepthAndWireframeVariantsChangeThePicture)
{
    const std::vector<std::uint8_t> aNormal = Render();
    // The covered area is what is not background; the solid pass may differ from it by two
    // percent, 400 pixels for a tree of 20000.
    const int nTree = knSize * knSize - CountPixels(aNormal, &SPixel::IsBackground);

    const float afRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    s_pRenderer->SetMainPassKind(CModelRenderer::DrawSolid, afRed);
    const std::vector<std::uint8_t> aSolid = Render();
    // The same silhouette in one flat colour.
    EXPECT_NEAR(knSize * knSize - CountPixels(aSolid, &SPixel::IsBackground), nTree, nTree / 50);
    const SPixel solidTrunk = Trunk(aSolid);
    EXPECT_EQ(solidTrunk.r, 255);
    EXPECT_EQ(solidTrunk.g, 0);
    EXPECT_EQ(solidTrunk.b, 0);

    // The same red is handed in but must not show: equal channels leave a grey, and its value has
    // to lie strictly between 0 and 255, so that a clamped depth does not pass.
    s_pRenderer->SetMainPassKind(CModelRenderer::DrawDepth, afRed);
    const std::vector<std::uint8_t> aDepth = Render();
    // Grey by depth: equal channels, nearer is darker.
    const SPixel depthTrunk = Trunk(aDepth);
    EXPECT_EQ(depthTrunk.r, depthTrunk.g);
    EXPECT_EQ(depthTrunk.g, depthTrunk.b);
    EXPECT_GT(depthTrunk.r, 0);
    EXPECT_LT(depthTrunk.r, 255);

    s_pRenderer->SetMainPassKind(CModelRenderer::DrawGeometry, afRed);
    Model().SetWireframeOverlay(true);
    const std::vector<std::uint8_t> aWire = Render();
    // A pixel counts when its three channels sum to 0. The blue background sums to 255, so it
    // stays out, and the normal picture's own black pixels are allowed for by comparing the two
    // counts.
    auto black = [](const std::vector<std::uint8_t>& a) {
        int n = 0;
        for (int y = 0; y < knSize; ++y)
            for (int x = 0; x < knSize; ++x)
                n += At(a, x, y).r + At(a, x, y).g + At(a, x, y).b == 0 ? 1 : 0;
        return n;
    };
    EXPECT_GT(black(aWire), black(aNormal) + 100);
}

TEST_F(CModelRendererSample, PickingReturnsTheNodeUnderAPixel)
{
    Render();
    CGenerator* pGenerator = nullptr;
    CNode* pNode = nullptr;
    ASSERT_TRUE(Model().PickAt(pGenerator, pNode, m_view, int(m_fTrunkX), int(m_fTrunkY), true, false));
    ASSERT_NE(pGenerator, nullptr);
    EXPECT_EQ(pGenerator->GetName(), QStringLiteral("Trunk"));
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(pNode->GetGenerator(), pGenerator);

    // The sky above the tree picks nothing.
    EXPECT_FALSE(Model().PickAt(pGenerator, pNode, m_view, 2, knSize - 2, true, false));
    // Both pointers still hold the trunk's values from the hit above, so null here shows that a
    // miss clears them.
    EXPECT_EQ(pGenerator, nullptr);
    EXPECT_EQ(pNode, nullptr);
}

TEST_F(CModelRendererSample, StatisticsEqualTheBatchesTriangleCounts)
{
    std::uint64_t uTree = 0;
    std::uint64_t uBatches = 0;
    CGenerator::SRenderStatistics model;
    CGenerator::SRenderStatistics selection;
    for (CGenerator* pGenerator : Model().GetComputeOrder())
    {
        uTree += pGenerator->GatherRenderStatistics(0, model, selection);
        // Row 0 matches the 0 handed to GatherRenderStatistics. Batches whose key starts with 2 or
        // with a number above 10 are left out. Three indices make a triangle, so a batch of 600
        // indices adds 200.
        for (const CGenerator::RenderBucket& bucket : pGenerator->GetRenderRows()[0])
            for (const auto& [key, pBatch] : bucket)
                if (key.first <= 10 && key.first != 2)
                    uBatches += pBatch->GetIndexCount() / 3;
    }
    EXPECT_GT(uTree, 1000u);
    EXPECT_EQ(uTree, uBatches);
    EXPECT_EQ(model.m_aClasses[0].m_uPrimitives + model.m_aClasses[7].m_uPrimitives, uBatches);
}

TEST_F(CModelRendererSample, ClientArraysAfterAFailedUploadDrawTheSamePicture)
{
    const std::vector<std::uint8_t> aBuffers = Render();
    s_pTree->m_app.ReportRenderingFailure("OpenGL failed to allocate 1.0 MB of video RAM\n");
    ASSERT_FALSE(s_pTree->m_app.CanUseFastRendering());
    const std::vector<std::uint8_t> aClient = Render();
    EXPECT_EQ(aClient, aBuffers);
}

TEST_F(CModelRendererSample, ProgramsMadeForTheFrameSwitchesKeepEachSwitchsEffect)
{
    // Each switch turned on and off as the windows do before a frame: in the constant block, or
    // through the model for the ambient colours.
    const float afShadows[3] = {1.0f / 1024.0f, 0.0f, 1.0f};
    const float afFade[3] = {0.0f, 1000.0f, 1.0f};
    const float afBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Writes three neighbouring constants of the global block, or zeros to switch the feature off.
    // They outlast the test, so a case has to switch off what it switched on.
    auto SetConstants = [](int nFirst, const float afValues[3], bool bOn) {
        for (int i = 0; i < 3; ++i)
            g_ShaderConstants[std::size_t(nFirst + i)] = bOn ? afValues[i] : 0.0f;
    };
    struct SCase
    {
        const char* m_pName;
        std::function<void(bool)> m_fnSwitch;
    };
    const SCase aCases[] = {
        {"shadows on, no shadow drawn",
         [&](bool bOn) { SetConstants(SShaderConstants::knShadowValues, afShadows, bOn); }},
        {"depth fade from the eye on", [&](bool bOn) { SetConstants(SShaderConstants::knDepthFade, afFade, bOn); }},
        {"ambient colours handed over, all black",
         [&](bool bOn) { Model().SetAmbientLighting(afBlack, afBlack, afBlack, bOn ? 1.0f : 0.0f); }},
    };
    const std::vector<std::uint8_t> aPlain = Render();
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        c.m_fnSwitch(true);
        const std::vector<std::uint8_t> aSwitched = Render();
        EXPECT_NE(aSwitched, aPlain);
        // A combination once made is kept.
        const int nCompiles = GetSourceCompileCount();
        EXPECT_EQ(Render(), aSwitched);
        EXPECT_EQ(GetSourceCompileCount(), nCompiles);
        c.m_fnSwitch(false);
        // Equality here shows that nothing of the switch stays behind, and it gives the next case
        // the same starting picture.
        EXPECT_EQ(Render(), aPlain);
    }
}

TEST_F(CModelRendererSample, ASecondRunTakesProgramsFromTheCacheAndEditedSourcesRecompile)
{
    if (!SupportsProgramBinaries())
        GTEST_FAIL() << "the driver offers no program binaries";
    QTemporaryDir dir;
    // The render modes read from a copy, so that the edit below stays in the temporary folder.
    const QString strModes = dir.path() + "/render_modes";
    const QString strInstalled = s_pTree->m_app.GetRenderModesFolder();
    QDirIterator entries(strInstalled, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext())
    {
        // The path relative to the installed folder is kept, and its folder made first, because
        // QFile::copy does not create missing folders.
        const QString strTarget = strModes + "/" + QDir(strInstalled).relativeFilePath(entries.next());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(strTarget).path()) && QFile::copy(entries.filePath(), strTarget));
    }
    // The destructor also runs when an ASSERT returns early. The object is declared after dir and
    // so destroyed before it, while the copied render modes still exist. Clearing the override
    // first makes LoadShaders read the installed folder, and the release and the dirty mark make
    // it load afresh.
    struct SInstalledModesAfter
    {
        ~SInstalledModesAfter()
        {
            // No program made from the copy outlives it.
            s_pTree->m_app.m_strRenderModes.clear();
            ReleaseShaderPrograms();
            Model().SetShadersDirty(true);
            EXPECT_TRUE(Model().LoadShaders());
        }
    } restore;
    s_pTree->m_app.m_strRenderModes = strModes;
    Model().SetShadersDirty(true);
    ASSERT_TRUE(Model().LoadShaders());
    const std::string strFile = (dir.path() + "/cache.bin").toStdString();
    ASSERT_TRUE(WriteShaderCacheFile(strFile, GetShaderCache()));

    // A new run: no programs, only the file.
    ReleaseShaderPrograms();
    QFile file(QString::fromStdString(strFile));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(ReadShaderCacheBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), GetShaderCache()));
    const int nBefore = GetSourceCompileCount();
    Model().SetShadersDirty(true);
    ASSERT_TRUE(Model().LoadShaders());
    EXPECT_EQ(GetSourceCompileCount(), nBefore);
    // Zero compiles would also result from loading nothing; this rules that out.
    EXPECT_GT(s_pRenderer->GetLoadedProgramCount(), 20);
    EXPECT_TRUE(Trunk(Render()).IsBark());

    // An edited render mode is newer than its programs.
    const QString strMode = s_pTree->m_app.GetRenderModesFolder() + "/" +
                            QString::fromStdString(Model().GetRenderModeName());
    QFile mode(strMode);
    ASSERT_TRUE(mode.open(QIODevice::ReadWrite));
    // The contents stay as they are; a modification time one second ahead makes the file newer
    // than programs made a moment ago, even within the same second. The load that follows is not
    // preceded by SetShadersDirty, so it has to notice the change by itself.
    ASSERT_TRUE(mode.setFileTime(QDateTime::currentDateTime().addSecs(1), QFileDevice::FileModificationTime));
    mode.close();
    ASSERT_TRUE(Model().LoadShaders());
    EXPECT_GT(GetSourceCompileCount(), nBefore);
    EXPECT_TRUE(Trunk(Render()).IsBark());
}

} // namespace

TEST_F(CModelRendererSample, PreviewProgramsFillTheConstantsTheirProgramsRead)
{
    CAssets* pAssets = Model().GetAssets();
    ASSERT_NE(pAssets, nullptr);
    ASSERT_FALSE(pAssets->GetMaterials().empty());
    const SShaderConstants& c = g_ShaderConstants;
    // The caller's camera: no projection, a view turned a quarter about z.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
    SMatrix4x4 matRotation;
    glGetFloatv(GL_MODELVIEW_MATRIX, matRotation.m_afData);

    // Unlit meshes ignore the colour; the light matrix undoes the view's turn.
    const float afRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    Model().UseMeshProgram(0, SMatrix4x4(), false, afRed);
    EXPECT_EQ(c[SShaderConstants::knCurrentColor], 1.0f);
    EXPECT_EQ(c[SShaderConstants::knCurrentColor + 1], 1.0f);
    // The transpose of a rotation is its inverse, hence the swapped indices into matRotation.
    for (int nRow = 0; nRow < 4; ++nRow)
        for (int nColumn = 0; nColumn < 4; ++nColumn)
            EXPECT_NEAR(c[std::size_t(SShaderConstants::knLightMatrix + nRow * 4 + nColumn)],
                        matRotation(nColumn, nRow), 1e-6f);
    Model().UseMeshProgram(0, SMatrix4x4(), true, afRed);
    EXPECT_EQ(c[SShaderConstants::knCurrentColor + 1], 0.0f);
    // With an identity projection the product is the view alone; element 1 is the sine of 90
    // degrees, 1.
    EXPECT_EQ(c[SShaderConstants::knViewProjection + 1], matRotation.m_afData[1]);

    // The preview keeps a texture's proportions; an unknown material previews the default.
    CAssets::SMaterial& material = pAssets->GetMaterials().front();
    const auto sizeBefore = material.m_aCombinedTextureSizes[0];
    const std::size_t nMaterials = pAssets->GetMaterials().size();
    struct SCase
    {
        float m_fWidth;
        float m_fHeight;
        float m_fScaleU;
        float m_fScaleV;
    };
    // The shorter side gets the larger scale: 512 by 256 gives V 512 / 256 = 2. A side of 0 or -1
    // has no usable ratio and must give 1 and 1.
    const SCase aCases[] = {{512, 256, 1, 2}, {0, 512, 1, 1}, {256, 512, 2, 1}, {512, -1, 1, 1}, {300, 300, 1, 1}};
    const float afEye[3] = {0.0f, 3.0f, 4.0f};
    // The first preview loads the material's textures, which sets their sizes: the cases come after.
    Model().UseMaterialPreviewProgram(material.ID, afEye);
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_fWidth);
        material.m_aCombinedTextureSizes[0] = {sCase.m_fWidth, sCase.m_fHeight};
        Model().UseMaterialPreviewProgram(material.ID, afEye);
        EXPECT_EQ(c[SShaderConstants::knTexCoordScale], sCase.m_fScaleU);
        EXPECT_EQ(c[SShaderConstants::knTexCoordScale + 1], sCase.m_fScaleV);
    }
    material.m_aCombinedTextureSizes[0] = sizeBefore;
    // The eye (0, 3, 4) is 5 from the origin, and the direction looks back at it: -3 / 5 and -4 /
    // 5.
    EXPECT_FLOAT_EQ(c[SShaderConstants::knViewDirection + 1], -0.6f);
    EXPECT_FLOAT_EQ(c[SShaderConstants::knViewDirection + 2], -0.8f);

    const float afOrigin[3] = {0.0f, 0.0f, 0.0f};
    // An unknown ID must not add a material, and an eye at the origin has length 0, so the
    // direction has to come out as zeros rather than as the result of a division by zero.
    Model().UseMaterialPreviewProgram(987654, afOrigin);
    EXPECT_EQ(pAssets->GetMaterials().size(), nMaterials);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c[std::size_t(SShaderConstants::knViewDirection + i)], 0.0f);
    EXPECT_EQ(c[SShaderConstants::knViewDirection + 3], 1.0f);
    // Takes the quarter turn off the matrix stack, which belongs to the shared context and
    // outlasts the test.
    glLoadIdentity();
}

TEST_F(CModelRendererSample, HoveringAGeneratorOutlinesItInWhite)
{
    const auto White = [](const std::vector<std::uint8_t>& aRgba) {
        int n = 0;
        for (std::size_t i = 0; i < aRgba.size(); i += 4)
            n += aRgba[i] > 240 && aRgba[i + 1] > 240 && aRgba[i + 2] > 240 ? 1 : 0;
        return n;
    };
    const std::vector<std::uint8_t> aPlain = Render();
    CGenerator* pTrunk = nullptr;
    for (CGenerator* pGenerator : Model().GetComputeOrder())
    {
        if (pGenerator != nullptr && !pGenerator->GetNodes().empty() && pGenerator->GetNodes().front() != nullptr &&
            pTrunk == nullptr && pGenerator != Model().GetTreeGenerator())
            pTrunk = pGenerator;
    }
    ASSERT_NE(pTrunk, nullptr);

    Model().SetHoverObject(pTrunk);
    const std::vector<std::uint8_t> aHovered = Render();
    EXPECT_GT(White(aHovered), White(aPlain) + 50);
    // A node lights up only while space is held, which nothing holds here.
    Model().SetHoverObject(pTrunk->GetNodes().front());
    EXPECT_EQ(Render(), aPlain);
    // The hover object lives in the shared model, so it has to be cleared before the next test.
    Model().SetHoverObject(nullptr);
    EXPECT_EQ(Render(), aPlain);
}
