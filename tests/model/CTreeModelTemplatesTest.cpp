/*
 * Checks which generator a tree model picks as the root of an internal template, how it links that
 * root, and when click placement loads a template or reuses a child. The loader is replaced by one
 * that adds branch generators at given levels and records each path, so no template file is read.
 * A new model already holds its tree generator at the front of the list, and loaded generators
 * follow it.
 */
#include "model/CTreeModel.h"

#include "model/generators/CGenerator.h"
#include "model/generators/CLink.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/model/TestNodeTypes.h"
#include "tests/support/GeneratorSetup.h"

#include <QString>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
class CTemplateApp : public CCaptureConsoleApp
{
public:
    // A fixed directory lets the tests compare whole template paths. The expected paths keep the
    // "bin/.." part, so the model must not normalise them.
    QString GetAppDirectory() override { return QStringLiteral("/opt/arborvane/bin"); }
};

// A model whose template loader adds branch generators with chosen levels instead of reading a file.
class CTemplateModel : public CTreeModel
{
public:
    // One generator is added for each entry, in this order, which lets a test name the expected
    // root by its index.
    std::vector<std::int32_t> m_anLevels;
    bool m_bLoadFails = false;
    std::vector<std::string> m_astrLoadedPaths;

protected:
    bool LoadTemplateIntoActiveDocument(const QString& strPath) override
    {
        // Recorded before the failure check, so the list counts attempts and not only successful
        // loads.
        m_astrLoadedPaths.push_back(strPath.toStdString());
        // Fails before anything is added, which is why the failure test can still expect the tree
        // generator alone.
        if (m_bLoadFails)
            return false;
        for (std::int32_t nLevel : m_anLevels)
        {
            CGenerator* pGenerator = CreateGenerator(FindNodeTemplate(QStringLiteral("Branch")));
            EnsureGeneratorProperties(pGenerator);
            pGenerator->SetLevel(nLevel);
        }
        return true;
    }
};

class CTreeModelTemplatesTest : public ::testing::Test
{
protected:
    CTemplateApp m_app;
    // Each test creates its model as a local, so the model is destroyed before these registrations
    // and the app are.
    CScopedNodeTypeSet m_types{{"CStartNode", &MakeTestNode<CTestStartNode>}, {"CBranchNode", &MakeTestNode<CTestBranchNode>}};
};
} // namespace

// The root is the generator with the lowest level above zero, and the last one wins a tie. Levels
// 3, 2, 2 give index 2, and 1, 2, 1, 3 also give index 2, the second of the two at level 1. In 0,
// 5 the zero is passed over, so index 1 is chosen.
TEST_F(CTreeModelTemplatesTest, LoadInternalTemplatePicksLastGeneratorOfLowestLevel)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<std::int32_t> m_anLevels;
        int m_nRoot; // index among the loaded generators, -1 for none
    };
    const SCase aCases[] = {
        {"levels 3, 2, 2", {3, 2, 2}, 2},
        {"level 0 counts as unset", {0, 5}, 1},
        {"single", {4}, 0},
        {"lower level first", {1, 2, 1, 3}, 2},
        {"empty template", {}, -1},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        CTemplateModel model;
        model.m_anLevels = sCase.m_anLevels;
        // Loaded generators start after those already present: with the tree generator alone this
        // is 1, so loaded index 2 is element 3 of the list.
        const std::size_t uFirst = model.GetGenerators().size();
        CGenerator* pRoot = model.LoadInternalTemplate(QStringLiteral("convert_in_place.avt"), false);
        if (sCase.m_nRoot < 0)
        {
            EXPECT_EQ(pRoot, nullptr);
        }
        else
        {
            EXPECT_EQ(pRoot, model.GetGenerators()[uFirst + size_t(sCase.m_nRoot)]);
        }
        EXPECT_TRUE(model.GetLinks().empty());
        ASSERT_EQ(model.m_astrLoadedPaths.size(), 1u);
        EXPECT_EQ(model.m_astrLoadedPaths[0], "/opt/arborvane/bin/../internal_templates/convert_in_place.avt");
    }
}

TEST_F(CTreeModelTemplatesTest, LoadInternalTemplateAttachesRootUnderTreeGenerator)
{
    CTemplateModel model;
    // The root is the generator at level 3. Attaching it under the tree generator changes its
    // level to 1.
    model.m_anLevels = {3, 4};
    CGenerator* pRoot = model.LoadInternalTemplate(QStringLiteral("convert_to_trunk.avt"), true);
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pRoot->GetLevel(), 1);
    EXPECT_TRUE(pRoot->HasEverBeenLinked());
    ASSERT_EQ(model.GetLinks().size(), 1u);
    EXPECT_EQ(model.GetLinks()[0]->GetSource(), model.GetGenerators().front());
    EXPECT_EQ(model.GetLinks()[0]->GetTarget(), pRoot);
}

TEST_F(CTreeModelTemplatesTest, LoadInternalTemplateWithoutTreeGeneratorLeavesRootUnlinked)
{
    CTemplateModel model;
    // Removes the tree generator as well, so there is nothing to link the root to.
    model.DeleteAllObjects(true, false);
    model.m_anLevels = {2};
    CGenerator* pRoot = model.LoadInternalTemplate(QStringLiteral("convert_to_branch.avt"), true);
    ASSERT_NE(pRoot, nullptr);
    // The level is set to 1 even though no link could be made.
    EXPECT_EQ(pRoot->GetLevel(), 1);
    EXPECT_TRUE(model.GetLinks().empty());
    EXPECT_FALSE(pRoot->HasEverBeenLinked());
}

TEST_F(CTreeModelTemplatesTest, LoadInternalTemplateFailureAnswersNull)
{
    CTemplateModel model;
    model.m_bLoadFails = true;
    EXPECT_EQ(model.LoadInternalTemplate(QStringLiteral("missing.avt"), true), nullptr);
    EXPECT_EQ(model.GetGenerators().size(), 1u);
}

TEST_F(CTreeModelTemplatesTest, ClickPlaceLoadsTemplateOncePerValue)
{
    CTemplateModel model;
    model.m_anLevels = {1};
    CGenerator* pParent = model.GetGenerators().front();
    // The child must end one level below its parent, at 2 + 1 = 3, whatever level the template
    // gave it.
    pParent->SetLevel(2);

    model.ClickPlaceTemplate(pParent, 4);
    ASSERT_EQ(model.m_astrLoadedPaths.size(), 1u);
    EXPECT_EQ(model.m_astrLoadedPaths[0], "/opt/arborvane/bin/../internal_templates/click_place.avt");
    ASSERT_EQ(model.GetLinks().size(), 1u);
    CGenerator* pChild = model.GetLinks()[0]->GetTarget();
    EXPECT_EQ(pChild->GetClickPlace(), 4);
    EXPECT_EQ(pChild->GetLevel(), 3);
    EXPECT_TRUE(pChild->HasEverBeenLinked());

    // A child with value 4 already exists, so the second call adds neither a load nor a link.
    model.ClickPlaceTemplate(pParent, 4);
    EXPECT_EQ(model.m_astrLoadedPaths.size(), 1u);
    EXPECT_EQ(model.GetLinks().size(), 1u);
}

TEST_F(CTreeModelTemplatesTest, ClickPlaceReusesAFreeChild)
{
    CTemplateModel model;
    CGenerator* pParent = model.GetGenerators().front();
    CGenerator* pFree = AddTestGenerator(model, {QStringLiteral("Branch"), pParent});
    EnsureGeneratorProperties(pFree);
    // With -3 the child counts as free, so placing 7 takes it over without loading a template.
    pFree->SetClickPlace(-3);

    model.ClickPlaceTemplate(pParent, 7);
    EXPECT_TRUE(model.m_astrLoadedPaths.empty());
    EXPECT_EQ(pFree->GetClickPlace(), 7);
    // The one link is that made when the free child was added to its parent.
    EXPECT_EQ(model.GetLinks().size(), 1u);
}
