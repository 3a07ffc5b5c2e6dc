#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The "CB" location of the program last made current by SCachedShader::Bind; the constant block
// uploads to it.
extern int g_nCurrentCBLocation;

// A compiled GLSL program of a render mode or texture packer, as its callers keep it: the program
// name and the location of its constant block. The shader cache owns the program; handles are
// copied freely and never delete it.
struct SCachedShader
{
    // Result codes of the compile operations.
    enum ECompileResult
    {
        CompileOk = 0,
        // Failed, reported (printed headless) or not reported at the caller's wish.
        CompileFailed = 1,
        // Failed, and the user dismissed the error report.
        CompileDismissed = 2,
    };

    SCachedShader();

    // A render mode is a file of a render-mode folder, or several joined by JoinRenderModes;
    // defines are complete "#define" lines.
    int CompileRenderMode(const std::string& strMode, const std::string& strDefines, bool bShowErrors);
    // The same with the vertex stage's named outputs caught by transform feedback, interleaved in
    // that order.
    int CompileRenderMode(const std::string& strMode, const std::string& strDefines,
                          const std::vector<std::string>& astrFeedback, bool bShowErrors);
    // A packer is a file of a texture-packing folder.
    int CompileTexturePacking(const std::string& strPacker, bool bShowErrors);
    // A screen pass of the standard shaders: strName's "_vs.fx" and "_fs.fx" there. Its uniforms
    // beyond the constant block are set by the caller.
    int CompileStandardPass(const std::string& strName, const std::string& strDefines, bool bShowErrors);
    // Makes the program current and uploads the constant block; false without a program.
    bool Bind() const;
    bool IsValid() const { return m_uiProgram != 0; }

    unsigned m_uiProgram = 0;
    int m_nCBLocation = -1;
};

// The name of several render modes drawn at once: mode i shades colour target i, where a single
// mode shades every target. No mode file's name holds the separator.
std::string JoinRenderModes(const std::vector<std::string>& astrModes);

// No program current; the remembered location becomes 0.
bool UnbindShaderProgram();

// How many programs this run compiled from their sources (not taken from the cache or a binary).
int GetSourceCompileCount();

// Whether the driver offers program binaries; known once GLEW has loaded its entry points.
bool SupportsProgramBinaries();

// The linked program's binary, for another context of its share group to load: each context
// drawing at once needs programs of its own, since a program holds its uniforms' values. False
// where the driver gives none.
bool ReadProgramBinary(unsigned uiProgram, std::vector<std::uint8_t>& aBinary, std::uint32_t& uiFormat);
// A program of the current context from such a binary, with the attribute locations and samplers
// of every cached program; invalid when the driver refuses it. The caller deletes it.
SCachedShader MakeProgramFromBinary(const std::vector<std::uint8_t>& aBinary, std::uint32_t uiFormat);
// How many programs the cache made: a program name kept from before another was made may since
// name that one.
unsigned GetProgramsMade();

// Reads a shader source with its includes into strText: comment lines are dropped, blocks between
// "<IGNORE_GPU>" and "<END_IGNORE>" comments skipped. 0, or the failure's result code.
int ReadShaderFile(const std::string& strPath, std::string& strText, bool bShowErrors);

// "Failed to ..." reports: printed in a headless run (answers 1), else shown by the application's
// shader error report (1 when acknowledged, 2 when dismissed).
int ReportShaderError(const std::string& strMessage, const std::string& strSource);

// The OpenGL vendor's define line: "#define NVIDIA\n" for such drivers, else empty.
std::string GetVendorDefine();
