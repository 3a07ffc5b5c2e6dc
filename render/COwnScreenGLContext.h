#pragma once

#include <memory>

// An OpenGL context on a connection of its own to the window system. A software driver makes a
// screen for each connection, with its own threads filling its pixels, so this context's pixels
// are filled beside those of contexts on other connections instead of after them. It shares no
// object with any other context. Made on any thread; created, used and released on the thread
// that first makes it current. Kept apart from the files that include Qt, whose names the window
// system's headers clash with.
class COwnScreenGLContext
{
public:
    COwnScreenGLContext();
    COwnScreenGLContext(const COwnScreenGLContext&) = delete;
    COwnScreenGLContext& operator=(const COwnScreenGLContext&) = delete;
    ~COwnScreenGLContext();

    // False where no window system can be reached or the context cannot be made.
    bool MakeCurrent();
    void Release();

private:
    struct SDef;
    std::unique_ptr<SDef> m_pDef;
};
