#include "render/SCachedShader.h"

#include "render/COffscreenGLContext.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/GLTestApplication.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

namespace
{

// The installed standard shaders copied into a folder of the test's own, where they may be edited.
class CEditedShadersApp : public CCaptureConsoleApp
{
public:
    bool CopyInstalled()
    {
        const QDir installed(CCaptureConsoleApp::GetStandardShadersFolder());
        const QStringList astrFiles = installed.entryList(QDir::Files);
        if (!m_dir.isValid() || astrFiles.isEmpty())
            return false;
        for (const QString& strFile : astrFiles)
        {
            if (!QFile::copy(installed.filePath(strFile), m_dir.filePath(strFile)))
                return false;
        }
        return true;
    }
    QString GetStandardShadersFolder() override { return m_dir.path(); }
    QString FilePath(const char* pName) const { return m_dir.filePath(QString::fromLatin1(pName)); }

private:
    QTemporaryDir m_dir;
};

} // namespace

// A pass whose source is edited while the program runs is compiled again when next asked for:
// giving up the program it replaces, which no context has current, raises no OpenGL error, nor
// does a handle to that program that another view still holds.
TEST(SCachedShader, APassEditedWhileItRunsIsCompiledAgainWithoutAnOpenGLError)
{
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    CEditedShadersApp app;
    app.SetHeadless(true);
    ASSERT_TRUE(app.CopyInstalled());
    while (glGetError() != GL_NO_ERROR)
    {
    }

    // A define of its own: no program of another test, or of this one repeated, answers for it.
    static int s_nRun = 0;
    const std::string strDefines = "#define AV_EDITED_PASS " + std::to_string(++s_nRun) + "\n";
    SCachedShader shader;
    const int nCompiles = GetSourceCompileCount();
    ASSERT_EQ(shader.CompileStandardPass("OutlineImage", strDefines, true), SCachedShader::CompileOk);
    EXPECT_EQ(GetSourceCompileCount(), nCompiles + 1);
    EXPECT_TRUE(shader.Bind());
    UnbindShaderProgram();

    QFile source(app.FilePath("OutlineImage_fs.fx"));
    ASSERT_TRUE(source.open(QIODevice::ReadWrite));
    ASSERT_TRUE(source.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    source.close();

    SCachedShader edited;
    ASSERT_EQ(edited.CompileStandardPass("OutlineImage", strDefines, true), SCachedShader::CompileOk);
    EXPECT_EQ(GetSourceCompileCount(), nCompiles + 2);
    EXPECT_TRUE(edited.IsValid());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // A view that has not loaded its programs again yet still draws with the one it holds.
    EXPECT_TRUE(shader.Bind());
    UnbindShaderProgram();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(app.TakeText(), std::string());
}
