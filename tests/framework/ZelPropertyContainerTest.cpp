/*
 * Checks a container that owns its properties, finds them by key and recalculates lazily. Writing
 * a property marks the container dirty, and the next value read runs Update once and then clears
 * the changed marks. CWatchingContainer makes that step visible and can refuse additions, while
 * CTracingProperty notes its disconnects and destruction in a record kept outside the property.
 * The Names helpers turn list contents into strings, so that order can be compared directly.
 */
#include "framework/ZelPropertyContainer.h"

#include "framework/ZelProperty.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class CWatchingContainer : public ZelPropertyContainer
{
public:
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("TestContainer"); }

    // The changed marks are still set while Update runs and are cleared after it, which is why the
    // mark is read here. m_bSawChange holds the result of the latest run and is false when no
    // property is watched.
    void Update() override
    {
        ++m_nUpdates;
        m_bSawChange = m_pWatched != nullptr && m_pWatched->IsChanged();
        // A read inside Update must not start a second refresh.
        if (m_pWatched != nullptr)
            m_pWatched->GetReal();
    }

    // CreateProperty adds through this virtual method, so setting m_bRefuse makes creation fail
    // and return null.
    bool AddProperty(ZelProperty* pProperty) override
    {
        return m_bRefuse ? false : ZelPropertyContainer::AddProperty(pProperty);
    }

    int m_nUpdates = 0;
    bool m_bSawChange = false;
    bool m_bRefuse = false;
    ZelProperty* m_pWatched = nullptr;
};

// Records what happens to it after it leaves the container's hands.
class CTracingProperty : public ZelProperty
{
public:
    // Kept outside the property because the tests read it after the property is destroyed.
    struct STrace
    {
        int m_nDisconnects = 0;
        bool m_bDestroyed = false;
        bool m_bOwnerGoneAtDestruction = false;
    };

    // Naming an owner does not put the property in the owner's list; that takes a separate
    // AddProperty call. A property left out of the list can still be deleted through the
    // container.
    CTracingProperty(const QString& strName, ZelPropertyContainer* pOwner, STrace& trace)
        : ZelProperty(strName, pOwner, PT_REAL, 1)
        , m_trace(trace)
    {
    }
    ~CTracingProperty() override
    {
        m_trace.m_bDestroyed = true;
        m_trace.m_bOwnerGoneAtDestruction = GetContainer() == nullptr;
    }
    void Disconnect() override { ++m_trace.m_nDisconnects; }

private:
    STrace& m_trace;
};

QStringList Names(const std::vector<ZelProperty*>& apProperties)
{
    QStringList astrNames;
    for (const ZelProperty* pProperty : apProperties)
        astrNames << pProperty->GetName();
    return astrNames;
}

QStringList Names(const ZelPropertyContainer& container)
{
    std::vector<ZelProperty*> apProperties;
    container.GetProperties(apProperties, false);
    return Names(apProperties);
}

} // namespace

TEST(ZelPropertyContainer, CreatePropertyOwnsAndFindsIt)
{
    CWatchingContainer container;
    ZelProperty* pProperty = container.CreateProperty(QStringLiteral("Spine:Length:Absolute"), PT_REAL, true);
    ASSERT_NE(pProperty, nullptr);
    EXPECT_EQ(pProperty->GetContainer(), &container);
    EXPECT_EQ(pProperty->GetType(), PT_REAL);
    EXPECT_EQ(container.GetPropertyCount(), 1);
    EXPECT_EQ(container.GetProperty(0), pProperty);
    EXPECT_EQ(container.FindProperty("Spine:Length:Absolute"), pProperty);
    EXPECT_EQ(container.FindProperty(QStringLiteral("Spine:Length:Absolute")), pProperty);
}

// Case, outer spaces and missing parts count as differences. A group such as "Wind:VFX" is not
// found unless a property has exactly that key.
TEST(ZelPropertyContainer, FindPropertyComparesKeysExactly)
{
    CWatchingContainer container;
    container.CreateProperty(QStringLiteral("Wind:VFX:Weight"), PT_REAL, true);
    const char* aszMisses[] = {"wind:vfx:weight", "Wind:VFX:Weight ", " Wind:VFX:Weight", "Wind:VFX", "", "Wind:VFX:Weigh"};
    for (const char* szKey : aszMisses)
    {
        SCOPED_TRACE(szKey);
        EXPECT_EQ(container.FindProperty(szKey), nullptr);
    }
}

// A property created with a null name gets the key "undefined" and can be looked up by it.
TEST(ZelPropertyContainer, UnnamedPropertyAnswersUndefined)
{
    CWatchingContainer container;
    ZelProperty* pProperty = container.CreateProperty(QString(), PT_INTEGER, true);
    EXPECT_EQ(container.FindProperty("undefined"), pProperty);
}

// CreateProperty accepts a key that is already taken, unlike SetName, which refuses it. The
// earlier property in list order answers the lookup.
TEST(ZelPropertyContainer, DuplicateKeysFindTheFirst)
{
    CWatchingContainer container;
    ZelProperty* pFirst = container.CreateProperty(QStringLiteral("Seed"), PT_INTEGER, true);
    ZelProperty* pSecond = container.CreateProperty(QStringLiteral("Seed"), PT_INTEGER, true);
    EXPECT_EQ(container.FindProperty("Seed"), pFirst);
    std::vector<ZelProperty*> apProperties;
    container.GetProperties(apProperties, false);
    EXPECT_EQ(apProperties, (std::vector<ZelProperty*>{pFirst, pSecond}));
}

TEST(ZelPropertyContainer, LookupFollowsDeletionsMovesAndRenames)
{
    CWatchingContainer container;
    ZelProperty* pFirst = container.CreateProperty(QStringLiteral("Seed"), PT_INTEGER, true);
    ZelProperty* pSecond = container.CreateProperty(QStringLiteral("Seed"), PT_INTEGER, true);
    ZelProperty* pOther = container.CreateProperty(QStringLiteral("Other"), PT_INTEGER, true);

    // A move decides which duplicate comes first.
    container.MoveProperty(pSecond, 0);
    // The list is now pSecond, pFirst, pOther. The next move gives pFirst, pSecond, pOther, so
    // lookup has to follow list order, not creation order.
    EXPECT_EQ(container.FindProperty("Seed"), pSecond);
    container.MoveProperty(pSecond, 1);
    EXPECT_EQ(container.FindProperty("Seed"), pFirst);

    // Deleting the first uncovers the second.
    container.DeleteProperty(pFirst);
    EXPECT_EQ(container.FindProperty("Seed"), pSecond);

    // A rename leaves the old key and takes the new one.
    ASSERT_TRUE(pOther->SetName(QStringLiteral("Renamed")));
    EXPECT_EQ(container.FindProperty("Other"), nullptr);
    EXPECT_EQ(container.FindProperty("Renamed"), pOther);

    // A refused rename changes nothing.
    EXPECT_FALSE(pOther->SetName(QStringLiteral("Seed")));
    EXPECT_EQ(container.FindProperty("Renamed"), pOther);
    EXPECT_EQ(container.FindProperty("Seed"), pSecond);

    container.DeleteProperty(pSecond);
    EXPECT_EQ(container.FindProperty("Seed"), nullptr);
}

TEST(ZelPropertyContainer, FindPropertyByEditorName)
{
    CWatchingContainer container;
    ZelProperty* pPlain = container.CreateProperty(QStringLiteral("Spine:Length"), PT_REAL, true);
    ZelProperty* pNamed = container.CreateProperty(QStringLiteral("Spine:Radius"), PT_REAL, true);
    // Until an editor name is set, the key answers in its place. Once it is set, the key no longer
    // matches here, as the last check shows.
    pNamed->SetEditorName(QStringLiteral("Radius"));
    EXPECT_EQ(container.FindPropertyByEditorName("Radius"), pNamed);
    EXPECT_EQ(container.FindPropertyByEditorName("Spine:Length"), pPlain);
    EXPECT_EQ(container.FindPropertyByEditorName("Spine:Radius"), nullptr);
}

TEST(ZelPropertyContainer, GetPropertiesSortsByKeyBytes)
{
    CWatchingContainer container;
    for (const char* szName : {"b", "Zeta", "ab", "a", "a:b", "B"})
        container.CreateProperty(QString::fromUtf8(szName), PT_REAL, true);

    std::vector<ZelProperty*> apSorted;
    container.GetProperties(apSorted, true);
    // Capitals come first because their byte values are lower: B is 0x42 and a is 0x61. "a:b"
    // comes before "ab" because the colon is 0x3A and b is 0x62.
    EXPECT_EQ(Names(apSorted), QStringList({"B", "Zeta", "a", "a:b", "ab", "b"}));
    // The container's own order is untouched.
    EXPECT_EQ(Names(container), QStringList({"b", "Zeta", "ab", "a", "a:b", "B"}));
}

TEST(ZelPropertyContainer, FirstReadOfDirtyContainerRunsUpdateOnce)
{
    CWatchingContainer container;
    ZelProperty* pLength = container.CreateProperty(QStringLiteral("Length"), PT_REAL, true);
    ZelProperty* pRadius = container.CreateProperty(QStringLiteral("Radius"), PT_REAL, true);
    container.m_pWatched = pLength;
    container.Refresh();
    // Clears the count after the setup, so that the checks below see updates from the two writes
    // alone.
    container.m_nUpdates = 0;

    pLength->SetReal(2.0);
    pRadius->SetReal(3.0);
    EXPECT_TRUE(container.IsDirty());
    EXPECT_EQ(container.m_nUpdates, 0);

    // The two writes wait for this read, which runs Update once for both. Reading the radius is
    // enough to refresh the whole container, and Update still sees the length as changed. The
    // GetReal inside Update does not raise the count to two.
    EXPECT_EQ(pRadius->GetReal(), 3.0);
    EXPECT_EQ(container.m_nUpdates, 1);
    EXPECT_TRUE(container.m_bSawChange);
    EXPECT_FALSE(container.IsDirty());

    EXPECT_EQ(pLength->GetReal(), 2.0);
    pRadius->GetInt();
    EXPECT_EQ(container.m_nUpdates, 1);
}

TEST(ZelPropertyContainer, RefreshClearsEveryChangedBit)
{
    CWatchingContainer container;
    std::vector<ZelProperty*> apProperties;
    for (const char* szName : {"A", "B", "C"})
        apProperties.push_back(container.CreateProperty(QString::fromUtf8(szName), PT_INTEGER, true));
    for (ZelProperty* pProperty : apProperties)
        EXPECT_TRUE(pProperty->IsChanged());

    container.Refresh();
    for (ZelProperty* pProperty : apProperties)
        EXPECT_FALSE(pProperty->IsChanged());
    EXPECT_FALSE(container.IsDirty());
}

TEST(ZelPropertyContainer, ChangeKindsMarkDirtyAndChanged)
{
    struct SCase
    {
        int m_nKind;
        bool m_bDirty;
        bool m_bChanged;
    };
    // The kinds are bits that can be combined. A structure change alone marks the container but
    // not the property, and adding kValueChange marks both. An action change marks the property
    // and leaves the container as it was, so by itself it gives the next read no reason to run
    // Update.
    const SCase aCases[] = {
        {ZelPropertyContainer::kValueChange, true, true},
        {ZelPropertyContainer::kStructureChange, true, false},
        {ZelPropertyContainer::kValueChange | ZelPropertyContainer::kStructureChange, true, true},
        {ZelPropertyContainer::kActionChange, false, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nKind);
        CWatchingContainer container;
        ZelProperty* pProperty = container.CreateProperty(QStringLiteral("P"), PT_REAL, true);
        container.Refresh();
        container.OnPropertyChanged(c.m_nKind, pProperty);
        EXPECT_EQ(container.IsDirty(), c.m_bDirty);
        EXPECT_EQ(pProperty->IsChanged(), c.m_bChanged);
    }
}

TEST(ZelPropertyContainer, MovePropertyReordersOnlyValidMoves)
{
    struct SCase
    {
        const char* m_szLabel;
        int m_nMoved; // index of the property to move, -1 for one outside the list
        int m_nTo;
        QStringList m_astrOrder;
    };
    // The target is the index the property has after the move: B moved from 1 to 2 gives A, C, B,
    // D. With four properties the valid targets are 0 to 3, so 4 is ignored rather than taken as
    // the end.
    const SCase aCases[] = {
        {"last to front", 3, 0, {"D", "A", "B", "C"}},
        {"first to last", 0, 3, {"B", "C", "D", "A"}},
        {"middle forward", 1, 2, {"A", "C", "B", "D"}},
        {"index equal to count", 0, 4, {"A", "B", "C", "D"}},
        {"negative index", 2, -1, {"A", "B", "C", "D"}},
        {"already there", 2, 2, {"A", "B", "C", "D"}},
        {"not in the list", -1, 0, {"A", "B", "C", "D"}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szLabel);
        CWatchingContainer container;
        for (const char* szName : {"A", "B", "C", "D"})
            container.CreateProperty(QString::fromUtf8(szName), PT_REAL, true);
        // The stranger lives on the stack and has no container. MoveProperty ignores a property
        // that is not in its list and does not take ownership of it.
        ZelProperty stranger(QStringLiteral("X"), nullptr, PT_REAL, 0);
        ZelProperty* pMoved = c.m_nMoved < 0 ? &stranger : container.GetProperty(c.m_nMoved);
        container.MoveProperty(pMoved, c.m_nTo);
        EXPECT_EQ(Names(container), c.m_astrOrder);
    }
}

TEST(ZelPropertyContainer, MovePropertyInEmptyContainerDoesNothing)
{
    CWatchingContainer container;
    ZelProperty stranger(QStringLiteral("X"), nullptr, PT_REAL, 0);
    container.MoveProperty(&stranger, 0);
    EXPECT_EQ(container.GetPropertyCount(), 0);
}

TEST(ZelPropertyContainer, DeletePropertyDisconnectsAndDestroys)
{
    CWatchingContainer container;
    container.CreateProperty(QStringLiteral("A"), PT_REAL, true);
    CTracingProperty::STrace trace;
    auto* pTraced = new CTracingProperty(QStringLiteral("B"), &container, trace);
    ASSERT_TRUE(container.AddProperty(pTraced));
    container.CreateProperty(QStringLiteral("C"), PT_REAL, true);

    // DeleteProperty calls Disconnect while the object still exists, destroys it and takes it out
    // of the list, so pTraced is no longer usable. The neighbours keep their order.
    container.DeleteProperty(pTraced);
    EXPECT_EQ(trace.m_nDisconnects, 1);
    EXPECT_TRUE(trace.m_bDestroyed);
    EXPECT_EQ(Names(container), QStringList({"A", "C"}));
}

// Passing a property to DeleteProperty gives it up for destruction even if the list does not hold
// it, so the caller must not delete it again.
TEST(ZelPropertyContainer, DeletePropertyDestroysPropertyNotInList)
{
    CWatchingContainer container;
    container.CreateProperty(QStringLiteral("A"), PT_REAL, true);
    CTracingProperty::STrace trace;
    container.DeleteProperty(new CTracingProperty(QStringLiteral("Loose"), &container, trace));
    EXPECT_TRUE(trace.m_bDestroyed);
    EXPECT_EQ(trace.m_nDisconnects, 1);
    EXPECT_EQ(container.GetPropertyCount(), 1);
}

// A null pointer prints a warning and leaves the list unchanged.
TEST(ZelPropertyContainer, DeleteNullPropertyWarns)
{
    CCaptureConsoleApp app;
    CWatchingContainer container;
    container.CreateProperty(QStringLiteral("A"), PT_REAL, true);
    container.DeleteProperty(nullptr);
    EXPECT_EQ(app.TakeText(), "<warning> ZelPropertyContainer - NULL passed to DeleteProperty\n");
    EXPECT_EQ(container.GetPropertyCount(), 1);
}

TEST(ZelPropertyContainer, RefusedPropertyIsNotCreated)
{
    CWatchingContainer container;
    container.m_bRefuse = true;
    EXPECT_EQ(container.CreateProperty(QStringLiteral("A"), PT_REAL, true), nullptr);
    EXPECT_EQ(container.GetPropertyCount(), 0);
}

// Leaving the inner scope destroys the container and its property while trace can still be read.
// Unlike DeleteProperty, this path does not call Disconnect, and GetContainer already gives null
// in the property's destructor, so cleanup there cannot rely on the container.
TEST(ZelPropertyContainer, DestructionHidesContainerFromProperties)
{
    CTracingProperty::STrace trace;
    {
        CWatchingContainer container;
        ASSERT_TRUE(container.AddProperty(new CTracingProperty(QStringLiteral("A"), &container, trace)));
    }
    EXPECT_TRUE(trace.m_bDestroyed);
    EXPECT_TRUE(trace.m_bOwnerGoneAtDestruction);
    EXPECT_EQ(trace.m_nDisconnects, 0);
}

TEST(ZelPropertyContainer, DisconnectReachesEveryProperty)
{
    CWatchingContainer container;
    CTracingProperty::STrace traceA;
    CTracingProperty::STrace traceB;
    container.AddProperty(new CTracingProperty(QStringLiteral("A"), &container, traceA));
    container.AddProperty(new CTracingProperty(QStringLiteral("B"), &container, traceB));
    container.Disconnect();
    EXPECT_EQ(traceA.m_nDisconnects, 1);
    EXPECT_EQ(traceB.m_nDisconnects, 1);
}

// The asking property is skipped, so it may keep its own name. Passing null skips none, so a name
// in use is then reported as taken.
TEST(ZelPropertyContainer, IsPropertyNameFreeSkipsTheAskingProperty)
{
    CWatchingContainer container;
    ZelProperty* pA = container.CreateProperty(QStringLiteral("A"), PT_REAL, true);
    ZelProperty* pB = container.CreateProperty(QStringLiteral("B"), PT_REAL, true);
    EXPECT_TRUE(container.IsPropertyNameFree(pA, QStringLiteral("A")));
    EXPECT_FALSE(container.IsPropertyNameFree(pB, QStringLiteral("A")));
    EXPECT_FALSE(container.IsPropertyNameFree(nullptr, QStringLiteral("A")));
    EXPECT_TRUE(container.IsPropertyNameFree(pB, QStringLiteral("C")));
}

TEST(ZelPropertyContainer, DefaultHooksAnswerNeutrally)
{
    CWatchingContainer container;
    ZelProperty* pThis = container.CreateProperty(QStringLiteral("Reserved:This"), PT_CONTAINER_OBJECT, false);
    ZelProperty* pOther = container.CreateProperty(QStringLiteral("Reserved:That"), PT_CONTAINER_OBJECT, false);
    // The description depends on the key "Reserved:This"; another property of the same type gets
    // none.
    EXPECT_EQ(container.GetPropertyDescription(pThis), QStringLiteral("Object pointer to this object"));
    EXPECT_TRUE(container.GetPropertyDescription(pOther).isEmpty());
    EXPECT_TRUE(container.GetFileFilter(pThis).isEmpty());
    EXPECT_FALSE(container.IsActionProperty(pThis));
    EXPECT_TRUE(container.IsPropertyShown(pThis));
    EXPECT_EQ(container.GetPackedColor(), 0xFF000000u);
}

TEST(ZelPropertyContainer, InterpolatedColorComesAndGoesWithItsCompanions)
{
    CWatchingContainer container;
    ZelProperty* pColor = container.CreateProperty(QStringLiteral("Leaf:Color"), PT_INTERP_COLOR, true);
    ASSERT_NE(pColor, nullptr);
    EXPECT_TRUE(pColor->IsInterpolatedColor());
    // One CreateProperty call adds four properties: the color and three companions whose keys
    // extend its own.
    EXPECT_EQ(container.GetPropertyCount(), 4);
    EXPECT_NE(container.FindProperty("Leaf:Color:High color"), nullptr);
    EXPECT_NE(container.FindProperty("Leaf:Color:Low color"), nullptr);
    EXPECT_NE(container.FindProperty("Leaf:Color:Interpolation"), nullptr);
    EXPECT_EQ(container.FindProperty("Leaf:Color"), pColor);

    // Deleting the color takes the companions along. A multi-property table differs, as its
    // children stay in the container when it is deleted.
    container.DeleteProperty(pColor);
    EXPECT_EQ(container.GetPropertyCount(), 0);
    EXPECT_EQ(container.FindProperty("Leaf:Color:High color"), nullptr);
}
