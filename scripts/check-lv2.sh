#!/usr/bin/env bash
# Checks a built Velmora.lv2 bundle with Debian's LV2 tools (lilv-utils), as a host would scan it:
#
#   scripts/check-lv2.sh BUILD/Velmora_artefacts/Release/LV2/Velmora.lv2
#
# lv2ls, looking only in the bundle's folder, finds exactly Velmora's URI, and lv2info describes it
# without a warning or error (lilv reports broken Turtle, unknown ports and missing files on
# stderr). Processing, state and the real-time rules are checked by the lilv host test
# (tests/host/lv2), which hosts the same bundle.
set -euo pipefail

bundle="$(cd "$1" && pwd)"
uri="urn:quorvane:velmora"
export LV2_PATH="$(dirname "$bundle")"

listed="$(lv2ls 2>&1)"
[[ "$listed" == "$uri" ]] || { echo "check-lv2: lv2ls in $LV2_PATH listed: $listed" >&2; exit 1; }

errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT
description="$(lv2info "$uri" 2>"$errors")"
if [[ -s "$errors" ]]; then
    echo "check-lv2: lv2info reported:" >&2
    cat "$errors" >&2
    exit 1
fi
for expected in "Name:              Velmora" "Author:            Quorvane." "Symbol:      audio_in_1" \
                "Symbol:      audio_out_2" "Symbol:      latency" "http://lv2plug.in/ns/ext/state#interface"; do
    grep -qF "$expected" <<<"$description" || { echo "check-lv2: lv2info lacks '$expected'" >&2; exit 1; }
done
echo "check-lv2: $uri found and described without warnings"
