/*
 * Tests the group functions that keep one boolean property per listed id on an owning container.
 * RebuildPropertyGroup makes entries from name and id pairs; AnyGroupFlagSet and
 * CollectSetGroupIds then report on the flags of those entries. A rebuild matches old entries to
 * new ones by id, so a flag outlives a new name or position.
 */
#include "framework/SPropertyGroupEntry.h"

#include "framework/ZelProperty.h"
#include "framework/ZelPropertyContainer.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

// Adds just the class id and type key, so the base container's own property handling is what gets
// tested.
class CGroupEntryContainer : public ZelPropertyContainer
{
public:
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("TestContainer"); }
};

using SEntries = std::vector<std::pair<QString, int>>;

} // namespace

TEST(SPropertyGroupEntry, RebuildKeepsStateByIdAndFollowsTheNewOrder)
{
    CCaptureConsoleApp app;
    CGroupEntryContainer owner;
    std::vector<SPropertyGroupEntry> aGroup;
    const QString strPrefix = QStringLiteral("Mesh:Collections:");
    RebuildPropertyGroup(&owner, aGroup, strPrefix, SEntries{{"Bark", 3}, {"Twigs", 7}});
    ASSERT_EQ(aGroup.size(), 2u);
    aGroup[0].m_pProperty->SetBool(true);
    aGroup[1].m_pProperty->SetBool(true);

    // Id 7 changes its name and stays, id 3 is dropped and id 9 is new. The flag set on 7 must
    // survive, while 9 starts false even though it takes the slot where 3 was true.
    RebuildPropertyGroup(&owner, aGroup, strPrefix, SEntries{{"Moss", 9}, {"Twigs renamed", 7}});
    ASSERT_EQ(aGroup.size(), 2u);
    EXPECT_EQ(aGroup[0].m_nId, 9);
    EXPECT_EQ(aGroup[0].m_pProperty->GetName(), QStringLiteral("Mesh:Collections:Moss"));
    EXPECT_FALSE(aGroup[0].m_pProperty->GetBool());
    EXPECT_EQ(aGroup[1].m_nId, 7);
    EXPECT_EQ(aGroup[1].m_pProperty->GetName(), QStringLiteral("Mesh:Collections:Twigs renamed"));
    EXPECT_TRUE(aGroup[1].m_pProperty->GetBool());
    EXPECT_TRUE(aGroup[1].m_pProperty->IsSaved());
    EXPECT_EQ(aGroup[1].m_pProperty->GetType(), PT_BOOLEAN);

    // The dropped id's property is gone from the owner, and no old property is left behind.
    EXPECT_EQ(owner.FindProperty(QStringLiteral("Mesh:Collections:Bark")), nullptr);
    EXPECT_EQ(owner.FindProperty(QStringLiteral("Mesh:Collections:Twigs")), nullptr);
    EXPECT_EQ(owner.GetPropertyCount(), 2);
}

TEST(SPropertyGroupEntry, RebuildWithoutOwnerChangesNothing)
{
    std::vector<SPropertyGroupEntry> aGroup(1);
    aGroup[0].m_nId = 4;
    // Without an owner to hold properties the call leaves the group alone: id 4 stays and id 1 is
    // not added.
    RebuildPropertyGroup(nullptr, aGroup, QStringLiteral("X:"), SEntries{{"A", 1}});
    ASSERT_EQ(aGroup.size(), 1u);
    EXPECT_EQ(aGroup[0].m_nId, 4);
}

TEST(SPropertyGroupEntry, EmptyGroupHasNoFlagsAndNoIds)
{
    const std::vector<SPropertyGroupEntry> aGroup;
    EXPECT_FALSE(AnyGroupFlagSet(aGroup));
    std::vector<int> anIds = {5};
    CollectSetGroupIds(aGroup, anIds);
    EXPECT_EQ(anIds, std::vector<int>{5});
}

TEST(SPropertyGroupEntry, ReportsSetFlagsInGroupOrder)
{
    CCaptureConsoleApp app;
    CGroupEntryContainer owner;
    std::vector<SPropertyGroupEntry> aGroup;
    RebuildPropertyGroup(&owner, aGroup, QStringLiteral("G:"), SEntries{{"A", 30}, {"B", 10}, {"C", 20}});
    ASSERT_EQ(aGroup.size(), 3u);
    EXPECT_FALSE(AnyGroupFlagSet(aGroup));

    aGroup[2].m_pProperty->SetBool(true);
    aGroup[0].m_pProperty->SetBool(true);
    EXPECT_TRUE(AnyGroupFlagSet(aGroup));
    std::vector<int> anIds = {1};
    CollectSetGroupIds(aGroup, anIds);
    // Flags were set on C and then A, yet the ids come out as 30, 20, in group order and after the
    // 1 already there.
    EXPECT_EQ(anIds, (std::vector<int>{1, 30, 20}));
}
