#!/usr/bin/env bash
# --solution: each test's answer from the setter's solution, under each
# layout's names, with the set's own test files on its standard input and
# nothing else of the run's; each way a solution fails (its status, the
# signal that killed it, its time, its output's size), said, with the
# answers before it in place, none after it, and what stood under its name
# left; its whole tree ended; a stop signal during it; --jobs; runs at once;
# and --verify --solution.
# Usage: run_solution.sh GENERATOR MANIFEST
set -euo pipefail
. "$(dirname "$0")/testgen_lib.sh"

script_args gen manifest -- "$@"
[ -d /proc/self/fd ] || cannot_run "no /proc, where the solution's descriptors are looked at"

# A solution that answers a test with its first line, and says so on
# standard error.
cat >"$work/first-line" <<'SOLUTION'
#!/bin/sh
read -r line
echo "$line"
echo "answered" >&2
SOLUTION
chmod +x "$work/first-line"
expected_answer() { head -n 1 "$1"; }

# --- each layout: its answers' names, each the solution's output -------------
answer_paths() {
    case $1 in
        plain) for t in $(seq 0 "$LAST"); do printf 'Quorvandel.%02d.ans\n' "$t"; done ;;
        kattis) echo data/sample/00.ans; for t in $(seq 1 "$LAST"); do printf 'data/secret/%02d.ans\n' "$t"; done ;;
        polygon) for t in $(seq 1 "$COUNT"); do printf 'tests/%02d.a\n' "$t"; done ;;
        cms) for t in $(seq 0 "$LAST"); do printf 'output/output%d.txt\n' "$t"; done ;;
    esac
}
test_paths() {
    if [ "$1" = plain ]; then names 0 "$LAST"; else "$gen" --list --layout="$1" | tail -n +2 | cut -f 2; fi
}
for layout in plain kattis polygon cms; do
    dir=$work/$layout
    run_in "$work" "$gen" -o "$dir" $([ "$layout" = plain ] || echo --layout=$layout) --solution="$work/first-line"
    [ "$status" -eq 0 ] || fail "$layout: exit $status, $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
    [ "$(tail -n 1 "$work/stderr.txt")" = "Generated all tests successfully." ] || fail "$layout: the success line is not the last"
    [ "$(grep -c '^answered$' "$work/stderr.txt")" -eq "$COUNT" ] || fail "$layout: the solution's standard error did not pass through"
    [ "$(grep -oE '^Answered test [0-9]+ in [0-9]+\.[0-9]{2} s\.$' "$work/stderr.txt" | cut -d ' ' -f 3 | paste -sd ' ')" = "$(seq 0 "$LAST" | paste -sd ' ')" ] ||
        fail "$layout: the answers' progress is not each test's in order"
    paste -d ' ' <(test_paths "$layout") <(answer_paths "$layout") >"$work/pairs.txt"
    while read -r t a; do
        [ -f "$dir/$a" ] || { fail "$layout: no $a"; break; }
        [ "$(cat "$dir/$a")" = "$(expected_answer "$dir/$t")" ] || { fail "$layout: $a is not the solution's output"; break; }
    done <"$work/pairs.txt"
    [ -z "$(find "$dir" -name '*.tmp')" ] || fail "$layout: temporary files left"
    run_in "$work" "$gen" --verify $([ "$layout" = plain ] || echo --layout=$layout) --solution="$work/first-line" "$dir"
    [ "$status" -eq 0 ] && [[ "$(cat "$work/stdout.txt")" == "all $COUNT files are the set"*"; all $COUNT answers are the solution's" ]] ||
        fail "$layout: --verify --solution: exit $status, $(paste -sd '|' "$work/stdout.txt")"
done
# CMS's output/ is made only by a run with --solution.
run_in "$work" "$gen" -q -o "$work/cms-alone" --layout=cms
[ "$status" -eq 0 ] && [ ! -e "$work/cms-alone/output" ] || fail "cms without --solution: output/ made"

# --- what reaches the solution ---------------------------------------------------
# Standard input the test's own file, a regular file it may seek in; no
# descriptor but the three (the shell's, run with the command alone).
looks='[ "$(stat -L -c %F /proc/$$/fd/0)" = "regular file" ] || echo "not a regular file"; '
looks+="tail -c 3 | od -An -c | tr -s ' '; ls /proc/\$\$/fd | sort -n | paste -sd ' '"
run_in "$work" "$gen" -q -o "$work/looks-set" --solution="$looks"
[ "$status" -eq 0 ] || fail "a solution that looks around: exit $status, $(tail -n 1 "$work/stderr.txt")"
[ "$(sed -n 2p "$work/looks-set/$(names 7 7 | sed 's/\.in$/.ans/')")" = "0 1 2" ] ||
    fail "descriptors of the run's reach the solution: $(cat "$work/looks-set/$(names 7 7 | sed 's/\.in$/.ans/')")"
[ "$(sed -n 1p "$work/looks-set/$(names 7 7 | sed 's/\.in$/.ans/')")" = "$(tail -c 3 "$work/looks-set/$(names 7 7)" | od -An -c | tr -s ' ')" ] ||
    fail "the solution's standard input is not the test, or not seekable"

# --- each failure: said, exit 1, the answers before it, none after ---------------
FAIL_AT=7
ans_of() { names "$1" "$1" | sed 's/\.in$/.ans/'; }
check_failure() {
    local case=$1 message=$2
    [ "$status" -eq 1 ] || fail "$case: exit $status, not 1"
    [ "$(tail -n 1 "$work/stderr.txt")" = "quorvandel-testgen: $message" ] ||
        fail "$case: said '$(tail -n 1 "$work/stderr.txt")', not '$message'"
    for t in $(seq 0 $((FAIL_AT - 1))); do
        [ -s "$dir/$(ans_of "$t")" ] || { fail "$case: no answer $t before the failing test"; break; }
    done
    [ "$(cat "$dir/$(ans_of "$FAIL_AT")")" = "what stood" ] || fail "$case: the failing test's answer changed what stood under its name"
    for t in $(seq $((FAIL_AT + 1)) "$LAST"); do
        [ ! -e "$dir/$(ans_of "$t")" ] || { fail "$case: an answer $t after the failing test"; break; }
    done
    [ -z "$(find "$dir" -name '*.tmp')" ] || fail "$case: temporary files left"
}
# Test 7 is the one of 10000 points in 2 dimensions.
on_seven() { printf '#!/bin/sh\nread -r n k\nif [ "$n $k" = "%s" ]; then %s; fi\necho "$n"\n' "$(head -n 1 "$work/plain/$(names 7 7)")" "$1"; }
while IFS='|' read -r name body message; do
    dir=$work/fail-$name
    mkdir "$dir"
    echo "what stood" >"$dir/$(ans_of "$FAIL_AT")"
    on_seven "$body" >"$work/solution-$name"
    chmod +x "$work/solution-$name"
    for jobs in 1 4; do
        rm -f "$dir"/*.in
        find "$dir" -name '*.ans' ! -name "$(ans_of "$FAIL_AT")" -delete
        run_in "$work" "$gen" -q -o "$dir" --solution="$work/solution-$name" --jobs=$jobs --time-limit=2
        check_failure "$name, --jobs=$jobs" "$message"
    done
done <<CASES
status|exit 3|solution exited with status 3 on test $FAIL_AT
signal|kill -SEGV \$\$|solution was killed by signal 11 (Segmentation fault) on test $FAIL_AT
time|exec sleep 100|solution ran past 2 s on test $FAIL_AT
output|head -c 70000000 /dev/zero; exit 0|solution wrote more than 64 MiB on test $FAIL_AT
CASES

# --- the whole tree ends ---------------------------------------------------------
# A process the solution leaves behind, and one a failing solution leaves.
for how in "exit 0" "exit 5"; do
    printf '#!/bin/sh\nsleep 100 &\necho $! >>"%s"\ncat >/dev/null\n%s\n' "$work/left.txt" "$how" >"$work/leaves"
    chmod +x "$work/leaves"
    : >"$work/left.txt"
    run_in "$work" "$gen" -q -o "$work/leaves-set" --solution="$work/leaves"
    while read -r pid; do
        ! kill -0 "$pid" 2>/dev/null || { fail "'$how': a process of the solution's tree outlived it ($pid)"; kill "$pid"; }
    done <"$work/left.txt"
done

# --- a stop signal during a solution --------------------------------------------
printf '#!/bin/sh\necho $$ >"%s"\nexec sleep 100\n' "$work/running.pid" >"$work/hangs"
chmod +x "$work/hangs"
dir=$work/stopped
mkdir "$dir"
("$gen" -q -o "$dir" --solution="$work/hangs" 2>/dev/null) &
run=$!
stop_when_made "$work" running.pid "$run" TERM 0
wait "$run" && status=0 || status=$?
[ "$status" -eq 143 ] || fail "a stop signal during a solution: exit $status, not 143"
solution=$(cat "$work/running.pid")
[ "$(ps -o stat= -p "$solution" 2>/dev/null | cut -c 1)" = "" ] || [ "$(ps -o stat= -p "$solution" | cut -c 1)" = Z ] ||
    fail "a stop signal during a solution: the solution runs on"
[ -z "$(find "$dir" -name '*.tmp' -o -name '*.ans')" ] || fail "a stop signal during a solution: an answer or a temporary file left"

# --- --jobs: the same answers, the progress in test order -------------------------
printf '#!/bin/sh\nread -r n k\nsleep 0.0$((n %% 7))\necho "$n"\n' >"$work/uneven"
chmod +x "$work/uneven"
for jobs in 1 8; do
    run_in "$work" "$gen" -o "$work/jobs-$jobs" --solution="$work/uneven" --jobs=$jobs
    [ "$status" -eq 0 ] || fail "--jobs=$jobs: exit $status"
    grep -oE '^Answered test [0-9]+' "$work/stderr.txt" | cut -d ' ' -f 3 | paste -sd ' ' >"$work/order-$jobs.txt"
done
diff "$work/order-1.txt" "$work/order-8.txt" >/dev/null && [ "$(cat "$work/order-1.txt")" = "$(seq 0 "$LAST" | paste -sd ' ')" ] ||
    fail "--jobs=8: the progress is not in test order: $(cat "$work/order-8.txt")"
diff <(cd "$work/jobs-1" && cat *.ans) <(cd "$work/jobs-8" && cat *.ans) >/dev/null || fail "--jobs=8: other answers"

# --- runs at once, each with the solution, all succeed --------------------------------
mkdir "$work/together"
at_once 4 "$work" "$gen" -q -o "$work/together" --solution="$work/first-line"
[ "$failed" -eq 0 ] || fail "4 runs at once with --solution: $failed failed: $said"

# --- --verify --solution of changed answers -------------------------------------------
dir=$work/kattis
echo changed >"$dir/data/secret/07.ans"
rm "$dir/data/secret/08.ans"
run_in "$work" "$gen" --verify --layout=kattis --solution="$work/first-line" "$dir"
[ "$status" -eq 1 ] && diff <(printf '%s\n' "data/secret/07.ans: differs from the solution's output at line 1" "data/secret/08.ans: missing" \
    "the $COUNT files are the set, and the validator's source is the layout's; 2 of $COUNT answers are not the solution's") "$work/stdout.txt" >/dev/null ||
    fail "--verify --solution of changed answers: exit $status, $(paste -sd '|' "$work/stdout.txt")"
[ -z "$(find "$dir" -newer "$work/stdout.txt" -type f)" ] || fail "--verify --solution wrote a file"

finish "--solution"
