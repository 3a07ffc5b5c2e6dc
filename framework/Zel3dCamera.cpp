#include "framework/Zel3dCamera.h"

#include "framework/SCameraView.h"
#include "framework/SMatrix4x4.h"

class Zel3dCameraDef
{
public:
    int m_nProjectionKind = Zel3dCamera::kPerspective;
};

Zel3dCamera::Zel3dCamera() : m_pDef(std::make_unique<Zel3dCameraDef>())
{
}

Zel3dCamera::~Zel3dCamera() = default;

int Zel3dCamera::GetProjectionKind() const
{
    return m_pDef->m_nProjectionKind;
}

void Zel3dCamera::SetProjectionKind(int nKind)
{
    m_pDef->m_nProjectionKind = nKind;
}

void Zel3dCamera::FillViewFromPlacement(SCameraView& view, float fFieldOfView)
{
    SMatrix4x4 matWorld;
    ComputeWorldMatrix(matWorld);
    view.m_matInverseView = matWorld;
    view.m_matView = matWorld;
    if (!view.m_matView.Invert())
        view.m_matView.SetIdentity();
    view.m_fFieldOfView = fFieldOfView;
}
