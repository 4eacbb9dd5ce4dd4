# The browser build (emcmake cmake --preset web): the game compiled to WebAssembly with Debian's
# emscripten, against SDL2, SDL2_ttf, freetype, SDL2_image, pugixml and GoogleTest built from Debian's
# sources by scripts/build-web-deps into TESSARY_WEB_DEPS.
set(TESSARY_WEB_DEPS "${PROJECT_BINARY_DIR}/deps" CACHE PATH "Libraries built for the browser by scripts/build-web-deps")
if(NOT EXISTS "${TESSARY_WEB_DEPS}/lib/pkgconfig/sdl2.pc")
  message(FATAL_ERROR "no browser libraries in ${TESSARY_WEB_DEPS}: run scripts/build-web-deps first (make web does)")
endif()
list(PREPEND CMAKE_PREFIX_PATH "${TESSARY_WEB_DEPS}")
list(PREPEND CMAKE_FIND_ROOT_PATH "${TESSARY_WEB_DEPS}")
set(ENV{PKG_CONFIG_LIBDIR} "${TESSARY_WEB_DEPS}/lib/pkgconfig:${TESSARY_WEB_DEPS}/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(ENV{PKG_CONFIG_PATH} "")

# Exceptions are the engine's errors: without them every throw would abort.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)
# The library's coroutine names are still the experimental ones (Engine/Core/Coroutine.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)
# The page's files sit in its virtual file system where the build finds them (TESSARY_ASSETS_DIR and
# TESSARY_CONFIG_DIR), so the tests under node read the same paths from the real one.
# clang 14 warns where the native compiler does not (non-virtual destructors of classes that are never
# deleted through a base, say): shown, not fatal, so the browser build follows the native one's code.
add_compile_options(-Wno-error)
# emscripten's link steps run node scripts that need Debian's node modules (acorn), which a node from
# elsewhere does not look for.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
