#!/usr/bin/env bash
# Builds the web build (release) into build/web/: index.html, tracklayer.js, tracklayer.wasm and
# tracklayer.data. The libraries come from scripts/web-deps.sh, which it runs first (quick once
# they are built). Needs: scripts/deps.sh emscripten node-acorn dpkg-dev fonttools.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/web-deps.sh"
# emcc's release link runs a node script that needs Debian's acorn module.
export NODE_PATH="$(dpkg -L node-acorn | grep -m1 'share/nodejs$')"
dir="$root/build/web"
if [ ! -f "$dir/build.ninja" ]; then
    emcmake cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DTRACKLAYER_BUILD_TESTS=OFF -DTRACKLAYER_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$dir" -- "$@"
