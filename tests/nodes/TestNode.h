/*
 * Implements the node interface with fixed answers and public switches, so that tests can run node
 * code without a real node type. Flags set by a test steer the virtual answers, and using
 * declarations open the base's protected state. The property and seed tables are function statics
 * shared by all test nodes, while the flags, the mesh and the destruction counter pointer belong
 * to one node.
 */
#pragma once

#include "framework/SBox.h"
#include "nodes/CNode.h"
#include "nodes/SPropertyTemplate.h"
#include "mesh/SSkinMesh.h"

#include <QString>

#include <map>
#include <vector>

// A minimal node type for the node and generator tests: answers its identity, clones itself,
// counts its destructions and lets a test reach the node base's members.
class CTestNode : public CNode
{
public:
    CTestNode() = default;
    ~CTestNode() override
    {
        // The counter belongs to the test and must outlive the node and its clones.
        if (m_pDestroyed != nullptr)
            ++*m_pDestroyed;
    }

    SGUID GetClassId() const override { return SGUID{0x11, 0x22, 0x33, {1, 2, 3, 4, 5, 6, 7, 8}}; }
    QString GetTypeKey() const override { return QStringLiteral("TestNode"); }
    QString GetDisplayName() const override { return QStringLiteral("Test node"); }
    SGUID GetGeneratorClassId() const override { return SGUID{0x44, 0x55, 0x66, {8, 7, 6, 5, 4, 3, 2, 1}}; }
    CNode* Clone() const override
    {
        // Copies the counter and four flags. m_bHasMesh, m_mesh and the base's members start
        // fresh, so a clone answers null for its geometry until a test gives it a mesh.
        auto* pClone = new CTestNode;
        pClone->m_pDestroyed = m_pDestroyed;
        pClone->m_bTreeRoot = m_bTreeRoot;
        pClone->m_bSupportsBends = m_bSupportsBends;
        pClone->m_bOwnsCage = m_bOwnsCage;
        pClone->m_bSubdivision = m_bSubdivision;
        return pClone;
    }
    const std::vector<QString>& GetSeedNames() const override
    {
        static const std::vector<QString> s_astrNames = {QStringLiteral("Random Seeds:Test")};
        return s_astrNames;
    }
    const std::vector<SPropertyTemplate>& GetPropertyTemplates() const override
    {
        // Two default records, matching the order {0, 1} below; the two must change together.
        static const std::vector<SPropertyTemplate> s_aTemplates(2);
        return s_aTemplates;
    }
    const std::vector<int>& GetPropertyOrder() const override
    {
        static const std::vector<int> s_anOrder = {0, 1};
        return s_anOrder;
    }
    std::map<QString, int>& GetPropertyNameMap() const override
    {
        // Handed out by mutable reference and static, so an entry that one test adds stays for
        // later test nodes in the same process.
        static std::map<QString, int> s_mapNames;
        return s_mapNames;
    }
    bool GetAttachmentFrame(float, float, int, SVector3&, SMatrix3x3&, SMatrix3x3&, float&, float&, void*,
                            std::uint32_t, CGenerator*, bool) override
    {
        // Reports that there is no frame and leaves the output arguments untouched.
        return false;
    }
    bool IsTreeRoot() const override { return m_bTreeRoot; }
    bool SupportsBends() const override { return m_bSupportsBends; }
    bool OwnsCage() const override { return m_bOwnsCage; }
    bool IsSubdivisionParticipant() const override { return m_bSubdivision; }
    bool CanJoinSubdivisionCage() const override { return m_bSubdivision; }
    // The node is its own cage; the cast is needed because the method is const but returns a
    // mutable node.
    CNode* GetCage() const override { return m_bOwnsCage ? const_cast<CTestNode*>(this) : nullptr; }
    SSkinMesh* GetGeometryPartBuffer(int nPart, int nLod) override
    {
        // The conditional applies to the whole condition: just part 0 at LOD 0 has a buffer, and
        // just while m_bHasMesh is set.
        return nPart == 0 && nLod == 0 && m_bHasMesh ? &m_mesh : nullptr;
    }

    // The node base's members, for the tests.
    using CNode::m_anCommonEditIndex;
    using CNode::m_fAbsoluteStartPercent;
    using CNode::m_fAngleStartPercent;
    using CNode::m_fAttachRadius;
    using CNode::m_fAttachRadiusCopy;
    using CNode::m_fInheritedSizeScalar;
    using CNode::m_fLocalSizeScalar;
    using CNode::m_fRelativeStartPercent;
    using CNode::m_fRelativeStartPercentForParentCurve;
    using CNode::m_fSink;
    using CNode::m_matForceRotation;
    using CNode::m_matParentFrame;
    using CNode::m_matStartFrame;
    using CNode::m_nAnchorIndex;
    using CNode::m_nComputeMarker;
    using CNode::m_nForceRandomCursor;
    using CNode::m_nHitIndex;
    using CNode::m_nManipulatorHandles;
    using CNode::m_nPlacementCode;
    using CNode::m_nPlacementId;
    using CNode::m_nRandomBucket;
    using CNode::m_nRandomCursor;
    using CNode::m_nSplitSlot;
    using CNode::m_pFreehand;
    using CNode::m_pHandDrawn;
    using CNode::m_pParameters;
    using CNode::m_vecEdits;
    using CNode::m_vecStartPosition;

    // Sets a common edit to a float value through a new edit entry.
    void SetCommonEdit(ECommonEdit eSlot, float fValue)
    {
        // Every call appends an entry and points the slot at the newest. Two calls for one slot
        // leave two entries, with the slot naming the second. The index is stored in 16 bits,
        // which bounds the number of edits.
        SNodeEdit edit;
        edit.m_value.SetFloat(fValue);
        m_vecEdits.push_back(edit);
        m_anCommonEditIndex[eSlot] = std::int16_t(m_vecEdits.size() - 1);
    }

    int* m_pDestroyed = nullptr;
    bool m_bTreeRoot = false;
    bool m_bSupportsBends = false;
    bool m_bOwnsCage = false;
    bool m_bSubdivision = false;
    bool m_bHasMesh = false;
    // Handed out by address, so the pointer is good only while the node lives.
    SSkinMesh m_mesh;
};
