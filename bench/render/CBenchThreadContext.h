#pragma once

#include <memory>

class CBenchThreadContextDef;

// An OpenGL context for one thread of a benchmark: made on the GUI thread with its surface, the
// context itself is created by the thread that first makes it current, which also releases it. It
// shares textures and buffers with the context current where the record was made, if any.
class CBenchThreadContext
{
public:
    CBenchThreadContext();
    CBenchThreadContext(const CBenchThreadContext&) = delete;
    CBenchThreadContext& operator=(const CBenchThreadContext&) = delete;
    ~CBenchThreadContext();

    // Whether a context was current where the record was made, to share with.
    bool HasShare() const;
    bool MakeCurrent();
    void Release();

private:
    std::unique_ptr<CBenchThreadContextDef> m_pDef;
};
