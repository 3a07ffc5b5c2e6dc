/*
 * Copies the GL state a pass has set up for a draw and later sets it again on another context to
 * issue the draw there. CaptureState reads the context, ShowsAs and DrawsAlone judge the recorded
 * values without calling GL, and Replay applies them and hands the range to
 * CTreeBufferGL::DrawRecorded. The constant block comes from the copy SShaderConstants::Upload
 * keeps, so KeepUploads has to be on before the draw's block is uploaded. CaptureState does not
 * fill the batch's buffers, range or mode.
 */
#include "render/SRecordedDraw.h"

#include "render/CTreeBufferGL.h"
#include "render/SCachedShader.h"

#include <GL/glew.h>

#include <algorithm>

namespace
{

bool Enabled(GLenum eCap)
{
    return glIsEnabled(eCap) == GL_TRUE;
}

void Switch(GLenum eCap, bool bOn)
{
    if (bOn)
        glEnable(eCap);
    else
        glDisable(eCap);
}

// Fits only states of one value: GL writes as many integers as a state has, so the scissor box and
// polygon mode are queried straight into their arrays. A query GL rejects writes nothing and
// yields 0.
GLint Integer(GLenum eName)
{
    GLint nValue = 0;
    glGetIntegerv(eName, &nValue);
    return nValue;
}

} // namespace

void SRecordedDraw::CaptureState()
{
    m_uiProgram = std::uint32_t(Integer(GL_CURRENT_PROGRAM));
    m_nCBLocation = g_nCurrentCBLocation;
    // The kept copy already has its three matrices turned, so Replay uploads it unchanged. With
    // keeping off the pointer is null and the block stays as it was.
    if (const float* pfUploaded = SShaderConstants::GetKeptUpload())
        std::copy(pfUploaded, pfUploaded + SShaderConstants::knFloats, m_afConstants.begin());
    m_bDepthTest = Enabled(GL_DEPTH_TEST);
    GLboolean bMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &bMask);
    m_bDepthMask = bMask == GL_TRUE;
    m_eDepthFunc = std::uint32_t(Integer(GL_DEPTH_FUNC));
    glGetDoublev(GL_DEPTH_RANGE, m_adDepthRange);
    m_bBlend = Enabled(GL_BLEND);
    m_anBlend[0] = Integer(GL_BLEND_SRC_RGB);
    m_anBlend[1] = Integer(GL_BLEND_DST_RGB);
    m_anBlend[2] = Integer(GL_BLEND_SRC_ALPHA);
    m_anBlend[3] = Integer(GL_BLEND_DST_ALPHA);
    m_anBlendEquation[0] = Integer(GL_BLEND_EQUATION_RGB);
    m_anBlendEquation[1] = Integer(GL_BLEND_EQUATION_ALPHA);
    m_bAlphaTest = Enabled(GL_ALPHA_TEST);
    m_eAlphaFunc = std::uint32_t(Integer(GL_ALPHA_TEST_FUNC));
    glGetFloatv(GL_ALPHA_TEST_REF, &m_fAlphaRef);
    m_bCullFace = Enabled(GL_CULL_FACE);
    m_eCullFace = std::uint32_t(Integer(GL_CULL_FACE_MODE));
    m_eFrontFace = std::uint32_t(Integer(GL_FRONT_FACE));
    m_bPolygonOffsetFill = Enabled(GL_POLYGON_OFFSET_FILL);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &m_fPolygonOffsetFactor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &m_fPolygonOffsetUnits);
    glGetIntegerv(GL_POLYGON_MODE, m_anPolygonMode);
    m_bScissorTest = Enabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_SCISSOR_BOX, m_anScissor);
    GLboolean abMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, abMask);
    for (int i = 0; i < 4; ++i)
        m_abColorMask[i] = abMask[i] == GL_TRUE;
    m_bStencilTest = Enabled(GL_STENCIL_TEST);
    // One flag stands for all six planes; once one is found enabled the rest are no longer
    // queried.
    m_bClipPlanes = false;
    for (GLenum i = 0; i < 6; ++i)
        m_bClipPlanes = m_bClipPlanes || Enabled(GL_CLIP_PLANE0 + i);
    m_bLineSmooth = Enabled(GL_LINE_SMOOTH);
    glGetFloatv(GL_LINE_WIDTH, &m_fLineWidth);
    m_bAlphaToCoverage = Enabled(GL_SAMPLE_ALPHA_TO_COVERAGE);
    // A texture binding query answers for the active unit, so the loop has to switch units; the
    // pass's own active unit is put back afterwards.
    const GLint nActive = Integer(GL_ACTIVE_TEXTURE);
    for (int i = 0; i < knTextureUnits; ++i)
    {
        glActiveTexture(GLenum(GL_TEXTURE0 + i));
        m_auiTextures2D[i] = std::uint32_t(Integer(GL_TEXTURE_BINDING_2D));
        m_auiTexturesCube[i] = std::uint32_t(Integer(GL_TEXTURE_BINDING_CUBE_MAP));
    }
    glActiveTexture(GLenum(nActive));
    // Attribute 0 is the position, which every draw reads from its array.
    for (GLuint i = 1; i < GLuint(knAttributes); ++i)
        glGetVertexAttribfv(i, GL_CURRENT_VERTEX_ATTRIB, m_afCurrentAttributes[i]);
}

// Overwrites the ignored floats in a copy of the other draw with this draw's own, so the defaulted
// equality still covers everything else, buffers and range included. Floats 454 to 457 are ignored
// in every case; the current colour, 127 to 130, only when neither program reads it.
bool SRecordedDraw::ShowsAs(const SRecordedDraw& other) const
{
    // The background's values are the environment program's alone.
    SRecordedDraw copy = other;
    const auto Take = [this, &copy](int nIndex) {
        std::copy_n(m_afConstants.begin() + nIndex, 4, copy.m_afConstants.begin() + nIndex);
    };
    Take(SShaderConstants::knBackgroundValues);
    if (!m_bReadsCurrentColor && !other.m_bReadsCurrentColor)
        Take(SShaderConstants::knCurrentColor);
    return *this == copy;
}

// With GL_LESS, depth writes and no blending, the nearest fragment wins whatever else is drawn,
// and at equal depth the first one drawn stays.
bool SRecordedDraw::DrawsAlone() const
{
    return m_bDepthTest && m_bDepthMask && m_eDepthFunc == GL_LESS && !m_bBlend && !m_bStencilTest && !m_bClipPlanes &&
           !m_bLineSmooth && m_abColorMask[0] && m_abColorMask[1] && m_abColorMask[2] && m_abColorMask[3] &&
           m_eMode == GL_TRIANGLES;
}

// The states set here stay on the context afterwards; nothing is put back.
void SRecordedDraw::Replay(const std::function<std::uint32_t(std::uint32_t, int&)>& programFor, std::uint64_t uFirst,
                           std::uint64_t uCount) const
{
    // A local copy, because programFor rewrites the location and the recorded one must serve
    // further replays on other contexts.
    int nCBLocation = m_nCBLocation;
    const std::uint32_t uiProgram = programFor(m_uiProgram, nCBLocation);
    // Leaves before any state is touched. A draw recorded with program 0 is not skipped when it
    // maps to 0.
    if (uiProgram == 0 && m_uiProgram != 0)
        return;
    glUseProgram(uiProgram);
    // glUniform4fv writes to the program in use, so this has to follow glUseProgram. A negative
    // location means no block to fill.
    if (nCBLocation >= 0)
        glUniform4fv(nCBLocation, SShaderConstants::knRegisters, m_afConstants.data());
    Switch(GL_DEPTH_TEST, m_bDepthTest);
    glDepthMask(m_bDepthMask ? GL_TRUE : GL_FALSE);
    glDepthFunc(m_eDepthFunc);
    glDepthRange(m_adDepthRange[0], m_adDepthRange[1]);
    Switch(GL_BLEND, m_bBlend);
    glBlendFuncSeparate(GLenum(m_anBlend[0]), GLenum(m_anBlend[1]), GLenum(m_anBlend[2]), GLenum(m_anBlend[3]));
    glBlendEquationSeparate(GLenum(m_anBlendEquation[0]), GLenum(m_anBlendEquation[1]));
    Switch(GL_ALPHA_TEST, m_bAlphaTest);
    glAlphaFunc(m_eAlphaFunc, m_fAlphaRef);
    Switch(GL_CULL_FACE, m_bCullFace);
    glCullFace(m_eCullFace);
    glFrontFace(m_eFrontFace);
    Switch(GL_POLYGON_OFFSET_FILL, m_bPolygonOffsetFill);
    glPolygonOffset(m_fPolygonOffsetFactor, m_fPolygonOffsetUnits);
    glPolygonMode(GL_FRONT, GLenum(m_anPolygonMode[0]));
    glPolygonMode(GL_BACK, GLenum(m_anPolygonMode[1]));
    Switch(GL_SCISSOR_TEST, m_bScissorTest);
    glScissor(m_anScissor[0], m_anScissor[1], m_anScissor[2], m_anScissor[3]);
    glColorMask(m_abColorMask[0], m_abColorMask[1], m_abColorMask[2], m_abColorMask[3]);
    Switch(GL_LINE_SMOOTH, m_bLineSmooth);
    glLineWidth(m_fLineWidth);
    Switch(GL_SAMPLE_ALPHA_TO_COVERAGE, m_bAlphaToCoverage);
    for (int i = 0; i < knTextureUnits; ++i)
    {
        glActiveTexture(GLenum(GL_TEXTURE0 + i));
        glBindTexture(GL_TEXTURE_2D, m_auiTextures2D[i]);
        glBindTexture(GL_TEXTURE_CUBE_MAP, m_auiTexturesCube[i]);
    }
    glActiveTexture(GL_TEXTURE0);
    for (GLuint i = 1; i < GLuint(knAttributes); ++i)
        glVertexAttrib4fv(i, m_afCurrentAttributes[i]);
    CTreeBufferGL::DrawRecorded(*this, uFirst, uCount);
}
