/*
 * Registers new collision objects in the model's list and scales the listed ones, with an undo
 * step for each.
 */
#include "model/CTreeModel.h"

#include "framework/ZelSysApp.h"
#include "scene/helpers/CCollisionObject.h"

CCollisionObject* CTreeModel::CreateCollisionObject()
{
    auto* pObject = new CCollisionObject(this);
    m_aCollisionObjects.push_back(pObject);
    return pObject;
}

void CTreeModel::ScaleCollisionObjects(float fFactor, const QString& strDescription)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    for (ZelDisplayObject* pObject : m_aCollisionObjects)
    {
        auto* pCollision = dynamic_cast<CCollisionObject*>(pObject);
        if (pCollision == nullptr)
            continue;
        // The snapshot precedes Scale so that it holds the old size; without an application the
        // scaling still happens.
        if (pApp != nullptr)
            pApp->AddUndo(pCollision, strDescription, false);
        pCollision->Scale(fFactor);
    }
}
