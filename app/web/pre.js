// The page's side of the browser build, run before the game starts: its arguments, the saves
// folder kept in IndexedDB, the loading bar, failures, the back gesture and the page's lifecycle.
(function () {
  var page = window.kcPage;
  var params = new URLSearchParams(window.location.search);

  Module["arguments"] = ["--data-dir", "/saves"];
  // ?verbose puts the game's information lines in the console too.
  if (params.has("verbose")) Module["arguments"].push("--verbose");
  // ?scene=NAME starts there, as --scene does (the browser benchmark opens a level so).
  if (params.get("scene")) Module["arguments"].push("--scene", params.get("scene"));
  Module["canvas"] = document.getElementById("canvas");
  if (window.kcNoWebGL2) Module["noInitialRun"] = true;

  // The last lines the game wrote, for a failure message and for tests.
  var lines = [];
  Module["kcLog"] = lines;
  function keep(line) {
    lines.push(line);
    if (lines.length > 2000) lines.splice(0, lines.length - 2000);
  }
  Module["print"] = function (text) { keep(text); console.log(text); };
  Module["printErr"] = function (text) { keep(text); console.warn(text); };

  Module["setStatus"] = function (text) {
    var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
    if (m && Number(m[2]) > 0) page.progress(0.1 + 0.85 * Number(m[1]) / Number(m[2]), "Loading the kitchen…");
    else if (text) page.progress(0.95, "Starting…");
  };
  page.progress(0.05, "Loading…");

  Module["onAbort"] = function (what) {
    page.fail("The game stopped because of an error (" + what + "). Reloading the page starts it again.");
  };
  window.addEventListener("unhandledrejection", function (e) {
    if (!Module["calledRun"]) page.fail("The game could not be loaded: " + (e.reason && e.reason.message || e.reason));
  });

  // Saves: /saves lives in memory and is copied to IndexedDB after every write the game makes
  // (the game calls sync), when the page is hidden, and again after a copy that failed. A write
  // is kept across reloads once a copy after it has succeeded.
  var saves = {
    loaded: false,   // false when IndexedDB could not be read: then nothing is written back,
                     // since a copy would replace what is there with an empty folder
    busy: false,
    again: false,
    failures: 0,
    copies: 0,       // copies that succeeded
    lastError: "",
    timer: 0,
    sync: function (reason) {
      if (!saves.loaded) return;
      if (saves.busy) { saves.again = true; return; }
      saves.busy = true;
      saves.again = false;
      FS.syncfs(false, function (error) {
        saves.busy = false;
        if (error) {
          saves.failures += 1;
          saves.lastError = String(error && (error.message || error.errno || error));
          var delay = Math.min(30000, 1000 * Math.pow(2, Math.min(saves.failures - 1, 5)));
          Module["printErr"]("saves: the browser did not keep the saves (" + saves.lastError +
                             "); trying again in " + delay / 1000 + " s");
          clearTimeout(saves.timer);
          saves.timer = setTimeout(function () { saves.sync("retry"); }, delay);
          return;
        }
        if (saves.failures > 0)
          Module["printErr"]("saves: kept by the browser again after " + saves.failures + " failed tries");
        saves.failures = 0;
        saves.copies += 1;
        if (saves.again) saves.sync("queued");
      });
    },
  };
  Module["kcSaves"] = saves;

  Module["preRun"] = Module["preRun"] || [];
  Module["preRun"].push(function () {
    ENV["KC_CONTENT_DIR"] = "/content";
    FS.mkdir("/saves");
    FS.mount(IDBFS, {}, "/saves");
    addRunDependency("kc-saves");
    FS.syncfs(true, function (error) {
      if (error) {
        Module["printErr"]("saves: the browser's saved progress cannot be read (" +
                           String(error && (error.message || error)) +
                           "); this visit plays without saving, and what was saved is left as it was");
      } else {
        saves.loaded = true;
      }
      removeRunDependency("kc-saves");
    });
  });

  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") saves.sync("hidden");
  });
  window.addEventListener("pagehide", function () { saves.sync("pagehide"); });

  Module["kcStarted"] = function () {
    page.progress(1, "");
    page.playing();
    // The back gesture walks the history: one entry of the game's own takes it, and the game
    // reads it as its back key (pause, or a step back through the menus).
    history.pushState({ kc: true }, "");
    window.addEventListener("popstate", function () {
      Module["_kc_web_back"]();
      history.pushState({ kc: true }, "");
    });
    Module["canvas"].focus();
  };
  Module["kcEnded"] = function () {
    saves.sync("ended");
    page.fail("The game has ended. Reload the page to play again.", "Kitchen Courier");
  };
  // The game's own state, as its script driver prints it: kcPrint("prefs"), kcPrint("scene").
  Module["kcPrint"] = function (what) {
    return JSON.parse(Module["ccall"]("kc_web_print", "string", ["string"], [what]));
  };
})();
