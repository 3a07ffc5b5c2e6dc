/*
 * Implements a generator as a wrapper around a template node: the template answers questions about
 * the type, and its clones become the generator's nodes. CreateNode makes a clone and AddNode
 * enters it in the node lists and gives it a parameter for each force entry, after which the
 * bounds, collection and subdivision queries walk those lists. The force entries also serve lookup
 * by name, selection and the depth count, which recurses through the model's child generators. A
 * generator may lack a template; it then creates no nodes and gives default answers about its
 * type.
 */
#include "model/generators/CGenerator.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/CUvPatchProperty.h"
#include "framework/ZelSysApp.h"
#include "mesh/CTreeBuffer.h"
#include "model/generators/CGenerationAlgorithm.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace
{

// The areas a patch of a generator can name: those of its material, when that is one material.
bool GeneratorUvAreaNames(ZelPropertyContainer* pOwner, int nMaterialId, QStringList& astrNames)
{
    // The callback receives a plain property container, so the cast must be checked; a container
    // that is not a generator ends in false.
    auto* pGenerator = dynamic_cast<CGenerator*>(pOwner);
    CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetModel() : nullptr;
    const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    if (pAssets == nullptr)
        return false;
    std::vector<CAssets::SGroupMemberEntry> aMembers;
    pAssets->GetMaterialGroupMembers(nMaterialId, aMembers);
    // With no material or several, the names stay empty but the answer is still true. False is
    // kept for the case where the assets cannot be reached.
    if (aMembers.size() != 1)
        return true;
    std::vector<CAssets::SUvArea> aAreas;
    pAssets->GetMaterialUvAreas(aMembers.front().ID, aAreas);
    for (const CAssets::SUvArea& area : aAreas)
        astrNames.append(QString::fromStdString(area.Name));
    return true;
}

} // namespace

CGenerator::CGenerator(CTreeModel* pModel, CNode* pTemplateNode)
    : CArborvaneBaseObject(pModel), m_pModel(pModel), m_pTemplateNode(pTemplateNode)
{
    // The root state is read once and kept, so it does not follow a later change in the template.
    m_bIsRoot = pTemplateNode != nullptr && pTemplateNode->IsTreeRoot();
    if (pTemplateNode != nullptr)
        SetName(pTemplateNode->GetDisplayName());
    CreateProperties();
    SetUpSplineProperties();
    SetUpPropertyDefaults();
}

// The generator owns its algorithms. They are deleted in the destructor body, while the
// generator's other members still exist for them to refer to. The template is left alone because
// generators of the same type share it.
CGenerator::~CGenerator()
{
    for (CGenerationAlgorithm*& pAlgorithm : m_apAlgorithms)
    {
        delete pAlgorithm;
        pAlgorithm = nullptr;
    }
    m_pBatchNode.reset();
}

// ---- Identity ----

SGUID CGenerator::GetClassId() const
{
    return m_pTemplateNode != nullptr ? m_pTemplateNode->GetGeneratorClassId() : SGUID();
}

QString CGenerator::GetTypeKey() const
{
    return m_pTemplateNode != nullptr ? m_pTemplateNode->GetTypeKey() : QString();
}

// Asks the base class first, then compares with the generator's own property, and leaves
// properties specific to the node type to the template.
bool CGenerator::IsActionProperty(ZelProperty* pProperty)
{
    if (ZelInput::IsActionProperty(pProperty))
        return true;
    if (pProperty != nullptr && pProperty == m_pRandomizeAllProperty)
        return true;
    return m_pTemplateNode != nullptr && m_pTemplateNode->IsActionProperty(pProperty);
}

bool CGenerator::HasTransform() const
{
    return false;
}

std::int32_t CGenerator::GetLevel() const
{
    return m_nLevel;
}

void CGenerator::SetLevel(std::int32_t nLevel)
{
    m_nLevel = nLevel;
}

bool CGenerator::LoadIcon()
{
    if (m_pTemplateNode == nullptr)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<error>[INTERNAL ERROR - '%s']No template node, computing for this generator disabled.\n",
                                qPrintable(GetName()));
        return false;
    }
    return m_pTemplateNode->LoadNodeIcon(&m_apRecordProperties);
}

void CGenerator::GetReservedValue(std::array<std::uint8_t, 16>& auValue) const
{
    auValue = m_auReservedValue;
}

// ---- Message-reporting base ----

bool CGenerator::IsRandomSeedProperty(ZelProperty* pProperty)
{
    // Without this test a null argument would match a seed member that is itself null.
    if (pProperty == nullptr)
        return false;
    if (pProperty == m_pGenerationSeedProperty || pProperty == m_pForcesSeedProperty)
        return true;
    for (const SSeedRecord& seed : m_aSeedRecords)
    {
        if (seed.m_pProperty == pProperty)
            return true;
    }
    // Record properties and their templates are parallel lists: entry i of one describes entry i
    // of the other. The shorter length bounds the loop in case they differ in size.
    const size_t nRecords = std::min(m_apRecordProperties.size(), m_aPropertyTemplates.size());
    for (size_t i = 0; i < nRecords; ++i)
    {
        if (m_apRecordProperties[i] == pProperty)
            return m_aPropertyTemplates[i].HasE(SPropertyTemplate::kE1Seed);
    }
    return false;
}

void CGenerator::BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups, const PropertyList* /*pGeneratorProperties*/)
{
    if (m_pTemplateNode != nullptr)
        m_pTemplateNode->BuildToolbarGroups(aGroups, &m_apRecordProperties);
}

// The queue is a member, so the pointer is valid only as long as the generator.
SGenerationMessageQueue* CGenerator::GetMessageQueue()
{
    return &m_messageQueue;
}

// ---- Nodes ----

CNode* CGenerator::CreateNode()
{
    if (m_pTemplateNode == nullptr)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Attempting to create nodes from an invalid generator %s\n",
                                qPrintable(GetName()));
        return nullptr;
    }
    // The clone belongs to this generator but is not yet in its lists. Until AddNode is called,
    // node counts, bounds and queries do not see it.
    CNode* pNode = m_pTemplateNode->Clone();
    if (pNode != nullptr)
        pNode->SetGenerator(this);
    return pNode;
}

void CGenerator::AddNode(CNode* pNode)
{
    if (pNode == nullptr)
        return;
    // Read before the node joins the lists: the read may run a pending update, and a changed
    // generation seed there deletes every node the lists hold. Without the property forces are on.
    const bool bAllowForces = (m_pAllowForcesProperty == nullptr || m_pAllowForcesProperty->GetBool()) &&
                              !(m_pTemplateNode != nullptr && m_pTemplateNode->IsTreeRoot());
    m_apNodes.push_back(pNode);
    // The stored counts mirror the list sizes and must be updated with every insertion. A new node
    // also joins the visible list straight away.
    m_nNodeCount = std::int32_t(m_apNodes.size());
    m_apVisibleNodes.push_back(pNode);
    m_nVisibleCount = std::int32_t(m_apVisibleNodes.size());
    // A node gets a parameter for every entry, including those switched off; the flag carries the
    // state. If forces are not allowed, or the template is the tree root, the flag is false for
    // all of them.
    for (const SGeneratorForceEntry& entry : m_aForceEntries)
        pNode->AddForceParameter(entry.m_pForce, entry.IsSwitchedOn() && bAllowForces);
}

// A failed CreateNode needs no test here, since AddNode ignores null and the null is returned to
// the caller.
CNode* CGenerator::CreateChildNode()
{
    CNode* pNode = CreateNode();
    AddNode(pNode);
    return pNode;
}

// Writes from nIndex onwards and advances it, so several generators can fill one array in turn.
// Starting at 3, two nodes go into slots 3 and 4 and leave nIndex at 5. No bound is checked, so
// the caller must provide enough room.
void CGenerator::CollectNodes(int& nIndex, CNode** apNodes) const
{
    for (CNode* pNode : m_apNodes)
    {
        if (pNode != nullptr)
            apNodes[nIndex++] = pNode;
    }
}

// The template decides for the whole type, so a type that takes no collision queries costs no walk
// over its nodes. Results are appended to whatever the caller's list already holds.
void CGenerator::CollectNodesForQuery(std::vector<CNode*>& apNodes) const
{
    if (m_pTemplateNode == nullptr || !m_pTemplateNode->TakesCollisionQueries())
        return;
    for (CNode* pNode : m_apNodes)
    {
        if (pNode != nullptr)
            apNodes.push_back(pNode);
    }
}

// Grows the caller's box without resetting it, which lets bounds be gathered over several
// generators. Nodes without a valid box are skipped so that their corners cannot distort the
// result.
void CGenerator::ExpandBounds(SBox& box) const
{
    for (const CNode* pNode : m_apNodes)
    {
        if (pNode == nullptr)
            continue;
        SBox boxNode;
        pNode->GetBoundingBox(boxNode);
        if (!boxNode.IsValid())
            continue;
        box.AddPoint(boxNode.m_vecMin);
        box.AddPoint(boxNode.m_vecMax);
    }
}

// Only switching on touches the properties. Switching off just clears the flag and does not turn
// forces back on.
void CGenerator::SetHandDrawn(bool bHandDrawn)
{
    m_bHandDrawn = bHandDrawn;
    if (!bHandDrawn)
        return;
    if (m_pAllowForcesProperty != nullptr)
        m_pAllowForcesProperty->SetBool(false);
    if (m_pTemplateNode != nullptr)
        m_pTemplateNode->PrepareHandDrawnProperties(m_apRecordProperties);
}

void CGenerator::SetBatchMode(std::int32_t nMode)
{
    m_nBatchMode = nMode;
}

// ---- Queries ----

bool CGenerator::AffectsSubdivision() const
{
    if (m_pTemplateNode == nullptr)
        return false;
    // A type that owns a cage affects subdivision whatever its nodes say, so this comes before the
    // per-node checks.
    if (m_pTemplateNode->OwnsCage())
        return true;
    // The template is shared by every generator of its type: it answers for the type only.
    if (!m_pTemplateNode->CanJoinSubdivisionCage())
        return false;
    // Tells a generator with no nodes, which answers true, from one whose nodes all decline, which
    // answers false. Null entries do not count as nodes.
    bool bAnyNode = false;
    for (const CNode* pNode : m_apNodes)
    {
        if (pNode == nullptr)
            continue;
        bAnyNode = true;
        if (pNode->IsSubdivisionParticipant())
            return true;
    }
    // A generator of such a type without nodes yet will take part once it has them.
    return !bAnyNode;
}

bool CGenerator::IsInActiveCollection() const
{
    for (const SCollectionEntry& entry : m_aCollections)
    {
        if (entry.m_pProperty != nullptr && entry.m_pProperty->GetBool())
            return true;
    }
    return false;
}

// Counts the generator levels below and including this one along the deepest branch. The starting
// call, with bFirst true, skips its own depth checks and takes the flag for its descendants from
// the template; deeper calls pass on the flag they were given. The recursion ends only where there
// are no more children or a depth flag stops it, so the generator hierarchy must have no cycles.
std::int32_t CGenerator::GetForceDepth(bool bFirst, bool bFlag)
{
    bool bPassedFlag = bFlag;
    if (m_pTemplateNode != nullptr)
    {
        if (bFirst)
        {
            bPassedFlag = m_pTemplateNode->GetForceDepthFlag(&m_apRecordProperties);
        }
        else
        {
            bool bDepthOne = false;
            bool bDepthZero = false;
            bool bThird = false;
            m_pTemplateNode->CheckForceFlagsDefault(&m_apRecordProperties, bDepthOne, bDepthZero, bThird, bFlag);
            // Zero is tested first and wins if both flags are set. It leaves this generator and
            // its branch out of the count, while the other flag counts the generator but not its
            // children.
            if (bDepthZero)
                return 0;
            if (bDepthOne)
                return 1;
        }
    }
    std::vector<CGenerator*> apChildren;
    if (m_pModel != nullptr)
        m_pModel->GetChildGenerators(this, apChildren);
    std::int32_t nDeepest = 0;
    for (CGenerator* pChild : apChildren)
    {
        if (pChild != nullptr)
            nDeepest = std::max(nDeepest, pChild->GetForceDepth(false, bPassedFlag));
    }
    // With one child that returns 0 and another that has a single leaf below it, the child results
    // are 0 and 2, so this returns 3. A generator without children counts as 1.
    return apChildren.empty() ? 1 : 1 + nDeepest;
}

// ---- Forces ----

CForceObject* CGenerator::FindForceByName(const QString& strName) const
{
    // The first entry with the name decides, even if its force pointer is null.
    for (const SGeneratorForceEntry& entry : m_aForceEntries)
    {
        if (entry.m_strName == strName)
            return entry.m_pForce;
    }
    return nullptr;
}

// Returns -1 for an unknown name, a missing force and a missing colour property alike. The first
// entry with the name settles the answer, so later duplicates are not tried.
std::int32_t CGenerator::GetForceColorByName(const QString& strName) const
{
    for (const SGeneratorForceEntry& entry : m_aForceEntries)
    {
        if (entry.m_strName != strName)
            continue;
        ZelProperty* pColor = entry.m_pForce != nullptr ? entry.m_pForce->FindProperty(QStringLiteral("Force:Color"))
                                                        : nullptr;
        return pColor != nullptr ? pColor->GetRawValue() : -1;
    }
    return -1;
}

// Unlike the lookups by name, this passes over an entry without a force and goes on to the next
// match. If nothing matches, the current selection is left as it was.
void CGenerator::SelectForceByName(const QString& strName)
{
    for (const SGeneratorForceEntry& entry : m_aForceEntries)
    {
        if (entry.m_strName != strName || entry.m_pForce == nullptr)
            continue;
        ZelSysApp* pApp = ZelSysApp::Get();
        // The old selection is cleared before the force is selected, as the other order would
        // deselect it again. The change is announced last, when the new state is in place. Without
        // an application object the force is still selected.
        if (pApp != nullptr)
            pApp->DeselectAll();
        entry.m_pForce->SetSelected(true);
        if (pApp != nullptr)
            pApp->SelectionChanged(false);
        return;
    }
}

// A force counts only if it is both selected and switched on for this generator. The root answers
// false at once, in line with AddNode, which hands a tree root's nodes their forces switched off.
bool CGenerator::HasSelectedActiveForce() const
{
    if (m_bIsRoot)
        return false;
    for (const SGeneratorForceEntry& entry : m_aForceEntries)
    {
        if (entry.m_pForce != nullptr && entry.m_pForce->IsSelected() && entry.IsSwitchedOn())
            return true;
    }
    return false;
}

// The index is the position in the force entry list; any value outside it, such as -1, gives null.
CSplineProperty* CGenerator::GetForceProperty(int nIndex) const
{
    if (nIndex < 0 || nIndex >= int(m_aForceEntries.size()))
        return nullptr;
    return m_aForceEntries[size_t(nIndex)].m_pProperty;
}

// ---- Properties ----

CUvPatchProperty* CGenerator::CreateUvPatchProperty(const QString& strKey)
{
    // Patches name their area in the sheet; generators are where the areas are known.
    CUvPatchProperty::SetUvAreaNameSource(&GeneratorUvAreaNames);
    auto* pProperty = new CUvPatchProperty(strKey, this);
    if (!AddProperty(pProperty))
    {
        // A refused property has no other owner and must be deleted here; an accepted one stays
        // with the container. Callers have to expect null.
        delete pProperty;
        return nullptr;
    }
    return pProperty;
}

// A free function, so it serves any property container and not just generators. Null means either
// that there was no container or that it refused the property, which has then already been
// deleted.
CSplineProperty* CreateSplineProperty(ZelPropertyContainer* pContainer, const QString& strKey)
{
    if (pContainer == nullptr)
        return nullptr;
    auto* pProperty = new CSplineProperty(strKey, pContainer);
    if (!pContainer->AddProperty(pProperty))
    {
        delete pProperty;
        return nullptr;
    }
    return pProperty;
}
