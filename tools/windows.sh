#!/usr/bin/env bash
# The Windows command: installs what is missing, cross-builds SDL2 and libepoxy
# for Windows (tools/deps.sh windows, once), builds the windows preset with
# mingw-w64 and packs build/windows/tankflow-<version>-windows-x64.zip: the
# three programs, our d3d9.dll, SDL2.dll, libepoxy-0.dll, the licence and a
# short readme. Each program is checked to import only those DLLs and the
# system's (the C++ and thread runtimes are linked in).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh windows
tools/deps.sh windows
cmake --preset windows >/dev/null
cmake --build --preset windows --target tankflow tankflow-sim tankflow-capture d3d9

version=$(sed -n 's/^project(tankflow VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "windows: no version in CMakeLists.txt's project()" >&2; exit 1; }
bin=build/windows/bin
files=(tankflow.exe tankflow-sim.exe tankflow-capture.exe d3d9.dll SDL2.dll libepoxy-0.dll)

# Our programs and module may import our DLLs and Windows' own, nothing else.
ours='^(SDL2\.dll|libepoxy-0\.dll)$'
system='^(KERNEL32|USER32|GDI32|ADVAPI32|msvcrt|OPENGL32|SHELL32|ole32|OLEAUT32|IMM32|VERSION|SETUPAPI|WINMM|psapi|api-ms-win-.*)\.dll$'
for file in tankflow.exe tankflow-sim.exe tankflow-capture.exe d3d9.dll; do
    while read -r dll; do
        if ! [[ $dll =~ $ours ]] && ! [[ ${dll,,} =~ ${system,,} ]]; then
            echo "windows: $file imports $dll, which the archive does not hold" >&2
            exit 1
        fi
    done < <(x86_64-w64-mingw32-objdump -p "$bin/$file" | sed -n 's/^\tDLL Name: //p')
done

name=tankflow-$version-windows-x64
stage=build/windows/$name
rm -rf "$stage"
mkdir -p "$stage"
for file in "${files[@]}"; do
    cp "$bin/$file" "$stage/"
done
x86_64-w64-mingw32-strip "$stage"/*.exe "$stage"/*.dll
# Windows' Notepad before 2018 shows no lone line feeds: CR LF.
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
sed 's/$/\r/' >"$stage/README.txt" <<README
tankflow $version for 64-bit Windows

Fluid flowing in a closed tank, live: a 24 x 24 x 24 lattice-Boltzmann
simulation steps once per frame, and 65 536 tracer particles ride its velocity
field. Keys Z X C V B reset the flow and switch an inflow and three obstacles;
drag with the left mouse button to orbit the view.

tankflow.exe          the program (OpenGL 3.3)
tankflow-sim.exe      the simulation without a window, writing files for ParaView
                      (tankflow-sim.exe --help); --watch gives the working set
                      as VmRSS, and RssAnon as -1: Windows does not count it
tankflow-capture.exe  the program's frames as PNG images, drawn in a hidden
                      window (tankflow-capture.exe --help); no --video here
d3d9.dll              the program's own graphics module, loaded from this
                      folder only: keep it beside the programs
SDL2.dll, libepoxy-0.dll  the window and OpenGL libraries

Unpack the folder anywhere and start tankflow.exe. Under Wine, set
WINEDLLOVERRIDES=d3d9=n, or Wine puts its own d3d9 in place of the program's.
README
archive=build/windows/$name.zip
rm -f "$archive.tmp"
(cd build/windows && zip -q -r -X "$name.zip.tmp" "$name")
mv "$archive.tmp" "$archive"
echo "windows: $archive" >&2
