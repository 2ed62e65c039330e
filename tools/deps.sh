#!/usr/bin/env bash
# Debian's sources of the libraries that some builds compile themselves, unpacked
# in build/deps/ at the versions Debian 12 ships, fetched through a source list
# of our own so that the machine's apt configuration stays as it is:
#   libspng 0.7.3-3      the soak run's instrumented decoder, and the web build's
#   zlib 1:1.2.13.dfsg-1 the web build's inflate. The release version, not the
#                        security update 1:1.2.13.dfsg-1+deb12u1 that apt
#                        installs: the update lives in the security archive,
#                        whose source did not download when tried; our list
#                        holds bookworm main only, which has the release.
#   benchmark 1.7.1-1    Google Benchmark for the web build's timings (Debian
#                        ships no source of it in a binary package)
#   libsdl2 2.26.5+dfsg-1 and libepoxy 1.5.10-1, cross-built for the Windows
#                        build into build/deps/windows/ (an install prefix), as
#                        SDL2.dll and libepoxy-0.dll. libepoxy's packaging
#                        tarball is missing from the archive: its original
#                        tarball, which apt checks against the source's digest,
#                        is all the build needs.
# Run as `tools/deps.sh web` or `tools/deps.sh windows` to fetch (and for Windows,
# build) what that build needs, or source it for fetch_debian_source. Needs the
# network once; later runs find the folders and the built libraries. The built
# Windows libraries are also kept in ~/.cache/tankflow (TANKFLOW_DEPS_CACHE),
# under a key of what they are built from, so that a new clone copies them in
# seconds instead of building them again; removing that folder is always safe.
set -euo pipefail

deps_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps=$deps_root/build/deps

# fetch_debian_source PACKAGE VERSION FOLDER: unpacks PACKAGE=VERSION into
# build/deps/FOLDER unless it is there already.
fetch_debian_source() {
    local package=$1 version=$2 folder=$3 only=${4:-}
    [ -f "$deps/$folder/.unpacked" ] && return 0
    local apt=$deps/apt
    mkdir -p "$apt/lists/partial"
    printf 'deb-src http://deb.debian.org/debian bookworm main\n' >"$apt/sources.list"
    local options=(-q -o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
                   -o "Dir::State::Lists=$apt/lists" -o Debug::NoLocking=1)
    [ -n "$(find "$apt/lists" -maxdepth 1 -name '*Sources*' -print -quit)" ] || apt-get "${options[@]}" update >&2
    # Unpacked in a scratch folder and renamed, so that a broken download leaves nothing half there.
    local scratch
    scratch=$(mktemp -d "$deps/.fetch-XXXXXX")
    # --tar-only: the original tarball alone, unpacked here.
    if ! (cd "$scratch" && apt-get "${options[@]}" source $only "$package=$version" >&2 &&
          { [ -z "$only" ] || tar -xf ./*.orig.tar.*; }); then
        rm -rf "$scratch"
        echo "deps: could not fetch Debian's source of $package $version" >&2
        return 1
    fi
    local unpacked
    unpacked=$(find "$scratch" -mindepth 1 -maxdepth 1 -type d -print -quit)
    rm -rf "${deps:?}/$folder"
    mv "$unpacked" "$deps/$folder"
    touch "$deps/$folder/.unpacked"
    rm -rf "$scratch"
}

fetch_web_sources() {
    fetch_debian_source libspng 0.7.3-3 libspng-0.7.3
    fetch_debian_source zlib 1:1.2.13.dfsg-1 zlib-1.2.13
    fetch_debian_source benchmark 1.7.1-1 benchmark-1.7.1
}

# The Windows build's libraries, built with the project's own toolchain file and
# only what the program uses of them: SDL2's video and events (with what they
# stand on: threads, timers, modules, the file system's base path), no audio,
# joystick, haptic, sensor or renderer, which keeps the build short for CI.
# Each is installed into build/deps/windows and marked done there, so that a
# second run builds nothing.
build_windows_libraries() {
    local prefix=$deps/windows
    [ -f "$prefix/.sdl2-built" ] && [ -f "$prefix/.epoxy-built" ] && return 0
    # A build kept from an earlier clone, under a key of everything it is built
    # from: the versions and flags below, the toolchain file and the compiler.
    local key kept
    key=$({ declare -f build_windows_libraries fetch_windows_sources
            cat "$deps_root/cmake/WindowsToolchain.cmake"
            x86_64-w64-mingw32-gcc-posix --version; } | sha256sum | cut -c1-16)
    kept=${TANKFLOW_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tankflow}/windows-$key
    if [ -f "$kept/.sdl2-built" ] && [ -f "$kept/.epoxy-built" ]; then
        echo "deps: the Windows libraries built earlier, from $kept" >&2
        rm -rf "$prefix"
        cp -a "$kept" "$prefix"
        return 0
    fi
    fetch_debian_source libsdl2 2.26.5+dfsg-1 SDL2-2.26.5
    fetch_debian_source libepoxy 1.5.10-1 libepoxy-1.5.10 --tar-only
    mkdir -p "$prefix"
    if [ ! -f "$prefix/.sdl2-built" ]; then
        local build=$deps/build-windows/SDL2
        rm -rf "$build"
        cmake -S "$deps/SDL2-2.26.5" -B "$build" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$deps_root/cmake/WindowsToolchain.cmake" \
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
            -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF \
            -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF \
            -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_RENDER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF \
            -DSDL_DIRECTX=OFF -DSDL_RENDER_D3D=OFF -DSDL_VULKAN=OFF -DSDL_OPENGLES=OFF \
            -DSDL_WASAPI=OFF -DSDL_XINPUT=OFF -DSDL_VIRTUAL_JOYSTICK=OFF >&2
        nice -n 10 cmake --build "$build" -j2 >&2
        cmake --install "$build" >&2
        touch "$prefix/.sdl2-built"
    fi
    if [ ! -f "$prefix/.epoxy-built" ]; then
        local build=$deps/build-windows/libepoxy cross=$deps/build-windows/mingw.cross
        rm -rf "$build"
        mkdir -p "$deps/build-windows"
        cat >"$cross" <<CROSS
[binaries]
c = 'x86_64-w64-mingw32-gcc-posix'
ar = 'x86_64-w64-mingw32-ar'
strip = 'x86_64-w64-mingw32-strip'
windres = 'x86_64-w64-mingw32-windres'
pkgconfig = 'false'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
CROSS
        meson setup "$build" "$deps/libepoxy-1.5.10" --cross-file "$cross" --prefix "$prefix" \
            --buildtype release -Dglx=no -Degl=no -Dx11=false -Ddocs=false -Dtests=false >&2
        nice -n 10 meson compile -C "$build" -j 2 >&2
        meson install -C "$build" >&2
        touch "$prefix/.epoxy-built"
    fi
    # Kept for the next clone: copied under a scratch name and renamed, so that
    # an interrupted copy is never taken for a whole one.
    mkdir -p "$(dirname "$kept")"
    rm -rf "$kept.partial"
    cp -a "$prefix" "$kept.partial"
    rm -rf "$kept"
    mv "$kept.partial" "$kept"
}

# The sources the Windows build compiles itself; SDL2's and libepoxy's are
# fetched by build_windows_libraries when it builds them.
fetch_windows_sources() {
    fetch_debian_source libspng 0.7.3-3 libspng-0.7.3
    fetch_debian_source zlib 1:1.2.13.dfsg-1 zlib-1.2.13
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    case "${1:-}" in
        web) mkdir -p "$deps" && fetch_web_sources ;;
        windows) mkdir -p "$deps" && fetch_windows_sources && build_windows_libraries ;;
        *) echo "usage: tools/deps.sh web|windows" >&2; exit 2 ;;
    esac
fi
