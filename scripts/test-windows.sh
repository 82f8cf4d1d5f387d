#!/usr/bin/env bash
# Cross-builds the Windows artefacts (scripts/build-windows.sh) and tests them under Wine,
# headless, on a private Xvfb display:
#   1. the VST3 module exports exactly GetPluginFactory, InitDll and ExitDll;
#   2. the cross-built test that hosts the VST3 (tests/host) loads Velmora.vst3: identity, the
#      sixteen parameters, audio through it, a state round trip;
#   2b. every unit suite (processor, dsp, tuner, presets, editor, tools), cross-built, passes;
#   3. velmora.exe processes a take with non-default settings and its output is bit-identical
#      to the Linux tool's (VELMORA_WINDOWS_TOLERANCE_DB=-120, say, accepts differences up to
#      that level instead);
#   3b. it processes and analyses takes named in Japanese, Greek and accented Latin, and names its
#      output the same way;
#   4. the Standalone app starts and shows the editor (a screenshot, checked at fixed points);
#   4b. what Windows UI Automation sees of it (tests/uia's client): what Wine's UI Automation
#      cannot answer is listed without failing the run; a wrong or missing answer fails it;
#   5. the audio path's benchmark, Linux and Windows in the same run: the Windows build takes the
#      four AVX lanes, within 15 % of the Linux build's speed.
# Exits non-zero on any failure. The results are kept in <Windows build folder>/test-output.
#
# Environment: VELMORA_WINDOWS_BUILD_DIR (default build/windows),
#              VELMORA_LINUX_BUILD_DIR (the native build whose velmora tool is the reference,
#              default build/test-release; configured and built here when missing).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_dir="${VELMORA_WINDOWS_BUILD_DIR:-$repo_root/build/windows}"
linux_dir="${VELMORA_LINUX_BUILD_DIR:-$repo_root/build/test-release}"
export VELMORA_WINDOWS_BUILD_DIR="$build_dir"

unit_suites=(processor_tests dsp_tests tuner_tests presets_tests editor_tests tools_tests)
VELMORA_WINDOWS_EXTRA_TARGETS="host_tests velmora_bench uia_client ${unit_suites[*]}" "$repo_root/scripts/build-windows.sh"

dist="$build_dir/Velmora-win64"
vst3_dll="$dist/Velmora.vst3/Contents/x86_64-win/Velmora.vst3"
out="$build_dir/test-output"
rm -rf "$out"
mkdir -p "$out"

failures=()
fail() { echo "!! $*" >&2; failures+=("$*"); }

# ImageMagick's convert, by its Debian path (another `convert` may come first on PATH).
convert=/usr/bin/convert

# --- Wine, on a private headless X display ---------------------------------------------------
export WINEPREFIX="$build_dir/wine"
export WINEDEBUG=-all
export WINEARCH=win64
# No Mono or Gecko: nothing here needs .NET or a browser, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="

xvfb_pid=""
cleanup() {
    wineserver -k 2>/dev/null || true
    if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

display_file="$out/xvfb-display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$display_file" 2>"$out/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s "$display_file" ]] && break
    sleep 0.1
done
if [[ ! -s "$display_file" ]]; then
    echo "Xvfb did not start:" >&2
    cat "$out/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(cat "$display_file")"

if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    echo "== Creating the Wine prefix $WINEPREFIX"
    timeout 300 wineboot -i >"$out/wineboot.log" 2>&1
    timeout 300 wineserver -w
fi
winpath() { echo "Z:${1//\//\\}"; }

# --- 1. The module's exports -------------------------------------------------------------------
echo "== Exports of $vst3_dll"
exports="$(x86_64-w64-mingw32-objdump -p "$vst3_dll" |
           awk '/^\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
                table && /^\t\[/ { print $NF; next }
                { table = 0 }' | sort | tr '\n' ' ')"
echo "   $exports"
if [[ "$exports" != "ExitDll GetPluginFactory InitDll " ]]; then
    fail "the VST3 module exports '$exports', not exactly ExitDll GetPluginFactory InitDll"
fi

# Nothing but Windows' own DLLs may be needed beside the programs: the compiler's runtime and the
# libraries are linked statically.
for binary in "$vst3_dll" "$dist/Velmora.exe" "$dist/cli/velmora.exe"; do
    imports="$(x86_64-w64-mingw32-objdump -p "$binary" | awk '/DLL Name:/ { print $3 }' | tr '\n' ' ')"
    if grep -Eiq '(^| )(lib[^ ]*|zlib1)\.dll' <<<"$imports"; then
        fail "$(basename "$binary") needs DLLs that Windows does not have: $imports"
    fi
done

# The four AVX lanes run in the Windows build because no vector move there demands 32-byte
# alignment, which Windows' 16-byte aligned stack does not give GCC's spills (see source/CMakeLists.txt).
for binary in "$vst3_dll" "$dist/cli/velmora.exe"; do
    if x86_64-w64-mingw32-objdump -d --no-show-raw-insn "$binary" | grep -Eq 'vmov(apd|aps|dqa)[[:space:]].*%ymm'; then
        fail "$(basename "$binary") has vector moves that demand 32-byte alignment"
    fi
done

# --- 2. Hosting the Windows VST3 -------------------------------------------------------------
echo "== Hosting Velmora.vst3 under Wine (tests/host, cross-built)"
if ! timeout 600 wine "$build_dir/tests/host/host_tests.exe" \
        --gtest_output="xml:$(winpath "$out/host_tests.xml")" 2>&1 | tr -d '\r' | tee "$out/host_tests.log"; then
    fail "the hosting test failed under Wine"
fi
# wine's exit status is the program's; make sure the tests ran at all.
if ! grep -q '^\[  PASSED  \] [1-9]' "$out/host_tests.log"; then
    fail "the hosting test did not report passing tests"
fi

# --- 2b. Every unit suite, cross-built ----------------------------------------------------------
# Each suite in one Wine process (as CTest would run each test in its own, at many times the cost).
for suite in "${unit_suites[@]}"; do
    exe="$(find "$build_dir/tests" -name "$suite.exe" | head -n 1)"
    echo "== $suite under Wine"
    if ! VELMORA_TEST=1 timeout 900 wine "$exe" --gtest_brief=1 --gtest_output="xml:$(winpath "$out/$suite.xml")" \
            2>&1 | tr -d '\r' >"$out/$suite.log"; then
        fail "$suite failed under Wine"
    fi
    grep -E '^\[  (PASSED|FAILED|SKIPPED) +\]|Failure$|^\[==========\] [0-9]+ tests' "$out/$suite.log" | sed 's/^/   /' | head -n 20
    if ! grep -q '^\[  PASSED  \] [1-9]' "$out/$suite.log"; then
        fail "$suite did not report passing tests under Wine (log: $out/$suite.log)"
    fi
done

# The checksum tests' four-lane cases skip on a processor without AVX. This one has it, so under
# Wine they must have run: the Windows build takes the four AVX lanes, bit for bit as the others.
if grep -qw avx /proc/cpuinfo; then
    for suite in dsp_tests processor_tests; do
        if ! python3 - "$out/$suite.xml" <<'PY'
import sys, xml.etree.ElementTree as ET
cases = [c for c in ET.parse(sys.argv[1]).iter("testcase") if c.get("name") == "FourLanesGiveTheSameNumbers"]
sys.exit(0 if cases and all(c.get("result") == "completed" and c.find("skipped") is None
                            and c.find("failure") is None for c in cases) else 1)
PY
        then
            fail "$suite: the four-lane checksum case did not run and pass under Wine"
        fi
    done
fi

# --- 3. The offline tool against the Linux build --------------------------------------------
echo "== velmora.exe against the Linux velmora"
if [[ ! -f "$linux_dir/CMakeCache.txt" ]]; then
    cmake -S "$repo_root" -B "$linux_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${extra_cmake_args[@]}"
fi
cmake --build "$linux_dir" --parallel "$jobs" --target velmora velmora_bench

settings=(--set input=3 --set output=-2 --set threshold=-42 --set speed=35 --set gateMode=Smooth
          --set lowHz=95 --set "lowSlope=24 dB/oct" --set mudHz=280 --set mudDb=-4.5
          --set highHz=7200 --set "highSlope=48 dB/oct")
python3 "$repo_root/scripts/wavtool.py" make-di "$out/take.wav"
"$linux_dir/bin/velmora" process "$out/take.wav" "$out/linux.wav" --float "${settings[@]}" >"$out/linux-tool.log"
if ! timeout 300 wine "$dist/cli/velmora.exe" process "$(winpath "$out/take.wav")" "$(winpath "$out/windows.wav")" \
        --float "${settings[@]}" >"$out/windows-tool.log" 2>&1; then
    fail "velmora.exe process failed: $(tr -d '\r' <"$out/windows-tool.log")"
elif ! python3 "$repo_root/scripts/wavtool.py" compare "$out/linux.wav" "$out/windows.wav" \
        ${VELMORA_WINDOWS_TOLERANCE_DB:+--tolerance-db "$VELMORA_WINDOWS_TOLERANCE_DB"} | tee "$out/compare.txt"; then
    fail "velmora.exe's output differs from the Linux tool's: $(cat "$out/compare.txt")"
fi

# --- 3b. File names in any script ---------------------------------------------------------------
# Wine hands the program the command line converted from this locale: make it UTF-8 whatever CI's is.
echo "== velmora.exe with file names in Japanese, Greek and accented Latin"
names="$out/names"
mkdir -p "$names"
for stem in "ギター録音 テイク1" "Κιθάρα λήψη" "Prise ré-équilibrée, Müller-Øst"; do
    cp "$out/take.wav" "$names/$stem.wav"
    if ! LC_ALL=C.UTF-8 timeout 300 wine "$dist/cli/velmora.exe" process "$(winpath "$names/$stem.wav")" \
            "$(winpath "$names/$stem (prepped).wav")" --float "${settings[@]}" >"$names/process.log" 2>&1; then
        fail "velmora.exe process '$stem.wav' failed: $(tr -d '\r' <"$names/process.log")"
    elif ! python3 "$repo_root/scripts/wavtool.py" compare "$out/linux.wav" "$names/$stem (prepped).wav" >/dev/null; then
        fail "velmora.exe's output '$stem (prepped).wav' differs from the Linux tool's"
    fi
    if ! LC_ALL=C.UTF-8 timeout 300 wine "$dist/cli/velmora.exe" analyze "$(winpath "$names/$stem.wav")" --json \
            --png "$(winpath "$names/$stem.png")" >"$names/report.json" 2>"$names/analyze.log"; then
        fail "velmora.exe analyze '$stem.wav' failed: $(tr -d '\r' <"$names/analyze.log")"
    elif [[ ! -s "$names/$stem.png" ]] ||
         ! python3 -c 'import json, sys; sys.exit(json.load(open(sys.argv[1], encoding="utf-8"))["file"] != sys.argv[2])' \
             "$names/report.json" "$stem.wav"; then
        fail "velmora.exe analyze '$stem.wav' did not name the take or write '$stem.png'"
    else
        echo "   $stem: processed, analysed, plotted"
    fi
done

# --- 4. The Standalone app's window ------------------------------------------------------------
echo "== Standalone Velmora.exe under Xvfb"
# A fresh start: no window position or audio settings left from an earlier run.
rm -rf "$WINEPREFIX/drive_c/users/$(whoami)/AppData/Roaming/Velmora"
wine "$dist/Velmora.exe" >"$out/standalone.log" 2>&1 &
standalone_pid=$!
shown=0
for _ in $(seq 60); do
    sleep 1
    if ! kill -0 "$standalone_pid" 2>/dev/null; then
        break
    fi
    xwd -root -silent >"$out/standalone.xwd" || continue
    "$convert" xwd:"$out/standalone.xwd" -depth 8 ppm:"$out/standalone.ppm" 2>/dev/null || continue
    if python3 "$repo_root/scripts/check-editor-shot.py" "$out/standalone.ppm" >"$out/standalone-check.txt" 2>&1; then
        shown=1
        break
    fi
done
"$convert" xwd:"$out/standalone.xwd" "$out/standalone.png" 2>/dev/null || true
rm -f "$out/standalone.xwd" "$out/standalone.ppm"
cat "$out/standalone-check.txt" 2>/dev/null | sed 's/^/   /' || true
if [[ "$shown" != 1 ]]; then
    fail "the Standalone app did not show the editor (last screenshot: $out/standalone.png)"
else
    echo "   the editor shows (screenshot: $out/standalone.png)"
fi
kill "$standalone_pid" 2>/dev/null || true
wineserver -k 2>/dev/null || true

# --- 4b. What UI Automation sees of the Standalone app ---------------------------------------
# The client reads the window's tree as a screen reader does, checks it and acts on a button, a
# knob and a switch (see the README's accessibility section). Its exit status: 0 all proved;
# 2 UI Automation could not answer some calls (Wine 8.0 has no IUIAutomation object and no pattern
# functions, so the client reads through the node functions and acts on nothing), which is listed
# but does not fail the run; 1 an answer was wrong or missing, 3 no window or no UI Automation.
echo "== UI Automation client against the Standalone"
rm -rf "$WINEPREFIX/drive_c/users/$(whoami)/AppData/Roaming/Velmora"
wine "$dist/Velmora.exe" >"$out/uia-standalone.log" 2>&1 &
uia_app_pid=$!
uia_status=0
# Into a file, not a pipe: the COM services the client starts keep a pipe open until Wine stops.
timeout 180 wine "$build_dir/tests/uia/uia_client.exe" --wait-seconds 60 --time-limit 30 >"$out/uia-raw.log" 2>&1 ||
    uia_status=$?
tr -d '\r' <"$out/uia-raw.log" >"$out/uia.log"
grep -E '^  (ok|FAILED|unavailable) |^Checks:' "$out/uia.log" | sed 's/^/   /' || true
case "$uia_status" in
    0) echo "   UI Automation sees and works every control checked (log: $out/uia.log)" ;;
    2) echo "   UI Automation here could not answer these calls (succeeded / failed, first failure):"
       grep -E '/ +[1-9][0-9]* ' "$out/uia.log" | sed 's/^ */     /' || true
       echo "   nothing it answered was wrong (log: $out/uia.log)" ;;
    *) fail "the UI Automation client found a fault or could not run (status $uia_status, log: $out/uia.log)" ;;
esac
kill "$uia_app_pid" 2>/dev/null || true
wineserver -k 2>/dev/null || true

# --- 5. The audio path's speed, Linux and Windows in the same run ----------------------------------
# Two rounds, each Linux then Windows, three repetitions each, so that a busy machine slows both;
# the best CPU time per frame of each is compared. The Windows build must run the four lanes, and
# within 15 % of the Linux build's four lanes.
echo "== BM_ProcessBlock (four lanes) and BM_ProcessBlockTwoLanes: Linux, and Windows under Wine"
bench_args=(--benchmark_filter='^BM_ProcessBlock(TwoLanes)?$' --benchmark_repetitions=3 --benchmark_format=json)
for round in 1 2; do
    "$linux_dir/bench/velmora_bench" "${bench_args[@]}" >"$out/bench-linux-$round.json" 2>/dev/null ||
        fail "the Linux benchmark did not run"
    timeout 600 wine "$build_dir/bench/velmora_bench.exe" "${bench_args[@]}" 2>/dev/null | tr -d '\r' \
        >"$out/bench-windows-$round.json" || fail "the Windows benchmark did not run under Wine"
done
has_avx=0
grep -qw avx /proc/cpuinfo && has_avx=1
if ! python3 - "$out" "$has_avx" <<'PY' | tee "$out/bench.txt"
import glob, json, sys
best, lanes = {}, {}
for path in sorted(glob.glob(sys.argv[1] + "/bench-*-*.json")):
    system = path.rsplit("/", 1)[1].split("-")[1]
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") == "iteration":
            key = (system, b["run_name"])
            best[key] = min(best.get(key, float("inf")), b["ns_per_frame"])
            lanes[key] = b.get("lanes")
ok = True
for name in ("BM_ProcessBlock", "BM_ProcessBlockTwoLanes"):
    linux, windows = best.get(("linux", name)), best.get(("windows", name))
    if not (linux and windows):
        print(f"   {name}: no figure"); ok = False; continue
    print(f"   {name:24} Linux {linux:6.1f} ns/frame ({lanes[('linux', name)]:.0f} lanes)   "
          f"Windows (Wine) {windows:6.1f} ns/frame ({lanes[('windows', name)]:.0f} lanes)   {100 * (windows / linux - 1):+.0f} %")
if sys.argv[2] == "1" and lanes.get(("windows", "BM_ProcessBlock")) != 4:
    print("   the Windows build did not take the four lanes"); ok = False
elif best.get(("windows", "BM_ProcessBlock"), 0) > 1.15 * best.get(("linux", "BM_ProcessBlock"), 0):
    print("   the Windows four lanes are more than 15 % slower than Linux's"); ok = False
sys.exit(0 if ok else 1)
PY
then
    fail "the Windows audio path is not as fast as the Linux one (see $out/bench.txt)"
fi

if (( ${#failures[@]} )); then
    echo
    echo "Windows tests: ${#failures[@]} failed:"
    printf '  - %s\n' "${failures[@]}"
    exit 1
fi
echo "Windows tests passed."
