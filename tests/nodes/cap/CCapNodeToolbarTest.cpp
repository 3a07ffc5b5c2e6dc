/*
 * Checks which toolbar groups a cap generator offers in manipulator modes 0 and 1. A document's
 * model gets a trunk and a cap generator and is computed once; the same generator is then asked
 * for its groups in each mode.
 */
#include "nodes/cap/CCapNode.h"

#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/SampleTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A cap generator on a trunk of a tree in a document: its toolbar as the tree window asks for it.
TEST(CCapNodeToolbar, GroupsStartWithGenOnlyWhileGeneratorsAreEdited)
{
    CSampleTreeApp app;
    CTreeDocument document;
    app.SetDocument(&document);
    CTreeModel& model = document.GetModel();
    CGenerator* pRoot = model.GetTreeGenerator();
    CGenerator* pTrunk = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pRoot, 3, 20));
    CGenerator* pCaps = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Cap"), pTrunk, -1, 30));
    ASSERT_NE(pCaps, nullptr);
    // Levels are set from the parent down, because the cap's level is derived from the one just
    // given to the trunk.
    pTrunk->SetLevel(pRoot->GetLevel() + 1);
    pCaps->SetLevel(pTrunk->GetLevel() + 1);
    ASSERT_TRUE(model.ComputeHeadless(0));
    for (const int nMode : {0, 1})
    {
        SCOPED_TRACE(nMode);
        app.m_nManipulatorMode = nMode;
        std::vector<CArborvaneBaseObject::SToolbarGroup> aGroups;
        pCaps->BuildToolbarGroups(aGroups, nullptr);
        std::vector<std::string> astrGroups;
        for (const CArborvaneBaseObject::SToolbarGroup& group : aGroups)
            astrGroups.push_back(group.m_strLabel.toStdString() + "=" + group.m_strPattern.toStdString());
        // Label and pattern are joined as "label=pattern", so one vector comparison covers names,
        // patterns and order. Mode 0 expects "Gen" in front of these five; mode 1 expects the five
        // alone.
        std::vector<std::string> astrExpected = {"Geometry=Forces:|Cap:|Displacement:", "Displacement=Displacement:",
                                                 "Material=:Material|Lightmap|Variation", "Segments=Segments:",
                                                 "LOD=Dynamic LOD:"};
        if (nMode == 0)
            astrExpected.insert(astrExpected.begin(), "Gen=Generation:");
        EXPECT_EQ(astrGroups, astrExpected);
    }
}
