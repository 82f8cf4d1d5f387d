#!/usr/bin/env bash
# Cross-builds for 64-bit Windows (mingw-w64, posix threads) the libraries that Debian's JUCE
# takes from the system instead of bundling them: libpng and libjpeg-turbo (from Debian's source
# packages; zlib comes from libz-mingw-w64-dev), libFLAC for the offline tool's FLAC support,
# GoogleTest (from Debian's googletest sources) for the cross-built tests, and Google Benchmark
# (from Debian's benchmark sources) for the cross-built benchmarks.
#
#   scripts/mingw-deps.sh      prints the install prefix as its last line
#
# The prefix is cached in VELMORA_MINGW_DEPS_CACHE (default ~/.cache/velmora-mingw-deps), so
# later runs and fresh clones reuse it; it is rebuilt when its key (the source versions, the
# compiler and this script) changes. Its path stays the same, so that compiler caches keep their
# hits for everything whose headers did not change.
# Needs the packages of `install-deps.sh windows`.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

toolchain="$repo_root/cmake/toolchains/mingw-w64-x86_64.cmake"
cache_root="${VELMORA_MINGW_DEPS_CACHE:-${HOME}/.cache/velmora-mingw-deps}"

log() { echo "$@" >&2; }

# apt-get source needs deb-src entries for the Debian archives apt already uses.
ensure_deb_src() {
    local list=/etc/apt/sources.list.d/velmora-deb-src.list
    local sudo_cmd=()
    [[ "$(id -u)" != "0" ]] && sudo_cmd=(sudo)
    if [[ -n "$(apt-get indextargets 'Created-By: Sources' 'Origin: Debian' 2>/dev/null)" ]]; then
        return
    fi
    local keyring=/usr/share/keyrings/debian-archive-keyring.gpg options=""
    [[ -f "$keyring" ]] && options="[signed-by=$keyring] "
    apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
            'Created-By: Packages' 'Origin: Debian' | sort -u |
        while read -r uri release component; do
            echo "deb-src ${options}${uri} ${release} ${component}"
        done | "${sudo_cmd[@]}" tee "$list" >/dev/null
    if [[ ! -s "$list" ]]; then
        log "No Debian archive found among apt's sources; cannot add deb-src entries."
        exit 1
    fi
    log "Added deb-src entries in $list"
    local attempt
    for attempt in 1 2 3 4 5; do
        "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq && return
        log "apt-get update failed (attempt $attempt); retrying"
        sleep 20
    done
    exit 1
}

# The versions of a source package that apt knows, newest first.
source_versions() {
    local sorted=() v i
    while read -r v; do
        for ((i = ${#sorted[@]}; i > 0; --i)); do
            dpkg --compare-versions "${sorted[i - 1]}" ge "$v" && break
            sorted[i]="${sorted[i - 1]}"
        done
        sorted[i]="$v"
    done < <(apt-cache showsrc --only-source "$1" | awk '/^Version:/ { print $2 }' | sort -u)
    printf '%s\n' "${sorted[@]}"
}

# Unpacks the newest version of a source package that the archive serves into the current folder
# (a security update's sources are not always served where its binaries are).
fetch_source() {
    local v
    for v in $(source_versions "$1"); do
        if apt-get source -qq --only-source "$1=$v" >"$1.fetch.log" 2>&1; then
            log "-- $1 $v"
            return
        fi
    done
    log "Could not fetch the sources of $1:"
    cat "$1.fetch.log" >&2
    exit 1
}

ensure_deb_src
png_versions="$(source_versions libpng1.6 | tr '\n' ' ')"
jpeg_versions="$(source_versions libjpeg-turbo | tr '\n' ' ')"
flac_versions="$(source_versions flac | tr '\n' ' ')"
benchmark_versions="$(source_versions benchmark | tr '\n' ' ')"
gtest_version="$(dpkg-query -W -f='${Version}' googletest)"
compiler="$(x86_64-w64-mingw32-gcc-posix -dumpfullversion) $(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev 2>/dev/null || true)"
if [[ -z "$png_versions" || -z "$jpeg_versions" || -z "$flac_versions" || -z "$benchmark_versions" ]]; then
    log "apt knows no sources for libpng1.6, libjpeg-turbo, flac or benchmark"
    exit 1
fi

key="$( { echo "png $png_versions jpeg $jpeg_versions flac $flac_versions gtest $gtest_version benchmark $benchmark_versions"
          echo "compiler $compiler"
          cat "${BASH_SOURCE[0]}" "$toolchain"; } | sha256sum | cut -c1-16)"
prefix="$cache_root/x86_64-w64-mingw32"

if [[ -f "$prefix/.key" && "$(cat "$prefix/.key")" == "$key" ]]; then
    log "Cross-built dependencies (cached): $prefix"
    echo "$prefix"
    exit 0
fi

work="$repo_root/build/mingw-deps-work"
staging="$prefix.partial"
rm -rf "$work" "$staging"
mkdir -p "$work" "$staging"

log "== Cross-building dependencies into $prefix"
(
    cd "$work"
    fetch_source libpng1.6
    fetch_source libjpeg-turbo
    fetch_source flac
    fetch_source benchmark
)
source_dir() { find "$work" -mindepth 1 -maxdepth 1 -type d -name "$1" | head -n 1; }

cross_cmake() {
    local src="$1" name="$2" started=$SECONDS
    shift 2
    cmake -S "$src" -B "$work/build-$name" -G Ninja -Wno-dev \
          -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVELMORA_MINGW_DEPS="$staging" \
          -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$staging" \
          -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/build-$name" --parallel "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 || {
        log "Building $name failed; the end of its log:"
        tail -n 40 "$work/$name.log" >&2
        exit 1
    }
    log "-- $name built in $((SECONDS - started)) s"
}

# The five are independent: build them side by side (their configure steps are mostly serial).
pids=()
cross_cmake "$(source_dir 'libpng1.6-*')" libpng \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON &
pids+=($!)
cross_cmake "$(source_dir 'libjpeg-turbo-*')" libjpeg \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF &
pids+=($!)
cross_cmake "$(source_dir 'flac-*')" flac \
    -DWITH_OGG=OFF -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DINSTALL_PKGCONFIG_MODULES=OFF \
    -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF &
pids+=($!)
cross_cmake /usr/src/googletest googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON &
pids+=($!)
# Debian's benchmark sources take their version from git, which unpacked sources lack.
cross_cmake "$(source_dir 'benchmark-*')" benchmark \
    -DGIT_VERSION=0.0.0 -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF \
    -DBENCHMARK_ENABLE_LTO=OFF -DBENCHMARK_INSTALL_DOCS=OFF &
pids+=($!)
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
if (( status )); then
    exit 1
fi

# JUCE asks for libjpeg's internal declarations too (JPEG_INTERNALS); Debian's libjpeg-dev
# installs jpegint.h for that, and so does this build.
cp "$(source_dir 'libjpeg-turbo-*')/jpegint.h" "$staging/include/"

# JUCE includes jpeglib.h inside a namespace after windows.h and then names
# jpeglibNamespace::boolean, so jconfig.h must declare `boolean` unconditionally, not only when
# windows.h (rpcndr.h) has not declared it yet. libjpeg-turbo's Windows jconfig.h does; make
# sure of it.
jconfig="$staging/include/jconfig.h"
if ! grep -q 'typedef unsigned char boolean;' "$jconfig"; then
    log "Expected libjpeg's Windows boolean typedef in $jconfig"
    exit 1
fi
sed -i -e '/#ifndef __RPCNDR_H__/d' -e '/typedef unsigned char boolean;/{n;/#endif/d}' "$jconfig"
if grep -q '__RPCNDR_H__' "$jconfig"; then
    log "Could not make libjpeg's boolean typedef unconditional in $jconfig"
    exit 1
fi

echo "$key" >"$staging/.key"
rm -rf "$prefix"
mv "$staging" "$prefix"
rm -rf "$work"
log "Cross-built dependencies: $prefix"
echo "$prefix"
