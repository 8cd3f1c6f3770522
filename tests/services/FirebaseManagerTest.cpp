/*
 * Checks how FirebaseManager names, queues and sends events, and what it does before and after the
 * dependency check. Until the manager is ready, an event goes into LogsPending, and a timed
 * PendingLogger run about five seconds after the first one sends the whole queue; once ready,
 * events go straight out. A successful check also schedules four ad-unit id events through
 * TaskHandler. RunUntil steps the engine and notes the game time at which each event arrives,
 * which is how the batches are checked, while FramesUntilChecked also sleeps, since the check uses
 * a thread of its own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "game/services/FirebaseManager.h"
#include "game/services/TavrinSDK.h"
#include "platform/analytics/Analytics.h"
#include "platform/engine/core/Application.h"
#include "platform/engine/core/Registry.h"
#include "tests/services/ServicesTestSupport.h"

namespace game {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::kFrame;

struct Arrival {
  std::string name;
  double time;
};

class FirebaseManagerTest : public testing::ServicesTest {
 protected:
  FirebaseManagerTest() {
    // The flag is static and outlives an engine, so it is set to false before and after each test.
    engine::Application::SetDevelopmentBuild(false);
    AddHandler();
  }
  ~FirebaseManagerTest() override { engine::Application::SetDevelopmentBuild(false); }

  // Fetched anew on each call, because some tests replace the engine and the old object goes with
  // it.
  FirebaseManager& Logger() { return *GenericSingletonClass<FirebaseManager>::Instance(); }
  TavrinSDK& Sdk() { return *GenericSingletonClass<TavrinSDK>::Instance(); }
  const std::vector<std::string>& Sent() { return analytics::ReceivedEvents(); }

  engine::Value Field(const char* name) {
    // The lookup makes the logger, which registers its type: it must come before Find, or a
    // test run on its own finds no type yet.
    FirebaseManager& logger = Logger();
    const engine::TypeInfo* type = engine::Registry::Find("FirebaseManager");
    if (!type || !type->FindField(name)) {
      ADD_FAILURE() << "FirebaseManager has no registered field " << name;
      return {};
    }
    return type->FindField(name)->read(logger);
  }
  // The check's thread takes real time, not frames: runs frames until the result is in, bounded
  // to about two seconds.
  bool FramesUntilChecked() {
    // Either readiness or a changed status counts as a result. The status starts at 7, so a check
    // that ends in 7 would go unnoticed and run into the limit.
    const engine::Value before = Field("dependencyStatus");
    for (int i = 0; i < 400; ++i) {
      Frames(1);
      if (Logger().FirebaseInitialized() || Field("dependencyStatus") != before) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  bool BecomeReady() {
    Logger().InstantiateFirebase();
    return FramesUntilChecked() && Logger().FirebaseInitialized();
  }
  // Runs frames up to game time `until`, noting when each event reaches the SDK.
  void RunUntil(double until) {
    // The small margin absorbs rounding in the summed frame times, which could otherwise cost one
    // frame too many.
    while (engine().time() + 1e-9 < until) {
      Frames(1);
      // arrivals runs parallel to Sent(), so its size is the index of the first event not yet
      // noted. An event sent between two calls gets the time of the next call's first frame.
      for (size_t i = arrivals.size(); i < Sent().size(); ++i)
        arrivals.push_back({Sent()[i], engine().time()});
    }
  }
  std::vector<std::string> ArrivedNames() const {
    std::vector<std::string> out;
    for (auto& a : arrivals) out.push_back(a.name);
    return out;
  }

  std::vector<Arrival> arrivals;
};

TEST_F(FirebaseManagerTest, EventNamesQueuedAndSentAlike) {
  struct Case {
    std::string scene, eventLog;
    int value;
    std::string name;
  };
  // Whitespace is replaced in scene and eventLog separately, each run by one underscore, and the
  // parts are then joined: " GP " gives "_GP_" and "\tPaused\r\n" gives "_Paused_", hence two
  // underscores in the middle. The value follows unless it is negative; 0 is written.
  const Case cases[] = {
      {"GP", "GamePaused", -1, "GPGamePaused"},
      {"GP", "LevelStarted_Level_", 3, "GPLevelStarted_Level_3"},
      {"Ads_", "BannerLoaded", -1, "Ads_BannerLoaded"},
      {"GP", "LevelFailed", 0, "GPLevelFailed0"},
      {"DR", "Day", -7, "DRDay"},
      {"DR", "Day", INT_MIN, "DRDay"},
      {"ItemPurchaseScene", "Buy", INT_MAX, "ItemPurchaseSceneBuy2147483647"},
      {"", "admob_banner_0000001", 0, "admob_banner_00000010"},
      {"", "", -1, ""},
      {"GP", "Level \t\n Started", -1, "GPLevel_Started"},
      {" GP ", "\tPaused\r\n", -1, "_GP__Paused_"},
      {"\v\f", "x", 1, "_x1"},
      {"MM", "Shop!,(x)-y.z/_", 12, "MMShop!,(x)-y.z/_12"},
      {"VS", "Caf\xC3\xA9 Van", 2, "VSCaf\xC3\xA9_Van2"},
  };
  for (const Case& c : cases) {
    Logger().LogFirebaseEvent(c.scene, c.eventLog, c.value);
    ASSERT_FALSE(Logger().LogsPending.empty());
    EXPECT_EQ(Logger().LogsPending.back(), c.name) << "queued: " << c.scene << "|" << c.eventLog;
  }
  // No frame runs in this test, so the queued names stay where they are and the second round
  // checks direct sending alone.
  Logger().FirebaseInitialized(true);
  for (const Case& c : cases) {
    Logger().LogFirebaseEvent(c.scene, c.eventLog, c.value);
    ASSERT_FALSE(Sent().empty());
    EXPECT_EQ(Sent().back(), c.name) << "sent: " << c.scene << "|" << c.eventLog;
  }

  EXPECT_EQ(Logger().ReplaceWhitespace("  a\t\tb c  ", "-"), "-a-b-c-");
  EXPECT_EQ(Logger().ReplaceWhitespace("", "_"), "");
  // The driver's call reaches the same operation.
  EXPECT_EQ(engine::Registry::Invoke(Logger(), "LogFirebaseEvent", {"LS", "Level Open", "4"}), "");
  EXPECT_EQ(Sent().back(), "LSLevel_Open4");
}

TEST_F(FirebaseManagerTest, ThreeQueuedEventsGoOutTogetherAboutFiveSecondsAfterTheFirst) {
  engine::Application::SetDevelopmentBuild(true);
  testing::LogLines log;
  // The first event at 0.1 s sets the run for 5.1 s; those at 0.5 and 0.9 s do not move it.
  RunUntil(0.1);
  Logger().LogFirebaseEvent("GP", "A", -1);
  RunUntil(0.5);
  Logger().LogFirebaseEvent("GP", "B", -1);
  RunUntil(0.9);
  Logger().LogFirebaseEvent("GP", "C", 2);
  EXPECT_EQ(Field("LogsPending"), engine::Value(int64_t{3}));

  RunUntil(5.05);
  EXPECT_THAT(Sent(), IsEmpty());
  EXPECT_THAT(log.At(engine::LogLevel::Warning), IsEmpty()) << "nothing is echoed while queued";
  RunUntil(6.0);
  ASSERT_THAT(ArrivedNames(), ElementsAre("GPA", "GPB", "GPC2"));
  EXPECT_NEAR(arrivals[0].time, 5.1, 1.5 * kFrame);
  // Equal times show that the whole queue went out in one frame.
  EXPECT_EQ(arrivals[0].time, arrivals[2].time);
  EXPECT_THAT(log.At(engine::LogLevel::Warning), ElementsAre("GPA", "GPB", "GPC2"));
  EXPECT_TRUE(Logger().LogsPending.empty());

  // Still not ready: each run sets the next one 5 s on and drops the runs later events set, so
  // an event just after a run waits for the next one in that rhythm.
  RunUntil(10.3);
  // The run at 10.1 s found nothing to send. D, queued at 10.3 s, goes out with the run at 15.1 s,
  // 4.8 s later rather than 5.
  EXPECT_EQ(arrivals.size(), 3u);
  Logger().LogFirebaseEvent("GP", "D", -1);
  RunUntil(16.0);
  ASSERT_EQ(arrivals.size(), 4u);
  EXPECT_NEAR(arrivals[3].time, 15.1, 1.5 * kFrame);
  EXPECT_TRUE(Logger().IsInvoking("PendingLogger"));
}

TEST_F(FirebaseManagerTest, ReadyWhileARunIsScheduledThatRunFlushesAndSetsNoOther) {
  Logger().LogFirebaseEvent("GP", "Early", -1);
  ASSERT_TRUE(BecomeReady());
  const double ready = engine().time();
  // The event queued at the start has its run at 5 s, which must still lie ahead when the logger
  // gets ready.
  ASSERT_LT(ready, 4.0);
  Logger().LogFirebaseEvent("GP", "Late", -1);
  EXPECT_THAT(Sent(), ElementsAre("GPLate")) << "once ready, events go out at once";
  // Getting ready does not empty the queue, so the later event overtakes the earlier one.
  EXPECT_TRUE(Logger().LogsPending.size() == 1);

  RunUntil(5.5);
  EXPECT_THAT(Sent(), ElementsAre("GPLate", "GPEarly"));
  EXPECT_TRUE(Logger().LogsPending.empty());
  EXPECT_FALSE(Logger().IsInvoking("PendingLogger"));
  // Stops short of ready + 10 s, when the ad-unit id events would start to arrive.
  RunUntil(ready + 9.5);
  EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(FirebaseManagerTest, StartLinesDependOnTheBuild) {
  for (bool dev : {false, true}) {
    engine_.reset();
    // The task list is static, so tasks from the last round would otherwise still be there for the
    // new engine.
    TaskHandler::tasks.clear();
    engine_ = std::make_unique<engine::Engine>();
    AddHandler();
    engine::Application::SetDevelopmentBuild(dev);
    testing::LogLines log;
    ASSERT_TRUE(BecomeReady());
    std::vector<std::string> expected;
    if (dev) expected.push_back("TN>> Firebase initialization start");
    expected.push_back("TN>> Firebase Initialized");
    EXPECT_EQ(log.At(engine::LogLevel::Info), expected) << "development build: " << dev;
    EXPECT_EQ(Field("dependencyStatus"), engine::Value(int64_t{0}));
    EXPECT_TRUE(analytics::IsAnalyticsCollectionEnabled());
    EXPECT_EQ(analytics::SessionTimeoutDuration(), std::chrono::minutes(30));
  }
}

TEST_F(FirebaseManagerTest, FailedCheckKeepsFiveSecondBatchesAndReportsOnce) {
  testing::LogLines log;
  EXPECT_EQ(Field("dependencyStatus"), engine::Value(int64_t{7}));
  ASSERT_EQ(analytics::ApplySetting("dependency", "UnavailableMissing"), "");
  Logger().LogFirebaseEvent("GP", "A", -1);
  Logger().InstantiateFirebase();
  ASSERT_TRUE(FramesUntilChecked());
  EXPECT_EQ(Field("dependencyStatus"), engine::Value(int64_t{3}));
  EXPECT_FALSE(Logger().FirebaseInitialized());

  RunUntil(6.0);
  // Runs come at 5, 10 and 15 s: B, queued at 6, goes at 10, and C, queued at 12, goes at 15.
  Logger().LogFirebaseEvent("GP", "B", -1);
  RunUntil(12.0);
  Logger().LogFirebaseEvent("GP", "C", -1);
  RunUntil(21.0);
  ASSERT_THAT(ArrivedNames(), ElementsAre("GPA", "GPB", "GPC"));
  EXPECT_NEAR(arrivals[0].time, 5.0, 2 * kFrame);
  EXPECT_NEAR(arrivals[1].time, 10.0, 2 * kFrame);
  EXPECT_NEAR(arrivals[2].time, 15.0, 2 * kFrame);
  EXPECT_THAT(log.At(engine::LogLevel::Error),
              ElementsAre("Could not resolve all Firebase dependencies: UnavailableMissing"));
  EXPECT_TRUE(TaskHandler::tasks.empty()) << "no id events without the service";
}

TEST_F(FirebaseManagerTest, AdUnitIdEventsTenToThirteenSecondsAfterReady) {
  // The last seven characters are sent, then the value 0: this one ends in 0000001 and becomes
  // 00000010.
  Sdk().commonIds.bannerAdmobID = "kc-app-pub-1234567890123456/1000000001";
  Sdk().commonIds.priority_interAdmobID = "kc-app-pub-1234567890123456/2000000002";
  Sdk().commonIds.rewardAdmobID = "kc-app-pub-1234567890123456/3000000003";
  Sdk().commonIds.appOpenAdmobID = "kc-app-pub-1234567890123456/4000000004";
  ASSERT_TRUE(BecomeReady());
  const double ready = engine().time();
  RunUntil(ready + 5);
  // Read when each task runs, not when it was scheduled.
  Sdk().commonIds.rewardAdmobID = "kc-app-pub-1234567890123456/3999999999";
  RunUntil(ready + 14);

  ASSERT_THAT(ArrivedNames(), ElementsAre("admob_banner_00000010", "admob_inter_00000020",
                                          "admob_reward_99999990", "admob_appopen_00000040"));
  // Prefix, seven characters and the 0: 13 + 7 + 1 = 21 for the banner.
  const size_t lengths[] = {21, 20, 21, 22};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(arrivals[i].name.size(), lengths[i]) << arrivals[i].name;
    EXPECT_NEAR(arrivals[i].time - ready, 10.0 + static_cast<double>(i), 1.5 * kFrame)
        << arrivals[i].name;
  }
  EXPECT_TRUE(TaskHandler::tasks.empty());
}

TEST_F(FirebaseManagerTest, ShortAdUnitIdIsReportedWholeWithAWarning) {
  Logger().FirebaseInitialized(true);
  Sdk().commonIds.bannerAdmobID = "abc";
  Sdk().commonIds.priority_interAdmobID = "";
  // Exactly seven characters, so it is sent whole and without a warning.
  Sdk().commonIds.rewardAdmobID = "1234567";
  Sdk().commonIds.appOpenAdmobID = "x/123456789";
  testing::LogLines log;
  Logger().LogsIds();
  RunUntil(14);
  EXPECT_THAT(Sent(), ElementsAre("admob_banner_abc0", "admob_inter_0", "admob_reward_12345670",
                                  "admob_appopen_34567890"));
  EXPECT_THAT(
      log.At(engine::LogLevel::Warning),
      ElementsAre(
          ::testing::StartsWith("TN>> ad-unit id \"abc\" for admob_banner_ is shorter than seven "
                                "characters; the event carries all of it (the ids are set in "),
          // An id left empty is named with the file where it is set.
          ::testing::AllOf(
              ::testing::StartsWith("TN>> ad-unit id \"\" for admob_inter_ is shorter "
                                    "than seven characters; the event carries all of it"),
              ::testing::EndsWith("settings.json, /ads/units)"))));
}

TEST_F(FirebaseManagerTest, SentEventsAreEchoedInDevelopmentBuildsOrWithTheDebugger) {
  struct Case {
    bool dev, debugger, echo;
  };
  for (Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true},
                 Case{true, true, true}}) {
    // A new engine for each case starts with an empty received list, so one event is all that may
    // be found below.
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    engine::Application::SetDevelopmentBuild(c.dev);
    Sdk().enableDebugger = c.debugger;
    Logger().FirebaseInitialized(true);
    testing::LogLines log;
    Logger().LogFirebaseEvent("GP", "Echo Me", 1);
    std::vector<std::string> expected;
    if (c.echo) expected.push_back("GPEcho_Me1");
    EXPECT_EQ(log.At(engine::LogLevel::Warning), expected)
        << "dev " << c.dev << ", debugger " << c.debugger;
    EXPECT_THAT(Sent(), ElementsAre("GPEcho_Me1"));
  }
}

TEST_F(FirebaseManagerTest, LoggerGoneBeforeItsTimedEventsRunIsSkipped) {
  ASSERT_TRUE(BecomeReady());
  engine().Destroy(&Logger().gameObject());
  Frames(1);
  // Long enough for a stand-in logger's queue to have gone out, had one been made.
  RunUntil(engine().time() + 20);
  EXPECT_THAT(Sent(), IsEmpty());
  EXPECT_TRUE(TaskHandler::tasks.empty());
}

}  // namespace
}  // namespace game
