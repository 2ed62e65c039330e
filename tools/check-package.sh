#!/usr/bin/env bash
# Checks the Debian package that tools/package.sh made, as Debian checks its
# own, and runs it unpacked: lintian (errors and warnings fail), the desktop
# entry, the AppStream metainfo and the manual pages through their validators,
# the contents against packaging/package-contents.txt (paths, modes, links), no
# test seam in the programs, and from the unpacked root: tankflow-capture's
# image byte for byte the release build's, tankflow-sim running, and tankflow
# loading its own d3d9.so, not one planted in the current folder and on
# LD_LIBRARY_PATH. Every check runs; the failed ones are listed at the end.
#   tools/check-package.sh [PACKAGE.deb]
set -euo pipefail
cd "$(dirname "$0")/.."
project=$(pwd)

shopt -s nullglob
debs=(build/package/tankflow_*.deb)
deb=${1:-${debs[0]:-}}
if [ -z "$deb" ] || [ ! -f "$deb" ]; then
    echo "check-package: no package; make it with tools/package.sh" >&2
    exit 2
fi
deb=$(realpath "$deb")
# The pictures are compared with the build tree's, the one the tests use.
reference=$project/build/release/bin/tankflow-capture
if [ ! -x "$reference" ]; then
    echo "check-package: $reference is missing; build the release preset first" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=()
check() {  # check NAME COMMAND...: runs it, and records NAME when it fails
    local name=$1; shift
    echo "== $name" >&2
    if "$@"; then echo "ok: $name" >&2; else failed+=("$name"); echo "FAILED: $name" >&2; fi
}
# warnings_of COMMAND...: the command's standard error, its output dropped; fails
# when the command fails.
warnings_of() {
    { "$@" >/dev/null; } 2>&1
}

lint() {
    lintian --fail-on error,warning --display-info --pedantic --tag-display-limit 0 "$deb"
}
check lintian lint

# Mode, path and link target of each entry, as dpkg-deb lists them.
contents() {
    dpkg-deb -c "$deb" | awk '{ line = $1 " " $6; for (i = 7; i <= NF; ++i) line = line " " $i; print line }' \
        >"$work/contents"
    grep -v '^#' packaging/package-contents.txt | diff -u --label expected --label package - "$work/contents"
}
check contents contents

root=$work/root
dpkg-deb -x "$deb" "$root"

desktop_entry() {
    # Hints are advice; errors and warnings are faults.
    local out
    out=$(desktop-file-validate "$root/usr/share/applications/tankflow.desktop" 2>&1) || { echo "$out"; return 1; }
    [ -n "$out" ] && echo "$out"
    ! grep -qE ': (error|warning): ' <<<"$out"
}
check desktop-file-validate desktop_entry

metainfo() {
    local out
    out=$(appstreamcli validate --no-net --pedantic "$root"/usr/share/metainfo/*.metainfo.xml 2>&1) || { echo "$out"; return 1; }
    echo "$out"
    ! grep -qE '^[EW]: ' <<<"$out"
}
check appstreamcli metainfo

manual_pages() {
    local page out status=0
    for page in "$root"/usr/share/man/man*/*; do
        # As lintian renders them: any message from man or groff is a fault.
        out=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 warnings_of man --warnings -E UTF-8 -l -Tutf8 -Z "$page") &&
            out+=$(zcat "$page" | warnings_of groff -ww -z -man -Kutf8) || out+=" (failed)"
        if [ -n "$out" ]; then printf '%s:\n%s\n' "$page" "$out"; status=1; fi
    done
    return $status
}
check "man --warnings" manual_pages

# The message-box log is the seam the tests reach the program by; the others
# are functions named in Win32TestSeams.h, looked for in the unstripped build.
no_seams() {
    local status=0 file
    for file in "$root"/usr/lib/tankflow/*; do
        if grep -q TANKFLOW_MESSAGEBOX_LOG "$file"; then echo "$file has the message-box log"; status=1; fi
    done
    for file in build/package/bin/{tankflow,tankflow-sim,tankflow-capture,d3d9.so}; do
        if nm -C "$file" | grep -E 'FailWin32Call|SetScreenSizeForTests|RecordedWin32Calls|ResetWin32Calls'; then
            echo "$file has test seams"; status=1
        fi
    done
    return $status
}
check "no test seams" no_seams

same_picture() {
    mkdir "$work/capture"
    (cd "$work/capture" && "$root/usr/bin/tankflow-capture" --frames 60 --out packaged.png &&
        "$reference" --frames 60 --out built.png) &&
        cmp "$work/capture/packaged.png" "$work/capture/built.png"
}
check "tankflow-capture from the package draws the build tree's picture" same_picture

sim_runs() {
    (cd "$work" && "$root/usr/bin/tankflow-sim" --frames 50 --quiet) &&
        [ "$("$root/usr/bin/tankflow-sim" --version)" = "tankflow-sim $(dpkg-deb -f "$deb" Version | sed 's/-[^-]*$//')" ]
}
check "tankflow-sim from the package runs" sim_runs

# A working d3d9.so planted in the current folder and on LD_LIBRARY_PATH: were it
# loaded the program would run as well, so only the loader's own log
# (LD_DEBUG=files) tells which one it took.
own_module() {
    local plant=$work/plant title
    title=$(sed -n 's/^Name\[ja\]=//p' "$root/usr/share/applications/tankflow.desktop")
    mkdir -p "$plant"
    cp "$root/usr/lib/tankflow/d3d9.so" "$plant/d3d9.so"
    (cd "$plant" && xvfb-run -a "$project/tools/wait-for-window.sh" 60 "$title" \
        env LD_LIBRARY_PATH="$plant" LD_DEBUG=files LD_DEBUG_OUTPUT="$work/loader" "$root/usr/bin/tankflow") ||
        return 1
    grep -h "file=$root/usr/lib/tankflow/d3d9.so " "$work"/loader.* | head -1
    grep -qh "file=$root/usr/lib/tankflow/d3d9.so " "$work"/loader.* || { echo "its own d3d9.so was not loaded"; return 1; }
    ! grep -h "file=$plant/d3d9.so " "$work"/loader.*
}
check "tankflow from the package loads its own module" own_module

if [ ${#failed[@]} -ne 0 ]; then
    printf 'check-package: failed: %s\n' "${failed[@]}" >&2
    exit 1
fi
echo "check-package: $deb passes" >&2
