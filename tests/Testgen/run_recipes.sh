#!/usr/bin/env bash
# The README's recipes for judges, run as a user would paste them: each
# layout recipe in an empty folder, which must then hold the whole set and
# nothing else; the validator wrapper on a valid and an invalid test.
# Usage: run_recipes.sh README GENERATOR MANIFEST
set -euo pipefail
. "$(dirname "$0")/testgen_lib.sh"

readme=$(realpath "$1")
gen=$(realpath "$2")
manifest=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The generator under its installed name, first on PATH.
mkdir "$work/bin"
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
[ "$recipes" -ge 4 ] || fail "the README's section for judges has $recipes recipes, not the 3 layouts and the validator"

"$gen" --test 5 >"$work/valid.in"
validators=0
for recipe in "$work"/recipe-*.sh; do
    name=$(basename "$recipe" .sh)
    if [ "$(head -c 2 "$recipe")" = "#!" ]; then
        validators=$((validators + 1))
        chmod +x "$recipe"
        status=0
        "$recipe" <"$work/valid.in" >/dev/null 2>&1 || status=$?
        [ "$status" -eq 42 ] || fail "$name: a valid test gives $status, not 42"
        printf '1 1\n0\n1\n-0\n' >"$work/bad.in"
        status=0
        out=$("$recipe" <"$work/bad.in") || status=$?
        [ "$status" -eq 43 ] && [ "$out" = "$(printf -- "-:4:1: '-0' for zero\n0 of 1 files valid")" ] || fail "$name: an invalid test gives $status, $out"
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
[ "$validators" -eq 1 ] || fail "$validators validator wrappers, not 1"

finish "the $recipes recipes for judges"
