/*
 * Checks ZelInterpColorProperty, a colour that places three companion properties, high colour, low
 * colour and interpolation, beside itself in its container. The tests follow that group through
 * creation, value changes, renaming and removal, mostly by comparing the container's ordered list
 * of keys. The colour finds its companions through its own getters, which return null when there
 * is no container or after RemoveSubProperties.
 */
#include "framework/ZelInterpColorProperty.h"

#include "framework/ZelPropertyContainer.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/PropertyKeys.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class CColorContainer : public ZelPropertyContainer
{
public:
    CColorContainer() { SetName(QStringLiteral("Light")); }

    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("TestContainer"); }
};

// The way a container makes one: construct with the container as owner, then add it.
ZelInterpColorProperty* AddInterpColor(ZelPropertyContainer& container, const QString& strName, int nSaved)
{
    // The constructor already puts the companions into the container, so they come before the
    // colour in the key order. The returned pointer must not be used after the container deletes
    // the property.
    auto* pColor = new ZelInterpColorProperty(strName, &container, nSaved);
    container.AddProperty(pColor);
    return pColor;
}

} // namespace

TEST(ZelInterpColorProperty, CreationMakesThreeCompanions)
{
    CCaptureConsoleApp app;
    CColorContainer container;
    ZelInterpColorProperty* pColor = AddInterpColor(container, QStringLiteral("Tint"), 1);

    EXPECT_EQ(Keys(container), QStringList({"Tint:High color", "Tint:Low color", "Tint:Interpolation", "Tint"}));
    EXPECT_EQ(pColor->GetType(), PT_COLOR);
    EXPECT_TRUE(pColor->IsInterpolatedColor());
    // The colour itself starts as opaque white, the same word as its high colour.
    EXPECT_EQ(pColor->GetValue().GetWord(), 0xFFFFFFFFu);

    struct SCase
    {
        const char* m_szKey;
        int m_nType;
        quint32 m_uWord;
    };
    ZelPropertyValue one;
    // Values are compared as raw words, so the expected interpolation is the bit pattern of 1.0f
    // and not the number 1.
    one.SetFloat(1.0f);
    const SCase aCases[] = {
        {"Tint:High color", PT_COLOR, 0xFFFFFFFFu},
        {"Tint:Low color", PT_COLOR, 0xFF000000u},
        {"Tint:Interpolation", PT_REAL, one.GetWord()},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szKey);
        ZelProperty* pCompanion = container.FindProperty(c.m_szKey);
        ASSERT_NE(pCompanion, nullptr);
        EXPECT_EQ(pCompanion->GetType(), c.m_nType);
        EXPECT_EQ(pCompanion->GetValue().GetWord(), c.m_uWord);
        EXPECT_TRUE(pCompanion->IsSaved());
        // New companions count as unchanged, while the new colour itself reports a change until
        // the container is refreshed.
        EXPECT_FALSE(pCompanion->IsChanged());
        EXPECT_FALSE(pCompanion->IsInterpolatedColor());
    }
    // The getters must return the very objects in the container, not copies.
    EXPECT_EQ(pColor->GetHighColor(), container.FindProperty("Tint:High color"));
    EXPECT_EQ(pColor->GetLowColor(), container.FindProperty("Tint:Low color"));
    EXPECT_EQ(pColor->GetInterpolation(), container.FindProperty("Tint:Interpolation"));
}

TEST(ZelInterpColorProperty, CompanionsTakeTheSavedFlag)
{
    CCaptureConsoleApp app;
    CColorContainer container;
    // The 0 given for the colour must reach all three companions, or parts of an unsaved colour
    // would be saved.
    ZelInterpColorProperty* pColor = AddInterpColor(container, QStringLiteral("Tint"), 0);
    EXPECT_FALSE(pColor->IsSaved());
    EXPECT_FALSE(pColor->GetHighColor()->IsSaved());
    EXPECT_FALSE(pColor->GetLowColor()->IsSaved());
    EXPECT_FALSE(pColor->GetInterpolation()->IsSaved());
}

TEST(ZelInterpColorProperty, RealIsTheInterpolationAndRawIsTheColor)
{
    CCaptureConsoleApp app;
    CColorContainer container;
    ZelInterpColorProperty* pColor = AddInterpColor(container, QStringLiteral("Tint"), 1);

    // 0.25 is exact in binary, so it survives being stored as a float.
    pColor->GetInterpolation()->SetReal(0.25);
    EXPECT_DOUBLE_EQ(pColor->GetReal(), 0.25);

    pColor->SetColor(1.0f, 0.0f, 0.0f, 1.0f);
    // Red sits in the lowest byte and alpha in the highest, so opaque red is 0xFF0000FF. The cast
    // compares the bits without regard to sign.
    EXPECT_EQ(quint32(pColor->GetRawValue()), 0xFF0000FFu);
    pColor->SetRawValue(0x11223344);
    EXPECT_EQ(pColor->GetRawValue(), 0x11223344);
    // The companions keep their own values.
    EXPECT_EQ(pColor->GetHighColor()->GetValue().GetWord(), 0xFFFFFFFFu);
}

TEST(ZelInterpColorProperty, ChangedWhenAnyCompanionChanged)
{
    CCaptureConsoleApp app;
    CColorContainer container;
    ZelInterpColorProperty* pColor = AddInterpColor(container, QStringLiteral("Tint"), 1);
    EXPECT_TRUE(pColor->IsChanged());

    // Refresh clears the changed state of the whole group. It is repeated before each step so that
    // only the one property touched next can cause the report.
    container.Refresh();
    EXPECT_FALSE(pColor->IsChanged());
    pColor->GetLowColor()->SetRawValue(0x7F000000);
    EXPECT_TRUE(pColor->IsChanged());

    container.Refresh();
    pColor->GetInterpolation()->SetReal(0.5);
    EXPECT_TRUE(pColor->IsChanged());

    container.Refresh();
    // This time the colour's own value changes, from white to 0, with no companion involved.
    pColor->SetRawValue(0);
    EXPECT_TRUE(pColor->IsChanged());
}

TEST(ZelInterpColorProperty, RenameKeepsTheCompanionSpelling)
{
    CCaptureConsoleApp app;
    CColorContainer container;
    ZelInterpColorProperty* pColor = AddInterpColor(container, QStringLiteral("Tint"), 1);

    EXPECT_TRUE(pColor->SetName(QStringLiteral("Shade")));
    // The companions take the new prefix and keep both their suffixes and their places in the
    // order.
    EXPECT_EQ(Keys(container), QStringList({"Shade:High color", "Shade:Low color", "Shade:Interpolation", "Shade"}));
    // A document written before the rename and one read into a new colour use the same keys.
    CColorContainer fresh;
    AddInterpColor(fresh, QStringLiteral("Shade"), 1);
    EXPECT_EQ(Keys(fresh), Keys(container));
}

TEST(ZelInterpColorProperty, RenameToATakenNameChangesNothing)
{
    CCaptureConsoleApp app;
    CColorContainer container;
    ZelInterpColorProperty* pColor = AddInterpColor(container, QStringLiteral("Tint"), 1);
    container.CreateProperty(QStringLiteral("Shade"), PT_REAL, 1);

    // The colour's own name is the conflict here, so the rename stops before any companion is
    // touched.
    EXPECT_FALSE(pColor->SetName(QStringLiteral("Shade")));
    EXPECT_EQ(Keys(container),
              QStringList({"Tint:High color", "Tint:Low color", "Tint:Interpolation", "Tint", "Shade"}));
}

TEST(ZelInterpColorProperty, RenameFailsWhenACompanionKeyIsTaken)
{
    CCaptureConsoleApp app;
    CColorContainer container;
    ZelInterpColorProperty* pColor = AddInterpColor(container, QStringLiteral("Tint"), 1);
    // Takes just one of the three keys that the companions will need.
    container.CreateProperty(QStringLiteral("Shade:Low color"), PT_COLOR, 1);

    // False does not mean that nothing happened, unlike a conflict on the colour's own name. The
    // colour and the two companions with free keys are renamed, and only the low colour keeps its
    // old name.
    EXPECT_FALSE(pColor->SetName(QStringLiteral("Shade")));
    EXPECT_EQ(pColor->GetName(), "Shade");
    EXPECT_EQ(pColor->GetHighColor()->GetName(), "Shade:High color");
    EXPECT_EQ(pColor->GetLowColor()->GetName(), "Tint:Low color");
    EXPECT_EQ(pColor->GetInterpolation()->GetName(), "Shade:Interpolation");
}

TEST(ZelInterpColorProperty, DeletingTheColorRemovesItsCompanions)
{
    CCaptureConsoleApp app;
    CColorContainer container;
    container.CreateProperty(QStringLiteral("Intensity"), PT_REAL, 1);
    ZelInterpColorProperty* pColor = AddInterpColor(container, QStringLiteral("Tint"), 1);
    // One plain property plus the colour and its three companions.
    ASSERT_EQ(container.GetPropertyCount(), 5);

    // Takes the companions along and leaves the unrelated property alone; pColor is dangling from
    // here on.
    container.DeleteProperty(pColor);
    EXPECT_EQ(Keys(container), QStringList({"Intensity"}));
}

TEST(ZelInterpColorProperty, RemoveSubPropertiesLeavesTheColor)
{
    CCaptureConsoleApp app;
    CColorContainer container;
    ZelInterpColorProperty* pColor = AddInterpColor(container, QStringLiteral("Tint"), 1);

    // The getters must turn null along with the removal, or later calls would reach deleted
    // properties.
    pColor->RemoveSubProperties();
    EXPECT_EQ(Keys(container), QStringList({"Tint"}));
    EXPECT_EQ(pColor->GetHighColor(), nullptr);
    EXPECT_EQ(pColor->GetInterpolation(), nullptr);
    // Renaming and reading go on without companions.
    EXPECT_TRUE(pColor->SetName(QStringLiteral("Shade")));
    // Without an interpolation property to read, GetReal answers 1.0.
    EXPECT_DOUBLE_EQ(pColor->GetReal(), 1.0);
}

TEST(ZelInterpColorProperty, WithoutContainerHasNoCompanions)
{
    // With no owner there is nowhere to put companions, so none are made, yet the property still
    // reports itself as an interpolated colour.
    ZelInterpColorProperty color(QStringLiteral("Tint"), nullptr, 1);
    EXPECT_EQ(color.GetHighColor(), nullptr);
    EXPECT_EQ(color.GetLowColor(), nullptr);
    EXPECT_EQ(color.GetInterpolation(), nullptr);
    EXPECT_DOUBLE_EQ(color.GetReal(), 1.0);
    EXPECT_TRUE(color.IsInterpolatedColor());
}
