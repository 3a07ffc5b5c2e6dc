#include "export/custom/CTreeGeometryCustomExporter.h"

#include "geometry/GeometryExporterRegistry.h"
#include "tests/export/ExportTestGeometry.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace
{
// The converter the tests start, built beside the program.
QString TestConverterPath()
{
    return QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + "/av_test_converter";
}

void WriteDescriptor(const QString& strFolder, const QString& strName, const std::string& strBody)
{
    WriteExportFile(strFolder + "/" + strName, "<ArborvaneMeshExporter>" + strBody + "</ArborvaneMeshExporter>");
}

std::string DescriptorBody(const char* pExtension, const std::string& strExecutable, const char* pExtra,
                           const char* pGame = "false")
{
    return std::string("<Name>Test format</Name><Extension>") + pExtension + "</Extension><Executable>" + strExecutable +
           "</Executable><ExtraArguments>" + pExtra + "</ExtraArguments><GameExporter>" + pGame + "</GameExporter>";
}

// Leaves no custom exporter registered for the next test.
struct SCustomExporterScope
{
    ~SCustomExporterScope() { ScanCustomExportersIn(QString()); }
};
} // namespace

TEST(CTreeGeometryCustomExporter, ScanRegistersDescriptorsAndRefusesBuiltInExtensions)
{
    CCaptureConsoleApp app;
    SCustomExporterScope scope;
    QTemporaryDir dir;
    const std::string strConverter = TestConverterPath().toStdString();
    WriteDescriptor(dir.path(), "plain.avme", DescriptorBody("zzq", strConverter, ""));
    WriteDescriptor(dir.path(), "game.avme", DescriptorBody("zzg", strConverter, "", "TRUE"));
    WriteDescriptor(dir.path(), "yes.avme", DescriptorBody("zzy", strConverter, "", "yes"));
    WriteDescriptor(dir.path(), "xml.avme", DescriptorBody("xml", strConverter, ""));
    WriteDescriptor(dir.path(), "obj.avme", DescriptorBody("obj", strConverter, ""));
    WriteDescriptor(dir.path(), "noext.avme", DescriptorBody("", strConverter, ""));
    WriteExportFile(dir.path() + "/other.avme", "<SomethingElse><Extension>zzo</Extension></SomethingElse>");
    CTreeGeometryExporter* pBuiltInObj = FindGeometryExporter("tree.obj");
    ScanCustomExportersIn(dir.path());

    ASSERT_NE(FindGeometryExporter("tree.zzq"), nullptr);
    EXPECT_EQ(FindGeometryExporter("tree.zzq")->GetMenuName(), "Test format");
    EXPECT_EQ(FindGameGeometryExporter("tree.zzq"), nullptr);
    EXPECT_NE(FindGameGeometryExporter("tree.zzg"), nullptr);
    EXPECT_NE(FindGeometryExporter("tree.zzy"), nullptr);
    EXPECT_EQ(FindGeometryExporter("tree.zzo"), nullptr);
    EXPECT_EQ(FindGeometryExporter("tree.obj"), pBuiltInObj);
    EXPECT_EQ(dynamic_cast<CTreeGeometryCustomExporter*>(FindGeometryExporter("tree.xml")), nullptr);
    const std::string strText = app.TakeText();
    EXPECT_NE(strText.find("[xml.avme] was not added"), std::string::npos);
    EXPECT_NE(strText.find("[obj.avme] was not added"), std::string::npos);

    // A new scan replaces the exporters of the last one.
    ScanCustomExportersIn(QString());
    EXPECT_EQ(FindGeometryExporter("tree.zzq"), nullptr);
}

TEST(CTreeGeometryCustomExporter, ExportRunsTheProgramOnAHandOffFile)
{
    CCaptureConsoleApp app;
    SCustomExporterScope scope;
    QTemporaryDir descriptors;
    QTemporaryDir out;
    WriteDescriptor(descriptors.path(), "plain.avme",
                    DescriptorBody("zzq", TestConverterPath().toStdString(), "-o \"two words\""));
    ScanCustomExportersIn(descriptors.path());
    // The user's own file of the hand-off name is neither overwritten nor deleted.
    WriteExportFile(out.path() + "/tree.xml", "mine");

    SExportTestGeometry test{SExportOptions()};
    ASSERT_TRUE(test.m_pGeometry->Export((out.path() + "/tree.zzq").toStdString())) << app.TakeText();
    EXPECT_EQ(ReadExportFile(out.path() + "/tree.xml"), "mine");
    EXPECT_FALSE(QFileInfo::exists(out.path() + "/tree_1.xml"));
    const std::string strConverted = ReadExportFile(out.path() + "/tree_1.converted");
    EXPECT_EQ(strConverted, "-o\ntwo words\n" + (out.path() + "/tree_1.xml").toStdString() + "\nraw\n");
}

TEST(CTreeGeometryCustomExporter, AProgramThatFailsFailsTheExport)
{
    SCustomExporterScope scope;
    QTemporaryDir descriptors;
    QTemporaryDir out;
    WriteDescriptor(descriptors.path(), "fails.avme", DescriptorBody("zzf", TestConverterPath().toStdString(), "--exit 3"));
    WriteDescriptor(descriptors.path(), "missing.avme", DescriptorBody("zzm", "no-such-converter-program", ""));
    struct SCase
    {
        const char* m_pFile;
        const char* m_pMessage;
    };
    for (const SCase& sCase : {SCase{"/tree.zzf", "ended with exit code 3"}, SCase{"/tree.zzm", "could not be started"}})
    {
        SCOPED_TRACE(sCase.m_pFile);
        CCaptureConsoleApp app;
        ScanCustomExportersIn(descriptors.path());
        SExportTestGeometry test{SExportOptions()};
        EXPECT_FALSE(test.m_pGeometry->Export((out.path() + sCase.m_pFile).toStdString()));
        EXPECT_NE(app.TakeText().find(sCase.m_pMessage), std::string::npos);
        // The hand-off file is removed either way.
        EXPECT_FALSE(QFileInfo::exists(out.path() + "/tree.xml"));
    }
}
