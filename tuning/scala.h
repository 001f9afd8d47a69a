// Scala tuning files: .scl scales and .kbm keyboard mappings, read after the
// format's own definition and written for the intonation in use.
//
// On the keyboard a scale fills 24 places an octave, a quarter tone apart
// from C: place 2c is the natural of class c, place 2c-1 its lowered form
// (place 23 of the octave below for C). A scale of 24 notes fills them in
// order, a scale of 12 notes gives the naturals (the lowered forms stay an
// equal quarter tone below them); a .kbm of 12 or 24 keys places the degrees
// of any other scale. Degree 0 (1/1) is the natural C.
#pragma once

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

struct ScalaScale {
  std::string description;
  std::vector<double> cents;  // degrees 1..n in cents above 1/1; the last is the period
};

struct KeyboardMap {
  int size = 0;            // keys in the repeating pattern; 0: a linear map
  // The MIDI keys to retune: checked, but every key of the keyboard takes
  // the map's places.
  int first = 0, last = 127;
  int middle = 60;         // the key that plays the pattern's first entry
  int reference_note = 69;
  double frequency = 440;  // Hz of the reference note
  int octave_degree = 0;   // the degree that is the period; 0: the scale's size
  std::vector<int> map;    // degree of each pattern key, -1 unmapped ("x")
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
