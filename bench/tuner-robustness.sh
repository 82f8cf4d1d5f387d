#!/usr/bin/env bash
# The tuner's robustness table: moves each named constant of the pitch detector's string fit by
# -25 % and +25 % in turn, rebuilds velmora-lab and scores a truth file with it, printing the
# table's "all" rows per setting. A constant whose quarter move breaks a floor was fitted, not
# reasoned. The source is restored after each setting (and on interruption). Not run in CI: each
# setting costs a build and a full scoring run.
#
# Usage: bench/tuner-robustness.sh BUILD_DIR TRUTH.csv [CONSTANT...]
set -euo pipefail
build="$1"
truth="$2"
shift 2
source_file="source/dsp/tuner/StringSpectrum.cpp"
constants=("$@")
if [ "${#constants[@]}" -eq 0 ]; then
    constants=(minExplained maxChance minOwnPartialsShare minFirstPartialShare lineProminence maxPartialNumber maxInharmonicity
               inharmonicityStep mainsWander)
fi

backup="$(mktemp)"
cp "$source_file" "$backup"
trap 'cp "$backup" "$source_file"; rm -f "$backup"' EXIT

score() {
    cmake --build "$build" --target velmora-lab --parallel 2 > /dev/null
    "$build/bin/velmora-lab" score "$truth" 2> /dev/null | awk '$1 == "all"'
}

echo "== as built"
score
for name in "${constants[@]}"; do
    line="$(grep -E "constexpr (double|int) $name = " "$backup")"
    value="$(sed -E 's/.* = ([^;]+);.*/\1/' <<< "$line")"
    type="$(sed -E 's/.*constexpr (double|int) .*/\1/' <<< "$line")"
    for factor in 0.75 1.25; do
        moved="$(awk -v v="$value" -v f="$factor" -v t="$type" 'BEGIN { if (t == "int") printf "%d", v * f + 0.5; else printf "%.6g", v * f }')"
        sed -E "s/(constexpr $type $name = )[^;]+;/\1$moved;/" "$backup" > "$source_file"
        echo "== $name $value -> $moved"
        score
    done
    cp "$backup" "$source_file"
done
