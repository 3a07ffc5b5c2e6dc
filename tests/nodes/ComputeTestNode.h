/*
 * Answers the base class's virtual queries from public fields, so a test sets a field, triggers a
 * compute call and then reads back what the base class asked for. The two passes and the two
 * attachment queries count their calls, and some of them also keep their latest arguments; nothing
 * here resets those records, so a test that needs a fresh count takes a new node or clears the
 * field itself. The node owns its property records, parameters and optional mesh, while the base
 * class reaches the parameters through a raw pointer that has to follow their storage.
 */
#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "nodes/CNode.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/SNodeParameter.h"
#include "nodes/SPropertyTemplate.h"
#include "mesh/SSkinMesh.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

// A node type for the tests of the node's compute passes, start frame and placement queries: it
// counts its passes and answers the node-type queries each test chooses. As a parent it places a
// child at (0, 0, position along x length) with a frame of the test's choice.
class CComputeTestNode : public CNode
{
public:
    // The template list is still empty here, so the node starts with no parameters. Records arrive
    // later through SetTemplates, which sets the pointer again.
    CComputeTestNode()
    {
        m_aParameters.resize(m_aTemplates.size());
        m_pParameters = m_aParameters.data();
    }

    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("ComputeTestNode"); }
    QString GetDisplayName() const override { return QStringLiteral("Compute test node"); }
    SGUID GetGeneratorClassId() const override { return SGUID(); }
    // The clone is a fresh node with default fields: none of the answers, counters, templates or
    // edits of this node carry over. The caller receives a raw pointer to a new object.
    CNode* Clone() const override { return new CComputeTestNode; }
    const std::vector<QString>& GetSeedNames() const override { return m_astrSeedNames; }
    const std::vector<SPropertyTemplate>& GetPropertyTemplates() const override { return m_aTemplates; }
    const std::vector<int>& GetPropertyOrder() const override { return m_anOrder; }
    // A const method hands out a map that can be changed, which is why m_mapNames is mutable.
    std::map<QString, int>& GetPropertyNameMap() const override { return m_mapNames; }

    // ---- Passes ----
    void ComputeSpine() override
    {
        // Counted before the optional start frame work, so the count holds with either setting of
        // m_bStartFrameInSpine.
        ++m_nSpinePasses;
        if (m_bStartFrameInSpine)
            ComputeStartFrame(nullptr, nullptr, 0.0f);
    }
    void BuildGeometry(std::uint8_t uState) override
    {
        ++m_nGeometryPasses;
        // Keeps the state of the latest pass, overwriting the one before, so a test can check
        // which value the caller handed down.
        m_uLastState = uState;
        // The flag is raised whether or not m_pMesh holds a mesh, so a test that needs actual skin
        // data has to fill m_pMesh as well.
        SetState(NS_HAS_SKIN, true);
    }

    // ---- Queries the tests choose ----
    bool OwnsCage() const override { return m_bOwnsCage; }
    bool IsSubdivisionParticipant() const override { return m_bParticipant; }
    float GetLength() const override { return m_fLength; }
    float GetAttachLength() const override { return m_fAttachLength; }
    bool IsSurfaceCopyNode() const override { return m_bSurfaceCopy; }
    bool SkipsStartFrameAtTip() const override { return m_bSkipsAtTip; }
    bool IsRootFrameShared() const override { return m_bRootFrameShared; }
    bool IsBranchMeshNode() const override { return m_bBranchMesh; }
    bool AttachesChildrenAtTip() const override { return m_bAttachesAtTip; }
    bool IsConversionOrStitch() const override { return m_bConversionOrStitch; }
    bool WantsInvalidation() const override { return m_bWantsInvalidation; }
    bool IsTreeRoot() const override { return m_bTreeRoot; }
    int GetForceFrameMode() const override { return m_nForceFrameMode; }
    float GetOwnOffset() const override { return m_fOwnOffset; }
    SVector3 GetSurfaceCopyOffset() const override { return m_vecSurfaceCopyOffset; }
    // The two results differ: the return value is the plain radius, while fOut is scaled by the
    // position. With m_fRadius 2 and position 0.5 the call returns 2 and writes 1. The default
    // radius of -1 gives negative results in the same way.
    float GetRadiusAt(float fPosition, std::uint32_t /*uiSeed*/, float& fOut) const override
    {
        fOut = m_fRadius * fPosition;
        return m_fRadius;
    }
    // Part 0 at level 0 is the one buffer on offer, and other requests or an unset mesh yield
    // null. The pointer is borrowed: the node keeps ownership through m_pMesh.
    SSkinMesh* GetGeometryPartBuffer(int nPart, int nLod) override
    {
        return nPart == 0 && nLod == 0 && m_pMesh ? m_pMesh.get() : nullptr;
    }
    bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* /*pDetails*/, std::uint32_t /*uiSeedId*/,
                            CGenerator* /*pGenerator*/, bool /*bFlag*/) override
    {
        // The count and the arguments are recorded before the refusal below, so a query that is
        // turned down still leaves its trace.
        ++m_nAttachmentQueries;
        m_fLastAttachPosition = fPosition;
        m_fLastAttachAngle = fAngle;
        m_nLastAttachAnchor = nAnchorIndex;
        // On refusal the output references are left as the caller passed them.
        if (!m_bAttachment)
            return false;
        // The position is a fraction of the length here. With length 10 and a start at the origin,
        // position 0.5 gives (0, 0, 5).
        vecPosition = m_vecStartPosition + SVector3(0.0f, 0.0f, fPosition * m_fLength);
        matFrame = m_matAttachment;
        matParentFrame = m_matAttachmentParent;
        // Fixed values, independent of position and angle, that a test can recognise in the
        // child's fields.
        fAttachValue = 0.5f;
        fAttachRadius = 0.25f;
        return true;
    }
    bool AttachAtEnd(float fPosition, float /*fAngle*/, SVector3& vecPosition, SMatrix3x3& matFrame,
                     float& /*fAttachValue*/, std::uint32_t /*uiSeedId*/, CGenerator* /*pGenerator*/) override
    {
        ++m_nTipAttachments;
        if (!m_bTipAttachment)
            return false;
        // Unlike in GetAttachmentFrame, the position is added to the length as a distance. With
        // length 10, position 0.5 gives a height of 10.5. The attach value is not written.
        vecPosition = m_vecStartPosition + SVector3(0.0f, 0.0f, m_fLength + fPosition);
        matFrame = m_matAttachment;
        return true;
    }

    // Gives the node these records and a parameter for each.
    void SetTemplates(const std::vector<SPropertyTemplate>& aTemplates)
    {
        m_aTemplates = aTemplates;
        m_anOrder.clear();
        // The order is the identity, so three records are listed as 0, 1, 2.
        for (size_t i = 0; i < aTemplates.size(); ++i)
            m_anOrder.push_back(int(i));
        m_aParameters.assign(aTemplates.size(), SNodeParameter());
        // Assigning may move the vector's storage, so the base class's pointer has to be taken
        // again or it would point at freed memory. Earlier parameter values are replaced by
        // defaults.
        m_pParameters = m_aParameters.data();
    }

    // Sets a common edit to a float value through a new edit entry.
    void SetCommonEdit(ECommonEdit eSlot, float fValue)
    {
        // The slot stores an index into m_vecEdits, not a pointer, so later growth of the list
        // does not upset it. Setting the same slot twice on an empty list adds entries 0 and 1 and
        // leaves the slot at 1; entry 0 stays in the list.
        SNodeEdit edit;
        edit.m_value.SetFloat(fValue);
        m_vecEdits.push_back(edit);
        m_anCommonEditIndex[eSlot] = std::int16_t(m_vecEdits.size() - 1);
    }

    using CNode::ApplyOwnPropertyFlags;
    using CNode::m_anCommonEditIndex;
    using CNode::m_apCommonEditProperties;
    using CNode::m_fAbsoluteStartPercent;
    using CNode::m_fAccumulatedOffset;
    using CNode::m_fAngleStartPercent;
    using CNode::m_fAttachRadius;
    using CNode::m_fAttachRadiusCopy;
    using CNode::m_fClampedPosition;
    using CNode::m_fRelativeStartPercent;
    using CNode::m_fRelativeStartPercentForParentCurve;
    using CNode::m_matParentFrame;
    using CNode::m_matStartFrame;
    using CNode::m_nAnchorIndex;
    using CNode::m_nComputeMarker;
    using CNode::m_nHitIndex;
    using CNode::m_nSplitSlot;
    using CNode::m_pFreehand;
    using CNode::m_pHandDrawn;
    using CNode::m_pParameters;
    using CNode::m_vecEdits;
    using CNode::m_vecStartPosition;

    std::vector<QString> m_astrSeedNames;
    std::vector<SPropertyTemplate> m_aTemplates;
    std::vector<int> m_anOrder;
    mutable std::map<QString, int> m_mapNames;
    std::vector<SNodeParameter> m_aParameters;

    int m_nSpinePasses = 0;
    int m_nGeometryPasses = 0;
    std::uint8_t m_uLastState = 0;
    int m_nAttachmentQueries = 0;
    int m_nTipAttachments = 0;
    // These start values last until the first GetAttachmentFrame call, so a test can tell an
    // unasked node from one asked at position 0.
    float m_fLastAttachPosition = -1.0f;
    float m_fLastAttachAngle = -1.0f;
    int m_nLastAttachAnchor = -2;

    bool m_bStartFrameInSpine = false;
    bool m_bOwnsCage = false;
    bool m_bParticipant = false;
    float m_fLength = 0.0f;
    float m_fAttachLength = 0.0f;
    bool m_bSurfaceCopy = false;
    bool m_bSkipsAtTip = false;
    bool m_bRootFrameShared = false;
    bool m_bBranchMesh = false;
    bool m_bAttachesAtTip = false;
    bool m_bConversionOrStitch = false;
    bool m_bWantsInvalidation = false;
    bool m_bTreeRoot = false;
    int m_nForceFrameMode = 0;
    float m_fOwnOffset = 0.0f;
    SVector3 m_vecSurfaceCopyOffset;
    float m_fRadius = -1.0f;
    std::unique_ptr<SSkinMesh> m_pMesh;
    // Both attachment queries succeed unless a test switches them off.
    bool m_bAttachment = true;
    bool m_bTipAttachment = true;
    SMatrix3x3 m_matAttachment;
    SMatrix3x3 m_matAttachmentParent;
};
