#pragma once

#include "export/fbx/CFbxStagedFiles.h"
#include "geometry/CTreeGeometryExporter.h"
#include "geometry/SExportBone.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CFbxScene;
struct SFbxMeshData;
struct SFbxNodeCache;
struct SFbxObject;
struct SGeometryNode;

// The two nodes that stand for one bone in the file, with the bone they were made for.
struct SFbxBoneNodes
{
    SExportBone m_bone;
    SFbxObject* m_pStart = nullptr;
    SFbxObject* m_pEnd = nullptr;
};

// The control points and weights one bone node receives in one mesh.
struct SFbxCluster
{
    SFbxObject* m_pLink = nullptr;
    std::vector<std::int32_t> m_anIndices;
    std::vector<double> m_adWeights;
};
// Clusters by the id of their link node, so their order never depends on addresses.
using SFbxClusterMap = std::map<std::int64_t, SFbxCluster>;

// FBX for content-creation pipelines: the whole hierarchy with materials, skeleton and skin, leaf
// references, branch spines and wind caches, written by our own binary FBX writer.
class CTreeGeometryFBXExporter : public CTreeGeometryExporter
{
public:
    CTreeGeometryFBXExporter();
    ~CTreeGeometryFBXExporter() override;

    bool IsGameExporter() const override { return false; }
    // Only a wind animation moves the vertices by their wind values.
    bool ReadsVertexMotion(const SExportOptions& sOptions) const override;
    std::string GetExtension() const override { return "fbx"; }
    std::string GetMenuName() const override { return "    Autodesk FBX"; }
    bool Export(CTreeGeometry& geometry, const std::string& strPath) override;
    void DeclareOptions(std::set<int>& setOptions) const override;
    // The scene names its point caches by absolute path; its staged files go into place whole.
    // Only the animated scene names its point caches by absolute path.
    bool WritesInPlace(const SExportOptions& sOptions) const override;

    bool ExportGeometry();
    // One bind pose for every skinned mesh and the bones its clusters link to.
    void WriteBindPose();

    // ---- Materials ----
    // The material side file and the materials; false stops the export.
    virtual bool WriteMaterials();
    void CreateMaterials();

    // ---- Skeleton and skin ----
    void WriteBone(const SExportBone& bone, const SExportBone* pParentBone, SFbxObject* pParentStart,
                   SFbxObject* pParentEnd);
    void AddSkinWeight(const float afPosition[3], std::uint32_t uBoneId, int nControlPoint, SFbxClusterMap& clusters);

    // ---- Nodes ----
    virtual void WriteNode(const SGeometryNode& node, SFbxObject* pParent);

    // ---- Caches ----
    struct SCacheNames
    {
        // Relative to the export's folder, and absolute.
        std::string m_strRelativeFolder;
        std::string m_strFolder;
    };
    // Folder names for the caches of a node; the node name becomes one safe path component.
    static SCacheNames CacheFolders(const std::string& strExportPath, const std::string& strNodeName);

protected:
    // For a flavour that registers itself in its own registry.
    explicit CTreeGeometryFBXExporter(bool bRegisterAsPlain);
    // Before anything is built; false ends the export.
    virtual bool BeginExport() { return true; }
    // After every node is written; false fails the export.
    virtual bool FinishNodes() { return true; }
    // The node's polygons by material, with the material of each on the model: a quad whose
    // corners 1 and 2 share a point is written as the triangle of the others.
    void BuildPolygons(const SGeometryNode& node, SFbxObject& model, SFbxMeshData& data);
    static void SetPhongDefaults(SFbxObject& material);
    void AddFileTexture(SFbxObject& material, const std::string& strName, const std::string& strFile,
                        const std::string& strProperty);

    // ---- Nodes ----
    SFbxObject& WriteMesh(const SGeometryNode& node, SFbxObject& model);
    void WriteLeafReferences(const SGeometryNode& node, SFbxObject& model);
    SFbxObject& WriteSpine(const SGeometryNode& node, SFbxObject& model, SFbxObject* pParent);
    void WriteSkin(SFbxObject& geometry, const SFbxClusterMap& clusters, SFbxObject& meshModel);
    // A position in model space moved into the file: less the node's origin without bones, times
    // the export transform.
    void TransformPoint(const float afIn[3], const SGeometryNode& node, double adOut[3]) const;
    // The root bone reached from a bone id through its parents; 0 when the chain is broken.
    std::uint32_t FindRootBone(std::uint32_t uBoneId);
    void WarnBrokenBoneChain(std::uint32_t uBoneId);

    // ---- Caches ----
    void SetUpSpineCache(const SGeometryNode& node, SFbxObject& curve, SFbxNodeCache& cache);
    void WriteNodeCaches(const SGeometryNode& node, SFbxObject* pMesh, SFbxNodeCache& cache);
    // The cache object and its deformer, attached to the geometry when there is one.
    SFbxObject& AddCache(const std::string& strName, SFbxObject* pGeometry);
    // Steps the wind through every frame and hands each frame's mesh points and, with a spine,
    // its curve points to the callback (three floats each, in the file's space).
    void RunCacheFrames(const SGeometryNode& node, bool bSpine,
                        const std::function<void(const std::vector<float>&, const std::vector<float>&)>& fnFrame);

    std::string m_strPath;
    CTreeGeometry* m_pGeometry = nullptr;
    std::unique_ptr<CFbxScene> m_pScene;
    std::map<int, SFbxObject*> m_mapMaterials;
    bool m_bAnimated = false;
    int m_nProgressStep = 0;
    int m_nProgressTotal = 1;
    std::map<int, SFbxBoneNodes> m_mapBones;
    SFbxObject* m_pRootBoneNode = nullptr;
    bool m_bWarnedBoneChain = false;
    bool m_bCancelled = false;
    // Skinned mesh nodes and bone nodes, for the bind pose.
    std::vector<SFbxObject*> m_apPoseNodes;
    // Every file of the export, put in place together once all are written.
    CFbxStagedFiles m_files;

private:
    bool m_bRegisteredAsPlain = false;
};
