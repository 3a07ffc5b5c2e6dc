/*
 * Checks the vectors and factors a force gives when it is evaluated: the law of each tested kind,
 * attenuation, growth animation, container gating and the behaviors of mesh forces. Tests set
 * properties by path, bring them into effect with Refresh or the scene's Prepare, and then call
 * ComputeForce or Attenuation. Most go through Grow, which evaluates in growth mode with behavior
 * 0. Scale 2 is used in many cases because, with the strength of 0.5, it makes the magnitude 1, so
 * that the length of the result is the attenuation or profile factor itself.
 */
#include "scene/forces/CForceObject.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/scene/ForceTestScene.h"
#include "tests/support/VectorExpect.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace
{
class CForceEvaluationTest : public ::testing::Test
{
protected:
    // Growth evaluation with a unit frame.
    SVector3 Grow(const CForceObject& force, int nAxis, float fScale, const SVector3& vecPoint,
                  const SVector3& vecDirection = SVector3(), const SVector3& vecSeason = SVector3(),
                  const SMatrix3x3& matFrame = SMatrix3x3()) const
    {
        // Starts at a value no case expects, so a ComputeForce that returned without writing its
        // output would show up.
        SVector3 vecOut(9.0f, 9.0f, 9.0f);
        force.ComputeForce(false, nAxis, fScale, vecSeason, matFrame, vecPoint, matFrame, vecDirection, SVector3(),
                           vecOut, 0);
        return vecOut;
    }

    // Comes before the scene so that it outlives the forces, whose messages it captures.
    CCaptureConsoleApp m_app;
    SForceTestScene m_scene;
};

// One evaluation and its result. Vectors left empty in a row are zero, so a row names just the
// inputs its kind depends on.
struct SLawCase
{
    std::int32_t m_nType;
    int m_nAxis;
    SVector3 m_vecPoint;
    SVector3 m_vecDirection;
    SVector3 m_vecSeason;
    SVector3 m_vecExpected;
};
} // namespace

// A force at the origin with its -Z axis pointing down -Z and -X down -X; strength 0.5 and scale 2
// give a magnitude of 1.
TEST_F(CForceEvaluationTest, EachKindFollowsItsLaw)
{
    // The twist rows fit a cross product of the frame's axis with the force's -Z: X x -Z gives Y,
    // while Z is parallel to it and gives zero. A magnet evaluated at its own position must give
    // zero, as there is no direction to normalise. Return and season light show that input length
    // drops out: direction (0, 3, 0) gives (0, 1, 0), and season vector (0, -2, 0) gives the
    // opposite unit vector (0, 1, 0).
    const SLawCase aCases[] = {
        {CForceObject::knTypeDirection, 1, {3, 0, 0}, {}, {}, {0, 0, -1}},
        {CForceObject::knTypeSeasonWind, 1, {3, 0, 0}, {}, {}, {0, 0, -1}},
        {CForceObject::knTypeMagnet, 1, {3, 0, 0}, {}, {}, {-1, 0, 0}},
        {CForceObject::knTypeMagnet, 1, {0, 0, 0}, {}, {}, {0, 0, 0}},
        {CForceObject::knTypeGnarl, 1, {3, 0, 0}, {}, {}, {-1, 0, 0}},
        {CForceObject::knTypeTwist, 0, {3, 0, 0}, {}, {}, {0, 1, 0}},
        {CForceObject::knTypeTwist, 2, {3, 0, 0}, {}, {}, {0, 0, 0}},
        {CForceObject::knTypeCurl, 1, {3, 0, 0}, {}, {}, {0, 0, 1}},
        {CForceObject::knTypePlanar, 2, {3, 0, 0}, {}, {}, {0, 0, 0}},
        {CForceObject::knTypePlanar, 0, {3, 0, 0}, {}, {}, {1, 0, 0}},
        {CForceObject::knTypeReturn, 1, {3, 0, 0}, {0, 3, 0}, {}, {0, 1, 0}},
        {CForceObject::knTypeSeasonLight, 1, {3, 0, 0}, {}, {0, -2, 0}, {0, 1, 0}},
    };
    for (const SLawCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.m_nType << " axis " << c.m_nAxis);
        // The forces of earlier cases stay in the scene, but ComputeForce is asked of this one
        // alone, so they add nothing to the result.
        CForceObject* pForce = m_scene.AddForce(c.m_nType);
        m_scene.Prepare();
        ExpectVectorNear(Grow(*pForce, c.m_nAxis, 2.0f, c.m_vecPoint, c.m_vecDirection, c.m_vecSeason),
                         c.m_vecExpected, 1e-5f);
    }
}

TEST_F(CForceEvaluationTest, AlignEvaluationSkipsStrengthAndPlanarTurnsTowardTheAxis)
{
    CForceObject* pPlanar = m_scene.AddForce(CForceObject::knTypePlanar);
    m_scene.Prepare();
    SVector3 vecOut;
    // q = X, so n = X x -Z = (0, 1, 0).
    SMatrix3x3 matFrameA;
    // The first argument selects the align evaluation. Its result has length 2, the bare scale;
    // with the strength of 0.5 it would be 1.
    pPlanar->ComputeForce(true, 0, 2.0f, SVector3(), matFrameA, SVector3(), matFrameA, SVector3(), SVector3(),
                          vecOut, 0);
    // a = X does not lean toward n: the other side.
    ExpectVectorNear(vecOut, SVector3(0, -2, 0), 1e-6f);
    SMatrix3x3 matFrameB;
    // This axis has a component of 0.6 along n, so it leans toward n and the result changes sides
    // to +Y.
    matFrameB.SetRow(0, SVector3(0, 0.6f, 0.8f));
    pPlanar->ComputeForce(true, 0, 2.0f, SVector3(), matFrameA, SVector3(), matFrameB, SVector3(), SVector3(),
                          vecOut, 0);
    ExpectVectorNear(vecOut, SVector3(0, 2, 0), 1e-6f);
    // q parallel to F: a x d, unnormalised.
    matFrameA.SetRow(2, SVector3(0, 0, -1));
    // The length of 3 is deliberate: the result keeps it, 3 x 2 = 6, where a normalised law would
    // give 2.
    matFrameB.SetRow(2, SVector3(0, 3, 0));
    pPlanar->ComputeForce(true, 2, 2.0f, SVector3(), matFrameA, SVector3(), matFrameB, SVector3(), SVector3(),
                          vecOut, 0);
    ExpectVectorNear(vecOut, SVector3(0, 6, 0), 1e-6f);
}

TEST_F(CForceEvaluationTest, KnockoutComparesTheDirectionWithItsThreshold)
{
    // The answer is a flag in x, 1 or 0, and not a direction, which is why the comparisons below
    // allow no tolerance.
    CForceObject* pKnockout = m_scene.AddForce(CForceObject::knTypeKnockout);
    m_scene.Prepare();
    // d = 0.6 x 0.5 = 0.3, so k = 0.7.
    ExpectVectorNear(Grow(*pKnockout, 2, 0.6f, SVector3(), SVector3(0, 0, -1)), SVector3(1, 0, 0), 0.0f);
    ExpectVectorNear(Grow(*pKnockout, 2, 0.6f, SVector3(), SVector3(0, 0, 1)), SVector3(0, 0, 0), 0.0f);
}

TEST_F(CForceEvaluationTest, DisabledOrUnscaledForcesGiveNothing)
{
    CForceObject* pForce = m_scene.AddForce(CForceObject::knTypeDirection);
    m_scene.Prepare();
    // A scale of zero must give an exact zero vector, not merely a small one.
    ExpectVectorNear(Grow(*pForce, 1, 0.0f, SVector3()), SVector3(), 0.0f);
    pForce->FindProperty(u"Force:Enabled")->SetBool(false);
    pForce->Refresh();
    // Starts away from zero, so the disabled force has to clear the output itself and cannot just
    // return early.
    SVector3 vecOut(1, 1, 1);
    SMatrix3x3 mat;
    pForce->ComputeForce(true, 1, 2.0f, SVector3(), mat, SVector3(), mat, SVector3(), SVector3(), vecOut, 0);
    ExpectVectorNear(vecOut, SVector3(), 0.0f);
}

// One reading of the attenuation: the type, the full distance, the width of the falloff that ends
// there, the distance asked about and the factor expected.
struct SAttenuationCase
{
    std::int32_t m_nType;
    float m_fDistance;
    float m_fFalloff;
    float m_fAt;
    float m_fExpected;
};

TEST_F(CForceEvaluationTest, AttenuationFollowsTypeDistanceAndFalloff)
{
    // The falloff runs from distance minus falloff to distance. With 15 and 5 it starts at 10, so
    // at 12.5 the linear factor is (15 - 12.5) / 5 = 0.5 and the quadratic one its square, 0.25.
    // With 3 and 5 the start is held at 0, so 1.5 gives (3 - 1.5) / 3 = 0.5; a start of -2 would
    // give 0.3. At exactly the distance a linear falloff has reached 0, while a hard edge still
    // counts as inside and gives 1.
    const SAttenuationCase aCases[] = {
        {CForceObject::knAttenuationNone, 15, 5, 100, 1},
        {CForceObject::knAttenuationLinear, 15, 5, 10, 1},
        {CForceObject::knAttenuationLinear, 15, 5, 12.5f, 0.5f},
        {CForceObject::knAttenuationLinear, 15, 5, 15, 0},
        {CForceObject::knAttenuationLinear, 15, 5, 40, 0},
        {CForceObject::knAttenuationQuadratic, 15, 5, 12.5f, 0.25f},
        {CForceObject::knAttenuationQuadratic, 15, 5, 2, 1},
        {CForceObject::knAttenuationHard, 15, 5, 15, 1},
        {CForceObject::knAttenuationHard, 15, 5, 15.01f, 0},
        // The start never goes below 0.
        {CForceObject::knAttenuationLinear, 3, 5, 1.5f, 0.5f},
        // No falloff: a hard edge, never a division by zero.
        {CForceObject::knAttenuationLinear, 5, 0, 4.9f, 1},
        {CForceObject::knAttenuationLinear, 5, 0, 5, 1},
        {CForceObject::knAttenuationLinear, 5, 0, 5.1f, 0},
        {CForceObject::knAttenuationQuadratic, 5, 0, 5, 1},
        {CForceObject::knAttenuationQuadratic, 0, 0, 0, 1},
        {CForceObject::knAttenuationQuadratic, 0, 0, 1, 0},
    };
    // One force serves all the rows, so each row sets all three properties and nothing carries
    // over from the row before.
    CForceObject* pForce = m_scene.AddForce(CForceObject::knTypeDirection);
    for (const SAttenuationCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.m_nType << " D " << c.m_fDistance << " falloff "
                                        << c.m_fFalloff << " r " << c.m_fAt);
        pForce->FindProperty(u"Attenuation:Type")->SetInt(c.m_nType);
        pForce->FindProperty(u"Attenuation:Distance")->SetReal(c.m_fDistance);
        pForce->FindProperty(u"Attenuation:Falloff distance")->SetReal(c.m_fFalloff);
        pForce->Refresh();
        const float fValue = pForce->Attenuation(false, c.m_fAt, false);
        EXPECT_FALSE(std::isnan(fValue));
        EXPECT_FLOAT_EQ(fValue, c.m_fExpected);
        // The force vector carries it.
        m_scene.Prepare();
        // The point lies on the X axis, so its distance from the force at the origin is the row's
        // own distance.
        EXPECT_NEAR(Grow(*pForce, 1, 2.0f, SVector3(c.m_fAt, 0, 0)).Length(), c.m_fExpected, 1e-6f);
    }
    pForce->FindProperty(u"Attenuation:Type")->SetInt(CForceObject::knAttenuationNone);
    pForce->Refresh();
    // With the last flag set the answer is 0, even for a type that does not attenuate at all.
    EXPECT_EQ(pForce->Attenuation(false, 0.0f, true), 0.0f);
}

// The profile is read at (frame - start) / duration, held between 0 and 1. With start 10 and
// duration 20, frame 20 gives 0.5, frame 5 is held at 0 and frame 45 at 1.
TEST_F(CForceEvaluationTest, GrowthAnimationScalesByTheProfileOverTheForcesFrames)
{
    CForceObject* pForce = m_scene.AddForce(CForceObject::knTypeDirection);
    pForce->FindProperty(u"Animation:Start frame")->SetInt(10);
    pForce->FindProperty(u"Animation:Duration")->SetInt(20);
    auto* pProfile = static_cast<CSplineProperty*>(pForce->FindProperty(u"Animation:Profile"));
    // The curve has to be ensured first, because the pointer from GetProfileCurve is used without
    // a check.
    pProfile->EnsureProfileCurve();
    pProfile->GetProfileCurve()->SetPreset(4);
    m_scene.Prepare();
    // Set after Prepare on purpose: the hosts read the flag and the frame through pointers, so the
    // loop can change the frame without preparing again.
    m_scene.m_bGrowth = true;
    const ZelBezierSpline& curve = *pProfile->GetProfileCurve();
    const std::pair<int, float> aFrames[] = {{5, 0.0f}, {10, 0.0f}, {20, 0.5f}, {30, 1.0f}, {45, 1.0f}};
    for (const auto& [nFrame, fM] : aFrames)
    {
        m_scene.m_nFrame = nFrame;
        EXPECT_NEAR(Grow(*pForce, 1, 2.0f, SVector3()).Length(), curve.Evaluate(fM), 1e-6f) << nFrame;
    }
    // Rules out a flat profile, with which the loop above would pass whatever frame was used.
    EXPECT_LT(curve.Evaluate(0.5f), curve.Evaluate(1.0f));
    // Without a duration the profile does not apply.
    pForce->FindProperty(u"Animation:Duration")->SetInt(0);
    pForce->Refresh();
    m_scene.m_nFrame = 10;
    // Frame 10 is the start frame, where the profile would be read at 0; the full magnitude of 1
    // shows that it was left out, and with it a division by the zero duration.
    EXPECT_NEAR(Grow(*pForce, 1, 2.0f, SVector3()).Length(), 1.0f, 1e-6f);
}

TEST_F(CForceEvaluationTest, IncludeAndExcludeContainersGateByInsideTests)
{
    m_scene.AddCubeMesh(7);
    CForceObject* pInside = m_scene.AddForce(CForceObject::knTypeDirection);
    // A filter is a list of words, each matched against part of a name: Wall finds Big Wall. The
    // double space must not produce an empty word that matches other forces.
    pInside->FindProperty(u"Attenuation:Container forces:Include")->SetString(QStringLiteral("Rock  Wall"));
    CForceObject* pOutside = m_scene.AddForce(CForceObject::knTypeDirection);
    pOutside->FindProperty(u"Attenuation:Container forces:Exclude")->SetString(QStringLiteral("Wall"));
    // Added after the forces that refer to it. That works because names are resolved in Prepare,
    // once the whole list exists.
    CForceObject* pWall = m_scene.AddMeshForce(7, QStringLiteral("Big Wall"));
    // A Direction force named after a word is no container.
    m_scene.AddForce(CForceObject::knTypeDirection, QStringLiteral("Rock"));
    m_scene.Prepare();
    ASSERT_EQ(pInside->GetIncludeContainers(), std::vector<CForceObject*>{pWall});
    ASSERT_EQ(pOutside->GetExcludeContainers(), std::vector<CForceObject*>{pWall});

    // The cube reaches from -1 to 1, so the first point is inside and the one at x = 4 outside.
    // Include lets the force act inside only, Exclude outside only.
    EXPECT_NEAR(Grow(*pInside, 1, 2.0f, SVector3(0.2f, 0.1f, 0.3f)).Length(), 1.0f, 1e-6f);
    EXPECT_NEAR(Grow(*pInside, 1, 2.0f, SVector3(4, 0.1f, 0.3f)).Length(), 0.0f, 1e-6f);
    EXPECT_NEAR(Grow(*pOutside, 1, 2.0f, SVector3(0.2f, 0.1f, 0.3f)).Length(), 0.0f, 1e-6f);
    EXPECT_NEAR(Grow(*pOutside, 1, 2.0f, SVector3(4, 0.1f, 0.3f)).Length(), 1.0f, 1e-6f);

    // A filter naming only the force itself lists nothing.
    pWall->FindProperty(u"Attenuation:Container forces:Include")->SetString(QStringLiteral("Wall"));
    m_scene.Prepare();
    EXPECT_TRUE(pWall->GetIncludeContainers().empty());
}

TEST_F(CForceEvaluationTest, GeometryForcesAttractAndAvoidTheirMesh)
{
    m_scene.AddCubeMesh(3);
    CForceObject* pForce = m_scene.AddMeshForce(3);
    ZelMultiProperty* pTable = pForce->GetBehaviorTable();
    ASSERT_NE(pTable, nullptr);
    // A new mesh force already has one behavior row, so this makes two, one for each action.
    pTable->AddRow();
    pForce->Refresh();
    pTable->GetChild(0, 2)->SetInt(1); // Attract
    pTable->GetChild(1, 2)->SetInt(0); // Avoid
    m_scene.Prepare();
    ASSERT_EQ(pForce->GetBehaviors().size(), 2u);

    SVector3 vecOut;
    SMatrix3x3 matFrame;
    const SVector3 vecPoint(3, 0, 0);
    // The last argument picks the behavior row. From (3, 0, 0) the nearest point of the cube is
    // (1, 0, 0), so attraction points along -X, with strength 0.5 x scale 2 = 1.
    pForce->ComputeForce(false, 1, 2.0f, vecPoint, matFrame, vecPoint, matFrame, SVector3(), SVector3(), vecOut, 0);
    ExpectVectorNear(vecOut, SVector3(-1, 0, 0), 1e-5f);

    // Avoid slides an axis that points 60 degrees off the mesh along its surface; the growth law
    // does not weigh in the strength.
    const float fSin60 = std::sqrt(3.0f) * 0.5f;
    // The first axis loses its part toward the mesh, 0.5 along -X, and the remaining (0, 0.87, 0)
    // is normalised to Y. An axis pointing away needs no correction. One pointing straight at the
    // mesh has no sideways part left, so it must give zero and not a normalised zero vector.
    const std::pair<SVector3, SVector3> aAvoid[] = {
        {SVector3(-0.5f, fSin60, 0), SVector3(0, 1, 0)},
        {SVector3(1, 0, 0), SVector3()},
        {SVector3(-1, 0, 0), SVector3()},
    };
    for (const auto& [vecAxis, vecExpected] : aAvoid)
    {
        matFrame.SetRow(1, vecAxis);
        pForce->ComputeForce(false, 1, 2.0f, vecPoint, matFrame, vecPoint, matFrame, SVector3(), SVector3(), vecOut,
                             1);
        ExpectVectorNear(vecOut, vecExpected, 1e-5f);
    }

    // Drops earlier output, so the comparison below sees the text of the next call alone. Index 2
    // is the first one past the two rows.
    m_app.TakeText();
    pForce->ComputeForce(false, 1, 2.0f, vecPoint, matFrame, vecPoint, matFrame, SVector3(), SVector3(), vecOut, 2);
    ExpectVectorNear(vecOut, SVector3(), 0.0f);
    EXPECT_EQ(m_app.TakeText(), "<error>[INTERNAL] behavior index out of bounds.\n");
}
