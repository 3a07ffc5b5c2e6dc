/*
 * Drives a projector against a small fake model and checks the rays it makes, the hits it keeps,
 * its property rows and its drawn outlines. The owner answers from a list of generators, each with
 * one node and at most one square plane, and counts what the projector reports back. The fixture
 * adds a tree, a base and a ground plane at z = -5, then has the projector build its switches from
 * that list. Tests choose base and target through those switches before they cast, and rebuild the
 * lists after adding a generator.
 */
#include "scene/helpers/CProjector.h"

#include "framework/SMeshVertex.h"
#include "framework/ZelProperty.h"
#include "mesh/SSkinMesh.h"
#include "scene/helpers/CProjectorOwner.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/framework/TestDisplayObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace
{

// A generator of the fake model: one node whose geometry is a square plane.
struct SProjectorTestGenerator
{
    // Held by pointer, so the addresses handed to the projector stay valid when the entry itself
    // moves inside the vector.
    std::unique_ptr<CTestDisplayObject> m_pGenerator;
    std::unique_ptr<CTestDisplayObject> m_pNode;
    // Null for the tree and the base, whose nodes then offer nothing for a ray to hit.
    std::unique_ptr<SSkinMesh> m_pMesh;
    bool m_bBase = false;
    bool m_bReady = true;
};

// The plane z = fHeight from -10 to 10 in x and y, its face normal up (towards +z) or down.
std::unique_ptr<SSkinMesh> MakeProjectorTestPlane(float fHeight, bool bFacingUp)
{
    auto pMesh = std::make_unique<SSkinMesh>();
    std::vector<SMeshVertex> aVertices(4);
    // The corners run counter-clockwise seen from above. For 0, 1, 2 the edges (20, 0, 0) and (20,
    // 20, 0) have the cross product (0, 0, 400), so the face points up; swapping the last two
    // indices turns it down.
    const SVector3 avCorners[4] = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}};
    for (int i = 0; i < 4; ++i)
        aVertices[size_t(i)].m_vecPosition = avCorners[i] + SVector3(0.0f, 0.0f, fHeight);
    // The ray tracer's geometric normal points up for counter-clockwise corners seen from above.
    if (bFacingUp)
        pMesh->AppendVertices(aVertices, {0, 1, 2, 0, 2, 3});
    else
        pMesh->AppendVertices(aVertices, {0, 2, 1, 0, 3, 2});
    return pMesh;
}

class CTestProjectorOwner : public CProjectorOwner
{
public:
    // The returned reference lasts only until the vector reallocates, so use it at once or reserve
    // room first.
    SProjectorTestGenerator& Add(const char* pName, bool bBase)
    {
        auto& entry = m_aGenerators.emplace_back();
        entry.m_pGenerator = std::make_unique<CTestDisplayObject>(pName);
        entry.m_pNode = std::make_unique<CTestDisplayObject>("node");
        entry.m_bBase = bBase;
        return entry;
    }
    // Accepts a generator or its node, so one lookup serves the queries by either. An unknown
    // object gives null, which the callers below turn into false or an empty list.
    const SProjectorTestGenerator* Find(const ZelDisplayObject* pObject) const
    {
        for (const auto& entry : m_aGenerators)
        {
            if (entry.m_pGenerator.get() == pObject || entry.m_pNode.get() == pObject)
                return &entry;
        }
        return nullptr;
    }

    void GetProjectorGenerators(std::vector<ZelDisplayObject*>& apGenerators) const override
    {
        apGenerators.clear();
        for (const auto& entry : m_aGenerators)
            apGenerators.push_back(entry.m_pGenerator.get());
    }
    bool IsProjectorBaseGenerator(const ZelDisplayObject* pGenerator) const override
    {
        return Find(pGenerator) != nullptr && Find(pGenerator)->m_bBase;
    }
    bool IsProjectorRootGenerator(const ZelDisplayObject* pGenerator) const override
    {
        // The root is recognised by its name alone, so the generator called "Tree" in SetUp plays
        // that part.
        return pGenerator->GetName() == QStringLiteral("Tree");
    }
    bool IsProjectorTargetReady(ZelDisplayObject* pGenerator, std::int32_t /*nPass*/) override
    {
        // The pass is ignored; a test makes a target late by clearing m_bReady.
        return Find(pGenerator) != nullptr && Find(pGenerator)->m_bReady;
    }
    // A fixed seed keeps casts repeatable and can be compared with GetLastSeed afterwards.
    std::int32_t GetProjectorSeed(ZelDisplayObject* /*pGenerator*/) override { return m_nSeed; }
    void ReportProjectorTargetTooLate(ZelDisplayObject* pBaseGenerator) override { m_setTooLate.insert(pBaseGenerator); }
    void GetProjectorNodes(ZelDisplayObject* pGenerator, std::vector<ZelDisplayObject*>& apNodes) override
    {
        apNodes.clear();
        if (const SProjectorTestGenerator* pEntry = Find(pGenerator))
            apNodes.push_back(pEntry->m_pNode.get());
    }
    void GetProjectorNodeMeshes(ZelDisplayObject* pNode, std::vector<const SSkinMesh*>& apMeshes) override
    {
        apMeshes.clear();
        const SProjectorTestGenerator* pEntry = Find(pNode);
        if (pEntry != nullptr && pEntry->m_pMesh != nullptr)
            apMeshes.push_back(pEntry->m_pMesh.get());
    }
    void ReleaseProjectorNodeCaster(ZelDisplayObject* /*pNode*/) override { ++m_nReleases; }
    void NotifyProjectorChanged(ZelDisplayObject* /*pProjector*/) override { ++m_nChanges; }

    std::vector<SProjectorTestGenerator> m_aGenerators;
    std::int32_t m_nSeed = 1234;
    // Being a set, it holds a base generator once however often it is reported.
    std::set<ZelDisplayObject*> m_setTooLate;
    int m_nReleases = 0;
    int m_nChanges = 0;
};

class CProjectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Room for eight keeps references from Add valid, since the tests here go no higher than
        // four entries.
        m_owner.m_aGenerators.reserve(8);
        m_owner.Add("Tree", false);
        m_pBase = m_owner.Add("Base", true).m_pGenerator.get();
        SProjectorTestGenerator& target = m_owner.Add("Ground", false);
        target.m_pMesh = MakeProjectorTestPlane(-5.0f, true);
        m_pTarget = target.m_pGenerator.get();
        m_pProjector = std::make_unique<CProjector>(&m_owner);
        // The switches are made from the owner's list, so the generators have to be added before
        // this call.
        m_pProjector->RebuildGeneratorLists();
        m_pProjector->Refresh();
    }

    ZelProperty* Property(CProjector::EProjectorProperty e) { return m_pProjector->GetProjectorProperty(e); }
    // Gives null when no such switch exists, which tests use to show that a generator is not
    // offered.
    ZelProperty* Switch(const char* pKey) { return m_pProjector->FindProperty(QString::fromLatin1(pKey)); }

    void ChooseBaseAndTarget()
    {
        Switch("Ray Casting:Base Generators:Base")->SetBool(true);
        Switch("Ray Casting:Target Generators:Ground")->SetBool(true);
    }

    // The return value of CastRays is kept apart in m_bCast because the hits do not tell the whole
    // story: a cast whose only target was skipped returns true with ten misses, while a disabled
    // projector returns false and no entries.
    std::vector<SProjectorHit> Cast()
    {
        std::vector<SProjectorHit> aHits;
        m_bCast = m_pProjector->CastRays(m_pBase, 2, aHits);
        return aHits;
    }

    CCaptureConsoleApp m_app;
    CTestProjectorOwner m_owner;
    ZelDisplayObject* m_pBase = nullptr;
    ZelDisplayObject* m_pTarget = nullptr;
    // Declared after the owner whose address it is given, so it is destroyed first.
    std::unique_ptr<CProjector> m_pProjector;
    bool m_bCast = false;
};

TEST_F(CProjectorTest, SwitchesPerGeneratorWithUniqueNamesThatKeepTheirValues)
{
    EXPECT_NE(Switch("Ray Casting:Base Generators:Base"), nullptr);
    EXPECT_NE(Switch("Ray Casting:Target Generators:Ground"), nullptr);
    // The tree's own generator and base generators are no targets.
    EXPECT_EQ(Switch("Ray Casting:Target Generators:Tree"), nullptr);
    EXPECT_EQ(Switch("Ray Casting:Target Generators:Base"), nullptr);

    // A second generator with a name already in use. The ground's switch is turned on before the
    // rebuild, to show that its value survives and does not pass to the newcomer.
    ZelDisplayObject* pTwin = m_owner.Add("Ground", false).m_pGenerator.get();
    Switch("Ray Casting:Target Generators:Ground")->SetBool(true);
    m_pProjector->RebuildGeneratorLists();
    ASSERT_NE(Switch("Ray Casting:Target Generators:Ground (2)"), nullptr);
    EXPECT_TRUE(Switch("Ray Casting:Target Generators:Ground")->GetBool());
    EXPECT_FALSE(Switch("Ray Casting:Target Generators:Ground (2)")->GetBool());
    // The map is keyed by the generator's identifier, which tells the two apart where their names
    // do not.
    EXPECT_EQ(m_pProjector->GetTargetSwitches().at(pTwin->GetGUID()),
              Switch("Ray Casting:Target Generators:Ground (2)"));
}

TEST_F(CProjectorTest, RayCountsByShape)
{
    // At the default sizes a relative count of 1 adds three rays to the disk's ten and none to the
    // rectangle's. Sphere and cylinder yield no rays at distance 0, even with an absolute count of
    // 10.
    const struct
    {
        CProjector::EShape m_eShape;
        std::int32_t m_nAbsolute;
        float m_fRelative;
        float m_fDistance;
        std::int32_t m_nCount;
    } aCases[] = {{CProjector::kDisk, 10, 1.0f, 20.0f, 13},       {CProjector::kRectangle, 10, 1.0f, 20.0f, 10},
                  {CProjector::kSphere, 10, 0.0f, 0.0f, 0},       {CProjector::kCylinder, 10, 0.0f, 0.0f, 0},
                  {CProjector::kCapsule, 100, 0.0f, 1.0f, 100},   {CProjector::kSpot, 7, 0.0f, 20.0f, 7}};
    Property(CProjector::PP_LENGTH)->SetReal(2.0);
    for (const auto& c : aCases)
    {
        Property(CProjector::PP_SHAPE)->SetInt(c.m_eShape);
        Property(CProjector::PP_COUNT_ABSOLUTE)->SetInt(c.m_nAbsolute);
        Property(CProjector::PP_COUNT_RELATIVE)->SetReal(c.m_fRelative);
        Property(CProjector::PP_DISTANCE)->SetReal(c.m_fDistance);
        std::vector<CProjector::SProjectorRay> aRays;
        m_pProjector->GenerateRays(5, false, aRays);
        EXPECT_EQ(std::int32_t(aRays.size()), c.m_nCount) << c.m_eShape;
    }
}

TEST_F(CProjectorTest, CapsuleSplitsItsRaysBetweenBodyAndCaps)
{
    Property(CProjector::PP_SHAPE)->SetInt(CProjector::kCapsule);
    // With distance 1 and length 2 the side of the body has an area of 2 pi * 1 * 2 = 4 pi, and
    // the two half spheres together 4 pi * 1 * 1, the same. That fits the even split of 50 body
    // rays and 25 for each cap.
    Property(CProjector::PP_COUNT_ABSOLUTE)->SetInt(100);
    Property(CProjector::PP_DISTANCE)->SetReal(1.0);
    Property(CProjector::PP_LENGTH)->SetReal(2.0);
    std::vector<CProjector::SProjectorRay> aRays;
    m_pProjector->GenerateRays(5, false, aRays);
    ASSERT_EQ(aRays.size(), 100u);
    // 50 body rays from the axis, then 25 from each end centre, all of length 1.
    for (size_t i = 0; i < aRays.size(); ++i)
    {
        const SVector3& o = aRays[i].m_vecOrigin;
        EXPECT_NEAR(aRays[i].m_vecDirection.Length(), 1.0f, 1e-5f);
        // Each origin lies on the z axis. The length of 2 is centred on the projector, so the caps
        // start from z = -1 and z = 1, the lower one first as rays 50 to 74.
        EXPECT_EQ(o.x, 0.0f);
        if (i >= 50)
        {
            EXPECT_FLOAT_EQ(o.z, i < 75 ? -1.0f : 1.0f) << i;
        }
    }
}

TEST_F(CProjectorTest, SameSeedGivesTheSameRaysAlsoWithFuzziness)
{
    Property(CProjector::PP_FUZZINESS)->SetReal(0.5);
    Property(CProjector::PP_DIRECTION)->SetInt(1);
    std::vector<CProjector::SProjectorRay> aFirst;
    std::vector<CProjector::SProjectorRay> aSecond;
    m_pProjector->GenerateRays(77, true, aFirst);
    m_pProjector->GenerateRays(77, true, aSecond);
    ASSERT_EQ(aFirst.size(), 10u);
    for (size_t i = 0; i < aFirst.size(); ++i)
    {
        // Compared exactly and not within a tolerance: the same seed has to repeat the same rays,
        // fuzziness included.
        EXPECT_EQ(aFirst[i].m_vecOrigin, aSecond[i].m_vecOrigin);
        EXPECT_EQ(aFirst[i].m_vecDirection, aSecond[i].m_vecDirection);
        // Towards: from the far end back to the disk; fuzziness turns but keeps the length.
        EXPECT_FLOAT_EQ(aFirst[i].m_vecOrigin.z, -20.0f);
        EXPECT_NEAR(aFirst[i].m_vecDirection.Length(), 20.0f, 1e-3f);
    }
}

TEST_F(CProjectorTest, DisabledOrUnchosenProjectorsDeliverNothing)
{
    // The projector is enabled by default, but no base or target has been chosen, which is enough
    // to stop the cast.
    std::vector<SProjectorHit> aHits = Cast();
    EXPECT_FALSE(m_bCast);
    EXPECT_TRUE(aHits.empty());

    ChooseBaseAndTarget();
    // Status 1 disables the projector and 0 enables it, so the choices made just above no longer
    // count.
    Property(CProjector::PP_STATUS)->SetInt(1);
    aHits = Cast();
    EXPECT_FALSE(m_bCast);
    EXPECT_TRUE(aHits.empty());
    // A disabled projector may hide the row or grey it out; only a row both shown and enabled
    // fails.
    EXPECT_FALSE(m_pProjector->IsPropertyShown(Property(CProjector::PP_RADIUS)) &&
                 Property(CProjector::PP_RADIUS)->IsEnabled());

    Property(CProjector::PP_STATUS)->SetInt(0);
    // Style 1 chooses bases by a name filter. The switch set earlier stops counting at once, and
    // the base is accepted again only when "Ba*" matches its name.
    Property(CProjector::PP_BASE_STYLE)->SetInt(1);
    EXPECT_FALSE(m_pProjector->IsBaseGenerator(m_pBase));
    Property(CProjector::PP_BASE_FILTER)->SetString(QStringLiteral("Ba*"));
    EXPECT_TRUE(m_pProjector->IsBaseGenerator(m_pBase));
}

TEST_F(CProjectorTest, RaysHitTheTargetPlaneWithinTheirDistance)
{
    ChooseBaseAndTarget();
    std::vector<SProjectorHit> aHits = Cast();
    ASSERT_TRUE(m_bCast);
    ASSERT_EQ(aHits.size(), 10u);
    for (const SProjectorHit& hit : aHits)
    {
        EXPECT_TRUE(hit.m_bHit);
        EXPECT_NEAR(hit.m_vecPoint.z, -5.0f, 1e-4f);
        // Index 2 is the ground, the third generator added in SetUp. The hit names its node and
        // not the generator.
        EXPECT_EQ(hit.m_pNode, m_owner.m_aGenerators[2].m_pNode.get());
        EXPECT_NEAR(hit.m_vecFaceNormal.z, 1.0f, 1e-5f);
        EXPECT_NEAR(hit.m_vecDirection.z, -1.0f, 1e-5f);
    }
    EXPECT_EQ(m_pProjector->GetLastSeed(), 1234);
    // One node was cast against, so one release is expected for the cast.
    EXPECT_EQ(m_owner.m_nReleases, 1);

    // Farther than the distance: traced, but not taken.
    Property(CProjector::PP_DISTANCE)->SetReal(4.0);
    aHits = Cast();
    // A miss keeps its entry: ten rays give ten records with m_bHit false, since the ground at 5
    // units lies beyond the distance of 4.
    ASSERT_EQ(aHits.size(), 10u);
    for (const SProjectorHit& hit : aHits)
        EXPECT_FALSE(hit.m_bHit);
}

TEST_F(CProjectorTest, AngleThresholdAndBlockers)
{
    ChooseBaseAndTarget();
    // A plane turned away from the rays: rejected at 0, taken at -1.
    m_owner.m_aGenerators[2].m_pMesh = MakeProjectorTestPlane(-5.0f, false);
    // Measured as the cosine between the face normal and the reversed ray, a plane facing up gives
    // 1 and this one gives -1. A threshold of 0 drops it and one of -1 lets it through.
    EXPECT_FALSE(Cast()[0].m_bHit);
    Property(CProjector::PP_ANGLE_THRESHOLD)->SetReal(-1.0);
    EXPECT_TRUE(Cast()[0].m_bHit);

    // A blocker in front: the nearest accepted hit is on it, so the ray delivers nothing.
    Property(CProjector::PP_ANGLE_THRESHOLD)->SetReal(0.0);
    m_owner.m_aGenerators[2].m_pMesh = MakeProjectorTestPlane(-5.0f, true);
    m_owner.Add("Canopy", false).m_pMesh = MakeProjectorTestPlane(-2.0f, true);
    // The canopy is a new generator and needs this rebuild. Swapping the mesh of a known one does
    // not, because the next cast picks up the new mesh.
    m_pProjector->RebuildGeneratorLists();
    Property(CProjector::PP_BLOCKERS)->SetInt(1);
    std::vector<SProjectorHit> aHits = Cast();
    // Every usable generator that is no target blocks: the tree, the base and the canopy.
    EXPECT_EQ(m_pProjector->GetTargetCount(), 1);
    EXPECT_EQ(m_pProjector->GetCastingList().size(), 4u);
    ASSERT_EQ(aHits.size(), 10u);
    for (const SProjectorHit& hit : aHits)
    {
        // The tree and the base have no mesh, so it is the canopy at z = -2 that stops the rays
        // before the ground at z = -5.
        EXPECT_FALSE(hit.m_bHit);
        // A blocked ray is reported like a miss, without a node, so the hits do not tell which
        // blocker stopped it.
        EXPECT_EQ(hit.m_pNode, nullptr);
    }

    // A blocker that fails the angle test lets the target behind it win.
    m_owner.m_aGenerators.back().m_pMesh = MakeProjectorTestPlane(-2.0f, false);
    aHits = Cast();
    EXPECT_TRUE(aHits[0].m_bHit);
    EXPECT_NEAR(aHits[0].m_vecPoint.z, -5.0f, 1e-4f);
}

TEST_F(CProjectorTest, TargetsComputedTooLateAreSkippedAndReported)
{
    ChooseBaseAndTarget();
    // The ground is not ready, so it drops out of the casting list and is reported under the base
    // generator. The cast still goes ahead and fills ten misses.
    m_owner.m_aGenerators[2].m_bReady = false;
    std::vector<SProjectorHit> aHits = Cast();
    EXPECT_TRUE(m_bCast);
    EXPECT_EQ(m_owner.m_setTooLate.count(m_pBase), 1u);
    EXPECT_TRUE(m_pProjector->GetCastingList().empty());
    ASSERT_EQ(aHits.size(), 10u);
    EXPECT_FALSE(aHits[0].m_bHit);
}

TEST_F(CProjectorTest, PropertySheetRows)
{
    const struct
    {
        CProjector::EShape m_eShape;
        CProjector::EProjectorProperty m_eProperty;
        bool m_bShown;
    } aCases[] = {{CProjector::kDisk, CProjector::PP_RADIUS, true},    {CProjector::kDisk, CProjector::PP_WIDTH, false},
                  {CProjector::kCapsule, CProjector::PP_LENGTH, true}, {CProjector::kSphere, CProjector::PP_LENGTH, false},
                  {CProjector::kSpot, CProjector::PP_ANGLE, true},     {CProjector::kRectangle, CProjector::PP_HEIGHT, true}};
    for (const auto& c : aCases)
    {
        Property(CProjector::PP_SHAPE)->SetInt(c.m_eShape);
        EXPECT_EQ(m_pProjector->IsPropertyShown(Property(c.m_eProperty)), c.m_bShown) << c.m_eShape;
    }
    // Target style 0 shows a switch per generator and style 1 the name filter in their place, so
    // the two rows swap when the style changes.
    EXPECT_FALSE(m_pProjector->IsPropertyShown(Property(CProjector::PP_TARGET_FILTER)));
    EXPECT_TRUE(m_pProjector->IsPropertyShown(Switch("Ray Casting:Target Generators:Ground")));
    Property(CProjector::PP_TARGET_STYLE)->SetInt(1);
    EXPECT_TRUE(m_pProjector->IsPropertyShown(Property(CProjector::PP_TARGET_FILTER)));
    EXPECT_FALSE(m_pProjector->IsPropertyShown(Switch("Ray Casting:Target Generators:Ground")));
}

} // namespace

TEST_F(CProjectorTest, OutlinesFollowTheShapeAndStayFiniteWhenSeenAlongTheAxis)
{
    Property(CProjector::PP_DISTANCE)->SetReal(2.0);
    Property(CProjector::PP_LENGTH)->SetReal(4.0);
    m_pProjector->SetTranslation(SVector3(1.0f, 2.0f, 3.0f));
    // Finds the NaN or infinity that normalising a zero-length vector would leave in a point.
    auto AllFinite = [](const std::vector<CProjector::SOutlineStrip>& aStrips) {
        for (const auto& strip : aStrips)
            for (const SVector3& p : strip.m_aPoints)
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                    return false;
        return true;
    };

    // A disk of radius 5 keeps 35 points; radii of 1 and 20 the 16 and 64 at the ends of the range.
    for (const auto& [fRadius, nPoints] : {std::pair{5.0f, 35}, std::pair{1.0f, 16}, std::pair{20.0f, 64}})
    {
        std::vector<CProjector::SOutlineStrip> aStrips;
        m_pProjector->DrawDiskOutline(aStrips, fRadius);
        ASSERT_EQ(aStrips.size(), 1u);
        EXPECT_EQ(int(aStrips[0].m_aPoints.size()), nPoints) << fRadius;
    }

    // The capsule seen from the side: silhouettes, two rings and two half rings that bulge away
    // from the body, every point at the distance from its centre.
    Property(CProjector::PP_SHAPE)->SetInt(CProjector::kCapsule);
    std::vector<CProjector::SOutlineStrip> aCapsule;
    m_pProjector->BuildOutline(aCapsule, SVector3(0.0f, 1.0f, 0.0f));
    ASSERT_EQ(aCapsule.size(), 6u);
    // The outline is in world space: the centre at z = 3, minus and plus half the length of 4,
    // puts the two ends at z = 1 and z = 5.
    const SVector3 vecBottom(1.0f, 2.0f, 1.0f), vecTop(1.0f, 2.0f, 5.0f);
    // Strips 4 and 5 are the lower and upper half rings. Point 8 is tested where the arc should
    // reach far out, here below z = -0.9 and above z = 6.9; an arc bent the wrong way would run
    // into the body instead.
    EXPECT_LT(aCapsule[4].m_aPoints[8].z, vecBottom.z - 1.9f);
    EXPECT_GT(aCapsule[5].m_aPoints[8].z, vecTop.z + 1.9f);
    for (const SVector3& p : aCapsule[5].m_aPoints)
        EXPECT_NEAR((p - vecTop).Length(), 2.0f, 1e-4f);

    // Looking straight down the axis, and with no length at all, a side is still chosen.
    for (const float fLength : {4.0f, 0.0f})
    {
        Property(CProjector::PP_LENGTH)->SetReal(fLength);
        for (const int nShape : {CProjector::kCapsule, CProjector::kCylinder, CProjector::kSpot, CProjector::kSphere})
        {
            Property(CProjector::PP_SHAPE)->SetInt(nShape);
            std::vector<CProjector::SOutlineStrip> aStrips;
            // The view runs parallel to the shape's axis, so their cross product is zero and
            // cannot supply the sideways direction for a silhouette. At length 0 the two ends
            // coincide as well.
            m_pProjector->BuildOutline(aStrips, SVector3(0.0f, 0.0f, -1.0f));
            EXPECT_FALSE(aStrips.empty()) << nShape;
            EXPECT_TRUE(AllFinite(aStrips)) << nShape << " " << fLength;
        }
    }
}

TEST_F(CProjectorTest, RayPreviewShowsTheLastCastThinnedToAHundredRays)
{
    std::vector<std::pair<SVector3, SVector3>> aLines;
    m_pProjector->DrawRayPreview(aLines);
    EXPECT_TRUE(aLines.empty()) << "no cast yet, no preview";

    ChooseBaseAndTarget();
    Property(CProjector::PP_COUNT_ABSOLUTE)->SetInt(250);
    Cast();
    ASSERT_TRUE(m_bCast);
    // A step of 2 leaves 125 lines, so the hundred is an aim and not a strict limit; a step of 3
    // would leave 84.
    m_pProjector->DrawRayPreview(aLines);
    // 250 rays, every second one shown.
    EXPECT_EQ(aLines.size(), 125u);
    // The preview is local: the disk's rays start in its plane and run the distance down.
    for (const auto& [a, b] : aLines)
    {
        EXPECT_NEAR(a.z, 0.0f, 1e-5f);
        // The distance is read from the property and not written as a number, so the check follows
        // its default.
        EXPECT_NEAR(b.z, -Property(CProjector::PP_DISTANCE)->GetFloat(), 1e-3f);
    }
}
