/*
 * Checks the state a generator has after set-up, how its seeds are made and randomized, and which
 * properties it shows. Most tests share a scene with a three-record node class, a template node
 * with switchable answers and a generator without a model. They flip an answer on the template
 * node or a generator setting, then query the generator. Seed tests run a second cursor through
 * the random table and compare value by value, so the order of the expected draws must match the
 * order in which the generator draws. The last tests cover click placing, anchors, copied state,
 * links between generators and the active algorithm.
 */
#include "model/generators/CGenerator.h"

#include "framework/CSplineProperty.h"
#include "framework/RandomTable.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMultiProperty.h"
#include "model/CTreeModel.h"
#include "tests/model/GeneratorTestNode.h"
#include "tests/support/GeneratorSetup.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Gives null both for an unknown key and for a property of another kind; the cast is made after
// the kind has been checked.
CSplineProperty* FindSpline(CGenerator& generator, const char16_t* szKey)
{
    ZelProperty* pProperty = generator.FindProperty(QStringView(szKey));
    return pProperty != nullptr && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty) : nullptr;
}

qint32 IntValue(CGenerator& generator, const char16_t* szKey)
{
    // There is no null check, so the key must exist on the generator.
    return generator.FindProperty(QStringView(szKey))->GetValue().GetInt();
}

// A node type whose generation-setting answers the test chooses.
class CFilterTestNode : public CGeneratorTestNode
{
public:
    using CGeneratorTestNode::CGeneratorTestNode;
    bool RestrictsGenerationSettings() const override { return m_bRestricts; }
    bool ShowsGenerationSeed() const override { return m_bShowsGenerationSeed; }
    bool SupportsClickPlace() const override { return m_bClickPlace; }
    bool IsStitchType() const override { return m_bStitch; }
    bool ShowsGenerationProperties() const override { return m_bShowsGeneration; }

    // The defaults describe a plain node type: no restriction, generation settings shown, click
    // placing supported. A test then changes just the answers it is about.
    bool m_bRestricts = false;
    bool m_bShowsGeneration = true;
    bool m_bShowsGenerationSeed = false;
    bool m_bClickPlace = true;
    bool m_bStitch = false;
};

// An application that records undo steps.
class CUndoTestApp : public CGeneratorTestApp
{
public:
    void AddUndo(ZelBase* /*pObject*/, const QString& strLabel, bool /*bCreated*/) override
    {
        // Keeps the label alone, one entry per step, so both the number of steps and their names
        // can be compared.
        m_astrUndo.append(strLabel);
    }
    QStringList m_astrUndo;
};

// Two seeds, a whole-number spline, a multi-asset record and a plain real with a range.
void SetUpCountClass(STestNodeClass& nodeClass)
{
    using Record = SPropertyTemplate;
    nodeClass.m_astrSeedNames = {QStringLiteral("Random Seeds:Alpha"), QStringLiteral("Random Seeds:Beta")};
    Record& count = nodeClass.AddRecord(QStringLiteral("Test:Count"), PT_INTEGER);
    // All three parts of the spline are switched on, so the defaults test can check curves and
    // variance on one property.
    count.m_uFlagsA = Record::kA0ProfileCurve | Record::kA1ParentCurve | Record::kA4VarianceButton;
    count.m_defaultValue.SetInt(7);
    count.m_defaultVariance.SetInt(2);
    count.m_fMinimum = 1.0f;
    count.m_fMaximum = 50.0f;
    // The two presets differ on purpose: at 0.3 the parent curve reads 0.5 and the profile curve
    // 0.3, so swapped curves would be noticed.
    count.m_nParentCurvePreset = 3;
    count.m_nProfileCurvePreset = 4;
    count.m_uFlagsC = Record::kC6ProfileClamp;
    Record& leaves = nodeClass.AddRecord(QStringLiteral("Test:Leaves"), PT_INTEGER);
    // The simple leaf flag decides what the first row of the list holds after set-up, and the
    // geometry flag puts a column between material and weight.
    leaves.m_uFlagsB = Record::kB0MaterialList | Record::kB1Multi | Record::kB2GeometryColumn | Record::kB4SimpleLeaf;
    Record& gap = nodeClass.AddRecord(QStringLiteral("Test:Gap"), PT_REAL);
    gap.m_defaultValue.SetFloat(0.5f);
    // The range is narrow enough for the defaults test to overshoot: a value of 3 ends up as 2.
    gap.m_fMinimum = 0.25f;
    gap.m_fMaximum = 2.0f;
}

struct SSetUpScene
{
    explicit SSetUpScene(bool bRoot = false)
    {
        SetUpCountClass(nodeClass);
        templateNode = std::make_unique<CFilterTestNode>(&nodeClass);
        // The root answer must be in place before the generator is created from this node.
        templateNode->m_bTreeRoot = bRoot;
        generator = std::make_unique<CGenerator>(nullptr, templateNode.get());
        EnsureGeneratorProperties(*generator);
    }
    ~SSetUpScene()
    {
        // Deletes the nodes a test added while the template node, class and application, which are
        // destroyed after this body, still exist.
        if (generator)
            generator->DeleteAllNodes();
    }

    // First in the list, so it is there before the generator is built and goes last.
    CUndoTestApp app;
    STestNodeClass nodeClass;
    std::unique_ptr<CFilterTestNode> templateNode;
    std::unique_ptr<CGenerator> generator;
};
} // namespace

TEST(CGenerator, SetUpGivesTheSharedSplinesTheirStartingState)
{
    SSetUpScene scene;
    CGenerator& generator = *scene.generator;
    // Just the spline step runs here; the record defaults and seeds come from
    // SetUpPropertyDefaults, which the next tests call.
    generator.SetUpSplineProperties();

    struct SCase
    {
        const char16_t* m_szKey;
        float m_fValue;
        bool m_bParentCurves;
        bool m_bProfileCurve;
        bool m_bVarianceButton;
    };
    // In each row exactly one kind of curve is in use: the profile curve for Active and
    // Resolution, parent curves for the rest.
    const SCase aCases[] = {
        {u"Generation:Shared:Active", 0.0f, false, true, false},
        {u"Generation:First", 0.0f, true, false, true},
        {u"Generation:Last", 1.0f, true, false, true},
        {u"Generation:Shared:Rotation", 0.0f, true, false, true},
        {u"Generation:Shared:Boundaries:Clip", 0.025f, true, false, false},
        {u"Generation:Knockout", 0.0f, true, false, false},
        {u"Generation:Resolution", 0.0f, false, true, false},
        {u"Generation:Shared:Knockout:Proximity:Weight", 1.0f, true, false, false},
        {u"Generation:Shared:Extend parent:Count", 1.0f, true, false, true},
        {u"Generation:Size scalar", 1.0f, true, false, true},
        {u"Generation:Sink", 0.0f, true, false, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(QString::fromUtf16(c.m_szKey).toStdString());
        CSplineProperty* pProperty = FindSpline(generator, c.m_szKey);
        ASSERT_NE(pProperty, nullptr);
        EXPECT_FLOAT_EQ(pProperty->GetBaseValue(), c.m_fValue);
        EXPECT_EQ(pProperty->HasOption(CSplineProperty::kParentCurvesInUse), c.m_bParentCurves);
        EXPECT_EQ(pProperty->HasOption(CSplineProperty::kProfileCurveInUse), c.m_bProfileCurve);
        EXPECT_EQ(pProperty->HasOption(CSplineProperty::kVarianceInUse), c.m_bVarianceButton);
        if (c.m_bParentCurves)
        {
            // The assert guards the next line, since front() on an empty list is undefined.
            ASSERT_FALSE(pProperty->GetParentCurves().empty());
            EXPECT_TRUE(pProperty->GetParentCurves().front().IsConstantOne());
        }
    }

    // Both profile-curve splines start with a base value of 0, but their curves differ: flat at
    // one for Active, flat at zero for Resolution.
    EXPECT_TRUE(FindSpline(generator, u"Generation:Shared:Active")->GetProfileCurve()->IsConstantOne());
    EXPECT_TRUE(FindSpline(generator, u"Generation:Resolution")->GetProfileCurve()->IsConstantZero());
    EXPECT_FLOAT_EQ(FindSpline(generator, u"Generation:Shared:Knockout:Proximity:Weight")->GetVariance(), 0.5f);
    EXPECT_FLOAT_EQ(FindSpline(generator, u"Generation:Knockout")->GetValueMaximum(), 1.0f);
    // This is the largest finite float, so the scalar has no practical upper limit, while Knockout
    // stops at 1.
    EXPECT_FLOAT_EQ(FindSpline(generator, u"Generation:Size scalar")->GetValueMaximum(), 3.4028235e38f);
    CSplineProperty* pClip = FindSpline(generator, u"Generation:Shared:Boundaries:Clip");
    // The property has an enable switch, and the switch starts in the off state.
    EXPECT_TRUE(pClip->HasOption(CSplineProperty::kHasEnableSwitch));
    EXPECT_FALSE(pClip->HasOption(CSplineProperty::kEnableState));
    EXPECT_TRUE(FindSpline(generator, u"Generation:Shared:Extend parent:Count")->HasOption(CSplineProperty::kWholeNumber));
    float fMinimum = 0.0f;
    float fMaximum = 0.0f;
    generator.FindProperty(u"Generation:Shared:Pass")->GetClamp(fMinimum, fMaximum);
    EXPECT_EQ(fMinimum, 1.0f);
    // A float cannot hold 1073741823 exactly; the literal rounds to 1073741824, which is 2 to the
    // power of 30. The exact comparison works because the returned bound is a float too.
    EXPECT_EQ(fMaximum, 1073741823.0f);
    EXPECT_TRUE(generator.FindProperty(u"Forces:Allow forces")->GetBool());
    EXPECT_EQ(IntValue(generator, u"Generation:Shared:Mesh alignment"), 0);
    EXPECT_FALSE(generator.HasMeshAlignment());
}

TEST(CGenerator, SetUpGivesRecordPropertiesTheirDefaults)
{
    SSetUpScene scene;
    CGenerator& generator = *scene.generator;
    generator.SetUpPropertyDefaults();

    CSplineProperty* pCount = FindSpline(generator, u"Test:Count");
    ASSERT_NE(pCount, nullptr);
    EXPECT_TRUE(pCount->HasOption(CSplineProperty::kWholeNumber));
    EXPECT_FLOAT_EQ(pCount->GetBaseValue(), 7.0f);
    EXPECT_FLOAT_EQ(pCount->GetVariance(), 2.0f);
    EXPECT_TRUE(pCount->HasOption(CSplineProperty::kProfileCurveInUse));
    EXPECT_TRUE(pCount->HasOption(CSplineProperty::kParentCurvesInUse));
    EXPECT_TRUE(pCount->HasOption(CSplineProperty::kVarianceInUse));
    // The base value of 7 is readable although this option is off, so the option does not tell
    // whether a value is present.
    EXPECT_FALSE(pCount->HasOption(CSplineProperty::kHasValue));
    EXPECT_TRUE(pCount->HasOption(CSplineProperty::kClampProfileValue));
    EXPECT_FLOAT_EQ(pCount->GetValueMinimum(), 1.0f);
    EXPECT_FLOAT_EQ(pCount->GetValueMaximum(), 50.0f);
    // Evaluating away from the ends shows which preset went where: 0.5 is the parent curve's, 0.3
    // the profile curve's.
    EXPECT_FLOAT_EQ(pCount->GetParentCurves().front().Evaluate(0.3f), 0.5f);
    EXPECT_FLOAT_EQ(pCount->GetProfileCurve()->Evaluate(0.3f), 0.3f);

    // The asset list gets its first row, which chooses "Simple leaf" with weight 1.
    auto* pLeaves = static_cast<ZelMultiProperty*>(generator.FindProperty(u"Test:Leaves"));
    // An assert, because the cells of row 0 are read right after it.
    ASSERT_EQ(pLeaves->GetRowCount(), 1);
    // The material cell stores the simple leaf choice as the negative number -3, so it cannot be
    // mistaken for a material id from the library.
    EXPECT_EQ(pLeaves->GetChild(0, 0)->GetValue().GetInt(), -3);
    // With the geometry flag, column 1 is an integer cell; in a list without that flag this
    // position holds the weight.
    EXPECT_EQ(pLeaves->GetChild(0, 1)->GetValue().GetInt(), 0);

    ZelProperty* pGap = generator.FindProperty(u"Test:Gap");
    EXPECT_FLOAT_EQ(pGap->GetValue().GetFloat(), 0.5f);
    // A value above the range is accepted, and the call returns true; what is stored is the
    // maximum of 2.
    EXPECT_TRUE(pGap->SetReal(3.0));
    EXPECT_FLOAT_EQ(pGap->GetFloat(), 2.0f);

    for (const char16_t* szSeed : {u"Random Seeds:Alpha", u"Random Seeds:Beta", u"Random Seeds:Generation"})
        EXPECT_GE(IntValue(generator, szSeed), 0);
}

TEST(CGenerator, SetUpSeedsFollowTheWallClockSecond)
{
    SSetUpScene scene;
    const std::uint32_t uTime = 1700000000u;
    // The clock stands still from here on, so the seeds do not depend on when the test runs.
    scene.app.FixClock(uTime);
    // Reads the seeds in the order Alpha, Beta, Generation; the indices used below rely on it.
    auto Seeds = [&scene]() {
        std::vector<qint32> anSeeds;
        for (const char16_t* szSeed : {u"Random Seeds:Alpha", u"Random Seeds:Beta", u"Random Seeds:Generation"})
            anSeeds.push_back(IntValue(*scene.generator, szSeed));
        return anSeeds;
    };
    scene.generator->SetUpPropertyDefaults();
    const std::vector<qint32> anFirst = Seeds();

    // Per-node seeds are the draws of a cursor seeded with the second; the generation seed is read
    // a thousand entries on.
    std::uint32_t uCursor = 0;
    SeedRandomIndex(uCursor, uTime);
    // The draw is scaled by 2 to the power of 31, so 0.5 gives 1073741824. DrawRandom moves the
    // cursor, which is why Alpha has to be checked before Beta.
    EXPECT_EQ(anFirst[0], qint32(double(DrawRandom(uCursor)) * 2147483648.0));
    EXPECT_EQ(anFirst[1], qint32(double(DrawRandom(uCursor)) * 2147483648.0));
    // Read straight from the table without the cursor: 1700001000 % 9999 is 1017, which selects
    // entry 1018.
    EXPECT_EQ(anFirst[2], qint32(double(g_afRandomTable[(uTime + 1000u) % 9999u + 1u]) * 2147483648.0));

    // Within the same second a set-up gives the same seeds, in the next one others.
    scene.generator->SetUpPropertyDefaults();
    EXPECT_EQ(Seeds(), anFirst);
    // One second is the smallest step that changes the seeds, since the cursor starts from whole
    // seconds.
    scene.app.AdvanceClock(std::chrono::seconds(1));
    scene.generator->SetUpPropertyDefaults();
    EXPECT_NE(Seeds()[0], anFirst[0]);
}

TEST(CGenerator, SizeScalarOfTheStartNodeHasNoVarianceOrCurves)
{
    for (const bool bRoot : {true, false})
    {
        SCOPED_TRACE(bRoot);
        SSetUpScene scene(bRoot);
        scene.generator->SetUpPropertyDefaults();
        CSplineProperty* pSize = FindSpline(*scene.generator, u"Generation:Size scalar");
        // For the start node the variance and parent curves are off; for other nodes both are on.
        // The profile curve is off in both cases.
        EXPECT_EQ(pSize->HasOption(CSplineProperty::kVarianceInUse), !bRoot);
        EXPECT_EQ(pSize->HasOption(CSplineProperty::kParentCurvesInUse), !bRoot);
        EXPECT_FALSE(pSize->HasOption(CSplineProperty::kProfileCurveInUse));
    }
}

TEST(CGenerator, RandomizeWithACursorFollowsTheTable)
{
    SSetUpScene scene;
    AddTestNodes(*scene.generator, 2);
    std::uint32_t uCursor = 100;
    scene.generator->Randomize(&uCursor, false);

    std::uint32_t uExpected = 100;
    // The scale here is 2 to the power of 30, half of that used at set-up, so a draw of 0.5 gives
    // 536870912.
    auto Next = [&uExpected]() { return qint32(double(DrawRandom(uExpected)) * 1073741824.0); };
    // The order Generation, Forces, Alpha, Beta is part of the check: Next advances on each call,
    // so moving a line would compare a seed with the wrong draw.
    EXPECT_EQ(IntValue(*scene.generator, u"Random Seeds:Generation"), Next());
    EXPECT_EQ(IntValue(*scene.generator, u"Random Seeds:Forces"), Next());
    EXPECT_EQ(IntValue(*scene.generator, u"Random Seeds:Alpha"), Next());
    EXPECT_EQ(IntValue(*scene.generator, u"Random Seeds:Beta"), Next());
    // Equal cursors show that exactly four draws were made, one for each seed compared above.
    EXPECT_EQ(uCursor, uExpected);
    // Four seeds change but three undo steps are recorded, all with the same label.
    EXPECT_EQ(scene.app.m_astrUndo, QStringList(3, QStringLiteral("randomize")));

    scene.app.m_astrUndo.clear();
    // With the second argument true the seeds are still drawn but no undo step is recorded.
    std::uint32_t uQuiet = 100;
    scene.generator->Randomize(&uQuiet, true);
    EXPECT_TRUE(scene.app.m_astrUndo.isEmpty());
}

TEST(CGenerator, RandomizeWithoutACursorDrawsTheApplicationsFreshValues)
{
    SSetUpScene scene;
    // Without a cursor the values come from the application, so its source is seeded to make the
    // run repeatable.
    scene.app.SeedRandomValues(77);
    scene.generator->Randomize(nullptr, true);
    const qint32 nFirst = IntValue(*scene.generator, u"Random Seeds:Beta");
    EXPECT_GE(nFirst, 0);
    scene.app.SeedRandomValues(77);
    scene.generator->Randomize(nullptr, true);
    EXPECT_EQ(IntValue(*scene.generator, u"Random Seeds:Beta"), nFirst);
    // This time the source is not reseeded. It carries on where the last call stopped, so the seed
    // must differ.
    scene.generator->Randomize(nullptr, true);
    EXPECT_NE(IntValue(*scene.generator, u"Random Seeds:Beta"), nFirst);
}

TEST(CGenerator, RandomizeFromASeededGeneratorRepeatsForTheSameSeed)
{
    SSetUpScene scene;
    std::mt19937 first(5);
    scene.generator->Randomize(first, true);
    const qint32 nFirst = IntValue(*scene.generator, u"Random Seeds:Beta");
    std::mt19937 again(5);
    scene.generator->Randomize(again, true);
    EXPECT_EQ(IntValue(*scene.generator, u"Random Seeds:Beta"), nFirst);
    // Compares the next output of both engines: the engine is passed by reference and has moved on
    // by the same number of draws in both runs.
    EXPECT_EQ(first(), again());
}

TEST(CGenerator, RandomizeKeepsTheGenerationSeedOfHandDrawnAndStitchGenerators)
{
    for (const bool bStitch : {false, true})
    {
        SCOPED_TRACE(bStitch);
        SSetUpScene scene;
        scene.templateNode->m_bStitch = bStitch;
        // The two cases are kept apart: one pass uses a hand-drawn generator of a plain node type,
        // the other a stitch type that is not hand-drawn.
        if (!bStitch)
            scene.generator->SetHandDrawn(true);
        scene.generator->FindProperty(u"Random Seeds:Generation")->SetInt(1234);
        std::uint32_t uCursor = 5;
        scene.generator->Randomize(&uCursor, true);
        EXPECT_EQ(IntValue(*scene.generator, u"Random Seeds:Generation"), 1234);
        // Forces gets the very first draw from cursor 5, so the skipped generation seed does not
        // use up a draw.
        std::uint32_t uExpected = 5;
        EXPECT_EQ(IntValue(*scene.generator, u"Random Seeds:Forces"),
                  qint32(double(DrawRandom(uExpected)) * 1073741824.0));
    }
}

TEST(CGenerator, PropertyFilterHidesWhatTheGeneratorCannotUse)
{
    SSetUpScene scene;
    CGenerator& generator = *scene.generator;
    // Clears the text from set-up, so the empty text expected at the end speaks for the filter
    // calls alone.
    scene.app.TakeText();

    struct SCase
    {
        const char16_t* m_szKey;
        bool m_bShown;
    };
    const SCase aCases[] = {
        {u"Generation:Mode", true},
        {u"Generation:First", true},
        {u"Generation:Anchors", false},
        {u"Generation:Shared:Knockout:Proximity:Range", false},
        {u"Generation:Shared:Knockout:Proximity:Weight", false},
        {u"Random Seeds:Forces", false},
        {u"Random Seeds:Alpha", true},
        {u"Test:Gap", true},
        // Another mode's setting stays out of the way.
        {u"Generation:Bifurcation:Threshold", false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(QString::fromUtf16(c.m_szKey).toStdString());
        ZelProperty* pProperty = generator.FindProperty(QStringView(c.m_szKey));
        ASSERT_NE(pProperty, nullptr);
        EXPECT_EQ(generator.FilterProperty(pProperty), c.m_bShown);
    }
    // Index 2 is the last of the three records, Test:Gap, and 3 lies past the end.
    EXPECT_EQ(generator.IsPropertyEnabledAt(2), true);
    EXPECT_FALSE(generator.IsPropertyEnabledAt(3));
    // An index out of range is answered quietly with false here, whereas GetPropertyByIndex writes
    // an error for it.
    EXPECT_EQ(scene.app.TakeText(), "");
}

TEST(CGenerator, PropertyFilterOfAHandDrawnGenerator)
{
    SSetUpScene scene;
    scene.generator->SetHandDrawn(true);
    for (const char16_t* szKey : {u"Random Seeds:Generation", u"Generation:First", u"Generation:Last",
                                  u"Generation:Pruning", u"Generation:Knockout", u"Generation:Resolution",
                                  u"Generation:Shared:Mesh alignment"})
    {
        SCOPED_TRACE(QString::fromUtf16(szKey).toStdString());
        EXPECT_FALSE(scene.generator->FilterProperty(scene.generator->FindProperty(QStringView(szKey))));
    }
    // Hand drawing does not hide all generation settings; Sink, for one, stays.
    EXPECT_TRUE(scene.generator->FilterProperty(scene.generator->FindProperty(u"Generation:Sink")));
}

TEST(CGenerator, PropertyFilterOfANodeTypeThatRestrictsGeneration)
{
    for (const bool bShowsSeed : {false, true})
    {
        SCOPED_TRACE(bShowsSeed);
        SSetUpScene scene;
        scene.templateNode->m_bRestricts = true;
        scene.templateNode->m_bShowsGenerationSeed = bShowsSeed;
        // Switched off as well, so that the click place key is hidden and the getter checked below
        // gives its fixed answer.
        scene.templateNode->m_bClickPlace = false;
        CGenerator& generator = *scene.generator;
        for (const char16_t* szKey :
             {u"Generation:Mode", u"Generation:First", u"Generation:Size scalar", u"Generation:Masks",
              u"Generation:Shared:Extend parent", u"Generation:Shared:Click place", u"Forces:Allow forces"})
        {
            SCOPED_TRACE(QString::fromUtf16(szKey).toStdString());
            EXPECT_FALSE(generator.FilterProperty(generator.FindProperty(QStringView(szKey))));
        }
        // The generation seed has its own answer on the node type, so it can stay visible while
        // the settings around it are hidden.
        EXPECT_EQ(generator.FilterProperty(generator.FindProperty(u"Random Seeds:Generation")), bShowsSeed);
        EXPECT_TRUE(generator.FilterProperty(generator.FindProperty(u"Generation:Shared:Active")));
        EXPECT_EQ(generator.GetClickPlace(), -2);
    }
}

TEST(CGenerator, PropertyFilterOfANodeTypeWithoutGenerationSettingsKeepsItsOwnRecords)
{
    SSetUpScene scene;
    // Goes further than restricting the settings: Generation:Shared:Active, which a restricting
    // type still shows, is hidden too.
    scene.templateNode->m_bShowsGeneration = false;
    CGenerator& generator = *scene.generator;
    for (const char16_t* szKey : {u"Generation:Mode", u"Generation:First", u"Generation:Size scalar",
                                  u"Generation:Shared:Active"})
    {
        SCOPED_TRACE(QString::fromUtf16(szKey).toStdString());
        EXPECT_FALSE(generator.FilterProperty(generator.FindProperty(QStringView(szKey))));
    }
    // The node type's own records and seeds stay.
    for (const char16_t* szKey : {u"Test:Gap", u"Test:Count", u"Random Seeds:Alpha"})
    {
        SCOPED_TRACE(QString::fromUtf16(szKey).toStdString());
        EXPECT_TRUE(generator.FilterProperty(generator.FindProperty(QStringView(szKey))));
    }
}

TEST(CGenerator, PropertyFilterOfAGeneratorWhoseNodesHangUnderTheModel)
{
    SSetUpScene scene;
    // The added node brings about the state under test. Without nodes Generation:Shared:Active can
    // be shown, as the test of the restricting type checks.
    AddTestNodes(*scene.generator, 1);
    for (const char16_t* szKey : {u"Generation:Shared:Pass", u"Random Seeds:Style", u"Generation:Shared:Active",
                                  u"Generation:Shared:Mesh alignment", u"Random Seeds:Randomize all"})
    {
        SCOPED_TRACE(QString::fromUtf16(szKey).toStdString());
        EXPECT_FALSE(scene.generator->FilterProperty(scene.generator->FindProperty(QStringView(szKey))));
    }
    EXPECT_TRUE(scene.generator->FilterProperty(scene.generator->FindProperty(u"Test:Gap")));
}

TEST(CGenerator, ClickPlaceFollowsTheNodeType)
{
    SSetUpScene scene;
    // The value -3 is what the mode 3 query looks for; other values, such as 4 below, are returned
    // as set but do not count as that mode.
    scene.generator->SetClickPlace(-3);
    EXPECT_EQ(scene.generator->GetClickPlace(), -3);
    EXPECT_TRUE(scene.generator->IsClickPlaceMode3());
    scene.generator->SetClickPlace(4);
    EXPECT_EQ(scene.generator->GetClickPlace(), 4);
    EXPECT_FALSE(scene.generator->IsClickPlaceMode3());
    // The value 4 is still set at this point, but the getter asks the node type first and answers
    // -2 when click placing is not supported.
    scene.templateNode->m_bClickPlace = false;
    EXPECT_EQ(scene.generator->GetClickPlace(), -2);
    EXPECT_FALSE(scene.generator->IsClickPlaceMode3());
}

TEST(CGenerator, AnchorOutsideTheRecordsIsRefused)
{
    SSetUpScene scene;
    CGenerator::AnchorRecord record{};
    EXPECT_FALSE(scene.generator->GetAnchor(-1, record));
    // Even index 0 is refused, because this generator has no anchors.
    EXPECT_FALSE(scene.generator->GetAnchor(0, record));
}

TEST(CGenerator, GenerationSeedAndCopiedState)
{
    SSetUpScene scene;
    scene.generator->FindProperty(u"Random Seeds:Generation")->SetInt(321);
    EXPECT_EQ(scene.generator->GetGenerationSeed(), 321);

    SSetUpScene other;
    scene.generator->SetName(QStringLiteral("Twigs"));
    scene.generator->SetHidden(true);
    // The copy goes from this generator to the one passed in, which belongs to a second scene with
    // its own class and template node.
    scene.generator->CopyStateTo(other.generator.get());
    EXPECT_EQ(other.generator->GetName(), QStringLiteral("Twigs"));
    EXPECT_TRUE(other.generator->IsHidden());
}

TEST(CGenerator, DescendantsAndFocusFollowTheLinks)
{
    CGeneratorTestApp app;
    CTreeModel model;
    STestNodeClass nodeClass;
    CGeneratorTestNode templateNode(&nodeClass);
    // The three generators form a chain in which B hangs under A and C under B, so A and C are two
    // links apart.
    CGenerator* pA = model.CreateGenerator(&templateNode);
    CGenerator* pB = AddTestGenerator(model, &templateNode, pA);
    CGenerator* pC = AddTestGenerator(model, &templateNode, pB);
    // Stops here if a helper reported a failure, before the pointers are used.
    ASSERT_FALSE(HasFailure());

    // "Descendant of" asks whether the given generator grows below this one.
    EXPECT_TRUE(pA->IsDescendantOf(pC));
    EXPECT_FALSE(pC->IsDescendantOf(pA));

    // Checking C and not just B shows that the flag passes through the whole chain; clearing it
    // below takes the same way.
    pA->PropagateFocusFlag(1);
    EXPECT_EQ(pA->GetFocusFlag(), 1);
    EXPECT_EQ(pC->GetFocusFlag(), 1);
    pA->PropagateFocusFlag(0);
    EXPECT_EQ(pC->GetFocusFlag(), 0);
}

TEST(CGenerator, ActiveAlgorithmDecidesWhetherTheParentIsFlagged)
{
    SSetUpScene scene;
    EXPECT_FALSE(scene.generator->ActiveAlgorithmFlagsParent());
    // The parent is not flagged in the starting mode. Mode 8 selects an algorithm that does flag
    // it, and Refresh runs between the change and the question.
    scene.generator->FindProperty(u"Generation:Mode")->SetInt(8);
    scene.generator->Refresh();
    EXPECT_TRUE(scene.generator->ActiveAlgorithmFlagsParent());
}
