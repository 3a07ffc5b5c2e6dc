/*
 * Covers the list of forces a generator responds to: how entries and their weighing properties
 * follow the list, and when a force reaches the nodes. Small scenes with three named forces call
 * SetForces and then inspect the entries, the properties and the parameters held by the nodes. An
 * entry has effect only while its property's enable option is set, so many tests switch that on
 * first. The last two tests load a sample tree and run compute steps until it rests, to see real
 * geometry bend and then come to a stop.
 */
#include "model/generators/CGenerator.h"

#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/SVector3.h"
#include "framework/ZelBezierSpline.h"
#include "model/CTreeModel.h"
#include "scene/forces/CForceObject.h"
#include "tests/model/GeneratorTestNode.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/SampleTree.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace
{
// Type given to the force named "Cutter". An entry for it starts with a profile curve of constant
// one, while "Wind" starts with a rising one.
constexpr std::int32_t knKnockout = 10;

// A force of a chosen "Force:Type" that may take its geometry from generators.
class CEntryTestForce : public CForceObject
{
public:
    // The name matters because the generator derives the property name from it: "Wind" leads to
    // "Forces:Wind".
    CEntryTestForce(const QString& strName, std::int32_t nType) : CForceObject(nullptr), m_nType(nType)
    {
        SetName(strName);
    }
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("EntryTestForce"); }
    // Type and source mode are answered from plain fields, so a test changes them by assignment
    // and no property update is involved.
    std::int32_t GetForceType() const override { return m_nType; }
    std::int32_t GetSourceMode() const override { return m_nSourceMode; }
    // One generator at most counts as the source. While m_pSource is null, no real generator
    // matches.
    bool IsSourceGenerator(const CGenerator* pGenerator) const override { return pGenerator == m_pSource; }

    std::int32_t m_nType;
    std::int32_t m_nSourceMode = 0;
    const CGenerator* m_pSource = nullptr;
};

// A node type that may be a batched leaf.
class CForceTestNode : public CGeneratorTestNode
{
public:
    using CGeneratorTestNode::CGeneratorTestNode;
    bool IsBatchedLeaf() const override { return m_bBatched; }
    bool m_bBatched = false;
};

// Holds one generator with its template and three forces. Members are constructed in the order
// declared and destroyed in reverse, so the generator goes before the template node and the node
// class it was built on.
struct SForceScene
{
    SForceScene()
    {
        // The template comes first because the generator is given a plain pointer to it, and the
        // scene keeps ownership of both.
        templateNode = std::make_unique<CForceTestNode>(&nodeClass);
        generator = std::make_unique<CGenerator>(nullptr, templateNode.get());
        EnsureGeneratorProperties(*generator);
        for (const char* szName : {"Wind", "Gravity", "Cutter"})
            forces.push_back(std::make_unique<CEntryTestForce>(QString::fromLatin1(szName), 1));
        // Indices passed to List follow the order of the names: 0 is "Wind", 1 is "Gravity" and 2
        // is "Cutter". Only the last one gets the different type.
        forces[2]->m_nType = knKnockout;
    }
    // The nodes are deleted before any member is destroyed, while the forces, the template and the
    // node class still exist.
    ~SForceScene()
    {
        if (generator)
            generator->DeleteAllNodes();
    }

    // Keeps the order of the indices, which becomes the order of the entries. The pointers are
    // borrowed from the scene, and an index must be 0, 1 or 2 because it is not checked.
    std::vector<CForceObject*> List(std::initializer_list<int> anIndices) const
    {
        std::vector<CForceObject*> apForces;
        for (const int i : anIndices)
            apForces.push_back(forces[size_t(i)].get());
        return apForces;
    }
    // An entry without a property adds an empty name, so positions in the result still match
    // positions in the entry list.
    std::vector<QString> EntryNames() const
    {
        std::vector<QString> astrNames;
        for (const SGeneratorForceEntry& entry : generator->GetForceEntries())
            astrNames.push_back(entry.m_pProperty != nullptr ? entry.m_pProperty->GetName() : QString());
        return astrNames;
    }

    // Declared first so that the application object exists before the generator is created and is
    // destroyed last.
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    std::unique_ptr<CForceTestNode> templateNode;
    std::unique_ptr<CGenerator> generator;
    std::vector<std::unique_ptr<CEntryTestForce>> forces;
};

// Runs the window's update step, as the paint that an edit asks for does, and again until no
// compute is left.
void SettleTree(CTreeModel& model)
{
    // The first step runs whatever the flags say; the loop then goes on only while work is
    // reported.
    model.ContinueCompute(nullptr);
    // The limit of 100 further steps turns a tree that never comes to rest into a failed assertion
    // below, not into a hanging test.
    for (int i = 0; i < 100 && (model.NeedsCompute() || model.IsComputePending() || model.IsRebuildAllRequested());
         ++i)
        model.ContinueCompute(nullptr);
    ASSERT_FALSE(model.NeedsCompute());
    ASSERT_FALSE(model.IsComputePending());
}

// The corners of the box around a generator's nodes.
std::vector<float> NodeBounds(const CGenerator& generator)
{
    // Bending is judged by this box alone. The six numbers are compared exactly, so a slight move
    // of an outermost point counts, while a move that stays inside the box goes unnoticed.
    SBox box;
    generator.ExpandBounds(box);
    return {box.m_vecMin.x, box.m_vecMin.y, box.m_vecMin.z, box.m_vecMax.x, box.m_vecMax.y, box.m_vecMax.z};
}
} // namespace

// Entries follow the order of the list, and each property starts at 0.25. The force type decides
// the starting profile: the ramp gives 0.3 at 0.3, while the type of "Cutter" gives one
// throughout.
TEST(CGenerator, NewForcesGetAWeighingPropertyEach)
{
    SForceScene scene;
    // Selection has to come before SetForces, since it decides whether the new entries start
    // switched on. The second scene below leaves it out and gets an entry that is off.
    scene.generator->SetSelected(true);
    scene.generator->SetForces(scene.List({0, 2}));

    ASSERT_EQ(scene.generator->GetForceEntries().size(), 2u);
    EXPECT_EQ(scene.EntryNames(),
              (std::vector<QString>{QStringLiteral("Forces:Wind"), QStringLiteral("Forces:Cutter")}));
    CSplineProperty* pWind = scene.generator->GetForceProperty(0);
    CSplineProperty* pCutter = scene.generator->GetForceProperty(1);
    // The editor name repeats the group: "Forces:" is put in front of a property name that already
    // begins with it.
    EXPECT_EQ(pWind->GetEditorName(), QStringLiteral("Forces:Forces:Wind"));
    EXPECT_FLOAT_EQ(pWind->GetBaseValue(), 0.25f);
    // A force added while the generator is selected acts on it at once.
    EXPECT_TRUE(scene.generator->GetForceEntries()[0].IsSwitchedOn());
    EXPECT_FLOAT_EQ(pWind->GetProfileCurve()->Evaluate(0.3f), 0.3f);
    EXPECT_TRUE(pCutter->GetProfileCurve()->IsConstantOne());
    EXPECT_TRUE(pWind->GetParentCurves().front().IsConstantOne());
    EXPECT_EQ(scene.generator->FindForceByName(QStringLiteral("Wind")), scene.forces[0].get());

    SForceScene unselected;
    unselected.generator->SetForces(unselected.List({0}));
    EXPECT_FALSE(unselected.generator->GetForceEntries()[0].IsSwitchedOn());
}

// With "Gravity" gone, "Cutter" moves from index 2 to index 1. The entry list and the parameters
// of each node must shift together, or a node would go on using the wrong force at that index.
TEST(CGenerator, RemovingTheSecondOfThreeForcesRebindsTheThird)
{
    SForceScene scene;
    std::vector<CGeneratorTestNode*> apNodes = AddTestNodes(*scene.generator, 2);
    scene.generator->SetForces(scene.List({0, 1, 2}));
    for (CGeneratorTestNode* pNode : apNodes)
        ASSERT_EQ(pNode->GetForceParameters().size(), 3u);

    scene.generator->SetForces(scene.List({0, 2}));

    EXPECT_EQ(scene.EntryNames(),
              (std::vector<QString>{QStringLiteral("Forces:Wind"), QStringLiteral("Forces:Cutter")}));
    EXPECT_EQ(scene.generator->FindProperty(u"Forces:Gravity"), nullptr);
    EXPECT_EQ(scene.generator->GetForceEntries()[1].m_pForce, scene.forces[2].get());
    for (CGeneratorTestNode* pNode : apNodes)
    {
        ASSERT_EQ(pNode->GetForceParameters().size(), 2u);
        EXPECT_EQ(pNode->GetForceParameters()[1].m_pForce, scene.forces[2].get());
    }
}

// The entry is matched by the force object and not by its name, so a renamed force keeps its
// property and the settings in it.
TEST(CGenerator, RenamedForceRenamesItsProperty)
{
    SForceScene scene;
    scene.generator->SetForces(scene.List({0, 1}));
    CSplineProperty* pGravity = scene.generator->GetForceProperty(1);
    // Changing the name is not enough for this check: the same list is handed over again, and the
    // names are compared after that.
    scene.forces[1]->SetName(QStringLiteral("Pull"));
    scene.generator->SetForces(scene.List({0, 1}));

    EXPECT_EQ(scene.generator->GetForceProperty(1), pGravity);
    EXPECT_EQ(pGravity->GetName(), QStringLiteral("Forces:Pull"));
    EXPECT_EQ(pGravity->GetEditorName(), QStringLiteral("Forces:Forces:Pull"));
    EXPECT_EQ(scene.generator->GetForceEntries()[1].m_strName, QStringLiteral("Pull"));
}

// Being in the list is not enough. Wind counts as used only once its option is set, Gravity stays
// off and does not count, and a null object gives false.
TEST(CGenerator, CollisionObjectIsUsedOnlyThroughASwitchedOnEntry)
{
    SForceScene scene;
    scene.generator->SetForces(scene.List({0, 1}));
    CSplineProperty* pWind = scene.generator->GetForceProperty(0);
    EXPECT_FALSE(scene.generator->UsesCollisionObject(scene.forces[0].get()));
    pWind->SetOption(CSplineProperty::kEnableState, true);
    EXPECT_TRUE(scene.generator->UsesCollisionObject(scene.forces[0].get()));
    EXPECT_FALSE(scene.generator->UsesCollisionObject(scene.forces[1].get()));
    EXPECT_FALSE(scene.generator->UsesCollisionObject(nullptr));
}

TEST(CGenerator, OnlySwitchedOnEntriesMarkTheirForcesUsed)
{
    SForceScene scene;
    scene.generator->SetForces(scene.List({0, 1, 2}));
    scene.generator->GetForceProperty(0)->SetOption(CSplineProperty::kEnableState, true);
    scene.generator->GetForceProperty(2)->SetOption(CSplineProperty::kEnableState, true);
    // The bits are cleared first, so a bit found set afterwards was set by the marking call.
    for (const auto& pForce : scene.forces)
        pForce->SetStateBit(false);

    scene.generator->MarkUsedCurveEntries();

    EXPECT_TRUE(scene.forces[0]->GetStateBit());
    EXPECT_FALSE(scene.forces[1]->GetStateBit());
    EXPECT_TRUE(scene.forces[2]->GetStateBit());
}

// The object the method is called on is the source and the argument is the target. The two scenes
// own different force objects, so the lists count as equal without sharing pointers.
TEST(CGenerator, CurveSetIsCopiedOnlyBetweenEqualEntryLists)
{
    SForceScene scene;
    SForceScene other;
    scene.generator->SetForces(scene.List({0, 1}));
    other.generator->SetForces(other.List({0, 1}));
    scene.generator->GetForceProperty(1)->SetValue(0.75f);
    scene.generator->CopyCurveSet(*other.generator);
    EXPECT_FLOAT_EQ(other.generator->GetForceProperty(1)->GetBaseValue(), 0.75f);

    // Two entries now face one. Nothing is copied, not even the value for "Wind" that both sides
    // have: the target stays at 0.25 although the source holds 0.5.
    other.generator->SetForces(other.List({0}));
    scene.generator->GetForceProperty(0)->SetValue(0.5f);
    scene.generator->CopyCurveSet(*other.generator);
    EXPECT_FLOAT_EQ(other.generator->GetForceProperty(0)->GetBaseValue(), 0.25f);
}

TEST(CGenerator, ChangedForceInvalidatesTheNodesItActsOn)
{
    SForceScene scene;
    scene.generator->SetForces(scene.List({0}));
    std::vector<CGeneratorTestNode*> apNodes = AddTestNodes(*scene.generator, 1);
    CGeneratorTestNode& node = *apNodes[0];
    // The switch is set directly on the node's own parameter, so the effect of the change call is
    // seen without a compute step in between.
    node.GetForceParameters()[0].m_uSwitch = 1;
    node.SetState(CNode::NS_STRUCTURE_DIRTY, false);

    scene.generator->OnForceChanged(scene.forces[0].get());
    EXPECT_TRUE(node.TestState(CNode::NS_STRUCTURE_DIRTY));

    // A geometry force made from this generator's own nodes leaves them alone.
    node.SetState(CNode::NS_STRUCTURE_DIRTY, false);
    // The switch is still on, so only the new type, mode and source can explain why the node stays
    // unmarked. If a force built from these nodes marked them again, each rebuild could cause the
    // next.
    scene.forces[0]->m_nType = CForceObject::knTypeGeometry;
    scene.forces[0]->m_nSourceMode = CForceObject::knSourceGenerators;
    scene.forces[0]->m_pSource = scene.generator.get();
    scene.generator->OnForceChanged(scene.forces[0].get());
    EXPECT_FALSE(node.TestState(CNode::NS_STRUCTURE_DIRTY));

    // A force the generator has no entry for changes nothing.
    scene.generator->OnForceChanged(scene.forces[1].get());
    EXPECT_FALSE(node.TestState(CNode::NS_STRUCTURE_DIRTY));
}

// Wind moves from index 0 to index 2. It must arrive with the same property object, its value of
// 0.8 and its enabled state, and not with the settings of whatever stood there before.
TEST(CGenerator, ForceMovedInTheListKeepsItsSettings)
{
    SForceScene scene;
    scene.generator->SetForces(scene.List({0, 1, 2}));
    CSplineProperty* pWind = scene.generator->GetForceProperty(0);
    pWind->SetValue(0.8f);
    pWind->SetOption(CSplineProperty::kEnableState, true);

    scene.generator->SetForces(scene.List({1, 2, 0}));

    EXPECT_EQ(scene.EntryNames(), (std::vector<QString>{QStringLiteral("Forces:Gravity"), QStringLiteral("Forces:Cutter"),
                                                        QStringLiteral("Forces:Wind")}));
    EXPECT_EQ(scene.generator->GetForceProperty(2), pWind);
    EXPECT_FLOAT_EQ(pWind->GetBaseValue(), 0.8f);
    EXPECT_TRUE(scene.generator->GetForceEntries()[2].IsSwitchedOn());
    EXPECT_EQ(scene.generator->GetForceEntries()[2].m_pForce, scene.forces[0].get());

    // A force that leaves the list takes its property with it.
    scene.generator->SetForces(scene.List({1, 2}));
    EXPECT_EQ(scene.generator->FindProperty(u"Forces:Wind"), nullptr);
}

// Property names have to differ for a lookup by name, so the second "Wind" becomes "Forces:Wind
// 2". The editor name stays without the number, and a value set on one leaves the other at 0.25.
TEST(CGenerator, ForcesOfOneNameEachGetAnEntry)
{
    SForceScene scene;
    scene.forces[1]->SetName(QStringLiteral("Wind"));
    scene.generator->SetForces(scene.List({0, 1}));

    ASSERT_EQ(scene.generator->GetForceEntries().size(), 2u);
    EXPECT_EQ(scene.EntryNames(),
              (std::vector<QString>{QStringLiteral("Forces:Wind"), QStringLiteral("Forces:Wind 2")}));
    EXPECT_EQ(scene.generator->GetForceProperty(1)->GetEditorName(), QStringLiteral("Forces:Forces:Wind"));
    scene.generator->GetForceProperty(1)->SetValue(0.5f);
    EXPECT_FLOAT_EQ(scene.generator->GetForceProperty(0)->GetBaseValue(), 0.25f);
}

TEST(SGeneratorForceEntry, AlignmentSplitsSwitchedOnEntries)
{
    struct SCase
    {
        bool m_bAlignProperty;
        float m_fAlign;
        bool m_bWith;
    };
    for (const SCase c : {SCase{false, 0.0f, false}, SCase{true, 0.0f, false}, SCase{true, -1.0f, false},
                          SCase{true, 0.5f, true}})
    {
        SCOPED_TRACE(c.m_fAlign);
        SForceScene scene;
        // Every force has the setting; false leaves it at its default.
        if (c.m_bAlignProperty)
        {
            ZelProperty* pAlign = scene.forces[0]->FindProperty(u"Force:Align strength");
            ASSERT_NE(pAlign, nullptr);
            pAlign->SetReal(c.m_fAlign);
        }
        scene.generator->SetForces(scene.List({0}));
        const SGeneratorForceEntry& entry = scene.generator->GetForceEntries()[0];
        // While the entry is off, both questions are answered with no. Once it is on, exactly one
        // of them is answered with yes.
        EXPECT_FALSE(entry.IsEnabledWithAlignment());
        EXPECT_FALSE(entry.IsEnabledWithoutAlignment());
        entry.m_pProperty->SetOption(CSplineProperty::kEnableState, true);
        EXPECT_EQ(entry.IsEnabledWithAlignment(), c.m_bWith);
        EXPECT_EQ(entry.IsEnabledWithoutAlignment(), !c.m_bWith);
    }
}

TEST(SGeneratorForceEntry, RefreshEnabledReportsEachChangeOnce)
{
    SForceScene scene;
    scene.generator->SetForces(scene.List({0}));
    // The entry is copied, so its remembered state is separate from the generator's list, but the
    // copied pointer leads to the same property. Setting the option therefore still reaches the
    // copy.
    SGeneratorForceEntry entry = scene.generator->GetForceEntries()[0];
    EXPECT_FALSE(entry.RefreshEnabled());
    entry.m_pProperty->SetOption(CSplineProperty::kEnableState, true);
    EXPECT_TRUE(entry.RefreshEnabled());
    EXPECT_FALSE(entry.RefreshEnabled());
    // Flipping changes the remembered state and not the property. The two disagree again, so the
    // next refresh reports a change and puts the remembered state back to true.
    entry.FlipEnabledState();
    EXPECT_TRUE(entry.RefreshEnabled());
    EXPECT_TRUE(entry.m_bEnabled);
}

// A force's edited settings bend the nodes it acts on at the next update step, as a moved force
// does: the limbs kept the old bend until some other edit.
TEST(CGenerator, EditedForceSettingsBendTheNodesAnew)
{
    SSampleTree tree;
    ASSERT_TRUE(tree.Load("Learning/Bare_tree.avp"));
    CTreeModel& model = tree.Model();
    // The tree must be at rest before anything is measured, or leftover work from loading could
    // pass for the effect of a force.
    SettleTree(model);
    CGenerator* pLimbs = FindGeneratorByName(model, QStringLiteral("Limbs"));
    ASSERT_NE(pLimbs, nullptr);
    CForceObject* pMagnet = model.CreateForce(CForceObject::knTypeMagnet);
    ASSERT_NE(pMagnet, nullptr);
    // Beside the crown, where it pulls the limbs well aside; attenuated, it would reach only some.
    pMagnet->SetTranslation(SVector3(6.0f, 0.0f, 8.0f));
    ZelProperty* pDistance = pMagnet->FindProperty(u"Attenuation:Distance");
    ASSERT_NE(pDistance, nullptr);
    pDistance->SetReal(5.0);
    // The value read is not needed; reading is what runs the force's update after the new distance
    // was set.
    pDistance->GetReal();
    SettleTree(model);
    // Measured with the magnet in the model but not yet ticked for the limbs. The last check
    // returns to this shape.
    const std::vector<float> afStraight = NodeBounds(*pLimbs);
    // Ticked in the limbs' Forces group, as its row does.
    auto* pEntry = dynamic_cast<CSplineProperty*>(pLimbs->FindProperty(QStringLiteral("Forces:Magnet")));
    ASSERT_NE(pEntry, nullptr);
    pEntry->SetOption(CSplineProperty::kEnableState, true);
    pEntry->ValueChanged();
    pEntry->GetReal();
    SettleTree(model);
    // Without a visible bend at this point, the edits below would have nothing to change.
    ASSERT_NE(NodeBounds(*pLimbs), afStraight);

    struct SEdit
    {
        const char* m_pszKey;
        double m_fValue;
    };
    // The edits add up, each starting from the state the previous one left. Switching the force
    // off has to come last, since no later edit could show an effect.
    const SEdit aEdits[] = {{"Force:Strength", 2.0},
                            {"Attenuation:Type", double(CForceObject::knAttenuationLinear)},
                            {"Attenuation:Distance", 8.0},
                            {"Force:Type", double(CForceObject::knTypeDirection)},
                            {"Force:Enabled", 0.0}};
    for (const SEdit& edit : aEdits)
    {
        SCOPED_TRACE(edit.m_pszKey);
        ZelProperty* pProperty = pMagnet->FindProperty(QString::fromLatin1(edit.m_pszKey));
        ASSERT_NE(pProperty, nullptr);
        const std::vector<float> afBefore = NodeBounds(*pLimbs);
        // Set and read back as the property bar's rows do: the read runs the force's update.
        if (pProperty->GetType() == PT_REAL)
        {
            pProperty->SetReal(edit.m_fValue);
            EXPECT_EQ(pProperty->GetReal(), edit.m_fValue);
        }
        else if (pProperty->GetType() == PT_BOOLEAN)
        {
            pProperty->SetBool(edit.m_fValue != 0.0);
            EXPECT_EQ(pProperty->GetBool(), edit.m_fValue != 0.0);
        }
        else
        {
            pProperty->SetInt(std::int32_t(edit.m_fValue));
            EXPECT_EQ(pProperty->GetInt(), std::int32_t(edit.m_fValue));
        }
        SettleTree(model);
        // Compared with the box just before this edit and not with the straight shape, so each
        // setting has to show an effect of its own.
        EXPECT_NE(NodeBounds(*pLimbs), afBefore);
    }
    EXPECT_EQ(NodeBounds(*pLimbs), afStraight) << "a disabled force bends nothing";
}

// A geometry force is queued each time its source generator's nodes are added to it; the
// generators it bends then compute once with the new mesh, and the tree comes to rest.
TEST(CGenerator, AGeometryForceMadeFromOneGeneratorLetsTheOthersSettle)
{
    SSampleTree tree;
    ASSERT_TRUE(tree.Load("Learning/Bare_tree.avp"));
    CTreeModel& model = tree.Model();
    SettleTree(model);
    CGenerator* pLimbs = FindGeneratorByName(model, QStringLiteral("Limbs"));
    CGenerator* pBranches = FindGeneratorByName(model, QStringLiteral("Branches"));
    ASSERT_NE(pLimbs, nullptr);
    ASSERT_NE(pBranches, nullptr);
    CForceObject* pForce = model.CreateForce(CForceObject::knTypeGeometry);
    ASSERT_NE(pForce, nullptr);
    // The force takes its mesh from the limbs, and the entry is then switched on for the limbs as
    // well as for the branches. That includes the case where a generator is both the source and a
    // user of the same force.
    pForce->SetSourceToGenerators();
    pForce->SetGenerators({pLimbs});
    SettleTree(model);
    for (CGenerator* pGenerator : {pLimbs, pBranches})
    {
        auto* pEntry =
            dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(QStringLiteral("Forces:") + pForce->GetName()));
        // The entry is looked up by the force's current name. A null here means that the generator
        // has no entry for the new force.
        ASSERT_NE(pEntry, nullptr);
        pEntry->SetOption(CSplineProperty::kEnableState, true);
        pEntry->ValueChanged();
        pEntry->GetReal();
    }
    SettleTree(model);
    // Five further steps must find nothing to do. A force that was queued again by the compute it
    // had caused would show up here as pending work.
    for (int i = 0; i < 5; ++i)
    {
        model.ContinueCompute(nullptr);
        EXPECT_FALSE(model.NeedsCompute()) << "step " << i;
        EXPECT_FALSE(model.IsComputePending()) << "step " << i;
    }
}
