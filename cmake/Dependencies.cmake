# Every third-party package comes from the system; scripts/setup.sh installs them.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets OpenGL OpenGLWidgets Svg Test)
find_package(OpenMP REQUIRED COMPONENTS CXX)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(pugixml REQUIRED)
find_package(embree 3 REQUIRED)
# Not linked: framework/EmbreeOnDemand.cpp opens it by its run-time name on first use.
get_target_property(EMBREE_SONAME embree IMPORTED_SONAME_NONE)
if(NOT EMBREE_SONAME)
    set(EMBREE_SONAME libembree3.so.3)
endif()
get_target_property(EMBREE_INCLUDE_DIRS embree INTERFACE_INCLUDE_DIRECTORIES)
add_library(av_embree INTERFACE)
target_include_directories(av_embree INTERFACE ${EMBREE_INCLUDE_DIRS})
# The sanitizers' leak check cannot read the thread-local blocks of a library opened later (its
# tracer faults on them): there the library is linked as before.
if(ARBORVANE_SANITIZE OR ARBORVANE_TSAN)
    set(EMBREE_ON_DEMAND OFF)
    target_link_libraries(av_embree INTERFACE embree)
else()
    set(EMBREE_ON_DEMAND ON)
    target_link_libraries(av_embree INTERFACE ${CMAKE_DL_LIBS})
endif()
find_package(TBB REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL GLX)
find_package(GLEW REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4)
# The interpreter runs a packer script once an exported vertex, calling back into C dozens of times:
# the package's static library (position independent) spares each of those calls its PLT jump and
# the interpreter its interposable calls.
find_library(LUA_STATIC_LIBRARY liblua5.4.a HINTS ${LUA_LIBRARY_DIRS} REQUIRED)
add_library(av_lua INTERFACE)
target_include_directories(av_lua INTERFACE ${LUA_INCLUDE_DIRS})
target_link_libraries(av_lua INTERFACE ${LUA_STATIC_LIBRARY} m ${CMAKE_DL_LIBS})

# Every run binds the symbols of each shared library it loads before main, those of the system's
# packages all at once (they are linked so): a small export spent as long binding as computing.
# GLEW, GLU, squish, pugixml and FreeImage link from their packages' static archives instead (about
# 2 ms of such an export's 46); the shared library serves only where its package has no archive.
function(av_archive_or_shared target archive shared)
    add_library(${target} INTERFACE)
    find_library(${target}_ARCHIVE ${archive})
    if(${target}_ARCHIVE)
        target_link_libraries(${target} INTERFACE ${${target}_ARCHIVE} ${ARGN})
    else()
        target_link_libraries(${target} INTERFACE ${shared})
    endif()
endfunction()
# The archive asks GLX for the entry points, as the shared library does.
av_archive_or_shared(av_glew libGLEW.a GLEW::GLEW OpenGL::GLX OpenGL::OpenGL)
target_include_directories(av_glew INTERFACE ${GLEW_INCLUDE_DIRS})
pkg_check_modules(GLU REQUIRED IMPORTED_TARGET glu)
av_archive_or_shared(av_glu libGLU.a PkgConfig::GLU OpenGL::OpenGL)
target_include_directories(av_glu INTERFACE ${GLU_INCLUDE_DIRS})
get_target_property(PUGIXML_INCLUDE_DIRS pugixml::pugixml INTERFACE_INCLUDE_DIRECTORIES)
av_archive_or_shared(av_pugixml libpugixml.a pugixml::pugixml)
target_include_directories(av_pugixml INTERFACE ${PUGIXML_INCLUDE_DIRS})

pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
# Debian's libsquish.pc has an empty prefix, so its include path would be "/include".
find_path(SQUISH_INCLUDE_DIR squish.h REQUIRED)
find_library(SQUISH_LIBRARY squish REQUIRED)
av_archive_or_shared(av_squish libsquish.a ${SQUISH_LIBRARY} OpenMP::OpenMP_CXX)
target_include_directories(av_squish INTERFACE ${SQUISH_INCLUDE_DIR})
# Debian's CMake files for these name static libraries it does not ship.
pkg_check_modules(OPENEXR REQUIRED IMPORTED_TARGET OpenEXR>=3)
find_path(OPENSUBDIV_INCLUDE_DIR opensubdiv/version.h REQUIRED)
find_library(OPENSUBDIV_LIBRARY osdCPU REQUIRED)
add_library(av_opensubdiv INTERFACE)
target_include_directories(av_opensubdiv INTERFACE ${OPENSUBDIV_INCLUDE_DIR})
target_link_libraries(av_opensubdiv INTERFACE ${OPENSUBDIV_LIBRARY})

find_path(FREEIMAGE_INCLUDE_DIR FreeImage.h REQUIRED)
find_library(FREEIMAGE_LIBRARY freeimage REQUIRED)
# The archive needs the codec libraries the shared library names.
set(freeimage_codecs "")
execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${FREEIMAGE_LIBRARY} OUTPUT_VARIABLE freeimage_headers ERROR_QUIET)
string(REGEX MATCHALL "NEEDED +[^ \n]+" freeimage_needed "${freeimage_headers}")
foreach(entry ${freeimage_needed})
    string(REGEX REPLACE "NEEDED +" "" soname "${entry}")
    if(NOT soname MATCHES "^lib(c|m|gcc_s|stdc\\+\\+)\\.so")
        list(APPEND freeimage_codecs "-l:${soname}")
    endif()
endforeach()
if(freeimage_codecs)
    av_archive_or_shared(av_freeimage libfreeimage.a ${FREEIMAGE_LIBRARY} ${freeimage_codecs})
else()
    add_library(av_freeimage INTERFACE)
    target_link_libraries(av_freeimage INTERFACE ${FREEIMAGE_LIBRARY})
endif()
target_include_directories(av_freeimage INTERFACE ${FREEIMAGE_INCLUDE_DIR})

if(ARBORVANE_TESTS)
    find_package(GTest REQUIRED)
    # Reads exported files back in the export tests.
    find_package(assimp REQUIRED)
endif()
if(ARBORVANE_BENCH)
    find_package(benchmark REQUIRED)
endif()
