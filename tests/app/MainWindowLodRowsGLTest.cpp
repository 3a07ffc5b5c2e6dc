#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/ZelStringUtils.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/generation/CGenerationEditor.h"
#include "gui/kit/CLodSlider.h"
#include "gui/treewindow/CResolutionSelector.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/card/CCardNode.h"
#include "nodes/fin/CFinNode.h"
#include "nodes/frond/CFrondNode.h"
#include "nodes/leafmesh/CLeafMeshNode.h"
#include "tests/support/RenderRowTriangles.h"
#include "tests/support/ShownSampleWindow.h"
#include "tests/support/TreeSettled.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The kind of leaf-like geometry a generator makes, or null for any other.
const char* LeafKind(const CGenerator& generator)
{
    for (const CNode* pNode : generator.GetNodes())
    {
        if (dynamic_cast<const CCardNode*>(pNode) != nullptr)
            return "cards";
        if (dynamic_cast<const CFrondNode*>(pNode) != nullptr)
            return "fronds";
        if (dynamic_cast<const CFinNode*>(pNode) != nullptr)
            return "fins";
        if (dynamic_cast<const CLeafMeshNode*>(pNode) != nullptr)
            return "leaf meshes";
    }
    return nullptr;
}

// The sample in its window, drawn and settled; bEnable gives it three levels first.
CTreeSubWindow* ShowSampleWithLods(std::unique_ptr<MainWindow>& pWindow, const char* pszSample, bool bEnable)
{
    CTreeSubWindow* pSubWindow = ShowSampleWindow(pWindow, pszSample, QSize(1200, 900));
    if (pSubWindow == nullptr)
        return nullptr;
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    CDisplaySystemWidget* pView = pSubWindow->GetFrame()->GetDisplayWidget();
    if (!WaitTreeDrawnAndSettled(tree, *pView))
        return nullptr;
    if (bEnable)
    {
        CGenerator* pTree = tree.GetModel().GetTreeGenerator();
        if (pTree == nullptr)
            return nullptr;
        pTree->FindProperty(u"Dynamic LOD:Number")->SetInt(3);
        pTree->FindProperty(u"Dynamic LOD:Enabled")->SetBool(true);
        pTree->Refresh();
        if (!WaitTreeDrawnAndSettled(tree, *pView))
            return nullptr;
    }
    return pSubWindow;
}

} // namespace

// With the LOD slider at its low end the view draws the tree's coarsest level: its cards, fronds
// and leaf meshes too, not only its branches, and the polygon counts count that level. Those once
// handed the generator their full-detail meshes for every level, and the counts counted full
// detail. The Fern has its levels only once its tree generator enables them.
TEST(MainWindowLodRows, TheLodSlidersLowEndDrawsEveryGeneratorsCoarsestLevel)
{
    struct SCase
    {
        const char* m_szSample;
        bool m_bEnable;
        std::vector<std::string> m_astrKinds;
    };
    const SCase aCases[] = {{"Games/Linden.avp", false, {"cards"}},
                            {"Games/Spruce.avp", false, {"leaf meshes"}},
                            {"VFX/Fern.avp", true, {"fronds", "leaf meshes"}}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szSample);
        std::unique_ptr<MainWindow> pWindow;
        CTreeSubWindow* pSubWindow = ShowSampleWithLods(pWindow, c.m_szSample, c.m_bEnable);
        ASSERT_NE(pSubWindow, nullptr);
        CTreeWindow& tree = pSubWindow->GetTreeWindow();
        CDisplaySystemWidget* pView = pSubWindow->GetFrame()->GetDisplayWidget();
        CTreeModel& model = tree.GetModel();
        ASSERT_TRUE(model.IsLodEnabled());
        const int nLast = int(model.GetLodCount()) - 1;
        ASSERT_GT(nLast, 0);

        // The LOD button's pop-up, its manual style, its slider pulled to the low end.
        tree.GetRibbonButton(CTreeWindow::RB_LOD)->click();
        CResolutionSelector* pSelector = tree.GetResolutionSelector();
        ASSERT_TRUE(pSelector->isVisible());
        pSelector->GetLodStyleBox()->setCurrentIndex(0);
        pSelector->GetLodSlider()->setValue(pSelector->GetLodSlider()->maximum());
        pSelector->hide();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                pView->grabFramebuffer();
                return model.GetPreviewLod() == nLast && IsTreeSettled(tree);
            },
            600000));

        tree.BuildPolygonCountLabels(1.0f);
        std::vector<std::string> astrLabels;
        for (const SOverlayLabel& label : tree.GetOverlayLabels())
            astrLabels.push_back(label.m_strText.toStdString());
        const auto shown = [&](std::uint64_t uTriangles) {
            const std::string strText = FormatWithCommas(std::int64_t(uTriangles)) + " tris";
            return std::find(astrLabels.begin(), astrLabels.end(), strText) != astrLabels.end();
        };
        std::vector<std::string> astrKinds;
        for (CGenerator* pGenerator : model.GetGenerators())
        {
            const char* szKind = pGenerator != nullptr ? LeafKind(*pGenerator) : nullptr;
            if (szKind == nullptr)
                continue;
            SCOPED_TRACE(pGenerator->GetName().toStdString());
            astrKinds.emplace_back(szKind);
            const std::uint64_t uFull = RenderRowTriangles(*pGenerator, 0);
            const std::uint64_t uLow = RenderRowTriangles(*pGenerator, nLast);
            EXPECT_GT(uLow, 0u);
            EXPECT_LT(uLow, uFull);
            EXPECT_TRUE(shown(uLow));
            EXPECT_FALSE(shown(uFull));
        }
        EXPECT_EQ(astrKinds, c.m_astrKinds);
    }
}

namespace
{
// Each generator's triangles in the view's render row nRow.
std::vector<std::uint64_t> RowTriangles(const CTreeModel& model, int nRow)
{
    std::vector<std::uint64_t> auTriangles;
    for (const CGenerator* pGenerator : model.GetGenerators())
        auTriangles.push_back(pGenerator != nullptr ? RenderRowTriangles(*pGenerator, nRow) : 0u);
    return auTriangles;
}

// The same once every row is emptied and filled again from the nodes' levels as they are now: what
// a freshly opened file would draw.
std::vector<std::uint64_t> RefilledRowTriangles(CTreeModel& model, int nRow)
{
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        if (pGenerator != nullptr)
            pGenerator->SetRenderRowCount(int(model.GetLodCount()));
    }
    model.FinishCompute(0, true);
    return RowTriangles(model, nRow);
}

// Moves the LOD pop-up's slider in its manual style and turns the loop until the view draws that
// level of the settled tree.
bool PreviewLod(CTreeWindow& tree, CDisplaySystemWidget& view, bool bLow)
{
    tree.GetRibbonButton(CTreeWindow::RB_LOD)->click();
    CResolutionSelector* pSelector = tree.GetResolutionSelector();
    pSelector->GetLodStyleBox()->setCurrentIndex(0);
    CLodSlider* pSlider = pSelector->GetLodSlider();
    pSlider->setValue(bLow ? pSlider->maximum() : pSlider->minimum());
    pSelector->hide();
    const int nLod = bLow ? int(tree.GetModel().GetLodCount()) - 1 : 0;
    return QTest::qWaitFor(
        [&] {
            view.grabFramebuffer();
            return tree.GetModel().GetPreviewLod() == nLod && IsTreeSettled(tree);
        },
        600000);
}

bool ClickResolution(CTreeWindow& tree, CDisplaySystemWidget& view, int nButton)
{
    tree.GetRibbonButton(CTreeWindow::RB_LOD)->click();
    CResolutionSelector* pSelector = tree.GetResolutionSelector();
    pSelector->GetResolutionButton(nButton)->click();
    pSelector->hide();
    return WaitTreeDrawnAndSettled(tree, view);
}

} // namespace

// A recompute while a reduced level is shown, or one at full detail before it is shown again,
// gives the view that level of the new tree. The rows of the reduced levels were filled before the
// level pass rebuilt the nodes' levels and then taken as up to date: the Linden vanished after a
// randomize, lost its leaves at another resolution, and the Hazel kept its old branch count.
TEST(MainWindowLodRows, ARecomputeRefillsTheReducedLevelsTheViewDraws)
{
    enum EStep
    {
        STEP_LOW,
        STEP_HIGH,
        STEP_MEDIUM,
        STEP_DRAFT,
        STEP_RANDOMIZE,
    };
    struct SCase
    {
        const char* m_szSample;
        bool m_bEnable;
        std::vector<EStep> m_aeSteps;
    };
    const SCase aCases[] = {{"Games/Linden.avp", false, {STEP_LOW, STEP_RANDOMIZE}},
                            {"Games/Linden.avp", false, {STEP_LOW, STEP_MEDIUM}},
                            {"Learning/Hazel.avp", true, {STEP_LOW, STEP_HIGH, STEP_DRAFT, STEP_LOW}}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szSample);
        std::unique_ptr<MainWindow> pWindow;
        CTreeSubWindow* pSubWindow = ShowSampleWithLods(pWindow, c.m_szSample, c.m_bEnable);
        ASSERT_NE(pSubWindow, nullptr);
        CTreeWindow& tree = pSubWindow->GetTreeWindow();
        CDisplaySystemWidget* pView = pSubWindow->GetFrame()->GetDisplayWidget();
        CTreeModel& model = tree.GetModel();
        ASSERT_TRUE(model.IsLodEnabled());
        const int nLast = int(model.GetLodCount()) - 1;
        ASSERT_GT(nLast, 0);

        std::vector<std::uint64_t> auFirstLow;
        for (const EStep eStep : c.m_aeSteps)
        {
            SCOPED_TRACE(int(eStep));
            switch (eStep)
            {
            case STEP_LOW:
                ASSERT_TRUE(PreviewLod(tree, *pView, true));
                if (auFirstLow.empty())
                    auFirstLow = RowTriangles(model, nLast);
                break;
            case STEP_HIGH: ASSERT_TRUE(PreviewLod(tree, *pView, false)); break;
            case STEP_MEDIUM: ASSERT_TRUE(ClickResolution(tree, *pView, 1)); break;
            case STEP_DRAFT: ASSERT_TRUE(ClickResolution(tree, *pView, 3)); break;
            case STEP_RANDOMIZE:
                pWindow->GetGenerationEditor()->SlotRandomize();
                ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, *pView));
                break;
            }
        }
        ASSERT_EQ(model.GetPreviewLod(), nLast);

        const std::vector<std::uint64_t> auDrawn = RowTriangles(model, nLast);
        const std::vector<std::uint64_t> auRefilled = RefilledRowTriangles(model, nLast);
        EXPECT_EQ(auDrawn, auRefilled);
        // Another resolution changes the coarsest level's counts; new seeds may happen to keep them.
        const bool bResolution = std::find(c.m_aeSteps.begin(), c.m_aeSteps.end(), STEP_RANDOMIZE) == c.m_aeSteps.end();
        if (bResolution)
        {
            EXPECT_NE(auDrawn, auFirstLow);
        }
        for (std::size_t i = 0; i < auDrawn.size(); ++i)
        {
            SCOPED_TRACE(model.GetGenerators()[i]->GetName().toStdString());
            if (auFirstLow[i] > 0)
            {
                EXPECT_GT(auDrawn[i], 0u);
            }
        }
    }
}
