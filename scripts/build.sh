#!/usr/bin/env bash
# Builds the Release plug-in (VST3, LV2 and Standalone) and installs the VST3 into ~/.vst3 and
# the LV2 bundle into ~/.lv2, the folders Linux hosts scan for each user.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$repo_root/scripts/install-deps.sh" build

build_dir="$repo_root/build/release"
cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCHMARKS=OFF "${extra_cmake_args[@]}"
cmake --build "$build_dir" --parallel "$jobs" --target Velmora_VST3 Velmora_LV2 Velmora_Standalone velmora

artefacts="$build_dir/Velmora_artefacts/Release"
vst3_dir="${HOME}/.vst3"
mkdir -p "$vst3_dir"
rm -rf "$vst3_dir/Velmora.vst3"
cp -R "$artefacts/VST3/Velmora.vst3" "$vst3_dir/"
lv2_dir="${HOME}/.lv2"
mkdir -p "$lv2_dir"
rm -rf "$lv2_dir/Velmora.lv2"
cp -R "$artefacts/LV2/Velmora.lv2" "$lv2_dir/"

echo
echo "VST3 installed:   $vst3_dir/Velmora.vst3"
echo "VST3 built:       $artefacts/VST3/Velmora.vst3"
echo "LV2 installed:    $lv2_dir/Velmora.lv2"
echo "Standalone app:   $artefacts/Standalone/Velmora"
if [[ -x "$build_dir/bin/velmora" ]]; then
    echo "Offline tool:     $build_dir/bin/velmora"
fi
