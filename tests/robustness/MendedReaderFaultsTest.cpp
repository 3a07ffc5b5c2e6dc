#include "app/CCommandLine.h"
#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/ZelImage.h"
#include "export/ExportOptionKeys.h"
#include "geometry/CTreeGeometryExporter.h"
#include "geometry/GeometryExporterRegistry.h"
#include "nodes/SExportOptions.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

// Damaged files the mutation runs found, kept so that what they broke stays mended.

TEST(MendedReaderFaults, MeshesWithPointsBeyondFloatRangeAreRefused)
{
    for (const char* szName : {"huge_point.xml", "huge_point.obj"})
    {
        SCOPED_TRACE(szName);
        CCaptureConsoleApp app;
        CAssets::SMesh mesh;
        mesh.m_vLods[0].Filename = std::string(AV_TEST_DATA_DIR "/robustness/") + szName;
        EXPECT_FALSE(CAssets::LoadMesh(mesh, 0));
        EXPECT_FALSE(mesh.m_vLods[0].m_bLoaded);
        EXPECT_TRUE(mesh.m_vLods[0].Vertices.empty());
        EXPECT_NE(app.TakeText().find("failed to load"), std::string::npos);
    }
}

TEST(MendedReaderFaults, ExportOptionsAnExportCannotUseAreNotTaken)
{
    CTreeGeometryExporter* pExporter = FindGeometryExporter("tree.fbx");
    ASSERT_NE(pExporter, nullptr);
    const SExportOptions defaults = ExportOptionKeys::DefaultOptions(false);
    SExportOptions options = defaults;
    QStringList astrNotTaken;
    QString strError;
    ASSERT_TRUE(CCommandLine::ReadExportOptionsFile(QStringLiteral(AV_TEST_DATA_DIR "/robustness/unusable_numbers.ini"),
                                                    ExportOptionKeys::ShownOptions(*pExporter, false), false, options,
                                                    astrNotTaken, strError));
    EXPECT_EQ(options.m_fScale, defaults.m_fScale);
    EXPECT_EQ(options.m_fAnimationFps, defaults.m_fAnimationFps);
    EXPECT_EQ(options.m_fAnimationLength, defaults.m_fAnimationLength);
    EXPECT_TRUE(options.m_bAnimationWind);
    for (const char* szKey : {"TransformScale", "AnimationFPS", "AnimationLength"})
        EXPECT_TRUE(astrNotTaken.contains(QLatin1String(szKey))) << szKey << " " << astrNotTaken.join(", ").toStdString();
}

TEST(MendedReaderFaults, PicturesOfAKindNoDecoderReadsAreRefusedBeforeTheyAllocate)
{
    // Its header declares 51210 x 32060 pixels of an unknown kind: the decoder used to zero
    // gigabytes before refusing it.
    ZelImage image;
    EXPECT_FALSE(image.Load(AV_TEST_DATA_DIR "/robustness/unknown_kind.tga"));
    EXPECT_EQ(image.GetPixels(), nullptr);
}

TEST(MendedReaderFaults, IconsWhosePictureLiesBeyondTheFileAreRefused)
{
    // A bitmap cut at its start now reads as an icon whose first picture starts past the end of
    // the file: the decoder read a header from nowhere and allocated 1.4 GB.
    ZelImage image;
    EXPECT_FALSE(image.Load(AV_TEST_DATA_DIR "/robustness/icon_directory_beyond_file.bmp"));
    EXPECT_EQ(image.GetPixels(), nullptr);
}

TEST(MendedReaderFaults, RunLengthTargasWhosePacketsRunPastThePictureAreRefused)
{
    // Its last packets cover more pixels than the picture holds: the decoder wrote past its bitmap.
    ZelImage image;
    EXPECT_FALSE(image.Load(AV_TEST_DATA_DIR "/robustness/run_past_the_picture.tga"));
    EXPECT_EQ(image.GetPixels(), nullptr);
}
