#pragma once

#include "assets/CFbxSceneLoaderAPI.h"
#include "export/fbx/SFbxMatrix.h"
#include "export/fbx/SFbxRecord.h"
#include "export/fbx/SFbxSceneData.h"

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One FBX file (binary or text) read into a scene of our own: nodes with their full transforms,
// meshes, skins, blend shapes, cameras and animation. The scene is turned Z-up and its polygons
// cut into triangles; units stay the file's. The file is untrusted: every size, count and index
// is checked, and a damaged file yields a message and nothing else. Loaders share no state.
class CFbxSceneLoader : public CFbxSceneLoaderAPI
{
public:
    enum EStatus
    {
        Unloaded = 0,
        ReadyToImport = 1,
        Loaded = 2
    };

    // Orthographic cameras are framed for this nominal window.
    CFbxSceneLoader(const std::string& strPath, int nWindowWidth = 720, int nWindowHeight = 486);
    // The bytes of a file already read; the name is what messages call it and where point caches
    // are looked for.
    CFbxSceneLoader(const std::string& strPath, std::vector<char> acBytes, int nWindowWidth = 720,
                    int nWindowHeight = 486);
    ~CFbxSceneLoader() override;

    // The factory that mesh loading and the capture camera use.
    static std::unique_ptr<CFbxSceneLoaderAPI> MakeFbxSceneLoader(const std::string& strPath);
    // Installs that factory; the program does it once at start.
    static void InstallFactory();

    EStatus GetStatus() const { return m_eStatus; }
    // Why the last import failed; empty after a good one.
    const std::string& GetError() const { return m_strError; }
    std::uint32_t GetVersion() const { return m_uVersion; }
    const std::vector<std::string>& GetAnimStackNames() const { return m_astrStackNames; }
    std::int64_t GetStartTime() const { return m_nStart; }
    std::int64_t GetStopTime() const { return m_nStop; }
    std::int64_t GetCurrentTime() const { return m_nCurrentTime; }
    std::int64_t GetPointCacheStart() const { return m_nCacheStart; }
    std::int64_t GetPointCacheStop() const { return m_nCacheStop; }
    // The camera named by the scene's default-camera setting: a camera node's index in the node
    // table, or -1 - n for producer view n (0 perspective, then top, bottom, front, back, right,
    // left); no such camera answers INT_MIN.
    int FindDefaultCamera() const;

    // CFbxSceneLoaderAPI
    bool IsOpen() const override { return m_eStatus != Unloaded; }
    bool LoadFile() override;
    void ExtractMesh(CAssets::SMeshLod& lod) override;
    std::vector<std::string> GetCameraNames() const override;
    int GetAnimStackCount() const override { return int(m_astrStackNames.size()); }
    bool SetCurrentAnimStack(int nIndex) override;
    bool SetCurrentCamera(const std::string& strName) override;
    void SetCurrentTime(int nFrame) override;
    int GetStartFrame() const override;
    int GetStopFrame() const override;
    bool EvaluateCamera(float fScale, SCameraView& view) override;

private:
    // ---- Reading ----
    void Open(std::vector<char> acBytes);
    bool ParseRecords();
    bool BuildObjects();
    bool BuildNodes();
    bool BuildMeshes();
    bool BuildMesh(const SFbxSceneObject& geometry, SFbxMesh& mesh);
    bool BuildDeformers(int nGeometry, SFbxMesh& mesh);
    bool BuildCurves();
    void ReadGlobalSettings();
    void CollectStacks();
    void WidenSpanByPointCaches();
    bool Fail(const std::string& strReason);
    // The first value of a record as numbers; false when it is no array.
    static bool ReadDoubles(const SFbxRecord* pRecord, std::vector<double>& adOut);
    static bool ReadInts(const SFbxRecord* pRecord, std::vector<std::int64_t>& anOut);

    // ---- Animation and transforms ----
    double TicksPerSecond() const { return m_dTicksPerSecond; }
    // The property's value at a time on a layer: its static value with the layer's curves on top.
    std::array<double, 3> EvaluateProperty(int nObject, const char* pName, int nLayer, std::int64_t nTime,
                                           const std::array<double, 3>& adDefault, bool* pAnimated = nullptr) const;
    // Whether a curve on the layer drives the property (any channel).
    bool HasCurve(int nObject, const char* pName, int nLayer) const;
    // The curves on the layer that drive the property, each with the component it drives.
    std::vector<std::pair<int, int>> LayerCurves(int nObject, const char* pName, int nLayer) const;
    // The layers that move nodes: the current stack's, else the first stack's, in their order.
    const std::vector<int>& TransformLayers() const;
    // The property as the layers leave it: the first replaces the static value, each later one
    // adds to it or blends towards its own value by its weight; muted layers count nothing.
    std::array<double, 3> EvaluateLayeredProperty(int nObject, const char* pName, std::int64_t nTime,
                                                  const std::array<double, 3>& adDefault) const;
    // The animation layers of a stack, in connection order.
    std::vector<int> LayersOfStack(int nStack) const;
    SFbxMatrix LocalTransform(int nNode, std::int64_t nTime) const;
    SFbxMatrix GlobalTransform(int nNode, std::int64_t nTime) const;
    SFbxMatrix GeometricOffset(int nNode) const;
    // Global transform times geometric offset.
    SFbxMatrix WorldMatrix(int nNode, std::int64_t nTime) const { return GlobalTransform(nNode, nTime) * GeometricOffset(nNode); }

    // ---- Meshes ----
    void AppendNodeMeshes(int nNode, std::string strFilter, CAssets::SMeshLod& lod) const;
    void CollectAnchorNodes(int nNode, std::map<std::string, int>& mapGroups, CAssets::SMeshLod& lod) const;
    bool IsMarkerNode(int nNode) const;
    void ApplyBlendShapes(const SFbxMesh& mesh, std::vector<std::array<double, 3>>& aPoints) const;
    // matOffset is the mesh node's geometric offset, which its bind matrix leaves out.
    void ApplySkinning(const SFbxMatrix& matWorld, const SFbxMatrix& matOffset, const SFbxMesh& mesh,
                       std::vector<std::array<double, 3>>& aPoints) const;
    SFbxMatrix ComputeClusterTransform(const SFbxMatrix& matWorld, const SFbxMatrix& matOffset,
                                       const SFbxSkinCluster& cluster) const;
    void DeformLinear(const SFbxMatrix& matWorld, const SFbxMatrix& matOffset, const SFbxMesh& mesh,
                      std::vector<std::array<double, 3>>& aPoints) const;
    void DeformDualQuaternion(const SFbxMatrix& matWorld, const SFbxMatrix& matOffset, const SFbxMesh& mesh,
                              std::vector<std::array<double, 3>>& aPoints) const;

    // ---- Cameras ----
    int ResolveCurrentCamera() const;

    std::string m_strPath;
    EStatus m_eStatus = Unloaded;
    std::string m_strError;
    std::vector<char> m_acBytes;
    bool m_bBinary = false;
    std::uint32_t m_uVersion = 0;
    int m_nWindowWidth = 720;
    int m_nWindowHeight = 486;

    // The record tree; objects point into it, so it stays where it is.
    std::unique_ptr<SFbxRecord> m_pRoot;
    std::vector<SFbxSceneObject> m_aObjects;
    std::map<std::string, std::map<std::string, const SFbxRecord*, std::less<>>> m_mapTemplates;
    std::vector<SFbxNode> m_aNodes;
    // Per object: its node under the root, -1 for every other object.
    std::vector<int> m_anNodeOfObject;
    std::vector<int> m_anCameraNodes;
    std::vector<SFbxMesh> m_aMeshes;
    // Per object: its curve's index, -1 when the object is no curve.
    std::vector<int> m_anCurveOfObject;
    std::vector<SFbxCurve> m_aCurves;
    // Turns the file's axes into Z up; applied above the root.
    SFbxMatrix m_matAxis;
    bool m_bMirrored = false;
    double m_dTicksPerSecond = 46186158000.0;
    double m_dFrameRate = 30.0;
    std::string m_strDefaultCamera;
    // The file's global settings as an object, for their property list.
    SFbxSceneObject m_globalSettings;

    // Animation stacks (object indices) with their names, the current one's first layer.
    std::vector<int> m_anStacks;
    std::vector<std::string> m_astrStackNames;
    int m_nCurrentLayer = -1;
    std::vector<int> m_anCurrentLayers;
    // The layers of the first stack, which move nodes while no stack is current.
    std::vector<int> m_anDefaultLayers;
    // Global transforms of the last time asked for, each marked with the stamp it was made under.
    mutable std::vector<SFbxMatrix> m_aGlobalCache;
    mutable std::vector<std::uint32_t> m_auGlobalStamps;
    mutable std::uint32_t m_uGlobalStamp = 0;
    mutable std::int64_t m_nGlobalTime = 0;
    mutable int m_nGlobalLayer = -2;
    std::int64_t m_nStart = 0;
    std::int64_t m_nStop = 0;
    std::int64_t m_nCurrentTime = 0;
    std::int64_t m_nCacheStart = std::numeric_limits<std::int64_t>::max();
    std::int64_t m_nCacheStop = -std::numeric_limits<std::int64_t>::max();
};
