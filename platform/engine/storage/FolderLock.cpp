/*
 * Holds an exclusive flock on a file in the data folder for as long as the FolderLock object
 * lives, refusing at once instead of waiting when the lock is taken.
 */
#include "platform/engine/storage/FolderLock.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

FolderLock::Result FolderLock::Take(const std::filesystem::path& folder,
                                    std::unique_ptr<FolderLock>* lock, std::string* problem) {
  // Drops a lock the caller still holds here first, since flock treats a second descriptor on the
  // same file as a rival even within one process.
  lock->reset();
  const std::filesystem::path file = folder / kFolderLockName;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    *problem = fmt::format("cannot make the lock file {}: {}", file.string(), std::strerror(errno));
    return Result::Unavailable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved because close may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      *problem =
          fmt::format("the game is already running with the data folder {}", folder.string());
      return Result::HeldElsewhere;
    }
    *problem = fmt::format("cannot lock {}: {}", file.string(), std::strerror(err));
    return Result::Unavailable;
  }
  lock->reset(new FolderLock(fd));
  return Result::Taken;
}

FolderLock::~FolderLock() {
  ::close(fd_);
}

}  // namespace engine
