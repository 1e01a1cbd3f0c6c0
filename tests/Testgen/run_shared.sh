#!/usr/bin/env bash
# Runs as root where others share the folder: another user plants links,
# FIFOs and files of their own at the names the temporary files would have
# had, at look-alikes and at the test names; races runs while they work
# (swapping the folder of -o for a link, replacing temporary files by links
# and folders, opening and locking them, moving a layout's folders away and
# putting theirs in their place or a file into the folder the layout owns),
# and --verify while a test's name is exchanged with a link to a device;
# runs in separate PID namespaces share one folder, also while one of them
# is slowed down in its renames; and a run that is the first process of its
# PID namespace is stopped by signals. Exits 77 (skipped) where PID
# namespaces cannot be made, strace cannot trace or a device node made in a
# temporary folder cannot be opened, unless QUORVANDEL_REQUIRE_TOOLS=1 asks
# for a failure.
# Usage: run_shared.sh SETPRIV UNSHARE STRACE PERL GENERATOR MANIFEST RACER
set -euo pipefail
. "$(dirname "$0")/testgen_lib.sh"

script_args setpriv unshare strace perl gen manifest racer_built -- "$@"

# The command prefix that runs what follows in a new PID namespace, as its first process.
in_namespace=("$unshare" -p -f --mount-proc)

[ "$(id -u)" -eq 0 ] || cannot_run "it needs root"
"${in_namespace[@]}" true 2>/dev/null || cannot_run "no PID namespace can be made here"
"$strace" -o /dev/null true 2>/dev/null || cannot_run "strace cannot trace here"
# A device node of the null device's numbers, whose opens a watch sees alone.
mknod -m 666 "$work/null" c 1 3 && : <"$work/null" || cannot_run "a device node made here cannot be opened"
without_leak_checks
chmod 755 "$work"
as_other() { "$setpriv" --reuid=nobody --regid=nogroup --clear-groups "$@"; }
# Where the other user can run it, whatever the build folder's permissions.
racer=$work/racer
cp "$racer_built" "$racer"
chmod 755 "$racer"
mkdir "$work/flags"
chown nobody:nogroup "$work/flags"

# Starts "$racer" ARGS... as the other user, with READY as its last
# argument, and waits until it watches; its output goes to $work/racer.txt.
start_racer() {
    rm -f "$work/flags/ready"
    # exec, so that the process to stop is the racer itself.
    (exec "$setpriv" --reuid=nobody --regid=nogroup --clear-groups "$racer" "$@" "$work/flags/ready" >"$work/racer.txt" 2>&1) &
    racer_pid=$!
    for _ in $(seq 1 500); do [ -e "$work/flags/ready" ] || ! kill -0 "$racer_pid" 2>/dev/null && break; sleep 0.01; done
    [ -e "$work/flags/ready" ] || fail "the racer did not start: $(cat "$work/racer.txt")"
}
stop_racer() { kill "$racer_pid" 2>/dev/null || true; wait "$racer_pid" 2>/dev/null || true; }

# Checks that folder $1 holds the complete set as regular files of
# root's, each its only link, and nothing else named like a test; $2 names the case.
check_set_of_root() {
    local name regular=1
    for name in $(names 0 "$LAST"); do
        [ -f "$1/$name" ] && [ ! -L "$1/$name" ] && [ "$(stat -c '%u %h' "$1/$name")" = "0 1" ] || {
            fail "$2: $name is not a regular file of root's with one link: $(stat -c '%F %U %h' "$1/$name" 2>&1)"
            regular=0
        }
    done
    # Reading a FIFO left under a test's name would wait forever.
    [ "$regular" -eq 0 ] || check_set "$1" "$2: files are not the set"
}

# --- names planted by another user in a sticky world-writable folder -----------
shared=$work/shared
mkdir "$shared"
chmod 1777 "$shared"
printf 'secret\n' >"$work/victim"
chmod 600 "$work/victim"
# What a run would have named its temporary files by its process id, for the
# next few hundred ids; look-alikes of the temporary files' own shape; and the
# test names: symbolic links to a file of the runner's, hard links to a file
# of the other user's, FIFOs and files of the other user's.
as_other "$perl" -e '
use POSIX qw(mkfifo);
my ($shared, $victim, $last, @tests) = @ARGV;
my $theirs = "$shared/theirs";
open(my $f, ">", $theirs) or die; print $f "theirs\n"; close($f);
sub plant {
    my ($path, $kind) = ("$shared/$_[0]", $_[1]);
    if ($kind == 0) { symlink($victim, $path) or die "$path: $!" }
    elsif ($kind == 1) { link($theirs, $path) or die "$path: $!" }
    elsif ($kind == 2) { mkfifo($path, 0666) or die "$path: $!" }
    else { open(my $g, ">", $path) or die "$path: $!"; print $g "1 1\n0\n1\n0\n"; close($g) }
}
for my $pid ($last + 1 .. $last + 300) {
    plant("$tests[$_].$pid.tmp", ($pid + $_) % 4) for 0 .. $#tests;
}
for my $test (@tests) {
    plant("$test." . (($_ + 1) x 16) . ".tmp", $_) for 0 .. 3;
}
plant($tests[$_], $_) for 0 .. 3;
' "$shared" "$work/victim" "$(cat /proc/sys/kernel/ns_last_pid)" $(names 0 "$LAST")
planted() { (cd "$shared" && find . -mindepth 1 ! -name 'Quorvandel.[0-9][0-9].in' -printf '%p %y %u\n' | sort); }
before=$(planted)
run_in "$shared" timeout 60 "$gen"
check_complete_status "planted names"
check_set_of_root "$shared" "planted names"
[ "$(cat "$work/victim")" = secret ] || fail "planted names: the runner's file was written through a link"
[ "$(cat "$shared/theirs")" = theirs ] || fail "planted names: the other user's file was written through a link"
[ "$(planted)" = "$before" ] || fail "planted names: an entry the run did not make was removed or changed"

# --- runs in separate PID namespaces, two at once in one folder -----------------
PAIRS=10
for i in $(seq 1 "$PAIRS"); do
    dir=$work/pair-$i
    mkdir "$dir"
    (cd "$dir" && "${in_namespace[@]}" "$gen" 2>/dev/null) &
    first=$!
    status=0
    (cd "$dir" && "${in_namespace[@]}" "$gen" 2>/dev/null) || status=$?
    first_status=0
    wait "$first" || first_status=$?
    [ "$status" -eq 0 ] && [ "$first_status" -eq 0 ] || fail "pair $i in two PID namespaces: exits $first_status and $status"
    diff <(names 0 "$LAST") <(ls -A "$dir") >/dev/null || fail "pair $i: not exactly the $COUNT files: $(leftovers "$dir")"
    check_set "$dir" "pair $i: files are not complete"
done

# --- a run slowed down in its last rename while another, in another namespace, completes ---
# Its temporary file of the last test is complete and closed but not yet renamed:
# the other run's look for leftovers must keep it, in either direction. The
# last rename is the last test's, on threads as on one: it is held once every
# test below it is in place and its file complete.
last=$(names "$LAST" "$LAST")
last_re=${last//./\\.}
while read -r slow_side jobs; do
    dir=$work/slow-$slow_side
    mkdir "$dir"
    slow=("$strace" -f -qq -o /dev/null -e inject=renameat:delay_enter=3000000:when=$COUNT "$gen" $jobs)
    fast=("$gen")
    if [ "$slow_side" = namespace ]; then slow=("${in_namespace[@]}" "${slow[@]}"); else fast=("${in_namespace[@]}" "$gen"); fi
    case="slow run in the $slow_side${jobs:+, $jobs}"
    (cd "$dir" && exec "${slow[@]}" 2>"$work/slow.txt") &
    slow_pid=$!
    for _ in $(seq 1 1000); do
        [ -n "$(cd "$dir" && ls -A | grep -E "^$last_re\\..+\\.tmp\$")" ] && [ "$(test_files "$dir" | wc -l)" -eq "$LAST" ] ||
            ! kill -0 "$slow_pid" 2>/dev/null && break
        sleep 0.01
    done
    # Complete: its size is the final one once the writes are done.
    for _ in $(seq 1 300); do
        [ "$(cat "$dir/$last".*.tmp 2>/dev/null | sha256sum | cut -d ' ' -f 1)" = \
          "$(grep -F "  $last" "$manifest" | cut -d ' ' -f 1)" ] && break
        sleep 0.01
    done
    run_in "$dir" "${fast[@]}"
    check_complete_status "$case, other run"
    [ -n "$(cd "$dir" && ls -A | grep -E "^$last_re\\..+\\.tmp\$")" ] ||
        fail "$case: its temporary file was gone before its rename"
    status=0
    wait "$slow_pid" || status=$?
    [ "$status" -eq 0 ] && [ "$(tail -n 1 "$work/slow.txt")" = "Generated all tests successfully." ] ||
        fail "$case: exit $status, $(tail -n 1 "$work/slow.txt")"
    diff <(names 0 "$LAST") <(ls -A "$dir") >/dev/null || fail "$case: not exactly the $COUNT files: $(leftovers "$dir")"
    check_set "$dir" "$case: files are not complete"
done <<EOF
namespace
host --jobs=1
EOF

# --- the folder of -o swapped for a link while a rename is held back -----------
# The other user owns the folder's parent, so may rename it; the run must
# go on in the folder it opened, the runner's private folder stays as it
# was, and the run says that DIR no longer leads to the folder it wrote into.
box=$work/box
mkdir "$box" "$box/set"
chown nobody:nogroup "$box"
chmod 755 "$box" "$box/set"
private=$work/private
mkdir -m 700 "$private"
printf 'secret\n' >"$private/keep"
start_racer swap "$box/set" "$private"
run_in "$work" "$strace" -f -qq -o /dev/null -e inject=renameat:delay_enter=300000:when=1 "$gen" -o "$box/set"
stop_racer
[ -L "$box/set" ] || fail "swapped folder: the racer did not swap it: $(cat "$work/racer.txt")"
[ "$status" -eq 1 ] && diff <(progress "$LAST"; echo "quorvandel-testgen: $box/set was moved or replaced by another program during the run") "$work/stderr.txt" >/dev/null ||
    fail "swapped folder: exit $status, $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
[ "$(ls -A "$private")" = keep ] && [ "$(cat "$private/keep")" = secret ] ||
    fail "swapped folder: the private folder was written: $(ls -A "$private" | head -3 | paste -sd ' ')"
check_set_of_root "$box/set.moved" "swapped folder"

# --- temporary files replaced by links and folders, in the other user's folder ----
# A sticky world-writable folder that the other user owns: they may rename
# the runner's files there. The run may fail, but never says success while a
# test's name holds their entry, and never writes through their link.
theirs=$work/theirs
STEAL_RUNS=10
stolen_success=0
for kind in link folder; do
    for i in $(seq 1 "$STEAL_RUNS"); do
        rm -rf "$theirs"
        mkdir "$theirs"
        chown nobody:nogroup "$theirs"
        chmod 1777 "$theirs"
        case="temporary files replaced by a $kind, run $i"
        start_racer steal "$theirs" "$kind" "$work/victim"
        run_in "$theirs"
        stop_racer
        if [ "$status" -eq 0 ]; then
            stolen_success=$((stolen_success + 1))
            check_complete_status "$case"
            check_set_of_root "$theirs" "$case"
        else
            [ "$status" -eq 1 ] || fail "$case: exit $status, not 1"
            tail -n 1 "$work/stderr.txt" | grep -qE '^quorvandel-testgen: Quorvandel\.[0-9]+\.in was replaced by another program during the run$' ||
                fail "$case: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
        fi
        [ "$(cat "$work/victim")" = secret ] || fail "$case: the runner's file was written through a link"
    done
done
# Each run stands on its own; how many the racer let through only shows it raced.
echo "temporary files replaced: $stolen_success of $((2 * STEAL_RUNS)) runs were not raced in time"

# --- a temporary file swapped for the other user's, then the run stopped -------
# Its fchmod waits until the racer has taken the temporary file's name, and a
# SIGTERM comes: what the run then removes must be its own, in the other
# user's folder and in a group-writable one of the runner's.
gave_up=$work/gave-up
for shape in "nobody:nogroup 1777" "root:nogroup 775"; do
    rm -rf "$gave_up"
    mkdir "$gave_up"
    chown "${shape% *}" "$gave_up"
    chmod "${shape#* }" "$gave_up"
    case="a temporary file swapped, then the run stopped, in a folder of ${shape% *} ${shape#* }"
    start_racer steal "$gave_up" file "$work/victim"
    (cd "$gave_up" && exec "$strace" -qq -o /dev/null -e inject=fchmod:delay_enter=2000000:when=1 "$gen" 2>/dev/null) &
    traced=$!
    for _ in $(seq 1 500); do [ -e "$gave_up/stolen-1" ] || ! kill -0 "$traced" 2>/dev/null && break; sleep 0.01; done
    pkill -TERM -P "$traced" || true
    status=0
    wait "$traced" || status=$?
    stop_racer
    [ "$status" -eq 143 ] || fail "$case: exit $status, not 143"
    [ "$(find "$gave_up" -name '*.tmp' -user nobody | wc -l)" -eq 1 ] ||
        fail "$case: the other user's file is gone: $(ls -A "$gave_up" | paste -sd ' ')"
done

# --- a test's name replaced while the run scans for leftovers --------------------
# In the other user's folder, which they fill with files shaped like
# temporary files so that the scan takes its time: the last look at the
# names comes after the scan, and a name that leads to anything but a file
# of the runner's, of one link, with the test's bytes, is no success.
scanned=$work/scanned
mkdir "$scanned"
chown nobody:nogroup "$scanned"
chmod 1777 "$scanned"
as_other "$perl" -e '
my ($dir, $name) = @ARGV;
for my $i (1 .. 100000) {
    open(my $f, ">", sprintf("%s/%s.%016x.tmp", $dir, $name, $i)) or die "$!"; close($f);
}' "$scanned" "$(names 0 0)"
mkdir "$work/copies"
cp "$work/victim" "$work/copies/theirs"
chown nobody:nogroup "$work/copies/theirs"
chmod 644 "$work/copies/theirs"
# CASE<tab>TEST<tab>WHAT THE RACER PUTS UNDER ITS NAME<tab>EXIT
while IFS=$'\t' read -r case test what expected; do
    name=$(names "$test" "$test")
    rm -f "$scanned"/Quorvandel.[0-9][0-9].in "$scanned/from"
    case $what in
        theirs) cp -p "$work/copies/theirs" "$scanned/from" ;;
        link) ln "$work/copies/$name" "$scanned/from" ;;
        copy) cp "$work/copies/$name" "$scanned/from" ;;
        longer) cp "$work/copies/$name" "$scanned/from" && echo 0 >>"$scanned/from" ;;
    esac
    start_racer replace "$scanned" "$name" "$scanned/from"
    run_in "$scanned"
    stop_racer
    [ ! -e "$scanned/from" ] || fail "$case: the racer did not replace $name: $(cat "$work/racer.txt")"
    if [ "$expected" -eq 0 ]; then
        check_complete_status "$case"
        check_set_of_root "$scanned" "$case"
        continue
    fi
    [ "$status" -eq 1 ] || fail "$case: exit $status, not 1"
    tail -n 1 "$work/stderr.txt" | grep -qxF "quorvandel-testgen: $name was replaced by another program during the run" ||
        fail "$case: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
done < <(
    # The copies of the set's files that the racer puts in place, each its own file of root's.
    (cd "$work/copies" && "$gen" -q)
    printf '%s\t%s\t%s\t%s\n' \
        "the first test replaced by the other user's file" 0 theirs 1 \
        "the last test replaced by the other user's file" "$LAST" theirs 1 \
        "a test replaced by a second link to a copy of its bytes" 7 link 1 \
        "the last test replaced by another run's copy of its bytes" "$LAST" copy 0 \
        "a test replaced by a copy of its bytes and a line more" 3 longer 1)

# --- the folder of -o swapped for a link the moment the run made it ------------
# The other user owns its parent; the run must not follow what they put in
# the folder's place, with or without a slash after its name.
made=$work/made
for dir in set set/; do
    rm -rf "$made"
    mkdir "$made"
    chown nobody:nogroup "$made"
    case="the folder -o $dir swapped for a link once made"
    start_racer swap-new "$made" set "$private"
    run_in "$work" "$strace" -f -qq -o /dev/null -e inject=mkdirat:delay_exit=300000 "$gen" -o "$made/$dir"
    stop_racer
    [ -L "$made/set" ] || fail "$case: the racer did not swap it: $(cat "$work/racer.txt")"
    [ "$status" -eq 1 ] || fail "$case: exit $status, not 1"
    diff <(echo "quorvandel-testgen: cannot use $made/$dir: Too many levels of symbolic links") "$work/stderr.txt" >/dev/null ||
        fail "$case: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
    [ "$(ls -A "$private")" = keep ] || fail "$case: the private folder was written: $(ls -A "$private" | head -3 | paste -sd ' ')"
    [ -z "$(ls -A "$made/set.moved")" ] || fail "$case: the folder made was written"
done

# --- a layout's folder swapped for a link the moment the run made it -----------
# The other user owns the set's folder: what they put in the place of the
# folder made there is not followed.
rm -rf "$made"
mkdir "$made"
chown nobody:nogroup "$made"
case="a layout's folder swapped for a link once made"
start_racer swap-new "$made" tests "$private"
run_in "$work" "$strace" -f -qq -o /dev/null -e inject=mkdirat:delay_exit=300000 "$gen" -o "$made" --layout=polygon
stop_racer
[ -L "$made/tests" ] || fail "$case: the racer did not swap it: $(cat "$work/racer.txt")"
[ "$status" -eq 1 ] || fail "$case: exit $status, not 1"
diff <(echo "quorvandel-testgen: cannot use $made/tests: Too many levels of symbolic links") "$work/stderr.txt" >/dev/null ||
    fail "$case: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
[ "$(ls -A "$private")" = keep ] || fail "$case: the private folder was written"
[ -z "$(ls -A "$made/tests.moved")" ] || fail "$case: the folder made was written"

# --- a layout's folder moved away, and theirs put in its place, once written in ---
# In a shared sticky folder where the other user made the layout's folders,
# theirs to rename: a name of the set that no longer leads to the folder the
# run wrote in is no success, be it a folder of their tests or a link to one.
# The run is held at its last rename, so that the racer has surely moved it.
# The paths of Kattis's tests, in the order of the tests; of test $1 alone.
kattis_paths() { "$gen" --list --layout=kattis | tail -n +2 | cut -f 2; }
kattis_path() { kattis_paths | sed -n "$(($1 + 1))p"; }
their_tests() { (cd "$1" && find . -printf '%p %y %u\n' | sort && find . -type f -exec sha256sum {} + | sort); }
moving=$work/moving
# CASE<tab>WHAT THE RACER MOVES AWAY<tab>WHAT OF THEIRS IT PUTS IN ITS PLACE
while IFS=$'\t' read -r case moved put; do
    rm -rf "$moving"
    mkdir "$moving"
    chmod 1777 "$moving"
    as_other sh -c 'cd "$1" && shift && mkdir -p data/secret theirs/sample theirs/secret && ln -s theirs link &&
        for f; do printf "1 1\n0\n1\n0\n" >"theirs/${f#data/}"; done' sh "$moving" $(kattis_paths)
    before=$(their_tests "$moving/theirs/secret")
    start_racer put "$moving/data/secret" "$(basename "$(kattis_path 1)")" "$moving/$moved" "$moving/$put"
    run_in "$work" "$strace" -qq -o /dev/null -e inject=renameat:delay_enter=300000:when=$((COUNT + 1)) \
        "$gen" -o "$moving" --layout=kattis
    stop_racer
    [ -e "$moving/$moved.moved" ] || fail "$case: the racer did not move it: $(cat "$work/racer.txt")"
    [ "$status" -eq 1 ] || fail "$case: exit $status, not 1"
    [ "$(tail -n 1 "$work/stderr.txt")" = "quorvandel-testgen: $moving/$moved was moved or replaced by another program during the run" ] &&
        ! grep -qxF "Generated all tests successfully." "$work/stderr.txt" ||
        fail "$case: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
    [ "$(their_tests "$moving/data/secret")" = "$before" ] || fail "$case: their tests were written"
done < <(printf '%s\t%s\t%s\n' \
    "data/secret moved, a folder of their tests put there" data/secret theirs/secret \
    "data moved, a link to a folder of their tests put there" data link)

# --- a file of theirs put into the folder the layout owns while the run works -------
# Theirs to write in (sticky, world-writable): a file that comes there after
# the run looked is named as one that was there before, and is no success.
owned=$work/owned
mkdir "$work/stock"
chown nobody:nogroup "$work/stock"
# CASE<tab>FOLDER WATCHED<tab>THE NAME THAT STARTS THE RACER<tab>THE RUN'S THREADS
# The last test's temporary file is made late on one thread, early on threads.
while IFS=$'\t' read -r case watched prefix jobs; do
    rm -rf "$owned"
    mkdir -p "$owned/input_validators/quorvandel" "$owned/data/secret"
    chown nobody:nogroup "$owned/input_validators/quorvandel"
    chmod 1777 "$owned/input_validators/quorvandel"
    as_other sh -c 'echo "#!/bin/sh" >"$1"' sh "$work/stock/build"
    start_racer put "$owned/$watched" "$prefix" "$owned/input_validators/quorvandel/build" "$work/stock/build"
    run_in "$work" "$strace" -qq -o /dev/null -e inject=renameat:delay_enter=300000:when=$((COUNT + 1)) \
        "$gen" -o "$owned" --layout=kattis $jobs
    stop_racer
    [ "$(stat -c %U "$owned/input_validators/quorvandel/build" 2>&1)" = nobody ] ||
        fail "$case: their file is not there: $(cat "$work/racer.txt")"
    [ "$status" -eq 1 ] || fail "$case: exit $status, not 1"
    [ "$(tail -n 1 "$work/stderr.txt")" = "quorvandel-testgen: $owned/input_validators/quorvandel/build: not the layout's; its folder holds quorvandel-validator.cpp alone" ] &&
        ! grep -qxF "Generated all tests successfully." "$work/stderr.txt" ||
        fail "$case: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
done < <(printf '%s\t%s\t%s\t%s\n' \
    "a file put there once the validator's temporary file is made" input_validators/quorvandel quorvandel-validator.cpp. "" \
    "a file put there once the last test's temporary file is made, on threads" data/secret "$(basename "$(kattis_path "$LAST")")." "" \
    "a file put there once the last test's temporary file is made, on one thread" data/secret "$(basename "$(kattis_path "$LAST")")." --jobs=1)

# --- --verify while a test's name is exchanged, again and again, with a link to a device ---
# The device is a node of the null device's numbers, so that the watch on it
# sees no opens but those through it: the racer's, and one of this script's
# that shows the watch works. A name that is no regular file is said, never opened.
exchanged=$work/exchanged
"$gen" -q -o "$exchanged"
chown nobody:nogroup "$exchanged"
ln -s "$work/null" "$exchanged/device"
VERIFY_RUNS=300
start_racer exchange "$exchanged" "$(names 0 0)" device "$work/null"
: <"$work/null"
unexpected=0
for i in $(seq 1 "$VERIFY_RUNS"); do
    run_in "$work" "$gen" --verify "$exchanged"
    case $status in
        0) expected="all $COUNT files are the set" ;;
        1) expected="$(names 0 0): not a regular file|1 of $COUNT files is not the set" ;;
        *) expected="exit 0 or 1" ;;
    esac
    [ "$(paste -sd '|' "$work/stdout.txt")" = "$expected" ] || {
        [ "$unexpected" -gt 0 ] || said="exit $status, $(paste -sd '|' "$work/stdout.txt" "$work/stderr.txt" | head -c 200)"
        unexpected=$((unexpected + 1))
    }
done
stop_racer
[ "$unexpected" -eq 0 ] || fail "--verify of an exchanged name: $unexpected of $VERIFY_RUNS runs said otherwise, first: $said"
grep -qxE '[0-9]+ exchanges, 1 opens' "$work/racer.txt" ||
    fail "--verify of an exchanged name: the device was opened in $VERIFY_RUNS runs: $(cat "$work/racer.txt") (one open is this script's)"

# --- the validator's source replaced while it is written ------------------------
# The layout's own file goes through the same temporary file and checks as a
# test; held before its commit, so that the racer is sure to take it.
for i in 1 2; do
    own=$work/own-$i
    mkdir -p "$own/input_validators/quorvandel"
    chown nobody:nogroup "$own/input_validators/quorvandel"
    chmod 1777 "$own/input_validators/quorvandel"
    case="the validator's temporary file replaced by a file, run $i"
    start_racer steal "$own/input_validators/quorvandel" file "$work/victim"
    run_in "$own" "$strace" -qq -o /dev/null -e inject=fchmod:delay_enter=300000:when=1 "$gen" -q --layout=kattis
    stop_racer
    [ -e "$own/input_validators/quorvandel/stolen-1" ] || fail "$case: the racer took nothing: $(cat "$work/racer.txt")"
    [ "$status" -eq 1 ] || fail "$case: exit $status, not 1"
    [ "$(tail -n 1 "$work/stderr.txt")" = "quorvandel-testgen: input_validators/quorvandel/quorvandel-validator.cpp was replaced by another program during the run" ] ||
        fail "$case: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
    [ -z "$(find "$own/data" -type f)" ] || fail "$case: tests written after the validator's file failed"
done

# --- the folder of -o made in a parent that may not be read (a drop box) ----------
# As mkdir needs of its parent only to search and write it, so does the run.
cp "$gen" "$work/gen-of-other"
chmod 755 "$work/gen-of-other"
dropbox=$work/dropbox
mkdir "$dropbox"
chown nobody:nogroup "$dropbox"
chmod 333 "$dropbox"
run_in "$work" as_other "$work/gen-of-other" -q -o "$dropbox/set"
[ "$status" -eq 0 ] && [ ! -s "$work/stderr.txt" ] || fail "a drop box's new folder: exit $status, $(head -c 200 "$work/stderr.txt")"
check_set "$dropbox/set" "a drop box's new folder: not the set"

# --- another user opening and locking the temporary files -------------------------
# In a root-owned sticky folder: they cannot open a file before it is complete
# (a complete one they may read in the moment before its rename, as they may
# read the test after it), and so never lock one before the run does.
locked=$work/locked
mkdir "$locked"
chmod 1777 "$locked"
LOCK_RUNS=10
start_racer lock "$locked"
for i in $(seq 1 "$LOCK_RUNS"); do
    run_in "$locked"
    check_complete_status "other user locking, run $i"
done
stop_racer
grep -qxE '[0-9]+ opened, 0 locked' "$work/racer.txt" || fail "other user locking: $(cat "$work/racer.txt")"
check_set_of_root "$locked" "other user locking"

# --- the first process of a PID namespace, stopped by a signal ----------------
declare -A STATUS=([TERM]=143 [HUP]=129 [INT]=130)
for sig in TERM HUP INT; do
    for wait_ms in 0 3 6 9; do
        dir=$work/pid1-$sig-$wait_ms
        mkdir "$dir"
        case="PID 1 stopped by SIG$sig ${wait_ms} ms after its first file"
        (cd "$dir" && exec env --default-signal=INT "${in_namespace[@]}" "$gen" 2>/dev/null) &
        outer=$!
        stop_when_made "$dir" "$(names 0 0)" "$outer" "$sig" "$wait_ms" child
        status=0
        wait "$outer" || status=$?
        if [ "$status" -eq 0 ]; then
            check_set "$dir" "$case: finished, but not complete"
            continue
        fi
        [ "$status" -eq "${STATUS[$sig]}" ] || fail "$case: exit $status, not ${STATUS[$sig]}"
        check_no_partial "$dir" "$manifest" "$case"
        [ -z "$(leftovers "$dir")" ] || fail "$case: left $(leftovers "$dir")"
    done
done

# --- the folder of -o swapped for the other user's own folder once made --------
# A folder is there under the name, but not the one the run made: refused,
# and nothing written into it.
rm -rf "$made"
mkdir "$made"
chown nobody:nogroup "$made"
case="the folder -o set swapped for the other user's folder once made"
start_racer swap-new --folder "$made" set
run_in "$work" "$strace" -f -qq -o /dev/null -e inject=mkdirat:delay_exit=300000 "$gen" -o "$made/set"
stop_racer
[ -d "$made/set.moved" ] && [ "$(stat -c '%F %U' "$made/set")" = "directory nobody" ] ||
    fail "$case: the racer did not swap it: $(cat "$work/racer.txt")"
[ "$status" -eq 1 ] || fail "$case: exit $status, not 1"
diff <(echo "quorvandel-testgen: cannot use $made/set: Operation not permitted") "$work/stderr.txt" >/dev/null ||
    fail "$case: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
[ -z "$(ls -A "$made/set")" ] || fail "$case: the other user's folder was written: $(ls -A "$made/set" | head -3 | paste -sd ' ')"
[ -z "$(ls -A "$made/set.moved")" ] || fail "$case: the folder made was written"

# Runs the generator in folder $1, with the arguments after "--", under
# strace with the options before it, which stop the run by SIGSTOP; at each
# stop calls the next function of the list $2, then lets the run go on.
# Leaves its status in $status and its output as run_in does.
run_held() {
    local dir=$1 acts=($2) options=() tracer tracee stops=0 act
    shift 2
    while [ "$1" != -- ]; do options+=("$1"); shift; done
    shift
    : >"$work/held.txt"
    (cd "$dir" && exec "$strace" -qq -o "$work/held.txt" "${options[@]}" "$gen" "$@" >"$work/stdout.txt" 2>"$work/stderr.txt") &
    tracer=$!
    for act in "${acts[@]}"; do
        stops=$((stops + 1))
        for _ in $(seq 1 6000); do
            [ "$(grep -c 'stopped by SIGSTOP' "$work/held.txt")" -lt "$stops" ] && kill -0 "$tracer" 2>/dev/null || break
            sleep 0.01
        done
        if [ "$(grep -c 'stopped by SIGSTOP' "$work/held.txt")" -lt "$stops" ]; then
            fail "$case: the run was not held for $act: $(tail -c 300 "$work/held.txt")"
            break
        fi
        "$act"
        tracee=$(pgrep -P "$tracer" || true)
        [ -z "$tracee" ] || kill -CONT "$tracee"
    done
    status=0
    wait "$tracer" || status=$?
}

# --- a test's name replaced again once its new file was compared ---------------
# The run is held as it lists its folder for leftovers, and another run's
# copy of a test takes the test's name; then held at its first read of that
# copy, and a file of the runner's with other bytes takes the name: the last
# look must find it.
again=$work/again
mkdir "$again"
name=$(names 7 7)
case="a test replaced by a copy of its bytes, then by another file once compared"
cp "$work/copies/$name" "$work/copy"
echo "1 1" >"$work/junk"
put_copy() { mv "$work/copy" "$again/$name"; }
put_junk() { mv "$work/junk" "$again/$name"; }
run_held "$again" "put_copy put_junk" -P "$again" -P "$again/$name" -e trace=getdents64,read \
    -e inject=getdents64:signal=SIGSTOP:when=1 -e inject=read:signal=SIGSTOP:when=1 --
[ "$status" -eq 1 ] || fail "$case: exit $status, not 1"
tail -n 1 "$work/stderr.txt" | grep -qxF "quorvandel-testgen: $name was replaced by another program during the run" ||
    fail "$case: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"

# --- the validator's source replaced before the last look ------------------------
# The run is held as it lists the tests' folder for leftovers, after the
# validator's folder and before the final check; a file of the runner's
# takes the validator's name meanwhile: its source with a line more.
own=$work/own-last
mkdir -p "$own/data/secret"
(cd "$work/copies" && "$gen" -q --layout=kattis -o kattis)
validator=input_validators/quorvandel/quorvandel-validator.cpp
{ cat "$work/copies/kattis/$validator"; echo "// and a line more"; } >"$work/validator"
put_validator() { mv "$work/validator" "$own/$validator"; }
case="the validator's source replaced by another file of the runner's before the final check"
run_held "$own" put_validator -P "$own/data/secret" -e trace=getdents64 -e inject=getdents64:signal=SIGSTOP:when=1 -- -q --layout=kattis
[ "$status" -eq 1 ] || fail "$case: exit $status, not 1"
[ "$(cat "$work/stderr.txt")" = "quorvandel-testgen: $validator was replaced by another program during the run" ] ||
    fail "$case: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"

finish "planted names, a swapped folder and a swapped new one, stolen and locked temporary files, names replaced during the scan, $PAIRS pairs in two PID namespaces, slowed renames, PID 1 stopped by signals"
