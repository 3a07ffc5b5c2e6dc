/*
 * Turns the geometry's bones into FBX skeleton nodes and ties mesh points to them. WriteBone goes
 * from parent to child and records each bone's start and end node in m_mapBones. AddSkinWeight
 * looks bones up there and gathers weights per node in a cluster map, which WriteSkin makes into a
 * skin deformer. The bones therefore have to be written before points are weighted.
 */
#include "export/fbx/CTreeGeometryFBXExporter.h"

#include "export/fbx/CFbxRecordWriter.h"
#include "export/fbx/CFbxScene.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"

#include <cmath>
#include <set>

namespace
{
SFbxObject& AddBoneAttribute(CFbxScene& scene, bool bRoot, float fRadius)
{
    SFbxObject& skeleton = scene.AddObject("NodeAttribute", "NodeAttribute", "", bRoot ? "Root" : "LimbNode");
    // A radius of 0.05 is written as a Size of 5.0.
    skeleton.SetDouble("Size", "double", "Number", double(fRadius) * 100.0);
    // The callback runs after this function has returned, so bRoot is captured by value.
    skeleton.m_fnBody = [bRoot](CFbxRecordWriter& w)
    {
        w.BeginRecord("TypeFlags");
        if (bRoot)
            w.AddString("Null");
        w.AddString("Skeleton");
        if (bRoot)
            w.AddString("Root");
        w.EndRecord();
    };
    return skeleton;
}
} // namespace

void CTreeGeometryFBXExporter::WriteBone(const SExportBone& bone, const SExportBone* pParentBone,
                                         SFbxObject* pParentStart, SFbxObject* pParentEnd)
{
    // A bone table with a cycle would recurse for ever: every bone is written once.
    if (m_mapBones.count(int(bone.m_uiId)) != 0)
    {
        WarnBrokenBoneChain(bone.m_uiId);
        return;
    }
    // The offset is measured from the parent's start, not its end. A bone without a parent keeps
    // its own start position.
    std::array<double, 3> adOffset = {double(bone.m_vecStart.x), double(bone.m_vecStart.y), double(bone.m_vecStart.z)};
    if (pParentBone != nullptr)
        for (int i = 0; i < 3; ++i)
            adOffset[std::size_t(i)] = double(bone.m_vecStart[i]) - double(pParentBone->m_vecStart[i]);

    SFbxObject* pStart = nullptr;
    // A child that begins exactly where its parent ends reuses the parent's end node. With a
    // parent from (0,0,0) to (0,0,2) and a child starting at (0,0,2), the offset (0,0,2) equals
    // the end node's translation. Both sides come from the same subtraction in double, so equal
    // input compares equal.
    if (pParentBone != nullptr && pParentEnd != nullptr && pParentEnd->m_adTranslation == adOffset &&
        bone.m_pNode == pParentBone->m_pNode)
        pStart = pParentEnd;
    else
    {
        const bool bSceneRoot = pParentBone == nullptr && m_pRootBoneNode == nullptr;
        SFbxObject& skeleton = AddBoneAttribute(*m_pScene, bSceneRoot, bone.m_fRadius);
        // A detached child hangs under the parent's start because adOffset was measured from
        // there; under the end node it would be shifted by the parent's length too.
        SFbxObject* pUnder = pParentBone != nullptr ? pParentStart : m_pRootBoneNode;
        const std::string strName = bSceneRoot ? std::string("Root") : "Bone_" + std::to_string(bone.m_uiId) + "_Start";
        SFbxObject& start = m_pScene->AddModel(strName, bSceneRoot ? "Root" : "LimbNode", pUnder);
        start.m_adTranslation = adOffset;
        m_pScene->SetAttribute(start, skeleton);
        pStart = &start;
    }
    SFbxObject& endSkeleton = AddBoneAttribute(*m_pScene, false, bone.m_fRadius);
    SFbxObject& end = m_pScene->AddModel("Bone_" + std::to_string(bone.m_uiId) + "_End", "LimbNode", pStart);
    for (int i = 0; i < 3; ++i)
        end.m_adTranslation[std::size_t(i)] = double(bone.m_vecEnd[i]) - double(bone.m_vecStart[i]);
    m_pScene->SetAttribute(end, endSkeleton);
    // Stored before the children are visited, so a cycle is caught by the check at the top.
    m_mapBones[int(bone.m_uiId)] = SFbxBoneNodes{bone, pStart, &end};

    for (std::uint32_t uChild : bone.m_aChildIds)
    {
        // A copy: a missing id inserts an empty record into the table being walked.
        const SExportBone child = m_pGeometry->m_mapBones[uChild];
        WriteBone(child, &m_mapBones[int(bone.m_uiId)].m_bone, pStart, &end);
    }
}

void CTreeGeometryFBXExporter::WarnBrokenBoneChain(std::uint32_t uBoneId)
{
    if (m_bWarnedBoneChain)
        return;
    // Later broken chains stay silent while this is set, so the message names just the first bone
    // met.
    m_bWarnedBoneChain = true;
    ZelSysApp::PrintMessage(ZelSysApp::Get(),
                            "<warning>Bone %u has no unbroken chain to a root bone; its weights were left out.\n",
                            uBoneId);
}

// Climbs the parent ids until one is 0: bone 7 with parent 3, whose own parent is 0, gives 3. A
// result of 0 means that a bone on the way was not written or that the chain loops.
std::uint32_t CTreeGeometryFBXExporter::FindRootBone(std::uint32_t uBoneId)
{
    std::set<std::uint32_t> setSeen;
    for (std::uint32_t uId = uBoneId;;)
    {
        const auto it = m_mapBones.find(int(uId));
        if (it == m_mapBones.end() || !setSeen.insert(uId).second)
            return 0;
        if (it->second.m_bone.m_uiParentId == 0)
            return uId;
        uId = it->second.m_bone.m_uiParentId;
    }
}

void CTreeGeometryFBXExporter::AddSkinWeight(const float afPosition[3], std::uint32_t uBoneId, int nControlPoint,
                                             SFbxClusterMap& clusters)
{
    if (m_mapBones.empty())
        return;
    auto AddPair = [&](SFbxObject* pLink, double dWeight)
    {
        // Clusters are keyed by node id, so two bones that start at the same shared node add to
        // one cluster. Indices and weights are parallel arrays and must grow together.
        SFbxCluster& cluster = clusters[pLink->m_nId];
        cluster.m_pLink = pLink;
        cluster.m_anIndices.push_back(nControlPoint);
        cluster.m_adWeights.push_back(dWeight);
    };
    // Id 0 binds the point to the root node or, without one, to the root above the first bone in
    // the table.
    if (uBoneId == 0)
    {
        if (m_pRootBoneNode != nullptr)
        {
            AddPair(m_pRootBoneNode, 1.0);
            return;
        }
        uBoneId = FindRootBone(std::uint32_t(m_mapBones.begin()->first));
    }
    const auto it = m_mapBones.find(int(uBoneId));
    if (uBoneId == 0 || it == m_mapBones.end())
    {
        WarnBrokenBoneChain(uBoneId);
        return;
    }
    const SFbxBoneNodes& nodes = it->second;
    // A game engine binds a point wholly to one bone.
    if (!m_pGeometry->m_sOptions.m_bFbxBonesSmooth || IsGameExporter())
    {
        AddPair(nodes.m_pStart, 1.0);
        return;
    }
    const SExportBone& bone = nodes.m_bone;
    float fLength = 0.0f;
    float fSquared = 0.0f;
    float fDistance = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        fSquared += (bone.m_vecEnd[i] - bone.m_vecStart[i]) * (bone.m_vecEnd[i] - bone.m_vecStart[i]);
        fDistance += (afPosition[i] - bone.m_vecStart[i]) * (afPosition[i] - bone.m_vecStart[i]);
    }
    if (fSquared > 0.0f)
        fLength = std::sqrt(fSquared);
    fDistance = std::sqrt(fDistance);
    // The bone's share is the square root of distance over length. On a bone of length 2, a point
    // 0.5 from the start gives t = 0.25 and w = 0.5, so bone and parent get half each.
    float t = fDistance / fLength;
    // 0 / 0 and d / 0 both count as the bone's far end.
    if (std::isnan(t))
        t = 1.0f;
    // NaN would pass through this clamp unchanged, which is why it is replaced first.
    t = std::max(std::min(t, 1.0f), 0.0f);
    const float w = t < 0.00001f ? 0.00001f : std::sqrt(t);
    AddPair(nodes.m_pStart, double(w));
    if (bone.m_uiParentId != 0)
    {
        const auto itParent = m_mapBones.find(int(bone.m_uiParentId));
        if (itParent == m_mapBones.end())
        {
            WarnBrokenBoneChain(bone.m_uiParentId);
            return;
        }
        AddPair(itParent->second.m_pStart, double(1.0f - w));
    }
}

void CTreeGeometryFBXExporter::WriteSkin(SFbxObject& geometry, const SFbxClusterMap& clusters, SFbxObject& meshModel)
{
    SFbxObject& skin = m_pScene->AddObject("Deformer", "Deformer", "", "Skin");
    skin.m_fnHead = [](CFbxRecordWriter& w)
    {
        w.BeginRecord("Version");
        w.AddInt32(101);
        w.EndRecord();
        w.BeginRecord("Link_DeformAcuracy");
        w.AddDouble(50.0);
        w.EndRecord();
        w.BeginRecord("SkinningType");
        w.AddString("Linear");
        w.EndRecord();
    };
    m_pScene->Connect(skin, geometry);
    m_apPoseNodes.push_back(&meshModel);
    // Each callback below holds its own copy of the cluster, as the caller's map need not live
    // until the file is written.
    for (const auto& [nLinkId, cluster] : clusters)
    {
        SFbxObject& fbxCluster = m_pScene->AddObject("Deformer", "SubDeformer", "", "Cluster");
        // The matrices are taken when the file is written, after the axis conversion.
        fbxCluster.m_fnHead = [cluster, pMesh = &meshModel](CFbxRecordWriter& w)
        {
            w.BeginRecord("Version");
            w.AddInt32(100);
            w.EndRecord();
            w.BeginRecord("UserData");
            w.AddString("");
            w.AddString("");
            w.EndRecord();
            w.BeginRecord("Indexes");
            w.AddArray(cluster.m_anIndices);
            w.EndRecord();
            w.BeginRecord("Weights");
            w.AddArray(cluster.m_adWeights);
            w.EndRecord();
            const SFbxMatrix link = CFbxScene::GlobalMatrix(*cluster.m_pLink);
            // Takes mesh space into the space of the link. With the mesh at the origin and an
            // unrotated, unscaled link at (0,0,3), the result is a translation by (0,0,-3).
            const SFbxMatrix transform = link.Inverse() * CFbxScene::GlobalMatrix(*pMesh);
            w.BeginRecord("Transform");
            w.AddArray(transform.m_ad.data(), 16);
            w.EndRecord();
            w.BeginRecord("TransformLink");
            w.AddArray(link.m_ad.data(), 16);
            w.EndRecord();
        };
        m_pScene->Connect(fbxCluster, skin);
        m_pScene->Connect(*cluster.m_pLink, fbxCluster);
        m_apPoseNodes.push_back(cluster.m_pLink);
    }
}
