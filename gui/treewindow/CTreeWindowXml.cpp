/*
 * Saves and restores the window's extra state as XML, with reading in the same order as writing:
 * the base document first, then the view settings, then three values of the window itself.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "framework/ZelMasterXMLInterface.h"

namespace
{
constexpr const char* kpLowDetailNav = "RestoreLowDetailNavState";
constexpr const char* kpInteractiveDegradation = "RestoreInteractiveDegradationState";
constexpr const char* kpExtras = "RestoreExtras";
} // namespace

// The element order is fixed: the model's data, the views' settings, then the window's own states.
void CTreeWindow::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    CTreeDocument::WriteExtraXml(xml);
    SaveViewSettings(xml);
    xml.SetChildBool(kpLowDetailNav, m_bRestoreLowDetailNav);
    xml.SetChildBool(kpInteractiveDegradation, m_bRestoreInteractiveDegradation);
    xml.SetChildInt(kpExtras, int(m_uRestoreExtras));
}

void CTreeWindow::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    CTreeDocument::ReadExtraXml(xml);
    LoadViewSettings(xml);
    // The current values are passed as fallbacks, so a missing element is meant to leave the
    // window's state as it was.
    m_bRestoreLowDetailNav = xml.GetChildBool(kpLowDetailNav, m_bRestoreLowDetailNav);
    m_bRestoreInteractiveDegradation = xml.GetChildBool(kpInteractiveDegradation, m_bRestoreInteractiveDegradation);
    m_uRestoreExtras = std::uint32_t(xml.GetChildInt(kpExtras, int(m_uRestoreExtras)));
}
