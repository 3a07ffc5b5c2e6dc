#include "render/CWindowSystemContext.h"

// The program for runs without a display: no GUI application, so no window system to ask.
class CWindowSystemContextDef
{
};

bool CWindowSystemContext::IsAvailable()
{
    return false;
}

bool CWindowSystemContext::IsAnyCurrent()
{
    return false;
}

CWindowSystemContext::CWindowSystemContext() = default;

CWindowSystemContext::~CWindowSystemContext() = default;

bool CWindowSystemContext::IsValid() const
{
    return false;
}

bool CWindowSystemContext::MakeCurrent()
{
    return false;
}

void CWindowSystemContext::DoneCurrent()
{
}

bool CWindowSystemContext::BindFramebuffer(int, int, int)
{
    return false;
}

void CWindowSystemContext::ReleaseFramebuffer()
{
}

void CWindowSystemContext::DeleteFramebuffer()
{
}
