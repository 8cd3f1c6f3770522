#include "platform/engine/core/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cctype>
#include <thread>

#include "platform/engine/core/Log.h"

extern char** environ;

namespace engine {

namespace {
std::function<bool(const std::string&)> g_opener;
std::vector<std::string> g_opened;
std::atomic<bool> g_quit{false};
bool g_dev = false;
std::string g_refused;

bool AllowedScheme(std::string_view url) {
  auto starts = [&](std::string_view p) {
    if (url.size() < p.size()) return false;
    for (size_t i = 0; i < p.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    return true;
  };
  return starts("https://") || starts("http://") || starts("market://");
}
}  // namespace

bool Application::OpenURL(std::string_view url) {
  std::string u(url);
  // Control characters have no place in a link and could confuse the opener.
  for (unsigned char c : u)
    if (c < 0x20 || c == 0x7f) {
      Log::Warning("OpenURL: refused a link with control characters");
      return false;
    }
  if (!AllowedScheme(u)) {
    Log::Warning("OpenURL: refused \"{}\": only http, https and market links are opened", u);
    return false;
  }
  g_opened.push_back(u);
  Log::Info("OpenURL: {}", u);
  return g_opener ? g_opener(u) : true;
}

void Application::SetUrlOpener(std::function<bool(const std::string&)> opener) {
  g_opener = std::move(opener);
}
const std::vector<std::string>& Application::openedURLs() {
  return g_opened;
}

void Application::Quit() {
  g_quit = true;
}
bool Application::quitRequested() {
  return g_quit;
}
void Application::ResetQuit() {
  g_quit = false;
}

void Application::ReportRefusedContent(std::string message) {
  if (g_refused.empty()) g_refused = message.empty() ? "content was refused" : std::move(message);
}
const std::string& Application::refusedContent() {
  return g_refused;
}
void Application::ClearRefusedContent() {
  g_refused.clear();
}

bool Application::isDevelopmentBuild() {
  return g_dev;
}
void Application::SetDevelopmentBuild(bool dev) {
  g_dev = dev;
}

bool Application::OpenWithDesktop(const std::string& url) {
  // The link is one argv entry with a checked scheme, so it can neither run a command nor pass
  // an option.
  std::string prog = "xdg-open";
  std::vector<char*> argv{prog.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    Log::Warning("OpenURL: could not start xdg-open (error {})", rc);
    return false;
  }
  // Reap it off the main thread so no zombie is left behind.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace engine
