#!/usr/bin/env bash
# Cross-builds Velmora for 64-bit Windows on Debian, without Windows: the VST3 bundle, the
# Standalone app and the offline tool, collected in build/windows/Velmora-win64 (printed at the
# end). It installs what it needs with apt and cross-builds the libraries Debian's JUCE expects
# from the system (cached between runs, see scripts/mingw-deps.sh).
#
# Environment: VELMORA_WINDOWS_BUILD_DIR (default build/windows in the repository),
#              VELMORA_WINDOWS_EXTRA_TARGETS (more targets to build, e.g. host_tests),
#              VELMORA_CMAKE_ARGS (extra CMake arguments, as for build.sh).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$repo_root/scripts/install-deps.sh" windows
deps="$("$repo_root/scripts/mingw-deps.sh" | tail -n 1)"

build_dir="${VELMORA_WINDOWS_BUILD_DIR:-$repo_root/build/windows}"
read -r -a extra_targets <<< "${VELMORA_WINDOWS_EXTRA_TARGETS:-}"

# Libraries found in an older dependency prefix stay in CMake's cache: start afresh when it moved.
fresh=()
if [[ -f "$build_dir/CMakeCache.txt" ]] &&
   ! grep -qx "VELMORA_MINGW_DEPS:[A-Z]*=$deps" "$build_dir/CMakeCache.txt"; then
    fresh=(--fresh)
fi

# Tests and benchmarks stay configured so that they can be cross-built too; only the targets named
# below are built.
cmake "${fresh[@]}" -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$repo_root/cmake/toolchains/mingw-w64-x86_64.cmake" \
      -DVELMORA_MINGW_DEPS="$deps" \
      -DVELMORA_BUILD_BENCHMARKS=ON "${extra_cmake_args[@]}"
cmake --build "$build_dir" --parallel "$jobs" \
      --target Velmora_VST3 Velmora_Standalone velmora "${extra_targets[@]}"

# One folder to copy to a Windows machine. Windows file names ignore case, so the offline tool
# (velmora.exe) lives in its own subfolder, apart from the Standalone app (Velmora.exe).
artefacts="$build_dir/Velmora_artefacts/Release"
dist="$build_dir/Velmora-win64"
rm -rf "$dist"
mkdir -p "$dist/cli"
cp -R "$artefacts/VST3/Velmora.vst3" "$dist/"
cp "$artefacts/Standalone/Velmora.exe" "$dist/"
cp "$build_dir/bin/velmora.exe" "$dist/cli/"

echo
echo "Windows (x64) build in $dist:"
echo "  VST3 bundle:      $dist/Velmora.vst3  (copy to C:\\Program Files\\Common Files\\VST3)"
echo "  Standalone app:   $dist/Velmora.exe"
echo "  Offline tool:     $dist/cli/velmora.exe"
