#pragma once
// The engine's log: info, warning and error lines on stderr. Listeners (tests, an on-screen
// debug text) see every line too.

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// Outside text fit for a message: control characters and invalid bytes written as \xNN, so a
// log line stays one line of readable text, and cut to `max` bytes with "..." after, so that a
// huge bad value cannot make a huge message.
std::string Excerpt(std::string_view text, size_t max = 80);

class Log {
 public:
  static void Info(std::string_view line) { Write(LogLevel::Info, line); }
  static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
  static void Error(std::string_view line) { Write(LogLevel::Error, line); }

  template <class... A>
  static void Info(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  static void Warning(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  static void Error(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
  }

  static void Write(LogLevel level, std::string_view line);

  using Listener = std::function<void(LogLevel, std::string_view)>;
  // Returns a handle for RemoveListener. Listeners run on the thread that logs.
  static int AddListener(Listener listener);
  static void RemoveListener(int handle);

  // Lines below this level are not written to stderr (listeners still get them).
  static void SetStderrLevel(LogLevel level);
};

}  // namespace engine
