#include "platform/engine/sdl/SdlAudioOutput.h"

#include <cstring>

namespace engine {

SdlAudioOutput::~SdlAudioOutput() {
  Close();
}

bool SdlAudioOutput::Open(Mixer mixer, std::string* error) {
  Close();
  mixer_ = std::move(mixer);
  SDL_AudioSpec want{}, have{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  // About 23 ms: short enough for a button click to feel immediate, long enough for llvmpipe
  // machines to keep up.
  want.samples = 1024;
  want.callback = &SdlAudioOutput::Callback;
  want.userdata = this;
  // SDL converts to what the device takes, so the mixer always sees float stereo at 44100 Hz.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    *error = SDL_GetError();
    return false;
  }
  rate_ = have.freq;
  channels_ = have.channels;
  paused_ = true;
  return true;
}

void SdlAudioOutput::Close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  paused_ = true;
}

void SdlAudioOutput::SetPaused(bool paused) {
  paused_ = paused;
  if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

uint64_t SdlAudioOutput::framesMixed() const {
  std::lock_guard lock(mutex_);
  return framesMixed_;
}

void SdlAudioOutput::Callback(void* self, Uint8* stream, int len) {
  auto* out = static_cast<SdlAudioOutput*>(self);
  std::memset(stream, 0, static_cast<size_t>(len));
  const int channels = out->channels_ > 0 ? out->channels_ : kChannels;
  const int frames = len / static_cast<int>(sizeof(float)) / channels;
  std::lock_guard lock(out->mutex_);
  if (out->mixer_) out->mixer_(reinterpret_cast<float*>(stream), frames, channels);
  out->framesMixed_ += static_cast<uint64_t>(frames);
}

}  // namespace engine
