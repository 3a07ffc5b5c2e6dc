/*
 * Registers exporters from descriptor files and runs the external program they name on a test
 * tree. A test writes descriptors to a temporary folder, scans it and then finds the exporter by
 * file extension or exports through it. The converter built for the tests writes down the
 * arguments it received, so the output file shows how it was called. The registrations are shared
 * by the whole process, which is why each test holds a scope object that clears them.
 */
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
    // The body goes in as it stands, without XML escaping, so a test that needs & or < in a value
    // has to escape it itself.
    WriteExportFile(strFolder + "/" + strName, "<ArborvaneMeshExporter>" + strBody + "</ArborvaneMeshExporter>");
}

// An empty extension still writes its element, which is how the test for a missing extension makes
// its descriptor.
std::string DescriptorBody(const char* pExtension, const std::string& strExecutable, const char* pExtra,
                           const char* pGame = "false")
{
    return std::string("<Name>Test format</Name><Extension>") + pExtension + "</Extension><Executable>" + strExecutable +
           "</Executable><ExtraArguments>" + pExtra + "</ExtraArguments><GameExporter>" + pGame + "</GameExporter>";
}

// Leaves no custom exporter registered for the next test.
struct SCustomExporterScope
{
    // Scanning an empty folder name drops the registered exporters and adds none. Being in a
    // destructor, it also runs when a failed ASSERT leaves the test early.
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
    // The upper-case value checks that the game flag is read without regard to letter case.
    WriteDescriptor(dir.path(), "game.avme", DescriptorBody("zzg", strConverter, "", "TRUE"));
    WriteDescriptor(dir.path(), "yes.avme", DescriptorBody("zzy", strConverter, "", "yes"));
    WriteDescriptor(dir.path(), "xml.avme", DescriptorBody("xml", strConverter, ""));
    WriteDescriptor(dir.path(), "obj.avme", DescriptorBody("obj", strConverter, ""));
    WriteDescriptor(dir.path(), "noext.avme", DescriptorBody("", strConverter, ""));
    WriteDescriptor(dir.path(), "upper.avme", DescriptorBody("ZZU", strConverter, ""));
    WriteDescriptor(dir.path(), "dotted.avme", DescriptorBody("z.q", strConverter, ""));
    // Well-formed XML with a different root element, so the refusal rests on the root and not on a
    // parse error.
    WriteExportFile(dir.path() + "/other.avme", "<SomethingElse><Extension>zzo</Extension></SomethingElse>");
    // Fetched before the scan, so that the check below can show that the very same object still
    // answers for "obj".
    CTreeGeometryExporter* pBuiltInObj = FindGeometryExporter("tree.obj");
    ScanCustomExportersIn(dir.path());

    // Asserted rather than expected, because the next line dereferences the result.
    ASSERT_NE(FindGeometryExporter("tree.zzq"), nullptr);
    EXPECT_EQ(FindGeometryExporter("tree.zzq")->GetMenuName(), "Test format");
    // "zzq" was declared with the game flag "false", so the exporter is found in the general
    // lookup but not among the game exporters.
    EXPECT_EQ(FindGameGeometryExporter("tree.zzq"), nullptr);
    EXPECT_NE(FindGameGeometryExporter("tree.zzg"), nullptr);
    EXPECT_NE(FindGeometryExporter("tree.zzy"), nullptr);
    // Extensions match in any letter case; one that is no single word is refused.
    EXPECT_NE(FindGeometryExporter("tree.ZZU"), nullptr);
    EXPECT_NE(FindGeometryExporter("tree.zzu"), nullptr);
    EXPECT_EQ(FindGeometryExporter("tree.z.q"), nullptr);
    EXPECT_EQ(FindGeometryExporter("tree.zzo"), nullptr);
    EXPECT_EQ(FindGeometryExporter("tree.obj"), pBuiltInObj);
    // Holds both when no exporter answers for "xml" and when one of another class does; what it
    // rules out is a custom exporter under that extension.
    EXPECT_EQ(dynamic_cast<CTreeGeometryCustomExporter*>(FindGeometryExporter("tree.xml")), nullptr);
    // The text is taken once and searched for every refusal, as the messages of one scan are
    // captured together.
    const std::string strText = app.TakeText();
    EXPECT_NE(strText.find("[xml.avme] was not added"), std::string::npos);
    EXPECT_NE(strText.find("[obj.avme] was not added"), std::string::npos);
    EXPECT_NE(strText.find("[noext.avme] was not added: it names no file extension."), std::string::npos);
    EXPECT_NE(strText.find("[dotted.avme] was not added: its extension is not a file extension."), std::string::npos);
    EXPECT_NE(strText.find("[other.avme] was not added: the file is not an exporter descriptor."), std::string::npos);

    // A new scan replaces the exporters of the last one.
    ScanCustomExportersIn(QString());
    EXPECT_EQ(FindGeometryExporter("tree.zzq"), nullptr);
}

TEST(CTreeGeometryCustomExporter, ExportWritesTheFileAskedFor)
{
    CCaptureConsoleApp app;
    SCustomExporterScope scope;
    QTemporaryDir descriptors;
    QTemporaryDir out;
    // The quotes group words as on a command line: the text has to reach the program as four
    // arguments, --ext, zzq, -o and two words.
    WriteDescriptor(descriptors.path(), "plain.avme",
                    DescriptorBody("zzq", TestConverterPath().toStdString(), "--ext zzq -o \"two words\""));
    ScanCustomExportersIn(descriptors.path());
    // The user's own files of the hand-off's and the target's names.
    WriteExportFile(out.path() + "/tree.xml", "mine");
    WriteExportFile(out.path() + "/tree.zzq", "earlier");

    SExportTestGeometry test{SExportOptions()};
    ASSERT_TRUE(test.m_pGeometry->Export((out.path() + "/tree.zzq").toStdString())) << app.TakeText();
    EXPECT_EQ(ReadExportFile(out.path() + "/tree.xml"), "mine");
    const std::string strConverted = ReadExportFile(out.path() + "/tree.zzq");
    // The converter's output lists one argument per line. The text up to the first slash is the
    // extra arguments, because the argument after them is the absolute path of the hand-off file.
    EXPECT_EQ(strConverted.substr(0, strConverted.find('/')), "--ext\nzzq\n-o\ntwo words\n");
    EXPECT_NE(strConverted.find("/tree.xml\nraw\n"), std::string::npos);
    // Nothing but the target is added to the folder.
    const QStringList astrLeft = QDir(out.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    // Hidden files and folders are listed too, so a leftover working folder would fail the
    // comparison.
    EXPECT_EQ(astrLeft, QStringList({"tree.xml", "tree.zzq"}));
}

TEST(CTreeGeometryCustomExporter, AProgramThatWritesAnotherFileFailsTheExport)
{
    CCaptureConsoleApp app;
    SCustomExporterScope scope;
    QTemporaryDir descriptors;
    QTemporaryDir out;
    // With no --ext argument the converter does not produce a .zzq file. The exporter must notice
    // this even though the program itself ran.
    WriteDescriptor(descriptors.path(), "plain.avme", DescriptorBody("zzq", TestConverterPath().toStdString(), ""));
    ScanCustomExportersIn(descriptors.path());
    // An older target must not pass for fresh output, nor be lost when the export fails: it keeps
    // its content, checked below.
    WriteExportFile(out.path() + "/tree.zzq", "earlier");

    SExportTestGeometry test{SExportOptions()};
    EXPECT_FALSE(test.m_pGeometry->Export((out.path() + "/tree.zzq").toStdString()));
    EXPECT_NE(app.TakeText().find("did not write"), std::string::npos);
    EXPECT_EQ(ReadExportFile(out.path() + "/tree.zzq"), "earlier");
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"tree.zzq"}));
}

TEST(CTreeGeometryCustomExporter, AProgramThatFailsFailsTheExport)
{
    SCustomExporterScope scope;
    QTemporaryDir descriptors;
    QTemporaryDir out;
    // The converter is told to end with code 3, while the second descriptor names a program that
    // does not exist. This separates a program that ran and failed from one that did not start.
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
        // A new console for each case keeps the messages apart, so the text of the first failure
        // cannot satisfy the second search.
        CCaptureConsoleApp app;
        ScanCustomExportersIn(descriptors.path());
        SExportTestGeometry test{SExportOptions()};
        EXPECT_FALSE(test.m_pGeometry->Export((out.path() + sCase.m_pFile).toStdString()));
        EXPECT_NE(app.TakeText().find(sCase.m_pMessage), std::string::npos);
        // Nothing is left behind.
        EXPECT_TRUE(QDir(out.path()).isEmpty(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot));
    }
}
