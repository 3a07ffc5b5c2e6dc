#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/ZelStringUtils.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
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
        CTreeSubWindow* pSubWindow = ShowSampleWindow(pWindow, c.m_szSample, QSize(1200, 900));
        ASSERT_NE(pSubWindow, nullptr);
        CTreeWindow& tree = pSubWindow->GetTreeWindow();
        CDisplaySystemWidget* pView = pSubWindow->GetFrame()->GetDisplayWidget();
        ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, *pView));
        CTreeModel& model = tree.GetModel();
        if (c.m_bEnable)
        {
            CGenerator* pTree = model.GetTreeGenerator();
            ASSERT_NE(pTree, nullptr);
            pTree->FindProperty(u"Dynamic LOD:Number")->SetInt(3);
            pTree->FindProperty(u"Dynamic LOD:Enabled")->SetBool(true);
            pTree->Refresh();
            ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, *pView));
        }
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
