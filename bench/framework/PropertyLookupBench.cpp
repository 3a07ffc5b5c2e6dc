/*
 * Times two costs of a property container with 600 entries: finding a property by its text key,
 * and reading one after another was edited. Both benchmarks fill the same kind of container before
 * timing starts.
 */
#include "framework/ZelProperty.h"
#include "framework/ZelPropertyContainer.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

// Roughly the size of a generator's property sheet.
constexpr int kProperties = 600;

class CBenchContainer : public ZelPropertyContainer
{
public:
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("BenchContainer"); }
};

// Keys shaped like real ones: a group, a subgroup and a name.
std::string KeyOf(int i)
{
    static const char* const s_aszGroups[] = {"Spine", "Skin", "Wind", "Generation", "Forces", "Material"};
    // KeyOf(37) gives "Skin:Level 6:Value 37": 37 % 6 picks group 1 and 37 / 6 is 6. The trailing
    // number keeps every key unique.
    return std::string(s_aszGroups[i % 6]) + ":Level " + std::to_string(i / 6) + ":Value " + std::to_string(i);
}

void Fill(CBenchContainer& container)
{
    for (int i = 0; i < kProperties; ++i)
        container.CreateProperty(QString::fromStdString(KeyOf(i)), i % 3 == 0 ? PT_INTEGER : PT_REAL, true);
    // Refreshed here so that the work left by creating the properties is not charged to the first
    // timed pass.
    container.Refresh();
}

void BM_PropertyLookupByKey(benchmark::State& state)
{
    CBenchContainer container;
    Fill(container);
    // Keys spread over the whole sheet.
    std::vector<std::string> astrKeys;
    // Steps of 37 from 0 to 592 give 17 keys. As 37 leaves remainder 1 by 6, neighbouring keys
    // fall in different groups.
    for (int i = 0; i < kProperties; i += 37)
        astrKeys.push_back(KeyOf(i));

    size_t nNext = 0;
    for (auto _ : state)
    {
        ZelProperty* pProperty = container.FindProperty(astrKeys[nNext].c_str());
        benchmark::DoNotOptimize(pProperty);
        // Wraps to 0 after the last key without a division in the timed loop.
        nNext = nNext + 1 == astrKeys.size() ? 0 : nNext + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PropertyLookupByKey);

void BM_ContainerRefresh(benchmark::State& state)
{
    CBenchContainer container;
    Fill(container);
    // Neither 1 nor 599 is a multiple of 3, so Fill made both as PT_REAL, matching SetReal and
    // GetReal.
    ZelProperty* pEdited = container.GetProperty(1);
    ZelProperty* pRead = container.GetProperty(kProperties - 1);

    double dValue = 0.0;
    for (auto _ : state)
    {
        // One edit marks the object dirty; the next read refreshes it.
        dValue += 1.0;
        // The value grows each pass, so no edit repeats the one before.
        pEdited->SetReal(dValue);
        benchmark::DoNotOptimize(pRead->GetReal());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ContainerRefresh);

} // namespace
