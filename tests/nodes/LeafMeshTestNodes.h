/*
 * Supplies a parent limb with simple closed-form geometry, a leaf mesh node whose inherited state
 * tests can reach, and a rig joining many such leaves to one parent. Leaves ask the parent for a
 * frame by position and angle, both given as fractions, so a test can work out the expected
 * placement by hand. The rig owns the leaves and has to detach them before they are destroyed.
 */
#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "nodes/leafmesh/CLeafMeshNode.h"
#include "nodes/IGrowthSource.h"
#include "nodes/SGrowthState.h"
#include "nodes/SNodeParameter.h"
#include "tests/nodes/TestNode.h"

#include <cmath>
#include <memory>
#include <vector>

namespace LeafMeshTests
{
// A straight upright limb of length 10 at the origin. A child at (position, angle) sits at height
// 10 × position, facing out at the angle around the limb: rows X across, Y up the limb, Z out.
class CLeafTestParent : public CTestNode, public IGrowthSource
{
public:
    float GetLength() const override { return 10.0f; }
    // The angle is in turns. Angle 0 gives X = (0,1,0), Y = (0,0,1), Z = (1,0,0); 0.25 turns Z to
    // (0,1,0) and X to (-1,0,0), with Y still up the limb.
    static SMatrix3x3 FrameAt(float fAngle)
    {
        const float a = fAngle * 6.2831855f;
        SMatrix3x3 mat;
        mat.SetRow(0, SVector3(-std::sin(a), std::cos(a), 0.0f));
        mat.SetRow(1, SVector3(0.0f, 0.0f, 1.0f));
        mat.SetRow(2, SVector3(std::cos(a), std::sin(a), 0.0f));
        return mat;
    }
    // Succeeds for any input and ignores the anchor index and the trailing arguments. Position 0.3
    // gives height 3 and attach value 0.3; the radius is 0, so leaves sit on the axis itself.
    bool GetAttachmentFrame(float fPosition, float fAngle, int, SVector3& vecPosition, SMatrix3x3& matFrame,
                            SMatrix3x3& matParentFrame, float& fAttachValue, float& fAttachRadius, void*, std::uint32_t,
                            CGenerator*, bool) override
    {
        vecPosition = SVector3(0.0f, 0.0f, 10.0f * fPosition);
        matFrame = FrameAt(fAngle);
        matParentFrame = matFrame;
        fAttachValue = fPosition;
        fAttachRadius = 0.0f;
        return true;
    }
    SGrowthState GetGrowthState() const override { return m_growth; }
    // A negative m_fTimePerLength makes the answer -1 at every length. Otherwise time grows
    // linearly: at the default of 1, length 4 is reached at time 4.
    float GetGrowthTimeAt(float fLength) const override
    {
        return m_fTimePerLength < 0.0f ? -1.0f : fLength * m_fTimePerLength;
    }
    // Goes through GetAttachmentFrame so that both queries agree on the placement. The null and
    // zero arguments are fine here because that override doesn't read them.
    bool GetGrowthFrameAt(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition, SMatrix3x3& matFrame,
                          SVector3& vecExtra) override
    {
        SMatrix3x3 matParentFrame;
        float fValue = 0.0f;
        float fRadius = 0.0f;
        vecExtra = SVector3();
        return GetAttachmentFrame(fPosition, fAngle, nAnchorIndex, vecPosition, matFrame, matParentFrame, fValue,
                                  fRadius, nullptr, 0, nullptr, false);
    }

    SGrowthState m_growth;
    float m_fTimePerLength = 1.0f;
};

// A leaf mesh node whose placement and settings a test sets directly.
class CTestLeafMesh : public CLeafMeshNode
{
public:
    using CNode::m_fAbsoluteStartPercent;
    using CNode::m_fAngleStartPercent;
    using CNode::m_matStartFrame;
    using CNode::m_nPlacementCode;
    using CNode::m_vecStartPosition;
    using CLeafMeshNode::m_pGrowth;
    using CLeafMeshNode::m_uLeafFlags;

    void SetFloat(int nRecord, float fValue) { GetParameters()[nRecord].m_base.SetFloat(fValue); }
    void SetInt(int nRecord, std::int32_t nValue) { GetParameters()[nRecord].m_base.SetInt(nValue); }
    void SetBool(int nRecord, bool bValue) { GetParameters()[nRecord].m_base.SetBool(bValue); }
    // Plain settings: no flip, no unification anchor, no season variation.
    void SetPlain()
    {
        SetBool(R_LEAVES_FLIP, false);
        SetInt(R_LOCAL_ORIENTATION_UNIFICATION, 4);
        SetInt(R_SENSITIVITY_PARENT_ANCHOR, 4);
    }
    void PlaceAt(float fPosition, float fAngle)
    {
        m_fAbsoluteStartPercent = fPosition;
        m_fAngleStartPercent = fAngle;
    }
};

// Leaves on one parent, placed along it and around it.
struct SLeafMeshRig
{
    explicit SLeafMeshRig(int nLeaves)
    {
        for (int i = 0; i < nLeaves; ++i)
        {
            auto pLeaf = std::make_unique<CTestLeafMesh>();
            pLeaf->SetPlain();
            pLeaf->SetSeedId(std::uint32_t(i));
            // Positions repeat every 10 leaves and angles every 7, so the first 70 leaves have
            // distinct placements; leaf 12 gets position 0.2 and angle 5/7. Leaf 70 shares leaf
            // 0's place but not its seed.
            pLeaf->PlaceAt(float(i % 10) / 10.0f, float(i % 7) / 7.0f);
            // The parent is handed a raw pointer while apLeaves keeps ownership. Moving the
            // unique_ptr afterwards leaves the node at the same address.
            parent.AddChild(pLeaf.get(), true);
            apLeaves.push_back(std::move(pLeaf));
        }
    }
    // Members are destroyed in reverse order, apLeaves before parent, so the leaves must be
    // detached here while both sides still exist.
    ~SLeafMeshRig()
    {
        for (auto& pLeaf : apLeaves)
            parent.RemoveChild(pLeaf.get(), true);
    }
    // Deleting the copy operations also rules out moves, so the parent stays at the address its
    // leaves were attached to.
    SLeafMeshRig(const SLeafMeshRig&) = delete;
    SLeafMeshRig& operator=(const SLeafMeshRig&) = delete;

    CLeafTestParent parent;
    std::vector<std::unique_ptr<CTestLeafMesh>> apLeaves;
};
} // namespace LeafMeshTests
