/*
 * Wires five CControlPoint objects to one node's hand-drawn record and checks how selecting,
 * dragging and the property tools act on a control point and its two handles. Links tie a point to
 * its handles, neighbours tie it to the next points along the stroke, and the entry number says
 * which slot of the record an object writes. Moves are therefore checked twice, in the object
 * positions and in the record's offsets. Other tests cover identity, property visibility and the
 * reaction to an unknown kind.
 */
#include "nodes/CControlPoint.h"

#include "framework/ZelProperty.h"
#include "nodes/SHandDrawnRecord.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/TestNode.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// The objects of entries 2 (in-handle), 3 (control point) and 4 (out-handle) of a seven-entry
// polygon, plus the neighbouring control points at entries 0 and 6, placed at given positions.
struct SPointFixture
{
    SPointFixture()
    {
        // The record has to exist with all seven slots before anything moves, because the objects
        // write to it by entry number, up to 6. Entries 1 and 5 have slots but no object here.
        node.m_pHandDrawn = std::make_unique<SHandDrawnRecord>();
        node.m_pHandDrawn->m_vTransformedControlPoints.resize(7);
        node.m_pHandDrawn->m_vControlPointOffsets.resize(7);
        node.m_pHandDrawn->m_vControlPointStyles.assign(7, 0);
        const std::int32_t anKinds[] = {CControlPoint::knControlPoint, CControlPoint::knInHandle,
                                        CControlPoint::knControlPoint, CControlPoint::knOutHandle,
                                        CControlPoint::knControlPoint};
        const int anEntries[] = {0, 2, 3, 4, 6};
        for (int i = 0; i < 5; ++i)
        {
            apPoints[i] = std::make_unique<CControlPoint>();
            apPoints[i]->SetKind(anKinds[i]);
            apPoints[i]->SetEntry(anEntries[i]);
            apPoints[i]->SetNode(&node);
        }
        // Both calls take the earlier object on the stroke first and the later one second. An
        // in-handle therefore has its point as second link, an out-handle as first, and null marks
        // an end.
        previous().SetNeighbours(nullptr, &point());
        in().SetLinks(nullptr, &point());
        point().SetLinks(&in(), &out());
        point().SetNeighbours(&previous(), &next());
        out().SetLinks(&point(), nullptr);
        next().SetNeighbours(&point(), nullptr);
    }

    void Place(CControlPoint& object, const SVector3& vecPosition)
    {
        // The position given here becomes the zero of the object's offset: a later MoveTo records
        // the distance from it, and resetting the translation returns to it.
        object.SetFrame(SMatrix3x3(), SMatrix3x3());
        object.Attach(SVector3(), vecPosition, vecPosition);
    }

    CControlPoint& previous() { return *apPoints[0]; }
    CControlPoint& in() { return *apPoints[1]; }
    CControlPoint& point() { return *apPoints[2]; }
    CControlPoint& out() { return *apPoints[3]; }
    CControlPoint& next() { return *apPoints[4]; }

    // Declared before apPoints so that it is destroyed after them; the points keep a raw pointer
    // to it.
    CTestNode node;
    std::unique_ptr<CControlPoint> apPoints[5];
};

ZelProperty* Property(CControlPoint& object, const char* pKey)
{
    ZelProperty* pProperty = object.FindProperty(QString::fromLatin1(pKey));
    // ASSERT_NE needs a function returning void, so a missing key is only recorded as a failure
    // here and the caller still receives null.
    EXPECT_NE(pProperty, nullptr) << pKey;
    return pProperty;
}
} // namespace

TEST(CControlPoint, IdentityAndPropertyOrder)
{
    CControlPoint object;
    EXPECT_EQ(object.GetTypeKey(), QStringLiteral("Control Point"));
    const SGUID guid = object.GetClassId();
    const unsigned char aExpected[16] = {0xcc, 0xff, 0xe6, 0x5c, 0x1e, 0x9f, 0x6d, 0x4a,
                                         0xbc, 0xee, 0x7f, 0x8f, 0xcd, 0xa1, 0x3c, 0x2f};
    EXPECT_EQ(std::memcmp(&guid, aExpected, 16), 0);
    const char* apOrder[] = {"Settings:Style", "Settings:Edit global properties", "Select:Next", "Select:Previous",
                             "Select:To end (Alt + click)", "Select:Grow", "Select:Shrink", "Select:All",
                             "Add Control Point:After", "Add Control Point:Before", "Tools:Smooth", "Tools:Align",
                             "Tools:Fit to mesh", "Transform:Translation:X"};
    // Properties are fetched by index, so a new one added among these shifts all that follow and
    // fails here.
    for (int i = 0; i < int(std::size(apOrder)); ++i)
        EXPECT_EQ(object.GetProperty(i)->GetName(), QString::fromLatin1(apOrder[i])) << i;
    EXPECT_EQ(object.GetKind(), CControlPoint::knControlPoint);
    EXPECT_EQ(object.GetEntry(), -1);
    EXPECT_TRUE(object.IsActionProperty(Property(object, "Tools:Smooth")));
    EXPECT_FALSE(object.IsActionProperty(Property(object, "Settings:Style")));
}

TEST(CControlPoint, SelectingAPointSelectsItsHandlesWhichThenStayWithIt)
{
    SPointFixture f;
    f.point().SetStyle(CControlPoint::knSmooth);
    EXPECT_TRUE(f.out().AcceptsManipulation());
    // Selecting the point selects both handles, and from then on they refuse to be manipulated on
    // their own. Before this the out-handle accepted it, and it does again once the point is
    // deselected.
    f.point().SetSelected(true);
    EXPECT_TRUE(f.in().IsSelected());
    EXPECT_TRUE(f.out().IsSelected());
    EXPECT_EQ(f.in().GetStyle(), CControlPoint::knSmooth);
    EXPECT_TRUE(f.point().AcceptsManipulation());
    EXPECT_FALSE(f.in().AcceptsManipulation());
    EXPECT_FALSE(f.out().AcceptsManipulation());

    f.point().SetSelected(false);
    EXPECT_FALSE(f.out().IsSelected());
    EXPECT_TRUE(f.out().AcceptsManipulation());
    // Leaving the point marks the record as edited.
    EXPECT_NE(f.node.m_pHandDrawn->m_bControlPointsEdited, 0);
}

TEST(CControlPoint, DraggingAHandleMirrorsTheOtherByStyle)
{
    struct SCase
    {
        int m_nStyle;
        SVector3 m_vecIn;
    };
    // The out-handle goes from (1, 0, 0) to (0, 2, 0): twice as long, a quarter turn.
    const SCase aCases[] = {{CControlPoint::knSmooth, SVector3(0, -2, 0)},
                            {CControlPoint::knLinear, SVector3(0, -1, 0)},
                            {CControlPoint::knCorner, SVector3(-1, 0, 0)}};
    // Smooth mirrors the dragged handle completely, so the in-handle becomes (0, -2, 0). Linear
    // mirrors the direction but keeps the in-handle's own length of 1, giving (0, -1, 0). Corner
    // leaves it at (-1, 0, 0).
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nStyle);
        SPointFixture f;
        f.Place(f.point(), SVector3(0, 0, 0));
        f.Place(f.in(), SVector3(-1, 0, 0));
        f.Place(f.out(), SVector3(1, 0, 0));
        f.point().SetStyle(c.m_nStyle);
        f.out().SetSelected(true);
        f.out().MoveTo(SVector3(0, 2, 0));

        ExpectVectorNear(f.in().GetPosition(), c.m_vecIn);
        // Offsets are measured from where each object was placed.
        ExpectVectorNear(f.node.m_pHandDrawn->m_vControlPointOffsets[4], SVector3(-1, 2, 0));
        ExpectVectorNear(f.node.m_pHandDrawn->m_vControlPointOffsets[2], c.m_vecIn - SVector3(-1, 0, 0));
    }
}

TEST(CControlPoint, SmoothToolPutsTheHandlesOnOneLineAtHalfTheirSpan)
{
    SPointFixture f;
    f.Place(f.point(), SVector3(0, 0, 0));
    f.Place(f.in(), SVector3(-1, 0, 0));
    f.Place(f.out(), SVector3(0, 1, 0));
    // The span from in-handle to out-handle is (0, 1, 0) - (-1, 0, 0) = (1, 1, 0). Half of it is
    // added to the point for the out-handle and subtracted for the in-handle.
    f.point().OnPropertyAction(Property(f.point(), "Tools:Smooth"));
    ExpectVectorNear(f.in().GetPosition(), SVector3(-0.5f, -0.5f, 0));
    ExpectVectorNear(f.out().GetPosition(), SVector3(0.5f, 0.5f, 0));
}

TEST(CControlPoint, AlignToolTurnsTheHandlesToTheNeighbours)
{
    SPointFixture f;
    f.Place(f.point(), SVector3(0, 0, 0));
    f.Place(f.previous(), SVector3(3, 0, 0));
    f.Place(f.next(), SVector3(0, 5, 0));
    f.Place(f.in(), SVector3(0, -2, 0));
    f.Place(f.out(), SVector3(1, 1, 0));
    // Only the direction of a neighbour counts, not its distance of 3 or 5. The out-handle keeps
    // its length sqrt(2) and turns to +Y, the in-handle keeps its length 2 and turns to +X.
    f.point().OnPropertyAction(Property(f.point(), "Tools:Align"));
    ExpectVectorNear(f.out().GetPosition(), SVector3(0, std::sqrt(2.0f), 0));
    ExpectVectorNear(f.in().GetPosition(), SVector3(2, 0, 0));

    // An argument of 10 doubles both lengths here, from 2 to 4 for the in-handle, and leaves the
    // directions alone.
    f.point().ScaleHandles(10.0f);
    ExpectVectorNear(f.out().GetPosition(), SVector3(0, 2.0f * std::sqrt(2.0f), 0));
    ExpectVectorNear(f.in().GetPosition(), SVector3(4, 0, 0));
}

TEST(CControlPoint, ResetTranslationReturnsToTheOrigin)
{
    SPointFixture f;
    f.Place(f.out(), SVector3(1, 0, 0));
    f.out().MoveTo(SVector3(4, 4, 4));
    f.out().OnPropertyAction(Property(f.out(), "Transform:Translation:Reset translation"));
    ExpectVectorNear(f.out().GetPosition(), SVector3(1, 0, 0));
    ExpectVectorNear(f.node.m_pHandDrawn->m_vControlPointOffsets[4], SVector3(0, 0, 0));
}

TEST(CControlPoint, PropertyBarShowsPointSettingsOnlyForASelectedPoint)
{
    SPointFixture f;
    // The style belongs to the point, so the handle offers it only while its point is selected,
    // although the query goes to the handle.
    ZelProperty* pStyle = Property(f.out(), "Settings:Style");
    EXPECT_FALSE(f.out().IsPropertyShown(pStyle));
    f.point().SetSelected(true);
    EXPECT_TRUE(f.out().IsPropertyShown(pStyle));
    EXPECT_TRUE(f.point().IsPropertyShown(Property(f.point(), "Add Control Point:Before")));
    EXPECT_TRUE(f.point().IsPropertyShown(Property(f.point(), "Select:Grow")));
    EXPECT_FALSE(f.point().IsPropertyShown(Property(f.point(), "Transform:Scale:X")));
    EXPECT_TRUE(f.point().IsPropertyShown(Property(f.point(), "Transform:Translation:X")));

    // The first point moves only when the record allows it.
    ZelProperty* pTranslation = Property(f.previous(), "Transform:Translation:X");
    // Entry 0 starts the stroke. The flag on the record is read at each query, so setting it later
    // shows the property without any refresh.
    EXPECT_FALSE(f.previous().IsTransformEditable());
    EXPECT_FALSE(f.previous().IsPropertyShown(pTranslation));
    f.node.m_pHandDrawn->m_bAllowFirstControlPointToMove = true;
    EXPECT_TRUE(f.previous().IsPropertyShown(pTranslation));
}

TEST(CControlPoint, AnUnknownKindHasNoOwner)
{
    CCaptureConsoleApp app;
    CControlPoint object;
    // SetKind accepts the value unchecked; the error appears when IsOwnerSelected has to choose an
    // owner by kind, and it then answers false.
    object.SetKind(7);
    EXPECT_FALSE(object.IsOwnerSelected());
    EXPECT_EQ(app.TakeText(), "<error>INTERNAL ERROR: Invalid control point style.\n");
    EXPECT_FALSE(object.IsPropertyShown(object.FindProperty(QStringLiteral("Tools:Smooth"))));
}

TEST(CControlPoint, DraggingTheFirstPointReanchorsTheStroke)
{
    CTestNode parent;
    SPointFixture f;
    parent.AddChild(&f.node, true);
    // A start value other than 0 lets the check below prove that the drag rewrote it.
    f.node.m_fAbsoluteStartPercent = 0.7f;
    f.node.m_pHandDrawn->m_bAllowFirstControlPointToMove = true;
    f.Place(f.previous(), SVector3(0, 0, 0));
    f.previous().MoveTo(SVector3(2, 3, 4));
    // The drag of the first point goes into the record's start position. Its offset slot stays
    // zero, as the comparison of all seven offsets confirms.
    EXPECT_EQ(f.node.m_pHandDrawn->m_vecStartPos, SVector3(2, 3, 4));
    // A parent without surface coordinates puts the node at its start.
    EXPECT_EQ(f.node.m_fAbsoluteStartPercent, 0.0f);
    EXPECT_EQ(f.node.m_pHandDrawn->m_vControlPointOffsets, std::vector<SVector3>(7));
    // The node lives inside the fixture, which is destroyed before the parent, so it has to leave
    // the child list first.
    parent.RemoveChild(&f.node, true);
}
