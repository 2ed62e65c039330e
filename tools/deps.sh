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
# Run as `tools/deps.sh web` to fetch what the web build needs, or source it for
# fetch_debian_source. Needs the network once; later runs find the folders.
set -euo pipefail

deps_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps=$deps_root/build/deps

# fetch_debian_source PACKAGE VERSION FOLDER: unpacks PACKAGE=VERSION into
# build/deps/FOLDER unless it is there already.
fetch_debian_source() {
    local package=$1 version=$2 folder=$3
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
    if ! (cd "$scratch" && apt-get "${options[@]}" source "$package=$version" >&2); then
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

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    case "${1:-}" in
        web) mkdir -p "$deps" && fetch_web_sources ;;
        *) echo "usage: tools/deps.sh web" >&2; exit 2 ;;
    esac
fi
