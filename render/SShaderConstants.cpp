/*
 * Holds the constant block shared by the shader programs, fills in its defaults and sends it to
 * the program last bound. Writers change floats in g_ShaderConstants, and nothing reaches a
 * program until Upload. While KeepUploads is on, Upload also leaves a copy that
 * SRecordedDraw::CaptureState fetches through GetKeptUpload.
 */
#include "render/SShaderConstants.h"

#include "render/SCachedShader.h"

#include <GL/glew.h>

#include <algorithm>
#include <utility>

SShaderConstants g_ShaderConstants;

namespace
{

bool s_bKeepUploads = false;
float s_afKeptUpload[SShaderConstants::knFloats] = {};

// The sample kernel of the soft shadows: 25 points inside the unit disc.
constexpr float kafKernel[25][2] = {
    {0.220583f, 0.507135f},   {0.722004f, 0.459627f},   {0.442734f, 0.763049f},   {-0.053948f, 0.321693f},
    {0.270601f, 0.107293f},   {0.059384f, 0.949690f},   {-0.094875f, 0.644342f},  {0.645308f, 0.151530f},
    {-0.482804f, 0.396805f},  {-0.389108f, 0.814584f},  {-0.232337f, -0.062553f}, {-0.773657f, -0.154342f},
    {-0.491957f, 0.091171f},  {0.022924f, -0.472869f},  {-0.349481f, -0.593163f}, {-0.461037f, -0.268781f},
    {-0.838213f, 0.351250f},  {-0.807709f, -0.456578f}, {0.154366f, -0.173008f},  {0.971589f, 0.134291f},
    {0.858188f, -0.326404f},  {0.430490f, -0.679938f},  {0.531933f, -0.238139f},  {0.009856f, -0.799642f},
    {-0.634170f, -0.747004f},
};

// Swaps only the pairs above the diagonal; walking all sixteen cells would swap each pair twice
// and change nothing.
void Transpose(float* pMatrix)
{
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(pMatrix[r * 4 + c], pMatrix[c * 4 + r]);
}

// Being its own inverse, a second call restores the stored layout.
void TransposeUploadedMatrices(float* pValues)
{
    Transpose(pValues + SShaderConstants::knViewProjection);
    Transpose(pValues + SShaderConstants::knViewMatrix);
    Transpose(pValues + SShaderConstants::knLightSpace);
}

} // namespace

SShaderConstants::SShaderConstants()
{
    std::fill(std::begin(m_afValues), std::end(m_afValues), 0.0f);
    for (const int n : {80, 84, 88, 89, 93, 97})
        m_afValues[n] = 1.0f;
    // Each point fills two of its four floats: the last, k = 24, lands at 574 and 575, just short
    // of the wind rows at 578.
    for (int k = 0; k < 25; ++k)
    {
        m_afValues[knKernel + 4 * k] = kafKernel[k][0];
        m_afValues[knKernel + 4 * k + 1] = kafKernel[k][1];
    }
}

// The index is not checked; the last that fits is 676.
void SShaderConstants::Set4(int nIndex, float f0, float f1, float f2, float f3)
{
    m_afValues[nIndex] = f0;
    m_afValues[nIndex + 1] = f1;
    m_afValues[nIndex + 2] = f2;
    m_afValues[nIndex + 3] = f3;
}

void SShaderConstants::Set4(int nIndex, const float afValues[4])
{
    std::copy(afValues, afValues + 4, m_afValues + nIndex);
}

void SShaderConstants::SetMatrix(int nIndex, const float afMatrix[16])
{
    std::copy(afMatrix, afMatrix + 16, m_afValues + nIndex);
}

// The copy is taken between the two turns, so it holds exactly what GL received. GL ignores a
// location of -1, but the copy is still made.
void SShaderConstants::Upload()
{
    TransposeUploadedMatrices(m_afValues);
    glUniform4fv(g_nCurrentCBLocation, knRegisters, m_afValues);
    if (s_bKeepUploads)
        std::copy(std::begin(m_afValues), std::end(m_afValues), s_afKeptUpload);
    TransposeUploadedMatrices(m_afValues);
}

void SShaderConstants::KeepUploads(bool bOn)
{
    s_bKeepUploads = bOn;
}

// Points at one static buffer that the next kept upload overwrites, so callers copy it.
const float* SShaderConstants::GetKeptUpload()
{
    return s_bKeepUploads ? s_afKeptUpload : nullptr;
}

void BindTexture2D(unsigned uiTexture, int nUnit, bool bSetFiltering, bool bNoMipmaps)
{
    glActiveTexture(GL_TEXTURE0 + GLenum(nUnit));
    glBindTexture(GL_TEXTURE_2D, uiTexture);
    if (bSetFiltering)
    {
        // Filtering belongs to the texture object, so it persists for later binds that leave
        // bSetFiltering off.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, bNoMipmaps ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR);
    }
    glActiveTexture(GL_TEXTURE0);
}
