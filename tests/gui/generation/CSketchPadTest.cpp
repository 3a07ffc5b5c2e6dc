#include "gui/generation/CSketchPad.h"

#include "gui/generation/CSketch.h"
#include "gui/kit/CThumbWheel.h"
#include "tests/support/GenerationEditorTestApp.h"
#include "tests/support/WidgetTestApp.h"

#include <QGroupBox>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(CSketchPad, KeepsTheReferenceImageAndOnlyAValidPlacementInTheSettings)
{
    WidgetTestApp();
    ClearTestSettings();
    CGenerationEditorTestApp app;
    QTemporaryDir folder;
    const QString strSquare = folder.filePath("square.png");
    const QString strWide = folder.filePath("wide.png");
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(strSquare));
    ASSERT_TRUE(QImage(16, 8, QImage::Format_RGB32).save(strWide));
    {
        CSketchPad pad;
        CSketch& sketch = *pad.GetSketch();
        // First use: no image, placed at the origin, unscaled; the attributes that do nothing are hidden.
        EXPECT_TRUE(sketch.GetImagePath().isEmpty());
        EXPECT_FLOAT_EQ(sketch.GetImageX(), 0.0f);
        EXPECT_FLOAT_EQ(sketch.GetImageScale(), 1.0f);
        EXPECT_TRUE(pad.findChild<QGroupBox*>(QStringLiteral("groupBox"))->isHidden());
        EXPECT_FALSE(pad.findChild<QGroupBox*>(QStringLiteral("groupBox_2"))->isHidden());

        // Both images are 40 units wide and keep their aspect.
        sketch.SetBackgroundImage(strSquare);
        EXPECT_FLOAT_EQ(sketch.GetImageWidth(), 40.0f);
        EXPECT_FLOAT_EQ(sketch.GetImageHeight(), 40.0f);
        emit pad.GetXWheel()->SignalValueChanged(7);
        emit pad.GetScaleWheel()->SignalValueChanged(50);
        EXPECT_FLOAT_EQ(sketch.GetImageScale(), 1.5f);
        // A new image starts from the origin again.
        sketch.SetBackgroundImage(strWide);
        EXPECT_FLOAT_EQ(sketch.GetImageHeight(), 20.0f);
        EXPECT_FLOAT_EQ(sketch.GetImageX(), 0.0f);
        EXPECT_FLOAT_EQ(sketch.GetImageScale(), 1.0f);
        // A file that does not load is reported and changes nothing.
        sketch.SetBackgroundImage(folder.filePath("missing.png"));
        EXPECT_NE(app.m_strText.find("<error> Failed to load"), std::string::npos) << app.m_strText;
        EXPECT_EQ(sketch.GetImagePath(), strWide);

        emit pad.GetXWheel()->SignalValueChanged(5);
        emit pad.GetYWheel()->SignalValueChanged(-3);
        // Dragging the scale far to the left stops it just above nothing.
        emit pad.GetScaleWheel()->SignalValueChanged(-300);
        EXPECT_GT(sketch.GetImageScale(), 0.0f);
        EXPECT_FLOAT_EQ(sketch.GetImageScale(), CSketchPad::kfMinimumScale);
    }
    QSettings settings;
    EXPECT_EQ(settings.value("SketchImage").toString(), strWide);
    EXPECT_FLOAT_EQ(settings.value("SketchX").toFloat(), 5.0f);
    EXPECT_FLOAT_EQ(settings.value("SketchY").toFloat(), -3.0f);
    EXPECT_FLOAT_EQ(settings.value("SketchScale").toFloat(), CSketchPad::kfMinimumScale);

    // The stored placement wins over the image's reset; values that are no placement are ignored.
    settings.setValue("SketchScale", -2.0f);
    settings.setValue("SketchY", QStringLiteral("nan"));
    {
        CSketchPad pad;
        const CSketch& sketch = *pad.GetSketch();
        EXPECT_EQ(sketch.GetImagePath(), strWide);
        EXPECT_FLOAT_EQ(sketch.GetImageX(), 5.0f);
        EXPECT_FLOAT_EQ(sketch.GetImageY(), 0.0f);
        EXPECT_FLOAT_EQ(sketch.GetImageScale(), 1.0f);
    }
    EXPECT_FLOAT_EQ(settings.value("SketchScale").toFloat(), 1.0f);
}
