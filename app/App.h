#pragma once

namespace app {
// The whole program: parses the command line, runs headless or windowed, returns the exit code.
int Main(int argc, char** argv);
}  // namespace app
