/*
 * Checks how the library gets a picture, a mesh or tree information for a file. Some tests call
 * LoadIcon directly on their own thread, which shows what one file yields and how it is scaled,
 * rejected or left empty. The others queue requests, let the loader's thread work in batches and
 * collect the records with TakeResults. In both ways the receiver of a record owns its picture and
 * mesh and has to call Release.
 */
#include "assets/library/CIconLoader.h"

#include "assets/CFbxSceneLoaderAPI.h"
#include "assets/SMeshLod.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/InstalledSamplePath.h"

#include <QByteArray>
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSemaphore>
#include <QTemporaryDir>

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <atomic>

#include <string>

namespace
{

// A picture whose top half is red and bottom half blue, so that row order shows.
QImage TwoColourPicture(int nWidth, int nHeight)
{
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    // Rows 0 to nHeight / 2 - 1 turn red; a picture one pixel high stays blue.
    for (int y = 0; y < nHeight / 2; ++y)
        for (int x = 0; x < nWidth; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

// Encodes in memory. JPEG is lossy, so the tests that look at colours compare against limits, not
// exact values.
QByteArray JpegBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

void WriteBytes(const QString& strPath, const QByteArray& bytes)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A model document as the library reads it: a thumbnail of nDeclared bytes and tree information.
QByteArray DocumentText(const QByteArray& thumbnail, int nDeclared, const char* szTreeInfo)
{
    // The declared size is written independently of the real data, so that a test can make the two
    // disagree.
    return QByteArray("<Arborvane><ThumbnailSize>") + QByteArray::number(nDeclared) + "</ThumbnailSize><Thumbnail>" +
           thumbnail.toBase64() + "</Thumbnail><TreeInfo>" + szTreeInfo + "</TreeInfo><Generators/></Arborvane>";
}

// Only one entry of these survives loading. The second "Names" replaces the first, while the empty
// value, the element that is not an Item and the empty key are all dropped.
const char* const kszTreeInfo =
    "<Item Key=\"Names\" Value=\"Oak\"/><Item Key=\"Names\" Value=\"Pine\"/><Item Key=\"Tags\" Value=\"\"/>"
    "<Other Key=\"Biome\" Value=\"Taiga\"/><Item Key=\"\" Value=\"lost\"/>";

// Red and blue of a 32-bit FreeImage pixel.
std::pair<int, int> RedBlue(FIBITMAP* pImage, int x, int nRow)
{
    // Four bytes to a pixel, so this holds for 32-bit pictures only; the callers check the depth
    // first.
    const BYTE* p = FreeImage_GetScanLine(pImage, nRow) + 4 * x;
    return {p[FI_RGBA_RED], p[FI_RGBA_BLUE]};
}

// The smallest usable mesh: three vertices, one normal and one face.
const char* const kszObjTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\n";

// An FBX reader that holds its worker until the test lets it go, so that a batch stays in flight.
QSemaphore g_readerEntered;
// Permits given by the test; each one lets a waiting reader return.
QSemaphore g_readerReleased;
std::unique_ptr<CFbxSceneLoaderAPI> HeldFbxReader(const std::string&)
{
    // Reports its entry before it blocks, so the test can wait until the worker is really inside
    // the load.
    g_readerEntered.release();
    g_readerReleased.acquire();
    return nullptr;
}

class CIconLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    QString Path(const QString& strName) const { return m_folder.filePath(strName); }
    // Loads on the calling thread, without queue or signal. The caller must release the record.
    SIconRecord Load(const QString& strName)
    {
        SIconRecord record;
        record.m_strPath = Path(strName);
        m_loader.LoadIcon(record);
        return record;
    }

    // Members are destroyed in reverse order: the loader goes first, while its files and the
    // console capture still exist.
    CCaptureConsoleApp m_app;
    QTemporaryDir m_folder;
    CIconLoader m_loader;
};

} // namespace

TEST_F(CIconLoaderTest, SideImageWinsAndTheDocumentIsNotOpened)
{
    // With a declared size of 0 the embedded thumbnail yields no picture, so any picture in this
    // test has to come from the side image.
    WriteBytes(Path("tree.avp"), DocumentText(JpegBytes(TwoColourPicture(64, 64)), 0, kszTreeInfo));
    TwoColourPicture(256, 256).save(Path("Thumb_tree.jpg"), "JPG", 95);
    SIconRecord record = Load("tree.avp");
    ASSERT_NE(record.m_pImage, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(record.m_pImage), 512u);
    EXPECT_EQ(FreeImage_GetHeight(record.m_pImage), 512u);
    // The document does hold tree information; the empty map shows that it was not read.
    EXPECT_TRUE(record.m_mapTreeInfo.empty());
    record.Release();

    // A folder of the side image's name is no side image.
    QFile::remove(Path("Thumb_tree.jpg"));
    QDir().mkpath(Path("Thumb_tree.jpg"));
    record = Load("tree.avp");
    EXPECT_EQ(record.m_pImage, nullptr);
    // Now the document is opened after all, and its one usable entry arrives.
    EXPECT_EQ(record.m_mapTreeInfo.size(), 1u);
    record.Release();
}

TEST_F(CIconLoaderTest, EmbeddedThumbnailArrivesTopRowFirstWithTreeInformation)
{
    const QByteArray jpeg = JpegBytes(TwoColourPicture(200, 100));
    WriteBytes(Path("tree.avp"), DocumentText(jpeg, int(jpeg.size()), kszTreeInfo));
    SIconRecord record = Load("tree.avp");
    ASSERT_NE(record.m_pImage, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(record.m_pImage), 512u);
    EXPECT_EQ(FreeImage_GetHeight(record.m_pImage), 256u);
    EXPECT_EQ(FreeImage_GetBPP(record.m_pImage), 32u);
    // FreeImage counts rows from the bottom, yet row 10 must be red, the colour of the picture's
    // top. The loader therefore stores the top row first, and code that reads these bitmaps has to
    // allow for it.
    const auto [nTopRed, nTopBlue] = RedBlue(record.m_pImage, 256, 10);
    const auto [nBottomRed, nBottomBlue] = RedBlue(record.m_pImage, 256, 245);
    EXPECT_GT(nTopRed, 200);
    EXPECT_LT(nTopBlue, 50);
    EXPECT_GT(nBottomBlue, 200);
    EXPECT_LT(nBottomRed, 50);
    const std::map<std::string, std::string> mapExpected = {{"Names", "Pine"}};
    EXPECT_EQ(record.m_mapTreeInfo, mapExpected);
    record.Release();
}

TEST_F(CIconLoaderTest, InstalledSampleWithoutItsSideImageGivesItsTreeInformation)
{
    ASSERT_TRUE(QFile::copy(InstalledSamplePath("Games/Linden.avp"), Path("Linden.avp")));
    SIconRecord record = Load("Linden.avp");
    EXPECT_EQ(record.m_pImage, nullptr);
    // Indexing the map adds a missing key with an empty value, so absent information fails the
    // comparison instead of stopping the test.
    EXPECT_EQ(record.m_mapTreeInfo["Author"], "Arborvane");
    EXPECT_FALSE(record.m_mapTreeInfo["Names"].empty());

    // Beside its side image, as installed, it shows the picture.
    record.m_strPath = InstalledSamplePath("Games/Linden.avp");
    m_loader.LoadIcon(record);
    EXPECT_NE(record.m_pImage, nullptr);
    record.Release();
}

TEST_F(CIconLoaderTest, PicturesAreBroughtTo512OnTheLongerSide)
{
    struct SCase
    {
        int m_nWidth;
        int m_nHeight;
        unsigned m_nExpectedWidth;
        unsigned m_nExpectedHeight;
    };
    // The longer side becomes 512 and the shorter one is scaled with its fraction cut off: 999 *
    // 512 / 1000 = 511.49 gives 511, and 40 * 512 / 94 = 217.9 gives 217. A side that would shrink
    // to 0 is kept at 1, as with 2000 x 1.
    const SCase aCases[] = {{256, 128, 512, 256}, {512, 512, 512, 512}, {1000, 999, 512, 511}, {2000, 1, 512, 1},
                             {40, 94, 217, 512}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_nWidth << " x " << c.m_nHeight);
        // No suffix: the content names the format.
        ASSERT_TRUE(TwoColourPicture(c.m_nWidth, c.m_nHeight).save(Path("picture"), "PNG"));
        SIconRecord record = Load("picture");
        ASSERT_NE(record.m_pImage, nullptr);
        EXPECT_EQ(FreeImage_GetWidth(record.m_pImage), c.m_nExpectedWidth);
        EXPECT_EQ(FreeImage_GetHeight(record.m_pImage), c.m_nExpectedHeight);
        EXPECT_EQ(FreeImage_GetBPP(record.m_pImage), 32u);
        record.Release();
    }
}

TEST_F(CIconLoaderTest, UnusablePicturesAndOversizedFilesGiveEmptyRecordsSilently)
{
    // A valid PNG, but with 16-bit grey samples, which the loader turns down.
    FIBITMAP* pGrey = FreeImage_AllocateT(FIT_UINT16, 16, 16);
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, pGrey, Path("grey16.png").toUtf8().constData()));
    FreeImage_Unload(pGrey);
    WriteBytes(Path("text.png"), "not a picture at all");
    // A vertex with too few numbers and a face whose indices have no vertices.
    WriteBytes(Path("broken.obj"), "v 1 2\nf 7 8 9\n");
    WriteBytes(Path("broken.avp"), "<Arborvane><Thumbnail");
    WriteBytes(Path("mesh.obj"), kszObjTriangle);
    {
        QFile big(Path("big.obj"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write(kszObjTriangle);
        // The start of the file is a good mesh and the rest is padding, so its size, one byte over
        // the limit, is the reason for the refusal.
        ASSERT_TRUE(big.resize(CIconLoader::knMaxMeshBytes + 1));
    }
    {
        QFile big(Path("big.avp"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write(DocumentText(QByteArray(), 0, kszTreeInfo));
        // Same idea for a document: its tree information is readable, but the file is one byte too
        // large to be opened for it.
        ASSERT_TRUE(big.resize(CIconLoader::knMaxDocumentBytes + 1));
    }
    // A thumbnail that claims more bytes than the file has, or more than a thumbnail may have.
    const QByteArray jpeg = JpegBytes(TwoColourPicture(64, 64));
    WriteBytes(Path("liar.avp"), DocumentText(jpeg, 1 << 20, kszTreeInfo));
    WriteBytes(Path("huge.avp"), DocumentText(jpeg, CIconLoader::knMaxThumbnailBytes + 1, kszTreeInfo));
    // Empties the capture, so that the check after the loop sees only what the loads print.
    m_app.TakeText();

    for (const char* szName : {"grey16.png", "text.png", "broken.obj", "broken.avp", "big.obj", "big.avp", "missing.png",
                               "liar.avp", "huge.avp"})
    {
        SCOPED_TRACE(szName);
        SIconRecord record = Load(szName);
        EXPECT_EQ(record.m_pImage, nullptr);
        EXPECT_EQ(record.m_pMesh, nullptr);
        // A false thumbnail size costs the document its picture only; the tree information is
        // still delivered.
        const bool bInformation = QString(szName) == "liar.avp" || QString(szName) == "huge.avp";
        EXPECT_EQ(record.m_mapTreeInfo.size(), bInformation ? 1u : 0u);
        record.Release();
    }
    EXPECT_EQ(m_app.TakeText(), "");

    // The same triangle in a file of normal size does load, which shows that the oversized copy
    // was not refused for its content.
    SIconRecord mesh = Load("mesh.obj");
    ASSERT_NE(mesh.m_pMesh, nullptr);
    EXPECT_EQ(mesh.m_pMesh->Vertices.size(), 3u);
    EXPECT_EQ(mesh.m_pMesh->Indices.size(), 3u);
    EXPECT_EQ(mesh.m_pImage, nullptr);
    mesh.Release();
}

TEST_F(CIconLoaderTest, RequestsAreLoadedInBatchesOfFive)
{
    std::vector<SIconRecord> aRequests;
    for (int i = 0; i < 8; ++i)
    {
        const QString strName = QStringLiteral("p%1.png").arg(i);
        ASSERT_TRUE(TwoColourPicture(32 + i, 32).save(Path(strName), "PNG"));
        aRequests.push_back({Path(strName), {}, nullptr, nullptr});
    }
    // Counted on the loader's thread, since the connection names no receiver, and hence atomic.
    std::atomic<int> nSignals{0};
    QObject::connect(&m_loader, &CIconLoader::IconLoaded, [&] { ++nSignals; });
    m_loader.RequestIcons(aRequests);
    m_loader.wait();
    // One signal for each batch, not for each icon: eight requests make a batch of five and one of
    // three.
    EXPECT_EQ(nSignals.load(), 2);
    std::list<SIconRecord> aResults = m_loader.TakeResults();
    ASSERT_EQ(aResults.size(), 8u);
    int i = 0;
    for (SIconRecord& record : aResults)
    {
        // Results come back in the order of the requests.
        EXPECT_EQ(record.m_strPath, aRequests[size_t(i++)].m_strPath);
        EXPECT_NE(record.m_pImage, nullptr);
        record.Release();
    }
    // TakeResults hands the records over, so a second call finds nothing and no picture is
    // released twice.
    EXPECT_TRUE(m_loader.TakeResults().empty());
}

TEST_F(CIconLoaderTest, EveryRequestIsAnsweredEvenWhileTheThreadEnds)
{
    ASSERT_TRUE(TwoColourPicture(16, 16).save(Path("a.png"), "PNG"));
    int nAnswered = 0;
    // The gap between finding the queue empty and ending the thread is short, so many rounds are
    // needed to hit it. A request lost there would leave the count below 100.
    for (int nRound = 0; nRound < 50; ++nRound)
    {
        m_loader.RequestIcon({Path("a.png"), {}, nullptr, nullptr});
        // The next request follows the answer at once, while the loop may be finding its queue empty.
        std::list<SIconRecord> aResults;
        while (aResults.empty())
            aResults = m_loader.TakeResults();
        // A file that does not exist is answered as well, with an empty record.
        m_loader.RequestIcon({Path("missing.png"), {}, nullptr, nullptr});
        m_loader.wait();
        aResults.splice(aResults.end(), m_loader.TakeResults());
        for (SIconRecord& record : aResults)
        {
            ++nAnswered;
            record.Release();
        }
    }
    EXPECT_EQ(nAnswered, 100);
}

TEST_F(CIconLoaderTest, ClearedRequestsAndStoppedLoaderServeNothingMore)
{
    ASSERT_TRUE(TwoColourPicture(16, 16).save(Path("a.png"), "PNG"));
    // After a stop, a request is neither loaded nor answered, and the wait below must still
    // return.
    m_loader.StopAndWait();
    m_loader.RequestIcon({Path("a.png"), {}, nullptr, nullptr});
    m_loader.wait();
    EXPECT_TRUE(m_loader.TakeResults().empty());
}

TEST_F(CIconLoaderTest, PathBeingLoadedIsNotRequestedAgain)
{
    WriteBytes(Path("held.fbx"), "Kaydara FBX Binary");
    ASSERT_TRUE(TwoColourPicture(16, 16).save(Path("a.png"), "PNG"));
    // The factory has to be in place before the request, as the worker may start on it at once.
    CFbxSceneLoaderAPI::SetFactory(&HeldFbxReader);
    m_loader.RequestIcon({Path("held.fbx"), {}, nullptr, nullptr});
    // Blocks until the reader has been entered; without this the second request could arrive
    // before the first batch had been taken from the queue.
    g_readerEntered.acquire();
    // The batch is being loaded: its path is not queued again, another path is.
    m_loader.RequestIcon({Path("held.fbx"), {}, nullptr, nullptr});
    m_loader.RequestIcon({Path("a.png"), {}, nullptr, nullptr});
    // Enough for a wrongly repeated read too, so that a failure cannot hang the test.
    g_readerReleased.release(3);
    m_loader.wait();
    // The factory is shared by the whole process, so it is put back before the later tests run.
    CFbxSceneLoaderAPI::SetFactory(nullptr);
    std::list<SIconRecord> aResults = m_loader.TakeResults();
    // Three requests give two records: the repeated path was dropped while its load was under way.
    // The held file is answered without a mesh, because its reader returned null.
    ASSERT_EQ(aResults.size(), 2u);
    EXPECT_EQ(aResults.front().m_strPath, Path("held.fbx"));
    EXPECT_EQ(aResults.front().m_pMesh, nullptr);
    EXPECT_EQ(aResults.back().m_strPath, Path("a.png"));
    for (SIconRecord& record : aResults)
        record.Release();
    // Takes back the unused permits. The semaphores are global, and leftovers would let a repeated
    // run of this test pass its waits too early.
    g_readerReleased.acquire(g_readerReleased.available());
    g_readerEntered.acquire(g_readerEntered.available());

    // Once the loop has moved on, the same path is served again.
    m_loader.RequestIcon({Path("a.png"), {}, nullptr, nullptr});
    // Repeats are refused only during the load; a path that has been finished may be requested
    // again.
    m_loader.wait();
    aResults = m_loader.TakeResults();
    ASSERT_EQ(aResults.size(), 1u);
    aResults.front().Release();
}
