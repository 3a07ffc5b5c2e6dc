/*
 * Pins down how a reference node behaves alone and as a child of a model's start node. The fixture
 * computes the root's disc, gives the reference its own generator and hangs it on the root. Its
 * tests then set start percentages or growth, run ComputeSpine and read back the start frame, the
 * valid-position state and the messages in the generator's queue. The plain tests use a bare node
 * to check identity, property template, filters and state marks.
 */
#include "nodes/structural/CBaseRefNode.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "model/SGenerationMessageQueue.h"
#include "model/STimelineData.h"
#include "nodes/structural/CStartNode.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/nodes/structural/StartNodeTestModel.h"
#include "tests/support/GuidBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace StartNodeTests;

namespace
{
// A reference node on the start node of a model, with a generator of its own type.
class CBaseRefNodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion: on a null root SetUp returns here, and the test body is not run.
        ASSERT_NE(m_model.GetRoot(), nullptr);
        m_model.GetRoot()->SetParameter(CStartNode::R_RADIUS, FloatParameter(10.0f));
        // Computed before the reference is attached, so the positions the tests ask the root for
        // come from a disc of known radius 10.
        m_model.GetRoot()->ComputeSpine();
        m_reference.SetGenerator(&m_generator);
        m_model.GetRoot()->AddChild(&m_reference, true);
    }

    void SetGrowth(bool bGrowth)
    {
        // Edits a copy and writes it back whole, which leaves the other timeline settings as they
        // were.
        STimelineData sData = m_model.GetTimelineData();
        sData.m_bGrowth = bGrowth;
        m_model.SetTimelineData(sData);
    }

    // The messages the node posted, merged.
    std::vector<int> TakeMessages()
    {
        SGenerationMessageQueue& queue = *m_generator.GetMessageQueue();
        // The loop reads m_merged, so the merge has to come first. An entry adds its number once
        // if the reference is among its objects; entries that name only other objects are skipped.
        queue.Merge();
        std::vector<int> anMessages;
        for (const SGenerationMessageEntry& entry : queue.m_merged.m_aEntries)
        {
            if (entry.m_setObjects.count(&m_reference) != 0)
                anMessages.push_back(entry.m_nMessage);
        }
        // Has to follow the loop, which holds references into the queue's entries.
        queue.Reset();
        return anMessages;
    }

    // Members are built in this order and destroyed in reverse. The start type is registered
    // before the model exists, the generator comes after the model and template whose addresses it
    // takes, and the reference goes first at the end, while its parent and generator are still
    // alive.
    CRedrawCountingApp m_app;
    CScopedNodeRegistration m_startType{"CStartNode", &MakeNode<CStartNode>};
    CRecordingTreeModel m_model;
    CBaseRefNode m_template;
    CGenerator m_generator{&m_model, &m_template};
    CBaseRefNode m_reference;
};
} // namespace

TEST(CBaseRefNode, IdentityOfTheReferenceType)
{
    CBaseRefNode reference;
    EXPECT_EQ(reference.GetTypeKey().toStdString(), "BaseRef");
    EXPECT_EQ(reference.GetDisplayName().toStdString(), "Reference");
    EXPECT_TRUE(HasBytes(reference.GetClassId(), {0xaf, 0xd5, 0x95, 0x8a, 0x99, 0x2a, 0xc4, 0x4e, 0xae, 0x7b, 0x5b,
                                                  0x64, 0x49, 0x56, 0x77, 0xd6}));
    EXPECT_TRUE(HasBytes(reference.GetGeneratorClassId(), {0xf5, 0xc6, 0x10, 0x0f, 0x23, 0x44, 0x3c, 0x43, 0xa7, 0x9c,
                                                           0xb9, 0x27, 0xec, 0xa0, 0x8e, 0xa8}));
    // The colour components are 145, 165 and 200 divided by 255; the comparison is exact, so a
    // differently rounded constant fails.
    EXPECT_EQ(reference.GetEditorColor(nullptr),
              (std::array<float, 4>{0.5686275f, 0.64705884f, 0.78431374f, 1.0f}));
    ASSERT_EQ(reference.GetSeedNames().size(), 1u);
    EXPECT_EQ(reference.GetSeedNames()[0].toStdString(), "Random Seeds:Instance");
    EXPECT_NE(reference.GetSeedCounter(0), nullptr);
    EXPECT_TRUE(reference.IsBaseReference());
    EXPECT_FALSE(reference.IsOwnReference());
    // The caller owns the clone. The cast shows that the copy keeps its derived type.
    std::unique_ptr<CNode> pClone(reference.Clone());
    EXPECT_NE(dynamic_cast<CBaseRefNode*>(pClone.get()), nullptr);
}

TEST(CBaseRefNode, TemplateHoldsTheBaseFilter)
{
    CBaseRefNode reference;
    ASSERT_EQ(reference.GetPropertyTemplates().size(), 1u);
    const SPropertyTemplate& record = reference.GetPropertyTemplates()[0];
    EXPECT_EQ(record.m_strKey.toStdString(), "Settings:Base filter");
    EXPECT_EQ(record.m_nType, PT_STRING);
    // The key is a string property, yet its default is read as an integer and must be 0.
    EXPECT_EQ(record.m_defaultValue.GetInt(), 0);
    EXPECT_TRUE(record.HasA(SPropertyTemplate::kA5ValueRow));
    EXPECT_TRUE(record.HasA(SPropertyTemplate::kA4VarianceButton));
    EXPECT_TRUE(record.HasA(SPropertyTemplate::kA6InvalidateNode));
    EXPECT_TRUE(record.HasA(SPropertyTemplate::kA7InvalidateGeometry));
    EXPECT_FALSE(record.HasC(SPropertyTemplate::kC0ReloadAll));
    // Slot 0 matches the index of the one seed name, "Random Seeds:Instance".
    EXPECT_EQ(record.m_nSeedSlot, 0);
    EXPECT_EQ(reference.GetPropertyOrder(), std::vector<int>{0});
}

TEST(CBaseRefNode, FiltersHideForcesAndThePositionEdit)
{
    CBaseRefNode reference;
    ZelProperty* pForce = reference.CreateProperty(QStringLiteral("Forces:Gravity"), PT_REAL, 0);
    ZelProperty* pPosition = reference.CreateProperty(QStringLiteral("Common:Position"), PT_REAL, 0);
    // The two filters work independently: the force is stopped only by IsPropertyVisible, the
    // position only by IsPropertyShown. Moving a rule from one to the other breaks two
    // expectations.
    EXPECT_FALSE(reference.IsPropertyVisible(pForce, nullptr, false, false));
    EXPECT_TRUE(reference.IsPropertyVisible(pPosition, nullptr, false, false));
    EXPECT_FALSE(reference.IsPropertyShown(pPosition));
    EXPECT_TRUE(reference.IsPropertyShown(pForce));
}

TEST_F(CBaseRefNodeTest, ReferenceTakesItsFrameOnTheParent)
{
    m_reference.SetAbsoluteStartPercent(0.5f);
    m_reference.SetAngleStartPercent(0.25f);
    m_reference.ComputeSpine();
    ASSERT_TRUE(m_reference.HasValidPosition());
    // Half way out on a radius of 10, so 5 units from the centre, a quarter turn round. The
    // comparison is exact because the reference should take over the parent's answer unchanged.
    EXPECT_EQ(m_reference.GetStartPosition(), m_model.GetRoot()->GetPositionAt(0.5f, 0.25f));
    SVector3 vecPosition;
    SMatrix3x3 matFrame;
    SMatrix3x3 matSecond;
    // Both outputs start at 3, a value the call must not leave behind, so the checks below prove
    // that they were written.
    float fValue = 3.0f;
    float fRadius = 3.0f;
    // Asked at (0, 0), the reference still answers with its own start frame at (0.5, 0.25), so a
    // child attached here lands where the reference sits.
    ASSERT_TRUE(m_reference.GetAttachmentFrame(0.0f, 0.0f, -1, vecPosition, matFrame, matSecond, fValue, fRadius,
                                               nullptr, 0, nullptr, true));
    EXPECT_EQ(vecPosition, m_reference.GetStartPosition());
    EXPECT_EQ(matFrame, m_reference.GetStartFrame());
    EXPECT_EQ(fValue, 0.0f);
    // What the root reports as the attachment's value.
    EXPECT_EQ(fRadius, -1.0f);
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(CBaseRefNodeTest, GrowthModeIsReportedButThePositionStays)
{
    // Growth has to be on before ComputeSpine, the step whose report is checked. Message 111 must
    // appear exactly once, and the position stays valid all the same.
    SetGrowth(true);
    m_reference.ComputeSpine();
    EXPECT_TRUE(m_reference.HasValidPosition());
    EXPECT_EQ(TakeMessages(), std::vector<int>{111});
}

TEST(CBaseRefNode, WithoutAParentThePositionIsInvalid)
{
    CRedrawCountingApp app;
    CBaseRefNode reference;
    // Set by hand first, so the test proves that ComputeSpine clears a stale valid state and does
    // not merely leave a fresh node invalid.
    reference.SetState(CNode::NS_VALID_POSITION, true);
    reference.ComputeSpine();
    EXPECT_FALSE(reference.HasValidPosition());
}

TEST(CBaseRefNode, GeometryPassClearsTheGeometryMark)
{
    CBaseRefNode reference;
    // Raised beforehand so that the clearing is visible. A blank node does the opposite and raises
    // this mark in its geometry pass.
    reference.SetState(CNode::NS_HAS_SKIN, true);
    reference.BuildGeometry(0);
    EXPECT_FALSE(reference.TestState(CNode::NS_HAS_SKIN));
}

TEST(CBaseRefNode, ReadingDocumentDataPlacesTheNodeAgain)
{
    CBaseRefNode reference;
    reference.SetState(CNode::NS_STRUCTURE_DIRTY, false);
    ZelMasterXMLInterface xml;
    // The element is empty, so the dirty mark comes from the reading itself and not from some
    // value found in the document.
    ASSERT_TRUE(xml.LoadFromString("<Node/>"));
    reference.ReadExtraXml(xml);
    EXPECT_TRUE(reference.TestState(CNode::NS_STRUCTURE_DIRTY));
}
