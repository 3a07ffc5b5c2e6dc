/*
 * Saves each computed sample tree twice, with and without embedded geometry, and compares the
 * files as plain text. The smaller file is then loaded and computed again, and the tree must have
 * the same shape as before saving. Shape turns a model into comparable numbers, while PlainText
 * and Count look into the saved files.
 */
#include "model/document/CTreeDocument.h"

#include "framework/ZelMasterXMLInterface.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/structural/CStartNode.h"
#include "tests/support/SampleTree.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace
{

// What a computed tree is made of: nodes per generator and where each starts, in a stable order.
std::vector<std::vector<std::array<float, 3>>> Shape(CTreeModel& model)
{
    // A generator without nodes still adds an empty list, so a change in the number of generators
    // shows up too.
    std::vector<std::vector<std::array<float, 3>>> shape;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        std::vector<std::array<float, 3>> starts;
        for (CNode* pNode : pGenerator->GetNodes())
        {
            if (pNode == nullptr)
                continue;
            const SVector3 vec = pNode->GetStartPosition();
            starts.push_back({vec.x, vec.y, vec.z});
        }
        // Sorted by x, then y, then z, so a rebuild that creates the same nodes in another order
        // still compares equal.
        std::sort(starts.begin(), starts.end());
        shape.push_back(std::move(starts));
    }
    return shape;
}

std::string PlainText(const QString& strPath)
{
    ZelMasterXMLInterface xml;
    // Loading and writing again gives text however the file was stored; a file that cannot be
    // loaded gives an empty string.
    return xml.Load(strPath.toStdString()) ? xml.SaveToString() : std::string();
}

std::size_t Count(const std::string& strText, const std::string& strWhat)
{
    std::size_t n = 0;
    for (std::size_t i = strText.find(strWhat); i != std::string::npos; i = strText.find(strWhat, i + 1))
        ++n;
    return n;
}

void SetEmbedGeometry(CTreeModel& model, bool bEmbed)
{
    auto* pStart = dynamic_cast<CStartNode*>(model.GetStartNode());
    ASSERT_NE(pStart, nullptr);
    SNodeParameter parameter;
    parameter.m_base.SetBool(bEmbed);
    pStart->SetParameter(CStartNode::R_FILE_EMBED_GEOMETRY, parameter);
}

} // namespace

// A tree that does not embed its geometry leaves out the nodes without edits of their own; its
// generators rebuild them alike when the file is opened again.
TEST(CTreeDocumentSmartSave, UneditedNodesAreLeftOutAndRebuiltAlike)
{
    for (const char* szSample : {"Learning/Hazel.avp", "Learning/Stump_shoots.avp"})
    {
        SCOPED_TRACE(szSample);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        SSampleTree tree;
        ASSERT_TRUE(tree.Load(szSample));
        // Computing is enabled before the tree is computed, and again after the load below, since
        // both shapes must come from a full computation.
        tree.Model().SetComputeDisabled(false);
        ASSERT_TRUE(tree.Model().ComputeHeadless(0));
        const auto original = Shape(tree.Model());
        ASSERT_FALSE(original.empty());

        const QString strFull = folder.filePath("full.avp");
        // Both files are written from the same computed model, so the embed flag is what sets them
        // apart.
        SetEmbedGeometry(tree.Model(), true);
        ASSERT_TRUE(tree.m_document.SaveModel(strFull, nullptr));
        EXPECT_FALSE(tree.m_document.IsSmartSave());
        const QString strSmart = folder.filePath("smart.avp");
        SetEmbedGeometry(tree.Model(), false);
        ASSERT_TRUE(tree.m_document.SaveModel(strSmart, nullptr));
        EXPECT_TRUE(tree.m_document.IsSmartSave());

        const std::string strFullText = PlainText(strFull);
        const std::string strSmartText = PlainText(strSmart);
        // The search text begins with the opening bracket, so closing tags, which begin with "</",
        // are not counted.
        EXPECT_EQ(Count(strFullText, "<SmartSave"), 0u);
        EXPECT_EQ(Count(strSmartText, "<SmartSave"), 1u);
        // Fewer object records, and none of the nodes written names itself.
        EXPECT_LT(Count(strSmartText, "<GUID"), Count(strFullText, "<GUID"));
        EXPECT_LT(strSmartText.size(), strFullText.size());

        ASSERT_TRUE(tree.m_document.LoadModel(strSmart, false));
        tree.Model().SetComputeDisabled(false);
        ASSERT_TRUE(tree.Model().ComputeHeadless(0));
        // The positions are compared exactly, without a tolerance.
        EXPECT_EQ(Shape(tree.Model()), original);
    }
}
