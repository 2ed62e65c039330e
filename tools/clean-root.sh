#!/usr/bin/env bash
# A newcomer's machine, made on this one: a minimal Debian 12 root
# (debootstrap --variant=minbase bookworm) with Debian's and its security
# updates' archives, into which the committed project is cloned afresh and the
# README's commands are run as written: the test command, then the demo under
# xvfb-run for a minute. Then the Debian package the test command made there is
# installed with apt into a copy of the root as debootstrap left it, its
# programs run, and it is purged (tools/package-in-root.sh). Each command's exit
# code is reported and its whole output kept in build/clean-root/logs/. The
# roots are kept for the next run; --fresh makes them anew. --package-only
# skips the test and demo commands and checks the package tools/package.sh made
# on this machine instead, against this machine's release build. Needs root,
# Debian's archive and tens of minutes, so it is not part of CI. Start no X
# server on this machine while it runs: the root shares the machine's abstract
# sockets, where X servers listen, but not its /tmp, where xvfb-run -a looks for
# a free display number, so a test's server outside can answer for one inside.
#   tools/clean-root.sh [--fresh] [--package-only]
set -euo pipefail
cd "$(dirname "$0")/.."
project=$(pwd)

fresh=0
package_only=0
for argument in "$@"; do
    case "$argument" in
        --fresh) fresh=1 ;;
        --package-only) package_only=1 ;;
        *) echo "usage: tools/clean-root.sh [--fresh] [--package-only]" >&2; exit 2 ;;
    esac
done
if [ "$(id -u)" -ne 0 ]; then
    echo "clean-root: needs root (debootstrap, chroot and mounts); run it with sudo" >&2
    exit 2
fi
tools/setup.sh clean-root

work=$project/build/clean-root
root=$work/root
# The root as debootstrap left it, before any command ran there: the package is
# installed into a copy of it, so that nothing the test command installed can
# stand in for a dependency the package forgot.
pristine=$work/pristine
logs=$work/logs
mkdir -p "$work" "$logs"

# make_root DIR: a minimal Debian 12 root in DIR.
make_root() {
    local dir=$1
    rm -rf "$dir"
    echo "clean-root: making a minimal Debian 12 root in $dir" >&2
    # Made under a scratch name and renamed, so that a broken download leaves no root that looks whole.
    rm -rf "$dir.partial"
    debootstrap --variant=minbase bookworm "$dir.partial" http://deb.debian.org/debian >"$logs/debootstrap.log" 2>&1 || {
        echo "clean-root: debootstrap failed; see $logs/debootstrap.log" >&2
        exit 1
    }
    cat >"$dir.partial/etc/apt/sources.list" <<'LIST'
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
LIST
    touch "$dir.partial/.made"
    mv "$dir.partial" "$dir"
}

if [ "$fresh" -eq 1 ]; then
    rm -rf "$pristine"
fi
if [ "$package_only" -eq 0 ] && { [ "$fresh" -eq 1 ] || [ ! -f "$root/.made" ]; }; then
    make_root "$root"
    rm -rf "$pristine"
    cp -a "$root" "$pristine"
fi
# A root kept from a run before there was a pristine copy has been used: make one anew.
[ -f "$pristine/.made" ] || make_root "$pristine"

# Runs COMMAND in ROOT, in /root/FOLDER, as root's login would, in a mount and
# process namespace of its own: its mounts go when it ends, and so does every
# process it left behind (Xvfb servers, a program still running).
#   in_root ROOT FOLDER COMMAND
in_root() {
    unshare --mount --pid --fork --propagation private /bin/bash -c '
        set -e
        root=$1 folder=$2; shift 2
        mount -t proc proc "$root/proc"
        mount -t sysfs sys "$root/sys"
        mount --rbind /dev "$root/dev"
        mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
        mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
        cp /etc/resolv.conf "$root/etc/resolv.conf"
        exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            /bin/bash -c "cd /root/$folder && $*"
    ' in_root "$@"
}

# run NAME ROOT FOLDER COMMAND: runs it in the root, logs it, and prints its exit code and time.
results=()
run() {
    local name=$1 dir=$2 folder=$3 command=$4 started rc
    started=$(date +%s)
    echo "clean-root: $name: $command" >&2
    set +e
    in_root "$dir" "$folder" "$command" >"$logs/$name.log" 2>&1
    rc=$?
    set -e
    results+=("$name: exit $rc after $(( $(date +%s) - started )) s ($command; log $logs/$name.log)")
    return 0
}

# The package and the picture its tankflow-capture must draw: the newcomer's
# own, made by the test command in the root, or with --package-only this
# machine's.
package_root=$work/package-root
rm -rf "$package_root"
cp -a "$pristine" "$package_root"
if [ "$package_only" -eq 0 ]; then
    # The committed project, as a newcomer's clone would hold it.
    rm -rf "$root/root/tankflow"
    git clone --quiet --no-hardlinks "$project" "$root/root/tankflow"
    echo "clean-root: cloned $(git -C "$root/root/tankflow" log -1 --format='%h %s')" >&2

    run test "$root" tankflow "tools/test.sh"
    # The demo runs until it is stopped: 124, timeout's code for a command it
    # stopped, is a demo that was still running after a minute.
    run demo "$root" tankflow "timeout 60 xvfb-run -a tools/demo.sh"
    run reference "$root" tankflow "build/release/bin/tankflow-capture --frames 60 --out /root/reference.png"
    cp "$root"/root/tankflow/build/package/tankflow_*.deb "$root/root/reference.png" "$package_root/root/" || true
else
    shopt -s nullglob
    debs=(build/package/tankflow_*.deb)
    if [ ${#debs[@]} -eq 0 ] || [ ! -x build/release/bin/tankflow-capture ]; then
        echo "clean-root: --package-only needs tools/package.sh and the release build run first" >&2
        exit 2
    fi
    cp "${debs[0]}" "$package_root/root/"
    (cd "$package_root/root" && "$project/build/release/bin/tankflow-capture" --frames 60 --out reference.png)
fi
cp tools/package-in-root.sh tools/wait-for-window.sh "$package_root/root/"
run package "$package_root" . "./package-in-root.sh"

printf '%s\n' "${results[@]}"
failed=0
for line in "${results[@]}"; do
    case "$line" in
        "test: exit 0 "*|"demo: exit 124 "*|"reference: exit 0 "*|"package: exit 0 "*) ;;
        *) failed=1 ;;
    esac
done
exit "$failed"
