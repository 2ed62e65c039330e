#!/usr/bin/env bash
# Builds the Debian package: the release build without test seams (preset
# "package"), installed under /usr into a staging root, with what Debian asks of
# a package around it — binaries stripped, manual pages and changelog
# compressed, the copyright file — and the run-time dependencies from
# dpkg-shlibdeps. Writes build/package/tankflow_<version>_<arch>.deb and prints
# its path. tools/check-package.sh checks it.
#   tools/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
umask 022

cmake --preset package >/dev/null
cmake --build --preset package

build=build/package
root=$build/debian/tankflow
rm -rf "$root" "$build/debian/files" "$build/debian/tankflow.substvars"
DESTDIR=$(pwd)/$root cmake --install "$build" >/dev/null
# dpkg-shlibdeps knows the package's root by its DEBIAN folder.
mkdir "$root/DEBIAN"

private=$root/usr/lib/tankflow
# As dh_strip does: the debug info and the compiler's notes go, the code stays.
for file in "$private"/*; do
    strip --remove-section=.comment --remove-section=.note --strip-unneeded "$file"
done
find "$root/usr/share/man" -type f -exec gzip -9n {} +

doc=$root/usr/share/doc/tankflow
mkdir -p "$doc"
{ grep -v '^#' packaging/debian/copyright.head; sed -n '5,$p' LICENSE | sed 's/^$/./; s/^/ /'; } >"$doc/copyright"
gzip -9n <"$build/debian/changelog" >"$doc/changelog.Debian.gz"
install -D -m 644 packaging/debian/tankflow.lintian-overrides "$root/usr/share/lintian/overrides/tankflow"

# The package's times are the changelog's, so that the same sources give the same package.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$build/debian/changelog" -S Timestamp)
export SOURCE_DATE_EPOCH
find "$root" -newermt "@$SOURCE_DATE_EPOCH" -print0 | xargs -0r touch --no-dereference --date="@$SOURCE_DATE_EPOCH"

(
    cd "$build"
    dpkg-shlibdeps -Tdebian/tankflow.substvars debian/tankflow/usr/lib/tankflow/*
    dpkg-gencontrol -ptankflow -Pdebian/tankflow -Tdebian/tankflow.substvars
)
(cd "$root" && find usr -type f -printf '%P\n' | LC_ALL=C sort | sed 's|^|usr/|' | xargs md5sum >DEBIAN/md5sums)
chmod 644 "$root/DEBIAN/md5sums"

version=$(dpkg-parsechangelog -l "$build/debian/changelog" -S Version)
deb=$build/tankflow_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb
rm -f "$build"/tankflow_*.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb.partial" >/dev/null
mv "$deb.partial" "$deb"
echo "$deb"
