#pragma once

#include <memory>

class CPickFramebufferDef;

// The framebuffer a pick pass draws into: colour and depth, made and freed through the window
// system's context that draws the view. The program for runs without a display draws no view and
// links CPickFramebufferWithoutGui.cpp in place of this class's .cpp, which makes none.
class CPickFramebuffer
{
public:
    CPickFramebuffer(int nWidth, int nHeight);
    CPickFramebuffer(const CPickFramebuffer&) = delete;
    CPickFramebuffer& operator=(const CPickFramebuffer&) = delete;
    ~CPickFramebuffer();

    int GetWidth() const;
    int GetHeight() const;
    // Binds it for drawing; false when it could not be made.
    bool Bind();
    void Release();

private:
    std::unique_ptr<CPickFramebufferDef> m_pDef;
};
