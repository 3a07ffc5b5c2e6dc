#pragma once

#include <string>

// How a written texture may be reduced or renamed.
struct STextureOutputSettings
{
    bool m_bLimitSize = false;
    int m_nMaxSize = 0;
    bool m_bChangeExtension = false;
    // Without the ".".
    std::string m_strExtension;
};
