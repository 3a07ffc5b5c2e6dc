/*
 * Checks the card node: its template records, placement, mesh building, LOD levels, bounds,
 * export, XML and the anchors it offers to children. Most tests make a rig of cards on one upright
 * parent, change settings on a card, then call PlaceAndBuildLeaf and read the skin of level 0.
 * Settings have to be written before that call to count in the mesh. The test card answers its own
 * mesh and texture aspect, so no asset library or material is needed.
 */
#include "nodes/card/CCardNode.h"

#include "assets/SMeshLod.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelConsoleApp.h"
#include "framework/ZelMasterXMLInterface.h"
#include "model/generators/CGenerator.h"
#include "model/generators/SChildPlacement.h"
#include "nodes/leafmesh/CLeafMeshNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/SNodeEdit.h"
#include "tests/nodes/LeafMeshTestNodes.h"
#include "tests/support/LeafLevelMesh.h"
#include "tests/support/RecordingExportSink.h"
#include "tests/support/ThreadCountRuns.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

using LeafMeshTests::CLeafTestParent;

namespace
{
// A card whose settings, placement and mesh library a test sets directly.
class CTestCard : public CCardNode
{
public:
    using CCardNode::m_nMeshId;
    using CNode::m_fAbsoluteStartPercent;
    using CNode::m_fAngleStartPercent;
    using CNode::m_vecEdits;

    // The three setters write the record's base value, which is the setting without any edit on
    // the node; EditInt below adds an edit on top.
    void SetFloat(int nRecord, float fValue) { GetParameters()[nRecord].m_base.SetFloat(fValue); }
    void SetInt(int nRecord, std::int32_t nValue) { GetParameters()[nRecord].m_base.SetInt(nValue); }
    void SetBool(int nRecord, bool bValue) { GetParameters()[nRecord].m_base.SetBool(bValue); }
    // An edit of the record on this node, as the property bar would leave it.
    void EditInt(int nRecord, std::int32_t nValue)
    {
        // The edit is pushed first, so its index is the size less one. A second call for the same
        // record appends another edit and points the record at the newer one.
        SNodeEdit edit;
        edit.m_value.SetInt(nValue);
        m_vecEdits.push_back(edit);
        GetParameters()[nRecord].m_nEditIndex = std::int16_t(m_vecEdits.size() - 1);
    }
    // Id 5 answers the card's own m_mesh, which a test must fill before it builds with that id.
    // Other ids go to the base class, so the built-in card still works.
    const SMeshInfo* ResolveCardMesh(std::int32_t nMesh) const override
    {
        return nMesh == 5 ? &m_mesh : CCardNode::ResolveCardMesh(nMesh);
    }
    float MaterialAspectRatio() const override { return m_fAspect; }

    SMeshInfo m_mesh;
    float m_fAspect = 1.0f;
};

// Cards on one upright limb.
struct SCardRig
{
    // Start positions repeat after 10 cards and angles after 7, so a pair of them first recurs
    // after 70; the seed ids are unique within a rig. Card 13, for example, starts at 0.3 along
    // the parent with an angle of 6/7.
    explicit SCardRig(int nCards)
    {
        // A placed parent: exports and queries look up the hierarchy.
        parent.SetState(CNode::NS_VALID_POSITION, true);
        for (int i = 0; i < nCards; ++i)
        {
            auto pCard = std::make_unique<CTestCard>();
            // With flip off, no card is mirrored by its random draw, so the tests can rely on
            // fixed corners and triangle order. Tests about mirroring turn it on themselves.
            pCard->SetBool(CCardNode::R_LEAVES_FLIP, false);
            pCard->SetSeedId(std::uint32_t(i));
            pCard->m_fAbsoluteStartPercent = float(i % 10) / 10.0f;
            pCard->m_fAngleStartPercent = float(i % 7) / 7.0f;
            // The parent is given a plain pointer; ownership stays with apCards.
            parent.AddChild(pCard.get(), true);
            apCards.push_back(std::move(pCard));
        }
    }
    // Members are destroyed in reverse order, so the cards would go before the parent. They are
    // taken off it first, while both still exist.
    ~SCardRig()
    {
        for (auto& pCard : apCards)
            parent.RemoveChild(pCard.get(), true);
    }
    // The parent refers to its cards by address, so a copied rig could not share or duplicate
    // them.
    SCardRig(const SCardRig&) = delete;
    SCardRig& operator=(const SCardRig&) = delete;

    CLeafTestParent parent;
    std::vector<std::unique_ptr<CTestCard>> apCards;
};

// An interactive run: answers the manipulator mode of the active tree window.
class CCardManipulatorApp : public ZelConsoleApp
{
public:
    // The mode is fixed for the life of the app, so a test needs a new app for each mode it tries.
    explicit CCardManipulatorApp(int nMode) : m_nMode(nMode) {}
    int GetManipulatorMode() override { return m_nMode; }
    bool IsHeadless() override { return false; }

private:
    int m_nMode;
};

} // namespace

TEST(CCardNode, FreshCardHasItsInitialState)
{
    CCardNode card;
    EXPECT_EQ(card.GetTypeKey(), QStringLiteral("Card"));
    EXPECT_EQ(card.GetDisplayName(), QStringLiteral("Card"));
    EXPECT_EQ(card.GetNodeTypeIndex(), NODE_TYPE_CARD);
    EXPECT_FLOAT_EQ(card.GetCardSize(), 1.0f);
    EXPECT_EQ(card.GetCardFrame(), SMatrix3x3());
    EXPECT_EQ(card.GetMaterial(), -1);
    EXPECT_EQ(card.GetMesh(), -1);
    EXPECT_FALSE(card.HasWeldRecord());
    EXPECT_EQ(card.GetLodLevelCount(), 1);
    EXPECT_EQ(card.LodKind(), 2);
    EXPECT_EQ(card.GetPropertyTemplates().size(), std::size_t(CCardNode::RECORD_COUNT));
    EXPECT_EQ(card.GetPropertyOrder().size(), std::size_t(CCardNode::RECORD_COUNT));
    // Building the template again keeps the one set of records.
    card.BuildPropertyTemplate();
    EXPECT_EQ(card.GetPropertyTemplates().size(), std::size_t(CCardNode::RECORD_COUNT));
    // Record i must carry key i of the key table. The R_ indices, the table and the template
    // therefore have to stay in one order; a record inserted in only one of them shifts the rest
    // and fails here.
    for (int i = 0; i < CCardNode::RECORD_COUNT; ++i)
        EXPECT_EQ(card.GetPropertyTemplates()[std::size_t(i)].m_strKey,
                  QString::fromLatin1(CCardNode::RecordKeys()[i]));
}

TEST(CCardNode, ReactionsOfTheTemplateRecords)
{
    CCardNode card;
    const std::vector<SPropertyTemplate>& aRecords = card.GetPropertyTemplates();
    for (int i = 0; i < CCardNode::RECORD_COUNT; ++i)
    {
        SCOPED_TRACE(CCardNode::RecordKeys()[i]);
        const SPropertyTemplate& record = aRecords[std::size_t(i)];
        // There are three groups: records that invalidate just the geometry, records that
        // invalidate neither, and the rest, which invalidate the node. The default branch leaves
        // the geometry flag unchecked, and a newly added record falls into it until it gets a case
        // of its own.
        switch (i)
        {
        case CCardNode::R_LEAVES_TYPE:
        case CCardNode::R_WIND_SCALAR:
        case CCardNode::R_SEASON_START_OFFSET:
        case CCardNode::R_SEASON_TIME_SCALE:
        case CCardNode::R_SEASON_DROP_TIME:
        case CCardNode::R_LEAVES_RESOLUTION_MESH_LOD_OFFSET:
            EXPECT_FALSE(record.HasA(SPropertyTemplate::kA6InvalidateNode));
            EXPECT_TRUE(record.HasA(SPropertyTemplate::kA7InvalidateGeometry));
            break;
        case CCardNode::R_COLLISION_WEIGHT:
        case CCardNode::R_COLLISION_SPHERE_THRESHOLD:
        case CCardNode::R_SHADE_PRUNING_THRESHOLD:
        case CCardNode::R_DYNAMIC_LOD_MESH_INDEX:
            EXPECT_FALSE(record.HasA(SPropertyTemplate::kA6InvalidateNode));
            EXPECT_FALSE(record.HasA(SPropertyTemplate::kA7InvalidateGeometry));
            break;
        default:
            EXPECT_TRUE(record.HasA(SPropertyTemplate::kA6InvalidateNode));
            break;
        }
    }
}

TEST(CCardNode, SmallQueries)
{
    CTestCard card;
    struct SCase
    {
        std::int32_t m_nOffset;
        std::int32_t m_nCurrent;
    };
    // Of these offsets only -1 is changed, reading back as 0; -2 is negative too but comes back as
    // it is.
    for (const SCase& c : {SCase{0, 0}, SCase{-1, 0}, SCase{-2, -2}, SCase{7, 7}})
    {
        card.SetAltOffset(c.m_nOffset);
        EXPECT_EQ(card.GetCurrentAltOffset(), c.m_nCurrent) << c.m_nOffset;
    }
    SCardRig rig(1);
    CTestCard& sized = *rig.apCards[0];
    sized.SetFloat(CCardNode::R_LEAVES_SIZE, 2.0f);
    PlaceAndBuildLeaf(sized);
    // At size 2 the expected area is pi, that of a circle of radius 1, though the built-in card is
    // a square. The bounding radius is smaller, 2/3.
    EXPECT_NEAR(sized.GetLeafArea(), std::numbers::pi_v<float>, 1e-5f);
    SVector3 vecCentre;
    float fRadius = 0.0f;
    sized.GetBoundingSphere(vecCentre, fRadius);
    ExpectVectorNear(vecCentre, sized.GetCardPosition());
    EXPECT_FLOAT_EQ(fRadius, 2.0f / 3.0f);
}

TEST(CCardNode, CardsSitOnTheirParentFacingTheWorldAxes)
{
    SCardRig rig(6);
    for (auto& pCard : rig.apCards)
    {
        SCOPED_TRACE(pCard->GetSeedId());
        pCard->SetFloat(CCardNode::R_LEAVES_SIZE, 2.0f);
        PlaceAndBuildLeaf(*pCard);
        ASSERT_TRUE(pCard->HasValidPosition());
        // No mesh was chosen, so the build settles on the built-in card, which is one quad: four
        // vertices and two triangles.
        EXPECT_EQ(pCard->GetMesh(), CCardNode::knBuiltInCard);
        // No adjustment angles: the frame stays the identity whatever the parent's frame.
        EXPECT_EQ(pCard->GetCardFrame(), SMatrix3x3());
        // The parent is 10 long and runs along z, so card 3, which starts at 0.3, sits at (0, 0,
        // 3).
        ExpectVectorNear(pCard->GetCardPosition(), SVector3(0, 0, 10.0f * pCard->m_fAbsoluteStartPercent));
        const SSkinMesh& skin = pCard->GetLod0().m_sSkin;
        ASSERT_EQ(skin.m_uiNumVertices, 4u);
        EXPECT_EQ(skin.m_uiNumIndices, 6u);
        // Corner (0.5, 1) of the unit square, scaled by the size, in tree space.
        ExpectVectorNear(skin.m_pVertices[2].m_vecPosition, pCard->GetCardPosition() + SVector3(1.0f, 2.0f, 0.0f));
    }
}

TEST(CCardNode, FinalAdjustmentsTurnTheCardInHalfTurns)
{
    SCardRig rig(1);
    CTestCard& card = *rig.apCards[0];
    card.SetFloat(CCardNode::R_FINAL_ADJUSTMENTS_UP, 0.5f);
    PlaceAndBuildLeaf(card);
    SMatrix3x3 matExpected;
    // A setting of 1 is a half turn of 180 degrees, so 0.5 gives 90 degrees, and the "up"
    // adjustment turns about x.
    matExpected.RotateX(90.0f);
    for (int r = 0; r < 3; ++r)
        ExpectVectorNear(card.GetCardFrame().GetRow(r), matExpected.GetRow(r));
}

TEST(CCardNode, PuffinessTurnsTheCornerNormalsOutOfTheCard)
{
    // The built-in card's corners all lie away from its centre: full puffiness lays every normal
    // into the card's plane, pointing out of its corner; positions stay.
    const auto build = [](float fPuffiness) {
        // Each call makes a new rig, so both builds have the same seed and place and differ in
        // puffiness alone.
        SCardRig rig(1);
        CTestCard& card = *rig.apCards[0];
        card.SetFloat(CCardNode::R_LIGHTING_PUFFINESS, fPuffiness);
        PlaceAndBuildLeaf(card);
        const SSkinMesh& skin = card.GetLod0().m_sSkin;
        // The vertices are copied out because the skin belongs to a card that is destroyed with
        // the rig on return.
        return std::vector<SMeshVertex>(skin.m_pVertices, skin.m_pVertices + skin.m_uiNumVertices);
    };
    const std::vector<SMeshVertex> aFlat = build(0.0f);
    const std::vector<SMeshVertex> aPuffed = build(1.0f);
    ASSERT_EQ(aFlat.size(), 4u);
    ASSERT_EQ(aPuffed.size(), 4u);
    SVector3 vecCentre;
    // The centre is the average of the four corners, hence the weight of 0.25 each. Puffiness must
    // not move the corners, so the flat card's centre serves the puffed one as well.
    for (const SMeshVertex& vertex : aFlat)
        vecCentre = vecCentre + vertex.m_vecPosition * 0.25f;
    for (std::size_t v = 0; v < 4; ++v)
    {
        SCOPED_TRACE(v);
        ExpectVectorNear(aPuffed[v].m_vecPosition, aFlat[v].m_vecPosition);
        ExpectVectorNear(aPuffed[v].m_vecNormal, (aFlat[v].m_vecPosition - vecCentre).Normalized(), 1e-4f);
    }
}

TEST(CCardNode, SeasonDropsTheCardOnlyPastItsDropTime)
{
    struct SCase
    {
        float m_fSeason;
        bool m_bBuilt;
    };
    // The middle case lies exactly on the drop time of 0.75 and keeps its card: the season has to
    // be greater than the drop time, not equal to it.
    for (const SCase& c : {SCase{0.8f, false}, SCase{0.75f, true}, SCase{0.1f, true}})
    {
        SCOPED_TRACE(c.m_fSeason);
        SCardRig rig(1);
        CTestCard& card = *rig.apCards[0];
        // Without a model the season time is 0: the start offset alone is the season value.
        card.SetFloat(CCardNode::R_SEASON_START_OFFSET, c.m_fSeason);
        card.SetFloat(CCardNode::R_SEASON_DROP_TIME, 0.75f);
        PlaceAndBuildLeaf(card);
        EXPECT_FLOAT_EQ(card.GetStoredSeasonValue(), c.m_fSeason);
        EXPECT_EQ(card.HasValidPosition(), c.m_bBuilt);
        // A dropped card loses both its valid position and its vertices, so neither drawing nor
        // placement has anything left to use.
        EXPECT_EQ(card.GetLod0().m_sSkin.m_uiNumVertices, c.m_bBuilt ? 4u : 0u);
    }
}

TEST(CCardNode, MirroringFollowsTheFlipSwitchAndItsEdits)
{
    SCardRig rig(40);
    int nMirrored = 0;
    for (auto& pCard : rig.apCards)
    {
        // Each card is built twice, first with the rig's flip off and then with it on, so the
        // second build must also replace the flags of the first.
        PlaceAndBuildLeaf(*pCard);
        EXPECT_EQ(pCard->GetCardFlags() & CCardNode::CF_MIRRORED, 0) << "flip off never mirrors";
        pCard->SetBool(CCardNode::R_LEAVES_FLIP, true);
        PlaceAndBuildLeaf(*pCard);
        nMirrored += (pCard->GetCardFlags() & CCardNode::CF_MIRRORED) != 0 ? 1 : 0;
    }
    // The bounds are wide on purpose: 6 to 34 mirrored cards out of 40 pass. They catch a draw
    // that gives nearly the same answer for each card without asking for an even split.
    EXPECT_GT(nMirrored, 5);
    EXPECT_LT(nMirrored, 35);

    // An edit of 1 mirrors and one of 2 does not, whatever the draw says.
    for (const std::int32_t nEdit : {1, 2})
    {
        SCardRig edited(5);
        for (auto& pCard : edited.apCards)
        {
            // The rig leaves the flip switch off, so an edit of 1 mirrors the card even against
            // the switch.
            pCard->EditInt(CCardNode::R_LEAVES_FLIP, nEdit);
            PlaceAndBuildLeaf(*pCard);
            EXPECT_EQ((pCard->GetCardFlags() & CCardNode::CF_MIRRORED) != 0, nEdit == 1);
            // A mirrored card's triangles are reversed.
            const SSkinMesh& skin = pCard->GetLod0().m_sSkin;
            ASSERT_EQ(skin.m_uiNumIndices, 6u);
            // The second index shows the winding: it is 1 in an unmirrored card and another vertex
            // in a mirrored one.
            EXPECT_EQ(skin.m_pIndices[1] == 1u, nEdit == 2);
        }
    }
}

TEST(CCardNode, MeshLevelFollowsTheLodValue)
{
    struct SCase
    {
        int m_nLods;
        std::vector<int> m_anEmpty;
        float m_fValue;
        int m_nOffset;
        int m_nExpected;
    };
    // A value of 1 picks level 0 and a value of 0 the last level. The offset moves the choice
    // towards later levels and the result is kept in range: with four levels, 3 + 5 ends at 3 and
    // 0 - 2 at 0. With two levels, an empty level 1 falls back to level 0.
    const SCase aCases[] = {
        {3, {}, 1.0f, 0, 0}, {3, {}, 0.5f, 0, 1}, {3, {}, 0.0f, 0, 2}, {3, {}, 1.0f, 1, 1},
        // Three levels never skip an empty one.
        {3, {1}, 0.5f, 0, 1}, {2, {}, 0.4f, 0, 1}, {2, {1}, 0.4f, 0, 0}, {4, {}, 0.0f, 0, 3},
        {4, {}, 0.0f, 5, 3}, {4, {}, 1.0f, -2, 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_nLods << " levels at " << c.m_fValue << " offset " << c.m_nOffset);
        CTestCard card;
        card.SetInt(CCardNode::R_LEAVES_RESOLUTION_MESH_LOD_OFFSET, c.m_nOffset);
        const SMeshInfo mesh = MakeLeafLevelMesh(c.m_nLods, c.m_anEmpty);
        EXPECT_EQ(card.ChooseMeshLod(&mesh, true, c.m_fValue), c.m_nExpected);
    }
}

TEST(CCardNode, TheBuiltInCardStretchesByTheTextureAspect)
{
    SCardRig rig(1);
    CTestCard& card = *rig.apCards[0];
    card.m_fAspect = 2.0f;
    PlaceAndBuildLeaf(card);
    const SSkinMesh& skin = card.GetLod0().m_sSkin;
    ASSERT_EQ(skin.m_uiNumVertices, 4u);
    // The card has its default size of 1, so the edge from vertex 0 to vertex 1 would be 1 long at
    // aspect 1; an aspect of 2 makes it 2.
    EXPECT_NEAR(skin.m_pVertices[1].m_vecPosition.x - skin.m_pVertices[0].m_vecPosition.x, 2.0f, 1e-5f);
}

TEST(CCardNode, BoundsFollowTheMesh)
{
    SCardRig rig(1);
    CTestCard& placed = *rig.apCards[0];
    placed.SetFloat(CCardNode::R_LEAVES_SIZE, 3.0f);
    PlaceAndBuildLeaf(placed);
    // Only the id changes after the build, so the card keeps its position, and UpdateBounds has to
    // run after each change of id to refresh the box.
    placed.m_nMeshId = 0;
    placed.UpdateBounds();
    SBox box;
    placed.GetBoundingBox(box);
    // Half the diagonal of a unit square, times the size: about 0.707 * 3 = 2.12. The box reaches
    // equally far along all three axes, so it holds the card however it is turned.
    const float fHalf = std::sqrt(2.0f) / 2.0f * 3.0f;
    ExpectVectorNear(box.m_vecMax - placed.GetCardPosition(), SVector3(fHalf, fHalf, fHalf));

    // An unknown mesh gives the degenerate box at the centre.
    placed.m_nMeshId = 77;
    placed.UpdateBounds();
    placed.GetBoundingBox(box);
    ExpectVectorNear(box.m_vecMin, placed.GetCardPosition());
    ExpectVectorNear(box.m_vecMax, placed.GetCardPosition());
}

TEST(CCardNode, LodLevelsScaleAndCollapse)
{
    SCardRig rig(1);
    CTestCard& card = *rig.apCards[0];
    card.SetLodCount(3);
    PlaceAndBuildLeaf(card);
    card.SetLodCount(3);
    EXPECT_EQ(card.GetLodLevelCount(), 3);

    // Scale factor 0: positions and LOD positions stay where level 0 has them.
    card.SetFloat(CCardNode::R_DYNAMIC_LOD_SCALE_FACTOR, 0.0f);
    const SVector3 vecPoint(5.0f, 0.0f, 0.0f);
    card.BuildLodGeometry(1, 0.5f, false, vecPoint, 0.5f, 0.25f);
    const CCardNode::SCardLodGeometry* pLevel1 = card.GetLodLevel(1);
    ASSERT_NE(pLevel1, nullptr);
    EXPECT_FALSE(pLevel1->m_bEmpty);
    const SSkinMesh& lod0 = card.GetLod0().m_sSkin;
    ASSERT_EQ(pLevel1->m_sSkin.m_uiNumVertices, lod0.m_uiNumVertices);
    for (std::uint32_t i = 0; i < lod0.m_uiNumVertices; ++i)
    {
        ExpectVectorNear(pLevel1->m_sSkin.m_pVertices[i].m_vecPosition, lod0.m_pVertices[i].m_vecPosition);
        // The first three LOD values of a vertex are a position, the one it moves towards as the
        // level changes. With a scale factor of 0 it equals the vertex's place in level 0.
        const float* pLod = pLevel1->m_sSkin.m_pVertices[i].m_afLodData;
        ExpectVectorNear(SVector3(pLod[0], pLod[1], pLod[2]), lod0.m_pVertices[i].m_vecPosition);
    }

    // Collapsing level 2 empties it and moves level 1's LOD positions three quarters of the way
    // from the pivot to the point.
    card.BuildLodGeometry(2, 1.0f, true, vecPoint, 0.25f, 0.0f);
    EXPECT_TRUE(card.GetLodLevel(2)->m_bEmpty);
    // pLevel1 was fetched before level 2 was built and is read again here, so building one level
    // must not move the others in memory.
    for (std::uint32_t i = 0; i < pLevel1->m_sSkin.m_uiNumVertices; ++i)
    {
        const SMeshVertex& vertex = pLevel1->m_sSkin.m_pVertices[i];
        // The pivot is the vertex's own anchor. With a pivot at the origin and the point at (5, 0,
        // 0), the expected LOD position is (3.75, 0, 0).
        const SVector3 vecPivot(vertex.m_afAnchor[0], vertex.m_afAnchor[1], vertex.m_afAnchor[2]);
        ExpectVectorNear(SVector3(vertex.m_afLodData[0], vertex.m_afLodData[1], vertex.m_afLodData[2]),
                         vecPivot + (vecPoint - vecPivot) * 0.75f);
    }
}

TEST(CCardNode, ExportsOneBatchPerCardEvenWhenNeverDrawn)
{
    // An interactive run whose viewport never drew the cards still exports them.
    CCardManipulatorApp app(0);
    SCardRig rig(3);
    for (auto& pCard : rig.apCards)
    {
        pCard->SetFloat(CCardNode::R_LEAVES_SIZE, 1.5f);
        PlaceAndBuildLeaf(*pCard);
    }
    // The second card was removed by the collision pass: its vertices are cleared.
    rig.apCards[1]->ClearMeshVertexAttributes();

    CRecordingExportSink sink;
    for (auto& pCard : rig.apCards)
        pCard->AddGeometryBatches(sink);
    // Three cards give two batches: the cleared one submits nothing, not even an empty batch, and
    // the others keep their order.
    ASSERT_EQ(sink.m_aBatches.size(), 2u);
    const CTestCard* apExpected[] = {rig.apCards[0].get(), rig.apCards[2].get()};
    for (std::size_t i = 0; i < 2; ++i)
    {
        const SGeometryBatch& batch = sink.m_aBatches[i];
        EXPECT_EQ(batch.m_pNode, apExpected[i]);
        EXPECT_EQ(batch.m_eGeometryType, CCardNode::knExportGeometryType);
        EXPECT_EQ(batch.m_pMesh, &apExpected[i]->GetLod0().m_sSkin);
        // The size travels in the batch as its scale, although the skin's vertices already include
        // it.
        EXPECT_FLOAT_EQ(batch.m_fScale, 1.5f);
        ExpectVectorNear(batch.m_vecPosition, apExpected[i]->GetCardPosition());
    }

    // A level the card does not have exports nothing.
    sink.m_aBatches.clear();
    // These cards have one level, number 0, so level 1 must be skipped and not replaced by level
    // 0.
    sink.SetCurrentLod(1);
    rig.apCards[0]->AddGeometryBatches(sink);
    EXPECT_TRUE(sink.m_aBatches.empty());
}

TEST(CCardNode, AltOffsetIsWrittenOnlyWhenSet)
{
    for (const std::int32_t nOffset : {0, -2, 4})
    {
        SCOPED_TRACE(nOffset);
        CTestCard card;
        card.SetAltOffset(nOffset);
        ZelMasterXMLInterface xml;
        xml.NewDocument("Extra", "");
        card.WriteExtraXml(xml);
        const std::string strText = xml.SaveToString();
        EXPECT_EQ(strText.find("AltOffset") != std::string::npos, nOffset != 0);

        ZelMasterXMLInterface reader;
        ASSERT_TRUE(reader.LoadFromString(strText));
        CTestCard loaded;
        // The loading card starts at 9, so an absent value has to reset it: for offset 0 nothing
        // is written, and the read must still end at 0.
        loaded.SetAltOffset(9);
        loaded.ReadExtraXml(reader);
        EXPECT_EQ(loaded.GetAltOffset(), nOffset);
    }
}

TEST(CCardNode, BuildsAlikeOnOneAndEightThreads)
{
    // The cards share one parent and are built in a parallel loop, so a build that depended on
    // which card came first could give different vertices on eight threads.
    constexpr int knCards = 200;
    auto Build = [] {
        SCardRig rig(knCards);
        for (auto& pCard : rig.apCards)
        {
            // Flip, deformation, adjustments and puffiness are switched on together, so the
            // comparison covers these steps and not just the plain quad.
            pCard->SetBool(CCardNode::R_LEAVES_FLIP, true);
            pCard->SetFloat(CCardNode::R_DEFORMATION_VERTEX_AMOUNT, 0.1f);
            pCard->SetFloat(CCardNode::R_FINAL_ADJUSTMENTS_OUT, 0.3f);
            pCard->SetFloat(CCardNode::R_LIGHTING_ADJUSTMENTS_UP, 0.2f);
            pCard->SetFloat(CCardNode::R_LIGHTING_PUFFINESS, 0.5f);
        }
#pragma omp parallel for schedule(dynamic, 7)
        for (int i = 0; i < knCards; ++i)
            PlaceAndBuildLeaf(*rig.apCards[std::size_t(i)]);
        // Vertices are gathered after the loop, in card order on one thread, so their sequence
        // does not depend on how the builds were scheduled.
        std::vector<SMeshVertex> aVertices;
        for (auto& pCard : rig.apCards)
        {
            const SSkinMesh& skin = pCard->GetLod0().m_sSkin;
            aVertices.insert(aVertices.end(), skin.m_pVertices, skin.m_pVertices + skin.m_uiNumVertices);
        }
        return aVertices;
    };
    const auto [aOne, aEight] = BuildOnOneAndEightThreads(Build);
    ASSERT_EQ(aOne.size(), std::size_t(knCards) * 4u);
    ASSERT_EQ(aOne.size(), aEight.size());
    // The vertices are compared byte by byte, with no tolerance: even a difference in the last bit
    // of one float fails.
    EXPECT_EQ(std::memcmp(aOne.data(), aEight.data(), aOne.size() * sizeof(SMeshVertex)), 0);
}

TEST(CCardNode, ChildrenSitOnTheAnchorsOfTheCardsMesh)
{
    SCardRig rig(1);
    CTestCard& card = *rig.apCards[0];
    card.m_mesh = MakeLeafLevelMesh(1);
    // Anchor 0 lies at distance 0.2 in group 1 and anchor 1 at 0.7 in group 2. Index and group
    // differ for both, so mixing them up shows in the checks below.
    for (const auto& [fDistance, nGroup] : {std::pair{0.2f, 1}, std::pair{0.7f, 2}})
    {
        SMeshAnchor anchor;
        anchor.FirstIndex = 0;
        anchor.Distance = fDistance;
        anchor.Id = nGroup;
        anchor.BasePoint = SVector3(1.0f, 0.0f, 0.0f);
        anchor.DirectionPoint = SVector3(0.0f, 0.0f, 1.0f);
        card.m_mesh.m_vLods[0].Anchors.push_back(anchor);
    }
    PlaceAndBuildLeaf(card);
    // The first build places the card with the built-in mesh. The id is then switched to the
    // test's own mesh and the skin built again from it, so that the skin's indices match the
    // anchors.
    card.m_nMeshId = 5;
    card.BuildCardMesh(5, 0, 0.0f, card.GetCardFrame());

    SVector3 vecPosition;
    SMatrix3x3 matFrame;
    SMatrix3x3 matCopy;
    float fValue = 0.0f;
    float fRadius = 0.0f;
    ASSERT_TRUE(card.GetAttachmentFrame(0.5f, 0.0f, 1, vecPosition, matFrame, matCopy, fValue, fRadius, nullptr, 0,
                                        nullptr, false));
    const SSkinMesh& skin = card.GetLod0().m_sSkin;
    // The anchor's FirstIndex is 0, so the child sits on the vertex that the skin's first index
    // names, in its placed position.
    ExpectVectorNear(vecPosition, skin.m_pVertices[skin.m_pIndices[0]].m_vecPosition);
    EXPECT_FLOAT_EQ(fRadius, 1.0f);
    // The third argument is an anchor index, not a group: 2 fails although group 2 exists, because
    // two anchors have only the indices 0 and 1.
    EXPECT_FALSE(card.GetAttachmentFrame(0.5f, 0.0f, 2, vecPosition, matFrame, matCopy, fValue, fRadius, nullptr, 0,
                                         nullptr, false));

    // The template node is declared before the generator that points to it, so it outlives the
    // generator.
    CCardNode templateNode;
    CGenerator child(nullptr, &templateNode);
    struct SCase
    {
        float m_fFirst;
        float m_fLast;
        int m_nGroup;
        std::vector<int> m_anAnchors;
        std::vector<float> m_afCoordinates;
    };
    // Group 0 accepts anchors of either group. The coordinate is the distance rescaled to the
    // asked range: 0.7 within 0.5 to 1 becomes (0.7 - 0.5) / 0.5 = 0.4. A range that holds no
    // anchor gives an empty list.
    const SCase aCases[] = {
        {0.0f, 1.0f, 0, {0, 1}, {0.2f, 0.7f}},
        {0.0f, 1.0f, 2, {1}, {0.7f}},
        {0.5f, 1.0f, 0, {1}, {0.4f}},
        {0.8f, 1.0f, 0, {}, {}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_fFirst << " to " << c.m_fLast << " group " << c.m_nGroup);
        CNode::PlacementList aPlacements;
        card.GenerateOwnChildPlacements(aPlacements, &child, 0, c.m_fFirst, c.m_fLast, c.m_nGroup);
        ASSERT_EQ(aPlacements.size(), c.m_anAnchors.size());
        for (std::size_t i = 0; i < aPlacements.size(); ++i)
        {
            EXPECT_EQ(aPlacements[i].m_nAnchorIndex, c.m_anAnchors[i]);
            EXPECT_NEAR(aPlacements[i].m_fCurveCoordinate, c.m_afCoordinates[i], 1e-6f);
            EXPECT_EQ(aPlacements[i].m_pGenerator, &child);
        }
    }
}

TEST(CCardNode, ToolbarDropsGenerationWhileEditingNodes)
{
    for (const int nMode : {0, 2})
    {
        SCOPED_TRACE(nMode);
        CCardManipulatorApp app(nMode);
        CCardNode card;
        std::vector<CArborvaneBaseObject::SToolbarGroup> aGroups;
        card.BuildToolbarGroups(aGroups, nullptr);
        // Mode 0 adds one group at the front, so there are eight starting with "Gen" and otherwise
        // seven starting with "Skin"; the last group is the same in both. The count is asserted
        // first because front and back need a list that is not empty.
        ASSERT_EQ(aGroups.size(), nMode == 0 ? 8u : 7u);
        EXPECT_EQ(aGroups.front().m_strLabel, nMode == 0 ? QStringLiteral("Gen") : QStringLiteral("Skin"));
        EXPECT_EQ(aGroups.back().m_strPattern, QStringLiteral("Collision:|Shade Pruning:"));
    }
}
