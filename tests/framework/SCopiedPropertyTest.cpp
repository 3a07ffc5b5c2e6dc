/*
 * Checks copying property values between containers through records. CapturePropertyValue appends
 * a record for a property, and ApplyTo later writes that record onto the properties in a list that
 * share its name and kind. The list is more than input: pasting a table adds missing rows to the
 * table and appends their cells to the list, so records applied afterwards can find them. For this
 * reason records have to be applied in container order, all against the same list.
 */
#include "framework/SCopiedProperty.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelPropertyContainer.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Smallest concrete container the tests can fill: it supplies the two identity overrides and
// shortcuts for the property kinds that need more than CreateProperty.
class CValueContainer : public ZelPropertyContainer
{
public:
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("TestContainer"); }

    CSplineProperty* AddSpline(const QString& strName)
    {
        CSplineProperty* pProperty = new CSplineProperty(strName, this);
        AddProperty(pProperty);
        return pProperty;
    }

    // Two columns, an integer and a real, with the given number of rows.
    ZelMultiProperty* AddMeshTable(int nRows)
    {
        // The %d in each column pattern becomes the row's number, counted from 0, so the second
        // row's cells are named Meshes:1:Geometry and Meshes:1:Weight. The table starts without
        // rows; the loop below adds them.
        ZelMultiProperty* pTable = CreateMultiProperty(QStringLiteral("Meshes"),
                                                       {QStringLiteral(":%d:Geometry"), QStringLiteral(":%d:Weight")},
                                                       {PT_INTEGER, PT_REAL}, 1);
        for (int i = 0; i < nRows; ++i)
            pTable->AddRow();
        return pTable;
    }

    // The result is a snapshot of pointers, taken at the time of the call. It holds a table's
    // cells as well as the table itself, and rows added later appear in it only if someone appends
    // them.
    std::vector<ZelProperty*> AllProperties() const
    {
        std::vector<ZelProperty*> apProperties;
        GetProperties(apProperties, false);
        return apProperties;
    }
};

// Keeps the container's order, in which a table comes before its cells. Pasting relies on that:
// the table's record makes the rows that the cells' records then look up by name.
std::vector<SCopiedProperty> CaptureAll(const CValueContainer& container)
{
    std::vector<SCopiedProperty> aRecords;
    for (ZelProperty* pProperty : container.AllProperties())
        CapturePropertyValue(pProperty, aRecords);
    return aRecords;
}

} // namespace

TEST(SCopiedProperty, CapturesNothingForNull)
{
    std::vector<SCopiedProperty> aRecords;
    CapturePropertyValue(nullptr, aRecords);
    EXPECT_TRUE(aRecords.empty());
}

TEST(SCopiedProperty, CapturesValueTypeAndEnumeration)
{
    // Declared before the container, here and in the tests below, so that it is destroyed after
    // it: locals go in reverse order.
    CCaptureConsoleApp app;
    CValueContainer container;
    ZelProperty* pChoice = container.CreateProperty(QStringLiteral("Shape:Kind"), PT_INTEGER, 1);
    pChoice->SetEnumeration({QStringLiteral("Round"), QStringLiteral("Flat")}, {10, 20});
    // The enumeration has its own values, so the record is expected to hold the stored number 20
    // and not the position 1 of "Flat".
    pChoice->SetInt(20);

    std::vector<SCopiedProperty> aRecords;
    CapturePropertyValue(pChoice, aRecords);
    ASSERT_EQ(aRecords.size(), 1u);
    const SCopiedProperty& record = aRecords[0];
    EXPECT_EQ(record.m_strName, QStringLiteral("Shape:Kind"));
    EXPECT_EQ(record.m_rawValue.GetInt(), 20);
    EXPECT_EQ(record.m_nType, PT_INTEGER);
    EXPECT_TRUE(record.m_bHasEnumNames);
    EXPECT_EQ(record.m_astrEnumNames, (QStringList{QStringLiteral("Round"), QStringLiteral("Flat")}));
    EXPECT_EQ(record.m_anEnumValues, (QList<qint32>{10, 20}));
    EXPECT_FALSE(record.m_bSpline);
    EXPECT_FALSE(record.m_bMultiProperty);
}

TEST(SCopiedProperty, CapturesValueAfterBringingItUpToDate)
{
    CCaptureConsoleApp app;
    CValueContainer container;
    ZelProperty* pChoice = container.CreateProperty(QStringLiteral("Shape:Kind"), PT_INTEGER, 1);
    pChoice->SetEnumeration({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, {});
    // Without explicit values the three names stand for 0, 1 and 2, so 5 is out of range.
    // Capturing brings the property up to date before it copies the value, which pulls 5 back to
    // 2.
    pChoice->SetRawValue(5);

    std::vector<SCopiedProperty> aRecords;
    CapturePropertyValue(pChoice, aRecords);
    ASSERT_EQ(aRecords.size(), 1u);
    EXPECT_EQ(aRecords[0].m_rawValue.GetInt(), 2);
    EXPECT_TRUE(aRecords[0].m_anEnumValues.isEmpty());
}

TEST(SCopiedProperty, CapturesSplineValuesAndCurves)
{
    CCaptureConsoleApp app;
    CValueContainer container;
    CSplineProperty* pSpline = container.AddSpline(QStringLiteral("Spine:Length"));
    pSpline->SetValue(3.0f);
    pSpline->SetVariance(0.5f);
    pSpline->SetParentCurveCount(2);
    pSpline->GetParentCurves()[1].SetPreset(5);
    pSpline->SetOption(CSplineProperty::kEnableState, true);
    // Shows that no profile curve exists yet, so the one found after the capture must have been
    // made by it. Capturing can therefore change its source.
    ASSERT_EQ(pSpline->GetProfileCurve(), nullptr);

    std::vector<SCopiedProperty> aRecords;
    CapturePropertyValue(pSpline, aRecords);
    ASSERT_EQ(aRecords.size(), 1u);
    const SCopiedProperty& record = aRecords[0];
    EXPECT_TRUE(record.m_bSpline);
    EXPECT_FLOAT_EQ(record.m_fValue, 3.0f);
    EXPECT_FLOAT_EQ(record.m_fVariance, 0.5f);
    ASSERT_EQ(record.m_aParentCurves.size(), 2u);
    EXPECT_EQ(record.m_aParentCurves[1] == pSpline->GetParentCurves()[1], 1);
    // Capturing gives the property its profile curve.
    ASSERT_NE(pSpline->GetProfileCurve(), nullptr);
    EXPECT_TRUE(record.m_profileCurve.IsConstantOne());
    EXPECT_TRUE(record.m_bEnableSwitch);
    EXPECT_FALSE(record.m_bMultiProperty);
}

TEST(SCopiedProperty, PastesOntoEveryPropertyOfTheName)
{
    CCaptureConsoleApp app;
    CValueContainer source;
    ZelProperty* pFlag = source.CreateProperty(QStringLiteral("Geometry:Visible"), PT_BOOLEAN, 1);
    pFlag->SetBool(true);
    std::vector<SCopiedProperty> aRecords;
    CapturePropertyValue(pFlag, aRecords);

    CValueContainer target;
    // Names need not be unique within a container. Both properties called Geometry:Visible must
    // take the value, so the search may not stop at the first match.
    ZelProperty* pFirst = target.CreateProperty(QStringLiteral("Geometry:Visible"), PT_BOOLEAN, 1);
    ZelProperty* pOther = target.CreateProperty(QStringLiteral("Geometry:Hidden"), PT_BOOLEAN, 1);
    ZelProperty* pSecond = target.CreateProperty(QStringLiteral("Geometry:Visible"), PT_BOOLEAN, 1);
    std::vector<ZelProperty*> apProperties = target.AllProperties();
    aRecords[0].ApplyTo(apProperties);
    EXPECT_TRUE(pFirst->GetBool());
    EXPECT_TRUE(pSecond->GetBool());
    EXPECT_FALSE(pOther->GetBool());
    // A plain value adds nothing to the list; only a table that gains rows does.
    EXPECT_EQ(apProperties.size(), 3u);
}

TEST(SCopiedProperty, NameMatchingNothingChangesNothing)
{
    CCaptureConsoleApp app;
    CValueContainer source;
    ZelProperty* pValue = source.CreateProperty(QStringLiteral("Spine:Radius"), PT_REAL, 1);
    pValue->SetReal(4.0);
    std::vector<SCopiedProperty> aRecords;
    CapturePropertyValue(pValue, aRecords);

    CValueContainer target;
    // Differs from the record's name in case alone, which is enough for no match.
    ZelProperty* pCased = target.CreateProperty(QStringLiteral("spine:radius"), PT_REAL, 1);
    // Leaves the container clean, so the IsDirty check after the paste reports on the paste alone
    // and not on the setup above.
    target.Refresh();
    std::vector<ZelProperty*> apProperties = target.AllProperties();
    aRecords[0].ApplyTo(apProperties);
    EXPECT_FALSE(target.IsDirty());
    EXPECT_EQ(pCased->GetReal(), 0.0);
}

TEST(SCopiedProperty, PastesSplineValuesCurvesAndSwitch)
{
    CCaptureConsoleApp app;
    CValueContainer source;
    CSplineProperty* pSource = source.AddSpline(QStringLiteral("Spine:Length"));
    pSource->SetValue(3.0f);
    pSource->SetVariance(0.5f);
    pSource->SetParentCurveCount(2);
    pSource->GetParentCurves()[0].SetPreset(9);
    pSource->EnsureProfileCurve();
    pSource->GetProfileCurve()->SetPreset(11);
    pSource->SetOption(CSplineProperty::kEnableState, true);
    std::vector<SCopiedProperty> aRecords;
    CapturePropertyValue(pSource, aRecords);

    CValueContainer target;
    CSplineProperty* pTarget = target.AddSpline(QStringLiteral("Spine:Length"));
    // Four curves against the two captured: the paste replaces the whole set, so two must remain
    // and not four.
    pTarget->SetParentCurveCount(4);
    // Cohesion has no place in the record, so this value has to survive the paste.
    pTarget->SetCohesion(0.3f);
    target.Refresh();
    std::vector<ZelProperty*> apProperties = target.AllProperties();
    aRecords[0].ApplyTo(apProperties);

    EXPECT_TRUE(target.IsDirty());
    EXPECT_FLOAT_EQ(pTarget->GetBaseValue(), 3.0f);
    EXPECT_FLOAT_EQ(pTarget->GetVariance(), 0.5f);
    ASSERT_EQ(pTarget->GetParentCurves().size(), 2u);
    EXPECT_EQ(pTarget->GetParentCurves()[0] == pSource->GetParentCurves()[0], 1);
    ASSERT_NE(pTarget->GetProfileCurve(), nullptr);
    EXPECT_EQ(*pTarget->GetProfileCurve() == *pSource->GetProfileCurve(), 1);
    EXPECT_TRUE(pTarget->HasOption(CSplineProperty::kEnableState));
    // Only what was captured changes.
    EXPECT_FLOAT_EQ(pTarget->GetCohesion(), 0.3f);
}

TEST(SCopiedProperty, EmptyProfileCurvePastesAsMax)
{
    CCaptureConsoleApp app;
    CValueContainer target;
    CSplineProperty* pTarget = target.AddSpline(QStringLiteral("Spine:Length"));
    pTarget->EnsureProfileCurve();
    pTarget->GetProfileCurve()->SetPreset(4);
    // Built by hand because capturing first gives the spline a profile curve, so a captured record
    // would not have an empty one. Pasting the empty curve must replace preset 4 by the constant
    // one, not leave the target with a curve without content.
    SCopiedProperty record;
    record.m_strName = QStringLiteral("Spine:Length");
    record.m_bSpline = true;
    record.m_fValue = 1.0f;
    std::vector<ZelProperty*> apProperties = target.AllProperties();
    record.ApplyTo(apProperties);
    EXPECT_TRUE(pTarget->GetProfileCurve()->IsConstantOne());
}

TEST(SCopiedProperty, RecordOfAnotherKindIsNotPasted)
{
    CCaptureConsoleApp app;
    CValueContainer source;
    ZelProperty* pReal = source.CreateProperty(QStringLiteral("Spine:Length"), PT_REAL, 1);
    pReal->SetReal(4.0);
    CSplineProperty* pSourceSpline = source.AddSpline(QStringLiteral("Spine:Radius"));
    pSourceSpline->SetValue(6.0f);
    std::vector<SCopiedProperty> aRecords;
    CapturePropertyValue(pReal, aRecords);
    CapturePropertyValue(pSourceSpline, aRecords);

    // The same names, the kinds the other way round.
    CValueContainer target;
    // Each name now matches a record of the other kind. The name alone must not be enough: a real
    // number has no variance or curves to give a spline, and a plain property has nowhere to keep
    // them.
    CSplineProperty* pSpline = target.AddSpline(QStringLiteral("Spine:Length"));
    pSpline->SetValue(2.0f);
    pSpline->SetParentCurveCount(1);
    ZelProperty* pPlain = target.CreateProperty(QStringLiteral("Spine:Radius"), PT_REAL, 1);
    pPlain->SetReal(5.0);
    target.Refresh();

    std::vector<ZelProperty*> apProperties = target.AllProperties();
    for (const SCopiedProperty& record : aRecords)
        record.ApplyTo(apProperties);
    // Equal values would not prove that nothing was written; a clean container shows that the
    // paste did not touch the properties at all.
    EXPECT_FALSE(target.IsDirty());
    EXPECT_FLOAT_EQ(pSpline->GetBaseValue(), 2.0f);
    EXPECT_EQ(pSpline->GetParentCurves().size(), 1u);
    EXPECT_EQ(pPlain->GetReal(), 5.0);
}

TEST(SCopiedProperty, MultiPropertyRowsGrowButNeverShrink)
{
    CCaptureConsoleApp app;
    CValueContainer source;
    std::vector<SCopiedProperty> aRecords;
    CapturePropertyValue(source.AddMeshTable(3), aRecords);
    ASSERT_EQ(aRecords.size(), 1u);
    EXPECT_TRUE(aRecords[0].m_bMultiProperty);
    EXPECT_EQ(aRecords[0].m_nRowCount, 3);

    struct SCase
    {
        int m_nRows;
        int m_nRowsAfter;
        size_t m_nAppended;
    };
    // The record holds 3 rows. A table with 1 row gains 2, and with two columns that makes 4 new
    // cells in the list. A table with 5 rows keeps them all, since pasting does not delete rows.
    // The same record serves each case, so applying it must not use it up.
    const SCase aCases[] = {{1, 3, 4}, {3, 3, 0}, {5, 5, 0}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nRows);
        CValueContainer target;
        ZelMultiProperty* pTable = target.AddMeshTable(c.m_nRows);
        std::vector<ZelProperty*> apProperties = target.AllProperties();
        const size_t nBefore = apProperties.size();
        aRecords[0].ApplyTo(apProperties);
        EXPECT_EQ(pTable->GetRowCount(), c.m_nRowsAfter);
        ASSERT_EQ(apProperties.size(), nBefore + c.m_nAppended);
        if (c.m_nAppended > 0)
        {
            // The new rows' children, row by row in column order.
            EXPECT_EQ(apProperties[nBefore]->GetName(), QStringLiteral("Meshes:1:Geometry"));
            EXPECT_EQ(apProperties[nBefore + 1]->GetName(), QStringLiteral("Meshes:1:Weight"));
            // The four new cells sit at offsets 0 to 3: row 1 Geometry, row 1 Weight, row 2
            // Geometry, row 2 Weight.
            EXPECT_EQ(apProperties[nBefore + 3]->GetName(), QStringLiteral("Meshes:2:Weight"));
        }
    }
}

TEST(SCopiedProperty, RecordsInContainerOrderFillTheNewRows)
{
    CCaptureConsoleApp app;
    CValueContainer source;
    ZelMultiProperty* pSourceTable = source.AddMeshTable(2);
    pSourceTable->GetChild(0, 0)->SetInt(11);
    pSourceTable->GetChild(1, 0)->SetInt(12);
    pSourceTable->GetChild(1, 1)->SetReal(0.75);
    const std::vector<SCopiedProperty> aRecords = CaptureAll(source);

    CValueContainer target;
    // Starts without rows, so the list holds no cells at first and the cell records have nothing
    // to match until the table's record has been applied.
    ZelMultiProperty* pTable = target.AddMeshTable(0);
    std::vector<ZelProperty*> apProperties = target.AllProperties();
    // The loop runs over the records and not over the list, so the list may grow, and its storage
    // move, during a call to ApplyTo.
    for (const SCopiedProperty& record : aRecords)
        record.ApplyTo(apProperties);

    ASSERT_EQ(pTable->GetRowCount(), 2);
    EXPECT_EQ(pTable->GetChild(0, 0)->GetInt(), 11);
    EXPECT_EQ(pTable->GetChild(1, 0)->GetInt(), 12);
    EXPECT_EQ(pTable->GetChild(1, 1)->GetReal(), 0.75);
}
