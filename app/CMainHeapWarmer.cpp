#include "app/CMainHeapWarmer.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <omp.h>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#ifdef MADV_POPULATE_WRITE
#define AV_WARM_MAIN_HEAP 1
#endif
#endif

namespace
{
// The Oak's 3.3 MB of text take 22-23 MB of the main heap while they are read: the parsed text,
// then the records beside it. Warming 13 MB of it left the records to fault the rest, 2.5 ms of
// their 5 in half the loads.
constexpr std::size_t kuHeapPerTextByte = 7;
// Below this the first touches cost less than a thread.
constexpr std::size_t kuWarmFrom = std::size_t(2) << 20;
// The largest threshold the allocator accepts for giving blocks their own pages, so the largest
// block that can grow the heap in one step.
constexpr std::size_t kuWarmAtMost = std::size_t(32) << 20;
// The allocator's own defaults, which the headless run keeps (ProgramStart fixes the mmap
// threshold at this value).
constexpr int knDefaultThreshold = 128 * 1024;
// A document this large grows every worker's heap by megabytes (the Oak's by 2 to 4); a small one
// would only pay for the reservation.
constexpr std::size_t kuReserveWorkersFrom = std::size_t(14) << 20;
constexpr std::size_t kuWorkerReserve = std::size_t(8) << 20;

#ifdef AV_WARM_MAIN_HEAP
// A worker thread's heap is made writable only as it grows, a page or a few at a time, and each
// such step takes the process's memory map for writing, which stalls every other thread's page
// faults: some 4,400 steps in the Oak's export while the workers place and build its leaves. A
// block taken once on every worker and freed at once leaves its heap writable that far; its
// pages go back to the system as it is freed, so nothing of it stays resident.
void ReserveWorkerHeaps()
{
    // Below the threshold the block comes from the worker's heap, not from pages of its own.
    mallopt(M_MMAP_THRESHOLD, int(kuWorkerReserve * 2));
#pragma omp parallel
    {
        // The first thread allocates from the main heap, which grows without such steps.
        if (omp_get_thread_num() != 0)
        {
            void* volatile pBlock = std::malloc(kuWorkerReserve);
            std::free(pBlock);
        }
    }
    mallopt(M_MMAP_THRESHOLD, knDefaultThreshold);
}
#endif
} // namespace

std::size_t CMainHeapWarmer::ExpectedHeapBytes(const QString& strDocumentPath)
{
    QFile file(strDocumentPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const qint64 nSize = file.size();
    unsigned char acHead[2] = {};
    if (nSize < 18 || file.read(reinterpret_cast<char*>(acHead), 2) != 2)
        return std::size_t(std::max<qint64>(nSize, 0)) * kuHeapPerTextByte;
    std::size_t uText = std::size_t(nSize);
    // A gzip file ends with its text's length, modulo 2^32: enough for an estimate.
    unsigned char acTail[4] = {};
    if (acHead[0] == 0x1f && acHead[1] == 0x8b && file.seek(nSize - 4) &&
        file.read(reinterpret_cast<char*>(acTail), 4) == 4)
        uText = std::size_t(acTail[0]) | std::size_t(acTail[1]) << 8 | std::size_t(acTail[2]) << 16 |
                std::size_t(acTail[3]) << 24;
    return uText * kuHeapPerTextByte;
}

CMainHeapWarmer::CMainHeapWarmer(const QString& strDocumentPath)
{
#ifdef AV_WARM_MAIN_HEAP
    const std::size_t uExpected = ExpectedHeapBytes(strDocumentPath);
    if (uExpected >= kuReserveWorkersFrom)
        ReserveWorkerHeaps();
    const std::size_t uBytes = std::min(uExpected, kuWarmAtMost - knDefaultThreshold);
    if (uBytes < kuWarmFrom)
        return;
    // Until the load ends, freeing a block next to the heap's top does not hand the warmed pages back.
    m_bTrimHeld = mallopt(M_TRIM_THRESHOLD, int(kuWarmAtMost) * 4) != 0;
    if (!m_bTrimHeld)
        return;
    // One block from the heap itself, freed again, leaves the heap's top at least that large.
    mallopt(M_MMAP_THRESHOLD, int(kuWarmAtMost));
    void* pGrown = std::malloc(uBytes);
    mallopt(M_MMAP_THRESHOLD, knDefaultThreshold);
    if (pGrown == nullptr)
        return;
    std::free(pGrown);
    // The main heap's top chunk ends at the program break, and the load allocates from its start.
    const std::uintptr_t uBreak = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::size_t uTop = mallinfo2().keepcost;
    const std::uintptr_t uPage = std::uintptr_t(sysconf(_SC_PAGESIZE));
    if (uTop < uBytes || uTop > uBreak)
        return;
    const std::uintptr_t uFirst = (uBreak - uTop + uPage - 1) & ~(uPage - 1);
    const std::uintptr_t uEnd = std::min(uBreak, uFirst + uBytes);
    // Faulting pages in writes nothing into them, so the main thread may already use the first.
    m_faulter = std::thread([uFirst, uEnd] {
        madvise(reinterpret_cast<void*>(uFirst), uEnd - uFirst, MADV_POPULATE_WRITE);
    });
#else
    (void)strDocumentPath;
#endif
}

CMainHeapWarmer::~CMainHeapWarmer()
{
    if (m_faulter.joinable())
        m_faulter.join();
#ifdef AV_WARM_MAIN_HEAP
    if (m_bTrimHeld)
        mallopt(M_TRIM_THRESHOLD, knDefaultThreshold);
#endif
}
