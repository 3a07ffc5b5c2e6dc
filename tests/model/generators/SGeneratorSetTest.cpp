/*
 * Checks a set of generator references that is stored as GUIDs and looked up in a model only on
 * demand. The fixture builds a small model with three known GUIDs, and the tests add, remove,
 * resolve, select, write and read references against it. Resolving is also what prunes the set: a
 * reference the model cannot match is dropped then, not at the moment its generator is deleted.
 * The XML tests send the set through text and back, and feed it damaged entries.
 */
#include "model/generators/SGeneratorSet.h"

#include "framework/ZelMasterXMLInterface.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "tests/model/RecordingApp.h"
#include "tests/model/TestNodeTypes.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
// The 14 bytes between the two arguments stay zero, so a byte-wise comparison of two such GUIDs is
// decided by the first argument, then by the last.
SGUID MakeGuid(std::uint8_t uFirst, std::uint8_t uLast)
{
    SGUID guid;
    std::uint8_t auBytes[16] = {};
    auBytes[0] = uFirst;
    auBytes[15] = uLast;
    // Copies raw bytes, which needs SGUID to be trivially copyable and no larger than the 16-byte
    // array.
    std::memcpy(&guid, auBytes, sizeof(guid));
    return guid;
}

// Encodes the bytes as they lie in memory, the form the tests expect inside a guid element.
std::string Base64Of(const SGUID& guid)
{
    std::string strText;
    Base64Encode(&guid, sizeof(guid), strText);
    return strText;
}

// Three generators below the tree generator, with GUIDs whose byte order is the reverse of
// their creation order.
class SGeneratorSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Index 0 gets first byte 3, index 1 gets 2 and index 2 gets 1, so GUID order is indices
        // 2, 1, 0.
        for (int nFirst : {3, 2, 1})
        {
            CGenerator* pGenerator = m_model.CreateGenerator(m_model.FindNodeTemplate(QStringLiteral("Branch")));
            ASSERT_NE(pGenerator, nullptr);
            EnsureGeneratorProperties(pGenerator);
            pGenerator->SetGUID(MakeGuid(std::uint8_t(nFirst), 0x40));
            m_apGenerators.push_back(pGenerator);
        }
        m_set.SetModel(&m_model);
    }

    // The set written into a fresh document, as text.
    std::string Write(const SGeneratorSet& set)
    {
        ZelMasterXMLInterface xml;
        xml.NewDocument("Force", "");
        EXPECT_TRUE(set.WriteXml(xml));
        return xml.SaveToString();
    }

    // Hands back the result of ReadXml instead of checking it, because one test needs the refusal.
    bool Read(SGeneratorSet& set, const std::string& strText)
    {
        ZelMasterXMLInterface xml;
        EXPECT_TRUE(xml.LoadFromString(strText));
        return set.ReadXml(xml);
    }

    // Declared ahead of the model, so the app and the node types are constructed before it and
    // destroyed after it.
    CRecordingApp m_app;
    CScopedNodeTypeSet m_types{{"CStartNode", &MakeTestNode<CTestStartNode>},
                               {"CBranchNode", &MakeTestNode<CTestBranchNode>}};
    CTreeModel m_model;
    // Nothing updates these pointers when a test deletes generators; afterwards they serve as
    // former addresses, not as objects to use.
    std::vector<CGenerator*> m_apGenerators;
    SGeneratorSet m_set;
};
} // namespace

TEST_F(SGeneratorSetTest, AddsOnceRemovesAndResolvesInGuidOrder)
{
    m_set.Add(m_apGenerators[0]);
    m_set.Add(m_apGenerators[2]);
    m_set.Add(m_apGenerators[0]);
    m_set.Add(nullptr);
    // Four calls leave two references: the repeated generator and the null add nothing.
    EXPECT_EQ(m_set.GetCount(), 2u);

    // Starts with one element, so that a Resolve that cleared its output would be noticed.
    std::vector<CGenerator*> apResolved = {m_model.GetTreeGenerator()};
    m_set.Resolve(apResolved);
    // Appended after what was there, by GUID bytes rather than by the model's order.
    EXPECT_EQ(apResolved, (std::vector<CGenerator*>{m_model.GetTreeGenerator(), m_apGenerators[2], m_apGenerators[0]}));

    m_set.Remove(m_apGenerators[2]);
    // This generator was never added; removing it changes nothing, and the count goes from 2 to 1
    // for the other one.
    m_set.Remove(m_apGenerators[1]);
    EXPECT_EQ(m_set.GetCount(), 1u);
    m_set.Clear();
    EXPECT_EQ(m_set.GetCount(), 0u);
}

TEST_F(SGeneratorSetTest, GeneratorWithoutGuidGetsOneWhenAdded)
{
    CGenerator* pGenerator = m_model.CreateGenerator(m_model.FindNodeTemplate(QStringLiteral("Branch")));
    // A null GUID could not tell this generator from another without one, so Add has to write a
    // new GUID into the generator itself.
    pGenerator->SetGUID(SGUID());
    m_set.Add(pGenerator);
    EXPECT_FALSE(pGenerator->GetGUID().IsNull());
    std::vector<CGenerator*> apResolved;
    m_set.Resolve(apResolved);
    EXPECT_EQ(apResolved, std::vector<CGenerator*>{pGenerator});
}

TEST_F(SGeneratorSetTest, ResolveDropsReferencesToDeletedGenerators)
{
    for (CGenerator* pGenerator : m_apGenerators)
        m_set.Add(pGenerator);
    ASSERT_TRUE(m_model.DeleteObjects({m_apGenerators[0], m_apGenerators[1]}, false));
    // Deleting from the model does not reach the set, so the two stale references still count.
    EXPECT_EQ(m_set.GetCount(), 3u);

    std::set<CGenerator*> setResolved;
    m_set.ResolveInto(setResolved);
    EXPECT_EQ(setResolved, std::set<CGenerator*>{m_apGenerators[2]});
    // ResolveInto shrank the set from 3 to 1 while filling its output; Resolve does the same
    // below, from 1 to 0.
    EXPECT_EQ(m_set.GetCount(), 1u);

    ASSERT_TRUE(m_model.DeleteObjects({m_apGenerators[2]}, false));
    std::vector<CGenerator*> apResolved;
    m_set.Resolve(apResolved);
    EXPECT_TRUE(apResolved.empty());
    EXPECT_EQ(m_set.GetCount(), 0u);
}

TEST_F(SGeneratorSetTest, WithoutAModelEveryReferenceIsDead)
{
    // No SetModel here. Resolving too early therefore does more than return nothing: it empties
    // the set.
    SGeneratorSet set;
    set.Add(m_apGenerators[0]);
    std::vector<CGenerator*> apResolved;
    set.Resolve(apResolved);
    EXPECT_TRUE(apResolved.empty());
    EXPECT_EQ(set.GetCount(), 0u);
}

TEST_F(SGeneratorSetTest, SelectAllSelectsTheLiveGeneratorsOnly)
{
    // Clears the selection first, so that the flags checked at the end come from SelectAll.
    m_model.SetAllSelected(false, true);
    m_set.Add(m_apGenerators[1]);
    ZelMasterXMLInterface xml;
    // No generator in the model has this GUID. Reading accepts it without a lookup, hence the
    // count of 2 until SelectAll resolves.
    ASSERT_TRUE(xml.LoadFromString("<Force><Generators><Generator><guid>" + Base64Of(MakeGuid(9, 9)) +
                                   "</guid></Generator></Generators></Force>"));
    ASSERT_TRUE(m_set.ReadXml(xml));
    EXPECT_EQ(m_set.GetCount(), 2u);

    m_set.SelectAll();
    EXPECT_EQ(m_set.GetCount(), 1u);
    EXPECT_FALSE(m_apGenerators[0]->IsSelected());
    EXPECT_TRUE(m_apGenerators[1]->IsSelected());
    EXPECT_FALSE(m_apGenerators[2]->IsSelected());
}

TEST_F(SGeneratorSetTest, EmptySetWritesAnEmptyElementAndReadsBackEmpty)
{
    const std::string strText = Write(m_set);
    EXPECT_NE(strText.find("<Generators />"), std::string::npos) << strText;
    // Reading needs no model, since references are matched only later.
    SGeneratorSet copy;
    EXPECT_TRUE(Read(copy, strText));
    EXPECT_EQ(copy.GetCount(), 0u);
}

TEST_F(SGeneratorSetTest, ReferencesRoundTripAsBase64Guids)
{
    m_set.Add(m_apGenerators[0]);
    m_set.Add(m_apGenerators[1]);
    const std::string strText = Write(m_set);
    // Reference order: GUID 2 before GUID 3.
    const size_t nSecond = strText.find("<guid>" + Base64Of(MakeGuid(2, 0x40)) + "</guid>");
    const size_t nThird = strText.find("<guid>" + Base64Of(MakeGuid(3, 0x40)) + "</guid>");
    ASSERT_NE(nSecond, std::string::npos) << strText;
    ASSERT_NE(nThird, std::string::npos);
    EXPECT_LT(nSecond, nThird);
    // 16 bytes make six groups of four characters, the last one padded: 24 in all.
    EXPECT_EQ(Base64Of(MakeGuid(2, 0x40)).size(), 24u);

    SGeneratorSet copy;
    copy.SetModel(&m_model);
    ASSERT_TRUE(Read(copy, strText));
    // Compared before Resolve, which could drop entries and hide a difference.
    EXPECT_EQ(copy.GetGuids(), m_set.GetGuids());
    std::vector<CGenerator*> apResolved;
    copy.Resolve(apResolved);
    EXPECT_EQ(apResolved, (std::vector<CGenerator*>{m_apGenerators[1], m_apGenerators[0]}));
}

TEST_F(SGeneratorSetTest, ReadingAddsToWhatIsThereAndNeedsTheElement)
{
    m_set.Add(m_apGenerators[2]);
    // A document without the Generators element makes the read fail and leaves the existing
    // reference in place.
    EXPECT_FALSE(Read(m_set, "<Force><Other/></Force>"));
    EXPECT_EQ(m_set.GetCount(), 1u);
    EXPECT_TRUE(Read(m_set, "<Force><Generators><Generator><guid>" + Base64Of(MakeGuid(3, 0x40)) +
                                "</guid></Generator></Generators></Force>"));
    EXPECT_EQ(m_set.GetCount(), 2u);
}

TEST_F(SGeneratorSetTest, EntriesThatAreNotOneGuidAreSkippedWithAWarning)
{
    const std::string strGood = Base64Of(MakeGuid(1, 0x40));
    struct SCase
    {
        const char* m_pName;
        std::string m_strEntry;
    };
    std::string strTwentyBytes;
    const std::uint8_t auTwenty[20] = {7};
    Base64Encode(auTwenty, sizeof(auTwenty), strTwentyBytes);
    // "AAAA" holds only 3 bytes and the long text 20. The unpadded case keeps the right 24
    // characters but swaps the "==" for "AA", which makes 18 bytes, so checking the text length
    // alone would let it through.
    const SCase aCases[] = {
        {"short", "<Generator><guid>AAAA</guid></Generator>"},
        {"long", "<Generator><guid>" + strTwentyBytes + "</guid></Generator>"},
        {"unpadded", "<Generator><guid>" + strGood.substr(0, 22) + "AA</guid></Generator>"},
        {"not base64", "<Generator><guid>!!!!!!!!!!!!!!!!!!!!!!==</guid></Generator>"},
        {"no guid", "<Generator/>"},
        {"empty", "<Generator><guid></guid></Generator>"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        SGeneratorSet set;
        set.SetModel(&m_model);
        // The good GUID has a blank on both sides, which the reader must ignore. Skipping a bad
        // entry still counts as a successful read.
        EXPECT_TRUE(Read(set, "<Force><Generators>" + c.m_strEntry + "<Generator><guid> " + strGood +
                                  " </guid></Generator></Generators></Force>"));
        // The damaged entry is gone; the sound one after it is kept.
        ASSERT_EQ(set.GetCount(), 1u);
        std::vector<CGenerator*> apResolved;
        set.Resolve(apResolved);
        EXPECT_EQ(apResolved, std::vector<CGenerator*>{m_apGenerators[2]});
        // The index in the warning counts entries from zero, and the damaged entry comes first.
        EXPECT_NE(m_app.TakeText().find("<warning>Generator reference 0 of \"Generators\" has no valid \"guid\""),
                  std::string::npos);
    }
}
