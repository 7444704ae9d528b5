# Third-party libraries, all from Debian packages (scripts/deps.sh installs them).
# They are gathered into one interface target; game code still only includes src/platform headers.
#
# The web build (emcmake, scripts/build-web.sh) finds the same libraries built for WebAssembly
# from Debian's sources (scripts/web-deps.sh) under TRACKLAYER_WEB_DEPS, and nothing of the
# system's: its lookups are rooted there, pkg-config included, and the browser's WebGL 2 stands
# in for libepoxy.
if(EMSCRIPTEN)
    set(TRACKLAYER_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps" CACHE PATH
        "where scripts/web-deps.sh built the libraries for WebAssembly")
    # Ahead of emscripten's own sysroot, whose SDL2 config would pull in its downloading port.
    list(PREPEND CMAKE_FIND_ROOT_PATH "${TRACKLAYER_WEB_DEPS}/prefix" "${TRACKLAYER_WEB_DEPS}/prefix-ssl")
    set(SDL2_DIR "${TRACKLAYER_WEB_DEPS}/prefix/lib/cmake/SDL2" CACHE PATH "" FORCE)
    set(ENV{PKG_CONFIG_LIBDIR} "${TRACKLAYER_WEB_DEPS}/prefix/lib/pkgconfig")
    set(ENV{PKG_CONFIG_PATH} "")
    # The game throws (content errors, the JSON reader) and catches; emscripten's default is a
    # build without exceptions, where a throw aborts.
    add_compile_options(-fexceptions)
    add_link_options(-fexceptions)
    # Its C++ library has coroutines only under std::experimental and converts no floating-point
    # numbers: cmake/web/ fills both in. Clang warns that it will stop taking std::experimental's
    # coroutines from its next version on, and its -Wall holds a warning gcc's does not.
    include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/cmake/web)
    list(APPEND TRACKLAYER_WARNINGS -Wno-deprecated-experimental-coroutine -Wno-overloaded-virtual)
    # Coroutines hand over to each other with tail calls; vector instructions for the maths.
    # Both are in every current phone's browser.
    add_compile_options(-mtail-call -msimd128)
    add_link_options(-mtail-call -msimd128)
endif()
find_package(PkgConfig REQUIRED)
find_package(glm REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(pugixml REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(SDL2 REQUIRED)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
if(NOT EMSCRIPTEN)
    pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
endif()
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
find_path(STB_INCLUDE_DIR stb_truetype.h PATH_SUFFIXES stb REQUIRED)

add_library(tracklayer_deps INTERFACE)
# Library headers are system headers: their warnings are not ours.
target_include_directories(tracklayer_deps SYSTEM INTERFACE ${STB_INCLUDE_DIR} ${BULLET_INCLUDE_DIRS})
target_link_libraries(tracklayer_deps INTERFACE
    glm::glm fmt::fmt nlohmann_json::nlohmann_json pugixml::pugixml OpenSSL::Crypto
    PkgConfig::SDL2_MIXER SDL2::SDL2 PkgConfig::BULLET)
if(NOT EMSCRIPTEN)
    target_link_libraries(tracklayer_deps INTERFACE PkgConfig::EPOXY)
endif()
