#!/usr/bin/env bash
# Builds the libraries of the web build for WebAssembly from Debian's source packages, into
# build/web-deps/ (kept between runs: a second run only checks its stamps).
# Usage: scripts/web-deps.sh   (needs emscripten: scripts/deps.sh emscripten node-acorn dpkg-dev)
#
# emscripten's own ports download from the internet, so SDL2, SDL2_mixer, Bullet, OpenSSL,
# pugixml, fmt, glm, nlohmann-json and stb come from `apt-get source` instead. The deb-src lines
# are derived from the system's own deb lines into a file of ours: the system's apt configuration,
# lists and caches are never touched.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="$root/build/web-deps"
src="$deps/src"
work="$deps/build"
prefix="$deps/prefix"
prefix_ssl="$deps/prefix-ssl"
jobs="$(nproc)"
mkdir -p "$src" "$work" "$prefix" "$deps/stamps"
# The release links of emcc run a node script that needs Debian's acorn module.
export NODE_PATH="$(dpkg -L node-acorn | grep -m1 'share/nodejs$')"
log() { echo "web-deps: $*"; }
# A library is built once for each recipe (its options): a stamp holds the recipe it was built with.
done_() { [ -f "$deps/stamps/$1" ] && [ "$(cat "$deps/stamps/$1")" = "${2:-}" ]; }
mark() { printf '%s' "${2:-}" >"$deps/stamps/$1"; }

# --- sources
packages=(bullet libsdl2 libsdl2-mixer openssl pugixml fmtlib glm nlohmann-json3 libstb)
if ! done_ sources; then
    apt="$deps/apt"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
    : >"$apt/src.sources"
    : >"$apt/src.list"
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && grep -q debian "$f" && sed 's/^Types: deb$/Types: deb-src/' "$f" >>"$apt/src.sources"
    done
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list >"$apt/src.list"
    fi
    mkdir -p "$apt/parts"
    [ -s "$apt/src.sources" ] && cp "$apt/src.sources" "$apt/parts/debian-src.sources"
    [ -s "$apt/src.list" ] && cp "$apt/src.list" "$apt/parts/debian-src.list"
    opts=(-o "Dir::Etc::SourceList=/nonexistent" -o "Dir::Etc::SourceParts=$apt/parts"
        -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root")
    log "fetching Debian sources: ${packages[*]}"
    apt-get "${opts[@]}" -qq update
    (cd "$src" && apt-get "${opts[@]}" -qq source --download-only "${packages[@]}")
    (cd "$src" && for t in *.orig.tar.gz *.orig.tar.xz; do tar xf "$t"; done)
    # Debian's glm patch adds the install target.
    rm -rf "$src"/glm-*/
    (cd "$src" && dpkg-source --no-check -x glm_*.dsc >/dev/null)
    mark sources
fi
one() { find "$src" -maxdepth 1 -type d -name "$1" | sort | tail -n 1; }

cmake_lib() {  # name source-dir [cmake options...]
    local name="$1" dir="$2"
    shift 2
    done_ "$name" "$*" && return 0
    emcmake cmake -S "$dir" -B "$work/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$work/$name.log" 2>&1
    cmake --build "$work/$name" -j "$jobs" >>"$work/$name.log" 2>&1
    cmake --install "$work/$name" >>"$work/$name.log" 2>&1
    mark "$name" "$*"
    log "$name built"
}

build_sdl() {
    # SDL2's configure is slow (hundreds of try-compiles through emcc); the mixer needs it first.
    cmake_lib sdl2 "$(one 'SDL2-*')" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
    cmake_lib sdl2_mixer "$(one 'SDL2_mixer-*')" -DBUILD_SHARED_LIBS=OFF \
        -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
        -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
        -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF \
        -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DCMAKE_FIND_ROOT_PATH="$prefix"
    # A static build installs no .pc file; without one pkg-config would find the native one.
    local version
    version="$(one 'SDL2_mixer-*')"
    version="${version##*SDL2_mixer-}"
    cat >"$prefix/lib/pkgconfig/SDL2_mixer.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: SDL2_mixer
Description: mixer library for SDL2 (static, WAVE only)
Version: ${version%%+*}
Requires: sdl2
Libs: -L\${libdir} -lSDL2_mixer
Cflags: -I\${includedir}/SDL2
EOF
}

# The game takes MD5 and Triple DES from libcrypto; everything else is left out (the protocols,
# the other algorithms, the error strings), which keeps it small in the page's download.
openssl_options=(linux-generic32 no-asm no-threads no-shared no-dso no-module no-engine no-tests
    no-async no-sock no-afalgeng no-ui-console no-autoload-config no-err no-legacy no-filenames
    no-ssl no-tls no-dtls no-aria no-bf no-blake2 no-camellia no-cast no-chacha no-cmac no-cmp
    no-cms no-comp no-ct no-dh no-dsa no-ec no-gost no-idea no-md4 no-mdc2 no-ocb no-ocsp
    no-poly1305 no-psk no-rc2 no-rc4 no-rfc3779 no-rmd160 no-scrypt no-seed no-siphash no-siv
    no-sm2 no-sm3 no-sm4 no-srp no-srtp no-ts no-whirlpool -Os)
build_openssl() {
    done_ openssl "${openssl_options[*]}" && return 0
    rm -rf "$work/openssl" "$prefix_ssl"
    cp -a "$(one 'openssl-*')" "$work/openssl"
    (
        cd "$work/openssl"
        CC=emcc CXX=em++ AR=emar RANLIB=emranlib ./Configure "${openssl_options[@]}" \
            --prefix="$prefix_ssl" --openssldir="$prefix_ssl/ssl"
        make -j "$jobs" build_generated
        make -j "$jobs" libcrypto.a
        make install_dev
    ) >"$work/openssl.log" 2>&1
    mark openssl "${openssl_options[*]}"
    log "openssl built"
}

build_rest() {
    # The physics is most of a frame's arithmetic: with the browser's vector instructions.
    cmake_lib bullet "$(one 'bullet3-*')" "-DCMAKE_C_FLAGS=-msimd128" "-DCMAKE_CXX_FLAGS=-msimd128" \
        -DUSE_DOUBLE_PRECISION=OFF -DBUILD_SHARED_LIBS=OFF \
        -DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF \
        -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF \
        -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
        -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON
    cmake_lib pugixml "$(one 'pugixml-*')" -DPUGIXML_BUILD_TESTS=OFF -DBUILD_SHARED_LIBS=OFF
    cmake_lib fmt "$(one 'fmtlib-*')" -DFMT_TEST=OFF -DFMT_DOC=OFF -DBUILD_SHARED_LIBS=OFF
    cmake_lib glm "$(one 'glm-*')" -DGLM_TEST_ENABLE=OFF -DBUILD_TESTING=OFF
    cmake_lib nlohmann_json "$(one 'json-*')" -DJSON_BuildTests=OFF -DJSON_Install=ON
    if ! done_ stb "$(one 'libstb-*')"; then
        mkdir -p "$prefix/include/stb"
        cp "$(one 'libstb-*')"/*.h "$prefix/include/stb/"
        mark stb "$(one 'libstb-*')"
    fi
}

# The three chains run side by side; the slowest (SDL2's configure) sets the time.
pids=()
build_sdl & pids+=($!)
build_openssl & pids+=($!)
build_rest & pids+=($!)
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
if [ "$status" -ne 0 ]; then
    echo "web-deps: a library failed to build; see the logs in $work/" >&2
    exit 1
fi
