/*
 * Draws textured triangles with its own shader program into an offscreen framebuffer and reads the
 * result back as bytes. BeginUnwrapBake makes the context current, builds the program and binds
 * the framebuffer; SetBakeSources then uploads the textures of a material, DrawBakeTriangles
 * blends triangles that sample one of them, and ReadBakeRect fetches the pixels. A nonzero
 * m_nWidth marks a running bake: without it these steps do nothing or return false. EndUnwrapBake
 * frees the textures and the program, and also runs at the start of the next bake and on
 * destruction.
 */
#include "render/CUnwrapBakeRenderer.h"

#include "framework/ZelSysApp.h"
#include "geometry/textures/SFloatImage.h"
#include "render/COffscreenGLContext.h"
#include "render/SCachedShader.h"

#include <QString>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

// The number of textures a material holds; SetBakeSources refuses a list of another length, and a
// pair index runs from 0 to 5.
constexpr int c_nBakePairs = 6;
// Attribute locations every program of this system uses.
constexpr GLuint c_uiBakePositionAttribute = 0;
constexpr GLuint c_uiBakeTexCoordAttribute = 4;
constexpr GLuint c_uiBakeLodDataAttribute = 5;
constexpr GLuint c_uiBakeMaskAttribute = 6;

// Returns the shader object, which the caller must delete, or 0 after reporting the compiler's
// log; a log longer than 2047 characters is cut to fit the buffer.
GLuint CompileBakeStage(GLenum eStage, const std::string& strSource, const std::string& strName)
{
    const GLuint uiShader = glCreateShader(eStage);
    const char* pText = strSource.c_str();
    glShaderSource(uiShader, 1, &pText, nullptr);
    glCompileShader(uiShader);
    GLint nOk = 0;
    glGetShaderiv(uiShader, GL_COMPILE_STATUS, &nOk);
    if (nOk != 0)
        return uiShader;
    char acLog[2048] = {};
    glGetShaderInfoLog(uiShader, GLsizei(sizeof(acLog)), nullptr, acLog);
    ReportShaderError("Failed to compile [" + strName + "]: " + acLog, strSource);
    glDeleteShader(uiShader);
    return 0;
}

} // namespace

CUnwrapBakeRenderer::~CUnwrapBakeRenderer()
{
    EndUnwrapBake();
}

bool CUnwrapBakeRenderer::CompileBakeProgram()
{
    // The program is kept until EndUnwrapBake, so within one bake it is built only once.
    if (m_uiProgram != 0)
        return true;
    ZelSysApp* pApp = ZelSysApp::Get();
    const QString strFolder = pApp != nullptr ? pApp->GetStandardShadersFolder() : QString();
    if (strFolder.isEmpty())
    {
        ZelSysApp::PrintMessage(pApp, "<error>The bake shader cannot be found: no standard shader folder.\n");
        return false;
    }
    const std::string strBase = strFolder.toStdString() + "/UnwrapBake_";
    std::string strVertex;
    std::string strFragment;
    if (ReadShaderFile(strBase + "vs.fx", strVertex, true) != 0 || ReadShaderFile(strBase + "fs.fx", strFragment, true) != 0)
        return false;
    const GLuint uiVertex = CompileBakeStage(GL_VERTEX_SHADER, strVertex, "UnwrapBake_vs.fx");
    const GLuint uiFragment = CompileBakeStage(GL_FRAGMENT_SHADER, strFragment, "UnwrapBake_fs.fx");
    if (uiVertex == 0 || uiFragment == 0)
    {
        // One of the two may have compiled; deleting shader 0 is silently ignored, so both can go
        // without a test.
        glDeleteShader(uiVertex);
        glDeleteShader(uiFragment);
        return false;
    }
    const GLuint uiProgram = glCreateProgram();
    glAttachShader(uiProgram, uiVertex);
    glAttachShader(uiProgram, uiFragment);
    // Locations bound by name take effect at the next link, so these four calls must come before
    // glLinkProgram.
    glBindAttribLocation(uiProgram, c_uiBakePositionAttribute, "in_vPosition");
    glBindAttribLocation(uiProgram, c_uiBakeTexCoordAttribute, "in_vTexCoords");
    glBindAttribLocation(uiProgram, c_uiBakeLodDataAttribute, "in_vLodData");
    glBindAttribLocation(uiProgram, c_uiBakeMaskAttribute, "in_vBranchWindAlpha");
    glLinkProgram(uiProgram);
    // The program keeps the attached shaders alive; marked for deletion here, they go away
    // together with it.
    glDeleteShader(uiVertex);
    glDeleteShader(uiFragment);
    GLint nOk = 0;
    glGetProgramiv(uiProgram, GL_LINK_STATUS, &nOk);
    if (nOk == 0)
    {
        char acLog[2048] = {};
        glGetProgramInfoLog(uiProgram, GLsizei(sizeof(acLog)), nullptr, acLog);
        ReportShaderError(std::string("Failed to link the bake shader: ") + acLog, strFragment);
        glDeleteProgram(uiProgram);
        return false;
    }
    // Set only after a successful link, so a nonzero value means a usable program.
    m_uiProgram = uiProgram;
    // A uniform the linker dropped gets location -1, and setting that one later is ignored.
    m_nSamplerLocation = glGetUniformLocation(uiProgram, "g_samBakeSource");
    m_nAlphaPartLocation = glGetUniformLocation(uiProgram, "g_fBakeAlphaPart");
    m_nNormalLocation = glGetUniformLocation(uiProgram, "g_fBakeNormal");
    m_nNormalTurnLocation = glGetUniformLocation(uiProgram, "g_vBakeNormalTurn");
    m_nBlendMaskLocation = glGetUniformLocation(uiProgram, "g_fBakeBlendMask");
    // glUniform1i writes into the program in use. The values stay with the program, so the mask
    // units are set once here and not for each draw.
    glUseProgram(uiProgram);
    // The masks stay on the units every program of this system reads them from.
    glUniform1i(glGetUniformLocation(uiProgram, "g_samBlendMaskBottom"), 9);
    glUniform1i(glGetUniformLocation(uiProgram, "g_samBlendMaskTop"), 10);
    glUseProgram(0);
    return true;
}

bool CUnwrapBakeRenderer::BeginUnwrapBake(int nWidth, int nHeight)
{
    EndUnwrapBake();
    COffscreenGLContext& context = COffscreenGLContext::Get();
    // The order matters: the context must be current before the program is compiled, and a bad
    // size is refused before any OpenGL call of this line.
    if (nWidth <= 0 || nHeight <= 0 || !context.MakeCurrent() || !CompileBakeProgram())
        return false;
    GLint nMax = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &nMax);
    if (nWidth > nMax || nHeight > nMax || !context.BindFramebuffer(nWidth, nHeight))
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>No %d x %d framebuffer for unwrapped textures.\n", nWidth,
                                nHeight);
        // The program is already built at this point and is deleted again; m_nWidth is still 0, so
        // no framebuffer is released.
        EndUnwrapBake();
        return false;
    }
    // The size is stored last, as it is what tells the other methods that a bake is running.
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    return true;
}

bool CUnwrapBakeRenderer::SetBakeSources(int nMaterial, const std::vector<const SFloatImage*>& apPairs)
{
    if (m_nWidth == 0 || apPairs.size() != std::size_t(c_nBakePairs))
        return false;
    // A new material gets an empty entry here. One seen before keeps its texture names, and the
    // upload below replaces their images.
    std::vector<std::uint32_t>& auiTextures = m_mapSources[nMaterial];
    if (auiTextures.empty())
    {
        auiTextures.resize(std::size_t(c_nBakePairs));
        glGenTextures(GLsizei(c_nBakePairs), auiTextures.data());
    }
    // Pixel store settings belong to the context and may have been left changed; the float rows
    // are read as tightly packed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    for (std::size_t i = 0; i < auiTextures.size(); ++i)
    {
        glBindTexture(GL_TEXTURE_2D, auiTextures[i]);
        // Charts read their maps as tiled, like the model's own drawing does.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        // The default minifying filter needs mipmaps, which are not uploaded; without the linear
        // filter set above the texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        const SFloatImage* pPair = apPairs[i];
        // The data must cover width times height times channels, multiplied as size_t so the
        // product does not overflow an int. A 2 x 2 image with 3 channels needs 12 values, and its
        // alpha reads as 1.
        if (pPair != nullptr && pPair->m_nWidth > 0 && pPair->m_nHeight > 0 && pPair->m_nChannels >= 3 &&
            pPair->m_aData.size() >= std::size_t(pPair->m_nWidth) * std::size_t(pPair->m_nHeight) *
                                         std::size_t(pPair->m_nChannels))
        {
            const GLenum eFormat = pPair->m_nChannels == 4 ? GL_RGBA : GL_RGB;
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pPair->m_nWidth, pPair->m_nHeight, 0, eFormat, GL_FLOAT,
                         pPair->m_aData.data());
        }
        else
        {
            // A missing pair reads as opaque white.
            const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_FLOAT, afWhite);
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // This reads the oldest pending error, which an earlier call may have left. The textures stay
    // in the map even when the result is false.
    return glGetError() == GL_NO_ERROR;
}

void CUnwrapBakeRenderer::ClearBakeRect(int nWidth, int nHeight, const float afColor[4])
{
    if (m_nWidth == 0 || !COffscreenGLContext::Get().BindFramebuffer(m_nWidth, m_nHeight))
        return;
    // The viewport bounds the draws that follow, not the clear: with the scissor test off, glClear
    // fills the whole framebuffer. DrawBakeTriangles sets no viewport itself.
    glViewport(0, 0, std::min(nWidth, m_nWidth), std::min(nHeight, m_nHeight));
    glDisable(GL_SCISSOR_TEST);
    glClearColor(afColor[0], afColor[1], afColor[2], afColor[3]);
    glClear(GL_COLOR_BUFFER_BIT);
}

bool CUnwrapBakeRenderer::DrawBakeTriangles(int nMaterial, int nPair, bool bAlphaPart, bool bNormal,
                                            float fNormalAngle, const std::vector<SUnwrapBakeVertex>& aCorners)
{
    const auto it = m_mapSources.find(nMaterial);
    if (m_nWidth == 0 || it == m_mapSources.end() || nPair < 0 || nPair >= c_nBakePairs)
        return false;
    // Too few corners for a triangle is nothing to draw, not a failure; it also ensures that
    // DrawBakeCorners finds a first corner to point at.
    if (aCorners.size() < 3)
        return true;
    if (!COffscreenGLContext::Get().BindFramebuffer(m_nWidth, m_nHeight))
        return false;
    glUseProgram(m_uiProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, it->second[std::size_t(nPair)]);
    glUniform1i(m_nSamplerLocation, 0);
    glUniform1f(m_nAlphaPartLocation, bAlphaPart ? 1.0f : 0.0f);
    glUniform1f(m_nNormalLocation, bNormal ? 1.0f : 0.0f);
    // The shader gets the angle, in radians, as cosine and sine: 0 gives (1, 0), a quarter turn
    // (0, 1).
    glUniform2f(m_nNormalTurnLocation, std::cos(fNormalAngle), std::sin(fNormalAngle));
    glUniform1f(m_nBlendMaskLocation, m_bBlendMask ? 1.0f : 0.0f);
    DrawBakeCorners(aCorners);
    return true;
}

void CUnwrapBakeRenderer::DrawBakeCorners(const std::vector<SUnwrapBakeVertex>& aCorners)
{
    // Saves the enable flags and the blend function changed below. Attribute arrays and texture
    // bindings are not part of these groups, so they are undone by hand at the end.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    // A layer covers the colour below by its opacity; with opacity 1 it replaces it.
    glEnable(GL_BLEND);
    // Colour is mixed by the fragment's alpha while alpha adds up: colour 0.4 with alpha 0.25 over
    // colour 0.8 with alpha 0.5 gives 0.1 + 0.6 = 0.7 and alpha 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    const GLsizei nStride = GLsizei(sizeof(SUnwrapBakeVertex));
    // With no buffer bound, the pointers below are addresses in aCorners, read when glDrawArrays
    // runs; with one bound they would be taken as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(c_uiBakePositionAttribute);
    glEnableVertexAttribArray(c_uiBakeTexCoordAttribute);
    glEnableVertexAttribArray(c_uiBakeLodDataAttribute);
    glEnableVertexAttribArray(c_uiBakeMaskAttribute);
    glVertexAttribPointer(c_uiBakePositionAttribute, 2, GL_FLOAT, GL_FALSE, nStride, aCorners[0].m_afPosition);
    glVertexAttribPointer(c_uiBakeTexCoordAttribute, 2, GL_FLOAT, GL_FALSE, nStride, aCorners[0].m_afTexCoord);
    // The opacity as the first LOD data value.
    glVertexAttribPointer(c_uiBakeLodDataAttribute, 1, GL_FLOAT, GL_FALSE, nStride, &aCorners[0].m_fOpacity);
    glVertexAttribPointer(c_uiBakeMaskAttribute, 3, GL_FLOAT, GL_FALSE, nStride, aCorners[0].m_afMask);
    // Corners beyond the last whole triangle are dropped: 8 corners draw 6.
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(aCorners.size() / 3 * 3));
    glDisableVertexAttribArray(c_uiBakePositionAttribute);
    glDisableVertexAttribArray(c_uiBakeTexCoordAttribute);
    glDisableVertexAttribArray(c_uiBakeLodDataAttribute);
    glDisableVertexAttribArray(c_uiBakeMaskAttribute);
    UnbindShaderProgram();
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopAttrib();
}

bool CUnwrapBakeRenderer::ReadBakeRect(int nWidth, int nHeight, std::vector<std::uint8_t>& aPixels)
{
    COffscreenGLContext& context = COffscreenGLContext::Get();
    if (m_nWidth == 0 || nWidth <= 0 || nHeight <= 0 || nWidth > m_nWidth || nHeight > m_nHeight ||
        !context.BindFramebuffer(m_nWidth, m_nHeight))
        return false;
    // Every byte is read over; the driver orders them as the images store them.
    aPixels.resize(std::size_t(nWidth) * std::size_t(nHeight) * 4);
    // Rows are packed without gaps from the start of aPixels, 4 bytes a pixel, the bottom row of
    // the framebuffer first; 2 x 3 pixels fill 24 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(0, 0, nWidth, nHeight, GL_BGRA, GL_UNSIGNED_BYTE, aPixels.data());
    // Errors are reported, not raised: the bake goes on with what could be drawn.
    bool bResult = true;
    // Empties the error queue, but gives up after 16 reads, since glGetError may go on returning
    // errors when no context is current.
    for (int nErrors = 0; nErrors < 16; ++nErrors)
    {
        const GLenum eError = glGetError();
        if (eError == GL_NO_ERROR)
            break;
        bResult = false;
        ZelSysApp* pApp = ZelSysApp::Get();
        if (pApp != nullptr && pApp->IsDiagnosticMode())
            ZelSysApp::PrintMessage(pApp, "<error>%s - OpenGL error: %d\n", "CTreeGeometry::RenderUnwrapped",
                                    int(eError));
    }
    // The bake itself goes on: m_nWidth and m_nHeight stay set, and a later clear, draw or read
    // binds the framebuffer again.
    context.ReleaseFramebuffer();
    return bResult;
}

void CUnwrapBakeRenderer::EndUnwrapBake()
{
    // GLEW leaves this pointer null until it is initialised, so an object that never began a bake
    // can still be destroyed.
    if (glDeleteProgram == nullptr)
        return;
    for (auto& [nMaterial, auiTextures] : m_mapSources)
        glDeleteTextures(GLsizei(auiTextures.size()), auiTextures.data());
    m_mapSources.clear();
    if (m_uiProgram != 0)
        glDeleteProgram(m_uiProgram);
    // The width is nonzero only after BeginUnwrapBake bound the framebuffer, so it must be tested
    // before it is reset below.
    if (m_nWidth != 0)
        COffscreenGLContext::Get().ReleaseFramebuffer();
    // With the fields zeroed and the map empty, a second call finds nothing left to delete or
    // release.
    m_uiProgram = 0;
    m_bBlendMask = false;
    m_nWidth = 0;
    m_nHeight = 0;
}
