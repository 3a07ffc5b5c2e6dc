/*
 * Clears the current context's bindings, then draws one invisible point without a program so that
 * the driver takes up the empty state.
 */
#include "render/GLPassBindings.h"

#include <GL/glew.h>

#include <algorithm>

void ReleasePassBindings()
{
    // These pointers are null until the entry points are loaded.
    if (glUseProgram == nullptr || glActiveTexture == nullptr || glBindBuffer == nullptr)
        return;
    glUseProgram(0);
    GLint nUnits = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &nUnits);
    for (GLint i = 0; i < std::min(nUnits, GLint(32)); ++i)
    {
        glActiveTexture(GLenum(GL_TEXTURE0 + i));
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Saves the masks and enables changed below, so that glPopAttrib gives the next pass its own
    // back.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glStencilMask(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_POINTS);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glEnd();
    glPopAttrib();
    glFlush();
}
