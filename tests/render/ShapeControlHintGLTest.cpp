#include "render/CModelRenderer.h"

#include "framework/SBox.h"
#include "framework/SCameraView.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "render/COffscreenGLContext.h"
#include "render/COffscreenModelView.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/TestPicturePath.h"
#include "tests/support/TreeWindowTestApp.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

constexpr int knShapeHintSize = 192;
const float kafShapeHintBackground[4] = {0.0f, 0.0f, 1.0f, 1.0f};
// Draw-flag bit of the "Hints" overlay.
constexpr std::uint32_t kuShapeHintFlag = 0x80;

// A value control is dragged while the test says so.
class ShapeControlHintApp : public CTreeWindowTestApp
{
public:
    bool GetInteractionState(int nKind) override { return nKind == 0 && m_bDragging; }
    bool IsInteracting() override { return m_bDragging; }
    bool m_bDragging = false;
};

int CountGreen(const std::vector<std::uint8_t>& aRgba)
{
    int n = 0;
    for (std::size_t i = 0; i + 3 < aRgba.size(); i += 4)
        n += aRgba[i] < 40 && aRgba[i + 1] > 215 && aRgba[i + 2] < 40 ? 1 : 0;
    return n;
}

} // namespace

TEST(ShapeControlHint, AnUnselectedSubdivisionTrunkShowsItsShapeSphereOnlyWhileAValueIsDragged)
{
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    ShapeControlHintApp app;
    CTreeDocument document;
    app.SetDocument(&document);
    app.SetOpenGLAllowed(true);
    CTreeModel& model = document.GetModel();
    CModelRenderer renderer(model);
    ASSERT_TRUE(renderer.LoadShaders());
    CGenerator* pTrunks = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), nullptr, 3, 20));
    ASSERT_NE(pTrunks, nullptr);
    // One subdivision surface, which draws its own overlays unselected; its shape control is a sphere.
    SetTestGeneratorNumber(pTrunks, u"Generation:Absolute:Number", 1.0f);
    SetTestGeneratorNumber(pTrunks, u"Skin:Type", 1.0f);
    SetTestGeneratorNumber(pTrunks, u"Shape Control:Style", 1.0f);
    ASSERT_TRUE(model.ComputeHeadless(0));
    ASSERT_FALSE(pTrunks->GetNodes().empty());
    ASSERT_TRUE(pTrunks->GetNodes().front()->IsSubdivisionParticipant());
    model.SetDrawFlags(kuShapeHintFlag);
    SBox box;
    model.GetBoundingBox(box);
    ASSERT_TRUE(box.IsValid());
    const SCameraView view = COffscreenModelView::FrameFront(box, knShapeHintSize, knShapeHintSize);

    // The new generator's shape-control values reached the application as it set them up.
    ASSERT_EQ(model.GetHintMode(), 16);
    for (const bool bDragging : {false, true, false})
    {
        SCOPED_TRACE(bDragging ? "dragging" : "not dragging");
        app.m_bDragging = bDragging;
        std::vector<std::uint8_t> aRgba;
        ASSERT_TRUE(COffscreenModelView::Render(model, view, kafShapeHintBackground, aRgba));
        // The sphere's centre is a green dot of 9 pixels across over a black one.
        if (bDragging)
        {
            // A picture to look at: the trunk with its sphere's outline and centre.
            const QString strPicture = TestPicturePath(QStringLiteral("shape_control_hint.png"));
            QImage(aRgba.data(), knShapeHintSize, knShapeHintSize, knShapeHintSize * 4, QImage::Format_RGBA8888)
                .mirrored()
                .save(strPicture);
            std::printf("Picture of the shape-control hint: %s\n", qPrintable(strPicture));
            EXPECT_GT(CountGreen(aRgba), 30);
        }
        else
        {
            EXPECT_EQ(CountGreen(aRgba), 0);
        }
    }
}
