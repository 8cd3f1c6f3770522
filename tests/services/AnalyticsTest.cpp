/*
 * Checks the analytics service from outside: its settings and status names, the dependency check,
 * and the event log on disk. The fixture gives each test its own temporary data folder. LogEvent
 * adds to the received list at once, but the database file gets the event only when the frame ends
 * or the engine shuts down, so tests do one of these before reading the file over a connection of
 * their own. The dependency check waits on a thread, yet its answer is delivered during a frame
 * and timed by the engine's clock.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/analytics/Analytics.h"
#include "platform/analytics/AnalyticsService.h"
#include "platform/analytics/DependencyStatus.h"
#include "platform/analytics/EventLog.h"
#include "platform/engine/core/MainThreadDispatcher.h"
#include "platform/engine/storage/Prefs.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/Files.h"

namespace analytics {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// sequence starts at 1 and goes on across runs; time is in seconds since the Unix epoch.
struct Row {
  int64_t sequence;
  double time;
  std::string name;
};

// Reads the log as the player's tools would: a separate connection.
std::vector<Row> ReadLog(const fs::path& file) {
  std::vector<Row> rows;
  sqlite3* db = nullptr;
  // Opened read-only, so a log that was never written makes the test fail here instead of being
  // created empty.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << file;
    // SQLite can hand back a handle even when opening fails, and it has to be closed too.
    sqlite3_close_v2(db);
    return rows;
  }
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT sequence, time, name FROM events ORDER BY sequence", -1, &s,
                     nullptr);
  // s stays null when the query does not compile, for example without an events table, and the
  // result is then empty. The text belongs to SQLite and is valid only until the next step, so it
  // is copied into the row.
  while (s && sqlite3_step(s) == SQLITE_ROW)
    rows.push_back({sqlite3_column_int64(s, 0), sqlite3_column_double(s, 1),
                    reinterpret_cast<const char*>(sqlite3_column_text(s, 2))});
  sqlite3_finalize(s);
  sqlite3_close_v2(db);
  return rows;
}

double UnixNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class AnalyticsTest : public game::testing::ServicesTest {
 protected:
  AnalyticsTest() { SetDataDir(dir.path()); }
  ~AnalyticsTest() override {
    // The engine has to go first: members of this class are destroyed before those of the base, so
    // the folder would otherwise be removed while the engine still had its log open.
    engine_.reset();
    SetDataDir({});
  }
  fs::path LogFile() const { return dir.path() / kEventLogFileName; }
  // Runs frames until `done` or about two seconds of real time; the check's thread takes real
  // time, not frames.
  template <class F>
  bool FramesUntil(F done) {
    for (int i = 0; i < 400 && !done(); ++i) {
      Frames(1);
      if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  engine::GameObject* Owner() { return engine().CreateGameObject("Owner"); }

  kctest::TempDir dir{"analytics"};
};

TEST_F(AnalyticsTest, SettingsAcceptGoodValuesAndNameWhatIsWrongWithBadOnes) {
  // A status may be a name, in lower case too, or a number from 0 to 7. A latency has to be a
  // number to its last character, so "1s" is refused, and so is nan, although common number
  // parsers accept it.
  struct Case {
    const char* key;
    const char* value;
    const char* error;  // a part of the message; null when accepted
  };
  const Case cases[] = {
      {"dependency", "Available", nullptr},
      {"dependency", "UnavailableOther", nullptr},
      {"dependency", "unavailablemissing", nullptr},
      {"dependency", "7", nullptr},
      {"dependency", "0", nullptr},
      {"dependency", "8", "\"8\" is not a status"},
      {"dependency", "-1", "\"-1\" is not a status"},
      {"dependency", "", "\"\" is not a status"},
      {"dependency", "Ready", "\"Ready\" is not a status"},
      {"latency", "0", nullptr},
      {"latency", "2.5", nullptr},
      {"latency", "-1", "\"-1\" is not a number of seconds >= 0"},
      {"latency", "nan", "\"nan\" is not a number of seconds >= 0"},
      {"latency", "1s", "\"1s\" is not a number of seconds >= 0"},
      {"fill", "1", "unknown setting \"fill\""},
  };
  for (const Case& c : cases) {
    std::string error = ApplySetting(c.key, c.value);
    if (c.error)
      EXPECT_THAT(error, HasSubstr(c.error)) << c.key << " " << c.value;
    else
      EXPECT_EQ(error, "") << c.key << " " << c.value;
  }
}

TEST_F(AnalyticsTest, StatusNamesAndCodes) {
  // Each name is checked in both directions. A code outside the list has no name and is written as
  // its number.
  const std::pair<int32_t, const char*> cases[] = {
      {0, "Available"},
      {1, "UnavailableDisabled"},
      {5, "UnavailableUpdaterequired"},
      {7, "UnavailableOther"},
  };
  for (auto [code, name] : cases) {
    EXPECT_EQ(DependencyStatusName(static_cast<DependencyStatus>(code)), name);
    EXPECT_EQ(ParseDependencyStatus(name), static_cast<DependencyStatus>(code));
  }
  EXPECT_EQ(DependencyStatusName(static_cast<DependencyStatus>(42)), "42");
}

TEST_F(AnalyticsTest, CheckReportsTheSetStatusOnTheMainThreadInALaterFrame) {
  for (const char* status : {"UnavailableMissing", "Available"}) {
    ASSERT_EQ(ApplySetting("dependency", status), "");
    std::optional<DependencyStatus> got;
    std::thread::id where;
    CheckAndFixDependenciesAsync(Owner()->handle(), [&](DependencyStatus s) {
      got = s;
      where = std::this_thread::get_id();
    });
    EXPECT_FALSE(got) << "the result must come through the dispatcher, not at once";
    ASSERT_TRUE(FramesUntil([&] { return got.has_value(); })) << status;
    EXPECT_EQ(DependencyStatusName(*got), status);
    EXPECT_EQ(where, std::this_thread::get_id());
  }
}

TEST_F(AnalyticsTest, ResultForAnOwnerThatIsGoneIsDropped) {
  // Three frames of 1/60 s: the owner is destroyed while the check is still waiting, and the ten
  // frames below reach past the answer.
  ASSERT_EQ(ApplySetting("latency", "0.05"), "");
  engine::GameObject* owner = Owner();
  bool called = false;
  CheckAndFixDependenciesAsync(owner->handle(), [&](DependencyStatus) { called = true; });
  engine().Destroy(owner);
  Frames(10);  // past the latency on the engine's clock: the answer came and was dropped
  EXPECT_FALSE(called);
}

// The answer is seen when the engine's clock says the latency has passed, whatever the machine's
// clock does: the frame of the answer is the same every run, and a 3 s latency answers after 3 s
// of the run's own time even when its frames take no real time at all.
TEST_F(AnalyticsTest, TheAnswerComesAtTheFrameTheEnginesClockSays) {
  for (double latency : {0.0, 0.5, 3.0}) {
    SCOPED_TRACE(latency);
    ASSERT_EQ(ApplySetting("latency", std::to_string(latency)), "");
    const uint64_t asked = engine().frameCount();
    uint64_t answered = 0;
    CheckAndFixDependenciesAsync(Owner()->handle(),
                                 [&](DependencyStatus) { answered = engine().frameCount(); });
    // No sleeps here, so only the engine's clock can bring the answer. Latency 0 is answered 1
    // frame after asking, 0.5 after 30 and 3 after 180, all within the 400.
    for (int i = 0; i < 400 && !answered; ++i) Frames(1);
    // Frames of 1/60 s: the first frame at or after the latency, and never the one that asked.
    const uint64_t expected = asked + std::max<uint64_t>(1, std::llround(latency * 60));
    EXPECT_EQ(answered, expected);
  }
}

TEST_F(AnalyticsTest, ShutdownStopsAWaitingCheckWithoutItPosting) {
  // Ten minutes, so the test ends in time only if shutting down wakes the waiting thread.
  ASSERT_EQ(ApplySetting("latency", "600"), "");
  bool called = false;
  CheckAndFixDependenciesAsync(Owner()->handle(), [&](DependencyStatus) { called = true; });
  const size_t before = engine::MainThreadDispatcher::PendingCount();
  engine_.reset();  // must join the thread, not leave it to post into a dead engine
  EXPECT_EQ(engine::MainThreadDispatcher::PendingCount(), before);
  EXPECT_FALSE(called);
}

TEST_F(AnalyticsTest, EventsGoToTheLogFileInOrderAndToTheReceivedList) {
  const double start = UnixNow();
  // Quotes and bytes outside ASCII must reach the file unchanged.
  const std::vector<std::string> names = {"GPGamePaused", "MMShop_Open3", "quote ' and \" ok",
                                          "Caf\xC3\xA9"};
  for (const auto& n : names) LogEvent(n);
  EXPECT_EQ(ReceivedEvents(), names);
  ASSERT_NE(engine().System<AnalyticsService>().eventLog(), nullptr);
  Frames(1);  // a frame's events are written together at its end

  std::vector<Row> rows = ReadLog(LogFile());
  ASSERT_EQ(rows.size(), names.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].name, names[i]);
    EXPECT_EQ(rows[i].sequence, static_cast<int64_t>(i + 1));
    EXPECT_GE(rows[i].time, start - 1);
    EXPECT_LE(rows[i].time, UnixNow() + 1);
  }

  // A later run appends; its own received list starts empty.
  engine_.reset();
  // The old engine is reset before this line because the assignment alone would build the new one
  // while the old one still existed.
  engine_ = std::make_unique<engine::Engine>();
  EXPECT_TRUE(ReceivedEvents().empty());
  LogEvent("second run");
  engine_.reset();  // shutting down writes what the last frame left
  rows = ReadLog(LogFile());
  ASSERT_EQ(rows.size(), names.size() + 1);
  EXPECT_EQ(rows.back().name, "second run");
  // Numbering carries on from the file: four events in the first run make this the fifth.
  EXPECT_EQ(rows.back().sequence, static_cast<int64_t>(names.size() + 1));
}

TEST_F(AnalyticsTest, CollectionSwitchDropsEventsWhileOff) {
  EXPECT_TRUE(IsAnalyticsCollectionEnabled());
  LogEvent("a");
  SetAnalyticsCollectionEnabled(false);
  LogEvent("dropped");
  // Switched on again before the frame ends, so this shows that an event is dropped when it is
  // logged, not when the file is written.
  SetAnalyticsCollectionEnabled(true);
  LogEvent("b");
  EXPECT_THAT(ReceivedEvents(), ElementsAre("a", "b"));
  Frames(1);
  EXPECT_EQ(ReadLog(LogFile()).size(), 2u);
}

TEST_F(AnalyticsTest, SessionTimeoutRefusesANegativeDuration) {
  game::testing::LogLines log;
  EXPECT_EQ(SessionTimeoutDuration(), std::chrono::minutes(30));
  SetSessionTimeoutDuration(std::chrono::seconds(90));
  // The refused value leaves the last accepted 90 s in place, not the default of 30 minutes.
  SetSessionTimeoutDuration(std::chrono::seconds(-5));
  EXPECT_EQ(SessionTimeoutDuration(), std::chrono::seconds(90));
  EXPECT_THAT(log.At(engine::LogLevel::Warning),
              ElementsAre("analytics: a session timeout of -5 s is not allowed; keeping 90 s"));
}

TEST_F(AnalyticsTest, DamagedLogIsMovedAsideAndAFreshOneTakesOver) {
  { std::ofstream(LogFile()) << "this is not a database, just bytes that landed here"; }
  game::testing::LogLines log;
  LogEvent("after damage");
  Frames(1);
  EXPECT_THAT(ReadLog(LogFile()), ::testing::SizeIs(1));
  int aside = 0;
  for (auto& entry : fs::directory_iterator(dir.path()))
    if (entry.path().filename().string().starts_with("analytics.sqlite.damaged-")) ++aside;
  EXPECT_EQ(aside, 1);
  auto warnings = log.At(engine::LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_THAT(warnings[0], HasSubstr("was damaged"));
  EXPECT_THAT(warnings[0], HasSubstr("moved aside"));
}

TEST_F(AnalyticsTest, SomeoneElsesDatabaseIsLeftAloneAndEventsStayInMemory) {
  {
    sqlite3* db = nullptr;
    sqlite3_open(LogFile().c_str(), &db);
    // A valid SQLite file with a foreign table has to be told apart from a damaged one, which
    // would be moved aside.
    sqlite3_exec(db, "CREATE TABLE photos (id INTEGER)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  game::testing::LogLines log;
  LogEvent("kept in memory");
  EXPECT_THAT(ReceivedEvents(), ElementsAre("kept in memory"));
  EXPECT_EQ(engine().System<AnalyticsService>().eventLog(), nullptr);
  auto errors = log.At(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr(LogFile().string()));
  EXPECT_THAT(errors[0], HasSubstr("a database of something else"));
  // Still the other program's file.
  sqlite3* db = nullptr;
  sqlite3_open_v2(LogFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  // Preparing a query checks it against the tables in the file, so this shows that photos is still
  // there, and the second one that no events table was added.
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT id FROM photos", -1, &s, nullptr), SQLITE_OK);
  sqlite3_finalize(s);
  s = nullptr;
  EXPECT_NE(sqlite3_prepare_v2(db, "SELECT name FROM events", -1, &s, nullptr), SQLITE_OK);
  sqlite3_finalize(s);
  sqlite3_close_v2(db);
}

TEST_F(AnalyticsTest, WithoutADataDirTheLogLivesNextToThePreferenceStore) {
  // No data folder is set from here on, so the place is taken from the store installed next.
  SetDataDir({});
  engine::Prefs::Install(engine::PrefsStore::Open(dir.path() / "prefs" / "prefs.sqlite"));
  LogEvent("beside prefs");
  Frames(1);
  // The store is reached through static calls and would otherwise stay installed after this test.
  engine::Prefs::Install(nullptr);
  EXPECT_THAT(ReadLog(dir.path() / "prefs" / kEventLogFileName), ::testing::SizeIs(1));
  EXPECT_FALSE(fs::exists(LogFile()));
}

}  // namespace
}  // namespace analytics
