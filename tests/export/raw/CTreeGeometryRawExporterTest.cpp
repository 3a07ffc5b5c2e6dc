/*
 * Exports small test trees and a large sample as raw XML, then checks the result both as text and
 * as a tree parsed by pugixml. The plain and the game layout are told apart by the elements and
 * vertex lists they hold, and a shared helper compares each object's announced counts with its
 * lists. Other tests compare the output of one thread with that of eight, fill the chunked lists
 * directly, cancel an export halfway, and pin down the number format, the vector packing and the
 * wind element. Each export goes to a temporary folder that vanishes with its test.
 */
#include "export/raw/CTreeGeometryRawExporter.h"

#include "export/raw/CRawListChunks.h"
#include "scene/wind/SWindAnimationState.h"
#include "tests/export/ExportTestGeometry.h"
#include "tests/support/SampleTree.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Splits the list's text at white space and counts the pieces without reading them as numbers. A
// missing element has empty text in pugixml and so counts as 0.
std::size_t CountRawListItems(const pugi::xml_node& list)
{
    std::istringstream stream(list.text().get());
    std::size_t uCount = 0;
    std::string strItem;
    while (stream >> strItem)
        ++uCount;
    return uCount;
}

// Every count in an object agrees with the lists it announces.
void ExpectRawObjectCountsMatch(const pugi::xml_node& object)
{
    SCOPED_TRACE(object.attribute("Name").value());
    // An object without points or vertices passes: pugixml hands back an empty node, which has no
    // children to loop over.
    const pugi::xml_node points = object.child("Points");
    for (const pugi::xml_node& list : points.children())
        EXPECT_EQ(CountRawListItems(list), points.attribute("Count").as_uint()) << list.name();
    const pugi::xml_node vertices = object.child("Vertices");
    for (const pugi::xml_node& list : vertices.children())
        EXPECT_EQ(CountRawListItems(list), vertices.attribute("Count").as_uint()) << list.name();
    for (const char* pFaces : {"Triangles", "Quads"})
        for (const pugi::xml_node& faces : object.children(pFaces))
        {
            // The first letter of the element name picks the corners per face: a Count of 10 needs
            // 30 items under Triangles and 40 under Quads, in both index lists.
            const std::size_t uCorners = faces.attribute("Count").as_uint() * (pFaces[0] == 'T' ? 3 : 4);
            EXPECT_EQ(CountRawListItems(faces.child("PointIndices")), uCorners);
            EXPECT_EQ(CountRawListItems(faces.child("VertexIndices")), uCorners);
        }
}

// The result keeps the blank that ends each item, which is why the expected texts below end in
// one.
std::string RawListText(float fValue)
{
    std::string strList;
    SRawXmlStream::AppendListFloat(strList, fValue);
    return strList;
}
} // namespace

// Byte order mark, comment and escaping are checked in the raw text, because the parser would hide
// them; the structure is checked after parsing.
TEST(CTreeGeometryRawExporter, PlainFileListsTheWholeHierarchy)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    SExportOptions o;
    o.m_eGrouping = 1;
    o.m_bIncludeBones = true;
    SExportTestGeometry test(o);
    // Holds three characters that XML must escape, and is set before the export so that it reaches
    // the file.
    test.m_pGeometry->m_mapMaterials.begin()->second.UserData = "a&b<c>";
    ASSERT_TRUE(test.m_pGeometry->Export((dir.path() + "/tree.xml").toStdString()));

    const std::string strText = ReadExportFile(dir.path() + "/tree.xml");
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(strText.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(strText.find("<!-- Generated using Arborvane tools -->"), std::string::npos);
    EXPECT_NE(strText.find("UserData=\"a&amp;b&lt;c&gt;\""), std::string::npos);
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(strText.c_str()));
    const pugi::xml_node root = xml.child("ArborvaneRaw");
    EXPECT_EQ(root.attribute("VersionMajor").as_int(), 10);
    EXPECT_EQ(root.attribute("VersionMinor").as_int(), 1);
    EXPECT_EQ(root.first_child().name(), std::string("Materials"));
    const pugi::xml_node objects = root.child("Objects");
    std::size_t uObjects = 0;
    for (const pugi::xml_node& object : objects.children("Object"))
    {
        // Counted before the skip below, so that objects without vertices are part of the total
        // that the Count attribute has to match.
        ++uObjects;
        ExpectRawObjectCountsMatch(object);
        if (!object.child("Vertices"))
            continue;
        // The vertex lists start with the normal. A plain file leaves out the binormals, and the
        // bone list is there with m_bIncludeBones set above.
        EXPECT_EQ(std::string(object.child("Vertices").first_child().name()), "NormalX");
        EXPECT_FALSE(object.child("Vertices").child("BinormalX"));
        EXPECT_TRUE(object.child("Vertices").child("BoneID"));
    }
    EXPECT_EQ(uObjects, 3u);
    EXPECT_EQ(objects.attribute("Count").as_uint(), uObjects);
    // The flat list keeps the hierarchy in ParentID: the root has none.
    EXPECT_FALSE(objects.child("Object").attribute("ParentID"));
    EXPECT_EQ(objects.child("Object").next_sibling("Object").attribute("ParentID").as_int(), 0);
    EXPECT_TRUE(root.child("Bones"));
    EXPECT_FALSE(root.child("Wind"));
}

// The lists of a big node are formatted in chunks on all threads: the file does not depend on how
// many there are, and every list still holds one item for each point, vertex or corner.
TEST(CTreeGeometryRawExporter, OneAndEightThreadsWriteTheSameFile)
{
    SSampleTree sample;
    ASSERT_TRUE(sample.Load("Games/Linden.avp"));
    ASSERT_TRUE(sample.Model().ComputeHeadless(0));
    // Every batch in one node, so that its lists span many chunks.
    const auto [strOne, strEight] = ExportOneNodeOnOneAndEightThreads(sample.Model(), "tree.xml");
    // One of the two texts is enough to parse, since the last check demands that the other be
    // identical.
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(strOne.c_str()));
    std::size_t uLargest = 0;
    for (const pugi::xml_node& object : xml.child("ArborvaneRaw").child("Objects").children("Object"))
    {
        ExpectRawObjectCountsMatch(object);
        uLargest = std::max<std::size_t>(uLargest, object.child("Vertices").attribute("Count").as_uint());
    }
    // Guards the test itself: with small nodes, the lists might never be split and the comparison
    // would prove little.
    EXPECT_GT(uLargest, 20000u);
    // Compared whole: a failure would otherwise print both files.
    EXPECT_TRUE(strOne == strEight);
}

// Lists filled in chunks read as lists filled item by item: the same names in the same order, each
// list's items in order, items that fill nothing left out, a list first filled late in its place.
TEST(CRawListChunks, WritesWhatOneSetFilledInOrderWrites)
{
    // An odd number, so that chunks of any even size leave a shorter one at the end.
    constexpr std::size_t kuItems = 50001;
    // Captures nothing and depends on the item number alone, so an item adds the same values
    // whichever chunk it falls in.
    const auto fillItem = [](CRawListSet& lists, std::size_t i)
    {
        // Items 3, 10, 17 and so on add to no list, so a list's length can't be worked out from
        // the item numbers.
        if (i % 7 == 3)
            return;
        lists.Float("Value", float(i) * 0.25f);
        lists.Int("Index", (long long)(i));
        if (i % 2 == 0)
            lists.Int("Even", (long long)(i / 2));
        // A list that only a later chunk starts.
        if (i >= 20000)
            lists.Int("Late", (long long)(i));
    };
    QTemporaryDir dir;
    // Generic, because the single set and the chunks are different types that share a Write call.
    // The writer is closed before the file is read back, so that the text is complete.
    const auto writeLists = [&](const char* pFile, const auto& lists)
    {
        CXmlStreamWriter writer;
        EXPECT_TRUE(writer.Open((dir.path() + pFile).toUtf8().constData(), "", false));
        writer.BeginElement("Lists");
        lists.Write(writer);
        EXPECT_TRUE(writer.Close());
        return ReadExportFile(dir.path() + pFile);
    };
    CRawListSet one(12);
    for (std::size_t i = 0; i < kuItems; ++i)
        fillItem(one, i);
    CRawListChunks chunks;
    chunks.Fill(kuItems, 12, fillItem);
    const std::string strOne = writeLists("/one.xml", one);
    // Items 0, 1, 2, 4 and 5 times 0.25; the 0.75 of item 3 is missing because that item is
    // skipped.
    EXPECT_NE(strOne.find("<Value>0. 0.25 0.5 1. 1.25 "), std::string::npos);
    EXPECT_TRUE(strOne == writeLists("/chunks.xml", chunks));
}

// One game export with collision objects and legacy wind, so that all six top-level elements have
// something to show.
TEST(CTreeGeometryRawExporter, GameFileKeepsTheChosenLodsWithFullVertices)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    SExportOptions o;
    o.m_bGameExport = true;
    o.m_eGroupingLod = 0;
    SExportTestGeometry test(o);
    SExportCollisionObject sphere;
    // The test sets no type: the two objects differ in how far their end lies, 0.001 here against
    // 0.01 below, and the file must call the first a sphere and the second a capsule.
    sphere.m_vecEnd = SVector3(0.001f, 0.0f, 0.0f);
    test.m_pGeometry->AddCollisionObject(sphere);
    SExportCollisionObject capsule;
    capsule.m_vecEnd = SVector3(0.01f, 0.0f, 0.0f);
    test.m_pGeometry->AddCollisionObject(capsule);
    // A legacy wind lays out the per-vertex anchor lists.
    test.m_pGeometry->SetWindStateKind(WIND_KIND_LEGACY_CUSTOM);
    ASSERT_TRUE(test.m_pGeometry->Export((dir.path() + "/tree.xml").toStdString()));

    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_file((dir.path() + "/tree.xml").toUtf8().constData()));
    const pugi::xml_node root = xml.child("ArborvaneRaw");
    const char* apOrder[] = {"Materials", "Wind", "Objects", "CollisionObjects", "Bones", "Spines"};
    std::size_t i = 0;
    // The index moves on with each child until six names are used up. A seventh child would be
    // compared with an empty name and fail, and a missing one leaves the index short of 6 below.
    for (const pugi::xml_node& child : root.children())
        EXPECT_EQ(std::string(child.name()), i < 6 ? apOrder[i++] : "");
    EXPECT_EQ(i, 6u);
    const pugi::xml_node materials = root.child("Materials");
    EXPECT_EQ(materials.attribute("Count").as_uint(), 2u);
    EXPECT_STREQ(materials.child("Material").child("SourceAssets").child("Map").attribute("Name").value(), "Color");

    const pugi::xml_node objects = root.child("Objects");
    EXPECT_TRUE(objects.attribute("LodNear"));
    std::size_t uObjects = 0;
    for (const pugi::xml_node& object : objects.children("Object"))
    {
        ++uObjects;
        ExpectRawObjectCountsMatch(object);
        if (object.child("Vertices"))
        {
            EXPECT_TRUE(object.child("Points").child("LodX"));
            for (const char* pList : {"BinormalX", "TangentZ", "LightmapV", "WindAnchorX", "WindLeaf2", "BoneID"})
                EXPECT_TRUE(object.child("Vertices").child(pList)) << pList;
        }
    }
    // "Highest only": one LOD root and nothing of the other.
    EXPECT_EQ(uObjects, 1u);
    EXPECT_EQ(objects.attribute("Count").as_uint(), uObjects);
    EXPECT_STREQ(objects.child("Object").attribute("Name").value(), "LOD0");

    const pugi::xml_node collision = root.child("CollisionObjects");
    EXPECT_EQ(collision.attribute("Count").as_int(), 2);
    EXPECT_STREQ(collision.child("CollisionObject").attribute("Type").value(), "Sphere");
    EXPECT_STREQ(collision.child("CollisionObject").next_sibling().attribute("Type").value(), "Capsule");
}

// Runs the same cancel for both layouts over a file that already exists. The old content is
// written once, before the loop, as each pass must leave it untouched for the next.
TEST(CTreeGeometryRawExporter, CancelledExportLeavesNoCutOffFile)
{
    QTemporaryDir dir;
    const QString strPath = dir.path() + "/tree.xml";
    WriteExportFile(strPath, "earlier");
    for (const bool bGame : {false, true})
    {
        SCOPED_TRACE(bGame ? "game" : "plain");
        // A new app for each pass, so the message found below belongs to this export.
        CCancellingExportApp app(3);
        SExportOptions o;
        o.m_bGameExport = bGame;
        o.m_eGrouping = 1;
        SExportTestGeometry test(o);
        EXPECT_FALSE(test.m_pGeometry->Export(strPath.toStdString()));
        EXPECT_EQ(ReadExportFile(strPath), "earlier");
        EXPECT_NE(app.TakeText().find("was cancelled"), std::string::npos);
    }
}

TEST(SRawXmlStream, ListNumbersKeepSevenDigitsAndThePoint)
{
    struct SCase
    {
        float m_fValue;
        const char* m_pText;
    };
    // The point stays even with no digits after it, and trailing zeros go. The exponent form
    // starts below 0.1 and above seven whole digits: 0.1 stays plain but 0.05 becomes 5.e-02, and
    // 1234567 stays plain but 12345678 becomes 1.234568e+07. Negative zero keeps its sign.
    const SCase aCases[] = {{1.0f, "1. "},          {0.0f, "0. "},       {-0.25f, "-0.25 "},
                            {0.1f, "0.1 "},         {0.05f, "5.e-02 "},  {1234567.0f, "1234567. "},
                            {12345678.0f, "1.234568e+07 "}, {3.14159265f, "3.141593 "},
                            {-0.0f, "-0. "},        {0.099999994f, "9.999999e-02 "}, {999999.94f, "999999.9 "},
                            {0.123456789f, "0.1234568 "}, {-7.5e-5f, "-7.5e-05 "}};
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pText);
        EXPECT_EQ(RawListText(sCase.m_fValue), sCase.m_pText);
    }
}

// The first component becomes a whole number from 0 to 16, the others 0 to 15 sixteenths and 0 to
// 15 parts of 256. Zero lies halfway, giving 8 for the first and 7.5 cut to 7 for the others. Both
// fractions at their largest sum to 0.99609375, so they don't spill into the whole part.
TEST(SRawXmlStream, PackedVectorsUseSixteenAndFifteenSteps)
{
    EXPECT_FLOAT_EQ(SRawXmlStream::PackUnitVector(1.0f, -1.0f, -1.0f), 16.0f);
    EXPECT_FLOAT_EQ(SRawXmlStream::PackUnitVector(-1.0f, 1.0f, 1.0f), 15.0f / 16.0f + 15.0f / 256.0f);
    EXPECT_FLOAT_EQ(SRawXmlStream::PackUnitVector(0.0f, 0.0f, 0.0f), 8.0f + 7.0f / 16.0f + 7.0f / 256.0f);
}

// Exports one fresh tree for each wind kind and compares the element's version, number of
// attributes and child names in order with a table.
TEST(CTreeGeometryRawExporterGame, WindElementFollowsTheModelsWindMode)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    struct SCase
    {
        int m_nKind;
        const char* m_pVersion;
        std::vector<std::string> m_astrChildren;
        std::size_t m_uAttributes;
    };
    // Repeated names are spelled out because the children are compared one by one: one Options,
    // thirteen Curve, two Branch and two Leaf.
    const std::vector<std::string> astrLegacy = {"Options", "Curve", "Curve", "Curve", "Curve", "Curve", "Curve", "Curve",
                                                 "Curve",   "Curve", "Curve", "Curve", "Curve", "Curve", "Branch", "Branch",
                                                 "Leaf",    "Leaf"};
    // An empty version also stands for an absent attribute, since pugixml returns an empty text
    // for it.
    const SCase aCases[] = {{WIND_KIND_LEGACY_BEST, "7", astrLegacy, 20},
                            {WIND_KIND_GAMES, "9", {"Common", "Shared", "Branch1", "Branch2", "Ripple"}, 1},
                            {WIND_KIND_LUMBERYARD, "", {}, 5},
                            {WIND_KIND_VFX, "", {}, 0}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nKind);
        SExportOptions o;
        o.m_bGameExport = true;
        o.m_fScale = 2.0f;
        SExportTestGeometry test(o);
        // Set after the test geometry is built but before Export, which has to pick up the state
        // as it is then.
        test.m_tree.m_model.GetWindState().m_nKind = c.m_nKind;
        test.m_tree.m_model.GetWindState().m_sLegacy.m_fTreeHeight = 10.0f;
        ASSERT_TRUE(test.m_pGeometry->Export((dir.path() + "/tree.xml").toStdString()));
        pugi::xml_document xml;
        ASSERT_TRUE(xml.load_file((dir.path() + "/tree.xml").toUtf8().constData()));
        const pugi::xml_node wind = xml.child("ArborvaneRaw").child("Wind");
        // Must stop the test here: a missing element would read as no version, no attributes and
        // no children, which is just what the last case expects.
        ASSERT_TRUE(wind);
        EXPECT_STREQ(wind.attribute("Version").value(), c.m_pVersion);
        std::size_t uAttributes = 0;
        for (const pugi::xml_attribute& attribute : wind.attributes())
            uAttributes += attribute ? 1 : 0;
        EXPECT_EQ(uAttributes, c.m_uAttributes);
        std::vector<std::string> astrChildren;
        for (const pugi::xml_node& child : wind.children())
            astrChildren.emplace_back(child.name());
        EXPECT_EQ(astrChildren, c.m_astrChildren);
        if (c.m_nKind == WIND_KIND_LEGACY_BEST)
        {
            EXPECT_STREQ(wind.child("Options").attribute("Preset").value(), "Best");
            EXPECT_TRUE(wind.child("Options").attribute("VFX"));
            // The tree height of 10 times the export scale of 2.
            EXPECT_FLOAT_EQ(wind.attribute("GlobalHeight").as_float(), 20.0f);
            EXPECT_EQ(CountRawListItems(wind.child("Branch").child("Curve")), 10u);
        }
        if (c.m_nKind == WIND_KIND_GAMES)
        {
            EXPECT_EQ(CountRawListItems(wind.child("Ripple").child("Curve")), 20u);
        }
    }
}
