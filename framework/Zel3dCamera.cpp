#include "framework/Zel3dCamera.h"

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
