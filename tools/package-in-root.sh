#!/usr/bin/env bash
# Run by tools/clean-root.sh inside a copy of the pristine minimal Debian 12
# root, with the package, the build tree's picture and tools/wait-for-window.sh
# in /root: the package installed with apt-get must bring in everything its
# programs need (ldd finds every library, tankflow-capture draws the build
# tree's picture, tankflow-sim runs), then purged, with its dependencies, it
# must leave no file that was not there before, as piuparts checks; last, with
# an X server installed, tankflow shows its window. Each step is printed; the
# first failure ends it with a nonzero exit code.
set -euo pipefail
cd /root
export DEBIAN_FRONTEND=noninteractive
debs=(tankflow_*.deb)
deb=./${debs[0]}
step() { echo "== package-in-root: $*"; }

# The root's files, without what changes by itself as apt and dpkg work (the
# package lists and caches, logs, dpkg's and apt's own records), this run's own
# files in /root, and, as piuparts ignores them too, the backups the shadow
# tools make of /etc/passwd and its kin when a dependency's maintainer script
# adds a system user (dbus adds messagebus, and Debian keeps such users after a
# purge).
file_list() {
    find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp -o -path /run -o -path /root \
        -o -path /var/cache -o -path /var/log -o -path /var/lib/apt -o -path /var/lib/dpkg \
        -o -path /etc/passwd- -o -path /etc/group- -o -path /etc/shadow- -o -path /etc/gshadow- \) -prune -o -print |
        LC_ALL=C sort
}

step "apt-get update"
apt-get update -q
file_list >before.list

step "apt-get install $deb"
apt-get install -y -q "$deb"

step "ldd: every library of the programs and the module is found"
ldd /usr/lib/tankflow/* | tee ldd.txt
if grep "not found" ldd.txt; then exit 1; fi

step "tankflow-capture draws the build tree's picture"
(cd /tmp && tankflow-capture --frames 60 --out /root/package.png)
cmp package.png reference.png

step "tankflow-sim runs"
(cd /tmp && tankflow-sim --frames 50)

step "apt-get purge tankflow, and the dependencies it brought"
apt-get purge -y -q tankflow
apt-get autoremove --purge -y -q
file_list >after.list
if ! diff before.list after.list >left.diff; then
    echo "the root's files differ after the purge (> left behind, < gone):"
    cat left.diff
    exit 1
fi
echo "the same $(wc -l <after.list) files as before the install"

# Xvfb brings Mesa with it, so it is installed only now: earlier it would have
# hidden a missing dependency of the package.
step "tankflow shows its window (installed again, with Xvfb and xdotool)"
apt-get install -y -q "$deb" xvfb xauth xdotool
title=$(sed -n 's/^Name\[ja\]=//p' /usr/share/applications/tankflow.desktop)
(cd /tmp && xvfb-run -a /root/wait-for-window.sh 120 "$title" tankflow)
step "passed"
