#!/usr/bin/env bash
# The tuner's full accuracy benchmark: writes the synthetic material (about 600 plucked notes over
# silence, mains hum and noise, with note ends and string changes) into a scratch folder and
# prints the harness's table per condition. Not run in CI; the quick set is a regression test.
#
# Usage: bench/tuner-accuracy.sh [path/to/velmora] [folder]
set -euo pipefail
tool="${1:-build/rel/bin/velmora}"
folder="${2:-$(mktemp -d)}"
"$tool" tune --make-material "$folder"
"$tool" tune --truth "$folder/truth.csv"
