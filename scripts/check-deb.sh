#!/usr/bin/env bash
# Checks the Debian package that scripts/package-deb.sh makes, on this machine:
#
#   scripts/check-deb.sh build/packages/velmora_<version>_amd64.deb
#
# lintian reports no error and no warning (its remaining notes are listed in the README), the
# .sha256 beside it matches, then the package is installed with dpkg -i: velmora runs from the
# PATH and prints the package's version, lv2ls finds the LV2 plug-in where hosts scan, the VST3
# bundle, the Standalone app, its desktop entry, the manual pages and the completion are where
# they belong, the manual page and the completion name every command, option and parameter ID of
# the installed tool, and the completion offers the commands. Last dpkg -r removes it and none of its
# files may be left. It refuses to run where a velmora package is installed already, so that it
# never replaces or removes a user's own installation. Needs root (or sudo) for dpkg.
set -euo pipefail

deb="$1"
[[ -f "$deb" ]] || { echo "No such package: $deb" >&2; exit 2; }
sudo_cmd=()
[[ "$(id -u)" == 0 ]] || sudo_cmd=(sudo)
fail() { echo "check-deb: $*" >&2; exit 1; }

(cd "$(dirname "$deb")" && sha256sum --quiet -c "$(basename "$deb").sha256") || fail "checksum does not match"

version="$(dpkg-deb -f "$deb" Version)"
lintian_report="$(lintian --tag-display-limit 0 "$deb" 2>/dev/null || true)"
if grep -E '^[EW]: ' <<<"$lintian_report"; then
    fail "lintian reports errors or warnings"
fi

if dpkg-query -W -f='${Status}' velmora 2>/dev/null | grep -q "installed"; then
    fail "a velmora package is installed on this machine already; not touching it"
fi

files=()
while IFS= read -r f; do files+=("$f"); done < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' | grep -v '/$')

"${sudo_cmd[@]}" dpkg -i "$deb" >/dev/null
installed_ok=1
check_installed() {
    local shown
    shown="$(env -i PATH=/usr/bin:/bin velmora --version)"
    [[ "$shown" == "velmora $version" ]] || { echo "velmora --version printed '$shown'" >&2; return 1; }
    [[ "$(command -v velmora-standalone)" == /usr/bin/velmora-standalone ]] || return 1
    env -u LV2_PATH lv2ls | grep -qx "urn:quorvane:velmora" || { echo "lv2ls does not list Velmora" >&2; return 1; }
    [[ -f /usr/lib/vst3/Velmora.vst3/Contents/x86_64-linux/Velmora.so ]] || return 1
    [[ -f /usr/share/applications/velmora.desktop ]] || return 1
    if command -v desktop-file-validate >/dev/null; then desktop-file-validate /usr/share/applications/velmora.desktop; fi
    man -w velmora >/dev/null && man -w velmora-standalone >/dev/null || { echo "no manual page" >&2; return 1; }
    # Every command, option and parameter ID of the installed tool in its manual and completion.
    local manual
    manual="$(mktemp)"
    zcat /usr/share/man/man1/velmora.1.gz >"$manual"
    python3 "$(dirname "${BASH_SOURCE[0]}")/make-shell-docs.py" /usr/bin/velmora --check \
        "$manual" /usr/share/bash-completion/completions/velmora || { rm -f "$manual"; return 1; }
    rm -f "$manual"
    local offered
    offered="$(bash -c 'source /usr/share/bash-completion/bash_completion
        source /usr/share/bash-completion/completions/velmora
        COMP_WORDS=(velmora ""); COMP_CWORD=1; COMP_LINE="velmora "; COMP_POINT=8
        _velmora velmora "" velmora; echo "${COMPREPLY[*]}"')"
    [[ " $offered " == *" process "* && " $offered " == *" analyze "* ]] || { echo "completion offered '$offered'" >&2; return 1; }
}
check_installed || installed_ok=0
"${sudo_cmd[@]}" dpkg -r velmora >/dev/null

left=()
for f in "${files[@]}"; do
    [[ -e "$f" || -L "$f" ]] && left+=("$f")
done
for d in /usr/lib/vst3/Velmora.vst3 /usr/lib/lv2/Velmora.lv2 /usr/share/doc/velmora; do
    [[ -e "$d" ]] && left+=("$d")
done
(( installed_ok )) || fail "the installed package does not work as it should"
(( ${#left[@]} == 0 )) || fail "dpkg -r left: ${left[*]}"
echo "check-deb: $(basename "$deb") installs, works and removes cleanly"
