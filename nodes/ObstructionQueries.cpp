#include "nodes/ObstructionQueries.h"

#include <atomic>

namespace
{
// Installed once at start-up, read by compute workers.
std::atomic<IObstructionHandler*> g_pObstructionHandler{nullptr};
} // namespace

void SetObstructionHandler(IObstructionHandler* pHandler)
{
    g_pObstructionHandler.store(pHandler, std::memory_order_release);
}

IObstructionHandler* GetObstructionHandler()
{
    return g_pObstructionHandler.load(std::memory_order_acquire);
}
