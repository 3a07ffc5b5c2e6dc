/*
 * Prepares leaves for the collision clusters. The style and visibility tests tell whether a leaf
 * takes part, LeafClusterKey names its cluster, and MakeSingleLeafMember fills the member record.
 * That record gets no box there: one of the two fitting functions adds it afterwards, reading the
 * vertices through the pointers the member holds, so the skin's arrays must stay in place.
 */
#include "nodes/LeafClusterRegistration.h"

#include "framework/RandomTable.h"
#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"

#include <algorithm>
#include <cmath>

float SignedShadeThreshold(std::int32_t nShadeStyle, float fThreshold)
{
    return nShadeStyle == knShadePruningExterior ? -fThreshold : fThreshold;
}

SLeafClusterKey LeafClusterKey(const CNode* pParent)
{
    const CNode* pGrandparent = pParent != nullptr ? pParent->GetParentNode() : nullptr;
    if (pGrandparent == nullptr)
        return {0.0f, 0.0f, 0.0f};
    const SVector3 vecStart = pGrandparent->GetStartPosition();
    return {vecStart.x, vecStart.y, vecStart.z};
}

// The box only ever grows, so it must start out empty to fit the leaf tightly.
void FitLeafClusterBox(SLeafClusterMember& member)
{
    if (member.m_pVertices == nullptr || member.m_puiIndices == nullptr)
        return;
    for (std::uint32_t i = 0; i < member.m_uiIndexCount; ++i)
    {
        const SVector3& vecPosition = member.m_pVertices[member.m_puiIndices[member.m_uiFirstIndex + i]].m_vecPosition;
        for (int k = 0; k < 3; ++k)
        {
            member.m_afMin[k] = std::min(member.m_afMin[k], vecPosition[k]);
            member.m_afMax[k] = std::max(member.m_afMax[k], vecPosition[k]);
        }
    }
}

float LargestBoxEdge(const SLeafClusterMember& member)
{
    if (!member.HasValidBox())
        return 0.0f;
    return std::max({member.m_afMax[0] - member.m_afMin[0], member.m_afMax[1] - member.m_afMin[1],
                     member.m_afMax[2] - member.m_afMin[2]});
}

// The cube reaches the fitted box's longest edge s to each side of the centre, and the edge
// threshold is then measured on the cube, giving 2s. With s = 3 and a centre coordinate of 10 it
// spans 7 to 13, and the threshold is 6. Without a valid box s is 0.
void FitLeafClusterSphereBox(SLeafClusterMember& member, const SVector3& vecCentre)
{
    member.m_uSphereTest = 1;
    FitLeafClusterBox(member);
    const float s = LargestBoxEdge(member);
    for (int k = 0; k < 3; ++k)
    {
        member.m_afMin[k] = vecCentre[k] - s;
        member.m_afMax[k] = vecCentre[k] + s;
    }
    member.m_fEdgeThreshold = LargestBoxEdge(member);
}

bool IsShownForLeafClusters(const CNode& node)
{
    const CGenerator* pGenerator = node.GetGenerator();
    return !node.IsHiddenOrIsolated() && !node.IsRemoved() && !node.IsCulled() &&
           !node.TestState(CNode::NS_DELETED) && (pGenerator == nullptr || !pGenerator->IsHiddenOrIsolated());
}

bool IsCollisionSensitiveStyle(std::int32_t nStyle)
{
    return nStyle != knCollisionKnockOutOthersOnly && nStyle != knCollisionNothing;
}

// Shading counts only with a style above 0 and a threshold above 0; any style but "Nothing" takes
// part regardless.
bool TakesPartInLeafClusters(const SSingleLeafCollision& settings, bool bShadePruning)
{
    const bool bShading = bShadePruning && settings.m_nShadeStyle > 0 && settings.m_fShadeThreshold > 0.0f;
    return settings.m_nStyle != knCollisionNothing || bShading;
}

bool MakeSingleLeafMember(CNode& node, SSkinMesh& skin, const SSingleLeafCollision& settings, bool bRestore,
                          SLeafClusterMember& member)
{
    // A member without geometry would only ever be pruned by its empty box's shade sample.
    if (skin.m_pVertices == nullptr || skin.m_uiNumVertices == 0)
        return false;
    // Restoring comes after the geometry test, so a false return leaves both skin and member
    // untouched.
    if (bRestore)
        skin.RestoreSavedPositions();
    member = SLeafClusterMember();
    member.m_uiFirstIndex = 0;
    member.m_uiIndexCount = skin.m_uiNumIndices;
    member.m_puiIndices = skin.m_pIndices;
    member.m_pVertices = skin.m_pVertices;
    member.m_uSkipSiblings = settings.m_nStyle == knCollisionIgnoreSiblings ? 1 : 0;
    member.m_uProtected = settings.m_nStyle == knCollisionKnockOutOthersOnly ? 1 : 0;
    member.m_uNotifyParent = settings.m_bTakeParent ? 1 : 0;
    member.m_fShadeThreshold = SignedShadeThreshold(settings.m_nShadeStyle, settings.m_fShadeThreshold);
    // The fourth power makes small settings much smaller: 0.5 becomes 0.0625.
    member.m_fSphereScale = std::pow(settings.m_fSphereThreshold, 4.0f);

    const SVector3 vecStart = node.GetStartPosition();
    // Each term is cut to a whole number, so tiny shifts often keep the seed: start (1.234, 2,
    // 0.5) with 0.25 gives 50 + 125 + 200 + 123 = 498.
    const std::int32_t nSeed = std::int32_t(100.0f * vecStart.z) + std::int32_t(500.0f * node.GetAngleStartPercent()) +
                               std::int32_t(100.0f * vecStart.y) + std::int32_t(100.0f * vecStart.x);
    std::uint32_t uiCursor = 0;
    SeedRandomIndex(uiCursor, std::uint32_t(nSeed));
    member.m_fWeight = settings.m_fWeight * DrawRandom(uiCursor);

    member.m_pParent = node.GetParentNode();
    member.m_pNode = &node;
    return true;
}
