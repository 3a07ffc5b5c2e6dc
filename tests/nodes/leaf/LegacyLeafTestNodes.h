#pragma once

#include "assets/CAssets.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "nodes/leaf/CLeafNode.h"
#include "nodes/SNodeEdit.h"
#include "tests/nodes/TestNode.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace LegacyLeafTests
{
// A straight upright limb of length 10 at the origin that reports a radius. A child at
// (position, angle 0) sits at height 10 x position with rows X = +Y, Y = +Z (up the limb), Z = +X.
class CLegacyLeafParent : public CTestNode
{
public:
    float GetLength() const override { return 10.0f; }
    bool GetAttachmentFrame(float fPosition, float /*fAngle*/, int, SVector3& vecPosition, SMatrix3x3& matFrame,
                            SMatrix3x3& matParentFrame, float& fAttachValue, float& fAttachRadius, void*,
                            std::uint32_t, CGenerator*, bool) override
    {
        vecPosition = SVector3(0.0f, 0.0f, 10.0f * fPosition);
        matFrame.SetRow(0, SVector3(0.0f, 1.0f, 0.0f));
        matFrame.SetRow(1, SVector3(0.0f, 0.0f, 1.0f));
        matFrame.SetRow(2, SVector3(1.0f, 0.0f, 0.0f));
        matParentFrame = matFrame;
        fAttachValue = fPosition;
        fAttachRadius = m_fRadius;
        return true;
    }

    float m_fRadius = -1.0f;
};

// A legacy leaf whose settings a test sets directly; geometry id 5 names m_mesh.
class CTestLegacyLeaf : public CLeafNode
{
public:
    using CLeafNode::m_aLodMeshes;
    using CLeafNode::m_nGeometryId;
    using CLeafNode::m_nGeometryOverride;
    using CLeafNode::m_uLeafState;
    using CLeafNode::m_vecCollisionOffset;
    using CLeafNode::m_vecLeafDir;
    using CLeafNode::m_vecLeafPos;
    using CNode::m_fAbsoluteStartPercent;
    using CNode::m_fAngleStartPercent;
    using CNode::m_fAttachRadius;
    using CNode::m_fRelativeStartPercent;
    using CNode::m_matStartFrame;
    using CNode::m_nPlacementCode;
    using CNode::m_vecEdits;
    using CNode::m_vecStartPosition;

    CTestLegacyLeaf()
    {
        // Plain settings: nothing random, nothing smoothed.
        SetBool(R_LEAVES_FLIP, false);
        SetFloat(R_PLACEMENT_ANGLE, 0.0f);
        SetFloat(R_LIGHTING_LOCAL_SMOOTHING, 0.0f);
        SetFloat(R_LIGHTING_GLOBAL_SMOOTHING, 0.0f);
        SetFloat(R_LIGHTING_CARD_SMOOTHING, 0.0f);
        SetFloat(R_CARDS_JITTER, 0.0f);
    }

    const SMeshInfo* ResolveLeafMesh(std::int32_t nGeometry) const override
    {
        return nGeometry == 5 ? (m_pMesh ? m_pMesh.get() : nullptr) : CLeafNode::ResolveLeafMesh(nGeometry);
    }

    void SetFloat(int nRecord, float fValue) { GetParameters()[nRecord].m_base.SetFloat(fValue); }
    void SetInt(int nRecord, std::int32_t nValue) { GetParameters()[nRecord].m_base.SetInt(nValue); }
    void SetBool(int nRecord, bool bValue) { GetParameters()[nRecord].m_base.SetBool(bValue); }
    // A per-node edit of the record holding the code or offset nValue.
    void SetEditCode(int nRecord, std::int32_t nValue)
    {
        SNodeEdit edit;
        edit.m_value.SetInt(nValue);
        m_vecEdits.push_back(edit);
        GetParameters()[nRecord].m_nEditIndex = std::int16_t(m_vecEdits.size() - 1);
    }
    void SetEditOffset(int nRecord, float fValue)
    {
        SNodeEdit edit;
        edit.m_value.SetFloat(fValue);
        m_vecEdits.push_back(edit);
        GetParameters()[nRecord].m_nEditIndex = std::int16_t(m_vecEdits.size() - 1);
    }

    std::unique_ptr<SMeshInfo> m_pMesh;
};

// One leaf on one parent at a position along it; removed from the parent again on destruction.
struct SLegacyLeafRig
{
    explicit SLegacyLeafRig(float fPosition = 0.5f)
    {
        leaf.m_fAbsoluteStartPercent = fPosition;
        leaf.m_fRelativeStartPercent = fPosition;
        parent.SetState(CNode::NS_VALID_POSITION, true);
        parent.AddChild(&leaf, true);
    }
    ~SLegacyLeafRig() { parent.RemoveChild(&leaf, true); }
    SLegacyLeafRig(const SLegacyLeafRig&) = delete;
    SLegacyLeafRig& operator=(const SLegacyLeafRig&) = delete;

    void PlaceAndBuild()
    {
        leaf.ComputeSpine();
        leaf.BuildGeometry(0xff);
    }

    CLegacyLeafParent parent;
    CTestLegacyLeaf leaf;
};
} // namespace LegacyLeafTests
