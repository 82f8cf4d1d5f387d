#!/usr/bin/env bash
# Builds the Release plug-in (VST3 and Standalone) and installs the VST3 into ~/.vst3.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$repo_root/scripts/install-deps.sh" build

build_dir="$repo_root/build/release"
cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCHMARKS=OFF "${extra_cmake_args[@]}"
cmake --build "$build_dir" --parallel "$jobs" --target Velmora_VST3 Velmora_Standalone velmora

artefacts="$build_dir/Velmora_artefacts/Release"
vst3_dir="${HOME}/.vst3"
mkdir -p "$vst3_dir"
rm -rf "$vst3_dir/Velmora.vst3"
cp -R "$artefacts/VST3/Velmora.vst3" "$vst3_dir/"

echo
echo "VST3 installed:   $vst3_dir/Velmora.vst3"
echo "VST3 built:       $artefacts/VST3/Velmora.vst3"
echo "Standalone app:   $artefacts/Standalone/Velmora"
if [[ -x "$build_dir/bin/velmora" ]]; then
    echo "Offline tool:     $build_dir/bin/velmora"
fi
