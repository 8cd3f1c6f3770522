#include "platform/engine/audio/AudioClip.h"

#include <cmath>

#include "platform/engine/core/Log.h"

namespace engine {

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, std::vector<float> samples,
                                                   int channels, int frequency) {
  if (channels != 1 && channels != 2) {
    Log::Error("AudioClip \"{}\": {} channels; a clip has 1 or 2", name, channels);
    return nullptr;
  }
  if (frequency <= 0) {
    Log::Error("AudioClip \"{}\": sample rate {} is not above 0", name, frequency);
    return nullptr;
  }
  if (samples.size() % static_cast<size_t>(channels) != 0) {
    Log::Error("AudioClip \"{}\": {} samples do not make whole frames of {} channels", name,
               samples.size(), channels);
    return nullptr;
  }
  for (size_t i = 0; i < samples.size(); ++i)
    if (!std::isfinite(samples[i])) {
      Log::Error("AudioClip \"{}\": sample {} is not a finite number", name, i);
      return nullptr;
    }
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->name_ = std::move(name);
  clip->channels_ = channels;
  clip->frequency_ = frequency;
  clip->data_ = std::move(samples);
  return clip;
}

}  // namespace engine
