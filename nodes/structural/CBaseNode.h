#pragma once

#include "framework/SVector3.h"
#include "nodes/structural/CPointNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SNodeParameter.h"
#include "nodes/TNodeType.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class ZelDisplayObject;

// The node of type "Base": a placement point taken from one of its generator's anchors, whose
// frame may be re-oriented by a "Point" and an "Align" rule before its children grow from it.
class CBaseNode : public TNodeType<CBaseNode, NODE_TYPE_BASE, CPointNode>
{
public:
    enum ERecord
    {
        R_POINT_AXIS,   // "Orientation:Point:Axis"
        R_POINT_TOWARDS, // "Orientation:Point:Towards"
        R_ALIGN_AXIS,   // "Orientation:Align:Axis"
        R_ALIGN_WITH,   // "Orientation:Align:With"
        R_REFERENCES,   // "Orientation:References"
        RECORD_COUNT
    };

    // Choices of "Towards" and "With".
    enum EReference
    {
        REF_NORMAL,
        REF_TANGENT,
        REF_BINORMAL,
        REF_OBJECT_X,
        REF_OBJECT_Y,
        REF_OBJECT_Z,
        REF_WORLD_X,
        REF_WORLD_Y,
        REF_WORLD_Z,
        REF_PROJECTOR_RAY,
        REF_REFLECTION,
        REF_REFLECTION_RIGHT,
        REF_FACE_NORMAL
    };

    // "Orientation:References": the anchor's own orientation, or the two rules.
    static constexpr std::int32_t knUsePointAlign = 1;

    // A copy of one anchor record of the generator, in the generator's layout.
    struct SAnchor
    {
        SVector3 m_vecPosition;
        SVector3 m_vecNormal{0.0f, 0.0f, 1.0f};
        SVector3 m_vecBinormal{0.0f, 1.0f, 0.0f};
        SVector3 m_vecTangent{1.0f, 0.0f, 0.0f};
        SVector3 m_vecRay;
        SVector3 m_vecFaceNormal{0.0f, 0.0f, 1.0f};
        // The object the anchor lies on; its orientation rows give "Object X", "Object Y" and "Object Z".
        ZelDisplayObject* m_pObject = nullptr; // not owned
        std::uint8_t m_auExtra[8] = {};
        std::uint8_t m_uValid = 0;
        std::uint8_t m_uHasOrientation = 0;
    };

    CBaseNode();
    ~CBaseNode() override;

    // The class template.
    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();

    // The node base's reading, then a new placement.
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    // "Common:Position" is not the base node's to edit.
    bool IsPropertyShown(ZelProperty* pProperty) override;

    bool ShowsGenerationSeed() const override;
    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    // The icon "/../app_data/generator_base_node.tga" is bound by the viewport code.
    // The node that acts for this one: the node its anchor lies on, while the position is valid.
    CNode* GetBaseNode() const override;
    CNode* ResolveNode() override;
    CNode* ResolveExtension() override;
    CNode* FindReferenceNode() override;
    // The node's own start percents.
    void ProvideChildStartPercents(float& fAbsolute, float& fRelative, float& fAngle) const override;
    // The anchor is forgotten.
    void ResetPlacement() override;
    // Start frame, anchor, then the Point and Align rules.
    void ComputeSpine() override;
    void BuildGeometry(std::uint8_t uState) override;
    bool IsOwnReference() const override;
    bool RestrictsGenerationSettings() const override;
    bool SupportsClickPlace() const override;
    // A point, one unit long to its children, so that their generation places them on it.
    float GetLength() const override;

    // The placement after the start frame: the anchor becomes the node's, its valid byte makes the
    // position valid, and the Point and Align rules turn the frame unless the anchor brings its own
    // orientation and "Keep orientation" holds.
    void ApplyAnchor(const SAnchor& anchor);
    // Back to the reset values; the projector ray stays. Returns 0.
    int ResetAnchor();
    const SAnchor& GetAnchor() const { return m_anchor; }
    // The reference vector a "Towards" or "With" choice names, from the anchor.
    SVector3 GetReferenceVector(int nChoice) const;

private:
    // The anchor's node while the position is valid; null otherwise.
    CNode* GetAnchorNode() const;

    std::array<SNodeParameter, RECORD_COUNT> m_aParameters;
    SAnchor m_anchor;
};
