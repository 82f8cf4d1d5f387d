#!/usr/bin/env bash
# The tuner's full accuracy benchmark: writes the synthetic material (about 800 plucked notes over
# silence, mains hum on and off the grid, buzz and noise, with note ends, string changes, chords
# and quiet notes) and the recorded material (about 1,700 notes of sampled guitars and basses,
# rendered with fluidsynth and timidity) into scratch folders and prints the harness's table per
# condition for each. Not run in CI; the quick sets are regression tests.
#
# Usage: bench/tuner-accuracy.sh [path/to/velmora-lab] [folder]
set -euo pipefail
tool="${1:-build/rel/bin/velmora-lab}"
folder="${2:-$(mktemp -d)}"
"$tool" make-material "$folder/synthetic"
"$tool" make-material "$folder/recorded" --recorded
echo "Synthetic strings"
"$tool" score "$folder/synthetic/truth.csv"
echo "Recorded instruments"
"$tool" score "$folder/recorded/truth.csv"
