#include "model/CTreeModel.h"

#include "model/generators/CGenerator.h"
#include "model/generators/CLink.h"
#include "tests/model/RecordingApp.h"
#include "tests/support/GeneratorSetup.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The document's reader already leaves out a link whose end it cannot find, so only a model
// changed in memory reaches the repair with such a link.
TEST(CTreeModelRepairs, LinksToMissingGeneratorsAreRemoved)
{
    CRecordingApp app;
    CTreeModel model;
    CGenerator* pFirst = AddTestGenerator(model, SGeneratorSetup().Named(QStringLiteral("First")));
    CGenerator* pSecond =
        AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Blank"), pFirst).Named(QStringLiteral("Second")));
    ASSERT_NE(pSecond, nullptr);
    ASSERT_EQ(model.GetLinks().size(), 2u);
    model.GetLinks()[1]->SetTarget(nullptr);
    app.TakeText();

    model.FixGeneratorHierarchy();
    ASSERT_EQ(model.GetLinks().size(), 1u);
    EXPECT_EQ(model.GetLinks()[0]->GetTarget(), pFirst);
    EXPECT_EQ(app.TakeText(), std::string("<warning> The link from 'First' to '(missing)' refers to a missing "
                                          "generator and was removed.\n"));
    // The generator that lost its only parent link stays: it was linked once.
    const std::vector<CGenerator*>& apGenerators = model.GetGenerators();
    EXPECT_NE(std::find(apGenerators.begin(), apGenerators.end(), pSecond), apGenerators.end());
}
