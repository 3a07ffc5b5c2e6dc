/*
 * Exercises ZelProperty through properties made by a small ZelPropertyContainer subclass that can
 * name one property as an action and tell whether an edit made it dirty. A setter compares the
 * request with the stored word, adjusts it, stores it and then notifies the container, which
 * either becomes dirty or runs the action. Typed getters such as GetInt and GetReal apply bounds
 * and enumerations on reading, while GetValue and GetRawValue show the stored word as it is; many
 * tests compare the two. Refresh clears the dirty and changed state that creation and earlier
 * edits leave behind, so it has to run before the edit under test.
 */
#include "framework/ZelProperty.h"

#include "framework/ZelPropertyContainer.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <functional>

namespace
{

// Container whose action hook is steered by public fields, so a test can pick the action property
// after creating it. With the fields left null, edits take the plain path and end in the dirty
// flag.
class CActionContainer : public ZelPropertyContainer
{
public:
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("TestContainer"); }

    bool IsActionProperty(ZelProperty* pProperty) override { return pProperty == m_pAction; }
    void OnPropertyAction(ZelProperty* pProperty) override
    {
        ++m_nActions;
        // Editing from inside the hook re-enters the container through SetReal. The target has to
        // be a property other than m_pAction, otherwise the edit would call this hook again.
        if (m_pActionTarget != nullptr)
            m_pActionTarget->SetReal(m_pActionTarget->GetReal() + 1.0);
    }

    // Whether the edit reached the container as a plain change.
    bool Reports(const std::function<void()>& edit)
    {
        // Creation and set-up calls leave the container dirty, so without this Refresh the result
        // would be true even for an edit that changes nothing. Edits of the action property don't
        // show up here, because they run the hook instead of setting the dirty flag.
        Refresh();
        edit();
        return IsDirty();
    }

    ZelProperty* m_pAction = nullptr;
    // Optional property that the action raises by 1; null makes the action just count itself.
    ZelProperty* m_pActionTarget = nullptr;
    int m_nActions = 0;
};

} // namespace

TEST(ZelProperty, TypeNamesOfAllCodes)
{
    struct SCase
    {
        int m_nType;
        const char* m_szName;
    };
    // The codes have gaps: 1 and 5 lie between named types yet give "Unknown", just like -1 and
    // the codes past 20. Code 0 has a name of its own.
    const SCase aCases[] = {
        {0, "Uninitialized"},       {2, "Boolean"},        {3, "Integer"},         {4, "Real"},
        {6, "String"},              {7, "Filename"},       {8, "Folder"},          {9, "Color"},
        {10, "Interpolated Color"}, {16, "Input Object"},  {17, "Display Object"}, {18, "Display System"},
        {19, "Manipulator Object"}, {20, "Container Object"}, {1, "Unknown"},      {5, "Unknown"},
        {21, "Unknown"},            {22, "Unknown"},       {-1, "Unknown"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nType);
        // STREQ compares the characters; a plain EQ on two const char* would compare addresses.
        EXPECT_STREQ(PropertyTypeName(c.m_nType), c.m_szName);
    }
}

TEST(ZelProperty, OnlyBooleanIsCreatedBounded)
{
    CActionContainer container;
    for (int nType : {PT_BOOLEAN, PT_INTEGER, PT_REAL, PT_STRING, PT_COLOR})
    {
        SCOPED_TRACE(PropertyTypeName(nType));
        // The same key is asked for on each pass with another type, so the checks must go through
        // the pointer returned here.
        ZelProperty* pProperty = container.CreateProperty(QStringLiteral("P"), nType, true);
        float fMinimum = 0.0f;
        float fMaximum = 0.0f;
        // The result is a bit mask of the bounds that are set. Both outputs are written even when
        // the mask is 0, and then hold the widest float range instead of the zeros they start
        // with.
        const int nBounds = pProperty->GetClamp(fMinimum, fMaximum);
        if (nType == PT_BOOLEAN)
        {
            EXPECT_EQ(nBounds, ZelProperty::kHasMinimum | ZelProperty::kHasMaximum);
            EXPECT_EQ(fMinimum, 0.0f);
            EXPECT_EQ(fMaximum, 1.0f);
        }
        else
        {
            EXPECT_EQ(nBounds, 0);
            EXPECT_EQ(fMinimum, -FLT_MAX);
            EXPECT_EQ(fMaximum, FLT_MAX);
        }
    }
}

TEST(ZelProperty, CreatedEnabledChangedAndSavedAsAsked)
{
    CActionContainer container;
    ZelProperty* pSaved = container.CreateProperty(QStringLiteral("A"), PT_REAL, true);
    ZelProperty* pUnsaved = container.CreateProperty(QStringLiteral("B"), PT_REAL, false);
    EXPECT_TRUE(pSaved->IsEnabled());
    // A new property counts as changed before any edit, which is why a test of the changed flag
    // has to call Refresh first.
    EXPECT_TRUE(pSaved->IsChanged());
    EXPECT_TRUE(pSaved->IsSaved());
    EXPECT_FALSE(pUnsaved->IsSaved());
    EXPECT_FALSE(pSaved->IsRowProperty());
    EXPECT_FALSE(pSaved->IsInterpolatedColor());
}

// The comparison uses the request before clamping. With bounds 0 to 2, a request of 5 stores 2 and
// reports on each call, while a request of 2 matches the stored 2 and stays silent.
TEST(ZelProperty, SetRealClampsAndReportsEachDifferingRequest)
{
    CActionContainer container;
    ZelProperty* pProperty = container.CreateProperty(QStringLiteral("Length"), PT_REAL, true);
    pProperty->SetClamp(0.0, 2.0);

    EXPECT_TRUE(container.Reports([&] { pProperty->SetReal(5.0); }));
    // GetValue doesn't clamp, so seeing 2 here shows that the setter clamped before storing, not
    // that the read hid a stored 5.
    EXPECT_EQ(pProperty->GetValue().GetFloat(), 2.0f);
    // The request 5 still differs from the stored 2.
    EXPECT_TRUE(container.Reports([&] { pProperty->SetReal(5.0); }));
    EXPECT_EQ(pProperty->GetValue().GetFloat(), 2.0f);
    EXPECT_FALSE(container.Reports([&] { pProperty->SetReal(2.0); }));
    EXPECT_TRUE(container.Reports([&] { pProperty->SetReal(-1.0); }));
    EXPECT_EQ(pProperty->GetReal(), 0.0);
}

TEST(ZelProperty, SetIntReportsOnlyDifferingRequests)
{
    struct SCase
    {
        const char* m_szLabel;
        qint32 m_nStored;
        qint32 m_nMaximum;
        qint32 m_nRequest;
        qint32 m_nExpected;
        bool m_bReported;
    };
    // Equality is tested before the bounds. A stored 7 with maximum 3 and request 7 is left alone
    // and remains 7, though it is out of bounds. A stored 3 with request 9 differs, is clamped to
    // 3 and is reported, although the stored word ends up the same.
    const SCase aCases[] = {
        {"equal request, inside bounds", 7, 10, 7, 7, false},
        {"equal request, above maximum", 7, 3, 7, 7, false},
        {"clamped onto the stored value", 3, 3, 9, 3, true},
        {"plain change", 1, 10, 4, 4, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szLabel);
        CActionContainer container;
        ZelProperty* pProperty = container.CreateProperty(QStringLiteral("Count"), PT_INTEGER, true);
        pProperty->SetRawValue(c.m_nStored);
        // Setting bounds leaves the stored word untouched, which lets the second case start with 7
        // above a maximum of 3.
        pProperty->SetClamp(0, c.m_nMaximum);
        EXPECT_EQ(container.Reports([&] { pProperty->SetInt(c.m_nRequest); }), c.m_bReported);
        EXPECT_EQ(pProperty->GetValue().GetInt(), c.m_nExpected);
    }
}

// Even without bounds, GetInt clamps to a lowest value of -2147483647, one above INT_MIN. The raw
// word keeps INT_MIN, so the two getters disagree for that single input; INT_MAX passes through
// unchanged.
TEST(ZelProperty, UnboundedIntegerStopsShortOfIntMin)
{
    CActionContainer container;
    ZelProperty* pProperty = container.CreateProperty(QStringLiteral("Seed"), PT_INTEGER, true);
    pProperty->SetRawValue(INT_MIN);
    EXPECT_EQ(pProperty->GetInt(), -2147483647);
    EXPECT_EQ(pProperty->GetRawValue(), INT_MIN);
    pProperty->SetRawValue(INT_MAX);
    EXPECT_EQ(pProperty->GetInt(), INT_MAX);
}

TEST(ZelProperty, ReadsClampStoredValuesToLaterBounds)
{
    CActionContainer container;
    ZelProperty* pReal = container.CreateProperty(QStringLiteral("Radius"), PT_REAL, true);
    ZelProperty* pInt = container.CreateProperty(QStringLiteral("Steps"), PT_INTEGER, true);
    // The values go in before the bounds exist, so they are stored in full and fall outside once
    // SetClamp is called.
    pReal->SetReal(5.0);
    pInt->SetInt(50);
    pReal->SetClamp(0.0, 2.0);
    pInt->SetClamp(-3, 7);

    EXPECT_EQ(pReal->GetReal(), 2.0);
    EXPECT_EQ(pReal->GetFloat(), 2.0f);
    // Reading doesn't write the clamped value back: after GetReal answered 2, the stored value is
    // still 5. Enumerated integers behave differently, as their corrected value is stored on
    // reading.
    EXPECT_EQ(pReal->GetValue().GetFloat(), 5.0f);
    EXPECT_EQ(pInt->GetInt(), 7);
    EXPECT_EQ(pInt->GetRawValue(), 50);
}

TEST(ZelProperty, EnumeratedValueIsPulledBackOnRead)
{
    struct SCase
    {
        const char* m_szLabel;
        QList<qint32> m_anValues;
        qint32 m_nStored;
        qint32 m_nRead;
    };
    // With no value list the stored number is an index held within the names: for three names, 5
    // becomes 2 and -1 becomes 0. With a list it must be one of the entries, and the unlisted 15
    // becomes 10, the first entry.
    const SCase aCases[] = {
        {"index above the names", {}, 5, 2},
        {"negative index", {}, -1, 0},
        {"index inside", {}, 1, 1},
        {"value not listed", {10, 20, 30}, 15, 10},
        {"value listed", {10, 20, 30}, 20, 20},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szLabel);
        CActionContainer container;
        ZelProperty* pProperty = container.CreateProperty(QStringLiteral("Mode"), PT_INTEGER, true);
        ASSERT_TRUE(pProperty->SetEnumeration({"Low", "Mid", "High"}, c.m_anValues));
        // The raw setter takes the number without fitting it to the enumeration, so an invalid
        // value can get in.
        pProperty->SetRawValue(c.m_nStored);
        // Asked without reading, as seeding threads do: the property keeps its word.
        EXPECT_EQ(pProperty->EnumeratedValue(c.m_nStored), c.m_nRead);
        // This check has to come before GetInt, because GetInt replaces the stored word with the
        // corrected one.
        EXPECT_EQ(pProperty->GetValue().GetInt(), c.m_nStored);
        EXPECT_EQ(pProperty->GetInt(), c.m_nRead);
        // The pull-back is stored.
        EXPECT_EQ(pProperty->GetValue().GetInt(), c.m_nRead);
    }
}

TEST(ZelProperty, EnumerationOnlyForIntegers)
{
    CActionContainer container;
    ZelProperty* pReal = container.CreateProperty(QStringLiteral("R"), PT_REAL, true);
    // On a property that isn't an integer the call returns false and stores no names.
    EXPECT_FALSE(pReal->SetEnumeration({"A"}, {}));
    EXPECT_FALSE(pReal->HasEnumNames());

    ZelProperty* pInt = container.CreateProperty(QStringLiteral("I"), PT_INTEGER, true);
    EXPECT_FALSE(pInt->HasEnumNames());
    pInt->SetEnumeration({"A", "B"}, {4, 8});
    EXPECT_TRUE(pInt->HasEnumNames());
    EXPECT_TRUE(pInt->HasEnumValues());
    QStringList astrNames;
    QList<qint32> anValues;
    EXPECT_TRUE(pInt->GetEnumeration(astrNames, anValues));
    EXPECT_EQ(astrNames, QStringList({"A", "B"}));
    EXPECT_EQ(anValues, QList<qint32>({4, 8}));
}

TEST(ZelProperty, EnumNamesAndValuesLookup)
{
    CActionContainer container;
    ZelProperty* pIndexed = container.CreateProperty(QStringLiteral("Indexed"), PT_INTEGER, true);
    pIndexed->SetEnumeration({"Uniform", "Gaussian"}, {});
    ZelProperty* pValued = container.CreateProperty(QStringLiteral("Valued"), PT_INTEGER, true);
    pValued->SetEnumeration({"Ten", "Twenty"}, {10, 20});
    ZelProperty* pPlain = container.CreateProperty(QStringLiteral("Plain"), PT_INTEGER, true);
    pPlain->SetInt(42);

    pIndexed->SetInt(1);
    // An indexed enumeration uses the value itself as position, so 1 gives the second name. With a
    // value list, 20 is first looked up among the values and its position picks the name. A
    // property without names answers with the decimal number.
    EXPECT_EQ(pIndexed->GetEnumName(), QStringLiteral("Gaussian"));
    pValued->SetInt(20);
    EXPECT_EQ(pValued->GetEnumName(), QStringLiteral("Twenty"));
    EXPECT_EQ(pPlain->GetEnumName(), QStringLiteral("42"));

    qint32 nValue = -1;
    // The lookup returns what would be stored: the index 1 for "Gaussian", but the listed value 10
    // for "Ten". It is case-sensitive, so "ten" fails, and it doesn't parse numbers, so "42" fails
    // on the property without names.
    EXPECT_TRUE(pIndexed->FindEnumValue(QStringLiteral("Gaussian"), nValue));
    EXPECT_EQ(nValue, 1);
    EXPECT_TRUE(pValued->FindEnumValue(QStringLiteral("Ten"), nValue));
    EXPECT_EQ(nValue, 10);
    EXPECT_FALSE(pValued->FindEnumValue(QStringLiteral("ten"), nValue));
    EXPECT_FALSE(pPlain->FindEnumValue(QStringLiteral("42"), nValue));
    // A property without names takes any value as it is.
    EXPECT_EQ(pPlain->EnumeratedValue(-7), -7);
}

TEST(ZelProperty, ValueToStringUsesTheValueAsNameIndex)
{
    CActionContainer container;
    ZelProperty* pIndexed = container.CreateProperty(QStringLiteral("Indexed"), PT_INTEGER, true);
    pIndexed->SetEnumeration({"Zero", "One", "Two"}, {});
    ZelProperty* pValued = container.CreateProperty(QStringLiteral("Valued"), PT_INTEGER, true);
    pValued->SetEnumeration({"Ten", "Twenty"}, {10, 20});

    struct SCase
    {
        int m_nType;
        quint32 m_uWord;
        // May be null; the integer is then written as a plain number.
        ZelProperty* m_pProperty;
        QString m_strText;
    };
    ZelPropertyValue real;
    // The table holds raw words, so the float is passed through a value object to get its bit
    // pattern.
    real.SetFloat(1.23456f);
    // The boolean word 0x100 reads as False because its low byte is zero. An integer that matches
    // no name falls back to its digits: 3 lies past the three indexed names, and 15 isn't among
    // the listed values 10 and 20. The real 1.23456 is shortened to 1.235, so the text can't
    // restore the exact value.
    const SCase aCases[] = {
        {PT_BOOLEAN, 1u, nullptr, "True"},
        {PT_BOOLEAN, 0x100u, nullptr, "False"},
        {PT_INTEGER, quint32(-12), nullptr, "-12"},
        {PT_INTEGER, 0u, pIndexed, "Zero"},
        {PT_INTEGER, 2u, pIndexed, "Two"},
        {PT_INTEGER, 3u, pIndexed, "3"},
        {PT_INTEGER, 20u, pValued, "Twenty"},
        {PT_INTEGER, 15u, pValued, "15"},
        {PT_REAL, real.GetWord(), nullptr, "1.235"},
        {PT_STRING, 7u, nullptr, ""},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_strText.toStdString());
        EXPECT_EQ(ZelProperty::ValueToString(c.m_nType, ZelPropertyValue::FromWord(c.m_uWord), c.m_pProperty),
                  c.m_strText);
    }
}

TEST(ZelProperty, SetColorPacksRedInLowByte)
{
    struct SCase
    {
        float m_afColor[4];
        quint32 m_uWord;
    };
    // Bytes run red, green, blue, alpha from low to high. A component is multiplied by 255 and
    // truncated: 0.5 gives 127.5 and so 0x7F, where rounding would give 0x80. Values outside 0 to
    // 1 are limited first, so 2.0 gives 0xFF and -1.0 gives 0x00 without spilling into a
    // neighbouring byte.
    const SCase aCases[] = {
        {{1.0f, 0.0f, 0.0f, 1.0f}, 0xFF0000FFu},
        {{0.5f, 0.5f, 0.5f, 0.5f}, 0x7F7F7F7Fu},
        {{0.0f, 0.0f, 1.0f, 0.0f}, 0x00FF0000u},
        // Out-of-range components stay in their own byte.
        {{2.0f, -1.0f, 0.0f, 1.0f}, 0xFF0000FFu},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_uWord);
        CActionContainer container;
        ZelProperty* pProperty = container.CreateProperty(QStringLiteral("Tint"), PT_COLOR, true);
        EXPECT_TRUE(pProperty->SetColor(c.m_afColor[0], c.m_afColor[1], c.m_afColor[2], c.m_afColor[3]));
        // The raw value is signed, and full alpha sets its top bit, so it is cast before comparing
        // with the unsigned word.
        EXPECT_EQ(quint32(pProperty->GetRawValue()), c.m_uWord);
    }
}

TEST(ZelProperty, SetColorOfStoredColorReportsNothing)
{
    CActionContainer container;
    ZelProperty* pProperty = container.CreateProperty(QStringLiteral("Tint"), PT_COLOR, true);
    // A new color property already holds opaque white, so setting white is no change. A different
    // alpha alone is enough to report.
    EXPECT_FALSE(container.Reports([&] { pProperty->SetColor(1.0f, 1.0f, 1.0f, 1.0f); }));
    EXPECT_TRUE(container.Reports([&] { pProperty->SetColor(1.0f, 1.0f, 1.0f, 0.0f); }));
}

TEST(ZelProperty, UnchangedSettersReportNothing)
{
    CActionContainer container;
    ZelProperty* pBool = container.CreateProperty(QStringLiteral("B"), PT_BOOLEAN, true);
    ZelProperty* pInt = container.CreateProperty(QStringLiteral("I"), PT_INTEGER, true);
    pBool->SetBool(true);
    pInt->SetRawValue(9);

    EXPECT_FALSE(container.Reports([&] { pBool->SetBool(true); }));
    EXPECT_FALSE(container.Reports([&] { pInt->SetRawValue(9); }));
    // SetValue compares words just as SetRawValue does, so the stored 9 wrapped in a value object
    // is no change.
    EXPECT_FALSE(container.Reports([&] { pInt->SetValue(ZelPropertyValue::FromWord(9)); }));
    EXPECT_TRUE(container.Reports([&] { pInt->SetValue(ZelPropertyValue::FromWord(10)); }));
    EXPECT_TRUE(container.Reports([&] { pBool->SetBool(false); }));
    EXPECT_FALSE(pBool->GetBool());
}

// Unlike the numeric setters, SetString doesn't compare, so the same text reports again. A string
// that was never set reads as null; once set, even from a null QString, it reads as not null,
// which lets a caller tell the two apart.
TEST(ZelProperty, SetStringAlwaysReports)
{
    CActionContainer container;
    ZelProperty* pProperty = container.CreateProperty(QStringLiteral("File"), PT_FILENAME, true);
    EXPECT_TRUE(pProperty->GetString().isNull());
    EXPECT_TRUE(container.Reports([&] { pProperty->SetString(QStringLiteral("bark.png")); }));
    EXPECT_TRUE(container.Reports([&] { pProperty->SetString(QStringLiteral("bark.png")); }));
    EXPECT_EQ(pProperty->GetString(), QStringLiteral("bark.png"));
    pProperty->SetString(QString());
    EXPECT_FALSE(pProperty->GetString().isNull());
}

TEST(ZelProperty, ChangeMarksPropertyChanged)
{
    CActionContainer container;
    ZelProperty* pProperty = container.CreateProperty(QStringLiteral("Length"), PT_REAL, true);
    container.Refresh();
    EXPECT_FALSE(pProperty->IsChanged());
    pProperty->SetReal(3.0);
    EXPECT_TRUE(pProperty->IsChanged());
}

TEST(ZelProperty, ActionPropertyRunsItsActionAtOnce)
{
    CActionContainer container;
    ZelProperty* pButton = container.CreateProperty(QStringLiteral("Actions:Reset"), PT_BOOLEAN, true);
    ZelProperty* pTarget = container.CreateProperty(QStringLiteral("Length"), PT_REAL, true);
    container.m_pAction = pButton;
    // Creating the two properties dirtied the container; without this call the later IsDirty check
    // would fail.
    container.Refresh();

    EXPECT_TRUE(pButton->IsActionProperty());
    EXPECT_FALSE(pTarget->IsActionProperty());
    // The hook has run by the time SetBool returns. The button is marked as changed, but the
    // container stays undirtied because the edit went to the action instead.
    pButton->SetBool(true);
    EXPECT_EQ(container.m_nActions, 1);
    EXPECT_TRUE(pButton->IsChanged());
    EXPECT_FALSE(container.IsDirty());

    // Plain changes made by an action only mark the object dirty.
    container.m_pActionTarget = pTarget;
    // The value has to differ from the stored true, as setting an equal boolean does nothing and
    // wouldn't run the action. The target is raised to 1 and not 2, because the first run had no
    // target yet.
    pButton->SetBool(false);
    EXPECT_EQ(container.m_nActions, 2);
    EXPECT_TRUE(container.IsDirty());
    EXPECT_EQ(pTarget->GetReal(), 1.0);
}

TEST(ZelProperty, SetNameRefusesSiblingName)
{
    CActionContainer container;
    ZelProperty* pFirst = container.CreateProperty(QStringLiteral("Length"), PT_REAL, true);
    ZelProperty* pSecond = container.CreateProperty(QStringLiteral("Radius"), PT_REAL, true);

    // A name held by a sibling is refused and the old name is kept. A property may be given its
    // own current name again, so the clash check must not count the property itself.
    EXPECT_FALSE(pSecond->SetName(QStringLiteral("Length")));
    EXPECT_EQ(pSecond->GetName(), QStringLiteral("Radius"));
    EXPECT_TRUE(pFirst->SetName(QStringLiteral("Length")));
    EXPECT_TRUE(pSecond->SetName(QStringLiteral("Width")));
    EXPECT_EQ(pSecond->GetName(), QStringLiteral("Width"));
}

// A null container is allowed: there are no siblings to clash with, nobody to notify and nobody to
// ask about actions, yet the setters still store and return true.
TEST(ZelProperty, WithoutOwnerRenamesAndSetsSilently)
{
    ZelProperty property(QStringLiteral("Intensity"), nullptr, PT_REAL, 0);
    EXPECT_EQ(property.GetContainer(), nullptr);
    EXPECT_TRUE(property.SetName(QStringLiteral("Power")));
    EXPECT_TRUE(property.SetReal(4.0));
    EXPECT_EQ(property.GetReal(), 4.0);
    EXPECT_FALSE(property.IsActionProperty());
}

TEST(ZelProperty, FullNameJoinsContainerAndKey)
{
    CActionContainer container;
    container.SetName(QStringLiteral("Light"));
    ZelProperty* pProperty = container.CreateProperty(QStringLiteral("Intensity"), PT_REAL, true);
    EXPECT_EQ(pProperty->GetFullName(), QStringLiteral("Light.Intensity"));

    ZelProperty orphan(QStringLiteral("Intensity"), nullptr, PT_REAL, 0);
    // Without a container a fixed placeholder takes the place of its name, so the result still has
    // two parts.
    EXPECT_EQ(orphan.GetFullName(), QStringLiteral("(no container).Intensity"));
}

TEST(ZelProperty, EditorNameFallsBackToKey)
{
    CActionContainer container;
    ZelProperty* pProperty = container.CreateProperty(QStringLiteral("Spine:Length"), PT_REAL, true);
    // Until an editor name is set, the whole key is shown, including the part before the colon.
    EXPECT_EQ(pProperty->GetEditorName(), QStringLiteral("Spine:Length"));
    pProperty->SetEditorName(QStringLiteral("Length"));
    pProperty->SetEditorName(QString());
    // Passing a null name keeps the editor name set before; it doesn't bring back the key
    // "Spine:Length".
    EXPECT_EQ(pProperty->GetEditorName(), QStringLiteral("Length"));
}

TEST(ZelProperty, SetClampOfWrongKindWarnsAndStores)
{
    CCaptureConsoleApp app;
    CActionContainer container;
    container.SetName(QStringLiteral("Leaf"));
    ZelProperty* pReal = container.CreateProperty(QStringLiteral("Size"), PT_REAL, true);
    ZelProperty* pInt = container.CreateProperty(QStringLiteral("Count"), PT_INTEGER, true);

    // The literals choose the overload: 1 and 4 are int, so the integer version runs on a real
    // property and warns. Written as 1.0 and 4.0 they would match the type and print nothing.
    pReal->SetClamp(1, 4);
    EXPECT_EQ(app.TakeText(),
              "<warning> Integer version of ZelProperty::SetClamp called on property [Leaf.Size] of type [Real]\n");
    pInt->SetClamp(0.5, 2.5);
    EXPECT_EQ(app.TakeText(),
              "<warning> Double/float version of ZelProperty::SetClamp called on property [Leaf.Count] of type "
              "[Integer]\n");
    pReal->SetClamp(0.0, 1.0);
    pInt->SetClamp(0, 3);
    // An empty result also shows that TakeText removes what it returns, since the two earlier
    // warnings don't appear again.
    EXPECT_EQ(app.TakeText(), "");

    pInt->SetClamp(0.5, 2.5);
    app.TakeText();
    float fMinimum = 0.0f;
    float fMaximum = 0.0f;
    // The mismatched bounds were stored despite the warning, and as fractions: 0.5 and 2.5 are not
    // cut to whole numbers for the integer property.
    pInt->GetClamp(fMinimum, fMaximum);
    EXPECT_EQ(fMinimum, 0.5f);
    EXPECT_EQ(fMaximum, 2.5f);
}

TEST(ZelProperty, ChangeTypeBetweenIntegerAndRealOnly)
{
    CCaptureConsoleApp app;
    CActionContainer container;
    ZelProperty* pProperty = container.CreateProperty(QStringLiteral("Count"), PT_INTEGER, true);
    pProperty->SetInt(7);
    container.Refresh();

    pProperty->ChangeType(PT_REAL);
    EXPECT_EQ(pProperty->GetType(), PT_REAL);
    EXPECT_EQ(pProperty->GetReal(), 7.0);
    pProperty->SetReal(-2.7);
    // Clears the mark left by SetReal, so the IsDirty check below shows that changing the type
    // doesn't notify the container.
    container.Refresh();
    pProperty->ChangeType(PT_INTEGER);
    // The stored value is converted, not reinterpreted, and the fraction is cut toward zero: -2.7
    // becomes -2, not -3.
    EXPECT_EQ(pProperty->GetInt(), -2);
    EXPECT_FALSE(container.IsDirty());

    pProperty->ChangeType(PT_INTEGER);
    EXPECT_EQ(app.TakeText(), "");
    // An unsupported type logs an error naming both type codes and leaves type and value as they
    // were. Asking for the current type, as above, is silently accepted.
    pProperty->ChangeType(PT_STRING);
    EXPECT_EQ(app.TakeText(), "<error> INTERNAL: Unsupported type change (3 to 6)\n");
    EXPECT_EQ(pProperty->GetType(), PT_INTEGER);
    EXPECT_EQ(pProperty->GetInt(), -2);
}

TEST(ZelProperty, CopyFromTakesValueStateAndEnumeration)
{
    CActionContainer source;
    ZelProperty* pFrom = source.CreateProperty(QStringLiteral("Mode"), PT_INTEGER, true);
    pFrom->SetEnumeration({"A", "B"}, {});
    pFrom->SetInt(1);
    pFrom->SetEditorName(QStringLiteral("Shown mode"));
    pFrom->SetEnabled(false);
    pFrom->SetClamp(0, 1);

    // Declared after source and thus destroyed before it, which matters because pTo refers to
    // source once it has been copied.
    CActionContainer target;
    ZelProperty* pTo = target.CreateProperty(QStringLiteral("Other"), PT_REAL, true);
    pTo->SetClamp(-5.0, 5.0);
    // Clears the flags set by creation and SetClamp, so the changed flag seen later comes from
    // CopyFrom.
    target.Refresh();
    pTo->CopyFrom(*pFrom);

    EXPECT_EQ(pTo->GetType(), PT_INTEGER);
    // The container pointer is copied too, so pTo now names source as its container although
    // target created it.
    EXPECT_EQ(pTo->GetContainer(), &source);
    EXPECT_EQ(pTo->GetValue().GetInt(), 1);
    EXPECT_FALSE(pTo->IsEnabled());
    EXPECT_TRUE(pTo->IsChanged());
    EXPECT_EQ(pTo->GetEnumName(), QStringLiteral("B"));
    EXPECT_EQ(pTo->GetEditorName(), QStringLiteral("Shown mode"));
    // The key and the bounds stay with the receiver: it is still "Other" with -5 to 5, not "Mode"
    // with 0 to 1. The copy also bypasses notification, so target stays undirtied.
    EXPECT_EQ(pTo->GetName(), QStringLiteral("Other"));
    float fMinimum = 0.0f;
    float fMaximum = 0.0f;
    pTo->GetClamp(fMinimum, fMaximum);
    EXPECT_EQ(fMinimum, -5.0f);
    EXPECT_EQ(fMaximum, 5.0f);
    EXPECT_FALSE(target.IsDirty());
}

TEST(ZelProperty, RangeHooksAnswerDefaults)
{
    CActionContainer container;
    ZelProperty* pProperty = container.CreateProperty(QStringLiteral("P"), PT_REAL, true);
    // Starting at -1 shows that both outputs are really written. The range of 0 to 1 is reported
    // although no bounds were set, so it is separate from the clamp.
    double dLower = -1.0;
    double dUpper = -1.0;
    EXPECT_TRUE(pProperty->GetRange(dLower, dUpper));
    EXPECT_EQ(dLower, 0.0);
    EXPECT_EQ(dUpper, 1.0);
    EXPECT_FALSE(pProperty->IsMultiProperty());
    EXPECT_FALSE(pProperty->IsSplineProperty());
}

TEST(ZelProperty, BindingIsKept)
{
    CActionContainer container;
    ZelProperty* pProperty = container.CreateProperty(QStringLiteral("P"), PT_REAL, false);
    float fBound = 0.0f;
    // The property keeps the address itself, so the bound variable has to stay alive for as long
    // as anything reads or writes through it.
    pProperty->SetBinding(&fBound, PT_REAL);
    EXPECT_EQ(pProperty->GetBinding(), &fBound);
    EXPECT_EQ(pProperty->GetBindingType(), PT_REAL);
}
