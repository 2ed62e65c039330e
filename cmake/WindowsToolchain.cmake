# The Windows build's toolchain: Debian's mingw-w64 cross compiler with the
# posix thread model (std::thread needs it), for 64-bit Windows. tools/deps.sh
# builds SDL2 with it too, so that the libraries and the program agree.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TANKFLOW_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TANKFLOW_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TANKFLOW_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TANKFLOW_MINGW}-windres)
# Headers and libraries from the cross root and the libraries built for it,
# programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TANKFLOW_MINGW} ${CMAKE_CURRENT_LIST_DIR}/../build/deps/windows)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
