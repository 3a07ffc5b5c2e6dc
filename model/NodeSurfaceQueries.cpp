#include "model/NodeSurfaceQueries.h"

#include "framework/SMatrix3x3.h"
#include "nodes/CNode.h"
#include "mesh/SRayHit.h"

bool ProjectPointOntoNode(const SVector3& vecPoint, ZelDisplayObject* pObject, const SVector3& vecStart,
                          const SVector3& vecEnd, SVector3& vecOut, float& fRadius)
{
    if (pObject == nullptr || !pObject->IsNode())
        return false;
    CNode* pNode = static_cast<CNode*>(pObject);

    // Only node types with surface coordinates (branches) find any; the rest are measured across.
    float fPosition = -1.0f;
    float fAngle = -1.0f;
    int nKind = 0;
    if (!pNode->GetSurfaceCoordinates(vecPoint, fPosition, fAngle, nKind, SVector3{0.0f, 0.0f, 1.0f},
                                      SVector3{1.0f, 0.0f, 0.0f}, SVector3{0.0f, 1.0f, 0.0f}))
        return FindNodeCrossSection(vecPoint, pNode, vecStart, vecEnd, vecOut, fRadius);

    SVector3 vecSurface;
    SMatrix3x3 matFrame;
    SMatrix3x3 matParentFrame;
    float fAttachValue = 0.0f;
    float fAttachRadius = 0.0f;
    if (!pNode->GetAttachmentFrame(fPosition, fAngle, -1, vecSurface, matFrame, matParentFrame, fAttachValue,
                                   fAttachRadius, nullptr, pNode->GetSeedId(), pNode->GetGenerator(), true))
        return false;
    float fUnused = 0.0f;
    vecOut = vecSurface;
    fRadius = pNode->GetRadiusAt(fPosition, pNode->GetSeedId(), fUnused);
    return true;
}

bool FindNodeCrossSection(const SVector3& vecPoint, CNode* pNode, const SVector3& vecStart, const SVector3& vecEnd,
                          SVector3& vecCentre, float& fRadius)
{
    if (pNode == nullptr)
        return false;
    SVector3 vecDirection = vecEnd - vecStart;
    const float fLength = vecDirection.Length();
    if (fLength != 0.0f)
        vecDirection /= fLength;

    // From behind the node back toward the viewer: the far side of the node.
    pNode->UpdateRayCastMesh();
    SRayHit hitBack;
    if (!pNode->CastRay(vecEnd, -vecDirection, hitBack))
        return false;

    // From just inside the near surface onward: the far side as seen through the picked point.
    const float fStep = 0.02f * (hitBack.m_vPoint - vecPoint).Length();
    SRayHit hitThrough;
    if (!pNode->CastRay(vecPoint + vecDirection * fStep, vecDirection, hitThrough))
        return false;

    const SVector3 vecFar = hitThrough.m_vPoint == vecPoint ? hitBack.m_vPoint : hitThrough.m_vPoint;
    vecCentre = (vecPoint + vecFar) * 0.5f;
    // Half the chord through the node: the centre is as far from either side.
    fRadius = (vecPoint - vecCentre).Length();
    return true;
}
