/*
 * Rates how strongly season-light forces reach a leaf by sampling the generator's force entries
 * and keeping the strongest result, not a sum. The direction each force is compared with is built
 * once, at the first entry that qualifies, so a generator without such forces skips the walk up
 * the node chain.
 */
#include "nodes/LeafSeasonLight.h"

#include "framework/CSplineProperty.h"
#include "framework/SMatrix3x3.h"
#include "model/generators/CGenerator.h"
#include "model/generators/SGeneratorForceEntry.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"

#include <algorithm>

namespace
{
SVector3 SeasonLightReference(const CGenerator& generator, const CNode* pStart, float fPosition)
{
    const CNode* pNode = pStart;
    float q = fPosition;
    // The halving is an integer division, so level 5 walks two steps and level 1 none. At a node
    // without a parent the walk ends early and that node serves as the ancestor.
    for (int nStep = 0; pNode != nullptr && nStep < generator.GetLevel() / 2; ++nStep)
    {
        const CNode* pUp = pNode->GetParentNode();
        if (pUp == nullptr)
            break;
        q = pNode->GetAbsoluteStartPercent();
        pNode = pUp;
    }
    SVector3 vecAt;
    if (pNode == nullptr || pNode->GetLength() <= 0.0f)
        return vecAt;
    SMatrix3x3 matFrame;
    SMatrix3x3 matSecond;
    float fValue = 0.0f;
    float fRadius = 0.0f;
    // The frame query only reads the node; it is not const because node types cache lookups.
    if (!const_cast<CNode*>(pNode)->GetAttachmentFrame(std::clamp(q, 0.0f, 1.0f), 0.0f, -1, vecAt, matFrame,
                                                       matSecond, fValue, fRadius, nullptr, 0, nullptr, false))
        return SVector3();
    return vecAt;
}
} // namespace

float ComputeLeafSeasonLight(const CGenerator& generator, const CNode* pStart, float fPosition,
                             const SVector3& vecLeaf, bool bReference)
{
    float fLight = 0.0f;
    bool bHaveDirection = false;
    SVector3 vecDirection;
    for (const SGeneratorForceEntry& entry : generator.GetForceEntries())
    {
        if (entry.m_pForce == nullptr || !entry.IsSwitchedOn() ||
            entry.m_pForce->GetForceType() != CForceObject::knTypeSeasonLight)
            continue;
        if (!bHaveDirection)
        {
            bHaveDirection = true;
            const SVector3 vecReference =
                bReference ? SeasonLightReference(generator, pStart, fPosition) : SVector3();
            vecDirection = vecLeaf - vecReference;
            // A leaf exactly on the reference point keeps a zero direction; the dot product below
            // is then 0 and each force counts at half its length.
            if (vecDirection.Length() > 0.0f)
                vecDirection.Normalize();
        }
        SVector3 vecForce;
        const SMatrix3x3 matIdentity;
        const float fStrength = entry.m_pProperty != nullptr ? entry.m_pProperty->GetBaseValue() : 1.0f;
        entry.m_pForce->ComputeForce(false, 2, fStrength, vecLeaf, matIdentity, vecLeaf, matIdentity,
                                     SVector3(0.0f, 0.0f, 1.0f), vecLeaf, vecForce, entry.m_nBehaviorIndex);
        const float m = vecForce.Length();
        // A zero force must skip the division; it then adds nothing to the maximum.
        if (m != 0.0f)
            vecForce = vecForce * (1.0f / m);
        // With m = 0.8, a force along the direction gives 0.8, one across it 0.4 and one against
        // it 0.
        fLight = std::max(fLight, m * (1.0f + vecForce.Dot(vecDirection)) * 0.5f);
    }
    return fLight;
}
