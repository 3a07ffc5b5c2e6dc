#include "assets/CAssets.h"

#include "framework/ZelSysApp.h"

#include <GL/glew.h>

#include <array>
#include <cmath>

void CAssets::InvalidateMaterialTextures(int nMaterialId)
{
    const int nIndex = FindMaterialIndex(nMaterialId);
    if (nIndex < 0)
        return;
    for (STextureSlot& slot : m_vMaterials[nIndex].Maps)
        slot.m_bReload = true;
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void CAssets::SrgbToLinear(float afOut[3], const float afIn[3])
{
    for (int i = 0; i < 3; ++i)
    {
        const float c = afIn[i];
        afOut[i] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    }
}

std::uint32_t CAssets::CreateSolidColorTexture(std::uint32_t nColor)
{
    GLuint nName = 0;
    glGenTextures(1, &nName);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, nName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // High byte first: red, green, blue, alpha whatever the machine's byte order.
    const std::array<GLubyte, 4> aTexel = {GLubyte(nColor >> 24), GLubyte(nColor >> 16), GLubyte(nColor >> 8),
                                           GLubyte(nColor)};
    std::array<GLubyte, 4 * 4 * 4> aPixels;
    for (size_t i = 0; i < aPixels.size(); ++i)
        aPixels[i] = aTexel[i % 4];
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, aPixels.data());
    return nName;
}
