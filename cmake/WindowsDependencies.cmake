# The Windows build's libraries, under the names the native build finds them by,
# so that the folders' CMakeLists serve every build:
#   PkgConfig::SDL2, PkgConfig::EPOXY  SDL2.dll and libepoxy-0.dll, cross-built
#                                      into build/deps/windows by tools/deps.sh windows
#   PkgConfig::SPNG, PkgConfig::ZLIB   libspng and zlib from Debian's sources
#   GTest::gtest, GTest::gtest_main    GoogleTest from Debian's /usr/src/googletest
# and the Wine that runs what the build makes: CMAKE_CROSSCOMPILING_EMULATOR
# runs a program with the build's own Wine prefix (build/<preset>/wine), made
# here once at configure time, so that the build (which runs the resource
# encipherer) and the tests, two at a time, only ever use a finished prefix.
set(TANKFLOW_DEPS ${PROJECT_SOURCE_DIR}/build/deps CACHE PATH "Debian's sources and the Windows libraries (tools/deps.sh windows)")
set(prefix ${TANKFLOW_DEPS}/windows)
foreach(needed windows/.sdl2-built windows/.epoxy-built libspng-0.7.3/spng/spng.c zlib-1.2.13/inflate.c)
    if(NOT EXISTS ${TANKFLOW_DEPS}/${needed})
        message(FATAL_ERROR "The Windows build needs its libraries in ${TANKFLOW_DEPS}: "
                            "run tools/deps.sh windows (tools/windows.sh does)")
    endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/SourceLibraries.cmake)

# SDL's own main() is not wanted: the window layer has its main().
add_library(PkgConfig::SDL2 SHARED IMPORTED)
set_target_properties(PkgConfig::SDL2 PROPERTIES
    IMPORTED_LOCATION ${prefix}/bin/SDL2.dll
    IMPORTED_IMPLIB ${prefix}/lib/libSDL2.dll.a
    INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include/SDL2
    INTERFACE_COMPILE_DEFINITIONS SDL_MAIN_HANDLED)
add_library(PkgConfig::EPOXY SHARED IMPORTED)
set_target_properties(PkgConfig::EPOXY PROPERTIES
    IMPORTED_LOCATION ${prefix}/bin/libepoxy-0.dll
    IMPORTED_IMPLIB ${prefix}/lib/libepoxy.dll.a
    INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include)
# Beside the executables, where Windows looks for them first.
file(COPY ${prefix}/bin/SDL2.dll ${prefix}/bin/libepoxy-0.dll DESTINATION ${CMAKE_BINARY_DIR}/bin)

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# What the Windows C runtime lacks of C++17's library, for every C++ source.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-include${PROJECT_SOURCE_DIR}/platform/windows/AlignedAlloc.h>)

# The C++ and thread runtimes linked in, so that a program imports only SDL2.dll,
# libepoxy-0.dll and the system's DLLs (a plain -Bstatic still imports winpthread).
add_link_options(-static-libgcc -static-libstdc++
                 LINKER:-Bstatic,--whole-archive -lwinpthread LINKER:--no-whole-archive,-Bdynamic)

# Wine: its own prefix, no debug chatter, no offer to install Mono or Gecko (the
# prefix is made without a display; nothing here needs either), no debugger
# waiting on a crash, and our d3d9.dll as it is: Wine's loader prefers its own
# built-in d3d9 even to a file loaded by full path, where Windows loads the file.
set(TANKFLOW_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
find_program(TANKFLOW_WINE wine REQUIRED)
# A script, as Wine's list of overrides holds semicolons, which a CMake list would split.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/wine-run CONTENT [[#!/bin/sh
# Runs a Windows program of this build under Wine, with the build's own prefix.
export WINEPREFIX='@TANKFLOW_WINE_PREFIX@' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winedbg.exe=d;d3d9=n'
exec '@TANKFLOW_WINE@' "$@"
]] @ONLY)
file(CHMOD ${CMAKE_BINARY_DIR}/wine-run PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                    WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
if(NOT EXISTS ${TANKFLOW_WINE_PREFIX}/system.reg)
    message(STATUS "Making the Wine prefix ${TANKFLOW_WINE_PREFIX}")
    execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init
                    COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET ERROR_QUIET)
    # wineboot returns before the server has written the registry.
    execute_process(COMMAND env WINEPREFIX=${TANKFLOW_WINE_PREFIX} wineserver --wait)
    if(NOT EXISTS ${TANKFLOW_WINE_PREFIX}/system.reg)
        message(FATAL_ERROR "wineboot made no Wine prefix in ${TANKFLOW_WINE_PREFIX}")
    endif()
endif()
