#include "nodes/spine/CSpineNode.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/NodeTypes.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/nodes/spine/SpineFixtureModel.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SpineFixture;

namespace
{
// The program while nodes are edited one by one, with the generators' weighted material rows.
class CSpineNodeEditingApp : public CGeneratorRowsTestApp
{
public:
    int GetManipulatorMode() override { return 1; }
    void RequestPropertyBarRefresh(bool /*bFull*/, bool /*bNow*/) override { ++m_nBarRefreshes; }
    int m_nBarRefreshes = 0;
};

// A document whose generators carry weighted material rows, as in the program.
class CSpineNodeDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override { m_app.SetActiveDocument(&m_document); }
    void TearDown() override { m_app.SetActiveDocument(nullptr); }
    CTreeModel& Model() { return m_document.GetModel(); }
    CSpineNode* FirstSpine(const CGenerator* pGenerator)
    {
        const std::vector<CSpineNode*> apSpines = SpinesOf(pGenerator);
        return apSpines.empty() ? nullptr : apSpines.front();
    }

    CSpineNodeEditingApp m_app;
    CTreeDocument m_document;
};

ZelMultiProperty* SpineRows(CGenerator* pGenerator, const char16_t* szKey)
{
    ZelProperty* pProperty = pGenerator->FindProperty(szKey);
    return pProperty != nullptr && pProperty->IsMultiProperty() ? static_cast<ZelMultiProperty*>(pProperty) : nullptr;
}

void AddSpineRow(ZelMultiProperty* pRows, std::int32_t nFirst, std::int32_t nSecond)
{
    pRows->AddRow();
    const int nRow = pRows->GetRowCount() - 1;
    pRows->GetChild(nRow, 0)->SetInt(nFirst);
    if (ZelProperty* pSecond = pRows->GetChild(nRow, 1))
    {
        if (pSecond->IsSplineProperty())
            static_cast<CSplineProperty*>(pSecond)->SetValue(float(nSecond));
        else
            pSecond->SetInt(nSecond);
    }
}
} // namespace

TEST(CSpineNode, FreshNodeHasItsInitialState)
{
    CSpineNode spine;
    EXPECT_EQ(spine.GetTypeKey(), QStringLiteral("Spine"));
    EXPECT_EQ(spine.GetDisplayName(), QStringLiteral("Spine"));
    EXPECT_EQ(spine.GetNodeTypeIndex(), NODE_TYPE_SPINE);
    EXPECT_EQ(spine.GetPropertyTemplates().size(), std::size_t(CSpineNode::RECORD_COUNT));
    EXPECT_EQ(spine.GetPropertyOrder().size(), std::size_t(CSpineNode::RECORD_COUNT));
    EXPECT_EQ(spine.GetSeedNames(), (std::vector<QString>{"Random Seeds:Spine", "Random Seeds:Branch",
                                                           "Random Seeds:Frond", "Random Seeds:LOD"}));
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_NE(spine.GetSeedCounter(i), nullptr);
        EXPECT_EQ(*spine.GetSeedCounter(i), 0u);
    }
    EXPECT_EQ(spine.GetSeedCounter(4), nullptr);
    for (int k = 0; k < CSpineNode::ARM_COUNT; ++k)
    {
        EXPECT_FLOAT_EQ(spine.GetBreak(k).m_fPosition, -1.0f);
        EXPECT_FALSE(spine.GetBreak(k).IsBroken());
        EXPECT_EQ(spine.GetArmPath(k), nullptr);
    }
    EXPECT_EQ(spine.GetHandDrawnFit(), nullptr);
    EXPECT_TRUE(spine.GetLodRecords().empty());
    // Building the template again keeps the one set of records.
    const SPropertyTemplate* pFirst = &spine.GetPropertyTemplates().front();
    spine.BuildPropertyTemplate();
    EXPECT_EQ(&spine.GetPropertyTemplates().front(), pFirst);
    EXPECT_EQ(spine.GetPropertyTemplates().size(), std::size_t(CSpineNode::RECORD_COUNT));
}

TEST(CSpineNode, TemplateRecordsCarryTheirSettings)
{
    struct SCase
    {
        int m_nRecord;
        const char* m_szKey;
        int m_nType;
        float m_fDefault;
        float m_fMaximum;
        int m_nSeed;
    };
    const SCase aCases[] = {
        {CSpineNode::R_SEGMENTS_ACCURACY, "Segments:Accuracy", PT_INTEGER, 50, 100000, -1},
        {CSpineNode::R_SPINE_LENGTH, "Spine:Length", PT_REAL, 20, 3.4028235e38f, 0},
        {CSpineNode::R_SPINE_DISTURBANCE_SEED, "Spine:Disturbance seed", PT_INTEGER, 15000, 2147483648.0f, 0},
        {CSpineNode::R_SPINE_BREAK_SEED, "Spine:Break seed", PT_INTEGER, 15000, 2147483648.0f, 0},
        {CSpineNode::R_BRANCH_FLARES_SEED, "Branch:Flares:Seed", PT_INTEGER, 15000, 2147483648.0f, 1},
        {CSpineNode::R_BIFURCATION_SEED, "Bifurcation:Seed", PT_INTEGER, 15000, 2147483648.0f, 0},
        {CSpineNode::R_DISPLACEMENT_BRANCH_U_TILE, "Displacement:Branch:U tile", PT_INTEGER, 1, 100000, 1},
        {CSpineNode::R_DISPLACEMENT_FROND_U_TILE, "Displacement:Frond:U tile", PT_REAL, 1, 100000, 2},
        {CSpineNode::R_FROND_COUNT, "Frond:Count", PT_INTEGER, 1, 100000, -1},
        {CSpineNode::R_LIGHTMAP_WEIGHT, "Lightmap:Weight", PT_REAL, 1, 3.4028235e38f, 1},
        {CSpineNode::R_SPINE_UNIFY_ORIENTATION, "Spine:Unify orientation", PT_BOOLEAN, 0, 1, -1},
    };
    CSpineNode spine;
    const std::vector<SPropertyTemplate>& aRecords = spine.GetPropertyTemplates();
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szKey);
        const SPropertyTemplate& record = aRecords[std::size_t(sCase.m_nRecord)];
        EXPECT_EQ(record.m_strKey, QLatin1String(sCase.m_szKey));
        EXPECT_EQ(record.m_nType, sCase.m_nType);
        const float fDefault = record.m_nType == PT_INTEGER ? float(record.m_defaultValue.GetInt())
                                                            : (record.m_nType == PT_BOOLEAN ? (record.m_defaultValue.GetBool() ? 1.0f : 0.0f)
                                                                                            : record.m_defaultValue.GetFloat());
        EXPECT_FLOAT_EQ(fDefault, sCase.m_fDefault);
        EXPECT_FLOAT_EQ(record.m_fMaximum, sCase.m_fMaximum);
        EXPECT_EQ(record.m_nSeedSlot, sCase.m_nSeed);
    }
    // Only "Texture Coordinates:Layer" stays out of documents, and it only refreshes the bar.
    for (int i = 0; i < CSpineNode::RECORD_COUNT; ++i)
        EXPECT_EQ(aRecords[std::size_t(i)].HasD(SPropertyTemplate::kD0Saved), i != CSpineNode::R_TEXCOORDS_LAYER) << i;
    const SPropertyTemplate& layer = aRecords[CSpineNode::R_TEXCOORDS_LAYER];
    EXPECT_TRUE(layer.HasB(SPropertyTemplate::kB6RefreshPropertyBar));
    EXPECT_FALSE(layer.HasA(SPropertyTemplate::kA6InvalidateNode) || layer.HasA(SPropertyTemplate::kA7InvalidateGeometry));
    EXPECT_EQ(layer.m_astrEnumNames, (QStringList{"Base", "Detail", "Both"}));
    // Curve-only records show no value.
    for (int nRecord : {int(CSpineNode::R_WELDING_NORMAL_BLENDING), int(CSpineNode::R_FROND_CONTOUR),
                        int(CSpineNode::R_GROWTH_RADIUS), int(CSpineNode::R_LOD_LENGTH_SEGMENTS),
                        int(CSpineNode::R_LOD_BONES), int(CSpineNode::R_LOD_SEGMENT_MULTIPLIER)})
        EXPECT_FALSE(aRecords[std::size_t(nRecord)].HasA(SPropertyTemplate::kA5ValueRow)) << nRecord;
}

TEST_F(CSpineNodeDocumentTest, ANewSpineGeneratorListsItsPropertiesInOrder)
{
    CGenerator* pSpines = AddSpineGenerator(Model(), nullptr, QStringLiteral("Limbs"), 1.0f, 3);
    ASSERT_NE(pSpines, nullptr);
    std::vector<QString> astrKeys;
    for (int i = 0; i < pSpines->GetPropertyCount(); ++i)
    {
        const QString strKey = pSpines->GetProperty(i)->GetName();
        if (pSpines->FindProperty(strKey) == pSpines->GetProperty(i) &&
            (strKey.startsWith(QLatin1String("Geometry Types:")) || strKey.startsWith(QLatin1String("Random Seeds:")) ||
             strKey == QLatin1String("Hand Drawn:Toggle hand drawn")))
            astrKeys.push_back(strKey);
    }
    ASSERT_GE(astrKeys.size(), 7u);
    EXPECT_EQ(astrKeys[0], QStringLiteral("Geometry Types:Frond"));
    EXPECT_EQ(astrKeys[1], QStringLiteral("Geometry Types:Leaf style fronds"));
    EXPECT_TRUE(astrKeys[2].startsWith(QLatin1String("Random Seeds:")));
    const std::vector<QString> astrTail(astrKeys.end() - 3, astrKeys.end());
    EXPECT_EQ(astrTail, (std::vector<QString>{"Geometry Types:Branch", "Geometry Types:Cap",
                                              "Hand Drawn:Toggle hand drawn"}));
}

TEST_F(CSpineNodeDocumentTest, EditsOfTheNodesOwnPropertiesReactByTheirRecords)
{
    CGenerator* pSpines = AddSpineGenerator(Model(), nullptr, QStringLiteral("Limbs"), 1.0f, 3);
    ASSERT_NE(pSpines, nullptr);
    Model().ComputeHeadless(0);
    CSpineNode* pSpine = FirstSpine(pSpines);
    ASSERT_NE(pSpine, nullptr);
    pSpine->SetSelected(true);
    ASSERT_TRUE(pSpine->TestState(CNode::NS_OWN_PROPERTIES));
    // Every edit re-places the node (the node base's rule); the records add the property bar.
    struct SCase
    {
        int m_nRecord;
        bool m_bBarRefresh;
    };
    const SCase aCases[] = {
        {CSpineNode::R_TEXCOORDS_LAYER, true},
        {CSpineNode::R_GEOMETRY_TYPES_FROND, true},
        {CSpineNode::R_SPINE_PERTURBANCE, true},
        {CSpineNode::R_SEGMENTS_ACCURACY, false},
        {CSpineNode::R_BIFURCATION_BIFURCATED, false},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_nRecord);
        Model().ComputeHeadless(0);
        ASSERT_FALSE(pSpine->TestState(CNode::NS_STRUCTURE_DIRTY));
        ZelProperty* pOwn = pSpine->GetOwnEditProperty(sCase.m_nRecord);
        ASSERT_NE(pOwn, nullptr);
        m_app.m_nBarRefreshes = 0;
        pOwn->SetInt(pOwn->GetInt() == 1 ? 2 : 1);
        pSpine->Update();
        EXPECT_TRUE(pSpine->TestState(CNode::NS_STRUCTURE_DIRTY));
        EXPECT_EQ(m_app.m_nBarRefreshes > 0, sCase.m_bBarRefresh);
    }
    pSpine->SetSelected(false);
}

TEST_F(CSpineNodeDocumentTest, GeometrySettingsCopyTheRowsOfEnabledTypes)
{
    CGenerator* pFrom = AddSpineGenerator(Model(), nullptr, QStringLiteral("From"), 1.0f, 3);
    CGenerator* pTo = AddSpineGenerator(Model(), nullptr, QStringLiteral("To"), 1.0f, 4);
    ASSERT_NE(pTo, nullptr);
    ASSERT_NE(SpineRows(pFrom, u"Materials:Branch"), nullptr);
    // New generators start with one row per list; these start empty.
    for (CGenerator* pGenerator : {pFrom, pTo})
    {
        for (const char16_t* szKey : {u"Materials:Branch", u"Materials:Cap", u"Materials:Frond"})
            ASSERT_TRUE(SpineRows(pGenerator, szKey)->SetRowCount(0));
    }
    AddSpineRow(SpineRows(pFrom, u"Materials:Branch"), 7, 1);
    AddSpineRow(SpineRows(pFrom, u"Materials:Branch"), 8, 1);
    AddSpineRow(SpineRows(pFrom, u"Materials:Cap"), 9, 1);
    SetSpineValue(pFrom, u"Geometry Types:Cap", 0.0f);
    SetSpineValue(pFrom, u"Geometry Types:Frond", 1.0f);
    AddSpineRow(SpineRows(pFrom, u"Materials:Frond"), 2, 12);
    // The destination's branch list already has its own row.
    AddSpineRow(SpineRows(pTo, u"Materials:Branch"), 3, 1);
    SetSpineValue(pFrom, u"Texture Coordinates:Base:Style", 3.0f);
    SetSpineValue(pFrom, u"Texture Coordinates:Base:U tile", 4.0f);
    SetSpineValue(pFrom, u"Texture Coordinates:Detail:U tile", 5.0f);
    SetSpineValue(pTo, u"Texture Coordinates:Base:Style", 1.0f);

    CSpineNode::CopyGeometrySettings(pFrom, pTo, 1);
    EXPECT_EQ(SpineRows(pTo, u"Materials:Branch")->GetRowCount(), 1);
    EXPECT_EQ(SpineRows(pTo, u"Materials:Cap")->GetRowCount(), 0);
    // A frond row copies its geometry and material columns.
    ZelMultiProperty* pFronds = SpineRows(pTo, u"Materials:Frond");
    ZelMultiProperty* pSourceFronds = SpineRows(pFrom, u"Materials:Frond");
    ASSERT_EQ(pFronds->GetRowCount(), 1);
    EXPECT_EQ(pFronds->GetChild(0, 0)->GetValue(), pSourceFronds->GetChild(0, 0)->GetValue());
    EXPECT_EQ(pFronds->GetChild(0, 1)->GetValue(), pSourceFronds->GetChild(0, 1)->GetValue());
    // "Absolute" copies no base tile and keeps the destination's style; the detail goes over.
    EXPECT_EQ(pTo->FindProperty(u"Texture Coordinates:Base:Style")->GetInt(), 1);
    EXPECT_FLOAT_EQ(static_cast<CSplineProperty*>(pTo->FindProperty(u"Texture Coordinates:Base:U tile"))->GetBaseValue(),
                    1.0f);
    EXPECT_FLOAT_EQ(
        static_cast<CSplineProperty*>(pTo->FindProperty(u"Texture Coordinates:Detail:U tile"))->GetBaseValue(), 5.0f);

    // "Relative" copies both tiles and sets the destination's style to match.
    SetSpineValue(pFrom, u"Texture Coordinates:Base:Style", 0.0f);
    CSpineNode::CopyGeometrySettings(pFrom, pTo, 1);
    EXPECT_EQ(pTo->FindProperty(u"Texture Coordinates:Base:Style")->GetInt(), 0);
    EXPECT_FLOAT_EQ(static_cast<CSplineProperty*>(pTo->FindProperty(u"Texture Coordinates:Base:U tile"))->GetBaseValue(),
                    4.0f);
}

TEST_F(CSpineNodeDocumentTest, QueriesOfAGrownSpine)
{
    CGenerator* pSpines = AddSpineGenerator(Model(), nullptr, QStringLiteral("Limbs"), 1.0f, 3);
    ASSERT_NE(pSpines, nullptr);
    SetSpineValue(pSpines, u"Spine:Perturbance", 0.0f);
    SetSpineValue(pSpines, u"Bifurcation:Chance", 1.0f);
    SetSpineValue(pSpines, u"Bifurcation:Adjust frequency", 1.0f);
    Model().ComputeHeadless(0);
    CSpineNode* pSpine = FirstSpine(pSpines);
    ASSERT_NE(pSpine, nullptr);
    ASSERT_TRUE(pSpine->IsForked());
    int nCount = 0;
    float fPosition = 0.0f;
    pSpine->GetSegmentDefaults(nCount, fPosition);
    EXPECT_EQ(nCount, 2);
    EXPECT_FLOAT_EQ(fPosition, pSpine->GetForkSpot());
    // Anchors start at the base and at the middle of the fork.
    std::vector<SVector3> aStarts;
    pSpine->CollectSpineStartPoints(aStarts);
    ASSERT_EQ(aStarts.size(), 2u);
    EXPECT_EQ(aStarts.front(), pSpine->GetLodRecords().front().m_apArms[CSpineNode::ARM_MAIN]->m_vSamples.front().m_vecPosition);
    // A forked spine reports no bends.
    std::vector<std::pair<float, float>> aBends;
    pSpine->GetBendAngles(aBends);
    EXPECT_TRUE(aBends.empty());

    // Straight and unforked: every bend is 0, the ends are (0, 0) and (1, 0).
    SetSpineValue(pSpines, u"Bifurcation:Chance", 0.0f);
    Model().ComputeHeadless(0);
    pSpine->GetBendAngles(aBends);
    ASSERT_GE(aBends.size(), 3u);
    EXPECT_EQ(aBends.front(), (std::pair<float, float>{0.0f, 0.0f}));
    EXPECT_EQ(aBends.back(), (std::pair<float, float>{1.0f, 0.0f}));
    for (const auto& [fV, fAngle] : aBends)
        EXPECT_NEAR(fAngle, 0.0f, 0.05f);
    pSpine->GetSegmentDefaults(nCount, fPosition);
    EXPECT_EQ(nCount, 1);

    // The nearest position of the tip is the end of the spine.
    int nArm = -1;
    const SVector3 vecTip = pSpine->GetArmPath(CSpineNode::ARM_MAIN)->back().m_vecPosition;
    EXPECT_NEAR(pSpine->FindNearestPosition(vecTip, nArm), 1.0f, 1e-4f);
    EXPECT_EQ(nArm, CSpineNode::ARM_MAIN);

    // Without branch geometry the spine lends children no radius.
    float fInner = 0.0f;
    EXPECT_GT(pSpine->GetRadiusAt(0.5f, 0, fInner), 0.0f);
    SetSpineValue(pSpines, u"Geometry Types:Branch", 0.0f);
    Model().ComputeHeadless(0);
    EXPECT_FLOAT_EQ(pSpine->GetRadiusAt(0.5f, 0, fInner), -1.0f);
    EXPECT_FLOAT_EQ(fInner, -1.0f);
    EXPECT_FLOAT_EQ(CSpineNode::GetMaxLength(pSpines), 20.0f);
}

TEST_F(CSpineNodeDocumentTest, TheTopSeedKeepsItsMeaning)
{
    // 2147483648 lies one past the signed range; as a seed it means what 8417 means
    // (2147483648 mod 9999).
    auto Grow = [this](float fSeed) {
        CGenerator* pSpines = AddSpineGenerator(Model(), nullptr, QStringLiteral("Limbs"), 1.0f, 3);
        SetSpineValue(pSpines, u"Spine:Disturbance", 0.6f);
        // The jink stream runs from seed x 7, which wraps differently for the two seeds.
        SetSpineValue(pSpines, u"Spine:Jink frequency", 0.0f);
        SetSpineValue(pSpines, u"Spine:Disturbance seed", fSeed);
        SetSpineVariance(pSpines, u"Spine:Disturbance seed", 0.0f);
        Model().ComputeHeadless(0);
        std::vector<SVector3> aPoints;
        for (const SSpinePoint& point : *FirstSpine(pSpines)->GetArmPath(CSpineNode::ARM_MAIN))
            aPoints.push_back(point.m_vecPosition - FirstSpine(pSpines)->GetStartPosition());
        return aPoints;
    };
    const std::vector<SVector3> aTop = Grow(2147483648.0f);
    EXPECT_EQ(aTop, Grow(8417.0f));
    EXPECT_NE(aTop, Grow(8418.0f));
}

TEST_F(CSpineNodeDocumentTest, TheFrameQueryLocatesChildrenOnTheSamples)
{
    CGenerator* pSpines = AddSpineGenerator(Model(), nullptr, QStringLiteral("Limbs"), 1.0f, 3);
    ASSERT_NE(pSpines, nullptr);
    Model().ComputeHeadless(0);
    CSpineNode* pSpine = FirstSpine(pSpines);
    ASSERT_NE(pSpine, nullptr);
    const std::vector<SSpinePoint>& aSamples =
        pSpine->GetLodRecords().front().m_apArms[CSpineNode::ARM_MAIN]->m_vSamples;
    ASSERT_GE(aSamples.size(), 3u);
    struct SCase
    {
        const char* m_szName;
        float m_fPosition;
        float m_fAngle;
        bool m_bFound;
    };
    const SCase aCases[] = {
        {"the base", 0.0f, 0.0f, true},
        {"the middle, a quarter turn around", 0.5f, 0.25f, true},
        {"just past the tip, within the tolerance", 1.0f + 5e-8f, 0.0f, true},
        {"beyond the tip", 1.01f, 0.0f, false},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        SVector3 vecPosition(9.0f, 9.0f, 9.0f);
        SMatrix3x3 matFrame;
        SMatrix3x3 matSecond;
        float fValue = 0.0f;
        float fRadius = 0.0f;
        const bool bFound = pSpine->GetAttachmentFrame(sCase.m_fPosition, sCase.m_fAngle, -1, vecPosition, matFrame,
                                                       matSecond, fValue, fRadius, nullptr, 0, nullptr, true);
        EXPECT_EQ(bFound, sCase.m_bFound);
        if (!bFound)
        {
            // Nothing is written when no sample reaches the spot.
            EXPECT_EQ(vecPosition, SVector3(9.0f, 9.0f, 9.0f));
            continue;
        }
        EXPECT_EQ(matSecond, matFrame);
        EXPECT_NEAR(matFrame.GetRow(2).Length(), 1.0f, 1e-5f);
        if (sCase.m_fPosition == 0.0f)
        {
            EXPECT_EQ(vecPosition, aSamples.front().m_vecPosition);
        }
        if (sCase.m_fPosition > 1.0f)
        {
            EXPECT_EQ(vecPosition, aSamples.back().m_vecPosition);
        }
        if (sCase.m_fAngle == 0.25f)
        {
            // A quarter turn lays the x row onto the former y row.
            SMatrix3x3 matStraight;
            SVector3 vecStraight;
            ASSERT_TRUE(pSpine->GetAttachmentFrame(sCase.m_fPosition, 0.0f, -1, vecStraight, matStraight, matSecond,
                                                   fValue, fRadius, nullptr, 0, nullptr, true));
            EXPECT_LT((matFrame.GetRow(0) - matStraight.GetRow(1)).Length(), 1e-5f);
            EXPECT_EQ(vecPosition, vecStraight);
        }
    }
}

TEST_F(CSpineNodeDocumentTest, ADrawnLengthBecomesTheOnlyNodesGeneratorLength)
{
    CGenerator* pSpines = AddSpineGenerator(Model(), nullptr, QStringLiteral("Limbs"), 1.0f, 3);
    ASSERT_NE(pSpines, nullptr);
    SetSpineValue(pSpines, u"Spine:Length", 12.0f);
    Model().ComputeHeadless(0);
    CSpineNode* pSpine = FirstSpine(pSpines);
    ASSERT_NE(pSpine, nullptr);
    auto* pLength = static_cast<CSplineProperty*>(pSpines->FindProperty(u"Spine:Length"));
    pLength->SetValue(30.0f);
    pLength->SetVariance(4.0f);
    // The node is shorter than the setting, but it is its generator's only node.
    pSpine->ApplyDrawnLength();
    EXPECT_FLOAT_EQ(pLength->GetBaseValue(), 12.0f);
    EXPECT_FLOAT_EQ(pLength->GetVariance(), 0.0f);
}

TEST_F(CSpineNodeDocumentTest, TheToggleActionMakesTheNodeHandDrawn)
{
    CGenerator* pSpines = AddSpineGenerator(Model(), nullptr, QStringLiteral("Limbs"), 1.0f, 3);
    ASSERT_NE(pSpines, nullptr);
    Model().ComputeHeadless(0);
    CSpineNode* pSpine = FirstSpine(pSpines);
    ASSERT_NE(pSpine, nullptr);
    pSpine->SetSelected(true);
    ZelProperty* pToggle = pSpine->GetOwnEditProperty(CSpineNode::R_HAND_DRAWN_TOGGLE_HAND_DRAWN);
    ASSERT_NE(pToggle, nullptr);
    EXPECT_TRUE(pSpine->IsActionProperty(pToggle));
    EXPECT_FALSE(pSpine->IsActionProperty(pSpine->GetOwnEditProperty(CSpineNode::R_SPINE_ROLL)));
    ASSERT_EQ(pSpine->GetHandDrawnRecord(), nullptr);
    pSpine->OnPropertyAction(pToggle);
    EXPECT_NE(pSpine->GetHandDrawnRecord(), nullptr);
    Model().ComputeHeadless(0);
    EXPECT_NE(pSpine->GetHandDrawnFit(), nullptr);
    pSpine->SetSelected(false);
}

TEST_F(CSpineNodeDocumentTest, DrawingASpineClearsItsRollAndPerturbance)
{
    CGenerator* pSpines = AddSpineGenerator(Model(), nullptr, QStringLiteral("Limbs"), 1.0f, 3);
    ASSERT_NE(pSpines, nullptr);
    Model().ComputeHeadless(0);
    CSpineNode* pSpine = FirstSpine(pSpines);
    ASSERT_NE(pSpine, nullptr);
    pSpine->SetSelected(true);
    ZelProperty* pRoll = pSpine->GetOwnEditProperty(CSpineNode::R_SPINE_ROLL);
    ZelProperty* pPerturbance = pSpine->GetOwnEditProperty(CSpineNode::R_SPINE_PERTURBANCE);
    ASSERT_NE(pRoll, nullptr);
    ASSERT_NE(pPerturbance, nullptr);
    if (pRoll->IsSplineProperty())
        static_cast<CSplineProperty*>(pRoll)->SetValue(0.25f);
    else
        pRoll->SetReal(0.25);
    pSpine->OnPropertyAction(pSpine->GetOwnEditProperty(CSpineNode::R_HAND_DRAWN_TOGGLE_HAND_DRAWN));
    ASSERT_NE(pSpine->GetHandDrawnRecord(), nullptr);
    EXPECT_EQ(pPerturbance->GetInt(), 2);
    EXPECT_FLOAT_EQ(pRoll->IsSplineProperty() ? static_cast<CSplineProperty*>(pRoll)->GetBaseValue() : float(pRoll->GetReal()),
                    0.0f);
    // Switching back drops the fitted path.
    Model().ComputeHeadless(0);
    ASSERT_NE(pSpine->GetHandDrawnFit(), nullptr);
    pSpine->SetHandDrawn(false, SVector3(), SMatrix3x3(), 1.0f, false);
    EXPECT_EQ(pSpine->GetHandDrawnFit(), nullptr);
    pSpine->SetSelected(false);
}
