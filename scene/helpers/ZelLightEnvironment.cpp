/*
 * Turns an image file into the light's environment map and owns the GL texture made from it.
 * LoadEnvironmentMap drops the old map, picks a name, has BuildEnvironmentMap decode and prefilter
 * the file into m_afEnvironment, and ends with UploadEnvironmentMap. The float data and
 * m_uEnvironmentTexture are separate states: the data can be there while the name is still 0, when
 * the application does not allow OpenGL. GL calls here come after the application's context is
 * made current.
 */
#include "scene/helpers/ZelLight.h"

#include "framework/ImageFileLoading.h"
#include "framework/ZelDataFolders.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTextureWrites.h"
#include "scene/helpers/EnvironmentPrefilter.h"

#include <QFileInfo>

#include <FreeImage.h>
#include <GL/glew.h>

void ZelLight::ReleaseEnvironmentTexture()
{
    // A name exists only where a context made it.
    if (m_uEnvironmentTexture != 0)
    {
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->MakeOpenGLCurrent();
        const GLuint uName = m_uEnvironmentTexture;
        glDeleteTextures(1, &uName);
    }
    m_uEnvironmentTexture = 0;
}

void ZelLight::ReleaseDisplayResources()
{
    ReleaseEnvironmentTexture();
    ZelDisplayObject::ReleaseDisplayResources();
}

void ZelLight::LoadEnvironmentMap()
{
    // The old texture and pixels go before any early return, so a failed load or an empty name
    // leaves no map rather than the previous one.
    ReleaseEnvironmentTexture();
    m_afEnvironment.clear();
    // The light's own property wins over m_strPresetHdri; ApplyPreset empties the property to let
    // the preset's file through.
    QString strName = GetLightProperty(LP_AMBIENT_HDRI)->GetString();
    if (strName.isEmpty())
        strName = m_strPresetHdri;
    if (strName.isEmpty())
        return;

    bool bLoaded = BuildEnvironmentMap(strName);
    if (!bLoaded)
    {
        const QString strFolder = ZelFindDataFolder(QStringLiteral("app_data"));
        if (!strFolder.isEmpty())
            bLoaded = BuildEnvironmentMap(strFolder + QStringLiteral("/light_presets/") + strName);
    }
    if (!bLoaded)
    {
        // The viewport then falls back to the three ambient colours.
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning>Environment map '%s' is missing or cannot be read; the light uses its "
                                "ambient colours instead.\n",
                                strName.toUtf8().constData());
        return;
    }
    UploadEnvironmentMap();
}

bool ZelLight::BuildEnvironmentMap(const QString& strName)
{
    FIBITMAP* pLoaded = LoadImageBitmap(strName.toUtf8().toStdString());
    if (pLoaded == nullptr)
        return false;
    // The conversion returns a new bitmap, so the loaded one and the converted one each need their
    // own unload.
    FIBITMAP* pRgb = FreeImage_ConvertToRGBF(pLoaded);
    FreeImage_Unload(pLoaded);
    if (pRgb == nullptr)
        return false;
    const int nWidth = int(FreeImage_GetWidth(pRgb));
    const int nHeight = int(FreeImage_GetHeight(pRgb));
    std::vector<float> afPixels(size_t(nWidth) * size_t(nHeight) * 3);
    for (int y = 0; y < nHeight; ++y)
    {
        // FreeImage counts scanlines from the bottom, so afPixels starts with the image's bottom
        // row.
        const auto* pRow = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(pRgb, y));
        for (int x = 0; x < nWidth; ++x)
        {
            // With a width of 4, pixel x = 2 in row y = 1 starts at float (1 * 4 + 2) * 3 = 18.
            float* pOut = afPixels.data() + (size_t(y) * nWidth + x) * 3;
            pOut[0] = pRow[x].red;
            pOut[1] = pRow[x].green;
            pOut[2] = pRow[x].blue;
        }
    }
    FreeImage_Unload(pRgb);

    // Only high-dynamic-range files hold linear values; everything else is sRGB.
    const QString strSuffix = QFileInfo(strName).suffix().toLower();
    const bool bLinear = strSuffix == QLatin1String("hdr") || strSuffix == QLatin1String("exr");
    PrefilterEnvironmentMap(afPixels.data(), nWidth, nHeight, !bLinear, m_nEnvironmentSize, m_afEnvironment);
    return !m_afEnvironment.empty();
}

void ZelLight::UploadEnvironmentMap()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr || !pApp->IsOpenGLAllowed() || m_afEnvironment.empty())
        return;
    pApp->MakeOpenGLCurrent();
    GLuint uName = 0;
    glGenTextures(1, &uName);
    glBindTexture(GL_TEXTURE_2D, uName);
    // Only mip level 0 is filled, so the minifying filter must not be a mipmap one, which would
    // leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // GL reads size * (size * 8) * 3 floats here, so m_afEnvironment must hold at least that many;
    // a size of 64 needs 98304.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16F, m_nEnvironmentSize, m_nEnvironmentSize * 8, 0, GL_RGB, GL_FLOAT,
                 m_afEnvironment.data());
    ZelNoteTextureWrite(uName);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_uEnvironmentTexture = uName;
}
