#include "framework/ZelGuiImages.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <mutex>
#include <string>

// The program for runs without a display: Qt's GUI library is loaded with the module beside the
// executable, on the first call, so that runs which never scale or re-encode an image do not load it.
namespace
{

using FResample = uint8_t* (*)(int, int, int, const uint8_t*, int, int);
using FEncode = void (*)(const QString*, bool, std::int64_t, const QString*, QByteArray*);

struct SModule
{
    FResample m_pResample = nullptr;
    FEncode m_pEncode = nullptr;
};

std::string ModulePath()
{
    char acPath[PATH_MAX];
    const ssize_t nLength = readlink("/proc/self/exe", acPath, sizeof(acPath) - 1);
    if (nLength <= 0)
        return std::string();
    std::string strPath(acPath, std::size_t(nLength));
    const std::size_t uSlash = strPath.rfind('/');
    return uSlash == std::string::npos ? std::string() : strPath.substr(0, uSlash + 1) + ARBORVANE_GUI_IMAGES_MODULE;
}

// Null entries, after one message, when the module cannot be had: callers treat it as a failed scale
// or encode.
const SModule& Module()
{
    static std::once_flag opened;
    static SModule module;
    std::call_once(opened, [] {
        const std::string strPath = ModulePath();
        void* pLibrary = strPath.empty() ? nullptr : dlopen(strPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (pLibrary != nullptr)
        {
            module.m_pResample = reinterpret_cast<FResample>(dlsym(pLibrary, "ArborvaneResamplePixelsSmooth"));
            module.m_pEncode = reinterpret_cast<FEncode>(dlsym(pLibrary, "ArborvaneEncodeImageCopy"));
        }
        if (module.m_pResample == nullptr || module.m_pEncode == nullptr)
        {
            const char* pError = dlerror();
            std::fprintf(stderr, "<arborvane error> The image module [%s] could not be loaded: %s.\n", strPath.c_str(),
                         pError != nullptr ? pError : "no such file");
            module = SModule();
        }
    });
    return module;
}

} // namespace

uint8_t* ResamplePixelsSmooth(int nWidth, int nHeight, int nChannels, const uint8_t* pPixels, int nNewWidth,
                              int nNewHeight)
{
    if (pPixels == nullptr || nWidth <= 0 || nHeight <= 0 || nNewWidth <= 0 || nNewHeight <= 0 || nChannels < 3)
        return nullptr;
    const SModule& module = Module();
    return module.m_pResample != nullptr ? module.m_pResample(nWidth, nHeight, nChannels, pPixels, nNewWidth, nNewHeight)
                                         : nullptr;
}

QByteArray EncodeImageCopy(const QString& strSource, bool bResize, std::int64_t nMaxSide, const QString& strType)
{
    QByteArray bytes;
    if (const SModule& module = Module(); module.m_pEncode != nullptr)
        module.m_pEncode(&strSource, bResize, nMaxSide, &strType, &bytes);
    return bytes;
}
