/*
 * Checks saving selected generators as a template and loading them into another document. The
 * fixture builds a source tree, saves part of it and prepares a target with one selected
 * generator; tests then vary the selection, the flags of LoadTemplate or the file itself. The
 * selection matters twice: it decides what is saved, and in the target it decides where the copies
 * are attached. Refused loads must leave the target's records and its reading state as they were.
 */
#include "model/document/CTreeDocument.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelMasterXMLInterface.h"
#include "model/generators/CGenerator.h"
#include "model/generators/CLink.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/model/DocumentTestModel.h"
#include "tests/model/LegacyUpgradeTestTypes.h"
#include "tests/model/document/TwoDocumentTest.h"
#include "tests/support/FileBytes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace LegacyUpgradeTest;

namespace
{
// Wraps the output parameter, so a selection can be tested within one expression.
std::vector<CGenerator*> SelectedGenerators(const CTreeModel& model)
{
    std::vector<CGenerator*> apSelected;
    model.GetSelectedGenerators(apSelected);
    return apSelected;
}

// The base class holds the two documents, the application object and the temporary folder behind
// Path. The methods here are steps to be run in order: build, select and save in the source, then
// prepare the target.
class CTreeDocumentTemplatesTest : public CTwoDocumentTest
{
protected:
    // Relies on the tree generator being the first in the model's list.
    CGenerator* TreeOf(CTreeModel& model) { return model.GetGenerators().front(); }

    // Tree -> Trunk -> Limbs -> Caps, with Twigs also below Limbs.
    void BuildSource()
    {
        CTreeModel& model = Source();
        CGenerator* pTrunk = AddLinkedGenerator(model, TreeOf(model), QStringLiteral("Branch"), QStringLiteral("Trunk"));
        CGenerator* pLimbs = AddLinkedGenerator(model, pTrunk, QStringLiteral("Branch"), QStringLiteral("Limbs"));
        AddLinkedGenerator(model, pLimbs, QStringLiteral("Cap"), QStringLiteral("Caps"));
        AddLinkedGenerator(model, pLimbs, QStringLiteral("Branch"), QStringLiteral("Twigs"));
        // 0.375 has an exact binary form, and a test looks for it in the loaded copy to see that
        // property values travel with the template.
        dynamic_cast<CSplineProperty*>(pLimbs->FindProperty(u"Skin:Roll"))->SetValue(0.375f);
    }
    void Select(CTreeModel& model, std::initializer_list<const char*> aszNames)
    {
        // The old selection is cleared first, so exactly the named generators end up selected.
        model.SetAllSelected(false, false);
        for (const char* szName : aszNames)
        {
            CGenerator* pGenerator = FindGeneratorByName(model, QString::fromLatin1(szName));
            // A failure here leaves Select with part of the names selected; the calling test
            // carries on.
            ASSERT_NE(pGenerator, nullptr) << szName;
            pGenerator->SetSelected(true);
        }
    }
    // Saves Limbs, Caps and Twigs (and the tree, which is left out) as a template.
    QString SaveLimbsTemplate()
    {
        BuildSource();
        Select(Source(), {"Tree", "Limbs", "Caps", "Twigs"});
        const QString strPath = Path("limbs.avt");
        // EXPECT is used because ASSERT cannot return from a function that has a result.
        EXPECT_TRUE(m_pSource->SaveAsTemplate(strPath));
        return strPath;
    }
    // A target with Tree -> Stem -> Boughs (level 2), Boughs selected.
    CGenerator* PrepareTarget()
    {
        // The target ends up with three generators and two links, the numbers the tests below
        // count from.
        CGenerator* pStem =
            AddLinkedGenerator(Target(), TreeOf(Target()), QStringLiteral("Branch"), QStringLiteral("Stem"));
        CGenerator* pBoughs = AddLinkedGenerator(Target(), pStem, QStringLiteral("Branch"), QStringLiteral("Boughs"));
        Target().SetAllSelected(false, false);
        pBoughs->SetSelected(true);
        // The target becomes the active document here, so tests call this after saving from the
        // source and before loading.
        m_app.SetActiveDocument(m_pTarget.get());
        return pBoughs;
    }
};
} // namespace

TEST_F(CTreeDocumentTemplatesTest, SaveWritesSelectedGeneratorsFromLevelOneWithoutRoot)
{
    const QString strPath = SaveLimbsTemplate();

    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.Load(strPath.toUtf8().constData()));
    EXPECT_EQ(xml.GetRootName(), "Arborvane");
    ASSERT_TRUE(xml.EnterChild("Generators"));
    std::vector<std::string> astrGenerators;
    ASSERT_TRUE(xml.EnterFirstChild());
    do
    {
        // One text per record, made of type, name and level; a record without a level would show
        // -1.
        astrGenerators.push_back(xml.GetAttributeString("Type", "") + "/" + xml.GetChildString("Name", "") + "/" +
                                 std::to_string(xml.GetChildInt("Level", -1)));
    } while (xml.NextSibling());
    // The first call leaves the last generator record and the second leaves Generators, so that
    // Links can be entered from the root.
    xml.ExitChild();
    xml.ExitChild();
    // Limbs stood at level 2 in the source and is written as 1, its children as 2: levels are
    // counted from the topmost generator saved. The selected tree generator has no record.
    EXPECT_EQ(astrGenerators, (std::vector<std::string>{"Branch/Limbs/1", "Cap/Caps/2", "Branch/Twigs/2"}));
    ASSERT_TRUE(xml.EnterChild("Links"));
    // Of the source's four links, the two from Limbs to Caps and to Twigs are written; those with
    // an end outside the template are not.
    EXPECT_EQ(xml.CountChildren("Link"), 2);
    xml.ExitChild();
    EXPECT_EQ(xml.CountChildren("Nodes"), 0);
    EXPECT_EQ(xml.CountChildren("Window"), 0);
}

TEST_F(CTreeDocumentTemplatesTest, EmptySelectionWritesRootOnlyAndLoadsNothing)
{
    BuildSource();
    Source().SetAllSelected(false, false);
    const QString strPath = Path("empty.avt");
    ASSERT_TRUE(m_pSource->SaveAsTemplate(strPath));
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.Load(strPath.toUtf8().constData()));
    EXPECT_EQ(xml.CountChildren("Generators"), 0);
    EXPECT_EQ(xml.CountChildren("Links"), 0);

    PrepareTarget();
    // The whole target is taken as text before the load, so any change to it would show in the
    // comparison at the end.
    const std::string strBefore = SettledRecords(*m_pTarget);
    std::vector<CGenerator*> apLoaded;
    // Loading a template without generators counts as success, with an empty list of loaded
    // generators.
    EXPECT_TRUE(m_pTarget->LoadTemplate(strPath, false, false, &apLoaded));
    EXPECT_TRUE(apLoaded.empty());
    EXPECT_EQ(SettledRecords(*m_pTarget), strBefore);
}

TEST_F(CTreeDocumentTemplatesTest, LoadAttachesTemplateRootsBelowSelectedGenerator)
{
    const QString strPath = SaveLimbsTemplate();
    CGenerator* pBoughs = PrepareTarget();

    std::vector<CGenerator*> apLoaded;
    ASSERT_TRUE(m_pTarget->LoadTemplate(strPath, false, false, &apLoaded));

    ASSERT_EQ(apLoaded.size(), 3u);
    // Three generators of the target's own plus three loaded make 6. The five links are the
    // target's two, the template's two and the new one from Boughs to Limbs.
    EXPECT_EQ(Target().GetGenerators().size(), 6u);
    EXPECT_EQ(Target().GetLinks().size(), 5u);
    CGenerator* pLimbs = FindGeneratorByName(Target(), QStringLiteral("Limbs"));
    CGenerator* pCaps = FindGeneratorByName(Target(), QStringLiteral("Caps"));
    CGenerator* pTwigs = FindGeneratorByName(Target(), QStringLiteral("Twigs"));
    ASSERT_NE(pLimbs, nullptr);
    ASSERT_NE(pCaps, nullptr);
    ASSERT_NE(pTwigs, nullptr);
    // The template's level 1 lands right below the level-2 selection.
    EXPECT_EQ(pLimbs->GetLevel(), 3);
    EXPECT_EQ(pCaps->GetLevel(), 4);
    EXPECT_EQ(pTwigs->GetLevel(), 4);
    EXPECT_EQ(Target().GetParentGenerator(pLimbs), pBoughs);
    // The mark is set for the generator attached to the selection, but not for Caps and Twigs,
    // whose links came with the template.
    EXPECT_TRUE(pLimbs->HasEverBeenLinked());
    // Generators the template grows on its own generators keep those parents.
    EXPECT_EQ(Target().GetParentGenerator(pCaps), pLimbs);
    EXPECT_EQ(Target().GetParentGenerator(pTwigs), pLimbs);
    EXPECT_FALSE(pCaps->HasEverBeenLinked());
    EXPECT_FLOAT_EQ(dynamic_cast<CSplineProperty*>(pLimbs->FindProperty(u"Skin:Roll"))->GetBaseValue(), 0.375f);
    // Compared as sets because the order does not matter; the size asserted above rules out
    // duplicates in the list.
    EXPECT_EQ(std::set<CGenerator*>(apLoaded.begin(), apLoaded.end()), (std::set<CGenerator*>{pLimbs, pCaps, pTwigs}));
    const std::vector<CGenerator*> apSelected = SelectedGenerators(Target());
    EXPECT_EQ(std::set<CGenerator*>(apSelected.begin(), apSelected.end()),
              (std::set<CGenerator*>{pLimbs, pCaps, pTwigs}));
    EXPECT_FALSE(pBoughs->IsSelected());
}

TEST_F(CTreeDocumentTemplatesTest, LoadWithoutSelectionKeepsTemplateLevelsAndLinksNothing)
{
    const QString strPath = SaveLimbsTemplate();
    PrepareTarget();
    // Undoes the selection made by PrepareTarget, so the load has no generator to attach to.
    Target().SetAllSelected(false, false);

    // The third argument is true here and the copies stay unselected; the test above passes false
    // and finds them selected. The last argument may be null when the caller does not need the
    // list.
    ASSERT_TRUE(m_pTarget->LoadTemplate(strPath, false, true, nullptr));
    CGenerator* pLimbs = FindGeneratorByName(Target(), QStringLiteral("Limbs"));
    ASSERT_NE(pLimbs, nullptr);
    EXPECT_EQ(pLimbs->GetLevel(), 1);
    EXPECT_FALSE(Target().HasLinkTo(pLimbs));
    EXPECT_TRUE(SelectedGenerators(Target()).empty());
}

TEST_F(CTreeDocumentTemplatesTest, LoadingTwiceGivesUniqueNamesAndNewGuids)
{
    const QString strPath = SaveLimbsTemplate();
    PrepareTarget();
    Target().SetAllSelected(false, false);
    std::vector<CGenerator*> apFirst;
    std::vector<CGenerator*> apSecond;
    ASSERT_TRUE(m_pTarget->LoadTemplate(strPath, false, false, &apFirst));
    // With the first copy still selected the second would go onto each of its generators.
    Target().SetAllSelected(false, false);
    ASSERT_TRUE(m_pTarget->LoadTemplate(strPath, false, false, &apSecond));

    ASSERT_EQ(apSecond.size(), 3u);
    std::set<QString> setNames;
    std::set<std::string> setGuids;
    for (CGenerator* pGenerator : Target().GetGenerators())
    {
        setNames.insert(pGenerator->GetName());
        const SGUID guid = pGenerator->GetGUID();
        // The raw bytes of the GUID are copied with an explicit length, so a zero byte does not
        // end the string early and the set can order the values.
        setGuids.insert(std::string(reinterpret_cast<const char*>(&guid), sizeof(guid)));
    }
    // A set drops duplicates, so equal sizes mean that no two generators of the target share a
    // name, and likewise a GUID.
    EXPECT_EQ(setNames.size(), Target().GetGenerators().size());
    EXPECT_EQ(setGuids.size(), Target().GetGenerators().size());
    EXPECT_NE(FindGeneratorByName(Target(), QStringLiteral("Limbs 2")), nullptr);
    // The second copy's own links join its own generators.
    for (CGenerator* pGenerator : apSecond)
    {
        CGenerator* pParent = Target().GetParentGenerator(pGenerator);
        // The copy's topmost generator has no parent, as nothing was selected, and is passed over.
        if (pParent != nullptr)
        {
            EXPECT_NE(std::find(apSecond.begin(), apSecond.end(), pParent), apSecond.end());
        }
    }
}

TEST_F(CTreeDocumentTemplatesTest, LoadOntoSeveralGeneratorsReadsOnceForEachAndSelectsAllCopies)
{
    const QString strPath = SaveLimbsTemplate();
    CGenerator* pBoughs = PrepareTarget();
    CGenerator* pStem = FindGeneratorByName(Target(), QStringLiteral("Stem"));
    CGenerator* pSide =
        AddLinkedGenerator(Target(), pStem, QStringLiteral("Branch"), QStringLiteral("Side"));
    // Boughs is still selected from PrepareTarget, so three generators at two different levels are
    // selected when the template is loaded.
    pStem->SetSelected(true);
    pSide->SetSelected(true);

    ASSERT_TRUE(m_pTarget->LoadTemplate(strPath, false, false, nullptr));

    // The target has four generators of its own, and three copies of three generators add nine.
    EXPECT_EQ(Target().GetGenerators().size(), 4u + 9u);
    const std::vector<CGenerator*> apSelected = SelectedGenerators(Target());
    EXPECT_EQ(apSelected.size(), 9u);
    int nBelowStem = 0;
    for (CGenerator* pParent : {pStem, pBoughs, pSide})
    {
        std::vector<CGenerator*> apChildren;
        Target().GetChildGenerators(pParent, apChildren);
        for (CGenerator* pChild : apChildren)
        {
            // Later copies get a number after the name, as in "Limbs 2", so the beginning of the
            // name is compared. Boughs and Side are children of Stem too and are passed over here.
            if (pChild->GetName().startsWith(QStringLiteral("Limbs")))
            {
                EXPECT_EQ(pChild->GetLevel(), pParent->GetLevel() + 1);
                EXPECT_TRUE(pChild->HasEverBeenLinked());
                nBelowStem += pParent == pStem ? 1 : 0;
            }
        }
    }
    // Boughs and Side lie below Stem, yet their copies must not be attached to Stem: it gets
    // exactly the one made for it.
    EXPECT_EQ(nBelowStem, 1);
}

TEST_F(CTreeDocumentTemplatesTest, LoadRecordsOneUndoStepThatRemovesTheCopy)
{
    const QString strPath = SaveLimbsTemplate();
    PrepareTarget();
    const std::string strBefore = SettledRecords(*m_pTarget);
    ASSERT_TRUE(m_pTarget->LoadTemplate(strPath, false, false, nullptr));
    // The step has to be closed before the stack is looked at. A size of 1 shows that the
    // generators, links and selection of one load are undone together.
    m_pTarget->FinalizeUndoStep();
    ASSERT_EQ(m_pTarget->GetUndoSteps().size(), 1u);
    EXPECT_EQ(m_pTarget->GetUndoSteps().back().m_strDescription, QStringLiteral("load template"));
    m_pTarget->ApplyUndoStep(m_pTarget->GetUndoSteps(), &m_pTarget->GetRedoSteps());
    // Back to the three generators and two links of PrepareTarget; comparing the records covers
    // everything else they contain.
    EXPECT_EQ(Target().GetGenerators().size(), 3u);
    EXPECT_EQ(Target().GetLinks().size(), 2u);
    EXPECT_EQ(SettledRecords(*m_pTarget), strBefore);
}

TEST_F(CTreeDocumentTemplatesTest, InternalLoadNeitherAttachesNorSelectsNorRecordsUndo)
{
    const QString strPath = SaveLimbsTemplate();
    PrepareTarget();
    std::vector<CGenerator*> apLoaded;
    // The second argument marks an internal load. Boughs is selected in the target, yet the copies
    // are not attached to it, and the selection is empty afterwards.
    ASSERT_TRUE(m_pTarget->LoadTemplate(strPath, true, true, &apLoaded));
    ASSERT_EQ(apLoaded.size(), 3u);
    EXPECT_FALSE(Target().HasLinkTo(FindGeneratorByName(Target(), QStringLiteral("Limbs"))));
    EXPECT_TRUE(SelectedGenerators(Target()).empty());
    m_pTarget->FinalizeUndoStep();
    // The step is finalized first, so that a change still waiting to be recorded would appear on
    // the stack.
    EXPECT_TRUE(m_pTarget->GetUndoSteps().empty());

    m_app.TakeText();
    // An internal load reports a missing file as an error, where the ordinary load tested further
    // down raises an alert.
    EXPECT_FALSE(m_pTarget->LoadTemplate(Path("missing.avt"), true, true, nullptr));
    EXPECT_NE(m_app.TakeText().find("<error>File [" + Path("missing.avt").toStdString() + "] cannot be found.\n"),
              std::string::npos);
}

TEST_F(CTreeDocumentTemplatesTest, ModelLoadsInternalTemplateIntoItsDocument)
{
    SaveLimbsTemplate();
    // QFile::copy does not create folders, so the destination has to exist before the file is
    // copied.
    QDir().mkpath(Path("internal_templates"));
    QDir().mkpath(Path("bin"));
    ASSERT_TRUE(QFile::copy(Path("limbs.avt"), Path("internal_templates/limbs.avt")));
    // The application folder is set to "bin", so the templates are found in a folder beside it
    // rather than inside it.
    m_app.m_strAppFolder = Path("bin");
    m_app.SetActiveDocument(m_pTarget.get());

    CGenerator* pRoot = Target().LoadInternalTemplate(QStringLiteral("limbs.avt"), true);
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pRoot->GetName(), QStringLiteral("Limbs"));
    // The returned generator is the template's topmost one, already linked below the target's tree
    // generator.
    EXPECT_EQ(Target().GetParentGenerator(pRoot), TreeOf(Target()));
    // A model that is not the active document's does not load into someone else's.
    EXPECT_EQ(Source().LoadInternalTemplate(QStringLiteral("limbs.avt"), true), nullptr);
}

TEST_F(CTreeDocumentTemplatesTest, FilePathsResolveAgainstTheTemplatesFolder)
{
    BuildSource();
    CGenerator* pLimbs = FindGeneratorByName(Source(), QStringLiteral("Limbs"));
    QDir().mkpath(Path("library/textures"));
    // No such image is created; the test follows the path as text and does not need the file.
    pLimbs->FindProperty(u"Texture:Bark file")->SetString(Path("library/textures/bark.png"));
    Select(Source(), {"Limbs"});
    ASSERT_TRUE(m_pSource->SaveAsTemplate(Path("library/limbs.avt")));

    // The target's own file lives elsewhere; the stored path follows the template.
    m_pTarget->SetFileName(Path("models/target.avp"));
    PrepareTarget();
    ASSERT_TRUE(m_pTarget->LoadTemplate(Path("library/limbs.avt"), false, false, nullptr));
    CGenerator* pCopy = FindGeneratorByName(Target(), QStringLiteral("Limbs"));
    ASSERT_NE(pCopy, nullptr);
    // Cleaned paths are compared because cleanPath works on the text alone, while a canonical path
    // would be empty for a file that does not exist.
    EXPECT_EQ(QDir::cleanPath(pCopy->FindProperty(u"Texture:Bark file")->GetString()),
              QDir::cleanPath(Path("library/textures/bark.png")));
    // The folder used to resolve paths must be reset after the load, or later paths would be
    // resolved against the template's folder.
    EXPECT_TRUE(m_pTarget->GetIoFolder().isEmpty());
}

TEST_F(CTreeDocumentTemplatesTest, DamagedTemplatesAreRefusedAndLeaveTheModelAlone)
{
    const QString strGood = SaveLimbsTemplate();
    const QByteArray abGood = ReadBytes(strGood);
    // With more than 40 bytes, every cut length below is positive and shorter than the file. For
    // 41 bytes they would be 10, 20, 20, 32 and 40.
    ASSERT_GT(abGood.size(), 40);
    PrepareTarget();
    const std::string strBefore = ModelRecords(*m_pTarget);

    struct SCase
    {
        std::string m_strName;
        QByteArray m_abContent;
        const char* m_szMessage;
    };
    // The first cases never were a template: stray bytes, an empty file, well-formed XML with
    // another root and XML that breaks off. The length 11 is two bytes, seven letters and two
    // bytes.
    std::vector<SCase> aCases = {
        {"not gzip nor XML", QByteArray("\x01\x02garbage\xff\xfe", 11), "is not a valid Arborvane template file"},
        {"empty", QByteArray(), "is not a valid Arborvane template file"},
        {"other root", "<?xml version=\"1.0\"?><Forest><Generators/></Forest>", "is not a valid Arborvane template file"},
        {"unclosed XML", "<?xml version=\"1.0\"?><Arborvane><Generators><Generator Type=\"Branch\">",
         "is not a valid Arborvane template file"},
    };
    // A gzip file ends in an eight-byte trailer. Cutting nine bytes therefore also loses
    // compressed data, while cutting one leaves the data whole and damages just the trailer.
    for (int nLength : {10, 20, int(abGood.size()) / 2, int(abGood.size()) - 9, int(abGood.size()) - 1})
        aCases.push_back({"gzip cut at " + std::to_string(nLength), abGood.left(nLength),
                          "is not a valid Arborvane template file"});
    QByteArray abFlipped = abGood;
    // XOR with a non-zero value is sure to change the byte, and the length stays the same, so the
    // damage lies in the content alone.
    abFlipped[abFlipped.size() / 2] = char(abFlipped[abFlipped.size() / 2] ^ 0x5a);
    aCases.push_back({"gzip bit flip", abFlipped, "is not a valid Arborvane template file"});

    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_strName);
        const QString strPath = Path("damaged.avt");
        // Each case overwrites the same file, so the path in the expected message stays the same.
        ASSERT_TRUE(WriteBytes(strPath, sCase.m_abContent));
        m_app.TakeText();
        EXPECT_FALSE(m_pTarget->LoadTemplate(strPath, false, false, nullptr));
        const std::string strText = m_app.TakeText();
        EXPECT_NE(strText.find(std::string("<alert>File [") + strPath.toStdString() + "] " + sCase.m_szMessage),
                  std::string::npos)
            << strText;
        // Compared after every case, so a load that changed the model before noticing the damage
        // is caught at the case that caused it.
        EXPECT_EQ(ModelRecords(*m_pTarget), strBefore);
        // A refused load has to reset these states as well, because the next case, like any later
        // save or load, starts with the same document.
        EXPECT_FALSE(m_pTarget->IsSerializing());
        EXPECT_FALSE(m_pTarget->IsReading());
        EXPECT_TRUE(m_pTarget->GetIoFolder().isEmpty());
    }

    m_app.TakeText();
    EXPECT_FALSE(m_pTarget->LoadTemplate(Path("missing.avt"), false, false, nullptr));
    EXPECT_NE(m_app.TakeText().find("<alert>File [" + Path("missing.avt").toStdString() + "] cannot be found.\n"),
              std::string::npos);
    EXPECT_EQ(ModelRecords(*m_pTarget), strBefore);
}

TEST_F(CTreeDocumentTemplatesTest, SaveToUnwritablePlaceIsReported)
{
    BuildSource();
    Select(Source(), {"Limbs"});
    m_app.TakeText();
    // None of these folders has been created, so the file cannot be opened for writing.
    const QString strPath = Path("no/such/folder/limbs.avt");
    EXPECT_FALSE(m_pSource->SaveAsTemplate(strPath));
    EXPECT_NE(m_app.TakeText().find("<alert>There was an error saving to the file [" + strPath.toStdString() + "]\n"),
              std::string::npos);
    // An empty path must fail too, and after both failures the document may not still count as
    // saving.
    EXPECT_FALSE(m_pSource->SaveAsTemplate(QString()));
    EXPECT_FALSE(m_pSource->IsSaving());
}

TEST_F(CTreeDocumentTemplatesTest, TemplateGeneratorsStartWithoutSavedHandDrawingRolesWhileModelLoadsRestoreThem)
{
    BuildSource();
    CGenerator* pTwigs = FindGeneratorByName(Source(), QStringLiteral("Twigs"));
    // The three values are the opposite of what a template load is expected to leave, so a value
    // carried over from the file would be noticed.
    pTwigs->SetHandDrawnTarget(true);
    pTwigs->SetHandDrawnSource(false);
    pTwigs->SetEverBeenLinked(true);
    Select(Source(), {"Limbs", "Caps", "Twigs"});
    const QString strTemplate = Path("roles.avt");
    // Both files are written from the same source state, so the different results come from how
    // they are loaded.
    ASSERT_TRUE(m_pSource->SaveAsTemplate(strTemplate));
    const QString strModel = Path("roles.avp");
    ASSERT_TRUE(m_pSource->SaveModel(strModel, nullptr));

    PrepareTarget();
    Target().SetAllSelected(false, false);
    std::vector<CGenerator*> apLoaded;
    ASSERT_TRUE(m_pTarget->LoadTemplate(strTemplate, false, false, &apLoaded));
    CGenerator* pTemplateTwigs = FindGeneratorByName(Target(), QStringLiteral("Twigs"));
    ASSERT_NE(pTemplateTwigs, nullptr);
    // Saved as target true, source false and linked true, the roles come back from the template as
    // false, true and false.
    EXPECT_FALSE(pTemplateTwigs->IsHandDrawnTarget());
    EXPECT_TRUE(pTemplateTwigs->IsHandDrawnSource());
    EXPECT_FALSE(pTemplateTwigs->HasEverBeenLinked());

    ASSERT_TRUE(m_pTarget->LoadModel(strModel, true));
    // Looked up again, as the loaded model brings its own generators; the pointers from the
    // template load are not used after this.
    CGenerator* pLoadedTwigs = FindGeneratorByName(Target(), QStringLiteral("Twigs"));
    ASSERT_NE(pLoadedTwigs, nullptr);
    EXPECT_TRUE(pLoadedTwigs->IsHandDrawnTarget());
    EXPECT_FALSE(pLoadedTwigs->IsHandDrawnSource());
    EXPECT_TRUE(pLoadedTwigs->HasEverBeenLinked());
}
