#!/usr/bin/env bash
# Runs the command on one of the processors this process may run on, where
# the generator's default is one thread, as --jobs=1 asks: the suite's runs
# then take the path of one thread, the other runs the threads' path.
# Usage: on_one_processor.sh COMMAND...
set -euo pipefail
cpu=$(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')
exec taskset -c "$cpu" "$@"
