#pragma once
// Runs a shell command, such as the game program with a script, and gathers what it writes to
// standard output, for the tests that play the real binary.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace kctest {

struct CommandRun {
  // The exit status; 128 + the signal when a signal ended the process, as shells report it; -1
  // when it could not be started.
  int exitCode = -1;
  std::string out;
};

inline CommandRun RunCommand(const std::string& command) {
  CommandRun r;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n = 0;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int status = pclose(p);
  r.exitCode = WIFEXITED(status)     ? WEXITSTATUS(status)
               : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                     : -1;
  return r;
}

}  // namespace kctest
