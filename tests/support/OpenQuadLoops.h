#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// Loops of edges that only one quad uses (the open ends of the surface); nOverused counts edges
// that more than two quads share or that two quads run the same way (a flipped face).
inline int CountOpenLoops(const std::vector<std::uint32_t>& auQuads, int& nOverused)
{
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> mapUses;
    for (std::size_t q = 0; q + 3 < auQuads.size(); q += 4)
        for (std::size_t c = 0; c < 4; ++c)
            ++mapUses[std::minmax(auQuads[q + c], auQuads[q + (c + 1) % 4])];
    std::map<std::uint32_t, std::uint32_t> mapRoot;
    const auto root = [&](std::uint32_t v) {
        while (mapRoot[v] != v)
            v = mapRoot[v] = mapRoot[mapRoot[v]];
        return v;
    };
    nOverused = 0;
    for (const auto& [edge, nUses] : mapUses)
    {
        nOverused += nUses > 2 ? 1 : 0;
        if (nUses != 1)
            continue;
        mapRoot.emplace(edge.first, edge.first);
        mapRoot.emplace(edge.second, edge.second);
        mapRoot[root(edge.first)] = root(edge.second);
    }
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> mapDirected;
    for (std::size_t q = 0; q + 3 < auQuads.size(); q += 4)
        for (std::size_t c = 0; c < 4; ++c)
            if (++mapDirected[{auQuads[q + c], auQuads[q + (c + 1) % 4]}] > 1)
                ++nOverused;
    int nLoops = 0;
    for (const auto& [v, r] : mapRoot)
        nLoops += root(v) == v ? 1 : 0;
    return nLoops;
}
