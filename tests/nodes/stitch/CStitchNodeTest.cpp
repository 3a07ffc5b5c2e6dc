#include "nodes/stitch/CStitchNode.h"

#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/nodes/stitch/StitchTestTree.h"
#include "tests/support/RecordingExportSink.h"
#include "tests/support/ThreadCountRuns.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

namespace
{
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

// The stitch and the limb on it in a loaded document.
void StitchTestFindLoaded(CTreeDocument& loaded, CStitchNode*& pStitch, CNode*& pLimb)
{
    for (CGenerator* pGenerator : loaded.GetModel().GetGenerators())
    {
        for (CNode* pNode : pGenerator->GetNodes())
        {
            if (auto* pFound = dynamic_cast<CStitchNode*>(pNode))
                pStitch = pFound;
            else if (pNode->GetParentNode() != nullptr && pNode->GetParentNode()->IsStitch())
                pLimb = pNode;
        }
    }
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
    // The limb's full-detail skin and the wrap the stitch built round it.
    for (const SSkinMesh* pSkin : {static_cast<const SSkinMesh*>(tree.Limb()->GetGeometryPartBuffer(0, 0)),
                                   &pStitch->GetLodRecord(0)->m_sParentMesh})
    {
        for (std::uint32_t i = 0; pSkin != nullptr && i < pSkin->m_uiNumVertices; ++i)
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

TEST(CStitchNode, GeneratorSheetShowsWhatTheStyleUses)
{
    SStitchTestTree tree;
    ASSERT_NE(tree.pStitches, nullptr);
    CGenerator::PropertyList& aRow = tree.pStitches->GetRecordProperties();
    CNode* pTemplate = tree.pStitches->GetTemplateNode();
    const auto Shown = [&](int nStyle, int nRecord) {
        aRow[CStitchNode::R_STYLE]->SetInt(nStyle);
        return pTemplate->IsPropertyVisible(aRow[std::size_t(nRecord)], &aRow, false, false);
    };
    struct SCase
    {
        int m_nRecord;
        // Shown under Wrap, Band, Cut and Bake.
        std::array<bool, 4> m_abShown;
    };
    const SCase aCases[] = {
        {CStitchNode::R_HEIGHT, {true, true, false, true}},
        {CStitchNode::R_BAKE_FALLOFF, {false, false, false, true}},
        {CStitchNode::R_BAND_SEGMENTS, {false, true, false, false}},
        {CStitchNode::R_WRAP_OPACITY_FADE, {true, false, false, false}},
        {CStitchNode::R_WRAP_SEAL, {true, false, false, false}},
        {CStitchNode::R_WELD_ENABLED, {false, false, false, false}},
        {CStitchNode::R_TOOL_CENTER, {false, false, false, false}},
        {CStitchNode::R_CLEARANCE, {true, true, true, true}},
    };
    const int anStyles[] = {CStitchNode::STYLE_WRAP, CStitchNode::STYLE_BAND, CStitchNode::STYLE_CUT,
                            CStitchNode::STYLE_BAKE};
    for (const SCase& c : aCases)
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Shown(anStyles[i], c.m_nRecord), c.m_abShown[std::size_t(i)]) << c.m_nRecord << " " << i;
    }
    // The band's U shift is there to see for a Band but only takes effect on the existing maps.
    EXPECT_TRUE(Shown(CStitchNode::STYLE_BAND, CStitchNode::R_BAND_U_SHIFT));
    EXPECT_FALSE(aRow[CStitchNode::R_BAND_U_SHIFT]->IsEnabled());

    // The lightmap weight's reset: 1 under a parent curve at its maximum and a drooping profile.
    ASSERT_TRUE(aRow[CStitchNode::R_LIGHTMAP_WEIGHT]->IsSplineProperty());
    auto* pWeight = static_cast<CSplineProperty*>(aRow[CStitchNode::R_LIGHTMAP_WEIGHT]);
    pWeight->SetValue(0.4f);
    pTemplate->ResetLightmapWeights(aRow);
    EXPECT_EQ(pWeight->GetBaseValue(), 1.0f);
    ZelBezierSpline max;
    max.SetPreset(1);
    ZelBezierSpline droop;
    droop.SetPreset(9);
    ASSERT_FALSE(pWeight->GetParentCurves().empty());
    EXPECT_TRUE(pWeight->GetParentCurves().front() == max);
    ASSERT_NE(pWeight->GetProfileCurve(), nullptr);
    EXPECT_TRUE(*pWeight->GetProfileCurve() == droop);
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

// A stitch placed by code, not selected for node editing (a tool writing a file), keeps the place
// it was given: the anchor edits need properties to land in.
TEST(CStitchNode, PlacingAStitchThatIsNotBeingEditedMovesIt)
{
    SStitchTestTree tree;
    ASSERT_NE(tree.pLimbs, nullptr);
    ASSERT_TRUE(tree.Compute());
    CStitchNode* pStitch = tree.Stitch();
    ASSERT_NE(pStitch, nullptr);
    ASSERT_FALSE(pStitch->IsSelected());
    const SVector3 vecInward = tree.Mesh()->GetStartFrame().GetRow(0) * -1.0f;
    ASSERT_TRUE(pStitch->PlaceAtPickedPoint(tree.TubePoint(2.0f, 1.0f), vecInward));
    ASSERT_TRUE(tree.Compute());
    EXPECT_TRUE(tree.Stitch()->IsPlacementValid());
    EXPECT_LT((tree.Stitch()->GetStitchPoint() - tree.TubePoint(2.0f, 0.0f)).Length(), 0.05f);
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
        // Between two rings of the tube: a cut through a ring of its vertices leaves no loop.
        ASSERT_TRUE(tree.PlaceStitch(2.1f));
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
    StitchTestFindLoaded(loaded, pLoaded, pLimb);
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
    // Linked under the mesh when it was made, the stitch put its gizmo at three quarters of its size.
    const float fDefaultGizmo = 0.75f * tree.Mesh()->GetSizeMeasure();
    EXPECT_GT(fDefaultGizmo, 0.0f);
    EXPECT_NEAR(pStitch->GetGizmoOffset(), fDefaultGizmo, 1e-5f);
    auto Press = [&](const char16_t* szKey) {
        ZelProperty* pTool = tree.Stitch()->FindProperty(szKey);
        ASSERT_NE(pTool, nullptr);
        ASSERT_TRUE(tree.Stitch()->IsActionProperty(pTool));
        tree.Stitch()->OnPropertyAction(pTool);
        ASSERT_TRUE(tree.Compute());
    };
    Press(u"Settings:Tools:Copy placement");

    // Reset puts the stitch back at its gizmo offset from the mesh's start, where it is not inside
    // the limb, turned by nothing about the Z axis.
    Press(u"Settings:Tools:Reset");
    EXPECT_FALSE(tree.Stitch()->IsPlacementValid());
    EXPECT_EQ(tree.Messages().count(70), 1u);
    const SVector3 vecResetStart = tree.Mesh()->GetStartPosition() + tree.Mesh()->GetStartFrame().GetRow(2) * fDefaultGizmo;
    EXPECT_LT((tree.Stitch()->GetStartPosition() - vecResetStart).Length(), 1e-4f);
    const std::pair<const char16_t*, float> aResetAnchors[] = {
        {u"Common:Anchor:X", 0.0f},      {u"Common:Anchor:Y", 0.0f},      {u"Common:Anchor:Z", 0.0f},
        {u"Common:Anchor:Axis X", 0.0f}, {u"Common:Anchor:Axis Y", 0.0f}, {u"Common:Anchor:Axis Z", 1.0f},
        {u"Common:Anchor:Angle", 0.0f}};
    for (const auto& [szKey, fValue] : aResetAnchors)
    {
        ZelProperty* pAnchor = tree.Stitch()->FindProperty(szKey);
        ASSERT_NE(pAnchor, nullptr);
        EXPECT_EQ(pAnchor->GetFloat(), fValue);
    }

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
    EXPECT_TRUE(tree.app.m_aBakeSizes.empty());

    // Scaling the stitch's edits scales its gizmo offset; the document keeps what it became (the
    // loaded tree's application is the last one made).
    tree.Stitch()->SetCommonEdits(2.0f, QStringLiteral("Scale stitch"));
    const float fGizmo = tree.Stitch()->GetGizmoOffset();
    EXPECT_NEAR(fGizmo, 2.0f * fDefaultGizmo, 1e-5f);
    QTemporaryDir folder;
    const QString strPath = folder.filePath(QStringLiteral("gizmo.avp"));
    ASSERT_TRUE(tree.document.SaveModel(strPath, nullptr));
    CSampleTreeApp loadedApp;
    CTreeDocument loaded;
    loadedApp.SetDocument(&loaded);
    ASSERT_TRUE(loaded.LoadModel(strPath, false));
    CStitchNode* pLoaded = nullptr;
    CNode* pLimb = nullptr;
    StitchTestFindLoaded(loaded, pLoaded, pLimb);
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(pLoaded->GetGizmoOffset(), fGizmo);
}


TEST(CStitchNode, BandJoinsTheLimbOntoTheMeshInOneSurfaceAndExportsItsThreeParts)
{
    SStitchTestTree tree;
    ASSERT_NE(tree.pLimbs, nullptr);
    StitchTestUseBand(tree);
    // Between two rings of the tube, so the cut crosses its triangles.
    ASSERT_TRUE(tree.PlaceStitch(2.1f));
    const CStitchNode* pStitch = tree.Stitch();
    ASSERT_TRUE(pStitch->IsPlacementValid());
    const SStitchLodGeometry& lod = *pStitch->GetLodRecord(0);
    // The cut crosses each of the tube's 24 quads on both sides and on its diagonal; the loop
    // closes on its first vertex.
    EXPECT_EQ(lod.m_vParentLoop.size(), 49u);
    EXPECT_GE(lod.m_vChildLoop.size(), 4u);
    ASSERT_GT(lod.m_sBlendMesh.m_uiNumIndices, 0u);
    ASSERT_GT(lod.m_sParentMesh.m_uiNumIndices, 0u);
    ASSERT_GT(lod.m_sChildMesh.m_uiNumIndices, 0u);
    EXPECT_TRUE(tree.Messages().empty()) << *tree.Messages().begin();

    // The band's first ring lies on the parent's cut loop and its last on the child's.
    const std::vector<SSpinePoint>& aSpine = pStitch->GetSpine();
    ASSERT_GE(aSpine.size(), 2u);
    for (const auto& [pPoint, pLoop] : {std::pair(&aSpine.front(), &lod.m_vParentLoop),
                                        std::pair(&aSpine.back(), &lod.m_vChildLoop)})
    {
        ASSERT_EQ(std::size_t(pPoint->m_nVertexCount), pLoop->size());
        for (std::size_t j = 0; j < pLoop->size(); ++j)
            EXPECT_LT((lod.m_sBlendMesh.m_pVertices[std::size_t(pPoint->m_nFirstVertex) + j].m_vecPosition -
                       (*pLoop)[j].m_vecPosition).Length(), 1e-5f);
    }

    // What the export gathers: the parent with its hole, its fringe, the band, the child's fringe and
    // the child with its base cut away, in one surface without an open edge near the stitch.
    CRecordingExportSink sink;
    tree.document.GetModel().PrepareForExport(sink);
    std::vector<SStitchTestTriangle> aTriangles;
    std::vector<const SGeometryBatch*> apStitchBatches;
    for (const SGeometryBatch& batch : sink.m_aBatches)
    {
        StitchTestAddTriangles(*batch.m_pMesh, aTriangles);
        if (batch.m_pNode == pStitch)
            apStitchBatches.push_back(&batch);
    }
    for (const auto& [a, b] : StitchTestOpenEdges(aTriangles, pStitch->GetStitchPoint(), kfStitchTestRadius * 1.5f))
        ADD_FAILURE() << "open edge at " << a.x << " " << a.y << " " << a.z;
    // The band with its material, the parent's fringe with the parent's, the child's with the child's.
    ASSERT_EQ(apStitchBatches.size(), 3u);
    EXPECT_EQ(apStitchBatches[0]->m_pMesh, &lod.m_sBlendMesh);
    EXPECT_EQ(apStitchBatches[0]->m_nMaterialId, knStitchTestMaterial + 1);
    EXPECT_EQ(apStitchBatches[1]->m_nMaterialId, knStitchTestMaterial);
    EXPECT_EQ(apStitchBatches[2]->m_pMesh, &lod.m_sChildMesh);

    // A second compute of the stitch alone cuts the same hole, not a second one.
    const std::uint32_t uiBand = lod.m_sBlendMesh.m_uiNumIndices;
    tree.pStitches->SetDirty();
    ASSERT_TRUE(tree.Compute());
    ASSERT_TRUE(tree.Stitch()->IsPlacementValid());
    EXPECT_EQ(tree.Stitch()->GetLodRecord(0)->m_sBlendMesh.m_uiNumIndices, uiBand);

    // A reduced level joins the limb's reduced skin with a band of its own, as tight.
    std::array<ZelBezierSpline, 5> aKeepAll;
    for (ZelBezierSpline& curve : aKeepAll)
        curve.SetPreset(1);
    tree.document.GetModel().SetLodSettings(true, 2, aKeepAll, 1.0f, 7, 0.0f);
    CRecordingExportSink lods;
    lods.m_options.m_bGameExport = true;
    lods.m_options.m_eGroupingLod = 1;
    tree.document.GetModel().PrepareForExport(lods);
    EXPECT_TRUE(tree.Stitch()->IsPlacementValid());
    EXPECT_EQ(tree.Messages().count(81), 0u);
    std::vector<SStitchTestTriangle> aReduced;
    int nReducedStitchBatches = 0;
    for (const SGeometryBatch& batch : lods.m_aBatches)
    {
        if (batch.m_nLod != 1)
            continue;
        StitchTestAddTriangles(*batch.m_pMesh, aReduced);
        nReducedStitchBatches += batch.m_pNode == tree.Stitch() ? 1 : 0;
    }
    EXPECT_EQ(nReducedStitchBatches, 3);
    for (const auto& [a, b] : StitchTestOpenEdges(aReduced, tree.Stitch()->GetStitchPoint(), kfStitchTestRadius * 1.5f))
        ADD_FAILURE() << "open edge at level 1 at " << a.x << " " << a.y << " " << a.z;
}

// A band on the existing maps is built when the stitch is placed, without its child's cut, and
// exports under the band material the generator names, like a band on new maps.
TEST(CStitchNode, ABandOnTheExistingMapsExportsUnderItsBandMaterial)
{
    SStitchTestTree tree;
    ASSERT_NE(tree.pLimbs, nullptr);
    StitchTestUseBand(tree);
    tree.pStitches->FindProperty(u"Band Region:Geometry:UV style")->SetInt(CStitchNode::UV_USE_EXISTING_MAPS);
    ASSERT_TRUE(tree.PlaceStitch(2.1f));
    const CStitchNode* pStitch = tree.Stitch();
    ASSERT_TRUE(pStitch->IsPlacementValid());
    const SStitchLodGeometry& lod = *pStitch->GetLodRecord(0);
    ASSERT_GT(lod.m_sBlendMesh.m_uiNumIndices, 0u);
    CRecordingExportSink sink;
    tree.document.GetModel().PrepareForExport(sink);
    std::vector<std::pair<const SSkinMesh*, int>> aBatches;
    for (const SGeometryBatch& batch : sink.m_aBatches)
    {
        if (batch.m_pNode == pStitch)
            aBatches.emplace_back(batch.m_pMesh, batch.m_nMaterialId);
    }
    // The band, then the parent's fringe; no child's cut.
    const std::vector<std::pair<const SSkinMesh*, int>> aExpected = {
        {&lod.m_sBlendMesh, knStitchTestMaterial + 1}, {&lod.m_sParentMesh, knStitchTestMaterial}};
    EXPECT_EQ(aBatches, aExpected);
}

TEST(CStitchNode, WrapCutAndBakeTakeTheirRegionOutOfTheParentAndExportIt)
{
    struct SCase
    {
        int m_nStyle;
        // The plane the region's open rim lies on: the parent cut plane (0) or the top plane (2); -1 none.
        int m_nRimPlane;
    };
    const SCase aCases[] = {{CStitchNode::STYLE_WRAP, -1}, {CStitchNode::STYLE_CUT, 0}, {CStitchNode::STYLE_BAKE, 2}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nStyle);
        SStitchTestTree tree;
        ASSERT_NE(tree.pLimbs, nullptr);
        tree.pStitches->FindProperty(u"Settings:Style")->SetInt(c.m_nStyle);
        ASSERT_TRUE(tree.PlaceStitch(2.1f));
        const CStitchNode* pStitch = tree.Stitch();
        ASSERT_TRUE(pStitch->IsPlacementValid());
        const SStitchLodGeometry& lod = *pStitch->GetLodRecord(0);
        ASSERT_GT(lod.m_sParentMesh.m_uiNumIndices, 0u);
        for (const int nMessage : {72, 73, 74, 76, 79, 106})
            EXPECT_EQ(tree.Messages().count(nMessage), 0u) << nMessage;
        // The mesh renders with no material of its own yet, so a Bake region waits to be baked in.
        EXPECT_EQ(tree.Messages().count(83), c.m_nStyle == CStitchNode::STYLE_BAKE ? 1u : 0u);

        CRecordingExportSink sink;
        tree.document.GetModel().PrepareForExport(sink);
        std::vector<SStitchTestTriangle> aTriangles;
        int nStitchBatches = 0;
        for (const SGeometryBatch& batch : sink.m_aBatches)
        {
            if (batch.m_pNode == pStitch)
            {
                ++nStitchBatches;
                EXPECT_EQ(batch.m_pMesh, &lod.m_sParentMesh);
                EXPECT_EQ(batch.m_nMaterialId, knStitchTestMaterial);
            }
            if (batch.m_pNode != tree.Limb())
                StitchTestAddTriangles(*batch.m_pMesh, aTriangles);
        }
        EXPECT_EQ(nStitchBatches, 1);
        for (std::uint32_t i = 0; i < lod.m_sParentMesh.m_uiNumVertices; ++i)
        {
            const SMeshVertex& vertex = lod.m_sParentMesh.m_pVertices[i];
            ASSERT_TRUE(std::isfinite(vertex.m_vecPosition.x) && std::isfinite(vertex.m_vecPosition.y) &&
                        std::isfinite(vertex.m_vecPosition.z));
            // Wrap weights fade the wrap out with height, a Bake region is opaque again; a Cut
            // keeps the marks of its cut line.
            if (c.m_nStyle != CStitchNode::STYLE_CUT)
            {
                EXPECT_GE(vertex.m_afLodData[3], 0.0f);
                EXPECT_LE(vertex.m_afLodData[3], 1.0f);
            }
        }
        if (c.m_nRimPlane < 0)
            continue;
        // The parent with its hole and the region make one surface whose rim near the stitch is
        // the cut on the plane.
        const SPlane& plane = pStitch->GetPlane(c.m_nRimPlane);
        const SVector3 vecCentre = pStitch->GetStitchPoint();
        int nRim = 0;
        for (const auto& [a, b] : StitchTestOpenEdges(aTriangles, vecCentre, kfStitchTestRadius * 1.5f))
        {
            ++nRim;
            EXPECT_NEAR(plane.m_vecNormal.Dot(a) + plane.m_fDistance, 0.0f, 1e-4f);
            EXPECT_NEAR(plane.m_vecNormal.Dot(b) + plane.m_fDistance, 0.0f, 1e-4f);
        }
        EXPECT_GE(nRim, 24);
        if (c.m_nStyle == CStitchNode::STYLE_BAKE)
        {
            EXPECT_EQ(lod.m_vLoopAngles.size(), lod.m_vBakeLoop.size() + 1);
            EXPECT_FLOAT_EQ(lod.m_vLoopAngles.back(), 6.2831855f);
            // The region mapped like the child, and its frames in the parent's tangent space.
            const SSkinMesh& band = pStitch->GetBandMesh();
            ASSERT_GE(band.m_uiNumVertices, lod.m_sParentMesh.m_uiNumVertices);
            ASSERT_EQ(pStitch->GetBakeTangentMesh().m_uiNumVertices, band.m_uiNumVertices);
            for (std::uint32_t i = 0; i < band.m_uiNumVertices; ++i)
            {
                EXPECT_TRUE(std::isfinite(band.m_pVertices[i].m_afTexCoords[0]) &&
                            std::isfinite(band.m_pVertices[i].m_afTexCoords[1]));
                EXPECT_NEAR(pStitch->GetBakeTangentMesh().m_pVertices[i].m_vecNormal.Length(), 1.0f, 1e-3f);
            }
            // The parent's stitch bake lays the child's surface over the parent's level-0 mesh
            // through the Bake mask; afterwards the stitch exports its plain region again.
            tree.pStitches->FindProperty(u"Snap Region:Blend:Mask")->SetInt(1);
            ASSERT_TRUE(tree.Compute());
            pStitch = tree.Stitch();
            tree.Mesh()->PrepareForEditing(0);
            ZelProperty* pBake = tree.Mesh()->FindProperty(u"Bake Stitch Tools:Export maps only...");
            ASSERT_NE(pBake, nullptr);
            tree.app.m_bakeSink.m_aBatches.clear();
            tree.Mesh()->OnPropertyAction(pBake);
            const auto itBaked = std::find_if(tree.app.m_bakeSink.m_aBatches.begin(), tree.app.m_bakeSink.m_aBatches.end(),
                                              [&](const SGeometryBatch& batch) { return batch.m_pNode == pStitch; });
            ASSERT_NE(itBaked, tree.app.m_bakeSink.m_aBatches.end());
            EXPECT_EQ(itBaked->m_pMesh, &pStitch->GetLodRecord(0)->m_sParentMesh);
            EXPECT_EQ(itBaked->m_pBlendMesh, &pStitch->GetBakeTangentMesh());
            EXPECT_TRUE(itBaked->m_bBlendMask);
            const int nMask = tree.pStitches->FindProperty(u"Snap Region:Blend:Mask")->GetInt();
            EXPECT_EQ(itBaked->m_nBlendTexture0, nMask);
            EXPECT_EQ(itBaked->m_nBlendTexture1, nMask);
            CRecordingExportSink after;
            tree.document.GetModel().PrepareForExport(after);
            for (const SGeometryBatch& batch : after.m_aBatches)
                EXPECT_FALSE(batch.m_pNode == pStitch && batch.m_pBlendMesh != nullptr);
        }
    }
}

TEST(CStitchNode, ABakeCutThroughARingOfVerticesFailsAndLeavesNoHole)
{
    SStitchTestTree tree;
    ASSERT_NE(tree.pLimbs, nullptr);
    tree.pStitches->FindProperty(u"Settings:Style")->SetInt(CStitchNode::STYLE_BAKE);
    // The tube has a ring of vertices at height 2: the cut there closes no loop of three corners.
    ASSERT_TRUE(tree.PlaceStitch(2.0f));
    EXPECT_FALSE(tree.Stitch()->IsPlacementValid());
    EXPECT_EQ(tree.Messages().count(74), 1u);
    const SSkinMesh& parent = *tree.Mesh()->GetGeometryPartBuffer(0, 0);
    for (std::uint32_t i = 0; i + 2 < parent.m_uiNumIndices; i += 3)
        ASSERT_FALSE(parent.m_pIndices[i] == 0 && parent.m_pIndices[i + 1] == 0 && parent.m_pIndices[i + 2] == 0) << i;
}

TEST(CStitchNode, BandTexturesBakeTheChildBaseThroughTheMaskAndBecomeTheBandMaterial)
{
    SStitchTestTree tree;
    ASSERT_NE(tree.pLimbs, nullptr);
    tree.pStitches->FindProperty(u"Settings:Style")->SetInt(CStitchNode::STYLE_BAND);
    tree.pStitches->FindProperty(u"Band Region:Band Material:Texture size")->SetInt(3);
    ASSERT_TRUE(tree.PlaceStitch(2.1f));
    ASSERT_TRUE(tree.Stitch()->IsPlacementValid());
    const auto PressOnGenerator = [&](const char16_t* szKey) {
        ZelProperty* pButton = tree.pStitches->FindProperty(szKey);
        ASSERT_NE(pButton, nullptr);
        ASSERT_TRUE(tree.pStitches->GetTemplateNode()->IsGeneratorActionProperty(pButton));
        tree.pStitches->OnPropertyAction(pButton);
    };
    const auto BandMaterial = [&] {
        auto* pRows = static_cast<ZelMultiProperty*>(tree.pStitches->FindProperty(u"Band Region:Band Material:Material"));
        return pRows->GetRowCount() > 0 ? pRows->GetChild(0, 0)->GetInt() : 0;
    };
    const std::int32_t nMaterialBefore = BandMaterial();
    const std::size_t nMaterials = tree.document.GetModel().GetAssets()->GetMaterials().size();

    // A cancelled file dialog: the bake ran at 512 pixels wide and the band's aspect high, on the
    // child's cut base with the parent's surface blended in through the band's mask.
    PressOnGenerator(u"Band:Band Material:Create/Apply material...");
    const CStitchNode* pStitch = tree.Stitch();
    ASSERT_EQ(tree.app.m_aBakeSizes.size(), 1u);
    EXPECT_EQ(tree.app.m_aBakeSizes[0], std::make_pair(512, int(512.0f * pStitch->GetBandAspect())));
    EXPECT_GT(tree.app.m_aBakeSizes[0].second, 0);
    ASSERT_EQ(tree.app.m_bakeSink.m_aBatches.size(), 1u);
    const SGeometryBatch& baked = tree.app.m_bakeSink.m_aBatches[0];
    EXPECT_EQ(baked.m_pMesh, &pStitch->GetChildCutMesh());
    EXPECT_NE(baked.m_pBlendMesh, nullptr);
    EXPECT_TRUE(baked.m_bBlendMask);
    // The first mask, on both blend textures.
    EXPECT_EQ(baked.m_nBlendTexture0, 0);
    EXPECT_EQ(baked.m_nBlendTexture1, 0);
    EXPECT_EQ(BandMaterial(), nMaterialBefore);
    EXPECT_EQ(tree.document.GetModel().GetAssets()->GetMaterials().size(), nMaterials);
    // After the bake the export is the plain one again.
    CRecordingExportSink plain;
    tree.document.GetModel().PrepareForExport(plain);
    for (const SGeometryBatch& batch : plain.m_aBatches)
        EXPECT_FALSE(batch.m_pNode == pStitch && batch.m_bBlendMask);

    // A chosen file becomes a material the band wears at the next compute, as the band's own batch.
    QTemporaryDir folder;
    tree.app.m_strBakeAnswer = folder.filePath(QStringLiteral("BandBake.png"));
    PressOnGenerator(u"Band:Band Material:Create/Apply material...");
    const std::int32_t nMaterial = BandMaterial();
    ASSERT_NE(nMaterial, nMaterialBefore);
    const CAssets& assets = *tree.document.GetModel().GetAssets();
    const auto it = std::find_if(assets.GetMaterials().begin(), assets.GetMaterials().end(),
                                 [&](const CAssets::SMaterial& material) { return material.ID == nMaterial; });
    ASSERT_NE(it, assets.GetMaterials().end());
    EXPECT_EQ(it->Name, "BandBake");
    ASSERT_TRUE(tree.Compute());
    CRecordingExportSink finished;
    tree.document.GetModel().PrepareForExport(finished);
    int nBandBatches = 0;
    for (const SGeometryBatch& batch : finished.m_aBatches)
        nBandBatches += batch.m_pNode == tree.Stitch() && batch.m_nMaterialId == nMaterial ? 1 : 0;
    EXPECT_EQ(nBandBatches, 1);

    // Two stitches and none selected: which one to bake is the user's choice.
    SetTestGeneratorNumber(tree.pStitches, u"Generation:Absolute:Number", 2.0f);
    ASSERT_TRUE(tree.Compute());
    ASSERT_EQ(tree.pStitches->GetNodes().size(), 2u);
    for (CNode* pNode : tree.pStitches->GetNodes())
        pNode->SetSelected(false);
    tree.app.m_strText.clear();
    PressOnGenerator(u"Band Region:Band Material:Generate textures...");
    EXPECT_NE(tree.app.m_strText.find("This generator has created multiple stitches."), std::string::npos);
    EXPECT_EQ(tree.app.m_aBakeSizes.size(), 2u);
}

// A conversion's placement goes to the stitches of its generator once: a Band stitch on the
// existing maps moves there, one of another style leaves it, and either way none is left over.
TEST(CStitchNode, APendingConversionPlacementIsTakenOnceOrDropped)
{
    struct SCase
    {
        int m_nStyle;
        int m_nUvStyle;
        bool m_bMoves;
    };
    const SCase aCases[] = {{CStitchNode::STYLE_BAND, CStitchNode::UV_USE_EXISTING_MAPS, true},
                            {CStitchNode::STYLE_BAND, CStitchNode::UV_MAKE_NEW_MAPS, false},
                            {CStitchNode::STYLE_WRAP, CStitchNode::UV_USE_EXISTING_MAPS, false}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nStyle * 10 + c.m_nUvStyle);
        SStitchTestTree tree;
        ASSERT_NE(tree.pLimbs, nullptr);
        tree.pStitches->FindProperty(u"Settings:Style")->SetInt(c.m_nStyle);
        tree.pStitches->FindProperty(u"Band Region:Geometry:UV style")->SetInt(c.m_nUvStyle);
        ASSERT_TRUE(tree.Compute());
        const SVector3 vecBefore = tree.Stitch()->GetStartPosition();
        const SVector3 vecTarget = tree.TubePoint(2.5f, 0.0f);
        SPendingStitchPlacement& placement = tree.document.GetModel().GetPendingStitchPlacement();
        placement.m_vecPosition = vecTarget;
        placement.m_matOrientation = tree.Mesh()->GetStartFrame();
        placement.m_guidGenerator = tree.pStitches->GetGUID();
        placement.m_bSet = true;
        ASSERT_TRUE(tree.Compute());
        EXPECT_FALSE(tree.document.GetModel().GetPendingStitchPlacement().m_bSet);
        const SVector3 vecAfter = tree.Stitch()->GetStartPosition();
        EXPECT_EQ((vecAfter - vecTarget).Length() < 1e-3f, c.m_bMoves);
        if (!c.m_bMoves)
        {
            EXPECT_LT((vecAfter - vecBefore).Length(), 1e-5f);
        }
    }
}

// A band on the existing maps is built in place at the reduced levels as at full detail: the
// limb is joined at levels 1 and 2 too, alike on one and eight threads.
TEST(CStitchNode, ABandOnTheExistingMapsJoinsTheLimbAtEveryLevel)
{
    const auto build = [](bool bInPlace) {
        SStitchTestTree tree;
        EXPECT_NE(tree.pLimbs, nullptr);
        StitchTestUseBand(tree);
        tree.pStitches->FindProperty(u"Band Region:Geometry:UV style")->SetInt(CStitchNode::UV_USE_EXISTING_MAPS);
        tree.pStitches->FindProperty(u"Settings:In place")->SetBool(bInPlace);
        EXPECT_TRUE(tree.PlaceStitch(2.1f));
        std::array<ZelBezierSpline, 5> aKeepAll;
        for (ZelBezierSpline& curve : aKeepAll)
            curve.SetPreset(1);
        tree.document.GetModel().SetLodSettings(true, 3, aKeepAll, 1.0f, 7, 0.0f);
        tree.document.GetModel().BuildLodGeometry(true);
        const CStitchNode* pStitch = tree.Stitch();
        EXPECT_TRUE(pStitch->IsPlacementValid());
        tree.pStitches->GetMessageQueue()->Merge();
        EXPECT_EQ(tree.Messages().count(81), 0u);
        std::vector<float> afAll;
        EXPECT_EQ(pStitch->GetLodRecordCount(), 3);
        for (int nLod = 0; nLod < pStitch->GetLodRecordCount(); ++nLod)
        {
            const SStitchLodGeometry& record = *pStitch->GetLodRecord(nLod);
            EXPECT_FALSE(record.IsRemoved()) << nLod;
            EXPECT_GT(record.m_sBlendMesh.m_uiNumIndices, 0u) << nLod;
            EXPECT_GT(record.m_sParentMesh.m_uiNumIndices, 0u) << nLod;
            // Built in place, as at full detail: the limb keeps its base, no child's cut.
            EXPECT_EQ(record.m_sChildMesh.m_uiNumIndices, 0u) << nLod;
            for (std::uint32_t i = 0; i < record.m_sBlendMesh.m_uiNumVertices; ++i)
                afAll.insert(afAll.end(), {record.m_sBlendMesh.m_pVertices[i].m_vecPosition.x,
                                           record.m_sBlendMesh.m_pVertices[i].m_vecPosition.y,
                                           record.m_sBlendMesh.m_pVertices[i].m_vecPosition.z});
        }
        return afAll;
    };
    for (const bool bInPlace : {false, true})
    {
        SCOPED_TRACE(bInPlace);
        const auto [one, eight] = BuildOnOneAndEightThreads([&build, bInPlace] { return build(bInPlace); });
        ASSERT_FALSE(one.empty());
        EXPECT_EQ(one, eight);
    }
}

// A band whose rays miss the child's cut base leaves the stitch invalid, says so and draws the ray
// in red: on the Stump_shoots sample the leader's base does not reach below the stump's cut all
// round when the band makes its own maps, nor do the limbs' ends when the wrap stitches become
// tall bands.
TEST(CStitchNode, AFailedBandOnTheSampleReportsWhichRayMissed)
{
    struct SCase
    {
        const char* m_szGenerator;
        std::vector<std::pair<const char16_t*, float>> m_aSettings;
        int m_nMessage;
    };
    const SCase aCases[] = {
        {"Band stitch", {{u"Band Region:Geometry:UV style", float(CStitchNode::UV_MAKE_NEW_MAPS)}}, 78},
        {"Wrap stitches", {{u"Settings:Style", float(CStitchNode::STYLE_BAND)}, {u"Blend Region:Height", 0.5f}}, 78},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szGenerator + std::to_string(c.m_nMessage));
        SSampleTree tree;
        tree.m_app.SetHeadless(true);
        ASSERT_TRUE(tree.LoadComputed("Learning/Stump_shoots.avp"));
        CGenerator* pStitches = nullptr;
        for (CGenerator* pGenerator : tree.Model().GetGenerators())
            if (pGenerator->GetName() == QLatin1String(c.m_szGenerator))
                pStitches = pGenerator;
        ASSERT_NE(pStitches, nullptr);
        ASSERT_FALSE(pStitches->GetNodes().empty());
        for (CNode* pNode : pStitches->GetNodes())
            ASSERT_TRUE(static_cast<CStitchNode*>(pNode)->IsPlacementValid()) << "placed as the sample has it";
        for (const auto& [szKey, fValue] : c.m_aSettings)
        {
            ZelProperty* pProperty = pStitches->FindProperty(szKey);
            ASSERT_NE(pProperty, nullptr);
            if (pProperty->GetType() == PT_INTEGER)
                pProperty->SetInt(std::int32_t(fValue));
            else
                pProperty->SetReal(fValue);
        }
        ASSERT_TRUE(tree.Model().ComputeHeadless(0));
        std::set<int> setMessages;
        for (const SGenerationMessageEntry& entry : pStitches->GetMessageQueue()->m_merged.m_aEntries)
            setMessages.insert(entry.m_nMessage);
        EXPECT_EQ(setMessages.count(c.m_nMessage), 1u);
        int nMissed = 0;
        for (CNode* pNode : pStitches->GetNodes())
        {
            const auto* pStitch = static_cast<const CStitchNode*>(pNode);
            EXPECT_FALSE(pStitch->IsPlacementValid());
            EXPECT_EQ(pStitch->GetLodRecord(0)->m_sBlendMesh.m_uiNumVertices, 0u);
            nMissed += pStitch->GetProblemSegments().empty() ? 0 : 1;
        }
        EXPECT_GE(nMissed, 1);
    }
}
