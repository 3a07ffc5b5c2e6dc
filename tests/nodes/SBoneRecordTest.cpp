#include "nodes/SBoneRecord.h"

#include "framework/ZelMasterXMLInterface.h"

#include <gtest/gtest.h>

TEST(SBoneRecord, NewRecordHasDefaults)
{
    const SBoneRecord sBone;
    EXPECT_EQ(sBone.m_uiID, 0u);
    EXPECT_EQ(sBone.m_nParentID, 0);
    EXPECT_EQ(sBone.m_fMass, 0.0f);
    EXPECT_EQ(sBone.m_nDepth, 0);
    EXPECT_EQ(sBone.m_nNumChildren, 0);
    EXPECT_TRUE(sBone.m_bBreakable);
    EXPECT_TRUE(sBone.m_apChildren.empty());
}

TEST(SBoneRecord, ChainAccumulatesMassCountsAndDepth)
{
    SBoneRecord sRoot;
    SBoneRecord sChild;
    SBoneRecord sGrandchild;
    sRoot.m_fMass = 1.0f;
    sChild.m_fMass = 2.0f;
    sGrandchild.m_fMass = 3.0f;
    sRoot.m_apChildren = {&sChild};
    sChild.m_apChildren = {&sGrandchild};

    // The order the tree model uses.
    EXPECT_FLOAT_EQ(sRoot.AccumulateMass(), 6.0f);
    EXPECT_EQ(sRoot.CountChildren(), 3);
    sRoot.SetDepth(0);

    EXPECT_FLOAT_EQ(sRoot.m_fMassWithChildren, 6.0f);
    EXPECT_EQ(sRoot.m_nNumChildren, 2);
    EXPECT_EQ(sRoot.m_nDepth, 0);
    EXPECT_FLOAT_EQ(sChild.m_fMassWithChildren, 5.0f);
    EXPECT_EQ(sChild.m_nNumChildren, 1);
    EXPECT_EQ(sChild.m_nDepth, 1);
    EXPECT_FLOAT_EQ(sGrandchild.m_fMassWithChildren, 3.0f);
    EXPECT_EQ(sGrandchild.m_nNumChildren, 0);
    EXPECT_EQ(sGrandchild.m_nDepth, 2);
}

TEST(SBoneRecord, CountChildrenCountsAllDescendants)
{
    SBoneRecord sRoot;
    EXPECT_EQ(sRoot.CountChildren(), 1);
    EXPECT_EQ(sRoot.m_nNumChildren, 0);

    SBoneRecord asChildren[3];
    SBoneRecord sGrandchild;
    asChildren[1].m_apChildren = {&sGrandchild};
    sRoot.m_apChildren = {&asChildren[0], &asChildren[1], &asChildren[2]};
    EXPECT_EQ(sRoot.CountChildren(), 5);
    EXPECT_EQ(sRoot.m_nNumChildren, 4);
    EXPECT_EQ(asChildren[1].m_nNumChildren, 1);
}

TEST(SBoneRecord, SetDepthStartsFromTheGivenValue)
{
    SBoneRecord sRoot;
    SBoneRecord sChild;
    sRoot.m_apChildren = {&sChild};
    sRoot.SetDepth(4);
    EXPECT_EQ(sRoot.m_nDepth, 4);
    EXPECT_EQ(sChild.m_nDepth, 5);
}

TEST(SBoneRecord, WriteXmlWritesOneBoneElement)
{
    SBoneRecord sBone;
    sBone.m_uiID = 7;
    sBone.m_nParentID = 3;
    sBone.m_vecStart = {1.5f, -2.0f, 0.25f};
    sBone.m_vecEnd = {4.0f, 5.0f, 6.0f};
    sBone.m_fRadius = 0.5f;
    sBone.m_fMass = 2.0f;
    sBone.m_fMassWithChildren = 9.0f;
    sBone.m_nDepth = 2;
    sBone.m_nNumChildren = 4;
    sBone.m_bBreakable = false;
    sBone.m_fPosition = 0.75f;

    ZelMasterXMLInterface xml;
    xml.NewDocument("Bones", "");
    sBone.WriteXml(xml);
    EXPECT_EQ(xml.GetName(), "Bones");

    ZelMasterXMLInterface reader;
    ASSERT_TRUE(reader.LoadFromString(xml.SaveToString()));
    EXPECT_EQ(reader.CountChildren("Bone"), 1);
    ASSERT_TRUE(reader.EnterChild("Bone"));
    EXPECT_EQ(reader.GetAttributeInt("ID", -1), 7);
    EXPECT_EQ(reader.GetChildInt("ParentID", -1), 3);
    EXPECT_EQ(reader.GetChildFloat("Radius", -1), 0.5f);
    EXPECT_EQ(reader.GetChildFloat("Mass", -1), 2.0f);
    EXPECT_EQ(reader.GetChildFloat("MassWithChildren", -1), 9.0f);
    EXPECT_EQ(reader.GetChildInt("Depth", -1), 2);
    EXPECT_EQ(reader.GetChildInt("NumChildren", -1), 4);
    EXPECT_FALSE(reader.GetChildBool("Breakable", true));
    // The spine position stays in memory only.
    EXPECT_EQ(reader.CountChildren("Position"), 0);

    // Element order: the values, then Start, then End.
    ASSERT_TRUE(reader.EnterFirstChild());
    std::vector<std::string> aNames = {reader.GetName()};
    while (reader.NextSibling())
        aNames.push_back(reader.GetName());
    EXPECT_EQ(aNames, (std::vector<std::string>{"ParentID", "Radius", "Mass", "MassWithChildren", "Depth",
                                                "NumChildren", "Breakable", "Start", "End"}));
    reader.ExitChild();

    ASSERT_TRUE(reader.EnterChild("Start"));
    EXPECT_EQ(reader.GetChildFloat("X", 0), 1.5f);
    EXPECT_EQ(reader.GetChildFloat("Y", 0), -2.0f);
    EXPECT_EQ(reader.GetChildFloat("Z", 0), 0.25f);
    reader.ExitChild();
    ASSERT_TRUE(reader.EnterChild("End"));
    EXPECT_EQ(reader.GetChildFloat("X", 0), 4.0f);
    EXPECT_EQ(reader.GetChildFloat("Y", 0), 5.0f);
    EXPECT_EQ(reader.GetChildFloat("Z", 0), 6.0f);
}
