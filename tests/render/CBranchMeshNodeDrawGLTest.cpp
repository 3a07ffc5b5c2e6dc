#include "nodes/branchmesh/CBranchMeshNode.h"

#include "framework/SBox.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "render/CModelRenderer.h"
#include "render/COffscreenGLContext.h"
#include "render/COffscreenModelView.h"
#include "tests/support/GLTestApplication.h"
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
constexpr int knBranchMeshDrawSize = 200;
const float kafBranchMeshDrawBackground[4] = {0.0f, 0.0f, 0.0f, 1.0f};
// The model's display flags for the weld guides and the edges of selected meshes.
constexpr std::uint32_t kuWeldGuides = 0x80;
constexpr std::uint32_t kuMeshEdges = 0x100;
} // namespace

// The stump sample's limbs are welded onto the stump: with the weld-guide display on, the selected
// limbs show their weld circles and rays in cyan, with the edge display on their vertex frames as
// red, green and blue markers; unselected or hidden limbs show neither.
TEST(CBranchMeshNodeDraw, SelectedWeldedLimbsShowWeldGuidesAndEdgesByTheDisplayFlags)
{
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    SSampleTree tree;
    tree.m_app.SetOpenGLAllowed(true);
    ASSERT_TRUE(tree.Load("Learning/Stump_shoots.avp"));
    CTreeModel& model = tree.Model();
    ASSERT_TRUE(model.ComputeHeadless(0));
    CModelRenderer renderer(model);
    ASSERT_TRUE(renderer.LoadShaders());

    CGenerator* pWelded = nullptr;
    CGenerator* pStump = nullptr;
    SBox box;
    box.Reset();
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        for (CNode* pNode : pGenerator != nullptr ? pGenerator->GetNodes() : std::vector<CNode*>())
        {
            const auto* pMesh = dynamic_cast<const CBranchMeshNode*>(pNode);
            if (pMesh == nullptr || (pMesh->GetDrawState() & CBranchMeshNode::DS_WELD_COMPUTED) == 0 ||
                (pMesh->GetDrawState() & CBranchMeshNode::DS_WELD_FAILED) != 0)
                continue;
            pWelded = pGenerator;
            if (pMesh->GetParentNode() != nullptr)
                pStump = pMesh->GetParentNode()->GetGenerator();
            box.AddPoint(pMesh->GetStartPosition());
        }
        if (pWelded != nullptr)
            break;
    }
    ASSERT_NE(pWelded, nullptr) << "the sample has welded limbs";
    // The guides lie where the limbs enter the stump: the stump is hidden to see them.
    ASSERT_NE(pStump, nullptr);
    pStump->SetHidden(true);
    SBox modelBox;
    model.GetBoundingBox(modelBox);
    ASSERT_TRUE(modelBox.IsValid());
    // Close around the limbs' feet.
    const float fMargin = 0.08f * (modelBox.m_vecMax - modelBox.m_vecMin).Length();
    box.AddPoint(box.m_vecMin - SVector3(fMargin, fMargin, fMargin));
    box.AddPoint(box.m_vecMax + SVector3(fMargin, fMargin, fMargin));
    const SCameraView view = COffscreenModelView::FrameFront(box, knBranchMeshDrawSize, knBranchMeshDrawSize);

    struct SCase
    {
        const char* m_szName;
        std::uint32_t m_uFlags;
        bool m_bSelected;
        bool m_bHidden;
        bool m_bGuides;
        bool m_bEdges;
    };
    const SCase aCases[] = {
        {"no display flags", 0, true, false, false, false},
        {"weld guides", kuWeldGuides, true, false, true, false},
        {"edges", kuMeshEdges, true, false, false, true},
        {"both, not selected", kuWeldGuides | kuMeshEdges, false, false, false, false},
        {"both, hidden", kuWeldGuides | kuMeshEdges, true, true, false, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        model.SetDrawFlags(c.m_uFlags);
        pWelded->SetSelected(c.m_bSelected);
        pWelded->SetHidden(c.m_bHidden);
        std::vector<std::uint8_t> aRgba;
        ASSERT_TRUE(COffscreenModelView::Render(model, view, kafBranchMeshDrawBackground, aRgba));
        // Smoothed lines blend into the background: cyan is green and blue well above red.
        int nCyan = 0;
        for (std::size_t i = 0; i + 3 < aRgba.size(); i += 4)
            nCyan += aRgba[i + 1] > 120 && aRgba[i + 2] > 120 && aRgba[i] + 60 < aRgba[i + 1] &&
                             aRgba[i] + 60 < aRgba[i + 2]
                         ? 1
                         : 0;
        // The vertex frames' normals are pure blue; the lit bark never is.
        const int nBlue = CountRgbaPixelsNear(aRgba, 0, 0, 255, 40);
        if (c.m_bGuides)
        {
            const QString strPicture = TestPicturePath(QStringLiteral("branch_mesh_weld.png"));
            QImage(aRgba.data(), knBranchMeshDrawSize, knBranchMeshDrawSize, knBranchMeshDrawSize * 4,
                   QImage::Format_RGBA8888)
                .mirrored()
                .save(strPicture);
            std::printf("Picture of the limbs' weld guides: %s\n", qPrintable(strPicture));
        }
        EXPECT_EQ(nCyan > 50, c.m_bGuides) << nCyan;
        EXPECT_EQ(nBlue > 50, c.m_bEdges) << nBlue;
    }
    pWelded->SetHidden(false);
    pWelded->SetSelected(false);
    pStump->SetHidden(false);
    model.SetDrawFlags(0);
}
