#!/usr/bin/env bash
# Builds the downloads: Velmora-<version>-win64.zip and Velmora-<version>-linux-x86_64.tar.gz,
# each with a .sha256 file beside it, in build/packages (printed at the end).
#
#   scripts/package.sh [all|windows|linux]     (default: all)
#
# Each archive holds one folder, Velmora-<version>-<platform>/, with the VST3 bundle (and on Linux
# the LV2 bundle), the Standalone app, the offline tool, a plain-text read-me (packaging/README-<platform>.txt) and
# licences/: Velmora's own licence (LICENSE) and those of the code built into the programs, taken
# from Debian's copyright files. The version is the CMake project's. The archives are
# reproducible: entries sorted, dated at the last commit, owned by nobody in particular.
# scripts/check-package.py checks them.
#
# Environment: VELMORA_LINUX_BUILD_DIR (default build/release; configured here when missing),
#              VELMORA_WINDOWS_BUILD_DIR (default build/windows; built with build-windows.sh),
#              VELMORA_PACKAGE_DIR (default build/packages).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

which_packages="${1:-all}"
case "$which_packages" in all|windows|linux) ;; *) echo "usage: $0 [all|windows|linux]" >&2; exit 2 ;; esac

linux_dir="${VELMORA_LINUX_BUILD_DIR:-$repo_root/build/release}"
windows_dir="${VELMORA_WINDOWS_BUILD_DIR:-$repo_root/build/windows}"
package_dir="${VELMORA_PACKAGE_DIR:-$repo_root/build/packages}"
mkdir -p "$package_dir"

# The CMake project's version, as configured in a build folder.
project_version() {
    local version
    version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt")"
    if [[ -z "$version" ]]; then
        echo "No project version in $1/CMakeCache.txt" >&2
        exit 1
    fi
    echo "$version"
}

# JUCE's modules folder and licence text for a build folder: Debian's package, or the checkout
# named by VELMORA_JUCE_DIR.
juce_checkout() { sed -n 's/^VELMORA_JUCE_DIR:PATH=//p' "$1/CMakeCache.txt"; }

need_file() {
    if [[ ! -s "$1" ]]; then
        echo "Missing licence text: $1" >&2
        exit 1
    fi
}

# collect_licences <build folder> <licences folder> [windows]
collect_licences() {
    local build="$1" dest="$2" platform="${3:-}" juce modules vst3 f
    mkdir -p "$dest"
    need_file "$repo_root/LICENSE"
    cp "$repo_root/LICENSE" "$dest/Velmora-GPL-3.0.txt"

    juce="$(juce_checkout "$build")"
    if [[ -n "$juce" ]]; then
        modules="$juce/modules"
        need_file "$juce/LICENSE.md"
        cp "$juce/LICENSE.md" "$dest/JUCE.txt"
    else
        modules=/usr/share/juce/modules
        need_file /usr/share/doc/juce-modules-source/copyright
        cp /usr/share/doc/juce-modules-source/copyright "$dest/JUCE.txt"
    fi
    # The SDK's own licence, then the BSD licence its base and public.sdk parts carry.
    vst3="$(find "$modules" -maxdepth 3 -type d -path '*/format_types/VST3_SDK' | head -n 1)"
    for f in LICENSE.txt base/LICENSE.txt; do
        need_file "$vst3/$f"
    done
    { cat "$vst3/LICENSE.txt"; echo; echo "base/ and public.sdk/:"; cat "$vst3/base/LICENSE.txt"; } \
        >"$dest/VST3_SDK.txt"

    if [[ "$platform" == windows ]]; then
        # Linked statically into the Windows programs (scripts/mingw-deps.sh builds the first
        # four from the same Debian sources these files describe).
        local name package
        for name in libpng:libpng16-16 libjpeg-turbo:libjpeg62-turbo zlib:libz-mingw-w64 \
                    libFLAC:libflac12 mingw-w64-runtime:mingw-w64-common \
                    GCC-runtime-library-exception:gcc-mingw-w64-base; do
            package="${name#*:}"
            need_file "/usr/share/doc/$package/copyright"
            cp "/usr/share/doc/$package/copyright" "$dest/${name%%:*}.txt"
        done
    fi
}

# make_archive <staging folder> <folder name inside it> <archive path>
make_archive() {
    local epoch
    epoch="$(git -C "$repo_root" log -1 --format=%ct 2>/dev/null || echo 315532800)"
    python3 - "$1" "$2" "$3" "$epoch" <<'PY'
import gzip, io, os, sys, tarfile, time, zipfile
root, top, archive, epoch = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
paths = []
for folder, dirs, files in os.walk(os.path.join(root, top)):
    dirs.sort()
    for name in sorted(dirs + files):
        paths.append(os.path.join(folder, name))
paths.sort(key=lambda p: os.path.relpath(p, root))
tmp = archive + ".partial"
if archive.endswith(".zip"):
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for p in paths:
            rel = os.path.relpath(p, root)
            is_dir = os.path.isdir(p)
            info = zipfile.ZipInfo(rel + ("/" if is_dir else ""), stamp)
            mode = 0o755 if is_dir or os.access(p, os.X_OK) else 0o644
            info.external_attr = ((0o040000 if is_dir else 0o100000) | mode) << 16 | (0x10 if is_dir else 0)
            info.compress_type = zipfile.ZIP_STORED if is_dir else zipfile.ZIP_DEFLATED
            z.writestr(info, b"" if is_dir else open(p, "rb").read())
else:
    def clean(info):
        info.uid = info.gid = 0
        info.uname = info.gname = ""
        info.mtime = epoch
        info.mode = 0o755 if info.isdir() or info.mode & 0o100 else 0o644
        return info
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.PAX_FORMAT) as t:
        for p in [os.path.join(root, top)] + paths:
            t.add(p, arcname=os.path.relpath(p, root), recursive=False, filter=clean)
    with open(tmp, "wb") as f, gzip.GzipFile(fileobj=f, mode="wb", mtime=0, filename="") as g:
        g.write(raw.getvalue())
os.replace(tmp, archive)
PY
    (cd "$(dirname "$3")" && sha256sum "$(basename "$3")" >"$(basename "$3").sha256")
    echo "  $3"
    echo "    sha256 $(cut -d' ' -f1 "$3.sha256")"
}

# stage <platform name> <build folder> -> the folder name, in $staging/<name>
stage() {
    local name="Velmora-$2-$1"
    rm -rf "$staging/$name"
    mkdir -p "$staging/$name"
    sed "s/@VERSION@/$2/g" "$repo_root/packaging/README-$1.txt" >"$staging/$name/README.txt"
    echo "$name"
}

staging="$package_dir/staging"
made=()

if [[ "$which_packages" != linux ]]; then
    VELMORA_WINDOWS_BUILD_DIR="$windows_dir" "$repo_root/scripts/build-windows.sh" >&2
    version="$(project_version "$windows_dir")"
    name="$(stage win64 "$version")"
    dist="$windows_dir/Velmora-win64"
    cp -R "$dist/Velmora.vst3" "$dist/Velmora.exe" "$dist/cli" "$staging/$name/"
    # binutils stamps a PE file it writes with the time, unless SOURCE_DATE_EPOCH names one.
    SOURCE_DATE_EPOCH="$(git -C "$repo_root" log -1 --format=%ct 2>/dev/null || echo 315532800)" \
        x86_64-w64-mingw32-strip --strip-unneeded "$staging/$name/Velmora.exe" "$staging/$name/cli/velmora.exe" \
        "$staging/$name/Velmora.vst3/Contents/x86_64-win/Velmora.vst3"
    # Windows' own line ends for the texts people open in Notepad.
    sed -i 's/$/\r/' "$staging/$name/README.txt"
    collect_licences "$windows_dir" "$staging/$name/licences" windows
    made+=("$(make_archive "$staging" "$name" "$package_dir/$name.zip")")
fi

if [[ "$which_packages" != windows ]]; then
    if [[ ! -f "$linux_dir/CMakeCache.txt" ]]; then
        cmake -S "$repo_root" -B "$linux_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
              -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCHMARKS=OFF "${extra_cmake_args[@]}" >&2
    fi
    cmake --build "$linux_dir" --parallel "$jobs" --target Velmora_VST3 Velmora_LV2 Velmora_Standalone velmora >&2
    version="$(project_version "$linux_dir")"
    name="$(stage linux-x86_64 "$version")"
    artefacts="$linux_dir/Velmora_artefacts/Release"
    cp -R "$artefacts/VST3/Velmora.vst3" "$artefacts/LV2/Velmora.lv2" "$artefacts/Standalone/Velmora" \
          "$linux_dir/bin/velmora" "$staging/$name/"
    strip --strip-unneeded "$staging/$name/Velmora" "$staging/$name/velmora" \
          "$staging/$name/Velmora.vst3/Contents/x86_64-linux/Velmora.so" \
          "$staging/$name/Velmora.lv2/libVelmora.so"
    collect_licences "$linux_dir" "$staging/$name/licences"
    made+=("$(make_archive "$staging" "$name" "$package_dir/$name.tar.gz")")
fi

rm -rf "$staging"
echo
echo "Packages in $package_dir:"
printf '%s\n' "${made[@]}"
