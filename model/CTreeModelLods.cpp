#include "model/CTreeModel.h"

#include "framework/ZelSysApp.h"

void CTreeModel::BuildBones()
{
    // The bone list feeds only physics exports, which do not exist yet; a compute must not fail for
    // want of it, so this says nothing.
}

void CTreeModel::BuildLodGeometry(bool bForce)
{
    // Reduced levels are built lazily: only when one is previewed (or an export forces it) and the
    // tree has changed since.
    if ((m_fCurrentLod <= 0.0f && !bForce) || !m_bLodsDirty || !m_bLodEnabled || m_nLodCount <= 1)
        return;
    ZelReportUnbuilt("CTreeModel::BuildLodGeometry");
}
