#!/bin/sh
# Runs one fuzz target for a while and keeps its log, its corpus and what it found:
#   fuzz/run.sh BUILD_DIR TARGET SECONDS [more libFuzzer flags...]
# e.g. fuzz/run.sh build-fuzz scene 900, or with -runs=10000000 for a count of executions.
# A crash, a leak, a sanitizer report or an input that takes over a second stops the run with
# the input saved as BUILD_DIR/fuzz-findings/TARGET/crash-* (or leak-*, timeout-*).
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:?usage: fuzz/run.sh BUILD_DIR TARGET SECONDS [flags]}"
target="${2:?target: scene template registry script wav gltf progress keyframes layers links navcache replay rig clips eventlog sink image store}"
seconds="${3:?seconds}"
shift 3
corpus="$build/fuzz-corpus/$target"
findings="$build/fuzz-findings/$target"
mkdir -p "$findings" "$build/fuzz-logs"
[ -d "$corpus" ] || "$root/fuzz/seed.sh" "$build/fuzz-corpus" "$build/moto-pursuit" >/dev/null
dict=""
case "$target" in
    scene | template | registry | progress | gltf | rig | keyframes | layers | links | clips)
        dict="-dict=$root/fuzz/json.dict" ;;
    script) dict="-dict=$root/fuzz/script.dict" ;;
    eventlog) dict="-dict=$root/fuzz/eventlog.dict" ;;
esac
# The cities and the bigger navigation caches are seeds only when read whole.
max_len=262144
case "$target" in
    scene | navcache) max_len=1048576 ;;
esac
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0"
# shellcheck disable=SC2086
exec "$build/fuzz/${target}_fuzz" $dict -timeout=1 -rss_limit_mb=2560 -max_len="$max_len" \
    -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/" "$@" \
    "$corpus" >"$build/fuzz-logs/$target.log" 2>&1
