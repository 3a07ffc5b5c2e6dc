/*
 * Keeps a generator's asset choices in step with the asset library and applies assets that are
 * dropped on it. The change hooks walk the property templates and the record properties by a
 * common index, and the template's flags pick the update method for each property. An update
 * method builds a new choice list, installs it, then resets a stored id that the list no longer
 * holds. The drop methods write ids into the same properties, and most of them end in one shared
 * step that refreshes the generator and invalidates its nodes. Collection switches and mask rows
 * are kept apart from the records, in their own members.
 */
#include "model/generators/CGenerator.h"

#include "assets/CAssets.h"
#include "framework/CUvPatchProperty.h"
#include "framework/SPropertyGroupEntry.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/rules/CRuleScript.h"
#include "nodes/CNode.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Special entries of the choice lists, before the library's assets.
constexpr qint32 knInheritedMesh = -2;
constexpr qint32 knSimpleLeafMesh = -3;
constexpr qint32 knNoMask = -1;
// These values are unique only within one list: -2 is "Inherited" in a mesh list but "Noise" here,
// and -3 is "Simple leaf" there but "Material" here. A stored value means nothing without the
// property it came from.
constexpr qint32 knNoiseDisplacement = -2;
constexpr qint32 knMaterialDisplacement = -3;
// The three row choices of a multi-mesh column are negative, as the other special entries are, so
// that they stay apart from the cutout mesh ids listed after them.
constexpr qint32 knAnyMesh = -10;
constexpr qint32 knPrimaryMesh = -9;
constexpr qint32 knNotPrimaryMesh = -8;

// The Mesh column of a multi-mesh row.
constexpr int knMeshColumn = 1;

const QString& CollectionPrefix()
{
    static const QString s_strPrefix = QStringLiteral("Generation:Collections:");
    return s_strPrefix;
}

// A choice list: the special entries, then the assets in library order.
struct SChoices
{
    // Both lists grow together in Add, so index i of one belongs to index i of the other.
    // Appending to one alone would shift names against values.
    QStringList m_astrNames;
    QList<qint32> m_anValues;

    void Add(const QString& strName, qint32 nValue)
    {
        m_astrNames.append(strName);
        m_anValues.append(nValue);
    }
    bool Lists(qint32 nValue) const { return m_anValues.contains(nValue); }
};

// The cast is unchecked and rests on IsMultiProperty alone. Null and ordinary properties both give
// null, which callers use to tell a single value from a table of rows.
ZelMultiProperty* AsMulti(ZelProperty* pProperty)
{
    return pProperty != nullptr && pProperty->IsMultiProperty() ? static_cast<ZelMultiProperty*>(pProperty) : nullptr;
}

// The stored word, without the read's pull into the current choices: the lists are being replaced.
qint32 StoredInt(const ZelProperty* pProperty)
{
    // A null property reads as 0, the value of the first entry in the material and mesh lists. In
    // the mask and displacement lists 0 counts as an asset id instead.
    return pProperty != nullptr ? pProperty->GetValue().GetInt() : 0;
}

bool IsSerializing()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Without an application object the answer is false, so callers act as they do in normal
    // editing.
    return pApp != nullptr && pApp->IsDocumentSerializing();
}

// With a rule script, material choices name their ids, which scripts set.
bool HasRuleScript(const CTreeModel* pModel)
{
    const CRuleScript* pRules = pModel != nullptr ? pModel->GetRuleScript() : nullptr;
    return pRules != nullptr && !pRules->GetScript().empty();
}

// Builds one flag per column with at most one set. With three columns, a kept column of 1 gives
// false, true, false; -1 or an index past the end gives all false.
std::vector<bool> KeepColumns(const ZelMultiProperty& multi, int nKeptColumn)
{
    std::vector<bool> abKeep(size_t(multi.GetColumnCount()), false);
    if (nKeptColumn >= 0 && nKeptColumn < multi.GetColumnCount())
        abKeep[size_t(nKeptColumn)] = true;
    return abKeep;
}

// Records and properties are read side by side by index: a generator without a property per
// record is left alone.
bool HasMatchingRecords(CGenerator& generator)
{
    // Only the counts are compared, which is enough for the hooks to index both lists with the
    // same i. It doesn't prove that a property has the kind its template describes; the update
    // methods check that themselves.
    if (generator.GetRecordProperties().size() == generator.GetPropertyTemplates().size())
        return true;
    ZelSysApp::PrintMessage(ZelSysApp::Get(),
                            "<error>[INTERNAL ERROR - '%s']Property records do not match derived properties, "
                            "computing for this generator disabled.\n",
                            qPrintable(generator.GetName()));
    return false;
}

// The multi-property an asset drop edits; null, with a message for anything but a multi-property,
// outside the records.
ZelMultiProperty* FindEditedMultiProperty(CGenerator& generator, int nPropertyIndex)
{
    const CGenerator::PropertyList& apProperties = generator.GetRecordProperties();
    // The index is checked against both lists because SetMultiPropertyValue goes on to read the
    // template at the same index without a further check.
    if (nPropertyIndex < 0 || nPropertyIndex >= int(apProperties.size()) ||
        nPropertyIndex >= int(generator.GetPropertyTemplates().size()))
        return nullptr;
    ZelMultiProperty* pMulti = AsMulti(apProperties[size_t(nPropertyIndex)]);
    if (pMulti == nullptr)
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<error>[INTERNAL ERROR - '%s'] property index %d should be a multiproperty but "
                                "isn't.\n",
                                qPrintable(generator.GetName()), nPropertyIndex);
    return pMulti;
}

// After an asset drop every node must draw its material again.
void FinishAssetEdit(CGenerator& generator)
{
    // Reached after the new values are stored, so that the refresh and the invalidated nodes work
    // from the edited properties.
    generator.Refresh();
    generator.GetMessageQueue()->Reset();
    generator.SetRenderBuffersDirty();
    for (CNode* pNode : generator.GetNodes())
    {
        if (pNode != nullptr)
            pNode->Invalidate();
    }
}
} // namespace

// ---- Asset hooks ----

void CGenerator::OnMaterialListChanged(const AssetList& aMaterials)
{
    if (!HasMatchingRecords(*this))
        return;
    for (size_t i = 0; i < m_aPropertyTemplates.size(); ++i)
    {
        // Covers single properties and whole tables alike; UpdateMaterialAssetProperty tells them
        // apart. Mesh columns aren't reset here but in OnMaterialAssetsChanged.
        if (m_aPropertyTemplates[i].HasB(SPropertyTemplate::kB0MaterialList))
            UpdateMaterialAssetProperty(m_apRecordProperties[i], m_aPropertyTemplates[i], aMaterials);
    }
}

void CGenerator::OnDisplacementAssetsChanged(const AssetList& aDisplacements)
{
    if (!HasMatchingRecords(*this))
        return;
    for (size_t i = 0; i < m_aPropertyTemplates.size(); ++i)
    {
        if (m_aPropertyTemplates[i].HasB(SPropertyTemplate::kB5DisplacementList))
            UpdateDisplacementAssetProperty(m_apRecordProperties[i], aDisplacements);
    }
}

// Updates what depends on meshes and collections. The material list itself is unused, since
// material choices are replaced in OnMaterialListChanged.
void CGenerator::OnMaterialAssetsChanged(const AssetList& /*aMaterials*/, const AssetList& aMeshes,
                                         const AssetList& aCollections)
{
    if (!HasMatchingRecords(*this))
        return;
    for (size_t i = 0; i < m_aPropertyTemplates.size(); ++i)
    {
        const SPropertyTemplate& record = m_aPropertyTemplates[i];
        if (!record.HasB(SPropertyTemplate::kB0MaterialList))
            continue;
        // The geometry and mesh columns are tested independently, within records that carry the
        // material flag. A record with neither flag is left as it is.
        if (record.HasB(SPropertyTemplate::kB2GeometryColumn))
            UpdateMeshAssetProperty(m_apRecordProperties[i], record, aMeshes);
        // Passing false means that a row whose mesh has vanished loses its material as well.
        if (record.HasE(SPropertyTemplate::kE2MeshColumn))
            UpdateManyMeshAssetProperty(m_apRecordProperties[i], false);
    }

    // A collection that stays in the library keeps its switch.
    std::vector<SPropertyGroupEntry> aGroup;
    // The entries are copied into the generic group form, rebuilt there against the new library
    // list, and copied back. The member list must be replaced afterwards, as it would otherwise
    // still describe the group before the rebuild.
    for (const SCollectionEntry& entry : m_aCollections)
        aGroup.push_back({entry.m_nId, entry.m_pProperty, false});
    RebuildPropertyGroup(this, aGroup, CollectionPrefix(), aCollections);
    m_aCollections.clear();
    for (const SPropertyGroupEntry& entry : aGroup)
        m_aCollections.push_back({entry.m_nId, entry.m_pProperty});

    if (IsSerializing())
        Refresh();
}

void CGenerator::OnMaskAssetsChanged(const AssetList& aMasks)
{
    if (!HasMatchingRecords(*this) || m_pMasksProperty == nullptr)
        return;
    // Each row holds its mask id in column 0, so each of those cells gets the full mask list and
    // its own check for a lost id.
    for (int nRow = 0; nRow < m_pMasksProperty->GetRowCount(); ++nRow)
        UpdateMaskAssetProperty(m_pMasksProperty->GetChild(nRow, 0), aMasks);
}

// ---- Choice lists ----

void CGenerator::UpdateMaterialAssetProperty(ZelProperty* pProperty, const SPropertyTemplate& record,
                                             const AssetList& aMaterials)
{
    if (pProperty == nullptr)
        return;
    SChoices choices;
    const bool bInherits = m_pTemplateNode != nullptr && m_pTemplateNode->InheritsMaterial();
    // Value 0 is the same entry under two names: a node type that inherits its material shows
    // "Inherited", any other shows "None". The stored number doesn't change with the name.
    choices.Add(bInherits ? QStringLiteral("Inherited") : QStringLiteral("None"), 0);
    const bool bScripted = HasRuleScript(m_pModel);
    // With a script, a material "Bark" with id 7 is listed as "Bark - index 7"; without one it is
    // just "Bark". The value is 7 in both cases.
    for (const auto& [strName, nId] : aMaterials)
        choices.Add(bScripted ? QStringLiteral("%1 - index %2").arg(strName).arg(nId) : strName, nId);

    ZelMultiProperty* pMulti = AsMulti(pProperty);
    if (pMulti == nullptr)
    {
        pProperty->SetEnumeration(choices.m_astrNames, choices.m_anValues);
        const qint32 nValue = StoredInt(pProperty);
        // An id that left the library falls back to 0. For example, a stored 7 becomes 0 once the
        // new list holds only 0, 3 and 5.
        if (nValue != 0 && !choices.Lists(nValue))
            pProperty->SetInt(0);
        return;
    }

    const bool bGeometry = record.HasB(SPropertyTemplate::kB2GeometryColumn);
    const bool bMesh = record.HasE(SPropertyTemplate::kE2MeshColumn);
    const bool bPatch = record.HasE(SPropertyTemplate::kE4UvPatchColumn);
    // The row width follows from the flags: two cells, three with a geometry or mesh column, and
    // one more with a patch. A geometry record with a patch therefore expects 3 + 1 = 4 cells.
    const int nExpected = (bGeometry || bMesh ? 3 : 2) + (bPatch ? 1 : 0);
    // A geometry column comes first and pushes the material to column 1; otherwise the material is
    // in column 0. SetMultiPropertyValue uses the same rule, so the two must change together.
    const int nMaterialColumn = bGeometry ? 1 : 0;
    // Where there is a mesh column it is flagged as kept, because UpdateManyMeshAssetProperty
    // gives its cells lists that differ from row to row.
    pMulti->SetChildEnumeration(nMaterialColumn, choices.m_astrNames, choices.m_anValues,
                                KeepColumns(*pMulti, bMesh ? knMeshColumn : -1));
    for (int nRow = 0; nRow < pMulti->GetRowCount(); ++nRow)
    {
        const std::vector<ZelProperty*> apRow = pMulti->GetRow(nRow);
        // A row of unexpected width is reported and skipped, since its columns can't be trusted to
        // hold what the flags say. The remaining rows are still updated.
        if (int(apRow.size()) != nExpected)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<error>[INTERNAL ERROR - '%s']Multi-material property group has incorrect "
                                    "property count (%d instead of %d)\n",
                                    qPrintable(GetName()), int(apRow.size()), nExpected);
            continue;
        }
        ZelProperty* pMaterial = apRow[size_t(nMaterialColumn)];
        const qint32 nMaterial = StoredInt(pMaterial);
        if (bPatch)
        {
            // The patch cell is the last one in the row, whichever other columns exist. A cell of
            // another type is passed over.
            if (auto* pPatch = dynamic_cast<CUvPatchProperty*>(apRow.back()))
                pPatch->SetMaterialId(nMaterial);
        }
        if (nMaterial != 0 && !choices.Lists(nMaterial))
            pMaterial->SetInt(0);
    }
}

void CGenerator::UpdateMeshAssetProperty(ZelProperty* pProperty, const SPropertyTemplate& record,
                                         const AssetList& aMeshes)
{
    if (pProperty == nullptr)
        return;
    SChoices choices;
    // The name of entry 0 depends on the record, and the order of the tests matters: with both
    // flags set, "Cards" wins over "Spikes".
    if (record.HasB(SPropertyTemplate::kB3CardsFirst))
        choices.Add(QStringLiteral("Cards"), 0);
    else if (record.HasD(SPropertyTemplate::kD2SpikesFirst))
        choices.Add(QStringLiteral("Spikes"), 0);
    else
        choices.Add(QStringLiteral("None"), 0);
    if (record.HasD(SPropertyTemplate::kD4Inherit))
        choices.Add(QStringLiteral("Inherited"), knInheritedMesh);
    if (record.HasB(SPropertyTemplate::kB4SimpleLeaf))
        choices.Add(QStringLiteral("Simple leaf"), knSimpleLeafMesh);
    for (const auto& [strName, nId] : aMeshes)
        choices.Add(strName, nId);

    // Special entries below 0 stay whatever the library holds.
    auto IsStale = [&choices](qint32 nValue) { return nValue > 0 && !choices.Lists(nValue); };

    ZelMultiProperty* pMulti = AsMulti(pProperty);
    if (pMulti == nullptr)
    {
        pProperty->SetEnumeration(choices.m_astrNames, choices.m_anValues);
        if (IsStale(StoredInt(pProperty)))
            pProperty->SetInt(0);
        return;
    }

    constexpr int knExpected = 3;
    // The geometry is column 0 here, and no column is flagged as kept because all rows share one
    // mesh list.
    pMulti->SetChildEnumeration(0, choices.m_astrNames, choices.m_anValues, KeepColumns(*pMulti, -1));
    for (int nRow = 0; nRow < pMulti->GetRowCount(); ++nRow)
    {
        const std::vector<ZelProperty*> apRow = pMulti->GetRow(nRow);
        if (int(apRow.size()) != knExpected)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<error>[INTERNAL ERROR - '%s']UpdateMeshAssetProperty( ) : Multi-material "
                                    "property group has incorrect property count (%d instead of %d)\n",
                                    qPrintable(GetName()), int(apRow.size()), knExpected);
            continue;
        }
        if (IsStale(StoredInt(apRow[0])))
            apRow[0]->SetInt(0);
    }
}

// Gives the table's mesh column a common list of special entries, then gives each row a list of
// its own, extended by the cutout meshes of the material in that row. The common list must be set
// first, or it would overwrite the rows' own lists.
void CGenerator::UpdateManyMeshAssetProperty(ZelProperty* pProperty, bool bKeepMaterials)
{
    if (pProperty == nullptr)
        return;
    ZelMultiProperty* pMulti = AsMulti(pProperty);
    if (pMulti == nullptr)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<error> INTERNAL ERROR: multi mesh associated with standard property\n");
        return;
    }

    SChoices special;
    special.Add(QStringLiteral("Any"), knAnyMesh);
    special.Add(QStringLiteral("Primary"), knPrimaryMesh);
    special.Add(QStringLiteral("Not the primary"), knNotPrimaryMesh);
    pMulti->SetChildEnumeration(knMeshColumn, special.m_astrNames, special.m_anValues,
                                KeepColumns(*pMulti, knMeshColumn));

    const CAssets* pAssets = m_pModel != nullptr ? m_pModel->GetAssets() : nullptr;
    const bool bSerializing = IsSerializing();
    for (int nRow = 0; nRow < pMulti->GetRowCount(); ++nRow)
    {
        const std::vector<ZelProperty*> apRow = pMulti->GetRow(nRow);
        if (apRow.size() < 3)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<error>[INTERNAL ERROR - '%s']UpdateManyMeshAssetProperty( ) : Multi-material "
                                    "property group has incorrect property count (%d)\n",
                                    qPrintable(GetName()), int(apRow.size()));
            continue;
        }
        // Each row offers the cutout meshes of its own material.
        SChoices choices = special;
        // Without a model or its assets, a row offers just the three special entries, and a stored
        // cutout mesh id then counts as lost.
        if (pAssets != nullptr)
        {
            std::vector<std::string> astrNames;
            std::vector<int> anIds;
            pAssets->GetCutoutMeshNames(StoredInt(apRow[0]), astrNames, anIds);
            // The loop stops at the shorter of the two results, so a name is never paired with an
            // id that isn't there.
            for (size_t i = 0; i < astrNames.size() && i < anIds.size(); ++i)
                choices.Add(QString::fromStdString(astrNames[i]), anIds[i]);
        }
        ZelProperty* pMesh = apRow[size_t(knMeshColumn)];
        pMesh->SetEnumeration(choices.m_astrNames, choices.m_anValues);
        // The choices are replaced in any case, but stored values are left alone while a document
        // is serializing. Rows wider than three cells also get their list without ever being
        // reset.
        if (bSerializing || apRow.size() != 3 || choices.Lists(StoredInt(pMesh)))
            continue;
        // A lost mesh turns into "Any". Unless the caller keeps materials, the row's material is
        // cleared too, so a row with material 4 and a missing mesh 9 ends as 0 and "Any".
        pMesh->SetInt(knAnyMesh);
        if (!bKeepMaterials)
            apRow[0]->SetInt(0);
    }
}

void CGenerator::UpdateMaskAssetProperty(ZelProperty* pProperty, const AssetList& aMasks)
{
    if (pProperty == nullptr)
        return;
    SChoices choices;
    choices.Add(QStringLiteral("None"), knNoMask);
    for (const auto& [strName, nId] : aMasks)
        choices.Add(strName, nId);
    pProperty->SetEnumeration(choices.m_astrNames, choices.m_anValues);
    const qint32 nValue = StoredInt(pProperty);
    // Mask ids start at 0, as "None" is -1, so the test is for 0 and above rather than for
    // anything but 0 as with materials. A stored 0 that isn't listed becomes -1.
    if (nValue >= 0 && !choices.Lists(nValue))
        pProperty->SetInt(knNoMask);
}

void CGenerator::UpdateDisplacementAssetProperty(ZelProperty* pProperty, const AssetList& aDisplacements)
{
    if (pProperty == nullptr)
        return;
    SChoices choices;
    choices.Add(QStringLiteral("Noise"), knNoiseDisplacement);
    choices.Add(QStringLiteral("Material"), knMaterialDisplacement);
    for (const auto& [strName, nId] : aDisplacements)
        choices.Add(strName, nId);
    pProperty->SetEnumeration(choices.m_astrNames, choices.m_anValues);
    const qint32 nValue = StoredInt(pProperty);
    // A lost displacement falls back to "Noise". Negative values pass the test above untouched, so
    // a choice of "Material" survives any change of the library.
    if (nValue >= 0 && !choices.Lists(nValue))
        pProperty->SetInt(knNoiseDisplacement);
}

// ---- Editing ----

void CGenerator::SetMultiPropertyValue(std::int32_t nOldValue, std::int32_t nNewValue, int nPropertyIndex,
                                       bool bReplaceAll, bool bAppend)
{
    ZelMultiProperty* pMulti = FindEditedMultiProperty(*this, nPropertyIndex);
    if (pMulti == nullptr)
        return;
    const int nMaterialColumn =
        m_aPropertyTemplates[size_t(nPropertyIndex)].HasB(SPropertyTemplate::kB2GeometryColumn) ? 1 : 0;
    ZelSysApp* pApp = ZelSysApp::Get();
    // Holding Alt during the drop has the same effect as the caller's append flag: existing rows
    // stay as they are and a new one takes the material.
    const bool bAppendRow = bAppend || (pApp != nullptr && pApp->IsAltDown());

    bool bChanged = false;
    if (!bAppendRow)
    {
        for (int nRow = 0; nRow < pMulti->GetRowCount(); ++nRow)
        {
            ZelProperty* pMaterial = pMulti->GetChild(nRow, nMaterialColumn);
            if (pMaterial != nullptr && (bReplaceAll || StoredInt(pMaterial) == nOldValue))
            {
                pMaterial->SetInt(nNewValue);
                bChanged = true;
            }
        }
        if (!bChanged)
        {
            // A selected generator takes the material everywhere; another only where none is set.
            const bool bSelected = IsSelected();
            for (int nRow = 0; nRow < pMulti->GetRowCount(); ++nRow)
            {
                ZelProperty* pMaterial = pMulti->GetChild(nRow, nMaterialColumn);
                if (pMaterial != nullptr && (bSelected || StoredInt(pMaterial) == 0))
                {
                    pMaterial->SetInt(nNewValue);
                    bChanged = true;
                }
            }
        }
    }
    // Reached when appending was asked for, when the table is empty, or when neither pass found a
    // row to change. The drop therefore still lands in a new row.
    if (!bChanged)
    {
        pMulti->AddRow();
        // The new row is taken to be the last, so the count is read again after AddRow.
        if (ZelProperty* pMaterial = pMulti->GetChild(pMulti->GetRowCount() - 1, nMaterialColumn))
            pMaterial->SetInt(nNewValue);
    }

    // The node type hears of the drop once the values are in place and before the nodes are
    // invalidated.
    if (m_pTemplateNode != nullptr)
        m_pTemplateNode->OnMaterialDropped(this, nPropertyIndex);
    FinishAssetEdit(*this);
}

void CGenerator::SetMultiPropertyValues(std::int32_t nMaterial, std::int32_t nOldMesh, std::int32_t nNewMesh,
                                        int nPropertyIndex, bool bReplaceAll, bool bAppend)
{
    ZelMultiProperty* pMulti = FindEditedMultiProperty(*this, nPropertyIndex);
    if (pMulti == nullptr)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    // An empty table has no row to match, so it appends as well. The new row receives the mesh
    // only; its material cell isn't written here.
    const bool bAppendRow = bAppend || (pApp != nullptr && pApp->IsAltDown()) || pMulti->GetRowCount() == 0;
    if (bAppendRow)
    {
        pMulti->AddRow();
        if (ZelProperty* pGeometry = pMulti->GetChild(pMulti->GetRowCount() - 1, 0))
            pGeometry->SetInt(nNewMesh);
    }
    else
    {
        // An old mesh of -1 stands for every row, just as the replace-all flag does.
        const bool bEveryRow = bReplaceAll || nOldMesh == -1;
        for (int nRow = 0; nRow < pMulti->GetRowCount(); ++nRow)
        {
            ZelProperty* pGeometry = pMulti->GetChild(nRow, 0);
            if (pGeometry == nullptr)
                continue;
            // Mesh and material must both match. With old mesh 6 and material 2, a row of 6 and 3
            // keeps its mesh. Unlike the material drop, a drop without a match changes no row and
            // adds none.
            if (bEveryRow ||
                (StoredInt(pGeometry) == nOldMesh && StoredInt(pMulti->GetChild(nRow, 1)) == nMaterial))
                pGeometry->SetInt(nNewMesh);
        }
    }

    if (m_pTemplateNode != nullptr)
        m_pTemplateNode->OnMeshDropped(this, nPropertyIndex);
    FinishAssetEdit(*this);
}

// Writes one value straight into a record property, without looking at its template or at whether
// the value is listed. An index out of range or a null property ends the call before anything is
// refreshed.
void CGenerator::SetPropertyValue(std::int32_t nValue, int nPropertyIndex)
{
    if (nPropertyIndex < 0 || nPropertyIndex >= int(m_apRecordProperties.size()))
        return;
    ZelProperty* pProperty = m_apRecordProperties[size_t(nPropertyIndex)];
    if (pProperty == nullptr)
        return;
    pProperty->SetInt(nValue);
    FinishAssetEdit(*this);
}

void CGenerator::DropMask(std::int32_t nMaskId)
{
    if (m_pMasksProperty == nullptr)
        return;
    m_pMasksProperty->AddRow();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(this, QStringLiteral("dropped mask"), false);
    if (ZelProperty* pMask = m_pMasksProperty->GetChild(m_pMasksProperty->GetRowCount() - 1, 0))
        pMask->SetInt(nMaskId);
}

void CGenerator::DropBatchMesh(std::int32_t nMeshId)
{
    // Applies only to a visible generator with a batched-leaf node type that the model links to.
    // Otherwise the drop is ignored without a message.
    if (m_pTemplateNode == nullptr || !m_pTemplateNode->IsBatchedLeaf() || IsHidden() || m_pModel == nullptr ||
        !m_pModel->HasLinkTo(this))
        return;
    // The mesh list is every record with a Geometry column; its first column holds the mesh.
    bool bChanged = false;
    // Walks the indices both lists have, so a mismatch in size, which the hooks refuse with a
    // message, is tolerated here.
    const int nRecords = int(std::min(m_aPropertyTemplates.size(), m_apRecordProperties.size()));
    for (int i = 0; i < nRecords; ++i)
    {
        if (!m_aPropertyTemplates[size_t(i)].HasB(SPropertyTemplate::kB2GeometryColumn))
            continue;
        ZelMultiProperty* pMulti = AsMulti(m_apRecordProperties[size_t(i)]);
        if (pMulti == nullptr)
            continue;
        for (int nRow = 0; nRow < pMulti->GetRowCount(); ++nRow)
        {
            if (ZelProperty* pGeometry = pMulti->GetChild(nRow, 0))
            {
                // Every row takes the mesh, whatever it held before; there is no old id to match
                // as in SetMultiPropertyValues.
                pGeometry->SetInt(nMeshId);
                bChanged = true;
            }
        }
    }
    // Without a single written cell the nodes keep their state, which spares a needless recompute.
    if (bChanged)
        FinishAssetEdit(*this);
}

// Only switches on: the flags of other collections stay as they are, and an id that isn't in the
// list has no effect.
void CGenerator::SetCollectionFlags(std::int32_t nCollectionId)
{
    for (const SCollectionEntry& entry : m_aCollections)
    {
        if (entry.m_nId == nCollectionId && entry.m_pProperty != nullptr)
            entry.m_pProperty->SetBool(true);
    }
}

void CGenerator::GetCollectionIds(std::vector<std::int32_t>& anIds) const
{
    // Node types ask while they compute: the stored words, without refreshing the generator.
    for (const SCollectionEntry& entry : m_aCollections)
    {
        // Ids are appended in list order and the vector isn't cleared, so a caller can gather from
        // several generators into one vector.
        if (entry.m_pProperty != nullptr && entry.m_pProperty->GetValue().GetBool())
            anIds.push_back(entry.m_nId);
    }
}

void CGenerator::GetMaskIds(std::vector<std::int32_t>& anIds) const
{
    const int nRows = GetMaskRowCount();
    for (int nRow = 0; nRow < nRows; ++nRow)
    {
        std::int32_t nId = 0;
        // A row set to "None" counts as readable and adds -1, so the result can hold -1 and, for
        // repeated masks, duplicates. Only rows without a cell are left out.
        if (GetMaskId(nRow, nId))
            anIds.push_back(nId);
    }
}

int CGenerator::GetMaskRowCount() const
{
    return m_pMasksProperty != nullptr ? m_pMasksProperty->GetRowCount() : 0;
}

bool CGenerator::GetMaskId(int nRow, std::int32_t& nId) const
{
    const ZelProperty* pMask = m_pMasksProperty != nullptr ? m_pMasksProperty->GetChild(nRow, 0) : nullptr;
    // On failure nId keeps the caller's value, so the return value must be checked before it is
    // used.
    if (pMask == nullptr)
        return false;
    nId = pMask->GetValue().GetInt();
    return true;
}
