/*
 * Builds sound clips either from finished samples or from a function that makes them on demand.
 * Create checks the samples and returns a clip that is ready at once; Later stores the function
 * and the promised length, and Prepare runs it on the first need. The samples are written once and
 * then published through ready_, so other threads may read them without a lock after seeing it
 * true. PrepareInBackground claims clips, so each goes to one worker at most, and falls back to
 * the calling thread.
 */
#include "platform/engine/audio/AudioClip.h"

#include <cmath>
#include <system_error>
#include <thread>

#include "platform/engine/core/Log.h"

namespace engine {

namespace {

bool CheckFormat(const std::string& name, int channels, int frequency) {
  if (channels != 1 && channels != 2) {
    Log::Error("AudioClip \"{}\": {} channels; a clip has 1 or 2", name, channels);
    return false;
  }
  if (frequency <= 0) {
    Log::Error("AudioClip \"{}\": sample rate {} is not above 0", name, frequency);
    return false;
  }
  return true;
}

// The index of the first sample that is not a finite number, or size().
size_t FirstNotFinite(const std::vector<float>& samples) {
  for (size_t i = 0; i < samples.size(); ++i)
    if (!std::isfinite(samples[i])) return i;
  return samples.size();
}

#ifndef __EMSCRIPTEN__
// The workers that make samples in the background, joined when the program ends so that none
// is cut off while it writes into a clip.
class Workers {
 public:
  ~Workers() {
    std::lock_guard lock(mutex_);
    for (std::thread& t : threads_)
      if (t.joinable()) t.join();
  }
  void Start(std::vector<std::shared_ptr<const AudioClip>> clips) {
    std::lock_guard lock(mutex_);
    threads_.emplace_back([clips = std::move(clips)] {
      for (const auto& clip : clips) clip->Prepare();
    });
  }

 private:
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};
#endif

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, std::vector<float> samples,
                                                   int channels, int frequency) {
  if (!CheckFormat(name, channels, frequency)) return nullptr;
  if (samples.size() % static_cast<size_t>(channels) != 0) {
    Log::Error("AudioClip \"{}\": {} samples do not make whole frames of {} channels", name,
               samples.size(), channels);
    return nullptr;
  }
  if (const size_t bad = FirstNotFinite(samples); bad != samples.size()) {
    Log::Error("AudioClip \"{}\": sample {} is not a finite number", name, bad);
    return nullptr;
  }
  // The constructor is private, so std::make_shared could not reach it.
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->name_ = std::move(name);
  clip->channels_ = channels;
  clip->frequency_ = frequency;
  clip->frames_ = samples.size() / static_cast<size_t>(channels);
  clip->data_ = std::move(samples);
  clip->ready_ = true;
  // Marks the clip as taken, so PrepareInBackground drops it from its list.
  clip->claimed_ = true;
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::Later(std::string name, size_t frames, int channels,
                                                  std::function<std::vector<float>()> make,
                                                  int frequency) {
  if (!CheckFormat(name, channels, frequency)) return nullptr;
  if (!make) {
    Log::Error("AudioClip \"{}\": nothing makes its samples", name);
    return nullptr;
  }
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->name_ = std::move(name);
  clip->channels_ = channels;
  clip->frequency_ = frequency;
  // Known before any sample exists, so length() works at once; Prepare holds make() to this count.
  clip->frames_ = frames;
  clip->make_ = std::move(make);
  return clip;
}

void AudioClip::Prepare() const {
  if (ready()) return;
  // A second thread arriving here blocks until the first has finished, so data_ is filled whenever
  // Prepare returns. If make_ throws, the next call tries again.
  std::call_once(made_, [this] {
    std::vector<float> s = make_();
    const size_t want = frames_ * static_cast<size_t>(channels_);
    if (s.size() != want) {
      Log::Error(
          "AudioClip \"{}\": {} samples were made for {} frames of {} channels; it plays "
          "silence",
          name_, s.size(), frames_, channels_);
      s.assign(want, 0.0f);
    } else if (const size_t bad = FirstNotFinite(s); bad != s.size()) {
      Log::Error("AudioClip \"{}\": sample {} is not a finite number; it plays silence", name_,
                 bad);
      s.assign(want, 0.0f);
    }
    data_ = std::move(s);
    // Frees whatever the function captured, such as the copy of the tune that RenderLater stores.
    make_ = nullptr;
    // Must come after data_ is written: the release store pairs with the acquire load in ready().
    ready_.store(true, std::memory_order_release);
  });
}

void AudioClip::PrepareInBackground(std::vector<std::shared_ptr<const AudioClip>> clips) {
  // exchange returns the old value, so a clip listed twice, or passed again on a later frame, is
  // kept only the first time.
  std::erase_if(clips, [](const std::shared_ptr<const AudioClip>& c) {
    return !c || c->claimed_.exchange(true);
  });
  if (clips.empty()) return;
#ifndef __EMSCRIPTEN__
  static Workers workers;
  try {
    // Passes a copy, because the loop below still needs the list if the thread cannot start.
    workers.Start(clips);
    return;
  } catch (const std::system_error& e) {
    Log::Warning("AudioClip: no worker thread ({}); the sounds are made now", e.what());
  }
#endif
  for (const auto& clip : clips) clip->Prepare();
}

}  // namespace engine
