/*
 * Picks by watching one depth-buffer pixel change between draws: Begin must run first, since it
 * fixes the pixel and the depth that TestObject compares against.
 */
#include "framework/ZelDepthPick.h"

#include "framework/ZelDisplaySystem.h"

#include <GL/glew.h>

void ZelDepthPick::Begin(int nX, int nY)
{
    m_pPicked = nullptr;
    WindowToViewport(nX, nY, m_nX, m_nY);
    m_fDepth = ReadDepth();
}

bool ZelDepthPick::TestObject(ZelDisplayObject* pObject)
{
    const float fDepth = ReadDepth();
    if (fDepth == m_fDepth)
        return false;
    m_fDepth = fDepth;
    m_pPicked = pObject;
    return true;
}

float ZelDepthPick::ReadDepth() const
{
    // Stays at the far plane if glReadPixels fails, since it then writes nothing.
    GLfloat fDepth = 1.0f;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(m_nX, m_nY, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &fDepth);
    return fDepth;
}
