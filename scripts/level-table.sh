#!/usr/bin/env bash
# Re-measures the difficulty table of the authored order (tests/app/LevelTableTest.cpp) in the
# release build and prints it as docs/levels.md shows it; the exit status is the tests'.
# Usage: scripts/level-table.sh [ctest jobs, default 8]
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh" release tracklayer tracklayer_tests >/dev/null || exit 1
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
ctest --test-dir "$root/build/release" -R '^AuthoredOrder/LevelTable\.' -j"${1:-8}" -V >"$log" 2>&1
status=$?
echo "| level | skill needed | wins at 0.3 | at 0.6 | at 1.0 | median win (1.0) | runs with a Blue fall | runs with a stack won | full-skill seeds with a rescue |"
echo "| --- | --- | --- | --- | --- | --- | --- | --- | --- |"
# Rows in the authored order (ctest numbers the tests in it).
grep -E '^[0-9]+: \| ' "$log" | sort -t: -k1,1n -s | sed -E 's/^[0-9]+: //'
grep -E 'tests passed|tests failed' "$log"
exit $status
