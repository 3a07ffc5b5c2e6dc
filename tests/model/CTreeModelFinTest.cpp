#include "nodes/fin/CFinNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/CSplineProperty.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "model/generators/CGenerator.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/SManipulatorHandleList.h"
#include "nodes/fin/SFinGrowthRecord.h"
#include "tests/model/BranchModelSetup.h"
#include "tests/support/RecordingExportSink.h"
#include "tests/support/RenderRowTriangles.h"
#include "tests/support/ThreadCountRuns.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{
// The seeds of the generator's node type ("Random Seeds:Spine", ...), which the fixture leaves as
// new generators draw them, from the clock: the trunk's radius, and with it how far a fin reaches
// along it, would differ from run to run.
void FinTestFixTypeSeeds(CGenerator* pGenerator, int nFirstSeed)
{
    ASSERT_NE(pGenerator->GetTemplateNode(), nullptr);
    for (const QString& strName : pGenerator->GetTemplateNode()->GetSeedNames())
    {
        ZelProperty* pProperty = pGenerator->FindProperty(strName);
        ASSERT_NE(pProperty, nullptr) << strName.toStdString();
        pProperty->SetInt(nFirstSeed++);
    }
}

// Fins of the built-in mesh on a real trunk, every fin alike but for its place.
class CFinNodeTreeTest : public CTrunkAndBranchesTest
{
protected:
    void SetUp() override
    {
        CTrunkAndBranchesTest::SetUp();
        if (HasFatalFailure())
            return;
        m_pFins = AddTestGenerator(m_document.GetModel(), SGeneratorSetup(QStringLiteral("Fin"), m_pTrunks, 3, 50));
        ASSERT_NE(m_pFins, nullptr);
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pFins, u"Generation:Absolute:Number", 6.0f));
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pFins, u"Fins:Size", 0.5f));
        auto* pRows = dynamic_cast<ZelMultiProperty*>(m_pFins->FindProperty(u"Fins:Type"));
        ASSERT_NE(pRows, nullptr);
        if (pRows->GetRowCount() == 0)
        {
            ASSERT_NE(pRows->AddRow(), nullptr);
        }
        pRows->GetChild(0, 0)->SetInt(1);
        for (CGenerator* pGenerator : {m_pTrunks, m_pBranches, m_pFins})
        {
            ASSERT_NO_FATAL_FAILURE(FinTestFixTypeSeeds(pGenerator, 100));
        }
    }

    std::vector<CFinNode*> Fins() const
    {
        std::vector<CFinNode*> apFins;
        for (CNode* pNode : m_pFins->GetNodes())
            if (auto* pFin = dynamic_cast<CFinNode*>(pNode))
                apFins.push_back(pFin);
        return apFins;
    }

    // Every fin's full-detail vertex positions, fin after fin.
    std::vector<float> FinPositions() const
    {
        std::vector<float> afPositions;
        for (CFinNode* pFin : Fins())
        {
            const SSkinMesh& skin = pFin->GetFullGeometry().m_main;
            for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
                for (int k = 0; k < 3; ++k)
                    afPositions.push_back(skin.m_pVertices[i].m_vecPosition[k]);
        }
        return afPositions;
    }

    void SetFinInt(const char16_t* szKey, int nValue)
    {
        ZelProperty* pProperty = m_pFins->FindProperty(szKey);
        ASSERT_NE(pProperty, nullptr);
        pProperty->SetInt(nValue);
    }

    CGenerator* m_pFins = nullptr;
};

// Every position finite, every vertex near the trunk's bark, and the winding's vertices exist.
void ExpectFinSkinSound(const SSkinMesh& skin, float fReach)
{
    ASSERT_GT(skin.m_uiNumVertices, 0u);
    for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        const SMeshVertex& v = skin.m_pVertices[i];
        for (int k = 0; k < 3; ++k)
        {
            ASSERT_TRUE(std::isfinite(v.m_vecPosition[k])) << i;
            ASSERT_TRUE(std::isfinite(v.m_vecNormal[k])) << i;
        }
        // The anchor is the attachment point on the trunk's spine.
        const SVector3 vecAnchor(v.m_afAnchor[0], v.m_afAnchor[1], v.m_afAnchor[2]);
        EXPECT_LT((v.m_vecPosition - vecAnchor).Length(), fReach) << i;
    }
    for (std::uint32_t i = 0; i < skin.m_uiNumIndices; ++i)
        ASSERT_LT(skin.m_pIndices[i], skin.m_uiNumVertices);
}
} // namespace

TEST_F(CFinNodeTreeTest, FinsWrapOntoTheTrunkForEveryStyle)
{
    struct SFinStyleCase
    {
        int m_nStyle;
        float m_fFold;
        float m_fCurl;
        float m_fNoise;
        // Fins starting this far up the trunk stay on its bark and must attach. Below it a fin
        // peeling down curls past the trunk's base, where there is no bark to seat it on.
        float m_fLowestStart;
        // How many of the six attach: every seed is fixed, so the same tree grows on every run.
        int m_nBuilt;
    };
    // A downward peel curled by 0.4 reaches about a fifth of the trunk below its start: of the
    // three fins starting lower, two curl past the base and one still finds its bottom edge.
    const SFinStyleCase aCases[] = {
        {CFinNode::STYLE_PROTRUSION, 0.0f, 0.0f, 0.0f, 0.0f, 6},
        {CFinNode::STYLE_PEELING_UP, 0.5f, 0.0f, 0.0f, 0.0f, 6},
        {CFinNode::STYLE_PEELING_DOWN, 0.0f, 0.4f, 0.1f, 0.25f, 4},
        {CFinNode::STYLE_PEELING_UP_AND_DOWN, -0.3f, -0.6f, 0.2f, 0.0f, 6},
    };
    for (const SFinStyleCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nStyle);
        ASSERT_NO_FATAL_FAILURE(SetFinInt(u"Orientation:Style", c.m_nStyle));
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pFins, u"Deformation:Fold", c.m_fFold));
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pFins, u"Deformation:Curl", c.m_fCurl));
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pFins, u"Deformation:Vertex:Amount", c.m_fNoise));
        ASSERT_TRUE(RecomputeAll());
        const std::vector<CFinNode*> apFins = Fins();
        ASSERT_EQ(apFins.size(), 6u);
        const float fTrunkRadius = m_pTrunks->GetNodes().front()->GetRadius();
        ASSERT_GT(fTrunkRadius, 0.0f);
        int nBuilt = 0;
        int nRequired = 0;
        for (CFinNode* pFin : apFins)
        {
            const bool bOnTheBark = pFin->GetPositionAlong() >= c.m_fLowestStart;
            nRequired += bOnTheBark ? 1 : 0;
            if (!pFin->HasValidPosition())
            {
                EXPECT_FALSE(bOnTheBark) << "a fin at " << pFin->GetPositionAlong() << " failed to attach";
                // A fin reaching past the trunk's end fails to attach: nothing is left of it.
                EXPECT_EQ(pFin->GetFullGeometry().m_main.m_uiNumVertices, 0u);
                EXPECT_FALSE(pFin->TestState(CNode::NS_HAS_SKIN));
                continue;
            }
            ++nBuilt;
            // The built-in mesh: four corners, two triangles.
            const SSkinMesh& skin = pFin->GetFullGeometry().m_main;
            EXPECT_EQ(skin.m_uiNumVertices, 4u);
            EXPECT_EQ(skin.m_uiNumIndices, 6u);
            EXPECT_TRUE(pFin->TestState(CNode::NS_HAS_SKIN));
            // The fin stands at most a few trunk radii off the trunk's spine.
            ASSERT_NO_FATAL_FAILURE(ExpectFinSkinSound(skin, 4.0f * fTrunkRadius));
            if (c.m_nStyle == CFinNode::STYLE_PROTRUSION)
            {
                // The mesh's top edge stands off the bark, beyond its bottom edge on it.
                const auto Reach = [&skin](std::uint32_t i) {
                    const SMeshVertex& v = skin.m_pVertices[i];
                    return (v.m_vecPosition - SVector3(v.m_afAnchor[0], v.m_afAnchor[1], v.m_afAnchor[2])).Length();
                };
                EXPECT_GT(Reach(2), Reach(1) * 1.5f);
                EXPECT_GT(Reach(3), Reach(0) * 1.5f);
            }
        }
        // Most fins start above the limit, so that the requirement holds for something.
        EXPECT_GE(nRequired, 3);
        EXPECT_EQ(nBuilt, c.m_nBuilt);
        if (nBuilt < 6)
        {
            const std::vector<int> anMessages = GenerationMessages(m_pFins);
            EXPECT_NE(std::find(anMessages.begin(), anMessages.end(), CFinNode::knMessageFailedToAttach),
                      anMessages.end());
        }
    }
}

TEST_F(CFinNodeTreeTest, FinsCollapseTowardTheirAnchorAcrossLevels)
{
    std::array<ZelBezierSpline, 5> aCurves;
    for (ZelBezierSpline& curve : aCurves)
        curve.SetPreset(5); // linear decay: every fin at level 0, none at the last
    CTreeModel& model = m_document.GetModel();
    // Levels as a generator added in the editor gets them: the levels of detail go level by level.
    m_pTrunks->SetLevel(1);
    m_pBranches->SetLevel(2);
    m_pFins->SetLevel(2);
    model.SetLodSettings(true, 3, aCurves, 1.0f, 7, 0.0f);
    ASSERT_TRUE(RecomputeAll());
    model.GenerateLods();
    int nCollapsedAtEnd = 0;
    for (CFinNode* pFin : Fins())
    {
        ASSERT_EQ(pFin->GetLodLevelCount(), 3);
        const SLodSkinPair* pFirst = pFin->GetLodLevel(0);
        const SLodSkinPair* pLast = pFin->GetLodLevel(2);
        ASSERT_NE(pLast, nullptr);
        EXPECT_EQ(pFin->GetLodLevel(3), nullptr);
        EXPECT_FALSE(pFirst->IsEmpty());
        if (!pLast->IsEmpty())
            continue;
        ++nCollapsedAtEnd;
        // The level before the collapsed one morphs into the anchor.
        const SLodSkinPair* pBefore = pFin->GetLodLevel(1);
        const SSkinMesh& skin = pBefore->IsEmpty() ? pFirst->m_main : pBefore->m_main;
        ASSERT_GT(skin.m_uiNumVertices, 0u);
        const SVector3& vecAnchor = pFin->GetAnchor();
        EXPECT_FLOAT_EQ(skin.m_pVertices[0].m_afLodData[0], vecAnchor.x);
        EXPECT_FLOAT_EQ(skin.m_pVertices[0].m_afLodData[2], vecAnchor.z);
    }
    EXPECT_EQ(nCollapsedAtEnd, 6);

    // Each level's render row draws that level: the collapsed last level nothing. Every row once
    // drew the full-detail fins.
    const auto rowTriangles = [this](int nRow) {
        m_pFins->RefreshRenderRow(nRow, 3, false);
        return RenderRowTriangles(*m_pFins, nRow);
    };
    EXPECT_GT(rowTriangles(0), 0u);
    EXPECT_EQ(rowTriangles(2), 0u);
}

TEST_F(CFinNodeTreeTest, FinsExportAsOneBatchWithTheirPartNameAndMatchOnAnyThreadCount)
{
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pFins, u"Deformation:Fold", 0.3f));
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pFins, u"Deformation:Vertex:Amount", 0.2f));
    const auto [one, eight] = BuildOnOneAndEightThreads([this]() {
        EXPECT_TRUE(RecomputeAll());
        return FinPositions();
    });
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one, eight);

    CRecordingExportSink sink;
    for (CFinNode* pFin : Fins())
        pFin->AddGeometryBatches(sink);
    ASSERT_EQ(sink.m_aBatches.size(), 6u);
    for (const SGeometryBatch& batch : sink.m_aBatches)
    {
        EXPECT_EQ(batch.m_eGeometryType, int(SGeometryBatch::Fronds));
        EXPECT_EQ(batch.m_nMaterialId, 1);
        ASSERT_NE(batch.m_pNode, nullptr);
        EXPECT_EQ(batch.m_pNode->GetGeometryPartName(batch.m_nPartIndex).toStdString(), "Fin");
    }
}

TEST_F(CFinNodeTreeTest, AGrowingTimelineHidesFinsUntilTheyStart)
{
    CTreeModel& model = m_document.GetModel();
    ASSERT_NO_FATAL_FAILURE(SetFinInt(u"Growth:Timing:Offset", 100));
    STimelineData timeline = model.GetTimelineData();
    timeline.m_bGrowth = true;
    model.SetTimelineData(timeline);
    ASSERT_TRUE(RecomputeAll());
    for (CFinNode* pFin : Fins())
    {
        ASSERT_NE(pFin->GetGrowthRecord(), nullptr);
        EXPECT_TRUE(pFin->IsNotGrown());
        EXPECT_EQ(pFin->GetFullGeometry().m_main.m_uiNumVertices, 0u);
    }
    // At the end of the timeline, long after their start, the fins have grown.
    ASSERT_NO_FATAL_FAILURE(SetFinInt(u"Growth:Timing:Offset", 0));
    timeline.m_uiCurrentFrame = timeline.m_uiEndFrame;
    model.SetTimelineData(timeline);
    ASSERT_TRUE(RecomputeAll());
    int nGrown = 0;
    for (CFinNode* pFin : Fins())
    {
        if (pFin->IsNotGrown())
            continue;
        ++nGrown;
        EXPECT_GT(pFin->GetGrowthRecord()->m_fAmount, 0.0f);
        ASSERT_NO_FATAL_FAILURE(ExpectFinSkinSound(pFin->GetFullGeometry().m_main, 1.0e4f));
    }
    EXPECT_GT(nGrown, 0);
    timeline.m_bGrowth = false;
    model.SetTimelineData(timeline);
    ASSERT_TRUE(RecomputeAll());
    for (CFinNode* pFin : Fins())
    {
        EXPECT_EQ(pFin->GetGrowthRecord(), nullptr);
        EXPECT_EQ(pFin->GetFullGeometry().m_main.m_uiNumVertices, 4u);
    }
}

TEST_F(CFinNodeTreeTest, MeshOverridesSurviveTheDocumentRoundTrip)
{
    ASSERT_TRUE(RecomputeAll());
    const std::vector<CFinNode*> apFins = Fins();
    ASSERT_EQ(apFins.size(), 6u);
    apFins[2]->SetMeshOverride(5);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strPath = dir.filePath(QStringLiteral("fins.avp"));
    ASSERT_TRUE(m_document.SaveModel(strPath, nullptr));

    CTreeDocument loaded;
    m_app.SetActiveDocument(&loaded);
    const bool bLoaded = loaded.LoadModel(strPath, false);
    std::vector<std::int32_t> anOverrides;
    for (CGenerator* pGenerator : loaded.GetModel().GetGenerators())
        for (CNode* pNode : pGenerator->GetNodes())
            if (const auto* pFin = dynamic_cast<const CFinNode*>(pNode))
                anOverrides.push_back(pFin->GetMeshOverride());
    m_app.SetActiveDocument(&m_document);

    ASSERT_TRUE(bLoaded);
    EXPECT_EQ(anOverrides, (std::vector<std::int32_t>{0, 0, 5, 0, 0, 0}));
}

TEST_F(CFinNodeTreeTest, HandlesFollowTheFinAndAShortListIsReported)
{
    ASSERT_TRUE(RecomputeAll());
    CFinNode* pFin = Fins().front();
    SManipulatorHandleList handles;
    pFin->CreateManipulators(handles);
    ASSERT_GE(handles.GetCount(), 7);
    const int nFirst = handles.GetCount() - 7;
    const char* const aszNames[] = {"Start angle", "Roll", "Size", "Fold", "Curl", "Position", "Rotation"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(handles.m_aHandles[std::size_t(nFirst + i)].m_strName.toStdString(), aszNames[i]);
    EXPECT_EQ(handles.m_aHandles[std::size_t(nFirst + 2)].m_nTarget, int(CFinNode::R_FINS_SIZE));

    // Room for five: one warning naming the sixth, and no placement handles.
    handles.m_aHandles.resize(std::size_t(nFirst + 5));
    m_app.TakeText();
    pFin->PlaceManipulators(handles);
    const std::string strText = m_app.TakeText();
    EXPECT_NE(strText.find("Node manipulator out of bounds"), std::string::npos);
    EXPECT_NE(strText.find(std::to_string(nFirst + 5) + "]"), std::string::npos);
}

TEST_F(CFinNodeTreeTest, TheSeasonCurlsFinsOnlyWhenTheyHaveASeasonCurl)
{
    CTreeModel& model = m_document.GetModel();
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pFins, u"Season:Start offset", 0.0f));
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pFins, u"Season:Time scale", 1.0f));
    const auto Positions = [&](float fSeason) {
        STimelineData timeline = model.GetTimelineData();
        timeline.m_fSeason = fSeason;
        model.SetTimelineData(timeline);
        EXPECT_TRUE(RecomputeAll());
        return FinPositions();
    };
    const std::vector<float> afPlain = Positions(0.0f);
    ASSERT_EQ(afPlain.size(), 6u * 4u * 3u);
    EXPECT_EQ(Positions(1.0f), afPlain);

    // The season's curl grows with the season from nothing in spring.
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pFins, u"Season:Curl", 0.5f));
    EXPECT_EQ(Positions(0.0f), afPlain);
    const std::vector<float> afAutumn = Positions(1.0f);
    ASSERT_EQ(afAutumn.size(), afPlain.size());
    EXPECT_NE(afAutumn, afPlain);
    for (const float f : afAutumn)
        ASSERT_TRUE(std::isfinite(f));
}

TEST_F(CFinNodeTreeTest, AnEmptyMeshLevelBuildsNothingAndLeavesTheFinInPlace)
{
    // A library mesh whose only level has no vertices.
    CAssets& assets = *m_document.GetModel().GetAssets();
    assets.AddMesh("Empty", 7);
    SMeshInfo* pMesh = assets.GetMesh(7);
    ASSERT_NE(pMesh, nullptr);
    pMesh->m_vLods.assign(1, CAssets::SMeshLod());
    auto* pRows = dynamic_cast<ZelMultiProperty*>(m_pFins->FindProperty(u"Fins:Type"));
    ASSERT_NE(pRows, nullptr);
    pRows->GetChild(0, 1)->SetInt(7);
    // Full resolution everywhere, so that the mesh's own level is chosen, not the built-in square.
    auto* pResolution = dynamic_cast<CSplineProperty*>(m_pFins->FindProperty(u"Fins:Resolution:Mesh LOD"));
    ASSERT_NE(pResolution, nullptr);
    pResolution->EnsureProfileCurve();
    pResolution->GetProfileCurve()->SetPreset(1);
    pResolution->ValueChanged();
    ASSERT_TRUE(RecomputeAll());
    for (CFinNode* pFin : Fins())
    {
        EXPECT_EQ(pFin->GetMeshId(), 7);
        EXPECT_TRUE(pFin->HasValidPosition());
        EXPECT_EQ(pFin->GetFullGeometry().m_main.m_uiNumVertices, 0u);
        // Nothing was built, so the fin has no skin and stays at its anchor on the trunk.
        EXPECT_FALSE(pFin->TestState(CNode::NS_HAS_SKIN));
        EXPECT_EQ(pFin->GetStartPosition(), pFin->GetAnchor());
        EXPECT_GT(pFin->GetAnchor().Length(), 0.0f);
    }
}

TEST_F(CFinNodeTreeTest, UndoTakesBackAFinsMeshOverride)
{
    ASSERT_TRUE(RecomputeAll());
    m_document.FinalizeUndoStep();
    m_document.ClearUndoStacks(true, true);
    CFinNode* pFin = Fins().at(1);
    m_document.AddUndo(pFin, QStringLiteral("mesh"), false);
    pFin->SetMeshOverride(5);
    m_document.FinalizeUndoStep();
    ASSERT_TRUE(m_document.ApplyUndoStep(m_document.GetUndoSteps(), &m_document.GetRedoSteps()));
    pFin = Fins().at(1);
    EXPECT_EQ(pFin->GetMeshOverride(), 0);
    ASSERT_TRUE(m_document.ApplyUndoStep(m_document.GetRedoSteps(), &m_document.GetUndoSteps()));
    EXPECT_EQ(Fins().at(1)->GetMeshOverride(), 5);
}
