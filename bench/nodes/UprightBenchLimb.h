#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "nodes/CNode.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/support/PropertylessNode.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

// An upright limb of length 10 for the leaf benchmarks: a child sits at height 10 x position,
// facing out at its angle, so placement costs next to nothing against the leaf build itself.
class CUprightBenchLimb : public CPropertylessNode
{
public:
    CNode* Clone() const override { return new CUprightBenchLimb; }
    float GetLength() const override { return 10.0f; }
    bool GetAttachmentFrame(float fPosition, float fAngle, int, SVector3& vecPosition, SMatrix3x3& matFrame,
                            SMatrix3x3& matParentFrame, float& fAttachValue, float& fAttachRadius, void*, std::uint32_t,
                            CGenerator*, bool) override
    {
        const float a = fAngle * 6.2831855f;
        vecPosition = SVector3(0.0f, 0.0f, 10.0f * fPosition);
        matFrame.SetRow(0, SVector3(-std::sin(a), std::cos(a), 0.0f));
        matFrame.SetRow(1, SVector3(0.0f, 0.0f, 1.0f));
        matFrame.SetRow(2, SVector3(std::cos(a), std::sin(a), 0.0f));
        matParentFrame = matFrame;
        fAttachValue = fPosition;
        fAttachRadius = 0.0f;
        return true;
    }
};
