/*
 * Writes a small two-layer EXR image with CExrFrameWriter and reads it back with OpenEXR itself.
 * HalfImage supplies pixels whose values depend on their place, so ReadChannel can show that a
 * channel came from the right bytes and not only that it exists. The colour layer starts at 0 and
 * the normal layer at 2, so their values cannot be confused.
 */
#include "gui/render/CExrFrameWriter.h"

#include <Imath/half.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// w x h pixels of nChannels halves, blue first, each value telling pixel, row and channel apart.
std::vector<Imath::half> HalfImage(int w, int h, int nChannels, float fLayer)
{
    std::vector<Imath::half> aValues(std::size_t(w) * h * nChannels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < nChannels; ++c)
                aValues[(std::size_t(y) * w + x) * nChannels + c] = Imath::half(fLayer + 0.125f * c + 0.01f * x + 0.1f * y);
    return aValues;
}

// Reads one whole channel into a packed w x h buffer and picks a single value from it. The
// buffer's first element stands for pixel (0, 0), so the file's data window must start there. The
// file still refers to this local buffer afterwards, so set a new frame buffer before reading
// again, as each call here does.
float ReadChannel(Imf::InputFile& file, const char* pszName, int w, int h, int x, int y)
{
    std::vector<Imath::half> aValues(std::size_t(w) * h);
    Imf::FrameBuffer frameBuffer;
    frameBuffer.insert(pszName, Imf::Slice(Imf::HALF, reinterpret_cast<char*>(aValues.data()), sizeof(Imath::half),
                                           sizeof(Imath::half) * std::size_t(w)));
    file.setFrameBuffer(frameBuffer);
    file.readPixels(0, h - 1);
    return float(aValues[std::size_t(y) * w + x]);
}
} // namespace

// Each row's layer lands under its suffix's channel names, read from blue at byte 0, green at 2,
// red at 4 and alpha at 6 of its pixels; the normal layer is linear.
TEST(CExrFrameWriter, LayersAreNamedHalfChannelsReadFromTheirSlices)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const int w = 5;
    const int h = 3;
    const std::vector<Imath::half> aColour = HalfImage(w, h, 3, 0.0f);
    const std::vector<Imath::half> aNormal = HalfImage(w, h, 4, 2.0f);
    CExrFrameWriter writer(w, h);
    EXPECT_TRUE(writer.IsEmpty());
    // The third argument is the row length in bytes: three halves of 2 bytes make 6 per pixel, so
    // 30 per row here and 40 for the normal layer.
    writer.AddLayer(QString(), aColour.data(), std::size_t(w) * 6, false, false);
    writer.AddLayer(QStringLiteral("Normal"), aNormal.data(), std::size_t(w) * 8, true, true);
    EXPECT_FALSE(writer.IsEmpty());
    const QString strPath = folder.filePath(QStringLiteral("frame.exr"));
    QString strError;
    ASSERT_TRUE(writer.Write(strPath, strError)) << strError.toStdString();

    Imf::InputFile file(strPath.toUtf8().constData());
    EXPECT_EQ(file.header().compression(), Imf::ZIP_COMPRESSION);
    std::vector<std::string> astrNames;
    for (auto it = file.header().channels().begin(); it != file.header().channels().end(); ++it)
    {
        astrNames.push_back(it.name());
        EXPECT_EQ(it.channel().type, Imf::HALF);
        // rfind with position 0 tests for a prefix. Alpha is the exception: Normal.A is not marked
        // linear although its layer is.
        EXPECT_EQ(it.channel().pLinear, astrNames.back().rfind("Normal.", 0) == 0 && astrNames.back() != "Normal.A")
            << it.name();
    }
    // A channel list is walked in name order, not in the order the layers were added. An empty
    // suffix gives bare names without a dot.
    EXPECT_EQ(astrNames, (std::vector<std::string>{"B", "G", "Normal.A", "Normal.B", "Normal.G", "Normal.R", "R"}));
    // Pixel (2, 1) is number 1 * 5 + 2 = 7, so its blue is value 21, about 0.12.
    EXPECT_FLOAT_EQ(ReadChannel(file, "B", w, h, 2, 1), float(aColour[(1 * w + 2) * 3 + 0]));
    EXPECT_FLOAT_EQ(ReadChannel(file, "R", w, h, 4, 2), float(aColour[(2 * w + 4) * 3 + 2]));
    EXPECT_FLOAT_EQ(ReadChannel(file, "Normal.G", w, h, 0, 0), float(aNormal[1]));
    EXPECT_FLOAT_EQ(ReadChannel(file, "Normal.A", w, h, 3, 2), float(aNormal[(2 * w + 3) * 4 + 3]));

    // A folder that is not there: the reason comes back, no file.
    EXPECT_FALSE(writer.Write(folder.filePath(QStringLiteral("none/frame.exr")), strError));
    EXPECT_FALSE(strError.isEmpty());
}
