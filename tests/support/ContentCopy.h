#pragma once
// A copy of the game's content/ that a test may spoil: the game reads it from there (through
// KC_CONTENT_DIR) until the copy is dropped, which puts the real content back and removes it.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kctest {

class ContentCopy {
 public:
  // `tag` names the folder, so that what a failed test left behind says whose it was.
  explicit ContentCopy(const std::string& tag)
      : path_(std::filesystem::temp_directory_path() /
              ("kc-" + tag + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)))) {
    std::filesystem::remove_all(path_);
    std::filesystem::copy(std::filesystem::path(KC_SOURCE_DIR) / "content", path_,
                          std::filesystem::copy_options::recursive);
    setenv("KC_CONTENT_DIR", path_.c_str(), 1);
  }
  ~ContentCopy() {
    unsetenv("KC_CONTENT_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ContentCopy(const ContentCopy&) = delete;
  ContentCopy& operator=(const ContentCopy&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Replaces one file of the copy, `relative` to content/.
  void Write(const std::filesystem::path& relative, const std::string& text) const {
    std::ofstream(path_ / relative) << text;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace kctest
