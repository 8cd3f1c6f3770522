// What a durable write and a cached read of the preference store cost.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/engine/storage/Prefs.h"

namespace {

namespace fs = std::filesystem;

class TempStore {
 public:
  TempStore() {
    std::string pattern = (fs::temp_directory_path() / "kc-bench-prefs-XXXXXX").string();
    // mkdtemp writes the unique name over the six X characters in place, which is why the pattern
    // is a mutable string.
    dir_ = mkdtemp(pattern.data());
    store = engine::PrefsStore::Open(dir_ / "prefs.sqlite");
  }
  ~TempStore() {
    // The store is closed before its directory is deleted, and the error_code overload keeps a
    // failed removal from throwing out of the destructor.
    store.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::unique_ptr<engine::PrefsStore> store;

 private:
  fs::path dir_;
};

void BM_DurableWrite(benchmark::State& state) {
  TempStore t;
  if (!t.store->IsPersistent()) state.SkipWithError("no file store");
  int32_t i = 0;
  // Counting up makes each write carry a new value, 1, 2, 3 and so on, never a repeat.
  for (auto _ : state) benchmark::DoNotOptimize(t.store->SetInt("food_coins_earned", ++i));
}
BENCHMARK(BM_DurableWrite)->Unit(benchmark::kMicrosecond);

void BM_CachedRead(benchmark::State& state) {
  TempStore t;
  // Twenty other keys keep the lookup from running on a store with a single entry.
  for (int i = 0; i < 20; ++i) t.store->SetInt("key " + std::to_string(i), i);
  t.store->SetInt("food_coins_earned", 150);
  for (auto _ : state) benchmark::DoNotOptimize(t.store->GetInt("food_coins_earned"));
}
BENCHMARK(BM_CachedRead);

void BM_FacadeRead(benchmark::State& state) {
  engine::Prefs::Install(engine::PrefsStore::InMemory());
  engine::Prefs::SetInt("food_coins_earned", 150);
  for (auto _ : state) benchmark::DoNotOptimize(engine::Prefs::GetInt("food_coins_earned"));
}
BENCHMARK(BM_FacadeRead);

}  // namespace
