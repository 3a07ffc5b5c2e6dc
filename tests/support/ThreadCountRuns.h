#pragma once

#include <omp.h>

#include <utility>

// What build() answers under one thread and under eight; the thread count is put back afterwards.
// Parallel builds must not let the thread count show in their results.
template <typename TBuild>
auto BuildOnOneAndEightThreads(TBuild build)
{
    const int nSaved = omp_get_max_threads();
    omp_set_num_threads(1);
    auto one = build();
    omp_set_num_threads(8);
    auto eight = build();
    omp_set_num_threads(nSaved);
    return std::pair{std::move(one), std::move(eight)};
}
