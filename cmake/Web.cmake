# The web build, configured by emcmake (scripts/build-web.sh): the game as a page in build/web/,
# index.html with its manifest and icon, tracklayer.js and tracklayer.wasm (the code) and
# tracklayer.data (the content folder and the UI font). See docs/web.md.
add_executable(tracklayer
    app/web/WebMain.cpp app/BuildList.cpp app/CommandLine.cpp app/CommandTable.cpp
    app/LevelOutcome.cpp app/Saves.cpp)
target_include_directories(tracklayer PRIVATE ${PROJECT_SOURCE_DIR}/app)
target_compile_options(tracklayer PRIVATE ${TRACKLAYER_WARNINGS})
target_link_libraries(tracklayer PRIVATE tracklayer_tools)

# The font sits at the path the renderer asks for on a desktop (fonts-dejavu-core), cut down to
# the Latin-1 characters the renderer bakes (fonttools' pyftsubset): 40 KB instead of 740 KB.
set(TRACKLAYER_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(TRACKLAYER_PAGE_FONT ${CMAKE_BINARY_DIR}/font/DejaVuSans.ttf)
find_program(TRACKLAYER_PYFTSUBSET pyftsubset REQUIRED)
add_custom_command(OUTPUT ${TRACKLAYER_PAGE_FONT}
    COMMAND ${TRACKLAYER_PYFTSUBSET} ${TRACKLAYER_WEB_FONT} --unicodes=U+0020-007E,U+00A0-00FF
        --output-file=${TRACKLAYER_PAGE_FONT}
    DEPENDS ${TRACKLAYER_WEB_FONT}
    COMMENT "Cutting the font down to Latin-1")
add_custom_target(tracklayer_page_font DEPENDS ${TRACKLAYER_PAGE_FONT})
add_dependencies(tracklayer tracklayer_page_font)
target_link_options(tracklayer PRIVATE
    # SDL2 is ours (web-deps), not emscripten's port, which would be downloaded.
    -sUSE_SDL=0
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web
    # SDL's audio calls these and emscripten leaves them out unless asked (from a file: their
    # names begin with a $, which no build tool passes on unharmed).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/cmake/web/library-functions.json"
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
    "SHELL:--preload-file ${TRACKLAYER_PAGE_FONT}@${TRACKLAYER_WEB_FONT}")
# The packed content is made by the link: a changed content file links again.
file(GLOB_RECURSE TRACKLAYER_CONTENT_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)
set_target_properties(tracklayer PROPERTIES
    LINK_DEPENDS "${TRACKLAYER_CONTENT_FILES};${TRACKLAYER_PAGE_FONT}")

file(GLOB TRACKLAYER_PAGE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*)
add_custom_command(TARGET tracklayer POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TRACKLAYER_PAGE_FILES} ${CMAKE_BINARY_DIR}
    COMMENT "Copying the page")
