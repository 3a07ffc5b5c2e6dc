#pragma once

#include "framework/SVector3.h"
#include "mesh/SSkinMesh.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SNodeParameter.h"
#include "nodes/TNodeType.h"
#include "nodes/cage/SSubdivisionParticipant.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct SCageFace;
struct SCageKeptSurface;
struct SCageRefineCache;

// A subdivision cage: the nodes that take part in subdivision hand it their control faces during a
// compute; it welds them into one cage, moves and relaxes it, checks it, refines it by Catmull-Clark
// subdivision and writes each participant's share of the smooth surface back into its skins. It is
// the generator type "Cage" (one sub-tree) and the tree node's whole-tree cage.
class CCageNode : public TNodeType<CCageNode, NODE_TYPE_CAGE>
{
public:
    enum ERecord
    {
        R_SUBDIVISION_LEVEL, // "Subdivision:Level"
        R_SUBDIVISION_RELAX, // "Subdivision:Relax"
        RECORD_COUNT
    };

    // Face-varying values per corner: participant, quad number, U, V, four wind weights, carried word.
    static constexpr int knFaceVaryingValues = 9;
    using SFaceVarying = std::array<float, knFaceVaryingValues>;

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

    // Forgets the participants and the welded cage; the next RefineCage refines again.
    void Reset();
    bool IsRefinePending() const { return m_bRefinePending; }
    // A new compute starts with no participants.
    void ComputeSpine() override;
    void BuildGeometry(std::uint8_t uState) override;
    // Refines once per compute, when participants registered.
    void RefineCage() override;
    // Registers the participants below the cage's owner that kept their faces from an earlier compute.
    void RejoinParticipants();
    CNode* GetSubdivisionCage() const override;
    bool OwnsCage() const override { return true; }
    CNode* GetCage() const override { return const_cast<CCageNode*>(this); }
    bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId, CGenerator* pGenerator,
                            bool bFlag) override;
    // Children grow as if they grew on the cage's parent: its length, size and radius.
    float GetLength() const override;
    float GetSizeScalar() const override;
    float GetRadiusForChildren() const override;
    bool IsRootLike() const override;
    bool IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties, bool bHandDrawn,
                           bool bModelFlag) const override;

    // The welded control mesh of some face lists, as the refinement sees it before offsets and checks.
    static SControlMesh BuildControlMesh(const std::vector<const std::vector<SCageFace>*>& apFaceLists);

    // The whole refinement of the registered participants' faces.
    void SubdivideCage();
    // Hands the welded cage back to the participants without refining it.
    void OutputUnrefinedCage();
    // Frames, output vertices and write-back into the participants' skins; false when a quad's
    // face-varying values name no registered quad or participant (nothing is written then).
    bool ComputeCageFrames(const std::vector<SVector3>& aPositions, const std::vector<SFaceVarying>& aCornerValues,
                           const std::vector<std::int32_t>& anQuadIndices);
    // The same from a table of face-varying values: corner k uses pValues[pnCornerValues[k]] (or
    // pValues[k] without an index list), and quad q descends from accepted quad pnQuadOrigins[q]
    // (or the one its first corner's values name).
    bool WriteCageSurface(const std::vector<SVector3>& aPositions, const std::int32_t* pnQuadIndices,
                          std::size_t uiQuads, const SFaceVarying* pValues, const std::int32_t* pnCornerValues,
                          const std::int32_t* pnQuadOrigins);

    // The refinement level: the cage's own record, or the tree's when the cage belongs to a tree.
    int GetSubdivisionLevel() const override;
    // The level the refinement really uses: a cage whose refined face count would pass the cap
    // refines only as deep as stays under it.
    static int LimitLevelForFaces(int nLevel, std::size_t uiFaces);
    static constexpr std::size_t kuMaxRefinedFaces = 4u << 20;

    // The welded cage as a wire outline, coloured by its participants' selection and faults.
    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    // While the node or its generator is selected, or the viewport shows cages and the selection
    // involves subdivision.
    bool IsOutlineShown() const;

    // The welded cage, for the outline and for statistics.
    int GetCageSize() const { return int(m_vecQuadIndices.size() / 4); }
    const std::vector<SVector3>& GetCagePositions() const { return m_vecCagePositions; }
    const std::vector<std::int32_t>& GetCageQuadIndices() const { return m_vecQuadIndices; }
    // The participant each accepted quad came from.
    CNode* GetQuadParticipant(int nQuad) const;
    // The participants of the last refinement with their output lists, until the next reset.
    const std::vector<SSubdivisionParticipant>& GetRefinedParticipants() const { return m_vecParticipants; }
    bool IsMarkerShown() const { return m_bShowMarker; }
    const SVector3& GetMarkerPosition() const { return m_vecMarkerPos; }

private:
    // The relax amount and the curve that maps a normalised relax weight.
    float GetRelaxAmount() const;
    float EvaluateRelaxCurve(float fWeight) const;
    // The tree's cage reads the tree generator's records of the same keys instead of its own.
    bool ReadsOwnerRecords() const;
    void RelaxCage(const std::vector<float>& afWeights, float fAmount);
    // Whether the surface of the last refinement still holds for these participants, level, relax
    // amount and mapped relax weights; the faces are compared with the ones it was made from.
    bool KeepsLastSurface(const std::vector<CNode*>& apParticipants, int nLevel, float fAmount,
                          const std::vector<float>& afWeights) const;
    // Notes what the surface just written back was made from.
    void KeepSurface(const std::vector<CNode*>& apParticipants, int nLevel, float fAmount,
                     const std::vector<float>& afWeights);

    std::array<SNodeParameter, RECORD_COUNT> m_aParameters;
    mutable std::mutex m_participantLock;
    std::vector<CNode*> m_apParticipants;
    // The participants of the last refinement, in the order m_vecQuadParticipants counts them.
    std::vector<SSubdivisionParticipant> m_vecParticipants;
    bool m_bRefinePending = false;
    std::vector<SVector3> m_vecCagePositions;
    std::vector<std::int32_t> m_vecQuadIndices;
    std::vector<std::uint32_t> m_vecQuadParticipants;
    std::vector<const SCageFace*> m_vecQuadRecords;
    bool m_bShowMarker = false;
    SVector3 m_vecMarkerPos;
    // The kept topology and the frame pass's working lists.
    std::unique_ptr<SCageRefineCache> m_pRefineCache;
    // A participant registered itself in this compute: its skins were emptied for a new surface.
    bool m_bParticipantsComputed = false;
    // The last written surface, kept while nothing it was made from changes.
    std::unique_ptr<SCageKeptSurface> m_pKept;
};
