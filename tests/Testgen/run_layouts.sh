#!/usr/bin/env bash
# --layout as a problem setter uses it: each judge's files under the judge's
# names with the set's bytes, --verify of them, the folder the layout owns
# kept to its own file, other files left alone, folders not followed; and a
# Kattis package's validator built from the folder alone, as a judge builds
# it; Polygon's beside the setter's sources in files/, which are left alone.
# Usage: run_layouts.sh GENERATOR MANIFEST VALIDATOR_SOURCE CXX
#   (Polygon's validator's source beside VALIDATOR_SOURCE)
set -euo pipefail
. "$(dirname "$0")/testgen_lib.sh"

script_args gen manifest validator cxx -- "$@"

snapshot() { (cd "$1" && find . -printf '%p %y %s %m\n' | sort && find . -type f -exec sha256sum {} + | sort); }

# The paths of the layout's tests, in the order of the tests, as --list names them.
paths_of() { "$gen" --list --layout="$1" | tail -n +2 | cut -f 2; }
# The layout's own file, the validator's source, if it has one.
own_of() {
    case $1 in
        kattis) echo input_validators/quorvandel/quorvandel-validator.cpp ;;
        polygon) echo files/quorvandel-polygon-validator.cpp ;;
    esac
}

# Checks folder $1 written with layout $2: exactly the layout's files (and
# the validator's source where it has one), each with the bytes of manifest
# $3 in the order of the tests; $4 names the case.
check_layout() {
    local dir=$1 layout=$2 hashes=$3 case=$4
    local expected own
    own=$(own_of "$layout")
    expected=$(paths_of "$layout"; [ -z "$own" ] || echo "$own")
    diff <(sort <<<"$expected") <(cd "$dir" && find . -type f | sed 's|^\./||' | sort) >/dev/null ||
        fail "$case: not exactly the layout's files: $(cd "$dir" && find . -type f | sort | head -5 | paste -sd ' ')"
    diff <(cut -d ' ' -f 1 "$hashes") <(cd "$dir" && paths_of "$layout" | xargs sha256sum | cut -d ' ' -f 1) >/dev/null ||
        fail "$case: not the set's bytes in the order of the tests"
    if [ -n "$own" ]; then
        cmp -s "$(dirname "$validator")/$(basename "$own")" "$dir/$own" ||
            fail "$case: the validator's source is not the one the build made"
    fi
    run_in "$dir" "$gen" --verify --layout="$layout"
    [ "$status" -eq 0 ] && [ "$(cat "$work/stdout.txt")" = "all $COUNT files are the set${own:+, and the validator's source is the layout's}" ] ||
        fail "$case: --verify: exit $status, $(head -n 3 "$work/stdout.txt" | paste -sd '|')"
}

# --- each layout, with the line ends it takes --------------------------------
for args in "kattis" "polygon" "cms" "polygon --line-ends=crlf" "cms --line-ends=crlf" "kattis --line-ends=lf"; do
    read -r layout ends <<<"$args"
    dir=$work/$layout${ends:+-crlf}
    hashes=$manifest
    [ "$ends" != --line-ends=crlf ] || hashes=$CRLF_MANIFEST
    for pass in first again; do
        # shellcheck disable=SC2086 # $ends is one option or none
        run_in "$work" "$gen" -o "$dir" --layout="$layout" $ends
        check_complete_status "--layout=$args, $pass run"
        check_layout "$dir" "$layout" "$hashes" "--layout=$args, $pass run"
    done
done
# Sixteen runs at once in one folder, round after round: all succeed.
AT_ONCE=16
ROUNDS=6
for layout in kattis polygon cms; do
    dir=$work/at-once-$layout
    for round in $(seq 1 "$ROUNDS"); do
        rm -rf "$dir"
        mkdir "$dir"
        case="$AT_ONCE runs at once, --layout=$layout, round $round"
        at_once "$AT_ONCE" "$work" "$gen" -q -o "$dir" --layout="$layout"
        [ "$failed" -eq 0 ] || fail "$case: $failed of $AT_ONCE failed: $said"
        check_layout "$dir" "$layout" "$manifest" "$case"
    done
done
# The names a judge expects, whatever the plan's size.
[ "$(paths_of kattis | head -n 2 | paste -sd ' ')" = "data/sample/00.in data/secret/01.in" ] || fail "kattis: not the judge's names"
[ "$(paths_of polygon | sed -n '1p;$p' | paste -sd ' ')" = "tests/01 tests/$(printf %02d "$COUNT")" ] || fail "polygon: not counted from 1"
[ "$(paths_of cms | sed -n '1p;$p' | paste -sd ' ')" = "input/input0.txt input/input$LAST.txt" ] || fail "cms: not the judge's names"

# --- the problem's other files are left alone --------------------------------
dir=$work/problem
mkdir -p "$dir/data/secret" "$dir/data/sample" "$dir/input_validators" "$dir/submissions/accepted"
echo "name: x" >"$dir/problem.yaml"
echo "7" >"$dir/data/secret/01.ans"
echo "notes" >"$dir/input_validators/README"
echo "int main() {}" >"$dir/submissions/accepted/a.cpp"
# A dead run's temporary files, in a test's folder and in the layout's own.
mkdir -p "$dir/input_validators/quorvandel"
echo "1 1" >"$dir/data/secret/03.in.0123456789abcdef.tmp"
echo "//" >"$dir/input_validators/quorvandel/quorvandel-validator.cpp.0123456789abcdef.tmp"
others=$(cd "$dir" && find . -type f ! -name '*.tmp' -exec sha256sum {} + | sort)
run_in "$work" "$gen" -q -o "$dir" --layout=kattis
[ "$status" -eq 0 ] && [ ! -s "$work/stderr.txt" ] || fail "beside a problem's files: exit $status, $(head -c 200 "$work/stderr.txt")"
[ -z "$(find "$dir" -name '*.tmp')" ] || fail "beside a problem's files: a dead run's temporary files kept"
diff <(sort <<<"$others") <(cd "$dir" && find . -type f -exec sha256sum {} + | sort | grep -F "$(cut -d ' ' -f 3 <<<"$others")") >/dev/null ||
    fail "beside a problem's files: one of them changed"
"$gen" --verify -q --layout=kattis "$dir" >/dev/null || fail "beside a problem's files: not the set"

# Polygon's files/ is the package's, not the layout's: the setter's checker
# and testlib.h there stay as they are, unnamed, beside the validator.
dir=$work/polygon-package
mkdir -p "$dir/files"
echo "// checker" >"$dir/files/check.cpp"
echo "// testlib" >"$dir/files/testlib.h"
run_in "$work" "$gen" -q -o "$dir" --layout=polygon
[ "$status" -eq 0 ] && [ ! -s "$work/stderr.txt" ] || fail "polygon beside its package's sources: exit $status, $(head -c 200 "$work/stderr.txt")"
[ "$(cat "$dir/files/check.cpp" "$dir/files/testlib.h")" = "$(printf '// checker\n// testlib')" ] ||
    fail "polygon beside its package's sources: they were touched"
run_in "$work" "$gen" --verify --layout=polygon "$dir"
[ "$status" -eq 0 ] && [ "$(cat "$work/stdout.txt")" = "all $COUNT files are the set, and the validator's source is the layout's" ] ||
    fail "polygon beside its package's sources: --verify: exit $status, $(paste -sd '|' "$work/stdout.txt")"
# Polygon's validator, built as Polygon builds it: 0 for each test, not 0
# with the problem on standard error, as --validate says it, for a broken one.
"$cxx" -O2 -std=c++17 -o "$work/polygon-validator" "$dir/files/quorvandel-polygon-validator.cpp" ||
    fail "Polygon's validator does not build"
for t in $(paths_of polygon); do
    "$work/polygon-validator" --testset tests --group 1 <"$dir/$t" || fail "Polygon's validator: $t not valid"
done
printf '1 1\n0\n1\n-0\n' >"$work/broken.in"
status=0
"$work/polygon-validator" <"$work/broken.in" >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" -eq 1 ] && [ ! -s "$work/out.txt" ] &&
    [ "$(cat "$work/err.txt")" = "$("$gen" --validate - <"$work/broken.in" | head -n 1)" ] ||
    fail "Polygon's validator on a broken test: exit $status, $(cat "$work/err.txt")"

# Names shaped like temporary files of no file of the run's are not its own.
for layout in plain polygon; do
    dir=$work/shaped-$layout
    mkdir -p "$dir/tests"
    echo keep | tee "$dir/notes.txt.0123456789abcdef.tmp" >"$dir/tests/notes.0123456789abcdef.tmp"
    run_in "$work" "$gen" -q -o "$dir" $([ "$layout" = plain ] || echo --layout="$layout")
    [ "$status" -eq 0 ] && [ ! -s "$work/stderr.txt" ] || fail "$layout, beside shaped names: exit $status, $(head -c 200 "$work/stderr.txt")"
    [ "$(cat "$dir/notes.txt.0123456789abcdef.tmp" "$dir/tests/notes.0123456789abcdef.tmp")" = "$(printf 'keep\nkeep')" ] ||
        fail "$layout, beside shaped names: they were touched"
done

# --- the folder the layout owns holds nothing else ---------------------------
# An older recipe's validator scripts, and what no run of ours leaves under
# its temporary file's name (a folder, a second link, a link, a FIFO): named,
# the run refused, nothing written.
TEMP_SHAPED=quorvandel-validator.cpp.0123456789abcdef.tmp
# Makes entry $2 of kind $1 in the folder the layout owns in folder $3.
foreign_entry() {
    local owned=$3/input_validators/quorvandel
    case $1 in
        script) echo "#!/bin/sh" >"$owned/$2" ;;
        folder) mkdir "$owned/$2" && echo "#!/bin/sh" >"$owned/$2/build" ;;
        hard-link) echo "//" >"$3/notes.cpp" && ln "$3/notes.cpp" "$owned/$2" ;;
        link) ln -s quorvandel-validator.cpp "$owned/$2" ;;
        fifo) mkfifo "$owned/$2" ;;
    esac
}
# CASE<tab>KIND<tab>NAMES
while IFS=$'\t' read -r case kind names; do
    dir=$work/owned-$kind
    mkdir -p "$dir/input_validators/quorvandel"
    for name in $names; do foreign_entry "$kind" "$name" "$dir"; done
    before=$(snapshot "$dir")
    # A FIFO opened would wait for ever.
    run_in "$work" timeout 60 "$gen" -o "$dir" --layout=kattis
    [ "$status" -eq 1 ] || fail "$case: exit $status, not 1"
    diff <(for name in $names; do
        echo "quorvandel-testgen: $dir/input_validators/quorvandel/$name: not the layout's; its folder holds quorvandel-validator.cpp alone"
    done | sort) <(sort "$work/stderr.txt") >/dev/null || fail "$case: unexpected standard error: $(tail -n 3 "$work/stderr.txt" | paste -sd '|')"
    [ "$(snapshot "$dir")" = "$before" ] || fail "$case: something was written"
done < <(printf '%s\t%s\t%s\n' \
    "an older recipe's files" script "build run validate.sh" \
    "a folder with a build script, under the validator's temporary name" folder "$TEMP_SHAPED" \
    "a second link to a file, under the validator's temporary name" hard-link "$TEMP_SHAPED" \
    "a symbolic link, under the validator's temporary name" link "$TEMP_SHAPED" \
    "a FIFO, under the validator's temporary name" fifo "$TEMP_SHAPED")

# --- what stands in a layout's folder's place is not followed -------------------
mkdir "$work/victim"
echo keep >"$work/victim/keep"
for layout in kattis polygon cms; do
    dir=$work/linked-$layout
    folder=$(paths_of "$layout" | tail -n 1)
    folder=${folder%/*}
    mkdir -p "$dir/$(dirname "$folder")"
    ln -s "$work/victim" "$dir/$folder"
    run_in "$work" "$gen" -q -o "$dir" --layout="$layout"
    [ "$status" -eq 1 ] || fail "$layout, $folder a link: exit $status, not 1"
    [ "$(cat "$work/stderr.txt")" = "quorvandel-testgen: cannot use $dir/$folder: Too many levels of symbolic links" ] ||
        fail "$layout, $folder a link: unexpected standard error: $(head -n 2 "$work/stderr.txt" | paste -sd '|')"
    [ "$(ls -A "$work/victim")" = keep ] || fail "$layout, $folder a link: written through it"
done
dir=$work/file-in-place
mkdir "$dir"
echo x >"$dir/tests"
run_in "$work" "$gen" -q -o "$dir" --layout=polygon
[ "$status" -eq 1 ] && [ "$(cat "$work/stderr.txt")" = "quorvandel-testgen: cannot use $dir/tests: Not a directory" ] ||
    fail "a file in the place of tests: exit $status, $(head -n 2 "$work/stderr.txt" | paste -sd '|')"

# --- --verify --layout names the files as the layout does ----------------------
dir=$work/kattis
echo "1 1" >"$dir/data/secret/07.in"
rm "$dir/data/sample/00.in"
echo "// edited" >>"$dir/input_validators/quorvandel/quorvandel-validator.cpp"
run_in "$work" "$gen" --verify --layout=kattis "$dir"
[ "$status" -eq 1 ] || fail "--verify of a damaged kattis folder: exit $status, not 1"
diff <(printf '%s\n' "data/sample/00.in: missing" "data/secret/07.in: differs at line 1" \
    "input_validators/quorvandel/quorvandel-validator.cpp: has more after the last line" \
    "2 of $COUNT files are not the set; the validator's source is not the layout's") "$work/stdout.txt" >/dev/null ||
    fail "--verify of a damaged kattis folder: $(paste -sd '|' "$work/stdout.txt")"
# A link in the place of a layout's folder is no folder of the set, as a run
# has it: said once, for the folder (a link to a file too, and the folders in
# it), not for each file.
mv "$work/polygon/tests" "$work/polygon/real"
ln -s real "$work/polygon/tests"
run_in "$work" "$gen" --verify --layout=polygon "$work/polygon"
[ "$status" -eq 1 ] && [ "$(paste -sd '|' "$work/stdout.txt")" = "tests: not a folder|$COUNT of $COUNT files are not the set, and the validator's source is the layout's" ] ||
    fail "--verify of a linked layout folder: exit $status, $(head -n 2 "$work/stdout.txt" | paste -sd '|')"
"$gen" -q -o "$work/kattis-linked" --layout=kattis
rm -r "$work/kattis-linked/data"
touch "$work/kattis-linked/file"
ln -s file "$work/kattis-linked/data"
run_in "$work" "$gen" --verify --layout=kattis "$work/kattis-linked"
[ "$status" -eq 1 ] && [ "$(paste -sd '|' "$work/stdout.txt")" = "data: not a folder|$COUNT of $COUNT files are not the set, and the validator's source is the layout's" ] ||
    fail "--verify of a link to a file for data: exit $status, $(head -n 2 "$work/stdout.txt" | paste -sd '|')"
# Without the layout named, the layout's folders get a hint.
run_in "$work" "$gen" --verify "$dir"
[ "$status" -eq 1 ] && [ "$(tail -n 1 "$work/stdout.txt")" = "$dir holds a kattis layout: try --verify --layout=kattis $dir" ] ||
    fail "--verify of a kattis folder without the layout: exit $status, $(tail -n 2 "$work/stdout.txt" | paste -sd '|')"
# Kattis's files are LF alone; its validator's folder holds nothing else.
dir=$work/kattis-crlf
"$gen" -q -o "$dir" --layout=kattis
sed 's/$/\r/' "$dir/data/secret/03.in" >"$work/crlf.in" && mv "$work/crlf.in" "$dir/data/secret/03.in"
touch "$dir/input_validators/quorvandel/build"
run_in "$work" "$gen" --verify --layout=kattis "$dir"
[ "$status" -eq 1 ] || fail "--verify of CR LF and a foreign file in kattis: exit $status, not 1"
diff <(printf '%s\n' "data/secret/03.in: CR LF line ends, where the layout's are LF" \
    "input_validators/quorvandel/build: not the layout's; its folder holds quorvandel-validator.cpp alone" \
    "1 of $COUNT files is not the set, and the validator's source is the layout's; input_validators/quorvandel/ holds 1 file not the layout's") "$work/stdout.txt" >/dev/null ||
    fail "--verify of CR LF and a foreign file in kattis: $(paste -sd '|' "$work/stdout.txt")"
rm "$dir/data/secret/03.in"
"$gen" --test 3 --line-ends=lf >"$dir/data/secret/03.in"
run_in "$work" "$gen" --verify --layout=kattis "$dir"
[ "$status" -eq 1 ] && [ "$(paste -sd '|' "$work/stdout.txt")" = "input_validators/quorvandel/build: not the layout's; its folder holds quorvandel-validator.cpp alone|the $COUNT files are the set, and the validator's source is the layout's; input_validators/quorvandel/ holds 1 file not the layout's" ] ||
    fail "--verify of a foreign file alone in kattis: exit $status, $(paste -sd '|' "$work/stdout.txt")"
rm -r "$work/cms/input"
run_in "$work" "$gen" --verify --layout=cms "$work/cms"
[ "$status" -eq 1 ] && [ "$(tail -n 1 "$work/stdout.txt")" = "$COUNT of $COUNT files are not the set" ] &&
    [ "$(head -n 1 "$work/stdout.txt")" = "input/input0.txt: missing" ] ||
    fail "--verify without the layout's folder: exit $status, $(sed -n '1p;$p' "$work/stdout.txt" | paste -sd '|')"

# --- a Kattis package validated with nothing of ours ----------------------------
# The judge builds the validator from the package's folder alone and runs it
# with each test on standard input: 42 valid, 43 not.
dir=$work/judged
run_in "$work" "$gen" -q -o "$dir" --layout=kattis
"$cxx" -O2 -std=c++17 -o "$work/judge-validator" "$dir"/input_validators/quorvandel/*.cpp ||
    fail "the package's validator does not build"
for input in "$dir"/data/*/*.in; do
    code=0
    env -i PATH=/usr/bin:/bin "$work/judge-validator" <"$input" >"$work/verdict.txt" || code=$?
    [ "$code" -eq 42 ] && [ ! -s "$work/verdict.txt" ] || fail "validator on ${input#"$dir"/}: exit $code, $(head -c 200 "$work/verdict.txt")"
done
code=0
sed '3s/^-*[0-9]*/1000001/' "$dir/data/secret/06.in" | env -i PATH=/usr/bin:/bin "$work/judge-validator" >"$work/verdict.txt" || code=$?
[ "$code" -eq 43 ] && grep -qE '^-:3:1: ' "$work/verdict.txt" || fail "validator on a broken test: exit $code, $(head -c 200 "$work/verdict.txt")"

finish "layouts"
