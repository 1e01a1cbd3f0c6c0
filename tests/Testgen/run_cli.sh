#!/usr/bin/env bash
# The command line as a user meets it: every option and every wrong use, none
# of which may touch a file; then --verify against good and damaged copies of
# the set, and --validate of the whole set.
# Usage: run_cli.sh GENERATOR MANIFEST VERSION
set -euo pipefail
. "$(dirname "$0")/testgen_lib.sh"

script_args gen manifest version -- "$@"

# Runs the generator in folder $1 with the remaining arguments; leaves its
# status in $status, its output in $out and $err.
run_gen() {
    local dir=$1
    shift
    run_in "$dir" "$gen" "$@"
    out=$(cat "$work/stdout.txt")
    err=$(cat "$work/stderr.txt")
}

snapshot() { (cd "$1" && find . -printf '%p %s %T@ %m\n' | sort && find . -type f -exec sha256sum {} + | sort); }

# --- the command-line table, in a folder a user made by hand -------------------
mkdir "$work/hand"
printf '1 1\n0\n1\n0\n' >"$work/hand/Quorvandel.00.in"
echo "notes" >"$work/hand/notes.txt"
before=$(snapshot "$work/hand")
try="Try 'quorvandel-testgen --help'."
usage() { printf "quorvandel-testgen: %s\n%s" "$1" "$try"; }

# row ARGS EXIT STDOUT_PATTERN STDERR: STDOUT_PATTERN (grep -E) must match the
# whole standard output ("" for none), STDERR is exact.
row() {
    local args=$1 code=$2 out_re=$3 err_expected=$4
    local -a argv=()
    [ -z "$args" ] || read -ra argv <<<"$args"
    run_gen "$work/hand" "${argv[@]}"
    [ "$status" -eq "$code" ] || fail "'$args': exit $status, not $code"
    if [ -n "$out_re" ]; then
        printf "%s" "$out" | grep -qzE "^$out_re$" || fail "'$args': unexpected standard output: $(head -c 300 <<<"$out")"
    else
        [ -z "$out" ] || fail "'$args': wrote to standard output: $(head -c 300 <<<"$out")"
    fi
    [ "$err" = "$err_expected" ] || fail "'$args': unexpected standard error: $err"
    [ "$(snapshot "$work/hand")" = "$before" ] || fail "'$args': changed the folder"
}

# ([|], not \|, which grep -E takes for "or")
usage_re='Usage: quorvandel-testgen \[-q\] \[-o DIR\] \[--layout=NAME\] \[--line-ends=lf[|]crlf\]
  or:  quorvandel-testgen --test N .*
  or:  quorvandel-testgen --verify \[-q\] \[--layout=NAME\] \[DIR\]
  or:  quorvandel-testgen --validate \[-q\] FILE\.\.\.
'
version_re="quorvandel-testgen ${version//./\\.}
Copyright \\(c\\) [0-9]{4} [^\n]+
License MIT: .*NO WARRANTY.*"
row --help 0 "$usage_re.*replacing any files of.*Exit status:.*" ""
row -h 0 "$usage_re.*--test N .*--list .*--verify \[DIR\].*--validate FILE.*--output=DIR.*--layout=NAME.*--line-ends=lf[|]crlf.*--quiet.*" ""
row --version 0 "$version_re" ""
# --help and --version win over anything else on the line.
row "--help extra" 0 "$usage_re.*" ""
row "--version --help" 0 "$version_re" ""
row "--help --version" 0 "$usage_re.*" ""
row "--frob --test 99 stray --help" 0 "$usage_re.*" ""
row "--validate f --verify --vers" 0 "$version_re" ""
# Every wrong use the unit test knows, none touching the folder.
while IFS=$'\t' read -r args message; do
    row "$args" 2 "" "$(usage "$message")"
done < <(usage_errors)
for n in 21 -1 +3 3x 0x1 ""; do
    row "--test=$n" 2 "" "$(usage "invalid test number '$n' (0 to $LAST)")"
done
# Operands and options in any order, "=" or not, "--" anywhere.
row "Quorvandel.00.in --validate" 0 "1 of 1 file valid" ""
row "--validate -q Quorvandel.00.in" 0 "" ""
row "notes.txt --vali -- Quorvandel.00.in" 1 "notes\.txt:1:1: expected n, found 'n'
1 of 2 files valid" ""
row "--verify=nothere" 2 "" "quorvandel-testgen: cannot read nothere: No such file or directory"
row "nothere --verify -q" 2 "" "quorvandel-testgen: cannot read nothere: No such file or directory"
row --verify 1 "Quorvandel\\.00\\.in: differs at line 2
Quorvandel\\.01\\.in: missing
.*$(names "$LAST" "$LAST" | sed 's/\./\\./g'): missing
$COUNT of $COUNT files are not the set" ""
row "--verify nothere" 2 "" "quorvandel-testgen: cannot read nothere: No such file or directory"
row "--validate Quorvandel.00.in notes.txt" 1 "notes\.txt:1:1: expected n, found 'n'
1 of 2 files valid" ""
row "--validate -- -dash Quorvandel.00.in" 2 "1 of 2 files valid" \
    "quorvandel-testgen: cannot read -dash: No such file or directory"

# --- --verify: the genuine set, with LF and with CR LF line ends -------------------
mkdir "$work/set"
run_gen "$work/set"
check_complete_run "$work/set"
mkdir "$work/crlf"
for f in $(names 0 "$LAST"); do sed 's/$/\r/' "$work/set/$f" >"$work/crlf/$f"; done
for dir in set crlf; do
    run_gen "$work/$dir" --verify
    [ "$status" -eq 0 ] && [ "$out" = "all $COUNT files are the set" ] || fail "--verify of the $dir copy: exit $status, $out"
    run_gen "$work" --validate $(names 0 "$LAST" | sed "s|^|$dir/|")
    [ "$status" -eq 0 ] && [ "$out" = "$COUNT of $COUNT files valid" ] || fail "--validate of the $dir copy: exit $status, $out"
done

# --- --verify: damaged copies, one damage each -------------------------------------
# damage COPY DESCRIPTION EXPECTED_LINE COMMAND...: runs COMMAND in a fresh
# copy (set or crlf), then expects exit 1 and EXPECTED_LINE as the one report.
damage() {
    local copy=$1 what=$2 expected=$3
    shift 3
    rm -rf "$work/damaged"
    cp -r "$work/$copy" "$work/damaged"
    (cd "$work/damaged" && eval "$*")
    run_gen "$work" --verify damaged
    [ "$status" -eq 1 ] || fail "$what: exit $status, not 1"
    [ "$out" = "$(printf '%s\n1 of %d files is not the set' "$expected" "$COUNT")" ] ||
        fail "$what: unexpected report: $(paste -sd '|' <<<"$out")"
}
# The last digit of line 5 of test 3, one higher (9 becomes 0).
damage set "a changed digit" "Quorvandel.03.in: differs at line 5" \
    "sed -i '5s/[0-9]\$/&+/; 5s/9+\$/0/; 5s/8+\$/9/; 5s/7+\$/8/; 5s/6+\$/7/; 5s/5+\$/6/; 5s/4+\$/5/; 5s/3+\$/4/; 5s/2+\$/3/; 5s/1+\$/2/; 5s/0+\$/1/' Quorvandel.03.in"
damage set "a missing file" "Quorvandel.11.in: missing" "rm Quorvandel.11.in"
damage set "a truncated file" "Quorvandel.12.in: ends early at line 101" \
    "head -n 100 Quorvandel.12.in >t && mv t Quorvandel.12.in"
damage set "a file cut mid-line" "Quorvandel.12.in: ends early at line 3" \
    "head -c \$((\$(head -n 2 Quorvandel.12.in | wc -c) + 3)) Quorvandel.12.in >t && mv t Quorvandel.12.in"
damage set "an extra line" "Quorvandel.13.in: has more after the last line" "echo 1 >>Quorvandel.13.in"
damage set "a CR LF line in an LF file" "Quorvandel.02.in: mixes line ends at line 9" \
    "sed -i '9s/\$/\r/' Quorvandel.02.in"
damage crlf "an LF line in a CR LF file" "Quorvandel.14.in: mixes line ends at line 7" \
    "sed -i '7s/\r\$//' Quorvandel.14.in"
damage crlf "a changed digit in a CR LF file" "Quorvandel.20.in: differs at line 200002" \
    "sed -i '200002s/^-/1/; 200002s/^[0-9]/-&/' Quorvandel.20.in"
damage set "a lone CR for a line end in an LF file" "Quorvandel.04.in: differs at line 6" \
    "sed -i '6s/\$/\r/' Quorvandel.04.in && perl -0pi -e 's/\r\n/\rX/' Quorvandel.04.in"
damage crlf "an LF first line in a CR LF file" "Quorvandel.15.in: mixes line ends at line 2" \
    "sed -i '1s/\r\$//' Quorvandel.15.in"
damage crlf "a CR LF file cut after a CR" "Quorvandel.16.in: ends early at line 4" \
    "head -c \$((\$(head -n 3 Quorvandel.16.in | wc -c) + \$(sed -n 4p Quorvandel.16.in | wc -c) - 1)) Quorvandel.16.in >t && mv t Quorvandel.16.in"
damage set "a folder under a test's name" "Quorvandel.07.in: not a regular file" \
    "rm Quorvandel.07.in && mkdir Quorvandel.07.in"
# With no writer, opening a FIFO for reading would wait forever.
damage set "a FIFO under a test's name" "Quorvandel.08.in: not a regular file" \
    "rm Quorvandel.08.in && mkfifo Quorvandel.08.in"
# A device is never opened: opening the terminal with none fails (ENXIO).
damage set "a link to a device under a test's name" "Quorvandel.09.in: not a regular file" \
    "rm Quorvandel.09.in && ln -s /dev/tty Quorvandel.09.in"
# A writer waiting on the FIFO goes on only once it is opened for reading:
# by --verify, or else by this script once --verify is done.
mkfifo "$work/fifo"
(
    : >"$work/waiting"
    exec 3>"$work/fifo"
    [ -e "$work/released" ] || : >"$work/opened"
) &
writer=$!
until [ -e "$work/waiting" ]; do sleep 0.01; done
damage set "a link to a FIFO that a writer waits on" "Quorvandel.10.in: not a regular file" \
    "rm Quorvandel.10.in && ln -s ../fifo Quorvandel.10.in"
: >"$work/released"
exec 3<>"$work/fifo"
exec 3<&-
wait "$writer"
[ ! -e "$work/opened" ] || fail "--verify opened the FIFO that a test's name leads to"
rm -f "$work/fifo" "$work/waiting" "$work/released" "$work/opened"

# --- --verify: a test file that cannot be read is a read error, exit 2 ----------------
# Another user's view where it is root (who may read any file), a file of
# mode 000 where it is not.
rm -rf "$work/unreadable"
cp -r "$work/set" "$work/unreadable"
chmod 000 "$work/unreadable/Quorvandel.05.in"
as_other=()
if [ "$(id -u)" -eq 0 ]; then
    as_other=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chmod o+x "$work"
    chmod o+rx "$work/unreadable"
    chmod o+r "$work/unreadable"/*
    chmod 000 "$work/unreadable/Quorvandel.05.in"
fi
run_in "$work" "${as_other[@]}" "$gen" --verify unreadable
[ "$status" -eq 2 ] && [ "$(cat "$work/stdout.txt")" = "$(printf 'Quorvandel.05.in: cannot be read (Permission denied)\n1 of %d files is not the set' "$COUNT")" ] &&
    [ ! -s "$work/stderr.txt" ] || fail "--verify of an unreadable file: exit $status, $(paste -sd '|' "$work/stdout.txt") $(cat "$work/stderr.txt")"
# 2 wins over a file that is not the set.
rm "$work/unreadable/Quorvandel.06.in"
run_in "$work" "${as_other[@]}" "$gen" --verify unreadable
[ "$status" -eq 2 ] || fail "--verify of an unreadable and a missing file: exit $status, not 2"
chmod -R u+rwX,go-rwx "$work"

# --- --validate reads what it is named, a pipe too --------------------------------
run_gen "$work" --validate <(cat "$work/set/Quorvandel.05.in") <(head -n 3 "$work/set/Quorvandel.06.in")
[ "$status" -eq 1 ] && [ "$(sed -n 2p <<<"$out")" = "1 of 2 files valid" ] ||
    fail "--validate of a pipe: exit $status, $out"

# --- a report that cannot be written is said, exit 2 -------------------------------
# Each mode, to a full device and to a closed standard output; the plain run's
# status follows its files, whatever standard output is.
for args in "--help" "--version" "--verify set" "--validate set/Quorvandel.00.in" "--verify crlf" "--list"; do
    for sink in full closed; do
        status=0
        if [ "$sink" = full ]; then
            (cd "$work" && "$gen" $args >/dev/full 2>"$work/stderr.txt") || status=$?
            reason="No space left on device"
        else
            (cd "$work" && "$gen" $args >&- 2>"$work/stderr.txt") || status=$?
            reason="Bad file descriptor"
        fi
        [ "$status" -eq 2 ] || fail "'$args' to a $sink standard output: exit $status, not 2"
        [ "$(cat "$work/stderr.txt")" = "quorvandel-testgen: write error: $reason" ] ||
            fail "'$args' to a $sink standard output: unexpected standard error: $(cat "$work/stderr.txt")"
    done
done
mkdir "$work/closed"
status=0
(cd "$work/closed" && "$gen" >&- 2>/dev/null) || status=$?
[ "$status" -eq 0 ] || fail "plain run with standard output closed: exit $status, not 0"
check_set "$work/closed" "plain run with standard output closed: not the set"

finish "command line, --verify and --validate"
