#!/usr/bin/env bash
# The README's recipes for judges, run as a user would paste them: each
# layout recipe in an empty folder, which must then hold the whole set and
# nothing else; the input validator's folder made from its blocks, built
# and run as the judges' package format says, on a valid and an invalid test.
# Usage: run_recipes.sh README GENERATOR MANIFEST VALIDATOR_SOURCE
set -euo pipefail
. "$(dirname "$0")/testgen_lib.sh"

script_args readme gen manifest validator_source -- "$@"

# The generator under its installed name, first on PATH, with the judges'
# validator where a package installs it beside the program.
mkdir -p "$work/bin" "$work/share/quorvandel-testgen"
ln -s "$gen" "$work/bin/quorvandel-testgen"
cp "$validator_source" "$work/share/quorvandel-testgen/"
export PATH=$work/bin:$PATH

# Each sh block of the section, into recipe-1.sh, recipe-2.sh, ...
awk -v out="$work/recipe-" '
    /^## / { inside = ($0 == "## Using the tests with a judge") }
    inside && /^```sh$/ { block++; file = out block ".sh"; next }
    inside && /^```$/ { file = ""; next }
    file != "" { print >file }
' "$readme"
recipes=$(ls "$work"/recipe-*.sh 2>/dev/null | wc -l)
[ "$recipes" -ge 4 ] || fail "the README's section for judges has $recipes blocks, not the 3 layouts and the validator's"

"$gen" --test 5 >"$work/valid.in"
printf '1 1\n0\n1\n-0\n' >"$work/bad.in"
# A block that puts the input validator into a package runs in the
# package's folder, the answers' loop in the first layout's; any other is a
# layout recipe, run in an empty folder.
files=0
mkdir "$work/package"
for recipe in "$work"/recipe-*.sh; do
    name=$(basename "$recipe" .sh)
    if grep -q '\./solution' "$recipe"; then
        # The answers' loop, in a copy of the first layout's folder, with a
        # solution that answers anything.
        cp -r "$work/recipe-1" "$work/answered"
        printf '#!/bin/sh\ncat >/dev/null\necho 0\n' >"$work/answered/solution"
        chmod +x "$work/answered/solution"
        status=0
        (cd "$work/answered" && bash -euo pipefail "$recipe" >"$work/out.txt" 2>&1) || status=$?
        [ "$status" -eq 0 ] || fail "$name: exit $status: $(head -c 300 "$work/out.txt")"
        for f in "$work/answered"/data/*/*.in; do
            [ -f "${f%.in}.ans" ] || fail "$name: no answer beside $(basename "$f")"
        done
        files=$((files + 1))
        continue
    fi
    if grep -q 'input_validators/' "$recipe"; then
        status=0
        (cd "$work/package" && bash -euo pipefail "$recipe" >"$work/out.txt" 2>&1) || status=$?
        [ "$status" -eq 0 ] || fail "$name: exit $status: $(head -c 300 "$work/out.txt")"
        files=$((files + 1))
        continue
    fi
    mkdir "$work/$name"
    status=0
    (cd "$work/$name" && bash -euo pipefail "$recipe" >"$work/out.txt" 2>&1) || status=$?
    [ "$status" -eq 0 ] || fail "$name: exit $status: $(head -c 300 "$work/out.txt")"
    # Whatever the layout: the set's files, each once, and nothing else.
    diff <(cut -d ' ' -f 1 "$manifest" | sort) \
         <(cd "$work/$name" && find . -type f -exec sha256sum {} + | cut -d ' ' -f 1 | sort) >/dev/null ||
        fail "$name: the folder does not hold exactly the set: $(cd "$work/$name" && find . -type f | sort | head -5 | paste -sd ' ')"
done

# --- the input validator, as the package format builds and runs one ----------
validator=$work/package/input_validators/quorvandel
[ "$(ls -A "$validator" 2>/dev/null | paste -sd ' ')" = "quorvandel-validator.cpp" ] ||
    fail "the validator folder holds $(ls -A "$validator" 2>/dev/null | paste -sd ' '), not the validator's one file"
# As the judges' tools build a single C++ file, in a copy of the folder.
cp -r "$validator" "$work/judged"
(cd "$work/judged" && g++ -O2 -std=c++17 -o run quorvandel-validator.cpp >"$work/out.txt" 2>&1) ||
    fail "building the validator: $(head -c 300 "$work/out.txt")"
status=0
out=$(cd "$work/judged" && ./run an-argument <"$work/valid.in") || status=$?
[ "$status" -eq 42 ] && [ -z "$out" ] || fail "run: a valid test gives $status, $out"
status=0
out=$(cd "$work/judged" && ./run <"$work/bad.in") || status=$?
[ "$status" -eq 43 ] && [ "$out" = "-:4:1: '-0' for zero" ] || fail "run: an invalid test gives $status, $out"
recipes=$((recipes - files))

finish "the $recipes layout recipes and the input validator for judges"
