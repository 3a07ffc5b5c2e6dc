/*
 * Checks how a CTreeModel writes its block of a document and reads it back, working on XML text
 * held in memory. The fixture's helpers do the transport: Read parses text and hands it to the
 * model, ReadBlock wraps bare children in a model element first, and Write returns what the model
 * emits. Tests feed a block in, then look at the model's getters, at the written text, or at a
 * further model that read that text. Several rules for absent elements depend on what the model
 * held before the read, so those tests set values first.
 */
#include "model/CTreeModel.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelMasterXMLInterface.h"
#include "tests/model/RecordingApp.h"
#include "tests/model/TestNodeTypes.h"
#include "tests/model/XmlChildNames.h"

#include <QString>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// A model with the start-node type registered, and helpers that run its block of the document.
class CTreeModelFileDataTest : public ::testing::Test
{
protected:
    // The model's block as the document writer holds it: the children of one model element.
    static std::string Write(CTreeModel& model)
    {
        ZelMasterXMLInterface xml;
        // The root element has to exist before the model writes, because WriteExtraXml adds its
        // elements to the document it is handed and does not make a root here.
        xml.NewDocument("TreeModel", "");
        model.WriteExtraXml(xml);
        return xml.SaveToString();
    }

    // Reads a model element given as text.
    static void Read(CTreeModel& model, const std::string& strText)
    {
        ZelMasterXMLInterface xml;
        // ASSERT_TRUE needs a function returning void, and on failure it leaves this helper but
        // not the calling test, so the test goes on with a model that read nothing. The text is
        // printed to show what did not parse.
        ASSERT_TRUE(xml.LoadFromString(strText)) << strText;
        model.ReadExtraXml(xml);
    }

    // Passing an empty string still gives a well-formed document, a model element without
    // children, which is how the tests express that values are missing.
    static void ReadBlock(CTreeModel& model, const std::string& strChildren)
    {
        Read(model, "<TreeModel>" + strChildren + "</TreeModel>");
    }

    CRecordingApp m_app;
    // The registration is a fixture member and the models are locals of the test bodies, so it is
    // in place before a model is constructed and outlasts it.
    CScopedNodeType m_startType{"CStartNode", &MakeTestNode<CTestStartNode>};
};

// Every value of the block set away from its default, as a document holds it.
const char kFullBlock[] =
    "<m_sTimelineData.m_bGrowth>true</m_sTimelineData.m_bGrowth>"
    "<m_sTimelineData.m_fBranchRate>0.25</m_sTimelineData.m_fBranchRate>"
    "<m_sTimelineData.m_fLeafRate>0.0500000007</m_sTimelineData.m_fLeafRate>"
    "<m_sTimelineData.m_fBranchRateGUI>2.5</m_sTimelineData.m_fBranchRateGUI>"
    "<m_sTimelineData.m_fLeafRateGUI>5</m_sTimelineData.m_fLeafRateGUI>"
    "<m_sTimelineData.m_uiEndFrame>480</m_sTimelineData.m_uiEndFrame>"
    "<m_sTimelineData.m_uiCurrentFrame>17</m_sTimelineData.m_uiCurrentFrame>"
    "<m_sTimelineData.m_fSeason>0.5</m_sTimelineData.m_fSeason>"
    "<m_sTimelineData.m_bSeasonShowDroppedLeaves>true</m_sTimelineData.m_bSeasonShowDroppedLeaves>"
    "<m_sTimelineData.m_bForces>false</m_sTimelineData.m_bForces>"
    "<m_sTimelineData.m_nForceIterations>4</m_sTimelineData.m_nForceIterations>"
    "<m_sTimelineData.m_bWind>true</m_sTimelineData.m_bWind>"
    "<m_sTimelineData.m_strPlaybackFPS>24 fps</m_sTimelineData.m_strPlaybackFPS>"
    "<SeasonLabels><Label Name=\"Wet\" Position=\"0.200000003\" /><Label Name=\"Dry\" Position=\"0.800000012\" />"
    "</SeasonLabels>"
    "<m_eCollisionQuality>3</m_eCollisionQuality>"
    "<m_bShadePruning>true</m_bShadePruning>"
    "<resolution>0.666999996</resolution>"
    "<clusterplanescale>1.5</clusterplanescale>"
    "<m_bSphericalTests>true</m_bSphericalTests>"
    "<m_bComputeVertexColors>false</m_bComputeVertexColors>"
    "<m_eComputeStyle>1</m_eComputeStyle>"
    "<AtlasAdjustments>"
    "<Adjustment Name=\"leaf\" X=\"0.5\" Y=\"0.25\" ScaleX=\"2\" ScaleY=\"3\" Rotation=\"90\" />"
    "<Adjustment Name=\"Bark\" X=\"1\" Y=\"2\" ScaleX=\"1\" ScaleY=\"1\" Rotation=\"0\" />"
    "</AtlasAdjustments>";
} // namespace

// GrowthCurve and WindCurve are expected although the block that was read has neither: the writer
// emits the model's own curves regardless. That makes 24 names from the 22 elements read.
TEST_F(CTreeModelFileDataTest, WriterEmitsTheBlockInItsOrder)
{
    CTreeModel model;
    ReadBlock(model, kFullBlock);
    const std::vector<std::string> astrExpected = {
        "m_sTimelineData.m_bGrowth",
        "m_sTimelineData.m_fBranchRate",
        "m_sTimelineData.m_fLeafRate",
        "m_sTimelineData.m_fBranchRateGUI",
        "m_sTimelineData.m_fLeafRateGUI",
        "m_sTimelineData.m_uiEndFrame",
        "m_sTimelineData.m_uiCurrentFrame",
        "m_sTimelineData.m_fSeason",
        "m_sTimelineData.m_bSeasonShowDroppedLeaves",
        "m_sTimelineData.m_bForces",
        "m_sTimelineData.m_nForceIterations",
        "m_sTimelineData.m_bWind",
        "m_sTimelineData.m_strPlaybackFPS",
        "SeasonLabels",
        "m_eCollisionQuality",
        "m_bShadePruning",
        "GrowthCurve",
        "WindCurve",
        "resolution",
        "clusterplanescale",
        "m_bSphericalTests",
        "m_bComputeVertexColors",
        "m_eComputeStyle",
        "AtlasAdjustments",
    };
    // Comparing whole vectors checks the names, their order and their number together, so an added
    // or moved element fails here. The values are left to the round-trip test.
    EXPECT_EQ(ChildNames(Write(model)), astrExpected);
}

// Checks the values at two points, in the written text and in the model's getters, and then
// follows the text through two more models.
TEST_F(CTreeModelFileDataTest, EveryValueRoundTrips)
{
    CTreeModel first;
    ReadBlock(first, kFullBlock);
    const std::string strWritten = Write(first);

    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.LoadFromString(strWritten));
    // The fallback passed to these getters differs from the expected value throughout, so an
    // element that was not written fails the check instead of passing by default.
    EXPECT_TRUE(xml.GetChildBool("m_sTimelineData.m_bGrowth", false));
    EXPECT_EQ(xml.GetChildFloat("m_sTimelineData.m_fBranchRate", 0.0f), 0.25f);
    // Exact comparison works because the text carries nine significant digits, enough to restore a
    // float: 0.0500000007 parses to the same float as 0.05f.
    EXPECT_EQ(xml.GetChildFloat("m_sTimelineData.m_fLeafRate", 0.0f), 0.05f);
    EXPECT_EQ(xml.GetChildFloat("m_sTimelineData.m_fBranchRateGUI", 0.0f), 2.5f);
    EXPECT_EQ(xml.GetChildFloat("m_sTimelineData.m_fLeafRateGUI", 0.0f), 5.0f);
    EXPECT_EQ(xml.GetChildInt("m_sTimelineData.m_uiEndFrame", 0), 480);
    EXPECT_EQ(xml.GetChildInt("m_sTimelineData.m_uiCurrentFrame", 0), 17);
    EXPECT_EQ(xml.GetChildFloat("m_sTimelineData.m_fSeason", 0.0f), 0.5f);
    EXPECT_TRUE(xml.GetChildBool("m_sTimelineData.m_bSeasonShowDroppedLeaves", false));
    EXPECT_EQ(xml.GetChildInt("m_sTimelineData.m_nForceIterations", 0), 4);
    EXPECT_TRUE(xml.GetChildBool("m_sTimelineData.m_bWind", false));
    EXPECT_EQ(xml.GetChildString("m_sTimelineData.m_strPlaybackFPS", ""), "24 fps");
    EXPECT_EQ(xml.GetChildInt("m_eCollisionQuality", 0), 3);
    EXPECT_TRUE(xml.GetChildBool("m_bShadePruning", false));
    EXPECT_EQ(xml.GetChildFloat("resolution", 0.0f), 0.667f);
    EXPECT_EQ(xml.GetChildFloat("clusterplanescale", 0.0f), 1.5f);
    EXPECT_TRUE(xml.GetChildBool("m_bSphericalTests", false));
    EXPECT_FALSE(xml.GetChildBool("m_bComputeVertexColors", true));
    EXPECT_EQ(xml.GetChildInt("m_eComputeStyle", 0), 1);

    const STimelineData& t = first.GetTimelineData();
    EXPECT_EQ(t.m_uiEndFrame, 480u);
    EXPECT_EQ(t.m_strPlaybackFPS.toStdString(), "24 fps");
    // A fatal check, since the lines below index both labels.
    ASSERT_EQ(t.m_aSeasonLabels.size(), 2);
    EXPECT_EQ(t.m_aSeasonLabels[0].Name.toStdString(), "Wet");
    EXPECT_EQ(t.m_aSeasonLabels[0].Position, 0.2f);
    EXPECT_EQ(t.m_aSeasonLabels[1].Name.toStdString(), "Dry");
    EXPECT_EQ(t.m_aSeasonLabels[1].Position, 0.8f);
    EXPECT_EQ(first.GetResolution(), 0.667f);
    EXPECT_EQ(first.GetCollisionQuality(), 3);
    EXPECT_TRUE(first.IsShadePruning());
    EXPECT_EQ(first.GetComputeStyle(), 1);

    // What a model reads it writes again unchanged. (A curve read from a document gets a parent
    // curve where the first writer had none, so the comparison starts from a model that read.)
    CTreeModel second;
    Read(second, strWritten);
    const std::string strRewritten = Write(second);
    // Between the first and second writer just the element names are compared, because the curve
    // content may differ there.
    EXPECT_EQ(ChildNames(strRewritten), ChildNames(strWritten));
    CTreeModel third;
    Read(third, strRewritten);
    // From here on the text must match byte for byte: the third model read what the second wrote
    // and has to write the same again.
    EXPECT_EQ(Write(third), strRewritten);
}

TEST_F(CTreeModelFileDataTest, CurvesRoundTrip)
{
    // The two base values differ, so curves swapped on the way would be noticed, and both are
    // exact in binary (3/8 and 5/8), so no rounding enters the comparison.
    CTreeModel first;
    first.GetGrowthCurve()->SetValue(0.375f);
    // Sets the profile as well as the base value, so that the curve's shape has to travel through
    // the document too.
    first.GetGrowthCurve()->GetProfileCurve()->SetPreset(5);
    first.GetWindStrengthCurve()->SetValue(0.625f);
    const std::string strWritten = Write(first);

    CTreeModel second;
    Read(second, strWritten);
    EXPECT_EQ(second.GetGrowthCurve()->GetBaseValue(), 0.375f);
    EXPECT_EQ(second.GetWindStrengthCurve()->GetBaseValue(), 0.625f);
    // Stops here when reading left no profile curve, because the samples below evaluate it.
    ASSERT_NE(second.GetGrowthCurve()->GetProfileCurve(), nullptr);
    // Samples both ends and two points between them; the results must be equal exactly, not
    // nearly.
    for (float fX : {0.0f, 0.3f, 0.7f, 1.0f})
    {
        SCOPED_TRACE(fX);
        EXPECT_EQ(second.GetGrowthCurve()->EvaluateProfile(fX), first.GetGrowthCurve()->EvaluateProfile(fX));
    }
    // The model's record still points at the model's own curves.
    EXPECT_EQ(second.GetTimelineData().m_pTimelineGrowthCurve, second.GetGrowthCurve());
    // These compare addresses, not curve values: the record has to refer to the curves owned by
    // the second model, whatever the read did to the rest of it.
    EXPECT_EQ(second.GetTimelineData().m_pTimelineWindCurve, second.GetWindStrengthCurve());

    CTreeModel third;
    Read(third, Write(second));
    EXPECT_EQ(Write(third), Write(second));
}

// The numbers are compared with a default-constructed STimelineData, so a changed default needs no
// edit here. The playback rate, the forces flag and the labels are checked against fixed
// expectations instead.
TEST_F(CTreeModelFileDataTest, DocumentWithoutTimelineKeepsDefaults)
{
    CTreeModel model;
    ReadBlock(model, "");
    const STimelineData& t = model.GetTimelineData();
    const STimelineData defaults;
    EXPECT_EQ(t.m_bGrowth, defaults.m_bGrowth);
    EXPECT_EQ(t.m_fBranchRate, defaults.m_fBranchRate);
    EXPECT_EQ(t.m_fLeafRate, defaults.m_fLeafRate);
    EXPECT_EQ(t.m_uiEndFrame, defaults.m_uiEndFrame);
    EXPECT_EQ(t.m_uiCurrentFrame, defaults.m_uiCurrentFrame);
    EXPECT_EQ(t.m_fSeason, defaults.m_fSeason);
    EXPECT_EQ(t.m_nForceIterations, defaults.m_nForceIterations);
    EXPECT_TRUE(t.m_strPlaybackFPS.isEmpty());
    EXPECT_FALSE(t.m_bForces);
    // With no SeasonLabels element the four labels of a new model stay. An element that is present
    // but empty clears them, as the label test shows.
    ASSERT_EQ(t.m_aSeasonLabels.size(), 4);
    EXPECT_EQ(t.m_aSeasonLabels[0].Name.toStdString(), "Spring");
    EXPECT_EQ(t.m_aSeasonLabels[3].Name.toStdString(), "Winter");
    // A rebuild of everything is requested after the read even though the block held no values.
    EXPECT_TRUE(model.IsRebuildAllRequested());
}

TEST_F(CTreeModelFileDataTest, MissingPlaybackRateEmptiesTheRate)
{
    // The rate is set before reading, so the empty result must come from the read and not from the
    // state of a new model.
    CTreeModel model;
    STimelineData data = model.GetTimelineData();
    data.m_strPlaybackFPS = QStringLiteral("30");
    model.SetTimelineData(data);
    ASSERT_EQ(model.GetTimelineData().m_strPlaybackFPS.toStdString(), "30");

    ReadBlock(model, "<m_sTimelineData.m_bWind>true</m_sTimelineData.m_bWind>");
    EXPECT_TRUE(model.GetTimelineData().m_strPlaybackFPS.isEmpty());
}

// Reading into a model already in use is not the same as reading into a new one: the collision
// quality, end frame and season set here survive an empty block, while shade pruning goes from
// true back to false.
TEST_F(CTreeModelFileDataTest, MissingValuesKeepTheCurrentOnesExceptShadePruning)
{
    CTreeModel model;
    model.SetCollisionQuality(2);
    model.SetShadePruning(true);
    STimelineData data = model.GetTimelineData();
    data.m_uiEndFrame = 90;
    data.m_fSeason = 0.25f;
    model.SetTimelineData(data);

    ReadBlock(model, "");
    EXPECT_EQ(model.GetCollisionQuality(), 2);
    EXPECT_FALSE(model.IsShadePruning());
    EXPECT_EQ(model.GetTimelineData().m_uiEndFrame, 90u);
    EXPECT_EQ(model.GetTimelineData().m_fSeason, 0.25f);
}

TEST_F(CTreeModelFileDataTest, SeasonLabelsAreReadAsTheFileHasThem)
{
    struct SCase
    {
        const char* m_szBlock;
        std::vector<std::pair<std::string, float>> m_aExpected;
    };
    const SCase aCases[] = {
        // An empty list leaves no labels.
        {"<SeasonLabels></SeasonLabels>", {}},
        // A label without attributes.
        {"<SeasonLabels><Label /></SeasonLabels>", {{"New", 0.0f}}},
        // Other children are skipped; names compare without case.
        {"<SeasonLabels><Other Name=\"x\" /><Label Name=\"A\" Position=\"0.5\" /><Note />"
         "<LABEL Name=\"B\" Position=\"1\" /></SeasonLabels>",
         {{"A", 0.5f}, {"B", 1.0f}}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szBlock);
        // A new model for each case keeps labels from carrying over. It starts with its own
        // labels, so the expected lists also show that the labels read replace those instead of
        // being appended.
        CTreeModel model;
        ReadBlock(model, sCase.m_szBlock);
        const QList<SSeasonLabel>& aLabels = model.GetTimelineData().m_aSeasonLabels;
        // The sizes must agree before the loop, which indexes the model's list by the expected
        // count.
        ASSERT_EQ(std::size_t(aLabels.size()), sCase.m_aExpected.size());
        for (std::size_t i = 0; i < sCase.m_aExpected.size(); ++i)
        {
            EXPECT_EQ(aLabels[qsizetype(i)].Name.toStdString(), sCase.m_aExpected[i].first);
            EXPECT_EQ(aLabels[qsizetype(i)].Position, sCase.m_aExpected[i].second);
        }
    }
}

// The flag is given as true and still ends up false, so its value in a document does not decide
// the state after reading. The second half repeats this with text the model wrote itself.
TEST_F(CTreeModelFileDataTest, ForcesAreOffAfterReading)
{
    CTreeModel model;
    ReadBlock(model, "<m_sTimelineData.m_bForces>true</m_sTimelineData.m_bForces>");
    EXPECT_FALSE(model.GetTimelineData().m_bForces);

    CTreeModel other;
    Read(other, Write(model));
    EXPECT_FALSE(other.GetTimelineData().m_bForces);
}

// Of the six children two entries remain. The two without a usable name and the Other element are
// dropped, the second "b" replaces the first, so X is 3 and not 1, and "a" comes out ahead of "b"
// although it was read later.
TEST_F(CTreeModelFileDataTest, AdjustmentsAreSortedLaterNamesWinAndNamelessAreSkipped)
{
    CTreeModel model;
    ReadBlock(model, "<AtlasAdjustments>"
                     "<Adjustment Name=\"b\" X=\"1\" />"
                     "<Adjustment X=\"9\" />"
                     "<Adjustment Name=\"\" X=\"8\" />"
                     "<Adjustment Name=\"a\" Y=\"2\" />"
                     "<Other Name=\"c\" />"
                     "<Adjustment Name=\"b\" X=\"3\" Rotation=\"45\" />"
                     "</AtlasAdjustments>");

    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.LoadFromString(Write(model)));
    ASSERT_TRUE(xml.EnterChild("AtlasAdjustments"));
    EXPECT_EQ(xml.CountChildren("Adjustment"), 2);
    ASSERT_TRUE(xml.EnterChild("Adjustment"));
    EXPECT_EQ(xml.GetAttributeString("Name", ""), "a");
    // Entry "a" gave just Y, so the rest shows the defaults: 0 for offset and rotation, 1 for
    // scale. The fallback of -1 would appear if an attribute had not been written at all.
    EXPECT_EQ(xml.GetAttributeFloat("X", -1.0f), 0.0f);
    EXPECT_EQ(xml.GetAttributeFloat("Y", -1.0f), 2.0f);
    EXPECT_EQ(xml.GetAttributeFloat("ScaleX", -1.0f), 1.0f);
    EXPECT_EQ(xml.GetAttributeFloat("ScaleY", -1.0f), 1.0f);
    EXPECT_EQ(xml.GetAttributeFloat("Rotation", -1.0f), 0.0f);
    // Moves the cursor from "a" to "b"; the reads below depend on it, hence the fatal check.
    ASSERT_TRUE(xml.NextSibling());
    EXPECT_EQ(xml.GetAttributeString("Name", ""), "b");
    EXPECT_EQ(xml.GetAttributeFloat("X", -1.0f), 3.0f);
    EXPECT_EQ(xml.GetAttributeFloat("Rotation", -1.0f), 45.0f);

    // Reading a document without adjustments empties the map.
    ReadBlock(model, "");
    ZelMasterXMLInterface empty;
    ASSERT_TRUE(empty.LoadFromString(Write(model)));
    // The list element is written even when it has no entries, so entering it must succeed before
    // the count of 0 means anything.
    ASSERT_TRUE(empty.EnterChild("AtlasAdjustments"));
    EXPECT_EQ(empty.CountChildren("Adjustment"), 0);
}

// In UTF-8 the first bytes decide: 0x4C for "L", 0x6C for "l", then 0xEF, then 0xF0. Comparing
// UTF-16 units would swap the last two, since a character beyond the basic plane starts with a
// surrogate from 0xD800 to 0xDBFF, below the other's single unit. The entries are read in the
// reverse of the expected order.
TEST_F(CTreeModelFileDataTest, AdjustmentsSortByTheBytesOfTheirNames)
{
    CTreeModel model;
    // Upper case before lower case, and a name beyond the basic plane after one just below it.
    ReadBlock(model, "<AtlasAdjustments>"
                     "<Adjustment Name=\"\xF0\x9F\x8C\xB3\" />"
                     "<Adjustment Name=\"\xEF\xBD\x81\" />"
                     "<Adjustment Name=\"leaf\" />"
                     "<Adjustment Name=\"Leaf\" />"
                     "</AtlasAdjustments>");
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.LoadFromString(Write(model)));
    ASSERT_TRUE(xml.EnterChild("AtlasAdjustments"));
    ASSERT_TRUE(xml.EnterChild("Adjustment"));
    // EnterChild already stands on the first entry, so its name is taken before the cursor moves;
    // the loop ends when there is no further sibling.
    std::vector<std::string> astrNames;
    do
        astrNames.push_back(xml.GetAttributeString("Name", ""));
    while (xml.NextSibling());
    EXPECT_EQ(astrNames, (std::vector<std::string>{"Leaf", "leaf", "\xEF\xBD\x81", "\xF0\x9F\x8C\xB3"}));
}
