/*
 * Prepares a force for a computation and settles which generators a Geometry force takes its shape
 * from. ResolveContainerForces runs before the workers: it fixes position, directions, curves and
 * the include and exclude lists, refreshes stale scenes and empties the source geometry. The
 * lasting choice is a set of guids; m_setSources holds the generators found for them and is
 * rebuilt from it, so edits change the guids and ask for a recompute.
 */
#include "scene/forces/CForceObject.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "scene/forces/IForceHost.h"

#include <QStringList>

#include <algorithm>

namespace
{
// Every Geometry force of the list, in order, other than pExcluded, whose name holds a word of the
// filter; words are split at single blanks, empty ones dropped.
void MatchForceContainers(const std::vector<CForceObject*>& apForces, const QString& strFilter,
                          std::vector<CForceObject*>& apOut, const CForceObject* pExcluded)
{
    if (strFilter.isEmpty())
        return;
    // Matching is by case-sensitive substring, and one word is enough: "door wall" takes both
    // "wall 2" and "indoor". A filter of blanks has no words and takes nothing.
    const QStringList astrWords = strFilter.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (CForceObject* pForce : apForces)
    {
        if (pForce == nullptr || pForce == pExcluded || pForce->GetForceType() != CForceObject::knTypeGeometry)
            continue;
        const QString strName = pForce->GetName();
        if (std::any_of(astrWords.begin(), astrWords.end(),
                        [&strName](const QString& strWord) { return strName.contains(strWord); }))
            apOut.push_back(pForce);
    }
}
} // namespace

bool CForceObject::ResolveContainerForces()
{
    // Everything workers will read is settled here, before they start.
    Refresh();
    SMatrix4x4 matWorld;
    GetMatrix(matWorld);
    m_vecPosition = matWorld.TransformPoint(SVector3());
    // Subtracting the position removes the translation, normalising removes the scale: at x = 5
    // with scale 2 and no rotation, (5, 0, -2) less (5, 0, 0) becomes (0, 0, -1).
    m_vecDirection = matWorld.TransformPoint(SVector3(0.0f, 0.0f, -1.0f)) - m_vecPosition;
    m_vecDirection.Normalize();
    m_vecSide = matWorld.TransformPoint(SVector3(-1.0f, 0.0f, 0.0f)) - m_vecPosition;
    m_vecSide.Normalize();
    m_pProfile->EnsureProfileCurve();
    m_pLifetime->EnsureProfileCurve();

    m_apInclude.clear();
    m_apExclude.clear();
    if (m_pHost != nullptr)
    {
        MatchForceContainers(m_pHost->GetForces(), m_pInclude->GetString(), m_apInclude, this);
        MatchForceContainers(m_pHost->GetForces(), m_pExclude->GetString(), m_apExclude, this);
    }

    if (m_nType != knTypeGeometry)
        return false;
    if (m_bScenesStale)
    {
        UpdateMeshMatrices();
        RefreshScenes();
    }
    m_setSources.clear();
    RemoveSourceGeometry();
    RefreshSourceGenerators();
    m_setAdded.clear();
    // Has to follow RefreshScenes, which sets the flag to true. AddSourceGenerator turns it true
    // again once the last source has been added.
    m_bAllSourcesAdded = false;
    CollectMeshSets(m_aBehaviors);
    return m_nSource == knSourceGenerators;
}

void CForceObject::RefreshSourceGenerators()
{
    m_setSources.clear();
    if (m_nType != knTypeGeometry || m_nSource != knSourceGenerators)
        return;
    if (m_pHost != nullptr)
    {
        for (auto it = m_setSourceGuids.begin(); it != m_setSourceGuids.end();)
        {
            CGenerator* pGenerator = m_pHost->FindGenerator(*it);
            if (pGenerator == nullptr)
            {
                // A guid whose generator is gone leaves the lasting choice too, which keeps the
                // count in the label right.
                it = m_setSourceGuids.erase(it);
                continue;
            }
            m_setSources.insert(pGenerator);
            ++it;
        }
    }
    const QString strLabel = QStringLiteral("Geometry:Select generators (%1)").arg(m_setSourceGuids.size());
    // Acting only on a changed label spares the property bar a refresh at each preparation.
    if (m_pSelectGenerators->GetEditorName() != strLabel)
    {
        m_pSelectGenerators->SetEditorName(strLabel);
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->RequestPropertyBarRefresh(false, false);
    }
}

void CForceObject::GetSourceGenerators(std::vector<CGenerator*>& apGenerators) const
{
    apGenerators.insert(apGenerators.end(), m_setSources.begin(), m_setSources.end());
}

bool CForceObject::IsSourceGenerator(const CGenerator* pGenerator) const
{
    return m_setSources.count(const_cast<CGenerator*>(pGenerator)) != 0;
}

// A generator may use the shape only if all sources are added and come from earlier passes than
// its own. With sources in passes 0 and 1, a generator of pass 2 can go ahead, while another one
// of pass 1 is held back. A source itself is not held back, as it would be waiting for its own
// geometry.
bool CForceObject::IsGeometryNotReady(const CGenerator* pGenerator) const
{
    if (m_nType != knTypeGeometry || m_nSource != knSourceGenerators || m_setSources.empty())
        return false;
    if (m_bAllSourcesAdded && m_pHost != nullptr)
    {
        const std::int32_t nPass = m_pHost->GetGeneratorPass(pGenerator);
        if (std::all_of(m_setSources.begin(), m_setSources.end(),
                        [this, nPass](const CGenerator* pSource) { return m_pHost->GetGeneratorPass(pSource) < nPass; }))
            return false;
    }
    return !IsSourceGenerator(pGenerator);
}

void CForceObject::AddGenerators(const std::vector<CGenerator*>& apGenerators)
{
    if (m_pHost == nullptr)
        return;
    for (CGenerator* pGenerator : apGenerators)
    {
        if (pGenerator != nullptr)
            m_setSourceGuids.insert(m_pHost->GetGeneratorGuid(pGenerator));
    }
    m_pHost->RequestFullRecompute();
}

void CForceObject::RemoveGenerators(const std::vector<CGenerator*>& apGenerators)
{
    if (m_pHost == nullptr)
        return;
    for (CGenerator* pGenerator : apGenerators)
    {
        if (pGenerator != nullptr)
            m_setSourceGuids.erase(m_pHost->GetGeneratorGuid(pGenerator));
    }
    m_pHost->RequestFullRecompute();
}

void CForceObject::SetGenerators(const std::vector<CGenerator*>& apGenerators)
{
    m_setSourceGuids.clear();
    AddGenerators(apGenerators);
}

void CForceObject::SetSourceToGenerators()
{
    // m_nSource follows when Update sees the changed property.
    m_pSource->SetInt(knSourceGenerators);
}

bool CForceObject::ConvertLegacyCollection()
{
    Refresh();
    CAssets* pAssets = m_pHost != nullptr ? m_pHost->GetAssets() : nullptr;
    const std::int32_t nMesh = m_pMeshProperty->GetInt();
    if (m_nType != knTypeGeometry || pAssets == nullptr || nMesh == 0 || !pAssets->IsMeshCollection(nMesh))
        return false;
    std::vector<CGenerator*> apGenerators;
    // pAssets came from the host, so m_pHost cannot be null here. A collection without generators
    // is still converted, and the force then has no sources.
    m_pHost->FindCollectionGenerators(nMesh, apGenerators);
    m_pSource->SetInt(knSourceGenerators);
    m_setSourceGuids.clear();
    AddGenerators(apGenerators);
    Refresh();
    m_pHost->ApplyLegacyCollectionSettings(*this);
    return true;
}
