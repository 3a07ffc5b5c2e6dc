/*
 * Checks how a spline property and its curves are turned into XML and read back. Most tests build
 * a property inside a small container, write it with WriteProperty or wrap hand-made text with
 * Document, then load it through ReadProperty and compare settings, curve values and console text.
 * The curve tests at the end mostly call WriteCurveXml and ReadCurveXml directly on a curve. A
 * reader works on the element the XML cursor stands on, so the cursor has to be moved into that
 * element first. Reading a key also depends on the option bits of the target property, which are
 * set before the read.
 */
#include "framework/CSplineProperty.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelPropertyContainer.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The smallest concrete container a property can live in: it supplies the two identity overrides
// and a shortcut for adding splines.
class CSplineXmlContainer : public ZelPropertyContainer
{
public:
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("TestContainer"); }

    // The new property gets this container as its parent and is also added to its list. The tests
    // use the returned pointer only while the container lives and never delete it.
    CSplineProperty* AddSpline(const QString& strName)
    {
        CSplineProperty* pProperty = new CSplineProperty(strName, this);
        AddProperty(pProperty);
        return pProperty;
    }
};

// Reports a load in progress, under which the commit after a read does not clamp. Any clamping
// seen with this app therefore comes from the reading code itself.
class CLoadingApp : public CCaptureConsoleApp
{
public:
    bool IsLoading() override { return true; }
};

// The property as the document writer places it: inside a "SplineProperty" element.
std::string WriteProperty(const CSplineProperty& property)
{
    ZelMasterXMLInterface xml;
    xml.NewDocument("Arborvane", "");
    xml.BeginChild("SplineProperty");
    property.WriteXml(xml);
    xml.ExitChild();
    return xml.SaveToString();
}

// Reads the first "SplineProperty" element of a document text.
void ReadProperty(CSplineProperty& property, const std::string& strDocument)
{
    ZelMasterXMLInterface xml;
    // An ASSERT in a helper leaves only the helper, not the calling test. After a failure here the
    // test goes on with a property that was not read.
    ASSERT_TRUE(xml.LoadFromString(strDocument));
    ASSERT_TRUE(xml.EnterChild("SplineProperty"));
    property.ReadXml(xml);
}

// Wraps a property body in the same two elements that WriteProperty produces, so ReadProperty
// takes hand-made and written documents alike.
std::string Document(const std::string& strPropertyBody)
{
    return "<Arborvane><SplineProperty>" + strPropertyBody + "</SplineProperty></Arborvane>";
}

// Lists the child element names in document order and leaves the cursor where it was, so a caller
// can go on to read attributes or enter a child of the same element. Without children the list is
// empty.
std::vector<std::string> ChildNames(ZelMasterXMLInterface& xml)
{
    std::vector<std::string> astrNames;
    if (xml.EnterFirstChild())
    {
        // EnterFirstChild already stands on the first child, so its name is taken before moving
        // on.
        do
            astrNames.push_back(xml.GetName());
        while (xml.NextSibling());
        xml.ExitChild();
    }
    return astrNames;
}

// Writes a point with a flat tangent of length 0, so two such points are joined by a straight
// line: (0, 0) to (1, 1) gives 0.3 at 0.3, and (0, 1) to (1, 0) gives 0.75 at 0.25. The tests rely
// on these values.
std::string ControlPoint(float fX, float fY)
{
    return "<ControlPoint><X>" + std::to_string(fX) + "</X><Y>" + std::to_string(fY) +
           "</Y><TangentX>1</TangentX><TangentY>0</TangentY><Length>0</Length></ControlPoint>";
}

// Every number is followed by a blank, so a caller can append the last entry directly:
// Numbers(999, "0.5") + "0.25" holds exactly 1000 numbers.
std::string Numbers(int nCount, const std::string& strNumber)
{
    std::string strText;
    for (int i = 0; i < nCount; ++i)
        strText += strNumber + " ";
    return strText;
}

// Supplies two control points besides the drawn numbers. When the numbers are refused, the curve
// falls back to the straight line through the points, which a test can recognise.
std::string DrawnCurve(const std::string& strText)
{
    return "<Spline DrawMode=\"true\">" + ControlPoint(0, 0) + ControlPoint(1, 1) + "<DrawnCurve>" + strText +
           "</DrawnCurve></Spline>";
}

// Members are built in this order and destroyed in reverse, so the app exists for the whole life
// of the container and its property. The property name set in the constructor reappears in the
// expected warnings.
struct SXmlFixture
{
    SXmlFixture() { m_pProperty = m_container.AddSpline(QStringLiteral("Spine:Length")); }

    CLoadingApp m_app;
    CSplineXmlContainer m_container;
    CSplineProperty* m_pProperty = nullptr;
};

} // namespace

TEST(CSplineProperty, WritesKeysInOrder)
{
    SXmlFixture f;
    // Variance, Enabled, EnabledCombo and ProfileSpline are written only under their bits, and
    // Cohesion and Outliers only when not 0. All of them are switched on here so that the full key
    // order shows.
    f.m_pProperty->SetOption(CSplineProperty::kVarianceInUse, true);
    f.m_pProperty->SetOption(CSplineProperty::kHasEnableSwitch, true);
    f.m_pProperty->SetOption(CSplineProperty::kHasEnabledCombo, true);
    f.m_pProperty->SetOption(CSplineProperty::kProfileCurveInUse, true);
    f.m_pProperty->SetCohesion(0.5f);
    f.m_pProperty->SetOutliers(0.25f);
    f.m_pProperty->SetParentCurveCount(2);
    f.m_pProperty->EnsureProfileCurve();

    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.LoadFromString(WriteProperty(*f.m_pProperty)));
    ASSERT_TRUE(xml.EnterChild("SplineProperty"));
    // Comparing whole lists catches a missing key, an extra key and a changed order at once.
    EXPECT_EQ(ChildNames(xml),
              (std::vector<std::string>{"Value", "Variance", "Enabled", "Cohesion", "Outliers", "CohesionScale",
                                        "CohesionOffset", "Distribution", "ForceBehaviorID", "Relative", "EnabledCombo",
                                        "CompoundParentSpline", "ProfileSpline"}));
    ASSERT_TRUE(xml.EnterChild("CompoundParentSpline"));
    // The fallback of -1 tells a missing Count attribute from a written one.
    EXPECT_EQ(xml.GetAttributeInt("Count", -1), 2);
    EXPECT_EQ(ChildNames(xml), (std::vector<std::string>{"Spline", "Spline"}));
}

TEST(CSplineProperty, NewPropertyWritesOnlyItsAlwaysKeys)
{
    SXmlFixture f;
    // Cohesion and outliers at 0, no variance, switch, combo or profile.
    f.m_pProperty->EnsureProfileCurve();
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.LoadFromString(WriteProperty(*f.m_pProperty)));
    ASSERT_TRUE(xml.EnterChild("SplineProperty"));
    // ProfileSpline is absent although the profile curve exists, because its option bit decides
    // and not the curve. CompoundParentSpline is present without any parent curve having been set.
    EXPECT_EQ(ChildNames(xml),
              (std::vector<std::string>{"Value", "CohesionScale", "CohesionOffset", "Distribution", "ForceBehaviorID",
                                        "Relative", "CompoundParentSpline"}));
    EXPECT_EQ(xml.GetChildString("Value", ""), "1");
    EXPECT_EQ(xml.GetChildString("ForceBehaviorID", ""), "-1");
    EXPECT_EQ(xml.GetChildString("Relative", ""), "true");
}

TEST(CSplineProperty, WritesCurvePointsAsWidenedDoubles)
{
    ZelBezierSpline curve;
    curve.AddControlPoint({0.0f, 0.1f}, {1.0f, 0.0f}, 0.25f);
    curve.AddControlPoint({1.0f, 1.0f}, {1.0f, 0.0f}, 0.0f);
    ZelMasterXMLInterface xml;
    xml.NewDocument("Curve", "");
    WriteCurveXml(xml, curve);
    EXPECT_EQ(ChildNames(xml), (std::vector<std::string>{"ControlPoint", "ControlPoint"}));
    // The fallback is the opposite of the expected result, so the check passes only if DrawMode is
    // really written as false.
    EXPECT_FALSE(xml.GetAttributeBool("DrawMode", true));
    ASSERT_TRUE(xml.EnterChild("ControlPoint"));
    EXPECT_EQ(ChildNames(xml), (std::vector<std::string>{"X", "Y", "TangentX", "TangentY", "Length"}));
    // 0.1 has no exact float; widened to double it becomes 0.10000000149011612, and the text must
    // carry all those digits. 0.25 is exact in both types and stays short.
    EXPECT_EQ(xml.GetChildString("Y", ""), "0.10000000149011612");
    EXPECT_EQ(xml.GetChildString("Length", ""), "0.25");
}

TEST(CSplineProperty, RoundTripsEverySavedSetting)
{
    SXmlFixture f;
    CSplineProperty& source = *f.m_pProperty;
    for (quint32 uOption : {CSplineProperty::kVarianceInUse, CSplineProperty::kHasEnableSwitch,
                            CSplineProperty::kEnableState, CSplineProperty::kHasEnabledCombo,
                            CSplineProperty::kProfileCurveInUse})
        source.SetOption(uOption, true);
    // A new property is relative, and a missing key also reads as true, so only false shows that
    // the key made the trip.
    source.SetOption(CSplineProperty::kRelative, false);
    source.SetValue(2.5f);
    source.SetVariance(0.3f);
    source.SetEnabledCombo(4);
    source.SetCohesion(0.6f);
    source.SetCohesionScale(3.0f);
    source.SetCohesionOffset(-0.4f);
    source.SetOutliers(0.2f);
    source.SetDistribution(CSplineProperty::kDistributionGaussian);
    source.SetForceBehaviorId(7);
    source.SetParentCurveCount(2);
    // Only the second parent curve is changed. The first must come back as constant one, which
    // shows that curves keep their index.
    source.GetParentCurves()[1].SetPreset(11);
    source.EnsureProfileCurve();
    source.GetProfileCurve()->SetPreset(14);

    CSplineProperty* pTarget = f.m_container.AddSpline(QStringLiteral("Target"));
    // The reader takes these keys only if the target's own bits are on, so they are set before
    // reading. kEnableState is left out on purpose: it is the saved state of the switch and has to
    // come from the document.
    for (quint32 uOption : {CSplineProperty::kVarianceInUse, CSplineProperty::kHasEnableSwitch,
                            CSplineProperty::kHasEnabledCombo, CSplineProperty::kProfileCurveInUse})
        pTarget->SetOption(uOption, true);
    ReadProperty(*pTarget, WriteProperty(source));

    EXPECT_FLOAT_EQ(pTarget->GetBaseValue(), 2.5f);
    EXPECT_FLOAT_EQ(pTarget->GetVariance(), 0.3f);
    EXPECT_TRUE(pTarget->HasOption(CSplineProperty::kEnableState));
    EXPECT_FALSE(pTarget->HasOption(CSplineProperty::kRelative));
    EXPECT_EQ(pTarget->GetEnabledCombo(), 4);
    EXPECT_FLOAT_EQ(pTarget->GetCohesion(), 0.6f);
    EXPECT_FLOAT_EQ(pTarget->GetCohesionScale(), 3.0f);
    EXPECT_FLOAT_EQ(pTarget->GetCohesionOffset(), -0.4f);
    EXPECT_FLOAT_EQ(pTarget->GetOutliers(), 0.2f);
    EXPECT_EQ(pTarget->GetDistribution(), CSplineProperty::kDistributionGaussian);
    EXPECT_EQ(pTarget->GetForceBehaviorId(), 7);
    ASSERT_EQ(pTarget->GetParentCurves().size(), 2u);
    EXPECT_TRUE(pTarget->GetParentCurves()[0].IsConstantOne());
    EXPECT_EQ(pTarget->GetParentCurves()[1] == source.GetParentCurves()[1], 1);
    ASSERT_NE(pTarget->GetProfileCurve(), nullptr);
    EXPECT_EQ(*pTarget->GetProfileCurve() == *source.GetProfileCurve(), 1);
}

TEST(CSplineProperty, ReadsParentCurvesWhereTheyAreWritten)
{
    // A new property writes its parent curves (parent levels on) while its parent-curves-in-use
    // bit is off; reading must give them back all the same.
    SXmlFixture f;
    ASSERT_FALSE(f.m_pProperty->HasOption(CSplineProperty::kParentCurvesInUse));
    f.m_pProperty->SetParentCurveCount(3);
    f.m_pProperty->GetParentCurves()[2].SetPreset(5);

    CSplineProperty* pTarget = f.m_container.AddSpline(QStringLiteral("Target"));
    ReadProperty(*pTarget, WriteProperty(*f.m_pProperty));
    ASSERT_EQ(pTarget->GetParentCurves().size(), 3u);
    // 0.75 is not what a curve left at its default constant one would give, so the third curve was
    // really read from the document.
    EXPECT_FLOAT_EQ(pTarget->GetParentCurves()[2].Evaluate(0.25f), 0.75f);

    // Without parent levels nothing is written and nothing is read.
    CSplineProperty* pNoLevels = f.m_container.AddSpline(QStringLiteral("NoLevels"));
    // kParentLevels alone decides: with it off, the in-use bit being on changes nothing for
    // reading or writing.
    pNoLevels->SetOption(CSplineProperty::kParentLevels, false);
    pNoLevels->SetOption(CSplineProperty::kParentCurvesInUse, true);
    ReadProperty(*pNoLevels, WriteProperty(*f.m_pProperty));
    EXPECT_TRUE(pNoLevels->GetParentCurves().empty());
    EXPECT_EQ(WriteProperty(*pNoLevels).find("CompoundParentSpline"), std::string::npos);
}

TEST(CSplineProperty, MissingKeysReadAsDefaults)
{
    SXmlFixture f;
    CSplineProperty& property = *f.m_pProperty;
    // Every setting changed here differs from its default, so the checks below show that a missing
    // key resets the setting instead of leaving the old value.
    property.SetOption(CSplineProperty::kRelative, false);
    property.SetCohesion(0.7f);
    property.SetOutliers(0.7f);
    property.SetValue(3.0f);
    property.SetForceBehaviorId(4);
    property.SetDistribution(1);
    ReadProperty(property, Document(""));
    EXPECT_FLOAT_EQ(property.GetBaseValue(), 1.0f);
    EXPECT_TRUE(property.HasOption(CSplineProperty::kRelative));
    EXPECT_FLOAT_EQ(property.GetCohesion(), 0.0f);
    EXPECT_FLOAT_EQ(property.GetOutliers(), 0.0f);
    EXPECT_FLOAT_EQ(property.GetCohesionScale(), 1.0f);
    EXPECT_EQ(property.GetForceBehaviorId(), -1);
    EXPECT_EQ(property.GetDistribution(), 0);
    EXPECT_TRUE(property.GetParentCurves().empty());
}

TEST(CSplineProperty, ZeroCohesionIsNotWrittenAndReadsAsZero)
{
    SXmlFixture f;
    const std::string strDocument = WriteProperty(*f.m_pProperty);
    // The closing bracket belongs to the search text; without it CohesionScale and CohesionOffset
    // would match too.
    EXPECT_EQ(strDocument.find("<Cohesion>"), std::string::npos);
    CSplineProperty* pTarget = f.m_container.AddSpline(QStringLiteral("Target"));
    // Since a zero is left out of the document, its absence has to overwrite the 0.4 held here. If
    // the reader skipped missing keys, a saved zero could never be restored.
    pTarget->SetCohesion(0.4f);
    ReadProperty(*pTarget, strDocument);
    EXPECT_FLOAT_EQ(pTarget->GetCohesion(), 0.0f);
}

TEST(CSplineProperty, ReadsKeysOnlyUnderTheirBits)
{
    SXmlFixture f;
    CSplineProperty& property = *f.m_pProperty;
    // A new property has the value bit on, so it is cleared here; the other bits this document
    // depends on start off. The first read must therefore ignore all five keys, giving the default
    // 1 rather than the 4 in the text.
    property.SetOption(CSplineProperty::kHasValue, false);
    const std::string strDocument =
        Document("<Value>4</Value><Variance>2</Variance><Enabled>true</Enabled><EnabledCombo>3</EnabledCombo>"
                 "<ProfileSpline>" + ControlPoint(0, 0) + ControlPoint(1, 1) + "</ProfileSpline>");
    ReadProperty(property, strDocument);
    EXPECT_FLOAT_EQ(property.GetBaseValue(), 1.0f);
    EXPECT_FLOAT_EQ(property.GetVariance(), 0.0f);
    EXPECT_FALSE(property.HasOption(CSplineProperty::kEnableState));
    EXPECT_EQ(property.GetEnabledCombo(), 0);
    EXPECT_EQ(property.GetProfileCurve(), nullptr);

    for (quint32 uOption : {CSplineProperty::kHasValue, CSplineProperty::kVarianceInUse,
                            CSplineProperty::kHasEnableSwitch, CSplineProperty::kHasEnabledCombo,
                            CSplineProperty::kProfileCurveInUse})
        property.SetOption(uOption, true);
    ReadProperty(property, strDocument);
    EXPECT_FLOAT_EQ(property.GetBaseValue(), 4.0f);
    EXPECT_FLOAT_EQ(property.GetVariance(), 2.0f);
    EXPECT_TRUE(property.HasOption(CSplineProperty::kEnableState));
    EXPECT_EQ(property.GetEnabledCombo(), 3);
    // With the bit on, the read creates the profile curve itself; EnsureProfileCurve was not
    // called.
    ASSERT_NE(property.GetProfileCurve(), nullptr);
    EXPECT_FLOAT_EQ(property.EvaluateProfile(0.3f), 0.3f);
}

// A file's numbers are checked as they are read, not by the commit (which skips the clamping
// while loading): what is no number keeps the value the property had, and a value beyond the range
// is clamped, each named in a warning; the read still commits.
TEST(CSplineProperty, ReadingRefusesUnusableNumbersAndClampsIntoTheRange)
{
    struct SCase
    {
        const char* m_szBody;
        float m_fValue;
        float m_fVariance;
        // Holds only the end of the warning, from the property name on; the text between the
        // opening tag and that name is not compared.
        const char* m_szWarning; // null: none
    };
    // A missing key and an unusable number differ: without a Variance key the variance becomes 0,
    // while -inf leaves the earlier 0.25. Likewise 5 is clamped to the upper limit 2, but nan
    // keeps 1.25. 1e39 is a valid double above the float maximum of about 3.4e38, so it turns into
    // inf and is refused, not clamped.
    const SCase aCases[] = {
        {"<Value>1.5</Value><Variance>0.5</Variance>", 1.5f, 0.5f, nullptr},
        {"<Value>5</Value>", 2.0f, 0.0f, "Spine:Length] holds the value 5, outside 0 to 2; it was clamped to 2.\n"},
        {"<Value>-1</Value>", 0.0f, 0.0f, "Spine:Length] holds the value -1, outside 0 to 2; it was clamped to 0.\n"},
        {"<Value>nan</Value>", 1.25f, 0.0f, "Spine:Length] holds the unusable value nan; it keeps 1.25.\n"},
        // Beyond what a float holds.
        {"<Value>1e39</Value>", 1.25f, 0.0f, "Spine:Length] holds the unusable value inf; it keeps 1.25.\n"},
        {"<Value>1</Value><Variance>-inf</Variance>", 1.0f, 0.25f,
         "Spine:Length] holds the unusable variance -inf; it keeps 0.25.\n"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szBody);
        SXmlFixture f;
        f.m_pProperty->SetOption(CSplineProperty::kVarianceInUse, true);
        f.m_pProperty->SetValueRange(0.0f, 2.0f);
        f.m_pProperty->SetValue(1.25f);
        f.m_pProperty->SetVariance(0.25f);
        f.m_container.Refresh();
        // Drops whatever the setup printed, so that the text taken after the read holds only the
        // read's own output.
        f.m_app.TakeText();
        ReadProperty(*f.m_pProperty, Document(c.m_szBody));
        EXPECT_FLOAT_EQ(f.m_pProperty->GetBaseValue(), c.m_fValue);
        EXPECT_FLOAT_EQ(f.m_pProperty->GetVariance(), c.m_fVariance);
        // The read counts as a change even when its number was refused and the old value stayed.
        EXPECT_TRUE(f.m_container.IsDirty());
        EXPECT_TRUE(f.m_pProperty->IsChanged());
        const std::string strText = f.m_app.TakeText();
        if (c.m_szWarning == nullptr)
            EXPECT_EQ(strText, "");
        else
            EXPECT_TRUE(strText.starts_with("<warning>[") && strText.ends_with(c.m_szWarning)) << strText;
    }
}

// A curve with a point that is no number keeps the shape it had; a point far outside the unit
// square is clamped. Both are named.
TEST(CSplineProperty, CurvePointsThatAreNoNumbersKeepTheCurve)
{
    struct SCase
    {
        const char* m_szName;
        std::string m_strCurve;
        float m_fAtHalf;
        const char* m_szWarning;
    };
    // 999 numbers plus this one make the required 1000, so the count is right and the refusal can
    // only come from the entry that overflows to infinity.
    const std::string strDrawnInfinity = DrawnCurve(Numbers(999, "0.5") + "1e999999999");
    const SCase aCases[] = {
        {"NaN point", "<Spline>" + ControlPoint(0, 0) + "<ControlPoint><X>1</X><Y>nan</Y></ControlPoint></Spline>", 0.5f,
         "Spine:Length] holds the unusable curve point nan; the curve keeps its shape.\n"},
        {"infinite drawn entry", strDrawnInfinity, 0.5f,
         "Spine:Length] holds the unusable curve point inf; the curve keeps its shape.\n"},
        {"huge point", "<Spline>" + ControlPoint(0, 0) + "<ControlPoint><X>1</X><Y>1e38</Y></ControlPoint></Spline>",
         5.0e7f, "Spine:Length] holds the curve point 1e+38; it was clamped to 1e+08.\n"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SXmlFixture f;
        // Makes sure there is a curve, since front() on an empty vector is undefined. With Count
        // at 1 in the document, this same curve is the one read over, and its old shape can be
        // kept.
        f.m_pProperty->EnsureParentCurve();
        f.m_pProperty->GetParentCurves().front() = ZelBezierSpline(0.0f, 0.0f, 1.0f, 0.0f);
        f.m_app.TakeText();
        ReadProperty(*f.m_pProperty,
                     Document("<CompoundParentSpline Count=\"1\">" + c.m_strCurve + "</CompoundParentSpline>"));
        ASSERT_EQ(f.m_pProperty->GetParentCurves().size(), 1u);
        const ZelBezierSpline& curve = f.m_pProperty->GetParentCurves().front();
        // The held curve gives 0.5 in the middle, as the drawn entries would. The draw mode tells
        // whether the refused table was taken.
        EXPECT_FALSE(curve.IsDrawMode());
        // The tolerance scales with the value: the huge point is clamped to 1e8, so the middle of
        // the line from 0 lies at 5e7 and may be off by 5e4, while 0.5 may be off by 0.0005.
        EXPECT_NEAR(curve.Evaluate(0.5f), c.m_fAtHalf, c.m_fAtHalf * 1e-3f);
        const std::string strText = f.m_app.TakeText();
        EXPECT_TRUE(strText.starts_with("<warning>[") && strText.ends_with(c.m_szWarning)) << strText;
    }
}

TEST(CSplineProperty, CompoundCountWithFewerCurvesKeepsTheRestAtMax)
{
    SXmlFixture f;
    // The Other element between the curves is skipped without using up an index, so the second
    // curve lands at 1 and not at 2. The third has no element and stays at constant one.
    ReadProperty(*f.m_pProperty,
                 Document("<CompoundParentSpline Count=\"3\"><Spline>" + ControlPoint(0, 0) + ControlPoint(1, 1) +
                          "</Spline><Other/><spline>" + ControlPoint(0, 1) + ControlPoint(1, 0) +
                          "</spline></CompoundParentSpline>"));
    const std::vector<ZelBezierSpline>& aCurves = f.m_pProperty->GetParentCurves();
    ASSERT_EQ(aCurves.size(), 3u);
    EXPECT_FLOAT_EQ(aCurves[0].Evaluate(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(aCurves[1].Evaluate(0.25f), 0.75f); // name compared ignoring case
    EXPECT_TRUE(aCurves[2].IsConstantOne());
}

TEST(CSplineProperty, ReadsParentCurveCounts)
{
    struct SCase
    {
        const char* m_szName;
        std::string m_strBody;
        size_t m_nCurves;
        bool m_bWarns;
    };
    const std::string strCurve = ControlPoint(0, 0) + ControlPoint(1, 1);
    // A count of 0 or none still gives one curve, and the count limits how many elements are read.
    // The older form needs level + 1 curves, so level 2 gives 3. Negative or huge numbers are
    // refused with a warning and no curves: 4294967295 would become -1 in 32 bits, and level
    // 2147483647 plus one does not fit an int.
    const SCase aCases[] = {
        {"count 0 gives one curve", "<CompoundParentSpline Count=\"0\"/>", 1, false},
        {"no count gives one curve", "<CompoundParentSpline/>", 1, false},
        {"count stops reading", "<CompoundParentSpline Count=\"1\"><Spline>" + strCurve + "</Spline><Spline>" +
                                    strCurve + "</Spline></CompoundParentSpline>",
         1, false},
        {"older single curve at its level", "<ParentLevel>2</ParentLevel><ParentSpline>" + strCurve + "</ParentSpline>",
         3, false},
        {"negative count", "<CompoundParentSpline Count=\"-1\"/>", 0, true},
        {"huge count", "<CompoundParentSpline Count=\"2000000000\"/>", 0, true},
        {"count past the integer range", "<CompoundParentSpline Count=\"4294967295\"/>", 0, true},
        {"negative level", "<ParentLevel>-1</ParentLevel><ParentSpline>" + strCurve + "</ParentSpline>", 0, true},
        {"huge level", "<ParentLevel>2147483647</ParentLevel><ParentSpline>" + strCurve + "</ParentSpline>", 0, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SXmlFixture f;
        f.m_app.TakeText();
        ReadProperty(*f.m_pProperty, Document(c.m_strBody));
        EXPECT_EQ(f.m_pProperty->GetParentCurves().size(), c.m_nCurves);
        const std::string strPrinted = f.m_app.TakeText();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. It also fails when a case that should be quiet prints a warning.
        EXPECT_EQ(strPrinted.rfind("<warning>[", 0) == 0, c.m_bWarns) << strPrinted;
    }
}

TEST(CSplineProperty, OlderSingleParentCurveReadsIntoItsLevel)
{
    SXmlFixture f;
    ReadProperty(*f.m_pProperty, Document("<ParentLevel>1</ParentLevel><ParentSpline>" + ControlPoint(0, 1) +
                                          ControlPoint(1, 0) + "</ParentSpline>"));
    // Level 1 is a zero-based index, so two curves are needed. The one before it is filled with
    // constant one.
    ASSERT_EQ(f.m_pProperty->GetParentCurves().size(), 2u);
    EXPECT_TRUE(f.m_pProperty->GetParentCurves()[0].IsConstantOne());
    EXPECT_FLOAT_EQ(f.m_pProperty->GetParentCurves()[1].Evaluate(0.25f), 0.75f);
}

TEST(CSplineProperty, ReadingAppliesTheParentCascade)
{
    SXmlFixture f;
    const std::string strMax = ControlPoint(0, 1) + ControlPoint(1, 1);
    ReadProperty(*f.m_pProperty,
                 Document("<ParentCascade>0.5</ParentCascade><CompoundParentSpline Count=\"3\"><Spline>" + strMax +
                          "</Spline><Spline>" + strMax + "</Spline><Spline>" + ControlPoint(0, 1) +
                          ControlPoint(1, 0) + "</Spline></CompoundParentSpline>"));
    // The bit records that the cascade has been worked into the curves.
    EXPECT_TRUE(f.m_pProperty->HasOption(CSplineProperty::kParentCascadeApplied));
    const std::vector<ZelBezierSpline>& aCurves = f.m_pProperty->GetParentCurves();
    ASSERT_EQ(aCurves.size(), 3u);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(aCurves[size_t(i)].Evaluate(0.0f), 1.0f);
        EXPECT_FLOAT_EQ(aCurves[size_t(i)].Evaluate(1.0f), 0.5f);
    }
    EXPECT_FLOAT_EQ(aCurves[2].Evaluate(1.0f), 0.0f);
}

TEST(CSplineProperty, CurveWithoutPointsReadsAsMax)
{
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.LoadFromString("<Curve><Other/></Curve>"));
    ZelBezierSpline curve;
    // The curve already holds a preset, so the read has to replace its content even though it
    // finds no point.
    curve.SetPreset(4);
    ReadCurveXml(xml, curve);
    EXPECT_TRUE(curve.IsConstantOne());
    // The reader must end on the element it started from, because its caller goes on from that
    // position.
    EXPECT_EQ(xml.GetName(), "Curve");
}

TEST(CSplineProperty, ControlPointKeysHaveDefaults)
{
    ZelMasterXMLInterface xml;
    // The first point is empty and in lower case: it must still count as a point, with every key
    // at its default. The default length is 0.001, not 0.
    ASSERT_TRUE(xml.LoadFromString("<Curve><controlpoint/><ControlPoint><X>1</X><Y>0.5</Y></ControlPoint></Curve>"));
    ZelBezierSpline curve;
    ReadCurveXml(xml, curve);
    const std::vector<ZelBezierSpline::SControlPoint>& aPoints = curve.GetControlPoints();
    ASSERT_EQ(aPoints.size(), 2u);
    EXPECT_FLOAT_EQ(aPoints[0].m_fX, 0.0f);
    EXPECT_FLOAT_EQ(aPoints[0].m_fY, 0.0f);
    EXPECT_FLOAT_EQ(aPoints[0].m_fTangentX, 1.0f);
    EXPECT_FLOAT_EQ(aPoints[0].m_fTangentY, 0.0f);
    EXPECT_FLOAT_EQ(aPoints[0].m_fLength, 0.001f);
    EXPECT_FLOAT_EQ(aPoints[1].m_fX, 1.0f);
    EXPECT_FLOAT_EQ(aPoints[1].m_fY, 0.5f);
}

TEST(CSplineProperty, DrawnCurveRoundTrips)
{
    ZelBezierSpline curve;
    curve.SetPreset(4);
    curve.SetDrawMode(true);
    // Entry 0 is -0.2 and entry 1 is about -0.0765, which gives the start of the text checked
    // below. Entries 3 and 4 are large and small enough to be written with an exponent.
    for (int k = 0; k < ZelBezierSpline::c_nTableSize; ++k)
    {
        float fY = float(k % 7) * 0.1234567f - 0.2f;
        if (k == 3)
            fY = 2.5e7f;
        else if (k == 4)
            fY = 1.5e-5f;
        // The text holds only the heights. On reading, the position follows from the index, so
        // entry k has to lie at k / 1000 for the round trip to match.
        curve.SetDrawnEntry(k, float(k) / 1000.0f, fY);
    }

    ZelMasterXMLInterface xml;
    xml.NewDocument("Curve", "");
    WriteCurveXml(xml, curve);
    EXPECT_TRUE(xml.GetAttributeBool("DrawMode", false));
    const std::string strText = xml.GetChildString("DrawnCurve", "");
    EXPECT_EQ(strText.substr(0, 10), "-0.2 -0.07");
    EXPECT_EQ(strText.back(), ' ');
    // Exponents have two digits and no plus sign: 2.5e7 is written as 2.5e07.
    EXPECT_NE(strText.find(" 2.5e07 1.5e-05 "), std::string::npos);
    EXPECT_EQ(strText.find('+'), std::string::npos);

    ZelBezierSpline read;
    ReadCurveXml(xml, read);
    ASSERT_TRUE(read.IsDrawMode());
    ASSERT_EQ(read.GetTable().size(), size_t(ZelBezierSpline::c_nTableSize));
    for (int k = 0; k < ZelBezierSpline::c_nTableSize; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(read.GetTable()[size_t(k)].m_fX, float(k) / 1000.0f);
        EXPECT_NEAR(read.GetTable()[size_t(k)].m_fY, curve.GetTable()[size_t(k)].m_fY, 1e-7f);
    }
    // The control points are saved along with the drawn table, so a drawn curve does not lose
    // them.
    EXPECT_EQ(read.GetControlPoints().size(), curve.GetControlPoints().size());
}

TEST(CSplineProperty, DrawnCurveNeedsExactlyAThousandNumbers)
{
    struct SCase
    {
        const char* m_szName;
        std::string m_strText;
        bool m_bDrawn;
        float m_fLast;
    };
    const std::string str999 = Numbers(999, "0.5");
    // Each text adds its ending to 999 numbers, so one more valid number completes the table. A
    // blank after the exponent letter is passed over, making "2e 2" one number, 200, and not two.
    // "0e999" is plain zero despite its exponent. A comma, letters, a lone sign or an exponent
    // without digits refuses the whole table.
    const SCase aCases[] = {
        {"999 numbers", str999, false, 0.0f},
        {"1001 numbers", str999 + "1 2", false, 0.0f},
        {"blank separated", str999 + "0.25", true, 0.25f},
        {"tabs and line ends", str999 + "\t\r\n0.25\r\n", true, 0.25f},
        {"plus sign", str999 + "+0.25", true, 0.25f},
        {"minus sign", str999 + "-0.25", true, -0.25f},
        {"integral with a point", str999 + "1.", true, 1.0f},
        {"three-digit exponent", str999 + "1.5e-005", true, 1.5e-5f},
        {"upper-case exponent", str999 + "2.5E-2", true, 0.025f},
        {"blank inside the exponent", str999 + "2e 2", true, 200.0f},
        {"plus in the exponent", str999 + "2e+2", true, 200.0f},
        {"letters", str999 + "abc", false, 0.0f},
        {"a comma", str999 + "0,25", false, 0.0f},
        {"exponent without digits", str999 + "2e", false, 0.0f},
        {"a lone sign", str999 + "-", false, 0.0f},
        {"zero with a huge exponent", str999 + "0e999", true, 0.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CCaptureConsoleApp app;
        ZelMasterXMLInterface xml;
        ASSERT_TRUE(xml.LoadFromString(DrawnCurve(c.m_strText)));
        ZelBezierSpline curve;
        ReadCurveXml(xml, curve);
        EXPECT_EQ(curve.IsDrawMode(), c.m_bDrawn);
        // A refused table prints this one line, and an accepted one prints nothing.
        EXPECT_EQ(app.TakeText(), c.m_bDrawn ? "" : "doh!\n");
        if (c.m_bDrawn)
        {
            EXPECT_FLOAT_EQ(curve.GetTable()[0].m_fY, 0.5f);
            EXPECT_FLOAT_EQ(curve.GetTable()[999].m_fY, c.m_fLast);
        }
        else
        {
            // Point mode keeps the control points read.
            EXPECT_FLOAT_EQ(curve.Evaluate(0.3f), 0.3f);
        }
    }
}

TEST(CSplineProperty, ReadingLeavesDrawModeOfTheCurveBefore)
{
    ZelBezierSpline curve;
    curve.SetPreset(1);
    // The document has no DrawMode attribute. Its absence must switch the mode off, or the old
    // table would hide the points just read.
    curve.SetDrawMode(true);
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.LoadFromString("<Curve>" + ControlPoint(0, 0) + ControlPoint(1, 1) + "</Curve>"));
    ReadCurveXml(xml, curve);
    EXPECT_FALSE(curve.IsDrawMode());
    EXPECT_FLOAT_EQ(curve.Evaluate(0.3f), 0.3f);
}

// A curve read back over the very points it holds may keep its table, but only a table as an
// evaluation builds it: one raised for a distribution is built again.
TEST(CSplineProperty, CurveReadOverItsOwnPointsEvaluatesAsAFreshOne)
{
    SXmlFixture f;
    f.m_pProperty->SetOption(CSplineProperty::kProfileCurveInUse, true);
    f.m_pProperty->EnsureProfileCurve();
    f.m_pProperty->GetProfileCurve()->SetPreset(14);
    const std::string strDocument = WriteProperty(*f.m_pProperty);

    // The reference: its curve comes from the document alone and had no table of its own before
    // the read.
    CSplineProperty* pFresh = f.m_container.AddSpline(QStringLiteral("Fresh"));
    pFresh->SetOption(CSplineProperty::kProfileCurveInUse, true);
    ReadProperty(*pFresh, strDocument);
    ASSERT_NE(pFresh->GetProfileCurve(), nullptr);

    for (const float fPower : {1.0f, 2.0f})
    {
        // Each pass takes a new property, so the table raised in one pass cannot reach the other.
        CSplineProperty* pHeld = f.m_container.AddSpline(QStringLiteral("Held"));
        pHeld->SetOption(CSplineProperty::kProfileCurveInUse, true);
        pHeld->EnsureProfileCurve();
        pHeld->GetProfileCurve()->SetPreset(14);
        // Evaluating builds the table, so the read that follows finds one it could keep.
        EXPECT_EQ(pHeld->GetProfileCurve()->Evaluate(0.5f), pFresh->GetProfileCurve()->Evaluate(0.5f));
        // With power 1 the table stays as the evaluation built it. With power 2 BuildDistribution
        // raises it, and keeping that table over the unchanged points would give wrong values
        // after the read.
        if (fPower != 1.0f)
        {
            std::vector<float> afPositions;
            pHeld->GetProfileCurve()->BuildDistribution(8, afPositions, fPower);
        }
        ReadProperty(*pHeld, strDocument);
        for (int i = 0; i <= 100; ++i)
        {
            const float fX = float(i) / 100.0f;
            // Compared exactly rather than within a tolerance: the same points must give the same
            // table, so even a small difference means that a stale one was kept.
            EXPECT_EQ(pHeld->GetProfileCurve()->Evaluate(fX), pFresh->GetProfileCurve()->Evaluate(fX))
                << "power " << fPower << " at " << fX;
        }
        EXPECT_EQ(pHeld->GetProfileCurve()->GetMaximum(), pFresh->GetProfileCurve()->GetMaximum());
    }
}
