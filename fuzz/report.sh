#!/bin/sh
# What each fuzz run did: executions, seconds, coverage, and the inputs it saved as findings.
#   fuzz/report.sh BUILD_DIR
build="${1:?usage: fuzz/report.sh BUILD_DIR}"
printf '%-10s %14s %8s %8s  %s\n' target executions seconds cov findings
for log in "$build"/fuzz-logs/*.log; do
    [ -f "$log" ] || continue
    t="$(basename "$log" .log)"
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    secs="$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)"
    cov="$(tr '\r' '\n' <"$log" | sed -n 's/.* cov: \([0-9]*\) .*/\1/p' | tail -1)"
    found="$(ls "$build/fuzz-findings/$t" 2>/dev/null | wc -l)"
    printf '%-10s %14s %8s %8s  %s\n' "$t" "${runs:-?}" "${secs:-?}" "${cov:-?}" "$found"
done
