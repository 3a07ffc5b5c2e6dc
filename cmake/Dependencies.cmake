# Every third-party package comes from the system; scripts/setup.sh installs them.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets OpenGL OpenGLWidgets Svg Test)
find_package(OpenMP REQUIRED COMPONENTS CXX)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(pugixml REQUIRED)
find_package(embree 3 REQUIRED)
find_package(TBB REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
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
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
# Debian's libsquish.pc has an empty prefix, so its include path would be "/include".
find_path(SQUISH_INCLUDE_DIR squish.h REQUIRED)
find_library(SQUISH_LIBRARY squish REQUIRED)
add_library(av_squish INTERFACE)
target_include_directories(av_squish INTERFACE ${SQUISH_INCLUDE_DIR})
target_link_libraries(av_squish INTERFACE ${SQUISH_LIBRARY})
pkg_check_modules(GLU REQUIRED IMPORTED_TARGET glu)
# Debian's CMake files for these name static libraries it does not ship.
pkg_check_modules(OPENEXR REQUIRED IMPORTED_TARGET OpenEXR>=3)
find_path(OPENSUBDIV_INCLUDE_DIR opensubdiv/version.h REQUIRED)
find_library(OPENSUBDIV_LIBRARY osdCPU REQUIRED)
add_library(av_opensubdiv INTERFACE)
target_include_directories(av_opensubdiv INTERFACE ${OPENSUBDIV_INCLUDE_DIR})
target_link_libraries(av_opensubdiv INTERFACE ${OPENSUBDIV_LIBRARY})

find_path(FREEIMAGE_INCLUDE_DIR FreeImage.h REQUIRED)
find_library(FREEIMAGE_LIBRARY freeimage REQUIRED)
add_library(av_freeimage INTERFACE)
target_include_directories(av_freeimage INTERFACE ${FREEIMAGE_INCLUDE_DIR})
target_link_libraries(av_freeimage INTERFACE ${FREEIMAGE_LIBRARY})

if(ARBORVANE_TESTS)
    find_package(GTest REQUIRED)
    # Reads exported files back in the export tests.
    find_package(assimp REQUIRED)
endif()
if(ARBORVANE_BENCH)
    find_package(benchmark REQUIRED)
endif()
