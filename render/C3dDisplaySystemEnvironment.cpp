/*
 * Turns a requested image file into a floating-point OpenGL texture and draws it as the backdrop
 * of a view. SetupEnvironment runs the loader first, so a pending request is taken up on the GL
 * thread just before drawing. The two halves share the texture id, where 0 means there is no image
 * and nothing is drawn. Pixels pass from file to float RGB, to linear light, to a power-of-two
 * size and then to the GPU. Drawing uses a quad for orthographic views and a cube around the eye
 * for perspective ones, and hands back the GL attributes and the eye constant it borrowed.
 */
#include "render/C3dDisplaySystem.h"

#include "framework/ImageFileLoading.h"
#include "framework/SCameraView.h"
#include "framework/ZelGrid.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTextureAnisotropy.h"
#include "framework/ZelTextureWrites.h"
#include "model/CTreeModel.h"
#include "render/CModelRenderer.h"
#include "render/SShaderConstants.h"
#include "render/views/CProjection.h"

#include <QFileInfo>

#include <FreeImage.h>
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// The image at the path as 32-bit float RGB, or null. Reports nothing: the caller tries a second path.
FIBITMAP* LoadFloatImage(const QString& strPath)
{
    // The caller owns the returned bitmap and must unload it.
    const QByteArray abyPath = QFile::encodeName(strPath);
    FREE_IMAGE_FORMAT eFormat = FreeImage_GetFileType(abyPath.constData(), 0);
    // The file's signature decides the format; the name is consulted when the signature tells
    // nothing.
    if (eFormat == FIF_UNKNOWN)
        eFormat = FREE_IMAGE_FORMAT(ImageFormatFromFileName(abyPath.toStdString()));
    if (eFormat == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(eFormat))
        return nullptr;
    const int nFlags = eFormat == FIF_ICO ? ICO_MAKEALPHA : (eFormat == FIF_JPEG ? JPEG_ACCURATE | JPEG_EXIFROTATE : 0);
    FIBITMAP* pImage = FreeImage_Load(eFormat, abyPath.constData(), nFlags);
    if (pImage == nullptr)
        return nullptr;
    if (FreeImage_GetImageType(pImage) != FIT_RGBF)
    {
        // The conversion makes a new bitmap, so the source is freed either way. If it fails, the
        // null goes out as the result.
        FIBITMAP* pFloat = FreeImage_ConvertToRGBF(pImage);
        FreeImage_Unload(pImage);
        pImage = pFloat;
    }
    return pImage;
}

int NextPowerOfTwo(int n)
{
    // Gives the smallest power of two not below n: 1000 becomes 1024, 1024 stays, and 0 or less
    // gives 1. The stop at 2^30 keeps the shift from overflowing an int.
    int nPower = 1;
    while (nPower < n && nPower < (1 << 30))
        nPower <<= 1;
    return nPower;
}

} // namespace

void C3dDisplaySystem::LoadEnvironmentImage()
{
    // An empty request means no change, so the present texture stays in use.
    if (m_strEnvironmentRequest.isEmpty())
        return;
    // The old texture goes before the new file is tried, so a failed load ends with no environment
    // and not with the previous one.
    if (m_nEnvironmentTexture != 0)
    {
        const GLuint uiTexture = m_nEnvironmentTexture;
        glDeleteTextures(1, &uiTexture);
        m_nEnvironmentTexture = 0;
        m_nEnvironmentWidth = 1;
        m_nEnvironmentHeight = 1;
    }
    // Cleared before loading, since this runs on each SetupEnvironment call: a bad name would
    // otherwise be read and reported again every time.
    const QString strRequest = m_strEnvironmentRequest;
    m_strEnvironmentRequest.clear();
    ZelSysApp* pApp = ZelSysApp::Get();
    FIBITMAP* pImage = LoadFloatImage(strRequest);
    if (pImage == nullptr && pApp != nullptr)
        pImage = LoadFloatImage(pApp->GetAppDirectory() + QStringLiteral("/../app_data/light_presets/") + strRequest);
    if (pImage == nullptr)
    {
        // Said once per request, which the window makes only when the name changes.
        ReportWindowError(QStringLiteral("The environment image [%1] is missing or is not an image.\n").arg(strRequest));
        return;
    }
    const int nWidth = int(FreeImage_GetWidth(pImage));
    const int nHeight = int(FreeImage_GetHeight(pImage));
    const QString strExtension = QFileInfo(strRequest).suffix().toLower();
    // The extension decides the decoding: these two hold linear light already, other images are
    // taken as sRGB.
    const bool bLinear = strExtension == QStringLiteral("hdr") || strExtension == QStringLiteral("exr");
#pragma omp parallel for schedule(static)
    for (int y = 0; y < nHeight; ++y)
    {
        // Each pass touches one row in place, so the threads share no pixels.
        auto* pRow = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(pImage, y));
        for (int x = 0; x < nWidth; ++x)
        {
            for (float* pChannel : {&pRow[x].red, &pRow[x].green, &pRow[x].blue})
            {
                // The ceiling stays under 65504, the largest value a GL_RGB16F half float can
                // hold. The sRGB curve then takes 0.5 to about 0.214.
                float c = std::clamp(*pChannel, 0.0f, 65000.0f);
                if (!bLinear)
                    c = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
                *pChannel = c;
            }
        }
    }
    // Powers of two, no larger than the driver takes (and at most 4096).
    GLint nMaxSize = 4096;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &nMaxSize);
    // A 5000 by 1500 image asks for 8192 by 2048 and gets 4096 by 2048 at the full limit. The
    // changed proportions do no harm, because lookups use 0 to 1 across each side.
    const int nLimit = std::clamp(int(nMaxSize), 1, 4096);
    const int nTextureWidth = std::min(NextPowerOfTwo(nWidth), nLimit);
    const int nTextureHeight = std::min(NextPowerOfTwo(nHeight), nLimit);
    // Scaling comes after the linear conversion so that the filter averages light, not encoded
    // values.
    FIBITMAP* pScaled = FreeImage_Rescale(pImage, nTextureWidth, nTextureHeight, FILTER_BILINEAR);
    FreeImage_Unload(pImage);
    if (pScaled == nullptr)
        return;
    // Rows may be padded: copy them into one tight block for the upload.
    std::vector<float> afPixels(std::size_t(nTextureWidth) * std::size_t(nTextureHeight) * 3);
    for (int y = 0; y < nTextureHeight; ++y)
    {
        const auto* pRow = reinterpret_cast<const float*>(FreeImage_GetScanLine(pScaled, y));
        // FreeImage stores the bottom row first, as OpenGL expects, so no flip is needed.
        std::copy(pRow, pRow + nTextureWidth * 3, afPixels.begin() + std::ptrdiff_t(y) * nTextureWidth * 3);
    }
    FreeImage_Unload(pScaled);
    GLuint uiTexture = 0;
    glGenTextures(1, &uiTexture);
    glBindTexture(GL_TEXTURE_2D, uiTexture);
    // Only level 0 is uploaded. The default minifying filter wants mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Longitude wraps round, so filtering at u = 0 must blend with texels at u = 1.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    if (GLEW_EXT_texture_filter_anisotropic)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, ZelTextureAnisotropy(16.0f));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16F, nTextureWidth, nTextureHeight, 0, GL_RGB, GL_FLOAT, afPixels.data());
    ZelNoteTextureWrite(uiTexture);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Set last, so a nonzero id always stands for a finished upload.
    m_nEnvironmentTexture = uiTexture;
    m_nEnvironmentWidth = nTextureWidth;
    m_nEnvironmentHeight = nTextureHeight;
}

void C3dDisplaySystem::SetupEnvironment(CProjection* pProjection)
{
    LoadEnvironmentImage();
    // Leaving is fine up to here; past the glPushAttrib below, a return would have to pop the
    // attributes and restore the eye.
    if (!pProjection->GetShowBackground() || m_eBackgroundMode < 2 || m_nEnvironmentTexture == 0)
        return;
    const SCameraView& view = *pProjection->GetView();
    auto* pRenderer = m_pTreeModel != nullptr ? dynamic_cast<CModelRenderer*>(m_pTreeModel->GetRenderer()) : nullptr;
    // The eye is shared with the scene's programs: set for the background, given back after it.
    float afEye[4];
    std::copy_n(&g_ShaderConstants[SShaderConstants::knCameraPosition], 4, afEye);
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    // The background must not write depth, or it could hide scene geometry drawn after it.
    glDepthMask(GL_FALSE);
    LeaveShaderProgram();
    glActiveTexture(GL_TEXTURE0);
    SetBackgroundConstants(view);
    g_ShaderConstants.Set4(SShaderConstants::knCameraPosition, view.m_vPosition.x, view.m_vPosition.y,
                           view.m_vPosition.z, 1.0f);
    // The model's program looks the sky up per pixel; without it each corner carries its own.
    const bool bShaded = pRenderer != nullptr && GLEW_VERSION_2_0 && pRenderer->UseEnvironmentProgram();
    if (!bShaded)
        glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const auto corner = [bShaded](float u, float v, const SVector3& vecPosition) {
        if (bShaded)
        {
            // Attribute 0 emits the vertex, as glVertex does, so the texture coordinate has to be
            // set before it.
            glVertexAttrib2f(4, u, v);
            glVertexAttrib3f(0, vecPosition.x, vecPosition.y, vecPosition.z);
        }
        else
        {
            glTexCoord2f(u, v);
            glVertex3f(vecPosition.x, vecPosition.y, vecPosition.z);
        }
    };
    if (view.m_bOrthographic)
    {
        // One quad over the grid's view rectangle, in the plane of the view.
        const ZelGrid::SRect& rect = pProjection->GetGrid()->GetView();
        // Halfway between the clip planes, so neither cuts the quad: near 1 and far 99 put it 50
        // units ahead.
        const SVector3 vecCentre = view.m_vPosition + view.m_vDirection * (0.5f * (view.m_fNear + view.m_fFar));
        const float afU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
        const float afV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        const float afX[4] = {rect.m_fLeft, rect.m_fRight, rect.m_fRight, rect.m_fLeft};
        const float afY[4] = {rect.m_fBottom, rect.m_fBottom, rect.m_fTop, rect.m_fTop};
        // Corners are measured from the rectangle's middle, which keeps the quad centred on the
        // view axis: left -2 and right 6 give offsets of -4 and 4.
        const float fMidX = 0.5f * (rect.m_fLeft + rect.m_fRight);
        const float fMidY = 0.5f * (rect.m_fBottom + rect.m_fTop);
        glBegin(GL_QUADS);
        for (int i = 0; i < 4; ++i)
            corner(afU[i], afV[i], vecCentre + view.m_vRight * (afX[i] - fMidX) + view.m_vUp * (afY[i] - fMidY));
        glEnd();
    }
    else
    {
        // A cube around the eye, inside the clip range, mapped by direction (longitude, latitude).
        const float h = 0.25f * (view.m_fNear + view.m_fFar);
        const SVector3 e = view.m_vPosition;
        // Corners run around each face's edge, as GL_QUADS needs. Culling is off, so winding does
        // not matter.
        static const int s_anFaces[6][4][3] = {
            {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},     {{-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}},
            {{1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}},     {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
            {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},     {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}}};
        glBegin(GL_QUADS);
        for (const auto& face : s_anFaces)
        {
            for (const auto& point : face)
            {
                const SVector3 vecDirection = SVector3(float(point[0]), float(point[1]), float(point[2]));
                // Z is up. Direction (1, 1, 1) has longitude 45 degrees and latitude about 35.3,
                // giving u = 0.625 and v of about 0.696.
                const float u = 0.5f + std::atan2(vecDirection.y, vecDirection.x) / 6.2831853f;
                const float v = 0.5f + std::asin(vecDirection.z / vecDirection.Length()) / 3.1415927f;
                // Faces lie h from the eye and corners about 1.73 h: near 1 and far 99 give 25 and
                // 43.3.
                corner(u, v, e + vecDirection * h);
            }
        }
        glEnd();
    }
    if (bShaded)
        LeaveShaderProgram();
    glPopAttrib();
    // Comes after the pop, so depth writes end up on whatever the caller had set.
    glDepthMask(GL_TRUE);
    std::copy_n(afEye, 4, &g_ShaderConstants[SShaderConstants::knCameraPosition]);
}
