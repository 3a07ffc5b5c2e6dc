/*
 * Exercises an XML document class through its public calls: building and navigating a document
 * with a cursor, typed reads and writes, and saving and loading as plain text, gzip and a
 * compressed memory block. The helpers at the top write one document holding each value type and
 * check it again after loading, and both are tied to one expected text, so the three change
 * together. Other tests load small inline texts or sample files from the data folder, and write
 * only into temporary folders. Tests of failure capture the console output to check the error
 * message, and confirm that no earlier document survives a failed load. The last tests call the
 * Base64 functions directly.
 */
#include "framework/ZelMasterXMLInterface.h"

#include "tests/framework/CaptureConsoleApp.h"
#include "tests/framework/ScopedFileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{

// Ends in a slash, so callers append a bare file name.
const std::string kDataDir = std::string(AV_TEST_DATA_DIR) + "/framework/";

// Returns an empty string both for an empty file and for one that cannot be opened, so a caller
// that depends on the content has to check for that itself. The file is opened without text mode,
// so gzip bytes and line ends arrive unchanged.
std::string ReadFileText(const std::string& strPath)
{
    QFile file(QString::fromUtf8(strPath));
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// The assertions need a void return type, and a failing one leaves only this helper: the calling
// test carries on with whatever is on disk.
void WriteFileText(const std::string& strPath, const std::string& strBytes)
{
    QFile file(QString::fromUtf8(strPath));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(strBytes.data(), qint64(strBytes.size())), qint64(strBytes.size()));
}

// Compresses with zlib's own file interface, independent of the code under test.
void WriteGzip(const std::string& strPath, const std::string& strBytes)
{
    gzFile file = gzopen(strPath.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // gzwrite returns the count of uncompressed bytes it took, and 0 on an error, so the result is
    // compared with the size of the text and not with that of the file.
    ASSERT_EQ(gzwrite(file, strBytes.data(), unsigned(strBytes.size())), int(strBytes.size()));
    // Closing flushes the pending data and writes the gzip trailer, so a write error may only show
    // up here.
    ASSERT_EQ(gzclose(file), Z_OK);
}

// Inflates a whole file into a string. gzread also passes a file without a gzip header through
// unchanged, so a correct result here does not prove that the file was compressed; a caller who
// cares must check the signature too.
std::string ReadGzip(const std::string& strPath)
{
    std::string strText;
    gzFile file = gzopen(strPath.c_str(), "rb");
    if (file == nullptr)
        return strText;
    char achChunk[4096];
    int nRead = 0;
    // A result of 0 means the end and -1 an error. Both stop the loop, so a damaged file gives the
    // text read up to that point.
    while ((nRead = gzread(file, achChunk, sizeof(achChunk))) > 0)
        strText.append(achChunk, size_t(nRead));
    gzclose(file);
    return strText;
}

// Paths reach the class under test as UTF-8 in a std::string, whatever the system's own narrow
// encoding is.
std::string Utf8(const QString& strText)
{
    return strText.toUtf8().toStdString();
}

// Sixteen bytes are five groups of three and one byte over, so the Base64 form has 24 characters
// and ends in two padding signs.
const std::array<uint8_t, 16> kGuid = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                       0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

// One value of every type, as child elements and as attributes.
void WriteEveryType(ZelMasterXMLInterface& xml)
{
    // The empty second argument means that no comment node is written. BeginChild then moves the
    // cursor into the new element, so the setters below write under Values until ExitChild. Their
    // order is the order of the nodes in the expected text.
    xml.NewDocument("Arborvane", "");
    ASSERT_TRUE(xml.BeginChild("Values"));
    EXPECT_TRUE(xml.SetAttributeBool("On", true));
    EXPECT_TRUE(xml.SetAttributeInt("Count", -12));
    // Nine significant digits are what a float needs to read back as the same value, hence
    // 0.100000001 in the file. A double needs seventeen, so 0.1 is written there as
    // 0.10000000000000001.
    EXPECT_TRUE(xml.SetAttributeFloat("Ratio", 0.1f));
    EXPECT_TRUE(xml.SetAttributeString("Label", "a<b & \"c\""));
    EXPECT_TRUE(xml.SetChildBool("Yes", true));
    EXPECT_TRUE(xml.SetChildBool("No", false));
    EXPECT_TRUE(xml.SetChildInt("Zero", 0));
    EXPECT_TRUE(xml.SetChildInt("Min", std::numeric_limits<int>::min()));
    EXPECT_TRUE(xml.SetChildInt("Max", std::numeric_limits<int>::max()));
    EXPECT_TRUE(xml.SetChildFloat("Float", 0.1f));
    EXPECT_TRUE(xml.SetChildFloat("FloatOne", 1.0f));
    EXPECT_TRUE(xml.SetChildFloat("FloatMax", std::numeric_limits<float>::max()));
    EXPECT_TRUE(xml.SetChildFloat("FloatTiny", 1e-30f));
    EXPECT_TRUE(xml.SetChildDouble("Double", 0.1));
    EXPECT_TRUE(xml.SetChildDouble("Third", 1.0 / 3.0));
    EXPECT_TRUE(xml.SetChildDouble("Huge", -1e300));
    EXPECT_TRUE(xml.SetChildString("Text", "a<b> & c"));
    EXPECT_TRUE(xml.SetChildString("Unicode", "Ahornbl\xC3\xA4tter \xE6\x9C\xA8"));
    // An empty string still gives an opening and a closing tag, unlike an element that was never
    // given text, which is written in the short form with a slash.
    EXPECT_TRUE(xml.SetChildString("Empty", ""));
    // The first three bytes encode to AAEC and the single one left over to Aw==, which gives
    // AAECAw==.
    const uint8_t abBlob[4] = {0, 1, 2, 3};
    EXPECT_TRUE(xml.SetChildBinary("Blob", abBlob, sizeof(abBlob)));
    EXPECT_TRUE(xml.SetChildBinary("Guid", kGuid.data(), kGuid.size()));
    EXPECT_TRUE(xml.ExitChild());
}

// The file format: the text form of every value, tab indentation, one node per line.
const char kEveryTypeText[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
    "<Arborvane>\n"
    "\t<Values On=\"true\" Count=\"-12\" Ratio=\"0.100000001\" Label=\"a&lt;b &amp; &quot;c&quot;\">\n"
    "\t\t<Yes>true</Yes>\n"
    "\t\t<No>false</No>\n"
    "\t\t<Zero>0</Zero>\n"
    "\t\t<Min>-2147483648</Min>\n"
    "\t\t<Max>2147483647</Max>\n"
    "\t\t<Float>0.100000001</Float>\n"
    "\t\t<FloatOne>1</FloatOne>\n"
    "\t\t<FloatMax>3.40282347e+38</FloatMax>\n"
    "\t\t<FloatTiny>1e-30</FloatTiny>\n"
    "\t\t<Double>0.10000000000000001</Double>\n"
    "\t\t<Third>0.33333333333333331</Third>\n"
    "\t\t<Huge>-1.0000000000000001e+300</Huge>\n"
    "\t\t<Text>a&lt;b&gt; &amp; c</Text>\n"
    "\t\t<Unicode>Ahornbl\xC3\xA4tter \xE6\x9C\xA8</Unicode>\n"
    "\t\t<Empty></Empty>\n"
    "\t\t<Blob>AAECAw==</Blob>\n"
    "\t\t<Guid>ABEiM0RVZneImaq7zN3u/w==</Guid>\n"
    "\t</Values>\n"
    "</Arborvane>\n";

// Checks a document made by WriteEveryType, whichever way it was loaded. It starts by going to the
// root, so the cursor may be anywhere on entry, and it leaves the cursor on Values.
void ExpectEveryType(const ZelMasterXMLInterface& xml)
{
    // The getters work through the const reference, while moving the cursor needs a mutable
    // object. The cast is valid because the object passed in is not itself declared const.
    ZelMasterXMLInterface& cursor = const_cast<ZelMasterXMLInterface&>(xml);
    ASSERT_TRUE(cursor.GoToRoot());
    ASSERT_TRUE(cursor.EnterChild("Values"));
    EXPECT_TRUE(xml.GetAttributeBool("On", false));
    EXPECT_EQ(xml.GetAttributeInt("Count", 0), -12);
    EXPECT_EQ(xml.GetAttributeFloat("Ratio", 0.0f), 0.1f);
    EXPECT_EQ(xml.GetAttributeString("Label", ""), "a<b & \"c\"");
    EXPECT_TRUE(xml.GetChildBool("Yes", false));
    EXPECT_FALSE(xml.GetChildBool("No", true));
    // The default differs from the stored value here and in the other reads, so a getter that
    // misses the element and falls back to its default fails the check.
    EXPECT_EQ(xml.GetChildInt("Zero", 5), 0);
    EXPECT_EQ(xml.GetChildInt("Min", 0), std::numeric_limits<int>::min());
    EXPECT_EQ(xml.GetChildInt("Max", 0), std::numeric_limits<int>::max());
    EXPECT_EQ(xml.GetChildFloat("Float", 0.0f), 0.1f);
    EXPECT_EQ(xml.GetChildFloat("FloatOne", 0.0f), 1.0f);
    EXPECT_EQ(xml.GetChildFloat("FloatMax", 0.0f), std::numeric_limits<float>::max());
    EXPECT_EQ(xml.GetChildFloat("FloatTiny", 0.0f), 1e-30f);
    EXPECT_EQ(xml.GetChildDouble("Double", 0.0), 0.1);
    EXPECT_EQ(xml.GetChildDouble("Third", 0.0), 1.0 / 3.0);
    EXPECT_EQ(xml.GetChildDouble("Huge", 0.0), -1e300);
    EXPECT_EQ(xml.GetChildString("Text", "x"), "a<b> & c");
    EXPECT_EQ(xml.GetChildString("Unicode", "x"), "Ahornbl\xC3\xA4tter \xE6\x9C\xA8");
    EXPECT_EQ(xml.GetChildString("Empty", "x"), "");
    // Filled with a value that the stored block does not contain, so a byte that was not written
    // shows up.
    uint8_t abBlob[4] = {9, 9, 9, 9};
    EXPECT_TRUE(xml.GetChildBinary("Blob", abBlob, sizeof(abBlob)));
    EXPECT_EQ(std::vector<uint8_t>(abBlob, abBlob + 4), (std::vector<uint8_t>{0, 1, 2, 3}));
    std::array<uint8_t, 16> abGuid{};
    EXPECT_TRUE(xml.GetChildBinary("Guid", abGuid.data(), abGuid.size()));
    EXPECT_EQ(abGuid, kGuid);
}

// An interface loaded with a small document.
void LoadText(ZelMasterXMLInterface& xml, const char* pText)
{
    // On failure the rejected text is printed. The assertion ends only this helper, so the checks
    // in the calling test still run, against an empty interface.
    ASSERT_TRUE(xml.LoadFromString(pText)) << pText;
}

} // namespace

TEST(ZelMasterXMLInterface, NewDocumentWritesDeclarationCommentAndRoot)
{
    ZelMasterXMLInterface xml;
    xml.NewDocument("Grid", "SavedCamera");
    EXPECT_TRUE(xml.IsValid());
    EXPECT_EQ(xml.GetName(), "Grid");
    EXPECT_EQ(xml.GetRootName(), "Grid");
    EXPECT_EQ(xml.SaveToString(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                                  "<!--SavedCamera-->\n"
                                  "<Grid />\n");

    // Called on an object that already holds a document: the old root and its comment are both
    // gone from the output. This is also the std::string overload, and an empty comment adds no
    // line.
    xml.NewDocument(std::string("Arborvane"), std::string());
    EXPECT_EQ(xml.SaveToString(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                                  "<Arborvane />\n");
}

TEST(ZelMasterXMLInterface, WritesEveryValueTypeInItsTextForm)
{
    ZelMasterXMLInterface xml;
    WriteEveryType(xml);
    EXPECT_EQ(xml.SaveToString(), kEveryTypeText);
}

// Saves one document as a plain file, a gzip file and a memory block, then loads each of them, and
// the text itself, into a fresh object. Comparing the raw outputs first separates a fault in
// writing from one in reading.
TEST(ZelMasterXMLInterface, RoundTripsEveryValueTypeThroughEveryForm)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string strPlain = Utf8(dir.filePath("every.xml"));
    const std::string strGzip = Utf8(dir.filePath("every.avp"));

    ZelMasterXMLInterface writer;
    WriteEveryType(writer);
    ASSERT_TRUE(writer.Save(strPlain, false));
    ASSERT_TRUE(writer.Save(strGzip, true));
    size_t nCompressed = 0;
    // The length comes back through the first argument. The block belongs to the caller, who
    // releases it with delete[]; it has to last until the loop below is done, because one of the
    // loaders reads from it.
    uint8_t* pCompressed = writer.SaveToCompressedBuffer(nCompressed, 1);
    ASSERT_NE(pCompressed, nullptr);

    // Both files hold exactly the serialised text; the compressed one as real gzip.
    EXPECT_EQ(ReadFileText(strPlain), kEveryTypeText);
    // The two signature bytes are checked on their own because ReadGzip would accept an
    // uncompressed file as well.
    EXPECT_EQ(ReadFileText(strGzip).substr(0, 2), "\x1F\x8B");
    EXPECT_EQ(ReadGzip(strGzip), kEveryTypeText);

    // Pairs a label for the failure trace with a way to load the document. The loaders capture
    // local variables by reference, so the table must not outlive this test.
    struct SForm
    {
        const char* pLabel;
        std::function<bool(ZelMasterXMLInterface&)> load;
    };
    const SForm aForms[] = {
        {"string", [](ZelMasterXMLInterface& xml) { return xml.LoadFromString(kEveryTypeText); }},
        {"plain file", [&](ZelMasterXMLInterface& xml) { return xml.Load(strPlain); }},
        {"gzip file", [&](ZelMasterXMLInterface& xml) { return xml.Load(strGzip); }},
        {"compressed buffer",
         [&](ZelMasterXMLInterface& xml) { return xml.LoadFromCompressedBuffer(pCompressed, nCompressed); }},
    };
    for (const SForm& form : aForms)
    {
        SCOPED_TRACE(form.pLabel);
        ZelMasterXMLInterface reader;
        ASSERT_TRUE(form.load(reader));
        ExpectEveryType(reader);
    }
    delete[] pCompressed;
}

// Places each text in an attribute and in an element of the same name, so that both families of
// getters are held to the same rules.
TEST(ZelMasterXMLInterface, ReadsTextByTheValueRules)
{
    struct SCase
    {
        const char* pText;
        bool bBool;
        int nInt;
        double dReal;
    };
    // Only the word true, in any mix of case, reads as true; 1 and yes do not. Numbers are taken
    // from the start of the text as far as they go: 2.5e3 is 2 as an int, which stops at the
    // point, and 2500 as a double. An int out of range is clamped to the nearest limit, and text
    // without a number gives 0.
    const SCase aCases[] = {
        {"true", true, 0, 0.0},
        {"TRUE", true, 0, 0.0},
        {"tRuE", true, 0, 0.0},
        {"1", false, 1, 1.0},
        {"yes", false, 0, 0.0},
        {"", false, 0, 0.0},
        {"-17", false, -17, -17.0},
        {" 7", false, 7, 7.0},
        {"2.5e3", false, 2, 2500.0},
        {"0.25", false, 0, 0.25},
        {"99999999999", false, std::numeric_limits<int>::max(), 99999999999.0},
        {"-99999999999", false, std::numeric_limits<int>::min(), -99999999999.0},
        {"abc", false, 0, 0.0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::string("text \"") + c.pText + "\"");
        ZelMasterXMLInterface xml;
        const std::string strXml = std::string("<R V=\"") + c.pText + "\"><V>" + c.pText + "</V></R>";
        LoadText(xml, strXml.c_str());
        // The default is the opposite of the expected result, and 1234 below appears in no row, so
        // a returned default cannot pass for a parsed value.
        EXPECT_EQ(xml.GetChildBool("V", !c.bBool), c.bBool);
        EXPECT_EQ(xml.GetChildInt("V", 1234), c.nInt);
        // The expected value is narrowed in the same way, since 99999999999 has no exact float
        // form and would not equal the double.
        EXPECT_EQ(xml.GetChildFloat("V", 1234.0f), float(c.dReal));
        EXPECT_EQ(xml.GetChildDouble("V", 1234.0), c.dReal);
        EXPECT_EQ(xml.GetChildString("V", "default"), c.pText);
        EXPECT_EQ(xml.GetAttributeBool("V", !c.bBool), c.bBool);
        EXPECT_EQ(xml.GetAttributeInt("V", 1234), c.nInt);
        EXPECT_EQ(xml.GetAttributeFloat("V", 1234.0f), float(c.dReal));
        EXPECT_EQ(xml.GetAttributeString("V", "default"), c.pText);
    }
}

// An element or attribute that is present but empty counts as a value: Count reads as 0 and not as
// the default 7, and as an empty string and not as seven. Only a missing name brings the default
// into play.
TEST(ZelMasterXMLInterface, DefaultAppliesOnlyWhenAbsent)
{
    ZelMasterXMLInterface xml;
    LoadText(xml, "<R Empty=\"\"><Count/><Flag></Flag></R>");
    EXPECT_EQ(xml.GetChildInt("Count", 7), 0);
    EXPECT_EQ(xml.GetChildInt("Missing", 7), 7);
    EXPECT_EQ(xml.GetChildFloat("Count", 7.0f), 0.0f);
    EXPECT_EQ(xml.GetChildDouble("Count", 7.0), 0.0);
    EXPECT_EQ(xml.GetChildString("Count", "seven"), "");
    EXPECT_EQ(xml.GetChildString(std::string("Missing"), std::string("seven")), "seven");
    EXPECT_FALSE(xml.GetChildBool("Flag", true));
    EXPECT_TRUE(xml.GetChildBool("Missing", true));
    EXPECT_EQ(xml.GetAttributeInt("Empty", 7), 0);
    EXPECT_EQ(xml.GetAttributeInt("Missing", 7), 7);
    EXPECT_EQ(xml.GetAttributeString("Missing", "seven"), "seven");
    EXPECT_TRUE(xml.GetAttributeBool("Missing", true));
    EXPECT_EQ(xml.GetAttributeFloat("Missing", 7.0f), 7.0f);

    // A byte block needs its text.
    uint8_t abBuffer[2] = {};
    // Unlike the number getters, which turn empty text into 0, a read of two bytes from an empty
    // element fails.
    EXPECT_FALSE(xml.GetChildBinary("Count", abBuffer, sizeof(abBuffer)));
    EXPECT_FALSE(xml.GetChildBinary("Missing", abBuffer, sizeof(abBuffer)));
}

// Setting a name twice does not update the first value. The element N then exists twice and reads
// as 1, and the attribute A reads as 3 although setting it to 4 also reported success. Code that
// wants to change a value cannot rely on setting it again.
TEST(ZelMasterXMLInterface, SettersAppendAndGettersReadTheFirst)
{
    ZelMasterXMLInterface xml;
    xml.NewDocument("R", "");
    EXPECT_TRUE(xml.SetChildInt("N", 1));
    EXPECT_TRUE(xml.SetChildInt(std::string("N"), 2));
    EXPECT_TRUE(xml.SetAttributeInt("A", 3));
    EXPECT_TRUE(xml.SetAttributeInt("A", 4));
    EXPECT_EQ(xml.CountChildren("N"), 2);
    EXPECT_EQ(xml.GetChildInt("N", 0), 1);
    EXPECT_EQ(xml.GetAttributeInt("A", 0), 3);
    EXPECT_EQ(xml.GetName(), "R"); // setters do not move the cursor
}

// Entering a child compares names with case, while counting children and IsName ignore it. A loop
// that counts and then enters by the same name can therefore find fewer elements than it counted.
TEST(ZelMasterXMLInterface, NamesMatchExactlyWhenEnteringAndIgnoringCaseOtherwise)
{
    ZelMasterXMLInterface xml;
    LoadText(xml, "<R><Name>a</Name><NAME>b</NAME><Other/></R>");
    // Neither Name nor NAME equals name exactly, and the failed call leaves the cursor where it
    // was.
    EXPECT_FALSE(xml.EnterChild("name"));
    EXPECT_EQ(xml.GetName(), "R");
    EXPECT_EQ(xml.CountChildren("name"), 2);
    EXPECT_EQ(xml.CountChildren(std::string("other")), 1);
    ASSERT_TRUE(xml.EnterChild(std::string("NAME")));
    EXPECT_EQ(xml.GetText(), "b");
    EXPECT_TRUE(xml.IsName("name"));
    EXPECT_TRUE(xml.IsName(std::string("Name")));
    // The whole name is compared, so a longer name that merely starts with the element's name does
    // not match.
    EXPECT_FALSE(xml.IsName("Names"));
}

// Counting has to look at the children without moving the caller's position, both on an element
// that has none, where the answer is 0, and on one that has a match.
TEST(ZelMasterXMLInterface, CountChildrenKeepsTheCursor)
{
    ZelMasterXMLInterface xml;
    LoadText(xml, "<R><Leaf/></R>");
    ASSERT_TRUE(xml.EnterChild("Leaf"));
    EXPECT_EQ(xml.CountChildren("Anything"), 0);
    EXPECT_EQ(xml.GetName(), "Leaf");
    ASSERT_TRUE(xml.ExitChild());
    EXPECT_EQ(xml.CountChildren("leaf"), 1);
    EXPECT_EQ(xml.GetName(), "R");
}

TEST(ZelMasterXMLInterface, VisitsChildNodesInOrder)
{
    ZelMasterXMLInterface xml;
    LoadText(xml, "<R><A>1</A><B/><a/></R>");
    ASSERT_TRUE(xml.EnterFirstChild());
    EXPECT_EQ(xml.GetName(), "A");
    // The text of a text-only element is a child node without a name.
    ASSERT_TRUE(xml.EnterFirstChild());
    EXPECT_EQ(xml.GetName(), "");
    EXPECT_EQ(xml.GetText(), "1");
    // A text node has no children. The failed step leaves the cursor on the text, so a single
    // ExitChild is enough to return to A.
    EXPECT_FALSE(xml.EnterFirstChild());
    ASSERT_TRUE(xml.ExitChild());
    // Asking the element itself gives the same text as stepping into its text node.
    EXPECT_EQ(xml.GetText(), "1");

    std::vector<std::string> astrNames = {xml.GetName()};
    // When no sibling is left, NextSibling returns false and stays on the last node, which is why
    // the name is still the lower-case a after the loop.
    while (xml.NextSibling())
        astrNames.push_back(xml.GetName());
    EXPECT_EQ(astrNames, (std::vector<std::string>{"A", "B", "a"}));
    EXPECT_EQ(xml.GetName(), "a");
    ASSERT_TRUE(xml.ExitChild());
    EXPECT_EQ(xml.GetName(), "R");
    // The root is the upper limit: it can be neither left nor stepped past, and the failed calls
    // do not lose the position.
    EXPECT_FALSE(xml.ExitChild());
    EXPECT_FALSE(xml.NextSibling());
    EXPECT_EQ(xml.GetName(), "R");
}

// A sub-root makes the element under the cursor act as the root for every move, so that code
// handed a part of a document cannot wander out of it. Here Extra is the sub-root, with Obj as its
// real parent and Next as its real sibling.
TEST(ZelMasterXMLInterface, SubRootBoundsTheCursor)
{
    ZelMasterXMLInterface xml;
    LoadText(xml, "<R><Obj><Extra><X>1</X></Extra><Next/></Obj></R>");
    ASSERT_TRUE(xml.EnterChild("Obj"));
    ASSERT_TRUE(xml.EnterChild("Extra"));
    ASSERT_TRUE(xml.SetSubRoot());
    EXPECT_EQ(xml.GetRootName(), "Extra");

    ASSERT_TRUE(xml.EnterChild("X"));
    EXPECT_FALSE(xml.SetSubRoot()); // one already set stays
    ASSERT_TRUE(xml.ExitChild());
    EXPECT_EQ(xml.GetName(), "Extra");
    // Obj is the parent in the document, yet the sub-root stops the step just as the real root
    // would.
    EXPECT_FALSE(xml.ExitChild());
    EXPECT_FALSE(xml.NextSibling()); // no escape to the siblings either
    EXPECT_EQ(xml.GetName(), "Extra");

    ASSERT_TRUE(xml.EnterChild("X"));
    // With a sub-root set, this goes to Extra and not to R.
    ASSERT_TRUE(xml.GoToRoot());
    EXPECT_EQ(xml.GetName(), "Extra");

    ASSERT_TRUE(xml.EnterChild("X"));
    // Clearing also moves the cursor, from X up to the former sub-root. Callers can rely on
    // standing on that element afterwards, wherever the code in between left the cursor.
    ASSERT_TRUE(xml.ClearSubRoot());
    EXPECT_EQ(xml.GetName(), "Extra");
    // Nothing is set any more, so a second call reports false.
    EXPECT_FALSE(xml.ClearSubRoot());
    EXPECT_EQ(xml.GetRootName(), "R");
    ASSERT_TRUE(xml.ExitChild());
    EXPECT_EQ(xml.GetName(), "Obj");
    ASSERT_TRUE(xml.GoToRoot());
    EXPECT_EQ(xml.GetName(), "R");
    EXPECT_FALSE(xml.ExitChild());
}

// Each BeginChild needs its own ExitChild, since it moves the cursor into the new element: three
// are opened here and three closed. The fourth exit is refused because the cursor is back on the
// root.
TEST(ZelMasterXMLInterface, WritesNestedChildrenUnderTheCursor)
{
    ZelMasterXMLInterface xml;
    xml.NewDocument("Arborvane", "");
    ASSERT_TRUE(xml.BeginChild("Thing"));
    EXPECT_TRUE(xml.SetChildInt("Size", 2));
    ASSERT_TRUE(xml.BeginChild(std::string("Part")));
    // Attributes go to the element under the cursor, which is Part at this point and not Thing.
    EXPECT_TRUE(xml.SetAttributeString(std::string("Kind"), std::string("leaf")));
    ASSERT_TRUE(xml.ExitChild());
    ASSERT_TRUE(xml.BeginChild("Empty"));
    ASSERT_TRUE(xml.ExitChild());
    ASSERT_TRUE(xml.ExitChild());
    EXPECT_FALSE(xml.ExitChild());
    EXPECT_EQ(xml.SaveToString(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                                  "<Arborvane>\n"
                                  "\t<Thing>\n"
                                  "\t\t<Size>2</Size>\n"
                                  "\t\t<Part Kind=\"leaf\" />\n"
                                  "\t\t<Empty />\n"
                                  "\t</Thing>\n"
                                  "</Arborvane>\n");
}

// The declaration depends on where the document came from: one that was loaded is saved with the
// version only, while one made by NewDocument also states its encoding and the standalone flag.
TEST(ZelMasterXMLInterface, LoadedDocumentSavesWithTheDefaultDeclaration)
{
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.Load(kDataDir + "SmallDocument.xml"));
    EXPECT_EQ(xml.SaveToString(), "<?xml version=\"1.0\"?>\n"
                                  "<Arborvane>\n"
                                  "\t<Name>Small tree</Name>\n"
                                  "\t<Seed>42</Seed>\n"
                                  "\t<Scale>1.5</Scale>\n"
                                  "\t<Generator Kind=\"Branch\" Enabled=\"true\">\n"
                                  "\t\t<Count>3</Count>\n"
                                  "\t\t<Id>AAECAw==</Id>\n"
                                  "\t</Generator>\n"
                                  "</Arborvane>\n");
}

// The caller does not tell Load which format to expect. Equal output from both objects shows that
// they hold the same document, and the reads that follow check its content.
TEST(ZelMasterXMLInterface, GzipAndPlainFilesLoadAlike)
{
    ZelMasterXMLInterface plain;
    ZelMasterXMLInterface gzip;
    ASSERT_TRUE(plain.Load(kDataDir + "SmallDocument.xml"));
    ASSERT_TRUE(gzip.Load(kDataDir + "SmallDocument.avp"));
    EXPECT_EQ(plain.SaveToString(), gzip.SaveToString());
    EXPECT_EQ(gzip.GetRootName(), "Arborvane");
    EXPECT_EQ(gzip.GetChildString("Name", ""), "Small tree");
    EXPECT_EQ(gzip.GetChildInt("Seed", 0), 42);
    EXPECT_EQ(gzip.GetChildFloat("Scale", 0.0f), 1.5f);
    ASSERT_TRUE(gzip.EnterChild("Generator"));
    EXPECT_EQ(gzip.GetAttributeString("Kind", ""), "Branch");
    EXPECT_TRUE(gzip.GetAttributeBool("Enabled", false));
    EXPECT_EQ(gzip.GetChildInt("Count", 0), 3);
}

TEST(ZelMasterXMLInterface, TextInElementsReadsAndSavesTheSame)
{
    ZelMasterXMLInterface nodes;
    ZelMasterXMLInterface inElements;
    // Set before the first load, because it affects how the nodes are built. Text then belongs to
    // its element instead of being a separate child node, while typed reads and saved output stay
    // the same.
    inElements.SetTextInElements(true);
    ASSERT_TRUE(nodes.Load(kDataDir + "SmallDocument.avp"));
    // The setting holds for every later document, not only the next one.
    for (const char* szName : {"SmallDocument.avp", "SmallDocument.xml"})
    {
        SCOPED_TRACE(szName);
        // The first pass ends with the cursor on Id inside Generator. The second can read Name
        // from the root only because a load puts the cursor on the new document's root.
        ASSERT_TRUE(inElements.Load(kDataDir + szName));
        EXPECT_EQ(inElements.SaveToString(), nodes.SaveToString());
        EXPECT_EQ(inElements.GetChildString("Name", ""), "Small tree");
        EXPECT_EQ(inElements.GetChildInt("Seed", 0), 42);
        EXPECT_EQ(inElements.GetChildFloat("Scale", 0.0f), 1.5f);
        ASSERT_TRUE(inElements.EnterChild("Generator"));
        EXPECT_EQ(inElements.GetChildInt("Count", 0), 3);
        ASSERT_TRUE(inElements.EnterFirstChild());
        EXPECT_EQ(inElements.GetName(), "Count");
        // The text is the element's own: there is no nameless child to step into.
        EXPECT_FALSE(inElements.EnterFirstChild());
        EXPECT_EQ(inElements.GetText(), "3");
        ASSERT_TRUE(inElements.NextSibling());
        EXPECT_EQ(inElements.GetName(), "Id");
        EXPECT_FALSE(inElements.NextSibling());
    }
    // The object without the setting serves as the contrast: there, the text of Name is a nameless
    // child that can be entered.
    ASSERT_TRUE(nodes.EnterChild("Name"));
    ASSERT_TRUE(nodes.EnterFirstChild());
    EXPECT_EQ(nodes.GetName(), "");
}

// A file may carry other data after its XML, introduced by a marker text. The tail used here holds
// a NUL, a broken tag and bytes that are not valid UTF-8, each of which would upset the parser if
// it were read.
TEST(ZelMasterXMLInterface, IgnoresEverythingFromTheMarkerOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string strXml = ReadFileText(kDataDir + "SmallDocument.xml");
    // The length is passed because the literal begins with a NUL, where the constructor without a
    // length would stop.
    const std::string strTail = std::string("AVR 06.0.0") + std::string("\0\x01<broken \xFF\x1F\x8B", 12);

    struct SCase
    {
        const char* pLabel;
        std::string strContent;
        bool bGzip;
        bool bLoads;
    };
    // With the marker first, nothing is left in front of it to parse, so the load fails even
    // though a complete document follows. For gzip content the marker is looked for in the
    // inflated text.
    const SCase aCases[] = {
        {"plain, tail after the marker", strXml + strTail, false, true},
        {"gzip, tail after the marker", strXml + strTail, true, true},
        {"plain, marker first", strTail + strXml, false, false},
        {"gzip, marker first", strTail + strXml, true, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pLabel);
        const std::string strPath = Utf8(dir.filePath("marked.avp"));
        if (c.bGzip)
            WriteGzip(strPath, c.strContent);
        else
            WriteFileText(strPath, c.strContent);
        CCaptureConsoleApp app;
        ZelMasterXMLInterface xml;
        EXPECT_EQ(xml.Load(strPath), c.bLoads);
        EXPECT_EQ(xml.IsValid(), c.bLoads);
        if (c.bLoads)
        {
            EXPECT_EQ(xml.GetChildInt("Seed", 0), 42);
            // A successful load must not report the ignored tail.
            EXPECT_EQ(app.TakeText(), "");
        }
        else
        {
            EXPECT_NE(app.TakeText().find("<error>File [" + strPath + "]"), std::string::npos);
        }
    }
}

// Cuts a good file at each length from zero up to the longest that still does damage, and expects
// the same result for all: no document, and an error that names the file.
TEST(ZelMasterXMLInterface, TruncatedFileFailsWithAMessageNamingIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string strPlain = ReadFileText(kDataDir + "SmallDocument.xml");
    const std::string strGzip = ReadFileText(kDataDir + "SmallDocument.avp");
    // ReadFileText gives an empty string when a file cannot be read. The sizes used below would
    // then wrap round to the largest size_t value and the loop would not end.
    ASSERT_FALSE(strPlain.empty());
    ASSERT_FALSE(strGzip.empty());

    struct SCase
    {
        const char* pLabel;
        const std::string& strWhole;
        size_t nLongestDamagedCut; // every shorter cut is damaged too
    };
    // Cutting the plain file at the index of its last bracket drops that bracket and leaves the
    // root unclosed; one byte more would be a complete document. For gzip, even the loss of the
    // last byte breaks the trailer.
    const SCase aCases[] = {
        {"plain", strPlain, strPlain.rfind('>')},
        {"gzip", strGzip, strGzip.size() - 1},
    };
    const std::string strPath = Utf8(dir.filePath("cut.avp"));
    for (const SCase& c : aCases)
    {
        for (size_t nLength = 0; nLength <= c.nLongestDamagedCut; ++nLength)
        {
            SCOPED_TRACE(std::string(c.pLabel) + " cut at " + std::to_string(nLength));
            WriteFileText(strPath, c.strWhole.substr(0, nLength));
            CCaptureConsoleApp app;
            ZelMasterXMLInterface xml;
            // Gives the object a document beforehand, so the checks also show that a failed load
            // drops what was there.
            xml.NewDocument("Previous", "");
            EXPECT_FALSE(xml.Load(strPath));
            EXPECT_FALSE(xml.IsValid());
            EXPECT_EQ(xml.GetChildInt("Seed", -1), -1);
            const std::string strMessage = app.TakeText();
            // Searching backwards from position 0 can match only at the very start, so this tests
            // for a prefix.
            EXPECT_EQ(strMessage.rfind("<error>File [" + strPath + "] ", 0), 0u) << strMessage;
        }
    }
}

TEST(ZelMasterXMLInterface, GarbageFailsWithAMessageNamingIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string strGzip = ReadFileText(kDataDir + "SmallDocument.avp");
    // Keeps the two edits below apart: with at least 41 bytes, the middle one lies beyond the ten
    // fixed header bytes and before the eight trailer bytes.
    ASSERT_GT(strGzip.size(), 40u);

    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    std::string strNoise(400, '\0');
    for (char& ch : strNoise)
        ch = char(random() & 0xFF);
    std::string strFlipped = strGzip;
    strFlipped[strFlipped.size() / 2] = char(strFlipped[strFlipped.size() / 2] ^ 0x5A);
    std::string strBadChecksum = strGzip;
    // A gzip file ends with a four-byte checksum and a four-byte length. The eighth byte from the
    // end is thus the first of the checksum: the data still inflates completely, and only the
    // final comparison can detect the change.
    strBadChecksum[strBadChecksum.size() - 8] = char(strBadChecksum[strBadChecksum.size() - 8] ^ 0x01);

    struct SCase
    {
        const char* pLabel;
        std::string strBytes;
    };
    const SCase aCases[] = {
        {"random bytes", strNoise},
        {"gzip signature, then noise", std::string("\x1F\x8B\x08\x00", 4) + strNoise},
        {"gzip with a flipped byte", strFlipped},
        {"gzip with a wrong checksum", strBadChecksum},
        {"text", "Just some words, no markup."},
        {"only NUL bytes", std::string(64, '\0')},
        {"mismatched tags", "<Arborvane><Name>x</Nam></Arborvane>"},
    };
    const std::string strPath = Utf8(dir.filePath("garbage.avp"));
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pLabel);
        WriteFileText(strPath, c.strBytes);
        CCaptureConsoleApp app;
        ZelMasterXMLInterface xml;
        EXPECT_FALSE(xml.Load(strPath));
        EXPECT_FALSE(xml.IsValid());
        const std::string strMessage = app.TakeText();
        EXPECT_EQ(strMessage.rfind("<error>File [" + strPath + "] ", 0), 0u) << strMessage;
    }
}

// A file that does not exist is not reported on the console, unlike a damaged one, so the return
// value is the only sign. The previous document is dropped all the same.
TEST(ZelMasterXMLInterface, MissingFileFailsQuietly)
{
    CCaptureConsoleApp app;
    ZelMasterXMLInterface xml;
    xml.NewDocument("Previous", "");
    EXPECT_FALSE(xml.Load(kDataDir + "NoSuchDocument.avp"));
    EXPECT_FALSE(xml.IsValid());
    EXPECT_EQ(app.TakeText(), "");
}

// After the failed parse N reads as the default -1 and not as the 5 from before, so neither the
// old document nor part of the new one remains. Empty and null texts fail in the same way.
TEST(ZelMasterXMLInterface, FailedParseLeavesTheInterfaceEmpty)
{
    ZelMasterXMLInterface xml;
    LoadText(xml, "<R><N>5</N></R>");
    EXPECT_FALSE(xml.LoadFromString("<R><N>5</N>"));
    EXPECT_FALSE(xml.IsValid());
    EXPECT_EQ(xml.GetChildInt("N", -1), -1);
    EXPECT_FALSE(xml.LoadFromString(""));
    EXPECT_FALSE(xml.LoadFromString(nullptr));
    EXPECT_FALSE(xml.IsValid());
}

// Calls the interface with no document, once as constructed and once after Clear, which must
// behave alike: moves and setters return false, and getters return the default they are given.
TEST(ZelMasterXMLInterface, DoesNothingWithoutADocument)
{
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        SCOPED_TRACE(nPass == 0 ? "new interface" : "after Clear");
        ZelMasterXMLInterface xml;
        if (nPass == 1)
        {
            xml.NewDocument("R", "");
            xml.Clear();
        }
        uint8_t nByte = 0x77;
        EXPECT_FALSE(xml.IsValid());
        EXPECT_FALSE(xml.BeginChild("A"));
        EXPECT_FALSE(xml.EnterChild("A"));
        EXPECT_FALSE(xml.EnterFirstChild());
        EXPECT_FALSE(xml.NextSibling());
        EXPECT_FALSE(xml.ExitChild());
        EXPECT_FALSE(xml.GoToRoot());
        EXPECT_FALSE(xml.SetSubRoot());
        EXPECT_FALSE(xml.ClearSubRoot());
        EXPECT_EQ(xml.CountChildren("A"), 0);
        EXPECT_EQ(xml.GetName(), "");
        // GetName returns an empty string here, but having no element is not the same as having an
        // empty name.
        EXPECT_FALSE(xml.IsName(""));
        EXPECT_EQ(xml.GetRootName(), "");
        EXPECT_EQ(xml.GetText(), "");
        EXPECT_FALSE(xml.SetChildBool("A", true));
        EXPECT_FALSE(xml.SetChildInt("A", 1));
        EXPECT_FALSE(xml.SetChildFloat("A", 1.0f));
        EXPECT_FALSE(xml.SetChildDouble("A", 1.0));
        EXPECT_FALSE(xml.SetChildString("A", "x"));
        EXPECT_FALSE(xml.SetChildBinary("A", &nByte, 1));
        EXPECT_FALSE(xml.SetAttributeBool("A", true));
        EXPECT_FALSE(xml.SetAttributeInt("A", 1));
        EXPECT_FALSE(xml.SetAttributeFloat("A", 1.0f));
        EXPECT_FALSE(xml.SetAttributeString("A", "x"));
        EXPECT_TRUE(xml.GetChildBool("A", true));
        EXPECT_EQ(xml.GetChildInt("A", 3), 3);
        EXPECT_EQ(xml.GetChildFloat("A", 3.0f), 3.0f);
        EXPECT_EQ(xml.GetChildDouble("A", 3.0), 3.0);
        EXPECT_EQ(xml.GetChildString("A", "d"), "d");
        EXPECT_FALSE(xml.GetChildBinary("A", &nByte, 1));
        // The failed read has left the caller's buffer alone.
        EXPECT_EQ(nByte, 0x77);
        EXPECT_EQ(xml.GetAttributeInt("A", 3), 3);
        EXPECT_EQ(xml.GetAttributeString("A", "d"), "d");
        EXPECT_EQ(xml.SaveToString(), "");
        // Having nothing to save is a failure, and it must be noticed before a file is created.
        EXPECT_FALSE(xml.Save(Utf8(QDir::temp().filePath("never-written.avp")), true));
        EXPECT_FALSE(QFile::exists(QDir::temp().filePath("never-written.avp")));
    }
}

TEST(ZelMasterXMLInterface, SaveReplacesTheFileAndLeavesNothingBeside)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The name contains a character outside ASCII, so the path has to be treated as UTF-8 both
    // when saving and when loading.
    const std::string strPath = Utf8(dir.filePath("B\xC3\xA4ume.avp"));
    // The second pass saves over the file from the first, and the fresh reader must see the new
    // value.
    for (int nValue : {1, 2})
    {
        ZelMasterXMLInterface xml;
        xml.NewDocument("Arborvane", "");
        xml.SetChildInt("Value", nValue);
        ASSERT_TRUE(xml.Save(strPath, true));
        ZelMasterXMLInterface reader;
        ASSERT_TRUE(reader.Load(strPath));
        EXPECT_EQ(reader.GetChildInt("Value", 0), nValue);
    }
    // Hidden files are listed too, so a temporary file left behind by saving would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"B\u00e4ume.avp"});
}

// Save does not create the folders of a path. It reports the failure both through its return value
// and on the console.
TEST(ZelMasterXMLInterface, SaveIntoAMissingFolderFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string strPath = Utf8(dir.filePath("no/such/folder/tree.avp"));
    for (bool bCompressed : {true, false})
    {
        SCOPED_TRACE(bCompressed ? "gzip" : "plain");
        CCaptureConsoleApp app;
        ZelMasterXMLInterface xml;
        xml.NewDocument("Arborvane", "");
        EXPECT_FALSE(xml.Save(strPath, bCompressed));
        EXPECT_EQ(app.TakeText().rfind("<error>File [" + strPath + "] could not be written", 0), 0u);
        EXPECT_FALSE(QFile::exists(QString::fromUtf8(strPath)));
    }
}

TEST(ZelMasterXMLInterface, FailedWriteKeepsThePreviousFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string strPath = Utf8(dir.filePath("tree.avp"));
    ZelMasterXMLInterface previous;
    previous.NewDocument("Arborvane", "");
    previous.SetChildString("Name", "previous");
    ASSERT_TRUE(previous.Save(strPath, true));
    // Kept as raw bytes, so the comparison after each failed save is exact and does not depend on
    // loading the file.
    const std::string strPrevious = ReadFileText(strPath);

    // Random bytes do not compress, so the document cannot fit under the limit either way.
    std::vector<uint8_t> abNoise(64 * 1024);
    std::mt19937 random(7);
    for (uint8_t& b : abNoise)
        b = uint8_t(random());
    ZelMasterXMLInterface big;
    big.NewDocument("Arborvane", "");
    // Base64 turns the 65536 bytes into 87384 characters, and gzip can at best win back roughly
    // that growth. Both forms stay far above the limit of 16384 bytes set below.
    big.SetChildBinary("Noise", abNoise.data(), abNoise.size());

    for (bool bCompressed : {true, false})
    {
        SCOPED_TRACE(bCompressed ? "gzip" : "plain");
        CCaptureConsoleApp app;
        // Starts as true, the opposite of what is expected, and is declared outside the block so
        // that it can be checked after the limit object is gone.
        bool bSaved = true;
        {
            // The inner block destroys the limit before the checks below read files and the
            // captured text.
            CScopedFileSizeLimit limit(16 * 1024);
            // Lowering the soft limit needs no privilege.
            ASSERT_TRUE(limit.IsActive());
            bSaved = big.Save(strPath, bCompressed);
        }
        EXPECT_FALSE(bSaved);
        EXPECT_EQ(app.TakeText().rfind("<error>File [" + strPath + "] could not be written", 0), 0u);
        // The old file is gzip, so this also shows that a failed plain save has not touched it.
        EXPECT_EQ(ReadFileText(strPath), strPrevious);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tree.avp"});
    }
}

// The block begins with the length of the uncompressed text, four bytes with the highest first,
// followed by the zlib data. That is the layout of qCompress, so qUncompress can serve as an
// independent reader.
TEST(ZelMasterXMLInterface, CompressedBufferHoldsTheTextInQtLayout)
{
    ZelMasterXMLInterface xml;
    WriteEveryType(xml);
    size_t nLength = 99;
    uint8_t* pBlock = xml.SaveToCompressedBuffer(nLength, 1);
    ASSERT_NE(pBlock, nullptr);
    // The four length bytes are read next, so the block has to be longer than they are.
    ASSERT_GT(nLength, 4u);
    const size_t nText = (size_t(pBlock[0]) << 24) | (size_t(pBlock[1]) << 16) | (size_t(pBlock[2]) << 8) | pBlock[3];
    EXPECT_EQ(nText, std::strlen(kEveryTypeText));
    const QByteArray text = qUncompress(pBlock, qsizetype(nLength));
    EXPECT_EQ(text.toStdString(), kEveryTypeText);
    delete[] pBlock;
}

TEST(ZelMasterXMLInterface, DamagedCompressedBufferFails)
{
    ZelMasterXMLInterface source;
    WriteEveryType(source);
    size_t nLength = 0;
    uint8_t* pBlock = source.SaveToCompressedBuffer(nLength, 1);
    ASSERT_NE(pBlock, nullptr);
    // Copied into a vector so the block can be released at once and each case can damage its own
    // copy.
    const std::vector<uint8_t> abValid(pBlock, pBlock + nLength);
    delete[] pBlock;

    std::vector<uint8_t> abHugeClaim = abValid;
    // The length field now claims 4294967295 bytes while the data behind it is unchanged, so the
    // claim must not be taken at its word.
    abHugeClaim[0] = abHugeClaim[1] = abHugeClaim[2] = abHugeClaim[3] = 0xFF;
    std::vector<uint8_t> abCut(abValid.begin(), abValid.begin() + abValid.size() / 2);
    std::vector<uint8_t> abNotXml;
    {
        // A block that is sound in itself and inflates without error, so the failure has to come
        // from parsing the text.
        const QByteArray words = qCompress(QByteArray("no markup here"), 1);
        abNotXml.assign(words.begin(), words.end());
    }

    struct SCase
    {
        const char* pLabel;
        std::vector<uint8_t> abBytes;
    };
    const SCase aCases[] = {
        {"too short", {0, 0}},
        {"claims 4 GB", abHugeClaim},
        {"cut in half", abCut},
        {"not XML", abNotXml},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pLabel);
        ZelMasterXMLInterface xml;
        xml.NewDocument("Previous", "");
        EXPECT_FALSE(xml.LoadFromCompressedBuffer(c.abBytes.data(), c.abBytes.size()));
        EXPECT_FALSE(xml.IsValid());
    }
    ZelMasterXMLInterface xml;
    // A null pointer is refused even when the length given with it is not zero.
    EXPECT_FALSE(xml.LoadFromCompressedBuffer(nullptr, 10));
}

TEST(ZelMasterXMLInterface, BinaryRoundTripsAndRefusesImpossibleLengths)
{
    std::vector<uint8_t> abBytes(1001);
    // The multiplier is odd, so the pattern runs through all 256 byte values before it repeats.
    // The size matters as well: 1001 is 333 groups of three and two bytes over, so the last group
    // is padded.
    for (size_t i = 0; i < abBytes.size(); ++i)
        abBytes[i] = uint8_t(i * 37 + 11);
    ZelMasterXMLInterface xml;
    xml.NewDocument("R", "");
    ASSERT_TRUE(xml.SetChildBinary("Blob", abBytes.data(), abBytes.size()));
    ASSERT_TRUE(xml.SetChildBinary("None", nullptr, 0));
    // The argument is evaluated first, so the text is complete before the load replaces the
    // document it was made from.
    ASSERT_TRUE(xml.LoadFromString(xml.SaveToString()));

    std::vector<uint8_t> abRead(abBytes.size());
    EXPECT_TRUE(xml.GetChildBinary("Blob", abRead.data(), abRead.size()));
    EXPECT_EQ(abRead, abBytes);
    // A block of length zero was written from a null pointer and can be read into one, although
    // its element has no text.
    EXPECT_TRUE(xml.GetChildBinary("None", nullptr, 0));

    // A length the text cannot hold is refused before a byte is written.
    uint8_t abSmall[4] = {5, 5, 5, 5};
    // The largest possible length would slip through if the number of characters needed were
    // computed with a wrap-around.
    EXPECT_FALSE(xml.GetChildBinary("Blob", abSmall, std::numeric_limits<size_t>::max()));
    // The blob takes 1336 characters with padding, which is room for at most 1002 bytes. The 1004
    // asked for here would need 1339.
    EXPECT_FALSE(xml.GetChildBinary("Blob", abSmall, abBytes.size() + 3));
    EXPECT_EQ(std::vector<uint8_t>(abSmall, abSmall + 4), (std::vector<uint8_t>{5, 5, 5, 5}));
}

TEST(ZelMasterXMLInterface, NumbersIgnoreTheProcessLocale)
{
    // Systems differ in how they spell the encoding, so both forms are tried for each language.
    // The first one that can be set is used.
    const char* const apLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string strOld = std::setlocale(LC_NUMERIC, nullptr);
    bool bSet = false;
    for (const char* pLocale : apLocales)
        if (std::setlocale(LC_NUMERIC, pLocale) != nullptr)
        {
            bSet = true;
            break;
        }
    // Without such a locale the test would prove nothing, so it fails instead of passing.
    ASSERT_TRUE(bSet) << "no locale with a decimal comma is installed";

    ZelMasterXMLInterface xml;
    xml.NewDocument("R", "");
    xml.SetChildFloat("F", 0.5f);
    xml.SetChildDouble("D", 2.25);
    const std::string strText = xml.SaveToString();
    const bool bLoaded = xml.LoadFromString(strText);
    const float fRead = xml.GetChildFloat("F", 0.0f);
    const double dRead = xml.GetChildDouble("D", 0.0);
    // The locale applies to the whole process. It is restored before the first check on the
    // results, since a failing assertion leaves the test early and would pass the decimal comma on
    // to later tests.
    std::setlocale(LC_NUMERIC, strOld.c_str());

    EXPECT_NE(strText.find("<F>0.5</F>"), std::string::npos);
    EXPECT_NE(strText.find("<D>2.25</D>"), std::string::npos);
    ASSERT_TRUE(bLoaded);
    EXPECT_EQ(fRead, 0.5f);
    EXPECT_EQ(dRead, 2.25);
}

TEST(ZelMasterXMLInterface, Base64EncodesStandardGroups)
{
    struct SCase
    {
        std::vector<uint8_t> abBytes;
        const char* pText;
    };
    // A single byte gives two characters and two padding signs: 0x40 splits into 010000, which is
    // Q, and 000000, which is A. The bytes FB FF BF split into 62, 63, 62 and 63, and so cover the
    // last two characters of the alphabet.
    const SCase aCases[] = {
        {{}, ""},
        {{0x40}, "QA=="},
        {{0x40, 0x41}, "QEE="},
        {{0, 1, 2, 3}, "AAECAw=="},
        {{0xFB, 0xFF, 0xBF}, "+/+/"},
        {std::vector<uint8_t>(kGuid.begin(), kGuid.end()), "ABEiM0RVZneImaq7zN3u/w=="},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pText);
        // Starts with text in it to show that encoding replaces the output and does not append to
        // it.
        std::string strText = "old contents";
        EXPECT_TRUE(Base64Encode(c.abBytes.data(), c.abBytes.size(), strText));
        EXPECT_EQ(strText, c.pText);
    }
}

TEST(ZelMasterXMLInterface, Base64DecodesIntoExactlyTheRequestedLength)
{
    struct SCase
    {
        const char* pText;
        size_t nLength;
        bool bDecodes;
        std::vector<uint8_t> abExpected;
    };
    // A length of n bytes needs n * 8 / 6 characters, rounded up: two bytes need three, so QQ is
    // too short. A padding sign counts as six zero bits, so the eight characters of AAECAw== can
    // fill six bytes, the last two being zero, but not seven. Line breaks, blanks and other
    // foreign characters fail when they fall within the needed part.
    const SCase aCases[] = {
        {"QA==", 1, true, {0x40}},
        {"Q==", 1, true, {0x40}},
        {"QQ", 2, false, {}},
        {"AAECAw==", 4, true, {0, 1, 2, 3}},
        {"AAECAw==", 6, true, {0, 1, 2, 3, 0, 0}},
        {"AAECAw==", 7, false, {}},
        {"AAEC\nAw==", 4, false, {}},
        {"AA EC", 3, false, {}},
        {"AA*C", 3, false, {}},
        {"AAECAw==", 2, true, {0, 1}},
        {"QA==!!", 1, true, {0x40}}, // characters past the last needed one are not read
        {"", 0, true, {}},
        {"", 1, false, {}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::string("\"") + c.pText + "\" into " + std::to_string(c.nLength));
        // One extra byte serves as a guard behind the requested length, and it also gives the
        // zero-length cases a real buffer.
        std::vector<uint8_t> abBuffer(c.nLength + 1, 0xEE);
        EXPECT_EQ(Base64Decode(c.pText, abBuffer.data(), c.nLength), c.bDecodes);
        if (c.bDecodes)
        {
            EXPECT_EQ(std::vector<uint8_t>(abBuffer.begin(), abBuffer.begin() + c.nLength), c.abExpected);
        }
        EXPECT_EQ(abBuffer[c.nLength], 0xEE); // nothing past the requested length
    }
}

// The limit applies to the inflated text, so the plain and the gzip file are refused and accepted
// at the same value. It is inclusive: 220 is one byte too few for this document and 221 is just
// enough.
TEST(ZelMasterXMLInterface, BoundedLoadRefusesTextPastItsLimit)
{
    CCaptureConsoleApp app;
    for (const char* szName : {"SmallDocument.xml", "SmallDocument.avp"})
    {
        SCOPED_TRACE(szName);
        const std::string strPath = kDataDir + szName;
        ZelMasterXMLInterface xml;
        // The text is 221 bytes once inflated, whatever the file's size.
        EXPECT_FALSE(xml.Load(strPath.c_str(), 220));
        EXPECT_FALSE(xml.IsValid());
        EXPECT_NE(app.TakeText().find("is too large to load"), std::string::npos);
        // The same object is used again, which shows that a refused load does not prevent a later
        // one.
        EXPECT_TRUE(xml.Load(strPath.c_str(), 221));
        EXPECT_EQ(xml.GetChildInt("Seed", 0), 42);
    }
}
