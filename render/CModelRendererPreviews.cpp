/*
 * Readies shader programs for drawing under the camera that the caller has loaded into OpenGL's
 * fixed-function matrix stacks. The preview, mesh, ground and environment paths read those
 * matrices at the moment of the call, so the caller must load them first and call again after
 * changing them. Values travel through the global g_ShaderConstants, which keeps them between
 * calls: what one method leaves unset stays as an earlier one wrote it. The geometry path picks
 * its program by class and pass, and leaves the camera constant alone.
 */
#include "render/CModelRenderer.h"

#include "assets/CAssets.h"
#include "framework/SMatrix4x4.h"
#include "model/CTreeModel.h"
#include "render/SShaderConstants.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace
{

// The camera of the caller's fixed-function matrices: projection after model-view.
void SetViewProjectionFromGL(SMatrix4x4& matView)
{
    SMatrix4x4 matProjection;
    glGetFloatv(GL_PROJECTION_MATRIX, matProjection.m_afData);
    // The model-view matrix goes into the caller's own matrix, so UseMeshProgram can derive its
    // light matrix from it without a second read.
    glGetFloatv(GL_MODELVIEW_MATRIX, matView.m_afData);
    SMatrix4x4 matViewProjection;
    matProjection.Multiply(matViewProjection, matView);
    g_ShaderConstants.SetMatrix(SShaderConstants::knViewProjection, matViewProjection.m_afData);
}

// A world-space program under the caller's fixed-function camera; false when it did not build.
bool UseProgramWithGLCamera(const SCachedShader& program)
{
    // An invalid program returns before the constants are touched. A false from Bind comes later,
    // when the view-projection has already been replaced.
    if (!program.IsValid())
        return false;
    SMatrix4x4 matView;
    SetViewProjectionFromGL(matView);
    return program.Bind();
}

} // namespace

void CModelRenderer::CopyBakeValues() const
{
    g_ShaderConstants[SShaderConstants::knBakeValues] = m_model.GetBakeShaderValues()[0];
    g_ShaderConstants[SShaderConstants::knBakeValues + 1] = m_model.GetBakeShaderValues()[1];
}

void CModelRenderer::UseMeshProgram(int nMaterialId, const SMatrix4x4& matObject, bool bSolid, const float afColor[4])
{
    float afMaterialColor[4];
    BindMaterial(nMaterialId, afMaterialColor);
    const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Only a solid draw takes the caller's colour; otherwise afColor is not read and white is
    // used. OpenGL's current colour and the shader constant get the same value.
    const float* pColor = bSolid ? afColor : afWhite;
    glColor4fv(pColor);
    g_ShaderConstants.Set4(SShaderConstants::knCurrentColor, pColor);

    SMatrix4x4 matView;
    SetViewProjectionFromGL(matView);
    g_ShaderConstants.SetMatrix(SShaderConstants::knObjectMatrix, matObject.m_afData);
    // The light turns with the view but not with the object: view after the object's inverse.
    // A singular object matrix stays as it is.
    SMatrix4x4 matInverseObject = matObject;
    matInverseObject.Invert();
    SMatrix4x4 matLight;
    matView.Multiply(matLight, matInverseObject);
    // Scale is stripped before the inversion, so a scaled object or view does not change the
    // length of the light vectors.
    matLight.Orthonormalize();
    matLight.Invert();
    g_ShaderConstants.SetMatrix(SShaderConstants::knLightMatrix, matLight.m_afData);

    CopyBakeValues();
    (bSolid ? m_meshSolidProgram : m_meshProgram).Bind();
}

void CModelRenderer::UseMaterialPreviewProgram(int nMaterialId, const float afEye[3])
{
    CAssets* pAssets = m_model.GetAssets();
    if (pAssets != nullptr)
    {
        float afMaterialColor[4];
        BindMaterial(nMaterialId, afMaterialColor);
        BindTexture2D(pAssets->GetSolidTextures()[0], 6, false, false);
    }
    SMatrix4x4 matView;
    SetViewProjectionFromGL(matView);
    const SMatrix4x4 matIdentity;
    // Replaces the object matrix that an earlier UseMeshProgram call would otherwise leave in the
    // shared constants.
    g_ShaderConstants.SetMatrix(SShaderConstants::knObjectMatrix, matIdentity.m_afData);

    SShaderConstants& c = g_ShaderConstants;
    c.Set4(SShaderConstants::knCameraPosition, afEye[0], afEye[1], afEye[2], 1.0f);
    // The view runs from the eye to the origin: an eye at (0, 0, 5) gives (0, 0, -5), then (0, 0,
    // -1) after the division.
    float afDirection[3] = {-afEye[0], -afEye[1], -afEye[2]};
    const float fLength = std::sqrt(afDirection[0] * afDirection[0] + afDirection[1] * afDirection[1] +
                                    afDirection[2] * afDirection[2]);
    // An eye on the origin has no direction to look in; it stays zero rather than dividing by it.
    if (fLength > 0.0f)
    {
        for (float& f : afDirection)
            f /= fLength;
    }
    c.Set4(SShaderConstants::knViewDirection, afDirection[0], afDirection[1], afDirection[2], 1.0f);
    // This is 1/sqrt(3), about 0.577, so the three components below form a vector of length one.
    const float fLight = float(2.0 / std::sqrt(12.0));
    c.Set4(SShaderConstants::knLightDirection, fLight, -fLight, -fLight, 1.0f);
    c.Set4(SShaderConstants::knLodValues, 1.0f, 0.0f, 0.0f, 0.0f);

    // Non-square textures keep their proportions on the preview mesh.
    if (pAssets != nullptr)
    {
        const std::vector<CAssets::SMaterial>& aMaterials = pAssets->GetMaterials();
        const auto pFound = std::find_if(aMaterials.begin(), aMaterials.end(),
                                         [&](const CAssets::SMaterial& m) { return m.ID == nMaterialId; });
        // Id 0 and ids not in the list both use the default material; the end test keeps pFound
        // from being dereferenced when nothing matched.
        const CAssets::SMaterial& material =
            nMaterialId == 0 || pFound == aMaterials.end() ? pAssets->GetDefaultMaterial() : *pFound;
        const float fWidth = material.m_aCombinedTextureSizes[0][0];
        const float fHeight = material.m_aCombinedTextureSizes[0][1];
        if (std::min(fWidth, fHeight) > 0.0f)
        {
            // The shorter side gets 1 and the longer side the ratio: 512 by 256 gives (1, 2), 256
            // by 512 gives (2, 1), and a square gives (1, 1).
            c[SShaderConstants::knTexCoordScale] = fWidth > fHeight ? 1.0f : fHeight / fWidth;
            c[SShaderConstants::knTexCoordScale + 1] = fWidth > fHeight ? fWidth / fHeight : 1.0f;
        }
    }
    m_previewMeshProgram.Bind();
}

void CModelRenderer::UseTexturePreviewProgram()
{
    SMatrix4x4 matView;
    SetViewProjectionFromGL(matView);
    const SMatrix4x4 matIdentity;
    g_ShaderConstants.SetMatrix(SShaderConstants::knObjectMatrix, matIdentity.m_afData);
    CopyBakeValues();
    m_texturePreviewProgram.Bind();
}

bool CModelRenderer::UseGroundProgram()
{
    return UseProgramWithGLCamera(m_groundProgram);
}

bool CModelRenderer::UseEnvironmentProgram()
{
    return UseProgramWithGLCamera(m_environmentProgram);
}

void CModelRenderer::UseGeometryProgram(int nClass, bool bDepthPass, bool bSolidA, bool bSolidB)
{
    // An out-of-range class changes neither the constants nor the bound program.
    if (nClass < 0 || nClass >= knClasses)
        return;
    const SClassPrograms& programs = GetClass(nClass);
    CopyBakeValues();
    // The depth pass wins over both solid flags, and either flag alone is enough to replace the
    // render mode's program.
    if (bDepthPass)
        programs.m_aPrograms[1].Bind();
    else if (bSolidA || bSolidB)
        programs.m_aPrograms[2].Bind();
    else
        RenderModeProgram(nClass).Bind();
}

void CModelRenderer::SetColor(const float afColor[4])
{
    glColor4fv(afColor);
    // AppendBatchKey copies the shared constants into its key, so a colour set here also tells
    // otherwise equal batches apart.
    g_ShaderConstants.Set4(SShaderConstants::knCurrentColor, afColor);
}

void CModelRenderer::SetLightParameters(const float afColorA[4], const float afColorB[4], const float afColorC[4],
                                        int nIntensity)
{
    // The block is packed as thirteen floats: colours at offsets 0, 4 and 8, then the intensity at
    // 12, converted to float without scaling.
    g_ShaderConstants.Set4(SShaderConstants::knLightColors, afColorA);
    g_ShaderConstants.Set4(SShaderConstants::knLightColors + 4, afColorB);
    g_ShaderConstants.Set4(SShaderConstants::knLightColors + 8, afColorC);
    g_ShaderConstants[SShaderConstants::knLightColors + 12] = float(nIntensity);
}
