# The browser build's two programs, from the same objects:
#   kitchen-courier.js   the game under node, for headless scripts (files are the host's)
#   web/index.html       the page a browser plays (with index.js, index.wasm, index.data)

set(kc_web_common
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sTOTAL_STACK=8388608
  -fexceptions)

target_link_options(kitchen-courier PRIVATE ${kc_web_common}
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)

set(kc_web_page ${KC_ROOT}/app/web)
set(kc_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(kc_font_bold /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
foreach(f ${kc_font} ${kc_font_bold})
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "${f} is missing: run tools/install-deps (fonts-dejavu-core)")
  endif()
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/web-library-funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
add_executable(kitchen-courier-web main.cpp)
target_link_libraries(kitchen-courier-web PRIVATE kc_app)
kc_warnings(kitchen-courier-web)
target_link_options(kitchen-courier-web PRIVATE ${kc_web_common}
  -sENVIRONMENT=web
  -lidbfs.js
  -sMINIFY_HTML=0
  # SDL's audio resumes the browser's sound on the first tap through these (from a file: the
  # shell would read their '$').
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-funcs.json
  "-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"IDBFS\",\"ENV\",\"ccall\",\"addRunDependency\",\"removeRunDependency\"]"
  "-sEXPORTED_FUNCTIONS=[\"_main\",\"_kc_web_back\",\"_kc_web_print\"]"
  # SHELL: keeps each flag with its value (CMake would fold the repeated --preload-file).
  "SHELL:--shell-file ${kc_web_page}/shell.html"
  "SHELL:--pre-js ${kc_web_page}/pre.js"
  "SHELL:--preload-file ${KC_ROOT}/content@/content"
  "SHELL:--preload-file ${kc_font}@${kc_font}"
  "SHELL:--preload-file ${kc_font_bold}@${kc_font_bold}")
set_target_properties(kitchen-courier-web PROPERTIES
  OUTPUT_NAME index SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/web
  LINK_DEPENDS "${kc_web_page}/shell.html;${kc_web_page}/pre.js")
# The preloaded content is packed at link time; a change to content/ must relink.
file(GLOB_RECURSE kc_content_files CONFIGURE_DEPENDS ${KC_ROOT}/content/*)
set_property(TARGET kitchen-courier-web APPEND PROPERTY LINK_DEPENDS ${kc_content_files})
