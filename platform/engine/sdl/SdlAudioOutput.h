#pragma once
// The sound device: SDL pulls float stereo at 44100 Hz from a mixer on its own thread. Without a
// device (a machine with no sound card, a CI box) the game goes on silent, and says so once.

#include <SDL.h>

#include <functional>
#include <mutex>
#include <string>

namespace engine {

class SdlAudioOutput {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;
  // Fills `frames` frames of `channels` interleaved floats; called on the audio thread.
  using Mixer = std::function<void(float* out, int frames, int channels)>;

  SdlAudioOutput() = default;
  ~SdlAudioOutput();
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  // Needs SDL's audio subsystem. False (with *error) when no device opens.
  bool Open(Mixer mixer, std::string* error);
  void Close();
  // The device stops pulling while paused; SDL plays silence meanwhile.
  void SetPaused(bool paused);

  bool isOpen() const { return device_ != 0; }
  bool paused() const { return paused_; }
  int sampleRate() const { return rate_; }
  // Frames the mixer has been asked for so far.
  uint64_t framesMixed() const;

 private:
  static void Callback(void* self, Uint8* stream, int len);

  SDL_AudioDeviceID device_ = 0;
  int rate_ = 0;
  int channels_ = 0;
  bool paused_ = true;
  mutable std::mutex mutex_;
  Mixer mixer_;
  uint64_t framesMixed_ = 0;
};

}  // namespace engine
