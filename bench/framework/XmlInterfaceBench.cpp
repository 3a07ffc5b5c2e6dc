/*
 * Times the XML interface on a generated document of 5000 objects: saving to a file, loading from
 * it, and a round trip through a compressed memory block. The document is built before the loops,
 * so only the input and output are measured. Save and load report their rates by the size of the
 * plain text.
 */
#include "framework/ZelMasterXMLInterface.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace
{

// About as many elements as a large model document: 5000 objects of 8 elements each.
constexpr int kObjects = 5000;

// Writes through the interface's current position: BeginChild goes down a level and ExitChild
// comes back up, so the calls must pair.
void BuildDocument(ZelMasterXMLInterface& xml)
{
    xml.NewDocument("Arborvane", "");
    const unsigned char abGuid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (int i = 0; i < kObjects; ++i)
    {
        xml.BeginChild("Object");
        xml.SetAttributeInt("Index", i);
        xml.SetChildString("Name", "Branch generator " + std::to_string(i));
        xml.SetChildBinary("GUID", abGuid, sizeof(abGuid));
        xml.SetChildBool("Hidden", (i & 1) != 0);
        xml.BeginChild("SplineProperty");
        xml.SetChildString("Name", "Length");
        xml.SetChildFloat("Value", 0.001f * float(i));
        // The 3 keeps the divisor above zero at i = 0, and most quotients, such as 1/3, have no
        // short decimal form.
        xml.SetChildDouble("Variance", 1.0 / double(i + 3));
        // The first exit leaves SplineProperty and the second Object; with one missing, the next
        // Object would nest inside this one.
        xml.ExitChild();
        xml.ExitChild();
    }
}

// Argument 1 saves gzip-compressed, 0 plain.
void BM_XmlInterfaceSave(benchmark::State& state)
{
    const bool bCompressed = state.range(0) != 0;
    QTemporaryDir dir;
    const std::string strPath = dir.filePath("large.avp").toStdString();
    ZelMasterXMLInterface xml;
    BuildDocument(xml);
    // The uncompressed length serves both arguments, so the compressed and plain rates compare the
    // same amount of text.
    const size_t nTextSize = xml.SaveToString().size();
    for (auto _ : state)
    {
        if (!xml.Save(strPath, bCompressed))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(nTextSize));
}
BENCHMARK(BM_XmlInterfaceSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_XmlInterfaceLoad(benchmark::State& state)
{
    const bool bCompressed = state.range(0) != 0;
    QTemporaryDir dir;
    const std::string strPath = dir.filePath("large.avp").toStdString();
    size_t nTextSize = 0;
    {
        // The source lives only in this block, so its tree is freed before the timed loads begin.
        ZelMasterXMLInterface source;
        BuildDocument(source);
        nTextSize = source.SaveToString().size();
        if (!source.Save(strPath, bCompressed))
        {
            state.SkipWithError("save failed");
            return;
        }
    }
    // One interface takes every load, so replacing the previous document is part of the time from
    // the second pass on.
    ZelMasterXMLInterface xml;
    for (auto _ : state)
    {
        if (!xml.Load(strPath))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(xml.CountChildren("Object"));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(nTextSize));
}
BENCHMARK(BM_XmlInterfaceLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The undo snapshots' path: serialise and compress at level 1, then restore.
void BM_XmlInterfaceCompressedBufferRoundTrip(benchmark::State& state)
{
    ZelMasterXMLInterface xml;
    BuildDocument(xml);
    ZelMasterXMLInterface restored;
    for (auto _ : state)
    {
        size_t nLength = 0;
        // The block comes back as an array the caller owns, with its length in nLength; it is
        // released after the restore, whether that succeeded or not.
        uint8_t* pBlock = xml.SaveToCompressedBuffer(nLength, 1);
        if (!restored.LoadFromCompressedBuffer(pBlock, nLength))
            state.SkipWithError("restore failed");
        delete[] pBlock;
    }
}
BENCHMARK(BM_XmlInterfaceCompressedBufferRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace
