#!/usr/bin/env bash
# The README's recipes for judges, run as a user would paste them: each
# layout recipe in an empty folder, which must then hold the whole set and
# nothing else; the input validator's folder made from its blocks, built
# and run as the judges' package format says, on a valid and an invalid test.
# Usage: run_recipes.sh README GENERATOR MANIFEST
set -euo pipefail
. "$(dirname "$0")/testgen_lib.sh"

script_args readme gen manifest -- "$@"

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
[ "$recipes" -ge 5 ] || fail "the README's section for judges has $recipes blocks, not the 3 layouts and the validator's 2 files"

"$gen" --test 5 >"$work/valid.in"
printf '1 1\n0\n1\n-0\n' >"$work/bad.in"
# A block that starts with "#!" is a file of the package, its path in its
# second line; any other is a layout recipe, run in an empty folder.
files=0
for recipe in "$work"/recipe-*.sh; do
    name=$(basename "$recipe" .sh)
    if [ "$(head -c 2 "$recipe")" = "#!" ]; then
        path=$(sed -n '2s/^# //p' "$recipe")
        case $path in input_validators/*/*) ;; *) fail "$name: a file block without its path in line 2: $path"; continue ;; esac
        mkdir -p "$work/package/$(dirname "$path")"
        cp "$recipe" "$work/package/$path"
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

# --- the input validator, as the package format runs one ------------------------
validator=$work/package/input_validators/quorvandel
[ "$(ls -A "$validator" 2>/dev/null | sort | paste -sd ' ')" = "build validate.sh" ] ||
    fail "the validator folder holds $(ls -A "$validator" 2>/dev/null | paste -sd ' '), not build and validate.sh"
# Every name in a package: 2 to 255 letters, digits, '.', '-', '_', not
# starting or ending with the last three.
for f in "$validator"/*; do
    [[ $(basename "$f") =~ ^[a-zA-Z0-9][a-zA-Z0-9_.-]{0,253}[a-zA-Z0-9]$ ]] || fail "$(basename "$f"): not a name a package may hold"
done
chmod +x "$validator/build"
# The judge runs build in a copy of the folder, and run must then exist and be executable.
cp -r "$validator" "$work/judged"
status=0
(cd "$work/judged" && ./build >"$work/out.txt" 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "build: exit $status: $(head -c 300 "$work/out.txt")"
[ -f "$work/judged/run" ] && [ -x "$work/judged/run" ] || fail "build made no executable run"
status=0
out=$(cd "$work/judged" && ./run <"$work/valid.in") || status=$?
[ "$status" -eq 42 ] && [ -z "$out" ] || fail "run: a valid test gives $status, $out"
status=0
out=$(cd "$work/judged" && ./run <"$work/bad.in") || status=$?
[ "$status" -eq 43 ] && [ "$out" = "$(printf -- "-:4:1: '-0' for zero\n0 of 1 file valid")" ] ||
    fail "run: an invalid test gives $status, $out"
recipes=$((recipes - files))

finish "the $recipes layout recipes and the input validator for judges"
