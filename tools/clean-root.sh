#!/usr/bin/env bash
# A newcomer's machine, made on this one: a minimal Debian 12 root
# (debootstrap --variant=minbase bookworm) with Debian's and its security
# updates' archives, into which the committed project is cloned afresh and the
# README's commands are run as written: the test command, then the demo under
# xvfb-run for a minute. Each command's exit code is reported and its whole
# output kept in build/clean-root/logs/. The root is kept for the next run;
# --fresh makes it anew. Needs root, Debian's archive and tens of minutes, so it
# is not part of CI.
#   tools/clean-root.sh [--fresh]
set -euo pipefail
cd "$(dirname "$0")/.."
project=$(pwd)

fresh=0
case "${1:-}" in
    "") ;;
    --fresh) fresh=1 ;;
    *) echo "usage: tools/clean-root.sh [--fresh]" >&2; exit 2 ;;
esac
if [ "$(id -u)" -ne 0 ]; then
    echo "clean-root: needs root (debootstrap, chroot and mounts); run it with sudo" >&2
    exit 2
fi
tools/setup.sh clean-root

work=$project/build/clean-root
root=$work/root
logs=$work/logs
mkdir -p "$work" "$logs"

if [ "$fresh" -eq 1 ] || [ ! -f "$root/.made" ]; then
    rm -rf "$root"
    echo "clean-root: making a minimal Debian 12 root in $root" >&2
    # Made under a scratch name and renamed, so that a broken download leaves no root that looks whole.
    rm -rf "$root.partial"
    debootstrap --variant=minbase bookworm "$root.partial" http://deb.debian.org/debian >"$logs/debootstrap.log" 2>&1 || {
        echo "clean-root: debootstrap failed; see $logs/debootstrap.log" >&2
        exit 1
    }
    cat >"$root.partial/etc/apt/sources.list" <<'LIST'
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
LIST
    touch "$root.partial/.made"
    mv "$root.partial" "$root"
fi

# The committed project, as a newcomer's clone would hold it.
rm -rf "$root/root/tankflow"
git clone --quiet --no-hardlinks "$project" "$root/root/tankflow"
echo "clean-root: cloned $(git -C "$root/root/tankflow" log -1 --format='%h %s')" >&2

# Runs COMMAND in the root as root's login would, in a mount and process
# namespace of its own: its mounts go when it ends, and so does every process it
# left behind (Xvfb servers, a program still running).
in_root() {
    unshare --mount --pid --fork --propagation private /bin/bash -c '
        set -e
        root=$1; shift
        mount -t proc proc "$root/proc"
        mount -t sysfs sys "$root/sys"
        mount --rbind /dev "$root/dev"
        mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
        mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
        cp /etc/resolv.conf "$root/etc/resolv.conf"
        exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            /bin/bash -c "cd /root/tankflow && $*"
    ' in_root "$root" "$@"
}

# run NAME COMMAND: runs it in the root, logs it, and prints its exit code and time.
results=()
run() {
    local name=$1 command=$2 started rc
    started=$(date +%s)
    echo "clean-root: $name: $command" >&2
    set +e
    in_root "$command" >"$logs/$name.log" 2>&1
    rc=$?
    set -e
    results+=("$name: exit $rc after $(( $(date +%s) - started )) s ($command; log $logs/$name.log)")
    return 0
}

run test "tools/test.sh"
# The demo runs until it is stopped: 124, timeout's code for a command it
# stopped, is a demo that was still running after a minute.
run demo "timeout 60 xvfb-run -a tools/demo.sh"

printf '%s\n' "${results[@]}"
failed=0
for line in "${results[@]}"; do
    case "$line" in
        "test: exit 0 "*|"demo: exit 124 "*) ;;
        *) failed=1 ;;
    esac
done
exit "$failed"
