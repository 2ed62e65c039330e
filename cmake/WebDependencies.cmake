# The libraries the web build compiles itself, under the names the native build
# finds them by, so that the folders' CMakeLists serve both builds:
#   PkgConfig::SPNG, PkgConfig::ZLIB   libspng and zlib from Debian's sources in
#                                      build/deps (tools/deps.sh web fetches them)
#   GTest::gtest, GTest::gtest_main    GoogleTest from Debian's /usr/src/googletest
#   benchmark::benchmark_main          Google Benchmark from Debian's source
# and tankflow_node_program(target), the link options of a program run by node.
set(TANKFLOW_DEPS ${PROJECT_SOURCE_DIR}/build/deps CACHE PATH "Debian's unpacked sources (tools/deps.sh web)")
foreach(source libspng-0.7.3/spng/spng.c zlib-1.2.13/inflate.c benchmark-1.7.1/src/benchmark.cc)
    if(NOT EXISTS ${TANKFLOW_DEPS}/${source})
        message(FATAL_ERROR "The web build needs Debian's sources in ${TANKFLOW_DEPS}: "
                            "run tools/deps.sh web (or tools/web.sh, which does)")
    endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/SourceLibraries.cmake)

# One thread in the browser and under node: no pthreads in either library.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# Debian's patch leaves the version to the packaging, which would read it from git.
set(GIT_VERSION 1.7.1)
# What its checks would run to learn, and cannot run when cross-compiling:
# Emscripten's libc++ and libc have all of it.
foreach(feature STD_REGEX POSIX_REGEX STEADY_CLOCK THREAD_SAFETY_ATTRIBUTES)
    set(HAVE_${feature} 1)
endforeach()
set(BENCHMARK_ENABLE_TESTING OFF CACHE BOOL "" FORCE)
set(BENCHMARK_ENABLE_INSTALL OFF CACHE BOOL "" FORCE)
set(BENCHMARK_ENABLE_WERROR OFF CACHE BOOL "" FORCE)
set(BENCHMARK_ENABLE_GTEST_TESTS OFF CACHE BOOL "" FORCE)
add_subdirectory(${TANKFLOW_DEPS}/benchmark-1.7.1 ${CMAKE_BINARY_DIR}/benchmark EXCLUDE_FROM_ALL SYSTEM)

# A program that node runs from the command line: its exit code is main's, it
# reads and writes the host's files directly, and its heap grows as it needs.
function(tankflow_node_program target)
    target_link_options(${target} PRIVATE -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sNODERAWFS=1
                        -sALLOW_MEMORY_GROWTH=1)
endfunction()
