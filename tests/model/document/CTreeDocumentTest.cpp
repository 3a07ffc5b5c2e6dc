/*
 * Checks CTreeDocument calls whose results need no undo history: title building, GUID lookups,
 * static text helpers for counts, versions and file names, and the attributes of the saved root
 * element. The tests are table driven where one call has many edge cases, and SCOPED_TRACE names
 * the failing row. Tests that build a document create a CDocumentTestApp first, and the lookup by
 * GUID text also makes its document the active one for as long as it runs.
 */
#include "model/document/CTreeDocument.h"

#include "framework/ZelMasterXMLInterface.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "tests/model/DocumentTestApp.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace
{

// Encodes the raw bytes of the GUID, not a printed form with dashes, because that is the text the
// string lookups decode.
std::string GuidText(const SGUID& guid)
{
    std::string strText;
    Base64Encode(&guid, sizeof(guid), strText);
    return strText;
}

} // namespace

TEST(CTreeDocument, TitleFollowsFileNameAndChangedFlag)
{
    struct SCase
    {
        const char* m_pFileName;
        bool m_bChanged;
        const char* m_pTitle;
    };
    // Both slash styles must be cut off, whatever platform runs the test, and a bare file name
    // stays whole. The star follows the changed flag alone.
    const SCase aCases[] = {
        {"/trees/oak.avp", true, "oak.avp*"},
        {"/trees/oak.avp", false, "oak.avp"},
        {"C:\\trees\\elm.avp", false, "elm.avp"},
        {"pine.avp", true, "pine.avp*"},
        {"", false, "New Arborvane"},
        {"", true, "New Arborvane*"},
    };
    CDocumentTestApp app;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pFileName);
        // A fresh document for each row, so no title or flag carries over from the row before.
        CTreeDocument document;
        document.SetFileName(QString::fromLatin1(c.m_pFileName));
        document.SetChanged(c.m_bChanged);
        document.UpdateTitle();
        EXPECT_EQ(document.GetName(), QString::fromLatin1(c.m_pTitle));
    }
}

TEST(CTreeDocument, GuidTextLookupDecodesBase64OfSixteenBytes)
{
    CDocumentTestApp app;
    CTreeDocument document;
    app.SetActiveDocument(&document);
    CGenerator* pTree = document.GetModel().GetTreeGenerator();
    ASSERT_NE(pTree, nullptr);
    const std::string strGuid = GuidText(pTree->GetGUID());
    // Sixteen bytes are 128 bits, which take 22 Base64 characters plus two of padding.
    ASSERT_EQ(strGuid.size(), 24u);

    struct SCase
    {
        std::string m_strText;
        bool m_bFound;
    };
    // The first 22 characters already hold all sixteen bytes, so damaged padding is harmless,
    // while 20 characters decode to only 15 bytes and must fail. A character outside the Base64
    // alphabet, such as the star, must fail too.
    const SCase aCases[] = {
        {strGuid, true},
        // Characters after the sixteenth byte are not looked at.
        {strGuid.substr(0, 22) + "!!", true},
        {strGuid.substr(0, 20), false},
        {"", false},
        {"&$UNKNOWN&$", false},
        {"*" + strGuid.substr(1), false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_strText);
        EXPECT_EQ(document.FindGenerator(c.m_strText), c.m_bFound ? pTree : nullptr);
    }
    // The GUID belongs to a generator, so the lookups for other kinds of object must not answer to
    // it.
    EXPECT_EQ(document.FindLink(strGuid), nullptr);
    EXPECT_EQ(document.FindForce(strGuid), nullptr);
    EXPECT_EQ(document.FindCollisionObject(strGuid), nullptr);
    EXPECT_EQ(document.FindSceneCamera(strGuid), nullptr);
    // The document is destroyed before the app, being declared after it, so the app must let go of
    // the pointer first.
    app.SetActiveDocument(nullptr);
}

TEST(CTreeDocument, NodeFoundByGuidBelowTheRootGenerator)
{
    CDocumentTestApp app;
    CTreeDocument document;
    CNode* pStart = document.GetModel().GetStartNode();
    ASSERT_NE(pStart, nullptr);
    EXPECT_EQ(document.FindNodeByGuid(pStart->GetGUID()), pStart);
    EXPECT_EQ(document.FindNodeByGuid(SGUID()), nullptr);
}

TEST(CTreeDocument, AttachUndoDataWithEmptyUndoStackKeepsNothing)
{
    CDocumentTestApp app;
    CTreeDocument document;
    const char achData[4] = {1, 2, 3, 4};
    // Zero means that nothing was kept; real handles count from 1.
    EXPECT_EQ(document.AttachUndoData(achData, sizeof(achData)), 0);
    EXPECT_TRUE(document.GetUndoSteps().empty());
}

TEST(CTreeDocument, FormatCompactCount)
{
    struct SCase
    {
        int m_nCount;
        const char* m_pText;
    };
    // A count moves to the next unit above 850 of the current one, not at 1000: 850 stays as it
    // is, 851 becomes 1k, and 900000000 becomes 1B. The scaled value is rounded, so 1500 gives 2k,
    // and the sign is kept.
    const SCase aCases[] = {{0, "0"},          {849, "849"},        {850, "850"},      {851, "1k"},
                            {1500, "2k"},      {850000, "850k"},    {850001, "1M"},    {1500000, "2M"},
                            {-2000, "-2k"},    {900000000, "1B"},   {-7, "-7"},        {2147483647, "2B"}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nCount);
        EXPECT_EQ(CTreeDocument::FormatCompactCount(c.m_nCount), QString::fromLatin1(c.m_pText));
    }
}

TEST(CTreeDocument, VersionComparisons)
{
    struct SCase
    {
        const char* m_pVersion;
        bool m_bNewer;
        bool m_bAtMost1001;
        bool m_bEarly8;
    };
    // A missing third part and a trailing space still compare equal to 10.1.0. The at-most check
    // includes its bound, so 10.0.1 passes and 10.0.2 does not. Of the version 8 rows only 8.1.3
    // counts as early; 8.2.0 and a bare 8 do not.
    const SCase aCases[] = {
        {"10.1.0 ", false, false, false}, {"10.1.0", false, false, false}, {"10.1", false, false, false},
        {"10.1.1", true, false, false},   {"10.2.0", true, false, false},  {"11.0", true, false, false},
        {"10.0.1", false, true, false},   {"10.0.2", false, false, false}, {"9.5.0", false, true, false},
        {"8.1.3", false, true, true},     {"8.2.0", false, true, false},   {"8", false, true, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pVersion);
        const QString strVersion = QString::fromLatin1(c.m_pVersion);
        EXPECT_EQ(CTreeDocument::IsNewerThanCurrentVersion(strVersion), c.m_bNewer);
        EXPECT_EQ(CTreeDocument::IsVersionAtMost(strVersion, 10, 0, 1), c.m_bAtMost1001);
        EXPECT_EQ(CTreeDocument::IsEarlyVersion8(strVersion), c.m_bEarly8);
    }
}

TEST(CTreeDocument, IncrementalFileNames)
{
    struct SCase
    {
        const char* m_pName;
        const char* m_pNext;
    };
    // A numeric suffix counts up and keeps its zero padding, 007 to 008, but may grow wider, 999
    // to 1000. A suffix such as v2 is not a number, so _001 is appended. Digits too long for an
    // integer restart at 001.
    const SCase aCases[] = {
        {"/t/oak.avp", "/t/oak_001.avp"},   {"/t/oak_007.avp", "/t/oak_008.avp"},
        {"/t/oak_999.avp", "/t/oak_1000.avp"}, {"/t/oak_v2.avp", "/t/oak_v2_001.avp"},
        {"/t/oak_.avp", "/t/oak_001.avp"},  {"/t/oak", "/t/oak_001."},
        {"/t/oak_99999999999999999999999.avp", "/t/oak_001.avp"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        EXPECT_EQ(CTreeDocument::MakeIncrementalFileName(QString::fromLatin1(c.m_pName)),
                  QString::fromLatin1(c.m_pNext));
    }
}

TEST(CTreeDocument, RootElementCarriesVersionAttributes)
{
    CDocumentTestApp app;
    CTreeDocument document;
    ZelMasterXMLInterface xml;
    document.WriteRootElement(xml);
    EXPECT_EQ(xml.GetRootName(), "Arborvane");
    // The numeric attribute is expected to be 8.0 although the version string says 10.1.0, so the
    // two must not be derived from each other.
    EXPECT_EQ(xml.GetAttributeFloat("Version", 0.0f), 8.0f);
    EXPECT_EQ(xml.GetAttributeString("VersionString", ""), "10.1.0 ");
    EXPECT_EQ(xml.GetAttributeString("Title", ""), " Rudedov 10.1.0 ");
    EXPECT_EQ(xml.GetAttributeString("BuildInfo", "x"), "");
    EXPECT_EQ(xml.GetAttributeString("OS", ""), "Windows");
    const std::string strText = xml.SaveToString();
    EXPECT_NE(strText.find("standalone=\"no\""), std::string::npos);
}
