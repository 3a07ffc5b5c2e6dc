#include "render/COwnScreenGLContext.h"

// The program for runs without a display: no window system to connect to.
struct COwnScreenGLContext::SDef
{
};

COwnScreenGLContext::COwnScreenGLContext() : m_pDef(std::make_unique<SDef>()) {}

COwnScreenGLContext::~COwnScreenGLContext() = default;

bool COwnScreenGLContext::MakeCurrent()
{
    return false;
}

void COwnScreenGLContext::Release()
{
}
