/*
 * Drives audio sources through play, pause, stop and activation, and compares the mixer's output
 * with levels worked out by hand. Voices have two clocks: with no output attached the engine's
 * frames move them, and once AttachOutput is called only Mix does. Tests that measure position
 * through the mixer therefore attach an output first. Settings on a source reach its voice at Play
 * or at the end of a frame, so the order of setting, playing and mixing matters. The last test
 * runs the mixer on a second thread while the game changes the same sources.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/engine/audio/AudioListener.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/audio/AudioSystem.h"
#include "platform/engine/audio/Synth.h"
#include "tests/render/RenderTestSupport.h"

namespace engine {
namespace {

using rendertest::EngineFixture;
using ::testing::HasSubstr;

// Every sample has the same value, so the mix can be predicted as value times gains wherever the
// voice happens to be. The length is counted in frames at 44100 Hz and then multiplied by the
// channels.
std::shared_ptr<const AudioClip> Level(std::string name, float value, float seconds,
                                       int channels = 1) {
  return AudioClip::Create(
      std::move(name),
      std::vector<float>(static_cast<size_t>(seconds * 44100) * static_cast<size_t>(channels),
                         value),
      channels);
}

class AudioSourceTest : public EngineFixture {
 protected:
  AudioSource* MakeSource(std::shared_ptr<const AudioClip> clip, bool playOnAwake = false) {
    GameObject* o = Make("AudioManager");
    // The clip and playOnAwake are set after the component is added, yet they must be in place
    // when it wakes. The scope holds waking back until this function returns, so a source made
    // with playOnAwake is already playing when the caller gets it.
    Engine::ConstructionScope scope(engine());
    auto* s = o->AddComponent<AudioSource>();
    s->SetClip(std::move(clip));
    s->playOnAwake = playOnAwake;
    return s;
  }
  AudioSystem& audio() { return engine().System<AudioSystem>(); }
  // One mixer buffer's first frame, after the settings of the frame are pushed.
  std::vector<float> MixNow(int frames, int channels = 2) {
    // Filled with 7 so that samples the mixer fails to write stand out. Silence has to be written,
    // not just left alone.
    std::vector<float> out(static_cast<size_t>(frames * channels), 7.0f);
    audio().Mix(out.data(), frames, channels);
    return out;
  }
};

TEST_F(AudioSourceTest, PlaysPausesResumesAndStopsAtTheEnd) {
  AudioSource* s = MakeSource(Level("jingle", 0.1f, 1));
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  // Five frames of 0.1 s put the voice at 0.5 s. The three paused frames add nothing and four more
  // reach 0.9 s, so the single frame after that lands on the clip's end, where the source stops
  // and its time goes back to 0.
  Frames(5, 0.1);
  EXPECT_NEAR(s->time(), 0.5f, 1e-3f);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  Frames(3, 0.1);
  EXPECT_NEAR(s->time(), 0.5f, 1e-3f);
  s->UnPause();
  Frames(4, 0.1);
  EXPECT_NEAR(s->time(), 0.9f, 1e-3f);
  EXPECT_TRUE(s->isPlaying());
  Frames(1, 0.1);
  EXPECT_FALSE(s->isPlaying()) << "a clip that does not loop ends";
  EXPECT_FLOAT_EQ(s->time(), 0);
}

TEST_F(AudioSourceTest, ALoopingSourceGoesRoundAndStopRewinds) {
  AudioSource* s = MakeSource(Level("music", 0.1f, 1));
  s->loop = true;
  s->Play();
  // 1.4 s of a 1 s clip wraps to 0.4 s.
  Frames(14, 0.1);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.4f, 1e-3f);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0);
}

TEST_F(AudioSourceTest, PlayResumesAPausedSourceAndRestartsAPlayingOne) {
  AudioSource* s = MakeSource(Level("music", 0.1f, 2));
  s->Play();
  Frames(4, 0.1);
  s->Pause();
  // The same call does two things: here it carries on from 0.4 s because the source is paused, and
  // below it goes back to 0 because the source is playing.
  s->Play();
  EXPECT_NEAR(s->time(), 0.4f, 1e-3f);
  Frames(2, 0.1);
  s->Play();
  EXPECT_FLOAT_EQ(s->time(), 0);
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioSourceTest, PlaybackRunsInRealTimeWhileTheGameIsFrozen) {
  AudioSource* s = MakeSource(Level("music", 0.1f, 2));
  s->Play();
  // A time scale of 0 stops game time only. Thirty frames of 1/60 s still move the voice by 0.5 s.
  engine().SetTimeScale(0);
  Frames(30);
  EXPECT_NEAR(s->time(), 0.5f, 1e-3f);
  s->pitch = 2;
  Frames(1);  // the new pitch is taken at the end of this frame
  Frames(30);
  // The frame that picks up the new pitch still moves at the old one, adding 1/60 s. The next
  // thirty run at double speed and add 1 s.
  EXPECT_NEAR(s->time(), 0.5f + 1.0f / 60 + 1.0f, 1e-3f);
}

TEST_F(AudioSourceTest, ANewClipStopsTheSource) {
  auto menu = Level("menu", 0.1f, 2);
  AudioSource* s = MakeSource(menu);
  s->Play();
  // Clips are compared by identity. Setting the one already in place must not interrupt it, while
  // a different clip stops playback and needs a new Play.
  s->SetClip(menu);
  EXPECT_TRUE(s->isPlaying()) << "the same clip again changes nothing";
  s->SetClip(Level("gameplay", 0.1f, 2));
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeFollowsActivation) {
  AudioSource* s = MakeSource(Level("menu", 0.1f, 2), true);
  EXPECT_TRUE(s->isPlaying());
  s->gameObject().SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  // Hiding the object must also give up the voice in the audio system, not just change what the
  // source reports.
  EXPECT_EQ(audio().playingCount(), 0);
  s->gameObject().SetActive(true);
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioSourceTest, PlayingWhileHiddenOrWithoutAClipIsReported) {
  AudioSource* s = MakeSource(nullptr);
  s->Play();
  // A clip is set before the second attempt so that being disabled is the only reason left to
  // refuse it. Both refusals are warnings and leave the source stopped.
  s->SetClip(Level("menu", 0.1f, 1));
  s->SetEnabled(false);
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_THAT(log.Warnings(),
              ::testing::ElementsAre(HasSubstr("Play with no clip"),
                                     HasSubstr("cannot play while disabled or inactive")));
}

TEST_F(AudioSourceTest, RegisteredFieldsShowThePlaybackState) {
  AudioSource* s = MakeSource(Level("menu", 0.1f, 1));
  const TypeInfo* info = Registry::Find("AudioSource");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(Registry::Invoke(*s, "Play", {}), "");
  EXPECT_EQ(ValueToString(info->FindField("isPlaying")->read(*s)), "true");
  // The clip field is shown by the clip's name.
  EXPECT_EQ(ValueToString(info->FindField("clip")->read(*s)), "menu");
  EXPECT_EQ(Registry::Invoke(*s, "Pause", {}), "");
  EXPECT_EQ(ValueToString(info->FindField("isPlaying")->read(*s)), "false");
}

// --- the mixer ---

TEST_F(AudioSourceTest, MixWithNothingPlayingIsSilence) {
  MakeSource(Level("menu", 0.5f, 1));
  for (float v : MixNow(64)) ASSERT_EQ(v, 0);
}

TEST_F(AudioSourceTest, MasterGroupAndSourceVolumesScaleTheMix) {
  struct Case {
    float master, music, effects, source;
    AudioSystem::Group group;
    float expected;
  };
  // The gains multiply: in the fifth row 0.5 * 0.2 * 0.5 = 0.05. The third and fourth rows differ
  // only in the source's group, which shows that the music volume leaves effects alone.
  const Case cases[] = {
      {1, 1, 1, 1, AudioSystem::Group::Effects, 0.5f},
      {0.5f, 1, 1, 1, AudioSystem::Group::Effects, 0.25f},
      {1, 0.5f, 1, 1, AudioSystem::Group::Music, 0.25f},
      {1, 0.5f, 1, 1, AudioSystem::Group::Effects, 0.5f},
      {1, 1, 0.2f, 0.5f, AudioSystem::Group::Effects, 0.05f},
      {0, 1, 1, 1, AudioSystem::Group::Music, 0},
      {1.7f, 1, 1, 3, AudioSystem::Group::Effects, 0.5f},  // clamped to 1
  };
  AudioSource* s = MakeSource(Level("hum", 0.5f, 1));
  audio().AttachOutput(44100);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.master << " " << c.music << " " << c.effects << " " << c.source);
    AudioListener::SetVolume(c.master);
    audio().SetGroupVolume(AudioSystem::Group::Music, c.music);
    audio().SetGroupVolume(AudioSystem::Group::Effects, c.effects);
    s->volume = c.source;
    s->group = c.group;
    // No frame runs in this loop, so volume and group are set before Play, which hands them to the
    // voice. Calling it on a playing source just restarts it.
    s->Play();
    for (float v : MixNow(32)) ASSERT_NEAR(v, c.expected, 1e-6f);
  }
  // The last row asked for 1.7, so the master volume is clamped when stored and not only when
  // mixed.
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
}

TEST_F(AudioSourceTest, VoicesAddUpChannelsMapAndPitchSpeedsUp) {
  AudioSource* mono = MakeSource(Level("mono", 0.25f, 1));
  auto stereoClip =
      AudioClip::Create("stereo", {0.2f, -0.4f, 0.2f, -0.4f, 0.2f, -0.4f, 0.2f, -0.4f}, 2);
  AudioSource* stereo = MakeSource(stereoClip);
  // The stereo clip has just four frames, all used up by the first mix. Without looping it would
  // be missing from the second.
  stereo->loop = true;
  audio().AttachOutput(44100);
  mono->Play();
  stereo->Play();
  auto two = MixNow(4, 2);
  // The mono clip goes to both sides at full level: 0.25 + 0.2 on the left and 0.25 - 0.4 on the
  // right.
  EXPECT_NEAR(two[0], 0.45f, 1e-6f);
  EXPECT_NEAR(two[1], -0.15f, 1e-6f);
  auto one = MixNow(4, 1);
  // On a mono output the stereo pair is averaged, (0.2 - 0.4) / 2 = -0.1, before being added to
  // the mono voice.
  EXPECT_NEAR(one[0], 0.25f - 0.1f, 1e-6f);

  mono->pitch = 2;
  // Play again puts the voice back at 0 and passes on the new pitch. A thousand output frames then
  // use up 2000 frames of the clip.
  mono->Play();
  MixNow(1000);
  EXPECT_NEAR(mono->time(), 2000.0f / 44100, 1e-5f);
  // A device at another rate resamples: 22050 frames of a 48 kHz device are 0.459 s of clip.
  audio().AttachOutput(48000);
  mono->pitch = 1;
  mono->Play();
  MixNow(22050);
  EXPECT_NEAR(mono->time(), 22050.0f / 48000, 1e-4f);
}

TEST_F(AudioSourceTest, AClipThatEndsInABufferLeavesTheRestSilent) {
  AudioSource* s = MakeSource(AudioClip::Create("tick", std::vector<float>(100, 0.5f)));
  audio().AttachOutput(44100);
  s->Play();
  auto out = MixNow(300, 1);
  EXPECT_NEAR(out[98], 0.5f, 1e-6f);
  EXPECT_EQ(out[150], 0);
  // No frame has run since Play, so it is the mixer that notices the end of the clip and stops the
  // voice.
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, PauseAllSilencesAndHoldsEveryVoice) {
  AudioSource* s = MakeSource(Level("music", 0.5f, 2));
  s->loop = true;
  s->Play();
  AudioListener::SetPause(true);
  EXPECT_TRUE(AudioListener::pause());
  // With no output attached these frames would normally move the voice by 0.5 s. It stays at 0 and
  // covers that distance only after the pause is lifted.
  Frames(30);
  EXPECT_FLOAT_EQ(s->time(), 0);
  for (float v : MixNow(16)) ASSERT_EQ(v, 0);
  EXPECT_TRUE(s->isPlaying()) << "held, not stopped";
  AudioListener::SetPause(false);
  Frames(30);
  EXPECT_NEAR(s->time(), 0.5f, 1e-3f);
}

TEST_F(AudioSourceTest, WithADeviceTheMixerNotTheFrameMovesVoices) {
  AudioSource* s = MakeSource(Level("music", 0.5f, 2));
  audio().AttachOutput(44100);
  s->Play();
  Frames(30);
  EXPECT_FLOAT_EQ(s->time(), 0);
  // 4410 frames at 44100 Hz are 0.1 s. After the detach below, frames take over from that
  // position, and six of them add another 0.1 s.
  MixNow(4410);
  EXPECT_NEAR(s->time(), 0.1f, 1e-5f);
  audio().DetachOutput();
  Frames(6);
  EXPECT_NEAR(s->time(), 0.2f, 1e-4f);
}

TEST_F(AudioSourceTest, WithADeviceAVoiceWaitsAtItsStartForSamplesStillToBeMade) {
  std::promise<std::thread::id> madeOn;
  std::future<std::thread::id> made = madeOn.get_future();
  auto clip = AudioClip::Later("tune", 44100, 1, [&madeOn] {
    // Set before the samples are returned, so the future tells which thread makes them but not
    // that they are ready. A second run would throw, since a promise can be set only once.
    madeOn.set_value(std::this_thread::get_id());
    return std::vector<float>(44100, 0.5f);
  });
  AudioSource* s = MakeSource(clip);
  s->loop = true;
  audio().AttachOutput(44100);
  s->Play();
  // The device's thread finds no samples yet: silence, and the voice stays at its start.
  for (float v : MixNow(441)) ASSERT_EQ(v, 0);
  EXPECT_FLOAT_EQ(s->time(), 0);
  EXPECT_TRUE(s->isPlaying());
  // The frame sees a playing voice whose samples are not there and has them made elsewhere.
  Frames(1);
  ASSERT_EQ(made.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "nothing made the samples";
  EXPECT_NE(made.get(), std::this_thread::get_id());
  clip->Prepare();  // waits for the worker to finish
  auto out = MixNow(441);
  EXPECT_NEAR(out[0], 0.5f, 1e-6f) << "the tune plays from its start";
  // Only this second mix counts, 441 / 44100 = 0.01 s. Had the silent one moved the voice, the
  // time would be 0.02 s.
  EXPECT_NEAR(s->time(), 0.01f, 1e-5f);

  // Mixed by hand, with no device, the samples are made on the spot.
  auto other = AudioClip::Later("other", 100, 1, [] { return std::vector<float>(100, 0.25f); });
  // Detaching has to come before the mix, because an attached output is what makes Mix skip
  // unfinished clips.
  audio().DetachOutput();
  s->SetClip(other);
  s->Play();
  EXPECT_NEAR(MixNow(10)[0], 0.25f, 1e-6f);
}

TEST_F(AudioSourceTest, MixingOnAnotherThreadWhileTheGamePlaysStaysConsistent) {
  std::vector<AudioSource*> sources;
  for (int i = 0; i < 8; ++i) {
    sources.push_back(MakeSource(Level("voice", 0.1f, 0.05f)));
    // Even voices loop. Odd ones last 0.05 s, about nine mixer buffers, so they keep ending on the
    // mixer's thread while the game restarts or stops them.
    sources.back()->loop = i % 2 == 0;
  }
  audio().AttachOutput(44100);
  std::atomic<bool> done{false};
  std::atomic<int> outOfRange{0};
  std::thread mixer([&] {
    std::vector<float> buffer(512);
    while (!done) {
      audio().Mix(buffer.data(), 256, 2);
      // Eight voices of 0.1 at a volume of at most 1 add up to no more than 0.8 and never go below
      // 0. The test is written as a negation so that NaN, which fails every comparison, is counted
      // as well.
      for (float v : buffer)
        if (!(v >= 0 && v <= 0.8f + 1e-5f)) ++outOfRange;
    }
  });
  for (int frame = 0; frame < 300; ++frame) {
    // The strides 3, 7 and 11 share no factor with the eight sources, so over 300 frames each
    // source gets played, stopped and toggled. Play can hit a hidden source, which is then refused
    // with a warning.
    AudioSource* s = sources[static_cast<size_t>(frame) % sources.size()];
    if (frame % 3 == 0) s->Play();
    if (frame % 7 == 0) s->Stop();
    if (frame % 11 == 0) s->gameObject().SetActive(!s->gameObject().activeSelf());
    s->volume = static_cast<float>(frame % 5) / 4;
    engine().Step(rendertest::kFrame);
  }
  // The flag must be set before the join, or the mixer thread would loop forever. Joining before
  // the final checks makes its tally complete.
  done = true;
  mixer.join();
  EXPECT_EQ(outOfRange.load(), 0);
  EXPECT_LE(audio().playingCount(), 8);
}

}  // namespace
}  // namespace engine
