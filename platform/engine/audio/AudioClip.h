#pragma once
// A sound as float PCM, mono or interleaved stereo. A clip does not change once its samples are
// there, so the mixer may read it on the audio thread while the game goes on.
//
// A clip may also be made with its length only and its samples made later, when first read or
// asked for: a tune composed in code costs nothing until something plays it, and can be made on
// a worker thread while the first screen is drawn.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;

  // Null, with an error naming what is wrong, for a channel count other than 1 or 2, a rate not
  // above 0, samples that do not fill whole frames, or a sample that is not a finite number.
  static std::shared_ptr<const AudioClip> Create(std::string name, std::vector<float> samples,
                                                 int channels = 1, int frequency = kSampleRate);
  // A clip of `frames` frames whose samples make() returns, called once, on whichever thread
  // first needs them. Null, with an error, for a bad channel count or rate or no make(). Samples
  // that make() gets wrong (too few or too many, or not finite numbers) are reported and the clip
  // plays silence of its length instead.
  static std::shared_ptr<const AudioClip> Later(std::string name, size_t frames, int channels,
                                                std::function<std::vector<float>()> make,
                                                int frequency = kSampleRate);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Samples per channel.
  size_t frames() const { return frames_; }
  float length() const { return static_cast<float>(frames()) / static_cast<float>(frequency_); }
  // Whether the samples are there; never waits.
  bool ready() const { return ready_.load(std::memory_order_acquire); }
  // Makes the samples now, on this thread, unless they are there; waits for another thread that
  // is making them.
  void Prepare() const;
  // Makes the samples of the clips that are neither there nor being made, in their order, on one
  // worker thread, and returns at once. Where no thread can be started (the browser build, or
  // the system refuses one) they are made here before it returns.
  static void PrepareInBackground(std::vector<std::shared_ptr<const AudioClip>> clips);

  // These two make the samples first when they are not there yet.
  const std::vector<float>& data() const {
    Prepare();
    return data_;
  }
  float Sample(size_t frame, int channel = 0) const {
    Prepare();
    return data_[frame * static_cast<size_t>(channels_) + static_cast<size_t>(channel)];
  }

 private:
  AudioClip() = default;
  std::string name_;
  int channels_ = 1;
  int frequency_ = kSampleRate;
  size_t frames_ = 0;
  mutable std::vector<float> data_;
  mutable std::function<std::vector<float>()> make_;
  mutable std::once_flag made_;
  mutable std::atomic<bool> ready_{false};
  // Taken by the first PrepareInBackground that hands the clip to a worker.
  mutable std::atomic<bool> claimed_{false};
};

}  // namespace engine
