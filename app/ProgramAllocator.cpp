// The programs' allocation functions, compiled into each program executable (not into a library,
// whose tests keep the standard ones).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

// Sanitizer builds keep their own allocator, which checks that news and deletes pair up.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace
{
// Blocks this large are filled soon after they are allocated (meshes, export vertices, text); huge
// pages take one page fault where small ones take 512.
constexpr std::size_t kuHugePageSize = std::size_t(2) << 20;
constexpr std::size_t kuHugePageAdviceFrom = 2 * kuHugePageSize;

void AdviseHugePages(void* pBlock, std::size_t uSize)
{
    const std::uintptr_t uStart = reinterpret_cast<std::uintptr_t>(pBlock);
    const std::uintptr_t uFirst = (uStart + kuHugePageSize - 1) & ~(kuHugePageSize - 1);
    const std::uintptr_t uEnd = (uStart + uSize) & ~(kuHugePageSize - 1);
    // Only advice: where the kernel declines, small pages serve as before.
    if (uEnd > uFirst)
        madvise(reinterpret_cast<void*>(uFirst), uEnd - uFirst, MADV_HUGEPAGE);
}
} // namespace

// Every allocation of the program goes through here, and the deletes below free it.
void* operator new(std::size_t uSize)
{
    void* pBlock = std::malloc(uSize != 0 ? uSize : 1);
    if (pBlock == nullptr)
        throw std::bad_alloc();
    if (uSize >= kuHugePageAdviceFrom)
        AdviseHugePages(pBlock, uSize);
    return pBlock;
}

void operator delete(void* pBlock) noexcept
{
    std::free(pBlock);
}

void operator delete(void* pBlock, std::size_t /*uSize*/) noexcept
{
    std::free(pBlock);
}
#endif
