/*
 * Supplies the base behaviour of a tree node: neutral answers for node types that do not
 * specialise a query, plus the working code for placement, size, edits and parameters. Requests to
 * a whole subtree run down through ForEachChildNode, each node calling the same method on its
 * children, while questions a node cannot answer go up through GetParentNode until an ancestor
 * answers or the top is reached. Placement and size are kept as stored values, and the effective
 * getters add the matching edit from m_vecEdits on every read. A size scalar is the one value
 * pushed down: each node stores what its parent hands it, so it must pass through the setters to
 * reach the children.
 */
#include "nodes/CNode.h"

#include "nodes/NodeIcon.h"
#include "nodes/NodeTypes.h"

#include "framework/SBox.h"
#include "framework/SVertexAttributes.h"
#include "framework/ZelSysApp.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/NodeTypes.h"
#include "framework/ZelProperty.h"
#include "nodes/PropertyDescriptions.h"
#include "nodes/SHandDrawnRecord.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/SNodeParameter.h"
#include "nodes/SPropertyTemplate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Calls fn on every child that is a node, in child-list order.
template <typename Fn>
void ForEachChildNode(const ZelDisplayObject& object, Fn fn)
{
    // Covers one level only. Deeper nodes are reached because fn normally calls the same CNode
    // method on the child, so nodes sitting under a child that is not a node are not visited.
    for (ZelDisplayObject* pChild : object.GetChildList())
    {
        if (CNode* pNode = CNode::AsNodeObject(pChild))
            fn(*pNode);
    }
}
} // namespace

CNode* CNode::AsNodeObject(ZelDisplayObject* pObject)
{
    // The null test must come first because IsNode is called on the object. The static_cast does
    // no check of its own and relies on IsNode being true for CNode objects only.
    return pObject != nullptr && pObject->IsNode() ? static_cast<CNode*>(pObject) : nullptr;
}

// ---- Identity and colours ----

std::array<float, 4> CNode::GetTintColor() const
{
    return {1.0f, 1.0f, 1.0f, 1.0f};
}

int CNode::GetNodeTypeIndex() const
{
    // The identity getters below, the editor colour and the node icon all look up their entry
    // through this index, so a node type that supplies its own index changes them together.
    return -1;
}

SGUID CNode::GetClassId() const
{
    return GetNodeTypeIdentity(ENodeType(GetNodeTypeIndex())).m_classId;
}

QString CNode::GetTypeKey() const
{
    // The identity entry holds a plain char string that is read as Latin-1, so UTF-8 text outside
    // ASCII in that entry would come out garbled.
    return QString::fromLatin1(GetNodeTypeIdentity(ENodeType(GetNodeTypeIndex())).m_szTypeKey);
}

QString CNode::GetDisplayName() const
{
    return QString::fromLatin1(GetNodeTypeIdentity(ENodeType(GetNodeTypeIndex())).m_szDisplayName);
}

SGUID CNode::GetGeneratorClassId() const
{
    return GetNodeTypeIdentity(ENodeType(GetNodeTypeIndex())).m_generatorClassId;
}

std::array<float, 4> CNode::GetEditorColor(const PropertyList* /*pGeneratorProperties*/) const
{
    return GetNodeTypeIdentity(ENodeType(GetNodeTypeIndex())).m_afEditorColor;
}

// ---- Type queries ----

bool CNode::ShowsGenerationSeed() const { return false; }
bool CNode::IsBaseReference() const { return false; }
bool CNode::IsStitch() const { return false; }
bool CNode::IsTreeRoot() const { return false; }
bool CNode::IsRootLike() const { return false; }
bool CNode::IsBranchMeshNode() const { return false; }
CNode* CNode::GetBranchHost() { return nullptr; }
float CNode::GetSizeMeasure() const { return 0.0f; }
float CNode::GetTypicalSize(CGenerator* /*pGenerator*/, const PropertyList& /*aGeneratorProperties*/) const
{
    return -1.0f;
}
bool CNode::SampleSpinePoint(int /*nLevel*/, const SVector3& /*vecPoint*/, SSpinePoint& /*point*/,
                             float& /*fDistance*/) const
{
    return false;
}
bool CNode::IsStitchType() const { return false; }
bool CNode::IsTargetOrConversionNode() const { return false; }
bool CNode::HasSurfaceCoordinates() const { return false; }
bool CNode::IsSurfaceCopyNode() const { return false; }
bool CNode::HidesActive() const { return false; }

// ---- Render batches ----

void CNode::SubmitRenderBatches(int /*nKey*/, int /*nRow*/, int /*nBucket*/, int /*nBucketCount*/, bool /*bForce*/) {}
void CNode::CollectRenderParts(std::vector<SSkinMesh*>& /*apParts*/) {}
std::uint64_t CNode::CountRenderTriangles()
{
    // Goes through CollectRenderParts, so a type that reports its parts there gets a correct count
    // without further code. The base collects nothing and yields 0. Null entries in the list are
    // allowed and add nothing, and the sum is 64 bits wide so that large part counts do not
    // overflow it.
    std::vector<SSkinMesh*> apParts;
    CollectRenderParts(apParts);
    std::uint64_t uTriangles = 0;
    for (const SSkinMesh* pPart : apParts)
        if (pPart != nullptr)
            uTriangles += pPart->GetTriangleCount();
    return uTriangles;
}
const SSkinMesh* CNode::BuildLowDetailSkin(float /*fTolerance*/, std::vector<std::uint32_t>& /*aIndices*/) const
{
    return nullptr;
}
int CNode::GetDrawnElementCount() const { return 0; }
void CNode::DrawSelectionPoints(int /*nLevel*/, const SCameraView& /*view*/) {}
void CNode::DrawLodPoints(int /*nLevel*/) {}
void CNode::DrawSubdivisionOutline(int /*nLevel*/, const SCameraView& /*view*/) {}
void CNode::DrawForDepthPick() {}
void CNode::DrawSpineOverlay(int /*nLevel*/, const SCameraView& /*view*/) {}

// ---- Generator, class identity and clones ----

void CNode::SetGenerator(CGenerator* pGenerator)
{
    m_pGenerator = pGenerator;
}

CGenerator* CNode::GetGenerator() const
{
    return m_pGenerator;
}

QString CNode::GetGeometryKind(const PropertyList* /*pGeneratorProperties*/) const
{
    return GetTypeKey();
}

int CNode::GetNodeTypeCode() const { return 7; }

// The shared white icon texture is an OpenGL resource; the viewport code binds it.
bool CNode::LoadNodeIcon(const PropertyList* /*pGeneratorProperties*/)
{
    return BindNodeIcon(GetNodeTypeIcon(ENodeType(GetNodeTypeIndex())));
}

bool CNode::AcceptsForce(const CForceObject* /*pForce*/) const { return true; }

// ---- Class template and parameters ----

QString CNode::GetSeedEditorName(int /*nSeed*/) const { return QString(); }
int CNode::GetSeedInsertIndex() const { return 0; }
std::uint32_t* CNode::GetSeedCounter(int /*nSeed*/) { return nullptr; }
void CNode::BuildPropertyTemplate() {}

void CNode::SetParameter(int nIndex, const SNodeParameter& parameter)
{
    // Parameter records exist only once m_pParameters is set, and the number of property templates
    // is the bound for the index. A bad index or a node without records is ignored silently. Only
    // m_base is copied, so whatever else the record holds stays as it was.
    if (m_pParameters == nullptr || nIndex < 0 || nIndex >= int(GetPropertyTemplates().size()))
        return;
    m_pParameters[nIndex].m_base = parameter.m_base;
}

void CNode::SetParameterValue(int nIndex, float fValue)
{
    // Uses the same guard as SetParameter, so setting a value before the records exist has no
    // effect and is not remembered for later.
    if (m_pParameters == nullptr || nIndex < 0 || nIndex >= int(GetPropertyTemplates().size()))
        return;
    m_pParameters[nIndex].m_base.SetFloat(fValue);
}

void CNode::SetCustomValue(int /*nId*/, std::int32_t /*nValue*/) {}
void CNode::SetCustomFloat(int /*nId*/, float /*fValue*/) {}
bool CNode::IsEditExempt(int /*nId*/) const { return true; }
std::int32_t CNode::GetCustomValue(int /*nId*/) const { return 0; }
float CNode::GetCustomFloat(int /*nId*/) const { return 0.0f; }
void CNode::CopyAssetSettings(ZelPropertyContainer* /*pFrom*/, ZelPropertyContainer* /*pTo*/, bool /*bFlag*/) const {}
bool CNode::IsZone() const { return false; }
void CNode::OnMeshDropped(CGenerator* /*pGenerator*/, int /*nPropertyIndex*/) {}
void CNode::OnMaterialDropped(CGenerator* /*pGenerator*/, int /*nPropertyIndex*/) {}

// ---- Start values ----

void CNode::SetStartPercents(float fValue)
{
    // Both relative values start out equal here. The absolute and angle start percents are
    // separate members with their own setters and are not derived from this value.
    m_fRelativeStartPercent = fValue;
    m_fRelativeStartPercentForParentCurve = fValue;
}

float CNode::GetRelativeStartPercent() const { return m_fRelativeStartPercent; }
float CNode::GetRelativeStartPercentForParentCurve() const { return m_fRelativeStartPercentForParentCurve; }
void CNode::SetAbsoluteStartPercent(float fValue) { m_fAbsoluteStartPercent = fValue; }
float CNode::GetAbsoluteStartPercent() const { return m_fAbsoluteStartPercent; }
void CNode::SetAngleStartPercent(float fValue) { m_fAngleStartPercent = fValue; }
float CNode::GetAngleStartPercent() const { return m_fAngleStartPercent; }
void CNode::SetSink(float fValue) { m_fSink = fValue; }
// Returns the sink without edit or scale; GetSink gives the effective one.
float CNode::GetStoredSink() const { return m_fSink; }

float CNode::GetSink() const
{
    // The edit is added before scaling, so it grows and shrinks with the node just like the stored
    // sink. A stored sink of 0.2 with an edit of 0.1 and a size scalar of 2 gives 0.6.
    return (m_fSink + GetCommonEditValue(CE_SINK)) * GetSizeScalar();
}

float CNode::GetAccumulatedOffset() const { return m_fAccumulatedOffset; }
float CNode::GetOwnOffset() const { return 0.0f; }

void CNode::CountNodes(int& nCount) const
{
    // Adds to the caller's counter without clearing it, so the caller must start it at zero to get
    // the size of this subtree. A node with two childless child nodes adds 3.
    ++nCount;
    ForEachChildNode(*this, [&](CNode& child) { child.CountNodes(nCount); });
}

// ---- Node resolution along the hierarchy ----

CNode* CNode::GetBaseNode() const { return nullptr; }
CNode* CNode::AsNode() { return this; }
CNode* CNode::ResolveNode() { return this; }
CNode* CNode::ResolveExtension() { return this; }

CNode* CNode::FindReferenceNode()
{
    // The base IsOwnReference answers true, so a plain node returns itself. Only a type that
    // answers false passes the question up, and a node without a parent ends the search with
    // itself, so this walk does not yield null.
    if (IsOwnReference())
        return this;
    CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->FindReferenceNode() : this;
}

CNode* CNode::SkipExtensions()
{
    // An ordinary node is its own answer; only nodes in the extension state look further up.
    if (!TestState(NS_EXTENSION))
        return this;
    for (CNode* pAncestor = GetParentNode(); pAncestor != nullptr; pAncestor = pAncestor->GetParentNode())
    {
        // ResolveExtension lets each ancestor name a substitute for itself, and the base names the
        // ancestor. A null or culled result is passed over and the climb continues from the
        // ancestor, not from the substitute.
        CNode* pResolved = pAncestor->ResolveExtension();
        if (pResolved != nullptr && !pResolved->IsCulled())
            return pResolved;
    }
    // With no usable ancestor the extension stands for itself, so callers always get a node.
    return this;
}

CNode* CNode::FindOwningBranch()
{
    // The base never names itself as a branch. The call climbs until a type with its own answer
    // stops it, and returns null when the top is reached, so callers must handle null.
    CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->FindOwningBranch() : nullptr;
}

// ---- Child placement on this node ----

void CNode::ProvideChildStartPercents(float& /*fAbsolute*/, float& /*fRelative*/, float& /*fAngle*/) const {}
bool CNode::ProvidesChildPlacements() const { return false; }
void CNode::GenerateOwnChildPlacements(PlacementList& /*aPlacements*/, CGenerator* /*pChildGenerator*/,
                                       int /*nSeedOffset*/, float /*fFirst*/, float /*fLast*/, int /*nAnchors*/)
{
}
bool CNode::SkipsStartFrameAtTip() const { return false; }

// ---- Lengths and size ----

float CNode::GetLength() const { return 0.0f; }
float CNode::GetAttachLength() const { return GetLength(); }
float CNode::GetTotalLength() const { return 0.0f; }
float CNode::GetGrowthLength() const { return GetLength(); }
float CNode::GetStrokeSpacingBase() const { return 0.0f; }
float CNode::GetParentLengthFactor(CGenerator* /*pGenerator*/, const PropertyList& /*aGeneratorProperties*/) const
{
    return 1.0f;
}

void CNode::SetLocalSizeScalar(float fValue)
{
    // The children store the scalar handed to them, so a new local value must be pushed down at
    // once. The product is read after the assignment because GetSizeScalar uses the new member
    // value.
    m_fLocalSizeScalar = fValue;
    Invalidate();
    const float fSizeScalar = GetSizeScalar();
    ForEachChildNode(*this, [&](CNode& child) { child.SetInheritedSizeScalar(fSizeScalar); });
}

float CNode::GetLocalSizeScalar() const { return m_fLocalSizeScalar; }

void CNode::SetInheritedSizeScalar(float fValue)
{
    // Unchanged values stop here, so a change runs down only as far as it matters.
    if (fValue == m_fInheritedSizeScalar)
        return;
    m_fInheritedSizeScalar = fValue;
    Invalidate();
    const float fSizeScalar = GetSizeScalar();
    ForEachChildNode(*this, [&](CNode& child) { child.SetInheritedSizeScalar(fSizeScalar); });
}

float CNode::GetSizeScalar() const
{
    // The edit is added to the local scalar only, and the inherited scalar then multiplies the
    // sum. Inherited 1.5, local 2 and an edit of 0.5 give 1.5 * 2.5 = 3.75, which is also what the
    // children receive as their inherited scalar.
    return m_fInheritedSizeScalar * (m_fLocalSizeScalar + GetCommonEditValue(CE_SIZE_SCALAR));
}

float CNode::GetGenerationLengthFactor(const PropertyList& /*aGeneratorProperties*/) const { return 1.0f; }

// ---- Invalidation ----

void CNode::EraseGeneratedBy(CGenerator* pGenerator)
{
    // The subdivision is invalidated even when pGenerator was not in the set, so this call is not
    // a free no-op for an unrelated generator.
    m_setGeneratedBy.erase(pGenerator);
    InvalidateSubdivision();
}

void CNode::ReleaseRayCaster() {}
void CNode::ResetPlacement() {}

// ---- Compute passes ----

void CNode::PostPass() {}

void CNode::ComputeSpine() {}
void CNode::BuildGeometry(std::uint8_t /*uState*/) {}
void CNode::PrepareGeneratorCompute(CGenerator* /*pGenerator*/, PropertyList& /*aGeneratorProperties*/) {}

float CNode::GetParentAnchorAttachment(float /*fPosition*/, std::uint32_t /*uiSeed*/) const
{
    // The incoming position and seed are dropped on purpose: they describe a place on this node,
    // while the parent needs the place where this node sits on it. Each step up therefore
    // substitutes its own position and seed, and a node without a parent ends with 0.
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetParentAnchorAttachment(GetPositionAlong(), m_uiSeedId) : 0.0f;
}

void CNode::RefineCage() {}
void CNode::FindBifurcationPoints(float /*fThreshold*/, float /*fSecond*/, float /*fHalfSpacing*/,
                                  float /*fLocality*/, std::vector<std::pair<float, float>>& /*aPoints*/,
                                  bool /*bBeforeBends*/)
{
}

// ---- Frames and queries for children ----

float CNode::GetAttachmentValue(float /*fPosition*/, float fValue) const { return fValue; }
bool CNode::IsRootFrameShared() const { return false; }

// Returning false means the outputs were not written, so a caller must test the result before it
// reads the position, frame or attach value.
bool CNode::AttachAtEnd(float /*fPosition*/, float /*fAngle*/, SVector3& /*vecPosition*/, SMatrix3x3& /*matFrame*/,
                        float& /*fAttachValue*/, std::uint32_t /*uiSeedId*/, CGenerator* /*pGenerator*/)
{
    return false;
}

void CNode::GetMeshAttachment(SVector3& /*vecPosition*/, SMatrix3x3& /*matFrame*/) const {}

bool CNode::IntersectRay(const SVector3& /*vecOrigin*/, const SVector3& /*vecDirection*/, SRayHit& /*hit*/)
{
    return false;
}

bool CNode::IntersectRayFrame(const SVector3& /*vecOrigin*/, const SVector3& /*vecDirection*/,
                              SVector3& /*vecPosition*/, SMatrix3x3& /*matFrame*/)
{
    return false;
}

float CNode::GetRadiusAt(float /*fPosition*/, std::uint32_t /*uiSeed*/, float& fOut) const
{
    // Both the return value and fOut are set to -1, so a caller reading either one sees the same
    // answer.
    fOut = -1.0f;
    return -1.0f;
}

void CNode::GetSegmentDefaults(int& nCount, float& fPosition) const
{
    // One segment reaching the full position 1 agrees with GetSegmentCount, which also answers 1.
    nCount = 1;
    fPosition = 1.0f;
}

int CNode::GetSegmentCount() const { return 1; }
int CNode::GetSegmentsForSize(int /*nKind*/, float /*fSize*/) const { return 0; }

// None of the outputs is written here, so callers have to initialise the pointers and flags before
// the call.
void CNode::GetSegment(int /*nSegment*/, int /*nSpineLevel*/, const std::vector<SSpinePoint>*& /*pSamples*/,
                       const SSkinMesh*& /*pSkin*/, const SSkinMesh*& /*pWeldSkin*/, bool& /*bSkinny*/,
                       bool& /*bBreak*/, bool /*bForward*/) const
{
}

void CNode::ResetWindParameter(int nWindMode)
{
    // The base has nothing of its own to reset and only carries the mode down, so a type that
    // handles this itself must also forward it, or its subtree is left out.
    ForEachChildNode(*this, [&](CNode& child) { child.ResetWindParameter(nWindMode); });
}

bool CNode::ShowsGenerationProperties() const { return true; }

void CNode::CollectGeneratorIds(std::set<std::int32_t>& anIds)
{
    // Adds no id for this node; ids come from the types that insert their own. Since the target is
    // a set, several nodes with the same id leave one entry.
    ForEachChildNode(*this, [&](CNode& child) { child.CollectGeneratorIds(anIds); });
}

bool CNode::RequiresOrderedCompute() const { return false; }
bool CNode::OrdersChildCompute() const { return false; }

SVector3 CNode::GetNeutralPoint() const { return SVector3(); }
float CNode::GetDefaultChildPosition() const { return 1.0f; }

void CNode::GetDefaultPlacementRange(float& fStart, float& fEnd, int& nCode) const
{
    fStart = 0.0f;
    fEnd = 1.0f;
    nCode = -10;
}

// ---- Levels of detail ----

void CNode::CollectLodParts(int /*nLod*/, std::vector<SSkinMesh*>& /*apParts*/) {}
void CNode::SetLodCount(int /*nCount*/) {}
void CNode::BuildLodGeometry(int /*nLod*/) {}
float CNode::GetLodFactor() const { return 1.0f; }
int CNode::LodKind() const { return 4; }

// ---- Bounds, edits and freehand data ----

bool CNode::HasValidPosition() const { return TestState(NS_VALID_POSITION); }
void CNode::CollectBatchedParts(std::vector<SSkinMesh*>& /*apParts*/) {}
void CNode::ResetDecorations() {}

void CNode::ClearFreehandData()
{
    // HasEdits counts freehand data as an edit, so dropping it can turn a node without other edits
    // back into an unedited one. The node is invalidated even if there was no data to drop.
    m_pFreehand.reset();
    Invalidate();
}

void CNode::CreateFreehandData()
{
    // Existing data is kept, so a second call does not wipe what has already been recorded.
    // Invalidate runs either way.
    if (!m_pFreehand)
        m_pFreehand = std::make_unique<SNodeFreehandData>();
    Invalidate();
}

// ---- Property bar ----

bool CNode::IsPropertyVisible(ZelProperty* /*pProperty*/, const PropertyList* /*pGeneratorProperties*/,
                              bool /*bHandDrawn*/, bool /*bDisplayFlag*/) const
{
    return true;
}

bool CNode::ShowsSeed(int /*nSeed*/) const { return true; }
bool CNode::FollowsPrimaryRow(const PropertyList* /*pGeneratorProperties*/) const { return false; }

// ---- Assets and forces ----

std::int32_t CNode::GetMeshOverride() const { return -1; }
std::int32_t CNode::GetMaterialOverride() const { return -1; }
int CNode::GetForceFrameMode() const { return 1; }
float CNode::GetForceFrameWeight() const { return 1.0f; }

void CNode::GetDefaultMeshAxes(SVector3& vecForward, SVector3& vecUp, int& nKind) const
{
    vecForward = SVector3(0.0f, 0.0f, 1.0f);
    vecUp = SVector3(0.0f, 1.0f, 0.0f);
    nKind = 2;
}

bool CNode::IsLeafMeshEnabled() const { return true; }

void CNode::ClearAssetCaches()
{
    ForEachChildNode(*this, [](CNode& child) { child.ClearAssetCaches(); });
}

float CNode::GetSeasonValue(bool& bBlownAway) const
{
    // The flag is written on every call, so the caller does not have to clear it first.
    bBlownAway = false;
    return 0.0f;
}

void CNode::DropMaterial(std::int32_t /*nMaterialId*/) {}

std::int32_t CNode::MapParameterRow(int nRecord, std::int32_t nRow) const
{
    // Falls back to the caller's row when there is no record to consult, which makes the mapping
    // an identity for nodes without parameters. Otherwise the raw value of the record replaces
    // nRow completely.
    if (m_pParameters == nullptr || nRecord < 0 || nRecord >= int(GetPropertyTemplates().size()))
        return nRow;
    return m_pParameters[nRecord].GetRaw();
}

void CNode::PrepareDrawData() {}
bool CNode::AcceptsMaterialDrop() const { return false; }
int CNode::GetMeshParameterIndex() const { return -1; }

std::int32_t CNode::GetMeshParameterValue() const
{
    // The base GetMeshParameterIndex answers -1, which the range check catches before the array is
    // touched. A type that names its mesh parameter gets the raw value of that record from here
    // without further code.
    const int nRecord = GetMeshParameterIndex();
    if (m_pParameters == nullptr || nRecord < 0 || nRecord >= int(GetPropertyTemplates().size()))
        return -1;
    return m_pParameters[nRecord].GetRaw();
}

// ---- Collisions and wind ----

bool CNode::TakesCollisionQueries() const { return false; }

void CNode::CollectCollisionGroups(std::vector<std::pair<int, SBox>>& aGroups)
{
    // A node adds no group of its own here; the vector is only appended to further down, so
    // results of several calls can gather in one list.
    ForEachChildNode(*this, [&](CNode& child) { child.CollectCollisionGroups(aGroups); });
}

void CNode::ClearMeshVertexAttributes()
{
    ForEachChildNode(*this, [](CNode& child) { child.ClearMeshVertexAttributes(); });
}

void CNode::MarkCollided()
{
    SetState(NS_COLLIDED, true);
}

bool CNode::WantsInvalidation() const { return false; }

void CNode::GetVertexAttributesAt(SVertexAttributes& attributes, float /*fPosition*/, int /*nAnchorIndex*/,
                                  std::uint32_t /*uiSeedId*/, int& nCount, bool bFlag) const
{
    // The arguments describe a place on this node's surface, which only node types that have one
    // can answer; the base answers with its parent's surface at its own attachment.
    if (const CNode* pParent = GetParentNode())
    {
        // The incoming position, anchor and seed belong to this node and mean nothing on the
        // parent, so they are replaced by this node's own. The flag is passed on unchanged.
        pParent->GetVertexAttributesAt(attributes, GetPositionAlong(), m_nAnchorIndex, m_uiSeedId, nCount, bFlag);
        return;
    }
    // At the top there is no surface left to ask. The default attributes and a count of 0 make
    // sure both outputs are defined even then.
    GetDefaultVertexAttributes(attributes);
    nCount = 0;
}

void CNode::UpdateWindParameters()
{
    ForEachChildNode(*this, [](CNode& child) { child.UpdateWindParameters(); });
}

void CNode::FindBranchAnchorPositions(SVector3& vecFirst, SVector3& vecSecond) const
{
    // Without an answering ancestor both vectors keep the values they came in with, so the caller
    // must set them beforehand.
    if (const CNode* pParent = GetParentNode())
        pParent->FindBranchAnchorPositions(vecFirst, vecSecond);
}

bool CNode::IsOwnReference() const { return true; }
bool CNode::IsFoliage() const { return false; }
bool CNode::IsFrond() const { return false; }
bool CNode::InheritsMaterial() const { return false; }

void CNode::ClearPair(std::pair<const void*, const void*>& pair) const
{
    pair = {nullptr, nullptr};
}

bool CNode::IsCulled() const { return TestState(NS_CULLED); }

void CNode::SetRemoved(bool bRemoved)
{
    // Only the state bit changes. The node stays in the hierarchy and its children are not marked,
    // so code that walks the tree has to ask IsRemoved itself.
    SetState(NS_REMOVED, bRemoved);
}

bool CNode::IsRemoved() const { return TestState(NS_REMOVED); }
bool CNode::IsLeafLike() const { return false; }
void CNode::ApplyWindSettings(PropertyList& /*aGeneratorProperties*/, float /*fFirst*/, float /*fSecond*/) {}
void CNode::SetAutomaticWindWeights(PropertyList& /*aGeneratorProperties*/) {}
void CNode::AdaptGeneratorProperties(PropertyList& /*aGeneratorProperties*/) {}
void CNode::ApplyGrowthWizard(PropertyList& /*aGeneratorProperties*/, bool /*bOption*/, int /*nLevel*/) {}
bool CNode::RestrictsGenerationSettings() const { return false; }
bool CNode::SupportsExtendParent() const { return false; }

// ---- Manipulators ----

void CNode::UpdateManipulators() {}
bool CNode::NodesFollowGeneratorSelection() const { return false; }
bool CNode::CanBeHandDrawn() const { return false; }
bool CNode::SupportsClickPlace() const { return true; }
// In the base this is true through SupportsClickPlace alone. A type that turns click placing off
// still accepts the tools if it can be drawn by hand or is a start node.
bool CNode::AcceptsNodeTools() const { return CanBeHandDrawn() || IsStartNode() || SupportsClickPlace(); }
bool CNode::ClickPlacesOnMesh() const { return !CanBeHandDrawn(); }

bool CNode::GetSurfaceCoordinates(const SVector3& /*vecPoint*/, float& fPosition, float& fAngle, int& nKind,
                                  const SVector3& /*vecAxis1*/, const SVector3& /*vecAxis2*/,
                                  const SVector3& /*vecDirection*/) const
{
    // The outputs are filled even on failure, so code that reads them without testing the result
    // sees fixed values instead of leftovers.
    fPosition = -1.0f;
    fAngle = -1.0f;
    nKind = 0;
    return false;
}

// Intersects the view ray with the plane through vecSurface spanned by the two axes, then measures
// the hit as a turn in matFrame. The result is in whole turns, from -0.5 to 0.5. fAngle is written
// only when true is returned.
bool CNode::TurnSeenAlongView(const SVector3& vecPoint, const SVector3& vecSurface, const SMatrix3x3& matFrame,
                              const SVector3& vecAxis1, const SVector3& vecAxis2, const SVector3& vecDirection,
                              float& fAngle)
{
    const SVector3 n = vecAxis1.Cross(vecAxis2).Normalized();
    const float fFacing = n.Dot(vecDirection);
    // Accepts only a plane whose normal points against the view direction. Writing the test as a
    // negation also rejects NaN from axes that span no plane, and it rules out 0, which is the
    // divisor below.
    if (!(fFacing < 0.0f))
        return false;
    // Steps back 100 direction lengths so that the ray starts in front of the plane even if
    // vecPoint lies behind it. With direction (0, 0, -1), point (1, 0, 5) and a surface point at
    // the origin, the ray starts at (1, 0, 105), fRay is 105 and the hit is (1, 0, 0).
    const SVector3 vecOrigin = vecPoint - vecDirection * 100.0f;
    const float fRay = n.Dot(vecSurface - vecOrigin) / fFacing;
    if (fRay < 0.0f)
        return false;
    const SVector3 vecHit = vecOrigin + vecDirection * fRay;
    SMatrix3x3 matInverse = matFrame;
    // The inverse brings the offset from the surface point into the local axes of matFrame, where
    // x and y give the turn.
    matInverse.Invert();
    const SVector3 l = matInverse.Transform(vecHit - vecSurface);
    // Passing x before y measures the turn from the local y axis, and the minus sign reverses its
    // sense. A local offset of (1, 0, 0) gives atan2(1, 0), a quarter circle, and so -0.25; an
    // offset along positive y gives 0.
    fAngle = -std::atan2(l.x, l.y) / (2.0f * std::numbers::pi_v<float>);
    return true;
}

void CNode::GetSurfaceFrame(SMatrix3x3& matFrame) const
{
    matFrame.SetIdentity();
}

void CNode::GetStartPointAndUp(SVector3& vecPoint, SVector3& vecUp) const
{
    vecPoint = m_vecStartPosition;
    // Row 2 of the start frame serves as the up direction, the same row from which
    // BeginHandDrawnCurve takes the direction of its default stroke.
    vecUp = m_matStartFrame.GetRow(2);
}

// A node drawn by hand starts where the stroke starts, facing the way it was placed; the stroke
// then draws its spine.
void CNode::OrientAtPoint(const SVector3& vecPoint, SMatrix3x3& matFrame, CNode* /*pParent*/)
{
    m_vecStartPosition = vecPoint;
    m_matStartFrame = matFrame;
}

void CNode::BeginHandDrawnCurve(const SVector3& vecPoint, float /*fLength*/, const SMatrix3x3& matFrame)
{
    // The type switches itself to a drawn spine first (forces, edits); then a click that never
    // drags still leaves a straight branch out of the parent's surface, which a drag replaces.
    SetHandDrawn(true, vecPoint, matFrame, GetNewCurveFit(), false);
    CreateDefaultHandDrawn(vecPoint, GetNewCurveFit(), matFrame.GetRow(2));
}

void CNode::SetParentPosition(float fPosition)
{
    // Writes the same member as SetAbsoluteStartPercent. Any position edit is still added on top,
    // so GetPositionAlong may return something other than fPosition.
    m_fAbsoluteStartPercent = fPosition;
}

void CNode::SetParentOffset(float fOffset)
{
    // Writes the same member as SetAngleStartPercent; the rotation edit is added later by
    // GetAngleAlong.
    m_fAngleStartPercent = fOffset;
}

// ---- Position on the parent ----

float CNode::GetPositionAlong() const
{
    // Clamped after the edit is added, because a position beyond either end would lie off the
    // parent. A stored 0.9 with an edit of 0.3 gives 1. The stored parts keep their values, so
    // reducing the edit brings the node back.
    return std::clamp(m_fAbsoluteStartPercent + GetCommonEditValue(CE_POSITION), 0.0f, 1.0f);
}

float CNode::GetAngleAlong() const
{
    // Unlike the position this is not clamped or wrapped: 0.9 with an edit of 0.3 gives 1.2, and
    // callers have to accept values outside 0 to 1.
    return m_fAngleStartPercent + GetCommonEditValue(CE_ROTATION);
}

void CNode::CollectSpineStartPoints(std::vector<SVector3>& aPoints)
{
    ForEachChildNode(*this, [&](CNode& child) { child.CollectSpineStartPoints(aPoints); });
}

void CNode::VisitSpineNodes()
{
    ForEachChildNode(*this, [](CNode& child) { child.VisitSpineNodes(); });
}

void CNode::ExpandZoneBounds(SBox& box)
{
    ForEachChildNode(*this, [&](CNode& child) { child.ExpandZoneBounds(box); });
}

SVector3 CNode::GetStartPosition() const { return m_vecStartPosition; }
bool CNode::IsStartPositionValid() const { return TestState(NS_VALID_POSITION); }

void CNode::GetDefaultWindRecord(std::array<float, 8>& afRecord) const
{
    // Clears all eight entries first, since the caller's array may hold old values, and then sets
    // the first three to 1.
    afRecord = {};
    afRecord[0] = 1.0f;
    afRecord[1] = 1.0f;
    afRecord[2] = 1.0f;
}

// ---- Subdivision ----

bool CNode::IsSubdivisionParticipant() const { return false; }
bool CNode::CanJoinSubdivisionCage() const { return false; }
bool CNode::OwnsCage() const { return false; }

CNode* CNode::FindOwningCage() const
{
    // Starts at the parent, so a node that owns a cage does not find its own. The nearest owner
    // ends the search whatever its GetCage returns, so a type that answers true to OwnsCage must
    // supply GetCage too, as the base version returns null.
    for (const CNode* pAncestor = GetParentNode(); pAncestor != nullptr; pAncestor = pAncestor->GetParentNode())
    {
        if (pAncestor->OwnsCage())
            return pAncestor->GetCage();
    }
    return nullptr;
}

CNode* CNode::GetCage() const { return nullptr; }
CNode* CNode::GetSubdivisionCage() const { return nullptr; }
int CNode::GetSubdivisionLevel() const { return 0; }
void CNode::AddParticipant(CNode* /*pNode*/) {}
SSkinMesh* CNode::GetSubdivisionSkin(int /*nChannel*/) { return nullptr; }
void CNode::GetSubdivisionAttributes(SVertexAttributes& attributes) const { GetDefaultVertexAttributes(attributes); }
int CNode::GetWindWeightCount() const { return -1; }
void CNode::MarkFaultyQuads() {}
bool CNode::HasFaultyQuads() const { return false; }

// ---- Lightmaps, batched leaves and packing ----

void CNode::ResetLightmapScalars()
{
    ForEachChildNode(*this, [](CNode& child) { child.ResetLightmapScalars(); });
}

void CNode::ResetLightmapWeights(PropertyList& /*aGeneratorProperties*/) {}

void CNode::PropagateToDescendants(int nCode)
{
    // The base only hands the code on; a node reacts to it only if its type does so. Overriding
    // types must forward the call to keep their descendants included.
    ForEachChildNode(*this, [&](CNode& child) { child.PropagateToDescendants(nCode); });
}

bool CNode::IsBatchedLeaf() const { return false; }
void CNode::ComputeBatch() {}
void CNode::SetAllLeafMeshes(std::int32_t /*nMesh*/) {}
void CNode::SetAllLeafMaterials(std::int32_t /*nMaterial*/) {}
std::int32_t CNode::GetBatchLeafCount() const { return 0; }
void CNode::MatchAnchorFrame(SMatrix3x3& /*matFrame*/, int /*nAnchorIndex*/) {}
void CNode::GatherRenderBuffers(std::vector<CTreeBuffer*>& /*apBuffers*/, std::vector<std::int32_t>& /*anMaterials*/,
                                std::vector<bool>& /*abLeafFlags*/) const
{
}
void CNode::GatherRenderSkins(std::vector<const SSkinMesh*>& /*apSkins*/, std::vector<std::int32_t>& /*anMaterials*/) const
{
}
void CNode::RefreshBatchBuffers() {}
QString CNode::GetBatchCountText() const { return QString(); }
void CNode::AccumulateDrawStatistics(std::uint64_t& /*uAll*/, std::uint64_t& /*uSelection*/, int& /*nKindAll*/,
                                     int& /*nKindSelection*/, SBox& /*boxAll*/, SBox& /*boxSelection*/) const
{
}
bool CNode::FindPickedMaterial(int /*nRow*/, std::uint32_t /*uiId*/, std::int32_t& /*nMaterial*/,
                               std::int32_t& /*nKind*/) const
{
    return false;
}
void CNode::RefreshVertexBuffers() {}
int CNode::GetMaxAttributeCount() const { return 8; }
int CNode::GetPackingKind() const { return 3; }
bool CNode::GetForceDepthFlag(const PropertyList* /*pGeneratorProperties*/) const { return false; }

void CNode::CheckForceFlagsDefault(const PropertyList* /*pGeneratorProperties*/, bool& bFirst, bool& bSecond,
                                   bool& /*bThird*/, bool bFlag) const
{
    // The second flag is cleared on every call, the first is only ever raised and only when bFlag
    // is false, and the third is left alone. The caller's initial values for the first and third
    // therefore matter.
    bSecond = false;
    if (!bFlag)
        bFirst = true;
}

SVector3 CNode::GetSurfaceCopyOffset() const { return SVector3(); }

// ---- Painting ----

bool CNode::CanPaintDisplacement() const { return false; }
bool CNode::CanPaintFeatureVertices() const { return false; }
bool CNode::CanPaintColors() const { return false; }
SSkinMesh* CNode::GetPaintMesh() { return nullptr; }

bool CNode::GetPaintTexCoord(int /*nTriangle*/, float /*fU*/, float /*fV*/, float& /*fTexU*/, float& /*fTexV*/,
                             float& /*fAspect*/) const
{
    return false;
}

float CNode::GetPaintValue() const { return 0.0f; }

void CNode::GetPaintWrap(bool& bWrapU, bool& bWrapV) const
{
    bWrapU = false;
    bWrapV = false;
}

bool CNode::PaintsInTextureSpace() const { return false; }

// ---- Geometry parts ----

int CNode::GetSkinCount() const { return 0; }
QString CNode::GetGeometryPartName(int /*nPart*/) const { return QString(); }
SSkinMesh* CNode::GetGeometryPartBuffer(int /*nPart*/, int /*nLod*/) { return nullptr; }
SMatrix3x3 CNode::GetStartFrame() const { return m_matStartFrame; }

bool CNode::GetEditFrame(SMatrix3x3& matFrame) const
{
    // The frame is filled although the answer is false, so a caller that goes on regardless works
    // with the start frame.
    matFrame = GetStartFrame();
    return false;
}
int CNode::MapLegacyTemplateIndex(int nIndex) const { return nIndex; }

// ---- Edits ----

float CNode::GetCommonEditValue(ECommonEdit eSlot) const
{
    // m_anCommonEditIndex maps each common slot to a position in m_vecEdits, with a negative index
    // where the node has no such edit. The index table has to be updated whenever edits are added,
    // removed or reordered, or a slot would read another edit. The bounds check only catches an
    // index past the end.
    const int nIndex = m_anCommonEditIndex[eSlot];
    if (nIndex < 0 || nIndex >= int(m_vecEdits.size()))
        return 0.0f;
    // The getters above add this value to a stored one, so the 0 returned for a missing edit
    // leaves them unchanged.
    return m_vecEdits[size_t(nIndex)].m_value.GetFloat();
}

float CNode::GetCommonEditX() const { return GetCommonEditValue(CE_X); }
float CNode::GetCommonEditY() const { return GetCommonEditValue(CE_Y); }
float CNode::GetCommonEditZ() const { return GetCommonEditValue(CE_Z); }

bool CNode::HasEdits() const
{
    // Freehand data counts even when the edit list is empty, so the presence of the object is
    // enough, whatever it contains.
    return !m_vecEdits.empty() || m_pFreehand != nullptr;
}

std::uint32_t& CNode::GetDegradationState() const
{
    // Both the generator and its model may be absent, and both are tested before use. With a
    // model, the returned reference is the model's own word, so all nodes of that model share it
    // and a write through it is seen by them all.
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    if (pModel != nullptr)
        return pModel->GetDegradationState();
    // A node outside a model has no degradation; it gets a clear word of its own thread.
    thread_local std::uint32_t s_uiNoModel = 0;
    // Cleared on each call so that bits written through an earlier reference do not show up for
    // another node. Nodes without a model share this word within a thread, so the reference must
    // not be kept across a further call.
    s_uiNoModel = 0;
    return s_uiNoModel;
}

void CNode::GetShapeControlFlags(bool& bHas, bool& bStop, bool& bHas2,
                                 const PropertyList& /*aGeneratorProperties*/) const
{
    bHas = false;
    bStop = false;
    bHas2 = false;
}

QString CNode::GetPropertyDescription(ZelProperty* pProperty)
{
    // A null property gives an empty text and so takes the same path as a property whose name has
    // no entry: both are left to the ZelDisplayObject description.
    const QString strText = pProperty != nullptr ? FindNodePropertyDescription(pProperty->GetName()) : QString();
    return strText.isEmpty() ? ZelDisplayObject::GetPropertyDescription(pProperty) : strText;
}
