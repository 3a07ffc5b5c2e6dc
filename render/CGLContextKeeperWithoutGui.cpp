#include "render/CGLContextKeeper.h"

// The program for runs without a display: its only context is made without Qt, which no frame of a
// window's is waiting to get back.
CGLContextKeeper::CGLContextKeeper() = default;

CGLContextKeeper::~CGLContextKeeper()
{
    Restore();
}

void CGLContextKeeper::Restore()
{
    m_bRestored = true;
}
