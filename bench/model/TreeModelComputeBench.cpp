#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "framework/ZelConsoleApp.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "model/generators/SChildPlacement.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/support/PropertylessNode.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <vector>

namespace
{
// Children per parent node at each of the three levels below the start node: 20 x 20 and the
// benchmark's count at the last, 10 (4,420 nodes a compute) or 40 (16,420), where each parent has
// more children than one thread should update alone.
int anChildren[] = {20, 20, 10};

// A node type that places its children evenly along itself and whose structure pass does about
// the arithmetic of a short spine.
class CBenchTreeNode : public CPropertylessNode
{
public:
    explicit CBenchTreeNode(bool bRoot = false) : m_bRoot(bRoot) {}

    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return m_bRoot ? QStringLiteral("Tree") : QStringLiteral("Branch"); }
    QString GetDisplayName() const override { return GetTypeKey(); }
    SGUID GetGeneratorClassId() const override { return SGUID(); }
    bool IsTreeRoot() const override { return m_bRoot; }
    CNode* Clone() const override { return new CBenchTreeNode(m_bRoot); }
    bool GetAttachmentFrame(float, float, int, SVector3&, SMatrix3x3&, SMatrix3x3&, float&, float&, void*,
                            std::uint32_t, CGenerator*, bool) override
    {
        return false;
    }
    float GetLength() const override { return 1.0f; }
    bool ProvidesChildPlacements() const override { return true; }
    void GenerateOwnChildPlacements(PlacementList& aPlacements, CGenerator* pChildGenerator, int, float, float,
                                    int) override
    {
        const int nLevel = pChildGenerator->GetLevel();
        const int nChildren = nLevel >= 1 && nLevel <= 3 ? anChildren[nLevel - 1] : 0;
        for (int i = 0; i < nChildren; ++i)
        {
            SChildPlacement placement;
            placement.m_pGenerator = pChildGenerator;
            placement.m_fPosition = (float(i) + 0.5f) / float(nChildren);
            placement.m_fCurveCoordinate = placement.m_fPosition;
            placement.m_nIndex = i;
            aPlacements.push_back(placement);
        }
    }
    void ComputeSpine() override
    {
        SVector3 vecPoint(GetPositionAlong(), float(GetSeedId()), 0.0f);
        SBox box;
        for (int i = 0; i < 256; ++i)
        {
            const float fAngle = 0.05f * float(i);
            vecPoint += SVector3(std::cos(fAngle), std::sin(fAngle), 0.1f);
            box.AddPoint(vecPoint);
        }
        SetBoundingBox(box);
        SetState(NS_VALID_POSITION, true);
    }

private:
    bool m_bRoot = false;
};

CNode* MakeRoot()
{
    return new CBenchTreeNode(true);
}

CNode* MakeBranch()
{
    return new CBenchTreeNode(false);
}

// The application of the benchmarks: background computing as chosen, the user never interacts.
class CBenchApp : public ZelConsoleApp
{
public:
    explicit CBenchApp(bool bBackground) : m_bBackground(bBackground) {}
    bool UsesBackgroundComputing() override { return m_bBackground; }

private:
    bool m_bBackground;
};

// Generators made before their properties were part of construction get them here, with every
// placement making a node.
void EnsureGeneratorProperties(CGenerator* pGenerator)
{
    if (pGenerator->FindProperty(QStringLiteral("Generation:Mode")) != nullptr)
        return;
    pGenerator->CreateProperties();
    pGenerator->SetUpPropertyDefaults();
    ZelProperty* pKnockout = pGenerator->FindProperty(QStringLiteral("Generation:Knockout"));
    if (auto* pSpline = dynamic_cast<CSplineProperty*>(pKnockout))
        pSpline->SetValue(0.0f);
    pGenerator->Refresh();
}

// A model with three levels of branches below the start node, computed once.
void BuildBenchTree(CTreeModel& model)
{
    CGenerator* pParent = model.GetGenerators().front();
    EnsureGeneratorProperties(pParent);
    for (int nLevel = 1; nLevel <= 3; ++nLevel)
    {
        CGenerator* pGenerator = model.CreateGenerator(model.FindNodeTemplate(QStringLiteral("Branch")));
        EnsureGeneratorProperties(pGenerator);
        pGenerator->SetLevel(nLevel);
        model.CreateLink(pParent, pGenerator);
        pParent = pGenerator;
    }
    while (model.NeedsCompute() || model.IsComputePending())
        model.ContinueCompute(nullptr);
}

// A full recompute of the tree, one update step after another until it is done; the arguments
// choose background computing (sliced when a compute runs longer than the threshold) and the
// children of each branch at the last level.
void BM_TreeModelFullRecompute(benchmark::State& state)
{
    CBenchApp app(state.range(0) != 0);
    anChildren[2] = int(state.range(1));
    const FNodeFactory pPreviousRoot = RegisterNodeType(QStringLiteral("CStartNode"), &MakeRoot);
    const FNodeFactory pPreviousBranch = RegisterNodeType(QStringLiteral("CBranchNode"), &MakeBranch);
    {
        CTreeModel model;
        BuildBenchTree(model);
        int nUpdateSteps = 0;
        for (auto _ : state)
        {
            model.RequestFullRecompute();
            do
            {
                model.ContinueCompute(nullptr);
                ++nUpdateSteps;
            } while (model.IsComputePending());
        }
        int nNodes = 0;
        for (const CGenerator* pGenerator : model.GetGenerators())
            nNodes += pGenerator->GetNodeCount();
        state.SetItemsProcessed(state.iterations() * nNodes);
        state.counters["nodes"] = nNodes;
        state.counters["steps per compute"] = double(nUpdateSteps) / double(state.iterations());
    }
    RegisterNodeType(QStringLiteral("CBranchNode"), pPreviousBranch);
    RegisterNodeType(QStringLiteral("CStartNode"), pPreviousRoot);
}
} // namespace

BENCHMARK(BM_TreeModelFullRecompute)
    ->ArgNames({"background", "twigs"})
    ->Args({0, 10})
    ->Args({1, 10})
    ->Args({0, 40})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
