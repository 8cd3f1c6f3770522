# The browser build's dependencies, under the same target names the desktop build finds: SDL2,
# Box2D, SQLite and fmt built by tools/web-deps (KC_WEB_DEPS, its cache folder), the header-only
# libraries straight from the Debian -dev packages that tools/install-deps installs. Only their
# own folders are put on the include path: /usr/include as a whole holds the host's C library.

if(NOT KC_WEB_DEPS OR NOT EXISTS "${KC_WEB_DEPS}/.done")
  message(FATAL_ERROR "KC_WEB_DEPS must name the folder tools/web-deps prints "
                      "(\"${KC_WEB_DEPS}\" is not one); ./dev web sets it")
endif()

set(kc_host_include ${CMAKE_BINARY_DIR}/host-include)
foreach(dir nlohmann stb tweeny CLI spdlog)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run tools/install-deps")
  endif()
  file(MAKE_DIRECTORY ${kc_host_include})
  if(NOT IS_SYMLINK ${kc_host_include}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${kc_host_include}/${dir} SYMBOLIC)
  endif()
endforeach()

function(kc_web_interface name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${kc_host_include} ${KC_WEB_DEPS}/include)
  target_link_libraries(${name} INTERFACE ${ARGN})
endfunction()

kc_web_interface(nlohmann_json::nlohmann_json)
kc_web_interface(CLI11::CLI11)
kc_web_interface(PkgConfig::STB)
target_include_directories(PkgConfig::STB SYSTEM INTERFACE ${kc_host_include}/stb)
kc_web_interface(fmt::fmt ${KC_WEB_DEPS}/lib/libfmt.a)
kc_web_interface(spdlog::spdlog fmt::fmt)
target_compile_definitions(spdlog::spdlog INTERFACE SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL
                                                    SPDLOG_NO_THREAD_ID)
kc_web_interface(SQLite::SQLite3 ${KC_WEB_DEPS}/lib/libsqlite3.a)
kc_web_interface(box2d::box2d ${KC_WEB_DEPS}/lib/libbox2d.a)
kc_web_interface(SDL2::SDL2 ${KC_WEB_DEPS}/lib/libSDL2.a)
target_include_directories(SDL2::SDL2 SYSTEM INTERFACE ${KC_WEB_DEPS}/include/SDL2)
# emscripten's own GL: WebGL 2 is OpenGL ES 3.0.
kc_web_interface(PkgConfig::GLES)
target_link_options(PkgConfig::GLES INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
# The browser build has no threads: nothing of the game needs to link them.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
set(TWEENY_INCLUDE_DIR ${kc_host_include})

# The game reports bad input by exceptions that it catches; emscripten only catches when asked.
add_compile_options(-fexceptions)
