#include "render/SShadowView.h"

#include <algorithm>

SVector3 SShadowView::LightDirection(const SMatrix4x4& matOrientation)
{
    SVector3 vecDirection = matOrientation.GetAxis(2) * -1.0f;
    if (vecDirection.Normalize() == 0.0f)
        return SVector3(0.0f, 0.0f, -1.0f);
    return vecDirection;
}

SShadowView SShadowView::Fit(const SBox& boxModel, const SMatrix4x4& matOrientation)
{
    SShadowView result;
    float fLargest = 0.0f;
    SVector3 vecCentre(0.0f, 0.0f, 0.0f);
    if (boxModel.IsValid())
    {
        const SVector3 vecExtent = boxModel.m_vecMax - boxModel.m_vecMin;
        fLargest = std::max({vecExtent.x, vecExtent.y, vecExtent.z});
        vecCentre = (boxModel.m_vecMin + boxModel.m_vecMax) * 0.5f;
    }
    // Half the largest edge with room for the diagonal; never zero, so the projection stays defined.
    const float fHalf = 0.5f * fLargest * 1.5f + 0.00001f;
    result.m_fHalfExtent = fHalf;
    result.m_vecEye = vecCentre - LightDirection(matOrientation) * (fHalf + 1.0f);

    SMatrix4x4 matRotation = matOrientation;
    matRotation.SetTranslation(SVector3(0.0f, 0.0f, 0.0f));
    SMatrix4x4 matTranslation;
    matTranslation.SetTranslation(result.m_vecEye);
    SMatrix4x4 matCamera;
    matTranslation.Multiply(matCamera, matRotation);
    result.m_matView = matCamera;
    result.m_matView.Invert();
    result.m_matView.Orthonormalize();

    // The box reaches 2·half + 1 from the eye; four halves alone fall short of that for small models.
    result.m_fFar = std::max(4.0f * fHalf, 2.0f * fHalf + 2.0f);
    result.m_matProjection.Ortho(-fHalf, fHalf, -fHalf, fHalf, 1.0f, result.m_fFar);
    result.m_matProjection.Multiply(result.m_matShadow, result.m_matView);
    return result;
}
