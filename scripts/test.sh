#!/usr/bin/env bash
# Builds and runs every test: a Release configuration (unit tests, the hosted-VST3 test and the
# benchmarks' build), then the same tests under AddressSanitizer + UndefinedBehaviorSanitizer
# with clang, the state, preset and tuner suites under ThreadSanitizer, a bounded fuzzing run of the state and preset parsers (VELMORA_FUZZ_SECONDS
# per harness, default 60), and last the Windows build, cross-compiled and tested under Wine
# (scripts/test-windows.sh; VELMORA_WINDOWS_TESTS=0 leaves it out), then the downloads are made
# and checked (scripts/package.sh, scripts/check-package.py), last the LV2 bundle is listed and
# described by lilv's tools (scripts/check-lv2.sh; tests/host/lv2 hosts it in the Release tests)
# and the Debian package is made, installed, used and removed (scripts/package-deb.sh,
# scripts/check-deb.sh), and with the Windows build the installer is made and tested under Wine
# (scripts/package-installer.sh, scripts/check-installer.sh). Exits non-zero on any failure.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$repo_root/scripts/install-deps.sh" test

# Headless text rendering needs fontconfig's cache; ctest runs without a display.
unset DISPLAY || true

echo "== Release configuration =="
release_dir="$repo_root/build/test-release"
cmake -S "$repo_root" -B "$release_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_WARNINGS_AS_ERRORS=ON "${extra_cmake_args[@]}"
cmake --build "$release_dir" --parallel "$jobs"
ctest --test-dir "$release_dir" --output-on-failure --parallel "$jobs" --timeout 600

# A sanitized plug-in module could only load into a sanitized host, so this configuration builds
# the code and its tests but not the plug-in formats.
echo "== AddressSanitizer + UndefinedBehaviorSanitizer configuration =="
asan_dir="$repo_root/build/test-asan"
CC=clang CXX=clang++ cmake -S "$repo_root" -B "$asan_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVELMORA_SANITIZE=ON -DVELMORA_BUILD_FUZZERS=ON -DVELMORA_BUILD_PLUGIN=OFF -DVELMORA_BUILD_HOST_TEST=OFF \
      -DVELMORA_BUILD_BENCHMARKS=OFF -DVELMORA_WARNINGS_AS_ERRORS=ON "${extra_cmake_args[@]}"
cmake --build "$asan_dir" --parallel "$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$repo_root/tests/support/lsan.supp:print_suppressions=0"
ctest --test-dir "$asan_dir" --output-on-failure --parallel "$jobs" --timeout 900

# Only the suites where threads meet: the state and preset tests (with the host-thread stress
# test) and the tuner's capture and analysis thread.
echo "== ThreadSanitizer configuration (state, presets and tuner) =="
tsan_dir="$repo_root/build/test-tsan"
CC=clang CXX=clang++ cmake -S "$repo_root" -B "$tsan_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVELMORA_SANITIZE_THREAD=ON -DVELMORA_BUILD_PLUGIN=OFF -DVELMORA_BUILD_HOST_TEST=OFF \
      -DVELMORA_BUILD_BENCHMARKS=OFF -DVELMORA_BUILD_TOOLS=OFF -DVELMORA_WARNINGS_AS_ERRORS=ON "${extra_cmake_args[@]}"
cmake --build "$tsan_dir" --parallel "$jobs" --target presets_tests tuner_tests
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$repo_root/tests/support/tsan.supp"
for suite in presets/presets_tests tuner/tuner_tests; do
    VELMORA_TEST=1 "$tsan_dir/tests/$suite" --gtest_brief=1
done
unset TSAN_OPTIONS

echo "== Fuzzing the session state and preset loading (${VELMORA_FUZZ_SECONDS:-60} s each) =="
VELMORA_FUZZ_BUILD_DIR="$asan_dir" VELMORA_FUZZ_CONFIGURE=0 VELMORA_FUZZ_JOBS="$jobs" \
    "$repo_root/scripts/fuzz.sh" "${VELMORA_FUZZ_SECONDS:-60}"

packages=linux
if [[ "${VELMORA_WINDOWS_TESTS:-1}" != "0" ]]; then
    echo "== Windows (x64) build, cross-compiled with mingw-w64 and tested under Wine =="
    VELMORA_LINUX_BUILD_DIR="$release_dir" "$repo_root/scripts/test-windows.sh"
    packages=all
fi

echo "== The downloads ($packages) =="
package_dir="$repo_root/build/packages"
rm -rf "$package_dir"
VELMORA_LINUX_BUILD_DIR="$release_dir" VELMORA_PACKAGE_DIR="$package_dir" "$repo_root/scripts/package.sh" "$packages"
archives=("$package_dir"/Velmora-*-linux-x86_64.tar.gz)
[[ "$packages" == all ]] && archives+=("$package_dir"/Velmora-*-win64.zip)
python3 "$repo_root/scripts/check-package.py" "${archives[@]}"

echo "== The LV2 bundle and the Debian package =="
"$repo_root/scripts/check-lv2.sh" "$release_dir/Velmora_artefacts/Release/LV2/Velmora.lv2"
VELMORA_LINUX_BUILD_DIR="$release_dir" VELMORA_PACKAGE_DIR="$package_dir" "$repo_root/scripts/package-deb.sh"
"$repo_root/scripts/check-deb.sh" "$package_dir"/velmora_*_amd64.deb
if [[ "$packages" == all ]]; then
    echo "== The Windows installer, tested under Wine =="
    VELMORA_PACKAGE_DIR="$package_dir" "$repo_root/scripts/package-installer.sh"
    # Reproducible: made again from the same build, it is the same file.
    VELMORA_PACKAGE_DIR="$package_dir/again" "$repo_root/scripts/package-installer.sh" >/dev/null
    cmp "$package_dir"/Velmora-*-win64-setup.exe "$package_dir"/again/Velmora-*-win64-setup.exe
    rm -rf "$package_dir/again"
    VELMORA_LINUX_BUILD_DIR="$release_dir" "$repo_root/scripts/check-installer.sh" \
        "$package_dir"/Velmora-*-win64-setup.exe
fi

echo "All tests passed."
