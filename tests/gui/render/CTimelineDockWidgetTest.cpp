/*
 * Runs the timeline dock inside a real main window, and once on its own over a document with an
 * imported camera. Widgets are looked up by object name and operated as a user would, and the
 * results are read from the model's timeline data; in the other direction the model is changed and
 * a refresh has to bring it to the widgets. Playback depends on a clock the tests move themselves
 * and on steps they trigger through Tick or the scheduler's signals. Modal dialogs block their
 * caller, so the answer to one is queued before the click that opens it.
 */
#include "gui/render/CTimelineDockWidget.h"

#include "app/CIdleScheduler.h"
#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CSplineButton.h"
#include "gui/kit/ITreeWindowAccess.h"
#include "gui/properties/CSplineEditorDialog.h"
#include "gui/render/CGrowthWizardDialog.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "model/document/CDocumentConsoleApp.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/NewTreeFile.h"
#include "tests/support/WidgetTestApp.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QScrollArea>
#include <QScrollBar>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QKeySequence>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

namespace
{

// The running main window with one new tree open and its timeline shown for that tree; the clock
// moves only when a test moves it.
class CTimelineDockWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearTestSettings();
        m_pWindow = std::make_unique<MainWindow>();
        // Fixed before a tree is open, so that playback does not depend on how fast the machine
        // runs the test.
        m_pWindow->FixClock(1700000000);
        ASSERT_TRUE(m_pWindow->OpenTree(NewTree(QStringLiteral("First.avp"))));
        m_pDock = m_pWindow->GetTimeline();
        ASSERT_NE(m_pDock, nullptr);
        m_pDock->Refresh();
    }

    QString NewTree(const QString& strName) { return WriteNewTree(m_folder, strName); }

    // Looks up the active tree at each call, so these three follow a switch to another tree. A
    // reference kept from before the switch still means the old one. They need an open tree.
    CTreeDocument& Document() { return m_pWindow->GetActiveTreeWindow()->GetDocument(); }
    CTreeModel& Model() { return Document().GetModel(); }
    const STimelineData& Data() { return Model().GetTimelineData(); }

    template <typename T>
    T* Control(const char* szName)
    {
        // A missing control is reported by name and null is returned. The check cannot be an
        // ASSERT, which works only in functions returning void.
        T* pControl = m_pDock->findChild<T*>(QLatin1String(szName));
        EXPECT_NE(pControl, nullptr) << szName;
        return pControl;
    }

    void Click(const char* szButton) { Control<QPushButton>(szButton)->click(); }
    // A checkable group's title box, toggled from the keyboard as a user may.
    void ToggleGroup(const char* szGroup)
    {
        QGroupBox* pGroup = Control<QGroupBox>(szGroup);
        // The space key reaches the group box only with the focus. Going through the key also
        // sends the signals of a user's click, which setChecked would not do in full.
        pGroup->setFocus();
        QTest::keyClick(pGroup, Qt::Key_Space);
    }

    void SetEnd(std::uint32_t uiEnd)
    {
        // Writes to the model behind the dock's back, changing one field in a copy of the whole
        // data, so the dock needs the refresh to learn of the new end.
        STimelineData data = Data();
        data.m_uiEndFrame = uiEnd;
        Model().SetTimelineData(data);
        m_pDock->Refresh();
    }

    // Types into a line edit as a user does and presses Return.
    static void Type(QLineEdit* pEdit, const QString& strText)
    {
        pEdit->setFocus();
        // The selection makes the typed text replace the old one. Return then ends the edit, which
        // is when the value is taken over.
        pEdit->selectAll();
        QTest::keyClicks(pEdit, strText);
        QTest::keyClick(pEdit, Qt::Key_Return);
    }

    void TypeFps(const QString& strText)
    {
        QLineEdit* pEdit = Control<QComboBox>("m_pPlaybackFPS")->lineEdit();
        pEdit->clear();
        Type(pEdit, strText);
    }

    void Advance(int nMilliseconds) { m_pWindow->AdvanceClock(std::chrono::milliseconds(nMilliseconds)); }

    std::size_t UndoSteps() { return Document().GetUndoSteps().size(); }
    QString LastUndoLabel()
    {
        // The guard is needed because back() on an empty list is undefined.
        return Document().GetUndoSteps().empty() ? QString() : Document().GetUndoSteps().back().m_strDescription;
    }

    // Declared before the window so that it is destroyed after it: the folder with the tree files
    // stays until the window has closed them.
    QTemporaryDir m_folder;
    std::unique_ptr<MainWindow> m_pWindow;
    // Belongs to the main window and is valid only as long as that lives.
    CTimelineDockWidget* m_pDock = nullptr;
};

// Sends a left press or release to a spin box's editor area, as the mouse does.
void SendMouse(QWidget* pWidget, QEvent::Type eType, const QPoint& point, Qt::MouseButtons eButtons)
{
    // eButtons is the state after the event: the left button for a press or a drag, none for a
    // release. sendEvent returns once the widget has handled the event, so the effect can be
    // checked straight away.
    QMouseEvent event(eType, QPointF(point), pWidget->mapToGlobal(QPointF(point)), Qt::LeftButton, eButtons,
                      Qt::NoModifier);
    QApplication::sendEvent(pWidget, &event);
}

// Runs fnAnswer on the next modal dialog once it shows.
void AnswerNextDialog(const std::function<void(QWidget*)>& fnAnswer)
{
    // Has to be called before the action that opens the dialog. The action blocks in the dialog's
    // own event loop, and the timer fires from there. The answer must close the dialog, or the
    // action would not return. fnAnswer is captured by copy because this function has long
    // returned by then.
    QTimer::singleShot(0, [fnAnswer] {
        QPointer<QWidget> pModal = QApplication::activeModalWidget();
        ASSERT_NE(pModal.data(), nullptr);
        fnAnswer(pModal.data());
    });
}

} // namespace

TEST_F(CTimelineDockWidgetTest, WindowMenuShowsTheClosedDockForTheActiveTree)
{
    // There are two layers with names of their own: the QDockWidget frame found here, and inside
    // it the timeline widget that m_pDock points to.
    auto* pDock = m_pWindow->findChild<QDockWidget*>(QStringLiteral("TimelineDockWidget"));
    ASSERT_NE(pDock, nullptr);
    EXPECT_EQ(pDock->widget(), m_pDock);
    EXPECT_EQ(m_pDock->objectName(), QStringLiteral("Timeline"));
    EXPECT_TRUE(pDock->isHidden());
    QAction* pToggle = nullptr;
    for (QAction* pMenu : m_pWindow->menuBar()->actions())
    {
        if (pMenu->menu() == nullptr || pMenu->text() != QStringLiteral("&Window"))
            continue;
        for (QAction* pAction : pMenu->menu()->actions())
        {
            if (pAction->text() == QStringLiteral("Timeline"))
                pToggle = pAction;
        }
    }
    ASSERT_NE(pToggle, nullptr);
    // Showing the dock from the menu must also load the active tree into it; 300 is the end frame
    // of a new tree.
    pToggle->trigger();
    EXPECT_FALSE(pDock->isHidden());
    EXPECT_TRUE(m_pDock->isEnabled());
    EXPECT_EQ(Control<CDoubleSpinBox>("m_pwEndFrame")->value(), 300.0);
    EXPECT_TRUE(Control<QPushButton>("m_pwGrowthWizard")->isEnabled());
    EXPECT_TRUE(Control<QGroupBox>("m_pwAnimateForces")->isHidden());
    // The transport buttons show the installed icons.
    for (const char* szButton : {"m_pwStop", "m_pwPlay", "m_pwLoop", "m_pwRewind", "m_pwStepBack", "m_pwStepForward",
                                 "m_pwFastForward"})
    {
        SCOPED_TRACE(szButton);
        const QImage icon = Control<QPushButton>(szButton)->icon().pixmap(16, 16).toImage();
        // Counts pixels that are not fully transparent. A missing icon gives an empty image, so
        // the loops do not run and the count stays at 0.
        int nPainted = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                nPainted += qAlpha(icon.pixel(x, y)) > 0;
        EXPECT_GT(nPainted, 8);
    }

    // Without a tree the dock has nothing to edit.
    m_pWindow->GetActiveTreeWindow()->parentWidget()->close();
    // Closing only schedules the deletion. Delivering the deferred deletes here makes the window
    // really go, without running the whole event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(m_pWindow->TreeWindows().isEmpty());
    m_pDock->Refresh();
    EXPECT_FALSE(m_pDock->isEnabled());
    // The button's entries point to curves owned by the tree's model, so they must be dropped
    // together with the tree.
    EXPECT_TRUE(Control<CSplineButton>("m_pwGrowthCurve")->GetSplineProperties().empty());
}

TEST_F(CTimelineDockWidgetTest, ANarrowDockScrollsItsGroupsInsteadOfWideningTheWindow)
{
    // A window as wide as a small laptop's screen, its side docks beside the timeline below the
    // views. In the program's font the side docks and the timeline need 1,287 pixels.
    m_pWindow->resize(1366, 860);
    m_pWindow->show();
    auto* pDock = m_pWindow->findChild<QDockWidget*>(QStringLiteral("TimelineDockWidget"));
    ASSERT_NE(pDock, nullptr);
    pDock->show();
    // The layouts only: the offscreen platform cannot flush the tree's OpenGL view.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The dock's minimum width counts towards the window's own. If it were too large, the layout
    // would push the window beyond the 1366 pixels it was given, which the next check would show.
    EXPECT_LE(m_pDock->minimumWidth(), 625);
    EXPECT_EQ(m_pWindow->width(), 1366);
    // What the row does not show it scrolls to: every group is there.
    auto* pScroll = m_pDock->findChild<QScrollArea*>(QStringLiteral("m_pwGroupsScroll"));
    ASSERT_NE(pScroll, nullptr);
    m_pDock->resize(625, m_pDock->height());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A scroll range above zero means that the groups are wider than the area showing them.
    EXPECT_GT(pScroll->horizontalScrollBar()->maximum(), 0);
    // One control is taken from each of several groups. Being inside the scrolled widget is what
    // makes it reachable in a narrow dock.
    for (const char* szControl : {"m_pwFrameBox", "m_pPlaybackFPS", "m_pwGrowthWizard"})
        EXPECT_TRUE(pScroll->widget()->isAncestorOf(m_pDock->findChild<QWidget*>(QLatin1String(szControl))))
            << szControl;
}

TEST_F(CTimelineDockWidgetTest, TimedPlaybackCarriesTheFractionOfAFrame)
{
    TypeFps(QStringLiteral("24"));
    EXPECT_EQ(Data().m_strPlaybackFPS, QStringLiteral("24"));
    Click("m_pwPlay");
    // At 24 frames per second 20 ms are 0.48 of a frame. Three of them make 1.44, so frame 1 is
    // shown and 0.44 carried on. 1000 ms add 24 for 25.44, 1 ms brings 25.464, and 40 ms bring
    // 26.424. If the fraction were dropped at each step, the first three would leave playback on
    // frame 0.
    const struct
    {
        int nElapsed;
        std::uint32_t uiFrame;
    } kaSteps[] = {{20, 0}, {20, 0}, {20, 1}, {1000, 25}, {1, 25}, {40, 26}};
    for (const auto& step : kaSteps)
    {
        SCOPED_TRACE(step.nElapsed);
        Advance(step.nElapsed);
        EXPECT_TRUE(m_pDock->Tick());
        EXPECT_EQ(m_pDock->GetFrame(), step.uiFrame);
        // The model follows the slider.
        EXPECT_EQ(Data().m_uiCurrentFrame, step.uiFrame);
    }
    EXPECT_EQ(Control<QLineEdit>("m_pwFrameBox")->text(), QStringLiteral("26"));
    EXPECT_EQ(Control<QSlider>("m_pwTimeSlider")->value(), 26);
}

TEST_F(CTimelineDockWidgetTest, AllFramesAdvancesOneFramePerStepWhateverTheTime)
{
    // A new tree has no playback rate set and plays all frames, so 500, 1000 and 1500 ms each move
    // it by exactly one.
    Click("m_pwPlay");
    for (std::uint32_t i = 1; i <= 3; ++i)
    {
        Advance(int(i) * 500);
        m_pDock->Tick();
        EXPECT_EQ(m_pDock->GetFrame(), i);
    }
    Click("m_pwStop");
    // Stopping keeps the frame where it is; only Rewind goes back to the start.
    EXPECT_FALSE(m_pDock->Tick());
    EXPECT_EQ(m_pDock->GetFrame(), 3u);
}

// Both steps of the main loop advance playback and re-arm themselves at once while it runs.
TEST_F(CTimelineDockWidgetTest, TheMainLoopStepsPlaybackUntilItStops)
{
    CIdleScheduler& scheduler = m_pWindow->GetScheduler();
    Click("m_pwPlay");
    EXPECT_TRUE(scheduler.IsIdleArmed());
    EXPECT_EQ(scheduler.IdleInterval(), 1);
    // The signals are sent by hand, so each gives exactly one step and the test need not wait for
    // the scheduler's timers.
    emit scheduler.Idle();
    EXPECT_EQ(m_pDock->GetFrame(), 1u);
    EXPECT_TRUE(scheduler.IsIdleArmed());
    // The draw step advances playback too, so one idle and one draw step make two frames.
    emit scheduler.Draw();
    EXPECT_EQ(m_pDock->GetFrame(), 2u);
    EXPECT_TRUE(scheduler.IsDrawArmed());
    EXPECT_EQ(scheduler.DrawInterval(), 1);
    Click("m_pwStop");
    emit scheduler.Idle();
    emit scheduler.Draw();
    EXPECT_EQ(m_pDock->GetFrame(), 2u);
    // The idle step reloads the dock from the model.
    STimelineData data = Data();
    // Done without SetEnd, which would refresh the dock itself and hide whether the idle step does
    // it.
    data.m_uiEndFrame = 50;
    Model().SetTimelineData(data);
    emit scheduler.Idle();
    EXPECT_EQ(Control<CDoubleSpinBox>("m_pwEndFrame")->value(), 50.0);
}

TEST_F(CTimelineDockWidgetTest, PlaybackLoopsOrStopsAtTheLastFrame)
{
    // Tick tells whether playback goes on. Without a loop, 299 moves to 300 and still counts as
    // playing; only the next tick finds nothing left and stops. With a loop, 299 is followed at
    // once by 0, so End and the start are the same point. An end of 0 is tried both ways because
    // there is no range to wrap in: the loop plays on at 0, and without it playback stops.
    const struct
    {
        const char* szCase;
        std::uint32_t uiEnd;
        bool bLoop;
        std::uint32_t uiStart;
        std::uint32_t uiAfter;
        bool bPlaying;
    } kaCases[] = {
        {"stops on End", 300, false, 299, 300, true},
        {"stops past End", 300, false, 300, 300, false},
        {"loops before End", 300, true, 299, 0, true},
        {"End 0 stays on 0", 0, true, 0, 0, true},
        {"End 0 without loop", 0, false, 0, 0, false},
    };
    for (const auto& test : kaCases)
    {
        SCOPED_TRACE(test.szCase);
        SetEnd(test.uiEnd);
        QPushButton* pLoop = Control<QPushButton>("m_pwLoop");
        // The button toggles, so it is clicked only when the row wants the other state. It keeps
        // its state from the row before.
        if (pLoop->isChecked() != test.bLoop)
            pLoop->click();
        m_pDock->SetFrame(test.uiStart);
        ASSERT_EQ(m_pDock->GetFrame(), test.uiStart);
        Click("m_pwPlay");
        EXPECT_EQ(m_pDock->Tick(), test.bPlaying);
        EXPECT_EQ(m_pDock->GetFrame(), test.uiAfter);
        EXPECT_EQ(Data().m_uiCurrentFrame, test.uiAfter);
        // Each row ends at rest, also where Tick has already reported the end, so that the next
        // Play starts afresh.
        Click("m_pwStop");
    }
}

TEST_F(CTimelineDockWidgetTest, FramesStayWithinTheRange)
{
    SetEnd(300);
    QLineEdit* pBox = Control<QLineEdit>("m_pwFrameBox");
    // Text is read as far as it makes a number, so " 42x" gives 42 and "abc" gives 0. The result
    // is then held between 0 and the end of 300. The last entry does not fit into 32 bits and must
    // still land on the end, not on 0 like text that cannot be read.
    const struct
    {
        const char* szTyped;
        std::uint32_t uiFrame;
    } kaTyped[] = {{"120", 120}, {"abc", 0}, {"999", 300}, {"-5", 0}, {" 42x", 42}, {"99999999999", 300}};
    for (const auto& typed : kaTyped)
    {
        SCOPED_TRACE(typed.szTyped);
        Type(pBox, QLatin1String(typed.szTyped));
        EXPECT_EQ(m_pDock->GetFrame(), typed.uiFrame);
        EXPECT_EQ(Data().m_uiCurrentFrame, typed.uiFrame);
        // The box is rewritten with the frame really taken, so "999" does not stay visible beside
        // frame 300.
        EXPECT_EQ(pBox->text(), QString::number(typed.uiFrame));
    }

    Click("m_pwRewind");
    // Frames are unsigned, so a step back from 0 without a check would wrap to a huge number and
    // land on the last frame.
    Click("m_pwStepBack");
    EXPECT_EQ(m_pDock->GetFrame(), 0u);
    Click("m_pwFastForward");
    EXPECT_EQ(m_pDock->GetFrame(), 300u);
    Click("m_pwStepForward");
    EXPECT_EQ(m_pDock->GetFrame(), 300u);
    Click("m_pwStepBack");
    EXPECT_EQ(Data().m_uiCurrentFrame, 299u);

    // A lower End pulls the current frame in and tells the model.
    Type(Control<CDoubleSpinBox>("m_pwEndFrame")->findChild<QLineEdit*>(), QStringLiteral("100.75"));
    // The fraction is cut off, not rounded: 100.75 becomes 100, where rounding would give 101.
    EXPECT_EQ(Data().m_uiEndFrame, 100u);
    EXPECT_EQ(m_pDock->GetLastFrame(), 100u);
    EXPECT_EQ(m_pDock->GetFrame(), 100u);
    EXPECT_EQ(Data().m_uiCurrentFrame, 100u);
    // Both start at a value that is not expected, so the checks below show that each of them was
    // really written.
    std::uint32_t uiStart = 7;
    std::uint32_t uiEnd = 7;
    m_pWindow->GetTimelineRange(uiStart, uiEnd);
    EXPECT_EQ(uiStart, 0u);
    EXPECT_EQ(uiEnd, 100u);
    // A frame set through the main window obeys the same limit: 1000 is pulled back to 100.
    m_pWindow->SetTimelineFrame(1000);
    EXPECT_EQ(Data().m_uiCurrentFrame, 100u);
}

TEST_F(CTimelineDockWidgetTest, ASpinGestureIsOneUndoStepAndTypingIsNone)
{
    m_pWindow->findChild<QDockWidget*>(QStringLiteral("TimelineDockWidget"))->show();
    // The branch rate box is enabled only while growth is on, and a disabled box would ignore the
    // mouse.
    ToggleGroup("m_pwGrowth");
    ASSERT_TRUE(Data().m_bGrowth);
    const struct
    {
        const char* szBox;
        const char* szLabel;
    } kaBoxes[] = {{"m_pwBranchRate", "BranchRate change"}, {"m_pwEndFrame", "EndFrame change"}};
    for (const auto& box : kaBoxes)
    {
        SCOPED_TRACE(box.szBox);
        auto* pBox = Control<CDoubleSpinBox>(box.szBox);
        const double dStart = pBox->value();
        const std::size_t nBefore = UndoSteps();
        // A drag upwards: press, two moves, release.
        const QPoint point(pBox->width() / 3, pBox->height() / 2);
        SendMouse(pBox, QEvent::MouseButtonPress, point, Qt::LeftButton);
        // The step is opened by the press, before the value changes, so that it holds the state to
        // return to.
        EXPECT_EQ(UndoSteps(), nBefore + 1);
        EXPECT_EQ(LastUndoLabel(), QLatin1String(box.szLabel));
        // Screen y grows downwards, so moving 10 pixels up raises the value.
        SendMouse(pBox, QEvent::MouseMove, point - QPoint(0, 10), Qt::LeftButton);
        const double dMiddle = pBox->value();
        EXPECT_GT(dMiddle, dStart);
        const STimelineData& data = Data();
        // The first letter of the label picks the model field that belongs to the box.
        EXPECT_EQ(box.szLabel[0] == 'B' ? double(data.m_fBranchRateGUI) : double(data.m_uiEndFrame), dMiddle)
            << "applied live";
        SendMouse(pBox, QEvent::MouseMove, point - QPoint(0, 20), Qt::LeftButton);
        SendMouse(pBox, QEvent::MouseButtonRelease, point - QPoint(0, 20), Qt::NoButton);
        // The window's idle step closes the step and the Edit menu offers it.
        QAction* pUndo = nullptr;
        // Found by its shortcut, because the text changes with the step it offers.
        for (QAction* pAction : m_pWindow->findChildren<QAction*>())
            if (pAction->shortcut() == QKeySequence(QKeySequence::Undo))
                pUndo = pAction;
        ASSERT_NE(pUndo, nullptr);
        // Runs the event loop for up to three seconds until the idle step has done its part.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return pUndo->isEnabled() && pUndo->text() == QStringLiteral("Undo ") + QLatin1String(box.szLabel); },
            3000))
            << qPrintable(pUndo->text());
        // Closing a step that is already closed must not add another, so the press, both moves and
        // the release still count as one.
        m_pWindow->GetActiveTreeWindow()->GetDocument().FinalizeUndoStep();
        EXPECT_EQ(UndoSteps(), nBefore + 1);
        // Undo brings back the value from before the gesture, into the box that kept the focus.
        QApplication::setActiveWindow(pBox->window());
        pBox->setFocus();
        ASSERT_TRUE(pBox->hasFocus());
        Document().ApplyUndoStep(Document().GetUndoSteps(), &Document().GetRedoSteps());
        m_pDock->Refresh();
        EXPECT_EQ(pBox->value(), dStart);
        // The signal the box sends when it loses the focus. It must not write the dragged value
        // back over the undone one.
        emit pBox->editingFinished();
        EXPECT_EQ(box.szLabel[0] == 'B' ? double(Data().m_fBranchRateGUI) : double(Data().m_uiEndFrame), dStart);
    }

    // Typed and confirmed with Return: applied once, no step.
    const std::size_t nBefore = UndoSteps();
    Type(Control<CDoubleSpinBox>("m_pwBranchRate")->findChild<QLineEdit*>(), QStringLiteral("2.5"));
    EXPECT_EQ(Data().m_fBranchRateGUI, 2.5f);
    // The model holds the rate twice, as shown in the box and as a tenth of it, so 2.5 comes with
    // 0.25. The two have to change together.
    EXPECT_FLOAT_EQ(Data().m_fBranchRate, 0.25f);
    EXPECT_EQ(UndoSteps(), nBefore);
}

TEST_F(CTimelineDockWidgetTest, PlaybackRateIsStoredAsTyped)
{
    // The rate is kept as text, but only after being read as a number and written out again, which
    // turns "30.0000001" into "30". Zero, negative numbers and words are no usable rate and fall
    // back to all frames.
    const struct
    {
        const char* szTyped;
        const char* szStored;
        const char* szShown;
    } kaRates[] = {{"12.5", "12.5", "12.5"}, {"0", "", "all frames"}, {"fast", "", "all frames"},
                   {"-3", "", "all frames"}, {"30.0000001", "30", "30"}};
    for (const auto& rate : kaRates)
    {
        SCOPED_TRACE(rate.szTyped);
        TypeFps(QLatin1String(rate.szTyped));
        EXPECT_EQ(Data().m_strPlaybackFPS, QLatin1String(rate.szStored));
        EXPECT_EQ(Control<QComboBox>("m_pPlaybackFPS")->currentText(), QLatin1String(rate.szShown));
    }
    TypeFps(QStringLiteral("12.5"));
    Click("m_pwPlay");
    // Two seconds at 12.5 frames per second are exactly 25 frames, which shows that the half in
    // the rate is not lost.
    Advance(2000);
    m_pDock->Tick();
    EXPECT_EQ(m_pDock->GetFrame(), 25u);
    // Picking an entry from the list has to store the rate just as typing it does.
    Control<QComboBox>("m_pPlaybackFPS")->setCurrentIndex(2);
    EXPECT_EQ(Data().m_strPlaybackFPS, QStringLiteral("24"));
}

TEST_F(CTimelineDockWidgetTest, RefreshShowsEachTreesOwnSettings)
{
    // The two trees differ in each setting compared below, so a value left over from the other
    // tree would show up.
    STimelineData first = Data();
    first.m_bGrowth = true;
    first.m_fBranchRateGUI = 3.0f;
    first.m_uiEndFrame = 120;
    first.m_uiCurrentFrame = 60;
    first.m_strPlaybackFPS = QStringLiteral("30");
    first.m_nForceIterations = 50;
    Model().SetTimelineData(first);
    // Kept to find the first tree again; it stays valid because that tree remains open behind the
    // second.
    CTreeModel* pFirst = &Model();

    ASSERT_TRUE(m_pWindow->OpenTree(NewTree(QStringLiteral("Second.avp"))));
    STimelineData second = Data();
    second.m_bWind = true;
    second.m_uiEndFrame = 48;
    second.m_nForceIterations = 1000;
    Model().SetTimelineData(second);
    m_pWindow->RefreshTimeline();
    EXPECT_EQ(Control<CDoubleSpinBox>("m_pwEndFrame")->value(), 48.0);
    EXPECT_FALSE(Control<QGroupBox>("m_pwGrowth")->isChecked());
    // A group that is off disables the controls in it, so the state of the switch and of its
    // fields is checked together.
    EXPECT_FALSE(Control<CDoubleSpinBox>("m_pwBranchRate")->isEnabled());
    EXPECT_TRUE(Control<QGroupBox>("m_pwWind")->isChecked());
    EXPECT_TRUE(Control<CSplineButton>("m_pwWindCurve")->isEnabled());
    EXPECT_EQ(Control<QComboBox>("m_pPlaybackFPS")->currentText(), QStringLiteral("all frames"));
    EXPECT_EQ(Control<QComboBox>("m_pwForceSmoothing")->currentIndex(), 3);
    // Comparing the pointers shows that the button edits the curve of the active tree and not that
    // of the first.
    EXPECT_EQ(Control<CSplineButton>("m_pwWindCurve")->GetSplineProperties().front(), Model().GetWindStrengthCurve());

    for (CTreeSubWindow* pWindow : m_pWindow->TreeWindows())
    {
        // The MDI area activates sub-windows, and the tree window is only the content of one, so
        // its parent is passed.
        if (&pWindow->GetDocument().GetModel() == pFirst)
            m_pWindow->findChild<QMdiArea*>()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(pWindow->parentWidget()));
    }
    ASSERT_EQ(&Model(), pFirst);
    // No refresh is called after the switch: activating the other tree has to reload the dock by
    // itself.
    EXPECT_EQ(Control<CDoubleSpinBox>("m_pwEndFrame")->value(), 120.0);
    EXPECT_EQ(Control<CDoubleSpinBox>("m_pwBranchRate")->value(), 3.0);
    EXPECT_TRUE(Control<QGroupBox>("m_pwGrowth")->isChecked());
    EXPECT_TRUE(Control<CDoubleSpinBox>("m_pwBranchRate")->isEnabled());
    EXPECT_FALSE(Control<QGroupBox>("m_pwWind")->isChecked());
    EXPECT_EQ(Control<QComboBox>("m_pPlaybackFPS")->currentText(), QStringLiteral("30"));
    EXPECT_EQ(Control<QComboBox>("m_pwForceSmoothing")->currentIndex(), 0) << "50 iterations is no item";
    EXPECT_EQ(m_pDock->GetFrame(), 60u);
    EXPECT_EQ(Control<QLineEdit>("m_pwFrameBox")->text(), QStringLiteral("60"));
    EXPECT_EQ(Control<QSlider>("m_pwTimeSlider")->maximum(), 120);
}

TEST_F(CTimelineDockWidgetTest, SwitchesAndValuesSurviveSaveAndLoad)
{
    ToggleGroup("m_pwGrowth");
    ToggleGroup("m_pwWind");
    Type(Control<CDoubleSpinBox>("m_pwBranchRate")->findChild<QLineEdit*>(), QStringLiteral("1.5"));
    Type(Control<CDoubleSpinBox>("m_pwEndFrame")->findChild<QLineEdit*>(), QStringLiteral("90"));
    TypeFps(QStringLiteral("25"));
    Type(Control<QLineEdit>("m_pwFrameBox"), QStringLiteral("45"));
    // The curves open in the shared curve editor.
    Control<CSplineButton>("m_pwGrowthCurve")->click();
    ASSERT_NE(m_pWindow->GetSplineEditor(), nullptr);
    EXPECT_TRUE(m_pWindow->GetSplineEditor()->isVisible());
    m_pWindow->GetSplineEditor()->hide();

    const QString strPath = m_folder.filePath(QStringLiteral("Saved.avp"));
    ASSERT_TRUE(m_pWindow->SaveActiveTree(strPath));
    // Another tree is opened in between to overwrite what the dock shows. Otherwise the values
    // checked at the end could simply have stayed in the widgets.
    ASSERT_TRUE(m_pWindow->OpenTree(NewTree(QStringLiteral("Other.avp"))));
    m_pWindow->RefreshTimeline();
    EXPECT_FALSE(Control<QGroupBox>("m_pwGrowth")->isChecked());
    ASSERT_TRUE(m_pWindow->OpenTree(strPath));
    m_pWindow->RefreshTimeline();
    // The model is checked before the widgets, which tells a failure in saving or loading from one
    // in showing.
    EXPECT_TRUE(Data().m_bGrowth);
    EXPECT_TRUE(Data().m_bWind);
    EXPECT_TRUE(Control<QGroupBox>("m_pwGrowth")->isChecked());
    EXPECT_TRUE(Control<QGroupBox>("m_pwWind")->isChecked());
    EXPECT_EQ(Control<CDoubleSpinBox>("m_pwBranchRate")->value(), 1.5);
    EXPECT_EQ(Control<CDoubleSpinBox>("m_pwEndFrame")->value(), 90.0);
    EXPECT_EQ(Control<QComboBox>("m_pPlaybackFPS")->currentText(), QStringLiteral("25"));
    EXPECT_EQ(Control<QLineEdit>("m_pwFrameBox")->text(), QStringLiteral("45"));
}

TEST_F(CTimelineDockWidgetTest, GrowthWizardConvertsBatchedLeavesAndSwitchesGrowthOn)
{
    ASSERT_NE(AddTestGenerator(Model(), SGeneratorSetup(QStringLiteral("BatchedLeaf"), nullptr, 3, 20).Named("Leaves")),
              nullptr);
    // Closes the step that adding the generator may have opened, so that the counts below cover
    // only what the wizard does.
    Document().FinalizeUndoStep();
    // Counts the generators whose template node is a batched leaf; the null test passes over those
    // without a template.
    auto fnBatchedCount = [this] {
        int nCount = 0;
        for (const CGenerator* pGenerator : Model().GetGenerators())
            nCount += pGenerator->GetTemplateNode() != nullptr &&
                      pGenerator->GetTemplateNode()->GetTypeKey() == QLatin1String("BatchedLeaf");
        return nCount;
    };
    ASSERT_EQ(fnBatchedCount(), 1);

    // Cancel changes nothing.
    const std::size_t nBefore = UndoSteps();
    AnswerNextDialog([](QWidget* pModal) {
        ASSERT_NE(qobject_cast<CGrowthWizardDialog*>(pModal), nullptr);
        EXPECT_EQ(pModal->windowTitle(), QStringLiteral("Growth Wizard"));
        qobject_cast<QDialog*>(pModal)->reject();
    });
    // Returns only after the queued answer has closed the dialog, so the checks can follow
    // directly.
    Click("m_pwGrowthWizard");
    EXPECT_EQ(fnBatchedCount(), 1);
    EXPECT_FALSE(Data().m_bGrowth);
    EXPECT_EQ(UndoSteps(), nBefore);

    // OK without touching the style grows.
    bool bReveal = true;
    // bReveal starts as true, so the false expected below must have come from the dialog.
    // Capturing it by reference works because the click does not return before the answer has run.
    AnswerNextDialog([&bReveal](QWidget* pModal) {
        auto* pDialog = qobject_cast<CGrowthWizardDialog*>(pModal);
        ASSERT_NE(pDialog, nullptr);
        bReveal = pDialog->IsRevealStyle();
        pDialog->accept();
    });
    Click("m_pwGrowthWizard");
    EXPECT_FALSE(bReveal);
    EXPECT_EQ(fnBatchedCount(), 0);
    EXPECT_TRUE(Data().m_bGrowth);
    EXPECT_TRUE(Control<QGroupBox>("m_pwGrowth")->isChecked());
    EXPECT_EQ(LastUndoLabel(), QStringLiteral("Growth wizard"));
    EXPECT_EQ(UndoSteps(), nBefore + 2) << "the conversion is a step of its own";

    // Undoing the wizard's step turns growth off again; the conversion is a step of its own.
    Document().ApplyUndoStep(Document().GetUndoSteps(), &Document().GetRedoSteps());
    EXPECT_FALSE(Model().GetTimelineData().m_bGrowth);
    // The leaves stay converted after this undo; bringing them back would take the other of the
    // two steps.
    EXPECT_EQ(fnBatchedCount(), 0);
}

// Fins time their growth in place when the tree grows and by their parent when it is revealed:
// the two styles once gave fins each other's timing.
TEST_F(CTimelineDockWidgetTest, GrowthWizardTimesFinsInPlaceToGrowAndByTheirParentToReveal)
{
    CGenerator* pTrunk = AddTestGenerator(Model(), SGeneratorSetup(QStringLiteral("Branch"), nullptr, 3, 20));
    ASSERT_NE(pTrunk, nullptr);
    // The fins sit on a branch because timing by the parent needs a parent to take it from.
    CGenerator* pFins = AddTestGenerator(Model(), SGeneratorSetup(QStringLiteral("Fin"), pTrunk, 3, 20));
    ASSERT_NE(pFins, nullptr);
    ZelProperty* pStyle = pFins->FindProperty(QStringLiteral("Growth:Timing:Style"));
    ASSERT_NE(pStyle, nullptr);
    // Growing comes again after revealing, so the wizard has to change the style in both
    // directions and cannot pass by leaving it alone.
    for (const bool bReveal : {false, true, false})
    {
        SCOPED_TRACE(bReveal ? "reveal" : "grow");
        AnswerNextDialog([bReveal](QWidget* pModal) {
            auto* pDialog = qobject_cast<CGrowthWizardDialog*>(pModal);
            ASSERT_NE(pDialog, nullptr);
            auto* pChoice = pDialog->findChild<QRadioButton*>(bReveal ? "m_pwReveal" : "m_pwGrow");
            ASSERT_NE(pChoice, nullptr);
            pChoice->click();
            pDialog->accept();
        });
        Click("m_pwGrowthWizard");
        // The same property object is read after each run, which works only because the wizard
        // changes the generator in place.
        EXPECT_EQ(pStyle->GetEnumName().toStdString(), bReveal ? "Parent" : "In place");
    }
}

TEST_F(CTimelineDockWidgetTest, ToolsMenuRunsBothWizards)
{
    QMenu* pTools = nullptr;
    for (QAction* pMenu : m_pWindow->menuBar()->actions())
    {
        if (pMenu->text() == QStringLiteral("&Tools"))
            pTools = pMenu->menu();
    }
    ASSERT_NE(pTools, nullptr);
    for (const char* szEntry : {"Growth Wizard...", "Wind Wizard..."})
    {
        SCOPED_TRACE(szEntry);
        QAction* pEntry = nullptr;
        for (QAction* pAction : pTools->actions())
        {
            if (pAction->text() == QLatin1String(szEntry))
                pEntry = pAction;
        }
        ASSERT_NE(pEntry, nullptr);
        // Declared anew for each entry, so a menu entry that opens no dialog leaves it empty and
        // cannot pass with the title of the one before.
        QString strTitle;
        AnswerNextDialog([&strTitle](QWidget* pModal) {
            strTitle = pModal->windowTitle();
            qobject_cast<QDialog*>(pModal)->reject();
        });
        pEntry->trigger();
        // The title is the menu text without its three dots, so "Wind Wizard..." must open "Wind
        // Wizard".
        EXPECT_EQ(strTitle, QString::fromLatin1(szEntry).chopped(3));
    }

    // Accepted from the menu with the timeline closed, the growth wizard shows the timeline, whose
    // start the tree now grows from.
    auto* pDock = m_pWindow->findChild<QDockWidget*>(QStringLiteral("TimelineDockWidget"));
    ASSERT_NE(pDock, nullptr);
    // Hidden explicitly, so that a visible dock at the end can only be the wizard's doing.
    pDock->hide();
    AnswerNextDialog([](QWidget* pModal) { qobject_cast<QDialog*>(pModal)->accept(); });
    for (QAction* pAction : pTools->actions())
        if (pAction->text() == QStringLiteral("Growth Wizard..."))
            pAction->trigger();
    EXPECT_TRUE(Data().m_bGrowth);
    // isVisibleTo asks whether the dock would show if the window did. The main window is not shown
    // in this test, so isVisible would be false in any case.
    EXPECT_TRUE(pDock->isVisibleTo(m_pWindow.get()));
}

namespace
{
// A tree window as the dock sees it: a document that holds an imported camera scene and notes the
// frames it is moved to.
class CCameraSceneDocument : public CTreeDocument, public ITreeWindowAccess
{
public:
    // Claims a camera scene without loading one.
    bool HasCameraFbxScene() const override { return true; }
    void SetFbxSceneLoaderTime(int nFrame) override { m_anFrames.push_back(nFrame); }

    // The frames in the order they arrived, so the last entry is where the camera stands now.
    std::vector<int> m_anFrames;
};
} // namespace

// An imported camera follows the frame however it is reached: slider, frame box, steps and the
// model's own frame.
TEST(CTimelineDockWidget, AnImportedCameraFollowsTheFrame)
{
    WidgetTestApp();
    CCameraSceneDocument document;
    // Makes the document the one the dock finds when it refreshes, with no main window involved.
    // It is built before the dock and, by the order of destruction, outlives it.
    CDocumentConsoleApp app(&document);
    CTimelineDockWidget dock;
    dock.Refresh();
    ASSERT_TRUE(dock.isEnabled());
    // The first refresh may already have moved the camera, and such an entry must not count for
    // the slider below.
    document.m_anFrames.clear();

    dock.findChild<QSlider*>(QStringLiteral("m_pwTimeSlider"))->setValue(40);
    // Guards the next line, since back() on an empty vector is undefined.
    ASSERT_FALSE(document.m_anFrames.empty());
    EXPECT_EQ(document.m_anFrames.back(), 40);
    auto* pBox = dock.findChild<QLineEdit*>(QStringLiteral("m_pwFrameBox"));
    pBox->setText(QStringLiteral("12"));
    // Setting the text from code does not end an edit, so the signal that makes the dock take over
    // the frame is sent by hand.
    emit pBox->editingFinished();
    EXPECT_EQ(document.m_anFrames.back(), 12);
    // Steps on from the typed 12, so 13 also shows that the dock had taken over the frame from the
    // box.
    dock.findChild<QPushButton*>(QStringLiteral("m_pwStepForward"))->click();
    EXPECT_EQ(document.m_anFrames.back(), 13);

    // A frame the model was given elsewhere (an image render's sequence) reaches the camera at the
    // next refresh.
    document.GetModel().SetCurrentFrame(77);
    // Until this refresh the dock still stands on 13, since the frame went into the model without
    // passing through it. The refresh must update the box and move the camera as well.
    dock.Refresh();
    EXPECT_EQ(dock.GetFrame(), 77u);
    EXPECT_EQ(document.m_anFrames.back(), 77);
    EXPECT_EQ(pBox->text(), QStringLiteral("77"));
}
