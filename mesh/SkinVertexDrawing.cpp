/*
 * Treats the vertex record as a flat run of floats and passes fixed word ranges to OpenGL, so the
 * offsets depend on the layout of SMeshVertex.
 */
#include "mesh/SkinVertexDrawing.h"

#include "framework/SMeshVertex.h"

#include <GL/glew.h>

#include <cstdint>

void SendSkinVertexAttributes(const SMeshVertex& v, const float* afPosition)
{
    const float* pWords = reinterpret_cast<const float*>(&v);
    glVertexAttrib4fv(1, pWords + 4);
    glVertexAttrib4fv(2, pWords + 8);
    glVertexAttrib3fv(3, pWords + 12);
    glVertexAttrib4fv(4, pWords + 15);
    glVertexAttrib4fv(5, pWords + 19);
    glVertexAttrib4fv(6, pWords + 23);
    glVertexAttrib4fv(7, pWords + 27);
    glVertexAttrib4fv(8, pWords + 31);
    glVertexAttrib4fv(9, pWords + 35);
    glVertexAttrib1f(10, 0.0f);
    const std::uint32_t uiColor = afPosition != nullptr ? 0xFFFFFFFFu : v.m_uiColor;
    // The lowest byte goes to the first component: 0xFF0000FF is sent as 255, 0, 0, 255.
    glVertexAttrib4Nub(11, GLubyte(uiColor & 0xFFu), GLubyte((uiColor >> 8) & 0xFFu), GLubyte((uiColor >> 16) & 0xFFu),
                       GLubyte(uiColor >> 24));
    glVertexAttrib4fv(0, afPosition != nullptr ? afPosition : pWords);
}
