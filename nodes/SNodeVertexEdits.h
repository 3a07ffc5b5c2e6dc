#pragma once

#include "assets/CAssets.h"
#include "framework/SAxisAngle.h"
#include "framework/SGUID.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "nodes/SVertexRigRecord.h"
#include "nodes/SVertexSelection.h"
#include "scene/helpers/IVertexEditTarget.h"

#include <QString>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

class CNode;
class ZelMasterXMLInterface;
class ZelTransform;
struct SSkinMesh;

// The freehand vertex edits of one node, skin and level of detail. The mesh is rebuilt from the
// node's properties on every compute, so the edits live beside it: per-vertex moves and rotations
// in each vertex's own frame, deletions, user-added vertices, wind rigging and the selection.
// After building a mesh the node type hands it over (ApplyNodeEdits), which adapts the per-vertex
// arrays to it, and then deforms it (BeginApply, EndApply).
struct SNodeVertexEdits : IVertexEditTarget
{
    // Soft-selection falloff styles; any other value behaves as FALLOFF_LINEAR.
    enum EFalloff : std::int32_t
    {
        FALLOFF_S_CURVE = 0,
        FALLOFF_LINEAR = 1,
        FALLOFF_SHARP = 2,
        FALLOFF_ROUND = 3,
        FALLOFF_CONSTANT = 4,
    };

    // The level-of-detail records of the mesh asset a node copies vertex by vertex.
    using SourceLodList = std::vector<CAssets::SMeshLod>;

    // GUIDs ordered by their 16 bytes.
    struct SGuidLess
    {
        bool operator()(const SGUID& a, const SGUID& b) const { return std::memcmp(&a, &b, sizeof(SGUID)) < 0; }
    };

    SNodeVertexEdits(int nSkin, int nLod);

    // ---- Selection: none of these touches moves, rotations, rigging or deletions ----
    void ClearSelection();
    // Strengths stay 0 until the next UpdateInspectorText.
    void SelectAll();
    // Selects the first corner of the triangle at nFirstIndex of the index list that lies closer
    // than fRadius to the point; true when one did.
    bool HitTriangle(const SVector3& vecPoint, int nFirstIndex, float fRadius);
    void BrushSelect(const SVector3& vecPoint, const SVector3& vecViewDirection, float fRadius, bool bDeselect);
    // Adds every vertex whose source colour has the squared length of a selected vertex's colour.
    void SelectByColor();
    // Selects the vertices rigged to the node.
    void SelectForSpine(CNode* pNode);

    // ---- Editing ----
    void DeleteSelected();
    void RemoveAll();
    void RemoveSelected();
    void AddCustomVertex(float fU, float fV);
    void MakeStationary();
    void ForgetSpine();
    void TransferRigging(CNode* pNode);
    void CopyRigRecord(const SNodeVertexEdits& source, int nIndex, int nSourceIndex);
    void CopyRigRecords(const SNodeVertexEdits& source);
    void ResetRigRecords();
    void SetFalloffStyle(int nStyle);
    void SetFalloffDistance(float fDistance);
    void SetSoftSelection(bool bOn);
    void SetFlow(bool bOn);
    void SetIgnore(bool bOn);

    // ---- Gizmo and undo ----
    // A gizmo drag in progress: world translation and a rotation (axis, degrees), both weighted by
    // each vertex's strength when applied.
    void SetPendingTransform(const SVector3& vecTranslation, const SVector3& vecAxis, float fAngle);
    // Makes the pending transform part of the stored moves and rotations and empties it.
    void BakePendingTransform();
    void CommitMove() override;
    // The edit helper's drag: the pending transform of the selected vertices.
    void BeginMove(const SVector3& vecTranslation, const SVector3& vecAxis, float fAngle) override;
    // Puts the edit helper on the selection: centre and averaged frame of the selected vertices.
    void SetPivotFromSelection(ZelTransform* pHelper);

    // ---- Lookups for node types ----
    // Maps the branch nodes that assigned rig records name, among the generators of the candidates.
    void CollectRigGuids(const std::vector<CNode*>& apCandidates);
    const SVertexRigRecord* GetRigRecord(int nIndex) const;
    CNode* FindByGuid(const SGUID& guid) const;
    // An index beyond the deletion list counts as not deleted.
    bool IsDeleted(int nIndex) const;
    // For the skin builder: (u × fUScale, v) of each custom vertex below fVLimit; a deleted one
    // repeats the list's first pair so that the builder's numbering stays.
    void AppendFeaturePoints(std::vector<double>& adOutput, double dUScale, double dVLimit) const;

    // ---- Applying ----
    // Deform the attached mesh in place: moves (and the pending translation) first, then, after
    // the node type's own step, the rotations of the normal frames.
    void BeginApply();
    void EndApply();
    // Refetches the mesh from the node and keeps the orthonormal frame of every vertex.
    void CacheFrames();

    // ---- Selection texts ----
    // Recounts the selection from the mesh and, unless bNoSpread, spreads soft-selection weights.
    void UpdateInspectorText(bool bNoSpread);
    // Recounts from the stored records without touching strengths.
    void UpdateSelectionSummary();
    void UpdateMoveInspectorText();

    // Draws the attached mesh's edges in the selection colours and its vertices as points, in the
    // current GL matrices (world space).
    void DrawSelection();

    // ---- File data ----
    void WriteNodeEdits(ZelMasterXMLInterface& xml);
    // A record whose counts its data cannot back is reported and left as it was; false then.
    bool ReadNodeEdits(ZelMasterXMLInterface& xml);

    // Back to an empty record that no mesh is attached to.
    void Empty();

    CNode* m_pNode = nullptr;                         // not owned; the node of the last apply
    SSkinMesh* m_pMesh = nullptr;                     // not owned; the node's mesh of this skin and LOD
    const SourceLodList* m_pSourceLods = nullptr;     // not owned
    std::int32_t m_nSourceLod = -1;
    std::vector<SVertexSelection> m_aSelection;
    std::vector<SVector3> m_aSelectionColors;
    std::vector<SVector3> m_aPointColors;
    // Offset in the vertex frame: tangent, binormal and normal components.
    std::vector<SVector3> VertexMoves;
    // Rotation in the vertex frame.
    std::vector<SMatrix3x3> VertexRotates;
    std::vector<SVertexRigRecord> RigRecs;
    // (u, v) surface parameters of the node's skin; not per mesh vertex.
    std::vector<std::array<float, 2>> CustomVerts;
    // 1 = deleted; the mesh's base vertices, then the custom vertices.
    std::vector<std::uint8_t> Deleted;
    SVector3 m_vPendingTranslation;
    SAxisAngle m_vPendingRotation;
    std::uint32_t m_nSelectedCount = 0;
    // The mesh's base vertex count at the last apply.
    std::uint32_t m_uiLastCount = 0;
    bool m_bIgnoreHelper = false;
    SVector3 m_vSelectionCenter;
    // Characteristic size of the mesh's triangles.
    float m_fTriangleScale = 1.0f;
    bool m_bPivotPlaced = false;
    bool m_bSoftSelection = true;
    bool m_bIgnoreBackfaces = false;
    bool m_bFlow = true;
    QString m_strSelectionTitle;
    QString m_strSelectionDetails;
    // The unedited frame of every vertex at the last apply.
    std::vector<SMatrix3x3> m_aFrameCache;
    // Every vertex shares the node's frame (see CNode::GetEditFrame).
    bool m_bNodeFrame = false;
    // Branch nodes that assigned rig records refer to; not owned.
    std::map<SGUID, CNode*, SGuidLess> m_mapRigTargets;
    std::int32_t m_nSkin = 0;
    std::int32_t m_nLod = 0;
    // Only records with edits worth saving are written to documents.
    bool m_bModified = false;
    // In units of m_fTriangleScale while a node is attached.
    float m_fFalloffDistance = 1.0f;
    std::int32_t m_eFalloff = FALLOFF_LINEAR;

private:
    // The frame vertex nVertex is edited in.
    SMatrix3x3 GetFrame(std::uint32_t nVertex) const;
    // Soft-selection weights around selected record nSource.
    void SpreadFrom(std::uint32_t nSource, float fDistance);
    // Selected, or carrying a soft-selection weight while soft selection is on.
    bool IsAffected(std::size_t nIndex) const;
    QString FormatVertex(std::uint32_t nVertex) const;
};

// Adapts the record to the mesh the node just built; true when its per-vertex edits had to be
// reset. pSourceLods and nSourceLod name the mesh asset a node copies vertex by vertex (null and
// -1 otherwise).
bool ApplyNodeEdits(SNodeVertexEdits& edits, CNode& node, SSkinMesh* pMesh, int nSkin, int nLod,
                    const SNodeVertexEdits::SourceLodList* pSourceLods, int nSourceLod);

// The first steps every node type with vertex edits runs after building the mesh of a skin and
// LOD: finds the record (creating it when asked), applies it and reports "Vertex edits lost" on
// the node when the edits were reset. The caller then runs BeginApply, its own step and EndApply
// on the record returned; null when the node keeps no record there.
SNodeVertexEdits* PrepareNodeEdits(CNode& node, SSkinMesh* pMesh, int nSkin, int nLod, bool bCreate,
                                   const SNodeVertexEdits::SourceLodList* pSourceLods, int nSourceLod);
