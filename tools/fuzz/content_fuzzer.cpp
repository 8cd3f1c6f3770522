// libFuzzer target: the play scene's whole content set. An input is the name of one file of
// content/ (levels.json, prefabs/cook.json, animations/rider.json...) on its first line and what
// stands in for that file after it, the other files staying as shipped (a name that is none of
// them picks a file by its hash, so mutated names still reach every file); then the levels and the world are read as
// the play scene reads them. Any crash, hang or sanitizer report is a finding: bad content must
// only ever be refused with a message.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/scenes/GamePlayLevels.h"
#include "game/world/DishTextures.h"
#include "platform/engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

struct Sandbox {
  fs::path dir;
  std::vector<std::string> files;  // relative to dir, in a fixed order
  std::vector<std::string> shipped;
};

Sandbox& TheSandbox() {
  static Sandbox box = [] {
    Sandbox b;
    const fs::path source = KC_SOURCE_DIR "/content";
    b.dir = fs::temp_directory_path() / ("kc-fuzz-content-" + std::to_string(::getpid()));
    fs::remove_all(b.dir);
    fs::copy(source, b.dir, fs::copy_options::recursive);
    for (const auto& e : fs::recursive_directory_iterator(b.dir))
      if (e.is_regular_file() && e.path().extension() == ".json")
        b.files.push_back(fs::relative(e.path(), b.dir).string());
    std::sort(b.files.begin(), b.files.end());
    for (const std::string& f : b.files) {
      std::ifstream in(b.dir / f, std::ios::binary);
      b.shipped.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ::setenv("KC_CONTENT_DIR", b.dir.c_str(), 1);
    engine::Log::SetStderrLevel(engine::LogLevel::Error);
    // Parts name the game's textures, as in the play scene's builder.
    game::RegisterGameTextures();
    std::atexit([] { fs::remove_all(TheSandbox().dir); });
    return b;
  }();
  return box;
}

void Write(const fs::path& file, const uint8_t* data, size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Sandbox& box = TheSandbox();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string_view name = input.substr(0, newline == std::string_view::npos ? 0 : newline);
  const size_t skip = newline == std::string_view::npos ? 0 : newline + 1;
  size_t which = std::find(box.files.begin(), box.files.end(), name) - box.files.begin();
  if (which == box.files.size()) which = std::hash<std::string_view>{}(name) % box.files.size();
  const fs::path file = box.dir / box.files[which];
  Write(file, data + skip, size - skip);
  std::string error;
  (void)game::LoadGamePlayLevels(&error);
  (void)game::LoadGamePlayWorld(&error);
  Write(file, reinterpret_cast<const uint8_t*>(box.shipped[which].data()), box.shipped[which].size());
  return 0;
}
