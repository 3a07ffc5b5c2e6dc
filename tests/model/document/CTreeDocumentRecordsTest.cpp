/*
 * Checks how single object records are written to and read from XML by a document. The fixture
 * keeps one "Blank" generator; a test gives it properties, feeds it a record through
 * ReadIntoBlanks or writes it with WriteObject, and looks at the property or at the stored text
 * found by WrittenValue. The last two tests hand ReadObject records that must create nothing.
 */
#include "model/document/CTreeDocument.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/model/DocumentTestModel.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace
{

// Each test gets a fresh application object, document and generator, so properties created in one
// test do not reach another.
class CTreeDocumentRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The document is made active before the generator is added, and the text is taken last,
        // so a test that checks messages sees its own output.
        m_app.SetActiveDocument(&m_document);
        m_pBlanks = AddLinkedGenerator(m_document.GetModel(), m_document.GetModel().GetTreeGenerator(),
                                       QStringLiteral("Blank"), QStringLiteral("Blanks"));
        ASSERT_NE(m_pBlanks, nullptr);
        m_app.TakeText();
    }
    void TearDown() override { m_app.SetActiveDocument(nullptr); }

    // Reads one generator record given as XML text into the generator.
    void ReadIntoBlanks(const std::string& strProperties)
    {
        ZelMasterXMLInterface xml;
        ASSERT_TRUE(xml.LoadFromString("<Arborvane><Generators><Generator Type=\"Blank\"><Properties>" +
                                       strProperties + "</Properties></Generator></Generators></Arborvane>"));
        ASSERT_TRUE(xml.EnterChild("Generators"));
        ASSERT_TRUE(xml.EnterChild("Generator"));
        // Null is the expected result when a generator is passed in to be filled. Refused records
        // further down give null too, so the return value does not tell success from failure; the
        // tests look at the properties instead.
        EXPECT_EQ(m_document.ReadObject(xml, false, false, m_pBlanks, nullptr), nullptr);
        // The reader must be back on the record it started from, because a caller walking through
        // siblings continues from there.
        EXPECT_EQ(xml.GetName(), "Generator");
    }

    // The stored value text of the property record named strName, or "(none)".
    static std::string WrittenValue(ZelMasterXMLInterface& xml, const char* pName)
    {
        xml.GoToRoot();
        std::string strValue = "(none)";
        if (xml.EnterChild("Generators") && xml.EnterChild("Generator") && xml.EnterChild("Properties") &&
            xml.EnterFirstChild())
        {
            // The loop runs on after a match, so the last of several records with the same name
            // wins. "(none)" stands both for a missing property and for one without a Value.
            do
            {
                if (xml.GetChildString("Name", "") == pName)
                    strValue = xml.GetChildString("Value", "(none)");
            } while (xml.NextSibling());
        }
        xml.GoToRoot();
        return strValue;
    }

    // Declared before m_document and so destroyed after it; TearDown has cleared the active
    // pointer by then.
    CDocumentTestApp m_app;
    CTreeDocument m_document;
    CGenerator* m_pBlanks = nullptr;
};

} // namespace

TEST_F(CTreeDocumentRecordsTest, TemplateWritesDisplacementReferencesAsUnset)
{
    // The two names hold the same words in opposite order, so a match that ignored the order would
    // change the second property as well.
    ZelProperty* pSource = m_pBlanks->CreateProperty(QStringLiteral("Displacement:Bark:Source"), PT_INTEGER, 1);
    ZelProperty* pOther = m_pBlanks->CreateProperty(QStringLiteral("Source:Displacement"), PT_INTEGER, 1);
    ASSERT_TRUE(pSource != nullptr && pOther != nullptr);
    struct SCase
    {
        int m_nValue;
        bool m_bTemplate;
        const char* m_pSource;
        const char* m_pOther;
    };
    // As a template, 3 becomes "-2" under the first name and stays "3" under the second; 0 stays
    // "0" under both. Without the template flag 3 is written unchanged.
    const SCase aCases[] = {{3, true, "-2", "3"}, {0, true, "0", "0"}, {3, false, "3", "3"}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nValue);
        pSource->SetInt(c.m_nValue);
        pOther->SetInt(c.m_nValue);
        ZelMasterXMLInterface xml;
        m_document.WriteRootElement(xml);
        m_document.WriteObject(m_pBlanks, xml, 0, c.m_bTemplate);
        EXPECT_EQ(WrittenValue(xml, "Displacement:Bark:Source"), c.m_pSource);
        // "Source" must come after "Displacement".
        EXPECT_EQ(WrittenValue(xml, "Source:Displacement"), c.m_pOther);
    }
}

TEST_F(CTreeDocumentRecordsTest, ColourTextReadsAsHexadecimalDigits)
{
    ZelProperty* pColour = m_pBlanks->CreateProperty(QStringLiteral("Test:Colour"), PT_COLOR, 1);
    ASSERT_NE(pColour, nullptr);
    struct SCase
    {
        const char* m_pText;
        quint32 m_uValue;
    };
    // "G1" gives 1 because G is no hexadecimal digit and adds nothing, "1f" shows that lower case
    // is read, and empty text gives 0.
    const SCase aCases[] = {{"FF00ff00", 0xFF00FF00u}, {"G1", 0x1u}, {"1f", 0x1Fu}, {"", 0u}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pText);
        ReadIntoBlanks(std::string("<Property><Name>Test:Colour</Name><Value>") + c.m_pText + "</Value></Property>");
        // Compared as unsigned, since 0xFF00FF00 has its top bit set and would be negative as a
        // qint32.
        EXPECT_EQ(quint32(pColour->GetRawValue()), c.m_uValue);
    }
    // Written back as lower-case hexadecimal without leading zeros.
    pColour->SetRawValue(qint32(0x0A0B0C0Du));
    ZelMasterXMLInterface xml;
    m_document.WriteRootElement(xml);
    m_document.WriteObject(m_pBlanks, xml, 0, false);
    EXPECT_EQ(WrittenValue(xml, "Test:Colour"), "a0b0c0d");
}

TEST_F(CTreeDocumentRecordsTest, MultiPropertyRowsFollowTheRecord)
{
    ZelMultiProperty* pList = m_pBlanks->CreateListProperty(QStringLiteral("Test:List"), PT_INTEGER, 1);
    ASSERT_NE(pList, nullptr);
    // Starting from three rows, the first record has to add two and the second has to remove all
    // five.
    ASSERT_TRUE(pList->SetRowCount(3));
    ReadIntoBlanks("<Property><Name>Test:List</Name><MultiPropertyChildren>5</MultiPropertyChildren></Property>");
    EXPECT_EQ(pList->GetRowCount(), 5);
    // Without a row count every row goes.
    ReadIntoBlanks("<Property><Name>Test:List</Name></Property>");
    EXPECT_EQ(pList->GetRowCount(), 0);
}

TEST_F(CTreeDocumentRecordsTest, RevertKeepsSeedsUnlessAllSeedsAreRead)
{
    // The record holds the current seed plus 7, so it differs from the generator's value whatever
    // that is, and a seed that was read cannot be mistaken for one that was kept.
    const qint32 nSeed = IntProperty(m_pBlanks, "Random Seeds:Generation");
    const std::string strRecord =
        "<Property><Name>Random Seeds:Generation</Name><Value>" + std::to_string(nSeed + 7) + "</Value></Property>";
    ReadIntoBlanks(strRecord);
    EXPECT_EQ(IntProperty(m_pBlanks, "Random Seeds:Generation"), nSeed);
    m_document.SetReadAllSeeds(true);
    ReadIntoBlanks(strRecord);
    EXPECT_EQ(IntProperty(m_pBlanks, "Random Seeds:Generation"), nSeed + 7);
}

TEST_F(CTreeDocumentRecordsTest, UnknownRecordIsReportedAndReadsNothing)
{
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.LoadFromString("<Arborvane><Gadget><Name>x</Name></Gadget></Arborvane>"));
    ASSERT_TRUE(xml.EnterChild("Gadget"));
    EXPECT_EQ(m_document.ReadObject(xml, false, true, nullptr, nullptr), nullptr);
    EXPECT_EQ(m_app.TakeText(), "<error>Unknown object [Gadget] found in XML file.\n");
}

TEST_F(CTreeDocumentRecordsTest, LinkWithoutBothEndsIsNotCreated)
{
    // Compared with the earlier count rather than with zero, because the setup has already linked
    // generators in this model.
    const std::size_t nLinks = m_document.GetModel().GetLinks().size();
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.LoadFromString("<Arborvane><Links><Link><SourceGUID>AAAAAAAAAAAAAAAAAAAAAA==</SourceGUID>"
                                   "<TargetGUID>AAAAAAAAAAAAAAAAAAAAAA==</TargetGUID></Link></Links></Arborvane>"));
    ASSERT_TRUE(xml.EnterChild("Links"));
    ASSERT_TRUE(xml.EnterChild("Link"));
    EXPECT_EQ(m_document.ReadObject(xml, false, true, nullptr, nullptr), nullptr);
    EXPECT_EQ(m_document.GetModel().GetLinks().size(), nLinks);
}
