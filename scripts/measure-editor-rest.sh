#!/usr/bin/env bash
# What the plug-in costs at rest in a host: the built VST3 loaded through JUCE's VST3 hosting,
# silence playing in real time, first with no window, then with an empty window of the editor's
# size, then with the editor shown, on a private Xvfb display. Prints each thread's share of one
# core and its wake-ups for the three. A measurement for people, not a test: a busy machine moves
# the figures.
#
#   scripts/measure-editor-rest.sh [seconds]      (default 30)
#
# Environment: VELMORA_BUILD_DIR (default build/release).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$repo_root/scripts/install-deps.sh" test
seconds="${1:-30}"
build_dir="${VELMORA_BUILD_DIR:-$repo_root/build/release}"

if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
    cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${extra_cmake_args[@]}"
fi
cmake --build "$build_dir" --parallel "$jobs" --target Velmora_VST3 editor_rest_cpu

display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 50); do
    [[ -s "$display_file" ]] && break
    sleep 0.1
done
export DISPLAY=":$(head -n 1 "$display_file")"

tool="$(find "$build_dir/tests/host" -name editor_rest_cpu -type f | head -n 1)"
"$tool" --seconds "$seconds" --no-editor
"$tool" --seconds "$seconds" --empty-window
"$tool" --seconds "$seconds"
