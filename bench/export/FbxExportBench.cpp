#include "bench/export/OakExportWrite.h"

namespace
{
SExportOptions FbxOptions()
{
    SExportOptions options;
    options.m_bTextureSkipWriting = true;
    return options;
}

void BM_FbxWriteOak(benchmark::State& state)
{
    WriteOakAs(state, "fbx", FbxOptions());
}
BENCHMARK(BM_FbxWriteOak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same geometry as OBJ text, the rate the binary writers are measured against.
void BM_ObjWriteOak(benchmark::State& state)
{
    WriteOakAs(state, "obj", FbxOptions());
}
BENCHMARK(BM_ObjWriteOak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace
