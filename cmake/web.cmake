# The browser build, configured with emcmake (scripts/setup-web.sh): the game with the page's host
# (src/screen/host/web_host.cpp) in build-web/site/: our own index.html and its icon beside
# brunok.js, brunok.wasm and brunok.data (the driver file, the lists, the pictures and palettes, packed).
# The data comes from the native build's game folder, whose tools make it.
list(FILTER GAME_SOURCES EXCLUDE REGEX ".*/src/screen/host/sdl_[^/]*\\.cpp$")
list(FILTER GAME_SOURCES EXCLUDE REGEX ".*/src/screen/png_shot\\.cpp$")
add_library(brunok_game STATIC ${GAME_SOURCES})
target_include_directories(brunok_game PUBLIC src)
target_compile_options(brunok_game PRIVATE ${BRUNOK_WARNINGS})
# WebAssembly's long double is a 128-bit software quad, not the 80-bit real of the native build:
# the game computes with its own software real (base/real80.h), the native build's bits.
# BRUNOK_WEB_QUAD_REAL=ON builds with the quad instead, only to measure what the real costs.
option(BRUNOK_WEB_QUAD_REAL "The browser build computes with WebAssembly's quad (to measure)" OFF)
if(BRUNOK_WEB_QUAD_REAL)
  target_compile_definitions(brunok_game PUBLIC BRUNOK_ANY_LONG_DOUBLE)
else()
  target_compile_definitions(brunok_game PUBLIC BRUNOK_SOFT_REAL)
endif()

set(BRUNOK_GAME_DATA "${CMAKE_SOURCE_DIR}/build/game" CACHE PATH
    "The native build's game folder, whose data the page packs")
set(SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(WEB_DIR ${CMAKE_SOURCE_DIR}/src/screen/host/web)
file(MAKE_DIRECTORY ${SITE_DIR})

set(WEB_DATA
  ${BRUNOK_GAME_DATA}/svga256.bgi ${BRUNOK_GAME_DATA}/wep.etx ${BRUNOK_GAME_DATA}/type.etx
  ${BRUNOK_GAME_DATA}/item.etx)
set(PRELOAD)
foreach(f ${WEB_DATA})
  get_filename_component(name ${f} NAME)
  list(APPEND PRELOAD "SHELL:--preload-file ${f}@/game/${name}")
endforeach()
# Gfx/ holds the pictures and palettes (its hidden marker file is left out by the packer).
list(APPEND PRELOAD "SHELL:--preload-file ${BRUNOK_GAME_DATA}/Gfx@/game/Gfx"
                    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/brunok.cfg@/defaults/brunok.cfg")

include(${CMAKE_SOURCE_DIR}/cmake/build_id.cmake)

add_executable(brunok src/shell/main.cpp)
target_link_libraries(brunok PRIVATE brunok_game)
target_compile_options(brunok PRIVATE ${BRUNOK_WARNINGS})
set_target_properties(brunok PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${SITE_DIR}
  LINK_DEPENDS "${WEB_DIR}/brunok_host.js;${WEB_DIR}/touch_controls.js;${WEB_DIR}/index.html;${WEB_DATA};${BRUNOK_GAME_DATA}/Gfx/.generated")
target_link_options(brunok PRIVATE
  # Every wait of the game yields to the page; brunok_js_wait is the host's own wait.
  -sASYNCIFY -sASYNCIFY_IMPORTS=[brunok_js_wait] -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sENVIRONMENT=web
  # A page in a match across machines says its last keys and goodbye at its end (atexit).
  -sEXIT_RUNTIME=1
  -sEXPORTED_RUNTIME_METHODS=[FS,stringToUTF8,addRunDependency,removeRunDependency]
  -lidbfs.js "SHELL:--pre-js ${WEB_DIR}/brunok_host.js"
  "SHELL:--pre-js ${WEB_DIR}/touch_controls.js" ${PRELOAD})

# The page is copied whenever it changes, not only when the program is linked anew.
add_custom_command(OUTPUT ${SITE_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_DIR}/index.html ${SITE_DIR}/index.html
  DEPENDS ${WEB_DIR}/index.html)
add_custom_target(brunok_page ALL DEPENDS ${SITE_DIR}/index.html)
# The page's icon is the desktop's, made by the native build beside its game folder; a gzip copy
# beside each large file, for a host that sends it to a browser that takes it (scripts/serve_web.py
# does); the files themselves stay for any other host.
add_custom_command(TARGET brunok POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${BRUNOK_GAME_DATA}/../icons/32x32/brunok.png
          ${SITE_DIR}/brunok.png
  COMMAND gzip -9 -n -k -f ${SITE_DIR}/brunok.js ${SITE_DIR}/brunok.wasm ${SITE_DIR}/brunok.data)
