#include "render/CThreadGLContext.h"

// The program for runs without a display: no window system's context to share with or to make.
class CThreadGLContextDef
{
};

CThreadGLContext::CThreadGLContext() = default;

CThreadGLContext::~CThreadGLContext() = default;

bool CThreadGLContext::HasShare() const
{
    return false;
}

bool CThreadGLContext::SharesWithCurrent() const
{
    return false;
}

bool CThreadGLContext::MakeCurrent()
{
    return false;
}

void CThreadGLContext::Release()
{
}

bool CThreadGLContext::IsWindowSystemContextCurrent()
{
    return false;
}
