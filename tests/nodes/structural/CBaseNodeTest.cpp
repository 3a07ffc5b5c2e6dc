/*
 * Checks how a CBaseNode gets its place and orientation from an anchor. Most placement tests fill
 * an SAnchor, hand it over with ApplyAnchor and read the result back through GetStartFrame,
 * GetReferenceVector, GetAttachmentFrame or GetBaseNode. The anchor's orientation flag and the
 * References parameter together decide whether the frame is kept or rebuilt from the Point and
 * Align choices, and ComputeSpine can take the valid position away again. The other tests pin the
 * type's identity, its property templates and filters, and the state flags that loading, building
 * and editing set. Nodes are built anew in each test, so no test depends on the order in which
 * they run.
 */
#include "nodes/structural/CBaseNode.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/structural/CBlankNode.h"
#include "nodes/structural/CStartNode.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/structural/StartNodeTestModel.h"
#include "tests/support/VectorExpect.h"
#include "tests/support/GuidBytes.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace StartNodeTests;

namespace
{
// For vectors that come out of normalising or matrix arithmetic. Frames and positions that should
// be handed on unchanged are compared exactly with EXPECT_EQ instead.
constexpr float kfBaseTolerance = 1e-4f;

// A valid anchor with the given orientation flag; normal +Z, tangent +X, binormal +Y.
CBaseNode::SAnchor ValidAnchor(bool bHasOrientation)
{
    CBaseNode::SAnchor anchor;
    // Non-zero in each component, so a reset to the origin shows up in the position.
    anchor.m_vecPosition = SVector3(1.0f, 2.0f, 3.0f);
    anchor.m_uValid = 1;
    // With the flag at 0 there is no orientation to keep, so the frame is built from Point and
    // Align even when References says to keep it.
    anchor.m_uHasOrientation = bHasOrientation ? 1 : 0;
    return anchor;
}

// A base node placed on a root of radius 10 at a quarter turn of the rim.
struct SPlacedBase
{
    // The radius is set before the root computes its spine, so the spine is computed with it, and
    // the root is ready before the base node becomes its child. An angle percent of 0.25 is a
    // quarter of a full turn, 90 degrees. No anchor is applied here: a test that wants a valid
    // position must do that itself.
    SPlacedBase()
    {
        root.SetParameter(CStartNode::R_RADIUS, FloatParameter(10.0f));
        root.ComputeSpine();
        root.AddChild(&base, true);
        base.SetAbsoluteStartPercent(1.0f);
        base.SetAngleStartPercent(0.25f);
    }

    // The order of the members matters: the app is built first and destroyed last, and the base
    // node is destroyed before the root it was added to.
    CCaptureConsoleApp app;
    CStartNode root;
    CBaseNode base;
};
} // namespace

// Pins the values by which the type is known to the rest of the program. A change to the key, the
// ids or the seed name here means the type is no longer identified as before.
TEST(CBaseNode, IdentityOfTheBaseType)
{
    CBaseNode base;
    EXPECT_EQ(base.GetTypeKey().toStdString(), "Base");
    EXPECT_EQ(base.GetDisplayName().toStdString(), "Base");
    EXPECT_TRUE(HasBytes(base.GetClassId(), {0xdd, 0x99, 0x56, 0xc5, 0x36, 0x64, 0x6c, 0x4a, 0xb9, 0xd5, 0xd0, 0xd3,
                                             0x7c, 0x1c, 0xe0, 0xea}));
    EXPECT_TRUE(HasBytes(base.GetGeneratorClassId(), {0x00, 0xb0, 0xe5, 0x5f, 0x67, 0xc1, 0x3c, 0x42, 0xb9, 0x66,
                                                      0xe0, 0x10, 0x66, 0x37, 0x75, 0xb8}));
    EXPECT_EQ(base.GetEditorColor(nullptr), (std::array<float, 4>{0.64705884f, 0.64705884f, 0.64705884f, 1.0f}));
    // Stops the test when the list is empty, since the next check reads element 0.
    ASSERT_EQ(base.GetSeedNames().size(), 1u);
    EXPECT_EQ(base.GetSeedNames()[0].toStdString(), "Random Seeds:Base");
    EXPECT_NE(base.GetSeedCounter(0), nullptr);
    // There is one seed, so index 1 is past the end and must give null rather than a counter.
    EXPECT_EQ(base.GetSeedCounter(1), nullptr);
    EXPECT_TRUE(base.ShowsGenerationSeed());
    EXPECT_TRUE(base.RestrictsGenerationSettings());
    EXPECT_FALSE(base.SupportsClickPlace());
    EXPECT_FALSE(base.IsOwnReference());
    // The caller owns the clone. The cast proves that the copy is a CBaseNode again and not just
    // some other CNode.
    std::unique_ptr<CNode> pClone(base.Clone());
    EXPECT_NE(dynamic_cast<CBaseNode*>(pClone.get()), nullptr);
    std::vector<CArborvaneBaseObject::SToolbarGroup> aGroups;
    base.BuildToolbarGroups(aGroups, nullptr);
    EXPECT_TRUE(aGroups.empty());
}

// The cases stand in the order of the template records and are matched by index, so a new or moved
// record needs the same change here. The defaults are indices into the name lists: Point is Y (1)
// towards Normal (0), Align is Z (2) with Tangent (1), and References is Keep orientation (0).
TEST(CBaseNode, TemplateHoldsTheFiveOrientationChoices)
{
    struct SCase
    {
        const char* m_szKey;
        int m_nDefault;
        int m_nNames;
    };
    const SCase aCases[] = {
        {"Orientation:Point:Axis", 1, 6},   {"Orientation:Point:Towards", 0, 13}, {"Orientation:Align:Axis", 2, 6},
        {"Orientation:Align:With", 1, 13}, {"Orientation:References", 0, 2},
    };
    CBaseNode base;
    const std::vector<SPropertyTemplate>& aRecords = base.GetPropertyTemplates();
    // Must stop the test on a mismatch, because the loop below uses the record index to read
    // aCases, which has five entries.
    ASSERT_EQ(aRecords.size(), 5u);
    for (size_t i = 0; i < aRecords.size(); ++i)
    {
        SCOPED_TRACE(aCases[i].m_szKey);
        const SPropertyTemplate& record = aRecords[i];
        EXPECT_EQ(record.m_strKey.toStdString(), aCases[i].m_szKey);
        EXPECT_EQ(record.m_nType, PT_INTEGER);
        EXPECT_EQ(record.m_defaultValue.GetInt(), aCases[i].m_nDefault);
        EXPECT_EQ(record.m_astrEnumNames.size(), aCases[i].m_nNames);
        EXPECT_TRUE(record.HasA(SPropertyTemplate::kA5ValueRow));
        EXPECT_TRUE(record.HasA(SPropertyTemplate::kA4VarianceButton));
        EXPECT_TRUE(record.HasA(SPropertyTemplate::kA6InvalidateNode));
        EXPECT_TRUE(record.HasA(SPropertyTemplate::kA7InvalidateGeometry));
        EXPECT_TRUE(record.HasC(SPropertyTemplate::kC0ReloadAll));
        EXPECT_EQ(record.m_nSeedSlot, 0);
    }
    EXPECT_EQ(aRecords[0].m_astrEnumNames, QStringList({"X", "Y", "Z", "-X", "-Y", "-Z"}));
    EXPECT_EQ(aRecords[1].m_astrEnumNames,
              QStringList({"Normal", "Tangent", "Binormal", "Object X", "Object Y", "Object Z", "World X", "World Y",
                           "World Z", "Projector ray", "Reflection", "Reflection right", "Face normal"}));
    EXPECT_EQ(aRecords[3].m_astrEnumNames, aRecords[1].m_astrEnumNames);
    EXPECT_EQ(aRecords[4].m_astrEnumNames, QStringList({"Keep orientation", "Use Point/Align"}));
    // The order lists record indices: record 4, References, comes first although it is stored
    // last, followed by the two Point and the two Align choices.
    EXPECT_EQ(base.GetPropertyOrder(), (std::vector<int>{4, 0, 1, 2, 3}));
}

// Two separate filters are at work, and each hides something the other lets through. The force
// fails IsPropertyVisible but passes IsPropertyShown, while the position passes the first and
// fails the second.
TEST(CBaseNode, FiltersHideForcesAndThePositionEdit)
{
    CBaseNode base;
    ZelProperty* pForce = base.CreateProperty(QStringLiteral("Forces:Wind"), PT_REAL, 0);
    ZelProperty* pPosition = base.CreateProperty(QStringLiteral("Common:Position"), PT_REAL, 0);
    ZelProperty* pChildren = base.CreateProperty(QStringLiteral("Common:Number of children"), PT_INTEGER, 0);
    EXPECT_FALSE(base.IsPropertyVisible(pForce, nullptr, false, false));
    EXPECT_TRUE(base.IsPropertyVisible(pPosition, nullptr, false, false));
    EXPECT_FALSE(base.IsPropertyShown(pPosition));
    EXPECT_TRUE(base.IsPropertyShown(pChildren));
    EXPECT_TRUE(base.IsPropertyShown(pForce));
}

// The anchor is filled with values that differ from the reset ones, so that the reset can be seen.
// The normal goes from +X back to +Z and the face normal from +Y back to +Z, while the ray stays
// as applied.
TEST(CBaseNode, ResetAnchorRestoresTheResetValuesButKeepsTheRay)
{
    CBaseNode base;
    CBaseNode::SAnchor anchor = ValidAnchor(true);
    anchor.m_vecNormal = SVector3(1.0f, 0.0f, 0.0f);
    anchor.m_vecRay = SVector3(0.0f, 0.0f, -1.0f);
    anchor.m_vecFaceNormal = SVector3(0.0f, 1.0f, 0.0f);
    anchor.m_pObject = &base;
    anchor.m_auExtra[3] = 9;
    base.ApplyAnchor(anchor);
    EXPECT_EQ(base.ResetAnchor(), 0);
    const CBaseNode::SAnchor& reset = base.GetAnchor();
    EXPECT_EQ(reset.m_vecPosition, SVector3());
    EXPECT_EQ(reset.m_vecNormal, SVector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(reset.m_vecBinormal, SVector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(reset.m_vecTangent, SVector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(reset.m_vecRay, SVector3(0.0f, 0.0f, -1.0f));
    // The object has to go too, since it is the node that acts for the base node while the anchor
    // holds it.
    EXPECT_EQ(reset.m_vecFaceNormal, SVector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(reset.m_pObject, nullptr);
    EXPECT_EQ(reset.m_auExtra[3], 0);
    EXPECT_EQ(reset.m_uValid, 0);
    EXPECT_EQ(reset.m_uHasOrientation, 0);
}

// The input vectors have lengths other than 1, which shows which choices are normalised. The ray
// (0, 3, -4) has length 5 and comes back as (0, 0.6, -0.8), and the face normal of length 5 comes
// back as a unit vector, but the tangent keeps its length of 2. Mirroring the unit ray at the
// normal +Z flips its z, giving the reflection (0, 0.6, 0.8). The reflection's right is the unit
// vector along normal cross reflection: (-0.6, 0, 0) becomes -X.
TEST(CBaseNode, ReferenceVectorsFromTheAnchor)
{
    CBaseNode base;
    CBaseNode::SAnchor anchor = ValidAnchor(true);
    anchor.m_vecNormal = SVector3(0.0f, 0.0f, 1.0f);
    anchor.m_vecTangent = SVector3(2.0f, 0.0f, 0.0f);
    anchor.m_vecBinormal = SVector3(0.0f, 3.0f, 0.0f);
    anchor.m_vecRay = SVector3(0.0f, 3.0f, -4.0f);
    anchor.m_vecFaceNormal = SVector3(0.0f, 0.0f, 5.0f);
    base.ApplyAnchor(anchor);
    struct SCase
    {
        int m_nChoice;
        SVector3 m_vecExpected;
    };
    const SCase aCases[] = {
        {CBaseNode::REF_NORMAL, {0.0f, 0.0f, 1.0f}},
        // Tangent and binormal come as recorded.
        {CBaseNode::REF_TANGENT, {2.0f, 0.0f, 0.0f}},
        {CBaseNode::REF_BINORMAL, {0.0f, 3.0f, 0.0f}},
        // Without an object, the unit axes.
        {CBaseNode::REF_OBJECT_X, {1.0f, 0.0f, 0.0f}},
        {CBaseNode::REF_OBJECT_Y, {0.0f, 1.0f, 0.0f}},
        {CBaseNode::REF_OBJECT_Z, {0.0f, 0.0f, 1.0f}},
        {CBaseNode::REF_WORLD_X, {1.0f, 0.0f, 0.0f}},
        {CBaseNode::REF_WORLD_Y, {0.0f, 1.0f, 0.0f}},
        {CBaseNode::REF_WORLD_Z, {0.0f, 0.0f, 1.0f}},
        {CBaseNode::REF_PROJECTOR_RAY, {0.0f, 0.6f, -0.8f}},
        {CBaseNode::REF_REFLECTION, {0.0f, 0.6f, 0.8f}},
        {CBaseNode::REF_REFLECTION_RIGHT, {-1.0f, 0.0f, 0.0f}},
        {CBaseNode::REF_FACE_NORMAL, {0.0f, 0.0f, 1.0f}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_nChoice);
        ExpectVectorNear(base.GetReferenceVector(sCase.m_nChoice), sCase.m_vecExpected, kfBaseTolerance);
    }
    // A zero vector is left as it is.
    anchor.m_vecFaceNormal = SVector3();
    // Dividing by a length of zero would give NaN, which equals nothing, so the exact comparisons
    // below would fail.
    anchor.m_vecRay = SVector3();
    base.ApplyAnchor(anchor);
    EXPECT_EQ(base.GetReferenceVector(CBaseNode::REF_FACE_NORMAL), SVector3());
    EXPECT_EQ(base.GetReferenceVector(CBaseNode::REF_PROJECTOR_RAY), SVector3());
}

// Covers the orientation flag against the References choice. The frame is left alone in just two
// cases: when the anchor has its own orientation and References keeps it, and when the anchor is
// invalid, whatever References says.
TEST(CBaseNode, AnchorOrientationIsKeptOnlyWhileKeepOrientationHolds)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bValid;
        bool m_bHasOrientation;
        int m_nReferences;
        bool m_bReoriented;
    };
    const SCase aCases[] = {
        {"own orientation, keep", true, true, 0, false},
        {"own orientation, use Point/Align", true, true, CBaseNode::knUsePointAlign, true},
        {"no orientation, keep", true, false, 0, true},
        {"no orientation, use Point/Align", true, false, CBaseNode::knUsePointAlign, true},
        {"invalid anchor", false, false, CBaseNode::knUsePointAlign, false},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        CBaseNode base;
        // The template's defaults: point Y at the normal, align Z with the tangent.
        base.SetParameter(CBaseNode::R_POINT_AXIS, IntParameter(1));
        base.SetParameter(CBaseNode::R_POINT_TOWARDS, IntParameter(CBaseNode::REF_NORMAL));
        base.SetParameter(CBaseNode::R_ALIGN_AXIS, IntParameter(2));
        base.SetParameter(CBaseNode::R_ALIGN_WITH, IntParameter(CBaseNode::REF_TANGENT));
        base.SetParameter(CBaseNode::R_REFERENCES, IntParameter(sCase.m_nReferences));
        CBaseNode::SAnchor anchor = ValidAnchor(sCase.m_bHasOrientation);
        anchor.m_uValid = sCase.m_bValid ? 1 : 0;
        // Applied after the parameters, so that the choices are already in place when the anchor
        // arrives.
        base.ApplyAnchor(anchor);
        EXPECT_EQ(base.HasValidPosition(), sCase.m_bValid);
        const SMatrix3x3 matFrame = base.GetStartFrame();
        if (sCase.m_bReoriented)
        {
            // Point: the frame's Y onto the normal; Align: its Z toward the tangent, about the normal.
            ExpectVectorNear(matFrame.Transform({0.0f, 1.0f, 0.0f}), {0.0f, 0.0f, 1.0f}, kfBaseTolerance);
            ExpectVectorNear(matFrame.GetRow(2), {1.0f, 0.0f, 0.0f}, kfBaseTolerance);
            // The remaining row follows from the other two: +Z cross +X is +Y.
            ExpectVectorNear(matFrame.GetRow(0), {0.0f, 1.0f, 0.0f}, kfBaseTolerance);
        }
        else
        {
            EXPECT_EQ(matFrame, SMatrix3x3());
        }
    }
}

// Uses negative axes and world directions, so neither the sign nor the anchor's own vectors can be
// mixed up. Sending -Z to +X makes the frame's third row -X, and sending -X to +Y makes its first
// row -Y, which is why that row is negated before the comparison.
TEST(CBaseNode, PointAndAlignFollowTheirChoices)
{
    CBaseNode base;
    base.SetParameter(CBaseNode::R_POINT_AXIS, IntParameter(5));    // -Z
    base.SetParameter(CBaseNode::R_POINT_TOWARDS, IntParameter(CBaseNode::REF_WORLD_X));
    base.SetParameter(CBaseNode::R_ALIGN_AXIS, IntParameter(3));    // -X
    base.SetParameter(CBaseNode::R_ALIGN_WITH, IntParameter(CBaseNode::REF_WORLD_Y));
    base.ApplyAnchor(ValidAnchor(false));
    const SMatrix3x3 matFrame = base.GetStartFrame();
    ExpectVectorNear(matFrame.Transform({0.0f, 0.0f, -1.0f}), {1.0f, 0.0f, 0.0f}, kfBaseTolerance);
    ExpectVectorNear(matFrame.GetRow(0) * -1.0f, {0.0f, 1.0f, 0.0f}, kfBaseTolerance);
}

// Having a parent and start percents is not enough: without an anchor the node stays unplaced
// after ComputeSpine, and it refuses to give its children a frame.
TEST(CBaseNode, WithoutAnAnchorThePositionIsInvalid)
{
    SPlacedBase placed;
    CGenerator generator(nullptr, &placed.base);
    placed.base.SetGenerator(&generator);
    placed.base.ComputeSpine();
    EXPECT_FALSE(placed.base.HasValidPosition());
    SVector3 vecPosition;
    SMatrix3x3 matFrame;
    SMatrix3x3 matSecond;
    // The 3 is a marker that shows whether the call writes its output. On failure it must still be
    // 3 afterwards, whereas a successful call sets it to 0.
    float fValue = 3.0f;
    float fRadius = 3.0f;
    EXPECT_FALSE(placed.base.GetAttachmentFrame(0.5f, 0.0f, -1, vecPosition, matFrame, matSecond, fValue, fRadius,
                                                nullptr, 0, nullptr, true));
    EXPECT_EQ(fValue, 3.0f);
    // The generator was declared after the placed node and is destroyed before it, so the node
    // must let go of it first.
    placed.base.SetGenerator(nullptr);
}

// The anchor alone makes the position valid. Computing the spine without a parent then takes that
// back and reports an error, so a valid position before ComputeSpine says nothing about the state
// after it.
TEST(CBaseNode, WithoutAParentThePositionIsInvalid)
{
    CCaptureConsoleApp app;
    CBaseNode base;
    base.ApplyAnchor(ValidAnchor(false));
    ASSERT_TRUE(base.HasValidPosition());
    base.ComputeSpine();
    EXPECT_FALSE(base.HasValidPosition());
    // The whole captured text is compared, so the error must appear once and with nothing else
    // around it.
    EXPECT_EQ(app.TakeText(), "<error>Attempting to compute node with no parent\n");
}

// Once an anchor is applied, both output frames are the node's own start frame, and the position
// is its start position. The percent passed in, 0.5, does not move the child along anything.
TEST(CBaseNode, ChildrenGetTheReorientedFrameInBothFrames)
{
    SPlacedBase placed;
    placed.base.ApplyAnchor(ValidAnchor(false));
    SVector3 vecPosition;
    SMatrix3x3 matFrame;
    SMatrix3x3 matSecond;
    float fValue = 3.0f;
    float fRadius = 3.0f;
    ASSERT_TRUE(placed.base.GetAttachmentFrame(0.5f, 0.0f, -1, vecPosition, matFrame, matSecond, fValue, fRadius,
                                               nullptr, 0, nullptr, true));
    EXPECT_EQ(vecPosition, placed.base.GetStartPosition());
    EXPECT_EQ(matFrame, placed.base.GetStartFrame());
    EXPECT_EQ(matSecond, matFrame);
    EXPECT_EQ(fValue, 0.0f);
    // The start value stays -1 until the node's own start frame sets it.
    EXPECT_EQ(fRadius, -1.0f);
}

// While the anchor names an object, that node stands in for the base node when others resolve it.
// Without one, the base node resolves to itself and GetBaseNode gives null.
TEST(CBaseNode, TheNodeOfTheAnchorActsForTheBaseNode)
{
    CBaseNode base;
    CBlankNode surface;
    EXPECT_EQ(base.GetBaseNode(), nullptr);
    EXPECT_EQ(base.ResolveNode(), &base);
    CBaseNode::SAnchor anchor = ValidAnchor(true);
    anchor.m_pObject = &surface;
    base.ApplyAnchor(anchor);
    EXPECT_EQ(base.GetBaseNode(), &surface);
    EXPECT_EQ(base.ResolveNode(), &surface);
    EXPECT_EQ(base.FindReferenceNode(), &surface);
    // Only an extension hands its extension chain on.
    EXPECT_EQ(base.ResolveExtension(), &base);
    base.SetState(CNode::NS_EXTENSION, true);
    EXPECT_EQ(base.ResolveExtension(), &surface);
    // A forgotten anchor takes the acting node with it.
    base.ResetPlacement();
    EXPECT_EQ(base.GetBaseNode(), nullptr);
    EXPECT_EQ(base.ResolveNode(), &base);
}

// Children inherit the node's own percents. The absolute and the relative output both receive the
// absolute start percent, 0.75, and the angle is passed on as it is.
TEST(CBaseNode, ChildrenStartWhereTheBaseNodeStarts)
{
    CBaseNode base;
    base.SetAbsoluteStartPercent(0.75f);
    base.SetAngleStartPercent(0.125f);
    float fAbsolute = 0.0f;
    float fRelative = 0.0f;
    float fAngle = 0.0f;
    base.ProvideChildStartPercents(fAbsolute, fRelative, fAngle);
    EXPECT_EQ(fAbsolute, 0.75f);
    EXPECT_EQ(fRelative, 0.75f);
    EXPECT_EQ(fAngle, 0.125f);
}

// The flag is set even for a bare node that has no parent, no anchor and no spine.
TEST(CBaseNode, GeometryPassMarksTheGeometryBuilt)
{
    CBaseNode base;
    base.BuildGeometry(0);
    EXPECT_TRUE(base.TestState(CNode::NS_HAS_SKIN));
}

TEST(CBaseNode, ReadingDocumentDataPlacesTheNodeAgain)
{
    CBaseNode base;
    // Cleared first, so that finding the flag set at the end can only come from reading the data.
    // The element is empty, so the node is marked even when there is nothing in it to read.
    base.SetState(CNode::NS_STRUCTURE_DIRTY, false);
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.LoadFromString("<Node/>"));
    base.ReadExtraXml(xml);
    EXPECT_TRUE(base.TestState(CNode::NS_STRUCTURE_DIRTY));
}

// An edit marks the structure dirty unless updates are suspended, and the property bar is
// refreshed only if the node is also selected. In the third case the node is selected but
// suspended, so neither happens.
TEST(CBaseNode, PerNodeEditsRebuildTheNodeAndRefreshTheBarOfASelectedNode)
{
    CRedrawCountingApp app;
    CBaseNode base;
    ZelProperty* pAxis = base.CreateProperty(QStringLiteral("Orientation:Point:Axis"), PT_INTEGER, 0);
    ASSERT_NE(pAxis, nullptr);
    base.SetState(CNode::NS_OWN_PROPERTIES, true);

    struct SCase
    {
        bool m_bSelected;
        bool m_bSuspended;
        bool m_bInvalidated;
        int m_nRefreshes;
    };
    const SCase aCases[] = {{false, false, true, 0}, {true, false, true, 1}, {true, true, false, 0}};
    int nValue = 1;
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_bSelected);
        SCOPED_TRACE(sCase.m_bSuspended);
        // The qualified name calls this class's version directly, without going through an
        // override further down.
        base.ZelSandboxIcon::SetSelected(sCase.m_bSelected);
        base.SetState(CNode::NS_SUSPEND_UPDATE, sCase.m_bSuspended);
        base.SetState(CNode::NS_STRUCTURE_DIRTY, false);
        // Set to zero after the selection has changed, so that only refreshes caused by the edit
        // and the update are counted.
        app.m_nPropertyBarRefreshes = 0;
        // The value grows from 2 to 4 over the passes, so each pass makes a real change and the
        // value stays a valid index into the six axis names.
        pAxis->SetInt(++nValue);
        base.Update();
        EXPECT_EQ(base.TestState(CNode::NS_STRUCTURE_DIRTY), sCase.m_bInvalidated);
        EXPECT_EQ(app.m_nPropertyBarRefreshes, sCase.m_nRefreshes);
        // Clears the mark left by this pass, so the next case starts from an unchanged property.
        pAxis->SetChanged(false);
    }
}
