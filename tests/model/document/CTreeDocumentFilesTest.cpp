/*
 * Saves a small test model into a temporary folder, loads it into a second document with its own
 * assets, and checks what survives, what is refused and what a failure leaves untouched. Whole
 * models are compared as text, so a difference in a part that no single check names still shows.
 * Several tests turn a saved file into plain XML, change that text and load it again, which works
 * because the reader takes compressed and plain files alike. Printed messages are collected by the
 * test application, and tests empty that text before the step they want to observe.
 */
#include "model/document/CTreeDocument.h"

#include "assets/CAssets.h"
#include "framework/ZelMasterXMLInterface.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "model/rules/CRuleScript.h"
#include "nodes/CNode.h"
#include "tests/framework/ScopedFileSizeLimit.h"
#include "tests/model/DocumentFileTestModel.h"
#include "tests/model/document/DocumentPairTest.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/support/FileBytes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{

// The file as plain XML text.
QByteArray PlainText(const QString& strPath)
{
    // The text comes from parsing the file and writing it out again, so a compressed file is
    // unpacked on the way. A file that cannot be loaded gives an empty array.
    ZelMasterXMLInterface xml;
    return xml.Load(strPath.toStdString()) ? QByteArray::fromStdString(xml.SaveToString()) : QByteArray();
}

class CTreeDocumentFilesTest : public TDocumentPairTest<>
{
protected:
    void SetUp() override
    {
        // An ASSERT ends just the function it stands in, so a fatal failure in the base class
        // would not stop this one. It is checked before the model is built on a half-made fixture.
        TDocumentPairTest<>::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(BuildDocumentTestModel(m_document, 4));
        // Drops what the building printed, so that tests see the messages of their own steps.
        m_app.TakeText();
    }


    // Loads into the second document, with its own asset library, as the active document.

};

} // namespace

TEST_F(CTreeDocumentFilesTest, SavedModelReloadsEqualCompressedAndPlain)
{
    // A curve kept without parent curves gains its flat parent curve on its first read; from then
    // on a model reads back exactly as it was written.
    ASSERT_TRUE(m_document.SaveModel(Path("built.avp"), nullptr));
    ASSERT_TRUE(m_document.LoadModel(Path("built.avp"), false));
    const QString strSaved = Path("oak.avp");
    ASSERT_TRUE(m_document.SaveModel(strSaved, nullptr));
    EXPECT_FALSE(m_document.IsChanged());
    EXPECT_EQ(m_document.GetName(), QStringLiteral("oak.avp"));
    EXPECT_EQ(m_document.GetFileName(), strSaved);
    // Written gzip-compressed.
    const QByteArray saved = ReadBytes(strSaved);
    // Guards the two index accesses below against a file that is too short.
    ASSERT_GE(saved.size(), 2);
    EXPECT_EQ(quint8(saved[0]), 0x1f);
    // The cast matters here: where char is signed, this byte is negative and would never equal
    // 0x8b.
    EXPECT_EQ(quint8(saved[1]), 0x8b);

    const QString strPlain = Path("plain.avp");
    // The same content without compression, so both passes of the loop must give the same model.
    ASSERT_TRUE(WriteBytes(strPlain, PlainText(strSaved)));

    for (const QString& strSource : {strSaved, strPlain})
    {
        SCOPED_TRACE(strSource.toStdString());
        ASSERT_TRUE(LoadInto(strSource));
        EXPECT_FALSE(m_loaded.IsChanged());
        EXPECT_EQ(m_loaded.GetModel().GetGenerators().size(), m_document.GetModel().GetGenerators().size());
        EXPECT_EQ(m_loaded.GetModel().GetLinks().size(), m_document.GetModel().GetLinks().size());
        EXPECT_EQ(m_loadedAssets.GetMaterials().size(), m_assets.GetMaterials().size());
        // The document's own record carries its name: both go by the first file's.
        for (CTreeDocument* pDocument : {&m_document, &m_loaded})
        {
            pDocument->SetFileName(strSaved);
            pDocument->UpdateTitle();
        }
        const std::string strOriginal = SerializeForComparison(m_document, Path("original-again.avp"));
        ASSERT_FALSE(strOriginal.empty());
        EXPECT_EQ(SerializeForComparison(m_loaded, Path("reloaded.avp")), strOriginal);
        // LoadInto made the second document active; the next pass starts from the first one again.
        m_app.SetActiveDocument(&m_document);
    }
}

TEST_F(CTreeDocumentFilesTest, TreeWideSettingsOfTheRootNodeSurviveTheRoundTrip)
{
    // The root's settings live on the tree generator, made from the root's property templates.
    CGenerator* pTree = m_document.GetModel().GetTreeGenerator();
    ASSERT_NE(pTree, nullptr);
    struct SSetting
    {
        const char16_t* m_szKey;
        double m_dValue; // booleans and integers as whole numbers
    };
    const SSetting asSettings[] = {
        {u"Level of Detail:Enabled", 1.0},   {u"Level of Detail:Count", 5.0},
        {u"Level of Detail:Near", 12.5},     {u"Level of Detail:Far", 240.0},
        {u"Dynamic LOD:Enabled", 1.0},       {u"Dynamic LOD:Number", 3.0},
        {u"Compile:Make billboards", 0.0},   {u"Leaf Collision:Spread factor", 0.75},
        {u"File:Embed geometry", 1.0},       {u"Leaf Collision:Cull tolerance", 0.4},
    };
    std::vector<qint32> anWritten;
    for (const SSetting& sSetting : asSettings)
    {
        ZelProperty* pProperty = pTree->FindProperty(sSetting.m_szKey);
        ASSERT_NE(pProperty, nullptr) << QString::fromUtf16(sSetting.m_szKey).toStdString();
        // The table holds doubles, so the property's own type picks the setter: for a boolean 1.0
        // becomes true, for an integer 5.0 becomes 5, and a real takes 12.5 as it is.
        if (pProperty->GetType() == PT_REAL)
            pProperty->SetReal(sSetting.m_dValue);
        else if (pProperty->GetType() == PT_BOOLEAN)
            pProperty->SetBool(sSetting.m_dValue != 0.0);
        else
            pProperty->SetInt(qint32(sSetting.m_dValue));
        // The expected value is read back from the property instead of taken from the table. If
        // the property rounds or limits what it is given, that does not count as a loss in the
        // file.
        anWritten.push_back(pProperty->GetRawValue());
    }
    const QString strSaved = Path("settings.avp");
    ASSERT_TRUE(m_document.SaveModel(strSaved, nullptr));
    ASSERT_TRUE(LoadInto(strSaved));
    CGenerator* pLoadedTree = m_loaded.GetModel().GetTreeGenerator();
    ASSERT_NE(pLoadedTree, nullptr);
    // One raw value was stored per setting in the same order, so index i pairs them up.
    for (std::size_t i = 0; i < std::size(asSettings); ++i)
    {
        ZelProperty* pProperty = pLoadedTree->FindProperty(asSettings[i].m_szKey);
        ASSERT_NE(pProperty, nullptr);
        EXPECT_EQ(pProperty->GetRawValue(), anWritten[i]) << QString::fromUtf16(asSettings[i].m_szKey).toStdString();
    }
}

TEST_F(CTreeDocumentFilesTest, LevelsOfDetailOfTheTreeSurviveTheRoundTrip)
{
    // The model takes its levels from the tree generator: a loaded file must hand them over.
    CGenerator* pTree = m_document.GetModel().GetTreeGenerator();
    ASSERT_NE(pTree, nullptr);
    for (const auto& [szKey, nValue] : {std::pair{u"Dynamic LOD:Enabled", 1}, std::pair{u"Dynamic LOD:Number", 4}})
    {
        ZelProperty* pProperty = pTree->FindProperty(szKey);
        ASSERT_NE(pProperty, nullptr);
        pProperty->SetInt(nValue);
    }
    // Tells the model about the changed properties. The count is asserted right after, so a later
    // mismatch comes from the file and not from the setup.
    m_document.GetModel().OnLodSettingsChanged();
    ASSERT_EQ(m_document.GetModel().GetLodCount(), 4);
    const QString strSaved = Path("levels.avp");
    ASSERT_TRUE(m_document.SaveModel(strSaved, nullptr));
    ASSERT_TRUE(LoadInto(strSaved));
    EXPECT_EQ(m_loaded.GetModel().GetLodCount(), 4);
    // A compute must not change the level count that the load handed over.
    ASSERT_TRUE(m_loaded.GetModel().ComputeHeadless(0));
    EXPECT_EQ(m_loaded.GetModel().GetLodCount(), 4);

    // Switched off in the file, the loaded model has a single level.
    pTree->FindProperty(u"Dynamic LOD:Enabled")->SetBool(false);
    // pTree is still valid here, because m_document has been saved since but not loaded. The save
    // replaces the earlier file of the same name.
    ASSERT_TRUE(m_document.SaveModel(strSaved, nullptr));
    ASSERT_TRUE(LoadInto(strSaved));
    EXPECT_EQ(m_loaded.GetModel().GetLodCount(), 1);
}

TEST_F(CTreeDocumentFilesTest, NodeEditAndGuidsSurviveTheRoundTrip)
{
    const QString strSaved = Path("edit.avp");
    ASSERT_TRUE(m_document.SaveModel(strSaved, nullptr));
    m_app.TakeText();
    ASSERT_TRUE(LoadInto(strSaved));
    // A load of a sound file prints nothing at all.
    EXPECT_EQ(m_app.TakeText(), "");
    int nEdited = 0;
    for (CGenerator* pGenerator : m_loaded.GetModel().GetGenerators())
    {
        EXPECT_NE(m_document.FindGenerator(pGenerator->GetGUID()), nullptr);
        for (CNode* pNode : pGenerator->GetNodes())
        {
            // The node list may hold null entries, so the pointer is tested first.
            if (pNode != nullptr && pNode->HasEdits())
            {
                ++nEdited;
                EXPECT_FLOAT_EQ(pNode->GetCommonEditX(), 1.5f);
            }
        }
    }
    // The check inside the loop runs on edited nodes alone, so it says nothing when the edit is
    // lost. The count catches that, and also an edit that spread to other nodes.
    EXPECT_EQ(nEdited, 1);
    // Revert starts from the file's state.
    for (CGenerator* pGenerator : m_loaded.GetModel().GetGenerators())
        EXPECT_FALSE(pGenerator->GetSavedState().isEmpty());
}

TEST_F(CTreeDocumentFilesTest, AHeadlessRunKeepsNoRevertState)
{
    // A headless run (an export from the command line) has nobody to revert a generator.
    const QString strSaved = Path("headless.avp");
    ASSERT_TRUE(m_document.SaveModel(strSaved, nullptr));
    // Headless mode covers just the load, which is where the state for a later revert would be
    // kept.
    m_app.SetHeadless(true);
    ASSERT_TRUE(LoadInto(strSaved));
    m_app.SetHeadless(false);
    // Without this an empty model would pass the loop below with nothing checked.
    ASSERT_FALSE(m_loaded.GetModel().GetGenerators().empty());
    for (CGenerator* pGenerator : m_loaded.GetModel().GetGenerators())
        EXPECT_TRUE(pGenerator->GetSavedState().isEmpty());
}

TEST_F(CTreeDocumentFilesTest, EverythingFromTheEndMarkerOnIsIgnored)
{
    const QString strSaved = Path("marked.avp");
    ASSERT_TRUE(m_document.SaveModel(strSaved, nullptr));
    const QString strPlain = Path("marked-plain.avp");
    // The tail after the marker holds control bytes and an unfinished tag, so the parse would fail
    // if any of it were passed on.
    ASSERT_TRUE(WriteBytes(strPlain, PlainText(strSaved) + "AVR 06.0.0\x01\x02 binary tail <not xml"));
    EXPECT_TRUE(LoadInto(strPlain));
}

TEST_F(CTreeDocumentFilesTest, NumericLocaleIsCDuringSaveAndRestoredAfter)
{
    // A null argument asks for the current locale without changing it. The answer is copied into a
    // string because a later setlocale call may overwrite the returned buffer.
    const std::string strBefore = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_TRUE(m_document.SaveModel(Path("locale.avp"), nullptr));
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), strBefore);
    ASSERT_TRUE(LoadInto(Path("locale.avp")));
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), strBefore);
    // A load that fails has to restore the locale too.
    EXPECT_FALSE(LoadInto(Path("missing.avp")));
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), strBefore);
}

TEST_F(CTreeDocumentFilesTest, RefusedFilesLeaveTheOpenModelAlone)
{
    ASSERT_TRUE(m_document.SaveModel(Path("good.avp"), nullptr));
    ASSERT_TRUE(LoadInto(Path("good.avp")));
    const std::string strBefore = ModelRecords(m_loaded);
    m_app.TakeText();

    const QString strRoot = Path("root.avp");
    // Well-formed and with a Window child, but under a foreign root. The next file is the reverse:
    // the right root without a Window.
    ASSERT_TRUE(WriteBytes(strRoot, "<?xml version=\"1.0\"?><Other><Window/></Other>"));
    const QString strNoWindow = Path("nowindow.avp");
    ASSERT_TRUE(WriteBytes(strNoWindow, "<?xml version=\"1.0\"?><Arborvane VersionString=\"10.1.0 \"/>"));
    const QString strGarbage = Path("garbage.avp");
    // The data starts like a gzip file, so it fails in unpacking and not as plain text.
    // QByteArrayLiteral takes its length from the literal, so the zero byte does not end the data
    // early.
    ASSERT_TRUE(WriteBytes(strGarbage, QByteArrayLiteral("\x1f\x8b\x08\x00 this is not a gzip stream")));
    const QString strText = Path("text.avp");
    ASSERT_TRUE(WriteBytes(strText, "just some words"));
    const QString strEmpty = Path("empty.avp");
    ASSERT_TRUE(WriteBytes(strEmpty, QByteArray()));
    const QString strUpper = Path("tree.AVR");
    ASSERT_TRUE(WriteBytes(strUpper, "not xml"));

    struct SCase
    {
        QString m_strPath;
        const char* m_pMessage;
    };
    // The message tells how far the load got: a file that parses but has the wrong structure is
    // not valid, one that cannot be unpacked or parsed is corrupt, and a missing one cannot be
    // found.
    const SCase aCases[] = {
        {strRoot, "is not a valid Arborvane file."},
        {strNoWindow, "is not a valid Arborvane file."},
        {strGarbage, "is invalid or corrupt."},
        {strText, "is invalid or corrupt."},
        {strEmpty, "is invalid or corrupt."},
        // Only the lower-case extension is refused as compiled; this one fails as any other bad file.
        {strUpper, "is invalid or corrupt."},
        {Path("absent.avp"), "cannot be found."},
    };
    // The same loaded document faces the cases one after another, so state left behind by one
    // refusal would also disturb the next.
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_strPath.toStdString());
        EXPECT_FALSE(m_loaded.LoadModel(c.m_strPath, false));
        const std::string strExpected =
            "<alert>File [" + c.m_strPath.toStdString() + "] " + std::string(c.m_pMessage) + "\n";
        EXPECT_NE(m_app.TakeText().find(strExpected), std::string::npos);
        EXPECT_EQ(ModelRecords(m_loaded), strBefore);
        // A refusal must release these flags and the folder as a finished load does. A serialising
        // flag left on would make later record writes fail with the guard message.
        EXPECT_FALSE(m_loaded.IsSerializing());
        EXPECT_FALSE(m_loaded.IsReading());
        EXPECT_TRUE(m_loaded.GetIoFolder().isEmpty());
    }
}

TEST_F(CTreeDocumentFilesTest, CompiledModelIsRefusedWithWarning)
{
    // The content is no tree at all; the extension alone leads to the warning, before anything is
    // said about the content.
    const QString strCompiled = Path("tree.avr");
    ASSERT_TRUE(WriteBytes(strCompiled, "whatever"));
    EXPECT_FALSE(m_document.LoadModel(strCompiled, false));
    const std::string strText = m_app.TakeText();
    EXPECT_NE(strText.find("WARNING:  You have attempted to open a compiled Arborvane Model ('.avr' file).\n"
                           "'.avr' files are tree models that have been optimized for use in real-time\n"),
              std::string::npos);
    EXPECT_NE(strText.find("Please see the help page entitled 'The Arborvane Pipeline' for more information."),
              std::string::npos);
    EXPECT_FALSE(m_document.ShowCompiledModelWarning());
}

TEST_F(CTreeDocumentFilesTest, FailedSaveLeavesOldFileByteIdentical)
{
    const QString strTarget = Path("keep.avp");
    ASSERT_TRUE(m_document.SaveModel(strTarget, nullptr));
    const QByteArray before = ReadBytes(strTarget);
    ASSERT_FALSE(before.isEmpty());
    // A bigger model, so that the new file cannot fit under the limit either.
    CTreeDocument big;
    // Saving the second model needs it to be the active document; the old one is put back at the
    // end of the test.
    m_app.SetActiveDocument(&big);
    ASSERT_TRUE(BuildDocumentTestModel(big, 40));
    big.SetChanged(true);
    m_app.TakeText();
    {
        // The limit holds for this block only. It is a quarter of the old file's size, so 4000
        // bytes would give 1000, and the write breaks off partway instead of failing at the start.
        CScopedFileSizeLimit limit(rlim_t(before.size() / 4));
        ASSERT_TRUE(limit.IsActive());
        EXPECT_FALSE(big.SaveModel(strTarget, nullptr));
    }
    EXPECT_NE(m_app.TakeText().find("<alert>There was an error saving to the file [" + strTarget.toStdString() +
                                    "]\n"),
              std::string::npos);
    EXPECT_EQ(ReadBytes(strTarget), before);
    // A failed save must not pass for a finished one: the document still counts as changed and
    // does not take over the target's name.
    EXPECT_TRUE(big.IsChanged());
    EXPECT_TRUE(big.GetFileName().isEmpty());
    EXPECT_FALSE(big.IsSaving());
    EXPECT_FALSE(big.IsSerializing());
    // No temporary file is left beside the target.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1);
    // The document big is destroyed when the test returns, so the application must stop pointing
    // to it before that.
    m_app.SetActiveDocument(&m_document);
}

TEST_F(CTreeDocumentFilesTest, SaveWithoutTargetOrIntoMissingFolderFails)
{
    m_document.SetChanged(true);
    // The path is empty, so the message shows empty brackets.
    EXPECT_FALSE(m_document.SaveModel(QString(), nullptr));
    EXPECT_NE(m_app.TakeText().find("<alert>There was an error saving to the file []\n"), std::string::npos);
    const QString strMissing = Path("no/such/folder/oak.avp");
    EXPECT_FALSE(m_document.SaveModel(strMissing, nullptr));
    // A save does not create missing folders; it fails and leaves nothing behind.
    EXPECT_FALSE(QFileInfo::exists(strMissing));
    EXPECT_TRUE(m_document.IsChanged());
}

TEST_F(CTreeDocumentFilesTest, DamagedFilesFailCleanlyOrLoadWithoutTouchingTheModelOnFailure)
{
    const QString strSaved = Path("fuzz-source.avp");
    ASSERT_TRUE(m_document.SaveModel(strSaved, nullptr));
    const QByteArray compressed = ReadBytes(strSaved);
    const QByteArray plain = PlainText(strSaved);
    ASSERT_FALSE(plain.isEmpty());

    ASSERT_TRUE(LoadInto(strSaved));
    const QString strDamaged = Path("fuzz.avp");
    // A constant seed makes the generator give the same numbers on each run, and the trace of i
    // tells which pass failed.
    std::mt19937 random(20261217u);
    int nFailed = 0;
    for (int i = 0; i < 300; ++i)
    {
        // Even passes damage the compressed file and odd ones the plain text, while each third
        // pass truncates and the rest flip one bit. So pass 0 cuts the compressed file, pass 1
        // flips a bit in the text and pass 3 cuts the text. That makes 100 truncations in 300
        // passes, and the final count has to exceed what they alone can give.
        const QByteArray& source = (i % 2 == 0) ? compressed : plain;
        QByteArray damaged = source;
        // The position runs from 0 to size - 1, so a truncation removes at least one byte and a
        // flip stays inside the data.
        const int nPosition = int(random() % std::uint32_t(source.size()));
        if (i % 3 == 0)
            damaged.truncate(nPosition);
        else
            damaged[nPosition] = char(damaged[nPosition] ^ char(1u << (random() % 8)));
        ASSERT_TRUE(WriteBytes(strDamaged, damaged));

        // Taken anew in each pass, because a damaged file that still loads replaces the model and
        // with it the state that the next failure must preserve.
        const std::string strBefore = ModelRecords(m_loaded);
        SCOPED_TRACE(i);
        if (!m_loaded.LoadModel(strDamaged, false))
        {
            ++nFailed;
            EXPECT_EQ(ModelRecords(m_loaded), strBefore);
        }
        EXPECT_FALSE(m_loaded.IsSerializing());
        m_app.TakeText();
    }
    // Most damage to a compressed file breaks its checksum; a few flips in plain text still parse.
    EXPECT_GT(nFailed, 100);
}

TEST_F(CTreeDocumentFilesTest, IncrementalSavesNumberTheFile)
{
    // The document was built in memory and has no file name yet, so there is nothing to number.
    EXPECT_FALSE(m_document.SaveIncremental());
    EXPECT_NE(m_app.TakeText().find("<alert>Cannot save incremental version with no current save file.\n"),
              std::string::npos);

    ASSERT_TRUE(m_document.SaveModel(Path("oak.avp"), nullptr));
    m_document.SetChanged(true);
    ASSERT_TRUE(m_document.SaveIncremental());
    EXPECT_EQ(m_document.GetFileName(), Path("oak_001.avp"));
    EXPECT_EQ(m_document.GetName(), QStringLiteral("oak_001.avp"));
    EXPECT_FALSE(m_document.IsChanged());
    ASSERT_TRUE(m_document.SaveIncremental());
    // The number in the name is replaced and not appended to: oak, oak_001, oak_002.
    EXPECT_EQ(m_document.GetFileName(), Path("oak_002.avp"));
    EXPECT_TRUE(QFileInfo::exists(Path("oak_001.avp")));

    // An existing next name is never overwritten.
    ASSERT_TRUE(WriteBytes(Path("oak_003.avp"), "keep me"));
    m_document.SetChanged(true);
    EXPECT_FALSE(m_document.SaveIncremental());
    EXPECT_NE(m_app.TakeText().find("<alert>Incremented file already exists. File not saved.\n"), std::string::npos);
    EXPECT_EQ(ReadBytes(Path("oak_003.avp")), QByteArray("keep me"));
    // The refused save keeps the document on its last file. The star in the name marks the unsaved
    // change.
    EXPECT_EQ(m_document.GetFileName(), Path("oak_002.avp"));
    EXPECT_EQ(m_document.GetName(), QStringLiteral("oak_002.avp*"));
}

TEST_F(CTreeDocumentFilesTest, EngineFileIsWrittenByTheSameSaver)
{
    SSaveOptions options;
    options.m_bEngineExport = true;
    options.m_bWriteTextureFormat = true;
    ASSERT_TRUE(m_document.SaveModel(Path("tree.ave"), &options));
    // The options apply to one save only.
    EXPECT_FALSE(m_document.GetSaveOptions().m_bEngineExport);
    // The export is read by the same means as a normal model file, and the document loads it as
    // well.
    const QByteArray text = PlainText(Path("tree.ave"));
    EXPECT_TRUE(text.contains("<AVE>"));
    EXPECT_TRUE(text.contains("<TextureSaveFormat>PNG</TextureSaveFormat>"));
    EXPECT_TRUE(LoadInto(Path("tree.ave")));
}

TEST_F(CTreeDocumentFilesTest, LinkThatWouldCloseACycleIsNotRead)
{
    const QString strSaved = Path("cycle.avp");
    ASSERT_TRUE(m_document.SaveModel(strSaved, nullptr));
    QByteArray text = PlainText(strSaved);
    // A second link from the twigs back to the trunks closes a loop.
    const QList<CGenerator*> apGenerators(m_document.GetModel().GetGenerators().begin(),
                                          m_document.GetModel().GetGenerators().end());
    std::string strFirst, strSecond;
    // GUIDs stand in the file as Base64 of their 16 bytes. Indices 1 and 2 rely on the order in
    // which the test model lists its trunks and twigs.
    Base64Encode(&apGenerators[1]->GetGUID(), 16, strFirst);
    Base64Encode(&apGenerators[2]->GetGUID(), 16, strSecond);
    const QByteArray link = "<Link><SourceGUID>" + QByteArray::fromStdString(strSecond) +
                            "</SourceGUID><TargetGUID>" + QByteArray::fromStdString(strFirst) +
                            "</TargetGUID><Name>loop</Name></Link>";
    const qsizetype nAt = text.indexOf("</Links>");
    ASSERT_GE(nAt, 0);
    // Placed right before the end tag, the link is the last in the list, so the good link from
    // trunks to twigs comes before it and this one would close the loop.
    text.insert(nAt, link);
    ASSERT_TRUE(WriteBytes(Path("cycle-plain.avp"), text));
    ASSERT_TRUE(LoadInto(Path("cycle-plain.avp")));
    // The load goes through and drops this one link, so the count matches the original.
    EXPECT_EQ(m_loaded.GetModel().GetLinks().size(), m_document.GetModel().GetLinks().size());
    EXPECT_NE(m_app.TakeText().find("would make a generator its own ancestor and was left out."),
              std::string::npos);
}

namespace
{

// Shows the scene-unit warning of a meter setup and, while the load holds the serialiser, tries
// to write a record.
class CGuardProbeApp : public CDocumentTestApp
{
public:
    // This is the scale that the expected warning below calls [Meter].
    float GetSceneUnitsScale() override { return 1.8288f; }
    // The load calls this while it is still running, which gives the test a moment inside a
    // serialisation. The write attempted here must be turned down, and comparing the XML before
    // and after shows whether anything was written.
    int ShowWarning(const QString& strText, int, int) override
    {
        m_strWarning = strText;
        if (CTreeDocument* pDocument = GetDocument())
        {
            ZelMasterXMLInterface xml;
            // The probe writes into an XML document of its own, so it cannot disturb the one being
            // loaded.
            xml.NewDocument("Arborvane", "");
            const std::string strBefore = xml.SaveToString();
            pDocument->WriteObject(pDocument->GetModel().GetTreeGenerator(), xml, 0, false);
            m_bWroteNothing = xml.SaveToString() == strBefore;
        }
        return 0;
    }

    QString m_strWarning;
    // Starts as false, so the test also fails when the warning is never shown and the probe never
    // runs.
    bool m_bWroteNothing = false;
};

} // namespace

TEST(CTreeDocumentGuard, RecordWrittenDuringALoadPrintsTheGuardMessageAndWritesNothing)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("feet.avp"));
    {
        // This first pair just writes the file. Its block ends before the probe application is
        // created, so the two applications do not exist at the same time.
        CDocumentTestApp app;
        CTreeDocument document;
        app.SetActiveDocument(&document);
        ASSERT_TRUE(document.SaveModel(strPath, nullptr));
        app.SetActiveDocument(nullptr);
    }
    // A file from before scene units were stored.
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.Load(strPath.toStdString()));
    QByteArray text = QByteArray::fromStdString(xml.SaveToString());
    const qsizetype nStart = text.indexOf("<SceneUnitScale>");
    const qsizetype nEnd = text.indexOf("</SceneUnitScale>");
    ASSERT_TRUE(nStart >= 0 && nEnd > nStart);
    // Removes the whole element: nEnd is where the end tag begins, and the tag is 17 characters
    // long.
    text.remove(nStart, nEnd + 17 - nStart);
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    // Closed before the load, so the text has left the buffer and is in the file when LoadModel
    // opens it.
    file.close();

    CGuardProbeApp app;
    CTreeDocument document;
    app.SetActiveDocument(&document);
    app.TakeText();
    // The refused write does not harm the load, which still succeeds.
    EXPECT_TRUE(document.LoadModel(strPath, false));
    EXPECT_TRUE(app.m_bWroteNothing);
    EXPECT_NE(app.TakeText().find("<error>Serializer should not be used during another serialization.\n"),
              std::string::npos);
    // With the element gone the file's unit is reported as [UNSPECIFIED].
    EXPECT_EQ(app.m_strWarning,
              QStringLiteral("This file was created with the scene unit [UNSPECIFIED], which is different from the "
                             "current scene unit [Meter].\n\nYou may wish to change the current scene unit in the "
                             "application preferences or rescale the tree to current units with \"Scene unit "
                             "conversion\" in the Tools menu.\n"));
    app.SetActiveDocument(nullptr);
}

TEST_F(CTreeDocumentFilesTest, RuleScriptsRoundTripWithTheirRulesInTheirPlace)
{
    // A run of the script changes the first generator; the file keeps that change with the
    // generator, so reading it back declares the rules and restores their values, and replays nothing.
    CTreeModel& model = m_document.GetModel();
    CGenerator* pFirst = model.GetGenerators().front();
    // The last line names a key that the generator does not have, so a full run prints a warning.
    // The test uses that to tell a script that ran from one that merely declared its rules. The
    // name of the first generator is filled in for %1.
    const QString strScript = QStringLiteral(
        "local r = rule('Radius', 0.25, 0, 1)\n"
        "local n = rule_int('Count', 3, 1, 9)\n"
        "local c = rule_check('Bend', true)\n"
        "local k = rule_combo('Kind', { 'Oak', 'Ash' })\n"
        "rule_seed('Seed', 77)\n"
        "set_property_value('==%1', 'Not a key', r)\n");
    CRuleScript& rules = *model.GetRuleScript();
    rules.SetScript(strScript.arg(pFirst->GetName()).toStdString());
    ASSERT_EQ(rules.GetPropertyCount(), 5);
    // Radius goes from 0.25 to 0.75, Count from 3 to 8, Bend from true to false and Seed from 77
    // to 1234. A rule that is only declared again, without its stored value, would show its
    // default and fail.
    rules.FindProperty(u"Radius")->SetReal(0.75);
    rules.FindProperty(u"Count")->SetInt(8);
    rules.FindProperty(u"Bend")->SetBool(false);
    rules.FindProperty(u"Kind")->SetInt(2);
    rules.FindProperty(u"Seed")->SetInt(1234);
    ASSERT_TRUE(m_document.SaveModel(Path("scripted.avp"), nullptr));
    m_app.TakeText();

    ASSERT_TRUE(LoadInto(Path("scripted.avp")));
    const std::string strText = m_app.TakeText();
    EXPECT_EQ(strText.find("do not run"), std::string::npos) << strText;
    // The script ran only to declare: its property edit would have warned about the missing key.
    EXPECT_EQ(strText.find("Could not find property"), std::string::npos) << strText;
    // The reference is used again after further loads into m_loaded, which relies on the model
    // keeping the same CRuleScript object.
    CRuleScript& loaded = *m_loaded.GetModel().GetRuleScript();
    EXPECT_EQ(loaded.GetScript(), rules.GetScript());
    EXPECT_TRUE(loaded.IsEnabled());
    EXPECT_TRUE(loaded.GetMessages().empty());
    ASSERT_EQ(loaded.GetPropertyCount(), 5);
    EXPECT_FLOAT_EQ(loaded.FindProperty(u"Radius")->GetFloat(), 0.75f);
    EXPECT_EQ(loaded.FindProperty(u"Count")->GetInt(), 8);
    EXPECT_FALSE(loaded.FindProperty(u"Bend")->GetBool());
    EXPECT_EQ(loaded.FindProperty(u"Kind")->GetInt(), 2);
    EXPECT_EQ(loaded.FindProperty(u"Seed")->GetInt(), 1234);
    EXPECT_TRUE(loaded.IsRandomSeedProperty(loaded.FindProperty(u"Seed")));
    EXPECT_EQ(loaded.GetProperty(0)->GetEditorName(), QStringLiteral("Rules:Radius"));

    // The document-level records stand in the order the reader expects them.
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.Load(Path("scripted.avp").toStdString()));
    std::vector<std::string> astrSections;
    ASSERT_TRUE(xml.EnterFirstChild());
    do
        astrSections.push_back(xml.GetName());
    while (xml.NextSibling());
    const auto Position = [&](const char* pName) {
        // Gives the index of the first section with that name. A missing name gives the number of
        // sections, so it counts as standing after all the others.
        return std::find(astrSections.begin(), astrSections.end(), pName) - astrSections.begin();
    };
    // Light, Fan, Assets and RuleScript must follow each other directly, while Window may stand
    // anywhere before them and Generators anywhere after.
    EXPECT_LT(Position("Window"), Position("Light"));
    EXPECT_EQ(Position("Fan"), Position("Light") + 1);
    EXPECT_EQ(Position("Assets"), Position("Fan") + 1);
    EXPECT_EQ(Position("RuleScript"), Position("Assets") + 1);
    EXPECT_LT(Position("RuleScript"), Position("Generators"));

    // Switched off, the script and the switch are kept but the rules are not declared, so their
    // stored values find no rule.
    rules.SetEnabled(false);
    ASSERT_TRUE(m_document.SaveModel(Path("disabled.avp"), nullptr));
    ASSERT_TRUE(m_loaded.LoadModel(Path("disabled.avp"), false));
    EXPECT_EQ(loaded.GetScript(), rules.GetScript());
    EXPECT_FALSE(loaded.IsEnabled());
    EXPECT_EQ(loaded.GetPropertyCount(), 0);

    // A file without a script leaves the model with none and writes none.
    ASSERT_TRUE(m_loaded.LoadModel(Path("scripted.avp"), false));
    // The load of the disabled script left no rules. The scripted file is loaded again so that
    // there are rules to lose, or the final count of 0 would prove nothing.
    ASSERT_GT(loaded.GetPropertyCount(), 0);
    // Switched on again, so that it is the empty script and not the switch that keeps the record
    // out of the file.
    rules.SetEnabled(true);
    rules.SetScript(std::string());
    ASSERT_TRUE(m_document.SaveModel(Path("plain.avp"), nullptr));
    EXPECT_FALSE(PlainText(Path("plain.avp")).contains("RuleScript"));
    ASSERT_TRUE(m_loaded.LoadModel(Path("plain.avp"), false));
    EXPECT_TRUE(loaded.GetScript().empty());
    EXPECT_EQ(loaded.GetPropertyCount(), 0);
}

TEST_F(CTreeDocumentFilesTest, StoredValuesOfRulesTheScriptNoLongerDeclaresAreDropped)
{
    CRuleScript& rules = *m_document.GetModel().GetRuleScript();
    rules.SetScript("rule('Kept', 1)\nrule('Gone', 2)\n");
    rules.FindProperty(u"Kept")->SetReal(5.0);
    rules.FindProperty(u"Gone")->SetReal(6.0);
    ASSERT_TRUE(m_document.SaveModel(Path("two.avp"), nullptr));
    // The same file whose script declares only one of the two.
    QByteArray text = PlainText(Path("two.avp"));
    const int nAt = text.indexOf("rule('Gone', 2)");
    ASSERT_GT(nAt, 0);
    // Takes out the declaration alone. The value stored for Gone stays in the file and no longer
    // finds a rule on loading.
    text.replace(nAt, int(std::strlen("rule('Gone', 2)")), "");
    ASSERT_TRUE(WriteBytes(Path("one.avp"), text));

    ASSERT_TRUE(LoadInto(Path("one.avp")));
    CRuleScript& loaded = *m_loaded.GetModel().GetRuleScript();
    ASSERT_EQ(loaded.GetPropertyCount(), 1);
    // The value 5 and not the declared 1 shows that the stored values were still applied to the
    // rule that is left.
    EXPECT_FLOAT_EQ(loaded.FindProperty(u"Kept")->GetFloat(), 5.0f);
    EXPECT_EQ(loaded.FindProperty(u"Gone"), nullptr);
}
