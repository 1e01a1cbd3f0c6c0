#!/usr/bin/env bash
# The modes a judge's pipeline uses: one test on standard output, the run
# into another folder, line ends as asked, the plan as a table, standard
# input validated, and a quiet run; and each with standard descriptors closed.
# Usage: run_modes.sh GENERATOR MANIFEST
set -euo pipefail
. "$(dirname "$0")/testgen_lib.sh"

script_args gen manifest -- "$@"

mkdir "$work/set" "$work/here"
run_in "$work/set"
check_complete_run "$work/set"
# A CR LF copy: what Windows writes.
mkdir "$work/crlf"
for f in $(names 0 "$LAST"); do sed 's/$/\r/' "$work/set/$f" >"$work/crlf/$f"; done

# Nothing but the run and its -o may touch the folder it runs in.
untouched() { [ -z "$(ls -A "$work/here")" ] || fail "$1: wrote into the current folder: $(ls -A "$work/here" | head -3)"; }

# --- --test N: each test alone, as the run writes it ---------------------------
for i in $(seq 0 "$LAST"); do
    name=$(names "$i" "$i")
    for ends in "" lf crlf; do
        copy=set
        [ "$ends" != crlf ] || copy=crlf
        run_in "$work/here" "$gen" --test "$i" ${ends:+--line-ends "$ends"}
        [ "$status" -eq 0 ] && [ ! -s "$work/stderr.txt" ] || fail "--test $i $ends: exit $status, $(head -c 200 "$work/stderr.txt")"
        cmp -s "$work/stdout.txt" "$work/$copy/$name" || fail "--test $i $ends: not the bytes of $name"
    done
done
untouched "--test"
# A reader that goes away ends the program by SIGPIPE, silently, as it ends cat.
set +o pipefail
(cd "$work/here" && "$gen" --test 5 2>"$work/stderr.txt" | head -c 100 >/dev/null; echo "${PIPESTATUS[0]}" >"$work/pipe.status")
set -o pipefail
[ "$(cat "$work/pipe.status")" -eq 141 ] && [ ! -s "$work/stderr.txt" ] ||
    fail "--test 5 | head -c 100: exit $(cat "$work/pipe.status"), $(cat "$work/stderr.txt")"
# Every mode that writes to standard output, into a pipe whose reader is
# gone before it starts; where SIGPIPE is ignored, a failed write as any other.
# closed_pipe DEFAULT|IGNORE COMMAND...: COMMAND with SIGPIPE so.
closed_pipe() {
    perl -e '$SIG{PIPE} = shift; pipe(R, W) or die; close R; open(STDOUT, ">&W") or die; exec @ARGV or die' "$@"
}
for args in "--test 3" "--list" "--verify set" "--validate set/Quorvandel.00.in" "--help" "--version"; do
    run_in "$work" closed_pipe DEFAULT "$gen" $args
    [ "$status" -eq 141 ] && [ ! -s "$work/stderr.txt" ] ||
        fail "'$args' into a closed pipe: exit $status, $(cat "$work/stderr.txt")"
done
for args in "--test 3" "--list"; do
    expected="quorvandel-testgen: write error: Broken pipe"
    code=2
    [ "$args" != "--test 3" ] || { expected="quorvandel-testgen: cannot write standard output: Broken pipe"; code=1; }
    run_in "$work" closed_pipe IGNORE "$gen" $args
    [ "$status" -eq "$code" ] && [ "$(cat "$work/stderr.txt")" = "$expected" ] ||
        fail "'$args' into a closed pipe, SIGPIPE ignored: exit $status, $(cat "$work/stderr.txt")"
done
# A full disk is a failed write.
run_in "$work/here" sh -c '"$0" --test 3 >/dev/full' "$gen"
[ "$status" -eq 1 ] && [ "$(cat "$work/stderr.txt")" = "quorvandel-testgen: cannot write standard output: No space left on device" ] ||
    fail "--test to a full disk: exit $status, $(cat "$work/stderr.txt")"
untouched "--test that fails"

# --- -o DIR: the run in another folder ---------------------------------------------
# A new folder, and one with an older file, another file, a leftover of an
# ended run, and the user's own files shaped like leftovers of names that
# only begin a test's name.
run_in "$work/here" "$gen" -o "$work/new"
check_complete_run "$work/new"
mkdir "$work/old"
echo "1 1" >"$work/old/Quorvandel.04.in"
echo "notes" >"$work/old/notes.txt"
echo "1 1" >"$work/old/Quorvandel.09.in.0123456789abcdef.tmp"
echo "1 1" | tee "$work/old/Quorvandel.0.0123456789abcdef.tmp" >"$work/old/Q.0123456789abcdef.tmp"
run_in "$work/here" "$gen" --output="$work/old/"
check_complete_status "-o into a used folder"
check_set "$work/old" "-o into a used folder: not the set"
[ "$(LC_ALL=C leftovers "$work/old")" = "Q.0123456789abcdef.tmp Quorvandel.0.0123456789abcdef.tmp notes.txt" ] ||
    fail "-o into a used folder: left $(leftovers "$work/old")"
untouched "-o"
# Messages name the paths as given.
mkdir -p "$work/blocked/Quorvandel.02.in"
run_in "$work/here" "$gen" -q -o ../blocked/
[ "$status" -eq 1 ] && [ "$(cat "$work/stderr.txt")" = "quorvandel-testgen: cannot write ../blocked/Quorvandel.02.in: Is a directory" ] ||
    fail "-o with a folder in a file's place: exit $status, $(cat "$work/stderr.txt")"
untouched "-o into a blocked folder"
# A folder that cannot be made, or something else than a folder under the
# name (a file, a dangling link, a FIFO): nothing made anywhere.
ln -s "$work/nowhere" "$work/dangling"
mkfifo "$work/fifo"
while IFS='|' read -r dir message; do
    run_in "$work/here" "$gen" -o "$dir"
    [ "$status" -eq 1 ] && [ "$(cat "$work/stderr.txt")" = "quorvandel-testgen: $message" ] ||
        fail "-o $dir: exit $status, $(cat "$work/stderr.txt")"
    untouched "-o $dir"
done <<EOF
no/such/folder|cannot create no/such/folder: No such file or directory
$work/set/Quorvandel.00.in|cannot use $work/set/Quorvandel.00.in: Not a directory
$work/dangling|cannot use $work/dangling: No such file or directory
$work/fifo|cannot use $work/fifo: Not a directory
EOF
[ ! -e "$work/nowhere" ] || fail "-o through a dangling link made its target"
check_set "$work/set" "-o onto a file changed it"

# --- --line-ends: either set on any platform ---------------------------------------
for ends in lf crlf; do
    run_in "$work/here" "$gen" -q -o "$ends" --line-ends "$ends"
    [ "$status" -eq 0 ] && [ ! -s "$work/stderr.txt" ] || fail "--line-ends $ends: exit $status"
done
check_set "$work/here/lf" "--line-ends lf: not the set"
check_crlf_set "$work/here/crlf" 0 "$LAST"
rm -rf "$work/here/lf" "$work/here/crlf"

# --- --list: the plan, agreeing with the files ------------------------------------
for ends in lf crlf; do
    copy=set
    [ "$ends" = lf ] || copy=crlf
    args=()
    [ "$ends" = lf ] || args=(--line-ends crlf)
    run_in "$work/here" "$gen" --list "${args[@]}"
    [ "$status" -eq 0 ] && [ ! -s "$work/stderr.txt" ] || fail "--list $ends: exit $status"
    [ "$(head -n 1 "$work/stdout.txt")" = "$(printf 'test\tfile\tn\tk\tq\tlines\tbytes\tsha256')" ] ||
        fail "--list $ends: header $(head -n 1 "$work/stdout.txt")"
    # Each row from the file it describes: its sizes from its first line and
    # the line after the points, its counts, its hash.
    expected=$(cd "$work/$copy" && i=0 && for f in $(names 0 "$LAST"); do
        read -r n k < <(head -n 1 "$f" | tr -d '\r')
        q=$(sed -n "$((n + 2))p" "$f" | tr -d '\r')
        printf '%d\t%s\t%d\t%d\t%d\t%d\t%d\t%s\n' "$i" "$f" "$n" "$k" "$q" "$(wc -l <"$f")" "$(wc -c <"$f")" \
            "$(sha256sum <"$f" | cut -d ' ' -f 1)"
        i=$((i + 1))
    done)
    diff <(tail -n +2 "$work/stdout.txt") <(echo "$expected") >/dev/null || fail "--list $ends: rows differ from the files"
done
# The LF hashes are the manifest's.
run_in "$work/here" "$gen" --list
diff <(tail -n +2 "$work/stdout.txt" | awk -F '\t' '{print $8 "  " $2}') "$manifest" >/dev/null ||
    fail "--list: not the manifest"
untouched "--list"

# --- --validate -: standard input ---------------------------------------------------
run_in "$work/here" sh -c '"$0" --validate - <"$1"' "$gen" "$work/crlf/Quorvandel.05.in"
[ "$status" -eq 0 ] && [ "$(cat "$work/stdout.txt")" = "1 of 1 file valid" ] || fail "--validate - of a valid test: exit $status"
run_in "$work/here" sh -c 'head -n 3 "$1" | "$0" --validate -' "$gen" "$work/set/Quorvandel.06.in"
[ "$status" -eq 1 ] && [ "$(cat "$work/stdout.txt")" = "$(printf -- '-:4:1: expected a coordinate, found end of file\n0 of 1 file valid')" ] ||
    fail "--validate - of a cut test: exit $status, $(cat "$work/stdout.txt")"

# Digits without end: the verdict comes at the digit too many (the timeout only keeps a hang from blocking the suite).
run_in "$work/here" sh -c "tr '\\0' 1 </dev/zero | timeout 60 \"\$0\" --validate -" "$gen"
[ "$status" -eq 1 ] &&
    [ "$(cat "$work/stdout.txt")" = "$(printf -- '-:1:1: n should be in [1, 100000], but has more than 18 digits.\n0 of 1 file valid')" ] ||
    fail "--validate - of endless digits: exit $status, $(head -c 200 "$work/stdout.txt")"

# --- -q: a run with nothing to say ----------------------------------------------
mkdir "$work/quiet"
run_in "$work/quiet" "$gen" --quiet
[ "$status" -eq 0 ] && [ ! -s "$work/stderr.txt" ] && [ ! -s "$work/stdout.txt" ] || fail "-q: exit $status, $(head -c 200 "$work/stderr.txt")"
check_set "$work/quiet" "-q: not the set"
run_in "$work/quiet" "$gen" --verify -q
[ "$status" -eq 0 ] && [ ! -s "$work/stdout.txt" ] || fail "--verify -q: exit $status, $(cat "$work/stdout.txt")"
# Not all is well: the summary stays.
head -n 3 "$work/set/Quorvandel.06.in" >"$work/quiet/cut.in"
run_in "$work/quiet" "$gen" --validate -q Quorvandel.05.in cut.in
[ "$status" -eq 1 ] && [ "$(cat "$work/stdout.txt")" = "$(printf 'cut.in:4:1: expected a coordinate, found end of file\n1 of 2 files valid')" ] ||
    fail "--validate -q with an invalid file: exit $status, $(cat "$work/stdout.txt")"

# --- closed standard descriptors: none of the run's files takes their place ------
# Runs COMMAND... in folder $1 as run_in does, its input from $work/input, but
# with the standard descriptors of bit mask $2 closed (1 input, 2 output, 4 error).
run_closed() {
    local dir=$1 closed=$2
    shift 2
    rm -f "$work/stdout.txt" "$work/stderr.txt"
    status=0
    (
        cd "$dir"
        if [ $((closed & 1)) -ne 0 ]; then exec <&-; else exec <"$work/input"; fi
        if [ $((closed & 2)) -ne 0 ]; then exec >&-; else exec >"$work/stdout.txt"; fi
        if [ $((closed & 4)) -ne 0 ]; then exec 2>&-; else exec 2>"$work/stderr.txt"; fi
        exec "$@"
    ) || status=$?
}
cp "$work/set/Quorvandel.05.in" "$work/input"
: >"$work/nothing.txt"
{ progress "$LAST"; echo "Generated all tests successfully."; } >"$work/progress.txt"
run_in "$work/here" "$gen" --list
mv "$work/stdout.txt" "$work/list.txt"
echo "all $COUNT files are the set" >"$work/verified.txt"
echo "1 of 1 file valid" >"$work/valid.txt"
# Each row: the arguments, run in the new folder $work/closed; the folder that
# must then hold the set and nothing else; what it writes to standard output
# and error; its status and error when standard output is closed.
while IFS='|' read -r args holder out said code error; do
    for closed in $(seq 0 7); do
        fds=$(for fd in 0 1 2; do [ $((closed >> fd & 1)) -eq 0 ] || echo $fd; done | paste -sd ' ')
        case="${args:-the run}, descriptors closed: ${fds:-none}"
        rm -rf "$work/closed" "$work/closed-out"
        mkdir "$work/closed"
        cp "$out" "$work/expected.txt"
        expected_err=$(cat "$said")
        expected_code=0
        # Only --validate - reads standard input.
        if [ "$args" = "--validate -" ] && [ $((closed & 1)) -ne 0 ]; then
            echo "0 of 1 file valid" >"$work/expected.txt"
            expected_err="quorvandel-testgen: cannot read -: Bad file descriptor"
            expected_code=2
        fi
        if [ $((closed & 2)) -ne 0 ] && [ -n "$error" ]; then
            expected_err=${expected_err:+$expected_err$'\n'}"quorvandel-testgen: $error"
            expected_code=$code
        fi
        run_closed "$work/closed" "$closed" "$gen" $args
        [ "$status" -eq "$expected_code" ] || fail "$case: exit $status, not $expected_code"
        [ $((closed & 2)) -ne 0 ] || cmp -s "$work/stdout.txt" "$work/expected.txt" ||
            fail "$case: standard output: $(head -c 200 "$work/stdout.txt")"
        [ $((closed & 4)) -ne 0 ] || [ "$(cat "$work/stderr.txt")" = "$expected_err" ] ||
            fail "$case: standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
        # What a closed descriptor would have taken must be in no file of the run's.
        if [ -n "$holder" ]; then
            check_set "$holder" "$case: not the set"
            diff <(names 0 "$LAST") <(ls -A "$holder") >/dev/null || fail "$case: not exactly the $COUNT files"
        fi
        [ "$holder" = "$work/closed" ] || [ -z "$(ls -A "$work/closed")" ] ||
            fail "$case: wrote into the current folder: $(ls -A "$work/closed" | head -3)"
    done
done <<EOF
|$work/closed|$work/nothing.txt|$work/progress.txt|0|
-o $work/closed-out|$work/closed-out|$work/nothing.txt|$work/progress.txt|0|
--test 5||$work/set/Quorvandel.05.in|$work/nothing.txt|1|cannot write standard output: Bad file descriptor
--list||$work/list.txt|$work/nothing.txt|2|write error: Bad file descriptor
--verify $work/set|$work/set|$work/verified.txt|$work/nothing.txt|2|write error: Bad file descriptor
--validate -||$work/valid.txt|$work/nothing.txt|2|write error: Bad file descriptor
EOF

finish "one test, another folder, line ends, the plan, standard input and quiet runs"
