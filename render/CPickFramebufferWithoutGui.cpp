#include "render/CPickFramebuffer.h"

// The program for runs without a display draws no view to pick in.
class CPickFramebufferDef
{
public:
    int m_nWidth = 0;
    int m_nHeight = 0;
};

CPickFramebuffer::CPickFramebuffer(int nWidth, int nHeight) : m_pDef(std::make_unique<CPickFramebufferDef>())
{
    m_pDef->m_nWidth = nWidth;
    m_pDef->m_nHeight = nHeight;
}

CPickFramebuffer::~CPickFramebuffer() = default;

int CPickFramebuffer::GetWidth() const
{
    return m_pDef->m_nWidth;
}

int CPickFramebuffer::GetHeight() const
{
    return m_pDef->m_nHeight;
}

bool CPickFramebuffer::Bind()
{
    return false;
}

void CPickFramebuffer::Release()
{
}
