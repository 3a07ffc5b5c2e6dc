#pragma once

#include "mesh/SSkinMesh.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SMeshChoiceSlot.h"
#include "nodes/SNodeParameter.h"
#include "nodes/TNodeType.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

struct SMeshInfo;

// The node of type "Proxy" (deprecated): a placeholder at a node position, a three-sided spike or a
// mesh asset turned by three rotations. The model culls overlapping proxies by their collision
// spheres, heaviest first, and the forest export writes one instance row per proxy.
class CProxyNode : public TNodeType<CProxyNode, NODE_TYPE_PROXY>
{
public:
    enum ERecord
    {
        R_SPIKE_HEIGHT,
        R_SPIKE_RADIUS,
        R_MESH,
        R_ROTATION_UP,
        R_ROTATION_OUT,
        R_ROTATION_RIGHT,
        R_GLOBAL_SCALE,
        R_SELF_SCALE,
        R_WEIGHT_SCALE,
        R_ALLOW,
        RECORD_COUNT
    };

    CProxyNode();
    ~CProxyNode() override;

    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();

    // ---- Display-object interface and documents ----
    void Update() override;
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                            const std::vector<ZelProperty*>* pGeneratorProperties) override;

    // ---- Override slots: 0 is the generator's mesh choice (value) and the node's override (float) ----
    void SetCustomValue(int nId, std::int32_t nValue) override { m_meshChoice.SetValue(nId, nValue); }
    void SetCustomFloat(int nId, float fValue) override { m_meshChoice.SetFloat(nId, fValue); }
    std::int32_t GetCustomValue(int nId) const override { return m_meshChoice.GetValue(nId); }
    float GetCustomFloat(int nId) const override { return m_meshChoice.GetFloat(nId); }
    std::int32_t GetMeshOverride() const override { return m_meshChoice.m_nOverride; }
    int GetMeshParameterIndex() const override { return R_MESH; }
    std::int32_t GetMeshId() const { return m_meshChoice.Resolve(); }

    // ---- Type answers ----
    bool HasValidPosition() const override { return TestState(NS_VALID_POSITION); }
    // The scaled spike height.
    float GetSizeMeasure() const override { return m_fScaledHeight; }
    bool IsDrawable(bool bWithAncestors) const override;
    bool AcceptsChildGenerators() const override { return false; }

    // ---- Proxy culling ----
    bool IsProxy() const override { return true; }
    // The collision radius.
    float GetProxyRadius() const override { return m_fCollisionRadius; }
    // The collision weight: heavier proxies are kept first.
    float GetProxySortKey() const override { return m_fCollisionWeight; }
    // Obeys "Collision:Allow": a proxy that may not collide is never culled.
    void SetCulled(bool bCulled) override;

    // ---- Passes ----
    void ComputeSpine() override;
    void BuildGeometry(std::uint8_t uState) override;
    // Proxies place no children.
    bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId, CGenerator* pGenerator,
                            bool bFlag) override;

    // ---- Drawing, export and handles ----
    void SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce) override;
    void CollectRenderParts(std::vector<SSkinMesh*>& apParts) override;
    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    // One forest row (position, frame rows, size scalar) under the name of what the proxy stands for.
    void CollectWorldBuildingData(SWorldBuildingData& data, std::int32_t nNameSource,
                                  const QString& strFolder) override;
    // Kind 0: the mesh file relative to the folder; 1: the mesh's name; 2: the row material's name;
    // the generator's name otherwise.
    QString GetInstanceName(std::int32_t nKind, const QString& strFolder) const;
    void CreateManipulators(SManipulatorHandleList& handles) override;
    void UpdateManipulators() override;
    int GetManipulatorKind() const override { return 0; }

    // ---- State for callers and tests ----
    const SSkinMesh& GetProxyMesh() const { return m_mesh; }
    bool IsMeshMode() const { return m_bMeshMode; }
    float GetCollisionRadius() const { return m_fCollisionRadius; }
    float GetCollisionWeight() const { return m_fCollisionWeight; }
    float GetScaledRadius() const { return m_fScaledRadius; }

protected:
    float ParamFloat(int nRecord) const { return m_aParameters[std::size_t(nRecord)].GetFloat(m_vecEdits); }
    bool ParamBool(int nRecord) const { return m_aParameters[std::size_t(nRecord)].GetBool(m_vecEdits); }
    const SMeshInfo* FindMeshAsset(std::int32_t nMeshId) const;
    void BuildProxyGeometry();
    void BuildSpike();
    // False when the asset has no usable first level.
    bool BuildMeshProxy();
    void UpdateBoundingBox();

    std::array<SNodeParameter, RECORD_COUNT> m_aParameters;
    SMeshChoiceSlot m_meshChoice;
    SSkinMesh m_mesh;
    bool m_bMeshMode = false;
    float m_fScaledHeight = 0.0f;
    float m_fScaledRadius = 0.0f;
    float m_fCollisionRadius = 0.0f;
    float m_fCollisionWeight = 0.0f;
    float m_fGlobalScale = 1.0f;
    SManipulatorHandleList* m_pHandles = nullptr; // not owned; the manipulator's list
};
