#pragma once

#include "framework/ZelConsoleApp.h"

// A console application for tests that answers a chosen wind mode, the layout of every vertex
// attribute block constructed while it is installed.
class CWindModeApp : public ZelConsoleApp
{
public:
    explicit CWindModeApp(int nMode) : m_nMode(nMode) {}

    int GetVertexAttributeLayout() override { return m_nMode; }

private:
    int m_nMode;
};
