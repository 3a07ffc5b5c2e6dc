#pragma once

#include "nodes/CNode.h"

#include <cstdint>

// What the base, base-reference and blank node types share: a placement point with no geometry of
// its own, from whose start position and frame the children grow.
class CPointNode : public CNode
{
public:
    CPointNode() = default;
    ~CPointNode() override;

    // After the node base's update, the reactions of the type's own records to per-node edits.
    void Update() override;
    // The start position and frames while the position is valid.
    bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId, CGenerator* pGenerator,
                            bool bFlag) override;
    // The generator's "Forces:" properties are hidden.
    bool IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties, bool bHandDrawn,
                           bool bDisplayFlag) const override;

protected:
    // A zeroed attachment-detail record, as the simplest node types pass to their parent.
    bool ComputeStartFrameOnParent();
};
