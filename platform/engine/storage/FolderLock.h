#pragma once
// One running game per data folder: two copies writing one store would each add to what it read
// at its start and overwrite the other's progress. The lock is a file of its own beside the
// store, so taking it never touches the store, and the system lets it go when the process ends
// however it ends.

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class FolderLock {
 public:
  enum class Result { Taken, HeldElsewhere, Unavailable };

  // Takes the lock of `folder`. HeldElsewhere: another running game holds it (*problem says
  // so). Unavailable: no lock can be made there (a folder that cannot be written); the caller
  // goes on, since such a folder cannot be written by another copy either.
  static Result Take(const std::filesystem::path& folder, std::unique_ptr<FolderLock>* lock,
                     std::string* problem);

  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_;
};

// The lock file's name inside a data folder.
inline constexpr const char* kFolderLockName = "kitchen-courier.lock";

}  // namespace engine
