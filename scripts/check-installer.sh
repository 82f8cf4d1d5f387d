#!/usr/bin/env bash
# Tests the Windows installer under Wine, on a fresh Wine prefix, as a studio deploying it would:
#
#   scripts/check-installer.sh build/packages/Velmora-<version>-win64-setup.exe
#
#  1. its .sha256 matches;
#  2. a silent install (/S) puts the VST3 bundle into C:\Program Files\Common Files\VST3, the app,
#     the tool and the uninstaller into C:\Program Files\Velmora and the Start-menu entry in place,
#     registers the uninstaller under Add/Remove Programs (name, publisher, version, size, icon)
#     and leaves the PATH alone;
#  3. the installed bundle passes the VST3 hosting test (tests/host, cross-built), and the
#     installed tool processes a take bit-identical to the Linux tool;
#  4. a second silent install with /PATH upgrades in place and puts the tool on the PATH, where
#     cmd finds it;
#  5. the silent uninstall leaves none of Velmora's files or registry keys, the user's presets in
#     %APPDATA%\Quorvane\Velmora where they were, and the PATH as it was before.
#
# Environment: VELMORA_WINDOWS_BUILD_DIR (default build/windows: host_tests.exe comes from it),
#              VELMORA_LINUX_BUILD_DIR (default build/release: the Linux velmora to compare with).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

setup="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
windows_dir="${VELMORA_WINDOWS_BUILD_DIR:-$repo_root/build/windows}"
linux_dir="${VELMORA_LINUX_BUILD_DIR:-$repo_root/build/release}"
version="$(basename "$setup" | sed -n 's/^Velmora-\(.*\)-win64-setup\.exe$/\1/p')"
out="$windows_dir/installer-check"
rm -rf "$out"
mkdir -p "$out"

failures=()
fail() { echo "!! $*" >&2; failures+=("$*"); }

(cd "$(dirname "$setup")" && sha256sum --quiet -c "$(basename "$setup").sha256") || fail "the .sha256 does not match"

export WINEPREFIX="$out/wine"
export WINEDEBUG=-all
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=""
cleanup() {
    wineserver -k 2>/dev/null || true
    if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT
display_file="$out/xvfb-display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>"$out/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s "$display_file" ]] && break
    sleep 0.1
done
[[ -s "$display_file" ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$display_file")"
timeout 300 wineboot -i >"$out/wineboot.log" 2>&1
timeout 300 wineserver -w

drive_c="$WINEPREFIX/drive_c"
program_dir="$drive_c/Program Files/Velmora"
bundle="$drive_c/Program Files/Common Files/VST3/Velmora.vst3"
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Velmora.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora'
winpath() { echo "Z:${1//\//\\}"; }
# A registry value as text, or nothing.
reg_value() {
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
system_path() { reg_value 'HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment' Path; }
# Runs a Windows program and waits for everything it started (an uninstaller hands over to a copy
# of itself).
run_windows() { timeout 600 wine "$@"; local status=$?; timeout 300 wineserver -w; return $status; }

path_before="$(system_path)"
users_appdata="$(ls -d "$drive_c/users/"*/AppData/Roaming | grep -v /Public/ | head -n 1)"
presets="$users_appdata/Quorvane/Velmora/Presets"
mkdir -p "$presets"
echo '<?xml version="1.0" encoding="UTF-8"?><VelmoraState schemaVersion="1"/>' >"$presets/Mine.velmora"

# --- 2. Silent install -------------------------------------------------------------------------
echo "== Silent install of $(basename "$setup")"
run_windows "$setup" /S || fail "the silent install exited with $?"
for f in "$bundle/Contents/x86_64-win/Velmora.vst3" "$program_dir/Velmora.exe" "$program_dir/cli/velmora.exe" \
         "$program_dir/Uninstall.exe" "$program_dir/LICENSE.txt" "$shortcut"; do
    [[ -f "$f" ]] || fail "not installed: ${f#"$drive_c/"}"
done
for expected in "DisplayName=Velmora" "Publisher=Quorvane." "DisplayVersion=$version" \
                "DisplayIcon=C:\\Program Files\\Velmora\\Velmora.exe,0" \
                "QuietUninstallString=\"C:\\Program Files\\Velmora\\Uninstall.exe\" /S"; do
    shown="$(reg_value "$uninstall_key" "${expected%%=*}")"
    [[ "$shown" == "${expected#*=}" ]] || fail "Add/Remove Programs ${expected%%=*} is '$shown', not '${expected#*=}'"
done
size="$(reg_value "$uninstall_key" EstimatedSize)"
size="${size:-0}"
(( size > 1024 )) || fail "Add/Remove Programs EstimatedSize is '$size'"
[[ "$(system_path)" == "$path_before" ]] || fail "the default install changed the PATH"

# --- 3. The installed programs -----------------------------------------------------------------
echo "== The installed bundle in the VST3 hosting test"
if ! VELMORA_VST3_BUNDLE='C:\Program Files\Common Files\VST3\Velmora.vst3' timeout 600 \
        wine "$windows_dir/tests/host/host_tests.exe" 2>&1 | tr -d '\r' >"$out/host_tests.log" ||
   ! grep -q '^\[  PASSED  \] [1-9]' "$out/host_tests.log" || grep -q '^\[  FAILED  \]' "$out/host_tests.log"; then
    fail "the installed bundle failed the hosting test (see $out/host_tests.log)"
fi

echo "== The installed velmora.exe against the Linux velmora"
settings=(--set input=3 --set output=-2 --set threshold=-42 --set speed=35 --set gateMode=Smooth
          --set lowHz=95 --set "lowSlope=24 dB/oct" --set mudHz=280 --set mudDb=-4.5
          --set highHz=7200 --set "highSlope=48 dB/oct")
python3 "$repo_root/scripts/wavtool.py" make-di "$out/take.wav"
"$linux_dir/bin/velmora" process "$out/take.wav" "$out/linux.wav" --float "${settings[@]}" >/dev/null
if ! run_windows "$program_dir/cli/velmora.exe" process "$(winpath "$out/take.wav")" "$(winpath "$out/installed.wav")" \
        --float "${settings[@]}" >"$out/installed-tool.log" 2>&1; then
    fail "the installed velmora.exe failed: $(tr -d '\r' <"$out/installed-tool.log")"
elif ! cmp -s "$out/linux.wav" "$out/installed.wav"; then
    fail "the installed velmora.exe's output is not bit-identical to the Linux tool's"
fi

# --- 4. Upgrade in place, with the tool on the PATH ---------------------------------------------
echo "== Silent install over it, with /PATH"
run_windows "$setup" /S /PATH || fail "the silent install with /PATH exited with $?"
[[ "$(system_path)" == "$path_before;C:\\Program Files\\Velmora\\cli" ]] ||
    fail "the PATH after /PATH is '$(system_path)'"
shown="$(run_windows cmd /c velmora --version 2>&1 | tr -d '\r' || true)"
[[ "$shown" == "velmora $version" ]] || fail "velmora --version from the PATH printed '$shown'"
[[ -z "$(find "$drive_c/Program Files" -path '*Velmora*' -name '*.tmp')" ]] || fail "the upgrade left temporary files"

# --- 5. Silent uninstall -----------------------------------------------------------------------
echo "== Silent uninstall"
run_windows "$program_dir/Uninstall.exe" /S || fail "the silent uninstall exited with $?"
left="$(find "$drive_c" \( -iname '*velmora*' -o -iname 'Quorvane' \) ! -path "$users_appdata/Quorvane*" 2>/dev/null || true)"
[[ -z "$left" ]] || fail "the uninstall left: $left"
wine reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstall left its Add/Remove Programs entry"
wine reg query 'HKLM\Software\Quorvane' >/dev/null 2>&1 && fail "the uninstall left HKLM\\Software\\Quorvane"
[[ "$(system_path)" == "$path_before" ]] || fail "the PATH after uninstalling is '$(system_path)', not '$path_before'"
[[ -f "$presets/Mine.velmora" ]] || fail "the uninstall removed the user's presets"

if (( ${#failures[@]} )); then
    echo "check-installer: ${#failures[@]} failure(s):" >&2
    printf '  %s\n' "${failures[@]}" >&2
    exit 1
fi
rm -rf "$out"
echo "check-installer: $(basename "$setup") installs, works, upgrades and uninstalls cleanly"
