/*
 * Keeps a force's properties in step with the scene around it: the behavior rows, the material and
 * mesh choice lists, dropped assets and changes of scale or LOD count. A behavior row is read by
 * column: 0 is the id, 1 the name, 2 the force action and 3 the collide action. AssignBehaviorIds
 * numbers new rows, CollectMeshSets copies the rows into plain records, and BehaviorIndexFromId
 * turns an id back into an index into m_aBehaviors. Changes to what is drawn only raise flags
 * here; the rebuilding waits for the next Draw.
 */
#include "scene/forces/CForceObject.h"

#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "scene/forces/IForceHost.h"

#include <QStringList>

#include <algorithm>

namespace
{
// Rebuilds an id choice list: "None" first; a value no longer offered falls back to it.
void RebuildForceIdChoices(ZelProperty* pProperty, const CForceObject::NameList& aEntries)
{
    // The two lists run in parallel, so "None" owns the value 0 and entry i of one belongs to
    // entry i of the other.
    QStringList astrNames = {QStringLiteral("None")};
    QList<qint32> anValues = {0};
    for (const auto& [strName, nId] : aEntries)
    {
        astrNames.append(strName);
        anValues.append(nId);
    }
    // Read before the enumeration is replaced, so the check below sees the old choice. With ids 3
    // and 5 on offer, a current 5 stays and a current 4 becomes 0.
    const qint32 nCurrent = pProperty->GetValue().GetInt();
    pProperty->SetEnumeration(astrNames, anValues);
    if (aEntries.empty() || !anValues.contains(nCurrent))
        pProperty->SetInt(0);
}
} // namespace

// Gives each row whose id is -1 the largest id of the other rows plus one and returns whether a
// row changed. Ids 0, 3, -1 become 0, 3, 4 and the new row is named "Behavior 5". Two new rows
// alone get 0 and 1, because the second already sees the id of the first.
bool CForceObject::AssignBehaviorIds()
{
    if (m_pActions == nullptr)
        return false;
    bool bChanged = false;
    const int nRows = m_pActions->GetRowCount();
    for (int nRow = 0; nRow < nRows; ++nRow)
    {
        ZelProperty* pId = m_pActions->GetChild(nRow, 0);
        if (pId == nullptr || pId->GetValue().GetInt() != -1)
            continue;
        qint32 nLargest = -1;
        for (int nOther = 0; nOther < nRows; ++nOther)
        {
            if (nOther != nRow)
                nLargest = std::max(nLargest, m_pActions->GetChild(nOther, 0)->GetValue().GetInt());
        }
        const qint32 nId = nLargest + 1;
        pId->SetInt(nId);
        m_pActions->GetChild(nRow, 1)->SetString(QStringLiteral("Behavior %1").arg(nId + 1));
        bChanged = true;
    }
    return bChanged;
}

// Changes strName until no row other than nRow carries it. The scan restarts at the first row
// after each change, since the new name may match a row already passed: with "Behavior 1" and
// "Behavior 2" taken, "Behavior 1" ends as "Behavior 3".
QString CForceObject::MakeUniqueBehaviorName(const QString& strName, int nRow) const
{
    if (m_pActions == nullptr)
        return strName;
    QString strResult = strName;
    bool bClash = true;
    while (bClash)
    {
        bClash = false;
        for (int nOther = 0; nOther < m_pActions->GetRowCount(); ++nOther)
        {
            if (nOther == nRow || m_pActions->GetChild(nOther, 1)->GetString() != strResult)
                continue;
            // Bump a trailing number, or append one; empty words are kept.
            QStringList astrWords = strResult.split(QLatin1Char(' '));
            bool bNumber = false;
            // The split keeps at least one word, so last() is valid even for an empty name.
            // Leading zeros are lost: "Gust 01" is followed by "Gust 2".
            const qlonglong nLast = astrWords.last().toLongLong(&bNumber, 10);
            if (bNumber)
                astrWords.last() = QString::number(nLast + 1);
            else
                astrWords.append(QStringLiteral("2"));
            strResult = astrWords.join(QLatin1Char(' '));
            bClash = true;
            break;
        }
    }
    return strResult;
}

// Row i becomes record i. The list is cleared first, so a force that is not of the Geometry type
// hands back an empty one.
void CForceObject::CollectMeshSets(std::vector<SBehaviorAction>& aActions)
{
    aActions.clear();
    if (m_nType != knTypeGeometry || m_pActions == nullptr)
        return;
    for (int nRow = 0; nRow < m_pActions->GetRowCount(); ++nRow)
    {
        SBehaviorAction action;
        action.m_nId = m_pActions->GetChild(nRow, 0)->GetValue().GetInt();
        action.m_strName = m_pActions->GetChild(nRow, 1)->GetString();
        action.m_nForceAction = m_pActions->GetChild(nRow, 2)->GetValue().GetInt();
        action.m_nCollideAction = m_pActions->GetChild(nRow, 3)->GetValue().GetInt();
        aActions.push_back(action);
    }
}

// An id of -1 means the first behavior. An unknown id is reported and also yields 0, even if
// m_aBehaviors is empty, so the result still needs the range check that ComputeForce makes.
int CForceObject::BehaviorIndexFromId(std::int32_t nId) const
{
    if (nId == -1)
        return 0;
    for (size_t i = 0; i < m_aBehaviors.size(); ++i)
    {
        if (m_aBehaviors[i].m_nId == nId)
            return int(i);
    }
    ZelSysApp::PrintMessage(ZelSysApp::Get(),
                            "<error>[INTERNAL] behavior ID not found. Please save your work and exit.\n");
    return 0;
}

void CForceObject::RebuildMaterialChoices(const NameList& aMaterials)
{
    RebuildForceIdChoices(m_pMaterial, aMaterials);
    ReleaseScenes();
}

void CForceObject::RebuildCollectionProperties(const NameList& aMeshes)
{
    RebuildForceIdChoices(m_pMeshProperty, aMeshes);
    ReleaseScenes();
    if (m_nType == knTypeGeometry)
    {
        // Only a Geometry force shows a mesh. The first two flags make the next Draw reload the
        // indicator models and rebuild the mesh LODs.
        m_bReloadIndicatorModels = m_bRebuildMeshDisplay = m_bMeshStale = true;
        std::copy_n(SMatrix4x4().m_afData, 16, m_afMeshTransform);
    }
    std::vector<std::pair<QString, int>> aEntries(aMeshes.begin(), aMeshes.end());
    RebuildPropertyGroup(this, m_aCollections, QStringLiteral("Mesh:Collections:"), aEntries);
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr && pApp->IsLoading())
        Refresh();
}

void CForceObject::DropMaterial(std::int32_t nMaterialId)
{
    if (GetForceType() != knTypeGeometry)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    // The undo step is taken before the properties change so that it can hold the old values.
    // Without an application object the drop still takes effect.
    if (pApp != nullptr)
        pApp->AddUndo(this, QStringLiteral("dropped material"), false);
    m_pMaterial->SetInt(nMaterialId);
    // A textured mesh is pointless unless the model draws it.
    m_pIncludeInModel->SetBool(true);
    if (pApp != nullptr)
        pApp->RequestPropertyBarRefresh(true, false);
}

void CForceObject::DropMesh(std::int32_t nMeshId)
{
    if (GetForceType() != knTypeGeometry)
        return;
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(this, QStringLiteral("dropped mesh"), false);
    m_pMeshProperty->SetInt(nMeshId);
}

// Switches on the entries with this id and leaves the others as they are; an unknown id does
// nothing.
void CForceObject::EnableCollection(std::int32_t nMeshId)
{
    for (const SPropertyGroupEntry& entry : m_aCollections)
    {
        if (entry.m_nId == nMeshId && entry.m_pProperty != nullptr)
            entry.m_pProperty->SetBool(true);
    }
}

void CForceObject::ResetLightmapScale()
{
    m_pLightmapScale->SetReal(1.0);
}

// Scales lengths and position but not the strength. With a factor of 2, a distance of 10 becomes
// 20 and the position (1, 2, 3) becomes (2, 4, 6). A Geometry force also passes the factor to its
// uniform scale, which its mesh follows.
void CForceObject::Rescale(float fFactor)
{
    for (ZelProperty* pProperty : {m_pAttenuationFalloff, m_pAttenuationDistance, m_pAlignFalloff, m_pAlignDistance})
        pProperty->SetReal(pProperty->GetReal() * double(fFactor));
    SetTranslation(GetTranslation() * fFactor);
    if (m_nType == knTypeGeometry)
    {
        if (ZelProperty* pUniform = FindProperty(u"Transform:Scale:Uniform"))
            pUniform->SetReal(pUniform->GetReal() * double(fFactor));
    }
}

void CForceObject::SetLodCount(std::int32_t nLodCount)
{
    if (nLodCount != m_nLodCount)
    {
        m_nLodCount = nLodCount;
        if (m_nType == knTypeGeometry)
            m_bReloadIndicatorModels = m_bRebuildMeshDisplay = true;
    }
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

// Appends to the caller's list without clearing it and skips guids for which the host finds no
// generator.
void CForceObject::GetGenerators(std::vector<CGenerator*>& apGenerators) const
{
    if (m_pHost == nullptr)
        return;
    for (const SGUID& guid : m_setSourceGuids)
    {
        if (CGenerator* pGenerator = m_pHost->FindGenerator(guid))
            apGenerators.push_back(pGenerator);
    }
}

// Returns -1 for other force types, while 0 means a Geometry force whose mesh choice is "None".
std::int32_t CForceObject::GetMeshIndex() const
{
    return m_nType == knTypeGeometry ? m_pMeshProperty->GetValue().GetInt() : -1;
}
