/*
 * Exercises CTreeModel::PasteProperties, which writes copied property records onto properties of
 * the model. Without a target property the records are matched by editor name on the tree
 * generator; with one they are matched by kind, whatever their name. The result tells whether
 * anything matched, and the last argument turns the call into a dry run. Each test builds the
 * recording app first, then a model, adds its own property to the tree generator, pastes and reads
 * the value back.
 */
#include "model/CTreeModel.h"

#include "framework/SCopiedProperty.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelPropertyContainer.h"
#include "model/generators/CGenerator.h"
#include "tests/model/RecordingApp.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace
{

class CPasteApp : public CRecordingApp
{
public:
    // Only the label is kept; the tests need to know how many undo steps were made and what they
    // are called.
    void AddUndo(ZelBase* /*pObject*/, const QString& strLabel, bool /*bCreated*/) override
    {
        m_astrUndo.push_back(strLabel);
    }
    std::vector<QString> m_astrUndo;
};

// Where a copied property lives before it is pasted.
class CPropertyOwner : public ZelPropertyContainer
{
public:
    // The owner merely holds a property to copy from, so a default id and a fixed key are enough.
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("Owner"); }
};

// The value goes into the raw word and not into the text, which is where string and file records
// carry theirs.
SCopiedProperty IntegerRecord(const QString& strName, qint32 nValue)
{
    SCopiedProperty record;
    record.m_strName = strName;
    record.m_nType = PT_INTEGER;
    record.m_rawValue.SetInt(nValue);
    return record;
}

} // namespace

TEST(CTreeModelPaste, NothingSelectedPastesOntoTreeGenerator)
{
    CPasteApp app;
    CTreeModel model;
    CGenerator* pTree = model.GetTreeGenerator();
    ASSERT_NE(pTree, nullptr);
    ZelProperty* pCount = pTree->CreateProperty(QStringLiteral("Test:Count"), PT_INTEGER, 1);
    ASSERT_NE(pCount, nullptr);

    // Takes the name from the property itself, as matching goes by editor name and that need not
    // equal the name passed to CreateProperty.
    const std::vector<SCopiedProperty> aRecords = {IntegerRecord(pCount->GetEditorName(), 7)};
    EXPECT_TRUE(model.PasteProperties(aRecords, QString(), nullptr, false));
    EXPECT_EQ(pCount->GetInt(), 7);
    // One paste makes one undo step. The size is asserted first because the next line indexes the
    // list.
    ASSERT_EQ(app.m_astrUndo.size(), 1u);
    EXPECT_EQ(app.m_astrUndo[0], QStringLiteral("Paste"));
    EXPECT_TRUE(model.IsRebuildAllRequested());
}

TEST(CTreeModelPaste, DryRunAnswersTheSameAndChangesNothing)
{
    CPasteApp app;
    CTreeModel model;
    CGenerator* pTree = model.GetTreeGenerator();
    ZelProperty* pCount = pTree->CreateProperty(QStringLiteral("Test:Count"), PT_INTEGER, 1);
    ASSERT_NE(pCount, nullptr);
    const std::vector<SCopiedProperty> aRecords = {IntegerRecord(pCount->GetEditorName(), 7)};

    // Drops redraws from construction. The undo list is not cleared by this call, so the later
    // check covers construction too.
    app.ClearCounts();
    EXPECT_TRUE(model.PasteProperties(aRecords, QString(), nullptr, true));
    // A new integer property reads 0, so a dry run that wrote the 7 would show up here.
    EXPECT_EQ(pCount->GetInt(), 0);
    EXPECT_TRUE(app.m_astrUndo.empty());
    EXPECT_EQ(app.m_nRedraws, 0);

    const std::vector<SCopiedProperty> aNone = {IntegerRecord(QStringLiteral("No such property"), 7)};
    EXPECT_FALSE(model.PasteProperties(aNone, QString(), nullptr, true));
    // Same answer as the dry run above: no match means false, and so does an empty list of
    // records.
    EXPECT_FALSE(model.PasteProperties(aNone, QString(), nullptr, false));
    EXPECT_FALSE(model.PasteProperties({}, QString(), nullptr, false));
}

TEST(CTreeModelPaste, PatternMustOccurInBothNames)
{
    CPasteApp app;
    CTreeModel model;
    CGenerator* pTree = model.GetTreeGenerator();
    ZelProperty* pCount = pTree->CreateProperty(QStringLiteral("Test:Count"), PT_INTEGER, 1);
    ASSERT_NE(pCount, nullptr);
    const QString strEditorName = pCount->GetEditorName();

    // Only in the record's name: nothing.
    const std::vector<SCopiedProperty> aOnlyRecord = {IntegerRecord(strEditorName + QStringLiteral("@"), 3)};
    // With the pattern removed the two names would be equal, yet the paste is refused because the
    // target's name lacks the pattern.
    EXPECT_FALSE(model.PasteProperties(aOnlyRecord, QStringLiteral("@"), nullptr, false));
    EXPECT_EQ(pCount->GetInt(), 0);

    // In both, equal once the pattern is taken out.
    const QString strPattern = strEditorName.left(1);
    // The first character of the editor name is used as pattern, so it occurs in the record and
    // the target, and the remainders agree.
    const std::vector<SCopiedProperty> aBoth = {IntegerRecord(strEditorName, 4)};
    EXPECT_TRUE(model.PasteProperties(aBoth, strPattern, nullptr, false));
    EXPECT_EQ(pCount->GetInt(), 4);
}

TEST(CTreeModelPaste, MultiPropertyKeepsItsRows)
{
    CPasteApp app;
    CTreeModel model;
    CGenerator* pTree = model.GetTreeGenerator();
    // The %d in each column name stands for the row. Column 0 holds integers and column 1 reals.
    ZelMultiProperty* pTable = pTree->CreateMultiProperty(
        QStringLiteral("Test:Meshes"), {QStringLiteral(":%d:Geometry"), QStringLiteral(":%d:Weight")},
        {PT_INTEGER, PT_REAL}, 1);
    ASSERT_NE(pTable, nullptr);
    pTable->AddRow();
    pTable->AddRow();
    // Row 1, column 0: the integer cell of the second row.
    ZelProperty* pCell = pTable->GetChild(1, 0);
    ASSERT_NE(pCell, nullptr);
    pCell->SetInt(42);

    SCopiedProperty record;
    record.m_strName = pTable->GetEditorName();
    record.m_bMultiProperty = true;
    // More rows than were added above, so the paste has to extend the table.
    record.m_nRowCount = 3;
    EXPECT_TRUE(model.PasteProperties({record}, QString(), nullptr, false));
    ASSERT_EQ(pTable->GetRowCount(), 3);
    // Compares pointers, not just values: rows that exist are kept rather than rebuilt, so a cell
    // pointer taken earlier stays valid.
    EXPECT_EQ(pTable->GetChild(1, 0), pCell);
    EXPECT_EQ(pCell->GetInt(), 42);

    // A smaller count still reports success but removes no rows: the table stays at 3 and the 42
    // survives.
    record.m_nRowCount = 1;
    EXPECT_TRUE(model.PasteProperties({record}, QString(), nullptr, false));
    EXPECT_EQ(pTable->GetRowCount(), 3);
    EXPECT_EQ(pTable->GetChild(1, 0)->GetInt(), 42);
}

TEST(CTreeModelPaste, StringMatchedByKindTakesTheText)
{
    CPasteApp app;
    CTreeModel model;
    CGenerator* pTree = model.GetTreeGenerator();
    ZelProperty* pLabel = pTree->CreateProperty(QStringLiteral("Test:Label"), PT_STRING, 1);
    ASSERT_NE(pLabel, nullptr);
    pLabel->SetString(QStringLiteral("bark"));

    struct SCase
    {
        SCopiedProperty m_record;
        QString m_strExpected;
    };
    // All records are named differently from the target, so a match can come only from passing the
    // target property.
    SCopiedProperty boolean;
    boolean.m_strName = QStringLiteral("Other");
    boolean.m_nType = PT_BOOLEAN;
    boolean.m_rawValue.SetBool(true);
    SCopiedProperty real;
    real.m_strName = QStringLiteral("Other");
    real.m_nType = PT_REAL;
    real.m_rawValue.SetFloat(2.5f);
    SCopiedProperty text;
    text.m_strName = QStringLiteral("Other");
    text.m_nType = PT_STRING;
    text.m_strText = QStringLiteral("birch");
    // The word of a captured string means nothing; only its text is pasted.
    text.m_rawValue.SetInt(0x41424344);
    SCopiedProperty file;
    file.m_strName = QStringLiteral("Other");
    file.m_nType = PT_FILENAME;
    file.m_strText = QStringLiteral("maps/bark.png");
    // The cases share one label and each expects a text unlike the one before, so a paste that did
    // nothing would fail.
    const SCase aCases[] = {
        {IntegerRecord(QStringLiteral("Other"), 12), QStringLiteral("12")},
        {boolean, QStringLiteral("true")},
        {real, QStringLiteral("2.5")},
        {text, QStringLiteral("birch")},
        {file, QStringLiteral("maps/bark.png")},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_strExpected.toStdString());
        EXPECT_TRUE(model.PasteProperties({sCase.m_record}, QString(), pLabel, false));
        EXPECT_EQ(pLabel->GetString(), sCase.m_strExpected);
    }
}

TEST(CTreeModelPaste, ByKindNeedsMatchingTypes)
{
    CPasteApp app;
    CTreeModel model;
    CGenerator* pTree = model.GetTreeGenerator();
    ZelProperty* pFlag = pTree->CreateProperty(QStringLiteral("Test:Flag"), PT_BOOLEAN, 1);
    ASSERT_NE(pFlag, nullptr);
    // A string target accepts an integer record, but a boolean one does not, even though 1 could
    // be read as true.
    EXPECT_FALSE(model.PasteProperties({IntegerRecord(QStringLiteral("Other"), 1)}, QString(), pFlag, false));
    EXPECT_FALSE(pFlag->GetBool());
}

TEST(CTreeModelPaste, CapturedTextReachesTextProperties)
{
    CPasteApp app;
    CTreeModel model;
    CGenerator* pTree = model.GetTreeGenerator();
    struct SCase
    {
        const char* m_pName;
        int m_nType;
        const char* m_pText;
    };
    const SCase aCases[] = {
        {"Test:Note", PT_STRING, "oak bark"},
        {"Test:Texture", PT_FILENAME, "maps/oak.png"},
        {"Test:Folder", PT_FOLDER, "maps"},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pName);
        // The source lives in a container outside the model, so the text can reach the target only
        // through the captured record.
        CPropertyOwner source;
        ZelProperty* pSource = source.CreateProperty(QString::fromUtf8(sCase.m_pName), sCase.m_nType, 1);
        ASSERT_NE(pSource, nullptr);
        pSource->SetString(QString::fromUtf8(sCase.m_pText));
        std::vector<SCopiedProperty> aRecords;
        CapturePropertyValue(pSource, aRecords);
        ASSERT_EQ(aRecords.size(), 1u);

        ZelProperty* pTarget = pTree->CreateProperty(QString::fromUtf8(sCase.m_pName), sCase.m_nType, 1);
        ASSERT_NE(pTarget, nullptr);
        // Starts from a text that no case expects, so the final comparison proves the paste wrote
        // it.
        pTarget->SetString(QStringLiteral("old"));
        // By kind, as pasting onto the property under the cursor does.
        EXPECT_TRUE(model.PasteProperties(aRecords, QString(), pTarget, false));
        EXPECT_EQ(pTarget->GetString(), QString::fromUtf8(sCase.m_pText));
    }
}
