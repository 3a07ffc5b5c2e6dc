#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "mesh/SSkinMesh.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SNodeParameter.h"
#include "nodes/TNodeType.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

struct SMeshVertex;

// The node of type "Target": it finds a point on its parent's surface (by a ray, by the closest
// surface point, at its own place, or by keeping the last one) and an orientation there, and its
// children grow at that point with that orientation. It makes no tree geometry, only a gizmo.
class CTargetNode : public TNodeType<CTargetNode, NODE_TYPE_TARGET>
{
public:
    // Template indices, in record order.
    enum ERecord
    {
        R_SIZE,          // "Settings:Size"
        R_STYLE,         // "Settings:Style"
        R_POINT_AXIS,    // "Settings:Point:Axis"
        R_POINT_TOWARDS, // "Settings:Point:Towards"
        R_ALIGN_AXIS,    // "Settings:Align:Axis"
        R_ALIGN_WITH,    // "Settings:Align:With"
        RECORD_COUNT
    };

    // "Settings:Style".
    enum EStyle
    {
        STYLE_LASER,
        STYLE_CLOSEST_POINT,
        STYLE_MANUAL,
        STYLE_TARGET_LOCKED,
        STYLE_DISABLED
    };

    // Choices of "Settings:Point:Towards" and "Settings:Align:With".
    enum EDirection
    {
        DIR_NORMAL,
        DIR_TANGENT,
        DIR_BINORMAL,
        DIR_OBJECT_X,
        DIR_OBJECT_Y,
        DIR_OBJECT_Z,
        DIR_WORLD_X,
        DIR_WORLD_Y,
        DIR_WORLD_Z,
        DIR_TARGET
    };

    // Shader class of the gizmo's render batch.
    static constexpr std::int32_t knGizmoShaderClass = 20;

    CTargetNode();
    ~CTargetNode() override;

    // The class template.
    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();

    // The two gizmo models all target nodes share: "laser.obj" for the laser, "closest.obj" for
    // every other style, from the installed app_data folder. A model already loaded stays.
    static void LoadGizmoMeshes();

    // ---- Display-object interface ----
    // The gizmo offset and the target point, then the node base's data.
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    // Nothing while a document is read in or an undo step applied.
    void OnPropertyAction(ZelProperty* pProperty) override;
    // Targets linked to one parent stand side by side.
    void LinkTo(ZelDisplayObject* pNewParent, bool bUpdateLists) override;

    // ---- Toolbar ----
    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                            const std::vector<ZelProperty*>* pGeneratorProperties) override;

    // ---- Node interface ----
    bool IsTargetOrConversionNode() const override;
    // Starts from the parent's frame, moved by the gizmo offset.
    bool IsSurfaceCopyNode() const override;
    void SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce) override;
    void CollectRenderParts(std::vector<SSkinMesh*>& apParts) override;
    // The sphere and the line to the target are the viewport's fixed-function drawing.
    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    // "/../app_data/generator_target.tga" is bound by the viewport code.
    // The parent's surface stands for the target's.
    CNode* ResolveNode() override;
    // A search for the owning branch stops here.
    CNode* FindOwningBranch() override;
    float GetRadius() const override;
    // Placement: start frame, target point and aim frame.
    void ComputeSpine() override;
    // The gizmo mesh.
    void BuildGeometry(std::uint8_t uState) override;
    // The target point with the aim frame; false without a target or while disabled.
    bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId, CGenerator* pGenerator,
                            bool bFlag) override;
    // The parent's surface queries.
    bool IntersectRay(const SVector3& vecOrigin, const SVector3& vecDirection, SRayHit& hit) override;
    bool IntersectRayFrame(const SVector3& vecOrigin, const SVector3& vecDirection, SVector3& vecPosition,
                           SMatrix3x3& matFrame) override;
    // The generator's "Forces:" properties are hidden.
    bool IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties, bool bHandDrawn,
                           bool bDisplayFlag) const override;
    // Placing by a click: the node moves to the clicked point, just in front of the surface, and
    // faces the viewer.
    void CreateDefaultHandDrawn(const SVector3& vecClicked, float fCurveFit, const SVector3& vecDirection) override;
    SVector3 GetSurfaceCopyOffset() const override;

    // ---- State of the last placement ----
    bool HasTarget() const { return m_bHasTarget; }
    SVector3 GetTargetPoint() const { return SVector3(m_fTarget_x, m_fTarget_y, m_fTarget_z); }
    const SMatrix3x3& GetAimFrame() const { return m_matAim; }
    const SVector3& GetLaserEnd() const { return m_vLaserEnd; }
    std::int32_t GetStyle() const { return m_eStyle; }
    const SSkinMesh& GetGizmoMesh() const { return m_skinGizmo; }

private:
    // The direction a "Towards" or "With" choice names; pSurface is the surface vertex at the
    // target, null when the style has none.
    SVector3 GetDirection(std::int32_t nChoice, const SMeshVertex* pSurface, const CNode* pParent) const;
    // The point and align steps that turn the aim frame.
    void BuildAimFrame(const SMeshVertex* pSurface, const CNode* pParent);

    std::array<SNodeParameter, RECORD_COUNT> m_aParameters;
    std::int32_t m_eStyle = STYLE_CLOSEST_POINT;
    SSkinMesh m_skinGizmo;
    float m_fGizmoOffset_x = 0.0f;
    float m_fGizmoOffset_y = 0.0f;
    float m_fGizmoOffset_z = 0.0f;
    float m_fTarget_x = 0.0f;
    float m_fTarget_y = 0.0f;
    float m_fTarget_z = 0.0f;
    SVector3 m_vLaserEnd;
    SMatrix3x3 m_matAim;
    bool m_bHasTarget = false;
};
