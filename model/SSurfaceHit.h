#pragma once

#include "framework/SVector3.h"

class CNode;

// One entry of a generator's surface-hit list: where a projector's ray met the scene, or which
// node a base-reference generator stands for. Base nodes read it through their hit index.
struct SSurfaceHit
{
    SVector3 m_vecPosition;
    SVector3 m_vecNormal;
    CNode* m_pParentNode = nullptr; // reference hits: the referenced node's parent; not owned
    CNode* m_pNode = nullptr;       // reference hits: the referenced node; not owned
    bool m_bValid = false;
    bool m_bReference = false;
};
