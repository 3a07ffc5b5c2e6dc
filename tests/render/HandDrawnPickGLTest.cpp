/*
 * Checks which of two overlapping trunks a pick returns when one of them is hand drawn, for
 * several tools and with the space bar up or down. The fixture grows a thin trunk inside a thick
 * one and frames them from the front; PickInsideBoth then projects a point that lies within both
 * skins, renders the view and asks the model what is there. The thick trunk wins at first; once
 * the thin one is toggled to hand drawn and the model computed again, the answer depends on the
 * tool kind and key that the test's application reports.
 */
#include "render/CModelRenderer.h"

#include "framework/SBox.h"
#include "framework/SCameraView.h"
#include "framework/SSpinePoint.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/branch/CBranchNode.h"
#include "render/COffscreenGLContext.h"
#include "render/COffscreenModelView.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/TreeWindowTestApp.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int knHandDrawnPickSize = 256;
const float kafHandDrawnPickBackground[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// The tool and the space bar are the test's.
class HandDrawnPickApp : public CTreeWindowTestApp
{
public:
    int GetManipulatorKind() override { return m_nKind; }
    // Answers for the space bar alone; other keys read as up whatever the flag says.
    bool IsKeyDown(char chKey) override { return chKey == ' ' && m_bSpaceDown; }
    int m_nKind = 6;
};

// Two trunks from the same seeds on the same spot, a thin one inside a thick one.
class HandDrawnPickGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EnsureGuiApplication());
        ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
        m_app.SetDocument(&m_document);
        m_app.SetOpenGLAllowed(true);
        CTreeModel& model = m_document.GetModel();
        CGenerator* pRoot = model.GetTreeGenerator();
        // Fixed seeds make the trunks grow the same way in every run, so the test point stays
        // where both skins cover it.
        SetFixedSeeds(pRoot, 10);
        m_pOuter = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pRoot, 3, 20).Named("Outer"));
        m_pInner = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pRoot, 3, 20).Named("Inner"));
        ASSERT_NE(m_pOuter, nullptr);
        ASSERT_NE(m_pInner, nullptr);
        for (CGenerator* pGenerator : {m_pOuter, m_pInner})
        {
            SetTestGeneratorNumber(pGenerator, u"Generation:Absolute:Number", 1.0f);
            SetTestGeneratorNumber(pGenerator, u"Skin:Radius:+ % of parent", 0.0f);
            // With the share of the parent's radius set to 0, the absolute radius alone counts:
            // 1.0 for the outer trunk and 0.4 for the inner.
            SetTestGeneratorNumber(pGenerator, u"Skin:Radius:Absolute", pGenerator == m_pOuter ? 1.0f : 0.4f);
        }
        m_pRenderer = std::make_unique<CModelRenderer>(model);
        ASSERT_TRUE(model.ComputeHeadless(0));
        SBox box;
        model.GetBoundingBox(box);
        ASSERT_TRUE(box.IsValid());
        m_view = COffscreenModelView::FrameFront(box, knHandDrawnPickSize, knHandDrawnPickSize);
        // A point inside both skins near their common start: a little along the thick trunk and
        // a little further along the thin one, wherever each of them leads.
        const CBranchNode* pOuter = Trunk(m_pOuter);
        ASSERT_NE(pOuter, nullptr);
        const std::vector<SSpinePoint>& aSpine = pOuter->GetSpine();
        ASSERT_GE(aSpine.size(), 2u);
        m_vecStart = aSpine.front().m_vecPosition;
        // The direction of the spine's first segment, which is why two spine points are required
        // above.
        m_vecOuterAxis = (aSpine[1].m_vecPosition - m_vecStart).Normalized();
    }

    // The generator's first node as a branch; null when it has no nodes or the first one is of
    // another kind.
    static const CBranchNode* Trunk(const CGenerator* pGenerator)
    {
        return pGenerator->GetNodes().empty() ? nullptr : dynamic_cast<const CBranchNode*>(pGenerator->GetNodes().front());
    }

    // The name of the generator the model picks at the test point; empty when it picks nothing.
    std::string PickInsideBoth()
    {
        // Looked up on every call, so no node pointer is kept across the compute that follows the
        // toggle.
        const CBranchNode* pInner = Trunk(m_pInner);
        EXPECT_NE(pInner, nullptr);
        if (pInner == nullptr || pInner->GetSpine().size() < 2)
            return {};
        const std::vector<SSpinePoint>& aSpine = pInner->GetSpine();
        const SVector3 vecInnerAxis = (aSpine[1].m_vecPosition - aSpine.front().m_vecPosition).Normalized();
        // The point is at most 0.12 from the thin trunk's axis, well under its radius of 0.4, and
        // at most 0.2 from the thick one's, under 1.0. It therefore lies within both even where
        // the two axes part.
        const SVector3 vecPoint = m_vecStart + m_vecOuterAxis * 0.12f + vecInnerAxis * 0.2f;
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        EXPECT_TRUE(m_view.Project(vecPoint, x, y, z));
        std::vector<std::uint8_t> aRgba;
        EXPECT_TRUE(COffscreenModelView::Render(m_document.GetModel(), m_view, kafHandDrawnPickBackground, aRgba));
        CGenerator* pGenerator = nullptr;
        CNode* pNode = nullptr;
        if (!m_document.GetModel().PickAt(pGenerator, pNode, m_view, int(x), int(y), true, false) ||
            pGenerator == nullptr)
            return {};
        return pGenerator->GetName().toStdString();
    }

    HandDrawnPickApp m_app;
    CTreeDocument m_document;
    // Declared after the document, so it is destroyed before the model it was made for.
    std::unique_ptr<CModelRenderer> m_pRenderer;
    CGenerator* m_pOuter = nullptr;
    CGenerator* m_pInner = nullptr;
    SCameraView m_view;
    SVector3 m_vecStart;
    SVector3 m_vecOuterAxis;
};

} // namespace

TEST_F(HandDrawnPickGLTest, HandDrawnNodesWinThePickUnlessSpaceIsHeldInTheHandDrawTool)
{
    // Drawn alike, the nearer skin wins.
    EXPECT_EQ(PickInsideBoth(), "Outer");

    m_document.GetModel().ToggleHandDrawn(m_pInner);
    ASSERT_TRUE(m_pInner->IsHandDrawn());
    ASSERT_TRUE(m_document.GetModel().ComputeHeadless(0));
    // Kind 3 with space held is the one pair that lets the nearer, thick skin win again. The pairs
    // {3, false} and {0, true} show that neither the tool nor the key is enough by itself.
    const struct
    {
        int m_nKind;
        bool m_bSpace;
        const char* m_szPicked;
    } aCases[] = {
        {6, false, "Inner"}, {6, true, "Inner"}, {3, false, "Inner"}, {0, true, "Inner"}, {3, true, "Outer"},
    };
    for (const auto& sCase : aCases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << sCase.m_nKind << ", space " << sCase.m_bSpace);
        m_app.m_nKind = sCase.m_nKind;
        m_app.m_bSpaceDown = sCase.m_bSpace;
        EXPECT_EQ(PickInsideBoth(), sCase.m_szPicked);
    }
}
