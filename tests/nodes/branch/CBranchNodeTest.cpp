/*
 * Checks CBranchNode by giving it a spine set by hand, so that each expected position, radius and
 * area can be worked out on paper. GiveKnownSpine fills both the level-zero spine and the node's
 * own spine, then sets the flag and sizes that the queries depend on, and the queries interpolate
 * between its three points. SBranchSwitches supplies settings the way a generator would, for the
 * tests of colour, kind and toolbar. Every test builds its own node, so no state passes from one
 * test to another. The tests of toolbar, child placement and growth wizard also create an
 * application object before they do anything else.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SBox.h"
#include "framework/CSplineProperty.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/NodeTypes.h"
#include "nodes/branch/SSubdivisionSkin.h"
#include "nodes/branch/SUvMappingSettings.h"
#include "model/generators/CGenerator.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/ComputeTestNode.h"
#include "tests/support/MatrixExpect.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Lets a test choose the manipulator mode by writing a field. The mode is no argument of
// BuildToolbarGroups, so the node can only learn it through the application object, which
// therefore has to be alive during the call.
class CBranchTestApp : public CCaptureConsoleApp
{
public:
    int GetManipulatorMode() override { return m_nManipulatorMode; }
    int m_nManipulatorMode = 0;
};

SSpinePoint SpinePoint(const SVector3& vecPosition, float fFraction, float fLength, float fRadius)
{
    SSpinePoint point;
    point.m_vecPosition = vecPosition;
    point.m_fPositionFraction = fFraction;
    point.m_fLength = fLength;
    point.m_fRadius = fRadius;
    // Twice the radius, so that a result taken from the wrong one of the two fields shows up: at
    // fraction 0.125 the radius interpolates to 1.75 and the base radius to 3.5.
    point.m_fBaseRadius = 2.0f * fRadius;
    return point;
}

// A straight branch up Z from the origin, 10 long, radius 2 at the base tapering to 1; the middle
// point sits at a quarter of the length so that fractions and lengths are not the same numbers.
void GiveKnownSpine(CBranchNode& node)
{
    node.GetLevelZero().m_vSpinePoints = {SpinePoint({0, 0, 0}, 0.0f, 0.0f, 2.0f),
                                          SpinePoint({0, 0, 2.5f}, 0.25f, 2.5f, 1.5f),
                                          SpinePoint({0, 0, 10}, 1.0f, 10.0f, 1.0f)};
    // The node keeps this list apart from the level-zero one. FreeSkinBuffers empties level zero
    // and leaves this one filled, so a test that wants a complete branch has to set both.
    node.GetSpine() = node.GetLevelZero().m_vSpinePoints;
    // Without this flag GetAttachmentFrame refuses even when the spine is complete.
    node.SetState(CNode::NS_VALID_POSITION, true);
    node.SetRadius(2.0f);
    node.SetReportedLength(10.0f);
}

// The three generator properties that choose a branch generator's colour, kind and filter buttons,
// in a property list indexed by record as a generator's is.
struct SBranchSwitches
{
    ZelProperty m_decorator{QStringLiteral("Decorator:Enabled"), nullptr, PT_BOOLEAN, 1};
    ZelProperty m_droop{QStringLiteral("Spine:Droop:Enabled"), nullptr, PT_BOOLEAN, 1};
    ZelProperty m_skinType{QStringLiteral("Skin:Type"), nullptr, PT_INTEGER, 1};
    // Holds the addresses of the three members above, so the list is usable only while this object
    // lives, and a copied list would still point into the original.
    CNode::PropertyList m_apList = MakeList();

    CNode::PropertyList MakeList()
    {
        // Records other than the three below stay null. A test that makes the node read a further
        // property through this list has to add that property here first.
        CNode::PropertyList apList(size_t(CBranchNode::RECORD_COUNT), nullptr);
        apList[CBranchNode::R_DECORATOR_ENABLED] = &m_decorator;
        apList[CBranchNode::R_SPINE_DROOP_ENABLED] = &m_droop;
        apList[CBranchNode::R_SKIN_TYPE] = &m_skinType;
        return apList;
    }
};

} // namespace

TEST(CBranchNode, FreshNodeHasOnlyTheIntactFlagAndNoGeometry)
{
    CBranchNode node;
    EXPECT_EQ(node.GetBranchFlags(), 0);
    EXPECT_EQ(node.GetBranchFlags2(), CBranchNode::kuIntact);
    EXPECT_TRUE(node.GetSpine().empty());
    EXPECT_TRUE(node.GetLevelZero().m_vSpinePoints.empty());
    EXPECT_EQ(node.GetLevelZero().m_sMainSkin.m_uiNumVertices, 0u);
    EXPECT_EQ(node.GetLevelCount(), 1);
    // Levels count from 0, so with one level index 1 is already out of range and gives null.
    EXPECT_EQ(node.GetLevel(1), nullptr);
    // The subdivision record does not exist until EnsureSubdivisionSkin is called for it, which is
    // why callers have to expect null here.
    EXPECT_EQ(node.GetSubdivisionSkin(), nullptr);
    EXPECT_FLOAT_EQ(node.GetLength(), 0.0f);
    EXPECT_FALSE(node.VertexAttributesCleared());
    // One cursor per random stream, each at 0.
    for (int nSeed = 0; nSeed < CBranchNode::SEED_COUNT; ++nSeed)
    {
        // Stops the test on null, since the next line reads through the pointer.
        ASSERT_NE(node.GetSeedCounter(nSeed), nullptr);
        EXPECT_EQ(*node.GetSeedCounter(nSeed), 0u);
    }
    // Valid streams run from 0 to SEED_COUNT - 1, and the first index past them gives null instead
    // of a cursor.
    EXPECT_EQ(node.GetSeedCounter(CBranchNode::SEED_COUNT), nullptr);
}

TEST(CBranchNode, IdentityIsTheBranchTypeAndTheRegistryMakesIt)
{
    CBranchNode node;
    EXPECT_EQ(node.GetTypeKey(), QStringLiteral("Branch"));
    EXPECT_EQ(node.GetDisplayName(), QStringLiteral("Branch"));
    const std::array<std::uint8_t, 16> auClass = {0xf8, 0xb9, 0x6f, 0x49, 0xe7, 0xca, 0x05, 0x42,
                                                 0xba, 0xb0, 0xea, 0xec, 0x4b, 0x90, 0x17, 0x32};
    const std::array<std::uint8_t, 16> auGenerator = {0x71, 0xd9, 0xfb, 0x96, 0x1d, 0x93, 0x72, 0x44,
                                                     0x94, 0x6c, 0x55, 0xea, 0x0b, 0x2e, 0x31, 0x93};
    const SGUID classId = node.GetClassId();
    const SGUID generatorId = node.GetGeneratorClassId();
    // The two comparisons below read 16 raw bytes from each identifier, so the type must have
    // exactly that size. They check the bytes in memory order, which means that a changed field
    // layout fails them as well as a changed value.
    static_assert(sizeof(SGUID) == 16);
    EXPECT_EQ(std::memcmp(&classId, auClass.data(), 16), 0);
    EXPECT_EQ(std::memcmp(&generatorId, auGenerator.data(), 16), 0);
    EXPECT_EQ(node.GetNodeTypeCode(), 8);
    EXPECT_TRUE(node.IsBranchLike());
    EXPECT_EQ(node.GetSkinCount(), 2);
    EXPECT_EQ(node.GetGeometryPartName(0), QStringLiteral("Branch"));
    EXPECT_EQ(node.GetGeometryPartName(1), QStringLiteral("Blend"));
    // The skin count is 2, so index 2 is the first without a part. It gets the name "Error" and
    // not an empty string.
    EXPECT_EQ(node.GetGeometryPartName(2), QStringLiteral("Error"));

    // The registry is asked for the class name "CBranchNode", which is not the type key "Branch"
    // checked above. The caller owns the node it gets back, as it does the clone below.
    std::unique_ptr<CNode> pMade(CreateNodeOfType(QStringLiteral("CBranchNode")));
    ASSERT_NE(pMade, nullptr);
    EXPECT_NE(dynamic_cast<CBranchNode*>(pMade.get()), nullptr);
    std::unique_ptr<CNode> pClone(node.Clone());
    // The cast shows that Clone, called for a CNode pointer, still produces a branch and not a
    // plain base node.
    EXPECT_NE(dynamic_cast<CBranchNode*>(pClone.get()), nullptr);
}

// The colour is chosen by rank: an enabled decorator wins over droop, and droop wins over the skin
// type. The kind ignores both switches and follows the skin type alone, so droop with type 2
// changes the colour but still gives "Branch_SubD". Types 1 and 2 share one colour and one kind.
TEST(CBranchNode, GeneratorColourAndGeometryKindFollowItsSettings)
{
    SBranchSwitches switches;
    CNode::PropertyList& aProperties = switches.m_apList;
    CBranchNode node;

    struct SCase
    {
        bool m_bDecorator;
        bool m_bDroop;
        int m_nSkinType;
        // Written as 0 to 255 per channel, while the node returns fractions: 133 is expected as
        // 133 / 255, about 0.522. Alpha is not listed because it is 1 in every row.
        std::array<int, 3> m_anColor;
        const char* m_szKind;
    };
    const SCase aCases[] = {
        {false, false, 0, {133, 35, 7}, "Branch_Polygons"}, {false, false, 1, {7, 104, 133}, "Branch_SubD"},
        {false, false, 2, {7, 104, 133}, "Branch_SubD"},    {false, false, 3, {0, 0, 0}, "Branch_Spine"},
        {false, true, 2, {153, 170, 35}, "Branch_SubD"},
        {true, true, 3, {170, 70, 35}, "Branch_Spine"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szKind);
        // The same property objects serve all rows, so each row has to set all three or it would
        // inherit a switch from the row before.
        aProperties[CBranchNode::R_DECORATOR_ENABLED]->SetBool(c.m_bDecorator);
        aProperties[CBranchNode::R_SPINE_DROOP_ENABLED]->SetBool(c.m_bDroop);
        aProperties[CBranchNode::R_SKIN_TYPE]->SetInt(c.m_nSkinType);
        const std::array<float, 4> afColor = node.GetEditorColor(&aProperties);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(afColor[size_t(k)], float(c.m_anColor[size_t(k)]) / 255.0f);
        EXPECT_FLOAT_EQ(afColor[3], 1.0f);
        EXPECT_EQ(node.GetGeometryKind(&aProperties).toStdString(), c.m_szKind);
    }
    // A skin type outside the list (from an older file, say) gives the plain colour and key.
    node.GetParameters()[CBranchNode::R_SKIN_TYPE].m_base.SetInt(7);
    EXPECT_EQ(node.GetGeometryKind(nullptr), QStringLiteral("Branch"));
    EXPECT_FLOAT_EQ(node.GetEditorColor(nullptr)[0], 133.0f / 255.0f);
}

TEST(CBranchNode, FrameQueryFollowsTheLevelZeroSpine)
{
    CBranchNode node;
    GiveKnownSpine(node);
    struct SCase
    {
        float m_fPosition;
        // Counted in full turns, not in degrees or radians: 0.25 is a quarter turn.
        float m_fTurn;
        SVector3 m_vecPosition;
        SVector3 m_vecFirstAxis;
        float m_fDistance;
        float m_fRadius;
        // Index of the spine point that closes the span. 0.625 gives 2, and a position exactly on
        // a point belongs to the span ending there, so 0.25 gives 1. Only the start of the branch
        // gives 0.
        int m_nSegment;
    };
    const SCase aCases[] = {
        {0.0f, 0.0f, {0, 0, 0}, {1, 0, 0}, 0.0f, 0.85f * 2.0f, 0},
        {0.125f, 0.0f, {0, 0, 1.25f}, {1, 0, 0}, 1.25f, 0.85f * 1.75f, 1},
        {0.625f, 0.0f, {0, 0, 6.25f}, {1, 0, 0}, 6.25f, 0.85f * 1.25f, 2},
        {1.0f, 0.0f, {0, 0, 10}, {1, 0, 0}, 10.0f, 0.85f * 1.0f, 2},
        // A quarter turn about the branch takes the first axis onto the second.
        {0.25f, 0.25f, {0, 0, 2.5f}, {0, 1, 0}, 2.5f, 0.85f * 1.5f, 1},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_fPosition);
        SVector3 vecPosition;
        SMatrix3x3 matFrame;
        SMatrix3x3 matParentFrame;
        // The outputs start at -1, which no row expects. A distance or segment that was never
        // written would otherwise pass as the 0 of the first row.
        float fDistance = -1.0f;
        float fRadius = -1.0f;
        CBranchNode::SSpineLocation location{-1, -1.0f};
        ASSERT_TRUE(node.GetAttachmentFrame(c.m_fPosition, c.m_fTurn, -1, vecPosition, matFrame, matParentFrame,
                                            fDistance, fRadius, &location, 0, nullptr, true));
        ExpectVectorNear(vecPosition, c.m_vecPosition, 1e-5f);
        ExpectVectorNear(matFrame.GetRow(0), c.m_vecFirstAxis, 1e-5f);
        // The third row of the frame points along the branch, so a turn leaves it alone and moves
        // only the other two axes.
        ExpectVectorNear(matFrame.GetRow(2), SVector3(0, 0, 1), 1e-5f);
        // Holds for the turned row too, so the turn goes into both frames and not just into the
        // child's.
        EXPECT_EQ(matParentFrame, matFrame);
        EXPECT_NEAR(fDistance, c.m_fDistance, 1e-5f);
        EXPECT_NEAR(fRadius, c.m_fRadius, 1e-5f);
        EXPECT_EQ(location.m_nSegment, c.m_nSegment);
    }
}

// Each call breaks one condition. The first has the valid flag but no spine, the second a full
// spine but a position just past 1, and the last a good spine and position with the flag cleared.
TEST(CBranchNode, FrameQueryRefusesWithoutASpineOrAValidPositionOrBeyondTheTip)
{
    CBranchNode node;
    SVector3 vecPosition;
    SMatrix3x3 matFrame;
    SMatrix3x3 matParentFrame;
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    node.SetState(CNode::NS_VALID_POSITION, true);
    EXPECT_FALSE(node.GetAttachmentFrame(0.5f, 0.0f, -1, vecPosition, matFrame, matParentFrame, fDistance, fRadius,
                                         nullptr, 0, nullptr, true));
    GiveKnownSpine(node);
    EXPECT_FALSE(node.GetAttachmentFrame(1.01f, 0.0f, -1, vecPosition, matFrame, matParentFrame, fDistance, fRadius,
                                         nullptr, 0, nullptr, true));
    node.SetState(CNode::NS_VALID_POSITION, false);
    EXPECT_FALSE(node.GetAttachmentFrame(0.5f, 0.0f, -1, vecPosition, matFrame, matParentFrame, fDistance, fRadius,
                                         nullptr, 0, nullptr, true));
}

TEST(CBranchNode, AttachmentFrameRadiusAndNearestSpinePoint)
{
    CBranchNode node;
    GiveKnownSpine(node);

    float fDepth = -1.0f;
    EXPECT_NEAR(node.GetRadiusAt(0.125f, 0, fDepth), 0.85f * 1.75f, 1e-5f);
    // The depth comes from the base radius, not the radius: (4 + 3) / 2 = 3.5, reduced by the same
    // factor of 0.85, gives 2.975.
    EXPECT_NEAR(fDepth, 0.85f * 3.5f, 1e-5f);

    SVector3 vecPosition;
    SMatrix3x3 matFrame;
    int nKind = 0;
    float fRadius = 0.0f;
    ASSERT_TRUE(node.GetAttachFrameAt(0.625f, vecPosition, matFrame, nKind, fRadius));
    EXPECT_EQ(nKind, 16);
    ExpectVectorNear(vecPosition, SVector3(0, 0, 6.25f), 1e-5f);
    // Unlike GetRadiusAt, this does not apply the factor of 0.85. The interpolated radius of 1.25
    // is increased by 1, which gives 2.25.
    EXPECT_NEAR(fRadius, 2.0f * 0.5f + 1.25f, 1e-5f);
    EXPECT_FALSE(node.GetAttachFrameAt(1.5f, vecPosition, matFrame, nKind, fRadius));

    SSpinePoint point;
    float fDistance = 0.0f;
    // The result is interpolated on the span and not snapped to a stored point: the query sits 3
    // to the side of z 6.25, so it gets that height, a radius of 1.25 and a distance of 3.
    ASSERT_TRUE(node.SampleSpinePoint(0, SVector3(3, 0, 6.25f), point, fDistance));
    ExpectVectorNear(point.m_vecPosition, SVector3(0, 0, 6.25f), 1e-5f);
    EXPECT_NEAR(point.m_fRadius, 1.25f, 1e-5f);
    EXPECT_NEAR(fDistance, 3.0f, 1e-5f);
    // Beyond the tip the last point is nearest.
    ASSERT_TRUE(node.SampleSpinePoint(0, SVector3(0, 0, 14), point, fDistance));
    ExpectVectorNear(point.m_vecPosition, SVector3(0, 0, 10), 1e-5f);
    EXPECT_NEAR(fDistance, 4.0f, 1e-5f);

    // A single point forms no span to search. Only the level-zero list is cut, while GetSpine
    // still holds three points, so the refusal shows that sampling reads the level's list.
    node.GetLevelZero().m_vSpinePoints.resize(1);
    EXPECT_FALSE(node.SampleSpinePoint(0, SVector3(0, 0, 0), point, fDistance));
    // The node has one level, so index 3 names none and is refused as well.
    EXPECT_FALSE(node.SampleSpinePoint(3, SVector3(0, 0, 0), point, fDistance));
}

TEST(CBranchNode, SubdivisionFrameNeedsARecordAndACage)
{
    CBranchNode node;
    GiveKnownSpine(node);
    SVector3 vecPosition;
    SMatrix3x3 matFrame;
    float fDistance = 0.0f;
    EXPECT_TRUE(node.AttachesChildrenAtTip());
    EXPECT_FALSE(node.AttachAtEnd(0.5f, 0.0f, vecPosition, matFrame, fDistance, 0, nullptr));
    // Creates the record whose absence made the call above fail, so that the next refusal has a
    // different cause.
    node.EnsureSubdivisionSkin().m_vSmoothedSpine = node.GetLevelZero().m_vSpinePoints;
    // No ancestor owns a cage.
    EXPECT_FALSE(node.AttachAtEnd(0.5f, 0.0f, vecPosition, matFrame, fDistance, 0, nullptr));
    int nBefore = -1;
    int nAt = -1;
    float fLocal = -1.0f;
    // Finding the span needs no cage. 0.625 falls between points 1 and 2, and its share of that
    // span is (0.625 - 0.25) / (1 - 0.25) = 0.5.
    ASSERT_TRUE(node.LocateOnSkinSpine(0.625f, nBefore, nAt, fLocal));
    EXPECT_EQ(nBefore, 1);
    EXPECT_EQ(nAt, 2);
    EXPECT_NEAR(fLocal, 0.5f, 1e-6f);
}

// The two resets differ in reach. ResetComputedData empties the node's spine, clears the valid
// flag and returns the box to its default, while FreeSkinBuffers clears the level data and leaves
// the node's spine as it was.
TEST(CBranchNode, ResetsForgetTheComputedShape)
{
    CBranchNode node;
    GiveKnownSpine(node);
    node.SetBoundingBox(SBox({0, 0, 0}, {1, 1, 1}));
    node.EnsureSubdivisionSkin().m_sSkin.ResizeVertices(4);

    node.ResetComputedData();
    EXPECT_TRUE(node.GetSpine().empty());
    EXPECT_FALSE(node.TestState(CNode::NS_VALID_POSITION));
    SBox box;
    node.GetBoundingBox(box);
    EXPECT_EQ(box, SBox());
    // The record itself survives the reset and only its vertices go, so the pointer can still be
    // followed here.
    EXPECT_EQ(node.GetSubdivisionSkin()->m_sSkin.m_uiNumVertices, 0u);
    // An already empty node ends the same way.
    node.ResetComputedData();
    EXPECT_FALSE(node.TestState(CNode::NS_VALID_POSITION));

    // The reset above emptied the spine, so it has to be filled again before FreeSkinBuffers can
    // be seen to spare it.
    GiveKnownSpine(node);
    node.GetLevelZero().m_sMainSkin.ResizeVertices(6);
    node.FreeSkinBuffers();
    EXPECT_TRUE(node.GetLevelZero().m_vSpinePoints.empty());
    EXPECT_EQ(node.GetLevelZero().m_sMainSkin.m_uiNumVertices, 0u);
    // Storage stays for the next rebuild.
    EXPECT_GE(node.GetLevelZero().m_sMainSkin.m_uiMaxVertices, 6u);
    EXPECT_FALSE(node.GetSpine().empty());
}

TEST(CBranchNode, SpineQueriesOfTools)
{
    CBranchNode node;
    EXPECT_FALSE(node.GetSpine().size());
    SVector3 vecHandle;
    EXPECT_FALSE(node.GetBendHandlePosition(0.5f, vecHandle, 0));
    GiveKnownSpine(node);
    // With three points, fraction 0.4 gives round(0.8) = 1 and z 2.5, and offset 1 moves that on
    // to index 2 and z 10. Fraction 1 with offset 2 would reach index 4, past the end, and is held
    // at the last point.
    struct SCase
    {
        float m_fFraction;
        int m_nOffset;
        float m_fZ;
    };
    // Index round((count - 1) x fraction) plus the offset; an offset above it gives the first point.
    for (const SCase& c : {SCase{0.0f, 0, 0.0f}, SCase{0.4f, 0, 2.5f}, SCase{0.8f, 0, 10.0f}, SCase{0.4f, 1, 10.0f},
                           SCase{0.0f, 1, 0.0f}, SCase{1.0f, 2, 10.0f}})
    {
        SCOPED_TRACE(c.m_fFraction);
        ASSERT_TRUE(node.GetBendHandlePosition(c.m_fFraction, vecHandle, c.m_nOffset));
        EXPECT_FLOAT_EQ(vecHandle.z, c.m_fZ);
    }
    EXPECT_FLOAT_EQ(node.GetSpineLength(), 10.0f);
    // Each span counts as a cylinder of its mean radius: 1.75 x 2.5 + 1.25 x 7.5 = 13.75, times 2
    // pi is about 86.39. The length is measured along the spine, not down the slanted side, and no
    // end caps are added.
    EXPECT_NEAR(node.GetSurfaceArea(), 2.0f * 3.14159265f * (1.75f * 2.5f + 1.25f * 7.5f), 1e-3f);
    ExpectMatrixNear(node.GetStartFrame(), SMatrix3x3(), 1e-6f);
}

TEST(CBranchNode, ToolbarGroupsByModeDroopAndDecorator)
{
    CBranchTestApp app;
    SBranchSwitches switches;
    CNode::PropertyList& aProperties = switches.m_apList;
    CBranchNode node;
    std::vector<CArborvaneBaseObject::SToolbarGroup> aGroups;

    node.BuildToolbarGroups(aGroups, &aProperties);
    // The size is asserted before any element is read, since the checks below index the list
    // directly.
    ASSERT_EQ(aGroups.size(), 13u);
    EXPECT_EQ(aGroups.front().m_strLabel, QStringLiteral("Gen"));
    EXPECT_EQ(aGroups[1].m_strHelp, QStringLiteral("Control the shape of the \"center line\" of the branch"));
    // One button can cover several property groups, whose names are joined by a bar.
    EXPECT_EQ(aGroups[5].m_strPattern, QStringLiteral("UV Mapping|Lightmap"));
    EXPECT_TRUE(aGroups[5].m_strIcon.isEmpty());

    app.m_nManipulatorMode = 1;
    aProperties[CBranchNode::R_SPINE_DROOP_ENABLED]->SetBool(true);
    node.BuildToolbarGroups(aGroups, &aProperties);
    // The vector still held 13 groups from the first call, so a size of 13 and not 26 shows that
    // the list is replaced. The count is the same in both modes, so only the labels tell the two
    // lists apart.
    ASSERT_EQ(aGroups.size(), 13u);
    EXPECT_EQ(aGroups.front().m_strLabel, QStringLiteral("Spine"));
    EXPECT_EQ(aGroups.back().m_strLabel, QStringLiteral("Droop"));

    aProperties[CBranchNode::R_DECORATOR_ENABLED]->SetBool(true);
    // For a decorator the list is neither filled nor cleared. The marker entry proves it, because
    // an emptied list would fail the size check.
    aGroups.assign(1, {QStringLiteral("Kept"), QString(), QString(), QString()});
    node.BuildToolbarGroups(aGroups, &aProperties);
    ASSERT_EQ(aGroups.size(), 1u);
    EXPECT_EQ(aGroups.front().m_strLabel, QStringLiteral("Kept"));
}

TEST(CBranchNode, UvMappingSettingsOfAPlainBranch)
{
    CBranchNode node;
    node.SetRadius(4.0f);
    // The parameters of a fresh node are all zero: no relative or absolute tiles, yet one tile.
    SUvMappingSettings settings;
    node.GetUvMappingSettings(settings);
    EXPECT_FLOAT_EQ(settings.m_fUTileCount, 1.0f);
    EXPECT_FLOAT_EQ(settings.m_fBaseRadius, 4.0f);
    EXPECT_TRUE(settings.m_bFilled);
    EXPECT_TRUE(settings.m_bVAbsolute);
    EXPECT_TRUE(settings.m_bVAnchoredAtStart);

    // sqrt(radius / size) x relative + absolute, rounded.
    node.SetParameterValue(CBranchNode::R_UV_MAPPING_U_RELATIVE, 1.5f);
    SUvMappingSettings scaled;
    node.GetUvMappingSettings(scaled);
    EXPECT_FLOAT_EQ(scaled.m_fUTileCount, 3.0f);
}

// Style 0 uses the twist, offset and scale as set, style 1 zeroes the twist and offset, and style
// 2 also puts the V scale back to 1.
TEST(CBranchNode, UvMappingTwistFlipAndLockedStyles)
{
    struct SCase
    {
        const char* m_szName;
        // With random flip on, the parity of this number decides the direction, so the result is
        // repeatable: 1 keeps the twist of 0.5 and 2 turns it into -0.5. The U offset is not
        // flipped.
        std::uint32_t m_uiSeedId;
        int m_nStyle;
        bool m_bMatchOneVTile;
        float m_fExpectedTwist;
        float m_fExpectedUOffset;
        float m_fExpectedVScale;
        bool m_bExpectedKeepsAspect;
    };
    const SCase aCases[] = {
        {"odd sibling keeps its twist", 1, 0, false, 0.5f, 0.25f, 2.0f, false},
        {"even sibling turns the other way", 2, 0, false, -0.5f, 0.25f, 2.0f, false},
        {"U locked", 1, 1, false, 0.0f, 0.0f, 2.0f, false},
        {"U and V locked", 1, 2, false, 0.0f, 0.0f, 1.0f, false},
        {"U and V locked to one tile", 1, 2, true, 0.0f, 0.0f, 1.0f, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        // A new node for each row, so that no parameter is left over from the one before.
        CBranchNode node;
        node.SetSeedId(c.m_uiSeedId);
        SNodeParameter* pParameters = node.GetParameters();
        pParameters[CBranchNode::R_UV_MAPPING_U_TWIST_AMOUNT].m_base.SetFloat(0.5f);
        pParameters[CBranchNode::R_UV_MAPPING_U_TWIST_RANDOM_FLIP].m_base.SetBool(true);
        pParameters[CBranchNode::R_UV_MAPPING_U_OFFSET].m_base.SetFloat(0.25f);
        pParameters[CBranchNode::R_UV_MAPPING_V_SCALE].m_base.SetFloat(2.0f);
        // "Absolute" V: only the one-tile match asks to keep the aspect.
        pParameters[CBranchNode::R_UV_MAPPING_V_STYLE].m_base.SetInt(0);
        pParameters[CBranchNode::R_UV_MAPPING_STYLE].m_base.SetInt(c.m_nStyle);
        pParameters[CBranchNode::R_SPINE_LENGTH_MATCH_ONE_V_TILE].m_base.SetBool(c.m_bMatchOneVTile);

        SUvMappingSettings settings;
        node.GetUvMappingSettings(settings);
        EXPECT_FLOAT_EQ(settings.m_fUTwist, c.m_fExpectedTwist);
        EXPECT_FLOAT_EQ(settings.m_fUOffset, c.m_fExpectedUOffset);
        EXPECT_FLOAT_EQ(settings.m_fVScale, c.m_fExpectedVScale);
        EXPECT_EQ(settings.m_bVKeepsAspect, c.m_bExpectedKeepsAspect);
    }
}

// Old records 55, 56, 61 and 62 have no counterpart today and map to -1, so a caller has to check
// for that before using the result as an index. Later records move down by the number dropped
// before them: 57 becomes 55, 63 becomes 59 and 283 becomes 279. An input of -1 stays -1.
TEST(CBranchNode, EditsOfOlderFilesMapToTodaysRecords)
{
    CBranchNode node;
    const std::pair<int, int> aCases[] = {{-1, -1}, {0, 0},   {54, 54}, {55, -1}, {56, -1}, {57, 55},
                                          {60, 58}, {61, -1}, {62, -1}, {63, 59}, {283, 279}};
    for (const auto& [nOld, nNew] : aCases)
        EXPECT_EQ(node.MapLegacyTemplateIndex(nOld), nNew) << nOld;
}

TEST(CBranchNode, SpinePointsForHandDrawingAndLevels)
{
    CBranchNode node;
    SVector3 vecPoint;
    SVector3 vecUp;
    node.GetStartPointAndUp(vecPoint, vecUp);
    // With no spine to give a direction the up vector falls back to (1, 1, 1), which is not of
    // unit length. Once there is a spine it follows the branch.
    ExpectVectorNear(vecUp, SVector3(1, 1, 1));
    GiveKnownSpine(node);
    node.GetStartPointAndUp(vecPoint, vecUp);
    ExpectVectorNear(vecUp, SVector3(0, 0, 1));

    std::vector<SVector3> aPolyline;
    node.GetSpinePolyline(aPolyline);
    ASSERT_EQ(aPolyline.size(), 3u);
    ExpectVectorNear(aPolyline[1], SVector3(0, 0, 2.5f));

    // Only a placed branch with a parent adds its start.
    std::vector<SVector3> aStarts;
    node.CollectSpineStartPoints(aStarts);
    EXPECT_TRUE(aStarts.empty());

    std::vector<SSkinMesh*> apParts;
    node.CollectRenderParts(apParts);
    // A skin without vertices is left out, so a branch can have a spine and still contribute
    // nothing to draw.
    EXPECT_TRUE(apParts.empty());
    node.GetLevelZero().m_sMainSkin.ResizeVertices(3);
    node.CollectRenderParts(apParts);
    ASSERT_EQ(apParts.size(), 1u);
    // The list holds the address of the node's own mesh and not a copy, so it must not be used
    // after the node is gone.
    EXPECT_EQ(apParts[0], &node.GetLevelZero().m_sMainSkin);
    EXPECT_EQ(node.GetPaintMesh(), &node.GetLevelZero().m_sMainSkin);

    node.SetLodCount(3);
    EXPECT_EQ(node.GetLevelCount(), 3);
    // The arguments are part and level: part 1 exists on levels 0 to 2, and level 3 gives null.
    EXPECT_NE(node.GetGeometryPartBuffer(1, 2), nullptr);
    EXPECT_EQ(node.GetGeometryPartBuffer(1, 3), nullptr);
    node.FreeSkinBuffers();
    // Freeing the buffers also drops the extra levels, so the level count has to be set again
    // before they are used.
    EXPECT_EQ(node.GetLevelCount(), 1);
}

// Follows the path from a child's own settings through its parent's spine: start 0.625 becomes z
// 6.25, a quarter turn takes the first axis onto Y, and the attach radius is 0.85 x 1.25 = 1.0625.
TEST(CBranchNode, AChildTakesItsStartFrameFromTheSpine)
{
    CCaptureConsoleApp app;
    CComputeTestNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    CBranchNode branch;
    GiveKnownSpine(branch);
    auto pChild = std::make_unique<CComputeTestNode>();
    pChild->SetGenerator(&generator);
    // The branch gets a plain pointer, and the unique_ptr remains the owner.
    branch.AddChild(pChild.get(), true);
    pChild->m_fAbsoluteStartPercent = 0.625f;
    pChild->m_fAngleStartPercent = 0.25f;

    ASSERT_TRUE(pChild->ComputeStartFrame(nullptr, nullptr, 0.0f));
    ExpectVectorNear(pChild->GetStartPosition(), SVector3(0, 0, 6.25f), 1e-5f);
    ExpectVectorNear(pChild->m_matStartFrame.GetRow(0), SVector3(0, 1, 0), 1e-5f);
    EXPECT_NEAR(pChild->m_fAttachRadius, 0.85f * 1.25f, 1e-5f);
    EXPECT_TRUE(pChild->TestState(CNode::NS_VALID_POSITION));

    // A branch without a spine gives its children no place.
    branch.ResetComputedData();
    EXPECT_FALSE(pChild->ComputeStartFrame(nullptr, nullptr, 0.0f));
    // Destroys the child while its parent and generator still exist.
    pChild.reset();
}

TEST(CBranchNode, GrowthWizardSetsUpTheGrowthProperties)
{
    CCaptureConsoleApp app;
    CBranchNode templateNode;
    // One generator for every case: each case sets every value it checks.
    CGenerator generator(nullptr, &templateNode);
    CNode::PropertyList& aProperties = generator.GetRecordProperties();
    ASSERT_EQ(aProperties.size(), size_t(CBranchNode::RECORD_COUNT));
    struct SCase
    {
        bool m_bFirstStyle;
        // The last two rows differ only in the level, and only the timing start changes with it,
        // from 1.6 / 3 (about 0.533) at level 2 to 0.8 at level 0.
        int m_nLevel;
        int m_nSpeedPreset;
        float m_fSmoothing;
        int m_nTimingStyle;
        float m_fStart;
        float m_fStartVariance;
        float m_fOffset;
        bool m_bAnimateTexture;
    };
    for (const SCase& c : {SCase{true, 1, 12, 0.0f, 0, 1.0f, 0.0f, 15.0f, false},
                           SCase{false, 2, 4, 0.75f, 1, 1.6f / 3.0f, 0.1f, 10.0f, true},
                           SCase{false, 0, 4, 0.75f, 1, 0.8f, 0.1f, 10.0f, true}})
    {
        SCOPED_TRACE(c.m_nLevel);
        templateNode.ApplyGrowthWizard(aProperties, c.m_bFirstStyle, c.m_nLevel);

        // The cast is unchecked, so this may only be used for records that hold a spline property.
        // The timing style and the texture switches are read through the base class instead.
        auto Spline = [&](int nRecord) { return static_cast<CSplineProperty*>(aProperties[size_t(nRecord)]); };
        EXPECT_FLOAT_EQ(Spline(CBranchNode::R_GROWTH_SPEED_SCALE)->GetBaseValue(), 1.0f);
        EXPECT_FLOAT_EQ(Spline(CBranchNode::R_GROWTH_SPEED_SCALE)->GetVariance(), 0.1f);
        // A preset shows in the curve's shape.
        ZelBezierSpline speedShape;
        speedShape.SetPreset(c.m_nSpeedPreset);
        const ZelBezierSpline* pSpeed = Spline(CBranchNode::R_GROWTH_SPEED_SCALE)->GetProfileCurve();
        ASSERT_NE(pSpeed, nullptr);
        for (float fX : {0.3f, 0.7f})
            EXPECT_NEAR(pSpeed->Evaluate(fX), speedShape.Evaluate(fX), 1e-5f);
        EXPECT_FLOAT_EQ(Spline(CBranchNode::R_GROWTH_SMOOTHING)->GetBaseValue(), c.m_fSmoothing);
        EXPECT_EQ(aProperties[CBranchNode::R_GROWTH_TIMING_STYLE]->GetInt(), c.m_nTimingStyle);
        EXPECT_FLOAT_EQ(Spline(CBranchNode::R_GROWTH_TIMING_START)->GetBaseValue(), c.m_fStart);
        EXPECT_FLOAT_EQ(Spline(CBranchNode::R_GROWTH_TIMING_START)->GetVariance(), c.m_fStartVariance);
        EXPECT_FLOAT_EQ(Spline(CBranchNode::R_GROWTH_TIMING_OFFSET)->GetBaseValue(), c.m_fOffset);
        EXPECT_FLOAT_EQ(Spline(CBranchNode::R_GROWTH_NOISE_SPEED_FREQUENCY)->GetBaseValue(), 15.0f);
        // Still one curve after the second and third run on the same generator, so running the
        // wizard again does not pile up curves.
        EXPECT_EQ(Spline(CBranchNode::R_GROWTH_SMOOTHING)->GetParentCurves().size(), 1u);
        EXPECT_EQ(aProperties[CBranchNode::R_GROWTH_MAPPING_ANIMATE_TEXTURE]->GetBool(), c.m_bAnimateTexture);
        EXPECT_FALSE(aProperties[CBranchNode::R_GROWTH_MAPPING_ANIMATE_DISPLACEMENT]->GetBool());
        // The radius grows along a curve from (0, 0) to (1, 1).
        const ZelBezierSpline* pRadius = Spline(CBranchNode::R_GROWTH_RADIUS)->GetProfileCurve();
        ASSERT_NE(pRadius, nullptr);
        EXPECT_NEAR(pRadius->Evaluate(0.0f), 0.0f, 1e-4f);
        EXPECT_NEAR(pRadius->Evaluate(1.0f), 1.0f, 1e-4f);
    }
}

// The property's full name decides. The plain property has the same type and flags as the three
// buttons and is still refused, and null counts as no action.
TEST(CBranchNode, ActionPropertiesAreTheThreeButtons)
{
    CBranchNode node;
    for (const char* szKey : {"Wind:Edit global wind", "Hand Drawn:Convert to hand drawn", "Hand Drawn:Fit to mesh"})
    {
        ZelProperty action(QString::fromLatin1(szKey), nullptr, PT_BOOLEAN, 0);
        EXPECT_TRUE(node.IsActionProperty(&action)) << szKey;
    }
    ZelProperty plain(QStringLiteral("Spine:Droop:Enabled"), nullptr, PT_BOOLEAN, 0);
    EXPECT_FALSE(node.IsActionProperty(&plain));
    EXPECT_FALSE(node.IsActionProperty(nullptr));
}
