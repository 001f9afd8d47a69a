// The MIDI note each key sound sounds at pitch ratio 1, so that MIDI out and
// exported MIDI files play where the app plays. An instrument's register
// comes from its own samples: each sample file names its unity note (the
// `smpl` chunk's, as the sound bank writes it), and key k of a sound set
// sounds the note of its C1 plus k's semitones. Sets whose samples name no
// note (not found yet, the headless backend) sound from `fallback_c1`, the
// MIDI base (48 unless set).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace mk {

class SoundingNotes {
 public:
  // The unity note that the sample file of sound `name` names; -1 when
  // there is no file or it names none.
  using UnityNote = std::function<int(const std::string& name)>;

  explicit SoundingNotes(int fallback_c1);

  // The note of C1 of sound set `prefix` ("Kanoon") by its samples: the
  // octave that most of its 25 samples name (a sample naming a note of
  // another pitch class than its key's says nothing of the register);
  // -1 when none names one.
  static int c1_of(const std::string& prefix, const UnityNote& unity);

  // Learns the register of each sound set named (the catalogue's prefixes).
  void learn(const std::vector<std::string>& prefixes, const UnityNote& unity);
  void set_c1(const std::string& prefix, int c1);
  int c1(std::string_view prefix) const;
  int fallback_c1() const { return fallback_; }

  // The note of key sound `name` (a prefix and a key number, "Kanoon12");
  // a name that is no key sound is taken as key C1 of no known set.
  int note(std::string_view name) const;

 private:
  int fallback_;
  std::map<std::string, int, std::less<>> c1_;
};

}  // namespace mk
