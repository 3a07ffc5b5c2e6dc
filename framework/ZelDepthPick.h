#pragma once

class ZelDisplayObject;

// Which drawn object lies under one pixel: read the depth there, draw the candidates one by one and
// test after each; a candidate that changed the depth (with a less-than depth test, a nearer one)
// becomes the picked object, so the last such candidate wins. Needs the drawing's OpenGL context.
class ZelDepthPick
{
public:
    // Forgets the picked object and records the current depth at the window pixel.
    void Begin(int nX, int nY);
    // After the object was drawn: true, and the object is remembered, when the depth changed.
    bool TestObject(ZelDisplayObject* pObject);
    ZelDisplayObject* GetPickedObject() const { return m_pPicked; }
    // Window depth, 0 at the near plane and 1 at the far plane.
    float GetPickedDepth() const { return m_fDepth; }
    void Clear() { m_pPicked = nullptr; }

private:
    float ReadDepth() const;

    int m_nX = 0;
    int m_nY = 0;
    float m_fDepth = 1.0f;
    ZelDisplayObject* m_pPicked = nullptr;
};
