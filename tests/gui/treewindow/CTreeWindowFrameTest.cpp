/*
 * Drives a tree window by calling its layout, input and animation methods directly, then compares
 * the labels, rectangles and model state they leave behind. The fixture ties the window to an
 * application whose clock, held keys, export switch and render-modes folder are plain fields, so a
 * test sets them before the call that reads them. Label and overlay tests build the layout first
 * and then read it back; the slider tests take their pointer positions from those rectangles.
 * Where geometry is needed, the model is stepped with ContinueCompute until nothing is due. Pixel
 * positions count upwards from the bottom left of the view.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "assets/CAssets.h"
#include "assets/CTextureStreamerAPI.h"
#include "framework/SBox.h"
#include "framework/ZelProperty.h"
#include "framework/ZelStringUtils.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "render/views/CDemoCamera.h"
#include "framework/SMatrix4x4.h"
#include "framework/SCameraView.h"
#include "framework/ZelMouseState.h"
#include "scene/helpers/ZelLight.h"
#include "scene/wind/CFan.h"
#include "scene/wind/SWindAnimationState.h"
#include "tests/support/TreeWindowTestApp.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

namespace
{
// The tree window's application with a clock, an export switch and a render-modes folder of the
// test's own.
class CFrameTestApp : public CTreeWindowTestApp
{
public:
    double GetTime() override { return m_dNow; }
    bool IsExporting() override { return m_bExporting; }
    QString GetRenderModesFolder() override { return m_strRenderModes; }
    // A key counts as held while its character is in m_strKeys, so a test holds V with "V" and
    // lets go by clearing the string. The search is case-sensitive.
    bool IsKeyDown(char chKey) override { return m_strKeys.find(chKey) != std::string::npos; }

    double m_dNow = 0.0;
    bool m_bExporting = false;
    QString m_strRenderModes;
    std::string m_strKeys;
};

class CTreeWindowFrameTest : public ::testing::Test
{
protected:
    CTreeWindowFrameTest()
    {
        // The application must know its document before the window is used, as the window gets its
        // time, keys and export state from there.
        m_app.SetDocument(&m_window);
        m_window.SetWindowSize(800, 600);
    }
    // The destructor body runs before the members are destroyed, so the application drops its
    // pointer while m_window still exists.
    ~CTreeWindowFrameTest() override { m_app.SetDocument(nullptr); }

    ZelProperty* Setting(int nIndex) { return m_window.GetSetting(nIndex); }
    // Copies the label texts in build order. The copies stay valid when a later build replaces the
    // window's labels.
    std::vector<QString> FrameLabelTexts() const
    {
        std::vector<QString> astrTexts;
        for (const SOverlayLabel& label : m_window.GetOverlayLabels())
            astrTexts.push_back(label.m_strText);
        return astrTexts;
    }

    // Declared before m_window so that it is constructed first and destroyed last; the window
    // never outlives its application.
    CFrameTestApp m_app;
    CTreeWindow m_window;
};

// Every action of a menu and its submenus, depth first, with the submenus' titles.
void CollectFrameMenuTexts(QMenu* pMenu, QStringList& astrTexts)
{
    for (QAction* pAction : pMenu->actions())
    {
        // Separators are tested first and submenus second, leaving plain entries for the last
        // branch. A checked entry gets " *", and the shortcut text after a tab is kept, as in
        // "Lit\tCtrl+3".
        if (pAction->isSeparator())
            astrTexts << QStringLiteral("-");
        else if (pAction->menu() != nullptr)
        {
            astrTexts << QStringLiteral("[") + pAction->text() + QStringLiteral("]");
            CollectFrameMenuTexts(pAction->menu(), astrTexts);
        }
        else
            astrTexts << pAction->text() + (pAction->isChecked() ? QStringLiteral(" *") : QString());
    }
}

// A streaming thread that is always running and 42.7 % through its queue.
class CFrameStreamer : public CTextureStreamerAPI
{
public:
    bool GetProgress(float* pfProgress) override
    {
        // The caller may pass null when it wants just the running state. The fraction 0.427 tells
        // cutting from rounding: the status line must read 42%, where rounding would give 43%.
        if (pfProgress != nullptr)
            *pfProgress = 0.427f;
        return true;
    }
    void RequestTexture(STextureStreamRequest& /*request*/, bool /*bImmediate*/) override {}
    bool TakeFinishedTexture(STextureStreamRequest& /*request*/) override { return false; }
};

// ASSERT_TRUE needs a function returning void. A failed open leaves this helper but not the
// calling test, which goes on and then fails on its menu comparison.
void WriteFrameFixtureFile(const QString& strPath)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("// fixture\n");
}
} // namespace

TEST_F(CTreeWindowFrameTest, StatusPanelLinesStackFromTheBottomRight)
{
    CTreeModel& model = m_window.GetModel();
    // A new tree is due to compute: its progress leads.
    m_window.BuildStatusLabels(1.0f);
    ASSERT_EQ(m_window.GetOverlayLabels().size(), 1u);
    EXPECT_TRUE(m_window.GetOverlayLabels()[0].m_strText.startsWith(QLatin1String("Computing ")));
    EXPECT_TRUE(m_window.GetOverlayLabels()[0].m_strText.contains(QLatin1Char('%')));
    EXPECT_EQ(m_window.GetOverlayLabels()[0].m_afColor, (std::array<float, 4>{0.5f, 1.0f, 0.5f, 1.0f}));
    // Steps the compute by hand until nothing is due or pending, so that the progress line no
    // longer leads. The limit of 50 steps keeps a compute that never settles from hanging the
    // test.
    for (int i = 0; i < 50 && (model.NeedsCompute() || model.IsComputePending()); ++i)
        model.ContinueCompute(nullptr);

    // Two states are switched on together to show the stacking: the disabled notice takes the
    // bottom line and the memory notice the one above.
    model.SetComputeDisabled(true);
    Setting(CTreeWindow::VS_CONSERVE_GPU_MEMORY)->SetBool(true);
    m_window.BuildStatusLabels(1.0f);
    const std::vector<SOverlayLabel>& aLabels = m_window.GetOverlayLabels();
    ASSERT_EQ(aLabels.size(), 2u);
    EXPECT_EQ(aLabels[0].m_strText.toStdString(), "Computing disabled - press F11 to resume");
    EXPECT_EQ(aLabels[0].m_afColor, (std::array<float, 4>{1.0f, 0.75f, 0.0f, 1.0f}));
    // The anchor is 8 pixels in from the right edge, 800 - 8 = 792, and 8 up from the bottom.
    // Lines are 20 pixels apart at scale 1, which gives 8, 28 and 48.
    EXPECT_EQ(aLabels[0].m_fX, 792.0f);
    EXPECT_EQ(aLabels[0].m_fY, 8.0f);
    EXPECT_EQ(aLabels[0].m_nStyle, 11);
    EXPECT_EQ(aLabels[0].m_fSize, 12.0f);
    EXPECT_EQ(aLabels[1].m_strText.toStdString(), "Conserve graphics card memory: on");
    EXPECT_EQ(aLabels[1].m_fY, 28.0f);

    // A running texture streamer puts its progress right above the first line.
    ASSERT_NE(model.GetAssets(), nullptr);
    // The assets take ownership of the streamer. Its line goes in at index 1 and pushes the memory
    // notice from 28 up to 48.
    model.GetAssets()->SetTextureStreamer(std::make_unique<CFrameStreamer>());
    m_window.BuildStatusLabels(1.0f);
    ASSERT_EQ(m_window.GetOverlayLabels().size(), 3u);
    EXPECT_EQ(m_window.GetOverlayLabels()[1].m_strText.toStdString(), "Streaming textures from disk (42%)...");
    EXPECT_EQ(m_window.GetOverlayLabels()[1].m_fY, 28.0f);
    EXPECT_EQ(m_window.GetOverlayLabels()[2].m_fY, 48.0f);
    // Removing the streamer takes its line away again; the checks below count on a single label.
    model.GetAssets()->SetTextureStreamer(nullptr);

    // The thread count and its plural, then the compute and draw times.
    model.SetComputeDisabled(false);
    Setting(CTreeWindow::VS_CONSERVE_GPU_MEMORY)->SetBool(false);
    // The OpenMP thread count outlasts this test, so it is kept here and put back after the loop.
    // Otherwise later computes on this thread would run with 8 threads.
    const int nThreads = omp_get_max_threads();
    for (const int nCount : {1, 8})
    {
        // The label must follow the current OpenMP setting at the time of the build. 1 checks the
        // singular "thread" and 8 the plural.
        omp_set_num_threads(nCount);
        m_window.BuildStatusLabels(2.0f);
        ASSERT_EQ(m_window.GetOverlayLabels().size(), 1u);
        const QString strLine = m_window.GetOverlayLabels()[0].m_strText;
        EXPECT_TRUE(strLine.startsWith(nCount == 1 ? QStringLiteral("[1 cpu thread], Last Compute ")
                                                   : QStringLiteral("[8 cpu threads], Last Compute ")))
            << strLine.toStdString();
        // The scale multiplies the font size: 12 at scale 1 becomes 24 at scale 2.
        EXPECT_EQ(m_window.GetOverlayLabels()[0].m_fSize, 24.0f);
    }
    omp_set_num_threads(nThreads);

    // Leaves hidden from the Show menu are named in an alert line; bones shown are not geometry.
    const std::uint32_t uFlags = model.GetDrawFlags();
    // Setting this bit must add no alert, so the count stays at one. Clearing the two lowest bits
    // below must add one, and the saved flags are put back at the end.
    model.SetDrawFlags(uFlags | 0x20u);
    m_window.BuildStatusLabels(1.0f);
    EXPECT_EQ(m_window.GetOverlayLabels().size(), 1u);
    model.SetDrawFlags(uFlags & ~0x3u);
    m_window.BuildStatusLabels(1.0f);
    ASSERT_EQ(m_window.GetOverlayLabels().size(), 2u);
    EXPECT_EQ(m_window.GetOverlayLabels()[1].m_strText.toStdString(), "Some geometry hidden by view menu options");
    EXPECT_EQ(m_window.GetOverlayLabels()[1].m_afColor, (std::array<float, 4>{1.0f, 0.75f, 0.0f, 1.0f}));
    model.SetDrawFlags(uFlags);
}

TEST_F(CTreeWindowFrameTest, PolygonCountsNameTheRecordAndSeparateThousands)
{
    CTreeModel& model = m_window.GetModel();
    // The samples are found relative to the application's own folder, so the test doesn't depend
    // on the working directory. cleanPath folds the ".." away.
    const QString strSample =
        QDir::cleanPath(QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + "/../samples/Games/Linden.avp");
    ASSERT_TRUE(m_window.LoadModel(strSample, false));
    // A full sample may take more steps than a new tree, hence the higher limit. The assertion
    // after the loop stops the test if the limit was reached with a compute still due, since the
    // counts would then be incomplete.
    for (int i = 0; i < 200 && (model.NeedsCompute() || model.IsComputePending()); ++i)
        model.ContinueCompute(nullptr);
    ASSERT_FALSE(model.NeedsCompute());

    m_window.SetWindowSize(800, 600);
    const float fBelow = m_window.BuildPolygonCountLabels(1.0f);
    std::vector<QString> astrTexts = FrameLabelTexts();
    // Exact counts are used, so a label that is lost or added twice fails. The heading and
    // "TOTAL:" are each expected three times, the formatted total itself twice.
    EXPECT_EQ(std::count(astrTexts.begin(), astrTexts.end(), QStringLiteral("POLYGONS - MODEL")), 3);
    EXPECT_EQ(std::count(astrTexts.begin(), astrTexts.end(), QStringLiteral("TOTAL:")), 3);
    std::int64_t nTotal = 0;
    for (const CGenerator* pGenerator : model.GetGenerators())
        nTotal += std::int64_t(pGenerator->CountPolygons());
    // Below 1,000 the number would hold no comma, and the check of the separators would have
    // nothing to look at.
    ASSERT_GT(nTotal, 999);
    const QString strTotal = QString::fromStdString(FormatWithCommas(nTotal));
    EXPECT_TRUE(strTotal.contains(QLatin1Char(',')));
    EXPECT_EQ(std::count(astrTexts.begin(), astrTexts.end(), strTotal), 2);
    EXPECT_NE(std::find(astrTexts.begin(), astrTexts.end(), QStringLiteral("branches:")), astrTexts.end());
    // Rows run down from below the title; the value column reads "<count> tris".
    const auto it = std::find_if(astrTexts.begin(), astrTexts.end(),
                                 [](const QString& strText) { return strText.endsWith(QLatin1String(" tris")); });
    EXPECT_NE(it, astrTexts.end());
    // The returned height must lie under the title's strip of 24 pixels at the top: with y counted
    // upwards, less than 576 in a view 600 high.
    EXPECT_LT(fBelow, 600.0f - 24.0f);

    // One generator other than the tree's own makes it the selection's record.
    CGenerator* pOther = nullptr;
    // There is no break, so the last generator other than the tree's own is taken. Which one it is
    // doesn't matter, as the heading depends just on the selection not being the tree generator.
    for (CGenerator* pGenerator : model.GetGenerators())
        if (pGenerator != model.GetTreeGenerator())
            pOther = pGenerator;
    ASSERT_NE(pOther, nullptr);
    pOther->SetSelected(true);
    m_window.BuildPolygonCountLabels(1.0f);
    astrTexts = FrameLabelTexts();
    EXPECT_EQ(std::count(astrTexts.begin(), astrTexts.end(), QStringLiteral("POLYGONS - SELECTED")), 3);
    // Selecting the tree generator and then releasing the other leaves the tree's own as the one
    // selected, which must bring the model heading back. The labels are read after this final
    // state.
    model.GetTreeGenerator()->SetSelected(true);
    pOther->SetSelected(false);
    m_window.BuildPolygonCountLabels(1.0f);
    astrTexts = FrameLabelTexts();
    EXPECT_EQ(std::count(astrTexts.begin(), astrTexts.end(), QStringLiteral("POLYGONS - MODEL")), 3);
}

TEST(CTreeWindowFrame, SafeFrameFitsAndCentresTheAspect)
{
    struct SCase
    {
        int m_nWidth, m_nHeight, m_nFrameWidth, m_nFrameHeight;
        COverlayPainter::SRect m_expected;
    };
    // In the first case 1920 x 1080 fills the width of 1000 and gets a height of 1000 * 1080 /
    // 1920 = 562.5, leaving (1000 - 562.5) / 2 = 218.75 below and above. The second is tall: the
    // height of 500 gives a width of 281.25 and side margins of 359.375. A matching aspect fills
    // the view, and a frame height of zero, which has no aspect, gives the empty rectangle.
    const SCase aCases[] = {
        {1000, 1000, 1920, 1080, {0.0f, 218.75f, 1000.0f, 781.25f}},
        {1000, 500, 1080, 1920, {359.375f, 0.0f, 640.625f, 500.0f}},
        {800, 600, 800, 600, {0.0f, 0.0f, 800.0f, 600.0f}},
        {800, 600, 1920, 0, COverlayPainter::kEmptyRect},
    };
    for (const SCase& c : aCases)
    {
        // The frame height differs in all four cases, so it is enough to name the failing one.
        SCOPED_TRACE(c.m_nFrameHeight);
        const COverlayPainter::SRect rect =
            CTreeWindow::ComputeSafeFrame(c.m_nWidth, c.m_nHeight, c.m_nFrameWidth, c.m_nFrameHeight);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(rect[size_t(i)], c.m_expected[size_t(i)]) << i;
    }
}

TEST_F(CTreeWindowFrameTest, RenderModeMenuListsFoldersAndCtrlNumbersSwitchModes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strRoot = folder.path() + QStringLiteral("/render_modes/");
    ASSERT_TRUE(QDir().mkpath(strRoot + QStringLiteral("__Debug")));
    ASSERT_TRUE(QDir().mkpath(strRoot + QStringLiteral("My_Modes")));
    // The names cover the filter and the titles: ".FX" counts like ".fx", while ".txt" and ".fxh"
    // are left out. Titles lose the extension and leading underscores, and inner underscores
    // become spaces. A folder name keeps its inner underscore, as in "[My_Modes]".
    for (const char* pName : {"_Wire_Frame.FX", "Lit.fx", "Grid_lightmap.fx", "notes.txt", "common.fxh",
                              "__Debug/Depth.fx", "My_Modes/Mine.fx"})
        WriteFrameFixtureFile(strRoot + QLatin1String(pName));
    m_app.m_strRenderModes = strRoot;
    // Set before the menu is built, because the entry of the current mode is the one that gets the
    // check mark.
    m_window.GetModel().SetRenderModeName("__Debug/Depth.fx");

    int nArgc = 1;
    // QApplication keeps references to the argument count and array, so these are declared before
    // pQt and outlive it.
    char szName[] = "frame_test";
    char* apArgv[] = {szName};
    std::unique_ptr<QApplication> pQt;
    // A QMenu needs a QApplication, and Qt allows one application object per process. One is made
    // here unless an earlier test has left its own running.
    if (QCoreApplication::instance() == nullptr)
        pQt = std::make_unique<QApplication>(nArgc, apArgv);
    // Test mode points the standard paths at separate locations, so render modes in the real user
    // folder can't add entries to the expected list. It is switched off again at the end.
    QStandardPaths::setTestModeEnabled(true);
    QMenu menu;
    m_window.BuildRenderModeMenu(&menu, false, QString());
    // No folder of the user's own: nothing, not even a separator.
    m_window.BuildRenderModeMenu(&menu, true, QString());
    QStringList astrTexts;
    CollectFrameMenuTexts(&menu, astrTexts);
    const QStringList astrExpected = {"Wire Frame\tCtrl+1", "Grid lightmap\tCtrl+2", "Lit\tCtrl+3", "-", "[Debug]",
                                      "Depth *", "[My_Modes]", "Mine"};
    EXPECT_EQ(astrTexts, astrExpected) << astrTexts.join(QLatin1Char('|')).toStdString();

    // Choosing an entry makes its relative path the model's mode.
    QMenu* pDebug = menu.actions()[4]->menu();
    // Index 4 follows from the list above: three modes at 0 to 2, the separator at 3, then the
    // Debug submenu.
    ASSERT_NE(pDebug, nullptr);
    pDebug->actions()[0]->trigger();
    EXPECT_EQ(m_window.GetModel().GetRenderModeName(), "__Debug/Depth.fx");

    // The window reads the held modifiers from the application, not from the event.
    m_app.m_bControl = true;
    QKeyEvent ctrl2(QEvent::KeyPress, Qt::Key_2, Qt::ControlModifier);
    m_window.KeyPressEvent(&ctrl2);
    EXPECT_EQ(m_window.GetModel().GetRenderModeName(), "Grid_lightmap.fx");
    // Lightmap mode follows from the mode's file name: "Grid_lightmap.fx" turns it on and
    // "_Wire_Frame.FX" turns it off again below.
    EXPECT_TRUE(m_window.IsLightmapMode());
    QKeyEvent ctrl8(QEvent::KeyPress, Qt::Key_8, Qt::ControlModifier);
    // The root folder holds three modes, so Ctrl+8 has no entry and must leave the current mode as
    // it is.
    m_window.KeyPressEvent(&ctrl8);
    EXPECT_EQ(m_window.GetModel().GetRenderModeName(), "Grid_lightmap.fx");
    QKeyEvent ctrl1(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier);
    m_window.KeyPressEvent(&ctrl1);
    EXPECT_EQ(m_window.GetModel().GetRenderModeName(), "_Wire_Frame.FX");
    EXPECT_FALSE(m_window.IsLightmapMode());
    m_app.m_bControl = false;
    QStandardPaths::setTestModeEnabled(false);
}

TEST_F(CTreeWindowFrameTest, InteractiveCaptureZeroesConstantOneAndLeavingItRestoresTheSettings)
{
    CTreeModel& model = m_window.GetModel();
    // The four user constants are consecutive settings, so an offset from the first one picks the
    // component: + 3 sets the fourth. Refresh then carries the values into the model's shader
    // constants.
    Setting(CTreeWindow::VS_USER_CONSTANT_1 + 0)->SetReal(0.7);
    Setting(CTreeWindow::VS_USER_CONSTANT_1 + 3)->SetReal(-2.0);
    m_window.Refresh();
    EXPECT_FLOAT_EQ(model.GetUserShaderConstants()[0], 0.7f);

    Setting(CTreeWindow::VS_CAPTURE_STYLE)->SetInt(1);
    m_app.m_dNow = 10.0;
    EXPECT_TRUE(m_window.AnimationStep());
    // While capturing, the clock is the application's time itself and not the time since the
    // capture began, so half a second later it reads 10.5.
    EXPECT_EQ(m_window.GetCaptureClock(), 10.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(model.GetUserShaderConstants()[size_t(i)], 0.0f) << i;
    m_app.m_dNow = 10.5;
    EXPECT_TRUE(m_window.AnimationStep());
    EXPECT_EQ(m_window.GetCaptureClock(), 10.5f);

    Setting(CTreeWindow::VS_CAPTURE_STYLE)->SetInt(0);
    m_window.AnimationStep();
    // -1 marks that no capture is running. The same step brings the constants back from the
    // settings, without the test calling Refresh.
    EXPECT_EQ(m_window.GetCaptureClock(), -1.0f);
    EXPECT_FLOAT_EQ(model.GetUserShaderConstants()[0], 0.7f);
    EXPECT_FLOAT_EQ(model.GetUserShaderConstants()[3], -2.0f);
}

TEST_F(CTreeWindowFrameTest, NothingIsDrawnOrComputedWhileAnExportRuns)
{
    CTreeModel& model = m_window.GetModel();
    // Gives Draw some work to leave undone; the flag must still be set afterwards.
    model.SetNeedsCompute();
    m_app.m_bExporting = true;
    const int nRedraws = m_app.m_nRedraws;
    m_window.Draw();
    EXPECT_TRUE(model.NeedsCompute());
    // Draw asks for another redraw instead of just returning, so the skipped frame is made up for
    // later.
    EXPECT_GT(m_app.m_nRedraws, nRedraws);
}

TEST_F(CTreeWindowFrameTest, WindSlidersTakeTheMouseBeforeTheViews)
{
    CTreeModel& model = m_window.GetModel();
    CFan* pFan = model.GetFan();
    ASSERT_NE(pFan, nullptr);
    pFan->FindProperty(u"Settings:Enabled")->SetBool(true);
    pFan->Refresh();
    ASSERT_TRUE(model.IsWindEnabled());
    ASSERT_TRUE(m_window.LayOutWindOverlay(1.0f)) << model.GetWindState().m_nKind;
    // Bound by reference: later layouts and mouse events change this same record, and the checks
    // below read it without fetching it again.
    const CTreeWindow::SWindOverlay& wind = m_window.GetWindOverlay();
    // The slider runs from just above the middle to below the light indicator at the right edge.
    EXPECT_FLOAT_EQ(wind.m_fBottom, 308.0f);
    // Worked out for a view 600 high this is 471.5. The bottom of 308 is 8 above the middle, and
    // the axis of 778 is 22 in from the right edge.
    EXPECT_FLOAT_EQ(wind.m_fTop, 600.0f - 65.0f - 58.5f - 5.0f);
    EXPECT_FLOAT_EQ(wind.m_fAxis, 778.0f);

    // Hover the strength handle, press, drag to the top: the wind's strength follows the pointer.
    const COverlayPainter::SRect& handle = wind.m_aRects[CTreeWindow::WH_STRENGTH];
    ZelMouseState mouse;
    mouse.SetPosition(0.5f * (handle[0] + handle[2]), 0.5f * (handle[1] + handle[3]));
    bool bReanchor = false;
    EXPECT_TRUE(m_window.MouseMove(mouse, 0, 0, bReanchor));
    EXPECT_TRUE(wind.m_abHovered[CTreeWindow::WH_STRENGTH]);
    mouse.SetButton(ZelMouseState::kLeft);
    // SetButton names the button the event is about, while SetButtonDown records that it is held.
    // The press needs both, and the moves that follow depend on the held state.
    mouse.SetButtonDown(ZelMouseState::kLeft, true);
    m_window.MouseDown(mouse);
    EXPECT_TRUE(wind.m_abDragging[CTreeWindow::WH_STRENGTH]);
    // 50 pixels past the slider's top, so the strength has to stop at 1 rather than run over. The
    // midpoint, 389.75, then gives about one half.
    mouse.SetPosition(0.5f * (handle[0] + handle[2]), wind.m_fTop + 50.0f);
    m_window.MouseMove(mouse, 0, 50, bReanchor);
    EXPECT_FLOAT_EQ(pFan->FindProperty(u"Settings:Strength")->GetFloat(), 1.0f);
    mouse.SetPosition(0.5f * (handle[0] + handle[2]), 0.5f * (wind.m_fBottom + wind.m_fTop));
    m_window.MouseMove(mouse, 0, -50, bReanchor);
    EXPECT_NEAR(pFan->FindProperty(u"Settings:Strength")->GetFloat(), 0.5f, 0.05f);
    mouse.SetButtonDown(ZelMouseState::kLeft, false);
    m_window.MouseUp(mouse);
    EXPECT_FALSE(wind.m_abDragging[CTreeWindow::WH_STRENGTH]);

    // With gusting on, a double click on the variance bar blows a gust at the next wind update.
    if (!pFan->IsGustingEnabled())
        pFan->ToggleGusting();
    ASSERT_TRUE(pFan->IsGustingEnabled());
    // Gusting brings in the variance bar, so the overlay is laid out again before its rectangle is
    // used. The assertion on its width rules out an empty one.
    ASSERT_TRUE(m_window.LayOutWindOverlay(1.0f));
    const COverlayPainter::SRect& variance = wind.m_aRects[CTreeWindow::WH_GUST_VARIANCE];
    ASSERT_LT(variance[0], variance[2]);
    mouse.SetPosition(0.5f * (variance[0] + variance[2]), 0.5f * (variance[1] + variance[3]));
    m_window.MouseMove(mouse, 0, 0, bReanchor);
    ASSERT_TRUE(wind.m_abHovered[CTreeWindow::WH_GUST_VARIANCE]);
    m_window.MouseDoubleClick(mouse);
    EXPECT_TRUE(model.IsGustRequested());
    m_app.m_dNow = 5.0;
    // The gust is not started by the click itself: the click leaves a request, and this update
    // takes it up, clears it and stamps the start with the application's time of 5.
    model.UpdateWindData(false);
    EXPECT_FALSE(model.IsGustRequested());
    EXPECT_FLOAT_EQ(model.GetWindState().m_fGustStartTime, 5.0f);
    EXPECT_GT(model.GetWindState().m_fGustFallEnd, 5.0f);

    // The fan display choice "Never" hides the sliders too.
    m_window.SetFanDisplayMode(2);
    EXPECT_FALSE(m_window.LayOutWindOverlay(1.0f));
    m_window.SetFanDisplayMode(0);

    // Below 100 pixels there is no overlay.
    m_window.SetWindowSize(800, 90);
    EXPECT_FALSE(m_window.LayOutWindOverlay(1.0f));
}

TEST_F(CTreeWindowFrameTest, LodSliderDragsTheTreesLevelOfDetail)
{
    // Before any LOD data only the menu button is laid out.
    ASSERT_TRUE(m_window.LayOutLodSlider(1.0f));
    const CTreeWindow::SLodSlider& lod = m_window.GetLodSlider();
    EXPECT_EQ(lod.m_rectBar, COverlayPainter::kEmptyRect);
    EXPECT_EQ(lod.m_rectHandle, COverlayPainter::kEmptyRect);
    // A square of 19.5 pixels, 8 in from the left and bottom edges. The bar, once there is one,
    // starts 8 above it at 27.5 + 8 = 35.5.
    EXPECT_EQ(lod.m_rectButton, (COverlayPainter::SRect{8.0f, 8.0f, 27.5f, 27.5f}));

    CTreeModel& model = m_window.GetModel();
    const QString strSample =
        QDir::cleanPath(QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + "/../samples/Games/Linden.avp");
    ASSERT_TRUE(m_window.LoadModel(strSample, false));
    CGenerator* pTree = model.GetTreeGenerator();
    ASSERT_NE(pTree, nullptr);
    pTree->FindProperty(u"Level of Detail:Enabled")->SetBool(true);
    pTree->FindProperty(u"Level of Detail:Count")->SetInt(3);
    // Refresh passes the edited properties on to the model, and the compute that follows builds
    // the levels. Without both, the layout would still show the button alone.
    pTree->Refresh();
    for (int i = 0; i < 200 && (model.NeedsCompute() || model.IsComputePending()); ++i)
        model.ContinueCompute(nullptr);
    ASSERT_TRUE(model.IsLodEnabled());
    ASSERT_EQ(model.GetLodCount(), 3);

    m_window.SetWindowSize(800, 600);
    ASSERT_TRUE(m_window.LayOutLodSlider(1.0f));
    EXPECT_FLOAT_EQ(lod.m_fBottom, 35.5f);
    EXPECT_FLOAT_EQ(lod.m_fTop, 260.0f);
    EXPECT_FLOAT_EQ(lod.m_fHandleY, 260.0f);

    // Hover the handle, press and drag it halfway down: the view shows the middle level.
    ZelMouseState mouse;
    // The horizontal position is kept for the whole drag, so the height alone decides the level.
    const float fX = 0.5f * (lod.m_rectHandle[0] + lod.m_rectHandle[2]);
    mouse.SetPosition(fX, lod.m_fHandleY);
    bool bReanchor = false;
    EXPECT_TRUE(m_window.MouseMove(mouse, 0, 0, bReanchor));
    EXPECT_TRUE(lod.m_bHandleHovered);
    mouse.SetButton(ZelMouseState::kLeft);
    mouse.SetButtonDown(ZelMouseState::kLeft, true);
    m_window.MouseDown(mouse);
    EXPECT_TRUE(lod.m_bDragging);
    mouse.SetPosition(fX, 0.5f * (lod.m_fBottom + lod.m_fTop));
    m_window.MouseMove(mouse, 0, -100, bReanchor);
    // The value grows downwards, the other way round from the wind strength: 0 at the top of 260,
    // 0.5 at 147.75 and 1 at the bottom of 35.5. The pointer at -50 is held to 1.
    EXPECT_NEAR(model.GetManualLod(), 0.5f, 0.01f);
    mouse.SetPosition(fX, -50.0f);
    m_window.MouseMove(mouse, 0, -100, bReanchor);
    EXPECT_FLOAT_EQ(model.GetManualLod(), 1.0f);
    mouse.SetButtonDown(ZelMouseState::kLeft, false);
    m_window.MouseUp(mouse);
    EXPECT_FALSE(lod.m_bDragging);

    // A view too low for the bar lays nothing out.
    m_window.SetWindowSize(800, 150);
    EXPECT_FALSE(m_window.LayOutLodSlider(1.0f));
}

TEST_F(CTreeWindowFrameTest, DragsWithVAndGTurnTheLightAndSetTheWind)
{
    CTreeModel& model = m_window.GetModel();
    ZelLight* pLight = model.GetLight();
    ASSERT_NE(pLight, nullptr);
    // Tilted, so that its direction has a heading to turn.
    pLight->SetRotation(SVector3(1.0f, 0.0f, 0.0f), 45.0f);
    SMatrix4x4 matBefore;
    matBefore.SetIdentity();
    pLight->GetMatrix(matBefore);
    const SVector3 vecForwardBefore = matBefore.TransformDirection(SVector3(0.0f, 0.0f, -1.0f));

    ZelMouseState mouse;
    mouse.SetPosition(400.0f, 300.0f);
    mouse.SetButton(ZelMouseState::kLeft);
    mouse.SetButtonDown(ZelMouseState::kLeft, true);
    m_app.m_strKeys = "V";
    bool bReanchor = false;
    // The larger motion decides: 30 pixels sideways turn the light by 30 degrees, and the 2 pixels
    // of vertical motion must not tilt it, which the check of z confirms.
    EXPECT_TRUE(m_window.MouseMove(mouse, 30, 2, bReanchor));
    SMatrix4x4 matAfter;
    matAfter.SetIdentity();
    pLight->GetMatrix(matAfter);
    // Sideways: a turn of 30 degrees about the up axis, in place.
    const SVector3 vecForwardAfter = matAfter.TransformDirection(SVector3(0.0f, 0.0f, -1.0f));
    const auto flat = [](const SVector3& v) { return std::atan2(v.y, v.x) * 57.29578f; };
    ASSERT_GT(std::fabs(vecForwardBefore.x) + std::fabs(vecForwardBefore.y), 0.1f);
    // remainder folds the difference into -180 to 180, so a turn across the seam counts properly:
    // from 160 to -170 degrees the plain difference is -330, which folds to 30.
    EXPECT_NEAR(std::remainder(flat(vecForwardAfter) - flat(vecForwardBefore), 360.0f), 30.0f, 0.05f);
    EXPECT_NEAR(vecForwardAfter.z, vecForwardBefore.z, 1e-4f);
    EXPECT_EQ(matAfter.GetTranslation(), matBefore.GetTranslation());

    // G with the middle button: a quarter of a percent of strength per pixel upwards.
    CFan* pFan = model.GetFan();
    ASSERT_NE(pFan, nullptr);
    ZelProperty* pStrength = pFan->FindProperty(u"Settings:Strength");
    pStrength->SetReal(0.25);
    // The left button is let go first, so that the middle one alone is held with G.
    mouse.SetButtonDown(ZelMouseState::kLeft, false);
    mouse.SetButton(ZelMouseState::kMiddle);
    mouse.SetButtonDown(ZelMouseState::kMiddle, true);
    m_app.m_strKeys = "G";
    EXPECT_TRUE(m_window.MouseMove(mouse, 0, 40, bReanchor));
    // 40 pixels at 0.0025 each add 0.1 to the 0.25 set above.
    EXPECT_NEAR(pStrength->GetReal(), 0.35, 1e-6);
    m_app.m_strKeys.clear();
}

TEST_F(CTreeWindowFrameTest, LightmapViewClickSelectsTheTrianglesObject)
{
    CTreeModel& model = m_window.GetModel();
    // The tree has to be computed first, as the trunk node used below comes from the finished
    // generator.
    for (int i = 0; i < 50 && (model.NeedsCompute() || model.IsComputePending()); ++i)
        model.ContinueCompute(nullptr);
    CGenerator* pTree = model.GetTreeGenerator();
    ASSERT_NE(pTree, nullptr);
    ASSERT_FALSE(pTree->GetNodes().empty());
    const CNode* pTrunk = pTree->GetNodes().front();
    m_window.SetRenderMode(QStringLiteral("Lit_lightmap.fx"));
    // One triangle in the chart's lower-left half, owned by the trunk.
    model.GetLightmapCornerUVs() = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
    model.GetLightmapTriangleSources() = {pTrunk};
    m_window.SelectionChanged(false);

    // The chart spans 18 to 582 pixels of the 800 x 600 view (Lightmap view at its default).
    const float fView = m_window.GetSetting(CTreeWindow::VS_LIGHTMAP_VIEW)->GetFloat();
    // With the setting at 1 the bracket is 1, so the far edge is 0.97 * 600 = 582.
    const float fFar = (0.9f * fView + 0.1f) * 0.97f * 600.0f;
    ZelMouseState mouse;
    mouse.SetButton(ZelMouseState::kLeft);
    mouse.SetButtonDown(ZelMouseState::kLeft, true);
    // Outside the triangle but on the chart: taken, nothing selected.
    mouse.SetPosition(fFar - 2.0f, fFar - 2.0f);
    m_window.MouseDown(mouse);
    EXPECT_FALSE(pTree->IsSelected());
    m_window.MouseUp(mouse);
    // Inside: outside node editing the trunk's generator is selected.
    mouse.SetPosition(30.0f, 30.0f);
    m_window.MouseDown(mouse);
    EXPECT_TRUE(pTree->IsSelected());
    m_window.MouseUp(mouse);
}

TEST(CTreeWindowFrame, DemoCameraCirclesTheBoxLookingAtItsCentre)
{
    CDemoCamera camera;
    // The edges are 2, 2 and 4 long, so the expected distance across the ground is 1.25 * 4 = 5.
    const SBox box(SVector3(-1.0f, -1.0f, 0.0f), SVector3(1.0f, 1.0f, 4.0f));
    SCameraView aViews[2];
    for (int i = 0; i < 2; ++i)
    {
        camera.Advance(float(i) * 10.0f, box);
        camera.FillViewRecord(aViews[i]);
        // The view looks at the box's centre from 1.25 times its largest edge across the ground.
        const SVector3 vecCentre(0.0f, 0.0f, 2.0f);
        // The inverse view matrix takes camera space to world space: its translation is the eye,
        // and the camera looks along its own -z.
        const SVector3 vecEye = aViews[i].m_matInverseView.GetTranslation();
        const SVector3 vecToCentre = (vecCentre - vecEye).Normalized();
        const SVector3 vecForward = aViews[i].m_matInverseView.TransformDirection(SVector3(0.0f, 0.0f, -1.0f));
        // A dot product above 0.9999 keeps the view direction within about 0.8 degrees of the
        // centre.
        EXPECT_GT(vecForward.Dot(vecToCentre), 0.9999f);
        EXPECT_NEAR(std::hypot(vecEye.x, vecEye.y), 5.0f, 1e-3f);
    }
    // A quarter turn in ten seconds.
    const SVector3 vecFirst = aViews[0].m_matInverseView.GetTranslation();
    const SVector3 vecSecond = aViews[1].m_matInverseView.GetTranslation();
    // The box is centred on the vertical axis through the origin, so the ground positions of the
    // eye are also its directions from the centre. A dot product of zero means they are 90 degrees
    // apart, whichever way the camera turns.
    EXPECT_NEAR(vecFirst.x * vecSecond.x + vecFirst.y * vecSecond.y, 0.0f, 1e-3f);
}
