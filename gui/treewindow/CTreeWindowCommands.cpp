/*
 * Runs the tree window's text commands, lists them for callers, and starts picking. A command name
 * is matched exactly against the camera and zoom names first, then against a table that maps view
 * names to projection numbers. Whatever the outcome, a redraw is requested if the application
 * object exists.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "render/CNodeManipulator.h"

namespace
{
// The projection of each view command; the two zoom commands follow them.
struct SViewCommand
{
    const char* m_pName;
    int m_nProjection;
};

// A new row here is picked up by the lookup in ExecuteCommand, but GetCommandList holds its own
// copy of the names and must be extended too.
constexpr SViewCommand kaProjectionCommands[] = {
    {"Perspective", 0},
    {"XY plane", 1},
    {"XZ plane", 2},
    {"YZ plane", 3},
};
} // namespace

bool CTreeWindow::ExecuteCommand(const QString& strCommand, const std::vector<std::int32_t>& anArguments)
{
    bool bResult = false;
    const int nCount = int(anArguments.size());
    if (strCommand == QLatin1String("SetCameraByName"))
    {
        bResult = nCount == 1;
        if (!bResult)
            ZelBase::ReportError(this, "SetCameraByName expects one argument (%d were passed in).\n", nCount);
    }
    else if (strCommand == QLatin1String("SetCameraByPointer"))
    {
        // The number is never taken for an address: no camera is reachable by it, so nothing changes.
        bResult = nCount == 1;
        if (!bResult)
            ZelBase::ReportError(this, "SetCameraByPointer expects one argument (%d were passed in).\n", nCount);
    }
    else if (strCommand == QLatin1String("Zoom all"))
    {
        ZoomViews(true, true);
    }
    else if (strCommand == QLatin1String("Zoom selected"))
    {
        ZoomViews(false, false);
    }
    else
    {
        bool bFound = false;
        // "XZ plane", for example, matches the third row and passes 2 to SetActiveProjection.
        for (const SViewCommand& command : kaProjectionCommands)
        {
            if (strCommand == QLatin1String(command.m_pName))
            {
                SetActiveProjection(command.m_nProjection);
                bFound = true;
                break;
            }
        }
        if (!bFound)
            ZelBase::ReportError(this, "Command not recognized ('%s').\n", qPrintable(strCommand));
    }
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
    return bResult;
}

const QStringList& CTreeWindow::GetCommandList() const
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. The bracketed argument types are not part of the command name: ExecuteCommand
    // compares against plain "SetCameraByName".
    static const QStringList s_astrCommands{"SetCameraByName (string)",
                                            "SetCameraByPointer (unsigned int)",
                                            "Perspective",
                                            "XY plane",
                                            "XZ plane",
                                            "YZ plane",
                                            "Zoom all",
                                            "Zoom selected"};
    return s_astrCommands;
}

void CTreeWindow::StartPicking(CArborvaneBaseObject* pRequester, int nKind)
{
    // Kind 1 enters node edit mode only when no mode is active, so a mode already in use is kept.
    if (nKind == 1 && m_pManipulator->GetMode() == CNodeManipulator::knModeNone)
        m_pManipulator->EnterNodeEditMode(false);
    m_display.StartPicking(pRequester, nKind);
}

bool CTreeWindow::IsGizmoSpaceToggled() const
{
    ZelProperty* pSpace = m_apSettings[VS_MANIPULATOR_COORDINATES];
    // A missing setting counts as not toggled.
    return pSpace != nullptr && pSpace->GetInt() == 2;
}
