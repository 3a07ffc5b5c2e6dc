#include "model/CTreeModel.h"
#include "model/document/CDocumentConsoleApp.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "model/rules/CRuleScript.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// Prints nothing, so that the console does not time the runs.
class CQuietRulesApp : public CDocumentConsoleApp
{
protected:
    void WriteText(const char* /*pText*/) override {}
};

// Spline properties that every branch generator has.
const char* const kaszKeys[] = {"Spine:Shape:Gravity",   "Spine:Shape:Twist",        "Spine:Noise:Early:Amount",
                                "Skin:Radius:+ % of parent", "Spine:Length:+ % of parent", "Spine:Orientation:Start angle",
                                "Generation:First",      "Generation:Last"};

// About 200 edits spread over the sample's generators, every value following one rule, as a script
// that shapes a whole tree from a few rules does.
std::string MakeScript(const CTreeModel& model, int nCalls)
{
    std::string strScript = "local k = rule('Shape', 0.5, 0, 1)\n";
    const auto& apGenerators = model.GetGenerators();
    for (int i = 0; i < nCalls; ++i)
    {
        const std::string strObject = "==" + apGenerators[size_t(i) % apGenerators.size()]->GetName().toStdString();
        const std::string strKey = kaszKeys[size_t(i / int(apGenerators.size())) % std::size(kaszKeys)];
        const std::string strArguments = "('" + strObject + "', '" + strKey + "', ";
        switch (i % 4)
        {
        case 0:
            strScript += "set_property_value" + strArguments + "k * " + std::to_string(i % 7 + 1) + ")\n";
            break;
        case 1:
            strScript += "set_property_variance" + strArguments + "k * 0.1)\n";
            break;
        case 2:
            strScript += "set_property_variance_cohesion" + strArguments + "k)\n";
            break;
        default:
            strScript += "set_property_profile" + strArguments + "k > 0.5 and 'Linear growth' or 'Bell')\n";
            break;
        }
    }
    return strScript;
}

// One run of the script after the rule changed, as dragging the rule's value runs it: the Oak
// sample's generators edited by 200 calls.
void BM_RuleScriptRun(benchmark::State& state)
{
    const QString strFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    CTreeDocument document;
    CQuietRulesApp app;
    app.SetDocument(&document);
    if (!document.LoadModel(QDir::cleanPath(strFolder + "/../samples/VFX/Oak.avp"), false))
    {
        state.SkipWithError("the Oak sample could not be loaded");
        return;
    }
    CTreeModel& model = document.GetModel();
    CRuleScript& rules = *model.GetRuleScript();
    rules.SetScript(MakeScript(model, int(state.range(0))));
    if (!rules.GetMessages().empty())
    {
        state.SkipWithError(rules.GetMessages().begin()->c_str());
        return;
    }
    ZelProperty* pRule = rules.FindProperty(u"Shape");
    int nStep = 0;
    for (auto _ : state)
    {
        pRule->SetReal(double(++nStep % 100) / 100.0);
        rules.RunScript();
    }
    state.counters["generators"] = double(model.GetGenerators().size());
    app.SetDocument(nullptr);
}
BENCHMARK(BM_RuleScriptRun)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
