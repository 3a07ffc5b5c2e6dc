/*
 * Times the USD writer on the Oak sample, with the extra attributes option switched on.
 */
#include "bench/export/OakExportWrite.h"

namespace
{
// Compared with BM_ObjWriteOak.
void BM_UsdWriteOak(benchmark::State& state)
{
    SExportOptions options;
    options.m_bCacheExtraAttributes = true;
    WriteOakAs(state, "usd", options);
}
BENCHMARK(BM_UsdWriteOak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace
