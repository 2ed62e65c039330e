#!/usr/bin/env bash
# Installs the Debian 12 packages tankflow builds, runs and tests with, when any is missing.
# Used by the README's commands and by CI; safe to run again. `tools/setup.sh web`
# adds what the web build and its tests need, `tools/setup.sh windows` what the
# Windows build and its tests under Wine need (both may be given); `tools/setup.sh
# clean-root` installs only what tools/clean-root.sh needs.
set -euo pipefail

packages=(
    g++                  # compiler
    cmake                # build system (3.25 on Debian 12)
    ninja-build          # build tool
    pkg-config           # finds SDL2, libepoxy and libspng
    libgtest-dev         # unit tests
    libbenchmark-dev     # tankflow-bench
    libsdl2-dev          # windows, input, message boxes, GL context
    libx11-dev           # the presentation test reads window pixels from the X server
    libxcomposite-dev    # ... from the window's own pixels, whatever lies above it
    libxdamage-dev       # the desktop test counts the frames shown
    libepoxy-dev         # GL function loading
    libspng-dev          # PNG decoding
    zlib1g-dev           # libspng's inflate
    libgl1-mesa-dri      # llvmpipe: software GL where there is no GPU
    libegl-mesa0         # EGL for the display-less GL context
    xvfb                 # a headless X server for each test that needs a display
    xauth                # xvfb-run (tools/demo.sh) needs it
    xdotool              # synthetic input in the end-to-end tests
    clang                # libFuzzer for the fuzz targets
    libclang-rt-14-dev   # clang's sanitizer and fuzzer runtimes
    dpkg-dev             # unpacks Debian's libspng source for the soak run's instrumented decoder; dpkg-shlibdeps and dpkg-gencontrol for tools/package.sh
    glslang-tools        # glslangValidator checks the device's shaders for both GL dialects offline
    lintian              # tools/check-package.sh: Debian's checks of the package
    desktop-file-utils   # ... desktop-file-validate for the menu entry
    appstream            # ... appstreamcli validate for the metainfo
    man-db               # ... man --warnings renders the manual pages as lintian does
    groff-base           # ... and groff -ww
)

web_packages=(
    emscripten           # the C++ compiler to WebAssembly, with its prebuilt system libraries
    nodejs               # runs emcc's passes, and the web build's tests and benchmark
    chromium             # the page tests, headless
    python3-websocket    # ... drive it over the DevTools protocol
    python3-pil          # ... and read its screenshots
    fonts-ipafont-gothic # the page's Japanese title in the README's screenshot
)
windows_packages=(
    mingw-w64                   # the Windows headers, import libraries and binutils
    g++-mingw-w64-x86-64-posix  # the cross compiler with the posix thread model, for std::thread
    wine                        # runs the Windows programs and tests
    wine64                      # ... 64-bit ones
    meson                       # builds libepoxy for Windows from Debian's source
    zip                         # packs tools/windows.sh's archive
    python3-pil                 # the Windows tests compare its pictures with Linux's
)
clean_root_packages=(
    debootstrap          # tools/clean-root.sh: a minimal Debian 12 root, a newcomer's machine
    git                  # ... into which the project is cloned
)
for build in "$@"; do
    case $build in
        web) packages+=("${web_packages[@]}") ;;
        windows) packages+=("${windows_packages[@]}") ;;
        clean-root) packages=("${clean_root_packages[@]}") ;;
        *) echo "usage: tools/setup.sh [web] [windows] | tools/setup.sh clean-root" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "setup: installing ${missing[*]}" >&2
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
