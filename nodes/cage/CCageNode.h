#pragma once

#include "framework/SVector3.h"
#include "mesh/SSkinMesh.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SNodeParameter.h"
#include "nodes/TNodeType.h"

#include <QString>

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

struct SCageFace;

// The whole-tree subdivision cage: the nodes that take part in subdivision hand it their control
// faces during a compute, and it refines them together by Catmull-Clark subdivision, so that the
// surface flows from parent to child across their joins.
class CCageNode : public TNodeType<CCageNode, NODE_TYPE_CAGE>
{
public:
    enum ERecord
    {
        RECORD_COUNT
    };

    // The control mesh the participants' faces make: corners at the same position (after their
    // offsets) are one vertex; repeated corners of a face collapse, so a face has 3 or 4 vertices.
    struct SControlMesh
    {
        std::vector<SVector3> m_aPositions;
        std::vector<std::vector<int>> m_aFaces;
    };

    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();

    CCageNode();
    ~CCageNode() override;

    // Registers a node that handed over faces in this compute. Sibling nodes compute in one
    // parallel region, so registration takes the cage's lock; a node registers once.
    void AddParticipant(CNode* pNode) override;
    // The participants in an order that does not depend on which thread registered first.
    std::vector<CNode*> GetParticipants() const;

    // A new compute starts with no participants.
    void ComputeSpine() override;
    // Builds the control mesh of every participant and refines it.
    void RefineCage() override;
    // Registers the participants below the cage's owner that kept their faces from an earlier compute.
    void RejoinParticipants();
    CNode* GetSubdivisionCage() const override;
    bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId, CGenerator* pGenerator,
                            bool bFlag) override;

    static SControlMesh BuildControlMesh(const std::vector<const std::vector<SCageFace>*>& apFaceLists);
    // Catmull-Clark refinement of the control mesh nLevels times into quads and triangles.
    static void Refine(const SControlMesh& control, int nLevels, SSkinMesh& result);

    const SSkinMesh& GetRefinedMesh() const { return m_sRefined; }
    // The refined surface as one batch at full detail, in the material of the first participant.
    void AddGeometryBatches(IExportGeometrySink& geometry) override;
    // The root's "Subdivision:Level" when the cage has a generator that carries it, else 1.
    int GetRefinementLevel() const;

private:
    mutable std::mutex m_participantLock;
    std::vector<CNode*> m_apParticipants;
    SSkinMesh m_sRefined;
};
