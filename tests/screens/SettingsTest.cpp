// The settings dialog played through the real game: what the player sets in the main menu is
// stored, is what the dialog shows after a restart, and reaches the play scene's controls.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/RunCommand.h"

namespace game {
namespace {

// The code stays at -1 until a run has filled it in; the output holds standard output only.
struct GameRun {
  int code = -1;
  std::string out;
};

// Runs the game once as a separate process and waits for it to end. Nothing is kept in memory
// between two calls, so whatever a later run knows must come from the data directory.
GameRun Play(const std::filesystem::path& data, const std::string& scene,
             const std::string& script) {
  // The script lies beside the data directory, not in it: the directory may not exist yet, and the
  // store stays free of foreign files.
  const std::filesystem::path file = data.parent_path() / (data.filename().string() + ".script");
  // The unnamed stream closes at the end of this statement, so the script is fully written before
  // the game reads it.
  std::ofstream(file) << script;
  std::string cmd = KC_GAME_EXE;
  cmd += " --headless --data-dir " + data.string() + " --scene " + scene;
  // Log lines on the error stream are dropped, since the tests compare the printed output exactly.
  cmd += " --script " + file.string() + " 2>/dev/null";
  const kctest::CommandRun run = kctest::RunCommand(cmd);
  GameRun r;
  r.out = run.out;
  r.code = run.exitCode;
  std::filesystem::remove(file);
  return r;
}

TEST(SettingsTest, WhatThePlayerSetsSurvivesARestartAndMovesThePlaySceneControls) {
  // The process id keeps test runs going on at the same time out of each other's store.
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("kc-settings-" + std::to_string(getpid()));
  // Clears what an earlier run with the same id may have left, so the first start finds no
  // settings.
  std::filesystem::remove_all(data);

  // A store from before the settings: the dialog shows the defaults.
  GameRun first = Play(data, "MenuScene",
                       "set-pref food_coins_earned int 75\n"
                       "frames 5\n"
                       "tap Canvas/SettingsButton\n"
                       "frames 2\n"
                       "print active SettingsPanel.hintsTxt\n"
                       "print text SettingsPanel.hintsTxt\n"
                       "print text SettingsPanel.leftHandedTxt\n"
                       "call SettingsPanel.SetMusicVolume 0.25\n"
                       "call SettingsPanel.SetEffectsVolume 3\n"
                       "tap Canvas/SettingsPanel/HintsButton\n"
                       "tap Canvas/SettingsPanel/LeftHandedButton\n"
                       "print text SettingsPanel.hintsTxt\n"
                       "quit\n");
  ASSERT_EQ(first.code, 0) << first.out;
  // One line per print, in script order: the text is active, both switches are off, and hints are
  // on after the tap. The left-handed switch is checked in the next run.
  EXPECT_EQ(first.out,
            "{\"active\":true}\n{\"text\":\"Off\"}\n{\"text\":\"Off\"}\n{\"text\":\"On\"}\n");

  GameRun second = Play(data, "MenuScene",
                        "frames 5\n"
                        "tap Canvas/SettingsButton\n"
                        "frames 2\n"
                        "print text SettingsPanel.hintsTxt\n"
                        "print text SettingsPanel.leftHandedTxt\n"
                        "print prefs\n"
                        "quit\n");
  ASSERT_EQ(second.code, 0) << second.out;
  // Searched for rather than compared whole, because the preferences are printed after these two
  // lines.
  EXPECT_NE(second.out.find("{\"text\":\"On\"}\n{\"text\":\"On\"}\n"), std::string::npos)
      << second.out;
  // The effects volume was set to 3 and is stored as 1, the top of its range, while 0.25 is kept
  // as given. The coins show that saving settings leaves other entries alone.
  for (const char* kept :
       {"\"food_music_volume\":{\"float\":0.25}", "\"food_effects_volume\":{\"float\":1}",
        "\"food_hints\":{\"int\":1}", "\"food_left_handed\":{\"int\":1}",
        "\"food_coins_earned\":{\"int\":75}"})
    EXPECT_NE(second.out.find(kept), std::string::npos) << kept << " in " << second.out;

  // Starts straight in the play scene, so the mirrored layout can only come from the stored
  // left-handed setting.
  GameRun play = Play(data, "GamePlay",
                      "frames 5\n"
                      "print value ControlsLayout.mirrored\n"
                      "quit\n");
  ASSERT_EQ(play.code, 0) << play.out;
  EXPECT_EQ(play.out, "{\"value\":true}\n");
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace game
