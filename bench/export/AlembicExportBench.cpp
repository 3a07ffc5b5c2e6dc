#include "bench/export/OakExportWrite.h"

namespace
{
// Each iteration writes the archive of a still export.
void BM_AlembicWriteOak(benchmark::State& state)
{
    SExportOptions options;
    options.m_bTextureSkipWriting = true;
    WriteOakAs(state, "abc", options);
}
BENCHMARK(BM_AlembicWriteOak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace
