/*
 * Sends each line to a stderr logger and then to the listeners, and makes outside text printable.
 * The logger, the listener list and its mutex live in one state object, made on first use. The
 * mutex guards the list and handle counter, and is released before a listener runs.
 */
#include "platform/engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <mutex>
#include <vector>

namespace engine {

std::string Excerpt(std::string_view text, size_t max) {
  std::string out;
  size_t i = 0;
  // The limit is tested before each character, so the last one may overshoot it: with max 4, three
  // letters and then a control byte give seven characters.
  for (; i < text.size() && out.size() < max; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A whole UTF-8 sequence passes as it is; a broken one is shown byte by byte.
    size_t len = c < 0x80           ? 1
                 : (c >> 5) == 0x6  ? 2
                 : (c >> 4) == 0xe  ? 3
                 : (c >> 3) == 0x1e ? 4
                                    : 0;
    // A sequence cut off by the end of the text counts as broken. Only its first byte is escaped
    // then, and the next byte is judged afresh.
    bool valid = len > 0 && i + len <= text.size();
    for (size_t k = 1; valid && k < len; ++k)
      valid = (static_cast<unsigned char>(text[i + k]) >> 6) == 0x2;
    if (valid && len > 1) {
      out.append(text.substr(i, len));
      i += len - 1;
    } else if (valid && c >= 0x20 && c != 0x7f) {
      out += static_cast<char>(c);
    } else {
      out += fmt::format("\\x{:02x}", c);
    }
  }
  if (i < text.size()) out += "...";
  return out;
}

namespace {
struct LogState {
  std::mutex mutex;
  std::vector<std::pair<int, Log::Listener>> listeners;
  int nextHandle = 1;
  std::shared_ptr<spdlog::logger> logger;
  LogState() {
    logger = spdlog::stderr_color_mt("kc");
    logger->set_pattern("%^[%l]%$ %v");
    logger->set_level(spdlog::level::info);
  }
};

LogState& State() {
  static LogState state;
  return state;
}
}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
  LogState& s = State();
  switch (level) {
    case LogLevel::Info:
      s.logger->info("{}", line);
      break;
    case LogLevel::Warning:
      s.logger->warn("{}", line);
      break;
    case LogLevel::Error:
      s.logger->error("{}", line);
      break;
  }
  std::vector<Listener> copy;
  {
    std::lock_guard lock(s.mutex);
    for (auto& [h, l] : s.listeners) copy.push_back(l);
  }
  // Runs on the copy with the lock released, so a listener may add or remove listeners without
  // deadlock. One removed meanwhile can still get this line.
  for (auto& l : copy) l(level, line);
}

int Log::AddListener(Listener listener) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  int h = s.nextHandle++;
  s.listeners.emplace_back(h, std::move(listener));
  return h;
}

void Log::RemoveListener(int handle) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.listeners, [&](auto& p) { return p.first == handle; });
}

void Log::SetStderrLevel(LogLevel level) {
  // Indexed by the value of LogLevel, so the order here must follow that enum.
  static constexpr spdlog::level::level_enum map[] = {spdlog::level::info, spdlog::level::warn,
                                                      spdlog::level::err};
  State().logger->set_level(map[static_cast<int>(level)]);
}

}  // namespace engine
