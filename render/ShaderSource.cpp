/*
 * Loads shader text from disk, expands its includes into one string, and reports shader errors on
 * screen or on the console. ReadShaderFile clears the output and starts the recursive reader,
 * which appends line by line and calls itself for each accepted include. Zero means success; a
 * failure code from a nested file passes up unchanged and ends the whole read. Read errors go
 * through ReportShaderError when errors are to be shown, and its result becomes that code.
 */
#include "render/SCachedShader.h"

#include "framework/ZelSysApp.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <GL/glew.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace
{

// Includes nest at most this deep, so a file that includes itself ends.
constexpr int knMaxIncludeDepth = 8;

std::string Trim(const std::string& strLine)
{
    std::size_t nBegin = 0;
    std::size_t nEnd = strLine.size();
    // std::isspace is undefined for negative values, so bytes above 127 must be cast to unsigned
    // char first.
    while (nBegin < nEnd && std::isspace(static_cast<unsigned char>(strLine[nBegin])))
        ++nBegin;
    while (nEnd > nBegin && std::isspace(static_cast<unsigned char>(strLine[nEnd - 1])))
        --nEnd;
    return strLine.substr(nBegin, nEnd - nBegin);
}

// An include names a file beside the including one: no folders, no way out of it.
bool IsPlainFileName(const std::string& strName)
{
    return !strName.empty() && strName != "." && strName != ".." && strName.find('/') == std::string::npos &&
           strName.find('\\') == std::string::npos && strName.find(':') == std::string::npos;
}

// Appends to strText without clearing it, so after a failure it still holds what was read before
// that point.
int ReadShaderSource(const std::string& strPath, std::string& strText, bool bShowErrors, int nDepth)
{
    QFile file(QString::fromStdString(strPath));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    {
        if (!bShowErrors)
            return SCachedShader::CompileFailed;
        return ReportShaderError("Failed to read [" + QString::fromStdString(strPath).toLocal8Bit().toStdString() +
                                     "]\n",
                                 std::string());
    }
    const std::string strFolder = QFileInfo(file).absolutePath().toStdString();
    bool bSkipping = false;
    while (!file.atEnd())
    {
        const std::string strLine = Trim(file.readLine().toStdString());
        // Lines starting with // are dropped, but they carry the markers that switch skipping on
        // and off. A line with both markers ends the region. bSkipping is local, so a region left
        // open in an included file ends with that file.
        if (strLine.rfind("//", 0) == 0)
        {
            if (strLine.find("<IGNORE_GPU>") != std::string::npos)
                bSkipping = true;
            if (strLine.find("<END_IGNORE>") != std::string::npos)
                bSkipping = false;
            continue;
        }
        if (bSkipping)
            continue;
        if (strLine.rfind("#include", 0) == 0)
        {
            // Position 8 is just past the directive. For #include "a.glsl" nOpen is 9 and nClose
            // is 16, so the name is the 6 characters from position 10. A line without two quotes
            // is dropped silently.
            const std::size_t nOpen = strLine.find('"', 8);
            const std::size_t nClose = nOpen == std::string::npos ? nOpen : strLine.find('"', nOpen + 1);
            if (nClose == std::string::npos)
                continue;
            const std::string strName = strLine.substr(nOpen + 1, nClose - nOpen - 1);
            // The top file has depth 0, so files at depth 8 are still read but their own includes
            // fail: a chain holds at most nine files.
            if (!IsPlainFileName(strName) || nDepth >= knMaxIncludeDepth)
            {
                const std::string strMessage = "Failed to include [" + strName + "] in [" + strPath +
                                               "]: includes name files beside the including one, at most " +
                                               std::to_string(knMaxIncludeDepth) + " deep\n";
                return bShowErrors ? ReportShaderError(strMessage, std::string()) : SCachedShader::CompileFailed;
            }
            const int nResult = ReadShaderSource(strFolder + "/" + strName, strText, bShowErrors, nDepth + 1);
            if (nResult != 0)
                return nResult;
            continue;
        }
        strText += strLine;
        strText += "\n";
    }
    return 0;
}

} // namespace

int ReadShaderFile(const std::string& strPath, std::string& strText, bool bShowErrors)
{
    strText.clear();
    return ReadShaderSource(strPath, strText, bShowErrors, 0);
}

int ReportShaderError(const std::string& strMessage, const std::string& strSource)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Without an application object, or in a headless run, strSource is left out and the result is
    // CompileFailed; CompileDismissed can only come from the dialog path.
    if (pApp == nullptr || pApp->IsHeadless())
    {
        std::fputs(strMessage.c_str(), stdout);
        std::fputs("\n", stdout);
        std::fflush(stdout);
        return SCachedShader::CompileFailed;
    }
    return pApp->ShowShaderError(QString::fromStdString(strMessage), QString::fromStdString(strSource))
               ? SCachedShader::CompileFailed
               : SCachedShader::CompileDismissed;
}

std::string GetVendorDefine()
{
    // glGetString returns null on an error, for instance without a current context; the caller
    // then gets no define.
    const GLubyte* pVendor = glGetString(GL_VENDOR);
    if (pVendor == nullptr)
        return std::string();
    std::string strVendor(reinterpret_cast<const char*>(pVendor));
    std::transform(strVendor.begin(), strVendor.end(), strVendor.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return strVendor.size() >= 6 && strVendor.find("NVIDIA") != std::string::npos ? "#define NVIDIA\n"
                                                                                   : std::string();
}
