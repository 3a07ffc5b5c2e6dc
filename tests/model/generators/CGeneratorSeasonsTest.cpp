/*
 * Checks how a generator picks a material, mesh and UV area for a node from weighted asset rows
 * whose materials may be out of season. A scene object builds the node class, template node,
 * generator and seed in that order; a test then fills the library and rows, adds nodes and asks
 * for a material. One overload of the query draws a single result, the other returns the
 * candidates and their total weight. Expected draws are recomputed from the same random table,
 * seed and node key, so no drawn values are written down here. The closing tests cover property
 * lookup by index and the profile curve made on demand.
 */
#include "model/generators/CGenerator.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/CUvPatchProperty.h"
#include "framework/RandomTable.h"
#include "framework/ZelMultiProperty.h"
#include "model/CTreeModel.h"
#include "tests/model/GeneratorTestNode.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A plain record comes first, so that the two asset records are not at index 0.
constexpr int knMaterialRecord = 1;
// This is also the last valid record index, so the lookup test can use 3 as the first index past
// the end.
constexpr int knSecondRecord = 2;

// A node whose season value, blown-away state and material inheritance the test chooses.
class CSeasonTestNode : public CGeneratorTestNode
{
public:
    using CGeneratorTestNode::CGeneratorTestNode;

    // The two answers travel separately: the season as the return value, the blown-away flag
    // through the reference, which is written on each call.
    float GetSeasonValue(bool& bBlownAway) const override
    {
        bBlownAway = m_bBlownAway;
        return m_fSeason;
    }
    bool InheritsMaterial() const override { return m_bInherits; }

    // The fields are public and read at call time, so a test can change them after the node has
    // joined the scene.
    float m_fSeason = 0.0f;
    bool m_bBlownAway = false;
    bool m_bInherits = false;
};

// An integer record, then two asset records driven by the one seed: "Test:Material" (the primary)
// and "Test:Second".
void SetUpSeasonClass(STestNodeClass& nodeClass, bool bUvPatches = false)
{
    // The single name fills seed slot 0, the slot both asset records point to below.
    nodeClass.m_astrSeedNames = {QStringLiteral("Random Seeds:Material")};
    nodeClass.AddRecord(QStringLiteral("Test:Count"), PT_INTEGER);
    for (const char* szKey : {"Test:Material", "Test:Second"})
    {
        SPropertyTemplate& record = nodeClass.AddRecord(QString::fromLatin1(szKey), PT_INTEGER);
        // The multi flag makes the property a list of rows, which SeasonRows relies on when it
        // casts. There is no geometry column, so column 0 is the material and column 1 the weight.
        record.m_uFlagsB = SPropertyTemplate::kB0MaterialList | SPropertyTemplate::kB1Multi;
        record.m_nSeedSlot = 0;
        // Adds a UV patch column behind the weight, reached as child 2 of a row.
        if (bUvPatches)
            record.m_uFlagsE = SPropertyTemplate::kE4UvPatchColumn;
    }
}

ZelMultiProperty* SeasonRows(CGenerator& generator, int nRecord)
{
    // The cast is unchecked, so the index must name one of the two asset records; record 0 is a
    // plain integer and no row list.
    return static_cast<ZelMultiProperty*>(generator.GetRecordProperties()[size_t(nRecord)]);
}

// Returns the weight property of the new row, so that a test can look at the stored weight after
// the draws.
CSplineProperty* AddRow(CGenerator& generator, int nRecord, std::int32_t nMaterial, float fWeight)
{
    ZelMultiProperty* pRows = SeasonRows(generator, nRecord);
    pRows->AddRow();
    // A new row goes to the end: after the first call the count is 1 and the row index 0.
    const int nRow = pRows->GetRowCount() - 1;
    pRows->GetChild(nRow, 0)->SetInt(nMaterial);
    auto* pWeight = static_cast<CSplineProperty*>(pRows->GetChild(nRow, 1));
    pWeight->SetValue(fWeight);
    return pWeight;
}

void SetSeed(CGenerator& generator, qint32 nSeed)
{
    // The lookup result is used without a null check, so the key must match the seed name given to
    // the class and the properties must already exist.
    generator.FindProperty(u"Random Seeds:Material")->SetInt(nSeed);
}

// The table entry the generator draws a node's asset row with.
float DrawFor(const CNode& node, qint32 nSeed)
{
    // The remainder lies in 0 to 9998, so adding 1 gives entries 1 to 9999 and entry 0 is not
    // used. With seed 4711 and key 3, 14133 % 9999 is 4134, which selects entry 4135.
    return g_afRandomTable[(std::uint32_t(nSeed) * node.GetHierarchyKey()) % 9999u + 1u];
}

// Matches both the number and the node, so the same message raised for another node does not
// count.
bool HasMessage(CGenerator& generator, int nMessage, const CNode* pNode)
{
    SGenerationMessageQueue& queue = *generator.GetMessageQueue();
    // Merge has to run before the read, because the loop looks at the merged entries and not at
    // what is still queued.
    queue.Merge();
    for (const SGenerationMessageEntry& entry : queue.m_merged.m_aEntries)
    {
        if (entry.m_nMessage == nMessage && entry.m_setObjects.count(pNode) != 0)
            return true;
    }
    return false;
}

// Looser than HasMessage: one entry with whatever number and node is enough, which lets a test
// demand complete silence.
bool HasAnyMessage(CGenerator& generator)
{
    SGenerationMessageQueue& queue = *generator.GetMessageQueue();
    queue.Merge();
    return !queue.m_merged.m_aEntries.empty();
}

// A generator of season test nodes with the two asset records, in a model whose library the test
// fills.
struct SSeasonScene
{
    // The order is fixed: the class needs its records before the template node uses it, the
    // generator needs the template node, and the seed can be set once the properties exist.
    explicit SSeasonScene(bool bUvPatches = false)
    {
        SetUpSeasonClass(nodeClass, bUvPatches);
        templateNode = std::make_unique<CSeasonTestNode>(&nodeClass);
        generator = std::make_unique<CGenerator>(&model, templateNode.get());
        EnsureGeneratorProperties(*generator);
        SetSeed(*generator, 4711);
    }
    ~SSeasonScene()
    {
        // The nodes were handed the generator's raw pointer, so they go first. The generator
        // follows while the template node, class and model it was built on are still alive.
        nodes.clear();
        generator.reset();
    }

    // Plain materials that are always in season; an id the library lacks reads as material 0.
    void AddMaterials(std::initializer_list<int> anIds)
    {
        for (const int nId : anIds)
        {
            // AddMaterial returns the position in the library, which differs from the id: id 11
            // added first sits at index 0.
            const unsigned uIndex = assets.AddMaterial("Material " + std::to_string(nId), nId);
            assets.GetMaterials()[uIndex].SeasonCurve.SetPreset(1);
        }
    }

    CSeasonTestNode& AddNode(std::uint32_t uSeedId)
    {
        // Nodes live on the heap, so a reference returned earlier stays valid when a later call
        // grows the vector.
        nodes.push_back(std::make_unique<CSeasonTestNode>(&nodeClass));
        nodes.back()->SetGenerator(generator.get());
        nodes.back()->SetSeedId(uSeedId);
        return *nodes.back();
    }

    // Declared first, so the application exists before the model is built and outlives the other
    // members.
    CGeneratorTestApp app;
    CTreeModel model;
    // Has to stay below the model, since its initializer reads it.
    CAssets& assets = *model.GetAssets();
    STestNodeClass nodeClass;
    std::unique_ptr<CSeasonTestNode> templateNode;
    std::unique_ptr<CGenerator> generator;
    std::vector<std::unique_ptr<CSeasonTestNode>> nodes;
};
} // namespace

TEST(CGenerator, SingleNoneRowGivesMaterialZeroWithoutMessage)
{
    SSeasonScene scene;
    AddRow(*scene.generator, knMaterialRecord, 0, 1.0f);
    CSeasonTestNode& node = scene.AddNode(0);

    // Both outputs start at 5, so a zero proves that the call wrote them.
    std::int32_t nMaterial = 5;
    std::int32_t nMesh = 5;
    scene.generator->GetSeasonMaterialForNode(&node, knMaterialRecord, nMaterial, nMesh, false, nullptr);
    EXPECT_EQ(nMaterial, 0);
    EXPECT_EQ(nMesh, 0);
    EXPECT_FALSE(HasAnyMessage(*scene.generator));
}

TEST(CGenerator, NodeTypeThatInheritsTakesMaterialZeroFromAnEmptyList)
{
    SSeasonScene scene;
    CSeasonTestNode& node = scene.AddNode(0);
    // There are no rows at all here, yet the result is 0 and 0 without a message, in contrast to
    // the -9 given when rows exist but none is in season.
    node.m_bInherits = true;

    std::int32_t nMaterial = 5;
    std::int32_t nMesh = 5;
    scene.generator->GetSeasonMaterialForNode(&node, knMaterialRecord, nMaterial, nMesh, false, nullptr);
    EXPECT_EQ(nMaterial, 0);
    EXPECT_EQ(nMesh, 0);
    EXPECT_FALSE(HasAnyMessage(*scene.generator));
}

TEST(CGenerator, DrawsRowsByWeightWithEachNodesOwnSeed)
{
    SSeasonScene scene;
    scene.AddMaterials({11, 22});
    AddRow(*scene.generator, knMaterialRecord, 11, 1.0f);
    AddRow(*scene.generator, knMaterialRecord, 22, 3.0f);

    constexpr int knNodes = 400;
    int nFirst = 0;
    for (int i = 0; i < knNodes; ++i)
    {
        SCOPED_TRACE(i);
        CSeasonTestNode& node = scene.AddNode(std::uint32_t(i));
        std::int32_t nMaterial = 0;
        // Starts at -1 so that the 0 expected for a record without a geometry column must come
        // from the call.
        std::int32_t nMesh = -1;
        scene.generator->GetSeasonMaterialForNode(&node, knMaterialRecord, nMaterial, nMesh, false, nullptr);
        // The first row holds a quarter of the weight: it takes the draws up to 1/4.
        const std::int32_t nExpected = DrawFor(node, 4711) * 4.0f <= 1.0f ? 11 : 22;
        EXPECT_EQ(nMaterial, nExpected);
        EXPECT_EQ(nMesh, 0);
        // The counter keeps the table index of the draw, not the drawn number, and slot 0 is the
        // one the record names.
        EXPECT_EQ(node.m_auSeedCounters[0], (4711u * node.GetHierarchyKey()) % 9999u + 1u);
        nFirst += nMaterial == 11 ? 1 : 0;

        // A repeated query must give the same material: the draw depends on the seed and the node
        // key and does not move on with each call.
        std::int32_t nAgain = 0;
        scene.generator->GetSeasonMaterialForNode(&node, knMaterialRecord, nAgain, nMesh, false, nullptr);
        EXPECT_EQ(nAgain, nMaterial);
    }
    // A quarter of 400 nodes is 100. The bounds of 50 and 150 leave wide room for scatter but
    // still catch equal weights, which would give about 200.
    EXPECT_GT(nFirst, knNodes / 8);
    EXPECT_LT(nFirst, knNodes * 3 / 8);
}

TEST(CGenerator, MaterialSetMembersShareTheirRowsWeight)
{
    SSeasonScene scene;
    for (int nId : {51, 52})
        scene.assets.AddMaterial("Leaf " + std::to_string(nId), nId);
    const unsigned uSet = scene.assets.AddMaterial("Leaves", 50);
    // The reference is taken after the last AddMaterial call, so the list does not grow while it
    // is in use.
    CAssets::SMaterial& set = scene.assets.GetMaterials()[uSet];
    set.IsGroup = true;
    set.Members = {{51, 1.0f}, {52, 1.0f}};
    // The loop covers the set as well as its two members.
    for (CAssets::SMaterial& material : scene.assets.GetMaterials())
        material.SeasonCurve.SetPreset(1);
    // The row names the id of the set; its members come in through the lookup and not as rows of
    // their own.
    AddRow(*scene.generator, knMaterialRecord, 50, 2.0f);
    CSeasonTestNode& node = scene.AddNode(3);

    std::vector<CGenerator::SSeasonCandidate> aCandidates;
    const float fTotal = scene.generator->GetSeasonMaterialForNode(knMaterialRecord, &node, aCandidates, false);
    // The set itself is no candidate. Its two members take its place, both with the full row
    // weight of 2, so the total is 4 and not 2.
    ASSERT_EQ(aCandidates.size(), 2u);
    EXPECT_EQ(aCandidates[0].m_nMaterial, 51);
    EXPECT_EQ(aCandidates[1].m_nMaterial, 52);
    for (const CGenerator::SSeasonCandidate& candidate : aCandidates)
    {
        EXPECT_FLOAT_EQ(candidate.m_fWeight, 2.0f);
        EXPECT_EQ(candidate.m_nArea, CUvPatchProperty::kWholeMap);
    }
    EXPECT_FLOAT_EQ(fTotal, 4.0f);

    std::int32_t nMaterial = 0;
    std::int32_t nMesh = 0;
    scene.generator->GetSeasonMaterialForNode(&node, knMaterialRecord, nMaterial, nMesh, false, nullptr);
    // The running sums are 2 and 4: a draw of 0.5 gives 2.0 and still takes the first member, a
    // draw of 0.6 gives 2.4 and takes the second.
    EXPECT_EQ(nMaterial, DrawFor(node, 4711) * 4.0f <= 2.0f ? 51 : 52);
}

TEST(CGenerator, MemberOutOfSeasonContributesNothing)
{
    SSeasonScene scene;
    scene.assets.AddMaterial("Summer", 61);
    scene.assets.AddMaterial("Winter", 62);
    scene.assets.GetMaterials()[0].SeasonCurve.SetPreset(2); // "Min": never in season
    scene.assets.GetMaterials()[1].SeasonCurve.SetPreset(1);
    // The row that is out of season carries 5 of the 6 parts. Were it counted, draws up to 5/6
    // would give 61, so twenty nodes that all get 62 show that it is skipped.
    AddRow(*scene.generator, knMaterialRecord, 61, 5.0f);
    AddRow(*scene.generator, knMaterialRecord, 62, 1.0f);

    for (std::uint32_t uSeedId = 0; uSeedId < 20; ++uSeedId)
    {
        CSeasonTestNode& node = scene.AddNode(uSeedId);
        std::int32_t nMaterial = 0;
        std::int32_t nMesh = 0;
        scene.generator->GetSeasonMaterialForNode(&node, knMaterialRecord, nMaterial, nMesh, false, nullptr);
        EXPECT_EQ(nMaterial, 62);
    }
}

TEST(CGenerator, NoMaterialInSeasonGivesMinusNineAndMessage68)
{
    SSeasonScene scene;
    scene.assets.AddMaterial("Summer", 61);
    scene.assets.GetMaterials()[0].SeasonCurve.SetPreset(2);
    AddRow(*scene.generator, knMaterialRecord, 61, 1.0f);
    CSeasonTestNode& node = scene.AddNode(0);
    CSeasonTestNode& quiet = scene.AddNode(1);

    std::int32_t nMaterial = 0;
    std::int32_t nMesh = 0;
    // The area starts at 4 to show that a failed query leaves it alone, while material and mesh
    // are overwritten with -9.
    std::int32_t nArea = 4;
    scene.generator->GetSeasonMaterialForNode(&node, knMaterialRecord, nMaterial, nMesh, false, &nArea);
    EXPECT_EQ(nMaterial, -9);
    EXPECT_EQ(nMesh, -9);
    EXPECT_EQ(nArea, 4);
    // With the fifth argument true the result is the same but no message is queued. A second node
    // is used because the first one's message stays in the queue.
    scene.generator->GetSeasonMaterialForNode(&quiet, knMaterialRecord, nMaterial, nMesh, true, &nArea);
    EXPECT_EQ(nMaterial, -9);
    EXPECT_TRUE(HasMessage(*scene.generator, 68, &node));
    EXPECT_FALSE(HasMessage(*scene.generator, 68, &quiet));
}

TEST(CGenerator, BlownAwayNodeGetsNoMaterialAndKeepsItsArea)
{
    SSeasonScene scene;
    AddRow(*scene.generator, knMaterialRecord, 11, 1.0f);
    AddRow(*scene.generator, knMaterialRecord, 22, 1.0f);
    CSeasonTestNode& node = scene.AddNode(0);
    node.m_bBlownAway = true;

    std::int32_t nMaterial = 0;
    std::int32_t nMesh = 0;
    std::int32_t nArea = 5;
    scene.generator->GetSeasonMaterialForNode(&node, knMaterialRecord, nMaterial, nMesh, false, &nArea);
    EXPECT_EQ(nMaterial, -9);
    EXPECT_EQ(nMesh, -9);
    EXPECT_EQ(nArea, 5);
    // The outputs match those of a node with nothing in season; the message number 97, in place of
    // 68, tells the two cases apart.
    EXPECT_TRUE(HasMessage(*scene.generator, 97, &node));
}

TEST(CGenerator, EveryAreaOfAMaterialIsOneCandidate)
{
    SSeasonScene scene(true);
    const unsigned uMaterial = scene.assets.AddMaterial("Atlas", 70);
    scene.assets.GetMaterials()[uMaterial].SeasonCurve.SetPreset(1);
    scene.assets.GetMaterials()[uMaterial].UVAreas.resize(3);
    AddRow(*scene.generator, knMaterialRecord, 70, 1.5f);
    auto* pPatch = static_cast<CUvPatchProperty*>(SeasonRows(*scene.generator, knMaterialRecord)->GetChild(0, 2));
    // This special index stands for all areas of the material, so the three areas made above give
    // candidates 0, 1 and 2.
    pPatch->SetAreaIndex(CUvPatchProperty::kSpecialArea);
    CSeasonTestNode& node = scene.AddNode(0);

    std::vector<CGenerator::SSeasonCandidate> aCandidates;
    const float fTotal = scene.generator->GetSeasonMaterialForNode(knMaterialRecord, &node, aCandidates, false);
    ASSERT_EQ(aCandidates.size(), 3u);
    // The candidate weights add up to 4.5 while the returned total is 1.5, so the total cannot be
    // had by summing the list.
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(aCandidates[size_t(k)].m_nMaterial, 70);
        EXPECT_EQ(aCandidates[size_t(k)].m_nArea, k);
        EXPECT_FLOAT_EQ(aCandidates[size_t(k)].m_fWeight, 1.5f);
    }
    // The member counts once, however many areas it yields.
    EXPECT_FLOAT_EQ(fTotal, 1.5f);

    // Only rows used along V take part when V is asked for.
    EXPECT_FLOAT_EQ(scene.generator->GetSeasonMaterialForNode(knMaterialRecord, &node, aCandidates, true), 0.0f);
    // The vector still held three entries from the call before, so the query empties it first.
    EXPECT_TRUE(aCandidates.empty());

    // An area the material does not have falls back to the whole map.
    pPatch->SetAreaIndex(7);
    scene.generator->GetSeasonMaterialForNode(knMaterialRecord, &node, aCandidates, false);
    ASSERT_EQ(aCandidates.size(), 1u);
    EXPECT_EQ(aCandidates[0].m_nArea, CUvPatchProperty::kWholeMap);
}

TEST(CGenerator, SecondaryPropertyFollowsThePrimaryChoice)
{
    SSeasonScene scene;
    // Set after the generator was built, so the flag has to be read when a material is asked for.
    scene.nodeClass.m_bFollowsPrimaryRow = true;
    scene.AddMaterials({11, 12, 13, 21, 22, 23});
    for (std::int32_t nMaterial : {11, 12, 13})
        AddRow(*scene.generator, knMaterialRecord, nMaterial, 1.0f);
    // Left to itself the secondary would nearly always take its first row.
    AddRow(*scene.generator, knSecondRecord, 21, 1000.0f);
    AddRow(*scene.generator, knSecondRecord, 22, 0.001f);
    AddRow(*scene.generator, knSecondRecord, 23, 0.001f);

    for (std::uint32_t uSeedId = 0; uSeedId < 30; ++uSeedId)
    {
        SCOPED_TRACE(uSeedId);
        CSeasonTestNode& node = scene.AddNode(uSeedId);
        std::int32_t nPrimary = 0;
        std::int32_t nSecondary = 0;
        std::int32_t nMesh = 0;
        scene.generator->GetSeasonMaterialForNode(&node, knMaterialRecord, nPrimary, nMesh, false, nullptr);
        scene.generator->GetSeasonMaterialForNode(&node, knSecondRecord, nSecondary, nMesh, false, nullptr);
        // The ids run in step with the rows, so subtracting the first id gives the row: a primary
        // of 13 is row 2 and calls for 23.
        EXPECT_EQ(nSecondary - 21, nPrimary - 11);
    }
}

TEST(CGenerator, SecondaryWithFewerRowsDrawsOnItsOwn)
{
    SSeasonScene scene;
    scene.nodeClass.m_bFollowsPrimaryRow = true;
    scene.AddMaterials({11, 12, 13, 21});
    for (std::int32_t nMaterial : {11, 12, 13})
        AddRow(*scene.generator, knMaterialRecord, nMaterial, 1.0f);
    AddRow(*scene.generator, knSecondRecord, 21, 1.0f);

    for (std::uint32_t uSeedId = 0; uSeedId < 30; ++uSeedId)
    {
        CSeasonTestNode& node = scene.AddNode(uSeedId);
        std::int32_t nMaterial = 0;
        std::int32_t nMesh = 0;
        scene.generator->GetSeasonMaterialForNode(&node, knMaterialRecord, nMaterial, nMesh, false, nullptr);
        // The primary may have landed on row 1 or 2, which a list of one row cannot match. The
        // secondary then falls back to its own weights and takes 21.
        scene.generator->GetSeasonMaterialForNode(&node, knSecondRecord, nMaterial, nMesh, false, nullptr);
        EXPECT_EQ(nMaterial, 21);
    }
}

TEST(CGenerator, NegativeWeightCountsAsNoneAndKeepsTheUsersValue)
{
    SSeasonScene scene;
    scene.AddMaterials({11, 22});
    CSplineProperty* pNegative = AddRow(*scene.generator, knMaterialRecord, 11, -2.0f);
    AddRow(*scene.generator, knMaterialRecord, 22, 1.0f);
    scene.generator->Refresh();

    for (std::uint32_t uSeedId = 0; uSeedId < 20; ++uSeedId)
    {
        CSeasonTestNode& node = scene.AddNode(uSeedId);
        std::int32_t nMaterial = 0;
        std::int32_t nMesh = 0;
        scene.generator->GetSeasonMaterialForNode(&node, knMaterialRecord, nMaterial, nMesh, false, nullptr);
        EXPECT_EQ(nMaterial, 22);
    }

    // The running sums that the seeding of a node reads clamp where they use the weight too.
    float fTotal = -1.0f;
    std::vector<float> afSums;
    UpdateMaterialSumPerNode(&scene.AddNode(99), scene.generator->GetPropertyTemplates()[knMaterialRecord],
                             SeasonRows(*scene.generator, knMaterialRecord), fTotal, afSums);
    EXPECT_FLOAT_EQ(fTotal, 1.0f);
    // The sums add 0 for the weight of -2 and then 1. Without the clamp they would be -2 and -1.
    EXPECT_EQ(afSums, (std::vector<float>{0.0f, 1.0f}));
    // The clamp applies where the weight is used: the stored value remains -2 and the property is
    // not marked as changed.
    EXPECT_FLOAT_EQ(pNegative->GetBaseValue(), -2.0f);
    EXPECT_FALSE(pNegative->IsChanged());
}

TEST(CGenerator, PropertyByIndexOutsideTheRecordsIsNullWithMessage)
{
    SSeasonScene scene;
    // Drops the text written while the scene was built, so what is taken below comes from the two
    // lookups.
    scene.app.TakeText();
    EXPECT_EQ(scene.generator->GetPropertyByIndex(3), nullptr);
    EXPECT_EQ(scene.generator->GetPropertyByIndex(-1), nullptr);
    const std::string strText = scene.app.TakeText();
    EXPECT_NE(strText.find("<error>[INTERNAL ERROR]Property for index '3' on generator '"), std::string::npos);
    EXPECT_NE(strText.find("<error>[INTERNAL ERROR]Property for index '-1' on generator '"), std::string::npos);
    EXPECT_EQ(scene.generator->GetPropertyByIndex(knSecondRecord), SeasonRows(*scene.generator, knSecondRecord));
}

TEST(CGenerator, PropertyCurveIsMadeOnFirstUse)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    SPropertyTemplate& length = nodeClass.AddRecord(QStringLiteral("Test:Length"), PT_REAL);
    // A spline with parent curves only: a new generator gives it no profile curve.
    length.m_uFlagsA = SPropertyTemplate::kA1ParentCurve;
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    EnsureGeneratorProperties(generator);

    auto* pLength = static_cast<CSplineProperty*>(generator.GetPropertyByIndex(0));
    ASSERT_NE(pLength, nullptr);
    // The test rests on this: if a curve were already there, the next call would prove nothing
    // about making one.
    ASSERT_EQ(pLength->GetProfileCurve(), nullptr);
    ZelBezierSpline* pCurve = generator.GetPropertyCurve(0);
    EXPECT_NE(pCurve, nullptr);
    EXPECT_EQ(pCurve, pLength->GetProfileCurve());
    // The second call returns the same curve, so a pointer kept from the first is not replaced.
    EXPECT_EQ(generator.GetPropertyCurve(0), pCurve);
}
