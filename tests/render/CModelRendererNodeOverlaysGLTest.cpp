/*
 * Renders small trees into an offscreen buffer and judges overlays, icons and placed nodes by
 * their pixels, either by counting a known colour or by comparing two pictures. The fixture's
 * tests share one tree, renderer and trunk generator built once for the suite, so whatever a test
 * changes has to be put back; the other two tests build trees of their own. The usual path is to
 * set properties, compute the model, frame a box around the result, then render and read the
 * pixels. An OpenGL context must be current before shaders load, and nodes are fetched after the
 * compute that makes them.
 */
#include "render/CModelRenderer.h"

#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/branch/CBranchNode.h"
#include "nodes/structural/CStartNode.h"
#include "render/COffscreenGLContext.h"
#include "render/COffscreenModelView.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/RenderedTestTree.h"
#include "tests/support/SampleTree.h"
#include "tests/support/SurfaceMeshTree.h"
#include "tests/support/TestPicturePath.h"

#include "framework/ZelMultiProperty.h"

#include <QFileInfo>
#include <QImage>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <utility>
#include <vector>

namespace
{

constexpr int knOverlaySize = 192;
// Pure blue lies far outside the tolerance of every colour counted below: yellow, cyan and the
// greens all differ from it by well over 24 in green, so bare background is not counted.
const float kafOverlayBackground[4] = {0.0f, 0.0f, 1.0f, 1.0f};
// Draw-flag bit of the "Hints" overlay.
constexpr std::uint32_t kuOverlayHints = 0x80;

// Counts the pixels whose red, green and blue each lie within 24 of the wanted value; alpha is
// ignored. For yellow (255, 255, 0) a pixel of (231, 231, 24) still counts and (230, 255, 0) does
// not. The bytes are promoted to int before the subtraction, so a negative difference is handled
// by abs.
int CountOverlayPixels(const std::vector<std::uint8_t>& aRgba, int r, int g, int b)
{
    int n = 0;
    // Requiring i + 3 to be in range skips an incomplete last pixel and makes an empty buffer
    // count as 0.
    for (std::size_t i = 0; i + 3 < aRgba.size(); i += 4)
    {
        if (std::abs(aRgba[i] - r) <= 24 && std::abs(aRgba[i + 1] - g) <= 24 && std::abs(aRgba[i + 2] - b) <= 24)
            ++n;
    }
    return n;
}

// A "Spine only" trunk with one real branch generator on the tree, computed once for the suite.
class CModelRendererNodeOverlays : public ::testing::Test
{
protected:
    // The context comes first because loading the shaders needs it, and the properties are set
    // before the compute because the nodes come from it. The fatal assertions leave this function
    // at the first failure, with the later steps undone.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(EnsureGuiApplication());
        ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
        s_pTree = new SSampleTree;
        s_pTree->m_app.SetOpenGLAllowed(true);
        CTreeModel& model = s_pTree->Model();
        s_pRenderer = new CModelRenderer(model);
        ASSERT_TRUE(s_pRenderer->LoadShaders());
        s_pTrunks = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), nullptr, 3, 20));
        ASSERT_NE(s_pTrunks, nullptr);
        auto* pNumber = dynamic_cast<CSplineProperty*>(s_pTrunks->FindProperty(u"Generation:Absolute:Number"));
        ASSERT_NE(pNumber, nullptr);
        // One trunk with no variance, so the front node of the generator is the whole of what the
        // tests look at.
        pNumber->SetValue(1.0f);
        pNumber->SetVariance(0.0f);
        ZelProperty* pSkinType = s_pTrunks->FindProperty(u"Skin:Type");
        ASSERT_NE(pSkinType, nullptr);
        pSkinType->SetInt(3);
        ASSERT_TRUE(model.ComputeHeadless(0));
        ASSERT_FALSE(s_pTrunks->GetNodes().empty());
    }

    static void TearDownTestSuite()
    {
        // The renderer was built on the tree's model, so it goes before the tree. The generator
        // was added to the model and is not deleted here.
        delete s_pRenderer;
        delete s_pTree;
        s_pRenderer = nullptr;
        s_pTree = nullptr;
    }

    // Runs before every test of the fixture: makes the shared context current again, fetches the
    // trunk node anew and builds the view. Two spine points are the least that give a line to draw
    // and a middle to test.
    void SetUp() override
    {
        ASSERT_NE(s_pTree, nullptr);
        ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent());
        m_pTrunk = dynamic_cast<CBranchNode*>(s_pTrunks->GetNodes().front());
        ASSERT_NE(m_pTrunk, nullptr);
        ASSERT_GE(m_pTrunk->GetLevelZero().m_vSpinePoints.size(), 2u);
        // The spine has no skin to frame: frame the spine and the root's disc.
        SBox box;
        box.Reset();
        for (const SSpinePoint& point : m_pTrunk->GetSpine())
            box.AddPoint(point.m_vecPosition);
        // The disc lies in the plane z = 0, so two opposite corners of its bounding square are
        // enough to bring the whole circle into the frame.
        const float fDisc = static_cast<CStartNode*>(Model().GetStartNode())->GetRadius();
        box.AddPoint(SVector3(-fDisc, -fDisc, 0.0f));
        box.AddPoint(SVector3(fDisc, fDisc, 0.0f));
        m_view = COffscreenModelView::FrameFront(box, knOverlaySize, knOverlaySize);
    }

    // Undoes what a test may have set on the shared tree. Without this a trunk left hidden or
    // selected would change the pictures of whichever test runs next.
    void TearDown() override
    {
        m_pTrunk->SetSelected(false);
        s_pTrunks->SetSelected(false);
        m_pTrunk->SetHidden(false);
        m_pTrunk->SetIsolateHidden(false);
        Model().SetDrawFlags(0);
    }

    static CTreeModel& Model() { return s_pTree->Model(); }

    // Draws the model as it stands, without computing it first, so a caller that changed
    // visibility has to compute beforehand. EXPECT is used because the fatal ASSERT macros need a
    // function that returns void.
    std::vector<std::uint8_t> Render() const
    {
        std::vector<std::uint8_t> aRgba;
        EXPECT_TRUE(COffscreenModelView::Render(Model(), m_view, kafOverlayBackground, aRgba));
        return aRgba;
    }

    // Static because they outlive the single tests: gtest makes a new fixture object per test,
    // while these live from SetUpTestSuite to TearDownTestSuite.
    static SSampleTree* s_pTree;
    static CModelRenderer* s_pRenderer;
    static CGenerator* s_pTrunks;
    // Points into the generator's node list and is not owned; SetUp refreshes it for each test.
    CBranchNode* m_pTrunk = nullptr;
    SCameraView m_view;
};

SSampleTree* CModelRendererNodeOverlays::s_pTree = nullptr;
CModelRenderer* CModelRendererNodeOverlays::s_pRenderer = nullptr;
CGenerator* CModelRendererNodeOverlays::s_pTrunks = nullptr;

// Runs five states over the same trunk. Each case sets selection, both kinds of hiding and the
// draw flags afresh, so no case depends on the one before it.
TEST_F(CModelRendererNodeOverlays, SpineOnlyBranchShowsItsSpineAndHintsOnlyWhileSelectedAndShown)
{
    // The first four values after the name are what is set on the trunk and the model; the last
    // two say whether the spine and the hints must then be seen.
    struct SCase
    {
        const char* m_szName;
        bool m_bSelected;
        bool m_bHidden;
        bool m_bIsolatedAway;
        std::uint32_t m_uFlags;
        bool m_bSpine;
        bool m_bHints;
    };
    // The hints bit is on in all cases but the second. That way the missing selection, the hiding
    // and the isolation are each shown to suppress the hints by themselves.
    const SCase aCases[] = {
        {"unselected", false, false, false, kuOverlayHints, false, false},
        {"selected", true, false, false, 0, true, false},
        {"selected with hints", true, false, false, kuOverlayHints, true, true},
        {"selected but hidden", true, true, false, kuOverlayHints, false, false},
        {"selected but isolated away", true, false, true, kuOverlayHints, false, false},
    };
    // The spine's middle, inside the skin where no outline reaches.
    const std::vector<SSpinePoint>& aSpine = m_pTrunk->GetLevelZero().m_vSpinePoints;
    // Projected once, before the loop computes the model again. From then on just the plain
    // numbers are used, not the reference to the spine points. With 11 points, size / 2 picks
    // index 5.
    float fMidX = 0.0f;
    float fMidY = 0.0f;
    float fDepth = 0.0f;
    ASSERT_TRUE(m_view.Project(aSpine[aSpine.size() / 2].m_vecPosition, fMidX, fMidY, fDepth));
    // Nodes are selected one by one only while nodes are edited.
    s_pTree->m_app.m_nManipulatorMode = 1;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        // The generator's own selection is cleared so that the node's flag alone decides what is
        // drawn.
        s_pTrunks->SetSelected(false);
        m_pTrunk->SetSelected(c.m_bSelected);
        m_pTrunk->SetHidden(c.m_bHidden);
        m_pTrunk->SetIsolateHidden(c.m_bIsolatedAway);
        Model().SetDrawFlags(c.m_uFlags);
        // The next paint's update step, which drops what is no longer shown.
        ASSERT_TRUE(Model().ComputeHeadless(0));
        const std::vector<std::uint8_t> aRgba = Render();
        if (c.m_bSpine && c.m_bHints)
        {
            // A picture to look at: the selected spine with its hints.
            const QString strPicture = TestPicturePath(QStringLiteral("spine_overlay.png"));
            // The pixel rows start at the bottom, as OpenGL delivers them, while QImage starts at
            // the top, hence the mirroring. The image wraps the vector's bytes without copying
            // them, which holds because the vector outlives the statement. The save result is not
            // checked, so this picture is only an aid.
            QImage(aRgba.data(), knOverlaySize, knOverlaySize, knOverlaySize * 4, QImage::Format_RGBA8888)
                .mirrored()
                .save(strPicture);
            std::printf("Picture of the spine overlay: %s\n", qPrintable(strPicture));
        }
        // The spine is a yellow line strip (under the hints' cyan ones when they are on).
        bool bSpineThere = false;
        // Looks at three pixels one above another around the projected middle. One match is
        // enough, so the drawn spine may land a row away from the truncated position.
        for (int dy = -1; dy <= 1; ++dy)
        {
            // Byte offset of the pixel: row times width plus column, times four. Column 96 in row
            // 96 gives (96 * 192 + 96) * 4 = 74112. The projected y serves as the row unflipped,
            // since it counts from the same edge as the buffer.
            const std::size_t i = (std::size_t(int(fMidY) + dy) * knOverlaySize + std::size_t(int(fMidX))) * 4;
            const std::vector<std::uint8_t> aPixel(aRgba.begin() + std::ptrdiff_t(i), aRgba.begin() + std::ptrdiff_t(i) + 4);
            bSpineThere = bSpineThere || CountOverlayPixels(aPixel, 255, 255, 0) + CountOverlayPixels(aPixel, 128, 255, 255) > 0;
        }
        EXPECT_EQ(bSpineThere, c.m_bSpine);
        const int nYellow = CountOverlayPixels(aRgba, 255, 255, 0);
        const int nCyan = CountOverlayPixels(aRgba, 128, 255, 255);
        // Where no spine may be drawn, the whole picture has to be free of yellow. When it is
        // drawn, the test of the middle point above takes over and no total is demanded.
        if (!c.m_bSelected || c.m_bHidden || c.m_bIsolatedAway)
        {
            EXPECT_EQ(nYellow, 0);
        }
        if (c.m_bHints)
        {
            // A handful of pixels that happen to blend to a similar colour would not pass for
            // hints.
            EXPECT_GT(nCyan, 8);
        }
        else
        {
            EXPECT_EQ(nCyan, 0);
        }
    }
    // The application object is shared by the suite and TearDown does not touch this mode, so it
    // goes back to 0 here.
    s_pTree->m_app.m_nManipulatorMode = 0;
}

// Draws the same scene twice, without and with the highlight, and counts the highlight's colour in
// both pictures.
TEST_F(CModelRendererNodeOverlays, RootRangeHighlightShadesTheDiscOnlyWhenAsked)
{
    auto* pStart = static_cast<CStartNode*>(Model().GetStartNode());
    ASSERT_GT(pStart->GetRadius(), 0.0f);
    // The disc alone, seen from a little above.
    const float fRadius = pStart->GetRadius();
    SBox box;
    box.Reset();
    box.AddPoint(SVector3(-fRadius, -fRadius, 0.0f));
    box.AddPoint(SVector3(fRadius, fRadius, 0.0f));
    // A view of its own, because m_view takes in the whole spine as well and would leave the disc
    // less of the picture.
    const SCameraView view = COffscreenModelView::FrameFront(box, knOverlaySize, knOverlaySize);
    COffscreenGLContext& context = COffscreenGLContext::Get();
    int anGreen[2] = {0, 0};
    for (const bool bDraw : {false, true})
    {
        // Binds, draws and reads by hand instead of calling Render, because the highlight has to
        // go on top of the finished scene but before the pixels are read. Both passes start from a
        // freshly drawn scene.
        ASSERT_TRUE(context.BindFramebuffer(knOverlaySize, knOverlaySize));
        COffscreenModelView::Draw(Model(), view, kafOverlayBackground);
        // Flat colour: the rings' alpha fades them only under the caller's blending.
        glUseProgram(0);
        // With no shader program bound the fixed pipeline draws, where these switches would still
        // alter the colour that is counted below.
        for (const GLenum eCap : {GLenum(GL_BLEND), GLenum(GL_TEXTURE_2D), GLenum(GL_LIGHTING), GLenum(GL_ALPHA_TEST)})
            glDisable(eCap);
        pStart->DrawRangeHighlight(bDraw, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, false);
        glFinish();
        // ReadPixels gets a bare pointer, so the buffer must already have its full size of 192 *
        // 192 * 4 = 147456 bytes.
        std::vector<std::uint8_t> aRgba(std::size_t(knOverlaySize) * knOverlaySize * 4);
        ASSERT_TRUE(context.ReadPixels(knOverlaySize, knOverlaySize, aRgba.data()));
        anGreen[bDraw ? 1 : 0] = CountOverlayPixels(aRgba, 157, 192, 114);
    }
    // A count of zero without the highlight shows that neither the tree nor the background
    // supplies this colour, so the second count belongs to the highlight.
    EXPECT_EQ(anGreen[0], 0);
    // Most of an ellipse about 130 by 45 pixels.
    EXPECT_GT(anGreen[1], 2000);
}

} // namespace

namespace
{
constexpr int knPlacedViewSize = 256;
// The screen rectangle (x0, y0, x1, y1) of a generator's placed nodes, a few pixels wider.
std::vector<int> PlacedNodesScreenRect(const CGenerator& generator, const SCameraView& view)
{
    // Starts inside out, so the first projected corner sets all four sides. If no corner projects,
    // the result is a rectangle from 999999997 down to -999999997, which contains no pixel.
    float afRect[4] = {1e9f, 1e9f, -1e9f, -1e9f};
    for (CNode* pNode : generator.GetNodes())
    {
        SBox box;
        pNode->GetBoundingBox(box);
        if (!pNode->HasValidPosition() || !box.IsValid())
            continue;
        // The three bits of the corner number choose maximum or minimum per axis: corner 5 is
        // binary 101 and means largest x, smallest y, largest z. All eight are projected because a
        // view at an angle can put any of them outermost.
        for (int nCorner = 0; nCorner < 8; ++nCorner)
        {
            const SVector3 vecCorner((nCorner & 1) ? box.m_vecMax.x : box.m_vecMin.x,
                                     (nCorner & 2) ? box.m_vecMax.y : box.m_vecMin.y,
                                     (nCorner & 4) ? box.m_vecMax.z : box.m_vecMin.z);
            float x = 0.0f;
            float y = 0.0f;
            float fDepth = 0.0f;
            if (!view.Project(vecCorner, x, y, fDepth))
                continue;
            afRect[0] = std::min(afRect[0], x);
            afRect[1] = std::min(afRect[1], y);
            afRect[2] = std::max(afRect[2], x);
            afRect[3] = std::max(afRect[3], y);
        }
    }
    // Truncates to whole pixels and widens by 3 on each side: 10.7 to 50.2 becomes 7 to 53. The
    // margin takes in outlines and soft edges that reach a little past the box.
    return {int(afRect[0]) - 3, int(afRect[1]) - 3, int(afRect[2]) + 3, int(afRect[3]) + 3};
}
} // namespace

// A trunk with decals and mesh details on it, a proxy, and two zones on the ground: one as its disc,
// one laying out a mesh. Each generator, hidden then shown, changes the picture where its nodes stand.
TEST(CModelRendererPlacedNodes, ZonesProxiesDecalsAndDetailsDrawWhereTheyStand)
{
    using namespace SurfaceMeshTree;
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    STree tree(QStringLiteral("Decal"), 2);
    ASSERT_NE(tree.pSurface, nullptr);
    tree.app.SetOpenGLAllowed(true);
    CTreeModel& model = tree.Model();
    // Declared after the tree, so it is destroyed before the model it was built on.
    CModelRenderer renderer(model);
    ASSERT_TRUE(renderer.LoadShaders());
    CGenerator* pRoot = model.GetTreeGenerator();
    SetValue(tree.pSurface, u"Mesh:Scale:Absolute", 2.0f);

    CGenerator* pDetails =
        AddTestGenerator(model, SGeneratorSetup(QStringLiteral("MeshDetail"), tree.pTrunk, 3, 40).Named("Details"));
    CGenerator* pProxies =
        AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Proxy"), tree.pTrunk, 3, 50).Named("Proxies"));
    CGenerator* pDiscZone = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Zone"), pRoot, 3, 60).Named("Disc"));
    CGenerator* pMeshZone = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Zone"), pRoot, 3, 70).Named("Bed"));
    // Gives the four generators the same footing: a level one below their parent, fixed seeds so
    // that the pixel limits below meet the same layout on every run, and a single node.
    for (CGenerator* pGenerator : {pDetails, pProxies, pDiscZone, pMeshZone})
    {
        ASSERT_NE(pGenerator, nullptr);
        const bool bOnTrunk = pGenerator == pDetails || pGenerator == pProxies;
        pGenerator->SetLevel((bOnTrunk ? tree.pTrunk : pRoot)->GetLevel() + 1);
        FixAllSeeds(pGenerator, 80);
        SetTestGeneratorNumber(pGenerator, u"Generation:Absolute:Number", 1.0f);
    }
    SetRow(pDetails, knDomeMaterial, knCutout);
    SetValue(pDetails, u"Mesh:Scale:Absolute", 2.0f);
    SetTestGeneratorNumber(pDiscZone, u"Placement:Radius", 2.0f);
    // Equal smallest and largest distances leave no spread, so chance has no say in how far out
    // this zone stands.
    SetTestGeneratorNumber(pMeshZone, u"Placement:Min distance", 4.0f);
    SetTestGeneratorNumber(pMeshZone, u"Placement:Max distance", 4.0f);
    SetTestGeneratorNumber(pMeshZone, u"Meshes:Enable", 1.0f);
    SetTestGeneratorNumber(pMeshZone, u"Meshes:Size", 2.0f);
    auto* pRows = static_cast<ZelMultiProperty*>(pMeshZone->FindProperty(u"Meshes:Meshes"));
    ASSERT_NE(pRows, nullptr);
    // The cells of row 0 are written next, so a row has to exist; one is added only when the list
    // is empty.
    if (pRows->GetRowCount() == 0)
        pRows->AddRow();
    pRows->GetChild(0, 0)->SetInt(knPatchMesh);
    pRows->GetChild(0, 1)->SetInt(knPatchMaterial);
    ASSERT_TRUE(tree.Compute());

    const std::pair<const char*, CGenerator*> aCases[] = {
        {"decal", tree.pSurface}, {"mesh detail", pDetails}, {"proxy", pProxies},
        {"zone disc", pDiscZone}, {"zone mesh", pMeshZone}};
    // Framed on the placed nodes, not the whole trunk.
    SBox box;
    // Joins the boxes of all placed nodes into one. The single view made from it serves every
    // picture, which is what allows them to be compared pixel by pixel.
    box.Reset();
    for (const auto& [szName, pGenerator] : aCases)
    {
        for (CNode* pNode : pGenerator->GetNodes())
        {
            SBox nodeBox;
            pNode->GetBoundingBox(nodeBox);
            if (pNode->HasValidPosition() && nodeBox.IsValid())
            {
                box.AddPoint(nodeBox.m_vecMin);
                box.AddPoint(nodeBox.m_vecMax);
            }
        }
    }
    ASSERT_TRUE(box.IsValid());
    const SCameraView view = COffscreenModelView::FrameFront(box, knPlacedViewSize, knPlacedViewSize);
    const float afBackground[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // Computes the model before drawing, so that a change made by SetHidden has taken effect in
    // the picture.
    const auto render = [&]() {
        std::vector<std::uint8_t> aRgba;
        EXPECT_TRUE(model.ComputeHeadless(0));
        EXPECT_TRUE(COffscreenModelView::Render(model, view, afBackground, aRgba));
        return aRgba;
    };
    // The picture with everything shown. It is the reference for all five cases and is not drawn
    // again.
    const std::vector<std::uint8_t> aAll = render();
    // Into the build folder, above the program's own.
    const QString strPicture =
        QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + QStringLiteral("/../arborvane_placed_nodes.png");
    EXPECT_TRUE(QImage(aAll.data(), knPlacedViewSize, knPlacedViewSize, knPlacedViewSize * 4, QImage::Format_RGBA8888)
                    .mirrored()
                    .save(strPicture));
    std::printf("Picture of the placed nodes: %s\n", qPrintable(strPicture));

    for (const auto& [szName, pGenerator] : aCases)
    {
        SCOPED_TRACE(szName);
        ASSERT_FALSE(pGenerator->GetNodes().empty());
        // Hides one generator, takes the picture and shows it again at once, so the next case
        // differs from the reference by its own generator alone.
        pGenerator->SetHidden(true);
        const std::vector<std::uint8_t> aHidden = render();
        pGenerator->SetHidden(false);
        const std::vector<int> anRect = PlacedNodesScreenRect(*pGenerator, view);
        int nInside = 0;
        int nOutside = 0;
        // The disc darkens what lies behind it; its outline lightens it.
        int nDarker = 0;
        int nLighter = 0;
        for (int y = 0; y < knPlacedViewSize; ++y)
        {
            for (int x = 0; x < knPlacedViewSize; ++x)
            {
                const std::size_t i = (std::size_t(y) * knPlacedViewSize + std::size_t(x)) * 4;
                // Compares the three colours exactly and leaves alpha out; even a difference of 1
                // makes the pixel count as changed.
                if (aHidden[i] == aAll[i] && aHidden[i + 1] == aAll[i + 1] && aHidden[i + 2] == aAll[i + 2])
                    continue;
                const bool bInside = x >= anRect[0] && x <= anRect[2] && y >= anRect[1] && y <= anRect[3];
                ++(bInside ? nInside : nOutside);
                const int nShown = aAll[i] + aAll[i + 1] + aAll[i + 2];
                const int nBehind = aHidden[i] + aHidden[i + 1] + aHidden[i + 2];
                // Brightness is the sum of the three colours. Any drop counts as darker, but
                // lighter needs more than 30: over a background sum of 275, a sum of 300 is not
                // counted and 306 is.
                nDarker += nShown < nBehind ? 1 : 0;
                nLighter += nShown > nBehind + 30 ? 1 : 0;
            }
        }
        EXPECT_GT(nInside, 20);
        // Up to a twentieth of the inside count may change elsewhere, in whole numbers: 250 pixels
        // inside allow 12 outside. The check before it keeps this limit at 1 or more.
        EXPECT_LE(nOutside, nInside / 20);
        if (pGenerator == pDiscZone)
        {
            EXPECT_GT(nDarker, 20);
            EXPECT_GT(nLighter, 10);
        }
    }
}

// A selected hand-drawn trunk shows one icon per control point and handle, in front of the tree;
// once the model lets them go nothing of them is left.
TEST(CModelRendererControlPoints, SelectedHandDrawnBranchDrawsItsControlPointIcons)
{
    SRenderedTestTree tree;
    ASSERT_TRUE(tree.IsReady()) << "no OpenGL context, or the programs did not load";
    CTreeModel& model = tree.Model();
    CGenerator* pTrunks = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), nullptr, 3, 20));
    ASSERT_NE(pTrunks, nullptr);
    auto* pNumber = dynamic_cast<CSplineProperty*>(pTrunks->FindProperty(u"Generation:Absolute:Number"));
    ASSERT_NE(pNumber, nullptr);
    pNumber->SetValue(1.0f);
    pNumber->SetVariance(0.0f);
    pTrunks->FindProperty(u"Skin:Type")->SetInt(3);
    ASSERT_TRUE(model.ComputeHeadless(0));
    // Computed before and after the switch to hand drawing; the node is taken after the second
    // compute, so the pointer belongs to the current nodes.
    model.ToggleHandDrawn(pTrunks);
    ASSERT_TRUE(model.ComputeHeadless(0));
    auto* pTrunk = dynamic_cast<CBranchNode*>(pTrunks->GetNodes().front());
    ASSERT_NE(pTrunk, nullptr);
    SBox box;
    box.Reset();
    for (const SSpinePoint& point : pTrunk->GetLevelZero().m_vSpinePoints)
        box.AddPoint(point.m_vecPosition);
    // Handles can lie off the spine and icons have a size, so the box grows by a quarter of the
    // trunk's length on every side: 2 units for a trunk of 8.
    const float fMargin = 0.25f * pTrunk->GetLength();
    const SVector3 vecMargin(fMargin, fMargin, fMargin);
    box = SBox(box.m_vecMin - vecMargin, box.m_vecMax + vecMargin);
    const SCameraView view = COffscreenModelView::FrameFront(box, knOverlaySize, knOverlaySize);
    // Draws without computing, so the picture shows the control points just as the preceding calls
    // left them.
    const auto RenderControlPoints = [&]() {
        std::vector<std::uint8_t> aRgba;
        EXPECT_TRUE(COffscreenModelView::Render(model, view, kafOverlayBackground, aRgba));
        return aRgba;
    };
    EXPECT_EQ(CountOverlayPixels(RenderControlPoints(), 0, 255, 0), 0);

    // The mode is set before the selection, since single nodes are selected only while nodes are
    // edited. The selection itself fills the list of control points, with no compute in between.
    tree.m_app.m_nManipulatorMode = 1;
    pTrunk->SetSelected(true);
    ASSERT_FALSE(model.GetControlPoints().empty());
    const std::vector<std::uint8_t> aShown = RenderControlPoints();
    const QString strPicture = TestPicturePath(QStringLiteral("control_points.png"));
    QImage(aShown.data(), knOverlaySize, knOverlaySize, knOverlaySize * 4, QImage::Format_RGBA8888).mirrored().save(strPicture);
    std::printf("Picture of the control points: %s\n", qPrintable(strPicture));
    // Control points green, handles pale green.
    EXPECT_GT(CountOverlayPixels(aShown, 0, 255, 0), 20);
    // The two greens cannot be mixed up: their red and blue differ by 191, far beyond the
    // tolerance of 24.
    EXPECT_GT(CountOverlayPixels(aShown, 191, 255, 191), 10);

    // The trunk is still selected here, so the vanished icons show that the drawing follows the
    // model's list of control points and not the selection flag.
    model.RemoveControlPoints(pTrunk, true);
    EXPECT_EQ(CountOverlayPixels(RenderControlPoints(), 0, 255, 0), 0);
    pTrunk->SetSelected(false);
}
