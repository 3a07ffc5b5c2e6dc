#pragma once

class QOpenGLContext;
class QSurface;

// Remembers the OpenGL context current at construction, with its framebuffer binding and
// viewport, and makes them current again on Restore or destruction: an offscreen pass run in the
// middle of a viewport's frame hands the frame its own context back.
class CGLContextKeeper
{
public:
    CGLContextKeeper();
    ~CGLContextKeeper();
    CGLContextKeeper(const CGLContextKeeper&) = delete;
    CGLContextKeeper& operator=(const CGLContextKeeper&) = delete;

    // Nothing to do when no context was current; a context current still gets its framebuffer and
    // viewport back.
    void Restore();

private:
    QOpenGLContext* m_pContext = nullptr;
    QSurface* m_pSurface = nullptr;
    int m_nFramebuffer = 0;
    int m_anViewport[4] = {0, 0, 0, 0};
    bool m_bRestored = false;
};
