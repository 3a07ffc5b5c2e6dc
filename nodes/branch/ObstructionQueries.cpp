/*
 * Holds the one obstruction handler of the process and the default seeding of its two random
 * cursors.
 */
#include "nodes/branch/ObstructionQueries.h"

#include "framework/RandomTable.h"

#include <atomic>

namespace
{
// Installed once at start-up, read by compute workers.
std::atomic<IObstructionHandler*> g_pObstructionHandler{nullptr};
} // namespace

void SetObstructionHandler(IObstructionHandler* pHandler)
{
    // Pairs with the acquire load below, so a worker that sees the pointer also sees the handler
    // fully constructed.
    g_pObstructionHandler.store(pHandler, std::memory_order_release);
}

IObstructionHandler* GetObstructionHandler()
{
    return g_pObstructionHandler.load(std::memory_order_acquire);
}

void IObstructionHandler::Reseed(SSpineObstruction& settings, std::uint32_t uiNoiseSeed, std::uint32_t uiBounceSeed)
{
    SeedRandomIndex(settings.m_uiNoiseCursor, uiNoiseSeed);
    SeedRandomIndex(settings.m_uiBounceCursor, uiBounceSeed);
}
