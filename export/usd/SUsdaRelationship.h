#pragma once

#include <string>
#include <vector>

// A relationship of a usda prim: targets as an explicit or a prepended list.
struct SUsdaRelationship
{
    std::string m_strName;
    std::vector<std::string> m_astrTargets;
    bool m_bPrepend = false;

    // A target already listed is not added twice: a reader refuses repeated targets.
    void AddTarget(const std::string& strPath);
};
