#pragma once
// A looping tune written as notes on tracks and rendered into one clip. Notes that ring past the
// end of the loop carry over into its start, so the clip loops without a seam.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/Synth.h"

namespace engine {

struct MusicSequence {
  struct Note {
    float beat = 0;    // start
    float length = 1;  // in beats, before the release
    int pitch = 60;    // MIDI note number, 60 = C4
    float velocity = 1;
  };
  struct Track {
    std::string name;
    Synth::Waveform wave = Synth::Waveform::Square;
    Synth::Envelope envelope;
    float volume = 0.25f;
    float pan = 0;         // -1 left .. 1 right
    float pitchSweep = 0;  // semitones the pitch glides over each note (a kick drum falls)
    std::vector<Note> notes;
  };

  float bpm = 120;
  float beats = 16;  // loop length
  // A tune played once (a jingle) rings out past its last beat instead of into its start.
  bool loop = true;
  // Above 0: the render is scaled so that its loudest sample is this, which lets tunes and
  // effects be balanced against each other by their peaks.
  float peak = 0;
  std::vector<Track> tracks;

  float seconds() const { return beats * 60.0f / bpm; }

  // Notes from text, one step of stepBeats each: "C4 E4 G4:2 - A#3 Bb3". A name is a letter A-G,
  // an optional # or b, and an octave; ":n" holds it n steps; "-" is a rest. Appends to out,
  // starting at beat start; false with a message naming the bad token otherwise.
  static bool ParseNotes(std::string_view text, float stepBeats, std::vector<Note>* out,
                         std::string* error, float start = 0);

  // Null (and an error) for a tempo or length not above 0.
  std::shared_ptr<const AudioClip> Render(std::string name, int channels = 2) const;
  // The same clip with its samples made when first needed (see AudioClip::Later), from a copy
  // of the tune as it is now.
  std::shared_ptr<const AudioClip> RenderLater(std::string name, int channels = 2) const;

 private:
  bool CanRender(const std::string& name, int channels) const;
  size_t FrameCount() const;
  std::vector<float> Samples(int channels) const;
};

}  // namespace engine
