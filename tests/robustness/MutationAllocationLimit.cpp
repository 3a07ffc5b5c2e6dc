#include "tests/robustness/CMutationDriver.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

// A reader that believes a damaged count allocates what the count says. The inputs are small, so
// no allocation of this program needs a gigabyte: one that asks for more stops the run with the
// input that asked. Sanitizer builds have their own limit (max_allocation_size_mb).
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace
{
constexpr std::size_t kuMutationAllocationLimit = std::size_t(1) << 30;
}

void* operator new(std::size_t uSize)
{
    if (uSize > kuMutationAllocationLimit)
    {
        std::fprintf(stderr, "An allocation of %zu bytes on %s\n", uSize, CMutationDriver::CurrentInput());
        std::abort();
    }
    if (void* pBlock = std::malloc(uSize != 0 ? uSize : 1))
        return pBlock;
    throw std::bad_alloc();
}

void operator delete(void* pBlock) noexcept
{
    std::free(pBlock);
}

void operator delete(void* pBlock, std::size_t) noexcept
{
    std::free(pBlock);
}
#endif
