#pragma once

#include "scene/helpers/IGeoCaptureHost.h"

// The tree model's side of the mesh helpers: node surface queries, the spine template and new
// hand-drawn spine nodes. Keeps no state, so one object serves every model.
class CModelGeoCaptureHost : public IGeoCaptureHost
{
public:
    bool ProjectOntoNode(ZelDisplayObject* pObject, const SVector3& vecPoint, const SVector3& vecRayStart,
                         const SVector3& vecRayEnd, SVector3& vecOut, float& fRadius) override;
    bool FindCrossSection(CNode* pNode, const SVector3& vecPoint, const SVector3& vecRayStart,
                          const SVector3& vecRayEnd, SVector3& vecOut, float& fRadius) override;
    void GetSpineDestinations(CTreeModel* pModel, CNode* pPicked, std::vector<CGenerator*>& apGenerators,
                              QStringList& astrLabels) override;
    CGenerator* CreateSpineGenerator(CTreeModel* pModel, CNode* pPicked, const QString& strName,
                                     float fRadius) override;
    QString MakeUniqueGeneratorName(CTreeModel* pModel, const QString& strBase) override;
    void SendToGenerator(CNode* pPicked, CGenerator* pGenerator, const std::vector<SVector3>& aPoints) override;
};
