#pragma once
// The coroutine library types under one name, `coro::`. GCC's library has <coroutine>; the libc++
// that emscripten ships (13) has them only in <experimental/coroutine>, with the compiler's side
// the same. Nothing else differs, so the engine names them through this alias and builds on both.

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#endif
