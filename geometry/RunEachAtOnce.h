#pragma once

#include <future>
#include <vector>

// Runs work(i) for every i below nCount at once, each on a thread of its own, the first on the
// caller's, and returns when all have ended. For a few long independent jobs (an image read or
// encoded whole) that must overlap even where an OpenMP team would shrink on a busy machine.
template <typename TWork>
void RunEachAtOnce(int nCount, const TWork& work)
{
    std::vector<std::future<void>> aOthers;
    for (int i = 1; i < nCount; ++i)
        aOthers.push_back(std::async(std::launch::async, work, i));
    if (nCount > 0)
        work(0);
    for (std::future<void>& other : aOthers)
        other.get();
}
