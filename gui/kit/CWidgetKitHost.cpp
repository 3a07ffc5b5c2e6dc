/*
 * Holds the one registered host as a plain pointer that is never deleted here; a host being
 * destroyed unregisters itself, but leaves a different registered host alone.
 */
#include "gui/kit/CWidgetKitHost.h"

namespace
{

CWidgetKitHost*& Host()
{
    static CWidgetKitHost* s_pHost = nullptr;
    return s_pHost;
}

} // namespace

CWidgetKitHost::~CWidgetKitHost()
{
    if (Host() == this)
        Host() = nullptr;
}

CWidgetKitHost* CWidgetKitHost::Get()
{
    return Host();
}

void CWidgetKitHost::Set(CWidgetKitHost* pHost)
{
    Host() = pHost;
}
