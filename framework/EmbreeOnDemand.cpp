// The ray tracer and the threading library it brings are opened on first use, not at start: many
// runs (a small tree's export among them) never cast a ray, and binding the two at every start cost
// such a run about a millisecond. Each function below forwards to the library's own.

#include <embree3/rtcore.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <dlfcn.h>

#ifndef ARBORVANE_EMBREE_SONAME
// A build can define this name itself to open another library file. The replacement must offer the
// same interface as the embree3 header included above, because the forwarders take their function
// types from that header and nothing checks them against the library at run time.
#define ARBORVANE_EMBREE_SONAME "libembree3.so.3"
#endif

namespace
{

// Ends the process, because the forwarders have no way to report that the library is absent; many
// of them return void. Since it does not return, Library and Entry hand back only non-null
// pointers, and their callers need no check. A null text is allowed because dlerror may return
// null.
[[noreturn]] void FailToOpen(const char* pWhat)
{
    std::fprintf(stderr, "The ray tracing library could not be loaded: %s\n", pWhat != nullptr ? pWhat : "unknown error");
    std::abort();
}

// Opens the library on the first call and returns the same handle afterwards. call_once makes
// threads that arrive together wait until the handle is set, so it can then be read without a
// lock. RTLD_NOW binds the library's functions at once, so an unresolved one fails here and not in
// the middle of a ray cast. RTLD_LOCAL keeps its symbols out of the global scope, where the
// forwarders below have the same names. The handle is never closed, which keeps the cached entry
// pointers valid.
void* Library()
{
    static std::once_flag opened;
    static void* pLibrary = nullptr;
    std::call_once(opened, [] {
        pLibrary = dlopen(ARBORVANE_EMBREE_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (pLibrary == nullptr)
            FailToOpen(dlerror());
    });
    return pLibrary;
}

// The search goes through the library's own handle. A search of the global scope could find the
// forwarder of the same name defined below, which would then call itself without end.
void* Entry(const char* pName)
{
    void* pEntry = dlsym(Library(), pName);
    if (pEntry == nullptr)
        FailToOpen(pName);
    return pEntry;
}

} // namespace

// Each function looks its entry up once, on its first call.
#define AV_EMBREE_FORWARD(ret, name, params, args)                                                     \
    extern "C" ret name params                                                                          \
    {                                                                                                   \
        static const auto pEntry = reinterpret_cast<decltype(&::name)>(Entry(#name));                 \
        return pEntry args;                                                                             \
    }

// Each line defines one exported function with the library's name and signature. A call to
// rtcAttachGeometry, for example, runs Entry("rtcAttachGeometry") the first time, keeps the
// pointer in a static local, whose initialisation is thread-safe, and passes scene and geometry
// on. The parameter list must agree with the header and the argument list must repeat its names in
// the same order. Code that starts to use another rtc function needs a line here, or the linker
// will not find it unless the library itself is linked.
AV_EMBREE_FORWARD(unsigned int, rtcAttachGeometry, (RTCScene scene, RTCGeometry geometry), (scene, geometry))
AV_EMBREE_FORWARD(void, rtcAttachGeometryByID, (RTCScene scene, RTCGeometry geometry, unsigned int geomID), (scene, geometry, geomID))
AV_EMBREE_FORWARD(void, rtcCommitGeometry, (RTCGeometry geometry), (geometry))
AV_EMBREE_FORWARD(void, rtcCommitScene, (RTCScene scene), (scene))
AV_EMBREE_FORWARD(void, rtcDetachGeometry, (RTCScene scene, unsigned int geomID), (scene, geomID))
AV_EMBREE_FORWARD(enum RTCError, rtcGetDeviceError, (RTCDevice device), (device))
AV_EMBREE_FORWARD(RTCGeometry, rtcGetGeometry, (RTCScene scene, unsigned int geomID), (scene, geomID))
AV_EMBREE_FORWARD(RTCDevice, rtcGetSceneDevice, (RTCScene hscene), (hscene))
AV_EMBREE_FORWARD(void*, rtcGetGeometryUserData, (RTCGeometry geometry), (geometry))
AV_EMBREE_FORWARD(void, rtcInterpolate, (const struct RTCInterpolateArguments* args), (args))
AV_EMBREE_FORWARD(void, rtcIntersect1, (RTCScene scene, struct RTCIntersectContext* context, struct RTCRayHit* rayhit), (scene, context, rayhit))
AV_EMBREE_FORWARD(RTCDevice, rtcNewDevice, (const char* config), (config))
AV_EMBREE_FORWARD(RTCGeometry, rtcNewGeometry, (RTCDevice device, enum RTCGeometryType type), (device, type))
AV_EMBREE_FORWARD(RTCScene, rtcNewScene, (RTCDevice device), (device))
AV_EMBREE_FORWARD(bool, rtcPointQuery, (RTCScene scene, struct RTCPointQuery* query, struct RTCPointQueryContext* context, RTCPointQueryFunction queryFunc, void* userPtr), (scene, query, context, queryFunc, userPtr))
AV_EMBREE_FORWARD(void, rtcReleaseDevice, (RTCDevice device), (device))
AV_EMBREE_FORWARD(void, rtcReleaseGeometry, (RTCGeometry geometry), (geometry))
AV_EMBREE_FORWARD(void, rtcReleaseScene, (RTCScene scene), (scene))
AV_EMBREE_FORWARD(void, rtcRetainDevice, (RTCDevice device), (device))
AV_EMBREE_FORWARD(void, rtcSetDeviceErrorFunction, (RTCDevice device, RTCErrorFunction error, void* userPtr), (device, error, userPtr))
AV_EMBREE_FORWARD(void, rtcSetGeometryInstancedScene, (RTCGeometry geometry, RTCScene scene), (geometry, scene))
AV_EMBREE_FORWARD(void, rtcSetGeometryIntersectFilterFunction, (RTCGeometry geometry, RTCFilterFunctionN filter), (geometry, filter))
AV_EMBREE_FORWARD(void, rtcSetGeometryPointQueryFunction, (RTCGeometry geometry, RTCPointQueryFunction pointQuery), (geometry, pointQuery))
AV_EMBREE_FORWARD(void, rtcSetGeometryTimeStepCount, (RTCGeometry geometry, unsigned int timeStepCount), (geometry, timeStepCount))
AV_EMBREE_FORWARD(void, rtcSetGeometryTransform, (RTCGeometry geometry, unsigned int timeStep, enum RTCFormat format, const void* xfm), (geometry, timeStep, format, xfm))
AV_EMBREE_FORWARD(void, rtcSetGeometryUserData, (RTCGeometry geometry, void* ptr), (geometry, ptr))
AV_EMBREE_FORWARD(void, rtcSetGeometryVertexAttributeCount, (RTCGeometry geometry, unsigned int vertexAttributeCount), (geometry, vertexAttributeCount))
AV_EMBREE_FORWARD(void, rtcSetSceneBuildQuality, (RTCScene scene, enum RTCBuildQuality quality), (scene, quality))
AV_EMBREE_FORWARD(void, rtcSetSceneFlags, (RTCScene scene, enum RTCSceneFlags flags), (scene, flags))
AV_EMBREE_FORWARD(void, rtcSetSharedGeometryBuffer, (RTCGeometry geometry, enum RTCBufferType type, unsigned int slot, enum RTCFormat format, const void* ptr, size_t byteOffset, size_t byteStride, size_t itemCount), (geometry, type, slot, format, ptr, byteOffset, byteStride, itemCount))
