/*
 * Exercises a pair of capture dots that collect picked points into a sequence and turn it into a
 * spine for a generator. The host fakes the scene: it answers cross-section queries with fixed
 * offsets and records the name, radius and points it is handed. Picks go to the start dot, which
 * owns the sequence, after ResetSequence has filled it with the two dot positions. Further tests
 * cover refusals reported as console text, saving and loading, and unpairing.
 */
#include "scene/helpers/CGeoCapture.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "scene/helpers/IGeoCaptureHost.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Answers cross-sections at a fixed radius and records what the helper hands to the tree.
class CRecordingCaptureHost : public IGeoCaptureHost
{
public:
    // Its radius of 2 and its offset in z differ from the 0.5 and the offset in y of
    // FindCrossSection, so a result shows which query it came from.
    bool ProjectOntoNode(ZelDisplayObject* pObject, const SVector3& vecPoint, const SVector3&, const SVector3&,
                         SVector3& vecOut, float& fRadius) override
    {
        vecOut = vecPoint + SVector3(0.0f, 0.0f, 1.0f);
        fRadius = 2.0f;
        return pObject != nullptr;
    }
    bool FindCrossSection(CNode*, const SVector3& vecPoint, const SVector3&, const SVector3&, SVector3& vecOut,
                          float& fRadius) override
    {
        // The outputs are written even when the answer is false. A caller that ignored the return
        // value would suggest a radius where the tests expect -1.
        vecOut = vecPoint + SVector3(0.0f, 1.0f, 0.0f);
        fRadius = 0.5f;
        return m_bCrossSections;
    }
    void GetSpineDestinations(CTreeModel*, CNode*, std::vector<CGenerator*>&, QStringList&) override {}
    CGenerator* CreateSpineGenerator(CTreeModel*, CNode*, const QString& strName, float fRadius) override
    {
        m_strName = strName;
        m_fRadius = fRadius;
        // The host's own address serves as a non-null token. It is no CGenerator and must not be
        // dereferenced as one; SendToGenerator ignores it.
        return reinterpret_cast<CGenerator*>(this);
    }
    QString MakeUniqueGeneratorName(CTreeModel*, const QString& strBase) override { return strBase + " 2"; }
    void SendToGenerator(CNode*, CGenerator*, const std::vector<SVector3>& aPoints) override { m_aSent = aPoints; }

    bool m_bCrossSections = true;
    QString m_strName;
    float m_fRadius = 0.0f;
    std::vector<SVector3> m_aSent;
};

// A document-free application that says a tree window is open.
class CCaptureTestApp : public CCaptureConsoleApp
{
public:
    // Only the non-null answer matters. The pointer is no document, so a test must not reach code
    // that calls into it.
    CTreeDocument* GetActiveDocument() override { return reinterpret_cast<CTreeDocument*>(this); }
};

// Two dots paired both ways, six units apart on x. Members are built in the order written, so the
// application and the host exist before the dots and outlive them.
struct SCapturePair
{
    CCaptureTestApp app;
    CRecordingCaptureHost host;
    CGeoCapture start{nullptr, &host};
    CGeoCapture end{nullptr, &host};
    CNode* const pNode = reinterpret_cast<CNode*>(&host);

    SCapturePair()
    {
        // Only the end dot is given its type; the start dot relies on knStart being the default.
        end.SetCaptureType(CGeoCapture::knEnd);
        start.SetBuddy(&end);
        end.SetBuddy(&start);
        start.SetTranslation(SVector3(-3.0f, 0.0f, 0.0f));
        end.SetTranslation(SVector3(3.0f, 0.0f, 0.0f));
    }
    void Pick(float fX) { start.OnPointPicked(SVector3(fX, 0.0f, 0.0f), SVector3(), SVector3(), pNode); }
};

} // namespace

TEST(CGeoCapture, PicksGoBetweenTheDotsInPickOrder)
{
    SCapturePair p;
    p.host.m_bCrossSections = false;
    ASSERT_TRUE(p.start.ResetSequence());
    p.Pick(-1.0f);
    p.Pick(2.0f);
    p.Pick(0.0f);
    // Each pick goes in just before the end dot and nothing is sorted by position, so 2 stays
    // ahead of 0.
    const std::vector<float> afExpected = {-3.0f, -1.0f, 2.0f, 0.0f, 3.0f};
    ASSERT_EQ(p.start.GetSequence().size(), afExpected.size());
    for (size_t i = 0; i < afExpected.size(); ++i)
        EXPECT_FLOAT_EQ(p.start.GetSequence()[i].x, afExpected[i]) << i;
    // Without a cross-section there is nothing to measure, and -1 stands for no suggestion.
    EXPECT_FLOAT_EQ(p.start.GetSuggestedRadius(), -1.0f);
}

TEST(CGeoCapture, CrossSectionCentresReplacePicksAndSuggestARadius)
{
    SCapturePair p;
    p.start.ResetSequence();
    p.Pick(1.0f);
    // The host moves the centre one unit along y, so the pick at (1, 0, 0) is stored as (1, 1, 0).
    // Index 0 is the start dot.
    ExpectVectorNear(p.start.GetSequence()[1], SVector3(1.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(p.start.GetSuggestedRadius(), 0.3f);
}

TEST(CGeoCapture, MovingEitherDotMovesItsEndOfTheSequence)
{
    SCapturePair p;
    p.start.ResetSequence();
    p.Pick(0.0f);
    p.start.SetTranslation(SVector3(-4.0f, 1.0f, 0.0f));
    p.end.SetTranslation(SVector3(5.0f, 2.0f, 0.0f));
    ExpectVectorNear(p.start.GetSequence().front(), SVector3(-4.0f, 1.0f, 0.0f));
    ExpectVectorNear(p.start.GetSequence().back(), SVector3(5.0f, 2.0f, 0.0f));
    // A selected start dot is moved on its own; the end dot leaves the sequence to it.
    p.start.SetSelected(true);
    p.end.SetTranslation(SVector3(6.0f, 0.0f, 0.0f));
    ExpectVectorNear(p.start.GetSequence().back(), SVector3(5.0f, 2.0f, 0.0f));
}

TEST(CGeoCapture, SpinePointsAreTenPerSequencePointOrTheTwoDots)
{
    SCapturePair p;
    std::vector<SVector3> aPoints;
    // No sequence has been started yet, so the spine falls back to the positions of the two dots.
    p.start.BuildSpinePoints(aPoints);
    ASSERT_EQ(aPoints.size(), 2u);
    ExpectVectorNear(aPoints[0], SVector3(-3.0f, 0.0f, 0.0f));
    ExpectVectorNear(aPoints[1], SVector3(3.0f, 0.0f, 0.0f));

    p.host.m_bCrossSections = false;
    p.start.ResetSequence();
    p.Pick(0.0f);
    p.start.BuildSpinePoints(aPoints);
    // Three sequence points at ten each give 30 spine points. They run from x = -3 to 3 in 29 even
    // steps of 6 / 29, about 0.207.
    ASSERT_EQ(aPoints.size(), 30u);
    for (size_t i = 1; i < aPoints.size(); ++i)
        EXPECT_NEAR(aPoints[i].x - aPoints[i - 1].x, 6.0f / 29.0f, 1e-4f) << i;
}

TEST(CGeoCapture, NewSpineGeneratorTakesTheSuggestedOrAnEstimatedRadius)
{
    SCapturePair p;
    p.start.OnNodePicked(p.pNode);
    EXPECT_EQ(p.host.m_strName, QStringLiteral("Spine 2"));
    // With no suggested radius, it is estimated as 0.03 of the six units between the dots, which
    // is 0.18. After the pick below, the suggestion of 0.3 takes its place.
    EXPECT_FLOAT_EQ(p.host.m_fRadius, 0.03f * 6.0f);
    EXPECT_EQ(p.host.m_aSent.size(), 2u);
    EXPECT_TRUE(p.start.IsSelected());

    p.start.ResetSequence();
    p.Pick(0.0f);
    p.start.OnNodePicked(p.pNode);
    EXPECT_FLOAT_EQ(p.host.m_fRadius, 0.3f);
    EXPECT_EQ(p.host.m_aSent.size(), 30u);
}

TEST(CGeoCapture, PicksAndActionsWithoutAPairAreRefused)
{
    SCapturePair p;
    // The end dot belongs to a proper pair but still refuses the node, because node picks are
    // handled by the start dot.
    p.end.OnNodePicked(p.pNode);
    EXPECT_EQ(p.app.TakeText(), "<error>INTERNAL: Node delivered to invalid object.\n");
    CGeoCapture single(nullptr, &p.host);
    EXPECT_FALSE(single.ResetSequence());
    single.OnPropertyAction(single.FindProperty(u"Actions:Select buddy"));
    // TakeText empties the capture, so only the messages of the unpaired dot are left: one from
    // ResetSequence and one from the action.
    EXPECT_EQ(p.app.TakeText(), "<error>INTERNAL: Top dot association not found.\n"
                                "<error>INTERNAL: Top dot association not found.\n");
    EXPECT_TRUE(p.host.m_aSent.empty());
}

TEST(CGeoCapture, SelectBuddyMovesTheSelectionAcross)
{
    SCapturePair p;
    p.end.SetSelected(true);
    p.end.OnPropertyAction(p.end.FindProperty(u"Actions:Select buddy"));
    EXPECT_TRUE(p.start.IsSelected());
    // The selection is handed over and not extended: the dot that ran the action loses it.
    EXPECT_FALSE(p.end.IsSelected());
    EXPECT_TRUE(p.end.IsActionProperty(p.end.FindProperty(u"Spine Actions:Send spine...")));
}

TEST(CGeoCapture, ExtraDataRoundTripsAndPairsByIdentifier)
{
    SCapturePair p;
    p.start.ResetSequence();
    p.Pick(1.0f);
    ZelMasterXMLInterface xml;
    xml.NewDocument("Extra", "");
    p.start.WriteExtraXml(xml);

    CGeoCapture copy(nullptr, &p.host);
    xml.GoToRoot();
    copy.ReadExtraXml(xml);
    EXPECT_EQ(copy.GetCaptureType(), CGeoCapture::knStart);
    EXPECT_EQ(copy.GetCaptureGuid(), p.start.GetCaptureGuid());
    // The copy was never given a buddy pointer. The identifier read from the data is what ties it
    // to the end dot.
    EXPECT_EQ(copy.GetBuddyGuid(), p.end.GetCaptureGuid());
    EXPECT_FLOAT_EQ(copy.GetSuggestedRadius(), 0.3f);
    ASSERT_EQ(copy.GetSequence().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        ExpectVectorNear(copy.GetSequence()[i], p.start.GetSequence()[i]);
}

TEST(CGeoCapture, SequenceCountIsCappedByThePointsTheFileHolds)
{
    CCaptureTestApp app;
    CGeoCapture capture(nullptr, nullptr);
    capture.SetName(QStringLiteral("Helper"));
    // Two points of data behind a claim of five.
    const float afPoints[6] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    ZelMasterXMLInterface xml;
    xml.NewDocument("Extra", "");
    xml.SetChildInt("NumSequencePoints", 5);
    xml.SetChildBinary("SequencePoints", afPoints, sizeof(afPoints));
    xml.GoToRoot();
    capture.ReadExtraXml(xml);
    // Six floats at three per point make two points. The claimed count is lowered to that, so
    // reading stays within the data, and the warning names both numbers.
    ASSERT_EQ(capture.GetSequence().size(), 2u);
    ExpectVectorNear(capture.GetSequence()[1], SVector3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(app.TakeText(), "<warning>Mesh helper [Helper] claims 5 sequence points but holds 2; the rest are "
                              "left out.\n");

    // Read into the same object, so a count of zero has to clear the two points left from before.
    ZelMasterXMLInterface empty;
    empty.NewDocument("Extra", "");
    empty.SetChildInt("NumSequencePoints", 0);
    empty.GoToRoot();
    capture.ReadExtraXml(empty);
    EXPECT_TRUE(capture.GetSequence().empty());
    // Moving a dot normally updates its end of the sequence; an empty one has no end to write to
    // and must stay empty.
    capture.SetTranslation(SVector3(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(capture.GetSequence().empty());
}

TEST(CGeoCapture, DestroyingADotUnpairsItsBuddy)
{
    CCaptureTestApp app;
    CGeoCapture start(nullptr, nullptr);
    {
        // The inner scope destroys this dot while the other lives on. Its destructor has to clear
        // the buddy pointer, or start would be left pointing at a dead object.
        CGeoCapture end(nullptr, nullptr);
        start.SetBuddy(&end);
        end.SetBuddy(&start);
    }
    EXPECT_EQ(start.GetBuddy(), nullptr);
}
