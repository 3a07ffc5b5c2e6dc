/*
 * Carries edited properties over into the cached fields that the rest of the force works with, and
 * tells the host and the application what has to be redone. Update is a fixed sequence in which
 * early steps set flags that later ones act on: the stale flags of the scenes wait for
 * ResolveContainerForces, while bDisplayOnly, bRefreshBar and bIdsChanged are settled before
 * Update ends. Most caches follow the changed state of their property, so they are only as fresh
 * as the last Update.
 */
#include "scene/forces/CForceObject.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "scene/forces/IForceHost.h"

#include <algorithm>

namespace
{
bool IsForcePropertyChanged(const ZelProperty* pProperty)
{
    return pProperty != nullptr && pProperty->IsChanged();
}
} // namespace

void CForceObject::ConvertLegacyBehaviors()
{
    if (m_bBehaviorTableCurrent || m_bLegacyBehaviorsConverted || m_pActions == nullptr)
        return;
    // The old form had one force action and one collide action, so whatever rows exist are
    // replaced by a single row that carries them in columns 2 and 3. The flag keeps later updates
    // from wiping the table again.
    m_bLegacyBehaviorsConverted = true;
    while (m_pActions->GetRowCount() > 0)
        m_pActions->RemoveRow(m_pActions->GetRowCount() - 1);
    m_pActions->AddRow();
    m_pActions->GetChild(0, 0)->SetInt(-1);
    m_pActions->GetChild(0, 2)->SetInt(m_pForceAction->GetInt());
    m_pActions->GetChild(0, 3)->SetInt(m_pCollideAction->GetInt());
    AssignBehaviorIds();
}

void CForceObject::Update()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bLoading = pApp != nullptr && pApp->IsLoading();

    // 1. Files older than the per-row table carry one behaviour in the mesh properties.
    ConvertLegacyBehaviors();

    // 2. Transform first.
    ZelDisplayObject::Update();
    // m_nType is still the kind from before this pass; a change of kind further down marks the
    // scenes stale through ReleaseScenes. The mesh is not marked, so a move keeps the mesh scene.
    if (IsMatrixDirty() && m_nType == knTypeGeometry)
        m_bScenesStale = true;

    // 3.
    const bool bInclude = m_pIncludeInModel->GetValue().GetBool();
    m_pAmbientOccluder->SetEnabled(!bInclude);
    m_pMaterial->SetEnabled(bInclude);

    // Set by edits that concern the display of the force; step 17 then queues no update for them.
    bool bDisplayOnly = false;
    // Several steps can ask for the property bar; step 20 turns them into one request.
    bool bRefreshBar = false;

    // 4.
    if (IsForcePropertyChanged(m_pAlignStrength) && m_pHost != nullptr)
        m_pHost->QueueForceUpdate(this, true);

    // 5. A new kind renames the force after it, releasing whatever the old kind built.
    if (IsForcePropertyChanged(m_pType))
    {
        m_nType = m_pType->GetValue().GetInt();
        // While loading, the name stays as it is instead of being replaced by the one of the kind.
        if (!bLoading && IsKnownType(m_nType))
            SetName(ForceTypeName(m_nType));
        m_bReloadIndicatorModels = true;
        m_bIndicatorStale = true;
        if (pApp != nullptr)
            pApp->RequestPropertyBarRefresh(true, false);
        ReleaseScenes();
    }

    // 6.
    if (IsForcePropertyChanged(m_pAttenuationType) || IsForcePropertyChanged(m_pAlignType))
    {
        m_nAttenuationType = m_pAttenuationType->GetValue().GetInt();
        m_nAlignAttenuationType = m_pAlignType->GetValue().GetInt();
        m_bIndicatorStale = true;
        bRefreshBar = true;
    }

    // 7.
    if (IsForcePropertyChanged(m_pSource))
    {
        m_nSource = m_pSource->GetValue().GetInt();
        // m_nSource is cached for every kind, but only a Geometry force has scenes to mark. If the
        // kind changes to Geometry later, ReleaseScenes sets both stale flags at that point.
        if (m_nType == knTypeGeometry)
        {
            // m_bMeshStale makes RefreshScenes rebuild the mesh scene; m_bScenesStale alone would
            // just place the existing one again.
            m_bReloadIndicatorModels = m_bIndicatorStale = m_bScenesStale = m_bMeshStale = true;
            bRefreshBar = true;
        }
    }

    // 8.
    if (IsForcePropertyChanged(m_pMeshProperty) && m_nType == knTypeGeometry)
        m_bReloadIndicatorModels = m_bIndicatorStale = m_bScenesStale = m_bMeshStale = true;

    // 9.
    if (IsForcePropertyChanged(m_pMeshColor) || IsForcePropertyChanged(m_pMaterial) ||
        IsForcePropertyChanged(m_pIncludeInModel))
    {
        if (m_pHost != nullptr)
            m_pHost->NoteForceDisplayChange(this);
        bDisplayOnly = true;
        m_bRebuildMeshDisplay = true;
        if (pApp != nullptr)
            pApp->RequestRedraw();
    }

    // 10.
    if (IsForcePropertyChanged(m_pIncludeInModel))
    {
        if (m_pHost != nullptr)
            m_pHost->SetStatisticsDirty();
        bRefreshBar = true;
    }

    // 11.
    if (IsForcePropertyChanged(m_pColor) || IsForcePropertyChanged(m_pIndicatorScale) ||
        IsForcePropertyChanged(m_pAmbientOccluder))
        bDisplayOnly = true;

    // 12. Distances are cached so that workers never read properties.
    if (IsForcePropertyChanged(m_pAttenuationFalloff) || IsForcePropertyChanged(m_pAttenuationDistance))
    {
        m_fDistance = m_pAttenuationDistance->GetValue().GetFloat();
        // Where the falloff begins, held at zero or above: distance 100 with falloff 30 gives 70,
        // distance 20 with falloff 50 gives 0 instead of -30.
        m_fStart = std::max(m_fDistance - m_pAttenuationFalloff->GetValue().GetFloat(), 0.0f);
        m_bIndicatorStale = true;
    }
    if (IsForcePropertyChanged(m_pAlignFalloff) || IsForcePropertyChanged(m_pAlignDistance))
    {
        m_fAlignDistance = m_pAlignDistance->GetValue().GetFloat();
        m_fAlignStart = std::max(m_fAlignDistance - m_pAlignFalloff->GetValue().GetFloat(), 0.0f);
        m_bIndicatorStale = true;
    }
    // Copied on each pass, without asking whether they changed.
    m_fStrength = m_pStrength->GetValue().GetFloat();
    m_bEnabled = m_pEnabled->GetValue().GetBool();

    // 13. The table never stays empty.
    bool bIdsChanged = false;
    if (m_pActions != nullptr && IsForcePropertyChanged(m_pActions))
    {
        // No default row is added while loading or before construction is complete. It has to come
        // before AssignBehaviorIds, so that the new row is covered by that call.
        if (!bLoading && m_bConstructed && m_pActions->GetRowCount() == 0)
            m_pActions->AddRow();
        bIdsChanged = AssignBehaviorIds();
        // New rows go before the collection switches, wherever the rows came from, so that a
        // document writes its properties in one order.
        for (const SPropertyGroupEntry& entry : m_aCollections)
        {
            // Moving each entry to the end in turn keeps their own order: A, B, row becomes B,
            // row, A and then row, A, B.
            if (entry.m_pProperty != nullptr)
                MoveProperty(entry.m_pProperty, GetPropertyCount() - 1);
        }
    }

    // 14. Row names stay unique.
    if (!bLoading && m_pActions != nullptr)
    {
        for (int nRow = 0; nRow < m_pActions->GetRowCount(); ++nRow)
        {
            ZelProperty* pName = m_pActions->GetChild(nRow, 1);
            // Only a name that was just changed is adjusted; an untouched row keeps its name even
            // if the new one collides with it.
            if (pName == nullptr || !pName->IsChanged())
                continue;
            const QString strStored = pName->GetString();
            const QString strUnique = MakeUniqueBehaviorName(strStored, nRow);
            if (strUnique != strStored)
            {
                pName->SetString(strUnique);
                if (pApp != nullptr)
                    pApp->RequestPropertyBarRefresh(true, false);
            }
        }
    }

    // 15.
    const bool bNormalsChanged = IsForcePropertyChanged(m_pNormalsProjection);

    // 16.
    m_pAttenuationFalloff->SetEnabled(m_nAttenuationType != knAttenuationNone &&
                                      m_nAttenuationType != knAttenuationHard);
    // Hard keeps an editable distance although its falloff is off; None disables both.
    m_pAttenuationDistance->SetEnabled(m_nAttenuationType != knAttenuationNone);
    m_pIndicator->SetEnabled(m_nAttenuationType != knAttenuationNone);
    m_pAlignFalloff->SetEnabled(m_nAlignAttenuationType != knAttenuationNone &&
                                m_nAlignAttenuationType != knAttenuationHard);
    m_pAlignDistance->SetEnabled(m_nAlignAttenuationType != knAttenuationNone);
    m_pMeshColor->SetEnabled(m_pMaterial->GetValue().GetInt() == 0);

    // 17.
    if (m_bConstructed && !bDisplayOnly)
    {
        // Reached by any pass without a display-only edit, even one in which just the transform
        // moved.
        m_bRebuildMeshDisplay = true;
        if (m_pHost != nullptr)
            m_pHost->QueueForceUpdate(this, IsForcePropertyChanged(m_pStrength));
    }

    // 18.
    if (IsForcePropertyChanged(m_pStartFrame) || IsForcePropertyChanged(m_pDuration) ||
        IsForcePropertyChanged(m_pProfile) || IsForcePropertyChanged(m_pLifetime))
    {
        m_nStartFrame = m_pStartFrame->GetValue().GetInt();
        m_nDuration = m_pDuration->GetValue().GetInt();
        if (m_pHost != nullptr)
            m_pHost->QueueForceUpdate(this, true);
    }

    // 19.
    if (bIdsChanged && m_pHost != nullptr)
        m_pHost->QueueForceUpdate(this, true);

    // 20.
    if ((bRefreshBar || IsForcePropertyChanged(m_pMaterial)) && pApp != nullptr)
        pApp->RequestPropertyBarRefresh(true, false);

    // 21.
    if (IsForcePropertyChanged(m_pLightmapScale) && m_pHost != nullptr)
        m_pHost->SetLightmapLayoutDirty();

    // 22.
    if (bNormalsChanged && m_pHost != nullptr)
        m_pHost->PushGlobalLighting();
}
