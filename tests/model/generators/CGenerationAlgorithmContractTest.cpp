/*
 * Runs one set of checks over ten generation algorithms, with everything that differs between them
 * held in a table. ModeCases builds that table, one SModeCase per mode, and GoogleTest creates the
 * fixture anew for each test and case. The fixture passes the case's mode to CAlgorithmSetup and
 * reaches the algorithm through its base class, so no test names a concrete algorithm. NumberOf
 * and SetNumber let splines, choices and switches be treated alike as floats. A new property or a
 * changed default needs its row changed, and the order of rows matters.
 */
#include "model/generators/CGenerationAlgorithm.h"

#include "framework/CSplineProperty.h"
#include "model/generators/AlgorithmPlacementHelpers.h"
#include "model/generators/CGenerator.h"
#include "model/generators/GenerationHelpers.h"
#include "model/generators/SChildPlacement.h"
#include "tests/model/generators/AlgorithmTestFixture.h"
#include "tests/model/generators/BifurcationTestNode.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// What every generation algorithm promises the generator: its own properties in order with their
// defaults, change reports, which properties it shows, the count and reset commands, and the
// edge cases of placing. Placement itself is tested per algorithm.

namespace
{
// Decides how a value is read and written: a Spline by its base value, a Choice as an integer
// index, a Switch as a boolean.
enum class EKind
{
    Spline,
    Choice,
    Switch,
};

// None means that the spline has no profile curve at all; One and Zero mean that it has one with
// that constant value.
enum class EProfile
{
    None,
    One,
    Zero,
};

// The spline options a row names; the others are checked off (clamped profile factor) or on
// (parent curves in use) for every algorithm spline.
constexpr std::uint32_t kuWhole = CSplineProperty::kWholeNumber;
constexpr std::uint32_t kuClamp = CSplineProperty::kClampProfileValue;
constexpr std::uint32_t kuDensity = kuDensityMark;
constexpr std::uint32_t kuDashed = kuDashedCurveMark;
// Stands in the table for a bound that is not meant to limit anything; -L is used for the lower
// side.
constexpr float L = FLT_MAX;

// The expected state of one property straight after construction. Within a mode the rows stand in
// the order in which the generator holds the properties.
struct SPropertyRow
{
    const char16_t* m_szKey;
    EKind m_eKind;
    // A number whatever the kind: the base value of a spline, the index of a choice, 0 or 1 for a
    // switch.
    float m_fDefault;
    // Splines only.
    float m_fMinimum = 0.0f;
    float m_fMaximum = 0.0f;
    // Tells whether variance is in use for the property. The amount of variance is expected to be
    // 0 in either case.
    bool m_bVariance = false;
    EProfile m_eProfile = EProfile::None;
    // Separate from having a curve: the Limit of the Interval mode has a constant profile that is
    // not in use.
    bool m_bProfileInUse = false;
    // Of the four options named above, those missing here are expected to be off, so a row checks
    // both directions.
    std::uint32_t m_uOptions = 0;
    // Choices only.
    QStringList m_astrChoices = {};
    // A change of this property alone asks the editor to rebuild.
    bool m_bRefreshesEditor = false;
};

// Only the table uses this function. Inside the tests the name Spline finds the fixture's own
// member, which looks a property up by key.
SPropertyRow Spline(const char16_t* szKey, float fDefault, float fMinimum, float fMaximum, bool bVariance,
                    EProfile eProfile, bool bProfileInUse, std::uint32_t uOptions)
{
    return {szKey, EKind::Spline, fDefault, fMinimum, fMaximum, bVariance, eProfile, bProfileInUse, uOptions};
}

SPropertyRow Choice(const char16_t* szKey, int nDefault, const QStringList& astrChoices)
{
    // Naming just the first three fields leaves the spline fields at their defaults, and the tests
    // do not read them for a choice.
    SPropertyRow row{szKey, EKind::Choice, float(nDefault)};
    row.m_astrChoices = astrChoices;
    return row;
}

// The table passes bRefreshesEditor once, for the switch that enables the steps of the Classic
// mode.
SPropertyRow Switch(const char16_t* szKey, bool bDefault, bool bRefreshesEditor = false)
{
    SPropertyRow row{szKey, EKind::Switch, bDefault ? 1.0f : 0.0f};
    row.m_bRefreshesEditor = bRefreshesEditor;
    return row;
}

enum class ECommand
{
    Increment,
    Decrement,
};

// One count command on the property it steps.
struct SCountCase
{
    const char16_t* m_szKey;
    // Before and after are base values. Equal numbers mean that the command must leave the
    // property as it is.
    float m_fBefore;
    ECommand m_eCommand;
    float m_fAfter;
};

// The reset command's effect: the property set to m_fSet reads m_fAfter once reset.
struct SResetCase
{
    const char16_t* m_szKey;
    float m_fSet;
    // Where this equals m_fSet, the reset must not touch the property; the Align switches of
    // Phyllotaxy and Interval are such cases.
    float m_fAfter;
};

// Everything the tests need to know about one algorithm. The table fills it by position, so a
// field inserted in the middle shifts the values of every entry.
struct SModeCase
{
    // Also becomes part of the GoogleTest name, which allows no spaces; hence ProportionalSteps in
    // one word.
    const char* m_szName;
    // The number by which the fixture picks the algorithm from the generator.
    int m_nMode;
    // Editor names are the keys with this prefix in place of "Generation:"; null keeps the keys.
    const char* m_szEditorPrefix;
    std::vector<SPropertyRow> m_aProperties;
    // Null means that the algorithm must hand out no such property, even where it has one with a
    // fitting name: Proportional has a Jumble row and still expects null.
    const char16_t* m_szJumble;
    const char16_t* m_szSpread;
    bool m_bFlagsParentGenerator;
    // Scattering algorithms take over First, Last and the shared placement settings.
    bool m_bHidesPlacementSettings;
    std::vector<SCountCase> m_aCounts;
    SResetCase m_reset;
};

// GoogleTest finds this function by the type of its argument, so it must stay in the namespace of
// SModeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const SModeCase& modeCase, std::ostream* pStream)
{
    *pStream << modeCase.m_szName;
}

// Index 0 is Individual and index 1 is Group; the defaults in the Choice rows refer to this order.
const QStringList kastrAlignStyles = {"Individual", "Group"};

// Returns a fresh copy of the whole table on each call. It serves twice: to create the test cases,
// and inside the ownership test, where every algorithm is held against the rows of the other
// modes.
std::vector<SModeCase> ModeCases()
{
    using enum EProfile;
    using enum ECommand;
    // Each entry gives, in order: name, mode, editor prefix, properties, jumble key, spread key,
    // the parent flag, whether placement settings are hidden, count commands and the reset. Within
    // a Spline row the numbers are default, minimum and maximum, followed by variance, profile,
    // whether the profile is in use, and options. So the row for the Spread of Interval reads:
    // default 0, range 0 to 1, with variance, a constant profile of 1 in use, and the dashed mark
    // as its only option.
    return {
        {"Classic",
         0,
         "Generation:Classic:",
         {
             Choice(u"Generation:Style", 0, {"Absolute", "Relative"}),
             Spline(u"Generation:Frequency", 1.0f, 0.0f, L, true, One, true, kuDensity | kuWhole | kuClamp),
             Switch(u"Generation:Orientation:Balanced", true),
             Choice(u"Generation:Orientation:Alignment", 0, {"None", "Align", "Centered align"}),
             Spline(u"Generation:Orientation:Offset", 0.0f, -L, L, true, One, true, 0),
             Spline(u"Generation:Orientation:Sweep", 1.0f, -L, L, true, One, true, 0),
             Spline(u"Generation:Orientation:Roll", 0.0f, -L, L, true, Zero, true, 0),
             Switch(u"Generation:Steps:Enabled", false, true),
             Spline(u"Generation:Steps:Number", 5.0f, 0.0f, L, true, One, true, kuDensity | kuWhole),
             Spline(u"Generation:Steps:Spread", 0.0f, 0.0f, L, true, One, true, kuClamp),
             Spline(u"Generation:Steps:Roll", 0.0f, -L, L, true, One, true, kuClamp),
             Switch(u"Generation:Steps:Per step frequency", false),
         },
         nullptr,
         nullptr,
         false,
         false,
         {{u"Generation:Frequency", 0.0f, Decrement, 0.0f},
          {u"Generation:Frequency", 0.0f, Increment, 1.0f},
          {u"Generation:Frequency", 2.6f, Increment, 4.0f}},
         {u"Generation:Orientation:Alignment", 2.0f, 0.0f}},
        {"Proportional",
         1,
         nullptr,
         {
             Spline(u"Generation:Proportional:Number", 2.0f, 0.0f, L, true, One, true, kuDensity | kuWhole | kuClamp),
             Spline(u"Generation:Proportional:Jumble", 0.0f, -L, L, false, None, false, 0),
             Spline(u"Generation:Proportional:Sweep", 1.0f, -L, L, true, One, true, 0),
             Spline(u"Generation:Proportional:Roll", 0.0f, -L, L, true, Zero, true, 0),
             Spline(u"Generation:Proportional:Favor splits", 0.0f, 0.0f, 1.0f, true, None, false, 0),
             Choice(u"Generation:Proportional:Align style", 1, kastrAlignStyles),
             Switch(u"Generation:Proportional:Align", true),
         },
         nullptr,
         nullptr,
         false,
         false,
         {{u"Generation:Proportional:Number", 0.0f, Decrement, 0.0f},
          {u"Generation:Proportional:Number", 2.0f, Decrement, 1.0f},
          {u"Generation:Proportional:Number", 2.6f, Increment, 4.0f}},
         {u"Generation:Proportional:Align", 1.0f, 0.0f}},
        {"ProportionalSteps",
         2,
         nullptr,
         {
             Spline(u"Generation:Proportional Steps:Steps", 1.0f, 0.0f, L, true, One, true,
                    kuDensity | kuWhole | kuClamp),
             Spline(u"Generation:Proportional Steps:Per Step:Number", 1.0f, 0.0f, L, true, One, true,
                    kuWhole | kuClamp),
             Spline(u"Generation:Proportional Steps:Per Step:Offset", 0.0f, 0.0f, L, true, One, true, kuClamp),
             Spline(u"Generation:Proportional Steps:Per Step:Roll", 0.0f, -L, L, true, One, true, kuClamp),
             Spline(u"Generation:Proportional Steps:Jumble", 0.0f, -L, L, false, None, false, 0),
             Spline(u"Generation:Proportional Steps:Sweep", 1.0f, -L, L, true, One, true, 0),
             Spline(u"Generation:Proportional Steps:Roll", 0.0f, -L, L, true, Zero, true, 0),
             Choice(u"Generation:Proportional Steps:Align style", 0, kastrAlignStyles),
             Switch(u"Generation:Proportional Steps:Align", true),
         },
         nullptr,
         nullptr,
         false,
         false,
         {{u"Generation:Proportional Steps:Steps", 0.0f, Decrement, 0.0f},
          {u"Generation:Proportional Steps:Steps", 1.0f, Increment, 2.0f},
          {u"Generation:Proportional Steps:Steps", 2.6f, Increment, 4.0f}},
         {u"Generation:Proportional Steps:Align", 1.0f, 0.0f}},
        {"AbsoluteNumber",
         3,
         nullptr,
         {
             Spline(u"Generation:Absolute:Number", 1.0f, 0.0f, L, true, One, true, kuDensity | kuWhole | kuClamp),
             Spline(u"Generation:Absolute:Jumble", 0.0f, -L, L, false, None, false, 0),
             Spline(u"Generation:Absolute:Sweep", 1.0f, -L, L, true, One, true, 0),
             Spline(u"Generation:Absolute:Roll", 0.0f, -L, L, true, Zero, true, 0),
             Spline(u"Generation:Absolute:Favor splits", 0.0f, 0.0f, 1.0f, true, None, false, 0),
             Choice(u"Generation:Absolute:Align style", 1, kastrAlignStyles),
             Switch(u"Generation:Absolute:Align", true),
         },
         nullptr,
         nullptr,
         false,
         false,
         {{u"Generation:Absolute:Number", 0.0f, Decrement, 0.0f},
          {u"Generation:Absolute:Number", 2.6f, Increment, 4.0f},
          {u"Generation:Absolute:Number", 4.0f, Decrement, 3.0f}},
         {u"Generation:Absolute:Align", 1.0f, 0.0f}},
        {"AbsoluteSteps",
         4,
         nullptr,
         {
             Spline(u"Generation:Absolute Steps:Steps", 1.0f, 0.0f, L, true, One, true, kuDensity | kuWhole | kuClamp),
             Spline(u"Generation:Absolute Steps:Per Step:Number", 1.0f, 0.0f, L, true, One, true, kuWhole | kuClamp),
             Spline(u"Generation:Absolute Steps:Per Step:Spread", 0.0f, 0.0f, L, true, One, true, kuClamp),
             Spline(u"Generation:Absolute Steps:Per Step:Roll", 0.0f, -L, L, true, One, true, kuClamp),
             Spline(u"Generation:Absolute Steps:Jumble", 0.0f, -L, L, false, None, false, 0),
             Spline(u"Generation:Absolute Steps:Sweep", 1.0f, -L, L, true, One, true, 0),
             Spline(u"Generation:Absolute Steps:Roll", 0.0f, -L, L, true, Zero, true, 0),
             Choice(u"Generation:Absolute Steps:Align style", 0, kastrAlignStyles),
             Switch(u"Generation:Absolute Steps:Align", true),
         },
         u"Generation:Absolute Steps:Jumble",
         u"Generation:Absolute Steps:Per Step:Spread",
         false,
         false,
         {{u"Generation:Absolute Steps:Steps", 0.0f, Decrement, 0.0f},
          {u"Generation:Absolute Steps:Steps", 2.6f, Increment, 4.0f},
          {u"Generation:Absolute Steps:Steps", 4.0f, Decrement, 3.0f}},
         {u"Generation:Absolute Steps:Align", 1.0f, 0.0f}},
        {"Phyllotaxy",
         5,
         nullptr,
         {
             Choice(u"Generation:Phyllotaxy:Arrangement:Style", 0,
                    {"Opposite (distichous)", "Opposite (decussate)", "Opposite", "Alternating (distichous)",
                     "Alternating", "Whorled"}),
             Spline(u"Generation:Phyllotaxy:Arrangement:Children per node", 3.0f, 0.0f, L, true, One, true,
                    kuDashed | kuWhole),
             Choice(u"Generation:Phyllotaxy:Arrangement:Align style", 1, kastrAlignStyles),
             Switch(u"Generation:Phyllotaxy:Arrangement:Align", true),
             Spline(u"Generation:Phyllotaxy:Nodes:Internode length", 2.0f, 0.0f, L, true, One, true, kuDashed),
             Spline(u"Generation:Phyllotaxy:Nodes:Spread", 0.0f, 0.0f, 1.0f, true, One, true, kuDashed),
             Spline(u"Generation:Phyllotaxy:Nodes:Spiral", 0.0f, -L, L, true, One, true, kuDashed),
             Spline(u"Generation:Phyllotaxy:Nodes:Limit", 1000.0f, -L, L, true, One, false, kuDashed | kuWhole),
         },
         nullptr,
         u"Generation:Phyllotaxy:Nodes:Spread",
         false,
         false,
         // The count commands work on a spacing: fewer children need a longer internode.
         {{u"Generation:Phyllotaxy:Nodes:Internode length", 2.0f, Decrement, 2.2f},
          {u"Generation:Phyllotaxy:Nodes:Internode length", 10.0f, Increment, 9.0f}},
         {u"Generation:Phyllotaxy:Arrangement:Align", 1.0f, 1.0f}},
        {"Interval",
         6,
         nullptr,
         {
             Spline(u"Generation:Interval:Frequency", 2.0f, 0.0f, L, true, One, true, kuDashed),
             Spline(u"Generation:Interval:Count", 3.0f, 0.0f, L, true, One, true, kuDashed | kuWhole),
             Spline(u"Generation:Interval:Spread", 0.0f, 0.0f, 1.0f, true, One, true, kuDashed),
             Spline(u"Generation:Interval:Limit", 1000.0f, -L, L, true, One, false, kuDashed | kuWhole),
             Spline(u"Generation:Interval:Spiral", 0.0f, -L, L, true, Zero, false, kuDashed),
             Spline(u"Generation:Interval:Sweep", 1.0f, 0.0f, 1.0f, true, One, true, kuDashed),
             Choice(u"Generation:Interval:Align style", 1, kastrAlignStyles),
             Switch(u"Generation:Interval:Align", true),
             Switch(u"Generation:Interval:Balance", false),
         },
         nullptr,
         u"Generation:Interval:Spread",
         false,
         false,
         {{u"Generation:Interval:Frequency", 2.0f, Decrement, 1.8f},
          {u"Generation:Interval:Frequency", 10.0f, Increment, 11.0f}},
         {u"Generation:Interval:Align", 1.0f, 1.0f}},
        {"Bifurcation",
         7,
         nullptr,
         {
             Spline(u"Generation:Bifurcation:Threshold", 0.5f, 0.0f, L, true, None, false, kuDashed),
             Spline(u"Generation:Bifurcation:Spacing", 0.1f, 0.0f, 1.0f, true, One, false, kuDashed),
             Spline(u"Generation:Bifurcation:Balance", 0.0f, 0.0f, 1.0f, true, One, false, kuDashed),
             Spline(u"Generation:Bifurcation:Locality", 0.0f, 0.0f, 1.0f, true, One, false, kuDashed),
             Spline(u"Generation:Bifurcation:Align", 0.0f, 0.0f, 1.0f, true, One, false, kuDashed),
             Choice(u"Generation:Bifurcation:Act", 0, {"Before bend edits", "After bend edits"}),
         },
         nullptr,
         nullptr,
         true,
         false,
         // A lower threshold finds more forks; it stops at 0.
         {{u"Generation:Bifurcation:Threshold", 0.5f, Decrement, 0.6f},
          {u"Generation:Bifurcation:Threshold", 0.05f, Increment, 0.0f}},
         {u"Generation:Bifurcation:Align", 0.7f, 0.0f}},
        {"Flood",
         8,
         nullptr,
         {
             Spline(u"Generation:Flood:Absolute", 1.0f, 0.0f, L, true, None, false, kuDashed | kuWhole),
             Spline(u"Generation:Flood:+ Relative", 0.0f, 0.0f, L, true, None, false, kuDashed),
         },
         nullptr,
         nullptr,
         true,
         true,
         {{u"Generation:Flood:Absolute", 1.0f, Increment, 1.0f}, {u"Generation:Flood:Absolute", 1.0f, Decrement, 1.0f}},
         {u"Generation:Flood:Absolute", 1.0f, 1.0f}},
        {"Parent",
         9,
         nullptr,
         {
             Spline(u"Generation:Parent:Absolute", 1.0f, 0.0f, L, true, None, false, kuDashed | kuWhole),
             Spline(u"Generation:Parent:+ Relative", 0.0f, 0.0f, L, true, None, false, kuDashed),
         },
         nullptr,
         nullptr,
         true,
         true,
         {{u"Generation:Parent:Absolute", 1.0f, Increment, 1.0f},
          {u"Generation:Parent:Absolute", 1.0f, Decrement, 1.0f}},
         {u"Generation:Parent:Absolute", 1.0f, 1.0f}},
    };
}

// Keys are UTF-16 while GoogleTest messages take narrow strings, so they are converted for use in
// traces.
std::string Text(const char16_t* szKey)
{
    return QString::fromUtf16(szKey).toStdString();
}

// A property's value as a number, whatever its kind.
float NumberOf(ZelProperty* pProperty)
{
    // Splines are asked first, because their number is the base value, before any variance or
    // curve. What remains is told apart by type, and anything not boolean is read as an integer.
    if (pProperty->IsSplineProperty())
        return static_cast<CSplineProperty*>(pProperty)->GetBaseValue();
    return pProperty->GetType() == PT_BOOLEAN ? (pProperty->GetBool() ? 1.0f : 0.0f) : float(pProperty->GetInt());
}

// The counterpart of NumberOf. For a switch any value but 0 means on; for a choice the fraction is
// cut off, which loses nothing with the whole numbers of the table.
void SetNumber(ZelProperty* pProperty, float fValue)
{
    if (pProperty->IsSplineProperty())
        static_cast<CSplineProperty*>(pProperty)->SetValue(fValue);
    else if (pProperty->GetType() == PT_BOOLEAN)
        pProperty->SetBool(fValue != 0.0f);
    else
        pProperty->SetInt(int(fValue));
}

// Builds on CAlgorithmSetup directly, since the algorithm's class is not fixed at compile time but
// follows from the case.
class CGenerationAlgorithmContract : public ::testing::TestWithParam<SModeCase>, public CAlgorithmSetup
{
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam can already be
    // used to choose the mode for the base class.
    CGenerationAlgorithmContract() : CAlgorithmSetup(GetParam().m_nMode) {}

    CGenerationAlgorithm* Algorithm() { return m_pGenerationAlgorithm; }
    const std::vector<SPropertyRow>& Rows() { return GetParam().m_aProperties; }
};

TEST_P(CGenerationAlgorithmContract, CreatesItsPropertiesInOrderUnderTheirEditorNames)
{
    // Stands for no previous property: the first row may have any index, and only the rows after
    // it are tied to a place.
    int nPrevious = -1;
    for (const SPropertyRow& row : Rows())
    {
        SCOPED_TRACE(Text(row.m_szKey));
        ZelProperty* pProperty = Property(row.m_szKey);
        ASSERT_NE(pProperty, nullptr);
        const int nIndex = IndexOf(pProperty);
        if (nPrevious >= 0)
        {
            // Neighbouring rows must be neighbours in the generator as well, so both a swapped
            // pair and a foreign property in between fail here.
            EXPECT_EQ(nIndex, nPrevious + 1);
        }
        nPrevious = nIndex;

        QString strEditorName = QString::fromUtf16(row.m_szKey);
        // Only Classic has a prefix. Its key Generation:Frequency is shown as
        // Generation:Classic:Frequency, while in the other modes key and editor name are the same.
        if (GetParam().m_szEditorPrefix != nullptr)
            strEditorName.replace(0, int(qstrlen("Generation:")), QString::fromLatin1(GetParam().m_szEditorPrefix));
        EXPECT_EQ(pProperty->GetEditorName(), strEditorName);
        EXPECT_EQ(pProperty->IsSplineProperty(), row.m_eKind == EKind::Spline);
        if (row.m_eKind == EKind::Choice)
        {
            QStringList astrNames;
            QList<qint32> anValues;
            pProperty->GetEnumeration(astrNames, anValues);
            // Compares the texts with their order, because the stored value of a choice is an
            // index into this list.
            EXPECT_EQ(astrNames, row.m_astrChoices);
        }
    }
    // The table names every property the algorithm shows.
    int nOwned = 0;
    for (int i = 0; i < m_generator.GetPropertyCount(); ++i)
    {
        if (Algorithm()->OwnsProperty(m_generator.GetProperty(i), false, false))
            ++nOwned;
    }
    // A property added to an algorithm without a row in the table raises nOwned above the number
    // of rows and fails here.
    EXPECT_EQ(nOwned, int(Rows().size()));
}

TEST_P(CGenerationAlgorithmContract, ConfiguresItsDefaults)
{
    for (const SPropertyRow& row : Rows())
    {
        SCOPED_TRACE(Text(row.m_szKey));
        ZelProperty* pProperty = Property(row.m_szKey);
        ASSERT_NE(pProperty, nullptr);
        EXPECT_FLOAT_EQ(NumberOf(pProperty), row.m_fDefault);
        // Choices and switches end here, after their type is checked: the cast below is valid for
        // spline properties only.
        if (row.m_eKind != EKind::Spline)
        {
            EXPECT_EQ(pProperty->GetType(), row.m_eKind == EKind::Switch ? PT_BOOLEAN : PT_INTEGER);
            continue;
        }
        auto* pSpline = static_cast<CSplineProperty*>(pProperty);
        EXPECT_EQ(pSpline->GetVariance(), 0.0f);
        EXPECT_EQ(pSpline->HasOption(CSplineProperty::kVarianceInUse), row.m_bVariance);
        EXPECT_EQ(pSpline->GetValueMinimum(), row.m_fMinimum);
        EXPECT_EQ(pSpline->GetValueMaximum(), row.m_fMaximum);
        // Must be an ASSERT, because calling front() on an empty list is undefined.
        ASSERT_EQ(pSpline->GetParentCurves().size(), 1u);
        EXPECT_TRUE(pSpline->GetParentCurves().front().IsConstantOne());
        EXPECT_TRUE(pSpline->HasOption(CSplineProperty::kParentCurvesInUse));
        const ZelBezierSpline* pProfile = pSpline->GetProfileCurve();
        EXPECT_EQ(pProfile != nullptr, row.m_eProfile != EProfile::None);
        // A row with EProfile::None expects a null pointer, so there is no curve to look into.
        if (pProfile != nullptr)
        {
            // Both questions are put to every curve: a profile of constant 1 must say yes to the
            // first and no to the second.
            EXPECT_EQ(pProfile->IsConstantOne(), row.m_eProfile == EProfile::One);
            EXPECT_EQ(pProfile->IsConstantZero(), row.m_eProfile == EProfile::Zero);
        }
        EXPECT_EQ(pSpline->HasOption(CSplineProperty::kProfileCurveInUse), row.m_bProfileInUse);
        // Each option is compared with its bit in the row, so one that is on without being listed
        // fails just like one that is missing.
        for (std::uint32_t uOption : {kuWhole, kuClamp, kuDensity, kuDashed})
        {
            SCOPED_TRACE(uOption);
            EXPECT_EQ(pSpline->HasOption(uOption), (row.m_uOptions & uOption) != 0);
        }
        EXPECT_FALSE(pSpline->HasOption(CSplineProperty::kClampProfileFactor));
    }
}

TEST_P(CGenerationAlgorithmContract, ConfiguringRestoresTheDefaultValues)
{
    // Sets every property to something other than its default: a switch is flipped, 1 - 1 = 0 or 1
    // - 0 = 1, and the others are given their default plus one, so a Threshold of 0.5 is set to
    // 1.5.
    for (const SPropertyRow& row : Rows())
        SetNumber(Property(row.m_szKey), row.m_eKind == EKind::Switch ? 1.0f - row.m_fDefault : row.m_fDefault + 1.0f);
    // Configuring again writes the defaults over values that were set in the meantime; it does not
    // keep them.
    Algorithm()->ConfigureProperties();
    for (const SPropertyRow& row : Rows())
        EXPECT_FLOAT_EQ(NumberOf(Property(row.m_szKey)), row.m_fDefault) << Text(row.m_szKey);
}

TEST_P(CGenerationAlgorithmContract, ReportsAChangeOfAnyOfItsProperties)
{
    // Starts from a state without marks, so that each report below can only come from the one
    // property marked in the loop.
    ClearChanges();
    EXPECT_FALSE(Algorithm()->HaveSettingsChanged());
    EXPECT_FALSE(Algorithm()->HasChanged());
    for (const SPropertyRow& row : Rows())
    {
        SCOPED_TRACE(Text(row.m_szKey));
        Property(row.m_szKey)->SetChanged(true);
        EXPECT_TRUE(Algorithm()->HaveSettingsChanged());
        EXPECT_TRUE(Algorithm()->HasChanged());
        // Every property counts as a change of settings, but only a row with m_bRefreshesEditor
        // may ask for the editor to be rebuilt.
        EXPECT_EQ(Algorithm()->NeedsEditorRefresh(), row.m_bRefreshesEditor);
        EXPECT_FALSE(Algorithm()->IsReseedRequested());
        // Taking the mark back before the next row keeps one noticed property from covering for
        // another that is not.
        Property(row.m_szKey)->SetChanged(false);
    }
    // Reports follow the marks directly: once the last one is gone, nothing is remembered from the
    // loop.
    EXPECT_FALSE(Algorithm()->HaveSettingsChanged());
    EXPECT_FALSE(Algorithm()->HasChanged());
}

TEST_P(CGenerationAlgorithmContract, OwnsItsPropertiesWhenNotCurrentOrIdle)
{
    for (const SPropertyRow& row : Rows())
    {
        SCOPED_TRACE(Text(row.m_szKey));
        ZelProperty* pProperty = Property(row.m_szKey);
        // The four calls cover all combinations of the two flags. An algorithm claims its own
        // property unless the second argument is false and the third is true.
        EXPECT_TRUE(Algorithm()->OwnsProperty(pProperty, false, false));
        EXPECT_FALSE(Algorithm()->OwnsProperty(pProperty, false, true));
        EXPECT_TRUE(Algorithm()->OwnsProperty(pProperty, true, true));
        EXPECT_TRUE(Algorithm()->OwnsProperty(pProperty, true, false));
    }
    // Nothing of the other modes.
    for (const SModeCase& other : ModeCases())
    {
        // The algorithm's own rows were checked above and would fail the tests for foreign
        // properties.
        if (other.m_nMode == GetParam().m_nMode)
            continue;
        for (const SPropertyRow& row : other.m_aProperties)
        {
            SCOPED_TRACE(Text(row.m_szKey));
            EXPECT_FALSE(Algorithm()->OwnsProperty(Property(row.m_szKey), false, false));
            EXPECT_FALSE(Algorithm()->OwnsProperty(Property(row.m_szKey), true, true));
        }
    }
    // Scattering algorithms hide the placement settings they do not use.
    const bool bHides = GetParam().m_bHidesPlacementSettings;
    for (const char16_t* szKey : {u"Generation:First", u"Generation:Last", u"Generation:Shared:Boundaries:Clip",
                                  u"Generation:Shared:Position", u"Generation:Shared:Rotation"})
    {
        SCOPED_TRACE(Text(szKey));
        ZelProperty* pProperty = Property(szKey);
        ASSERT_NE(pProperty, nullptr);
        // For these settings the rule differs from that for own properties: a hiding algorithm
        // claims them as soon as either flag is set, and with both flags false nobody does.
        EXPECT_EQ(Algorithm()->OwnsProperty(pProperty, false, true), bHides);
        EXPECT_EQ(Algorithm()->OwnsProperty(pProperty, true, false), bHides);
        EXPECT_EQ(Algorithm()->OwnsProperty(pProperty, true, true), bHides);
        EXPECT_FALSE(Algorithm()->OwnsProperty(pProperty, false, false));
    }
    // The sink is not among the hidden settings, even for Flood, whose children draw a sink of
    // their own.
    EXPECT_FALSE(Algorithm()->OwnsProperty(Property(u"Generation:Sink"), true, true));
    // A null property is a valid argument and is owned by no algorithm.
    EXPECT_FALSE(Algorithm()->OwnsProperty(nullptr, true, false));
    EXPECT_FALSE(Algorithm()->OwnsProperty(nullptr, true, true));
}

TEST_P(CGenerationAlgorithmContract, HandsOutItsJumbleSpreadAndParentFlag)
{
    const SModeCase& modeCase = GetParam();
    // Compares pointers, not values: the algorithm must hand out the very property that the
    // generator finds under the key, or null where the table has none.
    EXPECT_EQ(Algorithm()->GetJumbleProperty(), modeCase.m_szJumble != nullptr ? Spline(modeCase.m_szJumble) : nullptr);
    EXPECT_EQ(Algorithm()->GetSpreadProperty(), modeCase.m_szSpread != nullptr ? Spline(modeCase.m_szSpread) : nullptr);
    EXPECT_EQ(Algorithm()->FlagsParentGenerator(), modeCase.m_bFlagsParentGenerator);
    EXPECT_EQ(Algorithm()->GetReservedValue(), 0);
}

// Four ways of stepping occur in the table. Whole counts are rounded first, so 2.6 becomes 3 and
// an increment gives 4, and a decrement stops at 0. Internode length and Frequency move by a tenth
// of their value: 2 goes to 2.2 or 1.8. The Threshold moves by 0.1 and is held at 0, so 0.05 does
// not turn negative. In Flood and Parent the commands change nothing.
TEST_P(CGenerationAlgorithmContract, CountCommandsStepTheirCountProperty)
{
    for (const SCountCase& countCase : GetParam().m_aCounts)
    {
        SCOPED_TRACE(Text(countCase.m_szKey) + (countCase.m_eCommand == ECommand::Increment ? " +" : " -") +
                     std::to_string(countCase.m_fBefore));
        // Every case sets its own starting value, so the cases of a mode do not build on one
        // another.
        SetValue(countCase.m_szKey, countCase.m_fBefore);
        if (countCase.m_eCommand == ECommand::Increment)
            Algorithm()->IncrementCount();
        else
            Algorithm()->DecrementCount();
        EXPECT_FLOAT_EQ(Spline(countCase.m_szKey)->GetBaseValue(), countCase.m_fAfter);
    }
}

TEST_P(CGenerationAlgorithmContract, ResetOptionTurnsOffItsOption)
{
    const SResetCase& reset = GetParam().m_reset;
    ZelProperty* pProperty = Property(reset.m_szKey);
    ASSERT_NE(pProperty, nullptr);
    // Switches the option on first, so that a reset has something to undo: the alignment of
    // Classic goes from 2 back to 0, the Align of Bifurcation from 0.7 to 0.
    SetNumber(pProperty, reset.m_fSet);
    Algorithm()->ResetOption();
    EXPECT_FLOAT_EQ(NumberOf(pProperty), reset.m_fAfter);
}

TEST_P(CGenerationAlgorithmContract, NonPositiveLengthPlacesNothingAndLeavesTheRange)
{
    // Zero and negative lengths must behave alike: the result is true, no record is added, and
    // First and Last keep the -1 they held before the call.
    for (float fLength : {0.0f, -1.0f})
    {
        SCOPED_TRACE(fLength);
        EXPECT_TRUE(Generate(fLength));
        EXPECT_TRUE(m_aPlacements.empty());
        EXPECT_EQ(m_fFirst, -1.0f);
        EXPECT_EQ(m_fLast, -1.0f);
    }
}

TEST_P(CGenerationAlgorithmContract, PruningRemovesTheNewRecordsOnly)
{
    // A parent with forks, so that every algorithm places something by default.
    CBifurcationTestNode forked;
    forked.m_aForks = {{0.3f, 0.0f}, {0.6f, 0.5f}};
    // Stands for a record from an earlier run. Generate appends to the list, and pruning must
    // begin at the first record it added itself.
    m_aPlacements.push_back(SChildPlacement());
    // With Pruning at 0 every draw above 0 removes its child, so all new records are expected to
    // be marked.
    SetValue(u"Generation:Pruning", 0.0f);
    // Calls the algorithm directly, since the forked node has to take the place of the fixture's
    // own parent.
    Algorithm()->Generate(GenerationSeed(), 0, m_aPlacements, 10.0f, &forked, &m_fFirst, &m_fLast);
    // Requires at least one new record besides the old one; otherwise the loop below would pass
    // without checking anything.
    ASSERT_GE(m_aPlacements.size(), 2u);
    EXPECT_FALSE(m_aPlacements[0].IsRemoved());
    for (size_t i = 1; i < m_aPlacements.size(); ++i)
    {
        // Pruning marks a record instead of erasing it, and the record is filled in like any
        // other, with its generator and a size of 1.
        EXPECT_TRUE(m_aPlacements[i].IsRemoved()) << i;
        EXPECT_EQ(m_aPlacements[i].m_pGenerator, &m_generator) << i;
        EXPECT_EQ(m_aPlacements[i].m_fSizeScalar, 1.0f) << i;
    }
}

// Turns each table entry into a case of every test above. The function at the end supplies the
// suffix of the test name, which GoogleTest requires to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(TenModes, CGenerationAlgorithmContract, ::testing::ValuesIn(ModeCases()),
                         [](const ::testing::TestParamInfo<SModeCase>& info) { return info.param.m_szName; });
} // namespace
