// The intonation of the keyboard: what a natural and a lowered key of each
// pitch class sound like, in cents, and the reference pitch. The tuning
// (`keytone`, the flags) says which keys are lowered; the intonation says how
// far. The default is 12 equal semitones with every lowered form one equal
// quarter tone down at A4 = 440 Hz, which leaves every key's sound pitch
// exactly its `keytone`.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <string_view>

namespace mk {

inline constexpr int kPitchClasses = 12;
// Cents of the lowered form below its natural by default: one equal quarter
// tone, the fall that `keytone` 0.9715318 stands for.
inline constexpr double kDefaultLowered = -50;
inline constexpr double kDefaultReference = 440;  // A4 in Hz
// Reference pitches allowed: a semitone either side of 440 Hz (415 is the
// usual low baroque pitch, 466 the high one).
inline constexpr double kMinReference = 415, kMaxReference = 466;
// A per-class setting by hand, in cents; the step buttons move by one cent
// and keep any fraction.
inline constexpr double kMinCents = -100, kMaxCents = 100;
inline constexpr const char* kDefaultSystem = "24-EDO";

// Pitch-class names C to B, as the quarter-tone toggles name them.
inline constexpr std::array<const char*, kPitchClasses> kClassNames = {"C",  "C#", "D",  "Eb", "E",  "F",
                                                                       "F#", "G",  "G#", "A",  "Bb", "B"};
// The class of a name ("C" .. "B", also "Db", "D#", "Gb", "Ab", "A#"); -1 for none.
int pitch_class_of(std::string_view name);

// How the lowered form of a black key is spelled: the half-flat of the flat
// above it (Db, Eb, Gb, Ab, Bb) or of the sharp below it (C#, D#, F#, G#,
// A#). In a Pythagorean or 53-comma tuning the two lie a comma apart; the
// lowered form of a white key has one spelling.
enum class Spelling : unsigned char { flat, sharp };
using ClassSpelling = std::array<Spelling, kPitchClasses>;
// Whether class c is a black key (C#, Eb, F#, G#, Bb).
bool is_black_class(int c);

struct Intonation {
  // The system's name: a built-in system, a Scala file of the tunings folder,
  // or the name a song stored.
  std::string system = kDefaultSystem;
  // True while the values follow a built-in system, which may give each
  // maqam family its own lowered forms.
  bool builtin = true;
  // The maqam family whose lowered forms a built-in system gives ("" for the
  // toggles): the family of the maqam applied last.
  std::string family;
  // The spelling of each class's lowered form: that of the maqam applied
  // last, else flat. A built-in system gives each spelling its own value.
  ClassSpelling spelling{};
  double reference = kDefaultReference;
  // Cents of each natural from its 12-EDO pitch.
  std::array<double, kPitchClasses> natural{};
  // Cents of each lowered form from its natural, in the spelling in use.
  std::array<double, kPitchClasses> lowered{kDefaultLowered, kDefaultLowered, kDefaultLowered, kDefaultLowered,
                                            kDefaultLowered, kDefaultLowered, kDefaultLowered, kDefaultLowered,
                                            kDefaultLowered, kDefaultLowered, kDefaultLowered, kDefaultLowered};
  // The player's own cents for a lowered form (from its natural) and for a
  // natural (from 12-EDO), kMinCents..kMaxCents; NaN leaves the system's value.
  std::array<double, kPitchClasses> user_lowered{NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN};
  std::array<double, kPitchClasses> user_natural{NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN};

  // The cents in use: the player's when set.
  double lowered_cents(int c) const {
    return std::isnan(user_lowered[static_cast<size_t>(c)]) ? lowered[static_cast<size_t>(c)]
                                                            : user_lowered[static_cast<size_t>(c)];
  }
  double natural_cents(int c) const {
    return std::isnan(user_natural[static_cast<size_t>(c)]) ? natural[static_cast<size_t>(c)]
                                                            : user_natural[static_cast<size_t>(c)];
  }
  // Cents of the reference pitch from 440 Hz (exactly 0 at 440).
  double reference_cents() const { return 1200 * std::log2(reference / kDefaultReference); }
  // Cents of a key of class c from its 12-EDO pitch at 440 Hz.
  double key_cents(int c, bool lowered_key) const {
    const double d = reference_cents() + natural_cents(c);
    return lowered_key ? d + lowered_cents(c) : d;
  }
  // Cents a key of class c moves from what its `keytone` alone gives:
  // exactly 0 for every key with the default intonation.
  double shift_cents(int c, bool lowered_key) const {
    const double d = reference_cents() + natural_cents(c);
    return lowered_key ? d + (lowered_cents(c) - kDefaultLowered) : d;
  }
  // Whether every key sounds as with the default intonation.
  bool is_default() const;
};

}  // namespace mk
