/*
 * Runs damaged library documents, pictures and meshes through CIconLoader::LoadIcon and requires a
 * picture, a mesh or an empty record, with nothing printed. The test prepares an original for each
 * kind of file, checks that it loads, and hands LoadIconMutation to CMutationDriver as the
 * callback. One loader and one console capture serve all the cases, so state that a damaged file
 * left in the loader would meet the inputs after it.
 */
#include "assets/SMeshLod.h"
#include "assets/library/CIconLoader.h"
#include "framework/ZelMasterXMLInterface.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/robustness/CMutationDriver.h"
#include "tests/support/FileBytes.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

// A damaged file gives an empty record or a whole answer, and says nothing either way.
bool LoadIconMutation(CIconLoader& loader, CCaptureConsoleApp& app, const QString& strPath, const QByteArray& bytes)
{
    EXPECT_TRUE(WriteBytes(strPath, bytes));
    SIconRecord record;
    record.m_strPath = strPath;
    loader.LoadIcon(record);
    EXPECT_EQ(app.TakeText(), "");
    // Both may be null, which is the refusal, but a record never holds a picture and a mesh
    // together.
    EXPECT_TRUE(record.m_pImage == nullptr || record.m_pMesh == nullptr);
    if (record.m_pImage != nullptr)
    {
        const unsigned nWidth = FreeImage_GetWidth(record.m_pImage);
        const unsigned nHeight = FreeImage_GetHeight(record.m_pImage);
        EXPECT_EQ(FreeImage_GetBPP(record.m_pImage), 32u);
        // The longer side has exactly the icon size. The shorter one follows the picture's shape
        // and must keep at least one pixel, even for a damaged header that declares a very long
        // and narrow picture.
        EXPECT_EQ(std::max(nWidth, nHeight), unsigned(CIconLoader::knPictureSide));
        EXPECT_GE(std::min(nWidth, nHeight), 1u);
    }
    if (record.m_pMesh != nullptr)
    {
        // Valid indices stop one short of the vertex count: 8 vertices allow 0 to 7. The sign is
        // tested before the cast, which would turn -1 into a huge number.
        for (std::int32_t nIndex : record.m_pMesh->Indices)
            EXPECT_TRUE(nIndex >= 0 && std::size_t(nIndex) < record.m_pMesh->Vertices.size()) << nIndex;
    }
    // Worked out before Release, because the record's pointers are not to be relied on after it.
    const bool bLoaded = record.m_pImage != nullptr || record.m_pMesh != nullptr;
    record.Release();
    return bLoaded;
}

// Encodes a 40 x 30 gradient in memory. The factors keep the colours within a byte: red ends at 39
// * 6 = 234 and green at 29 * 8 = 232.
QByteArray JpegBytes()
{
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, qRgb(x * 6, y * 8, 120));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

// The size element holds the length of the raw JPEG, not of its base64 text: 900 bytes are
// announced as 900, though they take 1200 characters.
QByteArray DocumentText(const QByteArray& jpeg)
{
    return QByteArray("<Arborvane><ThumbnailSize>") + QByteArray::number(jpeg.size()) + "</ThumbnailSize><Thumbnail>" +
           jpeg.toBase64() +
           "</Thumbnail><TreeInfo><Item Key=\"Names\" Value=\"Oak\"/><Item Key=\"Author\" Value=\"Me\"/></TreeInfo>"
           "</Arborvane>";
}

} // namespace

TEST(LibraryIconMutation, DamagedLibraryFilesGiveWholeAnswersOrNoneSilently)
{
    CCaptureConsoleApp app;
    CIconLoader loader;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray jpeg = JpegBytes();
    ZelMasterXMLInterface compressed;
    // The same document is loaded and saved again to get its compressed form, so both forms of one
    // content are damaged.
    ASSERT_TRUE(compressed.LoadFromString(DocumentText(jpeg).toStdString()));
    const QString strCompressed = dir.filePath("compressed.avp");
    ASSERT_TRUE(compressed.Save(strCompressed.toStdString(), true));
    const QByteArray cube = ReadBytes(QStringLiteral(AV_TEST_DATA_DIR "/fbx/cube.obj"));
    ASSERT_FALSE(cube.isEmpty());
    struct SCase
    {
        const char* m_szReader;
        QByteArray m_original;
        const char* m_szName;
        CMutationDriver::EFormat m_eFormat;
        std::uint64_t m_uCount;
    };
    // The compressed document is damaged as binary, since its bytes are no longer XML text. Both
    // documents can share one file name because the cases run one after the other and each input
    // overwrites the last.
    const SCase aCases[] = {
        {"library document", DocumentText(jpeg), "damaged.avp", CMutationDriver::eXml, 1500},
        {"library compressed document", ReadBytes(strCompressed), "damaged.avp", CMutationDriver::eBinary, 700},
        {"library JPEG picture", jpeg, "damaged.jpg", CMutationDriver::eBinary, 700},
        {"library OBJ mesh", cube, "damaged.obj", CMutationDriver::eText, 500},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szReader);
        const QString strPath = dir.filePath(QString::fromLatin1(c.m_szName));
        // Also catches an original that came out empty, such as a compressed document that could
        // not be read back.
        ASSERT_TRUE(LoadIconMutation(loader, app, strPath, c.m_original));
        const CMutationDriver driver(c.m_szReader, c.m_original, c.m_eFormat);
        driver.Run(c.m_uCount, [&](const QByteArray& bytes) { return LoadIconMutation(loader, app, strPath, bytes); });
        if (HasFailure())
            break;
    }
}
