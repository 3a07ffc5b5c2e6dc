/*
 * Checks a table property whose cells are ordinary properties held by the same container as the
 * table. A test creates a console application that captures printed text, then a container, then a
 * table, and changes the table by adding or removing rows. The results are read back as keys in
 * container order, as child pointers and as captured messages. Tests about dirty or changed marks
 * call Refresh just before the step under test, so that marks left by the setup cannot be mistaken
 * for its effect.
 */
#include "framework/ZelMultiProperty.h"

#include "framework/ZelPropertyContainer.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/PropertyKeys.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{

// The name set here is part of the expected messages, as in "Generator.List" or "container
// [Generator]", so changing it breaks those comparisons.
class CMultiContainer : public ZelPropertyContainer
{
public:
    CMultiContainer() { SetName(QStringLiteral("Generator")); }

    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("TestContainer"); }
};

// Makes the children of application-made columns the way a generator would, and records the calls.
class CRowFactoryApp : public CCaptureConsoleApp
{
public:
    struct SCall
    {
        int m_nKind;
        QString m_strKey;
        bool m_bSaved;
    };

    // Records the request before trying to make the property, so a refused one would still be
    // listed. The child is created as PT_REAL whatever kind was asked for, so the requested kind
    // can be read from m_aCalls but not from the child's type.
    ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                      bool bSaved) override
    {
        m_aCalls.push_back({nKind, strKey, bSaved});
        ZelProperty* pProperty = pContainer->CreateProperty(strKey, PT_REAL, bSaved ? 1 : 0);
        if (pProperty != nullptr)
            pProperty->SetRowProperty(true);
        return pProperty;
    }

    std::vector<SCall> m_aCalls;
};

QStringList Keys(const std::vector<ZelProperty*>& apProperties)
{
    QStringList astrKeys;
    for (const ZelProperty* pProperty : apProperties)
        astrKeys << pProperty->GetName();
    return astrKeys;
}

// A child key is the table's name followed by the pattern with %d replaced by the row: "Meshes"
// and ":%d:Material" give "Meshes:1:Material" in row 1. The colon after the table name is part of
// the pattern.
const QStringList kMeshPatterns = {QStringLiteral(":%d:Geometry"), QStringLiteral(":%d:Material")};
const QList<int> kTwoIntegers = {PT_INTEGER, PT_INTEGER};

} // namespace

TEST(ZelMultiProperty, IsAnIntegerMultiProperty)
{
    CCaptureConsoleApp app;
    CMultiContainer container;
    ZelMultiProperty* pMulti = container.CreateMultiProperty(QStringLiteral("Meshes"), kMeshPatterns, kTwoIntegers, 1);
    ASSERT_NE(pMulti, nullptr);
    EXPECT_TRUE(pMulti->IsValid());
    EXPECT_TRUE(pMulti->IsMultiProperty());
    EXPECT_EQ(pMulti->GetType(), PT_INTEGER);
    EXPECT_EQ(pMulti->GetColumnCount(), 2);
    EXPECT_EQ(pMulti->GetRowCount(), 0);
    // This is not the limit that SetRowCount applies: that method refuses counts above
    // kMaxRowCount although -1 is reported here.
    EXPECT_EQ(pMulti->GetMaximumRowCount(), -1);
    EXPECT_TRUE(pMulti->AllowsUserRowEdits());
    EXPECT_EQ(container.FindProperty("Meshes"), pMulti);
    EXPECT_EQ(app.TakeText(), "");
}

TEST(ZelMultiProperty, GroupedPatternsKeyChildrenByRow)
{
    CCaptureConsoleApp app;
    CMultiContainer container;
    ZelMultiProperty* pMulti = container.CreateMultiProperty(QStringLiteral("Meshes"), kMeshPatterns, kTwoIntegers, 1);
    // Set before the rows are made, because it becomes the start of the children's editor names,
    // in the place that the table's key takes in their keys.
    pMulti->SetEditorName(QStringLiteral("Mesh list"));

    // AddRow returns the child in the first column of the new row; the other columns are reached
    // through GetRow or GetChild.
    ZelProperty* pFirst = pMulti->AddRow();
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pMulti->AddRow(), nullptr);

    EXPECT_EQ(pFirst->GetName(), "Meshes:0:Geometry");
    // Children are listed row by row and, within a row, in pattern order. The container holds them
    // in the same order after the table.
    EXPECT_EQ(Keys(pMulti->GetAllChildren()),
              QStringList({"Meshes:0:Geometry", "Meshes:0:Material", "Meshes:1:Geometry", "Meshes:1:Material"}));
    EXPECT_EQ(Keys(container), QStringList({"Meshes", "Meshes:0:Geometry", "Meshes:0:Material", "Meshes:1:Geometry",
                                            "Meshes:1:Material"}));
    ZelProperty* pChild = pMulti->GetChild(1, 1);
    ASSERT_NE(pChild, nullptr);
    EXPECT_EQ(container.FindProperty("Meshes:1:Material"), pChild);
    EXPECT_EQ(pChild->GetEditorName(), "Mesh list:1:Material");
    EXPECT_EQ(pChild->GetType(), PT_INTEGER);
    EXPECT_TRUE(pChild->IsRowProperty());
    EXPECT_TRUE(pChild->IsSaved());
    EXPECT_FALSE(pMulti->IsRowProperty());
}

TEST(ZelMultiProperty, ChildrenTakeTheSavedFlagOfTheTable)
{
    CCaptureConsoleApp app;
    CMultiContainer container;
    ZelMultiProperty* pMulti = container.CreateMultiProperty(QStringLiteral("Sets"), kMeshPatterns, kTwoIntegers, 0);
    pMulti->AddRow();
    for (ZelProperty* pChild : pMulti->GetAllChildren())
        EXPECT_FALSE(pChild->IsSaved());
}

// A table with unusable patterns is still created and returned. It prints one error, answers false
// from IsValid and reports no columns, so a caller has to ask IsValid rather than look for null.
TEST(ZelMultiProperty, ValidatesChildPatterns)
{
    struct SCase
    {
        const char* m_szTrace;
        QStringList m_astrPatterns;
        QList<int> m_anTypes;
        bool m_bValid;
    };
    // ":%d:Geometry" has text after the row number and can share a table with other columns. ":
    // Generators %d" ends with the number and is accepted as the sole column but refused beside
    // another, whichever comes first. ":Set:%d" has a second colon ahead of the placeholder and is
    // refused even alone. Pattern and type lists that are empty or differ in length are refused as
    // well.
    const SCase aCases[] = {
        {"grouped columns", {":%d:Geometry", ":%d:Material"}, {PT_INTEGER, PT_INTEGER}, true},
        {"grouped by a word before the row", {":Set %d:Name", ":Set %d:Weight"}, {PT_STRING, PT_REAL}, true},
        {"plain list alone", {": Generators %d"}, {PT_INTEGER}, true},
        {"plain list first of two", {": Generators %d", ":%d:Material"}, {PT_INTEGER, PT_INTEGER}, false},
        {"plain list second of two", {":%d:Material", ": Generators %d"}, {PT_INTEGER, PT_INTEGER}, false},
        {"colon before the placeholder", {":Set:%d"}, {PT_INTEGER}, false},
        {"colon before the placeholder in a later column", {":%d:Material", ":Set:%d"}, {PT_INTEGER, PT_INTEGER}, false},
        {"no placeholder", {":Geometry"}, {PT_INTEGER}, false},
        {"pattern too short", {"%"}, {PT_INTEGER}, false},
        {"no patterns", {}, {PT_INTEGER}, false},
        {"no types", {":%d:Material"}, {}, false},
        {"fewer types than patterns", {":%d:Geometry", ":%d:Material"}, {PT_INTEGER}, false},
        {"more types than patterns", {":%d:Geometry"}, {PT_INTEGER, PT_INTEGER}, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szTrace);
        CCaptureConsoleApp app;
        CMultiContainer container;
        ZelMultiProperty* pMulti = container.CreateMultiProperty(QStringLiteral("List"), c.m_astrPatterns, c.m_anTypes, 1);
        ASSERT_NE(pMulti, nullptr);
        EXPECT_EQ(pMulti->IsValid(), c.m_bValid);
        if (c.m_bValid)
        {
            EXPECT_EQ(app.TakeText(), "");
            EXPECT_EQ(pMulti->GetColumnCount(), c.m_astrPatterns.size());
        }
        else
        {
            EXPECT_EQ(app.TakeText(), "<error>Multiproperty [List] in container [Generator] is invalid\n");
            EXPECT_EQ(pMulti->GetColumnCount(), 0);
        }
    }
}

// On an invalid table the row calls do nothing: lookups give null or an empty list, and neither
// AddRow nor RemoveRow marks the container dirty. On a valid table a failed AddRow does leave that
// mark.
TEST(ZelMultiProperty, InvalidTableHasNoRows)
{
    CCaptureConsoleApp app;
    CMultiContainer container;
    ZelMultiProperty* pMulti =
        container.CreateMultiProperty(QStringLiteral("List"), {QStringLiteral(":Set:%d")}, {PT_INTEGER}, 1);
    app.TakeText();
    container.Refresh();

    EXPECT_EQ(pMulti->AddRow(), nullptr);
    pMulti->RemoveRow(0);
    pMulti->RemoveRow(-1);
    EXPECT_TRUE(pMulti->GetAllChildren().empty());
    EXPECT_TRUE(pMulti->GetRow(0).empty());
    EXPECT_EQ(pMulti->GetChild(0, 0), nullptr);
    EXPECT_EQ(pMulti->GetChildAt(0), nullptr);
    EXPECT_EQ(container.GetPropertyCount(), 1);
    EXPECT_FALSE(container.IsDirty());
}

TEST(ZelMultiProperty, AddRowReportsAStructureChange)
{
    CCaptureConsoleApp app;
    CMultiContainer container;
    ZelMultiProperty* pMulti = container.CreateMultiProperty(QStringLiteral("Meshes"), kMeshPatterns, kTwoIntegers, 1);
    // New properties start out changed, so without this call the IsChanged check below could pass
    // even if AddRow reported nothing.
    container.Refresh();

    pMulti->AddRow();
    EXPECT_TRUE(container.IsDirty());
    EXPECT_TRUE(pMulti->IsChanged());
    // The table's own value is not its row count.
    EXPECT_EQ(pMulti->GetValue().GetInt(), 0);
}

TEST(ZelMultiProperty, NewRowsTakeDefaultsAndChoices)
{
    CCaptureConsoleApp app;
    CMultiContainer container;
    ZelMultiProperty* pMulti = container.CreateMultiProperty(
        QStringLiteral("Materials:Branch"), {QStringLiteral(":%d:Material"), QStringLiteral(":%d:Weight")},
        {PT_INTEGER, PT_REAL}, 1);
    ZelPropertyValue material;
    material.SetInt(20);
    ZelPropertyValue weight;
    weight.SetFloat(0.5f);
    pMulti->SetDefaults({material, weight});
    // No row exists yet, so the choices are stored with the column and given to rows added later.
    // The empty last list holds back no column.
    pMulti->SetChildEnumeration(0, {QStringLiteral("Bark"), QStringLiteral("Moss")}, {10, 20}, {});

    pMulti->AddRow();
    ZelProperty* pMaterial = pMulti->GetChild(0, 0);
    ZelProperty* pWeight = pMulti->GetChild(0, 1);
    ASSERT_NE(pMaterial, nullptr);
    ASSERT_NE(pWeight, nullptr);
    // The default 20 is matched against the choice values {10, 20}, which picks the second name.
    // The number is a value, not a position in the name list.
    EXPECT_EQ(pMaterial->GetEnumName(), "Moss");
    EXPECT_EQ(pWeight->GetType(), PT_REAL);
    EXPECT_FLOAT_EQ(pWeight->GetFloat(), 0.5f);
    EXPECT_FALSE(pWeight->HasEnumNames());
    EXPECT_EQ(app.TakeText(), "");
}

TEST(ZelMultiProperty, ApplicationMakesColumnsOfCustomTypes)
{
    CRowFactoryApp app;
    CMultiContainer container;
    ZelMultiProperty* pMulti = container.CreateMultiProperty(
        QStringLiteral("Materials:Branch"),
        {QStringLiteral(":%d:Material"), QStringLiteral(":%d:Weight"), QStringLiteral(":%d:UV patch")},
        {PT_INTEGER, PT_SPLINE, PT_UV_PATCH}, 1);
    pMulti->SetEditorName(QStringLiteral("Materials"));

    ASSERT_NE(pMulti->AddRow(), nullptr);
    // Three columns lead to two calls, because the table makes the PT_INTEGER column itself and
    // asks the application for PT_SPLINE and PT_UV_PATCH. The assertion also guards the indexing
    // below.
    ASSERT_EQ(app.m_aCalls.size(), 2u);
    EXPECT_EQ(app.m_aCalls[0].m_nKind, PT_SPLINE);
    EXPECT_EQ(app.m_aCalls[0].m_strKey, "Materials:Branch:0:Weight");
    EXPECT_TRUE(app.m_aCalls[0].m_bSaved);
    EXPECT_EQ(app.m_aCalls[1].m_nKind, PT_UV_PATCH);
    EXPECT_EQ(app.m_aCalls[1].m_strKey, "Materials:Branch:0:UV patch");
    ZelProperty* pWeight = pMulti->GetChild(0, 1);
    ASSERT_NE(pWeight, nullptr);
    // The factory sets no editor name, so the table does it after receiving the child. The key
    // starts with "Materials:Branch", the editor name with "Materials", as set on the table.
    EXPECT_EQ(pWeight->GetEditorName(), "Materials:0:Weight");
    EXPECT_EQ(pMulti->GetChild(0, 2)->GetEditorName(), "Materials:0:UV patch");
}

// The integer column could be made here, but the spline column cannot. AddRow then gives null and
// leaves neither child, so a row is either complete or absent and the child list stays a whole
// number of rows.
TEST(ZelMultiProperty, RowThatCannotBeMadeLeavesNoChildrenBehind)
{
    // The console application makes no custom properties: the container is no generator.
    CCaptureConsoleApp app;
    CMultiContainer container;
    ZelMultiProperty* pMulti = container.CreateMultiProperty(
        QStringLiteral("Cap:Material"), {QStringLiteral(":%d:Material"), QStringLiteral(":%d:Weight")},
        {PT_INTEGER, PT_SPLINE}, 1);
    container.Refresh();

    EXPECT_EQ(pMulti->AddRow(), nullptr);
    EXPECT_EQ(pMulti->GetRowCount(), 0);
    EXPECT_EQ(Keys(container), QStringList({"Cap:Material"}));
    // The failed attempt still marks the container dirty, so that mark does not prove that a row
    // was added.
    EXPECT_TRUE(container.IsDirty());
}

TEST(ZelMultiProperty, RemovingFirstRowRenamesLaterRows)
{
    CCaptureConsoleApp app;
    CMultiContainer container;
    ZelMultiProperty* pMulti = container.CreateMultiProperty(QStringLiteral("Meshes"), kMeshPatterns, kTwoIntegers, 1);
    for (int i = 0; i < 3; ++i)
        pMulti->AddRow();
    // The pointers are taken before the removal to show that later rows keep their property
    // objects: row 1 becomes row 0 by renaming its children, not by making new ones.
    const std::vector<ZelProperty*> apSecond = pMulti->GetRow(1);
    const std::vector<ZelProperty*> apThird = pMulti->GetRow(2);

    pMulti->RemoveRow(0);
    EXPECT_EQ(pMulti->GetRowCount(), 2);
    EXPECT_EQ(pMulti->GetRow(0), apSecond);
    EXPECT_EQ(pMulti->GetRow(1), apThird);
    EXPECT_EQ(Keys(container),
              QStringList({"Meshes", "Meshes:0:Geometry", "Meshes:0:Material", "Meshes:1:Geometry", "Meshes:1:Material"}));
    // Editor names stay as they were made.
    EXPECT_EQ(apSecond[0]->GetEditorName(), "Meshes:1:Geometry");
    // Lookup by key follows the renaming. This key belonged to the second row before the removal
    // and now finds the child of the former third row.
    EXPECT_EQ(container.FindProperty("Meshes:1:Material"), apThird[1]);
}

TEST(ZelMultiProperty, RemovingLastRow)
{
    CCaptureConsoleApp app;
    CMultiContainer container;
    ZelMultiProperty* pMulti = container.CreateMultiProperty(QStringLiteral("Meshes"), kMeshPatterns, kTwoIntegers, 1);
    pMulti->AddRow();
    pMulti->AddRow();

    // -1 stands for the last row: with two rows it removes row 1, and the next call removes row 0.
    pMulti->RemoveRow(-1);
    EXPECT_EQ(Keys(container), QStringList({"Meshes", "Meshes:0:Geometry", "Meshes:0:Material"}));
    pMulti->RemoveRow(-1);
    EXPECT_EQ(pMulti->GetRowCount(), 0);

    // Nothing left to remove: not even the container hears of it.
    container.Refresh();
    pMulti->RemoveRow(-1);
    EXPECT_FALSE(container.IsDirty());
}

TEST(ZelMultiProperty, RemovingRowOutOfRangeOnlyMarksContainerDirty)
{
    CCaptureConsoleApp app;
    CMultiContainer container;
    ZelMultiProperty* pMulti = container.CreateMultiProperty(QStringLiteral("Meshes"), kMeshPatterns, kTwoIntegers, 1);
    for (int i = 0; i < 3; ++i)
        pMulti->AddRow();
    const QStringList astrBefore = Keys(container);
    container.Refresh();

    // Index 5 with three rows removes nothing, yet the table still reports a change. This differs
    // from the empty table above, where RemoveRow(-1) does not mark the container dirty.
    pMulti->RemoveRow(5);
    EXPECT_EQ(pMulti->GetRowCount(), 3);
    EXPECT_EQ(Keys(container), astrBefore);
    EXPECT_TRUE(container.IsDirty());
    EXPECT_TRUE(pMulti->IsChanged());
}

TEST(ZelMultiProperty, ChildLookupsStayInRange)
{
    CCaptureConsoleApp app;
    CMultiContainer container;
    ZelMultiProperty* pMulti = container.CreateMultiProperty(QStringLiteral("Meshes"), kMeshPatterns, kTwoIntegers, 1);
    pMulti->AddRow();
    pMulti->AddRow();
    const std::vector<ZelProperty*> apAll = pMulti->GetAllChildren();
    ASSERT_EQ(apAll.size(), 4u);

    struct SCase
    {
        int m_nRow;
        int m_nColumn;
        int m_nExpected; // index into all children, -1: none
    };
    // With two columns the index is row * 2 + column, so {1, 1} gives 3 and {2, 0} would give 4,
    // one past the end. {0, 2} would give 2, which is a real child but belongs to row 1, so the
    // column needs its own range check and cannot rely on the combined index.
    const SCase aCases[] = {{0, 0, 0}, {1, 1, 3}, {2, 0, -1}, {-1, 0, -1}, {0, 2, -1}, {0, -1, -1}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_nRow << ", " << c.m_nColumn);
        EXPECT_EQ(pMulti->GetChild(c.m_nRow, c.m_nColumn), c.m_nExpected < 0 ? nullptr : apAll[size_t(c.m_nExpected)]);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pMulti->GetChildAt(i), apAll[size_t(i)]);
    EXPECT_EQ(pMulti->GetChildAt(4), nullptr);
    EXPECT_EQ(pMulti->GetChildAt(-1), nullptr);
    EXPECT_TRUE(pMulti->GetRow(2).empty());
    EXPECT_TRUE(pMulti->GetRow(-1).empty());
}

// Two values for three columns are refused as a whole. The new row then holds 0 throughout, where
// partial use would have put 4 in the first two children.
TEST(ZelMultiProperty, DefaultsOfWrongSizeAreRefused)
{
    CCaptureConsoleApp app;
    CMultiContainer container;
    ZelMultiProperty* pMulti = container.CreateMultiProperty(
        QStringLiteral("List"), {QStringLiteral(":%d:A"), QStringLiteral(":%d:B"), QStringLiteral(":%d:C")},
        {PT_INTEGER, PT_INTEGER, PT_INTEGER}, 1);
    ZelPropertyValue value;
    value.SetInt(4);

    pMulti->SetDefaults({value, value});
    EXPECT_EQ(app.TakeText(),
              "<error>ZelMultiProperty (Generator.List): size of default values (2) does not match size of children (3).\n");
    pMulti->AddRow();
    for (ZelProperty* pChild : pMulti->GetAllChildren())
        EXPECT_EQ(pChild->GetInt(), 0);
}

TEST(ZelMultiProperty, DefaultsApplyOnlyToNewRows)
{
    CCaptureConsoleApp app;
    CMultiContainer container;
    ZelMultiProperty* pMulti = container.CreateMultiProperty(QStringLiteral("Meshes"), kMeshPatterns, kTwoIntegers, 1);
    pMulti->AddRow();
    ZelPropertyValue geometry;
    geometry.SetInt(-3);
    ZelPropertyValue material;
    material.SetInt(5);

    pMulti->SetDefaults({geometry, material});
    pMulti->AddRow();
    EXPECT_EQ(pMulti->GetChild(0, 0)->GetInt(), 0);
    EXPECT_EQ(pMulti->GetChild(1, 0)->GetInt(), -3);
    EXPECT_EQ(pMulti->GetChild(1, 1)->GetInt(), 5);
}

TEST(ZelMultiProperty, ChoicesReachExistingRowsUnlessKept)
{
    CCaptureConsoleApp app;
    CMultiContainer container;
    ZelMultiProperty* pMulti = container.CreateMultiProperty(QStringLiteral("Meshes"), kMeshPatterns, kTwoIntegers, 1);
    pMulti->AddRow();
    pMulti->AddRow();
    const QStringList astrMeshes = {QStringLiteral("Any"), QStringLiteral("Primary")};

    // Names and values pair by position, so "Any" is -10 and "Primary" is -9.
    pMulti->SetChildEnumeration(0, astrMeshes, {-10, -9}, {});
    for (int nRow = 0; nRow < 2; ++nRow)
    {
        QStringList astrNames;
        QList<qint32> anValues;
        ASSERT_TRUE(pMulti->GetChild(nRow, 0)->GetEnumeration(astrNames, anValues));
        EXPECT_EQ(astrNames, astrMeshes);
        EXPECT_EQ(anValues, QList<qint32>({-10, -9}));
    }

    // Column 1 keeps each row's own list; only new rows start from the stored one.
    pMulti->SetChildEnumeration(1, astrMeshes, {}, {false, true});
    // The flags are read by column: entry 1 is true and holds column 1 back in both rows. Read by
    // row, the false in entry 0 would have given row 0 its choices.
    EXPECT_FALSE(pMulti->GetChild(0, 1)->HasEnumNames());
    EXPECT_FALSE(pMulti->GetChild(1, 1)->HasEnumNames());
    pMulti->AddRow();
    EXPECT_TRUE(pMulti->GetChild(2, 1)->HasEnumNames());
    EXPECT_TRUE(pMulti->GetChild(2, 0)->HasEnumNames());
    EXPECT_EQ(app.TakeText(), "");
}

TEST(ZelMultiProperty, ChoicesNeedAnIntegerColumn)
{
    CCaptureConsoleApp app;
    CMultiContainer container;
    ZelMultiProperty* pMulti = container.CreateMultiProperty(
        QStringLiteral("List"), {QStringLiteral(":%d:Material"), QStringLiteral(":%d:Weight")}, {PT_INTEGER, PT_REAL}, 1);
    pMulti->AddRow();

    for (int nColumn : {-1, 1, 2})
    {
        SCOPED_TRACE(nColumn);
        pMulti->SetChildEnumeration(nColumn, {QStringLiteral("A")}, {}, {});
        // TakeText also empties the captured text; otherwise the second pass would find two
        // messages here.
        EXPECT_EQ(app.TakeText(), "<error>ZelMultiProperty (Generator.List): index " + std::to_string(nColumn) +
                                      " is out of range or not an int type.\n");
    }
    // A row added after the refusals has no choices either, so nothing was stored for later rows.
    pMulti->AddRow();
    for (ZelProperty* pChild : pMulti->GetAllChildren())
        EXPECT_FALSE(pChild->HasEnumNames());
}

// The table's own state is left alone, so IsEnabled on the table does not tell whether its cells
// are enabled.
TEST(ZelMultiProperty, SetEnabledReachesEveryChildButNotTheTable)
{
    CCaptureConsoleApp app;
    CMultiContainer container;
    ZelMultiProperty* pMulti = container.CreateMultiProperty(QStringLiteral("Meshes"), kMeshPatterns, kTwoIntegers, 1);
    pMulti->AddRow();
    pMulti->AddRow();

    pMulti->SetEnabled(false);
    for (ZelProperty* pChild : pMulti->GetAllChildren())
        EXPECT_FALSE(pChild->IsEnabled());
    EXPECT_TRUE(pMulti->IsEnabled());

    pMulti->SetEnabled(true);
    for (ZelProperty* pChild : pMulti->GetAllChildren())
        EXPECT_TRUE(pChild->IsEnabled());
}

TEST(ZelMultiProperty, SetRowCountAddsAndRemovesAtTheEnd)
{
    CCaptureConsoleApp app;
    CMultiContainer container;
    ZelMultiProperty* pMulti = container.CreateMultiProperty(QStringLiteral("Meshes"), kMeshPatterns, kTwoIntegers, 1);

    EXPECT_TRUE(pMulti->SetRowCount(3));
    EXPECT_EQ(pMulti->GetRowCount(), 3);
    const std::vector<ZelProperty*> apFirst = pMulti->GetRow(0);
    // Rows are taken off the end, so row 0 keeps its property objects. The three properties left
    // are the table and two children.
    EXPECT_TRUE(pMulti->SetRowCount(1));
    EXPECT_EQ(pMulti->GetRow(0), apFirst);
    EXPECT_EQ(container.GetPropertyCount(), 3);
    EXPECT_TRUE(pMulti->SetRowCount(0));
    EXPECT_EQ(Keys(container), QStringList({"Meshes"}));
    EXPECT_EQ(app.TakeText(), "");
}

TEST(ZelMultiProperty, SetRowCountRefusesCountsOutOfRange)
{
    // The count is 64 bits wide so that a large value is checked as given. Narrowed to 32 bits,
    // 0xFFFFFFFF would turn into -1, and the message would no longer show 4294967295. The second
    // entry is 1025, the first count above the limit.
    const qint64 anCounts[] = {-1, qint64(ZelMultiProperty::kMaxRowCount) + 1, INT_MAX, 0xFFFFFFFFll, -0x80000000ll};
    for (qint64 nCount : anCounts)
    {
        SCOPED_TRACE(nCount);
        CCaptureConsoleApp app;
        CMultiContainer container;
        ZelMultiProperty* pMulti =
            container.CreateMultiProperty(QStringLiteral("Meshes"), kMeshPatterns, kTwoIntegers, 1);
        pMulti->AddRow();

        EXPECT_FALSE(pMulti->SetRowCount(nCount));
        EXPECT_EQ(app.TakeText(), "<error>ZelMultiProperty (Generator.Meshes): row count " + std::to_string(nCount) +
                                      " is out of range (0 to 1024).\n");
        EXPECT_EQ(pMulti->GetRowCount(), 1);
        EXPECT_EQ(container.GetPropertyCount(), 3);
    }
}

TEST(ZelMultiProperty, SetRowCountStopsAtARowThatCannotBeMade)
{
    CCaptureConsoleApp app;
    CMultiContainer container;
    ZelMultiProperty* pMulti = container.CreateMultiProperty(
        QStringLiteral("Cap:Material"), {QStringLiteral(":%d:Material"), QStringLiteral(":%d:Weight")},
        {PT_INTEGER, PT_SPLINE}, 1);

    // The first of the four rows already fails at its spline column, so the call ends there.
    EXPECT_FALSE(pMulti->SetRowCount(4));
    EXPECT_EQ(pMulti->GetRowCount(), 0);
    EXPECT_EQ(container.GetPropertyCount(), 1);
}

TEST(ZelMultiProperty, DeletingTheTableKeepsItsChildren)
{
    CCaptureConsoleApp app;
    CMultiContainer container;
    ZelMultiProperty* pMulti = container.CreateMultiProperty(QStringLiteral("Meshes"), kMeshPatterns, kTwoIntegers, 1);
    pMulti->AddRow();

    // The children belong to the container, not to the table, so they stay under their old keys.
    // pMulti must not be used after this call.
    container.DeleteProperty(pMulti);
    EXPECT_EQ(Keys(container), QStringList({"Meshes:0:Geometry", "Meshes:0:Material"}));
}

TEST(ZelMultiProperty, ListPropertyNamesItsColumnAfterTheLastKeyComponent)
{
    struct SCase
    {
        const char* m_szName;
        const char* m_szFirstChild;
    };
    // The column name is the part after the last colon of the list's key, followed by a space and
    // the row: "Forces:Mesh:Sets" gives "Sets 0" below the full key. A key without a colon, such
    // as "Generators", is used whole.
    const SCase aCases[] = {
        {"Objects:Generators", "Objects:Generators:Generators 0"},
        {"Generators", "Generators:Generators 0"},
        {"Forces:Mesh:Sets", "Forces:Mesh:Sets:Sets 0"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CCaptureConsoleApp app;
        CMultiContainer container;
        ZelMultiProperty* pList = container.CreateListProperty(QString::fromUtf8(c.m_szName), PT_BOOLEAN, 1);
        ASSERT_NE(pList, nullptr);
        EXPECT_TRUE(pList->IsValid());
        EXPECT_EQ(pList->GetColumnCount(), 1);
        ZelProperty* pChild = pList->AddRow();
        ASSERT_NE(pChild, nullptr);
        EXPECT_EQ(pChild->GetName(), c.m_szFirstChild);
        EXPECT_EQ(pChild->GetType(), PT_BOOLEAN);
        EXPECT_EQ(app.TakeText(), "");
    }
}
