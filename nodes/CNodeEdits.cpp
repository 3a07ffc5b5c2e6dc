/*
 * Builds the property rows through which a node's own edits are shown and changed, and keeps them
 * in step with the edit list. Edits live in m_vecEdits; common slots, template parameters and
 * force entries refer to them by index, with -1 for no edit, so clearing the list has to reset
 * those indices too. Selecting a node creates the rows and then fills them from the edits, while
 * deselecting deletes them. The outside setters write through the same rows, creating them first
 * if needed, then invalidate and refresh the node.
 */
#include "nodes/CNode.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/ForceEvaluation.h"
#include "nodes/SNodeParameter.h"
#include "nodes/SPropertyTemplate.h"
#include "scene/forces/CForceObject.h"

#include <QString>

#include <array>
#include <unordered_map>

namespace
{
// One row of the common edit block. The row's place in the table is also its place in
// m_apCommonEditProperties, while m_nSlot says which entry of m_anCommonEditIndex leads to the
// value it shows.
struct SCommonEditProperty
{
    const char* m_pKey;
    int m_nType;
    int m_nSlot; // -1: not a common edit slot
};

// Kept by position: the node's update step and the setters find the properties through it.
constexpr std::array<SCommonEditProperty, CNode::knCommonEditPropertyCount> kaCommonEditProperties = {{
    {"Common:Position", PT_REAL, CNode::CE_POSITION},
    {"Common:Rotation", PT_REAL, CNode::CE_ROTATION},
    {"Common:Size scalar", PT_REAL, CNode::CE_SIZE_SCALAR},
    {"Common:Number of children", PT_INTEGER, CNode::CE_NUMBER_OF_CHILDREN},
    {"Common:Clear node edits", PT_BOOLEAN, -1},
    {"Common:X", PT_REAL, CNode::CE_X},
    {"Common:Y", PT_REAL, CNode::CE_Y},
    {"Common:Z", PT_REAL, CNode::CE_Z},
    {"Common:Sink", PT_REAL, CNode::CE_SINK},
    {"Forces:Allow forces", PT_BOOLEAN, -1},
    {"Common:Anchor:X", PT_REAL, CNode::CE_ANCHOR_X},
    {"Common:Anchor:Y", PT_REAL, CNode::CE_ANCHOR_Y},
    {"Common:Anchor:Z", PT_REAL, CNode::CE_ANCHOR_Z},
    {"Common:Anchor:Axis X", PT_REAL, CNode::CE_ANCHOR_AXIS_X},
    {"Common:Anchor:Axis Y", PT_REAL, CNode::CE_ANCHOR_AXIS_Y},
    {"Common:Anchor:Axis Z", PT_REAL, CNode::CE_ANCHOR_AXIS_Z},
    {"Common:Anchor:Angle", PT_REAL, CNode::CE_ANCHOR_ANGLE},
}};

// Both positions count from 0 in kaCommonEditProperties: row 4 is "Common:Clear node edits" and
// row 9 is "Forces:Allow forces". Inserting or moving a table row above them means changing these
// numbers as well.
constexpr int knClearNodeEditsPosition = 4;
constexpr int knEditsAllowForcesPosition = 9;
// Manipulator modes from node editing on (node editing, freehand) let nodes be selected.
constexpr int knNodeEditingMode = 1;

// Records belong to the class and are shared by its nodes; they are built once, so only the
// remembered position changes, and only when it differs.
void RememberPropertyPosition(const SPropertyTemplate& record, int nPosition)
{
    // The cast is valid only while the record objects themselves are not declared const, since
    // writing to a const object is undefined behaviour.
    if (record.m_nPropertyPosition != nPosition)
        const_cast<SPropertyTemplate&>(record).m_nPropertyPosition = nPosition;
}

CNode::AssetList ToAssetList(const CAssets::SNameList& aNames)
{
    CNode::AssetList aAssets;
    aAssets.reserve(aNames.size());
    for (const auto& name : aNames)
        aAssets.emplace_back(QString::fromStdString(name.first), std::int32_t(name.second));
    return aAssets;
}

// Multiplies one edit in place as a float, so it suits real-valued slots and not the integer child
// count. An index of -1 or past the end is ignored: a value of 1.5 with factor 2 becomes 3.0, and
// an unedited slot stays unedited.
void ScaleEdit(std::vector<SNodeEdit>& aEdits, std::int16_t nIndex, float fFactor)
{
    if (nIndex >= 0 && nIndex < int(aEdits.size()))
        aEdits[size_t(nIndex)].m_value.SetFloat(aEdits[size_t(nIndex)].m_value.GetFloat() * fFactor);
}

// Tells whether a slot index leads to an entry of the list. With three edits, index 2 passes,
// while 3 and the unedited mark -1 do not.
bool HasValidEdit(const std::vector<SNodeEdit>& aEdits, std::int16_t nIndex)
{
    return nIndex >= 0 && nIndex < int(aEdits.size());
}
} // namespace

// ---- Edit properties ----

void CNode::CreateCommonEditProperties(const std::vector<SPropertyTemplate>& aTemplates)
{
    // An existing array means the rows are already there, so repeated calls add no duplicates.
    // DeleteCommonEditProperties has to reset the array before the rows can be built again.
    if (m_apCommonEditProperties)
        return;
    m_apCommonEditProperties = std::make_unique<std::array<ZelProperty*, knCommonEditPropertyCount>>();
    for (int i = 0; i < knCommonEditPropertyCount; ++i)
    {
        const SCommonEditProperty& entry = kaCommonEditProperties[size_t(i)];
        // The pointer is stored even when it is null, to keep later rows at their fixed positions.
        // SyncCommonEditProperties skips such entries.
        ZelProperty* pProperty = CreateProperty(QString::fromLatin1(entry.m_pKey), entry.m_nType, 0);
        (*m_apCommonEditProperties)[size_t(i)] = pProperty;
        if (pProperty != nullptr && i == knEditsAllowForcesPosition)
            pProperty->SetEditorName(QStringLiteral("Forces:Forces:Allow"));
    }

    // Force rows go in before the template rows. Template positions are taken from the running
    // property count, so they already allow for them.
    for (SCurveParameter& parameter : m_vecForceParameters)
        CreateForceParameterProperty(parameter);

    // The order vector lists record indices in display order. On a size mismatch the common and
    // force rows remain but NS_OWN_PROPERTIES stays unset, so GetOwnEditProperty and FillOwnRows
    // treat the node as having no template rows.
    const std::vector<int>& anOrder = GetPropertyOrder();
    if (anOrder.size() != aTemplates.size())
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<error>[INTERNAL ERROR - %s]Property order vector does not match property record "
                                "vector - no properties added.\n",
                                qPrintable(GetName()));
        return;
    }
    // The parameter array belongs to the node type; a node without one has no template properties.
    if (m_pParameters == nullptr)
        return;

    for (int nRecord : anOrder)
    {
        if (nRecord < 0 || nRecord >= int(aTemplates.size()))
            continue;
        const SPropertyTemplate& record = aTemplates[size_t(nRecord)];
        // The property count before creation is the index the new property will take, so it has to
        // be read before CreateNodeProperty runs. With an order of {2, 0, 1}, record 2 gets the
        // first position yet still belongs to m_pParameters[2].
        RememberPropertyPosition(record, GetPropertyCount());
        m_pParameters[nRecord].CreateNodeProperty(record, this);
    }
    // Set last, because it tells the other methods that the template rows exist and that their
    // remembered positions may be used.
    SetState(NS_OWN_PROPERTIES, true);
}

// Removes the properties that GetProperties returns, not just the common block. The list is a
// separate vector, so deleting a property does not disturb the loop.
void CNode::DeleteCommonEditProperties()
{
    std::vector<ZelProperty*> apProperties;
    GetProperties(apProperties, false);
    for (ZelProperty* pProperty : apProperties)
    {
        pProperty->Disconnect();
        DeleteProperty(pProperty);
    }
    // The force entries outlive their properties. Without this reset, SetCurveParameter and
    // RebindCurveParameters would follow pointers to deleted objects.
    for (SCurveParameter& parameter : m_vecForceParameters)
        parameter.m_pNodeProperty = nullptr;
    m_apCommonEditProperties.reset();
    SetState(NS_OWN_PROPERTIES, false);
}

// Copies values from the edits to the rows, never the other way round. Rows that have not been
// created are left out, so a call on an unselected node without rows does nothing.
void CNode::SyncCommonEditProperties(const std::vector<SPropertyTemplate>& aTemplates)
{
    if (!m_apCommonEditProperties)
        return;
    for (int i = 0; i < knCommonEditPropertyCount; ++i)
    {
        ZelProperty* pProperty = (*m_apCommonEditProperties)[size_t(i)];
        if (pProperty == nullptr)
            continue;
        const SCommonEditProperty& entry = kaCommonEditProperties[size_t(i)];
        if (i == knEditsAllowForcesPosition)
        {
            // This row shows a state bit of the node and has no entry in the edit list.
            pProperty->SetBool(TestState(NS_ALLOW_FORCES));
            continue;
        }
        if (entry.m_nSlot < 0)
            continue;
        const std::int16_t nIndex = m_anCommonEditIndex[size_t(entry.m_nSlot)];
        // A slot without a valid edit is shown as 0, and no edit is created for it.
        const bool bEdited = HasValidEdit(m_vecEdits, nIndex);
        // The number of children is the one slot whose row is PT_INTEGER. The other slots are
        // PT_REAL and are read as floats.
        if (entry.m_nSlot == CE_NUMBER_OF_CHILDREN)
            pProperty->SetInt(bEdited ? m_vecEdits[size_t(nIndex)].m_value.GetInt() : 0);
        else
            pProperty->SetReal(bEdited ? m_vecEdits[size_t(nIndex)].m_value.GetFloat() : 0.0f);
        // A fill is not a user change: the node must not recompute for it.
        pProperty->SetChanged(false);
    }

    if (m_pParameters == nullptr || !TestState(NS_OWN_PROPERTIES))
        return;
    for (size_t i = 0; i < aTemplates.size(); ++i)
    {
        // The position sits in a record shared by nodes of the type, so it is checked against this
        // node's own property count before use.
        const int nPosition = aTemplates[i].m_nPropertyPosition;
        if (nPosition < 0 || nPosition >= GetPropertyCount())
            continue;
        ZelProperty* pProperty = GetProperty(nPosition);
        m_pParameters[i].LoadNodeProperty(aTemplates[i], pProperty, m_vecEdits, false, 0);
        pProperty->SetChanged(false);
    }
}

void CNode::ClearEdits()
{
    PrepareForEditing(-1);
}

// ---- Selection ----

void CNode::SetSelected(bool bSelected)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (bSelected && (pApp == nullptr || pApp->GetManipulatorMode() < knNodeEditingMode))
    {
        // Outside node editing a click on a node means its generator.
        if (m_pGenerator != nullptr)
            m_pGenerator->SetSelected(true);
        // The request now continues as a deselection of this node: its rows are deleted below and
        // the base class is told false.
        bSelected = false;
    }

    // Taken before the base class call at the end changes the selection. It decides whether the
    // edits are compacted.
    const bool bWasSelected = IsSelected();
    if (bSelected)
    {
        SetState(NS_SUSPEND_UPDATE, true);
        // A node that already has its rows keeps them. A node without a parameter array gets none
        // here.
        if (m_pParameters != nullptr && !m_apCommonEditProperties)
        {
            CreateCommonEditProperties(GetPropertyTemplates());
            SyncCommonEditProperties(GetPropertyTemplates());
        }
        RefreshAssetChoices(false);
        if (m_pHandDrawn)
            CreateControlPoints();
        Refresh();
        SetState(NS_SUSPEND_UPDATE, false);
    }
    else
    {
        // The model rebuilds a hand-drawn node's spine from its record after deselection.
        CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
        if (m_pHandDrawn && pModel != nullptr)
            pModel->AddDeselectedNode(this);
        // Runs for an unselected node too, because the outside setters and ReadExtraXml can create
        // rows without a selection.
        DeleteCommonEditProperties();
        if (bWasSelected)
            CompactEdits();
    }

    // The base class is told last, so IsSelected() gives the previous state throughout the
    // branches above.
    ZelDisplayObject::SetSelected(bSelected);
}

// ---- Clearing and scaling ----

void CNode::ClearNodeEdits()
{
    // An unselected node loses its rows, so the parameters below are reloaded with a null
    // property. A selected node keeps its rows and has them filled again further down.
    if (!IsSelected())
        DeleteCommonEditProperties();

    m_vecEdits.clear();
    // The indices must be reset together with the list. One left behind would pick up whatever
    // edit is later stored at that position.
    m_anCommonEditIndex.fill(-1);
    ClearClassEdits();
    for (SCurveParameter& parameter : m_vecForceParameters)
        parameter.m_nEditIndex = -1;

    if (m_pParameters != nullptr)
    {
        const std::vector<SPropertyTemplate>& aTemplates = GetPropertyTemplates();
        for (size_t i = 0; i < aTemplates.size(); ++i)
        {
            const int nPosition = aTemplates[i].m_nPropertyPosition;
            ZelProperty* pProperty = TestState(NS_OWN_PROPERTIES) && nPosition >= 0 && nPosition < GetPropertyCount()
                                         ? GetProperty(nPosition)
                                         : nullptr;
            m_pParameters[i].LoadFromProperty(aTemplates[i], pProperty);
        }
    }

    if (IsSelected())
    {
        // Creation returns at once if the rows still exist; the sync then sets them to show the
        // emptied edit list.
        CreateCommonEditProperties(GetPropertyTemplates());
        SyncCommonEditProperties(GetPropertyTemplates());
    }

    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr)
        pApp->RequestPropertyBarRefresh(false, false);
    Invalidate();
    // ReadExtraXml calls this method while an undo step is being applied, before the restored
    // edits have been read, so a refresh here would work on a half-restored node.
    if (pApp == nullptr || !pApp->IsApplyingUndo())
        Refresh();
    // Clearing the edits also brings a deleted node back. ReadExtraXml therefore reads the stored
    // deleted flag after this call.
    SetState(NS_DELETED, false);
}

// Nothing to clear at this level. ClearNodeEdits calls it after emptying the list and before
// reloading the parameters.
void CNode::ClearClassEdits() {}

void CNode::OnPropertyAction(ZelProperty* pProperty)
{
    // The null test matters: a row whose creation failed is stored as null and would otherwise
    // match a null pProperty.
    if (m_apCommonEditProperties && pProperty != nullptr &&
        pProperty == (*m_apCommonEditProperties)[knClearNodeEditsPosition])
    {
        // The undo entry has to be added before the edits are cleared, while they are still there
        // to be recorded.
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->AddUndo(this, QStringLiteral("node reset"), false);
        ClearNodeEdits();
        return;
    }
    ZelDisplayObject::OnPropertyAction(pProperty);
}

// Scales existing edits by fFactor and sets no new ones. The position and anchor triples are
// treated apart, so a node with edits in both adds two undo entries. With factor 2, an X edit of
// 1.5 and no Y or Z, X becomes 3.0 and the other two stay unedited.
void CNode::SetCommonEdits(float fFactor, const QString& strUndoLabel)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    for (const std::array<ECommonEdit, 3>& aGroup :
         {std::array<ECommonEdit, 3>{CE_X, CE_Y, CE_Z},
          std::array<ECommonEdit, 3>{CE_ANCHOR_X, CE_ANCHOR_Y, CE_ANCHOR_Z}})
    {
        bool bAny = false;
        for (ECommonEdit eSlot : aGroup)
            bAny = bAny || HasValidEdit(m_vecEdits, m_anCommonEditIndex[eSlot]);
        if (!bAny)
            continue;
        if (pApp != nullptr)
            pApp->AddUndo(this, strUndoLabel, false);
        for (ECommonEdit eSlot : aGroup)
            ScaleEdit(m_vecEdits, m_anCommonEditIndex[eSlot], fFactor);
    }

    // The children are visited even when this node had nothing to scale, so edits deeper in the
    // tree are reached.
    for (ZelDisplayObject* pChild : GetChildList())
    {
        if (pChild != nullptr && pChild->IsNode())
            static_cast<CNode*>(pChild)->SetCommonEdits(fFactor, strUndoLabel);
    }
}

// ---- Setting edits from outside ----

ZelProperty* CNode::GetOwnEditProperty(int nRecord)
{
    // Goes from record index to remembered position to property. Null covers an index out of
    // range, a node without its own template rows, and a position outside this node's properties,
    // so callers have to test the result.
    const std::vector<SPropertyTemplate>& aTemplates = GetPropertyTemplates();
    if (nRecord < 0 || nRecord >= int(aTemplates.size()) || !TestState(NS_OWN_PROPERTIES))
        return nullptr;
    const int nPosition = aTemplates[size_t(nRecord)].m_nPropertyPosition;
    if (nPosition < 0 || nPosition >= GetPropertyCount())
        return nullptr;
    return GetProperty(nPosition);
}

namespace
{
// Gives the cell in row 0 of the wanted column, or null if the property is missing or is not a
// multi property. The test has to come before the cast.
ZelProperty* FirstRowChild(ZelProperty* pProperty, int nColumn)
{
    if (pProperty == nullptr || !pProperty->IsMultiProperty())
        return nullptr;
    return static_cast<ZelMultiProperty*>(pProperty)->GetChild(0, nColumn);
}
} // namespace

void CNode::SetEditValue(std::int32_t nValue, int nRecord)
{
    // The value is entered through a row, so the rows must exist. They are filled from the current
    // edits first; a sync after SetInt would put the stored value back over the new one.
    if (m_pParameters != nullptr && !m_apCommonEditProperties)
    {
        CreateCommonEditProperties(GetPropertyTemplates());
        SyncCommonEditProperties(GetPropertyTemplates());
    }
    ZelProperty* pProperty = GetOwnEditProperty(nRecord);
    if (pProperty == nullptr)
        return;
    // The changed mark is not cleared here, unlike in SyncCommonEditProperties, because this is a
    // real edit that the refresh has to take up.
    pProperty->SetInt(nValue);
    Invalidate();
    Refresh();
}

// Works like SetEditValue but writes into a cell of the first row: column 1 if the record has a
// geometry column, otherwise column 0.
void CNode::SetEditValue3(std::int32_t nValue, int nRecord)
{
    if (m_pParameters != nullptr && !m_apCommonEditProperties)
    {
        CreateCommonEditProperties(GetPropertyTemplates());
        SyncCommonEditProperties(GetPropertyTemplates());
    }
    ZelProperty* pProperty = GetOwnEditProperty(nRecord);
    if (pProperty == nullptr)
        return;
    const SPropertyTemplate& record = GetPropertyTemplates()[size_t(nRecord)];
    ZelProperty* pCell = FirstRowChild(pProperty, record.HasB(SPropertyTemplate::kB2GeometryColumn) ? 1 : 0);
    if (pCell == nullptr)
        return;
    pCell->SetInt(nValue);
    Invalidate();
    Refresh();
}

void CNode::SetEditCurve(std::int32_t nValue, int nRecord)
{
    // Tested before the rows are created, so a negative record leaves the node untouched.
    if (nRecord < 0)
        return;
    if (m_pParameters != nullptr && !m_apCommonEditProperties)
    {
        CreateCommonEditProperties(GetPropertyTemplates());
        SyncCommonEditProperties(GetPropertyTemplates());
    }
    ZelProperty* pCell = FirstRowChild(GetOwnEditProperty(nRecord), 0);
    if (pCell == nullptr)
        return;
    pCell->SetInt(nValue);
    Invalidate();
    Refresh();
}

void CNode::ReloadParameter(int nRecord)
{
    const std::vector<SPropertyTemplate>& aTemplates = GetPropertyTemplates();
    if (m_pParameters == nullptr || nRecord < 0 || nRecord >= int(aTemplates.size()))
        return;
    // The property argument may be null, as in ClearNodeEdits, when the node has no row for this
    // record.
    m_pParameters[nRecord].LoadFromProperty(aTemplates[size_t(nRecord)], GetOwnEditProperty(nRecord));
}

// ---- Force entries ----

void CNode::SetCurveParameter(int nEntry, bool bEnabled, float fBase, ZelBezierSpline* pCurve)
{
    if (nEntry < 0 || nEntry >= int(m_vecForceParameters.size()))
        return;
    SCurveParameter& parameter = m_vecForceParameters[size_t(nEntry)];
    // The entry takes the new values even if no property exists. The curve pointer is stored as
    // given; no copy of the curve is made here.
    parameter.m_fBase = fBase;
    parameter.m_pCurve = pCurve;
    parameter.m_uSwitch = bEnabled ? 1 : 0;
    CSplineProperty* pProperty = parameter.m_pNodeProperty;
    // A combo value other than -1 is left alone, so the lines below run just for a property that
    // still has -1.
    if (pProperty == nullptr || pProperty->GetEnabledCombo() != -1)
        return;
    // The combo records how the wanted switch differs from the property's own state: 2 for wanted
    // on but property off, 1 for wanted off but property on, and 0 when both agree.
    const bool bPropertyEnabled = pProperty->IsEnabled();
    if (bEnabled && !bPropertyEnabled)
        pProperty->SetEnabledCombo(2);
    else if (!bEnabled && bPropertyEnabled)
        pProperty->SetEnabledCombo(1);
    else
        pProperty->SetEnabledCombo(0);
}

// Sets marks and never clears one, so marks from several nodes add up; a fresh count needs them
// cleared beforehand.
void CNode::MarkUsedCurveProperties()
{
    for (const SCurveParameter& parameter : m_vecForceParameters)
    {
        if (parameter.m_pForce == nullptr || parameter.m_pForce->GetForceType() == knForceTypeKnockout)
            continue;
        // The force's state bit is its used mark.
        if (parameter.IsEnabledForNode(*this, false))
            parameter.m_pForce->SetStateBit(true);
    }
}

// Force parameters must stay aligned with the generator's entries by index, or a node would weigh
// one force by another's setting.
void CNode::RebindCurveParameters(const std::vector<CForceObject*>& apForces)
{
    size_t j = 0;
    while (j < m_vecForceParameters.size())
    {
        CForceObject* pOwn = m_vecForceParameters[j].m_pForce;
        // Entries past the end of the list compare against null and are removed. With own forces
        // A, B, C and a list of A, C, entry 0 matches, B is erased at index 1, and C then slides
        // to index 1 and matches.
        CForceObject* pListed = j < apForces.size() ? apForces[j] : nullptr;
        if (pOwn != nullptr && pListed != nullptr && pOwn->GetGUID() == pListed->GetGUID())
        {
            ++j;
            continue;
        }
        if (CSplineProperty* pProperty = m_vecForceParameters[j].m_pNodeProperty)
            DeleteProperty(pProperty);
        // j stays where it is, because the next entry has moved into this place. The property is
        // deleted first, while the entry still holds the pointer to it.
        m_vecForceParameters.erase(m_vecForceParameters.begin() + std::ptrdiff_t(j));
    }
}

namespace
{
// The rows of a node type's templates that pass a test, found once for each type in a walk over a
// tree: reading every node's templates again cost a large tree more than filling its rows.
template <class FPass>
class CTemplateRows
{
public:
    explicit CTemplateRows(FPass pass) : m_pass(pass) {}

    const std::vector<int>& Of(const std::vector<SPropertyTemplate>& aTemplates)
    {
        // The cache key is the address of the template vector, so nodes of a type must return the
        // same vector object throughout the walk. A reference returned earlier stays valid when
        // more types are added, as unordered_map does not move its elements.
        const auto [it, bNew] = m_mapRows.try_emplace(&aTemplates);
        if (bNew)
            for (int i = 0; i < int(aTemplates.size()); ++i)
                if (m_pass(aTemplates[size_t(i)]))
                    it->second.push_back(i);
        return it->second;
    }

private:
    FPass m_pass;
    std::unordered_map<const std::vector<SPropertyTemplate>*, std::vector<int>> m_mapRows;
};

// The node, then, when bRecurse, each child node's subtree in the children's order.
template <class FVisit>
void VisitNodesInOrder(CNode& node, bool bRecurse, const FVisit& visit)
{
    visit(node);
    if (!bRecurse)
        return;
    for (ZelDisplayObject* pChild : node.GetChildList())
    {
        if (pChild != nullptr && pChild->IsNode())
            VisitNodesInOrder(*static_cast<CNode*>(pChild), bRecurse, visit);
    }
}

// fill(property, record) for every row that passes, of every node in the walk that edits its own
// values (the others have no rows to fill).
template <class FPass, class FFill>
void FillOwnRows(CNode& node, bool bRecurse, FPass pass, const FFill& fill)
{
    // One cache serves the whole walk. Its test must depend on the record alone, since the rows
    // found at the first node of a type are reused for the rest.
    CTemplateRows rows(pass);
    VisitNodesInOrder(node, bRecurse, [&](CNode& visited) {
        if (!visited.TestState(CNode::NS_OWN_PROPERTIES))
            return;
        const std::vector<SPropertyTemplate>& aTemplates = visited.GetPropertyTemplates();
        for (const int i : rows.Of(aTemplates))
            fill(visited.GetOwnEditProperty(i), aTemplates[size_t(i)]);
    });
}
} // namespace

// ---- Choice lists ----

void CNode::RefreshAssetChoices(bool bRecurse)
{
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    // Without assets the choice lists are left as they are and a message is printed.
    if (pAssets == nullptr)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[INTERNAL ERROR - %s]Failed to get assets.\n",
                                qPrintable(GetName()));
        return;
    }
    // One list is reused for the three queries and cleared between them, so names of one kind
    // cannot end up among the next.
    CAssets::SNameList aNames;
    pAssets->GetMaterialNames(aNames);
    FillMaterialChoices(ToAssetList(aNames), bRecurse);
    aNames.clear();
    pAssets->GetRoughnessNames(aNames);
    FillDisplacementChoices(ToAssetList(aNames), bRecurse);
    aNames.clear();
    pAssets->GetMeshNames(aNames);
    FillMeshChoices(ToAssetList(aNames), bRecurse);
}

void CNode::FillMaterialChoices(const AssetList& aAssets, bool bRecurse)
{
    FillOwnRows(
        *this, bRecurse, [](const SPropertyTemplate& record) { return record.HasB(SPropertyTemplate::kB1Multi); },
        [&](ZelProperty* pProperty, const SPropertyTemplate& record) {
            SNodeParameter::FillMaterialChoices(aAssets, pProperty, record);
        });
}

void CNode::FillDisplacementChoices(const AssetList& aAssets, bool bRecurse)
{
    FillOwnRows(
        *this, bRecurse,
        [](const SPropertyTemplate& record) { return record.HasB(SPropertyTemplate::kB5DisplacementList); },
        [&](ZelProperty* pProperty, const SPropertyTemplate& record) {
            SNodeParameter::FillRoughnessChoices(aAssets, pProperty, record);
        });
}

void CNode::FillMeshChoices(const AssetList& aAssets, bool bRecurse)
{
    // Mesh rows carry the mesh in the geometry column; other rows may carry it beside the material.
    FillOwnRows(
        *this, bRecurse,
        [](const SPropertyTemplate& record) {
            // A multi record with neither column is skipped. One with both goes to
            // FillGeometryChoices below, since the geometry test comes first there.
            return record.HasB(SPropertyTemplate::kB1Multi) && (record.HasB(SPropertyTemplate::kB2GeometryColumn) ||
                                                                record.HasE(SPropertyTemplate::kE2MeshColumn));
        },
        [&](ZelProperty* pProperty, const SPropertyTemplate& record) {
            if (record.HasB(SPropertyTemplate::kB2GeometryColumn))
                SNodeParameter::FillGeometryChoices(aAssets, pProperty, record);
            else
                SNodeParameter::FillMeshChoices(aAssets, pProperty, record);
        });
}
