/*
 * Pins down how sound is synthesised, wrapped in clips and sequenced into tunes. Sample vectors
 * from Synth go into AudioClip::Create, which checks them at once, while AudioClip::Later takes
 * only a frame count and a callback that runs when samples are first needed or a background worker
 * reaches the clip. MusicSequence turns note text into timed notes and renders them either way.
 * Refused input yields null, an empty vector or false, and the log or error text must name the
 * reason. The expected values are worked out by hand from the 44100 Hz rate, so a change to
 * rounding or phase shows up here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <mutex>
#include <thread>

#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/MusicSequence.h"
#include "platform/engine/audio/Synth.h"
#include "tests/render/RenderTestSupport.h"

namespace engine {
namespace {

using rendertest::LogCapture;
using ::testing::HasSubstr;
using Wave = Synth::Waveform;

TEST(SynthTest, ToneHasItsLengthAndItsWaveform) {
  // Half a second at 44100 Hz gives 22050 samples, and the last index checked below is the final
  // one, so phase drift over the whole tone would be caught.
  auto sine = Synth::Tone(441, 0.5f, Wave::Sine, 0.8f);
  ASSERT_EQ(sine.size(), 22050u);
  // 441 Hz at 44100 Hz: a cycle every 100 samples.
  for (size_t i : {0u, 25u, 50u, 75u, 130u, 22049u})
    EXPECT_NEAR(sine[i], 0.8f * std::sin(2 * kPi * static_cast<float>(i % 100) / 100), 2e-3f) << i;
  // With 100 samples to a cycle, index 10 lies in the high half of the square and index 60 in the
  // low half.
  auto square = Synth::Tone(441, 0.1f, Wave::Square, 0.3f);
  EXPECT_FLOAT_EQ(square[10], 0.3f);
  EXPECT_FLOAT_EQ(square[60], -0.3f);
  auto saw = Synth::Tone(441, 0.1f, Wave::Saw, 1);
  // The saw climbs from -1 to 1 over a cycle, so a quarter of the way in it is at -1 + 2 * 0.25 =
  // -0.5.
  EXPECT_NEAR(saw[25], -0.5f, 1e-3f);
  auto tri = Synth::Tone(441, 0.1f, Wave::Triangle, 1);
  // The triangle starts at -1 and peaks at half a cycle, crossing zero at sample 25 and reaching 1
  // at sample 50.
  EXPECT_NEAR(tri[25], 0, 1e-3f);
  EXPECT_NEAR(tri[50], 1, 1e-3f);

  auto clip = AudioClip::Create("beep", sine);
  ASSERT_TRUE(clip);
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);
  EXPECT_EQ(clip->frames(), 22050u);
  EXPECT_FLOAT_EQ(clip->Sample(25), sine[25]);
}

TEST(SynthTest, NoiseRepeatsBySeedAndStaysInRange) {
  auto a = Synth::Noise(0.1f, 0.4f, 7), b = Synth::Noise(0.1f, 0.4f, 7),
       c = Synth::Noise(0.1f, 0.4f, 8);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  float lo = 0, hi = 0;
  for (float s : a) {
    lo = std::min(lo, s);
    hi = std::max(hi, s);
  }
  EXPECT_GE(lo, -0.4f);
  EXPECT_LE(hi, 0.4f);
  // The outer bounds alone would accept a buffer of zeros. These two demand that the noise fills
  // at least three quarters of its amplitude on both sides.
  EXPECT_LT(lo, -0.3f);
  EXPECT_GT(hi, 0.3f);
}

TEST(SynthTest, EnvelopeRisesSettlesAndFalls) {
  // The fields are attack, decay, sustain level and release. With the note held for 1 s, t = 0.15
  // is halfway down the decay from 1 to 0.5, giving 0.75, and t = 1.1 is halfway through the 0.2 s
  // release, giving 0.25. Times before the start or past the release give 0.
  Synth::Envelope e{0.1f, 0.1f, 0.5f, 0.2f};
  const std::pair<float, float> cases[] = {{-1, 0},       {0, 0},         {0.05f, 0.5f},
                                           {0.1f, 1},     {0.15f, 0.75f}, {0.5f, 0.5f},
                                           {1.1f, 0.25f}, {1.2f, 0},      {3, 0}};
  for (const auto& [t, level] : cases) EXPECT_NEAR(e.At(t, 1), level, 1e-4f) << t;
  // Released during the attack: falls from where it got to.
  EXPECT_NEAR(e.At(0.15f, 0.05f), 0.25f, 1e-4f);

  std::vector<float> ones(44100, 1.0f);
  // The buffer is one second long. Its peak falls at the end of the attack, sample 4410, and the
  // release has to be over by the last sample, so it is fitted inside the buffer and not cut off
  // by it.
  Synth::ApplyEnvelope(ones, e);
  EXPECT_NEAR(ones[4410], 1, 1e-3f);
  EXPECT_NEAR(ones.back(), 0, 1e-3f);
}

TEST(SynthTest, NotePitchesFollowEqualTemperament) {
  EXPECT_FLOAT_EQ(Synth::NoteFrequency(69), 440);
  // Twelve semitones double the frequency. Note 60 is nine below 69, so it comes to 440 *
  // 2^(-9/12), about 261.63 Hz.
  EXPECT_FLOAT_EQ(Synth::NoteFrequency(81), 880);
  EXPECT_NEAR(Synth::NoteFrequency(60), 261.63f, 0.01f);
}

TEST(AudioClipTest, BadClipsAreRefusedWithTheReason) {
  struct Case {
    std::vector<float> samples;
    int channels, rate;
    std::string says;
  };
  // Each row breaks one rule only, so its message can come from one check. Three samples in two
  // channels leave half a frame over, and the sample named in the last message is counted from
  // zero.
  const Case cases[] = {
      {{0, 0, 0}, 3, 44100, "3 channels"},
      {{0, 0}, 1, 0, "sample rate 0"},
      {{0, 0, 0}, 2, 44100, "whole frames"},
      {{0, NAN}, 1, 44100, "sample 1 is not a finite number"},
  };
  for (const auto& c : cases) {
    // A new capture for each row keeps earlier errors out, so ElementsAre also proves that a
    // refusal logs exactly one error.
    LogCapture log;
    EXPECT_EQ(AudioClip::Create("bad", c.samples, c.channels, c.rate), nullptr) << c.says;
    EXPECT_THAT(log.Errors(), ::testing::ElementsAre(HasSubstr(c.says)));
  }
  LogCapture log;
  // A negative duration gives an empty vector and an error, since a tone is returned by value and
  // has no null to signal failure with.
  EXPECT_TRUE(Synth::Tone(440, -1).empty());
  EXPECT_THAT(log.Errors(), ::testing::ElementsAre(HasSubstr("-1 s")));
}

TEST(MusicSequenceTest, NotesAreReadFromText) {
  std::vector<MusicSequence::Note> notes;
  std::string error;
  // Notes start at beat 4 and each step is half a beat. E4:2 starts at 4.5 and lasts two steps, or
  // 1 beat; the rest then fills the step at 5.5, which puts A#3 at 6. A#3 and Bb3 are two
  // spellings of pitch 58, and G9 is the highest MIDI note, 127.
  ASSERT_TRUE(MusicSequence::ParseNotes("C4 E4:2 - A#3 Bb3 G9", 0.5f, &notes, &error, 4)) << error;
  ASSERT_EQ(notes.size(), 5u);
  const std::pair<int, float> expected[] = {{60, 4}, {64, 4.5f}, {58, 6}, {58, 6.5f}, {127, 7}};
  for (size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(notes[i].pitch, expected[i].first) << i;
    EXPECT_FLOAT_EQ(notes[i].beat, expected[i].second) << i;
  }
  EXPECT_FLOAT_EQ(notes[1].length, 1);

  // The note number in the message counts from one, unlike the sample index in clip errors. A
  // length of zero steps is refused just as a malformed one is.
  const std::pair<std::string, std::string> bad[] = {
      {"C4 H4", "note 2 \"H4\""}, {"C", "octave"}, {"C4:0", "whole number"}, {"D#x", "octave"}};
  for (const auto& [text, says] : bad) {
    std::vector<MusicSequence::Note> out;
    EXPECT_FALSE(MusicSequence::ParseNotes(text, 1, &out, &error)) << text;
    EXPECT_THAT(error, HasSubstr(says));
  }
}

TEST(MusicSequenceTest, RendersALoopWhoseTailsWrapToTheStart) {
  MusicSequence tune;
  tune.bpm = 120;
  tune.beats = 4;
  MusicSequence::Track lead;
  lead.wave = Wave::Sine;
  lead.envelope = {0.001f, 0, 1, 0.25f};
  lead.volume = 0.5f;
  lead.pan = -1;
  // At 120 bpm this note sounds from 1.75 s to the loop's end at 2 s, and its 0.25 s release then
  // falls in the first quarter second of the clip.
  lead.notes = {{3.5f, 0.5f, 69, 1}};  // the last half beat, ringing on past the end
  tune.tracks = {lead};
  auto clip = tune.Render("tune");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_FLOAT_EQ(clip->length(), 2);
  float startLeft = 0, startRight = 0, middle = 0;
  for (size_t i = 0; i < 4410; ++i) {
    startLeft = std::max(startLeft, std::fabs(clip->Sample(i, 0)));
    startRight = std::max(startRight, std::fabs(clip->Sample(i, 1)));
  }
  // Frames 22050 to 44099 cover 0.5 s to 1 s, after the wrapped tail has died and before the note
  // begins, so they must be exactly zero.
  for (size_t i = 22050; i < 44100; ++i) middle = std::max(middle, std::fabs(clip->Sample(i, 0)));
  EXPECT_GT(startLeft, 0.1f) << "the release carried over into the loop's start";
  EXPECT_NEAR(startRight, 0, 1e-6f) << "panned hard left";
  EXPECT_EQ(middle, 0);

  LogCapture log;
  tune.bpm = 0;
  EXPECT_EQ(tune.Render("none"), nullptr);
  EXPECT_THAT(log.Errors(), ::testing::ElementsAre(HasSubstr("tempo 0")));
}

// A made-later clip of `frames` mono frames at `value`, counting the calls that make it.
std::shared_ptr<const AudioClip> Counted(std::atomic<int>& calls, size_t frames, float value) {
  // The callback keeps a reference to the counter, so the counter has to outlive any clip whose
  // samples may still be made.
  return AudioClip::Later("later", frames, 1, [&calls, frames, value] {
    ++calls;
    return std::vector<float>(frames, value);
  });
}

TEST(AudioClipTest, ALaterClipKnowsItsLengthAndIsMadeOnceByWhoeverFirstNeedsIt) {
  std::atomic<int> calls{0};
  auto clip = Counted(calls, 22050, 0.25f);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->frames(), 22050u);
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);
  // Frame count and length come from the numbers given to Later. Asking for them, or for ready(),
  // must not set off the callback.
  EXPECT_FALSE(clip->ready());
  EXPECT_EQ(calls, 0) << "nothing is made before it is needed";
  // Several threads reading at once: one makes the samples, all read the same.
  std::vector<std::thread> readers;
  std::atomic<int> wrong{0};
  for (int i = 0; i < 4; ++i)
    readers.emplace_back([&] {
      // Either call may be the one that triggers the making, and a thread arriving meanwhile has
      // to wait for the full vector. Mismatches are tallied here and checked after the join.
      if (clip->data().size() != 22050u || clip->Sample(22049) != 0.25f) ++wrong;
    });
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(clip->ready());
  // Preparing a clip that is already made does nothing, so the count stays at 1.
  clip->Prepare();
  EXPECT_EQ(calls, 1);
}

TEST(AudioClipTest, ALaterClipWhoseSamplesComeOutWrongPlaysSilenceOfItsLength) {
  struct Case {
    std::vector<float> made;
    std::string says;
  };
  // Too few samples, too many, and a bad value among good ones. In each case the whole clip
  // becomes silent, valid samples included, so its promised length still holds.
  const Case cases[] = {
      {{0.5f, 0.5f}, "2 samples were made for 3 frames of 1 channels"},
      {{0.5f, 0.5f, 0.5f, 0.5f}, "4 samples were made for 3 frames"},
      {{0.5f, INFINITY, 0.5f}, "sample 1 is not a finite number"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    auto clip = AudioClip::Later("wrong", 3, 1, [made = c.made] { return made; });
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->data(), std::vector<float>(3, 0.0f)) << c.says;
    EXPECT_THAT(log.Errors(), ::testing::ElementsAre(HasSubstr(c.says)));
  }
  LogCapture log;
  // These faults are known before any samples exist, so Later returns null at once. The callback's
  // nine values would fit 3 frames of 3 channels, which leaves the channel count as the only thing
  // wrong.
  EXPECT_EQ(AudioClip::Later("bad", 3, 3, [] { return std::vector<float>(9); }), nullptr);
  EXPECT_EQ(AudioClip::Later("bad", 3, 1, nullptr), nullptr);
  EXPECT_THAT(log.Errors(), ::testing::ElementsAre(HasSubstr("3 channels"),
                                                   HasSubstr("nothing makes its samples")));
}

TEST(AudioClipTest, PrepareInBackgroundMakesTheClipsInTheirOrderOffTheCallersThread) {
  std::mutex mutex;
  std::vector<std::pair<int, std::thread::id>> made;
  std::promise<void> second;
  auto make = [&](int which) {
    // The number is captured by value because it is a parameter of make and is gone by the time
    // the worker runs this. The rest is captured by reference and outlives the wait below.
    return AudioClip::Later("clip" + std::to_string(which), 10, 1, [&, which] {
      {
        std::lock_guard lock(mutex);
        made.emplace_back(which, std::this_thread::get_id());
      }
      // A promise can be set only once, so making the second clip again would throw here. It is
      // set before the samples are returned, which means a ready future does not yet mean a ready
      // clip.
      if (which == 2) second.set_value();
      return std::vector<float>(10, 0.5f);
    });
  };
  auto one = make(1), two = make(2);
  std::future<void> done = second.get_future();
  AudioClip::PrepareInBackground({one, two});
  ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "the worker never made the second clip";
  // A clip already handed to a worker is not handed to another.
  AudioClip::PrepareInBackground({one, two});
  // Reading waits for a worker still busy with the clip. Once both reads are done the list of
  // makers is final.
  EXPECT_FLOAT_EQ(two->Sample(9), 0.5f);
  EXPECT_FLOAT_EQ(one->Sample(9), 0.5f);
  std::lock_guard lock(mutex);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].first, 1);
  EXPECT_EQ(made[1].first, 2);
  EXPECT_NE(made[0].second, std::this_thread::get_id());
  EXPECT_EQ(made[0].second, made[1].second) << "one worker for both";
}

TEST(MusicSequenceTest, ATuneRenderedLaterIsTheSameClipSampleForSample) {
  MusicSequence tune;
  tune.bpm = 150;
  tune.beats = 4;
  tune.peak = 0.4f;
  MusicSequence::Track lead;
  lead.wave = Wave::Square;
  lead.envelope = {0.01f, 0.1f, 0.5f, 0.3f};
  lead.pan = 0.3f;
  // The last note runs from beat 3.5 to 4.5, past the tune's 4 beats, so the looping and
  // non-looping renders have to treat its end differently.
  lead.notes = {{0, 1, 60, 1}, {1.5f, 2, 67, 0.7f}, {3.5f, 1, 72, 1}};
  MusicSequence::Track drum;
  drum.wave = Wave::Noise;
  drum.pitchSweep = -12;
  drum.notes = {{0, 0.25f, 40, 1}, {2, 0.25f, 40, 1}};
  tune.tracks = {lead, drum};
  for (bool loop : {true, false}) {
    for (int channels : {1, 2}) {
      SCOPED_TRACE(::testing::Message() << "loop " << loop << ", channels " << channels);
      tune.loop = loop;
      auto now = tune.Render("now", channels);
      auto later = tune.RenderLater("later", channels);
      ASSERT_TRUE(now && later);
      // The length is compared before the later clip is rendered, so RenderLater must work out the
      // same frame count as Render without making a sample.
      EXPECT_EQ(later->frames(), now->frames());
      EXPECT_EQ(later->channels(), channels);
      EXPECT_FALSE(later->ready());
      // Exact equality, noise track included: both paths must do the same arithmetic from the same
      // seeds.
      EXPECT_EQ(later->data(), now->data());
    }
  }
  // Made from the tune as it was: a change after asking does not reach the clip.
  tune.loop = true;
  auto later = tune.RenderLater("later");
  const auto before = tune.Render("before");
  // The tracks are emptied before the first read of the later clip, so its callback must hold its
  // own copy of the tune.
  tune.tracks.clear();
  EXPECT_EQ(later->data(), before->data());

  LogCapture log;
  tune.bpm = 0;
  // A bad tempo is reported when the clip is asked for, not put off until its samples are needed.
  EXPECT_EQ(tune.RenderLater("none"), nullptr);
  EXPECT_THAT(log.Errors(), ::testing::ElementsAre(HasSubstr("tempo 0")));
}

}  // namespace
}  // namespace engine
