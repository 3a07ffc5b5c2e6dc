#pragma once

#include <memory>

class CDepthFramebufferDef;

// A framebuffer of colour and depth that a view draws into off the screen (a pick pass, a preview's
// picture), made and freed through the window system's context that draws the view. The program for
// runs without a display draws no view and links CDepthFramebufferWithoutGui.cpp in place of this
// class's .cpp, which makes none.
class CDepthFramebuffer
{
public:
    CDepthFramebuffer(int nWidth, int nHeight);
    CDepthFramebuffer(const CDepthFramebuffer&) = delete;
    CDepthFramebuffer& operator=(const CDepthFramebuffer&) = delete;
    ~CDepthFramebuffer();

    int GetWidth() const;
    int GetHeight() const;
    // Binds it for drawing; false when it could not be made.
    bool Bind();
    void Release();

private:
    std::unique_ptr<CDepthFramebufferDef> m_pDef;
};
