/*
 * Composes two music themes, a fanfare and the short sound effects in code. For music, chord lists
 * and written note lines become tracks of a MusicSequence, which Render gives a peak level and
 * sets up for later rendering. Effects are built at once as raw samples, then scaled to a fixed
 * loudness and wrapped as clips. Each public accessor keeps its result in a function-local static,
 * so the work happens on the first request and later calls share the same clips. Tracks are moved
 * into the song, so their notes must be complete by then.
 */
#include "game/world/GameSounds.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/audio/MusicSequence.h"
#include "platform/engine/audio/Synth.h"
#include "platform/engine/core/Log.h"

namespace game {

namespace {

using engine::AudioClip;
using engine::MusicSequence;
using engine::Synth;
using W = Synth::Waveform;
using Track = MusicSequence::Track;
using Note = MusicSequence::Note;

// The harmony of one bar: {48, false} is C major and {45, true} is A minor.
struct Chord {
  int root;  // MIDI note of the root in the bass octave
  bool minor;
};

std::array<int, 3> Triad(const Chord& c, int octaveUp) {
  const int base = c.root + 12 * octaveUp;
  // The third lies 3 semitones up for minor and 4 for major, the fifth always 7. A minor at root
  // 45 raised two octaves gives 69, 72, 76.
  return {base, base + (c.minor ? 3 : 4), base + 7};
}

// A written line: a bad note is a fault of this file, so it is logged loudly and skipped.
void Line(Track& track, std::string_view text, float stepBeats, float start) {
  std::string error;
  // Appends to the track's notes, so successive calls build up a tune bar by bar. `start` is the
  // beat at which the text begins.
  if (!MusicSequence::ParseNotes(text, stepBeats, &track.notes, &error, start))
    engine::Log::Error("GameSounds: track \"{}\": {}", track.name, error);
}

// Notes and pitchSweep keep the Track's defaults; callers fill them in afterwards.
Track MakeTrack(std::string name, W wave, Synth::Envelope env, float volume, float pan = 0) {
  Track t;
  t.name = std::move(name);
  t.wave = wave;
  t.envelope = env;
  t.volume = volume;
  t.pan = pan;
  return t;
}

// The drum kit shared by both themes: a falling sine kick, a noise snare and a short hat.
struct Drums {
  // The zero sustain in all four envelopes lets a hit die away by itself instead of holding for
  // the note's length.
  Track kick = MakeTrack("kick", W::Sine, {0.001f, 0.16f, 0, 0.04f}, 0.9f);
  Track snare = MakeTrack("snare", W::Noise, {0.001f, 0.11f, 0, 0.05f}, 0.32f, 0.1f);
  Track snareBody = MakeTrack("snareBody", W::Triangle, {0.001f, 0.06f, 0, 0.03f}, 0.3f, 0.1f);
  Track hat = MakeTrack("hat", W::Noise, {0.001f, 0.025f, 0, 0.015f}, 0.09f, -0.3f);
  Drums() {
    // Negative sweeps make the pitch fall during the hit. They are set here because MakeTrack has
    // no parameter for them.
    kick.pitchSweep = -30;
    snareBody.pitchSweep = -7;
  }
  void Kick(float beat, float velocity = 1) { kick.notes.push_back({beat, 0.2f, 52, velocity}); }
  void Snare(float beat, float velocity = 1) {
    // One snare hit is two notes, noise for the rattle and a triangle for the body. Both need the
    // same beat and velocity to sound as one drum.
    snare.notes.push_back({beat, 0.1f, 60, velocity});
    snareBody.notes.push_back({beat, 0.08f, 55, velocity});
  }
  void Hat(float beat, float velocity = 1) { hat.notes.push_back({beat, 0.05f, 60, velocity}); }
  // Empties the kit into the song, so call it once, after the last hit.
  void AddTo(MusicSequence& song) {
    for (Track* t : {&kick, &snare, &snareBody, &hat}) song.tracks.push_back(std::move(*t));
  }
};

// Bass, a soft chord pad and a rippling arpeggio under a tune, one chord per bar of four beats.
void Accompaniment(MusicSequence& song, const std::vector<Chord>& chords, bool driving) {
  // The number of chords sets how far the accompaniment reaches. Both themes pass 16 chords for
  // their 64 beats, and a shorter list would leave the end bare.
  Track bass = MakeTrack("bass", W::Triangle, {0.005f, 0.12f, 0.7f, 0.06f}, 0.55f);
  Track bassEdge = MakeTrack("bassEdge", W::Square, {0.005f, 0.08f, 0.3f, 0.05f}, 0.06f);
  Track pad = MakeTrack("pad", W::Saw, {0.25f, 0.4f, 0.55f, 0.5f}, 0.035f, -0.4f);
  Track arp = MakeTrack("arp", W::Triangle, {0.003f, 0.12f, 0.2f, 0.1f}, 0.11f, 0.45f);
  for (size_t bar = 0; bar < chords.size(); ++bar) {
    // First beat of the bar, counted from the start of the song: bar 3 begins at beat 12.
    const float b = static_cast<float>(bar) * 4;
    const Chord& c = chords[bar];
    const int root = c.root, fifth = c.root + 7;
    if (driving) {
      // Eighths that push, the root jumping the octave on the off-beats.
      for (int i = 0; i < 8; ++i) {
        // Root 45 gives 45, 57, 45, 57 and so on. Each note lasts 0.4 of its 0.5 beat, which keeps
        // the repeats apart.
        const int pitch = i % 2 ? root + 12 : root;
        bass.notes.push_back({b + 0.5f * static_cast<float>(i), 0.4f, pitch, i % 2 ? 0.7f : 1.0f});
      }
    } else {
      bass.notes.push_back({b, 1.4f, root, 1});
      // The short fifth at 1.5 and the octave at 3.5 lead into the long roots at beat 2 and at the
      // next bar.
      bass.notes.push_back({b + 1.5f, 0.4f, fifth, 0.8f});
      bass.notes.push_back({b + 2, 1.4f, root, 1});
      bass.notes.push_back({b + 3.5f, 0.4f, root + 12, 0.7f});
    }
    // bass.notes already holds all earlier bars. The beat test copies just this bar's notes;
    // without it, earlier bars would be doubled again on each pass.
    for (const Note& n : bass.notes)
      if (n.beat >= b) bassEdge.notes.push_back(n);
    for (int pitch : Triad(c, 2)) pad.notes.push_back({b, 3.6f, pitch, 1});
    const std::array<int, 3> t = Triad(c, 3);
    // Rises and falls through the chord with two leaps into the next octave. For C major at root
    // 48 the notes are 84, 88, 91, 100, 91, 88, 96, 88.
    const int pattern[8] = {t[0], t[1], t[2], t[1] + 12, t[2], t[1], t[0] + 12, t[1]};
    for (int i = 0; i < 8; ++i)
      arp.notes.push_back(
          {b + 0.5f * static_cast<float>(i), 0.3f, pattern[i], i % 2 ? 0.6f : 0.9f});
  }
  for (Track* tr : {&bass, &bassEdge, &pad, &arp}) song.tracks.push_back(std::move(*tr));
}

std::shared_ptr<const AudioClip> Render(MusicSequence& song, const char* name, float peak) {
  song.peak = peak;
  // Made when first played: the first screen does not wait for half a minute of music.
  auto clip = song.RenderLater(name);
  // A failed clip is logged and still returned as null, which the accessor then keeps.
  if (!clip) engine::Log::Error("GameSounds: \"{}\" could not be rendered", name);
  return clip;
}

std::shared_ptr<const AudioClip> MakeMenuTheme() {
  // An easy stroll in C major: 16 bars at 108 beats a minute, 35.6 s.
  MusicSequence song;
  song.bpm = 108;
  // Sixteen bars of four beats. The chords, the melody and the drum loop each cover the same 16
  // bars, so a change of length must be made in all of them.
  song.beats = 64;
  // The last G major leads back to the C major of the first bar.
  const std::vector<Chord> chords = {{48, false}, {45, true},  {41, false}, {43, false},
                                     {48, false}, {45, true},  {41, false}, {43, false},
                                     {41, false}, {43, false}, {40, true},  {45, true},
                                     {41, false}, {43, false}, {48, false}, {43, false}};
  Accompaniment(song, chords, false);
  Track lead = MakeTrack("lead", W::Square, {0.01f, 0.1f, 0.5f, 0.12f}, 0.07f, 0.05f);
  // Each bell line has 16 half-beat steps, or 8 beats, and starts at beat 8 of its 16-beat phrase.
  // Phrase 1 therefore sounds from beat 24 to 32 and ends with its phrase.
  Track bell = MakeTrack("bell", W::Sine, {0.002f, 0.35f, 0.0f, 0.3f}, 0.16f, -0.2f);
  // One string per bar, each adding up to 8 steps of half a beat. A number after the colon is a
  // length in steps and a dash is a silent step: "C5:2 A4 C5 E5:3 -" is 2 + 1 + 1 + 3 + 1. A wrong
  // sum would leave a gap or run into the next bar.
  const char* melody[16] = {"E5:2 G5 E5 C5:2 D5 E5",  "C5:2 A4 C5 E5:3 -",
                            "F5:2 E5 D5 C5:2 A4 C5",  "D5:4 B4 G4 A4 B4",
                            "E5:2 G5 C6 B5:2 G5 E5",  "A5:2 G5 E5 C5:2 D5 E5",
                            "F5 E5 F5 A5 G5:2 E5 D5", "D5:6 - -",
                            "A4:2 C5 F5 E5:2 D5 C5",  "B4:2 D5 G5 F5:2 E5 D5",
                            "E5:2 G5 B5 A5:2 G5 E5",  "C5:4 - E5 D5 C5",
                            "A4 C5 F5 A5 G5:2 F5 E5", "D5 G5 B5 D6 C6:2 B5 A5",
                            "G5:2 E5 C5 E5:2 D5 C5",  "D5:4 B4:2 - -"};
  for (int bar = 0; bar < 16; ++bar) Line(lead, melody[bar], 0.5f, 4.0f * static_cast<float>(bar));
  // The bell answers the tune in the second half of each four-bar phrase.
  for (int phrase = 0; phrase < 4; ++phrase)
    Line(bell,
         phrase % 2 ? "- - G6 - E6 - C6 - - - - - D6 - B5 -"
                    : "- - E6 - G6 - C7 - - - - - B6 - G6 -",
         0.5f, 16.0f * static_cast<float>(phrase) + 8);
  song.tracks.push_back(std::move(lead));
  song.tracks.push_back(std::move(bell));
  Drums drums;
  for (int bar = 0; bar < 16; ++bar) {
    const float b = 4.0f * static_cast<float>(bar);
    drums.Kick(b);
    drums.Kick(b + 2, 0.8f);
    // Bars 3, 7, 11 and 15 close a phrase, and an extra kick on the last half beat pushes into the
    // next one.
    if (bar % 4 == 3) drums.Kick(b + 3.5f, 0.6f);
    drums.Snare(b + 1, 0.55f);
    drums.Snare(b + 3, 0.55f);
    // The hats fall between the beats, at 0.5, 1.5, 2.5 and 3.5, where neither the regular kick
    // nor the snare plays.
    for (int i = 0; i < 4; ++i) drums.Hat(b + 0.5f + static_cast<float>(i), 0.8f);
  }
  drums.AddTo(song);
  return Render(song, "MenuTheme", GameSounds::kMusicPeak);
}

std::shared_ptr<const AudioClip> MakePlayTheme() {
  // A busy errand in A minor: 16 bars at 120 beats a minute with driving eighths, 32 s.
  MusicSequence song;
  song.bpm = 120;
  song.beats = 64;
  // The E chord is minor in the eleventh bar but major in the last, where the melody has a G
  // sharp, the major third of E. Change the two together.
  const std::vector<Chord> chords = {{45, true},  {41, false}, {48, false}, {43, false},
                                     {45, true},  {41, false}, {48, false}, {43, false},
                                     {41, false}, {43, false}, {40, true},  {45, true},
                                     {38, true},  {41, false}, {43, false}, {40, false}};
  Accompaniment(song, chords, true);
  Track lead = MakeTrack("lead", W::Square, {0.005f, 0.08f, 0.45f, 0.08f}, 0.065f, -0.05f);
  Track echo = MakeTrack("echo", W::Triangle, {0.005f, 0.1f, 0.3f, 0.1f}, 0.07f, 0.5f);
  // As in the menu theme, each string must add up to 8 half-beat steps.
  const char* melody[16] = {
      "A4 C5 E5 A5 G5:2 E5 C5", "F5:2 A5 F5 E5:2 C5 A4",  "G4 C5 E5 G5 E5:2 D5 C5",
      "B4:2 D5 G5 D5:4",        "A5:2 E5 A5 B5:2 A5 G5",  "A5 G5 F5 E5 F5:2 A5 C6",
      "G5:2 E5 G5 C6:2 B5 G5",  "D5:2 G5:2 B4:4",         "F5 A5 C6 A5 G5 F5 E5 F5",
      "G5:3 D5 B4:2 D5 G5",     "E5 G5 B5 G5 E5:2 B4 E5", "A4:2 C5 E5 A5:4",
      "D5 F5 A5 F5 D6:2 C6 A5", "C6:2 A5 F5 A5:2 G5 F5",  "G5 B5 D6 B5 G5 D5 B4 D5",
      "E5:4 G#4 B4 D5 E5"};
  for (int bar = 0; bar < 16; ++bar) {
    const float b = 4.0f * static_cast<float>(bar);
    Line(lead, melody[bar], 0.5f, b);
    // A softer copy, an octave down and an eighth late, in the second half.
    if (bar >= 8) Line(echo, melody[bar], 0.5f, b + 0.5f);
  }
  // Done once after all the lines are parsed, since running it inside the loop would lower the
  // earlier bars again and again.
  for (Note& n : echo.notes) n.pitch -= 12;
  song.tracks.push_back(std::move(lead));
  song.tracks.push_back(std::move(echo));
  Drums drums;
  for (int bar = 0; bar < 16; ++bar) {
    const float b = 4.0f * static_cast<float>(bar);
    // A kick on every beat, with the first of the bar accented.
    for (float k : {0.0f, 1.0f, 2.0f, 3.0f}) drums.Kick(b + k, k == 0 ? 1.0f : 0.75f);
    drums.Snare(b + 1, 0.7f);
    drums.Snare(b + 3, 0.7f);
    // Together with the snare on beat 3, these make four even quarter-beat hits that run into the
    // next phrase.
    if (bar % 4 == 3)
      for (float f : {3.25f, 3.5f, 3.75f}) drums.Snare(b + f, 0.45f);
    // The accent is on the off-beats, matching the bass octaves.
    for (int i = 0; i < 8; ++i) drums.Hat(b + 0.5f * static_cast<float>(i), i % 2 ? 1.0f : 0.5f);
  }
  drums.AddTo(song);
  return Render(song, "PlayTheme", GameSounds::kMusicPeak);
}

std::shared_ptr<const AudioClip> MakeFanfare() {
  // Brass-like squares climbing to a held C major chord over a snare roll and a cymbal: 2.6 s.
  MusicSequence song;
  song.bpm = 138;
  // Six beats at 138 a minute. The final chord is released at beat 5.2, which leaves about 0.35 s
  // for the sound to fade.
  song.beats = 6;
  song.loop = false;
  Track brass = MakeTrack("brass", W::Square, {0.01f, 0.1f, 0.6f, 0.5f}, 0.1f, -0.15f);
  Track horn = MakeTrack("horn", W::Saw, {0.02f, 0.15f, 0.6f, 0.5f}, 0.07f, 0.15f);
  Track bass = MakeTrack("bass", W::Triangle, {0.005f, 0.2f, 0.7f, 0.4f}, 0.45f);
  // G4 C5 E5 as a triplet, then G5 F5 and C6 held over the chord.
  const float third = 1.0f / 3;
  const int climb[] = {67, 72, 76};
  // Three notes share the first beat, at 0, 1/3 and 2/3, each shortened to 0.3 so that they stay
  // separate.
  for (int i = 0; i < 3; ++i)
    brass.notes.push_back({third * static_cast<float>(i), third * 0.9f, climb[i], 0.9f});
  brass.notes.push_back({1, 0.45f, 79, 1});
  brass.notes.push_back({1.5f, 0.45f, 77, 0.9f});
  brass.notes.push_back({2, 3.2f, 84, 1});
  for (int p : {72, 76, 79}) horn.notes.push_back({2, 3.2f, p, 1});
  // This B over the bass G, with the brass on G and F, forms a dominant chord that resolves to C
  // major on beat 2.
  horn.notes.push_back({1, 0.9f, 71, 0.8f});
  bass.notes.push_back({0, 0.9f, 43, 1});
  bass.notes.push_back({1, 0.9f, 43, 1});
  bass.notes.push_back({2, 3.2f, 36, 1});
  Drums drums;
  drums.Kick(0);
  drums.Kick(1);
  // Eight hits within one beat, growing from 0.3 to 0.86, lead up to the full-strength hit on beat
  // 2.
  for (int i = 0; i < 8; ++i)
    drums.Snare(1 + 0.125f * static_cast<float>(i), 0.3f + 0.08f * static_cast<float>(i));
  drums.Kick(2);
  drums.Snare(2, 1);
  Track cymbal = MakeTrack("cymbal", W::Noise, {0.002f, 1.2f, 0.0f, 0.3f}, 0.14f, 0.2f);
  cymbal.notes.push_back({2, 2.6f, 60, 1});
  song.tracks.push_back(std::move(brass));
  song.tracks.push_back(std::move(horn));
  song.tracks.push_back(std::move(bass));
  song.tracks.push_back(std::move(cymbal));
  drums.AddTo(song);
  return Render(song, "LevelComplete", GameSounds::kFanfarePeak);
}

// --- effects: mono, short, each scaled to its own share of kEffectPeak ---

std::vector<float> Shaped(std::vector<float> s, Synth::Envelope env) {
  // Works on its own copy, so callers can pass a temporary or move a buffer in and get the shaped
  // one back.
  Synth::ApplyEnvelope(s, env);
  return s;
}

std::vector<float> Bell(float hz, float seconds, float amplitude = 0.5f) {
  std::vector<float> s = Synth::Tone(hz, seconds, W::Sine, amplitude);
  // The second partial at 2.76 times the pitch is not a whole multiple, which is what makes the
  // tone metallic.
  Synth::MixInto(s, Synth::Tone(hz * 2.76f, seconds, W::Sine, amplitude * 0.25f));
  return Shaped(std::move(s), {0.002f, seconds * 0.9f, 0, seconds * 0.1f});
}

size_t At(float seconds) {
  // Converts a time to a sample offset, dropping any fraction. The effects are mono, so one sample
  // is one moment in time.
  return static_cast<size_t>(seconds * static_cast<float>(AudioClip::kSampleRate));
}

std::vector<float> MakeEffectSamples(Sfx sfx) {
  const auto N = [](int midi) { return Synth::NoteFrequency(midi); };
  // Amplitudes below matter only relative to each other within one effect, because Effect rescales
  // the finished sum. A value without a case returns an empty buffer.
  std::vector<float> s;
  switch (sfx) {
    case Sfx::Button: {
      s = Shaped(Synth::Sweep(620, 980, 0.07f, W::Sine, 0.5f), {0.002f, 0.05f, 0.0f, 0.02f});
      Synth::MixInto(s, Shaped(Synth::Noise(0.01f, 0.2f, 7), {0.0005f, 0.008f, 0, 0.002f}));
      break;
    }
    case Sfx::ClockTick: {
      s = Shaped(Synth::Tone(2400, 0.03f, W::Sine, 0.4f), {0.0005f, 0.02f, 0, 0.01f});
      Synth::MixInto(s, Shaped(Synth::Noise(0.012f, 0.3f, 11), {0.0005f, 0.01f, 0, 0.002f}));
      break;
    }
    case Sfx::PickUp: {
      s = Shaped(Synth::Tone(N(79), 0.08f, W::Triangle, 0.5f), {0.003f, 0.05f, 0.4f, 0.02f});
      // The second note, a fifth higher, starts at 0.07 s while the first is still fading until
      // 0.08 s, so no gap is heard.
      Synth::MixInto(
          s, Shaped(Synth::Tone(N(86), 0.12f, W::Triangle, 0.5f), {0.003f, 0.08f, 0.3f, 0.04f}),
          At(0.07f));
      break;
    }
    case Sfx::Drop: {
      s = Shaped(Synth::Sweep(260, 70, 0.18f, W::Sine, 0.7f), {0.002f, 0.15f, 0, 0.03f});
      Synth::MixInto(s, Shaped(Synth::Noise(0.05f, 0.25f, 5), {0.001f, 0.04f, 0, 0.01f}));
      Synth::MixInto(s, Bell(N(72), 0.25f, 0.25f), At(0.05f));
      break;
    }
    case Sfx::Mount: {
      s = Shaped(Synth::Sweep(70, 170, 0.45f, W::Saw, 0.45f), {0.02f, 0.2f, 0.6f, 0.15f});
      // The square runs exactly an octave above the saw for the whole sweep, so the two blend into
      // one rising growl. Change both ranges together.
      Synth::MixInto(
          s, Shaped(Synth::Sweep(140, 340, 0.45f, W::Square, 0.12f), {0.02f, 0.2f, 0.5f, 0.15f}));
      Synth::MixInto(s, Shaped(Synth::Noise(0.3f, 0.1f, 3), {0.05f, 0.1f, 0.3f, 0.1f}));
      break;
    }
    case Sfx::HandOver: {
      const int notes[] = {76, 79, 84, 88};
      // s starts empty and the mix lengthens it. The bells enter 0.09 s apart and overlap; the
      // last starts at 0.27 s and rings until 0.87 s.
      for (int i = 0; i < 4; ++i)
        Synth::MixInto(s, Bell(N(notes[i]), i == 3 ? 0.6f : 0.3f),
                       At(0.09f * static_cast<float>(i)));
      break;
    }
    case Sfx::Coin: {
      s = Shaped(Synth::Tone(N(93), 0.05f, W::Square, 0.3f), {0.001f, 0.03f, 0.5f, 0.01f});
      Synth::MixInto(
          s, Shaped(Synth::Tone(N(100), 0.14f, W::Square, 0.3f), {0.001f, 0.1f, 0.2f, 0.04f}),
          At(0.045f));
      break;
    }
    case Sfx::Failure: {
      // A trombone sighing down four steps, the last one wavering.
      const int notes[] = {67, 66, 65, 64};
      for (int i = 0; i < 4; ++i) {
        // The first three notes last 0.28 s at 0.3 s intervals, leaving a short breath between
        // them. The last runs from 0.9 s to 1.5 s.
        const float len = i == 3 ? 0.6f : 0.28f;
        std::vector<float> n = Synth::Tone(N(notes[i]), len, W::Saw, 0.35f);
        // A triangle an octave below gives the saw more weight.
        Synth::MixInto(n, Synth::Tone(N(notes[i]) * 0.5f, len, W::Triangle, 0.4f));
        // The volume swings between 0.5 and 1.0 six times a second, about 3.6 swings over the last
        // note.
        if (i == 3)
          for (size_t k = 0; k < n.size(); ++k)
            n[k] *= 0.75f + 0.25f * std::sin(static_cast<float>(k) * 2 * 3.14159265f * 6 /
                                             AudioClip::kSampleRate);
        Synth::MixInto(s, Shaped(std::move(n), {0.03f, 0.1f, 0.8f, i == 3 ? 0.4f : 0.06f}),
                       At(0.3f * static_cast<float>(i)));
      }
      break;
    }
    case Sfx::Revive: {
      s = Shaped(Synth::Sweep(300, 1200, 0.5f, W::Triangle, 0.4f), {0.05f, 0.3f, 0.5f, 0.15f});
      const int notes[] = {84, 88, 91, 96};
      // The bells enter from 0.1 s to 0.4 s over the rising sweep, and the last one outlasts it,
      // ending at 0.7 s.
      for (int i = 0; i < 4; ++i)
        Synth::MixInto(s, Bell(N(notes[i]), 0.3f, 0.3f), At(0.1f + 0.1f * static_cast<float>(i)));
      break;
    }
    case Sfx::Purchase: {
      // The till's drawer, then its bell twice.
      s = Shaped(Synth::Noise(0.08f, 0.5f, 9), {0.001f, 0.06f, 0, 0.02f});
      Synth::MixInto(
          s, Shaped(Synth::Sweep(180, 90, 0.08f, W::Square, 0.2f), {0.001f, 0.06f, 0, 0.02f}));
      // The first bell enters just as the drawer noise ends at 0.08 s.
      Synth::MixInto(s, Bell(N(96), 0.5f), At(0.08f));
      Synth::MixInto(s, Bell(N(100), 0.6f), At(0.17f));
      break;
    }
    case Sfx::Locked: {
      // Each buzz lasts 0.09 s and the second starts at 0.11 s; the 0.02 s of silence makes them
      // two separate buzzes.
      for (int i = 0; i < 2; ++i)
        Synth::MixInto(
            s, Shaped(Synth::Tone(140, 0.09f, W::Square, 0.35f), {0.002f, 0.05f, 0.5f, 0.03f}),
            At(0.11f * static_cast<float>(i)));
      break;
    }
    case Sfx::LowTime: {
      s = Shaped(Synth::Tone(N(81), 0.11f, W::Square, 0.3f), {0.002f, 0.05f, 0.6f, 0.03f});
      Synth::MixInto(
          s, Shaped(Synth::Tone(N(93), 0.11f, W::Sine, 0.3f), {0.002f, 0.05f, 0.6f, 0.03f}));
      break;
    }
  }
  return s;
}

// How loud each effect may be, as a share of kEffectPeak: the small, frequent ones sit lower.
float Share(Sfx sfx) {
  switch (sfx) {
    case Sfx::Button:
      return 0.8f;
    case Sfx::ClockTick:
      return 0.55f;
    case Sfx::Coin:
      return 0.7f;
    // A new effect plays at full level unless it gets its own case here.
    default:
      return 1.0f;
  }
}

}  // namespace

std::string_view GameSounds::Name(Sfx sfx) {
  // There is no default label, so a compiler that checks switches can report an enumerator left
  // out. The names become the clips' names.
  switch (sfx) {
    case Sfx::Button:
      return "Button";
    case Sfx::ClockTick:
      return "ClockTick";
    case Sfx::PickUp:
      return "PickUp";
    case Sfx::Drop:
      return "Drop";
    case Sfx::Mount:
      return "Mount";
    case Sfx::HandOver:
      return "HandOver";
    case Sfx::Coin:
      return "Coin";
    case Sfx::Failure:
      return "Failure";
    case Sfx::Revive:
      return "Revive";
    case Sfx::Purchase:
      return "Purchase";
    case Sfx::Locked:
      return "Locked";
    case Sfx::LowTime:
      return "LowTime";
  }
  return "?";
}

std::shared_ptr<const AudioClip> GameSounds::MenuTheme() {
  // The language guarantees that a local static is initialised once, even when several threads
  // make the first call.
  static const std::shared_ptr<const AudioClip> clip = MakeMenuTheme();
  return clip;
}

std::shared_ptr<const AudioClip> GameSounds::PlayTheme() {
  static const std::shared_ptr<const AudioClip> clip = MakePlayTheme();
  return clip;
}

std::shared_ptr<const AudioClip> GameSounds::LevelCompleteFanfare() {
  static const std::shared_ptr<const AudioClip> clip = MakeFanfare();
  return clip;
}

std::shared_ptr<const AudioClip> GameSounds::Effect(Sfx sfx) {
  // The first request for any effect builds all of them. Slots are indexed by enumerator value, so
  // the values must run from 0 without gaps and kAllSfx must list each one, or a slot stays null.
  static const std::array<std::shared_ptr<const AudioClip>, kAllSfx.size()> clips = [] {
    std::array<std::shared_ptr<const AudioClip>, kAllSfx.size()> made;
    for (Sfx e : kAllSfx) {
      std::vector<float> s = MakeEffectSamples(e);
      float loudest = 0;
      for (float v : s) loudest = std::max(loudest, std::fabs(v));
      // Brings the highest sample to the effect's share of the peak. With a loudest value of 0.5
      // and a share of 0.8, every sample is multiplied by 1.6 times kEffectPeak. Silence is
      // skipped to avoid dividing by zero.
      if (loudest > 0)
        for (float& v : s) v *= kEffectPeak * Share(e) / loudest;
      made[static_cast<size_t>(e)] = AudioClip::Create(std::string(Name(e)), std::move(s));
    }
    return made;
  }();
  // The index is not range-checked, so sfx must be one of the declared values.
  return clips[static_cast<size_t>(sfx)];
}

}  // namespace game
