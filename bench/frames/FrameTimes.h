#pragma once
// Frame times as the anchor program in ../shared/anchors prints them, so that one script reads
// the floor's figures and ours alike: one "KEY value" line each on stdout.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace frames {

inline double NowMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline double EpochMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

struct Summary {
  size_t count = 0;
  double mean = 0, p50 = 0, p95 = 0, max = 0;
};

// Nearest-rank figures over the given frame times (milliseconds), as the anchor takes them.
inline Summary Summarize(std::vector<double> ms) {
  Summary s;
  s.count = ms.size();
  if (ms.empty()) return s;
  double sum = 0;
  for (double d : ms) sum += d;
  s.mean = sum / static_cast<double>(ms.size());
  std::sort(ms.begin(), ms.end());
  s.p50 = ms[ms.size() / 2];
  s.p95 = ms[std::min(ms.size() - 1, static_cast<size_t>(static_cast<double>(ms.size()) * 0.95))];
  s.max = ms.back();
  return s;
}

inline void PrintLine(const std::string& key, double value) {
  std::printf("%s %.3f\n", key.c_str(), value);
  std::fflush(stdout);
}

}  // namespace frames
