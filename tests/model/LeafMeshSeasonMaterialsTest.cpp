/*
 * Checks that a leaf mesh takes its material from the season, and that a dropped leaf gets one
 * only while fallen leaves are shown. The scene fills a generator's type table with two season
 * materials, sets the model's season and adds leaves bound to that generator. The season has to be
 * set before a leaf builds its geometry, since the material and the stored phase are read right
 * after the build.
 */
#include "nodes/leafmesh/CLeafMeshNode.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelMultiProperty.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "tests/model/GeneratorTestNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
constexpr int knSeasonSpring = 16;
constexpr int knSeasonDead = 20;

// A leaf mesh generator whose type table holds a spring material (61) and one of the dead season
// (62), in a model whose season the test sets.
struct SLeafSeasonScene
{
    SLeafSeasonScene()
    {
        generator = std::make_unique<CGenerator>(&model, &templateLeaf);
        EnsureGeneratorProperties(*generator);
        // Both rows get the same 1.0 in column 2, so they differ only in the material id and the
        // season curve behind it.
        for (const auto& [nId, nPreset] : {std::pair{61, knSeasonSpring}, std::pair{62, knSeasonDead}})
        {
            const unsigned uIndex = assets.AddMaterial("Season " + std::to_string(nId), nId);
            assets.GetMaterials()[uIndex].SeasonCurve.SetPreset(nPreset);
            auto* pRows = static_cast<ZelMultiProperty*>(generator->GetRecordProperties()[CLeafMeshNode::R_LEAVES_TYPE]);
            pRows->AddRow();
            const int nRow = pRows->GetRowCount() - 1;
            pRows->GetChild(nRow, 0)->SetInt(nId);
            static_cast<CSplineProperty*>(pRows->GetChild(nRow, 2))->SetValue(1.0f);
        }
    }
    ~SLeafSeasonScene()
    {
        // Leaves were given a raw pointer to the generator, so they go first; the generator in
        // turn goes before the model and the template leaf it was made with.
        leaves.clear();
        generator.reset();
    }
    void SetSeason(float fSeason, bool bShowFallen)
    {
        STimelineData data = model.GetTimelineData();
        data.m_fSeason = fSeason;
        data.m_bSeasonShowDroppedLeaves = bShowFallen;
        model.SetTimelineData(data);
    }
    CLeafMeshNode& AddLeaf(std::uint32_t uSeedId, float fDropTime)
    {
        // The vector owns the leaf through a pointer, so the returned reference stays valid when
        // later leaves make the vector grow.
        leaves.push_back(std::make_unique<CLeafMeshNode>());
        CLeafMeshNode& leaf = *leaves.back();
        leaf.SetGenerator(generator.get());
        leaf.SetSeedId(uSeedId);
        SNodeParameter drop;
        drop.m_base.SetFloat(fDropTime);
        leaf.SetParameter(CLeafMeshNode::R_SEASON_DROP_TIME, drop);
        return leaf;
    }

    CGeneratorTestApp app;
    CTreeModel model;
    CAssets& assets = *model.GetAssets();
    CLeafMeshNode templateLeaf;
    std::unique_ptr<CGenerator> generator;
    std::vector<std::unique_ptr<CLeafMeshNode>> leaves;
};
} // namespace

TEST(CLeafMeshNode, SeasonsChooseTheLeafMaterial)
{
    struct SCase
    {
        const char* m_szName;
        float m_fSeason;
        float m_fDropTime;
        bool m_bShowFallen;
        std::int32_t m_nMaterial;
    };
    // A leaf drops once the season is past its drop time: at 0.9 a leaf with time 0.75 has
    // dropped, while at 1.0 one with time 1.0 has not. A dropped leaf that is not shown expects
    // material -9 and a stored phase of 0.
    const SCase aCases[] = {
        {"spring", 0.0f, 1.0f, false, 61},
        {"late in the year", 0.9f, 1.0f, false, 62},
        {"end of the year", 1.0f, 1.0f, false, 62},
        {"dropped and fallen leaves hidden", 0.9f, 0.75f, false, -9},
        {"dropped and fallen leaves shown", 0.9f, 0.75f, true, 62},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SLeafSeasonScene scene;
        scene.SetSeason(c.m_fSeason, c.m_bShowFallen);
        // Several seeds must agree, so a seed that happens to land on the right row cannot pass
        // the case alone.
        for (std::uint32_t uSeedId = 0; uSeedId < 8; ++uSeedId)
        {
            CLeafMeshNode& leaf = scene.AddLeaf(uSeedId, c.m_fDropTime);
            leaf.BuildGeometry(0xff);
            EXPECT_EQ(leaf.GetMaterial(), c.m_nMaterial);
            EXPECT_FLOAT_EQ(leaf.GetStoredSeasonPhase(), c.m_nMaterial == -9 ? 0.0f : c.m_fSeason);
        }
    }
}
