#include "gui/treewindow/CTreeWindow.h"

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/ZelProperty.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "render/C3dDisplaySystem.h"
#include "tests/support/SettledFrame.h"
#include "tests/support/WidgetTestApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
// Pixels whose colour moved clearly between the two pictures, above the status line (its draw
// time changes every frame).
int CountChanged(const QImage& a, const QImage& b)
{
    int nChanged = 0;
    for (int y = 0; y < a.height() - 60 && y < b.height() - 60; ++y)
        for (int x = 0; x < a.width() && x < b.width(); ++x)
        {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            nChanged += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 30
                            ? 1
                            : 0;
        }
    return nChanged;
}

class CTreeWindowRenderSettingsGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GLWidgetTestApp();
        ClearTestSettings();
        m_pWindow = std::make_unique<MainWindow>();
        MainWindow& m_window = *m_pWindow;
        m_window.resize(1200, 1000);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        const QString strSample =
            QDir::cleanPath(QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + "/../samples/Games/Linden.avp");
        ASSERT_TRUE(m_window.OpenTree(strSample));
        CTreeSubWindow* pSubWindow = m_window.GetActiveTreeWindow();
        ASSERT_NE(pSubWindow, nullptr);
        m_pWidget = pSubWindow->GetFrame()->GetDisplayWidget();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWidget));
        m_pTree = &pSubWindow->GetTreeWindow();
        pSubWindow->GetFrame()->GetRibbon()->hide();
        // The first frames start the light's ambient occlusion, which darkens the crown as it ends.
        SettledFrame(m_pWidget);
        for (int nTurn = 0; nTurn < 1000 && m_pTree->GetOcclusionProgress() >= 0.0f; ++nTurn)
            QCoreApplication::processEvents();
    }

    void Set(const char16_t* pKey, double dValue)
    {
        ZelProperty* pProperty = m_pTree->FindProperty(pKey);
        ASSERT_NE(pProperty, nullptr);
        if (pProperty->GetType() == PT_BOOLEAN)
            pProperty->SetBool(dValue != 0.0);
        else if (pProperty->GetType() == PT_INTEGER)
            pProperty->SetInt(int(dValue));
        else
            pProperty->SetReal(dValue);
        m_pTree->Refresh();
    }

    std::unique_ptr<MainWindow> m_pWindow;
    CDisplaySystemWidget* m_pWidget = nullptr;
    CTreeWindow* m_pTree = nullptr;
};
} // namespace

// Turning Screenshot Assist on alone keeps the colours; each boost, variation and the seed then
// change the picture, and setting a value back gives the same picture again.
TEST_F(CTreeWindowRenderSettingsGL, ScreenshotAssistValuesChangeTheTreesColours)
{
    const QImage plain = SettledFrame(m_pWidget);
    Set(u"Screenshot Assist:Enabled", 1);
    const QImage assisted = SettledFrame(m_pWidget);
    EXPECT_LT(CountChanged(plain, assisted), plain.width() * plain.height() / 1000);

    struct SCase
    {
        const char16_t* m_pKey;
        double m_dValue;
    };
    const SCase aCases[] = {
        {u"Screenshot Assist:Boosts:Hue", 0.4},
        {u"Screenshot Assist:Boosts:Saturation", -1.0},
        {u"Screenshot Assist:Boosts:Value", -0.6},
        {u"Screenshot Assist:Variations:Hue", 1.0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(QString::fromUtf16(c.m_pKey).toStdString());
        Set(c.m_pKey, c.m_dValue);
        const QImage changed = SettledFrame(m_pWidget);
        EXPECT_GT(CountChanged(assisted, changed), plain.width() * plain.height() / 200);
        Set(c.m_pKey, 0.0);
        EXPECT_LT(CountChanged(assisted, SettledFrame(m_pWidget)), plain.width() * plain.height() / 1000);
    }

    // The variations land on other patches of the tree for another seed; without any chance none vary.
    Set(u"Screenshot Assist:Variations:Value", 1.0);
    const QImage seed42 = SettledFrame(m_pWidget);
    Set(u"Screenshot Assist:Seed", 7);
    const QImage seed7 = SettledFrame(m_pWidget);
    EXPECT_GT(CountChanged(seed42, seed7), plain.width() * plain.height() / 500);
    Set(u"Screenshot Assist:Variations:Chance", 0.0);
    EXPECT_LT(CountChanged(assisted, SettledFrame(m_pWidget)), plain.width() * plain.height() / 1000);
}

// The rendering switches of the window reach its display system, both ways.
TEST_F(CTreeWindowRenderSettingsGL, RenderSwitchesReachTheDisplaySystem)
{
    C3dDisplaySystem& display = m_pTree->GetDisplaySystem();
    SettledFrame(m_pWidget);
    EXPECT_TRUE(display.m_bFrustumCulling);
    EXPECT_TRUE(display.m_bLevelOfDetail);
    // A drawn frame leaves the per-object error check as the setting says.
    EXPECT_FALSE(display.m_bCheckGLErrors);
    for (const bool bOn : {false, true})
    {
        Set(u"General Rendering:Frustum culling", bOn);
        Set(u"General Rendering:Level of detail", bOn);
        Set(u"Miscellaneous:Check for OpenGL errors on each object", !bOn);
        SettledFrame(m_pWidget);
        EXPECT_EQ(display.m_bFrustumCulling, bOn);
        EXPECT_EQ(display.m_bLevelOfDetail, bOn);
        EXPECT_EQ(display.m_bCheckGLErrors, !bOn);
    }
}
