/*
 * Pins down what the root node of a tree promises its callers: its identity, its setting tables,
 * its toolbar groups and the data it keeps in XML. The table tests need no more than a node on the
 * stack. The round-trip test works on whole documents: it moves each setting off its default,
 * saves, loads into a second document and compares, with two helpers choosing new values and
 * reading them in one comparable form. The XML tests call WriteExtraXml and ReadExtraXml directly
 * and show that level-of-detail settings are written there as copies but not taken back.
 */
#include "nodes/structural/CStartNode.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "model/document/CTreeDocument.h"
#include "nodes/NodeTypes.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/nodes/structural/StartNodeTestModel.h"
#include "tests/support/GuidBytes.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace StartNodeTests;

namespace
{
// What a setting holds, as the document writes it.
struct SWrittenSetting
{
    double m_dValue = 0.0;
    double m_dProfile = 0.0;
    QString m_strText;

    bool operator==(const SWrittenSetting&) const = default;
};

// Reads a property into whichever member suits it and leaves the others at their defaults. The
// spline question comes before the type because a spline property can also be of type PT_REAL, and
// the plain GetReal branch would then miss its curve.
SWrittenSetting WrittenSetting(ZelProperty* pProperty)
{
    SWrittenSetting setting;
    if (pProperty->IsSplineProperty())
    {
        auto* pSpline = static_cast<CSplineProperty*>(pProperty);
        setting.m_dValue = pSpline->GetBaseValue();
        // One sample at 0.3 represents the curve, so the preset put in by SetOtherThanDefault must
        // differ from the default curve at that point for the change to show.
        if (pSpline->GetProfileCurve() != nullptr)
            setting.m_dProfile = pSpline->EvaluateProfile(0.3f);
    }
    else if (pProperty->GetType() == PT_STRING)
        setting.m_strText = pProperty->GetString();
    else if (pProperty->GetType() == PT_REAL)
        setting.m_dValue = pProperty->GetReal();
    else
        setting.m_dValue = pProperty->GetRawValue();
    return setting;
}

// A value inside the setting's range that differs from its default.
void SetOtherThanDefault(ZelProperty* pProperty, const SPropertyTemplate& record)
{
    switch (record.m_nType)
    {
    case PT_BOOLEAN:
        pProperty->SetBool(!record.m_defaultValue.GetBool());
        break;
    case PT_INTEGER:
    {
        const qint32 nDefault = record.m_defaultValue.GetInt();
        const qint32 nChoices = qint32(record.m_astrEnumNames.size());
        // Stepping to the next choice wraps round, so a default at the end of the list goes to 0.
        // For the atlas size, default 4 of 11 choices gives (4 + 1) % 11 = 5. With a single choice
        // the remainder would be the default again, hence the condition.
        if (nChoices > 1)
            pProperty->SetInt((nDefault + 1) % nChoices);
        else
            pProperty->SetInt(float(nDefault) + 1.0f <= record.m_fMaximum ? nDefault + 1 : nDefault - 1);
        break;
    }
    case PT_REAL:
    {
        // With a default of 1 and a maximum of 1, 1.25 is too large, so the value becomes 0.75.
        const float fDefault = record.m_defaultValue.GetFloat();
        // A step that keeps inside [minimum, maximum] for the unit ranges too.
        const float fValue = fDefault + 0.25f <= record.m_fMaximum ? fDefault + 0.25f : fDefault - 0.25f;
        auto* pSpline = pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty) : nullptr;
        // A setting without a value row is its curve.
        if (pSpline != nullptr && !record.HasA(SPropertyTemplate::kA5ValueRow))
        {
            // A fatal assertion returns from this helper and not from the test calling it, which
            // is also why the helper has to return void.
            ASSERT_NE(pSpline->GetProfileCurve(), nullptr);
            pSpline->GetProfileCurve()->SetPreset(2);
            // The preset was put into the curve object itself, bypassing the property, so the
            // property is told separately.
            pSpline->ValueChanged();
        }
        else if (pSpline != nullptr)
            pSpline->SetValue(fValue);
        else
            pProperty->SetReal(fValue);
        break;
    }
    default:
        // Ampersand and angle brackets are markup in XML, so text stored that way returns intact
        // if they are escaped on writing and restored on reading.
        pProperty->SetString(QStringLiteral("written & read <back>"));
        break;
    }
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
    ASSERT_EQ(root.GetSeedNames().size(), 1u);
    EXPECT_EQ(root.GetSeedNames()[0].toStdString(), "Random Seeds:Physics");
    EXPECT_NE(root.GetSeedCounter(0), nullptr);
    EXPECT_EQ(root.GetSeedCounter(1), nullptr);
}

TEST(CStartNode, SelectingDoesNotMarkTheRoot)
{
    CStartNode root;
    root.SetSelected(true);
    EXPECT_FALSE(root.IsSelected());
}

// Every setting written with a value other than its default reads back the same from a saved document.
TEST(CStartNode, EverySettingSurvivesTheDocumentRoundTrip)
{
    // Declared first so that it outlives both documents, as locals are destroyed in reverse order
    // of declaration.
    CDocumentTestApp app;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CTreeDocument written;
    app.SetActiveDocument(&written);
    CGenerator* pTree = written.GetModel().GetTreeGenerator();
    ASSERT_NE(pTree, nullptr);
    // The node is a temporary that ends with this statement, so the reference depends on the
    // template table living outside the node.
    const std::vector<SPropertyTemplate>& aRecords = CStartNode().GetPropertyTemplates();
    ASSERT_EQ(aRecords.size(), size_t(CStartNode::RECORD_COUNT));

    for (const SPropertyTemplate& record : aRecords)
    {
        SCOPED_TRACE(record.m_strKey.toStdString());
        ZelProperty* pProperty = pTree->FindProperty(record.m_strKey);
        ASSERT_NE(pProperty, nullptr);
        const SWrittenSetting before = WrittenSetting(pProperty);
        SetOtherThanDefault(pProperty, record);
        // Guards the test itself: if a setter had no effect, the default would be saved and read
        // back, and the later comparison would pass without proving anything.
        EXPECT_FALSE(WrittenSetting(pProperty) == before);
    }
    // Settings react to each other, so the values to compare are taken once all are set.
    std::vector<SWrittenSetting> aWritten;
    for (const SPropertyTemplate& record : aRecords)
        aWritten.push_back(WrittenSetting(pTree->FindProperty(record.m_strKey)));

    const QString strPath = dir.path() + QStringLiteral("/settings.avp");
    ASSERT_TRUE(written.SaveModel(strPath, nullptr));
    CTreeDocument read;
    app.SetActiveDocument(&read);
    ASSERT_TRUE(read.LoadModel(strPath, true));
    CGenerator* pReadTree = read.GetModel().GetTreeGenerator();
    ASSERT_NE(pReadTree, nullptr);
    for (size_t i = 0; i < aRecords.size(); ++i)
    {
        SCOPED_TRACE(aRecords[i].m_strKey.toStdString());
        ZelProperty* pProperty = pReadTree->FindProperty(aRecords[i].m_strKey);
        ASSERT_NE(pProperty, nullptr);
        const SWrittenSetting setting = WrittenSetting(pProperty);
        // Buttons act when pressed and are not kept: they read back unpressed.
        if (pReadTree->IsActionProperty(pProperty))
        {
            EXPECT_FALSE(pProperty->GetBool());
            continue;
        }
        // Exact comparison, so the file has to carry enough digits to restore each number. The
        // members are checked one by one so that a failure names the part that differs.
        EXPECT_EQ(setting.m_dValue, aWritten[i].m_dValue);
        EXPECT_EQ(setting.m_dProfile, aWritten[i].m_dProfile);
        EXPECT_EQ(setting.m_strText, aWritten[i].m_strText);
    }
    // Both documents are destroyed before app when the test ends, so the pointer to the second one
    // is cleared while it is still valid.
    app.SetActiveDocument(nullptr);
}

TEST(CStartNode, EnumerationNamesOfTheChoices)
{
    struct SCase
    {
        int m_nIndex;
        QStringList m_astrNames;
    };
    // The order of names matters because a choice is set as a number: in record 40, choice n
    // stands for 16 times 2 to the power n, from 16 at 0 to 4096 at 8.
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
        EXPECT_TRUE(root.GetPropertyTemplates()[size_t(sCase.m_nIndex)].m_anEnumValues.isEmpty());
    }
}

TEST(CStartNode, AtlasSizesOfferElevenChoicesDefault1024)
{
    CStartNode root;
    const SPropertyTemplate& record = root.GetPropertyTemplates()[CStartNode::R_ATLAS_SIZE];
    // From one entry to the next a single side is halved, width first and then height. Five
    // halvings of each side lead from 4096 to 128, which makes 10 steps and 11 entries.
    const QStringList astrExpected = {"4096x4096", "2048x4096", "2048x2048", "1024x2048", "1024x1024", "512x1024",
                                      "512x512",   "256x512",   "256x256",   "128x256",   "128x128"};
    EXPECT_EQ(record.m_astrEnumNames, astrExpected);
    EXPECT_EQ(record.m_astrEnumNames[record.m_defaultValue.GetInt()].toStdString(), "1024x1024");
}

TEST(CStartNode, DisplayOrderPutsTheScriptButtonFirst)
{
    CStartNode root;
    // Each entry is a record's number and its position is the place on display, so record 61 comes
    // first and record 0 fifth. The numbers 0 to 62 appear once each: a new order moves numbers
    // and neither drops nor repeats one.
    const std::vector<int> anExpected = {61, 30, 31, 32, 0,  1,  2,  62, 46, 45, 10, 8,  3,  4,  5,  6,
                                         7,  9,  39, 51, 47, 48, 53, 49, 50, 52, 58, 59, 34, 35, 36, 60,
                                         40, 41, 42, 54, 55, 56, 57, 18, 33, 16, 15, 13, 17, 11, 38, 12,
                                         14, 37, 44, 26, 29, 27, 28, 19, 20, 43, 21, 22, 23, 24, 25};
    EXPECT_EQ(root.GetPropertyOrder(), anExpected);
}

TEST(CStartNode, ParametersStartResetAndPointAtTheNodesArray)
{
    CStartNode root;
    for (int i = 0; i < CStartNode::RECORD_COUNT; ++i)
    {
        SCOPED_TRACE(i);
        // The array starts at zero and not at the template defaults: the atlas size has default 4
        // in its template, yet its parameter reads 0 here.
        EXPECT_EQ(root.GetParameters()[i].GetRaw(), 0);
        EXPECT_TRUE(root.GetParameters()[i].IsUnedited());
    }
}

TEST(CStartNode, ToolbarGroupsListFourPrefixes)
{
    CStartNode root;
    // Two blank groups go in and four come out, so the call replaces the contents; appending would
    // have given six.
    std::vector<CArborvaneBaseObject::SToolbarGroup> aGroups(2);
    root.BuildToolbarGroups(aGroups, nullptr);
    ASSERT_EQ(aGroups.size(), 4u);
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
    root.SetParameter(CStartNode::R_RADIUS, FloatParameter(7.5f));
    root.SetParameter(CStartNode::R_LOD_ENABLED, BoolParameter(true));
    root.SetParameter(CStartNode::R_LOD_NEAR, FloatParameter(12.5f));
    root.SetParameter(CStartNode::R_LOD_FAR, FloatParameter(40.0f));
    root.SetParameter(CStartNode::R_LOD_BILLBOARD_START, FloatParameter(60.25f));
    root.SetParameter(CStartNode::R_LOD_BILLBOARD_END, FloatParameter(80.0f));
    root.SetParameter(CStartNode::R_FILE_EMBED_GEOMETRY, BoolParameter(false));
    // Runs after the parameters are in place and before writing, since the radius written below
    // has to follow R_RADIUS.
    root.ComputeSpine();
    // Inserted in the reverse of key order, so that the order found in the XML proves sorting and
    // not insertion order.
    root.GetTreeInformation()[QStringLiteral("Species")] = QStringLiteral("Oak");
    root.GetTreeInformation()[QStringLiteral("Author")] = QStringLiteral("Ann");

    ZelMasterXMLInterface xml;
    xml.NewDocument("Node", "");
    root.WriteExtraXml(xml);
    // Each fallback is a value the test would reject, here -1 and for the booleans the opposite
    // truth value, so an element that was not written fails instead of passing by chance. The
    // numbers have exact binary forms and can be compared without tolerance.
    EXPECT_EQ(xml.GetChildFloat("m_fRadius", -1.0f), 7.5f);
    EXPECT_TRUE(xml.GetChildBool("LOD_enabled", false));
    EXPECT_EQ(xml.GetChildFloat("LOD_near", -1.0f), 12.5f);
    EXPECT_EQ(xml.GetChildFloat("LOD_far", -1.0f), 40.0f);
    EXPECT_EQ(xml.GetChildFloat("LOD_BB_start", -1.0f), 60.25f);
    EXPECT_EQ(xml.GetChildFloat("LOD_BB_end", -1.0f), 80.0f);
    EXPECT_FALSE(xml.GetChildBool("GeometryEmbedded", true));
    ASSERT_TRUE(xml.EnterChild("TreeInfo"));
    EXPECT_EQ(xml.CountChildren("Item"), 2);
    // In key order.
    ASSERT_TRUE(xml.EnterChild("Item"));
    EXPECT_EQ(xml.GetAttributeString("Key", ""), "Author");
    EXPECT_EQ(xml.GetAttributeString("Value", ""), "Ann");
    ASSERT_TRUE(xml.NextSibling());
    EXPECT_EQ(xml.GetAttributeString("Key", ""), "Species");
    EXPECT_EQ(xml.GetAttributeString("Value", ""), "Oak");
}

TEST(CStartNode, ExtraXmlRoundTripsRadiusAndTreeInformationOnly)
{
    CCaptureConsoleApp app;
    CStartNode written;
    written.SetParameter(CStartNode::R_RADIUS, FloatParameter(3.25f));
    written.SetParameter(CStartNode::R_LOD_ENABLED, BoolParameter(true));
    written.SetParameter(CStartNode::R_LOD_NEAR, FloatParameter(12.5f));
    written.ComputeSpine();
    written.GetTreeInformation()[QStringLiteral("Height")] = QStringLiteral("12 m");
    written.GetTreeInformation()[QString::fromUtf8("Gärtner")] = QString::fromUtf8("Jürgen");

    ZelMasterXMLInterface xml;
    xml.NewDocument("Node", "");
    written.WriteExtraXml(xml);
    ZelMasterXMLInterface reread;
    ASSERT_TRUE(reread.LoadFromString(xml.SaveToString()));

    CStartNode read;
    // Placed beforehand to show that reading replaces the map: the equality with the written map
    // fails if this entry stays.
    read.GetTreeInformation()[QStringLiteral("Stale")] = QStringLiteral("gone");
    read.ReadExtraXml(reread);
    EXPECT_EQ(read.GetRadius(), 3.25f);
    EXPECT_EQ(read.GetTreeInformation(), written.GetTreeInformation());
    // The settings travel as generator properties: their copies are not read back.
    EXPECT_FALSE(read.GetParameters()[CStartNode::R_LOD_ENABLED].GetBool({}));
    // The XML does hold 12.5 for this distance, so the 0 shows that it was passed over.
    EXPECT_EQ(read.GetParameters()[CStartNode::R_LOD_NEAR].GetBaseFloat(), 0.0f);
}

TEST(CStartNode, ReadingTreeInformationDropsEmptyItemsAndKeepsTheLastOfARepeatedKey)
{
    CCaptureConsoleApp app;
    ZelMasterXMLInterface xml;
    // Five children lead to one entry: Season has no value, the second item has no key, Other is
    // not an Item, and the later Genus overwrites the earlier.
    ASSERT_TRUE(xml.LoadFromString("<Node><TreeInfo>"
                                   "<Item Key=\"Season\" Value=\"\"/>"
                                   "<Item Value=\"orphan\"/>"
                                   "<Other Key=\"Ignored\" Value=\"x\"/>"
                                   "<Item Key=\"Genus\" Value=\"Quercus\"/>"
                                   "<Item Key=\"Genus\" Value=\"Acer\"/>"
                                   "</TreeInfo></Node>"));
    CStartNode root;
    root.ReadExtraXml(xml);
    EXPECT_EQ(root.GetRadius(), 0.0f);
    ASSERT_EQ(root.GetTreeInformation().size(), 1u);
    EXPECT_EQ(root.GetTreeInformation().at(QStringLiteral("Genus")).toStdString(), "Acer");
}

// An absent TreeInfo counts as an empty one, unlike the target node's data, where a missing value
// keeps what the node had.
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
