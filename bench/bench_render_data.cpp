// What the render and audio data cost per frame: collecting the draw list of a town-sized scene,
// and mixing a busy second of sound.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/audio/AudioSystem.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/audio/Synth.h"

namespace {

using namespace engine;

// 500 renderers in 100 models of five parts each, a camera and a sun.
struct Town {
  // One mesh and one material are shared by all 500 renderers. Models stand on a 10 by 10 grid 8
  // units apart, so model 37 lands at x = 56, z = 24.
  Town() {
    auto material = std::make_shared<Material>("Wall", Color::Hex(0xe9c46a));
    auto box = Mesh::Shared(Mesh::Primitive::Box);
    for (int m = 0; m < 100; ++m) {
      GameObject* model = engine.CreateGameObject("House");
      model->transform().SetPosition(
          {static_cast<float>(m % 10) * 8, 0, static_cast<float>(m / 10) * 8});
      // Only the model roots are kept, since turning a root carries its five parts along.
      roots.push_back(&model->transform());
      for (int p = 0; p < 5; ++p) {
        GameObject* part = engine.CreateGameObject("Part", &model->transform());
        part->transform().SetLocalPosition({0, static_cast<float>(p), 0});
        auto* r = part->AddComponent<MeshRenderer>();
        r->mesh = box;
        r->SetSharedMaterial(material);
      }
    }
    GameObject* cam = engine.CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({40, 30, -30});
    // Aimed after the position is set, because the direction depends on where the camera stands.
    cam->transform().LookAt({40, 0, 40});
    cam->AddComponent<Camera>();
    engine.CreateGameObject("Sun")->AddComponent<Light>();
  }
  Engine engine;
  std::vector<Transform*> roots;
};

void BM_CollectStillScene(benchmark::State& state) {
  Town town;
  auto& rs = town.engine.System<RenderSystem>();
  // Kept outside the loop so that each Collect fills the same list and the counters can read the
  // last result.
  DrawList list;
  for (auto _ : state) {
    rs.Collect(list);
    benchmark::DoNotOptimize(list.items.data());
  }
  state.counters["items"] = static_cast<double>(list.items.size());
  // The first view exists because Town creates a camera; indexing it without one would be out of
  // range.
  state.counters["visible"] = static_cast<double>(list.views[0].visible.size());
}
BENCHMARK(BM_CollectStillScene)->Unit(benchmark::kMicrosecond);

// Every model moves each frame, so every world matrix is made again.
void BM_CollectMovingScene(benchmark::State& state) {
  Town town;
  auto& rs = town.engine.System<RenderSystem>();
  DrawList list;
  float x = 0;
  for (auto _ : state) {
    x += 0.01f;
    // The angle grows by 0.01 each frame, so no root is ever handed the rotation it already has.
    for (Transform* t : town.roots) t->SetLocalRotation(Quaternion::Euler(0, x, 0));
    rs.Collect(list);
    benchmark::DoNotOptimize(list.items.data());
  }
}
BENCHMARK(BM_CollectMovingScene)->Unit(benchmark::kMicrosecond);

// 16 looping sources, mixed for one second in 512-frame device buffers.
void BM_MixSixteenSourcesOneSecond(benchmark::State& state) {
  Engine engine;
  auto& audio = engine.System<AudioSystem>();
  // The same constant bounds the mixing loop below, which is what makes one iteration a second of
  // output.
  audio.AttachOutput(AudioClip::kSampleRate);
  for (int i = 0; i < 16; ++i) {
    auto tone =
        Synth::Tone(220.0f + 30.0f * static_cast<float>(i), 1.3f, Synth::Waveform::Triangle, 0.05f);
    if (i % 2) {  // every other voice in stereo, as music clips are
      std::vector<float> both;
      // Writes each mono sample twice, left then right, so a stereo clip has double the floats but
      // the same length in time. The channel count passed to Create has to match this
      // interleaving.
      for (float v : tone) both.insert(both.end(), {v, v});
      tone = std::move(both);
    }
    auto clip = AudioClip::Create("voice", std::move(tone), i % 2 ? 2 : 1);
    auto* s = engine.CreateGameObject("Source")->AddComponent<AudioSource>();
    s->loop = true;
    // Pitches run from 0.8 to 1.175, with source 8 at 1.0, so the sources advance through their
    // clips at different rates.
    s->pitch = 0.8f + 0.025f * static_cast<float>(i);
    s->SetClip(clip);
    s->Play();
  }
  constexpr int kBuffer = 512, kChannels = 2;
  // Sized in samples, not frames: 512 frames of two channels take 1024 floats.
  std::vector<float> out(kBuffer * kChannels);
  for (auto _ : state) {
    // Counts frames and always mixes whole buffers, so the last one may run past the second when
    // the rate is not a multiple of 512.
    for (int done = 0; done < AudioClip::kSampleRate; done += kBuffer) {
      audio.Mix(out.data(), kBuffer, kChannels);
      benchmark::DoNotOptimize(out.data());
    }
  }
  // Read after the run, so a source that had stopped would show as a count below 16.
  state.counters["voices"] = audio.playingCount();
}
BENCHMARK(BM_MixSixteenSourcesOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
