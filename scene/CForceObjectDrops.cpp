/*
 * Applies a dropped material or mesh by writing its id into the force's matching property. Both
 * drops return at once unless the force type is Geometry, and both register the undo step before
 * the first write, while the old values still stand. A property that is not found is passed over.
 */
#include "scene/CForceObject.h"

#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"

#include <QString>

void CForceObject::DropMaterial(std::int32_t nMaterialId)
{
    if (GetForceType() != knTypeGeometry)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr)
        pApp->AddUndo(this, QStringLiteral("dropped material"), false);
    if (ZelProperty* pMaterial = FindProperty(u"Mesh:Material:Material"))
        pMaterial->SetInt(nMaterialId);
    // A textured mesh is pointless unless the model draws it.
    if (ZelProperty* pInclude = FindProperty(u"Mesh:Include in model"))
        pInclude->SetBool(true);
    if (pApp != nullptr)
        pApp->RequestPropertyBarRefresh(true, false);
}

void CForceObject::DropMesh(std::int32_t nMeshId)
{
    if (GetForceType() != knTypeGeometry)
        return;
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(this, QStringLiteral("dropped mesh"), false);
    if (ZelProperty* pMesh = FindProperty(u"Mesh:Mesh"))
        pMesh->SetInt(nMeshId);
}
