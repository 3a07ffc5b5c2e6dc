/*
 * Pins down the tree's root node: its identity, its table of 63 property templates, their display
 * order and toolbar groups, and the extra XML it reads and writes. The template tests compare a
 * fresh node with literal tables, where a record's index ties together its key, default, choice
 * names and place in the order. The XML tests set parameters, compute the spine, write to a
 * document and then inspect it or read it into another node. Adding or moving a record therefore
 * means changing several tables here together.
 */
#include "nodes/CStartNode.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "nodes/NodeTypes.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/StartNodeTestModel.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace StartNodeTests;

namespace
{
// The largest finite float, used as the bound of settings that have no practical limit; with a
// minus sign it is also the lower bound.
constexpr float kfLargest = 3.4028235e38f;

// Compares the object's raw memory, so the expected bytes are listed in the order they lie in
// memory, and SGUID must span at least sixteen bytes.
bool HasBytes(const SGUID& guid, const std::array<std::uint8_t, 16>& auBytes)
{
    return std::memcmp(&guid, auBytes.data(), 16) == 0;
}

// One template record as the tables give it. Attribute letters: N rebuild node, G rebuild geometry,
// S refresh sheet, V variance switch kept, C curve only, K value and curve, A alternate curve
// colour, L linked to the physics seed, E counts as a seed.
struct SRecordCase
{
    // Position in the node's template vector, used directly as the subscript.
    int m_nIndex;
    const char* m_szKey;
    int m_nType;
    // Held as a float for every type and cast to int for those that aren't real. The whole numbers
    // used in the table convert exactly.
    float m_fDefault;
    float m_fMinimum;
    float m_fMaximum;
    const char* m_szAttributes;
    // 0 means the preset isn't compared for this record, not that it must be 0.
    int m_nPreset;
};

// Looks for the letter anywhere in the list, so the order of the letters carries no meaning:
// "KNGL" holds K, N, G and L.
bool Has(const char* szAttributes, char cLetter)
{
    return std::strchr(szAttributes, cLetter) != nullptr;
}
} // namespace

TEST(CStartNode, IdentityIsTheTreeType)
{
    CStartNode root;
    EXPECT_EQ(root.GetTypeKey().toStdString(), "Tree");
    EXPECT_EQ(root.GetDisplayName().toStdString(), "Tree");
    EXPECT_TRUE(HasBytes(root.GetClassId(), {0x0c, 0xed, 0x80, 0x1d, 0xc0, 0xbd, 0xa7, 0x48, 0x82, 0x8d, 0x1d, 0x6d,
                                             0xf3, 0x25, 0xd6, 0xb2}));
    EXPECT_TRUE(HasBytes(root.GetGeneratorClassId(), {0xc2, 0x68, 0x1b, 0xc6, 0x75, 0x97, 0x96, 0x46, 0xb7, 0x3b,
                                                      0x20, 0x2a, 0xed, 0x75, 0xab, 0x80}));
    // The generation editor keeps the node base's colour for the root.
    EXPECT_EQ(root.GetEditorColor(nullptr), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(root.IsTreeRoot());
    EXPECT_TRUE(root.OwnsCage());
    EXPECT_TRUE(root.IsDrawable(true));
    EXPECT_FALSE(root.ShowsGenerationProperties());
    EXPECT_EQ(root.GetSeedInsertIndex(), 0);
    // Asserted before the subscript on the next line, which would be out of range on an empty
    // list.
    ASSERT_EQ(root.GetSeedNames().size(), 1u);
    EXPECT_EQ(root.GetSeedNames()[0].toStdString(), "Random Seeds:Physics");
    // The root has a single seed, so slot 0 has a counter and slot 1 is past the end and gives
    // null.
    EXPECT_NE(root.GetSeedCounter(0), nullptr);
    EXPECT_EQ(root.GetSeedCounter(1), nullptr);
}

// The root refuses selection: the call goes through, but the node still reports itself unselected.
TEST(CStartNode, SelectingDoesNotMarkTheRoot)
{
    CStartNode root;
    root.SetSelected(true);
    EXPECT_FALSE(root.IsSelected());
}

// Compares every template with one row of literals, including the attributes a record must not
// have. The rows are written out by hand and not derived from the node, so an unintended change to
// any setting shows up here.
TEST(CStartNode, TemplateHoldsTheSixtyThreeSettings)
{
    const float L = kfLargest;
    // The range columns don't span the choices of an enumeration: record 36 defaults to 4 with a
    // maximum of 1, and the 4 is a position in its list of names.
    const SRecordCase aCases[] = {
        {0, "Shape:Radius", PT_REAL, 10.0f, 0.0f, L, "N", 0},
        {1, "Shape:Sink", PT_REAL, 0.0f, -L, L, "N", 0},
        {2, "Shape:Roll", PT_REAL, 0.0f, -L, L, "N", 0},
        {3, "Level of Detail:Count", PT_INTEGER, 3.0f, 1.0f, 10000.0f, "", 0},
        {4, "Level of Detail:Near", PT_REAL, 100.0f, 0.0f, L, "", 0},
        {5, "Level of Detail:Far", PT_REAL, 300.0f, 0.0f, L, "", 0},
        {6, "Level of Detail:Billboard start", PT_REAL, 400.0f, 0.0f, L, "", 0},
        {7, "Level of Detail:Billboard end", PT_REAL, 500.0f, 0.0f, L, "", 0},
        {8, "Level of Detail:Preview style", PT_INTEGER, 0.0f, 0.0f, 1.0f, "", 0},
        {9, "Level of Detail:Transition range", PT_REAL, 1.0f, 0.0f, 1.0f, "", 0},
        {10, "Level of Detail:Enabled", PT_BOOLEAN, 0.0f, 0.0f, 1.0f, "S", 0},
        {11, "Leaf Collision:Cull tolerance", PT_REAL, 0.45f, 0.0f, L, "", 0},
        {12, "Leaf Collision:Cull", PT_BOOLEAN, 0.0f, 0.0f, 1.0f, "", 0},
        {13, "Leaf Collision:Spread out", PT_BOOLEAN, 0.0f, 0.0f, 1.0f, "", 0},
        {14, "Leaf Collision:Restore culled", PT_BOOLEAN, 0.0f, 0.0f, 1.0f, "", 0},
        {15, "Leaf Collision:Spread factor", PT_REAL, 1.0f, 0.0f, L, "", 0},
        {16, "Leaf Collision:Automatic", PT_INTEGER, 4.0f, 0.0f, 1.0f, "", 0},
        {17, "Leaf Collision:Restore spread", PT_BOOLEAN, 0.0f, 0.0f, 1.0f, "", 0},
        {18, "Leaf Collision:Enabled", PT_BOOLEAN, 0.0f, 0.0f, 1.0f, "S", 0},
        {19, "Interactive Degradation:Enabled", PT_BOOLEAN, 0.0f, 0.0f, 1.0f, "S", 0},
        {20, "Interactive Degradation:Low detail navigation", PT_BOOLEAN, 0.0f, 0.0f, 1.0f, "", 0},
        {21, "File:Use compression", PT_BOOLEAN, 1.0f, 0.0f, 1.0f, "", 0},
        {22, "File:Embed geometry", PT_BOOLEAN, 1.0f, 0.0f, 1.0f, "S", 0},
        {23, "File:Compute AO on load", PT_BOOLEAN, 0.0f, 0.0f, 1.0f, "", 0},
        {24, "File:Fix leaf winding", PT_BOOLEAN, 0.0f, 0.0f, 1.0f, "", 0},
        {25, "File:Maximize compatibility", PT_BOOLEAN, 0.0f, 0.0f, 1.0f, "", 0},
        {26, "Proxy Collision:Automatic", PT_BOOLEAN, 0.0f, 0.0f, 1.0f, "", 0},
        {27, "Proxy Collision:Cull", PT_BOOLEAN, 0.0f, 0.0f, 1.0f, "", 0},
        {28, "Proxy Collision:Restore culled", PT_BOOLEAN, 0.0f, 0.0f, 1.0f, "", 0},
        {29, "Proxy Collision:Scale", PT_REAL, 1.0f, 0.0f, L, "", 0},
        {30, "Generation:Geometry:Branches/Caps", PT_INTEGER, 0.0f, 0.0f, 1.0f, "", 0},
        {31, "Generation:Geometry:Leaves/Fronds/Meshes", PT_INTEGER, 0.0f, 0.0f, 1.0f, "", 0},
        {32, "Generation:Geometry:Subdivision", PT_INTEGER, 0.0f, 0.0f, 1.0f, "", 0},
        {33, "Leaf Collision:Style", PT_INTEGER, 2.0f, 0.0f, 1.0f, "", 0},
        {34, "Compile:Make billboards", PT_BOOLEAN, 1.0f, 0.0f, 1.0f, "S", 0},
        {35, "Compile:Horizontal billboard", PT_BOOLEAN, 1.0f, 0.0f, 1.0f, "S", 0},
        {36, "Compile:Billboard atlas size", PT_INTEGER, 4.0f, 0.0f, 1.0f, "", 0},
        {37, "Leaf Collision:View based", PT_BOOLEAN, 0.0f, 0.0f, 1.0f, "S", 0},
        {38, "Leaf Collision:Collision test", PT_INTEGER, 0.0f, 0.0f, 1.0f, "", 0},
        {39, "Level of Detail:Screen area scale", PT_REAL, 1.0f, 0.0f, 5.0f, "", 0},
        {40, "Lightmap:Target resolution", PT_INTEGER, 3.0f, 0.0f, 1.0f, "", 0},
        {41, "Lightmap:Display multiplier", PT_INTEGER, 0.0f, 0.0f, 1.0f, "", 0},
        {42, "Lightmap:World units scale", PT_REAL, 30.48f, 0.0f, L, "", 0},
        {43, "Global:Randomize with seed", PT_INTEGER, 0.0f, 0.0f, 10000000.0f, "", 0},
        {44, "Leaf Collision:Cull siblings", PT_BOOLEAN, 1.0f, 0.0f, 1.0f, "S", 0},
        {45, "Subdivision:Relax", PT_REAL, 0.25f, 0.0f, 1.0f, "KNGL", 4},
        {46, "Subdivision:Level", PT_INTEGER, 0.0f, 0.0f, 12.0f, "NGL", 0},
        {47, "Dynamic LOD:Number", PT_INTEGER, 1.0f, 1.0f, 10000.0f, "", 0},
        {48, "Dynamic LOD:Branches", PT_REAL, 1.0f, 0.0f, 1.0f, "CA", 9},
        {49, "Dynamic LOD:Leaves", PT_REAL, 1.0f, 0.0f, 1.0f, "CA", 9},
        {50, "Dynamic LOD:Fronds", PT_REAL, 1.0f, 0.0f, 1.0f, "CA", 9},
        {51, "Dynamic LOD:Enabled", PT_BOOLEAN, 0.0f, 0.0f, 1.0f, "S", 0},
        {52, "Dynamic LOD:Leaf Settings:Grow scale", PT_REAL, 2.0f, 1.0f, L, "K", 1},
        {53, "Dynamic LOD:Decorations", PT_REAL, 1.0f, 0.0f, 1.0f, "CA", 9},
        {54, "Compute Flags:Vertex colors", PT_BOOLEAN, 0.0f, 0.0f, 1.0f, "S", 0},
        {55, "Vertex Color:Red", PT_REAL, 0.0f, 0.0f, 1.0f, "NG", 0},
        {56, "Vertex Color:Green", PT_REAL, 0.0f, 0.0f, 1.0f, "NG", 0},
        {57, "Vertex Color:Blue", PT_REAL, 0.0f, 0.0f, 1.0f, "NG", 0},
        {58, "Dynamic LOD:Leaf Settings:Jumble", PT_REAL, 0.1f, 0.0f, L, "", 0},
        {59, "Dynamic LOD:Leaf Settings:Seed", PT_INTEGER, 15000.0f, 0.0f, 30000.0f, "VE", 0},
        {60, "Arborvane SDK:User data", PT_STRING, 0.0f, 0.0f, 1.0f, "", 0},
        {61, "Rules:Edit script...", PT_BOOLEAN, 0.0f, 0.0f, 1.0f, "S", 0},
        {62, "Shape:Unify child orientations", PT_BOOLEAN, 0.0f, 0.0f, 1.0f, "N", 0},
    };
    CStartNode root;
    const std::vector<SPropertyTemplate>& aRecords = root.GetPropertyTemplates();
    // Both sizes are asserted, so that the subscripts below stay in range and no record goes
    // without a row.
    ASSERT_EQ(aRecords.size(), 63u);
    ASSERT_EQ(std::size(aCases), 63u);
    for (const SRecordCase& sCase : aCases)
    {
        // Puts the property key into failure messages, since all 63 rows share the same
        // expectations.
        SCOPED_TRACE(sCase.m_szKey);
        const SPropertyTemplate& record = aRecords[size_t(sCase.m_nIndex)];
        const char* a = sCase.m_szAttributes;
        EXPECT_EQ(record.m_strKey.toStdString(), sCase.m_szKey);
        EXPECT_EQ(record.m_nType, sCase.m_nType);
        // Only real settings store a float default. The others, including the string record 60,
        // are compared through GetInt, so record 59 is checked as the integer 15000.
        if (sCase.m_nType == PT_REAL)
        {
            EXPECT_EQ(record.m_defaultValue.GetFloat(), sCase.m_fDefault);
        }
        else
        {
            EXPECT_EQ(record.m_defaultValue.GetInt(), int(sCase.m_fDefault));
        }
        EXPECT_EQ(record.m_fMinimum, sCase.m_fMinimum);
        EXPECT_EQ(record.m_fMaximum, sCase.m_fMaximum);
        // The value row is there unless the setting is curve only. Record 48 with "CA" has a curve
        // and no value row, record 45 with K has both, and record 46 with "NGL" has the value row
        // alone.
        EXPECT_EQ(record.HasA(SPropertyTemplate::kA5ValueRow), !Has(a, 'C'));
        EXPECT_EQ(record.HasA(SPropertyTemplate::kA4VarianceButton), Has(a, 'V'));
        EXPECT_EQ(record.HasA(SPropertyTemplate::kA0ProfileCurve), Has(a, 'C') || Has(a, 'K'));
        // No attribute letter exists for this one, because none of the root's records has a parent
        // curve.
        EXPECT_FALSE(record.HasA(SPropertyTemplate::kA1ParentCurve));
        EXPECT_EQ(record.HasA(SPropertyTemplate::kA3SecondEditorColor), Has(a, 'A'));
        EXPECT_EQ(record.HasA(SPropertyTemplate::kA6InvalidateNode), Has(a, 'N'));
        EXPECT_EQ(record.HasA(SPropertyTemplate::kA7InvalidateGeometry), Has(a, 'G'));
        EXPECT_EQ(record.HasC(SPropertyTemplate::kC0ReloadAll), Has(a, 'S'));
        // Slot 0 is the root's one seed, "Random Seeds:Physics"; -1 marks a record without a seed.
        // Records 45 and 46 are the two that are linked.
        EXPECT_EQ(record.m_nSeedSlot, Has(a, 'L') ? 0 : -1);
        EXPECT_EQ(record.HasE(SPropertyTemplate::kE1Seed), Has(a, 'E'));
        // Rows with a curve name their preset, such as 9 for the Dynamic LOD curves; for the rest
        // nothing is claimed.
        if (sCase.m_nPreset != 0)
        {
            EXPECT_EQ(record.m_nProfileCurvePreset, sCase.m_nPreset);
        }
        // Record 54 is the one exception: its key sits under "Compute Flags", but the editor name
        // places it with the vertex colour settings.
        EXPECT_EQ(record.m_strEditorName.toStdString(),
                  sCase.m_nIndex == 54 ? "Vertex Color:Compute" : "");
    }
}

// The order of the names matters, because a stored choice is a position in the list. Read that
// way, the defaults from the table above give "Cull then spread" for record 16, "Best guess" for
// 33 and "128" for 40. Inserting a name in the middle would change what existing values mean.
TEST(CStartNode, EnumerationNamesOfTheChoices)
{
    struct SCase
    {
        int m_nIndex;
        QStringList m_astrNames;
    };
    const SCase aCases[] = {
        {8, {"Manual", "Use screen area", "Use distances"}},
        {16, {"None", "Cull", "Spread", "Spread then cull", "Cull then spread"}},
        {30, {"Triangles", "Quads"}},
        {31, {"Triangles", "Quads"}},
        {32, {"Triangles", "Quads"}},
        {33, {"Classic", "Accelerated", "Best guess"}},
        {38, {"Favor speed", "Favor accuracy"}},
        {40, {"16", "32", "64", "128", "256", "512", "1024", "2048", "4096"}},
        {41, {"x1 (Same as target)", "x2", "x4", "x8"}},
    };
    CStartNode root;
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_nIndex);
        EXPECT_EQ(root.GetPropertyTemplates()[size_t(sCase.m_nIndex)].m_astrEnumNames, sCase.m_astrNames);
        // There is no separate list of values, so nothing maps a name to a number other than its
        // position.
        EXPECT_TRUE(root.GetPropertyTemplates()[size_t(sCase.m_nIndex)].m_anEnumValues.isEmpty());
    }
}

// Sizes run from largest to smallest, so the default can't be told from the number alone. Position
// 4, counting from 0, is "1024x1024".
TEST(CStartNode, AtlasSizesOfferElevenChoicesDefault1024)
{
    CStartNode root;
    const SPropertyTemplate& record = root.GetPropertyTemplates()[CStartNode::R_ATLAS_SIZE];
    const QStringList astrExpected = {"4096x4096", "2048x4096", "2048x2048", "1024x2048", "1024x1024", "512x1024",
                                      "512x512",   "256x512",   "256x256",   "128x256",   "128x128"};
    EXPECT_EQ(record.m_astrEnumNames, astrExpected);
    EXPECT_EQ(record.m_astrEnumNames[record.m_defaultValue.GetInt()].toStdString(), "1024x1024");
}

// The list holds each index from 0 to 62 exactly once, so a new record needs a place here as well
// as in the template table. Order is independent of index: 62 stands beside the other Shape
// settings 0 to 2. The "Enabled" switches 10, 51, 18 and 19 come ahead of the settings of their
// groups.
TEST(CStartNode, DisplayOrderPutsTheScriptButtonFirst)
{
    CStartNode root;
    const std::vector<int> anExpected = {61, 30, 31, 32, 0,  1,  2,  62, 46, 45, 10, 8,  3,  4,  5,  6,
                                         7,  9,  39, 51, 47, 48, 53, 49, 50, 52, 58, 59, 34, 35, 36, 60,
                                         40, 41, 42, 54, 55, 56, 57, 18, 33, 16, 15, 13, 17, 11, 38, 12,
                                         14, 37, 44, 26, 29, 27, 28, 19, 20, 43, 21, 22, 23, 24, 25};
    EXPECT_EQ(root.GetPropertyOrder(), anExpected);
}

// A new node's parameters are all zero and unedited, even where the template has another default,
// such as 10 for the radius. Constructing the node doesn't copy the template defaults into the
// array.
TEST(CStartNode, ParametersStartResetAndPointAtTheNodesArray)
{
    CStartNode root;
    for (int i = 0; i < CStartNode::RECORD_COUNT; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(root.GetParameters()[i].GetRaw(), 0);
        EXPECT_TRUE(root.GetParameters()[i].IsUnedited());
    }
}

TEST(CStartNode, ToolbarGroupsListFourPrefixes)
{
    CStartNode root;
    // Starts with two entries already in the list. Ending with four shows that the call replaces
    // them; appending would give six.
    std::vector<CArborvaneBaseObject::SToolbarGroup> aGroups(2);
    root.BuildToolbarGroups(aGroups, nullptr);
    ASSERT_EQ(aGroups.size(), 4u);
    // A pattern may hold several key prefixes separated by a bar, which is how one Collision
    // button covers both the leaf and the proxy settings.
    const char* aszExpected[4][2] = {{"Gen", "Generation:"},
                                     {"Shape", "Shape:"},
                                     {"LOD", "Dynamic LOD:"},
                                     {"Collision", "Leaf Collision:|Proxy Collision:"}};
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(aGroups[i].m_strLabel.toStdString(), aszExpected[i][0]);
        EXPECT_EQ(aGroups[i].m_strPattern.toStdString(), aszExpected[i][1]);
        EXPECT_TRUE(aGroups[i].m_strIcon.isEmpty());
        EXPECT_TRUE(aGroups[i].m_strHelp.isEmpty());
    }
}

// Uses a real-valued property with an ordinary key, so the refusal comes from the root and not
// from something odd about the property.
TEST(CStartNode, OwnPropertiesAreNeverShown)
{
    CStartNode root;
    ZelProperty* pProperty = root.CreateProperty(QStringLiteral("Common:Position"), PT_REAL, 0);
    ASSERT_NE(pProperty, nullptr);
    EXPECT_FALSE(root.IsPropertyShown(pProperty));
}

// ---- Document data ----

TEST(CStartNode, ExtraXmlWritesRadiusLevelOfDetailCopiesAndTreeInformation)
{
    CCaptureConsoleApp app;
    CStartNode root;
    // The numbers in this test are exact in binary, so the values read back can be compared with
    // EXPECT_EQ and without a tolerance.
    root.SetParameter(CStartNode::R_RADIUS, FloatParameter(7.5f));
    root.SetParameter(CStartNode::R_LOD_ENABLED, BoolParameter(true));
    root.SetParameter(CStartNode::R_LOD_NEAR, FloatParameter(12.5f));
    root.SetParameter(CStartNode::R_LOD_FAR, FloatParameter(40.0f));
    root.SetParameter(CStartNode::R_LOD_BILLBOARD_START, FloatParameter(60.25f));
    root.SetParameter(CStartNode::R_LOD_BILLBOARD_END, FloatParameter(80.0f));
    root.SetParameter(CStartNode::R_FILE_EMBED_GEOMETRY, BoolParameter(false));
    // Comes after the radius is set and before the XML is written, the same order as in the round
    // trip test below.
    root.ComputeSpine();
    // Species goes in before Author, so the check at the end tells key order from insertion order.
    root.GetTreeInformation()[QStringLiteral("Species")] = QStringLiteral("Oak");
    root.GetTreeInformation()[QStringLiteral("Author")] = QStringLiteral("Ann");

    ZelMasterXMLInterface xml;
    xml.NewDocument("Node", "");
    root.WriteExtraXml(xml);
    // Every fallback differs from the expected value, so a missing element fails the check and
    // can't pass by accident. That is why the embedded flag, expected false, is read with a
    // fallback of true.
    EXPECT_EQ(xml.GetChildFloat("m_fRadius", -1.0f), 7.5f);
    EXPECT_TRUE(xml.GetChildBool("LOD_enabled", false));
    EXPECT_EQ(xml.GetChildFloat("LOD_near", -1.0f), 12.5f);
    EXPECT_EQ(xml.GetChildFloat("LOD_far", -1.0f), 40.0f);
    EXPECT_EQ(xml.GetChildFloat("LOD_BB_start", -1.0f), 60.25f);
    EXPECT_EQ(xml.GetChildFloat("LOD_BB_end", -1.0f), 80.0f);
    EXPECT_FALSE(xml.GetChildBool("GeometryEmbedded", true));
    // Entering a child moves the reader's position, so the lookups that follow work inside
    // TreeInfo. The values directly under the node have to be read before this.
    ASSERT_TRUE(xml.EnterChild("TreeInfo"));
    EXPECT_EQ(xml.CountChildren("Item"), 2);
    // In key order.
    ASSERT_TRUE(xml.EnterChild("Item"));
    EXPECT_EQ(xml.GetAttributeString("Key", ""), "Author");
    EXPECT_EQ(xml.GetAttributeString("Value", ""), "Ann");
    // Moves on from the first item to the second without leaving TreeInfo; the attributes read
    // next belong to the new item.
    ASSERT_TRUE(xml.NextSibling());
    EXPECT_EQ(xml.GetAttributeString("Key", ""), "Species");
    EXPECT_EQ(xml.GetAttributeString("Value", ""), "Oak");
}

// Separates what a reader restores from what is merely written. Radius and tree information come
// back, while the level of detail values are in the XML but leave the reading node's parameters
// untouched.
TEST(CStartNode, ExtraXmlRoundTripsRadiusAndTreeInformationOnly)
{
    CCaptureConsoleApp app;
    CStartNode written;
    written.SetParameter(CStartNode::R_RADIUS, FloatParameter(3.25f));
    written.SetParameter(CStartNode::R_LOD_ENABLED, BoolParameter(true));
    written.SetParameter(CStartNode::R_LOD_NEAR, FloatParameter(12.5f));
    written.ComputeSpine();
    written.GetTreeInformation()[QStringLiteral("Height")] = QStringLiteral("12 m");
    // A key and a value outside ASCII make sure that the text survives being saved to a string and
    // parsed again.
    written.GetTreeInformation()[QString::fromUtf8("Gärtner")] = QString::fromUtf8("Jürgen");

    ZelMasterXMLInterface xml;
    xml.NewDocument("Node", "");
    written.WriteExtraXml(xml);
    ZelMasterXMLInterface reread;
    // Goes through the saved text into a second document, so the test covers what a file would
    // hold and not just the state in memory.
    ASSERT_TRUE(reread.LoadFromString(xml.SaveToString()));

    CStartNode read;
    // Reading must replace the map, not add to it: if this entry survived, the comparison with the
    // written map would fail.
    read.GetTreeInformation()[QStringLiteral("Stale")] = QStringLiteral("gone");
    read.ReadExtraXml(reread);
    EXPECT_EQ(read.GetRadius(), 3.25f);
    EXPECT_EQ(read.GetTreeInformation(), written.GetTreeInformation());
    // The settings travel as generator properties: their copies are not read back.
    EXPECT_FALSE(read.GetParameters()[CStartNode::R_LOD_ENABLED].GetBool({}));
    // The writer had 12.5 here. Finding 0 shows that the reader kept its reset value and ignored
    // the copy in the XML.
    EXPECT_EQ(read.GetParameters()[CStartNode::R_LOD_NEAR].GetBaseFloat(), 0.0f);
}

TEST(CStartNode, ReadingTreeInformationDropsEmptyItemsAndKeepsTheLastOfARepeatedKey)
{
    CCaptureConsoleApp app;
    ZelMasterXMLInterface xml;
    // Of the five elements one entry is left. Season has an empty value, the next item has no key,
    // and Other isn't an Item, so all three are skipped. Genus is first set to Quercus and then
    // overwritten by Acer.
    ASSERT_TRUE(xml.LoadFromString("<Node><TreeInfo>"
                                   "<Item Key=\"Season\" Value=\"\"/>"
                                   "<Item Value=\"orphan\"/>"
                                   "<Other Key=\"Ignored\" Value=\"x\"/>"
                                   "<Item Key=\"Genus\" Value=\"Quercus\"/>"
                                   "<Item Key=\"Genus\" Value=\"Acer\"/>"
                                   "</TreeInfo></Node>"));
    CStartNode root;
    root.ReadExtraXml(xml);
    // The document has no radius element, and the radius ends up as 0 and not as the template's
    // default of 10.
    EXPECT_EQ(root.GetRadius(), 0.0f);
    ASSERT_EQ(root.GetTreeInformation().size(), 1u);
    EXPECT_EQ(root.GetTreeInformation().at(QStringLiteral("Genus")).toStdString(), "Acer");
}

// A document without a TreeInfo element counts as one with no entries, so information from before
// the read must not stay behind. The radius is still read, which shows that the missing element
// doesn't stop the rest.
TEST(CStartNode, ReadingWithoutTreeInformationEmptiesTheMap)
{
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.LoadFromString("<Node><m_fRadius>4.5</m_fRadius></Node>"));
    CStartNode root;
    root.GetTreeInformation()[QStringLiteral("Old")] = QStringLiteral("value");
    root.ReadExtraXml(xml);
    EXPECT_EQ(root.GetRadius(), 4.5f);
    EXPECT_TRUE(root.GetTreeInformation().empty());
}
