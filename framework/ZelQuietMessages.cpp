/*
 * Counts open scopes per thread, so closing an inner one leaves the outer in force.
 */
#include "framework/ZelQuietMessages.h"

namespace
{
thread_local int t_nQuietScopes = 0;
} // namespace

ZelQuietMessages::ZelQuietMessages()
{
    ++t_nQuietScopes;
}

ZelQuietMessages::~ZelQuietMessages()
{
    --t_nQuietScopes;
}

bool ZelQuietMessages::IsActive()
{
    return t_nQuietScopes > 0;
}
