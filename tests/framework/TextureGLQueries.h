#pragma once

#include <GL/glew.h>

// Reads back what the driver holds for a 2D texture; binds it to the active unit. -1 when the
// driver answers nothing.
inline GLint LevelParameter(GLuint nName, GLint nLevel, GLenum eParameter)
{
    glBindTexture(GL_TEXTURE_2D, nName);
    GLint nValue = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, nLevel, eParameter, &nValue);
    return nValue;
}

inline GLint TextureParameter(GLuint nName, GLenum eParameter)
{
    glBindTexture(GL_TEXTURE_2D, nName);
    GLint nValue = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, eParameter, &nValue);
    return nValue;
}
