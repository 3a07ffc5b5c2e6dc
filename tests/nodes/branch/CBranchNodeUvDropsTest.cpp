/*
 * Checks how a branch keeps its user-placed UV drops in XML. Two helpers pass an Extra document
 * through ReadExtraXml and WriteExtraXml, so the tests need no whole tree file. They cover which
 * elements are accepted, what a write and reload preserve, and that an empty list leaves no
 * element behind.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/ZelMasterXMLInterface.h"
#include "nodes/branch/SUvTileState.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string WriteBranchExtra(CBranchNode& node)
{
    ZelMasterXMLInterface xml;
    xml.NewDocument("Extra", "");
    node.WriteExtraXml(xml);
    return xml.SaveToString();
}

void ReadBranchExtra(CBranchNode& node, const std::string& strText)
{
    ZelMasterXMLInterface xml;
    // The fatal assertion needs a void function; on text that does not parse it leaves this helper
    // before the node is read into.
    ASSERT_TRUE(xml.LoadFromString(strText));
    node.ReadExtraXml(xml);
}
} // namespace

TEST(CBranchNodeUvDrops, DropsReadOnlyExactDropElementsWithATile)
{
    CBranchNode node;
    // Only the first and last entries count: names must match in full and in case, and a Drop
    // without an Index is skipped, so materials 5, 6 and 7 vanish and 8 becomes the second entry.
    ReadBranchExtra(node, "<Extra><UvDrops>"
                          "<Drop Material=\"4\" UvArea=\"2\" Index=\"1\" Weight=\"0.25\"/>"
                          "<drop Material=\"5\" UvArea=\"1\" Index=\"2\"/>"
                          "<Drops Material=\"6\" UvArea=\"1\" Index=\"3\"/>"
                          "<Drop Material=\"7\" UvArea=\"1\"/>"
                          "<Drop Material=\"8\" Index=\"0\"/>"
                          "</UvDrops></Extra>");
    ASSERT_NE(node.GetUvTileState(), nullptr);
    const auto& aDrops = node.GetUvTileState()->m_aDrops;
    ASSERT_EQ(aDrops.size(), 2u);
    EXPECT_EQ(aDrops[0].m_iMaterial, 4);
    EXPECT_EQ(aDrops[0].m_iUvArea, 2);
    EXPECT_EQ(aDrops[0].m_nIndex, 1);
    EXPECT_FLOAT_EQ(aDrops[0].m_fWeight, 0.25f);
    // Missing attributes take their defaults; a file without weights reads weight 1.
    EXPECT_EQ(aDrops[1].m_iMaterial, 8);
    EXPECT_EQ(aDrops[1].m_iUvArea, 0);
    EXPECT_FLOAT_EQ(aDrops[1].m_fWeight, 1.0f);
    EXPECT_TRUE(node.HasUvDrops());
}

TEST(CBranchNodeUvDrops, DropsAndTheirWeightsSurviveTheRoundTrip)
{
    CBranchNode source;
    ReadBranchExtra(source, "<Extra><UvDrops><Drop Material=\"3\" UvArea=\"-10\" Index=\"0\" Weight=\"0.5\"/>"
                            "<Drop Material=\"9\" UvArea=\"1\" Index=\"4\" Weight=\"2\"/></UvDrops></Extra>");
    const std::string strText = WriteBranchExtra(source);
    CBranchNode loaded;
    ReadBranchExtra(loaded, strText);
    ASSERT_NE(loaded.GetUvTileState(), nullptr);
    const auto& aDrops = loaded.GetUvTileState()->m_aDrops;
    ASSERT_EQ(aDrops.size(), 2u);
    EXPECT_EQ(aDrops[0].m_iUvArea, -10);
    EXPECT_FLOAT_EQ(aDrops[0].m_fWeight, 0.5f);
    EXPECT_EQ(aDrops[1].m_iMaterial, 9);
    EXPECT_EQ(aDrops[1].m_nIndex, 4);
    EXPECT_FLOAT_EQ(aDrops[1].m_fWeight, 2.0f);
    // Writing the reloaded node must give the same text, so repeated saves do not drift.
    EXPECT_EQ(WriteBranchExtra(loaded), strText);
}

TEST(CBranchNodeUvDrops, NoDropsWriteNoElement)
{
    CBranchNode node;
    EXPECT_EQ(WriteBranchExtra(node).find("UvDrops"), std::string::npos);
    EXPECT_FALSE(node.HasUvDrops());
    // An empty list element still creates the tile state, so the writer has to go by the number of
    // drops, not by the presence of the state.
    ReadBranchExtra(node, "<Extra><UvDrops/></Extra>");
    ASSERT_NE(node.GetUvTileState(), nullptr);
    EXPECT_EQ(WriteBranchExtra(node).find("UvDrops"), std::string::npos);
}
