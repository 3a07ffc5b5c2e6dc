/*
 * Renders a single trunk with a welded cage and checks in which combinations of selection and cage
 * switch its outline appears, and in which colour. A table of cases drives one loop that sets the
 * selection and the flags, renders, and counts pixels near the pale and the cyan outline colours.
 * The skin type has to be set before the compute, because the cage is read from the start node
 * afterwards.
 */
#include "render/CModelRenderer.h"

#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/cage/CCageNode.h"
#include "render/COffscreenGLContext.h"
#include "render/COffscreenModelView.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/RenderedTestTree.h"
#include "tests/support/RgbaPixelCount.h"
#include "tests/support/SampleTree.h"
#include "tests/support/TestPicturePath.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
constexpr int knCageOutlineSize = 192;
const float kafCageOutlineBackground[4] = {0.0f, 0.0f, 1.0f, 1.0f};
// The viewport's "Cages" switch.
constexpr std::uint32_t kuCageOutlineFlag = 0x100000;

} // namespace

TEST(CModelRendererCageOutline, TheWeldedCageShowsWhileItsOwnerOrASubdividedSelectionAsks)
{
    SRenderedTestTree tree;
    ASSERT_TRUE(tree.IsReady()) << "no OpenGL context, or the programs did not load";
    CTreeModel& model = tree.Model();
    CGenerator* pTrunks = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), nullptr, 3, 20));
    ASSERT_NE(pTrunks, nullptr);
    auto* pNumber = dynamic_cast<CSplineProperty*>(pTrunks->FindProperty(u"Generation:Absolute:Number"));
    ASSERT_NE(pNumber, nullptr);
    // One trunk without variance, so that the first node taken below is the one in the view.
    pNumber->SetValue(1.0f);
    pNumber->SetVariance(0.0f);
    ZelProperty* pSkinType = pTrunks->FindProperty(u"Skin:Type");
    ASSERT_NE(pSkinType, nullptr);
    pSkinType->SetInt(2);
    ASSERT_TRUE(model.ComputeHeadless(0));
    const auto* pCage = dynamic_cast<const CCageNode*>(model.GetStartNode()->GetCage());
    ASSERT_NE(pCage, nullptr);
    ASSERT_GT(pCage->GetCageSize(), 0);
    CNode* pTrunk = pTrunks->GetNodes().front();

    // The camera is fitted to the cage's own points, not to the bounds of the model.
    SBox box;
    box.Reset();
    for (const SVector3& p : pCage->GetCagePositions())
        box.AddPoint(p);
    const SCameraView view = COffscreenModelView::FrameFront(box, knCageOutlineSize, knCageOutlineSize);

    // In the two last fields 0 means no outline of that colour and any other value means one; they
    // are not pixel counts.
    struct SCase
    {
        const char* m_szName;
        bool m_bTreeSelected;
        bool m_bTrunkSelected;
        std::uint32_t m_uFlags;
        int m_nPale;   // outline of unselected participants
        int m_nCyan;   // outline of selected ones
    };
    const SCase aCases[] = {
        {"nothing selected, cages on", false, false, kuCageOutlineFlag, 0, 0},
        {"tree selected", true, false, 0, 1, 0},
        {"trunk selected, cages off", false, true, 0, 0, 0},
        {"trunk selected, cages on", false, true, kuCageOutlineFlag, 0, 1},
    };
    // In force for the whole table and set back to 0 after the loop.
    tree.m_app.m_nManipulatorMode = 1;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        model.GetTreeGenerator()->SetSelected(c.m_bTreeSelected);
        pTrunk->SetSelected(c.m_bTrunkSelected);
        std::vector<ZelDisplayObject*> apSelection;
        model.GetSelection(apSelection, false);
        model.SetDrawFlags(c.m_uFlags);
        std::vector<std::uint8_t> aRgba;
        ASSERT_TRUE(COffscreenModelView::Render(model, view, kafCageOutlineBackground, aRgba));
        // The two colours differ by 230 in red, far beyond the tolerance of 12, and the blue
        // background has no green, so neither count picks up the other's pixels or the background.
        const int nPale = CountRgbaPixelsNear(aRgba, 230, 255, 255, 12);
        const int nCyan = CountRgbaPixelsNear(aRgba, 0, 255, 255, 12);
        if (c.m_nCyan != 0)
        {
            const QString strPicture = TestPicturePath(QStringLiteral("cage_outline.png"));
            QImage(aRgba.data(), knCageOutlineSize, knCageOutlineSize, knCageOutlineSize * 4,
                   QImage::Format_RGBA8888)
                .mirrored()
                .save(strPicture);
            std::printf("Picture of the cage outline: %s\n", qPrintable(strPicture));
        }
        // Up to 20 stray pixels pass as no outline: a count of 12 agrees with an expected 0, a
        // count of 35 does not.
        EXPECT_EQ(nPale > 20, c.m_nPale != 0) << nPale;
        EXPECT_EQ(nCyan > 20, c.m_nCyan != 0) << nCyan;
    }
    model.GetTreeGenerator()->SetSelected(false);
    pTrunk->SetSelected(false);
    model.SetDrawFlags(0);
    tree.m_app.m_nManipulatorMode = 0;
}
