/*
 * Drives a transform object through its setters, its named properties and whole matrices, and
 * checks that all three views agree. Setters and property edits leave the matrix out of date;
 * GetMatrix rebuilds it on demand, and SetMatrix goes the other way by splitting a matrix into
 * translation, rotation and scale. A test subclass logs invalidations and a test application logs
 * undo steps, so side effects are checked along with values. Since a rebuild logs an invalidation
 * too, tests clear that log before the call they want to measure.
 */
#include "framework/ZelTransform.h"

#include "framework/SMatrix4x4.h"
#include "framework/ZelProperty.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/MatrixExpect.h"
#include "tests/support/VectorExpect.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// Smallest concrete transform: it picks its property groups at construction and records
// notifications instead of acting on them.
class CTestTransform : public ZelTransform
{
public:
    CTestTransform(bool bTranslation, bool bRotation, bool bScale)
    {
        CreateTransformProperties(bTranslation, bRotation, bScale);
        // Drops whatever creating the groups recorded, so a test counts from an empty list. The
        // members are already initialised when the constructor body runs, so the override can be
        // used by then.
        m_abInvalidations.clear();
    }

    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("TestTransform"); }
    bool HasTransform() const override { return m_bHasTransform; }
    // Keeps the argument of each call in order, so a test can check both how often the object was
    // told and whether the change came from an ancestor.
    void InvalidateTransform(bool bFromAncestor) override { m_abInvalidations.push_back(bFromAncestor); }

    // The key must name an existing property, because the result of FindProperty is dereferenced
    // unchecked. Asking for a key of a group that was not created would crash the test.
    float Real(const char* pszKey) { return FindProperty(QString::fromLatin1(pszKey))->GetFloat(); }
    // Edits the stored value directly and so bypasses SetTranslation, SetRotation and SetScale
    // along with their normalising.
    void SetReal(const char* pszKey, double dValue) { FindProperty(QString::fromLatin1(pszKey))->SetReal(dValue); }

    bool m_bHasTransform = true;
    std::vector<bool> m_abInvalidations;
};

struct SUndoRecord
{
    // Not owned, and compared only by address while the object is still alive.
    ZelBase* m_pObject;
    QString m_strLabel;
    bool m_bCreated;
};

// Collects undo steps in place of the application's own handling. Tests never pass it to the
// transform; constructing it is enough for the reset code to reach it.
class CUndoApp : public CCaptureConsoleApp
{
public:
    void AddUndo(ZelBase* pObject, const QString& strLabel, bool bCreated) override
    {
        m_aRecords.push_back({pObject, strLabel, bCreated});
    }

    std::vector<SUndoRecord> m_aRecords;
};

// Triple product of the three axes. It is 1 for a pure rotation, negative when the axes are
// mirrored, and 0 when an axis has collapsed.
float Determinant(const SMatrix4x4& mat)
{
    return mat.GetAxis(0).Dot(mat.GetAxis(1).Cross(mat.GetAxis(2)));
}

// Each list holds the complete set of keys of its group, with the reset button last. A property
// added to a group has to be added here and in the expected count of
// CreatesOnlyTheRequestedGroups.
const char* const s_apszTranslationKeys[] = {"Transform:Translation:X", "Transform:Translation:Y",
                                              "Transform:Translation:Z", "Transform:Translation:Reset translation"};
const char* const s_apszRotationKeys[] = {"Transform:Rotation:Axis X", "Transform:Rotation:Axis Y",
                                           "Transform:Rotation:Axis Z", "Transform:Rotation:Angle",
                                           "Transform:Rotation:Reset rotation"};
const char* const s_apszScaleKeys[] = {"Transform:Scale:X", "Transform:Scale:Y", "Transform:Scale:Z",
                                        "Transform:Scale:Uniform", "Transform:Scale:Reset scaling"};

} // namespace

TEST(ZelTransform, CreatesOnlyTheRequestedGroups)
{
    struct SCase
    {
        bool m_bTranslation;
        bool m_bRotation;
        bool m_bScale;
    };
    const SCase aCases[] = {
        {false, false, false}, {true, false, false}, {false, true, false},
        {false, false, true},  {true, true, false},  {true, true, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_bTranslation << c.m_bRotation << c.m_bScale);
        CTestTransform object(c.m_bTranslation, c.m_bRotation, c.m_bScale);
        // The flags count as 0 or 1, so translation and rotation without scale give 4 + 5 = 9
        // properties, and all three groups give 14.
        EXPECT_EQ(object.GetPropertyCount(), 4 * c.m_bTranslation + 5 * c.m_bRotation + 5 * c.m_bScale);
        for (const char* pszKey : s_apszTranslationKeys)
            EXPECT_EQ(object.FindProperty(QString::fromLatin1(pszKey)) != nullptr, c.m_bTranslation) << pszKey;
        for (const char* pszKey : s_apszRotationKeys)
            EXPECT_EQ(object.FindProperty(QString::fromLatin1(pszKey)) != nullptr, c.m_bRotation) << pszKey;
        for (const char* pszKey : s_apszScaleKeys)
            EXPECT_EQ(object.FindProperty(QString::fromLatin1(pszKey)) != nullptr, c.m_bScale) << pszKey;
    }
}

TEST(ZelTransform, NewPropertiesAreSavedWithNeutralValues)
{
    CTestTransform object(true, true, true);
    for (int i = 0; i < object.GetPropertyCount(); ++i)
    {
        ZelProperty* pProperty = object.GetProperty(i);
        SCOPED_TRACE(pProperty->GetName().toStdString());
        EXPECT_TRUE(pProperty->IsSaved());
        const bool bReset = pProperty->GetName().contains(QStringLiteral(":Reset "));
        EXPECT_EQ(pProperty->GetType(), bReset ? PT_BOOLEAN : PT_REAL);
        if (bReset)
        {
            EXPECT_FALSE(pProperty->GetBool());
        }
    }
    ExpectVectorNear(object.GetTranslation(), SVector3(0.0f, 0.0f, 0.0f), 0.0f);
    // A newly created rotation group starts with the z axis, while an object without that group
    // answers the x axis. The angle is 0 in both cases, so both mean no rotation, but an exact
    // comparison tells them apart.
    EXPECT_EQ(object.GetRotation(), SAxisAngle(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(object.GetScale(), SVector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(object.Real("Transform:Scale:Uniform"), 1.0f);
}

TEST(ZelTransform, MissingGroupsAnswerNeutralValues)
{
    CTestTransform object(false, false, true);
    EXPECT_EQ(object.GetTranslation(), SVector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(object.GetRotation(), SAxisAngle(1.0f, 0.0f, 0.0f, 0.0f));

    CTestTransform bare(false, false, false);
    EXPECT_EQ(bare.GetScale(), SVector3(1.0f, 1.0f, 1.0f));
    // With no group to store into, the setters must neither create properties nor report an
    // invalidation.
    bare.SetTranslation(SVector3(1.0f, 2.0f, 3.0f));
    bare.SetRotation(SVector3(0.0f, 1.0f, 0.0f), 45.0f);
    bare.SetScale(SVector3(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(bare.GetPropertyCount(), 0);
    EXPECT_TRUE(bare.m_abInvalidations.empty());
}

TEST(ZelTransform, SetRotationStoresUnitAxis)
{
    struct SCase
    {
        SVector3 m_vecAxis;
        SVector3 m_vecStored;
    };
    // A zero axis has no direction and is replaced by x, while the angle is still stored. The last
    // case has length 5, so (3, 0, 4) becomes (0.6, 0, 0.8).
    const SCase aCases[] = {
        {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {{0.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {{3.0f, 0.0f, 4.0f}, {0.6f, 0.0f, 0.8f}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_vecAxis.x << " " << c.m_vecAxis.y << " " << c.m_vecAxis.z);
        CTestTransform object(false, true, false);
        object.SetRotation(c.m_vecAxis, 30.0f);
        ExpectVectorNear(SVector3(object.Real("Transform:Rotation:Axis X"), object.Real("Transform:Rotation:Axis Y"),
                                  object.Real("Transform:Rotation:Axis Z")),
                         c.m_vecStored);
        EXPECT_EQ(object.Real("Transform:Rotation:Angle"), 30.0f);
    }
}

TEST(ZelTransform, GetRotationNormalisesAnEditedAxis)
{
    CTestTransform object(false, true, false);
    // These edits skip SetRotation, so the properties really hold an axis of length 5. GetRotation
    // therefore has to normalise on reading as well.
    object.SetReal("Transform:Rotation:Axis X", 0.0);
    object.SetReal("Transform:Rotation:Axis Y", 0.0);
    object.SetReal("Transform:Rotation:Axis Z", 5.0);
    EXPECT_EQ(object.GetRotation(), SAxisAngle(0.0f, 0.0f, 1.0f, 0.0f));
}

TEST(ZelTransform, ScaleIsAxisTimesUniform)
{
    CTestTransform object(false, false, true);
    // Starts from a uniform factor other than 1 to show that SetScale puts it back to 1. If the 3
    // stayed, the scale set next would read back as (6, 9, 12).
    object.SetReal("Transform:Scale:Uniform", 3.0);
    object.SetScale(SVector3(2.0f, 3.0f, 4.0f));
    EXPECT_EQ(object.Real("Transform:Scale:Uniform"), 1.0f);
    EXPECT_EQ(object.GetScale(), SVector3(2.0f, 3.0f, 4.0f));
    // Now the factor applies on top of the stored axis values: (2, 3, 4) times 2 is (4, 6, 8).
    object.SetReal("Transform:Scale:Uniform", 2.0);
    EXPECT_EQ(object.GetScale(), SVector3(4.0f, 6.0f, 8.0f));
}

TEST(ZelTransform, SettersMarkTheMatrixAndInvalidate)
{
    CTestTransform object(true, true, true);
    SMatrix4x4 mat;
    object.GetMatrix(mat);
    // Fetching the matrix brings it up to date. Without this starting point the dirty checks below
    // would prove nothing about the setters.
    ASSERT_FALSE(object.IsMatrixDirty());

    object.m_abInvalidations.clear();
    object.SetTranslation(SVector3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(object.IsMatrixDirty());
    EXPECT_EQ(object.m_abInvalidations, std::vector<bool>{false});

    object.GetMatrix(mat);
    object.m_abInvalidations.clear();
    object.SetRotation(SVector3(1.0f, 0.0f, 0.0f), 10.0f);
    object.SetScale(SVector3(2.0f, 2.0f, 2.0f));
    EXPECT_TRUE(object.IsMatrixDirty());
    // The second setter reports again although the matrix was already out of date; notifications
    // are not merged.
    EXPECT_EQ(object.m_abInvalidations, (std::vector<bool>{false, false}));
}

TEST(ZelTransform, MatrixScalesThenRotatesThenMoves)
{
    CTestTransform object(true, true, true);
    object.SetTranslation(SVector3(1.0f, 2.0f, 3.0f));
    object.SetRotation(SVector3(0.0f, 0.0f, 1.0f), 90.0f);
    object.SetScale(SVector3(2.0f, 1.0f, 1.0f));

    object.m_abInvalidations.clear();
    SMatrix4x4 mat;
    object.GetMatrix(mat);
    EXPECT_FALSE(object.IsMatrixDirty());
    // A rebuild tells the object that its placement changed.
    EXPECT_EQ(object.m_abInvalidations, std::vector<bool>{false});

    // (1, 0, 0) scaled to (2, 0, 0), turned about z to (0, 2, 0), moved by (1, 2, 3).
    ExpectVectorNear(mat.TransformPoint(SVector3(1.0f, 0.0f, 0.0f)), SVector3(1.0f, 4.0f, 3.0f));
    // (0, 1, 0) keeps its length, turns to (-1, 0, 0) and moves to (0, 2, 3). The order matters
    // for the point above: turning before scaling would give (1, 3, 3) instead of (1, 4, 3).
    ExpectVectorNear(mat.TransformPoint(SVector3(0.0f, 1.0f, 0.0f)), SVector3(0.0f, 2.0f, 3.0f));
    EXPECT_EQ(mat.GetTranslation(), SVector3(1.0f, 2.0f, 3.0f));

    // A clean matrix is handed out again without a rebuild.
    object.m_abInvalidations.clear();
    // A separate target matrix shows that the kept result is written out in full, not merely left
    // in the caller's variable.
    SMatrix4x4 matAgain;
    object.GetMatrix(matAgain);
    EXPECT_EQ(matAgain, mat);
    EXPECT_TRUE(object.m_abInvalidations.empty());
}

TEST(ZelTransform, PropertyEditReachesTheMatrix)
{
    CTestTransform object(true, false, false);
    SMatrix4x4 mat;
    object.GetMatrix(mat);
    ASSERT_FALSE(object.IsMatrixDirty());

    // An edit through the property itself, as the property bar or a document makes it.
    object.SetReal("Transform:Translation:Y", 5.0);
    EXPECT_TRUE(object.IsDirty());
    // There is no Refresh in between, so GetMatrix itself has to pick up the pending property
    // change before it answers.
    object.GetMatrix(mat);
    EXPECT_EQ(mat.GetTranslation(), SVector3(0.0f, 5.0f, 0.0f));
    EXPECT_FALSE(object.IsDirty());
}

TEST(ZelTransform, UpdateIgnoresResetButtonsAndOtherProperties)
{
    CTestTransform object(true, false, false);
    ZelProperty* pOther = object.CreateProperty(QStringLiteral("Other:Value"), PT_REAL, 1);
    ZelProperty* pReset = object.FindProperty(QStringLiteral("Transform:Translation:Reset translation"));
    // New properties start changed; a refresh clears that.
    object.Refresh();
    SMatrix4x4 mat;
    object.GetMatrix(mat);
    ASSERT_FALSE(object.IsMatrixDirty());

    pOther->SetReal(3.0);
    object.Refresh();
    EXPECT_FALSE(object.IsMatrixDirty());

    // Sets only the changed flag. SetBool(true) would run the reset action, which marks the matrix
    // by itself.
    pReset->SetChanged(true);
    pOther->SetReal(4.0);
    object.Refresh();
    EXPECT_FALSE(object.IsMatrixDirty());

    // Counter-check with a real translation value, so the test cannot pass merely because Refresh
    // ignores everything.
    object.SetReal("Transform:Translation:X", 1.0);
    object.Refresh();
    EXPECT_TRUE(object.IsMatrixDirty());
}

TEST(ZelTransform, ObjectWithoutTransformKeepsNoMatrix)
{
    CTestTransform object(true, false, false);
    object.m_bHasTransform = false;
    // The setter still stores its value in the properties; only the matrix functions depend on
    // HasTransform.
    object.SetTranslation(SVector3(1.0f, 2.0f, 3.0f));

    SMatrix4x4 mat;
    // A recognisable value that differs from both the identity and the stored translation, so
    // either of them being written into the argument would be noticed.
    mat.SetTranslation(SVector3(7.0f, 7.0f, 7.0f));
    const SMatrix4x4 matBefore = mat;
    object.GetMatrix(mat);
    EXPECT_EQ(mat, matBefore);

    SMatrix4x4 matNew;
    matNew.SetTranslation(SVector3(9.0f, 9.0f, 9.0f));
    object.SetMatrix(matNew);
    EXPECT_EQ(object.GetTranslation(), SVector3(1.0f, 2.0f, 3.0f));
}

TEST(ZelTransform, SetMatrixSplitsScaleIntoUniformAndAxes)
{
    CTestTransform object(true, true, true);
    SMatrix4x4 mat;
    mat.RotateAxis(SVector3(0.0f, 1.0f, 0.0f), 30.0f);
    // Stretches the rotated axes to lengths 2, 2 and 4. The smallest length becomes the uniform
    // factor 2, and the axis values are the lengths divided by it: 1, 1 and 2.
    mat.SetAxis(0, mat.GetAxis(0) * 2.0f);
    mat.SetAxis(1, mat.GetAxis(1) * 2.0f);
    mat.SetAxis(2, mat.GetAxis(2) * 4.0f);
    mat.SetTranslation(SVector3(4.0f, 5.0f, 6.0f));

    object.SetMatrix(mat);
    EXPECT_NEAR(object.Real("Transform:Scale:Uniform"), 2.0f, 1e-6f);
    ExpectVectorNear(SVector3(object.Real("Transform:Scale:X"), object.Real("Transform:Scale:Y"),
                              object.Real("Transform:Scale:Z")),
                     SVector3(1.0f, 1.0f, 2.0f));
    EXPECT_EQ(object.GetTranslation(), SVector3(4.0f, 5.0f, 6.0f));
    const SAxisAngle sRotation = object.GetRotation();
    ExpectVectorNear(sRotation.m_vecAxis, SVector3(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(sRotation.m_fAngle, 30.0f, 1e-3f);

    SMatrix4x4 matBack;
    // Rebuilding from the split parts must give the input again, which holds here because the
    // matrix has no mirror and no collapsed axis.
    object.GetMatrix(matBack);
    ExpectMatrixNear(matBack, mat);
}

TEST(ZelTransform, SetMatrixDropsTheMirror)
{
    CTestTransform object(false, true, true);
    SMatrix4x4 mat;
    mat.RotateAxis(SVector3(0.0f, 0.0f, 1.0f), 40.0f);
    // Negating a single axis turns the determinant from 1 into -1 without changing any axis
    // length.
    mat.SetAxis(0, -mat.GetAxis(0));
    ASSERT_LT(Determinant(mat), 0.0f);

    object.SetMatrix(mat);
    SMatrix4x4 matBack;
    object.GetMatrix(matBack);
    // Axis lengths carry no sign, so the scale stays (1, 1, 1) and the mirror is lost. The rebuilt
    // matrix therefore differs from the one passed in, and only its determinant is compared.
    EXPECT_NEAR(Determinant(matBack), 1.0f, 1e-5f);
    ExpectVectorNear(object.GetScale(), SVector3(1.0f, 1.0f, 1.0f));
}

TEST(ZelTransform, SetMatrixWithCollapsedAxisGivesARotation)
{
    CTestTransform object(false, true, true);
    SMatrix4x4 mat;
    // The other two axes keep their unit length and direction, so the expected rotation angle is
    // 0. A zero axis cannot be normalised by dividing by its length, which is why NaN is checked
    // explicitly.
    mat.SetAxis(1, SVector3(0.0f, 0.0f, 0.0f));

    object.SetMatrix(mat);
    const SAxisAngle sRotation = object.GetRotation();
    EXPECT_FALSE(std::isnan(sRotation.m_fAngle));
    EXPECT_NEAR(sRotation.m_fAngle, 0.0f, 1e-4f);
    // The smallest axis length is 0, so the lengths themselves become the axis values.
    EXPECT_EQ(object.Real("Transform:Scale:Uniform"), 0.0f);
    EXPECT_EQ(object.Real("Transform:Scale:X"), 1.0f);
    EXPECT_EQ(object.Real("Transform:Scale:Y"), 0.0f);
}

TEST(ZelTransform, ResetButtonsRecordOneUndoStepEach)
{
    struct SCase
    {
        const char* m_pszReset;
        const char* m_pszLabel;
        SVector3 m_vecTranslation;
        SAxisAngle m_sRotation;
        SVector3 m_vecScale;
    };
    const SVector3 vecMoved(1.0f, 2.0f, 3.0f);
    const SAxisAngle sTurned(1.0f, 0.0f, 0.0f, 45.0f);
    const SVector3 vecScaled(2.0f, 3.0f, 4.0f);
    // In each case the part being reset expects its neutral value, while the other two keep what
    // was set before.
    const SCase aCases[] = {
        {"Transform:Translation:Reset translation", "reset translation", SVector3(), sTurned, vecScaled},
        {"Transform:Rotation:Reset rotation", "reset rotation", vecMoved, SAxisAngle(0.0f, 0.0f, 1.0f, 0.0f), vecScaled},
        {"Transform:Scale:Reset scaling", "reset scaling", vecMoved, sTurned, SVector3(1.0f, 1.0f, 1.0f)},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pszReset);
        // A fresh application per case keeps the records of one reset from counting in the next.
        // It is declared before the object and so outlives it.
        CUndoApp app;
        CTestTransform object(true, true, true);
        object.SetTranslation(vecMoved);
        object.SetRotation(sTurned.m_vecAxis, sTurned.m_fAngle);
        object.SetScale(vecScaled);
        SMatrix4x4 mat;
        // Clears the dirty state left by the setters, so that the check further down can only be
        // met by the reset.
        object.GetMatrix(mat);

        ZelProperty* pReset = object.FindProperty(QString::fromLatin1(c.m_pszReset));
        ASSERT_NE(pReset, nullptr);
        EXPECT_TRUE(object.IsActionProperty(pReset));
        // Switching the button on performs the reset at once; no Refresh or GetMatrix is needed
        // first.
        pReset->SetBool(true);

        // The three setters ran under the same application, so a total of one also shows that they
        // record no undo step. Stopping here on failure protects the access to the first record.
        ASSERT_EQ(app.m_aRecords.size(), 1u);
        EXPECT_EQ(app.m_aRecords[0].m_pObject, &object);
        EXPECT_EQ(app.m_aRecords[0].m_strLabel, QString::fromLatin1(c.m_pszLabel));
        EXPECT_FALSE(app.m_aRecords[0].m_bCreated);
        EXPECT_TRUE(object.IsMatrixDirty());
        EXPECT_EQ(object.GetTranslation(), c.m_vecTranslation);
        EXPECT_EQ(object.GetRotation(), c.m_sRotation);
        EXPECT_EQ(object.GetScale(), c.m_vecScale);
    }
}

TEST(ZelTransform, OnlyResetButtonsAreActions)
{
    CTestTransform object(true, true, true);
    for (int i = 0; i < object.GetPropertyCount(); ++i)
    {
        ZelProperty* pProperty = object.GetProperty(i);
        SCOPED_TRACE(pProperty->GetName().toStdString());
        EXPECT_EQ(object.IsActionProperty(pProperty), pProperty->GetName().contains(QStringLiteral(":Reset ")));
    }
    EXPECT_FALSE(object.IsActionProperty(nullptr));

    CTestTransform bare(false, false, false);
    // The name alone does not make a button an action. This property carries the reset button's
    // name, but the object was built without the translation group.
    ZelProperty* pButton = bare.CreateProperty(QStringLiteral("Transform:Translation:Reset translation"), PT_BOOLEAN, 1);
    EXPECT_FALSE(bare.IsActionProperty(pButton));
}
