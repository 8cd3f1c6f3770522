#pragma once
// A sound as float PCM, mono or interleaved stereo. A clip does not change once made, so the
// mixer may read it on the audio thread while the game goes on.

#include <cstddef>
#include <memory>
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

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Samples per channel.
  size_t frames() const { return data_.size() / static_cast<size_t>(channels_); }
  float length() const { return static_cast<float>(frames()) / static_cast<float>(frequency_); }
  const std::vector<float>& data() const { return data_; }
  float Sample(size_t frame, int channel = 0) const {
    return data_[frame * static_cast<size_t>(channels_) + static_cast<size_t>(channel)];
  }

 private:
  AudioClip() = default;
  std::string name_;
  int channels_ = 1;
  int frequency_ = kSampleRate;
  std::vector<float> data_;
};

}  // namespace engine
