/*
 * Keeps up to eight outline images, each a depth mask and a float texture of the outline widened
 * from it, and draws them over the scene. BeginMask looks for a kept image of the same key, radius
 * and viewport; if there is none it readies a slot and leaves the mask bound for the caller's
 * drawing. EndMask or EndMaskWithOutline then fills the outline and puts back the framebuffers and
 * viewport that BeginMask saved, and Compose draws the result. m_nCurrent ties the calls together:
 * while it is -1, the later ones do nothing.
 */
#include "render/COutlineImage.h"

#include <GL/glew.h>

#include <algorithm>
#include <bit>
#include <string>

namespace
{

// Selection and hover in each of four views.
constexpr std::size_t knMaxImages = 8;

} // namespace

// Tries each program once: its bit in m_uTried is set before compiling, so after a failure later
// calls return false without the cost of another attempt. Bit 0 is free for the composing program
// because BeginMask clamps the radius to at least 1; radius 3 uses bit 3, value 8.
bool COutlineImage::MakePrograms(int nRadius)
{
    if ((m_uTried & 1u) == 0)
    {
        m_uTried |= 1u;
        if (m_compose.CompileStandardPass("OutlineImage", std::string(), true) != SCachedShader::CompileOk)
            m_compose = SCachedShader();
    }
    const std::uint32_t uBit = 1u << nRadius;
    if ((m_uTried & uBit) == 0)
    {
        m_uTried |= uBit;
        SCachedShader& widen = m_aWiden[nRadius];
        // The radius is compiled in as a define, so each radius needs a program of its own.
        if (widen.CompileStandardPass("OutlineImage",
                                      "#define OUTLINE_WIDEN\n#define OUTLINE_RADIUS " + std::to_string(nRadius) + "\n",
                                      true) != SCachedShader::CompileOk)
            widen = SCachedShader();
    }
    return m_compose.IsValid() && m_aWiden[nRadius].IsValid();
}

// Puts the caller's texture binding back but leaves the framebuffer bindings changed; BeginMask
// saves and restores those around the call. On failure the slot is emptied again.
bool COutlineImage::BuildTargets(SImage& image, int nWidth, int nHeight)
{
    // Every image gets targets of its own, also in a slot taken over: drawn into again in place,
    // the mask read back new while the widening still sampled the old one (Mesa llvmpipe), and
    // views in wind, whose every frame takes slots over, showed the outlines of frames before.
    ReleaseTargets(image);
    GLint nTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &nTexture);
    const auto MakeTexture = [nWidth, nHeight](GLuint& uTexture, GLint nFormat, GLenum eFormat, GLenum eType) {
        glGenTextures(1, &uTexture);
        glBindTexture(GL_TEXTURE_2D, uTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, nFormat, nWidth, nHeight, 0, eFormat, eType, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    };
    // The mask's depth as the window's depth buffer holds it, so that the outline's depth compares
    // with the scene's exactly; with its stencil, so that parts drawn by other contexts copy in.
    MakeTexture(image.m_uMask, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
    // The widening reads plain depths, not the result of a depth comparison.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    MakeTexture(image.m_uOutline, GL_R32F, GL_RED, GL_FLOAT);
    glBindTexture(GL_TEXTURE_2D, GLuint(nTexture));

    glGenFramebuffers(1, &image.m_uMaskFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, image.m_uMaskFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, image.m_uMask, 0);
    // This framebuffer has no colour attachment; older OpenGL calls it incomplete while a draw or
    // read buffer still names one.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    bool bComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glGenFramebuffers(1, &image.m_uOutlineFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, image.m_uOutlineFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image.m_uOutline, 0);
    bComplete = bComplete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!bComplete)
    {
        ReleaseTargets(image);
        return false;
    }
    image.m_nWidth = nWidth;
    image.m_nHeight = nHeight;
    return true;
}

// A name of 0 means the object does not exist, so a slot never built or already released passes
// through unchanged. Clearing m_bKept stops BeginMask from finding an image whose textures are
// gone.
void COutlineImage::ReleaseTargets(SImage& image)
{
    for (std::uint32_t* pFramebuffer : {&image.m_uMaskFramebuffer, &image.m_uOutlineFramebuffer})
    {
        if (*pFramebuffer != 0)
            glDeleteFramebuffers(1, pFramebuffer);
        *pFramebuffer = 0;
    }
    for (std::uint32_t* pTexture : {&image.m_uMask, &image.m_uOutline})
    {
        if (*pTexture != 0)
            glDeleteTextures(1, pTexture);
        *pTexture = 0;
    }
    image.m_nWidth = 0;
    image.m_nHeight = 0;
    image.m_bKept = false;
}

// m_nCurrent is reset first, so after MaskUnavailable the later calls have no image to work on.
// The clamped radius stays within the bounds of m_aWiden.
COutlineImage::EMask COutlineImage::BeginMask(std::uint64_t uKey, int nRadius)
{
    m_nCurrent = -1;
    nRadius = std::clamp(nRadius, 1, knMaxRadius);
    GLint anViewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, anViewport);
    // GLEW leaves glGenFramebuffers null where the driver does not offer framebuffer objects.
    if (m_bRefused || anViewport[2] <= 0 || anViewport[3] <= 0 || glGenFramebuffers == nullptr ||
        !MakePrograms(nRadius))
        return MaskUnavailable;
    // The viewport's corner must match as well as its size, because Compose hands the stored
    // corner to its program.
    const auto SameView = [&anViewport, nRadius](const SImage& image) {
        return image.m_nRadius == nRadius && std::equal(anViewport, anViewport + 4, image.m_anViewport);
    };
    for (std::size_t i = 0; i < m_aImages.size(); ++i)
    {
        SImage& image = m_aImages[i];
        if (image.m_bKept && image.m_uKey == uKey && SameView(image))
        {
            // The counter serves as a clock: the larger m_uLastUse, the more recent the use.
            image.m_uLastUse = ++m_uUses;
            m_nCurrent = int(i);
            return MaskKept;
        }
    }
    // The least recently used image, unless there is room for one more.
    std::size_t nImage = m_aImages.size();
    // Of slots last used at 12, 7 and 9, the one with 7 is taken over.
    if (m_aImages.size() >= knMaxImages)
        nImage = std::size_t(std::min_element(m_aImages.begin(), m_aImages.end(),
                                              [](const SImage& a, const SImage& b) {
                                                  return a.m_uLastUse < b.m_uLastUse;
                                              }) -
                             m_aImages.begin());
    else
        m_aImages.emplace_back();
    // The reference is taken only now, since emplace_back may move the vector's elements.
    SImage& image = m_aImages[nImage];
    // The slot cannot be found by its key until one of the two ending calls has filled its
    // outline.
    image.m_bKept = false;
    // The draw and read bindings may differ, and binding GL_FRAMEBUFFER, as BuildTargets does,
    // changes both.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_nPreviousDrawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_nPreviousReadFramebuffer);
    const bool bBuilt = BuildTargets(image, anViewport[2], anViewport[3]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(m_nPreviousDrawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(m_nPreviousReadFramebuffer));
    if (!bBuilt)
    {
        // A driver that refuses the formats once refuses them at every size.
        m_bRefused = true;
        // Empties the error queue, so that the caller's next glGetError does not report this
        // failed attempt.
        while (glGetError() != GL_NO_ERROR)
        {
        }
        return MaskUnavailable;
    }
    image.m_uKey = uKey;
    image.m_nRadius = nRadius;
    std::copy(anViewport, anViewport + 4, image.m_anViewport);
    image.m_uLastUse = ++m_uUses;
    m_nCurrent = int(nImage);

    glBindFramebuffer(GL_FRAMEBUFFER, image.m_uMaskFramebuffer);
    glViewport(0, 0, image.m_nWidth, image.m_nHeight);
    // The scissor and the depth mask both limit glClear, so they are opened for it and then given
    // back to the caller's drawing. Depth 1.0, the farthest, marks the pixels that nothing covers.
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glPopAttrib();
    return MaskToDraw;
}

// Belongs after MaskToDraw only: a kept image already has its outline, and the framebuffer
// bindings restored here are saved only when a mask is to be drawn.
void COutlineImage::EndMask(bool bEmpty)
{
    if (m_nCurrent < 0)
        return;
    SImage& image = m_aImages[std::size_t(m_nCurrent)];
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT | GL_POLYGON_BIT);
    glDisable(GL_SCISSOR_TEST);
    if (bEmpty)
    {
        // The mask's framebuffer is still bound at this point, so the clear wipes what the caller
        // drew.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, image.m_uOutlineFramebuffer);
    // Tests, blending or a colour mask left on by the caller could drop or alter the depths the
    // program writes. glPopAttrib gives all of this state back.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Size, then corner. The corner is 0 here because this pass fills the image's own texture,
    // whereas Compose draws at the viewport's place in the window.
    const float afRect[4] = {float(image.m_nWidth), float(image.m_nHeight), 0.0f, 0.0f};
    DrawPass(m_aWiden[image.m_nRadius], image.m_uMask, afRect);
    glPopAttrib();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(m_nPreviousDrawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(m_nPreviousReadFramebuffer));
    glViewport(image.m_anViewport[0], image.m_anViewport[1], image.m_anViewport[2], image.m_anViewport[3]);
    // After an empty mask the next BeginMask with this key has to draw again.
    image.m_bKept = !bEmpty;
    const int anWhole[4] = {0, 0, image.m_nWidth - 1, image.m_nHeight - 1};
    std::copy(anWhole, anWhole + 4, image.m_anShown);
}

// Tells a caller that makes the outline itself how large an array EndMaskWithOutline will read:
// width times height floats.
bool COutlineImage::GetMaskShape(int& nWidth, int& nHeight, int& nRadius) const
{
    if (m_nCurrent < 0)
        return false;
    const SImage& image = m_aImages[std::size_t(m_nCurrent)];
    nWidth = image.m_nWidth;
    nHeight = image.m_nHeight;
    nRadius = image.m_nRadius;
    return true;
}

// The texture already has its size from BeginMask, so the upload replaces its content and no
// widening pass runs.
void COutlineImage::EndMaskWithOutline(const float* pfOutline, const int* anRect)
{
    if (m_nCurrent < 0 || pfOutline == nullptr)
        return;
    SImage& image = m_aImages[std::size_t(m_nCurrent)];
    GLint nTexture = 0;
    GLint nUnpackBuffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &nTexture);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &nUnpackBuffer);
    // With an unpack buffer bound, glTexSubImage2D would take pfOutline as an offset into that
    // buffer instead of an address.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // The array's rows follow each other without gaps; a row length or skip set by the caller
    // would make the upload read other floats.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glBindTexture(GL_TEXTURE_2D, image.m_uOutline);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.m_nWidth, image.m_nHeight, GL_RED, GL_FLOAT, pfOutline);
    glBindTexture(GL_TEXTURE_2D, GLuint(nTexture));
    glPopClientAttrib();
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(nUnpackBuffer));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(m_nPreviousDrawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(m_nPreviousReadFramebuffer));
    glViewport(image.m_anViewport[0], image.m_anViewport[1], image.m_anViewport[2], image.m_anViewport[3]);
    image.m_bKept = true;
    // A last pixel before the first makes Compose return early. The image is still kept, so later
    // frames with this key learn at no cost that there is nothing to show.
    static constexpr int kanNone[4] = {0, 0, -1, -1};
    const int* anShown = anRect != nullptr ? anRect : kanNone;
    std::copy(anShown, anShown + 4, image.m_anShown);
}

void COutlineImage::Compose()
{
    if (m_nCurrent < 0)
        return;
    const SImage& image = m_aImages[std::size_t(m_nCurrent)];
    const int* anShown = image.m_anShown;
    if (anShown[2] < anShown[0] || anShown[3] < anShown[1] || image.m_nWidth <= 0 || image.m_nHeight <= 0)
        return;
    const float afRect[4] = {float(image.m_nWidth), float(image.m_nHeight), float(image.m_anViewport[0]),
                             float(image.m_anViewport[1])};
    // Pixel edges in the viewport's clip space: the quad covers just the pixels shown.
    const float afQuad[4] = {2.0f * float(anShown[0]) / float(image.m_nWidth) - 1.0f,
                             2.0f * float(anShown[1]) / float(image.m_nHeight) - 1.0f,
                             2.0f * float(anShown[2] + 1) / float(image.m_nWidth) - 1.0f,
                             2.0f * float(anShown[3] + 1) / float(image.m_nHeight) - 1.0f};
    // In an image 200 pixels wide, shown pixels 50 to 149 give clip x from 2 * 50 / 200 - 1 = -0.5
    // to 2 * 150 / 200 - 1 = 0.5. The added 1 reaches the far edge of the last pixel, which is
    // inclusive.
    DrawPass(m_compose, image.m_uOutline, afRect, afQuad);
}

// The programs, m_uTried and m_bRefused stay, so a later BeginMask makes new images without
// compiling again.
void COutlineImage::Release()
{
    for (SImage& image : m_aImages)
        ReleaseTargets(image);
    m_aImages.clear();
    m_nCurrent = -1;
}

// Failed attempts count too: the composing program and radii 1 and 3 set bits 0, 1 and 3, which
// gives 3.
int COutlineImage::GetProgramsTried() const
{
    return std::popcount(m_uTried);
}

// Restores the active unit and the texture of unit 0; the program stays bound on return.
void COutlineImage::DrawPass(const SCachedShader& program, std::uint32_t uTexture, const float afRect[4],
                             const float* afQuad)
{
    static constexpr float kafWhole[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    if (afQuad == nullptr)
        afQuad = kafWhole;
    GLint nActive = GL_TEXTURE0;
    // A texture binding belongs to the active unit, so the unit is switched before the binding is
    // read, and at the end the texture goes back before the unit does.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &nActive);
    glActiveTexture(GL_TEXTURE0);
    GLint nTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &nTexture);
    glBindTexture(GL_TEXTURE_2D, uTexture);
    // glUniform calls act on the program in use, so it has to be bound before them.
    program.Bind();
    glUniform1i(glGetUniformLocation(program.m_uiProgram, "g_samOutlineImage"), 0);
    glUniform4fv(glGetUniformLocation(program.m_uiProgram, "g_vOutlineImageRect"), 1, afRect);
    glBegin(GL_QUADS);
    glVertex2f(afQuad[0], afQuad[1]);
    glVertex2f(afQuad[2], afQuad[1]);
    glVertex2f(afQuad[2], afQuad[3]);
    glVertex2f(afQuad[0], afQuad[3]);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, GLuint(nTexture));
    glActiveTexture(GLenum(nActive));
}
