#include "app/CCommandLine.h"
#include "app/MainWindow.h"
#include "app/ProgramStart.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/ProgramLook.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSettings>

#include <cstdio>
#include <memory>

namespace
{
std::unique_ptr<QCoreApplication> MakeGuiApplication(int& argc, char* argv[])
{
    return std::make_unique<QGuiApplication>(argc, argv);
}
} // namespace

int main(int argc, char* argv[])
{
    SCommandLine sCommandLine;
    if (const int nExitCode = ProgramStart::Start(argc, argv, sCommandLine); nExitCode >= 0)
        return nExitCode;
    // Started directly rather than through the launcher, runs without a window work here as well.
    if (sCommandLine.IsHeadless())
        return ProgramStart::RunWithoutWindow(argc, argv, sCommandLine, &MakeGuiApplication);

    if (!ProgramStart::HasDisplay())
    {
        std::printf("<arborvane error> No display is available: use -export, -test or -training to run without one.\n");
        return 1;
    }

    // The windows' views and the offscreen passes share programs and buffers. Only here: the shared
    // context is made with the application, which a headless run would pay for without a window.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ApplyProgramLook();
    // Holding Ctrl+Shift+Alt while the program starts is the way out of broken settings.
    const Qt::KeyboardModifiers eHeld = QGuiApplication::queryKeyboardModifiers();
    const bool bResetSettings = (eHeld & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) ==
                                (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (bResetSettings)
        QSettings().clear();
    auto pMainWindow = std::make_unique<MainWindow>();
    if (bResetSettings)
        ZelSysApp::PrintMessage(pMainWindow.get(), "<warning>Preferences reset.\n");
    pMainWindow->show();
    pMainWindow->OfferRecovery();
    if (!sCommandLine.m_strTreeFile.isEmpty())
    {
        const QString strTreeFile = CCommandLine::ResolveTreeFile(sCommandLine.m_strTreeFile);
        if (strTreeFile.isEmpty())
            ZelSysApp::PrintMessage(pMainWindow.get(), "<error>File [%s] cannot be found.\n",
                                    qPrintable(sCommandLine.m_strTreeFile));
        else
            pMainWindow->OpenTree(strTreeFile);
    }
    // Developers' screenshots: the window is saved to this file once it has drawn, then the program ends.
    const QString strScreenshot = qEnvironmentVariable("ARBORVANE_SCREENSHOT");
    if (!strScreenshot.isEmpty())
        pMainWindow->SaveScreenshotWhenDrawn(strScreenshot);
    // Never in a screenshot run; over a tree named on the command line it waits until that tree is closed.
    else
        pMainWindow->EnableStartScreen();
    const int nResult = QApplication::exec();
    ProgramStart::KeepGraphicsDriversLoaded();
    pMainWindow.reset();
    return nResult;
}
