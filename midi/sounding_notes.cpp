/*
 * Turns a sound name into a MIDI note by splitting off the key number, looking up the C1 of the
 * remaining prefix and adding the key's semitones. learn() fills that table by a vote among each
 * set's samples, and a prefix absent from it uses the fallback.
 */
#include "midi/sounding_notes.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "midi/midi_keys.h"

namespace mk {

SoundingNotes::SoundingNotes(int fallback_c1) : fallback_(std::clamp(fallback_c1, 0, kMaxMidiBase)) {}

int SoundingNotes::c1_of(const std::string& prefix, const UnityNote& unity) {
  if (!unity) return -1;
  // Votes for each C that the samples put key C1 on.
  std::array<int, 128> votes{};
  int best = -1;
  for (int k = 0; k < kKeys; ++k) {
    const int u = unity(prefix + std::to_string(k));
    const int c1 = u - key_semitone_of(k);
    // For key 0, a unity note of 60 votes for 60, while 61 is dropped because it is no C.
    if (u < 0 || u > 127 || c1 < 0 || c1 > kMaxMidiBase || c1 % 12 != 0) continue;
    ++votes[static_cast<size_t>(c1)];
    // The most votes; among equals the lowest key's.
    if (best < 0 || votes[static_cast<size_t>(c1)] > votes[static_cast<size_t>(best)]) best = c1;
  }
  return best;
}

void SoundingNotes::learn(const std::vector<std::string>& prefixes, const UnityNote& unity) {
  for (const std::string& prefix : prefixes) {
    const int c1 = c1_of(prefix, unity);
    // A set without votes keeps whatever entry it had.
    if (c1 >= 0) set_c1(prefix, c1);
  }
}

void SoundingNotes::set_c1(const std::string& prefix, int c1) { c1_[prefix] = std::clamp(c1, 0, kMaxMidiBase); }

int SoundingNotes::c1(std::string_view prefix) const {
  auto it = c1_.find(prefix);
  return it == c1_.end() ? fallback_ : it->second;
}

int SoundingNotes::note(std::string_view name) const {
  size_t digits = name.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
  const std::string_view number = name.substr(digits);
  // The limit of two digits also keeps the number well within what stoi() can convert.
  if (number.empty() || number.size() > 2) return fallback_;
  const int key = std::stoi(std::string(number));
  if (key >= kKeys) return fallback_;
  return c1(name.substr(0, digits)) + key_semitone_of(key);
}

}  // namespace mk
