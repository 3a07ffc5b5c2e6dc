/*
 * Checks the repairs a document makes to a model once its file has been read. Each case builds a
 * model in one document, saves it, edits the XML text where needed and opens the result in a
 * second document, then compares the loaded model and often the printed text with what the case
 * expects. The edits imitate older versions, lost or unreadable records and flags the program
 * itself does not write. Objects are looked up again by name after loading, since pointers into
 * the built model say nothing about the loaded one.
 */
#include "model/document/CTreeDocument.h"

#include "assets/CAssets.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "model/generators/CLink.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/model/DocumentFileTestModel.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/model/DocumentTestModel.h"
#include "tests/model/TestNodeTypes.h"
#include "tests/model/UndoTestModel.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Number of cells in one row of a painted layer: the cell at a column and row lies at row * knSize
// + column.
constexpr size_t knSize = size_t(SNodeFreehandData::knLayerSize);

// Null when the model has no generator named Trunks or that generator has no nodes, so callers
// assert on the result before using it.
CNode* FirstTrunk(const CTreeModel& model)
{
    CGenerator* pTrunks = FindGeneratorByName(model, QStringLiteral("Trunks"));
    return pTrunks != nullptr && !pTrunks->GetNodes().empty() ? pTrunks->GetNodes().front() : nullptr;
}

// The document application with the tree window's editing mode chosen by the test.
class CAfterLoadApp : public CDocumentTestApp
{
public:
    int GetManipulatorMode() override { return m_nManipulatorMode; }

    // As the isolation cases below use it, 0 is generator editing and 1 is node editing.
    int m_nManipulatorMode = 0;
};

// A document the test builds and saves, and a fresh one that opens the saved file after the test
// has edited its text into what an older or damaged file holds.
class CAfterLoadFiles
{
public:
    CAfterLoadFiles() { m_app.SetActiveDocument(&m_built); }
    // The body runs before the members are destroyed, so the application stops pointing at a
    // document before either document goes away.
    ~CAfterLoadFiles() { m_app.SetActiveDocument(nullptr); }

    CTreeModel& Built() { return m_built.GetModel(); }
    CTreeModel& Loaded() { return m_loaded.GetModel(); }

    // Saves the built document, edits the file's text and opens it; keeps what the opening printed.
    bool Reload(const std::function<void(QString&)>& edit)
    {
        const QString strSaved = m_dir.filePath(QStringLiteral("saved.avp"));
        const QString strEdited = m_dir.filePath(QStringLiteral("edited.avp"));
        // Set again here because an earlier Reload would have left the loaded document active.
        m_app.SetActiveDocument(&m_built);
        if (!m_dir.isValid() || !m_built.SaveModel(strSaved, nullptr))
            return false;
        // Plain XML text loads as well as the packed file.
        ZelMasterXMLInterface xml;
        if (!xml.Load(strSaved.toStdString()))
            return false;
        QString strText = QString::fromStdString(xml.SaveToString());
        // The callback changes the text in place; one that does nothing gives a plain save and
        // load round trip.
        edit(strText);
        QFile file(strEdited);
        if (!file.open(QIODevice::WriteOnly) || file.write(strText.toUtf8()) < 0)
            return false;
        // Closing flushes the buffered text to disk; LoadModel opens the file by its path and
        // could otherwise read an incomplete one.
        file.close();
        m_app.SetActiveDocument(&m_loaded);
        // Throws away whatever building and saving printed, so that m_strPrinted holds the
        // messages of the opening alone.
        m_app.TakeText();
        const bool bLoaded = m_loaded.LoadModel(strEdited, false);
        // Taken before returning, so the messages are available even when loading fails.
        m_strPrinted = m_app.TakeText();
        return bLoaded;
    }

    // Declared before the documents, so the application is constructed first and destroyed last.
    CAfterLoadApp m_app;
    QTemporaryDir m_dir;
    CTreeDocument m_built;
    CTreeDocument m_loaded;
    std::string m_strPrinted;
};

// The file as a version that writes szVersion would have saved it; "-" leaves the version out.
void AfterLoadSetVersion(QString& strText, const char* szVersion)
{
    // The match ends at the attribute's own closing quote, so other attributes on the same element
    // are left alone.
    const QRegularExpression version(QStringLiteral("VersionString=\"[^\"]*\""));
    if (QLatin1String(szVersion) == QLatin1String("-"))
        strText.remove(version);
    else if (*szVersion != '\0')
        strText.replace(version, QStringLiteral("VersionString=\"%1\"").arg(QLatin1String(szVersion)));
}

// The span of the record element szElement (e.g. "Generator") that holds strInner; empty when none.
std::pair<qsizetype, qsizetype> AfterLoadRecordSpan(const QString& strText, const char* szElement,
                                                    const QString& strInner)
{
    // The opening tag is searched without its closing bracket because attributes such as Type may
    // follow the element name.
    const QString strOpen = QStringLiteral("<%1").arg(QLatin1String(szElement));
    const QString strClose = QStringLiteral("</%1>").arg(QLatin1String(szElement));
    const qsizetype nInner = strText.indexOf(strInner);
    // Searching backwards from strInner finds the nearest opening tag, which is the record around
    // it and not an earlier record of the same kind.
    const qsizetype nStart = nInner < 0 ? -1 : strText.lastIndexOf(strOpen, nInner);
    const qsizetype nEnd = nStart < 0 ? -1 : strText.indexOf(strClose, nInner);
    // A failed search passes -1 down the chain, so this one test covers a missing inner text,
    // opening tag or closing tag.
    if (nEnd < 0)
        return {-1, 0};
    // The length runs to the end of the closing tag, so removing the span takes out the whole
    // element.
    return {nStart, nEnd + strClose.size() - nStart};
}

// Marks the record as isolate-hidden, which a file may hold though this program never writes it.
void AfterLoadIsolate(QString& strText, const char* szElement, const QString& strInner)
{
    const auto [nStart, nLength] = AfterLoadRecordSpan(strText, szElement, strInner);
    // A failed ASSERT leaves only this helper, with the text unchanged; the calling test goes on,
    // but is marked as failed.
    ASSERT_GE(nStart, 0) << szElement;
    const QString strHidden = QStringLiteral("<Hidden>false</Hidden>");
    // The search starts at the record but could run on into a later one, so the assertion below
    // also requires the hit to lie inside the span.
    const qsizetype nHidden = strText.indexOf(strHidden, nStart);
    ASSERT_TRUE(nHidden >= 0 && nHidden < nStart + nLength) << szElement;
    strText.insert(nHidden + strHidden.size(), QStringLiteral("<IsolateHidden>true</IsolateHidden>"));
}

// Compares addresses without dereferencing pGenerator, so a null pointer or one to a deleted
// generator simply is not found.
bool AfterLoadHasGenerator(const CTreeModel& model, const CGenerator* pGenerator)
{
    const std::vector<CGenerator*>& apGenerators = model.GetGenerators();
    return std::find(apGenerators.begin(), apGenerators.end(), pGenerator) != apGenerators.end();
}

// Every link of the model joins two generators the model holds.
void AfterLoadExpectNoDanglingLink(const CTreeModel& model)
{
    for (const CLink* pLink : model.GetLinks())
    {
        ASSERT_NE(pLink, nullptr);
        EXPECT_TRUE(AfterLoadHasGenerator(model, pLink->GetSource()));
        EXPECT_TRUE(AfterLoadHasGenerator(model, pLink->GetTarget()));
    }
}

// A null pParent gives a generator without any incoming link.
CGenerator* AfterLoadAddBlanks(CTreeModel& model, CGenerator* pParent, const char* szName)
{
    return UndoTest::AddGeneratorBelow(model, pParent, QStringLiteral("Blank"), QString::fromLatin1(szName));
}

// A named array is needed because a string literal cannot be a template argument.
inline constexpr char g_szAfterLoadFrondKey[] = "Frond";

// A frond type whose generators have a collision style, registered as the program's frond class.
class CAfterLoadFrondNode : public TModelTestNode<g_szAfterLoadFrondKey>
{
public:
    // Overridden again because the base class's Clone makes a plain TModelTestNode, which would
    // lose the property templates below.
    CNode* Clone() const override { return new CAfterLoadFrondNode; }
    const std::vector<SPropertyTemplate>& GetPropertyTemplates() const override
    {
        // Static because the method returns a reference, which must stay valid after the call.
        static const std::vector<SPropertyTemplate> s_aTemplates = {
            TestPropertyTemplate("Collision:Style", PT_INTEGER, 3.0f)};
        return s_aTemplates;
    }
    const std::vector<int>& GetPropertyOrder() const override
    {
        // Index 0 refers to the only template above.
        static const std::vector<int> s_anOrder = {0};
        return s_anOrder;
    }
};

} // namespace

// Painted layers of files from before 10.0.1 are stored transposed and turned back on reading.
TEST(CTreeDocumentAfterLoad, PaintedLayersOfOldFilesAreTransposed)
{
    struct SCase
    {
        const char* m_szVersion;
        bool m_bTransposed;
    };
    // A file that does not name its version is not taken for an old one ("-" removes the attribute).
    for (const SCase& c : {SCase{"9.5.2", true}, SCase{"10.0.0", true}, SCase{"10.0.1", false}, SCase{"", false},
                           SCase{"-", false}})
    {
        SCOPED_TRACE(c.m_szVersion);
        CAfterLoadFiles files;
        ASSERT_TRUE(BuildDocumentTestModel(files.m_built, 1));
        CNode* pNode = FirstTrunk(files.Built());
        ASSERT_NE(pNode, nullptr);
        pNode->CreateFreehandData();
        SNodeFreehandData* pData = pNode->GetFreehandData();
        pData->PrepareLayers(0);
        // Column 3, row 10.
        pData->m_aLayers[SNodeFreehandData::LAYER_DISPLACEMENT].m_pData[10 * knSize + 3] = 0.5f;

        ASSERT_TRUE(files.Reload([&c](QString& strText) { AfterLoadSetVersion(strText, c.m_szVersion); }));
        // From here on pNode belongs to the loaded document; the built one still exists and still
        // holds its own painted cell.
        pNode = FirstTrunk(files.Loaded());
        ASSERT_NE(pNode, nullptr);
        ASSERT_NE(pNode->GetFreehandData(), nullptr);
        const SRamChunk& layer = pNode->GetFreehandData()->m_aLayers[SNodeFreehandData::LAYER_DISPLACEMENT];
        ASSERT_TRUE(layer.HasData());
        // The cell was painted off the diagonal so that a transposition shows: for 9.5.2 the value
        // moves from 10 * knSize + 3 to 3 * knSize + 10, for 10.0.1 it stays. The saved data is
        // the same in every case; only the version attribute differs. Checking both cells also
        // rules out a value that was duplicated.
        EXPECT_EQ(layer.m_pData[3 * knSize + 10], c.m_bTransposed ? 0.5f : 0.0f);
        EXPECT_EQ(layer.m_pData[10 * knSize + 3], c.m_bTransposed ? 0.0f : 0.5f);
    }
}

// Generators folded in the generation editor whose parent link or collapsed parent did not come
// back: nothing could show them again.
TEST(CTreeDocumentAfterLoad, HiddenGeneratorsAreRepairedOrRemovedByName)
{
    // The fields up to m_bHiddenByCollapse set up the child; those from m_bKept on are what the
    // load must make of it.
    struct SCase
    {
        const char* m_szName;
        std::int32_t m_eFadePolicy;
        bool m_bEverLinked;
        bool m_bWithParent;
        bool m_bParentCollapsed;
        bool m_bHiddenByCollapse;
        bool m_bKept;
        bool m_bHiddenAfter;
        std::int32_t m_eFadePolicyAfter;
        const char* m_szMessage;
    };
    // The first two cases differ only in m_bEverLinked: with fade policy 2 and no parent, a child
    // that was never linked is removed, while one that was is kept as it is. A child marked as
    // hidden by collapse is shown again, with policy 0, when its parent is absent or open. The
    // case "parent folded" starts with an unmarked child and expects the mark to be set, because
    // the parent's collapse is applied on loading.
    const SCase aCases[] = {
        {"stray hidden", 2, false, false, false, false, false, false, 2,
         "<warning> Generator 'stray hidden' was hidden and not connected to the tree; it has been removed.\n"},
        {"once linked", 2, true, false, false, false, true, false, 2, ""},
        {"orphan folded", 2, true, false, false, true, true, false, 0,
         "<note> Generator 'orphan folded' was hidden under a collapsed generator that is gone; it is shown "
         "again.\n"},
        {"parent open", 0, true, true, false, true, true, false, 0,
         "<note> Generator 'parent open' was hidden under a collapsed generator that is gone; it is shown again.\n"},
        {"parent folded", 0, true, true, true, false, true, true, 0, ""},
        {"shown", 0, false, true, false, false, true, false, 0, ""},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CAfterLoadFiles files;
        CTreeModel& built = files.Built();
        CGenerator* pParent = AfterLoadAddBlanks(built, built.GetTreeGenerator(), "parent");
        ASSERT_NE(pParent, nullptr);
        CGenerator* pChild = AfterLoadAddBlanks(built, c.m_bWithParent ? pParent : nullptr, c.m_szName);
        ASSERT_NE(pChild, nullptr);
        // A grandchild keeps the removed generator's outgoing link in view.
        CGenerator* pGrandchild = AfterLoadAddBlanks(built, pChild, "grandchild");
        ASSERT_NE(pGrandchild, nullptr);
        // The states are forced after all links have been made, so the values of the case stand
        // whatever linking did to them.
        pChild->SetFadePolicy(c.m_eFadePolicy);
        pChild->SetEverBeenLinked(c.m_bEverLinked);
        pChild->SetHiddenByCollapse(c.m_bHiddenByCollapse);
        pParent->SetCollapsed(c.m_bParentCollapsed);
        // In the case "stray hidden" the grandchild loses its only parent, and it must still
        // survive the load.
        pGrandchild->SetEverBeenLinked(true);
        // The tree's generator has no parents by nature and stays, hidden and never linked.
        built.GetTreeGenerator()->SetFadePolicy(2);
        built.GetTreeGenerator()->SetEverBeenLinked(false);

        ASSERT_TRUE(files.Reload([](QString&) {}));
        CTreeModel& model = files.Loaded();
        // Compared in full, so an empty expected text means that loading printed nothing at all.
        EXPECT_EQ(files.m_strPrinted, std::string(c.m_szMessage));
        ASSERT_NE(model.GetTreeGenerator(), nullptr);
        EXPECT_TRUE(AfterLoadHasGenerator(model, model.GetTreeGenerator()));
        // Matters most when the child was removed: its link to the grandchild has to go with it.
        AfterLoadExpectNoDanglingLink(model);
        EXPECT_NE(FindGeneratorByName(model, QStringLiteral("grandchild")), nullptr);
        pParent = FindGeneratorByName(model, QStringLiteral("parent"));
        pChild = FindGeneratorByName(model, QString::fromLatin1(c.m_szName));
        ASSERT_NE(pParent, nullptr);
        // An assertion, because the checks below dereference pChild whenever the case expects it
        // to be kept.
        ASSERT_EQ(pChild != nullptr, c.m_bKept);
        if (pChild == nullptr)
            continue;
        EXPECT_EQ(pChild->IsHiddenByCollapse(), c.m_bHiddenAfter);
        EXPECT_EQ(pChild->GetFadePolicy(), c.m_eFadePolicyAfter);
        // The parent's collapse lasts only if something is linked below it; of these cases only
        // "parent folded" has both.
        EXPECT_EQ(pParent->IsCollapsedWithChildren(), c.m_bParentCollapsed && c.m_bWithParent);
    }
}

// A collapsed generator with nothing below opens again; one with children folds every level below.
TEST(CTreeDocumentAfterLoad, CollapsedGeneratorWithoutChildrenOpensAgain)
{
    CAfterLoadFiles files;
    CTreeModel& built = files.Built();
    CGenerator* pLeafless = AfterLoadAddBlanks(built, built.GetTreeGenerator(), "Leafless");
    CGenerator* pParent = AfterLoadAddBlanks(built, built.GetTreeGenerator(), "Parent");
    CGenerator* pChild = AfterLoadAddBlanks(built, pParent, "Child");
    ASSERT_NE(AfterLoadAddBlanks(built, pChild, "Grandchild"), nullptr);
    // Both generators are collapsed alike; the only difference is that Parent has two levels below
    // it and Leafless has none.
    pLeafless->SetCollapsed(true);
    pParent->SetCollapsed(true);

    ASSERT_TRUE(files.Reload([](QString&) {}));
    EXPECT_EQ(files.m_strPrinted, std::string());
    CTreeModel& model = files.Loaded();
    pLeafless = FindGeneratorByName(model, QStringLiteral("Leafless"));
    pParent = FindGeneratorByName(model, QStringLiteral("Parent"));
    ASSERT_NE(pLeafless, nullptr);
    ASSERT_NE(pParent, nullptr);
    EXPECT_FALSE(pLeafless->IsCollapsed());
    EXPECT_FALSE(pLeafless->IsCollapsedWithChildren());
    EXPECT_TRUE(pParent->IsCollapsed());
    EXPECT_TRUE(pParent->IsCollapsedWithChildren());
    EXPECT_TRUE(pParent->HasDescendants());
    // The test never marks these two as hidden. Grandchild is not linked to Parent directly, so
    // its mark shows that folding reaches past the first level.
    for (const char* szFolded : {"Child", "Grandchild"})
    {
        CGenerator* pFolded = FindGeneratorByName(model, QString::fromLatin1(szFolded));
        ASSERT_NE(pFolded, nullptr) << szFolded;
        EXPECT_TRUE(pFolded->IsHiddenByCollapse()) << szFolded;
    }
}

// A generator record missing from the file, or of a type this version cannot read, is left out with
// its links; the rest loads, and the user is told what the next save would lose.
TEST(CTreeDocumentAfterLoad, LinkToAMissingGeneratorIsLeftOut)
{
    struct SCase
    {
        const char* m_pName;
        bool m_bRemoveRecord;
        const char* m_pPrinted;
    };
    // Removing the record leaves two links that name it, First to Second and Second to Third,
    // hence the same warning twice. With an unknown type the record is still there to be named, so
    // the message gives the generator and its type.
    const SCase aCases[] = {
        {"record removed", true,
         "<warning>A link names a generator that is not in the file and was left out.\n"
         "<warning>A link names a generator that is not in the file and was left out.\n"},
        {"unknown type", false,
         "<warning>Generator [Second] of type [Bogus] cannot be read by this version and was left out.\n"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        CAfterLoadFiles files;
        CTreeModel& built = files.Built();
        CGenerator* pFirst = AfterLoadAddBlanks(built, built.GetTreeGenerator(), "First");
        CGenerator* pSecond = AfterLoadAddBlanks(built, pFirst, "Second");
        ASSERT_NE(AfterLoadAddBlanks(built, pSecond, "Third"), nullptr);
        // Tree to First, First to Second and Second to Third.
        ASSERT_EQ(built.GetLinks().size(), 3u);

        ASSERT_TRUE(files.Reload([&c](QString& strText) {
            const auto [nStart, nLength] =
                AfterLoadRecordSpan(strText, "Generator", QStringLiteral("<Name>Second</Name>"));
            // Inside the lambda a failed assertion only ends the edit; Reload then carries on with
            // the unedited text.
            ASSERT_GE(nStart, 0);
            if (c.m_bRemoveRecord)
            {
                strText.remove(nStart, nLength);
                return;
            }
            // The first Type attribute after the record's start is the generator's own; the check
            // below rejects a hit outside the record.
            const qsizetype nType = strText.indexOf(QStringLiteral("Type=\""), nStart);
            ASSERT_TRUE(nType > nStart && nType < nStart + nLength);
            // 6 is the length of the text Type=" and so leads to the first character of the value.
            const qsizetype nValue = nType + 6;
            // The value is replaced up to its closing quote, whatever its length, which leaves the
            // element well formed.
            strText.replace(nValue, strText.indexOf(QLatin1Char('"'), nValue) - nValue, QStringLiteral("Bogus"));
        }));
        // Searched for rather than compared in full, so further messages do not fail the case; the
        // text actually printed is shown on failure.
        EXPECT_NE(files.m_strPrinted.find(c.m_pPrinted), std::string::npos) << files.m_strPrinted;
        CTreeModel& model = files.Loaded();
        EXPECT_EQ(FindGeneratorByName(model, QStringLiteral("Second")), nullptr);
        ASSERT_NE(FindGeneratorByName(model, QStringLiteral("First")), nullptr);
        // The generator below the missing one was linked once: it stays, without parents.
        CGenerator* pThird = FindGeneratorByName(model, QStringLiteral("Third"));
        ASSERT_NE(pThird, nullptr);
        std::vector<CGenerator*> apParents;
        model.GetParentGenerators(pThird, apParents);
        EXPECT_TRUE(apParents.empty());
        // Of the three links only the one from the tree to First remains, as both others touched
        // Second.
        EXPECT_EQ(model.GetLinks().size(), 1u);
        AfterLoadExpectNoDanglingLink(model);
    }
}

// Collection meshes of old files become geometry forces; the library drops them with a notice.
TEST(CTreeDocumentAfterLoad, LegacyCollectionsAreRemovedWithANotice)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bCollection;
        std::size_t m_uMeshesAfter;
        const char* m_szText;
    };
    const SCase aCases[] = {
        {"collection", true, 1u,
         "\n<note> Legacy Collections have been automatically converted to Geometry Forces. You may notice "
         "differences in the model due to algorithm improvements.\n<note> Save the model to remove this notice in "
         "the future.\n"},
        {"plain meshes", false, 2u, ""},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CAfterLoadFiles files;
        CAssets& assets = *files.Built().GetAssets();
        assets.AddMesh("Bark", 4);
        // AddMesh returns the new mesh's index, which is used at once to reach the entry and set
        // its Collection flag.
        assets.GetMeshes()[assets.AddMesh("Bundle", 5)].Collection = c.m_bCollection;

        ASSERT_TRUE(files.Reload([](QString&) {}));
        const CAssets& loaded = *files.Loaded().GetAssets();
        EXPECT_EQ(loaded.GetMeshes().size(), c.m_uMeshesAfter);
        // Bark, added first under 4, must still be found at index 0 whether or not Bundle was
        // dropped.
        EXPECT_EQ(loaded.FindMeshIndex(4), 0);
        EXPECT_EQ(files.m_strPrinted, std::string(c.m_szText));
    }
}

// Files from before 8.2 stored another collision style for fronds; other types keep theirs.
TEST(CTreeDocumentAfterLoad, FrondsOfEarlyFilesGetCollisionStyleThree)
{
    struct SCase
    {
        const char* m_szVersion;
        std::int32_t m_nFrondStyle;
    };
    // Registered outside the loop and before the documents exist, since building and loading both
    // need the type; the previous registration comes back when the test ends.
    const CScopedNodeType frondType{"CFrondNode", &MakeTestNode<CAfterLoadFrondNode>};
    // 8.1.4 lies just below the limit and 8.2.0 exactly on it, so the limit itself counts as new.
    // The empty version keeps the one the program wrote.
    for (const SCase& c : {SCase{"8.1.4", 3}, SCase{"8.2.0", 0}, SCase{"", 0}})
    {
        SCOPED_TRACE(c.m_szVersion);
        CAfterLoadFiles files;
        CTreeModel& built = files.Built();
        CGenerator* pFronds = UndoTest::AddGeneratorBelow(built, built.GetTreeGenerator(), QStringLiteral("Frond"),
                                                          QStringLiteral("Fronds"));
        CGenerator* pCards = UndoTest::AddGeneratorBelow(built, built.GetTreeGenerator(), QStringLiteral("Card"),
                                                         QStringLiteral("Cards"));
        ASSERT_NE(pFronds, nullptr);
        ASSERT_NE(pCards, nullptr);
        // The styles start at 0 for the fronds and 1 for the cards. After loading as 8.1.4 the
        // fronds have 3 and the cards still 1, which shows that the change depends on the type and
        // does not reach every generator with this property.
        UndoTest::SetInt(pFronds, "Collision:Style", 0);
        UndoTest::SetInt(pCards, "Collision:Style", 1);

        ASSERT_TRUE(files.Reload([&c](QString& strText) { AfterLoadSetVersion(strText, c.m_szVersion); }));
        CTreeModel& model = files.Loaded();
        EXPECT_EQ(UndoTest::GetInt(FindGeneratorByName(model, QStringLiteral("Fronds")), "Collision:Style"),
                  c.m_nFrondStyle);
        EXPECT_EQ(UndoTest::GetInt(FindGeneratorByName(model, QStringLiteral("Cards")), "Collision:Style"), 1);
    }
}

// The isolation flag follows the objects the tree window's editing mode isolates.
TEST(CTreeDocumentAfterLoad, IsolationFlagFollowsTheObjectsOfTheEditingMode)
{
    struct SCase
    {
        const char* m_szName;
        int m_nManipulatorMode;
        bool m_bIsolateGenerator;
        bool m_bIsolateNode;
        bool m_bActive;
    };
    // The flag is expected only where the isolated kind matches the mode: a generator with mode 0
    // or a node with mode 1. The crossed cases hold an isolated object too, but one that the
    // current mode ignores.
    const SCase aCases[] = {
        {"nothing isolated", 0, false, false, false},
        {"generator, generator editing", 0, true, false, true},
        {"generator, node editing", 1, true, false, false},
        {"node, node editing", 1, false, true, true},
        {"node, generator editing", 0, false, true, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CAfterLoadFiles files;
        // Chosen before the file is opened, so the mode is already in force while the document
        // does its work after loading.
        files.m_app.m_nManipulatorMode = c.m_nManipulatorMode;
        ASSERT_TRUE(BuildDocumentTestModel(files.m_built, 1));

        // The generator is found by its complete Name element, the node by the beginning of its
        // name only, so whatever follows Trunks_node does not matter. When neither flag is set,
        // the text goes through unchanged.
        ASSERT_TRUE(files.Reload([&c](QString& strText) {
            if (c.m_bIsolateGenerator)
                AfterLoadIsolate(strText, "Generator", QStringLiteral("<Name>Trunks</Name>"));
            // The trunk node with an edit is the one node record the file holds besides the tree's.
            if (c.m_bIsolateNode)
                AfterLoadIsolate(strText, "Node", QStringLiteral("<Name>Trunks_node"));
        }));
        EXPECT_EQ(files.Loaded().IsIsolationActive(), c.m_bActive);
    }
}
