# Third-party libraries, all from Debian packages (scripts/deps.sh installs them).
# They are gathered into one interface target; game code still only includes src/platform headers.
find_package(PkgConfig REQUIRED)
find_package(glm REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(pugixml REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(SDL2 REQUIRED)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
find_path(STB_INCLUDE_DIR stb_truetype.h PATH_SUFFIXES stb REQUIRED)

add_library(tracklayer_deps INTERFACE)
# Library headers are system headers: their warnings are not ours.
target_include_directories(tracklayer_deps SYSTEM INTERFACE ${STB_INCLUDE_DIR} ${BULLET_INCLUDE_DIRS})
target_link_libraries(tracklayer_deps INTERFACE
    glm::glm fmt::fmt nlohmann_json::nlohmann_json pugixml::pugixml OpenSSL::Crypto
    SDL2::SDL2 PkgConfig::SDL2_MIXER PkgConfig::EPOXY PkgConfig::BULLET)
