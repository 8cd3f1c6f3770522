/*
 * Turns note text into timed notes, and tracks of notes into a clip. ParseNotes keeps a running
 * beat that each note or rest moves on. Both render calls check the settings with CanRender first,
 * since FrameCount divides by the tempo. Samples then adds every note into one buffer of
 * FrameCount frames and scales the result; Render does this at once, while RenderLater leaves it
 * to the clip's first need.
 */
#include "platform/engine/audio/MusicSequence.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/engine/core/Log.h"
#include "platform/engine/core/Math.h"

namespace engine {

// Appends to out as it goes, so notes before a bad token stay there when it returns false. The
// error counts tokens from 1, rests included.
bool MusicSequence::ParseNotes(std::string_view text, float stepBeats, std::vector<Note>* out,
                               std::string* error, float start) {
  float beat = start;
  size_t pos = 0;
  int index = 0;
  while (pos < text.size()) {
    if (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n') {
      ++pos;
      continue;
    }
    size_t end = text.find_first_of(" \t\n", pos);
    std::string_view token =
        text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end;
    ++index;
    auto fail = [&](std::string_view why) {
      if (error) *error = fmt::format("note {} \"{}\": {}", index, token, why);
      return false;
    };
    int steps = 1;
    std::string_view name = token;
    // Without a colon a token lasts one step; with stepBeats 0.5, "C4:3" holds for 1.5 beats.
    if (size_t colon = token.find(':'); colon != std::string_view::npos) {
      name = token.substr(0, colon);
      std::string_view n = token.substr(colon + 1);
      auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), steps);
      if (ec != std::errc() || p != n.data() + n.size() || steps < 1)
        return fail("the hold after ':' must be a whole number of steps, at least 1");
    }
    if (name == "-") {
      beat += stepBeats * static_cast<float>(steps);
      continue;
    }
    static constexpr int kOffsets[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (name.empty() || name[0] < 'A' || name[0] > 'G')
      return fail("a note starts with a letter A to G, or is '-'");
    // Counted up from C, where each octave number begins, so B4 lies above C4.
    int semis = kOffsets[name[0] - 'A'];
    size_t i = 1;
    // Only a lower-case b is a flat, so "Bb3" reads as the note B lowered by one.
    if (i < name.size() && (name[i] == '#' || name[i] == 'b')) semis += name[i++] == '#' ? 1 : -1;
    int octave = 0;
    std::string_view oct = name.substr(i);
    auto [p, ec] = std::from_chars(oct.data(), oct.data() + oct.size(), octave);
    if (oct.empty() || ec != std::errc() || p != oct.data() + oct.size() || octave < 0 ||
        octave > 9)
      return fail("the octave must be a digit 0 to 9");
    // C4 gives (4 + 1) * 12 + 0 = 60, A4 gives 69 and Bb3 gives 48 + 11 - 1 = 58.
    out->push_back({beat, stepBeats * static_cast<float>(steps), (octave + 1) * 12 + semis, 1});
    beat += stepBeats * static_cast<float>(steps);
  }
  return true;
}

bool MusicSequence::CanRender(const std::string& name, int channels) const {
  // Written as a negated test so that NaN is refused too.
  if (!(bpm > 0) || !(beats > 0)) {
    Log::Error("MusicSequence \"{}\": tempo {} bpm and length {} beats must be above 0", name, bpm,
               beats);
    return false;
  }
  if (channels != 1 && channels != 2) {
    Log::Error("MusicSequence \"{}\": {} channels; render 1 or 2", name, channels);
    return false;
  }
  return true;
}

size_t MusicSequence::FrameCount() const {
  const int rate = AudioClip::kSampleRate;
  const double secondsPerBeat = 60.0 / bpm;
  size_t total = static_cast<size_t>(std::llround(seconds() * rate));
  if (total == 0) return 0;
  // A tune that does not loop grows to hold its last release. At 120 bpm, a one-beat note on beat
  // 3 with a 0.3 s release ends at 2.3 s, giving 101430 + 1 frames. The extra frame covers Samples
  // rounding start and length separately, which could otherwise wrap the last sample to the front.
  if (!loop)
    for (const Track& track : tracks)
      for (const Note& note : track.notes)
        total = std::max(
            total,
            static_cast<size_t>(std::llround(
                ((note.beat + note.length) * secondsPerBeat + track.envelope.release) * rate)) +
                1);
  return total;
}

std::vector<float> MusicSequence::Samples(int channels) const {
  const int rate = AudioClip::kSampleRate;
  const double secondsPerBeat = 60.0 / bpm;
  const size_t total = FrameCount();
  if (total == 0) return {};
  const size_t ch = static_cast<size_t>(channels);
  std::vector<float> out(total * ch);
  for (const Track& track : tracks) {
    // Equal-power pan.
    const float angle = (std::clamp(track.pan, -1.0f, 1.0f) + 1) * kPi / 4;
    const float gains[2] = {channels == 1 ? 1.0f : std::cos(angle),
                            channels == 1 ? 1.0f : std::sin(angle)};
    uint32_t noise = 0x1234567u;
    for (const Note& note : track.notes) {
      const double held = note.length * secondsPerBeat;
      const size_t first = static_cast<size_t>(std::llround(note.beat * secondsPerBeat * rate));
      const size_t count = static_cast<size_t>((held + track.envelope.release) * rate);
      const float hz = Synth::NoteFrequency(note.pitch);
      double phase = 0;
      for (size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const float progress =
            static_cast<float>(i) / static_cast<float>(std::max<size_t>(1, count));
        const float s = track.volume * note.velocity *
                        track.envelope.At(t, static_cast<float>(held)) *
                        Synth::Oscillator(track.wave, static_cast<float>(phase), noise);
        // The sweep is in semitones over the whole note, release included: 12 raises the pitch by
        // a factor of 1.41 halfway and nears 2 at the end.
        const float bend =
            track.pitchSweep == 0 ? 1.0f : std::pow(2.0f, track.pitchSweep * progress / 12.0f);
        phase += hz * bend / rate;
        // Keeps the phase within one cycle, so it loses no precision as a float on long notes.
        phase -= std::floor(phase);
        // In a loop, a note ringing past the end continues at the start, so the seam keeps its
        // tail.
        const size_t frame = (first + i) % total;
        for (size_t c = 0; c < ch; ++c) out[frame * ch + c] += s * gains[c];
      }
    }
  }
  // Keep a loud arrangement from clipping; quiet ones stay as written unless a peak is asked for.
  float loudest = 0;
  for (float s : out) loudest = std::max(loudest, std::fabs(s));
  // With no peak set, a loudest sample of 1.4 is scaled by 0.7 to 0.98, while 0.5 is its own
  // target and stays. A set peak scales up as well as down.
  const float target = peak > 0 ? std::min(peak, 0.98f) : std::min(loudest, 0.98f);
  if (loudest > 0 && loudest != target)
    for (float& s : out) s *= target / loudest;
  return out;
}

std::shared_ptr<const AudioClip> MusicSequence::Render(std::string name, int channels) const {
  if (!CanRender(name, channels)) return nullptr;
  return AudioClip::Create(std::move(name), Samples(channels), channels);
}

std::shared_ptr<const AudioClip> MusicSequence::RenderLater(std::string name, int channels) const {
  if (!CanRender(name, channels)) return nullptr;
  // The lambda holds its own copy of the sequence, which may change or go away before the samples
  // are made. Samples sizes its buffer by FrameCount too, so the count matches the one promised
  // here.
  return AudioClip::Later(std::move(name), FrameCount(), channels,
                          [tune = *this, channels] { return tune.Samples(channels); });
}

}  // namespace engine
