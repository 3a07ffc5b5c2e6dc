/*
 * Checks how a parameter turns a property record into an editor property and keeps that property
 * in step with the edits. The record's type and flags pick the kind of property, the node can then
 * find it by key, and the parameter stays bound to it. On loading, m_nEditIndex selects an entry
 * of the edit list passed in and its value goes to the property; with index -1 a neutral value
 * goes there instead. The static fill methods build choice lists from the assets on hand and
 * replace a stored choice they do not accept.
 */
#include "nodes/SNodeParameter.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMultiProperty.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/nodes/ProbeNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using NodeBaseTests::CProbeNode;

namespace
{
using Record = SPropertyTemplate;

// Flags stay at their defaults, so each test sets just the bits it is about.
Record MakeRecord(const char* pszKey, int nType)
{
    Record record;
    record.m_strKey = QString::fromLatin1(pszKey);
    record.m_nType = nType;
    return record;
}

// The single entry sits at index 0, so a parameter reads it once its m_nEditIndex is 0.
std::vector<SNodeEdit> OneEdit(std::int32_t nValue)
{
    std::vector<SNodeEdit> aEdits(1);
    aEdits[0].m_value.SetInt(nValue);
    return aEdits;
}

// GetEnumeration fills both lists in one call; this keeps the names and drops the values.
QStringList EnumNames(ZelProperty* pProperty)
{
    QStringList astrNames;
    QList<qint32> anValues;
    pProperty->GetEnumeration(astrNames, anValues);
    return astrNames;
}

// The counterpart of EnumNames. The result is empty when the choices are known by their position
// alone.
QList<qint32> EnumValues(ZelProperty* pProperty)
{
    QStringList astrNames;
    QList<qint32> anValues;
    pProperty->GetEnumeration(astrNames, anValues);
    return anValues;
}

// The ids 40 and 41 stay clear of 0 and of the negative numbers, which the choice lists use for
// their own fixed entries.
const SNodeParameter::AssetList kaMeshes = {{QStringLiteral("Twig"), 40}, {QStringLiteral("Cone"), 41}};
} // namespace

// Walks one record of each kind through the same call: spline, three-way switch, plain boolean and
// table.
TEST(SNodeParameter, CreateNodePropertyMakesTheKindTheRecordAsksFor)
{
    CProbeNode node;
    SNodeParameter parameter;

    Record spline = MakeRecord("A:Spline", PT_REAL);
    spline.m_uFlagsA = Record::kA0ProfileCurve | Record::kA5ValueRow;
    spline.m_strEditorName = QStringLiteral("A:Shown");
    ZelProperty* pSpline = parameter.CreateNodeProperty(spline, &node);
    // The assertion stops the test here, because the next lines dereference the pointer.
    ASSERT_NE(pSpline, nullptr);
    EXPECT_TRUE(pSpline->IsSplineProperty());
    EXPECT_TRUE(static_cast<CSplineProperty*>(pSpline)->HasOption(CSplineProperty::kHasValue));
    // The property holds the address of the parameter itself, so the parameter has to stay where
    // it is while the property is bound to it.
    EXPECT_EQ(pSpline->GetBinding(), &parameter);
    // The binding type is the record's own type, even though the property made for it is a spline.
    EXPECT_EQ(pSpline->GetBindingType(), PT_REAL);
    EXPECT_EQ(pSpline->GetEditorName(), QStringLiteral("A:Shown"));
    EXPECT_EQ(node.FindProperty(QStringLiteral("A:Spline")), pSpline);

    // Without kD3PlainBoolean a boolean record becomes an integer choice, because true and false
    // alone leave no room for "Generated".
    ZelProperty* pThreeWay = parameter.CreateNodeProperty(MakeRecord("A:Switch", PT_BOOLEAN), &node);
    ASSERT_NE(pThreeWay, nullptr);
    EXPECT_EQ(pThreeWay->GetType(), PT_INTEGER);
    // The order matters: positions 0, 1 and 2 are the edit codes that GetBool reads, where 0 keeps
    // the base, 1 is true and 2 is false.
    EXPECT_EQ(EnumNames(pThreeWay), (QStringList{"Generated", "True", "False"}));
    EXPECT_FALSE(pThreeWay->IsSaved());

    Record plain = MakeRecord("A:Plain", PT_BOOLEAN);
    // The bit is added with |= so that whatever else the record holds in this flag word by default
    // stays set.
    plain.m_uFlagsD |= Record::kD3PlainBoolean;
    ZelProperty* pPlain = parameter.CreateNodeProperty(plain, &node);
    ASSERT_NE(pPlain, nullptr);
    EXPECT_EQ(pPlain->GetType(), PT_BOOLEAN);

    Record multi = MakeRecord("A:Material", PT_INTEGER);
    // The geometry column comes on top of the material column, which gives two cells in the single
    // row. Geometry takes column 0 and pushes the material to column 1.
    multi.m_uFlagsB = Record::kB1Multi | Record::kB2GeometryColumn;
    ZelProperty* pMulti = parameter.CreateNodeProperty(multi, &node);
    ASSERT_NE(pMulti, nullptr);
    ASSERT_TRUE(pMulti->IsMultiProperty());
    auto* pTable = static_cast<ZelMultiProperty*>(pMulti);
    EXPECT_EQ(pTable->GetRowCount(), 1);
    EXPECT_EQ(pTable->GetMaximumRowCount(), 1);
    ASSERT_EQ(pTable->GetColumnCount(), 2);
    // A cell's name is the record key, the row and the column title joined by colons, so row 0 of
    // "A:Material" gives "A:Material:0:Geometry".
    EXPECT_EQ(pTable->GetChild(0, 0)->GetName(), QStringLiteral("A:Material:0:Geometry"));
    EXPECT_EQ(pTable->GetChild(0, 1)->GetName(), QStringLiteral("A:Material:0:Material"));
}

TEST(SNodeParameter, CreateNodePropertyPutsGeneratedFirstInChoices)
{
    struct SCase
    {
        const char* pszName;
        bool bWithValues;
        bool bNoGenerated;
        QStringList astrNames;
        QList<qint32> anValues;
    };
    // With explicit values {3, 8} the added entry needs a value of its own and gets -1. Without
    // them the position is the value, so "Generated" is 0, "Low" is 1 and "High" is 2, and the
    // value list stays empty. kB6NoGeneratedEntry leaves both lists as the record gave them.
    const SCase aCases[] = {
        {"by position", false, false, {"Generated", "Low", "High"}, {}},
        {"with values", true, false, {"Generated", "Low", "High"}, {-1, 3, 8}},
        {"without Generated", true, true, {"Low", "High"}, {3, 8}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        // A new node for each case lets the same key "A:Level" be created afresh.
        CProbeNode node;
        SNodeParameter parameter;
        Record record = MakeRecord("A:Level", PT_INTEGER);
        record.m_astrEnumNames = {QStringLiteral("Low"), QStringLiteral("High")};
        if (c.bWithValues)
            record.m_anEnumValues = {3, 8};
        if (c.bNoGenerated)
            record.m_uFlagsB |= Record::kB6NoGeneratedEntry;
        ZelProperty* pProperty = parameter.CreateNodeProperty(record, &node);
        ASSERT_NE(pProperty, nullptr);
        EXPECT_EQ(EnumNames(pProperty), c.astrNames);
        EXPECT_EQ(EnumValues(pProperty), c.anValues);
    }
}

TEST(SNodeParameter, LoadNodePropertyShowsTheEdit)
{
    CProbeNode node;
    SNodeParameter parameter;

    const Record real = MakeRecord("A:Real", PT_REAL);
    ZelProperty* pReal = parameter.CreateNodeProperty(real, &node);
    std::vector<SNodeEdit> aEdits(1);
    aEdits[0].m_value.SetFloat(-0.5f);
    // The index is what ties the parameter to the list; the entry in aEdits has no effect until
    // this is set.
    parameter.m_nEditIndex = 0;
    parameter.LoadNodeProperty(real, pReal, aEdits, false, 0);
    EXPECT_FLOAT_EQ(pReal->GetFloat(), -0.5f);

    // Unedited integers show "Generated": -1 with explicit values, position 0 without.
    Record coded = MakeRecord("A:Coded", PT_INTEGER);
    coded.m_astrEnumNames = {QStringLiteral("Low")};
    coded.m_anEnumValues = {3};
    ZelProperty* pCoded = parameter.CreateNodeProperty(coded, &node);
    // The property starts on another value, so the check after the load shows that the load really
    // wrote to it.
    pCoded->SetInt(3);
    // With -1 the parameter counts as unedited although aEdits still has an entry.
    parameter.m_nEditIndex = -1;
    parameter.LoadNodeProperty(coded, pCoded, aEdits, false, 0);
    EXPECT_EQ(pCoded->GetValue().GetInt(), -1);
    const Record count = MakeRecord("A:Count", PT_INTEGER);
    ZelProperty* pCount = parameter.CreateNodeProperty(count, &node);
    // 6 is there to be overwritten; this record has no explicit values, so its neutral value is 0
    // and not -1.
    pCount->SetInt(6);
    parameter.LoadNodeProperty(count, pCount, aEdits, false, 0);
    EXPECT_EQ(pCount->GetInt(), 0);
}

// An edit of a spline carries a number and a curve. Both must reach the property, and both must be
// neutral again once the edit is dropped.
TEST(SNodeParameter, LoadNodePropertyOfASplineCopiesValueAndCurve)
{
    CProbeNode node;
    SNodeParameter parameter;
    Record record = MakeRecord("A:Spline", PT_INTEGER);
    record.m_uFlagsA = Record::kA0ProfileCurve | Record::kA2Distribution;
    auto* pSpline = static_cast<CSplineProperty*>(parameter.CreateNodeProperty(record, &node));
    ASSERT_NE(pSpline, nullptr);

    std::vector<SNodeEdit> aEdits(1);
    aEdits[0].m_value.SetInt(4);
    // The edit owns its curve through a unique_ptr. It starts out null, so it has to be made
    // before SetPreset can be called on it.
    aEdits[0].m_pCurve = std::make_unique<ZelBezierSpline>();
    aEdits[0].m_pCurve->SetPreset(3);
    parameter.m_nEditIndex = 0;
    parameter.LoadNodeProperty(record, pSpline, aEdits, false, 0);
    // The record is an integer one while the spline keeps its number as a float: the edit's 4
    // arrives as 4.0f and kWholeNumber marks it as whole.
    EXPECT_FLOAT_EQ(pSpline->GetBaseValue(), 4.0f);
    EXPECT_TRUE(pSpline->HasOption(CSplineProperty::kWholeNumber));
    EXPECT_TRUE(pSpline->HasOption(CSplineProperty::kProfileCurveInUse));
    EXPECT_FALSE(pSpline->HasOption(CSplineProperty::kParentCurvesInUse));
    EXPECT_TRUE(pSpline->HasOption(CSplineProperty::kEditorOption4));
    ASSERT_NE(pSpline->GetProfileCurve(), nullptr);
    // This compares the contents of the two curves, not their addresses.
    EXPECT_EQ(*pSpline->GetProfileCurve() == *aEdits[0].m_pCurve, 1);

    parameter.m_nEditIndex = -1;
    parameter.LoadNodeProperty(record, pSpline, aEdits, false, 0);
    EXPECT_FLOAT_EQ(pSpline->GetBaseValue(), 0.0f);
    // An unedited spline still has a curve; it is flattened to zero, not removed.
    EXPECT_TRUE(pSpline->GetProfileCurve()->IsConstantZero());
}

// The edit's value belongs in the material cell, while the geometry cell takes the last argument,
// and only when the flag before it is true.
TEST(SNodeParameter, LoadNodePropertyFillsTheMaterialRow)
{
    CProbeNode node;
    SNodeParameter parameter;
    Record record = MakeRecord("A:Material", PT_INTEGER);
    record.m_uFlagsB = Record::kB1Multi | Record::kB2GeometryColumn;
    auto* pTable = static_cast<ZelMultiProperty*>(parameter.CreateNodeProperty(record, &node));
    ASSERT_NE(pTable, nullptr);
    const std::vector<SNodeEdit> aEdits = OneEdit(17);
    parameter.m_nEditIndex = 0;
    parameter.LoadNodeProperty(record, pTable, aEdits, true, 40);
    EXPECT_EQ(pTable->GetChild(0, 1)->GetInt(), 17);
    EXPECT_EQ(pTable->GetChild(0, 0)->GetInt(), 40);
    // The same 40 is passed again, but with the flag false the geometry cell drops back to 0
    // instead of keeping the earlier 40.
    parameter.LoadNodeProperty(record, pTable, aEdits, false, 40);
    EXPECT_EQ(pTable->GetChild(0, 0)->GetInt(), 0);

    // A record that claims a table for a plain property leaves the property alone.
    ZelProperty* pPlain = node.CreateProperty(QStringLiteral("A:Plain"), PT_INTEGER, 0);
    // 5 differs from both 17 and 40, so a write from either source would show.
    pPlain->SetInt(5);
    parameter.LoadNodeProperty(record, pPlain, aEdits, true, 40);
    EXPECT_EQ(pPlain->GetInt(), 5);
}

// Despite its name the method writes to the property: it puts the neutral value there and sets the
// edit index to -1. Neutral is -1 for a displacement list, 0 for other numbers and for each cell
// of the row, and a zero value with a zero curve for a spline.
TEST(SNodeParameter, LoadFromPropertyShowsTheNeutralValue)
{
    CProbeNode node;
    SNodeParameter parameter;

    Record displacement = MakeRecord("A:Displacement", PT_INTEGER);
    displacement.m_uFlagsB = Record::kB5DisplacementList;
    ZelProperty* pDisplacement = parameter.CreateNodeProperty(displacement, &node);
    pDisplacement->SetInt(12);
    // Any index other than -1 will do; it is set so that the reset can be seen.
    parameter.m_nEditIndex = 3;
    parameter.LoadFromProperty(displacement, pDisplacement);
    EXPECT_EQ(parameter.m_nEditIndex, -1);
    EXPECT_EQ(pDisplacement->GetInt(), -1);

    Record row = MakeRecord("A:Row", PT_INTEGER);
    row.m_uFlagsB = Record::kB0MultiRowReset | Record::kB1Multi | Record::kB2GeometryColumn;
    auto* pTable = static_cast<ZelMultiProperty*>(parameter.CreateNodeProperty(row, &node));
    pTable->GetChild(0, 0)->SetInt(40);
    pTable->GetChild(0, 1)->SetInt(17);
    parameter.LoadFromProperty(row, pTable);
    EXPECT_EQ(pTable->GetChild(0, 0)->GetInt(), 0);
    EXPECT_EQ(pTable->GetChild(0, 1)->GetInt(), 0);

    Record spline = MakeRecord("A:Spline", PT_REAL);
    spline.m_uFlagsA = Record::kA0ProfileCurve;
    auto* pSpline = static_cast<CSplineProperty*>(parameter.CreateNodeProperty(spline, &node));
    pSpline->SetValue(2.0f);
    parameter.LoadFromProperty(spline, pSpline);
    EXPECT_FLOAT_EQ(pSpline->GetBaseValue(), 0.0f);
    ASSERT_NE(pSpline->GetProfileCurve(), nullptr);
    EXPECT_TRUE(pSpline->GetProfileCurve()->IsConstantZero());

    const Record real = MakeRecord("A:Real", PT_REAL);
    ZelProperty* pReal = parameter.CreateNodeProperty(real, &node);
    pReal->SetReal(3.0);
    parameter.m_nEditIndex = 0;
    parameter.LoadFromProperty(real, pReal);
    EXPECT_FLOAT_EQ(pReal->GetFloat(), 0.0f);
    // The call before has already cleared the index, so it is set again to show that a null
    // property still drops the edit.
    parameter.m_nEditIndex = 0;
    parameter.LoadFromProperty(real, nullptr);
    EXPECT_EQ(parameter.m_nEditIndex, -1);
}

// A choice survives if the library or the record's flags offer it, or if it is the inherit code
// -2. Otherwise it becomes 0, "Generated".
TEST(SNodeParameter, FillMeshChoicesDropsAMeshThatIsGone)
{
    CProbeNode node;
    SNodeParameter parameter;
    Record record = MakeRecord("A:Leaves", PT_INTEGER);
    record.m_uFlagsB = Record::kB1Multi | Record::kB4SimpleLeaf;
    record.m_uFlagsE = Record::kE2MeshColumn;
    auto* pTable = static_cast<ZelMultiProperty*>(parameter.CreateNodeProperty(record, &node));
    // Column 1 holds the mesh in this table, and it is the cell that FillMeshChoices works on.
    ZelProperty* pMesh = pTable->GetChild(0, 1);

    struct SCase
    {
        const char* pszName;
        std::int32_t nCurrent;
        std::int32_t nAfter;
    };
    // 41 is in kaMeshes and stays, while 55 is not and becomes 0. -2 stays although the finished
    // list has no entry for it; -7 is just as absent from the list and is cleared.
    const SCase aCases[] = {
        {"a mesh of the library", 41, 41},
        {"a mesh that is gone", 55, 0},
        {"simple leaf while offered", -3, -3},
        {"inherited", -2, -2},
        {"an unknown code", -7, 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        // A negative code travels as its 32-bit pattern: -3 goes in as 0xFFFFFFFD and GetInt reads
        // it back as -3.
        pMesh->SetValue(ZelPropertyValue::FromWord(quint32(c.nCurrent)));
        SNodeParameter::FillMeshChoices(kaMeshes, pTable, record);
        EXPECT_EQ(pMesh->GetValue().GetInt(), c.nAfter);
    }
    // Five fills have run on this cell by now and the list still has four entries, so each fill
    // replaces the list and does not append to it.
    EXPECT_EQ(EnumNames(pMesh), (QStringList{"Generated", "Simple leaf", "Twig", "Cone"}));
    EXPECT_EQ(EnumValues(pMesh), (QList<qint32>{0, -3, 40, 41}));
}

TEST(SNodeParameter, FillMaterialChoicesOffersInheritOnlyWhereTheOwnerInherits)
{
    const SNodeParameter::AssetList aMaterials = {{QStringLiteral("Bark"), 5}};
    for (const bool bInherits : {true, false})
    {
        SCOPED_TRACE(bInherits ? "inherits" : "does not inherit");
        CProbeNode node;
        // The fill looks at the node that owns the property, so the flag has to be set before the
        // fill runs.
        node.m_bInheritsMaterial = bInherits;
        ZelProperty* pProperty = node.CreateProperty(QStringLiteral("A:Material"), PT_INTEGER, 0);
        pProperty->SetInt(-1);
        SNodeParameter::FillMaterialChoices(aMaterials, pProperty, MakeRecord("A:Material", PT_INTEGER));
        // -1 is kept only where the list offers it; for an owner that does not inherit, the same
        // stored value falls back to 0.
        EXPECT_EQ(pProperty->GetValue().GetInt(), bInherits ? -1 : 0);
        EXPECT_EQ(EnumValues(pProperty), bInherits ? (QList<qint32>{0, -1, 5}) : (QList<qint32>{0, 5}));
    }
}

TEST(SNodeParameter, FillGeometryAndRoughnessChoices)
{
    CProbeNode node;
    SNodeParameter parameter;
    Record record = MakeRecord("A:Leaves", PT_INTEGER);
    record.m_uFlagsB = Record::kB1Multi | Record::kB2GeometryColumn | Record::kB3CardsFirst;
    record.m_uFlagsD |= Record::kD4Inherit;
    auto* pTable = static_cast<ZelMultiProperty*>(parameter.CreateNodeProperty(record, &node));
    SNodeParameter::FillGeometryChoices(kaMeshes, pTable, record);
    // Codes are local to each list: -1 is "Cards" here, while the material list offers -1 where
    // the owner inherits.
    EXPECT_EQ(EnumNames(pTable->GetChild(0, 0)), (QStringList{"Generated", "Cards", "Inherit", "Twig", "Cone"}));
    EXPECT_EQ(EnumValues(pTable->GetChild(0, 0)), (QList<qint32>{0, -1, -2, 40, 41}));

    ZelProperty* pRoughness = node.CreateProperty(QStringLiteral("A:Displacement"), PT_INTEGER, 0);
    const SNodeParameter::AssetList aDisplacements = {{QStringLiteral("Rough"), 9}};
    // 9 is a known displacement and -2 and -3 are fixed entries, so they stay. 4 is unknown and
    // becomes -1, not 0, the same neutral value that LoadFromProperty gives a displacement list.
    const struct
    {
        std::int32_t nCurrent;
        std::int32_t nAfter;
    } aCases[] = {{9, 9}, {-2, -2}, {-3, -3}, {4, -1}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nCurrent);
        pRoughness->SetValue(ZelPropertyValue::FromWord(quint32(c.nCurrent)));
        SNodeParameter::FillRoughnessChoices(aDisplacements, pRoughness, record);
        EXPECT_EQ(pRoughness->GetValue().GetInt(), c.nAfter);
    }
    EXPECT_EQ(EnumNames(pRoughness), (QStringList{"Generated", "Noise", "Use material", "Rough"}));

    // Without a property there is nothing to fill.
    SNodeParameter::FillRoughnessChoices(aDisplacements, nullptr, record);
    SNodeParameter::FillMeshChoices(kaMeshes, nullptr, record);
}
