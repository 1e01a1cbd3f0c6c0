#!/usr/bin/env bash
# Builds the generator with a platform row's preset, checks that the binary is
# of the platform asked for, runs it in an empty folder (under an emulator if
# one is given) and checks the set against the manifest, with --verify and
# with --validate, whose fast path reads eight bytes at a time.
# Usage: run_cross.sh --cmake CMAKE --source SOURCE_DIR --build-root DIR
#     --manifest MANIFEST --preset ROW --readelf READELF --machine MACHINE
#     --link LINK --werror ON|OFF [--emulator EMULATOR]
#   MACHINE: what readelf must print as the machine; LINK: "static", or a
#   library the binary must need.
set -euo pipefail
. "$(dirname "$0")/testgen_lib.sh"

emulator=""
named_args "$@"
build_dir=$build_root/$preset
build_preset "$cmake" "$source" "$preset" "$build_dir" "$werror" quorvandel-testgen
exe=$build_dir/Testgen/quorvandel-testgen

"$readelf" -h "$exe" | grep -qE "Machine: +$machine\$" || fail "not a $machine binary: $("$readelf" -h "$exe" | grep Machine)"
if [ "$link" = static ]; then
    "$readelf" -d "$exe" | grep -q NEEDED && fail "not linked statically"
else
    "$readelf" -d "$exe" | grep -qF "[$link]" || fail "does not use $link"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/set"
status=0
(cd "$work/set" && $emulator "$exe" >"$work/stdout.txt" 2>"$work/stderr.txt") || status=$?
check_complete_run "$work/set"
check_set "$work/set" "files differ from the manifest"
out=$(cd "$work/set" && $emulator "$exe" --verify) || fail "--verify: exit $?"
[ "$out" = "all $COUNT files are the set" ] || fail "--verify: $out"
out=$(cd "$work/set" && $emulator "$exe" --validate $(names 0 "$LAST")) || fail "--validate: exit $?"
[ "$out" = "$COUNT of $COUNT files valid" ] || fail "--validate: $out"
# A long line whose numbers are all skipped fast but the one out of range.
{ echo "1 5"; echo "-999999 123456 7 -1000000 1000001"; echo 1; echo "1 2 3 4 5"; } >"$work/bad.in"
status=0
out=$(cd "$work" && $emulator "$exe" --validate bad.in) || status=$?
[ "$status" -eq 1 ] && [ "$out" = "$(printf '%s\n%s' \
    "bad.in:2:27: coordinates should be in [-1000000, 1000000], but is 1000001." "0 of 1 file valid")" ] ||
    fail "--validate of a bad file: exit $status, $out"

finish "$preset build: the set and --verify"
