#include "export/ExportLodSelection.h"

#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"

#include <vector>

void ExportLodSelection::TrimLodRoots(CTreeGeometry& geometry)
{
    std::vector<SGeometryNode*>& apRoots = geometry.m_sRoot.m_aChildren;
    const int nMode = geometry.m_sOptions.m_eGroupingLod;
    while ((nMode == 0 || nMode == 3) && apRoots.size() > 1)
    {
        const auto it = nMode == 3 ? apRoots.begin() : apRoots.end() - 1;
        SGeometryNode* pRoot = *it;
        apRoots.erase(it);
        pRoot->Clear();
        delete pRoot;
    }
    geometry.CountGeometryNodes();
}

void ExportLodSelection::WarnAboutBillboards(const CTreeGeometry& geometry, const char* pPath)
{
    const int nMode = geometry.m_sOptions.m_eGroupingLod;
    if (nMode == 2 || nMode == 3)
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning>Billboards are not rendered yet: [%s] has no billboard level of detail.\n", pPath);
}
