#pragma once

#include <string>

// One built-in picture of a scene object: a text mesh or OBJ file compiled into a display list on
// first use. A file that is missing is reported once, and the object then draws a wire box of the
// model's size instead, so that it never disappears.
struct SSceneModel
{
    enum EFormat
    {
        TextMesh,
        // OBJ, scaled so that the box diagonal is 1.
        ObjUnitDiagonal,
    };

    unsigned m_uiList = 0;
    bool m_bTried = false;
    bool m_bMissing = false;

    // Loads once with the OpenGL context current; true when a list exists.
    bool Load(const std::string& strPath, EFormat eFormat = TextMesh);
    // Calls the list, or draws the stand-in box of half side fStandIn.
    void Draw(float fStandIn) const;
    // Deletes the list; the next Load tries again.
    void Release();
};
