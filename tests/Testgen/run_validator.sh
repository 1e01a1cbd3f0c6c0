#!/usr/bin/env bash
# The judges' validator, built as a judge builds it, against --validate
# --line-ends=lf, as the layouts that ship it hold their tests to LF: for
# every input (the set with LF and with CR LF line ends, the fuzz corpus, and
# broken tests, one fault each), exit 42 where --validate finds it valid,
# else 43 and the very line --validate prints of its first problem; and
# Polygon's, against --validate as it is (the layout takes CR LF when asked):
# exit 0 where it is valid, else 1 with that line on standard error.
# Usage: run_validator.sh VALIDATOR POLYGON_VALIDATOR GENERATOR MANIFEST CORPUS
set -euo pipefail
. "$(dirname "$0")/testgen_lib.sh"

script_args validator polygon gen manifest corpus -- "$@"

mkdir "$work/lf" "$work/inputs"
"$gen" -q -o "$work/lf"
"$gen" -q -o "$work/crlf" --line-ends=crlf
for name in $(names 0 "$LAST"); do
    cp "$work/lf/$name" "$work/inputs/lf-$name"
    cp "$work/crlf/$name" "$work/inputs/crlf-$name"
done
cp "$corpus"/* "$work/inputs/"
# Broken tests, each a copy of test 6 (two dimensions) with one fault.
t=$work/lf/$(names 6 6)
i=0
broken() { i=$((i + 1)); eval "$1" >"$work/inputs/broken-$i.in"; }
broken "head -n 100 '$t'"
broken "sed '5s/ / -/' '$t'"
broken "sed '5s/\$/ /' '$t'"
broken "sed '1s/^/0/' '$t'"
broken "sed '3s/^-*[0-9]*/1000001/' '$t'"
broken "sed '3s/^-*[0-9]*/-0/' '$t'"
broken "sed '7s/\$/\r/' '$t'"
broken "cat '$t'; echo 1"
broken "head -c -1 '$t'"
broken "sed '1s/ 2/ 6/' '$t'"
broken "printf '1 1\n0\n1\n'"
broken "printf ''"

checked=0
for input in "$work/inputs"/*; do
    checked=$((checked + 1))
    case="$(basename "$input")"
    status=0
    "$gen" --validate --line-ends=lf - <"$input" >"$work/expected.txt" 2>&1 || status=$?
    got=0
    "$validator" judge-argument another <"$input" >"$work/got.txt" 2>"$work/got.err" || got=$?
    if [ "$status" -eq 0 ]; then
        [ "$got" -eq 42 ] && [ ! -s "$work/got.txt" ] || fail "$case: valid, but the validator says $got: $(head -c 200 "$work/got.txt")"
    else
        [ "$got" -eq 43 ] || fail "$case: not valid (--validate: $(head -n 1 "$work/expected.txt")), but the validator exits $got"
        diff <(head -n 1 "$work/expected.txt") "$work/got.txt" >/dev/null ||
            fail "$case: the validator says '$(head -c 200 "$work/got.txt")', --validate '$(head -n 1 "$work/expected.txt")'"
    fi
    [ ! -s "$work/got.err" ] || fail "$case: the validator said on standard error: $(head -c 200 "$work/got.err")"
    status=0
    "$gen" --validate - <"$input" >"$work/expected.txt" 2>&1 || status=$?
    got=0
    "$polygon" --testset tests --group 1 <"$input" >"$work/got.txt" 2>"$work/got.err" || got=$?
    [ ! -s "$work/got.txt" ] || fail "$case: Polygon's validator said on standard output: $(head -c 200 "$work/got.txt")"
    if [ "$status" -eq 0 ]; then
        [ "$got" -eq 0 ] && [ ! -s "$work/got.err" ] || fail "$case: valid, but Polygon's validator exits $got: $(head -c 200 "$work/got.err")"
    else
        [ "$got" -eq 1 ] && diff <(head -n 1 "$work/expected.txt") "$work/got.err" >/dev/null ||
            fail "$case: not valid (--validate: $(head -n 1 "$work/expected.txt")), but Polygon's validator exits $got: $(head -c 200 "$work/got.err")"
    fi
done
# A read error is said, exit 1.
got=0
"$validator" <"$work" >/dev/null 2>"$work/got.err" || got=$?
[ "$got" -eq 1 ] && grep -q '^cannot read -: Is a directory$' "$work/got.err" ||
    fail "a folder on standard input: exit $got, $(cat "$work/got.err")"

# The set with CR LF is no Kattis test.
grep -q 'CR LF line ends where LF was asked' <("$validator" <"$work/crlf/$(names 3 3)") ||
    fail "a CR LF test: not said as CR LF where LF was asked"
got=0
"$polygon" <"$work" >/dev/null 2>"$work/got.err" || got=$?
[ "$got" -eq 2 ] && grep -q '^cannot read -: Is a directory$' "$work/got.err" ||
    fail "Polygon's validator, a folder on standard input: exit $got, $(cat "$work/got.err")"
finish "the judges' validators on $checked inputs, as --validate (--line-ends=lf for Kattis's)"
