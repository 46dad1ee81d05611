#!/bin/sh
# Runs every fuzz target for SECONDS, two at a time, then prints what each did and found:
#   fuzz/run-all.sh BUILD_DIR SECONDS
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:?usage: fuzz/run-all.sh BUILD_DIR SECONDS}"
seconds="${2:?seconds}"
set -- scene template registry script wav gltf progress keyframes layers links navcache replay \
    rig clips eventlog sink image store
status=0
while [ $# -gt 0 ]; do
    first="$1"
    shift
    "$root/fuzz/run.sh" "$build" "$first" "$seconds" &
    a=$!
    b=""
    if [ $# -gt 0 ]; then
        second="$1"
        shift
        "$root/fuzz/run.sh" "$build" "$second" "$seconds" &
        b=$!
    fi
    wait $a || status=1
    [ -n "$b" ] && { wait "$b" || status=1; }
done
"$root/fuzz/report.sh" "$build"
exit $status
