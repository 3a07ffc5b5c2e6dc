#include "model/CTreeModel.h"

#include "framework/ZelSysApp.h"

void CTreeModel::InvalidateRenderBuffers()
{
    // Only the model's own flags for now: the forces' buffers and the generators' render rows are
    // rebuilt by the drawing, which is not there yet. Every compute comes here, so it says nothing.
    m_bSelectionBuffersDirty = true;
    m_bDisplayRefresh = true;
    m_bHoverBuffersDirty = true;
}

void CTreeModel::UpdateDrawBounds()
{
    // The draw bounds only feed the viewport's drawing, which is not there yet. Every compute
    // comes here, so it says nothing.
}

bool CTreeModel::NoteDisplayPropertyChange()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bHide = pApp != nullptr && pApp->GetPreferenceFlag();
    if (bHide)
        m_bSelectionOutline = false;
    return bHide;
}
