# Helpers that keep one library per folder, compiled once and linked into every executable.

set(AV_WARNINGS -Wall -Wextra -Wno-unused-parameter)
set(AV_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
set(AV_TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)

# Common settings for every target of ours.
function(av_target_defaults target)
    target_compile_options(${target} PRIVATE ${AV_WARNINGS})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    if(ARBORVANE_SANITIZE)
        target_compile_options(${target} PUBLIC ${AV_SANITIZE_FLAGS})
        target_link_options(${target} PUBLIC ${AV_SANITIZE_FLAGS})
    endif()
    if(ARBORVANE_TSAN)
        target_compile_options(${target} PUBLIC ${AV_TSAN_FLAGS})
        target_link_options(${target} PUBLIC ${AV_TSAN_FLAGS})
    endif()
endfunction()

# Precompiled standard-library and Qt headers; they only speed the build.
set(AV_PCH_HEADERS
    <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <map> <memory>
    <mutex> <set> <string> <unordered_map> <vector>
    <QString> <QByteArray> <QList>)

set(AV_CORE_LIBRARIES "" CACHE INTERNAL "")
set(av_core_deps_framework Qt6::Core Qt6::Gui OpenMP::OpenMP_CXX Threads::Threads ZLIB::ZLIB av_pugixml av_embree av_lua
    av_freeimage av_glu av_glew OpenGL::GL)
set(av_core_deps_model "")
set(av_core_deps_mesh av_embree)
set(av_core_deps_scene "")
set(av_core_deps_assets av_freeimage)
set(av_core_deps_nodes av_embree av_opensubdiv)
set(av_core_deps_geometry av_squish av_freeimage PkgConfig::OPENEXR)
set(av_core_deps_export PkgConfig::MINIZIP)
# Side contexts on connections of their own to the window system.
find_package(X11 REQUIRED)
set(av_core_deps_render av_glu av_glew OpenGL::GL OpenGL::EGL OpenGL::GLX X11::X11 Qt6::OpenGL)

# Unity batches parse each shared header (and load the precompiled one) once per batch instead of
# once per file.
function(av_unity target batch)
    if(NOT ARBORVANE_UNITY)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
    # GLEW must come before any other OpenGL header, which a batch cannot promise.
    foreach(src ${ARGN})
        file(STRINGS ${src} gl_includes REGEX "#include <GL/")
        if(gl_includes)
            set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
endfunction()

# Files bound to Qt's GUI library or the window system have a sibling named ...WithoutGui.cpp, which
# the program for runs without a display links in their place (AV_WITHOUT_GUI_SOURCES,
# AV_GUI_BOUND_OBJECTS); the module that serves that program's image work on demand is built on
# its own.
set(AV_WITHOUT_GUI_SOURCES "" CACHE INTERNAL "")
set(AV_GUI_BOUND_OBJECTS "" CACHE INTERNAL "")
set(AV_GUI_IMAGES_MODULE_SOURCE ${PROJECT_SOURCE_DIR}/framework/ZelGuiImagesModule.cpp)

# One object library per folder: objects are compiled once and every executable links all of them,
# so start-up registrations in any folder are never dropped by the linker.
function(av_add_library dir)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    list(REMOVE_ITEM srcs ${AV_GUI_IMAGES_MODULE_SOURCE})
    set(without_gui ${srcs})
    list(FILTER without_gui INCLUDE REGEX "WithoutGui\\.cpp$")
    list(FILTER srcs EXCLUDE REGEX "WithoutGui\\.cpp$")
    if(NOT srcs)
        return()
    endif()
    set(target av_${dir})
    set(bound_objects ${AV_GUI_BOUND_OBJECTS})
    foreach(src ${without_gui})
        string(REGEX REPLACE "WithoutGui\\.cpp$" ".cpp" bound ${src})
        if(NOT bound IN_LIST srcs)
            message(FATAL_ERROR "${src} stands in for ${bound}, which does not exist")
        endif()
        # Its own object, so that the program without the GUI library can leave it out.
        set_source_files_properties(${bound} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${bound})
        # Object paths may read ".../av_render.dir/./render/...".
        list(APPEND bound_objects "/${target}\\.dir/(\\./)?${relative}\\.o$")
    endforeach()
    set(AV_GUI_BOUND_OBJECTS ${bound_objects} CACHE INTERNAL "")
    set(AV_WITHOUT_GUI_SOURCES ${AV_WITHOUT_GUI_SOURCES} ${without_gui} CACHE INTERNAL "")
    add_library(${target} OBJECT ${srcs} ${hdrs})
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    av_target_defaults(${target})
    target_link_libraries(${target} PUBLIC ${av_core_deps_${dir}} ${av_core_deps_framework})
    target_precompile_headers(${target} PRIVATE ${AV_PCH_HEADERS})
    av_unity(${target} ${ARBORVANE_UNITY_BATCH} ${srcs})
    set(AV_CORE_LIBRARIES ${AV_CORE_LIBRARIES} ${target} CACHE INTERNAL "")
endfunction()

# av_core: all objects below app/ and gui/ with their usage requirements.
function(av_finish_core)
    add_library(av_core INTERFACE)
    foreach(lib ${AV_CORE_LIBRARIES})
        target_sources(av_core INTERFACE $<TARGET_OBJECTS:${lib}>)
        target_link_libraries(av_core INTERFACE ${lib})
    endforeach()
    foreach(dir framework mesh assets scene nodes model geometry export render)
        target_link_libraries(av_core INTERFACE ${av_core_deps_${dir}})
    endforeach()
    target_include_directories(av_core INTERFACE ${PROJECT_SOURCE_DIR})

    # The same objects for the program without Qt's GUI library: the GUI-bound ones left out, their
    # stand-ins in, linked without that library and its OpenGL classes.
    add_library(av_without_gui OBJECT ${AV_WITHOUT_GUI_SOURCES})
    av_target_defaults(av_without_gui)
    target_link_libraries(av_without_gui PRIVATE Qt6::Core)
    target_compile_definitions(av_without_gui PRIVATE
        ARBORVANE_GUI_IMAGES_MODULE="${CMAKE_SHARED_MODULE_PREFIX}arborvane-gui-images${CMAKE_SHARED_MODULE_SUFFIX}")
    # What the libraries' objects need to compile against and link with, without the objects.
    add_library(av_core_usage INTERFACE)
    foreach(dir framework mesh assets scene nodes model geometry export render)
        target_link_libraries(av_core_usage INTERFACE ${av_core_deps_${dir}})
    endforeach()
    target_include_directories(av_core_usage INTERFACE ${PROJECT_SOURCE_DIR})

    list(JOIN AV_GUI_BOUND_OBJECTS "|" bound_regex)
    add_library(av_core_without_gui INTERFACE)
    foreach(lib ${AV_CORE_LIBRARIES})
        target_sources(av_core_without_gui INTERFACE $<FILTER:$<TARGET_OBJECTS:${lib}>,EXCLUDE,${bound_regex}>)
    endforeach()
    target_sources(av_core_without_gui INTERFACE $<TARGET_OBJECTS:av_without_gui>)
    # Qt's GUI library stays in the usage; a program linked with --as-needed drops it, none of these
    # objects calling it.
    target_link_libraries(av_core_without_gui INTERFACE av_core_usage)

    # What ZelGuiImages.h does for that program, loaded by it on first use from beside the executable.
    add_library(av_gui_images_module MODULE ${PROJECT_SOURCE_DIR}/framework/ZelGuiImages.cpp
        ${AV_GUI_IMAGES_MODULE_SOURCE})
    set_target_properties(av_gui_images_module PROPERTIES OUTPUT_NAME arborvane-gui-images
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    av_target_defaults(av_gui_images_module)
    target_link_libraries(av_gui_images_module PRIVATE Qt6::Gui)
endfunction()
