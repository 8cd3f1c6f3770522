function(kc_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(EMSCRIPTEN)
    # clang 14 on libc++ 13: the coroutine library is the experimental one (platform/engine/core/
    # CoroutineSupport.h), and a routine that starts itself anew reads to it as endless recursion.
    target_compile_options(${target} PRIVATE -Wno-deprecated-experimental-coroutine
                                             -Wno-infinite-recursion)
  endif()
  if(KC_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
