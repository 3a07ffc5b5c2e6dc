#pragma once

#include "render/CModelRenderer.h"
#include "render/COffscreenGLContext.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/SampleTree.h"

#include <memory>

// The GUI application and the shared offscreen context, current before anything that draws.
struct SCurrentTestContext
{
    SCurrentTestContext() : m_bCurrent(EnsureGuiApplication() && COffscreenGLContext::Get().MakeCurrent()) {}
    bool m_bCurrent;
};

// An empty tree that may draw, with a renderer whose programs are loaded, for a test that grows
// its own generators.
struct SRenderedTestTree : SCurrentTestContext, SSampleTree
{
    SRenderedTestTree()
    {
        if (!m_bCurrent)
            return;
        m_app.SetOpenGLAllowed(true);
        m_pRenderer = std::make_unique<CModelRenderer>(Model());
        m_bReady = m_pRenderer->LoadShaders();
    }
    // False without an OpenGL context or when the programs did not load.
    bool IsReady() const { return m_bReady; }

    std::unique_ptr<CModelRenderer> m_pRenderer;
    bool m_bReady = false;
};
