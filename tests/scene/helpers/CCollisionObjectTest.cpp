/*
 * Checks the sphere and capsule shapes of a collision object: bounding box, orientation, scaling
 * and the number of stacks for drawing. A capsule runs from the object's position along its local
 * z axis, with Height as the distance between the two hemisphere centres. SetShape turns a centre
 * and end point into position, rotation, radius and height, and GetShape turns them back. Spheres
 * ignore the end point and leave the height alone.
 */
#include "scene/helpers/CCollisionObject.h"

#include "framework/SBox.h"
#include "framework/SMatrix4x4.h"
#include "framework/ZelProperty.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace
{

struct SCollisionFixture
{
    CCaptureConsoleApp app;
    CCollisionObject object{nullptr};

    ZelProperty* Property(const char* pKey) { return object.FindProperty(QLatin1String(pKey)); }
    // Refreshes first, so that property edits made just before reach both the box and the enabled
    // state of the rows.
    SBox Box()
    {
        object.Refresh();
        SBox box;
        object.GetBoundingBox(box);
        return box;
    }
};

} // namespace

TEST(CCollisionObject, NewObjectIsASphereOfRadiusFiveWithHeightGreyed)
{
    SCollisionFixture f;
    EXPECT_EQ(f.object.GetTypeKey(), QStringLiteral("Collision"));
    const SBox box = f.Box();
    ExpectVectorNear(box.m_vecMin, SVector3(-5.0f, -5.0f, -5.0f));
    ExpectVectorNear(box.m_vecMax, SVector3(5.0f, 5.0f, 5.0f));
    EXPECT_FALSE(f.Property("Collision object:Height")->IsEnabled());
    EXPECT_FALSE(f.object.IsCapsule());
    EXPECT_EQ(f.Property("Collision object:Type")->GetEnumName(), QStringLiteral("Sphere"));
}

TEST(CCollisionObject, CapsuleBoxReachesPastItsUpperHemisphere)
{
    SCollisionFixture f;
    // Refreshes once as a sphere, so the test covers switching an object already in use, not just
    // a first update.
    f.Box();
    f.Property("Collision object:Type")->SetInt(CCollisionObject::knCapsule);
    const SBox box = f.Box();
    ExpectVectorNear(box.m_vecMin, SVector3(-5.0f, -5.0f, -5.0f));
    // The upper centre lies at the height of 10 and the radius of 5 comes on top, giving 15. The
    // lower hemisphere is centred on the origin and reaches -5.
    ExpectVectorNear(box.m_vecMax, SVector3(5.0f, 5.0f, 15.0f));
    EXPECT_TRUE(f.Property("Collision object:Height")->IsEnabled());
}

TEST(CCollisionObject, CapsuleShapeRoundTripsWithItsFrame)
{
    SCollisionFixture f;
    f.object.SetShape(SVector3(1.0f, 2.0f, 3.0f), 4.0f, true, SVector3(1.0f, 2.0f, 13.0f));
    EXPECT_FLOAT_EQ(f.Property("Collision object:Height")->GetFloat(), 10.0f);
    SMatrix4x4 mat;
    f.object.GetMatrix(mat);
    // The local x axis is the capsule axis crossed with world X: (0, 0, 1) x (1, 0, 0) = (0, 1,
    // 0). The y axis completes the right-handed frame.
    ExpectVectorNear(mat.GetAxis(0), SVector3(0.0f, 1.0f, 0.0f));
    ExpectVectorNear(mat.GetAxis(1), SVector3(-1.0f, 0.0f, 0.0f));

    SVector3 vecCentre;
    SVector3 vecEnd;
    float fRadius = 0.0f;
    bool bCapsule = false;
    QString strUserData;
    f.object.GetShape(vecCentre, fRadius, bCapsule, vecEnd, strUserData);
    EXPECT_TRUE(bCapsule);
    EXPECT_FLOAT_EQ(fRadius, 4.0f);
    ExpectVectorNear(vecCentre, SVector3(1.0f, 2.0f, 3.0f));
    // The end point is rebuilt from position, rotation and height, so it gets a wider tolerance.
    ExpectVectorNear(vecEnd, SVector3(1.0f, 2.0f, 13.0f), 1e-4f);
}

TEST(CCollisionObject, CapsuleFramesNeverDegenerate)
{
    // Axes along X, against X and of no length have no cross product with X.
    const struct
    {
        SVector3 m_vecEnd;
        SVector3 m_vecAxis;
        float m_fHeight;
    } aCases[] = {
        {SVector3(6.0f, 0.0f, 0.0f), SVector3(1.0f, 0.0f, 0.0f), 6.0f},
        {SVector3(-2.0f, 0.0f, 0.0f), SVector3(-1.0f, 0.0f, 0.0f), 2.0f},
        {SVector3(0.0f, 0.0f, 0.0f), SVector3(0.0f, 0.0f, 1.0f), 0.1f},
        {SVector3(0.0f, -3.0f, 4.0f), SVector3(0.0f, -0.6f, 0.8f), 5.0f},
    };
    for (const auto& sCase : aCases)
    {
        SCollisionFixture f;
        f.object.SetShape(SVector3(), 1.0f, true, sCase.m_vecEnd);
        EXPECT_FLOAT_EQ(f.Property("Collision object:Height")->GetFloat(), sCase.m_fHeight);
        SMatrix4x4 mat;
        f.object.GetMatrix(mat);
        ExpectVectorNear(mat.GetAxis(2), sCase.m_vecAxis, 1e-4f);
        for (int nRow = 0; nRow < 3; ++nRow)
            EXPECT_NEAR(mat.GetAxis(nRow).Length(), 1.0f, 1e-4f) << nRow;
        // Right-handed and orthogonal.
        ExpectVectorNear(mat.GetAxis(0).Cross(mat.GetAxis(1)), mat.GetAxis(2), 1e-4f);
    }
}

TEST(CCollisionObject, SphereLeavesTheEndPointAndKeepsItsHeight)
{
    SCollisionFixture f;
    f.object.SetShape(SVector3(7.0f, 8.0f, 9.0f), 2.5f, false, SVector3(100.0f, 0.0f, 0.0f));
    // The distance to the given end point is not stored; the default height survives for a later
    // switch to a capsule.
    EXPECT_FLOAT_EQ(f.Property("Collision object:Height")->GetFloat(), 10.0f);
    SVector3 vecCentre;
    // Preset to odd values to prove that GetShape leaves the end point untouched for a sphere.
    SVector3 vecEnd(-1.0f, -2.0f, -3.0f);
    float fRadius = 0.0f;
    bool bCapsule = true;
    QString strUserData;
    f.Property("Collision object:User data")->SetString(QStringLiteral("bark"));
    f.object.GetShape(vecCentre, fRadius, bCapsule, vecEnd, strUserData);
    EXPECT_FALSE(bCapsule);
    ExpectVectorNear(vecCentre, SVector3(7.0f, 8.0f, 9.0f));
    ExpectVectorNear(vecEnd, SVector3(-1.0f, -2.0f, -3.0f));
    EXPECT_EQ(strUserData, QStringLiteral("bark"));
}

TEST(CCollisionObject, ScaleKeepsRotationAndHeightsClamp)
{
    SCollisionFixture f;
    f.object.SetShape(SVector3(1.0f, 0.0f, 0.0f), 2.0f, true, SVector3(1.0f, 3.0f, 0.0f));
    const SAxisAngle sBefore = f.object.GetRotation();
    // Scaling works about the world origin, so the position moves from 1 to 2 along X as radius
    // and height double.
    f.object.Scale(2.0f);
    EXPECT_FLOAT_EQ(f.Property("Collision object:Radius")->GetFloat(), 4.0f);
    EXPECT_FLOAT_EQ(f.Property("Collision object:Height")->GetFloat(), 6.0f);
    ExpectVectorNear(f.object.GetTranslation(), SVector3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(f.object.GetRotation(), sBefore);

    // Half of 0.1 would be 0.05, but heights do not go below 0.1.
    f.Property("Collision object:Height")->SetReal(0.1);
    f.object.Scale(0.5f);
    EXPECT_FLOAT_EQ(f.Property("Collision object:Height")->GetFloat(), 0.1f);
}

TEST(CCollisionObject, SelectingAHiddenObjectShowsIt)
{
    SCollisionFixture f;
    f.object.SetHidden(true);
    // Selecting clears the hidden flag, so a selected object cannot stay invisible.
    f.object.SetSelected(true);
    EXPECT_FALSE(f.object.IsHidden());
    EXPECT_TRUE(f.object.IsSelected());
}

TEST(CCollisionObject, CapsuleCylinderStacksFollowHeightOverRadius)
{
    // The cases fit three stacks per radius of height, kept between 1 and 1000: 20 / 5 = 4 gives
    // 12, while 1 / 5 gives 0.6 and is raised to 1. In the last case the ratio of 1e60 exceeds the
    // float range, and the upper limit must still hold.
    const struct
    {
        float m_fHeight;
        float m_fRadius;
        int m_nStacks;
    } aCases[] = {
        {1.0f, 5.0f, 1}, {20.0f, 5.0f, 12}, {10.0f, 5.0f, 6},
        // No radius, or no number at all, still draws one stack instead of an endless cylinder.
        {10.0f, 0.0f, 1}, {10.0f, -2.0f, 1}, {std::nanf(""), 5.0f, 1}, {1e30f, 1e-30f, 1000},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_fHeight << " " << c.m_fRadius);
        EXPECT_EQ(CCollisionObject::CapsuleStacks(c.m_fHeight, c.m_fRadius), c.m_nStacks);
    }
}
