#!/usr/bin/env bash
# Cross-builds the generator for Windows with a platform row's preset, runs
# it under wine in empty folders and checks what it leaves.
# Usage: run_windows.sh --cmake CMAKE --source SOURCE_DIR --build-root DIR
#     --manifest MANIFEST --preset ROW --objdump OBJDUMP --wine WINE
#     --winearch win64|win32 --werror ON|OFF
#   win32 for a 32-bit build and loader.
set -euo pipefail
. "$(dirname "$0")/testgen_lib.sh"

named_args "$@"
export WINEARCH=$winearch
build_dir=$build_root/$preset
build_preset "$cmake" "$source" "$preset" "$build_dir" "$werror" quorvandel-testgen
exe=$build_dir/Testgen/quorvandel-testgen.exe

format=$([ "$WINEARCH" = win32 ] && echo pei-i386 || echo pei-x86-64)
"$objdump" -f "$exe" | grep -q "file format $format" || fail "not a $format program"
# Self-contained over msvcrt.dll: no DLL but the runtime and the system's own.
dlls=$("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort)
[ "$dlls" = "$(printf 'kernel32.dll\nmsvcrt.dll')" ] ||
    fail "the .exe needs other DLLs than KERNEL32.dll and msvcrt.dll: $(echo $dlls)"

# Everything, wine's prefix and its server's folder too, inside the build folder.
wine_work "$build_root/run-$preset"
# One server for the whole script, started before the prefix is made: one
# that exits between runs can leave a run started at that moment (several
# start at once below) unable to reach it.
mkdir -p "$WINEPREFIX"
[ -z "$wineserver" ] || "$wineserver" -p
# Makes the prefix up front, so that its messages stay out of the runs' output.
"$wine" wineboot --init >/dev/null 2>&1

# Runs the generator under wine in folder $1, as run_in_crlf does.
run_wine_in() { run_in_crlf "$1" "$wine" "$exe"; }
# Builds the helper windows/$1.cpp beside this script as $work/$1.exe.
build_helper() {
    "${objdump%objdump}g++" -Wall -Wextra -pedantic $([ "$werror" = ON ] && echo -Werror) -O1 -static \
        -o "$work/$1.exe" "$(dirname "$0")/windows/$1.cpp"
}
# Waits (up to 10 s) until file $1 has a line starting with $2.
wait_for_line() {
    for _ in $(seq 1 1000); do grep -q "^$2" "$1" 2>/dev/null && return; sleep 0.01; done
}

# --- a complete run --------------------------------------------------------
mkdir "$work/full"
run_wine_in "$work/full"
check_complete_run "$work/full"
check_crlf_set "$work/full" 0 "$LAST"

# --- the options: help, and the set it just wrote (CR LF) verified and validated ---
(cd "$work/full" && "$wine" "$exe" --help) >"$work/help.txt" 2>&1 || fail "--help: exit $?"
grep -q '^Usage: quorvandel-testgen \[-q\] \[-o DIR\]' "$work/help.txt" || fail "--help: no usage"
out=$(cd "$work/full" && "$wine" "$exe" --verify 2>&1 | tr -d '\r') || fail "--verify: exit $?"
[ "$out" = "all $COUNT files are the set" ] || fail "--verify: $out"
# A folder at a test's name is no regular file, as on Linux.
cp -r "$work/full" "$work/with-folder"
rm "$work/with-folder/$(names 7 7)"
mkdir "$work/with-folder/$(names 7 7)"
status=0
out=$(cd "$work/with-folder" && "$wine" "$exe" --verify 2>&1 | tr -d '\r') || status=$?
[ "$status" -eq 1 ] && [ "$out" = "$(printf '%s: not a regular file\n1 of %s files is not the set' "$(names 7 7)" "$COUNT")" ] ||
    fail "--verify of a folder at a test's name: exit $status, $(paste -sd '|' <<<"$out")"
rm -r "$work/with-folder"
out=$(cd "$work/full" && "$wine" "$exe" --validate Quorvandel.17.in 2>&1 | tr -d '\r') || fail "--validate: exit $?"
[ "$out" = "1 of 1 file valid" ] || fail "--validate: $out"
printf '1 1\r\n0\r\n1\r\n-0\r\n' >"$work/bad.in"
status=0
out=$(cd "$work" && "$wine" "$exe" --validate bad.in 2>&1 | tr -d '\r') || status=$?
[ "$status" -eq 1 ] && [ "$out" = "$(printf "bad.in:4:1: '-0' for zero\n0 of 1 file valid")" ] ||
    fail "--validate of a bad file: exit $status, $out"

# --- the pipelines' modes: one test alone, LF files, standard input, the command line ---
# Each test alone is the bytes of the run's CR LF file; with --line-ends lf, of the LF set.
mkdir "$work/alone"
for i in $(seq 0 "$LAST"); do
    name=$(names "$i" "$i")
    (cd "$work/alone" && "$wine" "$exe" --test "$i" >"$work/test.out" 2>"$work/test.err") || fail "--test $i: exit $?"
    cmp -s "$work/test.out" "$work/full/$name" || fail "--test $i: not the bytes of the run's $name"
    [ ! -s "$work/test.err" ] || fail "--test $i: said $(head -c 200 "$work/test.err")"
done
(cd "$work/alone" && "$wine" "$exe" --test 20 --line-ends=lf | sha256sum | sed "s/-\$/$(names 20 20)/") |
    diff - <(manifest_of "$manifest" 20 20) >/dev/null || fail "--test 20 --line-ends=lf: not the LF file"
(cd "$work/alone" && "$wine" "$exe" -q --output lf --line-ends lf) || fail "-o lf --line-ends lf: exit $?"
check_set "$work/alone/lf" "--line-ends lf: not the LF set"
rm -r "$work/alone/lf"
[ -z "$(ls -A "$work/alone")" ] || fail "--test wrote into the folder: $(ls -A "$work/alone")"
# The judges' layouts: LF on Windows too, Kattis's with the validator's
# source; Polygon's (as CMS's) CR LF only when asked.
(cd "$work/alone" && "$wine" "$exe" -q -o kattis --layout=kattis && "$wine" "$exe" -q -o polygon --layout=polygon &&
    "$wine" "$exe" -q -o polygon-crlf --layout=polygon --line-ends=crlf) ||
    fail "the layouts: exit $?"
for layout in kattis polygon polygon-crlf; do
    hashes=$manifest
    [ "$layout" != polygon-crlf ] || hashes=$CRLF_MANIFEST
    (cd "$work/alone/$layout" && "$wine" "$exe" --list --layout=${layout%-crlf} | tail -n +2 | cut -f 2 | xargs sha256sum | cut -d ' ' -f 1) |
        diff - <(cut -d ' ' -f 1 "$hashes") >/dev/null || fail "--layout=$layout: not the set's bytes"
    [ "$(cd "$work/alone" && "$wine" "$exe" --verify --layout=${layout%-crlf} $layout | tr -d '\r')" = "all $COUNT files are the set$([ $layout = cms ] || echo ", and the validator's source is the layout's")" ] ||
        fail "--verify --layout=$layout: not the set"
done
[ "$(find "$work/alone/kattis/input_validators" -type f -printf '%P\n')" = quorvandel/quorvandel-validator.cpp ] ||
    fail "--layout=kattis: no validator's source"
rm -r "$work/alone/kattis" "$work/alone/polygon" "$work/alone/polygon-crlf"
# The README's recipes for judges, against this build, as Git Bash runs them.
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$wine" "$exe" >"$work/wine-testgen"
chmod +x "$work/wine-testgen"
build_helper CopyInput
bash "$(dirname "$0")/run_recipes.sh" "$source/README.md" "$work/wine-testgen" "$manifest" \
    "$build_dir/validator/quorvandel-validator.cpp" solution.exe "$work/CopyInput.exe" >"$work/recipes.txt" 2>&1 ||
    fail "the README's recipes under wine: $(grep FAIL "$work/recipes.txt" | head -n 3 | paste -sd '|')"
# --solution through cmd: each answer the solution's output; a failing
# solution said and the run ended; --verify --solution.
cp "$work/CopyInput.exe" "$work/alone/answerer.exe"
run_in_crlf "$work/alone" "$wine" "$exe" -q -o answered --solution=answerer.exe
[ "$status" -eq 0 ] || fail "--solution under wine: exit $status, $(tail -n 1 "$work/stderr.txt")"
for t in 0 7 "$LAST"; do
    cmp -s "$work/alone/answered/$(names "$t" "$t")" "$work/alone/answered/$(names "$t" "$t" | sed 's/\.in$/.ans/')" ||
        fail "--solution under wine: answer $t is not the solution's output"
done
run_in_crlf "$work/alone" "$wine" "$exe" --verify --solution=answerer.exe answered
[ "$status" -eq 0 ] && [ "$(tr -d '\r' <"$work/stdout.txt")" = "all $COUNT files are the set; all $COUNT answers are the solution's" ] ||
    fail "--verify --solution under wine: exit $status, $(paste -sd '|' "$work/stdout.txt")"
while IFS='|' read -r command limit message; do
    run_in_crlf "$work/alone" "$wine" "$exe" -q -o failing "--solution=$command" --time-limit="$limit"
    [ "$status" -eq 1 ] && [ "$(tail -n 1 "$work/stderr.txt")" = "quorvandel-testgen: $message" ] ||
        fail "--solution=$command under wine: exit $status, $(tail -n 1 "$work/stderr.txt")"
    [ -z "$(find "$work/alone/failing" -name '*.ans' -o -name '*.tmp')" ] || fail "--solution=$command under wine: an answer left"
    rm -r "$work/alone/failing"
done <<'CASES'
exit 3|60|solution exited with status 3 on test 0
ping -n 30 127.0.0.1 >nul|1|solution ran past 1 s on test 0
CASES
rm -r "$work/alone/answered" "$work/alone/answerer.exe"
# A reader that goes away ends every mode quietly with SIGPIPE's status, as
# on POSIX; a full disk is still said.
for args in "--test 5|head -c 100" "--test 5|true" "--list|true" "--help|true" "--verify ../full|true"; do
    status=0
    (cd "$work/alone" && "$wine" "$exe" ${args%%|*} 2>"$work/pipe.err" | eval "${args#*|}" >/dev/null; exit "${PIPESTATUS[0]}") ||
        status=$?
    [ "$status" -eq 141 ] && [ ! -s "$work/pipe.err" ] ||
        fail "'${args%%|*}' to a reader that goes away: exit $status, $(tr -d '\r' <"$work/pipe.err" | head -c 200)"
done
status=0
(cd "$work/alone" && "$wine" "$exe" --test 5 >/dev/full 2>"$work/full.err") || status=$?
[ "$status" -eq 1 ] && [ "$(tr -d '\r' <"$work/full.err")" = "quorvandel-testgen: cannot write standard output: No space left on device" ] ||
    fail "--test 5 to a full disk: exit $status, $(cat "$work/full.err")"
# --list hashes the files that --test writes here, in a table of LF lines, as
# sha256sum reads it: the README's checks then pass on Windows as written.
(cd "$work/alone" && "$wine" "$exe" --list >"$work/list.tsv") || fail "--list: exit $?"
! grep -q $'\r' "$work/list.tsv" || fail "--list: a line of its table ends with CR LF"
(cd "$work/full" && awk -F '\t' 'NR > 1 { print $8 "  " $2 }' "$work/list.tsv" | sha256sum -c --quiet) ||
    fail "--list: not the hashes of the files that --test and a run write here"
out=$("$wine" "$exe" --validate - <"$work/full/Quorvandel.04.in" 2>&1 | tr -d '\r') || fail "--validate - of a valid test: exit $?"
[ "$out" = "1 of 1 file valid" ] || fail "--validate - of a valid test: $out"
status=0
out=$(head -n 2 "$work/full/Quorvandel.04.in" | "$wine" "$exe" --validate - 2>&1 | tr -d '\r') || status=$?
[ "$status" -eq 1 ] && [ "$out" = "$(printf -- '-:3:1: expected a coordinate, found end of file\n0 of 1 file valid')" ] ||
    fail "--validate - of a cut test: exit $status, $out"
# The command line as on Linux: options after operands, "=", "--", --help with others, two modes.
# wine_row ARGS STATUS FIRST_LINE: the first line of standard output and error together.
wine_row() {
    local -a argv
    read -ra argv <<<"$1"
    status=0
    # All of it read, and the first line taken after: a reader that stops
    # early would make the pipe's status a race.
    out=$(cd "$work/full" && "$wine" "$exe" "${argv[@]}" 2>&1 | tr -d '\r') || status=$?
    out=${out%%$'\n'*}
    [ "$status" -eq "$2" ] && [ "$out" = "$3" ] || fail "'$1' under wine: exit $status, $out"
}
wine_row "Quorvandel.03.in --validate" 0 "1 of 1 file valid"
wine_row "--validate -- Quorvandel.03.in" 0 "1 of 1 file valid"
wine_row "--verify=. -q" 0 ""
wine_row "--frob --help" 0 "Usage: quorvandel-testgen [-q] [-o DIR] [--layout=NAME] [--line-ends=lf|crlf]"
wine_row "--test=21" 2 "quorvandel-testgen: invalid test number '21' (0 to $LAST)"
# Every wrong use the unit test knows.
while IFS=$'\t' read -r args message; do
    wine_row "$args" 2 "quorvandel-testgen: $message"
done < <(usage_errors)

# --- no standard handles at all, as a service or a scheduled task starts it ---
# The runtime then gives descriptors 0 to 2 no handle (-2), and keeps them
# taken: no file of the run may land there, and a write to standard output
# must fail as on a closed descriptor, never pass.
build_helper StartWithoutStandardHandles
for none in null invalid; do
    dir=$work/no-handles-$none
    mkdir "$dir"
    run_in "$dir" "$wine" "$work/StartWithoutStandardHandles.exe" "$none" "$exe"
    [ "$status" -eq 0 ] || fail "no standard handles ($none): exit $status, not 0"
    diff <(names 0 "$LAST") <(ls -A "$dir") >/dev/null || fail "no standard handles ($none): not exactly the $COUNT files"
    check_crlf_set "$dir" 0 "$LAST"
    run_in "$dir" "$wine" "$work/StartWithoutStandardHandles.exe" "$none" "$exe" --test 5
    [ "$status" -eq 1 ] || fail "--test 5 with no standard handles ($none): exit $status, not 1"
    run_in "$dir" "$wine" "$work/StartWithoutStandardHandles.exe" "$none" "$exe" --list
    [ "$status" -eq 2 ] || fail "--list with no standard handles ($none): exit $status, not 2"
done

# --- again, over the complete set it left ------------------------------------
# Each older file is replaced, and a leftover of an ended run removed.
echo "1 1" >"$work/full/Quorvandel.07.in.0123456789abcdef.tmp"
run_wine_in "$work/full"
check_complete_run "$work/full"
check_crlf_set "$work/full" 0 "$LAST"

# --- shared with other programs: runs at once, and files that others hold open ---
# Four runs at once in one folder all succeed: each replaces atomically. In
# the plain folder (CR LF) and in Kattis's layout (LF, and the validator's source).
kattis_files=$(cd "$work" && "$wine" "$exe" --list --layout=kattis | tail -n +2 | cut -f 2)
for layout in plain kattis; do
    for trial in 1 2 3 4; do
        dir=$work/four-$layout-$trial
        mkdir "$dir"
        case="four runs at once, $layout, trial $trial"
        at_once 4 "$dir" "$wine" "$exe" -q $([ "$layout" = plain ] || echo --layout="$layout")
        [ "$failed" -eq 0 ] || fail "$case: $failed failed: $said"
        if [ "$layout" = plain ]; then
            diff <(names 0 "$LAST") <(ls -A "$dir") >/dev/null || fail "$case: not exactly the $COUNT files"
            check_crlf_set "$dir" 0 "$LAST"
        else
            diff <(printf '%s\n' $kattis_files input_validators/quorvandel/quorvandel-validator.cpp | sort) \
                <(cd "$dir" && find . -type f | sed 's|^\./||' | sort) >/dev/null || fail "$case: not exactly the layout's files"
            (cd "$dir" && sha256sum $kattis_files | cut -d ' ' -f 1) | diff - <(cut -d ' ' -f 1 "$manifest") >/dev/null ||
                fail "$case: not the set's bytes"
            cmp -s "$build_dir/validator/quorvandel-validator.cpp" "$dir/input_validators/quorvandel/quorvandel-validator.cpp" ||
                fail "$case: not the validator's source"
        fi
        rm -rf "$dir"
    done
done

# A program that holds a file without delete sharing, as scanners and editors do.
build_helper HoldFile
# held_run PATTERN MS: in a copy of the full set, holds the first file matching
# PATTERN while a run goes on: an older test from before the run starts,
# for MS ms; a temporary file from when the run makes it until MS ms after
# its last byte, so that the run's rename right after meets the hold.
# Leaves the copy in $dir, the run as run_in does. A temporary file lives
# only while its test is written, a few milliseconds, so a trial in which
# the helper came too late proves nothing and is made again, up to 10 times.
held_run() {
    local -a holder_command=("$work/HoldFile.exe" "$1" "$2")
    case $1 in *'*'*)
        holder_command+=("$(wc -c <"$work/full/Quorvandel.20.in")") ;;
    esac
    for _ in $(seq 1 10); do
        dir=$work/held
        rm -rf "$dir"
        cp -r "$work/full" "$dir"
        : >"$work/held.txt"
        (cd "$dir" && exec "$wine" "${holder_command[@]}" >"$work/held.txt" 2>/dev/null) &
        holder=$!
        # An older test is held before the run starts; a temporary file only once made.
        case $1 in *'*'*) ;; *)
            wait_for_line "$work/held.txt" held ;;
        esac
        run_wine_in "$dir"
        grep -q '^held' "$work/held.txt" && break
        kill "$holder" 2>/dev/null || true
        wait "$holder" 2>/dev/null || true
    done
    wait "$holder" || fail "holding $1: the helper found nothing to hold in 10 trials"
}
older20=$(sha256sum <"$work/full/Quorvandel.20.in")
for pattern in Quorvandel.20.in 'Quorvandel.20.in.*.tmp'; do
    # Briefly: the run waits for it.
    held_run "$pattern" 500
    check_complete_run "$dir"
    check_crlf_set "$dir" 0 "$LAST"
    # Longer than the run waits: test 20 fails, and its older file stays.
    held_run "$pattern" 6000
    [ "$status" -eq 1 ] || fail "holding $pattern: exit $status, not 1"
    grep -qxF "quorvandel-testgen: cannot write Quorvandel.20.in: Permission denied" "$work/stderr.txt" ||
        fail "holding $pattern: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
    [ "$(sha256sum <"$dir/Quorvandel.20.in")" = "$older20" ] || fail "holding $pattern: the older Quorvandel.20.in is lost"
    if [ "$pattern" = Quorvandel.20.in ]; then
        [ -z "$(leftovers "$dir")" ] || fail "holding $pattern: left $(leftovers "$dir")"
    else
        # The held temporary file cannot be removed either; the next run does it.
        tail -n 1 "$work/stderr.txt" | grep -qxF "quorvandel-testgen: cannot remove $(leftovers "$dir"): Permission denied" ||
            fail "holding $pattern: the leftover is not named: $(tail -n 1 "$work/stderr.txt"), $(leftovers "$dir")"
        run_wine_in "$dir"
        check_complete_run "$dir"
    fi
done

# Another program puts a file of the same size, but other bytes, under a
# test the run has finished, while it writes later ones: the run's last
# check must tell it from the run's own.
build_helper ReplaceFinishedTest
dir=$work/replaced
mkdir "$dir"
(cd "$dir" && exec "$wine" "$work/ReplaceFinishedTest.exe" "$(names 1 1)" "$(wc -c <"$work/full/$(names 1 1)")" \
    "$(names "$LAST" "$LAST")" >"$work/replacer.txt" 2>/dev/null) &
replacer=$!
wait_for_line "$work/replacer.txt" ready
run_wine_in "$dir"
replaced=0
wait "$replacer" || replaced=$?
[ "$replaced" -eq 0 ] || fail "replacing a finished test: $(paste -sd '|' "$work/replacer.txt")"
[ "$status" -eq 1 ] || fail "a finished test replaced: exit $status, not 1"
[ "$(tail -n 1 "$work/stderr.txt")" = "quorvandel-testgen: $(names 1 1) was replaced by another program during the run" ] ||
    fail "a finished test replaced: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"

# The run holds its folder open without delete sharing: another program can
# neither rename nor remove it meanwhile, and the run ends with the set.
build_helper RenameOrRemoveFolder
dir=$work/kept
mkdir "$dir"
(cd "$dir" && exec "$wine" "$work/RenameOrRemoveFolder.exe" out "$(names 1 1)" "$(names "$LAST" "$LAST")" \
    >"$work/mover.txt" 2>/dev/null) &
mover=$!
wait_for_line "$work/mover.txt" ready
run_in_crlf "$dir" "$wine" "$exe" -o out
wait "$mover" || fail "renaming or removing the run's folder: $(paste -sd '|' "$work/mover.txt")"
check_complete_status "folder held"
diff <(names 0 "$LAST") <(ls -A "$dir/out") >/dev/null || fail "folder held: not exactly the $COUNT files"
check_crlf_set "$dir/out" 0 "$LAST"

# --- Ctrl-C (SIGINT, which wine passes on as a console event) at a few moments ---
# The runtime's default action for SIGINT ends the process with status 3. A
# signal that comes while wine itself starts or ends the process kills wine
# (130); the files must be whole then too. Each signal is sent a few
# milliseconds after the first file appears, once the program is writing.
stopped=0
for i in 1 2 3 4; do
    dir=$work/stop-$i
    mkdir "$dir"
    (cd "$dir" && exec env --default-signal=INT "$wine" "$exe" 2>/dev/null) &
    pid=$!
    stop_when_made "$dir" "$(names 0 0)" "$pid" INT $((2 * i))
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 3 ] && stopped=$((stopped + 1))
    case $status in 0 | 3 | 130) ;; *) fail "Ctrl-C $i: exit $status, not 3" ;; esac
    # Wine's launcher may take the signal before the program starts: a run that
    # went on to exit 0 must have written the whole set.
    if [ "$status" -eq 0 ]; then
        diff <(names 0 "$LAST") <(ls -A "$dir") >/dev/null || fail "Ctrl-C $i: exit 0, but not exactly the $COUNT files"
        check_crlf_set "$dir" 0 "$LAST"
    fi
    for name in $(test_files "$dir"); do
        check_crlf_set "$dir" "$((10#$(echo "$name" | cut -d . -f 2)))" "$((10#$(echo "$name" | cut -d . -f 2)))"
    done
    [ -z "$(leftovers "$dir")" ] || fail "Ctrl-C $i: left $(leftovers "$dir")"
done
[ "$stopped" -ge 1 ] || fail "Ctrl-C: no run was stopped"

# --- a folder where test 3 goes ----------------------------------------------
mkdir -p "$work/folder/Quorvandel.03.in"
run_wine_in "$work/folder"
[ "$status" -eq 1 ] || fail "folder: exit $status, not 1"
diff <(progress 3) <(head -n 4 "$work/stderr.txt") >/dev/null || fail "folder: progress lines missing"
tail -n +5 "$work/stderr.txt" | grep -qxE 'quorvandel-testgen: cannot write Quorvandel\.03\.in: .+' ||
    fail "folder: unexpected standard error: $(tail -n +5 "$work/stderr.txt")"
[ "$(wc -l <"$work/stderr.txt")" -eq 5 ] || fail "folder: more on standard error than the message"
[ -d "$work/folder/Quorvandel.03.in" ] || fail "folder: the folder was removed"
diff <(names 0 3) <(ls -A "$work/folder") >/dev/null || fail "folder: not exactly files 00 to 02 and the folder"
check_crlf_set "$work/folder" 0 2

# --- a folder at a test's name, named by its path as given, with POSIX's reason ---
# Waiting would not help: said at once, not as a file held by another program.
mkdir -p "$work/blocked/Quorvandel.02.in"
run_in_crlf "$work" "$wine" "$exe" -q -o blocked
[ "$status" -eq 1 ] && [ "$(cat "$work/stderr.txt")" = "quorvandel-testgen: cannot write blocked/Quorvandel.02.in: Is a directory" ] ||
    fail "-o with a folder in a file's place: exit $status, $(cat "$work/stderr.txt")"

# --- a full disk: the temporary file closed before it is removed ----------------
# Windows cannot remove a file that its writer holds open. The full disk is
# a small tmpfs, which wine reaches as any folder; where none may be mounted
# (a container without the right), the case cannot run.
small=$work/small
mkdir "$small"
full_disk_not_run=""
if mount -t tmpfs -o size=1m quorvandel-full "$small" 2>"$work/mount.txt"; then
    trap 'umount -l "$small" 2>/dev/null || true; [ -z "$wineserver" ] || "$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
    run_wine_in "$small"
    failed=$(grep '^Generating test ' "$work/stderr.txt" | tail -n 1 | tr -dc 0-9)
    [ "$status" -eq 1 ] && [ -n "$failed" ] || fail "a full disk: exit $status, not 1"
    diff <(progress "${failed:-0}"; echo "quorvandel-testgen: cannot write $(names "${failed:-0}" "${failed:-0}"): No space left on device") \
        "$work/stderr.txt" >/dev/null || fail "a full disk: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
    [ -z "$(leftovers "$small")" ] || fail "a full disk: left $(leftovers "$small")"
    umount -l "$small"
else
    full_disk_not_run="a full disk: no tmpfs can be mounted here: $(head -n 1 "$work/mount.txt")"
fi
if [ -n "$full_disk_not_run" ]; then
    [ "$failures" -ne 0 ] || cannot_run "$full_disk_not_run"
    echo "THIS CASE DID NOT RUN: $full_disk_not_run" >&2
fi

finish "$preset build under wine: complete runs, no standard handles, four at once, held files, a finished test replaced, the folder held, $stopped of 4 runs stopped by Ctrl-C, folder in the way"
