#include "nodes/stitch/CStitchNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/SGenerationMessageQueue.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/SampleTree.h"
#include "tests/support/ThreadCountRuns.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

namespace
{
constexpr int knStitchTestMaterial = 5;
constexpr int knStitchTestMesh = 9;
constexpr float kfStitchTestRadius = 0.5f;
constexpr float kfStitchTestHeight = 4.0f;

// A straight tube of radius 0.5 and height 4 along +Y, open at both ends: the limb a stitch sits in.
void StitchTestTube(CAssets::SMeshLod& lod)
{
    const int nSides = 24;
    const int nRings = 16;
    for (int r = 0; r <= nRings; ++r)
    {
        const float y = kfStitchTestHeight * float(r) / float(nRings);
        for (int k = 0; k <= nSides; ++k)
        {
            const float fAngle = float(k) / float(nSides) * 2.0f * std::numbers::pi_v<float>;
            SMeshLodVertex vertex;
            vertex.Normal = SVector3(std::cos(fAngle), 0.0f, std::sin(fAngle));
            vertex.Position = vertex.Normal * kfStitchTestRadius + SVector3(0.0f, y, 0.0f);
            vertex.Binormal = SVector3(0.0f, 1.0f, 0.0f);
            vertex.Tangent = vertex.Binormal.Cross(vertex.Normal);
            vertex.TexCoord = {float(k) / float(nSides), y / kfStitchTestHeight};
            lod.Vertices.push_back(vertex);
        }
    }
    for (int r = 0; r < nRings; ++r)
    {
        for (int k = 0; k < nSides; ++k)
        {
            const int a = r * (nSides + 1) + k;
            const int b = a + nSides + 1;
            lod.Indices.insert(lod.Indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    lod.Extents = {-kfStitchTestRadius, 0.0f, -kfStitchTestRadius, kfStitchTestRadius, kfStitchTestHeight,
                   kfStitchTestRadius};
    lod.OrigExtents = lod.Extents;
    lod.OrigScale = 1.0f;
    CAssets::ComputeVertexDistances(lod);
}

// The node type's own seeds fixed too (new generators take them from the clock), so runs grow alike.
void StitchTestFixTypeSeeds(CGenerator* pGenerator, int nFirstSeed)
{
    for (const QString& strName : pGenerator->GetTemplateNode()->GetSeedNames())
    {
        if (ZelProperty* pProperty = pGenerator->FindProperty(strName))
            pProperty->SetInt(nFirstSeed++);
    }
}

// A limb mesh on the tree's root, a stitch in it and a branch growing from the stitch.
struct SStitchTestTree
{
    SStitchTestTree()
    {
        app.SetDocument(&document);
        CTreeModel& model = document.GetModel();
        CAssets& assets = *model.GetAssets();
        CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh("Limb", knStitchTestMesh)];
        mesh.Embedded = true;
        mesh.m_vLods.resize(1);
        StitchTestTube(mesh.m_vLods[0]);
        assets.GetMaterials()[assets.AddMaterial("Bark", knStitchTestMaterial)].CutoutMeshID = knStitchTestMesh;
        CGenerator* pRoot = model.GetTreeGenerator();
        SetFixedSeeds(pRoot, 10);
        pMeshes = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("BranchMesh"), pRoot, 3, 20));
        pStitches = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Stitch"), pMeshes, 3, 30));
        pLimbs = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pStitches, 3, 40));
        if (pMeshes == nullptr || pStitches == nullptr || pLimbs == nullptr)
            return;
        pMeshes->SetLevel(pRoot->GetLevel() + 1);
        pStitches->SetLevel(pMeshes->GetLevel() + 1);
        pLimbs->SetLevel(pStitches->GetLevel() + 1);
        int nSeed = 20;
        for (CGenerator* pGenerator : {pMeshes, pStitches, pLimbs})
        {
            SetTestGeneratorNumber(pGenerator, u"Generation:Absolute:Number", 1.0f);
            StitchTestFixTypeSeeds(pGenerator, nSeed);
            nSeed += 10;
        }
        // A limb thinner than the one it grows out of, leaving along the stitch's axis.
        SetTestGeneratorNumber(pLimbs, u"Skin:Radius:+ % of parent", 0.5f);
        SetTestGeneratorNumber(pLimbs, u"Spine:Orientation:Start angle", 0.5f);
        auto* pRows = static_cast<ZelMultiProperty*>(pMeshes->FindProperty(u"Mesh:Material"));
        if (pRows->GetRowCount() == 0)
            pRows->AddRow();
        pRows->GetChild(0, 0)->SetInt(knStitchTestMaterial);
        pRows->GetChild(0, 1)->SetInt(-9);
    }
    bool Compute() { return document.GetModel().ComputeHeadless(0); }
    CStitchNode* Stitch() const
    {
        return pStitches != nullptr && !pStitches->GetNodes().empty()
                   ? dynamic_cast<CStitchNode*>(pStitches->GetNodes().front())
                   : nullptr;
    }
    CNode* Mesh() const { return pMeshes->GetNodes().empty() ? nullptr : pMeshes->GetNodes().front(); }
    CNode* Limb() const { return pLimbs->GetNodes().empty() ? nullptr : pLimbs->GetNodes().front(); }
    // The tube's point at height y and angle 0, on its surface (fOut 1) or its axis (fOut 0).
    SVector3 TubePoint(float y, float fOut) const
    {
        const SMatrix3x3 matFrame = Mesh()->GetStartFrame();
        return Mesh()->GetStartPosition() + matFrame.GetRow(0) * (kfStitchTestRadius * fOut) + matFrame.GetRow(1) * y;
    }
    // Picks the tube's surface at height 2 as the anchor object's drag does, then aligns the stitch
    // with the limb; computes after each.
    bool PlaceStitch()
    {
        if (!Compute() || Stitch() == nullptr)
            return false;
        CStitchNode* pStitch = Stitch();
        // Node editing: the selected stitch gets its own properties, the tools among them.
        app.m_nManipulatorMode = 1;
        pStitch->SetSelected(true);
        const SVector3 vecInward = Mesh()->GetStartFrame().GetRow(0) * -1.0f;
        pStitch->ApplyAnchorToNode(TubePoint(2.0f, 1.0f), vecInward);
        if (!Compute())
        {
            ADD_FAILURE() << "compute after placing";
            return false;
        }
        ZelProperty* pAlign = Stitch()->FindProperty(u"Settings:Tools:Align with parent (long branch)");
        if (pAlign == nullptr)
        {
            ADD_FAILURE() << "no align tool";
            return false;
        }
        Stitch()->OnPropertyAction(pAlign);
        return Compute();
    }
    std::set<int> Messages() const
    {
        std::set<int> setMessages;
        for (const SGenerationMessageEntry& entry : pStitches->GetMessageQueue()->m_merged.m_aEntries)
            setMessages.insert(entry.m_nMessage);
        return setMessages;
    }

    CSampleTreeApp app;
    CTreeDocument document;
    CGenerator* pMeshes = nullptr;
    CGenerator* pStitches = nullptr;
    CGenerator* pLimbs = nullptr;
};

// Mean distance from the tube's axis of the limb's skin vertices level with its start.
float StitchTestBaseRingRadius(SStitchTestTree& tree)
{
    CNode& limb = *tree.Limb();
    SSkinMesh* pSkin = limb.GetGeometryPartBuffer(0, 0);
    const SVector3 p = limb.GetStartPosition();
    const SVector3 z = limb.GetStartFrame().GetRow(2);
    const SVector3 a = tree.Mesh()->GetStartFrame().GetRow(1);
    float fSum = 0.0f;
    int nCount = 0;
    for (std::uint32_t i = 0; pSkin != nullptr && i < pSkin->m_uiNumVertices; ++i)
    {
        const SVector3 v = pSkin->m_pVertices[i].m_vecPosition;
        if (std::fabs((v - p).Dot(z)) > 0.01f)
            continue;
        const SVector3 d = v - tree.Mesh()->GetStartPosition();
        fSum += (d - a * d.Dot(a)).Length();
        nCount += 1;
    }
    return nCount > 0 ? fSum / float(nCount) : 0.0f;
}

// What a placed stitch tree computes: the stitch point and frame and the limb's full-detail skin.
std::vector<float> StitchTestResult(SStitchTestTree& tree)
{
    std::vector<float> afResult;
    const CStitchNode* pStitch = tree.Stitch();
    for (int i = 0; i < 3; ++i)
    {
        afResult.push_back(pStitch->GetStitchPoint()[i]);
        afResult.push_back(pStitch->GetStitchFrame().GetRow(2)[i]);
    }
    afResult.push_back(pStitch->GetScale());
    if (SSkinMesh* pSkin = tree.Limb()->GetGeometryPartBuffer(0, 0))
    {
        for (std::uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
        {
            for (int c = 0; c < 3; ++c)
                afResult.push_back(pSkin->m_pVertices[i].m_vecPosition[c]);
        }
    }
    return afResult;
}
} // namespace

TEST(CStitchNode, TemplateHasItsRecordsGroupsAndStyles)
{
    CSampleTreeApp app;
    CStitchNode node;
    const std::vector<SPropertyTemplate>& aRecords = node.GetPropertyTemplates();
    ASSERT_EQ(aRecords.size(), 83u);
    ASSERT_EQ(node.GetPropertyOrder().size(), 83u);
    EXPECT_EQ(std::set<int>(node.GetPropertyOrder().begin(), node.GetPropertyOrder().end()).size(), 83u);
    EXPECT_EQ(node.GetSeedNames(),
              (std::vector<QString>{QStringLiteral("Random Seeds:Geometry"), QStringLiteral("Random Seeds:LOD")}));

    // The property bar groups by the shown name: the groups in display order.
    std::vector<QString> astrGroups;
    for (const int nRecord : node.GetPropertyOrder())
    {
        const SPropertyTemplate& record = aRecords[std::size_t(nRecord)];
        const QString strShown = record.m_strEditorName.isEmpty() ? record.m_strKey : record.m_strEditorName;
        const QString strGroup = strShown.section(QLatin1Char(':'), 0, 0);
        if (astrGroups.empty() || astrGroups.back() != strGroup)
            astrGroups.push_back(strGroup);
    }
    EXPECT_EQ(astrGroups, (std::vector<QString>{"Settings", "Wrap", "Band", "Bake", "Weld", "Dynamic LOD", "Lightmap"}));

    struct SCase
    {
        int m_nRecord;
        const char* m_szKey;
        const char* m_szShown;
    };
    const SCase aCases[] = {
        {CStitchNode::R_HEIGHT, "Blend Region:Height", "Settings:Height"},
        {CStitchNode::R_WRAP_TESSELATE, "Blend Region:Geometry:Tesselate", "Wrap:Geometry:Tessellate"},
        {CStitchNode::R_BAND_U_SHIFT, "Band Region:Geometry:U shift", "Band:Geometry:UV:U shift"},
        {CStitchNode::R_WRAP_BLEND_5, "Blend Region:Texture Blend:5", "Wrap:Texture Blend:5"},
        {CStitchNode::R_BAKE_FALLOFF, "Snap Region:Falloff", "Bake:Falloff"},
        {CStitchNode::R_LOD_TESSELATION, "Dynamic LOD:Tesselation", ""},
        {CStitchNode::R_BAND_CREATE_MATERIAL, "Band:Band Material:Create/Apply material...", ""},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szKey);
        EXPECT_EQ(aRecords[std::size_t(c.m_nRecord)].m_strKey, QString::fromLatin1(c.m_szKey));
        EXPECT_EQ(aRecords[std::size_t(c.m_nRecord)].m_strEditorName, QString::fromLatin1(c.m_szShown));
    }

    // Bake is listed first; a new node is a Wrap stitch.
    const SPropertyTemplate& style = aRecords[CStitchNode::R_STYLE];
    EXPECT_EQ(style.m_astrEnumNames, (QStringList{"Bake", "Band", "Wrap", "Cut", "Disabled"}));
    EXPECT_EQ(style.m_anEnumValues, (QList<qint32>{5, 1, 0, 2, 3}));
    EXPECT_EQ(style.m_defaultValue.GetInt(), CStitchNode::STYLE_WRAP);
    EXPECT_TRUE(style.HasC(SPropertyTemplate::kC0RebuildPropertyBar));
    EXPECT_FALSE(aRecords[CStitchNode::R_WRAP_BLEND_PINCH].HasA(SPropertyTemplate::kA6InvalidateNode));
    EXPECT_TRUE(aRecords[CStitchNode::R_LOD_WEIGHT].HasA(SPropertyTemplate::kA1ParentCurve));
    EXPECT_EQ(aRecords[CStitchNode::R_LOD_WEIGHT].m_nSeedSlot, 1);
    EXPECT_TRUE(aRecords[CStitchNode::R_BAND_MATERIAL].HasB(SPropertyTemplate::kB0MaterialList));

    // A second build leaves the tables as they are.
    node.BuildPropertyTemplate();
    EXPECT_EQ(node.GetPropertyTemplates().size(), 83u);
    EXPECT_EQ(&node.GetPropertyTemplates(), &aRecords);
}

TEST(CStitchNode, OutsideTheLimbItIsInvalidAndPlacingPutsItOnTheAxis)
{
    SStitchTestTree tree;
    ASSERT_NE(tree.pLimbs, nullptr);
    // The generator shows the kept keys under their shown names.
    EXPECT_NE(tree.pStitches->FindPropertyByEditorName(u"Settings:Height"), nullptr);
    ASSERT_TRUE(tree.Compute());
    ASSERT_NE(tree.Stitch(), nullptr);
    // At the mesh's start the stitch sits on the open end of the tube: rays leave it.
    EXPECT_FALSE(tree.Stitch()->IsPlacementValid());
    EXPECT_GT(tree.Stitch()->GetProbeMisses(), 0);
    EXPECT_EQ(tree.Messages().count(70), 1u);
    EXPECT_TRUE(tree.pLimbs->GetNodes().empty() || !tree.Limb()->HasValidPosition());

    ASSERT_TRUE(tree.PlaceStitch());
    const CStitchNode* pStitch = tree.Stitch();
    ASSERT_TRUE(pStitch->IsPlacementValid());
    EXPECT_EQ(tree.Messages().count(70), 0u);
    // Centred at the picked height, along the limb, measuring the round tube as round.
    const SVector3 vecAxis = tree.Mesh()->GetStartFrame().GetRow(1);
    EXPECT_LT((pStitch->GetStitchPoint() - tree.TubePoint(2.0f, 0.0f)).Length(), 0.05f);
    EXPECT_GT(std::fabs(pStitch->GetStitchFrame().GetRow(2).Dot(vecAxis)), 0.99f);
    EXPECT_NEAR(pStitch->GetScale(), kfStitchTestRadius, 0.02f);
    EXPECT_NEAR(pStitch->GetMinRadius(), kfStitchTestRadius, 0.03f);
    EXPECT_GT(pStitch->GetProbeColor()[1], 0.9f);
    EXPECT_EQ(pStitch->GetProbeColor()[3], 1.0f);
    // The axis segment runs "Height" radii along the axis from the stitch point.
    ASSERT_EQ(pStitch->GetSpine().size(), 2u);
    EXPECT_NEAR(pStitch->GetSpine().back().m_fLength, 0.05f * pStitch->GetScale(), 1e-5f);
    EXPECT_EQ(pStitch->GetLength(), tree.Mesh()->GetLength());
    // Each placement tool recorded its undo step.
    for (const char* szLabel : {"Place stitch", "Align stitch with parent"})
        EXPECT_NE(std::find(tree.app.m_astrUndo.begin(), tree.app.m_astrUndo.end(), QString::fromLatin1(szLabel)),
                  tree.app.m_astrUndo.end())
            << szLabel;
}

TEST(CStitchNode, ChildrenAttachAtTheStitchPointInEveryStyle)
{
    struct SCase
    {
        int m_nStyle;
        bool m_bShapes;
        bool m_bFreehand;
        // The limb's base ring is pulled onto the wall of the limb it grows out of.
        bool m_bOnWall;
    };
    const SCase aCases[] = {{CStitchNode::STYLE_DISABLED, false, false, false},
                            {CStitchNode::STYLE_WRAP, true, true, true},
                            {CStitchNode::STYLE_CUT, false, false, false},
                            {CStitchNode::STYLE_BAKE, true, true, true}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nStyle);
        SStitchTestTree tree;
        ASSERT_NE(tree.pLimbs, nullptr);
        tree.pStitches->FindProperty(u"Settings:Style")->SetInt(c.m_nStyle);
        ASSERT_TRUE(tree.PlaceStitch());
        const CStitchNode* pStitch = tree.Stitch();
        ASSERT_TRUE(pStitch->IsPlacementValid());
        EXPECT_EQ(pStitch->GetStyle(), c.m_nStyle);
        EXPECT_EQ(pStitch->ShapesChildStart(), c.m_bShapes);
        EXPECT_EQ(pStitch->TakesFreehandEdits(), c.m_bFreehand);
        ASSERT_NE(tree.Limb(), nullptr);
        ASSERT_TRUE(tree.Limb()->HasValidPosition());
        EXPECT_LT((tree.Limb()->GetStartPosition() - pStitch->GetStitchPoint()).Length(), 1e-4f);
        // The limb grows out of the stitch and its skin was built.
        SSkinMesh* pSkin = tree.Limb()->GetGeometryPartBuffer(0, 0);
        ASSERT_NE(pSkin, nullptr);
        EXPECT_GT(pSkin->m_uiNumVertices, 0u);
        const float fBase = StitchTestBaseRingRadius(tree);
        if (c.m_bOnWall)
            EXPECT_NEAR(fBase, kfStitchTestRadius, 0.03f);
        else
            EXPECT_LT(fBase, 0.8f * kfStitchTestRadius);
    }
}

TEST(CStitchNode, PlacementRoundTripsThroughTheModelFileAndThreadCountsAgree)
{
    const auto [one, eight] = BuildOnOneAndEightThreads([] {
        SStitchTestTree tree;
        return tree.PlaceStitch() ? StitchTestResult(tree) : std::vector<float>();
    });
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one, eight);

    SStitchTestTree tree;
    ASSERT_TRUE(tree.PlaceStitch());
    const std::vector<float> afPlaced = StitchTestResult(tree);
    QTemporaryDir folder;
    const QString strPath = folder.filePath(QStringLiteral("stitch.avp"));
    ASSERT_TRUE(tree.document.SaveModel(strPath, nullptr));

    CSampleTreeApp loadedApp;
    CTreeDocument loaded;
    loadedApp.SetDocument(&loaded);
    ASSERT_TRUE(loaded.LoadModel(strPath, false));
    ASSERT_TRUE(loaded.GetModel().ComputeHeadless(0));
    CStitchNode* pLoaded = nullptr;
    CNode* pLimb = nullptr;
    for (CGenerator* pGenerator : loaded.GetModel().GetGenerators())
    {
        for (CNode* pNode : pGenerator->GetNodes())
        {
            if (auto* pStitch = dynamic_cast<CStitchNode*>(pNode))
                pLoaded = pStitch;
            else if (pNode->GetParentNode() != nullptr && pNode->GetParentNode()->IsStitch())
                pLimb = pNode;
        }
    }
    ASSERT_NE(pLoaded, nullptr);
    ASSERT_NE(pLimb, nullptr);
    EXPECT_TRUE(pLoaded->IsPlacementValid());
    EXPECT_LT((pLoaded->GetStitchPoint() - tree.Stitch()->GetStitchPoint()).Length(), 1e-4f);
    EXPECT_LT((pLimb->GetStartPosition() - pLoaded->GetStitchPoint()).Length(), 1e-4f);
    EXPECT_NEAR(pLoaded->GetScale(), afPlaced[6], 1e-4f);
}

TEST(CStitchNode, ToolsCenterCopyAndPastePlacements)
{
    SStitchTestTree tree;
    ASSERT_TRUE(tree.PlaceStitch());
    CStitchNode* pStitch = tree.Stitch();
    const SVector3 vecPlaced = pStitch->GetStitchPoint();
    const SVector3 vecAxis = pStitch->GetStitchFrame().GetRow(2);
    auto Press = [&](const char16_t* szKey) {
        ZelProperty* pTool = tree.Stitch()->FindProperty(szKey);
        ASSERT_NE(pTool, nullptr);
        ASSERT_TRUE(tree.Stitch()->IsActionProperty(pTool));
        tree.Stitch()->OnPropertyAction(pTool);
        ASSERT_TRUE(tree.Compute());
    };
    Press(u"Settings:Tools:Copy placement");

    // Reset puts the stitch back on the mesh's start, where it is not inside the limb.
    Press(u"Settings:Tools:Reset");
    EXPECT_FALSE(tree.Stitch()->IsPlacementValid());
    EXPECT_EQ(tree.Messages().count(70), 1u);

    // Pasting the copied placement brings the stitch back where it was.
    Press(u"Settings:Tools:Paste placement");
    ASSERT_TRUE(tree.Stitch()->IsPlacementValid());
    EXPECT_LT((tree.Stitch()->GetStitchPoint() - vecPlaced).Length(), 1e-3f);
    EXPECT_GT(tree.Stitch()->GetStitchFrame().GetRow(2).Dot(vecAxis), 0.9999f);

    // Centring a centred stitch keeps it there but still records its step.
    tree.app.m_astrUndo.clear();
    Press(u"Settings:Tools:Center");
    EXPECT_LT((tree.Stitch()->GetStitchPoint() - vecPlaced).Length(), 0.02f);
    EXPECT_EQ(tree.app.m_astrUndo, (std::vector<QString>{QStringLiteral("Center stitch")}));
    EXPECT_NEAR(tree.Stitch()->GetProbeRadius(), kfStitchTestRadius, 0.03f);

    // Without a band there is nothing to bake.
    tree.app.m_strText.clear();
    Press(u"Band Region:Band Material:Generate textures...");
    EXPECT_NE(tree.app.m_strText.find("This stitch node is not ready for textures."), std::string::npos);
}
