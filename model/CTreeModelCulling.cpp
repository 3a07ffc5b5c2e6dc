#include "model/CTreeModel.h"

#include "framework/ZelSysApp.h"

namespace
{

// Loading a document sets the culling options before any leaf or proxy exists; there is nothing
// to cull or restore then.
bool IsLoading()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsDocumentSerializing();
}

} // namespace

void CTreeModel::RestoreCulledLeaves(std::int32_t /*nMode*/)
{
    if (!IsLoading())
        ZelReportUnbuilt("CTreeModel::RestoreCulledLeaves");
}

void CTreeModel::RestoreLeafPositions()
{
    if (!IsLoading())
        ZelReportUnbuilt("CTreeModel::RestoreLeafPositions");
}

void CTreeModel::CullProxies()
{
    if (!IsLoading())
        ZelReportUnbuilt("CTreeModel::CullProxies");
}

void CTreeModel::RestoreProxies()
{
    if (!IsLoading())
        ZelReportUnbuilt("CTreeModel::RestoreProxies");
}
