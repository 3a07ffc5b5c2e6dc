/*
 * Checks the two sides of a scene graph link, a parent's child list and a child's parent pointer,
 * which can be changed together or apart. AddChild, InsertChild and RemoveChild work from the
 * parent and LinkTo from the child; the bool at the end says whether the other side follows.
 * Notices are counted in m_nChildrenChanged, and refused links are read from the captured console
 * text. The graph does not own its objects: the tests keep them on the stack or in a unique_ptr,
 * so destructors have to undo the links. The last tests cover walks over ancestors and subtrees.
 */
#include "framework/ZelDisplayObject.h"

#include "tests/framework/CaptureConsoleApp.h"
#include "tests/framework/TestDisplayObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// Lets a test choose the answer of IsLoading, which decides whether AddChild honours front
// placement.
class CGraphLoadingApp : public CCaptureConsoleApp
{
public:
    bool IsLoading() override { return m_bLoading; }

    bool m_bLoading = false;
};

// Copies the list into a vector so that one expectation can compare both its members and their
// order.
std::vector<ZelDisplayObject*> Children(const ZelDisplayObject& parent)
{
    return std::vector<ZelDisplayObject*>(parent.GetChildList().begin(), parent.GetChildList().end());
}

} // namespace

TEST(ZelDisplayObject, AddChildLinksBothWays)
{
    CTestDisplayObject parent("Parent");
    CTestDisplayObject child("Child");
    parent.AddChild(&child, true);
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(Children(parent), std::vector<ZelDisplayObject*>{&child});
    // Both ends are told of the new link. Only that they are told is checked here, not how often.
    EXPECT_GT(parent.m_nChildrenChanged, 0);
    EXPECT_GT(child.m_nChildrenChanged, 0);
}

TEST(ZelDisplayObject, AddChildWithoutLinkOnlyLists)
{
    CTestDisplayObject parent("Parent");
    CTestDisplayObject child("Child");
    // False leaves the child's side alone: the parent lists it, but it has no parent pointer and
    // gets no notice.
    parent.AddChild(&child, false);
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_EQ(parent.GetChildCount(), 1);
    EXPECT_EQ(child.m_nChildrenChanged, 0);
    // An object that is listed but not linked cannot take itself out of the list.
    parent.RemoveChild(&child, false);
}

TEST(ZelDisplayObject, AddChildRefusesAnAncestor)
{
    CCaptureConsoleApp app;
    CTestDisplayObject grandParent("Grand");
    CTestDisplayObject parent("Parent");
    CTestDisplayObject child("Child");
    grandParent.AddChild(&parent, true);
    parent.AddChild(&child, true);
    // Takes away any text written while the graph was built, so the next TakeText returns only
    // what the refused call prints.
    app.TakeText();

    // Grand is two levels above Child, so looking at the direct parent would not be enough to find
    // the loop. The refusal leaves the lists and pointers as they were.
    child.AddChild(&grandParent, true);
    EXPECT_EQ(app.TakeText(),
              "<warning>Child - Adding Grand to Child would create an invalid scene graph (no link created)\n<flush>");
    EXPECT_EQ(grandParent.GetParent(), nullptr);
    EXPECT_EQ(child.GetChildCount(), 0);
    EXPECT_EQ(Children(parent), std::vector<ZelDisplayObject*>{&child});
}

TEST(ZelDisplayObject, AddChildToItselfDoesNothing)
{
    CCaptureConsoleApp app;
    CTestDisplayObject object("Object");
    // The object itself and null are both ignored without a warning or a notice, unlike an
    // ancestor further up, which is reported.
    object.AddChild(&object, true);
    object.AddChild(nullptr, true);
    EXPECT_EQ(object.GetChildCount(), 0);
    EXPECT_EQ(object.GetParent(), nullptr);
    EXPECT_EQ(object.m_nChildrenChanged, 0);
    EXPECT_EQ(app.TakeText(), "");
}

TEST(ZelDisplayObject, AddChildTwiceOnlyNotifies)
{
    CTestDisplayObject parent("Parent");
    CTestDisplayObject child("Child");
    parent.AddChild(&child, true);
    // Later counts are taken relative to this one, because the first AddChild may have sent more
    // than one notice.
    const int nBefore = parent.m_nChildrenChanged;
    parent.AddChild(&child, true);
    EXPECT_EQ(parent.GetChildCount(), 1);
    EXPECT_EQ(parent.m_nChildrenChanged, nBefore + 1);
}

TEST(ZelDisplayObject, PlacedFirstGoesToTheFrontUnlessLoading)
{
    for (const bool bLoading : {false, true})
    {
        SCOPED_TRACE(bLoading ? "loading" : "editing");
        CGraphLoadingApp app;
        app.m_bLoading = bLoading;
        CTestDisplayObject parent("Parent");
        CTestDisplayObject node("Node");
        CTestDisplayObject light("Light");
        light.m_bPlacedFirst = true;
        parent.AddChild(&node, true);
        // The light is added last, so it can reach the front only through m_bPlacedFirst. While
        // loading, the order of the calls is kept instead.
        parent.AddChild(&light, true);
        const std::vector<ZelDisplayObject*> apExpected =
            bLoading ? std::vector<ZelDisplayObject*>{&node, &light} : std::vector<ZelDisplayObject*>{&light, &node};
        EXPECT_EQ(Children(parent), apExpected);
    }
}

TEST(ZelDisplayObject, InsertChildPlacesByIndex)
{
    struct SCase
    {
        int m_nIndex;
        int m_nExpectedPosition;
    };
    // Two children are already there, so 0 to 2 are valid places for the new one. An index past
    // the end, such as 3, or a negative one appends it, which puts it at position 2.
    const SCase aCases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {-1, 2}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nIndex);
        CTestDisplayObject parent("Parent");
        CTestDisplayObject first("First");
        CTestDisplayObject second("Second");
        CTestDisplayObject inserted("Inserted");
        // Front placement does not apply to insertion.
        inserted.m_bPlacedFirst = true;
        parent.AddChild(&first, true);
        parent.AddChild(&second, true);
        parent.InsertChild(&inserted, c.m_nIndex, true);
        EXPECT_EQ(parent.GetChildCount(), 3);
        EXPECT_EQ(parent.GetChild(c.m_nExpectedPosition), &inserted);
        EXPECT_EQ(inserted.GetParent(), &parent);
    }
}

TEST(ZelDisplayObject, GetChildOutOfRangeIsNull)
{
    CTestDisplayObject parent("Parent");
    CTestDisplayObject child("Child");
    parent.AddChild(&child, true);
    EXPECT_EQ(parent.GetChild(0), &child);
    // Index 1 equals the child count and is the first one past the end.
    EXPECT_EQ(parent.GetChild(1), nullptr);
    EXPECT_EQ(parent.GetChild(-1), nullptr);
}

TEST(ZelDisplayObject, RemoveChildUnlinks)
{
    CTestDisplayObject parent("Parent");
    CTestDisplayObject child("Child");
    CTestDisplayObject stranger("Stranger");
    parent.AddChild(&child, true);

    const int nBefore = parent.m_nChildrenChanged;
    // Removing an object that is not in the list sends no notice, so nBefore still holds for the
    // real removal below.
    parent.RemoveChild(&stranger, true);
    EXPECT_EQ(parent.m_nChildrenChanged, nBefore);

    parent.RemoveChild(&child, true);
    EXPECT_EQ(parent.GetChildCount(), 0);
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_EQ(parent.m_nChildrenChanged, nBefore + 1);
}

TEST(ZelDisplayObject, RemoveChildWithoutUnlinkKeepsTheParentPointer)
{
    CTestDisplayObject parent("Parent");
    CTestDisplayObject child("Child");
    parent.AddChild(&child, true);
    parent.RemoveChild(&child, false);
    EXPECT_EQ(parent.GetChildCount(), 0);
    EXPECT_EQ(child.GetParent(), &parent);
    // The child still points at a parent that no longer lists it. Clearing the pointer, with false
    // because there is no list entry to remove, leaves the two fully apart before they are
    // destroyed.
    child.LinkTo(nullptr, false);
}

TEST(ZelDisplayObject, LinkToCurrentParentOrSelfIsSilent)
{
    CCaptureConsoleApp app;
    CTestDisplayObject parent("Parent");
    CTestDisplayObject child("Child");
    parent.AddChild(&child, true);
    const int nParentBefore = parent.m_nChildrenChanged;
    const int nChildBefore = child.m_nChildrenChanged;
    app.TakeText();

    // Neither call is treated as a change. Linking to the current parent does not unlink and link
    // again, which would raise the counts, and it sends no notice where a repeated AddChild does.
    child.LinkTo(&parent, true);
    child.LinkTo(&child, true);
    EXPECT_EQ(parent.m_nChildrenChanged, nParentBefore);
    EXPECT_EQ(child.m_nChildrenChanged, nChildBefore);
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(app.TakeText(), "");
}

TEST(ZelDisplayObject, LinkToRefusesADescendant)
{
    CCaptureConsoleApp app;
    CTestDisplayObject parent("Parent");
    CTestDisplayObject child("Child");
    parent.AddChild(&child, true);
    app.TakeText();

    // Child already hangs below Parent, so this link would close a loop. The refusal keeps the
    // existing link, and the warning starts with the name of the object that was asked to move.
    parent.LinkTo(&child, true);
    EXPECT_EQ(app.TakeText(),
              "<warning>Parent - Linking Parent to Child would create an invalid scene graph (no link created)\n<flush>");
    EXPECT_EQ(parent.GetParent(), nullptr);
    EXPECT_EQ(child.GetParent(), &parent);
}

TEST(ZelDisplayObject, LinkToMovesBetweenParents)
{
    CTestDisplayObject oldParent("Old");
    CTestDisplayObject newParent("New");
    CTestDisplayObject child("Child");
    oldParent.AddChild(&child, true);
    const int nOldBefore = oldParent.m_nChildrenChanged;

    // One call does the whole move: the old parent loses its entry and gets one notice, and the
    // new parent lists the child.
    child.LinkTo(&newParent, true);
    EXPECT_EQ(child.GetParent(), &newParent);
    EXPECT_EQ(oldParent.GetChildCount(), 0);
    EXPECT_EQ(oldParent.m_nChildrenChanged, nOldBefore + 1);
    EXPECT_EQ(Children(newParent), std::vector<ZelDisplayObject*>{&child});

    // A null parent makes the child a root again and also removes it from the list it was in.
    child.LinkTo(nullptr, true);
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_EQ(newParent.GetChildCount(), 0);
}

TEST(ZelDisplayObject, LinkToAListedChildTakesItOutOfTheList)
{
    CTestDisplayObject a("A");
    CTestDisplayObject b("B");
    // Listed under A without being linked to it.
    a.AddChild(&b, false);
    // B has no parent pointer, so the link is not refused as a loop. A must drop B from its list
    // all the same, or each would list the other and a walk down the children would go round in a
    // circle.
    a.LinkTo(&b, true);
    EXPECT_EQ(a.GetParent(), &b);
    EXPECT_EQ(a.GetChildCount(), 0);
    EXPECT_EQ(Children(b), std::vector<ZelDisplayObject*>{&a});
}

TEST(ZelDisplayObject, LinkToWithoutListsOnlySetsThePointer)
{
    CTestDisplayObject parent("Parent");
    CTestDisplayObject child("Child");
    // False leaves the parent's list alone, so only the pointer is set and the child gets its one
    // notice.
    child.LinkTo(&parent, false);
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(parent.GetChildCount(), 0);
    EXPECT_EQ(child.m_nChildrenChanged, 1);
    // Undone with false as well, since the parent never listed the child.
    child.LinkTo(nullptr, false);
}

TEST(ZelDisplayObject, DestroyingAParentLeavesRootChildren)
{
    CTestDisplayObject first("First");
    CTestDisplayObject second("Second");
    {
        CTestDisplayObject parent("Parent");
        parent.AddChild(&first, true);
        parent.AddChild(&second, true);
        // Linking has already notified both children. Starting again from zero leaves just the
        // notices sent when the parent is destroyed at the closing brace.
        first.m_nChildrenChanged = 0;
        second.m_nChildrenChanged = 0;
    }
    // The children outlive the parent here, so a pointer left in place would refer to a destroyed
    // object.
    EXPECT_EQ(first.GetParent(), nullptr);
    EXPECT_EQ(second.GetParent(), nullptr);
    EXPECT_EQ(first.m_nChildrenChanged, 1);
    EXPECT_EQ(second.m_nChildrenChanged, 1);
}

TEST(ZelDisplayObject, DestroyingAChildLeavesItsParentsList)
{
    CTestDisplayObject parent("Parent");
    CTestDisplayObject kept("Kept");
    parent.AddChild(&kept, true);
    {
        // Destroyed at the closing brace while its parent lives on, so its destructor has to take
        // its address out of the parent's list or the entry would dangle.
        CTestDisplayObject child("Child");
        parent.AddChild(&child, true);
        ASSERT_EQ(parent.GetChildCount(), 2);
        parent.m_nChildrenChanged = 0;
    }
    EXPECT_EQ(Children(parent), std::vector<ZelDisplayObject*>{&kept});
    EXPECT_EQ(parent.m_nChildrenChanged, 1);
}

TEST(ZelDisplayObject, DetachedDeletionLeavesTheParentsListAlone)
{
    CTestDisplayObject parent("Parent");
    // Held by a unique_ptr so that the test can choose the moment of destruction, after the flag
    // is set.
    auto pChild = std::make_unique<CTestDisplayObject>("Child");
    parent.AddChild(pChild.get(), true);
    parent.m_nChildrenChanged = 0;

    // Bulk deletion clears the list itself.
    parent.GetChildList().clear();
    // Clearing the list did not touch the child's own parent pointer, so its destructor still has
    // a parent to turn to. The flag tells it not to, and must therefore be set before reset().
    pChild->SetDetachedDeletion(true);
    EXPECT_TRUE(pChild->IsDetachedDeletion());
    pChild.reset();
    EXPECT_EQ(parent.GetChildCount(), 0);
    EXPECT_EQ(parent.m_nChildrenChanged, 0);
}

TEST(ZelDisplayObject, AncestorsComeRootFirst)
{
    CTestDisplayObject root("Root");
    CTestDisplayObject middle("Middle");
    CTestDisplayObject leaf("Leaf");
    root.AddChild(&middle, true);
    middle.AddChild(&leaf, true);

    // Starts with an entry in it to show that GetAncestors replaces the contents instead of adding
    // to them. The leaf itself is not part of the result.
    std::vector<ZelDisplayObject*> apAncestors{&leaf};
    leaf.GetAncestors(apAncestors);
    EXPECT_EQ(apAncestors, (std::vector<ZelDisplayObject*>{&root, &middle}));
    // A root has no ancestors, so the two entries from the call above must disappear.
    root.GetAncestors(apAncestors);
    EXPECT_TRUE(apAncestors.empty());
}

TEST(ZelDisplayObject, InvalidateTransformReachesTheSubtree)
{
    CTestDisplayObject root("Root");
    CTestDisplayObject middle("Middle");
    CTestDisplayObject leaf("Leaf");
    root.AddChild(&middle, true);
    middle.AddChild(&leaf, true);

    // The caller's flag applies to the root alone, and the objects below are called with true. The
    // one-element vectors also show that each object is reached exactly once.
    root.InvalidateTransform(false);
    EXPECT_EQ(root.m_abInvalidations, std::vector<bool>{false});
    EXPECT_EQ(middle.m_abInvalidations, std::vector<bool>{true});
    EXPECT_EQ(leaf.m_abInvalidations, std::vector<bool>{true});
}

TEST(ZelDisplayObject, CollectDisplayObjectsWalksPreOrder)
{
    // root
    //   a (hidden)
    //     a1
    //   b (hidden, inactive)
    //     b1
    //   c
    CTestDisplayObject root("root");
    CTestDisplayObject a("a");
    CTestDisplayObject a1("a1");
    CTestDisplayObject b("b");
    CTestDisplayObject b1("b1");
    CTestDisplayObject c("c");
    root.AddChild(&a, true);
    a.AddChild(&a1, true);
    root.AddChild(&b, true);
    b.AddChild(&b1, true);
    root.AddChild(&c, true);
    a.SetHidden(true);
    b.SetIsolateHidden(true);
    b.m_bInactive = true;

    std::vector<ZelDisplayObject*> apAll;
    // With false the flags set above do not matter: each object is followed by its whole subtree
    // before its next sibling comes.
    CollectDisplayObjects(&root, apAll, false);
    EXPECT_EQ(apAll, (std::vector<ZelDisplayObject*>{&root, &a, &a1, &b, &b1, &c}));

    std::vector<ZelDisplayObject*> apVisible;
    // Hiding a leaves out a alone, and its child a1 is still listed. Below b, which is both
    // isolate-hidden and inactive, b1 is left out too.
    CollectDisplayObjects(&root, apVisible, true);
    EXPECT_EQ(apVisible, (std::vector<ZelDisplayObject*>{&root, &a1, &c}));
}

TEST(ZelDisplayObject, SelectionReachesEveryDescendant)
{
    CTestDisplayObject root("root");
    CTestDisplayObject a("a");
    CTestDisplayObject a1("a1");
    CTestDisplayObject b("b");
    root.AddChild(&a, true);
    a.AddChild(&a1, true);
    root.AddChild(&b, true);

    // Selection spreads downwards only, so the root above and the sibling b keep their state.
    a.SetSelectedRecursive(true);
    EXPECT_FALSE(root.IsSelected());
    EXPECT_TRUE(a.IsSelected());
    EXPECT_TRUE(a1.IsSelected());
    EXPECT_FALSE(b.IsSelected());

    // An unselected object does not stop the walk.
    std::vector<ZelDisplayObject*> apSelected;
    CollectSelectedDisplayObjects(&root, apSelected);
    EXPECT_EQ(apSelected, (std::vector<ZelDisplayObject*>{&a, &a1}));

    root.SetSelectedRecursive(false);
    // Emptied here so that the last check does not depend on whether the collecting function
    // clears the vector it is given.
    apSelected.clear();
    CollectSelectedDisplayObjects(&root, apSelected);
    EXPECT_TRUE(apSelected.empty());
}
