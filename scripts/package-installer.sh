#!/usr/bin/env bash
# Builds the Windows installer Velmora-<version>-win64-setup.exe with NSIS (makensis), with a
# .sha256 file beside it, in build/packages (printed at the end), from the cross-built Windows
# programs (scripts/build-windows.sh). packaging/windows/velmora.nsi says what it installs where.
# The installer is reproducible: the same build makes the same file (no file times are stored, and
# makensis is given a fixed date for its own header). scripts/check-installer.sh tests it under Wine.
#
# Environment: VELMORA_WINDOWS_BUILD_DIR (default build/windows; built with build-windows.sh),
#              VELMORA_PACKAGE_DIR (default build/packages).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

windows_dir="${VELMORA_WINDOWS_BUILD_DIR:-$repo_root/build/windows}"
package_dir="${VELMORA_PACKAGE_DIR:-$repo_root/build/packages}"
mkdir -p "$package_dir"

VELMORA_WINDOWS_BUILD_DIR="$windows_dir" "$repo_root/scripts/build-windows.sh" >&2
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$windows_dir/CMakeCache.txt")"
[[ -n "$version" ]] || { echo "No project version in $windows_dir/CMakeCache.txt" >&2; exit 1; }
epoch="$(git -C "$repo_root" log -1 --format=%ct 2>/dev/null || echo 315532800)"

stage="$package_dir/installer-staging"
rm -rf "$stage"
mkdir -p "$stage"
dist="$windows_dir/Velmora-win64"
cp -R "$dist/Velmora.vst3" "$dist/Velmora.exe" "$dist/cli" "$stage/"
# binutils stamps a PE file it writes with the time, unless SOURCE_DATE_EPOCH names one.
SOURCE_DATE_EPOCH="$epoch" x86_64-w64-mingw32-strip --strip-unneeded "$stage/Velmora.exe" "$stage/cli/velmora.exe" \
    "$stage/Velmora.vst3/Contents/x86_64-win/Velmora.vst3"
# The licence page shows the GPL, with Windows' line ends.
sed 's/$/\r/' "$repo_root/LICENSE" >"$stage/LICENSE.txt"

name="Velmora-$version-win64-setup.exe"
SOURCE_DATE_EPOCH="$epoch" makensis -V2 -INPUTCHARSET UTF8 \
    -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$package_dir/$name.partial" \
    "$repo_root/packaging/windows/velmora.nsi" >&2
mv "$package_dir/$name.partial" "$package_dir/$name"
(cd "$package_dir" && sha256sum "$name" >"$name.sha256")
rm -rf "$stage"

echo "  $package_dir/$name"
echo "    sha256 $(cut -d' ' -f1 "$package_dir/$name.sha256")"
