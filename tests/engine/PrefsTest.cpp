/*
 * Tests the preference store at three levels: the typed values under each key, the file store when
 * it meets kills, damage and unusable paths, and the static Prefs facade with the choice of data
 * folder. The first group runs its tests once on a memory store and once on a file store, using
 * Reopened to read the file back from disk. A damaged file is kept aside and replaced by a fresh
 * persistent store, while an unusable path gives a memory store and leaves the disk alone. The
 * facade's store and the written hook are static state, so the tests that set them also reset
 * them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "platform/engine/core/Log.h"
#include "platform/engine/storage/Prefs.h"
#include "tests/support/Files.h"
#include "tests/support/LogLines.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using LogCapture = kctest::LogLines;

// Replaces the whole file, and the stream closes on return, so the bytes are on hand for whatever
// opens the file next.
void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Checked with SQLite directly, not through the store under test.
std::string IntegrityOf(const fs::path& file) {
  // Gives "ok" for a whole file, otherwise the first line of SQLite's own report or its error
  // text. It opens for writing because, after a kill, SQLite may have to recover from a log left
  // beside the file.
  sqlite3* db = nullptr;
  std::string verdict = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      // The text belongs to the statement, so it is copied into verdict before the finalize below
      // releases it.
      verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    } else {
      verdict = sqlite3_errmsg(db);
    }
    sqlite3_finalize(s);
  }
  // Called even when opening failed, since SQLite usually hands out a handle in that case too, and
  // closing null does nothing.
  sqlite3_close(db);
  return verdict;
}

// The query sorts the keys, so callers can compare with a fixed list. If the table cannot be read,
// the statement stays null and the result is empty.
std::vector<std::string> StoredKeys(const fs::path& file) {
  sqlite3* db = nullptr;
  std::vector<std::string> keys;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT key FROM prefs ORDER BY key", -1, &s, nullptr);
  while (s && sqlite3_step(s) == SQLITE_ROW)
    keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return keys;
}

// Counts each damaged store once. A log moved along with it, such as a name ending in "-wal",
// belongs to its copy and is left out.
std::vector<fs::path> DamagedCopies(const fs::path& file) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(file.parent_path())) {
    std::string name = e.path().filename().string();
    if (name.starts_with(file.filename().string() + ".damaged-") && !name.ends_with("-wal") &&
        !name.ends_with("-shm") && !name.ends_with("-journal"))
      out.push_back(e.path());
  }
  return out;
}

// The same behaviour is asked of the in-memory store and of the file store.
enum class Kind { Memory, File };

// The test parameter picks the store. Failed assertions in SetUp keep the test body from running,
// so the tests can rely on a file store that really is persistent.
class PrefsStoreTest : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    if (GetParam() == Kind::Memory) {
      store_ = PrefsStore::InMemory();
    } else {
      std::string message;
      store_ = PrefsStore::Open(File(), &message);
      ASSERT_TRUE(store_->IsPersistent()) << message;
      ASSERT_EQ(message, "");
    }
  }
  fs::path File() const { return dir_.path() / "prefs.sqlite"; }
  // A file store is read back from disk; a memory store just stays.
  PrefsStore& Reopened() {
    // For the file kind this destroys the store, so a reference from an earlier call is dead
    // afterwards. Tests take the new one each time.
    if (GetParam() == Kind::File) {
      // Closed before the next Open. The assignment alone would open the second store while the
      // first still held the file.
      store_.reset();
      store_ = PrefsStore::Open(File());
    }
    return *store_;
  }

  // Declared before store_, so it is destroyed after it: the store lets go of its file before the
  // folder object ends.
  kctest::TempDir dir_{"prefs"};
  std::unique_ptr<PrefsStore> store_;
};

INSTANTIATE_TEST_SUITE_P(Kinds, PrefsStoreTest, ::testing::Values(Kind::Memory, Kind::File),
                         [](const auto& info) {
                           return info.param == Kind::Memory ? "Memory" : "File";
                         });

TEST_P(PrefsStoreTest, MissingKeysGiveTheReadsDefault) {
  // One unrelated key is stored so that the lookups run against a store that is not empty. It also
  // serves the checks of a key that holds just an int.
  store_->SetInt("other", 5);
  EXPECT_EQ(store_->GetInt("food_coins_earned"), 0);
  EXPECT_EQ(store_->GetInt("food_coins_earned", 42), 42);
  EXPECT_EQ(store_->GetFloat("gamecompleted"), 0.f);
  EXPECT_EQ(store_->GetFloat("gamecompleted", 2.5f), 2.5f);
  EXPECT_EQ(store_->GetString("food_last_date_time"), "");
  EXPECT_EQ(store_->GetString("food_last_date_time", "null"), "null");
  EXPECT_FALSE(store_->HasKey("food_coins_earned"));
  // A key that holds only an int still gives the defaults of the other types.
  EXPECT_EQ(store_->GetString("other", "none"), "none");
  EXPECT_EQ(store_->GetFloat("other", -1.f), -1.f);
}

TEST_P(PrefsStoreTest, IntAndStringLiveUnderOneKey) {
  EXPECT_TRUE(store_->SetInt("npa", 0));
  EXPECT_TRUE(store_->SetString("npa", "0"));
  EXPECT_TRUE(store_->SetInt("npa", 1));  // leaves the string alone
  PrefsStore& s = Reopened();
  EXPECT_EQ(s.GetInt("npa", -1), 1);
  EXPECT_EQ(s.GetString("npa", "unset"), "0");
  EXPECT_EQ(s.GetFloat("npa", 9.f), 9.f);
  EXPECT_TRUE(s.HasKey("npa"));
}

TEST_P(PrefsStoreTest, ValuesRoundTrip) {
  // These are compared exactly, not within a tolerance, because a float survives the trip through
  // a double unchanged. The list covers the extremes: 1e-38f is below the smallest normal float,
  // about 1.18e-38, and the last two are the largest finite values on either side.
  const float floats[] = {0.f,
                          0.1f,
                          -3.25f,
                          1e-38f,
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::lowest()};
  const int32_t ints[] = {0, -1, std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max()};
  // The last string is built with its length of 3; without it the constructor would stop at the
  // zero byte and keep just "a". The empty string must come back as a stored value, not as the
  // read's default.
  const std::string strings[] = {"", "null", "2024-05-01 13:45:00", "Grüße 🍕",
                                 std::string("a\0b", 3)};
  for (size_t i = 0; i < std::size(floats); ++i)
    store_->SetFloat("f" + std::to_string(i), floats[i]);
  for (size_t i = 0; i < std::size(ints); ++i) store_->SetInt("i" + std::to_string(i), ints[i]);
  for (size_t i = 0; i < std::size(strings); ++i)
    store_->SetString("s" + std::to_string(i), strings[i]);
  PrefsStore& s = Reopened();
  // The defaults -7, 7 and "x" are not among the stored values, so a value that was lost cannot
  // pass for one that was kept.
  for (size_t i = 0; i < std::size(floats); ++i)
    EXPECT_EQ(s.GetFloat("f" + std::to_string(i), -7.f), floats[i]) << i;
  for (size_t i = 0; i < std::size(ints); ++i)
    EXPECT_EQ(s.GetInt("i" + std::to_string(i), 7), ints[i]) << i;
  for (size_t i = 0; i < std::size(strings); ++i)
    EXPECT_EQ(s.GetString("s" + std::to_string(i), "x"), strings[i]) << i;
}

TEST_P(PrefsStoreTest, NanIsRefusedAndTheOldValueKept) {
  store_->SetFloat("f", 1.5f);
  EXPECT_FALSE(store_->SetFloat("f", std::nanf("")));
  EXPECT_EQ(Reopened().GetFloat("f"), 1.5f);
}

TEST_P(PrefsStoreTest, KitchenItemKeysAreStoredExactly) {
  store_->SetInt("Cheese Machine", 1);
  PrefsStore& s = Reopened();
  EXPECT_EQ(s.GetInt("Cheese Machine"), 1);
  // Each near miss differs in one way: letter case, a missing space, a trailing space, or an
  // underscore in place of the space.
  for (const char* near : {"cheese machine", "CheeseMachine", "Cheese Machine ", "Cheese_Machine"})
    EXPECT_FALSE(s.HasKey(near)) << near;
  if (GetParam() == Kind::File) {
    // Closed before the file is read directly. From here on the reference s is dead and must not
    // be used.
    store_.reset();
    EXPECT_THAT(StoredKeys(File()), ::testing::ElementsAre("Cheese Machine"));
  }
}

TEST_P(PrefsStoreTest, DeleteKeyAndDeleteAll) {
  store_->SetInt("a", 1);
  store_->SetString("a", "one");
  store_->SetFloat("b", 2.f);
  store_->SetString("c", "three");
  // The key holds an int and a string, and one DeleteKey must remove both. Deleting a key that was
  // never set must do no harm.
  store_->DeleteKey("a");
  store_->DeleteKey("never set");
  PrefsStore& s = Reopened();
  EXPECT_FALSE(s.HasKey("a"));
  EXPECT_EQ(s.GetString("a", "gone"), "gone");
  EXPECT_TRUE(s.HasKey("b"));
  s.DeleteAll();
  // A new reference is needed because, for the file kind, this call destroys the store that s
  // refers to.
  PrefsStore& t = Reopened();
  EXPECT_EQ(t.ToJson(), nlohmann::json::object());
  t.SetInt("a", 4);  // the store still works after DeleteAll
  EXPECT_EQ(Reopened().GetInt("a"), 4);
}

TEST_P(PrefsStoreTest, ToJsonHasTheDriversShape) {
  // Written in an order other than the expected one: the output is sorted by key and then by type
  // name, and types that were not set are left out.
  store_->SetString("npa", "0");
  store_->SetInt("npa", 0);
  store_->SetInt("food_coins_earned", 150);
  EXPECT_EQ(Reopened().ToJson().dump(),
            R"({"food_coins_earned":{"int":150},"npa":{"int":0,"string":"0"}})");
  // Widened to a double as it stands, 0.1f would print as 0.10000000149011612, so the expected 0.1
  // asks for the shorter form. "Big Oven" comes first because keys sort by byte and capitals come
  // before small letters.
  store_->SetFloat("gamecompleted", 0.1f);
  store_->SetFloat("Big Oven", 3.f);
  store_->SetInt("Big Oven", 1);
  store_->SetString("Big Oven", "x");
  EXPECT_EQ(Reopened().ToJson().dump(),
            R"({"Big Oven":{"float":3.0,"int":1,"string":"x"},"food_coins_earned":{"int":150},)"
            R"("gamecompleted":{"float":0.1},"npa":{"int":0,"string":"0"}})");
}

TEST_P(PrefsStoreTest, ToJsonNeverThrowsOnBytesThatAreNotUtf8) {
  // Neither byte can occur in UTF-8, and the JSON library's default dump throws on such text. Each
  // one is expected to come out as the replacement character, the bytes EF BF BD.
  store_->SetString("bad", std::string("\xff\xfe", 2));
  EXPECT_EQ(Reopened().ToJson().dump(), "{\"bad\":{\"string\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}}");
}

TEST_P(PrefsStoreTest, ThreadsMayWriteAndReadAtOnce) {
  std::vector<std::thread> threads;
  threads.reserve(4);
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value because the loop changes t while the threads run. It
    // is also part of each key, so a thread can expect its own values back whatever the others
    // write. The total is 4 threads times 25 keys, or 100.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        std::string key = "t" + std::to_string(t) + "_" + std::to_string(i);
        store_->SetInt(key, i);
        EXPECT_EQ(store_->GetInt(key, -1), i);
        (void)store_->ToJson();
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(Reopened().ToJson().size(), 100u);
}

// ---- The file store: creation, kills, damage, unusable paths.

class PrefsFileTest : public ::testing::Test {
 protected:
  fs::path File() const { return dir_.path() / "prefs.sqlite"; }
  kctest::TempDir dir_{"prefs"};
};

TEST_F(PrefsFileTest, CreatesParentFolders) {
  fs::path file = dir_.path() / "deep" / "er" / "prefs.sqlite";
  // Filled beforehand to show that a successful Open clears the message instead of leaving old
  // text in it.
  std::string message = "stale";
  auto store = PrefsStore::Open(file, &message);
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_EQ(message, "");
  EXPECT_EQ(store->File(), file);
  store->SetInt("x", 1);
  store.reset();
  EXPECT_EQ(PrefsStore::Open(file)->GetInt("x"), 1);
}

// The hook is told of each write that reached the file, after it did: what it reads of the file
// then is already the new value.
TEST_F(PrefsFileTest, WrittenHookRunsAfterEveryFileWriteAndOnlyThen) {
  auto store = PrefsStore::Open(File());
  std::vector<std::string> seen;
  // The hook is static and holds a reference to seen, so it has to be removed before this test
  // returns.
  PrefsStore::SetWrittenHook([&](const fs::path& file) {
    seen.push_back(file.filename().string());
    EXPECT_TRUE(fs::exists(file));
  });
  store->SetInt("a", 1);
  store->SetFloat("b", 0.5f);
  store->SetString("c", "x");
  store->SetFloat("d", std::nanf(""));  // refused: nothing written
  store->DeleteKey("a");
  store->DeleteAll();
  PrefsStore::InMemory()->SetInt("e", 1);  // no file
  // Clearing the hook also sets up the last check: the write of "f" that follows must not be
  // recorded.
  PrefsStore::SetWrittenHook(nullptr);
  store->SetInt("f", 1);
  // Five writes reach the file with the hook in place: three sets, DeleteKey and DeleteAll. The
  // refused NaN, the memory store and the write after clearing add nothing.
  EXPECT_EQ(seen, std::vector<std::string>(5, "prefs.sqlite"));
}

// A child writes, reporting each finished write through a pipe, and is killed mid-stream. Every
// reported write must be in the reopened store, and the file must be whole.
TEST_F(PrefsFileTest, SigkillMidStreamLosesNoFinishedWrite) {
  // Both carry over from round to round. Numbers keep rising, so no odd key is written twice, and
  // writes reported in early rounds are looked for again after each later kill.
  int32_t next = 0;
  std::set<int32_t> reported;
  // The number of reports the parent waits for before it kills the child, from a store just made
  // to one that has been busy for a while.
  for (int killAfter : {1, 2, 7, 20, 50, 120, 300}) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      auto store = PrefsStore::Open(File());
      // The codes 3, 4 and 5 tell apart a store that did not open, a failed write and a failed
      // report. They appear in the status printed below if the child ends on its own.
      if (!store->IsPersistent()) _exit(3);
      // The loop has no end condition. The child leaves it through _exit or the kill, so it never
      // runs the parent's code below.
      for (int32_t i = next;; ++i) {
        // Even numbers overwrite one key, odd ones add a key: both the update and insert paths.
        bool ok = i % 2 == 0 ? store->SetInt("last even", i)
                             : store->SetString("w" + std::to_string(i), std::to_string(i));
        if (!ok) _exit(4);
        // Sent after the store call has returned, so a number in the pipe stands for a finished
        // write. The 4 bytes are small enough for a pipe to take in one piece, so a kill cannot
        // leave half a number.
        if (write(fds[1], &i, sizeof i) != sizeof i) _exit(5);
      }
    }
    // While the parent kept this end open, the pipe would never report its end, and the read loop
    // after the kill would wait forever.
    close(fds[1]);
    int32_t seq = 0;
    int got = 0;
    std::vector<int32_t> round;
    while (got < killAfter && read(fds[0], &seq, sizeof seq) == sizeof seq) {
      round.push_back(seq);
      ++got;
    }
    kill(pid, SIGKILL);
    int status = 0;
    // With the child gone, the loop that follows drains the reports sent between the parent's last
    // read and the kill. Those writes were finished too and must be found.
    waitpid(pid, &status, 0);
    while (read(fds[0], &seq, sizeof seq) == sizeof seq) round.push_back(seq);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child ended on its own, status " << status;
    ASSERT_GE(round.size(), static_cast<size_t>(killAfter));

    // Checked before the store opens the file, so the verdict is on what the child left and not on
    // a file the store may have replaced.
    EXPECT_EQ(IntegrityOf(File()), "ok");
    std::string message;
    auto store = PrefsStore::Open(File(), &message);
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_EQ(message, "");
    reported.insert(round.begin(), round.end());
    // The set is sorted, so after the loop this holds the largest even number reported so far, or
    // -1 if there was none.
    int32_t lastEven = -1;
    for (int32_t i : reported) {
      if (i % 2 == 0)
        lastEven = i;
      else
        EXPECT_EQ(store->GetString("w" + std::to_string(i), "lost"), std::to_string(i));
    }
    // At least, not equal: one more even write may have reached the file without its report
    // reaching the pipe.
    EXPECT_GE(store->GetInt("last even", -1), lastEven);
    // The child reports each write before it starts the next, so at most one can be stored
    // unreported. If the last report was 7, then 8 may be in the file, and the next round starts
    // at 9.
    next = round.back() + 2;  // past a write that may have finished without being reported
  }
}

enum class Damage { Garbage, GarbageWithWal, OtherDatabase, WrongVersion, CorruptPage };

// The name becomes the suffix of the test's name, so it is limited to letters and digits.
struct DamageCase {
  Damage damage;
  const char* name;
};

class PrefsDamageTest : public PrefsFileTest, public ::testing::WithParamInterface<DamageCase> {
 protected:
  // Unlike an open limited to existing files, sqlite3_open creates a missing one. The
  // OtherDatabase case needs that, since no store has made the file by then.
  void RunSql(const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  // Shares its name with the enum. In front of "::" the compiler looks for types and passes over
  // functions, so Damage::Garbage still means the enum value.
  void Damage() {
    switch (GetParam().damage) {
      case Damage::Garbage:
        WriteBytes(File(), std::string(3000, '\x5a') + "not a database");
        break;
      case Damage::GarbageWithWal:
        // The two files written next use the names SQLite gives its log and its shared index, so
        // they have to be moved along with the main file.
        WriteBytes(File(), "garbage garbage garbage garbage garbage garbage garbage garbage");
        WriteBytes(File().string() + "-wal", "stale log");
        WriteBytes(File().string() + "-shm", "stale index");
        break;
      case Damage::OtherDatabase:
        RunSql("CREATE TABLE scores (name TEXT, points INTEGER)");
        break;
      case Damage::WrongVersion:
        // The temporary store is destroyed at the end of this statement, so it has let go of the
        // file when the version is changed.
        PrefsStore::Open(File())->SetInt("x", 1);
        RunSql("PRAGMA user_version = 7");
        break;
      case Damage::CorruptPage: {
        // 300 values of 100 characters make at least 30000 bytes, well past the three pages of
        // 4096 bytes, or 12288, that the assertion below asks for.
        auto store = PrefsStore::Open(File());
        for (int i = 0; i < 300; ++i)
          store->SetString("key " + std::to_string(i), std::string(100, 'a' + i % 26));
        store.reset();  // checkpoints the log into the file
        std::string bytes = kctest::ReadBytes(File());
        ASSERT_GT(bytes.size(), size_t{3} * 4096);
        // Overwrites bytes 4104 to 12287, which is the second and third page apart from the first
        // 8 bytes. The first page stays whole, so the file still begins like a sound database and
        // the damage lies further in.
        for (size_t i = 4096 + 8; i < size_t{3} * 4096; ++i) bytes[i] = static_cast<char>(i * 7);
        WriteBytes(File(), bytes);
        break;
      }
    }
  }
};

INSTANTIATE_TEST_SUITE_P(Cases, PrefsDamageTest,
                         ::testing::Values(DamageCase{Damage::Garbage, "Garbage"},
                                           DamageCase{Damage::GarbageWithWal, "GarbageWithWal"},
                                           DamageCase{Damage::OtherDatabase, "OtherDatabase"},
                                           DamageCase{Damage::WrongVersion, "WrongVersion"},
                                           DamageCase{Damage::CorruptPage, "CorruptPage"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(PrefsDamageTest, IsReportedKeptAsideAndReplacedByAFreshStore) {
  Damage();
  // Both files are read before Open, which moves them, so that the copies can be compared byte for
  // byte.
  const std::string damagedBytes = kctest::ReadBytes(File());
  const std::string walBytes = kctest::ReadBytes(File().string() + "-wal");

  // Capturing starts after the damage is done, because some cases open a store on the way and just
  // the messages of the Open below should count.
  LogCapture log;
  std::string message;
  auto store = PrefsStore::Open(File(), &message);

  ASSERT_TRUE(store->IsPersistent()) << message;
  EXPECT_THAT(message, HasSubstr(File().string()));
  EXPECT_THAT(message, HasSubstr("damaged"));
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_THAT(log.Errors()[0], HasSubstr(File().string()));

  std::vector<fs::path> aside = DamagedCopies(File());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_THAT(message, HasSubstr(aside[0].string()));
  EXPECT_TRUE(kctest::ReadBytes(aside[0]) == damagedBytes) << "the damaged file changed";
  if (GetParam().damage == Damage::GarbageWithWal) {
    EXPECT_TRUE(kctest::ReadBytes(aside[0].string() + "-wal") == walBytes) << "the log changed";
    // SQLite rebuilds the shared-memory index from the log while it looks at the file, so only
    // its being kept is asked.
    EXPECT_TRUE(fs::exists(aside[0].string() + "-shm"));
  }
  // The fresh store may have a log of its own here, so what matters is that it is not the old one.
  // The test for empty skips the cases that had no log to begin with.
  EXPECT_FALSE(kctest::ReadBytes(File().string() + "-wal") == walBytes && !walBytes.empty())
      << "a stale log left beside the fresh store";

  EXPECT_EQ(store->ToJson(), nlohmann::json::object());
  store->SetInt("food_coins_earned", 50);
  store.reset();
  // The second Open must clear this text: once a damaged file has been replaced, the next start
  // finds a sound store and reports nothing.
  message = "stale";
  store = PrefsStore::Open(File(), &message);
  EXPECT_EQ(message, "");
  EXPECT_EQ(store->GetInt("food_coins_earned"), 50);
}

TEST_F(PrefsFileTest, TwoDamagesInOneSecondKeepBothCopies) {
  // Both rounds normally fall within the same second, so a copy named by the time alone would
  // overwrite the one before it.
  for (const char* garbage : {"first garbage", "second garbage"}) {
    WriteBytes(File(), std::string(600, '#') + garbage);
    auto store = PrefsStore::Open(File());
    EXPECT_TRUE(store->IsPersistent());
  }
  std::vector<fs::path> aside = DamagedCopies(File());
  ASSERT_EQ(aside.size(), 2u);
  // Gathered in a set because a directory lists its entries in no fixed order.
  std::set<std::string> contents{kctest::ReadBytes(aside[0]), kctest::ReadBytes(aside[1])};
  EXPECT_EQ(contents, (std::set<std::string>{std::string(600, '#') + "first garbage",
                                             std::string(600, '#') + "second garbage"}));
}

// A plain function pointer is enough, since the lambdas below capture nothing and take the folder
// as an argument.
struct UnusableCase {
  const char* name;
  // Makes the path unusable and returns the store's file path.
  fs::path (*make)(const fs::path& dir);
};

class PrefsUnusableTest : public PrefsFileTest,
                          public ::testing::WithParamInterface<UnusableCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, PrefsUnusableTest,
                         ::testing::Values(UnusableCase{"DirectoryAtTheFilePath",
                                                        [](const fs::path& dir) {
                                                          // The inner folder keeps the directory from being
                                                          // empty, so the test can see afterwards that it was
                                                          // neither removed nor replaced.
                                                          fs::create_directories(
                                                              dir / "prefs.sqlite" / "inside");
                                                          return dir / "prefs.sqlite";
                                                        }},
                                           UnusableCase{"ParentIsARegularFile",
                                                        [](const fs::path& dir) {
                                                          // With a regular file where the data folder should
                                                          // be, the parent folder can be neither used nor
                                                          // created.
                                                          WriteBytes(dir / "data",
                                                                     "a file, not a folder");
                                                          return dir / "data" / "prefs.sqlite";
                                                        }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(PrefsUnusableTest, FallsBackToMemoryWithAMessage) {
  fs::path file = GetParam().make(dir_.path());
  LogCapture log;
  std::string message;
  auto store = PrefsStore::Open(file, &message);

  EXPECT_FALSE(store->IsPersistent());
  EXPECT_THAT(message, HasSubstr(file.string()));
  EXPECT_THAT(message, HasSubstr("progress will not be saved"));
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(log.Errors()[0], message);
  // Nothing that was there is moved or removed.
  EXPECT_TRUE(DamagedCopies(dir_.path() / "prefs.sqlite").empty());
  // True for the first case only. In the other, the path leads through a regular file, so nothing
  // exists there to look into.
  if (fs::is_directory(file)) {
    EXPECT_TRUE(fs::exists(file / "inside"));
  }

  // The memory store takes over in full, so the game can be played on even though nothing is kept.
  EXPECT_TRUE(store->SetInt("food_coins_earned", 10));
  EXPECT_EQ(store->GetInt("food_coins_earned"), 10);
}

// ---- The facade.

class PrefsFacadeTest : public ::testing::Test {
 protected:
  // Drops the store that the test installed while dir_ still exists, because the members are
  // destroyed after TearDown. The next test then starts on an empty memory store.
  void TearDown() override { Prefs::Install(nullptr); }
  kctest::TempDir dir_{"prefs"};
};

TEST_F(PrefsFacadeTest, InstallingNothingGivesAFreshMemoryStore) {
  Prefs::SetInt("food_coins_earned", 3);
  Prefs::Install(nullptr);
  EXPECT_FALSE(Prefs::Store().IsPersistent());
  EXPECT_FALSE(Prefs::HasKey("food_coins_earned"));
  EXPECT_EQ(Prefs::GetInt("food_coins_earned", 8), 8);
}

TEST_F(PrefsFacadeTest, ForwardsToTheInstalledStore) {
  // A folder passed in is used as it is, so the XDG_DATA_HOME and HOME of the machine play no part
  // here.
  fs::path file = DefaultDataDir((dir_.path() / "data").string()) / kPrefsFileName;
  Prefs::Install(PrefsStore::Open(file));
  ASSERT_TRUE(Prefs::Store().IsPersistent());
  Prefs::SetInt("npa", 0);
  Prefs::SetString("npa", "0");
  Prefs::SetFloat("gamecompleted", 0.f);
  Prefs::SetInt("food_coins_earned", 150);
  Prefs::SetString("tmp", "x");
  Prefs::DeleteKey("tmp");
  EXPECT_EQ(Prefs::GetString("npa"), "0");
  EXPECT_EQ(Prefs::GetFloat("gamecompleted", 1.f), 0.f);
  // The argument is evaluated first, so the new store opens the file while the old one is still
  // installed. What was written must therefore be readable by a second store without the first
  // having been closed.
  Prefs::Install(PrefsStore::Open(file));
  EXPECT_EQ(Prefs::ToJson().dump(),
            R"({"food_coins_earned":{"int":150},"gamecompleted":{"float":0.0},)"
            R"("npa":{"int":0,"string":"0"}})");
  Prefs::DeleteAll();
  Prefs::Install(PrefsStore::Open(file));
  EXPECT_EQ(Prefs::ToJson(), nlohmann::json::object());
}

// ---- The data folder.

class ScopedEnv {
 public:
  // An empty optional unsets the variable, which is not the same as setting it to an empty string;
  // the cases below use both.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied into a string straight away, because the setenv or unsetenv that follows may
    // invalidate the pointer from getenv.
    if (const char* old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    // An empty old_ means the variable did not exist before, so it is removed again instead of
    // being left as an empty string.
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Holds the pointer and not a copy, so the name must outlive this object. The string literals
  // passed below do.
  const char* name_;
  std::optional<std::string> old_;
};

// A flag wins and is used exactly as given, even when relative and with no folder name added. Next
// comes XDG_DATA_HOME if it is an absolute path; unset, empty or relative values are passed over
// in favour of .local/share under HOME.
TEST(DefaultDataDirTest, FlagThenXdgThenHome) {
  struct Case {
    std::string flag;
    std::optional<std::string> xdg, home;
    fs::path expected;
  } cases[] = {
      {"/tmp/mine", "/xdg", "/home/cook", "/tmp/mine"},
      {"relative/dir", std::nullopt, "/home/cook", "relative/dir"},
      {"", "/xdg", "/home/cook", "/xdg/kitchen-courier"},
      {"", "", "/home/cook", "/home/cook/.local/share/kitchen-courier"},
      {"", std::nullopt, "/home/cook", "/home/cook/.local/share/kitchen-courier"},
      {"", "not/absolute", "/home/cook", "/home/cook/.local/share/kitchen-courier"},
  };
  for (const Case& c : cases) {
    // Both guards end with each round, so every case starts from the environment the test was run
    // in and the last one leaves it restored.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(DefaultDataDir(c.flag), c.expected) << c.flag << " " << c.xdg.value_or("(unset)");
  }
}

}  // namespace
}  // namespace engine
