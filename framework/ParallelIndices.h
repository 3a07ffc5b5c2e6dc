#pragma once

#include <cstddef>
#include <exception>

// Runs fn(i) for every i in [0, n) on all threads, each index handed to the next free thread. An
// exception may not leave a parallel region: the first one a call throws is kept and thrown again
// once every index is done.
template <class FFunction>
void ForEachIndexInParallel(std::ptrdiff_t n, FFunction fn)
{
    std::exception_ptr pFailure;
#pragma omp parallel for schedule(dynamic, 1) if (n > 1)
    for (std::ptrdiff_t i = 0; i < n; ++i)
    {
        try
        {
            fn(i);
        }
        catch (...)
        {
#pragma omp critical(ForEachIndexInParallelFailure)
            if (!pFailure)
                pFailure = std::current_exception();
        }
    }
    if (pFailure)
        std::rethrow_exception(pFailure);
}
