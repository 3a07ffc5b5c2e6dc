/*
 * Checks how a generator turns the records of a node class into properties, how it seeds nodes and
 * fills their parameters, and what a property change sets off in nodes, application and model. The
 * usual path is to describe records in STestNodeClass, make a template node and a generator, and
 * call EnsureGeneratorProperties. Record changes have to come before that call, since the
 * properties are built from them. Later changes are set on the properties and carried on by
 * Refresh, or for a single node by InitNodeSeeds and LoadNodeParameter. The test application
 * captures error text, which TakeText returns and empties.
 */
#include "model/generators/CGenerator.h"

#include "framework/CSplineProperty.h"
#include "framework/CUvPatchProperty.h"
#include "framework/RandomTable.h"
#include "framework/ZelMultiProperty.h"
#include "model/generators/CGenerationAlgorithm.h"
#include "model/CTreeModel.h"
#include "tests/model/GeneratorTestNode.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <omp.h>

#include <vector>

namespace
{
// Collects the keys in the generator's own order, which is what the order tests compare; editor
// names play no part.
QStringList KeysInOrder(const CGenerator& generator)
{
    std::vector<ZelProperty*> apProperties;
    generator.GetProperties(apProperties, false);
    QStringList astrKeys;
    for (const ZelProperty* pProperty : apProperties)
        astrKeys << pProperty->GetName();
    return astrKeys;
}

// Two seeds, a spline driven by the first, an integer without a seed and an asset list driven by
// the second.
void SetUpPropertyClass(STestNodeClass& nodeClass)
{
    nodeClass.m_astrSeedNames = {QStringLiteral("Random Seeds:Alpha"), QStringLiteral("Random Seeds:Beta")};
    // The empty second name makes that seed show its key, "Random Seeds:Beta", as its editor name.
    nodeClass.m_astrSeedEditorNames = {QStringLiteral("Random Seeds:First"), QString()};
    // Records are numbered in the order they are added: Length 0, Count 1, Material 2. Tests pass
    // these numbers to LoadNodeParameter and to the parameter getters of the nodes.
    SPropertyTemplate& length = nodeClass.AddRecord(QStringLiteral("Test:Length"), PT_REAL);
    length.m_uFlagsA = SPropertyTemplate::kA1ParentCurve;
    // Slots index m_astrSeedNames: 0 is Alpha, and the 1 of the material below is Beta. The same
    // number picks the node's entry in m_auSeedCounters.
    length.m_nSeedSlot = 0;
    length.m_strEditorName = QStringLiteral("Test:Shape:Length");
    // The record before is complete by now, so its reference isn't used again after the list has
    // grown.
    SPropertyTemplate& count = nodeClass.AddRecord(QStringLiteral("Test:Count"), PT_INTEGER);
    count.m_uFlagsA = SPropertyTemplate::kA6InvalidateNode;
    SPropertyTemplate& material = nodeClass.AddRecord(QStringLiteral("Test:Material"), PT_INTEGER);
    material.m_uFlagsB = SPropertyTemplate::kB1Multi;
    material.m_uFlagsE = SPropertyTemplate::kE4UvPatchColumn;
    material.m_nSeedSlot = 1;
    // The UV patch chosen along with a row goes to the node's m_mapCustomValues under this id.
    material.m_nCustomId = 7;
    // Puts the block of random seeds after the first record.
    nodeClass.m_nSeedInsertIndex = 1;
}

// The cast is unchecked, so the generator must have been built from the records of
// SetUpPropertyClass.
ZelMultiProperty* AssetList(CGenerator& generator)
{
    return static_cast<ZelMultiProperty*>(generator.FindProperty(u"Test:Material"));
}

// Adds a row of the asset list with its material and weight.
void AddAssetRow(CGenerator& generator, std::int32_t nMaterial, float fWeight)
{
    ZelMultiProperty* pList = AssetList(generator);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(pList->AddRow(), nullptr);
    // The new row is the last one, so its index follows from the count.
    const int nRow = pList->GetRowCount() - 1;
    // Column 0 is the material and column 1 the weight. That holds for this list; in a list with a
    // geometry column the weight is in column 2.
    pList->GetChild(nRow, 0)->SetInt(nMaterial);
    static_cast<CSplineProperty*>(pList->GetChild(nRow, 1))->SetValue(fWeight);
}
} // namespace

TEST(CGenerator, CreatesItsOwnPropertiesInFileOrder)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    EnsureGeneratorProperties(generator);

    const QStringList astrKeys = KeysInOrder(generator);
    const QStringList astrExpected = {QStringLiteral("Generation:Anchors"),
                                      QStringLiteral("Generation:First"),
                                      QStringLiteral("Generation:Last"),
                                      QStringLiteral("Generation:Shared:Boundaries:Clip"),
                                      QStringLiteral("Generation:Shared:Active"),
                                      QStringLiteral("Generation:Shared:Pass"),
                                      QStringLiteral("Generation:Shared:Rotation"),
                                      QStringLiteral("Generation:Shared:Position"),
                                      QStringLiteral("Generation:Sink"),
                                      QStringLiteral("Generation:Pruning"),
                                      QStringLiteral("Generation:Shared:Extend parent"),
                                      QStringLiteral("Generation:Shared:Extend parent:Count"),
                                      QStringLiteral("Generation:Knockout"),
                                      QStringLiteral("Generation:Resolution"),
                                      QStringLiteral("Generation:Shared:Knockout:Proximity:Range"),
                                      QStringLiteral("Generation:Shared:Knockout:Proximity:Weight"),
                                      QStringLiteral("Generation:Shared:Force Mesh Containers:Include"),
                                      QStringLiteral("Generation:Shared:Force Mesh Containers:Exclude"),
                                      QStringLiteral("Generation:Shared:Click place"),
                                      QStringLiteral("Generation:Shared:Mesh alignment"),
                                      QStringLiteral("Generation:Size scalar"),
                                      QStringLiteral("Generation:Masks"),
                                      QStringLiteral("Forces:Allow forces")};
    // The call to front() below needs a list that isn't empty.
    ASSERT_FALSE(astrKeys.isEmpty());
    // The mode comes first; the algorithms' own settings sit between it and the anchors.
    EXPECT_EQ(astrKeys.front(), QStringLiteral("Generation:Mode"));
    const qsizetype nAnchors = astrKeys.indexOf(QStringLiteral("Generation:Anchors"));
    // indexOf gives -1 for a key that isn't found, and 0 would mean that the mode isn't first.
    ASSERT_GT(nAnchors, 0);
    // Compares one unbroken run of keys, so a setting added between two of them fails the test as
    // well.
    EXPECT_EQ(astrKeys.mid(nAnchors, astrExpected.size()), astrExpected);
    // Without records the random seeds follow the shared settings.
    EXPECT_EQ(astrKeys.mid(nAnchors + astrExpected.size()),
              (QStringList{QStringLiteral("Random Seeds:Generation"), QStringLiteral("Random Seeds:Forces"),
                           QStringLiteral("Random Seeds:Randomize all"), QStringLiteral("Random Seeds:Style")}));
}

TEST(CGenerator, GivesItsOwnPropertiesTheirTypesEditorNamesAndChoices)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    EnsureGeneratorProperties(generator);

    struct SCase
    {
        const char* m_szKey;
        int m_nType;
        bool m_bSpline;
        const char* m_szEditorName;
    };
    // Key and editor name are separate: "Generation:First" is found under that key but shown as
    // "Generation:Boundaries:First". FindProperty takes the key.
    const SCase aCases[] = {
        {"Generation:Mode", PT_INTEGER, false, "Generation:Mode"},
        {"Generation:First", PT_REAL, true, "Generation:Boundaries:First"},
        {"Generation:Shared:Pass", PT_INTEGER, false, "Generation:Common:Pass"},
        {"Generation:Shared:Knockout:Proximity:Range", PT_REAL, true, "Generation::Knockout:Proximity:Range"},
        {"Generation:Shared:Knockout:Proximity:Weight", PT_REAL, true, "Generation:Knockout:Proximity:Weight"},
        {"Generation:Shared:Force Mesh Containers:Include", PT_STRING, false, "Generation:Force Containers:Include"},
        {"Generation:Resolution", PT_REAL, true, "Generation:Knockout:+ Resolution"},
        {"Generation:Size scalar", PT_REAL, true, "Generation:More:Size scalar"},
        {"Forces:Allow forces", PT_BOOLEAN, false, "Forces:Forces:Allow"},
        {"Random Seeds:Randomize all", PT_BOOLEAN, false, "Random Seeds:Randomize all"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szKey);
        ZelProperty* pProperty = generator.FindProperty(QString::fromLatin1(c.m_szKey));
        // The property is dereferenced below, so a key that isn't found has to end the test here.
        ASSERT_NE(pProperty, nullptr);
        EXPECT_EQ(pProperty->GetType(), c.m_nType);
        EXPECT_EQ(pProperty->IsSplineProperty(), c.m_bSpline);
        EXPECT_EQ(pProperty->GetEditorName(), QString::fromLatin1(c.m_szEditorName));
    }

    ZelProperty* pMode = generator.FindProperty(u"Generation:Mode");
    EXPECT_EQ(pMode->GetInt(), 0);
    EXPECT_EQ(generator.GetActiveAlgorithmIndex(), 0);
    EXPECT_EQ(pMode->GetEnumName(), QStringLiteral("Classic"));
    // No Refresh follows. Reading properties is enough to make the new mode's algorithm the active
    // one, which the check for 9 near the end relies on.
    pMode->SetInt(9);
    EXPECT_EQ(pMode->GetEnumName(), QStringLiteral("Parent"));
    EXPECT_EQ(generator.FindProperty(u"Generation:Anchors")->GetEnumName(), QStringLiteral("All anchors"));

    // The first three choices of click placement store -3, -2 and -1.
    ZelProperty* pClick = generator.FindProperty(u"Generation:Shared:Click place");
    for (const auto& [strName, nValue] : {std::pair{"Ready", -3}, std::pair{"None", -2}, std::pair{"Any", -1},
                                          std::pair{"1", 1}, std::pair{"10", 10}})
    {
        SCOPED_TRACE(strName);
        // 0 is none of the expected values, so a result that was never written fails the
        // comparison.
        qint32 nFound = 0;
        EXPECT_TRUE(pClick->FindEnumValue(QString::fromLatin1(strName), nFound));
        EXPECT_EQ(nFound, nValue);
    }
    EXPECT_TRUE(generator.FindProperty(u"Generation:Masks")->IsMultiProperty());
    // Reading a property brings the generator up to date: the mode's algorithm is current.
    EXPECT_EQ(generator.GetActiveAlgorithmIndex(), 9);
    // "Random Seeds:Forces" gets a first value in [0, 2^31).
    EXPECT_GE(generator.FindProperty(u"Random Seeds:Forces")->GetValue().GetInt(), 0);
}

TEST(CGenerator, InsertsTheRandomSeedsAtTheNodeTypesSeedPosition)
{
    struct SCase
    {
        int m_nSeedInsertIndex;
        QStringList m_astrTail;
    };
    // The class's own seeds sit inside the block, between the two seeds that the generator brings
    // itself and the Randomize all and Style settings.
    const QStringList astrSeeds = {QStringLiteral("Random Seeds:Generation"), QStringLiteral("Random Seeds:Forces"),
                                   QStringLiteral("Random Seeds:Alpha"),      QStringLiteral("Random Seeds:Beta"),
                                   QStringLiteral("Random Seeds:Randomize all"), QStringLiteral("Random Seeds:Style")};
    // With three records, index 0 puts the seeds first, 1 puts them after Length, and 7 acts as 3
    // would.
    const SCase aCases[] = {
        {0, astrSeeds + QStringList{QStringLiteral("Test:Length"), QStringLiteral("Test:Count"),
                                    QStringLiteral("Test:Material")}},
        {1, QStringList{QStringLiteral("Test:Length")} + astrSeeds +
                QStringList{QStringLiteral("Test:Count"), QStringLiteral("Test:Material")}},
        // A position beyond the records puts the seeds after the last record.
        {7, QStringList{QStringLiteral("Test:Length"), QStringLiteral("Test:Count"), QStringLiteral("Test:Material")} +
                astrSeeds},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nSeedInsertIndex);
        // A new application per case limits the text check at the end to the errors of this case.
        CGeneratorTestApp app;
        STestNodeClass nodeClass;
        SetUpPropertyClass(nodeClass);
        // Replaces the 1 from SetUpPropertyClass, and has to be set before the properties are
        // created.
        nodeClass.m_nSeedInsertIndex = c.m_nSeedInsertIndex;
        CGeneratorTestNode templateNode(&nodeClass);
        CGenerator generator(nullptr, &templateNode);
        EnsureGeneratorProperties(generator);
        const QStringList astrKeys = KeysInOrder(generator);
        // The shared settings end with this key, so the part that the case describes begins one
        // place later.
        const qsizetype nFirst = astrKeys.indexOf(QStringLiteral("Forces:Allow forces")) + 1;
        // Multi-property rows are properties of their own; a new list has none.
        EXPECT_EQ(astrKeys.mid(nFirst), c.m_astrTail);
        // Only Alpha and Beta are listed: the Generation and Forces seeds aren't among the seed
        // records.
        ASSERT_EQ(generator.GetSeedRecords().size(), 2u);
        EXPECT_EQ(generator.GetSeedRecords()[0].m_pProperty->GetEditorName(), QStringLiteral("Random Seeds:First"));
        EXPECT_EQ(generator.GetSeedRecords()[1].m_pProperty->GetEditorName(), QStringLiteral("Random Seeds:Beta"));
        EXPECT_EQ(generator.FindProperty(u"Test:Length")->GetEditorName(), QStringLiteral("Test:Shape:Length"));
        EXPECT_EQ(generator.GetRecordProperties().size(), 3u);
        EXPECT_TRUE(app.TakeText().empty());
    }
}

TEST(CGenerator, RefusesRecordPropertiesWhenTheOrderDoesNotMatchTheRecords)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    SetUpPropertyClass(nodeClass);
    // Leaves two order entries for three records. On a mismatch the whole block falls away, random
    // seeds included, not just the record without an entry.
    nodeClass.m_anOrder.pop_back();
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    EnsureGeneratorProperties(generator);
    EXPECT_EQ(app.TakeText(), "<error>[INTERNAL ERROR - Generator test node]Property order vector does not match "
                              "property record vector - no properties added.\n");
    EXPECT_EQ(generator.FindProperty(u"Test:Length"), nullptr);
    EXPECT_EQ(generator.FindProperty(u"Random Seeds:Generation"), nullptr);
    // The shared settings come before the records and don't depend on their order, so they stay.
    EXPECT_NE(generator.FindProperty(u"Forces:Allow forces"), nullptr);
}

TEST(CGenerator, ReportsEnumerationsOnSplineAndNonIntegerRecords)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    SPropertyTemplate& spline = nodeClass.AddRecord(QStringLiteral("Test:Curve"), PT_REAL);
    // This flag makes the record a spline property, and enumeration names on a spline are reported
    // as an error.
    spline.m_uFlagsA = SPropertyTemplate::kA0ProfileCurve;
    spline.m_astrEnumNames = {QStringLiteral("A")};
    SPropertyTemplate& real = nodeClass.AddRecord(QStringLiteral("Test:Real"), PT_REAL);
    real.m_astrEnumNames = {QStringLiteral("A")};
    SPropertyTemplate& choice = nodeClass.AddRecord(QStringLiteral("Test:Choice"), PT_INTEGER);
    choice.m_astrEnumNames = {QStringLiteral("Low"), QStringLiteral("High")};
    // These are the stored values: Low stands for 10 and High for 20, in place of their positions
    // 0 and 1.
    choice.m_anEnumValues = {10, 20};
    SPropertyTemplate& names = nodeClass.AddRecord(QStringLiteral("Test:Names"), PT_INTEGER);
    names.m_astrEnumNames = {QStringLiteral("Low"), QStringLiteral("High")};
    // One value for two names: the values are dropped, and no message is expected for it below.
    names.m_anEnumValues = {10};
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    EnsureGeneratorProperties(generator);
    EXPECT_EQ(app.TakeText(),
              "<error>Property 'Test:Curve' in generator 'Generator test node' requested enumeration names for a "
              "spline property.\n"
              "<error>Property 'Test:Real' in generator 'Generator test node' requested enumeration names for a "
              "non-integer property.\n");
    // The reports don't stop the creation: both properties are there, and the real one has no
    // names.
    EXPECT_TRUE(generator.FindProperty(u"Test:Curve")->IsSplineProperty());
    EXPECT_FALSE(generator.FindProperty(u"Test:Real")->HasEnumNames());
    EXPECT_TRUE(generator.FindProperty(u"Test:Choice")->HasEnumValues());
    // Names and values of different lengths keep the names alone.
    EXPECT_TRUE(generator.FindProperty(u"Test:Names")->HasEnumNames());
    EXPECT_FALSE(generator.FindProperty(u"Test:Names")->HasEnumValues());
}

TEST(CGenerator, MakesAssetRecordsIntoListsWithTheirColumns)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    SetUpPropertyClass(nodeClass);
    // A fourth record, with the geometry flag but without the UV patch flag, so that the two lists
    // differ in their optional columns.
    SPropertyTemplate& meshes = nodeClass.AddRecord(QStringLiteral("Test:Meshes"), PT_INTEGER);
    meshes.m_uFlagsB = SPropertyTemplate::kB1Multi | SPropertyTemplate::kB2GeometryColumn;
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    EnsureGeneratorProperties(generator);

    struct SCase
    {
        const char16_t* m_szKey;
        QStringList m_astrRowKeys;
    };
    // Child keys carry the row number between the list's key and the column name. The optional
    // columns go to opposite ends: geometry before the material, UV patch after the weight. Code
    // that addresses columns by number depends on this.
    const SCase aCases[] = {
        {u"Test:Material", {QStringLiteral("Test:Material:0:Material"), QStringLiteral("Test:Material:0:Weight"),
                            QStringLiteral("Test:Material:0:UV patch")}},
        {u"Test:Meshes", {QStringLiteral("Test:Meshes:0:Geometry"), QStringLiteral("Test:Meshes:0:Material"),
                          QStringLiteral("Test:Meshes:0:Weight")}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(QString::fromUtf16(c.m_szKey).toStdString());
        auto* pList = static_cast<ZelMultiProperty*>(generator.FindProperty(c.m_szKey));
        // The cast above checks nothing, so this has to confirm that the property really is a list
        // before rows are added and read.
        ASSERT_TRUE(pList != nullptr && pList->IsMultiProperty());
        ASSERT_NE(pList->AddRow(), nullptr);
        QStringList astrRowKeys;
        for (const ZelProperty* pChild : pList->GetRow(0))
            astrRowKeys << pChild->GetName();
        EXPECT_EQ(astrRowKeys, c.m_astrRowKeys);
    }
}

TEST(CGenerator, DerivesSeedCountersFromSeedValueTimesHierarchyKey)
{
    struct SCase
    {
        qint32 m_nSeed;
        std::uint32_t m_uSeedId;
    };
    // The product wraps at 2^32 before the modulo; a negative seed takes part as its bit pattern.
    const SCase aCases[] = {{0, 0}, {12345, 0}, {2147483647, 0}, {2147483647, 41}, {-1, 3}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nSeed);
        CGeneratorTestApp app;
        STestNodeClass nodeClass;
        SetUpPropertyClass(nodeClass);
        CGeneratorTestNode templateNode(&nodeClass);
        CGenerator generator(nullptr, &templateNode);
        EnsureGeneratorProperties(generator);
        // Declared after the generator, so its destructor runs while the generator still exists.
        CScopedNodeCleanup cleanup(generator);
        CGeneratorTestNode* pNode = AddTestNodes(generator, 1)[0];
        pNode->SetSeedId(c.m_uSeedId);
        // This seed and the force seed below get the same number, as both counters follow the same
        // formula.
        generator.GetSeedRecords()[0].m_pProperty->SetInt(c.m_nSeed);
        generator.FindProperty(u"Random Seeds:Forces")->SetInt(c.m_nSeed);
        generator.InitNodeSeeds(pNode, true, true);

        // Seed 12345 with seed id 0: the key is 100000, the product 1234500000 stays below 2^32,
        // and its remainder by 9999 is 3462. Seed 2147483647 with the same key wraps to 4294867296
        // and leaves 6825.
        const std::uint32_t uKey = 100000u * (c.m_uSeedId + 1u);
        // The seed is made unsigned before the multiplication, as unsigned overflow wraps by
        // definition while signed overflow is undefined.
        const std::uint32_t uExpected = (std::uint32_t(c.m_nSeed) * uKey) % 9999u;
        EXPECT_EQ(pNode->GetHierarchyKey(), uKey);
        EXPECT_EQ(pNode->m_auSeedCounters[0], uExpected);
        EXPECT_EQ(pNode->m_nForceRandomCursor, uExpected);
    }
    // The same arithmetic with an odd factor and no generator: the product wraps to 2147383647,
    // which is 214759 * 9999 + 8406.
    EXPECT_EQ((2147483647u * 100001u) % 9999u, 8406u);
}

TEST(CGenerator, SkipsHiddenNodesWhenSeeding)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    SetUpPropertyClass(nodeClass);
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    EnsureGeneratorProperties(generator);
    CScopedNodeCleanup cleanup(generator);
    CGeneratorTestNode* pNode = AddTestNodes(generator, 1)[0];
    // A marker value: finding it unchanged afterwards shows that seeding passed the node by.
    pNode->m_auSeedCounters[0] = 77;
    generator.GetSeedRecords()[0].m_pProperty->SetInt(5);
    // The qualified name calls ZelNode's own version directly, so an override in a derived class
    // doesn't run.
    pNode->ZelNode::SetHidden(true);
    generator.InitNodeSeeds(pNode, true, true);
    EXPECT_EQ(pNode->m_auSeedCounters[0], 77u);
}

TEST(CGenerator, LoadsSplineAndPlainRecordsIntoNodeParameters)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    SetUpPropertyClass(nodeClass);
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    EnsureGeneratorProperties(generator);
    CScopedNodeCleanup cleanup(generator);
    CGeneratorTestNode* pNode = AddTestNodes(generator, 1)[0];
    static_cast<CSplineProperty*>(generator.FindProperty(u"Test:Length"))->SetValue(2.5f);
    generator.FindProperty(u"Test:Count")->SetInt(6);
    // Record 0 is a spline and ends up in a float parameter, record 1 is a plain integer and ends
    // up in an int parameter. The test makes no Refresh between setting the properties and loading
    // them.
    generator.LoadNodeParameter(pNode, 0);
    generator.LoadNodeParameter(pNode, 1);
    EXPECT_FLOAT_EQ(pNode->GetFloatParameter(0), 2.5f);
    EXPECT_EQ(pNode->GetIntParameter(1), 6);
    EXPECT_TRUE(app.TakeText().empty());
}

TEST(CGenerator, ReportsBadRecordAndSeedIndicesAndKeepsTheParameter)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    SetUpPropertyClass(nodeClass);
    // The class has two seeds, so slot 5 points past them. It is set before the generator is made,
    // so the record is already bad at the first update.
    nodeClass.m_aTemplates[1].m_nSeedSlot = 5;
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    EnsureGeneratorProperties(generator);
    CScopedNodeCleanup cleanup(generator);
    // The update after creation stops at the record with the bad seed.
    EXPECT_EQ(app.TakeText(),
              "<error>[INTERNAL ERROR] 'Test:Count' seed reference greater than the number of reported seeds.\n");
    CGeneratorTestNode* pNode = AddTestNodes(generator, 1)[0];
    // Written straight into the node, to show at the end that a refused load leaves the old value
    // in place.
    pNode->m_aParameters[1].m_base.SetInt(42);

    // The records have indices 0 to 2, so 3 is the first one out of range. The earlier TakeText
    // emptied the capture, so the next check sees the message of this call alone.
    generator.LoadNodeParameter(pNode, 3);
    EXPECT_EQ(app.TakeText(), "<error>[INTERNAL ERROR - 'Generator test node'] property index out of range (3 not int "
                              "[0, 3)) in generator 'Generator test node'\n");
    generator.LoadNodeParameter(pNode, 1);
    EXPECT_EQ(app.TakeText(),
              "<error>[INTERNAL ERROR] 'Test:Count' seed reference greater than the number of reported seeds.\n");
    EXPECT_EQ(pNode->GetIntParameter(1), 42);
}

TEST(CGenerator, ChoosesAssetRowsByWeightWithTheNodesSeed)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<std::pair<std::int32_t, float>> m_aRows;
        std::int32_t m_nExpectedMaterial;
        std::int32_t m_nExpectedCustom;
    };
    // The first row whose running sum of weights reaches the total times the draw is chosen. With
    // weights 0 and 1 the sums are 0 and 1, so a draw above 0 passes the first row and gives
    // material 12.
    const SCase aCases[] = {
        // Without rows nothing is chosen: material 0 and the whole map.
        {"no rows", {}, 0, CUvPatchProperty::kWholeMap},
        // Rows that all weigh 0 give the first row: 0 is at least 0 times the draw.
        {"all zero", {{11, 0.0f}, {12, 0.0f}}, 11, CUvPatchProperty::kWholeMap},
        {"one weighted", {{11, 0.0f}, {12, 1.0f}}, 12, CUvPatchProperty::kWholeMap},
        // A negative weight counts as 0 and is never chosen.
        {"negative", {{11, -0.5f}, {12, 1.0f}}, 12, CUvPatchProperty::kWholeMap},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CGeneratorTestApp app;
        STestNodeClass nodeClass;
        SetUpPropertyClass(nodeClass);
        CGeneratorTestNode templateNode(&nodeClass);
        CGenerator generator(nullptr, &templateNode);
        EnsureGeneratorProperties(generator);
        CScopedNodeCleanup cleanup(generator);
        for (const auto& [nMaterial, fWeight] : c.m_aRows)
            AddAssetRow(generator, nMaterial, fWeight);
        CGeneratorTestNode* pNode = AddTestNodes(generator, 1)[0];
        // Index 1 is the Beta seed, which the material record uses. The step from 17 to 18 checked
        // below also holds for the case without rows: the draw is made even when there is nothing
        // to choose.
        pNode->m_auSeedCounters[1] = 17;
        generator.LoadNodeParameter(pNode, 2);
        EXPECT_EQ(pNode->GetIntParameter(2), c.m_nExpectedMaterial);
        // Key 7 is the m_nCustomId of the record. No row sets a UV patch here, so the whole map is
        // expected in each case.
        EXPECT_EQ(pNode->m_mapCustomValues[7], c.m_nExpectedCustom);
        // One draw from the node's counter for the record's seed.
        EXPECT_EQ(pNode->m_auSeedCounters[1], 18u);
        EXPECT_TRUE(app.TakeText().empty());
    }
}

TEST(CGenerator, KeepsANegativeAssetWeightTheUserEntered)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    SetUpPropertyClass(nodeClass);
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    EnsureGeneratorProperties(generator);
    CScopedNodeCleanup cleanup(generator);
    // Added up as it stands, this weight would give running sums of -0.5 and 1.5; counted as 0 it
    // gives 0 and 2.
    AddAssetRow(generator, 11, -0.5f);
    AddAssetRow(generator, 12, 2.0f);
    AddTestNodes(generator, 40);
    // Takes up the new rows and nodes first, so that the second Refresh has only the seed change
    // to deal with.
    generator.Refresh();

    // A seed change re-derives every node's choice on the compute threads.
    generator.GetSeedRecords()[1].m_pProperty->SetInt(99);
    generator.Refresh();
    auto* pWeight = static_cast<CSplineProperty*>(AssetList(generator)->GetChild(0, 1));
    // Counting the weight as 0 is a matter of the sum only. A compute pass that wrote the 0 back
    // would overwrite the user's entry and, with several threads, do so on a property they all
    // share.
    EXPECT_FLOAT_EQ(pWeight->GetBaseValue(), -0.5f);
    EXPECT_FALSE(pWeight->IsChanged());
    for (CNode* pNode : generator.GetNodes())
        EXPECT_EQ(static_cast<CGeneratorTestNode*>(pNode)->GetIntParameter(2), 12);

    // Starts at a value other than the expected total, so the function must have set it.
    float fTotal = -1.0f;
    std::vector<float> afSums;
    UpdateMaterialSumPerNode(generator.GetNodes()[0], nodeClass.m_aTemplates[2], AssetList(generator), fTotal, afSums);
    EXPECT_FLOAT_EQ(fTotal, 2.0f);
    // One running sum per row: the negative weight adds 0, the next row adds 2.
    EXPECT_EQ(afSums, (std::vector<float>{0.0f, 2.0f}));
}

TEST(CGenerator, ReseedsEveryNodeTheSameWayWithOneOrManyThreads)
{
    // The OpenMP thread count would hold beyond this test, so it is saved here and put back after
    // the loop.
    const int nSavedThreads = omp_get_max_threads();
    std::vector<std::vector<std::uint32_t>> aaCounters;
    std::vector<std::vector<std::int32_t>> aaMaterials;
    for (int nThreads : {1, 4})
    {
        omp_set_num_threads(nThreads);
        CGeneratorTestApp app;
        STestNodeClass nodeClass;
        SetUpPropertyClass(nodeClass);
        CGeneratorTestNode templateNode(&nodeClass);
        CGenerator generator(nullptr, &templateNode);
        EnsureGeneratorProperties(generator);
        CScopedNodeCleanup cleanup(generator);
        // Weights 1 and 3 give running sums 1 and 4: a draw of 0.2 scales to 0.8 and picks
        // material 11, a draw of 0.5 scales to 2 and picks 12.
        AddAssetRow(generator, 11, 1.0f);
        AddAssetRow(generator, 12, 3.0f);
        AddTestNodes(generator, 500);
        generator.Refresh();
        generator.GetSeedRecords()[0].m_pProperty->SetInt(123456);
        generator.GetSeedRecords()[1].m_pProperty->SetInt(654321);
        generator.Refresh();
        std::vector<std::uint32_t> auCounters;
        std::vector<std::int32_t> anMaterials;
        // The vectors are later compared entry by entry, so node order counts: a result that
        // landed on another node would show up.
        for (CNode* pNode : generator.GetNodes())
        {
            auto* pTestNode = static_cast<CGeneratorTestNode*>(pNode);
            auCounters.push_back(pTestNode->m_auSeedCounters[0]);
            // This counter is read after the material draws, so an extra draw shows up here even
            // where it led to the same material.
            auCounters.push_back(pTestNode->m_auSeedCounters[1]);
            anMaterials.push_back(pTestNode->GetIntParameter(2));
        }
        aaCounters.push_back(auCounters);
        aaMaterials.push_back(anMaterials);
    }
    omp_set_num_threads(nSavedThreads);
    EXPECT_EQ(aaCounters[0], aaCounters[1]);
    EXPECT_EQ(aaMaterials[0], aaMaterials[1]);
    // Both materials occur: the draw really decides.
    EXPECT_NE(std::count(aaMaterials[0].begin(), aaMaterials[0].end(), 11), 0);
    EXPECT_NE(std::count(aaMaterials[0].begin(), aaMaterials[0].end(), 12), 0);
}

TEST(CGenerator, PushesAChangedUnseededRecordIntoEveryVisibleNode)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    SetUpPropertyClass(nodeClass);
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    EnsureGeneratorProperties(generator);
    CScopedNodeCleanup cleanup(generator);
    const std::vector<CGeneratorTestNode*> apNodes = AddTestNodes(generator, 3);
    // Settles what creation left pending, so that the 9 below arrives through the change of Count
    // alone.
    generator.Refresh();
    generator.FindProperty(u"Test:Count")->SetInt(9);
    generator.Refresh();
    // The test loads no node by hand; the Refresh after the change has to reach all three.
    for (const CGeneratorTestNode* pNode : apNodes)
        EXPECT_EQ(pNode->GetIntParameter(1), 9);
}

TEST(CGenerator, SwitchesAlgorithmAndRefreshesThePropertyBarWhenTheModeChanges)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    EnsureGeneratorProperties(generator);
    generator.Refresh();
    // The first Refresh may have raised both counts already. Starting again at 0 ties the single
    // refresh and the single redraw below to the mode change.
    app.m_nPropertyBarRefreshes = 0;
    app.m_nRedraws = 0;
    generator.FindProperty(u"Generation:Mode")->SetInt(6);
    generator.Refresh();
    EXPECT_EQ(generator.GetActiveAlgorithmIndex(), 6);
    EXPECT_EQ(app.m_nPropertyBarRefreshes, 1);
    EXPECT_EQ(app.m_nRedraws, 1);
}

TEST(CGenerator, DeletesItsNodesWhenTheGenerationSeedChangesExceptDuringUndo)
{
    for (bool bUndo : {false, true})
    {
        SCOPED_TRACE(bUndo);
        CGeneratorTestApp app;
        STestNodeClass nodeClass;
        CGeneratorTestNode templateNode(&nodeClass);
        CGenerator generator(nullptr, &templateNode);
        EnsureGeneratorProperties(generator);
        CScopedNodeCleanup cleanup(generator);
        AddTestNodes(generator, 4);
        generator.Refresh();
        // Set only after the first Refresh, so it affects the seed change alone. The undo case
        // thereby also shows that the first Refresh keeps the four nodes.
        app.m_bApplyingUndo = bUndo;
        generator.FindProperty(u"Random Seeds:Generation")->SetInt(4242);
        generator.Refresh();
        EXPECT_EQ(generator.GetNodeCount(), bUndo ? 4 : 0);
        EXPECT_EQ(generator.GetVisibleNodeCount(), bUndo ? 4 : 0);
    }
}

TEST(CGenerator, AsksTheModelForAFullRecomputeWhenThePassChanges)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    CGeneratorTestNode templateNode(&nodeClass);
    // Declared before the generator that is given its address, and so destroyed after it.
    CTreeModel model;
    // The other generators here mostly have no model; this one needs it, as the request for a
    // recompute is kept there.
    CGenerator generator(&model, &templateNode);
    EnsureGeneratorProperties(generator);
    // A first compute step takes up the request a new model starts with.
    model.ContinueCompute(nullptr);
    // The check at the end means something only if no request is pending now, so the test stops
    // here otherwise.
    ASSERT_FALSE(model.IsRebuildAllRequested());
    generator.FindProperty(u"Generation:Shared:Pass")->SetInt(3);
    generator.Refresh();
    EXPECT_TRUE(model.IsRebuildAllRequested());
}

TEST(CGenerator, WritesEveryPropertyButItsForceEntriesToFiles)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    SetUpPropertyClass(nodeClass);
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    EnsureGeneratorProperties(generator);
    EXPECT_FALSE(generator.IsPropertyOmittedFromFile(generator.FindProperty(u"Generation:Mode")));
    EXPECT_FALSE(generator.IsPropertyOmittedFromFile(generator.FindProperty(u"Test:Material")));

    CGenerator orphan(nullptr, nullptr);
    // Its construction reports the missing template once already.
    app.TakeText();
    // Without a template the answer is true even for a property that the complete generator above
    // writes to its file. The call also reports the error again, which is why the text from
    // construction was taken out first.
    EXPECT_TRUE(orphan.IsPropertyOmittedFromFile(generator.FindProperty(u"Generation:Mode")));
    EXPECT_EQ(app.TakeText(),
              "<error>[INTERNAL ERROR - 'undefined']No template node, computing for this generator disabled.\n");
}

TEST(CGenerator, NotesADisplayOnlyChangeWithTheModel)
{
    // The preference is off while the properties are first taken up, which all count as changed.
    class CPreferenceApp : public CGeneratorTestApp
    {
    public:
        // Overrides the application's virtual, so the member can switch the preference in the
        // middle of the test.
        bool GetPreferenceFlag() override { return m_bHideOutline; }
        bool m_bHideOutline = false;
    };
    CPreferenceApp app;
    STestNodeClass nodeClass;
    // This flag is what sets Tint apart from Other; the two records are otherwise plain reals.
    nodeClass.AddRecord(QStringLiteral("Test:Tint"), PT_REAL).m_uFlagsC = SPropertyTemplate::kC3DisplayOnly;
    nodeClass.AddRecord(QStringLiteral("Test:Other"), PT_REAL);
    CGeneratorTestNode templateNode(&nodeClass);
    CTreeModel model;
    CGenerator generator(&model, &templateNode);
    EnsureGeneratorProperties(generator);
    generator.Refresh();
    app.m_bHideOutline = true;
    // Other has to come first: once Tint has switched the outline off, this change could no longer
    // be shown to leave it on.
    generator.FindProperty(u"Test:Other")->SetReal(0.5);
    generator.Refresh();
    EXPECT_TRUE(model.IsSelectionOutlineShown());
    generator.FindProperty(u"Test:Tint")->SetReal(0.5);
    generator.Refresh();
    // The outline goes off when both hold: the preference is on and the changed record is
    // display-only. The first Refresh lacked the preference, the second the display-only record.
    EXPECT_FALSE(model.IsSelectionOutlineShown());
}
