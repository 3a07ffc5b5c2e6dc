/*
 * Checks how a force object keeps its properties, its behaviour table and its saved data
 * consistent. Tests edit properties or table cells directly, call Refresh, which names the force
 * and completes or renames table rows, then read the same cells back. Others cover what is read
 * from, written to or refused in XML, what a rescale touches, and what happens when a mesh leaves
 * the library. Forces come from the fixture's scene or are built alone with a null argument.
 */
#include "scene/forces/CForceObject.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/scene/ForceTestScene.h"
#include "tests/support/VectorExpect.h"

#include <string>

#include <gtest/gtest.h>

namespace
{
// Table columns as used here: 0 holds the behaviour id, 1 its name, 2 the force action and 3 the
// collide action. A row number is not an id: after the hand-set ids below, row 2 carries id 3.
class CForceObjectTest : public ::testing::Test
{
protected:
    QString RowName(CForceObject& force, int nRow) { return force.GetBehaviorTable()->GetChild(nRow, 1)->GetString(); }
    qint32 RowId(CForceObject& force, int nRow)
    {
        return force.GetBehaviorTable()->GetChild(nRow, 0)->GetValue().GetInt();
    }

    // Members are built in this order and destroyed in reverse, so the console app exists before
    // the scene and outlives it.
    CCaptureConsoleApp m_app;
    SForceTestScene m_scene;
};
} // namespace

// The position in the colour cycle is shared between force objects, and tests run earlier in the
// same process may have advanced it. The first colour can therefore be any row, and only the steps
// after it are checked: a start at row 2 must give 2, 3, 0, 1, 2, the fifth object wrapping round.
TEST_F(CForceObjectTest, DefaultColoursCycleThroughFourRows)
{
    const quint32 auRows[4] = {0xffffffbfu, 0xffbfe0ffu, 0xffbfffbfu, 0xffffbfffu};
    std::vector<std::unique_ptr<CForceObject>> apForces;
    std::vector<int> anRows;
    for (int i = 0; i < 5; ++i)
    {
        apForces.push_back(std::make_unique<CForceObject>(nullptr));
        // The cast keeps the low 32 bits, so colours with the top bit set compare as unsigned
        // values against the table.
        const quint32 uColor = quint32(apForces.back()->FindProperty(u"Force:Color")->GetRawValue());
        const auto it = std::find(std::begin(auRows), std::end(auRows), uColor);
        ASSERT_NE(it, std::end(auRows)) << std::hex << uColor;
        anRows.push_back(int(it - std::begin(auRows)));
    }
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(anRows[size_t(i)], (anRows[0] + i) % 4);
}

TEST_F(CForceObjectTest, TheFirstUpdateNamesTheForceAfterItsKind)
{
    // The kind is set before the first Refresh, because that is when the force takes its name from
    // it.
    CForceObject force(nullptr);
    force.FindProperty(u"Force:Type")->SetInt(CForceObject::knTypeMagnet);
    force.Refresh();
    EXPECT_EQ(force.GetName(), QStringLiteral("Magnet"));
    EXPECT_EQ(force.GetTypeName(), QStringLiteral("Magnet"));
    EXPECT_EQ(CForceObject::ForceTypeName(6), QStringLiteral("Geometry"));
    // A number without a kind yields an empty string. The type key below, unlike the type name, is
    // "Force" even for a magnet.
    EXPECT_EQ(CForceObject::ForceTypeName(11), QString());
    EXPECT_EQ(force.GetTypeKey(), QStringLiteral("Force"));
}

TEST_F(CForceObjectTest, BehaviourIdsGrowFromTheLargestAndNamesStayUnique)
{
    CForceObject* pForce = m_scene.AddForce(CForceObject::knTypeGeometry);
    ZelMultiProperty* pTable = pForce->GetBehaviorTable();
    ASSERT_EQ(pTable->GetRowCount(), 1);
    EXPECT_EQ(RowId(*pForce, 0), 0);
    EXPECT_EQ(RowName(*pForce, 0), QStringLiteral("Behavior 1"));

    pTable->AddRow();
    // Forcing id 2 leaves id 1 unused. The next row must get the largest id plus one, 3, rather
    // than the free 1 or the row count. Its name shows the id plus one, hence "Behavior 4".
    pTable->GetChild(1, 0)->SetInt(2);
    pTable->AddRow();
    pForce->Refresh();
    EXPECT_EQ(RowId(*pForce, 2), 3);
    EXPECT_EQ(RowName(*pForce, 2), QStringLiteral("Behavior 4"));

    // Each pair is the name typed into a row and the name left after Refresh. Row 1 repeats row 0
    // and gets a number; row 2 types its own current name, which must not count as a clash with
    // itself.
    const std::pair<const char*, const char*> aRenames[] = {
        {"Leaves", "Leaves"}, {"Leaves", "Leaves 2"}, {"Behavior 4", "Behavior 4"}};
    for (int nRow = 0; nRow < 3; ++nRow)
    {
        pTable->GetChild(nRow, 1)->SetString(QString::fromLatin1(aRenames[nRow].first));
        pForce->Refresh();
        EXPECT_EQ(RowName(*pForce, nRow), QString::fromLatin1(aRenames[nRow].second));
    }
    // The second argument is the row whose own name is ignored. "Leaves" and "Leaves 2" are taken
    // by rows 0 and 1, so row 2 gets 3. A name already ending in a number has that number raised,
    // so "Behavior 4" becomes "Behavior 5", not "Behavior 4 2".
    EXPECT_EQ(pForce->MakeUniqueBehaviorName(QStringLiteral("Leaves"), 2), QStringLiteral("Leaves 3"));
    EXPECT_EQ(pForce->MakeUniqueBehaviorName(QStringLiteral("Behavior 4"), 0), QStringLiteral("Behavior 5"));
    EXPECT_EQ(pForce->MakeUniqueBehaviorName(QStringLiteral("Behavior 4"), 2), QStringLiteral("Behavior 4"));
    // The trailing space means the name no longer ends in a number, so a space and 2 are appended
    // after it, giving two spaces in a row. There is no Refresh in between: the lookup reads the
    // cells as they stand.
    pTable->GetChild(0, 1)->SetString(QStringLiteral("Leaves 2 "));
    EXPECT_EQ(pForce->MakeUniqueBehaviorName(QStringLiteral("Leaves 2 "), 1), QStringLiteral("Leaves 2  2"));

    std::vector<SBehaviorAction> aActions;
    pForce->CollectMeshSets(aActions);
    ASSERT_EQ(aActions.size(), 3u);
    m_scene.Prepare();
    // The ids are now 0, 2 and 3, so id 3 maps to row 2. An id of -1, like an unknown one, falls
    // back to row 0.
    EXPECT_EQ(pForce->BehaviorIndexFromId(3), 2);
    EXPECT_EQ(pForce->BehaviorIndexFromId(-1), 0);
    // Drops the output so far, so that the exact comparison below sees just the message caused by
    // id 9.
    m_app.TakeText();
    EXPECT_EQ(pForce->BehaviorIndexFromId(9), 0);
    EXPECT_EQ(m_app.TakeText(), "<error>[INTERNAL] behavior ID not found. Please save your work and exit.\n");
}

TEST_F(CForceObjectTest, TheBehaviourTableNeverStaysEmpty)
{
    CForceObject* pForce = m_scene.AddForce(CForceObject::knTypeGeometry);
    ZelMultiProperty* pTable = pForce->GetBehaviorTable();
    // Changes the action away from its default of 1, so the check for 1 below proves that a new
    // row was made and the old one not kept.
    pTable->GetChild(0, 2)->SetInt(0);
    pTable->RemoveRow(0);
    pForce->Refresh();
    ASSERT_EQ(pTable->GetRowCount(), 1);
    // With no row left to grow from, numbering starts again at id 0.
    EXPECT_EQ(RowId(*pForce, 0), 0);
    EXPECT_EQ(RowName(*pForce, 0), QStringLiteral("Behavior 1"));
    EXPECT_EQ(pTable->GetChild(0, 2)->GetValue().GetInt(), 1);
    EXPECT_EQ(pTable->GetChild(0, 3)->GetValue().GetInt(), 1);
}

TEST_F(CForceObjectTest, OlderFilesGetOneBehaviourFromTheMeshActions)
{
    CForceObject* pForce = m_scene.AddForce(CForceObject::knTypeGeometry);
    ZelMasterXMLInterface xml;
    // This extra data holds neither behaviours nor the fmv2 mark, which is how older data looks to
    // the reader.
    xml.LoadFromString("<Extra><Generators/></Extra>");
    xml.GoToRoot();
    pForce->ReadExtraXml(xml);
    // The actions are set after the read and still reach the row, so the conversion does not take
    // its values at the time of ReadExtraXml.
    pForce->FindProperty(u"Mesh:Force action")->SetInt(1);
    pForce->FindProperty(u"Mesh:Collide action")->SetInt(2);
    // The additional row must vanish: the converted behaviour replaces the table's content instead
    // of being appended to it.
    pForce->GetBehaviorTable()->AddRow();
    pForce->Refresh();
    ZelMultiProperty* pTable = pForce->GetBehaviorTable();
    ASSERT_EQ(pTable->GetRowCount(), 1);
    EXPECT_EQ(RowId(*pForce, 0), 0);
    EXPECT_EQ(RowName(*pForce, 0), QStringLiteral("Behavior 1"));
    EXPECT_EQ(pTable->GetChild(0, 2)->GetValue().GetInt(), 1);
    EXPECT_EQ(pTable->GetChild(0, 3)->GetValue().GetInt(), 2);

    ZelMasterXMLInterface written;
    written.LoadFromString("<Extra/>");
    written.GoToRoot();
    pForce->WriteExtraXml(written);
    // The fallback is false, so a missing mark fails the check.
    EXPECT_TRUE(written.GetChildBool("fmv2", false));
}

TEST_F(CForceObjectTest, PropertyRowsFollowTheKindAndAttenuation)
{
    CForceObject* pForce = m_scene.AddForce(CForceObject::knTypeDirection);
    // Hidden and greyed are separate states. A direction force hides these rows altogether, while
    // the normals projection below stays visible but disabled.
    for (const char16_t* pKey : {u"Mesh:Mesh", u"Mesh:Source", u"Behavior:Actions", u"Geometry:Select generators",
                                 u"Mesh:Level of detail", u"Behavior:Debug", u"Mesh:Max angle"})
        EXPECT_FALSE(pForce->IsPropertyShown(pForce->FindProperty(pKey))) << QString::fromUtf16(pKey).toStdString();
    ZelProperty* pNormals = pForce->FindProperty(u"Force:Normals projection");
    EXPECT_TRUE(pForce->IsPropertyShown(pNormals));
    EXPECT_FALSE(pNormals->IsEnabled());

    // Hard attenuation still uses a distance but no falloff, so just the falloff row is greyed
    // after Refresh.
    pForce->FindProperty(u"Attenuation:Type")->SetInt(CForceObject::knAttenuationHard);
    pForce->Refresh();
    EXPECT_FALSE(pForce->FindProperty(u"Attenuation:Falloff distance")->IsEnabled());
    EXPECT_TRUE(pForce->FindProperty(u"Attenuation:Distance")->IsEnabled());
    EXPECT_TRUE(pForce->FindProperty(u"Attenuation:Indicator")->IsEnabled());

    pForce->SetForceType(CForceObject::knTypeGeometry);
    EXPECT_TRUE(pForce->IsPropertyShown(pForce->FindProperty(u"Mesh:Mesh")));
    EXPECT_TRUE(pForce->IsPropertyShown(pForce->FindProperty(u"Behavior:Actions")));
    EXPECT_FALSE(pForce->IsPropertyShown(pForce->FindProperty(u"Geometry:Select generators")));
    // The id column stays hidden even while the table itself is shown, since ids are internal
    // keys.
    EXPECT_FALSE(pForce->IsPropertyShown(pForce->GetBehaviorTable()->GetChild(0, 0)));
    // Switching the source swaps the mesh row for the generator selection and takes the force's
    // own transform away.
    pForce->SetSourceToGenerators();
    pForce->Refresh();
    EXPECT_FALSE(pForce->IsPropertyShown(pForce->FindProperty(u"Mesh:Mesh")));
    EXPECT_TRUE(pForce->IsPropertyShown(pForce->FindProperty(u"Geometry:Select generators")));
    EXPECT_FALSE(pForce->HasTransform());
}

TEST_F(CForceObjectTest, RescaleScalesDistancesAndPlacementOnly)
{
    CForceObject* pForce = m_scene.AddForce(CForceObject::knTypeGeometry);
    pForce->SetTranslation(SVector3(10, 20, -30));
    pForce->Rescale(0.3048f);
    // Expected values are the defaults times the factor, for example 15 * 0.3048 = 4.572 for the
    // distance. Strength is no length and stays at 0.5, while the uniform scale goes from 1 to
    // 0.3048. The tolerance absorbs the factor being passed as a float.
    const std::pair<const char16_t*, double> aExpected[] = {
        {u"Attenuation:Distance", 15 * 0.3048}, {u"Attenuation:Falloff distance", 5 * 0.3048},
        {u"Attenuation:Align:Distance", 0.3048}, {u"Attenuation:Align:Falloff distance", 0.5 * 0.3048},
        {u"Force:Strength", 0.5}, {u"Transform:Scale:Uniform", 0.3048}};
    for (const auto& [pKey, dValue] : aExpected)
        EXPECT_NEAR(pForce->FindProperty(pKey)->GetReal(), dValue, 1e-6) << QString::fromUtf16(pKey).toStdString();
    ExpectVectorNear(pForce->GetTranslation(), SVector3(3.048f, 6.096f, -9.144f), 1e-5f);
}

TEST_F(CForceObjectTest, ChoiceListsFollowTheLibrary)
{
    CForceObject* pForce = m_scene.AddForce(CForceObject::knTypeGeometry);
    pForce->RebuildCollectionProperties({{QStringLiteral("Rock"), 4}, {QStringLiteral("Log"), 9}});
    // Mesh choices are stored by library id, not by list position, so 9 selects "Log". Collection
    // properties are found by name but enabled by id.
    pForce->FindProperty(u"Mesh:Mesh")->SetInt(9);
    EXPECT_NE(pForce->FindProperty(u"Mesh:Collections:Rock"), nullptr);
    pForce->EnableCollection(9);
    EXPECT_TRUE(pForce->FindProperty(u"Mesh:Collections:Log")->GetValue().GetBool());
    EXPECT_FALSE(pForce->FindProperty(u"Mesh:Collections:Rock")->GetValue().GetBool());
    // The mesh in use is deleted: the force falls back to none.
    pForce->RebuildCollectionProperties({{QStringLiteral("Rock"), 4}});
    EXPECT_EQ(pForce->FindProperty(u"Mesh:Mesh")->GetValue().GetInt(), 0);
    EXPECT_EQ(pForce->FindProperty(u"Mesh:Collections:Log"), nullptr);
    EXPECT_EQ(pForce->GetForceScene(), nullptr);

    pForce->RebuildMaterialChoices({{QStringLiteral("Bark"), 2}});
    // Dropping a material selects it by id and leaves the force included in the model.
    pForce->DropMaterial(2);
    EXPECT_EQ(pForce->FindProperty(u"Mesh:Material:Material")->GetValue().GetInt(), 2);
    EXPECT_TRUE(pForce->FindProperty(u"Mesh:Include in model")->GetValue().GetBool());
    // Drops on other kinds do nothing.
    CForceObject* pDirection = m_scene.AddForce(CForceObject::knTypeDirection);
    pDirection->DropMesh(4);
    EXPECT_EQ(pDirection->FindProperty(u"Mesh:Mesh")->GetValue().GetInt(), 0);
}

// One property of a saved record, as the text found in the file, and whether the record may be
// loaded.
struct SRecordCase
{
    const char* m_pKey;
    const char* m_pValue;
    bool m_bAccepted;
};

TEST_F(CForceObjectTest, RecordsWithUnknownKindsOrOutOfRangeValuesAreRefused)
{
    const SRecordCase aCases[] = {
        {"Force:Type", "5", true},
        {"Force:Type", "6", true},
        {"Force:Type", "11", false},
        {"Force:Type", "-1", false},
        {"Attenuation:Distance", "-3", false},
        {"Attenuation:Distance", "nan", false},
        {"Attenuation:Type", "7", false},
        {"Mesh:Give up action", "1", false},
        {"Mesh:Max angle", "0.25", true},
        {"Mesh:Max iterations", "0", false},
        {"Mesh:Mesh", "12", true}, // library choices fall back on their own
        {"Force:Strength", "-2", true},
    };
    // A new force per case keeps one record from influencing the next. The problem text must be
    // empty exactly when the record is accepted.
    for (const SRecordCase& c : aCases)
    {
        SCOPED_TRACE(std::string(c.m_pKey) + " = " + c.m_pValue);
        CForceObject force(nullptr);
        ZelMasterXMLInterface xml;
        ASSERT_TRUE(xml.LoadFromString(std::string("<Force><Properties><Property><Name>") + c.m_pKey +
                                       "</Name><Value>" + c.m_pValue + "</Value></Property></Properties></Force>"));
        xml.GoToRoot();
        QString strProblem;
        EXPECT_EQ(force.AcceptsRecord(xml, strProblem), c.m_bAccepted);
        EXPECT_EQ(strProblem.isEmpty(), c.m_bAccepted);
        // Range problems must name the offending property; for an unknown kind the wording is left
        // open.
        if (!c.m_bAccepted && std::string(c.m_pKey) != "Force:Type")
        {
            EXPECT_TRUE(strProblem.contains(QString::fromLatin1(c.m_pKey))) << strProblem.toStdString();
        }
        // The cursor is back on the record.
        EXPECT_TRUE(xml.IsName("Force"));
    }
}
