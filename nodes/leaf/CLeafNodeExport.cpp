/*
 * Hands a built leaf to the rest of the program: exporters, the renderer, manipulator handles, the
 * collision pass and the wind and lightmap resets. The methods share the per-level records in
 * m_aLodMeshes, whose meshes BuildLeafMesh fills, and lend out raw pointers while the records keep
 * ownership. Rendering, instancing and the collision shape work from level 0, while export and
 * CollectLodParts take the level asked for. Collision moves m_vecLeafPos and leaves m_vecPlacedPos
 * alone, so RestoreLeafPosition can go back to it.
 */
#include "nodes/leaf/CLeafNode.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/IExportGeometrySink.h"
#include "nodes/LeafClusterRegistration.h"
#include "nodes/NodeToolbarGroups.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/SManipulatorHandleList.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// Looks a record up and narrows it to a spline. A negative nRecord becomes a huge size_t and fails
// the range test, so it yields null like a missing entry or a property of another kind; the
// IsSplineProperty test is what makes the static_cast valid.
CSplineProperty* LegacyLeafSpline(CNode::PropertyList& aProperties, int nRecord)
{
    if (std::size_t(nRecord) >= aProperties.size() || aProperties[std::size_t(nRecord)] == nullptr ||
        !aProperties[std::size_t(nRecord)]->IsSplineProperty())
        return nullptr;
    return static_cast<CSplineProperty*>(aProperties[std::size_t(nRecord)]);
}

// Writes only on a real difference, so a property already at the value gets no SetValue call.
void SetLegacyLeafSplineValue(CSplineProperty& property, float fValue)
{
    if (property.GetBaseValue() != fValue)
        property.SetValue(fValue);
}
} // namespace

// ---- Level-of-detail basis ----

const CLeafNode::SLodBasis* CLeafNode::GetLodBasisData(const CGenerator* pGenerator) const
{
    {
        // The lock covers just the lookup and is released before the message is printed. The
        // returned pointer outlives the lock, so the entry must stay in the map while the caller
        // uses it.
        std::lock_guard<std::mutex> lock(m_lodBasisLock);
        const auto it = m_mapLodBasis.find(pGenerator);
        if (it != m_mapLodBasis.end())
            return &it->second;
    }
    ZelSysApp::PrintMessage(ZelSysApp::Get(),
                            "<error>[INTERNAL ERROR - %s]Failed to find LOD basis data for generator '%s'.\n",
                            qPrintable(GetName()), pGenerator != nullptr ? qPrintable(pGenerator->GetName()) : "");
    return nullptr;
}

// ---- Export ----

void CLeafNode::AddGeometryBatches(IExportGeometrySink& geometry)
{
    const SExportOptions& options = geometry.GetExportOptions();
    const int nLevel = options.m_nCurrentLod;
    CGenerator* pGenerator = GetGenerator();
    // A leaf also counts as selected when its generator is.
    const bool bSelected = IsSelected() || (pGenerator != nullptr && pGenerator->IsSelected());
    if ((options.m_bGroupingOnlySelected && !bSelected) || nLevel < 0 || std::size_t(nLevel) >= m_aLodMeshes.size() ||
        !IsActiveInHierarchy(false))
        return;
    SLeafLodRecord& record = m_aLodMeshes[std::size_t(nLevel)];
    if (record.IsDropped() || !record.m_pMesh || record.m_pMesh->m_uiNumIndices == 0)
        return;
    SSkinMesh& mesh = *record.m_pMesh;

    SGeometryBatch batch;
    batch.m_nLod = nLevel;
    batch.m_pNode = this;
    batch.m_pGenerator = pGenerator;
    batch.m_eGeometryType =
        (m_uLeafState & LS_CAMERA_FACING) != 0 ? SGeometryBatch::CameraFacingLeaves : SGeometryBatch::Leaves;
    batch.m_bWindLeaf2 = ParamEnum(R_WIND_GROUP) == 1;
    batch.m_nMaterialId = GetMaterialChoice();
    batch.m_nMeshAssetId = GetGeometryId();
    batch.m_nMeshLod = record.m_nMeshLod;
    // The batch points at the record's own mesh, so the anchor and bone writes below still reach
    // the exporter; they must come before AddBatch.
    batch.m_pMesh = &mesh;
    batch.m_fLightmapScale = ParamFloat(R_LIGHTMAP_WEIGHT);
    batch.m_vecPosition = m_vecLeafPos;
    batch.m_vecRotationAxis = m_vecAxisAngle.m_vecAxis;
    batch.m_fRotationAngle = m_vecAxisAngle.m_fAngle;
    batch.m_fScale = m_fWidth;

    // Refreshes the first three anchor values from the current leaf position, which collision may
    // have changed. The fourth is left alone because BuildLeafMesh keeps the packed ripple
    // direction there.
    for (std::uint32_t i = 0; i < mesh.m_uiNumVertices; ++i)
    {
        mesh.m_pVertices[i].m_afAnchor[0] = m_vecLeafPos.x;
        mesh.m_pVertices[i].m_afAnchor[1] = m_vecLeafPos.y;
        mesh.m_pVertices[i].m_afAnchor[2] = m_vecLeafPos.z;
    }
    CNode* pParent = GetParentNode();
    // The bone is the parent's at the point where this leaf attaches; a leaf without a parent uses
    // bone 0.
    const std::uint32_t uiBone =
        pParent != nullptr ? pParent->GetChildBoneId(m_fAbsoluteStartPercent + GetCommonEditValue(CE_POSITION), m_uiSeedId) : 0;
    mesh.SetVertexId(std::int32_t(uiBone));
    geometry.AddBatch(batch);
}

void CLeafNode::CollectInstances(LeafInstanceMap& mapInstances) const
{
    // Without a level 0 mesh the sphere stays all zero, and the leaf is still passed on.
    std::array<float, 4> afSphere = {0.0f, 0.0f, 0.0f, 0.0f};
    if (!m_aLodMeshes.empty() && m_aLodMeshes.front().m_pMesh)
        m_aLodMeshes.front().m_pMesh->ComputeBoundingSphere(afSphere);
    CollectLeafInstance(*this, SVector3(afSphere[0], afSphere[1], afSphere[2]), afSphere[3], GetMaterialChoice(),
                        mapInstances);
}

// ---- Drawing ----

void CLeafNode::SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce)
{
    // The state bit keeps a leaf from being queued twice. It is set only after AddRenderBatch, so
    // a leaf turned away by a test below can still be submitted by a later call; bForce skips this
    // test alone.
    if (TestState(NS_BATCHES_SUBMITTED) && !bForce)
        return;
    if (TestState(NS_REMOVED) || TestState(NS_DELETED) || TestState(NS_CULLED) || TestState(NS_STRUCTURE_DIRTY) ||
        TestState(NS_GEOMETRY_DIRTY) || IsHidden() || m_pGenerator == nullptr || m_pGenerator->IsHidden())
        return;
    // A leaf answers to one bucket: m_nRandomBucket 7 with 4 buckets gives bucket 3. The max keeps
    // a count of 0 from dividing by zero and puts the leaf in bucket 0.
    if (nBucket != m_nRandomBucket % std::max(nBucketCount, 1))
        return;
    if (m_aLodMeshes.empty() || !m_aLodMeshes.front().m_pMesh || m_aLodMeshes.front().IsDropped())
        return;
    SSkinMesh* pMesh = m_aLodMeshes.front().m_pMesh.get();
    SBox box;
    GetBoundingBox(box);
    pMesh->SetBounds(box);
    const int nFacing = (m_uLeafState & LS_CAMERA_FACING) != 0 ? 1 : 0;
    // Wind group 0 gives class 8, or 7 when camera-facing; another group gives 10 or 9.
    const std::int32_t nClass = ParamEnum(R_WIND_GROUP) == 0 ? 8 - nFacing : 10 - nFacing;
    m_pGenerator->AddRenderBatch(nClass, nKey, 20, nRow, nBucket, std::uint32_t(GetMaterialChoice()), pMesh, 0, 0, 0);
    SetState(NS_BATCHES_SUBMITTED, true);
}

// Appends a borrowed pointer. BuildLeafMesh frees the mesh when the level becomes dropped, so the
// list must not be kept across a rebuild.
void CLeafNode::CollectLodParts(int nLod, std::vector<SSkinMesh*>& apParts)
{
    if (TestState(NS_REMOVED) || TestState(NS_DELETED) || TestState(NS_CULLED) || nLod < 0 ||
        std::size_t(nLod) >= m_aLodMeshes.size())
        return;
    SLeafLodRecord& record = m_aLodMeshes[std::size_t(nLod)];
    if (record.m_pMesh && !record.IsDropped())
        apParts.push_back(record.m_pMesh.get());
}

void CLeafNode::BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                                   const std::vector<ZelProperty*>* /*pGeneratorProperties*/)
{
    BuildNodeToolbarGroups(aGroups, NodeToolbarShowsGeneration(false),
                           {
                               {"Placement", "Generation:|Placement:|Leaves:|Meshes:"},
                               {"Meshes", "Leaves:|Meshes:"},
                               {"Cards", "Leaves:|Cards:"},
                               {"Lighting", "Normal|Ambient|Lighting|Lightmap"},
                               {"LOD", "Level of Detail:"},
                               {"Animation", "Wind|Growth|Season"},
                           });
}

void CLeafNode::CreateManipulators(SManipulatorHandleList& handles)
{
    if (m_aLodMeshes.empty())
    {
        // -1 marks a leaf without handles; PlaceManipulators returns early on a negative index.
        m_nManipulatorHandles = -1;
        return;
    }
    CNode::CreateManipulators(handles);
    // Three slots, one for each entry of aSetups in PlaceManipulators. The list is remembered by
    // address, so it must outlive its use there.
    handles.m_aHandles.resize(handles.m_aHandles.size() + 3);
    m_pHandles = &handles;
    PlaceManipulators();
}

void CLeafNode::PlaceManipulators()
{
    if (m_pHandles == nullptr)
        return;
    constexpr float kfRadians = 0.017453292f;
    SVector3 vecAttach;
    SMatrix3x3 matAttach = m_matStartFrame;
    CNode* pParent = GetParentNode();
    if (pParent != nullptr && pParent->GetLength() > 0.0f)
    {
        SMatrix3x3 matParentFrame;
        float fValue = 0.0f;
        float fRadius = 0.0f;
        // When the parent cannot supply a frame, both outputs are set again, so nothing the failed
        // call may have written is used.
        if (!pParent->GetAttachmentFrame(GetPositionAlong(), GetAngleAlong(), -1, vecAttach, matAttach,
                                         matParentFrame, fValue, fRadius, nullptr, 0, nullptr, false))
        {
            vecAttach = m_vecLeafPos;
            matAttach = m_matStartFrame;
        }
    }

    const int nFirst = m_nManipulatorHandles;
    const int nCount = m_pHandles->GetCount();
    if (nFirst < 0 || nFirst >= nCount)
        return;
    const SVector3 vecTip = m_vecStartPosition + m_matStartFrame.GetRow(2);
    struct SLeafHandleSetup
    {
        const char* m_szName;
        std::int32_t m_nKind;
        float m_fSize;
        float m_afDrag[2];
        std::uint8_t m_uActive;
        std::int32_t m_nTarget;
        float m_fArc;
    };
    // The Position handle's first drag factor grows with the parent: length 10 gives 300, no
    // parent gives 1.
    const float fParentLength = pParent != nullptr ? pParent->GetLength() * 30.0f : 1.0f;
    const SLeafHandleSetup aSetups[3] = {
        {"Size", 4, 1.0f, {500.0f, 500.0f}, 1, R_LEAVES_SIZE, 35.0f},
        {"Position", 5, 0.25f, {fParentLength, 1000.0f}, 0, -1, 0.0f},
        {"Rotation", 4, 1.0f, {-500.0f, -500.0f}, 1, -1, 63.0f},
    };
    for (int i = 0; i < 3; ++i)
    {
        const int nHandle = nFirst + i;
        // The list may end before all three: with nFirst 4 and 6 handles, 4 and 5 are filled and 6
        // prints the warning.
        if (nHandle >= nCount)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n",
                                    qPrintable(GetName()), nHandle);
            return;
        }
        const SLeafHandleSetup& setup = aSetups[i];
        SManipulatorHandle& handle = m_pHandles->m_aHandles[std::size_t(nHandle)];
        handle.m_nKind = setup.m_nKind;
        handle.m_pNode = this;
        handle.m_strName = QString::fromLatin1(setup.m_szName);
        handle.m_fSize = setup.m_fSize;
        handle.m_afDragFactors[0] = setup.m_afDrag[0];
        handle.m_afDragFactors[1] = setup.m_afDrag[1];
        handle.m_uActive = setup.m_uActive;
        handle.m_nTarget = setup.m_nTarget;
        // The arc is in degrees and becomes a symmetric range in radians: 35 gives about -0.611 to
        // 0.611, and 0 gives an empty range.
        handle.m_afRange[0] = -setup.m_fArc * kfRadians;
        handle.m_afRange[1] = setup.m_fArc * kfRadians;
        handle.m_auFlags[0] = i == 0 ? 1 : 0;
        handle.m_auFlags[1] = 0;
        if (i == 0)
        {
            handle.m_vecPosition = vecAttach;
            handle.m_matFrame = matAttach;
            handle.m_matFrame.RotateX(90.0f);
        }
        else
        {
            handle.m_vecPosition = m_vecStartPosition;
            handle.m_matFrame = m_matStartFrame;
            if (i == 2)
                handle.m_matFrame.RotateY(90.0f);
            handle.m_vecSecondPoint = vecTip;
        }
    }
}

// ---- Collision ----

void CLeafNode::GetCollisionSphere(SVector3& vecCentre, float& fRadius, bool bPlacedPosition, bool bMesh)
{
    // The mesh sphere comes from level 0 and ignores bPlacedPosition; with no mesh it is a zero
    // sphere at the origin.
    if (bMesh)
    {
        std::array<float, 4> afSphere = {0.0f, 0.0f, 0.0f, 0.0f};
        if (!m_aLodMeshes.empty() && m_aLodMeshes.front().m_pMesh)
            m_aLodMeshes.front().m_pMesh->ComputeBoundingSphere(afSphere);
        vecCentre = SVector3(afSphere[0], afSphere[1], afSphere[2]);
        fRadius = afSphere[3];
        return;
    }
    // Without the mesh, the radius is a third of the width: width 3 gives 1. The centre is either
    // the position before collision moved the leaf or the current one.
    fRadius = m_fWidth / 3.0f;
    vecCentre = bPlacedPosition ? m_vecPlacedPos : m_vecLeafPos;
}

void CLeafNode::AddToLeafCluster(std::map<std::array<float, 3>, SLeafCluster>& clusters, bool bRestore)
{
    if (!IsShownForLeafClusters(*this) || m_aLodMeshes.empty() || !m_aLodMeshes.front().m_pMesh ||
        m_aLodMeshes.front().IsDropped())
        return;
    const SSingleLeafCollision settings;
    SLeafClusterMember member;
    if (!MakeSingleLeafMember(*this, *m_aLodMeshes.front().m_pMesh, settings, bRestore, member))
        return;
    // Camera-facing cards turn about the leaf: its sphere is what stays put.
    FitLeafClusterSphereBox(member, m_vecLeafPos);
    // Leaves with the same parent share a key and so one cluster; operator[] creates it for the
    // first of them.
    clusters[LeafClusterKey(GetParentNode())].AddMember(member, settings.m_nStyle, 0);
}

void CLeafNode::RemoveCollisionMember(int /*nCount*/, int /*nIndex*/, bool /*bFlag*/)
{
    MarkCollided();
    if (!m_aLodMeshes.empty() && m_aLodMeshes.front().m_pMesh)
        m_aLodMeshes.front().m_pMesh->ClearVertexAttributes();
}

void CLeafNode::ApplyCollisionPosition(const SVector3& vecPosition)
{
    // Welded leaves, leaves with edits and leaves with an edit code on the ignore-spread parameter
    // keep their position.
    if ((m_uLeafState & LS_WELDED) != 0 || ParamEditCode(R_PLACEMENT_IGNORE_SPREAD) != 0 || HasEdits())
        return;
    // The offset must be taken before m_vecLeafPos is overwritten: from (1, 0, 0) to (3, 0, 0) it
    // is (2, 0, 0). A second call measures from the position the first one left.
    m_vecCollisionOffset = vecPosition - m_vecLeafPos;
    m_vecLeafPos = vecPosition;
    // The origin means "not placed" to the collision pass.
    if (vecPosition == SVector3())
        m_vecLeafPos.z += 0.0001f;
    // Anchors and bounds are updated after the nudge, so they see the final position.
    for (SLeafLodRecord& record : m_aLodMeshes)
    {
        if (record.m_pMesh)
            record.m_pMesh->SetAnchor(m_vecLeafPos, false);
    }
    UpdateLeafBounds();
}

void CLeafNode::RestoreLeafPosition()
{
    if (ParamBool(R_PLACEMENT_IGNORE_SPREAD) || HasEdits())
        return;
    m_vecLeafPos = m_vecPlacedPos;
    m_vecCollisionOffset = SVector3();
    for (SLeafLodRecord& record : m_aLodMeshes)
    {
        if (record.m_pMesh)
            record.m_pMesh->SetAnchor(m_vecLeafPos, false);
    }
}

float CLeafNode::GetStepLengthScale(const PropertyList& aGeneratorProperties) const
{
    // A missing or non-spline property reads as 0, so with both missing the scale is 1.
    const auto value = [&aGeneratorProperties](int nRecord) {
        const ZelProperty* pProperty =
            std::size_t(nRecord) < aGeneratorProperties.size() ? aGeneratorProperties[std::size_t(nRecord)] : nullptr;
        return pProperty != nullptr && pProperty->IsSplineProperty()
                   ? static_cast<const CSplineProperty*>(pProperty)->GetBaseValue()
                   : 0.0f;
    };
    const float fMax = value(R_PLACEMENT_MAX_DISTANCE);
    const float fMin = value(R_PLACEMENT_MIN_DISTANCE);
    // The result does not fall below 1: a maximum of 5 and a minimum of 2 give 4, while a maximum
    // at or below the minimum gives 1.
    return fMax > fMin ? 1.0f + (fMax - fMin) : 1.0f;
}

// ---- Wind ----

void CLeafNode::ApplyWindSettings(PropertyList& aGeneratorProperties, float fChoice, float fReset)
{
    // The fraction is cut off, so 1.9 counts as 1. Choices above 2 set the scalar to 0 and leave
    // the wind group as it was; the others are stored as the group.
    const int nChoice = int(fChoice);
    CSplineProperty* pScalar = LegacyLeafSpline(aGeneratorProperties, R_WIND_SCALAR);
    if (nChoice > 2)
    {
        if (pScalar != nullptr)
            SetLegacyLeafSplineValue(*pScalar, 0.0f);
        return;
    }
    if (std::size_t(R_WIND_GROUP) < aGeneratorProperties.size() && aGeneratorProperties[R_WIND_GROUP] != nullptr)
        aGeneratorProperties[R_WIND_GROUP]->SetInt(nChoice);
    // Choice 1 gets the preset profile each time, the others only when fReset is non-zero. The
    // curve is ensured first because it is dereferenced right after.
    if ((nChoice == 1 || fReset != 0.0f) && pScalar != nullptr)
    {
        pScalar->EnsureProfileCurve();
        pScalar->GetProfileCurve()->SetPreset(1);
    }
}

void CLeafNode::ResetWindScalarCurve(PropertyList& aGeneratorProperties) const
{
    CSplineProperty* pScalar = LegacyLeafSpline(aGeneratorProperties, R_WIND_SCALAR);
    if (pScalar == nullptr)
        return;
    SetLegacyLeafSplineValue(*pScalar, 1.0f);
    if (pScalar->GetVariance() != 0.0f)
        pScalar->SetVariance(0.0f);
    // front() needs at least one curve, so the parent curve is ensured before it.
    pScalar->EnsureParentCurve();
    pScalar->GetParentCurves().front().SetPreset(1);
    pScalar->EnsureProfileCurve();
    ZelBezierSpline& profile = *pScalar->GetProfileCurve();
    profile.Reset();
    profile.AddControlPoint({0.0f, 0.0f}, {1.0f, 0.0f}, 0.5f);
    profile.AddControlPoint({1.0f, 1.0f}, {0.25f, 1.0f}, 0.75f);
    // The profile points were changed through a reference to the curve, not through the property's
    // setters, so the change is announced here.
    pScalar->ValueChanged();
}

void CLeafNode::ResetWindParameter(int nWindMode)
{
    ReloadParameter(R_WIND_SCALAR);
    CNode::ResetWindParameter(nWindMode);
}

// ---- Lightmaps ----

void CLeafNode::ResetLightmapScalars()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // The undo step has to be recorded before ReloadParameter changes the value, and is skipped
    // when there is no override to lose.
    if (IsParameterOverridden(R_LIGHTMAP_WEIGHT) && pApp != nullptr)
        pApp->AddUndo(this, QStringLiteral("reset lightmap scalars"), false);
    ReloadParameter(R_LIGHTMAP_WEIGHT);
    CNode::ResetLightmapScalars();
}

// Works on the generator's list, unlike ResetLightmapScalars, which reloads this leaf's own
// parameter.
void CLeafNode::ResetLightmapWeights(PropertyList& aGeneratorProperties)
{
    CSplineProperty* pWeight = LegacyLeafSpline(aGeneratorProperties, R_LIGHTMAP_WEIGHT);
    if (pWeight == nullptr)
        return;
    SetLegacyLeafSplineValue(*pWeight, 0.0f);
    pWeight->EnsureParentCurve();
    pWeight->GetParentCurves().front().SetPreset(1);
}
