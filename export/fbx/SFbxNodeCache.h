#pragma once

#include <string>

struct SFbxObject;

// The caches of one node while its node writer runs: the spine's cache when the node has one.
struct SFbxNodeCache
{
    SFbxObject* m_pSpineCache = nullptr;
    std::string m_strSpineRelative;
    std::string m_strSpineAbsolute;
};
