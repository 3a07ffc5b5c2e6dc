/*
 * Turns shader files into linked OpenGL programs and files them in a cache. Each kind of compile
 * clears the handle, builds a key and finds its sources' newest time, then asks ReuseEntry for a
 * live program or a stored binary. Failing that, CompileFromSources reads, assembles, compiles and
 * links, and writes the result into the cache entry. The handle receives the program's name and
 * the location of its constant block, which Bind uses to make the program current and upload the
 * constants. Compiling and binding need a current context with its entry points loaded.
 */
#include "render/SCachedShader.h"

#include "framework/ZelSysApp.h"
#include "render/SShaderCacheEntry.h"
#include "render/SShaderConstants.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <vector>

// Location of the constant block in the program Bind made current; -1 when that program does not
// read the block.
int g_nCurrentCBLocation = -1;

namespace
{
// Counts the compiles that the cache could not answer, failed ones included.
int g_nSourceCompiles = 0;
// Raised before the outcome is known: a refused binary followed by a compile from source adds two.
unsigned g_uProgramsMade = 0;
} // namespace

unsigned GetProgramsMade()
{
    return g_uProgramsMade;
}

int GetSourceCompileCount()
{
    return g_nSourceCompiles;
}

namespace
{

// A name's index is its attribute location: in_vPosition is 0, in_vColor is 11. Vertex data must
// be fed by these numbers, and a binary stored earlier keeps the locations it was linked with, so
// a new order does not reach it.
const char* const kapAttributes[] = {"in_vPosition",        "in_vNormal",          "in_vBinormal",
                                     "in_vTangent",         "in_vTexCoords",       "in_vLodData",
                                     "in_vBranchWindAlpha", "in_vBranchWindBeta",  "in_vBranchWindGamma",
                                     "in_vAnchor",          "in_vPickIndex",       "in_vColor"};

// A name's index is the texture unit it reads: g_samColorOpacity 0, g_samShadow 6,
// g_samBlendMaskTop 10. Textures must be bound to the same units.
const char* const kapSamplers[] = {"g_samColorOpacity", "g_samNormalGloss",    "g_samSpecularMetal",
                                   "g_samSubsurface",   "g_samCustomAO",       "g_samCustom2Height",
                                   "g_samShadow",       "g_samNoiseKernel",    "g_samIBL",
                                   "g_samBlendMaskBottom", "g_samBlendMaskTop"};

// OpenGL applies these locations at the next link, so this has to run before glLinkProgram.
void BindVertexAttributeLocations(GLuint uiProgram)
{
    for (GLuint i = 0; i < GLuint(std::size(kapAttributes)); ++i)
        glBindAttribLocation(uiProgram, i, kapAttributes[i]);
}

// glUniform1i writes to the current program, so the program is bound for the loop, and none is
// bound afterwards. The units stay with the program, so once after each link or binary load is
// enough.
void BindShaderSamplers(GLuint uiProgram)
{
    glUseProgram(uiProgram);
    for (GLint i = 0; i < GLint(std::size(kapSamplers)); ++i)
    {
        // The location is -1 for a sampler the stages do not use.
        const GLint nLocation = glGetUniformLocation(uiProgram, kapSamplers[i]);
        if (nLocation >= 0)
            glUniform1i(nLocation, i);
    }
    glUseProgram(0);
}

// Ends a path with one slash so that a file name can be appended: "a/b" becomes "a/b/". An empty
// path stays empty instead of turning into the root folder.
std::string Folder(const QString& strFolder)
{
    std::string str = strFolder.toStdString();
    if (!str.empty() && str.back() != '/')
        str += '/';
    return str;
}

// Empty without an application or a data folder.
std::string UserFolder(const char* pName)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const QString strBase = pApp != nullptr ? pApp->GetAppDataFolder() : QString();
    return strBase.isEmpty() ? std::string() : Folder(strBase + "/" + pName);
}

// Takes the getter as a member pointer, so that the check for a missing application stands in one
// place for every installed folder.
std::string InstalledFolder(QString (ZelSysApp::*pGet)())
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? Folder((pApp->*pGet)()) : std::string();
}

bool FileExists(const std::string& strPath) { return !strPath.empty() && QFileInfo::exists(QString::fromStdString(strPath)); }

// A missing or unreadable file gives an empty string, which DefinesPackingRecords answers with
// false.
std::string ReadWholeFile(const std::string& strPath)
{
    QFile file(QString::fromStdString(strPath));
    if (strPath.empty() || !file.open(QIODevice::ReadOnly))
        return std::string();
    return file.readAll().toStdString();
}

// A plain text search: both the function's name with its bracket and the record type must occur
// somewhere in the text.
bool DefinesPackingRecords(const std::string& strText)
{
    return strText.find("TexturePacking(") != std::string::npos && strText.find("STexturePackingInput") != std::string::npos;
}

// The newest modification time of the files that exist among them.
std::int64_t NewestTime(const std::vector<std::string>& astrPaths)
{
    // In milliseconds since the epoch; files that do not exist are passed over, and knNoTime
    // remains when none does.
    std::int64_t tNewest = SShaderCacheEntry::knNoTime;
    for (const std::string& strPath : astrPaths)
    {
        const QFileInfo info(QString::fromStdString(strPath));
        if (info.exists())
            tNewest = std::max<std::int64_t>(tNewest, info.lastModified().toMSecsSinceEpoch());
    }
    return tNewest;
}

// Returns 0 with the new shader's name in uiShader, or an error with uiShader at 0 and the shader
// already deleted. With bShowErrors the driver's log and the whole source go to ReportShaderError,
// whose answer becomes the result; otherwise a failure is silent.
int CompileShaderStage(GLuint& uiShader, bool bVertex, const std::string& strSource, bool bShowErrors)
{
    uiShader = glCreateShader(bVertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* pSource = strSource.c_str();
    glShaderSource(uiShader, 1, &pSource, nullptr);
    glCompileShader(uiShader);
    GLint nStatus = GL_FALSE;
    glGetShaderiv(uiShader, GL_COMPILE_STATUS, &nStatus);
    if (nStatus == GL_TRUE)
        return 0;
    int nResult = SCachedShader::CompileFailed;
    if (bShowErrors)
    {
        GLint nLength = 0;
        glGetShaderiv(uiShader, GL_INFO_LOG_LENGTH, &nLength);
        // One character more than the driver states, so that the buffer is terminated and acLog[0]
        // can be read even when the log's length is 0.
        std::vector<char> acLog(std::size_t(std::max(nLength, 0)) + 1, '\0');
        glGetShaderInfoLog(uiShader, GLsizei(acLog.size()), nullptr, acLog.data());
        std::string strMessage = std::string("Failed to compile ") + (bVertex ? "vertex" : "fragment") + " shader";
        if (acLog[0] != '\0')
            strMessage += std::string(": ") + acLog.data();
        nResult = ReportShaderError(strMessage, strSource);
    }
    glDeleteShader(uiShader);
    uiShader = 0;
    return nResult;
}

// Puts a stage's source together. GLSL wants #version ahead of everything but comments and white
// space, and the defines have to precede the text that tests them. strDefines, when not empty,
// must end in a line break, or the template's first line would run into it. Just the first
// placeholder is replaced, and a template without one is left as it is.
std::string AssembleStage(const std::string& strDefines, std::string strText, const char* pPlaceholder,
                          const std::string& strInsert)
{
    if (pPlaceholder != nullptr)
    {
        const std::size_t nAt = strText.find(pPlaceholder);
        if (nAt != std::string::npos)
            strText.replace(nAt, std::strlen(pPlaceholder), strInsert);
    }
    return "#version 120\n" + GetVendorDefine() + strDefines + strText;
}

// Loads the entry's binary into a new program; false (binary dropped) when the driver refuses it.
bool LoadBinary(SShaderCacheEntry& entry, SCachedShader& shader)
{
    if (!SupportsProgramBinaries() || entry.m_vProgramBinary.empty())
        return false;
    ++g_uProgramsMade;
    shader = MakeProgramFromBinary(entry.m_vProgramBinary, entry.m_uiBinaryFormat);
    if (!shader.IsValid())
    {
        // With the bytes gone, the next request goes straight to the sources instead of offering
        // the driver the same binary again.
        entry.m_vProgramBinary.clear();
        entry.m_uiBinaryFormat = 0;
        return false;
    }
    entry.m_uiProgram = shader.m_uiProgram;
    entry.m_nCBLocation = shader.m_nCBLocation;
    return true;
}

// One compile as its caller describes it: two templates, the text to paste into the fragment
// stage, and what the link needs.
struct SCompileSources
{
    std::string m_strVertexTemplate;
    std::string m_strFragmentTemplate;
    std::string m_strInsertPath;
    // Inserted as it is instead of the file's text when not empty.
    std::string m_strInsertText;
    // Combined with the caller's bShowErrors; false silences just the reading of the inserted
    // file.
    bool m_bInsertShowsErrors = true;
    // Null when nothing is to be replaced; the inserted text is then ignored.
    const char* m_pPlaceholder = nullptr;
    std::string m_strDefines;
    std::string m_strLinkFailure;
    // Vertex outputs to capture by transform feedback, in the order they take in the buffer.
    std::vector<std::string> m_astrFeedback;
    // A screen pass may read nothing of the block; its other uniforms are its caller's.
    bool m_bBlockOptional = false;
};

// Returns 0 on success and otherwise the first step's error. The entry is written to only after
// the program has linked and its block has been checked, so a failure leaves nothing half filled
// in the cache. tNewest becomes the entry's source time.
int CompileFromSources(const SCompileSources& sources, SShaderCacheEntry& entry, std::int64_t tNewest,
                       SCachedShader& shader, bool bShowErrors)
{
    ++g_nSourceCompiles;
    std::string strVertex;
    std::string strFragment;
    std::string strInsert;
    int nResult = ReadShaderFile(sources.m_strVertexTemplate, strVertex, bShowErrors);
    if (nResult == 0)
        nResult = ReadShaderFile(sources.m_strFragmentTemplate, strFragment, bShowErrors);
    // Ready text takes precedence over the file. A caller with nothing to insert must therefore
    // pass some blank text, since an empty string leads to reading m_strInsertPath.
    if (nResult == 0 && !sources.m_strInsertText.empty())
        strInsert = sources.m_strInsertText;
    else if (nResult == 0)
        nResult = ReadShaderFile(sources.m_strInsertPath, strInsert, bShowErrors && sources.m_bInsertShowsErrors);
    if (nResult != 0)
        return nResult;

    // Both stages see the same defines, but the inserted text goes into the fragment stage alone.
    const std::string strVertexSource = AssembleStage(sources.m_strDefines, strVertex, nullptr, std::string());
    const std::string strFragmentSource =
        AssembleStage(sources.m_strDefines, strFragment, sources.m_pPlaceholder, strInsert);
    GLuint uiVertex = 0;
    GLuint uiFragment = 0;
    nResult = CompileShaderStage(uiVertex, true, strVertexSource, bShowErrors);
    if (nResult == 0)
        nResult = CompileShaderStage(uiFragment, false, strFragmentSource, bShowErrors);
    if (nResult != 0)
    {
        // Reached with a live vertex shader when the fragment stage failed; the stage that failed
        // has deleted its own.
        if (uiVertex != 0)
            glDeleteShader(uiVertex);
        return nResult;
    }

    ++g_uProgramsMade;
    const GLuint uiProgram = glCreateProgram();
    glAttachShader(uiProgram, uiVertex);
    glAttachShader(uiProgram, uiFragment);
    // Attribute locations, feedback outputs and the request for a retrievable binary take effect
    // at the link, so all three come before glLinkProgram.
    BindVertexAttributeLocations(uiProgram);
    if (!sources.m_astrFeedback.empty())
    {
        std::vector<const char*> apNames;
        for (const std::string& strName : sources.m_astrFeedback)
            apNames.push_back(strName.c_str());
        // Interleaved: the outputs of one vertex lie side by side in a single buffer, in the order
        // of the names.
        glTransformFeedbackVaryings(uiProgram, GLsizei(apNames.size()), apNames.data(), GL_INTERLEAVED_ATTRIBS);
    }
    if (SupportsProgramBinaries())
        glProgramParameteri(uiProgram, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(uiProgram);
    GLint nLinked = GL_FALSE;
    glGetProgramiv(uiProgram, GL_LINK_STATUS, &nLinked);
    // The program keeps its shaders; these names are no longer needed.
    glDeleteShader(uiVertex);
    glDeleteShader(uiFragment);
    if (nLinked != GL_TRUE)
    {
        nResult = SCachedShader::CompileFailed;
        if (bShowErrors)
        {
            GLint nLength = 0;
            glGetProgramiv(uiProgram, GL_INFO_LOG_LENGTH, &nLength);
            std::vector<char> acLog(std::size_t(std::max(nLength, 0)) + 1, '\0');
            glGetProgramInfoLog(uiProgram, GLsizei(acLog.size()), nullptr, acLog.data());
            std::string strMessage = sources.m_strLinkFailure;
            if (acLog[0] != '\0')
                strMessage += std::string(": ") + acLog.data();
            nResult = ReportShaderError(strMessage, std::string());
        }
        glDeleteProgram(uiProgram);
        shader.m_uiProgram = 0;
        return nResult;
    }

    BindShaderSamplers(uiProgram);
    // The block is a uniform array, which is looked up by its first element's name and then by its
    // bare name.
    GLint nCB = glGetUniformLocation(uiProgram, "CB[0]");
    if (nCB < 0)
        nCB = glGetUniformLocation(uiProgram, "CB");
    // The location is also negative when the stages declare the block but read nothing of it; a
    // pass may do that, a render mode or packer may not.
    if (nCB < 0 && !sources.m_bBlockOptional)
    {
        // A program without the block cannot be fed; it is neither kept nor cached.
        glDeleteProgram(uiProgram);
        shader.m_uiProgram = 0;
        return bShowErrors ? ReportShaderError("Could not find uniform location \"CB\" in linked program.",
                                               std::string())
                           : SCachedShader::CompileFailed;
    }
    shader.m_uiProgram = uiProgram;
    shader.m_nCBLocation = nCB;
    entry.m_uiProgram = uiProgram;
    entry.m_nCBLocation = nCB;
    // This time was taken before the files were read. A source saved during the compile is
    // therefore newer than the entry and brings on a rebuild at the next request.
    entry.m_tSourceTime = tNewest;
    // Cleared even where no new binary can be read, so that an older program's binary does not
    // stay beside the new program.
    entry.m_vProgramBinary.clear();
    entry.m_uiBinaryFormat = 0;
    if (SupportsProgramBinaries())
    {
        GLint nLength = 0;
        glGetProgramiv(uiProgram, GL_PROGRAM_BINARY_LENGTH, &nLength);
        if (nLength > 0)
        {
            entry.m_vProgramBinary.resize(std::size_t(nLength));
            GLsizei nWritten = 0;
            GLenum eFormat = 0;
            glGetProgramBinary(uiProgram, nLength, &nWritten, &eFormat, entry.m_vProgramBinary.data());
            // Cut down to the bytes the driver wrote. If it wrote none, the binary is empty, and
            // LoadBinary passes over it.
            entry.m_vProgramBinary.resize(std::size_t(std::max(nWritten, 0)));
            entry.m_uiBinaryFormat = eFormat;
        }
    }
    return 0;
}

// The entry's program, or its binary, while its sources are not newer than its time.
bool ReuseEntry(SShaderCacheEntry& entry, std::int64_t tNewest, SCachedShader& shader)
{
    // Equal times still count as fresh: an entry of time 1000 serves sources of time 1000 and is
    // reset for 1001. The reset comes before both lookups, so neither an outdated program nor its
    // binary is handed out.
    if (entry.m_tSourceTime == SShaderCacheEntry::knNoTime || entry.m_tSourceTime < tNewest)
        entry.Reset();
    if (entry.m_uiProgram != 0)
    {
        shader.m_uiProgram = entry.m_uiProgram;
        shader.m_nCBLocation = entry.m_nCBLocation;
        return true;
    }
    // The entry has no live program, as for one that holds just a binary; a successful load stores
    // the program in the entry, and later requests take the branch above.
    return LoadBinary(entry, shader);
}

} // namespace

SCachedShader::SCachedShader()
{
    // The binaries can be read only once the entry points are loaded; a handle made before that
    // leaves the loading to a later one.
    static bool s_bLoaded = false;
    if (!s_bLoaded && SupportsProgramBinaries())
    {
        // Set before the load, so that a handle constructed while the cache is being read does not
        // start a second load.
        s_bLoaded = true;
        LoadShaderCache();
    }
}

namespace
{

// Stands between the file names of modes drawn together, so a mode's own name cannot contain it.
constexpr char kcRenderModeSeparator = '|';

// "a|b" gives "a" and "b", and a text without a separator gives itself. The last part is added
// after the loop, so the result has at least one element, which CompileRenderMode relies on when
// it takes the first mode's path.
std::vector<std::string> SplitRenderModes(const std::string& strModes)
{
    std::vector<std::string> astrModes;
    std::size_t uStart = 0;
    for (std::size_t uAt; (uAt = strModes.find(kcRenderModeSeparator, uStart)) != std::string::npos; uStart = uAt + 1)
        astrModes.push_back(strModes.substr(uStart, uAt - uStart));
    astrModes.push_back(strModes.substr(uStart));
    return astrModes;
}

// The modes' texts one after the other, each shading function under a name of its own, and the
// function the fragment stage calls to write every target. A uniform two modes declare is kept once.
int ComposeRenderModes(const std::vector<std::string>& astrPaths, std::string& strText, bool bShowErrors)
{
    strText.clear();
    std::vector<std::string> astrUniforms;
    std::string strTargets;
    for (std::size_t i = 0; i < astrPaths.size(); ++i)
    {
        std::string strMode;
        const int nResult = ReadShaderFile(astrPaths[i], strMode, bShowErrors);
        if (nResult != 0)
            return nResult;
        const std::string strName = "ShadeRenderMode" + std::to_string(i);
        // The macro renames the function each mode defines: the first mode's ShadeRenderMode
        // compiles as ShadeRenderMode0, the second's as ShadeRenderMode1. Without it the modes'
        // functions would clash in one stage.
        strText += "#define ShadeRenderMode " + strName + "\n";
        std::size_t uStart = 0;
        while (uStart < strMode.size())
        {
            std::size_t uEnd = strMode.find('\n', uStart);
            // The line break stays with its line; a last line without one ends with the text.
            uEnd = uEnd == std::string::npos ? strMode.size() : uEnd + 1;
            const std::string strLine = strMode.substr(uStart, uEnd - uStart);
            uStart = uEnd;
            // Just lines that start with exactly this word and a space are compared, and as whole
            // lines. Modes that share a uniform must spell its declaration alike for one copy to
            // be dropped.
            if (strLine.compare(0, 8, "uniform ") == 0)
            {
                if (std::find(astrUniforms.begin(), astrUniforms.end(), strLine) != astrUniforms.end())
                    continue;
                astrUniforms.push_back(strLine);
            }
            strText += strLine;
        }
        // The leading break keeps the directive on a line of its own when a mode's text ends
        // without one. Undefining the name lets the next mode define it anew.
        strText += "\n#undef ShadeRenderMode\n";
        // A mode's place in the list is its colour target: the second mode's line writes
        // gl_FragData[1] from ShadeRenderMode1.
        strTargets += "    gl_FragData[" + std::to_string(i) + "] = FinishRenderModeColor(" + strName +
                      "(vAlbedo, fAlpha, vNormal, vWorldPosition), vAlbedo, fAlpha, vWorldPosition);\n";
    }
    // Only where the stage ends in the mode's shading: no stage may write both kinds of output.
    strText += "#ifdef SHADES_RENDER_MODE\n#define RENDER_MODE_TARGETS\n"
               "void ShadeRenderModeTargets(vec3 vAlbedo, float fAlpha, vec3 vNormal, vec3 vWorldPosition)\n{\n" +
               strTargets + "}\n#endif\n";
    return 0;
}

} // namespace

// The counterpart of SplitRenderModes: "a" and "b" become "a|b", the form CompileRenderMode takes
// as strMode.
std::string JoinRenderModes(const std::vector<std::string>& astrModes)
{
    std::string strJoined;
    for (const std::string& strMode : astrModes)
        strJoined += (strJoined.empty() ? "" : std::string(1, kcRenderModeSeparator)) + strMode;
    return strJoined;
}

int SCachedShader::CompileRenderMode(const std::string& strMode, const std::string& strDefines, bool bShowErrors)
{
    return CompileRenderMode(strMode, strDefines, {}, bShowErrors);
}

// Compiles one mode, or several joined by JoinRenderModes into a program that writes one target
// per mode. The key holds the joined name, the defines and the captured outputs, so each
// combination has an entry of its own.
int SCachedShader::CompileRenderMode(const std::string& strMode, const std::string& strDefines,
                                     const std::vector<std::string>& astrFeedback, bool bShowErrors)
{
    // Cleared first, so that after a failure the handle is empty and Bind refuses it, instead of
    // still naming its previous program.
    m_uiProgram = 0;
    m_nCBLocation = -1;
    const std::string strInstalled = InstalledFolder(&ZelSysApp::GetRenderModesFolder);
    const std::string strStandard = InstalledFolder(&ZelSysApp::GetStandardShadersFolder);
    const std::vector<std::string> astrModes = SplitRenderModes(strMode);
    // The modes' paths follow these four, so the first mode is at index 4; a file added here moves
    // the index used below. The two headers are listed for their times: changing one rebuilds the
    // program.
    std::vector<std::string> astrPaths = {strStandard + "fs.fx", strStandard + "vs.fx", strStandard + "math.h",
                                          strStandard + "variables.h"};
    // An installed mode wins over a user's mode of the same name.
    for (const std::string& strOne : astrModes)
        astrPaths.push_back(FileExists(strInstalled + strOne) ? strInstalled + strOne
                                                                : UserFolder("render_modes") + strOne);

    // The caught outputs are part of the link: a program without them is another entry.
    std::string strKeyDefines = strDefines;
    // These lines go into the key alone; the compiled source gets strDefines without them.
    for (const std::string& strName : astrFeedback)
        strKeyDefines += "// feedback " + strName + "\n";
    SShaderCacheEntry& entry = GetShaderCache()[MakeRenderModeKey(strMode, strKeyDefines)];
    const std::int64_t tNewest = NewestTime(astrPaths);
    if (ReuseEntry(entry, tNewest, *this))
        return CompileOk;

    SCompileSources sources;
    sources.m_strVertexTemplate = strStandard + "vs.fx";
    sources.m_strFragmentTemplate = strStandard + "fs.fx";
    sources.m_strInsertPath = astrPaths[4];
    // A single mode is pasted from its file as it stands. Several are first composed into one
    // text, which then replaces the file as the insert.
    if (astrModes.size() > 1)
    {
        const int nResult = ComposeRenderModes({astrPaths.begin() + 4, astrPaths.end()}, sources.m_strInsertText,
                                               bShowErrors);
        if (nResult != 0)
            return nResult;
    }
    sources.m_pPlaceholder = "[[RENDER_MODE]]";
    sources.m_strDefines = strDefines;
    sources.m_strLinkFailure = "Failed to link render mode [" + strMode + "]";
    sources.m_astrFeedback = astrFeedback;
    return CompileFromSources(sources, entry, tNewest, *this, bShowErrors);
}

// strPacker is either a file name or the packing function's own text. An installed file or inline
// text goes through the cache like a render mode, while a user's file is compiled at each call.
int SCachedShader::CompileTexturePacking(const std::string& strPacker, bool bShowErrors)
{
    m_uiProgram = 0;
    m_nCBLocation = -1;
    const std::string strInstalled = InstalledFolder(&ZelSysApp::GetTexturePackingFolder);
    const std::string strUser = UserFolder("texture_packing");
    const std::string strStandard = InstalledFolder(&ZelSysApp::GetStandardShadersFolder);
    // A definition may hold the packing function itself rather than a file name; no file name
    // has a line break or a brace.
    const bool bInline = strPacker.find_first_of("\n{") != std::string::npos;
    // Not read for an inline function, whose text is used directly both to choose the template and
    // as the insert.
    const std::string strInsertPath = FileExists(strInstalled + strPacker) ? strInstalled + strPacker : strUser + strPacker;
    // A packer that fills the output record needs the template that defines the records.
    const char* pFragment = DefinesPackingRecords(bInline ? strPacker : ReadWholeFile(strInsertPath))
                                ? "TexturePackingRecords_fs.fx"
                                : "TexturePacking_fs.fx";
    // A user's packer is compiled every time and never cached.
    const bool bUserPacker = !bInline && FileExists(strUser + strPacker);
    SShaderCacheEntry temporary;
    // The leading line breaks keep an inline function's key apart from file names, which have
    // none. The whole text is part of the key, so an edited function gets an entry of its own.
    SShaderCacheEntry& entry = bUserPacker ? temporary : GetShaderCache()[bInline ? "\ninline\n" + strPacker : strPacker];
    // An inline function has no file with a time, so the fragment template takes its place in the
    // list. A user's packer is not looked up and needs no time.
    const std::int64_t tNewest =
        bUserPacker ? SShaderCacheEntry::knNoTime
                    : NewestTime({bInline ? strStandard + pFragment : strInstalled + strPacker,
                                  strStandard + pFragment, strStandard + "TexturePacking_vs.fx",
                                  strStandard + "math.h"});
    if (!bUserPacker && ReuseEntry(entry, tNewest, *this))
        return CompileOk;

    SCompileSources sources;
    sources.m_strVertexTemplate = strStandard + "TexturePacking_vs.fx";
    sources.m_strFragmentTemplate = strStandard + pFragment;
    sources.m_strInsertPath = strInsertPath;
    if (bInline)
        sources.m_strInsertText = strPacker;
    sources.m_bInsertShowsErrors = true;
    sources.m_pPlaceholder = "[[TEXTURE_PACKING]]";
    sources.m_strDefines = "#define AV_OPENGL 1\n#define AV_WIND_RUDEDOV 1\n";
    sources.m_strLinkFailure = "Failed to link texture packer [" + (bInline ? std::string("inline function") : strPacker) + "]";
    const int nResult = CompileFromSources(sources, entry, tNewest, *this, bShowErrors);
    if (bUserPacker && nResult == CompileOk)
    {
        // The temporary entry goes; its program must outlive it for the caller, so it is filed
        // under a key of its own that no installed packer can take.
        SShaderCacheEntry& kept = GetShaderCache()["\n" + strUser + strPacker];
        // An earlier compile of the same packer filed its program here; it is released before its
        // name is overwritten and lost.
        kept.ReleaseProgram();
        // Just the program and its location move over; the source time and the binary go with the
        // temporary entry.
        kept.m_uiProgram = entry.m_uiProgram;
        kept.m_nCBLocation = entry.m_nCBLocation;
    }
    return nResult;
}

int SCachedShader::CompileStandardPass(const std::string& strName, const std::string& strDefines, bool bShowErrors)
{
    m_uiProgram = 0;
    m_nCBLocation = -1;
    const std::string strStandard = InstalledFolder(&ZelSysApp::GetStandardShadersFolder);
    const std::string strVertex = strStandard + strName + "_vs.fx";
    const std::string strFragment = strStandard + strName + "_fs.fx";
    // No render mode's or packer's key begins with this line.
    SShaderCacheEntry& entry = GetShaderCache()["\npass\n" + strName + "\n" + strDefines];
    const std::int64_t tNewest = NewestTime({strVertex, strFragment, strStandard + "variables.h"});
    if (ReuseEntry(entry, tNewest, *this))
        return CompileOk;

    SCompileSources sources;
    sources.m_strVertexTemplate = strVertex;
    sources.m_strFragmentTemplate = strFragment;
    // Nothing is pasted into a pass.
    sources.m_strInsertText = "\n";
    sources.m_strDefines = strDefines;
    sources.m_strLinkFailure = "Failed to link the standard pass [" + strName + "]";
    // The program may thus come back with a block location of -1 and still count as compiled.
    sources.m_bBlockOptional = true;
    return CompileFromSources(sources, entry, tNewest, *this, bShowErrors);
}

// False for an empty handle, and the program bound before then stays current. Otherwise the
// program and its block location are set before the upload, which is given neither as an argument.
bool SCachedShader::Bind() const
{
    if (m_uiProgram == 0)
        return false;
    glUseProgram(m_uiProgram);
    g_nCurrentCBLocation = m_nCBLocation;
    g_ShaderConstants.Upload();
    return true;
}

bool UnbindShaderProgram()
{
    g_nCurrentCBLocation = 0;
    // The pointer is null until the entry points are loaded, so this can be called before any
    // program exists.
    if (glUseProgram != nullptr)
        glUseProgram(0);
    return true;
}

// Gives an empty handle when the driver refuses the binary, as it may after a driver update or on
// other hardware. LoadBinary then drops the bytes, and the sources are compiled instead.
SCachedShader MakeProgramFromBinary(const std::vector<std::uint8_t>& aBinary, std::uint32_t uiFormat)
{
    SCachedShader shader;
    const GLuint uiProgram = glCreateProgram();
    BindVertexAttributeLocations(uiProgram);
    glProgramBinary(uiProgram, uiFormat, aBinary.data(), GLsizei(aBinary.size()));
    GLint nLinked = GL_FALSE;
    glGetProgramiv(uiProgram, GL_LINK_STATUS, &nLinked);
    // A refused binary may leave an error behind; it must not reach the next check.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    if (nLinked != GL_TRUE)
    {
        glDeleteProgram(uiProgram);
        return shader;
    }
    // Loading a binary sets the uniforms back to their initial values, so the texture units are
    // assigned again as after a link.
    BindShaderSamplers(uiProgram);
    shader.m_uiProgram = uiProgram;
    shader.m_nCBLocation = glGetUniformLocation(uiProgram, "CB[0]");
    if (shader.m_nCBLocation < 0)
        shader.m_nCBLocation = glGetUniformLocation(uiProgram, "CB");
    return shader;
}

// aBinary is empty whenever this returns false: it is cleared before the first check, and a driver
// that writes nothing cuts it back to no bytes. The format has to be kept with the bytes, since
// glProgramBinary asks for both.
bool ReadProgramBinary(unsigned uiProgram, std::vector<std::uint8_t>& aBinary, std::uint32_t& uiFormat)
{
    aBinary.clear();
    uiFormat = 0;
    if (!SupportsProgramBinaries() || uiProgram == 0)
        return false;
    GLint nLength = 0;
    glGetProgramiv(uiProgram, GL_PROGRAM_BINARY_LENGTH, &nLength);
    if (nLength <= 0)
        return false;
    aBinary.resize(std::size_t(nLength));
    GLsizei nWritten = 0;
    GLenum eFormat = 0;
    glGetProgramBinary(uiProgram, nLength, &nWritten, &eFormat, aBinary.data());
    aBinary.resize(std::size_t(std::max(nWritten, 0)));
    uiFormat = eFormat;
    return !aBinary.empty();
}

// GLEW's flag is false until its initialization has run, so this is also false before the entry
// points are loaded. The constructor relies on that to put off reading the cache. The three
// functions are checked as well, since they are called without further tests.
bool SupportsProgramBinaries()
{
    return GLEW_ARB_get_program_binary && glGetProgramBinary != nullptr && glProgramBinary != nullptr &&
           glProgramParameteri != nullptr;
}
