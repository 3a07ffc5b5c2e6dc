/*
 * Runs ReadShaderFile on small shader sources written to a temporary folder and checks the text it
 * assembles or the code it returns. Each test builds a folder object, which also puts the console
 * application in headless mode before the first read, then writes its sources and reads one by
 * full path. Success is 0, and refused or absent files give CompileFailed.
 */
#include "render/SCachedShader.h"

#include "tests/framework/CaptureConsoleApp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace
{

void WriteText(const QString& strPath, const char* pText)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pText);
}

struct SSourceFolder
{
    SSourceFolder() { m_app.SetHeadless(true); }
    std::string Path(const char* pName) const { return (m_dir.path() + "/" + pName).toStdString(); }
    void Write(const char* pName, const char* pText) const { WriteText(m_dir.path() + "/" + pName, pText); }

    CCaptureConsoleApp m_app;
    QTemporaryDir m_dir;
};

} // namespace

TEST(ShaderSource, ReadsIncludesAndDropsCommentLinesAndIgnoredBlocks)
{
    SSourceFolder folder;
    folder.Write("inc.h", "  float f; // kept with its code\n// dropped\n");
    // The block between the two markers includes a file that does not exist, so the read succeeds
    // only if the block is skipped before its includes are followed. The last line has no quoted
    // name and is dropped without failing the read.
    folder.Write("main.fx", "#include \"inc.h\"\n"
                            "   // a comment after blanks is dropped\n"
                            "// <IGNORE_GPU>\n"
                            "#include \"missing.h\"\n"
                            "never\n"
                            "// <END_IGNORE>\n"
                            "void main() {}\n"
                            "#include no quotes\n");
    std::string strText;
    ASSERT_EQ(ReadShaderFile(folder.Path("main.fx"), strText, true), 0);
    EXPECT_EQ(strText, "float f; // kept with its code\nvoid main() {}\n");
}

TEST(ShaderSource, RefusesIncludesOutsideTheFolderAndEndlessNesting)
{
    struct SCase
    {
        const char* m_pInclude;
    };
    const SCase aCases[] = {{"#include \"../secret.h\"\n"}, {"#include \"sub/inc.h\"\n"}, {"#include \"self.fx\"\n"}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pInclude);
        SSourceFolder folder;
        // Each case is written under the same name, so the third one includes itself and must end
        // in a failure rather than recurse without limit.
        folder.Write("self.fx", c.m_pInclude);
        std::string strText;
        EXPECT_EQ(ReadShaderFile(folder.Path("self.fx"), strText, false), SCachedShader::CompileFailed);
    }
}

TEST(ShaderSource, AMissingFileIsReportedHeadlessAsGoingOn)
{
    SSourceFolder folder;
    std::string strText;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ReadShaderFile(folder.Path("none.fx"), strText, true), SCachedShader::CompileFailed);
    const std::string strOut = testing::internal::GetCapturedStdout();
    EXPECT_NE(strOut.find("Failed to read ["), std::string::npos);
    // The capture has ended, so the return code alone is checked here.
    EXPECT_EQ(ReadShaderFile(folder.Path("none.fx"), strText, false), SCachedShader::CompileFailed);
}
