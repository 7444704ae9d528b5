#!/usr/bin/env bash
# Serves build/web on the local network with Python's plain HTTP server and prints the address
# to open on a phone on the same network. Usage: scripts/serve-web.sh [PORT]   (default 8000)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
port="${1:-8000}"
echo "Tracklayer in the browser: open one of these on a phone on the same network"
for address in $(hostname -I 2>/dev/null); do
    case "$address" in
        *:*) echo "  http://[$address]:$port/" ;;
        *) echo "  http://$address:$port/" ;;
    esac
done
echo "  (or http://localhost:$port/ on this machine; Ctrl-C stops the server)"
exec python3 -m http.server "$port" --bind 0.0.0.0 --directory "$root/build/web"
