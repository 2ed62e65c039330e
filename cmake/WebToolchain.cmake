# The web build's toolchain: Debian's Emscripten (3.1.6) as its own toolchain
# file sets it up, with what it needs on this machine's newer node:
# - emcc's JavaScript passes load acorn from Debian's node modules (NODE_PATH),
#   for configure checks, compiles and links alike;
# - programs built for node run with --no-experimental-fetch, without which
#   their start-up takes the fetch API for a browser's and fails. The toolchain
#   would pick bare node, and emcmake a flag that newer node rejects.
# Emscripten's system libraries come prebuilt in its frozen cache
# (/usr/share/emscripten/cache), which emcc only reads: no writable cache and
# no network are needed, as any user.
set(TANKFLOW_NODE_MODULES /usr/share/nodejs CACHE PATH "Debian's node modules, where emcc finds acorn")
set(ENV{NODE_PATH} ${TANKFLOW_NODE_MODULES})
find_program(TANKFLOW_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TANKFLOW_NODE} --no-experimental-fetch
    CACHE STRING "Runs the programs built for node")
foreach(language C CXX)
    set(CMAKE_${language}_COMPILER_LAUNCHER env NODE_PATH=${TANKFLOW_NODE_MODULES})
    set(CMAKE_${language}_LINKER_LAUNCHER env NODE_PATH=${TANKFLOW_NODE_MODULES})
endforeach()
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
