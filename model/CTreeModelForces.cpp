/*
 * Creates forces of a requested type for the model and raises the flags that mark display,
 * statistics and references as out of date.
 */
#include "model/CTreeModel.h"

#include "framework/ZelProperty.h"
#include "model/CTreeModelForceHost.h"
#include "scene/forces/CForceObject.h"

#include <memory>

CForceObject* CTreeModel::CreateForce(std::int32_t nType)
{
    if (!CForceObject::IsKnownType(nType))
        return nullptr;
    auto* pForce = new CForceObject(this);
    // The type must be set before Refresh, which takes the force's name from it.
    pForce->FindProperty(u"Force:Type")->SetInt(nType);
    AddForce(pForce, QStringLiteral("Force"));
    // The first update names the force after its kind.
    pForce->Refresh();
    return pForce;
}

void CTreeModel::NoteForceDisplayChange()
{
    m_bRenderBuffersDirty = true;
    RequestAppRedraw();
}

void CTreeModel::NoteForceStatisticsChange()
{
    m_bStatisticsDue = true;
}

void CTreeModel::NoteForceReferencesChanged()
{
    m_bRefreshReferences = true;
}
