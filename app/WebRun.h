#pragma once
// The game in a browser: the page's main loop calls it once a display frame, saves go to the
// browser's storage, links open in a new tab, the back gesture is the back key, and a lost WebGL
// context is waited out and rebuilt. Only in the browser build.

#include <memory>
#include <string_view>

#include "app/CommandLine.h"

namespace engine {
class Engine;
}

namespace app {

// Before the preference store opens: each write reaching the store's file has the page copy the
// saves folder to the browser's storage (the page retries a copy that fails).
void InstallBrowserSaves();

// The player's run. Keeps the engine, loads firstScene once the canvas is open and hands the
// frames to the browser; does not come back while the page lives (main's stack is gone by then,
// hence the engine given over). Returns 1 when the game cannot open its canvas.
int RunInBrowser(const Options& options, std::unique_ptr<engine::Engine> engine,
                 std::string_view firstScene);

}  // namespace app
