#pragma once

#include "framework/SVector3.h"

#include <vector>

struct SCameraView;
class ZelDisplayObject;

// A drag of picked objects in the plane through the picked point that faces the viewer: the
// objects follow the pointer exactly, whatever the projection, and every move is measured from
// the start of the drag so that no error builds up.
struct SScreenSpaceTranslation
{
    struct SEntry
    {
        ZelDisplayObject* m_pObject = nullptr; // not owned
        SVector3 m_vecStart;
    };

    std::vector<SEntry> m_vecEntries;
    bool m_bActive = false;
    bool m_bMoved = false;
    SVector3 m_vecAnchor;
    SVector3 m_vecPlaneNormal{0.0f, 0.0f, 1.0f};
    float m_fPlaneD = 0.0f;
    // What the first real move records an undo step for, and the pixel of the press: a drag of 3
    // pixels or less moves nothing and records nothing.
    std::vector<ZelDisplayObject*> m_vecUndoTargets;
    int m_anPress[2] = {0, 0};

    // Starts a drag at a window pixel and depth. The first move past the drag threshold records one
    // undo step per moved object (per node for control points) before anything moves.
    void Begin(const SCameraView& view, int nX, int nY, float fDepth, const std::vector<ZelDisplayObject*>& apObjects);
    // Moves the objects for a pointer position; nothing for a ray that does not meet the plane.
    void Move(const SCameraView& view, int nX, int nY);
    void Reset();
};
