// Scala tuning files: .scl scales and .kbm keyboard mappings, read after the
// format's own definition and written for the intonation in use.
//
// The keyboard's places in Scala's key numbers: with a map of 12 keys (or a
// 12-note scale mapped linearly) a key number is a MIDI note, C1 to C3 being
// 48 to 72 and each lowered form an equal quarter tone below its natural;
// with a map of 24 keys (or a 24-note scale) a key number counts quarter
// tones, 60 being C2 and 60 + 2c - 1 the lowered form of class c above it.
// The map's middle note, reference note and frequency, first and last note,
// pattern and formal octave give every place its pitch, as the format
// defines them; a place outside the first..last range, or mapped to "x",
// keeps its default pitch. Without a map, degree 0 (1/1) is the natural C
// at the reference pitch in use.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/intonation.h"

namespace mk {

// Largest file read: the biggest scales in common use (a few hundred notes
// with comments) fit in a few kilobytes; more is not a tuning file.
inline constexpr size_t kMaxScalaBytes = 64 * 1024;
// Most notes a scale may hold: a one-cent division of the octave is finer
// than any tuning needs, and it bounds the work on a hostile count.
inline constexpr int kMaxScalaNotes = 1200;
// Largest keyboard-map pattern, for the same reason.
inline constexpr int kMaxMapSize = 128;
// How far a scale's period may lie from 2/1: the keyboard repeats by octaves.
inline constexpr double kOctaveTolerance = 0.5;
// How far the keys of one note may lie apart, in cents, and still be that
// note's one tuning: far below hearing, far above rounding.
inline constexpr double kSameNoteCents = 0.01;
// How far a map's reference pitch may lie outside 415..466 Hz and be taken
// as the limit: the frequencies written with 6 decimals land within 1e-5
// cents of it.
inline constexpr double kReferenceToleranceCents = 1e-4;

struct ScalaScale {
  std::string description;
  std::vector<double> cents;  // degrees 1..n in cents above 1/1; the last is the period
};

struct KeyboardMap {
  int size = 0;            // keys in the repeating pattern; 0: a linear map
  int first = 0, last = 127;  // the keys retuned
  int middle = 60;         // the key that plays the pattern's first entry
  int reference_note = 69;
  double frequency = 440;  // Hz of the reference note
  int octave_degree = 0;   // the degree that is the period; 0: the scale's size
  std::vector<int> map;    // degree of each pattern key, -1 unmapped ("x")
  // The file's line of each header value, in the order above (size, first,
  // last, middle, reference note, frequency, octave degree): 0 when unknown.
  std::array<int, 7> lines{};
};

// Parses a .scl text; "" on success, else the problem (with its line).
std::string parse_scl(std::string_view text, ScalaScale& out);
// Parses a .kbm text; "" or the problem.
std::string parse_kbm(std::string_view text, KeyboardMap& out);

// The intonation a scale (and a mapping, may be null) gives; "" or why it
// does not fit the keyboard. `out.system` is left to the caller.
std::string intonation_from_scala(const ScalaScale& scale, const KeyboardMap* map, Intonation& out);

// The intonation in use as a 24-note scale and its mapping (pattern of 24
// keys from middle C, whose frequency is the reference).
std::string scl_text(const Intonation& in);
std::string kbm_text(const Intonation& in);

}  // namespace mk
