/*
 * Times saving and loading a tree document that holds one tree and the 4,000 blanks generated on
 * it. Both benchmarks build their own SBenchDocument, which generates the model, writes it once to
 * a temporary folder and records in m_bReady whether all of that worked. The save benchmark then
 * rewrites that same file, while the load benchmark reads it into a second document. The console
 * app is pointed at the document in use and detached again before that document is destroyed.
 */
#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "model/document/CDocumentConsoleApp.h"
#include "model/generators/CGenerator.h"
#include "model/document/CTreeDocument.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"

#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

// Prints nothing, so that per-iteration messages do not time the console.
class CQuietDocumentApp : public CDocumentConsoleApp
{
protected:
    void WriteText(const char* /*pText*/) override {}
};

void SetSeeds(CGenerator* pGenerator, int nFirstSeed)
{
    for (const char16_t* szKey :
         {u"Random Seeds:Generation", u"Random Seeds:Forces", u"Random Seeds:Base", u"Random Seeds:Physics"})
    {
        // The number advances only for a key that exists, so the seeds set are consecutive: 10 to
        // 13 for the tree when all four keys are found.
        if (ZelProperty* pProperty = pGenerator->FindProperty(szKey))
            pProperty->SetInt(nFirstSeed++);
    }
}

// Tree and 4,000 blank nodes placed on it (blank nodes carry no children of their own).
bool BuildLargeModel(CTreeDocument& document)
{
    CTreeModel& model = document.GetModel();
    CNode* pTemplate = model.FindNodeTemplate(QStringLiteral("Blank"));
    CGenerator* pTree = model.GetTreeGenerator();
    if (pTemplate == nullptr || pTree == nullptr)
        return false;
    SetSeeds(pTree, 10);
    CGenerator* pBlanks = model.CreateGenerator(pTemplate);
    if (pBlanks == nullptr || model.CreateLink(pTree, pBlanks) == nullptr)
        return false;
    pBlanks->SetLevel(1);
    SetSeeds(pBlanks, 100);
    // In mode 3 the count comes from Generation:Absolute:Number, which is why the next line sets
    // that property and not the frequency.
    pBlanks->FindProperty(u"Generation:Mode")->SetInt(3);
    static_cast<CSplineProperty*>(pBlanks->FindProperty(u"Generation:Absolute:Number"))->SetValue(4000.0f);
    return model.ComputeHeadless(0);
}

std::size_t CountNodes(CTreeDocument& document)
{
    std::size_t nNodes = 0;
    for (CGenerator* pGenerator : document.GetModel().GetGenerators())
        nNodes += std::size_t(pGenerator->GetNodeCount());
    return nNodes;
}

struct SBenchDocument
{
    QTemporaryDir m_dir;
    CQuietDocumentApp m_app;
    CTreeDocument m_document;
    QString m_strPath;
    bool m_bReady = false;

    SBenchDocument()
    {
        m_app.SetDocument(&m_document);
        m_strPath = m_dir.filePath(QStringLiteral("large.avp"));
        // The chain stops at the first failure: nothing is generated without a usable folder, and
        // nothing is saved after a failed build. The path has to be set before this.
        m_bReady = m_dir.isValid() && BuildLargeModel(m_document) && m_document.SaveModel(m_strPath, nullptr);
    }
    ~SBenchDocument() { m_app.SetDocument(nullptr); }
};

void BM_DocumentSaveLargeModel(benchmark::State& state)
{
    SBenchDocument bench;
    if (!bench.m_bReady)
    {
        state.SkipWithError("model could not be built");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.m_document.SaveModel(bench.m_strPath, nullptr));
    state.counters["nodes"] = double(CountNodes(bench.m_document));
}
BENCHMARK(BM_DocumentSaveLargeModel)->Unit(benchmark::kMillisecond);

void BM_DocumentLoadLargeModel(benchmark::State& state)
{
    SBenchDocument bench;
    if (!bench.m_bReady)
    {
        state.SkipWithError("model could not be built");
        return;
    }
    CTreeDocument loaded;
    // The second document dies before bench does, so the app is detached from it by hand after the
    // loop; the destructor of bench would do so too late.
    bench.m_app.SetDocument(&loaded);
    for (auto _ : state)
        benchmark::DoNotOptimize(loaded.LoadModel(bench.m_strPath, false));
    bench.m_app.SetDocument(nullptr);
}
BENCHMARK(BM_DocumentLoadLargeModel)->Unit(benchmark::kMillisecond);

} // namespace
