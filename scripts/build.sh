#!/usr/bin/env bash
# Configures (once) and builds one build type into build/<type>.
# Usage: scripts/build.sh release|debug|asan [ninja targets...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="${1:-release}"
shift || true
case "$kind" in
    release) type=Release ;;
    debug) type=Debug ;;
    asan) type=Asan ;;
    *) echo "unknown build type: $kind (release, debug or asan)" >&2; exit 2 ;;
esac
dir="$root/build/$kind"
if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
fi
cmake --build "$dir" -- "$@"
