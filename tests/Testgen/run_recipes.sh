#!/usr/bin/env bash
# The README's recipes for judges, run as a user would paste them: each
# layout's block in an empty folder, which must then hold the whole set (and
# for Kattis the validator's source) and nothing else; the answers' loop in
# the Kattis folder; and the Kattis package's validator built and run from
# that folder alone, as the judges' package format says.
# Usage: run_recipes.sh README GENERATOR MANIFEST VALIDATOR_SOURCE [AS PROGRAM]
#   (every layout's files are LF, on every platform); AS PROGRAM: where
#   the shell that runs a solution is cmd, the answers' block is run as the
#   README says it is written there, with ./solution as AS, which is PROGRAM
set -euo pipefail
. "$(dirname "$0")/testgen_lib.sh"

script_args readme gen manifest validator_source -- "$@"
solution_as=${5:-}
solution_program=${6:-}

# The generator under its installed name, first on PATH.
mkdir -p "$work/bin"
ln -s "$gen" "$work/bin/quorvandel-testgen"
export PATH=$work/bin:$PATH

# Each sh block of the section, into recipe-1.sh, recipe-2.sh, ...
awk -v out="$work/recipe-" '
    /^## / { inside = ($0 == "## Using the tests with a judge") }
    inside && /^```sh$/ { block++; file = out block ".sh"; next }
    inside && /^```$/ { file = ""; next }
    file != "" { print >file }
' "$readme"
recipes=$(ls "$work"/recipe-*.sh 2>/dev/null | wc -l)
[ "$recipes" -ge 4 ] || fail "the README's section for judges has $recipes blocks, not the 3 layouts and the answers'"

# The answers' block runs in the Kattis block's folder, with a solution that
# answers anything; every other block in an empty folder.
kattis=""
layouts=0
for recipe in "$work"/recipe-*.sh; do
    name=$(basename "$recipe" .sh)
    if grep -q '\./solution' "$recipe"; then
        answers=$recipe
        continue
    fi
    mkdir "$work/$name"
    status=0
    (cd "$work/$name" && bash -euo pipefail "$recipe" >"$work/out.txt" 2>&1) || status=$?
    [ "$status" -eq 0 ] || fail "$name: exit $status: $(head -c 300 "$work/out.txt")"
    layouts=$((layouts + 1))
    layout=$(grep -o -- '--layout=[a-z]*' "$recipe" | head -n 1 | cut -d = -f 2)
    [ -n "$layout" ] || { fail "$name: no layout named"; continue; }
    expected=$("$gen" --list --layout="$layout" | tail -n +2 | cut -f 2)
    if [ "$layout" = kattis ]; then
        kattis=$work/$name
        expected+=$'\n'input_validators/quorvandel/quorvandel-validator.cpp
    fi
    [ "$layout" != polygon ] || expected+=$'\n'files/quorvandel-polygon-validator.cpp
    # The layout's files under its names, and nothing else; each test's bytes under its own name.
    out=$(grep -o -- '-o [^ ]*' "$recipe" | head -n 1 | cut -d ' ' -f 2)
    diff <(sed "s|^|$out/|" <<<"$expected" | sort) <(cd "$work/$name" && find . -type f | sed 's|^\./||' | sort) >/dev/null ||
        fail "$name: not the layout's files: $(cd "$work/$name" && find . -type f | sort | head -5 | paste -sd ' ')"
    diff <(cut -d ' ' -f 1 "$manifest") \
        <(cd "$work/$name/$out" && "$gen" --list --layout="$layout" | tail -n +2 | cut -f 2 | xargs sha256sum | cut -d ' ' -f 1) >/dev/null ||
        fail "$name: not the set's bytes under the tests' names"
done
[ -n "$kattis" ] || fail "no block writes the Kattis layout"

if [ -n "${answers:-}" ] && [ -n "$kattis" ]; then
    cp -r "$kattis" "$work/answered"
    if [ -n "$solution_as" ]; then
        cp "$solution_program" "$work/answered/$solution_as"
        sed -i "s|\./solution|$solution_as|g" "$answers"
    else
        printf '#!/bin/sh\ncat >/dev/null\necho 0\n' >"$work/answered/solution"
        chmod +x "$work/answered/solution"
    fi
    status=0
    (cd "$work/answered" && bash -euo pipefail "$answers" >"$work/out.txt" 2>&1) || status=$?
    [ "$status" -eq 0 ] || fail "the answers' block: exit $status: $(head -c 300 "$work/out.txt")"
    [ "$(find "$work/answered" -name '*.ans' | wc -l)" -eq "$COUNT" ] || fail "the answers' block: not an answer beside each test"
else
    fail "no answers' block"
fi

# --- the input validator, as the package format builds and runs one ----------
validator=$(find "$kattis" -path '*/input_validators/*' -type f)
[ "$(basename "$(dirname "$validator")")" = quorvandel ] && [ "$(basename "$validator")" = quorvandel-validator.cpp ] ||
    fail "the validator's folder holds $validator, not the validator's one file"
cmp -s "$validator" "$validator_source" || fail "the package's validator is not the one the build made"
# As the judges' tools build a single C++ file, in a copy of its folder, with nothing of ours on PATH.
cp -r "$(dirname "$validator")" "$work/judged"
(cd "$work/judged" && env -i PATH=/usr/bin:/bin g++ -O2 -std=c++17 -o run quorvandel-validator.cpp >"$work/out.txt" 2>&1) ||
    fail "building the validator: $(head -c 300 "$work/out.txt")"
printf '1 1\n0\n1\n-0\n' >"$work/bad.in"
for input in "$(find "$kattis" -name 05.in)" "$work/bad.in"; do
    status=0
    out=$(cd "$work/judged" && env -i PATH=/usr/bin:/bin ./run an-argument <"$input") || status=$?
    if [ "$input" = "$work/bad.in" ]; then
        [ "$status" -eq 43 ] && [ "$out" = "-:4:1: '-0' for zero" ] || fail "run: an invalid test gives $status, $out"
    else
        [ "$status" -eq 42 ] && [ -z "$out" ] || fail "run: a valid test gives $status, $out"
    fi
done

finish "the $layouts layout recipes, the answers' loop and the input validator for judges"
