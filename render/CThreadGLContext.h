#pragma once

#include <memory>

class CThreadGLContextDef;

// An OpenGL context for a thread of its own: made on the GUI thread with its surface, the context
// itself is created by the thread that first makes it current, which also releases it. It shares
// textures, buffers and programs with the window system's context current where the record was
// made, if any. Kept apart from the files that load the entry points through GLEW, whose headers
// Qt's OpenGL headers clash with.
class CThreadGLContext
{
public:
    CThreadGLContext();
    CThreadGLContext(const CThreadGLContext&) = delete;
    CThreadGLContext& operator=(const CThreadGLContext&) = delete;
    ~CThreadGLContext();

    // Whether a context was current where the record was made, to share with.
    bool HasShare() const;
    // Whether the context current on the calling thread is of the share group this one joins.
    bool SharesWithCurrent() const;
    // On the context's own thread: false where the context cannot be made or does not share.
    bool MakeCurrent();
    void Release();

    // Whether a window system's context is current on the calling thread.
    static bool IsWindowSystemContextCurrent();

private:
    std::unique_ptr<CThreadGLContextDef> m_pDef;
};
