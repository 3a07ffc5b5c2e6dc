/*
 * Checks how an object's own transform and bounding box turn into world-space matrices and boxes.
 * Each test links a few objects, places them with simple translations and quarter turns, and
 * compares the answer with numbers worked out by hand. Two kinds of world matrix appear: one
 * computed on request up the parent chain, and one stored on an object, which reads as identity
 * until it is set. The subtree tests then show which boxes and origins the walk adds together.
 */
#include "framework/ZelDisplayObject.h"

#include "framework/SBox.h"
#include "framework/SMatrix4x4.h"
#include "tests/framework/TestDisplayObject.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

namespace
{

// A placed object: translation and rotation about z.
class CPlacedObject : public CTestDisplayObject
{
public:
    explicit CPlacedObject(const char* pszName) : CTestDisplayObject(pszName)
    {
        CreateTransformProperties(true, true, false);
    }
};

// Compares through ExpectVectorNear instead of operator==, because a 90 degree turn in floating
// point need not give exact zeros and ones.
void ExpectBoxNear(const SBox& boxActual, const SBox& boxExpected)
{
    ExpectVectorNear(boxActual.m_vecMin, boxExpected.m_vecMin);
    ExpectVectorNear(boxActual.m_vecMax, boxExpected.m_vecMax);
}

// A cube of side 2 around the origin: moved by 10 in x it spans 9 to 11, which makes expected
// boxes easy to work out.
const SBox s_unitBox(SVector3(-1.0f, -1.0f, -1.0f), SVector3(1.0f, 1.0f, 1.0f));

} // namespace

TEST(ZelDisplayObject, WorldMatrixComposesChildThenParent)
{
    CPlacedObject parent("Parent");
    CPlacedObject child("Child");
    parent.AddChild(&child, true);
    parent.SetTranslation(SVector3(10.0f, 0.0f, 0.0f));
    child.SetTranslation(SVector3(1.0f, 0.0f, 0.0f));
    // The quarter turn makes the order of the steps visible. If the child moved before it turned,
    // (1, 0, 0) would go to (2, 0, 0), then (0, 2, 0), and end at (10, 2, 0).
    child.SetRotation(SVector3(0.0f, 0.0f, 1.0f), 90.0f);

    SMatrix4x4 matWorld;
    child.ComputeWorldMatrix(matWorld);
    // Turned to (0, 1, 0), moved by the child to (1, 1, 0), then by the parent to (11, 1, 0).
    ExpectVectorNear(matWorld.TransformPoint(SVector3(1.0f, 0.0f, 0.0f)), SVector3(11.0f, 1.0f, 0.0f));
}

TEST(ZelDisplayObject, WorldMatrixSkipsObjectsWithoutTransform)
{
    CPlacedObject parent("Parent");
    CTestDisplayObject node("Node");
    node.m_bHasTransform = false;
    parent.AddChild(&node, true);
    parent.SetTranslation(SVector3(0.0f, 3.0f, 0.0f));

    SMatrix4x4 matWorld;
    // The node adds nothing of its own but does not break the chain, so the parent's translation
    // comes through unchanged.
    node.ComputeWorldMatrix(matWorld);
    EXPECT_EQ(matWorld.GetTranslation(), SVector3(0.0f, 3.0f, 0.0f));
}

TEST(ZelDisplayObject, StoredWorldMatrixDefaultsToIdentity)
{
    CTestDisplayObject parent("Parent");
    CTestDisplayObject child("Child");
    parent.AddChild(&child, true);
    SMatrix4x4 matOut;
    // A value other than identity goes in, so the check below also shows that GetWorldMatrix
    // overwrites its argument when nothing is stored.
    matOut.SetTranslation(SVector3(5.0f, 5.0f, 5.0f));
    child.GetWorldMatrix(matOut);
    EXPECT_EQ(matOut, SMatrix4x4());
    EXPECT_FALSE(child.HasWorldMatrix());

    SMatrix4x4 matStored;
    matStored.SetTranslation(SVector3(1.0f, 2.0f, 3.0f));
    parent.SetWorldMatrix(matStored);
    EXPECT_TRUE(parent.HasWorldMatrix());
    parent.GetWorldMatrix(matOut);
    EXPECT_EQ(matOut, matStored);
    // The child has stored nothing itself, yet this reads the matrix kept on its parent. The same
    // call on the parent, which is a root, gives identity.
    child.GetParentWorldMatrix(matOut);
    EXPECT_EQ(matOut, matStored);
    parent.GetParentWorldMatrix(matOut);
    EXPECT_EQ(matOut, SMatrix4x4());
}

TEST(ZelDisplayObject, ObjectWithoutTransformStoresNoWorldMatrix)
{
    CTestDisplayObject node("Node");
    node.m_bHasTransform = false;
    SMatrix4x4 matStored;
    matStored.SetTranslation(SVector3(1.0f, 2.0f, 3.0f));
    // The call is ignored for an object without a transform, so the read below gives identity and
    // not the translation (1, 2, 3).
    node.SetWorldMatrix(matStored);
    EXPECT_FALSE(node.HasWorldMatrix());
    SMatrix4x4 matOut;
    node.GetWorldMatrix(matOut);
    EXPECT_EQ(matOut, SMatrix4x4());
}

TEST(ZelDisplayObject, WorldBoundsOfPlacedBox)
{
    CPlacedObject parent("Parent");
    CPlacedObject child("Child");
    parent.AddChild(&child, true);
    parent.SetTranslation(SVector3(10.0f, 0.0f, 0.0f));
    child.SetTranslation(SVector3(0.0f, 5.0f, 0.0f));
    child.SetRotation(SVector3(0.0f, 0.0f, 1.0f), 90.0f);
    // The turn maps (x, y) to (-y, x), so x 1..2 and y 0..1 become x -1..0 and y 1..2. The child's
    // move makes y 6..7 and the parent's makes x 9..10.
    child.SetBoundingBox(SBox(SVector3(1.0f, 0.0f, 0.0f), SVector3(2.0f, 1.0f, 1.0f)));

    SBox box;
    child.GetWorldBounds(box, false);
    ExpectBoxNear(box, SBox(SVector3(9.0f, 6.0f, 0.0f), SVector3(10.0f, 7.0f, 1.0f)));
    // With true the box also takes in the object's origin, which lies at (10, 5, 0) in the world.
    // That lowers the minimum y from 6 to 5 and leaves x and z as they were.
    child.GetWorldBounds(box, true);
    ExpectBoxNear(box, SBox(SVector3(9.0f, 5.0f, 0.0f), SVector3(10.0f, 7.0f, 1.0f)));
}

TEST(ZelDisplayObject, WorldBoundsOfEmptyBox)
{
    CPlacedObject object("Object");
    object.SetTranslation(SVector3(1.0f, 2.0f, 3.0f));
    SBox box;
    // An empty box is not moved by the object's translation: it comes back equal to a default
    // SBox.
    object.GetWorldBounds(box, false);
    EXPECT_EQ(box, SBox());
    // Widening comes before the validity test: the result is the world origin.
    object.GetWorldBounds(box, true);
    EXPECT_EQ(box, SBox(SVector3(1.0f, 2.0f, 3.0f), SVector3(1.0f, 2.0f, 3.0f)));
}

TEST(ZelDisplayObject, SubtreeBoundsGatherCountedBoxes)
{
    struct SCase
    {
        const char* m_pszName;
        bool m_bHideParent;
        bool m_bParentIsLeaf;
        bool m_bChildCounts;
        SBox m_boxExpected;
    };
    // Parent box (-1..1) at x = 10; child box (-1..1) moved a further 5 in y.
    const SBox boxParent(SVector3(9.0f, -1.0f, -1.0f), SVector3(11.0f, 1.0f, 1.0f));
    const SBox boxChild(SVector3(9.0f, 4.0f, -1.0f), SVector3(11.0f, 6.0f, 1.0f));
    const SBox boxBoth(SVector3(9.0f, -1.0f, -1.0f), SVector3(11.0f, 6.0f, 1.0f));
    // Each row changes one flag of the first row. Hiding the parent drops its own box but the walk
    // still reaches the child, while a traversal leaf keeps its own box and ends the walk there.
    const SCase aCases[] = {
        {"both", false, false, true, boxBoth},
        {"hidden parent", true, false, true, boxChild},
        {"traversal leaf", false, true, true, boxParent},
        {"child does not count", false, false, false, boxParent},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        CPlacedObject parent("Parent");
        CPlacedObject child("Child");
        parent.AddChild(&child, true);
        parent.SetTranslation(SVector3(10.0f, 0.0f, 0.0f));
        child.SetTranslation(SVector3(0.0f, 5.0f, 0.0f));
        parent.SetBoundingBox(s_unitBox);
        child.SetBoundingBox(s_unitBox);
        parent.SetHidden(c.m_bHideParent);
        parent.m_bTraversalLeaf = c.m_bParentIsLeaf;
        child.m_bCountsForBounds = c.m_bChildCounts;

        SBox box;
        // The child's origin, (10, 5, 0), is the centre of its box, so adding it does not change
        // the expected results.
        parent.GetSubtreeBounds(box, SMatrix4x4(), false);
        ExpectBoxNear(box, c.m_boxExpected);
    }
}

TEST(ZelDisplayObject, SubtreeBoundsIncludeEveryDescendantsOrigin)
{
    CPlacedObject parent("Parent");
    CPlacedObject child("Child");
    parent.AddChild(&child, true);
    const SBox boxAway(SVector3(1.0f, 1.0f, 1.0f), SVector3(2.0f, 2.0f, 2.0f));
    parent.SetBoundingBox(boxAway);
    child.SetTranslation(SVector3(10.0f, 0.0f, 0.0f));
    child.SetBoundingBox(boxAway);

    // The caller's flag covers only the top object; the child always includes its origin.
    SBox box;
    // The child's box lands at x 11..12 and its origin at (10, 0, 0). The origin pulls the minimum
    // y and z down to 0, while the minimum x of 1 comes from the parent's box.
    parent.GetSubtreeBounds(box, SMatrix4x4(), false);
    ExpectBoxNear(box, SBox(SVector3(1.0f, 0.0f, 0.0f), SVector3(12.0f, 2.0f, 2.0f)));

    SBox boxWithOrigin;
    parent.GetSubtreeBounds(boxWithOrigin, SMatrix4x4(), true);
    ExpectBoxNear(boxWithOrigin, SBox(SVector3(0.0f, 0.0f, 0.0f), SVector3(12.0f, 2.0f, 2.0f)));
}

TEST(ZelDisplayObject, SubtreeBoundsSkipEmptyBoxes)
{
    CPlacedObject parent("Parent");
    CPlacedObject child("Child");
    parent.AddChild(&child, true);
    child.SetTranslation(SVector3(3.0f, 0.0f, 0.0f));
    child.SetBoundingBox(s_unitBox);

    SBox box;
    // The parent's box is empty: its origin is not added although the caller asked for it.
    parent.GetSubtreeBounds(box, SMatrix4x4(), true);
    // The minimum x of 2 is the telling number: with the parent's origin added it would be 0.
    ExpectBoxNear(box, SBox(SVector3(2.0f, -1.0f, -1.0f), SVector3(4.0f, 1.0f, 1.0f)));
}

TEST(ZelDisplayObject, SubtreeBoundsStartFromTheAccumulatedMatrix)
{
    CPlacedObject object("Object");
    object.SetBoundingBox(s_unitBox);
    SMatrix4x4 matAccumulated;
    matAccumulated.SetTranslation(SVector3(0.0f, 0.0f, 7.0f));

    SBox box;
    // The matrix passed in acts as the transform above the object, so z -1..1 becomes 6..8
    // although the object has no parent.
    object.GetSubtreeBounds(box, matAccumulated, false);
    ExpectBoxNear(box, SBox(SVector3(-1.0f, -1.0f, 6.0f), SVector3(1.0f, 1.0f, 8.0f)));
}
