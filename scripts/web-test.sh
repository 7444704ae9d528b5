#!/usr/bin/env bash
# The browser test of the web build (tests/web/phone.js): Debian's headless chromium at a phone's
# screen, driven with puppeteer-core, which npm installs from tests/web/package-lock.json into
# build/web-deps/npm/ (kept between runs). Build first: scripts/build-web.sh.
# Usage: scripts/web-test.sh   (writes the screenshot to build/web-test/phone.png; uses
# build/release/tracklayer where it is built)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
npmdir="$root/build/web-deps/npm"
work="$root/build/web-test"
mkdir -p "$npmdir" "$work"
# Caches and the browser's profile stay in the build folder, never in the home folder.
export npm_config_cache="$root/build/web-deps/npm-cache"
export XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
if ! cmp -s "$root/tests/web/package-lock.json" "$npmdir/package-lock.json" ||
    [ ! -d "$npmdir/node_modules/puppeteer-core" ]; then
    cp "$root/tests/web/package.json" "$root/tests/web/package-lock.json" "$npmdir/"
    # The browser is Debian's chromium: puppeteer-core downloads none.
    (cd "$npmdir" && npm ci --no-audit --no-fund --loglevel=error)
fi
# With the desktop build at hand, saved records are moved between it and the page too.
native=()
[ -x "$root/build/release/tracklayer" ] && native=("$root/build/release/tracklayer")
NODE_PATH="$npmdir/node_modules" node "$root/tests/web/phone.js" "$root/build/web" "$work" \
    "$work/phone.png" "${native[@]}"
