#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each one for a fixed time, starting from the seed corpus in fuzz/corpus/<harness>/.
#
#   scripts/fuzz.sh [seconds per harness, default 60]
#
# Environment: VELMORA_FUZZ_BUILD_DIR (default: build/fuzz in the repository),
#              VELMORA_FUZZ_JOBS (parallel compile jobs, default 2),
#              VELMORA_FUZZ_CONFIGURE=0 to reuse a build folder already configured with
#              -DVELMORA_BUILD_FUZZERS=ON (scripts/test.sh does this with its sanitizer build).
# Exits non-zero when a harness finds a crash, a sanitizer report, a leak, a timeout or a broken
# rule; the input that did it is kept under <build dir>/fuzz-artifacts/<harness>/.
set -euo pipefail

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "usage: $0 [seconds per harness]" >&2
    exit 2
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/common.sh" # ccache settings
build="${VELMORA_FUZZ_BUILD_DIR:-$root/build/fuzz}"
jobs="${VELMORA_FUZZ_JOBS:-2}"
harnesses=(fuzz_set_state fuzz_load_preset)

if [[ "${VELMORA_FUZZ_CONFIGURE:-1}" != "0" ]]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVELMORA_SANITIZE=ON \
        -DVELMORA_BUILD_FUZZERS=ON \
        -DVELMORA_BUILD_PLUGIN=OFF \
        -DVELMORA_BUILD_TOOLS=OFF \
        -DVELMORA_BUILD_TESTS=OFF \
        -DVELMORA_BUILD_BENCHMARKS=OFF \
        -DVELMORA_BUILD_HOST_TEST=OFF
fi
ninja -C "$build" -j "$jobs" "${harnesses[@]}"

status=0
for harness in "${harnesses[@]}"; do
    corpus="$build/fuzz-corpus/$harness"
    artifacts="$build/fuzz-artifacts/$harness"
    mkdir -p "$corpus" "$artifacts"

    echo "== $harness: ${seconds} s"
    if ! "$build/fuzz/$harness" "$corpus" "$root/fuzz/corpus/$harness" \
            -dict="$root/fuzz/dictionaries/velmora_state.dict" \
            -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$artifacts/" -print_final_stats=1; then
        echo "!! $harness found a problem; the input is in $artifacts/" >&2
        status=1
    fi
done

exit "$status"
