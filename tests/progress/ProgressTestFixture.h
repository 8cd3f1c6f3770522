#pragma once

#include <gtest/gtest.h>

#include "platform/engine/storage/Prefs.h"

namespace game {

// Every test starts from a fresh install: an empty in-memory preference store.
class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Prefs::Install(engine::PrefsStore::InMemory()); }
  void TearDown() override { engine::Prefs::Install(nullptr); }
};

}  // namespace game
