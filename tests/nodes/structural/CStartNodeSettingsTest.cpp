/*
 * Changes the settings of a CStartNode and checks what follows from each change, once with the
 * node as root of a recording tree model and once with a bare node that has no model or generator.
 * In the model tests a setting or button goes in through the root, and the texts from TakeCalls()
 * and the redraw count show what came out. Other tests hand the node property objects, looked up
 * by record index, to check buttons, visibility and enabled states. The last group works through
 * the tree generator, whose properties hold values that the root reads or switches. Log and redraw
 * count add up across steps, so they have to be emptied before the step under test.
 */
#include "nodes/structural/CStartNode.h"

#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/nodes/structural/StartNodeTestModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace StartNodeTests;

namespace
{
// A tree model with a real start node, whose option calls are written down.
class CStartNodeSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() makes gtest skip the test body, so the tests can use Root()
        // without checking it again.
        ASSERT_NE(Root(), nullptr);
        // Building the model may already have recorded calls or redraws. Dropping them lets the
        // first expectation of a test see only its own effects.
        m_model.TakeCalls();
        m_app.m_nRedraws = 0;
    }

    CStartNode* Root() { return m_model.GetRoot(); }

    // The tree generator with its properties made from the root's template.
    CGenerator* TreeGenerator()
    {
        // Properties are created only while the list is empty, so a second call in the same test
        // keeps the existing ones and pointers from FindProperty() stay usable. The result is null
        // if the root has no generator.
        CGenerator* pGenerator = Root()->GetGenerator();
        if (pGenerator != nullptr && pGenerator->GetRecordProperties().empty())
            pGenerator->CreateProperties();
        return pGenerator;
    }

    // Preconditions are set like any other change; their own calls are then forgotten.
    void Prepare(std::int32_t nLeafMode, bool bProxyAutomatic, bool bLeafEnabled)
    {
        // These three settings decide how other changes react, so they are written anew for each
        // table row. Other settings keep the value an earlier row gave them, because the rows of a
        // test share one root.
        Root()->SetParameter(CStartNode::R_LEAF_AUTOMATIC, IntParameter(nLeafMode));
        Root()->SetParameter(CStartNode::R_PROXY_AUTOMATIC, BoolParameter(bProxyAutomatic));
        Root()->SetParameter(CStartNode::R_LEAF_ENABLED, BoolParameter(bLeafEnabled));
        // Log and counter are cleared after the last of the three changes, since each of them can
        // call a handler itself. Clearing earlier would mix those calls into the expected list.
        m_model.TakeCalls();
        m_app.m_nRedraws = 0;
    }

    // Members are built in this order and destroyed in reverse. The application object and the
    // registered node type therefore exist before the model is built and outlive it; moving
    // m_model up would break that.
    CRedrawCountingApp m_app;
    CScopedNodeRegistration m_startType{"CStartNode", &MakeNode<CStartNode>};
    CRecordingTreeModel m_model;
};

// Properties keyed like the root's records, owned by a node that is never computed.
class CSettingProperties
{
public:
    // One property is made per template record, in template order, so position n in the list
    // belongs to record n. The R_ constants and the plain numbers in the tests rely on this match.
    CSettingProperties()
    {
        const std::vector<SPropertyTemplate>& aRecords = m_holder.GetPropertyTemplates();
        for (const SPropertyTemplate& record : aRecords)
            m_apProperties.push_back(m_holder.CreateProperty(record.m_strKey, record.m_nType, 1));
    }

    // The record must lie within the template. A negative number would turn into a huge index
    // through the cast.
    ZelProperty* operator[](int nRecord) const { return m_apProperties[size_t(nRecord)]; }
    const CNode::PropertyList& GetList() const { return m_apProperties; }

private:
    // Declared before the list because the constructor fills the list from this node. The property
    // pointers are good only as long as this object lives.
    CStartNode m_holder;
    CNode::PropertyList m_apProperties;
};

// One row of the reaction table: the setting to change and its new value, the three preconditions
// for Prepare(), and the exact reaction expected.
struct SReactionCase
{
    const char* m_szName;
    int m_nIndex;
    SNodeParameter m_parameter;
    std::int32_t m_nLeafMode;
    bool m_bProxyAutomatic;
    bool m_bLeafEnabled;
    // The complete list in call order. An empty list therefore claims that no recorded handler ran
    // at all.
    std::vector<std::string> m_astrCalls;
    // A model that still wants computing answers the idle step with one redraw request.
    int m_nRedraws;
};
} // namespace

// Runs the rows one after another on the same model: set the preconditions, change one setting,
// then compare the stored value, the handler calls and the redraw requests.
TEST_F(CStartNodeSettingsTest, ChangesReachTheTreeModelsHandlers)
{
    using R = CStartNode;
    // A handler call and a redraw are separate reactions. The cull tolerance reaches its handler
    // in all five leaf modes but asks for a redraw only in the three that cull; the spread factor
    // does so under Spread and Cull then spread, not under Cull. A proxy scale of 2 is passed on
    // with "cull" while automatic is off and with "keep" plus a redraw while it is on. With
    // collision on, view based, collision test and cull siblings switch it off and on again; with
    // it off, view based calls nothing. Seed 77 reseeds, seed 0 does not.
    const SReactionCase aCases[] = {
        {"tolerance, Cull", R::R_LEAF_CULL_TOLERANCE, FloatParameter(0.5f), R::LEAF_CULL, false, false,
         {"SetLeafCullTolerance 0.5"}, 1},
        {"tolerance, Spread then cull", R::R_LEAF_CULL_TOLERANCE, FloatParameter(0.5f), R::LEAF_SPREAD_THEN_CULL,
         false, false, {"SetLeafCullTolerance 0.5"}, 1},
        {"tolerance, Cull then spread", R::R_LEAF_CULL_TOLERANCE, FloatParameter(0.5f), R::LEAF_CULL_THEN_SPREAD,
         false, false, {"SetLeafCullTolerance 0.5"}, 1},
        {"tolerance, Spread", R::R_LEAF_CULL_TOLERANCE, FloatParameter(0.5f), R::LEAF_SPREAD, false, false,
         {"SetLeafCullTolerance 0.5"}, 0},
        {"tolerance, None", R::R_LEAF_CULL_TOLERANCE, FloatParameter(0.5f), R::LEAF_NONE, false, false,
         {"SetLeafCullTolerance 0.5"}, 0},
        {"spread factor, Spread", R::R_LEAF_SPREAD_FACTOR, FloatParameter(2.0f), R::LEAF_SPREAD, false, false,
         {"SetLeafSpreadFactor 2"}, 1},
        {"spread factor, Cull then spread", R::R_LEAF_SPREAD_FACTOR, FloatParameter(2.0f), R::LEAF_CULL_THEN_SPREAD,
         false, false, {"SetLeafSpreadFactor 2"}, 1},
        {"spread factor, Cull", R::R_LEAF_SPREAD_FACTOR, FloatParameter(2.0f), R::LEAF_CULL, false, false,
         {"SetLeafSpreadFactor 2"}, 0},
        {"automatic", R::R_LEAF_AUTOMATIC, IntParameter(3), R::LEAF_NONE, false, false,
         {"SetLeafCollisionAutomatic 3"}, 0},
        {"leaf collision on", R::R_LEAF_ENABLED, BoolParameter(true), R::LEAF_NONE, false, false,
         {"SetLeafCollisionEnabled 1"}, 0},
        {"degradation", R::R_DEGRADATION_ENABLED, BoolParameter(true), R::LEAF_NONE, false, false, {}, 1},
        {"low detail navigation", R::R_LOW_DETAIL_NAVIGATION, BoolParameter(true), R::LEAF_NONE, false, false, {}, 1},
        {"proxy automatic", R::R_PROXY_AUTOMATIC, BoolParameter(true), R::LEAF_NONE, false, false,
         {"SetProxyCulling 1"}, 0},
        {"proxy scale, automatic off", R::R_PROXY_SCALE, FloatParameter(2.0f), R::LEAF_NONE, false, false,
         {"SetProxyCollisionScale 2 cull"}, 0},
        {"proxy scale, automatic on", R::R_PROXY_SCALE, FloatParameter(2.0f), R::LEAF_NONE, true, false,
         {"SetProxyCollisionScale 2 keep"}, 1},
        {"branch quads", R::R_QUADS_BRANCHES, IntParameter(1), R::LEAF_NONE, false, false,
         {"SetBranchGeometryQuads 1"}, 0},
        {"leaf triangles", R::R_QUADS_LEAVES, IntParameter(0), R::LEAF_NONE, false, false,
         {"SetLeafGeometryQuads 0"}, 0},
        {"subdivision quads", R::R_QUADS_SUBDIVISION, IntParameter(1), R::LEAF_NONE, false, false,
         {"SetSubdivisionGeometryQuads 1"}, 0},
        {"style", R::R_LEAF_STYLE, IntParameter(1), R::LEAF_NONE, false, false, {"SetLeafCollisionStyle 1"}, 0},
        {"view based, collision on", R::R_LEAF_VIEW_BASED, BoolParameter(true), R::LEAF_NONE, false, true,
         {"SetLeafCollisionEnabled 0", "SetLeafCollisionEnabled 1"}, 0},
        {"collision test, collision on", R::R_LEAF_COLLISION_TEST, IntParameter(1), R::LEAF_NONE, false, true,
         {"SetLeafCollisionEnabled 0", "SetLeafCollisionEnabled 1"}, 0},
        {"cull siblings, collision on", R::R_LEAF_CULL_SIBLINGS, BoolParameter(false), R::LEAF_NONE, false, true,
         {"SetLeafCollisionEnabled 0", "SetLeafCollisionEnabled 1"}, 0},
        {"view based, collision off", R::R_LEAF_VIEW_BASED, BoolParameter(true), R::LEAF_NONE, false, false, {}, 0},
        {"randomize with seed", R::R_RANDOMIZE_WITH_SEED, IntParameter(77), R::LEAF_NONE, false, false,
         {"ReseedGenerators 77"}, 0},
        {"randomize with seed 0", R::R_RANDOMIZE_WITH_SEED, IntParameter(0), R::LEAF_NONE, false, false, {}, 0},
        {"vertex colours", R::R_VERTEX_COLORS, BoolParameter(true), R::LEAF_NONE, false, false,
         {"SetComputeVertexColors 1"}, 0},
        {"dynamic number", R::R_DYNAMIC_LOD_NUMBER, IntParameter(2), R::LEAF_NONE, false, false,
         {"OnLodSettingsChanged"}, 0},
        {"dynamic enabled", R::R_DYNAMIC_LOD_ENABLED, BoolParameter(true), R::LEAF_NONE, false, false,
         {"OnLodSettingsChanged"}, 0},
        {"dynamic jumble", R::R_DYNAMIC_LOD_JUMBLE, FloatParameter(0.3f), R::LEAF_NONE, false, false,
         {"OnLodSettingsChanged"}, 0},
        {"dynamic seed", R::R_DYNAMIC_LOD_SEED, IntParameter(12), R::LEAF_NONE, false, false,
         {"OnLodSettingsChanged"}, 0},
        {"radius", R::R_RADIUS, FloatParameter(4.0f), R::LEAF_CULL, true, true, {}, 0},
        {"near", R::R_LOD_NEAR, FloatParameter(4.0f), R::LEAF_CULL, true, true, {}, 0},
        {"embed geometry", R::R_FILE_EMBED_GEOMETRY, BoolParameter(false), R::LEAF_CULL, true, true, {}, 0},
        {"unify", R::R_UNIFY_CHILD_ORIENTATIONS, BoolParameter(true), R::LEAF_CULL, true, true, {}, 0},
    };
    for (const SReactionCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        Prepare(sCase.m_nLeafMode, sCase.m_bProxyAutomatic, sCase.m_bLeafEnabled);
        Root()->SetParameter(sCase.m_nIndex, sCase.m_parameter);
        // Raw values are compared so that one check serves integer, switch and float settings
        // alike.
        EXPECT_EQ(Root()->GetParameters()[sCase.m_nIndex].GetRaw(), sCase.m_parameter.GetRaw());
        // Taking the calls also empties the log, whereas the redraw counter keeps counting until
        // Prepare() resets it.
        EXPECT_EQ(m_model.TakeCalls(), sCase.m_astrCalls);
        EXPECT_EQ(m_app.m_nRedraws, sCase.m_nRedraws);
    }
}

TEST_F(CStartNodeSettingsTest, CurveValuesOfDynamicLodReachTheModel)
{
    // The loop takes in each record numbered between the two constants. A record added inside that
    // range has to notify the model too, or this test fails.
    for (int nIndex = CStartNode::R_DYNAMIC_LOD_NUMBER; nIndex <= CStartNode::R_DYNAMIC_LOD_DECORATIONS; ++nIndex)
    {
        SCOPED_TRACE(nIndex);
        // The first index is the number setting, which the table above changes as an integer. Here
        // it takes 0.75 as well and has to keep the fraction.
        Root()->SetParameterValue(nIndex, 0.75f);
        EXPECT_EQ(Root()->GetParameters()[nIndex].GetBaseFloat(), 0.75f);
        // Exactly one notification is expected per value, so a doubled one fails as well.
        EXPECT_EQ(m_model.TakeCalls(), std::vector<std::string>{"OnLodSettingsChanged"});
    }
    // The counterexample: a value outside the dynamic range is stored in the same way, but the
    // model hears nothing.
    Root()->SetParameterValue(CStartNode::R_SUBDIVISION_RELAX, 0.5f);
    EXPECT_EQ(Root()->GetParameters()[CStartNode::R_SUBDIVISION_RELAX].GetBaseFloat(), 0.5f);
    EXPECT_TRUE(m_model.TakeCalls().empty());
}

TEST_F(CStartNodeSettingsTest, LightmapChangesInvalidateTheRoot)
{
    for (int nIndex : {CStartNode::R_LIGHTMAP_RESOLUTION, CStartNode::R_LIGHTMAP_MULTIPLIER})
    {
        SCOPED_TRACE(nIndex);
        // The flag is cleared on each pass. Otherwise one left over from building the model or
        // from the previous index would satisfy the check without any reaction.
        Root()->SetState(CNode::NS_STRUCTURE_DIRTY, false);
        Root()->SetParameter(nIndex, IntParameter(2));
        EXPECT_TRUE(Root()->TestState(CNode::NS_STRUCTURE_DIRTY));
        // The reaction is a state on the node itself, so the model's log has to stay empty.
        EXPECT_TRUE(m_model.TakeCalls().empty());
    }
}

TEST(CStartNode, ChangesWithoutAModelAreOnlyStored)
{
    CStartNode root;
    // Both settings call the model when there is one: a seed other than 0 reseeds, and a dynamic
    // value reports changed settings. Here the node has to store them and skip that step.
    root.SetParameter(CStartNode::R_RANDOMIZE_WITH_SEED, IntParameter(5));
    root.SetParameterValue(CStartNode::R_DYNAMIC_LOD_LEAVES, 0.25f);
    EXPECT_EQ(root.GetParameters()[CStartNode::R_RANDOMIZE_WITH_SEED].GetRaw(), 5);
    EXPECT_EQ(root.GetParameters()[CStartNode::R_DYNAMIC_LOD_LEAVES].GetBaseFloat(), 0.25f);
    // Outside the template nothing is stored.
    root.SetParameter(CStartNode::RECORD_COUNT, IntParameter(5));
    // RECORD_COUNT is the first index past the end and -1 the last one before the start. Neither
    // call has an expectation after it; the test only needs them to return.
    root.SetParameter(-1, IntParameter(5));
}

// ---- Buttons ----

TEST(CStartNode, ButtonsAreTheSixActionSettings)
{
    CSettingProperties properties;
    CStartNode root;
    for (int i = 0; i < CStartNode::RECORD_COUNT; ++i)
    {
        SCOPED_TRACE(i);
        // The indices are written as numbers, not as constants, so inserting or moving a record
        // ahead of a button shows up here as a failure.
        const bool bButton = i == 12 || i == 13 || i == 14 || i == 17 || i == 27 || i == 61;
        EXPECT_EQ(root.IsButtonProperty(properties[i]), bButton);
        EXPECT_EQ(root.IsActionProperty(properties[i]), bButton);
    }
    // Null is a valid argument and simply is not a button.
    EXPECT_FALSE(root.IsButtonProperty(nullptr));
}

TEST_F(CStartNodeSettingsTest, ButtonsActOnTheTreeModel)
{
    struct SCase
    {
        int m_nIndex;
        std::int32_t m_nLeafMode;
        std::vector<std::string> m_astrCalls;
        int m_nRedraws;
    };
    using R = CStartNode;
    // A button acts only if the leaf mode includes its step. Spread out asks for a redraw under
    // Spread and Spread then cull but not under Cull; Cull does so under Cull then spread but not
    // under Spread or None. The three restore buttons call the model directly and request no
    // redraw. The script button causes neither.
    const SCase aCases[] = {
        {R::R_LEAF_SPREAD_OUT, R::LEAF_SPREAD, {}, 1},
        {R::R_LEAF_SPREAD_OUT, R::LEAF_SPREAD_THEN_CULL, {}, 1},
        {R::R_LEAF_SPREAD_OUT, R::LEAF_CULL, {}, 0},
        {R::R_LEAF_CULL, R::LEAF_CULL_THEN_SPREAD, {}, 1},
        {R::R_LEAF_CULL, R::LEAF_SPREAD, {}, 0},
        {R::R_LEAF_CULL, R::LEAF_NONE, {}, 0},
        {R::R_LEAF_RESTORE_CULLED, R::LEAF_SPREAD_THEN_CULL, {"RestoreCulledLeaves 3"}, 0},
        {R::R_LEAF_RESTORE_SPREAD, R::LEAF_CULL, {"RestoreLeafPositions"}, 0},
        {R::R_PROXY_RESTORE_CULLED, R::LEAF_CULL, {"RestoreProxies"}, 0},
        {R::R_EDIT_SCRIPT, R::LEAF_CULL, {}, 0},
    };
    // These properties belong to another node than Root(), so the root has to recognise the record
    // from a property it did not create.
    CSettingProperties properties;
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_nIndex);
        // Several rows press the same button, so the index alone would not tell which row failed.
        SCOPED_TRACE(sCase.m_nLeafMode);
        Prepare(sCase.m_nLeafMode, false, false);
        Root()->OnPropertyAction(properties[sCase.m_nIndex]);
        EXPECT_EQ(m_model.TakeCalls(), sCase.m_astrCalls);
        EXPECT_EQ(m_app.m_nRedraws, sCase.m_nRedraws);
    }
    // Culling proxies is the model's own; without proxies it has nothing to do.
    Root()->OnButtonProperty(properties[R::R_PROXY_CULL]);
    EXPECT_TRUE(m_model.TakeCalls().empty());
}

// ---- The generator's sheet ----

TEST(CStartNode, PropertyFilterHidesSettingsOutsideTheRulesPane)
{
    CSettingProperties properties;
    CStartNode root;
    // Record indices in template order. The two lists are samples and do not cover the whole
    // template; the loop over the keys below adds whole groups to the hidden side.
    const int anHidden[] = {42, 23, 9, 34, 35, 36, 61, 43};
    const int anShown[] = {0, 1, 2, 30, 45, 46, 47, 48, 54, 55, 59, 60, 62};
    for (int nIndex : anHidden)
    {
        SCOPED_TRACE(nIndex);
        EXPECT_FALSE(root.IsPropertyVisible(properties[nIndex], &properties.GetList(), false, false));
    }
    for (int nIndex : anShown)
    {
        SCOPED_TRACE(nIndex);
        EXPECT_TRUE(root.IsPropertyVisible(properties[nIndex], &properties.GetList(), false, false));
    }
    // Every group of collision, file, compile, level-of-detail and degradation settings, by key.
    for (int i = 0; i < CStartNode::RECORD_COUNT; ++i)
    {
        // The first three groups are recognised by how the key starts, the last by a word anywhere
        // in the key.
        const QString strKey = properties[i]->GetName();
        if (strKey.startsWith(QLatin1String("Leaf Collision:")) || strKey.startsWith(QLatin1String("File:")) ||
            strKey.startsWith(QLatin1String("Level of Detail:")) || strKey.contains(QLatin1String("Degradation")))
        {
            SCOPED_TRACE(strKey.toStdString());
            // The list argument is null here, unlike in the loops above, so the filter has to
            // decide these records without looking at their neighbours.
            EXPECT_FALSE(root.IsPropertyVisible(properties[i], nullptr, false, false));
        }
    }
    // A second owner for properties with made-up keys. This leaves the list in properties at one
    // entry per record.
    CStartNode holder;
    // In the last key the compile part stands in the middle, so looking only at the beginning of a
    // key would miss it.
    for (const char* szKey : {"Generation:Masks", "Physics:APEX cloth", "Other:Compile:Step"})
    {
        SCOPED_TRACE(szKey);
        EXPECT_FALSE(root.IsPropertyVisible(holder.CreateProperty(QString::fromLatin1(szKey), PT_INTEGER, 1), nullptr,
                                            false, false));
    }
    // Shares its group with the hidden "Generation:Masks", which shows that the group name alone
    // does not hide a setting.
    EXPECT_TRUE(root.IsPropertyVisible(holder.CreateProperty(QStringLiteral("Generation:Mode"), PT_INTEGER, 1),
                                       nullptr, false, false));
}

TEST(CStartNode, PropertyStatesFollowTheirSwitches)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bLod;
        bool m_bBillboards;
        bool m_bLeaves;
        bool m_bEmbed;
    };
    const SCase aCases[] = {
        {"all off", false, false, false, false},
        {"levels of detail without billboards", true, false, false, true},
        {"billboards without levels of detail", false, true, true, true},
        {"all on", true, true, true, true},
    };
    CSettingProperties properties;
    CStartNode root;
    using R = CStartNode;
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        // All properties start disabled. One that is enabled afterwards must have been switched on
        // by UpdatePropertyStates(), and record 0 can show that it was not touched.
        for (int i = 0; i < R::RECORD_COUNT; ++i)
            properties[i]->SetEnabled(false);
        // The switches are set on the properties, not on the root's parameters.
        // UpdatePropertyStates() has to read them from the list it is given.
        properties[R::R_LOD_ENABLED]->SetBool(sCase.m_bLod);
        properties[R::R_MAKE_BILLBOARDS]->SetBool(sCase.m_bBillboards);
        properties[R::R_LEAF_ENABLED]->SetBool(sCase.m_bLeaves);
        properties[R::R_FILE_EMBED_GEOMETRY]->SetBool(sCase.m_bEmbed);
        root.UpdatePropertyStates(properties.GetList());

        for (int i : {8, 3, 4, 5, 9, 6, 7, 39, 34})
            EXPECT_EQ(properties[i]->IsEnabled(), sCase.m_bLod) << i;
        // These two need both switches. In the second row levels of detail are on and billboards
        // off, so they stay disabled while the nine above are enabled.
        for (int i : {35, 36})
            EXPECT_EQ(properties[i]->IsEnabled(), sCase.m_bLod && sCase.m_bBillboards) << i;
        // Expected in all four rows, so this record is enabled whatever the switches say.
        EXPECT_TRUE(properties[20]->IsEnabled());
        for (int i : {11, 12, 13, 14, 15, 16, 17, 33, 38, 37})
            EXPECT_EQ(properties[i]->IsEnabled(), sCase.m_bLeaves) << i;
        // The only inverted one: embedding the geometry disables this setting, and not embedding
        // enables it.
        EXPECT_EQ(properties[23]->IsEnabled(), !sCase.m_bEmbed);
        // Settings without a switch are left alone.
        EXPECT_FALSE(properties[0]->IsEnabled());
    }
    // A short list is no reason to read past it.
    root.UpdatePropertyStates(CNode::PropertyList(5, nullptr));
}

// ---- Settings read by the rest of the program ----

TEST(CStartNode, LightmapResolutionByChoice)
{
    const int anPixels[] = {16, 32, 64, 128, 256, 512, 1024, 2048, 4096};
    CStartNode root;
    // Runs one step past the table at both ends. Choice 5 gives 512, while -1 and 9 fall back to
    // 128, the same size as choice 3.
    for (int i = -1; i <= 9; ++i)
    {
        SCOPED_TRACE(i);
        root.SetParameter(CStartNode::R_LIGHTMAP_RESOLUTION, IntParameter(i));
        EXPECT_EQ(root.GetLightmapResolution(), i >= 0 && i <= 8 ? anPixels[i] : 128);
    }
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        root.SetParameter(CStartNode::R_LIGHTMAP_MULTIPLIER, IntParameter(i));
        // The choice is an exponent: 0, 1, 2 and 3 give the factors 1, 2, 4 and 8.
        EXPECT_EQ(root.GetLightmapDisplayMultiplier(), 1 << i);
    }
}

TEST(CStartNode, CompileSettingsNeedLevelsOfDetailAndBillboards)
{
    struct SCase
    {
        bool m_bLod;
        bool m_bBillboards;
        bool m_bExpected;
    };
    const SCase aCases[] = {{false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
    CStartNode root;
    // Set once before the loop, because these two values are reported in each row and only the
    // switches change.
    root.SetParameter(CStartNode::R_HORIZONTAL_BILLBOARD, BoolParameter(true));
    root.SetParameter(CStartNode::R_ATLAS_SIZE, IntParameter(6));
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_bLod);
        SCOPED_TRACE(sCase.m_bBillboards);
        root.SetParameter(CStartNode::R_LOD_ENABLED, BoolParameter(sCase.m_bLod));
        root.SetParameter(CStartNode::R_MAKE_BILLBOARDS, BoolParameter(sCase.m_bBillboards));
        // The starting values differ from the settings, false against true and -1 against 6. The
        // checks below can therefore pass only if the call really wrote both.
        bool bHorizontal = false;
        int nAtlas = -1;
        EXPECT_EQ(root.GetCompileSettings(bHorizontal, nAtlas), sCase.m_bExpected);
        // Written whatever the answer.
        EXPECT_TRUE(bHorizontal);
        EXPECT_EQ(nAtlas, 6);
    }
}

TEST(CStartNode, UnifyingChildOrientationsSharesTheRootFrame)
{
    // One setting drives both answers. They are checked before the change as well, which fixes the
    // default as off.
    CStartNode root;
    EXPECT_FALSE(root.UnifiesChildOrientations());
    EXPECT_FALSE(root.IsRootFrameShared());
    root.SetParameter(CStartNode::R_UNIFY_CHILD_ORIENTATIONS, BoolParameter(true));
    EXPECT_TRUE(root.UnifiesChildOrientations());
    EXPECT_TRUE(root.IsRootFrameShared());
}

TEST(CStartNode, WithoutAGeneratorTheGeneratorSettingsAreLeftAlone)
{
    CStartNode root;
    EXPECT_TRUE(root.GetUserData().isEmpty());
    // With a generator these calls work on its properties, as the tests below show. Without one
    // they have to return quietly, and the root's own degradation record stays off.
    root.SetDegradation(true);
    root.SetLowDetailNavigation(true);
    root.ToggleDegradation();
    root.ToggleLowDetailNavigation();
    root.ToggleDynamicLod();
    root.ClearLeafCollision();
    EXPECT_FALSE(root.GetParameters()[CStartNode::R_DEGRADATION_ENABLED].GetBool({}));
}

TEST_F(CStartNodeSettingsTest, UserDataComesFromTheTreeGenerator)
{
    // TreeGenerator() is used instead of the plain getter because FindProperty() needs the
    // properties to have been created.
    CGenerator* pGenerator = TreeGenerator();
    ZelProperty* pUserData = pGenerator->FindProperty(QStringLiteral("Arborvane SDK:User data"));
    ASSERT_NE(pUserData, nullptr);
    // Only the generator's property is changed, and nothing is pushed to the root. GetUserData()
    // therefore has to read the property itself.
    pUserData->SetString(QStringLiteral("grove=north"));
    EXPECT_EQ(Root()->GetUserData().toStdString(), "grove=north");
}

TEST_F(CStartNodeSettingsTest, DegradationSwitchesSetAndToggleTheGeneratorProperties)
{
    // Follows each switch from the root to the generator's property and, for degradation and
    // dynamic levels, back into the root's own record.
    CGenerator* pGenerator = TreeGenerator();
    ZelProperty* pDegradation = pGenerator->FindProperty(QStringLiteral("Interactive Degradation:Enabled"));
    ZelProperty* pLowDetail =
        pGenerator->FindProperty(QStringLiteral("Interactive Degradation:Low detail navigation"));
    ZelProperty* pDynamicLod = pGenerator->FindProperty(QStringLiteral("Dynamic LOD:Enabled"));
    ASSERT_NE(pDegradation, nullptr);
    ASSERT_NE(pLowDetail, nullptr);
    ASSERT_NE(pDynamicLod, nullptr);

    Root()->SetDegradation(true);
    EXPECT_TRUE(pDegradation->GetBool());
    // The refresh pushed the value into the root.
    EXPECT_TRUE(Root()->GetParameters()[CStartNode::R_DEGRADATION_ENABLED].GetBool({}));
    // Toggling starts from the current property value, which the call above left on, so the
    // expected result is off.
    Root()->ToggleDegradation();
    EXPECT_FALSE(pDegradation->GetBool());
    EXPECT_FALSE(Root()->GetParameters()[CStartNode::R_DEGRADATION_ENABLED].GetBool({}));

    Root()->SetLowDetailNavigation(true);
    EXPECT_TRUE(pLowDetail->GetBool());
    Root()->ToggleLowDetailNavigation();
    EXPECT_FALSE(pLowDetail->GetBool());

    // The earlier switches may have left calls in the log, so it is emptied to tie the
    // notification below to this toggle.
    m_model.TakeCalls();
    Root()->ToggleDynamicLod();
    EXPECT_TRUE(pDynamicLod->GetBool());
    EXPECT_TRUE(Root()->GetParameters()[CStartNode::R_DYNAMIC_LOD_ENABLED].GetBool({}));
    // Kept in a local because taking the calls empties the log, and both iterators of the search
    // must come from the same vector.
    const std::vector<std::string> astrCalls = m_model.TakeCalls();
    // Being present is enough here, unlike the exact lists above: other calls may stand beside the
    // notification.
    EXPECT_NE(std::find(astrCalls.begin(), astrCalls.end(), "OnLodSettingsChanged"), astrCalls.end());
}

TEST_F(CStartNodeSettingsTest, ClearingLeafCollisionSwitchesTheGeneratorPropertyOff)
{
    ZelProperty* pEnabled = TreeGenerator()->FindProperty(QStringLiteral("Leaf Collision:Enabled"));
    ASSERT_NE(pEnabled, nullptr);
    // Switched on first, so that the final false has to come from ClearLeafCollision() and not
    // from a default.
    pEnabled->SetBool(true);
    Root()->ClearLeafCollision();
    EXPECT_FALSE(pEnabled->GetBool());
}

TEST_F(CStartNodeSettingsTest, ButtonSettingsAreActionPropertiesOfTheTreeGenerator)
{
    CGenerator* pGenerator = TreeGenerator();
    // One button and one ordinary value setting, so that both answers of IsActionProperty() are
    // covered.
    ZelProperty* pCull = pGenerator->FindProperty(QStringLiteral("Leaf Collision:Cull"));
    ZelProperty* pScale = pGenerator->FindProperty(QStringLiteral("Proxy Collision:Scale"));
    ASSERT_NE(pCull, nullptr);
    ASSERT_NE(pScale, nullptr);
    // The generator asks its template node, which is another start node.
    EXPECT_TRUE(pGenerator->IsActionProperty(pCull));
    EXPECT_FALSE(pGenerator->IsActionProperty(pScale));
}
