/*
 * Remembers the requested size and makes no GL object; Bind reports failure, so callers have to
 * take the same path as for a framebuffer that could not be made.
 */
#include "render/CDepthFramebuffer.h"

// The program for runs without a display draws no view.
class CDepthFramebufferDef
{
public:
    int m_nWidth = 0;
    int m_nHeight = 0;
};

CDepthFramebuffer::CDepthFramebuffer(int nWidth, int nHeight) : m_pDef(std::make_unique<CDepthFramebufferDef>())
{
    m_pDef->m_nWidth = nWidth;
    m_pDef->m_nHeight = nHeight;
}

CDepthFramebuffer::~CDepthFramebuffer() = default;

int CDepthFramebuffer::GetWidth() const
{
    return m_pDef->m_nWidth;
}

int CDepthFramebuffer::GetHeight() const
{
    return m_pDef->m_nHeight;
}

bool CDepthFramebuffer::Bind()
{
    return false;
}

void CDepthFramebuffer::Release()
{
}
