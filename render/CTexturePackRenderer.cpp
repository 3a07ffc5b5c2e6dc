/*
 * Runs a texture packing shader on the graphics card and returns each output as bytes.
 * BeginPacking compiles the program and makes six one-pixel white textures, SetPackingInput
 * replaces them with real images, and RenderPackedOutput draws one quad into an offscreen canvas
 * and reads it back. ReservePackingInput may make a texture's storage earlier, so that the later
 * upload only fills it. The canvas is kept between outputs of the same size, and EndPacking frees
 * everything but the program.
 */
#include "render/CTexturePackRenderer.h"

#include "framework/ZelSysApp.h"
#include "geometry/textures/SFloatImage.h"
#include "render/SShaderConstants.h"

#include <GL/glew.h>

#include <algorithm>

CTexturePackRenderer::~CTexturePackRenderer()
{
    EndPacking();
}

bool CTexturePackRenderer::BeginPacking(const std::string& strShader)
{
    // Textures and canvas of an earlier round go first, so beginning twice leaks nothing.
    EndPacking();
    // GLEW leaves the entry point null where the driver has no framebuffer objects.
    if (glGenFramebuffers == nullptr)
        return false;
    // The program is compiled before any texture is made, so a failure here leaves nothing to
    // free.
    if (m_program.CompileTexturePacking(strShader, true) != SCachedShader::CompileOk)
        return false;
    glGenTextures(GLsizei(m_auiTextures.size()), m_auiTextures.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    for (std::uint32_t uiTexture : m_auiTextures)
    {
        glBindTexture(GL_TEXTURE_2D, uiTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A missing input reads as opaque white.
        const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, afWhite);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

bool CTexturePackRenderer::SetPackingInput(int nInput, SFloatImage& input)
{
    // A texture name of 0 means that BeginPacking has not succeeded or that EndPacking has run.
    if (nInput < 0 || nInput >= int(m_auiTextures.size()) || m_auiTextures[std::size_t(nInput)] == 0)
        return false;
    // The product is taken in std::size_t, since int would overflow: 30000 x 30000 x 4 is 3.6
    // billion.
    if (input.m_nWidth > 0 && input.m_nHeight > 0 &&
        input.m_aData.size() >= std::size_t(input.m_nWidth) * std::size_t(input.m_nHeight) *
                                    std::size_t(std::max(input.m_nChannels, 0)))
    {
        glBindTexture(GL_TEXTURE_2D, m_auiTextures[std::size_t(nInput)]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        const GLenum eFormat = input.m_nChannels == 4 ? GL_RGBA : GL_RGB;
        // Storage made ahead is only filled: making it is most of the cost, the driver clearing it.
        if (m_aanReserved[std::size_t(nInput)] == std::array<int, 2>{input.m_nWidth, input.m_nHeight})
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, input.m_nWidth, input.m_nHeight, eFormat, GL_FLOAT,
                            input.m_aData.data());
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, input.m_nWidth, input.m_nHeight, 0, eFormat, GL_FLOAT,
                         input.m_aData.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    else if (m_aanReserved[std::size_t(nInput)] != std::array<int, 2>{})
    {
        // Storage made for a size the input did not come at: it reads as opaque white again.
        const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glBindTexture(GL_TEXTURE_2D, m_auiTextures[std::size_t(nInput)]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, afWhite);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // The reservation is spent, whichever branch ran. A second image for this input gets storage
    // of its own.
    m_aanReserved[std::size_t(nInput)] = {};
    // The card holds its copy now.
    decltype(input.m_aData)().swap(input.m_aData);
    return true;
}

void CTexturePackRenderer::ReservePackingInput(int nInput, int nWidth, int nHeight)
{
    if (nInput < 0 || nInput >= int(m_auiTextures.size()) || m_auiTextures[std::size_t(nInput)] == 0 || nWidth <= 0 ||
        nHeight <= 0)
        return;
    glBindTexture(GL_TEXTURE_2D, m_auiTextures[std::size_t(nInput)]);
    // The null pointer makes storage without contents: what it holds is undefined until
    // SetPackingInput fills it or puts the white pixel back.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, nWidth, nHeight, 0, GL_RGBA, GL_FLOAT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_aanReserved[std::size_t(nInput)] = {nWidth, nHeight};
}

void CTexturePackRenderer::ReleaseCanvas()
{
    if (m_uiFramebuffer != 0)
        glDeleteFramebuffers(1, &m_uiFramebuffer);
    if (m_uiColorBuffer != 0)
        glDeleteRenderbuffers(1, &m_uiColorBuffer);
    m_uiFramebuffer = 0;
    m_uiColorBuffer = 0;
    m_nWidth = 0;
    m_nHeight = 0;
}

bool CTexturePackRenderer::MakeCanvas(int nWidth, int nHeight)
{
    // Outputs of one size share the canvas; another size makes it anew.
    if (m_uiFramebuffer != 0 && nWidth == m_nWidth && nHeight == m_nHeight)
        return true;
    ReleaseCanvas();
    if (nWidth <= 0 || nHeight <= 0)
        return false;
    // A renderbuffer is enough, as the result is only read back and never sampled as a texture.
    glGenRenderbuffers(1, &m_uiColorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_uiColorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, nWidth, nHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &m_uiFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uiFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_uiColorBuffer);
    const bool bComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!bComplete)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>No %d x %d framebuffer for texture packing.\n", nWidth,
                                nHeight);
        // The stored width and height are still 0 here, so a later call with a real size does not
        // take this framebuffer for a usable one. It releases it and tries again.
        return false;
    }
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    return true;
}

bool CTexturePackRenderer::RenderPackedOutput(const STexturePackPassValues& values, int nWidth, int nHeight,
                                              std::uint8_t* pPixels)
{
    // The canvas comes last in the test, so none is made when there is no program, texture or
    // place for the pixels.
    if (m_auiTextures[0] == 0 || !m_program.IsValid() || pPixels == nullptr || !MakeCanvas(nWidth, nHeight))
        return false;
    // Errors left by earlier calls are drained, so that the check at the end reports only what
    // happened in this method.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    g_ShaderConstants.Set4(SShaderConstants::knPackValues, values.m_fOutputIndex, values.m_fTwoSided,
                           values.m_fAtlas, values.m_fBillboard);
    // The push covers viewport, enables, blending and clear colour, but not the framebuffer
    // binding, which ends at 0 whatever it was before.
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uiFramebuffer);
    glViewport(0, 0, m_nWidth, m_nHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Input i goes to unit i, and inputs that were never set still hold their white pixel.
    for (std::size_t i = 0; i < m_auiTextures.size(); ++i)
        BindTexture2D(m_auiTextures[i], int(i), false, true);
    m_program.Bind();
    // One quad over the canvas; attribute 0 last, so that it emits each corner.
    static const float s_afCorners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    glBegin(GL_QUADS);
    for (const auto& c : s_afCorners)
    {
        // Attribute 4 carries the position on the canvas from 0 to 1, and attribute 0 the same
        // corner in clip space: 0 becomes -1 and 1 becomes 1. Attribute 4 set after attribute 0
        // would reach the next corner instead.
        glVertexAttrib4f(4, c[0], c[1], 0.0f, 0.0f);
        glVertexAttrib4f(0, 2.0f * c[0] - 1.0f, 2.0f * c[1] - 1.0f, 0.0f, 1.0f);
    }
    glEnd();
    UnbindShaderProgram();
    // The rows are packed without gaps, so pPixels needs room for width x height x 4 bytes: 256 x
    // 128 takes 131072. The order is blue, green, red, alpha, with the bottom row first.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(0, 0, m_nWidth, m_nHeight, GL_BGRA, GL_UNSIGNED_BYTE, pPixels);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPopAttrib();
    return glGetError() == GL_NO_ERROR;
}

void CTexturePackRenderer::EndPacking()
{
    // The destructor also comes through here, possibly where the entry points were never loaded;
    // then BeginPacking made nothing either.
    if (glDeleteFramebuffers == nullptr)
        return;
    if (m_auiTextures[0] != 0)
        glDeleteTextures(GLsizei(m_auiTextures.size()), m_auiTextures.data());
    // The zeroed names let this method run again without harm.
    m_auiTextures = {};
    m_aanReserved = {};
    ReleaseCanvas();
    // The packing constants are shared by all programs, so they are not left at the last output's
    // values.
    g_ShaderConstants.Set4(SShaderConstants::knPackValues, 0.0f, 0.0f, 0.0f, 0.0f);
}
