#include "nodes/branchmesh/CBranchMeshNode.h"

#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SPropertyTemplate.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(CBranchMeshNode, IsRegisteredWithItsIdentity)
{
    std::unique_ptr<CNode> pNode(CreateNodeOfType(QStringLiteral("CBranchMeshNode")));
    auto* pMesh = dynamic_cast<CBranchMeshNode*>(pNode.get());
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(pNode->GetTypeKey().toStdString(), "BranchMesh");
    EXPECT_EQ(pNode->GetDisplayName().toStdString(), "Mesh");
    EXPECT_TRUE(pNode->IsBranchMeshNode());
    // A mesh is never the host another mesh bends along.
    EXPECT_EQ(pNode->GetBranchHost(), nullptr);
    // A new node has chosen nothing yet.
    EXPECT_EQ(pMesh->GetMaterialId(), -1);
    EXPECT_EQ(pMesh->GetMeshId(), -1);
    EXPECT_FLOAT_EQ(pMesh->GetMeshScale(), 1.0f);
    EXPECT_EQ(pMesh->GetOrientation(), SMatrix3x3());
    EXPECT_EQ(CBranchMeshNode::CloneArray(3).size(), 3u);
}

TEST(CBranchMeshNode, TemplateHoldsTheRecordsInDisplayOrderWithTheirReactions)
{
    CBranchMeshNode node;
    node.BuildPropertyTemplate();
    const std::vector<SPropertyTemplate>& aRecords = node.GetPropertyTemplates();
    ASSERT_EQ(aRecords.size(), std::size_t(CBranchMeshNode::RECORD_COUNT));
    ASSERT_EQ(node.GetSeedNames().size(), 3u);
    EXPECT_EQ(node.GetSeedNames()[1].toStdString(), "Random Seeds:LOD");
    EXPECT_EQ(node.GetPropertyOrder(),
              (std::vector<int>{0,  36, 5,  1,  6,  19, 20, 41, 26, 25, 7,  8,  9,  35, 3,  4,  21, 10, 34, 11, 12, 13, 14,
                                15, 16, 17, 18, 22, 23, 24, 27, 28, 29, 30, 31, 32, 33, 43, 44, 39, 38, 37, 40, 42, 2}));

    // "Meshes" is listed first and stored as 4, the default.
    const SPropertyTemplate& treatAs = aRecords[CBranchMeshNode::R_DYNAMIC_LOD_TREAT_AS];
    EXPECT_EQ(treatAs.m_astrEnumNames.front().toStdString(), "Meshes");
    EXPECT_EQ(treatAs.m_anEnumValues.front(), 4);
    EXPECT_EQ(node.LodKind(), 8);
    EXPECT_EQ(aRecords[CBranchMeshNode::R_TOOLS_RESOLUTION].m_strEditorName.toStdString(),
              "Bake Stitch Tools:Resolution");

    // The mesh index changes nothing, the level offset only the geometry, every other record the node.
    for (int i = 0; i < CBranchMeshNode::RECORD_COUNT; ++i)
    {
        SCOPED_TRACE(aRecords[std::size_t(i)].m_strKey.toStdString());
        const bool bNode = aRecords[std::size_t(i)].HasA(SPropertyTemplate::kA6InvalidateNode);
        const bool bGeometry = aRecords[std::size_t(i)].HasA(SPropertyTemplate::kA7InvalidateGeometry);
        if (i == CBranchMeshNode::R_DYNAMIC_LOD_MESH_INDEX)
        {
            EXPECT_FALSE(bNode || bGeometry);
        }
        else if (i == CBranchMeshNode::R_MESH_RESOLUTION_MESH_LOD_OFFSET)
        {
            EXPECT_TRUE(bGeometry && !bNode);
        }
        else
        {
            EXPECT_TRUE(bNode);
        }
    }
    EXPECT_FLOAT_EQ(aRecords[CBranchMeshNode::R_MESH_RESOLUTION_MESH_LOD_OFFSET].m_fMaximum, 2.4f);
}

TEST(CBranchMeshNode, ToolsReportWhatTheyDid)
{
    CBranchMeshNode node;
    // Without an application that bakes, the bake counts as cancelled and no material is made.
    QString strPath;
    EXPECT_FALSE(node.BakeStitchMaps(strPath));
    EXPECT_TRUE(strPath.isEmpty());
    EXPECT_EQ(node.CreateStitchMaterial(), 0);
    // Nothing painted, nothing written, wherever the caller asks.
    EXPECT_FALSE(node.ExportPaintLayers(QStringLiteral("/nonexistent/folder/paint.png")));
    // The baking state only lasts while the bake runs.
    EXPECT_EQ(node.GetDrawState() & CBranchMeshNode::DS_BAKING, 0);
}
